// IGES output: the number, text and label forms, the stored Global-section record, the fixed
// 80-column sections of a small part, and the files read back by OpenCASCADE's IGES reader.
#include "exchange/iges/iges_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "document/tests/partio/partio_fixture.h"
#include "exchange/tests/iges/iges_read_back.h"
#include "exchange/tests/support/export_part_test.h"
#include "exchange/tests/support/file_size_limit.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/entity_creation.h"
#include "geometry/le_codec.h"
#include "geometry/plane_geom.h"
#include "geometry/workgroups.h"
#include "pathdata/curves/curve_store.h"
#include "platform/memory.h"
#include "platform/os.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "services/alerts.h"
#include "services/res_access.h"
#include "services/version.h"
#include "solids/bi/neutral.h"
#include "solids/exchange/import_filter.h"
#include "solids/exchange/import_progress.h"
#include "solids/exchange/import_sink.h"
#include "document/part_io.h"
#include "solids/tests/table/table_fixture.h"
#include "exchange/tests/support/slot_res_file.h"
#include "platform/tests/support/test_skip.h"

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(IgesForms, RealsTextsAndLabels) {
  const struct {
    double x;
    const char* text;
  } reals[] = {{1, "1."},        {0, "0."},           {0.0139, "0.0139"}, {0.0001, "0.0001"},
               {100, "100."},    {-2.5, "-2.5"},      {1e-9, "1.E-09"},   {2 * std::acos(-1.0), "6.28318530717959"},
               {1e20, "1.E+20"}, {0.1 + 0.2, "0.3"}};
  for (const auto& r : reals) EXPECT_EQ(IgesRealText(r.x), r.text) << r.x;
  EXPECT_EQ(IgesHollerith(","), "1H,");
  EXPECT_EQ(IgesHollerith("IN"), "2HIN");
  EXPECT_EQ(IgesHollerith(""), "");
  EXPECT_EQ(IgesFitLabel("ABCDEFGHI"), "ABCDEFGH");
  EXPECT_EQ(IgesFitLabel("ABCDEFGH"), "ABCDEFGH");
  EXPECT_EQ(IgesFitLabel("1L3"), "     1L3");
  EXPECT_EQ(IgesFitLabel(""), "        ");
}

// The sections of a written file, each line checked for its 80 columns and its sequence number.
struct IgesFile {
  std::vector<std::string> s, g, d, p, t;
};

IgesFile Sections(const std::string& bytes) {
  IgesFile f;
  std::vector<std::string>* order[] = {&f.s, &f.g, &f.d, &f.p, &f.t};
  const char letters[] = "SGDPT";
  int section = 0;
  size_t at = 0;
  while (at < bytes.size()) {
    const size_t end = bytes.find("\r\n", at);
    if (end == std::string::npos) {
      ADD_FAILURE() << "a line without CR LF";
      break;
    }
    const std::string line = bytes.substr(at, end - at);
    at = end + 2;
    if (line.size() != 80) {
      ADD_FAILURE() << "a line of " << line.size() << " columns: " << line;
      continue;
    }
    while (section < 5 && line[72] != letters[section]) ++section;
    if (section == 5) {
      ADD_FAILURE() << "a section out of order: " << line;
      break;
    }
    std::vector<std::string>& v = *order[section];
    v.push_back(line);
    char want[16];
    std::snprintf(want, sizeof want, "%7zu", v.size());
    EXPECT_EQ(line.substr(73), want) << line;
  }
  return f;
}

// The data columns of a section's lines joined: 72 of Start and Global, 64 of Parameter.
std::string Data(const std::vector<std::string>& lines, size_t width) {
  std::string out;
  for (const std::string& l : lines) {
    std::string d = l.substr(0, width);
    // The padding of the last token of a line; texts of the tests end in no blank.
    d.erase(d.find_last_not_of(' ') + 1);
    out += d;
  }
  return out;
}

class IgesWriterTest : public ExportPartTest {
 protected:
  void SetUp() override { StartPart("iges.ekvx"); }
  int32_t Point(TPt3d at) {
    trPoint p{};
    p.x = at.x, p.y = at.y, p.z = at.z;
    return CreatePoint(wg_, p, false, false);
  }
  int32_t Line(TPt3d a, TPt3d b) {
    trLine l{};
    l.start[0] = a.x, l.start[1] = a.y, l.start[2] = a.z;
    l.end[0] = b.x, l.end[1] = b.y, l.end[2] = b.z;
    return CreateLine(wg_, l, false, false);
  }
  int32_t Circle(TPt3d centre, double r, TPt3d start, TPt3d end, uint32_t dir) {
    trCircle c{};
    c.centre[0] = centre.x, c.centre[1] = centre.y, c.centre[2] = centre.z;
    c.start[0] = start.x, c.start[1] = start.y, c.start[2] = start.z;
    c.end[0] = end.x, c.end[1] = end.y, c.end[2] = end.z;
    c.radius = r;
    c.dir = dir;
    return CreateCircle(wg_, c, false);
  }
  ExportFilterRec SameUnits() const {
    ExportFilterRec f;
    f.solids = 0;
    f.inch = PartUnitsInches() ? 1 : 0;
    return f;
  }
};

TEST_F(IgesWriterTest, TheGlobalsRecordKeepsItsFieldsAtTheirOffsets) {
  Handle old = GetDefaultRes(FourCC("GLOB"), kIgesGlobalsId);
  if (old) RemoveResHandle(old, true);
  IgesGlobals g;
  LoadIgesGlobals(g);
  Handle h = GetDefaultRes(FourCC("GLOB"), kIgesGlobalsId);
  ASSERT_TRUE(h);
  ASSERT_EQ(GetHandleSize(h), Size(kIgesGlobalsSize));
  const uint8_t* b = reinterpret_cast<const uint8_t*>(*h);
  EXPECT_EQ(b[0], ',');
  EXPECT_EQ(b[1], 0);
  EXPECT_EQ(b[2], ';');
  const int16_t formats[5] = {32, 8, 24, 8, 53};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(int16_t(b[1028 + 2 * i] | b[1029 + 2 * i] << 8), formats[i]);
  EXPECT_EQ(lecodec::GetF64(b + 1294), 1.0);
  EXPECT_EQ(lecodec::GetI32(b + 1302), 1);
  EXPECT_STREQ(reinterpret_cast<const char*>(b + 1306), "IN");
  EXPECT_EQ(lecodec::GetF64(b + 1340), 0.0139);
  EXPECT_EQ(lecodec::GetF64(b + 1380), 0.0001);
  EXPECT_EQ(lecodec::GetF64(b + 1388), 100.0);
  EXPECT_EQ(lecodec::GetI32(b + 1908), 4);
  EXPECT_EQ(lecodec::GetI32(b + 1912), 0);
  char version[kVersionTextSize] = {};
  GetVersionText(version, 1);
  EXPECT_EQ(g.preprocessor, version);
  // A text of 255 characters fills its field and comes back whole; one more is cut.
  g.author = std::string(255, 'a');
  g.organisation = std::string(300, 'o');
  g.dateTime = "20261220.051500";
  std::vector<uint8_t> bytes(kIgesGlobalsSize);
  EncodeIgesGlobals(g, bytes.data());
  EXPECT_EQ(bytes[1396 + 255], 0);
  IgesGlobals back;
  DecodeIgesGlobals(bytes.data(), back);
  EXPECT_EQ(back.author, g.author);
  EXPECT_EQ(back.organisation, std::string(255, 'o'));
  EXPECT_EQ(back.dateTime, g.dateTime);
}

TEST_F(IgesWriterTest, SectionsOfASmallPartLineByLine) {
  Point({1, 2, 3});
  Line({0, 0, 0}, {1, 2.5, 0});
  const std::string path = dir_ + "small.igs";
  IgesGlobals g;
  g.fileName = "small.igs";
  const ExportFilterRec f = SameUnits();
  ASSERT_TRUE(ExportIges(path, &f, &g));
  const IgesFile file = Sections(Slurp(path));
  ASSERT_EQ(file.s.size(), 1u);
  EXPECT_EQ(file.s[0], std::string(72, ' ') + "S      1");
  const std::string global = Data(file.g, 72);
  const std::string units = f.inch ? ",1,2HIN," : ",2,2HMM,";
  EXPECT_EQ(global.substr(0, 8), "1H,,1H;,");
  EXPECT_NE(global.find(",9Hsmall.igs,"), std::string::npos) << global;
  // Without a date in the record the time of the export stands there: readers refuse none.
  const size_t at = global.find(",32,8,24,8,53,,1." + units + "1,0.0139,15H");
  ASSERT_NE(at, std::string::npos) << global;
  const std::string stamp = global.substr(global.find("15H", at) + 3, 15);
  EXPECT_EQ(stamp[8], '.') << stamp;
  EXPECT_EQ(stamp.find_first_not_of("0123456789."), std::string::npos) << stamp;
  EXPECT_NE(global.find(stamp + ",0.0001,100.,,,4,0;"), std::string::npos) << global;
  // One 124 per coordinate system, then 116 and 110: two Directory lines and one Parameter
  // line or more each.
  const int systems = GetCSListCount();
  ASSERT_EQ(file.d.size(), size_t(2 * (systems + 2)));
  const std::string pointDe = file.d[2 * systems], lineDe = file.d[2 * systems + 2];
  EXPECT_EQ(pointDe.substr(0, 8), "     116");
  EXPECT_EQ(lineDe.substr(0, 8), "     110");
  EXPECT_EQ(pointDe.substr(64, 8), "00000000");
  EXPECT_EQ(file.d[0].substr(64, 8), "01000000");  // a 124 is subordinate and physically dependent
  EXPECT_EQ(file.d[1].substr(16, 8), "       0");   // its colour
  // The line's parameters start on the line its Directory entry names, with its DE pointer.
  const int firstP = std::stoi(lineDe.substr(8, 8));
  const std::string& p = file.p[size_t(firstP - 1)];
  EXPECT_EQ(p.substr(0, 30), "110,0.,0.,0.,1.,2.5,0.,0,0;   ");
  EXPECT_EQ(std::stoi(p.substr(64, 8)), 2 * systems + 3);
  EXPECT_EQ(file.p[size_t(firstP - 2)].substr(0, 13), "116,1.,2.,3.,") << "the point's record";
  // Labels: the workgroup number, the letter of the kind and the slot, in 8 columns.
  EXPECT_EQ(file.d[2 * systems + 3].substr(56, 8).find_first_not_of(' ') != std::string::npos, true);
  char term[80];
  std::snprintf(term, sizeof term, "S%7dG%7zuD%7zuP%7zu", 1, file.g.size(), file.d.size(), file.p.size());
  ASSERT_EQ(file.t.size(), 1u);
  EXPECT_EQ(file.t[0], std::string(term) + std::string(72 - 32, ' ') + "T      1");
  // The spools go nowhere near the output's folder.
  for (const auto& e : std::filesystem::directory_iterator(dir_))
    EXPECT_EQ(e.path().extension() == ".DIR" || e.path().extension() == ".PRM", false) << e.path();
}

