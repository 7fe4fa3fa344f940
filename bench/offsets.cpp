// Path offsetting timings: a closed star of lines and arcs (every fourth side an arc bulging out)
// is offset inwards and outwards at a series of distances, and the bridge loops of each offset are
// removed. Prints offsets and elements per second.
//   bench_offsets [elements] [distances] [folder]   (defaults: 20,000; 50; a new folder under /tmp)
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "geometry/plane_geom.h"
#include "pathdata/offsets/offset_calls.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "platform/resources.h"
#include "services/res_access.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kPi = 3.14159265358979323846;

void Fail(const char* what) {
  std::fprintf(stderr, "bench_offsets: %s failed\n", what);
  std::exit(1);
}

// n sides round a centre, the corners alternately at radius 100 and 98 (millimetres).
void MakeStar(int n, CPath& path) {
  auto corner = [n](int i) {
    const double a = 2 * kPi * (i % n) / n, r = i % 2 == 0 ? 100.0 : 98.0;
    return TPt3d{r * std::cos(a), r * std::sin(a), 0};
  };
  for (int i = 0; i < n; ++i) {
    const TPt3d a = corner(i), b = corner(i + 1);
    CFeature f;
    f.set_type(kFeatLine);
    f.init_attributes();
    f.set_start(a);
    f.set_end(b);
    f.u.std_feat.ref.slot = i;
    if (i % 4 == 3) {
      // A shallow arc bulging out over the side: centre on the inner side of the chord.
      const double half = 0.5 * (b - a).length(), r = 2 * half;
      const TPt3d m = 0.5 * (a + b);
      TPt3d nrm{-(b.y - a.y), b.x - a.x, 0};
      nrm.normalize();
      const TPt3d c = m + std::sqrt(r * r - half * half) * nrm;
      f.set_type(kFeatCircle);
      f.set_start(a);
      f.set_end(b);
      FeatCircle& fc = f.u.std_feat.feat_type.acircle;
      fc.radius = r;
      fc.centre[0] = c.x;
      fc.centre[1] = c.y;
      fc.centre[2] = 0;
      fc.direction = 1;
    }
    path.append(f);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int elements = argc > 1 ? std::atoi(argv[1]) : 20000;
  const int distances = argc > 2 ? std::atoi(argv[2]) : 50;
  std::string dir;
  bool removeDir = false;
  if (argc > 3) {
    dir = argv[3];
  } else {
    std::string tmpl = (std::filesystem::temp_directory_path() / "kv-bench-offsets-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) Fail("mkdtemp");
    dir = tmpl;
    removeDir = true;
  }
  const std::string file = dir + "/part.kvx";
  createresfile(file.c_str());
  const int16_t ref = openresfile(file.c_str(), fsRdWrPerm);
  if (ref <= 0) Fail("openresfile");
  refnums.docRefNum = ref;
  if (LoadPathTables() != noErr) Fail("LoadPathTables");
  XAccuracyScope tol(0.00127);

  CPath star;
  if (!star.open(2, -1)) Fail("open");
  MakeStar(elements < 8 ? 8 : elements - elements % 4, star);

  int offsets = 0, kept = 0;
  int64_t written = 0;
  const auto t0 = Clock::now();
  for (int k = 1; k <= distances; ++k) {
    const double d = 0.02 * k;
    for (int side : {0, 1}) {
      CPath out;
      if (!out.open(2, -1)) Fail("open");
      CPathReader r(&star);
      const OffsetSettings s = MakeOffsetSettings(d, side, 0, 1, 1, 0, 0);
      if (OffsetPathRemovingLoops(r, out, s) == OffsetLoopResult::LoopsKept) ++kept;
      written += out.count();
      out.close();
      ++offsets;
    }
  }
  const double secs = std::chrono::duration<double>(Clock::now() - t0).count();
  std::printf("offsets: %d of %d elements in %.3f s: %.2f offsets/s, %.0f source elements/s, %lld written (%d kept their loops)\n",
              offsets, int(star.count()), secs, offsets / secs, double(offsets) * star.count() / secs,
              static_cast<long long>(written), kept);
  std::printf("booleans: not measured (region booleans are not built yet)\n");
  star.close();
  ResetPathTables();
  zmk_close_all_resfiles();
  if (removeDir) std::filesystem::remove_all(dir);
  return 0;
}
