// Separating the lumps of solids with the OpenCASCADE module: the pieces' volumes against the
// body's (mass properties of the modeller, blocks of known size), their family records, and
// the solid table byte for byte across undo.
#include "solids/operations/split_ops.h"

#include <cstring>

#include "geometry/coord_systems.h"
#include "pathdata/curves/modeller_units.h"
#include "platform/memory.h"
#include "platform/os.h"
#include "platform/resources.h"
#include "services/alerts.h"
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

// The pieces of a slice of source, in piece order.
std::vector<int32_t> SlicesOf(int32_t source) {
  std::vector<int32_t> out;
  for (int32_t s = 1; s <= SolidCount(); ++s) {
    const SolidRec* r = GetSolidRecPtr(s);
    if (r && r->status != 1 && GetSolidBiId(s) != 0 && r->opKind == kOpPlaneSlice && r->source == source)
      out.push_back(s);
  }
  std::sort(out.begin(), out.end(), [](int32_t a, int32_t b) {
    return GetSolidRecPtr(a)->pieceIndex < GetSolidRecPtr(b)->pieceIndex;
  });
  return out;
}

using Slice = solidtest::OcctSolidsTest;

TEST_F(Slice, TwoBlocksCutByTheXYPlaneOfACSThroughTheirMiddleGiveHalvesAFamilyEach) {
  // Blocks 2 part units high; the CS's XY plane at height 1.
  const double f = ModellerToFactor();
  const int32_t a = Add(BiPrimitiveBlock({0, 0, 0}, {f, f, 2 * f}), "A");
  const int32_t b = Add(BiPrimitiveBlock({3 * f, 0, 0}, {5 * f, f, 2 * f}), "B");
  trMatrix m;
  m.cls = kMatTranslate;
  m.m[2][3] = 1;
  const int16_t cs = NewCSFromMatrix(m, 1, "Mid");
  ASSERT_GT(cs, 0);
  const double va = Volume(a), vb = Volume(b);
  GetSolidSelectList().AddBody(a, false);
  GetSolidSelectList().AddBody(b, false);
  const std::vector<uint8_t> before = Table();
  const int32_t steps = UndoHistoryCount();
  SliceSelectedSolids(cs, true);
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  std::vector<int32_t> firsts;
  for (const auto& [source, whole] : {std::pair{a, va}, std::pair{b, vb}}) {
    const std::vector<int32_t> pieces = SlicesOf(source);
    ASSERT_EQ(pieces.size(), 2u) << BiError();
    const int32_t stamp = GetSolidRecPtr(pieces[0])->familyStamp;
    for (size_t k = 0; k < 2; ++k) {
      const SolidRec* r = GetSolidRecPtr(pieces[k]);
      EXPECT_EQ(CBiBody(GetSolidBiId(pieces[k])).check(), 0);
      EXPECT_NEAR(Volume(pieces[k]), whole / 2, whole * 1e-9);
      EXPECT_EQ(+r->pieceIndex, int(k));
      EXPECT_EQ(+r->familyStamp, stamp);
      EXPECT_EQ(SolidOpSource(pieces[k]), source);
    }
    // The first piece lies on the plane's +Z side.
    const CBiBBox top = CBiBody(GetSolidBiId(pieces[0])).precise_bbox();
    EXPECT_NEAR(top.minpnt.z, f, 1e-9);
    EXPECT_EQ(GetSolidStatus(source), 3);
    firsts.push_back(pieces[0]);
  }
  EXPECT_NE(+GetSolidRecPtr(SlicesOf(a)[0])->familyStamp, +GetSolidRecPtr(SlicesOf(b)[0])->familyStamp)
      << "a family per sliced solid";
  std::vector<int32_t> listed;
  GetSolidSelectList().GetSolidsInOrder(listed);
  EXPECT_EQ(listed, firsts) << "the first pieces are listed";
  EXPECT_EQ(UndoHistoryCount(), steps + 1);
  UndoLastStep();
  EXPECT_EQ(Table(), before);
}

