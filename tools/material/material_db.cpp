/*
 * Keeps the material database file open and reads and edits its lists: families lead to alloys,
 * and alloys to cutting-data rows and optional notes. The levels are linked by record numbers, so
 * a lookup walks from the family list through a family's dataRecord to its alloys, and on through
 * dataSection and extraSection. OpenMaterialDB has to succeed before the lists can be used. Edits
 * change a list in memory and then bring its record's size and dirty mark into step. Indices are
 * positions in sorted lists, so adding, renaming or deleting can shift them. A shared busy counter
 * keeps PurgeMaterialLists from releasing lists that a running operation still uses.
 */
#include "tools/material/material_db.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include "document/partio/file_locations.h"
#include "platform/memory.h"
#include "services/alerts.h"
#include "services/folders.h"
#include "services/log.h"
#include "services/record_file.h"
#include "services/record_notes.h"
#include "services/res_access.h"
#include "toolkit/handle_array.h"
#include "tools/material/material_notes.h"

namespace fs = std::filesystem;

namespace {

// Null while closed. OpenMaterialDB sets it only after the file has passed its checks and any
// upgrade, so the functions below do not meet a half-opened database.
RecordFile* gDB = nullptr;
// A count and not a flag because operations nest: DeleteFamily calls DeleteAlloy, and purging has
// to stay off until the outer one ends.
int16_t gBusy = 0;

// Every operation holds the counter, so that the low-memory hook leaves the lists alone.
struct Busy {
  Busy() { ++gBusy; }
  ~Busy() { --gBusy; }
};

std::string IndString(int16_t list, int16_t index, const char* fallback) {
  // Zeroed first, so a string that is not delivered reads as empty and gives the fallback.
  char s[256] = {};
  getlocalresstr(s, list, index);
  return s[0] ? std::string(s) : std::string(fallback);
}

// DatabaseOfType has already limited the names OpenMaterialDB passes on, so anything but VIDO is a
// MATERIAL file there.
uint32_t MaskOf(const std::string& name) { return name == "VIDO" ? kVidoFileMask : kMaterialFileMask; }

// The file's type when it is a record database of one of `types`.
bool DatabaseOfType(const std::string& path, std::initializer_list<const char*> types, std::string* type) {
  // *type is written only on a match.
  std::string name;
  if (!fs::exists(path) || !PeekRecordFileName(path, &name)) return false;
  for (const char* t : types)
    if (name == t) {
      *type = name;
      return true;
    }
  return false;
}

// The preferred location: the folder and name of the remembered slot, empty when none.
std::string PreferredFile() {
  trFileLoc loc{};
  if (GetFileLoc(refnums.userDefaultsRefNum, kMaterialFileSlot, &loc) != noErr || loc.name[0] == 0) return {};
  // The folder may fill its field without a zero, hence the bounded scan. A missing slash is
  // added, so /data and /data/ lead to the same path.
  std::string folder(loc.folder, strnlen(loc.folder, sizeof loc.folder));
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder + std::string(reinterpret_cast<const char*>(loc.name + 1), loc.name[0]);
}

// A file in the way of the new database is kept under a backup name first.
bool KeepAside(const std::string& path) {
  std::error_code ec;
  if (!fs::exists(path, ec)) return true;
  std::string backup = path + ".bak";
  // Tries .bak, then .bak1, .bak2 and so on until a name is free, so that earlier backups are
  // kept.
  for (int n = 1; fs::exists(backup, ec); ++n) backup = path + ".bak" + std::to_string(n);
  fs::rename(path, backup, ec);
  // The false answer stops CreateNew from creating a database where the old file still lies.
  if (ec) {
    KvLogInfo("material database: %s is not a usable database and cannot be kept aside (%s)", path.c_str(),
              ec.message().c_str());
    return false;
  }
  KvLogInfo("material database: %s is not a usable database; it is kept as %s", path.c_str(), backup.c_str());
  return true;
}

RecordFile* CreateNew(const std::string& folder) {
  // The name is appended as it is, so folder must end with a slash.
  const std::string path = folder + kMaterialFileName;
  if (!KeepAside(path)) return nullptr;
  return CreateRecordFile(path, kMaterialDataVersion, 1, "MATERIAL", kMaterialFileMask);
}

// A negative record number, such as the -1 of a failed lookup, gives null just as a closed
// database does, so a failure carries through a chain of lookups.
Handle List(int16_t record) { return gDB && record >= 0 ? GetRecordData(gDB, record) : nullptr; }
// The family list is found by its type; alloy, row and note lists are found through the numbers
// stored in their parents.
int16_t FamilyRecord() { return gDB ? FindRecordOfType(gDB, kFamilyListType) : -1; }
Handle Families() { return List(FamilyRecord()); }

bool Family(int16_t family, MaterialFamily* out) { return HandleArrayGetItem(Families(), family, out); }
int16_t AlloyRecordOf(int16_t family) {
  MaterialFamily f{};
  return Family(family, &f) ? int16_t(f.dataRecord) : int16_t(-1);
}
bool Alloy(int16_t family, int16_t alloy, MaterialAlloy* out) {
  const int16_t r = AlloyRecordOf(family);
  return r >= 0 && HandleArrayGetItem(List(r), alloy, out);
}

// by is a difference in bytes, negative when a line was removed. The dirty mark also keeps
// PurgeMaterialLists from releasing the edited list.
void Grow(int16_t record, int32_t by) {
  SetRecordSize(gDB, record, GetRecordSize(gDB, record) + by);
  SetRecordDirty(gDB, record, true);
}

// Replaces an alloy in place and keeps its list's size equal to its lines.
void PutAlloy(int16_t family, int16_t alloy, const MaterialAlloy& before, const MaterialAlloy& after) {
  const int16_t r = AlloyRecordOf(family);
  HandleArraySetItem(List(r), alloy, &after);
  // Lines vary in length with their texts, so both versions are needed: with 60 bytes before and
  // 75 after, the record grows by 15.
  Grow(r, AlloyLineLength(after) - AlloyLineLength(before));
}

void FreeList(int16_t record) {
  RecordEntry* e = GetRecordEntry(gDB, record);
  if (!e) return;
  // The data are released while the number still names this record.
  ReleaseRecordData(gDB, record);
  FreeRecord(gDB, record);
}

}  // namespace

