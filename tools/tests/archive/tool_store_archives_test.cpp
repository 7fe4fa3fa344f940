// The tool store's archives on their carriers: the part's 'tool' resources (with the keeping of
// unreadable ones), the default tools, tool list files, the secondary-instance text and the
// files for other programs.
#include "tools/archive/tool_store_archives.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/memory.h"
#include "platform/resources.h"
#include "services/res_access.h"
#include "tools/archive/tool_archive.h"
#include "tools/classes/lathe_tool.h"
#include "tools/classes/mill_tool.h"
#include "tools/holders/holder_database.h"
#include "tools/part/tool_list.h"
#include "tools/kinds/hole_tools.h"
#include "tools/kinds/lathe_kinds.h"
#include "tools/kinds/milling_cutters.h"
#include "services/qa_log.h"
#include "services/run_mode.h"
#include "tools/part/tool_marks.h"
#include "tools/part/tool_table.h"
#include "tools/tests/tool_test_support.h"

namespace {

using namespace QVTools;
using namespace tooltest;

constexpr ResType kTool = FourCC("tool");

class ToolStoreArchives : public ToolFilesTest {
 protected:
  void SetUp() override {
    ToolFilesTest::SetUp();
    doc_ = Open("part.rsc");
    defaults_ = Open("sysdef.rsc");
    refnums.docRefNum = doc_;
    refnums.defaultRefNum = defaults_;
  }

  template <typename T>
  T* Put(int32_t slot) {
    auto tool = std::make_shared<T>();
    PutToolAtSlot(slot, tool);
    return tool.get();
  }

  std::string ResBytes(int16_t file, int16_t id) {
    Handle h = nullptr;
    if (GetResFromFile(file, kTool, id, true, &h) != noErr || !h) return "<none>";
    std::string bytes(*h, GetHandleSize(h));
    ReleaseResource(h);
    return bytes;
  }

  void AddRes(int16_t file, int16_t id, const std::string& bytes) {
    Handle h = NewHandle(Size(bytes.size()));
    std::memcpy(*h, bytes.data(), bytes.size());
    ASSERT_EQ(AddResToFile(h, file, kTool, id, ""), noErr);
    UpdateResFile(file);
  }

  std::string OneToolBytes(const QV_MarskTool& tool, int32_t slot) {
    std::wstring text;
    std::string error;
    EXPECT_EQ(WriteToolArchive({{slot, &tool}}, text, error), 0) << error;
    return ToolTextToUtf8(text);
  }

