/*
 * Carries one open part through its life: open or create, save, save under another name or as a
 * copy, and close, all on the shared rPart record and the resource file in refnums.docRefNum. Work
 * of other subsystems runs through named flow steps looked up at each call, so the order of the
 * Step calls matters as much as that of the direct ones. The public commands lead to
 * LoadPartFromFile, CreateNewPart, WritePartDocument and ClosePart, and the first two refuse to
 * run until the old part is closed. SavePartAs and SaveCopyOfPart give rPart another identity
 * before writing, and put the old one back after a failure or a copy.
 */
#include "document/partio/part_document.h"

#include "document/custom_data.h"
#include "document/op_persist.h"
#include "document/operations.h"
#include "document/part_io.h"
#include "document/part_options.h"
#include "document/part_preview.h"
#include "document/part_upgrade.h"
#include "document/part_version_history.h"
#include "document/partio/autosave_state.h"
#include "document/partio/defaults_store.h"
#include "document/partio/file_dialogs.h"
#include "document/partio/file_locations.h"
#include "document/process_groups.h"
#include "document/processes.h"
#include "document/undo/undo_manager.h"
#include "geometry/attr_lists.h"
#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "geometry/workgroups.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "platform/file_dialogs.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"
#include "services/alerts.h"
#include "services/callback_lists.h"
#include "services/folders.h"
#include "services/log.h"
#include "services/plugin_registries.h"
#include "services/res_access.h"
#include "services/run_mode.h"
#include "services/run_state.h"
#include "services/usage_stats.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

namespace {

// One handler for each step name; registering again replaces it and registering null removes it.
std::map<std::string, PartFlowStep> gSteps;
// Told of a step before the lookup, so it also sees steps that have no handler.
PartFlowObserver gObserver = nullptr;
PartDocHooks gHooks;
// While set, SaveCommand and a saving close go through the Save As dialog instead of writing to
// the part's present file.
bool gTemporary = false;
// The window layout was noted for the part about to be made, before the old part was closed.
bool gLayoutNoted = false;
// Filled late in an open or create and emptied by a close, so a flow step running in between finds
// it empty.
char gCurrentPath[512] = {};
// The streams of the part's 'cstm' 0 record, held in memory while the part is open. They reach the
// resource file only through SavePartCustomData.
NamedStreams gPartCustomData;

const ResType kPsta = FourCC("psta");
const ResType kCstm = FourCC("cstm");
// Marks a part the user has never saved: if the mark is still there at the close, ClosePart
// deletes the part's file.
constexpr int32_t kStatusNew = 1;
constexpr int32_t kStatusSaved = 2;

void Step(const char* name) { RunPartFlowStep(name); }

std::string Text(int16_t list, int16_t index, const char* fallback) {
  char buf[256];
  getlocalresstr(buf, list, index);
  // An empty resource string gives way to the fallback, so a dialog is not left without its text.
  return buf[0] ? std::string(buf) : std::string(fallback);
}

// A counted string has its length in byte 0 and its text from byte 1 on, with no terminator. Null
// gives an empty string.
std::string CountedText(ConstStr255Param s) {
  return s ? std::string(reinterpret_cast<const char*>(s + 1), s[0]) : std::string();
}

void ToCounted(Str255 out, const std::string& s) {
  // Byte 0 can count no further than 255, so a longer text is cut there.
  const size_t n = std::min<size_t>(s.size(), 255);
  out[0] = uint8_t(n);
  std::memcpy(out + 1, s.data(), n);
}

std::string FolderText(int16_t folder) {
  char path[kZmkPathMax];
  // An empty result is the sign for no usable folder, and callers test for it instead of an error
  // code.
  if (folder <= 0 || zmk_getWDPath(folder, path, sizeof path) != noErr) return {};
  return path;
}

void Journal(const char* what, ConstStr255Param name, int16_t folder, int32_t value) {
  if (gHooks.journal) gHooks.journal(what, name, folder, value);
}

void SetIdentity(ConstStr255Param name, int16_t folder) {
  // Copies the length byte and the text only, so name may be a buffer shorter than a Str255, but
  // it must not be null.
  std::memcpy(rPart.fileName, name, size_t(name[0]) + 1);
  rPart.volume = uint16_t(folder);
}

void UpdateCurrentPath() {
  std::string folder = FolderText(int16_t(rPart.volume));
  // SetCurrentPartPath puts in its own slash, so one left at the end of the folder would be
  // doubled.
  if (!folder.empty() && folder.back() == '/') folder.pop_back();
  SetCurrentPartPath(folder.c_str(), CountedText(rPart.fileName).c_str());
}

// Reads rPart at each question, so a change of the part's units counts at once, without another
// SetPartUnits.
bool PartUnitsQuery() { return rPart.info.units != 0; }
bool gUnitsBeforePart = true;

void TakePartUnits() {
  // While a part is open its own units answer; the setting before it comes back at close.
  SetPartUnitsQuery(nullptr);
  // Read with the query removed, so that what is kept is the setting itself and not a part's
  // answer.
  gUnitsBeforePart = PartUnitsInches();
  SetPartUnits(rPart.info.units != 0);
  SetPartUnitsQuery(PartUnitsQuery);
}

void GiveBackPartUnits() {
  // The query goes first: after a close rPart no longer speaks for an open part.
  SetPartUnitsQuery(nullptr);
  SetPartUnits(gUnitsBeforePart);
}

std::string WorkingCopyPath() {
  const std::string folder = FolderText(GetSystemSubfolderVol());
  // Nothing is put between the two, so the folder text has to end in a slash. Empty means there is
  // no folder to work in.
  return folder.empty() ? std::string() : folder + kWorkingResFileName;
}

// The new part's information record: the defaults file's 'PART' 0, else the factory values.
trPartInfo NewPartInfo() {
  // Asks for the units setting from before the part, so CreateNewPart has to build this record
  // before it calls TakePartUnits.
  trPartInfo info = DefaultPartInfo(PartUnitsInches() ? 1 : 0);
  Handle h = nullptr;
  if (GetResFromFile(refnums.defaultRefNum, FourCC("PART"), 0, true, &h) == noErr && h && *h) {
    // Decoded into a record of its own, so a damaged one cannot leave the factory values half
    // overwritten.
    trPartInfo stored{};
    if (DecodePartInfo(reinterpret_cast<const uint8_t*>(*h), size_t(GetHandleSize(h)), stored,
                       nullptr))
      info = stored;
  }
  return info;
}

// ---- Part custom data ('cstm' 0 of the part) -----------------------------------------------------

void LoadPartCustomData() {
  // Cleared first, or a part without the record would inherit the streams of the part before it.
  gPartCustomData.clear();
  Handle h = refnums.docRefNum > 0 ? GetDocRes(kCstm, 0, true) : nullptr;
  if (h && *h)
    gPartCustomData = ReadNamedStreams(reinterpret_cast<const uint8_t*>(*h), size_t(GetHandleSize(h)));
}

bool SavePartCustomData() {
  // The old record is removed and a new one added whole; with no streams left, the part carries no
  // record at all.
  DeleteResFromFile(refnums.docRefNum, kCstm, 0, false);
  if (gPartCustomData.empty()) return true;
  const std::vector<uint8_t> bytes = WriteNamedStreams(gPartCustomData);
  Handle h = nullptr;
  if (PtrToHand(bytes.data(), &h, Size(bytes.size())) != noErr) return false;
  if (AddResToFile(h, refnums.docRefNum, kCstm, 0, "") != noErr) {
    // A handle the file did not take still belongs to this function and has to be freed here. One
    // it did take must not be.
    DisposeHandle(h);
    return false;
  }
  return true;
}

void ClearPartCustomData() { gPartCustomData.clear(); }

// ---- Attributes ('atdf' 0, 'atrb' 0) ----------------------------------------------------------------

bool LoadPartAttributes() {
  Handle d = GetDocRes(FourCC("atdf"), 0, true);
  Handle r = GetDocRes(FourCC("atrb"), 0, true);
  const auto* dp = d && *d ? reinterpret_cast<const uint8_t*>(*d) : nullptr;
  const auto* rp = r && *r ? reinterpret_cast<const uint8_t*>(*r) : nullptr;
  // A missing record goes in as null with length 0, as CreateNewPart does for a part without
  // attributes. A false result makes LoadPartFromFile close the part.
  return LoadAttributes(dp, dp ? size_t(GetHandleSize(d)) : 0, rp, rp ? size_t(GetHandleSize(r)) : 0);
}

bool SavePartAttributes() {
  std::vector<uint8_t> atdf, atrb;
  if (!SaveAttributes(atdf, atrb)) return true;  // no attributes loaded: nothing of ours to write
  for (auto [type, bytes] : {std::pair{FourCC("atdf"), &atdf}, std::pair{FourCC("atrb"), &atrb}}) {
    Handle h = GetDocRes(type, 0, true);
    if (h) {
      // An existing record is resized and marked changed; the UpdateResFile in FlushPartTables
      // then writes it out.
      SetHandleSize(h, Size(bytes->size()));
      if (MemError() != noErr) return false;
      // The handle is dereferenced only now because SetHandleSize may have moved its block.
      std::memcpy(*h, bytes->data(), bytes->size());
      ChangedResource(h);
    } else {
      if (PtrToHand(bytes->data(), &h, Size(bytes->size())) != noErr) return false;
      if (AddResToFile(h, refnums.docRefNum, type, 0, "") != noErr) {
        DisposeHandle(h);
        return false;
      }
    }
  }
  return true;
}

// ---- Save helpers -----------------------------------------------------------------------------------

struct SavedIdentity {
  Str255 name;
  uint16_t volume;
  uint8_t changed;
  uint8_t readOnly;
  int32_t status;
};

// Taken before SetIdentity by SavePartAs and SaveCopyOfPart, since both overwrite these fields for
// their write.
SavedIdentity Remember() {
  SavedIdentity s{};
  std::memcpy(s.name, rPart.fileName, sizeof s.name);
  s.volume = rPart.volume;
  s.changed = rPart.changed;
  s.readOnly = rPart.readOnly;
  // The status lives in the part's resource file and not in rPart, so it is read separately.
  s.status = GetPartStatus();
  return s;
}

void Restore(const SavedIdentity& s) {
  std::memcpy(rPart.fileName, s.name, sizeof s.name);
  rPart.volume = s.volume;
  rPart.changed = s.changed;
  rPart.readOnly = s.readOnly;
  // WritePartDocument sets the status to saved before it writes. Without this line a never-saved
  // part would lose its mark, and its file would stay behind after a close without saving.
  SetPartStatus(s.status);
}

// The save dialog of the module over a slot of the user preferences, which is rewritten with
// the chosen name; true with the chosen folder's number and the name.
bool RunSaveDialog(int16_t slot, const std::string& title, const std::string& filters,
                   const std::string& defaultName, KvValidateNameProc validate,
                   int32_t* filterIndex, int16_t* wd, Str255 name) {
  const int16_t n = RunFileChooser(true, refnums.userDefaultsRefNum, slot, title, filters,
                                   defaultName.c_str(), validate, filterIndex, name);
  // On a cancel wd is not set and the slot is not rewritten below.
  if (n <= 0) return false;
  *wd = n;
  WriteFileLocRes(refnums.userDefaultsRefNum, slot, name);
  return true;
}

std::string PartFileFilters(int16_t textIndex) {
  std::string list;
  AppendFilterPair(list, (Text(6, textIndex, "Part Files") + " (*.ekvx)").c_str(), "*.ekvx", '|');
  FinishFilterList(list);
  return list;
}

}  // namespace

