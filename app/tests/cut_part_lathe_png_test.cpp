// A turned part end to end: make_view_part makes the part on the shipped 2-axis lathe (a bar of
// radius 0.5 from z -1.5 to 0 as the initial stock outline, a square insert and one turning
// operation, "cut-part-lathe"), the built program renders it headless with "-png -render", and
// the picture is compared with its golden. The logged stock volume is checked against the
// insert's sweep along the feeds clipped to the bar (boost.geometry), revolved in 32 sectors.
// The part turned by created operations is also rendered in half section, the section state
// set as the user sets it (make_view_part "render-cut"), against half its volume and the rows
// the uncut part shows below the axis.
#include <gtest/gtest.h>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>

#include "app/tests/program_run.h"
#include "app/tests/view_part_suite.h"
#include "display/tests/support/image_compare.h"
#include "platform/png_codec.h"

namespace {

namespace bg = boost::geometry;
using BPoint = bg::model::d2::point_xy<double>;
using BPolygon = bg::model::polygon<BPoint>;
using BMulti = bg::model::multi_polygon<BPolygon>;

constexpr double kPi = 3.14159265358979323846;

class CutPartLathePng : public ViewPartSuite {
 protected:
  static void SetUpTestSuite() { MakeViewPart("kv-cutlathe", "part.kvx", "cut-part-lathe"); }
};

TEST_F(CutPartLathePng, ATurnedGrooveLeavesTheBarItsToolSweepsAndTheGoldenShows) {
  const std::string out = *root_ + "lathe.png";
  DecodedPNG img;
  double volume = 0;
  RenderCutPart({}, out, &img, &volume);
  if (HasFatalFailure()) return;
  // The square insert of side 0.5 stands on its corner, its corners rounded by the new insert's
  // nose radius of 1/32 and the tool's point at the centre of the nose that leads along the
  // spindle: the centres of its four noses form a diamond of half-diagonal (0.5 - 2r) / sqrt(2)
  // about the tip's radius, and the insert is that diamond widened by r all round.
  const double nose = 1.0 / 32, h = (0.5 - 2 * nose) / std::sqrt(2.0);
  const double centres[][2] = {{0, 0}, {h, h}, {2 * h, 0}, {h, -h}};
  struct Leg {
    double z0, r0, z1, r1;
  } const feeds[] = {{-0.4, 0.9, -0.4, 0.35}, {-0.4, 0.35, -1.0, 0.35}, {-1.0, 0.35, -1.0, 0.9}};
  BMulti sweep;
  for (const Leg& l : feeds) {
    bg::model::multi_point<BPoint> mp;
    for (const auto& c : centres) {
      for (int k = 0; k < 64; ++k) {
        const double a = 2 * kPi * k / 64, dz = c[0] + nose * std::cos(a), dr = c[1] + nose * std::sin(a);
        mp.emplace_back(l.z0 + dz, l.r0 + dr);
        mp.emplace_back(l.z1 + dz, l.r1 + dr);
      }
    }
    BPolygon hull;
    bg::convex_hull(mp, hull);
    BMulti next;
    bg::union_(sweep, hull, next);
    sweep.swap(next);
  }
  BPolygon bar;
  bg::read_wkt("POLYGON((-1.5 0,-1.5 0.5,0 0.5,0 0,-1.5 0))", bar);
  BMulti cut;
  bg::intersection(sweep, bar, cut);
  BPoint centroid;
  bg::centroid(cut, centroid);
  const double polygon = 16 * std::sin(2 * kPi / 32);
  const double removed = 2 * polygon * bg::area(cut) * centroid.y();
  const double full = polygon * 0.25 * 1.5;
  EXPECT_NEAR(full - volume, removed, 0.02 * removed);
  EXPECT_EQ(kvimage::CompareWithGolden(img, "cut_part_lathe_front_400x400.png", {0, 0}), "");
}

// The bar threaded: a square insert of side 0.1 standing on its corner, two passes (tip at
// radius 0.48, then 0.46) of lead 0.2 from z 0.2, clear of the face, to -0.95, each left by a
// rapid straight out, which after a thread sweeps nothing.
class CutPartLatheThreadPng : public ViewPartSuite {
 protected:
  static void SetUpTestSuite() { MakeViewPart("kv-cutthread", "part.kvx", "cut-part-lathe-thread"); }
};

TEST_F(CutPartLatheThreadPng, AThreadLeavesTheBarItsInsertsHelixMissesAndTheGoldenShows) {
  const std::string out = *root_ + "thread.png";
  DecodedPNG img;
  double volume = 0;
  RenderCutPart({}, out, &img, &volume);
  if (HasFatalFailure()) return;
  // The oracle: at a turn u (0..1) of the stock the insert stands at every 0.2 (u + k) along
  // the move, k = 0, 1, ... (5.75 turns); the section there is the union of those diamonds of
  // both passes clipped to the bar, and the removed volume is the 32-gon revolve of the
  // sections averaged over the turn, 2 x polygon / n x the sum of area x mean radius.
  const double h = 0.1 / std::sqrt(2.0);
  BPolygon bar;
  bg::read_wkt("POLYGON((-1.5 0,-1.5 0.5,0 0.5,0 0,-1.5 0))", bar);
  const double polygon = 16 * std::sin(2 * kPi / 32);
  const int n = 256;
  double sum = 0;
  for (int j = 0; j < n; ++j) {
    const double u = (j + 0.5) / n;
    BMulti section;
    for (double r : {0.48, 0.46}) {
      for (int k = 0; 0.2 * (u + k) <= 1.15; ++k) {
        const double z = 0.2 - 0.2 * (u + k);
        BPolygon d;
        for (const auto& p : {std::pair{z, r}, {z + h, r + h}, {z + 2 * h, r}, {z + h, r - h}, {z, r}})
          bg::append(d.outer(), BPoint(p.first, p.second));
        bg::correct(d);
        BMulti next;
        bg::union_(section, d, next);
        section.swap(next);
      }
    }
    BMulti cut;
    bg::intersection(section, bar, cut);
    if (bg::area(cut) <= 0) continue;
    BPoint centroid;
    bg::centroid(cut, centroid);
    sum += bg::area(cut) * centroid.y();
  }
  const double removed = 2 * polygon * sum / n;
  const double full = polygon * 0.25 * 1.5;
  // The render's helix runs sector by sector: within 1 %, as one turn in the lathe move tests.
  EXPECT_NEAR(full - volume, removed, 0.01 * removed);
  EXPECT_EQ(kvimage::CompareWithGolden(img, "cut_part_lathe_thread_front_400x400.png", {0, 0}), "");
}

// The bar turned by the operations the program's creation run makes from a picked profile: the
// chain stands as the shape-selection tool's current list, and make_view_part
// "cut-part-lathe-created" fails unless turn roughing and the finish contour, with a round insert
// of radius 0.05, both got toolpaths (before the process list's geometry was built as a whole,
// neither found the profile). It also fails unless the program gave the new part the lathe's XY
// and turning CSs, took the unused turning CS away when the machine changed to the mill and gave
// it back on the way back to the lathe (before, nothing reconciled the part's CSs with its
// machine).
class CutPartLatheCreatedPng : public ViewPartSuite {
 protected:
  static void SetUpTestSuite() { MakeViewPart("kv-cutcreated", "part.kvx", "cut-part-lathe-created"); }
};

// The finished part of the created operations in the lathe plane (x along the spindle, y the
// radius): radius 0.3 from the face to x -0.7 and 0.4 on to the bar's end, with the fillet the
// nose of radius 0.05 leaves in the inner corner at (-0.7, 0.3).
BMulti CreatedProfile() {
  BPolygon part;
  bg::read_wkt("POLYGON((-1.5 0,-1.5 0.4,-0.7 0.4,-0.7 0.3,0 0.3,0 0,-1.5 0))", part);
  BPolygon corner, nose;
  bg::read_wkt("POLYGON((-0.7 0.3,-0.7 0.35,-0.65 0.35,-0.65 0.3,-0.7 0.3))", corner);
  for (int i = 0; i <= 720; ++i) {
    const double a = -2 * kPi * i / 720;
    bg::append(nose.outer(), BPoint(-0.65 + 0.05 * std::cos(a), 0.35 + 0.05 * std::sin(a)));
  }
  BMulti fillet, finished;
  bg::difference(corner, nose, fillet);
  bg::union_(part, fillet, finished);
  return finished;
}

// The 32-gon revolve of the finished part, 2 x polygon x area x the centroid's radius.
double CreatedVolume() {
  const BMulti finished = CreatedProfile();
  BPoint centroid;
  bg::centroid(finished, centroid);
  const double polygon = 16 * std::sin(2 * kPi / 32);
  return 2 * polygon * bg::area(finished) * centroid.y();
}

// The render resolves the profile to a pixel, 0.01 here: a band half a pixel deep along the 1.6
// of profile at a mean radius of 0.35 bounds what the revolved volume may differ by.
const double kCreatedBand = 2 * 16 * std::sin(2 * kPi / 32) * 0.005 * 1.6 * 0.35;

TEST_F(CutPartLatheCreatedPng, RoughingAndFinishingLeaveTheProfileAndTheGoldenShows) {
  const std::string out = *root_ + "created.png";
  DecodedPNG img;
  double volume = 0;
  RenderCutPart({}, out, &img, &volume);
  if (HasFatalFailure()) return;
  // The roughing's first pass runs with its top on the bar's surface, the finish pass along the
  // profile.
  EXPECT_NEAR(volume, CreatedVolume(), kCreatedBand);
  EXPECT_EQ(kvimage::CompareWithGolden(img, "cut_part_lathe_created_front_400x400.png", {0, 0}), "");
}

// The same part in half section. The cut turns the removed half onto the view's up direction
// across the spindle: seen from the front, the half above the axis goes, down to a plane a
// tenth of a margin of 100 depth units below it (the margin is 100 / (60000 / the diagonal of
// the render's reach), well under a thousandth of an inch here, a tenth of a pixel).
TEST_F(CutPartLatheCreatedPng, AHalfSectionTakesTheHalfAboveTheAxisAndTheGoldenShows) {
  DecodedPNG whole, half;
  double wholeVolume = 0, halfVolume = 0;
  RenderCutPartInSection(0, *root_ + "created-whole.png", &whole, &wholeVolume);
  if (HasFatalFailure()) return;
  RenderCutPartInSection(2, *root_ + "created-half.png", &half, &halfVolume);
  if (HasFatalFailure()) return;
  // Without a section the part is whole; any plane through the axis halves its 32-gon revolve,
  // which is symmetric about the axis, and the slab between the axis and the cut plane is at
  // most 0.001 deep across the part's section through the axis, twice the profile's area.
  EXPECT_NEAR(wholeVolume, CreatedVolume(), kCreatedBand);
  // Run this way without a section, the program draws what it draws run on its own.
  EXPECT_EQ(kvimage::CompareWithGolden(whole, "cut_part_lathe_created_front_400x400.png", {0, 0}), "");
  const double slab = 0.001 * 2 * bg::area(CreatedProfile());
  EXPECT_NEAR(halfVolume, CreatedVolume() / 2, kCreatedBand / 2 + slab);
  // At 100 pixels an inch with the axis between rows 199 and 200: every row above it is empty,
  // and the half below it is the uncut half, whose face towards the viewer the whole part shows
  // in the same rows.
  ASSERT_EQ(half.width, 400);
  ASSERT_EQ(half.height, 400);
  ASSERT_EQ(whole.rgb.size(), half.rgb.size());
  const size_t row = 3 * 400;
  for (int y = 0; y < 200; ++y) {
    const auto first = half.rgb.begin() + y * row;
    EXPECT_TRUE(std::all_of(first, first + row, [](uint8_t c) { return c == 0; })) << "row " << y;
  }
  for (int y = 200; y < 400; ++y)
    EXPECT_TRUE(std::equal(half.rgb.begin() + y * row, half.rgb.begin() + (y + 1) * row, whole.rgb.begin() + y * row))
        << "row " << y;
  // The whole part does show above the axis: the rows the section empties held its upper half.
  EXPECT_FALSE(std::all_of(whole.rgb.begin() + 160 * row, whole.rgb.begin() + 161 * row, [](uint8_t c) { return c == 0; }));
  EXPECT_EQ(kvimage::CompareWithGolden(half, "cut_part_lathe_created_half_front_400x400.png", {0, 0}), "");
}

}  // namespace

