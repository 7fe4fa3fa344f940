/*
 * Runs one modal file dialog at a time, for opening, saving or choosing a folder, and offers it to
 * callers as a table of host functions. A host entry packs its C arguments into a
 * FileDialogRequest, RunFileDialog builds a CFileDialog from it and feeds it queued events until
 * one ends the dialog, and Finish copies the choice back into the caller's buffers. Inside the
 * dialog the folder and the filter decide the listing; EnterFolder and Relist keep the pop-up, the
 * list rows and listing_ in step, and a clicked row is used as an index into listing_. The path
 * and pattern helpers do no drawing, and Choose uses them to split and check what was typed. The
 * presenter, the idle hook, the can-show test and the open window's number are shared by the whole
 * module.
 */
#include "ui/dialogs/file_dialog.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/lists.h"
#include "platform/menus.h"
#include "platform/os.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"
#include "platform/windows.h"
#include "services/log.h"
#include "toolkit/dlog/cdlog.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_tracking.h"
#include "toolkit/items/item_values.h"
#include "toolkit/items/list_items.h"
#include "toolkit/table/window_table.h"
#include "toolkit/window_numbers.h"

namespace {

// Optional; run once the dialog is up, after a batch of handled events and again when the dialog
// is gone.
void (*gPresent)() = nullptr;
// Optional; gets the dialog's window number, and runs only when no input event is waiting.
void (*gIdle)(int16_t window) = nullptr;
// Zero means no dialog is open. RunFileDialog refuses to start while it is set, so dialogs never
// nest.
int16_t gOpenWindow = 0;

void Present() {
  if (gPresent) gPresent();
}

// '*' any run, '?' one character; case ignored (the names are taken byte by byte).
bool WildMatch(const char* p, const char* s) {
  // star is the last '*' met in the pattern, resume the place in the name where the run it covers
  // is taken to end.
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*s) {
    // A star first covers nothing and grows on a mismatch. With "*.prt" and "a.b.prt", the run
    // grows to "a", ".b" fails against ".p", and it grows on to "a.b", after which ".prt" fits.
    // The test comes before the literal one so that a '*' in the name cannot use up the pattern's
    // star.
    if (*p == '*') {
      star = p++;
      resume = s;
    } else if (*p == '?' || (*p && std::tolower(uint8_t(*p)) == std::tolower(uint8_t(*s)))) {
      ++p;
      ++s;
    } else if (star) {
      // Lengthens the last star's run by one character and tries the rest of the pattern again.
      // Earlier stars need no second try, as the last one can take up whatever they would have.
      p = star + 1;
      s = ++resume;
    } else {
      return false;
    }
  }
  while (*p == '*') ++p;
  // Stars left over match an empty run, anything else left over fails: "a*" matches "a", "a?" does
  // not.
  return *p == 0;
}

// Takes off spaces and tabs at both ends; a string of nothing else comes back empty, which callers
// treat as nothing given.
std::string Trimmed(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
  return s.substr(a, b - a);
}

bool LessNoCase(const DialogFolderEntry& a, const DialogFolderEntry& b) {
  const int c = strcasecmp(a.name.c_str(), b.name.c_str());
  // Names that differ only in case are ordered by their bytes, since std::sort promises no order
  // between entries that compare equal.
  return c != 0 ? c < 0 : a.name < b.name;
}

// stat follows links, so a link to a folder counts as a folder; a path that cannot be examined
// does not.
bool IsFolder(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0;
}

