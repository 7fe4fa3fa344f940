// Slice runs of faceted stock through the scripted engine: the setup record the host sends (read
// back byte by byte at the offsets the engine reads), the cutter's bounds, and the slice
// manager's handling of the loop streams the engine sends back, given as tables of request
// records. Every record of a stream lies on the heap at exactly its fixed size, so a read past
// one is caught by the address sanitizer.
#include "toolpaths/adv3d/adv3d_slice.h"

#include <gtest/gtest.h>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "document/op_info.h"
#include "document/op_queries.h"
#include "document/op_services.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/regions/path_region_table.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/keys/tool_info.h"
#include "tools/part/tool_table.h"
#include "pathdata/curves/modeller_units.h"
#include "solids/bi/body_interface.h"
#include "solids/bi/testkit/testkit.h"
#include "solids/table/solid_table.h"
#include "toolpaths/adv3d/adv3d_module.h"
#include "toolpaths/adv3d/adv3d_tool_levels.h"
#include "pathdata/regions/path_region_pending.h"
#include "platform/events.h"
#include "platform/quickdraw.h"
#include "services/ticks.h"
#include "services/user_abort.h"
#include "toolpaths/pocket/region_offset.h"
#include "toolpaths/tests/adv3d/module/adv3d_script_client.h"
#include "platform/tests/support/test_skip.h"

namespace {

namespace bg = boost::geometry;
using BPt = bg::model::d2::point_xy<double>;
using BPoly = bg::model::polygon<BPt>;

// ---- Tools ----------------------------------------------------------------------------------

// A mill tool of the kind and dimensions the test gives it.
class SliceTool : public QVTools::QV_MillTool {
 public:
  explicit SliceTool(int32_t type) : type_(type) {}
  QVTools::qv_teToolTypes GetType() const override { return QVTools::ToolType(type_); }
  void CreateProfile(CPath&) override {}
  double GetCornerRad(bool) const override { return corner_; }
  void SetCornerRad(double r) override { corner_ = r; }
  double GetTipRad(bool) const override { return tip_; }
  void SetTipRad(double t) override { tip_ = t; }
  double GetDraftAngle() const override { return draft_; }
  void SetDraftAngle(double a) override { draft_ = a; }
  double GetShankRad(bool) const override { return shank_; }
  void SetShank(double r) { shank_ = r; }

