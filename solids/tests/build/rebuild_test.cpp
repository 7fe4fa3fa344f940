// The rebuild of dependent solids on the test kit's modeller: which solids are replayed, what
// their records hold afterwards, the trees that are refused and the replays that fail.
#include "solids/build/rebuild.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/os.h"
#include "services/alerts.h"
#include "solids/build/history_tree.h"
#include "solids/tests/operations/language_file.h"
#include "solids/tests/transforms/xform_fixture.h"
#include "solids/transforms/transform_records.h"
#include "solids/transforms/transform_step.h"
#include "toolkit/debug_report.h"

namespace {

class RebuildTest : public xformtest::XformTest {
 protected:
  void SetUp() override {
    xformtest::XformTest::SetUp();
    ResetRebuildState();
    ClearDebugReports();
    OSKClearMessageBoxLog();
  }
  void TearDown() override {
    ResetRebuildState();
    xformtest::XformTest::TearDown();
  }

  // The source moved by (dx, dy, dz) into a new solid that takes its place; the image.
  static int32_t Translate(int32_t source, double dx, double dy = 0, double dz = 0) {
    GetSolidSelectList().Clear(false);
    GetSolidSelectList().AddBody(source, false);
    TranslateSelection(WriteTranslate({dx, dy, dz, 0}), true, nullptr);
    const int32_t image = GetSolidSelectList().NthSolid(0);
    GetSolidSelectList().Clear(false);
    return image;
  }
  // What applying an edited translate does: the move made again from the source, into t.
  static void EditTranslate(int32_t t, double dx, double dy = 0, double dz = 0) {
    SetEditSolid(true, t);
    EXPECT_EQ(Translate(GetSolidRecPtr(t)->source, dx, dy, dz), t);
    EXPECT_FALSE(IsEditing());
  }
  static int32_t Unite(int32_t a, int32_t b) { return BooleanSolids(kBoolOpUnion, a, b); }
  static void Rebuild(std::initializer_list<int32_t> solids) {
    GetSolidSelectList().Clear(false);
    SelectSolids(solids);
    RebuildSelectedSolids();
  }
  static int32_t Rev(int32_t s) { return GetSolidRecPtr(s)->revision; }
  static std::vector<std::string> Boxes() {
    std::vector<std::string> out;
    for (const OSKMessageBoxRecord& r : OSKMessageBoxLog()) out.push_back(r.text);
    return out;
  }
  static std::string Text56(int16_t n) {
    char buf[256] = "";
    getlocalresstr(buf, 56, n);
    return buf;
  }
  solidtest::LanguageFile strings_;
};

TEST_F(RebuildTest, EditingTheFirstOperandOfAUnionRebuildsTheUnionOnlyInItsOwnSolid) {
  const int32_t a = Box("A", {0, 0, 0}, {1, 1, 1});
  const int32_t b = Box("B", {0.5, 0, 0}, {1.5, 1, 1});
  const int32_t moved = Translate(a, 0);
  const int32_t u = Unite(moved, b);
  ASSERT_GT(u, 0);
  EXPECT_NEAR(Volume(u), 1.5, 1e-9);
  char name[256];
  const std::string unionName = GetSolidName(u, name);

  EditTranslate(moved, 0.5);
  EXPECT_NEAR(BoxOf(moved).min.x, 0.5, 1e-9);
  const int32_t movedRev = Rev(moved), bRev = Rev(b), uRev = Rev(u);

  Rebuild({u});
  EXPECT_NEAR(Volume(u), 1.0, 1e-9);
  EXPECT_NEAR(BoxOf(u).min.x, 0.5, 1e-9);
  EXPECT_EQ(GetSolidName(u, name), unionName);
  EXPECT_EQ(GetSolidStatus(u), 0);
  // Only the union was made again; its revisions now match its operands'.
  EXPECT_EQ(Rev(moved), movedRev);
  EXPECT_EQ(Rev(u), uRev + 1);
  EXPECT_EQ(+GetSolidRecPtr(u)->sourceRevision, Rev(moved));
  EXPECT_EQ(+GetSolidRecPtr(u)->secondRevision, bRev);
  EXPECT_EQ(+GetSolidRecPtr(u)->source, moved);
  EXPECT_EQ(+GetSolidRecPtr(u)->secondSource, b);
  EXPECT_FALSE(IsEditing());
  EXPECT_FALSE(IsRebuilding());
  EXPECT_EQ(GetSolidSelectList().Count(kSolidListAny), 0);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_TRUE(DebugReportsSeen().empty());

  // A second run finds nothing to do.
  Rebuild({u});
  EXPECT_EQ(Rev(u), uRev + 1);

  // The replay was one undo step: undoing it gives the union its old body back.
  UndoLastStep();  // the second run made no step: this undoes the replay
  EXPECT_NEAR(Volume(u), 1.5, 1e-9);
}

TEST_F(RebuildTest, ASharedOperandIsReplayedOncePerPassAndEverythingAboveItFollows) {
  const int32_t z = Box("Z", {0, 0, 0}, {1, 1, 1});
  const int32_t a = Translate(z, 0);
  const int32_t t = Translate(a, 0);
  const int32_t m = Translate(t, 0, 0, 0.5);
  const int32_t u = Unite(t, m);
  ASSERT_GT(u, 0);
  EXPECT_NEAR(Volume(u), 1.5, 1e-9);
  HistoryTree tree;
  tree.Build(u);
  int shown = 0;
  for (int16_t i = 0; i < tree.RowCount(); ++i) shown += tree.RowSolid(i) == t;
  ASSERT_EQ(shown, 2);

  EditTranslate(a, 0.25);
  const int32_t tRev = Rev(t), mRev = Rev(m), uRev = Rev(u), aRev = Rev(a);
  Rebuild({u});
  EXPECT_EQ(Rev(t), tRev + 1);
  EXPECT_EQ(Rev(m), mRev + 1);
  EXPECT_EQ(Rev(u), uRev + 1);
  EXPECT_EQ(Rev(a), aRev);
  EXPECT_NEAR(BoxOf(t).min.x, 0.25, 1e-9);
  EXPECT_NEAR(BoxOf(m).min.x, 0.25, 1e-9);
  EXPECT_NEAR(BoxOf(m).min.z, 0.5, 1e-9);
  EXPECT_NEAR(BoxOf(u).min.x, 0.25, 1e-9);
  EXPECT_NEAR(Volume(u), 1.5, 1e-9);
  for (int32_t s : {t, m, u}) EXPECT_EQ(+GetSolidRecPtr(s)->rebuildStamp, GetRebuildPass()) << s;
}

TEST_F(RebuildTest, NeedsRebuildComparesRevisionsOncePerPass) {
  const int32_t a = Box("A", {0, 0, 0}, {1, 1, 1});
  const double lo[3] = {0, 0, 0}, hi[3] = {1, 1, 1};
  RecordBlock(a, lo, hi);  // revision 0: a recorded operand
  const int32_t moved = Translate(a, 1);
  SolidRec* r = GetSolidRecPtr(moved);
  BeginRebuildPass();
  EXPECT_FALSE(NeedsRebuild(moved));  // made from the revision its source has
  EXPECT_EQ(+r->rebuildStamp, GetRebuildPass());
  EndRebuildPass();

  GetSolidRecPtr(a)->revision += 3;
  BeginRebuildPass();
  EXPECT_TRUE(NeedsRebuild(moved));
  EXPECT_FALSE(NeedsRebuild(moved));  // visited in this pass
  EndRebuildPass();

  // Never linked to operands (a block, or a move of a solid that was never recorded): never
  // rebuilt.
  const int32_t plain = Box("plain", {0, 0, 0}, {1, 1, 1});
  const int32_t movedPlain = Translate(plain, 1);
  GetSolidRecPtr(plain)->revision += 2;
  EXPECT_EQ(+GetSolidRecPtr(a)->sourceRevision, -1);
  BeginRebuildPass();
  EXPECT_FALSE(NeedsRebuild(a));
  EXPECT_FALSE(NeedsRebuild(movedPlain));
  EXPECT_FALSE(NeedsRebuild(0));
  EXPECT_FALSE(NeedsRebuild(SolidCount() + 1));
  EndRebuildPass();
  EXPECT_EQ(SolidRevision(-1), -1);
  EXPECT_EQ(SolidRevision(0), -1);
  EXPECT_EQ(SolidRevision(a), +GetSolidRecPtr(a)->revision);
}

TEST_F(RebuildTest, UseCountsIgnoreNoSolid) {
  const int32_t a = Box("A", {0, 0, 0}, {1, 1, 1});
  const int16_t before = GetSolidRecPtr(a)->useCount;
  AddUse(a);
  AddUse(a);
  DropUse(a);
  AddUse(-1);
  DropUse(-1);
  EXPECT_EQ(+GetSolidRecPtr(a)->useCount, before + 1);
}

TEST_F(RebuildTest, RefusedTreesAreNamedAndTheOtherSelectedSolidsStillRebuild) {
  struct Case {
    const char* name;
    int16_t text;
  } cases[] = {{"round without edges", kRebuildNoEdgesText},
               {"orphaned piece", kRebuildOrphanText},
               {"cycle of links", kRebuildCycleText}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OSKClearMessageBoxLog();
    const int32_t a = Box("A", {0, 0, 0}, {1, 1, 1});
    const int32_t moved = Translate(a, 0);
    const int32_t bad = Translate(moved, 0);
    // A good tree beside it: a move of its own made stale.
    const int32_t g = Box("G", {3, 0, 0}, {4, 1, 1});
    const int32_t gm = Translate(g, 0);
    const int32_t gmm = Translate(gm, 1);
    EditTranslate(gm, 0.5);
    SolidRec* r = GetSolidRecPtr(bad);
    if (c.text == kRebuildNoEdgesText) r->opKind = kOpRound;  // and no recorded edge list
    if (c.text == kRebuildOrphanText) GetSolidRecPtr(moved)->orphaned = 1;
    if (c.text == kRebuildCycleText) GetSolidRecPtr(moved)->source = bad;
    GetSolidRecPtr(a)->revision += 1;  // the bad tree would need a rebuild
    const int32_t badRev = Rev(bad), gRev = Rev(gmm);

    Rebuild({bad, gmm});
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], Text56(c.text));
    EXPECT_FALSE(Text56(c.text).empty());
    EXPECT_EQ(Rev(bad), badRev);
    EXPECT_EQ(Rev(gmm), gRev + 1);
    EXPECT_NEAR(BoxOf(gmm).min.x, 4.5, 1e-9);
    EXPECT_FALSE(IsRebuilding());
  }
}