// The root already ends in a slash: "/" and "a" give "/a", while "/a" and "b" give "/a/b".
std::string Joined(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The dialogs' own texts: 'STR#' 6020 of the language file, the English text where the file has
// none (a refusal must never read as empty, which means accepted). A "%s" in the text takes the
// value; it is replaced as text, never handed to a formatter, so a translated text cannot make
// the program read arguments it was not given.
enum FileDialogText : int16_t {
  // The values are the indexes of the strings in the resource, counted from 1, so their order must
  // follow the resource's.
  kTextUnreadableFolder = 1,
  kTextFolderTooLong,
  kTextNameTooLong,
  kTextMissingFile,
  kTextReplace,
  kTextCompareHolders,
  kTextKeepToolNumbers,
};

std::string DialogText(int16_t index, const char* english, const std::string& value = std::string()) {
  Str255 s{};
  GetIndString(s, kFileDialogTexts, index);
  // The first byte of a Str255 is its length, so zero there selects the English text.
  std::string text = s[0] ? std::string(reinterpret_cast<const char*>(s + 1), s[0]) : std::string(english);
  // Only the first "%s" is replaced and the result is not searched again, so a file name that
  // itself holds "%s" is shown as it is.
  if (const size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, value);
  return text;
}

std::string CurrentFolder() {
  char buf[4096];
  return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string("/");
}

// ---- The drawn dialog ------------------------------------------------------------------------

class CFileDialog : public CDlog {
 public:
  CFileDialog(const FileDialogRequest& r, int16_t window)
      : CDlog(r.dlogId, window, false), req_(r) {
    // Seeds the result from the request, so that a dialog without option boxes hands back the
    // values it was given.
    result_.filterIndex = r.filterIndex;
    result_.option1 = r.option1;
    result_.option2 = r.option2;
  }

  // The order matters: the items are set up before their texts and values, the filter index is
  // settled before EnterFolder lists by it, and the window is shown before it is moved to its kept
  // place. False means that there is no window and nothing was set up.
  bool Start() {
    if (!HasWindow()) return false;
    const int16_t w = GetWindowNumber();
    Str255 t;
    c2pstrcpy(t, req_.title.c_str());
    SetWTitle(window, t);
    TKInitTextButton(true, w, kFDChoose, 0);
    TKInitTextButton(true, w, kFDCancel, 0);
    TKInitPopUp(true, kFileFolderMenu, 1, w, kFDFolder, 0, true);
    TKInitList(true, 1, false, true, w, kFDList, 0, 0);
    for (int16_t item : {kFDNameLabel, kFDFilterLabel, kFDMessage, kFDInfo1, kFDInfo2, kFDInfo3, kFDInfoNote})
      TKInitStaticText(true, w, item, 0);
    TKInitEditText(true, w, kFDName, kFDNameFrame, 0, 0);
    TKInitPopUp(true, kFileFilterMenu, 1, w, kFDFilter, 0, true);
    TKInitCheck(true, req_.option1 != 0, w, kFDOption1, 0);
    TKInitCheck(true, req_.option2 != 0, w, kFDOption2, 0);
    if (!req_.option1Label.empty()) TKSetItemText(w, kFDOption1, req_.option1Label.c_str());
    if (!req_.option2Label.empty()) TKSetItemText(w, kFDOption2, req_.option2Label.c_str());
    const bool folders = req_.kind == FileDialogKind::kFolder;
    if (!req_.options) {
      TKSetItemVisible(w, kFDOption1, false);
      TKSetItemVisible(w, kFDOption2, false);
    }
    if (!req_.partInfo)
      for (int16_t item : {kFDInfo1, kFDInfo2, kFDInfo3, kFDInfoNote}) TKSetItemVisible(w, item, false);
    if (folders || req_.filters.empty()) {
      TKSetItemVisible(w, kFDFilter, false);
      TKSetItemVisible(w, kFDFilterLabel, false);
    }
    // Without a name field there is nothing to type into, which is why Handle passes no ordinary
    // keys on for a folder dialog.
    if (folders) {
      TKSetItemVisible(w, kFDName, false);
      TKSetItemVisible(w, kFDNameLabel, false);
      TKSetItemVisible(w, kFDNameFrame, false);
    }
    for (const FileDialogFilter& f : req_.filters) TKAppendPopUpItem(w, kFDFilter, f.display.c_str());
    if (!req_.filters.empty()) {
      // Filters are numbered from 1. An index outside the list falls back to the first: 0 or 5
      // with three filters becomes 1.
      if (result_.filterIndex < 1 || size_t(result_.filterIndex) > req_.filters.size()) result_.filterIndex = 1;
      TKSetPopUpValue(w, kFDFilter, int16_t(result_.filterIndex), false);
    }
    TKSetItemText(w, kFDMessage, "");
    // Only a save starts with the offered name; the other kinds start with an empty field.
    TKSetItemText(w, kFDName, req_.kind == FileDialogKind::kSave ? req_.name.c_str() : "");
    EnterFolder(req_.folder.empty() ? CurrentFolder() : req_.folder);
    Show();
    // The kept place wins over the 'DLOG' one, which showing the window puts it at.
    if (req_.position) {
      int32_t pos[2] = {0, 0};
      // The last argument 1 asks for the place kept under this title, and a result other than 0
      // means that pos was filled. KeepPosition passes 0 to store it.
      if (req_.position(req_.title.c_str(), pos, 1) != 0) MoveWindow(window, int16_t(pos[0]), int16_t(pos[1]), true);
    }
    SelectWindow(window);
    // The range covers the whole text, so the first key typed replaces the offered name.
    if (!folders) SelectDialogItemText(window, kFDName, 0, 32767);
    DrawDialog(window);
    // The dialog's drawing leaves the list's cells to their owner.
    TKListUpdate(w, kFDList, true, nullptr);
    return true;
  }

  // Must run while the window still exists. LocalToGlobal works in the current port, so the
  // dialog's port is set for the conversion and the former one put back; pos holds the horizontal
  // value first, as Start reads it.
  void KeepPosition() {
    if (!req_.position || !window) return;
    GrafPtr was = nullptr;
    GetPort(&was);
    SetPort(window);
    Point p{0, 0};
    LocalToGlobal(&p);
    SetPort(was);
    int32_t pos[2] = {p.h, p.v};
    req_.position(req_.title.c_str(), pos, 0);
  }

  // One event of the modal loop; true when the dialog is over.
  bool Handle(EventRecord& e) {
    if (e.what == keyDown || e.what == autoKey) {
      const uint8_t c = uint8_t(e.message & charCodeMask);
      // Return and Enter press the default button and Escape cancels, before the edit field can
      // see the key.
      if (c == 0x0D || c == 0x03) return Choose();
      if (c == 0x1B) return Cancel();
      if (req_.kind == FileDialogKind::kFolder) return false;
      DialogPtr which = nullptr;
      int16_t hit = 0;
      // The item hit is ignored here: typing only changes the field, which Choose reads later.
      DialogSelect(&e, &which, &hit);
      return false;
    }
    // Mouse releases, which the event loop also takes from the queue, end here without effect.
    if (e.what != mouseDown) return false;
    WindowPtr under = nullptr;
    if (FindWindow(e.where, &under) == 0 || under != window) return false;  // the rest waits
    DialogPtr which = nullptr;
    int16_t hit = 0;
    if (!DialogSelect(&e, &which, &hit) || which != window) return false;
    return Hit(hit, e);
  }

  const FileDialogResult& Result() const { return result_; }
  const std::string& Folder() const { return folder_; }

 private:
  int16_t W() const { return GetWindowNumber(); }

  // Like Handle, returns true only when the dialog is over; entering a folder or changing the
  // filter keeps it open.
  bool Hit(int16_t item, EventRecord& e) {
    const int16_t w = W();
    switch (item) {
      case kFDChoose:
        return Choose();
      case kFDCancel:
        return Cancel();
      case kFDList: {
        const bool twice = TKListClick(w, kFDList, e.where, false);
        // Read after the click has been tracked, so it is the row the click left selected. A row
        // outside the listing, such as a click on empty space may leave, does nothing.
        const int16_t row = TKListGetSelection(w, kFDList);
        if (row < 0 || size_t(row) >= listing_.entries.size()) return false;
        // A copy, because EnterFolder replaces listing_ and the entry in it.
        const DialogFolderEntry entry = listing_.entries[size_t(row)];
        if (entry.folder) {
          if (twice) EnterFolder(Joined(folder_, entry.name));
          return false;
        }
        // The name goes through the edit field, so a double click takes the same path through
        // Choose, with the same checks, as a typed name.
        TKSetItemText(w, kFDName, entry.name.c_str());
        ZMKXDraw1DlogItem(window, kFDName);
        ShowPartInfo(entry.name);
        return twice ? Choose() : false;
      }
      case kFDFolder: {
        const int16_t entry = TKTrackPopUp(w, kFDFolder, false, nullptr);
        // The pop-up was filled from the same function in EnterFolder, so menu entry n is
        // parents[n - 1]. Entry 1 is the folder already shown, and picking it lists that folder
        // afresh.
        const std::vector<std::string> parents = DialogFolderParents(folder_);
        if (entry >= 1 && size_t(entry) <= parents.size()) EnterFolder(parents[size_t(entry - 1)]);
        return false;
      }
      case kFDFilter: {
        const int16_t entry = TKTrackPopUp(w, kFDFilter, true, nullptr);
        // Choosing the filter already in force does not read the folder again.
        if (entry >= 1 && size_t(entry) <= req_.filters.size() && entry != result_.filterIndex) {
          result_.filterIndex = entry;
          Relist();
        }
        return false;
      }
      case kFDOption1:
      case kFDOption2:
        TKToggleCheck(w, item);
        return false;
      default:
        return false;
    }
  }

  bool Cancel() {
    result_.chosen = false;
    return true;
  }

  std::string Patterns() const {
    if (req_.filters.empty()) return "";
    // Turns the 1-based index into a vector index, clamped so that a stray value still picks an
    // existing filter. The empty string returned without filters matches every name.
    const size_t i = size_t(std::clamp<int32_t>(result_.filterIndex, 1, int32_t(req_.filters.size())) - 1);
    return req_.filters[i].patterns;
  }

  // The one way to change folder_: it also rebuilds the pop-up and the list, which must agree with
  // it. Trailing slashes go, so "/a/b/" becomes "/a/b", but the root keeps its own.
  void EnterFolder(const std::string& folder) {
    std::string f = folder;
    while (f.size() > 1 && f.back() == '/') f.pop_back();
    folder_ = f;
    const int16_t w = W();
    MenuHandle menu = TKGetPopUpMenu(w, kFDFolder);
    if (menu) {
      // Deleted from the last to the first, so the numbers of the items still to go do not shift.
      for (int16_t n = CountMenuItems(menu); n > 0; --n) DeleteMenuItem(menu, n);
      for (const std::string& p : DialogFolderParents(folder_)) TKAppendPopUpItem(w, kFDFolder, p.c_str());
      // The parents start with the folder itself, so entry 1 is the current one.
      TKSetPopUpValue(w, kFDFolder, 1, true);
    }
    Relist();
  }

  // Replaces listing_ and the list's rows together: row n must stay entry n, as Hit and Choose
  // look entries up by row.
  void Relist() {
    const int16_t w = W();
    listing_ = ListDialogFolder(folder_, Patterns(), req_.kind == FileDialogKind::kFolder);
    TKListDeleteAllRows(w, kFDList);
    // Rows are numbered with 16 bits, so at most 32000 entries are shown. The loop below stops at
    // the same limit.
    if (!listing_.entries.empty()) TKListAddRows(w, kFDList, int16_t(std::min<size_t>(listing_.entries.size(), 32000)));
    for (size_t row = 0; row < listing_.entries.size() && row < 32000; ++row) {
      const DialogFolderEntry& e = listing_.entries[row];
      // The slash marks a folder in the list only; the entry's own name stays without it.
      const std::string text = e.folder ? e.name + "/" : e.name;
      TKListSetCell(w, kFDList, int16_t(row), text.data(), int16_t(std::min<size_t>(text.size(), 255)), false);
    }
    // The rows were added without drawing: the whole list is drawn once, over what the last
    // folder showed.
    TKListUpdate(w, kFDList, true, nullptr);
    // Set on every listing, so the message of an unreadable folder goes away when a readable one
    // follows.
    TKSetItemText(w, kFDMessage,
                  listing_.readable ? "" : DialogText(kTextUnreadableFolder, "This folder cannot be read.").c_str());
    ZMKXDraw1DlogItem(window, kFDMessage);
  }

  void ShowPartInfo(const std::string& name) {
    if (!req_.partInfo) return;
    char t1[256] = {}, t2[256] = {}, t3[256] = {}, note[256] = {};
    // A result other than 0 blanks all four texts, so nothing from a failed lookup, and nothing of
    // the part shown before, stays on screen.
    if (req_.partInfo(folder_.c_str(), name.c_str(), t1, t2, t3, note) != 0) t1[0] = t2[0] = t3[0] = note[0] = 0;
    const int16_t w = W();
    TKSetItemText(w, kFDInfo1, t1);
    TKSetItemText(w, kFDInfo2, t2);
    TKSetItemText(w, kFDInfo3, t3);
    TKSetItemText(w, kFDInfoNote, note);
    for (int16_t item : {kFDInfo1, kFDInfo2, kFDInfo3, kFDInfoNote}) ZMKXDraw1DlogItem(window, item);
  }

  void Tell(const std::string& text) { OSKMessageBox(nullptr, text.c_str(), req_.title.c_str(), kMBOk | kMBIconExclamation); }

  // The default button: the folder chosen, or the typed or selected name checked and taken.
  bool Choose() {
    const int16_t w = W();
    if (req_.kind == FileDialogKind::kFolder) {
      std::string chosen = folder_;
      const int16_t row = TKListGetSelection(w, kFDList);
      // A selected row wins over the folder shown. The listing was made with folders only, so the
      // entry is sure to be one.
      if (row >= 0 && size_t(row) < listing_.entries.size()) chosen = Joined(folder_, listing_.entries[size_t(row)].name);
      if (const std::string why = DialogPathRefusal(chosen, ""); !why.empty()) {
        Tell(why);
        return false;
      }
      result_.chosen = true;
      result_.folder = chosen;
      return true;
    }
    char typed[2048] = {};
    TKGetItemTextN(w, kFDName, typed, int32_t(sizeof typed));
    std::string text = Trimmed(typed);
    // An empty field never ends the dialog; at most it opens the selected folder.
    if (text.empty()) {
      // Nothing typed: a selected folder is entered.
      const int16_t row = TKListGetSelection(w, kFDList);
      if (row >= 0 && size_t(row) < listing_.entries.size() && listing_.entries[size_t(row)].folder)
        EnterFolder(Joined(folder_, listing_.entries[size_t(row)].name));
      return false;
    }
    std::string folder, name;
    ResolveDialogName(folder_, text, &folder, &name);
    // A typed folder is entered, not taken as a file. In "/a", typing "sub/" gives an empty name
    // and the folder "/a/sub"; typing "sub" gives the name "sub", which is entered if it is a
    // folder.
    if (name.empty() || IsFolder(Joined(folder, name))) {
      EnterFolder(name.empty() ? folder : Joined(folder, name));
      // Cleared because the text was relative to the old folder; left in place, the next press of
      // the button would resolve it again from the new one.
      TKSetItemText(w, kFDName, "");
      ZMKXDraw1DlogItem(window, kFDName);
      return false;
    }
    if (const std::string why = DialogPathRefusal(folder, name); !why.empty()) {
      Tell(why);
      return false;
    }
    const std::string path = Joined(folder, name);
    if (req_.kind == FileDialogKind::kOpen) {
      if (!Exists(path)) {
        Tell(DialogText(kTextMissingFile, "\"%s\" cannot be found.", path));
        return false;
      }
    } else {
      // Only a save gets here, as the folder kind returned earlier. The validator comes before the
      // replace question, so nobody is asked about replacing a file whose name is then refused.
      if (req_.validate) {
        char title[256] = {}, message[256] = {};
        if (req_.validate(folder.c_str(), name.c_str(), title, message) != 0) {
          // The validator supplies the message; an empty title from it is replaced by the
          // dialog's.
          OSKMessageBox(nullptr, message, *title ? title : req_.title.c_str(), kMBOk | kMBIconExclamation);
          return false;
        }
      }
      if (Exists(path)) {
        const std::string q = DialogText(kTextReplace, "\"%s\" already exists. Do you want to replace it?", name);
        if (OSKMessageBox(nullptr, q.c_str(), req_.title.c_str(), kMBYesNo | kMBIconExclamation) != kIDYES)
          return false;
      }
    }
    // The result is filled in only after every check has passed, so a refused name leaves no trace
    // in it.
    result_.chosen = true;
    result_.folder = folder;
    result_.name = name;
    return true;
  }

 public:
  // Reads the boxes from the window, so it must run before the dialog is deleted and before its
  // result is copied.
  void TakeOptions() {
    if (!req_.options) return;
    result_.option1 = TKGetItemValue(W(), kFDOption1);
    result_.option2 = TKGetItemValue(W(), kFDOption2);
  }

 private:
  FileDialogRequest req_;
  FileDialogResult result_;
  std::string folder_;
  DialogFolderListing listing_;
};

// Any other dialog number, the folder dialog's included, uses the open dialog's window.
int16_t WindowOfDlog(int16_t dlogId) {
  switch (dlogId) {
    case kFileNewDlog:
      return ePartNewDLOG;
    case kFileSaveDlog:
      return ePartPutDLOG;
    default:
      return ePartGetDLOG;
  }
}

// ---- The module's host entries -----------------------------------------------------------------

int32_t (*gCanShow)() = nullptr;

// Cuts the text to fit and always ends it with a zero: with size 256 at most 255 bytes are copied.
// The size must be at least 1, or size - 1 would wrap round.
void CopyOut(char* dst, size_t size, const std::string& s) {
  const size_t n = std::min(s.size(), size - 1);
  std::memcpy(dst, s.data(), n);
  dst[n] = 0;
}

// Null strings become empty ones and a missing filter index becomes 1, so the dialog need not look
// for null.
FileDialogRequest Request(FileDialogKind kind, int16_t dlogId, const char* title, const char* folder,
                          const char* name, const char* filters, const int32_t* filterIndex) {
  FileDialogRequest r;
  r.kind = kind;
  r.dlogId = dlogId;
  r.title = title ? title : "";
  r.folder = folder ? folder : "";
  r.name = name ? name : "";
  r.filters = ParseDialogFilters(filters);
  r.filterIndex = filterIndex ? *filterIndex : 1;
  return r;
}

// Returns 0 for a choice and 1 for a cancel, and a cancel leaves the caller's buffers and filter
// index untouched. The folder and name buffers must hold kDialogFolderMax + 1 and kDialogNameMax +
// 1 bytes; DialogPathRefusal applies the same limits, so a chosen path is not cut.
int32_t Finish(const FileDialogResult& res, char* folder, char* name, int32_t* filterIndex) {
  if (!res.chosen) return 1;
  if (folder) CopyOut(folder, kDialogFolderMax + 1, res.folder);
  if (name) CopyOut(name, kDialogNameMax + 1, res.name);
  if (filterIndex) *filterIndex = res.filterIndex;
  return 0;
}

// The save dialog's window: 21 for a new part's first save (the offered name is the untitled
// part's), 22 for the others. The module's save entry does not say which, so its title does:
// the program's new-part save titles contain "New".
int16_t SaveDlogFor(const char* title) {
  return title && std::strstr(title, "New") ? kFileNewDlog : kFileSaveDlog;
}

int32_t HostSaveAs(const char* title, char* folder, char* name, const char* filters, int32_t* filterIndex,
                   void*, KvValidateNameProc validate, KvDialogPositionProc position) {
  // folder, name and filterIndex work both ways: they supply the starting values here and receive
  // the choice in Finish.
  FileDialogRequest r = Request(FileDialogKind::kSave, SaveDlogFor(title), title, folder, name, filters, filterIndex);
  r.validate = validate;
  r.position = position;
  return Finish(RunFileDialog(r), folder, name, filterIndex);
}

int32_t HostBrowse(const char* title, char* folder, void*, uint8_t, int32_t, KvDialogPositionProc position) {
  FileDialogRequest r = Request(FileDialogKind::kFolder, kFileOpenDlog, title, folder, nullptr, nullptr, nullptr);
  r.position = position;
  return Finish(RunFileDialog(r), folder, nullptr, nullptr);
}

int32_t HostOpenBasic(const char* title, char* folder, char* name, const char* filters, int32_t* filterIndex,
                      void*, int32_t, KvDialogPositionProc position) {
  // The name buffer is only written to; nothing is offered from it.
  FileDialogRequest r = Request(FileDialogKind::kOpen, kFileOpenDlog, title, folder, nullptr, filters, filterIndex);
  r.position = position;
  return Finish(RunFileDialog(r), folder, name, filterIndex);
}

int32_t HostOpenKVX(const char* title, char* folder, char* name, const char* filters, int32_t* filterIndex,
                    void*, KvPartInfoProc partInfo) {
  // No position callback is set, so this dialog opens at its resource's place and its last place
  // is not kept.
  FileDialogRequest r = Request(FileDialogKind::kOpen, kFileOpenDlog, title, folder, nullptr, filters, filterIndex);
  r.partInfo = partInfo;
  return Finish(RunFileDialog(r), folder, name, filterIndex);
}

int32_t HostOpenPRC(const char* title, char* folder, char* name, const char* filters, int32_t* filterIndex,
                    int32_t* option1, int32_t* option2, void*, int32_t, KvDialogPositionProc position) {
  FileDialogRequest r = Request(FileDialogKind::kOpen, kFileOpenDlog, title, folder, nullptr, filters, filterIndex);
  r.position = position;
  r.options = true;
  r.option1 = option1 ? *option1 : 0;
  r.option2 = option2 ? *option2 : 0;
  r.option1Label = DialogText(kTextCompareHolders, "Compare the tools' holders");
  r.option2Label = DialogText(kTextKeepToolNumbers, "Keep the file's tool numbers");
  const FileDialogResult res = RunFileDialog(r);
  // The dialog reads its boxes after a cancel too, but the caller's values change only with a
  // choice.
  if (res.chosen) {
    if (option1) *option1 = res.option1;
    if (option2) *option2 = res.option2;
  }
  return Finish(res, folder, name, filterIndex);
}

// Without a can-show test the answer is 0, so the dialogs count as unavailable until
// DrawnFileDialogHost has supplied one.
int32_t HostCanShow() { return gCanShow && gCanShow() ? 1 : 0; }

}  // namespace

