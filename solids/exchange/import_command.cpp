/*
 * Brings foreign files into the open part or a new one, from the Import command, a path, a script
 * line or the plug-in interface. The entry points find a kind, from a file extension, the chooser
 * or the caller, and keep it in gKind, which ImportFileOfKind later reads to dispatch to a reader,
 * the body file import or the SAT import. Handler files go through OpenOrImportWithHandler or
 * RunImportFilter instead. Opening as new settles the target name, closes the old part, asks the
 * options, makes the part and then imports, in that order. Machine definition files are copied
 * into their folder at the end.
 */
#include "solids/exchange/import_command.h"

#include <strings.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "document/part_io.h"
#include "document/partio/file_dialogs.h"
#include "document/partio/file_locations.h"
#include "document/partio/part_document.h"
#include "geometry/le_codec.h"
#include "geometry/plane_geom.h"
#include "pathdata/extents/geo_extents.h"
#include "platform/dialogs.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "services/alerts.h"
#include "services/folders.h"
#include "services/plugin_registries.h"
#include "services/log.h"
#include "services/res_access.h"
#include "services/run_mode.h"
#include "services/usage_stats.h"
#include "solids/exchange/body_checks.h"
#include "solids/exchange/body_files.h"
#include "solids/exchange/import_filter.h"
#include "solids/exchange/import_filter_dialog.h"
#include "solids/exchange/sat_exchange.h"
#include "solids/table/solid_table.h"

