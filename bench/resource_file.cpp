// Resource file timings: writing 12,000 resources of mixed sizes and one of 64 MB, opening,
// reading every resource, and updating after one change. The read is compared with a plain
// sequential read() of the same file in large chunks into one reused buffer, and with a plain
// read into fresh memory of the file's size (a resource read must keep every byte, so it pays
// for populating that memory too; on some machines that cost dominates).
//   bench_resource_file [folder]   (default: a new folder under /tmp, removed at the end)
#include "platform/memory.h"
#include "platform/resources.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// Sizes: mostly small records, some tens of kilobytes, a few hundreds.
Size NextSize(uint64_t& state) {
  state = state * 6364136223846793005ull + 1442695040888963407ull;
  const uint32_t r = uint32_t(state >> 33);
  const uint32_t pick = r % 100;
  if (pick < 70) return Size(16 + r % 1008);
  if (pick < 97) return Size(1024 + r % (31 * 1024));
  return Size(32 * 1024 + r % (224 * 1024));
}

void Fail(const char* what) {
  std::fprintf(stderr, "bench_resource_file: %s failed, ResError %d\n", what, int(ResError()));
  std::exit(1);
}

// Reads every resource of the current file; returns the bytes read.
uint64_t ReadAll(uint64_t* checksum) {
  uint64_t bytes = 0, sum = 0;
  const int16_t types = Count1Types();
  for (int16_t t = 1; t <= types; ++t) {
    ResType type = 0;
    Get1IndType(&type, t);
    const int16_t n = Count1Resources(type);
    for (int16_t i = 1; i <= n; ++i) {
      Handle h = Get1IndResource(type, i);
      if (!h || !*h) Fail("Get1IndResource");
      const Size size = GetHandleSize(h);
      bytes += uint64_t(size);
      if (size > 0) sum += uint8_t((*h)[0]) + uint8_t((*h)[size - 1]);
    }
  }
  *checksum = sum;
  return bytes;
}

double PlainRead(const std::string& path, uint64_t* bytes) {
  std::vector<char> buf(4 << 20);
  const auto t0 = Clock::now();
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) Fail("open for the plain read");
  uint64_t total = 0, sum = 0;
  for (;;) {
    const ssize_t n = read(fd, buf.data(), buf.size());
    if (n <= 0) break;
    total += uint64_t(n);
    sum += uint8_t(buf[0]);
  }
  close(fd);
  const auto t1 = Clock::now();
  *bytes = total;
  if (sum == 1) std::puts("");  // keep the loop
  return Seconds(t0, t1);
}