  int16_t doc_ = -1;
  int16_t defaults_ = -1;
};

TEST_F(ToolStoreArchives, PartToolsGoOneResourcePerToolAndComeBack) {
  Put<QV_BallEndMill>(0)->SetComment(L"\u00d8 ball");
  Put<QV_Drill>(4);
  Put<QV_GrooveLT>(9);
  SavePartTools();
  ASSERT_EQ(CountResInFile(doc_, kTool), 3);
  const std::string first = ResBytes(doc_, 0);
  EXPECT_NE(first.find("<first>0</first>"), std::string::npos);
  EXPECT_NE(first.find("\xC3\x98 ball"), std::string::npos);
  EXPECT_NE(ResBytes(doc_, 1).find("<first>4</first>"), std::string::npos);
  EXPECT_NE(ResBytes(doc_, 2).find("<first>9</first>"), std::string::npos);
  EXPECT_NE(ResBytes(doc_, 2).find("<count>1</count>"), std::string::npos);

  ClearPartTools();
  ASSERT_TRUE(LoadPartTools());
  EXPECT_EQ(GetPartToolSlots(), (std::vector<int32_t>{0, 4, 9}));
  for (int32_t slot : {0, 4, 9}) EXPECT_EQ(GetToolFromIndex(slot)->GetCellIndex(), slot);
  EXPECT_NE(dynamic_cast<QV_GrooveLT*>(GetToolFromIndex(9)), nullptr);
  EXPECT_EQ(GetToolFromIndex(0)->GetComment(), L"\u00d8 ball");
}

TEST_F(ToolStoreArchives, ASaveThatCannotWriteATextKeepsTheOldResources) {
  Put<QV_Drill>(0);
  SavePartTools();
  const std::string before = ResBytes(doc_, 0);
  Put<QV_Tap>(1);
  Put<FlatEndMill>(2);  // a class the archives do not know: its text cannot be written
  SavePartTools();
  ASSERT_EQ(CountResInFile(doc_, kTool), 1);
  EXPECT_EQ(ResBytes(doc_, 0), before);
}

TEST_F(ToolStoreArchives, NoResourcesIsAnEmptyStore) {
  Put<QV_Drill>(3);
  EXPECT_TRUE(LoadPartTools());
  EXPECT_TRUE(GetPartToolSlots().empty());
}

TEST_F(ToolStoreArchives, LaterResourceWinsASharedSlot) {
  QV_Drill drill;
  QV_Tap tap;
  AddRes(doc_, 0, OneToolBytes(drill, 2));
  AddRes(doc_, 1, OneToolBytes(tap, 2));
  ASSERT_TRUE(LoadPartTools());
  EXPECT_NE(dynamic_cast<QV_Tap*>(GetToolFromIndex(2)), nullptr);
}

TEST_F(ToolStoreArchives, AnUnreadableResourceIsKeptThroughASave) {
  QV_Drill drill;
  QV_Tap tap;
  const std::string broken = OneToolBytes(drill, 4).substr(0, 300);
  AddRes(doc_, 0, OneToolBytes(drill, 0));
  AddRes(doc_, 1, broken);
  AddRes(doc_, 2, OneToolBytes(tap, 9));
  EXPECT_FALSE(LoadPartTools());
  EXPECT_EQ(GetPartToolSlots(), (std::vector<int32_t>{0, 9}));

  // A used table entry whose cell has no tool may be the unreadable tool's: not handed out.
  SetToolStatus(3, 2);
  ASSERT_EQ(GetToolCellIndex(3), 0);
  RemoveToolAtSlot(0);
  EXPECT_EQ(FindFreeToolSlot(), 1);

  SavePartTools();
  ASSERT_EQ(CountResInFile(doc_, kTool), 2);
  EXPECT_EQ(ResBytes(doc_, 0), broken);
  EXPECT_NE(ResBytes(doc_, 1).find("<first>9</first>"), std::string::npos);

  EXPECT_FALSE(LoadPartTools());
  EXPECT_EQ(GetPartToolSlots(), (std::vector<int32_t>{9}));
  ClearPartTools();
  EXPECT_TRUE(GetUnreadableToolResources().empty());
}

// A resource past the archive's size cap is not converted (the reader's memory stays bounded) and
// is kept byte for byte like any other unreadable one.
TEST_F(ToolStoreArchives, AResourceLargerThanTheArchiveCapIsKeptUnreadThroughASave) {
  QV_Drill drill;
  QV_Tap tap;
  std::string big = OneToolBytes(drill, 4);
  big.insert(big.find("<comment>") + 9, kMaxToolArchiveBytes + 1 - big.size(), 'c');
  AddRes(doc_, 0, big);
  AddRes(doc_, 1, OneToolBytes(tap, 9));
  EXPECT_FALSE(LoadPartTools());
  EXPECT_EQ(GetPartToolSlots(), (std::vector<int32_t>{9}));
  SavePartTools();
  ASSERT_EQ(CountResInFile(doc_, kTool), 2);
  EXPECT_TRUE(ResBytes(doc_, 0) == big);  // compared without printing 16 MB
  ClearPartTools();
}

TEST_F(ToolStoreArchives, EmptyDefaultsFileBuildsTheDefaults) {
  LoadDefaultTools();
  auto* millInch = GetMillTool(GetDefaultMillTool(true));
  auto* millMetric = GetMillTool(GetDefaultMillTool(false));
  ASSERT_NE(dynamic_cast<QV_RoughEndMill*>(millInch), nullptr);
  ASSERT_NE(dynamic_cast<QV_RoughEndMill*>(millMetric), nullptr);
  EXPECT_EQ(millInch->GetRad(false), 0.25);
  EXPECT_EQ(millInch->GetUnits(), 1);
  EXPECT_EQ(millMetric->GetRad(false), 6.35);
  EXPECT_EQ(millMetric->GetUnits(), 0);
  auto* latheInch = dynamic_cast<QV_80DiamondCLT*>(GetDefaultLatheTool(true));
  auto* latheMetric = dynamic_cast<QV_80DiamondCLT*>(GetDefaultLatheTool(false));
  ASSERT_NE(latheInch, nullptr);
  ASSERT_NE(latheMetric, nullptr);
  EXPECT_EQ(latheInch->GetSize(false), 0.5);
  EXPECT_EQ(latheMetric->GetSize(false), 6.35);
  for (QV_LatheTool* lathe : {static_cast<QV_LatheTool*>(latheInch), static_cast<QV_LatheTool*>(latheMetric)}) {
    EXPECT_EQ(lathe->GetHolderID(), -1.0);
    EXPECT_EQ(lathe->GetStickOutLen(false), 0.0);
    EXPECT_EQ(lathe->GetHolderDataShankSize(false), 0.0);
    EXPECT_EQ(lathe->GetHolderDataFDim(false), 0.0);
  }
  EXPECT_GT(HolderDBAlertCount(), 0);
}

TEST_F(ToolStoreArchives, DefaultsComeBackFromTheDefaultsFile) {
  QV_BallEndMill ball;
  ball.SetUnits(0);
  ball.SetRad(5.0);
  WriteDefaultTool(&ball, 100);
  const std::string bytes = ResBytes(defaults_, 100);
  EXPECT_EQ(bytes.rfind("<ptr class_id=\"0\" class_name=\"QV_BallEndMill\"", 0), 0u);
  EXPECT_EQ(bytes.back(), '\n');
  std::unique_ptr<QV_MarskTool> read(ReadDefaultTool(100));
  ASSERT_NE(dynamic_cast<QV_BallEndMill*>(read.get()), nullptr);
  EXPECT_EQ(GetMillTool(read.get())->GetRad(false), 5.0);
  EXPECT_EQ(ReadDefaultTool(101), nullptr);

  LoadDefaultTools();
  EXPECT_EQ(GetMillTool(GetDefaultMillTool(false))->GetRad(false), 5.0);
  EXPECT_EQ(GetMillTool(GetDefaultMillTool(true))->GetRad(false), 0.25);
}

TEST_F(ToolStoreArchives, LastMetricBallEndMillBecomesTool100) {
  SetPart(true, false);
  ASSERT_EQ(CreateMarskTool(1, ToolType(2), "", nullptr), 0);
  QV_MarskTool* ball = GetTool(1);
  ball->SetUnits(0);
  ball->SetAttIndex(5);
  SaveLastUsedAsDefault();
  std::unique_ptr<QV_MarskTool> read(ReadDefaultTool(100));
  ASSERT_NE(dynamic_cast<QV_BallEndMill*>(read.get()), nullptr);
  EXPECT_EQ(read->GetAttIndex(), -1);
  EXPECT_NE(dynamic_cast<QV_BallEndMill*>(GetDefaultMillTool(false)), nullptr);
  EXPECT_EQ(ResBytes(defaults_, 0), "<none>");
}

TEST_F(ToolStoreArchives, ToolListFileAndSecondaryInstanceText) {
  Put<QV_Drill>(1)->SetComment(L"\u4e2d");
  Put<QV_UtilLT>(5);
  const int32_t slots[] = {5, 7};
  EXPECT_EQ(SaveToolsToResFile(defaults_, slots, 2), 0);
  const std::string list = ResBytes(defaults_, 0);
  EXPECT_NE(list.find("<count>1</count>"), std::string::npos);
  EXPECT_NE(list.find("<first>5</first>"), std::string::npos);
  EXPECT_EQ(SaveToolsToResFile(-1, slots, 2), 1);

  Handle h = nullptr;
  ASSERT_TRUE(ExportToolsText(&h));
  ASSERT_TRUE(ImportLoadedTools(h));
  DisposeHandle(h);
  ASSERT_NE(GetLoadedTool(1), nullptr);
  EXPECT_EQ(GetLoadedTool(1)->GetComment(), L"\u4e2d");
  EXPECT_NE(dynamic_cast<QV_UtilLT*>(GetLoadedTool(5)), nullptr);

  Handle bad = NewHandle(5);
  std::memcpy(*bad, "<temp", 5);
  EXPECT_FALSE(ImportLoadedTools(bad));
  DisposeHandle(bad);
  EXPECT_NE(GetLoadedTool(1), nullptr);
}

TEST_F(ToolStoreArchives, ToolOutputFilesGoToTheFolder) {
  Put<QV_Drill>(2)->SetComment(L"\u00e9");
  Put<QV_Reamer>(6);
  const auto cwd = std::filesystem::current_path();
  SaveToolsToXMLFiles(dir_.c_str());
  EXPECT_EQ(std::filesystem::current_path(), cwd);
  std::ifstream f0(dir_ + "/tool_output0.xml", std::ios::binary);
  std::stringstream s0;
  s0 << f0.rdbuf();
  EXPECT_NE(s0.str().find("<first>2</first>"), std::string::npos);
  EXPECT_NE(s0.str().find("<comment>\xE9</comment>"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/tool_output1.xml"));
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/tool_output2.xml"));

  // A character above 8 bits has no byte there: that file is not written.
  GetToolFromIndex(6)->SetComment(L"\u4e2d");
  std::filesystem::remove(dir_ + "/tool_output1.xml");
  SaveToolsToXMLFiles(dir_.c_str());
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/tool_output1.xml"));
}

}  // namespace

namespace {

TEST_F(ToolStoreArchives, AToolOfAnotherPartIsCopiedToTheFirstFreeNumber) {
  // The other part: a drill in cell 4 under tool number 7.
  const int16_t source = Open("source.rsc");
  refnums.docRefNum = source;
  Put<QV_Drill>(4)->SetComment(L"from the library");
  SavePartTools();
  ClearPartTools();
  refnums.docRefNum = doc_;
  std::vector<uint8_t> list(2 * 10, 0);
  const uint16_t entry = uint16_t((2u << 14) | 4u);
  list[14] = uint8_t(entry & 0xFF);
  list[15] = uint8_t(entry >> 8);
  // A dead entry, pointing at a cell the file does not hold.
  list[16] = uint8_t(9);
  list[17] = uint8_t(2u << 6);

  bool added = true;
  EXPECT_EQ(ImportToolFromPart(source, list, 3, &added), 0) << "no tool under number 3";
  EXPECT_FALSE(added);
  EXPECT_EQ(ImportToolFromPart(source, list, 8, &added), 0) << "its cell is not in the file";
  EXPECT_EQ(ImportToolFromPart(source, list, 12, &added), 0) << "past the list";

  const int16_t made = ImportToolFromPart(source, list, 7, &added);
  ASSERT_GT(made, 0);
  EXPECT_TRUE(added);
  EXPECT_EQ(GetToolTableStatus(made), 2);
  const QV_MarskTool* copy = GetTool(made);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(dynamic_cast<const QV_Drill*>(copy), nullptr);
  EXPECT_EQ(copy->GetComment(), L"from the library");
  // A second import makes a second tool: matching tools of the part is not done here.
  const int16_t again = ImportToolFromPart(source, list, 7, &added);
  EXPECT_GT(again, made);
}

// The other part of the numbering tests: a drill in cell 4 under tool number 7.
class ImportNumbers : public ToolStoreArchives {
 protected:
  void SetUp() override {
    ToolStoreArchives::SetUp();
    source_ = Open("source.rsc");
    refnums.docRefNum = source_;
    Put<QV_Drill>(4);
    SavePartTools();
    ClearPartTools();
    refnums.docRefNum = doc_;
    list_.assign(2 * 10, 0);
    const uint16_t entry = uint16_t((2u << 14) | 4u);
    list_[14] = uint8_t(entry & 0xFF);
    list_[15] = uint8_t(entry >> 8);
    ClearToolMarks();
  }
  void TearDown() override {
    ClearToolMarks();
    SetScriptRunning(false);
    ToolStoreArchives::TearDown();
  }
  int16_t Import(bool keep, bool* added) { return ImportToolFromPart(source_, list_, 7, added, keep); }
  int16_t source_ = -1;
  std::vector<uint8_t> list_;
};

TEST_F(ImportNumbers, KeptNumbersAreTakenWhereFreeAndElseTheNextFreeOne) {
  struct Case {
    std::vector<int32_t> used;
    bool keep;
    int16_t want;
  } cases[] = {
      {{}, true, 7},
      {{}, false, 1},
      {{7, 8}, true, 9},
      {{1, 2}, false, 3},
  };
  for (const Case& c : cases) {
    ResetToolTable();
    ClearToolMarks();
    for (int32_t n : c.used) SetToolStatus(n, 2);
    bool added = false;
    EXPECT_EQ(Import(c.keep, &added), c.want) << c.keep << " " << c.used.size();
    EXPECT_TRUE(added);
    EXPECT_EQ(GetToolMark(c.want), kToolMarkImported);  // placed by this run
  }
  // With everything from 7 up in use a kept number wraps round to the free ones below.
  ResetToolTable();
  for (int32_t n = 1; n <= 999; ++n)
    if (n != 5) SetToolStatus(n, 2);
  bool added = false;
  EXPECT_EQ(Import(true, &added), 5);
}

TEST_F(ImportNumbers, AFullPartTakesNothingAndSaysSoOncePerRun) {
  const std::string log = dir_ + "/qa.log";
  qv_Log_FilePath(log.c_str());
  SetScriptRunning(true);  // alerts go to the log, where they are counted
  ResetToolTable();
  for (int32_t n = 1; n <= 999; ++n) SetToolStatus(n, 2);
  const std::vector<uint16_t> before = CopyToolCellList();
  const int32_t errors = qv_Log_GetErrorCount();
  for (bool keep : {true, false, true}) {
    bool added = true;
    EXPECT_EQ(Import(keep, &added), 0);
    EXPECT_FALSE(added);
  }
  EXPECT_EQ(qv_Log_GetErrorCount(), errors + 1);
  EXPECT_EQ(CopyToolCellList(), before);  // no tool replaced
  // The next run says it again.
  ClearToolMarks();
  bool added = true;
  EXPECT_EQ(Import(false, &added), 0);
  EXPECT_EQ(qv_Log_GetErrorCount(), errors + 2);
}

// What a new tool keeps of the incoming one besides its kind and dimensions, and that the tool
// list shows it chosen. The incoming tool lies in cell 4 of the other part, under number 7.
class ImportTakeOvers : public ToolStoreArchives {
 protected:
  void SetUp() override {
    ToolStoreArchives::SetUp();
    source_ = Open("source.rsc");
    list_.assign(2 * 10, 0);
    const uint16_t entry = uint16_t((2u << 14) | 4u);
    list_[14] = uint8_t(entry & 0xFF);
    list_[15] = uint8_t(entry >> 8);
    ClearToolMarks();
  }
  void TearDown() override {
    ClearToolMarks();
    if (!dbFolder_.empty()) {
      CloseHolderDatabase(GetHolderDatabase());
      std::filesystem::remove_all(dbFolder_);
    }
    ToolStoreArchives::TearDown();
  }
  // The other part's tool, as its store writes it.
  void Offer(std::shared_ptr<QV_MarskTool> tool) {
    refnums.docRefNum = source_;
    PutToolAtSlot(4, std::move(tool));
    SavePartTools();
    ClearPartTools();
    refnums.docRefNum = doc_;
  }
  static std::shared_ptr<QV_MarskTool> Make(int32_t kind) {
    return std::shared_ptr<QV_MarskTool>(CreateToolOfKind(ToolType(kind), "", nullptr));
  }
  int16_t Import(bool match = false) {
    bool added = false;
    return ImportToolFromPart(source_, list_, 7, &added, false, match, true);
  }
  void OpenDatabase(const std::string& text) {
    dbFolder_ = ::testing::TempDir() + "kv_takeover_" + std::to_string(::getpid()) + "/";
    std::filesystem::create_directories(dbFolder_);
    std::ofstream(dbFolder_ + "tapdata.sdf") << text;
    OpenHolderDatabaseFrom(GetHolderDatabase(), KV_HOLDER_DB_MODULE, dbFolder_);
  }
  int16_t source_ = -1;
  std::vector<uint8_t> list_;
  std::string dbFolder_;
};

TEST_F(ImportTakeOvers, TheNewToolIsTheOneChosenInTheToolList) {
  auto drill = Make(6);
  Offer(drill);
  ASSERT_EQ(CreateMarskTool(1, ToolType(0), "", nullptr), 0);  // a tool of the part, not chosen
  SetToolSelected(1, false);
  const int16_t made = Import();
  ASSERT_EQ(made, 2);
  EXPECT_TRUE(IsToolSelected(2));
  EXPECT_FALSE(IsToolSelected(1));
  // A part tool that stands for the incoming one is not a new tool: its choice stays as it was.
  SetToolSelected(2, false);
  ClearToolMarks();
  EXPECT_EQ(Import(true), 2);
  EXPECT_FALSE(IsToolSelected(2));
}

TEST_F(ImportTakeOvers, TheAnglesOfTheIncomingToolStay) {
  struct Case {
    int32_t kind;
    int32_t holderType;  // lathe holders only
    double angle;        // the insert angle of a lathe tool, the tip angle of a drill
  } cases[] = {
      {200, 2, 35},  // a holder of the tool's own: its insert angle
      {200, 3, 50},
      {6, -1, 135},
      {8, -1, 100},  // a spot drill is a drill
  };
  for (const Case& c : cases) {
    ResetToolTable();
    ClearToolMarks();
    auto tool = Make(c.kind);
    ASSERT_NE(tool, nullptr) << c.kind;
    if (auto* lathe = GetLatheTool(tool.get())) {
      lathe->SetHolderType(c.holderType);
      ASSERT_TRUE(lathe->SetInsertAngle(c.angle));
    } else {
      dynamic_cast<QV_Drill*>(tool.get())->SetTipAngle(c.angle);
    }
    Offer(tool);
    const int16_t made = Import();
    ASSERT_GT(made, 0) << c.kind;
    if (const QV_LatheTool* lathe = GetLatheTool(made)) {
      EXPECT_EQ(lathe->GetHolderType(), c.holderType) << c.kind;
      EXPECT_DOUBLE_EQ(lathe->GetInsertAngle(), c.angle) << c.kind;
    } else {
      const auto* drill = dynamic_cast<const QV_Drill*>(GetTool(made));
      ASSERT_NE(drill, nullptr) << c.kind;
      EXPECT_DOUBLE_EQ(drill->GetTipAngle(), c.angle) << c.kind;
    }
  }
}

// A mill tool on a database holder takes the holder as this machine's database has it: its
// outline and its holder offset, not the offset the other part had.
TEST_F(ImportTakeOvers, AMillToolOnADatabaseHolderTakesThisDatabasesRecord) {
  OpenDatabase(
      "KVHOLDERDB 1\n"
      "mill 102 0 0.125 0.625 in 1 1.25 1.5 0 0 2 0.5 1 0 0 inch collet\n");
  ASSERT_TRUE(IsHolderDBReady());
  InitBackendGaugeOffsets();
  auto tool = Make(1);
  auto* mill = GetMillTool(tool.get());
  ASSERT_NE(mill, nullptr);
  mill->SetUnits(kToolInch);
  mill->SetHolderType(0);
  mill->SetHolderID(102);
  mill->SetCustomHolderOffset(9.0);
  Offer(tool);
  const int16_t made = Import();
  ASSERT_GT(made, 0);
  // The holder's lengths, 3.5 in, and the gauge offset of back-end kind 8 (no machine).
  EXPECT_NEAR(GetTool(made)->GetCustomHolderOffset(false), 3.5 + GetBackendGaugeOffset(8), 1e-9);
  // A holder the database does not have leaves the tool as it came.
  ResetToolTable();
  ClearToolMarks();
  auto other = Make(1);
  GetMillTool(other.get())->SetHolderType(0);
  other->SetHolderID(555);
  other->SetCustomHolderOffset(9.0);
  Offer(other);
  const int16_t kept = Import();
  ASSERT_GT(kept, 0);
  EXPECT_DOUBLE_EQ(GetTool(kept)->GetCustomHolderOffset(false), 9.0);
}

// Without a database the tool keeps the holder it came with, and nobody is told once per tool.
TEST_F(ImportTakeOvers, WithoutADatabaseAMillToolKeepsItsHolderQuietly) {
  ASSERT_FALSE(IsHolderDBReady());
  auto tool = Make(1);
  GetMillTool(tool.get())->SetHolderType(0);
  tool->SetHolderID(102);
  tool->SetCustomHolderOffset(9.0);
  Offer(tool);
  const int32_t alerts = HolderDBAlertCount();
  const int16_t made = Import();
  ASSERT_GT(made, 0);
  EXPECT_DOUBLE_EQ(GetTool(made)->GetCustomHolderOffset(false), 9.0);
  EXPECT_EQ(GetTool(made)->GetHolderID(), 102);
  EXPECT_EQ(HolderDBAlertCount(), alerts);
}

}  // namespace
