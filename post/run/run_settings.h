#pragma once
// What the built-ins ask of the run's settings: the posting settings (with the defaults a run
// without a settings object answers), the comments the user allowed, text-to-number conversions
// that fail with a post error, the short text of a number and the stopwatch clock.
#include <cstdint>
#include <string>
#include <vector>

// ---- Posting settings; every accessor answers its default without a settings object ----
bool SettingsAreValid();
std::string PostDirName();   // folder of the post definition file
std::string PostFileName();  // name of the post definition file
int32_t PostStartingProgramNumber();
uint64_t PostStartingSequenceNumber();
uint64_t PostSequenceIncrement();
bool PostTCOptionalStops();
bool PostMinimizeLineNumbers();  // true without settings
// Element `index` of the multi-part repeat offsets; 0.0 for an index outside the list.
double PostRepeatOffset(int32_t index);
int32_t PostMultiPartCount();  // 1 without settings
bool ExitCPMillMultiPart();    // several parts, traversing between them at CP3
int32_t PostLongHandMode();    // 1 to 4, anything else 0
bool PostOnePartAllTools();
// Unsigned work-piece rotary words may be written in incremental output (off without settings).
bool PostAllowsIncrementalUnsignedRotary();
bool PostOneToolAllParts();
bool PostWorkFixtureOffsets();
bool PostEquallySpacedOffsets();
bool PostMultiPartTraverseFullUp();
bool PostMultiPartTraverseAtCP3();
// Makes the parts traverse fully up between them (settings and multi-part emulation alike);
// nothing without settings.
void ForceMillMultiPartFullRetract();

// ---- Comments the user allowed (PostingPreferences, loaded at the start of every run) ----
bool OutputComments();  // always true
bool OutputPartNameComment();
bool OutputPartComment();
bool OutputPostNameComment();
bool OutputPostCodeComment();
bool OutputDateTimeComment();
bool OutputAbsOrIncComment();
bool OutputNumPartsComment();
bool OutputStartToolComment();
bool OutputUtilityDataComment();
bool OutputSubComment();
bool OutputOpTypeComment();
bool OutputOpComment();
bool OutputWorkgroupComment();
bool OutputTooTypeComment();
bool OutputToolComment();
bool OutputLengthCharComment();
bool OutputLengthFeetComment();
bool OutputLengthMetersComment();

// ---- Text and numbers ----
std::string TrimSpacesAndTabs(const std::string& text);
// The whole trimmed text must be a number ("infinity" accepted); a post error otherwise.
double StringToDouble(const std::string& text);
int32_t StringToInt(const std::string& text);
// "%.5f" without trailing zeros and point: 2.5 "2.5", 3 "3". The text lives in a buffer that
// the next call overwrites.
const char* NumberToShortText(double value);

// Milliseconds of the high-resolution clock, for the post language's stopwatches.
double PerformanceMilliseconds();

// ---- The program's custom post command "NextOpWithSC" ----
struct PostOpInstance;
// One operation synchronised with the effective one, with the next operation after it in its
// flow that uses a spindle speed (found false when there is none) and that one's time in the
// program iterator's order.
struct SyncedNextOp {
  int32_t flow = 0;
  bool found = false;
  int16_t nextOp = -1;
  int32_t nextInst = 1;
  double time = 0.0;
};
// The choice among the synchronised operations: per flow the last one found, then the one with
// the smallest time (the lowest flow among equal times), never the empty instance (-1, 1).
// False (nothing chosen) for fewer than two synchronised operations.
bool ChooseNextOpWithSC(const std::vector<SyncedNextOp>& synced, int16_t& op, int32_t& inst);
// The command: makes the chosen operation the effective one; its second half stays.
int32_t NextOpWithSC(const char* text);
