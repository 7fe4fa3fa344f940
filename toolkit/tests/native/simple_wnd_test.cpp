/*
 * Checks the window hash, then the message router built on it, then dialogs run from templates.
 * Attaching an object to a window replaces the window's procedure with a shared one, which looks
 * the object up in the hash and offers it a message before the window's previous procedure.
 * Recorder, as the object, and PlainProc, as the previous procedure, write to one list in Calls,
 * so a test can compare the exact order in which they were asked. The list and the window hash are
 * shared, so tests clear the list before the step they check.
 */
#include "toolkit/native/simple_wnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/events.h"
#include "platform/oswin/dialog_templates.h"
#include "platform/quickdraw.h"
#include "platform/tests/scratch_res_file.h"
#include "platform/windows.h"

namespace {

// Makes up a handle from a number. The hash tests use it purely as a key; no window stands behind
// it.
HWND Key(uintptr_t v) { return reinterpret_cast<HWND>(v); }

// ---- The hash ----

TEST(CBaseHashTest, GrowsOnlyWhenMoreThanFourEntriesPerBucketAreStored) {
  // The limit is 4 * 256 = 1,024 entries, compared with the count before the new entry goes in.
  // Entry 1,025 finds 1,024, which is not more than the limit; entry 1,026 finds 1,025 and doubles
  // the table to 512. The strides show that the total counts, not the length of one bucket.
  struct Case {
    uintptr_t stride;  // 256 puts every key into one bucket until the table grows
  } cases[] = {{1}, {256}, {8}};
  for (const Case& c : cases) {
    CSimpleHWNDHash<int> h;
    // Keys start at one stride, so none is null. A null result means the key was new, not that
    // storing it failed.
    for (int i = 0; i < 1024; ++i) EXPECT_EQ(h.AddValue(Key(c.stride * uintptr_t(i + 1)), i), nullptr);
    EXPECT_EQ(h.TableSize(), 256);
    // 1,024 stored: the next one goes in without growing.
    h.AddValue(Key(c.stride * 1025), 1024);
    EXPECT_EQ(h.TableSize(), 256) << c.stride;
    EXPECT_EQ(h.Size(), 1025);
    // 1,025 stored: the next one first doubles the buckets.
    h.AddValue(Key(c.stride * 1026), 1025);
    EXPECT_EQ(h.TableSize(), 512) << c.stride;
    EXPECT_EQ(h.Size(), 1026);
    // Growing moves entries to other buckets, so every key is looked up again to show that none
    // was lost.
    for (int i = 0; i < 1026; ++i) {
      int* v = h.GetValue(Key(c.stride * uintptr_t(i + 1)));
      ASSERT_NE(v, nullptr) << c.stride << " " << i;
      EXPECT_EQ(*v, i);
    }
    EXPECT_FALSE(h.ContainsKey(Key(c.stride * 5000)));
  }
}

TEST(CBaseHashTest, AnExistingKeyKeepsTheCountAndTakesTheNewValue) {
  CSimpleHWNDHash<int> h;
  EXPECT_EQ(h.AddValue(Key(10), 1), nullptr);
  // For a key already present the result points at the stored value, after the new value was
  // written.
  int* stored = h.AddValue(Key(10), 2);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(*stored, 2);
  EXPECT_EQ(h.Size(), 1);
  h[Key(11)] = 5;  // added by the bracket with a null value, then written
  EXPECT_EQ(h.Size(), 2);
  EXPECT_EQ(*h.GetValue(Key(11)), 5);
  // Even a read through the brackets adds a missing key, so the table now holds 10, 11 and 12.
  EXPECT_EQ(h[Key(12)], 0);
  EXPECT_TRUE(h.Contains(5));
  EXPECT_FALSE(h.Contains(7));
  // The result is null whether the key was there or not. It is the count, falling from 3 to 2,
  // that shows one entry went.
  EXPECT_EQ(h.DeleteValue(Key(11)), nullptr);
  EXPECT_EQ(h.DeleteValue(Key(99)), nullptr);
  EXPECT_EQ(h.Size(), 2);
  EXPECT_FALSE(h.ContainsKey(Key(11)));
  h.Clear();
  EXPECT_TRUE(h.Empty());
  EXPECT_EQ(h.TableSize(), 256);
  EXPECT_EQ(h.GetValue(Key(10)), nullptr);
}

TEST(CBaseHashTest, WithoutAHashFunctionNothingIsStored) {
  CBaseHash<int, HWND> h;
  // Null is also the answer for a key newly stored, so the count has to tell the two apart.
  EXPECT_EQ(h.AddValue(Key(1), 3), nullptr);
  EXPECT_EQ(h.Size(), 0);
  int& slot = h[Key(1)];
  slot = 9;
  EXPECT_EQ(&h[Key(2)], &slot);  // every key reaches the null value slot
  EXPECT_EQ(h.Size(), 0);
  EXPECT_FALSE(h.ContainsKey(Key(1)));
}

TEST(CBaseHashTest, EveryCallerGetsTheSameWindowHash) {
  EXPECT_EQ(&COSKSimpleWnd::GetWindowHash(), &COSKSimpleWnd::GetWindowHash());
  // At least 256 instead of exactly: the table is shared by the whole run and may have grown.
  EXPECT_EQ(COSKSimpleWnd::GetWindowHash().TableSize() >= 256, true);
}

// ---- The router ----

std::vector<std::string>& Calls() {
  // Made on first use and shared by the window procedure and the objects, which is what keeps
  // their entries in one order.
  static std::vector<std::string> calls;
  return calls;
}

// The windows' own procedure: what "the previous procedure" hears.
LRESULT PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  char name[32] = {};
  // Asks the default procedure directly. Sending the message to the window would go through the
  // router and could add entries of its own to the list.
  DefWindowProcA(h, WM_GETTEXT, sizeof name, reinterpret_cast<LPARAM>(name));
  // Messages outside this list, such as those sent at creation, go unrecorded, so the expected
  // lists hold the routed ones alone.
  if (m == WM_DESTROY || m == WM_NCDESTROY || m == WM_USER || m == WM_HSCROLL || m == WM_VSCROLL ||
      m == WM_NOTIFY || (m >= WM_CTLCOLORMSGBOX && m <= WM_CTLCOLORSTATIC))
    Calls().push_back(std::string("prev:") + name + ":" + std::to_string(m));
  // The default procedure answers 0, so a 1 proves that this procedure was reached.
  if (m == WM_USER) return 1;
  return DefWindowProcA(h, m, w, l);
}

