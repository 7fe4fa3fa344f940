// Contour shape ordering timings: a contour toolpath of many levels with closed shapes on each
// (a 5 x 5 grid of rectangles and circles whose islands shift a little from level to level, as
// the slices of a solid do) is reordered by level and by column. Prints the time of each and the
// time per shape.
//   bench_contour_order [levels] [shapes per level] [folder]
//   (defaults: 400; 25; a new folder under /tmp)
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/loops/loop_interrupt.h"
#include "pathdata/shapeorder/shape_order.h"
#include "pathdata/store/op_access.h"
#include "pathdata/store/stored_path.h"

namespace {

using bench::Clock;

// Shared between the timing loop in main, which sets it before each run, and the getInfoOption
// hook, which hands it to the reordering as the by-column option. The hook reads it at call time,
// so one installation of the hooks serves both orders.
int32_t gByColumn = 0;

CFeature Control(int32_t code) {
  CFeature f;
  MakeCToolFeature(code, TPt3d{0, 0, 0}, f);
  return f;
}
CFeature Line(TPt3d s, TPt3d e) {
  CFeature f;
  f.set_type(kFeatLine);
  f.set_start(s);
  f.set_end(e);
  return f;
}
// Start and end are the same point, at angle zero on the circle, so the feature is a whole turn
// and not an arc.
CFeature FullCircle(TPt3d c, double r) {
  CFeature f;
  f.set_type(kFeatCircle);
  f.set_start({c.x + r, c.y, c.z});
  f.set_end({c.x + r, c.y, c.z});
  FeatCircle& a = f.u.std_feat.feat_type.acircle;
  a.radius = r;
  a.centre[0] = c.x;
  a.centre[1] = c.y;
  a.centre[2] = c.z;
  a.direction = 1;
  return f;
}

// Clears path 1 and writes it afresh, level by level, so the second timing starts from the same
// input and not from the first one's result.
void WriteToolpath(int levels, int shapes) {
  CPath p;
  if (!p.open_ex(0, 1, false, 1, 0)) bench::Fail("bench_contour_order", "opening the toolpath");
  p.clear();
  p.append(Control(EndEntryCT));
  // Smallest square grid that holds the shapes: 25 gives 5 per row, 7 gives 3, where shape 5 lands
  // in column 2, row 1.
  const int side = int(std::ceil(std::sqrt(double(shapes))));
  for (int l = 0; l < levels; ++l) {
    const double z = -0.05 * l;
    const double shift = 0.3 * std::sin(0.05 * l);
    for (int s = 0; s < shapes; ++s) {
      const double cx = 10.0 * (s % side) + shift, cy = 10.0 * (s / side) - shift;
      // Centres are 10 apart and the radius is at most 3, so neighbours on a level stay at least 4
      // apart. At level 399 the radius is 2.202.
      const double r = 3.0 - 0.002 * l;
      p.append(Control(NextShapeJmpStart));
      p.append(Control(EndJump));
      if (s % 2 == 0) {
        p.append(FullCircle({cx, cy, z}, r));
      } else {
        // Each side starts where the last one ended and the fourth returns to the first corner,
        // which closes the contour.
        p.append(Line({cx - r, cy - r, z}, {cx + r, cy - r, z}));
        p.append(Line({cx + r, cy - r, z}, {cx + r, cy + r, z}));
        p.append(Line({cx + r, cy + r, z}, {cx - r, cy + r, z}));
        p.append(Line({cx - r, cy + r, z}, {cx - r, cy - r, z}));
      }
    }
  }
  p.append(Control(RetractJmpStart));
  p.append(Control(EndJump));
  p.close();
}

}  // namespace

int main(int argc, char** argv) {
  const int levels = argc > 1 ? std::atoi(argv[1]) : 400;
  const int shapes = argc > 2 ? std::atoi(argv[2]) : 25;
  bool removeDir = false;
  const std::string dir = bench::WorkFolder(argc > 3 ? argv[3] : nullptr, "bench-contour-order", &removeDir);
  bench::OpenScratchPart(dir + "/part.kvx", "bench_contour_order");
  xAccuracy = 0.001;
  gPollAbort = 0;
  OpAccessHooks h;
  // Operation 1 maps to the path index that WriteToolpath opens; every other operation gets -1.
  h.getOpDataIndex = [](int16_t op) -> int16_t { return op == 1 ? 1 : -1; };
  h.getOpInfo = [](int16_t) {
    // One raw byte gives a non-null record whose contents the hooks here never read. It is
    // allocated as a char array, so the deleter must cast it back and use delete[].
    return std::shared_ptr<trOpInfo>(reinterpret_cast<trOpInfo*>(new char[1]),
                                     [](trOpInfo* p) { delete[] reinterpret_cast<char*>(p); });
  };
  h.getInfoOption = [](const trOpInfo&, int32_t code) {
    return code == pathops::kInfoOptionByColumn ? gByColumn : 0;
  };
  h.getOpInfoSetting = [](const trOpInfo&, int32_t) { return 0; };
  SetOpAccessHooks(h);

  // Converting before multiplying keeps large arguments from overflowing int.
  const double total = double(levels) * shapes;
  for (int by_column = 0; by_column <= 1; ++by_column) {
    gByColumn = by_column;
    WriteToolpath(levels, shapes);
    const Clock::time_point t0 = Clock::now();
    const int16_t status = ReorderContourShapes(1);
    const double s = bench::Seconds(t0, Clock::now());
    if (status != 0) bench::Fail("bench_contour_order", "reordering");
    std::printf("%s: %d levels x %d shapes: %.3f s, %.1f us per shape\n", by_column ? "by column" : "by level",
                levels, shapes, s, 1e6 * s / total);
  }
  zmk_close_all_resfiles();
  if (removeDir) std::filesystem::remove_all(dir);
  return 0;
}
