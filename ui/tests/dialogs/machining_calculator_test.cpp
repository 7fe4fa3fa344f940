// The speeds and feeds the process dialogs get: the lookup buttons of each process kind with a
// cutting-data row of a small material file, the calculator's Apply buttons with the plug-in's
// operation events, the unit rules of the row's values and the calculator's button titles.
#include "ui/dialogs/machining_calculator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "document/op_services.h"
#include "document/process_groups.h"
#include "document/processes.h"
#include "platform/dialogs.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/resource_records.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"
#include "platform/windows.h"
#include "services/alerts.h"
#include "services/custom_op_registries.h"
#include "services/material_db_callbacks.h"
#include "services/plugin_registries.h"
#include "services/res_compiler.h"
#include "services/run_mode.h"
#include "services/tests/rez_current_file_sink.h"
#include "toolkit/dlog/item_handlers.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"
#include "pathdata/steppers/mach_tree.h"
#include "tools/keys/tool_info.h"
#include "tools/material/material_callbacks.h"
#include "tools/material/material_db.h"
#include "tools/material/speeds_feeds.h"
#include "tools/tests/material/material_test_home.h"
#include "tools/tests/tool_test_support.h"
#include "ui/processdlg/pocket_dialog.h"
#include "ui/processdlg/pocket_main_tab.h"

