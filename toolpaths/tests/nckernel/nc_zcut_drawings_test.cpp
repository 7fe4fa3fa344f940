// The developer drawings of the level cut: each display switch draws through the kernel's debug
// door while the Z cut runs, and the cut's result is the same to the last bit with the switch
// on or off. The bodies are chosen so that every stage the switches show is reached: crossings
// between loops (two blocks closer than the cutter's reach), crossings of a loop with itself (a
// star's notches under a ball), crease edges and knobs (the blocks' convex edges and corners),
// wall facets (a sphere cut below its equator) and silhouettes (the same sphere under the older
// blend).
#include <cstring>
#include <string>
#include <vector>

#include "pathdata/elements/feature.h"
#include "toolpaths/nckernel/debug_feature.h"
#include "toolpaths/nckernel/nc_cleanup.h"
#include "toolpaths/nckernel/nc_tess_zcut.h"
#include "toolpaths/solidsupport/z_getters.h"
#include "toolpaths/tests/nckernel/zcut_test_support.h"

namespace {

using namespace zcuttest;

int gDrawn = 0;
void Count(const CFeature&) { ++gDrawn; }

// One body cut under one set of switches.
struct Body {
  const char* name;
  const char* switches;  // the path the body is prepared and cut under
  int cutter;            // 0 FLAT, 1 BALL
  std::vector<double> levels;
};

enum { kBlocks, kStar, kWalls, kSilhouette, kBodyCount };

const Body kBodies[kBodyCount] = {
    {"two blocks", "/PART/_VXQ_DEBUG/", 0, {8, 5}},
    {"star", "/PART/_VXQ_DEBUG/", 1, {6, 3}},
    {"sphere walls", "/PART/_VXQ_DEBUG/", 1, {-4, -8}},
    {"sphere silhouette", "/PART/_VXQ_DEBUG/OLDBLEND/", 1, {-4, -8}},
};

bi::MeshBodySpec Merged(bi::MeshBodySpec a, const bi::MeshBodySpec& b) {
  const int points = int(a.points.size()), faces = int(a.faces.size());
  a.points.insert(a.points.end(), b.points.begin(), b.points.end());
  for (std::array<int, 3> t : b.triangles) {
    for (int& i : t) i += points;
    a.triangles.push_back(t);
  }
  a.normals.insert(a.normals.end(), b.normals.begin(), b.normals.end());
  for (int f : b.triangleFace) a.triangleFace.push_back(f + faces);
  a.faces.insert(a.faces.end(), b.faces.begin(), b.faces.end());
  return a;
}

bi::MeshBodySpec BodyMesh(int body) {
  switch (body) {
    case kBlocks:
      return Merged(bi::MeshBlock({0, 0, 0}, {10, 10, 10}), bi::MeshBlock({11, 2, 0}, {21, 8, 10}));
    case kStar: {
      Poly star;
      for (int i = 0; i < 10; ++i) {
        const double a = 2 * M_PI * i / 10, r = i % 2 ? 5 : 12;
        star.push_back({r * std::cos(a), r * std::sin(a)});
      }
      return bi::MeshPrism(OnPlane(star), 0, 10);
    }
    default:
      return GroupedByFace(bi::MeshSphereCap({0, 0, 1}, 20, -10, 12, 32));
  }
}

// Every number of the result that a drawing could disturb.
std::vector<double> Signature(const NC_LoopGroups& out) {
  std::vector<double> s;
  for (const auto& g : out) {
    s.push_back(g ? g->z : -1e300);
    if (!g) continue;
    for (const NC_Loop* l : LiveLoops(g.get())) {
      s.push_back(l->count);
      s.push_back(l->direction);
      for (int32_t i = 0; i < l->count; ++i) {
        const NC_Feature* f = &l->features[i];
        const TPt3d a = NC_Feature_Start(f), b = NC_Feature_End(f);
        for (double v : {double(NC_Feature_Type(f)), a.x, a.y, a.z, b.x, b.y, b.z, double(f->state)}) s.push_back(v);
        if (NC_Feature_IsArc(f)) s.push_back(NC_Feature_Radius(f));
      }
    }
  }
  return s;
}

struct SwitchCase {
  const char* keyword;
  int body;  // a body on which the switch must draw
};

class ZCutDrawings : public ZCutFixture, public ::testing::WithParamInterface<SwitchCase> {
 protected:
  void SetUp() override {
    ZCutFixture::SetUp();
    saved_ = SetDebugFeatureSink(Count);
  }
  void TearDown() override {
    SetDebugFeatureSink(saved_);
    ZCutFixture::TearDown();
  }
  // The drawings the keyword adds to the body's cut; the result must not move.
  int Added(int body, const char* keyword) {
    const Body& b = kBodies[body];
    SCOPED_TRACE(b.name);
    Switches(b.switches);
    NC_Tess* t = Prepare(BodyMesh(body), b.cutter == 1 ? Cutter(1, 3, 3, 0) : Cutter(0, 3, 0, 0), -11, 0.01);
    if (!t) return -1;
    const auto cut = [&](int* drawn) {
      CNonPartZGetter getter(b.levels, 0.01);
      NC_LoopGroups out;
      gDrawn = 0;
      EXPECT_EQ(NC_Tess_ZCut_2(t, getter, out), 0);
      *drawn = gDrawn;
      return Signature(out);
    };
    int before = 0, after = 0;
    const std::vector<double> plain = cut(&before);
    Switches((std::string(b.switches) + keyword + "/").c_str());
    const std::vector<double> shown = cut(&after);
    EXPECT_EQ(plain, shown) << keyword << " changed the result";
    EXPECT_FALSE(plain.empty());
    EXPECT_FALSE(NC_SegmentDrawing().pieces || NC_SegmentDrawing().loops);  // lowered after the cut
    return after - before;
  }
  DebugFeatureSink saved_ = nullptr;
};

TEST_P(ZCutDrawings, TheSwitchDrawsAndTheResultStays) {
  const SwitchCase c = GetParam();
  int total = 0;
  for (int body = 0; body < kBodyCount; ++body) {
    const int added = Added(body, c.keyword);
    if (body == c.body) EXPECT_GT(added, 0) << c.keyword << " drew nothing on " << kBodies[body].name;
    total += added;
  }
  EXPECT_GT(total, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Switches, ZCutDrawings,
    ::testing::Values(
        // The level cut: the raw loop after each source, the chains, the accepted group.
        SwitchCase{"SHOW2_C", kBlocks}, SwitchCase{"SHOW3_X", kWalls}, SwitchCase{"SHOW2_D", kBlocks},
        SwitchCase{"SHOW2_E", kBlocks}, SwitchCase{"SHOW2_F", kSilhouette}, SwitchCase{"SHOW2_G", kBlocks},
        SwitchCase{"SHOW2_H", kBlocks}, SwitchCase{"SHOW_O", kBlocks},
        // The clean-up's first half, stage by stage.
        SwitchCase{"SHOW_A", kBlocks}, SwitchCase{"SHOW_B", kBlocks}, SwitchCase{"SHOW_C", kBlocks},
        SwitchCase{"SHOW_F", kBlocks}, SwitchCase{"SHOW_L", kBlocks}, SwitchCase{"SHOW2_K", kBlocks},
        SwitchCase{"SHOW_K", kBlocks}, SwitchCase{"SHOW4_K", kBlocks}, SwitchCase{"SHOW_M", kBlocks},
        // The self-crossing removal's smoothing stages (its crossing markers are shown on a figure
        // eight by hand, where a crossing is sure).
        SwitchCase{"SHOW_D", kStar}, SwitchCase{"SHOW_G", kStar}, SwitchCase{"SHOW_H", kStar},
        SwitchCase{"SHOW_I", kStar}, SwitchCase{"SHOW_J", kStar}, SwitchCase{"SHOW_Q", kStar},
        // The crossings between loops and the pieces they leave.
        SwitchCase{"SHOW_U", kBlocks}, SwitchCase{"SHOW_T", kBlocks}, SwitchCase{"SHOW_R", kBlocks},
        SwitchCase{"SHOW_S", kBlocks}, SwitchCase{"SHOW3_H", kBlocks},
        // The chaining of pieces into loops.
        SwitchCase{"SEGMENT2", kBlocks}, SwitchCase{"SEGMENT3", kBlocks}, SwitchCase{"SHOW3_E", kBlocks},
        SwitchCase{"SHOW3_F", kBlocks}, SwitchCase{"SHOW2_X", kBlocks}, SwitchCase{"SHOW3_B", kBlocks},
        SwitchCase{"SHOW2_T", kBlocks}, SwitchCase{"SHOW2_U", kBlocks}, SwitchCase{"SHOW2_V", kBlocks},
        SwitchCase{"SHOW2_W", kBlocks}),
    [](const ::testing::TestParamInfo<SwitchCase>& info) { return std::string(info.param.keyword); });

}  // namespace