TEST_F(RebuildTest, AReplayThatCommitsNothingKeepsItsRevisionsClosesItsEditIsNamedOnceAndIsTriedAgain) {
  const int32_t a = Box("A", {0, 0, 0}, {1, 1, 1});
  const int32_t b = Box("B", {0, 0, 2}, {1, 1, 3});
  const int32_t sa = Translate(a, 0);
  const int32_t sb = Translate(b, 0);
  // A stitch solid: the rebuild has no replay for its kind.
  const int32_t st = Box("Stitched", {0, 0, 0}, {1, 1, 3});
  RecordStitch(st, sa, sb);
  // Another stale solid in the same run that can be remade.
  const int32_t g = Box("G", {3, 0, 0}, {4, 1, 1});
  const int32_t gm = Translate(g, 0);
  const int32_t gmm = Translate(gm, 1);
  EditTranslate(gm, 0.5);
  EditTranslate(sa, 0.25);
  const SolidRec before = *GetSolidRecPtr(st);
  const CBiId body = GetSolidBiId(st);

  Rebuild({st, gmm});
  const SolidRec after = *GetSolidRecPtr(st);
  EXPECT_EQ(GetSolidBiId(st), body);
  EXPECT_EQ(+after.revision, +before.revision);
  EXPECT_EQ(+after.sourceRevision, +before.sourceRevision);
  EXPECT_EQ(+after.secondRevision, +before.secondRevision);
  EXPECT_NE(+after.sourceRevision, Rev(sa));
  EXPECT_FALSE(IsEditing());
  EXPECT_EQ(GetEditSolid(), -1);
  ASSERT_EQ(DebugReportsSeen().size(), 1u);
  EXPECT_EQ(DebugReportsSeen()[0], "Rebuild failed!");
  ASSERT_EQ(LastRebuildFailures(), std::vector<int32_t>{st});
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes()[0].find("Stitched"), std::string::npos) << Boxes()[0];
  EXPECT_EQ(Boxes()[0].find("%s"), std::string::npos);
  // The remade solid was remade all the same.
  EXPECT_NEAR(BoxOf(gmm).min.x, 4.5, 1e-9);

  // The next Rebuild tries the stitch again, and the user's next operation makes a new solid.
  ClearDebugReports();
  OSKClearMessageBoxLog();
  Rebuild({st});
  EXPECT_EQ(DebugReportsSeen().size(), 1u);
  EXPECT_EQ(Boxes().size(), 1u);
  const int32_t fresh = Translate(g, 7);
  EXPECT_GT(fresh, 0);
  EXPECT_NE(fresh, st);
  EXPECT_EQ(GetSolidBiId(st), body);
}

