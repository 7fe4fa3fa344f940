#include "app/command_line.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/os.h"
#include "services/version.h"

namespace {

// Every option the program reads, with the number of values that follow it. A value is a word
// that is not itself an option; "-p" takes a second value only when it begins with a digit (the
// start-up plug-in's command code). A new option is added here and, when it is a run mode of its
// own, to kRunModes below.
struct OptionSpec {
  const char* name;
  int values;
};
constexpr OptionSpec kOptions[] = {
    {"-s", 1},       {"-l", 1},        {"-p", 1},    {"-cmp", 1},     {"-j", 1},
    {"-m", 1},       {"-png", 1},      {"-size", 1}, {"-view", 1},    {"-viewset", 1},
    {"-reset", 1},   {"-frankenDev", 2}, {"-proc_compactor", 1},      {"-h", 0},
    {"-q", 0},       {"-gl", 0},       {"-render", 0}, {"-minimarsk", 0}, {"-r", 0},
    {"-rj", 0},      {"-showall", 0},  {"-shot", 1},   {"-pictures", 1}, {"-dde", 1},
    {"--help", 0},   {"--version", 0},
};

// The usage, one line per run mode: what the user types, then what it does.
struct RunMode {
  const char* synopsis;
  const char* meaning;
};
constexpr RunMode kRunModes[] = {
    {"korvanex PART [-size WxH]", "open the part (in an X window when DISPLAY is set)"},
    {"korvanex", "start without a part (headless without DISPLAY)"},
    {"korvanex -s SCRIPT [-l LOG]", "play a script headless; its end ends the program"},
    {"korvanex -png OUT.png PART", "write the part's picture and quit (-size WxH, -view VIEW, -render)"},
    {"korvanex ... -shot OUT.png", "at the end, write the composed screen as a PNG picture"},
    {"korvanex ... -pictures FOLDER", "at the end, write the dialog pictures as BMP files into FOLDER"},
    {"korvanex -h -p PLUGIN", "hidden start-up, the start-up plug-in, then shutdown"},
    {"korvanex -q", "quiet start-up"},
    {"korvanex -reset A", "settings back to the manufacturer defaults (-reset B: end at once)"},
    {"korvanex -r FOLDER/FILE", "compile the folder's resource texts (-rj: CP932 texts)"},
    {"korvanex -dde PART", "hand the part to the running program, else start with it"},
    {"korvanex --help | --version", "this text | the program's version"},
};

const OptionSpec* FindOption(const std::string& word) {
  for (const OptionSpec& o : kOptions)
    if (word == o.name) return &o;
  return nullptr;
}

// An option as the program's option reader sees one: '-' and a letter (or a second '-'), in one
// word without blanks (a word with blanks is passed on quoted, never as an option).
bool LooksLikeOption(const std::string& word) {
  if (word.size() < 2 || word[0] != '-') return false;
  if (word.find_first_of(" \t") != std::string::npos) return false;
  const char c = word[1];
  return c == '-' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// "-r" or "-rj" as the first word, in any letter case: the rest of the line is the compile's
// path, read as it stands.
bool IsCompileWord(const std::string& word) {
  return strcasecmp(word.c_str(), "-r") == 0 || strcasecmp(word.c_str(), "-rj") == 0;
}

std::string Resolved(const std::string& path, const std::string& cwd) {
  if (path.empty() || path[0] == '/' || cwd.empty()) return path;
  return (std::filesystem::path(cwd) / path).lexically_normal().string();
}

std::string CurrentFolder() {
  std::error_code ec;
  const std::filesystem::path p = std::filesystem::current_path(ec);
  return ec ? std::string() : p.string();
}

}  // namespace

int OptionValueCount(const std::string& word) {
  const OptionSpec* option = FindOption(word);
  return option ? option->values : 0;
}

CommandLineCheck CheckCommandLine(int argc, const char* const* argv, const std::string& cwdIn) {
  CommandLineCheck check;
  for (int i = 1; i < argc && argv; ++i)
    if (argv[i]) check.args.emplace_back(argv[i]);
  std::vector<std::string>& a = check.args;
  if (!a.empty() && IsCompileWord(a[0])) return check;
  const std::string cwd = cwdIn.empty() ? CurrentFolder() : cwdIn;

  for (size_t i = 0; i < a.size(); ++i) {
    if (!LooksLikeOption(a[i])) {
      // A word that is no option's value: a part (the document argument, or the -png run's part).
      check.partGiven = true;
      a[i] = Resolved(a[i], cwd);
      continue;
    }
    const OptionSpec* option = FindOption(a[i]);
    if (!option) {
      check.action = CommandLineAction::kRefuse;
      check.unknown = a[i];
      return check;
    }
    if (a[i] == "--help") check.action = CommandLineAction::kHelp;
    if (a[i] == "--version" && check.action == CommandLineAction::kRun)
      check.action = CommandLineAction::kVersion;
    const bool picture = a[i] == "-png" || a[i] == "-shot" || a[i] == "-pictures" || a[i] == "-dde";
    int values = option->values;
    if (a[i] == "-p" && i + 2 < a.size() && !LooksLikeOption(a[i + 1]) && !a[i + 2].empty() &&
        a[i + 2][0] >= '0' && a[i + 2][0] <= '9')
      values = 2;
    for (int v = 0; v < values && i + 1 < a.size() && !LooksLikeOption(a[i + 1]); ++v) {
      ++i;
      // The picture goes where the user is, as a part named there is read from there.
      if (picture && v == 0) a[i] = Resolved(a[i], cwd);
    }
  }
  return check;
}

std::string UsageText() {
  std::string text = "Usage: korvanex [PART] [OPTION...]\n";
  size_t width = 0;
  for (const RunMode& m : kRunModes) width = std::max(width, std::strlen(m.synopsis));
  for (const RunMode& m : kRunModes) {
    std::string line = std::string("  ") + m.synopsis;
    line.append(width + 3 - std::strlen(m.synopsis), ' ');
    text += line + m.meaning + "\n";
  }
  text += "-showall draws every operation's toolpath (with -png, every operation is selected first).\n";
  text += "PART and OUT.png are taken from the current folder, a script and its paths from the program folder.\n";
  return text;
}

std::string VersionLine() {
  char version[kVersionTextSize];
  GetVersionText(version, 0, sizeof version);
  if (version[0] == 0) std::snprintf(version, sizeof version, "%s", KvProductVersion());
  return std::string("korvanex ") + version;
}

std::string UnknownOptionLine(const std::string& option) { return "korvanex: unknown option " + option; }

bool WantsHeadlessNotice(const CommandLineCheck& check, const char* display) {
  if (display && *display) return false;
  if (check.action != CommandLineAction::kRun || check.partGiven) return false;
  const std::vector<std::string>& a = check.args;
  if (!a.empty() && IsCompileWord(a[0])) return false;
  for (const std::string& w : a) {
    for (const char* batch : {"-s", "-h", "-png", "-reset", "-minimarsk", "-proc_compactor", "-frankenDev"})
      if (w == batch) return false;
  }
  return true;
}

std::string HeadlessNotice(long pid) {
  return "korvanex: no display (DISPLAY is not set): running headless until the quit request or a "
         "termination signal ends it (Ctrl-C, or kill -TERM " +
         std::to_string(pid) + ")";
}

std::string RunOptionPath(const char* option, bool* given) {
  char probe[8];
  const bool present = OSKGetCommandLineOption(option, 0, probe, sizeof probe);
  if (given) *given = present;
  if (!present) return std::string();
  char path[4096];
  if (!OSKGetCommandLineOption(option, 1, path, sizeof path) || path[0] == 0 || path[0] == '-')
    return std::string();
  // A path that filled the buffer may have been cut: never write to a shorter name.
  if (std::strlen(path) + 1 >= sizeof path) return std::string();
  return path;
}
