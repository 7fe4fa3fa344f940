// Posting timings: a milling operation whose stored toolpath holds N hand-written features is
// posted headless with the shipped LinuxCNC post on the shipped 3-axis mill. One run prints our
// NC blocks per second, LinuxCNC's interpreter's time to read the same file (the binary that
// scripts/rs274.sh finds, timed without the script), the time a plain writer of the same text
// takes (its file compared with ours byte for byte), the heap allocations per feature and the
// peak memory while posting (the peak of writing the toolpath beforehand is printed apart).
// The machine is shared, so one timing of each says little: a run posts and lets rs274 read the
// file in turn, round after round in the same process, and the speed target is judged on the
// median of each (every round's figures and the load averages around the run are printed).
//   bench_posting [folder]            runs itself at 250,000, 1,000,000 and 4,000,000 features,
//                                     one process each, and prints the figures and the targets
//   bench_posting folder features     one run; the folder keeps PART.NC (for cmp, profilers)
// Options, after the rest: --rounds N  posting and reading alternated N times in each run (3;
// fewer do not judge the target); --sizes N,N,...  the sweep's feature counts instead of its own
// (the targets then speak of those sizes only).
#include "bench/mill_bench_part.h"
#include "post/output/post_output.h"
#include "post/run/posting_run.h"
#include "post/run/posting_settings.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

// ---- Counting allocator: every operator new of the process is counted while counting is on ----
// (GCC takes the replaced operators pairing malloc with free for a mismatch.)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<bool> gCounting{false};
std::atomic<uint64_t> gAllocations{0};

void* CountedAlloc(std::size_t n, std::size_t align) {
  if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (n == 0) n = 1;
  void* p = align > alignof(std::max_align_t) ? std::aligned_alloc(align, (n + align - 1) / align * align) : std::malloc(n);
  return p;
}
}  // namespace

void* operator new(std::size_t n) {
  if (void* p = CountedAlloc(n, 0)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
  if (void* p = CountedAlloc(n, 0)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t n, std::align_val_t a) {
  if (void* p = CountedAlloc(n, std::size_t(a))) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a) {
  if (void* p = CountedAlloc(n, std::size_t(a))) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return CountedAlloc(n, 0); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return CountedAlloc(n, 0); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

using bench::Clock;
using bench::Seconds;

constexpr const char* kProgram = "bench_posting";
constexpr std::array<int32_t, 3> kSweep = {250000, 1000000, 4000000};
constexpr int kMinRounds = 3;

// The machine's load averages over 1, 5 and 15 minutes, as /proc/loadavg gives them.
std::string LoadAverages() {
  std::ifstream in("/proc/loadavg");
  std::string a, b, c;
  if (!(in >> a >> b >> c)) return "unknown";
  return a + " " + b + " " + c;
}

double Median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// A memory figure of the process in bytes: "VmHWM:" the peak resident size, "VmRSS:" the
// present one.
double MemoryBytes(const char* which) {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == which) {
      double kb = 0;
      status >> kb;
      return kb * 1024.0;
    }
  }
  return 0.0;
}

// ---- The plain writer ----
// The program the post writes for the zig-zag path, built straight from the path's formula:
// each word in four decimals without trailing zeros or a leading zero, written when its text
// changes. What a posting run cannot cost less than.

// Appends v as the post's linear format writes it ("0.", ".2", "-.1", "100.").
void AppendNumber(std::string& out, double v) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.4f", v);
  char* end = buf + std::strlen(buf);
  while (end > buf && end[-1] == '0') --end;  // "%.4f" always has a point to stop at
  *end = 0;
  const char* p = buf;
  if (std::strcmp(p, "-0.") == 0) p = "0.";
  if (p[0] == '0' && p[1] == '.' && p[2]) ++p;
  else if (p[0] == '-' && p[1] == '0' && p[2] == '.' && p[3]) {
    out += '-';
    p += 2;
  }
  out += p;
}

