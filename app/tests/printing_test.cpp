// The page setup and print commands: the print record of the defaults file, the NC file's page
// loop read back through the print manager's pages, the alerts and the port kept around a job.
#include "app/printing/print_commands.h"
#include "app/printing_wiring.h"

#include "app/event_pending.h"
#include "app/menu_tables.h"
#include "app/tests/res_file_fixture.h"
#include "app/printing/print_port_saver.h"
#include "app/printing/printing_hooks.h"
#include "display/geowindow/geo_ports.h"
#include "display/opengl/egl_drawable.h"
#include "display/opengl/opengl_render.h"
#include "display/opengl/opengl_render_device.h"
#include "display/opengl/opengl_render_private.h"
#include "document/prefs/print_prefs.h"
#include "platform/memory.h"
#include "platform/windows.h"
#include "platform/os.h"
#include "platform/print/print_manager.h"
#include "platform/resources.h"
#include "platform/settings.h"
#include "platform/tests/support/test_skip.h"
#include "plugins/simbridge/sim_bridge.h"
#include "post/run/posting_bridge.h"
#include "services/folders.h"
#include "display/geowindow/geo_repaint.h"
#include "post/run/posting_run.h"
#include "post/run/posting_settings.h"
#include "services/res_access.h"
#include "platform/menus.h"
#include "toolkit/table/window_table.h"
#include "platform/dialogs.h"
#include "platform/quickdraw.h"
#include "ui/dialogs/post_form.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
constexpr ResType kPRNT = FourCC("PRNT");

// The NC file of the last posting run.
void SetLastRunNCFile(const std::string& path) {
  if (path.empty()) {
    PostSettings.reset();
    return;
  }
  PostSettings = std::make_shared<PostingSettings>();
  PostSettings->OutputFiles[1] = PostFileInfo::FromPath(path);
}

class PrintingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kv_printing_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    if (const char* v = std::getenv("XDG_CONFIG_HOME")) savedConfig_ = v, hadConfig_ = true;
    setenv("XDG_CONFIG_HOME", (dir_ + "/config").c_str(), 1);
    fs::create_directories(dir_ + "/out");
    ASSERT_EQ(SettingsWriteString(kPrintSettingsKey, kPrintOutputFolderValue, (dir_ + "/out").c_str()),
              SettingsStatus::ok);
    refnums = RefNums{};
    SetResLoad(true);
    OpenDefaults();
    ClearPrintRecords();
    ClearPrintQueue();
    OSKClearMessageBoxLog();
  }
  void TearDown() override {
    if (refnums.defaultRefNum > 0) CloseResFile(refnums.defaultRefNum);
    refnums = RefNums{};
    ClearPrintQueue();
    SetLastRunNCFile("");
    if (hadConfig_) setenv("XDG_CONFIG_HOME", savedConfig_.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  void OpenDefaults(const std::vector<kvtest::Res>& resources = {}) {
    if (refnums.defaultRefNum > 0) CloseResFile(refnums.defaultRefNum);
    const std::string path = dir_ + "/sysdef.rsc";
    if (!resources.empty() || !fs::exists(path)) kvtest::MakeResFile(path, resources);
    refnums.defaultRefNum = openresfile(path.c_str(), fsRdWrPerm);
    ASSERT_GT(refnums.defaultRefNum, 0);
  }
  void ReopenDefaults() {
    UpdateResFile(refnums.defaultRefNum);
    OpenDefaults();
  }
  Handle StoredRecord() { return Get1ResInFile(refnums.defaultRefNum, kPRNT, 0, true); }
  void SetJob(int16_t first, int16_t last, int16_t copies) {
    THPrint h = GetPrintRecord();
    ASSERT_NE(h, nullptr);
    PrintRecord r;
    ASSERT_TRUE(ReadPrintRecord(h, &r));
    r.firstPage = first;
    r.lastPage = last;
    r.copies = copies;
    ASSERT_TRUE(WritePrintRecord(h, r));
  }
  // An NC file of `count` lines "N1", "N2", ...
  std::string WriteNC(int count, const std::string& extra = "") {
    const std::string path = dir_ + "/part.nc";
    std::ofstream f(path, std::ios::binary);
    f << extra;
    for (int i = 1; i <= count; ++i) f << "N" << i << "\r\n";
    return path;
  }
  int OutputFiles() {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir_ + "/out")) (void)e, ++n;
    return n;
  }
  std::vector<std::string> Alerts() {
    std::vector<std::string> out;
    for (const auto& r : OSKMessageBoxLog()) out.push_back(r.text);
    return out;
  }

  std::string dir_, savedConfig_;
  bool hadConfig_ = false;
};

