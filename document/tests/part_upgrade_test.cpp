/*
 * Tests the upgrade ladder, an ordered list of steps that brings the resources of an older part up
 * to the current version. Templates make one recording function per list position. Once RecordAll
 * has put them in the slots, a run leaves in gCalls which steps ran, in what order, with which
 * arguments and in which file. The tests compare that with tables, then check what a run leaves
 * behind: request flags, alerts, the pVER history and the target version. Steps, converters and
 * requests are global, so the fixture resets them around every test.
 */
#include "document/part_upgrade.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "document/part_file.h"
#include "document/part_version_history.h"
#include "platform/memory.h"
#include "platform/os.h"
#include "platform/resources.h"
#include "services/folders.h"
#include "services/res_access.h"

namespace fs = std::filesystem;

namespace {

const ResType kPVER = FourCC("pVER");

// What each recording step saw.
struct Call {
  // The place in the step list rather than the threshold, since two steps can share a threshold.
  int position;
  // -1 also stands for "not passed", so a test can tell that a step was not given the version.
  int16_t version = -1;
  int solid = -1;  // -1: not passed
  trPart* part = nullptr;
  // The resource file that was current when the step ran. docFile is refnums.docRefNum at the same
  // moment, and the two are kept apart because a run has to set both.
  int16_t curFile = 0;
  int16_t docFile = 0;
};
std::vector<Call> gCalls;

Call Seen(int position) { return Call{position, -1, -1, nullptr, CurResFile(), refnums.docRefNum}; }

// A step is not told its own position, so the position is built into the function as a template
// argument. The variants below differ only in the parameters they take and record.
template <int N> void Rec() { gCalls.push_back(Seen(N)); }
template <int N> void RecVersionSolid(int16_t v, bool solid) {
  Call c = Seen(N);
  c.version = v;
  c.solid = solid;
  gCalls.push_back(c);
}
template <int N> void RecSolid(bool solid) {
  Call c = Seen(N);
  c.solid = solid;
  gCalls.push_back(c);
}
template <int N> void RecPart(trPart* part) {
  Call c = Seen(N);
  c.part = part;
  gCalls.push_back(c);
}
template <int N> void RecVersionPart(int16_t v, trPart* part) {
  Call c = Seen(N);
  c.version = v;
  c.part = part;
  gCalls.push_back(c);
}
template <int N> void RecVersion(int16_t v) {
  Call c = Seen(N);
  c.version = v;
  gCalls.push_back(c);
}

// The argument kind is looked up at run time, so all six recorders are compiled for every N and
// the switch picks one. The type of the function pointer then selects the matching SetUpgradeStep
// overload.
template <int N> bool RegisterOne() {
  switch (UpgradeStepArgKind(N)) {
    case UpgradeStepArgs::kNone: return SetUpgradeStep(N, &Rec<N>);
    case UpgradeStepArgs::kVersionAndSolid: return SetUpgradeStep(N, &RecVersionSolid<N>);
    case UpgradeStepArgs::kSolid: return SetUpgradeStep(N, &RecSolid<N>);
    case UpgradeStepArgs::kPart: return SetUpgradeStep(N, &RecPart<N>);
    case UpgradeStepArgs::kVersionAndPart: return SetUpgradeStep(N, &RecVersionPart<N>);
    case UpgradeStepArgs::kVersion: return SetUpgradeStep(N, &RecVersion<N>);
  }
  // Reached only for a kind the switch does not list, which makes RegisterAll fail.
  return false;
}
template <int... N> bool RegisterAll(std::integer_sequence<int, N...>) {
  // The fold stops at the first slot that refuses its recorder, leaving the later ones unset, so
  // RecordAll asserts on the result.
  return (RegisterOne<N>() && ...);
}

std::vector<std::string> gConverterLog;

// Gives each test its own temporary directory as the current one, so bare names such as "part.rsc"
// cannot meet files of another run.
class PartUpgradeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(getcwd(savedCwd_, sizeof savedCwd_), nullptr);
    char tmpl[] = "/tmp/kv_partup_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    // With resource loading off, Get1Resource could return a handle without data, and History()
    // would then look empty.
    SetResLoad(true);
    OSKClearMessageBoxLog();
    gCalls.clear();
    gConverterLog.clear();
    gPartRequests = PartUpgradeRequests{};
    ResetUpgradeSteps();
    refnums.docRefNum = -1;
  }
  void TearDown() override {
    ResetUpgradeSteps();
    ResetPartRecordConverters();
    SetConverterStateReset(nullptr);
    gPartRequests = PartUpgradeRequests{};
    SetTargetPartVersion(kPartVersion);
    // Open resource files are closed before their directory is deleted.
    zmk_close_all_resfiles();
    refnums.docRefNum = -1;
    // The process leaves the temporary directory before it is removed.
    EXPECT_EQ(chdir(savedCwd_), 0);
    std::error_code ec;
    fs::remove_all(dir_, ec);
    // The working copy lies in a folder given by qv_GetFolderPath, so removing dir_ need not
    // remove it. The name is empty unless the test asked for the path.
    if (!workingCopy_.empty()) fs::remove(workingCopy_, ec);
  }

  int16_t Open(const char* name) {
    createresfile(name);
    const int16_t ref = openresfile(name, fsRdWrPerm);
    EXPECT_GT(ref, 0);
    return ref;
  }

  // An ASSERT in a helper leaves only the helper, so the test itself would go on after a failed
  // registration.
  void RecordAll() {
    ASSERT_TRUE(RegisterAll(std::make_integer_sequence<int, kPartUpgradeStepCount>()));
  }

  // Runs the ladder with every step recording, and gives the thresholds of the steps that ran
  // (the extra tool step as -139).
  std::vector<int> Thresholds(int16_t version) {
    // Only this run's calls are wanted, so earlier ones are dropped. The request flags are not
    // cleared here: a test that reads them resets them first and finds them still raised after
    // this returns.
    gCalls.clear();
    const int16_t part = Open("part.rsc");
    UpgradePartResources(part, version, nullptr, false);
    CloseResFile(part);
    std::vector<int> out;
    // The extra step gets a negative number so that it can be told from the step for 139 that
    // follows it.
    for (const Call& c : gCalls)
      out.push_back(c.position == kExtraToolStepPosition ? -139
                                                          : UpgradeStepThreshold(c.position));
    // Removing the file makes every call start from an empty part, with no history from the
    // version tried before.
    fs::remove("part.rsc");
    return out;
  }

  std::vector<int32_t> History(int16_t file) {
    // The current file is put back at the end, so reading the history between two upgrades does
    // not change what a test has set up.
    const int16_t saved = CurResFile();
    UseResFile(file);
    std::vector<int32_t> out;
    // Get1Resource looks only in the current file, which is why `file` is made current first. A
    // part without history gives an empty vector.
    Handle h = Get1Resource(kPVER, 0);
    if (h && *h) {
      const uint8_t* p = reinterpret_cast<const uint8_t*>(*h);
      // Entries are four bytes, lowest first, and a partial one at the end is ignored. Each byte
      // is widened to uint32_t before its shift, because shifting a byte of 0x80 or more by 24
      // does not fit an int.
      for (Size i = 0; i + 4 <= GetHandleSize(h); i += 4)
        out.push_back(int32_t(uint32_t(p[i]) | uint32_t(p[i + 1]) << 8 |
                              uint32_t(p[i + 2]) << 16 | uint32_t(p[i + 3]) << 24));
    }
    UseResFile(saved);
    return out;
  }

  std::string WorkingCopyPath() {
    char folder[kZmkPathMax];
    EXPECT_EQ(qv_GetFolderPath(8, folder, int32_t(sizeof folder)), 0);
    // Kept in the member so that TearDown can delete the file.
    workingCopy_ = std::string(folder) + "__TEMP__.RSC";
    return workingCopy_;
  }

  std::string dir_;
  std::string workingCopy_;
  char savedCwd_[4096];
};

