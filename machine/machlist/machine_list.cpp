/*
 * Keeps the process-wide list of machine definitions read from .mtk files, with one current
 * position and the callbacks told about changes. A rebuild reads the package's folder or, when
 * that lists nothing, the built-in and machine folders, then drops entries with equal keys, makes
 * display names distinct and sorts. Adding or replacing a machine writes its file first and
 * changes the list only after the write succeeded. Positions are plain indexes into one shared
 * vector, so a sort, insertion or erase can change what an index means, and the code finds the
 * current entry again by folder and file name or shifts its index. Nothing here locks this shared
 * state.
 */
#include "machine/machlist/machine_list.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "machine/def/mach_queries.h"
#include "machine/machlist/machine_select.h"
#include "machine/simbridge/qsx_bridge.h"
#include "platform/files.h"
#include "services/alerts.h"
#include "services/folders.h"
#include "services/plugin_registries.h"
#include "services/log.h"

namespace fs = std::filesystem;

namespace {

std::vector<MachineListEntry> gList;
// An index into gList, or -1 for no current machine. Code that erases or reorders entries has to
// adjust it in the same step.
int32_t gCur = -1;
int32_t gRemembered = -1;  // the position kept while a package's machines are listed
// While set, AddWrittenMachine leaves a new entry at the end of the list under its plain machine
// name, with no sorting and no renaming.
bool gBatchUnique = false;
MachineListHooks gHooks;
// Indexed by event kind, 0 to 3. In this code kind 0 follows an added part machine, 2 a
// replacement and 3 a dropped duplicate.
std::array<std::vector<MTKEventCallback>, 4> gEvents;

// The sign is tested before the cast, because -1 as a size_t would be a huge number.
bool Valid(int32_t i) { return i >= 0 && size_t(i) < gList.size(); }

// Folder paths are compared as text, so they need one form with a closing slash. An empty path
// stays empty: it means "no folder" to the callers and must not turn into the root "/".
std::string WithSlash(std::string p) {
  if (!p.empty() && p.back() != '/') p += '/';
  return p;
}

bool SameFolder(const MachineListEntry& a, const MachineListEntry& b) { return a.folder_path == b.folder_path; }

bool PartFromPackage() {
  std::string folder;
  return gHooks.packageMachineFolder && gHooks.packageMachineFolder(folder) && !folder.empty();
}

// Reads a definition that counts as a machine: it reads and its key is not empty.
std::shared_ptr<CMachDef> ReadMachine(const std::string& path) {
  auto d = std::make_shared<CMachDef>();
  if (!d->read_from_file(path.c_str())) {
    KvLogInfo("%s", ("Machine file \"" + path + "\" cannot be read: " + d->last_error()).c_str());
    return nullptr;
  }
  if (d->machine_key[0] == 0) {
    KvLogInfo("%s", ("Machine file \"" + path + "\" has no machine key and is not listed").c_str());
    return nullptr;
  }
  return d;
}

// The raw pointer outlives the local shared_ptr because the list entry holds its own reference. It
// is good until that entry is erased or its cached definition is reset.
const CMachDef* DefOf(int32_t i) {
  std::shared_ptr<CMachDef> d = GetMachineListDef(i);
  return d.get();
}

// x before y in the list order; false for a pair either of whose definitions cannot be read.
bool ListBefore(int32_t xi, int32_t yi) {
  const CMachDef* x = DefOf(xi);
  const CMachDef* y = DefOf(yi);
  if (!x || !y) return false;
  // Machines that are not lathes come before lathes, whatever else differs.
  const bool lx = IsLatheMachine(*x), ly = IsLatheMachine(*y);
  if (lx != ly) return !lx;
  // Within each half, machines whose highest TG and WP IDs are both at most 1 come first. The
  // finer criteria below apply to these; the others go straight to the name.
  const bool sx = GetTGMaxID(*x) <= 1 && GetWPMaxID(*x) <= 1;
  const bool sy = GetTGMaxID(*y) <= 1 && GetWPMaxID(*y) <= 1;
  if (sx != sy) return sx;
  if (sx && lx) {
    if (GetAxisCount(*x) != GetAxisCount(*y)) return GetAxisCount(*x) < GetAxisCount(*y);
    if ((x->kind_flag != 0) != (y->kind_flag != 0)) return x->kind_flag == 0;
    if (GetTG1ShankSize(*x) != GetTG1ShankSize(*y)) return GetTG1ShankSize(*x) < GetTG1ShankSize(*y);
  } else if (sx) {
    // Here kind_flag outranks the axis count, the reverse of the lathe branch, and a set flag
    // comes first. A flagged machine with 5 axes is therefore listed before an unflagged one with
    // 3.
    if ((x->kind_flag != 0) != (y->kind_flag != 0)) return x->kind_flag != 0;
    if (GetAxisCount(*x) != GetAxisCount(*y)) return GetAxisCount(*x) < GetAxisCount(*y);
  }
  // The last criterion is the display name, so the names must be settled before sorting.
  return gList[size_t(xi)].display_name < gList[size_t(yi)].display_name;
}

// A stable insertion sort: it keeps the order of pairs the comparison cannot decide, which a
// library sort may not do for an order that is not strict throughout.
template <typename Before>
void StableInsertionSort(Before before) {
  // The comparison takes positions, not entries, since it fetches definitions through the list. An
  // entry moves forward one swap at a time and stops at the first neighbour it does not precede,
  // so nothing passes an entry whose definition cannot be read.
  for (size_t i = 1; i < gList.size(); ++i) {
    size_t j = i;
    while (j > 0 && before(int32_t(j), int32_t(j - 1))) {
      std::swap(gList[j], gList[j - 1]);
      --j;
    }
  }
}

std::string MachineName(const MachineListEntry& e) { return e.def ? std::string(e.def->machine_name) : e.display_name; }
// Uses the cached definition only and does not load one; without it the key is empty.
std::string MachineKey(const MachineListEntry& e) { return e.def ? std::string(e.def->machine_key) : std::string(); }

int32_t Revision(const MachineListEntry& e) { return e.def ? e.def->revision : 0; }

std::string Cut255(std::string s) {
  if (s.size() > 255) s.resize(255);
  return s;
}

// Writes def as folder/name without ever replacing a file: a temporary file of the folder is
// written completely and then linked under the name, which fails when the name was taken in
// between. With replace, the temporary takes the name's place in one rename instead.
bool WriteMachineFileSafely(const CMachDef& def, const std::string& folder, const std::string& name, bool replace) {
  // The temporary lies in the target folder because link and rename work only within one file
  // system. Its name has no .mtk extension, so ListMachineFolder passes over it if it is left
  // behind.
  std::string tmpl = folder + ".mtk-XXXXXX";
  const int fd = mkstemp(tmpl.data());
  if (fd < 0) return false;
  // mkstemp has created the file and so reserved the name; the definition is written by path, and
  // the descriptor is not needed.
  close(fd);
  if (!def.write_to_file(tmpl.c_str())) {
    unlink(tmpl.c_str());
    return false;
  }
  const std::string target = folder + name;
  bool ok;
  if (replace) {
    ok = std::rename(tmpl.c_str(), target.c_str()) == 0;
  } else {
    ok = link(tmpl.c_str(), target.c_str()) == 0;
    // After a successful link the file has two names, and removing the temporary one leaves the
    // target intact.
    unlink(tmpl.c_str());
  }
  // This matters for a failed rename, which leaves the temporary in place. After a failed link it
  // is already gone and the call does nothing.
  if (!ok) unlink(tmpl.c_str());
  return ok;
}

int32_t AddWrittenMachine(const std::string& asked, const std::string& used, const CMachDef& def, int32_t event) {
  const std::string folder = GetMachineFolder();
  // The current entry is found again by its file after the list is sorted.
  std::string curFolder, curFile;
  if (Valid(gCur)) {
    curFolder = gList[size_t(gCur)].folder_path;
    curFile = gList[size_t(gCur)].file_name;
  }
  // Fired before the entry is appended, so a callback that looks at the list does not find the new
  // machine yet.
  FireMTKEvent(event, asked.c_str(), used.c_str());
  MachineListEntry e;
  e.def = std::make_shared<CMachDef>(def);
  e.vol = GetMachineFolderVol();
  e.file_name = used;
  e.display_name = def.machine_name;
  e.folder_path = folder;
  gList.push_back(e);
  if (!gBatchUnique) SortMachineList();
  // Position 0 is the default when there was no current machine or its file is not found again.
  gCur = gList.empty() ? -1 : 0;
  for (size_t i = 0; i < gList.size(); ++i)
    if (!curFile.empty() && gList[i].folder_path == curFolder && gList[i].file_name == curFile) gCur = int32_t(i);
  for (size_t i = 0; i < gList.size(); ++i)
    if (gList[i].folder_path == folder && gList[i].file_name == used) return int32_t(i);
  return 0;
}

}  // namespace

