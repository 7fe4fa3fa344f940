#pragma once
// Lathe roughing fixtures: an inch part with a fresh stock state, a turning insert in slot 1, a
// roughing record, boundaries in the work frame whose stock-side edges are marked, and readers of
// what a run wrote.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "document/op_info.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "platform/os.h"
#include "services/run_mode.h"
#include "toolpaths/lathe/rough_run.h"
#include "toolpaths/lathefinish/finish_buffer.h"
#include "toolpaths/lathestock/lathe_stock.h"
#include "toolpaths/tests/lathestock/lathe_test_support.h"
#include "toolpaths/tests/lathestock/test_insert.h"

namespace roughtest {

// An edge of a boundary: its end point, and whether it lies on the stock side.
struct Edge {
  TPt3d to;
  bool stock;
};

// A closed polyline from start through the edges, stock-side edges marked (move class 1).
inline void AddBoundary(CPathRgn& r, const TPt3d& start, const std::vector<Edge>& edges) {
  r.begin_shape(true, true);
  TPt3d from = start;
  for (const Edge& e : edges) {
    CFeature f = lathetest::L(from, e.to);
    f.set_nibble(0, e.stock ? 1 : 0, true);
    r.add(f);
    from = e.to;
  }
  ASSERT_TRUE(r.end_shape());
}

// A closed ring as one shape of r; the edges with both ends on the box's sides or top are stock
// (move class 1), the others profile.
inline void AddRingInBox(CPathRgn& r, const std::vector<TPt3d>& ring, const CBox3d& box) {
  r.begin_shape(true, true);
  for (size_t k = 0; k < ring.size(); ++k) {
    const TPt3d a = ring[k], b = ring[(k + 1) % ring.size()];
    auto onBox = [&](const TPt3d& p) {
      return std::fabs(p.x - box.min.x) < 1e-9 || std::fabs(p.x - box.max.x) < 1e-9 ||
             std::fabs(p.y - box.max.y) < 1e-9;
    };
    CFeature f = lathetest::L(a, b);
    f.set_nibble(0, onBox(a) && onBox(b) ? 1 : 0, true);
    r.add(f);
  }
  ASSERT_TRUE(r.end_shape());
}

// A path as text, one element per entry: "L x0,y0>x1,y1", "R ...", "C ..." (arc), or the CTOOL
// code ("S" stroke start, "E" stroke end, "[" and "]" entry marks, "F<value>" feed percentage),
// "M<payload>" for a named marker.
inline std::string Fmt(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.4g", std::fabs(v) < 5e-9 ? 0.0 : v);
  return b;
}
inline std::vector<std::string> Describe(CPath& p) {
  std::vector<std::string> out;
  CFeature f;
  for (int32_t i = 0; i < p.count(); ++i) {
    if (!p.get(i, f)) continue;
    if (f.type == kFeatCTool) {
      switch (f.u.ctool.code) {
        case StrokeStartCT: out.push_back("S"); break;
        case StrokeEndCT: out.push_back("E"); break;
        case StartEntryCT: out.push_back("["); break;
        case EndEntryCT: out.push_back("]"); break;
        case FeedPctCT: out.push_back("F" + Fmt(f.u.ctool.level[0])); break;
        default: out.push_back("T" + std::to_string(f.u.ctool.code));
      }
      continue;
    }
    if (f.type == kFeatMarker) {
      int32_t v = 0;
      if (f.custom_length() >= 4) std::memcpy(&v, f.custom(), 4);
      out.push_back("M" + std::to_string(v));
      continue;
    }
    const char* k = f.type == kFeatLine ? "L " : f.type == kFeatRapid ? "R " : f.type == kFeatCircle ? "C " : "? ";
    const TPt3d a = f.start(), b = f.end();
    out.push_back(std::string(k) + Fmt(a.x) + "," + Fmt(a.y) + ">" + Fmt(b.x) + "," + Fmt(b.y));
  }
  return out;
}

class RoughTest : public lathetest::LatheRgnTest {
 protected:
  void SetUp() override {
    LatheRgnTest::SetUp();
    if (HasFatalFailure()) return;
    ResetLatheFinishState();
    wasInch_ = PartUnitsInches();
    SetPartUnits(true);
    tool_ = lathetest::PlaceTestInsert(1);
    std::memset(&info_, 0, sizeof info_);
    info_.setMachineType(1);
    info_.setKind(1);
    info_.set(OpInfoField<double>{767}, 0.1);
    // The alerts of the level computations are shown, whatever an earlier test left set.
    wasSilent_ = qvi_GetSilent();
    qvi_SetSilent(0);
    SetScriptRunning(false);
    OSKClearMessageBoxLog();
  }
  void TearDown() override {
    qvi_SetSilent(wasSilent_);
    ResetLatheFinishState();
    SetPartUnits(wasInch_);
    LatheRgnTest::TearDown();
  }
  // A run on the boundary's first shape as the turn passes see it, with `outputs` outputs.
  void StartRun(CPathRgn& boundary, int32_t outputs = 1, int32_t side = 0) {
    run_.tool = tool_;
    run_.side = side;
    run_.info = &info_;
    run_.outputs = &paths_;
    paths_.resize(size_t(outputs));
    for (CPath& p : paths_) ASSERT_TRUE(p.open(2, -1));
    MakeRoughOutputs(run_, outputs);
    const int32_t mode = info_.get(OpInfoField<int32_t>{439});
    run_.alternate = mode == 2 || mode == 3;
    const CPathShape& s = boundary.shapes()[0];
    run_.boundary = RoughBoundary{boundary.path(), s.first, s.last, &boundary, 0};
  }
  void TearDownRun() {
    run_.outs.clear();
    for (CPath& p : paths_) p.close();
  }

  LatheStockScope scope_;
  trOpInfo info_;
  int32_t tool_ = 0;
  bool wasInch_ = true;
  int32_t wasSilent_ = 0;
  RoughRun run_;
  std::vector<CPath> paths_;
};

}  // namespace roughtest
