// Peak memory of the machine, post and tool archive readers per input size. Each case runs in a
// child process of its own: the input is made, the peak resident size is reset to the present
// one (/proc/self/clear_refs), the reader runs, and the peak above what was resident before is
// given with its ratio to the input's size.
//
//   bench_reader_memory [MB ...]     (input sizes; 8 30 60 when none is given)
#include "machine/def/mach_def.h"
#include "machine/tree/build_tree.h"
#include "post/definition/post_file.h"
#include "post/definition/post_loader.h"
#include "post/run/post_exception.h"
#include "tools/archive/tool_archive.h"
#include "tools/kinds/hole_tools.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

long StatusKiB(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const size_t n = std::strlen(field);
  while (std::getline(in, line))
    if (line.compare(0, n, field) == 0) return std::atol(line.c_str() + n + 1);
  return -1;
}

void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

std::string Repeat(const std::string& head, const std::string& line, const std::string& tail, size_t bytes) {
  std::string text = head;
  text.reserve(bytes + tail.size() + line.size());
  while (text.size() + tail.size() < bytes) text += line;
  return text + tail;
}

struct Case {
  const char* reader;
  const char* input;
  std::function<std::string(size_t)> make;
  std::function<std::string(const std::string&)> read;  // the outcome, cut to one line
};

std::string Cut(std::string s) {
  if (s.size() > 90) s = s.substr(0, 90) + "...";
  return s;
}

std::string ReadMachine(const std::string& text) {
  CMachDef d;
  return d.read_from_buffer(text.data(), text.size()) ? "read" : Cut("refused: " + d.last_error());
}

std::string ReadPost(const std::string& text) {
  try {
    return Korvanex::PostEngine::ReadPostDefinition(text.data(), text.size()) ? "read" : "none";
  } catch (const Korvanex::PostEngine::PostFileError& e) {
    return Cut(std::string("refused: ") + e.what());
  }
}

// As a posting run loads its definition: from a file, into the native tables; a refusal is the
// message the run's error guard shows.
std::string LoadPostFile(const std::string& text) {
  const std::string path = "/tmp/bench_reader_memory_" + std::to_string(getpid()) + ".post";
  std::ofstream(path, std::ios::binary) << text;
  std::string outcome;
  try {
    outcome = LoadPostProcessor(path) ? "loaded" : "not loaded";
  } catch (const CPostException& e) {
    outcome = Cut("refused: " + e.message);
  }
  UnloadPostProcessor();
  std::remove(path.c_str());
  return outcome;
}

std::string ReadArchive(const std::string& text) {
  QVTools::ToolListIn tools;
  std::string error;
  return QVTools::ReadToolArchiveBytes(text.data(), text.size(), tools, error) == 0 ? "read"
                                                                                     : Cut("refused: " + error);
}

// The definition read and its machine tree built, as a machine is set up.
std::string ReadMachineAndBuildTree(const std::string& text) {
  CMachDef d;
  if (!d.read_from_buffer(text.data(), text.size())) return Cut("refused: " + d.last_error());
  MachTree::NodePtr tree = MakeMachTree(d, true, false, false);
  return tree ? "read, tree built" : "read, no tree";
}

std::string TurretsOfGeneratedPositions(int turrets, int positions) {
  std::string text = "MTK 1\nflows 1\n";
  for (int i = 1; i <= turrets; ++i)
    text += "turret " + std::to_string(i) + "\n  auto_tool_pos 1 " + std::to_string(positions) + "\nend\n";
  return text;
}

// A short file that asks for millions of tool positions: 9,999 work pieces and 9,999 turret
// groups that generate 1,000 tool positions each, about 420 KB.
std::string GeneratedPositions() {
  std::string text = "MTK 1\nflows 1\n";
  for (int i = 1; i <= 9999; ++i) text += "workpiece " + std::to_string(i) + "\nend\n";
  for (int i = 1; i <= 9999; ++i) text += "turret " + std::to_string(i) + "\n  auto_tool_pos 1 1000\nend\n";
  return text;
}

