#pragma once
// The host side of the preferences module: a native plug-in, found among the loaded plug-ins by
// its file name, that shows the program's preferences dialog. The host registers its callback
// with the module, tells it of changes made elsewhere and of the program's end, and answers its
// requests: each preferences page is assembled from the program's stored records as a fixed
// exchange record (ui/prefs/prefs_records.h) and stored back from it, the protocol names are
// handed out and freed, and numbered actions open dialogs or change the protocol store.
//
// Every record the module hands in is outside input: texts are read only up to their field's
// width, indices are checked against the lists they index, the name list is freed only when it
// is the one the host handed out, and a query buffer is never written past its capacity.
#include <cstdint>
#include <string>

class CPrefsData {
 public:
  virtual ~CPrefsData();
  int32_t plugInNumber = -1;  // the module's plug-in number, -1 while none is registered
};

// The file name the module is found by (lower case, at the start of its path or after a '/' or
// '\').
inline constexpr const char* kPrefsPlugInFileName = "settingsui.so";

// Messages to the module.
enum : int32_t {
  kPrefsMsgRegister = 4096,   // the host callback in the function argument
  kPrefsMsgMenuText = 4102,   // a 256-byte zeroed buffer the module writes its menu text into
  kPrefsMsgChanged = 4103,    // a value the module shows changed elsewhere
  kPrefsMsgOpen = 4104,       // the preferences command
  kPrefsMsgShutdown = 4105,   // the program ends
  kPrefsMsgDisplay = 4106,    // the display settings reported their event 8195 with 4096
};
// Requests from the module (the callback's type).
enum : int32_t {
  kPrefsGetPage = 4097,
  kPrefsSetPage = 4098,
  kPrefsAction = 4099,
  kPrefsQuery = 4100,
  kPrefsEndEditing = 4105,
};
inline constexpr int32_t kPrefsQueryVersion = 10003;
// The query's answer; the module asks for it to know it talks to this host.
inline constexpr const char* kPrefsQueryAnswer = "KORVNX";

// The one object, made on the first call.
CPrefsData* GetPrefsData();
// The module's getinfo answer for (code, function, buffer); 0 and nothing sent while no module
// is registered. The plug-in look-up marks the call as made from within a dialog.
int64_t CallPrefsPlugInGetInfo(CPrefsData* data, int32_t code, intptr_t function, void* buffer);
// Start-up, once the plug-ins are loaded: finds the module, registers the callback, asks for its
// menu text and puts it in place of the Preferences command. 0.
int32_t RegisterPrefsPlugIn(CPrefsData* data);
// Message 4102 into `buffer` (256 bytes, zeroed first); false when no module is registered.
bool GetPrefsMenuText(CPrefsData* data, char* buffer);

// The callback the module calls, synchronously from inside its getinfo. 0 in every case.
using PrefsCallbackProc = int32_t (*)(int32_t type, intptr_t a, void* record);
int32_t PrefsCallback(int32_t type, intptr_t a, void* record);
// The request handlers behind it. A page or action number not in the tables changes nothing.
void GetPrefsPage(int32_t page, void* record);
void SetPrefsPage(int32_t page, void* record);
void DoPrefsAction(int32_t action, intptr_t argument);
void AnswerPrefsQuery(int32_t query, void* record);
// The end of editing (request 4105): the display settings are told (8196) and, unless the
// communication window (43) is open, the protocol store is written back and closed.
void EndPrefsEditing();

// A facet accuracy for the part's solids: not above 0 is refused with string 7 of list 56;
// otherwise it becomes the modeller's default, the part is marked changed and every solid whose
// own tolerance differs is re-faceted and redrawn, as one undo step with a progress display.
void ApplyFacetAccuracyToSolids(double value);

// What the pages and actions ask of the shell and of subsystems above this area; an empty hook
// does the least noted.
struct PrefsDataHooks {
  // Menu 2's item of command 140 replaced by the module's text. Empty: the item keeps its text.
  void (*replacePrefsMenuItem)(const char* text) = nullptr;
  // The machine-simulation session: present, the geometry window in its control mode, its
  // confirmation that it draws through OpenGL, and its settings entry (window, flag). Empty:
  // no session.
  bool (*simSessionPresent)() = nullptr;
  bool (*geomWinControlMode)() = nullptr;
  bool (*simDrawsOpenGL)() = nullptr;
  void (*simSessionSettings)(int32_t flag) = nullptr;
  // Action 2: the digitiser calibration window (174) opened or brought to the front. Empty:
  // OpenDigitCalib (ui/dialogs/digit_calib.h).
  void (*openDigitCalib)() = nullptr;
  // Action 8: the material database file chosen and the database reloaded. Empty: nothing.
  void (*chooseMaterialFile)() = nullptr;
  // Action 25: the tool dialog refreshed (kind 3). Empty: nothing.
  void (*updateToolDialog)(int32_t kind) = nullptr;
  // Page 7: the open toolbar-buttons dialog lays itself out again; the view bar's command 8.
  void (*relayoutModBTs)() = nullptr;
  void (*viewBarCommand)(int32_t command) = nullptr;
  // Page 3: the cached utility-tool feature list is emptied. Empty: nothing cached here.
  void (*clearUtilToolFeatures)() = nullptr;
};
void SetPrefsDataHooks(const PrefsDataHooks& hooks);
const PrefsDataHooks& GetPrefsDataHooks();

// The module's file path is accepted: lower-cased, the first occurrence of the file name stands
// at its start or right after '/' or '\'.
bool IsPrefsPlugInPath(const std::string& path);
// The names of the protocol list as last built, and the array handed out by the last page 9
// (tests).
int32_t PrefsProtocolNameCount();
const void* PrefsHandedOutNames();
// Forgets the module and the lists (tests).
void ResetPrefsDataForTests();