namespace {

constexpr int16_t kImportDefaultsId = 20;
constexpr int16_t kSolidImportDialog = 3160;
constexpr int16_t kSolidOpenDialog = 3161;
constexpr int16_t kHandlerSlot = 6;

// Has to be set before ImportFileOfKind, ImportFileAsNew or SaveImportDefaults runs: they take the
// kind from here, not as an argument.
ImportKind gKind = kImportNothing;
// Indexed by import kind, 0 to 10; a null entry means no reader is registered and RunReader only
// logs.
ImportReaderProc gReaders[11] = {};
ImportDialogState gDialog;
// On only while GenericImportFile runs. It turns the replace question of MayReplaceTarget into a
// plain refusal.
bool gFromPluginApi = false;

// An empty resource string counts as missing and gives the fallback, so a caller gets readable
// text without the resource.
std::string Text(int16_t list, int16_t index, const char* fallback) {
  char buf[256];
  getlocalresstr(buf, list, index);
  return buf[0] ? std::string(buf) : std::string(fallback);
}

// The first byte is the length and the text follows without a terminator; null gives an empty
// string.
std::string Counted(ConstStr255Param s) {
  return s ? std::string(reinterpret_cast<const char*>(s + 1), s[0]) : std::string();
}

// Without the dot, from the last dot on: "a.b.sat" gives "sat". A name with no dot and one ending
// in a dot both give an empty string.
std::string ExtensionOf(const std::string& name) {
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

// File-I/O events 6 and 7 carry the full path (512 bytes) and the kind.
void RaiseImportEvent(int32_t event, const std::string& path, int32_t kind) {
  // The record starts zeroed and takes at most 511 bytes of path, so byte 511 stays 0 and ends the
  // text even when the path was cut. The kind follows at bytes 512 to 515.
  uint8_t record[516] = {};
  std::memcpy(record, path.c_str(), std::min<size_t>(path.size(), 511));
  std::memcpy(record + 512, &kind, 4);
  RaiseFileIOEvent(event, reinterpret_cast<const char*>(record));
}

void JournalImport(const char* what, ConstStr255Param name, int16_t volume) {
  if (const auto journal = GetPartDocHooks().journal) journal(what, name, volume, gKind);
}

// The geometry window and the others are redrawn by the shell; an absent step changes nothing.
void RefreshAfterImport() {
  RunPartFlowStep("RefreshGeoWindow");
  RunPartFlowStep("RefreshAfterImport");
}

// File locations are kept with the open part when it has a resource file, otherwise in the user's
// defaults.
int16_t LocationFile() {
  return refnums.docRefNum > 0 ? refnums.docRefNum : refnums.userDefaultsRefNum;
}

// The 'TRAN'-free part of the checks: "while a script plays or the program is silent".
bool AnswerAtOnce() { return IsScript() || qvi_GetSilent() != 0; }

// ---- The option dialogs -------------------------------------------------------------------------

struct OpenChoice {
  bool keepUnits, metric, solidify, removeUnTopology, simplify;
  int32_t scaleType;
};

// One numbering serves both dialogs. RunOptionsDialog hides the items that the variant being shown
// does not offer.
enum : int16_t {
  kItemSolidify = 3,
  kItemRemoveUnTopology = 4,
  kItemSimplify = 5,
  kItemKeepUnits = 6,
  kItemMetric = 7,
  kItemShrinkage = 8,
  kItemScale = 9,
  kItemShrinkageValue = 10,
  kItemScaleValue = 11,
  kItemMachineName = 12,
  kItemNextMachine = 13,
};

Handle ItemHandle(DialogPtr d, int16_t item) {
  int16_t type = 0;
  Handle h = nullptr;
  Rect box{};
  GetDialogItem(d, item, &type, &h, &box);
  return h;
}

// Up to ten significant digits without padding: 25.4 is shown as "25.4", not "25.40000000".
void SetItemNumber(DialogPtr d, int16_t item, double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.10g", value);
  if (Handle h = ItemHandle(d, item)) setdialogitemtext(h, text);
}

// False (value unchanged) when the text is no number.
bool ItemNumber(DialogPtr d, int16_t item, double& value) {
  char text[256] = {};
  if (Handle h = ItemHandle(d, item)) getdialogitemtext(h, text);
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  // end stays at the start of the text when strtod finds no number. Text after a number is
  // ignored, so "12 mm" gives 12; "inf" and "nan" parse but are refused as not finite.
  if (end == text || !std::isfinite(v)) return false;
  value = v;
  return true;
}

MachineFileHooks& MachineHooks() {
  // Built on first use, so hooks can be set at any point of start-up. SetMachineFileHooks assigns
  // through the returned reference.
  static MachineFileHooks hooks;
  return hooks;
}

// Without the hook the count is 0, which makes RunOptionsDialog hide the machine items.
int32_t MachineCount() { return MachineHooks().machineCount ? MachineHooks().machineCount() : 0; }

void ShowMachineName(DialogPtr d, int32_t index) {
  char name[256] = {};
  if (MachineHooks().machineName && !MachineHooks().machineName(index, name)) name[0] = 0;
  if (Handle h = ItemHandle(d, kItemMachineName)) setdialogitemtext(h, name);
}

// Runs one of the dialogs; the choice is read from the hits, as the boxes are turned over.
// which: 0 import, 1 open, 2 open without scale, 3 open with units only.
bool RunOptionsDialog(int which) {
  // Works on a copy: the stored options stay as they were until OK, so Cancel has nothing to undo.
  SolidImportOptions o = CurrentSolidImportOptions();
  DialogPtr d = nullptr;
  {
    // The dialogs live in the language file, whatever file is current.
    CResFileSaver lang(refnums.lumStrRefNum, true);
    // A window pointer of -1 asks for the dialog in front of all other windows.
    d = GetNewDialog(which == 0 ? kSolidImportDialog : kSolidOpenDialog, nullptr,
                     reinterpret_cast<WindowPtr>(-1));
  }
  if (!d) {
    KvLogInfo("the solid import options dialog is missing from the language file");
    return false;
  }
  OpenChoice c{o.PreserveFileUnits != 0, !PartUnitsInches(), o.Solidify != 0,
               o.RemoveUnTopology != 0, o.Simplify != 0, o.ScaleType};
  // The open dialogs also choose the machine, from the machine list.
  const int32_t machines = which != 0 ? MachineCount() : 0;
  // -1 stands for no current machine. It is also the starting value of machine, so an unchanged
  // choice compares equal on OK and selects nothing.
  const int32_t currentMachine =
      machines > 0 && MachineHooks().currentMachine ? MachineHooks().currentMachine() : -1;
  int32_t machine = currentMachine;
  if (which != 0 && machines > 0) ShowMachineName(d, machine);
  else if (which != 0)
    for (int16_t i : {kItemMachineName, kItemNextMachine}) HideDialogItem(d, i);
  if (which != 0) {
    SetItemNumber(d, kItemShrinkageValue, o.Shrinkage);
    SetItemNumber(d, kItemScaleValue, o.ScaleFactor);
    // Variants 2 and 3 share the open dialog but offer no scaling; variant 3 also drops the three
    // clean-up boxes below, leaving the units and the machine.
    if (which >= 2)
      for (int16_t i : {kItemShrinkage, kItemScale, kItemShrinkageValue, kItemScaleValue}) HideDialogItem(d, i);
    if (which == 3)
      for (int16_t i : {kItemSolidify, kItemRemoveUnTopology, kItemSimplify}) HideDialogItem(d, i);
  }
  ShowWindow(d);
  SelectWindow(d);
  int16_t hit = 0;
  do {
    ModalDialog(nullptr, &hit);
    // No answer at all (no dialog in front to answer for): taken as Cancel, never a loop.
    if (hit <= 0) hit = kCancelItem;
    switch (hit) {
      case kItemSolidify: c.solidify = !c.solidify; break;
      case kItemRemoveUnTopology: c.removeUnTopology = !c.removeUnTopology; break;
      case kItemSimplify: c.simplify = !c.simplify; break;
      case kItemKeepUnits: c.keepUnits = !c.keepUnits; break;
      case kItemMetric: c.metric = !c.metric; break;
      // The two scaling items act as a pair of radios: 0 selects shrinkage, 1 the scale factor.
      // Only variant 1 stores the result.
      case kItemShrinkage: c.scaleType = 0; break;
      case kItemScale: c.scaleType = 1; break;
      case kItemNextMachine:
        if (which != 0 && machines > 0) {
          // Steps through the list and wraps: with 3 machines, 2 goes to 0. With no current
          // machine, -1 goes to 0, the first one.
          machine = (machine + 1) % machines;
          ShowMachineName(d, machine);
        }
        break;
      default: break;
    }
  } while (hit != kOkItem && hit != kCancelItem);
  if (hit == kCancelItem) {
    DisposeDialog(d);
    return false;
  }
  // The import dialog stores just the three clean-up flags; units, scaling and machine keep their
  // stored values.
  if (which == 0) {
    o.Solidify = c.solidify;
    o.RemoveUnTopology = c.removeUnTopology;
    o.Simplify = c.simplify;
  } else {
    // The machine is switched only here, after OK, so browsing with the next button changes
    // nothing but the name shown.
    if (machine != currentMachine && machine >= 0 && MachineHooks().selectMachine)
      MachineHooks().selectMachine(machine);
    o.PreserveFileUnits = c.keepUnits;
    // A part made for the file takes the units now; an existing part keeps its own, since
    // switching them here would reinterpret its geometry.
    if (!IsImportIntoExistingPart() || !rPart.open) {
      // Metric and inches are opposites, so equal values mean the choice differs from the part.
      // With metric chosen and a part in inches both are true and the units switch; with metric
      // chosen and a metric part they differ and nothing is called.
      if (c.metric == PartUnitsInches()) SetPartUnits(!c.metric);
    }
    if (which <= 2) {
      o.Solidify = c.solidify;
      o.RemoveUnTopology = c.removeUnTopology;
      o.Simplify = c.simplify;
    }
    if (which == 1) {
      o.ScaleType = c.scaleType;
      // Read before the dialog is disposed, since the text lives in its items. Text that is no
      // number leaves the stored value in place.
      ItemNumber(d, kItemShrinkageValue, o.Shrinkage);
      ItemNumber(d, kItemScaleValue, o.ScaleFactor);
    }
  }
  DisposeDialog(d);
  uint8_t block[kSolidImportOptionsSize];
  // The options are stored as one encoded block, so fields this dialog did not offer are written
  // back with the values they were read with.
  EncodeSolidImportOptions(o, block);
  SetSolidImportOptions(block);
  // Only the full open dialog offers scaling, so only it carries the scale over into the import
  // filter's percentage; the rest of the filter is loaded first and saved back unchanged.
  if (which == 1) {
    ImportFilter f;
    LoadImportFilter(f);
    f.ShrinkagePercent = ImportScalePercentFromOptions(o, f.ShrinkagePercent);
    SaveImportFilter(f);
  }
  return true;
}

// ---- Dispatch -------------------------------------------------------------------------------------

void RunReader(ImportKind kind, const std::string& path) {
  if (ImportReaderProc reader = GetImportReader(kind)) {
    reader(path.c_str());
    return;
  }
  KvLogInfo("\"%s\": no reader of import kind %d on this system yet; nothing was imported",
            path.c_str(), kind);
}

// The target part of an open-as-new: the name with ".ekvx" in place of its extension.
std::string TargetPartName(const std::string& name) {
  // Only the last extension goes: "wheel.v2.sat" becomes "wheel.v2.ekvx". A name without a dot
  // just gets ".ekvx" added.
  std::string target = name;
  if (size_t dot = target.rfind('.'); dot != std::string::npos) target.resize(dot);
  return target + ".ekvx";
}

// False when an existing target may not be replaced.
bool MayReplaceTarget(const std::string& target, int16_t volume) {
  Str255 counted;
  // A counted string holds at most 255 bytes, so a longer name is cut here, and MakePartFor cuts
  // it the same way: the name checked is the name created.
  counted[0] = uint8_t(std::min<size_t>(target.size(), 255));
  std::memcpy(counted + 1, target.data(), counted[0]);
  if (!PartFileExists(counted, volume)) return true;
  // A plug-in call cannot stop for a question, so an existing target counts as a no.
  if (gFromPluginApi) return false;
  return Yes_No_Alert(target.c_str(), " ", Text(911, 73, "already exists. Replace it?").c_str());
}

bool MakePartFor(const std::string& target, int16_t volume) {
  Str255 counted;
  counted[0] = uint8_t(std::min<size_t>(target.size(), 255));
  std::memcpy(counted + 1, target.data(), counted[0]);
  // The template is tried first; the plain new part is made only when that fails.
  return NewPartFromTemplate(counted, volume) || CreateNewPart(counted, volume, false);
}

}  // namespace

ImportKind GetCurrentImportKind() { return gKind; }
void SetCurrentImportKind(ImportKind kind) { gKind = kind; }

int16_t ImportKindFileSlot(ImportKind kind) {
  // The location slot by kind: kind 3 gives 17. Kind 8 has slot 0, which ImportFileOfKind takes as
  // nothing to remember, as it does for a kind out of range.
  static const int16_t slots[11] = {10, 11, 12, 17, 18, 21, 22, 20, 0, 23, 6};
  return kind >= 0 && kind <= 10 ? slots[kind] : 0;
}

void SetImportReader(ImportKind kind, ImportReaderProc reader) {
  if (kind >= 0 && kind <= 10) gReaders[kind] = reader;
}
ImportReaderProc GetImportReader(ImportKind kind) {
  return kind >= 0 && kind <= 10 ? gReaders[kind] : nullptr;
}

// Reads the kind last saved, creating the resource when it is missing or under 4 bytes. A new one
// is zero-filled, so the answer is then 0, the same as when creating it fails.
ImportKind LoadImportDefaultsKind() {
  Handle h = GetDefaultRes(FourCC("EngV"), kImportDefaultsId);
  if (!h || !*h || GetHandleSize(h) < 4) {
    if (h) RemoveResHandle(h, true);
    h = NewHandleClear(4);
    if (!h) return 0;
    AddDefaultResCk(h, FourCC("EngV"), kImportDefaultsId, "Import.Eng");
    // If the handle did not become a resource it still belongs to this function and has to be
    // disposed; once added, it belongs to the resource file and must not be.
    if (!IsResourceHandle(h)) {
      DisposeHandle(h);
      return 0;
    }
  }
  return lecodec::GetI32(reinterpret_cast<const uint8_t*>(*h));
}

void SaveImportDefaults() {
  // Called for its side effect: it creates the resource when needed, so that the fetch below has
  // something to write into.
  LoadImportDefaultsKind();
  Handle h = GetDefaultRes(FourCC("EngV"), kImportDefaultsId);
  if (!h || !*h || GetHandleSize(h) < 4) return;
  // Kept from being purged, because the new value exists only in memory until the resource is
  // written out.
  HNoPurge(h);
  lecodec::PutI32(reinterpret_cast<uint8_t*>(*h), gKind);
  ChangedResource(h);
}

// In a script or in silent mode this and the three functions below return true without a dialog,
// so the import goes on with the stored options.
bool AskSolidImportOptions() { return AnswerAtOnce() || RunOptionsDialog(0); }
bool AskSolidOpenOptions() { return AnswerAtOnce() || RunOptionsDialog(1); }
bool AskSolidOpenOptionsNoScale() { return AnswerAtOnce() || RunOptionsDialog(2); }
bool AskSolidOpenOptionsPlain() { return AnswerAtOnce() || RunOptionsDialog(3); }

// Both steps work on the selection, so callers run this only after an import that succeeded in
// adding bodies. Simplifying comes before the topology removal.
void PostProcessImportedBodies() {
  const SolidImportOptions& o = CurrentSolidImportOptions();
  if (o.Simplify) SimplifySolids();
  if (o.RemoveUnTopology) RemoveUnTopologySolids();
}

const ImportDialogState& LastImportDialogState() { return gDialog; }
bool IsImportFromPluginApi() { return gFromPluginApi; }
void SetImportFromPluginApi(bool on) { gFromPluginApi = on; }

bool ImportSolidFile(const char* path, int32_t kind, Handle names) {
  return ImportBodyFile(path, kind, names);
}

// Imports by gKind. With names null the import is also counted in the usage data, under the dotted
// extension or "UNDEFINED" when there is none. A kind without a case below, such as a handler,
// imports nothing here.
void ImportFileOfKind(ConstStr255Param name, int16_t volume, Handle names) {
  const std::string file = Counted(name);
  const std::string path = MakeFilePath(name, volume);
  if (!names) {
    const std::string ext = ExtensionOf(file);
    const std::string dotted = ext.empty() ? std::string("UNDEFINED") : "." + ext;
    char kind[16];
    std::snprintf(kind, sizeof kind, "%d", gKind);
    RecordData(4, dotted.c_str(), kind);
  }
  if (const int16_t slot = ImportKindFileSlot(gKind); slot > 0 && gKind != kImportHandler)
    WriteFileLocRes(LocationFile(), slot, name);
  switch (gKind) {
    case kImportIges:
    case kImportDxf:
      // Checked before the filter dialog, so the user is not asked about a kind that cannot be
      // read; RunReader then just logs it.
      if (!GetImportReader(gKind)) {
        RunReader(gKind, path);
        break;
      }
      // Cancelling the filter dialog ends the import without running the reader.
      if (RunImportFilterDialog(gKind)) RunReader(gKind, path);
      break;
    case kImportPointText:
    case kImportVda:
    case kImportCatiaV4:
      RunReader(gKind, path);
      break;
    case kImportBodyFile:
    case kImportBodyFile1:
    case kImportBodyFile2: {
      // The clean-up works on the selection: only on one this import made.
      int32_t added = 0;
      // The three body file kinds become 0, 1 and 2, and names is passed on for the first alone.
      // The count in added, not the return value, decides whether the clean-up runs.
      ImportBodyFile(path.c_str(), gKind == kImportBodyFile ? 0 : gKind == kImportBodyFile1 ? 1 : 2,
                     gKind == kImportBodyFile ? names : nullptr, &added);
      if (added > 0) PostProcessImportedBodies();
      break;
    }
    case kImportSat:
      if (ImportSatFile(path.c_str(), -1, 1, true, SatFileKind(path.c_str())))
        PostProcessImportedBodies();
      break;
    default:
      break;
  }
}

// Imports into the open part without asking options; DoImportCommand asks them beforehand. Event 7
// follows event 6 even when nothing was imported, as no result comes back.
void ImportFileInteractive(ConstStr255Param name, int16_t volume) {
  JournalImport("IMPORT_FILE", name, volume);
  SetImportIntoNewPart(false);
  const std::string path = MakeFilePath(name, volume);
  RaiseImportEvent(6, path, gKind);
  ImportFileOfKind(name, volume, nullptr);
  RaiseImportEvent(7, path, gKind);
}

// Returns -1 when an existing target may not be replaced and -2 when the options are cancelled. 0
// also covers a refused close and a part that could not be made, so a caller that needs the part
// has to check rPart.open, as OpenFileByType does.
int32_t ImportFileAsNew(ConstStr255Param name, int16_t volume, bool asNew) {
  JournalImport("IMPORT_OPEN_FILE", name, volume);
  const std::string target = TargetPartName(Counted(name));
  if (asNew) {
    // Asked before the close, so a no leaves the open part as it is.
    if (!MayReplaceTarget(target, volume)) return -1;
    // The new part shows the windows shown before it: the close notes them first.
    if (!ClosePartForNewPart(false, false)) return 0;
  }
  // The options are asked as for a part made for the file when it will be one.
  SetImportIntoNewPart(asNew);
  bool go;
  // The dialog variant follows the kind: point text asks for units only, two of the body file
  // kinds ask no scaling, and the others get the full dialog.
  switch (gKind) {
    case kImportPointText: go = AskSolidOpenOptionsPlain(); break;
    case kImportBodyFile:
    case kImportBodyFile1: go = AskSolidOpenOptionsNoScale(); break;
    default: go = AskSolidOpenOptions(); break;
  }
  // By now the old part may be closed. The new-part mark and the noted window layout are dropped,
  // so neither carries over to the next open.
  if (!go) {
    SetImportIntoNewPart(false);
    ForgetNotedLayout();
    return -2;
  }
  // Saved only after the options are accepted, so a cancelled open does not change the remembered
  // kind.
  SaveImportDefaults();
  if (asNew && !MakePartFor(target, volume)) {
    SetImportIntoNewPart(false);
    return 0;
  }
  RunPartFlowStep("ProcessPendingUpdates");
  const std::string path = MakeFilePath(name, volume);
  RaiseImportEvent(6, path, gKind);
  SetImportIntoNewPart(asNew);
  ImportFileOfKind(name, volume, nullptr);
  RaiseImportEvent(7, path, gKind);
  SetImportIntoNewPart(false);
  // A new part needs its extents worked out from the imported geometry.
  if (asNew) ComputeGeoExtents();
  RefreshAfterImport();
  return 0;
}

namespace {
HoleImportOptionProc gHoleImportOption = nullptr;

void SetHoleImportOption(bool on) {
  if (gHoleImportOption) gHoleImportOption(on);
}

// Solids are numbered from 1, and a number may belong to one no longer live, so the count alone
// does not answer this.
bool PartHasSolids() {
  for (int32_t s = 1; s <= SolidCount(); ++s)
    if (IsSolidLive(s)) return true;
  return false;
}
}  // namespace

void SetHoleImportOptionProc(HoleImportOptionProc proc) { gHoleImportOption = proc; }

// Return values are those of ImportFileAsNew. The handler is known by its index; its kind picks
// the dialog and goes into the file events in place of gKind.
int32_t OpenOrImportWithHandler(ConstStr255Param name, int16_t volume, int32_t handler, bool asNew) {
  JournalImport("IMPORT_OPEN_FILE", name, volume);
  const std::string path = MakeFilePath(name, volume);
  const int32_t handlerKind = GetImportFilterKind(handler);
  const auto run = [&] {
    uint8_t record[516] = {};
    std::memcpy(record, path.c_str(), std::min<size_t>(path.size(), 511));
    std::memcpy(record + 512, &handlerKind, 4);
    RaiseFileIOEvent(6, reinterpret_cast<const char*>(record));
    char hname[256] = {}, exts[256] = {};
    ImportFilterProc proc = nullptr;
    // The entry lookup answers 0 for success. A handler without a procedure imports nothing, but
    // both events are still raised around it.
    if (GetImportFilterEntry(handler, hname, exts, &proc) == 0 && proc) proc(path.c_str());
    RaiseFileIOEvent(7, reinterpret_cast<const char*>(record));
  };
  // Such a handler works in the open part even when asNew is set: no target, no close and no
  // options dialog.
  if (!ImportFilterCreatesPart(handler)) {
    // Holes the handler brings replace those of a part that has nothing to recognise them on.
    if (!rPart.open || !PartHasSolids()) SetHoleImportOption(true);
    run();
    return 0;
  }
  const std::string target = TargetPartName(Counted(name));
  if (asNew) {
    if (!MayReplaceTarget(target, volume)) return -1;
    if (!ClosePartForNewPart(false, false)) return 0;
  }
  SetImportIntoNewPart(asNew);
  bool go;
  // For a new part, handler kind 1 gets the dialog without scaling, kind 2 the units alone, and
  // others the full one. Without a new part each kind gets the import dialog.
  if (handlerKind == 1) go = asNew ? AskSolidOpenOptionsNoScale() : AskSolidImportOptions();
  else if (handlerKind == 2 && asNew) go = AskSolidOpenOptionsPlain();
  else go = asNew ? AskSolidOpenOptions() : AskSolidImportOptions();
  // The mark serves only the options dialog here, which uses it to decide whether the part's units
  // may change; it is cleared before the handler runs.
  SetImportIntoNewPart(false);
  if (!go) {
    ForgetNotedLayout();
    return -2;
  }
  SaveImportDefaults();
  if (asNew && !MakePartFor(target, volume)) return 0;
  RunPartFlowStep("ProcessPendingUpdates");
  SetHoleImportOption(true);
  run();
  if (asNew) ComputeGeoExtents();
  RefreshAfterImport();
  return 0;
}

namespace {
// Splits the path, takes its folder and finds the kind: false when no extension names a
// usable one (the name, volume, kind and handler are then not to be used).
bool FindKindByPath(const char* path, Str255 name, int16_t& volume, ImportKind& kind,
                    int32_t& handler, std::string* recognised = nullptr) {
  name[0] = 0;
  if (!path || !*path) return false;
  const std::string p = path;
  const size_t cut = p.rfind('/');
  const std::string folder = cut == std::string::npos ? std::string() : p.substr(0, cut + 1);
  const std::string file = cut == std::string::npos ? p : p.substr(cut + 1);
  if (file.empty() || file.size() > 255) return false;
  // Volume 0 means the path named no folder; a folder that cannot be taken ends the search.
  volume = 0;
  if (!folder.empty()) {
    volume = TakeChosenFolder(folder.c_str());
    if (volume <= 0) return false;
  }
  kind = -1;
  handler = -1;
  // Filled before any extension is tried, so after a false return the name is still set if the
  // path itself was usable. ImportFileFromScript relies on that.
  name[0] = uint8_t(file.size());
  std::memcpy(name + 1, file.data(), file.size());
  std::string rest = file;
  // Tries extensions from the last one inwards: for "block.sat.1" first "1", then, with that cut
  // off, "sat". The name handed back stays the full one.
  for (size_t dot = rest.rfind('.'); dot != std::string::npos; dot = rest.rfind('.')) {
    if (GetImportKindForFile(path, rest.substr(dot + 1).c_str(), &kind, &handler)) {
      if (recognised) *recognised = rest.substr(dot + 1);
      return true;
    }
    rest.resize(dot);
  }
  return false;
}
}  // namespace

int32_t ImportFileByPath(const char* path) {
  Str255 name;
  int16_t volume = 0;
  ImportKind kind = -1;
  int32_t handler = -1;
  if (!FindKindByPath(path, name, volume, kind, handler)) return -2;
  if (kind == -1) return -3;
  if (kind == -2) return -2;
  // A handler file leaves gKind alone; for other kinds it has to be set before ImportFileAsNew,
  // which reads it.
  if (kind == kImportHandler) return OpenOrImportWithHandler(name, volume, handler, false);
  gKind = kind;
  return ImportFileAsNew(name, volume, false);
}

int32_t OpenForeignFileAsNew(const char* path) {
  Str255 name;
  int16_t volume = 0;
  ImportKind kind = -1;
  int32_t handler = -1;
  // Part files, packages and machine definitions have openers of their own.
  if (!FindKindByPath(path, name, volume, kind, handler) || kind < 0) return -2;
  if (kind == kImportHandler) return OpenOrImportWithHandler(name, volume, handler, true);
  gKind = kind;
  return ImportFileAsNew(name, volume, true);
}

// 0 when the file was opened, -1 when it cannot be read, the user declines or no part results, -2
// for an unknown type or a cancelled dialog, -3 for a type that is known but not opened here.
int32_t OpenFileByType(const char* path) {
  if (!path || !*path) return -2;
  std::string full = path;
  if (full.find('/') == std::string::npos) {
    // A bare file name is looked for in this folder. The two are joined as they stand, so the
    // folder path has to end in a slash.
    char program[kZmkPathMax];
    GetCatFolderPath(program, sizeof program);
    full = program + full;
  }
  // Everything that can refuse the file does so while the open part is still there.
  struct stat st {};
  if (::stat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(full.c_str(), R_OK) != 0)
    return -1;
  Str255 name;
  int16_t volume = 0;
  ImportKind kind = -1;
  int32_t handler = -1;
  std::string extension;
  // kind is reset to -1 before the search, so a value of 0 or more after a failure means the
  // extension was recognised but its kind refused: -3 instead of -2.
  if (!FindKindByPath(full.c_str(), name, volume, kind, handler, &extension))
    return kind >= 0 && volume > 0 ? -3 : -2;
  const bool partFile = kind == -1 && strcasecmp(extension.c_str(), "ekvx") == 0;
  if (kind < 0 && !partFile) return -3;  // a file package or a machine definition
  const bool makesPart = kind != kImportHandler || ImportFilterCreatesPart(handler);
  // The plug-in refusal over an existing target is settled here, while the open part can still be
  // kept.
  if (!partFile && makesPart && gFromPluginApi && !MayReplaceTarget(TargetPartName(Counted(name)), volume))
    return -1;
  // As the Open command closes the part: the user is asked about unsaved changes. A handler that
  // brings its file into the open part (as it does from the Open dialog) needs that part.
  if (makesPart && rPart.open && !ClosePartCommand(false, false)) return -1;
  int32_t result = 0;
  if (partFile) {
    result = OpenPartFile(name, volume, false) ? 0 : -1;
  } else if (kind == kImportHandler) {
    result = OpenOrImportWithHandler(name, volume, handler, true);
  } else {
    gKind = kind;
    result = ImportFileAsNew(name, volume, true);
  }
  // An open that left no part (the part for the file could not be made) opened nothing.
  return result == 0 && makesPart && !rPart.open ? -1 : result;
}

void ImportFileFromScript(ImportKind kind, const char* path, bool newPart) {
  Str255 name;
  int16_t volume = 0;
  ImportKind found = -1;
  int32_t handler = -1;
  // The line names the kind; the path only has to lead to the file (and to its handler).
  const bool known = FindKindByPath(path, name, volume, found, handler);
  // The name is empty for a null or empty path, a path ending in a slash, a name over 255 bytes
  // and a folder that cannot be taken. Testing it first also keeps a null path from reaching
  // strchr.
  if (name[0] == 0 || (!known && volume == 0 && std::strchr(path, '/'))) {
    KvLogInfo("\"%s\": the file of the import line cannot be reached", path ? path : "");
    return;
  }
  if (kind == kImportHandler) {
    // The handler index comes only from recognising the extension, so a handler line needs a
    // match; for other kinds the kind of the line is enough.
    if (!known || found != kImportHandler) return;
    OpenOrImportWithHandler(name, volume, handler, newPart);
    return;
  }
  gKind = kind;
  if (newPart) ImportFileAsNew(name, volume, true);
  else ImportFileInteractive(name, volume);
}

int32_t GenericImportFile(const char* path) {
  if (!rPart.open) return -1;
  // Set around this one call and cleared on return, so later interactive imports ask their
  // questions again.
  gFromPluginApi = true;
  const int32_t r = ImportFileByPath(path);
  gFromPluginApi = false;
  return r;
}

// False when the kind is not in the table or not offered at present, leaving name and extensions
// untouched. The table is built on each call because what is offered depends on the exchange file
// being open and on the kind being usable.
bool DescribeImportKindFilter(ImportKind kind, std::string& name, std::string& extensions) {
  const bool exchange = refnums.exchangeRefNum > 0;
  struct Entry {
    ImportKind kind;
    int16_t text;
    int32_t table;
    const char* fallback;
    bool offered;
  } const entries[] = {
      {kImportSat, 20, 5, "SAT", true},
      {kImportCatiaV4, 62, 11, "CATIA V4", exchange && ImportKindUsable(kImportCatiaV4)},
      {kImportDxf, 17, 2, "DXF", exchange},
      {kImportIges, 16, 1, "IGES", exchange},
      {kImportBodyFile, 19, 4, "Body file", true},
      {kImportPointText, 18, 3, "Point text", exchange},
      {kImportVda, 52, 8, "VDA", exchange && ImportKindUsable(kImportVda)},
  };
  for (const Entry& e : entries) {
    if (e.kind != kind) continue;
    if (!e.offered) return false;
    char exts[kImportExtensionEntrySize + 1];
    ImportExtensionEntry(e.table, exts);
    name = Text(6, e.text, e.fallback);
    extensions = exts;
    return true;
  }
  return false;
}

int32_t OpenFileOfKindAsNew(ImportKind kind, ConstStr255Param name, int16_t volume) {
  // Kind 10 and negative kinds are turned away before gKind changes.
  if (kind < 0 || kind > 9 || !ImportKindUsable(kind)) return -2;
  gKind = kind;
  return ImportFileAsNew(name, volume, true);
}

void DoImportCommand() {
  gDialog = ImportDialogState{};
  // Holes are recognised anew only when the part has no live solid.
  SetHoleImportOption(!PartHasSolids());
  ImportKind kind = LoadImportDefaultsKind();
  // A remembered kind that is no longer usable gives way to the first usable one in this list, or
  // to none, in which case the handler slot supplies the last location.
  if (!ImportKindUsable(kind)) {
    kind = kImportNothing;
    for (ImportKind k : {kImportIges, kImportSat, kImportBodyFile, kImportCatiaV4, kImportVda})
      if (ImportKindUsable(k)) {
        kind = k;
        break;
      }
  }
  gDialog.startKind = kind;
  const int16_t slot = kind == kImportNothing ? kHandlerSlot : ImportKindFileSlot(kind);
  trFileLoc loc{};
  const bool known = GetFileLoc(LocationFile(), slot, &loc) == noErr;
  const std::string lastName = known ? Counted(loc.name) : std::string();
  const std::string lastExt = ExtensionOf(lastName);
  const std::string lastPath = known && !lastName.empty() ? std::string(loc.folder) + lastName : std::string();

  std::string filters;
  int32_t position = 0;
  int32_t preselect = 0;
  for (ImportKind k : {kImportSat, kImportCatiaV4, kImportDxf, kImportIges, kImportBodyFile,
                       kImportPointText, kImportVda}) {
    std::string kindName, exts;
    if (!DescribeImportKindFilter(k, kindName, exts)) continue;
    AppendFilterEntry(filters, kindName.c_str(), exts.c_str(), true, '|');
    // Records each kind's 1-based place in the filter list; kinds not offered keep 0. If only SAT
    // and body files are offered they get 1 and 2, and handlerBase below becomes 2.
    gDialog.slots[k] = int16_t(++position);
    if (!lastExt.empty() && ExtensionInEntry(lastExt.c_str(), exts.c_str())) preselect = position;
  }
  gDialog.handlerBase = position;
  int32_t handlerPick = 0;
  AppendImportFilters(filters, &handlerPick, lastPath.c_str(), lastExt.c_str(), position, '|');
  // Handler entries follow the built-in ones, so a pick above position is a real one and wins over
  // a built-in match on the extension of the last file.
  if (handlerPick > position) preselect = handlerPick;
  FinishFilterList(filters);
  if (preselect == 0) preselect = 1;
  gDialog.preselected = preselect;

  // Goes in as the preselected entry and comes back as the one the user chose.
  int32_t index = preselect;
  Str255 name;
  const int16_t volume = RunFileChooser(false, LocationFile(), slot, Text(6, 36, "Import"), filters,
                                        nullptr, nullptr, &index, name);
  if (volume <= 0) return;

  int32_t handler = -1;
  kind = kImportNothing;
  for (ImportKind k = 0; k < 10; ++k)
    if (gDialog.slots[k] == index) kind = k;
  if (kind == kImportNothing && index > gDialog.handlerBase) {
    kind = kImportHandler;
    // Turns the list place into a 0-based handler index: with handlerBase 2, entry 3 is handler 0.
    handler = index - gDialog.handlerBase - 1;
  }
  if (kind == kImportNothing) return;
  gKind = kind;
  // Point text and handlers of a kind above 1 skip the solid options.
  const bool solidOptions =
      kind != kImportPointText && !(kind == kImportHandler && GetImportFilterKind(handler) > 1);
  if (solidOptions && !AskSolidImportOptions()) return;
  SaveImportDefaults();
  if (kind != kImportHandler) {
    ImportFileInteractive(name, volume);
  } else {
    const std::string file = Counted(name);
    const std::string ext = ExtensionOf(file);
    char hname[256] = {}, exts[256] = {};
    GetImportFilterEntry(handler, hname, exts, nullptr);
    RecordData(4, ext.empty() ? "UNDEFINED" : ("." + ext).c_str(),
               (std::string(hname) + " " + exts).c_str());
    // ImportFileOfKind is not on this path, so the location of a handler file is remembered here,
    // as is its usage record above.
    WriteFileLocRes(LocationFile(), kHandlerSlot, name);
    RunImportFilter(handler, name, volume);
  }
  RefreshAfterImport();
}

namespace {

// The source's bytes into a new temporary file beside the target, synced, then one rename over
// the target. False (the temporary file removed, the target untouched) on any failure.
bool CopyReplacing(const std::string& source, const std::string& target) {
  const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  // Placed beside the target so that the rename stays within one file system, where it replaces
  // the target in one step. mkstemp fills in the X characters in place.
  std::string temp = target + ".kvtmp-XXXXXX";
  const int out = ::mkstemp(temp.data());
  if (out < 0) {
    ::close(in);
    return false;
  }
  bool ok = true;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(in, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      ok = false;
      break;
    }
    // write may take fewer bytes than asked, so the rest of the block is offered again until all n
    // are out.
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(out, buf + done, size_t(n - done));
      if (w <= 0) {
        ok = false;
        break;
      }
      done += w;
    }
    if (!ok) break;
  }
  ::close(in);
  // mkstemp makes the file accessible to its owner only, hence the mode change. The sync comes
  // before the rename, so the target's name does not come to stand for data not yet on disk.
  ok = ok && ::fchmod(out, 0644) == 0 && ::fsync(out) == 0;
  // close stands first so that it runs even after an earlier failure; its own failure also keeps
  // the rename from happening.
  ok = ::close(out) == 0 && ok;
  ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}
}  // namespace