TEST_F(IgesWriterTest, TokensMoveWholeAndLongTextsGoOnAcrossLines) {
  // "110," and four 14-character tokens with their delimiters end in column 64.
  const double big = 1234567890.123;
  Line({big, big, big}, {big, big, big});
  const std::string path = dir_ + "wrap.igs";
  IgesGlobals g;
  g.author = std::string(255, 'A');  // a Hollerith token of 259 characters
  const ExportFilterRec f = SameUnits();
  ASSERT_EQ(IgesRealText(big), "1234567890.123");
  ASSERT_TRUE(ExportIges(path, &f, &g));
  const IgesFile file = Sections(Slurp(path));
  const std::string want = "110,1234567890.123,1234567890.123,1234567890.123,1234567890.123,";
  ASSERT_EQ(want.size(), 64u);
  ASSERT_FALSE(file.p.empty());
  const std::string& last = file.d[file.d.size() - 2];
  const int firstP = std::stoi(last.substr(8, 8));
  EXPECT_EQ(file.p[size_t(firstP - 1)].substr(0, 64), want);
  EXPECT_EQ(file.p[size_t(firstP)].substr(0, 34), "1234567890.123,1234567890.123,0,0;");
  EXPECT_EQ(std::stoi(file.d.back().substr(24, 8)), 2) << "two Parameter lines";
  const std::string global = Data(file.g, 72);
  EXPECT_NE(global.find(",255H" + std::string(255, 'A') + ","), std::string::npos);
}

#if defined(KV_LANGUAGE_FILE)
TEST_F(IgesWriterTest, LabelsAndTheSystemNameComeFromTheLanguageFile) {
  SlotResFile lang(KV_LANGUAGE_FILE, refnums.lumStrRefNum);
  ASSERT_GT(lang.ref(), 0) << KV_LANGUAGE_FILE;
  Line({0, 0, 0}, {1, 0, 0});
  const int32_t slot = Line({0, 0, 0}, {0, 1, 0});
  const std::string path = dir_ + "labels.igs";
  const IgesGlobals g = DefaultIgesGlobals();
  const ExportFilterRec f = SameUnits();
  const bool ok = ExportIges(path, &f, &g);
  lang.Close();
  ASSERT_TRUE(ok);
  EXPECT_EQ(g.nativeSystem.rfind("Korvanex ", 0), 0u) << g.nativeSystem;
  const IgesFile file = Sections(Slurp(path));
  ASSERT_GE(file.d.size(), 2u);
  const std::string label = "W" + std::to_string(wg_) + "L" + std::to_string(slot);
  EXPECT_EQ(file.d.back().substr(56, 8), IgesFitLabel(label));
  EXPECT_EQ(file.d.back().substr(56, 8).size(), 8u);
  // A coordinate system's 124 carries the system's name, cut to 8 columns.
  EXPECT_EQ(file.d[1].substr(56, 8), IgesFitLabel(GetCSNameString(GetCSListEntry(0), true)));
}
#endif

TEST_F(IgesWriterTest, PointersPast32767DirectoryLinesStayRight) {
  // 16,400 lines give 32,800 Directory lines and as many Parameter lines: beyond 16 bits.
  const int n = 16400;
  for (int i = 0; i < n; ++i) Line({0, double(i), 0}, {1, double(i), 0});
  const std::string path = dir_ + "many.igs";
  IgesGlobals g;
  const ExportFilterRec f = SameUnits();
  ASSERT_TRUE(ExportIges(path, &f, &g));
  const IgesFile file = Sections(Slurp(path));
  ASSERT_GT(file.d.size(), 32767u);
  const size_t last = file.d.size() - 2;  // line 1 of the last entry
  const int de = int(last) + 1;
  const int firstP = std::stoi(file.d[last].substr(8, 8));
  ASSERT_GE(firstP, 1);
  ASSERT_LE(size_t(firstP), file.p.size());
  EXPECT_EQ(std::stoi(file.p[size_t(firstP - 1)].substr(64, 8)), de) << "the Parameter line points back";
  EXPECT_EQ(file.p[size_t(firstP - 1)].substr(0, 4), "110,");
  EXPECT_EQ(file.t[0].substr(16, 8), "D" + std::string(7 - std::to_string(file.d.size()).size(), ' ') +
                                         std::to_string(file.d.size()));
}

TEST_F(IgesWriterTest, AnExportThatRunsOutOfRoomLeavesTheOlderFile) {
  for (int i = 0; i < 200; ++i) Line({0, double(i), 0}, {1, double(i), 0});
  const std::string path = dir_ + "full.igs";
  const std::string older(100, 'o');
  {
    std::ofstream out(path, std::ios::binary);
    out << older;
  }
  IgesGlobals g;
  const ExportFilterRec f = SameUnits();
  bool ok;
  {
    const FileSizeLimit full(40000);  // the spools fit, the output does not
    ok = ExportIges(path, &f, &g);
  }
  EXPECT_FALSE(ok);
  EXPECT_EQ(Slurp(path), older);
  ASSERT_FALSE(OSKMessageBoxLog().empty());
  EXPECT_NE(OSKMessageBoxLog().back().text.find(path), std::string::npos);
  for (const auto& e : std::filesystem::directory_iterator(dir_))
    EXPECT_EQ(e.path().filename().string().rfind("full.igs.", 0), std::string::npos) << e.path();
}

TEST_F(IgesWriterTest, GoldenFileOfASmallPart) {
  trMatrix m;
  const TPt3d z{0, 0, 1}, x{0, 1, 0}, o{10, 0, 5};
  MatrixFromAxes(m, z, &x, &o);
  const int16_t cs = NewCSFromMatrix(m, 1, "turned");
  ASSERT_GT(cs, 1);
  Point({1, 2, 3});
  Line({0, 0, 0}, {1, 2.5, 0});
  Circle({0, 0, 0}, 1, {0, 1, 0}, {1, 0, 0}, 0);
  Circle({5, 5, 0}, 2, {7, 5, 0}, {7, 5, 0}, 1);
  StoredSpline s;
  s.degree = 2;
  s.knots = {{0, 2}, {1, 2}};
  s.ctrl = {{0, 0, 0, 1}, {1, 2, 0, 1}, {2, 0, 0, 1}};
  CreateCurve(wg_, s);
  const std::string path = dir_ + "golden.igs";
  IgesGlobals g;
  g.fileName = "golden.igs";
  g.nativeSystem = "Korvanex 1";
  g.preprocessor = "1";
  g.dateTime = "20261220.051500";
  g.author = "Ann";
  const ExportFilterRec f = SameUnits();
  ASSERT_TRUE(ExportIges(path, &f, &g));
  ASSERT_TRUE(PartUnitsInches()) << "the golden file is of an inch part";
  // Checked column by column against the rules: an empty Start line; the Global parameters
  // with their defaults; two Directory lines per entity (the 124 of CS 1 and of "turned", then a
  // point, a line, a clockwise arc written from its end, a full circle from centre + (r, 0), a
  // planar curve); the Parameter lines with their DE pointers; the Terminate counts.
  const char* expected[] = {
      "                                                                        S      1",
      "1H,,1H;,,10Hgolden.igs,10HKorvanex 1,1H1,32,8,24,8,53,,1.,1,2HIN,1,     G      1",
      "0.0139,15H20261220.051500,0.0001,100.,3HAnn,,4,0;                       G      2",
      "     124       1       0       1       0       0       0       001000000D      1",
      "     124       1       0       1       0       0       0               0D      2",
      "     124       2       0       1       0       0       0       001000000D      3",
      "     124       1       0       1       0       0       0  turned       0D      4",
      "     116       3       0       1       1       0       1       000000000D      5",
      "     116       1       5       1       0       0       0     1P1       0D      6",
      "     110       4       0       1       1       0       1       000000000D      7",
      "     110       1       5       1       0       0       0     1L1       0D      8",
      "     100       5       0       1       1       0       1       000000000D      9",
      "     100       1       5       1       0       0       0     1C1       0D     10",
      "     100       6       0       1       1       0       1       000000000D     11",
      "     100       1       5       1       0       0       0     1C2       0D     12",
      "     126       7       0       1       1       0       1       000000000D     13",
      "     126       1       5       2       0       0       0     1B1       0D     14",
      "124,1.,0.,0.,0.,0.,1.,0.,0.,0.,0.,1.,0.;                               1P      1",
      "124,0.,-1.,0.,10.,1.,0.,0.,0.,0.,0.,1.,5.;                             3P      2",
      "116,1.,2.,3.,0;                                                        5P      3",
      "110,0.,0.,0.,1.,2.5,0.,0,0;                                            7P      4",
      "100,0.,0.,0.,1.,0.,0.,1.,0,0;                                          9P      5",
      "100,0.,5.,5.,7.,5.,7.,5.,0,0;                                         11P      6",
      "126,2,2,1,0,1,0,0.,0.,0.,1.,1.,1.,1.,1.,1.,0.,0.,0.,1.,2.,0.,2.,      13P      7",
      "0.,0.,0.,1.,0.,0.,-1.,0,0;                                            13P      8",
      "S      1G      2D     14P      8                                        T      1",
  };
  std::string want;
  for (const char* l : expected) want += std::string(l) + "\r\n";
  EXPECT_EQ(Slurp(path), want);
}

// Through the program's own IGES import: a millimetre part written in inches comes back into
// the millimetre part at its own size, entity by entity, within the file's 15 digits.
TEST_F(IgesWriterTest, AMillimetrePartWrittenInInchesReadsBackAtItsOwnSize) {
  rPart.info.units = 0;  // millimetres
  Point({10, 20, 30});
  Line({0, 0, 0}, {25.4, 50.8, 12.7});
  Circle({5, 5, 0}, 2, {7, 5, 0}, {5, 7, 0}, 1);         // a quarter, counter-clockwise
  Circle({-3, 4, 0}, 1.5, {-1.5, 4, 0}, {-1.5, 4, 0}, 1);  // full
  ExportFilterRec f = SameUnits();
  f.inch = 1;
  IgesGlobals g;
  const std::string path = dir_ + "round.igs";
  ASSERT_TRUE(ExportIges(path, &f, &g));
  const std::string text = Slurp(path);
  EXPECT_NE(Data(Sections(text).g, 72).find(",2HIN,"), std::string::npos);
  ClearImportPlacementLists();
  ResetImportScale();
  ImportFilter saved = ImportPlacementFilter();
  ImportFilter in = saved;
  LoadImportFilter(in);
  in.ImportPoints = 1;
  in.EndPointMode = 0;  // the entities themselves, no joins
  SaveImportFilter(in);
  const igestest::Made m = igestest::ReadIgesIntoPart(text, "round.igs", dir_ + "round.err");
  SaveImportFilter(saved);
  const double tol = 1e-9;
  ASSERT_EQ(m.points.size(), 1u);
  EXPECT_NEAR(m.points[0].x, 10, tol);
  EXPECT_NEAR(m.points[0].y, 20, tol);
  EXPECT_NEAR(m.points[0].z, 30, tol);
  ASSERT_EQ(m.lines.size(), 1u);
  const double lineEnds[6] = {0, 0, 0, 25.4, 50.8, 12.7};
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(m.lines[0].start[k], lineEnds[k], tol) << k;
    EXPECT_NEAR(m.lines[0].end[k], lineEnds[3 + k], tol) << k;
  }
  ASSERT_EQ(m.arcs.size(), 2u);
  for (const trCircle& c : m.arcs) {
    const bool full = std::fabs(igestest::Val(c.radius) - 1.5) < 1e-6;
    EXPECT_NEAR(c.centre[0], full ? -3 : 5, tol);
    EXPECT_NEAR(c.centre[1], full ? 4 : 5, tol);
    EXPECT_NEAR(c.radius, full ? 1.5 : 2, tol);
    const double sweep = std::atan2(c.end[1] - c.centre[1], c.end[0] - c.centre[0]) -
                         std::atan2(c.start[1] - c.centre[1], c.start[0] - c.centre[0]);
    if (full) {
      EXPECT_NEAR(std::hypot(c.start[0] - c.end[0], c.start[1] - c.end[1]), 0, tol);
    } else {
      // The quarter from (7, 5) to (5, 7), whichever way the reader stores its turn.
      const bool ccw = c.dir == 1;
      EXPECT_NEAR(c.start[0], ccw ? 7 : 5, tol);
      EXPECT_NEAR(c.start[1], ccw ? 5 : 7, tol);
      EXPECT_NEAR(c.end[0], ccw ? 5 : 7, tol);
      EXPECT_NEAR(c.end[1], ccw ? 7 : 5, tol);
      EXPECT_NEAR(std::fabs(sweep), std::acos(-1.0) / 2, 1e-9);
    }
  }
}

