#pragma once
// What the benchmark programs share: a steady clock in seconds, a fatal failure with the
// resource manager's error, the working folder (given on the command line, or a new one under
// /tmp that the program removes at the end) and a new part file opened with its path tables.
#include "pathdata/store/path_tables.h"
#include "platform/resources.h"
#include "services/res_access.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <stdlib.h>
#include <time.h>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// CPU seconds of the calling thread: on a shared machine the wall clock also counts the time
// other processes held the core.
inline double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + 1e-9 * double(ts.tv_nsec);
}

[[noreturn]] inline void Fail(const char* program, const char* what) {
  std::fprintf(stderr, "%s: %s failed, ResError %d\n", program, what, int(ResError()));
  std::exit(1);
}

// The folder to work in: given (when not null) or a new temporary one, which sets removeDir.
inline std::string WorkFolder(const char* given, const char* program, bool* removeDir) {
  namespace fs = std::filesystem;
  *removeDir = false;
  if (given) {
    fs::create_directories(given);
    return given;
  }
  std::string tmpl = (fs::temp_directory_path() / (std::string("kv-") + program + "-XXXXXX")).string();
  if (!mkdtemp(tmpl.data())) Fail(program, "mkdtemp");
  *removeDir = true;
  return tmpl;
}

// The same, with the folder as the first argument.
inline std::string WorkFolder(int argc, char** argv, const char* program, bool* removeDir) {
  return WorkFolder(argc > 1 ? argv[1] : nullptr, program, removeDir);
}

// A new part file at path, opened as the document with its path tables loaded.
inline int16_t OpenScratchPart(const std::string& path, const char* program) {
  createresfile(path.c_str());
  const int16_t ref = openresfile(path.c_str(), fsRdWrPerm);
  if (ref < 1) Fail(program, "opening the part");
  refnums.docRefNum = ref;
  if (LoadPathTables() != noErr) Fail(program, "loading the path tables");
  return ref;
}

}  // namespace bench