// Stands in for a control's or a dialog's object. The handlers log their name and return different
// numbers, 11, 22, 33 and 42, so a result shows who answered. The flags are set by the tests and
// decide whether a handler claims the message or lets it travel on.
class Recorder : public COSKSimpleWnd {
 public:
  explicit Recorder(std::string name, int32_t templateId = 0) : COSKSimpleWnd(templateId), name_(std::move(name)) {}
  LRESULT WindowProc(UINT m, WPARAM, LPARAM) override {
    Calls().push_back(name_ + ".WindowProc:" + std::to_string(m));
    // An answer other than 0 ends the routing; with 0 the message goes on to the previous
    // procedure.
    return m == WM_USER + 1 ? 42 : answer_;
  }
  LRESULT OnNotifyReflect(NMHDR*, bool& handled) override {
    Calls().push_back(name_ + ".OnNotifyReflect");
    handled = reflect_;
    return 11;
  }
  LRESULT OnNotify(NMHDR*, bool& handled) override {
    Calls().push_back(name_ + ".OnNotify");
    handled = notify_;
    return 22;
  }
  LRESULT OnScroll(bool vertical, WPARAM, bool& handled) override {
    Calls().push_back(name_ + ".OnScroll:" + (vertical ? "v" : "h"));
    handled = scroll_;
    return 33;
  }
  HBRUSH OnCtrlClr(HDC) override {
    Calls().push_back(name_ + ".OnCtrlClr");
    // There is no handled flag here: a null brush is what says the control leaves the colour to
    // others.
    return brush_;
  }
  void OnSubClassWindow() override { Calls().push_back(name_ + ".OnSubClassWindow"); }
  void OnInitDialog() override {
    Calls().push_back(name_ + ".OnInitDialog");
    // Posted, not sent, so the dialog ends from its running message loop and not while it is still
    // being set up.
    if (endAtOnce_) PostMessageA(hwnd_, WM_USER + 7, 0, 0);
  }
  std::string name_;
  LRESULT answer_ = 0;
  bool reflect_ = false, notify_ = false, scroll_ = false, endAtOnce_ = false;
  HBRUSH brush_ = nullptr;
};

