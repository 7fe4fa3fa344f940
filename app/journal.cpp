/*
 * Writes user events and file commands as lines of text into a journal file. StartJournal turns
 * recording on and settles which file is used; the Record functions then build a line from a
 * keyword and its fields, and AppendJournalLine adds it to the file. The state is kept in gJ,
 * without a lock. A journal starts only in automatic-trace mode, whose answer is read once and
 * then remembered there.
 */
#include "app/journal.h"

#include "app/event_loop.h"
#include "app/menu_tables.h"
#include "app/auto_trace.h"
#include "app/start_placeholders.h"
#include "app/toolbox_setup.h"
#include "app/window_table.h"
#include "platform/file_dialogs.h"
#include "platform/files.h"
#include "platform/os.h"
#include "platform/toolbox_util.h"
#include "platform/windows.h"
#include "services/callback_lists.h"
#include "services/folders.h"
#include "services/paths.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kDefaultJournalPath = "Scripts/z_Journal.txt";
// Half a second at the Toolbox's 60 ticks a second.
constexpr uint32_t kBlinkIntervalTicks = 30;
constexpr int16_t kJournalMenu = 500;
constexpr int16_t kFileMenu = 2;

struct JournalState {
  bool recording = false;
  std::string path = kDefaultJournalPath;
  bool hasLastDown = false;
  EventRecord lastDown{};
  bool timerMade = false;
  uint32_t blinkTicks = 0;
  bool blinkPhase = false;
  int32_t traceMode = 0;
  int32_t autoTrace = -1;  // -1: not read yet
};
JournalState gJ;

void WriteLine(const std::string& line) { AppendJournalLine(line + "\n"); }

// Fields are set apart by tabs: SIZE_WINDOW with 640 and 480 becomes the keyword, a tab, 640, a
// tab and 480.
std::string EventLine(const char* keyword, std::initializer_list<int64_t> fields) {
  std::string s = keyword;
  for (int64_t f : fields) s += "\t" + std::to_string(f);
  return s;
}

std::string RelativeName(ConstStr255Param fileName, int16_t vRefNum) {
  char rel[kPathTextSize];
  MakeProgramRelativePath(fileName, vRefNum, rel, sizeof rel);
  return rel;
}

std::string RelativePath(const char* path) {
  char folder[kZmkPathMax];
  GetCatFolderPath(folder, sizeof folder);
  char rel[kPathTextSize];
  MakeRelativePath(path ? path : "", folder, rel, sizeof rel);
  return rel;
}

// File lines put the path in quotes, so a path with blanks stays one field. The callers test the
// recording flag as well, which spares them working out the path when nothing is recorded.
void FileLine(const char* keyword, const std::string& path) {
  if (!gJ.recording) return;
  WriteLine(std::string(keyword) + " \"" + path + "\"");
}

void FileLine(const char* keyword, const std::string& path, int64_t number) {
  if (!gJ.recording) return;
  WriteLine(std::string(keyword) + " \"" + path + "\" " + std::to_string(number));
}

// The mouse line of a point: the window under it and the point local to that window's port.
// False for a point in the menu bar.
bool MouseLine(const char* keyword, Point where, EventModifiers modifiers, int32_t last) {
  int16_t n = kNoWindow;
  if (FindWindowNumber(where, &n) == inMenuBar) return false;
  Point local = where;
  if (WindowPtr w = GetWindowOfNumber(n)) {
    // GlobalToLocal works on the current port, so the window's port is set for the conversion and
    // the old one put back. With no window under the mouse, the point stays global.
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(GetWindowPort(w));
    GlobalToLocal(&local);
    SetPort(saved);
  }
  WriteLine(EventLine(keyword, {n, local.h, local.v, modifiers, last}));
  return true;
}

bool IsDoubleClick(const EventRecord& e) {
  if (!gJ.hasLastDown) return false;
  // Two presses within GetDblTime ticks and at most two pixels apart each way count as a double
  // click: after (100, 50), a press at (102, 48) does and one at (103, 50) does not.
  return e.when - gJ.lastDown.when <= GetDblTime() &&
         std::abs(e.where.h - gJ.lastDown.where.h) <= 2 &&
         std::abs(e.where.v - gJ.lastDown.where.v) <= 2;
}

// Writes the starting state of a fresh journal (the automatic-trace support's part).
void BeginAutoTraceJournal(FILE*, bool) {}

}  // namespace

bool IsAutoTraceMode() {
  // The options are read at the first question only; ResetJournal or a negative test mode makes
  // the next question read them again.
  if (gJ.autoTrace < 0) gJ.autoTrace = ReadAutoTraceOptions() ? 1 : 0;
  return gJ.autoTrace == 1;
}

void SetAutoTraceModeForTest(int32_t mode) {
  gJ.autoTrace = mode;
  if (mode < 0) ResetAutoTraceOptionsForTest();
}
void ForceAutoTraceMode() {
  SetAutoTraceOn();
  // The remembered answer must be set too, or an earlier "off" would stay in force.
  gJ.autoTrace = 1;
}

