// Region booleans of thin slivers lying almost on one another: the images of neighbouring facets
// of a sphere in the half-plane of a spin axis, four-sided slivers a thousandth long and a fortieth
// of that wide whose corners lie a few millionths apart, so that their long edges cross near the
// corners at shallow angles. The results are measured against Boost.Geometry.
#include <gtest/gtest.h>

#include <boost/geometry.hpp>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/region_booleans.h"
#include "pathdata/tests/regions/boost_regions.h"
#include "pathdata/tests/readers_test_support.h"

namespace {

using namespace boostrgn;

struct P {
  double x, y;
};
using Loop = std::vector<P>;

// A counter-clockwise region of outer loops of lines.
CPathRgn Region(const std::vector<Loop>& loops) {
  CPathRgn r(1, 0);
  r.ensure_path();
  for (const Loop& l : loops) {
    r.begin_shape(true, true);
    for (size_t i = 0; i < l.size(); ++i) {
      const P& p = l[i];
      const P& q = l[(i + 1) % l.size()];
      r.add(readtest::Line(TPt3d{p.x, p.y, 0}, TPt3d{q.x, q.y, 0}));
    }
    r.end_shape();
  }
  return r;
}

// Two pairs of slivers, each pair mirrored through the origin.
const Loop kA1 = {{0.00090070553671717192, -0.0099724650570632116},
                  {0.0018191242475754993, -0.0098464264181662431},
                  {0.0018157252455068798, -0.0098216585602665871},
                  {0.0008973065346485527, -0.0099476971991635556}};
const Loop kA2 = {{-0.0018157252753997421, 0.0098216589108914131},
                  {-0.00089730660820340545, 0.0099476975455156241},
                  {-0.00090070561031753015, 0.0099724654034090351},
                  {-0.0018191242775138668, 0.0098464267687848241}};
const Loop kB1 = {{-0.0018216197451704369, 0.0098205689027313914},
                  {-0.0009006936958300348, 0.009947392818436613},
                  {-0.00090410434285763635, 0.0099721590754580751},
                  {-0.0018250303921980386, 0.0098453351597528535}};
const Loop kB2 = {{0.0009041043928072484, -0.0099721593215342762},
                  {0.0018250304258747825, -0.0098453349345750778},
                  {0.0018216197663505863, -0.0098205686792745689},
                  {0.00090069373328305216, -0.0099473930662337673}};


// The image of a facet at a pole, through the point where the axis pierces it, and its mirror
// image across the axis (y = 0): the two meet at that point only.
const Loop kPole = {{0.0098439908102154732, 0.0017595003984887964},
                    {0.0099817213595204957, 0},
                    {0.0099939085990190506, 0.00034899500012399549},
                    {0.0099452190548181534, 0.0010452845338732066}};
const Loop kPoleMirror = {{0.0099452190548181534, -0.0010452845338732066},
                          {0.0099939085990190506, -0.00034899500012399549},
                          {0.0099817213595204957, -0},
                          {0.0098439908102154732, -0.0017595003984887964}};


// Images of facets beside the poles, each region's two loops mirrored through the origin: at the
// far ends the loops of a pair share a short edge within the accuracy, while their long sides cross
// a hundredth of a thousandth from it, where they still lie within the accuracy of each other.
const Loop kBesidePoleA1 = {{0.0098789453742876912, 0.0014761871031059612},
                            {0.0099700074782071157, -1.3239404760274151e-05},
                            {0.0099949608840180296, -1.1713777533220025e-05},
                            {0.009903898780098605, 0.0014777127303330154}};
const Loop kBesidePoleA2 = {{-0.0099951584638853768, 1.1486272884855168e-05},
                            {-0.0098554769191875561, -0.0017729377630137314},
                            {-0.0098305531624861778, -0.0017709867755994829},
                            {-0.0099702347071839986, 1.3437260299103881e-05}};
const Loop kBesidePoleB1 = {{-0.0099392135428833343, -0.000736141498266305},
                            {-0.0098554432771459331, -0.0017729664553316022},
                            {-0.0098305244777011844, -0.0017709531410907376},
                            {-0.0099142947434385856, -0.00073412818402544041}};
const Loop kBesidePoleB2 = {{0.0098305247532669126, 0.0017709531334335138},
                            {0.0099142950202361531, 0.00073412828039383978},
                            {0.0099392138196623091, 0.0007361415948648059},
                            {0.0098554435526930686, 0.00177296644790448}};

// Merged images of two facets each, mirrored through the origin, where a corner of one region
// lies a little more than the accuracy from a corner of the other (in y; a hundredth of that in x),
// while their edges from those corners cross within the accuracy of both.
const Loop kCornersApartA1 = {{-0.0068602704053956302, -0.0072595059722890378},
                              {-0.0066297081990843764, -0.0075045998587072518},
                              {-0.0066114989582224124, -0.0074874702484597593},
                              {-0.007877104663967514, -0.0061420970146723371},
                              {-0.007895313904829478, -0.0061592266249198297},
                              {-0.0078098427865315222, -0.0062500847447101871},
                              {-0.0078175623415332879, -0.0062571957935674497},
                              {-0.0068766023091594028, -0.0072786755879236022},
                              {-0.0068582147882956411, -0.0072617374925027858}};
const Loop kCornersApartA2 = {{0.0068602623224967001, 0.0072595145387862482},
                              {0.0066297080098326319, 0.0075046000545561367},
                              {0.0066114987682551552, 0.0074874704450692544},
                              {0.0078771044732396447, 0.0061420970994862933},
                              {0.0078953137148171232, 0.0061592267089731756},
                              {0.0078098426437911324, 0.0062500847861167242},
                              {0.0078175621515433769, 0.0062571957914469107},
                              {0.0068766021191721651, 0.0072786755860981189},
                              {0.00685821459830594, 0.007261737490679974}};
const Loop kCornersApartB1 = {{-0.0078175709059145563, -0.0062574487064031657},
                              {-0.0078098034742858577, -0.0062656422714631715},
                              {-0.0066656702579890792, -0.0074725444230579266},
                              {-0.0066560143943988539, -0.0074633907445670828},
                              {-0.0065453137490390492, -0.0075783090873237239},
                              {-0.0065273087607848326, -0.0075609649125677565},
                              {-0.0077917291057983742, -0.0062483701203291196},
                              {-0.0077994277356232137, -0.0062402491316473959}};
const Loop kCornersApartB2 = {{0.0078175707159591074, 0.0062574487098080167},
                              {0.0078097605778223314, 0.0062656873231202058},
                              {0.0066656700667123902, 0.0074725442506304567},
                              {0.0066560144176797988, 0.0074633907742033996},
                              {0.0065453135556056367, 0.0075783092971198522},
                              {0.0065273085707306545, 0.0075609651188559028},
                              {0.0077916862116418698, 0.0062484151695631502},
                              {0.0077994275469202871, 0.0062402491337310087}};

// Merged images of two facets each, mirrored through the origin, where a short edge of one region
// lies within a fiftieth of the accuracy of a short edge of the other, the two running the same
// way, while the long edges leaving its ends run within the accuracy of each other for a while.
const Loop kSharedEdgeA1 = {{-0.0018349094640981278, -0.0098214267577325567},
                            {-0.0014127222267615934, -0.0099132092306068835},
                            {-0.0014074113398598299, -0.0098887798532035047},
                            {-0.0028251684395891288, -0.0095805629270614111},
                            {-0.0028304793264908924, -0.0096049923044647899},
                            {-0.0025495152699576491, -0.009666073203215093},
                            {-0.0025530935987805544, -0.0096819778360253215},
                            {-0.0018396491439220031, -0.0098424932585958209}};
const Loop kSharedEdgeA2 = {{0.001834909369268081, 0.0098214267861777768},
                            {0.0014127222110079034, 0.0099132092303581883},
                            {0.0014074113247417048, 0.0098887798528166388},
                            {0.0028251685992321572, 0.009580562927310108},
                            {0.0028304794854983554, 0.0096049923048516575},
                            {0.0025495154417735344, 0.0096660731931622959},
                            {0.0025530938153922027, 0.0096819780317731943},
                            {0.0018396490835524912, 0.0098424934490779388}};
const Loop kSharedEdgeB1 = {{-0.0028304759766801489, -0.0096049977368494518},
                            {-0.0028185620079277827, -0.0096075834337586725},
                            {-0.0014057877450968346, -0.0099141988127945686},
                            {-0.0014055737702078144, -0.0099132128928545761},
                            {-0.0013919528201844292, -0.0099161591053402061},
                            {-0.0013866675428644186, -0.0098917241745310018},
                            {-0.0028132682045167428, -0.0095831503471435816},
                            {-0.002825173648468105, -0.0095805665003778403}};
const Loop kSharedEdgeB2 = {{0.002830469454321798, 0.0096050081146437285},
                            {0.0028179506272960966, 0.0096077159332768423},
                            {0.0014057877924027044, 0.0099141990577836445},
                            {0.0014055737109367264, 0.0099132126482043888},
                            {0.0013919527414304811, 0.0099161588599344791},
                            {0.001386667472627226, 0.0098917239272831026},
                            {0.0028126568244738409, 0.0095832828465312863},
                            {0.0028251738032592337, 0.0095805662739996047}};

// The loop begun at its vertex k.
Loop StartingAt(const Loop& l, size_t k) {
  Loop out(l.begin() + std::ptrdiff_t(k), l.end());
  out.insert(out.end(), l.begin(), l.begin() + std::ptrdiff_t(k));
  return out;
}

class SliverRegionBooleans : public readtest::PathDocFixture {};

// The accuracy the spin images are united at: a hundredth of the facet tolerance, reckoned as they
// reckon it (the pair sharing a short edge is only at fault one rounding above 2.5e-7).
constexpr double kAccuracy = 2.5e-5 * 0.01;

using BLine = bg::model::linestring<BPt>;

std::vector<BLine> Boundaries(const BMulti& m) {
  std::vector<BLine> out;
  for (const BPoly& p : m) {
    out.emplace_back(p.outer().begin(), p.outer().end());
    for (const auto& in : p.inners()) out.emplace_back(in.begin(), in.end());
  }
  return out;
}

// The largest distance from a vertex of one boundary to the other, both ways.
double VertexDistance(const BMulti& x, const BMulti& y) {
  double worst = 0;
  for (const auto& [from, to] : {std::pair{&x, &y}, std::pair{&y, &x}}) {
    const std::vector<BLine> lines = Boundaries(*to);
    for (const BLine& l : Boundaries(*from))
      for (const BPt& p : l) {
        double d = HUGE_VAL;
        for (const BLine& m : lines) d = std::min(d, double(bg::distance(p, m)));
        worst = std::max(worst, d);
      }
  }
  return worst;
}

double Perimeter(const BMulti& m) {
  double s = 0;
  for (const BLine& l : Boundaries(m)) s += bg::length(l);
  return s;
}

// Each union has Boost's loops and keeps to them within the accuracy: a sliver of one operand that
// stands out of the other by less than the accuracy may be taken as lying on it.
TEST_F(SliverRegionBooleans, UnionOfOverlappingSliversAgreesWithBoost) {
  XAccuracyScope accuracy(kAccuracy);
  const struct {
    const char* name;
    std::vector<Loop> a, b;
  } cases[] = {
      {"one pair", {kA1}, {kB2}},
      {"the mirrored pair", {kA2}, {kB1}},
      {"both pairs", {kA1, kA2}, {kB1, kB2}},
      {"a pole's image and its mirror image", {kPole}, {kPoleMirror}},
      {"beside a pole", {kBesidePoleA2}, {kBesidePoleB1}},
      {"beside both poles", {kBesidePoleA1, kBesidePoleA2}, {kBesidePoleB1, kBesidePoleB2}},
      {"corners just over the accuracy apart", {kCornersApartA1}, {kCornersApartB1}},
      {"corners just over the accuracy apart, mirrored too", {kCornersApartA1, kCornersApartA2},
       {kCornersApartB1, kCornersApartB2}},
      {"a short edge shared", {kSharedEdgeA1}, {kSharedEdgeB1}},
      {"a short edge shared, the mirror pair", {kSharedEdgeA2}, {kSharedEdgeB2}},
      {"a short edge shared, the mirror pair begun on the stretch", {kSharedEdgeA2}, {StartingAt(kSharedEdgeB2, 6)}},
      {"a short edge shared, mirrored too", {kSharedEdgeA1, kSharedEdgeA2}, {kSharedEdgeB1, kSharedEdgeB2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CPathRgn a = Region(c.a), b = Region(c.b);
    const BMulti ba = ToBoost(a, 1e-9), bb = ToBoost(b, 1e-9);
    RgnBoolStatus status;
    CPathRgn out;
    BMulti want;
    RunBoolean(kUnion, a, b, ba, bb, out, want, status);
    EXPECT_EQ(status.error, 0);
    EXPECT_TRUE(LoopsClosed(out));
    ASSERT_EQ(out.shape_count(), int32_t(want.size()));
    const BMulti got = ToBoost(out, 1e-9);
    EXPECT_LE(VertexDistance(got, want), kAccuracy * 1.001);
    EXPECT_NEAR(bg::area(got), bg::area(want), kAccuracy * Perimeter(want) / 2);
  }
}

}  // namespace
