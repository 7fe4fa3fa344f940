// Toolpath write and read timings, ours beside a flat vector of the same records in one run.
// Ours: in an open part document, 10 million moves that the writer cannot merge (a zig-zag of
// lines with an arc every 16th move) go through a PathBuffer into a packed stored path, which is
// committed (its pages and header put into the part's resources, the part's file written) and
// read back through a CPathReader. The flat vector does the same work for the same moves: each
// move's 121-byte record pushed onto a std::vector that grows as it fills (the store is told no
// count ahead either), committed the way a path is (pages of 4096 records and a header put into
// the part's resources, the part's file written) and read back from the vector. The two run
// alternately, each round in a part file of its own, and the figures are the medians of the
// rounds. Beside them: the moves alone (made and dropped, the least any store of them costs), a
// compact 27-byte encoding and a memcpy of ours' stored bytes, scratch paths written one after
// another, and the digest of the stored bytes, which must never change.
//   bench_paths [moves] [folder] [rounds]   (defaults: 10,000,000; a new folder under /tmp,
//                                            removed; 3)
#include "bench/bench_support.h"
#include "bench/path_moves.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/path_writer.h"
#include "pathdata/store/stored_path.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "services/res_access.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using bench::Clock;
using bench::Seconds;

[[noreturn]] void Fail(const char* what) { bench::Fail("bench_paths", what); }

// The compact reference: 27 bytes a move (type, turn, a spare byte, the end point); the start is
// the previous end and an arc's centre the middle of its chord, as in these moves.
constexpr size_t kCompact = 27;

// The digest of the stored bytes of the default run as the store has always written them.
constexpr int64_t kDefaultMoves = 10000000;
constexpr uint64_t kDefaultDigest = 0x95900efe147e4c23ull;

// Ours' time over the flat vector's, at most, for the write (and for the write with its commit).
constexpr double kTargetRatio = 0.63;

constexpr size_t kRec = kFeatureRecordSize;
// The flat vector's resources: a path's code of its own, in a part that holds nothing else.
constexpr ResType kFlatCode = ResType('T') << 24 | ResType('P') << 16 | ResType('0') << 8 | ResType('0');

// One timed phase on this thread: the wall clock, and the CPU time with its user and system
// shares (on a shared machine the wall clock also counts the time others held the core).
struct Phase {
  double wall = 0, cpu = 0, user = 0, sys = 0;
  long faults = 0;
};

template <typename F>
Phase Measure(F&& work) {
  rusage a{}, b{};
  getrusage(RUSAGE_THREAD, &a);
  const double c0 = bench::ThreadCpuSeconds();
  const auto t0 = Clock::now();
  work();
  const auto t1 = Clock::now();
  const double c1 = bench::ThreadCpuSeconds();
  getrusage(RUSAGE_THREAD, &b);
  const auto sec = [](const timeval& x, const timeval& y) {
    return double(y.tv_sec - x.tv_sec) + 1e-6 * double(y.tv_usec - x.tv_usec);
  };
  return Phase{Seconds(t0, t1), c1 - c0, sec(a.ru_utime, b.ru_utime), sec(a.ru_stime, b.ru_stime),
               b.ru_minflt - a.ru_minflt};
}

Phase Plus(const Phase& a, const Phase& b) {
  return Phase{a.wall + b.wall, a.cpu + b.cpu, a.user + b.user, a.sys + b.sys, a.faults + b.faults};
}

// The median of each figure over the rounds.
Phase Median(std::vector<Phase> v) {
  const auto mid = [&v](auto field) {
    std::vector<double> x;
    for (const Phase& p : v) x.push_back(double(p.*field));
    std::sort(x.begin(), x.end());
    const size_t n = x.size();
    return n % 2 ? x[n / 2] : 0.5 * (x[n / 2 - 1] + x[n / 2]);
  };
  return Phase{mid(&Phase::wall), mid(&Phase::cpu), mid(&Phase::user), mid(&Phase::sys),
               long(mid(&Phase::faults))};
}

// The machine's load averages, as the kernel gives them.
std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

// A new part file at name, opened as the document; with its path tables when paths go in.
int16_t OpenPart(const std::string& name, bool pathTables) {
  if (pathTables) return bench::OpenScratchPart(name, "bench_paths");
  createresfile(name.c_str());
  const int16_t ref = openresfile(name.c_str(), fsRdWrPerm);
  if (ref < 1) Fail("opening the reference part");
  refnums.docRefNum = ref;
  return ref;
}