bool IsJournalRecording() { return gJ.recording; }

// Returns 0 when recording has begun, and -1 outside automatic-trace mode or while a journal is
// already being recorded.
int32_t StartJournal(bool truncate) {
  if (!IsAutoTraceMode() || gJ.recording) return -1;
  gJ.recording = true;
  if (!gJ.timerMade) {
    gJ.timerMade = true;
    gJ.blinkTicks = TickCount();
  }
  UpdateJournalMenu();
  if (truncate) {
    // Opening with "w" empties the file. Recording is already on by now and stays on if the open
    // fails.
    if (FILE* f = std::fopen(GetJournalPath().c_str(), "w")) {
      BeginAutoTraceJournal(f, true);
      std::fclose(f);
    }
  } else if (gJ.traceMode == 1) {
    // Without truncation new lines go to the end of the file; trace mode 1 first switches to the
    // script's path. The mode serves one start only and is cleared below in either case.
    gJ.path = GetScriptPath();
  }
  gJ.traceMode = 0;
  return 0;
}

void StopJournal() {
  if (!gJ.recording) return;
  // Must come before the flag is cleared, because BlinkScriptIndicator does nothing once recording
  // is off. The forced call leaves the blink phase at false.
  BlinkScriptIndicator(true);
  gJ.recording = false;
  gJ.timerMade = false;
  UpdateJournalMenu();
}

void SaveJournalAs() {
  if (!IsAutoTraceMode() || gJ.recording) return;
  // The file type offered is "Journal files (*.txt)".
  SFReply reply{};
  Str255 prompt, name;
  c2pstrcpy(prompt, "Save journal file");
  c2pstrcpy(name, "z_Journal.txt");
  SFPPutFile(Point{0, 0}, prompt, name, nullptr, &reply, 0, nullptr);
  // A cancelled dialog leaves the journal path as it was.
  if (!reply.good) return;
  char rel[kPathTextSize];
  // Kept relative because GetJournalPath joins the path to the folder again each time.
  MakeProgramRelativePath(reply.fName, reply.vRefNum, rel, sizeof rel);
  if (rel[0] == 0) return;
  gJ.path = rel;
  StartJournal(true);
}

void StartJournalFromCommandLine() {
  if (!IsAutoTraceMode()) return;
  char arg[kPathTextSize];
  if (!OSKGetCommandLineOption("-j", 1, arg, sizeof arg) || arg[0] == 0) return;
  gJ.path = arg;
  // An existing file of that name is emptied.
  StartJournal(true);
}

bool RecordJournalEvent(const EventRecord* e) {
  if (!gJ.recording || !e) return false;
  switch (e->what) {
    case mouseDown: {
      // Clicks that carry this message came from a replay and are not written again.
      if (e->message == kReplayedClickMessage) return false;
      const bool dbl = IsDoubleClick(*e);
      // A double click does not become the new reference, so a third press is compared with the
      // first. With a limit of 30 ticks, presses at 0, 20 and 40 give single, double, single.
      if (!dbl) {
        gJ.lastDown = *e;
        gJ.hasLastDown = true;
      }
      return MouseLine("MOUSE_DOWN", e->where, e->modifiers, dbl ? 1 : 0);
    }
    case mouseUp:
      return MouseLine("MOUSE_UP", e->where, e->modifiers, 0);
    case keyDown: {
      const char c = static_cast<char>(e->message & charCodeMask);
      // Command-N, -O and -S are not written as keys, in either case of the letter. strchr also
      // finds the closing zero of its string, so c != 0 keeps a key without a character from
      // matching.
      if (EventHasCmdKey(e) && std::strchr("NnOoSs", c) && c != 0) return false;
      WriteLine(EventLine("KEY_DOWN", {static_cast<int32_t>(e->message), e->modifiers}));
      return true;
    }
    case keyUp:
      WriteLine(EventLine("KEY_UP", {static_cast<int32_t>(e->message), e->modifiers}));
      return true;
    case autoKey:
      WriteLine(EventLine("AUTO_KEY", {static_cast<int32_t>(e->message), e->modifiers}));
      return true;
    default:
      return false;
  }
}

void RecordMenuSelect(int32_t menuAndItem, bool flag) {
  if (!gJ.recording) return;
  // The menu is in the high half and the item in the low half: 0x00020003 is item 3 of menu 2.
  const auto menu = static_cast<int16_t>(menuAndItem >> 16);
  const auto item = static_cast<int16_t>(menuAndItem & 0xFFFF);
  if (menu == kJournalMenu) return;
  if (menu == kFileMenu) {
    const int32_t command = MenuItemToCommand(menu, item);
    // Leaves out commands 3, 4, 5, 7, 8, 9, 11 and 12 of this menu; 6 and 10 are written like the
    // rest.
    if (command >= 3 && command <= 12 && command != 6 && command != 10) return;
  }
  WriteLine(EventLine("MENU_SELECT", {menuAndItem, flag ? 1 : 0}));
}

