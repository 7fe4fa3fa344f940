// The workgroup geometry list over a small workgroup: its rows, the cells of each table, the
// columns' widths and the tab-separated export.
#include "ui/reports/wg_geo_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "document/part_io.h"
#include "geometry/attr_lists.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/entity_creation.h"
#include "geometry/joins.h"
#include "geometry/tests/cs_fixture.h"
#include "geometry/workgroups.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"

namespace {

using namespace cstest;

struct Col {
  int16_t type;
  const char* heading;
  int16_t width;
  uint8_t shown;
};

// 'SUMF' records: type, inch heading, metric heading, width, inch and metric field width and
// decimals (10.3), shown flag.
Handle Columns(const std::vector<Col>& cols) {
  Handle h = NewHandleClear(Size(cols.size() * 114));
  for (size_t i = 0; i < cols.size(); ++i) {
    uint8_t* r = reinterpret_cast<uint8_t*>(*h) + i * 114;
    r[0] = uint8_t(cols[i].type);
    std::strncpy(reinterpret_cast<char*>(r + 2), cols[i].heading, 49);
    std::strncpy(reinterpret_cast<char*>(r + 52), cols[i].heading, 49);
    r[102] = uint8_t(cols[i].width & 0xFF);
    r[103] = uint8_t(cols[i].width >> 8);
    r[104] = r[108] = 10;
    r[106] = r[110] = 3;
    r[112] = cols[i].shown;
  }
  return h;
}

class WGGeoList : public CSTest {
 protected:
  void SetUp() override {
    CSTest::SetUp();
    UseResFile(langRef_);
    addresource(StrList({"Points", "Lines", "Circles"}), FourCC("STR#"), 200, "");
    std::vector<std::string> kinds(20);
    kinds[0] = "Plain";
    kinds[1] = "Angled";
    kinds[15] = "Grouped";
    addresource(StrList(kinds), FourCC("STR#"), 300, "");
    std::vector<std::string> sheetKinds(11);
    sheetKinds[10] = "Sheet point";
    addresource(StrList(sheetKinds), FourCC("STR#"), 301, "");
    addresource(StrList({"Pt", "Ln", "Ci"}), FourCC("STR#"), 310, "");
    std::vector<std::string> misc(60);
    misc[23] = "CW";
    misc[24] = "CCW";
    misc[59] = "Hole feature";
    addresource(StrList(misc), FourCC("STR#"), 5, "");
    // Wide columns: every reference and name fits.
    const std::vector<Col> common = {{0, "No", 300, 1}, {1, "Name", 900, 1}, {2, "X", 900, 1}, {3, "Y", 900, 1}};
    std::vector<Col> points = common;
    for (int16_t t : {5, 6, 7, 8, 9, 10}) points.push_back({t, "P", 900, 1});
    points.push_back({13, "CS", 300, 0});  // hidden
    std::vector<Col> lines = common;
    for (int16_t t : {8, 9, 10}) lines.push_back({t, "L", 900, 1});
    std::vector<Col> circles = common;
    for (int16_t t : {6, 7, 10}) circles.push_back({t, "C", 900, 1});
    addresource(Columns(points), FourCC("SUMF"), 2, "");
    addresource(Columns(lines), FourCC("SUMF"), 3, "");
    addresource(Columns(circles), FourCC("SUMF"), 4, "");
    UseResFile(partRef_);
    ASSERT_TRUE(LoadWorkgroupTable());
    wg_ = GetCurWG();
    savedUnits_ = rPart.info.units;
    rPart.info.units = 1;
    const Rect r{0, 0, 100, 100};
    port_ = NewOffscreenPort(&r, 32);
    SetPort(port_);
    TextFont(22);
    TextSize(10);
  }
  void TearDown() override {
    ClearAttStore();
    rPart.info.units = savedUnits_;
    SetPort(LMGetWMgrPort());
    DisposeOffscreenPort(port_);
    CSTest::TearDown();
  }
  int32_t Rows() {
    ScrollTextView v{};
    v.refCon = wg_;
    ScrollTextView* p = &v;
    return WGGeoListRows(&p, false, 0);
  }
  int32_t Point(double x, double y, int32_t kind = 0) {
    trPoint p{};
    p.x = x;
    p.y = y;
    p.kind = kind;
    p.ref1 = p.ref2 = kNoGeoRef;
    return CreatePoint(wg_, p, false, false);
  }
  int32_t Line(int32_t kind) {
    trLine l{};
    l.end[0] = 1;
    l.kind = kind;
    l.join1 = l.join2 = kNoGeoRef;
    for (GeoRef& g : l.cref) g = kNoGeoRef;
    return CreateLine(wg_, l, false, false);
  }
  int32_t Circle() {
    trCircle c{};
    c.radius = 2.5;
    c.dir = 1;
    c.join1 = c.join2 = kNoGeoRef;
    for (GeoRef& g : c.cref) g = kNoGeoRef;
    return CreateCircle(wg_, c, false);
  }
  int16_t wg_ = -1;
  uint8_t savedUnits_ = 0;
  CGrafPtr port_ = nullptr;
};

TEST_F(WGGeoList, RowsFollowTheLiveEntities) {
  EXPECT_EQ(Rows(), 17);
  const int32_t p = Point(1, 2);
  Line(0);
  Circle();
  EXPECT_EQ(Rows(), 17 + 1 + 2 + 3);
  MarkGeoDeleted(MakeGeoRef(p, kGeoPoint));
  EXPECT_EQ(Rows(), 17 + 2 + 3);

  ScrollTextView v{};
  v.refCon = wg_;
  v.lineCount = 23;  // what the window showed before the point went
  ScrollTextView* view = &v;
  v.ownerPort = port_;
  EraseRect(&port_->portRect);
  DrawWGGeoList(&view, 0, 22);
  EXPECT_EQ(v.lineCount, 22);  // counted again, nothing drawn but the window invalidated
  const auto inked = [&] {
    SetPort(port_);
    for (int16_t y = 0; y < 100; ++y)
      for (int16_t x = 0; x < 100; ++x) {
        RGBColor c{};
        GetCPixel(x, y, &c);
        if (c.red != 0xFFFF || c.green != 0xFFFF || c.blue != 0xFFFF) return true;
      }
    return false;
  };
  EXPECT_FALSE(inked());
  v.viewRect = port_->portRect;
  v.lineHeight = 12;
  v.ascent = 9;
  v.hMul = v.vMul = v.hDiv = v.vDiv = 1;
  DrawWGGeoList(&view, 0, 7);  // the count stands now: the points' title is drawn
  EXPECT_TRUE(inked());

  SetWGName(wg_, "", true);  // no name
  EXPECT_EQ(DrawPageHeader(&view, 1, 0, -1, 0), 1);
  SetWGName(wg_, "Fixture", true);
  EXPECT_EQ(DrawPageHeader(&view, 1, 0, -1, 0), 2);
  EXPECT_EQ(WGGeoListRows(&view, true, 1), 22 + 2);
}

TEST_F(WGGeoList, PointCellsByKind) {
  // Kind 1 holds its angle in the second reference's bytes.
  trPoint angled{};
  angled.x = 1.5;
  angled.kind = 1;
  angled.ref1 = MakeGeoRef(7, kGeoLine);
  const double angle = 30.0;
  std::memcpy(&angled.ref2, &angle, sizeof angle);
  const double value = 12.5;
  std::memcpy(angled.reserved86, &value, sizeof value);
  for (int i = 0; i < 8; ++i) Line(0);  // line 7 is in range
  const int32_t a = CreatePoint(wg_, angled, false, false);
  const int32_t j = Point(0, 0);
  trPoint joined{};
  ASSERT_TRUE(GetPointRecord(j, false, joined));
  joined.joined = 1;
  joined.ref1 = MakeGeoRef(1, kGeoLine);
  joined.ref2 = MakeGeoRef(2, kGeoLine);
  ASSERT_TRUE(PutPointRecord(j, false, joined));
  ASSERT_GT(j, a);
  // Shown columns: No, Name, X, Y, angle (5), joined (6), value (7), ref (8), joined refs (9, 10).
  const struct {
    int32_t slot;
    std::vector<std::string> cells;
  } cases[] = {
      {a, {std::to_string(a), "Angled", "X 1.5", "Y 0.0", "30.0", "N", "12.5", "Ln 7", "", ""}},
      {j, {std::to_string(j), "Plain", "X 0.0", "Y 0.0", "", "Y", "", "", "Ln 1", "Ln 2"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> cells = WGGeoRowCells(0, c.slot, 0, false);
    for (std::string& s : cells) s.erase(s.find_last_not_of(' ') + 1);  // references are padded
    EXPECT_EQ(cells, c.cells) << c.slot;
  }
}

// The name column: the hole recognition's mark wins over a spreadsheet point, which wins over
// the point's kind; the export names a spreadsheet point by its kind, and a point whose list
// holds other attributes only, or a part without the mark's definition, is named by its kind.
TEST_F(WGGeoList, APointMarkedAsAHoleFeatureIsNamedSo) {
  ASSERT_TRUE(LoadAttributes(nullptr, 0, nullptr, 0));
  const int32_t plain = Point(0, 0);
  const int32_t angled = Point(0, 0, 1);
  const int32_t sheet = Point(0, 0);
  const int32_t hole = Point(0, 0);
  const int32_t sheetHole = Point(0, 0, 1);
  const int32_t other = Point(0, 0);
  for (int32_t s : {sheet, sheetHole}) {
    trPoint p{};
    ASSERT_TRUE(GetPointRecord(s, false, p));
    p.sheet = 1;
    ASSERT_TRUE(PutPointRecord(s, false, p));
  }
  // Before the mark is defined the marked points are named by their kind.
  EXPECT_EQ(WGGeoRowCells(0, hole, 0, false)[1], "Plain");
  ASSERT_TRUE(DefineAttr("QV_HFR100_FEAT", kAttrInt));
  ASSERT_TRUE(DefineAttr("Other", kAttrInt));
  for (int32_t s : {hole, sheetHole})
    ASSERT_NE(AddAttribute(AddGeoAttList(MakeGeoRef(s, kGeoPoint)), FindAttrDefKey("QV_HFR100_FEAT")), nullptr);
  ASSERT_NE(AddAttribute(AddGeoAttList(MakeGeoRef(other, kGeoPoint)), FindAttrDefKey("Other")), nullptr);
  const struct {
    int32_t slot;
    const char* screen;
    const char* exported;
  } cases[] = {
      {plain, "Plain", "Plain"},
      {angled, "Angled", "Angled"},
      {sheet, "Sheet point", "Plain"},
      {hole, "Hole feature", "Hole feature"},
      {sheetHole, "Hole feature", "Hole feature"},
      {other, "Plain", "Plain"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WGGeoRowCells(0, c.slot, 0, false)[1], c.screen) << c.slot;
    EXPECT_EQ(WGGeoRowCells(0, c.slot, 0, true)[1], c.exported) << c.slot;
  }
}

TEST_F(WGGeoList, LineAndCircleCells) {
  const int32_t grouped = Line(15);
  trLine l{};
  ASSERT_TRUE(GetLineRecord(grouped, false, l));
  l.cref[2].slot = 42;  // the group number's 16 bits at offset 113
  ASSERT_TRUE(PutLineRecord(grouped, false, l));
  std::vector<std::string> start = WGGeoRowCells(1, grouped, 0, false);
  ASSERT_EQ(start.size(), 7u);
  EXPECT_EQ(start[1], "Grouped");
  EXPECT_EQ(start[5], "Group=42");
  EXPECT_EQ(WGGeoRowCells(1, grouped, 1, false)[2], "X 1.0");  // the end row
  const int32_t c = Circle();
  const std::vector<std::string> row0 = WGGeoRowCells(2, c, 0, false);
  ASSERT_EQ(row0.size(), 7u);
  EXPECT_EQ(row0[4], "2.5");
  EXPECT_EQ(row0[5], "CCW");
  EXPECT_EQ(WGGeoRowCells(2, c, 1, false)[0], "");  // later rows: only the references column
}

TEST_F(WGGeoList, ALatheCSWithDiametersShowsTwiceTheY) {
  machine.lathe[0] = true;
  LoadCSList();
  ASSERT_TRUE(IsDiameterCS(1));
  const int32_t p = Point(3, 2);
  SetGeoCS(MakeGeoRef(p, kGeoPoint), 1);
  const std::vector<std::string> cells = WGGeoRowCells(0, p, 0, false);
  EXPECT_EQ(cells[3], "X dia 4.0");
  double out = 0;
  ToDiameterDisplay(2, 2.0, &out, 1);
  EXPECT_EQ(out, 2.0);
  ToDiameterDisplay(3, 2.0, &out, 0);
  EXPECT_EQ(out, 2.0);
}

TEST_F(WGGeoList, AHiddenColumnTakesNoSpaceOnScreenOrInTheExport) {
  // Points: 4 x common + 6 shown of 900 (+ 10 each); the hidden CS column adds nothing.
  EXPECT_EQ(WGGeoListWidth(), 300 + 900 * 3 + 6 * 900 + 10 * 10);
  Point(1, 2);
  Line(0);
  Circle();
  SetWGName(wg_, "Fixture", true);
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(ExportWGGeoList(nullptr, f));
  std::rewind(f);
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  std::fclose(f);
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // Date line and the workgroup's name, then per table: blank, title, headings, rows.
  ASSERT_EQ(lines.size(), 2u + 4 + 5 + 6);
  EXPECT_EQ(lines[0].substr(lines[0].find('\t')), "\t ");  // no part file, no list window
  EXPECT_EQ(lines[1], "Fixture");
  EXPECT_EQ(lines[3], "Points");
  EXPECT_EQ(lines[4], "No\tName\tX\tY\tP\tP\tP\tP\tP\tP\t");
  const auto tabs = [](const std::string& s) { return std::count(s.begin(), s.end(), '\t'); };
  EXPECT_EQ(tabs(lines[5]), 10);
  EXPECT_EQ(lines[5].substr(0, 2), "1\t");
  EXPECT_EQ(lines[7], "Lines");
  EXPECT_EQ(tabs(lines[9]), 7);
  EXPECT_EQ(tabs(lines[10]), 7);
  EXPECT_EQ(lines[12], "Circles");
  for (size_t i = 14; i < 17; ++i) EXPECT_EQ(tabs(lines[i]), 7) << i;
}

}  // namespace
