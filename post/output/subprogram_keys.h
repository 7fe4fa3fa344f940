#pragma once
// The keys a subprogram file is merged by (command 726): file number, order key, the sync index
// and start time of the operation it was opened in, and its place among the subprogram files of
// the run. A file takes the keys in force when command 89 opens it.
#include <cstdint>

struct SubprogramFileKeys {
  int32_t fileNumber = 1;   // SubprogramFileNumber (command 782)
  int32_t orderKey = 1;     // OutputFlow (commands 725 and 892)
  int32_t syncIndex = 0;    // the sync number in effect at the last operation change
  double time = 0.0;        // that operation instance's start time in the program-iterator run
  int32_t openingIndex = 0; // subprogram files opened before this one
};

// The keys the next subprogram file takes (its opening index is counted by the output stack).
// The run's set-up (PostOutputFileStack::Init) gives every key its start value.
SubprogramFileKeys& NextSubprogramKeys();