void RecordMoveWindow(int16_t n) {
  if (!gJ.recording) return;
  WindowPtr w = GetWindowOfNumber(n);
  // The origin of the window's port, turned into screen coordinates below; a number without a
  // window is written with 0, 0.
  Point topLeft{0, 0};
  if (w) {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(GetWindowPort(w));
    LocalToGlobal(&topLeft);
    SetPort(saved);
  }
  WriteLine(EventLine("MOVE_WINDOW", {n, topLeft.h, topLeft.v}));
}

void RecordSizeWindow(int32_t a, int32_t b) {
  if (gJ.recording) WriteLine(EventLine("SIZE_WINDOW", {a, b}));
}
void RecordScrollList(int32_t a, int32_t b) {
  if (gJ.recording) WriteLine(EventLine("SCROLL_LIST", {a, b}));
}
void RecordPopUpMenu(int32_t a, int32_t b, int32_t c) {
  if (gJ.recording) WriteLine(EventLine("POP_UP_MENU", {a, b, c}));
}
void JournalPopUpChoice(int16_t window, int16_t item, int16_t entry) { RecordPopUpMenu(window, item, entry); }

void RecordNewFile(ConstStr255Param f, int16_t v) {
  if (gJ.recording) FileLine("NEW_FILE", RelativeName(f, v));
}
void RecordOpenFile(ConstStr255Param f, int16_t v) {
  if (gJ.recording) FileLine("OPEN_FILE", RelativeName(f, v));
}
void RecordSaveAs(ConstStr255Param f, int16_t v) {
  if (gJ.recording) FileLine("SAVE_AS", RelativeName(f, v));
}
void RecordSaveCopy(ConstStr255Param f, int16_t v, int32_t number) {
  if (gJ.recording) FileLine("SAVE_COPY", RelativeName(f, v), number);
}
void RecordSaveFile(bool flag) {
  if (gJ.recording) WriteLine(std::string("SAVE_FILE ") + (flag ? "1" : "0"));
}
void RecordCloseFile() {
  if (gJ.recording) WriteLine("CLOSE_FILE");
}
void RecordExportFile(ConstStr255Param f, int16_t v, int32_t kind) {
  if (gJ.recording) FileLine("EXPORT_FILE", RelativeName(f, v), kind);
}
void RecordImportFile(ConstStr255Param f, int16_t v, int32_t kind) {
  if (gJ.recording) FileLine("IMPORT_FILE", RelativeName(f, v), kind);
}
void RecordImportOpenFile(ConstStr255Param f, int16_t v, int32_t kind) {
  if (gJ.recording) FileLine("IMPORT_OPEN_FILE", RelativeName(f, v), kind);
}
void RecordPostFormat(const char* path) {
  if (gJ.recording) FileLine("POST_FORMAT", RelativePath(path));
}
void RecordPostProgram(const char* path) {
  if (gJ.recording) FileLine("POST_PROGRAM", RelativePath(path));
}

void RecordMouseUpNow() {
  Point p{0, 0};
  GrafPtr port = nullptr;
  GetPort(&port);
  GetMouse(&p);
  if (port) LocalToGlobal(&p);
  MouseLine("MOUSE_UP", p, 0, 0);
}

bool StillDownOrRecordUp() {
  if (StillDown()) return true;
  RecordMouseUpNow();
  return false;
}

void BlinkScriptIndicator(bool force) {
  if (!gJ.recording) return;
  const uint32_t now = TickCount();
  // The unsigned difference stays right when the tick count wraps. The test is strict, so the
  // phase turns after 31 ticks at the earliest.
  const bool fires = gJ.timerMade && now - gJ.blinkTicks > kBlinkIntervalTicks;
  if (!fires && !force) return;
  if (fires) gJ.blinkTicks = now;
  // The light itself is drawn in the display toolbar once that window exists; the phase is
  // kept so that it blinks from the right state.
  gJ.blinkPhase = !gJ.blinkPhase;
  // Overrides the turn just made, so a forced call ends at false whatever the phase was.
  if (force) gJ.blinkPhase = false;
}

bool GetBlinkPhase() { return gJ.blinkPhase; }

void SetJournalPath(const char* relativePath) { gJ.path = relativePath ? relativePath : ""; }
const char* GetJournalRelativePath() { return gJ.path.c_str(); }

std::string GetJournalPath() {
  char folder[kZmkPathMax];
  GetCatFolderPath(folder, sizeof folder);
  char full[kZmkPathMax];
  JoinPath(gJ.path.c_str(), folder, full, sizeof full);
  return full;
}

void AppendJournalLine(const std::string& text) {
  // Opened and closed for each line, so earlier lines are already handed to the system if the
  // program ends abruptly. Mode "a" creates a missing file but not a missing folder.
  FILE* f = std::fopen(GetJournalPath().c_str(), "a");
  if (!f) return;  // the line is lost; recording goes on
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

int32_t GetTraceMode() { return gJ.traceMode; }
void SetTraceMode(int32_t mode) { gJ.traceMode = mode; }

// Returns to the default path with recording off; it writes no line and does not update the menu.
void ResetJournal() { gJ = JournalState{}; }
