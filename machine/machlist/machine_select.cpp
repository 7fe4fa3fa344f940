/*
 * Makes one entry of the machine list the current machine and keeps the open part, the user
 * defaults, the simulation model and the palettes in step with it. The ways of choosing a machine
 * (by key, name, kind, signature, remembered entry or the part's own stored machine) come down to
 * a list position that goes to SelectMachine, which loads the definition and then refreshes what
 * depends on it. The part carries its machine as one full definition plus two short strings, read
 * back when it is opened and written when it is saved. The list must be built before a selection
 * can succeed, and InstallMachineSelectionServices must run before the part flow can reach the
 * load and save steps here.
 */
#include "machine/machlist/machine_select.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "document/part_io.h"
#include "document/partio/part_document.h"
#include "document/undo/undo_manager.h"
#include "machine/def/mach_queries.h"
#include "machine/machlist/machine_list.h"
#include "machine/simbridge/qsx_bridge.h"
#include "machine/workpieces/wp_rot_axes.h"
#include "platform/memory.h"
#include "services/alerts.h"
#include "services/folders.h"
#include "services/plugin_registries.h"
#include "services/log.h"
#include "services/res_access.h"
#include "services/run_mode.h"
#include "services/run_state.h"
#include "tools/part/session_holder_defs.h"

namespace fs = std::filesystem;

namespace {

// One-shot request: the next MakeMachineCurrent does the full load even when the entry is already
// current, and clears the flag whether or not that load succeeds.
bool gForceReload = false;
std::string gCurrentPath;
// The machine kind of the part, as the last machine made current gave it; a part that carries no
// machine is matched against it.
int32_t gPartMachineKind = -1;

// MACH holds a whole machine definition, in the open part under id 0. MTKS holds the short
// strings: SavePartMachine and MakeMachineCurrent put the file name under id 0 and the machine key
// under id 1.
const ResType kMACH = FourCC("MACH");
const ResType kMTKS = FourCC("MTKS");

bool PartOpen() { return refnums.docRefNum > 0; }

// An empty resource string counts as missing, so an alert still has readable text when the
// localized string is not there.
std::string Text(int16_t list, int16_t index, const char* fallback) {
  char buf[256];
  getlocalresstr(buf, list, index);
  return buf[0] ? std::string(buf) : std::string(fallback);
}

// Alerts go to the log while a script runs or without a display; OK_Alert itself routes them.
void Report(const std::string& text) { OK_Alert(text.c_str()); }

// Empty when the folder cannot be resolved. Callers append "QSX/" directly, so they count on the
// path ending in a separator; the same holds for ProgramFolder.
std::string UserFolder() {
  char buf[kZmkPathMax];
  return qv_GetFolderPath(5, buf, int32_t(sizeof buf)) == 0 ? std::string(buf) : std::string();
}
std::string ProgramFolder() {
  char buf[kZmkPathMax];
  return qv_GetFolderPath(0, buf, int32_t(sizeof buf)) == 0 ? std::string(buf) : std::string();
}

}  // namespace

// ---- Selection -----------------------------------------------------------------------------------------

void SetForceMachineReload(bool on) { gForceReload = on; }
const std::string& GetCurrentMachinePath() { return gCurrentPath; }

// Hands out a private copy, so the caller can change def without touching the definition shared
// with the list. On failure def stays as it was.
bool CopyMachineListDef(int32_t i, CMachDef& def) {
  const std::shared_ptr<CMachDef> d = GetMachineListDef(i);
  if (!d) return false;
  def.clear();
  def = *d;
  return true;
}

