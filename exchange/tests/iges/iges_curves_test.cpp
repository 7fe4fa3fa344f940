// IGES points, lines, arcs and copious data read into the part: the geometry made, with values
// worked out by hand from the entity definitions, the file's units into the part's, and a count
// the Parameter data cannot hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "document/part_io.h"
#include "document/tests/partio/partio_fixture.h"
#include "exchange/iges/iges_reader.h"
#include "exchange/tests/iges/iges_build.h"
#include "exchange/tests/iges/iges_read_back.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/plane_geom.h"
#include "geometry/workgroups.h"
#include "platform/resources.h"
#include "services/res_access.h"
#include "solids/exchange/import_filter.h"
#include "solids/exchange/import_kinds.h"
#include "solids/exchange/import_progress.h"
#include "solids/exchange/import_sink.h"
#include "exchange/tests/support/slot_res_file.h"

namespace {

using namespace igestest;

class IgesCurves : public parttest::PartFlowTest {
 protected:
  void SetUp() override {
    parttest::PartFlowTest::SetUp();
    ASSERT_TRUE(NewPart("curves.ekvx"));
    ClearImportPlacementLists();
    ResetImportScale();
    ImportFilter f = ImportPlacementFilter();
    LoadImportFilter(f);
    f.ImportPoints = 1;
    f.EndPointMode = 0;  // only the entities themselves
    SaveImportFilter(f);
  }
  Made ReadInto(const std::string& text) {
    return ReadIgesIntoPart(text, "curves.igs", dir_ + "curves.err");
  }
};

TEST_F(IgesCurves, PointsLinesArcsAndCopiousData) {
  rPart.info.units = 0;  // millimetres, as the file
  IgesBuild b;
  b.Entry(110, "110,0.,0.,0.,1.5D1,0.,0.;");
  b.Entry(116, "116,1.,2.,3.,0;");
  // Centre (1, 1), start (3, 1): radius 2; the end (1, 9) is put on the circle at (1, 3).
  b.Entry(100, "100,4.,1.,1.,3.,1.,1.,9.;");
  // Three points with vectors: two lines.
  b.Entry(106, "106,3,3,0.,0.,0.,9.,9.,9.,5.,0.,0.,9.,9.,9.,5.,5.,0.,9.,9.,9.;", "00000000", 1, 0,
          3);
  const Made m = ReadInto(b.Text());
  EXPECT_EQ(GetIgesReader().errorCount, 0);
  // The point entity, and the copious data's three vertices, which its lines share.
  std::vector<TPt3d> points;
  for (const trPoint& p : m.points) points.push_back({Val(p.x), Val(p.y), Val(p.z)});
  EXPECT_EQ(points, (std::vector<TPt3d>{{1, 2, 3}, {0, 0, 0}, {5, 0, 0}, {5, 5, 0}}));
  ASSERT_EQ(m.lines.size(), 3u);
  EXPECT_EQ(Val(m.lines[0].end[0]), 15);
  EXPECT_EQ(Val(m.lines[1].start[0]), 0);
  EXPECT_EQ(Val(m.lines[1].end[0]), 5);
  EXPECT_EQ(Val(m.lines[2].start[0]), 5);
  EXPECT_EQ(Val(m.lines[2].end[1]), 5);
  ASSERT_EQ(m.arcs.size(), 1u);
  const trCircle& c = m.arcs[0];
  EXPECT_DOUBLE_EQ(Val(c.radius), 2);
  EXPECT_DOUBLE_EQ(Val(c.centre[0]), 1);
  EXPECT_DOUBLE_EQ(Val(c.centre[2]), 4);
  EXPECT_NEAR(Val(c.end[0]), 1, 1e-12);
  EXPECT_NEAR(Val(c.end[1]), 3, 1e-12);
  EXPECT_DOUBLE_EQ(Val(c.end[2]), 4);
  EXPECT_EQ(Val(c.dir), 1u);
}

TEST_F(IgesCurves, FileUnitsScaleIntoThePart) {
  rPart.info.units = 1;  // inches; the file is in millimetres
  IgesBuild b;
  b.Entry(110, "110,0.,0.,0.,254.,25.4,-50.8;");
  const Made m = ReadInto(b.Text());
  ASSERT_EQ(m.lines.size(), 1u);
  EXPECT_NEAR(Val(m.lines[0].end[0]), 10, 1e-12);
  EXPECT_NEAR(Val(m.lines[0].end[1]), 1, 1e-12);
  EXPECT_NEAR(Val(m.lines[0].end[2]), -2, 1e-12);
}

// A part made for the file may take an inch or millimetre file's unit; an open part, or a new
// one without that option, scales the file into its own unit instead.
TEST_F(IgesCurves, ANewPartTakesAnInchOrMillimetreFileUnit) {
  struct Case {
    int fileUnits;  // 1 inch, 2 millimetre, 6 metre
    bool partInches, newPart, takeUnits;
    bool inchesAfter;
    double scale;  // of the file's lengths
  } cases[] = {
      {1, false, true, true, true, 1},      {2, true, true, true, false, 1},
      {1, false, true, false, false, 25.4}, {1, false, false, true, false, 25.4},
      {2, true, false, true, true, 1 / 25.4}, {1, true, true, true, true, 1},
      {6, true, true, true, true, 1000 / 25.4},
  };
  uint8_t block[kSolidImportOptionsSize];
  for (const Case& c : cases) {
    rPart.info.units = c.partInches ? 1 : 0;
    SetPartUnits(c.partInches);
    SetImportIntoNewPart(c.newPart);
    SolidImportOptions o;
    o.PreserveFileUnits = c.takeUnits ? 1 : 0;
    EncodeSolidImportOptions(o, block);
    SetSolidImportOptions(block);
    IgesBuild b;
    const std::string flag = ",1.0,2,2HMM,";
    const size_t at = b.global.find(flag);
    ASSERT_NE(at, std::string::npos);
    b.global.replace(at, flag.size(), ",1.0," + std::to_string(c.fileUnits) + ",2HXX,");
    b.Entry(110, "110,0.,0.,0.,3.,-2.,0.5;");
    const Made m = ReadInto(b.Text());
    const std::string what = std::to_string(c.fileUnits) + (c.partInches ? " in" : " mm") +
                             (c.newPart ? " new" : " open") + (c.takeUnits ? " take" : "");
    EXPECT_EQ(PartUnitsInches(), c.inchesAfter) << what;
    EXPECT_NEAR(UnitTolerance(), c.inchesAfter ? 0.00005 : 0.00127, 1e-12) << what;
    ASSERT_EQ(m.lines.size(), 1u) << what;
    EXPECT_NEAR(Val(m.lines[0].end[0]), 3 * c.scale, 1e-9) << what;
    EXPECT_NEAR(Val(m.lines[0].end[1]), -2 * c.scale, 1e-9) << what;
    EXPECT_NEAR(Val(m.lines[0].end[2]), 0.5 * c.scale, 1e-9) << what;
  }
  SetImportIntoNewPart(false);
  EncodeSolidImportOptions(SolidImportOptions{}, block);
  SetSolidImportOptions(block);
}

// What the status window showed as it closed.
struct StatusSeen {
  int opened = 0, closed = 0;
  double reading = -1, joining = -1;
  std::string lines;
};
StatusSeen gSeen;

// An import from a file shows its status window; after the reading the ends are joined and the
// joining bar shows the pass through to its end.
TEST_F(IgesCurves, AFileImportShowsItsReadingAndJoining) {
  rPart.info.units = 0;
  ImportFilter f = ImportPlacementFilter();
  f.EndPointMode = 2;
  SaveImportFilter(f);
  IgesBuild b;
  b.Entry(110, "110,0.,0.,0.,1.,0.,0.;");
  b.Entry(110, "110,1.,0.,0.,1.,2.,0.;");
  b.Entry(110, "110,1.,2.,0.,0.,0.,0.;");
  const std::string path = dir_ + "joined.igs";
  {
    std::ofstream out(path, std::ios::binary);
    out << b.Text();
  }
  SlotResFile exchange(KV_EXCHANGE_FILE, refnums.exchangeRefNum);
  ASSERT_GT(exchange.ref(), 0) << KV_EXCHANGE_FILE;
  gSeen = {};
  SetImportProgressWindowHooks({[](int16_t number, WindowPtr, int16_t, int16_t) {
                                  gSeen.opened += number == kImportProgressWindow;
                                },
                                [](int16_t number) {
                                  gSeen.closed += number == kImportProgressWindow;
                                  gSeen.reading = ImportProgressBarShown(kProgressReadingBar);
                                  gSeen.joining = ImportProgressBarShown(kProgressJoiningBar);
                                  gSeen.lines = ImportProgressItemText(kProgressLines);
                                }});
  const int32_t result = IgesImport(0, path.c_str(), "joined.igs", nullptr, nullptr);
  SetImportProgressWindowHooks({});
  exchange.Close();
  EXPECT_EQ(result, 1);
  EXPECT_EQ(gSeen.opened, 1);
  EXPECT_EQ(gSeen.closed, 1);
  EXPECT_EQ(gSeen.lines, "3");
  EXPECT_DOUBLE_EQ(gSeen.reading, 1.0);
  EXPECT_DOUBLE_EQ(gSeen.joining, 1.0);
  EXPECT_FALSE(IsImportProgressOpen());
}

TEST_F(IgesCurves, CopiousCountBeyondItsDataFailsTheEntityAlone) {
  rPart.info.units = 0;
  IgesBuild b;
  b.Entry(106, "106,2,99999999,0.,0.,0.,1.,1.,1.;", "00000000", 1, 0, 2);
  b.Entry(110, "110,0.,0.,0.,1.,0.,0.;");
  const Made m = ReadInto(b.Text());
  EXPECT_EQ(GetIgesReader().errorCount, 1);
  ASSERT_EQ(m.lines.size(), 1u);
  EXPECT_EQ(Val(m.lines[0].end[0]), 1);
}

}  // namespace

