// Booleans of solids, one pair and the listed solids in a row, and the copies, cleared
// histories and purges of dormant solids, on the test kit's modeller (whose booleans of blocks
// along the axes are exact boxes). Oracles: volumes and boxes worked by hand, and the undo
// manager's own replay.
#include "solids/build/solid_booleans.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "document/undo/undo_manager.h"
#include "geometry/attr_lists.h"
#include "geometry/coord_systems.h"
#include "platform/os.h"
#include "services/ticks.h"
#include "solids/build/hole_feature_hooks.h"
#include "solids/build/solid_copies.h"
#include "solids/build/solid_history.h"
#include "solids/selection/solid_list.h"
#include "solids/table/modeller_startup.h"
#include "solids/tests/table/table_fixture.h"
#include "solids/windows/body_bag.h"

namespace {

struct Seen {
  std::vector<std::string> holes;  // hole-feature calls in order
  bool stop = false;
  int stopPolls = 0;
  uint32_t ticks = 0;
};
Seen* gSeen = nullptr;

class SolidBooleanTest : public solidtest::SolidTableTest {
 protected:
  void SetUp() override {
    solidtest::SolidTableTest::SetUp();
    ResetUndoManager();
    RegisterUndoStateFactories();
    ResetSolidHistoryState();
    SetSolidHistoryHooks(SolidHistoryHooks{});
    InstallSolidCopies();
    gSeen = &seen_;
    HoleFeatureHooks h;
    h.markHoleFaces = [](int32_t s) { gSeen->holes.push_back("mark " + std::to_string(s)); };
    h.reattachHoleFeatures = [](int32_t s, int32_t mode) {
      gSeen->holes.push_back("reattach " + std::to_string(s) + " " + std::to_string(mode));
    };
    h.reloadBoreInfo = [](int32_t w) {
      gSeen->holes.push_back("reload " + std::to_string(w));
      return int32_t(0);
    };
    SetHoleFeatureHooks(h);
    BodyBagViewHooks bag;
    bag.displayBarSolidsOn = [] { return true; };
    SetBodyBagViewHooks(bag);
    ClearBagRows();
    OSKClearMessageBoxLog();
    BiErrorSet(0);
  }
  void TearDown() override {
    SetHoleFeatureHooks(HoleFeatureHooks{});
    SetSolidOpViewHooks(SolidOpViewHooks{});
    SetBodyBagViewHooks(BodyBagViewHooks{});
    SolidStartupHooks none;
    SetSolidStartupHooks(none);
    SetTickSource(nullptr);
    ClearBagRows();
    GetSolidSelectList().ClearQuiet();
    CommitUndoStates();
    ResetUndoManager();
    ResetSolidHistoryState();
    gSeen = nullptr;
    solidtest::SolidTableTest::TearDown();
  }