// ---- Flow steps ---------------------------------------------------------------------------------------

void RegisterPartFlowStep(const char* name, PartFlowStep proc) {
  if (!name) return;
  if (proc) gSteps[name] = proc;
  else gSteps.erase(name);
}

void ClearPartFlowSteps() { gSteps.clear(); }

// The caller picks through absent what a step without a handler returns. Step drops the result, so
// only a direct call such as the one for LoadSolidTable can stop a flow.
bool RunPartFlowStep(const char* name, bool absent) {
  if (gObserver) gObserver(name);
  auto it = gSteps.find(name);
  if (it == gSteps.end()) {
    KvLogDebug("part flow step %s: not there yet", name);
    return absent;
  }
  return it->second();
}

void SetPartFlowObserver(PartFlowObserver observer) { gObserver = observer; }
void SetPartDocHooks(const PartDocHooks& hooks) { gHooks = hooks; }
const PartDocHooks& GetPartDocHooks() { return gHooks; }

// ---- Identity and status ----------------------------------------------------------------------------

bool IsPartChanged() { return rPart.open && rPart.changed; }
void SetPartChanged(bool changed) { rPart.changed = changed ? 1 : 0; }
namespace {
// A request good for one open: LoadPartFromFile clears it at the start, reads it when it settles
// the changed flag at the end, and clears it again.
bool gKeepChangedAfterOpen = false;
}  // namespace
void KeepPartChangedAfterOpen() { gKeepChangedAfterOpen = true; }
bool IsTemporaryPart() { return gTemporary; }
void SetTemporaryPart(bool temporary) { gTemporary = temporary; }

void SetCurrentPartPath(const char* folder, const char* name) {
  // Emptied before the test, so an empty or null folder is the way to clear the path.
  gCurrentPath[0] = 0;
  if (!folder || !*folder) return;
  std::snprintf(gCurrentPath, sizeof gCurrentPath, "%s/%s", folder, name ? name : "");
}

const char* GetCurrentPartPath() { return gCurrentPath; }

// Built from rPart at each call, so it follows SetIdentity at once, while the stored path waits
// for UpdateCurrentPath.
std::string CurrentPartFullPath() { return rPart.open ? PartFilePath(rPart) : std::string(); }

// Gives 0 with no part open, otherwise the 4-byte record, lowest byte first: 1 0 0 0 reads as 1,
// new. A missing or short record reads as 2, saved.
int32_t GetPartStatus() {
  if (!rPart.open || refnums.docRefNum < 1) return 0;
  Handle h = nullptr;
  if (GetResFromFile(refnums.docRefNum, kPsta, 0, true, &h) != noErr || !h || !*h ||
      GetHandleSize(h) < 4)
    return kStatusSaved;
  const auto* p = reinterpret_cast<const uint8_t*>(*h);
  return int32_t(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) |
                 (uint32_t(p[3]) << 24));
}

void SetPartStatus(int32_t status) {
  if (refnums.docRefNum < 1) return;
  uint8_t bytes[4];
  // Shifts by 0, 8, 16 and 24 bits store the lowest byte first, the order GetPartStatus reads.
  for (int i = 0; i < 4; ++i) bytes[i] = uint8_t(uint32_t(status) >> (8 * i));
  Handle h = nullptr;
  GetResFromFile(refnums.docRefNum, kPsta, 0, true, &h);
  if (h && *h && GetHandleSize(h) >= 4) {
    // An equal record is not marked changed, so setting the same status again causes no rewrite.
    if (std::memcmp(*h, bytes, 4) != 0) {
      std::memcpy(*h, bytes, 4);
      ChangedResource(h);
    }
    return;
  }
  // A record too short to hold the status is removed to make room for a whole one.
  if (h) RemoveResHandle(h, false);
  if (status != kStatusNew) return;  // an absent record reads as saved
  h = nullptr;
  if (PtrToHand(bytes, &h, 4) != noErr) return;
  if (AddResToFile(h, refnums.docRefNum, kPsta, 0, "Part Status") != noErr) DisposeHandle(h);
}

void RaiseFileIOEvent(int32_t event, const char* path, int32_t fileType) {
  // Without listeners the dialog hook is not switched either; with them it is on just for the
  // length of the calls.
  if (CountFileIOCallbacks(event) == 0) return;
  if (gHooks.setInWinDialog) gHooks.setInWinDialog(true);
  CallFileIOCallbacks(event, path, fileType);
  if (gHooks.setInWinDialog) gHooks.setInWinDialog(false);
}

// ---- Open -------------------------------------------------------------------------------------------

