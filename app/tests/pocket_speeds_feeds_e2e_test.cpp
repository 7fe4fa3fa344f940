// End to end: the shipped demo part opened in a headless run of the program, its part material
// aluminium with one cutting-data row (600 ft/min, 0.002 in per tooth) and its pocket's end mill
// made a half-inch, four-flute one. The pocket process's dialog is opened as the shell opens it;
// the main page's lookup buttons put the row's spindle speed and feeds into items 15, 17 and 19,
// their commits store them into the process record and the pocket defaults. The part is saved
// and a second run of the built program makes its operations again from their processes, as
// Redo All does, and posts it for LinuxCNC; LinuxCNC's interpreter reads the NC file and its
// canonical commands for the pocket's tool show that spindle speed and feed. The expected values are the
// surface speed and chip load turned into revolutions and a feed by their plain formulas.
#include "app_test_support.h"

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "app/dialog_events.h"
#include "app/pending_calls.h"
#include "app/redo_all.h"
#include "app/tests/part_save_copy.h"
#include "app/tests/program_run.h"
#include "app/window_table.h"
#include "document/defaults/process_sections.h"
#include "document/operations.h"
#include "document/partio/part_document.h"
#include "document/process_groups.h"
#include "document/processes.h"
#include "platform/files.h"
#include "platform/tests/support/test_skip.h"
#include "platform/toolbox_util.h"
#include "platform/windows.h"
#include "toolkit/dlog/cdlog.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/material/material_callbacks.h"
#include "tools/material/material_db.h"
#include "tools/material/material_records.h"
#include "ui/framework/process_tab_group.h"
#include "ui/processdlg/pocket_dialog.h"