void ClosePart(int16_t ref, const std::string& name, bool pathTables) {
  if (pathTables) ResetPathTables();
  CloseResFile(ref);
  refnums.docRefNum = -1;
  std::error_code ec;
  std::filesystem::remove(name, ec);
}

// The moves as a generator makes them, each left in memory as a caller leaves the element it
// hands on, and dropped.
[[gnu::noinline]] double MovesAlone(int64_t moves) {
  CFeature f;
  f.init_attributes();
  TPt3d p{0, 0, 0};
  for (int64_t i = 0; i < moves; ++i) {
    bench::MakePathMove(i, p, f);
    asm volatile("" : : "r"(&f) : "memory");
  }
  return f.end().x;
}

[[gnu::noinline]] void WriteOurs(CPath& path, int64_t moves) {
  PathBuffer buffer(&path, PathBufParams());
  CFeature f;
  f.init_attributes();
  TPt3d p{0, 0, 0};
  for (int64_t i = 0; i < moves; ++i) {
    bench::MakePathMove(i, p, f);
    buffer.add(f);
  }
  buffer.sync();
}

[[gnu::noinline]] double ReadOurs(CPath& path, int64_t& read) {
  double sum = 0;
  read = 0;
  CPathReader reader(&path, 0, -1);
  CFeature f;
  for (reader.reset(); !reader.at_end(); reader.next()) {
    reader.current(f);
    sum += f.end().x + f.end().y;
    ++read;
  }
  return sum;
}

[[gnu::noinline]] void WriteFlat(std::vector<trFeature>& flat, int64_t moves) {
  CFeature f;
  f.init_attributes();
  TPt3d p{0, 0, 0};
  for (int64_t i = 0; i < moves; ++i) {
    bench::MakePathMove(i, p, f);
    flat.push_back(f);
  }
}

// The flat records committed as a path of one record an element is: pages of 4096 records in
// blocks made as the store makes its pages, put into the part's resources under the path's code
// with the header after them, and the part's file written.
[[gnu::noinline]] void CommitFlat(const std::vector<trFeature>& flat, ResType code, Phase& intoPages) {
  const int32_t count = int32_t(flat.size());
  const int32_t pages = (count + kRecordsPerPage - 1) / kRecordsPerPage;
  const Size pageBytes = Size(kRecordsPerPage) * Size(kRec);
  intoPages = Measure([&] {
    for (int32_t p = 0; p < pages; ++p) {
      const size_t n = std::min<size_t>(kRecordsPerPage, flat.size() - size_t(p) * kRecordsPerPage);
      Handle h = n == size_t(kRecordsPerPage) ? NewMappedHandle(pageBytes) : NewHandle(Size(n * kRec));
      if (!h) Fail("a flat page");
      std::memcpy(*h, flat.data() + size_t(p) * kRecordsPerPage, n * kRec);
      AddDocResCk(h, code, int16_t(p), "");
      if (ResError() != noErr) Fail("AddResource of a flat page");
    }
    PathHeader hdr{};
    hdr.type = 0;
    hdr.count = count;
    hdr.pages = int16_t(pages);
    hdr.per_page = kRecordsPerPage;
    Handle h = NewHandle(kPathHeaderSize);
    if (!h) Fail("the flat header");
    EncodePathHeader(hdr, reinterpret_cast<uint8_t*>(*h));
    AddDocResCk(h, code, kPathHeaderId, "");
    if (ResError() != noErr) Fail("AddResource of the flat header");
  });
  if (UpdateResFileCk(refnums.docRefNum) != noErr) Fail("writing the flat part");
}

[[gnu::noinline]] double ReadFlat(const std::vector<trFeature>& flat) {
  double s = 0;
  CFeature f;
  for (const trFeature& r : flat) {
    f.assign_record(r);
    s += f.end().x + f.end().y;
  }
  return s;
}

struct Compact {
  double write = 0, read = 0;
};

