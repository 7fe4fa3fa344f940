// The import command: finding the kind of a file by its extensions, handing it to the reader of
// that kind, the refusals of formats this system cannot read, opening a file as a new part, the
// option dialogs, the Import dialog's list and body files with their names block.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "document/part_io.h"
#include "document/partio/file_dialogs.h"
#include "document/partio/file_locations.h"
#include "document/partio/part_document.h"
#include "document/undo/undo_manager.h"
#include "platform/dialogs.h"
#include "platform/memory.h"
#include "platform/os.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "services/res_access.h"
#include "services/folders.h"
#include "services/plugin_registries.h"
#include "services/run_mode.h"
#include "services/usage_stats.h"
#include "solids/exchange/body_files.h"
#include "solids/exchange/import_command.h"
#include "solids/exchange/import_filter.h"
#include "solids/exchange/import_filter_dialog.h"
#include "solids/exchange/import_kinds.h"
#include "solids/exchange/import_progress.h"
#include "solids/exchange/import_sink.h"
#include "solids/exchange/sat_exchange.h"
#include "solids/selection/solid_list.h"
#include "solids/tests/table/table_fixture.h"

namespace {

std::vector<std::string>& ReaderCalls() {
  static std::vector<std::string> calls;
  return calls;
}
template <int Kind>
void FakeReader(const char* path) {
  ReaderCalls().push_back(std::to_string(Kind) + ":" + path);
}

struct JournalLine {
  std::string what, name;
  int32_t kind;
};
std::vector<JournalLine>& Journal() {
  static std::vector<JournalLine> lines;
  return lines;
}

class ImportCommandTest : public solidtest::SolidTableTest {
 protected:
  void SetUp() override {
    solidtest::SolidTableTest::SetUp();
    if (HasFatalFailure()) return;
    savedExchange_ = refnums.exchangeRefNum;
    savedLang_ = refnums.lumStrRefNum;
    keep_ = CurResFile();
#ifdef KV_LANGUAGE_FILE
    lang_ = openresfile(KV_LANGUAGE_FILE, fsRdPerm);
    ASSERT_GT(lang_, 0) << KV_LANGUAGE_FILE;
    refnums.lumStrRefNum = lang_;
#endif
#ifdef KV_EXCHANGE_FILE
    exchange_ = openresfile(KV_EXCHANGE_FILE, fsRdPerm);
    ASSERT_GT(exchange_, 0) << KV_EXCHANGE_FILE;
    refnums.exchangeRefNum = exchange_;
#endif
    // The dialogs are found through the chain from the last file opened.
    if (exchange_ > 0) UseResFile(exchange_);
    ReaderCalls().clear();
    Journal().clear();
    for (ImportKind k = 0; k <= 10; ++k) SetImportReader(k, nullptr);
    SetImportReader(kImportPointText, FakeReader<2>);
    PartDocHooks hooks;
    hooks.journal = [](const char* what, ConstStr255Param name, int16_t, int32_t kind) {
      Journal().push_back({what, parttest::CountedText(name), kind});
    };
    SetPartDocHooks(hooks);
    SetSatModuleFolder((dir_ + "modules/").c_str());
    OSKClearMessageBoxLog();
#ifdef KV_FILE_DIALOG_MODULE
    ASSERT_EQ(LoadFileDialogModuleFrom(KV_FILE_DIALOG_MODULE), 0);
#endif
  }
  void TearDown() override {
    ClearFileDialogModuleAnswers();
    UnloadFileDialogModule();
    GetSolidSelectList().ClearQuiet();
    SetImportFromPluginApi(false);
    SetScriptRunning(false);
    SetSatModuleFolder(nullptr);
    for (ImportKind k = 0; k <= 10; ++k) SetImportReader(k, nullptr);
    uint8_t block[kSolidImportOptionsSize];
    EncodeSolidImportOptions(SolidImportOptions{}, block);
    SetSolidImportOptions(block);
    QDShutdown();
    UseResFile(keep_);
    if (exchange_ > 0) CloseResFile(exchange_);
    if (lang_ > 0) CloseResFile(lang_);
    refnums.exchangeRefNum = savedExchange_;
    refnums.lumStrRefNum = savedLang_;
    solidtest::SolidTableTest::TearDown();
  }

  std::string Folder() const { return dir_ + "files/"; }
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(Folder());
    std::ofstream out(Folder() + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return Folder() + name;
  }
  static std::vector<uint8_t> Bytes(const char* text) {
    return std::vector<uint8_t>(text, text + std::strlen(text));
  }
  // Our body file holding blocks of 1 x 1 x 1 inch at these x positions (in inches).
  static std::vector<uint8_t> BodyFile(const std::vector<double>& xs) {
    CBiIds ids;
    for (double x : xs)
      ids.push_back(BiPrimitiveBlock({x * 0.0254, 0, 0}, {(x + 1) * 0.0254, 0.0254, 0.0254}));
    std::vector<uint8_t> out;
    EXPECT_EQ(BiDatabaseExport(ids, 0, out), 0);
    for (CBiId id : ids) BiBodyDestroy(id);
    return out;
  }
  static Str255& Counted(Str255& out, const std::string& s) {
    out[0] = uint8_t(s.size());
    std::memcpy(out + 1, s.data(), s.size());
    return out;
  }