TEST_F(Slice, NothingListedIsRefusedWithItsAlert) {
#ifdef KV_LANGUAGE_FILE
  const int16_t keep = CurResFile();
  const int16_t lang = openresfile(KV_LANGUAGE_FILE, fsRdPerm);
  ASSERT_GT(lang, 0) << KV_LANGUAGE_FILE;
  UseResFile(keep);
  const int16_t wasStrings = refnums.lumStrRefNum;
  refnums.lumStrRefNum = lang;
#endif
  OSKClearMessageBoxLog();
  const int32_t steps = UndoHistoryCount();
  SliceSelectedSolids(1, true);
  ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
  char want[256];
  getlocalresstr(want, 56, 6);
  EXPECT_NE(std::string(want), "");
  EXPECT_EQ(OSKMessageBoxLog()[0].text, std::string(want));
  EXPECT_EQ(UndoHistoryCount(), steps);
#ifdef KV_LANGUAGE_FILE
  refnums.lumStrRefNum = wasStrings;
  CloseResFile(lang);
#endif
}

// ---- Slices by a sheet solid ------------------------------------------------------------

// The pieces of source made with kind, in piece order.
std::vector<int32_t> PiecesOfKind(int32_t source, int32_t kind) {
  std::vector<int32_t> out;
  for (int32_t s = 1; s <= SolidCount(); ++s) {
    const SolidRec* r = GetSolidRecPtr(s);
    if (r && r->status != 1 && GetSolidBiId(s) != 0 && r->opKind == kind && r->source == source)
      out.push_back(s);
  }
  std::sort(out.begin(), out.end(), [](int32_t a, int32_t b) {
    return GetSolidRecPtr(a)->pieceIndex < GetSolidRecPtr(b)->pieceIndex;
  });
  return out;
}

// A square plane sheet solid on the XY plane of its own CS, half-width reach (part units).
int32_t PlaneSheetIn(int16_t cs, double reach, const char* name) {
  const double f = ModellerToFactor();
  SolidRec r;
  const uint64_t body = uint64_t(BiShapePlane({0, 0, 0}, CBiUnitVector(0, 0, 1), CBiVector(reach * f, 0, 0), 1));
  EXPECT_NE(body, 0u) << BiError();
  r.bodyId = body;
  r.cs = cs;
  return AddSolidToList(r, name);
}

// The sheet lies at z 0 of its own CS, which stands 1 part unit up: the block of 2 part units
// is cut through its middle whatever CS is asked for (world's XY plane would only touch its
// bottom). The halves are a family of slices by the sheet, recorded with its CS.
TEST_F(Slice, OneSheetAmongTheSolidsCutsThemPlacedByItsOwnCS) {
  const double f = ModellerToFactor();
  trMatrix m;
  m.cls = kMatTranslate;
  m.m[2][3] = 1;
  const int16_t up = NewCSFromMatrix(m, 1, "Up");
  ASSERT_GT(up, 0);
  const int32_t a = Add(BiPrimitiveBlock({0, 0, 0}, {f, f, 2 * f}), "A");
  const int32_t b = Add(BiPrimitiveBlock({2 * f, 0, 0}, {3 * f, 2 * f, 2 * f}), "B");
  const int32_t sheet = PlaneSheetIn(up, 10, "Knife");
  ASSERT_FALSE(IsSolidBody(sheet));
  const double va = Volume(a), vb = Volume(b);
  GetSolidSelectList().AddBody(a, false);
  GetSolidSelectList().AddBody(sheet, false);
  GetSolidSelectList().AddBody(b, false);
  const std::vector<uint8_t> before = Table();
  const int32_t steps = UndoHistoryCount();
  OSKClearMessageBoxLog();
  SliceSelectedSolids(1, true);
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  EXPECT_TRUE(PiecesOfKind(sheet, kOpBodySlice).empty()) << "the sheet itself is not cut";
  std::vector<int32_t> firsts;
  for (const auto& [source, whole] : {std::pair{a, va}, std::pair{b, vb}}) {
    EXPECT_TRUE(PiecesOfKind(source, kOpPlaneSlice).empty());
    const std::vector<int32_t> pieces = PiecesOfKind(source, kOpBodySlice);
    ASSERT_EQ(pieces.size(), 2u) << BiError();
    for (size_t k = 0; k < 2; ++k) {
      const SolidRec* r = GetSolidRecPtr(pieces[k]);
      EXPECT_EQ(CBiBody(GetSolidBiId(pieces[k])).check(), 0);
      EXPECT_NEAR(Volume(pieces[k]), whole / 2, whole * 1e-9);
      EXPECT_EQ(+r->pieceIndex, int(k));
      EXPECT_EQ(+r->familyStamp, +GetSolidRecPtr(pieces[0])->familyStamp);
      EXPECT_EQ(+r->secondSource, sheet);
      EXPECT_EQ(+r->opCS, +up) << "the sheet's CS, not the one asked for";
      EXPECT_EQ(+r->cs, 1);
      EXPECT_EQ(Name(pieces[k]), source == a ? "A" : "B");
    }
    // Lowest first: the lower half, then the upper.
    EXPECT_NEAR(CBiBody(GetSolidBiId(pieces[0])).precise_bbox().maxpnt.z, f, 1e-9);
    EXPECT_NEAR(CBiBody(GetSolidBiId(pieces[1])).precise_bbox().minpnt.z, f, 1e-9);
    EXPECT_EQ(GetSolidStatus(source), 3);
    firsts.push_back(pieces[0]);
  }
  EXPECT_EQ(GetSolidStatus(sheet), 3) << "with replace the sheet goes too";
  std::vector<int32_t> listed;
  GetSolidSelectList().GetSolidsInOrder(listed);
  EXPECT_EQ(listed, firsts);
  EXPECT_EQ(UndoHistoryCount(), steps + 1);
  UndoLastStep();
  EXPECT_EQ(Table(), before);
}