// Lets a caller hold the same counter across several calls, so that no list is purged between
// them.
MaterialDBBusyScope::MaterialDBBusyScope() { ++gBusy; }
MaterialDBBusyScope::~MaterialDBBusyScope() { --gBusy; }

std::string MaterialFolder() {
  char buf[1024];
  // An empty answer means the folder is not available, and OpenMaterialDB then gives up.
  return qv_GetFolderPath(7, buf, int32_t(sizeof buf)) == 0 ? std::string(buf) : std::string();
}

std::string MaterialFileFolder() {
  // The open file's own folder comes first, since a remembered database may lie outside the
  // standard material folder.
  std::string file = gDB ? gDB->path : PreferredFile();
  if (file.empty()) return MaterialFolder();
  const size_t cut = file.rfind('/');
  // Keeps the slash, as callers append names directly: /data/x.dat gives /data/.
  return cut == std::string::npos ? MaterialFolder() : file.substr(0, cut + 1);
}

RecordFile* MaterialDB() { return gDB; }

bool OpenMaterialDB() {
  Busy busy;
  // An open database is kept as it is; loading it again takes ReopenMaterialDB.
  if (gDB) return true;
  const std::string folder = MaterialFolder();
  if (folder.empty()) return false;
  std::string type;
  std::string path = PreferredFile();
  // The remembered file is accepted only as VIDO. A MATERIAL file can be found only by the folder
  // search below, which tries the cutting-data name first.
  if (path.empty() || !DatabaseOfType(path, {"VIDO"}, &type)) {
    path.clear();
    for (const char* name : {kCuttingDataFileName, kMaterialFileName})
      if (DatabaseOfType(folder + name, {"VIDO", "MATERIAL"}, &type)) {
        path = folder + name;
        break;
      }
  }
  RecordFile* file = nullptr;
  if (path.empty()) {
    // An empty file of the name is no database and holds nothing: it is replaced, and the
    // remembered location stays as it is.
    std::error_code ec;
    const std::string own = folder + kMaterialFileName;
    const bool empty = fs::is_regular_file(own, ec) && fs::file_size(own, ec) == 0;
    if (empty) fs::remove(own, ec);
    // Another file that still has the name is moved aside by CreateNew; an empty one was removed
    // above.
    file = CreateNew(folder);
    if (!file) return false;
    // The next opening starts from the defaults, which name the cutting-data file.
    if (!empty) SaveFileLoc(refnums.userDefaultsRefNum, kMaterialFileSlot, folder.c_str(), kCuttingDataFileName);
  } else {
    file = OpenRecordFile(path, MaskOf(type));
    if (!file || file->state == 0) {
      // Its header read but the file does not: it holds data, so nothing is created over it.
      KvLogInfo("material database: %s cannot be read", path.c_str());
      CloseRecordFile(file);
      return false;
    }
  }
  // Version 2 and older are refused, while version 3 up to the one before the current goes on to
  // the upgrade. As gDB is not set yet, a refusal leaves no database open.
  if (file->dataVersion <= 2) {
    KvLogInfo("material database: %s is of version %d, too old to be read", file->path.c_str(), int(file->dataVersion));
    CloseRecordFile(file);
    return false;
  }
  RegisterMaterialListKinds(file);
  if (file->dataVersion < kMaterialDataVersion) {
    UpgradeRecords(file, kMaterialDataVersion);
    file->modified = 1;
  }
  gDB = file;
  return true;
}