// The bar milled on the shipped mill-turn: a flat end mill of radius 0.1 in a mill operation
// in the work piece's ZX CS, square to the lathe plane, plunges at x -1.2 to 0.2 in front of
// the axis and slots to x -0.5 (the bar runs from x -1.7 to -0.2).
class CutPartMillTurnPng : public ViewPartSuite {
 protected:
  static void SetUpTestSuite() { MakeViewPart("kv-cutmillturn", "part.kvx", "cut-part-millturn"); }
};

TEST_F(CutPartMillTurnPng, AMilledSlotLeavesTheBarItsToolDiscMissesAndTheGoldenShows) {
  const std::string out = *root_ + "millturn.png";
  DecodedPNG img;
  double volume = 0;
  RenderCutPart({}, out, &img, &volume);
  if (HasFatalFailure()) return;
  // The oracle: the tool's disc |y| <= 0.1 swept 0.7 along the spindle (a band and one disc)
  // takes the bar above z 0.2, where the circle of radius 0.5 stands sqrt(0.25 - y^2) high.
  double removed = 0;
  const int n = 4000;
  for (int i = 0; i < n; ++i) {
    const double y = -0.1 + (i + 0.5) * 0.2 / n;
    const double h = std::sqrt(0.25 - y * y) - 0.2;
    removed += (0.7 + 2 * std::sqrt(0.01 - y * y)) * h * 0.2 / n;
  }
  const double polygon = 16 * std::sin(2 * kPi / 32);
  const double full = polygon * 0.25 * 1.5;
  // The 32-gon stands at most 0.0024 below the circle over the 0.3 the tool reaches: 3 %.
  EXPECT_NEAR(full - volume, removed, 0.03 * removed);
  EXPECT_EQ(kvimage::CompareWithGolden(img, "cut_part_millturn_front_400x400.png", {0, 0}), "");
}