TEST_F(PartUpgradeTest, StepListShape) {
  EXPECT_EQ(UpgradeStepThreshold(0), 10);
  EXPECT_EQ(UpgradeStepThreshold(kPartUpgradeStepCount - 1), 446);
  // One past the end gives -1, as does a negative position, so callers can tell that there is no
  // such step.
  EXPECT_EQ(UpgradeStepThreshold(kPartUpgradeStepCount), -1);
  EXPECT_EQ(UpgradeStepThreshold(-1), -1);
  // Two steps for 80 and for 102, side by side; one for every other threshold.
  for (int16_t t : {80, 102}) {
    const int first = UpgradeStepPosition(t, 0);
    ASSERT_GE(first, 0);
    EXPECT_EQ(UpgradeStepPosition(t, 1), first + 1);
    EXPECT_EQ(UpgradeStepPosition(t, 2), -1);
  }
  // Asking for the second step of a threshold that has fewer than two gives -1.
  EXPECT_EQ(UpgradeStepPosition(81, 1), -1);
  // Versions that have no step of their own.
  for (int16_t t : {60, 101, 115, 133, 169, 201, 400, 404, 447}) EXPECT_EQ(UpgradeStepPosition(t), -1) << t;
  // The extra tool step sits just before the step for 139 and is not found by threshold.
  EXPECT_EQ(UpgradeStepPosition(139), kExtraToolStepPosition + 1);
  // The list runs 132, extra step, 139 here. No step for 133 lies between them.
  EXPECT_EQ(UpgradeStepThreshold(kExtraToolStepPosition - 1), 132);
  // Thresholds never go down.
  for (int i = 1; i < kPartUpgradeStepCount; ++i)
    EXPECT_LE(UpgradeStepThreshold(i - 1), UpgradeStepThreshold(i)) << i;
}

