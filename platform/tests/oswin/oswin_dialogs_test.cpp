/*
 * Checks the native dialog templates twice over: first as bytes that are encoded and decoded with
 * no window involved, then as records in a scratch file from which dialogs are built. The dialog
 * tests store an encoded template under a type and a number, create a dialog by that number with
 * PrefsProc, and compare what came out. PrefsProc and the recording class of the items leave their
 * traces in separate logs, gDialogSeen and Log(), which the set-up empties before each fixture
 * test.
 */
#include "platform/oswin/dialog_templates.h"
#include "platform/tests/oswin/oswin_fixture.h"
#include "platform/tests/scratch_res_file.h"

using namespace oswintest;

namespace {

// The argument sets the style of the dialog alone; with the default of 0 the dialog stays hidden
// although both items carry WS_VISIBLE. The items use the recording class, so their messages can
// be looked up in Log() by their text.
NativeDialogTemplate TwoItems(DWORD style = 0) {
  NativeDialogTemplate t;
  t.width = 240;
  t.height = 130;
  t.style = style;
  t.caption = "Window Prefs";
  t.items.push_back({"KVRecording", 1020, "Start Maximized", RECT{8, 8, 150, 24}, WS_VISIBLE | WS_TABSTOP});
  t.items.push_back({"KVRecording", 1027, "50", RECT{8, 40, 60, 60}, WS_VISIBLE | WS_TABSTOP});
  return t;
}

TEST(NativeDialogTemplateTest, ARecordReadsBackAsWritten) {
  const NativeDialogTemplate t = TwoItems(WS_VISIBLE);
  NativeDialogTemplate back;
  std::string why;
  const std::vector<uint8_t> bytes = EncodeNativeDialogTemplate(t);
  ASSERT_TRUE(DecodeNativeDialogTemplate(bytes.data(), bytes.size(), &back, &why)) << why;
  EXPECT_EQ(back.width, 240);
  EXPECT_EQ(back.height, 130);
  EXPECT_EQ(back.style, DWORD(WS_VISIBLE));
  EXPECT_EQ(back.caption, "Window Prefs");
  ASSERT_EQ(back.items.size(), 2u);
  EXPECT_EQ(back.items[1].className, "KVRecording");
  EXPECT_EQ(back.items[1].id, 1027);
  EXPECT_EQ(back.items[1].text, "50");
  // The rectangle holds edges, not a size: an item from 40 to 60 down is 20 high, yet its bottom
  // must read back as 60.
  EXPECT_EQ(back.items[1].rect.right, 60);
  EXPECT_EQ(back.items[1].rect.bottom, 60);
  EXPECT_EQ(back.items[1].style, DWORD(WS_VISIBLE | WS_TABSTOP));
}

TEST(NativeDialogTemplateTest, EveryShortenedRecordAndAnotherVersionAreRefused) {
  const std::vector<uint8_t> bytes = EncodeNativeDialogTemplate(TwoItems());
  // Stops one short of the full length, since the whole record is valid. The reason string is new
  // in each round, so a text in it can only come from that round's call.
  for (size_t n = 0; n < bytes.size(); ++n) {
    // A copy of exactly n bytes, so that the sanitizer sees any read past it.
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + ptrdiff_t(n));
    NativeDialogTemplate t;
    std::string why;
    EXPECT_FALSE(DecodeNativeDialogTemplate(cut.data(), cut.size(), &t, &why)) << n;
    EXPECT_FALSE(why.empty());
  }
  std::vector<uint8_t> other = bytes;
  other[0] = 2;
  NativeDialogTemplate t;
  std::string why;
  EXPECT_FALSE(DecodeNativeDialogTemplate(other.data(), other.size(), &t, &why));
  EXPECT_EQ(why, "the template is of another version");
  // An item count beyond the limit is refused before anything is read for it.
  std::vector<uint8_t> many = EncodeNativeDialogTemplate(NativeDialogTemplate{});
  // With no items the record ends in its two-byte item count, so these two bytes turn the count
  // from 0 into 0xFFFF, or 65535.
  many[many.size() - 2] = 0xFF;
  many[many.size() - 1] = 0xFF;
  EXPECT_FALSE(DecodeNativeDialogTemplate(many.data(), many.size(), &t, &why));
}