// ---- Folders --------------------------------------------------------------------------------------------

std::string GetBuiltInMachineFolder() {
  char buf[kZmkPathMax];
  if (qv_GetFolderPath(0, buf, int32_t(sizeof buf)) != 0) return {};
  const std::string program = WithSlash(buf);
  std::error_code ec;
  // With a program folder "/opt/app" this gives "/opt/app/mtk/" if that directory exists, else
  // "/opt/app/". The error code keeps a failed test from throwing.
  return fs::is_directory(program + "mtk", ec) ? program + "mtk/" : program;
}

std::string GetMachineFolder() {
  char buf[kZmkPathMax];
  if (qv_GetFolderPath(26, buf, int32_t(sizeof buf)) != 0) return {};
  return WithSlash(buf);
}

int16_t GetBuiltInMachineVol() { return zmk_storeWD(GetBuiltInMachineFolder().c_str()); }
int16_t GetMachineFolderVol() { return zmk_storeWD(GetMachineFolder().c_str()); }

void SetMachineListHooks(const MachineListHooks& hooks) { gHooks = hooks; }

// ---- Building ------------------------------------------------------------------------------------------

bool ListMachineFolder(const std::string& folderIn, int16_t vol) {
  const std::string folder = WithSlash(folderIn);
  std::error_code ec;
  std::vector<std::string> names;
  // The error-code forms make a missing or unreadable folder end the loop with no names instead of
  // throwing.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path p = it->path();
    if (p.extension() == ".mtk" && it->is_regular_file(ec)) names.push_back(p.filename().string());
  }
  std::sort(names.begin(), names.end());  // the same files list in the same order on every run
  bool added = false;
  for (const std::string& n : names) {
    std::shared_ptr<CMachDef> d = ReadMachine(folder + n);
    if (!d) continue;
    MachineListEntry e;
    e.def = d;
    e.vol = vol;
    e.file_name = n;
    e.display_name = d->machine_name;
    e.folder_path = folder;
    gList.push_back(e);
    added = true;
  }
  return added;
}

