// Solid operations through the exports on the OpenCASCADE modeller: a solid moved and scaled in
// place (one undo step, none for the identity), transformed and translated copies with their
// history kinds and dormant sources, picks that follow the copies, the untrim codes, a sheet
// trimmed by a square path, sheets knitted into a solid and a solid split into sheets at its
// picked faces, and the default stock body. Oracles: the blocks' corners moved by the test's own
// numbers, the path's square, a cube's volume and the stock box.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "document/undo_registry.h"
#include "geometry/coord_systems.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"
#include "platform/os.h"
#include "solids/table/solid_info.h"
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
void ExpectBox(const Box& got, std::vector<double> want, double tolerance = 1e-6) {
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(got.v[k], want[size_t(k)], tolerance) << "entry " << k;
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
  // The live solids, in slot order (new solids may take free slots anywhere in the table).
  static std::vector<int32_t> Live() {
    std::vector<int32_t> out;
    for (int32_t s = 1; s <= SolidCount(); ++s)
      if (GetSolidStatus(s) == 0) out.push_back(s);
    return out;
  }
  // The live solids that are not in `before`.
  static std::vector<int32_t> NewSince(const std::vector<int32_t>& before) {
    std::vector<int32_t> out;
    for (int32_t s : Live())
      if (std::find(before.begin(), before.end(), s) == before.end()) out.push_back(s);
    return out;
  }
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

TEST_F(ApiSolidOps, ASheetTrimmedByASquarePathKeepsTheSquare) {
  const int32_t solid = Cube("cube");
  const CBiId source = BiPrimitiveBlock({0, 0, 0}, {0.01, 0.02, 0.03});
  CBiBody(source).deselect(1);
  CBiFace(UBiEntity(FaceNear(source, {0.005, 0.01, 0.03}))).select(0);
  const CBiIds sheets = BiBodyFacesToSheets(source, 0);
  ASSERT_EQ(sheets.size(), 1u);
  const int32_t sheet = Add(sheets.front(), "lid");
  // Anticlockwise seen from above, on the sheet's plane z = 30 mm.
  CPath square;
  ASSERT_TRUE(square.open(2, -1));
  const TPt3d c[] = {{2, 2, 30}, {6, 2, 30}, {6, 6, 30}, {2, 6, 30}, {2, 2, 30}};
  for (int i = 0; i < 4; ++i) square.append(MakeLineFeature(c[i], c[i + 1]));

  int32_t made = -1;
  struct Case {
    int32_t solid;
    void* path;
    int32_t result;
  } cases[] = {{solid, &square, -1}, {0, &square, -1}, {-1, &square, -1}, {SolidCount() + 1, &square, -1},
               {sheet, nullptr, -2}};
  for (const Case& k : cases) EXPECT_EQ(qv_TrimSheet(k.solid, k.path, 1, 1, &made), k.result) << k.solid;
  EXPECT_EQ(made, -1);
  EXPECT_EQ(GetSolidStatus(sheet), 0) << "a refusal changes nothing";

  ASSERT_EQ(qv_TrimSheet(sheet, &square, 1, 1, &made), 0);
  ASSERT_GT(made, sheet);
  EXPECT_EQ(GetSolidStatus(sheet), 3);
  EXPECT_EQ(Kind(made), 20);
  EXPECT_EQ(CBiBody(GetSolidBiId(made)).type(), 5);
  char name[256];
  EXPECT_STREQ(GetSolidName(made, name), "lid");
  // The cut edges carry the modeller's edge tolerance (1e-7 m) in the box.
  ExpectBox(BoxOf(made), {2, 2, 30, 6, 6, 30}, 2e-4);
}

TEST_F(ApiSolidOps, SheetsKnitIntoASolidAndASolidSplitsIntoSheetsAtItsPicks) {
  // The six faces of a 10 mm cube as six sheets, all selected.
  const CBiId source = BiPrimitiveBlock({0, 0, 0}, {0.01, 0.01, 0.01});
  std::vector<int32_t> sheets;
  for (int32_t f : Faces(source)) {
    CBiBody(source).deselect(1);
    CBiFace(UBiEntity(f)).select(0);
    const CBiIds one = BiBodyFacesToSheets(source, 0);
    ASSERT_EQ(one.size(), 1u);
    sheets.push_back(Add(one.front(), "side"));
  }
  for (int32_t s : sheets) GetSolidSelectList().AddBody(s, false);
  const std::vector<int32_t> before = Live();
  ASSERT_EQ(qv_StitchSolSelEx(0, 0.01, 1), 0);
  EXPECT_EQ(gUndoKinds, (std::vector<int32_t>{10}));
  const std::vector<int32_t> knitted = NewSince(before);
  ASSERT_EQ(knitted.size(), 1u);
  const int32_t knit = knitted.front();
  for (int32_t s : sheets) EXPECT_EQ(GetSolidStatus(s), 3) << s;
  double area = 0, volume = 0, areaBound = 0, volumeBound = 0;
  ASSERT_EQ(CBiBody(GetSolidBiId(knit)).mass_props(1e-4, &area, &volume, &areaBound, &volumeBound), 0);
  EXPECT_NEAR(volume, 1e-6, 1e-9) << "a closed 10 mm cube";
  int32_t n = -1;
  ASSERT_EQ(qv_GetNumSolSel(0, &n), 0);
  EXPECT_EQ(n, 1) << "reselected: the new solid alone";

  // One face of the knitted cube picked: it and the other five come apart as sheets.
  GetSolidSelectList().ClearQuiet();
  const CBiFace top(UBiEntity(FaceNear(GetSolidBiId(knit), {0.005, 0.005, 0.01})));
  GetSolidSelectList().Add(knit, top.entity(), kSolidListFace, false);
  gUndoKinds.clear();
  const std::vector<int32_t> beforeSplit = Live();
  ASSERT_EQ(qv_UnstitchSolSel(), 0);
  EXPECT_EQ(gUndoKinds, (std::vector<int32_t>{10}));
  EXPECT_EQ(GetSolidStatus(knit), 3);
  int32_t faces = 0;
  for (int32_t s : NewSince(beforeSplit)) {
    ASSERT_EQ(CBiBody(GetSolidBiId(s)).type(), 5) << s;
    faces += CBiBody(GetSolidBiId(s)).n_faces();
  }
  EXPECT_EQ(faces, 6);
  ASSERT_EQ(qv_GetNumSolSel(0, &n), 0);
  ASSERT_EQ(n, 1) << "the sheet of the picked face, selected whole";
  const int32_t picked = GetSolidSelectList().NthSolid(0);
  EXPECT_EQ(CBiBody(GetSolidBiId(picked)).n_faces(), 1);
  ExpectBox(BoxOf(picked), {0, 0, 10, 10, 10, 10});

  // With no sheet selected the knit alerts and changes nothing.
  GetSolidSelectList().ClearQuiet();
  GetSolidSelectList().AddBody(Cube("solid"), false);
  const std::vector<int32_t> beforeRefusal = Live();
  const size_t alerts = OSKMessageBoxLog().size();
  EXPECT_EQ(qv_StitchSolSel(0, 0.01), 0);
  EXPECT_EQ(Live(), beforeRefusal);
  EXPECT_EQ(OSKMessageBoxLog().size(), alerts + 1);
}

// This part's work piece 1 has no stock to make a body of, and it has no other work piece (the
// body itself is checked end to end on the demo part, whose work piece has a stock box).
TEST_F(ApiSolidOps, TheDefaultStockBodyRefusesWhatItCannotMake) {
  void* body = reinterpret_cast<void*>(1);
  EXPECT_EQ(qv_MakeDefaultStockBody(1, nullptr), -1);
  struct Case {
    int32_t wp, result;
  } cases[] = {{0, -2}, {-1, -2}, {9, -2}, {1, -3}};
  for (const Case& c : cases) {
    body = reinterpret_cast<void*>(1);
    EXPECT_EQ(qv_MakeDefaultStockBody(c.wp, &body), c.result) << c.wp;
    EXPECT_EQ(body, nullptr) << c.wp;
  }
  EXPECT_EQ(qv_DeleteTempBody(nullptr), -1);
  int32_t tag = 5;
  EXPECT_EQ(qv_GetTempBodyID(nullptr, &tag), -1);
  EXPECT_EQ(tag, 0);
}

// A CS turned a quarter turn about Z (its X along world Y), its origin at world (10, 0, 0): a
// world point (x, y, z) reads (y, 10 - x, z) in it.
int16_t TurnedCS() {
  trMatrix m;
  const TPt3d z{0, 0, 1}, x{0, 1, 0}, o{10, 0, 0};
  MatrixFromAxes(m, z, &x, &o);
  return NewCSFromMatrix(m, 1, "Turned");
}

TEST_F(ApiSolidOps, ASolidTakesAnotherCSAsACopyByNumberOrInPlace) {
  const int16_t turned = TurnedCS();
  ASSERT_GT(turned, 1);
  // World [0, 10] x [0, 20] x [0, 5] reads [0, 20] x [0, 10] x [0, 5] in the turned CS.
  auto block = [&](const char* name) { return Add(BiPrimitiveBlock({0, 0, 0}, {0.01, 0.02, 0.005}), name); };
  const int32_t a = block("copied"), b = block("renumbered"), c = block("re-expressed");
  int32_t result = -7;
  EXPECT_EQ(qv_SetSolCS(a, 1, 0, &result), 0);
  EXPECT_EQ(result, -7) << "its own CS: nothing";
  struct Refusal {
    int32_t solid, cs, code;
  } refusals[] = {{0, turned, -1}, {SolidCount() + 1, turned, -1}, {a, 999, -2}, {a, -4, -2}};
  for (const Refusal& r : refusals) EXPECT_EQ(qv_SetSolCS(r.solid, r.cs, 0, &result), r.code) << r.solid << " " << r.cs;
  EXPECT_EQ(result, -7);

  ASSERT_EQ(qv_SetSolCS(a, turned, 0, &result), 0);
  ASSERT_NE(result, a);
  EXPECT_EQ(GetSolidStatus(a), 3);
  EXPECT_EQ(GetSolidCS(result), turned);
  EXPECT_EQ(Kind(result), 20);
  ExpectBox(BoxOf(result), {0, 0, 0, 20, 10, 5});

  const CBiId bodyB = GetSolidBiId(b);
  ASSERT_EQ(qv_SetSolCS(b, turned, 1, &result), 0);
  EXPECT_EQ(result, b);
  EXPECT_EQ(GetSolidCS(b), turned);
  EXPECT_EQ(GetSolidBiId(b), bodyB) << "the body as it was";
  ExpectBox(BoxOf(b), {0, 0, 0, 10, 20, 5});

  ASSERT_EQ(qv_SetSolCS(c, turned, 2, &result), 0);
  EXPECT_EQ(result, c);
  EXPECT_EQ(GetSolidCS(c), turned);
  EXPECT_EQ(GetSolidStatus(c), 0);
  ExpectBox(BoxOf(c), {0, 0, 0, 20, 10, 5});
  EXPECT_EQ(qv_SetSolCS(c, 1, 9, &result), 0) << "an unknown mode does nothing";
  EXPECT_EQ(GetSolidCS(c), turned);
}

TEST_F(ApiSolidOps, MergingJoinsTheFacesOfTwoBlocksThatMeet) {
  // Two blocks side by side, united: their shared side leaves split faces on the union.
  const CBiId left = BiPrimitiveBlock({0, 0, 0}, {0.01, 0.01, 0.01});
  const CBiId right = BiPrimitiveBlock({0.01, 0, 0}, {0.02, 0.01, 0.01});
  const int32_t s = Add(BiBoolean(left, right, kBiUnion), "pair");
  int32_t before = -1, after = -1;
  ASSERT_EQ(qv_GetSolNumFaces(s, &before), 0);
  ASSERT_GT(before, 6);
  GetSolidSelectList().Add(s, CBiBody(GetSolidBiId(s)).first_topology().first_face().entity(), kSolidListFace, false);
  ASSERT_EQ(qv_RemoveUnTopologySolSel(), 0);
  ASSERT_EQ(qv_GetSolNumFaces(s, &after), 0);
  EXPECT_EQ(after, 6) << "one block of 20 x 10 x 10";
  ExpectBox(BoxOf(s), {0, 0, 0, 20, 10, 10});
  int32_t picked = -1;
  ASSERT_EQ(qv_GetSolNumSelFaces(s, &picked), 0);
  EXPECT_EQ(picked, 6) << "selected again whole";
  // Simplifying a block of planes keeps its six faces.
  ASSERT_EQ(qv_SimplifySolSel(), 0);
  ASSERT_EQ(qv_GetSolNumFaces(s, &after), 0);
  EXPECT_EQ(after, 6);
  ASSERT_EQ(qv_GetNumSolSel(0, &picked), 0);
  EXPECT_EQ(picked, 1);
}

}  // namespace
