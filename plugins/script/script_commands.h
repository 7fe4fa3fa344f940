#pragma once
// The commands of script lines that start with "@CMD", and the effects of the file and posting
// lines. Commands report through three outputs: the LOG file the script names (plain lines), the
// QA log (lines, headers, statistics) and the script error file, which is the QA log's error
// line.
#include <cstdint>
#include <string>
#include <vector>

// Runs the text after "@CMD". advance comes in true; a command that clears it makes the player
// read the offset it set instead of the next line. exitFlag, when given, is set by EXIT. False
// stops the script.
bool RunScriptCommand(const std::string& text, bool* advance, bool* exitFlag);
// The effect of a file or posting line (NEW_FILE, OPEN_FILE, IMPORT_OPEN_FILE, IMPORT_FILE,
// EXPORT_FILE, CLOSE_FILE, SAVE_FILE, SAVE_AS, SAVE_COPY, POST_FORMAT, POST_PROGRAM). False
// stops the script.
bool PlayScriptFileLine(const std::string& word, const std::string& path, int32_t number);

// The quoted text of a command: between the first two double quotes, a '#' (the last one)
// replaced by the time stamp of now. False when a quote opens and never closes or the text is
// longer than 255 characters; a command without a quote has the empty text.
bool ExpandScriptText(const std::string& command, std::string* out, std::string* why);
// Thirteen digits of the local time: years since 1900, month, day, hour, minute, second.
std::string ScriptTimeStamp();
// "%02ld:%02ld:%02ld" of a tick count.
std::string TickClockText(uint32_t ticks);

// Texts of the player and its commands: item `index` of the script player's string list 540,
// the given text when the list does not have it. A text with conversions ("%d", "%s") keeps
// only a stored form whose conversions are those of the given text.
enum ScriptTextId : int16_t {
  kTextScriptLine = 1,     // "Script Line #%d"
  kTextOpenScript = 2,     // "Open script file"
  kTextScriptFiles = 3,    // "Script files"
  kTextFilterFormat = 4,   // "%s (%s)"
  kTextScriptPattern = 5,  // "*.txt"
  kTextNoFolder = 6,       // "Cannot Find Folder "
  kTextStopping = 7,       // " - Stopping Script"
  kTextRenderCycle = 8,    // "RENDER,    Cycle %d / %d"
};
std::string ScriptText(ScriptTextId id, const char* text);

void WriteToScriptLog(const char* text);               // the QA log's line
void AppendToLogFile(const char* text);                 // the LOG file
void AppendLineToFile(const std::string& path, const char* text);
void AppendTimedLine(const std::string& path, const char* text);

// The settings the commands keep for the process.
struct TestFactors {
  std::string logPath, diffSummPath, errLogPath, xtRefPath, outputPath;
  double tolFactor = 2.0;
  uint32_t refTick = 0;
  int32_t renderLeft = 0, renderTotal = 0;
  int32_t renderMode = 0;
  double renderSpeed = 0.0;
  // The folder batch.
  int32_t batchStart = -1, batchRepeat = -1, batchFiles = 0;
  std::string batchFolder, batchFile, outDir;
  std::vector<std::string> batchQueue;  // files of the folder still to run
  uint32_t batchFileTick = 0;
};
TestFactors& GetTestFactors();
void ResetScriptCommands();

// RENDER: the cycle count goes with the player's start and stop, and the playback's end resumes
// the script (SetScriptPaused 0), which runs the next cycle while cycles are left.
void ResetRenderCycles();
void ResumeRenderCycles();
// Shown while a test runs ("RENDER,    Cycle 1 / 3"): the display toolbar's status line.
void ShowTestStatus(const char* text);
void SetTestStatusHook(void (*show)(const char* text));

// The pacing interval a script starts with: the script delay of the automatic-trace defaults.
int32_t ScriptDelayTicks();
// The open-file dialog for a script; the full path, empty when cancelled.
std::string ChooseScriptFile(const std::string& defaultName);
bool IsScriptPartOpen();

// Test commands (TP_TEST, VALID_CHECK, COMPARE_FILES, ...) come with the test harness: until one
// is registered its word is an undefined command. pairs: the command's (word, number) pairs.
using ScriptTestCommand = bool (*)(const std::vector<std::pair<std::string, double>>& pairs,
                                   const std::string& text);
void RegisterScriptTestCommand(const std::string& word, ScriptTestCommand command);