void PlainWrite(const std::string& path, int32_t features) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) bench::Fail(kProgram, "opening the plain writer's file");
  std::string text =
      "%\n(PROGRAM PART)\n(PART )\nG17 G20 G40 G49 G80 G90 G94 G98\n(OP 1:  T1  D1.)\nT1 M6\nG43 H1\nG54\nS1200 M3\n"
      "G0 X0. Y0. Z-.1\n";
  std::string lastX = "0.", lastY = "0.", word;
  for (int32_t i = 1; i < features; ++i) {
    const double x = (i % 1000) * 0.1, y = (i / 1000) * 0.1;
    const double ex = x + 0.1, ey = y + ((i % 1000) == 999 ? 0.1 : 0.0);
    if (i == 1) text += "G1 ";
    bool any = false;
    word.clear();
    AppendNumber(word, ex);
    if (word != lastX) {
      text += 'X';
      text += word;
      lastX = word;
      any = true;
    }
    word.clear();
    AppendNumber(word, ey);
    if (word != lastY) {
      if (any) text += ' ';
      text += 'Y';
      text += word;
      lastY = word;
    }
    if (i == 1) text += " F100.";
    text += '\n';
    if (text.size() > (1u << 16)) {
      std::fwrite(text.data(), 1, text.size(), f);
      text.clear();
    }
  }
  text += "M5 M9\nM30\n%\n";
  std::fwrite(text.data(), 1, text.size(), f);
  if (std::fclose(f) != 0) bench::Fail(kProgram, "writing the plain writer's file");
}

// The first byte at which the files differ; -1 when they are the same.
long long FirstDifference(const std::string& a, const std::string& b) {
  std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
  std::vector<char> ba(1 << 16), bb(1 << 16);
  long long at = 0;
  for (;;) {
    fa.read(ba.data(), std::streamsize(ba.size()));
    fb.read(bb.data(), std::streamsize(bb.size()));
    const std::streamsize na = fa.gcount(), nb = fb.gcount();
    const std::streamsize n = std::min(na, nb);
    for (std::streamsize i = 0; i < n; ++i)
      if (ba[size_t(i)] != bb[size_t(i)]) return at + i;
    if (na != nb) return at + n;
    if (na == 0) return -1;
    at += na;
  }
}

// ---- LinuxCNC's interpreter, timed without its wrapper ----

struct Interpreter {
  std::string binary;
  std::string libraryPath;
};

bool FindInterpreter(Interpreter& out) {
  const std::string script = std::string(KV_SCRIPTS_DIR) + "/rs274.sh";
  if (std::system(("'" + script + "' --install >/dev/null 2>&1").c_str()) != 0) return false;
  FILE* p = popen(("'" + script + "' --which 2>/dev/null").c_str(), "r");
  if (!p) return false;
  char line[4096];
  std::vector<std::string> lines;
  while (std::fgets(line, sizeof line, p)) {
    std::string s = line;
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    lines.push_back(s);
  }
  if (pclose(p) != 0 || lines.empty() || lines[0].empty()) return false;
  out.binary = lines[0];
  out.libraryPath = lines.size() > 1 ? lines[1] : "";
  return true;
}

// Seconds the interpreter takes to read nc (status in *status), as scripts/rs274.sh runs it.
double TimeInterpreter(const Interpreter& in, const std::string& dir, const std::string& nc, int* status) {
  const std::string home = dir + "/rs274-home";
  std::filesystem::create_directories(home);
  const std::string tools = dir + "/tools.tbl", params = home + "/params.var";
  std::ofstream(tools) << "T1 P1 D0.25 Z0\n";
  std::ofstream(params).flush();
  const std::string homeEnv = "HOME=" + home, libEnv = "LD_LIBRARY_PATH=" + in.libraryPath;
  std::vector<char*> env;
  env.push_back(const_cast<char*>(homeEnv.c_str()));
  if (!in.libraryPath.empty()) env.push_back(const_cast<char*>(libEnv.c_str()));
  env.push_back(nullptr);
  std::vector<std::string> args = {in.binary, "-g", "-t", tools, "-v", params, nc};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const Clock::time_point t0 = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int nul = open("/dev/null", O_RDWR);
    dup2(nul, 0);
    dup2(nul, 1);
    dup2(nul, 2);
    execve(in.binary.c_str(), argv.data(), env.data());
    _exit(127);
  }
  int st = 0;
  if (pid < 0 || waitpid(pid, &st, 0) != pid) st = -1;
  const Clock::time_point t1 = Clock::now();
  *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return Seconds(t0, t1);
}

// ---- One run ----

// One round: a posting run and rs274's reading of its file, one after the other.
struct Round {
  double postSeconds = 0, postCpu = 0, readSeconds = -1;
  int readStatus = 0;
};

