/*
 * Brings the resources of a part up to the current part version by running an ordered list of
 * steps over one resource file. For each position in the list the run raises the requests that
 * belong there, decides from the file's version whether the step applies, and then calls a
 * registered step or else the one built in here. The built-in steps mostly call record converters,
 * which other code plugs in by name. The step table, the converters, the request flags and the
 * file being converted are globals shared by every run. UpgradePartVersion wraps a run for the
 * working copy on disk, and the version reached is kept for GetTargetPartVersion.
 */
#include "document/part_upgrade.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "document/part_file.h"
#include "document/part_version_history.h"
#include "platform/files.h"
#include "platform/resources.h"
#include "services/alerts.h"
#include "services/folders.h"
#include "services/log.h"
#include "services/res_access.h"

// Flags that a run raises and leaves set when it returns. No step here reads them back, so they
// are a result of the run beside its return value.
PartUpgradeRequests gPartRequests;

namespace {

// Thresholds in list order; a threshold listed twice has two steps. The extra tool step is
// inserted before 139 when the table is built.
constexpr int16_t kThresholds[] = {
    10,  11,  12,  13,  14,  15,  16,  17,  18,  19,  20,  21,  22,  23,  24,  25,  26,  27,
    28,  29,  30,  31,  32,  33,  34,  35,  36,  37,  38,  39,  40,  41,  42,  43,  44,  45,
    46,  47,  48,  49,  50,  51,  52,  53,  54,  55,  56,  57,  58,  59,  70,  71,  72,  73,
    74,  75,  76,  77,  78,  79,  80,  80,  81,  82,  83,  84,  85,  86,  87,  88,  89,  90,
    91,  92,  93,  94,  95,  96,  97,  98,  99,  100, 102, 102, 103, 104, 105, 106, 107, 108,
    109, 110, 111, 112, 113, 114, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127,
    128, 129, 130, 131, 132, 139, 140, 141, 142, 143, 144, 145, 146, 147, 148, 149, 150, 151,
    152, 153, 154, 155, 156, 157, 158, 159, 160, 161, 162, 163, 164, 165, 166, 167, 168, 200,
    202, 203, 204, 210, 211, 212, 213, 214, 215, 216, 217, 219, 220, 221, 222, 224, 225, 226,
    228, 229, 244, 245, 246, 260, 261, 262, 263, 264, 280, 281, 282, 284, 285, 286, 287, 288,
    289, 290, 291, 292, 293, 294, 295, 296, 298, 299, 311, 312, 313, 314, 320, 321, 322, 325,
    326, 327, 328, 329, 330, 332, 333, 334, 335, 336, 337, 338, 339, 340, 341, 342, 343, 344,
    345, 355, 356, 358, 359, 360, 361, 362, 363, 366, 367, 368, 380, 381, 382, 383, 387, 389,
    390, 391, 392, 393, 395, 396, 397, 398, 403, 405, 407, 408, 409, 410, 411, 412, 413, 414,
    415, 416, 417, 418, 419, 420, 421, 422, 424, 425, 427, 428, 429, 432, 436, 439, 440, 441,
    443, 444, 446};
// The one added slot is the extra tool step. BuildTable fills an array of kPartUpgradeStepCount
// slots without checking its index, so the count must change together with the list.
static_assert(std::size(kThresholds) + 1 == kPartUpgradeStepCount);

constexpr int16_t kExtraStepBefore = 139;
// Running this step is what makes a file count as having reached kPartVersion. When a threshold is
// added after it, this must move too: a file of version 447 would otherwise run the new step and
// still report its old version.
constexpr int16_t kLastStepThreshold = 446;

// The index of 139 in the list is also the table position of the extra step, because nothing
// before it is shifted. With the present list 132 sits at 112, the extra step at 113 and the
// ordinary 139 step at 114.
constexpr int ComputeExtraPosition() {
  for (int i = 0; i < int(std::size(kThresholds)); ++i)
    if (kThresholds[i] == kExtraStepBefore) return i;
  return -1;
}

// One place in the ladder. The args value is fixed when the table is built and decides which
// pointer may be filled; Register keeps at most one of them set.
struct StepSlot {
  // Highest file version the step still applies to: a file of version 423 skips 422 and starts
  // with 424.
  int16_t threshold = 0;
  UpgradeStepArgs args = UpgradeStepArgs::kNone;
  // Marks the inserted slot, which shares threshold 139 with the ordinary step after it. Lookups
  // by threshold skip it, and it has a version range of its own.
  bool extra = false;
  // One of these, per args; null: not registered.
  UpgradeStep none = nullptr;
  UpgradeStepVersionSolid versionSolid = nullptr;
  UpgradeStepSolid solid = nullptr;
  UpgradeStepPart part = nullptr;
  UpgradeStepVersionPart versionPart = nullptr;
  UpgradeStepVersion version = nullptr;
};

using StepTable = std::array<StepSlot, kPartUpgradeStepCount>;

// nth is 0 for the first step of a threshold and 1 for the second. It matters just for 102, whose
// second step takes the part while the first takes nothing.
UpgradeStepArgs ArgsOf(int16_t threshold, int nth) {
  switch (threshold) {
    case 75: return UpgradeStepArgs::kVersionAndSolid;
    case 129: return UpgradeStepArgs::kSolid;
    case 102: return nth == 1 ? UpgradeStepArgs::kPart : UpgradeStepArgs::kNone;
    case 140:
    case 162:
    case 204:
    case 211:
    case 214:
    case 226: return UpgradeStepArgs::kPart;
    case 263: return UpgradeStepArgs::kVersionAndPart;
    case 410: return UpgradeStepArgs::kVersion;
    default: return UpgradeStepArgs::kNone;
  }
}

StepTable BuildTable() {
  StepTable t{};
  int out = 0;
  int16_t previous = -1;
  int nth = 0;
  for (int16_t threshold : kThresholds) {
    // The extra step leaves `previous` alone, so the ordinary 139 that follows still gets nth 0.
    if (threshold == kExtraStepBefore) {
      t[out].threshold = kExtraStepBefore;
      t[out].extra = true;
      ++out;
    }
    // The pair 80, 80 gives nth 0 and then 1. Equal thresholds must be neighbours in the list for
    // this to work.
    nth = threshold == previous ? nth + 1 : 0;
    previous = threshold;
    t[out].threshold = threshold;
    t[out].args = ArgsOf(threshold, nth);
    ++out;
  }
  return t;
}

// Built on first use, so steps can be registered during static initialisation without depending on
// the order of source files.
StepTable& Table() {
  static StepTable table = BuildTable();
  return table;
}

bool InRange(int position) { return position >= 0 && position < kPartUpgradeStepCount; }

// ---- Record converters ----

// Every converter the ladder calls, in no particular order.
constexpr const char* kConverterNames[] = {
    "PVER_399_399_FixProcs",          "PVER_399_398_UpdateOps",
    "PVER_399_398_UpdateProcs",       "PVER_398_397_UpdateOps",
    "PVER_398_397_UpdateProcs",       "PVER_397_396_UpdateOps",
    "PVER_397_396_UpdateProcs",       "PVER_396_394_ContourUpdateOps",
    "PVER_396_394_ContourUpdateProcs", "PVER_394_393_PocketUpdateOps",
    "PVER_394_393_PocketUpdateProcs", "PVER_393_392_LatheBUpdateOps",
    "PVER_393_392_LatheBUpdatePrcs",  "PVER_392_391_CustomProcData",
    "PVER_410_411_CachedDataProcs",   "PVER_410_411_CachedDataOps",
    "PVER_411_412_CachedDataProcs",   "PVER_411_412_CachedDataOps",
    "PVER_412_414_CachedDataProcs",   "PVER_412_414_CachedDataOps",
    "PVER_414_415_CachedDataProcs",   "PVER_414_415_CachedDataOps",
    "PVER_415_416_CachedDataProcs",   "PVER_415_416_CachedDataOps",
    "PVER_416_417_CachedDataProcs",   "PVER_416_417_CachedDataOps",
    "PVER_417_418_UpdateProcs",       "PVER_417_418_UpdateOps",
    "PVER_418_419_UpdateProcs",       "PVER_418_419_UpdateOps",
    "PVER_420_421_UpdateProcs",       "PVER_420_421_UpdateOps",
    "PVER_425_426_UpdateProcs",       "PVER_425_426_UpdateOps",
    "PVER_426_427_UpdateOps",         "PVER_426_436_UpdateProcs",
    "PVER_426_436_UpdateOps",         "PVER_436_440_UpdateProcs",
    "PVER_436_440_UpdateOps",         "PVER_441_442_UpdateProcs",
    "PVER_441_442_UpdateOps",         "PVER_442_443_UpdateProcs",
    "PVER_442_443_UpdateOps",
};
constexpr size_t kConverterCount = std::size(kConverterNames);

// Entry i belongs to kConverterNames[i]. A null entry is logged and passed over when its turn
// comes.
std::array<PartRecordConverter, kConverterCount> gConverters{};
void (*gConverterReset)() = nullptr;

// Names are compared exactly, odd spellings such as "UpdatePrcs" included; null and unknown names
// give -1.
int ConverterIndex(const char* name) {
  if (!name) return -1;
  for (size_t i = 0; i < kConverterCount; ++i)
    if (std::strcmp(kConverterNames[i], name) == 0) return int(i);
  return -1;
}

// The working copy a step converts: current resource file while the ladder runs.
int16_t gLadderFile = -1;

// The result is dropped, so a name that is not in kConverterNames is passed over without even a
// log line.
void Convert(const char* name) { RunPartRecordConverter(name, gLadderFile); }

// ---- Steps built here ----

void EmptyStep() {}

void RemoveUtilityToolSets() { RemoveAllResInFile(gLadderFile, FourCC("UTls")); }

// Operation and process record fix-up run by every file up to 403 (and by 385 and 386). The
// maps are cleared after the first fix so that the update chain starts from fresh identifiers.
void Step403() {
  Convert("PVER_399_399_FixProcs");
  ResetPartConverterState();
  // The names run from 399 down to 391, each group starting at the number where the one before
  // stops, so the order is part of the step.
  static constexpr const char* kChain[] = {
      "PVER_399_398_UpdateOps",          "PVER_399_398_UpdateProcs",
      "PVER_398_397_UpdateOps",          "PVER_398_397_UpdateProcs",
      "PVER_397_396_UpdateOps",          "PVER_397_396_UpdateProcs",
      "PVER_396_394_ContourUpdateOps",   "PVER_396_394_ContourUpdateProcs",
      "PVER_394_393_PocketUpdateOps",    "PVER_394_393_PocketUpdateProcs",
      "PVER_393_392_LatheBUpdateOps",    "PVER_393_392_LatheBUpdatePrcs",
      "PVER_392_391_CustomProcData",
  };
  for (const char* name : kChain) Convert(name);
}

// The version is not used, but slot 410 is of the kind that passes one, so the signature has to
// take it.
void Step410(int16_t) {
  Convert("PVER_410_411_CachedDataProcs");
  Convert("PVER_410_411_CachedDataOps");
}
void Step411() {
  Convert("PVER_411_412_CachedDataProcs");
  Convert("PVER_411_412_CachedDataOps");
}
// Files of version 412 and 413 both reach this step, since it runs for anything up to 413.
void Step413() {
  Convert("PVER_412_414_CachedDataProcs");
  Convert("PVER_412_414_CachedDataOps");
}
void Step414() {
  Convert("PVER_414_415_CachedDataProcs");
  Convert("PVER_414_415_CachedDataOps");
}
void Step415() {
  Convert("PVER_415_416_CachedDataProcs");
  Convert("PVER_415_416_CachedDataOps");
}
void Step416() {
  Convert("PVER_416_417_CachedDataProcs");
  Convert("PVER_416_417_CachedDataOps");
}
void Step417() {
  Convert("PVER_417_418_UpdateProcs");
  Convert("PVER_417_418_UpdateOps");
}
void Step418() {
  Convert("PVER_418_419_UpdateProcs");
  Convert("PVER_418_419_UpdateOps");
}
void Step420() {
  Convert("PVER_420_421_UpdateProcs");
  Convert("PVER_420_421_UpdateOps");
}
void Step425() {
  Convert("PVER_425_426_UpdateProcs");
  Convert("PVER_425_426_UpdateOps");
}
void Step427() { Convert("PVER_426_427_UpdateOps"); }
void Step436() {
  Convert("PVER_426_436_UpdateProcs");
  Convert("PVER_426_436_UpdateOps");
}
void Step439() {
  Convert("PVER_436_440_UpdateProcs");
  Convert("PVER_436_440_UpdateOps");
}
void Step441() {
  Convert("PVER_441_442_UpdateProcs");
  Convert("PVER_441_442_UpdateOps");
}
void Step443() {
  Convert("PVER_442_443_UpdateProcs");
  Convert("PVER_442_443_UpdateOps");
}

// A step supplied here, used while its slot has no registered one. Threshold and nth together name
// the slot; `version` is filled just for 410, whose slot passes the file version.
struct DefaultStep {
  int16_t threshold;
  int nth;
  UpgradeStep none;
  UpgradeStepVersion version;
  bool complete;  // false: the step also converts resources of its own, not built here
};

// The order of rows does not matter, since DefaultFor searches by threshold and nth. The EmptyStep
// rows count as built, which keeps those steps out of the log.
constexpr DefaultStep kDefaults[] = {
    {73, 0, EmptyStep, nullptr, true},   {89, 0, EmptyStep, nullptr, true},
    {91, 0, EmptyStep, nullptr, true},   {92, 0, EmptyStep, nullptr, true},
    {98, 0, EmptyStep, nullptr, true},   {158, 0, EmptyStep, nullptr, true},
    {80, 1, RemoveUtilityToolSets, nullptr, true},
    {403, 0, Step403, nullptr, true},
    {410, 0, nullptr, Step410, false},   // also re-codes solid-list entries
    {411, 0, Step411, nullptr, true},    {413, 0, Step413, nullptr, false},  // also 'prcs', 'wkgp'
    {414, 0, Step414, nullptr, true},    {415, 0, Step415, nullptr, true},
    {416, 0, Step416, nullptr, true},    {417, 0, Step417, nullptr, true},
    {418, 0, Step418, nullptr, false},   // also 'prcs'
    {420, 0, Step420, nullptr, true},    {425, 0, Step425, nullptr, true},
    {427, 0, Step427, nullptr, true},    {436, 0, Step436, nullptr, true},
    {439, 0, Step439, nullptr, true},    {441, 0, Step441, nullptr, true},
    {443, 0, Step443, nullptr, true},
};

// Works nth out again from the slot before, as the table does not store it; the position must be
// in range. For the second 80 the neighbour is the first 80, so nth is 1 and RemoveUtilityToolSets
// is found. The ordinary 139 follows the extra slot of the same threshold and must still count as
// nth 0.
const DefaultStep* DefaultFor(int position) {
  const StepSlot& s = Table()[position];
  if (s.extra) return nullptr;
  const int nth = position > 0 && !Table()[position - 1].extra &&
                          Table()[position - 1].threshold == s.threshold
                      ? 1
                      : 0;
  for (const DefaultStep& d : kDefaults)
    if (d.threshold == s.threshold && d.nth == nth) return &d;
  return nullptr;
}

bool IsRegistered(const StepSlot& s) {
  return s.none || s.versionSolid || s.solid || s.part || s.versionPart || s.version;
}

void ClearSlot(StepSlot& s) {
  s.none = nullptr;
  s.versionSolid = nullptr;
  s.solid = nullptr;
  s.part = nullptr;
  s.versionPart = nullptr;
  s.version = nullptr;
}

// Changes nothing and returns false when the position is out of range or the step's signature
// differs from the slot's args: the slot of 75 takes just a step with a version and a solid-data
// flag. A null step is accepted and empties the slot, which brings the built-in step back.
template <typename Proc, Proc StepSlot::*Member>
bool Register(int position, UpgradeStepArgs kind, Proc step) {
  if (!InRange(position)) return false;
  StepSlot& s = Table()[position];
  if (s.args != kind) return false;
  ClearSlot(s);
  s.*Member = step;
  return true;
}

struct RunArgs {
  // The number the file came with, even when the run acts as another version: a 385 file passes
  // 385 here although it runs as 405.
  int16_t fileVersion;
  bool hasSolidData;
  trPart* part;
};

// A registered step replaces the built-in one completely. The outcome of a step is not looked at,
// so the run goes on to the next position in any case.
void RunStep(int position, const RunArgs& a) {
  const StepSlot& s = Table()[position];
  if (!IsRegistered(s)) {
    if (const DefaultStep* d = DefaultFor(position)) {
      if (d->none) d->none();
      if (d->version) d->version(a.fileVersion);
      if (d->complete) return;
    }
    KvLogDebug("part upgrade: step %d (for %d) is not there yet", position, s.threshold);
    return;
  }
  // Register lets in only the pointer that args names, so the one called here is not null.
  switch (s.args) {
    case UpgradeStepArgs::kNone: s.none(); break;
    case UpgradeStepArgs::kVersionAndSolid: s.versionSolid(a.fileVersion, a.hasSolidData); break;
    case UpgradeStepArgs::kSolid: s.solid(a.hasSolidData); break;
    case UpgradeStepArgs::kPart: s.part(a.part); break;
    case UpgradeStepArgs::kVersionAndPart: s.versionPart(a.fileVersion, a.part); break;
    case UpgradeStepArgs::kVersion: s.version(a.fileVersion); break;
  }
}

// ---- Requests ----

// A request is raised at the place of the first step past its highest version, when the
// version the ladder runs as (`x`; the file's own for 385 and 386 is `v`) meets its condition.
struct RequestRule {
  int16_t highest;  // place in the list: before the first step whose threshold is above it
  // x is 311 for a number outside the known ranges, 405 for 385 and 406 for 386; remapped is true
  // for those last two.
  bool (*raise)(int16_t x, bool remapped);
  void (*set)(int16_t x);
};

PartUpgradeRequests& R() { return gPartRequests; }

// `highest` only sets when a rule is looked at; the condition alone decides which versions it
// concerns. The 410 rule, for example, leaves out 393 to 404, and also the remapped files, which
// would otherwise fit as 405 or 406.
constexpr RequestRule kRequestRules[] = {
    {115, [](int16_t x, bool) { return x <= 115; }, [](int16_t) { R().RequestPointRefFix = 1; }},
    {230, [](int16_t x, bool) { return x > 216 && x <= 230; },
     [](int16_t) { R().RequestLatheToolFix1 = 1; }},
    {231, [](int16_t x, bool) { return x <= 231; },
     [](int16_t) { R().RequestLatheToolFix2 = 1; }},
    {232, [](int16_t x, bool) { return x <= 232; },
     [](int16_t) { R().RequestLatheToolFix3 = 1; }},
    {388, [](int16_t x, bool) { return x <= 388; },
     [](int16_t) { R().RequestProcessShapeRebuild = 1; }},
    {410, [](int16_t x, bool remapped) { return !remapped && (x <= 392 || (x >= 405 && x <= 410)); },
     [](int16_t) { R().RequestProcessRecordFix = 1; }},
    {413, [](int16_t x, bool) { return x <= 413; },
     [](int16_t) { R().RequestPatternPathRebuild = 1; }},
    {418, [](int16_t x, bool) { return x <= 418; },
     [](int16_t) { R().RequestHelixBoreConversion = 1; }},
    {419, [](int16_t x, bool) { return x <= 419; },
     [](int16_t) { R().RequestCommentConversion = 1; }},
    {423, [](int16_t x, bool) { return x <= 423; },
     [](int16_t) { R().RequestMillOptionUnits = 1; }},
    {426, [](int16_t x, bool) { return x == 425 || x == 426; },
     [](int16_t) { R().RequestTaperedBallFix = 1; }},
    {428, [](int16_t x, bool) { return x <= 428; },
     [](int16_t) { R().RequestHolderLengthFix = 1; }},
    {430, [](int16_t x, bool) { return x <= 430; },
     [](int16_t) { R().RequestUtilityToolFix = 1; }},
    {434, [](int16_t x, bool) { return x <= 434; },
     [](int16_t x) {
       // Version 400 gives 1 and 1, version 420 gives 1 and 0. The second mark is written even
       // when it is 0, so a 1 from an earlier run does not survive.
       R().RequestBAngleFix[0] = 1;
       R().RequestBAngleFix[1] = x < 409 ? 1 : 0;
     }},
    {436, [](int16_t x, bool) { return x <= 436; },
     [](int16_t) { R().RequestOffsetConversion = 1; }},
    {438, [](int16_t x, bool) { return x <= 438; },
     [](int16_t) { R().RequestOrientationConversion = 1; }},
    {440, [](int16_t x, bool) { return x <= 440; }, [](int16_t) { R().RequestFaceUpFix = 1; }},
    {442, [](int16_t x, bool) { return x <= 442; },
     [](int16_t) { R().RequestDrillHoleConversion = 1; }},
    {445, [](int16_t x, bool) { return x <= 445; },
     [](int16_t) { R().RequestBottomUpConversion = 1; }},
};

// Raises the requests whose place is just before `position` (kPartUpgradeStepCount: the end).
void RaiseRequestsAt(int position, int16_t x, bool remapped) {
  // A rule fires when its `highest` lies in [prev, next). The thresholds never fall, so these
  // ranges join without overlapping and each rule has one place: 115 lies between 114 and 116, and
  // the 410 rule comes up at 411, after the 410 step. At the second of two equal thresholds the
  // range is empty, so nothing is raised twice.
  const int16_t next = position < kPartUpgradeStepCount ? Table()[position].threshold : 32767;
  const int16_t prev = position > 0 ? Table()[position - 1].threshold : -1;
  for (const RequestRule& rule : kRequestRules)
    if (rule.highest >= prev && rule.highest < next && rule.raise(x, remapped)) rule.set(x);
}

// Clears six flags; the other requests keep the values they have when the run starts.
void ClearStartRequests() {
  PartUpgradeRequests& r = gPartRequests;
  r.RequestLatheToolFix1 = r.RequestLatheToolFix2 = r.RequestLatheToolFix3 = 0;
  r.RequestProcessShapeRebuild = 0;
  r.RequestPatternPathRebuild = 0;
  r.RequestCommentConversion = 0;
}

int16_t gTargetVersion = kPartVersion;

}  // namespace

