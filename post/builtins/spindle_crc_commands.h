#pragma once
// Spindle and cutter-compensation commands of the 801-900 group: the lathe and mill spindle
// words (speed mode, speed, direction, stop) written modally from the current step (stepper
// state 17), compensation switched on and off as the step asks, and the feed-rate type chosen
// by keyword. Each remembers what it wrote and writes again only on a change or when forced.
#include <cstdint>
#include <string>
#include <vector>

struct SpindleCrcState {
  double lastLatheSpeed = -1.0;  // negative: none written yet
  double lastMillSpeed = -1.0;
  int32_t lastLatheDir = 2;  // 0 forward, 1 reverse, 2 off
  int32_t lastMillDir = 2;
  bool cssOn = false;  // the lathe mode last written was constant surface speed
  bool latheSpindleForced = false;
  bool millSpindleForced = false;
  bool latheSpeedForced = false;
  bool millSpeedForced = false;
  // The spindles (mill by turret group, lathe by work piece) that an off code of the post's own
  // stopped while the program iterator keeps them turning.
  std::vector<int32_t> millStoppedByCode;
  std::vector<int32_t> latheStoppedByCode;
};
SpindleCrcState& SpindleState();
// The run's start and a restarted flow walk: nothing written yet, no override of the feed type.
void ResetSpindleCrcState();
// Forgets the lathe spindle's words written (speed, direction and speed mode), as at a flow's
// end: the next lathe spindle command writes them whatever they are.
void ForgetLatheSpindleWords();

// A spindle code written outside these commands (41 to 44): after an off code the spindle
// commands read a spindle that the program iterator shows turning as changed (direction and
// speed), so 880 and 881 start it again, and 885 and 887 write no second off code; a start code,
// or their own, ends that.
void NoteSpindleCodeWritten(bool lathe, int32_t number, bool off);

// The feed-rate type of a keyword of command 897 (upper-cased first): 1 to 6, 0 for any other.
int32_t FeedRateTypeOfKeyword(std::string keyword);

void RegisterSpindleCrcBuiltins();
