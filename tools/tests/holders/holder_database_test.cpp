// The holder database: its text reader, our module loaded for real over a small database the
// test writes, the program's bridge over it, and a module whose answers cannot be believed.
#include "tools/holders/holder_database.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "services/log.h"
#include "tools/catalogue/insert_catalogue.h"
#include "tools/classes/tool_services.h"
#include "tools/holders/holder_db_text.h"
#include "tools/keys/tool_info_keys.h"
#include "tools/tests/tool_test_support.h"

namespace fs = std::filesystem;
using namespace tooltest;

namespace {

std::vector<std::string>& LogLines() {
  static std::vector<std::string> lines;
  return lines;
}
void Sink(bool debug, const std::string& line) {
  if (!debug) LogLines().push_back(line);
}
// Packed records' fields are compared as copies, never bound by reference.
template <typename T>
T V(T v) {
  return v;
}
bool Logged(const std::string& part) {
  for (const auto& l : LogLines()) {
    if (l.find(part) != std::string::npos) return true;
  }
  return false;
}

// Two mill holders (one in each unit system), back-end 8, two lathe holders, two inserts.
const char* kSmallDb =
    "# a comment\n"
    "KVHOLDERDB 1\n"
    "mill 100 0 3 16 mm 40 40 63 0 0 50 10 20 0 0 ER25|collet\n"
    "mill 102 0 0.125 0.625 in 1 1.25 1.5 0 0 2 0.5 1 0 0 inch collet\n"
    "mill 110 1 22 22 mm 40 40 63 0 0 50 10 20 0 0 arbor\n"
    "backend 8 in 1.75 2.5 0 0 0 0.5 0.25 0 0 0 0 0 0 0\n"
    "lathe 1001 0 0 7,11 1 0 0.03 1.25 3 6 5 1 10 -1 0.75 1 55 1 0 11 4 "
    "0 0 0 6 0 0 6 1 0 0 1 0 LH-1\n"
    "lathe 1002 0 0 11 1.25 0 0 0 0 8 0 0 0 1 0.5 0 0 0 1 12 0 LH-2\n"
    "insert 200 0 0 0 0 0 0 0 0 0 0 0 0 0.5 0 0.5 0.03 0.1875 0\n"
    "insert 200 1 0 0 0 0 0 0 0 0 0 0 0 0.375 0 0.375 0.0156 0.125 0\n"
    "insert 210 0 0 0 0 0 0 0 0.0625 0.5 0 0 0 0.75 0 0.25 0.008 0.125 0\n";

class HolderDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BeginToolEnv();
    LogLines().clear();
    KvSetLogSink(&Sink);
    InitBackendGaugeOffsets();
    alerts0_ = HolderDBAlertCount();  // counted for the whole run
    dir_ = fs::temp_directory_path() /
           ("kv_holderdb_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    folder_ = dir_.string() + "/";
  }
  void TearDown() override {
    CloseHolderDatabase(GetHolderDatabase());
    KvSetLogSink(nullptr);
    fs::remove_all(dir_);
    EndToolEnv();
  }
  void Write(const std::string& text) {
    std::ofstream(folder_ + "tapdata.sdf", std::ios::binary) << text;
  }
  void OpenReal() { OpenHolderDatabaseFrom(GetHolderDatabase(), KV_HOLDER_DB_MODULE, folder_); }

  fs::path dir_;
  std::string folder_;
  int32_t alerts0_ = 0;
};

TEST(HolderDbText, AWellFormedDatabaseGivesEveryRecord) {
  kvholderdb::Database db;
  std::string why;
  ASSERT_TRUE(kvholderdb::ParseDatabase(kSmallDb, std::strlen(kSmallDb), &db, &why)) << why;
  ASSERT_EQ(db.mill.size(), 3u);
  EXPECT_EQ(db.mill[0].description, "ER25\rcollet");
  EXPECT_FALSE(db.mill[0].inches);
  ASSERT_EQ(db.lathe.size(), 2u);
  EXPECT_EQ(db.lathe[0].sizeCodes, (std::vector<int32_t>{7, 11}));
  EXPECT_EQ(db.lathe[0].points.size(), 12u);
  EXPECT_EQ(db.lathe[0].text, "LH-1");
  EXPECT_EQ(db.inserts.size(), 3u);
}

