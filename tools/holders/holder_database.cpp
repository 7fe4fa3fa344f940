/*
 * Opens the database module with dlopen, looks its functions up by name for each query, and turns
 * their answers into holder, back-end and insert data for the rest of the program. Mill and lathe
 * list queries empty their registry list before asking, so a failed load leaves an empty list and
 * not an old one. Once the module reports the database ready, hooks are installed through which
 * the lathe tool class and the tool keys reach these lookups; closing takes them out again.
 * Loading mill holders also picks one and may apply it to the current tool, so that query has
 * effects beyond the registry.
 */
#include "tools/holders/holder_database.h"

#include "tools/holders/holder_outlines.h"
#include "tools/holders/lathe_holder_data.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/cursors.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"
#include "services/folders.h"
#include "services/alerts.h"
#include "services/log.h"
#include "tools/catalogue/insert_catalogue.h"
#include "tools/classes/tool_services.h"
#include "tools/classes/tool_types.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/keys/tool_info.h"
#include "tools/keys/tool_info_keys.h"
#include "tools/part/tool_events.h"
#include "toolkit/items/item_real.h"
#include "geometry/machine_def_seam.h"

namespace {

constexpr const char* kModuleName = "TapData2.so";
constexpr const char* kDatabaseName = "tapdata.sdf";
constexpr const char* kLatheTable = "LATHE_HOLDERS";

// Every call hands the module a private copy of the path, never the kept string itself.
struct PathBuffer256 {
  char text[256] = {};
  explicit PathBuffer256(const std::string& path) {
    // At most 255 bytes are copied into the zeroed array, so the last byte stays 0 and the text is
    // terminated for any path length.
    std::memcpy(text, path.data(), std::min<size_t>(path.size(), 255));
  }
};

// Looks one module function up by name, giving null when no module is loaded or the name is
// missing, so callers test the result before calling. The cast checks nothing: Fn must match the
// module's function exactly, including the width of flags, which some entries take as int32_t and
// others as uint8_t.
template <typename Fn>
Fn Entry(const char* name) {
  const HolderDatabase& db = GetHolderDatabase();
  if (!db.module) return nullptr;
  return reinterpret_cast<Fn>(dlsym(db.module, name));
}

bool PartInches() { return QVTools::GetPartUnits() == QVTools::kToolInch; }

// A module's count is believed only as far as the registry or container holds records.
int32_t CheckedCount(const char* entry, int32_t answered, int32_t held) {
  // The inner max keeps the upper bound from falling below 0, which std::clamp requires. With 12
  // answered and 10 held the result is 10; with -1 answered and 0 held it is 0. Both cases are
  // logged.
  const int32_t count = std::clamp(answered, 0, std::max(held, 0));
  if (count != answered) {
    KvLogInfo("holder database: %s answered %d records but delivered %d", entry, answered, held);
  }
  return count;
}

// The gauge offsets of the back-end kinds, in inches (kind 25: no back-end).
constexpr double kGaugeInches[33] = {
    0.8661417322834646, 0.9448818897637796, 1.062992125984252,  1.299212598425197,
    1.4960629921259843, 1.8897637795275593, 0.752,              0.752,
    0.752,              0.752,              0.752,              0.752,
    0.751968503937008,  0.751968503937008,  0.751968503937008,  0.751968503937008,
    0.7874015748031497, 0.7874015748031497, 1.0236220472440944, 1.0236220472440944,
    1.0236220472440944, 0.3779527559055118, 0.4566929133858268, 0.5196850393700787,
    0.5984251968503937, 0.0,                0.9133858267716536, 0.9133858267716536,
    0.4724409448818898, 0.07874015748031496, 0.8677165354330709, 0.9448818897637796,
    0.8582677165354331};
// Filled at start-up; a constant table until then, so that no caller sees it empty.
int32_t gCurHolderIndex = -1;

double gGaugeOffsets[33] = {
    kGaugeInches[0],  kGaugeInches[1],  kGaugeInches[2],  kGaugeInches[3],  kGaugeInches[4],
    kGaugeInches[5],  kGaugeInches[6],  kGaugeInches[7],  kGaugeInches[8],  kGaugeInches[9],
    kGaugeInches[10], kGaugeInches[11], kGaugeInches[12], kGaugeInches[13], kGaugeInches[14],
    kGaugeInches[15], kGaugeInches[16], kGaugeInches[17], kGaugeInches[18], kGaugeInches[19],
    kGaugeInches[20], kGaugeInches[21], kGaugeInches[22], kGaugeInches[23], kGaugeInches[24],
    kGaugeInches[25], kGaugeInches[26], kGaugeInches[27], kGaugeInches[28], kGaugeInches[29],
    kGaugeInches[30], kGaugeInches[31], kGaugeInches[32]};

// The lookups the lathe tool class makes go through the bridge once the database is ready.
bool LatheHolderFromDB(double id, LatheHolderRecord* out) {
  tLTHolder h;
  if (LookupLatheHolderRecord(id, &h, nullptr) == 0) return false;
  out->insertAngle = h.insertAngle;
  out->cutDir = h.cutDir;
  out->maxPlungeAngle = h.maxPlungeAngle;
  out->gageTipRad = h.gageTipRad;
  out->useObtuse = h.useObtuse != 0;
  out->includedAngle = h.includedAngle;
  out->fDim = h.fDim;
  out->shank = h.shankSize;
  return true;
}

// Runs the query for its effect on the registry, then appends the ids found there. The returned
// count is not used, since the registry itself bounds the loop; ids already in the vector are
// kept.
void FindFromDB(int32_t choice, int32_t kind, int32_t size, double shank, int32_t dir,
                double tol, std::vector<double>* ids) {
  LoadDBLatheHolders(choice, kind, size, shank, dir, tol);
  const CTlHolder& registry = CTlHolder::instance();
  for (int32_t i = 0; i < registry.num_lholders(); ++i) ids->push_back(registry.get_lholder_id(i));
}

// Key 229: the length at byte 76 of the lathe holder's record, inches.
bool LatheHolderLengthKey(double id, double* inches) {
  tLTHolder h;
  // Here 0 means not found, whereas GetDBMillHolder returns 0 for success; the two tests look
  // opposite for that reason.
  if (GetDBLatheHolder(id, &h, nullptr) == 0) return false;
  *inches = h.length;
  return true;
}

// Keys 257 and 258: the largest of D1 to D4 and L1 + ... + L6, in the part's units.
bool MillHolderSizesKey(double id, double* maxDiameter, double* length) {
  tlHolder h;
  // The record is requested in the part's units, so the sizes below need no conversion. The id
  // arrives as a double and loses any fraction in the cast.
  if (GetDBMillHolder(static_cast<int32_t>(id), &h, PartInches()) != 0) return false;
  *maxDiameter = std::max({h.D1, h.D2, h.D3, h.D4});
  *length = h.L1 + h.L2 + h.L3 + h.L4 + h.L5 + h.L6;
  return true;
}

// The container argument goes unused because LoadLatheInsertRecs fills the InsertRecordContainer
// singleton itself.
int32_t InsertsFromDB(QVTools::InsertRecordContainer& /*container*/, int32_t latheType) {
  return LoadLatheInsertRecs(latheType);
}

}  // namespace

