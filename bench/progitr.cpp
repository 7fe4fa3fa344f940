// Replay timings: a milling operation whose stored toolpath holds 1,000,000 hand-written
// features is replayed on the shipped 3-axis mill; prints steps per second and the memory used
// per feature.
//   bench_progitr [folder]   (default: a new folder under /tmp, removed at the end)
#include "bench/mill_bench_part.h"
#include "machine/progitr/prog_itr.h"

#include <cstring>
#include <fstream>
#include <unistd.h>
#include <string>

namespace {

using bench::Clock;
using bench::Seconds;

constexpr const char* kProgram = "bench_progitr";
constexpr int32_t kFeatures = 1000000;

// Resident memory of the process in bytes.
double ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return double(resident) * double(sysconf(_SC_PAGESIZE));
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  bool removeDir = false;
  const std::string dir = bench::WorkFolder(argc, argv, "bench-progitr", &removeDir);
  bench::OpenScratchPart(dir + "/bench.kvx", kProgram);
  bench::SetUpMillPart(kProgram, 0, 100.0);

  const double before = ResidentBytes();
  const Clock::time_point w0 = Clock::now();
  bench::WriteZigZagPath(kProgram, kFeatures, false);
  const Clock::time_point w1 = Clock::now();

  ProgItr itr;
  itr.Reset(ProgItrSettings{});
  const Clock::time_point r0 = Clock::now();
  int64_t steps = 0;
  while (itr.Next()) ++steps;
  const Clock::time_point r1 = Clock::now();
  const double after = ResidentBytes();

  std::printf("features written        %12d in %9.3f s\n", kFeatures, Seconds(w0, w1));
  std::printf("steps replayed          %12lld in %9.3f s   %12.0f steps/s\n", static_cast<long long>(steps),
              Seconds(r0, r1), Seconds(r0, r1) > 0 ? double(steps) / Seconds(r0, r1) : 0.0);
  std::printf("memory per feature      %12.1f bytes\n", (after - before) / kFeatures);
  std::printf("replay time             %12.3f min\n", itr.GetTime());

  zmk_close_all_resfiles();
  if (removeDir) fs::remove_all(dir);
  return 0;
}