// Each damage is refused as a whole, and the reader stops at the length it is given.
TEST(HolderDbText, ADamagedDatabaseIsRefused) {
  const std::string good = "KVHOLDERDB 1\n";
  const std::vector<std::string> bad = {
      "",
      "KVHOLDERDB 2\n",
      "mill 1 0 3 16 mm 1 1 1 0 0 1 1 1 0 0 before the header\n",
      good + "mill 1 0 3 16 mm 1 1 1 0 0 1 1\n",             // too few values
      good + "mill 1 0 3 16 cm 1 1 1 0 0 1 1 1 0 0 x\n",     // unknown units
      good + "mill 1 0 16 3 mm 1 1 1 0 0 1 1 1 0 0 x\n",     // empty shank range
      good + "backend 8 in 1 2 3\n",
      good + "backend 40 in 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n",  // no such kind
      good + "lathe 1 0 0 7 1 0 0 0 0 1 0 0 0 1 0.5 0 0 0 0 0 13\n",  // 13 outline points
      good + "lathe 1 0 0 7,,9 1 0 0 0 0 1 0 0 0 1 0.5 0 0 0 0 0 0 x\n",
      good + "lathe 1 0 0 7 1 0 0 0 0 1 0 0 0 1 0.5 0 0 0 0 0 2 0 0 0 1 1\n",  // points cut
      good + "insert 200 0 0 0 0 0 0 0 0 0 0 0 0 0.5 0 0.5 0.03\n",
      good + "insert 199 0 0 0 0 0 0 0 0 0 0 0 0 0.5 0 0.5 0.03 0.1 0\n",
      good + "mill 1 0 3 16 mm 1 nan 1 0 0 1 1 1 0 0 x\n",
      good + "wheel 1 2 3\n",
      good + std::string("mill 1 0 3 16 mm 1 1 1 0 0 1 1 1 0 0 a\0b\n", 40),
  };
  for (const std::string& text : bad) {
    // An exact-size copy: a read past its end is caught by the address sanitizer.
    std::vector<char> bytes(text.begin(), text.end());
    std::string why;
    EXPECT_FALSE(kvholderdb::ParseDatabase(bytes.data(), bytes.size(), nullptr, &why)) << text;
    EXPECT_FALSE(why.empty()) << text;
  }
  // The same good line cut anywhere before its last value is refused, never read beyond.
  const std::string line = good + "backend 8 in 1 2 3 4 5 6 7 8 9 10 11 12 13 14";
  for (size_t n = good.size() + 1; n + 2 < line.size(); ++n) {
    std::vector<char> bytes(line.begin(), line.begin() + long(n));
    EXPECT_FALSE(kvholderdb::ParseDatabase(bytes.data(), bytes.size(), nullptr, nullptr)) << n;
  }
}