// The one database state of the program, built on the first call. Entry and the queries read this
// object and take no database parameter.
HolderDatabase& GetHolderDatabase() {
  static HolderDatabase db;
  return db;
}

// Each failure returns with ready still 0 and no hooks installed, so the queries then give their
// not-ready answers. Symbols are looked up through GetHolderDatabase(), so db has to be that
// object. The module may stay loaded after a failure; the next close frees it.
void OpenHolderDatabaseFrom(HolderDatabase& db, const std::string& modulePath,
                            const std::string& folder) {
  // Closing first removes the hooks, the cached records and the module of an earlier open, so
  // opening twice does not leave a handle behind.
  CloseHolderDatabase(db);
  db.path.clear();
  const std::string path = folder + kDatabaseName;
  db.module = dlopen(modulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!db.module) {
    KvLogInfo("holder database not available: %s", dlerror());
    return;
  }
  // 255 bytes is the longest path that fits PathBuffer256 with its terminator. A path of 256 bytes
  // is turned down here, leaving db.path empty.
  if (path.size() > 255) {
    // Cut, the path could name another file.
    KvLogInfo("holder database not available: its path is longer than 255 bytes: %s",
              path.c_str());
    return;
  }
  db.path = path;
  auto isReady = Entry<int32_t (*)(char*)>("IsDBReady");
  if (!isReady) {
    KvLogInfo("holder database not available: the module has no \"IsDBReady\"");
    return;
  }
  PathBuffer256 buf(db.path);
  db.ready = isReady(buf.text);
  if (db.ready == 0) {
    // The module is told the buffer is one byte shorter than it is, which leaves the last zero
    // byte as terminator. Without the entry point, or with an empty answer, the fixed text is
    // logged.
    char why[512] = {};
    if (auto err = Entry<int32_t (*)(char*, int32_t)>("GetDBError")) err(why, sizeof why - 1);
    KvLogInfo("holder database not available: %s", why[0] ? why : "the module refused it");
    return;
  }
  // Hooks go in only now that the database has answered ready; CloseHolderDatabase relies on this
  // when it uses ready to decide whether there are hooks to remove.
  HolderDBHooks hooks;
  hooks.getLatheHolder = &LatheHolderFromDB;
  hooks.findLatheHolders = &FindFromDB;
  hooks.latheHolderLength = &CalcDBLatheHolderLen;
  SetHolderDBHooks(hooks);
  QVTools::SetLatheInsertSource(&InsertsFromDB);
  // The present key hooks are read, three of them changed and the set written back, so that key
  // hooks installed elsewhere survive.
  ToolKeyHooks keys = GetToolKeyHooks();
  keys.latheHolderLength = &LatheHolderLengthKey;
  keys.millHolderSizes = &MillHolderSizesKey;
  keys.millHolderInfoText = &GetMillHolderInfoText;
  SetToolKeyHooks(keys);
}