  // A block from lo to hi (part units, inches or millimetres as the part has them) in CS cs.
  static int32_t Box(const char* name, const TPt3d& lo, const TPt3d& hi, int16_t cs = 1) {
    const double k = ModellerToFactor();
    SolidRec r;
    r.bodyId = uint64_t(BiPrimitiveBlock({lo.x * k, lo.y * k, lo.z * k}, {hi.x * k, hi.y * k, hi.z * k}));
    r.cs = cs;
    return AddSolidToList(r, name);
  }
  static double Volume(int32_t solid) {
    double v = 0;
    CBiBody(GetSolidBiId(solid)).mass_props(1e-6, nullptr, &v, nullptr, nullptr);
    const double k = ModellerToFactor();
    return v / (k * k * k);
  }
  static CBox3d BoxOf(int32_t solid) {
    CBiBBox b = CBiBody(GetSolidBiId(solid)).precise_bbox();
    const double k = ModellerToFactor();
    return CBox3d{{b.maxpnt.x / k, b.maxpnt.y / k, b.maxpnt.z / k},
                  {b.minpnt.x / k, b.minpnt.y / k, b.minpnt.z / k}};
  }
  static void List(std::initializer_list<int32_t> solids) {
    for (int32_t s : solids) GetSolidSelectList().AddBody(s, false);
  }
  static std::vector<int32_t> Statuses(int32_t upTo) {
    std::vector<int32_t> out;
    for (int32_t n = 1; n <= upTo; ++n) out.push_back(GetSolidStatus(n));
    return out;
  }
  Seen seen_;
};

// ---- Names and single booleans ------------------------------------------------------------

TEST_F(SolidBooleanTest, ResultNamesCutEachSideTo15CharactersAroundTheJoiner) {
  struct Case {
    const char *target, *tool;
    int32_t op;
    const char* name;
  } cases[] = {
      {"Base", "Boss", kBoolOpUnion, "Base+Boss"},
      {"Base", "Boss", kBoolOpIntersect, "Base^Boss"},
      {"Base", "Boss", kBoolOpSubtract, "Base-Boss"},
      {"Base", "Boss", 3, "BaseBoss"},
      {"ABCDEFGHIJKLMNOPQRST", "abcdefghijklmnopqrst", kBoolOpUnion, "ABCDEFGHIJKLMNO+abcdefghijklmno"},
      {"", "Boss", kBoolOpSubtract, "-Boss"},
  };
  for (const Case& c : cases) {
    char buf[256];
    EXPECT_STREQ(BooleanResultName(c.target, c.tool, buf, c.op), c.name) << c.target << c.op;
  }
}

TEST_F(SolidBooleanTest, AUnionOfBaseAndBossIsNamedRecordedAndKeepsTheTargetsFaceIds) {
  const int32_t base = Box("Base", {0, 0, 0}, {2, 1, 1});
  const int32_t boss = Box("Boss", {2, 0, 0}, {3, 1, 1});
  GetSolidRecPtr(base)->attrSet = NewAttList();
  ASSERT_GE(GetSolidAttrSet(base), 0);
  // The target's face at y = 0 (face 2 of the kit's block) must keep its id through the union.
  const CBiId targetFace = CBiBody(GetSolidBiId(base)).face_n(2).id();
  const int32_t r = BooleanSolids(kBoolOpUnion, base, boss);
  ASSERT_GT(r, 0) << BiError();
  EXPECT_EQ(BiError(), 0);
  EXPECT_EQ(Name(r), "Base+Boss");
  EXPECT_NEAR(Volume(r), 3.0, 1e-9);
  const CBox3d b = BoxOf(r);
  EXPECT_NEAR(b.max.x, 3, 1e-9);
  EXPECT_NEAR(b.min.x, 0, 1e-9);
  const SolidRec* rec = GetSolidRecPtr(r);
  EXPECT_EQ(+(rec->opKind), kOpUnion);
  EXPECT_EQ(+(rec->source), base);
  EXPECT_EQ(+(rec->secondSource), boss);
  EXPECT_EQ(+(rec->status), 0);
  // The operands are left to the caller.
  EXPECT_EQ(GetSolidStatus(base), 0);
  EXPECT_EQ(GetSolidStatus(boss), 0);
  // Its own copy of the target's attribute set.
  EXPECT_GE(+(rec->attrSet), 0);
  EXPECT_NE(+(rec->attrSet), GetSolidAttrSet(base));
  EXPECT_EQ(CBiBody(GetSolidBiId(r)).face_n(2).id(), targetFace);
  EXPECT_EQ(seen_.holes, (std::vector<std::string>{"mark 1", "mark 2", "reattach 3 1", "reload 0"}));
}

TEST_F(SolidBooleanTest, OpCodesMapToTheirModellerBooleanAndHistoryKind) {
  struct Case {
    int32_t op;
    int32_t kind;
    double volume;
  } cases[] = {{kBoolOpUnion, kOpUnion, 3}, {kBoolOpIntersect, kOpIntersect, 1}, {kBoolOpSubtract, kOpSubtract, 1}};
  for (const Case& c : cases) {
    // Two blocks that overlap by one unit along x: 0..2 and 1..3.
    const int32_t a = Box("a", {0, 0, 0}, {2, 1, 1});
    const int32_t b = Box("b", {1, 0, 0}, {3, 1, 1});
    const int32_t r = BooleanSolids(c.op, a, b);
    ASSERT_GT(r, 0) << c.op;
    EXPECT_EQ(+(GetSolidRecPtr(r)->opKind), c.kind);
    EXPECT_NEAR(Volume(r), c.volume, 1e-9) << c.op;
  }
}

TEST_F(SolidBooleanTest, ABadOpOrAFailingModellerLeavesBothSolidsAndAddsNothing) {
  const int32_t a = Box("a", {0, 0, 0}, {1, 1, 1});
  const int32_t b = Box("b", {5, 5, 5}, {6, 6, 6});
  const int32_t solids = LiveSolidCount();
  const int bodies = BiDatabaseCount();
  EXPECT_EQ(BooleanSolids(3, a, b), 0);
  EXPECT_EQ(BiError(), EBi_Error_);
  EXPECT_EQ(BooleanSolids(-1, a, b), 0);
  EXPECT_EQ(BiError(), 486);
  EXPECT_TRUE(seen_.holes.empty()) << "a refused op touches no hole feature";
  // Apart blocks have no common part: the modeller fails, the operands get their holes back.
  EXPECT_EQ(BooleanSolids(kBoolOpIntersect, a, b), 0);
  EXPECT_NE(BiError(), 0);
  EXPECT_EQ(seen_.holes, (std::vector<std::string>{"mark 1", "mark 2", "reattach 1 2", "reattach 2 2"}));
  EXPECT_EQ(LiveSolidCount(), solids);
  EXPECT_EQ(BiDatabaseCount(), bodies);
}

TEST_F(SolidBooleanTest, AFacetBodyOnEitherSideFailsWith331AndLeavesBothSolids) {
  const int32_t a = Box("A", {0, 0, 0}, {1, 1, 1});
  bi::SetTestKitFacetBlocks(true);
  const int32_t f = Box("F", {1, 0, 0}, {2, 1, 1});
  bi::SetTestKitFacetBlocks(false);
  ASSERT_TRUE(IsFacetSolid(f));
  const CBiId bodyA = GetSolidBiId(a), bodyF = GetSolidBiId(f);
  const int bodies = BiDatabaseCount();
  for (auto [target, tool] : {std::pair{a, f}, std::pair{f, a}}) {
    EXPECT_EQ(BooleanSolids(kBoolOpUnion, target, tool), 0);
    EXPECT_EQ(BiError(), 331);
  }
  EXPECT_EQ(BiDatabaseCount(), bodies);
  EXPECT_EQ(GetSolidBiId(a), bodyA);
  EXPECT_EQ(GetSolidBiId(f), bodyF);
  EXPECT_EQ(GetSolidStatus(a), 0);
  EXPECT_EQ(GetSolidStatus(f), 0);
  EXPECT_TRUE(seen_.holes.empty()) << "refused before any hole feature is touched";
}

TEST_F(SolidBooleanTest, SubtractionKeepsTheTargetsCSAndBringsTheToolIntoItFirst) {
  // CS 2 is the part moved by (10, 0, 0): a tool at 0..1 in CS 2 lies at 10..11 in the part.
  trMatrix m;
  GetIdentityMatrix(m);
  TranslateMatrix(m, {10, 0, 0});
  ClassifyMatrix(m);
  const int16_t moved = NewCSFromMatrix(m, 1, "moved");
  ASSERT_GT(moved, 1);
  const int32_t target = Box("target", {9, 0, 0}, {12, 1, 1}, 1);
  const int32_t tool = Box("tool", {0, 0, 0}, {3, 1, 1}, moved);  // part 10..13: cuts 10..12
  const int32_t r = BooleanSolids(kBoolOpSubtract, target, tool);
  ASSERT_GT(r, 0) << BiError();
  EXPECT_EQ(GetSolidCS(r), 1);
  EXPECT_EQ(Name(r), "target-tool");
  const CBox3d b = BoxOf(r);
  EXPECT_NEAR(b.min.x, 9, 1e-9);
  EXPECT_NEAR(b.max.x, 10, 1e-9);
  EXPECT_NEAR(Volume(r), 1, 1e-9);
}

// ---- Listed solids ------------------------------------------------------------------------

TEST_F(SolidBooleanTest, ThreeListedSolidsUniteInListOrderWithTheOperandsBaggedOrDormant) {
  for (bool hide : {false, true}) {
    const int32_t a = Box("A", {0, 0, 0}, {1, 1, 1});
    const int32_t c = Box("C", {2, 0, 0}, {3, 1, 1});
    const int32_t b = Box("B", {1, 0, 0}, {2, 1, 1});
    List({a, b, c});  // listed order, not solid order
    const int32_t r = BooleanListedSolids(kBoolOpUnion, hide, false);
    ASSERT_GT(r, 0) << hide;
    EXPECT_EQ(Name(r), "A+B+C");
    EXPECT_NEAR(Volume(r), 3, 1e-9);
    const int32_t ab = +(GetSolidRecPtr(r)->source);
    EXPECT_EQ(+(GetSolidRecPtr(r)->secondSource), c);
    EXPECT_EQ(Name(ab), "A+B");
    EXPECT_EQ(+(GetSolidRecPtr(ab)->source), a);
    EXPECT_EQ(+(GetSolidRecPtr(ab)->secondSource), b);
    EXPECT_EQ(GetSolidStatus(ab), 3) << "an intermediate result is never left live";
    EXPECT_EQ(GetSolidStatus(r), 0);
    for (int32_t s : {a, b, c}) {
      EXPECT_EQ(GetSolidStatus(s), hide ? 3 : 0) << s;
      EXPECT_EQ(+(GetSolidRecPtr(s)->stashed) != 0, !hide) << s;
    }
    EXPECT_EQ(GetSolidSelectList().Count(kSolidListAny), 0);
    // One undo step takes the whole run back.
    UndoLastStep();
    for (int32_t s : {a, b, c}) {
      EXPECT_EQ(GetSolidStatus(s), 0);
      EXPECT_EQ(+(GetSolidRecPtr(s)->stashed), 0);
    }
    EXPECT_EQ(GetSolidStatus(r), 1);
    EXPECT_EQ(GetSolidStatus(ab), 1);
    CommitUndoStates();
    ClearBagRows();
    GetSolidSelectList().ClearQuiet();  // the undo gave the listed solids back
  }
}

TEST_F(SolidBooleanTest, FewerThanTwoListedSolidsAlertAndOpenNoUndoStep) {
  const int32_t a = Box("A", {0, 0, 0}, {1, 1, 1});
  for (bool one : {false, true}) {
    if (one) List({a});
    OSKClearMessageBoxLog();
    EXPECT_EQ(BooleanListedSolids(kBoolOpUnion, false, false), -1);
    EXPECT_EQ(OSKMessageBoxLog().size(), 1u);
    EXPECT_FALSE(CanUndo());
  }
}

TEST_F(SolidBooleanTest, AFailureOrAStopInTheRunUndoesEverythingDoneSinceTheCall) {
  for (bool stop : {false, true}) {
    const int32_t a = Box("A", {0, 0, 0}, {1, 1, 1});
    const int32_t b = Box("B", {1, 0, 0}, {2, 1, 1});
    int32_t c = 0;
    if (stop) {
      // Every union could be made; the stop comes at the second poll, after the first union.
      c = Box("C", {2, 0, 0}, {3, 1, 1});
      SetSolidOpViewHooks(SolidOpViewHooks{nullptr, [] { return true; }});
      SolidStartupHooks h;
      h.checkUserAbort = [](int16_t) { return ++gSeen->stopPolls >= 2; };
      SetSolidStartupHooks(h);
      SetTickSource([] { return gSeen->ticks += 25; });
    } else {
      // C is a sphere: the first union is made, the second cannot be.
      SolidRec rs;
      rs.bodyId = uint64_t(BiPrimitiveSphere({0, 0, 0}, 0.01));
      rs.cs = 1;
      c = AddSolidToList(rs, "C");
    }
    List({a, b, c});
    const std::vector<int32_t> before = Statuses(SolidCount());
    const int32_t solids = LiveSolidCount();
    const int bodies = BiDatabaseCount();
    EXPECT_EQ(BooleanListedSolids(kBoolOpUnion, true, false), -1) << stop;
    EXPECT_EQ(BiDatabaseCount(), bodies) << "the first union's body is not left behind";
    // Every slot as it was before the call, and no step left to undo.
    EXPECT_EQ(Statuses(SolidCount()), before) << stop;
    EXPECT_EQ(LiveSolidCount(), solids);
    EXPECT_FALSE(CanUndo()) << stop;
    if (stop) {
      EXPECT_EQ(seen_.stopPolls, 2);
    }
    GetSolidSelectList().ClearQuiet();
  }
}

// ---- Copies, history and purge --------------------------------------------------------------

TEST_F(SolidBooleanTest, ClearingABooleansHistoryDestroysItsDormantInputsAndFreesTheLowerSlot) {
  const int32_t keep = Box("keep", {5, 5, 5}, {6, 6, 6});
  const int32_t a = Box("A", {0, 0, 0}, {1, 1, 1});
  const int32_t b = Box("B", {1, 0, 0}, {2, 1, 1});
  List({a, b});
  const int32_t r = BooleanListedSolids(kBoolOpUnion, true, false);
  ASSERT_GT(r, 0);
  const CBiId bodyA = GetSolidBiId(a), bodyB = GetSolidBiId(b);
  GetSolidGroup(1)->lowestFree = r + 1;
  GetSolidGroup(1)->freeKnown = 1;
  ClearSolidHistory(r, true);
  EXPECT_EQ(GetSolidStatus(a), 1);
  EXPECT_EQ(GetSolidStatus(b), 1);
  EXPECT_FALSE(CBiBody(bodyA).is());
  EXPECT_FALSE(CBiBody(bodyB).is());
  EXPECT_EQ(FindSolidInfo(bodyA), -1);
  EXPECT_EQ(+(GetSolidGroup(1)->lowestFree), a);
  EXPECT_EQ(GetSolidStatus(keep), 0);
  EXPECT_EQ(GetSolidStatus(r), 0);
  EXPECT_EQ(+(GetSolidRecPtr(r)->opKind), kOpUnused38);
  EXPECT_EQ(+(GetSolidRecPtr(r)->source), -1);
  EXPECT_EQ(+(GetSolidRecPtr(r)->secondSource), -1);
  EXPECT_FALSE(CanUndo()) << "the undo history is committed first";
}

TEST_F(SolidBooleanTest, ClearingTheHistoryOfTheListedSolidsPurgesWhatOnlyTheyNeeded) {
  const int32_t a = Box("A", {0, 0, 0}, {1, 1, 1});
  const int32_t b = Box("B", {1, 0, 0}, {2, 1, 1});
  const int32_t c = Box("C", {0, 5, 0}, {1, 6, 1});
  const int32_t d = Box("D", {1, 5, 0}, {2, 6, 1});
  List({a, b});
  const int32_t ab = BooleanListedSolids(kBoolOpUnion, true, false);
  List({c, d});
  const int32_t cd = BooleanListedSolids(kBoolOpUnion, true, false);
  ASSERT_GT(ab, 0);
  ASSERT_GT(cd, 0);
  List({ab});  // only the first result is listed
  ClearSolidHistory(-1, true);
  EXPECT_EQ(Statuses(4), (std::vector<int32_t>{1, 1, 3, 3}));
  EXPECT_EQ(+(GetSolidRecPtr(ab)->opKind), kOpUnused38);
  EXPECT_EQ(+(GetSolidRecPtr(cd)->opKind), kOpUnion);
}

TEST_F(SolidBooleanTest, PurgeKeepsWhatLiveHistoriesReachAndStopsAtCycles) {
  // 1 live <- 2 dormant <- 3 dormant (a chain along first inputs), 4 dormant second input of 1,
  // 5 dormant and unreached, 6 deleted, 7 and 8 dormant inputs of each other.
  for (int i = 1; i <= 8; ++i) Box("s", {double(i), 0, 0}, {i + 0.5, 1, 1});
  auto link = [](int32_t s, int32_t kind, int32_t first, int32_t second, int32_t status) {
    SolidRec* r = GetSolidRecPtr(s);
    r->opKind = kind;
    r->source = first;
    r->secondSource = second;
    r->status = status;
  };
  link(1, kOpUnion, 2, 4, 0);
  link(2, kOpRound, 3, 5, 3);  // a round has no second input: 5 is not reached through it
  link(3, kOpBlock, 0, 0, 3);
  link(4, kOpSphere, 0, 0, 3);
  link(5, kOpBlock, 0, 0, 3);
  link(6, kOpBlock, 0, 0, 2);
  link(7, kOpCopy, 8, 0, 3);
  link(8, kOpCopy, 7, 0, 3);
  PurgeOrphanSolids();
  EXPECT_EQ(Statuses(8), (std::vector<int32_t>{0, 3, 3, 3, 1, 1, 1, 1}));
  // A cycle that a live solid reaches is kept whole, and marking ends.
  link(1, kOpCopy, 2, 0, 0);
  link(2, kOpCopy, 3, 0, 3);
  link(3, kOpCopy, 2, 0, 3);
  PurgeOrphanSolids();
  EXPECT_EQ(Statuses(4), (std::vector<int32_t>{0, 3, 3, 1}));
}

TEST_F(SolidBooleanTest, ClearingTheHistoryAsksFirstAndANoChangesNothing) {
  const int32_t a = Box("A", {0, 0, 0}, {1, 1, 1});
  const int32_t b = Box("B", {1, 0, 0}, {2, 1, 1});
  List({a, b});
  const int32_t r = BooleanListedSolids(kBoolOpUnion, true, false);
  ASSERT_GT(r, 0);
  OSKQueueMessageBoxAnswer(kIDNO);
  ClearSolidHistory(r, false);
  EXPECT_EQ(OSKMessageBoxLog().size(), 1u);
  EXPECT_EQ(GetSolidStatus(a), 3);
  EXPECT_EQ(+(GetSolidRecPtr(r)->opKind), kOpUnion);
  EXPECT_TRUE(CanUndo());
  OSKQueueMessageBoxAnswer(kIDYES);
  ClearSolidHistory(r, false);
  EXPECT_EQ(GetSolidStatus(a), 1);
}

TEST_F(SolidBooleanTest, CopiesAndTheirRefusals) {
  const int32_t a = Box("A", {0, 0, 0}, {1, 1, 1});
  SetSolidComment(a, "the comment");
  GetSolidRecPtr(a)->attrSet = NewAttList();
  const int32_t c = SolidCopy(*GetSolidRecPtr(a), 0);
  ASSERT_GT(c, 0);
  EXPECT_NE(GetSolidBiId(c), GetSolidBiId(a));
  EXPECT_EQ(Name(c), "A");
  char buf[256];
  EXPECT_STREQ(GetSolidComment(c, buf), "the comment");
  EXPECT_EQ(+(GetSolidRecPtr(c)->opKind), kOpCopy);
  EXPECT_EQ(+(GetSolidRecPtr(c)->source), a);
  EXPECT_GE(GetSolidAttrSet(c), 0);
  EXPECT_NE(GetSolidAttrSet(c), GetSolidAttrSet(a));
  EXPECT_NEAR(Volume(c), 1, 1e-9);

  SolidRec none = *GetSolidRecPtr(a);
  none.bodyId = 0;
  const int32_t solids = SolidCount();
  struct Case {
    std::function<bool()> call;
    const char* text;
  } cases[] = {
      {[&] { return SolidJustCopy(none) == 0; }, "SolidJustCopy Error: input id is 0"},
      {[&] { return SolidCopy(none, 0) == 0; }, "SolidCopy Error: input id is 0"},
      {[&] {
         SolidRec gone = none;
         gone.bodyId = 987654321;  // names no body
         return SolidJustCopy(gone) == 0;
       },
       "SolidJustCopy Error: Id of copy is 0"},
      {[&] {
         SolidDelete(CBiId{});
         return true;
       },
       "Error: SolidDelete: Id is 0"},
  };
  for (const Case& k : cases) {
    OSKClearMessageBoxLog();
    EXPECT_TRUE(k.call()) << k.text;
    ASSERT_EQ(OSKMessageBoxLog().size(), 1u) << k.text;
    EXPECT_NE(OSKMessageBoxLog()[0].text.find(k.text), std::string::npos) << OSKMessageBoxLog()[0].text;
  }
  EXPECT_EQ(SolidCount(), solids);
  const CBiId copy = SolidJustCopy(*GetSolidRecPtr(a));
  EXPECT_TRUE(CBiBody(copy).is());
  EXPECT_EQ(SolidCount(), solids);
}

TEST_F(SolidBooleanTest, FreeingASlotThatIsAlreadyFreeOnlyDropsItsInfoEntry) {
  const int32_t a = Box("A", {0, 0, 0}, {1, 1, 1});
  const CBiId body = GetSolidBiId(a);
  const int32_t low = GetSolidGroup(1)->lowestFree;
  FreeSolidSlot(a, false);
  EXPECT_EQ(GetSolidStatus(a), 1);
  EXPECT_TRUE(CBiBody(body).is()) << "kept without the destroy flag";
  EXPECT_EQ(FindSolidInfo(body), -1);
  EXPECT_EQ(+(GetSolidGroup(1)->lowestFree), low);
  NewSolidInfo(body);
  FreeSolidSlot(a, true);
  EXPECT_TRUE(CBiBody(body).is()) << "a free slot's body is not destroyed";
  EXPECT_EQ(FindSolidInfo(body), -1);
}

TEST_F(SolidBooleanTest, APartSavedAfterABooleanKeepsOnlyTheBodiesItsHistoriesNeed) {
  const int32_t a = Box("A", {0, 0, 0}, {1, 1, 1});
  const int32_t b = Box("B", {1, 0, 0}, {2, 1, 1});
  List({a, b});
  const int32_t r = BooleanListedSolids(kBoolOpUnion, true, false);
  ASSERT_GT(r, 0);
  // Made and dropped after the boolean's undo step: no history, not even the undo's, needs it.
  const int32_t lone = Box("lone", {7, 0, 0}, {8, 1, 1});
  SetSolidStatus(lone, 3);
  const CBiId ra = GetSolidBiId(a), rb = GetSolidBiId(b), rr = GetSolidBiId(r), rl = GetSolidBiId(lone);
  SetPartChanged(true);
  ASSERT_TRUE(SaveCurrentPart(1, true, 0));
  ASSERT_TRUE(ClosePart(true, false));
  ASSERT_TRUE(Open("solids.ekvx"));
  EXPECT_TRUE(CBiBody(ra).is());
  EXPECT_TRUE(CBiBody(rb).is());
  EXPECT_TRUE(CBiBody(rr).is());
  EXPECT_FALSE(CBiBody(rl).is());
  EXPECT_EQ(BiDatabaseCount(), 3);
  EXPECT_EQ(GetSolidStatus(lone), 1);
  EXPECT_EQ(GetSolidStatus(a), 3);
}

// A save purges dormant solids, but the undo history may still hold a table that names them:
// each replay of a step after the save must find every body its table names. Cases: the
// actions before the save, the replays after it, and what each solid is then: its status (1:
// no solid in that slot), and whether its body is still in the database, with its volume.
TEST_F(SolidBooleanTest, ASaveKeepsEverySolidAnUndoOrRedoCanStillBringBackWithItsBody) {
  struct Made {
    int32_t solid;
    CBiId body;
  };
  struct Expect {
    int32_t status;
    bool body;
    double volume;
  };
  struct Case {
    const char* name;
    std::function<void(std::vector<Made>&)> before;  // solids A, B, L given; may add more
    std::function<void()> after;                     // replays after the save
    std::vector<Expect> expect;                      // A, B, L, then what before added
  };
  BodyBagViewHooks bag = GetBodyBagViewHooks();
  bag.confirmDelete = [] { return true; };  // a boolean's result is asked about first
  SetBodyBagViewHooks(bag);
  auto del = [](int32_t s) {  // the body bag's delete: one kind-10 step, status 2
    BagSolid(s, false);
    GetSolidRecPtr(s)->selected = 1;
    DeleteBaggedSelection();
    ASSERT_EQ(GetSolidStatus(s), 2);
  };
  auto unite = [](std::vector<Made>& m) {  // A+B with the operands dormant
    List({m[0].solid, m[1].solid});
    const int32_t r = BooleanListedSolids(kBoolOpUnion, true, false);
    ASSERT_GT(r, 0);
    m.push_back({r, GetSolidBiId(r)});
  };
  const Case cases[] = {
      {"delete, save, undo: the solid is back with its body",
       [&](std::vector<Made>& m) { del(m[0].solid); },
       [] { UndoLastStep(); },
       {{0, true, 1}, {0, true, 1}, {0, true, 1}}},
      {"delete, save: the deleted solid stays for the undo",
       [&](std::vector<Made>& m) { del(m[0].solid); },
       [] {},
       {{2, true, 1}, {0, true, 1}, {0, true, 1}}},
      {"a deleted solid that no step's table holds is purged as before",
       [&](std::vector<Made>& m) {
         del(m[0].solid);
         const int32_t late = Box("M", {4, 0, 0}, {5, 1, 1});  // made and dropped after the step
         m.push_back({late, GetSolidBiId(late)});
         SetSolidStatus(late, 2);
       },
       [] { UndoLastStep(); },
       {{0, true, 1}, {0, true, 1}, {0, true, 1}, {1, false, 0}}},
      {"boolean, save, undo: the operands are back with their bodies",
       unite,
       [] { UndoLastStep(); },
       {{0, true, 1}, {0, true, 1}, {0, true, 1}, {1, true, 2}}},
      {"boolean, delete the result, save, undo twice: the result, then its operands",
       [&](std::vector<Made>& m) {
         unite(m);
         del(m[3].solid);
       },
       [] {
         UndoLastStep();
         UndoLastStep();
       },
       {{0, true, 1}, {0, true, 1}, {0, true, 1}, {1, true, 2}}},
      {"boolean, delete the result, save, undo once: the result and its dormant operands",
       [&](std::vector<Made>& m) {
         unite(m);
         del(m[3].solid);
       },
       [] { UndoLastStep(); },
       {{3, true, 1}, {3, true, 1}, {0, true, 1}, {0, true, 2}}},
      {"boolean, undo, save, redo: the result is back and its operands dormant",
       [&](std::vector<Made>& m) {
         unite(m);
         UndoLastStep();
       },
       [] { RedoNextStep(); },
       {{3, true, 1}, {3, true, 1}, {0, true, 1}, {0, true, 2}}},
      {"delete, undo, save, redo, undo: the solid is back again",
       [&](std::vector<Made>& m) {
         del(m[0].solid);
         UndoLastStep();
       },
       [] {
         RedoNextStep();
         UndoLastStep();
       },
       {{0, true, 1}, {0, true, 1}, {0, true, 1}}},
      {"a step that made a deleted solid live again, undone, saved and redone",
       [&](std::vector<Made>& m) {
         del(m[0].solid);
         PushUndoState(10);
         SetSolidStatus(m[0].solid, 0);
         UndoLastStep();
       },
       [] { RedoNextStep(); },
       {{0, true, 1}, {0, true, 1}, {0, true, 1}}},
      {"delete, commit the history, save: the solid is purged",
       [&](std::vector<Made>& m) {
         del(m[0].solid);
         CommitUndoStates();
       },
       [] {},
       {{1, false, 0}, {0, true, 1}, {0, true, 1}}},
      {"boolean, delete the result, clear another's history: all three are purged",
       [&](std::vector<Made>& m) {
         unite(m);
         del(m[3].solid);
         ClearSolidHistory(m[2].solid, true);
       },
       [] {},
       {{1, false, 0}, {1, false, 0}, {0, true, 1}, {1, false, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Made> m;
    for (const char* name : {"A", "B", "L"}) {
      const double x = name[0] == 'A' ? 0 : name[0] == 'B' ? 1 : 7;
      const int32_t solid = Box(name, {x, 0, 0}, {x + 1, 1, 1});
      m.push_back({solid, GetSolidBiId(solid)});
    }
    c.before(m);
    if (HasFatalFailure()) return;
    SetPartChanged(true);
    ASSERT_TRUE(SaveCurrentPart(1, true, 0));
    c.after();
    ASSERT_EQ(c.expect.size(), m.size());
    for (size_t i = 0; i < m.size(); ++i) {
      const Expect& e = c.expect[i];
      EXPECT_EQ(GetSolidStatus(m[i].solid), e.status) << "solid " << i;
      if (e.status != 1) EXPECT_EQ(GetSolidBiId(m[i].solid), m[i].body) << "solid " << i;
      const CBiBody body(m[i].body);
      EXPECT_EQ(bool(body.is()), e.body) << "solid " << i;
      if (!e.body || !body.is()) continue;
      double volume = 0;
      body.mass_props(1e-6, nullptr, &volume, nullptr, nullptr);
      const double k = ModellerToFactor();
      EXPECT_NEAR(volume / (k * k * k), e.volume, 1e-9) << "solid " << i;
      EXPECT_EQ(body.n_faces(), 6) << "solid " << i;
    }
    // Whatever the replays gave back, no solid of the table is left without its body.
    for (int32_t n = 1; n <= SolidCount(); ++n)
      if (GetSolidStatus(n) != 1) EXPECT_TRUE(CBiBody(GetSolidBiId(n)).is()) << "slot " << n;
    // The next case starts from an empty table and history.
    CommitUndoStates();
    ClearBagRows();
    GetSolidSelectList().ClearQuiet();
    for (int32_t n = 1; n <= SolidCount(); ++n) {
      if (GetSolidStatus(n) != 1) SetSolidStatus(n, 2);
      GetSolidRecPtr(n)->selected = 0;
    }
    PurgeOrphanSolids();
    TrimSolidList();
    for (const Made& x : m)
      if (CBiBody(x.body).is()) BiBodyDestroy(x.body);
    ASSERT_EQ(SolidCount(), 0);
    ASSERT_EQ(BiDatabaseCount(), 0);
  }
}

}  // namespace
