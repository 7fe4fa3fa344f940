/*
 * Turns the Export command, or a script's export line, into one call of the writer for the chosen
 * kind. DoExportCommand builds the filter list, runs the save dialog and maps the returned
 * position to a built-in kind or a plug-in handler; ExportFileFromScript selects the shown solids
 * itself. Both hand built-in kinds to ExportFileOfKind, which branches to the installed writers,
 * the STL writers, the body file or the refusals. The kind and filter index chosen last live in
 * file-level variables, so the next dialog opens on the same choice.
 */
#include "solids/exchange/export_command.h"

#include <strings.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "document/part_io.h"
#include "document/partio/file_dialogs.h"
#include "document/partio/file_locations.h"
#include "document/partio/part_document.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_cs.h"
#include "platform/toolbox_util.h"
#include "services/alerts.h"
#include "services/callback_lists.h"
#include "services/log.h"
#include "services/res_access.h"
#include "services/usage_stats.h"
#include "solids/build/sheets.h"
#include "solids/exchange/body_database.h"
#include "solids/exchange/import_kinds.h"
#include "solids/exchange/stl_files.h"
#include "solids/selection/solid_list.h"
#include "solids/table/modeller_startup.h"
#include "solids/table/solid_info.h"
#include "solids/table/solid_table.h"