TEST_F(HolderDatabaseTest, TheModuleAnswersMillQueriesInTheAskedUnits) {
  Write(kSmallDb);
  OpenReal();
  ASSERT_TRUE(IsHolderDBReady()) << (LogLines().empty() ? "" : LogLines().back());

  // A 12 mm shank fits both collets (the inch one's range is 3.2 to 15.9 mm), not the arbor.
  ASSERT_EQ(LoadDBMillHolders(0, 12, 12, false), 2);
  tlHolder h;
  ASSERT_EQ(CTlHolder::instance().retrieve_holder(1, &h), 0);
  EXPECT_EQ(V(h.id), 102);
  EXPECT_NEAR(V(h.L2), 50.8, 1e-9);
  EXPECT_EQ(GetRegisteredHolderCount(false), 2);
  EXPECT_EQ(GetRegisteredHolderID(0, false), 100.0);
  EXPECT_NEAR(GetRegisteredHolderLen(0), 80.0, 1e-12);
  EXPECT_EQ(GetRegisteredHolderLen(2), -1);
  // 0.75 in is beyond the inch collet's range and 19.05 mm beyond the metric one's.
  EXPECT_EQ(LoadDBMillHolders(0, 0.75, 0.75, true), 0);

  tlHolder one;
  ASSERT_EQ(GetDBMillHolder(100, &one, true), 0);
  EXPECT_NEAR(V(one.D3), 63 / 25.4, 1e-12);
  EXPECT_STREQ(one.description, "ER25\rcollet");
  EXPECT_EQ(GetDBMillHolder(999, &one, true), -1);

  SetPart(true, false);
  double len = 0;
  ASSERT_EQ(GetDBMillHolderLen(102, &len), 0);
  EXPECT_NEAR(len, 3.5 * 25.4, 1e-9);
  EXPECT_EQ(GetDBMillHolderLen(999, &len), -1);

  // What keys 257 and 258 read: the largest diameter and L1 + ... + L6, in the part's units.
  const ToolKeyHooks& keys = GetToolKeyHooks();
  ASSERT_NE(keys.millHolderSizes, nullptr);
  double diameter = 0, length = 0;
  ASSERT_TRUE(keys.millHolderSizes(100, &diameter, &length));
  EXPECT_DOUBLE_EQ(diameter, 63);
  EXPECT_DOUBLE_EQ(length, 80);
  EXPECT_FALSE(keys.millHolderSizes(999, &diameter, &length));

  MillBackendRecord b;
  GetDBMillBackend(&b, 9, false);
  EXPECT_EQ(V(b.id), 9);
  EXPECT_NEAR(V(b.E[1]), 2.5 * 25.4, 1e-9);
  EXPECT_NEAR(V(b.M[0]), 0.5 * 25.4, 1e-9);
  MillBackendRecord none;
  GetDBMillBackend(&none, 3, false);
  EXPECT_EQ(V(none.id), -1);
  EXPECT_EQ(HolderDBAlertCount(), alerts0_);
}

TEST_F(HolderDatabaseTest, TheLatheToolsLookupsReadTheModulesRecords) {
  Write(kSmallDb);
  OpenReal();
  ASSERT_TRUE(IsHolderDBReady());
  // The six query values: holder choice 0, kind 0, size code 11, shank 1 in, either hand.
  EXPECT_EQ(LoadDBLatheHolders(0, 0, 11, 1.0, 0, 1e-6), 1);
  EXPECT_EQ(CountDBLatheHolders(0, 0, 7, 1.0, 0, 1e-6), 1);
  EXPECT_EQ(CountDBLatheHolders(0, 0, 7, 1.25, 0, 1e-6), 0);
  EXPECT_EQ(GetDBNewLatheHolderID(0, 0, 11, 1.25, 0, 1e-6), 1002.0);
  EXPECT_EQ(GetDBOldLatheHolderID(1001), 11);

  tLTHolder h;
  tLTHolderPoly poly;
  ASSERT_NE(GetDBLatheHolder(1001, &h, &poly), 0);
  EXPECT_EQ(V(poly.count), 4);
  EXPECT_EQ(V(poly.points[2][1]), 1.0);
  EXPECT_EQ(V(h.length), 6.0);
  EXPECT_EQ(V(h.moduleValue1), 5.0);   // first length
  EXPECT_EQ(V(h.moduleValue4), 10.0);  // reference angle
  EXPECT_STREQ(h.text, "LH-1");
  EXPECT_EQ(CalcDBLatheHolderLen(1002), 8.0);
  double keyLength = 0;  // key 229
  ASSERT_TRUE(GetToolKeyHooks().latheHolderLength(1002, &keyLength));
  EXPECT_EQ(keyLength, 8.0);
  EXPECT_EQ(CalcDBLatheHolderLen(5), 0.0);

  // Through the lathe tool class's lookups.
  EXPECT_EQ(GetLHolderCutDir(1001), -1);
  EXPECT_TRUE(GetLHolderUseObtuse(1001));
  EXPECT_EQ(GetLHolderMaxPlungeAngle(1001), 0.75);
  EXPECT_EQ(GetLHolderInsertAngle(1001), 3.0);
  EXPECT_EQ(GetLHolderIncludedAngle(1001), 55.0);
  EXPECT_EQ(GetLHolderLength(1002), 8.0);
  EXPECT_EQ(FindLatheHolders(0, 0, 11, 1.0, 0, 1e-6), 1);
  EXPECT_EQ(GetFoundHolderId(0, true), 1001.0);
  // The registry keeps the whole record the module delivered, outline included.
  tLTHolder kept;
  tLTHolderPoly keptPoly;
  ASSERT_EQ(CTlHolder::instance().retrieve_lholder(0, &kept, &keptPoly), 0);
  EXPECT_EQ(V(keptPoly.count), 4);
  // A holder the database does not have answers the defaults.
  EXPECT_EQ(GetLHolderCutDir(77), 1);
  EXPECT_EQ(GetLHolderMaxPlungeAngle(77), 0.5);

  auto& inserts = QVTools::InsertRecordContainer::instance();
  EXPECT_EQ(QVTools::LoadKindInserts(200), 2);
  QVTools::trInsertRecord r;
  ASSERT_EQ(inserts.retrieve_insert(1, r), 0);
  EXPECT_EQ(r.size, 0.375);
  EXPECT_EQ(r.tip_rad, 0.0156);
  EXPECT_EQ(LoadLatheInsertRecs(210), 1);
  EXPECT_EQ(LoadLatheInsertRecs(205), 0);
  EXPECT_EQ(HolderDBAlertCount(), alerts0_);
}

