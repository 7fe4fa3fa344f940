// Neutral bodies into the modeller: a sound one in one go, one whose topology the modeller
// rejects face by face as sheets, and what the exploded copy leaves out. The areas of the
// sheets add up to the faces' own (an independent sum: the block's faces are rectangles).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "solids/bi/neutral.h"
#include "solids/modeller/neutral_import.h"
#include "solids/tests/bi/bi_fixture.h"

namespace {

class NeutralImportTest : public BiTest<OcctImpl> {
 protected:
  // A 1 x 2 x 3 block, as neutral topology.
  static std::unique_ptr<CUiBody> Block() {
    const CBiId b = BiPrimitiveBlock({0, 0, 0}, {1, 2, 3});
    std::unique_ptr<CUiBody> nb = BiUniversalExport(b);
    BiBodyDestroy(b);
    return nb;
  }
  static size_t Faces(const CUiBody& body) {
    size_t n = 0;
    for (const auto* list : {&body.solids, &body.sheets})
      for (const auto& m : *list)
        for (const auto& s : m->shells) n += s->faces.size();
    return n;
  }
};

TEST_F(NeutralImportTest, ASoundBodyComesInOnceAndARejectedOneFaceByFace) {
  std::unique_ptr<CUiBody> nb = Block();
  ASSERT_NE(nb, nullptr);
  ASSERT_EQ(nb->solids.size(), 1u);
  bool flag = false;
  const CBiIds whole = ImportNeutralBody(nb.get(), &flag);
  ASSERT_EQ(whole.size(), 1u);
  EXPECT_EQ(CBiBody(whole[0]).type(), 9);

  // Five faces of six cannot close a solid: each comes in as a sheet of its own.
  auto& faces = nb->solids[0]->shells[0]->faces;
  ASSERT_EQ(faces.size(), 6u);
  faces.pop_back();
  const CBiIds sheets = ImportNeutralBody(nb.get(), &flag);
  ASSERT_EQ(sheets.size(), 5u);
  double total = 0;
  for (CBiId id : sheets) {
    EXPECT_EQ(CBiBody(id).type(), 5);
    double area = 0, volume = 0;
    ASSERT_EQ(CBiBody(id).mass_props(1e-8, &area, &volume, nullptr, nullptr), 0);
    total += area;
  }
  // The block's faces are 1 x 2, 1 x 3 and 2 x 3, two of each; one was left out.
  double all = 2 * (1 * 2 + 1 * 3 + 2 * 3);
  double left = 0;
  for (double a : {2.0, 3.0, 6.0}) {
    if (std::fabs(total - (all - a)) < 1e-6) left = a;
  }
  EXPECT_GT(left, 0) << "sheet areas add up to " << total;
  EXPECT_EQ(Faces(*nb), 5u);  // the given body is unchanged

  EXPECT_TRUE(ImportNeutralBody(nullptr, &flag).empty());
  EXPECT_TRUE(ImportNeutralBody(nb.get(), nullptr).empty());
}

int gHookCalls = 0;
void CountError(int) { ++gHookCalls; }

// A first attempt's refusal is retried, so it must not reach the user; the last one must.
TEST_F(NeutralImportTest, OnlyTheLastAttemptReportsARefusal) {
  std::unique_ptr<CUiBody> nb = Block();
  ASSERT_NE(nb, nullptr);
  nb->solids[0]->shells[0]->faces.pop_back();  // five faces close no solid
  const BiHookError before = BiHookErrorSet(&CountError);
  for (int first : {1, 0}) {
    SCOPED_TRACE(first);
    gHookCalls = 0;
    bool made = true;
    EXPECT_THROW(BiOmnigeomImport(nb.get(), &made, first), XBiErrorTopo);
    EXPECT_FALSE(made);
    EXPECT_EQ(gHookCalls, first ? 0 : 1);
    EXPECT_EQ(BiErrorSilent(0), 0);  // the attempt's silence did not outlive it
  }
  // Through the fallback: no report, the sheets made, and the error number as it was before.
  BiHookErrorSet(nullptr);
  BiErrorSet(kBiErrNotAvailable);
  BiHookErrorSet(&CountError);
  gHookCalls = 0;
  bool made = false;
  EXPECT_EQ(ImportNeutralBody(nb.get(), &made).size(), 5u);
  EXPECT_TRUE(made);
  EXPECT_EQ(gHookCalls, 0);
  EXPECT_EQ(BiError(), kBiErrNotAvailable);
  BiHookErrorSet(before);
  BiErrorSet(0);
}

TEST_F(NeutralImportTest, TheExplodedCopyLeavesOutWhatCannotBeBuilt) {
  std::unique_ptr<CUiBody> nb = Block();
  ASSERT_NE(nb, nullptr);
  auto& faces = nb->solids[0]->shells[0]->faces;
  ASSERT_EQ(faces.size(), 6u);
  faces[0]->surface.refer(nullptr);  // a face without a surface: no sheet
  faces[1]->loops[0]->kind = 0;      // a loop of no use: the face without it
  // An edge without a curve: every loop through it is left out.
  CUiEdge* edge = faces[2]->loops[0]->coedges[0]->edge.get();
  ASSERT_NE(edge, nullptr);
  edge->curve.refer(nullptr);
  const std::unique_ptr<CUiBody> ex = ExplodeBodyToFaceSheets(*nb);
  ASSERT_EQ(ex->sheets.size(), 5u);
  EXPECT_TRUE(ex->solids.empty());
  size_t withoutLoops = 0;
  for (const auto& sheet : ex->sheets) {
    ASSERT_EQ(sheet->shells.size(), 1u);
    const CUiShell& shell = *sheet->shells[0];
    ASSERT_EQ(shell.faces.size(), 1u);
    const CUiFace& face = *shell.faces[0];
    if (face.loops.empty()) {
      ++withoutLoops;
      continue;
    }
    // Each edge once per sheet, its coedge pointing back, its vertices of the same sheet.
    for (const auto& e : shell.edges) {
      EXPECT_NE(e->first_coedge, nullptr);
      EXPECT_NE(e->curve.get(), nullptr);
      for (const CUiVertex* v : {e->start.get(), e->end.get()})
        if (v) EXPECT_EQ(shell.get_vertex(v->key), v);
    }
    EXPECT_EQ(shell.edges.size(), face.loops[0]->coedges.size());
  }
  // Face 1 lost its only loop; faces 2 and the neighbours of that edge lost theirs too.
  EXPECT_GE(withoutLoops, 2u);
  EXPECT_EQ(Faces(*nb), 6u);
}

}  // namespace