void OpenHolderDatabase(HolderDatabase& db) {
  char program[1024] = {};
  char user[1024] = {};
  qv_GetFolderPath(0, program, sizeof program);
  // Without a usable user folder the database is looked for beside the module in the program
  // folder. Both buffers have the same size, so the whole array can be copied.
  if (qv_GetFolderPath(7, user, sizeof user) != 0 || user[0] == 0) {
    std::memcpy(user, program, sizeof user);
  }
  OpenHolderDatabaseFrom(db, std::string(program) + kModuleName, user);
}

// Can be called on a database that was never opened or is already closed: each step then has
// nothing to undo. The hooks are removed and ready is cleared before the module is unloaded, so
// lookups stop reaching for its functions first.
void CloseHolderDatabase(HolderDatabase& db) {
  if (db.ready) {
    SetHolderDBHooks(HolderDBHooks{});
    QVTools::SetLatheInsertSource(nullptr);
    // Only the three hooks set at opening are cleared; the others in the structure are written
    // back as they were.
    ToolKeyHooks keys = GetToolKeyHooks();
    keys.latheHolderLength = nullptr;
    keys.millHolderSizes = nullptr;
    keys.millHolderInfoText = nullptr;
    SetToolKeyHooks(keys);
  }
  db.ready = 0;
  // Records kept from this database say nothing of the next one.
  ClearLatheHolderCache();
  if (db.module) dlclose(db.module);
  db.module = nullptr;
}

bool IsHolderDBReady() { return GetHolderDatabase().ready != 0; }

// ---- Back-end gauge offsets ------------------------------------------------------------------

void InitBackendGaugeOffsets() {
  // Restores the working table from the constants, overwriting any changed entry.
  std::copy(std::begin(kGaugeInches), std::end(kGaugeInches), gGaugeOffsets);
}

// The table holds inches, so a metric result is scaled by 25.4: kind 0 gives 0.8661... inch or 22
// mm. Kind 25 gives 0, the same value as a kind outside the table.
double GetBackendGaugeOffset(int32_t kind, bool metric) {
  if (kind < 0 || kind > 32) return 0;
  return metric ? gGaugeOffsets[kind] * 25.4 : gGaugeOffsets[kind];
}
double GetBackendGaugeOffset(int32_t kind) { return GetBackendGaugeOffset(kind, !PartInches()); }

// Without a current tool, turret group 0 is used to find the back-end.
int32_t GetCurToolBackend() {
  const QVTools::QV_MarskTool* t = QVTools::GetTool(GetCurrentToolNumber());
  return GetTGBackend(t ? t->GetTG() : 0);
}

// ---- Mill holders ----------------------------------------------------------------------------

int32_t LoadDBMillHolders(int32_t frontType, double diameterB, double diameterA, bool inch) {
  CTlHolder& registry = CTlHolder::instance();
  registry.clear_holders();
  if (!IsHolderDBReady()) {
    NoteHolderDBNotAvailable();
    return 0;
  }
  auto fn = Entry<int32_t (*)(char*, const char*, int32_t, double, double, CTlHolder*, int32_t)>(
      "MillRecords");
  if (!fn) return 0;
  PathBuffer256 buf(GetHolderDatabase().path);
  const int32_t answered =
      fn(buf.text, "MILL_HOLDERS", frontType, diameterA, diameterB, &registry, inch ? 1 : 0);
  const int32_t count = CheckedCount("MillRecords", answered, registry.num_holders());
  // A filled list selects the holder the current tool names, or the first entry. An empty list
  // sets the index to -1, so the index does not point at an entry of the previous list.
  if (count > 0) {
    SelectToolHolderMatch(static_cast<int16_t>(GetCurrentToolNumber()));
  } else {
    SetCurHolderIndex(-1, false);
  }
  return count;
}