// Checks the argument kinds against a table, then that a function of the wrong shape is refused,
// then that the values handed to UpgradePartResources reach the steps that take them.
TEST_F(PartUpgradeTest, StepsTakeTheirArgumentsAndRegistrationChecksThem) {
  const struct {
    int16_t threshold;
    int nth;
    UpgradeStepArgs args;
  } cases[] = {
      {75, 0, UpgradeStepArgs::kVersionAndSolid}, {129, 0, UpgradeStepArgs::kSolid},
      {102, 0, UpgradeStepArgs::kNone},           {102, 1, UpgradeStepArgs::kPart},
      {140, 0, UpgradeStepArgs::kPart},           {162, 0, UpgradeStepArgs::kPart},
      {204, 0, UpgradeStepArgs::kPart},           {211, 0, UpgradeStepArgs::kPart},
      {214, 0, UpgradeStepArgs::kPart},           {226, 0, UpgradeStepArgs::kPart},
      {263, 0, UpgradeStepArgs::kVersionAndPart}, {410, 0, UpgradeStepArgs::kVersion},
      {80, 1, UpgradeStepArgs::kNone},            {403, 0, UpgradeStepArgs::kNone},
  };
  int withArgs = 0;
  for (const auto& c : cases) {
    // The second step for 102 takes the part while the first takes nothing, so threshold and nth
    // are both needed to name a step.
    EXPECT_EQ(UpgradeStepArgKind(UpgradeStepPosition(c.threshold, c.nth)), c.args) << c.threshold;
  }
  for (int i = 0; i < kPartUpgradeStepCount; ++i)
    withArgs += UpgradeStepArgKind(i) != UpgradeStepArgs::kNone;
  EXPECT_EQ(withArgs, 11);  // exactly the eleven of the table above

  // A step of the wrong shape, or out of range, is refused and the slot keeps its step.
  const int p75 = UpgradeStepPosition(75);
  // The slot for 75 wants the version and the solid flag, so a function without parameters does
  // not fit. The next line is the reverse case: a function with a parameter for a slot that takes
  // none.
  EXPECT_FALSE(SetUpgradeStep(p75, &Rec<0>));
  EXPECT_FALSE(SetUpgradeStep(UpgradeStepPosition(76), &RecSolid<0>));
  EXPECT_FALSE(SetUpgradeStep(kPartUpgradeStepCount, &Rec<0>));
  EXPECT_FALSE(SetUpgradeStep(-1, &Rec<0>));
  // A refused registration must not make the slot count as built.
  EXPECT_FALSE(IsUpgradeStepBuilt(p75));

  RecordAll();
  // Any address that is not null will do to show that the pointer is handed on unchanged.
  trPart* part = reinterpret_cast<trPart*>(&gCalls);  // only passed on, never read
  const int16_t file = Open("part.rsc");
  gCalls.clear();
  // 70 lies below every threshold looked up here, the lowest being 75, so all of those steps run
  // in one go.
  UpgradePartResources(file, 70, part, true);
  // If the step did not run, this records a failure and returns a call with default values, so the
  // checks that follow have something to compare and do not crash.
  auto call = [&](int16_t t, int nth) {
    const int p = UpgradeStepPosition(t, nth);
    for (const Call& c : gCalls)
      if (c.position == p) return c;
    ADD_FAILURE() << "step for " << t << " did not run";
    return Call{-1};
  };
  EXPECT_EQ(call(75, 0).version, 70);
  EXPECT_EQ(call(75, 0).solid, 1);
  EXPECT_EQ(call(129, 0).solid, 1);
  // The step for 129 takes the solid flag alone, so the version keeps its default.
  EXPECT_EQ(call(129, 0).version, -1);
  EXPECT_EQ(call(102, 1).part, part);
  EXPECT_EQ(call(102, 0).part, nullptr);
  EXPECT_EQ(call(263, 0).version, 70);
  EXPECT_EQ(call(263, 0).part, part);
  EXPECT_EQ(call(410, 0).version, 70);
  EXPECT_EQ(call(410, 0).part, nullptr);
  EXPECT_EQ(call(226, 0).part, part);
}

// A step runs when the file's version is not above its threshold, so 446 still runs the step for
// 446 and 447 runs none. The other checks cover the exceptions to this rule.
TEST_F(PartUpgradeTest, WhichStepsRunForAFileVersion) {
  RecordAll();
  EXPECT_TRUE(Thresholds(447).empty());
  EXPECT_EQ(Thresholds(446), (std::vector<int>{446}));
  EXPECT_EQ(Thresholds(445), (std::vector<int>{446}));
  EXPECT_EQ(Thresholds(440), (std::vector<int>{440, 441, 443, 444, 446}));
  // 404 has no step of its own, so both versions start at the step for 405.
  EXPECT_EQ(Thresholds(404), Thresholds(405));

  // A version that never existed runs exactly what 311 runs.
  const std::vector<int> from311 = Thresholds(311);
  // Needed before front(), and without it two empty lists would compare as equal below.
  ASSERT_FALSE(from311.empty());
  EXPECT_EQ(from311.front(), 311);
  // By the plain rule 69 would start at the step for 75 or below. It starts at 311 instead, like
  // the other numbers in this list.
  for (int16_t v : {60, 65, 69, 170, 199, 205, 235, 248, 265, 279, 300, 310})
    EXPECT_EQ(Thresholds(v), from311) << v;
  EXPECT_NE(Thresholds(312), from311);
  EXPECT_EQ(Thresholds(312).front(), 312);

  // The step for 25 runs for 25 alone; 24 and below take the step for 24.
  const std::vector<int> v25 = Thresholds(25), v24 = Thresholds(24), v0 = Thresholds(0);
  EXPECT_EQ(v25.front(), 25);
  EXPECT_EQ(std::count(v25.begin(), v25.end(), 24), 0);
  EXPECT_EQ(v24.front(), 24);
  // After the step for 24 comes the one for 26, so the step for 25 is left out even though 25 lies
  // above the file's version.
  EXPECT_EQ(v24[1], 26);
  EXPECT_EQ(std::count(v0.begin(), v0.end(), 25), 0);
  EXPECT_EQ(Thresholds(26).front(), 26);

  // Everything else runs for version 0: all steps but the one for 25 and the extra one.
  EXPECT_EQ(v0.size(), size_t(kPartUpgradeStepCount - 2));
  // Both steps of a doubled threshold run, not just the first.
  EXPECT_EQ(std::count(v0.begin(), v0.end(), 80), 2);
  EXPECT_EQ(std::count(v0.begin(), v0.end(), 102), 2);

  // The extra tool step runs for 134 to 139 only, right before the step for 139.
  for (int16_t v : {134, 136, 139}) {
    const std::vector<int> t = Thresholds(v);
    // Guards the two indexed reads that follow.
    ASSERT_GE(t.size(), 2u) << v;
    EXPECT_EQ(t[0], -139) << v;
    EXPECT_EQ(t[1], 139) << v;
  }
  for (int16_t v : {133, 132, 140}) {
    const std::vector<int> t = Thresholds(v);
    EXPECT_EQ(std::count(t.begin(), t.end(), -139), 0) << v;
  }
  // 133 lies just outside the extra step's range and has no step of its own, so the first step it
  // runs is the one for 139.
  EXPECT_EQ(Thresholds(133).front(), 139);
  EXPECT_EQ(Thresholds(132).front(), 132);
}