// The second value depends on the message: the creation parameter for WM_INITDIALOG, the wParam
// for WM_COMMAND.
std::vector<std::pair<UINT, LPARAM>> gDialogSeen;
HWND gFocusAtInit = nullptr;

INT_PTR PrefsProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_INITDIALOG) {
    gDialogSeen.push_back({m, l});
    gFocusAtInit = reinterpret_cast<HWND>(w);
    // Posted rather than sent, so that the command waits in the queue until the dialog's own loop
    // fetches it, after initialisation has returned.
    if (l == 77) PostMessageA(h, WM_COMMAND, IDOK, 0);  // ends the modal run at once
    return TRUE;
  }
  if (m == WM_COMMAND) {
    gDialogSeen.push_back({m, LPARAM(w)});
    // Any other command is recorded but leaves the dialog open, which the WM_CLOSE test relies on.
    if (LOWORD(w) == IDOK) EndDialog(h, 1234);
    return TRUE;
  }
  return FALSE;
}

class OSWinDialogTest : public OSWinTest {
 protected:
  void SetUp() override {
    OSWinTest::SetUp();
    file_ = std::make_unique<ScratchResFile>();
    // Comes after the base set-up, which resets the layer. One scratch file serves as both module
    // files, so templates and strings are added to the same place.
    OSWinSetModuleFiles(file_->Ref(), file_->Ref());
    gDialogSeen.clear();
    gFocusAtInit = nullptr;
  }
  void TearDown() override {
    // The layer is reset while the file still exists, and the references are replaced by -1 before
    // the file is destroyed, so the layer never keeps a reference to a file that is gone.
    OSWinResetForTests();
    OSWinSetModuleFiles(-1, -1);
    file_.reset();
    OSWinTest::TearDown();
  }
  std::unique_ptr<ScratchResFile> file_;
};

TEST_F(OSWinDialogTest, AModelessDialogIsMadeFromItsTemplateAndInitialisedWithItsParameter) {
  file_->Add("NDLG", 114, EncodeNativeDialogTemplate(TwoItems()));
  HWND owner = Top("owner", 0, 0, 10, 10);
  HWND dlg = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(114), owner, &PrefsProc, 42);
  ASSERT_NE(dlg, nullptr);
  ASSERT_EQ(gDialogSeen.size(), 1u);
  EXPECT_EQ(gDialogSeen[0].second, 42);
  HWND item = GetDlgItem(dlg, 1020);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(gFocusAtInit, item);  // the first item that takes the tab
  EXPECT_EQ(GetFocus(), item);
  char text[64];
  GetDlgItemTextA(dlg, 1020, text, sizeof text);
  EXPECT_STREQ(text, "Start Maximized");
  EXPECT_EQ(GetDlgItemInt(dlg, 1027, nullptr, TRUE), 50u);
  RECT r;
  GetClientRect(dlg, &r);
  // The template's 240 by 130 is the size of the client area, without any frame.
  EXPECT_EQ(r.right, 240);
  EXPECT_EQ(r.bottom, 130);
  GetWindowTextA(dlg, text, sizeof text);
  EXPECT_STREQ(text, "Window Prefs");
  EXPECT_EQ(GetParent(dlg), owner);
  EXPECT_FALSE(IsWindowVisible(dlg));  // the template does not ask to show it
  // Items hear WM_SETFONT before the dialog's initialisation.
  bool fontFirst = false;
  for (const Seen& s : Log()) {
    if (s.who == "Start Maximized" && s.msg == WM_SETFONT) fontFirst = gDialogSeen.size() == 1;
  }
  EXPECT_TRUE(fontFirst);
  // 5 is not IDOK, so it is only recorded. The send returns after the procedure has run, so the
  // entry can be checked at once.
  SendMessageA(dlg, WM_COMMAND, 5, 0);
  ASSERT_EQ(gDialogSeen.size(), 2u);
  EXPECT_EQ(gDialogSeen[1].second, 5);
}

