// The Export command driven through the headless file-dialog module for every position of its
// filter list: the list itself, the kind each position runs with its journal line and usage
// row, the formats this system cannot write (an alert, no file), our body file read back by
// the modeller, the STL files, the writers above this layer, export handlers, the remembered
// filter index, the part file itself as target, and kind 2 under the modifier keys.
#include "solids/exchange/export_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "document/part_io.h"
#include "document/partio/file_dialogs.h"
#include "document/partio/part_document.h"
#include "platform/events.h"
#include "platform/os.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"
#include "services/res_access.h"
#include "services/usage_stats.h"
#include "solids/selection/solid_list.h"
#include "solids/tests/table/table_fixture.h"

namespace {

// One call of the journal hook: the command word, the file name and the kind of export.
struct JournalLine {
  std::string what, name;
  int32_t kind;
};
// The recorders are function-level statics because the hooks, writers and handlers below are plain
// functions or lambdas without captures and cannot reach the fixture. They outlive a test and so
// must be cleared before use.
std::vector<JournalLine>& Journal() {
  static std::vector<JournalLine> lines;
  return lines;
}
std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}
std::vector<std::string>& UsageRows() {
  static std::vector<std::string> rows;
  return rows;
}
// Joins the three values into one string, such as \"5|.out|0\", so that a whole row can be
// compared at once.
void UsageRecorder(int16_t category, const char* name, const char* value) {
  UsageRows().push_back(std::to_string(category) + "|" + name + "|" + value);
}
// Leaves its argument as it was given; it exists so that the lookup of the consent function finds
// something.
void UsageConsent(int32_t*) {}

// Each value of Kind makes a separate function with its own address, so the record shows which
// registered writer was called. It writes no file and reports success.
template <int Kind>
bool FakeWriter(const char* path) {
  Calls().push_back("kind " + std::to_string(Kind) + ":" + path);
  return true;
}
// The counterpart for added filter entries. Here success is 0 and not true.
template <int Handler>
int32_t FakeHandler(const char* path) {
  Calls().push_back("handler " + std::to_string(Handler) + ":" + path);
  return 0;
}

