/*
 * Moves preferences between the program's stored records and flat exchange records whose fields
 * sit at fixed byte offsets. Requests enter through PrefsCallback, which sorts them into page
 * reads, page writes, actions, a query and the end of editing; the page functions then copy field
 * by field, so a getter and its setter must agree on each offset. Protocol pages and actions share
 * a list of names, indexed from 0, and one host copy of the current protocol. The protocol store
 * is opened on demand and is saved and closed when editing ends. Some requests depend on earlier
 * ones: page 10 frees what page 9 handed out, and actions 10 and 11 apply a metric the general
 * page left pending.
 */
#include "ui/prefs/prefs_data.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <cstring>
#include <vector>

#include "display/geowindow/display_options.h"
#include "display/geowindow/geo_ports.h"
#include "display/geowindow/geo_repaint.h"
#include "display/opengl/opengl_render.h"
#include "document/defaults/dlog_records.h"
#include "document/part_io.h"
#include "document/partio/defaults_store.h"
#include "document/partio/part_document.h"
#include "document/prefs/file_io_prefs.h"
#include "document/prefs/print_prefs.h"
#include "document/partio/file_locations.h"
#include "document/undo_registry.h"
#include "document/partio/file_dialogs.h"
#include "geometry/plane_geom.h"
#include "pathdata/regions/part_mach_pref.h"
#include "platform/key_pref.h"
#include "platform/le_bytes.h"
#include "platform/memory.h"
#include "platform/font_renderer.h"
#include "platform/port_services.h"
#include "platform/resources.h"
#include "platform/settings.h"
#include "platform/toolbox_util.h"
#include "platform/window_slots.h"
#include "post/run/post_prefs.h"
#include "post/transfer/protocol_table.h"
#include "services/alerts.h"
#include "services/log.h"
#include "services/plugin_lookup.h"
#include "services/plugin_registries.h"
#include "services/progress.h"
#include "services/res_access.h"
#include "solids/bi/body_interface.h"
#include "solids/exchange/import_kinds.h"
#include "solids/exchange/sat_exchange.h"
#include "solids/table/modeller_boxes.h"
#include "solids/table/modeller_startup.h"
#include "solids/table/solid_table.h"
#include "ui/dialogs/digit_calib.h"
#include "ui/prefs/graphics_prefs_window.h"
#include "ui/prefs/prefs_records.h"
#include "ui/wizards/hole_info_dialogs.h"

using namespace prefsrec;

// Works through a byte pointer because fields are packed and a double need not lie on a multiple
// of eight: page 4 has one at offset 4748.
double prefsrec::GetDouble(const void* rec, size_t offset) {
  return GetLEDouble(static_cast<const uint8_t*>(rec) + offset);
}
void prefsrec::PutDouble(void* rec, size_t offset, double v) {
  PutLEDouble(static_cast<uint8_t*>(rec) + offset, v);
}
// The caller's buffer must hold `width` bytes, and `width` must be at least 1. A 25-byte field
// with no terminator gives 24 characters and a zero, so reading never runs into the next field.
void prefsrec::GetText(const void* rec, size_t offset, size_t width, char* out) {
  const char* p = static_cast<const char*>(rec) + offset;
  const size_t n = strnlen(p, width - 1);
  std::memcpy(out, p, n);
  out[n] = 0;
}
// The whole field is cleared first, so a shorter text leaves no tail of the previous one and the
// last byte stays zero. A null text gives an empty field.
void prefsrec::PutText(void* rec, size_t offset, size_t width, const char* text) {
  char* p = static_cast<char*>(rec) + offset;
  std::memset(p, 0, width);
  if (text) std::memcpy(p, text, strnlen(text, width - 1));
}

CPrefsData::~CPrefsData() = default;