namespace apptest {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kSurfaceSpeed = 600;  // feet per minute
constexpr double kChipLoad = 0.002;    // inch per tooth
constexpr double kDiameter = 0.5;
constexpr int32_t kFlutes = 4;
constexpr const char* kFamily = "Aluminium of the test";

constexpr OpInfoField<double> kSpeed{65}, kEntryFeed{3161}, kFeed{3169};

// The plain formulas: 12 v / (pi d) revolutions, rounded; rpm times the chip load of each flute,
// rounded to a hundredth of an inch.
double ExpectedRpm() { return std::floor(12.0 * kSurfaceSpeed / (kPi * kDiameter) + 0.5); }
double ExpectedFeed() { return std::floor(ExpectedRpm() * kChipLoad * kFlutes / 0.01 + 0.5) * 0.01; }

struct Seen {
  bool opened = false, dialog = false, saved = false;
  int16_t process = 0;
  double items[3] = {-1, -1, -1};
  double record[3] = {-1, -1, -1};
  double defaults[3] = {-1, -1, -1};
};
Seen gSeen;
std::string gSavedPart;

CuttingDataRow AluminiumRow() {
  CuttingDataRow r{};
  SetFieldText(r.kind, sizeof r.kind, " 3");
  SetFieldText(r.hardness, sizeof r.hardness, "95 BHN");
  SetFieldText(r.label2, sizeof r.label2, "HSS");
  SetFieldText(r.toolMaterial, sizeof r.toolMaterial, " 2");
  FormatFixedNumber(0.25, r.depth, sizeof r.depth);
  FormatFixedNumber(kDiameter, r.diameter, sizeof r.diameter);
  FormatFixedNumber(kSurfaceSpeed, r.speed, sizeof r.speed);
  FormatFixedNumber(kChipLoad, r.chipLoad, sizeof r.chipLoad);
  return r;
}

// The demo part opened, its pocket tool and the part's material made those of the test, and the
// pocket process's dialog opened as the shell opens it; null when any of it failed.
CDlog* OpenTheDemosPocketDialog() {
  const std::string part = std::string(KV_PROGRAM_DIR) + "/samples/demo-mill.ekvx";
  gSeen.opened = ShellOpenPart(part.c_str()) == 0 && rPart.open;
  if (!gSeen.opened) return nullptr;
  // The pocket's process group, through its operation.
  int16_t pocketOp = 0;
  for (int16_t op = 1; op <= kMaxOps; ++op) {
    if (GetOpStatus(op) == 0 || GetOpMachineType(op) != 0) continue;
    trOpInfo info{};
    GetOpInfo(&info, op);
    if (info.kind() == 2) {
      pocketOp = op;
      break;
    }
  }
  if (pocketOp == 0 || !OpenOpForRedo(pocketOp)) return nullptr;
  for (int16_t n = 1; n <= kMaxProcesses; ++n)
    if (GetProcessStatus(n) != 0 && GetProcessMachineType(n) == 0 && GetMProcessType(n) == 2) {
      gSeen.process = n;
      break;
    }
  if (gSeen.process == 0) return nullptr;
  const int16_t n = gSeen.process;
  QVTools::QV_MillTool* tool = QVTools::GetMillTool(GetProcessTool(n));
  if (!tool) return nullptr;
  tool->SetRad(kDiameter / 2);
  tool->SetNumFlutes(kFlutes);
  // The part's material and its one row, added to the material database the start-up opened
  // under a family of its own (the shipped aluminium rows are not the row of this test).
  const int16_t alu = AddFamily(kFamily);
  if (alu < 0 || AddCuttingDataRow(alu, AddAlloy(alu, "6061"), AluminiumRow(), "") < 0) return nullptr;
  SetPartMaterialNames(kFamily, "6061", "95 BHN");

  SetProcessStatus(n, 2);  // selected
  OpenProcessDialog(n, 3, 0);
  CDlog* page = DialogObjectOf(kPocketMainPage);
  gSeen.dialog = page != nullptr && GetWindowOfNumber(kProcessMainWindow) != nullptr;
  return gSeen.dialog ? page : nullptr;
}

bool LookUpThePocketsSpeedsAndFeeds() {
  CDlog* page = OpenTheDemosPocketDialog();
  if (!page) return true;
  const int16_t n = gSeen.process;
  // Each button as the dialog dispatch hands it on: the hit, then the commit of the item.
  for (int16_t button : {90, 91, 92}) {
    EventRecord e{};
    e.what = mouseDown;
    page->ItemHit(button, e);
    page->StoreItem(button);
  }
  const int16_t items[3] = {15, 17, 19};
  for (int i = 0; i < 3; ++i) gSeen.items[i] = GetItemReal(kPocketMainPage, items[i]);
  trOpInfo r{};
  GetProcessOpInfo(&r, n);
  const OpInfoField<double> fields[3] = {kSpeed, kEntryFeed, kFeed};
  for (int i = 0; i < 3; ++i) gSeen.record[i] = r.get(fields[i]);
  trOpInfo d = r;
  if (LoadProcessDefaults(d, 2) == 0)
    for (int i = 0; i < 3; ++i) gSeen.defaults[i] = d.get(fields[i]);
  CloseWindowByNumber(kProcessMainWindow);

  // The process group into the part; the posting run makes the operations again from it.
  SaveProcessGroup();
  gSeen.saved = partsave::SaveOpenPartAndClose(gSavedPart);
  return true;
}

// What the machining calculator did, opened from the pocket main page's material switch.
struct CalculatorSeen {
  bool calculator = false, switchOn = false, numbers = false, lists = false, editor = false, editorPopUps = false;
  bool closed = false, switchOff = false;
  double items[3] = {-1, -1, -1};
  double record[3] = {-1, -1, -1};
};
CalculatorSeen gCalc;

void HitPage(CDlog* page, int16_t item) {
  EventRecord e{};
  e.what = mouseDown;
  page->ItemHit(item, e);
  page->StoreItem(item);
}

// The main page's switch 14 opens the calculator (window 23); its surface speed and chip load
// typed, its Apply buttons (3 and 19) go through the shell's item dispatch into the page's speed
// and feed items, whose commits store them. Its New button opens the editor (window 46); the
// switch turned off closes the calculator again.
bool ApplyTheCalculatorOnThePocketPage() {
  CDlog* page = OpenTheDemosPocketDialog();
  if (!page) return true;
  HitPage(page, 14);
  gCalc.calculator = GetWindowOfNumber(23) != nullptr;
  gCalc.switchOn = TKGetItemValue(kPocketMainPage, 14) != 0;
  if (!gCalc.calculator) return true;
  const DlogItemRec* speed = TKItemRec(23, 13);
  const DlogItemRec* chip = TKItemRec(23, 16);
  gCalc.numbers = speed && chip && speed->kind == kTKNumericEditText && chip->kind == kTKNumericEditText;
  gCalc.lists = true;
  for (int16_t list : {5, 7, 9}) {
    const DlogItemRec* rec = TKItemRec(23, list);
    gCalc.lists = gCalc.lists && rec && rec->kind == kTKList;
  }
  SetItemRealValue(23, 13, kSurfaceSpeed);
  SetItemRealValue(23, 16, kChipLoad);
  for (int16_t button : {3, 19}) {
    EventRecord e{};
    e.what = mouseDown;
    DoDialogItemHit(&e, 23, button);
  }
  const int16_t items[3] = {15, 17, 19};
  for (int i = 0; i < 3; ++i) gCalc.items[i] = GetItemReal(kPocketMainPage, items[i]);
  trOpInfo r{};
  GetProcessOpInfo(&r, gSeen.process);
  const OpInfoField<double> fields[3] = {kSpeed, kEntryFeed, kFeed};
  for (int i = 0; i < 3; ++i) gCalc.record[i] = r.get(fields[i]);
  EventRecord e{};
  e.what = mouseDown;
  DoDialogItemHit(&e, 23, 1);
  gCalc.editor = GetWindowOfNumber(46) != nullptr;
  gCalc.editorPopUps = TKGetPopUpMenu(46, 7) != nullptr && TKGetPopUpMenu(46, 15) != nullptr;
  CloseWindowByNumber(46);
  HitPage(page, 14);
  gCalc.switchOff = TKGetItemValue(kPocketMainPage, 14) == 0;
  gCalc.closed = GetWindowOfNumber(23) == nullptr;
  CloseWindowByNumber(kProcessMainWindow);
  // The part goes unsaved, as the other run leaves it, so that the next run starts afresh.
  ClosePart(true, false);
  return true;
}

int Interpret(const std::string& nc, std::string* out) {
  return programrun::InterpretNc(KV_SCRIPTS_DIR, std::string(KV_PROGRAM_DIR) + "/samples/demo-mill.tbl", nc, out);
}

// The interpreter's feed rates set while the spindle turns at `rpm`, and every speed it is set to.
void FeedsAtSpeed(const std::string& canon, double rpm, std::vector<double>* speeds, std::vector<double>* feeds) {
  std::istringstream in(canon);
  const std::regex speed(R"(SET_SPINDLE_SPEED\((?:[0-9.]+,\s*)?([-0-9.]+)\))"), feed(R"(SET_FEED_RATE\(([-0-9.]+)\))");
  double current = -1;
  std::smatch m;
  for (std::string line; std::getline(in, line);) {
    if (std::regex_search(line, m, speed)) {
      current = std::stod(m[1]);
      speeds->push_back(current);
    }
    if (std::regex_search(line, m, feed) && std::fabs(current - rpm) < 1e-3) feeds->push_back(std::stod(m[1]));
  }
}

class PocketSpeedsFeedsRun : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    CopyBuiltInstallation();
    fs::create_directories(root_ + "out");
    gSavedPart = root_ + "out/pocket-speeds.ekvx";
    gSeen = Seen{};
  }
};