bool Exists(const std::string& path) { return std::filesystem::exists(path); }
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Puts recorders in place of the journal, the usage rows and the three writers, and answers the
// file dialog from a queue, so a test can run the whole command and read what it did.
class ExportCommandTest : public solidtest::SolidTableTest {
 protected:
  void SetUp() override {
    solidtest::SolidTableTest::SetUp();
    if (HasFatalFailure()) return;
    savedLang_ = refnums.lumStrRefNum;
#ifdef KV_LANGUAGE_FILE
    lang_ = openresfile(KV_LANGUAGE_FILE, fsRdPerm);
    ASSERT_GT(lang_, 0) << KV_LANGUAGE_FILE;
    refnums.lumStrRefNum = lang_;
#endif
    // The export kind and the remembered filter index outlast a command, and the first test
    // depends on starting without a remembered index.
    ResetExportCommandState();
    Journal().clear();
    Calls().clear();
    UsageRows().clear();
    // The three slots are emptied and then filled with recorders, whose numbers 0, 1 and 2 are the
    // kinds they stand for.
    for (int16_t k = 0; k < 3; ++k) SetExportWriter(k, nullptr);
    SetExportWriter(kExportIges, FakeWriter<0>);
    SetExportWriter(kExportDxf, FakeWriter<1>);
    SetExportWriter(kExportPointText, FakeWriter<2>);
    // Works on a copy of the present hooks and replaces only the journal, so the other hooks go on
    // working. The untouched set is kept for the tear-down.
    PartDocHooks hooks = GetPartDocHooks();
    savedHooks_ = hooks;
    hooks.journal = [](const char* what, ConstStr255Param name, int16_t, int32_t kind) {
      Journal().push_back({what, parttest::CountedText(name), kind});
    };
    SetPartDocHooks(hooks);
    UsageStatsHooks usage;
    // Answers a lookup by name: the two usage functions are handed out with result 0, other names
    // get -1.
    usage.getNamedCallback = [](const char* n, void** proc) {
      if (std::strcmp(n, "QVUserStatsUI") == 0) *proc = reinterpret_cast<void*>(UsageConsent);
      else if (std::strcmp(n, "QVUserStats") == 0) *proc = reinterpret_cast<void*>(UsageRecorder);
      else return int32_t(-1);
      return int32_t(0);
    };
    // The hooks and the variable are set before the statistics are initialised, so that both are
    // in place when the initialisation runs.
    SetUsageStatsHooks(usage);
    ::setenv("QV_RECORD_DONT_SEND_AUS", "1", 1);
    InitUsageStatistics();
    OSKClearMessageBoxLog();
    // The exports go into a folder of their own, which must exist before a writer opens a file in
    // it.
    std::filesystem::create_directories(Folder());
#ifdef KV_FILE_DIALOG_MODULE
    ASSERT_EQ(LoadFileDialogModuleFrom(KV_FILE_DIALOG_MODULE), 0);
#endif
  }
  // Undoes the set-up, including the modifier keys and filter entries a test may have added, and
  // restores the saved hooks before the base fixture closes down.
  void TearDown() override {
    ClearFileDialogModuleAnswers();
    UnloadFileDialogModule();
    ClearFileFilters();
    SetKeyModifiers(0);
    ::unsetenv("QV_RECORD_DONT_SEND_AUS");
    ResetUsageStatistics();
    SetUsageStatsHooks({});
    SetPartDocHooks(savedHooks_);
    for (int16_t k = 0; k < 3; ++k) SetExportWriter(k, nullptr);
    GetSolidSelectList().ClearQuiet();
    if (lang_ > 0) CloseResFile(lang_);
    refnums.lumStrRefNum = savedLang_;
    solidtest::SolidTableTest::TearDown();
  }
  std::string Folder() const { return dir_ + "out/"; }
  // One Export with the dialog's answer: the name chosen under the filter position.
  void ExportAs(const char* name, int32_t position) {
    // The records are cleared for each export, so the checks that follow see one command and can
    // compare whole lists.
    Journal().clear();
    Calls().clear();
    UsageRows().clear();
    OSKClearMessageBoxLog();
    // Queued before the command starts, since the command asks for the answer while it runs.
    QueueFileDialogModuleAnswer(kKvAnswerChoose, Folder().c_str(), name, position);
    DoExportCommand();
  }
  // Gives the test one selected block named \"blk\", the solid whose name and size the output is
  // checked for.
  static void ListBlock() {
    const int32_t s = AddBlock("blk");
    GetSolidSelectList().AddBody(s, false);
  }
  int16_t lang_ = -1, savedLang_ = -1;
  PartDocHooks savedHooks_;
};