// Ends its dialog with 5 when the posted message arrives, which becomes the result of DoModal. The
// nonzero return keeps the message from going further.
class EndingRecorder : public Recorder {
 public:
  using Recorder::Recorder;
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    if (m == WM_USER + 7) {
      EndDialog(hwnd_, 5);
      return 1;
    }
    return Recorder::WindowProc(m, w, l);
  }
};

class SimpleWndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGraf();
    InitWindows();
    OSWinResetForTests();
    OSWinRegisterWindowClass("KVPlainTest", &PlainProc, -1);
    Calls().clear();
  }
  void TearDown() override {
    OSWinResetForTests();
    InitWindows();
    FlushEvents(everyEvent, 0);
    QDShutdown();
  }
  // The title doubles as the name in the log. The id goes in the menu argument, where a child
  // window carries its identifier.
  static HWND Make(const char* name, HWND parent, int id = 0) {
    return CreateWindowExA(0, "KVPlainTest", name, parent ? WS_CHILD | WS_VISIBLE : WS_VISIBLE, 0, 0, 50, 50, parent,
                           reinterpret_cast<HMENU>(intptr_t(id)), nullptr, nullptr);
  }
};

TEST_F(SimpleWndTest, MessagesAreRoutedByKindToTheControlsAndTheWindowsObjects) {
  HWND dlg = Make("dlg", nullptr);
  HWND ctl = Make("ctl", dlg, 7);
  Recorder dlgObj("D"), ctlObj("C");
  // The dialog is attached first, so its own Recorder is already there when the control is
  // attached and no wrapper is made for it.
  dlgObj.Attach(dlg);
  ctlObj.Attach(ctl);
  HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  // The four flags say which handlers claim the message, and calls is the exact route expected. A
  // result of -1 means the value is not compared, as where the default procedure supplies it.
  struct Case {
    const char* what;
    UINT msg;
    bool reflect, notify, scroll, brush;
    LRESULT dlgAnswer;
    LRESULT result;
    std::vector<std::string> calls;
  };
  const std::string n = std::to_string(WM_NOTIFY), u = std::to_string(WM_USER);
  // A notice goes to the control, then the parent's OnNotify, its WindowProc and the previous
  // procedure, stopping at the first to claim it. An unclaimed scroll skips the parent's
  // WindowProc: that object would answer 5, yet the result is 0.
  std::vector<Case> cases = {
      {"notify reflected", WM_NOTIFY, true, true, false, false, 0, 11, {"C.OnNotifyReflect"}},
      {"notify to the parent", WM_NOTIFY, false, true, false, false, 0, 22, {"C.OnNotifyReflect", "D.OnNotify"}},
      {"notify unhandled", WM_NOTIFY, false, false, false, false, 0, 0,
       {"C.OnNotifyReflect", "D.OnNotify", "D.WindowProc:" + n, "prev:dlg:" + n}},
      {"vertical scroll", WM_VSCROLL, false, false, true, false, 0, 33, {"C.OnScroll:v"}},
      {"horizontal scroll unhandled", WM_HSCROLL, false, false, false, false, 5, 0,
       {"C.OnScroll:h", "prev:dlg:" + std::to_string(WM_HSCROLL)}},
      {"a message the window object answers", WM_USER + 1, false, false, false, false, 0, 42,
       {"D.WindowProc:" + std::to_string(WM_USER + 1)}},
      {"a message it leaves", WM_USER, false, false, false, false, 0, 1, {"D.WindowProc:" + u, "prev:dlg:" + u}},
      {"the message box colour is not reflected", WM_CTLCOLORMSGBOX, false, false, false, true, 0, -1,
       {"D.WindowProc:" + std::to_string(WM_CTLCOLORMSGBOX), "prev:dlg:" + std::to_string(WM_CTLCOLORMSGBOX)}},
  };
  // These six are reflected to the control, unlike the message box colour above. In the case
  // without a brush the parent's object would answer 9, but it must not be asked.
  for (UINT m : {WM_CTLCOLOREDIT, WM_CTLCOLORLISTBOX, WM_CTLCOLORBTN, WM_CTLCOLORDLG, WM_CTLCOLORSCROLLBAR,
                 WM_CTLCOLORSTATIC}) {
    cases.push_back({"colour with a brush", m, false, false, false, true, 0, reinterpret_cast<LRESULT>(brush), {"C.OnCtrlClr"}});
    // Without a brush: the parent's previous procedure, never the parent object's WindowProc.
    cases.push_back({"colour without a brush", m, false, false, false, false, 9, -1,
                     {"C.OnCtrlClr", "prev:dlg:" + std::to_string(m)}});
  }
  for (const Case& c : cases) {
    Calls().clear();
    ctlObj.reflect_ = c.reflect;
    dlgObj.notify_ = c.notify;
    ctlObj.scroll_ = c.scroll;
    ctlObj.brush_ = c.brush ? brush : nullptr;
    dlgObj.answer_ = c.dlgAnswer;
    NMHDR nm{ctl, 7, UINT(-551)};
    // The router finds the control through this argument: a notice points at its header, which
    // names the sender, while scroll and colour messages carry the control's handle itself.
    const LPARAM l = c.msg == WM_NOTIFY ? reinterpret_cast<LPARAM>(&nm) : reinterpret_cast<LPARAM>(ctl);
    const LRESULT r = SendMessageA(dlg, c.msg, 0, l);
    if (c.result != -1) {
      EXPECT_EQ(r, c.result) << c.what << " " << c.msg;
    }
    EXPECT_EQ(Calls(), c.calls) << c.what << " " << c.msg;
  }
  DeleteObject(brush);
}

