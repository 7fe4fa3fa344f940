// Solid operations through the exports on the OpenCASCADE modeller: a solid moved and scaled in
// place (one undo step, none for the identity), transformed and translated copies with their
// history kinds and dormant sources, picks that follow the copies, and the untrim codes.
// Oracles: the blocks' corners moved by the test's own numbers.
#include <gtest/gtest.h>

#include <vector>

#include "document/undo_registry.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/tests/internal/solid_part_fixture.h"
#include "solids/selection/solid_list.h"

namespace {

using namespace solidpart;

struct Box {
  double v[6];
};
Box BoxOf(int32_t solid) {
  Box b{};
  EXPECT_EQ(qv_GetSolBBox(solid, b.v), 0);
  return b;
}
void ExpectBox(const Box& got, std::vector<double> want) {
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(got.v[k], want[size_t(k)], 1e-6) << "entry " << k;
}

// Rows of four: the rotation or scale, then the translation (millimetres).
const double kIdentity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
const double kShift[12] = {1, 0, 0, 10, 0, 1, 0, 5, 0, 0, 1, 0};
const double kDouble[12] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0};

std::vector<int32_t> gUndoKinds;

class ApiSolidOps : public OcctSolidPart {
 protected:
  void SetUp() override {
    OcctSolidPart::SetUp();
    gUndoKinds.clear();
    UndoCommandHooks h;
    h.pushUndoState = [](int32_t kind) { gUndoKinds.push_back(kind); };
    SetUndoCommandHooks(h);
  }
  void TearDown() override {
    SetUndoCommandHooks(UndoCommandHooks{});
    OcctSolidPart::TearDown();
  }
  static int32_t Kind(int32_t solid) { return GetSolidRecPtr(solid)->opKind; }
  static int32_t Source(int32_t solid) { return GetSolidRecPtr(solid)->source; }
  int32_t Cube(const char* name) { return Add(BiPrimitiveBlock({0, 0, 0}, {0.01, 0.01, 0.01}), name); }
};

TEST_F(ApiSolidOps, ASolidMovesInPlaceUnderOneUndoStepAndTheIdentityDoesNothing) {
  const int32_t s = Cube("cube");
  const CBiId before = GetSolidBiId(s);
  ASSERT_EQ(qv_TransformSolid(s, kIdentity), 0);
  EXPECT_EQ(GetSolidBiId(s), before);
  EXPECT_TRUE(gUndoKinds.empty()) << "the identity opens no undo step";

  ASSERT_EQ(qv_TransformSolid(s, kShift), 0);
  EXPECT_EQ(gUndoKinds, (std::vector<int32_t>{0}));
  EXPECT_NE(GetSolidBiId(s), before);
  EXPECT_FALSE(CBiBody(before).is()) << "the old body goes";
  ExpectBox(BoxOf(s), {10, 5, 0, 20, 15, 10});

  ASSERT_EQ(qv_TransformSolid(s, kDouble), 0);
  ExpectBox(BoxOf(s), {20, 10, 0, 40, 30, 20});

  EXPECT_EQ(qv_TransformSolid(s, nullptr), -1);
  EXPECT_EQ(qv_TransformSolid(0, kShift), -1);
  SetSolidStatus(s, 3);
  EXPECT_EQ(qv_TransformSolid(s, kShift), -1);
}