namespace {

using namespace QVTools;

// Runs the speed and feed lookups against one known material row and compares the resulting dialog
// writes with values worked out by hand. The fixture builds the material database, its strings and
// a part whose material selects that row. A test then places a tool, makes process 1 current and
// opens bare dialogs in the window slots the code writes to. Each write reaches NoteStore, which
// logs it in Stored, so a test can check which items changed, in what order and to what value.
// Process 1, tool 3 and the window table are global, so the order of setup and teardown matters.
constexpr double kPi = 3.14159265358979323846;

// What the dialogs were told changed: (window, item, value shown).
std::vector<std::tuple<int16_t, int16_t, double>>& Stored() {
  static std::vector<std::tuple<int16_t, int16_t, double>> list;
  return list;
}
// OpenDialog registers this as the item handler of its windows. The value is read back from the
// item, so the log holds what the item shows, such as a feed of 36.67 and not the computed 36.672.
void NoteStore(int16_t window, int16_t item) { Stored().emplace_back(window, item, GetItemReal(window, item)); }

// A plug-in's operation-event callback that takes the value: the record's first double.
double gTaken = -1;
// The event's data argument carries the address of the record as an integer. Returning 1 claims
// the event, which keeps the value out of the process dialog.
int32_t TakeValue(int32_t, int64_t data) {
  gTaken = *reinterpret_cast<const double*>(static_cast<intptr_t>(data));
  return 1;
}

// The numbers are stored as text in fixed-size fields, in inch units: speed in ft/min and chip
// load in inches per tooth. Only hardness, speed and chip load vary between rows.
CuttingDataRow Row(const char* hardness, double speed, double chipLoad) {
  CuttingDataRow r{};
  SetFieldText(r.kind, sizeof r.kind, " 3");
  SetFieldText(r.hardness, sizeof r.hardness, hardness);
  SetFieldText(r.label2, sizeof r.label2, "HSS");
  SetFieldText(r.toolMaterial, sizeof r.toolMaterial, " 2");
  FormatFixedNumber(0.25, r.depth, sizeof r.depth);
  FormatFixedNumber(0.5, r.diameter, sizeof r.diameter);
  FormatFixedNumber(speed, r.speed, sizeof r.speed);
  FormatFixedNumber(chipLoad, r.chipLoad, sizeof r.chipLoad);
  return r;
}

// Each test gets a fresh material database, process list and string resources. Much of that state
// is global, so TearDown has to undo whatever SetUp and the test body installed.
class MachiningCalculator : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGraf();
    InitWindows();
    InitDialogs(nullptr);
    ClearWindowTable();
    tooltest::BeginToolEnv();
    tooltest::SetPart(true, true);
    InstallToolInfoServices();
    SetCurrentGroupId(0);
    InitProcessList();
    home_.Open("kvcalc");
    ASSERT_FALSE(HasFatalFailure());
    const std::string path = home_.dir() + "texts.rsc";
    createresfile(path.c_str());
    // The file just opened is the current resource file, which is where the sink puts the compiled
    // resources. It needs write permission for that.
    texts_ = openresfile(path.c_str(), fsRdWrPerm);
    ASSERT_GT(texts_, 0);
    for (const char* file : {"material_db.r", "strings.r"}) {
      std::ifstream in(std::string(KV_TEST_DATA) + "/../../../resources/english/" + file, std::ios::binary);
      const std::string text((std::istreambuf_iterator<char>(in)), {});
      // A source that cannot be opened also reads as empty text, so a wrong path stops here with
      // the file's name and not later with missing strings.
      ASSERT_FALSE(text.empty()) << file;
      CurrentFileRezSink sink;
      ASSERT_EQ(RezCompileText(text, file, false, sink).err, noErr) << file;
    }
    savedLanguage_ = refnums.lumStrRefNum;
    // Localized strings are looked up through this reference number, so the button titles and
    // editor titles come from the resources compiled above. The old number is kept for TearDown.
    refnums.lumStrRefNum = texts_;
    ASSERT_TRUE(OpenMaterialDB());
    // Callbacks and custom database state left by an earlier test are dropped before the defaults
    // go in.
    ClearMaterialDBCallbacks();
    ForgetCustomMaterialDBState();
    InstallDefaultMaterialCallbacks();
    InstallSpeedFeedConversion();
    // The part's material: aluminium, its one row 600 ft/min and 0.002 in/tooth.
    const int16_t alu = AddFamily("Aluminium");
    ASSERT_GE(AddCuttingDataRow(alu, AddAlloy(alu, "6061"), Row("95 BHN", 600, 0.002), ""), 0);
    // These three names match the family, alloy and hardness of the row just added, which is how a
    // lookup without a remembered selection finds it.
    SetPartMaterialNames("Aluminium", "6061", "95 BHN");
    // A remembered selection takes the place of the part's material, so one left over would make
    // the lookups read another row.
    ForgetCalculatorSelection();
    Stored().clear();
    gTaken = -1;
  }
  void TearDown() override {
    // Removed here and not in the test that adds them, so they also go when that test stops early
    // at a failed assertion.
    RemoveEventCallback(33, TakeValue);
    RemoveEventCallback(34, TakeValue);
    CustomOpEventCallbacks::ClearAll();
    // Only windows still listed in open_ are closed. A test that closes one itself must take it
    // off the list first.
    for (int16_t w : open_) {
      UnregisterWindowItemHandler(w);
      TKCloseDialog(w);
      if (gWindowTable[w].itemRecords) DisposeHandle(gWindowTable[w].itemRecords);
      // The slot outlives the dialog, so the pointer is cleared to keep the next test from using a
      // disposed handle.
      gWindowTable[w].itemRecords = nullptr;
    }
    ForgetCalculatorSelection();
    SetSpeedFeedConversion(nullptr);
    ClearMaterialDBCallbacks();
    ForgetCustomMaterialDBState();
    CloseMaterialDB();
    // The language number goes back before the file is closed, so that it does not name a closed
    // file.
    refnums.lumStrRefNum = savedLanguage_;
    if (texts_ > 0) CloseResFile(texts_);
    home_.Close();
    SetCurrentProcess(0);
    DisposeProcessList();
    // The next test's process list is made afresh, as the first one's was.
    SetCurrentGroupId(0);
    SetOpServiceHooks(OpServiceHooks{});
    tooltest::EndToolEnv();
    QDShutdown();
  }

  // A dialog in the window's slot whose numeric items hold `initial`, its changes noted.
  void OpenDialog(int16_t window, int16_t count, std::initializer_list<int16_t> numbers, double initial = 0) {
    DitlRecord ditl;
    // Items are addressed by number, so the dialog is filled with count plain edit items. Their
    // rectangles are empty because nothing here depends on layout.
    for (int16_t i = 0; i < count; ++i) ditl.items.push_back({0, {0, 0, 0, 0}, editText, "0"});
    const std::vector<uint8_t> bytes = EncodeDitl(ditl);
    Handle h = nullptr;
    ASSERT_EQ(PtrToHand(bytes.data(), &h, Size(bytes.size())), noErr);
    Rect bounds{100, 100, 300, 400};
    WindowPtr d = NewDialog(nullptr, &bounds, reinterpret_cast<ConstStr255Param>("\x01w"), true, documentProc,
                            kFirstWindowOfClass(), true, 0, h);
    ASSERT_NE(d, nullptr);
    gWindowTable[window].window = d;
    gWindowTable[window].kindTag = 0x444C4F47;  // 'DLOG'
    // The window must be in its slot before this, since the item calls find the dialog by window
    // number. The numeric setup below needs the records made here.
    TKInitItemRecords(window);
    for (int16_t item : numbers) {
      TKInitNumericEditText(true, window, item, 0, kTKCheckAny, 0, 0, 0, 0, nullptr, nullptr, nullptr);
      SetItemRealValue(window, item, initial);
    }
    RegisterWindowItemHandler(window, WindowItemHandler{NoteStore, nullptr});
    open_.push_back(window);
  }
  // Process 1 of the machine and kind on tool 3, current.
  static void CurrentProcess(int32_t machine, int32_t kind, int16_t tool = 3) {
    // Slot 1 is created only when it is free, so a test can call this repeatedly to switch machine
    // and kind on the same process. Machine 0 is used for the mill cases and 1 for the lathe ones.
    trOpInfo info{};
    info.setMachineType(machine);
    info.setKind(kind);
    if (GetProcessStatus(1) == 0) NewProcessSlot(1);
    SetProcessStatus(1, 2);
    SetProcessTool(1, tool);
    SetProcessOpInfo(1, info);
    SetCurrentProcess(1);
  }
  // A half-inch end mill with four flutes at tool 3 (its own units those of the part).
  static tooltest::FlatEndMill* EndMill(double diameter = 0.5, int32_t flutes = 4) {
    auto* t = tooltest::Place<tooltest::FlatEndMill>(3);
    // The tool takes the part's units at the moment of the call, so the part's units have to be
    // set first. The diameter is then read in those units.
    t->SetUnits(PartUnitsInches() ? kToolInch : kToolMM);
    t->SetRad(diameter / 2);
    t->SetNumFlutes(flutes);
    return t;
  }

  materialtest::TestHome home_;
  int16_t texts_ = -1;
  int16_t savedLanguage_ = -1;
  std::vector<int16_t> open_;
};