TEST_F(SimpleWndTest, AWindowWhoseObjectWasRemovedGetsTheDefaultProcedure) {
  HWND w = Make("named", nullptr);
  Recorder obj("O");
  obj.Attach(w);
  // Takes the object out of the hash but leaves the shared procedure on the window. With no object
  // there is no record of the previous procedure either, so the default one answers: 5 is the
  // length of "named".
  COSKSimpleWnd::GetWindowHash().DeleteValue(w);
  Calls().clear();
  EXPECT_EQ(SendMessageA(w, WM_GETTEXTLENGTH, 0, 0), 5);
  EXPECT_EQ(SendMessageA(w, WM_USER, 0, 0), 0);  // the previous procedure would answer 1
  EXPECT_TRUE(Calls().empty());
  EXPECT_EQ(COSKSimpleWnd::WindowFromHandle(w), nullptr);
}

TEST_F(SimpleWndTest, DestroyGoesThroughTheObjectAndThenThePreviousProcedure) {
  HWND w = Make("w", nullptr);
  Recorder obj("O");
  obj.Attach(w);
  Calls().clear();
  DestroyWindow(w);
  const std::string d = std::to_string(WM_DESTROY), nd = std::to_string(WM_NCDESTROY);
  // WM_DESTROY detaches the object: WM_NCDESTROY reaches the previous procedure alone.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"O.WindowProc:" + d, "prev:w:" + d, "prev:w:" + nd}));
  // Destroying the window clears the handle in the object, unlike Detach, which keeps it.
  EXPECT_EQ(obj.GetSafeHwnd(), nullptr);
  EXPECT_EQ(COSKSimpleWnd::WindowFromHandle(w), nullptr);
}

