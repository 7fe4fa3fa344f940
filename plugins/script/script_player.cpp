#include "plugins/script/script_player.h"

#include "plugins/api/save_file_path.h"
#include "plugins/script/script_commands.h"
#include "plugins/script/script_hooks.h"
#include "services/event_pacer.h"
#include "services/folders.h"
#include "services/log.h"
#include "services/qa_log.h"
#include "services/run_mode.h"
#include "services/ticks.h"
#include "platform/file_dialogs.h"
#include "platform/os.h"
#include "platform/toolbox_util.h"
#include "toolkit/text/text_file_reader.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

namespace {

constexpr size_t kPathField = 260;  // the script format's path fields: 259 characters and a zero
constexpr int16_t kLastWindowNumber = 373;

struct ScriptPlayer {
  std::string scriptPath = "Scripts/z_Journal.txt";
  bool running = false;
  int32_t nextOffset = 0;
  std::unique_ptr<EventPacer> pacer;
  int32_t lineCount = 0;
  int32_t paused = 0;
  bool quitAtEnd = false;
  bool echoOn = false;
  std::string echoPath;
  std::string compareFolder;
  int32_t lineStart = 0;  // offset of the line being played
  ScriptStopInfo stop;
};
ScriptPlayer gP;

ScriptShellHooks gHooks;

std::string ProgramFolder() {
  char path[kPathField * 4];
  if (qv_GetFolderPath(0, path, sizeof path) != 0) return std::string();
  return path;
}

// A path of a script line: absolute as it stands, otherwise relative to the program folder (where
// the recorder writes its paths from).
std::string ProgramPath(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  return ProgramFolder() + path;
}

// The 1-based number of the line that starts at the offset.
int32_t LineNumberAt(const std::string& path, int32_t offset) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return 0;
  int32_t line = 1;
  for (int32_t i = 0; i < offset; ++i) {
    const int c = std::fgetc(f);
    if (c == EOF) break;
    if (c == '\n') ++line;
  }
  std::fclose(f);
  return line;
}

bool IsMouseWord(const std::string& w) { return w == "MOUSE_DOWN" || w == "MOUSE_UP"; }

// The rest of the line of the word just read, its words kept with their blanks. A tab between
// them comes back as one tab; the file is left at the next line's first word.
std::string ReadRestOfLine(TextFileReader& r) {
  std::string rest;
  if (r.LastTokenEndedLine()) return rest;
  std::string piece;
  for (;;) {
    r.ReadToken(piece, true);
    rest += piece;
    if (piece.empty() || r.LastTokenEndedLine()) break;
    rest += '\t';
  }
  return rest;
}

// Reads the word and, for a mouse line, its five fields; the double-click flag of a mouse line
// (0 for any other line), -1 at the end of the file.
int32_t PeekMouseLine(TextFileReader& r, bool* mouse) {
  std::string word;
  *mouse = false;
  r.ReadToken(word, false);
  if (word.empty()) return -1;  // the end of the file
  if (!IsMouseWord(word)) {
    ReadRestOfLine(r);
    return 0;
  }
  *mouse = true;
  int32_t flag = 0;
  for (int i = 0; i < 5; ++i) flag = r.ReadInt();
  return flag;
}

// Whether the mouse-down just read starts a double click: a mouse-up follows, then a mouse line
// whose double-click flag is 1. Its up, down and up and the next event then pass unpaced.
void CheckDoubleClickAhead(TextFileReader& r) {
  const long at = r.Tell();
  bool mouse = false;
  std::string word;
  const long upAt = r.Tell();
  if (r.ReadToken(word, false) && word == "MOUSE_UP") {
    r.Seek(upAt);
    PeekMouseLine(r, &mouse);
    bool nextMouse = false;
    if (PeekMouseLine(r, &nextMouse) == 1 && nextMouse && gP.pacer) gP.pacer->SetBurst(4);
  }
  r.Seek(at);
}