TEST_F(HolderDatabaseTest, WithoutTheModuleTheDatabaseIsNotReadyAndRequestsSaySo) {
  OpenHolderDatabaseFrom(GetHolderDatabase(), folder_ + "TapData2.so", folder_);
  EXPECT_FALSE(IsHolderDBReady());
  EXPECT_EQ(GetToolKeyHooks().millHolderSizes, nullptr);
  EXPECT_TRUE(Logged("holder database not available"));
  const int32_t before = HolderDBAlertCount();
  EXPECT_EQ(LoadDBMillHolders(0, 12, 12, false), 0);
  EXPECT_EQ(HolderDBAlertCount(), before + 1);
  double len = 5;
  EXPECT_EQ(GetDBMillHolderLen(100, &len), -1);
  EXPECT_EQ(len, 5);
  tlHolder h;
  EXPECT_EQ(GetDBMillHolder(100, &h, true), -2);
  EXPECT_EQ(LoadLatheInsertRecs(200), 0);
  EXPECT_EQ(HolderDBAlertCount(), before + 2);
}

// No database in the user folder: the one shipped beside the module; a damaged one there: not
// ready, with the reason in the log.
TEST_F(HolderDatabaseTest, TheUsersDatabaseWinsAndADamagedOneIsRefused) {
  OpenReal();
  ASSERT_TRUE(IsHolderDBReady());
  // The shipped database has the holder the default lathe tools take on the sample machines.
  EXPECT_GE(LoadDBLatheHolders(0, 0, 11, 1.0, 0, 1e-6), 1);
  EXPECT_GE(LoadDBLatheHolders(0, 0, 7, 1.0, 0, 1e-6), 1);
  EXPECT_GT(LoadDBMillHolders(0, 12, 12, false), 0);
  for (int32_t type = 200; type <= 214; ++type) EXPECT_GT(LoadLatheInsertRecs(type), 0) << type;

  Write(kSmallDb);
  OpenReal();
  ASSERT_TRUE(IsHolderDBReady());
  EXPECT_EQ(LoadDBMillHolders(0, 12, 12, false), 2);

  Write("KVHOLDERDB 1\nmill 100 0 3 16 mm 40 40\n");
  OpenReal();
  EXPECT_FALSE(IsHolderDBReady());
  EXPECT_TRUE(Logged("line 2: a damaged mill holder"));
}

TEST_F(HolderDatabaseTest, AFolderPathTooLongForTheModulesBufferLeavesTheDatabaseNotReady) {
  OpenHolderDatabaseFrom(GetHolderDatabase(), KV_HOLDER_DB_MODULE,
                         folder_ + std::string(250, 'a') + "/");
  EXPECT_FALSE(IsHolderDBReady());
  EXPECT_TRUE(Logged("longer than 255 bytes"));
}