const char* const kArchiveHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n<!DOCTYPE boost_serialization>\n";

void Run(const Case& c, size_t bytes) {
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    std::string text;
    try {
      text = c.make(bytes);
    } catch (const std::bad_alloc&) {
      std::printf("%-8s %-34s the input could not be made\n", c.reader, c.input);
      std::fflush(stdout);
      _exit(0);
    }
    ResetPeak();
    const long before = StatusKiB("VmRSS:");
    const std::string outcome = c.read(text);
    const long peak = StatusKiB("VmHWM:");
    const double inMB = double(text.size()) / (1 << 20);
    const double aboveMB = double(peak - before) / 1024;
    std::printf("%-8s %-34s %9.2f MB  peak above input %8.1f MB  (%5.1fx)  %s\n", c.reader, c.input, inMB,
                aboveMB, aboveMB / inMB, outcome.c_str());
    std::fflush(stdout);
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    std::printf("%-8s %-34s %zu bytes: the child ended with status %d\n", c.reader, c.input, bytes, status);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<size_t> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(size_t(std::atof(argv[i]) * (1 << 20)));
  if (sizes.empty()) sizes = {size_t{8} << 20, size_t{30} << 20, size_t{60} << 20};
  const Case cases[] = {
      {"mtk", "one-token lines", [](size_t n) { return Repeat("MTK 1\nflows 1\n", "x\n", "", n); }, ReadMachine},
      {"mtk", "coolant lines (valid)",
       [](size_t n) { return Repeat("MTK 1\nflows 1\n", "coolant 8 \"Flood\"\n", "", n); }, ReadMachine},
      {"post", "one-token lines",
       [](size_t n) { return Repeat("KVPOST 1\n", "x\n", "", n); }, ReadPost},
      {"post", "literal lines (valid)",
       [](size_t n) {
         return Repeat("KVPOST 1\nmillSpindles\n  label \"S\"\nend\n", "literals \"G0 X1 Y2\"\n", "code 0\nend\n", n);
       },
       ReadPost},
      {"post", "literal lines, loaded from a file",
       [](size_t n) {
         return Repeat("KVPOST 1\nmillSpindles\n  label \"S\"\nend\n", "literals \"G0 X1 Y2\"\n", "code 0\nend\n", n);
       },
       LoadPostFile},
      {"archive", "one comment of the input's size",
       [](size_t n) {
         return Repeat(std::string(kArchiveHead) + "<boost_serialization><comment>", "c",
                       "</comment></boost_serialization>\n", n);
       },
       ReadArchive},
  };
  std::printf("reader   input                              size          memory the read took above the input\n");
  for (const Case& c : cases)
    for (size_t n : sizes) Run(c, n);
  const Case turrets{"mtk", "9,999 turrets of 1,000 positions", [](size_t) { return GeneratedPositions(); },
                     ReadMachine};
  Run(turrets, 0);
  // A sound archive: one drill whose comment brings the text just under the cap.
  const Case archive15{"archive", "a drill's comment just under the cap",
                       [](size_t) {
                         QVTools::QV_Drill drill;
                         std::wstring text;
                         std::string error;
                         QVTools::WriteToolArchive({{0, &drill}}, text, error);
                         drill.SetComment(std::wstring(QVTools::kMaxToolArchiveBytes - text.size() - 64, L'c'));
                         QVTools::WriteToolArchive({{0, &drill}}, text, error);
                         return QVTools::ToolTextToUtf8(text);
                       },
                       ReadArchive};
  Run(archive15, 0);
  const Case tree{"mtk", "+tree: 100 turrets of 1,000 positions",
                  [](size_t) { return TurretsOfGeneratedPositions(100, 1000); }, ReadMachineAndBuildTree};
  Run(tree, 0);
  const Case bigTree{"mtk", "+tree: 1,000 turrets of 1,000 positions",
                     [](size_t) { return TurretsOfGeneratedPositions(1000, 1000); }, ReadMachineAndBuildTree};
  Run(bigTree, 0);
  return 0;
}