using Writes = std::vector<std::tuple<int16_t, int16_t, double>>;

TEST_F(MachiningCalculator, TheRowsSpeedAndChipLoadAreReadInThePartsUnits) {
  std::string text;
  double speed = 0, chip = 0;
  ASSERT_TRUE(ReadCalculatorRecommendation(&text, &speed, &chip));
  // The text is the row record itself, byte for byte, so its length is the record's size and the
  // speed's digits begin at offset 43.
  EXPECT_EQ(text.size(), sizeof(CuttingDataRow));
  EXPECT_EQ(text.substr(43, 3), "600");
  EXPECT_DOUBLE_EQ(speed, 600);
  EXPECT_DOUBLE_EQ(chip, 0.002);

  // A metric part: 500 ft/min and 0.004 in/tooth are 152.4 m/min and 0.1016 mm/tooth.
  const int16_t alu = FindFamily("Aluminium");
  ASSERT_GE(AddCuttingDataRow(alu, AddAlloy(alu, "7075"), Row("150 BHN", 500, 0.004), ""), 0);
  // The part's material is still 6061. The remembered family, alloy and row win over it, and this
  // is why the 7075 values come back below.
  RememberCalculatorSelection({alu, FindAlloy(alu, "7075"), 0});
  tooltest::SetPart(true, false);
  ASSERT_TRUE(ReadCalculatorRecommendation(nullptr, &speed, &chip));
  EXPECT_NEAR(speed, 152.4, 1e-9);
  EXPECT_NEAR(chip, 0.1016, 1e-12);

  CloseMaterialDB();
  EXPECT_FALSE(ReadCalculatorRecommendation(&text, &speed, &chip));
}