// Two sheets among the solids choose no tool: the block and both sheets are cut by the XY plane
// of the CS given. Without replace every source stays.
TEST_F(Slice, TwoSheetsAmongTheSolidsAreCutByThePlaneLikeTheRest) {
  const double f = ModellerToFactor();
  trMatrix m;
  m.cls = kMatTranslate;
  m.m[2][3] = 1;
  const int16_t mid = NewCSFromMatrix(m, 1, "Mid");
  const int32_t block = Add(BiPrimitiveBlock({0, 0, 0}, {f, f, 2 * f}), "Block");
  // Upright sheets across the plane z = 1 (part units), one in x and one in y.
  SolidRec r;
  r.cs = 1;
  r.bodyId = uint64_t(BiShapePlane({3 * f, 0, f}, CBiUnitVector(1, 0, 0), CBiVector(0, 0, 2 * f), 1));
  const int32_t s1 = AddSolidToList(r, "S1");
  r.bodyId = uint64_t(BiShapePlane({0, 3 * f, f}, CBiUnitVector(0, 1, 0), CBiVector(0, 0, 2 * f), 1));
  const int32_t s2 = AddSolidToList(r, "S2");
  for (int32_t s : {block, s1, s2}) GetSolidSelectList().AddBody(s, false);
  SliceSelectedSolids(mid, false);
  for (int32_t s : {block, s1, s2}) {
    SCOPED_TRACE(Name(s));
    EXPECT_EQ(PiecesOfKind(s, kOpPlaneSlice).size(), 2u) << BiError();
    EXPECT_TRUE(PiecesOfKind(s, kOpBodySlice).empty());
    EXPECT_EQ(GetSolidStatus(s), 0);
  }
  const std::vector<int32_t> halves = PiecesOfKind(block, kOpPlaneSlice);
  ASSERT_EQ(halves.size(), 2u);
  for (int32_t h : halves) EXPECT_NEAR(Volume(h), f * f * f, f * f * f * 1e-9);
}

// ---- Splits along the entities selected on a solid ---------------------------------------

using Split = solidtest::OcctSolidsTest;

// The pieces of a split of source, in piece order.
std::vector<int32_t> SplitPiecesOf(int32_t source) {
  std::vector<int32_t> out;
  for (int32_t s = 1; s <= SolidCount(); ++s) {
    const SolidRec* r = GetSolidRecPtr(s);
    if (r && r->status != 1 && GetSolidBiId(s) != 0 && r->opKind == kOpUnstitch && r->source == source)
      out.push_back(s);
  }
  std::sort(out.begin(), out.end(), [](int32_t a, int32_t b) {
    return GetSolidRecPtr(a)->pieceIndex < GetSolidRecPtr(b)->pieceIndex;
  });
  return out;
}

