// The window preferences over the program's compiled resources: what each control writes.
#include "ui/framework/window_prefs.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/events.h"
#include "platform/oswin/native_controls.h"
#include "platform/port_services.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"
#include "platform/windows.h"
#include "services/res_access.h"
#include "services/text_files.h"

namespace {

// Metric numbers in the order the dialog writes them: a change at one position rewrites that
// metric and those after it. Position 4 holds metric 2, so its control writes 2, 3 and 4.
constexpr int32_t kMetrics[7] = {11, 10, 0, 1, 2, 3, 4};
bool gControlMode = false;
bool ControlMode() { return gControlMode; }
// Carries over from test to test, so tests may rely on the steps they add but not on its absolute
// value.
uint32_t gNow = 5000;
uint32_t Clock() { return gNow; }

// SetUp leaves the dialog closed so that a test can change a metric or the control mode before
// Open() makes the dialog read them.
class WindowPrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGraf();
    InitWindows();
    OSWinResetForTests();
    ResetPortServices();
    const int16_t saved = CurResFile();
    refnums.appRefNum = openresfile(KV_PROGRAM_FILE, fsRdPerm);
    gTextFileRefs.uiText = openresfile(KV_STRING_TABLE_FILE, fsRdPerm);
    // Opening a resource file makes it the current one, so the earlier file is selected again, or
    // the program's file if there was none.
    UseResFile(saved > 0 ? saved : refnums.appRefNum);
    ASSERT_GT(refnums.appRefNum, 0);
    gControlMode = false;
    SetGeomWinControlModeQuery(&ControlMode);
    OSWinSetClockForTests(&Clock);
    // The settings as the toolbox holds them before the dialog opens.
    const int32_t start[7] = {1, 1, 1, 0, 1, 0, 35};
    // Paired by index with kMetrics: metric 11 gets 1, metric 1 gets 0 and metric 4 gets 35.
    for (int k = 0; k < 7; ++k) ZMKXSetUserMetric(kMetrics[k], start[k]);
    ZMKXSetUserMetric(kTransparencyAvailableMetric, 1);
  }
  void TearDown() override {
    SetGeomWinControlModeQuery(nullptr);
    OSWinResetForTests();
    ResetPortServices();
    OSWinSetModuleFiles(-1, -1);
    InitWindows();
    FlushEvents(everyEvent, 0);
    // TearDown also runs after a failed assertion in SetUp, so a reference that is not positive is
    // skipped here.
    if (gTextFileRefs.uiText > 0) CloseResFile(gTextFileRefs.uiText);
    if (refnums.appRefNum > 0) CloseResFile(refnums.appRefNum);
    gTextFileRefs.uiText = -1;
    refnums.appRefNum = -1;
    QDShutdown();
  }
  // The native dialog has to exist before the toolbox window is made, because that next window
  // takes it as its subclassed window. Checks here are EXPECTs since a fatal gtest assertion
  // cannot be used in a function that returns a value.
  HWND Open() {
    HWND dlg = CreateWindowPrefsDialog();
    EXPECT_NE(dlg, nullptr);
    // The toolbox dialog made next hosts it.
    Rect b{80, 120, 280, 380};
    host_ = NewCWindow(nullptr, &b, nullptr, true, noGrowDocProc, kFirstWindowOfClass(), true, 0);
    EXPECT_EQ(ZMKXGetSubclassedNativeWindow(host_), dlg);
    return dlg;
  }
  // Every metric set to 99 behind the dialog's back: what it writes next shows.
  static void Mark() {
    // 99 marks a metric as untouched, so a test must not make the dialog write 99: Written() would
    // miss it.
    for (int32_t m : kMetrics) ZMKXSetUserMetric(m, 99);
  }
  // Lists the metrics changed since Mark(), in kMetrics order, which is why expected lists put 11
  // before 10.
  static std::vector<int32_t> Written() {
    std::vector<int32_t> out;
    for (int32_t m : kMetrics)
      if (ZMKXGetUserMetric(m, -1) != 99) out.push_back(m);
    return out;
  }
  static void Type(HWND dlg, const std::string& text) {
    HWND field = GetDlgItem(dlg, 1027);
    // Selecting the whole text makes the first character replace the old value instead of adding
    // to it.
    SendMessageA(field, EM_SETSEL, 0, -1);
    // Characters arrive one by one, so the field's range check also sees each partial number. The
    // cast keeps bytes above 127 from being sign-extended.
    for (char c : text) SendMessageA(field, WM_CHAR, WPARAM(uint8_t(c)), 0);
  }
  static std::string Field(HWND dlg) {
    char buf[32];
    GetDlgItemTextA(dlg, 1027, buf, sizeof buf);
    return buf;
  }
  WindowPtr host_ = nullptr;
};

