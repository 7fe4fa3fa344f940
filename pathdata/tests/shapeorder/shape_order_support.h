#pragma once
// Contour toolpaths for the shape-ordering tests: passes behind EndJump records, level by level,
// and a reading of a reordered path back into its shapes.
#include <cmath>
#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/loops/loop_interrupt.h"
#include "pathdata/store/op_access.h"
#include "pathdata/store/stored_path.h"
#include "pathdata/tests/readers_test_support.h"

namespace ordertest {

using readtest::Arc;
using readtest::Control;
using readtest::Line;

// A counter-clockwise square pass of side s from (x, y) at z.
inline std::vector<CFeature> Square(double x, double y, double s, double z) {
  return {Line({x, y, z}, {x + s, y, z}), Line({x + s, y, z}, {x + s, y + s, z}),
          Line({x + s, y + s, z}, {x, y + s, z}), Line({x, y + s, z}, {x, y, z})};
}
// A full counter-clockwise circle as one element, starting at angle 0.
inline std::vector<CFeature> Circle(double cx, double cy, double r, double z) {
  return {Arc({cx, cy, z}, r, 0, 360, 1)};
}
// An open pass: two lines.
inline std::vector<CFeature> OpenPass(double x, double y, double z) {
  return {Line({x, y, z}, {x + 3, y, z}), Line({x + 3, y, z}, {x + 3, y + 2, z})};
}

// A contour toolpath: an entry record, then every pass behind a jump pair.
inline void WriteContour(CPath& p, const std::vector<std::vector<CFeature>>& passes) {
  p.append(Control(EndEntryCT));
  for (const auto& pass : passes) {
    p.append(Control(NextShapeJmpStart));
    p.append(Control(EndJump));
    for (const CFeature& f : pass) p.append(f);
  }
  p.append(Control(RetractJmpStart));
  p.append(Control(EndJump));
}

// One shape of a written path: the control code in front of it and its motion elements.
struct WrittenShape {
  int32_t code = -1;
  std::vector<CFeature> elements;
  double z() const { return elements.empty() ? 0 : elements.front().start().z; }
  // Centre of the plan box of the shape's end points.
  TPt3d centre() const {
    double lx = 1e300, ly = 1e300, hx = -1e300, hy = -1e300;
    for (const CFeature& f : elements)
      for (const TPt3d& p : {f.start(), f.end()}) {
        lx = std::min(lx, p.x), ly = std::min(ly, p.y), hx = std::max(hx, p.x), hy = std::max(hy, p.y);
      }
    return {(lx + hx) / 2, (ly + hy) / 2, z()};
  }
};

// The control codes of the path in order, and its shapes: each shape is the run of motion
// elements after a (code, EndJump) pair.
struct WrittenPath {
  std::vector<int32_t> codes;
  std::vector<WrittenShape> shapes;
  bool pairs_ok = true;  // every shape was behind exactly one (code, EndJump) pair
};
inline WrittenPath ReadWritten(CPath& p) {
  WrittenPath w;
  CFeature f;
  int32_t pending = -1;
  int controls_since = 0;
  for (int32_t i = 0; i < p.count(); ++i) {
    p.get(i, f);
    if (f.type == kFeatCTool) {
      const int32_t code = f.u.ctool.code;
      w.codes.push_back(code);
      if (code != EndJump) pending = code;
      if (code != EndEntryCT) ++controls_since;
      continue;
    }
    if (controls_since > 0) {
      if (controls_since != 2) w.pairs_ok = false;
      w.shapes.push_back(WrittenShape{pending, {}});
    }
    controls_since = 0;
    if (!w.shapes.empty()) w.shapes.back().elements.push_back(f);
  }
  return w;
}

// Operation hooks for one operation (op 1, data slot 1) with the given options.
struct OpOptions {
  int32_t by_column = 0;
  int32_t cut_side = 0;
};
inline OpOptions& CurrentOptions() {
  static OpOptions o;
  return o;
}
inline void InstallOpHooks(const OpOptions& o) {
  CurrentOptions() = o;
  OpAccessHooks h;
  h.getOpDataIndex = [](int16_t op) -> int16_t { return op == 1 ? 1 : -1; };
  h.getOpInfo = [](int16_t) { return std::shared_ptr<trOpInfo>(reinterpret_cast<trOpInfo*>(new char[1]),
                                                                [](trOpInfo* p) { delete[] reinterpret_cast<char*>(p); }); };
  h.getInfoOption = [](const trOpInfo&, int32_t code) {
    return code == pathops::kInfoOptionByColumn ? CurrentOptions().by_column : 0;
  };
  h.getOpInfoSetting = [](const trOpInfo&, int32_t) { return CurrentOptions().cut_side; };
  SetOpAccessHooks(h);
}

}  // namespace ordertest
