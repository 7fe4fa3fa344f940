/*
 * Answers open and save requests from a queue of prepared paths or, when that is empty, from a
 * dialog procedure the program has set. Both requests run alike: fetch an answer, make it
 * absolute, check it against the disk, split it into a registered folder and a counted name, then
 * print one line and append one log record. A cancel and a failed check both leave the reply
 * cleared with good false; only the printed reason tells them apart.
 */
#include "platform/file_dialogs.h"

#include "platform/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <deque>
#include <optional>

namespace {

struct DialogState {
  std::deque<std::optional<std::string>> answers;  // nullopt: cancel
  std::vector<FileDialogRecord> log;
};

DialogState& State() {
  static DialogState s;
  return s;
}

// The first byte is the length, so the text may hold zero bytes; null gives an empty string.
std::string FromCounted(ConstStr255Param s) {
  return s ? std::string(reinterpret_cast<const char*>(s + 1), s[0]) : std::string();
}

// Control characters would break the one-line log.
std::string OneLine(const std::string& text) {
  std::string out;
  for (char c : text) out += (static_cast<unsigned char>(c) < 0x20) ? '?' : c;
  return out;
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Where a relative answer lies: the dialogs' default folder, else the current folder.
std::string BaseFolder() {
  std::string base = zmk_get_sf_dir();
  if (base.empty()) {
    char cwd[kZmkPathMax];
    if (OSKGetCurrentDirectory(cwd, sizeof cwd)) base = cwd;
  }
  // The closing slash lets Absolute simply append the answer. If no folder is known the base stays
  // empty and the answer stays relative.
  if (!base.empty() && base.back() != '/') base += '/';
  return base;
}

std::string Absolute(const std::string& answer) {
  return (!answer.empty() && answer[0] == '/') ? answer : BaseFolder() + answer;
}

ShownFileDialogProc gShown = nullptr;

// An empty queue and a queued cancel both give nullopt, so a caller that must tell them apart
// tests the queue first.
std::optional<std::string> NextAnswer() {
  auto& answers = State().answers;
  if (answers.empty()) return std::nullopt;
  std::optional<std::string> a = std::move(answers.front());
  answers.pop_front();
  return a;
}

// A queued answer first; with none, the program's shown dialog when it can show one now.
std::optional<std::string> Answer(bool save, ConstStr255Param prompt, ConstStr255Param origName) {
  // The test is on the queue, not on the answer, so a queued cancel also keeps the program's
  // dialog from showing.
  if (!State().answers.empty() || !gShown) return NextAnswer();
  std::string path;
  if (!gShown(save, FromCounted(prompt).c_str(), BaseFolder().c_str(), FromCounted(origName).c_str(), &path) ||
      path.empty())
    return std::nullopt;
  return path;
}

void ClearReply(SFReply* reply) {
  reply->good = false;
  reply->fType = 0;
  reply->vRefNum = 0;
  reply->fName[0] = 0;
}

// Splits a full path into folder and name, registers the folder and fills the reply. A name
// that does not fit a counted string or a folder that cannot be registered fails (why says how).
bool FillReply(const std::string& path, OSType type, SFReply* reply, std::string* why) {
  // "/tmp/a.txt" gives "/tmp/" and "a.txt". Without a slash, npos + 1 wraps to 0: the folder is
  // empty and the name is the whole path.
  const size_t slash = path.rfind('/');
  const std::string folder = path.substr(0, slash + 1);
  const std::string name = path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") {
    *why = "no file name";
    return false;
  }
  if (name.size() > 255) {
    *why = "file name longer than 255 bytes";
    return false;
  }
  const int16_t wd = zmk_storeWD(folder.c_str());
  if (wd == 0) {
    *why = "folder cannot be registered: " + folder;
    return false;
  }
  reply->good = true;
  reply->fType = type;
  reply->vRefNum = wd;
  reply->fName[0] = static_cast<unsigned char>(name.size());
  std::memcpy(reply->fName + 1, name.data(), name.size());
  return true;
}

// Control characters are masked only in the printed line; the record keeps the prompt and path as
// they are, with an empty path unless good.
void Finish(bool save, int16_t dialogID, ConstStr255Param prompt, const std::string& chosen,
            bool good, const std::string& why) {
  std::string line = save ? "korvanex: file dialog: save" : "korvanex: file dialog: open";
  const std::string text = FromCounted(prompt);
  if (!text.empty()) line += " [" + OneLine(text) + "]";
  line += " -> ";
  line += good ? OneLine(chosen) : "cancel";
  if (!why.empty()) line += " (" + OneLine(why) + ")";
  std::fprintf(stderr, "%s\n", line.c_str());
  State().log.push_back(
      FileDialogRecord{save, dialogID, text, good ? chosen : std::string(), good});
}

char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

}  // namespace

