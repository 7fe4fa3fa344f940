// Posting timings: a milling operation whose stored toolpath holds 1,000,000 hand-written
// features is posted headless with the shipped LinuxCNC post on the shipped 3-axis mill; prints
// NC blocks per second and the peak memory. When LinuxCNC's interpreter can be had
// (scripts/rs274.sh), also the time it takes to read the same NC file and the ratio of the two.
//   bench_posting [folder [features]]   (default: a new folder under /tmp, removed at the end;
//   1,000,000 features; a smaller count suits a run under an instruction-counting profiler)
#include "bench/mill_bench_part.h"
#include "post/output/post_output.h"
#include "post/run/posting_run.h"
#include "post/run/posting_settings.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

namespace {

using bench::Clock;
using bench::Seconds;

constexpr const char* kProgram = "bench_posting";
constexpr int32_t kFeatures = 1000000;

// The peak resident memory of the process in bytes.
double PeakBytes() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmHWM:") {
      double kb = 0;
      status >> kb;
      return kb * 1024.0;
    }
  }
  return 0.0;
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  bool removeDir = false;
  const std::string dir = bench::WorkFolder(argc, argv, "bench-posting", &removeDir);
  bench::OpenScratchPart(dir + "/bench.kvx", kProgram);
  bench::SetUpMillPart(kProgram, 1200.0, 100.0);
  const int32_t features = argc > 2 ? std::max(1, std::atoi(argv[2])) : kFeatures;
  bench::WriteZigZagPath(kProgram, features, true);

  auto settings = std::make_shared<PostingSettings>();
  settings->PostProcessorFile = PostFileInfo::FromPath(std::string(KV_POSTS_DIR) + "/linuxcnc-mill.post");
  const std::string nc = dir + "/PART.NC";
  settings->OutputFiles[1] = PostFileInfo::FromPath(nc);
  const Clock::time_point p0 = Clock::now();
  if (!InitPost(settings, false)) bench::Fail(kProgram, "starting the posting run");
  PostProcess(false);
  PostCleanup();
  const Clock::time_point p1 = Clock::now();
  const double blocks = double(PostFiles().Lines().size());
  const double postSeconds = Seconds(p0, p1);
  std::printf("NC blocks written       %12.0f in %9.3f s   %12.0f blocks/s\n", blocks, postSeconds,
              postSeconds > 0 ? blocks / postSeconds : 0.0);
  std::printf("peak memory             %12.1f MB\n", PeakBytes() / (1024.0 * 1024.0));

  // LinuxCNC's interpreter over the same file, when it can be had.
  const std::string script = std::string(KV_SCRIPTS_DIR) + "/rs274.sh";
  if (std::system(("'" + script + "' --install >/dev/null 2>&1").c_str()) == 0) {
    const std::string tools = dir + "/tools.tbl";
    std::ofstream(tools) << "T1 P1 D0.25 Z0\n";
    const Clock::time_point r0 = Clock::now();
    const int status = std::system(("'" + script + "' -t '" + tools + "' '" + nc + "' >/dev/null 2>&1").c_str());
    const Clock::time_point r1 = Clock::now();
    const double readSeconds = Seconds(r0, r1);
    std::printf("rs274 reads it          %12s in %9.3f s   (status %d)\n", "", readSeconds, status);
    std::printf("posting / reading time  %12.2f\n", readSeconds > 0 ? postSeconds / readSeconds : 0.0);
  } else {
    std::printf("rs274                   not available (scripts/rs274.sh could not fetch it)\n");
  }

  zmk_close_all_resfiles();
  if (removeDir) fs::remove_all(dir);
  return 0;
}