void CloseMaterialDB() {
  if (!gDB) return;
  RecordFile* file = gDB;
  // Cleared before the file is closed, so a purge that happens during the close finds no database
  // and leaves its entries alone.
  gDB = nullptr;
  CloseRecordFile(file);
}

bool ReopenMaterialDB() {
  CloseMaterialDB();
  return OpenMaterialDB();
}

int32_t PurgeMaterialLists(Handle keep) {
  // While an operation runs nothing is freed, since it may hold handles into these lists.
  if (gBusy != 0 || !gDB) return 0;
  int32_t freed = 0;
  for (RecordEntry& e : gDB->entries) {
    // A dirty list holds edits that releasing it would lose, and keep is a list the caller still
    // needs.
    if (!e.data || e.dirty || e.data == keep || e.length <= 0) continue;
    // The record number is the entry's position in the vector, found by pointer difference: the
    // third entry gives 2.
    freed += ReleaseRecordData(gDB, int16_t(&e - gDB->entries.data()));
  }
  return freed;
}

int16_t CountFamilies() {
  Busy busy;
  return int16_t(HandleArrayCount(Families()));
}

int16_t FindFamily(const std::string& name) {
  Busy busy;
  // The search compares whole family records, so the name is placed in an otherwise blank one.
  MaterialFamily key{};
  SetFieldText(key.name, 30, name);
  return int16_t(HandleArraySearch(Families(), &key, &CompareFamilies));
}

int16_t AddFamily(const std::string& name) {
  Busy busy;
  if (!gDB) return -1;
  int16_t list = FamilyRecord();
  // The family list itself is created along with the first family.
  if (list < 0) list = NewRecord(gDB, kFamilyListType);
  const int16_t alloys = NewRecord(gDB, kAlloyListType);
  if (list < 0 || alloys < 0 || !List(list)) return -1;
  MaterialFamily f{};
  SetFieldText(f.name, 30, name);
  // The family gets its alloy list's number before it is inserted, because the list stores the
  // record as it is at that moment.
  f.dataRecord = alloys;
  // Inserting in order moves the families behind it up by one, so indices fetched earlier may now
  // name a different family.
  const int32_t at = HandleArrayInsertSorted(List(list), &f, &CompareFamilies);
  if (at < 0) return -1;
  Grow(list, FamilyLineLength(f));
  return int16_t(at);
}

