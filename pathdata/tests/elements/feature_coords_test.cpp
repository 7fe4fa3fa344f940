/*
 * Tests how an element's coordinates change in place: setting one, shifting along an axis and
 * applying a matrix. Elements are built by hand, edited once or twice and read back, with an arc's
 * centre checked beside its ends because the three must move together. Refused edits and elements
 * without a position are covered too, where the old values have to survive.
 */
#include <gtest/gtest.h>

#include "pathdata/elements/feature.h"

namespace {

void ExpectNear(const TPt3d& a, const TPt3d& b) {
  EXPECT_NEAR(a.x, b.x, 1e-12);
  EXPECT_NEAR(a.y, b.y, 1e-12);
  EXPECT_NEAR(a.z, b.z, 1e-12);
}

CFeature Move(int32_t type, TPt3d s, TPt3d e) {
  CFeature f;
  f.set_type(type);
  f.set_start(s);
  f.set_end(e);
  return f;
}

CFeature Arc() {  // quarter arc about (1, 1, 2), radius 1, counter-clockwise
  CFeature f = Move(kFeatCircle, {2, 1, 2}, {1, 2, 2});
  FeatCircle& c = f.u.std_feat.feat_type.acircle;
  c.radius = 1;
  c.centre[0] = 1;
  c.centre[1] = 1;
  c.centre[2] = 2;
  c.direction = 1;
  return f;
}

TPt3d Centre(const CFeature& f) {
  const FeatCircle& c = f.u.std_feat.feat_type.acircle;
  return {c.centre[0], c.centre[1], c.centre[2]};
}

TEST(FeatureCoords, SetCoordSetsBothEndsWhereTheKindAllows) {
  struct Case {
    const char* name;
    int32_t type;
    int axis;
    bool ok;
    TPt3d start, end;
  } cases[] = {
      {"line z", kFeatLine, 2, true, {1, 2, 9}, {4, 5, 9}},
      {"rapid x", kFeatRapid, 0, true, {9, 2, 3}, {9, 5, 6}},
      {"point: end follows", kFeatPoint, 1, true, {1, 9, 3}, {1, 9, 3}},
      {"bad axis", kFeatLine, 3, false, {1, 2, 3}, {4, 5, 6}},
      {"dwell has none", kFeatDwell, 0, false, {1, 2, 3}, {4, 5, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Value 9 goes into one axis of both ends and the other two stay: axis 2 turns (1,2,3) and
    // (4,5,6) into (1,2,9) and (4,5,9). A point reports its start as its end, so (4,5,6) does not
    // show up there.
    CFeature f = Move(c.type, {1, 2, 3}, {4, 5, 6});
    EXPECT_EQ(f.set_coord(c.axis, 9), c.ok);
    ExpectNear(f.start(), c.start);
    ExpectNear(f.end(), c.end);
  }
  CFeature arc = Arc();
  EXPECT_FALSE(arc.set_coord(0, 5));  // would leave the arc's plane
  ExpectNear(arc.start(), {2, 1, 2});
  // Along z the whole arc can shift, so the centre has to follow the ends from 2 to -1.
  EXPECT_TRUE(arc.set_coord(2, -1));
  ExpectNear(Centre(arc), {1, 1, -1});
  ExpectNear(arc.end(), {1, 2, -1});
}

TEST(FeatureCoords, OffsetCoordMovesEndsAndCentre) {
  CFeature arc = Arc();
  arc.offset_coord(1, 0.5);
  ExpectNear(arc.start(), {2, 1.5, 2});
  ExpectNear(arc.end(), {1, 2.5, 2});
  ExpectNear(Centre(arc), {1, 1.5, 2});
  CFeature tool;
  MakeCToolFeature(StrokeStartCT, {1, 1, 1}, tool);
  tool.offset_coord(0, 2);
  // The unary plus makes a temporary, so the macro binds no reference to a field that may be
  // unaligned.
  EXPECT_EQ(+tool.u.ctool.operand[0], 3.0);
  CFeature dwell;
  MakeDwellFeature(0, 2.0, dwell);
  dwell.offset_coord(0, 2);
  ExpectNear(dwell.start(), {0, 0, 0});
}

TEST(FeatureCoords, TransformMovesPositionsAndTurnsToolAxes) {
  trMatrix turn;
  // The arguments are sine, then cosine. (x, y) becomes (-y, x), so the arc's start (2,1,2) lands
  // on (-1,2,2).
  RotationMatrix(turn, 1.0, 0.0);  // 90 degrees about z
  CFeature line = Move(kFeatLineIJK, {1, 0, 0}, {2, 0, 0});
  PackUnitVec(line.u.std_feat.feat_type.anormline.start_axis, {1, 0, 0});
  PackUnitVec(line.u.std_feat.feat_type.anormline.end_axis, {0, 0, 1});
  line.transform(turn);
  ExpectNear(line.start(), {0, 1, 0});
  ExpectNear(line.end(), {0, 2, 0});
  ExpectNear(line.start_ijk(), {0, 1, 0});
  ExpectNear(line.end_ijk(), {0, 0, 1});

  CFeature arc = Arc();
  arc.transform(turn);
  ExpectNear(arc.start(), {-1, 2, 2});
  ExpectNear(Centre(arc), {-1, 1, 2});
  EXPECT_EQ(+arc.u.std_feat.feat_type.acircle.direction, 1);

  trMatrix shift;
  TranslationMatrix(shift, {1, 1, 1});
  CFeature retract;
  MakeCToolFeature(RetractJmpStart, {1, 1, 1}, retract);  // code 26 carries no position
  retract.transform(shift);
  EXPECT_EQ(+retract.u.ctool.operand[0], 1.0);

  trMatrix identity;  // class 0: nothing changes, whatever the body says
  // Writing to m leaves the stored class alone; a matrix edited by hand needs ClassifyMatrix
  // before transform heeds the change.
  identity.m[0][3] = 5;
  CFeature still = Move(kFeatLine, {1, 0, 0}, {2, 0, 0});
  still.transform(identity);
  ExpectNear(still.start(), {1, 0, 0});
}

}  // namespace