// Tries the QSX folder of the program first and that of the user folder second. A definition
// naming "mill.qsx" is looked for as "QSX/mill.x64.qsx" in both. A failure is only reported: the
// machine stays current without its model.
void LoadMachineModel(const CMachDef& def) {
  const std::string name = ConvertModelFileName(def.model_file);
  if (name.empty()) {
    QSX::LoadModel("");
    return;
  }
  int32_t r = QSX::LoadModel((ProgramFolder() + "QSX/" + name).c_str());
  if (r == 0) return;
  r = QSX::LoadModel((UserFolder() + "QSX/" + name).c_str());
  if (r == 0) return;
  // Only the result of the second attempt picks the message, because the first one has been
  // overwritten by then.
  const std::string text = Text(911, r == -2 ? 95 : 92, "The machine model cannot be loaded") + ": \"" + name + "\"";
  if (IsScript()) {
    KvLogInfo("%s", text.c_str());
  } else {
    OK_Alert(text.c_str());
  }
}

// Swaps in the global definition and records the choice, but refreshes no palettes or menus;
// SelectMachine adds that through AfterMachineChange. Anything that can fail comes before the
// first change of state, so a false answer leaves the previous machine in place.
bool MakeMachineCurrent(int32_t i) {
  const std::shared_ptr<CMachDef> entry = GetMachineListDef(i);
  // The position alone is not enough, since the list may have been rebuilt or re-sorted and hold
  // another machine there; the key must match as well. On this path nothing is reloaded and the
  // part is not marked as changed.
  if (!gForceReload && i == GetCurMachineIndex() && entry &&
      std::strcmp(entry->machine_key, the_machine_def.machine_key) == 0) {
    gForceReload = false;
    return true;
  }
  gForceReload = false;
  CMachDef def;
  if (!CopyMachineListDef(i, def)) {
    Report("The machine cannot be made current: its definition cannot be read");
    return false;
  }
  const MachineListEntry* e = GetMachineListEntry(i);
  gCurrentPath = e->folder_path.empty() ? std::string() : e->folder_path + e->file_name;
  SetCurMachineIndex(i);
  // These two strings are what SelectRememberedMachine reads back later: the key first, the file
  // name as the second choice.
  if (refnums.userDefaultsRefNum > 0) {
    PutMTKSString(refnums.userDefaultsRefNum, 1, def.machine_key);
    PutMTKSString(refnums.userDefaultsRefNum, 0, e->file_name);
  }
  gPartMachineKind = GetMachineKind(def);
  if (PartOpen()) SetPartChanged(true);
  // The definition goes in with its work-piece and turret-group tables rebuilt.
  SetCurrentMachineDef(def);
  // The old model is unloaded before the new one is tried, so a failed load cannot leave the
  // previous machine's model behind the new definition.
  QSX::UnloadModel();
  LoadMachineModel(def);
  QSX::InitForQSXReflection(1);
  CommitUndoStates(0);
  return true;
}

namespace {
MachineChangeHooks gChangeHooks;
int32_t gMillUtilityTile = -1;
// Hooks are optional: one that was not installed is skipped, so a selection also works without a
// user interface.
void Call(void (*hook)()) {
  if (hook) hook();
}
}  // namespace

void SetMachineChangeHooks(const MachineChangeHooks& h) { gChangeHooks = h; }
const MachineChangeHooks& GetMachineChangeHooks() { return gChangeHooks; }

// Must run after the_machine_def holds the new machine; old is the definition from before the
// change and serves only to detect a difference. The palette windows are rebuilt only when the
// need for tool position IDs flips between the two.
void AfterMachineChange(const CMachDef& old) {
  const MachineChangeHooks& h = gChangeHooks;
  Call(h.partCoordSystems);
  ResetDependentWPFrames();
  Call(h.paletteGroups);
  Call(h.clearDrawables);
  Call(h.palettePictures);
  Call(h.camPalettePictures);
  if (NeedsToolPosIDs(old) != NeedsToolPosIDs(the_machine_def)) Call(h.paletteWindows);
  Call(h.menus);
  Call(h.viewScaling);
  CommitUndoStates(0);
  Call(h.paletteRegions);
  Call(h.drillCycleList);
  UpdateMillUtilityTile();
}