// The export shows its progress in the import status window of the exchange file, its counts
// those of the entities written when it closes.
struct StatusWindowSeen {
  int opened = 0, closed = 0;
  std::string pointsAtClose, arcsAtClose;
};
StatusWindowSeen gStatus;

TEST_F(IgesWriterTest, TheExportShowsItsProgressInTheImportStatusWindow) {
  SlotResFile exchange(KV_EXCHANGE_FILE, refnums.exchangeRefNum);
  ASSERT_GT(exchange.ref(), 0) << KV_EXCHANGE_FILE;
  gStatus = {};
  SetImportProgressWindowHooks({[](int16_t number, WindowPtr, int16_t, int16_t) {
                                  gStatus.opened += number == kImportProgressWindow;
                                },
                                [](int16_t number) {
                                  gStatus.closed += number == kImportProgressWindow;
                                  gStatus.pointsAtClose = ImportProgressItemText(kProgressPoints);
                                  gStatus.arcsAtClose = ImportProgressItemText(kProgressArcs);
                                }});
  Point({1, 2, 3});
  Point({4, 5, 6});
  Circle({0, 0, 0}, 1, {1, 0, 0}, {1, 0, 0}, 1);
  ExportFilterRec f = SameUnits();
  IgesGlobals g;
  const bool written = ExportIges(dir_ + "progress.igs", &f, &g);
  SetImportProgressWindowHooks({});
  exchange.Close();
  EXPECT_TRUE(written);
  EXPECT_EQ(gStatus.opened, 1);
  EXPECT_EQ(gStatus.closed, 1);
  EXPECT_EQ(gStatus.pointsAtClose, "2");
  EXPECT_EQ(gStatus.arcsAtClose, "1");
  EXPECT_FALSE(IsImportProgressOpen());
}

TEST_F(IgesWriterTest, NothingToWriteMakesNoFile) {
  const std::string path = dir_ + "none.igs";
  ExportFilterRec f = SameUnits();
  f.lines = 0;
  Line({0, 0, 0}, {1, 0, 0});
  IgesGlobals g;
  EXPECT_FALSE(ExportIges(path, &f, &g));
  EXPECT_FALSE(std::filesystem::exists(path));
}

class IgesSolidsTest : public solidtest::SolidTableTest {
 protected:
  // A solids-only export of the part.
  std::string Export(const char* name, bool inch) {
    const std::string path = dir_ + name;
    ExportFilterRec f;
    f.points = f.lines = f.circles = f.curves = 0;
    f.solids = 1;
    f.inch = inch ? 1 : 0;
    IgesGlobals g;
    EXPECT_TRUE(ExportIges(path, &f, &g)) << path;
    return path;
  }
};

// The entities of a file by DE: type, the first Parameter line, the matrix field, the colour and
// the label, with each one's parameters split at the delimiters.
struct IgesEntity {
  int type = 0, matrix = 0, colour = 0;
  std::string status, label;
  std::vector<std::string> params;
};

std::vector<IgesEntity> Entities(const IgesFile& f) {
  std::vector<IgesEntity> out(f.d.size() / 2 + 1);
  for (size_t i = 0; i + 1 < f.d.size(); i += 2) {
    IgesEntity& e = out[i / 2 + 1];
    e.type = std::stoi(f.d[i].substr(0, 8));
    const int first = std::stoi(f.d[i].substr(8, 8)), count = std::stoi(f.d[i + 1].substr(24, 8));
    e.matrix = std::stoi(f.d[i].substr(48, 8));
    e.status = f.d[i].substr(64, 8);
    e.colour = std::stoi(f.d[i + 1].substr(16, 8));
    e.label = f.d[i + 1].substr(56, 8);
    std::string text;
    for (int k = 0; k < count; ++k) {
      const std::string& line = f.p[size_t(first - 1 + k)];
      EXPECT_EQ(std::stoi(line.substr(64, 8)), int(i) + 1) << "the Parameter line points back";
      std::string d = line.substr(0, 64);
      d.erase(d.find_last_not_of(' ') + 1);
      text += d;
    }
    EXPECT_FALSE(text.empty());
    if (!text.empty() && text.back() == ';') text.pop_back();
    std::stringstream in(text);
    for (std::string t; std::getline(in, t, ',');) e.params.push_back(t);
  }
  return out;
}

// Each DE of a directory line number (1, 3, 5 ...) as the index of Entities.
const IgesEntity& At(const std::vector<IgesEntity>& all, const std::string& de) {
  static const IgesEntity none;
  const int n = std::stoi(de);
  if (n < 1 || n % 2 == 0 || size_t(n / 2 + 1) >= all.size()) {
    ADD_FAILURE() << "a pointer to no entity: " << de;
    return none;
  }
  return all[size_t(n / 2 + 1)];
}

TEST_F(IgesSolidsTest, EveryFaceOfABlockIsATrimmedPlaneBoundedByItsParameterLines) {
  const TPt3d move{4, 5, 6};
  trMatrix m;
  const TPt3d z{0, 0, 1}, x{0, 1, 0};
  MatrixFromAxes(m, z, &x, &move);
  const int16_t cs = NewCSFromMatrix(m, 1, "turned");
  ASSERT_GT(cs, 1);
  const double a = 0.0254, b = 0.0508, c = 0.0762;  // metres
  SolidRec r;
  r.bodyId = uint64_t(BiPrimitiveBlock({0, 0, 0}, {a, b, c}));
  r.cs = cs;
  const int32_t solid = AddSolidToList(r, "block");
  ASSERT_GT(solid, 0);
  const bool inch = PartUnitsInches();
  const std::string path = Export("block.igs", inch);
  const IgesFile file = Sections(Slurp(path));
  const std::vector<IgesEntity> all = Entities(file);
  // The two 124 of CS 1 and "turned" first, then per face: the plane's location, normal and first
  // direction, the plane, its four boundary lines, their composite, the curve on the surface and
  // the trimmed surface.
  const std::vector<int> face = {116, 123, 123, 190, 110, 110, 110, 110, 102, 142, 144};
  ASSERT_EQ(all.size(), 1 + 2 + 6 * face.size());
  EXPECT_EQ(all[1].type, 124);
  EXPECT_EQ(all[2].type, 124);
  const double unit = inch ? 0.0254 : 0.001;  // metres per file unit
  std::vector<double> areas;
  for (size_t f = 0; f < 6; ++f) {
    for (size_t k = 0; k < face.size(); ++k) EXPECT_EQ(all[3 + f * face.size() + k].type, face[k]) << f << " " << k;
    const IgesEntity& trimmed = all[3 + f * face.size() + face.size() - 1];
    ASSERT_EQ(trimmed.params.size(), 7u);
    EXPECT_EQ(trimmed.colour, 8);
    EXPECT_EQ(trimmed.status, "00000000");
    EXPECT_EQ(trimmed.matrix, 3) << "the 124 of the solid's CS";
    EXPECT_EQ(trimmed.label.substr(5), "1S1") << trimmed.label;
    EXPECT_EQ(trimmed.params[2], "1");
    EXPECT_EQ(trimmed.params[3], "0") << "no inner loop";
    const IgesEntity& plane = At(all, trimmed.params[1]);
    ASSERT_EQ(plane.type, 190);
    const IgesEntity& onSurface = At(all, trimmed.params[4]);
    ASSERT_EQ(onSurface.type, 142);
    ASSERT_EQ(onSurface.params.size(), 6u);
    EXPECT_EQ(onSurface.params[1], "0");
    EXPECT_EQ(onSurface.params[2], trimmed.params[1]);
    EXPECT_EQ(onSurface.params[4], "0") << "no model-space curve";
    EXPECT_EQ(onSurface.params[5], "1") << "the parameter curves are preferred";
    const IgesEntity& composite = At(all, onSurface.params[3]);
    ASSERT_EQ(composite.type, 102);
    EXPECT_EQ(composite.status, "00010500");
    ASSERT_EQ(composite.params.size(), 6u);
    ASSERT_EQ(composite.params[1], "4");
    // The lines chain head to tail and close, in the plane z = 0 of the parameters; their
    // shoelace area is the face's in file units, positive (counter-clockwise).
    std::vector<std::vector<double>> ends;
    for (size_t k = 2; k < 6; ++k) {
      const IgesEntity& line = At(all, composite.params[k]);
      ASSERT_EQ(line.type, 110);
      ASSERT_EQ(line.params.size(), 9u);
      std::vector<double> v;
      for (size_t j = 1; j <= 6; ++j) v.push_back(std::stod(line.params[j]));
      EXPECT_EQ(v[2], 0);
      EXPECT_EQ(v[5], 0);
      ends.push_back(v);
    }
    double area = 0;
    for (size_t k = 0; k < 4; ++k) {
      const auto& e = ends[k];
      const auto& next = ends[(k + 1) % 4];
      EXPECT_NEAR(e[3], next[0], 1e-9) << "face " << f << " line " << k;
      EXPECT_NEAR(e[4], next[1], 1e-9) << "face " << f << " line " << k;
      area += e[0] * e[4] - e[3] * e[1];
    }
    areas.push_back(area / 2);
  }
  std::sort(areas.begin(), areas.end());
  const double want[] = {a * b, a * b, a * c, a * c, b * c, b * c};
  for (size_t k = 0; k < 6; ++k) EXPECT_NEAR(areas[k], want[k] / (unit * unit), 1e-9) << k;
}