namespace {

// Hooks start out null, and each call through this table tests its pointer first.
PrefsDataHooks gHooks;

constexpr int16_t kGraphicsPrefsId = 102;
constexpr int16_t kCommWindow = 43;
constexpr int16_t kFacetAlertList = 56, kFacetAlertItem = 7;
constexpr int32_t kRefacetProgressKey = 16;
constexpr int32_t kRefacetUndoKind = 10;
constexpr int16_t kFontsFolderSlot = 16;
constexpr const char* kUpdatesKey = "Software\\Korvanex\\Updates";
constexpr const char* kCheckReleaseValue = "checkRelease";
// The display settings' own messages.
constexpr int32_t kDisplayGetPage = 4097, kDisplayAction = 4099, kDisplayEndEditing = 8196;

// The names of the protocol store, in store order, as last built.
std::vector<std::array<char, 256>> gProtocolNames;
// The host's copy of the current protocol.
NCTransfer::ProtocolRecord gCurrentProtocol;
// The array the last page 9 handed out; the only one page 10 frees.
char (*gHandedOut)[256] = nullptr;
// User metric 4 as the general page last set it, applied by actions 10 and 11.
int32_t gPendingMetric4 = 0;

// Returns the pointer by reference, so GetPrefsData can fill it in and the owner below can clear
// it.
CPrefsData*& PrefsObject() {
  static CPrefsData* object = nullptr;
  return object;
}

// Deletes the object when the program's statics are destroyed. The pointer is cleared as well, so
// a later GetPrefsData would make a new object instead of returning a deleted one.
struct PrefsObjectOwner {
  ~PrefsObjectOwner() {
    delete PrefsObject();
    PrefsObject() = nullptr;
  }
} gOwner;

// Machining record 101 and graphics record 102 are both looked up under the type chosen here, so a
// page reaches the record belonging to the default units.
ResType UnitType() { return DefaultsResType(FourCC("EngV"), FourCC("MetV")); }

// The record of the user defaults file when it exists and has the size; null otherwise.
Handle ExistingUserRecord(ResType type, int16_t id, size_t size) {
  if (refnums.userDefaultsRefNum < 1) return nullptr;
  CResFileSaver keep(true);
  Handle h = GetUserDefaultsRes(type, id);
  // The exact size matters because SetMachiningPage writes at fixed offsets straight into the
  // handle's memory; a shorter record would be overrun.
  if (!h || !*h || size_t(GetHandleSize(h)) != size) return nullptr;
  return h;
}

// ---- Protocol names -----------------------------------------------------------------------------

void OpenProtocolStore() {
  // Returning early when the table is open lets every protocol function call this first without
  // reloading the table and losing unsaved changes.
  if (NCTransfer::ProtocolTableIsOpen()) return;
  if (!NCTransfer::OpenProtocolTable()) NCTransfer::LoadProtocolTable();
}

// Positions in this list are the indices the module uses, so the list has to be rebuilt after the
// store gains or loses a protocol.
void RefillProtocolNames() {
  OpenProtocolStore();
  gProtocolNames.clear();
  NCTransfer::ForEachProtocolName([](const std::string& name) {
    std::array<char, 256> entry{};
    // At most 255 bytes are copied into a zeroed entry, so a longer name is cut and still ends in
    // a zero.
    std::memcpy(entry.data(), name.data(), std::min<size_t>(name.size(), 255));
    gProtocolNames.push_back(entry);
  });
}

int32_t NameCount() { return int32_t(gProtocolNames.size()); }
bool ValidIndex(int32_t index) { return index >= 0 && index < NameCount(); }
// An index outside the list, including -1, gives an empty name, which LoadCurrentProtocol takes as
// nothing to load.
std::string NameAt(int32_t index) { return ValidIndex(index) ? gProtocolNames[size_t(index)].data() : ""; }

// Pages 9 and 10.
void BuildProtocolNameList(int32_t page, void* record) {
  char (*names)[256] = nullptr;
  if (record) {
    const uint64_t address = Get64(record, 0);
    std::memcpy(&names, &address, sizeof names);
  }
  // Freeing needs both page 10 and an address in the record; page 10 with a null address goes on
  // to build a list just as page 9 does.
  if (page == 10 && names) {
    // Only the array this host handed out is ours to free; anything else is left as it is.
    if (names != gHandedOut) {
      KvLogInfo("preferences module: page 10 with an array the host did not hand out, left alone");
      return;
    }
    delete[] gHandedOut;
    gHandedOut = nullptr;
    // Address and count are zeroed together with the free, so the record no longer refers to the
    // deleted array.
    Put64(record, 0, 0);
    Put32(record, 8, 0);
    return;
  }
  RefillProtocolNames();
  // Without a record the names are still rebuilt, which is why GetPrefsPage lets page 9 through
  // with a null pointer.
  if (!record) return;
  const int32_t count = NameCount();
  Put32(record, 8, count);
  // At least one zeroed row is allocated, so an empty store still yields a valid address, with a
  // count of 0 beside it.
  char (*made)[256] = new char[size_t(std::max(count, 1))][256]();
  for (int32_t i = 0; i < count; ++i) std::memcpy(made[i], gProtocolNames[size_t(i)].data(), 256);
  // An array handed out before and never given back is the module's to keep; this one is the
  // one page 10 may free now.
  gHandedOut = made;
  uint64_t address = 0;
  std::memcpy(&address, &made, sizeof made);
  Put64(record, 0, address);
}

// The name goes into the record before LoadProtocol receives it. With an empty name nothing is
// loaded.
void LoadCurrentProtocol(const std::string& name) {
  NCTransfer::SetProtocolName(gCurrentProtocol, name);
  if (!name.empty()) NCTransfer::LoadProtocol(&gCurrentProtocol);
}

void SetDefaultProtocolNumber(int32_t index) {
  // List indices start at 0 but the stored default number starts at 1 and is 16 bits wide. Index 0
  // is stored as 1, index -1 would give 0 and is dropped, and 32766 is the last index accepted.
  if (index + 1 >= 1 && index + 1 <= INT16_MAX) NCTransfer::SetDefaultProtocolIndex(int16_t(index + 1));
}

// ---- Page 6 -------------------------------------------------------------------------------------

void GetCommPage(void* rec) {
  OpenProtocolStore();
  if (gProtocolNames.empty()) RefillProtocolNames();
  int32_t index = int32_t(NCTransfer::GetDefaultProtocolIndex()) - 1;
  // A default number past the end falls back to the last name: with five names, number 8 becomes
  // index 7 and then 4. With no names at all the index ends as -1 and the name is empty.
  if (index >= NameCount()) index = NameCount() - 1;
  // Another protocol than the host's copy holds brings its own stored settings: a page showing
  // one protocol's name over another's settings would save them under the wrong name.
  const std::string name = NameAt(index);
  if (name != NCTransfer::ProtocolName(gCurrentProtocol)) LoadCurrentProtocol(name);
  const NCTransfer::ProtocolRecord& p = gCurrentProtocol;
  Put32(rec, 0, index);
  PutText(rec, 4, 256, p.name);
  // The order here fixes the offsets 260, 264 and so on up to 280, which SetCommPage reads one by
  // one; reordering one side alone would swap settings.
  const int32_t values[6] = {p.baud, p.parity, p.dataBits, p.stopBits, p.handshake, p.lineEndKind};
  for (int i = 0; i < 6; ++i) Put32(rec, 260 + 4 * size_t(i), values[i]);
  // The 25-byte texts leave the following numbers unaligned: 284 + 25 = 309 for the port, then
  // 313, 338 and 363.
  PutText(rec, 284, 25, p.lineEnd);
  Put32(rec, 309, p.port);
  PutText(rec, 313, 25, p.startString);
  PutText(rec, 338, 25, p.endString);
  Put32(rec, 363, p.lineDelay);
  Put32(rec, 367, p.charDelay);
}

// Changes the default number and the host's copy only. The copy is handed to SaveProtocol by
// action 12, through SaveCurrentProtocolAs.
void SetCommPage(const void* rec) {
  OpenProtocolStore();
  const int32_t index = Get32(rec, 0);
  SetDefaultProtocolNumber(index);
  NCTransfer::ProtocolRecord& p = gCurrentProtocol;
  NCTransfer::SetProtocolName(p, NameAt(index));
  p.baud = Get32(rec, 260);
  p.parity = Get32(rec, 264);
  p.dataBits = Get32(rec, 268);
  p.stopBits = Get32(rec, 272);
  p.handshake = Get32(rec, 276);
  p.lineEndKind = Get32(rec, 280);
  GetText(rec, 284, 25, p.lineEnd);
  p.port = Get32(rec, 309);
  GetText(rec, 313, 25, p.startString);
  GetText(rec, 338, 25, p.endString);
  p.lineDelay = Get32(rec, 363);
  p.charDelay = Get32(rec, 367);
}

// ---- Pages 0, 2 ---------------------------------------------------------------------------------

void GetPostProcPage(void* rec) {
  uint8_t bytes[kPostPrefsSize];
  GetPostProcessDefault(bytes);
  for (size_t i = 0; i < kPostPrefsSize; ++i) PutFlag(rec, 4 * i, bytes[i] != 0);
}

void SetPostProcPage(const void* rec) {
  uint8_t bytes[kPostPrefsSize];
  for (size_t i = 0; i < kPostPrefsSize; ++i) bytes[i] = GetNonZero(rec, 4 * i) ? 1 : 0;
  StorePostProcessPrefs(bytes);  // nothing when the record is missing
}

// The two single bytes at 8 and 9 of the stored record widen to four-byte flags on the page, so
// the switches that start at stored byte 10 start at page byte 16.
void GetMachiningPage(void* rec) {
  MachiningPref m;
  LoadMachiningPref(m);
  Put32(rec, 0, Get32(m.bytes, 0));
  Put32(rec, 4, Get32(m.bytes, 4));
  PutFlag(rec, 8, m.bytes[8] != 0);
  PutFlag(rec, 12, m.bytes[9] != 0);
  auto* r = static_cast<uint8_t*>(rec);
  for (int i = 0; i < kMachiningPrefSwitches; ++i) r[16 + i] = m.bytes[10 + i] != 0 ? 1 : 0;
}

void SetMachiningPage(const void* rec) {
  // Unlike the getter, which works on a loaded copy, this edits the stored record in place; when
  // there is none of the right size, nothing is stored.
  Handle h = ExistingUserRecord(UnitType(), 101, kMachiningPrefSize);
  if (!h) return;
  auto* b = reinterpret_cast<uint8_t*>(*h);
  Put32(b, 0, Get32(rec, 0));
  Put32(b, 4, Get32(rec, 4));
  b[8] = GetFlag(rec, 8) ? 1 : 0;
  b[9] = GetFlag(rec, 12) ? 1 : 0;
  const auto* r = static_cast<const uint8_t*>(rec);
  // Only the value 1 counts as on here; another non-zero byte is stored as 0.
  for (int i = 0; i < kMachiningPrefSwitches; ++i) b[10 + i] = r[16 + i] == 1 ? 1 : 0;
  // The memory was changed directly, so the resource must be marked as changed or the new values
  // would not be written to the file.
  ChangedResource(h);
}

void SetPartMachiningPage(const void* rec) {
  SetPartMachiningPrefs(rec);
  // The cached feature list is emptied after the new preferences are stored, so it is not rebuilt
  // from the old ones.
  if (gHooks.clearUtilToolFeatures) gHooks.clearUtilToolFeatures();
}

// ---- Page 4 -------------------------------------------------------------------------------------

// The page's eleven extension lists are the record's lists 0 to 6 and 8 to 11: list 7 (the
// macro files) is not on the page.
constexpr int32_t kPageExtensionLists[11] = {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11};
// Eleven entries of 32 bytes take 352 bytes, so the lists end at 4736, exactly where the next
// double of the page begins.
constexpr size_t kPageExtensions = 4384;

// File location 16 when it is stored, else the folder of the system font's file.
std::string FontsFolder() {
  trFileLoc loc{};
  // The folder may fill its array without a terminator, so the length taken from it is bounded by
  // the array's size.
  if (GetFileLoc(refnums.userDefaultsRefNum, kFontsFolderSlot, &loc) == noErr && loc.folder[0])
    return std::string(loc.folder, strnlen(loc.folder, sizeof loc.folder));
  const fontr::ResolvedFont font = fontr::ResolveFont(fontr::FontSpec{});
  if (font.path.empty() || !font.path[0]) return "";
  return std::filesystem::path(font.path.data()).parent_path().string();
}

void GetFilesPage(void* rec) {
  std::string path;
  // The offsets used below reach byte 2859, so this relies on GetFileIOPrefs returning at least
  // 2860 bytes. The path comes back separately, not in those bytes.
  const std::vector<uint8_t> b = GetFileIOPrefs(&path);
  PutFlag(rec, 0, b[0] != 0);
  PutFlag(rec, 4, b[1] != 0);
  PutDouble(rec, 8, GetLEDouble(b.data() + 2));
  PutFlag(rec, 16, b[10] != 0);
  char text[256];
  std::memcpy(text, b.data() + 11, 255);
  text[255] = 0;
  PutText(rec, 20, 256, text);
  PutText(rec, 276, 2048, path.c_str());
  PutText(rec, 2324, 2048, FontsFolder().c_str());
  PutFlag(rec, 4372, b[2838] != 0);
  PutFlag(rec, 4376, b[2839] != 0);
  PutFlag(rec, 4380, b[2840] != 0);
  uint8_t lists[kImportExtensionEntries * kImportExtensionEntrySize];
  GetPostPrefDefault(lists);
  // Page position and list number part ways after the seventh entry: position 7 takes list 8 and
  // lands at 4384 + 7 * 32 = 4608.
  for (size_t i = 0; i < 11; ++i) {
    char entry[32];
    std::memcpy(entry, lists + size_t(kPageExtensionLists[i]) * kImportExtensionEntrySize, 31);
    entry[31] = 0;
    PutText(rec, kPageExtensions + 32 * i, 32, entry);
  }
  PutDouble(rec, 4736, GetLEDouble(b.data() + 2841));
  Put32(rec, 4744, b[2849]);
  PutDouble(rec, 4748, GetLEDouble(b.data() + 2850));
  Put32(rec, 4756, b[2858]);
  // From here the values come from other stores than the file record, apart from byte 2859, so
  // SetFilesPage has to send each back to its own place.
  Put32(rec, 4760, GetSatAutoHeal());
  Put32(rec, 4764, BiUniversalGetMendBody());
  Put32(rec, 4768, b[2859]);
  int32_t first = 0, second = 0;
  LoadTranslationPrefs(&first, &second);
  Put32(rec, 4772, first);
  Put32(rec, 4776, second);
}

// File location 16 from the fonts folder, written the way every location is: from the current
// folder, with the folder recorded as the current path meanwhile; both come back afterwards. A
// folder that cannot be made current is not written.
void StoreFontsFolder(const std::string& folder) {
  if (folder.empty() || refnums.userDefaultsRefNum < 1) return;
  // The error-code forms are used so that a missing or unreadable folder ends in a return instead
  // of an exception passing up through the module's call.
  std::error_code ec;
  const std::filesystem::path saved = std::filesystem::current_path(ec);
  // If the present folder cannot be read there would be nothing to go back to, so the switch is
  // not attempted.
  if (ec) return;
  std::filesystem::current_path(folder, ec);
  if (ec) {
    KvLogInfo("preferences module: fonts folder \"%s\" cannot be made current, not stored", folder.c_str());
    return;
  }
  const std::string lastPath = GetLastFolderPath();
  const int16_t lastDrive = GetLastFolderDrive();
  SetLastFolder(folder.c_str(), lastDrive);
  const uint8_t noName[1] = {0};
  WriteFileLocRes(refnums.userDefaultsRefNum, kFontsFolderSlot, noName);
  SetLastFolder(lastPath.c_str(), lastDrive);
  std::filesystem::current_path(saved, ec);
}

void SetFilesPage(const void* rec) {
  for (size_t i = 0; i < 11; ++i) {
    char entry[32];
    GetText(rec, kPageExtensions + 32 * i, 32, entry);
    // The loop stops at the first entry that cannot be set, but the rest of the page is still
    // stored.
    if (!SetPostPrefEntry(kPageExtensionLists[i], entry)) break;  // missing: nothing is made
  }
  // Starts from the stored bytes because the page does not cover all of them: 267 to 2837 go back
  // as they were read.
  std::vector<uint8_t> b = GetFileIOPrefs(nullptr);
  b[0] = GetNonZero(rec, 0) ? 1 : 0;
  b[1] = GetNonZero(rec, 4) ? 1 : 0;
  PutLEDouble(b.data() + 2, GetDouble(rec, 8));
  b[10] = GetNonZero(rec, 16) ? 1 : 0;
  char text[2048];
  GetText(rec, 20, 256, text);
  // The full 256 bytes are cleared before the copy. The text has at most 255 characters, so no old
  // tail remains and a zero always follows it.
  std::memset(b.data() + 11, 0, 256);
  std::memcpy(b.data() + 11, text, std::strlen(text));
  b[2838] = GetNonZero(rec, 4372) ? 1 : 0;
  b[2839] = GetNonZero(rec, 4376) ? 1 : 0;
  b[2840] = GetNonZero(rec, 4380) ? 1 : 0;
  PutLEDouble(b.data() + 2841, GetDouble(rec, 4736));
  b[2849] = uint8_t(Get32(rec, 4744));
  PutLEDouble(b.data() + 2850, GetDouble(rec, 4748));
  b[2858] = uint8_t(Get32(rec, 4756));
  b[2859] = uint8_t(Get32(rec, 4768));
  // One buffer serves three fields in turn, so the path must be passed to SetFileIOPrefs before
  // the fonts folder overwrites it.
  GetText(rec, 276, 2048, text);
  SetFileIOPrefs(b, text);
  GetText(rec, 2324, 2048, text);
  StoreFontsFolder(text);
  SetSatAutoHeal(Get32(rec, 4760));
  BiUniversalSetMendBody(Get32(rec, 4764));
  SaveTranslationPrefs(Get32(rec, 4772), Get32(rec, 4776));  // an existing record only
}

// ---- Page 5 -------------------------------------------------------------------------------------

int32_t GreyLevelOfIndex(int32_t index) { return (index - 16) * 255 / 50; }
// Index 16 stands for level 0 and index 66 for level 255. Both directions cut off fractions: index
// 41 gives 25 * 255 / 50 = 127, and 127 gives 24 + 16 = 40.
int32_t IndexOfGreyLevel(int32_t level) { return level * 50 / 255 + 16; }

// The value starts at 0, so that is what the page shows if the display module writes no answer.
int32_t DisplaySettingsValue(int32_t page) {
  int32_t value = 0;
  GetOpenGLRender()->PrefsData().CallModule(kDisplayGetPage, page, &value);
  return value;
}

bool DisplayModulePresent() { return GetOpenGLRender()->PrefsData().pluginIndex >= 0; }
bool SimPresent() { return gHooks.simSessionPresent && gHooks.simSessionPresent(); }
bool ControlMode() { return gHooks.geomWinControlMode && gHooks.geomWinControlMode(); }

void GetGraphicsPage(void* rec) {
  ShowPrintPrefs();
  Put32(rec, 0, GetGeometryPrintSetting());
  Put32(rec, 4, GetSolidPrintSetting());
  const GraphicsPrefs g = LoadGraphicsPrefs();
  // Clamping works on a local copy, so reading the page leaves the record alone. If the clamp
  // changed the value, writing the page back finds a difference and stores the clamped one.
  double accuracy = g.facetAccuracy;
  ClampFacetAccuracy(&accuracy);
  PutDouble(rec, 8, accuracy);
  PutFlag(rec, 16, g.flags[0] != 0);
  PutFlag(rec, 20, g.flags[1] != 0);
  PutFlag(rec, 24, g.flags[2] != 0);
  PutFlag(rec, 28, g.flags[3] != 0);
  // Stored flag 4 is skipped here and in SetGraphicsPage, so it survives a page write.
  PutFlag(rec, 36, g.flags[5] != 0);
  PutFlag(rec, 40, g.flags[6] != 0);
  Put32(rec, 44, g.values[0]);
  Put32(rec, 48, GreyLevelOfIndex(g.values[2]));
  // The fields from offset 56 on only inform the module; SetGraphicsPage does not read them back.
  PutFlag(rec, 56, SimPresent());
  Put32(rec, 60, 0);
  Put32(rec, 64, DisplaySettingsValue(13));
  Put32(rec, 68, DisplaySettingsValue(15));
  Put32(rec, 72, DisplaySettingsValue(16));
  PutFlag(rec, 76, DisplayModulePresent());
  PutFlag(rec, 80, ControlMode());
}

void SetGraphicsPage(const void* rec) {
  // A missing record skips the graphics part only; the print settings at the end are still stored.
  if (ExistingUserRecord(UnitType(), kGraphicsPrefsId, sizeof(GraphicsPrefs))) {
    GraphicsPrefs g = LoadGraphicsPrefs();
    g.flags[0] = GetNonZero(rec, 16) ? 1 : 0;
    g.flags[1] = GetNonZero(rec, 20) ? 1 : 0;
    g.flags[2] = GetNonZero(rec, 24) ? 1 : 0;
    g.flags[3] = GetNonZero(rec, 28) ? 1 : 0;
    g.flags[6] = GetNonZero(rec, 40) ? 1 : 0;
    g.flags[5] = GetNonZero(rec, 36) ? 1 : 0;
    g.values[0] = int16_t(Get32(rec, 44));
    // The shown level and the stored index do not round-trip (index 35 shows 96, 96 stores 34):
    // the level the stored index gives keeps the index, so a page written back unchanged never
    // darkens the colour. A level outside 0 to 255 is taken as the nearest end.
    const int32_t level = std::clamp(Get32(rec, 48), 0, 255);
    bool redraw = false;
    if (level != GreyLevelOfIndex(g.values[2])) {
      const int16_t index = int16_t(IndexOfGreyLevel(level));
      // A new level can still fall on the stored index: with index 35, shown as 96, level 97 gives
      // 97 * 50 / 255 = 19, plus 16 is 35 again, so nothing is redrawn.
      if (index != g.values[2]) {
        g.values[2] = index;
        redraw = true;
      }
    }
    double accuracy = GetDouble(rec, 8);
    const bool newAccuracy = !(accuracy == g.facetAccuracy);  // a NaN on either side differs
    if (newAccuracy) {
      ClampFacetAccuracy(&accuracy);
      g.facetAccuracy = accuracy;
    }
    StoreGraphicsPrefs(g);
    // Passes on the clamped accuracy, the same value that was just stored, not the number the page
    // held.
    if (newAccuracy) ChangePartFacetAccy(accuracy);
    if (redraw) RefreshGeoWindowIfPartOpen();
    // The solids display, the playback and the cut-part switches follow the stored record.
    SetRadioPairSwitch(g.flags[0] != 0);
    ReapplyGraphicsPrefs();
    if (!IsDisplayBarItem6And7On() && GetGeoWindow()) RefreshGeoWindow(false, nullptr);
  }
  SetGeometryPrintSetting(Get32(rec, 0));
  SetSolidPrintSetting(Get32(rec, 4));
  StorePrintPrefs();  // nothing when "Print Prefs" is missing
}

// ---- Page 7 -------------------------------------------------------------------------------------

bool OpenGLDrawingAvailable() {
  // A composited window manager rules OpenGL drawing out before anything else is asked. After that
  // a simulation session in control mode can confirm it; failing that, the renderer's own setting
  // decides.
  if (OSKOSWinIsOSWMComposited()) return false;
  if (SimPresent() && ControlMode() && gHooks.simDrawsOpenGL && gHooks.simDrawsOpenGL()) return true;
  return GetOpenGLRender()->UseOpenGL();
}

void GetGeneralPage(void* rec) {
  // The page order of the metrics: offset 0 holds metric 11, offset 4 metric 10, and offset 24
  // metric 4. The offsets in SetGeneralPage's table must match.
  constexpr int32_t kMetrics[7] = {11, 10, 0, 1, 2, 3, 4};
  for (size_t i = 0; i < 7; ++i) Put32(rec, 4 * i, ZMKXGetUserMetric(kMetrics[i], 1));
  // Reading the page also sets the pending value, so action 10 or 11 without a page write applies
  // the metric as it was read.
  gPendingMetric4 = Get32(rec, 24);
  const std::array<uint8_t, 8> d = GetDlogPrefs();
  PutFlag(rec, 36, d[5] != 0);
  PutFlag(rec, 40, d[0] != 0);
  Put32(rec, 44, d[2]);
  PutFlag(rec, 52, IsTabletPresent());
  PutFlag(rec, 64, OpenGLDrawingAvailable());
  Put32(rec, 68, LoadGraphicsPrefs().values[1]);
  PutDouble(rec, 72, GetSelectionDefs());
  double blend = 0;
  GetFaceBlendTolerance(&blend);
  PutDouble(rec, 80, blend);
  // With no stored value the release check shows as on.
  PutFlag(rec, 88, SettingsReadInt(kUpdatesKey, kCheckReleaseValue, 1) != 0);
  PutFlag(rec, 92, d[6] != 0);
  Put32(rec, 96, d[7]);
}

void SetGeneralPage(const void* rec) {
  // Metrics 10, 11, 3, 2, 1 and 0, each only when it differs.
  constexpr struct {
    int32_t metric;
    size_t offset;
  } kOrder[6] = {{10, 4}, {11, 0}, {3, 20}, {2, 16}, {1, 12}, {0, 8}};
  for (const auto& m : kOrder) {
    const int32_t value = Get32(rec, m.offset);
    if (value != ZMKXGetUserMetric(m.metric, 1)) ZMKXSetUserMetric(m.metric, value);
  }
  // Metric 4 is not set with the others; it waits here until action 10 or 11.
  gPendingMetric4 = Get32(rec, 24);
  if (Handle h = ExistingUserRecord(UnitType(), kGraphicsPrefsId, sizeof(GraphicsPrefs))) {
    (void)h;
    GraphicsPrefs g = LoadGraphicsPrefs();
    g.values[1] = int16_t(Get32(rec, 68));
    StoreGraphicsPrefs(g);
  }
  SetSelectionDefs(GetDouble(rec, 72));
  if (FindDlogRecord(88)) {
    // Bytes 1, 3 and 4 have no field on the page and are written back as read.
    std::array<uint8_t, 8> d = GetDlogPrefs();
    const uint8_t oldByte7 = d[7];
    d[0] = GetFlag(rec, 40) ? 1 : 0;
    d[2] = GetFlag(rec, 44) ? 1 : 0;
    d[7] = GetFlag(rec, 96) ? 1 : 0;
    d[5] = GetFlag(rec, 36) ? 1 : 0;
    d[6] = GetFlag(rec, 92) ? 1 : 0;
    PutDlogRecord(88, std::vector<uint8_t>(d.begin(), d.end()));
    if (gHooks.relayoutModBTs) gHooks.relayoutModBTs();
    MarskSetKeyPref(d[0]);
    // The old byte 7 was kept for this test: the view bar command goes out only when the switch
    // turns from on to off while a part is open, not when it stays off or turns on.
    if (rPart.open && oldByte7 != 0 && d[7] == 0 && gHooks.viewBarCommand) gHooks.viewBarCommand(8);
  }
  SetFaceBlendTolerance(GetDouble(rec, 80));
  if (!SettingsKeyExists(kUpdatesKey)) SettingsCreateKey(kUpdatesKey);
  SettingsWriteInt(kUpdatesKey, kCheckReleaseValue, GetNonZero(rec, 88) ? 1 : 0);
}

// ---- Protocol actions ---------------------------------------------------------------------------

void SaveCurrentProtocolAs(const void* rec) {
  OpenProtocolStore();
  if (!rec) return;
  char name[256];
  GetText(rec, 4, 256, name);
  // A name containing any of these five characters, such as "A/B", is refused before the host's
  // copy is touched.
  if (std::strpbrk(name, "^!</(")) return;
  NCTransfer::SetProtocolName(gCurrentProtocol, name);
  if (!NCTransfer::SaveProtocol(gCurrentProtocol, true)) return;
  RefillProtocolNames();
  // The slot only confirms that the name is now in the store; the default number comes from the
  // name's place in the rebuilt list.
  const int16_t slot = NCTransfer::FindProtocol(name);
  if (slot < 0) return;
  // The default number counts the protocols in use, as the names list does.
  for (int32_t i = 0; i < NameCount(); ++i)
    if (NameAt(i) == name) SetDefaultProtocolNumber(i);
}

void DeleteProtocolAt(int32_t index) {
  // Rebuilt before the delete so the index is checked against the present store, and again after
  // it because the later names move up.
  RefillProtocolNames();
  if (!ValidIndex(index)) return;
  NCTransfer::DeleteProtocol(NameAt(index));
  RefillProtocolNames();
  // Deleting the last of three names turns index 2 into 1. Deleting the only name gives -1: no
  // default is set, and the host's copy gets an empty name.
  if (index >= NameCount()) --index;
  if (index >= 0 && NameCount() > 0) SetDefaultProtocolNumber(index);
  LoadCurrentProtocol(NameAt(index));
}

// The default and the host's copy change together, so GetCommPage then finds the names equal and
// does not load the settings a second time.
void ChooseProtocolAt(int32_t index) {
  RefillProtocolNames();
  SetDefaultProtocolNumber(index);
  LoadCurrentProtocol(NameAt(index));
}

// Looks the callback up on each call and does nothing when none is registered. `withArgument` must
// match the callback's real signature, since the pointer is cast to it unchecked.
void CallNamed(const char* name, intptr_t argument, bool withArgument) {
  NamedCallbackProc proc = nullptr;
  if (qv_GetNamedCallback(name, &proc) != 0 || !proc) return;
  if (withArgument)
    reinterpret_cast<void (*)(intptr_t)>(proc)(argument);
  else
    proc();
}

}  // namespace

