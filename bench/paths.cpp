// Toolpath write and read timings: in an open part document, 10 million moves that the writer
// cannot merge (a zig-zag of lines with an arc every 16th move) go through a PathBuffer into a
// packed stored path, which is committed and read back through a CPathReader. Beside it, in the
// same run: the same moves in a flat vector of 121-byte records, in a compact 27-byte encoding,
// and a memcpy of the stored bytes (to a new buffer, and back into memory already touched), with
// the ratios of ours to each; last the digest of the stored bytes, which must never change.
//   bench_paths [moves] [folder]   (defaults: 10,000,000; a new folder under /tmp, removed)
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
#include <filesystem>
#include <cstring>
#include <string>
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

}  // namespace

int main(int argc, char** argv) {
  const int64_t moves = argc > 1 ? std::atoll(argv[1]) : kDefaultMoves;
  bool removeDir = false;
  const std::string dir = bench::WorkFolder(argc > 2 ? argv[2] : nullptr, "bench-paths", &removeDir);
  const int16_t ref = bench::OpenScratchPart(dir + "/part.kvx", "bench_paths");

  CPath path;
  if (!path.open_ex(0, 0, false, 1, 1)) Fail("open_ex");

  rusage ru0{}, ru1{};
  getrusage(RUSAGE_THREAD, &ru0);
  const double c0 = bench::ThreadCpuSeconds();
  const auto t0 = Clock::now();
  {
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
  const auto t1 = Clock::now();
  const double c1 = bench::ThreadCpuSeconds();
  getrusage(RUSAGE_THREAD, &ru1);
  if (path.count() != moves) {
    std::fprintf(stderr, "bench_paths: %d elements stored for %lld moves\n", int(path.count()),
                 static_cast<long long>(moves));
    return 1;
  }
  if (path.commit() != noErr) Fail("commit");
  const auto t2 = Clock::now();
  const double c2 = bench::ThreadCpuSeconds();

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

  rusage rd0{}, rd1{};
  getrusage(RUSAGE_THREAD, &rd0);
  const double c3 = bench::ThreadCpuSeconds();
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
  const double c4 = bench::ThreadCpuSeconds();
  getrusage(RUSAGE_THREAD, &rd1);
  if (read != moves) Fail("read-back count");

  const double write = Seconds(t0, t1), commit = Seconds(t1, t2), readS = Seconds(t3, t4);

  // ---- references of the same moves in the same process ----
  double flatW = 0, flatR = 0, compactW = 0, compactR = 0;
  {
    std::vector<trFeature> flat;
    const auto a = Clock::now();
    {
      CFeature f;
      f.init_attributes();
      TPt3d p{0, 0, 0};
      for (int64_t i = 0; i < moves; ++i) {
        bench::MakePathMove(i, p, f);
        flat.push_back(f);
      }
    }
    const auto b = Clock::now();
    double s = 0;
    {
      CFeature f;
      for (const trFeature& r : flat) {
        f.assign_record(r);
        s += f.end().x + f.end().y;
      }
    }
    const auto c = Clock::now();
    if (s != sum) Fail("flat reference checksum");
    flatW = Seconds(a, b);
    flatR = Seconds(b, c);
  }
  {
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
    compactW = Seconds(a, b);
    compactR = Seconds(b, c);
  }
  // memcpy of ours' stored bytes: into a new buffer, then back into memory already touched.
  double copyOut = 0, copyBack = 0;
  {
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
    copyOut = Seconds(a, b);
    copyBack = Seconds(b, c);
  }
  const uint64_t digest = bench::StoredPathDigest(ref, code, path.page_count());

  // Path after path, as generators and region booleans write them: scratch paths of the same
  // moves written and thrown away one after another, whose pages the store keeps for the next.
  constexpr int kRounds = 40;
  const int64_t roundMoves = std::min<int64_t>(moves, 250000);
  rusage rr0{}, rr1{};
  getrusage(RUSAGE_THREAD, &rr0);
  const double r0 = bench::ThreadCpuSeconds();
  for (int round = 0; round < kRounds; ++round) {
    CPath scratch;
    if (!scratch.open_ex(2, -1, true, 1, 1)) Fail("scratch open_ex");
    {
      PathBuffer buffer(&scratch, PathBufParams());
      CFeature f;
      f.init_attributes();
      TPt3d p{0, 0, 0};
      for (int64_t i = 0; i < roundMoves; ++i) {
        bench::MakePathMove(i, p, f);
        buffer.add(f);
      }
      buffer.sync();
    }
    if (scratch.count() != roundMoves) Fail("scratch count");
  }
  const double r1 = bench::ThreadCpuSeconds();
  getrusage(RUSAGE_THREAD, &rr1);

  const double M = double(moves) / 1e6;
  std::printf("moves                 %lld\n", static_cast<long long>(moves));
  std::printf("ours\n");
  std::printf("  write (PathBuffer)  %.3f s  %7.2f M elements/s\n", write, M / write);
  std::printf("  commit              %.3f s\n", commit);
  std::printf("  write + commit      %.3f s  %7.2f M elements/s\n", write + commit, M / (write + commit));
  std::printf("  read (CPathReader)  %.3f s  %7.2f M elements/s  (checksum %.0f)\n", readS, M / readS, sum);
  std::printf("  stored              %lld bytes in %d resources, %.2f bytes/element\n",
              static_cast<long long>(bytes), int(n), double(bytes) / double(moves));
  std::printf("  stored digest       %016llx%s\n", static_cast<unsigned long long>(digest),
              moves != kDefaultMoves ? "" : digest == kDefaultDigest ? "  (the bytes the store has always written)" : "  CHANGED");
  std::printf("  CPU time            write %.3f s (%.2f M/s), commit %.3f s, read %.3f s (%.2f M/s)\n",
              c1 - c0, M / (c1 - c0), c2 - c1, c4 - c3, M / (c4 - c3));
  // The system share of the write is the first touch of each new page of records.
  const auto usec = [](const timeval& a, const timeval& b) {
    return double(b.tv_sec - a.tv_sec) + 1e-6 * double(b.tv_usec - a.tv_usec);
  };
  std::printf("  write CPU split     %.3f s user, %.3f s system, %ld page faults\n", usec(ru0.ru_utime, ru1.ru_utime),
              usec(ru0.ru_stime, ru1.ru_stime), ru1.ru_minflt - ru0.ru_minflt);
  // The read's system share is the committed pages fetched back from the part's file.
  std::printf("  read CPU split      %.3f s user, %.3f s system, %ld page faults\n", usec(rd0.ru_utime, rd1.ru_utime),
              usec(rd0.ru_stime, rd1.ru_stime), rd1.ru_minflt - rd0.ru_minflt);
  std::printf("  path after path     %d scratch paths of %lld moves: write %.2f M/s CPU, %ld page faults\n", kRounds,
              static_cast<long long>(roundMoves), double(kRounds) * double(roundMoves) / 1e6 / (r1 - r0),
              rr1.ru_minflt - rr0.ru_minflt);
  std::printf("flat vector (121 B)   write %7.2f M/s   read %7.2f M/s\n", M / flatW, M / flatR);
  std::printf("compact (27 B)        write %7.2f M/s   read %7.2f M/s\n", M / compactW, M / compactR);
  std::printf("memcpy of ours' bytes out   %7.2f M/s   back %7.2f M/s\n", M / copyOut, M / copyBack);
  std::printf("ratios, ours : reference    write      read\n");
  std::printf("  flat vector               %5.2f     %5.2f\n", flatW / write, flatR / readS);
  std::printf("  compact                   %5.2f     %5.2f\n", compactW / write, compactR / readS);
  std::printf("  memcpy                    %5.3f     %5.3f\n", copyOut / write, copyBack / readS);

  path.close();
  ResetPathTables();
  zmk_close_all_resfiles();
  refnums.docRefNum = -1;
  if (removeDir) {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  // A changed format is a failure of the run, whatever its speed.
  return moves == kDefaultMoves && digest != kDefaultDigest ? 1 : 0;
}