void EchoScriptLine(const std::string& path) {
  TextFileReader in;
  if (!in.Open(path, "rt")) return;
  std::FILE* out = std::fopen(gP.echoPath.c_str(), "a");
  if (!out) return;
  in.Seek(gP.nextOffset);
  std::string line;
  in.ReadLine(line);
  // At the end of the file the offset is at the last line end, which is echoed as an empty line.
  const bool read = !line.empty() || !in.AtEnd();
  const size_t text = line.find_first_not_of("\r\n");
  line.erase(0, text == std::string::npos ? line.size() : text);
  if (read) {
    std::fputs(line.c_str(), out);
    std::fputc('\n', out);
  }
  std::fclose(out);
}

bool Stopped(const std::string& reason) {
  gP.stop.reason = reason;
  return false;
}

// A quoted path field; false (the line refused) when it has no opening or closing quote or is
// longer than the format's 260-byte fields allow. The reader has taken the first byte of a path
// without its quote, so the line cannot be read on.
bool ReadPathField(TextFileReader& r, const char* word, std::string* path) {
  if (!r.ReadQuoted(*path)) {
    RefuseScriptLine(std::string(word) + ": path without its opening double quote");
    return false;
  }
  if (!r.QuoteWasClosed()) {
    RefuseScriptLine(std::string(word) + ": quoted path without its closing double quote");
    return false;
  }
  if (path->size() >= kPathField) {
    RefuseScriptLine(std::string(word) + ": path longer than " + std::to_string(kPathField - 1) + " characters");
    return false;
  }
  return true;
}

// The point of a mouse line in global coordinates; false when the window has no port.
bool GlobalPoint(int16_t window, int16_t h, int16_t v, Point* where) {
  Point origin{0, 0};
  if (window < 0 || window > kLastWindowNumber || !gHooks.windowOrigin || !gHooks.windowOrigin(window, &origin))
    return false;
  where->h = int16_t(h + origin.h);
  where->v = int16_t(v + origin.v);
  return true;
}

