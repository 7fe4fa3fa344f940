#pragma once
// The script player: plays a text file of user events, file lines and commands through the
// ordinary event loop, as if a user were working. The journal the recorder writes and scripts
// written by hand share one line format: a first word, then its fields separated by blanks or
// tabs; paths between double quotes. "//" starts a comment line, "@CMD" a command line
// (script_commands.h). Everything runs on the main thread.
#include <cstdint>
#include <string>

#include "platform/events.h"

// Kinds of the player's own answers, for the tracking code that asks for them.
constexpr EventKind kScriptPopUpAnswer = EventKind(-1);
constexpr EventKind kScriptSizeAnswer = EventKind(-2);

// The next scripted event, when a script runs, its pacer lets one through and it is not paused;
// false otherwise (exit flag cleared). With the exit flag set the event loop ends as after Quit.
bool GetScriptEvent(EventRecord* event, bool* exitFlag);
// Plays one line; false when none could be played (the script has then been stopped).
bool ReadScriptEvent(EventRecord* event, bool* exitFlag);

void StartScript();
void StopScript();
bool IsScriptRunning();
int32_t IsScriptPaused();
// 1 pauses; 0 resumes, and while a RENDER command has cycles left starts the next cycle.
void SetScriptPaused(int32_t paused);

// The one script path (program-relative or absolute, "/" separated); "Scripts/z_Journal.txt"
// at start. The journal recorder takes it as its path after a script was played.
const char* GetScriptFilePath();
void SetScriptFilePath(const char* path);
// The path as it is opened: absolute, or joined to the program folder.
std::string ScriptFullPath();

// The command-line options "-l", "-p", "-cmp" and "-s" (which also forces the automatic trace
// on, ends the program at the script's end and starts it).
void ReadScriptOptions();
// Menu 500's Open: a script chosen by the user is started (the shared machine folder cleared).
void OpenScriptFile();
// Deletes the ".mtk" files of the shared machine folder when it is not the program's machine
// folder; with refresh the machine list is read again when one was deleted.
void ClearSharedMachineDefinitions(bool refresh);

// Answers for tracking code that runs while a scripted button is down.
bool ScriptPopUpChoice(int16_t item, int16_t* entry);
bool ScriptWindowSize(int32_t* size);
void ScriptScrollList();
bool ScriptMouseStillDown(Point* where, int16_t portWindow);
bool PeekScriptWord(std::string* word);

// How the last run ended: 0 still running or not started; the line (1-based) whose play stopped
// the script, and why; whether it reached its end.
struct ScriptStopInfo {
  bool stopped = false;
  bool atEnd = false;      // the end of the file
  bool quitAtEnd = false;  // started from the command line
  int32_t line = 0;
  std::string reason;
};
const ScriptStopInfo& GetScriptStopInfo();
// The quit-at-end flag (a script named with "-s").
bool ScriptQuitsAtEnd();
// Lines played since the start.
int32_t ScriptLineCount();
// One more line played: its count as "Script Line #n" in the display toolbar.
void ShowScriptLine();
// The pacer's interval in ticks (0 while no script runs).
int32_t ScriptPaceInterval();
const std::string& ScriptCompareFolder();

// A line that cannot run as written: the QA log's error line with its number, the script stops.
void RefuseScriptLine(const std::string& why);

// Forgets the player's state (tests).
void ResetScriptPlayer();

// For the commands: the offset of the line being played, the offset played next, and the
// line's number.
int32_t ScriptLineOffset();
void SetScriptNextOffset(int32_t offset);
int32_t ScriptLineNumber();