bool ListPackageMachines() {
  std::string folder;
  if (!gHooks.packageMachineFolder || !gHooks.packageMachineFolder(folder) || folder.empty()) return false;
  // Volume -1 marks an entry as coming from the package; DropDuplicateMachines lets such an entry
  // win over the others.
  return ListMachineFolder(folder, -1);
}

// False means that one folder held two files with the same machine key. The list is still built
// and sorted then, but the remembered position is not restored and the menu callback is not
// called.
bool RebuildMachineList() {
  gList.clear();
  const bool package = PartFromPackage();
  bool listed = false;
  if (package) {
    // gList is already empty here, but gCur still holds the position from the previous list.
    gRemembered = gCur;
    listed = ListPackageMachines();
  }
  // Also taken when the package names a folder that holds no readable machine.
  if (!listed) {
    const std::string builtIn = GetBuiltInMachineFolder();
    const std::string machines = GetMachineFolder();
    if (!builtIn.empty()) ListMachineFolder(builtIn, GetBuiltInMachineVol());
    // Both lookups can give the same folder, which must not be listed twice: each file would then
    // be a duplicate of itself in one folder and make the result false.
    if (!machines.empty() && machines != builtIn) ListMachineFolder(machines, GetMachineFolderVol());
  }
  // Duplicates go before the sort, so that a dropped copy does not force a key suffix onto the
  // surviving machine's display name.
  const bool distinct = DropDuplicateMachines();
  SortMachineList();
  gCur = gList.empty() ? -1 : 0;
  if (!distinct) return false;
  // What was kept is a position, not a file. It is used once and ignored when it lies beyond the
  // new list.
  if (!package && gRemembered >= 0) {
    const int32_t pos = gRemembered;
    gRemembered = -1;
    if (Valid(pos)) SelectMachine(pos);
  }
  NamedCallbackProc cb = nullptr;
  if (qv_GetNamedCallback("cbZURUpdateMTKMenu", &cb) == 0 && cb) cb();
  return true;
}