// The table is copied, so later changes to the caller's structure have no effect until it is set
// again.
void SetPrefsDataHooks(const PrefsDataHooks& hooks) { gHooks = hooks; }
const PrefsDataHooks& GetPrefsDataHooks() { return gHooks; }

CPrefsData* GetPrefsData() {
  if (!PrefsObject()) PrefsObject() = new CPrefsData;
  return PrefsObject();
}

int64_t CallPrefsPlugInGetInfo(CPrefsData* data, int32_t code, intptr_t function, void* buffer) {
  if (!data || data->plugInNumber < 0) return 0;
  return CallPlugInGetInfo(data->plugInNumber, code, int64_t(function), buffer);
}

bool IsPrefsPlugInPath(const std::string& path) {
  std::string lower = path;
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // bytes above 127 can be.
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  const size_t at = lower.find(kPrefsPlugInFileName);
  if (at == std::string::npos) return false;
  // "/lib/SettingsUI.so" is accepted and "mysettingsui.so" is not, as a letter stands before the
  // name. What follows the name is not looked at.
  return at == 0 || lower[at - 1] == '/' || lower[at - 1] == '\\';
}

int32_t RegisterPrefsPlugIn(CPrefsData* data) {
  if (!data) return 0;
  const int32_t count = GetNumPlugIns();
  // Stops at the first match. If a module is already registered the loop does not run, but its
  // menu text is still asked for again below.
  for (int32_t n = 0; n < count && data->plugInNumber < 0; ++n) {
    PlugInEntryInfo info;
    if (!GetPlugInEntryInfo(n, &info) || !IsPrefsPlugInPath(info.path)) continue;
    // The number must be set before the register message, because CallPrefsPlugInGetInfo sends
    // nothing while it is -1.
    data->plugInNumber = n;
    CallPrefsPlugInGetInfo(data, kPrefsMsgRegister, reinterpret_cast<intptr_t>(&PrefsCallback), nullptr);
  }
  if (data->plugInNumber < 0) return 0;
  char text[256];
  if (GetPrefsMenuText(data, text) && gHooks.replacePrefsMenuItem) gHooks.replacePrefsMenuItem(text);
  return 0;
}