namespace {

// A group brings in its dependent members; its independent ones came in at top level already.
TEST_F(IgesCurves, GroupsBringInTheirDependentMembersOnce) {
  rPart.info.units = 0;
  IgesBuild b;
  b.Entry(110, "110,0.,0.,0.,1.,0.,0.;", "00010000");  // dependent: only through the group
  b.Entry(110, "110,0.,0.,0.,2.,0.,0.;");               // independent
  b.Entry(110, "110,0.,0.,0.,3.,0.,0.;", "00010000");  // dependent, in no group
  b.Entry(402, "402,2,1,3;", "00000000", 1, 0, 7);
  b.Entry(402, "402,9,2,0,1,3;", "00000000", 1, 0, 16);  // form 16: count, N, matrix, members
  b.Entry(402, "402,1,11;", "00000000", 1, 0, 7);         // lists itself
  b.Entry(402, "402,2,1,14;", "00000000", 1, 0, 1);       // an even member pointer
  b.Entry(402, "402,50000,1;", "00000000", 1, 0, 1);      // more members than its data holds
  const Made m = ReadInto(b.Text());
  std::vector<double> ends;
  for (const trLine& l : m.lines) ends.push_back(Val(l.end[0]));
  std::sort(ends.begin(), ends.end());
  // The dependent line once for each group that lists it, the independent one once.
  EXPECT_EQ(ends, (std::vector<double>{1, 1, 2}));
  EXPECT_EQ(GetIgesReader().errorCount, 3);
}

}  // namespace