TEST_F(PocketSpeedsFeedsRun, TheCalculatorOpenedFromThePocketPageWritesItsSpeedAndFeed) {
  gCalc = CalculatorSeen{};
  RegisterAppStep("ShowFirstStartDialog", ApplyTheCalculatorOnThePocketPage);
  ASSERT_EQ(RunProcess({"-h", "-p", "none"}), kExitOk);
  ASSERT_TRUE(gSeen.opened) << ::testing::PrintToString(AlertTexts());
  ASSERT_TRUE(gSeen.dialog) << "the pocket process dialog opens with its main page";
  ASSERT_TRUE(gCalc.calculator) << "switch 14 opens window 23 from dialog 28";
  EXPECT_TRUE(gCalc.switchOn);
  EXPECT_TRUE(gCalc.numbers) << "items 13 and 16 are numbers";
  EXPECT_TRUE(gCalc.lists) << "items 5, 7 and 9 are lists";
  const double expected[3] = {ExpectedRpm(), ExpectedFeed(), ExpectedFeed()};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(gCalc.items[i], expected[i], 1e-9) << i;
    EXPECT_NEAR(gCalc.record[i], expected[i], 1e-9) << i;
  }
  EXPECT_TRUE(gCalc.editor) << "New opens window 46 from dialog 29";
  EXPECT_TRUE(gCalc.editorPopUps) << "the editor's items 7 and 15 are pop-ups";
  EXPECT_TRUE(gCalc.switchOff);
  EXPECT_TRUE(gCalc.closed) << "switch 14 turned off closes the calculator";
}