const int kExtraToolStepPosition = ComputeExtraPosition();

// ---- Step list ----

int16_t UpgradeStepThreshold(int position) {
  return InRange(position) ? Table()[position].threshold : int16_t(-1);
}

// A position out of range also gives kNone, so this does not tell whether the position exists;
// UpgradeStepThreshold does, with -1.
UpgradeStepArgs UpgradeStepArgKind(int position) {
  return InRange(position) ? Table()[position].args : UpgradeStepArgs::kNone;
}

// nth counts from 0 among equal thresholds, so (80, 1) is the second step for 80 and (80, 2) gives
// -1. The extra slot is skipped: 139 finds the ordinary step, and the extra one is reached through
// kExtraToolStepPosition.
int UpgradeStepPosition(int16_t threshold, int nth) {
  int seen = 0;
  for (int i = 0; i < kPartUpgradeStepCount; ++i) {
    const StepSlot& s = Table()[i];
    if (s.extra || s.threshold != threshold) continue;
    if (seen++ == nth) return i;
  }
  return -1;
}

// The signature of the step picks the overload, and it has to agree with UpgradeStepArgKind for
// the position.
bool SetUpgradeStep(int position, UpgradeStep step) {
  return Register<UpgradeStep, &StepSlot::none>(position, UpgradeStepArgs::kNone, step);
}
bool SetUpgradeStep(int position, UpgradeStepVersionSolid step) {
  return Register<UpgradeStepVersionSolid, &StepSlot::versionSolid>(
      position, UpgradeStepArgs::kVersionAndSolid, step);
}
bool SetUpgradeStep(int position, UpgradeStepSolid step) {
  return Register<UpgradeStepSolid, &StepSlot::solid>(position, UpgradeStepArgs::kSolid, step);
}
bool SetUpgradeStep(int position, UpgradeStepPart step) {
  return Register<UpgradeStepPart, &StepSlot::part>(position, UpgradeStepArgs::kPart, step);
}
bool SetUpgradeStep(int position, UpgradeStepVersionPart step) {
  return Register<UpgradeStepVersionPart, &StepSlot::versionPart>(
      position, UpgradeStepArgs::kVersionAndPart, step);
}
bool SetUpgradeStep(int position, UpgradeStepVersion step) {
  return Register<UpgradeStepVersion, &StepSlot::version>(position, UpgradeStepArgs::kVersion,
                                                          step);
}

