// Boundaries as the engine's script text.
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "toolpaths/adv3d/adv3d_boundary_script.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <sstream>

namespace {

constexpr double kPi = 3.14159265358979323846;

CFeature Line(TPt3d a, TPt3d b) {
  CFeature f;
  f.set_type(kFeatLine);
  f.set_start(a);
  f.set_end(b);
  return f;
}

// An arc about c from angle a0 to a1, in degrees; direction 1 is counter-clockwise and 0
// clockwise. Radius 5 from 0 to 90 about the origin runs from (5, 0) to (0, 5). Equal angles put
// the end on the start, which stands for a full circle.
CFeature Arc(TPt3d c, double r, double a0, double a1, int32_t direction) {
  CFeature f;
  f.set_type(kFeatCircle);
  f.set_start({c.x + r * std::cos(a0 * kPi / 180), c.y + r * std::sin(a0 * kPi / 180), c.z});
  f.set_end({c.x + r * std::cos(a1 * kPi / 180), c.y + r * std::sin(a1 * kPi / 180), c.z});
  FeatCircle& fc = f.u.std_feat.feat_type.acircle;
  fc.radius = r;
  fc.centre[0] = c.x;
  fc.centre[1] = c.y;
  fc.centre[2] = c.z;
  fc.direction = direction;
  return f;
}

std::vector<CFeature> Square(double s) {
  return {Line({0, 0, 0}, {s, 0, 0}), Line({s, 0, 0}, {s, s, 0}), Line({s, s, 0}, {0, s, 0}),
          Line({0, s, 0}, {0, 0.001, 0})};  // ends within the closing tolerance of the start
}

// The index list of a script: the numbers after "[i: " up to "],".
std::vector<long> Indices(const std::string& text) {
  // std::stol stops at the comma or bracket, so "4]," gives 4. The loop has to end at the bracket,
  // because the next word is the closing argument, on which stol would throw.
  std::vector<long> out;
  const size_t from = text.find("[i: ");
  std::istringstream in(text.substr(from + 4));
  std::string tok;
  while (in >> tok) {
    out.push_back(std::stol(tok));
    if (tok.find(']') != std::string::npos) break;
  }
  return out;
}

// Sets the part's units for one test and puts the old ones back on every way out, a failed
// assertion included. The member is initialised before the constructor's body runs, so it holds
// the units from before the change.
struct Units {
  bool was = PartUnitsInches();
  explicit Units(bool inches) { SetPartUnits(inches); }
  ~Units() { SetPartUnits(was); }
};

}  // namespace

TEST(Adv3DBoundaryScript, ClosedSquareIsExactlyTheEntityText) {
  Units mm(false);
  const std::string d(16, ' ');
  // The last point is written as exactly 0, 0 although the square ends at y 0.001: an end within
  // the tolerance takes the start's coordinates.
  const std::string want = "// 2D boundary\n"
                           "  entity ekBoundary3 = Create2DBoundary(\n" +
                           d + "[r: 0.000000, 0.000000,\n" + d + "    10.000000, 0.000000,\n" + d +
                           "    10.000000, 10.000000,\n" + d + "    0.000000, 10.000000,\n" + d +
                           "    0.000000, 0.000000],\n" + d + "[i: 0,\n" + d + "    1,\n" + d +
                           "    2,\n" + d + "    3,\n" + d + "    4],\n" + d + "true);\n\n";
  // The entity gets the counter's present value, 3, and the counter is then raised for the next
  // one.
  int32_t counter = 3;
  std::ostringstream out;
  ASSERT_TRUE(WriteBoundaryScriptEntity(out, Square(10), &counter, 0));
  EXPECT_EQ(out.str(), want);
  EXPECT_EQ(counter, 4);

  std::ostringstream closing;
  ASSERT_TRUE(WriteBoundaryScriptEntity(closing, Square(10), &counter, 1));
  // The same counter goes on, so this entity is number 4. A closing value of 1 turns the last
  // argument into false.
  EXPECT_NE(closing.str().find("ekBoundary4 ="), std::string::npos);
  EXPECT_NE(closing.str().find(d + "false);\n\n"), std::string::npos);
  EXPECT_EQ(counter, 5);

  std::ostringstream none;
  // Without elements nothing is written and no number is used up.
  EXPECT_FALSE(WriteBoundaryScriptEntity(none, {}, &counter, 0));
  EXPECT_TRUE(none.str().empty());
  EXPECT_EQ(counter, 5);
}

