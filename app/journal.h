#pragma once
// The journal: in the automatic-trace mode the user's input is recorded as text, one line per
// mouse and key event, menu choice and file operation, for the script player to replay. Event
// lines are the keyword and tab-separated decimal fields; file lines the keyword, a blank and
// the path in double quotes relative to the program folder. Each line opens the file in append
// mode and closes it again, so another program can read the journal while it grows; a line
// that cannot be written is lost silently and recording goes on.
#include "platform/events.h"
#include "platform/types.h"

#include <cstdint>
#include <string>

bool IsJournalRecording();
// Nothing (returns -1) outside the automatic-trace mode or while recording; 0 when started.
int32_t StartJournal(bool truncate);
void StopJournal();
void SaveJournalAs();
void StartJournalFromCommandLine();  // "-j path" in the automatic-trace mode

// True when a line was written.
bool RecordJournalEvent(const EventRecord* event);
void RecordMenuSelect(int32_t menuAndItem, bool flag);
void RecordMoveWindow(int16_t windowNumber);
void RecordSizeWindow(int32_t a, int32_t b);
void RecordScrollList(int32_t a, int32_t b);
void RecordPopUpMenu(int32_t a, int32_t b, int32_t c);
// A pop-up's choice (0: none): "POP_UP_MENU", the window, the item and the entry.
void JournalPopUpChoice(int16_t window, int16_t item, int16_t entry);
void RecordNewFile(ConstStr255Param fileName, int16_t vRefNum);
void RecordOpenFile(ConstStr255Param fileName, int16_t vRefNum);
void RecordSaveAs(ConstStr255Param fileName, int16_t vRefNum);
void RecordSaveCopy(ConstStr255Param fileName, int16_t vRefNum, int32_t number);
void RecordSaveFile(bool flag);
void RecordCloseFile();
void RecordExportFile(ConstStr255Param fileName, int16_t vRefNum, int32_t kind);
void RecordImportFile(ConstStr255Param fileName, int16_t vRefNum, int32_t kind);
void RecordImportOpenFile(ConstStr255Param fileName, int16_t vRefNum, int32_t kind);
void RecordPostFormat(const char* path);
void RecordPostProgram(const char* path);

// A "MOUSE_UP" at the mouse position now (modifiers 0); the caller tests the recording flag.
void RecordMouseUpNow();
// True while the button is down; once it is up, records the release and answers false.
bool StillDownOrRecordUp();

// The recording light of the display toolbar (window 121): blinks every 30 ticks while
// recording; force paints it off.
void BlinkScriptIndicator(bool force);
bool GetBlinkPhase();

// The journal path relative to the program folder ("Scripts/z_Journal.txt" by default).
void SetJournalPath(const char* relativePath);
const char* GetJournalRelativePath();
std::string GetJournalPath();  // the full path
void AppendJournalLine(const std::string& text);

// The trace mode of the automatic-trace support (1: a script was played and the journal goes
// on in it; 2: playback).
int32_t GetTraceMode();
void SetTraceMode(int32_t mode);

// Whether the automatic-trace mode is on; read once from "AutoTrace.opt" in the program folder
// unless a test set it.
bool IsAutoTraceMode();
void SetAutoTraceModeForTest(int32_t mode);  // -1: read the file again
// Turns the automatic-trace mode on for the rest of the run, as "-s" asks.
void ForceAutoTraceMode();
void ResetJournal();                          // tests: stop, default path, forget the last click
