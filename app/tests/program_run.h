// Running the built program from a test: in a private home, with its output in a file, so that
// a run never touches the user's own settings. Shared by the program's end-to-end tests.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;

namespace programrun {

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream ss(text);
  for (std::string line; std::getline(ss, line);) lines.push_back(line);
  return lines;
}

struct ProgramRun {
  int exitCode = -1;
  std::string output;  // stdout and stderr together
  bool timedOut = false;
};

// Where a run lives: the working folder (its output goes to output.txt there) and the three
// folders of its private home.
struct PrivateHome {
  std::string root;
  std::string home;
  std::string config;
  std::string runtime;
};

// The private home of a run folder (its path ends in '/').
inline PrivateHome PrivateHomeAt(const std::string& root) {
  return PrivateHome{root, root + "home", root + "home/.config", root + "run"};
}

// A new run folder "<temp>/<prefix>-XXXXXX/" with its private home made, the runtime folder
// the user's alone; an empty root when it cannot be made.
inline PrivateHome MakePrivateHome(const std::string& prefix) {
  std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  if (mkdtemp(tmpl.data()) == nullptr) return {};
  const PrivateHome where = PrivateHomeAt(tmpl + "/");
  std::error_code ec;
  std::filesystem::create_directories(where.config, ec);
  std::filesystem::create_directories(where.runtime, ec);
  std::filesystem::permissions(where.runtime, std::filesystem::perms::owner_all, ec);
  if (ec) return {};
  return where;
}

// The binary with the arguments, run in `where.root` with the private home; the rest of the
// environment is kept but DISPLAY (a run opens no window on the tests' desktop), and `extraEnv`
// ("NAME=value") is added. `whileRunning`, when given, is called with the process while it runs.
// With a `limit`, a run that outlives it is killed and reported as timed out.
inline ProgramRun RunProgram(const std::string& binary, const std::vector<std::string>& args,
                             const PrivateHome& where,
                             const std::function<void(pid_t)>& whileRunning = {},
                             std::chrono::milliseconds limit = std::chrono::milliseconds(0),
                             const std::vector<std::string>& extraEnv = {}) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string var = *e;
    bool drop = false;
    for (const char* name : {"HOME=", "XDG_CONFIG_HOME=", "XDG_DATA_HOME=", "XDG_RUNTIME_DIR=", "KV_LOG=", "DISPLAY="})
      drop = drop || var.rfind(name, 0) == 0;
    if (!drop) env.push_back(var);
  }
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  env.push_back("HOME=" + where.home);
  env.push_back("XDG_CONFIG_HOME=" + where.config);
  env.push_back("XDG_DATA_HOME=" + where.home + "/.local/share");
  env.push_back("XDG_RUNTIME_DIR=" + where.runtime);
  std::vector<char*> envp, argv;
  for (std::string& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> all = {binary};
  all.insert(all.end(), args.begin(), args.end());
  for (std::string& s : all) argv.push_back(s.data());
  argv.push_back(nullptr);

  const std::string log = where.root + "output.txt";
  ProgramRun run;
  const pid_t pid = fork();
  if (pid == 0) {
    const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) _exit(126);
    dup2(fd, 1);
    dup2(fd, 2);
    close(fd);
    if (chdir(where.root.c_str()) != 0) _exit(126);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  if (pid < 0) return run;
  if (whileRunning) whileRunning(pid);
  int status = 0;
  if (limit.count() > 0) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        run.timedOut = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  } else {
    waitpid(pid, &status, 0);
  }
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.output = ReadText(log);
  return run;
}

// Whether an instance of the program that ran in `where` still holds its working folder: the
// compacting instance a save starts goes on after the run that started it, and the files a run
// shares with it are cleaned up by whichever of them ends last.
inline bool RunInstanceStillLocked(const PrivateHome& where) {
  std::error_code ec;
  const std::filesystem::path temp = std::filesystem::path(where.runtime) / "korvanex" / "_Temp";
  for (const auto& entry : std::filesystem::directory_iterator(temp, ec)) {
    const std::string lock = (entry.path() / "korvanex.lock").string();
    const int fd = open(lock.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);
    if (held) return true;
  }
  return false;
}