TEST_F(PocketSpeedsFeedsRun, TheLookupButtonsSpeedAndFeedReachThePostedPocket) {
  ASSERT_EQ(ExpectedRpm(), 4584);
  ASSERT_NEAR(ExpectedFeed(), 36.67, 1e-9);
  RegisterAppStep("ShowFirstStartDialog", LookUpThePocketsSpeedsAndFeeds);
  ASSERT_EQ(RunProcess({"-h", "-p", "none"}), kExitOk);
  ASSERT_TRUE(gSeen.opened) << ::testing::PrintToString(AlertTexts());
  ASSERT_GT(gSeen.process, 0) << "the demo has a pocket process";
  ASSERT_TRUE(gSeen.dialog) << "the pocket process dialog opens with its main page";
  const double expected[3] = {ExpectedRpm(), ExpectedFeed(), ExpectedFeed()};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(gSeen.items[i], expected[i], 1e-9) << i;
    EXPECT_NEAR(gSeen.record[i], expected[i], 1e-9) << i;
    EXPECT_NEAR(gSeen.defaults[i], expected[i], 1e-9) << i;
  }
  ASSERT_TRUE(gSeen.saved);
  ASSERT_TRUE(fs::exists(gSavedPart));

  // A second run of the built program posts the saved part.
  const std::string nc = root_ + "out/pocket-speeds.ngc";
  const programrun::ProgramRun run =
      programrun::RedoAndPostSavedPart(KV_PROGRAM_BINARY, gSavedPart, nc, root_ + "out/post.txt", "kv-pocketpost");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  ASSERT_TRUE(fs::exists(nc)) << run.output;
  std::string canon;
  const int status = Interpret(nc, &canon);
  if (status == 77) KV_SKIP_MISSING("LinuxCNC's interpreter rs274 is not installed and could not be fetched");
  ASSERT_EQ(status, 0) << canon;
  std::vector<double> speeds, feeds;
  FeedsAtSpeed(canon, ExpectedRpm(), &speeds, &feeds);
  // The demo's own operations turn at 1200, 1500 and 900: only the looked-up speed gives this.
  EXPECT_EQ(std::count_if(speeds.begin(), speeds.end(), [](double v) { return std::fabs(v - ExpectedRpm()) < 1e-3; }), 1)
      << canon;
  // The post writes feeds to a tenth: the feed is the looked-up one to that resolution.
  ASSERT_FALSE(feeds.empty()) << canon;
  EXPECT_NEAR(feeds.front(), ExpectedFeed(), 0.05) << canon;
}

}  // namespace
}  // namespace apptest