// Removes the old tile first and then inserts a new one if the current machine calls for it, so
// repeated calls do not pile up tiles. A plain lathe, a machine without extras or a missing insert
// hook ends with no tile and the index at -1.
void UpdateMillUtilityTile() {
  if (gMillUtilityTile >= 0) {
    if (gChangeHooks.removeMillUtilityTile) gChangeHooks.removeMillUtilityTile(gMillUtilityTile);
    gMillUtilityTile = -1;
  }
  if (IsPlainLathe() || !MachDefHasExtras() || !gChangeHooks.insertMillUtilityTile) return;
  gMillUtilityTile = gChangeHooks.insertMillUtilityTile();
  // Folds every negative answer into -1, the single value for "no tile".
  if (gMillUtilityTile < 0) gMillUtilityTile = -1;
}

int32_t GetMillUtilityTile() { return gMillUtilityTile; }

bool SelectMachine(int32_t i) {
  // The copy has to be taken here, because MakeMachineCurrent overwrites the_machine_def and
  // AfterMachineChange needs both states.
  const CMachDef old = the_machine_def;
  if (!MakeMachineCurrent(i)) return false;
  AfterMachineChange(old);
  return true;
}

// Looks for the listed machine most like the current one, starting with strict conditions and
// loosening them step by step. Lathe against non-lathe is never loosened. False when nothing fits
// or the found machine cannot be selected.
bool SelectMachineBySignature() {
  const bool lathe = IsLatheMachine(the_machine_def);
  const int flag = the_machine_def.kind_flag != 0;
  const int32_t axes = GetAxisCount(the_machine_def);
  const double shank = lathe ? GetTG1ShankSize(the_machine_def) : 0;
  // One pass over the list; the first fitting entry wins, and entries whose definition cannot be
  // read are passed over. axisRule 0 wants the same axis count, 1 at least as many, 2 ignores the
  // count. With 4 axes now, a 5-axis machine fails rule 0 but passes rule 1.
  auto find = [&](bool ignoreFlag, bool ignoreShank, int axisRule) {
    for (int32_t i = 0; i < GetMachineListCount(); ++i) {
      const std::shared_ptr<CMachDef> d = GetMachineListDef(i);
      if (!d || IsLatheMachine(*d) != lathe) continue;
      if (!ignoreFlag && (d->kind_flag != 0) != (flag != 0)) continue;
      const double s = lathe ? GetTG1ShankSize(*d) : 0;
      if (!ignoreShank && s != shank) continue;
      const int32_t n = GetAxisCount(*d);
      if ((axisRule == 0 && n != axes) || (axisRule == 1 && n < axes)) continue;
      return i;
    }
    return -1;
  };
  int32_t pos = -1;
  if (lathe) {
    // For each axis rule, k runs through four variants: 0 compares flag and shank, 1 drops the
    // shank, 2 drops the flag but compares the shank again, 3 drops both. The axis rule is the
    // outer loop, so a machine with the same axis count but another flag and shank beats one that
    // matches both and has more axes.
    for (int rule = 0; rule < 3 && pos < 0; ++rule)
      for (int k = 0; k < 4 && pos < 0; ++k) pos = find(k >= 2, (k & 1) != 0, rule);
  } else {
    // Shank sizes play no part for other machines. The order is: same flag with at least as many
    // axes, then any flag with exactly as many, then any flag with at least as many. A machine
    // with fewer axes is not taken.
    pos = find(false, true, 1);
    if (pos < 0) pos = find(true, true, 0);
    if (pos < 0) pos = find(true, true, 1);
  }
  return pos >= 0 && SelectMachine(pos);
}

// An unlisted key is not an error: the closest machine by signature is taken instead, so true does
// not mean that the machine with this key was selected.
bool SelectMachineByKey(const char* key) {
  const int32_t i = FindMachineByKey(key);
  if (i >= 0) return SelectMachine(i);
  return SelectMachineBySignature();
}

