#pragma once
// The part document's life: Open, New (from a template or empty), Save, Save As, Save a Copy
// and Close, with the part's status record, the file-I/O events plug-ins hear, and the fixed
// order in which the part's tables are loaded, flushed and released.
//
// The open part itself is `rPart` (document/part_io.h). Tables of this and the lower areas are
// called directly; tables of higher areas and of subsystems not built yet are reached through
// named flow steps that those areas register at start-up (an unregistered step is skipped and
// logged), and through PartDocHooks for the few that answer a value.
#include "platform/types.h"

#include <cstdint>
#include <string>
#include <vector>

// ---- Flow steps of higher areas -----------------------------------------------------------------

using PartFlowStep = bool (*)();
void RegisterPartFlowStep(const char* name, PartFlowStep proc);  // replaces an earlier one
void ClearPartFlowSteps();
// The registered step's result, or `absent` when none is registered.
bool RunPartFlowStep(const char* name, bool absent = true);
// Sees every step as it is reached, registered or not (tests check the order).
using PartFlowObserver = void (*)(const char* name);
void SetPartFlowObserver(PartFlowObserver observer);

struct PartDocHooks {
  // The current machine's name (empty: none).
  std::string (*machineName)() = nullptr;
  // 0 mill, 1 lathe, 2 lathe with live tooling.
  int32_t (*machineKind)() = nullptr;
  // The shell's journal: "OPEN_FILE", "NEW_FILE", "SAVE_FILE", "SAVE_AS", "SAVE_COPY",
  // "CLOSE_FILE" with the part's name and folder and a number.
  void (*journal)(const char* what, ConstStr255Param name, int16_t folder, int32_t value) = nullptr;
  // The toolbox's in-dialog flag, set while file-I/O callbacks run.
  void (*setInWinDialog)(bool on) = nullptr;
  // The solid modeller is loaded; live solids of the part.
  bool (*solidModellerLoaded)() = nullptr;
  int32_t (*liveSolidCount)() = nullptr;
  // The part's solid data is kept as it was read (the modeller could not take it) and goes back
  // into the saved file unchanged: saving drops nothing.
  bool (*solidDataKept)() = nullptr;
  // The file preferences' first solid-save choice is set (solid save flag 0).
  bool (*firstSolidSaveChoice)() = nullptr;
  // Simulator read-only mode and simulator mode (no save question at close).
  bool (*simulatorReadOnly)() = nullptr;
  bool (*simulatorMode)() = nullptr;
  // The open part came from a file package.
  bool (*partFromFilePackage)() = nullptr;
  // The machine's model folder ("" when it has none), where its assembly file goes.
  std::string (*machineModelFolder)() = nullptr;
  // The culture name of the program's texts and the code page, stored with a save.
  std::string (*cultureName)() = nullptr;
  // The clear-only modifier of the locale tags is held.
  bool (*localeClearKeyDown)() = nullptr;
};
void SetPartDocHooks(const PartDocHooks& hooks);
const PartDocHooks& GetPartDocHooks();

// ---- Identity and status ------------------------------------------------------------------------

bool IsPartChanged();
void SetPartChanged(bool changed);
// A step of the open flow that changed the part itself (stray solid bodies destroyed) asks that
// the part stay marked changed: the flow otherwise ends with the flag of an upgrade alone.
void KeepPartChangedAfterOpen();
bool IsTemporaryPart();
void SetTemporaryPart(bool temporary);
// "%s/%s" of the folder text and the name; empty when the folder text is.
void SetCurrentPartPath(const char* folder, const char* name);
const char* GetCurrentPartPath();
// The full path of the open part ("" when none).
std::string CurrentPartFullPath();

// 'psta' 0 "Part Status": 1 created and never saved by the user (its file goes at close),
// 2 saved. 0 while no part is open, 2 when absent or shorter than 4 bytes.
int32_t GetPartStatus();
void SetPartStatus(int32_t status);  // creates the record only for 1

// Calls every callback of the event in list order (the toolbox's in-dialog flag set around).
void RaiseFileIOEvent(int32_t event, const char* path, int32_t fileType = -1);

// ---- Open and new ---------------------------------------------------------------------------------

