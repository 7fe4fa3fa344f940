// Face-mill pass timings: the passes over a 1,000 x 1,000 box with stepover 0.1 (10,000 passes
// across, twice as many in the spiral), clipped by the box widened by the tool radius with round
// corners, in the spiral (pattern 0) and the zig-zag (pattern 1). Prints the time and passes
// per second of each.
//   bench_facemill [size] [stepover] [folder]   (defaults: 1,000; 0.1; a new folder under /tmp)
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/bench_support.h"
#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "platform/resources.h"
#include "services/res_access.h"
#include "toolpaths/facemill/face_passes.h"

namespace {

using bench::Clock;

[[noreturn]] void Fail(const char* what) { bench::Fail("bench_facemill", what); }

CFeature Line(TPt3d s, TPt3d e) {
  CFeature f;
  f.set_type(kFeatLine);
  f.set_start(s);
  f.set_end(e);
  return f;
}

CFeature Quarter(TPt3d c, double r, double a0) {
  const double k = 3.14159265358979323846 / 180.0;
  CFeature f;
  f.set_type(kFeatCircle);
  f.set_start({c.x + r * std::cos(a0 * k), c.y + r * std::sin(a0 * k), c.z});
  f.set_end({c.x + r * std::cos((a0 + 90) * k), c.y + r * std::sin((a0 + 90) * k), c.z});
  FeatCircle& a = f.u.std_feat.feat_type.acircle;
  a.radius = r;
  a.centre[0] = c.x;
  a.centre[1] = c.y;
  a.centre[2] = c.z;
  a.direction = 1;
  return f;
}

// The box pushed out by w, with quarter arcs of radius w about its corners (counter-clockwise).
void WidenedBox(double size, double w, CPath& out) {
  const double s = size;
  out.append(Line({0, -w, 0}, {s, -w, 0}));
  out.append(Quarter({s, 0, 0}, w, -90));
  out.append(Line({s + w, 0, 0}, {s + w, s, 0}));
  out.append(Quarter({s, s, 0}, w, 0));
  out.append(Line({s, s + w, 0}, {0, s + w, 0}));
  out.append(Quarter({0, s, 0}, w, 90));
  out.append(Line({-w, s, 0}, {-w, 0, 0}));
  out.append(Quarter({0, 0, 0}, w, 180));
}

}  // namespace

int main(int argc, char** argv) {
  const double size = argc > 1 ? std::atof(argv[1]) : 1000.0;
  const double stepover = argc > 2 ? std::atof(argv[2]) : 0.1;
  bool removeDir = false;
  const std::string dir = bench::WorkFolder(argc > 3 ? argv[3] : nullptr, "bench-facemill", &removeDir);
  bench::OpenScratchPart(dir + "/part.kvx", "bench_facemill");
  XAccuracyScope tol(0.00005);
  SetCurOpCS(0);
  SetCurPathCS(0);

  const double r = 0.25;
  CPath loop;
  if (!loop.open(2, -1)) Fail("open");
  WidenedBox(size, r, loop);
  CBox3d box;
  box.min = {0, 0, 0};
  box.max = {size, size, 0};

  for (int32_t pattern : {0, 1}) {
    CPath out;
    if (!out.open(2, -1)) Fail("open");
    FacePassSettings s;
    s.pattern = pattern;
    s.stepover = stepover;
    s.r0 = r;
    s.widening = r;
    s.tolerance = 0.00005;
    FaceMoveWriter writer;
    const auto t0 = Clock::now();
    CPathReader reader(&loop);
    const int32_t passes = FaceMillPasses(s, box, reader, writer, out, false);
    const double secs = bench::Seconds(t0, Clock::now());
    std::printf("pattern %d: %d passes over %.0f x %.0f (stepover %g) in %.3f s: %.0f passes/s, %d elements\n",
                int(pattern), int(passes), size, size, stepover, secs, passes / secs, int(out.count()));
    out.close();
  }
  loop.close();
  ResetPathTables();
  zmk_close_all_resfiles();
  if (removeDir) std::filesystem::remove_all(dir);
  return 0;
}
