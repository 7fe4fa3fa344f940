#pragma once
// The upgrade ladder of an opened part: brings the resources of the working copy from the
// file's part version to kPartVersion (447) by running a fixed list of 274 upgrade steps in
// order, and raises the requests for the conversions that need the loaded part.
//
// The steps belong to the upgrade subsystems; each registers its step by its position in the
// list. A step nobody registered does nothing (logged at debug level). A few steps are built
// here: the empty steps, the removal of 'UTls' and the steps that are only a fixed sequence
// of record converter calls (the converters themselves are registered by name).
#include <cstdint>

struct trPart;  // the part record; steps that take it only pass it on

// ---- The step list ---------------------------------------------------------------------------

constexpr int kPartUpgradeStepCount = 274;

// What a step takes; most take nothing.
enum class UpgradeStepArgs : uint8_t {
  kNone,
  kVersionAndSolid,  // the file version and whether the file holds solid data (step for 75)
  kSolid,            // whether the file holds solid data (step for 129)
  kPart,             // the part record (second step for 102; 140, 162, 204, 211, 214, 226)
  kVersionAndPart,   // the file version and the part record (step for 263)
  kVersion,          // the file version (step for 410)
};

using UpgradeStep = void (*)();
using UpgradeStepVersionSolid = void (*)(int16_t fileVersion, bool hasSolidData);
using UpgradeStepSolid = void (*)(bool hasSolidData);
using UpgradeStepPart = void (*)(trPart* part);
using UpgradeStepVersionPart = void (*)(int16_t fileVersion, trPart* part);
using UpgradeStepVersion = void (*)(int16_t fileVersion);

// The threshold of the step at `position` (0 to 273): the highest file version that still needs
// it. The extra step before the step for 139 has none of its own and reports 139. -1 out of range.
int16_t UpgradeStepThreshold(int position);
UpgradeStepArgs UpgradeStepArgKind(int position);  // kNone out of range
// Position of the nth (0 or 1) step with this threshold, or -1. The extra tool step is not found
// this way: it is at kExtraToolStepPosition.
int UpgradeStepPosition(int16_t threshold, int nth = 0);
// The step that runs before the step for 139, only for files of versions 134 to 139.
extern const int kExtraToolStepPosition;

// Registers the step at `position`, replacing what was there (null: back to the default). False,
// and nothing changes, when the position is out of range or takes other arguments. A registered
// step replaces the default wholly: where the default calls converters (410, 413, 418 ...), the
// registered step calls them itself through RunPartRecordConverter.
bool SetUpgradeStep(int position, UpgradeStep step);
bool SetUpgradeStep(int position, UpgradeStepVersionSolid step);
bool SetUpgradeStep(int position, UpgradeStepSolid step);
bool SetUpgradeStep(int position, UpgradeStepPart step);
bool SetUpgradeStep(int position, UpgradeStepVersionPart step);
bool SetUpgradeStep(int position, UpgradeStepVersion step);
// True when a subsystem registered the step, or when the default is built here.
bool IsUpgradeStepBuilt(int position);
// Every step back to its default (for tests and shutdown).
void ResetUpgradeSteps();

// ---- Record converters -----------------------------------------------------------------------
// The converters of operation and process records between two versions, named as
// "PVER_<from>_<to>_<what>" (PVER_399_399_FixProcs, PVER_442_443_UpdateOps ...). Each converts
// every record of the resource file it is given. An unregistered converter does nothing.

using PartRecordConverter = void (*)(int16_t resFile);
// False for a name the ladder never calls (nothing registered).
bool SetPartRecordConverter(const char* name, PartRecordConverter converter);
// Runs the named converter on `resFile`; false when the name is unknown.
bool RunPartRecordConverter(const char* name, int16_t resFile);
// Forgets every registered converter (for tests and shutdown).
void ResetPartRecordConverters();
// Clears the two identifier maps the converters keep between steps.
void SetConverterStateReset(void (*reset)());
void ResetPartConverterState();

// ---- Requests --------------------------------------------------------------------------------
// Program-wide one-byte flags a step raises when a conversion needs the loaded part. The open
// flow runs the matching conversion after the part's tables are loaded and clears the flag.
struct PartUpgradeRequests {
  uint8_t RequestPointRefFix = 0;
  uint8_t RequestLatheToolFix1 = 0;
  uint8_t RequestLatheToolFix2 = 0;
  uint8_t RequestLatheToolFix3 = 0;
  uint8_t RequestProcessShapeRebuild = 0;
  uint8_t RequestProcessRecordFix = 0;
  uint8_t RequestPatternPathRebuild = 0;
  uint8_t RequestCommentConversion = 0;
  uint8_t RequestMillOptionUnits = 0;
  uint8_t RequestHelixBoreConversion = 0;
  uint8_t RequestHolderLengthFix = 0;
  uint8_t RequestUtilityToolFix = 0;
  uint8_t RequestBAngleFix[2] = {0, 0};  // [0] raised, [1] apply (files below 409)
  uint8_t RequestOffsetConversion = 0;
  uint8_t RequestOrientationConversion = 0;
  uint8_t RequestFaceUpFix = 0;
  uint8_t RequestDrillHoleConversion = 0;
  uint8_t RequestBottomUpConversion = 0;
  uint8_t RequestTaperedBallFix = 0;
};
extern PartUpgradeRequests gPartRequests;

// ---- Versions --------------------------------------------------------------------------------

// Versions that existed: up to 59, 70-169, 200-204, 210-234, 244-247, 260-264, 280-299 and 312
// on. Any other enters the list as 311.
bool IsKnownPartVersion(int16_t version);
int16_t PartUpgradeEntryVersion(int16_t version);

// The part version the save flow writes: set to the version the ladder reached.
int16_t GetTargetPartVersion();
void SetTargetPartVersion(int16_t version);

// ---- Entry points ----------------------------------------------------------------------------

// Runs the ladder on the open resource file `resFile` (current and the part entry of
// `refnums` for the duration; both restored), records the file version in its history when it
// was upgraded, and sets the target version. Returns true when the resources were upgraded
// (the reached version differs from fileVersion). A version that is negative or newer than
// kPartVersion runs nothing and returns false.
bool UpgradePartResources(int16_t resFile, int16_t fileVersion, trPart* part, bool hasSolidData);

// Opens the working copy "__TEMP__.RSC" of the system sub-folder, runs the ladder on it and
// closes it again. ok is cleared when the working copy cannot be opened, and for a version that
// is negative or newer than kPartVersion (nothing is opened then). Returns true when upgraded.
bool UpgradePartVersion(int16_t fileVersion, bool& ok, trPart* part, bool hasSolidData);