TEST_F(WindowPrefsTest, TheDialogShowsTheStoredSettings) {
  HWND dlg = Open();
  EXPECT_EQ(IsDlgButtonChecked(dlg, 1020), UINT(BST_CHECKED));
  EXPECT_EQ(IsDlgButtonChecked(dlg, 1021), UINT(BST_CHECKED));
  EXPECT_EQ(IsDlgButtonChecked(dlg, 1022), UINT(BST_CHECKED));
  // Metric 1 starts at 0, the one check box here that opens clear.
  EXPECT_EQ(IsDlgButtonChecked(dlg, 1024), UINT(BST_UNCHECKED));
  EXPECT_EQ(IsDlgButtonChecked(dlg, 1025), UINT(BST_CHECKED));
  EXPECT_EQ(Field(dlg), "35");
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg, 1021)));
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg, 1022)));
  char text[64];
  GetDlgItemTextA(dlg, 1026, text, sizeof text);
  EXPECT_STREQ(text, "Dialogs Follow Application");
}

TEST_F(WindowPrefsTest, ATransparencyOutsideItsRangeBeepsAndIsRewritten) {
  HWND dlg = Open();
  // Typing 250 passes through 2 and 25 without a beep, and the last digit brings one beep and 100.
  // A lone minus sign does not beep either, as -5 gives one beep in total. The limit 100 itself is
  // accepted.
  struct Case {
    const char* typed;
    const char* shown;
    int beeps;
  } cases[] = {{"250", "100", 1}, {"-5", "0", 1}, {"60", "60", 0}, {"100", "100", 0}};
  for (const Case& c : cases) {
    const int32_t before = GetSysBeepCount();
    Type(dlg, c.typed);
    EXPECT_EQ(Field(dlg), c.shown) << c.typed;
    EXPECT_EQ(GetSysBeepCount() - before, c.beeps) << c.typed;
  }
  Mark();
  Type(dlg, "70");
  EXPECT_TRUE(Written().empty());  // the field itself applies nothing
}

TEST_F(WindowPrefsTest, StartMaximizedOffDisablesTheCaptionAndWritesAllSeven) {
  HWND dlg = Open();
  // Marking after Open() leaves the dialog holding the starting values while the stored metrics
  // all read 99.
  Mark();
  SendMessageA(GetDlgItem(dlg, 1020), BM_CLICK, 0, 0);
  EXPECT_EQ(IsDlgButtonChecked(dlg, 1020), UINT(BST_UNCHECKED));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, 1021)));
  EXPECT_EQ(Written(), (std::vector<int32_t>{11, 10, 0, 1, 2, 3, 4}));
  EXPECT_EQ(ZMKXGetUserMetric(11, -1), 0);
  // The caption's check is disabled but its setting is kept: the dialog writes back its own 1, and
  // 35 for the transparency, over the 99s.
  EXPECT_EQ(ZMKXGetUserMetric(10, -1), 1);
  EXPECT_EQ(ZMKXGetUserMetric(4, -1), 35);
}