namespace {

constexpr int16_t kFormatTextList = 147;  // the descriptions of the export formats, by text id
constexpr int16_t kFileMessages = 6;
constexpr int16_t kExportTitle = 46;

// The order here is the order in the dialog and is unrelated to the kind numbers: kind 0 is the
// 21st entry and so has position 21. Each kind must occur exactly once, because
// BuildExportFilterList stores one position per kind.
const ExportFilterEntry kEntries[kExportKindCount] = {
    {5, 20, 5},    {21, 80, 5},  {22, 81, 5},  {23, 88, 5},  {24, 92, 5},  {25, 93, 5},
    {26, 95, 5},   {27, 98, 5},  {28, 99, 5},  {29, 104, 5}, {30, 105, 5}, {31, 115, 5},
    {32, 117, 5},  {33, 121, 5}, {34, 124, 5}, {35, 125, 5}, {36, 127, 5}, {37, 130, 5},
    {38, 141, 5},  {1, 17, 2},   {0, 16, 1},   {3, 19, 4},   {4, 51, 4},   {8, 65, 4},
    {9, 66, 4},    {10, 67, 4},  {11, 74, 4},  {12, 79, 4},  {13, 91, 4},  {14, 96, 4},
    {15, 100, 4},  {16, 103, 4}, {17, 106, 4}, {18, 116, 4}, {19, 126, 4}, {20, 142, 4},
    {2, 18, 3},    {6, 21, 6},   {7, 89, 6},
};

int16_t gKind = kExportKindNone;
// Kept apart from the kind because it can also point at a plug-in handler, which has no kind
// number.
int32_t gRemembered = -1;
ExportDialogState gDialog;
ExportWriterProc gWriters[3] = {};

// An empty resource string gives the fallback, so titles and filter descriptions still have a
// text.
std::string Text(int16_t list, int16_t index, const char* fallback) {
  char buf[256];
  getlocalresstr(buf, list, index);
  return buf[0] ? std::string(buf) : std::string(fallback);
}

// The first byte is the length and the characters follow it; a null pointer gives an empty string.
std::string Counted(ConstStr255Param s) {
  return s ? std::string(reinterpret_cast<const char*>(s + 1), s[0]) : std::string();
}

// The part file's name without its extension.
std::string DefaultExportName() {
  std::string name = Counted(rPart.fileName);
  // Only the last extension goes, so "a.b.c" becomes "a.b"; a name whose only dot comes first is
  // kept whole.
  if (const size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

// The same folder, and names equal ignoring letter case.
bool IsPartFile(ConstStr255Param name, int16_t volume) {
  // Both names are made full paths first, since the dialog gives a name with a folder number and
  // the part is known by its record. Folders must match exactly, file names without regard to
  // case: "/p/Part.x" and "/p/part.X" count as the same file.
  const std::string chosen = MakeFilePath(name, volume);
  const std::string part = PartFilePath(rPart);
  const size_t a = chosen.rfind('/'), b = part.rfind('/');
  if (a == std::string::npos || b == std::string::npos) return false;
  return chosen.compare(0, a, part, 0, b) == 0 && a == b &&
         strcasecmp(chosen.c_str() + a + 1, part.c_str() + b + 1) == 0;
}

// The bytes into a temporary file beside the target, then one rename over it.
bool WriteReplacing(const std::string& path, const std::vector<uint8_t>& bytes) {
  // The temporary file is in the target's folder, so the rename stays on one file system and an
  // existing file remains untouched until the new bytes are complete.
  const std::string temp = path + ".kvtmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Buffered bytes are pushed out here so that a full disk shows in the stream state before the
    // rename. The inner block then closes the file.
    out.flush();
    if (!out) {
      out.close();
      std::remove(temp.c_str());
      return false;
    }
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

void RunWriter(int16_t kind, const std::string& path) {
  // The index needs no check because the dispatcher passes only kinds 0 to 2, the size of the
  // table. The writer's own result is not passed on.
  if (ExportWriterProc w = gWriters[kind]) {
    w(path.c_str());
    return;
  }
  KvLogInfo("\"%s\": no writer of export kind %d is installed", path.c_str(), kind);
}

}  // namespace

int32_t ExportBodyFileVersion(int16_t kind) {
  if (kind == 4) return 80;
  static const int32_t older[] = {90, 100, 110, 120, 130, 140, 150, 160, 170, 180, 190, 240, 270};
  // Kind 8 gives 90, kind 19 gives 240 and kind 20 gives 270.
  if (kind >= 8 && kind <= 20) return older[kind - 8];
  return 0;
}

int32_t ExportSatVersion(int16_t kind) {
  static const int32_t versions[] = {6, 7, 8, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
  // Kind 21 gives 6 and kind 24 gives 10, since the table has no 9; kind 38 gives the last entry,
  // 24.
  if (kind >= 21 && kind <= 38) return versions[kind - 21];
  return 0;
}

const ExportFilterEntry* ExportFilterEntries() { return kEntries; }

int32_t BuildExportFilterList(std::string& list, int16_t positions[kExportKindCount]) {
  // The list text is not cleared here; DoExportCommand passes the string of a fresh dialog state.
  for (int16_t k = 0; k < kExportKindCount; ++k) positions[k] = 0;
  int16_t position = 0;
  for (const ExportFilterEntry& e : kEntries) {
    char exts[kImportExtensionEntrySize + 1];
    ImportExtensionEntry(e.extensions, exts);
    char fallback[32];
    std::snprintf(fallback, sizeof fallback, "Export format %d", e.kind);
    AppendFilterEntry(list, Text(kFormatTextList, e.textId, fallback).c_str(), exts, false, '|');
    // Positions count from 1 in table order but are stored by kind: the 22nd entry is kind 3, so
    // positions[3] becomes 22.
    positions[e.kind] = ++position;
  }
  AppendExportFilters(list, '|');
  // Handlers are counted by asking for 0, 1, 2 and so on until the lookup fails. Their entries
  // follow the built-in ones, so the first has position 40.
  int32_t handlers = 0;
  while (GetExportFilter(handlers, nullptr, nullptr, nullptr) == 0) ++handlers;
  FinishFilterList(list);
  return handlers;
}

int16_t ExportKindAtPosition(const int16_t positions[kExportKindCount], int32_t position) {
  for (int16_t k = 0; k < kExportKindCount; ++k)
    if (positions[k] == position) return k;
  // The same value as a match on kind 0, so callers must check the position's range first, as
  // DoExportCommand does.
  return 0;
}

int16_t GetExportKind() { return gKind; }
// The value must lie in 0 to 39: DoExportCommand turns 39 into 0 and uses anything else directly
// as an index into the positions.
void SetExportKind(int16_t kind) { gKind = kind; }
int32_t GetRememberedExportFilterIndex() { return gRemembered; }
void ResetExportCommandState() {
  gKind = kExportKindNone;
  gRemembered = -1;
  gDialog = ExportDialogState{};
}
const ExportDialogState& LastExportDialogState() { return gDialog; }

void SetExportWriter(int16_t kind, ExportWriterProc writer) {
  // Other kinds are ignored because only the first three have a slot. Passing null takes a writer
  // out again, and RunWriter then logs that none is installed.
  if (kind >= 0 && kind < 3) gWriters[kind] = writer;
}

void ReportExportFormatNotAvailable(const char* format) {
  char text[512];
  std::snprintf(text, sizeof text, "The %s format cannot be written on this system: nothing was exported.",
                format ? format : "chosen");
  SolidAlert(text);
}

bool ExportBodyFile(const char* path, int32_t version, bool quiet, int32_t, int32_t) {
  if (version != 0) {
    // The older transmit schemas are a foreign modeller's: we write our own container only.
    ReportExportFormatNotAvailable("Parasolid");
    return false;
  }
  (void)quiet;
  const CSolidList& selection = GetSolidSelectList();
  std::vector<int32_t> solids;
  selection.GetSolidsInOrder(solids);
  if (solids.empty()) {
    OK_Alert(int16_t(57), int16_t(487));
    return false;
  }
  CBiIds copies;
  // A body file without a solid that was chosen is no export: the first failure stops it, and
  // says which solid and why.
  auto refuse = [&](const std::string& what, int error, const std::string& reason) {
    for (CBiId c : copies) BiBodyDestroy(c);
    char text[900];
    std::snprintf(text, sizeof text, "The body file \"%s\" was not written: %s (modeller error %d%s%s).",
                  path ? path : "", what.c_str(), error, reason.empty() ? "" : ": ", reason.c_str());
    SolidAlert(text);
    return false;
  };
  for (int32_t solid : solids) {
    const int16_t cs = GetSolidCS(solid);
    const int16_t base = WPStdCS(GetCSWorkpiece(cs), kStdXY);
    // Solids may lie in different systems, so each gets its own matrix to the XY base of its work
    // piece. Without a matrix the identity is used, and the solid still goes through the same
    // copying step.
    const trMatrix* m = GetMatrixCSToCS(cs, base, true);
    trMatrix move;
    if (m) move = *m;
    else GetIdentityMatrix(move);
    const CBiId copy = TransformSolidBody(nullptr, solid, cs, move, true);
    if (uint64_t(copy) == 0) {
      const int error = BiError();
      const std::string reason = BiErrorReason();
      char name[256];
      return refuse(std::string("the solid \"") + GetSolidName(solid, name) + "\" cannot be placed in its base frame",
                    error, reason);
    }
    // A body of several lumps goes into the file one lump a body, as the names block of the
    // solids clipboard counts them.
    CBiIds lumps;
    // When the split yields lumps, they replace the copy in the list and the undivided copy is
    // destroyed at once. Otherwise the copy itself is listed, so each body is owned by the list
    // exactly once.
    if (BiSetFission(copy, &lumps) > 0) {
      BiBodyDestroy(copy);
      copies.insert(copies.end(), lumps.begin(), lumps.end());
    } else {
      copies.push_back(copy);
    }
  }
  std::vector<uint8_t> bytes;
  if (BiDatabaseExport(copies, 0, bytes) != 0) return refuse("the modeller cannot write the bodies", BiError(), BiErrorReason());
  // A null path reaches this point and fails here, with the same message as a failed write.
  const bool ok = path && WriteReplacing(path, bytes);
  if (ok) {
    BiDatabaseFBImportManager(path);
  } else {
    char text[900];
    std::snprintf(text, sizeof text, "The body file \"%s\" cannot be written.", path ? path : "");
    SolidAlert(text);
  }
  // The bodies were made for this file only and are destroyed whether or not the write succeeded.
  for (CBiId c : copies) BiBodyDestroy(c);
  return ok;
}

int32_t SolidLumpCount(int32_t solid) {
  const CBiBody body(GetSolidBiId(solid));
  if (!body.is()) return -1;
  // Three topologies that are all solid regions give 3; two solid regions beside one other
  // topology give 1, because the body is then not split up.
  return body.type() == 10 && body.n_solidregions() == body.n_topologies() ? body.n_solidregions() : 1;
}

bool ExportSatFile(const char* path, int32_t version) {
  (void)path;
  (void)version;
  ReportExportFormatNotAvailable("SAT");
  return false;
}

void ExportFileOfKind(ConstStr255Param name, int16_t volume, int16_t kind) {
  // The journal line comes before the range check, so a kind that writes nothing is recorded as
  // well.
  if (const auto journal = GetPartDocHooks().journal) journal("EXPORT_FILE", name, volume, kind);
  if (kind < 0 || kind >= kExportKindCount) return;
  const std::string path = MakeFilePath(name, volume);
  switch (kind) {
    case kExportIges:
    case kExportDxf:
      RunWriter(kind, path);
      return;
    case kExportPointText: {
      // Held keys replace the point text: extend writes the facet body file and wins when both are
      // down, pick alone dumps the facets of the selected solid. Two beeps tell that the file was
      // written.
      const bool extend = IsExtendKeyDown();
      if (extend || IsPickKeyDown()) {
        const bool written = extend ? WriteFacetBodyFile(path.c_str()) : DumpSolidFacets(path.c_str());
        if (written) SysBeep(1), SysBeep(1);
        return;
      }
      RunWriter(kind, path);
      return;
    }
    case kExportStlText:
      ExportSolidStl(path.c_str());
      return;
    case kExportStlBinary:
      ExportSolidStlBinary(path.c_str());
      return;
    default:
      break;
  }
  // The switch has taken kinds 0 to 2, 6 and 7. Kind 5 and those from 21 up go to SAT, which
  // leaves 3, 4 and 8 to 20 for the body file below.
  if (kind == kExportSat || kind >= 21) {
    ExportSatFile(path.c_str(), ExportSatVersion(kind));
    return;
  }
  ExportBodyFile(path.c_str(), ExportBodyFileVersion(kind), false, 0, 1);
}

void DoExportCommand() {
  if (!rPart.open) return;
  gDialog = ExportDialogState{};
  if (gKind == kExportKindNone) gKind = 0;
  gDialog.defaultName = DefaultExportName();
  gDialog.handlers = BuildExportFilterList(gDialog.filters, gDialog.positions);
  gDialog.title = Text(kFileMessages, kExportTitle, "Export");
  const int32_t last = kExportKindCount + gDialog.handlers;
  // A remembered index is used only while the list still reaches that far. If it was 41 and one
  // handler is registered now, last is 40 and the position of the current kind is used instead.
  int32_t index = gRemembered >= 0 && gRemembered <= last ? gRemembered : gDialog.positions[gKind];
  gDialog.preselected = index;
  const auto inDialog = GetPartDocHooks().setInWinDialog;
  if (inDialog) inDialog(true);
  Str255 name;
  const int16_t volume = RunFileChooser(true, refnums.docRefNum, kExportFileSlot, gDialog.title,
                                        gDialog.filters, gDialog.defaultName.c_str(), nullptr,
                                        &index, name);
  if (inDialog) inDialog(false);
  if (volume <= 0 || name[0] == 0) return;
  // Remembered as soon as the dialog is confirmed, so the choice survives even when the next check
  // drops the export.
  gRemembered = index;
  // Exporting onto the open part's own file would replace it, so the command ends here without
  // writing.
  if (IsPartFile(name, volume)) return;
  WriteFileLocRes(refnums.docRefNum, kExportFileSlot, name);
  const std::string file = Counted(name);
  const size_t dot = file.rfind('.');
  // The extension keeps its dot, ".igs" for example; a name without one is recorded as
  // "UNDEFINED".
  const std::string ext = dot == std::string::npos ? std::string("UNDEFINED") : file.substr(dot);
  if (index >= 1 && index <= kExportKindCount) {
    const int16_t kind = ExportKindAtPosition(gDialog.positions, index);
    gKind = kind;
    char text[16];
    std::snprintf(text, sizeof text, "%d", kind);
    RecordData(5, ext.c_str(), text);
    ExportFileOfKind(name, volume, kind);
    return;
  }
  // Position 40 becomes handler 0 and position 41 handler 1, the numbering used when the handlers
  // were counted.
  const int32_t handler = index - kFirstExportHandlerPosition;
  char hname[256] = {}, exts[256] = {};
  if (GetExportFilter(handler, hname, exts, nullptr) != 0) return;
  RecordData(5, ext.c_str(), (std::string(hname) + " " + exts).c_str());
  RunExportFilter(handler, name, volume);
}

void ExportFileFromScript(int32_t kind, const char* path) {
  // The upper limit protects the narrowing to 16 bits at the end; kinds from 39 up to it are left
  // to the dispatcher.
  if (!rPart.open || !path || !*path || kind < 0 || kind > INT16_MAX) return;
  const std::string p = path;
  const size_t cut = p.rfind('/');
  const std::string file = cut == std::string::npos ? p : p.substr(cut + 1);
  // The name goes into a counted string with a single length byte, so 255 characters is the most
  // it can hold.
  if (file.empty() || file.size() > 255) return;
  int16_t volume = 0;
  if (cut != std::string::npos) {
    // The folder is passed with its final slash. A path without a slash skips this and keeps
    // volume 0.
    volume = TakeChosenFolder(p.substr(0, cut + 1).c_str());
    if (volume <= 0) {
      KvLogInfo("\"%s\": the folder of the export line cannot be reached", path);
      return;
    }
  }
  Str255 name;
  name[0] = uint8_t(file.size());
  std::memcpy(name + 1, file.data(), file.size());
  CSolidList& selection = GetSolidSelectList();
  // The user's selection is replaced, because the solid writers take what is selected; it is not
  // restored afterwards.
  selection.Clear(true);
  for (int32_t n = 1; n <= SolidCount(); ++n) {
    const SolidRec* r = GetSolidRecPtr(n);
    if (r && IsSolidLive(n) && !r->stashed) selection.AddBody(n, true);
  }
  ExportFileOfKind(name, volume, int16_t(kind));
}
