// COMPARE_FILES: every result file of the output folder against its reference, byte for byte;
// equal result files are deleted, the others kept, named in the script error file and shown by
// the compare program "diffview".
#include "plugins/script/script_commands.h"
#include "plugins/script/script_player.h"
#include "plugins/script/test_harness.h"
#include "services/qa_log.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr long kMinChunk = 10000;
constexpr long kMaxChunk = 1 << 20;

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

long FileSize(std::FILE* f) {
  if (std::fseek(f, 0, SEEK_END) != 0) return -1;
  const long size = std::ftell(f);
  std::rewind(f);
  return size;
}

// Runs the compare program on the pair and waits for it; no shell in between.
void RunCompareProgram(const std::string& result, const std::string& reference, bool sequence) {
  const std::string& folder = ScriptCompareFolder();
  const std::string program = folder.empty() ? std::string("diffview")
                                             : folder + (folder.back() == '/' ? "" : "/") + "diffview";
  std::vector<std::string> args = {program, "-NOALL"};
  if (sequence) args.push_back("-SEQ");
  args.push_back(result);
  args.push_back(reference);
  args.push_back(GetTestFactors().diffSummPath);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::fflush(nullptr);
  pid_t pid = 0;
  const int rc = folder.empty() ? posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ)
                                : posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  if (rc != 0) {
    WriteToScriptErrFile(("COMPARE_FILES: the compare program " + program + " did not start: " + std::strerror(rc)).c_str());
    return;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) == -1 && errno == EINTR) {
  }
}

std::string Joined(const std::string& folder, const std::string& name) { return folder + "/" + name; }

}  // namespace

long CompareChunkSize(long size) {
  // A tenth of the file, at least 10,000 bytes and at most 1 MiB: a huge result file never asks
  // for a huge buffer.
  return std::clamp(size / 10, kMinChunk, kMaxChunk);
}

int32_t CompareFileContents(const std::string& a, const std::string& b) {
  File fa(std::fopen(a.c_str(), "rb")), fb(std::fopen(b.c_str(), "rb"));
  if (!fa || !fb) return -2;
  const long size = FileSize(fa.get());
  if (size != FileSize(fb.get())) return -1;
  const long chunk = CompareChunkSize(size);
  std::vector<char> ba(static_cast<size_t>(chunk)), bb(static_cast<size_t>(chunk));
  for (;;) {
    const size_t na = std::fread(ba.data(), 1, ba.size(), fa.get());
    const size_t nb = std::fread(bb.data(), 1, bb.size(), fb.get());
    if (na != nb) return -2;
    if (std::memcmp(ba.data(), bb.data(), na) != 0) return -3;
    if (na < ba.size()) return 0;
  }
}

void CompareFilesCommand(const std::string& text) {
  std::string folder = GetTestFactors().outDir;
  if (folder.empty()) return;
  WriteToScriptLog("--- Compare two files");
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  std::istringstream in(text);
  std::string word, resultExt, refExt;
  int sequence = 0;
  in >> word >> resultExt >> refExt >> sequence;
  long inFolder = 0, compared = 0, different = 0;
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const std::string tail = "." + resultExt;
    if (name.size() < tail.size() || name.compare(name.size() - tail.size(), tail.size(), tail) != 0) continue;
    std::error_code dirEc;
    if (it->is_directory(dirEc)) continue;
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    ++inFolder;
    const std::string refName = name.substr(0, name.rfind('.') + 1) + refExt;
    const std::string result = Joined(folder, name), reference = Joined(folder, refName);
    {
      File a(std::fopen(result.c_str(), "rb")), b(std::fopen(reference.c_str(), "rb"));
      if (!a || !b) continue;
    }
    ++compared;
    ShowTestStatus(3, 0, int32_t(compared), 0);
    if (CompareFileContents(result, reference) == 0) {
      std::remove(result.c_str());
      continue;
    }
    WriteToScriptErrFile(("\"" + name + "\" DOESN'T MATCH \"" + refName + "\"").c_str());
    AppendToLogFile(("@CMD SYSTEM \"windiff '" + result + "' '" + reference + "'\"").c_str());
    RunCompareProgram(result, reference, sequence != 0);
    ++different;
  }
  char line[96];
  std::snprintf(line, sizeof line, "    TOTAL FILES IN DIRECTORY: %ld", inFolder);
  WriteToScriptLog(line);
  std::snprintf(line, sizeof line, "    TOTAL FILES COMPARED: %ld", compared);
  WriteToScriptLog(line);
  std::snprintf(line, sizeof line, "    TOTAL FILES WITH DIFFERENCES: %ld", different);
  WriteToScriptLog(line);
  const std::string& summary = GetTestFactors().diffSummPath;
  if (summary.empty()) return;
  if (std::FILE* f = std::fopen(summary.c_str(), "a")) {
    std::fprintf(f, "* TOTAL FILES IN DIRECTORY: %ld\n* TOTAL FILES COMPARED: %ld\n* TOTAL FILES WITH DIFFERENCES: %ld\n",
                 inFolder, compared, different);
    std::fclose(f);
  }
}
