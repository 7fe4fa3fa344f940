// The IGES file layer, the Global section and entity selection: files built in memory in each
// line-end form, the hand-written fixture, and cut or hostile files that must end cleanly.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "document/partio/part_document.h"
#include "document/tests/partio/partio_fixture.h"
#include "exchange/iges/iges_entity.h"
#include "exchange/iges/iges_reader.h"
#include "exchange/tests/iges/iges_build.h"
#include "document/part_io.h"
#include "geometry/plane_geom.h"
#include "platform/os.h"
#include "platform/resources.h"
#include "services/res_access.h"
#include "services/run_mode.h"
#include "solids/exchange/import_filter.h"
#include "solids/exchange/import_progress.h"
#include "solids/exchange/import_sink.h"
#include "exchange/tests/support/slot_res_file.h"

namespace {

using igestest::IgesBuild;

std::string ReadFixture(const char* name) {
  std::ifstream in(std::string(KV_EXCHANGE_DATA) + "/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string WithLineEnds(const std::string& lf, const char* eol) {
  std::string out;
  for (char c : lf) {
    if (c == '\n') {
      out += eol;
    } else {
      out += c;
    }
  }
  return out;
}

// What the dispatcher handed on, by type.
std::vector<IgesDirRecord>& Dispatched() {
  static std::vector<IgesDirRecord> seen;
  return seen;
}
IgesEntityResult Record110(const IgesEntityCall& call) {
  Dispatched().push_back(call.dir);
  // The Parameter data is loaded at the entry: its first field is the type.
  if (IgesReadInt() != call.dir.type) IgesEntityFailedText("parameter data not at the entry");
  return {};
}
// A composite whose members are read back through the dispatcher, as nested entries.
IgesEntityResult Composite102(const IgesEntityCall& call) {
  Dispatched().push_back(call.dir);
  IgesReadInt();
  const int32_t n = IgesReadInt();
  if (!IgesCountFits(n, 1)) {
    IgesEntityFailedText("count");
    return {};
  }
  std::vector<int32_t> members;
  for (int32_t k = 0; k < n; ++k) members.push_back(IgesReadInt());
  for (int32_t m : members) {
    if (!IgesDirPointerValid(m)) {
      IgesEntityFailedText("member pointer");
      return {};
    }
    if (!IgesImportEntity((m + 1) / 2, true, false, false)) return {false, 0};
  }
  return {};
}

class IgesRead : public parttest::PartFlowTest {
 protected:
  void SetUp() override {
    parttest::PartFlowTest::SetUp();
    ASSERT_TRUE(NewPart("iges.ekvx"));
    ClearImportPlacementLists();
    ResetImportScale();
    Dispatched().clear();
    for (int16_t t : {110, 116, 102}) saved_.push_back(FindIgesEntityReader(t));
    RegisterIgesEntityReader(110, Record110);
    RegisterIgesEntityReader(116, Record110);
    RegisterIgesEntityReader(102, Composite102);
  }
  void TearDown() override {
    RegisterIgesEntityReader(110, saved_[0]);
    RegisterIgesEntityReader(116, saved_[1]);
    RegisterIgesEntityReader(102, saved_[2]);
    parttest::PartFlowTest::TearDown();
  }
  std::vector<IgesEntityReaderFn> saved_;
  int32_t Read(const std::string& bytes, const char* log = nullptr) {
    IgesBufferSource src(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    // The log goes to the test's folder, never beside the program.
    const std::string own = dir_ + "part.err";
    return IgesReadSource(src, "part.igs", log ? log : own.c_str(), nullptr);
  }
};

TEST_F(IgesRead, EachLineEndFormReadsAlike) {
  const std::string lf = ReadFixture("iges_lines.igs");
  ASSERT_FALSE(lf.empty());
  struct Form {
    const char* eol;
    int32_t length;
  } forms[] = {{"", 80}, {"\n", 81}, {"\r\n", 82}};
  // The factory filter leaves points out; this file's point is to be read.
  ImportFilter f = ImportPlacementFilter();
  LoadImportFilter(f);
  f.ImportPoints = 1;
  SaveImportFilter(f);
  for (const Form& f : forms) {
    Dispatched().clear();
    ASSERT_EQ(Read(WithLineEnds(lf, f.eol)), 1) << f.length;
    const IgesReader& r = GetIgesReader();
    EXPECT_EQ(r.lastFatal, 0);
    EXPECT_EQ(r.recordLength, f.length);
    EXPECT_EQ(r.start, 0);
    EXPECT_EQ((std::vector<int32_t>{r.S, r.G, r.D, r.P}), (std::vector<int32_t>{1, 3, 8, 4}));
    EXPECT_EQ(r.paramDelim, ',');
    EXPECT_EQ(r.recordDelim, ';');
    EXPECT_EQ(r.unitsFlag, 2);
    EXPECT_EQ(r.errorCount, 0);
    // The colour definition is skipped by its use flag; both lines and the point are read,
    // the second line at level 5.
    ASSERT_EQ(Dispatched().size(), 3u) << f.length;
    EXPECT_EQ(Dispatched()[0].type, 110);
    EXPECT_EQ(Dispatched()[1].level, 5);
    EXPECT_EQ(Dispatched()[1].colour, 2);
    EXPECT_STREQ(Dispatched()[2].label, "POINT");
    EXPECT_EQ(Dispatched()[2].paramPointer, 4);
  }
}

const std::string kLongSender = "1H,,1H;,4HPart,1Hf,1Hn,90H" + std::string(74, 'x') +
                                "CoCreate IGES_3D,32,38,6,308,15,1Hr,1.0,8;";

TEST_F(IgesRead, GlobalSectionDelimitersSendersAndUnits) {
  struct Case {
    const char* global;
    char paramDelim, recordDelim;
    int32_t units;
    bool oneSpace, tarvex;
  } cases[] = {
      {",,4HPart,1Hf,1Hn,1Hv,32,38,6,308,15,1Hr,1.0,3;", ',', ';', 3, false, false},
      {"1H;;1H:;4HPart;1Hf;1Hn;16HOneSpace IGES_3D;32;38;6;308;15;1Hr;1.0;6:", ';', ':', 6, true,
       false},
      {"1H,,,4HPart,1Hf,8HTarvex E,1Hv,32,38,6,308,15,1Hr,1.0,1;", ',', ';', 1, false, true},
      // A sender string longer than a line: the fields after it are still found.
      {kLongSender.c_str(), ',', ';', 8, true, false},
  };
  for (const Case& c : cases) {
    IgesBuild b;
    b.global = c.global;
    b.Entry(110, std::string("110,0,0,0,1,1,1") + c.recordDelim);
    // The entry's own data uses the file's delimiters.
    for (char& ch : b.param[0]) {
      if (ch == ',') ch = c.paramDelim;
    }
    Dispatched().clear();
    EXPECT_EQ(Read(b.Text()), 1) << c.global;
    const IgesReader& r = GetIgesReader();
    EXPECT_EQ(r.paramDelim, c.paramDelim) << c.global;
    EXPECT_EQ(r.recordDelim, c.recordDelim) << c.global;
    EXPECT_EQ(r.unitsFlag, c.units) << c.global;
    EXPECT_EQ(r.oneSpaceSender, c.oneSpace) << c.global;
    EXPECT_EQ(r.tarvexSender, c.tarvex) << c.global;
    EXPECT_EQ(Dispatched().size(), 1u) << c.global;
  }
}

TEST_F(IgesRead, UnitsFlagScalesIntoThePartUnits) {
  struct Case {
    int32_t flag;
    bool inches;
    bool active;
    double factor;
  } cases[] = {{2, true, true, 1 / 25.4}, {2, false, false, 1}, {1, false, true, 25.4},
               {3, true, false, 1},       {6, false, true, 1000}, {4, true, true, 12},
               {11, false, true, 0.0000254}, {99, true, false, 1}};
  const auto units = rPart.info.units;
  for (const Case& c : cases) {
    rPart.info.units = c.inches ? 1 : 0;
    ASSERT_EQ(PartUnitsInches(), c.inches);
    IgesBuild b;
    b.global = "1H,,1H;,1Hp,1Hf,1Hn,1Hv,32,38,6,308,15,1Hr,1.0," + std::to_string(c.flag) + ";";
    b.Entry(110, "110,0,0,0,1,1,1;");
    ASSERT_EQ(Read(b.Text()), 1);
    EXPECT_EQ(ImportShrinkageScale().active, c.active) << c.flag;
    EXPECT_NEAR(GetIgesReader().unitsFactor, c.factor, 1e-15 * c.factor) << c.flag;
    if (c.active) {
      EXPECT_NEAR(ImportShrinkageScale().factors.x, c.factor, 1e-15 * c.factor);
    }
  }
  rPart.info.units = units;
  EXPECT_EQ(IgesUnitsFactor(2, true), 0.03937007874015748);
}

// Positions inside a Parameter record: numbers, exponents with D, scales and strings.
TEST_F(IgesRead, FieldsNumbersAndHollerithStrings) {
  IgesBuild b;
  const std::string longText(100, 'q');
  b.Entry(110,
          "110,1.5D2,-2.5e-1,,7,1 2,2h,x,3Habc,20Habcdefghijklmnopqrst,5,100H" + longText +
              ",42,-3Hxyz,9;");
  ASSERT_EQ(Read(b.Text()), 1);
  IgesReader& r = GetIgesReader();
  IgesInitCache();  // the walk freed it; the source is gone too
  const std::string text = b.Text();
  IgesBufferSource src(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  r.source = &src;
  r.fileSize = src.size();
  IgesLoadLine(IgesParameterLine(1));
  // Counts are bounded by what the rest of the Parameter data can hold: three lines of 64.
  EXPECT_TRUE(IgesCountFits(96, 2));
  EXPECT_FALSE(IgesCountFits(97, 2));
  EXPECT_FALSE(IgesCountFits(1000000, 1));
  EXPECT_FALSE(IgesCountFits(-1, 1));
  EXPECT_EQ(IgesReadInt(), 110);
  EXPECT_EQ(IgesReadReal(), 150);
  EXPECT_EQ(IgesReadReal(), -0.25);
  EXPECT_EQ(IgesReadScale(), 1);  // an empty scale is 1
  EXPECT_EQ(IgesReadScale(), 7);
  EXPECT_EQ(IgesReadInt(), 1);  // later number characters of a field are ignored
  char s[8];
  IgesReadString(s, sizeof s);
  EXPECT_STREQ(s, ",x");  // a counted string may hold the delimiter
  IgesReadString(s, sizeof s);
  EXPECT_STREQ(s, "abc");
  IgesReadString(s, sizeof s);
  EXPECT_STREQ(s, "abcdefg");  // cut to the buffer, and the rest skipped
  EXPECT_EQ(IgesReadInt(), 5);
  char big[256];
  IgesReadString(big, sizeof big);  // crosses Parameter lines (64 data columns each)
  EXPECT_EQ(std::string(big), longText);
  EXPECT_EQ(IgesReadInt(), 42);
  IgesReadString(s, sizeof s);
  EXPECT_STREQ(s, "");  // a negative count is no string
  EXPECT_EQ(IgesReadInt(), 9);
  EXPECT_EQ(IgesReadInt(), 0);  // at the record delimiter: 0 from now on
  EXPECT_TRUE(r.endOfRecord);
  IgesReadString(s, sizeof s);
  EXPECT_STREQ(s, "");
  IgesFreeCache();
  r.source = nullptr;
}

// The Parameter count of the Terminate line (column 32 of the last record).
std::string WithParamCount(std::string text, char digit) {
  text[text.size() - 81 + 31] = digit;
  return text;
}

TEST_F(IgesRead, FatalFileErrors) {
  IgesBuild good;
  for (int k = 0; k < 4; ++k) good.Entry(110, "110,0,0,0,1,1,1;");
  const std::string text = good.Text();
  IgesBuild longer = good;
  longer.param.push_back(longer.param[0]);
  const int firstDir = 81 * 3;  // one Start and two Global lines before it
  std::string badLetter = text;
  badLetter[firstDir + 72] = 'X';
  std::string badDigit = text;
  badDigit[firstDir + 79] = 'x';
  std::string control = text;
  control[firstDir] = '\x01';
  std::string badTail = text;
  badTail[text.size() - 2 * 81 + 72] = 'Q';  // the last Parameter line
  struct Case {
    const char* what;
    std::string bytes;
    int fatal;
  } cases[] = {
      {"not IGES", "This is a text file.\nIt has no IGES sections.\n", 3},
      {"empty", "", 3},
      // A Terminate count that disagrees with the lines of its section is said and the
      // section's own count read (see AWrongTerminateCountIsSaidAndTheFileRead).
      {"Terminate before the counted lines", WithParamCount(text, '5'), 0},
      {"Terminate after them", WithParamCount(longer.Text(), '4'), 0},
      {"bad section letter", badLetter, 8},
      {"bad sequence column", badDigit, 9},
      {"control character in column 1", control, 7},
      {"bad letter in the tail", badTail, 4},
      {"no Terminate line", text.substr(0, text.size() - 81), 5},
  };
  for (const Case& c : cases) {
    Dispatched().clear();
    const int32_t result = Read(c.bytes);
    EXPECT_EQ(GetIgesReader().lastFatal, c.fatal) << c.what;
    EXPECT_EQ(result, c.fatal ? 0 : 1) << c.what;
    if (c.fatal == 0) {
      EXPECT_EQ(Dispatched().size(), 4u);
    }
  }
  // A file that does not open.
  EXPECT_EQ(IgesReadFile(0, (dir_ + "absent.igs").c_str(), "absent.igs", (dir_ + "a.err").c_str(),
                         nullptr), 0);
  EXPECT_EQ(GetIgesReader().lastFatal, 1);
}

std::string Slurped(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The Terminate line's counts against the lines each section holds: each that disagrees is
// logged and the file's own count is read, so every entity still comes in.
TEST_F(IgesRead, AWrongTerminateCountIsSaidAndTheFileRead) {
  IgesBuild b;
  for (int k = 0; k < 4; ++k) b.Entry(110, "110,0,0,0,1,1,1;");
  const std::string text = b.Text();
  std::string wrong = text;
  // The Directory count (columns 18-24 of the Terminate line): 6 for the 8 lines there are.
  wrong[wrong.size() - 81 + 23] = '6';
  const struct {
    const char* what;
    std::string bytes;
    const char* logged;
  } cases[] = {
      {"Directory", wrong, "the Terminate line gives 6 Directory lines, but the file holds 8"},
      {"Parameter", WithParamCount(text, '9'), "the Terminate line gives 9 Parameter lines, but the file holds 4"},
  };
  const std::string log = dir_ + "part.err";
  for (const auto& c : cases) {
    Dispatched().clear();
    ASSERT_EQ(Read(c.bytes, log.c_str()), 1) << c.what;
    EXPECT_EQ(GetIgesReader().lastFatal, 0) << c.what;
    EXPECT_EQ(Dispatched().size(), 4u) << c.what;
    EXPECT_EQ(GetIgesReader().notes, 1) << c.what;
    EXPECT_EQ(GetIgesReader().errorCount, 0) << c.what;  // no entity failed: the import knits
    const std::string logged = Slurped(log);
    EXPECT_NE(logged.find(std::string("\t") + c.logged + "; the file's own count is read\n"), std::string::npos)
        << logged;
  }
}

// Unit flag 3: the unit name decides; a name that is no unit is said, and the file read unscaled.
TEST_F(IgesRead, UnitFlagThreeTakesTheUnitName) {
  const struct {
    const char* name;
    bool inches;
    bool active;
    double factor;
  } cases[] = {{"2HMM", true, true, 1 / 25.4}, {"4HINCH", false, true, 25.4}, {"2HIN", true, false, 1},
               {"1HM", false, true, 1000},     {"2HXX", true, false, 1}};
  const auto units = rPart.info.units;
  const std::string log = dir_ + "part.err";
  for (const auto& c : cases) {
    rPart.info.units = c.inches ? 1 : 0;
    IgesBuild b;
    b.global = std::string("1H,,1H;,1Hp,1Hf,1Hn,1Hv,32,38,6,308,15,1Hr,1.0,3,") + c.name + ",1,1.0;";
    b.Entry(110, "110,0,0,0,1,1,1;");
    ASSERT_EQ(Read(b.Text(), log.c_str()), 1) << c.name;
    EXPECT_EQ(ImportShrinkageScale().active, c.active) << c.name;
    EXPECT_NEAR(GetIgesReader().unitsFactor, c.factor, 1e-15 * c.factor) << c.name;
    const bool unknown = std::string(c.name) == "2HXX";
    EXPECT_EQ(GetIgesReader().notes, unknown ? 1 : 0) << c.name;
    if (unknown)
      EXPECT_NE(Slurped(log).find("the unit of the file (flag 3, name \"XX\") is not known"), std::string::npos);
  }
  rPart.info.units = units;
  EXPECT_EQ(IgesUnitsFlagOfName("mm"), 2);
  EXPECT_EQ(IgesUnitsFlagOfName("UIN"), 11);
  EXPECT_EQ(IgesUnitsFlagOfName("furlong"), 0);
}

// A B-spline curve whose counts the Parameter data cannot hold is left out and said to be.
TEST_F(IgesRead, AnAbsurdBSplineCountIsSaid) {
  ASSERT_NE(FindIgesEntityReader(126), nullptr);
  IgesBuild b;
  b.Entry(126, "126,999999,3,0,0,1,0,0.,0.,0.,0.,1.,1.,1.,1.,1.,1.,1.,1.,0.,0.,0.,1.,0.,0.,2.,1.,0.,3.,0.,0.,0.,1.;");
  b.Entry(110, "110,0,0,0,1,1,1;");
  const std::string log = dir_ + "part.err";
  ASSERT_EQ(Read(b.Text(), log.c_str()), 1);
  EXPECT_EQ(GetIgesReader().errorCount, 1);
  EXPECT_NE(Slurped(log).find("the B-spline's counts K = 999999 and M = 3 do not fit its Parameter data"),
            std::string::npos)
      << Slurped(log);
  EXPECT_EQ(Dispatched().size(), 1u);  // the line after it
}

TEST_F(IgesRead, DirectoryOfOneLineVisitsNothing) {
  IgesBuild b;
  b.dir.push_back("     110       1");
  b.param.push_back(std::string(64, ' ') + "       1");
  EXPECT_EQ(Read(b.Text()), 0);
  EXPECT_EQ(GetIgesReader().lastFatal, 0);
  EXPECT_TRUE(Dispatched().empty());
}

TEST_F(IgesRead, SelectionByUseDependencyAndBlankStatus) {
  struct Case {
    const char* status;  // blank, subordinate, use, hierarchy: two columns each
    bool ignoreStatus, hidden, annotation;
    bool taken;
  } cases[] = {
      {"00000000", false, false, false, true},  {"00010000", false, false, false, false},
      {"00030000", false, false, false, false}, {"00020000", false, false, false, true},
      {"01000000", false, false, false, false}, {"01000000", false, true, false, true},
      {"00000100", false, false, false, false}, {"00000100", false, false, true, true},
      {"00000200", false, false, false, false}, {"00000300", false, false, false, true},
      {"00000500", false, false, false, true},  {"00000600", false, false, false, false},
      {"01010000", true, false, false, true},   {"00000200", true, false, false, false},
  };
  for (const Case& c : cases) {
    IgesBuild b;
    b.Entry(110, "110,0,0,0,1,1,1;", c.status);
    ImportFilter saved = ImportPlacementFilter();
    ImportFilter f = saved;
    f.IgnoreEntityStatus = c.ignoreStatus;
    f.ImportHidden = c.hidden;
    f.ImportAnnotation = c.annotation;
    SaveImportFilter(f);
    Dispatched().clear();
    EXPECT_EQ(Read(b.Text()), 1);
    EXPECT_EQ(Dispatched().size(), c.taken ? 1u : 0u) << c.status << c.ignoreStatus;
    SaveImportFilter(saved);
  }
}

TEST_F(IgesRead, GroupMembersAreTakenOnlyWhenDependent) {
  IgesBuild b;
  b.Entry(110, "110,0,0,0,1,1,1;", "00010000");  // dependent: skipped at top level
  b.Entry(110, "110,0,0,0,1,1,1;", "00000000");
  const std::string text = b.Text();
  ASSERT_EQ(Read(text), 1);
  ASSERT_EQ(Dispatched().size(), 1u);
  IgesBufferSource src(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  IgesReader& r = GetIgesReader();
  r.source = &src;
  IgesInitCache();
  Dispatched().clear();
  // As a group's members (the inverted test), only the dependent one is taken.
  EXPECT_TRUE(IgesImportEntity(1, false, true, true));
  EXPECT_TRUE(IgesImportEntity(2, false, true, true));
  ASSERT_EQ(Dispatched().size(), 1u);
  EXPECT_EQ(Dispatched()[0].subordinate, 1);
  IgesFreeCache();
  r.source = nullptr;
}

TEST_F(IgesRead, FailedEntitiesAreCountedAndLogged) {
  IgesBuild b;
  b.Entry(150, "150,1,1,1;");                            // a solid primitive: logged
  b.Entry(110, "110,0,0,0,1,1,1;", "00000000", 1, 0, 0, 9);  // Parameter pointer beyond P
  b.Entry(102, "102,1,5;");                              // a composite listing itself
  b.Entry(102, "102,999999,3;");                         // more members than data
  b.Entry(102, "102,1,4;");                              // an even member pointer
  b.Entry(110, "110,0,0,0,1,1,1;");
  const std::string log = dir_ + "part.err";
  ASSERT_EQ(Read(b.Text(), log.c_str()), 1);
  EXPECT_EQ(GetIgesReader().errorCount, 5);
  std::ifstream in(log);
  std::stringstream s;
  s << in.rdbuf();
  const std::string text = s.str();
  EXPECT_NE(text.find("part.igs\t\t\t\t"), std::string::npos);
  for (const char* entry : {" 1\n", " 3\n", " 5\n", " 7\n", " 9\n"}) {
    EXPECT_NE(text.find(entry), std::string::npos) << entry;
  }
  EXPECT_EQ(text.find(" 11\n"), std::string::npos);
  // The last line was still read, after all the failures.
  ASSERT_FALSE(Dispatched().empty());
  EXPECT_EQ(Dispatched().back().type, 110);

  // Without failures the log is removed.
  IgesBuild clean;
  clean.Entry(110, "110,0,0,0,1,1,1;");
  ASSERT_EQ(Read(clean.Text(), log.c_str()), 1);
  EXPECT_FALSE(std::ifstream(log).good());
}

TEST_F(IgesRead, ColourNumbersAndDefinitions) {
  IgesBuild b;
  b.Entry(314, "314,50.0,120.0,-5.0;", "00000200");
  b.Entry(110, "110,0,0,0,1,1,1;", "00000200");  // not a colour definition
  b.Entry(314, "110,1,2,3;", "00000200");        // its data does not start with 314
  const std::string text = b.Text();
  ASSERT_EQ(Read(text), 1);
  IgesBufferSource src(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  IgesReader& r = GetIgesReader();
  r.source = &src;
  IgesInitCache();
  struct Case {
    int32_t number;
    bool found;
    double rgb[3];
  } cases[] = {{-1, true, {0.5, 1, 0}}, {2, true, {1, 0, 0}}, {7, true, {0, 1, 1}},
               {0, false, {}},          {9, false, {}},      {-3, false, {}},
               {-5, false, {}},         {-2, false, {}},     {-7, false, {}},
               {INT32_MIN, false, {}}};
  for (const Case& c : cases) {
    double rgb[3] = {-1, -1, -1};
    ASSERT_EQ(IgesColour(c.number, rgb), c.found) << c.number;
    if (c.found) {
      for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(rgb[k], c.rgb[k]) << c.number;
    }
  }
  IgesFreeCache();
  r.source = nullptr;
}

// Every cut of a good file, and files whose pointers and counts point anywhere: the reader
// ends each one (with a fatal error or failed entities) and never reads outside the bytes.
TEST_F(IgesRead, CutAndHostileFilesEndCleanly) {
  IgesBuild b;
  b.Entry(314, "314,50.0,120.0,-5.0;", "00000200");
  b.Entry(110, "110,0,0,0,1,1,1;", "00000000", 1, -1);
  b.Entry(102, "102,2,3,5;");
  const std::string text = ReadFixture("iges_lines.igs") + "";
  for (const std::string& whole : {b.Text(), b.Text("\r\n"), text}) {
    for (size_t n = 0; n <= whole.size(); n += 7) {
      // An exact-size copy, so that a read past the end is a sanitizer fault.
      std::vector<uint8_t> bytes(whole.begin(), whole.begin() + long(n));
      IgesBufferSource src(bytes.data(), bytes.size());
      const int32_t result = IgesReadSource(src, "cut.igs", (dir_ + "cut.err").c_str(), nullptr);
      EXPECT_TRUE(result == 0 || result == 1);
    }
  }
  struct Case {
    const char* what;
    const char* global;
    const char* params;
  } cases[] = {
      {"huge Hollerith count", "1H,,1H;,999999999Hx,1Hf;", "110;"},
      {"delimiters never met", "1H 1H", "110"},
      {"members beyond the file", nullptr, "102,3,2147483647,-1,0;"},
      {"colour beyond D", nullptr, "110,0,0,0,1,1,1;"},
  };
  for (const Case& c : cases) {
    IgesBuild h;
    if (c.global) h.global = c.global;
    h.Entry(c.params[1] == '0' && c.params[2] == '2' ? 102 : 110, c.params, "00000000", 1,
            -99999);
    const std::string t = h.Text();
    std::vector<uint8_t> bytes(t.begin(), t.end());
    IgesBufferSource src(bytes.data(), bytes.size());
    const int32_t result = IgesReadSource(src, "hostile.igs", (dir_ + "hostile.err").c_str(), nullptr);
    EXPECT_TRUE(result == 0 || result == 1) << c.what;
  }
}

}  // namespace

namespace {

TEST_F(IgesRead, MatricesComposeWithTheirParentsAndCyclesFail) {
  IgesBuild b;
  const char* def = "00000200";
  // Quarter turn about Z, then 1 along X; its parent scales by 2 and lifts by 5.
  b.Entry(124, "124,0.,-1.,0.,1.,1.,0.,0.,0.,0.,0.,1.,0.;", def, 0, 0, 0, -1, 3);
  b.Entry(124, "124,2.,0.,0.,0.,0.,2.,0.,0.,0.,0.,2.,5.;", def);
  b.Entry(124, "124,1.,0.,0.,0.,0.,1.,0.,0.,0.,0.,1.,0.;", def, 0, 0, 0, -1, 7);  // 5 -> 7
  b.Entry(124, "124,1.,0.,0.,0.,0.,1.,0.,0.,0.,0.,1.,0.;", def, 0, 0, 0, -1, 5);  // 7 -> 5
  b.Entry(124, "124,1.,0.,0.,1.,0.,1.,0.,0.,0.,0.,1.,0.;", def, 0, 0, 0, -1, 9);  // itself
  b.Entry(110, "110,0,0,0,1,1,1;", def);
  b.Entry(124, "124,1.,0.,0.,3.,0.,1.,0.,0.,0.,0.,1.,0.;", def, 0, 0, 0, -1, 12);  // even
  const std::string text = b.Text();
  ASSERT_EQ(Read(text), 1);
  IgesBufferSource src(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  IgesReader& r = GetIgesReader();
  r.source = &src;
  IgesInitCache();
  trMatrix m;
  ASSERT_TRUE(IgesReadMatrix(1, m));
  TPt3d p{1, 0, 0};
  TransformPos(p, m);
  EXPECT_NEAR(p.x, 2, 1e-12);
  EXPECT_NEAR(p.y, 2, 1e-12);
  EXPECT_NEAR(p.z, 5, 1e-12);
  TPt3d q{0, 0, 1};
  TransformPos(q, m);
  EXPECT_NEAR(q.z, 7, 1e-12);
  ASSERT_TRUE(IgesReadMatrix(3, m));
  EXPECT_NE(m.cls & kMatScale, 0);
  for (int32_t bad : {5, 7, 9, 11, 13, 2, 99}) {
    EXPECT_FALSE(IgesReadMatrix(bad, m)) << bad;
    EXPECT_EQ(ClassifyMatrix(m), kMatIdentity) << bad;
  }
  IgesFreeCache();
  r.source = nullptr;
}

}  // namespace

namespace {

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<none>";
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool FileThere(const std::string& path) { return std::ifstream(path).good(); }

// The log of a file read from its folder: where it lands, what its header names, and that a
// reading without failures leaves none behind.
TEST_F(IgesRead, TheErrorLogLiesBesideTheFileUnlessItsPathIsFull) {
  const std::string folder = dir_ + "parts/", elsewhere = dir_ + "logs/";
  std::filesystem::create_directories(folder);
  std::filesystem::create_directories(elsewhere);
  IgesBuild bad;
  bad.Entry(150, "150,1,1,1;");  // a solid primitive: one failure
  bad.Entry(110, "110,0,0,0,1,1,1;");
  IgesBuild good;
  good.Entry(110, "110,0,0,0,1,1,1;");
  struct Case {
    const char* what;
    const IgesBuild* file;
    const char* errLogPath;  // "@" stands for a full path in another folder
    std::string expected;    // "" when no log is to be left
  } cases[] = {
      {"log name and .err", &bad, nullptr, folder + "bad.igs.err"},
      {"relative path", &bad, "own.err", folder + "own.err"},
      {"full path", &bad, "@", elsewhere + "full.err"},
      {"nothing failed", &good, nullptr, ""},
  };
  const int32_t silent = qvi_GetSilent();
  qvi_SetSilent(0);  // the summary box is recorded, not shown
  for (const Case& c : cases) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::filesystem::remove(elsewhere + "full.err");
    const std::string path = folder + "bad.igs";
    {
      std::ofstream out(path, std::ios::binary);
      out << c.file->Text();
    }
    const std::string full = elsewhere + "full.err";
    const char* errLog = c.errLogPath && std::string(c.errLogPath) == "@" ? full.c_str() : c.errLogPath;
    OSKClearMessageBoxLog();
    ASSERT_EQ(IgesReadFile(0, path.c_str(), "bad.igs", errLog, nullptr), 1) << c.what;
    // Nothing but the IGES file stays in its folder when there is no log to keep.
    size_t inFolder = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder)) inFolder += e.path() != path;
    if (c.expected.empty()) {
      EXPECT_EQ(inFolder, 0u) << c.what;
      EXPECT_TRUE(OSKMessageBoxLog().empty()) << c.what;
      continue;
    }
    EXPECT_EQ(inFolder, c.expected.rfind(folder, 0) == 0 ? 1u : 0u) << c.what;
    const std::string text = FileText(c.expected);
    // "<name>\t\t\t\t<YYMMDD.HHMMSS>\n\n\n", then the failure.
    ASSERT_GE(text.size(), 7u + 4 + 13 + 3) << c.what << ": " << text;
    EXPECT_EQ(text.substr(0, 11), "bad.igs\t\t\t\t") << c.what;
    const std::string stamp = text.substr(11, 13);
    for (size_t k = 0; k < stamp.size(); ++k) {
      EXPECT_TRUE(k == 6 ? stamp[k] == '.' : stamp[k] >= '0' && stamp[k] <= '9') << stamp;
    }
    EXPECT_EQ(text.substr(24, 3), "\n\n\n") << c.what;
    EXPECT_NE(text.find(" 1\n"), std::string::npos) << text;  // the failed entry, DE 1
    // The summary names the count and where the log is.
    ASSERT_EQ(OSKMessageBoxLog().size(), 1u) << c.what;
    const std::string& box = OSKMessageBoxLog()[0].text;
    EXPECT_EQ(box.rfind("1 ", 0), 0u) << box;
    EXPECT_NE(box.find(c.expected), std::string::npos) << box;
  }
  // The Import command's reader names the file as its folder shows it and logs beside it.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  {
    std::ofstream out(folder + "bad.igs", std::ios::binary);
    out << bad.Text();
  }
  EXPECT_TRUE(ImportIgesKindFile((folder + "bad.igs").c_str()));
  EXPECT_EQ(FileText(folder + "bad.igs.err").substr(0, 11), "bad.igs\t\t\t\t");
  EXPECT_FALSE(FileThere(folder + "bad.igs.err.err"));
  qvi_SetSilent(silent);
  OSKClearMessageBoxLog();
}

std::vector<std::string>& Happened() {
  static std::vector<std::string> seen;
  return seen;
}

// An import through IgesImport: windows brought up to date before it and after it, the geometry
// window redrawn after the reading and again after the session, and item 4 marked done only
// when the whole Directory was read.
TEST_F(IgesRead, AnImportUpdatesItsWindowsAndMarksTheReadingDone) {
  ImportFilter f = ImportPlacementFilter();
  LoadImportFilter(f);
  f.EndPointMode = 0;  // no joining: item 4 shows only what the reading did
  SaveImportFilter(f);
  IgesBuild whole;
  whole.Entry(110, "110,0,0,0,1,1,1;");
  IgesBuild empty;  // a Directory of one line: nothing visited, result 0
  empty.dir.push_back("     110       1");
  empty.param.push_back(std::string(64, ' ') + "       1");
  SlotResFile exchange(KV_EXCHANGE_FILE, refnums.exchangeRefNum);
  ASSERT_GT(exchange.ref(), 0) << KV_EXCHANGE_FILE;
  static double joiningAtClose;
  SetImportProgressWindowHooks({[](int16_t number, WindowPtr, int16_t, int16_t) {
                                  if (number == kImportProgressWindow) Happened().push_back("open");
                                },
                                [](int16_t number) {
                                  if (number != kImportProgressWindow) return;
                                  Happened().push_back("close");
                                  joiningAtClose = ImportProgressBarShown(kProgressJoiningBar);
                                }});
  SetPartFlowObserver([](const char* name) {
    const std::string n = name;
    if (n == "ProcessPendingUpdates" || n == "RefreshGeoWindow") Happened().push_back(n);
  });
  struct Case {
    const char* what;
    const IgesBuild* file;
    int32_t result;
    double joining;
  } cases[] = {{"whole Directory read", &whole, 1, 1.0}, {"nothing visited", &empty, 0, 0.0}};
  for (const Case& c : cases) {
    const std::string path = dir_ + "shown.igs";
    {
      std::ofstream out(path, std::ios::binary);
      out << c.file->Text();
    }
    Happened().clear();
    joiningAtClose = -1;
    EXPECT_EQ(IgesImport(0, path.c_str(), "shown.igs", nullptr, nullptr), c.result) << c.what;
    EXPECT_EQ(Happened(), (std::vector<std::string>{"ProcessPendingUpdates", "open",
                                                     "ProcessPendingUpdates", "RefreshGeoWindow",
                                                     "close", "ProcessPendingUpdates",
                                                     "RefreshGeoWindow"}))
        << c.what;
    EXPECT_DOUBLE_EQ(joiningAtClose, c.joining) << c.what;
  }
  SetPartFlowObserver(nullptr);
  SetImportProgressWindowHooks({});
  exchange.Close();
}

}  // namespace
