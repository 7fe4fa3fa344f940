// The thread and bolt table files: files the test writes (good, CR LF, long names and fields, a
// count above or below the rows, damaged) read back; the written form; merging the other units'
// file both ways; a missing file made from the default tables or, without them, empty; the
// header files; the tables the installation ships.
#include "ui/wizards/hole/hole_tables.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "toolkit/items/item_real.h"
#include "ui/tests/wizards/hole_fixture.h"

namespace {

using holetest::HoleTest;

const char* const kAllFiles[] = {"e_ttbl.qtd", "e_btbl.qtd", "m_ttbl.qtd", "m_btbl.qtd",
                                 "theade.qtd", "theadm.qtd", "bhead.qtd"};

class HoleTablesTest : public HoleTest {
 protected:
  void SetUp() override {
    HoleTest::SetUp();
    refnums.defaultRefNum = MakeFile("defaults.rsc");
    folder_ = HoleTableFolder();
    ASSERT_FALSE(folder_.empty());
    RemoveAll();
  }
  void TearDown() override {
    RemoveAll();
    ResetRealPrecision();
    HoleTest::TearDown();
  }
  void RemoveAll() {
    for (const char* n : kAllFiles) std::remove((folder_ + n).c_str());
  }
  void Write(const char* name, const std::string& text) {
    std::ofstream(folder_ + name, std::ios::binary) << text;
  }
  std::string Read(const char* name) {
    std::ifstream in(folder_ + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static std::string Name(const HoleTable& t, int16_t row) {
    char buf[16];
    return GetHoleTableName(&t, row, buf);
  }

  std::string folder_;
};

struct FileCase {
  const char* what;
  std::string text;
  std::vector<std::string> names;
  std::vector<std::vector<double>> values;
};

const std::string kLong(300, 'L');

TEST_F(HoleTablesTest, FilesReadBackRowByRow) {
  const FileCase cases[] = {
      {"good", "1\n2\n1/4-20\t0.25\t20\t0.201\t0.025\t0.06\t\nM6 x 1\t6\t1\t5\t0.5\t3\t\n",
       {"1/4-20", "M6 x 1"}, {{0.25, 20, 0.201, 0.025, 0.06}, {6, 1, 5, 0.5, 3}}},
      {"CR LF", "1\r\n1\r\nA b\t1\t2\t3\t4\t5\t\r\n", {"A b"}, {{1, 2, 3, 4, 5}}},
      {"no tab after the last number, no final line end", "1\n1\nA\t1\t2\t3\t4\t5", {"A"}, {{1, 2, 3, 4, 5}}},
      {"name over 13 characters", "1\n1\nABCDEFGHIJKLMNOPQRST\t1\t2\t3\t4\t5\t\n", {"ABCDEFGHIJKLM"}, {{1, 2, 3, 4, 5}}},
      {"field over 255 characters", "1\n1\n" + kLong + "\t1\t2\t3\t4\t5\t\n", {std::string(13, 'L')}, {{1, 2, 3, 4, 5}}},
      {"count above the rows", "1\n3\nA\t1\t2\t3\t4\t5\t\n", {"A", "", ""}, {{1, 2, 3, 4, 5}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}},
      {"count below the rows", "1\n1\nA\t1\t2\t3\t4\t5\t\nB\t6\t7\t8\t9\t10\t\n", {"A"}, {{1, 2, 3, 4, 5}}},
      {"row cut short", "1\n2\nA\t1\t2\n", {"A", ""}, {{1, 2, 0, 0, 0}, {0, 0, 0, 0, 0}}},
      {"damaged count", "1\nmany\nA\t1\t2\t3\t4\t5\t\n", {}, {}},
      {"negative count", "1\n-4\nA\t1\t2\t3\t4\t5\t\n", {}, {}},
      {"end-of-file mark", "1\n2\nA\t1\t2\t3\t4\t5\t\n\x1A" "B\t6\t7\t8\t9\t10\t\n", {"A", ""}, {{1, 2, 3, 4, 5}, {0, 0, 0, 0, 0}}},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.what);
    Write("e_ttbl.qtd", c.text);
    HoleTable t;
    MakeHoleTable(&t, kThreadTable, 1, "e_ttbl.qtd");
    ASSERT_TRUE(LoadHoleTable(&t));
    ASSERT_EQ(t.count, int16_t(c.names.size()));
    for (int16_t r = 0; r < t.count; ++r) {
      EXPECT_EQ(Name(t, r), c.names[size_t(r)]);
      for (int16_t k = 0; k < kHoleTableColumns; ++k)
        EXPECT_NEAR(GetHoleTableValue(&t, r, k), c.values[size_t(r)][size_t(k)], 1e-6) << "row " << r << " number " << k;
    }
    DestroyHoleTable(&t);
  }
}

TEST_F(HoleTablesTest, WrittenFileHasTheTabbedFormAndLongNamesComeBackCut) {
  HoleTable t;
  MakeHoleTable(&t, kThreadTable, 1, "e_ttbl.qtd");
  SetHoleTableName(&t, 0, "1/4-20");
  const double row0[] = {0.25, 20, 0.201, 0.025, 0.06};
  for (int16_t k = 0; k < 5; ++k) SetHoleTableValue(&t, 0, k, row0[k]);
  SetHoleTableName(&t, 1, "ABCDEFGHIJKLMNOPQRST");  // 20 characters
  EXPECT_EQ(t.count, 2);
  ASSERT_TRUE(WriteHoleTableFile(&t));
  EXPECT_EQ(Read("e_ttbl.qtd"), "1\n2\n1/4-20\t0.25\t20\t0.201\t0.025\t0.06\t\nABCDEFGHIJKLM\t0\t0\t0\t0\t0\t\n");
  HoleTable back;
  MakeHoleTable(&back, kThreadTable, 1, "e_ttbl.qtd");
  ASSERT_TRUE(LoadHoleTable(&back));
  EXPECT_EQ(Name(back, 1), "ABCDEFGHIJKLM");
  // Numbers are kept with single precision.
  EXPECT_EQ(GetHoleTableValue(&back, 0, 2), double(0.201f));
  DestroyHoleTable(&back);
  DestroyHoleTable(&t);
}

TEST_F(HoleTablesTest, RowsAreFoundByTheirFirstThirteenCharacters) {
  HoleTable t;
  MakeHoleTable(&t, kBoltTable, 1, nullptr);
  SetHoleTableName(&t, 0, "#10");
  SetHoleTableName(&t, 1, "ABCDEFGHIJKLMNOPQRST");
  SetHoleTableName(&t, 2, "ABCDEFGHIJKLMxyz");
  EXPECT_EQ(FindHoleTableRow(&t, "ABCDEFGHIJKLMxyz"), 1);  // equal to row 1 in 13 characters
  EXPECT_EQ(FindHoleTableRow(&t, "#10"), 0);
  EXPECT_EQ(FindHoleTableRow(&t, "#1"), -1);
  EXPECT_EQ(FindHoleTableRow(&t, "custom"), -1);
  RemoveLastHoleTableRow(&t);
  EXPECT_EQ(t.count, 2);
  ClearHoleTable(&t);
  EXPECT_EQ(t.count, 0);
  EXPECT_EQ(FindHoleTableRow(&t, "#10"), -1);
  DestroyHoleTable(&t);
}

TEST_F(HoleTablesTest, TheOtherUnitsFileIsMergedConvertedAfterTheOwnRows) {
  // A metric thread table (3 decimals) takes an inch file: 20 threads per inch is a 1.27 pitch.
  SetRealPrecision(3);
  Write("m_ttbl.qtd", "1\n1\nM6x1\t6\t1\t5\t0.5\t3\t\n");
  Write("e_ttbl.qtd", "1\n2\n1/4-20\t0.25\t20\t0.201\t0.025\t0.06\t\nodd\t0.1\t0\t0.08\t0\t0\t\n");
  HoleTable t;
  MakeHoleTable(&t, kThreadTable, 0, "m_ttbl.qtd");
  ASSERT_TRUE(LoadHoleTable(&t));
  ASSERT_TRUE(MergeConvertedHoleTable(&t, true, (folder_ + "e_ttbl.qtd").c_str()));
  ASSERT_EQ(t.count, 3);
  EXPECT_EQ(t.mergeBase, 1);
  EXPECT_EQ(Name(t, 0), "M6x1");
  EXPECT_EQ(Name(t, 1), "1/4-20");
  const double want[] = {6.35, 1.27, 5.105, 0.635, 1.524};
  for (int16_t k = 0; k < 5; ++k) EXPECT_NEAR(GetHoleTableValue(&t, 1, k), want[k], 1e-9) << k;
  EXPECT_EQ(GetHoleTableValue(&t, 2, 1), 0.0);  // no thread count: no pitch, no infinity
  DestroyHoleTable(&t);

  // An inch bolt table (5 decimals) takes a metric file: every number divided by 25.4.
  SetRealPrecision(5);
  Write("m_btbl.qtd", "1\n1\nM6\t11\t6.5\t6.6\t7.4\t90\t\n");
  HoleTable b;
  MakeHoleTable(&b, kBoltTable, 1, "e_btbl.qtd");
  Write("e_btbl.qtd", "1\n0\n");
  ASSERT_TRUE(LoadHoleTable(&b));
  ASSERT_TRUE(MergeConvertedHoleTable(&b, false, (folder_ + "m_btbl.qtd").c_str()));
  ASSERT_EQ(b.count, 1);
  const double in[] = {11, 6.5, 6.6, 7.4, 90};
  for (int16_t k = 0; k < 5; ++k)
    EXPECT_NEAR(GetHoleTableValue(&b, 0, k), std::floor(double(float(in[k])) / 25.4 * 1e5 + 0.5) / 1e5, 1e-12) << k;
  EXPECT_FALSE(MergeConvertedHoleTable(&b, false, (folder_ + "missing.qtd").c_str()));
  EXPECT_EQ(b.count, 1);
  DestroyHoleTable(&b);
}

TEST_F(HoleTablesTest, MissingFileIsMadeFromTheDefaultTablesOrEmpty) {
  // No default tables: an empty file, and the empty table becomes the defaults.
  HoleTable t;
  MakeHoleTable(&t, kBoltTable, 1, "e_btbl.qtd");
  ASSERT_TRUE(LoadHoleTable(&t));
  EXPECT_EQ(t.count, 0);
  EXPECT_EQ(Read("e_btbl.qtd"), "1\n0\n");
  EXPECT_NE(GetDefaultRes(FourCC("TBLE"), kBoltTable), nullptr);

  // Defaults of two rows: the file is written from them.
  SetHoleTableName(&t, 0, "#10");
  SetHoleTableName(&t, 1, "1/4");
  const double r1[] = {0.438, 0.25, 0.266, 0.296, 90};
  for (int16_t k = 0; k < 5; ++k) SetHoleTableValue(&t, 1, k, r1[k]);
  ASSERT_TRUE(SaveHoleTableDefaults(&t));
  std::remove((folder_ + "e_btbl.qtd").c_str());
  HoleTable fresh;
  MakeHoleTable(&fresh, kBoltTable, 1, "e_btbl.qtd");
  ASSERT_TRUE(LoadHoleTable(&fresh));
  ASSERT_EQ(fresh.count, 2);
  EXPECT_EQ(Name(fresh, 1), "1/4");
  EXPECT_EQ(Read("e_btbl.qtd"), "1\n2\n#10\t0\t0\t0\t0\t0\t\n1/4\t0.438\t0.25\t0.266\t0.296\t90\t\n");
  // The metric defaults are others: that file is made empty.
  HoleTable metric;
  MakeHoleTable(&metric, kBoltTable, 0, "m_btbl.qtd");
  ASSERT_TRUE(LoadHoleTable(&metric));
  EXPECT_EQ(metric.count, 0);
  DestroyHoleTable(&metric);
  DestroyHoleTable(&fresh);
  DestroyHoleTable(&t);
}

// A table missing from the folder, with nothing kept in the defaults file, is made from the
// program's own tables, which the defaults file keeps from then on; they hold the rows shipped
// in Res/Global/. The sizes checked are the standard ones (tap drill #7 for 1/4-20, 5 mm for
// M6x1; an H drill and a 7/16 counterbore for a 1/4 cap screw, 6.6 mm and 11 mm for M6).
TEST_F(HoleTablesTest, AMissingFileWithoutKeptDefaultsGetsTheProgramsOwnTables) {
  const int16_t program = openresfile(KV_PROGRAM_FILE, fsRdPerm);
  ASSERT_GT(program, 0) << KV_PROGRAM_FILE;
  const int16_t savedApp = refnums.appRefNum;
  refnums.appRefNum = program;
  struct Case {
    int16_t kind;
    uint8_t units;
    const char* file;
    ResType names;  // of the kept defaults
    const char* size;
    double values[3];
  };
  const Case cases[] = {
      {kThreadTable, 1, "e_ttbl.qtd", FourCC("NOME"), "1/4-20", {0.25, 20, 0.201}},
      {kThreadTable, 0, "m_ttbl.qtd", FourCC("NOMM"), "M6x1", {6, 1, 5}},
      {kBoltTable, 1, "e_btbl.qtd", FourCC("NOME"), "1/4", {0.438, 0.25, 0.266}},
      {kBoltTable, 0, "m_btbl.qtd", FourCC("NOMM"), "M6", {11, 6.5, 6.6}},
  };
  const std::string global = std::string(KV_PROGRAM_DIR_FOR_TABLES) + "/../Res/Global/";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(GetDefaultRes(c.names, c.kind), nullptr);
    HoleTable t;
    MakeHoleTable(&t, c.kind, c.units, c.file);
    ASSERT_TRUE(LoadHoleTable(&t));
    const int16_t r = FindHoleTableRow(&t, c.size);
    ASSERT_GE(r, 0);
    for (int16_t k = 0; k < 3; ++k) EXPECT_NEAR(GetHoleTableValue(&t, r, k), c.values[k], 1e-6) << k;
    // The file written is the one the installation ships.
    std::ifstream in(global + c.file, std::ios::binary);
    std::stringstream shipped;
    shipped << in.rdbuf();
    EXPECT_EQ(Read(c.file), shipped.str());
    // The defaults file keeps the table: a file removed again comes back from there.
    Handle names = GetDefaultRes(c.names, c.kind);
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(GetHandleSize(names), Size(t.count) * (kHoleTableNameChars + 1));
    const int16_t count = t.count;
    DestroyHoleTable(&t);
    refnums.appRefNum = -1;
    std::remove((folder_ + c.file).c_str());
    HoleTable again;
    MakeHoleTable(&again, c.kind, c.units, c.file);
    ASSERT_TRUE(LoadHoleTable(&again));
    EXPECT_EQ(again.count, count);
    EXPECT_EQ(Read(c.file), shipped.str());
    DestroyHoleTable(&again);
    refnums.appRefNum = program;
  }
  refnums.appRefNum = savedApp;
  CloseResFile(program);
}

// An empty table an earlier run kept as the defaults gives way to the program's own.
TEST_F(HoleTablesTest, AnEmptyKeptDefaultGivesWayToTheProgramsOwnTable) {
  HoleTable empty;
  MakeHoleTable(&empty, kThreadTable, 1, "e_ttbl.qtd");
  ASSERT_TRUE(LoadHoleTable(&empty));  // no program file: made empty, kept empty
  EXPECT_EQ(empty.count, 0);
  DestroyHoleTable(&empty);
  std::remove((folder_ + "e_ttbl.qtd").c_str());
  const int16_t program = openresfile(KV_PROGRAM_FILE, fsRdPerm);
  ASSERT_GT(program, 0);
  const int16_t savedApp = refnums.appRefNum;
  refnums.appRefNum = program;
  HoleTable t;
  MakeHoleTable(&t, kThreadTable, 1, "e_ttbl.qtd");
  ASSERT_TRUE(LoadHoleTable(&t));
  EXPECT_GE(FindHoleTableRow(&t, "3/8-16"), 0);
  DestroyHoleTable(&t);
  refnums.appRefNum = savedApp;
  CloseResFile(program);
}

TEST_F(HoleTablesTest, HeaderFilesAreMadeFromTheWizardTexts) {
  struct HeaderCase {
    int16_t kind;
    uint8_t units;
    const char* file;
    std::vector<std::string> lines;
  };
  const HeaderCase cases[] = {
      {kThreadTable, 1, "theade.qtd", {"0:26", "0:28", "0:29", "0:41", "0:31", "0:32", "0:33"}},
      {kThreadTable, 0, "theadm.qtd", {"0:26", "0:28", "0:29", "0:30", "0:31", "0:32", "0:33"}},
      {kBoltTable, 0, "bhead.qtd", {"0:27", "0:28", "0:34", "0:35", "0:141", "0:36", "0:37"}},
  };
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.file);
    HoleTable t;
    MakeHoleTable(&t, c.kind, c.units, nullptr);
    ASSERT_TRUE(EnsureHeaderFile(&t));
    std::string want;
    for (const std::string& l : c.lines) want += l + "\n";
    EXPECT_EQ(Read(c.file), want);
    EXPECT_EQ(ReadHeaderTitle(c.kind, c.units != 0), c.lines[0]);
    EXPECT_EQ(ReadHeaderLine(c.kind, c.units != 0, 0, 7), "");
    for (int32_t col = 1; col < 7; ++col) EXPECT_EQ(ReadHeaderLine(c.kind, c.units != 0, col, 7), c.lines[size_t(col)]);
    EXPECT_EQ(ReadHeaderLine(c.kind, c.units != 0, 7, 7), "");
    EXPECT_EQ(ReadHeaderLine(c.kind, c.units != 0, 3, 3), "");
    DestroyHoleTable(&t);
  }
  // A header file that is there is kept as it is.
  Write("bhead.qtd", "Mine\nA\nB\nC\nD\nE\nF\n");
  HoleTable t;
  MakeHoleTable(&t, kBoltTable, 1, nullptr);
  ASSERT_TRUE(EnsureHeaderFile(&t));
  EXPECT_EQ(ReadHeaderTitle(kBoltTable, true), "Mine");
  EXPECT_EQ(ReadHeaderLine(kBoltTable, true, 6, 7), "F");
  DestroyHoleTable(&t);
}