int16_t RenameFamily(int16_t family, const std::string& name) {
  Busy busy;
  MaterialFamily f{};
  if (!Family(family, &f)) return -1;
  const int16_t list = FamilyRecord();
  // Taken out and inserted again because the new name may sort elsewhere. The copy in f keeps
  // dataRecord, so the alloys stay with the family. Renaming the first of three families to a name
  // that sorts last returns 2.
  HandleArrayDelete(List(list), family);
  // Must use f before its name changes: the old line's length is taken off here and the new one's
  // is added after the insertion.
  Grow(list, -FamilyLineLength(f));
  SetFieldText(f.name, 30, name);
  const int32_t at = HandleArrayInsertSorted(List(list), &f, &CompareFamilies);
  Grow(list, FamilyLineLength(f));
  return int16_t(at);
}

// Works from the bottom up. Alloy 0 is deleted until none is left, as each deletion moves the next
// one to position 0, and this also frees the records of their rows and notes. Then the family's
// line and its alloy list go.
bool DeleteFamily(int16_t family) {
  Busy busy;
  MaterialFamily f{};
  if (!Family(family, &f)) return false;
  while (CountAlloys(family) > 0) DeleteAlloy(family, 0);
  const int16_t list = FamilyRecord();
  HandleArrayDelete(List(list), family);
  Grow(list, -FamilyLineLength(f));
  // f was copied before the line was deleted, so it still holds the list's number.
  FreeList(f.dataRecord);
  return true;
}

bool GetFamily(int16_t family, MaterialFamily* out) {
  Busy busy;
  return Family(family, out);
}

// *out is changed only when the family exists.
bool GetFamilyName(int16_t family, std::string* out) {
  MaterialFamily f{};
  if (!GetFamily(family, &f)) return false;
  *out = FieldText(f.name, 30);
  return true;
}

int16_t CountAlloys(int16_t family) {
  Busy busy;
  return int16_t(HandleArrayCount(List(AlloyRecordOf(family))));
}

int16_t FindAlloy(int16_t family, const std::string& name) {
  Busy busy;
  MaterialAlloy key{};
  SetFieldText(key.name, 30, name);
  const int16_t r = AlloyRecordOf(family);
  return r < 0 ? int16_t(-1) : int16_t(HandleArraySearch(List(r), &key, &CompareAlloys));
}

int16_t AddAlloy(int16_t family, const std::string& name) {
  Busy busy;
  const int16_t r = AlloyRecordOf(family);
  if (r < 0 || !List(r)) return -1;
  // The row list is made before the alloy is inserted, so that the stored alloy names an existing
  // record.
  const int16_t rows = NewRecord(gDB, kRowListType);
  if (rows < 0) return -1;
  MaterialAlloy a{};
  SetFieldText(a.name, 30, name);
  SetFieldText(a.description, 256, IndString(8, 1, "No comment"));
  a.dataSection = rows;
  // -1 means no notes; InsertEntryNote creates the note list with the first note.
  a.extraSection = -1;
  const int32_t at = HandleArrayInsertSorted(List(r), &a, &CompareAlloys);
  if (at < 0) return -1;
  Grow(r, AlloyLineLength(a));
  return int16_t(at);
}