namespace {

// One sender's coordinate-system group: three axis lines and a name property.
TEST_F(IgesCurves, TarvexGroupMakesANamedCoordinateSystem) {
  rPart.info.units = 0;
  for (const bool tarvex : {true, false}) {
    IgesBuild b;
    b.global = std::string("1H,,1H;,4HPart,1Hf,") + (tarvex ? "8HTarvex E" : "6HOthers") +
               ",1Hv,32,38,6,308,15,1Hr,1.0,2;";
    b.Entry(110, "110,1.,2.,3.,1.,2.,1.;", "00010000");  // X along -Z of the part
    b.Entry(110, "110,1.,2.,3.,1.,3.,3.;", "00010000");
    b.Entry(110, "110,1.,2.,3.,4.,2.,3.;", "00010000");  // Z along +X
    b.Entry(406, "406,1,4HWORK;", "00010200", 1, 0, 15);
    b.Entry(402, "402,3,1,3,5,0,1,7;", "00000000", 1, 0, 15);
    const int16_t before = GetCSCount();
    const Made m = ReadInto(b.Text());
    EXPECT_TRUE(m.lines.empty());
    if (!tarvex) {
      EXPECT_EQ(GetCSCount(), before);
      continue;
    }
    ASSERT_EQ(GetCSCount(), before + 1);
    const int16_t cs = int16_t(GetCSCount() - 1);
    char name[256] = {};
    GetCSName(cs, name, true);
    EXPECT_STREQ(name, "WORK");
    // The CS's origin and axes in part coordinates, worked out from the three lines.
    TPt3d o{0, 0, 0}, xa{1, 0, 0}, za{0, 0, 1};
    const trMatrix* to = GetCSMatrix(cs);
    ASSERT_NE(to, nullptr);
    TransformPos(o, *to);
    TransformNorm(xa, *to);
    TransformNorm(za, *to);
    EXPECT_NEAR(o.x, 1, 1e-12);
    EXPECT_NEAR(o.y, 2, 1e-12);
    EXPECT_NEAR(o.z, 3, 1e-12);
    EXPECT_NEAR(xa.z, -1, 1e-12);
    EXPECT_NEAR(za.x, 1, 1e-12);
  }
}

}  // namespace

