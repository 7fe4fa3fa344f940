// The process option dialogs headless from the program's own resources: what they show of the
// current process's record, what they write back into it (read as the record's own bytes), and
// the owner's button they turn on and off.
#include "ui/dialogs/process_options.h"
#include "ui/framework/tool_widths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "document/tests/opcreate/creation_fixture.h"
#include "geometry/plane_geom.h"
#include "platform/dialogs.h"
#include "platform/quickdraw.h"
#include "platform/resource_records.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/items/text_style.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"

namespace {

// One number serves for both the DLOG and the DITL, as the dialog names its item list by itemsID.
constexpr int16_t kOwnerDlog = 3170;
// Answered by the workFromSolidsPref hook at the time of the call, so a test sets it before it
// opens the tolerance dialog.
bool gPref = false;
int gRefreshes = 0;

// Copies the bytes instead of casting the pointer: offsets such as 3452 and 453 are not multiples
// of 8, so a double read in place would be misaligned.
double F64(const uint8_t* p) {
  double d;
  std::memcpy(&d, p, 8);  // the record's doubles are little-endian, as this machine's
  return d;
}

// Opens the dialogs without an event loop: Current makes a process record, OwnerButton sets up the
// button a dialog answers to, and Type hands an edit straight to the dialog object. Results are
// then read from the record, not from the dialog. Windows 132 and 134 stand in as the tabs that
// own the buttons.
class ProcessOptions : public opcreatetest::CreationTest {
 protected:
  void SetUp() override {
    // Must run first: the lines below use docRefNum and partRef_, which belong to the part this
    // fixture builds on.
    CreationTest::SetUp();
    // A list of our own, whatever an earlier test left of the process groups.
    DisposeProcessList();
    ResetProcessGroups();
    InitProcessList();
    InitGraf();
    InitWindows();
    InitDialogs(nullptr);
    ClearWindowTable();
    // With true the dialogs show up to five decimals, with false three; the rotation test switches
    // between the two.
    SetPartUnits(true);
    gPref = false;
    gRefreshes = 0;
    // Taken before the file numbers are redirected below, so that TearDown can put them back.
    saved_ = refnums;
    program_ = openresfile(KV_PROGRAM_FILE, fsRdPerm);
    ASSERT_GT(program_, 0) << KV_PROGRAM_FILE;
    language_ = openresfile(KV_LANGUAGE_FILE, fsRdPerm);
    ASSERT_GT(language_, 0) << KV_LANGUAGE_FILE;
    refnums.appRefNum = program_;
    refnums.lumStrRefNum = language_;
    refnums.defaultRefNum = refnums.docRefNum;  // the process defaults go to the part's file here
    // The owners' tab windows: a dialog of 130 user items of the test's own, in the part's file.
    DlogRecord dlog;
    dlog.bounds = {60, 60, 400, 600};
    dlog.visible = true;
    dlog.itemsID = kOwnerDlog;
    dlog.title = "Tab";
    DitlRecord ditl;
    // Item numbers start at 1 and the tests use up to 122, so 130 items cover them. Each is two
    // pixels high: item 122 is index 121, from 242 to 244, inside the window's height of 340.
    for (int i = 0; i < 130; ++i)
      ditl.items.push_back({0, {int16_t(2 * i), 10, int16_t(2 * i + 2), 60}, userItem, ""});
    PutPartRes("DLOG", kOwnerDlog, Str(EncodeDlog(dlog)));
    PutPartRes("DITL", kOwnerDlog, Str(EncodeDitl(ditl)));
    // A resource search starts at the current file, so the part's file is current while the owner
    // windows are made from the DLOG just put there. The language file is made current again
    // afterwards.
    UseResFile(partRef_);
    for (int16_t w : {int16_t(132), int16_t(134)}) ASSERT_TRUE(NewDlogWindow(kOwnerDlog, w, true)) << w;
    UseResFile(language_);
    ProcessOptionHooks h;
    h.workFromSolidsPref = [] { return gPref; };
    // The label written here turns up in items 3 and 10 of the rotation dialog and in the owner's
    // button text, "Rotate A 12.3".
    h.rotaryAxisLabel = [](char* out) { std::strcpy(out, "A"); };
    h.refreshProcessTabs = [] { ++gRefreshes; };
    SetProcessOptionHooks(h);
    AxisRotateHooks a;
    a.machineAllowsRotation = [] { return true; };
    SetAxisRotateHooks(a);
    MachineDefHooks m;
    m.machineHasRotaryAxis = [] { return true; };
    SetMachineDefHooks(m);
  }
  void TearDown() override {
    // The option dialogs close before the owner windows, because closing one turns off a button
    // that lives in window 132 or 134.
    CloseProcessOptionDialog(kAdvTolWindow);
    CloseProcessOptionDialog(kAxisRotateWindow);
    for (int16_t w : {int16_t(132), int16_t(134)}) {
      TKCloseDialog(w);
      // The item records are released through the slot, so this has to come before
      // ClearWindowTable.
      if (WindowSlotRec* s = WindowSlotOf(w); s && s->itemRecords) DisposeHandle(s->itemRecords);
    }
    ClearWindowTable();
    QDShutdown();
    SetProcessOptionHooks(ProcessOptionHooks{});
    SetAxisRotateHooks(AxisRotateHooks{});
    // The saved numbers go back except for docRefNum, which keeps its present value for the base
    // fixture's own TearDown.
    const int16_t doc = refnums.docRefNum;
    refnums = saved_;
    refnums.docRefNum = doc;
    CloseResFile(language_);
    CloseResFile(program_);
    CreationTest::TearDown();
  }
  static std::string Str(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }
  // Makes process n the current one, with a record of the given kind. The fill edits the record
  // before it is stored, so a dialog opened afterwards sees the edited values. It is a plain
  // function pointer: a lambda passed here cannot capture.
  static void Current(int16_t n, int32_t kind, void (*fill)(trOpInfo&) = nullptr) {
    trOpInfo info = Info(0, kind);
    if (fill) fill(info);
    NewProcessSlot(n);
    SetProcessStatus(n, 2);
    SetProcessTool(n, 1);
    SetProcessOpInfo(n, info);
    SetCurrentProcess(n);
  }
  // Makes the item a text-picture switch whose value is 1 when on, so that TKGetItemValue can tell
  // whether a dialog has turned it on or off.
  static void OwnerButton(int16_t w, int16_t item, bool on) {
    const TextStyleBlock style = TKTextStyle("Tolerances", 0, 9);
    TKInitTextPictCOCO(true, on, w, item, &style, 0, 0);
  }
  static std::string Text(int16_t w, int16_t item) {
    char buf[256] = {};
    TKGetItemText(w, item, buf);
    return buf;
  }
  // Both texts of a text-picture switch.
  static std::string PictTexts(int16_t w, int16_t item) {
    const DlogItemRec* r = TKItemRec(w, item);
    if (!r) return "<none>";
    return std::string(r->data.textPictCOCO.normalText) + "|" + r->data.textPictCOCO.pressedText;
  }
  // Setting the text alone does not tell the dialog: the ItemHit that follows makes it read the
  // item and write the record.
  static void Type(CDlog& d, int16_t item, const char* text) {
    TKSetItemText(d.GetWindowNumber(), item, text);
    EventRecord e{};
    d.ItemHit(item, e);
  }
  RefNums saved_;
  int16_t program_ = -1, language_ = -1;
};

// The window must have an open dialog; the reference is good only until that dialog is closed.
CDlog& Dialog(int16_t window) {
  CDlog* d = DialogObjectOf(window);
  EXPECT_NE(d, nullptr) << window;
  return *d;
}

TEST_F(ProcessOptions, TheRotationDialogShowsTheBlockAndWritesEachValueBack) {
  // Distinct numbers show which item holds which field: the second goes to item 1, the fourth to
  // item 5 and the fifth to item 8.
  Current(1, 1, [](trOpInfo& i) { OpInfoMill::SetRotary(i, AxisRotateBlock{1, 30.1234567, 0, 3, 7.5}); });
  OwnerButton(134, 88, true);
  ASSERT_TRUE(OpenAxisRotate(134, 88)) << "DLOG 156";
  const int16_t s = kAxisRotateWindow;
  // 30.1234567 is rounded to five decimals, while 3 and 7.5 are shown without trailing zeros.
  EXPECT_EQ(Text(s, 1), "30.12346");
  EXPECT_EQ(Text(s, 5), "3");
  EXPECT_EQ(Text(s, 8), "7.5");
  EXPECT_EQ(Text(s, 3), "A");
  EXPECT_EQ(Text(s, 10), "A");
  EXPECT_TRUE(GetWindowOfNumber(s)->visible);

  CDlog& d = Dialog(s);
  Type(d, 1, "12.345");
  // The button rounds to one decimal in both its texts; the record, compared below, keeps the full
  // 12.345.
  EXPECT_EQ(PictTexts(134, 88), "Rotate A 12.3|Rotate A 12.3");
  Type(d, 5, "6");
  Type(d, 8, "2.5");
  EXPECT_EQ(ReadAxisRotateBlock(nullptr, 1), (AxisRotateBlock{1, 12.345, 0, 6, 2.5}));
  // The owner's button goes off with the dialog.
  EXPECT_EQ(TKGetItemValue(134, 88), 1);
  CloseProcessOptionDialog(s);
  EXPECT_EQ(DialogObjectOf(s), nullptr);
  EXPECT_EQ(TKGetItemValue(134, 88), 0);

  // A metric part shows three decimals; a surface process keeps its block at 496.
  SetPartUnits(false);
  // At three decimals 45.25049 becomes 45.250, shown as 45.25, and 0.1234567 becomes 0.123.
  Current(2, 4, [](trOpInfo& i) { OpInfoMill::SetRotary(i, AxisRotateBlock{0, 45.25049, 0, 2, 0.1234567}); });
  ASSERT_TRUE(OpenAxisRotate(134, 88));
  EXPECT_EQ(Text(s, 1), "45.25");
  EXPECT_EQ(Text(s, 8), "0.123");
  Type(Dialog(s), 5, "4");
  // The fourth field starts 12 bytes into the block. Its low byte comes first, and 4 fits in that
  // byte.
  EXPECT_EQ(int16_t(ProcessInfoBytes(2)[496 + 12]), 4);
}

TEST_F(ProcessOptions, WithThePreferenceOffTheProcessMustUseItsOwnTolerances) {
  // The record starts with its own-tolerances switch off, at byte 3524 for kind 2, so the 1 found
  // there after opening was written by the dialog.
  Current(1, 2, [](trOpInfo& i) { i.set(OpInfoField<uint8_t>{3524}, uint8_t(0)); });
  OwnerButton(134, 69, true);
  ASSERT_TRUE(OpenAdvTol(2)) << "DLOG 171";
  const int16_t s = kAdvTolWindow;
  EXPECT_EQ(TKGetItemValue(s, 1), 1);
  EXPECT_FALSE(TKIsItemEnabled(s, 1));
  for (int16_t item : {2, 3, 4, 9, 10, 12, 13, 14, 16, 17}) EXPECT_TRUE(TKIsItemEnabled(s, item)) << item;
  for (int16_t item : {6, 7, 19, 20}) EXPECT_FALSE(TKIsItemVisible(s, item)) << item;
  EXPECT_EQ(ProcessInfoBytes(1)[3524], 1);  // switched on in the record at once
  // A click on the disabled switch changes nothing.
  EventRecord e{};
  Dialog(s).ItemHit(1, e);
  EXPECT_EQ(TKGetItemValue(s, 1), 1);

  CDlog& d = Dialog(s);
  // Four different values, so that two items writing to each other's place would show: item 4 goes
  // to 3452, 17 to 3480, 14 to 3472 and 10 to 3488.
  for (const auto& [item, text] : {std::pair{4, "0.001"}, std::pair{17, "0.25"}, std::pair{14, "0.002"}, std::pair{10, "0.5"}})
    Type(d, int16_t(item), text);
  const uint8_t* r = ProcessInfoBytes(1);
  EXPECT_EQ(F64(r + 3452), 0.001);
  EXPECT_EQ(F64(r + 3480), 0.25);
  EXPECT_EQ(F64(r + 3472), 0.002);
  EXPECT_EQ(F64(r + 3488), 0.5);
  EXPECT_EQ(r[3524], 1);
  // Closing turns the pocket tab's button off.
  CloseProcessOptionDialog(s);
  EXPECT_EQ(TKGetItemValue(134, 69), 0);
}

TEST_F(ProcessOptions, WithThePreferenceOnTheSwitchIsTheRecordsAndTurnsTheOwnersButtonOn) {
  gPref = true;
  // For kind 4 the switch is at byte 3175 and item 4's tolerance at 453, not at the places kind 2
  // uses; the owner is item 122 of window 132.
  Current(1, 4, [](trOpInfo& i) {
    i.set(OpInfoField<uint8_t>{3175}, uint8_t(0));
    i.set(OpInfoField<double>{453}, 0.125);
  });
  OwnerButton(132, 122, false);
  ASSERT_TRUE(OpenAdvTol(4));
  const int16_t s = kAdvTolWindow;
  EXPECT_EQ(TKGetItemValue(s, 1), 0);
  EXPECT_TRUE(TKIsItemEnabled(s, 1));
  EXPECT_FALSE(TKIsItemEnabled(s, 4));
  // A disabled field still shows the stored tolerance.
  EXPECT_EQ(GetItemReal(s, 4), 0.125);
  EventRecord e{};
  // One click has four effects: the tolerance fields become enabled, the record's switch is set,
  // the owner's button goes on and the tabs are refreshed once.
  Dialog(s).ItemHit(1, e);
  EXPECT_EQ(TKGetItemValue(s, 1), 1);
  EXPECT_TRUE(TKIsItemEnabled(s, 4));
  EXPECT_EQ(ProcessInfoBytes(1)[3175], 1);
  EXPECT_EQ(TKGetItemValue(132, 122), 1);
  EXPECT_EQ(gRefreshes, 1);

  // Turned off again, the tolerances are not taken; once the current process is of another
  // kind the dialog writes nothing.
  Dialog(s).ItemHit(1, e);
  EXPECT_EQ(ProcessInfoBytes(1)[3175], 0);
  // The dialog opened for kind 4 stays open while a process of kind 1 becomes current.
  Current(2, 1);
  // Built with an explicit length, since the record holds zero bytes that would otherwise end the
  // string early.
  const std::string before(reinterpret_cast<const char*>(ProcessInfoBytes(2)), kOpInfoSize);
  Type(Dialog(s), 4, "9");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(ProcessInfoBytes(2)), kOpInfoSize), before);
}

}  // namespace