bool ParseScriptLine(TextFileReader& r, EventRecord* event, bool* doubleClick, bool* exitFlag) {
  *event = EventRecord{};
  *doubleClick = false;
  if (exitFlag) *exitFlag = false;
  if (!r.IsOpen()) return Stopped("the script file cannot be opened");
  r.Seek(gP.nextOffset);
  gP.lineStart = gP.nextOffset;
  std::string word;
  r.ReadToken(word, false);
  if (word.empty()) {  // only the end of the file (or its 0x1A mark) leaves a word empty
    gP.stop.atEnd = true;
    if (gP.quitAtEnd && exitFlag) {
      *exitFlag = true;
      return true;
    }
    return Stopped("the end of the script");
  }
  // The line starts at its first word, after the blank lines before it.
  gP.lineStart = int32_t(r.LastTokenOffset());
  auto save = [&] { gP.nextOffset = int32_t(r.Tell()); };

  if (word == "//") {
    ReadRestOfLine(r);
    save();
    return true;
  }
  if (word == "@CMD") {
    const std::string rest = ReadRestOfLine(r);
    const int32_t after = int32_t(r.Tell());
    bool advance = true;
    const bool ok = RunScriptCommand(rest, &advance, exitFlag);
    if (advance) gP.nextOffset = after;
    if (!ok && gP.stop.reason.empty()) gP.stop.reason = "the command failed: " + rest;
    return ok;
  }
  if (IsMouseWord(word)) {
    const int16_t window = int16_t(r.ReadInt());
    const int16_t h = int16_t(r.ReadInt()), v = int16_t(r.ReadInt());
    const EventModifiers modifiers = EventModifiers(r.ReadInt());
    const int32_t flag = r.ReadInt();
    save();
    Point where{0, 0};
    if (!GlobalPoint(window, h, v, &where)) {
      // The next line may open the window: this one plays as nothing.
      WriteToScriptErrFile(("line " + std::to_string(ScriptLineNumber()) + ": " + word + " for window " +
                            std::to_string(window) + ", which has no open window")
                               .c_str());
      return true;
    }
    event->what = word == "MOUSE_DOWN" ? EventKind(mouseDown) : EventKind(mouseUp);
    event->where = where;
    // The mouse stands where the line presses or lets go, so a tracking loop that asks where it
    // is finds the script's point; the release is a line of its own, so no loop waits on a held
    // button.
    SetMouseState(where, false);
    event->modifiers = modifiers;
    event->message = flag == 1 ? 1 : 0;
    *doubleClick = flag == 1;
    return true;
  }
  if (word == "KEY_DOWN" || word == "KEY_UP" || word == "AUTO_KEY") {
    const long message = r.ReadLong();
    const EventModifiers modifiers = EventModifiers(r.ReadInt());
    save();
    event->what = word == "KEY_DOWN" ? EventKind(keyDown) : word == "KEY_UP" ? EventKind(keyUp) : EventKind(autoKey);
    event->message = intptr_t(message);
    event->modifiers = modifiers;
    return true;
  }
  if (word == "MENU_SELECT") {
    const long choice = r.ReadLong();
    const int32_t option = r.ReadInt();
    save();
    const bool quit = gHooks.doMenuCommand && gHooks.doMenuCommand(int32_t(choice), option == 1);
    if (quit && exitFlag) *exitFlag = true;
    return true;
  }
  if (word == "MOVE_WINDOW") {
    const int16_t window = int16_t(r.ReadInt());
    const int16_t h = int16_t(r.ReadInt()), v = int16_t(r.ReadInt());
    save();
    if (gHooks.moveWindow) gHooks.moveWindow(window, h, v);
    return true;
  }
  if (word == "SIZE_WINDOW") {
    r.ReadInt();
    const long size = r.ReadLong();
    save();
    event->what = kScriptSizeAnswer;
    event->message = intptr_t(size);
    return true;
  }
  if (word == "POP_UP_MENU") {
    r.ReadInt();
    const int16_t item = int16_t(r.ReadInt()), entry = int16_t(r.ReadInt());
    save();
    event->what = kScriptPopUpAnswer;
    event->where.h = item;
    event->where.v = entry;
    return true;
  }
  if (word == "SCROLL_LIST") {
    const int16_t window = int16_t(r.ReadInt());
    const int32_t value = r.ReadInt();
    save();
    if (window >= 3 && window <= 5 && gHooks.scrollTileList) gHooks.scrollTileList(window, value);
    return true;
  }
  if (word == "DELAY_TIME") {
    const int32_t ticks = r.ReadInt();
    save();
    if (gP.pacer) gP.pacer->SetInterval(ticks);
    return true;
  }
  if (word == "CLOSE_FILE") {
    save();
    return PlayScriptFileLine(word, std::string(), 0);
  }
  if (word == "SAVE_FILE") {
    const int32_t flag = r.ReadInt();
    save();
    return PlayScriptFileLine(word, std::string(), flag);
  }
  static const char* const kPathWords[] = {"NEW_FILE", "OPEN_FILE", "SAVE_AS", "POST_FORMAT", "POST_PROGRAM"};
  static const char* const kPathNumberWords[] = {"IMPORT_OPEN_FILE", "IMPORT_FILE", "EXPORT_FILE", "SAVE_COPY"};
  for (const char* w : kPathWords) {
    if (word != w) continue;
    std::string path;
    if (!ReadPathField(r, w, &path)) return false;
    save();
    return PlayScriptFileLine(word, path, 0);
  }
  for (const char* w : kPathNumberWords) {
    if (word != w) continue;
    std::string path;
    if (!ReadPathField(r, w, &path)) return false;
    const int32_t number = r.ReadInt();
    save();
    return PlayScriptFileLine(word, path, number);
  }
  return Stopped("a line the player cannot use: " + word);
}

void UpdateMenu() {
  if (gHooks.updateScriptMenu) gHooks.updateScriptMenu();
}

}  // namespace

void SetScriptShellHooks(const ScriptShellHooks& hooks) { gHooks = hooks; }
const ScriptShellHooks& GetScriptShellHooks() { return gHooks; }

