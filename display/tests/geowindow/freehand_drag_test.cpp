/*
 * Tests the arithmetic and text handling beneath the freehand drag, without a drag taking place.
 * The pivot is written to text and parsed back, first as plain strings and then through the
 * attribute list of a coordinate system, in both cases also under a locale with a decimal comma.
 * The turn tests compare rotation matrices with an independent formula and check the axis and sine
 * derived from mouse points. The attribute tests need the store that the FreehandPivot fixture
 * loads, and they free the systems they make.
 */
#include "display/geowindow/freehand_drag.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <string>

#include "display/tests/support/geo_window_fixture.h"
#include "geometry/attr_lists.h"
#include "geometry/coord_systems.h"
#include "display/view/view_matrices.h"
#include "platform/tests/support/test_skip.h"

namespace {

using geowin::GeoWindowTest;

constexpr double kPi = 3.14159265358979323846;

// p turned by angle (degrees) about the unit axis n through c, by Rodrigues' formula.
TPt3d Rodrigues(TPt3d p, TPt3d n, double angle, TPt3d c) {
  const double a = angle * kPi / 180, len = Length(n);
  // The formula holds for a unit axis only, so the axis is scaled here; a zero axis would divide
  // by zero.
  n = n * (1 / len);
  const TPt3d v = p - c;
  return c + v * std::cos(a) + Cross(n, v) * std::sin(a) + n * (Dot(n, v) * (1 - std::cos(a)));
}

void ExpectNear(const TPt3d& a, const TPt3d& b, double eps, const char* what) {
  EXPECT_NEAR(a.x, b.x, eps) << what;
  EXPECT_NEAR(a.y, b.y, eps) << what;
  EXPECT_NEAR(a.z, b.z, eps) << what;
}

// Run once in the starting locale and once under the German one, so the same expectations must
// hold in both.
void CheckPivotTexts() {
  EXPECT_EQ(FormatFreehandPivot(TPt3d{1.5, -2.25, 3}), "C:1.500000,-2.250000,3.000000;");
  // Six decimals are kept: 0.1234567 rounds up to 0.123457, and a tiny negative number keeps its
  // sign as -0.000000.
  EXPECT_EQ(FormatFreehandPivot(TPt3d{0.1234567, 1e6, -0.0000004}), "C:0.123457,1000000.000000,-0.000000;");
  struct Case {
    const char* text;
    TPt3d want;  // from (9, 8, 7)
  } cases[] = {
      {"C:1.5,abc,2;", {1.5, 8, 2}},
      {"C:1,2", {1, 2, 7}},
      {"C:4", {4, 8, 7}},
      {"X:1,2,3;", {9, 8, 7}},
      {"", {9, 8, 7}},
      {"C:nan,inf,1e400;", {9, 8, 7}},
      {"C: 4,+5,-6;", {4, 5, -6}},
      {"C:1,5;2,3", {1, 5, 2}},
      {"Centre:0.5,0.25,0.125;", {0.5, 0.25, 0.125}},
  };
  for (const Case& c : cases) {
    // Each parse starts from (9, 8, 7), so a coordinate that is absent, unreadable, not finite or
    // out of range shows as its old value. In "C:1,5;2,3" the semicolon parts numbers just as a
    // comma does: x, y and z take 1, 5 and 2, and the 3 is left over.
    TPt3d p{9, 8, 7};
    ParseFreehandPivot(c.text, &p);
    // A tolerance of 0 demands exact equality.
    ExpectNear(p, c.want, 0, c.text);
  }
}

// Switches the numeric locale to German (a decimal comma) for its lifetime: the one compiled
// into the build tree, else one the system has.
class DecimalCommaLocale {
 public:
  // The name is copied into a string because a later setlocale call may overwrite the buffer it
  // returns.
  DecimalCommaLocale() : saved_(std::setlocale(LC_NUMERIC, nullptr)) {
    // Set before the loop, since setlocale looks in LOCPATH when it loads a locale.
    if (*KV_TEST_LOCPATH) setenv("LOCPATH", KV_TEST_LOCPATH, 1);
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"})
      if (std::setlocale(LC_NUMERIC, name)) {
        on_ = true;
        break;
      }
  }
  ~DecimalCommaLocale() {
    std::setlocale(LC_NUMERIC, saved_.c_str());
    if (*KV_TEST_LOCPATH) unsetenv("LOCPATH");
  }
  // True when the locale is on and really reads "1.5" as 1 (the C library's own answer).
  bool on() const { return on_ && std::strtod("1.5", nullptr) == 1.0; }