Compact CompactReference(int64_t moves, double sum) {
  std::vector<uint8_t> compact;
  const auto a = Clock::now();
  {
    CFeature f;
    f.init_attributes();
    TPt3d p{0, 0, 0};
    uint8_t rec[kCompact] = {};
    for (int64_t i = 0; i < moves; ++i) {
      bench::MakePathMove(i, p, f);
      rec[0] = uint8_t(f.type);
      rec[1] = f.type == kFeatCircle ? uint8_t(f.u.std_feat.feat_type.acircle.direction) : 0;
      const double e[3] = {f.u.std_feat.end[0], f.u.std_feat.end[1], f.u.std_feat.end[2]};
      std::memcpy(rec + 3, e, 24);
      compact.insert(compact.end(), rec, rec + kCompact);
    }
  }
  const auto b = Clock::now();
  double s = 0;
  {
    CFeature f;
    f.init_attributes();
    TPt3d at{0, 0, 0};
    for (size_t o = 0; o + kCompact <= compact.size(); o += kCompact) {
      const uint8_t* rec = compact.data() + o;
      double e[3];
      std::memcpy(e, rec + 3, 24);
      const TPt3d end{e[0], e[1], e[2]};
      f.set_type(rec[0]);
      if (rec[0] == kFeatCircle) {
        FeatCircle& c = f.u.std_feat.feat_type.acircle;
        c.radius = 0.5 * std::hypot(end.x - at.x, end.y - at.y);
        c.centre[0] = 0.5 * (at.x + end.x);
        c.centre[1] = 0.5 * (at.y + end.y);
        c.centre[2] = at.z;
        c.direction = rec[1];
      }
      f.set_start(at);
      f.set_end(end);
      at = end;
      s += f.end().x + f.end().y;
    }
  }
  const auto c = Clock::now();
  if (s != sum) Fail("compact reference checksum");
  return Compact{Seconds(a, b), Seconds(b, c)};
}

// memcpy of ours' stored bytes: into a new buffer, then back into memory already touched.
Compact CopyReference(int16_t ref, ResType code, int16_t n, int64_t bytes) {
  std::vector<Handle> stored;
  UseResFile(ref);
  for (int16_t i = 1; i <= n; ++i)
    if (Handle h = Get1IndResource(code, i)) stored.push_back(h);
  std::vector<uint8_t> back(size_t(bytes), 1);
  const auto a = Clock::now();
  uint8_t* fresh = new uint8_t[size_t(bytes)];
  size_t at = 0;
  for (Handle h : stored) {
    const size_t len = size_t(GetHandleSize(h));
    std::memcpy(fresh + at, *h, len);
    at += len;
  }
  const auto b = Clock::now();
  std::memcpy(back.data(), fresh, at);
  const auto c = Clock::now();
  if (std::memcmp(back.data(), fresh, at) != 0) Fail("memcpy reference");
  delete[] fresh;
  for (Handle h : stored) HPurge(h);
  return Compact{Seconds(a, b), Seconds(b, c)};
}

struct PathAfterPath {
  int rounds = 0;
  int64_t moves = 0;
  double cpu = 0;
  long faults = 0;
};

// Path after path, as generators and region booleans write them: scratch paths of the same moves
// written and thrown away one after another, whose pages the store keeps for the next.
PathAfterPath ScratchPaths(int64_t moves) {
  PathAfterPath r;
  r.rounds = 40;
  r.moves = std::min<int64_t>(moves, 250000);
  const Phase ph = Measure([&] {
    for (int round = 0; round < r.rounds; ++round) {
      CPath scratch;
      if (!scratch.open_ex(2, -1, true, 1, 1)) Fail("scratch open_ex");
      WriteOurs(scratch, r.moves);
      if (scratch.count() != r.moves) Fail("scratch count");
    }
  });
  r.cpu = ph.cpu;
  r.faults = ph.faults;
  return r;
}

void PrintPhase(const char* name, const Phase& p, double M) {
  std::printf("  %-19s %6.3f s %7.2f M/s   CPU %6.3f s (%.3f user, %.3f system, %ld page faults)\n", name, p.wall,
              M / p.wall, p.cpu, p.user, p.sys, p.faults);
}

const char* Verdict(double ratio) { return ratio <= kTargetRatio ? "met" : "NOT met"; }

}  // namespace