const char* GetScriptFilePath() { return gP.scriptPath.c_str(); }
void SetScriptFilePath(const char* path) { gP.scriptPath = path ? path : ""; }
std::string ScriptFullPath() { return ProgramPath(gP.scriptPath); }
bool IsScriptRunning() { return gP.running; }
int32_t IsScriptPaused() { return gP.paused; }
bool ScriptQuitsAtEnd() { return gP.quitAtEnd; }
int32_t ScriptLineCount() { return gP.lineCount; }
int32_t ScriptPaceInterval() { return gP.pacer ? gP.pacer->Interval() : 0; }
const std::string& ScriptCompareFolder() { return gP.compareFolder; }
const ScriptStopInfo& GetScriptStopInfo() { return gP.stop; }
int32_t ScriptLineOffset() { return gP.lineStart; }
void SetScriptNextOffset(int32_t offset) { gP.nextOffset = offset; }
int32_t ScriptLineNumber() { return LineNumberAt(ScriptFullPath(), gP.lineStart); }

void RefuseScriptLine(const std::string& why) {
  const std::string text = "line " + std::to_string(ScriptLineNumber()) + ": " + why;
  WriteToScriptErrFile(text.c_str());
  gP.stop.reason = why;
}

void ShowScriptLine() {
  ++gP.lineCount;
  char text[300];
  std::snprintf(text, sizeof text, ScriptText(kTextScriptLine, "Script Line #%d").c_str(), int(gP.lineCount));
  if (gHooks.showScriptLine) gHooks.showScriptLine(text);
}

bool GetScriptEvent(EventRecord* event, bool* exitFlag) {
  if (exitFlag) *exitFlag = false;
  if (!gP.running || gP.paused || !gP.pacer || !gP.pacer->IsDue()) return false;
  return ReadScriptEvent(event, exitFlag);
}

bool ReadScriptEvent(EventRecord* event, bool* exitFlag) {
  const std::string path = ScriptFullPath();
  if (gP.echoOn) EchoScriptLine(path);
  TextFileReader r;
  r.Open(path, "rt");
  bool doubleClick = false;
  const bool ok = ParseScriptLine(r, event, &doubleClick, exitFlag);
  if (!ok) {
    r.Close();
    gP.stop.line = LineNumberAt(path, gP.lineStart);
    StopScript();
    return false;
  }
  if (event->what == mouseDown) CheckDoubleClickAhead(r);
  ShowScriptLine();
  // With KV_LOG=debug the pace of a replay can be read off the log.
  if (!exitFlag || !*exitFlag)
    KvLogDebug("script line %d played at tick %u", int(ScriptLineNumber()), unsigned(CurrentTicks()));
  return true;
}

void StartScript() {
  const bool autoTrace = gHooks.isAutoTraceMode && gHooks.isAutoTraceMode();
  if (!autoTrace || gP.running) return;
  gP.running = true;
  SetScriptRunning(true);
  gP.nextOffset = 0;
  gP.stop = ScriptStopInfo{};
  gP.stop.quitAtEnd = gP.quitAtEnd;
  if (!gP.pacer) {
    gP.pacer = std::make_unique<EventPacer>();
    // The first event comes at once.
    gP.pacer->Init(ScriptDelayTicks(), 1);
  }
  UpdateMenu();
  if (gHooks.restoreWindowPositions) gHooks.restoreWindowPositions();
  if (gHooks.setTraceMode) gHooks.setTraceMode(1);
  ResetRenderCycles();
  SetScriptPaused(0);
  gP.lineCount = 0;
}

void StopScript() {
  if (!gP.running) return;
  gP.running = false;
  SetScriptRunning(false);
  gP.pacer.reset();
  gP.stop.stopped = true;
  SysBeep(10);
  ResetRenderCycles();
  SetScriptPaused(0);
  UpdateMenu();
  if (gHooks.removeRunWindowPositions) gHooks.removeRunWindowPositions();
}

void SetScriptPaused(int32_t paused) {
  gP.paused = paused;
  if (paused == 0) ResumeRenderCycles();
}