// Built-in steps count only when marked complete, so 410, 413 and 418 need a registered step for a
// true result.
bool IsUpgradeStepBuilt(int position) {
  if (!InRange(position)) return false;
  if (IsRegistered(Table()[position])) return true;
  const DefaultStep* d = DefaultFor(position);
  return d && d->complete;
}

// Thresholds and args stay, and the built-in steps are used again.
void ResetUpgradeSteps() {
  for (StepSlot& s : Table()) ClearSlot(s);
}

// ---- Converters ----

bool SetPartRecordConverter(const char* name, PartRecordConverter converter) {
  const int i = ConverterIndex(name);
  if (i < 0) return false;
  gConverters[size_t(i)] = converter;
  return true;
}

// True means that the name is known, even when no converter is plugged in and only a log line is
// written.
bool RunPartRecordConverter(const char* name, int16_t resFile) {
  const int i = ConverterIndex(name);
  if (i < 0) return false;
  if (PartRecordConverter c = gConverters[size_t(i)]) {
    c(resFile);
  } else {
    KvLogDebug("part upgrade: converter %s is not there yet", name);
  }
  return true;
}

void ResetPartRecordConverters() { gConverters.fill(nullptr); }

void SetConverterStateReset(void (*reset)()) { gConverterReset = reset; }