TEST_F(MachiningCalculator, ThePocketTabsLookupButtonsWriteTheRowsSpeedAndFeed) {
  EndMill();
  CurrentProcess(0, 2);
  OpenDialog(kMillProcessTabWindow, 120, {15, 17, 19});
  // Revolutions come from surface speed over circumference, with 12 turning feet into inches: 7200
  // / 1.5708 = 4583.66, rounded to 4584.
  const double rpm = std::floor(12 * 600 / (kPi * 0.5) + 0.5);  // 4584
  // A result of 1 means the item was taken as a lookup button, whether or not anything was
  // written. A result of 0 leaves it to the tab.
  EXPECT_EQ(HandleMaterialLookupItem(90), 1);
  ASSERT_EQ(Stored(), (Writes{{132, 15, rpm}}));
  EXPECT_EQ(GetItemReal(132, 15), 4584);
  // The feeds are taken at the speed the tab shows: 4584 * 0.002 * 4 = 36.672, to 36.67.
  EXPECT_EQ(HandleMaterialLookupItem(91), 1);
  EXPECT_EQ(HandleMaterialLookupItem(92), 1);
  EXPECT_EQ(Stored(), (Writes{{132, 15, rpm}, {132, 17, 36.67}, {132, 19, 36.67}}));
  // Items that are no lookup button of a pocket process are left to the tab.
  for (int16_t item : {15, 49, 72, 52, 5, 82, 0, -3}) EXPECT_EQ(HandleMaterialLookupItem(item), 0) << item;
  EXPECT_EQ(Stored().size(), 3u);
}

// The pocket main page itself from the program's dialog 125: its buttons put the row's speed and
// feed into items 15 and 17, and their commits store them into the process record.
TEST_F(MachiningCalculator, ThePocketMainPagesButtonsStoreTheRowsSpeedAndFeedInTheProcess) {
  const int16_t program = openresfile(KV_PROGRAM_FILE, fsRdPerm);
  ASSERT_GT(program, 0);
  const int16_t savedProgram = refnums.appRefNum;
  // Dialog 125 is read through the application's resource file, so the program file stands in that
  // place until the page is deleted.
  refnums.appRefNum = program;
  EndMill();
  CurrentProcess(0, 2);
  const StepperServices savedSteppers = GetStepperServices();
  StepperServices steppers = savedSteppers;
  steppers.GetToolType = [](int32_t tool) { return int32_t(tool == 3 ? 0 : 99); };  // tool 3 a mill tool
  SetStepperServices(steppers);
  {
    trOpInfo r{};
    GetProcessOpInfo(&r, 1);
    r.set(OpInfoField<int32_t>{3213}, 1);
    // The step-over is kept as a fraction of the tool's diameter. It is stored before the page
    // opens, because item 21 is filled from the record.
    r.set(OpInfoField<double>{3326}, 0.5);
    SetProcessOpInfo(1, r);
  }
  ASSERT_TRUE(OpenPockMainTab(kPocketMainPage));
  CDlog* tab = DialogObjectOf(kPocketMainPage);
  ASSERT_NE(tab, nullptr);
  // Speed comes before feed because button 91 reads the speed the page shows. In the other order
  // the feed would not be worked out from 4584.
  for (int16_t button : {90, 91}) {
    EventRecord e{};
    tab->ItemHit(button, e);
    tab->StoreItem(button);
  }
  trOpInfo r{};
  GetProcessOpInfo(&r, 1);
  EXPECT_DOUBLE_EQ(r.get(OpInfoField<double>{65}), 4584);
  EXPECT_DOUBLE_EQ(r.get(OpInfoField<double>{3161}), 36.67);
  // The step-over is a length of the tool's diameter: half of 0.5 inch shows 0.25, and 0.125
  // typed stores a quarter.
  EXPECT_DOUBLE_EQ(GetItemReal(kPocketMainPage, 21), 0.25);
  TKSetItemText(kPocketMainPage, 21, "0.125");
  // Storing divides the typed length by the diameter: 0.125 / 0.5 = 0.25.
  tab->StoreItem(21);
  GetProcessOpInfo(&r, 1);
  EXPECT_DOUBLE_EQ(r.get(OpInfoField<double>{3326}), 0.25);
  // The page goes first, while the services and the resource file it was opened with are still in
  // place.
  delete tab;
  SetStepperServices(savedSteppers);
  refnums.appRefNum = savedProgram;
  CloseResFile(program);
}

