// The one way a test of any area skips, so that a run can say how many tests skipped and why,
// and so that CI never passes with an end-to-end check left out:
//
//   KV_SKIP_MISSING(reason)  something the test needs from outside the tree is missing (rs274,
//                            an OpenCASCADE module, EGL, Xvfb, a Debian sample package, ...): the
//                            test skips, but under CI (CI=true) and under scripts/test.sh
//                            --require-all (KV_REQUIRE_ALL=1) it fails with the reason instead.
//   KV_SKIP_TEST(reason)     a test this run does not ask for (an opt-in long test, a build
//                            without the leak checker): it skips everywhere.
//   kvtest::CheckLeftOut(reason)  one check of a test that goes on is left out, for the same
//                            reasons as KV_SKIP_MISSING and with the same rule under CI.
//
// Both write the reason as one line into the file KV_SKIP_LOG names (scripts/test.sh sets it and
// counts the lines). The reason is anything a gtest message takes: KV_SKIP_MISSING(path << " is
// missing"). Like GTEST_SKIP they return from the function they are used in (a void one); a
// caller of a helper that may have skipped or failed checks IsSkipped() || HasFatalFailure().
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace kvtest {

// True under CI and under scripts/test.sh --require-all: every end-to-end check must run.
inline bool EveryDependencyRequired() {
  for (const char* name : {"CI", "KV_REQUIRE_ALL"}) {
    const char* v = std::getenv(name);
    if (v && (std::strcmp(v, "true") == 0 || std::strcmp(v, "1") == 0)) return true;
  }
  return false;
}

// Appends "reason" as one line to the run's skip log; one write, so that parallel test shards
// appending to the same file never mix their lines.
inline void NoteSkip(const std::string& reason) {
  const char* log = std::getenv("KV_SKIP_LOG");
  if (!log || !*log) return;
  std::string line = reason;
  for (char& c : line)
    if (c == '\n') c = ' ';
  line += '\n';
  const int fd = ::open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  const ssize_t written = ::write(fd, line.data(), line.size());
  (void)written;
  ::close(fd);
}

// A check inside a test that this run leaves out for want of something outside the tree (the test
// itself goes on): noted like a skip, a failure where every check must run.
inline void CheckLeftOut(const std::string& reason) {
  if (EveryDependencyRequired()) {
    ADD_FAILURE() << reason << " (every end-to-end check must run under CI and --require-all)";
    return;
  }
  NoteSkip(reason);
}

template <typename Streamed>
std::string SkipReason(const Streamed& streamed) {
  return static_cast<const std::ostringstream&>(streamed).str();
}

}  // namespace kvtest

#define KV_SKIP_MISSING(reason)                                                                \
  do {                                                                                         \
    const std::string kv_skip_reason_ = ::kvtest::SkipReason(std::ostringstream() << reason);  \
    if (::kvtest::EveryDependencyRequired())                                                   \
      GTEST_FAIL() << kv_skip_reason_                                                          \
                   << " (every end-to-end check must run under CI and --require-all)";        \
    ::kvtest::NoteSkip(kv_skip_reason_);                                                       \
    GTEST_SKIP() << kv_skip_reason_;                                                           \
  } while (0)

#define KV_SKIP_TEST(reason)                                                                   \
  do {                                                                                         \
    const std::string kv_skip_reason_ = ::kvtest::SkipReason(std::ostringstream() << reason);  \
    ::kvtest::NoteSkip(kv_skip_reason_);                                                       \
    GTEST_SKIP() << kv_skip_reason_;                                                           \
  } while (0)