TEST_F(OSWinDialogTest, MissingTemplatesAndUnknownItemClassesMakeNoDialog) {
  EXPECT_EQ(CreateDialogParamA(nullptr, MAKEINTRESOURCEA(999), nullptr, &PrefsProc, 0), nullptr);
  EXPECT_EQ(CreateDialogParamA(nullptr, "named", nullptr, &PrefsProc, 0), nullptr);
  NativeDialogTemplate t = TwoItems();
  // Only the second item is spoiled, so the first has already been created when the dialog fails.
  t.items[1].className = "NoSuchControl";
  file_->Add("NDLG", 115, EncodeNativeDialogTemplate(t));
  EXPECT_EQ(CreateDialogParamA(nullptr, MAKEINTRESOURCEA(115), nullptr, &PrefsProc, 0), nullptr);
  EXPECT_TRUE(gDialogSeen.empty());
  // The item made before the failing one went again.
  EXPECT_EQ(Sequence({WM_NCDESTROY}), (std::vector<std::string>{Tag("Start Maximized", WM_NCDESTROY)}));
  std::vector<uint8_t> damaged = EncodeNativeDialogTemplate(TwoItems());
  damaged.resize(damaged.size() - 3);
  file_->Add("NDLG", 116, damaged);
  EXPECT_EQ(CreateDialogParamA(nullptr, MAKEINTRESOURCEA(116), nullptr, &PrefsProc, 0), nullptr);
  // The modal call reports failure as -1, where the modeless one gives null.
  EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(999), nullptr, &PrefsProc, 0), -1);
}

TEST_F(OSWinDialogTest, AModalDialogRunsUntilEndDialogAndGivesItsCode) {
  file_->Add("NDLG", 114, EncodeNativeDialogTemplate(TwoItems()));
  HWND owner = Top("owner", 0, 0, 10, 10);
  // The parameter 77 makes PrefsProc post IDOK during initialisation; the modal loop delivers it,
  // and EndDialog's 1234 becomes the result.
  EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(114), owner, &PrefsProc, 77), 1234);
  ASSERT_EQ(gDialogSeen.size(), 2u);
  EXPECT_EQ(gDialogSeen[1].first, UINT(WM_COMMAND));
  // The dialog and its toolbox window are gone, and the owner is enabled again.
  EXPECT_EQ(LMGetWindowList(), nullptr);
  EXPECT_TRUE(IsWindowEnabled(owner));
  // Nothing can end a headless modal dialog that posts nothing: it fails instead of hanging.
  EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(114), owner, &PrefsProc, 0), -1);
}

TEST_F(OSWinDialogTest, AVisibleTemplateShowsItsDialogAndWmCloseAsksForCancel) {
  file_->Add("NDLG", 126, EncodeNativeDialogTemplate(TwoItems(WS_VISIBLE)));
  HWND dlg = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(126), nullptr, &PrefsProc, 0);
  ASSERT_NE(dlg, nullptr);
  EXPECT_TRUE(IsWindowVisible(dlg));
  // The close arrives at PrefsProc as WM_COMMAND with IDCANCEL. Since it ends the dialog for IDOK
  // alone, the window is still there afterwards.
  SendMessageA(dlg, WM_CLOSE, 0, 0);
  ASSERT_EQ(gDialogSeen.size(), 2u);
  EXPECT_EQ(gDialogSeen[1].second, IDCANCEL);
  EXPECT_TRUE(IsWindow(dlg));
}

TEST_F(OSWinDialogTest, StringsComeFromTheModulesStringFile) {
  const char hello[] = "License";
  // Copies the seven letters without the closing zero, so the terminator in the result has to come
  // from LoadStringA.
  file_->Add("TEXT", 130, std::vector<uint8_t>(hello, hello + 7));
  char buf[256];
  EXPECT_EQ(LoadStringA(nullptr, 130, buf, sizeof buf), 7);
  EXPECT_STREQ(buf, "License");
  // A buffer of 4 takes three letters and the terminator; the result counts the letters only.
  EXPECT_EQ(LoadStringA(nullptr, 130, buf, 4), 3);
  EXPECT_STREQ(buf, "Lic");
  // The buffer still holds "Lic" here, so the check below shows that a string not found empties
  // it.
  EXPECT_EQ(LoadStringA(nullptr, 131, buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "");
}

}  // namespace
