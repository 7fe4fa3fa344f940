// A program of the sanitizer build ends through the leak checker's pass over every thread; a
// loaded module's thread-local block that starts 16 bytes past a page must not crash that pass
// (Mesa's LLVM keeps such blocks in every OpenGL test program), and the pass must still find a
// real leak and see what the block holds.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "platform/tests/support/test_skip.h"

extern char** environ;

#if defined(__SANITIZE_ADDRESS__)
#define KV_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KV_LEAK_CHECKED 1
#endif
#endif

namespace {

struct ProbeRun {
  int status = -1;  // exit status, or 128 + signal
  std::string output;
};

// The probe with the leak checker on and no sanitizer options from the test's own environment,
// so that only the program's built-in defaults decide how it ends.
ProbeRun RunProbe(const std::vector<std::string>& args) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string var = *e;
    if (var.rfind("ASAN_OPTIONS=", 0) != 0 && var.rfind("LSAN_OPTIONS=", 0) != 0) env.push_back(var);
  }
  env.push_back("ASAN_OPTIONS=detect_leaks=1");
  std::vector<std::string> all = {KV_TLS_EXIT_PROBE, KV_TLS_MODULE};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv, envp;
  for (std::string& s : all) argv.push_back(s.data());
  argv.push_back(nullptr);
  for (std::string& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);

  char path[] = "/tmp/kv-tls-exit-XXXXXX";
  const int fd = mkstemp(path);
  ProbeRun run;
  if (fd < 0) return run;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fd, 1);
    dup2(fd, 2);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(fd);
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid)
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  run.output = ss.str();
  std::remove(path);
  return run;
}

TEST(ProgramExit, TheLeakCheckPassesOverABlockOnTheMisreadOffsetAndStillFindsLeaks) {
#ifndef KV_LEAK_CHECKED
  KV_SKIP_TEST("no leak checker in this build");
#endif
  struct Case {
    std::vector<std::string> args;
    bool leaks;
  } cases[] = {
      {{"main"}, false},
      {{"thread"}, false},
      {{"main", "leak"}, true},
      {{"thread", "leak"}, true},
  };
  for (const Case& c : cases) {
    const std::string name = c.args[0] + (c.leaks ? " leak" : "");
    const ProbeRun run = RunProbe(c.args);
    // Without its block on the offset the run proves nothing.
    ASSERT_NE(run.output.find("placed 0x"), std::string::npos) << name << ":\n" << run.output;
    EXPECT_EQ(run.output.find("LeakSanitizer has encountered a fatal error"), std::string::npos)
        << name << ":\n" << run.output;
    if (c.leaks) {
      // The lost block alone: the 100 bytes the thread-local block points at are reachable.
      EXPECT_NE(run.status, 0) << name;
      EXPECT_NE(run.output.find("Direct leak of 77 byte(s) in 1 object(s)"), std::string::npos)
          << name << ":\n" << run.output;
      EXPECT_NE(run.output.find("SUMMARY: AddressSanitizer: 77 byte(s) leaked in 1 allocation(s)."),
                std::string::npos)
          << name << ":\n" << run.output;
    } else {
      EXPECT_EQ(run.status, 0) << name << ":\n" << run.output;
      EXPECT_EQ(run.output.find("leak of"), std::string::npos) << name << ":\n" << run.output;
    }
  }
}

}  // namespace