TEST_F(HolderDatabaseTest, CountsAboveWhatTheModuleDeliveredAreNotBelieved) {
  OpenHolderDatabaseFrom(GetHolderDatabase(), KV_BROKEN_HOLDER_MODULE, folder_);
  ASSERT_TRUE(IsHolderDBReady());
  EXPECT_EQ(LoadDBMillHolders(0, 12, 12, false), 1);
  EXPECT_TRUE(Logged("MillRecords answered 5 records but delivered 1"));
  EXPECT_EQ(LoadDBLatheHolders(0, 0, 11, 1.0, 0, 1e-6), 0);  // a negative count
  tLTHolder listed;
  tLTHolderPoly listedPoly;
  ASSERT_EQ(CTlHolder::instance().retrieve_lholder(0, &listed, &listedPoly), 0);
  EXPECT_EQ(V(listedPoly.count), 0);  // its outline of 40 points is none
  EXPECT_EQ(LoadLatheInsertRecs(200), 2);
  // An outline of 40 points is no outline; the record itself is read.
  tLTHolder h;
  tLTHolderPoly poly;
  ASSERT_NE(GetDBLatheHolder(3, &h, &poly), 0);
  EXPECT_EQ(V(poly.count), 0);
  EXPECT_EQ(V(h.cutDir), 2);
  EXPECT_TRUE(Logged("an outline of 40 points"));
  // A description without its NUL: read to its 256 bytes, the text cut to 255 and a NUL.
  SetPart(true, true);
  tooltest::RegisterToolKinds();
  ASSERT_EQ(CreateMarskTool(1, ToolType(0), "", nullptr), 0);
  GetMillTool(GetTool(1))->SetHolderType(0);
  GetTool(1)->SetHolderID(5);
  char text[kToolInfoTextSize + 8];
  std::memset(text, '#', sizeof text);
  ASSERT_EQ(GetMillHolderInfoText(text, 1), 0);
  EXPECT_EQ(std::strlen(text), 255u);
  EXPECT_EQ(text[256], '#');
  // Missing entry points answer neutrally, without an alert.
  double len = 0;
  EXPECT_EQ(GetDBMillHolderLen(1, &len), -1);
  EXPECT_EQ(CalcDBLatheHolderLen(3), 0.0);
  EXPECT_EQ(HolderDBAlertCount(), alerts0_);
}

// The lathe tool class reads its database holder's record; flag B marks a neutral holder.
TEST_F(HolderDatabaseTest, ALatheToolOnADatabaseHolderReadsItsRecord) {
  Write(kSmallDb);
  OpenReal();
  ASSERT_TRUE(IsHolderDBReady());
  Diamond80 t;
  t.SetHolderType(0);
  t.SetHolderID(1001.0);
  EXPECT_EQ(t.GetHolderDataCutDir(), -1);
  EXPECT_EQ(t.GetHolderDataMaxPlungeAngle(), 0.75);
  EXPECT_TRUE(t.GetHolderDataModifyMaxPlunge());
  EXPECT_EQ(t.GetHolderDataFDim(false), 1.25);
  EXPECT_FALSE(IsNeutralLatheHolder(&t));
  t.SetHolderID(1002.0);
  EXPECT_TRUE(IsNeutralLatheHolder(&t));
  t.SetHolderID(55.0);  // not in the database: a turning tool's holder is not neutral
  EXPECT_FALSE(IsNeutralLatheHolder(&t));
  EXPECT_EQ(HolderDBAlertCount(), alerts0_);
}

TEST_F(HolderDatabaseTest, GaugeOffsetsOfTheBackEndKinds) {
  SetPart(true, false);
  EXPECT_DOUBLE_EQ(GetBackendGaugeOffset(0), 22.0);
  EXPECT_DOUBLE_EQ(GetBackendGaugeOffset(8), 19.1008);
  EXPECT_EQ(GetBackendGaugeOffset(25), 0.0);
  EXPECT_EQ(GetBackendGaugeOffset(33), 0.0);
  EXPECT_EQ(GetBackendGaugeOffset(30, false), 0.8677165354330709);
  SetPart(true, true);
  EXPECT_EQ(GetBackendGaugeOffset(12), 0.751968503937008);
}

}  // namespace