bool GetPrefsMenuText(CPrefsData* data, char* buffer) {
  if (!data || data->plugInNumber < 0 || !buffer) return false;
  std::memset(buffer, 0, 256);
  CallPrefsPlugInGetInfo(data, kPrefsMsgMenuText, 0, buffer);
  buffer[255] = 0;  // the module may fill every byte
  return true;
}

// `a` carries the page, action or query number, cut to 32 bits. For actions the last parameter is
// not always a pointer: it may hold a plain number, so it is passed on as an integer.
int32_t PrefsCallback(int32_t type, intptr_t a, void* record) {
  GetPrefsData();
  switch (type) {
    case kPrefsGetPage: GetPrefsPage(int32_t(a), record); break;
    case kPrefsSetPage: SetPrefsPage(int32_t(a), record); break;
    case kPrefsAction: DoPrefsAction(int32_t(a), reinterpret_cast<intptr_t>(record)); break;
    case kPrefsQuery: AnswerPrefsQuery(int32_t(a), record); break;
    case kPrefsEndEditing: EndPrefsEditing(); break;
    default: break;
  }
  return 0;
}

void GetPrefsPage(int32_t page, void* record) {
  GetPrefsData();
  if (!record && page != 9) return;
  switch (page) {
    case 0: GetPostProcPage(record); break;
    case 2: GetMachiningPage(record); break;
    case 3: GetPartMachiningPrefs(record); break;
    case 4: GetFilesPage(record); break;
    case 5: GetGraphicsPage(record); break;
    case 6: GetCommPage(record); break;
    case 7: GetGeneralPage(record); break;
    case 9:
    case 10: BuildProtocolNameList(page, record); break;
    case 11: GetOpenGLRender()->PrefsData().CallModule(kDisplayGetPage, 11, record); break;
    case 12:
      GetOpenGLRender()->PrefsData().CallModule(kDisplayGetPage, 12, record);
      // Written after the module's call so that the part's units replace whatever the call left in
      // the first four bytes.
      Put32(record, 0, PartUnitsInches() ? 1 : 0);
      break;
    case 14: Put32(record, 0, PartUnitsInches() ? 1 : 0); break;
    default: break;
  }
}