// A file marked 385 or 386 runs the step for 403 first and then continues as if it were 405 or
// 406. The alert names the mapping. For 386 the rest of the list equals that of 407.
TEST_F(PartUpgradeTest, MisissuedVersions385And386) {
  RecordAll();
  const std::vector<int> from405 = Thresholds(405);
  const std::vector<int> from407 = Thresholds(407);
  const struct {
    int16_t version;
    const char* alert;
    // References to the two vectors above, which must therefore be declared before the table and
    // outlive it.
    const std::vector<int>& after403;
  } cases[] = {
      {385, "PVER mapping 385 to 405 - save your part", from405},
      {386, "PVER mapping 386 to 406 - save your part", from407},
  };
  for (const auto& c : cases) {
    OSKClearMessageBoxLog();
    // Thresholds leaves the request flags raised, so without this the second row would see those
    // of the first.
    gPartRequests = PartUpgradeRequests{};
    std::vector<int> expected{403};
    expected.insert(expected.end(), c.after403.begin(), c.after403.end());
    EXPECT_EQ(Thresholds(c.version), expected) << c.version;
    ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
    EXPECT_EQ(OSKMessageBoxLog()[0].text, c.alert);
    EXPECT_EQ(gPartRequests.RequestProcessRecordFix, 0) << c.version;
    // 388 raises the shape rebuild in the test of requests below, but the lower number 385 must
    // not, because the requests go by the mapped version.
    EXPECT_EQ(gPartRequests.RequestProcessShapeRebuild, 0) << c.version;
    EXPECT_EQ(gPartRequests.RequestPatternPathRebuild, 1) << c.version;
    EXPECT_EQ(gPartRequests.RequestBAngleFix[0], 1) << c.version;
    EXPECT_EQ(GetTargetPartVersion(), kPartVersion);
  }
  // Its own neighbours are not remapped.
  OSKClearMessageBoxLog();
  EXPECT_EQ(Thresholds(384).front(), 387);
  // 384 and 387 both start at the step for 387, so neither passes through the step for 403 first
  // as the two mapped versions do.
  EXPECT_EQ(Thresholds(387).front(), 387);
  EXPECT_TRUE(OSKMessageBoxLog().empty());

  // 385 records itself in the history.
  const int16_t part = Open("old.rsc");
  EXPECT_TRUE(UpgradePartResources(part, 385, nullptr, false));
  // The history keeps the number found in the file, 385, and not the 405 it was mapped to.
  EXPECT_EQ(History(part), (std::vector<int32_t>{385}));
}