struct Figures {
  int32_t features = 0;
  // postSeconds, postCpu and readSeconds are the medians over the rounds.
  double blocks = 0, postSeconds = 0, readSeconds = -1, plainSeconds = 0, allocations = 0, peakBytes = 0;
  double setupBytes = 0;  // resident before posting: the part and its toolpath
  double buildPeakBytes = 0;  // the process's peak before posting: building the toolpath
  double postCpu = 0;     // CPU seconds of the posting (the wall clock counts a loaded machine too)
  long long difference = -1;  // of the plain writer's file from ours
  int readStatus = 0;         // the first non-zero status of any round
  std::vector<Round> rounds;
};

// Resets the process's peak resident size to the present one.
void ResetPeakMemory() {
  std::ofstream reset("/proc/self/clear_refs");
  reset << "5";
  reset.close();
  if (!reset) bench::Fail(kProgram, "resetting the peak memory figure through /proc/self/clear_refs");
}

Figures RunOnce(const std::string& dir, int32_t features, int rounds) {
  bench::OpenScratchPart(dir + "/bench.kvx", kProgram);
  bench::SetUpMillPart(kProgram, 1200.0, 100.0);
  bench::WriteZigZagPath(kProgram, features, true);

  auto settings = std::make_shared<PostingSettings>();
  settings->PostProcessorFile = PostFileInfo::FromPath(std::string(KV_POSTS_DIR) + "/linuxcnc-mill.post");
  const std::string nc = dir + "/PART.NC";
  settings->OutputFiles[1] = PostFileInfo::FromPath(nc);
  Figures r;
  r.features = features;
  r.setupBytes = MemoryBytes("VmRSS:");
  // The peak from here on is the posting's: building the toolpath is the fixture's.
  r.buildPeakBytes = MemoryBytes("VmHWM:");
  Interpreter in;
  const bool haveReader = FindInterpreter(in);
  for (int k = 0; k < rounds; ++k) {
    Round round;
    ResetPeakMemory();
    gAllocations = 0;
    gCounting = true;
    const Clock::time_point p0 = Clock::now();
    const double c0 = bench::ThreadCpuSeconds();
    if (!InitPost(settings, false)) bench::Fail(kProgram, "starting the posting run");
    PostProcess(false);
    PostCleanup();
    round.postCpu = bench::ThreadCpuSeconds() - c0;
    const Clock::time_point p1 = Clock::now();
    gCounting = false;
    round.postSeconds = Seconds(p0, p1);
    // Every round posts the same program: the counts are the first round's, the peak the
    // highest of any.
    const double blocks = double(PostFiles().LineCount());
    if (k == 0) {
      r.allocations = double(gAllocations.load());
      r.blocks = blocks;
    } else if (blocks != r.blocks) {
      bench::Fail(kProgram, "posting the same program again (another block count)");
    }
    r.peakBytes = std::max(r.peakBytes, MemoryBytes("VmHWM:"));
    if (haveReader) {
      round.readSeconds = TimeInterpreter(in, dir, nc, &round.readStatus);
      if (r.readStatus == 0) r.readStatus = round.readStatus;
    }
    r.rounds.push_back(round);
  }
  std::vector<double> post, cpu, read;
  for (const Round& x : r.rounds) {
    post.push_back(x.postSeconds);
    cpu.push_back(x.postCpu);
    if (x.readSeconds >= 0) read.push_back(x.readSeconds);
  }
  r.postSeconds = Median(post);
  r.postCpu = Median(cpu);
  r.readSeconds = haveReader ? Median(read) : -1;

  const std::string plain = dir + "/PLAIN.NC";
  const Clock::time_point w0 = Clock::now();
  PlainWrite(plain, features);
  const Clock::time_point w1 = Clock::now();
  r.plainSeconds = Seconds(w0, w1);
  r.difference = FirstDifference(nc, plain);
  std::filesystem::remove(plain);

  zmk_close_all_resfiles();
  return r;
}

double Ratio(double read, double post) { return read >= 0 && post > 0 ? read / post : 0.0; }