TEST_F(ApiSolidOps, ATransformedCopyIsANewSolidAndItsSourceGoesDormant) {
  const int32_t s = Cube("cube");
  ASSERT_EQ(qv_SetSolType(s, 2), 0);
  ASSERT_EQ(qv_SetSolComment(s, "kept"), 0);
  const CBiFace face = CBiBody(GetSolidBiId(s)).first_topology().first_face();
  GetSolidSelectList().AddWithValue(s, face.entity(), kSolidListFace, 6, false);
  int32_t copy = -1;
  ASSERT_EQ(qv_TransformSolidEx(s, kShift, &copy), 0);
  EXPECT_TRUE(gUndoKinds.empty()) << "a copy opens no undo step";
  ASSERT_GT(copy, s);
  EXPECT_EQ(GetSolidStatus(s), 3);
  EXPECT_EQ(Kind(copy), 47);
  EXPECT_EQ(Source(copy), s);
  int32_t type = -1;
  ASSERT_EQ(qv_GetSolType(copy, &type), 0);
  EXPECT_EQ(type, 2);
  char text[256];
  ASSERT_EQ(qv_GetSolComment(copy, text), 0);
  EXPECT_STREQ(text, "kept");
  ExpectBox(BoxOf(copy), {10, 5, 0, 20, 15, 10});
  // The pick moved to the copy's face of the same id, with its mark.
  int32_t n = -1;
  EXPECT_EQ(qv_GetSolNumSelFaces(s, &n), -1);
  ASSERT_EQ(qv_GetSolNumSelFaces(copy, &n), 0);
  EXPECT_EQ(n, 1);
  int64_t id = 0;
  int32_t mode = 0;
  ASSERT_EQ(qv_GetSolSelFaceListLM(copy, &id), 0);
  ASSERT_EQ(qv_GetSolSelFaceMode(copy, &mode), 0);
  EXPECT_EQ(uint64_t(id), uint64_t(face.id()));
  EXPECT_EQ(mode, 6);

  int32_t untouched = -7;
  ASSERT_EQ(qv_TransformSolidEx2(copy, kIdentity, 0, &untouched), 0);
  EXPECT_EQ(untouched, -7);
}

TEST_F(ApiSolidOps, TranslatedCopiesOfThreeSelectedSolidsReturnTheThird) {
  const int32_t a = Cube("a"), b = Cube("b"), c = Cube("c");
  for (int32_t s : {a, b, c})
    GetSolidSelectList().Add(s, CBiBody(GetSolidBiId(s)).first_topology().first_face().entity(), kSolidListFace, false);
  const double offset[3] = {0, 0, 25};
  int32_t last = -1;
  ASSERT_EQ(qv_TranslateSolSelEx(offset, 0, &last), 0);
  std::vector<int32_t> made;
  for (int32_t s = 1; s <= SolidCount(); ++s)
    if (GetSolidStatus(s) == 0 && s != a && s != b && s != c) made.push_back(s);
  ASSERT_EQ(made.size(), 3u);
  EXPECT_EQ(last, made.back());
  for (int32_t s : {a, b, c}) EXPECT_EQ(GetSolidStatus(s), 3) << s;
  for (int32_t s : made) {
    EXPECT_EQ(Kind(s), 13) << s;
    EXPECT_GE(Source(s), a);
    ExpectBox(BoxOf(s), {0, 0, 25, 10, 10, 35});
  }
  // In place: the selected solids move and keep their numbers.
  const double up[3] = {0, 0, -5};
  gUndoKinds.clear();
  ASSERT_EQ(qv_TranslateSolSel(up, 0), 0);
  EXPECT_EQ(gUndoKinds, (std::vector<int32_t>{0}));
  for (int32_t s : made) ExpectBox(BoxOf(s), {0, 0, 20, 10, 10, 30});
  int32_t n = -1;
  ASSERT_EQ(qv_GetNumSolSel(0, &n), 0);
  EXPECT_EQ(n, 3) << "the picks stay with the moved solids";
}

TEST_F(ApiSolidOps, OnlyAOneFaceSheetUntrims) {
  const int32_t solid = Cube("cube");
  const CBiId source = BiPrimitiveBlock({0, 0, 0}, {0.01, 0.02, 0.03});
  CBiBody(source).deselect(1);
  CBiFace(UBiEntity(FaceNear(source, {0.005, 0.01, 0.03}))).select(0);
  const CBiIds sheets = BiBodyFacesToSheets(source, 0);
  ASSERT_EQ(sheets.size(), 1u);
  const int32_t sheet = Add(sheets.front(), "sheet");
  int32_t made = -1;
  struct Case {
    int32_t solid, result;
  } cases[] = {{solid, -1}, {0, -1}, {-3, -1}, {SolidCount() + 1, -1}, {SolidCount() + 1000, -1}};
  for (const Case& c : cases) EXPECT_EQ(qv_UntrimSheet(c.solid, 1, &made), c.result) << c.solid;
  EXPECT_EQ(made, -1);
  ASSERT_EQ(qv_UntrimSheet(sheet, 1, &made), 0);
  ASSERT_GT(made, sheet);
  EXPECT_EQ(GetSolidStatus(sheet), 3);
  EXPECT_EQ(CBiBody(GetSolidBiId(made)).type(), 5);
  EXPECT_EQ(Kind(made), 20);
}

}  // namespace