// Every row is checked against the whole flag table, so a flag that a row does not list must be 0.
// Many versions sit right beside a border, such as 434 and 435 for the B angle or 388 and 389 for
// the shape rebuild.
TEST_F(PartUpgradeTest, RequestsRaisedForAFileVersion) {
  using R = PartUpgradeRequests;
  struct Flag {
    const char* name;
    // A pointer to member lets one loop read any of the flags from gPartRequests.
    uint8_t R::*member;
  };
  const Flag flags[] = {
      {"PointRefFix", &R::RequestPointRefFix},
      {"LatheToolFix1", &R::RequestLatheToolFix1},
      {"LatheToolFix2", &R::RequestLatheToolFix2},
      {"LatheToolFix3", &R::RequestLatheToolFix3},
      {"ProcessShapeRebuild", &R::RequestProcessShapeRebuild},
      {"ProcessRecordFix", &R::RequestProcessRecordFix},
      {"PatternPathRebuild", &R::RequestPatternPathRebuild},
      {"CommentConversion", &R::RequestCommentConversion},
      {"MillOptionUnits", &R::RequestMillOptionUnits},
      {"HelixBoreConversion", &R::RequestHelixBoreConversion},
      {"HolderLengthFix", &R::RequestHolderLengthFix},
      {"UtilityToolFix", &R::RequestUtilityToolFix},
      {"OffsetConversion", &R::RequestOffsetConversion},
      {"OrientationConversion", &R::RequestOrientationConversion},
      {"FaceUpFix", &R::RequestFaceUpFix},
      {"DrillHoleConversion", &R::RequestDrillHoleConversion},
      {"BottomUpConversion", &R::RequestBottomUpConversion},
      {"TaperedBallFix", &R::RequestTaperedBallFix},
  };
  // The flags do not simply pile up as versions get older. The record fix is raised for 409 and
  // 408, not for 393, and again for 389. The first lathe tool fix is raised for 217 but for
  // neither 232 nor 116.
  const struct {
    int16_t version;
    std::vector<std::string> raised;
    int bAngle;  // 0 none, 1 raised, 2 raised with apply
  } cases[] = {
      {447, {}, 0},
      {446, {}, 0},
      {445, {"BottomUpConversion"}, 0},
      {442, {"DrillHoleConversion", "BottomUpConversion"}, 0},
      {435, {"OffsetConversion", "OrientationConversion", "FaceUpFix", "DrillHoleConversion",
             "BottomUpConversion"}, 0},
      {434, {"OffsetConversion", "OrientationConversion", "FaceUpFix", "DrillHoleConversion",
             "BottomUpConversion"}, 1},
      {427, {"HolderLengthFix", "UtilityToolFix", "OffsetConversion", "OrientationConversion",
             "FaceUpFix", "DrillHoleConversion", "BottomUpConversion"}, 1},
      {426, {"TaperedBallFix", "HolderLengthFix", "UtilityToolFix", "OffsetConversion",
             "OrientationConversion", "FaceUpFix", "DrillHoleConversion", "BottomUpConversion"}, 1},
      {420, {"MillOptionUnits", "HolderLengthFix", "UtilityToolFix", "OffsetConversion",
             "OrientationConversion", "FaceUpFix", "DrillHoleConversion", "BottomUpConversion"}, 1},
      {411, {"PatternPathRebuild", "CommentConversion", "MillOptionUnits", "HelixBoreConversion",
             "HolderLengthFix", "UtilityToolFix", "OffsetConversion", "OrientationConversion",
             "FaceUpFix", "DrillHoleConversion", "BottomUpConversion"}, 1},
      {409, {"ProcessRecordFix", "PatternPathRebuild", "CommentConversion", "MillOptionUnits",
             "HelixBoreConversion", "HolderLengthFix", "UtilityToolFix", "OffsetConversion",
             "OrientationConversion", "FaceUpFix", "DrillHoleConversion", "BottomUpConversion"}, 1},
      {408, {"ProcessRecordFix", "PatternPathRebuild", "CommentConversion", "MillOptionUnits",
             "HelixBoreConversion", "HolderLengthFix", "UtilityToolFix", "OffsetConversion",
             "OrientationConversion", "FaceUpFix", "DrillHoleConversion", "BottomUpConversion"}, 2},
      {393, {"PatternPathRebuild", "CommentConversion", "MillOptionUnits", "HelixBoreConversion",
             "HolderLengthFix", "UtilityToolFix", "OffsetConversion", "OrientationConversion",
             "FaceUpFix", "DrillHoleConversion", "BottomUpConversion"}, 2},
      {389, {"ProcessRecordFix", "PatternPathRebuild", "CommentConversion", "MillOptionUnits",
             "HelixBoreConversion", "HolderLengthFix", "UtilityToolFix", "OffsetConversion",
             "OrientationConversion", "FaceUpFix", "DrillHoleConversion", "BottomUpConversion"}, 2},
      {388, {"ProcessShapeRebuild", "ProcessRecordFix", "PatternPathRebuild", "CommentConversion",
             "MillOptionUnits", "HelixBoreConversion", "HolderLengthFix", "UtilityToolFix",
             "OffsetConversion", "OrientationConversion", "FaceUpFix", "DrillHoleConversion",
             "BottomUpConversion"}, 2},
      {232, {"LatheToolFix3", "ProcessShapeRebuild", "ProcessRecordFix", "PatternPathRebuild",
             "CommentConversion", "MillOptionUnits", "HelixBoreConversion", "HolderLengthFix",
             "UtilityToolFix", "OffsetConversion", "OrientationConversion", "FaceUpFix",
             "DrillHoleConversion", "BottomUpConversion"}, 2},
      {217, {"LatheToolFix1", "LatheToolFix2", "LatheToolFix3", "ProcessShapeRebuild",
             "ProcessRecordFix", "PatternPathRebuild", "CommentConversion", "MillOptionUnits",
             "HelixBoreConversion", "HolderLengthFix", "UtilityToolFix", "OffsetConversion",
             "OrientationConversion", "FaceUpFix", "DrillHoleConversion", "BottomUpConversion"}, 2},
      {116, {"LatheToolFix2", "LatheToolFix3", "ProcessShapeRebuild", "ProcessRecordFix",
             "PatternPathRebuild", "CommentConversion", "MillOptionUnits", "HelixBoreConversion",
             "HolderLengthFix", "UtilityToolFix", "OffsetConversion", "OrientationConversion",
             "FaceUpFix", "DrillHoleConversion", "BottomUpConversion"}, 2},
      {115, {"PointRefFix", "LatheToolFix2", "LatheToolFix3", "ProcessShapeRebuild",
             "ProcessRecordFix", "PatternPathRebuild", "CommentConversion", "MillOptionUnits",
             "HelixBoreConversion", "HolderLengthFix", "UtilityToolFix", "OffsetConversion",
             "OrientationConversion", "FaceUpFix", "DrillHoleConversion", "BottomUpConversion"}, 2},
  };
  for (const auto& c : cases) {
    gPartRequests = PartUpgradeRequests{};
    // The list of steps is not needed. The recorders are not registered in this test, so the flags
    // come from UpgradePartResources and not from a recorder.
    Thresholds(c.version);
    for (const Flag& f : flags) {
      const bool expected =
          std::find(c.raised.begin(), c.raised.end(), f.name) != c.raised.end();
      EXPECT_EQ(gPartRequests.*f.member, expected ? 1 : 0) << c.version << " " << f.name;
    }
    // The first element says that the fix is wanted and the second that it is also to be applied:
    // 409 sets only the first, 408 sets both.
    EXPECT_EQ(gPartRequests.RequestBAngleFix[0], c.bAngle > 0 ? 1 : 0) << c.version;
    EXPECT_EQ(gPartRequests.RequestBAngleFix[1], c.bAngle == 2 ? 1 : 0) << c.version;
  }
}

