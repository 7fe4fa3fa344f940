// The offset, shell and draft operations' frame on the test kit: the messages of selections
// that do not fit, the pairing of drafted faces with their neutral entities as the kit records
// them, and the undo of a run that cannot pair every face. The kit has no shell and no draft
// of its own (its draft gives back a copy when asked). Oracles: the block's own adjacency, the
// undo history and the selection list as set up by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "document/undo/undo_manager.h"
#include "platform/memory.h"
#include "platform/os.h"
#include "services/tests/test_support.h"
#include "solids/bi/testkit/testkit.h"
#include "solids/build/solid_history.h"
#include "solids/operations/shell_ops.h"
#include "solids/selection/solid_list.h"
#include "solids/tests/operations/language_file.h"
#include "solids/tests/table/table_fixture.h"

namespace solidtest {
namespace {

class ShellDraftFrameTest : public SolidTableTest {
 protected:
  void SetUp() override {
    SolidTableTest::SetUp();
    ResetUndoManager();
    RegisterUndoStateFactories();
    ResetSolidHistoryState();
    OSKClearMessageBoxLog();
    language_ = std::make_unique<LanguageFile>();
  }
  void TearDown() override {
    language_.reset();
    GetSolidSelectList().ClearQuiet();
    bi::SetTestKitFacetBlocks(false);
    CommitUndoStates();
    ResetUndoManager();
    SolidTableTest::TearDown();
  }
  std::unique_ptr<LanguageFile> language_;
  static CBiFace Face(int32_t solid, int i) { return CBiBody(GetSolidBiId(solid)).face_n(i); }
  static int FaceIndex(int32_t solid, UBiEntity tag) {
    const CBiBody b(GetSolidBiId(solid));
    for (int i = 0; i < b.n_faces(); ++i)
      if (b.face_n(i).entity() == tag) return i;
    return -1;
  }
  static int EdgeIndex(int32_t solid, UBiEntity tag) {
    const CBiBody b(GetSolidBiId(solid));
    for (int i = 0; i < b.n_edges(); ++i)
      if (b.edge_n(i).entity() == tag) return i;
    return -1;
  }
  static bool Share(const CBiFace& a, const CBiFace& b) {
    for (int i = 0; i < a.n_edges(); ++i)
      for (int j = 0; j < b.n_edges(); ++j)
        if (a.edge_n(i).entity() == b.edge_n(j).entity()) return true;
    return false;
  }
  // A face of the block that shares an edge with `a` (when next) or none (when not), other
  // than a and than `skip`.
  static CBiFace Other(int32_t solid, const CBiFace& a, bool next, UBiEntity skip = 0) {
    const CBiBody b(GetSolidBiId(solid));
    for (int i = 0; i < b.n_faces(); ++i) {
      const CBiFace f = b.face_n(i);
      if (f.entity() != a.entity() && f.entity() != skip && Share(a, f) == next) return f;
    }
    return CBiFace();
  }
  // An edge of `a` that `b` does not have.
  static CBiEdge OwnEdge(const CBiFace& a, const CBiFace& b) {
    for (int i = 0; i < a.n_edges(); ++i) {
      bool shared = false;
      for (int j = 0; j < b.n_edges(); ++j) shared = shared || a.edge_n(i).entity() == b.edge_n(j).entity();
      if (!shared) return a.edge_n(i);
    }
    return CBiEdge();
  }
  static void List(int32_t solid, UBiEntity tag, int32_t kind) {
    GetSolidSelectList().Add(solid, tag, kind, false);
  }
};

// A body of two lumps needs a modeller that makes one: see the OpenCASCADE tests.
TEST_F(ShellDraftFrameTest, ASelectionThatDoesNotFitGivesItsMessageAndChangesNothing) {
  struct Case {
    const char* what;
    bool shell;
    bool facet;   // the second solid is a facet body
    bool listed;  // the solids are listed at all
    const char* text;
  };
  const Case cases[] = {
      {"empty selection", false, false, false, "Select one or more solids first."},
      {"empty selection, shell", true, false, false, "Select one or more solids first."},
      {"facet body in shell mode", true, true, true, "Only solids can be shelled"},
  };
  for (const Case& c : cases) {
    const int32_t a = AddBlock("a");
    bi::SetTestKitFacetBlocks(c.facet);
    SolidRec r;
    r.bodyId = uint64_t(BiPrimitiveBlock({0, 0, 0}, {0.0254, 0.0254, 0.0254}));
    r.cs = 1;
    const int32_t b = AddSolidToList(r, "b");
    bi::SetTestKitFacetBlocks(false);
    if (c.listed) {
      List(a, Face(a, 0).entity(), kSolidListFace);
      List(b, Face(b, 0).entity(), kSolidListFace);
    }
    const CBiId aBody = GetSolidBiId(a), bBody = GetSolidBiId(b);
    const int32_t count = LiveSolidCount();
    OSKClearMessageBoxLog();
    OffsetSolids(c.shell, -0.1, true);
    const std::vector<std::string> texts = AlertTexts();
    ASSERT_EQ(texts.size(), 1u) << c.what;
    EXPECT_NE(texts[0].find(c.text), std::string::npos) << c.what << ": " << texts[0];
    EXPECT_FALSE(CanUndo()) << c.what;
    EXPECT_EQ(LiveSolidCount(), count) << c.what;
    EXPECT_EQ(GetSolidBiId(a), aBody) << c.what;
    EXPECT_EQ(GetSolidBiId(b), bBody) << c.what;
    EXPECT_EQ(GetSolidSelectList().Count(kSolidListFace), c.listed ? 2 : 0) << c.what;
    GetSolidSelectList().ClearQuiet();
  }
}

TEST_F(ShellDraftFrameTest, AFailedLastShellUndoesTheRunAndKeepsTheSelection) {
  // The kit cannot shell: the one solid fails, so the run is taken back whole.
  const int32_t a = AddBlock("a");
  List(a, Face(a, 0).entity(), kSolidListFace);
  const CBiId body = GetSolidBiId(a);
  const int32_t count = LiveSolidCount();
  OffsetSolids(true, -0.1, true);
  EXPECT_TRUE(AlertTexts().empty()) << "a modeller failure is silent";
  EXPECT_FALSE(CanUndo()) << "the step is reverted and discarded";
  EXPECT_EQ(LiveSolidCount(), count);
  EXPECT_EQ(GetSolidBiId(a), body);
  EXPECT_EQ(GetSolidStatus(a), 0);
  EXPECT_EQ(GetSolidSelectList().Count(kSolidListFace), 1);
}

TEST_F(ShellDraftFrameTest, DraftWithNothingSelectedSaysSoAndOpensNoStep) {
  DraftFaces(5, true);
  const std::vector<std::string> texts = AlertTexts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NE(texts[0].find("Select the faces to draft"), std::string::npos) << texts[0];
  EXPECT_FALSE(CanUndo());
  EXPECT_TRUE(bi::TestKitDraftCalls().empty());
}

TEST_F(ShellDraftFrameTest, FacesWithoutTheirOwnEdgeChainThroughTheirNeighboursOverPasses) {
  // f0 has the listed edge; f1 borders f0 and f2 borders f1 only, so f2 resolves only once f1
  // has, whatever order the list walks them in.
  const int32_t a = AddBlock("a");
  const CBiFace f0 = Face(a, 0);
  const CBiFace f1 = Other(a, f0, true);
  const CBiFace f2 = Other(a, f0, false);
  ASSERT_TRUE(f1.is() && f2.is());
  ASSERT_TRUE(Share(f1, f2));
  const CBiEdge e = OwnEdge(f0, f1);
  ASSERT_TRUE(e.is());
  for (const CBiFace& f : {f0, f1, f2}) List(a, f.entity(), kSolidListFace);
  List(a, e.entity(), kSolidListEdge);
  DraftFaces(0, true);
  ASSERT_EQ(bi::TestKitDraftCalls().size(), 1u);
  const bi::TestKitDraftCall& call = bi::TestKitDraftCalls()[0];
  EXPECT_EQ(call.angle, 0.0) << "an angle of 0 goes to the modeller unchanged";
  EXPECT_NEAR(call.pull.z, 1, 1e-12);
  std::map<int, std::pair<int, int>> neutralOf;
  for (const auto& p : call.pairs) neutralOf[p.face] = {p.neutralKind, p.neutral};
  ASSERT_EQ(call.pairs.size(), 3u);
  const int i0 = FaceIndex(a, f0.entity()), i1 = FaceIndex(a, f1.entity()), i2 = FaceIndex(a, f2.entity());
  EXPECT_EQ(neutralOf[i0], std::make_pair(int(bi::kEdge), EdgeIndex(a, e.entity())));
  EXPECT_EQ(neutralOf[i1], std::make_pair(int(bi::kFace), i0));
  EXPECT_EQ(neutralOf[i2], std::make_pair(int(bi::kFace), i1));
  EXPECT_TRUE(AlertTexts().empty());
  EXPECT_EQ(GetSolidSelectList().Count(kSolidListAny), 1) << "nothing changed: the selection stays";
}

TEST_F(ShellDraftFrameTest, AFaceWithTwoListedEdgesIsPairedWithEach) {
  const int32_t a = AddBlock("a");
  const CBiFace f0 = Face(a, 0);
  List(a, f0.entity(), kSolidListFace);
  List(a, f0.edge_n(0).entity(), kSolidListEdge);
  List(a, f0.edge_n(2).entity(), kSolidListEdge);
  DraftFaces(3, true);
  ASSERT_EQ(bi::TestKitDraftCalls().size(), 1u);
  const auto& pairs = bi::TestKitDraftCalls()[0].pairs;
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(pairs[0].neutral, EdgeIndex(a, f0.edge_n(0).entity()));
  EXPECT_EQ(pairs[1].neutral, EdgeIndex(a, f0.edge_n(2).entity()));
  EXPECT_NEAR(bi::TestKitDraftCalls()[0].angle, 3 * M_PI / 180, 1e-15);
}

TEST_F(ShellDraftFrameTest, OneUnpairableSolidAmongThreeUndoesTheWholeRunAfterTryingAll) {
  bi::SetTestKitDraftCopies(true);
  const int32_t a = AddBlock("a"), b = AddBlock("b"), c = AddBlock("c");
  for (int32_t s : {a, c}) {
    const CBiFace f = Face(s, 0);
    List(s, f.entity(), kSolidListFace);
    List(s, f.edge_n(0).entity(), kSolidListEdge);
  }
  // b: a listed edge, and a face that neither has it nor borders a face that does.
  const CBiFace fb = Face(b, 0);
  List(b, fb.entity(), kSolidListFace);
  List(b, Other(b, fb, false).edge_n(0).entity(), kSolidListEdge);
  List(b, Other(b, fb, false).entity(), kSolidListFace);
  const CBiId bodies[] = {GetSolidBiId(a), GetSolidBiId(b), GetSolidBiId(c)};
  const int32_t count = LiveSolidCount();
  DraftFaces(5, true);
  EXPECT_EQ(bi::TestKitDraftCalls().size(), 2u) << "a and c reach the modeller, b does not";
  const std::vector<std::string> texts = AlertTexts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NE(texts[0].find("Each face to draft needs"), std::string::npos) << texts[0];
  EXPECT_FALSE(CanUndo()) << "the run is reverted";
  EXPECT_EQ(LiveSolidCount(), count);
  int i = 0;
  for (int32_t s : {a, b, c}) {
    EXPECT_EQ(GetSolidStatus(s), 0) << s;
    EXPECT_EQ(GetSolidBiId(s), bodies[i++]) << s;
  }
}

TEST_F(ShellDraftFrameTest, ADraftedSolidIsRecordedWithItsFacesAndEdges) {
  bi::SetTestKitDraftCopies(true);
  const int32_t a = AddBlock("a");
  const CBiFace f = Face(a, 0);
  const CBiEdge e = f.edge_n(1);
  List(a, f.entity(), kSolidListFace);
  List(a, e.entity(), kSolidListEdge);
  DraftFaces(7.5, true);
  EXPECT_TRUE(CanUndo());
  EXPECT_EQ(GetSolidStatus(a), 3) << "replaced";
  int32_t r = SolidCount();
  while (r > 0 && GetSolidStatus(r) == 1) --r;
  ASSERT_NE(r, a);
  const SolidRec* rec = GetSolidRecPtr(r);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(+(rec->opKind), kOpDraft);
  EXPECT_EQ(+(rec->source), a);
  EXPECT_DOUBLE_EQ(SolidOpDouble(*rec, 72), 7.5) << "the angle in degrees";
  int32_t cursor = 0;
  std::vector<uint64_t> lists[2];
  for (auto& l : lists) {
    Handle h = ReadSolidOpData(r, &cursor, true);
    ASSERT_NE(h, nullptr);
    l.resize(size_t(GetHandleSize(h)) / 8);
    std::memcpy(l.data(), *h, l.size() * 8);
    DisposeHandle(h);
  }
  EXPECT_EQ(lists[0], std::vector<uint64_t>{uint64_t(f.id())});
  EXPECT_EQ(lists[1], std::vector<uint64_t>{uint64_t(e.id())});
  EXPECT_EQ(GetSolidSelectList().Count(kSolidListAny), 0) << "the selection is cleared";
}

}  // namespace
}  // namespace solidtest
