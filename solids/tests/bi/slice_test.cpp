// Cuts of bodies by a plane and by a cylinder. Over OpenCASCADE: a block, a cylinder, a block
// with a through hole and a cylinder standing on a block, each cut at three heights; the
// oracles are the closed-form areas and outlines of the sections (a rectangle, a circle, a
// rectangle around a circle), the bodies' own volumes and OpenCASCADE's shape check. In the
// test kit: the cuts it answers exactly (a plane that misses, a block cut in two along an axis;
// spheres and cylinders in sphere_cut_test.cpp).
#include <functional>
#include <map>
#include <set>

#include "solids/tests/bi/bi_fixture.h"

namespace {

const double kPi = std::acos(-1.0);

// Metres: a block of 40 x 30 x 20 mm from the origin; a cylinder of radius 8 mm about the
// block's centre line.
constexpr double kX = 0.04, kY = 0.03, kZ = 0.02, kR = 0.008;
const CBiPoint kAxisFoot{0.02, 0.015, 0};

CBiId Cylinder(double z0, double h, double r = kR) {
  if (BiShapeListBegin() || BiShapeBegin() ||
      BiShapeEdgeEllipse({kAxisFoot.x, kAxisFoot.y, z0}, CBiUnitVector(0, 0, 1), CBiVector(r, 0, 0), 1, 0,
                         2 * kPi) ||
      BiShapeEnd() || BiShapeListEnd())
    return CBiId();
  return BiShapeExtrude(1, CBiVector(0, 0, h), 0, 1);
}
CBiId Block() { return BiPrimitiveBlock({0, 0, 0}, {kX, kY, kZ}); }

enum Solid { kBlockSolid, kCylinderSolid, kHoledBlock, kBossOnBlock };
CBiId Make(Solid s) {
  switch (s) {
    case kBlockSolid: return Block();
    case kCylinderSolid: return Cylinder(0, kZ);
    case kHoledBlock: return BiBoolean(Block(), Cylinder(-0.005, kZ + 0.01), 3);
    case kBossOnBlock: return BiBoolean(Block(), Cylinder(kZ, 0.015), 1);
  }
  return CBiId();
}

// What a section looks like: its area, its loops, and how many of their edges are straight
// lines and how many closed curves.
struct Outline {
  double area;
  int loops, lines, circles;
};
const Outline kRectangle{kX * kY, 1, 4, 0};
const Outline kCircle{kPi * kR * kR, 1, 0, 1};
const Outline kRectangleAroundCircle{kX * kY - kPi * kR * kR, 2, 4, 1};

std::vector<CBiEdge> EdgesOf(CBiId body) {
  std::vector<CBiEdge> out;
  for (CBiTopology t = CBiBody(body).first_topology(); t.is(); t = t.next())
    for (CBiEdge e = t.first_edge(); e.is(); e = e.next()) out.push_back(e);
  return out;
}
std::vector<CBiFace> FacesOf(CBiId body) {
  std::vector<CBiFace> out;
  for (CBiTopology t = CBiBody(body).first_topology(); t.is(); t = t.next())
    for (CBiFace f = t.first_face(); f.is(); f = f.next()) out.push_back(f);
  return out;
}

// The closed loops the edges form: every vertex joins exactly two edges, and an edge without
// vertices is a loop of its own. -1 when some chain is open.
int ClosedLoops(const std::vector<CBiEdge>& edges) {
  std::map<uint64_t, int> degree;
  std::map<uint64_t, uint64_t> root;
  std::function<uint64_t(uint64_t)> find = [&](uint64_t v) { return root[v] == v ? v : root[v] = find(root[v]); };
  int rings = 0;
  for (const CBiEdge& e : edges) {
    if (e.n_vertices() == 0) {
      ++rings;
      continue;
    }
    if (e.n_vertices() != 2) return -1;
    const uint64_t a = e.vertex_n(0).id(), b = e.vertex_n(1).id();
    for (uint64_t v : {a, b}) {
      ++degree[v];
      if (!root.count(v)) root[v] = v;
    }
    root[find(a)] = find(b);
  }
  std::set<uint64_t> chains;
  for (auto [v, d] : degree) {
    if (d != 2) return -1;
    chains.insert(find(v));
  }
  return rings + int(chains.size());
}

// A closed edge is a circle of the section; a straight one runs between its two vertices.
bool Straight(const CBiEdge& e) {
  if (e.n_vertices() != 2) return false;
  const CBiPoint a = e.vertex_n(0).point(), b = e.vertex_n(1).point();
  double t0 = 0, t1 = 0;
  if (!e.param_bounds(&t0, &t1)) return false;
  CBiPoint m;
  e.eval((t0 + t1) / 2, &m);
  return Near(m, CBiPoint{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2}, 1e-9);
}

double Area(CBiId body) {
  double area = 0, volume = 0;
  EXPECT_EQ(CBiBody(body).mass_props(1e-7, &area, &volume, nullptr, nullptr), 0);
  return area;
}
double Volume(CBiId body) {
  double area = 0, volume = 0;
  EXPECT_EQ(CBiBody(body).mass_props(1e-7, &area, &volume, nullptr, nullptr), 0);
  return volume;
}

class OcctSlice : public BiTest<OcctImpl> {};

struct PlaneCase {
  const char* name;
  Solid solid;
  double z;
  Outline want;
};

TEST_F(OcctSlice, PlaneSectionsAreTheClosedFormOutlinesAndPiecesLieOnTheNormalsSide) {
  const PlaneCase cases[] = {
      {"block low", kBlockSolid, 0.002, kRectangle},
      {"block middle", kBlockSolid, 0.01, kRectangle},
      {"block high", kBlockSolid, 0.019, kRectangle},
      {"cylinder low", kCylinderSolid, 0.001, kCircle},
      {"cylinder middle", kCylinderSolid, 0.0125, kCircle},
      {"cylinder high", kCylinderSolid, 0.0195, kCircle},
      {"holed block low", kHoledBlock, 0.003, kRectangleAroundCircle},
      {"holed block middle", kHoledBlock, 0.01, kRectangleAroundCircle},
      {"holed block high", kHoledBlock, 0.017, kRectangleAroundCircle},
      {"boss on block, in the block", kBossOnBlock, 0.005, kRectangle},
      {"boss on block, just below its top", kBossOnBlock, 0.0199, kRectangle},
      {"boss on block, in the boss", kBossOnBlock, 0.03, kCircle},
  };
  for (const PlaneCase& c : cases) {
    SCOPED_TRACE(c.name);
    const CBiId body = Make(c.solid);
    ASSERT_NE(body, 0u) << BiError();
    // Every face of the body marked with its own number, to be found on the section's edges.
    std::map<int32_t, CBiBBox> faceBox;
    int32_t mark = 1;
    for (CBiFace f : FacesOf(body)) {
      ASSERT_EQ(f.mark_attach(mark), 1);
      faceBox[mark++] = f.precise_bbox();
    }
    CBiIds pieces;
    ASSERT_EQ(BiSlice(body, {0.011, 0.013, c.z}, CBiUnitVector(0, 0, 1), false, &pieces), 2) << BiError();
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(BiError(), 0);
    const CBiId piece = pieces[0], sheet = pieces[1];
    EXPECT_EQ(CBiBody(piece).check(), 0);
    EXPECT_EQ(CBiBody(sheet).check(), 0);
    EXPECT_EQ(CBiBody(sheet).type(), 5);

    // The section sheet: its area and outline.
    EXPECT_NEAR(Area(sheet), c.want.area, 1e-6 * c.want.area);
    const std::vector<CBiEdge> rim = EdgesOf(sheet);
    EXPECT_EQ(ClosedLoops(rim), c.want.loops);
    int lines = 0, circles = 0;
    for (const CBiEdge& e : rim) {
      lines += Straight(e);
      circles += e.n_vertices() == 0;
      const CBiBBox b = e.precise_bbox();
      EXPECT_NEAR(b.minpnt.z, c.z, 1e-7);
      EXPECT_NEAR(b.maxpnt.z, c.z, 1e-7);
      // Each section edge carries the mark of the body's face it was cut from: a face that
      // crosses the plane.
      int32_t m = 0;
      ASSERT_EQ(e.mark_attached(&m), 1);
      ASSERT_TRUE(faceBox.count(m));
      EXPECT_LT(faceBox[m].minpnt.z, c.z);
      EXPECT_GT(faceBox[m].maxpnt.z, c.z);
    }
    EXPECT_EQ(lines, c.want.lines);
    EXPECT_EQ(circles, c.want.circles);

    // The piece on the normal's side, open at the cut: its boundary edges are the section
    // edges, every one selected, and no other edge is selected.
    const CBiBBox pb = CBiBody(piece).precise_bbox();
    EXPECT_NEAR(pb.minpnt.z, c.z, 1e-7);
    int boundary = 0;
    for (const CBiEdge& e : EdgesOf(piece)) {
      EXPECT_EQ(e.selected() != 0, e.is_boundary() != 0);
      if (!e.is_boundary()) continue;
      ++boundary;
      EXPECT_NEAR(e.precise_bbox().maxpnt.z, c.z, 1e-7);
    }
    EXPECT_EQ(boundary, int(rim.size()));
    // The body itself is left as it was.
    EXPECT_EQ(CBiBody(body).check(), 0);
    for (CBiId id : pieces) BiBodyDestroy(id);
    BiBodyDestroy(body);
  }
}

TEST_F(OcctSlice, KeepingBothGivesTwoClosedPiecesThatMakeUpTheBody) {
  const CBiId body = Make(kHoledBlock);
  ASSERT_NE(body, 0u) << BiError();
  const double whole = (kX * kY - kPi * kR * kR) * kZ;
  // Normal down: the first piece is the part below the plane.
  CBiIds pieces;
  ASSERT_EQ(BiSlice(body, {0, 0, 0.005}, CBiUnitVector(0, 0, -1), true, &pieces), 2) << BiError();
  for (CBiId p : pieces) EXPECT_EQ(CBiBody(p).check(), 0);
  EXPECT_NEAR(Volume(pieces[0]), whole * 0.25, 1e-9 * whole);
  EXPECT_NEAR(Volume(pieces[1]), whole * 0.75, 1e-9 * whole);
  EXPECT_NEAR(CBiBody(pieces[0]).precise_bbox().maxpnt.z, 0.005, 1e-7);
  EXPECT_NEAR(CBiBody(pieces[1]).precise_bbox().minpnt.z, 0.005, 1e-7);
  // The cut's edges are selected in both: the rectangle and the hole's circle.
  for (CBiId p : pieces) {
    int selected = 0;
    for (const CBiEdge& e : EdgesOf(p))
      if (e.selected()) {
        ++selected;
        EXPECT_NEAR(e.precise_bbox().minpnt.z, 0.005, 1e-7);
      }
    EXPECT_EQ(selected, 5);
  }
}

TEST_F(OcctSlice, APlaneThatMissesGivesOneCopy) {
  const CBiId body = Make(kBossOnBlock);
  ASSERT_NE(body, 0u);
  const double volume = Volume(body);
  for (double z : {-0.001, 0.036}) {
    CBiIds pieces;
    ASSERT_EQ(BiSlice(body, {0, 0, z}, CBiUnitVector(0, 0, 1), false, &pieces), 1) << BiError();
    EXPECT_EQ(BiError(), 0);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_NE(pieces[0], body);
    EXPECT_NEAR(Volume(pieces[0]), volume, 1e-9 * volume);
  }
}

TEST_F(OcctSlice, ACylinderSectionOfABlockIsABandBetweenTwoCircles) {
  const CBiId body = Block();
  int32_t mark = 1;
  for (CBiFace f : FacesOf(body)) f.mark_attach(mark++);
  const double r = 0.01;
  CBiIds pieces;
  ASSERT_EQ(BiSliceCyl(body, kAxisFoot, CBiUnitVector(0, 0, 1), r, false, &pieces), 2) << BiError();
  const CBiId outside = pieces[0], sheet = pieces[1];
  EXPECT_EQ(CBiBody(outside).check(), 0);
  EXPECT_EQ(CBiBody(sheet).check(), 0);
  EXPECT_NEAR(Area(sheet), 2 * kPi * r * kZ, 1e-6 * 2 * kPi * r * kZ);
  const std::vector<CBiEdge> rim = EdgesOf(sheet);
  EXPECT_EQ(ClosedLoops(rim), 2);
  for (const CBiEdge& e : rim) {
    EXPECT_EQ(e.n_vertices(), 0);
    // Each circle lies on the cylinder, in the bottom or the top face of the block.
    std::vector<CBiPoint> pts;
    ASSERT_GT(e.points(&pts), 2);
    for (const CBiPoint& p : pts) EXPECT_NEAR(std::hypot(p.x - kAxisFoot.x, p.y - kAxisFoot.y), r, 1e-6);
    const CBiBBox b = e.precise_bbox();
    EXPECT_TRUE(std::fabs(b.maxpnt.z) < 1e-7 || std::fabs(b.minpnt.z - kZ) < 1e-7);
    int32_t m = 0;
    EXPECT_EQ(e.mark_attached(&m), 1);
  }
  // Outside the cylinder: the block less its core, open on the cylinder.
  const double outsideArea = 2 * (kX * kY - kPi * r * r) + 2 * (kX + kY) * kZ;
  EXPECT_NEAR(Area(outside), outsideArea, 1e-6 * outsideArea);
  int selected = 0;
  for (const CBiEdge& e : EdgesOf(outside)) {
    EXPECT_EQ(e.selected() != 0, e.is_boundary() != 0);
    selected += e.selected() != 0;
  }
  EXPECT_EQ(selected, 2);
}

TEST_F(OcctSlice, BadArgumentsMakeNothing) {
  const CBiId body = Block();
  CBiIds pieces{CBiId(7)};
  CBiUnitVector tilted;
  tilted.x = 0.5, tilted.y = 0, tilted.z = 0.5;  // not of unit length
  EXPECT_EQ(BiSlice(body, {0, 0, 0.01}, tilted, false, &pieces), 0);
  EXPECT_NE(BiError(), 0);
  EXPECT_TRUE(pieces.empty());
  EXPECT_EQ(BiSliceCyl(body, kAxisFoot, CBiUnitVector(0, 0, 1), 0, false, &pieces), 0);
  EXPECT_NE(BiError(), 0);
  EXPECT_EQ(BiSlice(CBiId(987654), {0, 0, 0.01}, CBiUnitVector(0, 0, 1), false, &pieces), 0);
  EXPECT_NE(BiError(), 0);
}

class KitSlice : public BiTest<TestKitImpl> {};

TEST_F(KitSlice, ABlockCutAcrossAnAxisGivesItsTwoPiecesAndAMissACopy) {
  const CBiId body = BiPrimitiveBlock({0, 0, 0}, {0.04, 0.03, 0.02});
  int32_t mark = 1;
  for (CBiFace f : FacesOf(body)) f.mark_attach(mark++);
  struct Case {
    CBiUnitVector normal;
    double at;
    double firstVolume;
  };
  const double whole = 0.04 * 0.03 * 0.02;
  const Case cases[] = {{CBiUnitVector(0, 0, 1), 0.005, whole * 0.75},
                        {CBiUnitVector(0, 0, -1), 0.005, whole * 0.25},
                        {CBiUnitVector(1, 0, 0), 0.03, whole * 0.25}};
  for (const Case& c : cases) {
    const CBiPoint at{c.normal.x != 0 ? c.at : 0, 0, c.normal.z != 0 ? c.at : 0};
    CBiIds pieces;
    ASSERT_EQ(BiSlice(body, at, c.normal, true, &pieces), 2) << BiError();
    EXPECT_NEAR(Volume(pieces[0]), c.firstVolume, 1e-15);
    EXPECT_NEAR(Volume(pieces[1]), whole - c.firstVolume, 1e-15);
    for (CBiId p : pieces) {
      // The cap's four edges are the selected ones; the other faces keep their marks.
      int selected = 0, marked = 0;
      for (const CBiEdge& e : EdgesOf(p)) selected += e.selected() != 0;
      for (CBiFace f : FacesOf(p)) marked += f.mark_attached() == 1;
      EXPECT_EQ(selected, 4);
      EXPECT_EQ(marked, 5);
    }
  }
  CBiIds pieces;
  ASSERT_EQ(BiSlice(body, {0, 0, 0.03}, CBiUnitVector(0, 0, 1), false, &pieces), 1) << BiError();
  EXPECT_NEAR(Volume(pieces[0]), whole, 1e-15);
  const CBiId ball = BiPrimitiveSphere({0, 0, 0}, 0.01);
  ASSERT_EQ(BiSlice(ball, {0.0101, 0, 0}, CBiUnitVector(1, 0, 0), false, &pieces), 1) << BiError();
  // A cut the kit cannot model (a block along no axis) is refused, with nothing made.
  EXPECT_EQ(BiSlice(body, {0.02, 0, 0}, CBiUnitVector(1, 0, 1), false, &pieces), 0);
  EXPECT_EQ(BiError(), kBiErrNotAvailable);
  EXPECT_TRUE(pieces.empty());
}

// Without keeping both halves the kit gives the piece on the normal's side, open at the cut
// (its four boundary edges, selected, are the section's rectangle), then the section sheet.
TEST_F(KitSlice, AnOpenCutOfABlockGivesThePieceAndTheSectionSheet) {
  const CBiId body = BiPrimitiveBlock({0, 0, 0}, {0.04, 0.03, 0.02});
  struct Case {
    CBiUnitVector normal;
    double lowZ, highZ;  // of the open piece
  } cases[] = {{CBiUnitVector(0, 0, 1), 0.005, 0.02}, {CBiUnitVector(0, 0, -1), 0, 0.005}};
  for (const Case& c : cases) {
    CBiIds pieces;
    ASSERT_EQ(BiSlice(body, {0, 0, 0.005}, c.normal, false, &pieces), 2) << BiError();
    EXPECT_EQ(CBiBody(pieces[0]).type(), 5);
    EXPECT_EQ(FacesOf(pieces[0]).size(), 5u);
    EXPECT_EQ(FacesOf(pieces[1]).size(), 1u);
    const CBiBBox box = CBiBody(pieces[0]).precise_bbox();
    EXPECT_NEAR(box.minpnt.z, c.lowZ, 1e-15);
    EXPECT_NEAR(box.maxpnt.z, c.highZ, 1e-15);
    int boundary = 0;
    for (const CBiEdge& e : EdgesOf(pieces[0])) {
      if (!e.is_boundary()) continue;
      ++boundary;
      EXPECT_TRUE(e.selected());
      const CBiBBox b = e.precise_bbox();
      EXPECT_NEAR(b.minpnt.z, 0.005, 1e-15);
      EXPECT_NEAR(b.maxpnt.z, 0.005, 1e-15);
    }
    EXPECT_EQ(boundary, 4);
    for (CBiId p : pieces) EXPECT_EQ(BiBodyDestroy(p), 0);
  }
}

// ---- Cuts by a tool body ---------------------------------------------------------------------
// Oracles: the closed-form volumes of the pieces of the 40 x 30 x 20 mm block, OpenCASCADE's
// shape check of each piece, and the boxes that say which piece is which.

double VolumeOf(CBiId body) {
  double v = 0;
  EXPECT_EQ(CBiBody(body).mass_props(1e-8, nullptr, &v, nullptr, nullptr), 0);
  return v;
}

// A square planar sheet through origin with unit normal, half-width reach.
CBiId Sheet(const CBiPoint& origin, const CBiUnitVector& normal, double reach) {
  const CBiVector side = std::fabs(normal.x) > 0.9 ? CBiVector(0, reach, 0) : CBiVector(reach, 0, 0);
  return BiShapePlane(origin, normal, side, 1);
}

CBiTransform Shift(double x, double y, double z) {
  const double m[3][4] = {{1, 0, 0, x}, {0, 1, 0, y}, {0, 0, 1, z}};
  return CBiTransform(kMatTranslate, m);
}

TEST_F(OcctSlice, APlaneSheetPlacedAcrossABlockCutsItIntoItsTwoPiecesLowestFirst) {
  const double whole = kX * kY * kZ;
  struct Case {
    const char* what;
    double sheetZ, shift;  // the sheet's own height and the placement's z
    double cut;            // the height the cut lies at
  } cases[] = {{"the middle, unplaced", kZ / 2, 0, kZ / 2},
               {"a sheet at 0 placed 5 mm up", 0, 0.005, 0.005},
               {"a sheet at 15 mm placed 10 mm down", 0.015, -0.01, 0.005}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CBiId body = Block();
    const CBiId sheet = Sheet({kX / 2, kY / 2, c.sheetZ}, CBiUnitVector(0, 0, 1), 0.1);
    ASSERT_NE(sheet, 0u) << BiError();
    CBiIds pieces;
    const CBiTransform t = c.shift == 0 ? CBiTransform() : Shift(0, 0, c.shift);
    ASSERT_EQ(BiSlice(body, sheet, t, &pieces), 2) << BiError();
    EXPECT_EQ(BiError(), 0);
    ASSERT_EQ(pieces.size(), 2u);
    const double low = kX * kY * c.cut;
    EXPECT_NEAR(VolumeOf(pieces[0]), low, whole * 1e-9);
    EXPECT_NEAR(VolumeOf(pieces[1]), whole - low, whole * 1e-9);
    const CBiBBox b0 = CBiBody(pieces[0]).precise_bbox(), b1 = CBiBody(pieces[1]).precise_bbox();
    EXPECT_NEAR(b0.minpnt.z, 0, 1e-9);
    EXPECT_NEAR(b0.maxpnt.z, c.cut, 1e-9);
    EXPECT_NEAR(b1.minpnt.z, c.cut, 1e-9);
    EXPECT_NEAR(b1.maxpnt.z, kZ, 1e-9);
    for (CBiId p : pieces) {
      EXPECT_EQ(CBiBody(p).type(), 9) << "a closed solid";
      EXPECT_EQ(CBiBody(p).check(), 0);
      // The four edges round the cut are selected, no other.
      int selected = 0;
      for (const CBiEdge& e : EdgesOf(p)) {
        if (!e.selected()) continue;
        ++selected;
        const CBiBBox eb = e.precise_bbox();
        EXPECT_NEAR(eb.minpnt.z, c.cut, 1e-9);
        EXPECT_NEAR(eb.maxpnt.z, c.cut, 1e-9);
      }
      EXPECT_EQ(selected, 4);
    }
    // Both inputs stay as they were.
    EXPECT_NEAR(VolumeOf(body), whole, whole * 1e-9);
    EXPECT_EQ(CBiBody(sheet).type(), 5);
  }
}

// A solid tool cuts along its boundary: a cylinder through the block leaves the holed block
// and the plug, the holed block first (its box starts lower in y).
TEST_F(OcctSlice, ACylinderThroughABlockCutsOutItsPlug) {
  const CBiId body = Block();
  const CBiId tool = Cylinder(-0.005, kZ + 0.01);
  ASSERT_NE(tool, 0u) << BiError();
  CBiIds pieces;
  ASSERT_EQ(BiSlice(body, tool, CBiTransform(), &pieces), 2) << BiError();
  const double plug = kPi * kR * kR * kZ;
  EXPECT_NEAR(VolumeOf(pieces[0]), kX * kY * kZ - plug, plug * 1e-6);
  EXPECT_NEAR(VolumeOf(pieces[1]), plug, plug * 1e-6);
  EXPECT_NEAR(CBiBody(pieces[1]).precise_bbox().minpnt.y, kAxisFoot.y - kR, 1e-7);
  for (CBiId p : pieces) EXPECT_EQ(CBiBody(p).check(), 0);
}

// A sheet that misses the block, or ends inside it, cuts nothing off: one result, a copy of the
// whole block with no face of the sheet left in it.
TEST_F(OcctSlice, ASheetThatCutsNothingOffGivesACopy) {
  const CBiId body = Block();
  const int faces = int(FacesOf(body).size());
  struct Case {
    const char* what;
    CBiPoint at;
    double reach;
  } cases[] = {{"above the block", {kX / 2, kY / 2, kZ + 0.01}, 0.1},
               {"ending inside it", {kX / 2, kY / 2, kZ / 2}, 0.005}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CBiId sheet = Sheet(c.at, CBiUnitVector(0, 0, 1), c.reach);
    ASSERT_NE(sheet, 0u) << BiError();
    CBiIds pieces;
    ASSERT_EQ(BiSlice(body, sheet, CBiTransform(), &pieces), 1) << BiError();
    EXPECT_NE(pieces[0], body);
    EXPECT_NEAR(VolumeOf(pieces[0]), kX * kY * kZ, kX * kY * kZ * 1e-9);
    EXPECT_EQ(int(FacesOf(pieces[0]).size()), faces);
    EXPECT_EQ(CBiBody(pieces[0]).check(), 0);
  }
}

// A sheet to be cut, a tool without faces and a body that is not there make nothing.
TEST_F(OcctSlice, ACutByAToolRefusesWhatItCannotCut) {
  const CBiId body = Block();
  const CBiId sheet = Sheet({kX / 2, kY / 2, kZ / 2}, CBiUnitVector(0, 0, 1), 0.1);
  const CBiId upright = Sheet({kX / 2, kY / 2, kZ / 2}, CBiUnitVector(1, 0, 0), 0.1);
  ASSERT_NE(upright, 0u) << BiError();
  CBiIds pieces{CBiId(7)};
  EXPECT_EQ(BiSlice(sheet, upright, CBiTransform(), &pieces), 0);
  EXPECT_EQ(BiError(), kBiErrWrongKind);
  EXPECT_TRUE(pieces.empty());
  EXPECT_EQ(BiSlice(body, CBiId(987654), CBiTransform(), &pieces), 0);
  EXPECT_EQ(BiError(), kBiErrNoSuchBody);
  EXPECT_EQ(BiSlice(CBiId(987654), sheet, CBiTransform(), &pieces), 0);
  EXPECT_EQ(BiError(), kBiErrNoSuchBody);
  EXPECT_TRUE(pieces.empty());
  EXPECT_NEAR(VolumeOf(body), kX * kY * kZ, kX * kY * kZ * 1e-9);
}

TEST_F(KitSlice, ACutByAToolBodyIsNotAvailable) {
  const CBiId body = BiPrimitiveBlock({0, 0, 0}, {0.04, 0.03, 0.02});
  const CBiId tool = BiPrimitiveBlock({0.01, 0.01, -0.01}, {0.02, 0.02, 0.03});
  CBiIds pieces{CBiId(7)};
  EXPECT_EQ(BiSlice(body, tool, CBiTransform(), &pieces), 0);
  EXPECT_EQ(BiError(), kBiErrNotAvailable);
  EXPECT_TRUE(pieces.empty());
  EXPECT_EQ(CBiBody(body).type(), 9);
}

}  // namespace