// Accepts a key, a display name or a file name, compared exactly. The three are tested entry by
// entry, so an earlier entry whose file name matches wins over a later one whose key matches.
bool SelectListedMachine(const char* name) {
  if (!name) return false;
  for (int32_t i = 0; i < GetMachineListCount(); ++i) {
    const MachineListEntry* e = GetMachineListEntry(i);
    std::string key;
    GetMachineListName(i, key);
    if (key == name || e->display_name == name || e->file_name == name) return SelectMachine(i);
  }
  KvLogInfo("%s", (std::string("No listed machine is named \"") + name + "\"").c_str());
  return false;
}

// Falls back from the remembered key to the remembered file name and then to the first entry. With
// a non-empty list there is thus a position to try, even on a first start without stored defaults.
bool SelectRememberedMachine() {
  if (GetMachineListCount() == 0) return false;
  std::string key, file;
  int32_t pos = -1;
  if (refnums.userDefaultsRefNum > 0 && GetMTKSString(refnums.userDefaultsRefNum, 1, key)) pos = FindMachineByKey(key.c_str());
  if (pos < 0 && refnums.userDefaultsRefNum > 0 && GetMTKSString(refnums.userDefaultsRefNum, 0, file))
    for (int32_t i = 0; i < GetMachineListCount() && pos < 0; ++i)
      if (GetMachineListEntry(i)->file_name == file) pos = i;
  return SelectMachine(pos < 0 ? 0 : pos);
}

// Answers a list position, not an index into candidates; -1 only when there is nothing to choose
// from.
int32_t PickMachine(const char* prompt, const char* name, const std::vector<int32_t>& candidates) {
  if (candidates.empty()) return -1;
  // The picker dialog is not built yet: its pre-selected first entry counts, as while a script
  // runs.
  KvLogInfo("%s", (std::string(prompt ? prompt : "") + (name && *name ? std::string(" (") + name + ")" : std::string()) +
                ": the first candidate is taken").c_str());
  return candidates.front();
}

namespace {
// Set from the secondary's pipe thread, read by the open it asked for.
std::atomic<int32_t> gHeadlessMachine{-1};
}  // namespace

void SetHeadlessMachine(int32_t machine) { gHeadlessMachine.store(machine); }
int32_t GetHeadlessMachine() { return gHeadlessMachine.load(); }

// Turns a machine kind into a list position. Kind 24 skips the matching, so outside a quiet open
// the whole list is offered. The answer is -1 only when the list is empty.
int32_t ChooseMachineByKind(int32_t kind, const char* name) {
  if (InQuietPartOpen()) {
    // The secondary opens on the machine its client uses, whatever the part's kind says.
    const int32_t headless = GetHeadlessMachine();
    // The number was set from another thread and may not fit the present list, so it is
    // range-checked; outside the range the choice goes on by kind.
    if (headless >= 0 && headless < GetMachineListCount()) return headless;
  }
  std::vector<int32_t> candidates;
  if (kind != 24)
    for (int32_t i = 0; i < GetMachineListCount(); ++i) {
      const std::shared_ptr<CMachDef> d = GetMachineListDef(i);
      if (d && GetMachineKind(*d) == kind) candidates.push_back(i);
    }
  // A single match needs no question. A quiet open takes the first match instead, however many
  // there are.
  if (candidates.size() == 1 && !InQuietPartOpen()) return candidates.front();
  if (InQuietPartOpen()) {
    if (!candidates.empty()) return candidates.front();
    // In a quiet open, kind 9 without a match of its own accepts the first generic machine of kind
    // 11.
    for (int32_t i = 0; kind == 9 && i < GetMachineListCount(); ++i) {
      const std::shared_ptr<CMachDef> d = GetMachineListDef(i);
      if (d && GetMachineKind(*d) == 11 && d->generic) return i;
    }
  }
  std::string prompt;
  // One candidate cannot get here, as both modes have returned by then: there are either several
  // matches, or none and the whole list is offered.
  if (candidates.size() >= 2) {
    prompt = Text(911, 100, "Choose the machine for this part");
  } else {
    prompt = Text(911, 101, "No listed machine matches this part; choose one");
    candidates.clear();
    for (int32_t i = 0; i < GetMachineListCount(); ++i) candidates.push_back(i);
  }
  return PickMachine(prompt.c_str(), name, candidates);
}