TEST_F(MachiningCalculator, EachProcessKindHasItsOwnButtonsAndItems) {
  struct Case {
    int32_t machine, kind;
    int16_t button;
    Writes writes;  // at 4584 rpm on the mill tab, a lathe dialog's own speed
  };
  const double rpm = 4584, mill = 36.67;
  const Case cases[] = {
      {0, 0, 49, {{132, 27, rpm}}}, {0, 0, 50, {{132, 29, mill}}}, {0, 0, 54, {{132, 55, mill}}},
      {0, 1, 72, {{132, 3, rpm}}},  {0, 1, 73, {{132, 6, mill}}},  {0, 1, 74, {{132, 9, mill}}},
      {0, 3, 52, {{132, 36, rpm}}}, {0, 3, 53, {{132, 39, mill}}}, {0, 4, 5, {{132, 6, rpm}}},
      {0, 4, 8, {{132, 9, mill}}},  {0, 4, 11, {{132, 12, mill}}},
      // Lathe rough turns at the surface speed and feeds the chip load per turn; its kind 3
      // button writes both feeds.
      {1, 1, 82, {{69, 54, 600}}},  {1, 1, 98, {{69, 96, 0.002}}},
      {1, 1, 83, {{69, 57, 0.002}, {69, 96, 0.002}}},
      {1, 3, 42, {{71, 40, 0.002}}},
  };
  EndMill();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.machine << "/" << c.kind << " button " << c.button);
    CurrentProcess(c.machine, c.kind);
    // Lathe dialogs sit at 68 plus the kind: 69 for kind 1 and 71 for kind 3. The mill kinds share
    // one tab window.
    const int16_t window = c.machine == 1 ? int16_t(68 + c.kind) : kMillProcessTabWindow;
    // One list covers the items of every case, so a write to a wrong item would also be logged and
    // fail the comparison.
    OpenDialog(window, 120, {3, 6, 9, 12, 27, 29, 36, 39, 54, 55, 57, 77, 96, 37, 40});
    // The mill feed buttons work from the speed already shown, which would otherwise be 0. These
    // are the speed items of kinds 0, 1, 3 and 4 in that order. Item 6 is a feed item for kind 1,
    // where button 73 overwrites it.
    if (window == kMillProcessTabWindow)
      for (int16_t speedItem : {27, 3, 36, 6}) SetItemRealValue(window, speedItem, rpm);
    Stored().clear();
    EXPECT_EQ(HandleMaterialLookupItem(c.button), 1);
    EXPECT_EQ(Stored(), c.writes);
    UnregisterWindowItemHandler(window);
    TKCloseDialog(window);
    // The window was closed just above, so it leaves the list and TearDown does not close it a
    // second time.
    open_.pop_back();
  }
}