void OpenPartDialog();  // File command 4
// The Open dialog's list as the last command built it: the 1-based position of each built-in
// import kind 0..9 (0 = not offered), the position preselected, the position before the first
// import filter's entry, and the filter list handed to the dialog.
struct OpenDialogState {
  int16_t kindIndex[10] = {};
  int32_t preselected = 0;
  int32_t filterBase = 0;
  std::string filters;
};
const OpenDialogState& LastOpenDialogState();
// Closes the open part (asking), then reads the file and runs the set-up sequence.
bool OpenPartFile(ConstStr255Param name, int16_t folder, bool readOnly);
// The read and the set-up; refuses (alert, false) while a part is still open.
bool LoadPartFromFile(ConstStr255Param name, int16_t folder, bool readOnly);
void NewPartDialog();  // File command 3
bool NewPartNamed(ConstStr255Param name, int16_t folder);
bool NewPartFromTemplate(ConstStr255Param name, int16_t folder);
bool CreateNewPart(ConstStr255Param name, int16_t folder, bool temporary);
// Write access to the file: true (and an alert) when it exists and cannot be written. Probed
// without creating or truncating anything.
bool IsPartFileLocked(ConstStr255Param name, int16_t folder);
bool PartFileExists(ConstStr255Param name, int16_t folder);
// Each of < > : " / \ | ? * becomes '_'.
std::string SanitizeFileName(const std::string& name);
// Text 4 of string list 10, a blank, the sanitised machine name and ".ekvx".
std::string MachineTemplateName(const std::string& machineName);

// The machine assembly carried in the part (named custom data "MM_XASY") is written as
// "<machine>.xasy" into the machine's model folder, unless a file there has a revision that is
// not smaller. A revision is the number between the first "<Revision>" and the following
// "</Revision>" (at most 255 characters), -1 when a tag is missing.
int32_t AssemblyRevision(const std::string& text);
bool WriteMachineAssemblyFile(const std::string& folder, const std::string& machineName,
                              const std::string& text);
void ExtractMachineAssemblyFile();
// The part's named custom data ('cstm' 0), loaded with the part.
void SetPartCustomData(const std::string& name, const std::vector<uint8_t>& bytes);
bool GetPartCustomData(const std::string& name, std::vector<uint8_t>& out);
void RemovePartCustomData(const std::string& name);

// ---- Save ---------------------------------------------------------------------------------------

// The Save command (File command 7): Save As for a temporary part, nothing for a part from a
// file package, else SaveCurrentPart(solid save flag, forced, kind 0).
void SaveCommand();
bool SaveCurrentPart(int32_t solidSaveFlag, bool force, int32_t kind);
// The save core; true when the file was written or there was nothing to write. A copy written
// elsewhere (asCopy) is no ordinary save: the plug-ins' file event 9 is not raised for it.
bool WritePartDocument(int32_t solidSaveFlag, bool force, int32_t kind, bool asCopy = false);
bool SavePartAs(ConstStr255Param name, int16_t folder);
bool SaveAsDialog();  // File command 8; true when a name was chosen and saved
bool SaveCopyOfPart(ConstStr255Param name, int16_t folder, int32_t copyKind);
void SaveCopyDialog();  // File command 9
void SaveAsTemplate(int32_t command);  // commands 143 and 144
int32_t GetSolidSaveFlag();
// The part version a copy kind is written as (1 and unknown kinds: the current version).
int16_t SaveCopyKindVersion(int32_t copyKind);
bool FlushPartTables(int32_t kind);
// True when 'wkgp', 'plst' or 'cosy' has no resource in the file.
bool PartResourcesMissing(int16_t resFile);
void StoreLocaleTags(bool clearOnly);
bool ConfirmSolidsDrop();

// ---- Close ----------------------------------------------------------------------------------------

// True when the part is closed (or none was open), false when the user cancelled or the save
// the user asked for failed (the part then stays open).
bool ClosePart(bool dontAsk, bool save);
bool ClosePartCommand(bool dontAsk, bool save);  // File command 5
// The Close command for a new part that follows at once (a script's NEW_FILE closes first): the
// window layout is noted before the close puts it away, and the new part shows it again.
bool ClosePartBeforeNew(bool dontAsk, bool save);
// The same close for a new part that another command makes at once (an import into a new part),
// without the Close command's journal line: the command records its own.
bool ClosePartForNewPart(bool dontAsk, bool save);
// A layout noted by such a close is let go when no new part follows it (the command stopped
// after the close), so that a later new part notes the layout it finds.
void ForgetNotedLayout();

// Forgets the document state (tests).
void ResetPartDocumentState();