int32_t GetCurHolderIndex() { return gCurHolderIndex; }

void SetCurHolderIndex(int32_t index, bool quiet) {
  // Stored before the notification, so code reached through OnHolderSelected already sees the new
  // index from GetCurHolderIndex.
  gCurHolderIndex = index;
  if (!quiet) OnHolderSelected(index, false);
}

// With reload the list is loaded again and index is ignored, since the load makes its own
// selection. That selection comes back here with reload false, so the recursion ends after one
// level.
void OnHolderSelected(int32_t index, bool reload) {
  // A closed tool dialog: the choice changes nothing on the tool.
  if (SendToolDialogMessage(kToolDlgIsOpen, 0, nullptr) == 0) return;
  const int32_t current = GetCurrentToolNumber();
  if (reload) {
    const QVTools::QV_MillTool* mill = QVTools::GetMillTool(current);
    if (!mill) return;
    const bool inch = mill->GetUnits() == QVTools::kToolInch;
    // The tool keeps a radius, the query wants a diameter; the same value serves as both
    // diameters.
    const double d = 2 * mill->GetShankRad(false);
    // Reloading selects again, which applies the chosen holder.
    LoadDBMillHolders(mill->GetFrontHolderType(), d, d, inch);
    SendToolDialogMessage(kToolDlgNotice, 0, nullptr);  // kind 0: every field
    return;
  }
  tlHolder rec;
  // An index outside the list, such as -1 for no holder, stops here and leaves the tool as it is.
  if (CTlHolder::instance().retrieve_holder(index, &rec) != 0) return;
  ApplyMillHolderToCurTool(rec);
}

int32_t SelectToolHolderMatch(int16_t tool) {
  const CTlHolder& registry = CTlHolder::instance();
  const double id = GetMTlHolderID(tool);
  // The first entry is the default and -1 stands for an empty list. A match by id replaces it
  // below.
  int32_t index = registry.num_holders() > 0 ? 0 : -1;
  if (id != -1) {
    tlHolder found;
    const int32_t rank = registry.find_holder_match(id, &found);
    // The id of the returned record decides whether there was a match; the rank counts only then.
    // A tool whose holder is not in the list keeps the default entry.
    if (found.id != -1) index = rank;
  }
  SetCurHolderIndex(index, false);
  if (index >= 0) {
    const QVTools::QV_MarskTool* t = QVTools::GetTool(tool);
    const int32_t backend = GetTGBackend(t ? t->GetTG() : 0);
    // Only mill tools take a holder offset; for other tools the selection stands without one.
    if (QVTools::GetMillTool(tool)) SetToolHolderOffset(tool, GetHolderOffset(index, backend, tool));
  }
  return index;
}

// Adds the holder's length, listed in the tool's units, to the back-end offset, which is already
// in the part's units. Only the length is therefore converted. An inch tool with a 4 inch holder
// on back-end kind 0 in a metric part gives 101.6 + 22 = 123.6 mm.
double GetHolderOffset(int32_t index, int32_t backend, int32_t tool) {
  const QVTools::QV_MillTool* mill = QVTools::GetMillTool(tool);
  if (!mill) return 0;
  double length = GetRegisteredHolderLen(index);
  // A missing entry reports -1 as its length; counted as 0 so that it does not shorten the
  // back-end offset.
  if (length < 0) length = 0;
  const bool toolInches = mill->GetUnits() == QVTools::kToolInch;
  if (toolInches != PartInches()) length = PartInches() ? length / 25.4 : length * 25.4;
  return length + GetBackendGaugeOffset(backend);
}

int32_t GetDBMillHolder(int32_t id, tlHolder* out, bool inch) {
  if (!IsHolderDBReady()) {
    NoteHolderDBNotAvailable();
    return -2;
  }
  auto fn = Entry<int32_t (*)(char*, int32_t, tlHolder*, uint8_t)>("SingleMillRecord");
  if (!fn || !out) return -1;
  PathBuffer256 buf(GetHolderDatabase().path);
  // The module answers above 0 when it found the record; this turns that into 0 for success and -1
  // for anything else.
  return fn(buf.text, id, out, inch ? 1 : 0) > 0 ? 0 : -1;
}

