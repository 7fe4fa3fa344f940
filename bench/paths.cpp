// Toolpath write and read timings: in an open part document, 10 million moves that the writer
// cannot merge (a zig-zag of lines with an arc every 16th move) go through a PathBuffer into a
// packed stored path, which is committed and read back through a CPathReader.
//   bench_paths [moves] [folder]   (defaults: 10,000,000; a new folder under /tmp, removed)
#include "bench/bench_support.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/path_writer.h"
#include "pathdata/store/stored_path.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "services/res_access.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using bench::Clock;
using bench::Seconds;

[[noreturn]] void Fail(const char* what) { bench::Fail("bench_paths", what); }

// Move i of the zig-zag from p: lines alternately up and down one unit while x advances one
// unit; every 16th move a half circle bulging the other way, alternating its turn.
void MakeMove(int64_t i, TPt3d& p, CFeature& f) {
  const TPt3d start = p;
  if (i % 16 == 15) {
    const TPt3d end{start.x + 1.0, start.y, start.z};
    f.set_type(kFeatCircle);
    FeatCircle& c = f.u.std_feat.feat_type.acircle;
    c.radius = 0.5;
    c.centre[0] = start.x + 0.5;
    c.centre[1] = start.y;
    c.centre[2] = start.z;
    c.direction = (i / 16) % 2 == 0 ? 1 : 0;
    f.set_start(start);
    f.set_end(end);
    p = end;
    return;
  }
  const TPt3d end{start.x + 1.0, i % 2 == 0 ? 1.0 : 0.0, start.z};
  f.set_type(kFeatLine);
  f.set_start(start);
  f.set_end(end);
  p = end;
}

}  // namespace

int main(int argc, char** argv) {
  const int64_t moves = argc > 1 ? std::atoll(argv[1]) : 10000000;
  bool removeDir = false;
  const std::string dir = bench::WorkFolder(argc > 2 ? argv[2] : nullptr, "bench-paths", &removeDir);
  const int16_t ref = bench::OpenScratchPart(dir + "/part.kvx", "bench_paths");

  CPath path;
  if (!path.open_ex(0, 0, false, 1, 1)) Fail("open_ex");

  const auto t0 = Clock::now();
  {
    PathBuffer buffer(&path, PathBufParams());
    CFeature f;
    f.init_attributes();
    TPt3d p{0, 0, 0};
    for (int64_t i = 0; i < moves; ++i) {
      MakeMove(i, p, f);
      buffer.add(f);
    }
    buffer.sync();
  }
  const auto t1 = Clock::now();
  if (path.count() != moves) {
    std::fprintf(stderr, "bench_paths: %d elements stored for %lld moves\n", int(path.count()),
                 static_cast<long long>(moves));
    return 1;
  }
  if (path.commit() != noErr) Fail("commit");
  const auto t2 = Clock::now();

  // Bytes stored under the path's code: header, pages and custom block.
  const ResType code = path.code();
  int64_t bytes = 0;
  UseResFile(ref);
  const int16_t n = Count1Resources(code);
  for (int16_t i = 1; i <= n; ++i) {
    Handle h = Get1IndResource(code, i);
    if (!h) Fail("Get1IndResource");
    bytes += GetHandleSize(h);
    HPurge(h);
  }

  const auto t3 = Clock::now();
  double sum = 0;
  int64_t read = 0;
  {
    CPathReader reader(&path, 0, -1);
    CFeature f;
    for (reader.reset(); !reader.at_end(); reader.next()) {
      reader.current(f);
      sum += f.end().x + f.end().y;
      ++read;
    }
  }
  const auto t4 = Clock::now();
  if (read != moves) Fail("read-back count");

  const double write = Seconds(t0, t1), commit = Seconds(t1, t2), readS = Seconds(t3, t4);
  std::printf("moves                 %lld\n", static_cast<long long>(moves));
  std::printf("write (PathBuffer)    %.3f s  %.2f M elements/s\n", write, moves / write / 1e6);
  std::printf("commit                %.3f s\n", commit);
  std::printf("write + commit        %.2f M elements/s\n", moves / (write + commit) / 1e6);
  std::printf("read (CPathReader)    %.3f s  %.2f M elements/s  (checksum %.0f)\n", readS, moves / readS / 1e6, sum);
  std::printf("stored                %lld bytes in %d resources, %.2f bytes/element\n",
              static_cast<long long>(bytes), int(n), double(bytes) / double(moves));

  path.close();
  ResetPathTables();
  zmk_close_all_resfiles();
  refnums.docRefNum = -1;
  if (removeDir) {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  return 0;
}