TEST(ExportKindsTest, SchemaAndSatVersionsByKind) {
  // At most one of the two versions is set in a row; 0 means the kind has no version of that sort.
  // Kind 18, for example, has schema 190 and no SAT version, and kind 38 has SAT version 24 and no
  // schema. Kind -1 lies outside the table and gives 0 for both.
  struct Case {
    int16_t kind;
    int32_t schema, sat;
  } cases[] = {{0, 0, 0},    {3, 0, 0},    {4, 80, 0},   {5, 0, 0},    {8, 90, 0},
               {18, 190, 0}, {19, 240, 0}, {20, 270, 0}, {21, 0, 6},   {23, 0, 8},
               {24, 0, 10},  {38, 0, 24},  {39, 0, 0},   {-1, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(ExportBodyFileVersion(c.kind), c.schema) << c.kind;
    EXPECT_EQ(ExportSatVersion(c.kind), c.sat) << c.kind;
  }
  // No kind means SAT version 9; every body-file kind of the table has its own schema.
  for (int16_t k = 0; k < kExportKindCount; ++k) EXPECT_NE(ExportSatVersion(k), 9) << k;
}

// Kinds count from 0 and filter positions from 1. The test shows that the two match one to one:
// each kind has a position in range, the lookup leads back to the kind, and no position is used
// twice or left out.
TEST(ExportKindsTest, FilterPositionsCoverEveryKindOnce) {
  std::string list;
  int16_t positions[kExportKindCount];
  EXPECT_EQ(BuildExportFilterList(list, positions), 0);
  // One element more than there are kinds, so that a position can be used as an index directly;
  // element 0 stays unused.
  std::vector<int> seen(kExportKindCount + 1, 0);
  for (int16_t k = 0; k < kExportKindCount; ++k) {
    ASSERT_GE(positions[k], 1);
    ASSERT_LE(positions[k], kExportKindCount);
    ++seen[size_t(positions[k])];
    EXPECT_EQ(ExportKindAtPosition(positions, positions[k]), k);
  }
  for (int p = 1; p <= kExportKindCount; ++p) EXPECT_EQ(seen[size_t(p)], 1) << p;
  // Spot checks of the order, which the one-to-one test alone would not fix: position 1 is kind 5
  // and position 21 is kind 0.
  const struct {
    int32_t position;
    int16_t kind;
  } fixed[] = {{1, 5}, {2, 21}, {5, 24}, {19, 38}, {20, 1}, {21, 0}, {22, 3}, {23, 4},
               {24, 8}, {36, 20}, {37, 2}, {38, 6}, {39, 7}};
  for (const auto& f : fixed) EXPECT_EQ(ExportKindAtPosition(positions, f.position), f.kind) << f.position;
  // The kinds end at position 39. A position beyond them falls back to kind 0.
  EXPECT_EQ(ExportKindAtPosition(positions, 40), 0);
}

// The dialog is cancelled, so the test sees only what the command offered: the preselected entry,
// the title, the default name and the complete filter list with one added handler at its end.
TEST_F(ExportCommandTest, FirstExportPreselectsIgesAndTheListHasEveryEntry) {
  AddExportFilterEntry("Mesh writer", "msh obj", FakeHandler<0>);
  QueueFileDialogModuleAnswer(kKvAnswerCancel, "", "");
  DoExportCommand();
  const ExportDialogState& d = LastExportDialogState();
  // Position 21 is IGES, the choice when no earlier index is remembered.
  EXPECT_EQ(d.preselected, 21);
  EXPECT_EQ(d.title, "Export");
  EXPECT_EQ(d.defaultName, "solids");
  EXPECT_EQ(d.handlers, 1);
  // Display text and pattern per entry, '|' after each.
  std::vector<std::string> parts;
  size_t at = 0;
  // Cuts the list at each bar. The end of the string or a zero character ends the list.
  while (at < d.filters.size() && d.filters[at] != '\0') {
    const size_t bar = d.filters.find('|', at);
    ASSERT_NE(bar, std::string::npos);
    parts.push_back(d.filters.substr(at, bar - at));
    at = bar + 1;
  }
  // 39 kinds and one handler make 40 entries of two strings each, 80 in all.
  ASSERT_EQ(parts.size(), 2u * 40u);
  const struct {
    int32_t position;
    const char* display;
    const char* pattern;
  } entries[] = {{1, "SAT (current version) (*.sat)", "*.sat"},
                 {5, "SAT version 10 (*.sat)", "*.sat"},
                 {20, "DXF (*.dxf)", "*.dxf"},
                 {21, "IGES (*.igs)", "*.igs"},
                 {22, "Korvanex body file (*.x_t)", "*.x_t"},
                 {36, "Body file, schema 27.0 (*.x_t)", "*.x_t"},
                 {37, "Point text (*.txt)", "*.txt"},
                 {38, "STL text (*.stl)", "*.stl"},
                 {39, "STL binary (*.stl)", "*.stl"},
                 {40, "Mesh writer (*.msh;*.obj)", "*.msh;*.obj"}};
  // Entry n has its display text at 2 * (n - 1) and its pattern just after it: position 21 is
  // found at 40 and 41. The handler's extensions \"msh obj\" come out as \"*.msh;*.obj\".
  for (const auto& e : entries) {
    EXPECT_EQ(parts[size_t(2 * (e.position - 1))], e.display) << e.position;
    EXPECT_EQ(parts[size_t(2 * (e.position - 1) + 1)], e.pattern) << e.position;
  }
  // Nothing was chosen: nothing written, nothing journalled, the index not remembered.
  EXPECT_TRUE(Journal().empty());
  EXPECT_EQ(GetRememberedExportFilterIndex(), -1);
}

// Runs each built-in position once with the same selected block. Journal, kind, remembered index
// and usage row are checked for all of them; after that the kinds part into those passed to a
// registered writer, those refused with an alert and those written here.
TEST_F(ExportCommandTest, EveryPositionRunsItsKind) {
  ListBlock();
  int16_t positions[kExportKindCount];
  std::string unused;
  BuildExportFilterList(unused, positions);
  for (int32_t position = 1; position <= kExportKindCount; ++position) {
    const int16_t kind = ExportKindAtPosition(positions, position);
    SCOPED_TRACE("position " + std::to_string(position) + ", kind " + std::to_string(kind));
    // The name differs for each position, so a file left by an earlier round cannot pass for this
    // one's.
    const std::string name = "p" + std::to_string(position) + ".out";
    const std::string path = Folder() + name;
    ExportAs(name.c_str(), position);
    ASSERT_EQ(Journal().size(), 1u);
    EXPECT_EQ(Journal()[0].what, "EXPORT_FILE");
    EXPECT_EQ(Journal()[0].name, name);
    EXPECT_EQ(Journal()[0].kind, kind);
    EXPECT_EQ(GetExportKind(), kind);
    EXPECT_EQ(GetRememberedExportFilterIndex(), position);
    EXPECT_EQ(UsageRows(), std::vector<std::string>{"5|.out|" + std::to_string(kind)});
    // Kinds 0 to 2 go to the recorders, which write nothing, so the call with the full path is the
    // only result to check.
    if (kind <= kExportPointText) {
      EXPECT_EQ(Calls(), std::vector<std::string>{"kind " + std::to_string(kind) + ":" + path});
      continue;
    }
    EXPECT_TRUE(Calls().empty());
    // Kinds 4, 5 and 8 to 38 are refused. That leaves 3, 6 and 7 as the kinds for which a file
    // must appear below.
    const bool foreign = kind == kExportBodyFile80 || kind == kExportSat || (kind >= 8 && kind <= 38);
    if (foreign) {
      EXPECT_FALSE(Exists(path));
      ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
      EXPECT_NE(OSKMessageBoxLog()[0].text.find("cannot be written on this system"), std::string::npos)
          << OSKMessageBoxLog()[0].text;
      continue;
    }
    ASSERT_TRUE(Exists(path));
    EXPECT_TRUE(OSKMessageBoxLog().empty());
    const std::string bytes = Slurp(path);
    if (kind == kExportBodyFile) {
      // The modeller reads our body file back: one block of the solid's volume.
      const int before = BiDatabaseCount();
      const CBiIds ids = BiDatabaseImport(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
      ASSERT_EQ(ids.size(), 1u);
      EXPECT_EQ(BiDatabaseCount(), before + 1);
      double v = 0;
      CBiBody(ids[0]).mass_props(1e-6, nullptr, &v, nullptr, nullptr);
      // The block has six cubic inches: 6 * 0.0254^3, about 9.83e-5 cubic metres.
      EXPECT_NEAR(v, 6 * std::pow(0.0254, 3), 1e-12);
      // The imported copy belongs to no solid, so the test destroys it and the database is left as
      // it was.
      BiBodyDestroy(ids[0]);
    } else if (kind == kExportStlText) {
      // The STL text begins with the name of the solid. Eleven characters are \"solid \", \"blk\"
      // and the two of the line end.
      EXPECT_EQ(bytes.substr(0, 11), "solid blk\r\n");
    } else {
      ASSERT_EQ(kind, kExportStlBinary);
      // Binary STL has an 80-byte header and a 4-byte count, then 50 bytes for each triangle. Six
      // sides of two triangles give 84 + 12 * 50 = 684 bytes.
      EXPECT_EQ(bytes.size(), 84u + 12u * 50u);
    }
  }
}

// A body file that cannot hold every chosen solid is not written, and says which solid and why.
TEST_F(ExportCommandTest, ABodyFileWithASolidThatCannotBePlacedIsRefusedByName) {
  const int32_t good = AddBlock("blk");
  const int32_t gone = AddBlock("lost");
  GetSolidSelectList().AddBody(good, false);
  GetSolidSelectList().AddBody(gone, false);
  // Only the body goes; the record of the solid stays in the table and in the selection, still
  // holding an id that leads nowhere.
  BiBodyDestroy(GetSolidBiId(gone));  // its body is no longer in the modeller
  const std::string path = Folder() + "both.kvbd";
  OSKClearMessageBoxLog();
  EXPECT_FALSE(ExportBodyFile(path.c_str(), 0, false, 0, 1));
  // One good solid is not enough for a partial file: nothing may be left at the path.
  EXPECT_FALSE(Exists(path));
  ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
  const std::string text = OSKMessageBoxLog()[0].text;
  EXPECT_NE(text.find("was not written"), std::string::npos) << text;
  // The alert has to name the solid at fault, so that the user can find it among those selected.
  EXPECT_NE(text.find("\"lost\""), std::string::npos) << text;
  EXPECT_NE(text.find("modeller error 5"), std::string::npos) << text;  // no such body
}

// Added entries follow the 39 kinds, so the three handlers sit at positions 40 to 42 in the order
// they were added. The usage row ends with the entry's text and extensions for a handler and with
// the number of the kind for a built-in one; a name without an extension is recorded as UNDEFINED.
TEST_F(ExportCommandTest, NamesHandlersAndTheRememberedIndex) {
  AddExportFilterEntry("First", "aa", FakeHandler<0>);
  AddExportFilterEntry("Second", "bb cc", FakeHandler<1>);
  AddExportFilterEntry("Third", "dd", FakeHandler<2>);
  const struct {
    int32_t position;
    const char* name;
    std::string call;
    std::string usage;
  } cases[] = {{40, "one.aa", "handler 0:", "5|.aa|First aa"},
               {41, "two", "handler 1:", "5|UNDEFINED|Second bb cc"},
               {42, "three.dd", "handler 2:", "5|.dd|Third dd"},
               {21, "plain", "kind 0:", "5|UNDEFINED|0"}};
  for (const auto& c : cases) {
    ExportAs(c.name, c.position);
    // The handler gets the folder and the name exactly as chosen: \"two\" arrives without an added
    // extension.
    EXPECT_EQ(Calls(), std::vector<std::string>{c.call + Folder() + c.name}) << c.position;
    EXPECT_EQ(UsageRows(), std::vector<std::string>{c.usage}) << c.position;
    // A handler's export is not a kind: no journal line of the dispatcher.
    EXPECT_EQ(Journal().size(), c.position < 40 ? 1u : 0u) << c.position;
    // The next Export preselects what was chosen.
    QueueFileDialogModuleAnswer(kKvAnswerCancel, "", "");
    // A cancelled dialog still shows what is preselected and does not change the remembered index
    // for the next round.
    DoExportCommand();
    EXPECT_EQ(LastExportDialogState().preselected, c.position);
  }
}

TEST_F(ExportCommandTest, PartFileItselfNoPartAndNoModule) {
  // The part file as target (names compared ignoring case): nothing written, nothing said.
  const std::string partFolder = dir_ + "parts/";
  // The same name as the open part but in capitals, which the command must still recognise as the
  // part file.
  QueueFileDialogModuleAnswer(kKvAnswerChoose, partFolder.c_str(), "SOLIDS.EKVX", 21);
  // Read before the command, for a byte by byte comparison afterwards.
  const std::string partBytes = Slurp(partFolder + "solids.ekvx");
  DoExportCommand();
  EXPECT_EQ(GetRememberedExportFilterIndex(), 21);  // the dialog did answer
  EXPECT_TRUE(Journal().empty());
  EXPECT_TRUE(Calls().empty());
  EXPECT_TRUE(UsageRows().empty());
  EXPECT_EQ(Slurp(partFolder + "solids.ekvx"), partBytes);
  // No module: the alert, no dialog.
  UnloadFileDialogModule();
  OSKClearMessageBoxLog();
  DoExportCommand();
  ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
  EXPECT_EQ(OSKMessageBoxLog()[0].text, "SYSTEM ERROR: PLEASE RE-INSTALL");
  // No part: the command does nothing at all.
  ClosePart(true, false);
  ASSERT_FALSE(rPart.open);
  OSKClearMessageBoxLog();
  DoExportCommand();
  EXPECT_TRUE(OSKMessageBoxLog().empty());
}

// Position 37 is point text, kind 2, and the keys held at the time decide what is written: no key
// calls the registered writer, shift makes a facet file, and option makes the strip dump. The last
// two bypass the writer and beep twice.
TEST_F(ExportCommandTest, PointTextKindUnderTheModifierKeys) {
  ListBlock();
  const struct {
    const char* what;
    EventModifiers keys;
    bool facetFile, dump, writer;
  } cases[] = {{"no key", 0, false, false, true},
               {"extend key (shift)", shiftKey, true, false, false},
               {"pick key (option)", optionKey, false, true, false}};
  for (const auto& c : cases) {
    SetKeyModifiers(c.keys);
    // The beep count runs on through the test, so the differences are taken from here.
    const int32_t beeps = GetSysBeepCount();
    ExportAs("pts.txt", 37);
    const std::string path = Folder() + "pts.txt";
    EXPECT_EQ(!Calls().empty(), c.writer) << c.what;
    const std::string bytes = Slurp(path);
    if (c.facetFile) {
      // The size follows from the block alone: 4 + 144 * 12 = 1732 bytes.
      ASSERT_EQ(bytes.size(), 4u + 144u * 12u) << c.what;
      EXPECT_EQ(GetSysBeepCount() - beeps, 2) << c.what;
    } else if (c.dump) {
      // Six strips of four vertices: "4" and eight lines each.
      EXPECT_EQ(bytes.substr(0, 3), "4\r\n") << c.what;
      // A strip takes one line for its count and two for each of its four vertices, nine in all,
      // so six strips give 54 lines.
      EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 6 * 9) << c.what;
      EXPECT_EQ(GetSysBeepCount() - beeps, 2) << c.what;
    } else {
      EXPECT_EQ(GetSysBeepCount(), beeps) << c.what;
    }
    // All three cases use the same name, so the file is removed to keep one case from reading what
    // another wrote.
    std::filesystem::remove(path);
  }
  // Nothing listed: the facet file is refused, and no beep.
  GetSolidSelectList().ClearQuiet();
  SetKeyModifiers(shiftKey);
  // Counted afresh, since the cases above have already beeped.
  const int32_t beeps = GetSysBeepCount();
  ExportAs("none.txt", 37);
  EXPECT_FALSE(Exists(Folder() + "none.txt"));
  EXPECT_EQ(GetSysBeepCount(), beeps);
}

// A script export chooses its solids itself. The stashed solid is selected beforehand to show that
// the old selection is replaced and that stashed solids are passed over.
TEST_F(ExportCommandTest, ScriptLinesExportTheShownSolids) {
  const int32_t shown = AddBlock("shown");
  const int32_t bagged = AddBlock("bagged");
  GetSolidRecPtr(bagged)->stashed = 1;
  GetSolidSelectList().AddBody(bagged, false);
  const std::string stl = Folder() + "s.stl";
  ExportFileFromScript(kExportStlText, stl.c_str());
  ASSERT_EQ(Journal().size(), 1u);
  EXPECT_EQ(Journal()[0].kind, kExportStlText);
  // The shown solid alone became the selection, and it is the one written.
  ASSERT_EQ(GetSolidSelectList().Count(kSolidListAny), 1);
  EXPECT_EQ(GetSolidSelectList().NthSolid(0), shown);
  // The name in the first line proves which solid was written: \"solid shown\" and the line end
  // make 13 characters.
  EXPECT_EQ(Slurp(stl).substr(0, 13), "solid shown\r\n");
  // A folder that does not exist, a kind above 38: nothing written.
  Journal().clear();
  // The path is turned down before the export is dispatched, so not even a journal line appears.
  ExportFileFromScript(kExportStlText, (dir_ + "no/such/s.stl").c_str());
  EXPECT_TRUE(Journal().empty());
  // An unknown kind goes one step further than a bad folder: it is journalled under its number,
  // but no writer takes it and no file is made.
  ExportFileFromScript(50, (Folder() + "k50.out").c_str());
  ASSERT_EQ(Journal().size(), 1u);
  EXPECT_EQ(Journal()[0].kind, 50);
  EXPECT_FALSE(Exists(Folder() + "k50.out"));
}

}  // namespace