// When the database is not ready or lacks the entry point, out is left as it was, so the caller
// must set its id to -1 beforehand to recognise a missing record.
void GetDBMillBackend(MillBackendRecord* out, int32_t kindPlus1, bool inch) {
  if (!out) return;
  if (!IsHolderDBReady()) {
    NoteHolderDBNotAvailable();
    return;
  }
  auto fn = Entry<int32_t (*)(char*, const char*, void*, int32_t, int32_t)>("MillBackend");
  if (!fn) return;
  PathBuffer256 buf(GetHolderDatabase().path);
  fn(buf.text, "MILL_BACKENDS", out, kindPlus1, inch ? 1 : 0);
}

namespace {
// Whether the tool is in inches; a tool number without a tool falls back to the part's unit.
bool ToolInches(int32_t tool) {
  const QVTools::QV_MarskTool* t = QVTools::GetTool(tool);
  return t ? t->GetUnits() == QVTools::kToolInch : PartInches();
}
}  // namespace

void GetToolBackendRec(MillBackendRecord* out, int32_t tool) {
  if (!out) return;
  if (tool == -1) tool = GetCurrentToolNumber();
  const QVTools::QV_MarskTool* t = QVTools::GetTool(tool);
  const int32_t kind = GetTGBackend(t ? t->GetTG() : 0);
  // Set before any return or query, so a reused record cannot pass off an earlier back-end as this
  // one's. The module counts back-ends from 1, hence kind + 1 below: kind 0 asks for record 1.
  out->id = -1;
  if (kind == 25) return;
  GetDBMillBackend(out, kind + 1, ToolInches(tool));
}

bool GetToolBackendSize(int32_t tool, double* diameter, double* height) {
  if (!diameter || !height) return false;
  *diameter = 0;
  *height = 0;
  MillBackendRecord rec;
  GetToolBackendRec(&rec, tool);
  if (rec.id == -1) return false;
  double d = 0, h = 0;
  // The record is packed: its values are read one by one, never bound by reference.
  for (int i = 0; i < 5; ++i) {
    const double e = rec.E[i];
    if (e > d) d = e;
  }
  for (int i = 0; i < 9; ++i) h += rec.M[i];
  const bool toolInches = ToolInches(tool);
  // The record is in the tool's units and the results are wanted in the part's. A 50.8 mm diameter
  // from a metric tool becomes 2 in an inch part.
  if (toolInches != PartInches()) {
    const double k = toolInches ? 25.4 : 1 / 25.4;
    d *= k;
    h *= k;
  }
  *diameter = d;
  *height = h;
  return true;
}

int32_t GetMillHolderInfoText(char* text, int32_t tool) {
  if (!text) return -1;
  const QVTools::QV_MillTool* mill = QVTools::GetMillTool(tool);
  if (!mill) return -2;
  // Only holder type 0 has a database record; for other types no query is made.
  if (mill->GetHolderType() != 0) return -3;
  tlHolder rec;
  if (GetDBMillHolder(static_cast<int32_t>(mill->GetHolderID()), &rec, ToolInches(tool)) != 0) {
    return -4;
  }
  char part[256];
  std::string joined;
  // Resource items count from 1, so the back-end kind is raised by one; the front type below is
  // too, with a negative type taken as 9 and so shown by item 10.
  getlocalresstr(part, 153, static_cast<int16_t>(GetTGBackend(mill->GetTG()) + 1));
  joined += part;
  joined += '\n';
  getlocalresstr(part, 154, 1);
  joined += part;
  const int32_t front = mill->GetFrontHolderType();
  getlocalresstr(part, 152, static_cast<int16_t>((front < 0 ? 9 : front) + 1));
  joined += part;
  joined += '\n';
  // The module's description need not end in a NUL: at most its 256 bytes.
  std::string description(rec.description, strnlen(rec.description, sizeof rec.description));
  for (char& c : description) {
    if (c == '\r') c = '\n';
  }
  joined += description;
  // The cut at 255 leaves room for the terminator in the caller's 256 bytes, however long the
  // resource texts and description are.
  const size_t n = std::min<size_t>(joined.size(), 255);
  std::memcpy(text, joined.data(), n);
  text[n] = 0;
  return 0;
}