 private:
  std::string saved_;
  bool on_ = false;
};

TEST(FreehandPivotText, WrittenAndReadInTheCNumericLocaleAndBadPiecesKeepTheirValue) {
  CheckPivotTexts();
  DecimalCommaLocale german;
  if (!german.on()) {
    // With a locale compiled into the build tree, failing to load it is a test failure; the skip
    // is only for builds that have none.
    ASSERT_STREQ(KV_TEST_LOCPATH, "") << "the build tree's German locale did not load";
    KV_SKIP_MISSING("no German locale to compile or load");
  }
  CheckPivotTexts();
}

class FreehandPivot : public GeoWindowTest {
 protected:
  void SetUp() override {
    GeoWindowTest::SetUp();
    ASSERT_TRUE(LoadAttributes(nullptr, 0, nullptr, 0));
  }
  void TearDown() override {
    // The store is freed before the base fixture tears down, the reverse of the order in SetUp.
    FreeAttStore();
    GeoWindowTest::TearDown();
  }
};

TEST_F(FreehandPivot, TheOffsetIsKeptOnTheCoordinateSystemsAttributeList) {
  trMatrix m;
  const int16_t cs = NewCSFromMatrix(m, 1, "pivot test");
  ASSERT_GT(cs, 0);
  const int32_t key = EnsureFreehandAttrKey();
  ASSERT_GE(key, 0);
  EXPECT_EQ(EnsureFreehandAttrKey(), key) << "made once";
  TPt3d p{9, 8, 7};
  // An index of -1 leaves the system without a list, so both storing and reading must refuse.
  SetCSAttrSetIndex(cs, -1);
  EXPECT_FALSE(StoreFreehandPivot(cs, key, TPt3d{1, 2, 3})) << "no attribute list";
  EXPECT_FALSE(ReadFreehandPivot(cs, key, &p));
  SetCSAttrSetIndex(cs, NewAttList());
  EXPECT_FALSE(ReadFreehandPivot(cs, key, &p)) << "no attribute yet";
  EXPECT_FALSE(StoreFreehandPivot(cs, -1, TPt3d{1, 2, 3})) << "no definition";
  ASSERT_TRUE(StoreFreehandPivot(cs, key, TPt3d{1.5, -2, 0.25}));
  // A null target is allowed and merely asks whether a pivot is there.
  ASSERT_TRUE(ReadFreehandPivot(cs, key, nullptr));
  ASSERT_TRUE(ReadFreehandPivot(cs, key, &p));
  ExpectNear(p, TPt3d{1.5, -2, 0.25}, 0, "read back");
  char text[64] = {};
  ASSERT_TRUE(GetAttrText(FindAttrDef(GetAttrSet(GetCSAttrSetIndex(cs)), key), text, sizeof text));
  EXPECT_STREQ(text, "C:1.500000,-2.000000,0.250000;");
  // Stored again, the one attribute takes the new text; an empty text reads as none.
  ASSERT_TRUE(StoreFreehandPivot(cs, key, TPt3d{4, 5, 6}));
  EXPECT_EQ(GetAttListCount(GetAttrSet(GetCSAttrSetIndex(cs))), 1);
  SetAttrText(FindAttrDef(GetAttrSet(GetCSAttrSetIndex(cs)), key), "");
  EXPECT_FALSE(ReadFreehandPivot(cs, key, &p));
  FreeCSRecord(cs);
}

TEST_F(FreehandPivot, ABadPieceOfTheStoredTextKeepsItsValueUnderAGermanLocale) {
  DecimalCommaLocale german;
  if (!german.on()) {
    ASSERT_STREQ(KV_TEST_LOCPATH, "") << "the build tree's German locale did not load";
    KV_SKIP_MISSING("no German locale to compile or load");
  }
  trMatrix m;
  const int16_t cs = NewCSFromMatrix(m, 1, "pivot test");
  ASSERT_GT(cs, 0);
  const int32_t key = EnsureFreehandAttrKey();
  ASSERT_GE(key, 0);
  SetCSAttrSetIndex(cs, NewAttList());
  // The text is set directly, because StoreFreehandPivot would only write well-formed numbers. The
  // middle piece cannot be read, so y keeps its 8.
  ASSERT_TRUE(SetAttrText(AddAttribute(GetAttrSet(GetCSAttrSetIndex(cs)), key), "C:1.5,abc,2;"));
  TPt3d p{9, 8, 7};
  ASSERT_TRUE(ReadFreehandPivot(cs, key, &p));
  ExpectNear(p, TPt3d{1.5, 8, 2}, 0, "read under the German locale");
  // Written there too, the text keeps its decimal points.
  ASSERT_TRUE(StoreFreehandPivot(cs, key, TPt3d{0.5, -1.25, 3}));
  char text[64] = {};
  ASSERT_TRUE(GetAttrText(FindAttrDef(GetAttrSet(GetCSAttrSetIndex(cs)), key), text, sizeof text));
  EXPECT_STREQ(text, "C:0.500000,-1.250000,3.000000;");
  FreeCSRecord(cs);
}

TEST(FreehandTurns, RotationsAboutAnAxisThroughAPointMatchRodrigues) {
  struct Case {
    TPt3d axis;
    double angle;
    TPt3d centre;
  } cases[] = {
      {{0, 0, 1}, 90, {1, 0, 0}}, {{1, 1, 0}, 30, {2, -1, 5}}, {{0.3, -0.4, 0.87}, 143, {-3, 2, 1}},
      {{0, 2, 0}, -60, {0, 0, 0}}, {{1, 0, 0}, 180, {0, 1, 1}},
  };
  for (const Case& c : cases) {
    trMatrix m;
    RotationAboutAxisThrough(c.axis, c.angle, c.centre, m);
    // The centre itself is among the points: it lies on the axis and must come back unmoved.
    for (TPt3d p : {TPt3d{0, 0, 0}, TPt3d{2, 0, 0}, TPt3d{1, -4, 3}, c.centre}) {
      TPt3d q = p;
      TransformPos(q, m);
      ExpectNear(q, Rodrigues(p, c.axis, c.angle, c.centre), 1e-9, "turned point");
    }
    // Read back: the angle and the axis (its sign free at a half turn).
    double angle = -1;
    TPt3d axis;
    MatrixToAxisAngle(m, &angle, &axis);
    const double want = std::fabs(c.angle);
    EXPECT_NEAR(angle, want, 1e-6) << c.angle;
    // The angle is read back without a sign, so a negative turn appears as a positive one about
    // the opposite axis: -60 about (0, 2, 0) comes back as 60 about (0, -1, 0).
    const TPt3d n = c.axis * ((c.angle < 0 ? -1 : 1) / Length(c.axis));
    if (want < 179.999)
      ExpectNear(axis, n, 1e-6, "axis");
    else
      EXPECT_NEAR(std::fabs(Dot(axis, n)), 1, 1e-6);
  }
  trMatrix identity;
  double angle = -1;
  TPt3d axis;
  MatrixToAxisAngle(identity, &angle, &axis);
  // Without a turn no axis is defined; X is the expected fallback.
  EXPECT_EQ(angle, 0);
  ExpectNear(axis, TPt3d{1, 0, 0}, 0, "no turn");
}

TEST(FreehandTurns, ARingDragTurnsOnlyBeyondTenPixelsOfThePressPoint) {
  const Point press{100, 100};  // (v, h)
  TPt3d axis;
  double sine = -1;
  EXPECT_FALSE(TrackballTurn(press, Point{100, 110}, Point{100, 130}, &axis, &sine)) << "A at 10";
  // Both points must be beyond the limit: here A is 30 pixels away, but B is 7 off in each
  // direction, about 9.9.
  EXPECT_FALSE(TrackballTurn(press, Point{130, 100}, Point{107, 107}, &axis, &sine)) << "B within 10";
  // A 20 right of P, B 20 above it: R = 40; A = (0.5, 0, sqrt 0.75), B = (0, 0.5, sqrt 0.75).
  ASSERT_TRUE(TrackballTurn(press, Point{100, 120}, Point{80, 100}, &axis, &sine));
  const double r = std::sqrt(0.75);
  ExpectNear(axis, TPt3d{0.5 * r, 0.5 * r, -0.25}, 1e-12, "B x A");
  // The sine is the length of B x A for unit vectors: 0.1875 + 0.1875 + 0.0625 = 0.4375 under the
  // root.
  EXPECT_NEAR(sine, std::sqrt(0.4375), 1e-12);
  struct Snap {
    TPt3d axis;
    int which;
    TPt3d want;
  } snaps[] = {
      {{0.2, -0.9, 0.1}, 0, {1, 0, 0}}, {{0.2, -0.9, 0.1}, 1, {0, -1, 0}},
      {{0.2, -0.9, -0.1}, 2, {0, 0, -1}}, {{0, 0, 0}, 2, {0, 0, 1}},
  };
  // Only the sign of the chosen component counts, not its size: 0.2 at index 0 gives +X although y
  // is larger. A zero component counts as positive.
  for (const Snap& s : snaps) ExpectNear(SnapAxisToCSAxis(s.axis, s.which), s.want, 0, "snap");
}

}  // namespace