void SetMachineFileHooks(const MachineFileHooks& hooks) { MachineHooks() = hooks; }

bool RestateMachineDefinitionFile(const char* path) {
  NamedCallbackProc callback = nullptr;
  if (!path || !*path || qv_GetNamedCallback("cbMachineManagerRestateMTK", &callback) != 0 || !callback)
    return false;
  char folder[kZmkPathMax];
  if (qv_GetFolderPath(26, folder, int32_t(sizeof folder)) != 0) return false;
  const std::string source = path;
  const size_t cut = source.rfind('/');
  const std::string name = cut == std::string::npos ? source : source.substr(cut + 1);
  if (name.empty()) return false;
  std::string target = folder;
  while (!target.empty() && target.back() == '/') target.pop_back();
  target += "/" + name;
  struct stat a {}, b {};
  const bool exists = ::stat(target.c_str(), &b) == 0;
  // Device and inode together tell whether the source already is the file in the folder, even
  // through a link. Copying and asking are then skipped, but the machine list is still refreshed.
  const bool same = exists && ::stat(source.c_str(), &a) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
  if (!same) {
    if (exists) {
      char question[512];
      FormatOneString(question, sizeof question, "MTK %s",
                      Text(6, 83, "already exists. Do you want to replace it?").c_str());
      if (!Yes_No_Alert(name.c_str(), " ", question)) return false;
    }
    if (!CopyReplacing(source, target)) {
      OK_Alert("The machine definition could not be copied into the machine definition folder: ",
               name.c_str());
      return false;
    }
  }
  // The list is refreshed before the machine is chosen by file name, so that a newly copied
  // definition can be found in it.
  if (MachineHooks().updateMachineList) MachineHooks().updateMachineList();
  if (MachineHooks().setCurrentMachineFile) MachineHooks().setCurrentMachineFile(name.c_str());
  return true;
}