bool BuildHolderText(int32_t tool, int32_t position, int32_t count, const std::string& holderName,
                     std::string& out) {
  out.clear();
  const QVTools::QV_MillTool* mill = QVTools::GetMillTool(tool);
  if (!mill || position < 0) return false;
  const bool inch = ToolInches(tool);
  // This load also selects a holder and may apply it to the current tool through OnHolderSelected.
  // It replaces the registry's list as well, so position refers to the new list from here on.
  if (count == -1) {
    const double shank = 2 * mill->GetShankRad(false);
    count = LoadDBMillHolders(mill->GetFrontHolderType(), shank, shank, inch);
  }
  char part[256];
  char line[320];
  getlocalresstr(part, 154, 2);
  // Positions count from 0 and the dialog from 1: position 0 of 5 entries reads "1/5".
  std::snprintf(line, sizeof line, "%s %d/%d\r", part, int(position + 1), int(count));
  std::string head = line;
  getlocalresstr(part, 154, 1);
  head += part;
  const int32_t backend = GetTGBackend(mill->GetTG());
  getlocalresstr(part, 153, static_cast<int16_t>(backend + 1));
  head += part;
  head += holderName;
  getlocalresstr(part, 154, 3);
  head += part;
  // The list was loaded in the tool's units; the gauge offset is taken in the same.
  const double lengths = GetRegisteredHolderLen(position);
  double gauge = (lengths < 0 ? 0 : lengths) + GetBackendGaugeOffset(backend, !inch);
  // Rounds to the dialogs' number of decimals before formatting. With a precision of 3 the scale
  // is 1000, and 4.12345 becomes 4.123.
  const double scale = std::pow(10.0, GetRealPrecision());
  gauge = std::round(gauge * scale) / scale;
  Str255 shown;
  RealToPStr(shown, gauge, inch ? 3 : 1);
  TrimTrailingZeros(shown);
  // The number is a Pascal string: its first byte is the length and no terminator is promised, so
  // the length is passed as the print precision. The line buffer can be reused because head holds
  // its own copy; the finished text is cut at 319 bytes.
  std::snprintf(line, sizeof line, "%s\r%.*s", head.c_str(), int(shown[0]),
                reinterpret_cast<const char*>(shown + 1));
  out = line;
  return true;
}

std::string RegisteredHolderName(int32_t index, std::string* rest) {
  if (rest) rest->clear();
  tlHolder h;
  if (CTlHolder::instance().retrieve_holder(index, &h) != 0) return {};
  const std::string description(h.description, strnlen(h.description, sizeof h.description));
  // Either line-break character ends the name, and the rest keeps the break: "ABC\rDEF" gives
  // "ABC" and "\rDEF". Without a break, end is npos and the whole description is the name.
  const size_t end = description.find_first_of("\r\n");
  if (rest && end != std::string::npos) *rest = description.substr(end);
  return description.substr(0, end);
}

int32_t GetDBMillHolderLen(int32_t id, double* length) {
  if (!IsHolderDBReady() || !length) return -1;
  auto fn = Entry<int32_t (*)(char*, int32_t, double*, uint8_t)>("MillHolderLen");
  if (!fn) return -1;
  PathBuffer256 buf(GetHolderDatabase().path);
  // This entry reports success as 0, unlike SingleMillRecord, which answers above 0.
  return fn(buf.text, id, length, PartInches() ? 1 : 0) == 0 ? 0 : -1;
}

// ---- Lathe holders ---------------------------------------------------------------------------

using LatheQuery = int32_t (*)(char*, const char*, int32_t, int32_t, int32_t, double, int32_t,
                               double);

// Fills the registry's lathe list and returns how many records it can really supply. The outlines
// are checked before anything reads them from the list.
int32_t LoadDBLatheHolders(int32_t type, int32_t kind, int32_t size, double shank, int32_t hand,
                           double tol) {
  CTlHolder& registry = CTlHolder::instance();
  registry.clear_lholders();
  if (!IsHolderDBReady()) {
    NoteHolderDBNotAvailable();
    return 0;
  }
  auto fn = Entry<int32_t (*)(char*, const char*, int32_t, int32_t, int32_t, double, int32_t,
                              double, CTlHolder*)>("LatheRecords");
  if (!fn) return 0;
  PathBuffer256 buf(GetHolderDatabase().path);
  const int32_t answered = fn(buf.text, kLatheTable, type, kind, size, shank, hand, tol, &registry);
  // An outline count outside 0 to 12 would read past the record: such an outline is none.
  for (int32_t i = 0; i < registry.num_lholders(); ++i) {
    tLTHolder rec;
    tLTHolderPoly poly;
    // Entries that cannot be read or whose outline count is in range are left alone; the others go
    // back to the same index with their record unchanged and an empty outline.
    if (registry.retrieve_lholder(i, &rec, &poly) != 0 || (poly.count >= 0 && poly.count <= 12)) {
      continue;
    }
    KvLogInfo("holder database: holder %g has an outline of %d points; taken as none",
              double(rec.id), int(poly.count));
    registry.add_lholder(i, rec, tLTHolderPoly{});
  }
  return CheckedCount("LatheRecords", answered, registry.num_lholders());
}

