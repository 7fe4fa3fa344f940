// Separating the lumps of solids with the OpenCASCADE module: the pieces' volumes against the
// body's (mass properties of the modeller, blocks of known size), their family records, and
// the solid table byte for byte across undo.
#include "solids/operations/split_ops.h"

#include "solids/tests/build/occt_solids_fixture.h"

namespace {

using Separate = solidtest::OcctSolidsTest;

std::vector<uint8_t> Table() {
  std::vector<uint8_t> t = CaptureSolidTable();
  if (t.size() >= 8 + 2 * kSolidGroupRecSize) t[8] = t[8 + kSolidGroupRecSize] = 0;
  return t;
}

// The separated pieces of a source, in piece order.
std::vector<int32_t> PiecesOf(int32_t source) {
  std::vector<int32_t> out;
  for (int32_t s = 1; s <= SolidCount(); ++s) {
    const SolidRec* r = GetSolidRecPtr(s);
    if (r && r->status != 1 && GetSolidBiId(s) != 0 && r->opKind == kOpExplode && r->source == source)
      out.push_back(s);
  }
  std::sort(out.begin(), out.end(), [](int32_t a, int32_t b) {
    return GetSolidRecPtr(a)->pieceIndex < GetSolidRecPtr(b)->pieceIndex;
  });
  return out;
}

TEST_F(Separate, ABodyOfTwoLumpsBecomesTwoSolidsNamedAfterItWhoseVolumesAddUp) {
  const CBiId a = BiPrimitiveBlock({0, 0, 0}, {0.01, 0.01, 0.01});
  const CBiId b = BiPrimitiveBlock({0.02, 0, 0}, {0.05, 0.01, 0.01});
  const CBiId both = BiBoolean(a, b, kBiUnion);
  ASSERT_NE(both, 0u) << BiError();
  const int32_t pair = Add(both, "Pair");
  const int32_t single = Add(BiPrimitiveBlock({0, 1, 0}, {0.01, 1.01, 0.01}), "Single");
  ASSERT_TRUE(GetSolidRecPtr(pair)->multiRegion);
  ASSERT_FALSE(GetSolidRecPtr(single)->multiRegion);
  const double whole = Volume(pair);
  GetSolidSelectList().AddBody(pair, false);
  GetSolidSelectList().AddBody(single, false);
  const std::vector<uint8_t> before = Table();
  const int32_t steps = UndoHistoryCount();
  SeparateSolidLumps(true);
  const std::vector<int32_t> pieces = PiecesOf(pair);
  ASSERT_EQ(pieces.size(), 2u) << BiError();
  double sum = 0;
  std::vector<double> volumes;
  int32_t stamp = GetSolidRecPtr(pieces[0])->familyStamp;
  for (size_t k = 0; k < pieces.size(); ++k) {
    const int32_t s = pieces[k];
    const SolidRec* r = GetSolidRecPtr(s);
    EXPECT_EQ(CBiBody(GetSolidBiId(s)).check(), 0);
    EXPECT_EQ(Name(s), "Pair");
    EXPECT_EQ(+r->opKind, kOpExplode);
    EXPECT_EQ(+r->source, pair);
    EXPECT_EQ(+r->pieceIndex, int(k));
    EXPECT_EQ(+r->familyStamp, stamp) << "one family";
    volumes.push_back(Volume(s));
    sum += volumes.back();
  }
  EXPECT_NEAR(sum, whole, 1e-15);
  std::sort(volumes.begin(), volumes.end());
  EXPECT_NEAR(volumes[0], 1e-6, 1e-15);
  EXPECT_NEAR(volumes[1], 3e-6, 1e-15);
  EXPECT_EQ(GetSolidStatus(pair), 3) << "replaced";
  EXPECT_EQ(GetSolidStatus(single), 0) << "one lump: left alone";
  EXPECT_EQ(GetSolidSelectList().Count(kSolidListAny), 0);
  EXPECT_EQ(UndoHistoryCount(), steps + 1);
  UndoLastStep();
  EXPECT_EQ(Table(), before);
}

TEST_F(Separate, WithoutReplaceTheSourceStaysAndNothingListedDoesNothing) {
  const CBiId both = BiBoolean(BiPrimitiveBlock({0, 0, 0}, {0.01, 0.01, 0.01}),
                               BiPrimitiveBlock({0.02, 0, 0}, {0.03, 0.01, 0.01}), kBiUnion);
  const int32_t pair = Add(both, "Pair");
  const int32_t steps = UndoHistoryCount();
  SeparateSolidLumps(true);
  EXPECT_EQ(UndoHistoryCount(), steps) << "nothing listed";
  GetSolidSelectList().AddBody(pair, false);
  SeparateSolidLumps(false);
  EXPECT_EQ(PiecesOf(pair).size(), 2u);
  EXPECT_EQ(GetSolidStatus(pair), 0);
}

}  // namespace