void ResetPartConverterState() {
  if (gConverterReset) gConverterReset();
}

// ---- Versions ----

bool IsKnownPartVersion(int16_t v) {
  // The gaps, such as 60 to 69, 170 to 199 and 300 to 311, are unknown numbers. Everything from
  // 312 up counts as known, 385 and 386 included. Negative numbers pass as well;
  // UpgradePartResources turns them away beforehand.
  return v <= 59 || (v >= 70 && v <= 169) || (v >= 200 && v <= 204) || (v >= 210 && v <= 234) ||
         (v >= 244 && v <= 247) || (v >= 260 && v <= 264) || (v >= 280 && v <= 299) || v >= 312;
}

// A file marked 65 enters at 311: it skips the steps below 311 and runs those from 311 on.
int16_t PartUpgradeEntryVersion(int16_t v) { return IsKnownPartVersion(v) ? v : int16_t(311); }

int16_t GetTargetPartVersion() { return gTargetVersion; }
void SetTargetPartVersion(int16_t version) { gTargetVersion = version; }

// ---- Entry points ----

bool UpgradePartResources(int16_t resFile, int16_t v, trPart* part, bool hasSolidData) {
  if (v < 0 || v > kPartVersion || resFile <= 0) return false;

  // The steps work on the current resource file, so the run starts only when resFile really is
  // current. docRefNum and gLadderFile are still untouched here, so leaving needs no restoring.
  CResFileSaver saver(resFile, true);
  if (saver.state() != 0 || CurResFile() != resFile) return false;
  const int16_t savedDoc = refnums.docRefNum;
  const int16_t savedLadder = gLadderFile;
  refnums.docRefNum = resFile;
  gLadderFile = resFile;

  // State that converters kept from an earlier file must not reach this one; it is reset again
  // after the run.
  ResetPartConverterState();
  ClearStartRequests();

  const int16_t e = PartUpgradeEntryVersion(v);
  // 385 and 386 were issued by mistake: they hold 405 and 406 resources whose records still
  // need the 403 fix-up.
  const bool remapped = v == 385 || v == 386;
  // 385 becomes 405 and 386 becomes 406. Their entry version would be the number itself, since
  // both lie in the known range.
  const int16_t runAs = remapped ? int16_t(v + 20) : e;
  // Stays at v unless the file is remapped or runs the last step; the comparison with v at the end
  // gives the result.
  int16_t reached = v;
  if (remapped) {
    char text[64];
    std::snprintf(text, sizeof text, "PVER mapping %d to %d - save your part", v, runAs);
    OK_Alert(text);
    reached = runAs;
  }

  const RunArgs args{v, hasSolidData, part};
  const int pos403 = UpgradeStepPosition(403);
  for (int position = 0; position < kPartUpgradeStepCount; ++position) {
    // Asked before the run test, because a request depends on its own condition and not on whether
    // the step at this position runs.
    RaiseRequestsAt(position, runAs, remapped);
    const StepSlot& s = Table()[position];
    bool run;
    if (remapped) {
      // After the 403 step a 385 file takes everything from 405 and a 386 file everything from
      // 407. Steps 387 to 398 are skipped although their thresholds are above the file's number.
      run = position == pos403 || s.threshold >= (v == 385 ? 405 : 407);
    } else if (s.extra) {
      // Unlike an ordinary step this one has a lower bound: files below 134 go without it.
      run = v >= 134 && v <= 139;
    } else if (s.threshold == 25) {
      // Runs for files of exactly version 25; an older file passes it over although the threshold
      // is higher.
      run = v == 25;
    } else {
      // The step of the file's own number is included: a 446 file still runs step 446, and a file
      // above 446 runs none.
      run = s.threshold >= e;
    }
    if (!run) continue;
    UseResFile(resFile);  // a step that switched files does not move the next one
    RunStep(position, args);
    if (s.threshold == kLastStepThreshold) reached = kPartVersion;
  }
  // Covers rules at or above the last threshold. The highest rule at present is 445, which is
  // raised before step 446, so this call finds none.
  RaiseRequestsAt(kPartUpgradeStepCount, runAs, remapped);

  // Set even when no step ran; it is then the file's own version.
  SetTargetPartVersion(reached);
  // Gets the number the file came with, 385 rather than 405, and is called before docRefNum goes
  // back to the earlier file.
  if (reached != v) RecordPartVersion(v, resFile);

  ResetPartConverterState();
  refnums.docRefNum = savedDoc;
  gLadderFile = savedLadder;
  // False covers both a refused call and a file that needed nothing.
  return reached != v;
}

// ok is written only on failure, so the caller has to set it to true beforehand. The return value
// tells whether the version changed.
bool UpgradePartVersion(int16_t fileVersion, bool& ok, trPart* part, bool hasSolidData) {
  if (fileVersion < 0 || fileVersion > kPartVersion) {
    ok = false;
    return false;
  }
  char folder[kZmkPathMax];
  if (qv_GetFolderPath(8, folder, int32_t(sizeof folder)) != 0) {
    ok = false;
    return false;
  }
  // The name is appended as it is, so the folder path has to end with a separator.
  const std::string path = std::string(folder) + "__TEMP__.RSC";
  const int16_t ref = openresfile(path.c_str(), fsRdWrPerm);
  if (ref <= 0) {
    ok = false;
    return false;
  }
  const bool upgraded = UpgradePartResources(ref, fileVersion, part, hasSolidData);
  // ResError reports on the latest resource call, so no other resource call may come between this
  // close and the check.
  CloseResFile(ref);
  // The upgrade lives in the working copy: a copy that could not be written back would open
  // the part with resources of the old layout.
  if (ResError() != noErr) {
    ok = false;
    return false;
  }
  return upgraded;
}