void SetPrefsPage(int32_t page, void* record) {
  GetPrefsData();
  if (!record) return;
  switch (page) {
    case 0: SetPostProcPage(record); break;
    case 2: SetMachiningPage(record); break;
    case 3: SetPartMachiningPage(record); break;
    case 4: SetFilesPage(record); break;
    case 5: SetGraphicsPage(record); break;
    case 6: SetCommPage(record); break;
    case 7: SetGeneralPage(record); break;
    // Pages 9 to 12 and 14 can be read but have no setter, so writing them ends here.
    default: break;
  }
}

void DoPrefsAction(int32_t action, intptr_t argument) {
  GetPrefsData();
  switch (action) {
    case 2:
      if (gHooks.openDigitCalib)
        gHooks.openDigitCalib();
      else
        OpenDigitCalib();
      break;
    case 3: OpenHoleInfoDialog(); break;
    case 4: OpenHoleTableEditor(1); break;
    case 5: OpenHoleTableEditor(2); break;
    case 6:
      if (gHooks.simSessionSettings) gHooks.simSessionSettings(0);
      break;
    case 22:
      if (gHooks.simSessionSettings) gHooks.simSessionSettings(1);
      break;
    case 7: BrowseFolderForSlot(kFontsFolderSlot, 1); break;
    case 8:
      if (gHooks.chooseMaterialFile) gHooks.chooseMaterialFile();
      break;
    case 9:
      if (rPart.open) {
        // The accuracy comes from the open document's own record, and at least eight bytes are
        // required because a double is read from it.
        Handle h = GetDocRes(FourCC("FacA"), 0, true);
        if (h && *h && GetHandleSize(h) >= 8) ApplyFacetAccuracyToSolids(GetLEDouble(reinterpret_cast<uint8_t*>(*h)));
      }
      break;
    case 10:
    case 11: ZMKXSetUserMetric(4, gPendingMetric4); break;
    // The argument changes meaning by action: here it is the address of a record laid out like
    // page 6, with the name at offset 4; for 13 and 14 it is an index into the names.
    case 12: SaveCurrentProtocolAs(reinterpret_cast<const void*>(argument)); break;
    case 13: DeleteProtocolAt(int32_t(argument)); break;
    case 14: ChooseProtocolAt(int32_t(argument)); break;
    case 15:
    case 16:
    case 17:
    case 18:
      GetOpenGLRender()->PrefsData().CallModule(kDisplayAction, action, reinterpret_cast<void*>(argument));
      break;
    case 23: CallNamed("cbShowHoleFrPrefsDialog", 0, false); break;
    case 24: CallNamed("cbShow5AxisPrefsDialog", argument, true); break;
    case 25:
      if (gHooks.updateToolDialog) gHooks.updateToolDialog(3);
      break;
    default: break;
  }
}

