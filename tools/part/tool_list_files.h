#pragma once
// Tool list files (".tlst") and the tool clipboard: a part document written with only the
// chosen tools in its tool table, carrying each tool's holder record, saved attributes and
// holder solid beside its tool object.
#include <cstdint>
#include <string>
#include <vector>

constexpr int16_t kToolListLocSlot = 27;  // the settings file's location of tool lists
constexpr const char* kToolListExtension = "tlst";
constexpr const char* kDefaultToolListName = "tools.tlst";
// The clipboard format naming the folder (2 bytes, its working-directory number) that holds the
// clipboard tool file.
constexpr const char* kToolsClipFormat = "MARSK_TOOLS";

// The tool records of a tool file, into the open part's resource file that the document writer
// then copies: the tool table as 'tcel' 0 "tool cell list" (with selectedOnly every tool not
// selected in the tool list has status 0, cells kept), the part's units as 'PUNT' 0 (4 bytes,
// the first 1 for inches, 0 for millimetres), then for each written tool its 'tlat',
// 'stab' and 'hsol' (records of numbers not written are taken out), then the tool objects and
// the stored-path tables. The part's own table is unchanged. True.
bool WriteToolsToFile(int16_t file, bool selectedOnly);
// After the write: the file's tool table is the part's whole table again and its units record
// and holder solid bodies go (the open part does not keep them).
void RestoreToolFileRecords(int16_t file);

// What the stored shapes of a tool file's tools are multiplied by in the open part: 25.4 for a
// file written from an inch part read into a millimetre part, 1 / 25.4 the other way, 1 when the
// units agree or the file does not say.
double ToolFileUnitsFactor(int16_t file);
// After tool n came in from the file with its stored shapes: those shapes brought into the
// part's units as a change of the part's units would (a drawn profile or holder outline scaled,
// a profile made from the tool's dimensions made again).
void ReconcileImportedToolUnits(int16_t file, int32_t n);

// The tool table as 'tcel' stores it: 16-bit little-endian entries by tool number; with
// selectedOnly the entries of tools not selected carry status 0.
std::vector<uint8_t> ToolTableBytes(bool selectedOnly);

// What the tool files ask of the shell. Empty: nothing is deleted.
struct ToolListFileHooks {
  // The shell's delete-selected command over the tool list (its confirmation, the tool events'
  // veto and one undo group).
  void (*deleteSelectedTools)() = nullptr;
};
void SetToolListFileHooks(const ToolListFileHooks& hooks);

// The clipboard tool file of this process ("_tools_clip.<pid>.tol" in the system-files folder):
// a copy in another instance never replaces the file this instance's clipboard points to.
std::string ToolClipFileName();
std::string ToolClipFilePath();

// The tool list's Open Tools... (only with a part open): the open dialog of location 27 with the
// holder-comparison and keep-numbers options, then the file's tools into the part (existing
// tools matched, numbers kept when asked, holders compared when asked); the location and the
// options are remembered. Nothing for a cancelled dialog.
void LoadToolList();
// Save Tools...: the save dialog of location 27, then the selected tools into the chosen file.
void SaveToolList();
// The selected tools as the clipboard tool file, announced with the version text and the
// folder under "MARSK_TOOLS". False (and nothing announced) when the file was not written.
bool CopyTools();
// CopyTools, then the selected tools deleted, only when the copy was written.
void CutTools();
// With a clipboard of this program's version: the clipboard tool file's tools into the part as
// new tools at the lowest free numbers, in place of the selected tools, which go only once the
// file has opened and its tools have loaded. False when nothing was pasted.
bool PasteTools();
// Whether the clipboard holds a tool copy (the Edit menu's Paste over the tool list).
bool CanPasteTools();