// ---- Resources -----------------------------------------------------------------------------------------

bool ReadMachineResource(int16_t file, ResType type, int16_t id, CMachDef& def) {
  if (file <= 0) return false;
  Handle h = nullptr;
  if (GetResFromFile(file, type, id, true, &h) != noErr || !h || !*h) return false;
  CMachDef scratch;
  if (!scratch.read_from_buffer(*h, size_t(GetHandleSize(h)))) {
    KvLogInfo("%s", ("The machine stored in the part cannot be read: " + scratch.last_error()).c_str());
    return false;
  }
  def = std::move(scratch);
  return true;
}

// Produces the resource bytes by writing the definition as a file and reading that back, so part
// and machine file share one format. Needs a machine folder that can be written; false without
// one.
bool WriteMachineResource(int16_t file, ResType type, int16_t id, const CMachDef& def) {
  if (file <= 0) return false;
  const std::string folder = GetMachineFolder();
  if (folder.empty()) return false;
  // The definition passes through a scratch file of the machine folder, which is gone again
  // when this returns.
  const std::string scratch = folder + "__TEMP_MTK_FILE__";
  bool ok = def.write_to_file(scratch.c_str());
  std::string text;
  if (ok) {
    std::ifstream in(scratch, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    text = ss.str();
    // A scratch file that could not be opened leaves the stream in a failed state that is neither
    // good nor at its end, which turns ok false.
    ok = in.good() || in.eof();
  }
  std::error_code ec;
  // Done before ok is looked at, so the scratch file goes away on the failure path too.
  fs::remove(scratch, ec);
  if (!ok) return false;
  Handle h = nullptr;
  if (PtrToHand(text.data(), &h, Size(text.size())) != noErr) return false;
  // The stored machine is deleted only once the new bytes sit in a handle; a failure up to here
  // leaves the old resource in place.
  DeleteResFromFile(file, type, id, false);
  if (AddResToFile(h, file, type, id, "") != noErr) {
    // The handle is released here only when adding failed; after a successful add it belongs to
    // the resource file.
    DisposeHandle(h);
    return false;
  }
  return true;
}

// The text ends at the first zero byte or at the end of the resource, whichever comes first, so a
// block without a terminator is not read past its size. out is empty on failure.
bool GetMTKSString(int16_t file, int16_t id, std::string& out) {
  out.clear();
  if (file <= 0) return false;
  Handle h = nullptr;
  if (GetResFromFile(file, kMTKS, id, true, &h) != noErr || !h || !*h) return false;
  const size_t size = size_t(GetHandleSize(h));
  out.assign(*h, strnlen(*h, size));
  return true;
}

// Stores a fixed block of 256 bytes, zero-filled, with at most 255 bytes of text, so a terminator
// is always present. A 300-byte text is cut to 255 bytes. An unchanged string is not written
// again, which leaves the file untouched.
void PutMTKSString(int16_t file, int16_t id, const std::string& text) {
  if (file <= 0) return;
  std::string stored;
  if (GetMTKSString(file, id, stored) && stored == text) return;
  char block[256] = {};
  std::memcpy(block, text.data(), std::min<size_t>(text.size(), 255));
  Handle h = nullptr;
  if (PtrToHand(block, &h, 256) != noErr) return;
  DeleteResFromFile(file, kMTKS, id, false);
  if (AddResToFile(h, file, kMTKS, id, "") != noErr) DisposeHandle(h);
}

bool PartFileMachineIsMultiTask(int16_t file, ResType type, int16_t id) {
  CMachDef d;
  return ReadMachineResource(file, type, id, d) && IsMultiTaskMachine(d);
}

// Takes the key from inside the stored definition, not from the separate MTKS string;
// RetrievePartMachine compares the two. Empty when the definition cannot be read.
void GetStoredMachineKey(int16_t file, ResType type, int16_t id, std::string& out) {
  CMachDef d;
  out = ReadMachineResource(file, type, id, d) ? std::string(d.machine_key) : std::string();
}

namespace {
// A linear Y axis (index 1) carries the group somewhere above it.
bool HasLinearYAncestor(const CMachDef& def, const CNodeDef& node) {
  // Each step uses up one of node_count() tries, so a parent chain that loops back on itself still
  // ends.
  int guard = def.node_count();
  for (int i = FindMachNode(def, node.parent()); i >= 0 && guard-- > 0;) {
    const CNodeDef* n = def.node(i);
    if (!n) break;
    if (const auto* a = dynamic_cast<const CAxisDef*>(n))
      if (a->axis_type() == CAxisDef::kLinear && a->axis() == 1) return true;
    i = n->parent().empty() ? -1 : FindMachNode(def, n->parent());
  }
  return false;
}
}  // namespace

// Rewrites a machine already stored in the file with a new name, key and revision, and adjusts its
// tool groups: revision 1 turns milling off where no Y axis carries the group, any other revision
// sets the shank size. Nothing is written when no readable machine is stored there.
bool StoreStandardMachine(int16_t file, ResType type, int16_t id, const char* name, const char* key,
                          int32_t revision, double shank) {
  if (!name || !key) return false;
  CMachDef def;
  if (!ReadMachineResource(file, type, id, def)) return false;
  SetMachText(def.machine_name, name);
  SetMachText(def.machine_key, key);
  PutMTKSString(file, 0, name);
  PutMTKSString(file, 1, key);
  def.revision = revision;
  for (int i = 0; i < def.node_count(); ++i) {
    auto* tg = dynamic_cast<CTGDef*>(def.node(i));
    if (!tg) continue;
    // The first standard revision had no milling on a group that cannot move across (no Y).
    if (revision == 1) {
      if (!HasLinearYAncestor(def, *tg)) tg->set_mill_enabled(false);
    } else {
      tg->set_shank_size(shank);
    }
  }
  if (!WriteMachineResource(file, type, id, def)) return false;
  UpdateResFileCk(file);
  return true;
}

namespace {
// The model files of a folder (plain files only), by name so the search order is stable.
std::vector<std::string> ModelFilesIn(const std::string& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  if (folder.empty() || !fs::is_directory(folder, ec)) return out;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec)) out.push_back(it->path().string());
  std::sort(out.begin(), out.end());
  return out;
}
}  // namespace

