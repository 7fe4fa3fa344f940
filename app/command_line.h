#pragma once
// The command line as the user typed it, looked at before anything is opened: "--help" and
// "--version" answer and end, an option the program does not know is refused, and the paths of
// parts (and of the "-png" and "-shot" pictures) given relative to the folder the user is in are
// made full before the program makes its own folder current. Scripts keep their own rule: a
// script and the paths inside it name files from the program folder.
#include <string>
#include <vector>

enum class CommandLineAction {
  kRun,      // start the program with the (resolved) arguments
  kHelp,     // print the usage on stdout, exit 0
  kVersion,  // print the version on stdout, exit 0
  kRefuse,   // print the refusal and the usage on stderr, exit kExitUsage
};

struct CommandLineCheck {
  CommandLineAction action = CommandLineAction::kRun;
  std::string unknown;            // the option refused (kRefuse)
  std::vector<std::string> args;  // argv[1..] with relative part and picture paths made full
  bool partGiven = false;         // a part (a word that is not an option or its value) is named
};

// `cwd` is the folder relative paths are taken from (the process's current folder when empty).
CommandLineCheck CheckCommandLine(int argc, const char* const* argv, const std::string& cwd = "");

// The usage: one line per run mode. The table behind it is in command_line.cpp.
std::string UsageText();
// "korvanex <version text>".
std::string VersionLine();
// "korvanex: unknown option -x".
std::string UnknownOptionLine(const std::string& option);

// The notice of a run that has nothing to show and nothing to do but wait: printed once on
// stderr when no display is set and neither -s, -h, -png nor a part (nor another batch mode) is
// given. pid is the process's own.
bool WantsHeadlessNotice(const CommandLineCheck& check, const char* display);
std::string HeadlessNotice(long pid);

// How many values follow the option `word` on the command line (a value is a word that is not
// itself an option); 0 for a word that is no option the program knows.
int OptionValueCount(const std::string& word);

// The path that follows a run option such as "-shot" or "-pictures" on the program's command
// line (made full by the check above); empty when it is missing, is itself an option, or was
// cut by the option reader's buffer. *given (optional) says whether the option is there at all.
std::string RunOptionPath(const char* option, bool* given = nullptr);
