// What a lathe operation stores and how its paths are finished: the toolpath, the removed area
// and the stock left; the selected geometry turned onto the positive side of the axis and its
// direction; the start of a roughing path and the finish contour appended to it; drilling
// clearances; the coordinate system of a utility operation; the alert for a wrong tool.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "document/op_queries.h"
#include "document/op_setters.h"
#include "document/part_io.h"
#include "pathdata/store/op_paths.h"
#include "pathdata/store/path_tables.h"
#include "toolpaths/tests/lathe/lathe_ops_test_support.h"
#include "toolpaths/tests/lathestock/part_round_trip.h"
#include "toolpaths/tests/lathestock/stock_oracles.h"

using namespace lathetest;

namespace {

std::vector<CFeature> Elements(CPath& p) {
  std::vector<CFeature> out;
  CFeature f;
  for (int32_t i = 0; i < p.count(); ++i)
    if (p.get(i, f)) out.push_back(f);
  return out;
}

std::vector<CFeature> Stored(int16_t kind, int16_t index) {
  std::vector<CFeature> out;
  if (!StoredPathExists(kind, index)) return out;
  CPath p;
  if (!p.open(kind, index)) return out;
  out = Elements(p);
  p.close();
  return out;
}

bool HasMarker(const std::vector<CFeature>& fs, const char* name) {
  for (const CFeature& f : fs)
    if (f.type == kFeatMarker && std::strcmp(f.u.custom_feat.name, name) == 0) return true;
  return false;
}

bool Near(const TPt3d& a, const TPt3d& b) { return std::fabs(a.x - b.x) < 1e-9 && std::fabs(a.y - b.y) < 1e-9; }

class LatheOpPaths : public LatheOpsTest {};

// One contour operation on the bar: its toolpath, removed area and stock left are stored under
// its data slot, and the bar's outline stays for the next operation of the work piece.
class LatheContourOnBar : public LatheOpsTest {
 protected:
  void RunContour() {
    StoreBar();
    ProfileSide() = 2;  // the tool's centre runs on the profile
    MakeProcess(1, LatheInfo(0), kInsert);
    const std::vector<int16_t> result = Run();
    ASSERT_EQ(result.size(), 1u);
    op_ = result[0];
    slot_ = GetOpDataIndex(op_);
    ASSERT_TRUE(LoadRegion(removed_, 4, OpSlotPathIndex(4, slot_), 1, nullptr));
    ASSERT_TRUE(LoadRegion(stock_, 5, OpSlotPathIndex(5, slot_), 1, nullptr));
    ASSERT_TRUE(LoadRegion(bar_, 5, WPStockOutlineIndex(1), 1, nullptr));
  }
  int16_t op_ = 0, slot_ = -1;
  CPathRgn removed_{1, 0}, stock_{1, 0}, bar_{1, 0};
};

TEST_F(LatheContourOnBar, StoresItsToolpathTheAreaItRemovedAndTheStockLeft) {
  RunContour();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(GetOpStatus(op_), 2);
  EXPECT_FALSE(Stored(kOpPathToolpath, slot_).empty());
  EXPECT_EQ(OpSlotPathIndex(5, slot_), 3 * slot_ + 1);
  EXPECT_GT(removed_.shape_count(), 0);
  EXPECT_GT(stock_.shape_count(), 0);
  EXPECT_NEAR(RegionArea(bar_), 65 * 15, 1e-9);
  EXPECT_TRUE(OSKMessageBoxLog().empty());
}

// The toolpath, the removed area and the stock left survive a save and a reopen of the part.
TEST_F(LatheContourOnBar, ItsThreeStoredPathsSurviveSavingThePart) {
  RunContour();
  ASSERT_FALSE(HasFatalFailure());
  const int16_t keys[3][2] = {{int16_t(kOpPathToolpath), slot_},
                              {4, int16_t(OpSlotPathIndex(4, slot_))},
                              {5, int16_t(OpSlotPathIndex(5, slot_))}};
  size_t counts[3];
  for (int k = 0; k < 3; ++k) {
    counts[k] = Stored(keys[k][0], keys[k][1]).size();
    ASSERT_GT(counts[k], 0u) << k;
  }
  const double stockArea = RegionArea(stock_);
  std::string dir = ::testing::TempDir() + "/kvlatheopsXXXXXX";
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  {
    PartRoundTrip files(dir);
    ASSERT_NO_FATAL_FAILURE(files.SaveAndReopen("shaft.kvx"));
    for (int k = 0; k < 3; ++k) EXPECT_EQ(Stored(keys[k][0], keys[k][1]).size(), counts[k]) << k;
    CPathRgn again(1, 0);
    ASSERT_TRUE(LoadRegion(again, 5, OpSlotPathIndex(5, slot_), 1, nullptr));
    EXPECT_NEAR(RegionArea(again), stockArea, 1e-9);
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

// The tool's centre runs on the profile: the removed area is what the insert sweeps, and the
// stock left is exactly the bar less that area. (The shared insert, sized in inches, is large in
// this millimetre part: its trailing edge reaches well below the profile and parts the bar, and
// the stock keeps one of the pieces.)
TEST_F(LatheContourOnBar, TheStockLeftIsTheBarLessTheRemovedArea) {
  RunContour();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_GT(RegionArea(removed_), 0);
  EXPECT_LT(RegionArea(stock_), RegionArea(bar_));
  EXPECT_LT(BoostStockPieceMismatch(bar_, removed_, stock_), 1e-3);
}

TEST_F(LatheOpPaths, AThreadStoresNoStock) {
  StoreBar();
  MakeProcess(1, LatheInfo(2), kInsert);
  const std::vector<int16_t> result = Run();
  ASSERT_EQ(result.size(), 1u);
  const int16_t slot = GetOpDataIndex(result[0]);
  EXPECT_FALSE(StoredPathExists(4, int16_t(OpSlotPathIndex(4, slot))));
  EXPECT_FALSE(StoredPathExists(5, int16_t(OpSlotPathIndex(5, slot))));
}

TEST_F(LatheOpPaths, GeometryBelowTheAxisIsMirroredAndTheDirectionSwapped) {
  struct Case {
    int32_t side;    // of the selected geometry
    bool below;      // the profile drawn below the axis
    int32_t option;  // the direction option of the record
    int32_t stored;  // the direction byte the operation gets
  };
  const Case cases[] = {{1, false, 0, 1}, {1, true, 0, 0}, {0, true, 0, 1}, {1, true, 1, 1},
                        {0, false, 2, 1}, {1, false, 1, 0}, {2, true, 0, 2}, {2, false, 2, 2},
                        {1, false, 3, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.side << " " << c.below << " " << c.option);
    TearDown();
    SetUp();
    ProfileSide() = c.side;
    if (c.below)
      for (CFeature& f : Profile()) f.mirror(1, 0.0);

    CPath path;
    ASSERT_TRUE(path.open(2, -1));
    int32_t direction = 1;
    bool mirrored = false;
    ASSERT_TRUE(LoadLatheProcessGeometry(path, direction, mirrored));
    EXPECT_EQ(mirrored, c.below);
    CBox3d box;
    ASSERT_TRUE(path.bbox(box));
    EXPECT_NEAR(box.min.y, 8, 1e-9);
    EXPECT_NEAR(box.max.y, 12, 1e-9);
    path.close();

    trOpInfo info = LatheInfo(0);
    info.set(OpInfoLathe::kDirectionOption, c.option);
    MakeProcess(1, info, kInsert);
    const std::vector<int16_t> result = Run();
    ASSERT_EQ(result.size(), 1u);
    trOpInfo made;
    GetOpInfo(&made, result[0]);
    EXPECT_EQ(made.get(OpInfoCommon::kToolSide), c.stored);
    // On the geometry the side values are reset.
    if (c.stored == 2) EXPECT_DOUBLE_EQ(ReadLE<double>(made.bytes + 567), 0.05);
  }
  Profile().clear();
  CPath empty;
  ASSERT_TRUE(empty.open(2, -1));
  int32_t direction = 1;
  bool mirrored = true;
  EXPECT_FALSE(LoadLatheProcessGeometry(empty, direction, mirrored));
  EXPECT_FALSE(mirrored);
}

// A turn-roughing record on the outside (the levels step along the radius).
trOpInfo RoughInfo(int32_t type, bool rapid) {
  trOpInfo info{};
  info.setMachineType(1);
  info.setKind(1);
  info.set(OpInfoCommon::kInsideOutside, int32_t(0));
  info.set(OpInfoLathe::kRoughMethod, type);
  info.set(OpInfoLathe::kRapidApproach, uint8_t(rapid ? 1 : 0));
  return info;
}

CFeature Rapid(TPt3d a, TPt3d b) {
  CFeature f = L(a, b);
  f.set_type(kFeatRapid);
  return f;
}

TEST_F(LatheOpPaths, TheRoughingStartIsBroughtLevelWithTheFinishContourEnd) {
  // The finish contour ends at (-40, 12).
  CPath finish;
  ASSERT_TRUE(finish.open(2, -1));
  for (const CFeature& f : SteppedProfile()) finish.append(f);
  struct Case {
    const char* name;
    trOpInfo info;
    CFeature first;
    std::vector<std::pair<TPt3d, TPt3d>> expect;  // the first moves afterwards
  };
  trOpInfo fromStock = RoughInfo(0, false);
  fromStock.set(OpInfoLathe::kFromRemainingStock, uint8_t(1));
  const CFeature level = L({-40.00003, 14, 0}, {-40, 20, 0});
  const Case cases[] = {
      {"a feed line level on the axis is changed in place", RoughInfo(0, false), level,
       {{{-40.00003, 12, 0}, {-40, 20, 0}}}},
      {"a rapid first move gets a feed line in front", RoughInfo(0, false),
       Rapid({-40, 14, 0}, {-40, 20, 0}),
       {{{-40, 12, 0}, {-40, 14, 0}}, {{-40, 14, 0}, {-40, 20, 0}}}},
      {"a line off the level gets a line in front", RoughInfo(0, false), L({-39, 14, 0}, {-39, 20, 0}),
       {{{-39, 12, 0}, {-39, 14, 0}}, {{-39, 14, 0}, {-39, 20, 0}}}},
      {"with byte 520 the move in front is a rapid", RoughInfo(0, true), level,
       {{{-40.00003, 12, 0}, {-40.00003, 14, 0}}, {{-40.00003, 14, 0}, {-40, 20, 0}}}},
      {"plunge roughing is left alone", RoughInfo(1, false), level, {{{-40.00003, 14, 0}, {-40, 20, 0}}}},
      {"roughing from the remaining stock is left alone", fromStock, level,
       {{{-40.00003, 14, 0}, {-40, 20, 0}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPath rough;
    ASSERT_TRUE(rough.open(2, -1));
    CFeature marker;
    rough.append(MakeCToolFeature(StartEntryCT, TPt3d{0, 0, 0}, marker));
    rough.append(c.first);
    AlignRoughStart(rough, finish, c.info);
    std::vector<CFeature> moves;
    for (const CFeature& f : Elements(rough))
      if (f.type != kFeatCTool) moves.push_back(f);
    ASSERT_EQ(moves.size(), c.expect.size());
    for (size_t i = 0; i < moves.size(); ++i) {
      EXPECT_TRUE(Near(moves[i].start(), c.expect[i].first)) << i;
      EXPECT_TRUE(Near(moves[i].end(), c.expect[i].second)) << i;
    }
    if (c.expect.size() == 2) EXPECT_EQ(int32_t(moves[0].type), c.info.get(OpInfoLathe::kRapidApproach) ? kFeatRapid : kFeatLine);
  }
}

TEST_F(LatheOpPaths, TheAutomaticFinishContourFollowsTheRoughing) {
  CPath finish;
  ASSERT_TRUE(finish.open(2, -1));
  for (const CFeature& f : SteppedProfile()) finish.append(f);  // F (0, 8), L (-40, 12)
  struct Case {
    const char* name;
    int32_t type;
    bool own, append;
    std::vector<int32_t> kinds;  // after the roughing move: types, CTOOL codes as minus
    std::vector<TPt3d> ends;     // end points of the motion elements appended
  };
  const Case cases[] = {
      {"turn roughing", 0, true, true,
       {kFeatMarker, kFeatRapid, kFeatRapid, kFeatLine, -UserFeedCT, kFeatMarker, kFeatLine,
        kFeatLine, kFeatLine},
       {{5, 12, 0}, {0, 12, 0}, {0, 8, 0}, {-20, 8, 0}, {-20, 12, 0}, {-40, 12, 0}}},
      {"pattern shift goes back", 2, true, true,
       {kFeatMarker, kFeatLine, -UserFeedCT, kFeatMarker, kFeatLine, kFeatLine, kFeatLine, kFeatRapid},
       {{0, 8, 0}, {-20, 8, 0}, {-20, 12, 0}, {-40, 12, 0}, {5, 16, 0}}},
      {"without own clearance moves nothing follows", 1, false, true, {}, {}},
      {"without the switch nothing follows", 0, true, false, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    trOpInfo info = RoughInfo(c.type, false);
    info.set(OpInfoLathe::kOwnClearanceMoves, uint8_t(c.own ? 1 : 0));
    info.set(OpInfoLathe::kRoughFlag, uint8_t(c.append ? 1 : 0));
    info.set(OpInfoLathe::kAutoFinishFeed, 0.25);
    CPath rough;
    ASSERT_TRUE(rough.open(2, -1));
    rough.append(L({-30, 16, 0}, {5, 16, 0}));
    AppendAutoFinishContour(rough, finish, info);
    const std::vector<CFeature> all = Elements(rough);
    ASSERT_GE(all.size(), 1u);
    std::vector<int32_t> kinds;
    std::vector<TPt3d> ends;
    for (size_t i = 1; i < all.size(); ++i) {
      const CFeature& f = all[i];
      kinds.push_back(f.type == kFeatCTool ? -int32_t(f.u.ctool.code) : int32_t(f.type));
      if (f.type == kFeatCTool) EXPECT_DOUBLE_EQ(f.u.ctool.level[0], 0.25);
      if (f.type == kFeatLine || f.type == kFeatRapid) ends.push_back(f.end());
    }
    EXPECT_EQ(kinds, c.kinds);
    ASSERT_EQ(ends.size(), c.ends.size());
    for (size_t i = 0; i < ends.size(); ++i) EXPECT_TRUE(Near(ends[i], c.ends[i])) << i;
    if (!c.kinds.empty()) {
      EXPECT_TRUE(HasMarker(all, "MRK.PI.AutoFinConStart"));
      EXPECT_TRUE(HasMarker(all, "MRK.PI.AutoFinConEnd"));
    }
  }
}

TEST_F(LatheOpPaths, ARoughingOperationKeepsItsFinishContourBesideIt) {
  StoreBar();
  trOpInfo info = LatheInfo(1);
  info.set(OpInfoLathe::kRoughMethod, int32_t(0));
  WriteLE<double>(info.bytes + 475, 15.0);
  info.set(OpInfoLathe::kOwnClearanceMoves, uint8_t(1));
  info.set(OpInfoLathe::kRoughFlag, uint8_t(1));
  MakeProcess(1, info, kInsert);
  Calls().roughMoves = {L({5, 14, 0}, {-40, 14, 0})};
  const std::vector<int16_t> result = Run();
  ASSERT_EQ(result.size(), 1u);
  const int16_t op = result[0];
  EXPECT_EQ(GetOpStatus(op), 2);
  ASSERT_EQ(Calls().rough.size(), 1u);
  EXPECT_EQ(Calls().rough[0].tool, kInsert);
  EXPECT_GT(Calls().rough[0].shapes, 0);
  EXPECT_EQ(Calls().rough[0].turnLevels, 1);
  const int16_t slot = GetOpDataIndex(op);
  const std::vector<CFeature> contour = Stored(kOpPathSecond, slot);
  ASSERT_FALSE(contour.empty());
  const std::vector<CFeature> path = Stored(kOpPathToolpath, slot);
  EXPECT_TRUE(HasMarker(path, "MRK.PI.AutoFinConStart"));
  EXPECT_TRUE(HasMarker(path, "MRK.PI.AutoFinConEnd"));
  // The roughing's removed area and the stock left are stored as for any cut.
  EXPECT_TRUE(StoredPathExists(4, int16_t(OpSlotPathIndex(4, slot))));
  EXPECT_TRUE(StoredPathExists(5, int16_t(OpSlotPathIndex(5, slot))));
}

TEST_F(LatheOpPaths, DrillClearancesFollowThePartClearanceDistance) {
  struct Case {
    bool partSwitch, recordSwitch;
    int32_t side;
    double expect;
  };
  const Case cases[] = {{true, true, 3, 7.5}, {true, true, 0, 2.5}, {true, true, 4, 2.5},
                        {false, true, 3, 20}, {true, false, 3, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.partSwitch << c.recordSwitch << c.side);
    TearDown();
    SetUp();
    rPart.info.latheClearanceFlag = c.partSwitch ? 1 : 0;
    rPart.info.latheClearance = 2.5;
    trOpInfo info = LatheInfo(3);
    info.set(OpInfoCommon::kInsideOutside, c.side);
    info.set(OpInfoLathe::kAutoClearance, uint8_t(c.recordSwitch ? 1 : 0));
    info.set(OpInfoLathe::kDrillPosition, 5.0);
    MakeProcess(1, info, kDrill);
    ASSERT_EQ(Run().size(), 1u);
    ASSERT_EQ(Calls().drill.size(), 1u);
    EXPECT_DOUBLE_EQ(Calls().drill[0], c.expect);
  }
  rPart.info.latheClearanceFlag = 0;
}

TEST_F(LatheOpPaths, AUtilityOperationWithoutAWorkPieceMachineGetsCSOne) {
  MakeProcess(1, LatheInfo(4), 0);
  Calls().utilityFlows = 1;
  const std::vector<int16_t> result = Run();
  ASSERT_EQ(result.size(), 1u);
  // Work piece 1 has neither a matching part CS nor a turning CS here.
  EXPECT_EQ(GetOpCS(result[0]), 1);
  EXPECT_EQ(GetOpAltCS(result[0]), 1);
  EXPECT_EQ(GetOpStatus(result[0]), 2);
}

TEST_F(LatheOpPaths, AToolOfTheWrongClassAlertsWithTheProcessLabel) {
  MakeProcess(3, LatheInfo(2), kDrill);
  ASSERT_EQ(Run().size(), 1u);
  ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
  const std::string& text = OSKMessageBoxLog()[0].text;
  // The label (item 35 of list 911 and the process number) comes first, the message after it.
  const std::string label = FormatProcessLabel(3);
  ASSERT_FALSE(label.empty());
  EXPECT_EQ(label.back(), '3');
  EXPECT_EQ(text.find(label), 0u);
}

}  // namespace

namespace {

// Turn roughing marks its record for levels, plunge roughing clears the mark, the other types
// leave it as the process had it.
TEST_F(LatheOpPaths, RoughingTypesSetTheLevelByte) {
  struct Case {
    int32_t type;
    uint8_t before, after;
  };
  for (const Case& c : {Case{0, 0, 1}, Case{1, 1, 0}, Case{2, 1, 1}, Case{3, 0, 0}}) {
    SCOPED_TRACE(c.type);
    TearDown();
    SetUp();
    StoreBar();
    trOpInfo info = LatheInfo(1);
    info.set(OpInfoLathe::kRoughMethod, c.type);
    info.set(OpInfoLathe::kTurnLevels, c.before);
    WriteLE<double>(info.bytes + 475, 15.0);
    MakeProcess(1, info, kInsert);
    ASSERT_EQ(Run().size(), 1u);
    ASSERT_EQ(Calls().rough.size(), 1u);
    EXPECT_EQ(Calls().rough[0].turnLevels, c.after);
  }
}

bool Interactive() { return true; }

// A grooving tool that turns with clearance moves of its own and no automatic clearances is
// warned about while the palette's Do-It runs; the operation is made all the same.
TEST_F(LatheOpPaths, AGroovingToolTurningWithOwnClearancesIsWarnedAboutInDoIt) {
  struct Case {
    bool interactive;
    int32_t kind;       // lathe tool kind
    int32_t type;       // roughing type
    bool own, fromStock;
    size_t boxes;
  };
  const Case cases[] = {{true, 10, 0, true, false, 1},  {false, 10, 0, true, false, 0},
                        {true, 0, 0, true, false, 0},   {true, 10, 1, true, false, 0},
                        {true, 10, 0, false, false, 0}, {true, 10, 0, true, true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.interactive << " " << c.kind << " " << c.type << " "
                                    << c.own << " " << c.fromStock);
    TearDown();
    SetUp();
    StoreBar();
    LatheOpGenerators g = GetLatheOpGenerators();
    if (c.interactive) g.interactiveDoIt = &Interactive;
    SetLatheOpGenerators(g);
    static int32_t kind;
    kind = c.kind;
    OpServiceHooks hooks = GetOpServiceHooks();
    hooks.getLTlType = [](int32_t) { return kind; };
    SetOpServiceHooks(hooks);
    trOpInfo info = LatheInfo(1);
    info.set(OpInfoLathe::kRoughMethod, c.type);
    info.set(OpInfoLathe::kOwnClearanceMoves, uint8_t(c.own ? 1 : 0));
    info.set(OpInfoLathe::kFromRemainingStock, uint8_t(c.fromStock ? 1 : 0));
    WriteLE<double>(info.bytes + 475, 15.0);
    MakeProcess(1, info, kInsert);
    ASSERT_EQ(Run().size(), 1u);
    EXPECT_EQ(OSKMessageBoxLog().size(), c.boxes);
    EXPECT_EQ(Calls().rough.size(), 1u);
    EXPECT_FALSE(IsOpCreationAborted());
  }
}

}  // namespace