// Asks the simulation models themselves which of them accepts the part's key. It goes through the
// user folder before the program folder, the reverse of LoadMachineModel. Whatever model was
// loaded before is lost, and after a search without a match none stays loaded.
int32_t FindMachineForPartModel() {
  if (!PartOpen()) return -1;
  std::string key;
  GetStoredMachineKey(refnums.docRefNum, kMACH, 0, key);
  if (key.empty()) return -1;
  // The shared model folder first, then the program's; the model that accepts the key stays
  // loaded.
  for (const std::string& folder : {UserFolder() + "QSX/", ProgramFolder() + "QSX/"}) {
    for (const std::string& path : ModelFilesIn(folder)) {
      if (QSX::LoadModel(path.c_str()) == 0 && QSX::CheckMTKMatch(key.c_str()) == 1)
        return FindMachineByKey(key.c_str());
      // Unloads a rejected model before the next file is tried.
      QSX::UnloadModel();
    }
  }
  return -1;
}

std::string GetPartMTKFileName() {
  std::string name;
  GetMachineListFileName(GetCurMachineIndex(), name);
  return name;
}

// Saves the_machine_def, the definition in use, rather than the list's copy. Without an open part
// or a current machine nothing is written, and a machine already stored in the part stays.
void SavePartMachine() {
  const int32_t cur = GetCurMachineIndex();
  if (!PartOpen() || cur < 0) return;
  WriteMachineResource(refnums.docRefNum, kMACH, 0, the_machine_def);
  PutMTKSString(refnums.docRefNum, 0, GetMachineListEntry(cur)->file_name);
  PutMTKSString(refnums.docRefNum, 1, the_machine_def.machine_key);
}