#if defined(KV_LANGUAGE_FILE)
TEST_F(IgesSolidsTest, AFaceThatCannotBeWrittenIsDroppedWithOneAlert) {
  SlotResFile lang(KV_LANGUAGE_FILE, refnums.lumStrRefNum);
  ASSERT_GT(lang.ref(), 0) << KV_LANGUAGE_FILE;
  char text[256] = {};
  getlocalresstr(text, 144, 1);
  AddBlock("block");
  SolidRec r;
  r.bodyId = uint64_t(BiPrimitiveSphere({0.1, 0, 0}, 0.01));
  ASSERT_GT(AddSolidToList(r, "ball"), 0);
  const size_t alerts = OSKMessageBoxLog().size();
  const std::string path = Export("ball.igs", PartUnitsInches());
  lang.Close();
  const std::vector<IgesEntity> all = Entities(Sections(Slurp(path)));
  int trimmed = 0;
  for (const IgesEntity& e : all) trimmed += e.type == 144;
  EXPECT_EQ(trimmed, 6) << "the block's faces; the sphere's gives no entity";
  for (const IgesEntity& e : all) EXPECT_NE(e.type, 120);
  ASSERT_EQ(OSKMessageBoxLog().size(), alerts + 1);
  ASSERT_NE(text[0], 0);
  EXPECT_NE(OSKMessageBoxLog().back().text.find(text), std::string::npos);
}
#endif

#if defined(KV_IGES_CHECK)
struct Read {
  int load = -1, fails = -1, roots = -1, transferred = -1;
  std::vector<std::vector<double>> lines, circles, others, vertices;
  std::vector<double> faceAreas;
  int invalidFaces = 0, freeEdges = -1;
  double sewnVolume = -1;
  std::string messages;  // the reader's own words on what it failed at
};

Read ReadBack(const std::string& path, const char* unit) {
  Read r;
  const std::string cmd = std::string(KV_IGES_CHECK) + " '" + path + "' " + unit + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[1024];
  while (std::fgets(buf, sizeof buf, p)) {
    std::istringstream in(buf);
    std::string what;
    in >> what;
    std::vector<double> v;
    if (what == "load") in >> r.load;
    if (what == "fails") in >> r.fails;
    if (what == "roots") in >> r.roots >> r.transferred;
    std::string kind;
    if (what == "edge") in >> kind;
    for (double x; in >> x;) v.push_back(x);
    if (what == "edge" && kind == "line") r.lines.push_back(v);
    if (what == "edge" && kind == "circle") r.circles.push_back(v);
    if (what == "edge" && kind == "other") r.others.push_back(v);
    if (what == "vertex") r.vertices.push_back(v);
    if (what == "fail") r.messages += buf;
    if (what == "face") {
      double area = 0;
      std::string validity;
      if (std::istringstream(buf + 5) >> area >> validity) {
        r.faceAreas.push_back(area);
        r.invalidFaces += validity != "valid";
      }
    }
    if (what == "sewn") std::istringstream(buf + 5) >> r.sewnVolume >> r.freeEdges;
  }
  pclose(p);
  return r;
}

void ExpectPoint(const std::vector<double>& v, size_t at, TPt3d p, double tol, const char* what) {
  ASSERT_GE(v.size(), at + 3) << what;
  EXPECT_NEAR(v[at], p.x, tol) << what;
  EXPECT_NEAR(v[at + 1], p.y, tol) << what;
  EXPECT_NEAR(v[at + 2], p.z, tol) << what;
}

TEST_F(IgesWriterTest, OpenCascadeReadsBackTheGeometryInBothUnits) {
  // A CS turned 90 degrees about Z and moved to (10, 0, 5): its (1, 0, 0) is (10, 1, 5).
  trMatrix m;
  const TPt3d z{0, 0, 1}, x{0, 1, 0}, o{10, 0, 5};
  MatrixFromAxes(m, z, &x, &o);
  const int16_t cs = NewCSFromMatrix(m, 1, "turned");
  ASSERT_GT(cs, 1);
  Point({1, 2, 3});
  Line({0, 0, 0}, {1, 2.5, 0});
  Circle({0, 0, 0}, 1, {0, 1, 0}, {1, 0, 0}, 0);  // clockwise quarter
  Circle({5, 5, 0}, 2, {7, 5, 0}, {7, 5, 0}, 1);  // full
  {
    // Rising from its start to its end, which only an arc joined to its end points can do: no
    // IGES arc holds it.
    const int32_t rising = Circle({0, 0, 0}, 3, {3, 0, 0}, {0, 3, 2}, 1);
    trCircle c{};
    ASSERT_TRUE(GetCircleRecord(rising, false, c));
    c.joined = 1;
    c.join1 = MakeGeoRef(Point({3, 0, 0}), kGeoPoint);
    c.join2 = MakeGeoRef(Point({0, 3, 2}), kGeoPoint);
    ASSERT_TRUE(PutCircleRecord(rising, false, c));
  }
  StoredSpline s;
  s.degree = 2;
  s.knots = {{0, 2}, {1, 2}};
  s.ctrl = {{0, 0, 0, 1}, {1, 2, 0, 1}, {2, 0, 0, 1}};
  CreateCurve(wg_, s);
  {
    const int16_t was = GetCurCS();
    SetCurCS(cs, false);
    Line({0, 0, 0}, {1, 0, 0});
    SetCurCS(was, false);
  }
  const bool inch = PartUnitsInches();
  for (const bool same : {true, false}) {
    ExportFilterRec f = SameUnits();
    if (!same) f.inch = inch ? 0 : 1;
    const double toFile = same ? 1 : (inch ? 25.4 : 1 / 25.4);
    const std::string path = dir_ + (same ? "same.igs" : "other.igs");
    IgesGlobals g;
    ASSERT_TRUE(ExportIges(path, &f, &g));
    // The reader gives millimetres.
    const Read r = ReadBack(path, "MM");
    const double mm = f.inch ? 25.4 : 1;
    ASSERT_EQ(r.load, 0) << path;
    EXPECT_EQ(r.fails, 0) << r.messages;
    EXPECT_GT(r.roots, 0);
    EXPECT_EQ(r.transferred, r.roots);
    const double k = toFile * (f.inch ? 25.4 : 1);  // part units to the reader's millimetres
    const double tol = 1e-7 * mm;
    ASSERT_EQ(r.lines.size(), 2u);
    ExpectPoint(r.lines[0], 0, TPt3d{0, 0, 0} * k, tol, "line start");
    ExpectPoint(r.lines[0], 3, TPt3d{1, 2.5, 0} * k, tol, "line end");
    ExpectPoint(r.lines[1], 0, TPt3d{10, 0, 5} * k, tol, "line of the turned CS");
    ExpectPoint(r.lines[1], 3, TPt3d{10, 1, 5} * k, tol, "line of the turned CS");
    ASSERT_EQ(r.circles.size(), 2u);
    ExpectPoint(r.circles[0], 0, TPt3d{0, 0, 0}, tol, "arc centre");
    EXPECT_NEAR(r.circles[0][3], 1 * k, tol);
    // Counter-clockwise from (1, 0) to (0, 1): the clockwise arc turned round.
    ExpectPoint(r.circles[0], 4, TPt3d{1, 0, 0} * k, tol, "arc start");
    ExpectPoint(r.circles[0], 7, TPt3d{0, 1, 0} * k, tol, "arc end");
    ExpectPoint(r.circles[1], 0, TPt3d{5, 5, 0} * k, tol, "circle centre");
    EXPECT_NEAR(r.circles[1][3], 2 * k, tol);
    // The rising arc, in as many edges as the reader splits its spline into, then the curve.
    ASSERT_GE(r.others.size(), 2u);
    const size_t pieces = r.others.size() - 1;
    ExpectPoint(r.others[0], 0, TPt3d{3, 0, 0} * k, tol, "rising arc start");
    ExpectPoint(r.others[pieces - 1], 3, TPt3d{0, 3, 2} * k, tol, "rising arc end");
    for (size_t i = 0; i < pieces; ++i) {
      const std::vector<double>& e = r.others[i];
      if (i + 1 < pieces)
        ExpectPoint(r.others[i + 1], 0, {e[3], e[4], e[5]}, tol, "the pieces follow on");
      for (size_t at : {size_t(0), size_t(3)}) {
        // On the helix: radius 3, rising 2 over the quarter turn.
        const double angle = std::atan2(e[at + 1], e[at]);
        EXPECT_NEAR(std::hypot(e[at], e[at + 1]), 3 * k, 1e-6 * k) << i;
        EXPECT_NEAR(e[at + 2], 2 * k * angle / (std::acos(-1.0) / 2), 1e-6 * k) << i;
      }
    }
    ExpectPoint(r.others.back(), 0, TPt3d{0, 0, 0}, tol, "curve start");
    ExpectPoint(r.others.back(), 3, TPt3d{2, 0, 0} * k, tol, "curve end");
    ASSERT_EQ(r.vertices.size(), 3u);
    ExpectPoint(r.vertices[0], 0, TPt3d{1, 2, 3} * k, tol, "point");
  }
}

TEST_F(IgesSolidsTest, OpenCascadeReadsABlockBackFaceByFaceAndSewsItsVolume) {
  const double a = 0.0254, b = 0.0508, c = 0.0762;  // metres
  SolidRec r;
  r.bodyId = uint64_t(BiPrimitiveBlock({0.01, -0.02, 0.03}, {0.01 + a, -0.02 + b, 0.03 + c}));
  r.cs = 1;
  ASSERT_GT(AddSolidToList(r, "block"), 0);
  for (const bool inch : {true, false}) {
    const std::string path = Export(inch ? "inch.igs" : "mm.igs", inch);
    const Read back = ReadBack(path, "MM");  // the reader gives millimetres
    const double unit = 0.001;
    ASSERT_EQ(back.load, 0) << path;
    EXPECT_EQ(back.fails, 0) << back.messages;
    EXPECT_EQ(back.roots, 6);
    EXPECT_EQ(back.transferred, back.roots);
    ASSERT_EQ(back.faceAreas.size(), 6u);
    EXPECT_EQ(back.invalidFaces, 0);
    std::vector<double> areas = back.faceAreas;
    std::sort(areas.begin(), areas.end());
    const double want[] = {a * b, a * b, a * c, a * c, b * c, b * c};
    for (size_t k = 0; k < 6; ++k) EXPECT_NEAR(areas[k], want[k] / (unit * unit), 1e-3 * areas[k]) << k;
    const double volume = a * b * c / (unit * unit * unit);
    EXPECT_NEAR(back.sewnVolume, volume, 1e-3 * volume) << path;
    EXPECT_EQ(back.freeEdges, 0);
  }
}