TEST(Adv3DBoundaryScript, ArcsAreWrittenAsCentresAndPointsSplitWhenLong) {
  Units mm(false);
  struct Case {
    const char* what;
    CFeature arc;
    std::vector<long> indices;
  };
  // Added to the index of an arc's centre to mark the direction. In {0, 1 + ccw, 2}, point 1 is
  // the centre of a counter-clockwise arc from point 0 to point 2. Each piece adds two points, a
  // centre and an end, so the three pieces of a full circle end at index 6.
  const long cw = 0x4000000, ccw = 0x5000000;
  const Case cases[] = {
      {"179 degrees is one piece", Arc({0, 0, 0}, 5, 0, 179, 1), {0, 1 + ccw, 2}},
      {"270 degrees splits at the middle", Arc({0, 0, 0}, 5, 0, 270, 1),
       {0, 1 + ccw, 2, 3 + ccw, 4}},
      {"a full clockwise circle is three pieces", Arc({0, 0, 0}, 5, 0, 0, 0),
       {0, 1 + cw, 2, 3 + cw, 4, 5 + cw, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int32_t counter = 0;
    std::ostringstream out;
    ASSERT_TRUE(WriteBoundaryScriptEntity(out, {c.arc}, &counter, 0));
    EXPECT_EQ(Indices(out.str()), c.indices);
  }
  // The full circle's points: centre, the point at 0.3, centre, the point at 0.6, centre, end.
  int32_t counter = 0;
  std::ostringstream out;
  ASSERT_TRUE(WriteBoundaryScriptEntity(out, {Arc({1, 2, 0}, 5, 0, 0, 1)}, &counter, 0));
  const std::string text = out.str();
  char at03[64], at06[64];
  // 0.3 of a turn is 0.6 pi, or 108 degrees, and 0.6 of a turn is 216 degrees. The centre (1, 2)
  // is off the origin, so a centre left out of the sum would show.
  std::snprintf(at03, sizeof at03, "%.6f, %.6f,", 1 + 5 * std::cos(0.6 * kPi),
                2 + 5 * std::sin(0.6 * kPi));
  std::snprintf(at06, sizeof at06, "%.6f, %.6f,", 1 + 5 * std::cos(1.2 * kPi),
                2 + 5 * std::sin(1.2 * kPi));
  EXPECT_NE(text.find(at03), std::string::npos) << text;
  EXPECT_NE(text.find(at06), std::string::npos) << text;
  EXPECT_NE(text.find("    1.000000, 2.000000,"), std::string::npos);
  // The circle ends where it began, at (1 + 5, 2), and the bracket shows that this is the last
  // point.
  EXPECT_NE(text.find("    6.000000, 2.000000],"), std::string::npos);
}

TEST(Adv3DBoundaryScript, InchPartsAreWrittenInMillimetresInAnyLocale) {
  Units inch(true);
  const char* had = std::setlocale(LC_NUMERIC, nullptr);
  // Copied, because a later setlocale call may overwrite the string it returned.
  const std::string saved = had ? had : "C";
  // A locale with a decimal comma, when the system has one.
  const bool comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  int32_t counter = 0;
  std::ostringstream out;
  ASSERT_TRUE(WriteBoundaryScriptEntity(out, {Line({0, 0, 0}, {1, 2, 0})}, &counter, 0));
  std::setlocale(LC_NUMERIC, saved.c_str());
  // One inch is 25.4 and two are 50.8 millimetres, with a point as decimal sign. Without the
  // German locale the test still checks the conversion.
  EXPECT_NE(out.str().find("    25.400000, 50.800000],"), std::string::npos)
      << out.str() << (comma ? " (decimal-comma locale)" : "");
}