// Asks only for the number and leaves the registry's lathe list as it is, unlike
// LoadDBLatheHolders. A negative answer is returned as 0.
int32_t CountDBLatheHolders(int32_t type, int32_t kind, int32_t size, double shank,
                            int32_t hand, double tol) {
  if (!IsHolderDBReady()) {
    NoteHolderDBNotAvailable();
    return 0;
  }
  auto fn = Entry<LatheQuery>("CountLatheHolders");
  if (!fn) return 0;
  PathBuffer256 buf(GetHolderDatabase().path);
  return std::max(fn(buf.text, kLatheTable, type, kind, size, shank, hand, tol), 0);
}

// Empties the registry's lathe list even though no list is loaded, so entries needed later have to
// be read before this call. Returns 0 when the module cannot be asked.
double GetDBNewLatheHolderID(int32_t type, int32_t kind, int32_t size, double shank,
                             int32_t hand, double tol) {
  CTlHolder::instance().clear_lholders();
  if (!IsHolderDBReady()) {
    NoteHolderDBNotAvailable();
    return 0;
  }
  auto fn = Entry<double (*)(char*, const char*, int32_t, int32_t, int32_t, double, int32_t,
                             double)>("GetNewHolderID");
  if (!fn) return 0;
  PathBuffer256 buf(GetHolderDatabase().path);
  return fn(buf.text, kLatheTable, type, kind, size, shank, hand, tol);
}

int32_t GetDBOldLatheHolderID(double id) {
  if (!IsHolderDBReady()) {
    NoteHolderDBNotAvailable();
    return 0;
  }
  auto fn = Entry<int32_t (*)(char*, const char*, double)>("GetOldLHolderID");
  if (!fn) return 0;
  PathBuffer256 buf(GetHolderDatabase().path);
  return fn(buf.text, kLatheTable, id);
}

int32_t GetDBLatheHolder(double id, tLTHolder* out, tLTHolderPoly* poly) {
  if (!IsHolderDBReady()) {
    NoteHolderDBNotAvailable();
    return 0;
  }
  auto fn = Entry<int32_t (*)(char*, const char*, double, tLTHolder*, tLTHolderPoly*)>(
      "Get1LHolderByID");
  if (!fn || !out) return 0;
  tLTHolderPoly local;
  // The module is handed an outline buffer even when the caller wants none, which also lets the
  // count check below run in both cases.
  tLTHolderPoly* into = poly ? poly : &local;
  PathBuffer256 buf(GetHolderDatabase().path);
  const int32_t found = fn(buf.text, kLatheTable, id, out, into);
  // A bad count costs only the outline: the holder record and the found result are still returned.
  if (found != 0 && (into->count < 0 || into->count > 12)) {
    KvLogInfo("holder database: holder %g has an outline of %d points; taken as none", id,
              into->count);
    *into = tLTHolderPoly{};
  }
  return found;
}

// Serves as the lathe length hook as well, and empties the registry's lathe list each time. Code
// walking that list must not ask for a length this way until it has finished.
double CalcDBLatheHolderLen(double id) {
  CTlHolder::instance().clear_lholders();
  if (!IsHolderDBReady()) {
    NoteHolderDBNotAvailable();
    return 0;
  }
  auto fn = Entry<double (*)(char*, const char*, double)>("CalcLHolderLen");
  if (!fn) return 0;
  PathBuffer256 buf(GetHolderDatabase().path);
  return fn(buf.text, kLatheTable, id);
}