void AnswerPrefsQuery(int32_t query, void* record) {
  GetPrefsData();
  if (query != kPrefsQueryVersion || !record) return;
  // The record holds the buffer's capacity at 0 and its address at 4, and the length written goes
  // back over the capacity. A negative capacity counts as 0.
  const int32_t capacity = std::max(Get32(record, 0), 0);
  const uint64_t address = Get64(record, 4);
  char* buffer = nullptr;
  std::memcpy(&buffer, &address, sizeof buffer);
  if (!buffer) {
    Put32(record, 0, 0);
    return;
  }
  const int32_t length = std::min<int32_t>(int32_t(std::strlen(kPrefsQueryAnswer)), capacity);
  std::memcpy(buffer, kPrefsQueryAnswer, size_t(length));
  // The zero is added only when there is room. The answer has six characters: capacity 10 gets all
  // six and a zero, capacity 6 gets no zero, and capacity 4 gets four characters, so the caller
  // must go by the length.
  if (length < capacity) buffer[length] = 0;
  Put32(record, 0, length);
}

void EndPrefsEditing() {
  GetOpenGLRender()->PrefsData().CallModule(kDisplayEndEditing, 0, nullptr);
  // The display settings have been told by now in either case; an open communication window only
  // keeps the protocol store open.
  if (SlotWindow(kCommWindow)) return;
  OpenProtocolStore();
  NCTransfer::SaveProtocolTable();
  NCTransfer::CloseProtocolTable();
}