// Raises flags of both kinds, those cleared at the start of a run and those left standing, and
// then runs the ladder on a part that is already current.
TEST_F(PartUpgradeTest, StartClearsOnlyTheNamedRequests) {
  gPartRequests.RequestLatheToolFix1 = gPartRequests.RequestLatheToolFix2 = 1;
  gPartRequests.RequestLatheToolFix3 = gPartRequests.RequestProcessShapeRebuild = 1;
  gPartRequests.RequestPatternPathRebuild = gPartRequests.RequestCommentConversion = 1;
  gPartRequests.RequestPointRefFix = gPartRequests.RequestFaceUpFix = 1;
  const int16_t part = Open("part.rsc");
  // The return value is false because there was nothing to upgrade, yet the clearing has to happen
  // all the same.
  EXPECT_FALSE(UpgradePartResources(part, kPartVersion, nullptr, false));
  EXPECT_EQ(gPartRequests.RequestLatheToolFix1, 0);
  EXPECT_EQ(gPartRequests.RequestLatheToolFix2, 0);
  EXPECT_EQ(gPartRequests.RequestLatheToolFix3, 0);
  EXPECT_EQ(gPartRequests.RequestProcessShapeRebuild, 0);
  EXPECT_EQ(gPartRequests.RequestPatternPathRebuild, 0);
  EXPECT_EQ(gPartRequests.RequestCommentConversion, 0);
  // Still waiting for the open flow of an earlier upgrade.
  EXPECT_EQ(gPartRequests.RequestPointRefFix, 1);
  EXPECT_EQ(gPartRequests.RequestFaceUpFix, 1);
}

TEST_F(PartUpgradeTest, HistoryAndTargetVersion) {
  const int16_t part = Open("part.rsc");
  // A wrong target is set on purpose. Even a run with nothing to upgrade must put it back to the
  // program's version.
  SetTargetPartVersion(400);
  EXPECT_FALSE(UpgradePartResources(part, kPartVersion, nullptr, false));
  // A current part gets no history entry from the ladder.
  EXPECT_TRUE(History(part).empty());
  EXPECT_EQ(GetTargetPartVersion(), kPartVersion);

  EXPECT_TRUE(UpgradePartResources(part, 412, nullptr, false));
  EXPECT_EQ(History(part), (std::vector<int32_t>{412}));
  // The save records the program's version; saving again adds nothing.
  ASSERT_EQ(RecordPartVersion(kPartVersion, part), noErr);
  // The version is already the last entry, so this call must leave the history at two entries.
  ASSERT_EQ(RecordPartVersion(kPartVersion, part), noErr);
  EXPECT_EQ(History(part), (std::vector<int32_t>{412, 447}));

  const int16_t other = Open("other.rsc");
  SetTargetPartVersion(0);
  EXPECT_TRUE(UpgradePartResources(other, 446, nullptr, false));
  EXPECT_EQ(History(other), (std::vector<int32_t>{446}));
  EXPECT_EQ(GetTargetPartVersion(), kPartVersion);
  // Upgrading a second file must not write into the history of the first, although both are open.
  EXPECT_EQ(History(part), (std::vector<int32_t>{412, 447}));
}

// One step is replaced by a function that makes another file current. The plus sign in front of
// that lambda turns it into a plain function pointer, so SetUpgradeStep can choose its overload.
// The replaced step does not record itself.
TEST_F(PartUpgradeTest, StepsRunInTheWorkingCopyWhateverAStepDoes) {
  RecordAll();
  const int16_t other = Open("other.rsc");
  // A step that makes another file current does not move the steps after it.
  ASSERT_TRUE(SetUpgradeStep(UpgradeStepPosition(441), +[] { UseResFile(1); }));
  const int16_t part = Open("part.rsc");
  UseResFile(other);
  // 77 is only a marker. During the run docRefNum has to name the part, and afterwards both 77 and
  // the current file must be back.
  refnums.docRefNum = 77;
  gCalls.clear();
  EXPECT_TRUE(UpgradePartResources(part, 430, nullptr, false));
  // With no calls recorded, the loop below would pass without checking anything.
  ASSERT_FALSE(gCalls.empty());
  for (const Call& c : gCalls) {
    EXPECT_EQ(c.curFile, part) << c.position;
    EXPECT_EQ(c.docFile, part) << c.position;
  }
  EXPECT_EQ(CurResFile(), other);
  EXPECT_EQ(refnums.docRefNum, 77);
}