// The installation's tables, read as the program reads them.
TEST_F(HoleTablesTest, ShippedTablesLoadWithFiveNumbersPerRow) {
  const std::string global = std::string(KV_PROGRAM_DIR_FOR_TABLES) + "/../Res/Global/";
  for (const char* n : kAllFiles) {
    std::ifstream in(global + n, std::ios::binary);
    ASSERT_TRUE(in.good()) << global + n;
    std::stringstream s;
    s << in.rdbuf();
    Write(n, s.str());
  }
  struct Shipped {
    int16_t kind;
    uint8_t units;
    const char* file;
  };
  for (const Shipped& s : {Shipped{kThreadTable, 1, "e_ttbl.qtd"}, Shipped{kThreadTable, 0, "m_ttbl.qtd"},
                           Shipped{kBoltTable, 1, "e_btbl.qtd"}, Shipped{kBoltTable, 0, "m_btbl.qtd"}}) {
    SCOPED_TRACE(s.file);
    HoleTable t;
    MakeHoleTable(&t, s.kind, s.units, s.file);
    ASSERT_TRUE(LoadHoleTable(&t));
    ASSERT_GT(t.count, 5);
    // Every row: a name, a hole or major diameter and the numbers in sensible relations.
    for (int16_t r = 0; r < t.count; ++r) {
      SCOPED_TRACE(Name(t, r));
      EXPECT_FALSE(Name(t, r).empty());
      for (int16_t k = 0; k < 5; ++k) EXPECT_GT(GetHoleTableValue(&t, r, k), 0.0) << k;
      if (s.kind == kThreadTable) {
        EXPECT_LT(GetHoleTableValue(&t, r, 2), GetHoleTableValue(&t, r, 0));  // tap drill under the major
        const double n2 = GetHoleTableValue(&t, r, 1);
        if (s.units) {
          EXPECT_EQ(n2, std::floor(n2));  // threads per inch
          EXPECT_GE(n2, 8);
        } else {
          EXPECT_LT(n2, 4);  // a pitch in millimetres
        }
      } else {
        EXPECT_GT(GetHoleTableValue(&t, r, 0), GetHoleTableValue(&t, r, 2));  // counterbore over the hole
        EXPECT_GT(GetHoleTableValue(&t, r, 3), GetHoleTableValue(&t, r, 2));  // chamfer over the hole
      }
    }
    DestroyHoleTable(&t);
  }
  HoleTable inch;
  MakeHoleTable(&inch, kThreadTable, 1, "e_ttbl.qtd");
  ASSERT_TRUE(LoadHoleTable(&inch));
  const int16_t r = FindHoleTableRow(&inch, "1/4-20");
  ASSERT_GE(r, 0);
  EXPECT_NEAR(GetHoleTableValue(&inch, r, 0), 0.25, 1e-7);
  EXPECT_NEAR(GetHoleTableValue(&inch, r, 1), 20, 1e-7);
  DestroyHoleTable(&inch);
  for (int16_t kind : {kThreadTable, kBoltTable})
    for (bool unitsInch : {true, false}) {
      EXPECT_FALSE(ReadHeaderTitle(kind, unitsInch).empty());
      for (int32_t col = 1; col < 7; ++col) EXPECT_FALSE(ReadHeaderLine(kind, unitsInch, col, 7).empty()) << col;
    }
  EXPECT_EQ(ReadHeaderLine(kThreadTable, true, 3, 7), "Threads per Inch");
  EXPECT_EQ(ReadHeaderLine(kThreadTable, false, 3, 7), "Pitch (mm)");
}

}  // namespace