int16_t RenameAlloy(int16_t family, int16_t alloy, const std::string& name) {
  Busy busy;
  MaterialAlloy a{};
  if (!Alloy(family, alloy, &a)) return -1;
  const int16_t r = AlloyRecordOf(family);
  // As with families, the alloy moves to where its new name sorts. The copy carries its comment
  // and the numbers of its rows and notes along.
  HandleArrayDelete(List(r), alloy);
  Grow(r, -AlloyLineLength(a));
  SetFieldText(a.name, 30, name);
  const int32_t at = HandleArrayInsertSorted(List(r), &a, &CompareAlloys);
  Grow(r, AlloyLineLength(a));
  return int16_t(at);
}

bool DeleteAlloy(int16_t family, int16_t alloy) {
  Busy busy;
  MaterialAlloy a{};
  if (!Alloy(family, alloy, &a)) return false;
  // The alloy's line is what leads to these records; if they were not freed with it, they would
  // stay in the file unreachable.
  FreeList(a.dataSection);
  if (a.extraSection != -1) FreeList(a.extraSection);
  const int16_t r = AlloyRecordOf(family);
  HandleArrayDelete(List(r), alloy);
  Grow(r, -AlloyLineLength(a));
  return true;
}

bool GetAlloy(int16_t family, int16_t alloy, MaterialAlloy* out) {
  Busy busy;
  return Alloy(family, alloy, out);
}

bool GetAlloyName(int16_t family, int16_t alloy, std::string* out) {
  MaterialAlloy a{};
  if (!GetAlloy(family, alloy, &a)) return false;
  *out = FieldText(a.name, 30);
  return true;
}

bool GetAlloyComment(int16_t family, int16_t alloy, std::string* out) {
  MaterialAlloy a{};
  if (!GetAlloy(family, alloy, &a)) return false;
  *out = FieldText(a.description, 256);
  return true;
}

bool SetAlloyComment(int16_t family, int16_t alloy, const std::string& text) {
  Busy busy;
  MaterialAlloy a{};
  if (!Alloy(family, alloy, &a)) return false;
  // PutAlloy needs both versions to work out the change in size. The name is the same, so the
  // alloy keeps its index.
  MaterialAlloy b = a;
  SetFieldText(b.description, 256, text);
  PutAlloy(family, alloy, a, b);
  return true;
}

int16_t CountRows(int16_t family, int16_t alloy) {
  Busy busy;
  MaterialAlloy a{};
  return Alloy(family, alloy, &a) ? int16_t(HandleArrayCount(List(a.dataSection))) : int16_t(0);
}

bool GetCuttingDataRow(int16_t family, int16_t alloy, int16_t row, CuttingDataRow* out) {
  Busy busy;
  MaterialAlloy a{};
  return Alloy(family, alloy, &a) && HandleArrayGetItem(List(a.dataSection), row, out);
}

bool ShiftEntryNotes(int16_t family, int16_t alloy, int16_t entry) {
  Busy busy;
  MaterialAlloy a{};
  if (!Alloy(family, alloy, &a) || a.extraSection == -1 || !List(a.extraSection)) return false;
  // Notes refer to rows by position, so they have to follow when a row is inserted: with entry 2,
  // a note on row 4 becomes one on row 5. The shift answers the list's new size.
  SetRecordSize(gDB, a.extraSection, ShiftRowComments(List(a.extraSection), entry, 1));
  SetRecordDirty(gDB, a.extraSection, true);
  return true;
}

bool InsertEntryNote(int16_t family, int16_t alloy, int16_t entry, const std::string& text) {
  Busy busy;
  MaterialAlloy a{};
  if (!Alloy(family, alloy, &a)) return false;
  // Has to come before the new note goes in, or that note would be shifted as well. It also runs
  // for an empty text, because the rows have moved all the same.
  ShiftEntryNotes(family, alloy, entry);
  if (text.empty()) return true;
  if (a.extraSection == -1) {
    const int16_t notes = NewRecord(gDB, kNoteListType);
    if (notes < 0 || !List(notes)) return false;
    MaterialAlloy b = a;
    b.extraSection = notes;
    // The new list's number is stored in the alloy at once; a is then updated too, since the steps
    // below read it.
    PutAlloy(family, alloy, a, b);
    a = b;
  }
  RowComment c{};
  c.row = entry;
  SetFieldText(c.text, 50, text);
  Handle list = List(a.extraSection);
  if (!list || HandleArrayInsertSorted(list, &c, &CompareRowComments) < 0) return false;
  // Takes the size from the whole list, because the shift and the insertion both changed it.
  SetRecordSize(gDB, a.extraSection, RowCommentListLength(list));
  SetRecordDirty(gDB, a.extraSection, true);
  return true;
}

