#pragma once
// Feed-rate output: the feed of a stepper state in one of six output forms (inverse time, per
// revolution, per minute along the part, and three per-minute forms that count rotary travel),
// the state a feed command describes, the modal feed word and the feed a number reports. All
// values are in output units.
#include <cstdint>

// Output feed-rate types.
enum OutputFeedType : int32_t {
  kFeedInverseTime = 1,
  kFeedPerRev = 2,
  kFeedPartSpace = 3,
  kFeedMachineSpace = 4,
  kFeedHalfMetreTurn = 5,
  kFeedDegreesAsMM = 6,
};
// The type of a keyword ("INVERSETIME" ... "YASNACUPM", "ANGLEFEED"); 0 for any other word.
int32_t FeedTypeOfKeyword(const char* keyword);

// Run settings of the feed output: maximum feed (0 none), maximum inverse-time value, whether
// reported feeds are rounded.
struct FeedOutputSettings {
  double maxFeed = 0.0;
  double maxInverseTime = 10000.0;
  bool roundReported = true;
};
FeedOutputSettings& FeedSettings();
// A run's start: settings and override cleared, no feed written.
void ResetFeedOutput();

int32_t FeedStepState(bool drill);
double ComputeOutputFeed(int32_t state, int32_t type);
double FeedAtState(int32_t state);
double FeedForCommand(int32_t type);
double InverseTimeFeed(int32_t state, double maximum);
double AxisSpaceFeed(int32_t state, double lengthPerTurn, double maximum, bool degreesAsMM);
double StateOutputFeed(int32_t state);
double StateSpindleSpeed(int32_t state);
int32_t PreviousStepState(int32_t state);
void StateLinearValues(int32_t state, double out[3]);
// The feed limited to the maximum feed when one is set.
double ClampFeed(double value);
// Writes the feed word (modal: only when it differs from the last feed written). A feed that is
// not a finite number (per revolution at spindle speed 0) raises a post error.
void OutputFeedWord(double value, bool modal, int32_t type);
void OutputFeedWord(double value, bool modal);
double ReportedFeed(double value, int32_t type);
double ReportedFeed(double value);
// The type in force: the override when set, else the given one.
int32_t FeedTypeInForce(int32_t type);
// Fills the flow hooks' feed entries.
void InstallFeedOutputHooks();