TEST_F(MachiningCalculator, TheLatheDrillTurnsAtItsToolsDiameterAndTheThreadAtItsItem48) {
  EndMill(0.5, 2);
  CurrentProcess(1, 3);
  OpenDialog(71, 75, {37, 40});
  EXPECT_EQ(HandleMaterialLookupItem(39), 1);
  EXPECT_EQ(Stored(), (Writes{{71, 37, 4584}}));

  CurrentProcess(1, 2);
  OpenDialog(70, 96, {48, 77});
  // The thread's turning diameter is item 48 and not the tool's 0.5: 7200 / (pi * 2) = 1145.9,
  // which rounds to 1146.
  SetItemRealValue(70, 48, 2.0);
  Stored().clear();
  EXPECT_EQ(HandleMaterialLookupItem(84), 1);
  EXPECT_EQ(Stored(), (Writes{{70, 77, std::floor(12 * 600 / (kPi * 2.0) + 0.5)}}));  // 1146
}

TEST_F(MachiningCalculator, MillItemsAreWrittenOnlyWhileTheTabWindowIsOpen) {
  EndMill();
  CurrentProcess(0, 2);
  OpenDialog(69, 120, {54, 57, 96});  // a lathe dialog is no place for a mill process's values
  // The button is still reported as handled although its tab is closed. The two direct setters
  // below are held to the same rule.
  EXPECT_EQ(HandleMaterialLookupItem(90), 1);
  SetProcessSpeedItem(1000);
  SetProcessFeedItem(2, 10);
  EXPECT_TRUE(Stored().empty());
  EXPECT_EQ(GetItemReal(69, 54), 0);
}

TEST_F(MachiningCalculator, AMissingRowOrDatabaseWritesNothing) {
  EndMill();
  CurrentProcess(0, 2);
  // Starting from 77 tells an untouched item apart from one that was overwritten with 0.
  OpenDialog(kMillProcessTabWindow, 120, {15, 17, 19}, 77);
  CloseMaterialDB();
  EXPECT_EQ(HandleMaterialLookupItem(90), 1);
  EXPECT_EQ(HandleMaterialLookupItem(91), 1);
  EXPECT_TRUE(Stored().empty());
  EXPECT_EQ(GetItemReal(132, 15), 77);
}

TEST_F(MachiningCalculator, AZeroThreadTapLeavesTheFeedItemAsItWas) {
  auto* tap = tooltest::Place<tooltest::TestEndMill<10>>(3);  // a tap without a thread value
  tap->SetUnits(kToolInch);
  tap->SetRad(0.25);
  CurrentProcess(0, 2);
  OpenDialog(kMillProcessTabWindow, 120, {15, 17, 19}, 12.5);
  // The log is not cleared after this line, so the empty check below also relies on directly set
  // values not being noted.
  SetItemRealValue(132, 15, 500);
  EXPECT_EQ(HandleMaterialLookupItem(91), 1);
  EXPECT_TRUE(Stored().empty());
  EXPECT_EQ(GetItemReal(132, 17), 12.5);
  EXPECT_TRUE(std::isfinite(GetItemReal(132, 17)));
}

TEST_F(MachiningCalculator, AppliedValuesGoToThePluginFirstThenToTheDialog) {
  EndMill();
  CurrentProcess(0, 3);  // thread milling: one feed item
  OpenDialog(kMillProcessTabWindow, 120, {36, 39});
  OpenDialog(kCalculatorWindow, 24, {13, 16});
  // In the calculator, item 13 holds the surface speed and item 16 the chip load.
  SetItemRealValue(kCalculatorWindow, 13, 600);
  SetItemRealValue(kCalculatorWindow, 16, 0.002);
  Stored().clear();
  ApplyCalculatorSpeed();
  ApplyCalculatorFeed();
  EXPECT_EQ(Stored(), (Writes{{132, 36, 4584}, {132, 39, 36.67}}));

  // A negative surface speed is no speed.
  Stored().clear();
  SetItemRealValue(kCalculatorWindow, 13, -600);
  ApplyCalculatorSpeed();
  // The item is still written, but with 0 and not with a negative speed.
  EXPECT_EQ(Stored(), (Writes{{132, 36, 0}}));

  // A plug-in's event callback takes the value in place of the dialog.
  SetItemRealValue(kCalculatorWindow, 13, 600);
  // Event 33 carries the speed and event 34 the feed.
  ASSERT_TRUE(AddEventCallback(33, TakeValue));
  ASSERT_TRUE(AddEventCallback(34, TakeValue));
  Stored().clear();
  ApplyCalculatorSpeed();
  EXPECT_EQ(gTaken, 4584);
  // The tab's speed item still shows 0, since the plug-in took the 4584. The feed is 36.67 all the
  // same, because it is worked out from the calculator's own surface speed and not from the tab.
  ApplyCalculatorFeed();
  EXPECT_EQ(gTaken, 36.67);
  EXPECT_TRUE(Stored().empty());
}

