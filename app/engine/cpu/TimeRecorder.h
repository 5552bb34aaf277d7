// Named wall-clock recorders for profiling: at most 16 for the life of the process.
#pragma once

void start_time_recorder(const char* name);
void pause_time_recorder(const char* name);
// One line per recorder on standard output.
void print_recorders();

struct TimeRecorder;
TimeRecorder* add_time_recorder(const char* name);
TimeRecorder* find_recorder(const char* name);
// Test hook: the total and count of a recorder (false when there is none).
bool time_recorder_totals(const char* name, int* totalMs, int* count);