// A block of f x f x 2f made of two stacked cubes, so that a loop of four edges runs round
// its middle at height f.
int32_t StackedBlock(double f) {
  const CBiId low = BiPrimitiveBlock({0, 0, 0}, {f, f, f});
  const CBiId high = BiPrimitiveBlock({0, 0, f}, {f, f, 2 * f});
  const CBiId both = BiBoolean(low, high, kBiUnion);
  EXPECT_NE(both, 0u) << BiError();
  SolidRec r;
  r.bodyId = uint64_t(both);
  r.cs = 1;
  return AddSolidToList(r, "Stack");
}

// The edges of a solid whose two ends both lie at height z.
std::vector<CBiEdge> EdgesAtHeight(int32_t solid, double z) {
  std::vector<CBiEdge> out;
  const CBiBody b(GetSolidBiId(solid));
  for (int i = 0; i < b.n_edges(); ++i) {
    const CBiEdge e = b.edge_n(i);
    if (std::fabs(e.vertex_n(0).point().z - z) < 1e-12 && std::fabs(e.vertex_n(1).point().z - z) < 1e-12)
      out.push_back(e);
  }
  return out;
}

// The face of a solid that lies in the plane x = at.
CBiFace FaceAtX(int32_t solid, double at) {
  const CBiBody b(GetSolidBiId(solid));
  for (int i = 0; i < b.n_faces(); ++i) {
    const CBiBBox box = CBiEntity(b.face_n(i).id()).precise_bbox();
    if (std::fabs(box.minpnt.x - at) < 1e-6 && std::fabs(box.maxpnt.x - at) < 1e-6) return b.face_n(i);
  }
  return CBiFace();
}

// The loop of edges round the middle cuts the block into halves; a side face selected with the
// edges changes nothing, since the edges come first.
class SplitEdges : public solidtest::OcctSolidsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SplitEdges, ALoopOfSelectedEdgesRoundTheMiddleGivesTwoHalvesAFamilyWithTheIds) {
  const double f = ModellerToFactor();
  {
    const bool withFace = GetParam();
    const int32_t block = StackedBlock(f);
    const std::vector<CBiEdge> ring = EdgesAtHeight(block, f);
    ASSERT_EQ(ring.size(), 4u) << "the union keeps the seam between the cubes";
    std::vector<uint64_t> ringIds;
    for (const CBiEdge& e : ring) {
      GetSolidSelectList().Add(block, e.entity(), kSolidListEdge, false);
      ringIds.push_back(uint64_t(e.id()));
    }
    if (withFace) {
      const CBiFace side = FaceAtX(block, 0);
      ASSERT_TRUE(side.is());
      GetSolidSelectList().Add(block, side.entity(), kSolidListFace, false);
    }
    const double whole = Volume(block);
    const std::vector<uint8_t> before = Table();
    const int32_t steps = UndoHistoryCount();
    OSKClearMessageBoxLog();
    SplitSelectedSolids(true);
    EXPECT_TRUE(OSKMessageBoxLog().empty()) << "every cut went across";
    const std::vector<int32_t> pieces = SplitPiecesOf(block);
    ASSERT_EQ(pieces.size(), 2u) << BiError();
    double sum = 0;
    for (size_t k = 0; k < 2; ++k) {
      const SolidRec* r = GetSolidRecPtr(pieces[k]);
      EXPECT_EQ(CBiBody(GetSolidBiId(pieces[k])).check(), 0);
      EXPECT_NEAR(Volume(pieces[k]), whole / 2, whole * 1e-9);
      EXPECT_EQ(+r->pieceIndex, int(k));
      EXPECT_EQ(+r->familyStamp, +GetSolidRecPtr(pieces[0])->familyStamp);
      EXPECT_EQ(Name(pieces[k]), "Stack");
      sum += Volume(pieces[k]);
      // The history holds the ids the block was cut along.
      int32_t cursor = 0;
      Handle h = ReadSolidOpData(pieces[k], &cursor, false);
      ASSERT_NE(h, nullptr);
      std::vector<uint64_t> recorded(GetHandleSize(h) / 8);
      std::memcpy(recorded.data(), *h, recorded.size() * 8);
      DisposeHandle(h);
      std::sort(recorded.begin(), recorded.end());
      std::vector<uint64_t> want = ringIds;
      std::sort(want.begin(), want.end());
      EXPECT_EQ(recorded, want);
    }
    EXPECT_NEAR(sum, whole, whole * 1e-9);
    EXPECT_EQ(GetSolidStatus(block), 3) << "replaced";
    EXPECT_EQ(GetSolidSelectList().Count(kSolidListAny), 0);
    EXPECT_EQ(UndoHistoryCount(), steps + 1);
    UndoLastStep();
    EXPECT_EQ(Table(), before);
  }
}
INSTANTIATE_TEST_SUITE_P(EdgesAlone, SplitEdges, ::testing::Values(false));
INSTANTIATE_TEST_SUITE_P(EdgesAndAFace, SplitEdges, ::testing::Values(true));