TEST_F(PartUpgradeTest, VersionsOutOfRangeRunNothing) {
  RecordAll();
  const int16_t part = Open("part.rsc");
  // A run that is accepted sets the target to kPartVersion. Finding 123 at the end shows that a
  // version out of range is turned away before that.
  SetTargetPartVersion(123);
  for (int16_t v : {int16_t(448), int16_t(1000), int16_t(-1), int16_t(-32768)}) {
    EXPECT_FALSE(UpgradePartResources(part, v, nullptr, false)) << v;
    // Starts as true so that the false below can only come from the call. 448 is the first number
    // above the current version.
    bool ok = true;
    EXPECT_FALSE(UpgradePartVersion(v, ok, nullptr, false)) << v;
    EXPECT_FALSE(ok) << v;
  }
  EXPECT_TRUE(gCalls.empty());
  EXPECT_TRUE(History(part).empty());
  EXPECT_EQ(GetTargetPartVersion(), 123);
  // 400 is a valid version, so these two calls are refused for the file reference alone.
  EXPECT_FALSE(UpgradePartResources(-1, 400, nullptr, false));
  EXPECT_FALSE(UpgradePartResources(999, 400, nullptr, false));
  EXPECT_TRUE(gCalls.empty());
}

// The steps built here: the record fix-up chain of 403 and the removal of 'UTls'.
TEST_F(PartUpgradeTest, Step403RunsItsConvertersInOrder) {
  // SetUp has reset the steps, so this is the default step for 403 and not a recorder.
  ASSERT_TRUE(IsUpgradeStepBuilt(UpgradeStepPosition(403)));
  // The order matters: each pair takes the records one version further, operations before
  // processes, and the numbers in the names go down because the chain is listed that way. One
  // state reset comes right after the first converter.
  const std::vector<std::string> chain = {
      "PVER_399_399_FixProcs",         "reset",
      "PVER_399_398_UpdateOps",        "PVER_399_398_UpdateProcs",
      "PVER_398_397_UpdateOps",        "PVER_398_397_UpdateProcs",
      "PVER_397_396_UpdateOps",        "PVER_397_396_UpdateProcs",
      "PVER_396_394_ContourUpdateOps", "PVER_396_394_ContourUpdateProcs",
      "PVER_394_393_PocketUpdateOps",  "PVER_394_393_PocketUpdateProcs",
      "PVER_393_392_LatheBUpdateOps",  "PVER_393_392_LatheBUpdatePrcs",
      "PVER_392_391_CustomProcData",
  };
  // Static so that the lambdas, which capture nothing, can add to it.
  static std::vector<int16_t> sFiles;
  sFiles.clear();
  SetConverterStateReset([] { gConverterLog.push_back("reset"); });
  // Each converter logs its own name and the file it was given.
#define KV_CONVERTER(n)                                  \
  ASSERT_TRUE(SetPartRecordConverter(n, [](int16_t f) { \
    gConverterLog.push_back(n);                          \
    sFiles.push_back(f);                                 \
  }))
  // Fourteen of these belong to the chain. The last two belong to the steps for 410 and 443 and
  // must not appear in the first run.
  KV_CONVERTER("PVER_399_399_FixProcs");
  KV_CONVERTER("PVER_399_398_UpdateOps");
  KV_CONVERTER("PVER_399_398_UpdateProcs");
  KV_CONVERTER("PVER_398_397_UpdateOps");
  KV_CONVERTER("PVER_398_397_UpdateProcs");
  KV_CONVERTER("PVER_397_396_UpdateOps");
  KV_CONVERTER("PVER_397_396_UpdateProcs");
  KV_CONVERTER("PVER_396_394_ContourUpdateOps");
  KV_CONVERTER("PVER_396_394_ContourUpdateProcs");
  KV_CONVERTER("PVER_394_393_PocketUpdateOps");
  KV_CONVERTER("PVER_394_393_PocketUpdateProcs");
  KV_CONVERTER("PVER_393_392_LatheBUpdateOps");
  KV_CONVERTER("PVER_393_392_LatheBUpdatePrcs");
  KV_CONVERTER("PVER_392_391_CustomProcData");
  KV_CONVERTER("PVER_410_411_CachedDataProcs");
  KV_CONVERTER("PVER_442_443_UpdateOps");
#undef KV_CONVERTER
  // Only names that are known in advance can be registered, so a misspelt name is reported by a
  // false return instead of never being called.
  EXPECT_FALSE(SetPartRecordConverter("PVER_1_2_Nothing", [](int16_t) {}));
  EXPECT_FALSE(RunPartRecordConverter("PVER_1_2_Nothing", 1));

  const int16_t part = Open("part.rsc");
  // Only the fix-up: every later step stays silent when its converters are not registered.
  for (int i = UpgradeStepPosition(405); i < kPartUpgradeStepCount; ++i)
    if (UpgradeStepArgKind(i) == UpgradeStepArgs::kNone) SetUpgradeStep(i, +[] {});
    else SetUpgradeStep(i, +[](int16_t) {});
  EXPECT_TRUE(UpgradePartResources(part, 399, nullptr, false));
  // The ladder resets the converter state once before the steps and once after them. With the 15
  // entries of the chain this makes 17, three of them resets.
  std::vector<std::string> expected{"reset"};
  expected.insert(expected.end(), chain.begin(), chain.end());
  expected.push_back("reset");
  EXPECT_EQ(gConverterLog, expected);
  // The chain has 15 entries, but its reset is given no file, so 14 files are logged.
  ASSERT_EQ(sFiles.size(), chain.size() - 1);
  for (int16_t f : sFiles) EXPECT_EQ(f, part);

  // 403 itself runs it; 404 does not.
  gConverterLog.clear();
  UpgradePartResources(part, 403, nullptr, false);
  EXPECT_EQ(gConverterLog.size(), expected.size());
  gConverterLog.clear();
  UpgradePartResources(part, 404, nullptr, false);
  // With no converter called, just the resets at the start and end of the run are left.
  EXPECT_EQ(gConverterLog, (std::vector<std::string>{"reset", "reset"}));

  // The default steps of 410 and 443 call theirs too.
  ResetUpgradeSteps();
  // Takes away the silent steps set above. The converters stay registered, so the default steps
  // can call them.
  gConverterLog.clear();
  UpgradePartResources(part, 443, nullptr, false);
  EXPECT_EQ(gConverterLog, (std::vector<std::string>{"reset", "PVER_442_443_UpdateOps", "reset"}));
  gConverterLog.clear();
  UpgradePartResources(part, 410, nullptr, false);
  // Only this name is counted, because a run from 410 also passes the step for 443, whose
  // converter logs as well.
  EXPECT_EQ(std::count(gConverterLog.begin(), gConverterLog.end(), "PVER_410_411_CachedDataProcs"), 1);
}

