// A dialog module of the tests: it exports the eight common entries and the extras of its module
// number (DLOG_MODULE), records every call with its arguments, and lets the test choose what it
// answers and what it calls back from inside an entry point.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#pragma pack(push, 1)
// Fields with "reserved" carry their byte offset in the name: reserved36 follows offsetNumber at
// 32, reserved55 closes the four flag bytes at 52 to 55, and reserved68 fills the record up to the
// asserted 72 bytes.
struct UToolInfo {
  int32_t kind, feedMode;
  double feedValue, feedValue3, spindleSpeed;
  int32_t offsetNumber, reserved36;
  double dwellTime;
  int32_t crcSetting;
  uint8_t spindleFlag, stopFlag, dwellFlag, reserved55;
  double subPosition;
  int32_t angleMin, reserved68;
};
// Packed, this takes 28 bytes (three doubles and an int32_t); with 8-byte alignment it would be
// padded to 32.
struct UToolPlace {
  double x, y, z;
  int32_t feature;
};
#pragma pack(pop)
static_assert(sizeof(UToolInfo) == 72);

namespace {
std::string gLog;
int32_t gId = -1, gWindow = -1, gCurType = 0, gUpdateOffsets = 7;
uint8_t gShowAll = 0, gSubUp = 0;
int32_t gRect[4] = {0, 0, 0, 0};
void (*gHook)(const char* entry) = nullptr;
UToolInfo gLastInfo{};
UToolPlace gLastPlace{};
std::string gLastText;
// Stays -2 until set_info stores an index, so a test can tell that no call has come yet.
int32_t gLastIndex = -2;
// The program's callbacks to call, by name, from inside "create_dlog".
std::string gCallBack;
// A utility tool to drag out from inside "show_dlog" (qv_InitUTools, then qv_DragMarker).
bool gDrag = false;
int32_t gDragFeature = 0, gDragKind = 0, gDragMode = 0;
UToolInfo gDragInfo{};

void Log(const std::string& s) {
  gLog += s;
  gLog += "\n";
}
// Entries that run the hook write their log line first, so the hook already finds its own entry in
// test_log.
void Hook(const char* entry) {
  if (gHook) gHook(entry);
}
void Drag() {
  if (!gDrag) return;
  // The request is used up before any callback runs, so a show_dlog entered again from inside the
  // drag does not start a second one. It is used up even when a callback is missing.
  gDrag = false;
  // The lookup goes by name through the global symbol scope, so the program has to export these
  // functions dynamically. The casts are unchecked and must match the real signatures.
  auto init = reinterpret_cast<void (*)(int32_t, uint8_t)>(dlsym(RTLD_DEFAULT, "qv_InitUTools"));
  auto defaults = reinterpret_cast<void (*)(UToolInfo*)>(dlsym(RTLD_DEFAULT, "qv_GetUToolDlogDefaults"));
  auto drag = reinterpret_cast<void (*)(int32_t, int32_t, int32_t, const UToolInfo*, std::string&)>(
      dlsym(RTLD_DEFAULT, "qv_DragMarker"));
  if (!init || !drag || !defaults) {
    Log("missing callbacks");
    return;
  }
  init(gId, 0);
  UToolInfo info{};
  defaults(&info);
  info = gDragInfo;
  std::string text;
  drag(gDragFeature, gDragKind, gDragMode, &info, text);
  Log("dragged");
}
// The name is kept after the call, so each create_dlog calls it again until test_call_back or
// test_reset changes it. The function is called with no arguments and its result is ignored.
void CallBack() {
  if (gCallBack.empty()) return;
  if (void* f = dlsym(RTLD_DEFAULT, gCallBack.c_str())) reinterpret_cast<void (*)()>(f)();
  else Log("missing " + gCallBack);
}
}  // namespace