TEST_F(MachiningCalculator, AppliedFeedsGoToBothMillItemsAndTheRoughAndDrillDialogsOnly) {
  struct Case {
    int32_t machine, kind;
    int16_t window;
    Writes writes;
  };
  // Mill kinds get the feed in both of their feed items. The lathe gets the bare chip load,
  // without the four flutes. Rough turning gets item 57 alone, whereas its lookup button 83 also
  // fills item 96. Kind 2 on the lathe gets nothing.
  const Case cases[] = {
      {0, 2, 132, {{132, 17, 36.67}, {132, 19, 36.67}}},
      {0, 4, 132, {{132, 9, 36.67}, {132, 12, 36.67}}},
      {1, 1, 69, {{69, 57, 0.002}}},
      {1, 3, 71, {{71, 40, 0.002}}},
      {1, 2, 70, {}},
  };
  OpenDialog(kCalculatorWindow, 24, {13, 16});
  SetItemRealValue(kCalculatorWindow, 13, 600);
  SetItemRealValue(kCalculatorWindow, 16, 0.002);
  EndMill();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    CurrentProcess(c.machine, c.kind);
    OpenDialog(c.window, 120, {6, 9, 12, 15, 17, 19, 40, 57, 96, 77});
    Stored().clear();
    ApplyCalculatorFeed();
    EXPECT_EQ(Stored(), c.writes);
    UnregisterWindowItemHandler(c.window);
    TKCloseDialog(c.window);
    open_.pop_back();
  }
}

TEST_F(MachiningCalculator, TheNewAndEditButtonsAreNamedForTheSelectionLevel) {
  OpenDialog(kCalculatorWindow, 24, {});
  // Items 1 and 2 become static text so that their titles can be read back as item text.
  TKInitStaticText(true, kCalculatorWindow, 1, 0);
  TKInitStaticText(true, kCalculatorWindow, 2, 0);
  auto titles = [] {
    char a[256] = {}, b[256] = {};
    TKGetItemText(kCalculatorWindow, 1, a);
    TKGetItemText(kCalculatorWindow, 2, b);
    return std::pair<std::string, std::string>(a, b);
  };
  using Titles = std::pair<std::string, std::string>;
  // A selection is family, alloy, row, with -1 for a level not chosen. The deepest chosen level
  // names the buttons, so a family alone gives the family titles.
  SetCalculatorButtonTitles({0, -1, -1});
  EXPECT_EQ(titles(), (Titles{"New Family", "Edit Family"}));
  SetCalculatorButtonTitles({0, 0, -1});
  EXPECT_EQ(titles(), (Titles{"New Alloy", "Edit Alloy"}));
  SetCalculatorButtonTitles({0, 0, 0});
  EXPECT_EQ(titles(), (Titles{"New Row", "Edit Row"}));
  SetCalculatorButtonTitles({-1, -1, -1});  // nothing selected: as they were
  EXPECT_EQ(titles(), (Titles{"New Row", "Edit Row"}));
}

}  // namespace

namespace {

// The editor hooks below are lambdas without captures, so what they see is kept in a global. It is
// reset at the start of the test that uses it.
struct EditorLog {
  std::vector<int16_t> filled;
  int commits = 0;
};
EditorLog gEditor;

std::string WindowTitle(int16_t window) {
  Str255 t{};
  GetWTitle(GetWindowOfNumber(window), t);
  // The title is a Pascal string: its length is in byte 0 and its text starts at byte 1.
  return std::string(reinterpret_cast<const char*>(t + 1), t[0]);
}

// Expected editor titles are read from string list 50 of the compiled resources, so a rewording
// there does not break the test.
std::string Text50(int16_t index) {
  char t[256] = {};
  getlocalresstr(t, 50, index);
  return t;
}

}  // namespace

