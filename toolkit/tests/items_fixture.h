/*
 * Builds the dialog-item test fixture and the helpers around it. SetUp encodes the dialog, its
 * item list, two controls and two menus into a temporary resource file, makes that file current
 * and only then opens the dialog, because opening reads those resources back. The window table,
 * button-picture table, toolkit hooks and log sink are shared by the whole process, so they are
 * reset both before and after a test. The static accessors read the window table and the live item
 * records directly, so they show whatever the last toolkit call wrote.
 */
#pragma once
// A dialog of twelve items opened from a small test 'DLOG'/'DITL' into a window slot, as the slot
// operations open one, with its item records made; the lines the toolkit logs are kept.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/memory.h"
#include "platform/menus.h"
#include "platform/native_windows.h"
#include "platform/resource_records.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"
#include "services/log.h"
#include "services/res_access.h"
#include "services/text_files.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/table/window_table.h"
#include "toolkit/toolkit_hooks.h"

namespace items_test {

// A resource file in a private temporary folder, current once made, closed and removed at the end.
class TestResFile {
 public:
  TestResFile() {
    // mkdtemp rewrites the six X's in place, so this must be a writable array; the unique folder
    // lets one test hold several resource files at once.
    char tmpl[] = "/tmp/kv_items_XXXXXX";
    if (mkdtemp(tmpl)) dir_ = tmpl;
    const std::string path = dir_ + "/items.rsc";
    createresfile(path.c_str());
    ref_ = openresfile(path.c_str(), fsRdWrPerm);
    // EXPECT is used because the ASSERT macros return from the function, which a constructor does
    // not allow.
    EXPECT_GT(ref_, 0);
  }
  ~TestResFile() {
    if (ref_ > 0) CloseResFile(ref_);
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  // A copy would close the same file and remove the same folder a second time.
  TestResFile(const TestResFile&) = delete;
  TestResFile& operator=(const TestResFile&) = delete;
  // The array reference accepts only a literal of four characters plus its terminator, so a
  // resource type of the wrong length does not compile.
  void Add(const char (&type)[5], int16_t id, const std::vector<uint8_t>& bytes) {
    Handle h = NewHandle(Size(bytes.size()));
    ASSERT_NE(h, nullptr);
    if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
    // New resources go into the current file, so this one is made current for the call and the
    // previous one is put back afterwards.
    const int16_t saved = CurResFile();
    UseResFile(ref_);
    addresource(h, FourCC(type), id, "");
    ASSERT_EQ(ResError(), noErr);
    if (saved > 0) UseResFile(saved);
  }
  int16_t Ref() const { return ref_; }

 private:
  std::string dir_;
  int16_t ref_ = -1;
};

// A static inside an inline function gives one list to every source file that includes this
// header.
inline std::vector<std::string>& LogLines() {
  static std::vector<std::string> lines;
  return lines;
}
inline void KeepLine(bool, const std::string& line) { LogLines().push_back(line); }
inline bool Logged(const std::string& part) {
  for (const std::string& l : LogLines())
    if (l.find(part) != std::string::npos) return true;
  return false;
}

// Pictures of the shell's rule for windows without an object: 1000 + 10 x item + variant.
inline int16_t ShellPictId(int16_t, int16_t item, int16_t variant) { return int16_t(1000 + 10 * item + variant); }

constexpr int16_t kWin = 140;    // a window number no dialog of the program uses
constexpr int16_t kWin2 = 141;
constexpr int16_t kDlogId = 3000;

// Item numbers start at 1, so item n sits at index n - 1. The tests rely on these numbers and
// kinds, so a new item belongs at the end.
inline DitlRecord TwelveItems() {
  DitlRecord d;
  d.items.push_back({0, {150, 200, 170, 260}, uint8_t(ctrlItem + btnCtrl), "OK"});      // 1
  d.items.push_back({0, {150, 100, 170, 160}, uint8_t(ctrlItem + btnCtrl), "Cancel"});  // 2
  d.items.push_back({0, {40, 10, 56, 150}, uint8_t(ctrlItem + chkCtrl), "Rapid"});      // 3
  d.items.push_back({0, {60, 10, 76, 150}, uint8_t(ctrlItem + radCtrl), "Inch"});       // 4
  d.items.push_back({0, {80, 10, 96, 150}, uint8_t(ctrlItem + radCtrl), "Metric"});     // 5
  d.items.push_back({0, {10, 110, 26, 200}, editText, "12.5"});                         // 6
  // Three pixels larger than item 6 on each side: 10 - 3 = 7 at the top and 200 + 3 = 203 at the
  // right.
  d.items.push_back({0, {7, 107, 29, 203}, userItem, ""});                              // 7 its frame
  d.items.push_back({0, {10, 10, 26, 100}, statText, "Depth:"});                        // 8
  d.items.push_back({0, {100, 10, 120, 200}, userItem, ""});                            // 9
  d.items.push_back({0, {100, 210, 120, 300}, userItem, ""});                           // 10
  d.items.push_back({0, {30, 300, 130, 316}, userItem, ""});                            // 11
  d.items.push_back({0, {60, 160, 92, 192}, picItem, DitlItem::IdData(2004)});          // 12
  return d;
}

inline std::vector<uint8_t> MenuBytes(int16_t id, const char* title, int entries) {
  MenuRecord m;
  m.menuID = id;
  m.title = title;
  for (int i = 1; i <= entries; ++i) m.items.push_back({"Entry " + std::to_string(i)});
  return EncodeMenu(m);
}

class ItemsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGraf();
    InitWindows();
    InitDialogs(nullptr);
    InitMenus();
    ZMKXSetNativeModeForTests(false);
    ClearWindowTable();
    TKClearButtonPicts();
    LogLines().clear();
    KvSetLogSink(KeepLine);
    ToolkitHooks hooks;
    hooks.paletteItemPictId = ShellPictId;
    SetToolkitHooks(hooks);
    DlogRecord dlog;
    dlog.bounds = {100, 100, 280, 420};
    dlog.procID = 0;
    dlog.visible = true;
    // The dialog names its item list by this id, so the 'DITL' below must be added under the same
    // number.
    dlog.itemsID = kDlogId;
    dlog.title = "Items";
    file_.Add("DLOG", kDlogId, EncodeDlog(dlog));
    file_.Add("DITL", kDlogId, EncodeDitl(TwelveItems()));
    CntlRecord bar;
    bar.rect = {0, 0, 100, 16};
    bar.visible = true;
    bar.max = 50;
    bar.procID = scrollBarProc;
    file_.Add("CNTL", 400, EncodeCntl(bar));
    std::vector<uint8_t> shortCntl = EncodeCntl(bar);
    // Ten bytes are too few for a control record, which makes 401 the damaged case.
    shortCntl.resize(10);
    file_.Add("CNTL", 401, shortCntl);
    file_.Add("MENU", 600, MenuBytes(600, "Feeds", 3));
    file_.Add("MENU", 601, MenuBytes(601, "Speeds", 5));
    UseResFile(file_.Ref());
    refnums.flavorRefNum = file_.Ref();
    ASSERT_TRUE(Open(kWin));
  }
  void TearDown() override {
    for (int16_t w : {kWin, kWin2}) {
      TKCloseDialog(w);
      // Closing a dialog empties its record handle but keeps it in the slot, so it is freed here,
      // before the table is cleared.
      if (WindowSlotRec* s = WindowSlotOf(w); s && s->itemRecords) DisposeHandle(s->itemRecords);
    }
    ClearWindowTable();
    TKClearButtonPicts();
    refnums.flavorRefNum = refnums.lumStrRefNum = refnums.wizardRefNum = -1;
    gTextFileRefs.branches = -1;
    SetToolkitHooks(ToolkitHooks{});
    KvSetLogSink(nullptr);
    ZMKXSetNativeModeForTests(false);
    InitMenus();
    InitWindows();
    zmk_windows_exit();
    QDShutdown();
  }
  // Opens the test dialog at a window number and makes its records.
  static bool Open(int16_t window) {
    DialogPtr d = GetNewDialog(kDlogId, nullptr, reinterpret_cast<WindowPtr>(-1));
    if (!d) return false;
    // TKInitItemRecords is given only the window number, so the slot must already hold the dialog.
    gWindowTable[window].window = d;
    gWindowTable[window].resourceId = kDlogId;
    TKInitItemRecords(window);
    return true;
  }
  static DialogPtr Dlg(int16_t window = kWin) { return gWindowTable[window].window; }
  static Rect Box(int16_t item, int16_t window = kWin) {
    int16_t type;
    Handle h;
    Rect box{};
    GetDialogItem(Dlg(window), item, &type, &h, &box);
    return box;
  }
  // Returns the live record, not a snapshot. A missing record fails the test and yields a zeroed
  // one, so the caller's field reads stay valid.
  static const DlogItemRec& Rec(int16_t item, int16_t window = kWin) {
    const DlogItemRec* r = TKItemRec(window, item);
    EXPECT_NE(r, nullptr) << "item " << item;
    static DlogItemRec none{};
    return r ? *r : none;
  }
  // The whole record handle's bytes.
  static std::string RecordBytes(int16_t window = kWin) {
    Handle h = gWindowTable[window].itemRecords;
    return h && *h ? std::string(*h, size_t(GetHandleSize(h))) : std::string();
  }
  // As a member it outlives TearDown, so the resource file is still open while the dialogs close.
  TestResFile file_;
};

// By value: the fields of the packed record cannot be bound to references.
template <class T>
T Val(T v) {
  return v;
}
inline bool SameRect(Rect a, Rect b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

}  // namespace items_test