// With only a face selected, its plane carried through an L-shaped solid cuts off the upright.
TEST_F(Split, OnlyAFaceSelectedCutsAlongItsSurfaceThroughTheSolid) {
  const double f = ModellerToFactor();
  const CBiId foot = BiPrimitiveBlock({0, 0, 0}, {2 * f, f, f});
  const CBiId upright = BiPrimitiveBlock({0, 0, f}, {f, f, 2 * f});
  const int32_t ell = Add(BiBoolean(foot, upright, kBiUnion), "Ell");
  const CBiFace inner = FaceAtX(ell, f);
  ASSERT_TRUE(inner.is());
  GetSolidSelectList().Add(ell, inner.entity(), kSolidListFace, false);
  SplitSelectedSolids(false);
  const std::vector<int32_t> pieces = SplitPiecesOf(ell);
  ASSERT_EQ(pieces.size(), 2u) << BiError();
  std::vector<double> volumes;
  for (int32_t p : pieces) {
    EXPECT_EQ(CBiBody(GetSolidBiId(p)).check(), 0);
    volumes.push_back(Volume(p) / (f * f * f));
  }
  std::sort(volumes.begin(), volumes.end());
  EXPECT_NEAR(volumes[0], 1, 1e-9);
  EXPECT_NEAR(volumes[1], 2, 1e-9);
  EXPECT_EQ(GetSolidStatus(ell), 0) << "without replace the source stays";
}

// A chain that does not close cuts nothing off: the part, the list and the undo history stay,
// and the alert tells the split was not complete. Nothing listed does nothing at all.
TEST_F(Split, AnOpenChainSplitsNothingAndSaysSo) {
#ifdef KV_LANGUAGE_FILE
  const int16_t keep = CurResFile();
  const int16_t lang = openresfile(KV_LANGUAGE_FILE, fsRdPerm);
  ASSERT_GT(lang, 0) << KV_LANGUAGE_FILE;
  UseResFile(keep);
  const int16_t wasStrings = refnums.lumStrRefNum;
  refnums.lumStrRefNum = lang;
#endif
  const double f = ModellerToFactor();
  const int32_t block = StackedBlock(f);
  const int32_t steps = UndoHistoryCount();
  OSKClearMessageBoxLog();
  SplitSelectedSolids(true);
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  const std::vector<CBiEdge> ring = EdgesAtHeight(block, f);
  ASSERT_EQ(ring.size(), 4u);
  GetSolidSelectList().Add(block, ring[0].entity(), kSolidListEdge, false);
  GetSolidSelectList().Add(block, ring[1].entity(), kSolidListEdge, false);
  const std::vector<uint8_t> before = Table();
  SplitSelectedSolids(true);
  EXPECT_TRUE(SplitPiecesOf(block).empty());
  EXPECT_EQ(Table(), before);
  EXPECT_EQ(GetSolidStatus(block), 0);
  EXPECT_EQ(GetSolidSelectList().Count(kSolidListEdge), 2) << "the list stays";
  EXPECT_EQ(UndoHistoryCount(), steps);
  ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
  char want[256];
  getlocalresstr(want, 56, 46);
  EXPECT_NE(std::string(want), "");
  EXPECT_EQ(OSKMessageBoxLog()[0].text, std::string(want));
#ifdef KV_LANGUAGE_FILE
  refnums.lumStrRefNum = wasStrings;
  CloseResFile(lang);
#endif
}

}  // namespace