void PrintRun(const Figures& r) {
  std::printf("features %d   (%zu rounds, posting then rs274's reading in each)\n", r.features, r.rounds.size());
  for (size_t k = 0; k < r.rounds.size(); ++k) {
    const Round& x = r.rounds[k];
    std::printf("  round %zu               posting %9.3f s (%.3f s CPU)", k + 1, x.postSeconds, x.postCpu);
    if (x.readSeconds >= 0)
      std::printf("   rs274 %9.3f s (status %d)   %.2fx\n", x.readSeconds, x.readStatus,
                  Ratio(x.readSeconds, x.postSeconds));
    else
      std::printf("\n");
  }
  auto range = [&r](double Round::*field) {
    double lo = 1e300, hi = -1e300;
    for (const Round& x : r.rounds) {
      lo = std::min(lo, x.*field);
      hi = std::max(hi, x.*field);
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f-%.3f s", lo, hi);
    return std::string(buf);
  };
  std::printf("  NC blocks written     %12.0f in %9.3f s   %12.0f blocks/s   (%.3f s CPU; median, range %s)\n",
              r.blocks, r.postSeconds, r.postSeconds > 0 ? r.blocks / r.postSeconds : 0.0, r.postCpu,
              range(&Round::postSeconds).c_str());
  if (r.readSeconds >= 0)
    std::printf("  rs274 reads it        %12s in %9.3f s   (status %d; median, range %s)   posting %.2fx its speed\n",
                "", r.readSeconds, r.readStatus, range(&Round::readSeconds).c_str(),
                Ratio(r.readSeconds, r.postSeconds));
  else
    std::printf("  rs274                 not available (scripts/rs274.sh could not fetch it)\n");
  std::printf("  plain writer          %12s in %9.3f s   posting %.1fx its time; %s\n", "", r.plainSeconds,
              r.plainSeconds > 0 ? r.postSeconds / r.plainSeconds : 0.0,
              r.difference < 0 ? "same bytes" : ("DIFFERS at byte " + std::to_string(r.difference)).c_str());
  std::printf("  heap allocations      %12.0f   %.3f per feature\n", r.allocations, r.allocations / r.features);
  std::printf("  peak memory posting   %12.1f MB   (%.1f MB resident before posting, the part and its toolpath;"
              " the posting added %.1f MB)\n",
              r.peakBytes / (1024.0 * 1024.0), r.setupBytes / (1024.0 * 1024.0),
              (r.peakBytes - r.setupBytes) / (1024.0 * 1024.0));
  std::printf("  peak while building   %12.1f MB   (writing the toolpath before the run)\n",
              r.buildPeakBytes / (1024.0 * 1024.0));
}

// The figures as one line, for the sweep to read back from a child.
std::string Encode(const Figures& r) {
  char buf[512];
  std::snprintf(buf, sizeof buf, "FIGURES %d %.0f %.9g %.9g %.9g %.0f %.0f %lld %d %.0f %.9g %.0f\n", r.features, r.blocks,
                r.postSeconds, r.readSeconds, r.plainSeconds, r.allocations, r.peakBytes, r.difference, r.readStatus,
                r.setupBytes, r.postCpu, r.buildPeakBytes);
  std::string out = buf;
  for (const Round& x : r.rounds) {
    std::snprintf(buf, sizeof buf, "ROUND %.9g %.9g %.9g %d\n", x.postSeconds, x.postCpu, x.readSeconds, x.readStatus);
    out += buf;
  }
  return out;
}

bool Decode(const std::string& line, Figures& r) {
  Round x;
  if (std::sscanf(line.c_str(), "ROUND %lf %lf %lf %d", &x.postSeconds, &x.postCpu, &x.readSeconds, &x.readStatus) == 4) {
    r.rounds.push_back(x);
    return false;  // a round is part of the figures, not the whole of them
  }
  return std::sscanf(line.c_str(), "FIGURES %d %lf %lf %lf %lf %lf %lf %lld %d %lf %lf %lf", &r.features, &r.blocks,
                     &r.postSeconds, &r.readSeconds, &r.plainSeconds, &r.allocations, &r.peakBytes, &r.difference,
                     &r.readStatus, &r.setupBytes, &r.postCpu, &r.buildPeakBytes) == 12;
}

bool Sweep(const std::string& dir, int rounds, const std::vector<int32_t>& sizes) {
  std::vector<Figures> runs;
  std::printf("load averages before  %s\n", LoadAverages().c_str());
  for (const int32_t n : sizes) {
    const std::string sub = dir + "/" + std::to_string(n);
    std::filesystem::create_directories(sub);
    const std::string command = "'/proc/" + std::to_string(getpid()) + "/exe' '" + sub + "' " + std::to_string(n) +
                                " --rounds " + std::to_string(rounds) + " --figures";
    FILE* p = popen(command.c_str(), "r");
    if (!p) bench::Fail(kProgram, "starting a run");
    char line[1024];
    Figures r;
    bool got = false;
    while (std::fgets(line, sizeof line, p)) got = Decode(line, r) || got;
    if (pclose(p) != 0 || !got) bench::Fail(kProgram, "a run of the sweep");
    std::filesystem::remove_all(sub);
    PrintRun(r);
    std::fflush(stdout);
    runs.push_back(r);
  }
  std::printf("load averages after   %s\n", LoadAverages().c_str());
  const Figures& small = runs.front();
  const Figures& large = runs.back();
  bool allMet = true;
  auto target = [&allMet](bool met, const char* what, const std::string& figure) {
    std::printf("  %-4s %-62s %s\n", met ? "met" : "NOT", what, figure.c_str());
    allMet = allMet && met;
  };
  char buf[160];
  std::printf("targets\n");
  bool speed = true, plain = true, same = true;
  double worstSpeed = 1e300, worstPlain = 0;
  for (const Figures& r : runs) {
    const double ratio = Ratio(r.readSeconds, r.postSeconds);
    speed = speed && r.readSeconds >= 0 && r.readStatus == 0 && r.rounds.size() >= size_t(kMinRounds) && ratio >= 2.0;
    worstSpeed = std::min(worstSpeed, ratio);
    worstPlain = std::max(worstPlain, r.plainSeconds > 0 ? r.postSeconds / r.plainSeconds : 1e300);
    same = same && r.difference < 0;
  }
  plain = worstPlain <= 10.0;
  const bool enoughRounds = std::all_of(runs.begin(), runs.end(), [](const Figures& r) {
    return r.rounds.size() >= size_t(kMinRounds);
  });
  std::snprintf(buf, sizeof buf, "slowest size %.2fx%s", worstSpeed,
                enoughRounds ? "" : " (fewer than 3 rounds do not judge it)");
  target(speed, "posting at least 2x as fast as rs274 reads the file, in the medians", buf);
  std::snprintf(buf, sizeof buf, "worst %.1fx", worstPlain);
  target(plain, "posting at most 10x the plain writer's time", buf);
  target(same, "the plain writer's text is ours, byte for byte", same ? "same" : "differs");
  const double growth = large.peakBytes / small.peakBytes;
  std::snprintf(buf, sizeof buf, "%.2fx, %.1f MB", growth, large.peakBytes / (1024.0 * 1024.0));
  target(growth <= 1.2 && large.peakBytes < 80.0 * 1024 * 1024,
         "peak memory posting the largest run <= 1.2x the smallest's, < 80 MB", buf);
  const double added = (large.peakBytes - large.setupBytes) / std::max(1.0, small.peakBytes - small.setupBytes);
  std::printf("       (what the posting adds to the part's memory: %.2fx from the smallest run to the largest)\n", added);
  // Steady state: what the extra features of the largest run cost beyond the smallest's.
  const double perFeature = (large.allocations - small.allocations) / double(large.features - small.features);
  std::snprintf(buf, sizeof buf, "%.4f per feature", perFeature);
  target(perFeature < 0.0005, "no heap allocation per feature in the steady state", buf);
  std::printf("%s\n", allMet ? "all targets met" : "targets NOT all met");
  return allMet;
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  std::vector<char*> args;  // the arguments without the options
  int rounds = kMinRounds;
  bool figures = false;
  std::vector<int32_t> sizes(kSweep.begin(), kSweep.end());
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--sizes") == 0 && i + 1 < argc) {
      sizes.clear();
      for (const char* p = argv[++i]; *p;) {
        char* end = nullptr;
        const long n = std::strtol(p, &end, 10);
        if (end == p || n < 2) bench::Fail(kProgram, "reading --sizes");
        sizes.push_back(int32_t(n));
        p = *end == ',' ? end + 1 : end;
      }
      if (sizes.size() < 2) bench::Fail(kProgram, "reading --sizes (two sizes at least)");
    } else if (std::strcmp(argv[i], "--figures") == 0) {
      figures = true;
    } else {
      args.push_back(argv[i]);
    }
  }
  bool removeDir = false;
  const std::string dir = bench::WorkFolder(int(args.size()), args.data(), "bench-posting", &removeDir);
  int status = 0;
  if (args.size() > 2) {
    const Figures r = RunOnce(dir, std::max(2, std::atoi(args[2])), rounds);
    if (figures) std::fputs(Encode(r).c_str(), stdout);
    else PrintRun(r);
  } else {
    status = Sweep(dir, rounds, sizes) ? 0 : 1;
  }
  if (removeDir) fs::remove_all(dir);
  return status;
}