void ReadScriptOptions() {
  char arg[kPathField * 4];
  const bool scriptOption = OSKGetCommandLineOption("-s", 1, arg, sizeof arg) && arg[0];
  const bool autoTrace = gHooks.isAutoTraceMode && gHooks.isAutoTraceMode();
  if (!autoTrace && !scriptOption) return;
  if (OSKGetCommandLineOption("-l", 1, arg, sizeof arg) && arg[0]) {
    gP.echoPath = ProgramPath(arg);
    gP.echoOn = true;
    if (std::FILE* f = std::fopen(gP.echoPath.c_str(), "w")) std::fclose(f);
  }
  if (OSKGetCommandLineOption("-p", 1, arg, sizeof arg) && arg[0]) qv_SaveFilePath(arg);
  if (OSKGetCommandLineOption("-cmp", 1, arg, sizeof arg) && arg[0]) gP.compareFolder = arg;
  if (OSKGetCommandLineOption("-s", 1, arg, sizeof arg) && arg[0]) {
    gP.scriptPath = arg;
    if (gHooks.forceAutoTraceMode) gHooks.forceAutoTraceMode();
    gP.quitAtEnd = true;
    StartScript();
  }
}

void OpenScriptFile() {
  const bool autoTrace = gHooks.isAutoTraceMode && gHooks.isAutoTraceMode();
  if (!autoTrace || gP.running) return;
  static std::string lastName = "A.txt";
  const std::string chosen = ChooseScriptFile(lastName);
  if (chosen.empty()) return;
  const size_t slash = chosen.rfind('/');
  lastName = slash == std::string::npos ? chosen : chosen.substr(slash + 1);
  gP.scriptPath = chosen;
  ClearSharedMachineDefinitions(true);
  StartScript();
}

void ClearSharedMachineDefinitions(bool refresh) {
  namespace fs = std::filesystem;
  char own[kPathField * 4], shared[kPathField * 4];
  // Without both folders the listing would fall to the current folder: nothing is deleted.
  if (qv_GetFolderPath(2, own, sizeof own) != 0 || !own[0]) return;
  if (qv_GetFolderPath(10, shared, sizeof shared) != 0 || !shared[0]) return;
  if (strcasecmp(own, shared) == 0) return;
  std::error_code ec;
  fs::path ownPath = fs::weakly_canonical(own, ec), sharedPath = fs::weakly_canonical(shared, ec);
  if (!ec && ownPath == sharedPath) return;
  int32_t found = 0;
  std::vector<fs::path> doomed;
  for (fs::directory_iterator it(shared, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    std::string ext = it->path().extension().string();
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".mtk") doomed.push_back(it->path());
  }
  for (const fs::path& p : doomed) {
    ++found;
    fs::remove(p, ec);
  }
  if (found > 0 && refresh && gHooks.updateMachineList) gHooks.updateMachineList(IsScriptPartOpen());
}

bool PeekScriptWord(std::string* word) {
  TextFileReader r;
  if (!r.Open(ScriptFullPath(), "rt")) return false;
  r.Seek(gP.nextOffset);
  r.ReadToken(*word, false);
  return !word->empty();
}

bool ScriptPopUpChoice(int16_t item, int16_t* entry) {
  std::string word;
  if (!PeekScriptWord(&word) || word != "POP_UP_MENU") return false;
  EventRecord e{};
  if (!ReadScriptEvent(&e, nullptr) || e.what != kScriptPopUpAnswer || e.where.h != item) return false;
  if (entry) *entry = e.where.v;
  return true;
}

bool ScriptWindowSize(int32_t* size) {
  std::string word;
  if (!PeekScriptWord(&word) || word != "SIZE_WINDOW") return false;
  EventRecord e{};
  if (!ReadScriptEvent(&e, nullptr) || e.what != kScriptSizeAnswer) return false;
  if (size) *size = int32_t(e.message);
  return true;
}

void ScriptScrollList() {
  std::string word;
  if (!PeekScriptWord(&word) || word != "SCROLL_LIST") return;
  EventRecord e{};
  ReadScriptEvent(&e, nullptr);
}

bool ScriptMouseStillDown(Point* where, int16_t portWindow) {
  EventRecord e{};
  if (ReadScriptEvent(&e, nullptr) && e.what == mouseUp && where) {
    Point origin{0, 0};
    if (portWindow >= 0 && gHooks.windowOrigin) gHooks.windowOrigin(portWindow, &origin);
    where->h = int16_t(e.where.h - origin.h);
    where->v = int16_t(e.where.v - origin.v);
  }
  return false;
}

void ResetScriptPlayer() {
  gP = ScriptPlayer{};
  SetScriptRunning(false);
}