  int16_t savedExchange_ = -1, savedLang_ = -1, keep_ = 0, lang_ = -1, exchange_ = -1;
};

TEST_F(ImportCommandTest, ByPathTheKindComesFromTheLastExtensionThatIsUsable) {
  const std::vector<uint8_t> ours = BodyFile({0});
  struct Case {
    const char* name;
    bool exchange;
    int32_t result;
    ImportKind dispatched;  // -1: nothing read
    size_t solidsAdded;
  } cases[] = {
      {"a.b.x_t", true, 0, kImportBodyFile, 1},
      {"a.x_t.zzz", true, 0, kImportBodyFile, 1},
      {"points.step.txt", true, 0, kImportPointText, 0},
      {"points.txt", false, -2, -1, 0},  // the kind needs the exchange file
      {"plain", true, -2, -1, 0},
      {"part.ekvx", true, -3, -1, 0},
      {"bundle.eqvpkg", true, -3, -1, 0},
      {"drawing.igs", true, 0, kImportIges, 0},  // no IGES reader yet: nothing read
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    refnums.exchangeRefNum = c.exchange ? exchange_ : -1;
    ReaderCalls().clear();
    Journal().clear();
    SetCurrentImportKind(kImportNothing);
    const std::string path = Write(c.name, ours);
    const size_t before = Live().size();
    EXPECT_EQ(ImportFileByPath(path.c_str()), c.result);
    EXPECT_EQ(Live().size(), before + c.solidsAdded);
    if (c.dispatched < 0) {
      EXPECT_TRUE(Journal().empty());
      EXPECT_TRUE(ReaderCalls().empty());
      continue;
    }
    EXPECT_EQ(GetCurrentImportKind(), c.dispatched);
    ASSERT_EQ(Journal().size(), 1u);
    EXPECT_EQ(Journal()[0].what, "IMPORT_OPEN_FILE");
    EXPECT_EQ(Journal()[0].name, c.name);
    EXPECT_EQ(Journal()[0].kind, c.dispatched);
    if (c.dispatched == kImportPointText) {
      EXPECT_EQ(ReaderCalls(), std::vector<std::string>{"2:" + path});
    } else {
      EXPECT_TRUE(ReaderCalls().empty());
    }
    // The kind's slot in the part remembers the file.
    trFileLoc loc{};
    ASSERT_EQ(GetFileLoc(refnums.docRefNum, ImportKindFileSlot(c.dispatched), &loc), noErr);
    EXPECT_EQ(parttest::CountedText(loc.name), c.name);
  }
  EXPECT_EQ(NotAvailableBoxes(), 0u);
}

TEST_F(ImportCommandTest, FormatsThisSystemCannotReadAreReportedOnceAndChangeNothing) {
  // A selected solid of the user's: no clean-up may touch it.
  const int32_t kept = AddBlock("kept");
  GetSolidSelectList().AddBody(kept, false);
  const uint64_t keptBody = uint64_t(GetSolidBiId(kept));
  struct Case {
    const char* name;
    const char* bytes;
  } cases[] = {
      {"foreign.x_t", "**ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789**\n"},
      {"model.sat", "700 0 1 0\n"},
      {"model.SAB", "ACIS BinaryFile"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OSKClearMessageBoxLog();
    const std::string path = Write(c.name, Bytes(c.bytes));
    EXPECT_EQ(ImportFileByPath(path.c_str()), 0);
    EXPECT_EQ(NotAvailableBoxes(), 1u);
    EXPECT_EQ(OSKMessageBoxLog().size(), 1u);
    EXPECT_EQ(Live().size(), 1u);
    EXPECT_EQ(uint64_t(GetSolidBiId(kept)), keptBody);
    EXPECT_FALSE(CanUndo());
  }
  // In a script the report goes to the script's error file instead of a box.
  OSKClearMessageBoxLog();
  SetScriptRunning(true);
  EXPECT_EQ(ImportFileByPath(Write("again.sat", Bytes("x")).c_str()), 0);
  EXPECT_EQ(NotAvailableBoxes(), 0u);
}

TEST_F(ImportCommandTest, ScriptLinesAndTheGenericOpenerReachTheReaderOfTheKind) {
  const std::string path = Write("pts.txt", Bytes("1 2 3\n"));
  // IMPORT_FILE: into the open part, with the kind the line names.
  ImportFileFromScript(kImportPointText, path.c_str(), false);
  EXPECT_EQ(ReaderCalls(), std::vector<std::string>{"2:" + path});
  ASSERT_EQ(Journal().size(), 1u);
  EXPECT_EQ(Journal()[0].what, "IMPORT_FILE");
  EXPECT_EQ(parttest::CountedText(rPart.fileName), "solids.ekvx");

  // The generic opener: a new part made for the file, named after it.
  ReaderCalls().clear();
  SetForeignFileOpener(OpenForeignFileAsNew);
  SetPartChanged(false);
  EXPECT_EQ(OpenAnyFile(path.c_str()), 0);
  SetForeignFileOpener(nullptr);
  EXPECT_EQ(ReaderCalls(), std::vector<std::string>{"2:" + path});
  EXPECT_TRUE(rPart.open);
  EXPECT_EQ(parttest::CountedText(rPart.fileName), "pts.ekvx");
  // A part file or an unknown kind is not the importer's.
  EXPECT_EQ(OpenForeignFileAsNew(Write("other.ekvx", Bytes("x")).c_str()), -2);
  EXPECT_EQ(OpenForeignFileAsNew(Write("other.zzz", Bytes("x")).c_str()), -2);
}

TEST_F(ImportCommandTest, SatKindsFollowTheExtensionInAnyCase) {
  const struct {
    const char* path;
    int32_t kind;
  } cases[] = {{"/d/a.sat", 0}, {"/d/a.sab", 1}, {"/d/a.SAB", 1}, {"/d/a.Sab", 1},
               {"/d/a.asat", 2}, {"/d/a.ASAB", 3}, {"/d/noext", 0}, {"/d/a.txt", 0},
               {"/d.sab/plain", 0}};
  for (const auto& c : cases) EXPECT_EQ(SatFileKind(c.path), c.kind) << c.path;
}

TEST_F(ImportCommandTest, OpeningAsANewPartAsksBeforeReplacingAnExistingPartFile) {
  const std::string source = Write("part.iges", Bytes("S      1\n"));
  {
    std::ofstream(Folder() + "part.ekvx") << "old";
  }
  const int16_t volume = TakeChosenFolder(Folder().c_str());
  ASSERT_GT(volume, 0);
  Str255 name;
  Counted(name, "part.iges");
  SetCurrentImportKind(kImportIges);

  // No: refused, the open part stays.
  OSKQueueMessageBoxAnswer(kIDNO);
  EXPECT_EQ(ImportFileAsNew(name, volume, true), -1);
  EXPECT_EQ(parttest::CountedText(rPart.fileName), "solids.ekvx");
  ASSERT_FALSE(OSKMessageBoxLog().empty());
  EXPECT_NE(OSKMessageBoxLog().back().text.find("part.ekvx"), std::string::npos);

  // From the plug-in API: refused without a question.
  OSKClearMessageBoxLog();
  SetImportFromPluginApi(true);
  EXPECT_EQ(ImportFileAsNew(name, volume, true), -1);
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  SetImportFromPluginApi(false);

  // Yes: the new part is made for the file (the open one, unchanged, closes without a question).
  SetPartChanged(false);
  OSKQueueMessageBoxAnswer(kIDYES);
  EXPECT_EQ(ImportFileAsNew(name, volume, true), 0);
  EXPECT_TRUE(rPart.open);
  EXPECT_EQ(parttest::CountedText(rPart.fileName), "part.ekvx");
  EXPECT_EQ(LoadImportDefaultsKind(), kImportIges);
  EXPECT_TRUE(IsImportIntoExistingPart());
}

#if defined(KV_LANGUAGE_FILE)
TEST_F(ImportCommandTest, OptionDialogsStoreWhatWasChosenOnlyOnOK) {
  struct Case {
    const char* name;
    bool (*ask)();
    std::vector<int16_t> hits;
    bool result;
    uint8_t solidify, simplify;
    int32_t scaleType;
  } cases[] = {
      {"import, sew box off", AskSolidImportOptions, {3, 1}, true, 0, 1, 0},
      {"import, cancelled", AskSolidImportOptions, {3, 5, 2}, false, 1, 1, 0},
      {"open, scale", AskSolidOpenOptions, {9, 5, 1}, true, 1, 0, 1},
      {"open without scale ignores the radios", AskSolidOpenOptionsNoScale, {9, 1}, true, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SolidImportOptions o;
    o.ScaleFactor = 200;
    uint8_t block[kSolidImportOptionsSize];
    EncodeSolidImportOptions(o, block);
    SetSolidImportOptions(block);
    for (int16_t h : c.hits) PostDialogItemHit(h);
    EXPECT_EQ(c.ask(), c.result);
    const SolidImportOptions& now = CurrentSolidImportOptions();
    EXPECT_EQ(now.Solidify, c.solidify);
    EXPECT_EQ(now.Simplify, c.simplify);
    EXPECT_EQ(now.ScaleType, c.scaleType);
  }
  // The scale chosen went into the filter: 200 percent is a shrinkage of 50.
  ImportFilter f;
  LoadImportFilter(f);
  EXPECT_DOUBLE_EQ(f.ShrinkagePercent, 50);

  // The open dialogs choose the machine: "Next machine" (item 13) walks the list and wraps; the
  // choice is made current on OK only, and only when it changed.
  struct MachineCase {
    const char* name;
    bool (*ask)();
    std::vector<int16_t> hits;
    int32_t selected;  // -1: none
  } machineCases[] = {
      {"open, two steps", AskSolidOpenOptions, {13, 13, 1}, 0},
      {"open, round the list", AskSolidOpenOptions, {13, 13, 13, 1}, -1},
      {"open, cancelled", AskSolidOpenOptions, {13, 2}, -1},
      {"units only", AskSolidOpenOptionsPlain, {13, 1}, 2},
      {"import has no machine", AskSolidImportOptions, {13, 1}, -1},
  };
  static int32_t gSelected;
  MachineFileHooks machines;
  machines.machineCount = [] { return int32_t(3); };
  machines.currentMachine = [] { return int32_t(1); };
  machines.machineName = [](int32_t i, char name[256]) {
    static const char* const names[] = {"mill A", "lathe B", "mill C"};
    if (i < 0 || i > 2) return false;
    std::snprintf(name, 256, "%s", names[i]);
    return true;
  };
  machines.selectMachine = [](int32_t i) {
    gSelected = i;
    return true;
  };
  SetMachineFileHooks(machines);
  for (const MachineCase& c : machineCases) {
    SCOPED_TRACE(c.name);
    gSelected = -1;
    for (int16_t h : c.hits) PostDialogItemHit(h);
    c.ask();
    EXPECT_EQ(gSelected, c.selected);
  }
  SetMachineFileHooks({});

  // A script answers at once and leaves the hit queue alone.
  SetScriptRunning(true);
  PostDialogItemHit(2);
  EXPECT_TRUE(AskSolidImportOptions());
  SetScriptRunning(false);
  EXPECT_FALSE(AskSolidImportOptions());  // the queued Cancel
}
#endif

#if defined(KV_EXCHANGE_FILE) && defined(KV_FILE_DIALOG_MODULE)
TEST_F(ImportCommandTest, TheImportDialogListsTheUsableKindsAndMapsTheChoiceBack) {
  // With the exchange file: SAT, DXF, IGES, body files, point text; CATIA V4 and VDA have no
  // reader module here.
  Write("pts.txt", Bytes("1 2 3\n"));
  QueueFileDialogModuleAnswer(kKvAnswerChoose, Folder().c_str(), "pts.txt", 5);
  // Point text asks no solid options: the queued Cancel must still be there afterwards.
  PostDialogItemHit(kCancelItem);
  DoImportCommand();
  const ImportDialogState& d = LastImportDialogState();
  EXPECT_EQ(d.slots[kImportSat], 1);
  EXPECT_EQ(d.slots[kImportDxf], 2);
  EXPECT_EQ(d.slots[kImportIges], 3);
  EXPECT_EQ(d.slots[kImportBodyFile], 4);
  EXPECT_EQ(d.slots[kImportPointText], 5);
  EXPECT_EQ(d.slots[kImportCatiaV4], 0);
  EXPECT_EQ(d.slots[kImportVda], 0);
  EXPECT_EQ(ReaderCalls(), std::vector<std::string>{"2:" + Folder() + "pts.txt"});
  ASSERT_EQ(Journal().size(), 1u);
  EXPECT_EQ(Journal()[0].what, "IMPORT_FILE");
  EXPECT_EQ(Journal()[0].kind, kImportPointText);
  EXPECT_EQ(LoadImportDefaultsKind(), kImportPointText);
  EXPECT_FALSE(AskSolidImportOptions());  // the Cancel, untouched by the command

  // The last file was point text: its entry comes preselected next time.
  QueueFileDialogModuleAnswer(kKvAnswerCancel, "", "");
  DoImportCommand();
  EXPECT_EQ(LastImportDialogState().preselected, 5);

  // A remembered kind that is no longer usable starts in the first usable one's folder.
  struct Case {
    ImportKind remembered;
    bool exchange;
    ImportKind start;
  } cases[] = {{kImportCatiaV4, true, kImportIges}, {kImportIges, false, kImportSat},
               {kImportVda, false, kImportSat}, {kImportBodyFile, true, kImportBodyFile}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.remembered);
    refnums.exchangeRefNum = c.exchange ? exchange_ : -1;
    SetCurrentImportKind(c.remembered);
    SaveImportDefaults();
    QueueFileDialogModuleAnswer(kKvAnswerCancel, "", "");
    DoImportCommand();
    EXPECT_EQ(LastImportDialogState().startKind, c.start);
    if (!c.exchange) {
      // Without the exchange file only SAT and body files are offered.
      EXPECT_EQ(LastImportDialogState().slots[kImportSat], 1);
      EXPECT_EQ(LastImportDialogState().slots[kImportBodyFile], 2);
      EXPECT_EQ(LastImportDialogState().slots[kImportIges], 0);
      EXPECT_EQ(LastImportDialogState().slots[kImportPointText], 0);
    }
  }
}

// The patterns of a filter list ("name (pattern)|pattern|..."), in order.
std::vector<std::string> FilterPatterns(const std::string& list) {
  std::vector<std::string> pieces, patterns;
  size_t start = 0;
  for (size_t bar = list.find('|'); bar != std::string::npos; bar = list.find('|', start)) {
    pieces.push_back(list.substr(start, bar - start));
    start = bar + 1;
  }
  for (size_t i = 1; i < pieces.size(); i += 2) patterns.push_back(pieces[i]);
  return patterns;
}

int32_t OpenedByFilter(const char*) { return 0; }

std::vector<std::string>& UsageRows() {
  static std::vector<std::string> rows;
  return rows;
}
void UsageRecorder(int16_t category, const char* name, const char* value) {
  UsageRows().push_back(std::to_string(category) + "|" + name + "|" + value);
}
void UsageConsent(int32_t*) {}

TEST_F(ImportCommandTest, TheOpenDialogOffersTheBuiltInKindsAndOpensTheChosenFileAsANewPart) {
  SetOpenDialogImportHooks({DescribeImportKindFilter, OpenFileOfKindAsNew});
  AddImportFilterEntry("Points", "pts", OpenedByFilter);
  // The factory extension lists, in the Open dialog's order; without the exchange file only
  // SAT and body files are offered besides part files and the registered filters.
  const struct {
    bool exchange;
    std::vector<std::string> patterns;
    std::vector<int16_t> kindIndex;  // kinds 0..9
  } lists[] = {
      {true,
       {"*.ekvx", "*.sat;*.sab;*.asat;*.asab", "*.dxf", "*.igs;*.iges", "*.x_t;*.xmt", "*.txt", "*.pts"},
       {4, 3, 6, 5, 2, 0, 0, 0, 0, 0}},
      {false, {"*.ekvx", "*.sat;*.sab;*.asat;*.asab", "*.x_t;*.xmt", "*.pts"}, {0, 0, 0, 3, 2, 0, 0, 0, 0, 0}},
  };
  for (const auto& l : lists) {
    SCOPED_TRACE(l.exchange);
    refnums.exchangeRefNum = l.exchange ? exchange_ : -1;
    QueueFileDialogModuleAnswer(kKvAnswerCancel, "", "");
    OpenPartDialog();
    const OpenDialogState& d = LastOpenDialogState();
    EXPECT_EQ(FilterPatterns(d.filters), l.patterns);
    EXPECT_EQ(std::vector<int16_t>(d.kindIndex, d.kindIndex + 10), l.kindIndex);
    EXPECT_EQ(d.filterBase, int32_t(l.patterns.size()) - 1);
  }
  refnums.exchangeRefNum = exchange_;
  EXPECT_EQ(parttest::CountedText(rPart.fileName), "solids.ekvx");

  // Choosing a point-text or DXF file by its entry: the reader of that kind runs on it in a part
  // named after the file, and the Open dialog remembers it (preselected next time).
  SetImportReader(kImportDxf, FakeReader<1>);
  UsageStatsHooks usage;
  usage.getNamedCallback = [](const char* n, void** proc) {
    // The component: its consent entry and its recorder (recording on without asking).
    if (std::strcmp(n, "QVUserStatsUI") == 0) *proc = reinterpret_cast<void*>(UsageConsent);
    else if (std::strcmp(n, "QVUserStats") == 0) *proc = reinterpret_cast<void*>(UsageRecorder);
    else return int32_t(-1);
    return int32_t(0);
  };
  SetUsageStatsHooks(usage);
  ::setenv("QV_RECORD_DONT_SEND_AUS", "1", 1);
  InitUsageStatistics();
  const struct {
    const char* file;
    int32_t index;
    ImportKind kind;
    std::vector<int16_t> hits;  // the open options, then the DXF's filter dialog
    const char* part;
    std::vector<std::string> usage;  // the Open dialog's row (entry from 0), the importer's (kind)
  } picks[] = {{"cloud.txt", 6, kImportPointText, {}, "cloud.ekvx", {"4|.txt|5", "4|.txt|2"}},
               {"plate.dxf", 3, kImportDxf, {kOkItem, kOkItem}, "plate.ekvx", {"4|.dxf|2", "4|.dxf|1"}}};
  for (const auto& c : picks) {
    SCOPED_TRACE(c.file);
    const std::string path = Write(c.file, Bytes("0\n"));
    ReaderCalls().clear();
    Journal().clear();
    UsageRows().clear();
    SetPartChanged(false);
    for (int16_t h : c.hits) PostDialogItemHit(h);
    QueueFileDialogModuleAnswer(kKvAnswerChoose, Folder().c_str(), c.file, c.index);
    OpenPartDialog();
    EXPECT_EQ(ReaderCalls(), std::vector<std::string>{std::to_string(c.kind) + ":" + path});
    ASSERT_TRUE(rPart.open);
    EXPECT_EQ(parttest::CountedText(rPart.fileName), c.part);
    ASSERT_FALSE(Journal().empty());
    EXPECT_EQ(Journal().front().what, "IMPORT_OPEN_FILE");
    EXPECT_EQ(Journal().front().kind, c.kind);
    EXPECT_EQ(UsageRows(), c.usage);
    QueueFileDialogModuleAnswer(kKvAnswerCancel, "", "");
    OpenPartDialog();
    EXPECT_EQ(LastOpenDialogState().preselected, c.index);
  }
  ::unsetenv("QV_RECORD_DONT_SEND_AUS");
  ResetUsageStatistics();
  SetUsageStatsHooks({});
  SetOpenDialogImportHooks({});
  ClearFileFilters();
}

TEST_F(ImportCommandTest, TheFilterDialogStoresItsChoicesAndAnswersOnlyOKWithTrue) {
  ImportFilter f = DefaultImportFilter();
  SaveImportFilter(f);
  // Points on, end points off (the joining items then take no clicks), OK.
  for (int16_t h : {3, 12, 15, 27, 1}) PostDialogItemHit(h);
  EXPECT_TRUE(RunImportFilterDialog(0));
  LoadImportFilter(f);
  EXPECT_EQ(f.ImportPoints, 1);
  EXPECT_EQ(f.EndPointMode, 0);
  EXPECT_EQ(f.UseJoinTolerance, 0);
  EXPECT_EQ(f.LayersToWorkgroups, 0);
  // Joined end points again, lines off, then Cancel: stored all the same, answer false.
  for (int16_t h : {14, 4, 33}) PostDialogItemHit(h);
  EXPECT_FALSE(RunImportFilterDialog(1));
  LoadImportFilter(f);
  EXPECT_EQ(f.EndPointMode, 2);
  EXPECT_EQ(f.ImportLines, 0);
  EXPECT_EQ(f.ImportPoints, 1);
}
#endif


struct SlotSeen {
  int16_t number = -1, dialogId = -1, resFile = -1, closedNumber = -1;
  WindowPtr window = nullptr;
} gSlot;
void SlotOpened(int16_t number, WindowPtr window, int16_t dialogId, int16_t resFile) {
  gSlot.number = number;
  gSlot.window = window;
  gSlot.dialogId = dialogId;
  gSlot.resFile = resFile;
}
void SlotClosed(int16_t number) { gSlot.closedNumber = number; }

#if defined(KV_EXCHANGE_FILE)
TEST_F(ImportCommandTest, TheStatusWindowShowsWhatTheImportMade) {
  struct Case {
    int32_t endPointMode;
    double shrinkage;  // percent; 0 leaves the scale off
    bool inches;
    const char* title;
  } cases[] = {
      {2, 0, true, "Importing"},
      {1, 2, true, "Importing (shrinkage scale, inch part)"},
      {0, -2, false, "Importing (shrinkage scale, millimetre part)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    if (PartUnitsInches() != c.inches) {
      // The part keeps its own units: a part of the other kind is made.
      SetPartChanged(false);
      ASSERT_TRUE(ClosePart(true, false));
      SetPartUnits(c.inches);
      ASSERT_TRUE(NewPart(c.inches ? "inch.ekvx" : "mm.ekvx"));
      ASSERT_EQ(PartUnitsInches(), c.inches);
    }
    ClearImportPlacementLists();
    ResetImportScale();
    ImportShrinkageScale().active = false;
    if (c.shrinkage != 0)
      ShrinkageToScale(c.shrinkage, ImportShrinkageScale().active, ImportShrinkageScale().factors);
    ImportPlacementFilter() = DefaultImportFilter();
    ImportPlacementFilter().EndPointMode = c.endPointMode;
    ImportPlacementFilter().ImportPoints = 1;
    BeginImport();
    gSlot = {};
    SetImportProgressWindowHooks({&SlotOpened, &SlotClosed});
    OpenImportProgress();
    ASSERT_TRUE(IsImportProgressOpen());
    // The window is entered in the shell's table under its number.
    EXPECT_EQ(gSlot.number, kImportProgressWindow);
    EXPECT_EQ(gSlot.dialogId, kImportProgressDialogId);
    EXPECT_EQ(gSlot.resFile, refnums.exchangeRefNum);
    ASSERT_NE(gSlot.window, nullptr);
    ResetImportMatrices();
    EXPECT_EQ(ImportProgressItemText(kProgressTitle), c.title);
    EXPECT_EQ(IsImportProgressItemShown(kProgressJoiningText), c.endPointMode == 2);
    EXPECT_EQ(ImportProgressItemText(kProgressPoints), "0");
    for (int i = 0; i < 3; ++i) ImportAddPoint({double(i), 0, 0}, nullptr);
    ResetImportCounterDisplay();
    EXPECT_EQ(ImportProgressItemText(kProgressPoints), "3");
    // A count just drawn is not drawn again within half a second unless forced.
    ImportAddPoint({9, 0, 0}, nullptr);
    EXPECT_EQ(ImportProgressItemText(kProgressPoints), "3");
    ResetImportCounterDisplay();
    EXPECT_EQ(ImportProgressItemText(kProgressPoints), "4");
    EXPECT_EQ(ImportProgressItemText(kProgressLines), "0");
    // A bar only grows.
    SetImportProgress(2, 0.5, true);
    EXPECT_DOUBLE_EQ(ImportProgressBarShown(kProgressReadingBar), 0.5);
    SetImportProgress(2, 0.25, true);
    EXPECT_DOUBLE_EQ(ImportProgressBarShown(kProgressReadingBar), 0.5);
    // The left half of the reading bar (item 2 spans x 140 to 340 at y 34 to 48) shows the
    // bar picture's blue; the right half is still the window's own.
    {
      GrafPtr saved = nullptr;
      GetPort(&saved);
      SetPort(GetWindowPort(gSlot.window));
      RGBColor left{}, right{};
      GetCPixel(160, 40, &left);
      GetCPixel(300, 40, &right);
      SetPort(saved);
      EXPECT_EQ(left.red, 0x3030);
      EXPECT_EQ(left.green, 0x6060);
      EXPECT_EQ(left.blue, 0xC0C0);
      EXPECT_FALSE(right.red == 0x3030 && right.green == 0x6060 && right.blue == 0xC0C0);
    }
    SetImportProgress(4, 1.0, true);
    EXPECT_DOUBLE_EQ(ImportProgressBarShown(kProgressJoiningBar), 1.0);
    CloseImportProgress();
    EXPECT_FALSE(IsImportProgressOpen());
    EXPECT_EQ(gSlot.closedNumber, kImportProgressWindow);
    SetImportProgressWindowHooks({});
    EXPECT_EQ(ImportProgressItemText(kProgressPoints), "");
    FinishImport();
  }
  ResetImportScale();
  // The parts of the tests after this one are inch parts again.
  SetPartChanged(false);
  ASSERT_TRUE(ClosePart(true, false));
  SetPartUnits(true);
  ASSERT_TRUE(NewPart("solids.ekvx"));
  ASSERT_TRUE(PartUnitsInches());
  // Without the exchange file there is no window; the counts start afresh all the same.
  refnums.exchangeRefNum = -1;
  GetImportCounters().points = 7;
  OpenImportProgress();
  EXPECT_FALSE(IsImportProgressOpen());
  EXPECT_EQ(GetImportCounters().points, 0);
}
#endif

TEST_F(ImportCommandTest, BodyFileGroupsAreUnitedNamedAndSelected) {
  auto names = [](const std::vector<std::string>& texts) {
    std::string block;
    for (const std::string& t : texts) block += t + std::string(1, '\0');
    Handle h = NewHandle(Size(block.size()));
    std::memcpy(*h, block.data(), block.size());
    return h;
  };
  struct Case {
    const char* name;
    std::vector<double> xs;  // touching blocks unite into a block; apart they do not
    std::vector<std::string> live;
  } cases[] = {
      {"united", {0, 1, 5}, {"A", "B"}},
      {"union fails", {0, 3, 5}, {"A", "A", "B"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int32_t s : Live()) SetSolidStatus(s, 2);
    GetSolidSelectList().ClearQuiet();
    const std::string path = Write("three.x_t", BodyFile(c.xs));
    Handle block = names({"A", "", "2", "B", "c", "1"});
    SetCurrentImportKind(kImportBodyFile);
    Str255 file;
    Counted(file, "three.x_t");
    ImportFileOfKind(file, TakeChosenFolder(Folder().c_str()), block);
    DisposeHandle(block);
    std::vector<std::string> live;
    for (int32_t s : Live()) {
      live.push_back(Name(s));
      char comment[256];
      EXPECT_STREQ(GetSolidComment(s, comment), Name(s) == "B" ? "c" : "");
    }
    EXPECT_EQ(live, c.live);
    std::vector<int32_t> selected;
    GetSolidSelectList().GetSolidsInOrder(selected);
    EXPECT_EQ(selected, Live());
  }
}

std::vector<std::string>& MachineCalls() {
  static std::vector<std::string> calls;
  return calls;
}

TEST_F(ImportCommandTest, MachineDefinitionsAreCopiedInWholeOrNotAtAll) {
  char folder[kZmkPathMax];
  ASSERT_EQ(qv_GetFolderPath(26, folder, int32_t(sizeof folder)), 0);
  const std::string target = std::string(folder) + "mill.mtk";
  auto read = [](const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  auto leftovers = [&] {
    size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder))
      if (e.path().filename().string().find("kvtmp") != std::string::npos) ++n;
    return n;
  };
  MachineFileHooks hooks;
  hooks.updateMachineList = [] { MachineCalls().push_back("list"); };
  hooks.setCurrentMachineFile = [](const char* name) { MachineCalls().push_back(name); };
  SetMachineFileHooks(hooks);
  const std::string source = Write("mill.mtk", Bytes("new definition"));

  // Without the plug-in's callback nothing happens.
  EXPECT_FALSE(RestateMachineDefinitionFile(source.c_str()));
  EXPECT_FALSE(std::filesystem::exists(target));
  ASSERT_EQ(qv_AddNamedCallback("cbMachineManagerRestateMTK", [] {}), 0);

  struct Case {
    const char* name;
    const char* existing;  // null: no file there yet
    int32_t answer;        // to the replace question
    bool sourceThere;
    bool result;
    const char* after;     // the target's bytes afterwards (null: absent)
  } cases[] = {
      {"copied", nullptr, 0, true, true, "new definition"},
      {"kept on No", "old definition", kIDNO, true, false, "old definition"},
      {"replaced on Yes", "old definition", kIDYES, true, true, "new definition"},
      {"a failed copy keeps the old file", "old definition", kIDYES, false, false, "old definition"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MachineCalls().clear();
    std::filesystem::remove(target);
    if (c.existing) std::ofstream(target, std::ios::binary) << c.existing;
    if (!c.sourceThere) std::filesystem::remove(source);
    else Write("mill.mtk", Bytes("new definition"));
    if (c.answer) OSKQueueMessageBoxAnswer(c.answer);
    EXPECT_EQ(RestateMachineDefinitionFile(source.c_str()), c.result);
    EXPECT_EQ(read(target), std::string(c.after));
    EXPECT_EQ(leftovers(), 0u);
    const std::vector<std::string> made = {"list", "mill.mtk"};
    EXPECT_EQ(MachineCalls(), c.result ? made : std::vector<std::string>());
  }
  // A file already in the folder is not copied onto itself, and still made current.
  MachineCalls().clear();
  OSKClearMessageBoxLog();
  EXPECT_TRUE(RestateMachineDefinitionFile(target.c_str()));
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  EXPECT_EQ(read(target), "old definition");
  EXPECT_EQ(MachineCalls(), (std::vector<std::string>{"list", "mill.mtk"}));
  qv_RemoveNamedCallback("cbMachineManagerRestateMTK");
  SetMachineFileHooks(MachineFileHooks{});
}

std::vector<bool>& HoleImportOptions() {
  static std::vector<bool> set;
  return set;
}
// What the hole-import option was when a handler ran: its value, or none set (-1).
int32_t gOptionWhenHandlerRan = -2;
int32_t RecordingPointsHandler(const char*) {
  gOptionWhenHandlerRan = HoleImportOptions().empty() ? -1 : int32_t(HoleImportOptions().back());
  return 0;
}

// The Import command tells a hole import that it may replace the part's holes only when the part
// has no solid they could have been recognised on. A handler that fills a part sets the option
// before it runs; one that only reads into the open part sets it when the part has no solids and
// leaves it alone otherwise.
TEST_F(ImportCommandTest, TheHoleImportOptionFollowsWhetherThePartHasSolids) {
  SetHoleImportOptionProc([](bool on) { HoleImportOptions().push_back(on); });
  AddImportFilterEntry("Points", "pts", RecordingPointsHandler, -1, nullptr, 0);
  AddImportFilterEntry("Hole table", "hpt", RecordingPointsHandler, -1, nullptr, 1);
  const std::string intoOpen = Write("holes.pts", Bytes("1 2 3\n"));
  const std::string fills = Write("holes.hpt", Bytes("1 2 3\n"));
  struct Case {
    bool withSolid;
    std::vector<bool> command;  // what the Import command set
    int32_t intoOpen, fills;    // the option when each handler ran
  } cases[] = {{false, {true}, 1, 1}, {true, {false}, -1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.withSolid);
    if (c.withSolid) ASSERT_GT(AddBlock("target"), 0);
    ASSERT_EQ(!Live().empty(), c.withSolid);
    HoleImportOptions().clear();
    QueueFileDialogModuleAnswer(kKvAnswerCancel, "", "");
    DoImportCommand();
    EXPECT_EQ(HoleImportOptions(), c.command);
    // A script answers the solid options of the handler that fills a part.
    SetScriptRunning(true);
    for (const auto& [path, want] : {std::pair{intoOpen, c.intoOpen}, std::pair{fills, c.fills}}) {
      SCOPED_TRACE(path);
      HoleImportOptions().clear();
      gOptionWhenHandlerRan = -2;
      EXPECT_EQ(ImportFileByPath(path.c_str()), 0);
      EXPECT_EQ(gOptionWhenHandlerRan, want);
    }
    SetScriptRunning(false);
  }
  SetHoleImportOptionProc(nullptr);
  ClearFileFilters();
}

}  // namespace
