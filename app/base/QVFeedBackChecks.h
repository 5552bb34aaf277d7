// The rate-the-app prompt's trigger bits: the int setting "app_feedBackCheck" (bit 0 editor
// save, 1 filtered shot, 2 completed share, 3 skin change) and the date of the last trigger.
// Kept with the settings store so that the skin below the screens can arm its trigger;
// QVFeedBack (app/services) reads them to decide on the prompt.
#pragma once

#include <cstdint>

namespace QVFeedBackChecks {

// Unless feedback was given: stores now as "app_lastActivityDate" and sets the bit
// (a bit outside 0..31 changes no bit; the date is still stored).
void add(int bit);
// Unless feedback was given: clears the bit (bits outside 0..31 are ignored).
void remove(int bit);
// Clears every bit (the user asked to be reminded later).
void clear();
// The stored bits.
uint32_t bits();
// The user answered the prompt for good ("app_hasfeedBack").
bool answered();

}  // namespace QVFeedBackChecks