namespace {

// An entry's 124 matrix places it; a scaling one keeps its scale; a loop of parents fails it.
TEST_F(IgesCurves, MatricesPlaceTopLevelEntries) {
  rPart.info.units = 0;
  IgesBuild b;
  const char* def = "00010200";
  b.Entry(124, "124,0.,-1.,0.,10.,1.,0.,0.,0.,0.,0.,1.,0.;", def);  // 1: quarter turn, 10 along X
  b.Entry(124, "124,2.,0.,0.,0.,0.,2.,0.,0.,0.,0.,2.,1.;", def);    // 3: scale 2, lift 1
  b.Entry(124, "124,1.,0.,0.,0.,0.,1.,0.,0.,0.,0.,1.,0.;", def, 0, 0, 0, -1, 7);  // 5 -> 7
  b.Entry(124, "124,1.,0.,0.,0.,0.,1.,0.,0.,0.,0.,1.,0.;", def, 0, 0, 0, -1, 5);  // 7 -> 5
  b.Entry(110, "110,1.,0.,0.,2.,0.,0.;", "00000000", 1, 0, 0, -1, 1);
  b.Entry(110, "110,1.,0.,0.,2.,0.,0.;", "00000000", 1, 0, 0, -1, 3);
  b.Entry(110, "110,1.,0.,0.,2.,0.,0.;", "00000000", 1, 0, 0, -1, 5);
  b.Entry(110, "110,5.,5.,5.,6.,5.,5.;");  // no matrix: the one before leaves nothing behind
  const Made m = ReadInto(b.Text());
  EXPECT_EQ(GetIgesReader().errorCount, 1);
  ASSERT_EQ(m.lines.size(), 3u);
  const double want[3][6] = {{10, 1, 0, 10, 2, 0}, {2, 0, 1, 4, 0, 1}, {5, 5, 5, 6, 5, 5}};
  for (int k = 0; k < 3; ++k) {
    const double got[6] = {Val(m.lines[k].start[0]), Val(m.lines[k].start[1]),
                           Val(m.lines[k].start[2]), Val(m.lines[k].end[0]),
                           Val(m.lines[k].end[1]),   Val(m.lines[k].end[2])};
    for (int c = 0; c < 6; ++c) EXPECT_NEAR(got[c], want[k][c], 1e-12) << k << " " << c;
  }
}

}  // namespace