// ---- What the dialog lists ---------------------------------------------------------------------

std::vector<FileDialogFilter> ParseDialogFilters(const char* list) {
  // The list alternates shown text and patterns: "Parts|*.prt|All|*" gives two filters, "Parts"
  // with "*.prt" and "All" with "*". Null gives none.
  std::vector<FileDialogFilter> out;
  if (!list) return out;
  std::vector<std::string> parts;
  std::string cur;
  for (const char* p = list; *p; ++p) {
    if (*p == '|') {
      parts.push_back(cur);
      cur.clear();
    } else {
      cur += *p;
    }
  }
  // A closing '|' therefore adds no empty part.
  if (!cur.empty()) parts.push_back(cur);
  // Takes the parts in pairs; a last text without patterns is dropped.
  for (size_t i = 0; i + 1 < parts.size(); i += 2) out.push_back({parts[i], parts[i + 1]});
  return out;
}

bool MatchesDialogPatterns(const std::string& name, const std::string& patterns) {
  // Stays false when every piece is blank; then there is no restriction and any name matches.
  bool any = false;
  size_t start = 0;
  // The bound includes the end, so the piece after a last ';' is looked at as well; it is blank
  // and skipped. For "*.a; *.b" the pieces are "*.a" and, once trimmed, "*.b".
  while (start <= patterns.size()) {
    size_t end = patterns.find(';', start);
    if (end == std::string::npos) end = patterns.size();
    const std::string piece = Trimmed(patterns.substr(start, end - start));
    if (!piece.empty()) {
      any = true;
      if (WildMatch(piece.c_str(), name.c_str())) return true;
    }
    start = end + 1;
  }
  return !any;
}