TEST_F(PrintingTest, BothCommandsMakeTheRecordInTheDefaultsFileAndTheNextRunFindsIt) {
  ASSERT_EQ(StoredRecord(), nullptr);
  DoPageSetup();
  Handle h = StoredRecord();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GetHandleSize(h), kPrintRecordSize);
  PrintRecord r;
  ASSERT_TRUE(ReadPrintRecord(h, &r));
  EXPECT_EQ(r.lastPage, 9999);
  r.copies = 3;  // kept by the next run
  WritePrintRecord(h, r);
  ChangedResource(h);
  ReopenDefaults();
  ASSERT_TRUE(ReadPrintRecord(GetPrintRecord(), &r));
  EXPECT_EQ(r.copies, 3);

  OpenDefaults({{FourCC("TEXT"), 1, {1}}});  // a fresh defaults file without the record
  ASSERT_EQ(StoredRecord(), nullptr);
  SetLastRunNCFile(WriteNC(3));
  DoPrint(kPrintNCFile);
  ASSERT_NE(StoredRecord(), nullptr);
  EXPECT_EQ(GetHandleSize(StoredRecord()), kPrintRecordSize);
}

TEST_F(PrintingTest, ARecordOfAnotherSizeIsReplacedByTheDefaultOne) {
  OpenDefaults({{kPRNT, 0, std::vector<uint8_t>(40, 0xFF)}});
  THPrint h = GetPrintRecord();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GetHandleSize(h), kPrintRecordSize);
  PrintRecord r;
  ASSERT_TRUE(ReadPrintRecord(h, &r));
  EXPECT_EQ(r.firstPage, 1);
  EXPECT_EQ(r.copies, 1);
  EXPECT_EQ(r.scaleHDen, 1);
  ReopenDefaults();
  EXPECT_EQ(GetHandleSize(StoredRecord()), kPrintRecordSize);
}

// The page loop, measured against the printed pages themselves: lines per page is what page 1
// of a whole run holds.
TEST_F(PrintingTest, PageRangesAndCopiesOfTheNCFile) {
  SetLastRunNCFile(WriteNC(450));
  DoPrint(kPrintNCFile);
  ASSERT_GE(PrintedPages().size(), 3u);
  const int perPage = int(PrintedPages()[0].texts.size());
  ASSERT_GT(perPage, 10);
  const auto& t0 = PrintedPages()[0].texts;
  const int lineHeight = t0[1].v - t0[0].v;
  EXPECT_EQ(perPage, OSKprGetPageHieght(GetPrintRecord()) / lineHeight);
  EXPECT_EQ(t0[0].utf8, "N1");
  EXPECT_EQ(t0[0].h, 0);
  EXPECT_EQ(PrintedPages()[1].texts[0].utf8, "N" + std::to_string(perPage + 1));
  EXPECT_EQ(int(PrintedPages().size()), (450 + perPage - 1) / perPage);

  const struct {
    int16_t first, last, copies;
    int pages;      // per copy
    int firstLine;  // of the first printed page
  } cases[] = {
      {3, 3, 1, 1, 2 * perPage + 1},
      {3, 4, 2, 2, 2 * perPage + 1},
      {1, 2, 1, 2, 1},
      {0, 1, -1, 1, 1},  // a page of 0 is page 1, copies of -1 one copy
  };
  for (const auto& c : cases) {
    ClearPrintRecords();
    SetJob(c.first, c.last, c.copies);
    DoPrint(kPrintNCFile);
    const int copies = c.copies > 0 ? c.copies : 1;
    ASSERT_EQ(int(PrintedPages().size()), c.pages * copies) << c.first << "-" << c.last;
    for (int k = 0; k < copies; ++k)
      EXPECT_EQ(PrintedPages()[size_t(k * c.pages)].texts[0].utf8, "N" + std::to_string(c.firstLine));
    ASSERT_EQ(PrintedFiles().size(), 1u);  // every copy in one document
  }
  ClearPrintRecords();
  SetJob(5, 4, 1);  // last below first: nothing
  DoPrint(kPrintNCFile);
  EXPECT_TRUE(PrintedPages().empty());
  EXPECT_TRUE(Alerts().empty());
}