// The same mill operation wrapped around the spindle: a flat end mill of radius 0.1 stands
// radially with its tip 0.3 from the axis at x -0.95 and goes once round the bar (a LINE of
// length pi across the flat CS at the wrap radius 0.5), then leaves radially and along the
// spindle clear of the bar.
class CutPartMillTurnWrapPng : public ViewPartSuite {
 protected:
  static void SetUpTestSuite() { MakeViewPart("kv-cutmtwrap", "part.kvx", "cut-part-millturn-wrap"); }
};

TEST_F(CutPartMillTurnWrapPng, AWrappedLineCutsARingGrooveRoundTheBarAndTheGoldenShows) {
  const std::string out = *root_ + "millturn-wrap.png";
  DecodedPNG img;
  double volume = 0;
  RenderCutPart({}, out, &img, &volume);
  if (HasFatalFailure()) return;
  // The oracle: a radial cylinder of radius 0.1 turned once about the spindle sweeps exactly the
  // ring 0.3 <= r <= 0.5, |x + 0.95| <= 0.1 (at the tool's own plane a point lies in it when its
  // radius passes the tip and its axial offset the tool's radius). In the render's 32-gon bar
  // that ring is the 32-gon annulus between the two radii, 0.2 long.
  const double polygon = 16 * std::sin(2 * kPi / 32);
  const double removed = polygon * (0.25 - 0.09) * 0.2;
  const double full = polygon * 0.25 * 1.5;
  // The turn is stamped step by step with a disc of pixels: within 3 %, as the milled slot.
  EXPECT_NEAR(full - volume, removed, 0.03 * removed);
  // Seen from the front at 100 pixels an inch with x -0.95 at column 200 and the axis at row
  // 200: the columns of the groove, 190 to 209, show the bar's core of radius 0.3 (its top row
  // 170), every other column of the bar its whole radius 0.5 (rows 150 to 249).
  ASSERT_EQ(img.width, 400);
  auto lit = [&](int x, int y) {
    const uint8_t* p = &img.rgb[3 * (size_t(y) * 400 + x)];
    return p[0] != 0 || p[1] != 0 || p[2] != 0;
  };
  for (int x = 180; x <= 220; ++x) {
    int top = -1, bottom = -1;
    for (int y = 0; y < 400; ++y)
      if (lit(x, y)) {
        if (top < 0) top = y;
        bottom = y;
      }
    const bool groove = x >= 190 && x <= 209;
    EXPECT_EQ(top, groove ? 170 : 150) << "column " << x;
    EXPECT_NEAR(bottom, groove ? 229 : 249, 1) << "column " << x;
  }
  EXPECT_EQ(kvimage::CompareWithGolden(img, "cut_part_millturn_wrap_front_400x400.png", {0, 0}), "");
}