// Decides which listed machine the opened part gets. Without a stored machine it is chosen by
// kind; a stored one that is not listed is added; a listed one is used as it is, or replaced after
// a question when the part's copy is newer. Cases that keep the current machine return early,
// without a selection and without the plug-in callback.
void RetrievePartMachine() {
  if (!PartOpen()) return;
  CMachDef scratch;
  int32_t pos = -1;
  Handle h = nullptr;
  const bool stored = GetResFromFile(refnums.docRefNum, kMACH, 0, true, &h) == noErr && h;
  if (!stored) {
    pos = ChooseMachineByKind(gPartMachineKind, "");
  } else if (!ReadMachineResource(refnums.docRefNum, kMACH, 0, scratch)) {
    // A corrupt stored machine: the current machine stays.
    Report("The machine stored in the part cannot be read; the current machine is kept");
    return;
  } else {
    std::string file, key;
    GetMTKSString(refnums.docRefNum, 0, file);
    GetMTKSString(refnums.docRefNum, 1, key);
    if (GetBatchUniqueMode()) {
      // The changed key ("ABC" becomes "ABC_unique") keeps the part's machine apart from a listed
      // one with the same key, so it goes in as an entry of its own.
      SetMachText(scratch.machine_key, std::string(scratch.machine_key) + "_unique");
      pos = AddPartMachine(file.empty() ? std::string(scratch.machine_name) + ".mtk" : file, scratch);
    } else {
      const int32_t listed = FindMachineByKey(key.c_str());
      if (listed < 0) {
        // A definition without a key cannot be tied to a list entry, so it is not added and a
        // machine is chosen from the list instead.
        if (scratch.machine_key[0] == 0) {
          pos = ChooseMachineByKind(24, scratch.machine_name);
        } else if (!key.empty() && key != scratch.machine_key) {
          // The two records of the part disagree: neither is trusted, the current machine stays.
          Report("The part's machine key \"" + key + "\" names no listed machine and not the machine it stores; "
                 "the current machine is kept");
          return;
        } else {
          pos = AddPartMachine(file.empty() ? std::string(scratch.machine_name) + ".mtk" : file, scratch);
        }
      } else {
        pos = listed;
        const std::shared_ptr<CMachDef> d = GetMachineListDef(listed);
        std::string listedFile;
        GetMachineListFileName(listed, listedFile);
        // With revision 3 listed, a part with revision 5 asks before replacing, one with revision
        // 2 only notifies the plug-ins, and one with revision 3 does neither. no_update_prompt on
        // the listed machine suppresses the question. Unless a replacement is made, the listed
        // machine is selected.
        if (d && scratch.revision > d->revision && !d->no_update_prompt) {
          if (Yes_No_Alert(Text(6, 76, "The part carries a newer version of its machine. Replace the listed machine?").c_str()))
            pos = ReplaceMachineListEntry(listed, file.empty() ? listedFile : file, scratch);
        } else if (d && scratch.revision < d->revision) {
          FireMTKEvent(1, listedFile.c_str(), nullptr);
        }
      }
    }
  }
  if (pos < 0) {
    Report("No machine could be found for the part; the current machine is kept");
    return;
  }
  SelectMachine(pos);
  NamedCallbackProc cb = nullptr;
  if (qv_GetNamedCallback("cbRetrieveMTKFromPartIT", &cb) == 0 && cb) cb();
}