// While the posting form is up (and no run holds its settings) the NC file printed is the one
// its NC field names once it exists, else the one it last posted.
std::shared_ptr<PostingSettings> gOpenFormSettings;

TEST_F(PrintingTest, WithThePostingFormUpItsNCFileIsPrinted) {
  const std::string formNC = dir_ + "/form.nc";
  std::ofstream(formNC, std::ios::binary) << "N7 FORM\r\n";
  const std::string lastNC = WriteNC(2);  // "N1", "N2"
  gOpenFormSettings = std::make_shared<PostingSettings>();
  gOpenFormSettings->LastPostedOutputFile = lastNC;
  PostDialogForm form;
  form.isUp = [] { return true; };
  form.settings = [] { return gOpenFormSettings; };
  SetPostDialogForm(form);
  const struct {
    std::string field, firstLine;
  } cases[] = {{formNC, "N7 FORM"}, {dir_ + "/not-written.nc", "N1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    gOpenFormSettings->OutputFiles[1] = PostFileInfo::FromPath(c.field);
    ClearPrintRecords();
    DoPrint(kPrintNCFile);
    ASSERT_FALSE(PrintedPages().empty());
    ASSERT_FALSE(PrintedPages()[0].texts.empty());
    EXPECT_EQ(PrintedPages()[0].texts[0].utf8, c.firstLine);
  }
  SetPostDialogForm(PostDialogForm{});
  gOpenFormSettings.reset();
}

TEST_F(PrintingTest, LongLinesContinueAndControlCharactersBecomeBlanks) {
  const std::string longLine(520, 'x');
  const std::string path = dir_ + "/part.nc";
  std::ofstream(path, std::ios::binary) << longLine << "\n" << "A\tB\x01" "C\x1f" "D\r\n" << "end";
  SetLastRunNCFile(path);
  DoPrint(kPrintNCFile);
  ASSERT_EQ(PrintedPages().size(), 1u);
  const auto& t = PrintedPages()[0].texts;
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(t[0].utf8, std::string(510, 'x'));
  EXPECT_EQ(t[1].utf8, std::string(10, 'x'));
  EXPECT_EQ(t[2].utf8, "A\tB C D");
  EXPECT_EQ(t[3].utf8, "end");
}

TEST_F(PrintingTest, AMissingFileOrACancelledJobPrintsNothing) {
  SetLastRunNCFile(dir_ + "/none.nc");
  DoPrint(kPrintNCFile);
  EXPECT_TRUE(PrintedPages().empty());
  EXPECT_EQ(OutputFiles(), 0);
  EXPECT_EQ(Alerts(), std::vector<std::string>{"File not found."});

  OSKClearMessageBoxLog();
  SetLastRunNCFile(WriteNC(5));
  QueuePrintCancel();
  DoPrint(kPrintNCFile);
  EXPECT_TRUE(PrintedPages().empty());
  EXPECT_EQ(OutputFiles(), 0);
  EXPECT_TRUE(Alerts().empty());
}

TEST_F(PrintingTest, AFolderThatCannotBeWrittenAlertsAndTheEarlierPortIsCurrentAgain) {
  std::ofstream(dir_ + "/plain") << "x";
  ASSERT_EQ(SettingsWriteString(kPrintSettingsKey, kPrintOutputFolderValue, (dir_ + "/plain/sub").c_str()),
            SettingsStatus::ok);
  const Rect r{0, 0, 10, 10};
  CGrafPtr mine = NewOffscreenPort(&r, 32);
  ASSERT_NE(mine, nullptr);
  SetPort(mine);
  SetLastRunNCFile(WriteNC(5));
  DoPrint(kPrintNCFile);
  EXPECT_EQ(GetQDPort(), mine);
  EXPECT_EQ(Alerts(), std::vector<std::string>{"There was an error closing the printer!"});
  EXPECT_TRUE(PrintedFiles().empty());
  EXPECT_EQ(OutputFiles(), 0);
  DisposeOffscreenPort(mine);
}

TEST_F(PrintingTest, MenusReachThePrintCommands) {
  WirePrinting();
  SetLastRunNCFile(WriteNC(5));
  QueuePrintJobAnswer(1, 1, 2);
  RunPendingMenuCommand("MenuItem", (19 << 16) | kPrintNCFile);
  ASSERT_EQ(PrintedPages().size(), 2u);
  EXPECT_EQ(PrintedPages()[0].texts.size(), 5u);
  ClearPrintRecords();
  PrintPostedNCFile(GetPostOutputFile());  // the posting dialog's Print button
  EXPECT_EQ(PrintedPages().size(), 2u);   // the job dialog's copies stay in the record
  RunPendingMenuCommand("MenuItem", (19 << 16) | kPrintWorkgroupText);  // window 53 not open
  EXPECT_EQ(PrintedPages().size(), 2u);
  QueuePrintStyleAnswer(kPaperLetter, kLandscape);
  RunPendingMenuCommand("DoPageSetup", 13);
  PrintRecord rec;
  ASSERT_TRUE(ReadPrintRecord(GetPrintRecord(), &rec));
  EXPECT_EQ(rec.paperKind, kPaperLetter);
  EXPECT_EQ(rec.orientation, kLandscape);
}

// Menu 19's items follow what each prints (item 1 window 55, item 2 window 53, item 4 the geometry
// window); the front text window's item, or the geometry window's while neither text window is
// open, carries the command key 'P'. Item 3 waits for the posting form (below): with the form
// closed it stays dimmed although the last run's NC file is there.
TEST_F(PrintingTest, ThePrintMenuFollowsWhatEachItemPrints) {
  WirePrinting();
  MenuHandle menu = NewMenu(19, reinterpret_cast<const uint8_t*>("\x05Print"));
  ASSERT_NE(menu, nullptr);
  for (int i = 0; i < 4; ++i) AppendMenu(menu, reinterpret_cast<const uint8_t*>("\x04Item"));
  InsertMenu(menu, -1);
  const int16_t numbers[3] = {9, 53, 55};
  WindowPtr windows[3] = {};
  for (int i = 0; i < 3; ++i) {
    const Rect r{int16_t(40 + 20 * i), 10, int16_t(140 + 20 * i), 210};
    windows[i] = NewCWindow(nullptr, &r, nullptr, true, 0, reinterpret_cast<WindowPtr>(-1), false, 0);
    ASSERT_NE(windows[i], nullptr);
  }
  const std::string nc = WriteNC(3);
  const struct Case {
    bool open9, open53, open55;
    int16_t front;  // window number brought to the front, 0: none
    bool enabled[4];
    char key[4];
  } cases[] = {
      {false, false, false, 0, {false, false, false, false}, {0, 0, 0, 0}},
      {true, false, false, 9, {false, false, false, true}, {0, 0, 0, 'P'}},
      {true, true, false, 53, {false, true, false, true}, {0, 'P', 0, 0}},
      {true, true, false, 9, {false, true, false, true}, {0, 0, 0, 0}},
      {true, true, true, 55, {true, true, false, true}, {'P', 0, 0, 0}},
      {false, false, true, 55, {true, false, false, false}, {'P', 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const bool open[3] = {c.open9, c.open53, c.open55};
    for (int i = 0; i < 3; ++i) WindowSlotOf(numbers[i])->window = open[i] ? windows[i] : nullptr;
    for (int i = 0; i < 3; ++i)
      if (numbers[i] == c.front) SelectWindow(windows[i]);
    SetLastRunNCFile(nc);
    UpdatePrintMenu();
    for (int16_t item = 1; item <= 4; ++item) {
      int16_t key = -1;
      GetItemCmd(menu, item, &key);
      EXPECT_EQ(IsMenuItemEnabled(menu, item), c.enabled[item - 1]) << "item " << item << " front " << c.front;
      EXPECT_EQ(key, c.key[item - 1]) << "item " << item << " front " << c.front;
    }
  }
  for (int16_t n : numbers) WindowSlotOf(n)->window = nullptr;
  for (WindowPtr w : windows) DisposeWindow(w);
  DisposeMenu(menu);
}

// Menu 19's item 3 follows the posting form: enabled only while the form is up and its Print can
// print, that is no run writes and the form's NC file is there. The file a closed form's last run
// left, or one the form does not name, enables nothing.
TEST_F(PrintingTest, ThePrintMenusNCItemFollowsThePostingForm) {
  InitGraf();
  InitWindows();
  InitDialogs(nullptr);
  const int16_t program = openresfile(KV_PROGRAM_DIR "/kvmain.rsc", fsRdPerm);
  ASSERT_GT(program, 0);
  const int16_t language = openresfile(KV_PROGRAM_DIR "/../Res/english.LOC", fsRdPerm);
  ASSERT_GT(language, 0);
  refnums.appRefNum = program;
  refnums.lumStrRefNum = language;
  UseResFile(language);
  ResetPostingBridge();
  SetPostDialogForm(PostFormHooks());
  WirePrinting();
  MenuHandle menu = NewMenu(19, reinterpret_cast<const uint8_t*>("\x05Print"));
  ASSERT_NE(menu, nullptr);
  for (int i = 0; i < 4; ++i) AppendMenu(menu, reinterpret_cast<const uint8_t*>("\x04Item"));
  InsertMenu(menu, -1);
  const std::string there = WriteNC(3), missing = dir_ + "/missing.ngc";
  enum Field { kNoField, kThere, kMissing };
  const struct Case {
    bool formUp, running;
    Field field;     // the NC file in the form's field
    bool lastRun;    // the last run's settings name the NC file that is there
    bool enabled;
  } cases[] = {
      {false, false, kNoField, true, false},
      {false, false, kNoField, false, false},
      {false, true, kNoField, true, false},
      {true, false, kThere, false, true},
      {true, false, kThere, true, true},
      {true, false, kMissing, true, false},
      {true, false, kMissing, false, false},
      {true, true, kThere, true, false},
      {true, true, kThere, false, false},
  };
  for (const Case& c : cases) {
    ClosePostDialog();
    if (c.formUp) {
      ShowPostDialog();
      ASSERT_TRUE(PostDialogIsUp());
      SetNCFFile(c.field == kThere ? there : missing);
    }
    SetLastRunNCFile(c.lastRun ? there : "");
    bPostIsProcessing = c.running;
    UpdatePrintMenu();
    const bool enabled = IsMenuItemEnabled(menu, 3);
    bPostIsProcessing = false;
    EXPECT_EQ(enabled, c.enabled) << "form " << (c.formUp ? "up" : "down") << (c.running ? ", a run going" : "")
                                  << ", field " << int(c.field) << ", last run " << c.lastRun;
  }
  ClosePostDialog();
  SetPostDialogForm(PostDialogForm{});
  ResetPostingBridge();
  DisposeMenu(menu);
  refnums.appRefNum = 0;
  refnums.lumStrRefNum = 0;
  CloseResFile(language);
  CloseResFile(program);
  InitWindows();
}

TEST_F(PrintingTest, ASpooledJobReachesTheDocumentThroughPrPicFile) {
  THPrint h = GetPrintRecord();
  PrintRecord r;
  ASSERT_TRUE(ReadPrintRecord(h, &r));
  r.jobLoop = 1;
  ASSERT_TRUE(WritePrintRecord(h, r));
  SetLastRunNCFile(WriteNC(3));
  DoPrint(kPrintNCFile);
  ASSERT_EQ(PrintedPages().size(), 1u);
  EXPECT_EQ(PrintedPages()[0].texts.size(), 3u);
  EXPECT_EQ(PrintedFiles().size(), 1u);
}

bool gSolidsShown = false;

// The geometry window drawn through its port: black with a red block at its top-left.
TEST_F(PrintingTest, TheGeometryWindowIsCopiedInTheModeOfThePrintSettings) {
  const Rect bounds{40, 0, 240, 400};
  WindowPtr geo = NewCWindow(nullptr, &bounds, nullptr, true, 0, reinterpret_cast<WindowPtr>(-1), false, 0);
  ASSERT_NE(geo, nullptr);
  SetGeoWindowPorts(geo, nullptr);
  SetPort(geo);
  RGBColor black{0, 0, 0}, red{0xFFFF, 0, 0};
  RGBForeColor(&black);
  PaintRect(&geo->portRect);
  const Rect block{0, 0, 50, 100};
  RGBForeColor(&red);
  PaintRect(&block);
  PrintingHooks hooks;
  hooks.solidsShown = [] { return gSolidsShown; };
  SetPrintingHooks(hooks);
  const struct {
    int32_t geometry, solid;
    bool solids;
    uint32_t background, redBlock;
  } cases[] = {
      {2, 0, false, 0x000000, 0x4C4C4C}, {1, 0, false, 0xFFFFFF, 0xFF0000}, {0, 1, false, 0x000000, 0xFF0000},
      {7, 1, false, 0x000000, 0xFF0000}, {2, 1, true, 0xFFFFFF, 0xFF0000},  {2, 0, true, 0x000000, 0xFF0000},
  };
  for (const auto& c : cases) {
    ClearPrintRecords();
    SetGeometryPrintSetting(c.geometry);
    SetSolidPrintSetting(c.solid);
    gSolidsShown = c.solids;
    DoPrint(kPrintGeometryWindow);
    ASSERT_EQ(PrintedPages().size(), 1u) << c.geometry;
    const PrintedPage& pg = PrintedPages()[0];
    // 400 x 200 fits the page's width: 2.92 page pixels a window pixel.
    EXPECT_EQ(pg.PixelAt(100, 50), c.redBlock) << c.geometry << " " << c.solids;
    EXPECT_EQ(pg.PixelAt(600, 300), c.background) << c.geometry << " " << c.solids;
    EXPECT_EQ(pg.PixelAt(600, 700), 0xFFFFFFu);  // below the window's image
  }
  SetPrintingHooks(PrintingHooks{});
  ResetPrintSettings();
  SetGeoWindowPorts(nullptr, nullptr);
  DisposeWindow(geo);
}

// The NC text's layout by hand: 1682 / 14 is 120 lines; a font of no height or a negative one
// (a damaged font record) and one taller than the page print one line a page, at least a pixel
// apart, so the page loop always moves on through the file.
TEST(NCPrintLayoutTest, AtLeastOneLineAPageAndAPixelBetweenLines) {
  const struct {
    int32_t pageHeight, lineHeight, lines, step;
  } cases[] = {
      {1682, 14, 120, 14}, {1682, 1682, 1, 1682}, {1682, 1683, 1, 1683}, {1682, 0, 1, 1},
      {1682, -5, 1, 1},    {0, 12, 1, 12},        {13, 12, 1, 12},       {24, 12, 2, 12},
  };
  for (const auto& c : cases) {
    const NCPageLayout l = NCPrintLayout(c.pageHeight, c.lineHeight);
    EXPECT_EQ(l.linesPerPage, c.lines) << c.pageHeight << " / " << c.lineHeight;
    EXPECT_EQ(l.lineStep, c.step) << c.pageHeight << " / " << c.lineHeight;
  }
}

struct SimCall {
  bool called = false;
  void* context = nullptr;
  bool nonBlack = false;
};
SimCall gSim;
bool gSimDraws = true;

// The machine simulation's window control draws the page itself (blue over the whole printable
// area) when it can; when it cannot, the window's image is copied as without it.
TEST_F(PrintingTest, TheMachineSimulationDrawsThePageWhenItCan) {
  const Rect bounds{40, 0, 240, 400};
  WindowPtr geo = NewCWindow(nullptr, &bounds, nullptr, true, 0, reinterpret_cast<WindowPtr>(-1), false, 0);
  ASSERT_NE(geo, nullptr);
  SetGeoWindowPorts(geo, nullptr);
  SetPort(geo);
  RGBColor black{0, 0, 0}, red{0xFFFF, 0, 0};
  RGBForeColor(&black);
  PaintRect(&geo->portRect);
  const Rect block{0, 0, 50, 100};
  RGBForeColor(&red);
  PaintRect(&block);
  PrintingHooks hooks;
  hooks.drawMachineSimulation = [](void* dc, bool nonBlack) {
    gSim.called = true;
    gSim.context = dc;
    gSim.nonBlack = nonBlack;
    if (!gSimDraws || dc == nullptr) return false;
    GrafPtr port = static_cast<GrafPtr>(dc);
    SetPort(port);
    RGBColor blue{0, 0, 0xFFFF};
    RGBForeColor(&blue);
    PaintRect(&port->portRect);
    return true;
  };
  SetPrintingHooks(hooks);
  const struct {
    int32_t geometry;
    bool draws;
    bool nonBlack;  // what the control is told: the copy mode is not 0
    uint32_t atBlock, atBackground, belowImage;
  } cases[] = {
      {2, true, true, 0x0000FF, 0x0000FF, 0x0000FF},
      {0, true, false, 0x0000FF, 0x0000FF, 0x0000FF},
      {1, true, true, 0x0000FF, 0x0000FF, 0x0000FF},
      {1, false, true, 0xFF0000, 0xFFFFFF, 0xFFFFFF},  // mode 1: the black background stays paper
      {0, false, false, 0xFF0000, 0x000000, 0xFFFFFF},
  };
  for (const auto& c : cases) {
    ClearPrintRecords();
    SetGeometryPrintSetting(c.geometry);
    gSim = SimCall{};
    gSimDraws = c.draws;
    DoPrint(kPrintGeometryWindow);
    ASSERT_EQ(PrintedPages().size(), 1u) << c.geometry << " " << c.draws;
    const PrintedPage& pg = PrintedPages()[0];
    EXPECT_TRUE(gSim.called);
    EXPECT_NE(gSim.context, nullptr) << "the printing port's device context while the page is open";
    EXPECT_EQ(gSim.nonBlack, c.nonBlack) << c.geometry;
    EXPECT_EQ(pg.PixelAt(100, 50), c.atBlock) << c.geometry << " " << c.draws;
    EXPECT_EQ(pg.PixelAt(600, 300), c.atBackground) << c.geometry << " " << c.draws;
    EXPECT_EQ(pg.PixelAt(600, 700), c.belowImage) << c.geometry << " " << c.draws;
  }
  SetPrintingHooks(PrintingHooks{});
  ResetPrintSettings();
  SetGeoWindowPorts(nullptr, nullptr);
  DisposeWindow(geo);
}

// The program's wiring asks the machine-simulation module (the test's stand-in, in the plug-in
// folder of a program folder of the test's own) to draw the page while it controls the geometry
// window, telling it whether the copy mode is not 0; out of control mode the module is not asked
// and the window's image is copied.
TEST_F(PrintingTest, TheWiredMachineSimulationDrawsThePageInControlMode) {
  fs::create_directories(dir_ + "/prog/Plugins");
  fs::copy_file(KV_TEST_SIM_MODULE, dir_ + "/prog/Plugins/KinemaSim.so");
  const std::string record = dir_ + "/sim_record.txt";
  setenv("KV_SIM_RECORD", record.c_str(), 1);
  SetProgramFolder((dir_ + "/prog/").c_str());
  ForgetSimSession();
  const Rect bounds{40, 0, 240, 400};
  WindowPtr geo = NewCWindow(nullptr, &bounds, nullptr, true, 0, reinterpret_cast<WindowPtr>(-1), false, 0);
  ASSERT_NE(geo, nullptr);
  SetGeoWindowPorts(geo, nullptr);
  SetPort(geo);
  RGBColor red{0xFFFF, 0, 0};
  RGBForeColor(&red);
  PaintRect(&geo->portRect);
  WirePrinting();
  const auto printViewCalls = [&] {
    std::vector<std::string> out;
    std::ifstream in(record);
    for (std::string l; std::getline(in, l);)
      if (l.rfind("slot 47", 0) == 0) out.push_back(l);
    return out;
  };
  const struct {
    int32_t control, geometry;
    std::vector<std::string> calls;
    uint32_t page;  // at the window's image
  } cases[] = {
      {0, 2, {}, 0x4C4C4C},          // the window's image in grey
      {1, 2, {"slot 47 1"}, 0xFFFFFF},  // the stand-in draws nothing: white paper
      {1, 0, {"slot 47 0"}, 0xFFFFFF},
  };
  for (const auto& c : cases) {
    std::ofstream(record, std::ios::trunc);
    ClearPrintRecords();
    SetGeoWindowControlMode(c.control);
    SetGeometryPrintSetting(c.geometry);
    DoPrint(kPrintGeometryWindow);
    ASSERT_EQ(PrintedPages().size(), 1u) << c.control;
    EXPECT_EQ(printViewCalls(), c.calls) << c.control << " " << c.geometry;
    EXPECT_EQ(PrintedPages()[0].PixelAt(100, 50), c.page) << c.control << " " << c.geometry;
  }
  SetGeoWindowControlMode(0);
  ForgetSimSession();
  SetProgramFolder(nullptr);
  unsetenv("KV_SIM_RECORD");
  SetPrintingHooks(PrintingHooks{});
  ResetPrintSettings();
  SetGeoWindowPorts(nullptr, nullptr);
  DisposeWindow(geo);
}

// A window OpenGL draws: its front buffer is read back into an image of its own and copied to
// the page in its own colours (mode 0), whatever the geometry print setting: setting 2 would
// print the window's port in grey. The frame is cleared to pure green (colour table entry 5), so
// the page's pixel is 0x00FF00; grey would be 0x969696 (0.587 x 255).
TEST_F(PrintingTest, AnOpenGLPictureIsCopiedInItsOwnColours) {
  if (!EglDrawable::DisplayAvailable()) KV_SKIP_MISSING("no EGL display");
  const Rect bounds{40, 0, 240, 400};
  WindowPtr geo = NewCWindow(nullptr, &bounds, nullptr, true, 0, reinterpret_cast<WindowPtr>(-1), false, 0);
  ASSERT_NE(geo, nullptr);
  Rect local = geo->portRect;
  CGrafPtr offscreen = NewOffscreenPort(&local, 32);
  ASSERT_NE(offscreen, nullptr);
  SetGeoWindowPorts(geo, offscreen);
  COpenGLRender* r = GetOpenGLRender();
  r->ResetPrefs();
  const float green[3] = {0, 1, 0};
  std::memcpy(r->Prefs().data() + kPrefsColorTable + 5 * 12, green, 12);
  r->SetPrefsInt(kPrefsOpenGLSwitch, 1);
  r->PrepareWindow(geo, offscreen);
  r->AttachWindow(geo);
  ASSERT_TRUE(IsGLActive());
  r->BeginWindowDraw(nullptr);
  r->SetMarkChanges(true);
  r->ClearFrame();
  MarkGLDrawn(true);
  r->SetMarkChanges(false);
  r->EndWindowDraw();
  SetGeometryPrintSetting(2);
  DoPrint(kPrintGeometryWindow);
  ASSERT_EQ(PrintedPages().size(), 1u);
  const PrintedPage& pg = PrintedPages()[0];
  // 400 x 200 over the page's 1168 pixels of width: the window's centre is at (584, 292).
  EXPECT_EQ(pg.PixelAt(584, 292), 0x00FF00u);
  EXPECT_EQ(pg.PixelAt(300, 200), 0x00FF00u);
  EXPECT_EQ(pg.PixelAt(600, 700), 0xFFFFFFu);  // below the window's image
  r->Private()->RemoveDrawables();
  r->ResetPrefs();
  ResetPrintSettings();
  SetGeoWindowPorts(nullptr, nullptr);
  DisposeWindow(geo);
  DisposeOffscreenPort(offscreen);
}

TEST(PrintPortSaverTest, DrawsOnASmallPortAndGivesTheEarlierOneBack) {
  const Rect r{0, 0, 10, 10};
  CGrafPtr mine = NewOffscreenPort(&r, 32);
  ASSERT_NE(mine, nullptr);
  SetPort(mine);
  {
    PrintPortSaver saver;
    ASSERT_NE(saver.Port(), nullptr);
    EXPECT_EQ(GetQDPort(), saver.Port());
    const Rect bounds = saver.Port()->portRect;
    EXPECT_EQ(bounds.right - bounds.left, 32);
    EXPECT_EQ(bounds.bottom - bounds.top, 32);
    EXPECT_TRUE(IsColorPort(saver.Port()));
  }
  EXPECT_EQ(GetQDPort(), mine);
  DisposeOffscreenPort(mine);
}

}  // namespace