namespace {

// A mill tool in an inch part chooses among the loaded holders by its holder id.
class HolderSelectionTest : public HolderDbTest {
 protected:
  void SetUp() override {
    HolderDbTest::SetUp();
    RegisterToolKinds();
    InitBackendGaugeOffsets();
    OpenHolderDb("kv_holdersel", kSmallDb);
  }
};

TEST_F(HolderSelectionTest, TheToolsHolderIdChoosesTheEntryAndSetsItsHolderOffset) {
  ASSERT_TRUE(IsHolderDBReady());
  ASSERT_EQ(CreateMarskTool(1, ToolType(0), "", nullptr), 0);
  QVTools::QV_MarskTool* tool = GetTool(1);
  ASSERT_NE(tool, nullptr);
  tool->SetUnits(kToolInch);
  // No current tool: the list is loaded and its first entry chosen.
  ASSERT_EQ(LoadDBMillHolders(0, 0.5, 0.5, true), 2);
  EXPECT_EQ(GetCurHolderIndex(), 0);

  struct Case {
    double holderId;
    int32_t index;
  };
  for (const Case c : {Case{-1, 0}, Case{102, 1}, Case{100, 0}, Case{555, 0}}) {
    tool->SetHolderID(c.holderId);
    EXPECT_EQ(SelectToolHolderMatch(1), c.index) << c.holderId;
    EXPECT_EQ(GetCurHolderIndex(), c.index);
  }
  // Entry 1 (3.5 in long) on back-end kind 8 (the machine-less turret group's): 3.5 + 0.752.
  tool->SetHolderID(102);
  SelectToolHolderMatch(1);
  EXPECT_NEAR(tool->GetCustomHolderOffset(false), 3.5 + 0.752, 1e-12);
  // Entry 0, the 80 mm collet, was loaded in inches; kind 25 adds no gauge offset.
  EXPECT_NEAR(GetHolderOffset(0, 25, 1), 80 / 25.4, 1e-12);
  EXPECT_EQ(GetHolderOffset(0, 8, 2), 0.0);  // no tool 2

  // The tool's back-end (kind 8 without a machine): its largest diameter and its height, in
  // the part's units.
  double diameter = 0, height = 0;
  ASSERT_TRUE(GetToolBackendSize(1, &diameter, &height));
  EXPECT_EQ(diameter, 2.5);
  EXPECT_EQ(height, 0.75);
  SetPart(true, false);
  ASSERT_TRUE(GetToolBackendSize(1, &diameter, &height));
  EXPECT_NEAR(diameter, 2.5 * 25.4, 1e-12);
  SetPart(true, true);
  // A turret group without a back-end (kind 25): nothing, and no query.
  MachineDefHooks machine;
  machine.tgExists = [](int32_t) { return true; };
  machine.tgBackend = [](int32_t) { return 25; };
  SetMachineDefHooks(machine);
  EXPECT_FALSE(GetToolBackendSize(1, &diameter, &height));
  EXPECT_EQ(diameter, 0.0);
  EXPECT_EQ(height, 0.0);
  SetMachineDefHooks(MachineDefHooks{});

  // The holder text: the back-end and front-holder lines, then the description on its lines.
  char text[kToolInfoTextSize];
  tool->SetHolderID(100);
  GetMillTool(tool)->SetHolderType(0);
  ASSERT_EQ(GetMillHolderInfoText(text, 1), 0);
  const std::string joined = text;
  EXPECT_EQ(std::count(joined.begin(), joined.end(), '\n'), 3) << joined;
  EXPECT_EQ(joined.substr(joined.size() - 12), "\nER25\ncollet") << joined;
  tool->SetHolderID(999);
  EXPECT_EQ(GetMillHolderInfoText(text, 1), -4);
  GetMillTool(tool)->SetHolderType(2);
  EXPECT_EQ(GetMillHolderInfoText(text, 1), -3);
  EXPECT_EQ(GetMillHolderInfoText(nullptr, 1), -1);
  ASSERT_EQ(CreateMarskTool(2, ToolType(200), "", nullptr), 0);
  std::strcpy(text, "untouched");
  EXPECT_EQ(GetMillHolderInfoText(text, 2), -2);
  EXPECT_STREQ(text, "untouched");

  // An empty list chooses nothing.
  EXPECT_EQ(LoadDBMillHolders(0, 5, 5, true), 0);
  EXPECT_EQ(GetCurHolderIndex(), -1);
  EXPECT_EQ(SelectToolHolderMatch(1), -1);
}

}  // namespace
