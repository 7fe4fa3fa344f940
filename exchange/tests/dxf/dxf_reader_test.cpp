// DXF files read into a part: line ends, units, blocks and INSERT, the entity kinds, the error
// log, and files that are cut short or are no DXF at all.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/dxf/dxf_reader.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/plane_geom.h"
#include "geometry/workgroups.h"
#include "pathdata/curves/curve_store.h"
#include "platform/files.h"
#include "platform/quickdraw.h"
#include "services/folders.h"
#include "solids/exchange/import_filter.h"
#include "solids/exchange/import_kinds.h"
#include "solids/exchange/import_sink.h"
#include "solids/tests/table/table_fixture.h"

namespace {

std::string DataPath(const char* name) {
  const char* dir = std::getenv("KV_TEST_DATA");
  return std::string(dir ? dir : "exchange/tests/data") + "/" + name;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A DXF text from (code, value) pairs, LF line ends.
std::string Dxf(std::initializer_list<std::pair<int, std::string>> pairs) {
  std::string s;
  for (const auto& [code, value] : pairs) s += std::to_string(code) + "\n" + value + "\n";
  return s;
}

TPt3d World(const double p[3], int16_t cs) {
  TPt3d v{p[0], p[1], p[2]};
  if (cs > 0 && IsValidCS(cs)) TransformPos(v, *GetCSMatrix(cs));
  return v;
}

struct Arc {
  TPt3d start, end, centre;
  double radius;
  bool ccw;
};

// What the import made, in world coordinates, over every workgroup it added.
struct Made {
  std::vector<std::pair<TPt3d, TPt3d>> lines;
  std::vector<Arc> arcs;
  std::vector<TPt3d> points;  // free points (not ends)
  std::vector<trCurve> curves;
  std::vector<std::pair<TPt3d, TPt3d>> curveEnds;  // first and last control points
  std::vector<std::string> workgroups;
};

bool Near(const TPt3d& a, const TPt3d& b, double tol) { return Length(a - b) <= tol; }

class DxfImportTest : public solidtest::SolidTableTest {
 protected:
  void SetUp() override {
    solidtest::SolidTableTest::SetUp();
    ClearImportPlacementLists();
    ResetImportScale();
    SetImportIntoNewPart(false);
    filter_ = DefaultImportFilter();
    filter_.EndPointMode = 0;
    wgBefore_ = GetWGListCount();
  }
  void TearDown() override {
    SetImportIntoNewPart(false);
    SetHonourHeaderUnits(1);
    solidtest::SolidTableTest::TearDown();
    QDShutdown();  // the stop poll opened the screen port
  }
  // Reads the bytes as a DXF import with the test's filter.
  Made Import(const std::string& bytes, bool log = false) {
    ImportPlacementFilter() = filter_;
    ImportPlacementFilter().WriteErrorLog = log ? 1 : 0;
    const std::string path = dir_ + "in.dxf";
    FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    EXPECT_EQ(DxfImportFile(path.c_str(), "in.dxf", nullptr, nullptr), 1);
    return Collect();
  }
  Made ImportFixture(const char* name) { return Import(ReadText(DataPath(name))); }
  Made Collect() {
    Made m;
    const int16_t keep = GetCurWG();
    for (int16_t i = wgBefore_ + 1; i <= GetWGListCount(); ++i) {
      const int16_t wg = GetWGListEntry(i);
      SetCurWG(wg);
      m.workgroups.push_back(GetWGNameString(wg, false, false));
      for (int32_t s = 1; s <= GetLineCount(false); ++s) {
        trLine l;
        if (GetLineRecord(s, false, l) && !IsDeletedStatus(l.status))
          m.lines.push_back({World(l.start, l.cs), World(l.end, l.cs)});
      }
      for (int32_t s = 1; s <= GetCircleCount(false); ++s) {
        trCircle c;
        if (GetCircleRecord(s, false, c) && !IsDeletedStatus(c.status))
          m.arcs.push_back({World(c.start, c.cs), World(c.end, c.cs), World(c.centre, c.cs),
                            c.radius, c.dir != 0});
      }
      for (int32_t s = 1; s <= GetPointCount(false); ++s) {
        trPoint p;
        if (GetPointRecord(s, false, p) && !IsDeletedStatus(p.status)) {
          const double xyz[3] = {p.x, p.y, p.z};
          m.points.push_back(World(xyz, p.cs));
        }
      }
      for (int32_t s = 1; s <= GetCurveCount(false); ++s) {
        trCurve c;
        if (GetCurveRecord(s, c) && !IsDeletedStatus(c.status)) {
          m.curves.push_back(c);
          Geom::Spline sp;
          EXPECT_TRUE(LoadCurveSpline(wg, s, sp));
          const TPt3d a = sp.sp(), b = sp.ep();
          const double pa[3] = {a.x, a.y, a.z}, pb[3] = {b.x, b.y, b.z};
          m.curveEnds.push_back({World(pa, c.cs), World(pb, c.cs)});
        }
      }
    }
    SetCurWG(keep);
    return m;
  }
  std::string LogPath(const char* name) {
    char folder[kZmkPathMax] = {};
    zmk_getWDPath(GetSystemFolderVol(), folder, sizeof folder);
    return std::string(folder) + name;
  }
  ImportFilter filter_;
  int16_t wgBefore_ = 0;
};

// ---- Error log ----------------------------------------------------------------------------------

TEST(DxfErrorLog, DateStamp) {
  struct Case {
    int year, mon, day, h, m, s;
    const char* want;
  } cases[] = {{2007, 3, 5, 9, 4, 0, "070305.090400"},
               {2000, 1, 1, 0, 0, 0, "000101.000000"},
               {1999, 12, 31, 23, 59, 59, "991231.235959"}};
  for (const Case& c : cases) {
    std::tm t{};
    t.tm_year = c.year - 1900;
    t.tm_mon = c.mon - 1;
    t.tm_mday = c.day;
    t.tm_hour = c.h;
    t.tm_min = c.m;
    t.tm_sec = c.s;
    EXPECT_EQ(DxfDateStamp(t), c.want);
  }
}

TEST_F(DxfImportTest, UnsupportedEntitiesAreLoggedOnceEachAndCounted) {
  ImportPlacementFilter() = filter_;
  ImportPlacementFilter().WriteErrorLog = 1;
  const std::string path = dir_ + "part.dxf";
  { std::ofstream(path, std::ios::binary) << ReadText(DataPath("unsupported.dxf")); }
  std::remove(LogPath("part.dxf.err").c_str());
  ASSERT_EQ(DxfImportFile(path.c_str(), "part.dxf", nullptr, nullptr), 1);
  const std::string log = ReadText(LogPath("part.dxf.err"));
  ASSERT_FALSE(log.empty());
  std::vector<std::string> lines;
  std::stringstream in(log);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 5u);  // header, two empty lines, MLINE and SHAPE (TEXT is silent)
  EXPECT_EQ(lines[0].rfind("part.dxf\t\t\t\t", 0), 0u);
  EXPECT_EQ(lines[0].size(), std::string("part.dxf\t\t\t\t070305.090400").size());
  EXPECT_TRUE(lines[1].empty() && lines[2].empty());
  EXPECT_EQ(lines[3][0], '\t');
  EXPECT_NE(lines[3].find("MLINE"), std::string::npos);
  EXPECT_EQ(lines[4][0], '\t');
  EXPECT_NE(lines[4].find("SHAPE"), std::string::npos);
  EXPECT_EQ(DxfErrorCount(), 2);
  EXPECT_EQ(Collect().lines.size(), 1u);  // the LINE after them is still read
  std::remove(LogPath("part.dxf.err").c_str());
}

TEST_F(DxfImportTest, ARunThatLogsNothingLeavesNoLog) {
  std::remove(LogPath("in.dxf.err").c_str());
  Import(ReadText(DataPath("line_lf.dxf")), true);
  EXPECT_FALSE(std::ifstream(LogPath("in.dxf.err")).good());
}

// An INSERT of a block that the file does not define adds nothing and says so, by its line.
TEST_F(DxfImportTest, AnInsertOfAnUndefinedBlockIsLogged) {
  std::remove(LogPath("in.dxf.err").c_str());
  const Made m = Import(ReadText(DataPath("blocks.dxf")), true);
  EXPECT_FALSE(m.lines.empty());
  const std::string log = ReadText(LogPath("in.dxf.err"));
  EXPECT_NE(log.find("\tline 228: INSERT of the block 'missing', which the file does not define; nothing is "
                     "inserted\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(DxfErrorCount(), 1);
  std::remove(LogPath("in.dxf.err").c_str());
}

TEST(DxfErrorLog, CloseSumsUpTheCount) {
  const std::string path = ::testing::TempDir() + "sum.err";
  ASSERT_TRUE(DxfOpenErrorLog(path.c_str(), "sum.dxf"));
  DxfLogEntity("MLINE", 4);
  DxfLogEntity("SHAPE", 4);
  DxfLogEntity("TOLERANCE", 4);
  const std::string message = DxfCloseErrorLog("sum.err");
  EXPECT_EQ(message.rfind("3 ", 0), 0u) << message;
  EXPECT_NE(message.find("sum.err"), std::string::npos);
  EXPECT_TRUE(std::ifstream(path).good());
  std::remove(path.c_str());
  // Without a log nothing is counted.
  DxfLogEntity("MLINE", 4);
  EXPECT_EQ(DxfCloseErrorLog("x"), "");
}

TEST_F(DxfImportTest, CountsBeyondSixteenBitsStayTrue) {
  // 40,000 problems are counted as 40,000, and the 33,000th block is still found.
  std::string text = "0\nSECTION\n2\nBLOCKS\n";
  for (int b = 1; b <= 33000; ++b)
    text += "0\nBLOCK\n2\nb" + std::to_string(b) + "\n0\nLINE\n10\n0\n20\n0\n11\n" +
            std::to_string(b) + "\n21\n0\n0\nENDBLK\n";
  text += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nb33000\n";
  for (int k = 0; k < 40000; ++k) text += "0\nMLINE\n";
  text += "0\nENDSEC\n0\nEOF\n";
  ImportPlacementFilter() = filter_;
  ImportPlacementFilter().WriteErrorLog = 1;
  const std::string path = dir_ + "many.dxf";
  { std::ofstream(path, std::ios::binary) << text; }
  ASSERT_EQ(DxfImportFile(path.c_str(), "many.dxf", nullptr, nullptr), 1);
  EXPECT_EQ(DxfErrorCount(), 40000);
  const Made m = Collect();
  ASSERT_EQ(m.lines.size(), 1u);
  EXPECT_TRUE(Near(m.lines[0].second, {33000, 0, 0}, 1e-9));
  std::remove(LogPath("many.dxf.err").c_str());
}

TEST_F(DxfImportTest, TheSolidChildWritesIntoAFolderOfItsOwn) {
  char program[kZmkPathMax] = {};
  GetCatFolderPath(program, sizeof program);
  const std::string child = std::string(program) + "SolidDxfWriter";
  ASSERT_FALSE(std::ifstream(child).good()) << "a child program is already there";
  const std::string record = dir_ + "child_args.txt";
  {
    std::ofstream out(child);
    // The program folder is shared with the tests that run beside this one: the child acts only
    // for this test's file.
    out << "#!/bin/sh\ncase \"$1\" in *'" << dir_ << "solids.dxf') ;; *) exit 0 ;; esac\n"
        << "printf '%s\\n%s\\n' \"$1\" \"$2\" > '" << record << "'\n"
        << "echo a > \"$2/Temp1.sat\"; echo b > \"$2/Temp two.sat\"; echo c > \"$2/other.txt\"\n";
  }
  chmod(child.c_str(), 0755);
  ImportPlacementFilter() = filter_;
  ImportPlacementFilter().ImportSolids = 1;
  ImportPlacementFilter().WriteErrorLog = 0;
  const std::string path = dir_ + "solids.dxf";
  { std::ofstream(path, std::ios::binary) << ReadText(DataPath("line_lf.dxf")); }
  ASSERT_EQ(DxfImportFile(path.c_str(), "solids.dxf", nullptr, nullptr), 1);
  std::remove(child.c_str());
  std::ifstream args(record);
  std::string dxfArg, outArg;
  std::getline(args, dxfArg);
  std::getline(args, outArg);
  EXPECT_NE(dxfArg.find("solids.dxf"), std::string::npos) << dxfArg;
  EXPECT_EQ(dxfArg[0], '/');
  ASSERT_FALSE(outArg.empty());
  // Its folder, with the SAT files and whatever else it wrote, is gone.
  EXPECT_FALSE(std::ifstream(outArg + "/Temp1.sat").good());
  struct stat st;
  EXPECT_NE(stat(outArg.c_str(), &st), 0) << outArg;
  EXPECT_EQ(Collect().lines.size(), 1u);  // the 2-D geometry stays
}

// ---- Colours ------------------------------------------------------------------------------------

// The hexcone model written out on its own: red, green and blue as the distance of the hue from
// each primary's angle.
double Channel(double hueDeg, double primaryDeg, double v) {
  double d = std::fabs(std::fmod(hueDeg - primaryDeg + 540.0, 360.0) - 180.0);
  const double k = std::clamp(2.0 - d / 60.0, 0.0, 1.0);
  return v * k;
}

TEST(DxfColours, EveryIndexFollowsTheRule) {
  double rgb[3];
  EXPECT_FALSE(DxfColourFromIndex(true, 0, rgb));
  EXPECT_FALSE(DxfColourFromIndex(true, 256, rgb));
  EXPECT_FALSE(DxfColourFromIndex(true, -3, rgb));
  EXPECT_FALSE(DxfColourFromIndex(false, 1, rgb));
  const struct {
    int index;
    double r, g, b;
  } fixed[] = {{1, 1, 0, 0},       {2, 1, 1, 0},          {3, 0, 1, 0},
               {4, 0, 1, 1},       {5, 0, 0, 1},          {6, 1, 0, 1},
               {7, 0, 0, 0},       {8, 0.5, 0.5, 0.5},    {9, 0.75, 0.75, 0.75},
               {23, 0.65, 0.4063, 0.325}, {250, 0.33, 0.33, 0.33}, {255, 1, 1, 1}};
  for (const auto& f : fixed) {
    ASSERT_TRUE(DxfColourFromIndex(true, f.index, rgb));
    EXPECT_NEAR(rgb[0], f.r, 1e-12) << f.index;
    EXPECT_NEAR(rgb[1], f.g, 1e-12) << f.index;
    EXPECT_NEAR(rgb[2], f.b, 1e-12) << f.index;
  }
  const double values[5] = {1.0, 0.65, 0.5, 0.3, 0.15};
  for (int index = 10; index < 250; ++index) {
    const double hue = (index / 10 - 1) * 15.0, v = values[(index % 10) / 2];
    const bool mixed = index % 2 == 1;
    const double primaries[3] = {0, 120, 240};
    ASSERT_TRUE(DxfColourFromIndex(true, index, rgb));
    for (int k = 0; k < 3; ++k) {
      double c = Channel(hue, primaries[k], v);
      if (mixed) c = (v + c) / 2;
      // Four decimals, half up: the stored value is within half a unit of the fourth place, and
      // a value exactly on the half goes up.
      EXPECT_LE(std::fabs(rgb[k] - c), 0.00005 + 1e-12) << index << " " << k;
      EXPECT_NEAR(rgb[k] * 10000, std::round(rgb[k] * 10000), 1e-6) << index;
      if (std::fabs(c * 10000 - std::floor(c * 10000) - 0.5) < 1e-9) EXPECT_GT(rgb[k], c) << index;
    }
  }
  const double greys[6] = {0.33, 0.464, 0.598, 0.732, 0.866, 1.0};
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(DxfColourFromIndex(true, 250 + i, rgb));
    EXPECT_EQ(rgb[0], greys[i]);
  }
}

// ---- Line ends and numbers -----------------------------------------------------------------------

TEST_F(DxfImportTest, EveryLineEndReadsTheSame) {
  for (const char* name : {"line_lf.dxf", "line_crlf.dxf", "line_cr.dxf"}) {
    const Made m = ImportFixture(name);
    ASSERT_EQ(m.lines.size(), 1u) << name;
    EXPECT_TRUE(Near(m.lines[0].first, {1, 2, 0}, 1e-12)) << name;
    EXPECT_TRUE(Near(m.lines[0].second, {4, 6, 0}, 1e-12)) << name;
    wgBefore_ = GetWGListCount();
  }
  // A file without any line end is one line: nothing to read, and no crash.
  std::string flat = ReadText(DataPath("line_lf.dxf"));
  for (char& c : flat)
    if (c == '\n') c = ' ';
  EXPECT_TRUE(Import(flat).lines.empty());
}

TEST_F(DxfImportTest, NumbersReadLikeTheCLibrary) {
  // Leading blanks, a partial number, and an empty value taken from the next line.
  const Made m = Import(Dxf({{0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {10, "  1.5e1xyz"},
                             {20, "+2"}, {30, "0"}}) +
                        "11\n\n4\n" +
                        Dxf({{21, "  -.5"}, {31, "0"}, {0, "ENDSEC"}, {0, "EOF"}}));
  ASSERT_EQ(m.lines.size(), 1u);
  EXPECT_TRUE(Near(m.lines[0].first, {15, 2, 0}, 1e-12));
  EXPECT_TRUE(Near(m.lines[0].second, {4, -0.5, 0}, 1e-12));
}

// ---- Units ---------------------------------------------------------------------------------------

TEST_F(DxfImportTest, HeaderUnitsScaleTheFile) {
  ASSERT_TRUE(PartUnitsInches());
  const struct {
    const char* insunits;
    const char* measurement;
    double scale;
  } cases[] = {{"6", nullptr, 39.37007874015748},
               {"0", "1", 1 / 25.4},
               {"4", nullptr, 1 / 25.4},
               {"1", nullptr, 1},
               {"2", nullptr, 12},
               {"0", nullptr, 1},
               // The metric and astronomical units by their lengths in metres, over 0.0254 m.
               {"11", nullptr, 1e-10 / 0.0254},
               {"13", nullptr, 1e-6 / 0.0254},
               {"14", nullptr, 0.1 / 0.0254},
               {"18", nullptr, 149597870700.0 / 0.0254},
               {"21", nullptr, 1200.0 / 3937.0 / 0.0254},
               {"25", nullptr, 1},  // unknown: read unscaled, and logged
               {nullptr, nullptr, 1}};
  for (const auto& c : cases) {
    std::string header = "0\nSECTION\n2\nHEADER\n";
    if (c.insunits) header += std::string("9\n$INSUNITS\n70\n") + c.insunits + "\n";
    if (c.measurement) header += std::string("9\n$MEASUREMENT\n70\n") + c.measurement + "\n";
    header += "0\nENDSEC\n";
    if (!c.insunits && !c.measurement) header.clear();
    const Made m = Import(header + ReadText(DataPath("line_lf.dxf")));
    ASSERT_EQ(m.lines.size(), 1u);
    EXPECT_TRUE(Near(m.lines[0].second, TPt3d{4, 6, 0} * c.scale, 1e-9 * std::max(1.0, c.scale)))
        << (c.insunits ? c.insunits : "-") << " " << m.lines[0].second.x;
    wgBefore_ = GetWGListCount();
  }
  SetHonourHeaderUnits(0);
  const Made off = Import("0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n6\n0\nENDSEC\n" +
                          ReadText(DataPath("line_lf.dxf")));
  ASSERT_EQ(off.lines.size(), 1u);
  EXPECT_TRUE(Near(off.lines[0].second, {4, 6, 0}, 1e-12));
}

TEST_F(DxfImportTest, ANewPartTakesTheFileUnits) {
  ASSERT_TRUE(PartUnitsInches());
  SetImportIntoNewPart(true);
  SolidImportOptions o;
  o.PreserveFileUnits = 1;
  uint8_t block[kSolidImportOptionsSize];
  EncodeSolidImportOptions(o, block);
  SetSolidImportOptions(block);
  const Made m = Import("0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n4\n0\nENDSEC\n" +
                        ReadText(DataPath("line_lf.dxf")));
  EXPECT_FALSE(PartUnitsInches());  // the part became a millimetre part
  EXPECT_NEAR(UnitTolerance(), 0.00127, 1e-12);
  ASSERT_EQ(m.lines.size(), 1u);
  EXPECT_TRUE(Near(m.lines[0].second, {4, 6, 0}, 1e-12));  // and nothing was scaled
  // Without the option the new part keeps its unit and the file is scaled.
  wgBefore_ = GetWGListCount();
  o.PreserveFileUnits = 0;
  EncodeSolidImportOptions(o, block);
  SetSolidImportOptions(block);
  const Made n = Import("0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n1\n0\nENDSEC\n" +
                        ReadText(DataPath("line_lf.dxf")));
  EXPECT_FALSE(PartUnitsInches());
  ASSERT_EQ(n.lines.size(), 1u);
  EXPECT_TRUE(Near(n.lines[0].second, TPt3d{4, 6, 0} * 25.4, 1e-9));
  EncodeSolidImportOptions(SolidImportOptions{}, block);
  SetSolidImportOptions(block);
}

TEST_F(DxfImportTest, UnitsHoldForEntitiesAfterAnInsertAndForRays) {
  std::string text = ReadText(DataPath("blocks.dxf"));
  text = "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n4\n0\nENDSEC\n" + text;
  // A LINE and a RAY after the INSERTs.
  const std::string tail =
      Dxf({{0, "LINE"}, {10, "0"}, {20, "0"}, {30, "0"}, {11, "25.4"}, {21, "0"}, {31, "0"},
           {0, "RAY"}, {10, "254"}, {20, "0"}, {30, "0"}, {11, "0"}, {21, "25.4"}, {31, "0"}});
  text.insert(text.rfind("0\nENDSEC\n0\nEOF"), tail);
  const Made m = Import(text);
  ASSERT_EQ(m.lines.size(), 8u);  // six copies, the line and the ray
  EXPECT_TRUE(Near(m.lines[6].second, {1, 0, 0}, 1e-12));
  // The ray lands scaled: from (10, 0) one inch up.
  EXPECT_TRUE(Near(m.lines[7].first, {10, 0, 0}, 1e-12));
  EXPECT_TRUE(Near(m.lines[7].second, {10, 1, 0}, 1e-12));
}

// ---- Blocks and INSERT -----------------------------------------------------------------------------

TEST_F(DxfImportTest, ArrayInsertPlacesEveryCopy) {
  const Made m = ImportFixture("blocks.dxf");
  ASSERT_EQ(m.lines.size(), 6u);
  std::vector<TPt3d> starts;
  for (const auto& l : m.lines) {
    EXPECT_NEAR(Length(l.second - l.first), 1, 1e-12);  // block "a", not "ab"
    starts.push_back(l.first);
  }
  for (int k = 0; k < 3; ++k)
    for (int r = 0; r < 2; ++r) {
      const TPt3d want{10 + 3.0 * k, 20 + 5.0 * r, 0};
      EXPECT_EQ(std::count_if(starts.begin(), starts.end(),
                              [&](const TPt3d& p) { return Near(p, want, 1e-12); }),
                1)
          << k << " " << r;
    }
}

TEST_F(DxfImportTest, TheExactBlockNameIsInserted) {
  const Made m = ImportFixture("prefix_names.dxf");
  ASSERT_EQ(m.lines.size(), 1u);
  EXPECT_TRUE(Near(m.lines[0].second, {1, 0, 0}, 1e-12));
}

TEST_F(DxfImportTest, NestedInsertWithRotationAndScale) {
  const Made m = ImportFixture("nested.dxf");
  ASSERT_EQ(m.lines.size(), 1u);
  // Inner: (p - (1,0)) x 2 turned 90 degrees, at (2, 0); outer: turned 90 degrees, at (100, 0).
  auto place = [](TPt3d p) {
    p = {2 * (p.x - 1), 2 * p.y, 0};
    p = {-p.y + 2, p.x, 0};
    return TPt3d{-p.y + 100, p.x, 0};
  };
  EXPECT_TRUE(Near(m.lines[0].first, place({0, 0, 0}), 1e-9));
  EXPECT_TRUE(Near(m.lines[0].second, place({1, 0, 0}), 1e-9));
}

TEST_F(DxfImportTest, ASelfInsertingBlockStopsAtTheDepthBound) {
  ImportPlacementFilter() = filter_;
  ImportPlacementFilter().WriteErrorLog = 1;
  const std::string path = dir_ + "self.dxf";
  { std::ofstream(path, std::ios::binary) << ReadText(DataPath("self_insert.dxf")); }
  ASSERT_EQ(DxfImportFile(path.c_str(), "self.dxf", nullptr, nullptr), 1);
  const Made m = Collect();
  ASSERT_EQ(m.lines.size(), size_t(kDxfMaxInsertDepth));
  double top = 0;
  for (const auto& l : m.lines) top = std::max(top, l.first.y);
  EXPECT_NEAR(top, kDxfMaxInsertDepth - 1, 1e-9);
  EXPECT_EQ(DxfErrorCount(), 1);
  const std::string log = ReadText(LogPath("self.dxf.err"));
  EXPECT_NE(log.find("\tINSERT"), std::string::npos) << log;
  std::remove(LogPath("self.dxf.err").c_str());
}

// The DXF rule (as ezdxf explodes an INSERT): a block entity keeps its own layer; one on layer
// "0", or on none, takes the INSERT's, and through nested INSERTs on "0" the outermost one's.
TEST_F(DxfImportTest, BlockEntitiesOnLayerZeroTakeTheInsertsLayer) {
  auto line = [](const char* layer, const char* y) {
    return layer ? Dxf({{0, "LINE"}, {8, layer}, {10, "0"}, {20, y}, {11, "1"}, {21, y}})
                 : Dxf({{0, "LINE"}, {10, "0"}, {20, y}, {11, "1"}, {21, y}});
  };
  const std::string blocks =
      Dxf({{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {2, "k"}, {10, "0"}, {20, "0"}}) +
      line("inner", "0") + line("0", "1") + line(nullptr, "2") +
      Dxf({{0, "ENDBLK"}, {0, "BLOCK"}, {2, "p"}, {10, "0"}, {20, "0"}, {0, "INSERT"}, {8, "0"},
           {2, "k"}, {0, "ENDBLK"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}});
  // The layer of each of the three lines (y = 0, 1, 2).
  const struct {
    std::string insert;
    const char* layers[3];
  } cases[] = {
      {Dxf({{0, "INSERT"}, {8, "outer"}, {2, "k"}}), {"'inner'", "'outer'", "'outer'"}},
      {Dxf({{0, "INSERT"}, {8, "outer"}, {2, "p"}}), {"'inner'", "'outer'", "'outer'"}},
      {Dxf({{0, "INSERT"}, {2, "k"}}), {"'inner'", "'0'", nullptr}},
  };
  for (const auto& c : cases) {
    const int16_t before = GetWGListCount();
    Import(blocks + c.insert + Dxf({{0, "ENDSEC"}, {0, "EOF"}}));
    int found = 0;
    for (int16_t i = before + 1; i <= GetWGListCount(); ++i) {
      const int16_t wg = GetWGListEntry(i);
      const std::string name = GetWGNameString(wg, false, false);
      const int16_t keep = GetCurWG();
      SetCurWG(wg);
      for (int32_t s = 1; s <= GetLineCount(false); ++s) {
        trLine l;
        if (!GetLineRecord(s, false, l) || IsDeletedStatus(l.status)) continue;
        const int y = int(std::lround(World(l.start, l.cs).y));
        ASSERT_TRUE(y >= 0 && y <= 2);
        ++found;
        if (c.layers[y]) EXPECT_NE(name.find(c.layers[y]), std::string::npos) << name << " " << y;
      }
      SetCurWG(keep);
    }
    EXPECT_EQ(found, 3);
    wgBefore_ = GetWGListCount();
  }
}

TEST_F(DxfImportTest, InvisibleEntitiesAreDroppedUnlessHiddenOnesAreAsked) {
  const std::string text = Dxf({{0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {60, "1"},
                                {10, "0"}, {20, "0"}, {30, "0"}, {11, "1"}, {21, "0"}, {31, "0"},
                                {0, "CIRCLE"}, {60, "0"}, {10, "0"}, {20, "0"}, {30, "0"},
                                {40, "1"}, {0, "ENDSEC"}, {0, "EOF"}});
  const Made m = Import(text);
  EXPECT_TRUE(m.lines.empty());
  EXPECT_EQ(m.arcs.size(), 1u);
  wgBefore_ = GetWGListCount();
  filter_.ImportHidden = 1;
  const Made n = Import(text);
  EXPECT_EQ(n.lines.size(), 1u);
  EXPECT_EQ(n.arcs.size(), 1u);
}

// ---- Entities --------------------------------------------------------------------------------------

TEST_F(DxfImportTest, CirclesAndArcs) {
  const Made m = ImportFixture("circle_arc.dxf");
  ASSERT_EQ(m.arcs.size(), 2u);
  EXPECT_TRUE(Near(m.arcs[0].start, m.arcs[0].end, 1e-12));  // the full circle
  EXPECT_NEAR(m.arcs[0].radius, 2, 1e-12);
  EXPECT_TRUE(Near(m.arcs[0].centre, {1, 1, 0}, 1e-12));
  EXPECT_TRUE(Near(m.arcs[1].start, {3, 0, 0}, 1e-12));
  EXPECT_TRUE(Near(m.arcs[1].end, {0, 3, 0}, 1e-12));
  EXPECT_TRUE(m.arcs[1].ccw);
  ASSERT_FALSE(m.workgroups.empty());
  EXPECT_NE(m.workgroups[0].find("'C'"), std::string::npos) << m.workgroups[0];
}

// The entity coordinate system from its extrusion direction by the arbitrary-axis rule: X is
// Wy x N when N is near the world Z axis, else Wz x N; Y is N x X.
void ArbitraryAxes(const TPt3d& n, TPt3d& x, TPt3d& y) {
  auto cross = [](const TPt3d& a, const TPt3d& b) {
    return TPt3d{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  };
  x = (std::fabs(n.x) < 1.0 / 64 && std::fabs(n.y) < 1.0 / 64) ? cross({0, 1, 0}, n)
                                                               : cross({0, 0, 1}, n);
  x = x * (1 / Length(x));
  y = cross(n, x);
}

TEST_F(DxfImportTest, TiltedExtrusionPlacesTheArcInItsEntitySystem) {
  const TPt3d normals[] = {{0, 0.6, 0.8}, {1, 0, 0}, {0, 0, -1}, {0.01, 0.005, 0.99993749}};
  for (const TPt3d& n : normals) {
    const std::string text = Dxf({{0, "SECTION"}, {2, "ENTITIES"}, {0, "ARC"}, {10, "1"},
                                  {20, "2"}, {30, "3"}, {40, "2"}, {50, "0"}, {51, "90"},
                                  {210, std::to_string(n.x)}, {220, std::to_string(n.y)},
                                  {230, std::to_string(n.z)}, {0, "ENDSEC"}, {0, "EOF"}});
    const Made m = Import(text);
    ASSERT_EQ(m.arcs.size(), 1u) << n.x << " " << n.y << " " << n.z;
    const TPt3d nn{std::stod(std::to_string(n.x)), std::stod(std::to_string(n.y)),
                   std::stod(std::to_string(n.z))};
    TPt3d x, y;
    ArbitraryAxes(nn * (1 / Length(nn)), x, y);
    const TPt3d z = nn * (1 / Length(nn));
    const TPt3d centre = x * 1 + y * 2 + z * 3;
    EXPECT_TRUE(Near(m.arcs[0].centre, centre, 1e-6)) << n.x << " " << n.y << " " << n.z;
    EXPECT_TRUE(Near(m.arcs[0].start, centre + x * 2, 1e-6));
    EXPECT_TRUE(Near(m.arcs[0].end, centre + y * 2, 1e-6));
    wgBefore_ = GetWGListCount();
  }
  // The fixture: a circle about +X lies in the world YZ plane.
  const Made m = ImportFixture("tilted_circle.dxf");
  ASSERT_EQ(m.arcs.size(), 1u);
  EXPECT_NEAR(m.arcs[0].start.x, 0, 1e-12);
  EXPECT_NEAR(m.arcs[0].radius, 1, 1e-12);
}

void NameLayers(int32_t kind, int32_t, int32_t, const char* text, char* out) {
  if (kind == 3) std::snprintf(out, 256, "L-%s", text);
}

TEST_F(DxfImportTest, LayersNameTheirWorkgroupsThroughTheCallback) {
  ImportPlacementFilter() = filter_;
  ImportPlacementFilter().WriteErrorLog = 0;
  const std::string path = dir_ + "named.dxf";
  { std::ofstream(path, std::ios::binary) << ReadText(DataPath("circle_arc.dxf")); }
  ASSERT_EQ(DxfImportFile(path.c_str(), "named.dxf", nullptr, NameLayers), 1);
  const Made m = Collect();
  ASSERT_EQ(m.workgroups.size(), 1u);
  EXPECT_NE(m.workgroups[0].find("L-C"), std::string::npos) << m.workgroups[0];
  EXPECT_EQ(m.arcs.size(), 2u);
}

// An arc from a bulge, computed from the included angle: 4 atan(b), radius c / (2 sin(angle/2)),
// the centre at r cos(angle/2) from the chord's midpoint, on the left for b > 0.
Arc BulgeOracle(const TPt3d& p0, const TPt3d& p1, double b) {
  const double theta = 4 * std::atan(b);
  const double c = Length(p1 - p0);
  const double r = c / (2 * std::sin(std::fabs(theta) / 2));
  const TPt3d mid = (p0 + p1) * 0.5;
  const TPt3d left{-(p1.y - p0.y) / c, (p1.x - p0.x) / c, 0};
  const double d = r * std::cos(theta / 2) * (b > 0 ? 1 : -1);
  return {p0, p1, mid + left * d, r, b > 0};
}

TEST_F(DxfImportTest, BulgesGiveTheArcOfTheirIncludedAngle) {
  const double bulges[] = {1, -1, 0.414209, -0.3, 2.5, 0.05};
  for (double b : bulges) {
    const std::string text =
        Dxf({{0, "SECTION"}, {2, "ENTITIES"}, {0, "LWPOLYLINE"}, {90, "2"}, {70, "0"},
             {10, "1"}, {20, "2"}, {42, std::to_string(b)}, {10, "4"}, {20, "6"},
             {0, "ENDSEC"}, {0, "EOF"}});
    const Made m = Import(text);
    ASSERT_EQ(m.arcs.size(), 1u) << b;
    const Arc want = BulgeOracle({1, 2, 0}, {4, 6, 0}, std::stod(std::to_string(b)));
    EXPECT_TRUE(Near(m.arcs[0].centre, want.centre, 1e-9)) << b;
    EXPECT_NEAR(m.arcs[0].radius, want.radius, 1e-9) << b;
    EXPECT_EQ(m.arcs[0].ccw, want.ccw) << b;
    wgBefore_ = GetWGListCount();
  }
}

TEST_F(DxfImportTest, ClosedBulgeSquareGivesFourHalfCircles) {
  const Made m = ImportFixture("lwpoly_bulge.dxf");
  ASSERT_EQ(m.arcs.size(), 4u);
  ASSERT_TRUE(m.lines.empty());
  const TPt3d corners[4] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(Near(m.arcs[i].start, corners[i], 1e-12)) << i;
    EXPECT_TRUE(Near(m.arcs[i].end, corners[(i + 1) % 4], 1e-12)) << i;
    EXPECT_TRUE(Near(m.arcs[i].centre, (corners[i] + corners[(i + 1) % 4]) * 0.5, 1e-12));
    EXPECT_NEAR(m.arcs[i].radius, 5, 1e-12);
    EXPECT_TRUE(m.arcs[i].ccw);
  }
}

TEST_F(DxfImportTest, PolylineVerticesWithAClockwiseHalfCircle) {
  const Made m = ImportFixture("polyline.dxf");
  ASSERT_EQ(m.arcs.size(), 1u);
  ASSERT_EQ(m.lines.size(), 1u);
  EXPECT_FALSE(m.arcs[0].ccw);
  EXPECT_TRUE(Near(m.arcs[0].centre, {2, 0, 0}, 1e-12));
  EXPECT_TRUE(Near(m.lines[0].first, {4, 0, 0}, 1e-12));
  EXPECT_TRUE(Near(m.lines[0].second, {4, 3, 0}, 1e-12));
}

TEST_F(DxfImportTest, PointWithThicknessAndRays) {
  const Made m = ImportFixture("point_ray.dxf");
  ASSERT_EQ(m.lines.size(), 3u);
  EXPECT_TRUE(Near(m.lines[0].first, {1, 2, 3}, 1e-12));
  EXPECT_TRUE(Near(m.lines[0].second, {1, 2, 8}, 1e-12));
  EXPECT_NEAR(Length(m.lines[1].second - m.lines[1].first), 1, 1e-12);
  EXPECT_TRUE(Near(m.lines[2].second, {0, 2, 0}, 1e-12));
}

TEST(DxfSpline, KnotEntries) {
  std::vector<Knot> out;
  DxfKnotEntries({0, 0, 0, 0, 1, 2, 2, 2, 2}, 3, 0, out);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].value, 0);
  EXPECT_EQ(out[0].mult, 3);
  EXPECT_EQ(out[1].value, 1);
  EXPECT_EQ(out[1].mult, 1);
  EXPECT_EQ(out[2].value, 2);
  EXPECT_EQ(out[2].mult, 3);
  // A run longer than the degree starts a new entry; the tolerance merges close values.
  DxfKnotEntries({0, 0, 0, 1, 1, 1, 1, 2, 2, 2}, 2, 0.01, out);
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[1].mult, 2);
  EXPECT_EQ(out[2].mult, 2);
  DxfKnotEntries({0, 0, 0.5, 0.5000001, 1, 1}, 2, 0.001, out);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[1].mult, 2);
}

TEST_F(DxfImportTest, SplineCountsMustAgree) {
  const Made m = ImportFixture("spline.dxf");
  ASSERT_EQ(m.curves.size(), 1u);
  // One knot value fewer: reported as not converted.
  std::string text = ReadText(DataPath("spline.dxf"));
  const size_t at = text.find("40\n5\n");
  text.erase(at, 5);
  ImportPlacementFilter() = filter_;
  wgBefore_ = GetWGListCount();
  const std::string path = dir_ + "short.dxf";
  { std::ofstream(path, std::ios::binary) << text; }
  ImportPlacementFilter().WriteErrorLog = 1;
  ASSERT_EQ(DxfImportFile(path.c_str(), "short.dxf", nullptr, nullptr), 1);
  EXPECT_TRUE(Collect().curves.empty());
  EXPECT_EQ(DxfErrorCount(), 1);
  EXPECT_NE(ReadText(LogPath("short.dxf.err")).find("\t"), std::string::npos);
  std::remove(LogPath("short.dxf.err").c_str());
}

TEST_F(DxfImportTest, FitPointSplinePassesThroughItsPoints) {
  const TPt3d fit[4] = {{0, 0, 0}, {1, 2, 0}, {3, 1, 0}, {4, 3, 0}};
  std::string body = Dxf({{0, "SECTION"}, {2, "ENTITIES"}, {0, "SPLINE"}, {70, "8"}, {71, "3"},
                          {72, "0"}, {73, "0"}, {74, "4"}, {44, "0.0000001"}});
  for (const TPt3d& p : fit)
    body += Dxf({{11, std::to_string(p.x)}, {21, std::to_string(p.y)}, {31, "0"}});
  filter_.ImportPoints = 1;
  const Made m = Import(body + Dxf({{0, "ENDSEC"}, {0, "EOF"}}));
  ASSERT_EQ(m.curves.size(), 1u);
  EXPECT_TRUE(Near(m.curveEnds[0].first, fit[0], 1e-9));
  EXPECT_TRUE(Near(m.curveEnds[0].second, fit[3], 1e-9));
  ASSERT_EQ(m.points.size(), 4u);  // each fit point is also a point
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(Near(m.points[size_t(i)], fit[i], 1e-12));
  // More fit points than declared end the reading.
  wgBefore_ = GetWGListCount();
  std::string over = body;
  over.replace(over.find("74\n4\n"), 5, "74\n2\n");
  const Made n = Import(over + Dxf({{0, "LINE"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"},
                                    {0, "ENDSEC"}, {0, "EOF"}}));
  EXPECT_TRUE(n.curves.empty());
  EXPECT_TRUE(n.lines.empty());
}

TEST_F(DxfImportTest, EllipseArcAndItsMirror) {
  const std::string text = ReadText(DataPath("ellipse.dxf"));
  const Made m = Import(text);
  ASSERT_EQ(m.curves.size(), 1u);
  // Centre (5, 5), semi-axes 4 and 2, a quarter from the major axis's end.
  EXPECT_TRUE(Near(m.curveEnds[0].first, {9, 5, 0}, 1e-9));
  EXPECT_TRUE(Near(m.curveEnds[0].second, {5, 7, 0}, 1e-9));
  wgBefore_ = GetWGListCount();
  std::string mirrored = text;
  mirrored.replace(mirrored.find("230\n1\n"), 6, "230\n-1\n");
  const Made n = Import(mirrored);
  ASSERT_EQ(n.curves.size(), 1u);
  // The mirror image in Y about the centre, running the other way.
  EXPECT_TRUE(Near(n.curveEnds[0].first, {5, 3, 0}, 1e-9));
  EXPECT_TRUE(Near(n.curveEnds[0].second, {9, 5, 0}, 1e-9));
  wgBefore_ = GetWGListCount();
  // Turned: the major axis along +Y puts the start at (5, 9).
  std::string turned = text;
  turned.replace(turned.find("11\n4\n21\n0\n"), 10, "11\n0\n21\n4\n");
  const Made t = Import(turned);
  ASSERT_EQ(t.curves.size(), 1u);
  EXPECT_TRUE(Near(t.curveEnds[0].first, {5, 9, 0}, 1e-9));
  EXPECT_TRUE(Near(t.curveEnds[0].second, {3, 5, 0}, 1e-9));
}

// A rational quarter circle of radius 10 (weights 1, sqrt(2)/2, 1): every point of the curve
// lies on the circle.
TEST_F(DxfImportTest, ARationalSplineKeepsItsWeights) {
  const std::string w = "0.70710678118654757";
  const std::string text = Dxf({{0, "SECTION"}, {2, "ENTITIES"}, {0, "SPLINE"}, {70, "8"},
                                {71, "2"}, {72, "6"}, {73, "3"}, {74, "0"}, {40, "0"}, {40, "0"},
                                {40, "0"}, {40, "1"}, {40, "1"}, {40, "1"}, {41, "1"}, {41, w},
                                {41, "1"}, {10, "10"}, {20, "0"}, {30, "0"}, {10, "10"},
                                {20, "10"}, {30, "0"}, {10, "0"}, {20, "10"}, {30, "0"},
                                {0, "ENDSEC"}, {0, "EOF"}});
  const Made m = Import(text);
  ASSERT_EQ(m.curves.size(), 1u);
  Geom::Spline sp;
  ASSERT_TRUE(LoadCurveSpline(GetWGListEntry(wgBefore_ + 1), 1, sp));
  double worst = 0;
  for (int i = 0; i <= 64; ++i) {
    TPt3d p;
    ASSERT_TRUE(sp.try_eval(i / 64.0, p));
    worst = std::max(worst, std::fabs(std::hypot(p.x, p.y) - 10));
    EXPECT_NEAR(p.z, 0, 1e-12);
  }
  EXPECT_LT(worst, 1e-6);
  EXPECT_TRUE(Near(m.curveEnds[0].first, {10, 0, 0}, 1e-9));
  EXPECT_TRUE(Near(m.curveEnds[0].second, {0, 10, 0}, 1e-9));
  // As many weights as control points, or the entity is left out and said to be.
  wgBefore_ = GetWGListCount();
  std::string fewer = text;
  fewer.erase(fewer.find("41\n1\n10\n"), 5);
  ImportPlacementFilter() = filter_;
  ImportPlacementFilter().WriteErrorLog = 1;
  const std::string path = dir_ + "weights.dxf";
  { std::ofstream(path, std::ios::binary) << fewer; }
  ASSERT_EQ(DxfImportFile(path.c_str(), "weights.dxf", nullptr, nullptr), 1);
  EXPECT_TRUE(Collect().curves.empty());
  const std::string log = ReadText(LogPath("weights.dxf.err"));
  EXPECT_NE(log.find("line 6: SPLINE with 2 weights for 3 control points"), std::string::npos) << log;
  std::remove(LogPath("weights.dxf.err").c_str());
}

// An ELLIPSE whose extrusion lies along +Y or -Y: its centre and major axis are world points, its
// minor axis runs along normal x major, so the whole curve lies in the plane y = 2.
TEST_F(DxfImportTest, AnEllipseLiesInThePlaneOfItsNormal) {
  for (const char* ny : {"1", "-1"}) {
    const Made m = Import(Dxf({{0, "SECTION"}, {2, "ENTITIES"}, {0, "ELLIPSE"}, {10, "1"},
                               {20, "2"}, {30, "3"}, {11, "4"}, {21, "0"}, {31, "0"}, {210, "0"},
                               {220, ny}, {230, "0"}, {40, "0.5"}, {41, "0"},
                               {42, "1.5707963267948966"}, {0, "ENDSEC"}, {0, "EOF"}}));
    ASSERT_EQ(m.curves.size(), 1u) << ny;
    Geom::Spline sp;
    ASSERT_TRUE(LoadCurveSpline(GetWGListEntry(wgBefore_ + 1), 1, sp));
    for (int i = 0; i <= 32; ++i) {
      TPt3d p;
      ASSERT_TRUE(sp.try_eval(i / 32.0, p));
      EXPECT_NEAR(p.y, 2, 1e-9) << ny;
      const double u = (p.x - 1) / 4, v = (p.z - 3) / 2;
      EXPECT_NEAR(u * u + v * v, 1, 1e-6) << ny;
    }
    // Start at the major axis's end; a quarter on, the minor axis's: normal x major is -Z for
    // +Y and +Z for -Y.
    const TPt3d minorEnd{1, 2, std::string(ny) == "1" ? 1.0 : 5.0};
    const auto [a, b] = m.curveEnds[0];
    EXPECT_TRUE((Near(a, {5, 2, 3}, 1e-9) && Near(b, minorEnd, 1e-9)) ||
                (Near(b, {5, 2, 3}, 1e-9) && Near(a, minorEnd, 1e-9)))
        << ny << ": " << a.x << " " << a.y << " " << a.z << " / " << b.x << " " << b.y << " " << b.z;
    wgBefore_ = GetWGListCount();
  }
}

// A 2-D POLYLINE lies at its elevation (group 30 of the POLYLINE) in its OCS; a 3-D one (flag 8)
// keeps every vertex's z in world coordinates.
TEST_F(DxfImportTest, PolylineElevationAndThreeDimensions) {
  auto poly = [](const char* flags, const char* elevation, const char* nz,
                 std::initializer_list<std::array<const char*, 3>> vertices) {
    std::string t = Dxf({{0, "POLYLINE"}, {66, "1"}, {10, "0"}, {20, "0"}, {30, elevation},
                         {70, flags}, {210, "0"}, {220, "0"}, {230, nz}});
    for (const auto& v : vertices) t += Dxf({{0, "VERTEX"}, {10, v[0]}, {20, v[1]}, {30, v[2]}});
    return t + Dxf({{0, "SEQEND"}});
  };
  const struct {
    std::string entity;
    TPt3d a, b;
  } cases[] = {
      {poly("0", "5", "1", {{"1", "2", "0"}, {"4", "2", "0"}}), {1, 2, 5}, {4, 2, 5}},
      // The OCS of (0, 0, -1) has X = -x, Y = y, Z = -z.
      {poly("0", "5", "-1", {{"1", "2", "0"}, {"4", "2", "0"}}), {-1, 2, -5}, {-4, 2, -5}},
      {poly("8", "0", "-1", {{"1", "2", "3"}, {"4", "5", "6"}}), {1, 2, 3}, {4, 5, 6}},
  };
  for (const auto& c : cases) {
    const Made m = Import(Dxf({{0, "SECTION"}, {2, "ENTITIES"}}) + c.entity +
                          Dxf({{0, "ENDSEC"}, {0, "EOF"}}));
    ASSERT_EQ(m.lines.size(), 1u);
    EXPECT_TRUE(Near(m.lines[0].first, c.a, 1e-12)) << m.lines[0].first.x << " " << m.lines[0].first.z;
    EXPECT_TRUE(Near(m.lines[0].second, c.b, 1e-12));
    wgBefore_ = GetWGListCount();
  }
}

// A polyface mesh (POLYLINE flag 64): its faces' visible edges, each once, as ezdxf builds the
// mesh from the same file. A quadrilateral hides the edge from its second point, which a
// triangle beside it shows; faces that share edges give each once; a face naming a point the
// mesh lacks is left out and said.
TEST_F(DxfImportTest, APolyfaceMeshGivesItsVisibleEdges) {
  auto vertex = [](const char* x, const char* y, const char* z) {
    return Dxf({{0, "VERTEX"}, {10, x}, {20, y}, {30, z}, {70, "192"}});
  };
  auto face = [](std::initializer_list<const char*> ids) {
    std::string t = Dxf({{0, "VERTEX"}, {10, "0"}, {20, "0"}, {30, "0"}, {70, "128"}});
    int code = 71;
    for (const char* id : ids) t += Dxf({{code++, id}});
    return t;
  };
  const std::string head =
      Dxf({{0, "SECTION"}, {2, "ENTITIES"}, {0, "POLYLINE"}, {66, "1"}, {10, "0"}, {20, "0"},
           {30, "0"}, {70, "64"}, {71, "5"}, {72, "4"}}) +
      vertex("0", "0", "0") + vertex("1", "0", "0") + vertex("1", "1", "0") + vertex("0", "1", "0") +
      vertex("2", "0", "1") + face({"1", "-2", "3", "4"}) + face({"2", "5", "3"}) +
      face({"3", "5", "2"});
  const std::string tail = Dxf({{0, "SEQEND"}, {0, "ENDSEC"}, {0, "EOF"}});
  const std::string path = dir_ + "mesh.dxf";
  { std::ofstream(path, std::ios::binary) << head + tail; }
  ImportPlacementFilter() = filter_;
  ASSERT_EQ(DxfImportFile(path.c_str(), "mesh.dxf", nullptr, nullptr), 1);
  const Made m = Collect();
  EXPECT_TRUE(m.arcs.empty());
  // ezdxf's edges of the same file.
  const char* data = std::getenv("KV_TEST_DATA");
  const std::string cmd = "/usr/bin/python3 " + std::string(data ? data : "exchange/tests/data") +
                          "/dxf_mesh_edges.py '" + path + "' 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::vector<std::pair<TPt3d, TPt3d>> theirs;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) {
    std::istringstream in(buf);
    std::string what;
    TPt3d a, b;
    if (in >> what >> a.x >> a.y >> a.z >> b.x >> b.y >> b.z && what == "EDGE") theirs.push_back({a, b});
    else ADD_FAILURE() << buf;
  }
  pclose(p);
  // Three of the square (its edge 2-3 hidden), three of the triangle (its 3-2 shows that edge);
  // the triangle named again the other way round adds none.
  ASSERT_EQ(theirs.size(), 6u);
  ASSERT_EQ(m.lines.size(), theirs.size());
  for (const auto& [a, b] : theirs) {
    int found = 0;
    for (const auto& l : m.lines)
      if ((Near(l.first, a, 1e-12) && Near(l.second, b, 1e-12)) ||
          (Near(l.first, b, 1e-12) && Near(l.second, a, 1e-12)))
        ++found;
    EXPECT_EQ(found, 1) << a.x << " " << a.y << " " << a.z << " - " << b.x << " " << b.y << " " << b.z;
  }
  // Faces of points the mesh lacks (ezdxf refuses such a file): the same edges.
  wgBefore_ = GetWGListCount();
  { std::ofstream(dir_ + "bad_mesh.dxf", std::ios::binary) << head + face({"1", "2", "9"}) + face({"1", "2", "-99999999999"}) + tail; }
  ImportPlacementFilter() = filter_;
  ImportPlacementFilter().WriteErrorLog = 1;
  ASSERT_EQ(DxfImportFile((dir_ + "bad_mesh.dxf").c_str(), "bad_mesh.dxf", nullptr, nullptr), 1);
  EXPECT_EQ(Collect().lines.size(), theirs.size());
  const std::string log = ReadText(LogPath("bad_mesh.dxf.err"));
  EXPECT_NE(log.find("line 6: POLYLINE polyface mesh with 2 faces naming points it does not have"),
            std::string::npos)
      << log;
  std::remove(LogPath("bad_mesh.dxf.err").c_str());
}

TEST_F(DxfImportTest, CutFilesImportWhatTheyHold) {
  const std::string full = ReadText(DataPath("blocks.dxf")) ;
  const std::string lines = ReadText(DataPath("point_ray.dxf"));
  // Every cut of a file with blocks, and of one with three entities: never a crash, never more
  // than the whole file gives.
  for (const std::string* text : {&full, &lines}) {
    for (size_t cut = 0; cut <= text->size(); cut += 7) {
      const Made m = Import(text->substr(0, cut));
      EXPECT_LE(m.lines.size(), 6u);
      wgBefore_ = GetWGListCount();
    }
  }
  // Cut in the middle of the third entity: the first two are there.
  const size_t third = lines.find("RAY");
  const Made m = Import(lines.substr(0, third + 20));
  EXPECT_EQ(m.lines.size(), 2u);
}

// A number that is not finite or lies out of range, a NUL byte or an over-long line inside an
// entity: that entity alone is left out, named in the log by its line and group, and every other
// entity is read as it stands (the good line unchanged, never joined to a NaN end).
TEST_F(DxfImportTest, AFaultyValueLeavesItsEntityOutAndTheRestIn) {
  const std::string good = Dxf({{0, "LINE"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "10"}, {21, "0"}});
  const std::string head = Dxf({{0, "SECTION"}, {2, "ENTITIES"}});
  const std::string tail = Dxf({{0, "ENDSEC"}, {0, "EOF"}});
  const std::string longValue = "1" + std::string(600, '0');
  struct Case {
    const char* what;
    std::string entity;  // its first line is line 5 of the file
    int faultLine;
    std::string says;
  };
  const std::vector<Case> cases = {
      {"LINE start nan", Dxf({{0, "LINE"}, {10, "nan"}, {20, "1"}, {11, "3"}, {21, "1"}}), 8,
       "the value of group 10 of LINE is not a finite number"},
      {"LINE start 1e400", Dxf({{0, "LINE"}, {10, "1e400"}, {20, "1"}, {11, "3"}, {21, "1"}}), 8,
       "the value of group 10 of LINE is a number out of range"},
      {"LINE end -inf", Dxf({{0, "LINE"}, {10, "1"}, {20, "1"}, {11, "3"}, {21, "-inf"}}), 14,
       "the value of group 21 of LINE is a number out of range"},
      {"past float range", Dxf({{0, "LINE"}, {10, "1"}, {20, "1e39"}, {11, "3"}, {21, "1"}}), 10,
       "the value of group 20 of LINE is a number out of range"},
      {"LWPOLYLINE vertex", Dxf({{0, "LWPOLYLINE"}, {90, "2"}, {10, "1"}, {20, "nan"}, {10, "3"}, {20, "1"}}), 12,
       "the value of group 20 of LWPOLYLINE is not a finite number"},
      {"LWPOLYLINE bulge",
       Dxf({{0, "LWPOLYLINE"}, {90, "2"}, {10, "1"}, {20, "1"}, {42, "nan"}, {10, "3"}, {20, "1"}}), 14,
       "the value of group 42 of LWPOLYLINE is not a finite number"},
      {"CIRCLE radius", Dxf({{0, "CIRCLE"}, {10, "1"}, {20, "1"}, {40, "nan"}}), 12,
       "the value of group 40 of CIRCLE is not a finite number"},
      {"ELLIPSE centre",
       Dxf({{0, "ELLIPSE"}, {10, "nan"}, {20, "0"}, {11, "2"}, {21, "0"}, {40, "0.5"}, {41, "0"}, {42, "6.283185307179586"}}),
       8, "the value of group 10 of ELLIPSE is not a finite number"},
      {"SPLINE control point",
       Dxf({{0, "SPLINE"}, {71, "1"}, {72, "4"}, {73, "2"}, {40, "0"}, {40, "0"}, {40, "1"}, {40, "1"},
            {10, "1"}, {20, "nan"}, {30, "0"}, {10, "3"}, {20, "1"}, {30, "0"}}),
       24, "the value of group 20 of SPLINE is not a finite number"},
      {"POLYLINE vertex",
       Dxf({{0, "POLYLINE"}, {66, "1"}, {0, "VERTEX"}, {10, "1"}, {20, "1"}, {0, "VERTEX"}, {10, "nan"}, {20, "2"},
            {0, "SEQEND"}}),
       18, "the value of group 10 of POLYLINE is not a finite number"},
      {"NUL before a number", Dxf({{0, "LINE"}, {10, std::string("\0" "5", 2)}, {20, "1"}, {11, "3"}, {21, "1"}}), 8,
       "a line of LINE holds a NUL byte"},
      {"value line over 519 bytes", Dxf({{0, "LINE"}, {10, longValue}, {20, "1"}, {11, "3"}, {21, "1"}}), 8,
       "a line of LINE is longer than 519 characters"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove(LogPath("in.dxf.err").c_str());
    // The faulty entity between two good lines, so that both sides of it are read.
    const Made m = Import(head + c.entity + good + tail, true);
    ASSERT_EQ(m.lines.size(), 1u);
    EXPECT_TRUE(m.arcs.empty() && m.curves.empty());
    EXPECT_EQ(m.lines[0].first.x, 0.0);
    EXPECT_EQ(m.lines[0].first.y, 0.0);
    EXPECT_EQ(m.lines[0].second.x, 10.0);
    EXPECT_EQ(m.lines[0].second.y, 0.0);
    const std::string log = ReadText(LogPath("in.dxf.err"));
    EXPECT_NE(log.find("\tline " + std::to_string(c.faultLine) + ": " + c.says + "; the entity is left out\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(DxfErrorCount(), 1);
    wgBefore_ = GetWGListCount();
  }
  // An INSERT scaled by 1e999 inserts nothing; the block's own line elsewhere stays.
  std::remove(LogPath("in.dxf.err").c_str());
  const std::string blocks = Dxf({{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {2, "b"}, {10, "0"}, {20, "0"}}) +
                             Dxf({{0, "LINE"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}, {0, "ENDBLK"}, {0, "ENDSEC"}});
  const Made ins = Import(blocks + head + Dxf({{0, "INSERT"}, {2, "b"}, {10, "5"}, {20, "5"}, {41, "1e999"}}) +
                          Dxf({{0, "INSERT"}, {2, "b"}, {10, "7"}, {20, "7"}}) + tail,
                          true);
  ASSERT_EQ(ins.lines.size(), 1u);
  EXPECT_TRUE(Near(ins.lines[0].first, {7, 7, 0}, 1e-12));
  EXPECT_NE(ReadText(LogPath("in.dxf.err")).find("of INSERT is a number out of range; the entity is left out"),
            std::string::npos);
  std::remove(LogPath("in.dxf.err").c_str());
}

// Sections are found by their "0 SECTION" and "2 name" pair alone: a layer called ENTITIES in
// the LAYER table names no section.
TEST_F(DxfImportTest, ALayerCalledEntitiesIsNoSection) {
  const std::string tables = Dxf({{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"}, {70, "1"},
                                  {0, "LAYER"}, {2, "ENTITIES"}, {70, "0"}, {62, "7"}, {6, "CONTINUOUS"},
                                  {0, "LAYER"}, {2, "BLOCKS"}, {70, "0"}, {0, "ENDTAB"}, {0, "ENDSEC"}});
  const std::string entities = Dxf({{0, "SECTION"}, {2, "ENTITIES"},
                                    {0, "LINE"}, {8, "ENTITIES"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"},
                                    {0, "LINE"}, {8, "BLOCKS"}, {10, "0"}, {20, "1"}, {11, "1"}, {21, "1"},
                                    {0, "ENDSEC"}, {0, "EOF"}});
  EXPECT_EQ(Import(tables + entities).lines.size(), 2u);
}

// A file that ends inside its ENTITIES section keeps what was read (as a stop by the user does)
// and says that it is cut short.
TEST_F(DxfImportTest, AFileCutInsideItsEntitiesSaysSo) {
  std::remove(LogPath("in.dxf.err").c_str());
  const std::string text = Dxf({{0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {10, "0"}, {20, "0"}, {11, "1"},
                                {21, "0"}, {0, "LINE"}, {10, "0"}, {20, "1"}});
  EXPECT_EQ(Import(text, true).lines.size(), 1u);
  const std::string log = ReadText(LogPath("in.dxf.err"));
  EXPECT_NE(log.find("the file ends before the end of its ENTITIES section (ENDSEC): it is cut short, and what "
                     "followed line 20 is missing"),
            std::string::npos)
      << log;
  std::remove(LogPath("in.dxf.err").c_str());
  // Whole, it says nothing.
  wgBefore_ = GetWGListCount();
  Import(text + Dxf({{11, "1"}, {21, "1"}, {0, "ENDSEC"}, {0, "EOF"}}), true);
  EXPECT_FALSE(std::ifstream(LogPath("in.dxf.err")).good());
  // An unknown drawing unit is said too, and the file read unscaled.
  wgBefore_ = GetWGListCount();
  const Made m = Import(Dxf({{0, "SECTION"}, {2, "HEADER"}, {9, "$INSUNITS"}, {70, "99"}, {0, "ENDSEC"}}) +
                            ReadText(DataPath("line_lf.dxf")),
                        true);
  ASSERT_EQ(m.lines.size(), 1u);
  EXPECT_TRUE(Near(m.lines[0].second, {4, 6, 0}, 1e-12));
  EXPECT_NE(ReadText(LogPath("in.dxf.err")).find("the drawing unit of the file ($INSUNITS 99) is not known"),
            std::string::npos);
  std::remove(LogPath("in.dxf.err").c_str());
}

TEST_F(DxfImportTest, BytesThatAreNoDxf) {
  const std::string cases[] = {"", "\n", "hello world", std::string(2000, 'x'),
                               std::string("\0\1\2\3\r\r\n\n", 8), "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\n"};
  for (const std::string& c : cases) {
    const Made m = Import(c);
    EXPECT_TRUE(m.lines.empty() && m.arcs.empty() && m.curves.empty());
  }
}

TEST_F(DxfImportTest, MissingFileIsNotRead) {
  ImportPlacementFilter() = filter_;
  EXPECT_EQ(DxfImportFile((dir_ + "absent.dxf").c_str(), "absent.dxf", nullptr, nullptr), 0);
  EXPECT_EQ(DxfImportFile(nullptr, nullptr, nullptr, nullptr), 0);
}

}  // namespace
