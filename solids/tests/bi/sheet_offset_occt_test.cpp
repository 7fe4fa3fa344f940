// A sheet offset with its faces kept joined: the four walls of a block, knit into one sheet, grown
// outward and inward. Oracles: the closed-form areas (the walls keep their heights; outward each
// vertical edge adds a quarter cylinder of radius a, inward the walls meet shortened by 2 a),
// the boxes, and OpenCASCADE's own check of every result.
#include <cmath>

#include "solids/tests/bi/bi_fixture.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// Metres: a block of 40 x 30 x 20 mm.
constexpr double kW = 0.04, kD = 0.03, kH = 0.02;

class OcctSheetOffset : public BiTest<OcctImpl> {};

double Area(CBiId body) {
  double a = 0;
  EXPECT_EQ(CBiBody(body).mass_props(1e-9, &a, nullptr, nullptr, nullptr), 0);
  return a;
}

// The block's four walls as one sheet, their normals out of the block.
CBiId Walls() {
  const CBiId block = BiPrimitiveBlock({0, 0, 0}, {kW, kD, kH});
  if (!block) return CBiId{};
  for (CBiFace f = CBiBody(block).first_topology().first_face(); f.is(); f = f.next()) {
    const CBiBBox b = f.precise_bbox();
    if (b.maxpnt.z - b.minpnt.z > 1e-9) f.select(0);
  }
  const CBiIds faces = BiBodyFacesToSheets(block, 1);
  CBiIds knit;
  if (faces.size() != 4 || BiSheetKnit(1, faces, &knit, 0, 0, 1e-6) != 1) return CBiId{};
  return knit[0];
}

TEST_F(OcctSheetOffset, TheWallsGrowRoundTheirCornersAndShrinkToMeetInThem) {
  struct Case {
    const char* what;
    bool inward;  // the walls turned inside out first: their normals into the block
    double a;
    double area, lowX, highY;
  } cases[] = {
      {"outward by 2 mm: a quarter cylinder on each edge", false, 0.002,
       2 * (kW + kD) * kH + 2 * kPi * 0.002 * kH, -0.002, kD + 0.002},
      {"outward by 0.5 mm", false, 0.0005, 2 * (kW + kD) * kH + 2 * kPi * 0.0005 * kH, -0.0005, kD + 0.0005},
      {"inward by 2 mm: the walls cut where they meet", true, 0.002,
       2 * ((kW - 0.004) + (kD - 0.004)) * kH, 0.002, kD - 0.002},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CBiId sheet = Walls();
    ASSERT_NE(sheet, 0u) << BiError();
    ASSERT_EQ(CBiBody(sheet).type(), 5);
    if (c.inward) ASSERT_EQ(BiBodyInvert(sheet), 0);
    const double before = Area(sheet);
    const CBiId grown = BiOffsetSheetJoined(sheet, c.a);
    ASSERT_NE(grown, 0u) << BiError();
    EXPECT_EQ(CBiBody(grown).type(), 5);
    EXPECT_EQ(CBiBody(grown).check(), 0);
    EXPECT_NEAR(Area(grown), c.area, 1e-9);
    const CBiBBox box = CBiBody(grown).precise_bbox();
    EXPECT_NEAR(box.minpnt.x, c.lowX, 1e-7);
    EXPECT_NEAR(box.maxpnt.y, c.highY, 1e-7);
    // Free edges stay free: the height does not change.
    EXPECT_NEAR(box.minpnt.z, 0, 1e-7);
    EXPECT_NEAR(box.maxpnt.z, kH, 1e-7);
    EXPECT_NEAR(Area(sheet), before, 1e-12) << "the sheet stays";
  }
}

TEST_F(OcctSheetOffset, WhatIsNoSheetOrNoDistanceIsRefused) {
  const CBiId sheet = Walls();
  ASSERT_NE(sheet, 0u) << BiError();
  const CBiId block = BiPrimitiveBlock({0, 0, 0}, {kW, kD, kH});
  struct Case {
    const char* what;
    CBiId body;
    double a;
    int error;
  } cases[] = {
      {"a solid", block, 0.001, kBiErrWrongKind},
      {"no body", CBiId{}, 0.001, -1},
      {"a distance of 0", sheet, 0, kBiErrBadArgument},
      {"a distance of 1e3", sheet, 1e3, kBiErrBadArgument},
      {"no number", sheet, std::nan(""), kBiErrBadArgument},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(BiOffsetSheetJoined(c.body, c.a), 0u);
    if (c.error >= 0) EXPECT_EQ(BiError(), c.error);
    else EXPECT_NE(BiError(), 0);
  }
}

}  // namespace