// A mirrored CS (determinant -1) goes out as a 124 of form 1, the form for a matrix that is not
// a rotation; OpenCASCADE's reader then places its line where it lies.
TEST_F(IgesWriterTest, AMirroredCSIsAMatrixOfFormOne) {
  trMatrix m;
  m.m[1][1] = -1;  // X world X, Y world -Y, Z world Z, moved by (1, 0, 0)
  m.m[0][3] = 1;
  ClassifyMatrix(m);
  const int16_t cs = NewCSFromMatrix(m, 1, "mirror");
  ASSERT_GT(cs, 1);
  {
    const int16_t was = GetCurCS();
    SetCurCS(cs, false);
    Line({1, -6, 0}, {2, -5, 1});
    SetCurCS(was, false);
  }
  const std::string path = dir_ + "mirror.igs";
  IgesGlobals g;
  const ExportFilterRec f = SameUnits();
  ASSERT_TRUE(ExportIges(path, &f, &g));
  const IgesFile file = Sections(Slurp(path));
  int mirrored = 0, rotations = 0;
  for (size_t i = 0; i + 1 < file.d.size(); i += 2) {
    if (file.d[i].substr(0, 8) != "     124") continue;
    const std::string form = file.d[i + 1].substr(32, 8);
    const bool named = file.d[i + 1].find("mirror") != std::string::npos;
    EXPECT_EQ(form, named ? "       1" : "       0") << file.d[i + 1];
    (named ? mirrored : rotations) += 1;
  }
  EXPECT_EQ(mirrored, 1);
  EXPECT_GE(rotations, 1);
  const Read r = ReadBack(path, "MM");  // the reader gives millimetres
  const double k = f.inch ? 25.4 : 1;
  ASSERT_EQ(r.load, 0);
  EXPECT_EQ(r.fails, 0) << r.messages;
  ASSERT_EQ(r.lines.size(), 1u);
  ExpectPoint(r.lines[0], 0, TPt3d{2, 6, 0} * k, 1e-7 * k, "mirrored line start");
  ExpectPoint(r.lines[0], 3, TPt3d{3, 5, 1} * k, 1e-7 * k, "mirrored line end");
}

#if defined(KV_BI_MODULE)
// Faces made by the OpenCASCADE modeller, measured by it before the export.
class OcctIgesSolidsTest : public IgesSolidsTest {
 protected:
  void SetUp() override {
    parttest::PartFlowTest::SetUp();
    BiFreeLibrary();  // a modeller left by an earlier test (the test kit) would stay in place
    if (BiLoadLibrary(KV_BI_MODULE) != 0) KV_SKIP_MISSING("the OpenCASCADE module does not load");
    ASSERT_EQ(std::string(bi::CurrentKernel()->name()), "OpenCASCADE");
    ASSERT_EQ(BiLibraryInit(), 0);
    ASSERT_EQ(BiDatabaseNew(), 0);
    BiErrorSilent(1);
    InstallSolidTable();
    SetSolidTableHooks(SolidTableHooks{});
    ASSERT_TRUE(NewPart("occt.ekvx"));
    SetModellerScale(PartUnitsInches());  // as a part's opening sets it
  }
  void TearDown() override {
    SolidTableTest::TearDown();
    BiFreeLibrary();
  }
};

TEST_F(OcctIgesSolidsTest, ARationalSplineSheetKeepsItsArea) {
  // 3 x 4 control points, degrees 2 and 3, the second parameter over [0, 2]: a transposed grid,
  // normalised knots or lost weights each change the surface and so its area.
  const double ku[] = {0, 0, 0, 1, 1, 1}, kv[] = {0, 0, 0, 0, 2, 2, 2, 2};
  std::vector<SBiSplineControl> c;
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 3; ++i) {
      SBiSplineControl p;
      p.x = 0.01 * i + 0.002 * j;
      p.y = 0.015 * j;
      p.z = (i == 1 && (j == 1 || j == 2)) ? 0.012 : 0.0;
      p.w = i == 1 ? 2.0 : 1.0;
      c.push_back(p);
    }
  const CBiId sheet = BiSheetSurf(1, 0, 0, 2, 3, 6, 8, 3, 4, ku, kv, c.data(), 0, nullptr, 0, 1);
  ASSERT_NE(sheet, 0u);
  double area = 0, volume = 0, areaBound = 0, volumeBound = 0;
  ASSERT_EQ(CBiBody(sheet).mass_props(1e-6, &area, &volume, &areaBound, &volumeBound), 0);
  SolidRec r;
  r.bodyId = uint64_t(sheet);
  ASSERT_GT(AddSolidToList(r, "sheet"), 0);
  const std::string path = Export("sheet.igs", false);
  const Read back = ReadBack(path, "MM");
  ASSERT_EQ(back.load, 0);
  EXPECT_EQ(back.fails, 0) << back.messages;
  EXPECT_EQ(back.transferred, back.roots);
  ASSERT_EQ(back.faceAreas.size(), 1u);
  EXPECT_EQ(back.invalidFaces, 0);
  const double mm2 = area * 1e6;
  EXPECT_NEAR(back.faceAreas[0], mm2, 1e-3 * mm2);
  int splines = 0;
  for (const IgesEntity& e : Entities(Sections(Slurp(path)))) splines += e.type == 128;
  EXPECT_EQ(splines, 1);
}

// A rational circle of radius r in u (degree 2, nine poles, its ends meeting, so the modeller
// makes it periodic) swept straight up by h: an open tube of area 2 pi r h.
CBiId SplineTube(double r, double h) {
  const double ku[] = {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4}, kv[] = {0, 0, 1, 1};
  const double cx[] = {1, 1, 0, -1, -1, -1, 0, 1, 1}, cy[] = {0, 1, 1, 1, 0, -1, -1, -1, 0};
  std::vector<SBiSplineControl> c;
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 9; ++i) {
      SBiSplineControl p;
      const double w = i % 2 ? std::sqrt(0.5) : 1.0;
      p.x = r * cx[i], p.y = r * cy[i], p.z = h * j, p.w = w;
      c.push_back(p);
    }
  return BiSheetSurf(1, 1, 0, 2, 1, 12, 4, 9, 2, ku, kv, c.data(), 0, nullptr, 0, 1);
}

TEST_F(OcctIgesSolidsTest, APeriodicSplineTubeKeepsItsArea) {
  const double r = 0.01, h = 0.02, pi = std::acos(-1.0);
  const CBiId tube = SplineTube(r, h);
  ASSERT_NE(tube, 0u) << BiError();
  SolidRec rec;
  rec.bodyId = uint64_t(tube);
  ASSERT_GT(AddSolidToList(rec, "tube"), 0);
  const size_t alerts = OSKMessageBoxLog().size();
  const std::string path = Export("tube.igs", true);
  EXPECT_EQ(OSKMessageBoxLog().size(), alerts) << "no face was dropped";
  int splines = 0;
  for (const IgesEntity& e : Entities(Sections(Slurp(path)))) splines += e.type == 128;
  EXPECT_EQ(splines, 1);
  const Read back = ReadBack(path, "MM");
  ASSERT_EQ(back.load, 0);
  EXPECT_EQ(back.fails, 0) << back.messages;
  ASSERT_EQ(back.faceAreas.size(), 1u);
  EXPECT_EQ(back.invalidFaces, 0);
  const double mm2 = 2 * pi * r * h * 1e6;
  EXPECT_NEAR(back.faceAreas[0], mm2, 1e-3 * mm2);
  EXPECT_EQ(back.freeEdges, 2) << "the two rims, the seam sewn";
}

// The body with one face moved onto an offset surface (by d) over its own surface drawn d
// back, which leaves its shape as it was: a plane moved back along its normal, a cylinder
// narrowed by d. Made through the neutral import, as a file would bring one in.
CBiId WithOffsetFace(CBiId id, int kind, double d) {
  std::unique_ptr<CUiBody> body = BiUniversalExport(id, 100);
  if (!body) return CBiId();
  for (const auto& face : body->solids.at(0)->shells.at(0)->faces) {
    const CUiSurface* s = face->surface.get();
    if (s->surface_type() != kind) continue;
    std::unique_ptr<CUiSurface> base = s->copy_geom();
    if (auto* plane = dynamic_cast<CUiPlane*>(base.get())) {
      plane->origin = plane->origin + CBiUnitVector(plane->direction) * -d;
    } else if (auto* cone = dynamic_cast<CUiCone*>(base.get())) {
      cone->radius -= d;
    } else {
      continue;
    }
    auto offset = std::make_unique<CUiOffset>();
    offset->origin = s->origin;
    offset->direction = s->direction;
    offset->distance = d;
    offset->base = std::move(base);
    face->set_surface(std::move(offset));
    const CBiIds made = BiUniversalImport(body.get());
    return made.size() == 1 ? made[0] : CBiId();
  }
  return CBiId();
}

TEST_F(OcctIgesSolidsTest, OffsetFacesGoOutOverTheirBase) {
  const double pi = std::acos(-1.0), a = 0.02, b = 0.03, c = 0.04, r = 0.01, h = 0.03, d = 0.004;
  struct Case {
    const char* name;
    CBiId body;
    double area, volume;
    int base;  // the entity under the 140
  };
  BiShapeListBegin();
  BiShapeBegin();
  BiShapeEdgeEllipse({0, 0, 0}, CBiUnitVector(0, 0, 1), CBiVector(r, 0, 0), 1, 0, 2 * pi);
  BiShapeEnd();
  BiShapeListEnd();
  const CBiId cylinder = BiShapeExtrude(1, CBiVector(0, 0, h), 0, 1);
  ASSERT_NE(cylinder, 0u);
  const Case cases[] = {
      {"block, one plane offset", WithOffsetFace(BiPrimitiveBlock({0, 0, 0}, {a, b, c}), kUiPlane, d),
       2 * (a * b + b * c + c * a), a * b * c, 128},
      {"cylinder, its side offset", WithOffsetFace(cylinder, kUiCone, d), 2 * pi * r * h + 2 * pi * r * r,
       pi * r * r * h, 120},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ASSERT_NE(k.body, 0u) << BiError();
    int offsets = 0;
    for (CBiTopology t = CBiBody(k.body).first_topology(); t.is(); t = t.next())
      for (CBiFace f = t.first_face(); f.is(); f = f.next()) offsets += f.surf_class() == kUiOffset;
    ASSERT_EQ(offsets, 1) << "the modeller keeps the offset surface";
    SolidRec rec;
    rec.bodyId = uint64_t(k.body);
    const int32_t slot = AddSolidToList(rec, k.name);
    ASSERT_GT(slot, 0);
    const size_t alerts = OSKMessageBoxLog().size();
    const std::string path = Export("offset.igs", false);
    EXPECT_EQ(OSKMessageBoxLog().size(), alerts) << "no face was dropped";
    const std::vector<IgesEntity> all = Entities(Sections(Slurp(path)));
    int written = 0;
    for (const IgesEntity& e : all)
      if (e.type == 140) {
        ++written;
        ASSERT_EQ(e.params.size(), 6u);
        EXPECT_NEAR(std::fabs(std::stod(e.params[4])), d * 1000, 1e-9);
        EXPECT_EQ(At(all, e.params[5]).type, k.base);
      }
    EXPECT_EQ(written, 1);
    const Read back = ReadBack(path, "MM");
    ASSERT_EQ(back.load, 0);
    EXPECT_EQ(back.fails, 0) << back.messages;
    EXPECT_EQ(back.transferred, back.roots);
    EXPECT_EQ(back.invalidFaces, 0);
    double sum = 0;
    for (double x : back.faceAreas) sum += x;
    EXPECT_NEAR(sum, k.area * 1e6, 1e-3 * k.area * 1e6);
    EXPECT_NEAR(back.sewnVolume, k.volume * 1e9, 1e-3 * k.volume * 1e9);
    EXPECT_EQ(back.freeEdges, 0);
    SetSolidStatus(slot, 1);  // out of the next export
  }
}