extern "C" {

// ---- The test's controls -----------------------------------------------------------------
const char* test_log() { return gLog.c_str(); }
// The globals live as long as the loaded library, so answers set by one test reach the next unless
// this runs. The other drag values may stay, as they are read only while gDrag is set.
void test_reset() {
  gLog.clear();
  gId = gWindow = -1;
  gCurType = 0;
  gShowAll = gSubUp = 0;
  gUpdateOffsets = 7;
  std::memset(gRect, 0, sizeof gRect);
  gHook = nullptr;
  gLastInfo = UToolInfo{};
  gLastPlace = UToolPlace{};
  gLastText.clear();
  gLastIndex = -2;
  gCallBack.clear();
  gDrag = false;
}
// An unknown key is ignored without a log line. The two flags keep only the low byte, so 256 would
// be stored as 0.
void test_set(const char* key, int32_t value) {
  const std::string k = key;
  if (k == "id") gId = value;
  else if (k == "window") gWindow = value;
  else if (k == "cur_type") gCurType = value;
  else if (k == "show_all") gShowAll = uint8_t(value);
  else if (k == "sub_up") gSubUp = uint8_t(value);
  else if (k == "offsets") gUpdateOffsets = value;
}
void test_set_rect(int32_t l, int32_t t, int32_t r, int32_t b) {
  gRect[0] = l, gRect[1] = t, gRect[2] = r, gRect[3] = b;
}
void test_on_entry(void (*hook)(const char* entry)) { gHook = hook; }
void test_call_back(const char* name) { gCallBack = name ? name : ""; }
// Kind and mode travel twice, as arguments of the drag and inside the record. With (2, 1, 0, 12.5)
// the drag gets feature 2, kind 1, mode 0 and a record whose feedValue is 12.5 and whose unset
// fields are zero.
void test_drag(int32_t feature, int32_t kind, int32_t mode, double feed) {
  gDrag = true;
  gDragFeature = feature;
  gDragKind = kind;
  gDragMode = mode;
  gDragInfo = UToolInfo{};
  gDragInfo.kind = kind;
  gDragInfo.feedMode = mode;
  gDragInfo.feedValue = feed;
}
// Points at the module's own copy, which the next set_info or test_reset overwrites.
const UToolInfo* test_last_info() { return &gLastInfo; }
const UToolPlace* test_last_place() { return &gLastPlace; }
const char* test_last_text() { return gLastText.c_str(); }
int32_t test_last_index() { return gLastIndex; }

// ---- The common entries ------------------------------------------------------------------
void create_dlog(int32_t module, int32_t id, int32_t flags, const char* title) {
  // Stored before the hook and the callback run, so a get_id_num made from inside either one gets
  // the new id.
  gId = id;
  Log("create_dlog " + std::to_string(module) + " " + std::to_string(id) + " " + std::to_string(flags) + " [" +
      title + "]");
  Hook("create_dlog");
  CallBack();
}
void show_dlog() {
  Log("show_dlog");
  Hook("show_dlog");
  Drag();
}
void clean_up() {
  Log("clean_up");
  Hook("clean_up");
}
void set_id_num(int32_t id, const char* title) {
  gId = id;
  Log("set_id_num " + std::to_string(id) + " [" + title + "]");
  Hook("set_id_num");
}
// The entries that only hand back an answer write no log line, so asking for them does not alter
// the recorded sequence.
void get_id_num(int32_t* id) { *id = gId; }
#ifndef PARTIAL
// A build with PARTIAL does not export these three entries, so looking them up by name finds
// nothing.
void allow_items() { Log("allow_items"); }
void add_coolant(const char* name) { Log(std::string("add_coolant [") + name + "]"); }
void get_window_index(int32_t* window) { *window = gWindow; }
#endif

// ---- Extras ------------------------------------------------------------------------------
#if DLOG_MODULE == 0
void add_spindle(const char* item) { Log(std::string("add_spindle [") + item + "]"); }
#endif
#if DLOG_MODULE == 1
int32_t update_offsets() {
  Log("update_offsets");
  return gUpdateOffsets;
}
void add_wg(const char* name) { Log(std::string("add_wg [") + name + "]"); }
void is_subdlog_up(uint8_t* up) { *up = gSubUp; }
void update_wg_list() { Log("update_wg_list"); }
#endif
#if DLOG_MODULE == 3
void set_info(int32_t index, const UToolPlace* place, const UToolInfo* info, std::string& text) {
  // Everything is copied before the hook runs, so the hook can read the new values and the test
  // can read them after the caller's records are gone.
  gLastIndex = index;
  gLastPlace = *place;
  gLastInfo = *info;
  gLastText = text;
  char buf[128];
  std::snprintf(buf, sizeof buf, "set_info %d kind %d feature %d", int(index), int(info->kind), int(place->feature));
  Log(buf);
  Hook("set_info");
}
// Writes 16 bytes in the order left, top, right, bottom, so the caller must provide room for four
// int32_t.
void get_window_rect(int32_t* ltrb) { std::memcpy(ltrb, gRect, sizeof gRect); }
void cur_type(int32_t* kind) { *kind = gCurType; }
void is_show_all(uint8_t* all) { *all = gShowAll; }
void init_gui() { Log("init_gui"); }
#endif
}