int main(int argc, char** argv) {
  const int64_t moves = argc > 1 ? std::atoll(argv[1]) : kDefaultMoves;
  bool removeDir = false;
  const std::string dir = bench::WorkFolder(argc > 2 ? argv[2] : nullptr, "bench-paths", &removeDir);
  const int rounds = std::max(1, argc > 3 ? std::atoi(argv[3]) : 3);
  if (moves < 1 || moves >= INT32_MAX) Fail("the number of moves");
  const std::string loadBefore = LoadAverage();

  std::vector<Phase> alone, oursWrite, oursCommit, oursRead, flatWrite, flatCommit, flatIntoPages, flatRead;
  std::vector<double> oursWall, flatWall, oursCpu, flatCpu;
  uint64_t digest = 0;
  int64_t bytes = 0;
  int16_t resources = 0;
  double sum = 0;
  Compact compact, copy;
  PathAfterPath scratch;
  for (int round = 0; round < rounds; ++round) {
    double keep = 0;
    alone.push_back(Measure([&] { keep = MovesAlone(moves); }));
    if (keep != double(moves)) Fail("the moves alone");

    // ---- ours ----
    {
      const std::string name = dir + "/ours-" + std::to_string(round) + ".kvx";
      const int16_t ref = OpenPart(name, true);
      CPath path;
      if (!path.open_ex(0, 0, false, 1, 1)) Fail("open_ex");
      oursWrite.push_back(Measure([&] { WriteOurs(path, moves); }));
      if (path.count() != moves) {
        std::fprintf(stderr, "bench_paths: %d elements stored for %lld moves\n", int(path.count()),
                     static_cast<long long>(moves));
        return 1;
      }
      OSErr committed = noErr;
      oursCommit.push_back(Measure([&] { committed = path.commit(); }));
      if (committed != noErr) Fail("commit");

      // Bytes stored under the path's code: header, pages and custom block.
      const ResType code = path.code();
      int64_t stored = 0;
      UseResFile(ref);
      const int16_t n = Count1Resources(code);
      for (int16_t i = 1; i <= n; ++i) {
        Handle h = Get1IndResource(code, i);
        if (!h) Fail("Get1IndResource");
        stored += GetHandleSize(h);
        HPurge(h);
      }
      int64_t read = 0;
      double s = 0;
      oursRead.push_back(Measure([&] { s = ReadOurs(path, read); }));
      if (read != moves) Fail("read-back count");
      if (round == 0) {
        digest = bench::StoredPathDigest(ref, code, path.page_count());
        bytes = stored;
        resources = n;
        sum = s;
        compact = CompactReference(moves, sum);
        copy = CopyReference(ref, code, n, bytes);
        scratch = ScratchPaths(moves);
      } else if (stored != bytes || n != resources || s != sum) {
        Fail("the same stored bytes in every round");
      }
      path.close();
      ClosePart(ref, name, true);
    }

    // ---- the flat vector of the same records, under the same code in a part of its own ----
    {
      const std::string name = dir + "/flat-" + std::to_string(round) + ".kvx";
      OpenPart(name, false);
      std::vector<trFeature> flat;
      flatWrite.push_back(Measure([&] { WriteFlat(flat, moves); }));
      Phase intoPages;
      flatCommit.push_back(Measure([&] { CommitFlat(flat, kFlatCode, intoPages); }));
      flatIntoPages.push_back(intoPages);
      double s = 0;
      flatRead.push_back(Measure([&] { s = ReadFlat(flat); }));
      if (s != sum) Fail("flat reference checksum");
      ClosePart(refnums.docRefNum, name, false);
    }
    oursWall.push_back(oursWrite.back().wall + oursCommit.back().wall);
    flatWall.push_back(flatWrite.back().wall + flatCommit.back().wall);
    oursCpu.push_back(oursWrite.back().cpu + oursCommit.back().cpu);
    flatCpu.push_back(flatWrite.back().cpu + flatCommit.back().cpu);
  }
  const std::string loadAfter = LoadAverage();

  const Phase mAlone = Median(alone), oW = Median(oursWrite), oC = Median(oursCommit), oR = Median(oursRead);
  const Phase fW = Median(flatWrite), fC = Median(flatCommit), fP = Median(flatIntoPages), fR = Median(flatRead);
  std::vector<Phase> oWC, fWC;
  for (int r = 0; r < rounds; ++r) {
    oWC.push_back(Plus(oursWrite[size_t(r)], oursCommit[size_t(r)]));
    fWC.push_back(Plus(flatWrite[size_t(r)], flatCommit[size_t(r)]));
  }
  const Phase oT = Median(oWC), fT = Median(fWC);
  // The ratio of each round, then their median: a round's two figures share its machine.
  std::vector<Phase> ratios;
  for (int r = 0; r < rounds; ++r) {
    const size_t i = size_t(r);
    ratios.push_back(Phase{oursWrite[i].wall / flatWrite[i].wall, oursWrite[i].cpu / flatWrite[i].cpu,
                           oWC[i].wall / fWC[i].wall, oWC[i].cpu / fWC[i].cpu, 0});
  }
  const Phase ratio = Median(ratios);  // wall, cpu: the write; user, sys: write + commit
  const double M = double(moves) / 1e6;

  std::printf("moves                 %lld, %d rounds of ours then the flat vector, each in a new part file: "
              "medians of the rounds\n",
              static_cast<long long>(moves), rounds);
  std::printf("machine load          %s before, %s after (1, 5, 15 minutes; %u cores)\n", loadBefore.c_str(),
              loadAfter.c_str(), std::thread::hardware_concurrency());
  std::printf("the moves alone       %.3f s  %7.2f M/s  CPU %.3f s   (made and dropped: the least any store of "
              "them costs)\n",
              mAlone.wall, M / mAlone.wall, mAlone.cpu);
  std::printf("ours (packed stored path)\n");
  PrintPhase("write (PathBuffer)", oW, M);
  PrintPhase("commit", oC, M);
  PrintPhase("write + commit", oT, M);
  PrintPhase("read (CPathReader)", oR, M);
  std::printf("  read checksum       %.0f\n", sum);
  std::printf("  stored              %lld bytes in %d resources, %.2f bytes/element\n",
              static_cast<long long>(bytes), int(resources), double(bytes) / double(moves));
  std::printf("  stored digest       %016llx%s\n", static_cast<unsigned long long>(digest),
              moves != kDefaultMoves ? "" : digest == kDefaultDigest ? "  (the bytes the store has always written)" : "  CHANGED");
  std::printf("  path after path     %d scratch paths of %lld moves: write %.2f M/s CPU, %ld page faults\n",
              scratch.rounds, static_cast<long long>(scratch.moves),
              double(scratch.rounds) * double(scratch.moves) / 1e6 / scratch.cpu, scratch.faults);
  std::printf("flat vector (121-byte records, grown as it fills)\n");
  PrintPhase("write (push_back)", fW, M);
  PrintPhase("commit", fC, M);
  PrintPhase("  into pages", fP, M);
  PrintPhase("write + commit", fT, M);
  PrintPhase("read", fR, M);
  std::printf("  stored              %lld bytes, 121 bytes/element\n",
              static_cast<long long>(int64_t(moves) * int64_t(kRec) + kPathHeaderSize));
  std::printf("compact (27 B)        write %7.2f M/s   read %7.2f M/s   (first round)\n", M / compact.write,
              M / compact.read);
  std::printf("memcpy of ours' bytes out   %7.2f M/s   back %7.2f M/s   (first round)\n", M / copy.write,
              M / copy.read);

  std::printf("ours' time / the flat vector's time (median of the rounds' ratios; wall clock, CPU)\n");
  std::printf("  write               %5.2f   CPU %5.2f   target at most %.2f: %s\n", ratio.wall, ratio.cpu,
              kTargetRatio, Verdict(ratio.wall));
  std::printf("  write + commit      %5.2f   CPU %5.2f   target at most %.2f: %s\n", ratio.user, ratio.sys,
              kTargetRatio, Verdict(ratio.user));
  std::printf("  read                %5.2f   CPU %5.2f\n", oR.wall / fR.wall, oR.cpu / fR.cpu);
  std::printf("ours' time / other references' time     write      read\n");
  std::printf("  compact                              %5.2f     %5.2f\n", oW.wall / compact.write,
              oR.wall / compact.read);
  std::printf("  memcpy of ours' bytes                %5.3f     %5.3f\n", oW.wall / copy.write, oR.wall / copy.read);
  // What the flat vector's own work leaves to a store: the moves themselves cost every store the
  // same, so no write can go below their share of the flat vector's time.
  std::printf("the flat vector's write: %.3f s, of which the moves alone %.3f s, its own user work %.3f s and "
              "the kernel's %.3f s (%ld page faults: fresh memory first touched as it grows);\n",
              fW.wall, mAlone.wall, std::max(0.0, fW.user - mAlone.cpu), fW.sys, fW.faults);
  std::printf("  the lowest ratio any store reaches is the moves' share, %.2f; the target leaves ours %.3f s "
              "beyond the moves, ours takes %.3f s\n",
              mAlone.wall / fW.wall, std::max(0.0, kTargetRatio * fW.wall - mAlone.wall),
              std::max(0.0, oW.wall - mAlone.wall));
  // The kernel's share of the flat vector's write depends on the machine's load more than
  // anything; its user time alone is what it costs where fresh memory came free.
  std::printf("  ours' write CPU over the flat vector's user time alone (its kernel share taken as nothing): "
              "%.2f, target at most %.2f: %s\n",
              oW.cpu / fW.user, kTargetRatio, Verdict(oW.cpu / fW.user));

  if (removeDir) {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  // A changed format is a failure of the run, whatever its speed.
  return moves == kDefaultMoves && digest != kDefaultDigest ? 1 : 0;
}
