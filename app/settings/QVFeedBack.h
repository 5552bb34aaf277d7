// The rate-the-app prompt's trigger bits. Screens arm and disarm triggers by bit in the
// int setting "app_feedBackCheck"; nothing changes once the user has given feedback
// ("app_hasfeedBack").
#pragma once

class QVFeedBack {
 public:
  // Unless feedback was given: stores now as "app_lastActivityDate" and sets the bit.
  // Bits outside 0..31 are ignored.
  static void addfeedBackCheck(int bit);
  // Unless feedback was given: clears the bit. Bits outside 0..31 are ignored.
  static void removefeedBackCheck(int bit);
};