namespace {
// The part's process list: an empty one under a group id no operation of the part uses. The
// through settings it resets read the defaults file, which the resource accessors leave current;
// the open and new flows go on with the file that was current before (the palettes' pictures
// are looked up through it).
void StartPartProcessList() {
  const int16_t current = CurResFile();
  ResetProcessGroups();
  if (current > 0) UseResFile(current);
}
}  // namespace

// Reads the file, publishes it in rPart, takes its units, loads the tables and then runs the steps
// that show them. A failure before the publishing leaves no part open, and a later one goes
// through ClosePart. False thus means that no part is open, except in the refusal just below.
bool LoadPartFromFile(ConstStr255Param name, int16_t folder, bool readOnly) {
  if (rPart.open) {
    // Reading over an open part would lose it: refused, the open part stays as it is.
    OK_Alert("PART IS OPEN--PROGRAMMER ERROR");
    return false;
  }
  gKeepChangedAfterOpen = false;  // only a step of this open may ask
  Step("DeleteAllHoleFeatures");
  Step("FilePackageOpenBookkeeping");
  Step("StoreMachineCustomSettings");
  Step("StoreTurretGroupSettings");
  Step("DropCachedMachineObjects");

  // Read into a local record, so a failed read leaves rPart as it was, closed.
  trPart part{};
  std::memcpy(part.fileName, name, size_t(name[0]) + 1);
  part.volume = uint16_t(folder);
  if (!ReadPartFile(part, true, true, true, readOnly)) {
    SetCurrentPartPath("", "");
    return false;
  }
  rPart = part;
  // A changed flag set by the read itself means the data were upgraded. It is noted now because
  // later steps may touch the flag, which is settled anew at the end.
  const bool upgraded = rPart.changed != 0;
  gTemporary = false;
  Step("LoadPartMachine");
  LoadHaasLocalCP1();

  // Needs the information record in rPart already, since the part's units come from it.
  TakePartUnits();
  Step("SetUpSolidModeller");
  ClearPartFileFlags();
  Step("SetUpPartPostLocation");
  Step("DisposeSpreadsheetBuffer");
  Step("LoadSolidStashDefaults");
  // ExtractMachineAssemblyFile further down finds its stream in what is loaded here.
  LoadPartCustomData();

  Step("ResetDisplayState");
  Step("BuildWPTable");
  Step("LoadMachineComponents");
  Step("LoadWPSurfacingData");
  LoadCSList();
  LoadWorkgroupTable();
  // A solid table that refuses the part's solid records has said why: opening the part without
  // them and saving it would lose its solids, so the part is closed unchanged.
  if (!RunPartFlowStep("LoadSolidTable")) {
    // With the flag cleared, asking off and saving off, ClosePart goes straight to its teardown
    // and does not write the part.
    rPart.changed = 0;
    ClosePart(true, false);
    return false;
  }
  if (LoadPathTables() == noErr) DeleteTemporaryPaths();
  Step("LoadToolCellList");
  LoadOpList();
  // A quiet open leaves the tiles out. The quiet state lasts until ClosePart ends it.
  if (!InQuietPartOpen()) Step("LoadOpTiles");

  if (!LoadPartAttributes()) {
    OK_Alert(Text(6, 68, "The attributes of this part cannot be read; the part is closed.").c_str());
    rPart.changed = 0;
    ClosePart(true, false);
    return false;
  }

  Step("SetCurrentCSs");
  Step("SetRenderDisplayOff");
  Step("SetDialogPrecision");
  Step("RefreshMaterialEntries");
  Step("ReloadParametricContexts");
  Step("LoadPartFacetAccy");
  Step("SyncEdgeSelDefaults");
  Step("ChangedDefaultsNotices");
  Step("SetUpView");
  // The view sets come with the part: without them the next save would store the defaults in
  // their place.
  Step("SetUpViewports");
  Step("ResetProgItr");
  Step("RefreshGeoWindow");
  Step("SetOpenFileTitle");
  Step("LoadUtilityTools");
  Step("UpdateDisplayBar");
  Step("CheckSolidBodies");
  Step("ApplyPartMachiningPref");
  Step("LoadPartPreferences");
  // The callback is optional: it runs only when the lookup succeeds and yields a function.
  NamedCallbackProc loadIT = nullptr;
  if (qv_GetNamedCallback("LoadITData", &loadIT) == 0 && loadIT) loadIT();
  // The attribute manager module fills the global attribute table once the part's data are in.
  Step("NotifyPartLoaded");
  Step("RefreshFeatureColors");
  Step("RunDeferredConversions");
  Step("ReadHoleFeatures");
  // The profiler's selection comes back once the solids and the current CS are in place.
  Step("LoadProfilerSelection");
  if (upgraded) {
    Step("RefreshToolData");
    Step("RefreshAxisSets");
    Step("FixProcessRecords");
    CommitUndoStates(0);
    Step("RefreshWorkgroupDisplay");
  }
  // The process list the part is worked with: the group ids its operations keep stay taken, and
  // the stored groups no operation refers to any more go. It comes after the conversions above,
  // which still read the stored groups as the part held them.
  StartPartProcessList();
  ExtractMachineAssemblyFile();
  Step("SimulatorMachineChange");
  // Set before event 1 goes out, so listeners already find the new path in GetCurrentPartPath.
  UpdateCurrentPath();
  RaiseFileIOEvent(1, CurrentPartFullPath().c_str());
  Step("ReportPartProblems");
  Step("NotifyAttrsReloaded");
  // Steps may have marked the part changed merely by loading it. Only an upgrade or a call of
  // KeepPartChangedAfterOpen leaves it changed, so that a plain open and close asks nothing.
  rPart.changed = upgraded || gKeepChangedAfterOpen ? 1 : 0;
  gKeepChangedAfterOpen = false;
  return true;
}

bool OpenPartFile(ConstStr255Param name, int16_t folder, bool readOnly) {
  if (!name || !name[0]) return false;
  Journal("OPEN_FILE", name, folder, 0);
  // A close that is cancelled, or whose save fails, keeps the old part and gives up the open.
  if (rPart.open && !ClosePart(false, false)) return false;
  // This step and its counterpart below run whatever the load returns; an early return between
  // them would skip the second.
  Step("WithholdGrowZoneSave");
  const bool ok = LoadPartFromFile(name, folder, readOnly);
  Step("AllowGrowZoneSave");
  return ok;
}

namespace {
// What the last open dialog offered: its filter list, the preselected entry and the entry number
// each built-in kind received.
OpenDialogState gOpenDialog;
}  // namespace

const OpenDialogState& LastOpenDialogState() { return gOpenDialog; }