// Builds the type from the last extension, upper-cased, cut or padded with spaces to four
// characters: "a.jpeg" gives ".JPE", "a.c" gives ".C" and two spaces. No extension, or a dot at
// the end, gives 0.
OSType FileTypeOfName(const char* name) {
  if (!name) return 0;
  const char* slash = std::strrchr(name, '/');
  const char* base = slash ? slash + 1 : name;
  const char* dot = std::strrchr(base, '.');
  if (!dot || dot[1] == '\0') return 0;
  char code[5] = {'.', ' ', ' ', ' ', '\0'};
  for (int i = 1; i < 4 && dot[i]; ++i) code[i] = Upper(dot[i]);
  return FourCC(code);
}

OSType FileTypeOfFile(const char* path) {
  if (!path) return 0;
  Str255 counted;
  const size_t n = std::strlen(path);
  // A longer path cannot be passed as a counted string, so its type comes from the name alone.
  if (n <= 255) {
    counted[0] = static_cast<unsigned char>(n);
    std::memcpy(counted + 1, path, n);
    FInfo info{};
    if (GetFInfo(counted, 0, &info) == noErr && info.fdType != 0) return info.fdType;
  }
  return FileTypeOfName(path);
}

void SFPGetFile(Point, ConstStr255Param prompt, FileFilterProcPtr fileFilter, int16_t numTypes,
                ConstSFTypeListPtr typeList, DlgHookProcPtr, SFReply* reply, int16_t dlgID,
                ModalFilterProcPtr) {
  // The place, the hooks and the dialog id play no part: the shown dialog is the program's own.
  std::optional<std::string> answer = Answer(false, prompt, nullptr);
  SFReply local;
  SFReply* out = reply ? reply : &local;
  ClearReply(out);
  std::string why;
  std::string chosen;
  bool good = false;
  if (answer) {
    chosen = Absolute(*answer);
    const OSType type = FileTypeOfFile(chosen.c_str());
    // A count of zero or less, or a null list, accepts every type.
    bool typeListed = numTypes <= 0 || !typeList;
    for (int16_t i = 0; !typeListed && i < numTypes; ++i) typeListed = typeList[i] == type;
    struct stat st;
    // The order matters: st is filled only when stat succeeds, and the filter, which hides a file
    // by returning true, sees only regular files of a listed type.
    if (::stat(chosen.c_str(), &st) != 0) why = "no such file: " + chosen;
    else if (!S_ISREG(st.st_mode)) why = "not a file: " + chosen;
    else if (!typeListed) why = "not of a listed type: " + chosen;
    else if (fileFilter && fileFilter(chosen.c_str())) why = "hidden by the filter: " + chosen;
    else good = FillReply(chosen, type, out, &why);
    if (!good) ClearReply(out);
  }
  Finish(false, dlgID, prompt, chosen, good, why);
}

void SFPPutFile(Point, ConstStr255Param prompt, ConstStr255Param origName, DlgHookProcPtr,
                SFReply* reply, int16_t dlgID, ModalFilterProcPtr) {
  std::optional<std::string> answer = Answer(true, prompt, origName);
  SFReply local;
  SFReply* out = reply ? reply : &local;
  ClearReply(out);
  std::string why;
  std::string chosen;
  bool good = false;
  if (answer) {
    chosen = Absolute(*answer);
    // A folder as answer takes the suggested name: "/tmp" with "a.txt" becomes "/tmp/a.txt". With
    // no suggested name the closing slash remains and is refused below.
    if (!chosen.empty() && (chosen.back() == '/' || IsFolder(chosen))) {
      if (chosen.back() != '/') chosen += '/';
      chosen += FromCounted(origName);
    }
    const std::string folder = chosen.substr(0, chosen.rfind('/') + 1);
    // An empty path fails here, before back() is called on it.
    if (!IsFolder(folder)) why = "no such folder: " + folder;
    else if (chosen.back() == '/') why = "no file name";
    else if (IsFolder(chosen)) why = "a folder, not a file: " + chosen;
    else good = FillReply(chosen, 0, out, &why);
    if (!good) ClearReply(out);
  }
  Finish(true, dlgID, prompt, chosen, good, why);
}

void SetShownFileDialog(ShownFileDialogProc proc) { gShown = proc; }

// Null queues a cancel. An empty string is an answer: it resolves to the base folder.
void QueueFileDialogAnswer(const char* path) {
  State().answers.push_back(path ? std::optional<std::string>(path) : std::nullopt);
}

// The entry is used up even when path is null. A queued cancel returns true with an empty path;
// false leaves path untouched.
bool TakeQueuedFileDialogAnswer(std::string* path) {
  if (State().answers.empty()) return false;
  const std::optional<std::string> answer = NextAnswer();
  if (path) *path = answer ? Absolute(*answer) : std::string();
  return true;
}

// The reference is to the live log: later dialogs add to it and ClearFileDialogLog empties it.
const std::vector<FileDialogRecord>& FileDialogLog() { return State().log; }

// Answers not yet taken are dropped too; the procedure of SetShownFileDialog stays set.
void ClearFileDialogLog() {
  State().log.clear();
  State().answers.clear();
}