// Checks the second of the two steps for 80, which deletes every 'UTls' resource. The first step
// for 80 has no function here, and the run must get past that empty slot.
TEST_F(PartUpgradeTest, SecondStepFor80RemovesUtilityToolSets) {
  const int16_t part = Open("part.rsc");
  // The ids have a gap, so removal that counted up from 1 and stopped at the first missing id
  // would leave 7 behind.
  for (int16_t id : {1, 7}) {
    Handle h = NewHandle(4);
    // Once added, the handle belongs to the resource file, so the test does not dispose of it.
    addresource(h, FourCC("UTls"), id, "");
    ASSERT_EQ(ResError(), noErr);
  }
  Handle keep = NewHandle(2);
  // A type that differs only in its last letter, which must survive the removal.
  addresource(keep, FourCC("UTlt"), 1, "");
  const int second80 = UpgradeStepPosition(80, 1);
  EXPECT_TRUE(IsUpgradeStepBuilt(second80));
  EXPECT_FALSE(IsUpgradeStepBuilt(UpgradeStepPosition(80, 0)));

  // A file past 80 keeps them.
  EXPECT_TRUE(UpgradePartResources(part, 81, nullptr, false));
  // A run puts back the file that was current before it, and Count1Resources counts only in the
  // current file, so the part is selected first.
  UseResFile(part);
  EXPECT_EQ(Count1Resources(FourCC("UTls")), 2);

  EXPECT_TRUE(UpgradePartResources(part, 80, nullptr, false));
  UseResFile(part);
  EXPECT_EQ(Count1Resources(FourCC("UTls")), 0);
  EXPECT_EQ(Count1Resources(FourCC("UTlt")), 1);
}

// UpgradePartVersion finds the working copy by itself, so the test puts a file at that path: first
// none, then one that is not a resource file, then an empty resource file. Only the last can be
// upgraded.
TEST_F(PartUpgradeTest, WorkingCopyIsOpenedUpgradedAndClosed) {
  const std::string path = WorkingCopyPath();
  // Removes a working copy that an earlier run may have left, as the first case needs the path to
  // be empty.
  fs::remove(path);
  bool ok = true;
  EXPECT_FALSE(UpgradePartVersion(412, ok, nullptr, false));
  EXPECT_FALSE(ok);  // no working copy

  // The stream is a temporary that ends with this statement, so the text is written and the file
  // closed before the upgrade looks at it.
  std::ofstream(path, std::ios::binary) << "not a resource file at all";
  ok = true;
  EXPECT_FALSE(UpgradePartVersion(412, ok, nullptr, false));
  EXPECT_FALSE(ok);

  fs::remove(path);
  createresfile(path.c_str());
  ASSERT_EQ(ResError(), noErr);
  refnums.docRefNum = -1;
  ok = true;
  EXPECT_TRUE(UpgradePartVersion(412, ok, nullptr, false));
  EXPECT_TRUE(ok);
  // The upgrade had the file open for itself only, so docRefNum must again say that no part is
  // open.
  EXPECT_EQ(refnums.docRefNum, -1);
  // Closed and written: the history is in the file.
  const int16_t again = openresfile(path.c_str(), fsRdPerm);
  ASSERT_GT(again, 0);
  // Reading the entry through a new open proves that it reached the disk and was not just held in
  // memory.
  EXPECT_EQ(History(again), (std::vector<int32_t>{412}));
  CloseResFile(again);

  ok = true;
  EXPECT_FALSE(UpgradePartVersion(kPartVersion, ok, nullptr, false));
  // A false return with ok still true means there was nothing to do. Failures above also return
  // false but clear ok, so a caller has to look at both.
  EXPECT_TRUE(ok);
}

}  // namespace