// The chosen index is read back against the list built here: 1 is the part format, 2 up to
// filterBase are the built-in import kinds, and higher numbers are import filters. The order of
// appending must therefore match this numbering.
void OpenPartDialog() {
  Step("ResetImportKinds");
  trFileLoc loc{};
  const bool known = GetFileLoc(refnums.userDefaultsRefNum, kPartFileSlot, &loc) == noErr;
  SetDialogFolderFromFileLoc(refnums.userDefaultsRefNum, kPartFileSlot);
  const std::string lastName = known ? CountedText(loc.name) : std::string();
  const std::string lastPath = known && !lastName.empty() ? std::string(loc.folder) + lastName : std::string();
  std::string ext;
  // Taken without its dot and from the last one: "a.b.igs" gives "igs".
  if (size_t dot = lastName.rfind('.'); dot != std::string::npos) ext = lastName.substr(dot + 1);

  const FileDialogEntries& e = GetFileDialogEntries();
  const char sep = e.doOpenKVX ? '|' : '\0';
  gOpenDialog = OpenDialogState{};
  std::string filters;
  AppendFilterEntry(filters, Text(6, 27, "Part Files").c_str(), "ekvx", true, sep);
  int32_t index = 1;
  int32_t position = 1;
  // The importer's built-in kinds, in the dialog's own order; the last entry that holds the
  // remembered file's extension comes preselected.
  if (const OpenDialogImportHooks& kinds = GetOpenDialogImportHooks(); kinds.describeKind) {
    for (int32_t kind : {4, 9, 1, 0, 3, 2, 7}) {
      std::string kindName, extensions;
      // A kind the importer does not describe gets neither an entry nor a number, and the kinds
      // after it close up.
      if (!kinds.describeKind(kind, kindName, extensions)) continue;
      AppendFilterEntry(filters, kindName.c_str(), extensions.c_str(), true, sep);
      // With all seven kinds described, kind 4 becomes entry 2, kind 0 entry 5 and kind 7 entry 8,
      // which is then filterBase.
      gOpenDialog.kindIndex[kind] = int16_t(++position);
      if (!ext.empty() && ExtensionInList(ext.c_str(), extensions.c_str())) index = position;
    }
  }
  gOpenDialog.filterBase = position;
  AppendImportFilters(filters, &index, lastPath.c_str(), ext.c_str(), position, sep);
  FinishFilterList(filters);
  gOpenDialog.filters = filters;
  gOpenDialog.preselected = index;

  char folder[512] = {};
  char chosen[256] = {};
  if (known) std::memcpy(folder, loc.folder, sizeof folder);
  else if (const char* d = zmk_get_sf_dir()) std::strncpy(folder, d, sizeof folder - 1);
  // Copying one byte less than the buffer keeps the last zero as terminator, which strncpy does
  // not add to a text that fills its limit.
  std::strncpy(chosen, lastName.c_str(), sizeof chosen - 1);
  const std::string title = Text(6, 32, "Open Part");
  if (e.doOpenKVX) {
    // A script's answer to the next file dialog is this dialog's, as for the other choosers.
    TakeScriptFileDialogAnswer();
    if (e.doOpenKVX(title.c_str(), folder, chosen, filters.c_str(), &index, nullptr,
                    ReadPartInfoForDialog) != 0)
      return;
  } else {
    // The toolbox's own open dialog stands in for a missing module.
    SFReply reply{};
    Str255 prompt;
    c2pstrcpy(prompt, title.c_str());
    SFPGetFile(Point{0, 0}, prompt, nullptr, -1, nullptr, nullptr, &reply, 0, nullptr);
    if (!reply.good) return;
    std::string f = FolderText(reply.vRefNum);
    std::strncpy(folder, f.c_str(), sizeof folder - 1);
    p2cstrcpy(chosen, reply.fName);
    // That dialog offers no filters, so its file is taken for a part.
    index = 1;
  }
  const int16_t wd = TakeChosenFolder(folder);
  // Without both a folder and a name the remembered place is not rewritten.
  if (wd <= 0 || !chosen[0]) return;
  Str255 name;
  ToCounted(name, chosen);
  WriteFileLocRes(refnums.userDefaultsRefNum, kPartFileSlot, name);
  if (index <= 1) {
    OpenPartFile(name, wd, false);
    return;
  }
  for (int32_t kind = 0; kind < 10; ++kind) {
    // Turns the entry back into the importer's kind number, the reverse of the numbering above.
    if (gOpenDialog.kindIndex[kind] != index) continue;
    // A built-in kind: the usage row names the file's extension and the entry (counted from
    // 0), then the importer opens the file as a part made for it.
    const std::string chosenExt = GetFileExtension(name);
    RecordData(4, chosenExt.empty() ? "UNDEFINED" : ("." + chosenExt).c_str(),
               std::to_string(index - 1).c_str());
    Step("ImportDefaultsNotice");  // the changed-defaults notice of record 20
    if (const OpenDialogImportHooks& kinds = GetOpenDialogImportHooks(); kinds.openAsNew)
      kinds.openAsNew(kind, name, wd);
    return;
  }
  // An entry in the built-in range that belongs to no kind ends here.
  if (index <= gOpenDialog.filterBase) return;
  // Filters count from 0 behind the built-in kinds: with filterBase 8, entry 9 is filter 0.
  const int32_t filter = index - gOpenDialog.filterBase - 1;
  int32_t count = 0;
  GetImportFilterCount(&count);
  // The index comes back from the dialog, so it is checked against the registered filters before
  // use.
  if (filter >= count) return;
  if (ImportFilterCreatesPart(filter)) {
    std::string partName = chosen;
    // Only the last extension is replaced: "box.v2.igs" becomes "box.v2.ekvx".
    if (size_t dot = partName.rfind('.'); dot != std::string::npos) partName.resize(dot);
    partName += ".ekvx";
    Str255 newName;
    ToCounted(newName, partName);
    if (PartFileExists(newName, wd) &&
        !Yes_No_Alert(partName.c_str(), Text(911, 73, " already exists. Replace it?").c_str()))
      return;
    // The close waits until the replace question is answered, so a no leaves the open part alone.
    if (!ClosePart(false, false)) return;
    // Made as a temporary part, so the first Save command asks the user for a name and place.
    if (!CreateNewPart(newName, wd, true)) return;
  }
  RunImportFilter(filter, name, wd);
  Step("RefreshAfterImport");
}

// ---- New ----------------------------------------------------------------------------------------------

std::string SanitizeFileName(const std::string& name) {
  std::string out = name;
  for (char& c : out)
    if (std::strchr("<>:\"/\\|?*", c) && c) c = '_';
  return out;
}

std::string MachineTemplateName(const std::string& machineName) {
  // With the fallback text, machine "A/B" gives "Template A_B.ekvx". SaveAsTemplate builds the
  // same name, and the two must stay alike for the template to be found.
  return Text(10, 4, "Template") + " " + SanitizeFileName(machineName) + ".ekvx";
}