namespace {

// Read by the hooks on each call, so a test can change the machine's answers between two openings.
bool gAllowed = true, gAxisOption = true;
int gPopUps = 0;

// Adds the axis tab's window and the hooks it asks, on top of the base fixture's files, windows
// and process list.
class AxisTab : public ProcessOptions {
 protected:
  void SetUp() override {
    ProcessOptions::SetUp();
    gAllowed = gAxisOption = true;
    gPopUps = 0;
    AxisRotateHooks a;
    a.machineAllowsRotation = [] { return gAllowed; };
    SetAxisRotateHooks(a);
    // Starts from the hooks the base has set, so the preference, label and refresh hooks stay
    // while two more are added.
    ProcessOptionHooks h = GetProcessOptionHooks();
    h.useMachineAxisOption = [] { return gAxisOption; };
    h.initCSPopUp = [](int16_t, int16_t, int16_t) { ++gPopUps; };
    SetProcessOptionHooks(h);
    // This set replaces the base's as a whole, so machineHasRotaryAxis has to be given again.
    MachineDefHooks m;
    m.machineHasRotaryAxis = [] { return true; };
    m.wpFirstLinAxis = [](int32_t) { return int32_t(4); };  // X: entry 5 of the axis labels
    SetMachineDefHooks(m);
  }
  void TearDown() override {
    // Before the base TearDown, which clears the window table the tab is found through.
    CloseProcessOptionDialog(kTab);
    ProcessOptions::TearDown();
  }
  static constexpr int16_t kTab = 135;
};

// Radio 1 stands for flag 0 and radio 2 for flag 1. Radio 2 is enabled only when both the machine
// and the option allow it. In the last row the record holds 1, yet the tab opens on radio 1 and
// the record ends at 0.
TEST_F(AxisTab, RadiosFollowTheSwitchAndAMachineThatDoesNotAllowTheRotationForcesItOff) {
  struct Case {
    bool allowed, option;
    int16_t flag;
    int32_t radio1, radio2;
    bool radio2Enabled;
    int16_t flagAfter;
  };
  const Case cases[] = {
      {true, true, 1, 0, 1, true, 1},
      {true, true, 0, 1, 0, true, 0},
      {true, false, 0, 1, 0, false, 0},
      {false, true, 1, 1, 0, false, 0},  // whatever the record holds
  };
  for (const Case& c : cases) {
    gAllowed = c.allowed;
    gAxisOption = c.option;
    // Static because the lambda below may not capture; it is assigned anew for each case.
    static int16_t flag;
    flag = c.flag;
    Current(1, 2, [](trOpInfo& i) { OpInfoMill::SetRotary(i, AxisRotateBlock{flag, 10, 0, 2, 5}); });
    ASSERT_TRUE(OpenAxisTab(kTab, false)) << "DLOG 308";
    EXPECT_EQ(TKGetItemValue(kTab, 1), c.radio1) << c.allowed << c.flag;
    EXPECT_EQ(TKGetItemValue(kTab, 2), c.radio2) << c.allowed << c.flag;
    EXPECT_EQ(TKIsItemEnabled(kTab, 2), c.radio2Enabled) << c.allowed << c.flag;
    EXPECT_EQ(TKIsItemEnabled(kTab, 4), c.radio1 != 0);
    EXPECT_EQ(TKIsItemEnabled(kTab, 6), c.radio1 != 0);
    // Allowed again before reading, so that a 0 in the last case can only come from the record and
    // not from the machine's refusal.
    gAllowed = true;
    EXPECT_EQ(ReadAxisRotateBlock(nullptr, 1).flag, c.flagAfter) << c.allowed << c.flag;
    EXPECT_EQ(Text(kTab, 6), "X");
    EXPECT_EQ(Text(kTab, 13), "X");
    EXPECT_FALSE(TKIsItemVisible(kTab, 17));
    CloseProcessOptionDialog(kTab);
  }
  // The pop-up is set up once per opening, and there are four cases.
  EXPECT_EQ(gPopUps, 4);
}

TEST_F(AxisTab, StoredItemsGoIntoTheRecordAndHelpIndexesFollowTheItemNumber) {
  Current(1, 1, [](trOpInfo& i) { OpInfoMill::SetRotary(i, AxisRotateBlock{0, 0, 0, 1, 0}); });
  ASSERT_TRUE(OpenAxisTab(kTab, true));
  EXPECT_TRUE(TKIsItemVisible(kTab, 17));
  CDlog& d = Dialog(kTab);
  // The texts are set without an ItemHit, so the values can reach the record only through
  // StoreItem.
  TKSetItemText(kTab, 4, "22.5");
  TKSetItemText(kTab, 8, "3");
  TKSetItemText(kTab, 11, "7.5");
  for (int16_t item : {4, 8, 11}) EXPECT_EQ(d.StoreItem(item), 1) << item;
  // Items with no value to store answer 0, and the comparison below shows the flag still at 0.
  for (int16_t item : {1, 2, 7, 17}) EXPECT_EQ(d.StoreItem(item), 0) << item;
  EXPECT_EQ(ReadAxisRotateBlock(nullptr, 1), (AxisRotateBlock{0, 22.5, 0, 3, 7.5}));
  EventRecord e{};
  // Radio 2 writes the flag at once, without StoreItem, and disables the angle field.
  d.ItemHit(2, e);
  EXPECT_EQ(ReadAxisRotateBlock(nullptr, 1).flag, 1);
  EXPECT_FALSE(TKIsItemEnabled(kTab, 4));
  // Below item 100 the index is 32700 + item: 67 gives 32767, and 68 gives 32768, which wraps to
  // -32768. From 100 on it is -32600 - item: 168 gives -32768, and 169 gives -32769, which wraps
  // to 32767.
  struct Help {
    int16_t item, index;
  };
    // As 16-bit values: from item 68 on the first rule wraps, from 169 on the second.
  for (const Help h : {Help{1, 32701}, Help{17, 32717}, Help{67, 32767}, Help{68, -32768}, Help{99, -32737},
                       Help{100, -32700}, Help{168, -32768}, Help{169, 32767}})
    EXPECT_EQ(d.GetHelpIndex(h.item, 0), h.index) << h.item;
}

// The two notes end just past their text in the dialog's font, well inside the box the resource
// gives them (their left edges stay).
TEST_F(AxisTab, TheNotesAreWidenedToTheirText) {
  // The left and resourceRight values are the box's edges in the resource: left must be unchanged,
  // and the new right edge must fall short of the old one.
  struct Case {
    bool tab;
    int16_t window, item, left, resourceRight;
  };
  const Case cases[] = {{false, kAxisRotateWindow, 12, 14, 240}, {true, kTab, 15, 20, 320}};
  for (const Case& c : cases) {
    Current(1, 2);
    ASSERT_TRUE(c.tab ? OpenAxisTab(kTab, false) : OpenAxisRotate(134, 88)) << c.window;
    WindowPtr d = TKDialogOf(c.window);
    ASSERT_NE(d, nullptr);
    int16_t type = 0;
    Handle h = nullptr;
    Rect box{};
    GetDialogItem(d, c.item, &type, &h, &box);
    const std::string text = Text(c.window, c.item);
    ASSERT_FALSE(text.empty()) << c.window;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    // TextWidth measures in the current port's font, so the dialog has to be the port while its
    // note is measured.
    SetPort(d);
    const int16_t width = TextWidth(text.c_str(), 0, int16_t(text.size()));
    SetPort(saved);
    ASSERT_GT(width, 0);
    EXPECT_EQ(box.left, c.left) << c.window;
    // Two pixels are left after the text.
    EXPECT_EQ(box.right, box.left + width + 2) << c.window << " " << text;
    EXPECT_LT(box.right, c.resourceRight) << c.window;
    CloseProcessOptionDialog(c.window);
  }
}

TEST_F(AxisTab, WithoutARotaryAxisTheCSPopUpIsHidden) {
  MachineDefHooks m;
  m.machineHasRotaryAxis = [] { return false; };
  // Replacing the whole set also drops wpFirstLinAxis, which is why the label below is no longer
  // X.
  SetMachineDefHooks(m);
  Current(1, 2);
  ASSERT_TRUE(OpenAxisTab(kTab, false));
  EXPECT_FALSE(TKIsItemVisible(kTab, 7));
  EXPECT_FALSE(TKIsItemVisible(kTab, 16));
  EXPECT_EQ(gPopUps, 0);
  EXPECT_EQ(Text(kTab, 6), "A");  // no axis map: entry 1
}

}  // namespace

namespace {

// Item 12, the rotation dialog's note, serves here only as a place for the message. Status -1 has
// its own text, -3 and -4 share one, and 0 and -2 leave the item as it was.
TEST_F(ProcessOptions, ToolWidthRefusalsNameTheirReasonInTheItem) {
  Current(1, 1);
  ASSERT_TRUE(OpenAxisRotate(134, 88));
  const int16_t s = kAxisRotateWindow;
  struct Case {
    int16_t status;
    const char* text;
  };
  for (const Case c : {Case{-1, "Wider than the tool"}, Case{-3, "Too small to cut"},
                       Case{-4, "Too small to cut"}, Case{0, "kept"}, Case{-2, "kept"}}) {
    // Reset for each case: otherwise the message of -4 would still be there when 0 is tried.
    TKSetItemText(s, 12, "kept");
    ShowToolWidthError(c.status, s, 12);
    EXPECT_EQ(Text(s, 12), c.text) << c.status;
  }
}

}  // namespace