DialogFolderListing ListDialogFolder(const std::string& folder, const std::string& patterns, bool foldersOnly) {
  DialogFolderListing out;
  DIR* d = ::opendir(folder.c_str());
  if (!d) {
    out.readable = false;
    return out;
  }
  std::vector<DialogFolderEntry> folders, files;
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    // Leaves out "." and ".." along with every other name that starts with a dot.
    if (name.empty() || name[0] == '.') continue;
    if (IsFolder(Joined(folder, name))) {
      // Folders skip the patterns, so the user can still move through them under any filter.
      folders.push_back({name, true});
    } else if (!foldersOnly && MatchesDialogPatterns(name, patterns)) {
      files.push_back({name, false});
    }
  }
  ::closedir(d);
  // Sorted apart and then joined, so the folders stand before the files.
  std::sort(folders.begin(), folders.end(), LessNoCase);
  std::sort(files.begin(), files.end(), LessNoCase);
  out.entries = std::move(folders);
  out.entries.insert(out.entries.end(), files.begin(), files.end());
  return out;
}

// Lists the folder first, then each one above it: "/a/b/" gives "/a/b", "/a" and "/". An empty
// path gives an empty list.
std::vector<std::string> DialogFolderParents(const std::string& folder) {
  std::vector<std::string> out;
  std::string f = folder;
  while (f.size() > 1 && f.back() == '/') f.pop_back();
  if (f.empty()) return out;
  out.push_back(f);
  while (f.size() > 1) {
    const size_t slash = f.rfind('/');
    // A relative path has no root to reach: "a/b" gives "a/b" and "a" and stops.
    if (slash == std::string::npos) break;
    f = slash == 0 ? "/" : f.substr(0, slash);
    out.push_back(f);
  }
  return out;
}