 private:
  int32_t type_;
  double draft_ = 0;
  double shank_ = 0;
  double corner_ = 0;
  double tip_ = 0;
};

struct ToolDims {
  int32_t type = 1;
  double rad = 5, tip = 5, corner = 0, draft = 0, flute = 20, len = 50, shank = 4;
  int front = 9;
  double stickOut = 0;
};

void PlaceTool(int32_t n, const ToolDims& d) {
  auto tool = std::make_shared<SliceTool>(d.type);
  SliceTool* raw = tool.get();
  const int32_t slot = QVTools::FindFreeToolSlot();
  SetToolStatus(n, 2);
  AssignToolCellIndex(n);
  QVTools::PutToolAtSlot(slot, tool);
  raw->SetRad(d.rad);
  raw->SetTipRad(d.tip);
  raw->SetCornerRad(d.corner);
  raw->SetDraftAngle(d.draft);
  raw->SetFluteLen(d.flute);
  raw->SetLen(d.len);
  raw->SetShank(d.shank);
  raw->SetFrontHolderType(QVTools::qv_teMHolderDesc(d.front));
  if (d.stickOut > 0) raw->SetStickOutLen(d.stickOut);
}

// ---- Stream records -------------------------------------------------------------------------

struct Req {
  uint32_t request;
  enum What { kNone, kHeader, kMove, kArc } what = kNone;
  Adv3DMove move{};
  Adv3DArc arc{};
};
Req Header() { return Req{kAdv3DToolpathStart, Req::kHeader}; }
Req Move(double x, double y, double z, int32_t kind) {
  Req r{kAdv3DLine, Req::kMove};
  r.move = Adv3DMove{x, y, z, kind, {}};
  return r;
}
// An arc about the Z axis (counter-clockwise for nz > 0) from s to e about c.
Req Arc(TPt3d c, double radius, double nz, TPt3d s, TPt3d e, int32_t kind) {
  Req r{kAdv3DArc3D, Req::kArc};
  r.arc = Adv3DArc{c.x, c.y, c.z, radius, 0, 0, nz, s.x, s.y, s.z, e.x, e.y, e.z, kind, {}};
  return r;
}
Req Bare(uint32_t request) { return Req{request, Req::kNone}; }
Req End() { return Bare(kAdv3DToolpathEnd); }

// A square loop: a rapid to its corner, its four sides as kind-2 moves, and the kind-0 move away
// that ends it.
std::vector<Req> Square(double x, double y, double side, double z) {
  return {Move(x, y, z, 0),         Move(x + side, y, z, 2), Move(x + side, y + side, z, 2),
          Move(x, y + side, z, 2),  Move(x, y, z, 2),        Move(x, y, z + 5, 0)};
}

std::vector<Req> Cat(std::vector<std::vector<Req>> parts) {
  std::vector<Req> out;
  for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The records of a stream on the heap, each exactly its fixed size.
struct HeapRecords {
  std::vector<std::unique_ptr<uint8_t[]>> store;
  template <typename T>
  void* Add(const T& r) {
    store.push_back(std::make_unique<uint8_t[]>(sizeof(T)));
    std::memcpy(store.back().get(), &r, sizeof(T));
    return store.back().get();
  }
  std::vector<Adv3DScriptStep> Steps(const std::vector<Req>& reqs) {
    std::vector<Adv3DScriptStep> steps;
    for (const Req& q : reqs) {
      void* rec = nullptr;
      if (q.what == Req::kHeader) rec = Add(Adv3DToolpathHeader{});
      if (q.what == Req::kMove) rec = Add(q.move);
      if (q.what == Req::kArc) rec = Add(q.arc);
      steps.push_back({q.request, rec, 1, nullptr});
    }
    return steps;
  }
};

// ---- Reading the results --------------------------------------------------------------------

std::vector<CFeature> ShapeElements(CPathRgn& r, int32_t shape) {
  const CPathShape& s = r.shapes()[size_t(shape)];
  std::vector<CFeature> out;
  CFeature f;
  for (int32_t i = s.first; i <= s.last; ++i)
    if (r.path()->get(i, f)) out.push_back(f);
  return out;
}

// The region's area by Boost.Geometry: every loop as a polygon (arcs sampled finely), outer
// loops and islands by their sign.
double RegionArea(CPathRgn& r) {
  double total = 0;
  for (int32_t i = 0; i < r.shape_count(); ++i) {
    BPoly poly;
    for (const CFeature& f : ShapeElements(r, i)) {
      if (f.type == kFeatCircle) {
        const trCircleGeo g = FeatureCircleGeo(f);
        const double a0 = std::atan2(g.start.y - g.centre.y, g.start.x - g.centre.x);
        const double a1 = std::atan2(g.end.y - g.centre.y, g.end.x - g.centre.x);
        double sweep = a1 - a0;
        if (g.direction != 0) {
          while (sweep <= 0) sweep += 2 * M_PI;
        } else {
          while (sweep >= 0) sweep -= 2 * M_PI;
        }
        const int n = std::max(4, int(std::fabs(sweep) * 2000));
        for (int k = 0; k < n; ++k) {
          const double a = a0 + sweep * k / n;
          bg::append(poly.outer(), BPt(g.centre.x + g.radius * std::cos(a), g.centre.y + g.radius * std::sin(a)));
        }
      } else {
        bg::append(poly.outer(), BPt(f.start().x, f.start().y));
      }
    }
    if (!poly.outer().empty()) bg::append(poly.outer(), poly.outer().front());
    // Boost's default polygon is clockwise: its area is the negative of the loop's own.
    total -= bg::area(poly);
  }
  return std::fabs(total);
}

double Read(const std::vector<uint8_t>& b, size_t at) {
  double v;
  std::memcpy(&v, b.data() + at, 8);
  return v;
}
int16_t Read16(const std::vector<uint8_t>& b, size_t at) {
  int16_t v;
  std::memcpy(&v, b.data() + at, 2);
  return v;
}

// ---- The fixture ----------------------------------------------------------------------------

class Adv3DSlice : public ::testing::Test {
 protected:
  void SetUp() override {
    SetPartUnits(false);
    savedHooks_ = RegionEngineHooks::Get();
    InstallRegionEngineHooks();
    InstallToolInfoServices();
    QVTools::ClearPartTools();
    UnloadAdv3DModule();
    engine_ = std::make_unique<adv3dscript::ScriptedEngine>(KV_ADV3D_ENGINE_DIR);
    ASSERT_TRUE(engine_->ok()) << dlerror();
    ASSERT_EQ(LoadAdv3DModuleIn(KV_ADV3D_ENGINE_DIR), 0);
    OpenRgnPath(&set_, 2, -1, 1, true);
    ASSERT_NE(set_, nullptr);
    // A pocket record with its own tolerances: the buffer merges within 0.001.
    info_.setMachineType(0);
    info_.setKind(2);
    info_.set(OpInfoField<uint8_t>{3524}, uint8_t(1));
    info_.set(OpInfoField<double>{3472}, 0.001);
  }
  void TearDown() override {
    CloseRgnPath(&set_);
    UnloadAdv3DModule();
    engine_.reset();
    QVTools::ClearPartTools();
    RegionEngineHooks::Get() = savedHooks_;
    SetPartUnits(false);
    // The offsets' stop polls opened the drawing port.
    QDShutdown();
  }
  Adv3DSliceJob Job(int16_t tool = 0, int32_t kind = 1) {
    Adv3DSliceJob job;
    job.solid = 1;
    job.cs = 1;
    job.tool = tool;
    job.info = &info_;
    job.kind = kind;
    job.output = set_;
    job.depths = &depths_;
    return job;
  }
  // The run with the engine streaming the requests and answering result.
  uint16_t Run(Adv3DSliceJob& job, const std::vector<Req>& reqs, int32_t result = 0) {
    steps_ = records_.Steps(reqs);
    engine_->set(kAdv3DGenerate, steps_.data(), int32_t(steps_.size()), result);
    return RunAdv3DSlice(job, 1);
  }
  RegionEngineHooks savedHooks_;
  std::unique_ptr<adv3dscript::ScriptedEngine> engine_;
  CRgnContainer* set_ = nullptr;
  trOpInfo info_{};
  std::vector<double> depths_{-1, -2};
  HeapRecords records_;
  std::vector<Adv3DScriptStep> steps_;
};

// ---- Grouping by level ------------------------------------------------------------------------

TEST_F(Adv3DSlice, LoopsAreGroupedByLevelWithinTheKeyTolerance) {
  struct Case {
    const char* what;
    bool inch;
    std::vector<Req> stream;
    std::vector<double> levels;  // part units, rising
    std::vector<int32_t> shapes;
  };
  const double in = 25.4;
  const Case cases[] = {
      {"two loops 0.01 mm apart: one region", false,
       Cat({{Header()}, Square(0, 0, 10, -2), Square(20, 0, 10, -2.01), {End()}}), {-2}, {2}},
      {"0.0127 mm apart: two regions", false,
       Cat({{Header()}, Square(0, 0, 10, -2), Square(20, 0, 10, -2.0127), {End()}}), {-2.0127, -2}, {1, 1}},
      {"two loops 0.0004 inch apart: one region", true,
       Cat({{Header()}, Square(0, 0, 10, -1 * in), Square(20, 0, 10, -1.0004 * in), {End()}}), {-1}, {2}},
      {"0.0005 inch apart: two regions", true,
       Cat({{Header()}, Square(0, 0, 10, -1 * in), Square(20, 0, 10, -1.0005 * in), {End()}}),
       {-1.0005, -1}, {1, 1}},
      {"a third loop joins the first level it is near", false,
       Cat({{Header()}, Square(0, 0, 10, -5), Square(0, 0, 10, -1), Square(20, 0, 10, -4.995), {End()}}),
       {-5, -1}, {2, 1}},
      {"an inch loop at engine z 25.4 lies at 1", true, Cat({{Header()}, Square(0, 0, 25.4, 25.4), {End()}}), {1}, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetPartUnits(c.inch);
    RgnContainerClear(set_);
    Adv3DSliceJob job = Job();
    ASSERT_EQ(Run(job, c.stream), 0);
    ASSERT_NE(job.manager, nullptr);
    EXPECT_DOUBLE_EQ(job.manager->key_tolerance_, c.inch ? 0.0005 : 0.0127);
    ASSERT_EQ(job.manager->levels_.size(), c.levels.size());
    size_t i = 0;
    for (auto& [key, region] : job.manager->levels_) {
      EXPECT_NEAR(key, c.levels[i], 1e-12) << i;
      EXPECT_EQ(region.shape_count(), c.shapes[i]) << i;
      EXPECT_EQ(region.direction(), 1);
      // Every element lies at its own loop's level, in part units, within the key's tolerance.
      for (int32_t s = 0; s < region.shape_count(); ++s)
        for (const CFeature& f : ShapeElements(region, s)) {
          EXPECT_LT(std::fabs(f.start().z - key), job.manager->key_tolerance_);
          EXPECT_EQ(f.start().z, f.end().z);
        }
      ++i;
    }
    // The output set has the same levels.
    ASSERT_EQ(RgnContainerCount(set_), int32_t(c.levels.size()));
    for (const double l : c.levels) {
      CPathRgn* r = set_->find_level(l);
      ASSERT_NE(r, nullptr) << l;
      EXPECT_NEAR(r->z(), l, 1e-12);
    }
  }
}

TEST_F(Adv3DSlice, InchLoopsAreScaledIntoInches) {
  SetPartUnits(true);
  // A 25.4 mm square with a 12.7 mm half-circle side is 1 x 1 inch plus pi / 8 square inch.
  const double z = 25.4;
  std::vector<Req> stream = {Header(),
                             Move(0, 0, z, 0),
                             Move(25.4, 0, z, 2),
                             Arc({25.4, 12.7, z}, 12.7, 1, {25.4, 0, z}, {25.4, 25.4, z}, 2),
                             Move(0, 25.4, z, 2),
                             Move(0, 0, z, 2),
                             Move(0, 0, z + 5, 0),
                             End()};
  Adv3DSliceJob job = Job();
  ASSERT_EQ(Run(job, stream), 0);
  CPathRgn* level = set_->find_level(1.0);
  ASSERT_NE(level, nullptr);
  EXPECT_NEAR(level->z(), 1.0, 1e-12);
  EXPECT_NEAR(RegionArea(*level), 1 + M_PI / 8, 1e-5);
  const std::vector<CFeature> els = ShapeElements(*level, 0);
  bool sawArc = false;
  for (const CFeature& f : els)
    if (f.type == kFeatCircle) {
      sawArc = true;
      EXPECT_NEAR(FeatureCircleGeo(f).radius, 0.5, 1e-12);
      EXPECT_NEAR(FeatureCentre(f).x, 1.0, 1e-12);
      EXPECT_NEAR(FeatureCentre(f).y, 0.5, 1e-12);
    }
  EXPECT_TRUE(sawArc);
}

// ---- How a loop starts and ends -------------------------------------------------------------

TEST_F(Adv3DSlice, TheWayALoopStartsAndEndsShapesItsFirstElement) {
  struct Case {
    const char* what;
    std::vector<Req> loop;
    TPt3d firstStart;  // of the shape's first element
    int32_t firstType;
    size_t elements;
  };
  const double z = -3;
  // A loop whose last move stops 0.001 short of where it began.
  const std::vector<Req> open = {Move(0, 0, z, 0), Move(10, 0, z, 2), Move(10, 10, z, 2), Move(0, 10, z, 2),
                                 Move(0, 0.001, z, 2)};
  const Case cases[] = {
      {"ended by a point move: the first element starts on the last end", Cat({open, {Move(0, 0, z + 5, 0)}}),
       {0, 0.001, z}, kFeatLine, 4},
      {"ended by an arc move: the first element stays as received",
       Cat({open, {Arc({5, 5, z}, 1, 1, {0, 0.001, z}, {1, 1, z}, 0)}}), {0, 0, z}, kFeatLine, 4},
      {"a kind-1 move while waiting only moves the last point",
       {Move(0, 0, z, 0), Move(3, -1, z, 1), Move(10, 0, z, 2), Move(10, 10, z, 2), Move(0, 10, z, 2),
        Move(0, 0, z, 2), Arc({5, 5, z}, 1, 1, {0, 0, z}, {1, 1, z}, 0)},
       {3, -1, z}, kFeatLine, 4},
      {"an arc of kind 2 while waiting starts the loop from its own start",
       {Move(7, 7, z, 0), Arc({10, 5, z}, 5, 1, {10, 0, z}, {10, 10, z}, 2), Move(0, 10, z, 2), Move(0, 0, z, 2),
        Move(10, 0, z, 2), Arc({5, 5, z}, 1, 1, {0, 0, z}, {1, 1, z}, 0)},
       {10, 0, z}, kFeatCircle, 4},
      {"an arc of another kind while waiting adds nothing but moves the last point",
       {Move(7, 7, z, 0), Arc({2, 0, z}, 1, 1, {1, 0, z}, {0, 0, z}, 1), Move(10, 0, z, 2), Move(10, 10, z, 2),
        Move(0, 10, z, 2), Move(0, 0, z, 2), Move(0, 0, z + 5, 0)},
       {0, 0, z}, kFeatLine, 4},
      {"an arc whose ends lie within twice the tolerance is a line",
       {Move(0, 0, z, 0), Move(10, 0, z, 2), Move(10, 10, z, 2), Move(0, 10, z, 2),
        Arc({0, 5, z}, 5, 1, {0, 10, z}, {0, 10 + 1.5 * xAccuracy, z}, 2), Move(0, 0, z, 2),
        Move(0, 0, z + 5, 0)},
       {0, 0, z}, kFeatLine, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RgnContainerClear(set_);
    Adv3DSliceJob job = Job();
    ASSERT_EQ(Run(job, Cat({{Header()}, c.loop})), 0);
    ASSERT_EQ(job.manager->levels_.size(), 1u);
    CPathRgn& region = job.manager->levels_.begin()->second;
    EXPECT_NEAR(job.manager->levels_.begin()->first, z, 1e-12);
    ASSERT_EQ(region.shape_count(), 1);
    const std::vector<CFeature> els = ShapeElements(region, 0);
    ASSERT_EQ(els.size(), c.elements);
    EXPECT_EQ(int32_t(els.front().type), c.firstType);
    EXPECT_NEAR(els.front().start().x, c.firstStart.x, 1e-12);
    EXPECT_NEAR(els.front().start().y, c.firstStart.y, 1e-12);
    for (const CFeature& f : els) {
      EXPECT_TRUE(f.type == kFeatLine || f.type == kFeatCircle) << f.type;
      EXPECT_EQ(f.nibble(0), 1);  // the manager's mode
    }
    EXPECT_TRUE(job.manager->waiting_);
  }
}

// The stream's other requests, null records and unexpected records change nothing: the same
// levels and loops as the plain stream.
TEST_F(Adv3DSlice, RecordsTheStreamDoesNotExpectChangeNothing) {
  const std::vector<Req> plain = Cat({{Header()}, Square(0, 0, 10, -2), Square(0, 0, 4, -1), {End()}});
  const std::vector<Req> noisy =
      Cat({{Header(), Bare(kAdv3DToolpathMark), Bare(kAdv3DLine), Bare(kAdv3DArc3D)},
           Square(0, 0, 10, -2),
           {Bare(kAdv3DArcXY), Bare(kAdv3DNop8), Bare(kAdv3DBoundaryLine), Bare(kAdv3DToolData), Bare(99)},
           {Req{kAdv3DArcXY, Req::kArc, {}, Adv3DArc{0, 0, -7, 1, 0, 0, 1, 1, 0, -7, -1, 0, -7, 2, {}}}},
           Square(0, 0, 4, -1),
           {End()}});
  std::vector<std::vector<double>> areas;
  for (const auto* stream : {&plain, &noisy}) {
    RgnContainerClear(set_);
    Adv3DSliceJob job = Job();
    ASSERT_EQ(Run(job, *stream), 0);
    std::vector<double> a;
    for (auto& [key, region] : job.manager->levels_) {
      a.push_back(key);
      a.push_back(region.shape_count());
      a.push_back(RegionArea(region));
    }
    areas.push_back(a);
  }
  const std::vector<double> want = {-2, 1, 100, -1, 1, 16};
  ASSERT_EQ(areas[0].size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(areas[0][i], want[i], 1e-9) << i;
  EXPECT_EQ(areas[1], areas[0]);
  // What the host answered each request of the noisy stream: 1 for the stream's own requests
  // (null records included), 0 for requests a slice run does not know.
  const std::vector<int32_t> answers = engine_->Answers();
  ASSERT_EQ(answers.size(), plain.size() + noisy.size());
  const std::vector<int32_t> noisyAnswers(answers.begin() + long(plain.size()), answers.end());
  std::vector<int32_t> want2;
  for (const Req& q : noisy) {
    const bool known = q.request >= kAdv3DProgress && q.request <= kAdv3DToolpathEnd;
    want2.push_back(known ? 1 : 0);
  }
  EXPECT_EQ(noisyAnswers, want2);
}

TEST_F(Adv3DSlice, AMoveBeforeAnyHeaderAddsNothing) {
  // Without request 2 the manager has no path to write: the loop is lost, not half kept.
  Adv3DSliceJob job = Job();
  EXPECT_EQ(Run(job, Cat({Square(0, 0, 10, -2), {End()}})), kAdv3DSliceFailed);
  EXPECT_TRUE(job.manager->levels_.empty());
  EXPECT_EQ(RgnContainerCount(set_), 0);
}

// Request 2 is refused once a piece was counted; the level offset comes from the run record's Z
// shift of its current operation.
TEST_F(Adv3DSlice, TheHeaderTakesTheLevelOffsetAndIsRefusedAfterAPiece) {
  Adv3DSliceJob job = Job();
  job.manager = std::make_shared<CAdv3DSliceMgr>(1, 0, 1, 0.0, 0.001);
  Adv3DRunRecord run;
  run.currentOp = kAdv3DSliceOp;
  run.zShift[kAdv3DSliceOp] = 0.5;
  Adv3DToolpathHeader header{};
  run.pieceCount = 1;
  EXPECT_EQ(job.HandleRequest(kAdv3DToolpathStart, &header, &run), 0);
  EXPECT_EQ(job.manager->level_offset_, 0);
  run.pieceCount = 0;
  EXPECT_EQ(job.HandleRequest(kAdv3DToolpathStart, nullptr, &run), 0);
  EXPECT_EQ(job.HandleRequest(kAdv3DToolpathStart, &header, &run), 1);
  EXPECT_EQ(job.manager->level_offset_, 0.5);
  for (const Req& q : Square(0, 0, 10, -2)) {
    Adv3DMove m = q.move;
    EXPECT_EQ(job.HandleRequest(kAdv3DLine, &m, &run), 1);
  }
  ASSERT_EQ(job.manager->levels_.size(), 1u);
  EXPECT_NEAR(job.manager->levels_.begin()->first, -2.5, 1e-12);
  // Another operation's shift is not this run's: 0.
  run.zShift.clear();
  run.zShift[7] = 3;
  EXPECT_EQ(job.HandleRequest(kAdv3DToolpathStart, &header, &run), 1);
  EXPECT_EQ(job.manager->level_offset_, 0);
  // Without a run record's job the callback answers nothing.
  Adv3DRunRecord empty;
  EXPECT_EQ(Adv3DSliceCallback(kAdv3DToolpathStart, &header, &empty), 0);
  EXPECT_EQ(Adv3DSliceCallback(kAdv3DToolpathStart, &header, nullptr), 0);
}

// ---- Offsetting back --------------------------------------------------------------------------

// The loop round the square [0, 10]^2 at distance r at z: a rapid to its start, its sides and
// corner arcs as kind-2 moves (clockwise when asked), and the kind-0 move away.
std::vector<Req> RoundedSquare(double r, double z, bool clockwise) {
  struct El {
    bool arc;
    TPt3d s, e, c;
  };
  const std::vector<El> ccw = {{false, {0, -r, z}, {10, -r, z}, {}},
                               {true, {10, -r, z}, {10 + r, 0, z}, {10, 0, z}},
                               {false, {10 + r, 0, z}, {10 + r, 10, z}, {}},
                               {true, {10 + r, 10, z}, {10, 10 + r, z}, {10, 10, z}},
                               {false, {10, 10 + r, z}, {0, 10 + r, z}, {}},
                               {true, {0, 10 + r, z}, {-r, 10, z}, {0, 10, z}},
                               {false, {-r, 10, z}, {-r, 0, z}, {}},
                               {true, {-r, 0, z}, {0, -r, z}, {0, 0, z}}};
  std::vector<Req> out = {Header(), Move(0, -r, z, 0)};
  for (size_t k = 0; k < ccw.size(); ++k) {
    const El& el = clockwise ? ccw[ccw.size() - 1 - k] : ccw[k];
    const TPt3d s = clockwise ? el.e : el.s, e = clockwise ? el.s : el.e;
    out.push_back(el.arc ? Arc(el.c, r, clockwise ? -1 : 1, s, e, 2) : Move(e.x, e.y, e.z, 2));
  }
  out.push_back(Move(0, -r, z + 5, 0));
  out.push_back(End());
  return out;
}

// A square of side 10 grown by the tool offset r (the loop the engine gives for a flat mill):
// offset back, its area is 100 again, whichever way the engine ran round it (request 7 orients
// the loops). r is the tool's radius plus the record's value at 3119.
TEST_F(Adv3DSlice, CollectOffsetsTheLevelsBackByTheToolOffset) {
  struct Case {
    double radius, extra;
    int32_t kind;
    bool clockwise;
  };
  const Case cases[] = {{2, 0, 1, false}, {2, 0.5, 1, false}, {3, -1, 1, false}, {2, 0.5, 0, false},
                        {2, 0.5, 1, true},  {2, 0.5, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.radius + c.extra << " kind " << c.kind << (c.clockwise ? " cw" : " ccw"));
    QVTools::ClearPartTools();
    ToolDims d;
    d.rad = c.radius;
    d.tip = c.radius;
    PlaceTool(3, d);
    info_.set(OpInfoField<double>{3119}, c.extra);
    const double r = c.radius + c.extra;
    const double z = -4;
    const std::vector<Req> loop = RoundedSquare(r, z, c.clockwise);
    RgnContainerClear(set_);
    Adv3DSliceJob job = Job(3, c.kind);
    ASSERT_EQ(Run(job, loop), 0);
    EXPECT_DOUBLE_EQ(job.manager->tool_offset_, r);
    ASSERT_EQ(job.manager->levels_.size(), 1u);
    // Before the offset: the grown square, 100 + 40 r + pi r^2.
    EXPECT_NEAR(RegionArea(job.manager->levels_.begin()->second), 100 + 40 * r + M_PI * r * r, 1e-4);
    CPathRgn* level = set_->find_level(z);
    ASSERT_NE(level, nullptr);
    EXPECT_NEAR(RegionArea(*level), 100, 1e-6);
    EXPECT_EQ(level->direction(), c.kind);
    CBox3d box = level->bbox();
    EXPECT_NEAR(box.min.x, 0, 1e-6);
    EXPECT_NEAR(box.max.x, 10, 1e-6);
    EXPECT_NEAR(box.min.y, 0, 1e-6);
    EXPECT_NEAR(box.max.y, 10, 1e-6);
  }
}

// ---- The run's answers ------------------------------------------------------------------------

TEST_F(Adv3DSlice, WithoutTheModuleOrWithAFailedRunTheOutputIsUntouched) {
  CPathRgn before(1, 7);
  before.add_box_shape(CBox3d{{3, 3, 7}, {0, 0, 7}}, 0, true);
  const std::vector<Req> stream = Cat({{Header()}, Square(0, 0, 10, -2), {End()}});
  struct Case {
    const char* what;
    bool loaded;
    int32_t result;
    std::vector<int32_t> commands;
  };
  const Case cases[] = {
      {"no module", false, 0, {}},
      {"command 16 fails", true, -1, {kAdv3DSlice, kAdv3DGenerate}},
      {"the user's stop the engine reports", true, -5256, {kAdv3DSlice, kAdv3DGenerate}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RgnContainerClear(set_);
    RgnContainerAdd(set_, before);
    if (!c.loaded) UnloadAdv3DModule();
    engine_->reset();
    Adv3DSliceJob job = Job();
    EXPECT_EQ(Run(job, stream, c.result), kAdv3DSliceFailed);
    EXPECT_EQ(engine_->Commands(), c.commands);
    ASSERT_EQ(RgnContainerCount(set_), 1);
    CPathRgn* kept = set_->find_level(7);
    ASSERT_NE(kept, nullptr);
    EXPECT_NEAR(RegionArea(*kept), 9, 1e-9);
    if (!c.loaded) ASSERT_EQ(LoadAdv3DModuleIn(KV_ADV3D_ENGINE_DIR), 0);
  }
  // A run that streams no loop has nothing to give.
  RgnContainerClear(set_);
  Adv3DSliceJob job = Job();
  EXPECT_EQ(Run(job, {Header(), End()}), kAdv3DSliceFailed);
  EXPECT_EQ(RgnContainerCount(set_), 0);
  EXPECT_EQ(job.mode, 1);
}

// Request 38 answers the job's depths, each with the record's extra depth, after what the list
// held; the step is the first of them without its sign.
TEST_F(Adv3DSlice, TheDepthRequestAnswersTheJobsDepths) {
  struct Case {
    std::vector<double> depths;
    double extra;
    int32_t answer;
    std::vector<double> levels;
    double step;
  };
  const Case cases[] = {
      {{-1, -2.5, -4}, 0, 1, {9, -1, -2.5, -4}, 1},
      {{-1, -2.5}, 0.25, 1, {9, -0.75, -2.25}, 0.75},
      {{2}, 0, 1, {9, 2}, 2},
      {{}, 0.25, 0, {9}, 42},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depths.size());
    depths_ = c.depths;
    Adv3DZLevelsRecord r{};
    r.op = kAdv3DSliceOp;
    r.step = 42;
    r.extraDepth = c.extra;
    r.levels = {9};
    engine_->reset();
    steps_ = {{kAdv3DZLevels, &r, 1, nullptr}, {kAdv3DZLevels, nullptr, 1, nullptr}};
    engine_->set(kAdv3DGenerate, steps_.data(), 2, 0);
    Adv3DSliceJob job = Job();
    EXPECT_EQ(RunAdv3DSlice(job, 1), kAdv3DSliceFailed);  // no loop came
    EXPECT_EQ(engine_->Answers(), (std::vector<int32_t>{c.answer, 0}));
    EXPECT_EQ(r.levels, c.levels);
    EXPECT_DOUBLE_EQ(r.step, c.step);
    EXPECT_EQ(depths_, c.depths);  // the job's list is the caller's
  }
}

TEST_F(Adv3DSlice, TheProgressRequestAnswersOneAndTheStopStaysClearWithoutAStop) {
  Adv3DProgressRecord p{};
  p.a = 0.5;
  p.b = 0.5;
  p.c = 0.25;
  steps_ = {{kAdv3DProgress, &p, 1, nullptr}, {kAdv3DProgress, nullptr, 1, nullptr}};
  engine_->set(kAdv3DGenerate, steps_.data(), 2, 0);
  Adv3DSliceJob job = Job();
  RunAdv3DSlice(job, 1);
  EXPECT_EQ(engine_->Answers(), (std::vector<int32_t>{1, 1}));
  EXPECT_EQ(p.stop, 0);
}

uint32_t gTicks = 0;
uint32_t Ticks() { return gTicks += 100; }  // every poll is due

// A user's stop key reaches the engine through the stop field when a poll is due in interrupt
// mode; with interrupt mode off the key is not looked for.
TEST_F(Adv3DSlice, AStopKeySetsTheStopFieldOnlyInInterruptMode) {
  SetTickSource(&Ticks);
  for (const int32_t mode : {0, 1}) {
    SCOPED_TRACE(mode);
    const int32_t saved = SetInterruptMode(mode);
    FlushEvents(everyEvent, 0);
    ASSERT_EQ(PostEventRecord(EventRecord{keyDown, intptr_t(0x1B) | (0x35 << 8), 1, Point{0, 0}, 0}), noErr);
    Adv3DProgressRecord p{};
    p.c = 0.5;
    engine_->reset();
    steps_ = {{kAdv3DProgress, &p, 1, nullptr}};
    engine_->set(kAdv3DGenerate, steps_.data(), 1, 0);
    Adv3DSliceJob job = Job();
    RunAdv3DSlice(job, 1);
    SetInterruptMode(saved);
    EXPECT_EQ(engine_->Answers(), std::vector<int32_t>{1});
    EXPECT_EQ(p.stop, mode);
  }
  SetTickSource(nullptr);
  FlushEvents(everyEvent, 0);
}

// The STL request of a job whose solid does not exist still answers 1 (the engine then finds no
// triangle); without a record it is refused.
TEST_F(Adv3DSlice, TheStlRequestAnswersOneWithoutAFileAndZeroWithoutARecord) {
  const std::string file = ::testing::TempDir() + "/slice_missing_solid.stl";
  std::filesystem::remove(file);
  Adv3DStlRecord r{};
  r.key = kAdv3DSliceOp;
  std::strncpy(r.path[0], file.c_str(), kAdv3DNameMax - 1);
  ASSERT_EQ(offsetof(Adv3DStlRecord, path), 17u);
  Adv3DSliceJob job = Job();
  job.solid = 999;
  Adv3DRunRecord run;
  EXPECT_EQ(job.HandleRequest(kAdv3DStlExport, &r, &run), 1);
  // No body, no triangle: at most the header and a count of 0.
  if (std::filesystem::exists(file)) EXPECT_LE(std::filesystem::file_size(file), 84u);
  std::filesystem::remove(file);
  EXPECT_EQ(job.HandleRequest(kAdv3DStlExport, nullptr, &run), 0);
}

// ---- The setup record -------------------------------------------------------------------------

TEST_F(Adv3DSlice, TheSetupRecordCarriesTheRecordsValuesAndTheCutter) {
  ToolDims d;
  d.rad = 4;
  d.tip = 3;
  d.corner = 1;
  d.flute = 12;
  d.len = 40;
  d.shank = 5;
  PlaceTool(6, d);
  const double values[5] = {1.25, -2.5, 3.75, 0.125, 6.5};
  const int32_t at[5] = {402, 410, 3185, 3444, 3504};
  for (int i = 0; i < 5; ++i) info_.set(OpInfoField<double>{at[i]}, values[i]);
  struct Case {
    const char* what;
    bool inch;
    int32_t machine, kind, job;
    int32_t ownFlagAt;  // 0: none set
    double tolerance;   // -1: the part's default
  };
  const Case cases[] = {
      {"a pocket with its own tolerances", false, 0, 2, 1, 3524, 0.02},
      {"a contour without", false, 0, 1, 1, 0, -1},
      {"a surface with its own", false, 0, 4, 2, 3175, 0.03},
      {"a surface without", false, 0, 4, 0, 0, -1},
      {"a lathe record, metric", false, 1, 2, 1, 0, 0.127},
      {"a drill record, inch", true, 0, 0, 1, 0, 0.005},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetPartUnits(c.inch);
    trOpInfo info = info_;
    info.setMachineType(c.machine);
    info.setKind(c.kind);
    info.set(OpInfoField<uint8_t>{3524}, uint8_t(c.ownFlagAt == 3524));
    info.set(OpInfoField<uint8_t>{3175}, uint8_t(c.ownFlagAt == 3175));
    info.set(OpInfoField<double>{3480}, 0.02);
    info.set(OpInfoField<double>{3276}, 0.03);
    const double tol = c.tolerance >= 0 ? c.tolerance : GetPartMachiningDefaults().tolerance2;
    engine_->reset();
    Adv3DSliceJob job = Job(6, c.job);
    job.info = &info;
    RunAdv3DSlice(job, 1);
    ASSERT_EQ(engine_->Commands(), (std::vector<int32_t>{kAdv3DSlice, kAdv3DGenerate}));
    std::vector<uint8_t> b(200, 0xAB);
    ASSERT_EQ(engine_->sliceSetup(b.data(), int32_t(b.size())), 64 + 72);
    EXPECT_EQ(Read16(b, 0), 32767);
    EXPECT_EQ(Read16(b, 2), c.job == 1 ? 1 : 0);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Read(b, size_t(8 + 8 * i)), values[i]) << at[i];
    EXPECT_DOUBLE_EQ(Read(b, 48), tol);
    EXPECT_EQ(b[56], 1);
    // The cutter at 64, the tool's dimensions in part units.
    EXPECT_EQ(Read16(b, 64), c.inch ? 1 : 0);
    EXPECT_EQ(Read16(b, 66), 6);
    EXPECT_EQ(Read16(b, 68), int16_t(GetMTlSpindleDir(6)));
    EXPECT_DOUBLE_EQ(Read(b, 64 + 8), GetMTlLen(6));          // holder type 9: the length
    EXPECT_DOUBLE_EQ(Read(b, 64 + 16), GetMTlCornerRad(6));   // 1, within half the tip
    EXPECT_DOUBLE_EQ(Read(b, 64 + 24), 2 * GetMTlTipRad(6));
    EXPECT_DOUBLE_EQ(Read(b, 64 + 32), 2 * GetMTlRad(6));
    EXPECT_DOUBLE_EQ(Read(b, 64 + 40), GetMTlFluteLen(6));
    EXPECT_DOUBLE_EQ(Read(b, 64 + 48), GetMTlLen(6));
    EXPECT_DOUBLE_EQ(Read(b, 64 + 56), 2 * GetMTlShankRad(6));
    EXPECT_DOUBLE_EQ(Read(b, 64 + 64), 0);
    EXPECT_EQ(b[136], 0xAB);  // nothing past the record
  }
  SetPartUnits(false);
  // In the metric part the tool's own numbers come back as set.
  Adv3DSliceToolRecord t;
  FillAdv3DToolRecord(t, 6);
  EXPECT_DOUBLE_EQ(t.cuttingDiameter, 8);
  EXPECT_DOUBLE_EQ(t.tipDiameter, 6);
  EXPECT_DOUBLE_EQ(t.shankDiameter, 10);
  EXPECT_DOUBLE_EQ(t.fluteLen, 12);
  EXPECT_DOUBLE_EQ(t.length, 40);
  EXPECT_DOUBLE_EQ(t.stickOut, 40);
}

// ---- The cutter's bounds ----------------------------------------------------------------------

TEST_F(Adv3DSlice, TheCutterIsBoundedAsTheEngineNeedsIt) {
  const double m = 20 * xAccuracy;
  // The corner-radius bound of a draft a: tip / 2 over (cos a - (1 - sin a) tan a), which is
  // (1 - sin a) / cos a.
  auto bound = [](double tipRad, double deg) {
    const double a = deg * M_PI / 180;
    return tipRad * std::cos(a) / (1 - std::sin(a));
  };
  struct Case {
    const char* what;
    ToolDims d;
    double stick, corner, tip, cut, flute, len, shank, draft;
  };
  auto dims = [](int32_t type, double rad, double tip, double corner, double draft, double flute, double len,
                 double shank, int front, double stickOut) {
    ToolDims d;
    d.type = type;
    d.rad = rad;
    d.tip = tip;
    d.corner = corner;
    d.draft = draft;
    d.flute = flute;
    d.len = len;
    d.shank = shank;
    d.front = front;
    d.stickOut = stickOut;
    return d;
  };
  const Case cases[] = {
      {"a plain end mill", dims(1, 5, 5, 0, 0, 20, 50, 4, 9, 0), 50, 0, 10, 10, 20, 50, 8, 0},
      {"no sizes: 20 tolerances each", dims(1, 0, 0, 0, 0, 0, 0, 0, 9, 0), m, 0, 2 * m, 2 * m, m, m, 2 * m, 0},
      {"flutes longer than the tool lengthen it", dims(1, 5, 5, 0, 0, 60, 50, 4, 9, 0), 60, 0, 10, 10, 60, 60, 8, 0},
      {"another holder sticks out its own length, and bounds the lengths", dims(1, 5, 5, 1, 0, 20, 50, 4, 2, 30),
       30, 1, 10, 10, 20, 30, 8, 0},
      {"a stick-out shorter than the flutes shortens them", dims(1, 5, 5, 1, 0, 20, 50, 4, 2, 15), 15, 1, 10, 10,
       15, 15, 8, 0},
      {"the stick-out is at least the corner radius", dims(1, 5, 5, 4, 0, 20, 50, 4, 2, 3), 4, 4, 10, 10, 4, 4, 8,
       0},
      {"no draft: a corner over half the tip is half the tip", dims(1, 5, 3, 4, 0, 20, 50, 4, 9, 0), 50, 3, 6, 10,
       20, 50, 8, 0},
      {"a draft of 10 degrees bounds the corner", dims(1, 5, 3, 6, 10, 20, 50, 4, 9, 0), 50, bound(3, 10), 6, 10,
       20, 50, 8, 10},
      {"a draft of 10 degrees keeps a small corner", dims(1, 5, 3, 1, 10, 20, 50, 4, 9, 0), 50, 1, 6, 10, 20, 50,
       8, 10},
      {"a draft past a right angle makes the corner half the tip", dims(1, 5, 3, 1, 100, 20, 50, 4, 9, 0), 50, 3,
       6, 10, 20, 50, 8, 100},
      {"type 4 with a draft goes straight", dims(4, 5, 3, 1, 10, 20, 50, 4, 9, 0), 50, 1, 10, 10, 20, 50, 10, 0},
      {"type 4 without a draft keeps its tip and shank", dims(4, 5, 3, 1, 0, 20, 50, 4, 9, 0), 50, 1, 6, 10, 20,
       50, 8, 0},
  };
  int32_t n = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlaceTool(n, c.d);
    Adv3DSliceToolRecord t;
    std::memset(&t, 0x5A, sizeof t);
    FillAdv3DToolRecord(t, n);
    EXPECT_EQ(t.tool, n);
    EXPECT_EQ(t.inch, 0);
    EXPECT_NEAR(t.stickOut, c.stick, 1e-12);
    EXPECT_NEAR(t.cornerRad, c.corner, 1e-12);
    EXPECT_NEAR(t.tipDiameter, c.tip, 1e-12);
    EXPECT_NEAR(t.cuttingDiameter, c.cut, 1e-12);
    EXPECT_NEAR(t.fluteLen, c.flute, 1e-12);
    EXPECT_NEAR(t.length, c.len, 1e-12);
    EXPECT_NEAR(t.shankDiameter, c.shank, 1e-12);
    EXPECT_NEAR(t.draftAngle, c.draft, 1e-12);
    ++n;
  }
}

// ---- End to end: our engine ----------------------------------------------------------------

// A faceted stock block sliced by our own engine, the module of the program folder: the host
// writes the block's STL file, the engine cuts the tool-centre loops, the manager offsets them
// back by the tool. Each level's region is then the block's section: the closed form of the
// rectangle, or for a ball resting on the top edges the rectangle it can reach.
class Adv3DSliceOurEngine : public Adv3DSlice {
 protected:
  void SetUp() override {
    Adv3DSlice::SetUp();
    if (HasFatalFailure()) return;
#ifndef KV_PROGRAM_FOLDER
    KV_SKIP_MISSING("the engine module is not built");
#else
    UnloadAdv3DModule();
    ASSERT_EQ(LoadAdv3DModuleIn(KV_PROGRAM_FOLDER), 0);
    ASSERT_TRUE(IsAdv3DModuleLoaded());
    bi::InstallTestKit();
    ASSERT_EQ(BiLibraryInit(), 0);
    ASSERT_EQ(BiDatabaseNew(), 0);
    BiErrorSilent(1);
    modeller_ = true;
    InstallSolidTable();
    SetSolidTableHooks(SolidTableHooks{});
    ASSERT_TRUE(LoadSolidTable());
#endif
  }
  void TearDown() override {
    UnloadAdv3DModule();
    if (modeller_) {
      DisposeSolidTable();
      BiDatabaseClose();
    }
    Adv3DSlice::TearDown();
  }
  // A faceted block of the part's CS 1 from (0, 0, 0) to (w, h, d) in part units.
  int32_t Block(double w, double h, double d) {
    const double m = 1 / PartUnitsPerModellerUnit();
    bi::SetTestKitFacetBlocks(true);
    SolidRec r;
    r.cs = 1;
    r.bodyId = uint64_t(BiPrimitiveBlock({0, 0, 0}, {w * m, h * m, d * m}));
    bi::SetTestKitFacetBlocks(false);
    const int32_t solid = AddSolidToList(r, "stock");
    EXPECT_GT(solid, 0);
    SetSolidType(solid, 1);
    return solid;
  }
  bool modeller_ = false;
};

TEST_F(Adv3DSliceOurEngine, AFacetedBlockIsSlicedToItsSectionAtFiveDepths) {
  const double w = 40, h = 20, top = 10, r = 3;
  // A ball whose centre lies a above the top reaches sqrt(r^2 - a^2) past the edges: offset back
  // by r, the region stops r less that short of them.
  const auto ball = [&](double z) {
    const double a = z + r - top, lost = a > 0 ? r - std::sqrt(r * r - a * a) : 0;
    return (w - 2 * lost) * (h - 2 * lost);
  };
  const struct Case {
    const char* what;
    double corner;
    std::vector<double> depths, areas;
  } cases[] = {
      {"a flat end mill", 0, {1, 3, 5, 7, 9}, std::vector<double>(5, w * h)},
      {"a ball mill", r, {1, 3, 5, 7, 9}, {ball(1), ball(3), ball(5), ball(7), ball(9)}},
  };
  const int32_t solid = Block(w, h, top);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ToolDims d;
    d.rad = r;
    d.tip = r;
    d.corner = c.corner;
    PlaceTool(6, d);
    CloseRgnPath(&set_);
    OpenRgnPath(&set_, 2, -1, 1, true);
    depths_ = c.depths;
    Adv3DSliceJob job = Job(6, 1);
    job.solid = solid;
    job.output = set_;
    ASSERT_EQ(RunAdv3DSlice(job, 1), 0);
    ASSERT_EQ(RgnContainerCount(set_), int32_t(c.depths.size()));
    for (size_t i = 0; i < c.depths.size(); ++i) {
      CPathRgn* level = set_->find_level(c.depths[i]);
      ASSERT_NE(level, nullptr) << c.depths[i];
      EXPECT_EQ(level->shape_count(), 1) << c.depths[i];
      // Within the engine's tolerance (0.01 mm) along the section's outline.
      EXPECT_NEAR(RegionArea(*level), c.areas[i], 0.01 * 2 * (w + h)) << c.depths[i];
    }
  }
}

}  // namespace
