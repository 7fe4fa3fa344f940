#include "tools/part/tool_list_files.h"

#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "document/part_io.h"
#include "document/partio/file_dialogs.h"
#include "document/partio/file_locations.h"
#include "document/processes/process_files.h"
#include "platform/clipboard.h"
#include "platform/files.h"
#include "services/alerts.h"
#include "services/folders.h"
#include "services/version.h"

#include "pathdata/store/path_tables.h"
#include "platform/types.h"
#include "services/res_access.h"
#include "document/processes/process_transfer.h"
#include "tools/archive/tool_store_archives.h"
#include "tools/part/holder_solids.h"
#include "tools/classes/tool_types.h"
#include "tools/part/tool_attributes.h"
#include "tools/part/tool_checks.h"
#include "tools/part/tool_file_blocks.h"
#include "tools/part/tool_list.h"
#include "tools/part/tool_path_copies.h"
#include "tools/part/tool_table.h"

namespace {

const ResType kTcel = FourCC("tcel");
const ResType kOpenOptions = FourCC("prcp");
constexpr int16_t kFileAlerts = 911;
constexpr int16_t kCannotOpenToolFile = 123;

ToolListFileHooks gHooks;

std::string Text(int16_t list, int16_t index, const char* fallback) {
  char buf[256] = {};
  getlocalresstr(buf, list, index);
  return buf[0] ? std::string(buf) : std::string(fallback);
}

std::string Counted(const uint8_t* s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

void ToCounted(Str255 out, const std::string& s) {
  const size_t n = std::min<size_t>(s.size(), 255);
  out[0] = uint8_t(n);
  std::memcpy(out + 1, s.data(), n);
}

std::string Filters() {
  const std::string type = Text(6, 138, "Tool List");
  const std::string display = type + " (" + kToolListExtension + ")";
  std::string filters;
  AppendFilterPair(filters, display.c_str(), (std::string("*.") + kToolListExtension).c_str(), '|');
  FinishFilterList(filters);
  return filters;
}

// The offered name: the one location 27 remembers, else the default.
const char* OfferedName() { return GetFileLocName(kToolListLocSlot)[0] ? nullptr : kDefaultToolListName; }

std::string FolderOf(int16_t wd) {
  char folder[kZmkPathMax] = {};
  if (zmk_getWDPath(wd, folder, sizeof folder) != noErr) return {};
  return folder;
}

std::vector<uint8_t> VersionBytes() {
  std::vector<uint8_t> v(kVersionTextSize, 0);
  char text[kVersionTextSize] = {};
  GetProductVersionText(text, sizeof text);
  std::memcpy(v.data(), text, std::strlen(text));
  return v;
}

void DeleteSelectedTools() {
  if (gHooks.deleteSelectedTools) gHooks.deleteSelectedTools();
}
constexpr const char* kTcelName = "tool cell list";
constexpr int32_t kLastTool = 999;

// The units of the part a tool file was written from: 4 bytes, 1 for inches, 0 for millimetres.
const ResType kUnits = FourCC("PUNT");

void PutTable(int16_t file, const std::vector<uint8_t>& bytes) {
  toolfiles::RemoveBlock(file, kTcel, 0);
  if (!bytes.empty()) toolfiles::AddBlock(file, bytes, kTcel, 0, kTcelName);
}

}  // namespace

std::vector<uint8_t> ToolTableBytes(bool selectedOnly) {
  const std::vector<uint16_t> cells = CopyToolCellList();
  std::vector<uint8_t> out;
  out.reserve(cells.size() * 2);
  for (size_t t = 0; t < cells.size(); ++t) {
    uint16_t c = cells[t];
    if (selectedOnly && t >= 1 && !IsToolSelected(int32_t(t))) c = uint16_t(c & 0x3FFF);
    out.push_back(uint8_t(c & 0xFF));
    out.push_back(uint8_t(c >> 8));
  }
  return out;
}

bool WriteToolsToFile(int16_t file, bool selectedOnly) {
  PutTable(file, ToolTableBytes(selectedOnly));
  // Drawn profiles and outlines are in the part's units: the reader scales them into its own.
  toolfiles::RemoveBlock(file, kUnits, 0);
  toolfiles::AddBlock(file, {uint8_t(QVTools::GetPartUnits() != 0 ? 1 : 0), 0, 0, 0}, kUnits, 0, "");
  if (!selectedOnly) {
    WriteToolAttributeRecords(file);
  } else {
    for (int32_t n = 1; n <= kLastTool; ++n) {
      // A record of a tool the file does not hold would travel as if it were current.
      toolfiles::RemoveBlock(file, FourCC("tlat"), int16_t(n));
      toolfiles::RemoveBlock(file, FourCC("stab"), int16_t(n));
      if (GetToolTableStatus(n) == 0 || !IsToolSelected(n)) continue;
      WriteHolderRecord(file, n);
      WriteSavedAttributes(file, n);
    }
  }
  // The profile cells and lathe shapes of the tools the file holds; a copy an earlier write left
  // for another tool would be taken for that tool's paths.
  for (int32_t n = 1; n <= kLastTool; ++n) {
    if (GetToolTableStatus(n) != 0 && (!selectedOnly || IsToolSelected(n)))
      WriteToolPathCopies(file, n);
    else
      RemoveToolPathCopiesOf(file, n);
  }
  WriteHolderSolidRecords(file, selectedOnly);
  // The tool objects and stored-path tables as they are now: the document writer copies the
  // part's resources as the last save left them.
  if (file == refnums.docRefNum) {
    QVTools::SavePartTools();
    if (PathTablesLoaded()) SavePathTables();
  }
  return true;
}

void RestoreToolFileRecords(int16_t file) {
  PutTable(file, ToolTableBytes(false));
  toolfiles::RemoveBlock(file, kUnits, 0);
  RemoveHolderSolidRecords(file);
  RemoveToolPathCopies(file);
}

double ToolFileUnitsFactor(int16_t file) {
  const std::vector<uint8_t> units = toolfiles::ReadBlock(file, kUnits, 0);
  // A file that does not say counts as written in the part's units.
  if (units.empty()) return 1.0;
  const bool fileInches = units[0] == 1;
  const bool partInches = QVTools::GetPartUnits() != 0;
  if (fileInches == partInches) return 1.0;
  return fileInches ? 25.4 : 1.0 / 25.4;
}

void ReconcileImportedToolUnits(int16_t file, int32_t n) {
  const double factor = ToolFileUnitsFactor(file);
  if (factor != 1.0) RescaleToolForUnits(n, factor);
}

// ---- The tool list's commands --------------------------------------------------------------

void SetToolListFileHooks(const ToolListFileHooks& hooks) { gHooks = hooks; }

std::string ToolClipFileName() { return "_tools_clip." + std::to_string(long(getpid())) + ".tol"; }

std::string ToolClipFilePath() { return FolderOf(GetSystemFolderVol()) + ToolClipFileName(); }

void LoadToolList() {
  if (!rPart.open) return;
  ProcessOpenOptions options{2, 0, 0};
  LoadProcessOpenOptions(&options, kOpenOptions);
  int32_t compareHolders = options.option1, keepNumbers = options.option2;
  Str255 name = {};
  int32_t filterIndex = 1;
  const int16_t wd = RunOptionsFileChooser(-1, kToolListLocSlot, Text(6, 137, "Open Tools"),
                                           Filters(), OfferedName(), &compareHolders,
                                           &keepNumbers, &filterIndex, name);
  if (wd <= 0) return;
  const std::string folder = FolderOf(wd);
  if (folder.empty()) return;
  const std::string path = folder + Counted(name);
  // Every tool matched against the part's; the numbers of the file kept when asked; holders
  // compared when asked (the import takes the inverse: skip the comparison).
  LoadProcessFile(path.c_str(), 0, compareHolders != 0 ? 0 : 1, true, keepNumbers != 0 ? 1 : 0, 1);
  SaveFileLoc(refnums.userDefaultsRefNum, kToolListLocSlot, folder.c_str(), Counted(name).c_str());
  StoreProcessOpenOptions(ProcessOpenOptions{2, compareHolders, keepNumbers}, kOpenOptions);
}

void SaveToolList() {
  if (!rPart.open) return;
  Str255 name = {};
  int32_t filterIndex = 1;
  const int16_t wd = RunFileChooser(true, -1, kToolListLocSlot, Text(6, 139, "Save Tools"),
                                    Filters(), OfferedName(), nullptr, &filterIndex, name);
  if (wd <= 0) return;
  const std::string folder = FolderOf(wd);
  if (folder.empty()) return;
  WriteProcessFile(name, wd, true, 2);
  SaveFileLoc(refnums.userDefaultsRefNum, kToolListLocSlot, folder.c_str(), Counted(name).c_str());
}

bool CopyTools() {
  if (!rPart.open || !OpenClipboard()) return false;
  EmptyClipboard();
  const int16_t wd = GetSystemFolderVol();
  const std::string path = ToolClipFilePath();
  // The writer says nothing of a failed write: the file's presence does.
  std::error_code ec;
  std::filesystem::remove(path, ec);
  bool written = false;
  if (wd > 0 && !FolderOf(wd).empty()) {
    Str255 name;
    ToCounted(name, ToolClipFileName());
    SetWritingProcessClipboard(true);
    WriteProcessFile(name, wd, true, 2);
    SetWritingProcessClipboard(false);
    written = std::filesystem::exists(path, ec);
  }
  if (written) {
    const std::vector<uint8_t> version = VersionBytes();
    SetClipboardData(RegisterClipboardFormat(kAppVersionClipFormat), version.data(), version.size());
    const uint8_t ref[2] = {uint8_t(uint16_t(wd) & 0xFF), uint8_t(uint16_t(wd) >> 8)};
    SetClipboardData(RegisterClipboardFormat(kToolsClipFormat), ref, sizeof ref);
  }
  CloseClipboard();
  return written;
}

void CutTools() {
  // The tools go only once they are safe on the clipboard.
  if (CopyTools()) DeleteSelectedTools();
}

bool PasteTools() {
  if (!rPart.open || !OpenClipboard()) return false;
  std::vector<uint8_t> version;
  const bool marked = GetClipboardData(RegisterClipboardFormat(kAppVersionClipFormat), version);
  if (!marked || version != VersionBytes() ||
      !IsClipboardFormatAvailable(RegisterClipboardFormat(kToolsClipFormat))) {
    CloseClipboard();
    return false;
  }
  ProcessFileServer& server = GetProcessFileServer();
  const std::string path = ToolClipFilePath();
  if (server.OpenProcFile(path.c_str()) != 0 || server.LoadTools() != 0) {
    server.CloseProcFile();
    CloseClipboard();
    OK_Alert(kFileAlerts, kCannotOpenToolFile);
    return false;
  }
  // The pasted tools take the place of the selection, and may take its numbers.
  DeleteSelectedTools();
  // No matching of the part's tools, new numbers from the lowest free one, no holder comparison.
  const bool pasted = server.CopyToolsToPart(1, 0, 0) == 0;
  server.CloseProcFile();
  CloseClipboard();
  return pasted;
}

bool CanPasteTools() {
  return IsClipboardFormatAvailable(RegisterClipboardFormat(kToolsClipFormat));
}