void ApplyFacetAccuracyToSolids(double value) {
  // Written as a negated comparison so that a NaN, for which every comparison is false, is refused
  // along with zero and negative values.
  if (!(value > 0)) {
    OK_Alert(kFacetAlertList, kFacetAlertItem);
    return;
  }
  // The default changes even with no part open; the steps after it need one.
  SetDefaultFacetTolerance(value);
  if (!rPart.open) return;
  SetPartChanged(true);
  const int32_t count = SolidCount();
  if (count <= 0) return;
  ProgressScope progress = ProgressScope::ByKey(kRefacetProgressKey, count);
  // Pushed once, before the first solid changes, so a single undo takes back the whole run. A part
  // without solids has already returned and gets no undo step.
  PushUndoState(kRefacetUndoKind);
  // Solids are numbered from 1, so the last pass brings the progress to exactly 1.0.
  for (int32_t solid = 1; solid <= count; ++solid) {
    if (RefacetSolid(solid)) RedrawSolid(solid);
    progress->set(double(solid) / double(count));
  }
}

int32_t PrefsProtocolNameCount() { return NameCount(); }
const void* PrefsHandedOutNames() { return gHandedOut; }

void ResetPrefsDataForTests() {
  // The object itself is kept, so pointers from GetPrefsData stay valid; only the module's number
  // is forgotten. The hooks are not reset.
  if (PrefsObject()) PrefsObject()->plugInNumber = -1;
  gProtocolNames.clear();
  gCurrentProtocol = NCTransfer::ProtocolRecord{};
  delete[] gHandedOut;
  // Once this is null, an array address from before the reset no longer matches and page 10 leaves
  // it alone.
  gHandedOut = nullptr;
  gPendingMetric4 = 0;
}
