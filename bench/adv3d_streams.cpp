// Engine toolpath read-back: a stream of 1,000,000 moves (lines and plane arcs, with a three-move
// link group every 50 moves) written as the engine's host writes it, then read back into an
// operation's stored toolpath. Moves per second of the read-back and the stored path's size,
// then a plain sequential read of the same file (records only) and the ratio of the two.
//   bench_adv3d_streams [folder]   (default: a new folder under /tmp, removed at the end)
#include "bench/bench_support.h"
#include "document/op_info.h"
#include "document/op_persist.h"
#include "document/operations.h"
#include "pathdata/store/op_access.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/adv3d/adv3d_files.h"
#include "toolpaths/adv3d/adv3d_managers.h"
#include "toolpaths/adv3d/adv3d_protocol.h"
#include "toolpaths/adv3d/adv3d_streams.h"

#include <cstdio>

namespace {

using bench::Clock;
using bench::Seconds;

constexpr const char* kProgram = "bench_adv3d_streams";
constexpr int64_t kMoves = 1000000;

template <typename T>
void Put(std::FILE* f, int32_t code, const T* record) {
  std::fwrite(&code, 4, 1, f);
  if (record) std::fwrite(record, sizeof(T), 1, f);
}

// Returns the number of moves written.
int64_t WriteStream(const std::string& name) {
  std::FILE* f = std::fopen(name.c_str(), "wb");
  if (!f) bench::Fail(kProgram, "writing the stream");
  const Adv3DToolpathHeader header{};
  Put(f, 2, &header);
  double x = 0, y = 0;
  const Adv3DMove start{x, y, 0, 2, {}};
  Put(f, 3, &start);
  int64_t moves = 0;
  for (int64_t i = 0; moves < kMoves; ++i) {
    if (i % 50 == 49 && moves + 3 <= kMoves) {  // up, across at the link height, down
      const Adv3DMove up{x, y, 5, 0, {}}, across{x + 1, y + 1, 5, 0, {}}, down{x + 1, y + 1, 0, 0, {}};
      Put(f, 3, &up);
      Put(f, 3, &across);
      Put(f, 3, &down);
      x += 1, y += 1;
      moves += 3;
    } else if (i % 10 == 5) {  // a quarter circle counter-clockwise about (x, y + 1)
      const Adv3DArc arc{x, y + 1, 0, 1, 0, 0, 1, x, y, 0, x + 1, y + 1, 0, 2, {}};
      Put(f, 5, &arc);
      x += 1, y += 1;
      ++moves;
    } else {
      const double ny = y + (i % 2 ? 0.2 : -0.2);
      const Adv3DMove m{x + 0.5, ny, 0, 2, {}};
      Put(f, 3, &m);
      x += 0.5, y = ny;
      ++moves;
    }
  }
  Put<char>(f, 7, nullptr);
  std::fclose(f);
  return moves;
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  bool removeDir = false;
  const std::string dir = bench::WorkFolder(argc, argv, "bench-adv3d-streams", &removeDir);
  bench::OpenScratchPart(dir + "/bench.kvx", kProgram);
  if (!LoadOpList()) bench::Fail(kProgram, "loading the operation table");
  InstallOpAccessHooks();
  if (!NewOp(1)) bench::Fail(kProgram, "making an operation");
  trOpInfo info{};
  info.setMachineType(0);
  info.setKind(1);
  SetOpInfo(1, info);
  SetOpStatus(1, 1);

  const std::string name = dir + "/op1.dat";
  const int64_t moves = WriteStream(name);
  const auto bytes = fs::file_size(name);

  CAdv3DToolpathMgr mgr(1);
  mgr.file_name_ = name;
  const auto t0 = Clock::now();
  const bool complete = mgr.ReadToolpath();
  const auto t1 = Clock::now();
  if (!complete || GetOpStatus(1) != 2) bench::Fail(kProgram, "reading the stream back");
  CPath stored;
  if (!stored.open_ex(0, GetOpDataIndex(1), false, 0, 0)) bench::Fail(kProgram, "opening the toolpath");
  const int32_t features = stored.count();
  stored.close();

  int64_t records = 0;
  const auto t2 = Clock::now();
  {
    qvifstream in(name, std::ios::binary | std::ios::in);
    Adv3DRecordReader reader(in);
    int32_t code = 0;
    const uint8_t* payload = nullptr;
    while (reader.Next(code, payload)) ++records;
  }
  const auto t3 = Clock::now();

  const double readBack = Seconds(t0, t1), plain = Seconds(t2, t3);
  std::printf("stream of %lld moves, %llu bytes, %lld records\n", (long long)moves,
              (unsigned long long)bytes, (long long)records);
  std::printf("%-40s %10.3f ms   %14.0f moves/s\n", "read back into the stored toolpath",
              readBack * 1e3, readBack > 0 ? moves / readBack : 0.0);
  std::printf("%-40s %10d features (%lld bytes of records)\n", "stored toolpath", features,
              (long long)features * 121);
  std::printf("%-40s %10.3f ms   %14.0f records/s\n", "plain sequential read, records only",
              plain * 1e3, plain > 0 ? records / plain : 0.0);
  std::printf("%-40s %10.2f\n", "ratio (read-back time / plain read time)",
              plain > 0 ? readBack / plain : 0.0);

  DisposeOpList();
  ResetPathTables();
  CloseResFile(refnums.docRefNum);
  refnums.docRefNum = -1;
  if (removeDir) {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  return 0;
}