bool DeleteEntryNote(int16_t family, int16_t alloy, int16_t entry) {
  Busy busy;
  MaterialAlloy a{};
  if (!Alloy(family, alloy, &a) || a.extraSection == -1 || !List(a.extraSection)) return false;
  Handle notes = List(a.extraSection);
  RowComment key{};
  key.row = entry;
  const int16_t found = HandleArraySearch(notes, &key, &CompareRowComments);
  // When the last note goes, its record is freed and the alloy returns to -1, so the next note
  // starts a new list. No other notes remain to be shifted.
  if (found >= 0 && HandleArrayCount(notes) == 1) {
    FreeList(a.extraSection);
    MaterialAlloy b = a;
    b.extraSection = -1;
    PutAlloy(family, alloy, a, b);
    return true;
  }
  if (found >= 0) HandleArrayDelete(notes, found);
  // Later notes move down even when the deleted row had none: removing row 2 turns a note on row 5
  // into one on row 4.
  SetRecordSize(gDB, a.extraSection, ShiftRowComments(notes, entry, -1));
  SetRecordDirty(gDB, a.extraSection, true);
  return true;
}

std::string GetEntryNote(int16_t family, int16_t alloy, int16_t entry, const CuttingDataRow& row) {
  Busy busy;
  MaterialAlloy a{};
  // The row's own flag comes first: a note stored for a row whose flag is zero is not returned.
  if (!row.commentFlag || family == -1 || alloy == -1 || entry == -1 || !Alloy(family, alloy, &a) ||
      a.extraSection == -1)
    return {};
  return FindRowComment(List(a.extraSection), entry);
}

int16_t AddCuttingDataRow(int16_t family, int16_t alloy, const CuttingDataRow& row, const std::string& comment) {
  Busy busy;
  MaterialAlloy a{};
  if (!Alloy(family, alloy, &a) || !List(a.dataSection)) return -1;
  const int32_t at = HandleArrayInsertSorted(List(a.dataSection), &row, &CompareCuttingDataRows);
  if (at < 0) return -1;
  Grow(a.dataSection, int32_t(sizeof(CuttingDataRow)));
  // Called even without a comment, so that existing notes move past the new row. The row's
  // commentFlag is stored as given, so the caller must have set it for GetEntryNote to return the
  // note.
  InsertEntryNote(family, alloy, int16_t(at), comment);
  return int16_t(at);
}

bool DeleteCuttingDataRow(int16_t family, int16_t alloy, int16_t row) {
  Busy busy;
  MaterialAlloy a{};
  if (!Alloy(family, alloy, &a) || row < 0 || row >= int16_t(HandleArrayCount(List(a.dataSection)))) return false;
  // Removes the row's note and moves the later ones down, keeping notes and rows in step.
  DeleteEntryNote(family, alloy, row);
  HandleArrayDelete(List(a.dataSection), row);
  Grow(a.dataSection, -int32_t(sizeof(CuttingDataRow)));
  return true;
}

int16_t ReplaceCuttingDataRow(int16_t family, int16_t alloy, int16_t row, const CuttingDataRow& replacement,
                              const std::string& comment) {
  Busy busy;
  // Deleting and adding again puts the row where its new values sort, so the returned index may
  // differ from row. The old note goes too; comment has to carry any text that is to remain.
  if (!DeleteCuttingDataRow(family, alloy, row)) return -1;
  return AddCuttingDataRow(family, alloy, replacement, comment);
}