void ResolveDialogName(const std::string& shownFolder, const std::string& typed, std::string* folder,
                       std::string* name) {
  std::string path = typed.find('/') == std::string::npos ? typed
                     : typed[0] == '/'                   ? typed
                                                         : Joined(shownFolder, typed);
  // A plain word is a name in the folder shown. "." and ".." leave the name empty, which tells
  // Choose to enter the folder; at the root ".." stays there.
  if (typed.find('/') == std::string::npos) {
    *folder = shownFolder;
    *name = typed == "." ? "" : typed;
    if (typed == "..") {
      const std::vector<std::string> parents = DialogFolderParents(shownFolder);
      *folder = parents.size() > 1 ? parents[1] : shownFolder;
      name->clear();
    }
    return;
  }
  // The pieces of the path, "." and ".." taken away.
  std::vector<std::string> pieces;
  // Worked on as text, without asking the disk. In "/a/b", typing "../c/x" makes "/a/b/../c/x",
  // whose pieces end as a, c, x: the folder is "/a/c" and the name "x".
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string piece = path.substr(start, end - start);
    if (piece == "..") {
      // A ".." with nothing left to take away stays at the root.
      if (!pieces.empty()) pieces.pop_back();
    } else if (!piece.empty() && piece != ".") {
      pieces.push_back(piece);
    }
    start = end + 1;
  }
  // A closing slash makes every piece part of the folder. Without one the last piece is the name,
  // even where ".." came last: "c/.." in "/a/b" gives the folder "/a" and the name "b", which
  // Choose then finds to be a folder and enters.
  const bool endsInSlash = !path.empty() && path.back() == '/';
  std::string f;
  const size_t folderPieces = endsInSlash || pieces.empty() ? pieces.size() : pieces.size() - 1;
  for (size_t i = 0; i < folderPieces; ++i) f += "/" + pieces[i];
  *folder = f.empty() ? "/" : f;
  *name = endsInSlash || pieces.empty() ? "" : pieces.back();
}