// The same bytes into fresh memory that holds them all, in large read() calls.
double FreshRead(const std::string& path, uint64_t size) {
  const auto t0 = Clock::now();
  char* all = static_cast<char*>(std::malloc(size_t(size)));
  if (!all) Fail("malloc for the fresh read");
#ifdef MADV_POPULATE_WRITE
  // Populated in one call, as the resource manager does for large blocks.
  const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
  const uintptr_t begin = (uintptr_t(all) + page - 1) & ~(page - 1);
  const uintptr_t end = (uintptr_t(all) + size) & ~(page - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#endif
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) Fail("open for the fresh read");
  uint64_t total = 0;
  while (total < size) {
    const ssize_t n = read(fd, all + total, size_t(std::min<uint64_t>(size - total, 4 << 20)));
    if (n <= 0) break;
    total += uint64_t(n);
  }
  close(fd);
  const auto t1 = Clock::now();
  if (total != size || all[size / 2] == 0x7F) std::puts("");
  std::free(all);
  return Seconds(t0, t1);
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder;
  bool own = false;
  if (argc > 1) {
    folder = argv[1];
  } else {
    char tmpl[] = "/tmp/kv_bench_resfile_XXXXXX";
    if (!mkdtemp(tmpl)) Fail("mkdtemp");
    folder = tmpl;
    own = true;
  }
  const std::string path = folder + "/bench.rsc";
  std::filesystem::remove(path);

  constexpr int kCount = 12000;
  constexpr int kTypes = 12;
  constexpr Size kBig = 64 << 20;
  uint64_t state = 12345;
  uint64_t written = 0;

  // Write.
  auto t0 = Clock::now();
  createresfile(path.c_str());
  if (ResError() != noErr) Fail("createresfile");
  int16_t ref = openresfile(path.c_str());
  if (ref < 0) Fail("openresfile");
  char type[5] = "RBxx";
  for (int i = 0; i < kCount; ++i) {
    type[2] = char('A' + i % kTypes);
    type[3] = 'a';
    const Size size = NextSize(state);
    Handle h = NewHandle(size);
    if (!h) Fail("NewHandle");
    std::memset(*h, i & 0xFF, size_t(size));
    addresource(h, FourCC({type[0], type[1], type[2], type[3], 0}), int16_t(i / kTypes), "");
    if (ResError() != noErr) Fail("addresource");
    written += uint64_t(size);
  }
  Handle big = NewHandle(kBig);
  if (!big) Fail("NewHandle 64 MB");
  std::memset(*big, 0x5A, size_t(kBig));
  addresource(big, FourCC("BIG "), 1, "the big one");
  written += uint64_t(kBig);
  CloseResFile(ref);
  if (ResError() != noErr) Fail("CloseResFile");
  auto t1 = Clock::now();
  const double writeTime = Seconds(t0, t1);
  const uint64_t fileSize = std::filesystem::file_size(path);

  // Open and read everything, best of three (the file is in the page cache for both reads).
  double openTime = 1e9, readTime = 1e9;
  uint64_t readBytes = 0, checksum = 0;
  for (int round = 0; round < 3; ++round) {
    t0 = Clock::now();
    ref = openresfile(path.c_str());
    if (ref < 0) Fail("openresfile");
    t1 = Clock::now();
    readBytes = ReadAll(&checksum);
    const auto t2 = Clock::now();
    openTime = std::min(openTime, Seconds(t0, t1));
    readTime = std::min(readTime, Seconds(t1, t2));
    CloseResFile(ref);
  }
  double plainTime = 1e9;
  uint64_t plainBytes = 0;
  for (int round = 0; round < 3; ++round) plainTime = std::min(plainTime, PlainRead(path, &plainBytes));
  double freshTime = 1e9;
  for (int round = 0; round < 3; ++round) freshTime = std::min(freshTime, FreshRead(path, fileSize));

  // Change one resource and update: the rest is copied from the old file.
  ref = openresfile(path.c_str());
  if (ref < 0) Fail("openresfile");
  Handle one = Get1Resource(FourCC("RBCa"), 7);
  if (!one) Fail("Get1Resource");
  std::memset(*one, 0xEE, size_t(GetHandleSize(one)));
  t0 = Clock::now();
  ChangedResource(one);
  UpdateResFile(ref);
  if (ResError() != noErr) Fail("UpdateResFile");
  t1 = Clock::now();
  const double updateTime = Seconds(t0, t1);
  CloseResFile(ref);

  std::printf("resources: %d + 1 of %d MB, %.1f MB of data, file %.1f MB\n", kCount,
              int(kBig >> 20), double(written) / 1e6, double(fileSize) / 1e6);
  std::printf("write and close:      %8.3f s\n", writeTime);
  std::printf("open (map only):      %8.4f s\n", openTime);
  std::printf("read every resource:  %8.3f s  (%.1f MB, checksum %llu)\n", readTime,
              double(readBytes) / 1e6, static_cast<unsigned long long>(checksum));
  std::printf("plain sequential read:%8.3f s  (%.1f MB)\n", plainTime, double(plainBytes) / 1e6);
  std::printf("read into fresh memory:%7.3f s\n", freshTime);
  std::printf("read ratio:           %8.2f  (to the plain read)\n", readTime / plainTime);
  std::printf("read ratio, fresh:    %8.2f  (to the read into fresh memory)\n", readTime / freshTime);
  std::printf("change one, update:   %8.3f s\n", updateTime);

  std::filesystem::remove(path);
  if (own) std::filesystem::remove_all(folder);
  return 0;
}