TEST_F(WindowPrefsTest, EachControlWritesFromItsOwnSettingToTheEnd) {
  // One dialog serves all the cases, so clicks add up; Mark() before each click keeps the written
  // lists separate. Control 1020, which writes from the first position, has its own test.
  struct Case {
    int id;
    std::vector<int32_t> written;
  } cases[] = {
      {1021, {10, 0, 1, 2, 3, 4}}, {1022, {0, 1, 2, 3, 4}}, {1024, {1, 2, 3, 4}},
      {1025, {2, 3, 4}},           {1026, {3, 4}},          {1057, {4}},
      {1056, {4}},
  };
  HWND dlg = Open();
  for (const Case& c : cases) {
    Mark();
    SendMessageA(GetDlgItem(dlg, c.id), BM_CLICK, 0, 0);
    EXPECT_EQ(Written(), c.written) << c.id;
  }
  // Apply writes the typed transparency.
  Type(dlg, "40");
  Mark();
  SendMessageA(GetDlgItem(dlg, 1057), BM_CLICK, 0, 0);
  EXPECT_EQ(Written(), (std::vector<int32_t>{4}));
  EXPECT_EQ(ZMKXGetUserMetric(4, -1), 40);
}

TEST_F(WindowPrefsTest, InControlModeTheTransparentCheckGoesBackAndWritesNothing) {
  gControlMode = true;
  HWND dlg = Open();
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, 1022)));
  Mark();
  // The message goes straight to the control, so the disabled state alone does not show that a
  // click is harmless; the check and the metrics are tested as well.
  SendMessageA(GetDlgItem(dlg, 1022), BM_CLICK, 0, 0);
  EXPECT_EQ(IsDlgButtonChecked(dlg, 1022), UINT(BST_CHECKED));  // as it was read
  EXPECT_TRUE(Written().empty());
  // The timer enables the check again once the mode has ended.
  gControlMode = false;
  // The mode is looked at again after 250 clock units: at 249 the check is still disabled, and one
  // more unit enables it.
  gNow += 249;
  OSWinRunPass();
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, 1022)));
  gNow += 1;
  OSWinRunPass();
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg, 1022)));
  gControlMode = true;
  gNow += 250;
  OSWinRunPass();
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, 1022)));
}

TEST_F(WindowPrefsTest, WithoutTransparencyItsControlsAreDisabled) {
  // Has to come before Open(), as SetUp has set this metric to 1.
  ZMKXSetUserMetric(kTransparencyAvailableMetric, 0);
  HWND dlg = Open();
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, 1022)));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, 1027)));
}

TEST_F(WindowPrefsTest, TheToolboxAsksForTheHelpTextOfAControl) {
  HWND dlg = Open();
  char buffer[300];
  ZMKXWrappedWindowRequest r{};
  r.hdr = NMHDR{dlg, 0, kZMKXWrappedWindowRequestCode};
  r.kind = 1;
  r.controlId = 1020;
  r.buffer = buffer;
  r.bufferSize = sizeof buffer;
  SendMessageA(dlg, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&r));
  EXPECT_STREQ(buffer, "Start the program with its main window filling the screen.");
  EXPECT_EQ(int32_t(r.result), 5);
  // Cleared so that the 0 expected below cannot be confused with the 5 of the first request. The
  // buffer keeps its old text, so the empty string shows that an unknown control's request empties
  // it.
  r.result = 0;
  r.controlId = 1099;
  SendMessageA(dlg, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&r));
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(int32_t(r.result), 0);
}

TEST_F(WindowPrefsTest, ApplyingFromOutsideThePositionsWritesNothing) {
  // Seven different values, none of them 99, so that a mixed-up field or a missed write would
  // show.
  WindowMetricsRec r{2, 3, 4, 5, 6, 7, 8};
  // Valid positions are 0 to 6; these lie just below, just above and far beyond them.
  for (int32_t from : {-1, 7, 100}) {
    Mark();
    ApplyWindowMetrics(&r, from, false);
    EXPECT_TRUE(Written().empty()) << from;
  }
  Mark();
  ApplyWindowMetrics(&r, 0, false);
  WindowMetricsRec back{};
  ReadWindowMetrics(&back);
  EXPECT_EQ(back.enableCaption, 2);
  EXPECT_EQ(back.startMaximised, 3);
  EXPECT_EQ(back.transparency, 8);
}

}  // namespace