TEST_F(SimpleWndTest, AttachingInsideAnUnwrappedDialogWrapsItsAncestorsForTheirLifetime) {
  HWND dlg = Make("dlg", nullptr);
  HWND group = Make("group", dlg, 1);
  HWND ctl = Make("ctl", group, 2);
  Recorder obj("C");
  // Only the innermost window gets an object here; the two above it are found without one and
  // given wrappers, which no variable in the test owns.
  obj.Attach(ctl);
  EXPECT_EQ(COSKSimpleWnd::WindowFromHandle(ctl), &obj);
  COSKSimpleWnd* g = COSKSimpleWnd::WindowFromHandle(group);
  COSKSimpleWnd* d = COSKSimpleWnd::WindowFromHandle(dlg);
  ASSERT_NE(g, nullptr);
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(g->IsDisowned());
  EXPECT_TRUE(d->IsDisowned());
  EXPECT_FALSE(obj.IsDisowned());
  EXPECT_EQ(Calls().front(), "C.OnSubClassWindow");
  // The wrappers go with their windows (the leak check sees any that stays); the control's own
  // object stays, without its window.
  DestroyWindow(dlg);
  EXPECT_EQ(COSKSimpleWnd::WindowFromHandle(dlg), nullptr);
  EXPECT_EQ(COSKSimpleWnd::WindowFromHandle(group), nullptr);
  EXPECT_EQ(obj.GetSafeHwnd(), nullptr);
  // All three entries are gone, the control's as well as those of the two wrappers.
  EXPECT_EQ(COSKSimpleWnd::GetWindowHash().Size(), 0);
}

TEST_F(SimpleWndTest, DetachPutsTheProcedureBackAndDeletingTheObjectStillDestroysTheWindow) {
  HWND w = Make("w", nullptr);
  const LONG_PTR plain = GetWindowLongPtrA(w, GWLP_WNDPROC);
  auto obj = std::make_unique<Recorder>("O");
  obj->Attach(w);
  EXPECT_EQ(GetWindowLongPtrA(w, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&COSKSimpleWnd::WndProc));
  obj->Detach();
  EXPECT_EQ(GetWindowLongPtrA(w, GWLP_WNDPROC), plain);
  // Detach gives up the routing but not the window. The object still holds the handle, and that is
  // why deleting it below destroys the window.
  EXPECT_EQ(obj->GetSafeHwnd(), w);
  EXPECT_EQ(COSKSimpleWnd::WindowFromHandle(w), nullptr);
  Calls().clear();
  obj.reset();
  EXPECT_FALSE(IsWindow(w));
  // The object heard nothing of its window's end.
  for (const std::string& c : Calls()) EXPECT_EQ(c.rfind("O.", 0), std::string::npos) << c;
}

TEST_F(SimpleWndTest, DeletingAnAttachedObjectDestroysItsWindow) {
  HWND w = Make("w", nullptr);
  auto obj = std::make_unique<Recorder>("O");
  obj->Attach(w);
  obj.reset();
  EXPECT_FALSE(IsWindow(w));
  EXPECT_EQ(COSKSimpleWnd::GetWindowHash().Size(), 0);
}

TEST_F(SimpleWndTest, TemplatesRunModelesslyAndModally) {
  ScratchResFile file;
  NativeDialogTemplate t;
  t.width = 100;
  t.height = 60;
  t.items.push_back({"KVPlainTest", 1032, "edit", RECT{4, 4, 90, 50}, WS_VISIBLE});
  file.Add("NDLG", 9043, EncodeNativeDialogTemplate(t));
  OSWinSetModuleFiles(file.Ref(), file.Ref());
  Recorder page("P", 9043);
  HWND h = page.MapDialog(nullptr, nullptr, SW_SHOW);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(page.GetSafeHwnd(), h);
  EXPECT_EQ(COSKSimpleWnd::WindowFromHandle(h), &page);
  EXPECT_TRUE(IsWindowVisible(h));
  EXPECT_NE(GetDlgItem(h, 1032), nullptr);
  // The second call returns the same window and just applies the new show command, so OnInitDialog
  // is counted once.
  EXPECT_EQ(page.MapDialog(nullptr, nullptr, SW_HIDE), h);  // made once, shown as asked
  EXPECT_FALSE(IsWindowVisible(h));
  EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "P.OnInitDialog"), 1);
  EndingRecorder modal("M", 9043);
  modal.endAtOnce_ = true;
  EXPECT_EQ(modal.DoModal(), 5);
  // The handle is cleared when the modal run ends.
  EXPECT_EQ(modal.GetSafeHwnd(), nullptr);
  Recorder missing("X", 9999);
  // A template that is not in the file gives null for the modeless call and -1 for the modal one.
  EXPECT_EQ(missing.MapDialog(), nullptr);
  EXPECT_EQ(missing.DoModal(), -1);
  // The slots are cleared while the local file still exists, so they do not go on naming it after
  // the test.
  OSWinSetModuleFiles(-1, -1);
}

}  // namespace