// A database that is not ready gives 0 without the notice the holder queries raise. The container
// is cleared first, so a failed load leaves no inserts of another lathe type.
int32_t LoadLatheInsertRecs(int32_t latheType) {
  auto& container = QVTools::InsertRecordContainer::instance();
  container.clear_inserts();
  if (!IsHolderDBReady()) return 0;
  auto fn = Entry<int32_t (*)(QVTools::InsertRecordContainer*, int32_t)>("GetLatheRec");
  if (!fn) return 0;
  const int32_t answered = fn(&container, latheType);
  container.reset();
  return CheckedCount("GetLatheRec", answered, container.num_inserts());
}

int32_t GetRegisteredHolderCount(bool lathe) {
  const CTlHolder& r = CTlHolder::instance();
  return lathe ? r.num_lholders() : r.num_holders();
}

double GetRegisteredHolderID(int32_t index, bool lathe) {
  const CTlHolder& r = CTlHolder::instance();
  return lathe ? r.get_lholder_id(index) : r.get_holder_id(index);
}

// Adds the six lengths in whatever unit the list was loaded with; converting is left to the
// caller, as is treating -1 as no length.
double GetRegisteredHolderLen(int32_t index) {
  tlHolder h;
  if (CTlHolder::instance().retrieve_holder(index, &h) != 0) return -1;
  return h.L1 + h.L2 + h.L3 + h.L4 + h.L5 + h.L6;
}

int32_t RetrieveLatheHolder(int32_t index, tLTHolder* out, tLTHolderPoly* poly) {
  const CTlHolder& r = CTlHolder::instance();
  if (r.num_lholders() == 0 || !out) return -1;
  tLTHolderPoly local;
  return r.retrieve_lholder(index, out, poly ? poly : &local);
}

// Ids of 0 or less are turned down before the search, and a local outline stands in when the
// caller passes none.
int32_t FindLatheHolderMatch(double id, tLTHolder* out, tLTHolderPoly* poly) {
  if (id <= 0 || !out) return -1;
  tLTHolderPoly local;
  return CTlHolder::instance().find_lholder_match(id, out, poly ? poly : &local);
}

// ---- Insert records ----------------------------------------------------------------------------

int32_t RetrieveInsertRec(double id, QVTools::trInsertRecord* out) {
  if (!out) return -1;
  return QVTools::InsertRecordContainer::instance().retrieve_insert(id, *out);
}

// Either pointer may be null when only one end of the range is wanted.
void GetInsertIdRange(double* first, double* last) {
  const auto& c = QVTools::InsertRecordContainer::instance();
  if (first) *first = c.get_first_insert_id();
  if (last) *last = c.get_last_insert_id();
}

int32_t GetNextInsertRec(QVTools::trInsertRecord* out) {
  if (!out) return -1;
  return QVTools::InsertRecordContainer::instance().get_next_insert_rec(*out);
}

int32_t CountInsertRecs() { return QVTools::InsertRecordContainer::instance().num_inserts(); }

double GetInsertIdOfRec(const QVTools::trInsertRecord* rec) {
  if (!rec) return -1;
  return QVTools::InsertRecordContainer::instance().get_insert_from_val(*rec);
}

void ResetInsertRecs() { QVTools::InsertRecordContainer::instance().reset(); }

// ---- Delayed busy cursor ----------------------------------------------------------------------

DelayedBusyCursor::DelayedBusyCursor(uint32_t delay) : deadline_(TickCount() + delay) {}

// Meant to be called on each round of a long loop; before the deadline it only reads the clock and
// compares.
void DelayedBusyCursor::Step() {
  const uint32_t now = TickCount();
  if (!started_) {
    // Ticks wrap at 32 bits: the deadline is reached when the distance past it is small.
    if (int32_t(now - deadline_) < 0) return;
    started_ = true;
    Cursor shown;
    ZMKXGetCurrentCursor(&shown);
    // The cursor on show is saved before the first spin replaces it, because Finish restores from
    // these bytes. The copy spans all of kept_, so Cursor must not be smaller than that array.
    std::memcpy(kept_, &shown, sizeof kept_);
    lastSpin_ = now;
    SpinCursor(32);
    return;
  }
  // Unsigned subtraction gives the right distance across a wrap of the tick counter too.
  if (now - lastSpin_ < 20) return;
  lastSpin_ = now;
  SpinCursor(32);
}

// Does nothing if the spinning never began, so a short loop leaves the cursor alone, and a second
// call has no effect. The deadline is not renewed: a Step soon after Finish takes the cursor again
// at once.
void DelayedBusyCursor::Finish() {
  if (!started_) return;
  Cursor kept;
  std::memcpy(&kept, kept_, sizeof kept);
  ZMKSetCursor(&kept);
  started_ = false;
}
