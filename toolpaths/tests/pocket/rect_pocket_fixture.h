#pragma once
// A part whose pocket process runs on a 30 x 20 rectangle with two rectangular islands, cut by a
// flat end mill of radius kR as tool kTool, with the pocket creator installed. The fixture for the
// whole-operation pocket tests, which judge the toolpath against PocketArea with Boost.Geometry.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "document/op_services.h"
#include "document/opcreate/creation_run.h"
#include "document/opcreate/creation_state.h"
#include "document/opcreate/process_geometry.h"
#include "pathdata/elements/feature.h"
#include "toolpaths/pocket/link_seams.h"
#include "toolpaths/pocket/pocket_creation.h"
#include "tools/tests/tool_test_support.h"
#include "toolpaths/tests/holes/holes_test_support.h"
#include "toolpaths/tests/pocket/boost_areas.h"
#include "toolpaths/tests/pocket/engine_env.h"

namespace pockettest {

inline constexpr double kR = PocketEngineEnv::kToolRadius;
inline constexpr int16_t kTool = 3;

struct Rect {
  double x, y, w, h;
};

// The outer rectangle first, then the islands; each counter-clockwise at height 0.
class RectItems : public CProcGeo {
 public:
  std::vector<Rect> rects;
  int32_t GetCount() const override { return int32_t(rects.size()); }
  CPath& GetPath(int32_t i, CPath& out) override {
    TPt3d c[4];
    Corners(rects[size_t(i)], c);
    for (int k = 0; k < 4; ++k) out.append(LineSegment(c[k], c[(k + 1) % 4]));
    return out;
  }
  bool GetStartPt(int32_t i, TPt3d& p) override {
    TPt3d c[4];
    Corners(rects[size_t(i)], c);
    p = c[0];
    return true;
  }
  static void Corners(const Rect& r, TPt3d (&c)[4]) {
    c[0] = {r.x, r.y, 0};
    c[1] = {r.x + r.w, r.y, 0};
    c[2] = {r.x + r.w, r.y + r.h, 0};
    c[3] = {r.x, r.y + r.h, 0};
  }
};

inline std::shared_ptr<RectItems> gItems;

inline void ItemsBuilder(int16_t, std::shared_ptr<CProcGeo>& primary, std::shared_ptr<CProcGeo>&) {
  primary = gItems;
}

inline Ring RingOf(const Rect& r) {
  Ring ring;
  for (const auto& [x, y] : {std::pair{r.x, r.y}, {r.x, r.y + r.h}, {r.x + r.w, r.y + r.h}, {r.x + r.w, r.y},
                             {r.x, r.y}})
    bg::append(ring, Pt(x, y));
  return ring;
}

// The pocket as an area: the outer rectangle less the islands.
inline Area PocketArea(const std::vector<Rect>& rects) {
  Poly p;
  p.outer() = RingOf(rects[0]);
  for (size_t i = 1; i < rects.size(); ++i) {
    Ring hole = RingOf(rects[i]);
    bg::reverse(hole);
    p.inners().push_back(hole);
  }
  bg::correct(p);
  Area a;
  a.push_back(p);
  return a;
}

class RectPocketTest : public holetest::HolePartTest {
 protected:
  void SetUp() override {
    HolePartTest::SetUp();
    qvi_SetSilent(1);
    PocketLinkSeams::Get() = {};
    tooltest::BeginToolEnv();
    tooltest::SetPart(true, true);
    qvi_SetSilent(1);
    // The process's tool: a flat end mill of radius R.
    tooltest::Place<tooltest::FlatEndMill>(kTool)->SetRad(kR);
    env_ = std::make_unique<PocketEngineEnv>();
    // The full radius down to the tip (the environment puts the hooks back).
    OpServiceHooks ops = GetOpServiceHooks();
    ops.getMTlRadAtZero = [](int32_t) { return kR; };
    SetOpServiceHooks(ops);
    gItems = std::make_shared<RectItems>();
    gItems->rects = {{0, 0, 30, 20}, {5, 6, 6, 8}, {18, 5, 5, 5}};
    saved_builder_ = SetProcessGeometryBuilder(ItemsBuilder);
    ClearOpCreators();
    InstallPocketOpCreator();
  }
  void TearDown() override {
    ClearOpCreators();
    SetProcessGeometryBuilder(saved_builder_);
    gItems.reset();
    env_.reset();
    PocketLinkSeams::Get() = {};
    tooltest::EndToolEnv();
    HolePartTest::TearDown();
  }

  std::unique_ptr<PocketEngineEnv> env_;
  ProcessGeometryBuilder saved_builder_ = nullptr;
};

}  // namespace pockettest