// An empty result means accepted. The lengths are counted in bytes, a path of exactly the limit
// passes, and the folder is checked before the name.
std::string DialogPathRefusal(const std::string& folder, const std::string& name) {
  if (folder.size() > kDialogFolderMax)
    return DialogText(kTextFolderTooLong,
                      "The folder's path is longer than %s characters; choose a folder with a shorter path.",
                      std::to_string(kDialogFolderMax));
  if (name.size() > kDialogNameMax)
    return DialogText(kTextNameTooLong, "The name is longer than %s characters; choose a shorter name.",
                      std::to_string(kDialogNameMax));
  return "";
}

// ---- The dialog --------------------------------------------------------------------------------

void SetFileDialogPresenter(void (*present)()) { gPresent = present; }
int16_t OpenFileDialogWindow() { return gOpenWindow; }
void SetFileDialogIdleHook(void (*idle)(int16_t window)) { gIdle = idle; }

// Blocks until the dialog ends. When it cannot start, the result carries the request's filter
// index and no choice, so Finish reports it as a cancel.
FileDialogResult RunFileDialog(const FileDialogRequest& request) {
  const int16_t window = WindowOfDlog(request.dlogId);
  FileDialogResult res;
  res.filterIndex = request.filterIndex;
  if (gOpenWindow != 0) {
    KvLogInfo("file dialog \"%s\": another file dialog is open; cancelled", request.title.c_str());
    return res;
  }
  auto* dialog = new CFileDialog(request, window);
  if (!dialog->Start()) {
    KvLogInfo("file dialog \"%s\": dialog %d could not be made; cancelled", request.title.c_str(),
              int(request.dlogId));
    delete dialog;
    return res;
  }
  // Set only once the dialog has started, so the early return above has nothing to undo.
  gOpenWindow = window;
  Present();
  {
    const ModalLoopScope modal;
    bool done = false;
    // Releases are taken too, and dropped: one left in the queue (the release of the click that
    // opened the dialog) would tell every press's tracking in the dialog that the button is
    // already up, and a pop-up would never drop its menu.
    constexpr EventMask kInput = EventMask(mDownMask | mUpMask | keyDownMask | autoKeyMask);
    while (!done) {
      EventRecord e{};
      bool handled = false;
      // Handles all the waiting events before presenting once, so a burst of keys costs one
      // presentation.
      while (!done && GetNextEvent(kInput, &e)) {
        done = dialog->Handle(e);
        handled = true;
      }
      if (done) break;
      if (handled) Present();
      if (gIdle && !EventAvail(kInput, &e)) gIdle(window);
      // Headless the queued events are all there is: once they are used up the dialog cancels.
      if (!HasEventSourcePump() && !EventAvail(kInput, &e)) break;
      // A short pause keeps the loop from taking a whole processor while nothing happens.
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  // These steps need the window: the options must be in the result before it is copied, and the
  // place is read before the delete. The last Present comes after it, so the screen is shown
  // without the dialog.
  dialog->TakeOptions();
  res = dialog->Result();
  dialog->KeepPosition();
  gOpenWindow = 0;
  delete dialog;
  Present();
  return res;
}

bool ShowToolboxFileDialog(bool save, const char* prompt, const char* startFolder, const char* offeredName,
                           std::string* path) {
  // False means that no dialog could be shown. Once RunFileDialog has been called the result is
  // true even after a cancel, which the caller knows by the empty path.
  if (!HostCanShow()) return false;
  FileDialogRequest r;
  r.kind = save ? FileDialogKind::kSave : FileDialogKind::kOpen;
  r.dlogId = save ? kFileSaveDlog : kFileOpenDlog;
  r.title = prompt ? prompt : "";
  r.folder = startFolder ? startFolder : "";
  r.name = offeredName ? offeredName : "";
  const FileDialogResult res = RunFileDialog(r);
  if (path) *path = res.chosen ? Joined(res.folder, res.name) : std::string();
  return true;
}

KvDialogHost DrawnFileDialogHost(int32_t (*canShow)()) {
  // Kept for the whole module, so a later call replaces the test for tables handed out before.
  gCanShow = canShow;
  KvDialogHost h{};
  h.doSaveAs = HostSaveAs;
  h.doBrowse = HostBrowse;
  h.doOpenBasic = HostOpenBasic;
  h.doOpenKVX = HostOpenKVX;
  h.doOpenPRC = HostOpenPRC;
  h.canShow = HostCanShow;
  return h;
}