// Each transform kind is replayed with its own recorded record onto the operand's new body.
// Oracle: the image of the edited operand's box under the recorded transform, worked by hand.
TEST_F(RebuildTest, TransformsAreReplayedWithTheirRecordsOntoTheEditedOperand) {
  struct Case {
    const char* name;
    void (*make)(int32_t source);  // the transform of the listed source
    CBox3d want;                    // of the replayed image, the operand moved to x 2..3
  } cases[] = {
      {"mirror about x = 5",
       [](int32_t) { MirrorSelection(WriteMirror({true, false, false, 5, 0, 0, 0}), true); },
       CBox3d{{8, 1, 1}, {7, 0, 0}}},
      {"quarter turn about the origin",
       [](int32_t) { RotateSelection(WriteRotate({0, 0, 1, 90, 0}), true, nullptr); },
       CBox3d{{-0.0, 3, 1}, {-1, 2, 0}}},
      {"move by (0, 4, 0)",
       [](int32_t) { TranslateSelection(WriteTranslate({0, 4, 0, 0}), true, nullptr); },
       CBox3d{{3, 5, 1}, {2, 4, 0}}},
      // The absolute moves as their dialogs record them: from 90 to 0 degrees is a clockwise
      // quarter turn, (x, y) to (y, -x); from (1, 1, 0) to (1, 5, 0) a move by (0, 4, 0).
      {"absolute turn from 90 to 0 degrees",
       [](int32_t) {
         const AbsRotateRecord rec = WriteAbsRotate({90, 0, 0, 0, 0});
         RotateSelection(AbsRotateAsRotate(rec), true, &rec);
       },
       CBox3d{{1, -2, 1}, {0, -3, 0}}},
      {"absolute move from (1, 1, 0) to (1, 5, 0)",
       [](int32_t) {
         AbsTranslateParams p;
         p.from[0] = p.from[1] = p.to[0] = 1;
         p.to[1] = 5;
         const AbsTranslateRecord rec = WriteAbsTranslate(p);
         TranslateSelection(AbsTranslateAsTranslate(rec), true, &rec);
       },
       CBox3d{{3, 5, 1}, {2, 4, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t a = Box("A", {0, 0, 0}, {1, 1, 1});
    const int32_t moved = Translate(a, 0);
    GetSolidSelectList().Clear(false);
    GetSolidSelectList().AddBody(moved, false);
    c.make(moved);
    const int32_t image = GetSolidSelectList().NthSolid(0);
    GetSolidSelectList().Clear(false);
    ASSERT_GT(image, 0);
    ASSERT_NE(image, moved);
    EditTranslate(moved, 2);
    const int32_t kind = GetSolidRecPtr(image)->opKind;
    Rebuild({image});
    EXPECT_TRUE(LastRebuildFailures().empty());
    EXPECT_EQ(+GetSolidRecPtr(image)->opKind, kind);
    const CBox3d got = BoxOf(image);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR((&got.min.x)[i], (&c.want.min.x)[i], 1e-9) << "min " << i;
      EXPECT_NEAR((&got.max.x)[i], (&c.want.max.x)[i], 1e-9) << "max " << i;
    }
    EXPECT_EQ(GetSolidStatus(moved), 3) << "the operand stays out of view";
  }
}

TEST_F(RebuildTest, AStopLeavesWhatWasRemadeAndTheSelectionAsItWas) {
  const int32_t a = Box("A", {0, 0, 0}, {1, 1, 1});
  const int32_t m1 = Translate(a, 0);
  const int32_t m2 = Translate(m1, 1);
  const int32_t m3 = Translate(m2, 1);
  EditTranslate(m1, 0.5);
  // The user asks to stop as soon as m2 has been remade: the walk sees it before m3's row.
  static int32_t watched = 0;
  watched = m2;
  SolidStartupHooks stop;
  stop.checkUserAbort = [](int16_t) { return BoxOf(watched).min.x > 1.25; };
  SetSolidStartupHooks(stop);
  Rebuild({m3});
  EXPECT_FALSE(IsRebuilding());
  EXPECT_FALSE(IsEditing());
  EXPECT_NEAR(BoxOf(m2).min.x, 1.5, 1e-9) << "remade before the stop";
  EXPECT_NEAR(BoxOf(m3).min.x, 2, 1e-9) << "not reached";
  EXPECT_EQ(GetSolidSelectList().NthSolid(0), m3) << "the selection stays after a stop";
  EXPECT_TRUE(Boxes().empty());
  // The next Rebuild finishes the work.
  SetSolidStartupHooks(SolidStartupHooks{});
  Rebuild({m3});
  EXPECT_NEAR(BoxOf(m3).min.x, 2.5, 1e-9);
}

TEST_F(RebuildTest, OnlyActiveSelectedSolidsAreRebuilt) {
  struct Case {
    const char* name;
    void (*spoil)(int32_t solid);
  } cases[] = {{"dormant", [](int32_t s) { SetSolidStatus(s, 3); }},
               {"orphaned", [](int32_t s) { GetSolidRecPtr(s)->orphaned = 1; }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OSKClearMessageBoxLog();
    const int32_t a = Box("A", {0, 0, 0}, {1, 1, 1});
    const int32_t moved = Translate(a, 0);
    const int32_t top = Translate(moved, 1);
    EditTranslate(moved, 0.5);
    c.spoil(top);
    const int32_t rev = Rev(top);
    Rebuild({top});
    EXPECT_EQ(Rev(top), rev);
    EXPECT_NEAR(BoxOf(top).min.x, 1, 1e-9);
    EXPECT_TRUE(Boxes().empty());
  }
}

TEST_F(RebuildTest, RestoringThePassTakesTheLargestStoredStamp) {
  const int32_t a = Box("A", {0, 0, 0}, {1, 1, 1});
  const int32_t b = Box("B", {0, 0, 0}, {1, 1, 1});
  GetSolidRecPtr(a)->rebuildStamp = 7;
  GetSolidRecPtr(b)->rebuildStamp = 12;
  RestoreRebuildPass();
  EXPECT_EQ(GetRebuildPass(), 12);
  GetSolidRecPtr(b)->rebuildStamp = 3;
  RestoreRebuildPass();
  EXPECT_EQ(GetRebuildPass(), 12);  // it never goes down
  BeginRebuildPass();
  EXPECT_TRUE(IsRebuilding());
  EXPECT_EQ(GetRebuildPass(), 13);
  EndRebuildPass();
  EXPECT_FALSE(IsRebuilding());
}

TEST_F(RebuildTest, ACommittedPieceIsStampedWithTheCurrentPass) {
  const int32_t a = Box("A", {0, 0, 0}, {1, 1, 1});
  for (int i = 0; i < 4; ++i) BeginRebuildPass();
  EndRebuildPass();
  // A piece of a family made while an edit is open takes the pass as its stamp.
  const int32_t piece = Box("P", {0, 0, 0}, {1, 1, 1});
  RecordExplodePiece(piece, a, 0);
  SetEditSolid(true, piece);
  BuildEditFamily(piece);
  SolidRec rec = *GetSolidRecPtr(piece);
  rec.bodyId = uint64_t(BiPrimitiveBlock({0, 0, 0}, {0.01, 0.01, 0.01}));
  int32_t into = 0;
  EXPECT_TRUE(CommitSolidResult(rec, &into, 0, 1, a, nullptr));
  EXPECT_EQ(into, piece);
  EXPECT_EQ(+GetSolidRecPtr(piece)->rebuildStamp, 4);
}

}  // namespace