// Needs the definitions to be loaded, as they are right after listing: entries without one have an
// empty key and would count as duplicates of each other.
bool DropDuplicateMachines() {
  std::vector<int32_t> order(gList.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = int32_t(i);
  // Sorts indexes and leaves the list alone. Equal keys become neighbours, and the final
  // comparison by position makes the order strict, as std::sort needs.
  std::sort(order.begin(), order.end(), [](int32_t a, int32_t b) {
    const std::string ka = MachineKey(gList[size_t(a)]), kb = MachineKey(gList[size_t(b)]);
    if (ka != kb) return ka < kb;
    if (gList[size_t(a)].vol != gList[size_t(b)].vol) return gList[size_t(a)].vol < gList[size_t(b)].vol;
    return a < b;
  });
  bool distinct = true;
  std::vector<int32_t> losers;
  const std::string machineFolder = GetMachineFolder();
  int32_t kept = -1;
  for (int32_t e : order) {
    // kept is the winner so far of the current key. With revisions 3, 5 and 4 met in that order, 5
    // replaces 3 and then beats 4, giving two events and two losers.
    if (kept < 0 || MachineKey(gList[size_t(e)]) != MachineKey(gList[size_t(kept)])) {
      kept = e;
      continue;
    }
    const MachineListEntry& k = gList[size_t(kept)];
    const MachineListEntry& n = gList[size_t(e)];
    if (SameFolder(k, n)) distinct = false;
    int32_t winner;
    // The order of precedence is the package's copy, the higher revision, the earlier one within
    // the same folder, and last the copy outside the machine folder.
    if (k.vol == -1) {
      winner = kept;
    } else if (n.vol == -1) {
      winner = e;
    } else if (Revision(k) != Revision(n)) {
      winner = Revision(k) > Revision(n) ? kept : e;
    } else if (SameFolder(k, n)) {
      winner = kept;
    } else {
      winner = k.folder_path == machineFolder ? e : kept;
    }
    const int32_t loser = winner == kept ? e : kept;
    // Both entries are still listed here, and the collected indexes are used until the end of the
    // function. A callback for this event must therefore not add, remove or reorder entries.
    FireMTKEvent(3, gList[size_t(winner)].file_name.c_str(), gList[size_t(loser)].file_name.c_str());
    losers.push_back(loser);
    kept = winner;
  }
  // Erasing from the highest index down keeps the remaining ones right: with losers 2 and 5,
  // removing 5 first leaves 2 where it was.
  std::sort(losers.rbegin(), losers.rend());
  for (int32_t i : losers) gList.erase(gList.begin() + i);
  return distinct;
}

void MakeMachineNamesUnique() {
  // Starts again from the machine name of each loaded definition, so suffixes from an earlier run
  // do not pile up.
  for (MachineListEntry& e : gList) e.display_name = Cut255(MachineName(e));
  // Brings equal names together for the grouping below. It also sets the starting order that the
  // list sort keeps for pairs it cannot decide.
  std::stable_sort(gList.begin(), gList.end(),
                   [](const MachineListEntry& a, const MachineListEntry& b) { return a.display_name < b.display_name; });
  for (size_t start = 0; start < gList.size();) {
    size_t end = start + 1;
    while (end < gList.size() && gList[end].display_name == gList[start].display_name) ++end;
    if (end - start >= 2) {
      for (size_t i = start; i < end; ++i) {
        const std::string key = MachineKey(gList[i]);
        const size_t dot = key.find('.');
        const std::string name = MachineName(gList[i]);
        // The first attempt adds the key up to its first dot: name "Mill" with key "ABC.2" becomes
        // "Mill (ABC)". A key without a dot leaves the name as it is.
        gList[i].display_name = Cut255(dot == std::string::npos ? name : name + " (" + key.substr(0, dot) + ")");
      }
      bool clash = false;
      for (size_t i = start; i < end && !clash; ++i)
        for (size_t j = i + 1; j < end && !clash; ++j) clash = gList[i].display_name == gList[j].display_name;
      // If two names of the group are still equal, the whole group gets full keys, as in "Mill
      // (ABC.2)", so that its names have the same form.
      if (clash)
        for (size_t i = start; i < end; ++i)
          gList[i].display_name = Cut255(MachineName(gList[i]) + " (" + MachineKey(gList[i]) + ")");
    }
    start = end;
  }
}

void SortMachineList() {
  MakeMachineNamesUnique();
  StableInsertionSort(ListBefore);
}

void ValidateMachineList() {
  std::string curFolder, curFile;
  if (Valid(gCur)) {
    curFolder = gList[size_t(gCur)].folder_path;
    curFile = gList[size_t(gCur)].file_name;
  }
  // Runs backwards so that an erase does not shift entries still to be tested. A cached definition
  // counts as readable without a look at the file; only uncached ones are read here.
  for (size_t i = gList.size(); i-- > 0;)
    if (!GetMachineListDef(int32_t(i))) gList.erase(gList.begin() + std::ptrdiff_t(i));
  // When the current file itself went, the first entry stands in (none in an empty list).
  gCur = gList.empty() ? -1 : 0;
  for (size_t i = 0; i < gList.size(); ++i)
    if (!curFile.empty() && gList[i].folder_path == curFolder && gList[i].file_name == curFile) {
      gCur = int32_t(i);
      break;
    }
}

// Unlike a rebuild, this also forgets the remembered position, so a later rebuild does not
// reselect it.
void ClearMachineList() {
  gList.clear();
  gCur = -1;
  gRemembered = -1;
}

// ---- Reading -------------------------------------------------------------------------------------------

int32_t GetMachineListCount() { return int32_t(gList.size()); }
int32_t GetCurMachineIndex() { return Valid(gCur) ? gCur : -1; }
void SetCurMachineIndex(int32_t i) { gCur = Valid(i) ? i : -1; }
// The pointer leads into the vector and must not be kept across a call that adds, removes or sorts
// entries.
const MachineListEntry* GetMachineListEntry(int32_t i) { return Valid(i) ? &gList[size_t(i)] : nullptr; }

std::shared_ptr<CMachDef> GetMachineListDef(int32_t i) {
  if (!Valid(i)) return nullptr;
  MachineListEntry& e = gList[size_t(i)];
  // Reads on first use and caches the result. A failed read is not remembered, so each later call
  // tries the file and logs the failure again.
  if (!e.def) e.def = ReadMachine(e.folder_path + e.file_name);
  return e.def;
}

bool GetMachineListFileName(int32_t i, std::string& out) {
  if (!Valid(i)) return false;
  out = gList[size_t(i)].file_name;
  return true;
}
bool GetMachineListDisplayName(int32_t i, std::string& out) {
  if (!Valid(i)) return false;
  out = gList[size_t(i)].display_name;
  return true;
}
bool GetMachineListFolder(int32_t i, std::string& out) {
  if (!Valid(i)) return false;
  out = gList[size_t(i)].folder_path;
  return true;
}
// The name given here is the machine key, not the machine name or the display name.
bool GetMachineListName(int32_t i, std::string& out) {
  const std::shared_ptr<CMachDef> d = GetMachineListDef(i);
  if (!d) return false;
  out = d->machine_key;
  return true;
}
bool GetMachineListModelFile(int32_t i, std::string& out) {
  const std::shared_ptr<CMachDef> d = GetMachineListDef(i);
  if (!d) return false;
  out = ConvertModelFileName(d->model_file);
  return true;
}
int32_t GetMachineListRevision(int32_t i) {
  const std::shared_ptr<CMachDef> d = GetMachineListDef(i);
  return d ? d->revision : -1;
}

// May read files, since it loads each uncached definition on the way to the first match.
int32_t FindMachineByKey(const char* key) {
  if (!key) return -1;
  for (size_t i = 0; i < gList.size(); ++i) {
    const std::shared_ptr<CMachDef> d = GetMachineListDef(int32_t(i));
    if (d && std::strcmp(d->machine_key, key) == 0) return int32_t(i);
  }
  return -1;
}

int32_t FindMachineByFile(int16_t vol, const char* name) {
  if (!name) return -1;
  for (size_t i = 0; i < gList.size(); ++i)
    if (gList[i].vol == vol && gList[i].file_name == name) return int32_t(i);
  return -1;
}

// Only the list's reference is dropped: holders of the shared_ptr keep their definition, and the
// next GetMachineListDef reads the file afresh.
bool ClearMachineListCache(int32_t i) {
  if (!Valid(i)) return false;
  gList[size_t(i)].def.reset();
  return true;
}

bool IsBuiltInMachine(int32_t i) { return Valid(i) && gList[size_t(i)].folder_path == GetBuiltInMachineFolder(); }

std::string ConvertModelFileName(const std::string& name) {
  const std::string qsx = ".qsx", x64 = ".x64.qsx";
  auto endsWith = [&](const std::string& s) { return name.size() >= s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0; };
  // "a.qsx" becomes "a.x64.qsx", while "a.x64.qsx" and a bare ".qsx" come back unchanged.
  if (name.size() > qsx.size() && endsWith(qsx) && !endsWith(x64)) return name.substr(0, name.size() - qsx.size()) + x64;
  return name;
}

// Returns 0 on success and -1 for a bad index, an unknown code or a value that cannot be had.
// Codes 3 and 4 are integers and belong to GetMTKInfoI.
int32_t GetMTKInfoS(int32_t i, int32_t code, std::string& out) {
  if (!Valid(i)) return -1;
  switch (code) {
    case 0:
      return GetMachineListDisplayName(i, out) ? 0 : -1;
    case 1:
      return GetMachineListFileName(i, out) ? 0 : -1;
    case 2:
      return GetMachineListName(i, out) ? 0 : -1;
    case 5:
      return GetMachineListModelFile(i, out) ? 0 : -1;
    case 6: {
      std::string model;
      if (!GetMachineListModelFile(i, model) || model.empty()) return -1;
      // Only the loaded model's file can be asked for its version.
      const std::string& loaded = QSX::ModelPath();
      // The loaded path must end with the model's name. The length test comes first because the
      // subtraction would wrap for a shorter path.
      if (loaded.size() < model.size() || loaded.compare(loaded.size() - model.size(), model.size(), model) != 0)
        return -1;
      char buf[64] = {};
      if (QSX::GetQSXModelVersion(buf, sizeof buf) != 0) return -1;
      out = buf;
      return 0;
    }
    case 7:
      return GetMachineListFolder(i, out) ? 0 : -1;
    default:
      return -1;
  }
}

int32_t GetMTKInfoI(int32_t i, int32_t code, int32_t& out) {
  if (!Valid(i)) return -1;
  if (code == 3) {
    out = 9;
    return 0;
  }
  if (code == 4) {
    const std::shared_ptr<CMachDef> d = GetMachineListDef(i);
    if (!d) return -1;
    out = d->revision;
    return 0;
  }
  return -1;
}

// ---- Changing ----------------------------------------------------------------------------------------

bool DeleteMachineListEntry(int32_t i) {
  if (!Valid(i)) return false;
  // A reference into the list, not to be used once the entry is erased below.
  const MachineListEntry& e = gList[size_t(i)];
  // Files are deleted only from the machine folder. A built-in or package machine merely leaves
  // the list and can return with the next rebuild.
  if (e.folder_path == GetMachineFolder()) {
    std::error_code ec;
    fs::remove(e.folder_path + e.file_name, ec);
  }
  gList.erase(gList.begin() + i);
  // The current position keeps naming the same machine; the last one moves one back.
  if (gCur > i) --gCur;
  // With three entries and the last one current, deleting it leaves 2 against a size of 2, so the
  // position becomes 1. Deleting the sole entry gives -1.
  if (gCur >= int32_t(gList.size())) gCur = int32_t(gList.size()) - 1;
  return true;
}

bool MakeUniqueMachineFileName(int16_t vol, const std::string& name, std::string& out) {
  std::string folder;
  for (const MachineListEntry& e : gList)
    if (e.vol == vol) folder = e.folder_path;
  // No listed entry may carry this volume yet, as when the machine folder is still empty.
  if (folder.empty() && vol == GetMachineFolderVol()) folder = GetMachineFolder();
  auto taken = [&](const std::string& n) {
    // The list and the disk are both asked, because a folder can hold files that were not listed,
    // such as one without a machine key.
    if (FindMachineByFile(vol, n.c_str()) >= 0) return true;
    std::error_code ec;
    return !folder.empty() && fs::exists(folder + n, ec);
  };
  if (!taken(name)) {
    out = name;
    return true;
  }
  const size_t dot = name.rfind('.');
  const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
  for (int n = 1; n <= 9999; ++n) {
    char buf[512];
    // "Mill.mtk" gives "Mill (1).mtk", then "Mill (2).mtk". The extension is always .mtk, which
    // ListMachineFolder requires.
    std::snprintf(buf, sizeof buf, "%s (%d).mtk", stem.c_str(), n);
    if (!taken(buf)) {
      out = buf;
      return true;
    }
  }
  return false;
}

int32_t AddPartMachine(const std::string& fileName, const CMachDef& def) {
  const std::string folder = GetMachineFolder();
  std::string used;
  if (folder.empty() || !MakeUniqueMachineFileName(GetMachineFolderVol(), fileName, used)) {
    OK_Alert("The part's machine could not be added: no free file name for ", fileName.c_str());
    return -1;
  }
  if (!WriteMachineFileSafely(def, folder, used, false)) {
    OK_Alert("The part's machine could not be written as ", (folder + used).c_str());
    return -1;
  }
  return AddWrittenMachine(fileName, used, def, 0);
}

int32_t ReplaceMachineListEntry(int32_t i, const std::string& fileName, const CMachDef& def) {
  if (!Valid(i)) return -1;
  const std::string folder = GetMachineFolder();
  // A copy, because the entry is erased before its data is last needed.
  const MachineListEntry old = gList[size_t(i)];
  const bool oldInFolder = old.folder_path == folder;
  // The new file takes the old one's name when it asks for it; otherwise a free name.
  std::string used;
  const bool sameName = oldInFolder && old.file_name == fileName;
  if (sameName) {
    used = fileName;
  } else if (folder.empty() || !MakeUniqueMachineFileName(GetMachineFolderVol(), fileName, used)) {
    OK_Alert("The listed machine could not be replaced: no free file name for ", fileName.c_str());
    return -1;
  }
  // Overwriting is allowed only when the new file takes the name of the very entry it replaces.
  if (!WriteMachineFileSafely(def, folder, used, sameName)) {
    OK_Alert("The listed machine could not be replaced by ", (folder + used).c_str());
    return -1;
  }
  // The old file goes only now that the new one is in place.
  if (oldInFolder && !sameName) {
    std::error_code ec;
    fs::remove(old.folder_path + old.file_name, ec);
  }
  const bool wasCur = gCur == i;
  gList.erase(gList.begin() + i);
  if (gCur > i) --gCur;
  // If the replaced machine was current, the first remaining entry takes over and
  // AddWrittenMachine preserves that choice. The returned index is what names the new machine.
  if (wasCur || gCur >= int32_t(gList.size())) gCur = gList.empty() ? -1 : 0;
  return AddWrittenMachine(fileName, used, def, 2);
}

void SetBatchUniqueMode(bool on) { gBatchUnique = on; }
bool GetBatchUniqueMode() { return gBatchUnique; }

// ---- Events ------------------------------------------------------------------------------------------

int32_t AddMTKEventCallback(int32_t kind, MTKEventCallback fn) {
  if (kind < 0 || kind > 3) return -1;
  auto& list = gEvents[size_t(kind)];
  // Adding the same function twice for a kind registers it once and still returns 0.
  if (std::find(list.begin(), list.end(), fn) == list.end()) list.push_back(fn);
  return 0;
}

int32_t RemoveMTKEventCallback(int32_t kind, MTKEventCallback fn) {
  if (kind < 0 || kind > 3) return -1;
  auto& list = gEvents[size_t(kind)];
  auto it = std::find(list.begin(), list.end(), fn);
  if (it == list.end()) return -1;
  list.erase(it);
  return 0;
}

void FireMTKEvent(int32_t kind, const char* first, const char* second) {
  if (kind < 0 || kind > 3) return;
  // Because of the copy, a callback removed by an earlier one during this event is still called
  // this time.
  const std::vector<MTKEventCallback> list = gEvents[size_t(kind)];  // a callback may remove itself
  for (MTKEventCallback fn : list)
    if (fn) fn(first, second);
}

void ClearMTKEventCallbacks() {
  for (auto& l : gEvents) l.clear();
}