namespace {
// The machine selected before a template's open: its list position and key (empty: none noted).
int32_t gRememberedMachine = -1;
std::string gRememberedMachineKey;
}  // namespace

// Pairs with RestoreMachineState around a template's open. The key is noted besides the position
// because positions can shift in between.
void RememberMachineState() {
  gRememberedMachine = GetCurMachineIndex();
  gRememberedMachineKey = gRememberedMachine >= 0 ? the_machine_def.machine_key : "";
}

void RestoreMachineState() {
  const int32_t noted = gRememberedMachine;
  const std::string key = gRememberedMachineKey;
  // The note is cleared before any early return, so it serves one restore at most and cannot leak
  // into a later open.
  gRememberedMachine = -1;
  gRememberedMachineKey.clear();
  if (!PartOpen() || key.empty()) return;
  // A template that stores a machine keeps it.
  Handle h = nullptr;
  if (GetResFromFile(refnums.docRefNum, kMACH, 0, true, &h) == noErr && h) return;
  // The list may have grown by the template's open: the entry is found by its key when the
  // noted position holds another machine now.
  int32_t pos = noted;
  const std::shared_ptr<CMachDef> d = GetMachineListDef(pos);
  if (!d || key != d->machine_key) pos = FindMachineByKey(key.c_str());
  // Nothing to do when the machine is no longer listed or is current already; skipping the latter
  // avoids a needless refresh.
  if (pos < 0 || pos == GetCurMachineIndex()) return;
  SelectMachine(pos);
}

// The list gets a new file written to the machine folder from this definition, not the given path
// itself. A definition without a key is refused, because the list identifies machines by key.
bool AddAndSelectMachineFile(const char* path) {
  if (!path) return false;
  CMachDef d;
  if (!d.read_from_file(path)) {
    Report(std::string("The machine file \"") + path + "\" cannot be read: " + d.last_error());
    return false;
  }
  if (d.machine_key[0] == 0) {
    Report(std::string("The machine file \"") + path + "\" has no machine key");
    return false;
  }
  const int32_t pos = AddPartMachine(fs::path(path).filename().string(), d);
  return pos >= 0 && SelectMachine(pos);
}

// ---- Start-up ------------------------------------------------------------------------------------------

void RebuildAndValidateMachineList() {
  RebuildMachineList();
  ValidateMachineList();
}

// Builds the list only when it is empty, so repeated calls are cheap; changes in the folders are
// picked up by RebuildAndValidateMachineList. False when no machine was found at all.
bool PrepareMachineList() {
  if (GetMachineListCount() == 0) RebuildAndValidateMachineList();
  return GetMachineListCount() > 0;
}

// Each flow step answers true whatever came of it, so a machine that cannot be found or stored is
// not passed on as a failed step.
void InstallMachineSelectionServices() {
  RegisterPartFlowStep("LoadPartMachine", [] {
    RetrievePartMachine();
    return true;
  });
  RegisterPartFlowStep("SaveMachine", [] {
    SavePartMachine();
    return true;
  });
  RegisterPartFlowStep("RememberMachineState", [] {
    RememberMachineState();
    return true;
  });
  RegisterPartFlowStep("RestoreMachineState", [] {
    RestoreMachineState();
    return true;
  });
  // The hook sets are read, changed in one member and set again, so hooks installed by others
  // survive.
  PartIoHooks io = GetPartIoHooks();
  io.partMtkFileName = GetPartMTKFileName;
  SetPartIoHooks(io);
  // The remembered tool orientations are kept by the selected machine's list name.
  SessionHolderDefsHooks holderDefs = GetSessionHolderDefsHooks();
  holderDefs.currentMachineKey = [](std::string& key) {
    const int32_t i = GetCurMachineIndex();
    return i >= 0 && GetMachineListName(i, key);
  };
  SetSessionHolderDefsHooks(holderDefs);
}