// Waits until no instance of the runs in `where` holds its working folder; false when one still
// does after `limit`.
inline bool WaitForRunInstancesToEnd(const PrivateHome& where,
                                     std::chrono::milliseconds limit = std::chrono::seconds(60)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (RunInstanceStillLocked(where)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// The binary with the arguments in the private home at root, two minutes at most: a run that
// outlives them is killed and reported as a failure of the calling test.
inline ProgramRun RunProgramInHome(const std::string& binary, const std::string& root,
                                   const std::vector<std::string>& args) {
  ProgramRun run = RunProgram(binary, args, PrivateHomeAt(root), {}, std::chrono::minutes(2));
  if (run.timedOut) ADD_FAILURE() << "the run did not end within two minutes";
  return run;
}

// A copy of the built program's layout beside the build, "<build>/<prefix>-XXXXXX/share/korvanex/"
// with "../Res" beside it: the binary hard-linked (the program folder is the folder of the path it
// was started by; copied where links cannot be made), the modules linked (they are only loaded,
// never written), the rest copied; an empty "Scripts" folder, and "AutoTrace.opt" holding "1" (the
// automatic-trace mode without the check of the main window's stored placement, so that "-j"
// records). The hard link needs the build's file system, hence the place beside the build.
struct Installation {
  std::string root;               // the folder made, removed by the caller
  std::filesystem::path program;  // .../share/korvanex
};

// Empty on success, else what failed.
inline std::string MakeInstallation(const std::string& builtDir, const std::string& binaryPath,
                                    const std::string& prefix, Installation* out) {
  namespace fs = std::filesystem;
  const fs::path built(builtDir);
  const fs::path share = built.parent_path();
  std::string tmpl = (share.parent_path() / (prefix + "-XXXXXX")).string();
  if (!mkdtemp(tmpl.data())) return "cannot make a folder beside " + share.string();
  out->root = tmpl;
  out->program = fs::path(tmpl) / "share" / "korvanex";
  std::error_code ec;
  fs::create_directories(out->program, ec);
  if (ec) return ec.message();
  fs::copy(share / "Res", out->program.parent_path() / "Res", fs::copy_options::recursive, ec);
  if (ec) return "Res: " + ec.message();
  const fs::path binary(binaryPath);
  for (const fs::directory_entry& e : fs::directory_iterator(built)) {
    const fs::path to = out->program / e.path().filename();
    if (e.path().filename() == binary.filename()) {
      fs::create_hard_link(e.path(), to, ec);
      if (ec) {
        ec.clear();
        fs::copy_file(e.path(), to, ec);
      }
    } else if (e.path().extension() == ".so") {
      fs::create_symlink(e.path(), to, ec);
    } else {
      fs::copy(e.path(), to, fs::copy_options::recursive, ec);
    }
    if (ec) return e.path().string() + ": " + ec.message();
  }
  fs::create_directories(out->program / "Scripts", ec);
  if (ec) return ec.message();
  std::ofstream(out->program / "AutoTrace.opt") << "1\n";
  return {};
}

// A light copy of the built program folder at root/share/korvanex, with "../Res" beside it, both
// only pointed to: the binary hard-linked (the program folder is the folder of the path it was
// started by; copied where links cannot be made), every other entry a symbolic link, the entry
// named `leaveOut` (if any) left out, and an empty "Plugins" folder of its own. Empty on success,
// else what failed; out is the copy's program folder.
inline std::string MakeLinkedProgramCopy(const std::string& builtDir, const std::string& root,
                                         const std::string& leaveOut, std::filesystem::path* out) {
  namespace fs = std::filesystem;
  const fs::path source(builtDir);
  const fs::path share = fs::path(root) / "share";
  *out = share / source.filename();
  std::error_code ec;
  fs::create_directories(*out / "Plugins", ec);
  if (ec) return ec.message();
  fs::create_directory_symlink(source.parent_path() / "Res", share / "Res", ec);
  if (ec) return "Res: " + ec.message();
  for (const auto& entry : fs::directory_iterator(source)) {
    const std::string name = entry.path().filename().string();
    if (name == "Plugins" || name == leaveOut) continue;
    if (name == "korvanex") {
      fs::create_hard_link(entry.path(), *out / name, ec);
      if (ec) {
        ec.clear();
        fs::copy_file(entry.path(), *out / name, ec);
      }
    } else if (entry.is_directory()) {
      fs::create_directory_symlink(entry.path(), *out / name, ec);
    } else {
      fs::create_symlink(entry.path(), *out / name, ec);
    }
    if (ec) return name + ": " + ec.message();
  }
  return {};
}

// A run folder with its private home (see MakePrivateHome) that goes with the test, whichever
// way the test ends; an empty root when it cannot be made.
struct ScopedRunFolder {
  PrivateHome where;
  explicit ScopedRunFolder(const std::string& prefix) : where(MakePrivateHome(prefix)) {}
  ScopedRunFolder(const ScopedRunFolder&) = delete;
  ScopedRunFolder& operator=(const ScopedRunFolder&) = delete;
  ~ScopedRunFolder() {
    std::error_code ec;
    if (!where.root.empty()) std::filesystem::remove_all(where.root, ec);
  }
};

// A light copy of the program folder (builtDir, see MakeLinkedProgramCopy) under root with the
// test plug-ins `plugins` (from pluginDir) in its "Plugins" folder. Empty on success, else what
// failed; out is the copy's program folder.
inline std::string MakePlugInProgramCopy(const std::string& builtDir, const std::string& pluginDir,
                                         const std::vector<std::string>& plugins, const std::string& root,
                                         std::filesystem::path* out, const std::string& leaveOut = "") {
  namespace fs = std::filesystem;
  if (std::string error = MakeLinkedProgramCopy(builtDir, root, leaveOut, out); !error.empty()) return error;
  for (const std::string& plugin : plugins) {
    std::error_code ec;
    fs::copy_file(fs::path(pluginDir) / plugin, *out / "Plugins" / plugin, ec);
    if (ec) return plugin + ": " + ec.message();
  }
  return {};
}

// The script (its lines given) played (-s) by the program of the program folder `program`, in the
// private home `where`, for at most two minutes; the script is written to `name` in the run
// folder, and what a plug-in records goes to the file `answers` (KV_PLUGIN_RECORD).
inline ProgramRun PlayScript(const std::filesystem::path& program, const PrivateHome& where, const std::string& name,
                             const std::string& script, const std::string& answers,
                             const std::vector<std::string>& extraEnv = {}) {
  const std::string scriptFile = where.root + name;
  std::ofstream(scriptFile) << script;
  std::vector<std::string> env = extraEnv;
  env.push_back("KV_PLUGIN_RECORD=" + answers);
  return RunProgram((program / "korvanex").string(), {"-s", scriptFile}, where, {}, std::chrono::minutes(2), env);
}

// A plug-in's run in the built program: a light copy of the program folder (builtDir) under
// where.root, with the test plug-in `plugin` (from pluginDir) in its "Plugins" folder, plays the
// script whose lines are given (see PlayScript). Empty on success, else what failed in the copy.
inline std::string RunScriptWithPlugIn(const std::string& builtDir, const std::string& pluginDir,
                                       const std::string& plugin, const PrivateHome& where,
                                       const std::string& script, const std::string& answers, ProgramRun* run) {
  std::filesystem::path program;
  if (std::string error = MakePlugInProgramCopy(builtDir, pluginDir, {plugin}, where.root, &program); !error.empty())
    return error;
  *run = PlayScript(program, where, "script.txt", script, answers);
  return {};
}

// The script of one plug-in call on an opened part: the QA log to qa (none when empty), the part
// opened, the plug-in's dispatch code run, the part closed without saving, the program ended.
inline std::string PlugInRunScript(const std::string& qa, const std::string& part, const std::string& plugin,
                                   int code) {
  std::ostringstream script;
  if (!qa.empty()) script << "@CMD ERR_LOG \"" << qa << "\"\n";
  script << "OPEN_FILE \"" << part << "\"\n"
         << "@CMD RUN_PLUGIN 1 \"" << plugin << "\" " << code << "\n"
         << "@CMD NO_SAVE_CLOSE\n"
         << "@CMD EXIT\n";
  return script.str();
}

// The script of a plug-in's run on the demo part that is then posted: its QA log to qa, the
// plug-in's dispatch code, the LinuxCNC post of the program folder into nc, no save.
inline std::string DemoPlugInPostScript(const std::string& qa, const std::string& plugin, int code,
                                        const std::string& postsDir, const std::string& nc) {
  std::ostringstream script;
  script << "@CMD ERR_LOG \"" << qa << "\"\n"
         << "OPEN_FILE \"samples/demo-mill.ekvx\"\n"
         << "@CMD RUN_PLUGIN 1 \"" << plugin << "\" " << code << "\n"
         << "POST_FORMAT \"" << postsDir << "/linuxcnc-mill.post\"\n"
         << "POST_PROGRAM \"" << nc << "\"\n"
         << "@CMD PROCESS_POST 0 COMMENTS 1\n"
         << "@CMD NO_SAVE_CLOSE\n"
         << "@CMD EXIT\n";
  return script.str();
}

// A second run of the built program on a part the test saved: it opens the part, redoes every
// operation when asked and posts it with the LinuxCNC post into nc, in a private home of its own
// (removed afterwards); the script is written to scriptFile.
inline ProgramRun PostSavedPart(const std::string& binary, const std::string& part, const std::string& nc,
                                const std::string& scriptFile, const std::string& homeName, bool redoFirst) {
  std::ofstream script(scriptFile);
  script << "OPEN_FILE \"" << part << "\"\n";
  if (redoFirst) script << "@CMD REDO_ALL_OPS 1\n";
  script << "POST_FORMAT \"posts/linuxcnc-mill.post\"\n"
         << "POST_PROGRAM \"" << nc << "\"\n"
         << "@CMD PROCESS_POST 0 COMMENTS 1\n"
         << "@CMD NO_SAVE_CLOSE\n"
         << "@CMD EXIT\n";
  script.close();
  const PrivateHome home = MakePrivateHome(homeName);
  if (home.root.empty()) return ProgramRun{-1, "no private home for " + homeName, false};
  ProgramRun run = RunProgramInHome(binary, home.root, {"-s", scriptFile});
  std::error_code ec;
  std::filesystem::remove_all(home.root, ec);
  return run;
}

inline ProgramRun RedoAndPostSavedPart(const std::string& binary, const std::string& part, const std::string& nc,
                                       const std::string& scriptFile, const std::string& homeName) {
  return PostSavedPart(binary, part, nc, scriptFile, homeName, true);
}

// The first line an outside reader (a shell command) prints, without its line end; "no reader"
// when the command cannot be started, "no answer" when it prints nothing.
// An argument of a canonical call of the interpreter's output ("STRAIGHT_FEED(1.0, 2.0, ...)") by
// its place; NaN when the call has fewer.
inline double CanonArg(const std::string& call, size_t index) {
  std::stringstream ss(call.substr(call.find('(') + 1));
  std::string item;
  for (size_t k = 0; std::getline(ss, item, ','); ++k)
    if (k == index) return std::atof(item.c_str());
  return std::numeric_limits<double>::quiet_NaN();
}

inline std::string FirstLineOf(const std::string& command) {
  std::FILE* p = popen(command.c_str(), "r");
  if (!p) return "no reader";
  char line[512] = {};
  const bool got = std::fgets(line, sizeof line, p) != nullptr;
  pclose(p);
  std::string text = got ? line : "no answer";
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// Everything an outside reader (a shell command) prints; empty when it cannot be started.
inline std::string OutputOf(const std::string& command) {
  std::string out;
  if (std::FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

// LinuxCNC's interpreter (scripts/rs274.sh of `scriptsDir`) reading an NC file with a tool
// table: everything it prints in *out, and its exit status (77: no interpreter, -1: it could not
// be started). An interpreter unpacked before is taken from $RS274_ROOT, else from build/rs274
// beside the scripts.
inline int InterpretNc(const std::string& scriptsDir, const std::string& toolTable, const std::string& nc,
                       std::string* out) {
  const std::string cmd = "RS274_ROOT=\"${RS274_ROOT:-" + scriptsDir + "/../build/rs274}\" '" + scriptsDir +
                          "/rs274.sh' -t '" + toolTable + "' '" + nc + "' 2>&1";
  std::FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out->append(buf, n);
  const int status = pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace programrun