TEST_F(MachiningCalculator, TheCalculatorsApplyButtonsWriteTheDialogsItemsOnlyWithADatabase) {
  EndMill();
  CurrentProcess(0, 2);
  OpenDialog(kMillProcessTabWindow, 120, {15, 17, 19});
  OpenDialog(kCalculatorWindow, 24, {13, 16});
  SetItemRealValue(kCalculatorWindow, 13, 600);
  SetItemRealValue(kCalculatorWindow, 16, 0.002);
  Stored().clear();
  // Item 3 applies the speed and item 19 the feed, which fills both feed items of the pocket tab.
  HandleCalculatorItem(3, Point{});
  HandleCalculatorItem(19, Point{});
  EXPECT_EQ(Stored(), (Writes{{132, 15, 4584}, {132, 17, 36.67}, {132, 19, 36.67}}));
  // Without the database the window does nothing but say so.
  const int silent = qvi_GetSilent();
  // Silent mode is set before the clicks because each of them raises a message once the database
  // is closed. The previous mode is put back afterwards.
  qvi_SetSilent(1);
  CloseMaterialDB();
  Stored().clear();
  HandleCalculatorItem(3, Point{});
  HandleCalculatorItem(19, Point{});
  EXPECT_TRUE(Stored().empty());
  qvi_SetSilent(silent);
}

TEST_F(MachiningCalculator, TheNewAndEditButtonsOpenTheEditorTitledForTheSelection) {
  // The editor's dialog as the material window's resources give it (one item is enough here).
  const char* editor = R"(resource 'DLOG' (29, "Editor") {
	{40, 40, 240, 440},
	noGrowDocProc,
	invisible,
	goAway,
	0x0,
	29,
	"Editor",
	alertPositionMainScreen
};

resource 'DITL' (29, "Editor") {
	{
		{10, 10, 30, 100},
		Button {
			enabled,
			"OK"
		}
	}
};
)";
  // The sink writes to whichever resource file is current, so the test's own file is selected
  // again before compiling.
  UseResFile(texts_);
  CurrentFileRezSink sink;
  const auto compiled = RezCompileText(editor, "editor.r", false, sink);
  ASSERT_EQ(compiled.err, noErr) << (compiled.alerts.empty() ? "" : compiled.alerts[0]);
  gEditor = EditorLog{};
  CalculatorWindowHooks h;
  h.fillMaterialEditor = [](const MaterialSelection&, int16_t mode) { gEditor.filled.push_back(mode); };
  h.commitMaterialEditor = [] { ++gEditor.commits; };
  SetCalculatorWindowHooks(h);
  OpenDialog(kCalculatorWindow, 24, {13, 16});
  RememberCalculatorSelection({0, -1, -1});
  // Item 1 is the New button. With only a family selected, the editor's title has to be string 3.
  HandleCalculatorItem(1, Point{});
  ASSERT_NE(GetWindowOfNumber(kMaterialEditorWindow), nullptr) << "DLOG 29";
  EXPECT_EQ(WindowTitle(kMaterialEditorWindow), Text50(3));
  // Open already: brought forward, not filled again, titled for editing a row.
  RememberCalculatorSelection({0, 0, 0});
  HandleCalculatorItem(2, Point{});
  EXPECT_EQ(WindowTitle(kMaterialEditorWindow), Text50(4));
  // Both counts are taken after the two clicks: the editor was filled once, in mode 1, and
  // committed once.
  EXPECT_EQ(gEditor.filled, std::vector<int16_t>{1});
  EXPECT_EQ(gEditor.commits, 1);
  SetCalculatorWindowHooks({});
  // The calculator opened this window, so it is not in open_ and TearDown would leave it up.
  TKCloseDialog(kMaterialEditorWindow);
}