bool PartFileExists(ConstStr255Param name, int16_t folder) {
  const std::string path = MakeFilePath(name, folder);
  struct stat st{};
  return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

// Besides answering, it sets rPart.readOnly to the result and shows an alert, so it belongs where
// no part is open.
bool IsPartFileLocked(ConstStr255Param name, int16_t folder) {
  const std::string path = MakeFilePath(name, folder);
  if (path.empty()) return false;
  // Probe without creating or truncating: a missing file is not locked.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  bool locked = false;
  if (fd < 0) {
    // Only a refusal to write counts as locked. ENOENT, the missing file, does not, nor do other
    // errors.
    locked = errno == EACCES || errno == EPERM || errno == EROFS;
  } else {
    // LOCK_NB makes this fail at once instead of waiting when the file is locked elsewhere. The
    // close below gives up the lock taken by the probe itself.
    locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
  }
  if (locked) {
    rPart.readOnly = 1;
    OK_Alert(Text(6, 113, "The file is in use or cannot be written; the part was not created.").c_str());
  } else {
    rPart.readOnly = 0;
  }
  return locked;
}

// Starts an empty part on a fresh working resource file, loads the tables and writes the part once
// so that its file exists. It returns true even when that first write fails: the part is then open
// and changed, but not marked new.
bool CreateNewPart(ConstStr255Param name, int16_t folder, bool temporary) {
  // The shell's layout before the new part comes back on it: noted here unless the caller noted it
  // before it closed the old part, whose close put it away.
  if (!gLayoutNoted) Step("RememberWindowLayout");
  gLayoutNoted = false;
  if (temporary) {
    char imported[kZmkPathMax];
    // A temporary part goes to this folder instead of the caller's. If its path or number cannot
    // be had, the caller's folder stands.
    if (qv_GetFolderPath(19, imported, int32_t(sizeof imported)) == 0) {
      const int16_t wd = zmk_storeWD(imported);
      if (wd > 0) folder = wd;
    }
  }
  if (rPart.open) {
    OK_Alert("PART IS OPEN--PROGRAMMER ERROR");
    return false;
  }
  if (IsPartFileLocked(name, folder)) return false;
  Step("StoreMachineCustomSettings");
  Step("StoreTurretGroupSettings");

  const std::string work = WorkingCopyPath();
  // Up to the opening of the working copy no part has been set up, so these failures leave none
  // open.
  if (work.empty() || CreateWorkingResFile() != noErr) return false;
  const int16_t ref = openresfile(work.c_str(), fsRdWrPerm);
  if (ref <= 0) {
    OK_Alert("The new part's working copy could not be opened.");
    return false;
  }
  // Has to be set before the loaders below: LoadPartCustomData, for one, reads through it.
  refnums.docRefNum = ref;
  rPart = trPart{};
  rPart.open = 1;
  // The first write below clears this again when it succeeds outside an autosave.
  rPart.changed = 1;
  SetIdentity(name, folder);
  rPart.info = NewPartInfo();
  gPartComment.clear();
  gPartNotes.clear();
  gTemporary = temporary;
  ClearPartFileFlags();
  LoadHaasLocalCP1();
  Step("SetUpPartPostLocation");
  Step("ClearPartInfoTexts");
  Step("DisposeSpreadsheetBuffer");
  TakePartUnits();
  Step("NewSolidDatabase");

  Step("ResetDisplayState");
  Step("BuildWPTable");
  Step("LoadMachineComponents");
  LoadCSList();
  LoadWorkgroupTable();
  Step("LoadToolCellList");
  LoadOpList();
  Step("LoadSolidTable");
  Step("LoadOpTiles");
  // A new part starts with an empty process list under a group id of its own.
  StartPartProcessList();
  LoadPathTables();
  LoadAttributes(nullptr, 0, nullptr, 0);
  LoadPartCustomData();
  Step("SetCurrentCSs");
  Step("InitOpDataCaches");
  Step("LoadWPSurfacingData");
  Step("SetRenderDisplayOff");
  Step("ClearTileSelections");
  Step("RestoreWindowLayout");
  Step("SetUpViewports");
  Step("ResetProgItr");
  Step("RefreshGeoWindow");
  Step("SetOpenFileTitle");
  Step("LoadSolidStashDefaults");
  Step("LoadPartFacetAccy");

  // Set before the write, because WritePartDocument refuses a target version other than
  // kPartVersion.
  SetPartFormatVersion(kPartFileFormatVersion);
  SetCurrentPartVersion(kPartVersion);
  SetTargetPartVersion(kPartVersion);
  Step("UpdateDisplayBar");
  Step("ApplyPartMachiningPref");
  Step("LoadPartPreferences");
  Step("ClearFeatureColorList");

  UpdateCurrentPath();
  if (rPart.open) {
    RaiseFileIOEvent(0, CurrentPartFullPath().c_str());
    // Only a part whose file was written is one the program made: a failed first write must
    // not lead the close to delete a file that was never replaced.
    if (WritePartDocument(1, true, 0)) {
      // Comes after the write, which itself sets the status to saved. The mark stays in the open
      // resource file, where ClosePart looks for it.
      SetPartStatus(kStatusNew);
      LockPartFile(rPart);
    }
  }
  CommitUndoStates(1);
  Step("DeleteAllHoleFeatures");
  return true;
}

namespace {
// A close of the open part for a new one: the layout shown before it is noted for the new part,
// and forgotten when the close is cancelled.
bool CloseNotingLayout(bool (*close)(bool, bool), bool dontAsk, bool save) {
  // Has to run before the close, which puts the layout away. The flag then stops CreateNewPart
  // from noting the emptied layout over this one.
  Step("RememberWindowLayout");
  gLayoutNoted = true;
  // The close is passed in so that ClosePartBeforeNew can use the journalled one.
  const bool closed = close(dontAsk, save);
  gLayoutNoted = closed;
  return closed;
}
}  // namespace

bool ClosePartForNewPart(bool dontAsk, bool save) {
  // With no part open nothing is noted here, and CreateNewPart notes the layout itself.
  if (!rPart.open) return true;
  return CloseNotingLayout(ClosePart, dontAsk, save);
}

// For a caller that closed the old part and then makes no new one. A note left standing would keep
// the next CreateNewPart from taking its own.
void ForgetNotedLayout() { gLayoutNoted = false; }

bool NewPartNamed(ConstStr255Param name, int16_t folder) {
  // Journalled before the close, so a new part given up at the save question leaves its entry too.
  Journal("NEW_FILE", name, folder, 0);
  if (!ClosePartForNewPart(false, false)) return false;
  return CreateNewPart(name, folder, false);
}

namespace {
// The template's folder: the program folder, then the templates folder; 0 when neither has it.
int16_t FindTemplateFile(const std::string& name) {
  char folder[kZmkPathMax];
  GetCatFolderPath(folder, sizeof folder);
  std::vector<std::string> folders{folder};
  if (qv_GetFolderPath(18, folder, int32_t(sizeof folder)) == 0) folders.push_back(folder);
  // The first folder where the file opens for reading wins, so a template in the program folder
  // hides one of the same name in the templates folder.
  for (const std::string& f : folders) {
    const std::string path = f + name;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    ::close(fd);
    return zmk_storeWD(f.c_str());
  }
  return 0;
}
}  // namespace

// Looks for a template named after the machine, then for the one of its kind. The template is
// opened as a part and takes the new name before it is saved, so the save goes to the new file. On
// false, NewPartDialog turns to an empty part.
bool NewPartFromTemplate(ConstStr255Param name, int16_t folder) {
  std::string templ;
  int16_t wd = 0;
  const std::string machine = gHooks.machineName ? gHooks.machineName() : std::string();
  if (!machine.empty()) {
    templ = MachineTemplateName(machine);
    wd = FindTemplateFile(templ);
  }
  if (wd <= 0) {
    const int32_t kind = gHooks.machineKind ? gHooks.machineKind() : 0;
    // Kind 1 picks the lathe text and 2 the live tooling text; any other value, or no hook, picks
    // the mill.
    const int16_t index = kind == 1 ? 56 : kind == 2 ? 57 : 55;
    templ = Text(6, index, kind == 1 ? "Lathe Template" : kind == 2 ? "Live Tooling Template"
                                                                    : "Mill Template") + ".ekvx";
    wd = FindTemplateFile(templ);
  }
  if (wd <= 0) return false;
  Str255 counted;
  ToCounted(counted, templ);
  Step("RememberMachineState");
  // The layout shown before comes back on the part made from the template, as on an empty one.
  if (!ClosePartForNewPart(false, false)) return false;
  // Still unset when no part was open, since ClosePartForNewPart then returns without noting.
  if (!gLayoutNoted) Step("RememberWindowLayout");
  // A template that does not open leaves the note to the empty part made in its place.
  gLayoutNoted = true;
  if (!OpenPartFile(counted, wd, false)) return false;
  gLayoutNoted = false;
  // Has to precede the save below, which writes to whatever file rPart names.
  SetIdentity(name, folder);
  // The save is not forced and would skip an unchanged part, so this flag is what makes the new
  // file appear.
  rPart.changed = 1;
  Step("RestoreWindowLayout");
  Step("RestoreMachineState");
  UpdateCurrentPath();
  SaveCurrentPart(GetSolidSaveFlag(), false, 0);
  Step("SetOpenFileTitle");
  return true;
}

void NewPartDialog() {
  int32_t index = 1;
  int16_t wd = 0;
  Str255 name;
  if (!RunSaveDialog(kPartFileSlot, Text(6, 38, "New Part"), PartFileFilters(27),
                     Text(6, 6, "Untitled.ekvx"), ValidateSaveAsTarget, &index, &wd, name))
    return;
  if (!NewPartFromTemplate(name, wd)) NewPartNamed(name, wd);
}

// ---- Machine assembly ---------------------------------------------------------------------------------

int32_t AssemblyRevision(const std::string& text) {
  // The number between the first pair of tags, so "<Revision>12</Revision>" gives 12. Missing
  // tags, no digits, a negative value, one beyond 32 bits or a span over 255 characters give -1,
  // which ranks below any real revision.
  const size_t open = text.find("<Revision>");
  if (open == std::string::npos) return -1;
  const size_t from = open + std::strlen("<Revision>");
  const size_t close = text.find("</Revision>", from);
  if (close == std::string::npos || close - from > 255) return -1;
  const std::string number = text.substr(from, close - from);
  char* end = nullptr;
  const long v = std::strtol(number.c_str(), &end, 10);
  if (number.empty() || end == number.c_str() || v < 0 || v > INT32_MAX) return -1;
  return int32_t(v);
}

bool WriteMachineAssemblyFile(const std::string& folder, const std::string& machineName,
                              const std::string& text) {
  if (folder.empty() || machineName.empty() || text.empty()) return false;
  const std::string path = folder + machineName + ".xasy";
  std::FILE* old = std::fopen(path.c_str(), "r");
  if (old) {
    std::string existing;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, old)) > 0;) existing.append(buf, n);
    std::fclose(old);
    // An equal revision does not replace the file: 3 over 3 returns false. Two texts without a
    // revision compare as -1 and -1, so the old file stays then too.
    if (AssemblyRevision(existing) >= AssemblyRevision(text)) return false;
  }
  // Written whole beside the old one, then renamed over it.
  const std::string temp = path + ".tmp";
  std::FILE* f = std::fopen(temp.c_str(), "w");
  if (!f) return false;
  const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // fclose comes first so that the file is closed even after a short write, and it is checked
  // because buffered bytes may fail only there. On any failure the temporary file goes and the old
  // one stays.
  if (std::fclose(f) != 0 || !ok || std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

void ExtractMachineAssemblyFile() {
  auto it = gPartCustomData.find("MM_XASY");
  if (it == gPartCustomData.end() || it->second.empty()) return;
  const std::string machine = gHooks.machineName ? gHooks.machineName() : std::string();
  if (machine.empty()) return;
  std::string folder = gHooks.machineModelFolder ? gHooks.machineModelFolder() : std::string();
  // An empty folder is left empty for WriteMachineAssemblyFile to refuse; with a slash added it
  // would name the root.
  if (!folder.empty() && folder.back() != '/') folder += '/';
  std::string text(it->second.begin(), it->second.end());
  // The stream may carry a terminator and bytes behind it; only the text before goes into the
  // file.
  if (const size_t nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
  WriteMachineAssemblyFile(folder, machine, text);
}

void SetPartCustomData(const std::string& name, const std::vector<uint8_t>& bytes) {
  // Changes memory only, as the removal below does. Neither marks the part changed, so the caller
  // has to do that if an unforced save is to write it.
  gPartCustomData[name] = bytes;
}

void RemovePartCustomData(const std::string& name) { gPartCustomData.erase(name); }

bool GetPartCustomData(const std::string& name, std::vector<uint8_t>& out) {
  auto it = gPartCustomData.find(name);
  if (it == gPartCustomData.end()) return false;
  out = it->second;
  return true;
}

// ---- Save ---------------------------------------------------------------------------------------------

int32_t GetSolidSaveFlag() {
  // Gives 0 when the hook reports the first choice, otherwise 1, also with no hook installed.
  return gHooks.firstSolidSaveChoice && gHooks.firstSolidSaveChoice() ? 0 : 1;
}

int16_t SaveCopyKindVersion(int32_t copyKind) {
  static const int16_t kVersions[] = {447, 447, 400, 399, 395, 394, 387, 370, 369, 346, 323,
                                      315, 298, 264, 247, 234, 204, 169, 133, 124, 80,  59};
  // Kinds count from 1, like the entries of the copy dialog: 1 and 2 both give 447, 3 gives 400
  // and 22 gives 59. Anything outside 1 to 22 gives the present version.
  return copyKind >= 1 && copyKind <= 22 ? kVersions[copyKind - 1] : kPartVersion;
}

bool ConfirmSolidsDrop() {
  // True lets the save go on. The question comes only when the modeller is not loaded, its data
  // are not kept and the part holds a 'VSol' 0 record; OK then deletes the three solid record
  // types from the open resource file.
  if (gHooks.solidModellerLoaded && gHooks.solidModellerLoaded()) return true;
  if (gHooks.solidDataKept && gHooks.solidDataKept()) return true;
  if (!GetDocRes(FourCC("VSol"), 0, false)) return true;
  if (!OK_Cancel_Alert(Text(56, 32, "The solid modeller is not loaded: the part's solids will be "
                                    "dropped from the saved file.").c_str()))
    return false;
  for (ResType t : {FourCC("sinf"), FourCC("VSol"), FourCC("slst")})
    DeleteAllResOfType(refnums.docRefNum, t, false);
  return true;
}

bool PartResourcesMissing(int16_t resFile) {
  // One missing type is enough. WritePartDocument then refuses to write, so a gutted part does not
  // replace the file on disk.
  for (ResType t : {FourCC("wkgp"), FourCC("plst"), FourCC("cosy")})
    if (Count1ResInFile(resFile, t) <= 0) return true;
  return false;
}

void StoreLocaleTags(bool clearOnly) {
  // Both tags go in either case, so clearOnly leaves the part with neither of them.
  gPartCustomData.erase("QV_LOCALE");
  gPartCustomData.erase("QV_CODEPAGE");
  if (clearOnly) return;
  std::string culture = gHooks.cultureName ? gHooks.cultureName() : std::string("en-US");
  if (culture.size() > 255) culture.resize(255);
  std::vector<uint8_t> text(culture.begin(), culture.end());
  // The terminator is stored with the text, so "en-US" takes 6 bytes.
  text.push_back(0);
  gPartCustomData["QV_LOCALE"] = text;
  const uint32_t codePage = 65001;  // the program's texts are UTF-8
  // Lowest byte first: 65001 is hexadecimal FDE9 and is stored as E9 FD 00 00.
  gPartCustomData["QV_CODEPAGE"] = {uint8_t(codePage), uint8_t(codePage >> 8),
                                    uint8_t(codePage >> 16), uint8_t(codePage >> 24)};
}

// Moves the tables from memory into the part's resource records and updates the resource file.
// Only kind 0 saves the operation list and the last view, only kind 1 the process records, and
// kind 2 uses its own step for the tool cell list.
bool FlushPartTables(int32_t kind) {
  bool ok = SavePartAttributes();
  // The call stands left of && so that it runs even after an earlier table has failed; only the
  // results are combined.
  ok = SaveWorkgroups() && ok;
  SaveCSList();
  Step("SaveWorkpieceRecords");
  Step("SaveTurretGroupHolders");
  Step("SaveMachine");
  if (kind == 2) {
    Step("SaveToolCellListWithPaths");
  } else {
    Step("SaveToolCellList");
    if (kind == 0) {
      ok = SaveOpList() && ok;  // the path tables with it
      Step("SaveLastView");
    }
  }
  // For kind 0 the path tables went out with the operation list. The other kinds skip that list
  // and need them saved here.
  if (kind != 0 && PathTablesLoaded()) SavePathTables();
  Step("SaveSolidInfo");
  Step("SaveUtilityTools");
  Step("SaveParametricContexts");
  ok = SavePartCustomData() && ok;
  if (kind == 1) Step("SaveProcessRecords");
  // UpdateResFile returns nothing, so ResError has to be read right after it, before another
  // resource call replaces the result.
  UpdateResFile(refnums.docRefNum);
  ok = ResError() == noErr && ok;
  // A stored path that could not be written leaves the part incomplete.
  return ok && PathStoreError() == noErr;
}

// The one way to the part file for plain saves, Save As, copies and the first write of a new part.
// Steps first store solid, view and selection state, FlushPartTables stores the tables, and
// WritePartFile writes the result. It also returns true when no part is open or an unforced save
// finds nothing changed.
bool WritePartDocument(int32_t solidSaveFlag, bool force, int32_t kind, bool asCopy) {
  if (!rPart.open) return true;
  if (!rPart.changed && !force) {
    SetPartStatus(kStatusSaved);
    return true;  // nothing to write
  }
  if (!ConfirmSolidsDrop()) {
    // The user kept the solids: nothing is written and the part stays changed.
    SetPartStatus(kStatusSaved);
    return false;
  }
  const bool autosaving = IsAutosaving();
  if (kind == 0) {
    MakePartPreview();
    if (!asCopy) RaiseFileIOEvent(9, nullptr);
  }
  Step("StoreHoleFeatures");
  // Set before the write, so the file itself carries the saved status. Callers that need the old
  // status put it back afterwards.
  SetPartStatus(kStatusSaved);
  StoreLocaleTags(gHooks.localeClearKeyDown && gHooks.localeClearKeyDown());
  // A full save outside an autosave commits the undo states. Autosaves and the other kinds only
  // switch the workgroups' save state, which is switched back after the write.
  if (autosaving || kind != 0) Step("SetWorkgroupSaveStateSaving");
  else CommitUndoStates(0);
  if (!autosaving && kind == 0) Step("CompactProcessRecords");
  Step("StoreProfilerSelection");
  Step("SuspendSelection");
  // Dormant solids that neither a live solid's history nor a step of the undo history still
  // needs are not written.
  Step("PurgeDeletedSolids");
  if (!autosaving && kind == 0) Step("CompactSolidTable");
  Step("StoreViewportCustomData");
  // A module that keeps its own state of the solids stores it now, into what is written next.
  Step("TellBagPluginOfSave");
  Step("StoreSolidTableState");

  bool written = false;
  // Three conditions guard the write: the tables were stored, the required records are there and
  // the target version is the present one. If one fails, WritePartFile is not called.
  if (!FlushPartTables(kind)) {
    OK_Alert("Couldn't save: some of the part's data could not be stored.");
  } else if (PartResourcesMissing(refnums.docRefNum)) {
    OK_Alert("Couldn't save, file may be corrupted");
  } else if (GetTargetPartVersion() == kPartVersion) {
    RecordPartVersion(kPartVersion, refnums.docRefNum);
    const int32_t solids = gHooks.liveSolidCount ? gHooks.liveSolidCount() : 0;
    const bool relock = !(IsBackupSaving() || kind != 0);
    written = WritePartFile(rPart, true, solids > 0, solidSaveFlag, 0, relock);
  } else {
    OK_Alert("Saving for an older part version is not available: nothing was written.");
  }
  // Run after success and failure alike, since the selection was suspended before the outcome was
  // known.
  Step("ResumeSelection");
  Step("RestoreProfilerSelection");
  if (autosaving || kind != 0) Step("SetWorkgroupSaveStateSaved");
  if (written && kind == 0) {
    // An autosave keeps the part changed, so a later close still asks about it.
    if (!autosaving) rPart.changed = 0;
    Step("RefreshOpListState");
  }
  // A refused or failed write leaves the part changed.
  if (!written) rPart.changed = 1;
  return written;
}

bool SaveCurrentPart(int32_t solidSaveFlag, bool force, int32_t kind) {
  if (!rPart.open) return false;
  // A read-only part is not written in place. The Save As path makes its own journal entry and
  // raises its own event.
  if (rPart.readOnly) return SaveAsDialog();
  Journal("SAVE_FILE", rPart.fileName, int16_t(rPart.volume), force ? 1 : 0);
  // Every kind but 0 is passed on as 1, so kind 2 cannot be reached through here.
  const bool ok = WritePartDocument(solidSaveFlag, force, kind != 0 ? 1 : 0);
  if (ok) RaiseFileIOEvent(3, CurrentPartFullPath().c_str());
  return ok;
}

void SaveCommand() {
  if (!rPart.open) return;
  if (IsTemporaryPart()) {
    // A cancelled dialog leaves the part temporary, so the next Save asks again.
    if (SaveAsDialog()) SetTemporaryPart(false);
    return;
  }
  if (gHooks.partFromFilePackage && gHooks.partFromFilePackage()) return;
  // Forced, so the command writes an unchanged part as well.
  SaveCurrentPart(GetSolidSaveFlag(), true, 0);
}

bool SavePartAs(ConstStr255Param name, int16_t folder) {
  if (!rPart.open || !name || !name[0]) return false;
  Journal("SAVE_AS", name, folder, 0);
  const std::string newPath = MakeFilePath(name, folder);
  const std::string oldPath = CurrentPartFullPath();
  // The same path, compared exactly (another letter case is another file here): a plain save.
  if (!newPath.empty() && newPath == oldPath) {
    const bool ok = WritePartDocument(GetSolidSaveFlag(), false, 0);
    if (ok) RaiseFileIOEvent(3, oldPath.c_str());
    return ok;
  }
  // The new file is written first; the old file, its lock and the backup go only after that.
  const SavedIdentity old = Remember();
  const bool wasLocked = IsPartFileLocked();
  SetIdentity(name, folder);
  // Makes the unforced write go ahead even if nothing was edited, since the new file needs the
  // whole part.
  rPart.changed = 1;
  if (!WritePartDocument(GetSolidSaveFlag(), false, 0)) {
    Restore(old);
    rPart.changed = 1;
    // LockPartFile works from rPart, so the old identity has to be back before the lock is taken
    // again.
    if (wasLocked && !IsPartFileLocked()) LockPartFile(rPart);
    return false;
  }
  // A hidden save writes the part elsewhere and then gives it back its own identity, so its own
  // file (even a never-saved one) and the backup of it stay where they are.
  if (!IsHiddenSave()) {
    // The status was remembered before the write, which has since set it to saved. The file of a
    // never-saved part was only made by CreateNewPart and would otherwise be left behind.
    if (old.status == kStatusNew) ::unlink(oldPath.c_str());
    DeleteBackupFile();
  }
  rPart.readOnly = 0;
  if (!IsPartFileLocked()) LockPartFile(rPart);
  UpdateCurrentPath();
  if (!IsHiddenSave()) Step("SetOpenFileTitle");
  RaiseFileIOEvent(4, newPath.c_str());
  return true;
}

bool SaveAsDialog() {
  if (!rPart.open) return false;
  std::string def = CountedText(rPart.fileName);
  // Takes off the five characters of ".ekvx", so "Box.ekvx" is offered as "Box".
  if (def.size() >= 5) def.resize(def.size() - 5);
  int32_t index = 1;
  int16_t wd = 0;
  Str255 name;
  if (!RunSaveDialog(kPartFileSlot, Text(6, 39, "Save Part As"), PartFileFilters(27), def,
                     ValidateSaveAsTarget, &index, &wd, name))
    return false;
  return SavePartAs(name, wd);
}

// Writes the part under another name by lending rPart that identity for one write, then gives back
// its name, folder, changed flag, status and lock. The part stays open on its own file.
bool SaveCopyOfPart(ConstStr255Param nameIn, int16_t folder, int32_t copyKind) {
  if (!rPart.open || !nameIn || !nameIn[0]) return false;
  std::string nameText = CountedText(nameIn);
  const std::string ext = ".ekvx";
  // The length is tested first because the subtraction would wrap for a name shorter than the
  // extension.
  if (nameText.size() < ext.size() || nameText.compare(nameText.size() - ext.size(), ext.size(), ext) != 0) {
    nameText += ext;
    Str255 probe;
    ToCounted(probe, nameText);
    // The name has just been altered, so a replace question asked in a dialog did not cover it. A
    // name given in full is not asked about here, and a script is not asked at all.
    if (!IsScript() && PartFileExists(probe, folder) &&
        !OK_Cancel_Alert(nameText.c_str(), Text(5, 59, " already exists. Replace it?").c_str()))
      return false;
  }
  Str255 name;
  ToCounted(name, nameText);
  Journal("SAVE_COPY", name, folder, copyKind);
  const std::string path = MakeFilePath(name, folder);
  // The part's own file is no target for a copy, and an empty path means the folder cannot be
  // used.
  if (path.empty() || path == CurrentPartFullPath()) return false;
  const int16_t version = SaveCopyKindVersion(copyKind);
  if (version != kPartVersion) {
    // The downgrade to older part versions is not built: nothing is written.
    OK_Alert("A copy for part version ", std::to_string(version).c_str(),
             " cannot be saved: saving for older part versions is not available.");
    return false;
  }
  Step("RefreshToolProfiles");
  const SavedIdentity old = Remember();
  const bool wasLocked = IsPartFileLocked();
  SetIdentity(name, folder);
  rPart.changed = 1;
  SetTargetPartVersion(version);
  const bool ok = WritePartDocument(copyKind == 2 ? 1 : GetSolidSaveFlag(), false, 0, true);
  // A full save may leave the copy locked. That lock goes while rPart still names the copy; the
  // part's own is taken again after Restore.
  UnlockPartFile();
  Restore(old);
  if (wasLocked) LockPartFile(rPart);
  return ok;
}

void SaveCopyDialog() {
  if (!rPart.open) return;
  std::string def = CountedText(rPart.fileName);
  // Cuts from the last dot: "Box.ekvx" becomes "Box" and, with the fallback text, "Box copy".
  if (size_t dot = def.rfind('.'); dot != std::string::npos) def.resize(dot);
  def += Text(911, 13, " copy");
  std::string filters;
  static const int16_t kTexts[] = {27, 28, 131, 129, 128, 122, 120, 119};
  // The entry number is handed on as the copy kind, so these texts must stay in the order of the
  // versions in SaveCopyKindVersion.
  for (int16_t t : kTexts)
    AppendFilterPair(filters, (Text(6, t, "Part Files") + " (*.ekvx)").c_str(), "*.ekvx", '|');
  FinishFilterList(filters);
  int32_t index = 1;
  int16_t wd = 0;
  Str255 name;
  if (!RunSaveDialog(kSavedCopySlot, Text(6, 41, "Save a Copy"), filters, def, ValidateCopyTarget,
                     &index, &wd, name))
    return;
  SaveCopyOfPart(name, wd, index);
}

void SaveAsTemplate(int32_t command) {
  if (!rPart.open) return;
  const int32_t kind = gHooks.machineKind ? gHooks.machineKind() : 0;
  std::string question = Text(92, 1, "Save this part as the template for ");
  std::string file;
  // This command saves the template for the machine's type, any other the one for the machine
  // itself. For kinds 0 to 2 the file names are those NewPartFromTemplate looks for.
  if (command == 143) {
    question += Text(92, kind == 0 ? 2 : kind == 2 ? 4 : 3, "this machine type");
    file = Text(6, kind == 0 ? 55 : kind == 2 ? 57 : 56,
                kind == 0 ? "Mill Template" : kind == 2 ? "Live Tooling Template" : "Lathe Template");
  } else {
    const std::string machine = SanitizeFileName(gHooks.machineName ? gHooks.machineName() : "");
    question += machine;
    file = Text(10, 4, "Template") + " " + machine;
  }
  question += ".\n";
  if (!OK_Cancel_Alert(question.c_str())) return;
  file += ".ekvx";
  char folder[kZmkPathMax];
  if (qv_GetFolderPath(18, folder, int32_t(sizeof folder)) != 0) {
    OK_Alert("There is no templates folder to save the template in.");
    return;
  }
  const int16_t wd = zmk_storeWD(folder);
  Str255 name;
  ToCounted(name, file);
  if (PartFileExists(name, wd)) {
    const std::string ask = Text(6, 107, "Replace") + " '" + file + "'";
    if (!Yes_No_Alert(ask.c_str(), Text(911, 73, "?").c_str())) return;
  }
  SaveCurVol();
  SaveCopyOfPart(name, wd, 1);
  RestoreSavedVol();
}

// ---- Close --------------------------------------------------------------------------------------------

bool ClosePart(bool dontAsk, bool save) {
  // Closes in three stages: ask and save while everything is loaded, take down displays and
  // tables, then close the file and delete what should not outlive it. False comes only from the
  // first stage, so it means the part is still open.
  if (!rPart.open) return true;
  const bool simReadOnly = gHooks.simulatorReadOnly && gHooks.simulatorReadOnly();
  const bool simMode = gHooks.simulatorMode && gHooks.simulatorMode();
  // While the simulator hooks report read-only or simulator mode, even a changed part is closed
  // without question or save.
  if (!simReadOnly && rPart.changed && !simMode) {
    if (!dontAsk) {
      bool cancelled = false;
      const std::string text = Text(6, 3, "Save changes to '") + CountedText(rPart.fileName) + "'?";
      // The answer replaces the save argument, which therefore counts only when dontAsk is set.
      save = Yes_No_Cancel_Alert(text.c_str(), nullptr, nullptr, &cancelled);
      if (cancelled) return false;
    }
    if (save) {
      CommitUndoStates(1);
      const bool fromPackage = gHooks.partFromFilePackage && gHooks.partFromFilePackage();
      bool ok;
      // A part of one of these sorts is not written to its present file, so the dialog asks for a
      // place.
      if (rPart.readOnly || gTemporary || fromPackage) {
        ok = SaveAsDialog();
        if (ok) gTemporary = false;
      } else {
        ok = WritePartDocument(GetSolidSaveFlag(), false, 0);
      }
      // A cancelled Save As or a failed save keeps the part open: its changes are not lost.
      if (!ok) return false;
      RaiseFileIOEvent(3, CurrentPartFullPath().c_str());
    }
  }
  Step("NotifyToolHostReload");
  Step("FlushWindowEvents");
  Step("ToggleActionsItem6Off");
  RaiseFileIOEvent(8, nullptr);
  // Status and path are read now because they cannot be asked for once the file is closed; the
  // unlink near the end uses both.
  const int32_t status = GetPartStatus();
  const std::string path = CurrentPartFullPath();

  Step("ToggleActionsItem7");
  Step("ReleaseAxisSetCaches");
  gTemporary = false;
  Step("DisposeSpreadsheetBuffer");
  Step("StoreSolidGroupViewState");
  FlushDefaults();
  Step("ClearTileSelections");
  CommitUndoStates(1);
  Step("ResetFlowDisplayCaches");
  Step("InvalidateViewMatrices");
  InvalidatePartPreview();
  Step("ClearRenderCurrent");
  ClearAttStore();
  Step("StopProfiler");

  UnlockPartFile();
  Step("UpdateDisplayBar");
  Step("EmptySolidList");
  UnloadCurWG();
  Step("StoreCurrentCSState");
  Step("EndSolidEdit");
  Step("CloseSolidTable");
  Step("ReleaseOpDisplayData");
  ReleaseWGTable();
  ReleaseCSNames();
  Step("ClearOpenFileTitle");
  Step("RemoveOpListMark");
  // Has to precede ResetPathTables, after which there are no loaded paths left to pick from.
  if (PathTablesLoaded()) DeleteTemporaryPaths();
  ResetPathTables();
  Step("DeleteAllUTools");
  DisposeOpList();
  DisposeProcessList();
  DisposeProcessGroups();
  Step("DisposeToolCellList");
  Step("DisposePartToolStore");
  Step("StoreUserParkSets");
  ClearPartCustomData();

  ClosePartFile(rPart);
  // Keeps later calls off the closed file: GetPartStatus and SetPartStatus do nothing for a number
  // below 1.
  refnums.docRefNum = -1;
  GiveBackPartUnits();
  Step("ShowMainWindow");
  Step("ReleaseRendererPartObjects");
  Step("CloseSolidModellerDatabase");
  Step("ResetViewports");
  Step("DestroySecondarySelectList");
  Step("ResetFeatureColorState");
  DeleteBackupFile();
  Step("UpdateWrapMenuText");
  Step("DisposeOpNoteText");

  RaiseFileIOEvent(2, nullptr);
  // Each written save sets the status to saved, so one still at new means the user never saved the
  // part, and the file CreateNewPart wrote is deleted.
  if (status == kStatusNew && !path.empty()) ::unlink(path.c_str());
  Step("DeleteSimulatorTransferFile");
  Step("FilePackageCloseBookkeeping");
  Step("DeleteAllHoleFeatures");
  SetQuietPartOpen(false);
  SetCurrentPartPath("", "");
  return true;
}

// The close that leaves a journal entry. It is written before the question, so a cancelled close
// is journalled too; with no part open nothing is.
bool ClosePartCommand(bool dontAsk, bool save) {
  if (!rPart.open) return true;
  Journal("CLOSE_FILE", rPart.fileName, int16_t(rPart.volume), 0);
  return ClosePart(dontAsk, save);
}

bool ClosePartBeforeNew(bool dontAsk, bool save) {
  if (!rPart.open) return true;
  return CloseNotingLayout(ClosePartCommand, dontAsk, save);
}

void ResetPartDocumentState() {
  // Clears only this state. An open part, its resource file and its lock are left as they are, so
  // this does not replace ClosePart.
  gTemporary = false;
  gCurrentPath[0] = 0;
  gPartCustomData.clear();
}