std::string GetRowComment(int16_t family, int16_t alloy, int16_t row) {
  Busy busy;
  CuttingDataRow r{};
  if (!GetCuttingDataRow(family, alloy, row, &r)) return {};
  return GetEntryNote(family, alloy, row, r);
}

namespace {
void MissingAlert(const std::string& text, int16_t index) {
  const std::string n = std::to_string(int(index));
  OK_Alert(text.c_str(), n.c_str());
}
}  // namespace

bool GetFamilyOrAlert(int16_t family, MaterialFamily* out) {
  // The top-bit test turns negative indices away without a lookup: -1 is 0xFFFF as an unsigned
  // value.
  if (!(uint16_t(family) & 0x8000u) && GetFamily(family, out)) return true;
  MissingAlert(IndString(911, 12, "Could not find material family "), family);
  return false;
}

bool GetAlloyOrAlert(int16_t family, int16_t alloy, MaterialAlloy* out) {
  if (!(uint16_t(alloy) & 0x8000u) && GetAlloy(family, alloy, out)) return true;
  MissingAlert("Could not find alloy ", alloy);
  return false;
}

bool GetCuttingDataRowOrAlert(int16_t family, int16_t alloy, int16_t row, CuttingDataRow* out) {
  if (GetCuttingDataRow(family, alloy, row, out)) return true;
  MissingAlert("Could not find material ", row);
  return false;
}

void DefaultMaterialEntry(std::string* family, std::string* alloy, CuttingDataRow* row) {
  *family = IndString(11, 1, "");
  *alloy = IndString(11, 2, "");
  *row = CuttingDataRow{};
  struct Field {
    char* at;
    size_t width;
  } fields[] = {{row->hardness, 12}, {row->label2, 10},   {row->kind, 3},  {row->depth, 8},
                {row->toolMaterial, 3}, {row->diameter, 7}, {row->speed, 5}, {row->chipLoad, 6}};
  // Field i takes string 3 + i, so the order of the table matters: i = 0 puts string 3 into the
  // hardness and i = 7 puts string 10 into the chip load. A missing string leaves its field empty.
  for (int16_t i = 0; i < 8; ++i) SetFieldText(fields[i].at, fields[i].width, IndString(11, int16_t(3 + i), ""));
}

void ForEachFamily(FamilyVisit visit, void* context) {
  Busy busy;
  // The count is read afresh on each pass, so the loop follows a list that visit changes. The busy
  // counter is held during the visits as well.
  for (int16_t i = 0; i < CountFamilies(); ++i) {
    MaterialFamily f{};
    if (Family(i, &f)) visit(i, FieldText(f.name, 30), context);
  }
}

void ForEachAlloy(int16_t family, AlloyVisit visit, void* context) {
  Busy busy;
  // The visitor gets a reference to a local copy, valid only during the call; changes have to go
  // through the editing functions.
  for (int16_t i = 0; i < CountAlloys(family); ++i) {
    MaterialAlloy a{};
    if (Alloy(family, i, &a)) visit(i, a, context);
  }
}

void ForEachRow(int16_t family, int16_t alloy, RowVisit visit, void* context) {
  Busy busy;
  for (int16_t i = 0; i < CountRows(family, alloy); ++i) {
    CuttingDataRow r{};
    if (GetCuttingDataRow(family, alloy, i, &r)) visit(i, r, context);
  }
}

bool SetAlloyRecord(int16_t family, int16_t alloy, const MaterialAlloy& record) {
  Busy busy;
  const int16_t r = AlloyRecordOf(family);
  // The position is checked before the write, as the record goes in place without sorting. It must
  // therefore carry a name that sorts at the same position; changing the name is RenameAlloy's
  // task.
  if (r < 0 || alloy < 0 || alloy >= int16_t(HandleArrayCount(List(r)))) return false;
  HandleArraySetItem(List(r), alloy, &record);
  return true;
}