// Profiles for the modeller's sweeps, in metres.
void ProfileLines(std::initializer_list<CBiPoint> pts) {
  const std::vector<CBiPoint> p(pts);
  for (size_t i = 0; i + 1 < p.size(); ++i) ASSERT_EQ(BiShapeEdgeLine(p[i], p[i + 1]), 0);
}
// A cubic through four poles (clamped, one span), in the plane y = 0.
void ProfileSpline(const CBiPoint (&p)[4]) {
  const double x[4] = {p[0].x, p[1].x, p[2].x, p[3].x}, y[4] = {p[0].y, p[1].y, p[2].y, p[3].y},
               z[4] = {p[0].z, p[1].z, p[2].z, p[3].z}, w[4] = {1, 1, 1, 1};
  const double k[8] = {0, 0, 0, 0, 1, 1, 1, 1};
  ASSERT_EQ(BiShapeEdgeSpline(3, 0, 0, 0, 4, x, y, z, w, 8, k), 0);
}

int FaceCount(CBiId b) {
  int n = 0;
  for (CBiTopology t = CBiBody(b).first_topology(); t.is(); t = t.next()) n += t.n_faces();
  return n;
}

// Solids on every kind of curved surface the modeller makes, each exported with its faces and
// read back by OpenCASCADE's IGES reader: one valid face per 144, the areas summed and the
// faces sewn into a closed solid of the volume they bound. Closed forms where there are any;
// the spline-swept solids against the modeller's own measure of the original.
TEST_F(OcctIgesSolidsTest, CurvedSolidsComeBackWithTheirAreasAndSewnVolumes) {
  const double pi = std::acos(-1.0);
  const double r = 0.01, h = 0.03, big = 0.025;
  struct Case {
    const char* name;
    CBiId (*make)();
    double area, volume;  // 0: measured by the modeller before the export
    int surfaceType;      // the entity the curved faces go out as
    bool inch;
  };
  const Case cases[] = {
      {"cylinder",
       [] {
         BiShapeListBegin();
         BiShapeBegin();
         BiShapeEdgeEllipse({0.002, -0.001, 0}, CBiUnitVector(0, 0, 1), CBiVector(0.01, 0, 0), 1, 0, 2 * std::acos(-1.0));
         BiShapeEnd();
         BiShapeListEnd();
         return BiShapeExtrude(1, CBiVector(0, 0, 0.03), 0, 1);
       },
       2 * pi * r * h + 2 * pi * r * r, pi * r * r * h, 120, false},
      {"cone to its apex",
       [] {
         BiShapeListBegin();
         BiShapeBegin();
         ProfileLines({{0, 0, 0}, {0.01, 0, 0}, {0, 0, 0.03}, {0, 0, 0}});
         BiShapeEnd();
         BiShapeListEnd();
         return BiShapeRevolve({0, 0, 0}, CBiUnitVector(0, 0, 1), 2 * std::acos(-1.0));
       },
       pi * r * r + pi * r * std::hypot(r, h), pi * r * r * h / 3, 120, true},
      {"sphere", [] { return BiPrimitiveSphere({0.005, 0.002, -0.003}, 0.01); }, 4 * pi * r * r,
       4 * pi * r * r * r / 3, 120, false},
      {"torus",
       [] {
         BiShapeListBegin();
         BiShapeBegin();
         BiShapeEdgeEllipse({0.025, 0, 0}, CBiUnitVector(0, 1, 0), CBiVector(0.01, 0, 0), 1, 0, 2 * std::acos(-1.0));
         BiShapeEnd();
         BiShapeListEnd();
         return BiShapeRevolve({0, 0, 0}, CBiUnitVector(0, 0, 1), 2 * std::acos(-1.0));
       },
       4 * pi * pi * big * r, 2 * pi * pi * big * r * r, 120, true},
      {"hemisphere",  // the sphere's face from its equator to its pole
       [] {
         const CBiId ball = BiPrimitiveSphere({0, 0, 0}, 0.01);
         const CBiId below = BiPrimitiveBlock({-0.02, -0.02, -0.02}, {0.02, 0.02, 0});
         return BiBoolean(ball, below, kBiSubtraction);
       },
       3 * pi * r * r, 2 * pi * r * r * r / 3, 120, false},
      {"torus, a quarter turn",
       [] {
         BiShapeListBegin();
         BiShapeBegin();
         BiShapeEdgeEllipse({0.025, 0, 0}, CBiUnitVector(0, 1, 0), CBiVector(0.01, 0, 0), 1, 0, 2 * std::acos(-1.0));
         BiShapeEnd();
         BiShapeListEnd();
         return BiShapeRevolve({0, 0, 0}, CBiUnitVector(0, 0, 1), std::acos(-1.0) / 2);
       },
       pi * pi * big * r + 2 * pi * r * r, pi * pi * big * r * r / 2, 120, true},
      {"block with one rounded edge",
       [] {
         const CBiId a = BiPrimitiveBlock({0, 0, 0}, {0.02, 0.03, 0.04});
         for (CBiEdge e = CBiBody(a).first_topology().first_edge(); e.is(); e = e.next()) {
           const CBiPoint p = e.vertex_n(0).point(), q = e.vertex_n(1).point();
           if (std::fabs(p.x - q.x) < 1e-12 && std::fabs(p.y - q.y) < 1e-12) {
             e.select(0);
             break;
           }
         }
         return BiRound(a, 0.005);
       },
       2 * (0.02 * 0.03 + 0.03 * 0.04 + 0.04 * 0.02) - 2 * (0.005 * 0.005 - pi * 0.005 * 0.005 / 4) -
           2 * 0.005 * 0.04 + pi * 0.005 / 2 * 0.04,
       0.02 * 0.03 * 0.04 - (0.005 * 0.005 - pi * 0.005 * 0.005 / 4) * 0.04, 120, false},
      {"block with a half-round groove",  // a cylinder face from half a turn to a full one
       [] {
         const CBiId a = BiPrimitiveBlock({0, 0, 0}, {0.02, 0.03, 0.04});
         BiShapeListBegin();
         BiShapeBegin();
         BiShapeEdgeEllipse({-0.001, 0.015, 0.04}, CBiUnitVector(1, 0, 0), CBiVector(0, 0.005, 0), 1, 0,
                            2 * std::acos(-1.0));
         BiShapeEnd();
         BiShapeListEnd();
         const CBiId tool = BiShapeExtrude(1, CBiVector(0.022, 0, 0), 0, 1);
         return BiBoolean(a, tool, kBiSubtraction);
       },
       2 * (0.02 * 0.03 + 0.03 * 0.04 + 0.04 * 0.02) - 0.01 * 0.02 - pi * 0.005 * 0.005 + pi * 0.005 * 0.02,
       0.02 * 0.03 * 0.04 - pi * 0.005 * 0.005 / 2 * 0.02, 120, true},
      {"torus pocketed off its seams",  // the torus's face holds the pocket's mouth as a hole
       [] {
         BiShapeListBegin();
         BiShapeBegin();
         BiShapeEdgeEllipse({0.025, 0, 0}, CBiUnitVector(0, 1, 0), CBiVector(0.01, 0, 0), 1, 0, 2 * std::acos(-1.0));
         BiShapeEnd();
         BiShapeListEnd();
         const CBiId torus = BiShapeRevolve({0, 0, 0}, CBiUnitVector(0, 0, 1), 2 * std::acos(-1.0));
         return BiBoolean(torus, BiPrimitiveBlock({-0.002, 0.028, 0.004}, {0.002, 0.04, 0.02}), kBiSubtraction);
       },
       0, 0, 120, true},
      {"revolved spline profile",
       [] {
         BiShapeListBegin();
         BiShapeBegin();
         ProfileLines({{0, 0, 0.03}, {0, 0, 0}, {0.01, 0, 0}});
         ProfileSpline({{0.01, 0, 0}, {0.02, 0, 0.01}, {0.004, 0, 0.02}, {0.012, 0, 0.03}});
         ProfileLines({{0.012, 0, 0.03}, {0, 0, 0.03}});
         BiShapeEnd();
         BiShapeListEnd();
         return BiShapeRevolve({0, 0, 0}, CBiUnitVector(0, 0, 1), 2 * std::acos(-1.0));
       },
       0, 0, 120, true},
      {"circle swept aslant",
       [] {
         BiShapeListBegin();
         BiShapeBegin();
         BiShapeEdgeEllipse({0, 0, 0}, CBiUnitVector(0, 0, 1), CBiVector(0.01, 0, 0), 1, 0, 2 * std::acos(-1.0));
         BiShapeEnd();
         BiShapeListEnd();
         return BiShapeExtrude(1, CBiVector(0.01, 0.004, 0.03), 0, 1);
       },
       0, 0, 122, true},
      {"half disc swept aslant",  // an arc face over part of its circle's turn
       [] {
         BiShapeListBegin();
         BiShapeBegin();
         BiShapeEdgeEllipse({0, 0, 0}, CBiUnitVector(0, 0, 1), CBiVector(0.01, 0, 0), 1, 0, std::acos(-1.0));
         ProfileLines({{-0.01, 0, 0}, {0.01, 0, 0}});
         BiShapeEnd();
         BiShapeListEnd();
         return BiShapeExtrude(1, CBiVector(0.01, 0.004, 0.03), 0, 1);
       },
       0, 0, 122, false},
      {"extruded spline profile",
       [] {
         BiShapeListBegin();
         BiShapeBegin();
         ProfileSpline({{0, 0, 0}, {0.01, 0, 0.02}, {0.02, 0, 0.01}, {0.03, 0, 0}});
         ProfileLines({{0.03, 0, 0}, {0, 0, 0}});
         BiShapeEnd();
         BiShapeListEnd();
         return BiShapeExtrude(1, CBiVector(0.002, 0.02, 0.001), 0, 1);
       },
       0, 0, 122, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CBiId body = c.make();
    ASSERT_NE(body, 0u) << BiError();
    double area = c.area, volume = c.volume, areaBound = 0, volumeBound = 0;
    if (area == 0) ASSERT_EQ(CBiBody(body).mass_props(1e-7, &area, &volume, &areaBound, &volumeBound), 0);
    SolidRec rec;
    rec.bodyId = uint64_t(body);
    const int32_t slot = AddSolidToList(rec, c.name);
    ASSERT_GT(slot, 0);
    const size_t alerts = OSKMessageBoxLog().size();
    const std::string path = Export("curved.igs", c.inch);
    EXPECT_EQ(OSKMessageBoxLog().size(), alerts) << "no face was dropped";
    int trimmed = 0, surfaces = 0;
    for (const IgesEntity& e : Entities(Sections(Slurp(path)))) {
      trimmed += e.type == 144;
      surfaces += e.type == c.surfaceType;
    }
    EXPECT_EQ(trimmed, FaceCount(body));
    EXPECT_GE(surfaces, 1);
    const Read back = ReadBack(path, "MM");
    ASSERT_EQ(back.load, 0);
    EXPECT_EQ(back.fails, 0) << back.messages;
    EXPECT_EQ(back.transferred, back.roots);
    EXPECT_EQ(int(back.faceAreas.size()), trimmed) << "one face for every trimmed surface";
    EXPECT_EQ(back.invalidFaces, 0);
    double sum = 0;
    for (double a : back.faceAreas) sum += a;
    EXPECT_NEAR(sum, area * 1e6, 1e-3 * area * 1e6);
    EXPECT_NEAR(back.sewnVolume, volume * 1e9, 1e-3 * volume * 1e9);
    EXPECT_EQ(back.freeEdges, 0);
    SetSolidStatus(slot, 1);  // out of the next export
  }
}

// The body with every face on a surface of kind `kind` moved onto the sweep `sweep` gives for
// its surface (null: left as it is), made through the neutral import as a file would bring one in.
CBiId WithSweptFaces(CBiId id, int kind, std::unique_ptr<CUiSurface> (*sweep)(const CUiSurface&)) {
  std::unique_ptr<CUiBody> body = id ? BiUniversalExport(id, 100) : nullptr;
  if (!body) return CBiId();
  int moved = 0;
  for (const auto& face : body->solids.at(0)->shells.at(0)->faces)
    if (face->surface->surface_type() == kind)
      if (std::unique_ptr<CUiSurface> s = sweep(*face->surface)) {
        face->set_surface(std::move(s));
        ++moved;
      }
  if (moved == 0) return CBiId();
  const CBiIds made = BiUniversalImport(body.get());
  return made.size() == 1 ? made[0] : CBiId();
}

// The same surfaces as sweeps of lines and conics. The spun profiles stand a radian behind the
// originals' first angle, so that the faces' angles start at 1 and not at 0; an ellipse turned
// over starts half a turn on.
CBiVector Behind(const CBiVector& ref, const CBiVector& n) {
  const CBiVector x = CBiUnitVector(ref);
  return x * std::cos(1.0) - (n * x) * std::sin(1.0);
}
std::unique_ptr<CUiSurface> ConeAsSpunLine(const CUiSurface& s) {
  const auto& c = dynamic_cast<const CUiCone&>(s);
  const CBiVector n = CBiUnitVector(c.direction), x = Behind(c.ref_dir, n);
  auto spun = std::make_unique<CUiSpun>();
  spun->origin = c.origin;
  spun->direction = n;
  spun->profile = std::make_unique<CUiLine>(c.origin + x * c.radius, x * std::sin(c.half_angle) + n * std::cos(c.half_angle));
  return spun;
}
std::unique_ptr<CUiSurface> TorusAsSpunCircle(const CUiSurface& s) {
  const auto& t = dynamic_cast<const CUiTorus&>(s);
  const CBiVector n = CBiUnitVector(t.direction), x = Behind(t.ref_dir, n);
  auto circle = std::make_unique<CUiEllipse>();
  circle->centre = t.origin + x * t.major_radius;
  circle->x_axis = x;
  circle->normal = x * n;  // (x cross n) cross x is n: the circle's angle rises towards the axis
  circle->major_radius = t.minor_radius;
  auto spun = std::make_unique<CUiSpun>();
  spun->origin = t.origin;
  spun->direction = n;
  spun->profile = std::move(circle);
  return spun;
}
std::unique_ptr<CUiSurface> PlaneAsExtrudedLine(const CUiSurface& s) {
  const auto& p = dynamic_cast<const CUiPlane&>(s);
  const CBiVector x = CBiUnitVector(p.x_dir), y = CBiUnitVector(p.normal()) * x;
  auto e = std::make_unique<CUiExtrude>();
  e->origin = p.origin;
  e->direction = y;
  e->profile = std::make_unique<CUiLine>(p.origin + x * -0.01, x);  // the faces start 1 cm along it
  return e;
}
std::unique_ptr<CUiSurface> CylinderAsExtrudedEllipse(const CUiSurface& s) {
  const auto& c = dynamic_cast<const CUiCone&>(s);
  if (!c.is_cylinder()) return nullptr;
  auto ellipse = std::make_unique<CUiEllipse>();
  ellipse->centre = c.origin;
  ellipse->x_axis = c.ref_dir;
  ellipse->normal = c.direction;
  ellipse->major_radius = c.radius;
  auto e = std::make_unique<CUiExtrude>();
  e->origin = c.origin;
  e->direction = c.direction;
  e->profile = std::move(ellipse);
  return e;
}

std::unique_ptr<CUiSurface> EllipseTurnedOver(const CUiSurface& s) {
  const auto& e = dynamic_cast<const CUiExtrude&>(s);
  std::unique_ptr<CUiSurface> copy = e.copy_geom();
  auto* ellipse = dynamic_cast<CUiEllipse*>(static_cast<CUiExtrude*>(copy.get())->profile.get());
  if (!ellipse) return nullptr;
  ellipse->x_axis = ellipse->x_axis * -1.0;
  return copy;
}

// The body made again through the neutral import with the start of every closed edge on an
// ellipse moved `angle` on along it, so that the faces over those edges begin there.
CBiId WithClosedEllipsesStartingOn(CBiId id, double angle) {
  std::unique_ptr<CUiBody> body = id ? BiUniversalExport(id, 100) : nullptr;
  if (!body) return CBiId();
  int moved = 0;
  for (const auto& edge : body->solids.at(0)->shells.at(0)->edges) {
    const auto* e = dynamic_cast<const CUiEllipse*>(edge->curve.get());
    if (!e || !edge->closed()) continue;
    const CBiVector x = CBiUnitVector(e->x_axis), y = CBiUnitVector(e->normal) * x;
    auto turn = [&](CUiPoint& p) {
      const CBiVector d = p.point() - e->centre;
      const double t = std::atan2(d % y / e->ratio, d % x) + angle;
      const CBiPoint q = e->centre + x * (e->major_radius * std::cos(t)) + y * (e->major_radius * e->ratio * std::sin(t));
      p.x = q.x, p.y = q.y, p.z = q.z;
    };
    for (auto& p : edge->points) turn(*p);
    if (!edge->start) {
      // A closed edge with no vertex starts where its curve does; give it one there to move.
      auto v = std::make_unique<CUiVertex>();
      v->set_point(std::make_unique<CUiPoint>(e->centre + x * e->major_radius));
      CUiVertex* at = body->solids.at(0)->shells.at(0)->add_vertex(std::move(v));
      edge->set_vertices(at, at);
    }
    turn(*edge->start->point);
    ++moved;
  }
  if (moved == 0) return CBiId();
  const CBiIds made = BiUniversalImport(body.get());
  return made.size() == 1 ? made[0] : CBiId();
}

// The perimeter of an ellipse by Simpson's rule over its angle.
double EllipsePerimeter(double a, double b) {
  const int n = 2000;
  const double pi = std::acos(-1.0), step = 2 * pi / n;
  auto f = [&](double t) { return std::hypot(a * std::sin(t), b * std::cos(t)); };
  double sum = f(0) + f(2 * pi);
  for (int i = 1; i < n; ++i) sum += f(i * step) * (i % 2 ? 4 : 2);
  return sum * step / 3;
}

// Faces on sweeps of lines and conics go out as surfaces of revolution over a line or conic
// generatrix and as tabulated cylinders over a line or conic directrix, and come back from
// OpenCASCADE's IGES reader with their areas, sewn into the volumes they bound.
class OcctIgesSweepsTest : public OcctIgesSolidsTest {
 protected:
  // The cases written as this entity over one of these generatrix or directrix entities.
  void ExpectTheFacesBack(int surface, std::initializer_list<int> curves);
};

TEST_F(OcctIgesSweepsTest, SpunLinesAndCirclesComeBackWithTheirAreasAndSewnVolumes) {
  ExpectTheFacesBack(120, {110, 100});
}
TEST_F(OcctIgesSweepsTest, SpunEllipsesComeBackWithTheirAreasAndSewnVolumes) { ExpectTheFacesBack(120, {104}); }
TEST_F(OcctIgesSweepsTest, ExtrudedLinesAndConicsComeBackWithTheirAreasAndSewnVolumes) {
  ExpectTheFacesBack(122, {110, 100, 104});
}

void OcctIgesSweepsTest::ExpectTheFacesBack(int surface, std::initializer_list<int> curves) {
  const double pi = std::acos(-1.0), r = 0.01, h = 0.03, big = 0.025, a = 0.02, b = 0.03, c = 0.04;
  const double ea = 0.012, eb = 0.005;  // the elliptic cylinder's semi-axes
  const double ta = 0.004, tb = 0.008;  // the elliptic torus's profile's, across and along its axis
  auto revolve = [](std::initializer_list<CBiPoint> lines, bool circle, double angle) {
    BiShapeListBegin();
    BiShapeBegin();
    if (circle)
      BiShapeEdgeEllipse({0.025, 0, 0}, CBiUnitVector(0, 1, 0), CBiVector(0.01, 0, 0), 1, 0, 2 * std::acos(-1.0));
    else
      ProfileLines(lines);
    BiShapeEnd();
    BiShapeListEnd();
    return BiShapeRevolve({0, 0, 0}, CBiUnitVector(0, 0, 1), angle);
  };
  auto extrudeEllipse = [](double ratio, double t1) {
    BiShapeListBegin();
    BiShapeBegin();
    BiShapeEdgeEllipse({0.003, -0.002, 0.001}, CBiUnitVector(0, 0, 1), CBiVector(0.012 * std::cos(0.3), 0.012 * std::sin(0.3), 0),
                       ratio, 0, t1);
    if (t1 < 6) ProfileLines({{0.003 - 0.012 * std::cos(0.3), -0.002 - 0.012 * std::sin(0.3), 0.001},
                              {0.003 + 0.012 * std::cos(0.3), -0.002 + 0.012 * std::sin(0.3), 0.001}});
    BiShapeEnd();
    BiShapeListEnd();
    return BiShapeExtrude(1, CBiVector(0, 0, 0.03), 0, 1);
  };
  // Half a turn of an ellipse spun about an axis it does not reach: its major axis, along the
  // spin axis, is where the spun face's angles begin and end.
  auto halfEllipticTorus = [&] {
    BiShapeListBegin();
    BiShapeBegin();
    BiShapeEdgeEllipse({big, 0, 0}, CBiUnitVector(0, 1, 0), CBiVector(0, 0, tb), ta / tb, 0, 2 * pi);
    BiShapeEnd();
    BiShapeListEnd();
    return BiShapeRevolve({0, 0, 0}, CBiUnitVector(0, 0, 1), pi);
  };
  // A hole across the elliptic cylinder's side, through its seam at the axis.
  auto drill = [] {
    BiShapeListBegin();
    BiShapeBegin();
    BiShapeEdgeEllipse({0.02, 0.001, 0.012}, CBiUnitVector(1, 0, 0), CBiVector(0, 0.002, 0), 1, 0, 2 * std::acos(-1.0));
    BiShapeEnd();
    BiShapeListEnd();
    return BiShapeExtrude(1, CBiVector(-0.01, 0, 0), 0, 1);
  };
  // A half ellipse about its major axis: semi-axes sa across and sc along the axis.
  const double sa = 0.01, sc = 0.015, se = std::sqrt(1 - sa * sa / (sc * sc));
  const double spheroidArea = 2 * pi * sa * sa * (1 + sc / (sa * se) * std::asin(se));
  auto spheroid = [&](double angle) {
    BiShapeListBegin();
    BiShapeBegin();
    BiShapeEdgeEllipse({0, 0, 0}, CBiUnitVector(0, 1, 0), CBiVector(0, 0, sc), sa / sc, 0, pi);
    ProfileLines({{0, 0, -sc}, {0, 0, sc}});
    BiShapeEnd();
    BiShapeListEnd();
    return BiShapeRevolve({0, 0, 0}, CBiUnitVector(0, 0, 1), angle);
  };
  struct Case {
    const char* name;
    std::function<CBiId()> make;
    double area, volume;  // area 0: measured by the modeller before the export
    int surface, curve;   // the entity of the swept faces and of their generatrix or directrix
    int sweeps;          // faces on the sweep
    bool inch;
  };
  const double top = 0.004, cone = pi * (r * r + top * top) + pi * (r + top) * std::hypot(r - top, h);
  const double ellipseSide = EllipsePerimeter(ea, eb) * h;
  const Case cases[] = {
      {"truncated cone, its side a spun line",
       [&] {
         return WithSweptFaces(revolve({{0, 0, 0}, {0.01, 0, 0}, {0.004, 0, 0.03}, {0, 0, 0.03}, {0, 0, 0}}, false, 2 * pi),
                               kUiCone, ConeAsSpunLine);
       },
       cone, pi * h / 3 * (r * r + r * top + top * top), 120, 110, 1, true},
      {"cylinder, half a turn, its side a spun line",
       [&] {
         return WithSweptFaces(revolve({{0, 0, 0}, {0.01, 0, 0}, {0.01, 0, 0.03}, {0, 0, 0.03}, {0, 0, 0}}, false, pi),
                               kUiCone, ConeAsSpunLine);
       },
       pi * r * h + pi * r * r + 2 * r * h, pi * r * r * h / 2, 120, 110, 1, false},
      {"torus, a spun circle", [&] { return WithSweptFaces(revolve({}, true, 2 * pi), kUiTorus, TorusAsSpunCircle); },
       4 * pi * pi * big * r, 2 * pi * pi * big * r * r, 120, 100, 1, false},
      {"prolate spheroid, a spun half ellipse", [&] { return spheroid(2 * pi); }, spheroidArea,
       4 * pi * sa * sa * sc / 3, 120, 104, 1, false},
      {"half a prolate spheroid", [&] { return spheroid(pi); }, spheroidArea / 2 + pi * sa * sc,
       2 * pi * sa * sa * sc / 3, 120, 104, 1, true},
      {"half an elliptic torus, a spun whole ellipse", [&] { return halfEllipticTorus(); },
       pi * big * EllipsePerimeter(ta, tb) + 2 * pi * ta * tb, pi * big * pi * ta * tb, 120, 104, 1, false},
      {"half an elliptic torus pocketed across its seam",  // the pocket shows where its angles lie
       [&] {
         return BiBoolean(halfEllipticTorus(), BiPrimitiveBlock({0.001, big - 0.0015, 0}, {0.004, big + 0.0015, 0.02}),
                          kBiSubtraction);
       },
       0, 0, 120, 104, 1, true},
      {"half an elliptic torus, its face starting a radian round",
       [&] { return WithClosedEllipsesStartingOn(halfEllipticTorus(), 1); },
       pi * big * EllipsePerimeter(ta, tb) + 2 * pi * ta * tb, pi * big * pi * ta * tb, 120, 104, 1, true},
      {"half an elliptic torus starting a radian round, pocketed across its seam",
       [&] {
         return BiBoolean(WithClosedEllipsesStartingOn(halfEllipticTorus(), 1),
                          BiPrimitiveBlock({0.001, big - 0.0015, 0}, {0.004, big + 0.0015, 0.02}), kBiSubtraction);
       },
       0, 0, 120, 104, 1, false},
      {"half an elliptic torus starting a radian round, pocketed across that start",
       [&] {
         return BiBoolean(WithClosedEllipsesStartingOn(halfEllipticTorus(), 1),
                          BiPrimitiveBlock({-0.0015, big + 0.002, 0.002}, {0.0015, big + 0.006, 0.02}), kBiSubtraction);
       },
       0, 0, 120, 104, 1, false},
      {"half an elliptic torus with a hole off its seam",
       [&] {
         return BiBoolean(halfEllipticTorus(),
                          BiPrimitiveBlock({-0.0015, big + 0.002, 0.002}, {0.0015, big + 0.006, 0.02}), kBiSubtraction);
       },
       0, 0, 120, 104, 1, false},
      {"torus, a quarter turn of a spun circle",
       [&] { return WithSweptFaces(revolve({}, true, pi / 2), kUiTorus, TorusAsSpunCircle); },
       pi * pi * big * r + 2 * pi * r * r, pi * pi * big * r * r / 2, 120, 100, 1, true},
      {"block, its planes extruded lines",
       [&] {
         return WithSweptFaces(BiPrimitiveBlock({0.001, 0.002, 0.003}, {0.001 + a, 0.002 + b, 0.003 + c}), kUiPlane,
                               PlaneAsExtrudedLine);
       },
       2 * (a * b + b * c + c * a), a * b * c, 122, 110, 6, false},
      {"elliptic cylinder", [&] { return extrudeEllipse(eb / ea, 2 * pi); }, ellipseSide + 2 * pi * ea * eb,
       pi * ea * eb * h, 122, 104, 1, true},
      {"half an elliptic cylinder", [&] { return extrudeEllipse(eb / ea, pi); }, ellipseSide / 2 + pi * ea * eb + 2 * ea * h,
       pi * ea * eb * h / 2, 122, 104, 1, false},
      {"elliptic cylinder drilled across",  // a hole in the side shows where its angles lie
       [&] { return BiBoolean(extrudeEllipse(eb / ea, 2 * pi), drill(), kBiSubtraction); },
       0, 0, 122, 104, 1, false},
      {"half an elliptic cylinder, its ellipse turned over",
       [&] { return WithSweptFaces(extrudeEllipse(eb / ea, pi), kUiExtrude, EllipseTurnedOver); },
       ellipseSide / 2 + pi * ea * eb + 2 * ea * h, pi * ea * eb * h / 2, 122, 104, 1, true},
      {"elliptic cylinder, its ellipse turned over",
       [&] { return WithSweptFaces(extrudeEllipse(eb / ea, 2 * pi), kUiExtrude, EllipseTurnedOver); },
       ellipseSide + 2 * pi * ea * eb, pi * ea * eb * h, 122, 104, 1, false},
      {"elliptic cylinder, its faces starting a radian round",
       [&] { return WithClosedEllipsesStartingOn(extrudeEllipse(eb / ea, 2 * pi), 1); }, ellipseSide + 2 * pi * ea * eb,
       pi * ea * eb * h, 122, 104, 1, true},
      {"elliptic cylinder starting a radian round, drilled across",
       [&] { return BiBoolean(WithClosedEllipsesStartingOn(extrudeEllipse(eb / ea, 2 * pi), 1), drill(), kBiSubtraction); },
       0, 0, 122, 104, 1, false},
      {"cylinder, its side an extruded circle",
       [&] { return WithSweptFaces(extrudeEllipse(1, 2 * pi), kUiCone, CylinderAsExtrudedEllipse); },
       2 * pi * ea * h + 2 * pi * ea * ea, pi * ea * ea * h, 122, 100, 1, false},
  };
  for (const Case& k : cases) {
    if (k.surface != surface || std::find(curves.begin(), curves.end(), k.curve) == curves.end()) continue;
    SCOPED_TRACE(k.name);
    const CBiId body = k.make();
    ASSERT_NE(body, 0u) << BiError();
    int sweeps = 0;
    for (CBiTopology t = CBiBody(body).first_topology(); t.is(); t = t.next())
      for (CBiFace f = t.first_face(); f.is(); f = f.next()) sweeps += f.surf_class() == (k.surface == 120 ? kUiSpun : kUiExtrude);
    ASSERT_EQ(sweeps, k.sweeps) << "the modeller keeps the sweeps";
    double area = k.area, volume = k.volume, areaBound = 0, volumeBound = 0, measured = 0;
    if (area == 0) {
      ASSERT_EQ(CBiBody(body).mass_props(1e-7, &area, &measured, &areaBound, &volumeBound), 0);
    }
    if (volume == 0) volume = measured;
    SolidRec rec;
    rec.bodyId = uint64_t(body);
    const int32_t slot = AddSolidToList(rec, k.name);
    ASSERT_GT(slot, 0);
    const size_t alerts = OSKMessageBoxLog().size();
    const std::string path = Export("swept.igs", k.inch);
    EXPECT_EQ(OSKMessageBoxLog().size(), alerts) << "no face was dropped";
    const std::vector<IgesEntity> all = Entities(Sections(Slurp(path)));
    int trimmed = 0, written = 0;
    for (const IgesEntity& e : all) {
      trimmed += e.type == 144;
      if (e.type == 104) {
        // Its start and end points lie on the conic it defines.
        ASSERT_EQ(e.params.size(), 12u);
        double q[11];
        for (int i = 0; i < 11; ++i) q[i] = std::stod(e.params[size_t(i + 1)]);
        for (int end = 0; end < 2; ++end) {
          const double x = q[7 + 2 * end], y = q[8 + 2 * end];
          const double f = q[0] * x * x + q[1] * x * y + q[2] * y * y + q[3] * x + q[4] * y + q[5];
          EXPECT_NEAR(f, 0, 1e-9 * std::fabs(q[5])) << end;
        }
      }
      if (e.type == k.surface) {
        ++written;
        ASSERT_GE(e.params.size(), 3u);
        EXPECT_EQ(At(all, e.params[k.surface == 120 ? 2 : 1]).type, k.curve);
      }
    }
    EXPECT_EQ(trimmed, FaceCount(body));
    EXPECT_EQ(written, k.sweeps);
    const Read back = ReadBack(path, "MM");
    ASSERT_EQ(back.load, 0);
    EXPECT_EQ(back.fails, 0) << back.messages;
    EXPECT_EQ(back.transferred, back.roots);
    EXPECT_EQ(int(back.faceAreas.size()), trimmed) << "one face for every trimmed surface";
    EXPECT_EQ(back.invalidFaces, 0);
    double sum = 0;
    for (double x : back.faceAreas) sum += x;
    // Both sides are measured to 1e-9 now; the trimmed faces' curves come back within a few
    // parts in ten million.
    EXPECT_NEAR(sum, area * 1e6, 1e-5 * area * 1e6);
    EXPECT_NEAR(back.sewnVolume, volume * 1e9, 1e-5 * volume * 1e9);
    EXPECT_EQ(back.freeEdges, 0);
    SetSolidStatus(slot, 1);  // out of the next export
  }
}
#endif
#endif

}  // namespace
