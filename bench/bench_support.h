#pragma once
// What the benchmark programs share: a steady clock in seconds, a fatal failure with the
// resource manager's error, and the working folder (the first argument, or a new one under
// /tmp that the program removes at the end).
#include "platform/resources.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <stdlib.h>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

[[noreturn]] inline void Fail(const char* program, const char* what) {
  std::fprintf(stderr, "%s: %s failed, ResError %d\n", program, what, int(ResError()));
  std::exit(1);
}

// The folder to work in; removeDir is set when it is a new temporary one.
inline std::string WorkFolder(int argc, char** argv, const char* program, bool* removeDir) {
  namespace fs = std::filesystem;
  *removeDir = false;
  if (argc > 1) {
    fs::create_directories(argv[1]);
    return argv[1];
  }
  std::string tmpl = (fs::temp_directory_path() / (std::string("kv-") + program + "-XXXXXX")).string();
  if (!mkdtemp(tmpl.data())) Fail(program, "mkdtemp");
  *removeDir = true;
  return tmpl;
}

}  // namespace bench
