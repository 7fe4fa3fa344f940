// DXF output of workgroup geometry, read back by a group-code reader of the test's own (pairs of
// code and value lines, the section frame, the entities with their groups) and checked against
// coordinates worked out by hand.
#include "exchange/dxf/dxf_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "document/tests/partio/partio_fixture.h"
#include "exchange/tests/support/export_part_test.h"
#include "exchange/tests/support/file_size_limit.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/entity_creation.h"
#include "geometry/workgroups.h"
#include "exchange/dxf/dxf_reader.h"
#include "geometry/entity_records.h"
#include "pathdata/curves/curve_store.h"
#include "solids/exchange/import_filter.h"
#include "solids/exchange/import_kinds.h"
#include "solids/exchange/import_progress.h"
#include "solids/exchange/import_sink.h"
#include "platform/resources.h"
#include "services/res_access.h"
#include "platform/os.h"
#include "platform/quickdraw.h"
#include "platform/vecmat.h"

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// ---- A reader of the test's own ----------------------------------------------------------
struct Entity {
  std::string name;
  std::vector<std::pair<int, std::string>> groups;  // after the 0 group
  std::vector<Entity> vertices;                     // a POLYLINE's
  std::string Text(int code) const {
    for (const auto& g : groups)
      if (g.first == code) return g.second;
    return {};
  }
  bool Has(int code) const {
    for (const auto& g : groups)
      if (g.first == code) return true;
    return false;
  }
  double Real(int code) const { return std::stod(Text(code)); }
};

// Fails the test on any line not ended by CR LF, a code that is not an integer, a file that is
// not one ENTITIES section followed by EOF.
std::vector<Entity> ReadDxf(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < bytes.size()) {
    const size_t end = bytes.find("\r\n", at);
    if (end == std::string::npos) {
      ADD_FAILURE() << "a line without CR LF at byte " << at;
      return {};
    }
    const std::string line = bytes.substr(at, end - at);
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    lines.push_back(line);
    at = end + 2;
  }
  if (lines.size() % 2 != 0) {
    ADD_FAILURE() << "an odd number of lines";
    return {};
  }
  std::vector<std::pair<int, std::string>> pairs;
  for (size_t i = 0; i < lines.size(); i += 2) {
    size_t used = 0;
    const int code = std::stoi(lines[i], &used);
    EXPECT_EQ(used, lines[i].size()) << lines[i];
    pairs.emplace_back(code, lines[i + 1]);
  }
  const std::vector<std::pair<int, std::string>> head{{0, "SECTION"}, {2, "ENTITIES"}},
      tail{{0, "ENDSEC"}, {0, "EOF"}};
  if (pairs.size() < 4 || !std::equal(head.begin(), head.end(), pairs.begin()) ||
      !std::equal(tail.begin(), tail.end(), pairs.end() - 2)) {
    ADD_FAILURE() << "not one ENTITIES section and EOF";
    return {};
  }
  std::vector<Entity> out;
  Entity* polyline = nullptr;
  for (size_t i = 2; i + 2 < pairs.size(); ++i) {
    if (pairs[i].first == 0) {
      Entity e{pairs[i].second, {}, {}};
      if (e.name == "VERTEX") {
        if (!polyline) {
          ADD_FAILURE() << "a VERTEX outside a POLYLINE";
          return {};
        }
        polyline->vertices.push_back(e);
      } else if (e.name == "SEQEND") {
        if (!polyline) ADD_FAILURE() << "a SEQEND outside a POLYLINE";
        polyline = nullptr;
        out.push_back(e);
      } else {
        if (polyline) ADD_FAILURE() << e.name << " inside a POLYLINE";
        out.push_back(e);
        if (e.name == "POLYLINE") polyline = &out.back();
      }
      continue;
    }
    Entity* target = polyline && !polyline->vertices.empty() ? &polyline->vertices.back()
                                                             : (out.empty() ? nullptr : &out.back());
    if (!target) {
      ADD_FAILURE() << "a group before any entity";
      return {};
    }
    target->groups.push_back(pairs[i]);
  }
  EXPECT_EQ(polyline, nullptr) << "a POLYLINE without SEQEND";
  return out;
}

// The DXF arbitrary axis rule, as the format defines it: the entity system of extrusion N.
TPt3d OcsToWorld(const TPt3d& p, TPt3d n) {
  n.normalize();
  TPt3d ax = (std::fabs(n.x) < 1.0 / 64 && std::fabs(n.y) < 1.0 / 64)
                 ? TPt3d{n.z, 0, -n.x}    // Wy x N
                 : TPt3d{-n.y, n.x, 0};   // Wz x N
  ax.normalize();
  const TPt3d ay{n.y * ax.z - n.z * ax.y, n.z * ax.x - n.x * ax.z, n.x * ax.y - n.y * ax.x};
  return ax * p.x + ay * p.y + n * p.z;
}

class DxfWriterTest : public ExportPartTest {
 protected:
  void SetUp() override { StartPart("dxf.ekvx"); }
  int32_t Point(double x, double y, double z) {
    trPoint p{};
    p.x = x, p.y = y, p.z = z, p.cs = 1;
    return CreatePoint(wg_, p, false, false);
  }
  int32_t Line(TPt3d a, TPt3d b) {
    trLine l{};
    l.start[0] = a.x, l.start[1] = a.y, l.start[2] = a.z;
    l.end[0] = b.x, l.end[1] = b.y, l.end[2] = b.z;
    l.cs = 1;
    return CreateLine(wg_, l, false, false);
  }
  // Ends and centre in the circle's own CS; dir 1 counter-clockwise.
  int32_t Circle(TPt3d centre, double r, TPt3d start, TPt3d end, uint32_t dir, int16_t cs = 1) {
    trCircle c{};
    c.centre[0] = centre.x, c.centre[1] = centre.y, c.centre[2] = centre.z;
    c.start[0] = start.x, c.start[1] = start.y, c.start[2] = start.z;
    c.end[0] = end.x, c.end[1] = end.y, c.end[2] = end.z;
    c.radius = r;
    c.dir = dir;
    // A new circle belongs to the current CS.
    const int16_t was = GetCurCS();
    SetCurCS(cs, false);
    const int32_t slot = CreateCircle(wg_, c, false);
    SetCurCS(was, false);
    return slot;
  }
  int32_t Curve(int16_t degree, std::vector<Knot> knots, std::vector<Ctrl> ctrl, bool closed) {
    StoredSpline s;
    s.degree = degree;
    s.flags = closed ? kCurveClosed : 0;
    s.knots = std::move(knots);
    s.ctrl = std::move(ctrl);
    return CreateCurve(wg_, s);
  }
  std::string Out(const char* name) const { return dir_ + name; }
};

ExportFilterRec Filter(bool flat) {
  ExportFilterRec f;
  f.option = flat ? 1 : 0;
  return f;
}

TEST_F(DxfWriterTest, GoldenLinesOfPointLineArcAndCircle) {
  SetWGName(wg_, "WALLS", true);
  Point(1, 2, 3);
  Line({0, 0, 0}, {1, 2.5, 0});
  Circle({0, 0, 0}, 1, {0, 1, 0}, {1, 0, 0}, 0);           // clockwise from 90 to 0 degrees
  Circle({5, 5, 0}, 2, {7, 5, 0}, {7, 5, 0}, 1);           // full
  const std::string path = Out("golden.dxf");
  ExportFilterRec flat = Filter(true);
  ASSERT_TRUE(DxfExportFile(path, &flat));
  EXPECT_EQ(GetCurWG(), wg_) << "the workgroup that was current stays current";
  const char* expected[] = {
      "0", "SECTION", "2", "ENTITIES",
      "0", "POINT", "8", "WALLS", "62", "0", "10", "1.0", "20", "2.0",
      "0", "LINE", "8", "WALLS", "62", "0", "10", "0.0", "20", "0.0", "11", "1.0", "21", "2.5",
      "0", "ARC", "8", "WALLS", "62", "0", "10", "0.0", "20", "0.0", "40", "1.0", "50", "0.0",
      "51", "90.0",
      "0", "CIRCLE", "8", "WALLS", "62", "0", "10", "5.0", "20", "5.0", "40", "2.0",
      "0", "ENDSEC", "0", "EOF"};
  std::string want;
  for (const char* l : expected) want += std::string(l) + "\r\n";
  EXPECT_EQ(Slurp(path), want);
  // With Z the same entities carry their 30 groups.
  ExportFilterRec deep = Filter(false);
  ASSERT_TRUE(DxfExportFile(path, &deep));
  const std::vector<Entity> e = ReadDxf(Slurp(path));
  ASSERT_EQ(e.size(), 4u);
  EXPECT_EQ(e[0].Real(30), 3);
  EXPECT_EQ(e[1].Text(31), "0.0");
  EXPECT_FALSE(e[3].Has(210));
}

TEST_F(DxfWriterTest, CurvesBecomePolylinesOnTheCurve) {
  // y = 2x - x^2 from (0, 0) to (2, 0): a quadratic Bezier with its middle point at (1, 2).
  Curve(2, {{0, 2}, {1, 2}}, {{0, 0, 0, 1}, {1, 2, 0, 1}, {2, 0, 0, 1}}, false);
  // A closed unit square as a degree 1 curve whose last point repeats the first.
  Curve(1, {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}},
        {{0, 0, 1, 1}, {1, 0, 1, 1}, {1, 1, 1, 1}, {0, 1, 1, 1}, {0, 0, 1, 1}}, true);
  const std::string path = Out("curves.dxf");
  ExportFilterRec f = Filter(false);
  ASSERT_TRUE(DxfExportFile(path, &f));
  const std::vector<Entity> e = ReadDxf(Slurp(path));
  ASSERT_EQ(e.size(), 4u);  // two POLYLINE, each with its SEQEND
  ASSERT_EQ(e[0].name, "POLYLINE");
  EXPECT_EQ(e[0].Text(66), "1");
  EXPECT_EQ(e[0].Text(70), "0");
  ASSERT_GE(e[0].vertices.size(), 3u);
  const Entity& first = e[0].vertices.front();
  const Entity& last = e[0].vertices.back();
  EXPECT_NEAR(first.Real(10), 0, 1e-8);
  EXPECT_NEAR(last.Real(10), 2, 1e-8);
  EXPECT_NEAR(last.Real(20), 0, 1e-8);
  for (const Entity& v : e[0].vertices) {
    const double x = v.Real(10);
    EXPECT_NEAR(v.Real(20), 2 * x - x * x, 1e-7) << x;
    EXPECT_EQ(v.Text(42), "0");
    EXPECT_EQ(v.Real(30), 0);
  }
  EXPECT_EQ(e[1].name, "SEQEND");
  ASSERT_EQ(e[2].name, "POLYLINE");
  EXPECT_EQ(e[2].Text(70), "1");
  const std::vector<Entity>& sq = e[2].vertices;
  ASSERT_EQ(sq.size(), 4u) << "the closing copy of the first vertex is left out";
  const double corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(sq[i].Real(10), corners[i][0], 1e-8) << i;
    EXPECT_NEAR(sq[i].Real(20), corners[i][1], 1e-8) << i;
    EXPECT_NEAR(sq[i].Real(30), 1, 1e-8) << i;
  }
}

TEST_F(DxfWriterTest, ACircleOfAnotherCSIsWrittenInItsEntitySystem) {
  // A CS standing in the world XZ plane, shifted: its X is world X, its Y world Z.
  const struct {
    TPt3d origin, zAxis, xAxis;
  } frames[] = {{{3, -1, 2}, {0, -1, 0}, {1, 0, 0}},
                {{0.5, 0, 0}, {0.6, 0, 0.8}, {0.8, 0, -0.6}},
                {{1, 2, 3}, {0, 0, 1}, {0, 1, 0}}};
  for (const auto& fr : frames) {
    trMatrix m;
    MatrixFromAxes(m, fr.zAxis, &fr.xAxis, &fr.origin);
    const int16_t cs = NewCSFromMatrix(m, 1, "tilted");
    ASSERT_GT(cs, 1);
    // An arc in the CS: centre (1, 2, 0.5), radius 1, counter-clockwise from local 0 to 90.
    const TPt3d centre{1, 2, 0.5}, start{2, 2, 0.5}, end{1, 3, 0.5};
    const int32_t slot = Circle(centre, 1, start, end, 1, cs);
    ASSERT_GT(slot, 0);
    const std::string path = Out("ocs.dxf");
    ExportFilterRec f = Filter(false);
    f.points = f.lines = f.curves = 0;
    ASSERT_TRUE(DxfExportFile(path, &f));
    const std::vector<Entity> e = ReadDxf(Slurp(path));
    ASSERT_EQ(e.size(), 1u);
    const Entity& arc = e[0];
    ASSERT_EQ(arc.name, "ARC") << Slurp(path);
    // Written in world coordinates: an extrusion only for a frame whose Z is not world Z.
    const bool tilted = fr.zAxis.z < 1;
    ASSERT_EQ(arc.Has(210), tilted) << Slurp(path);
    const TPt3d n = tilted ? TPt3d{arc.Real(210), arc.Real(220), arc.Real(230)} : TPt3d{0, 0, 1};
    EXPECT_NEAR(n.x, fr.zAxis.x, 1e-9);
    EXPECT_NEAR(n.y, fr.zAxis.y, 1e-9);
    EXPECT_NEAR(n.z, fr.zAxis.z, 1e-9);
    // The world positions, by hand from the frame: origin + x X + y Y + z Z.
    const TPt3d yAxis{fr.zAxis.y * fr.xAxis.z - fr.zAxis.z * fr.xAxis.y,
                      fr.zAxis.z * fr.xAxis.x - fr.zAxis.x * fr.xAxis.z,
                      fr.zAxis.x * fr.xAxis.y - fr.zAxis.y * fr.xAxis.x};
    auto world = [&](const TPt3d& p) { return fr.origin + fr.xAxis * p.x + yAxis * p.y + fr.zAxis * p.z; };
    const TPt3d c = OcsToWorld({arc.Real(10), arc.Real(20), arc.Real(30)}, n);
    const TPt3d wc = world(centre);
    EXPECT_NEAR(c.x, wc.x, 1e-7);
    EXPECT_NEAR(c.y, wc.y, 1e-7);
    EXPECT_NEAR(c.z, wc.z, 1e-7);
    const double r = arc.Real(40);
    const double pi = std::acos(-1.0);
    const double a0 = arc.Real(50) * pi / 180, a1 = arc.Real(51) * pi / 180;
    const TPt3d ocsC{arc.Real(10), arc.Real(20), arc.Real(30)};
    const TPt3d s = OcsToWorld(ocsC + TPt3d{r * std::cos(a0), r * std::sin(a0), 0}, n);
    const TPt3d t = OcsToWorld(ocsC + TPt3d{r * std::cos(a1), r * std::sin(a1), 0}, n);
    const TPt3d ws = world(start), we = world(end);
    EXPECT_NEAR((s - ws).length(), 0, 1e-7);
    EXPECT_NEAR((t - we).length(), 0, 1e-7);
    // Out of the next round's file: a deleted circle is not written.
    trCircle rec{};
    ASSERT_TRUE(GetCircleRecord(slot, false, rec));
    rec.status = 2;
    ASSERT_TRUE(PutCircleRecord(slot, false, rec));
  }
}

TEST_F(DxfWriterTest, NothingSwitchedOnMakesNoFile) {
  Line({0, 0, 0}, {1, 1, 0});
  const std::string path = Out("none.dxf");
  ExportFilterRec f{0, 0, 0, 0, 1, 1, 0};  // the solids switch is no DXF entity
  EXPECT_FALSE(DxfExportFile(path, &f));
  EXPECT_FALSE(std::filesystem::exists(path));
  ExportFilterRec g{1, 0, 0, 0, 0, 1, 0};  // points only, and there are none
  EXPECT_FALSE(DxfExportFile(path, &g));
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_TRUE(OSKMessageBoxLog().empty());
}

TEST_F(DxfWriterTest, AnExportThatRunsOutOfRoomLeavesTheOlderFile) {
  for (int i = 0; i < 400; ++i) Line({0, double(i), 0}, {1, double(i), 0});
  const std::string path = Out("full.dxf");
  const std::string older(100, 'o');
  {
    std::ofstream out(path, std::ios::binary);
    out << older;
  }
  ExportFilterRec f = Filter(false);
  bool ok;
  {
    const FileSizeLimit full(4096);
    ok = DxfExportFile(path, &f);
  }
  EXPECT_FALSE(ok);
  EXPECT_EQ(Slurp(path), older);
  ASSERT_EQ(OSKMessageBoxLog().size(), 1u);
  EXPECT_NE(OSKMessageBoxLog()[0].text.find(path), std::string::npos);
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir_)) {
    if (e.path().filename().string().rfind("full.dxf", 0) == 0) ++entries;
  }
  EXPECT_EQ(entries, 1) << "no temporary file is left";
}

// What Debian's ezdxf makes of a file: its audit and the model space in world coordinates.
struct EzdxfRead {
  int audit = -1;
  std::vector<std::vector<double>> points, lines, arcs, circles;
  std::vector<std::pair<bool, std::vector<TPt3d>>> polylines;
  std::vector<int> polylineDims;  // 2 or 3
  std::vector<std::string> others;
};

EzdxfRead ReadWithEzdxf(const std::string& path) {
  EzdxfRead r;
  const char* data = std::getenv("KV_TEST_DATA");
  const std::string cmd = "/usr/bin/python3 " + std::string(data ? data : "exchange/tests/data") +
                          "/dxf_dump.py '" + path + "' 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[1024];
  while (std::fgets(buf, sizeof buf, p)) {
    std::istringstream in(buf);
    std::string what;
    in >> what;
    if (what == "audit") {
      in >> r.audit;
      continue;
    }
    if (what == "OTHER" || what == "unreadable") {
      r.others.push_back(buf);
      continue;
    }
    std::vector<double> v;
    for (double x; in >> x;) v.push_back(x);
    if (what == "POINT") r.points.push_back(v);
    if (what == "LINE") r.lines.push_back(v);
    if (what == "ARC") r.arcs.push_back(v);
    if (what == "CIRCLE") r.circles.push_back(v);
    if (what == "POLYLINE" && !v.empty()) {
      r.polylines.push_back({v[0] != 0, {}});
      r.polylineDims.push_back(v.size() > 2 ? int(v[2]) : 0);
    }
    if (what == "VERTEX" && v.size() == 3 && !r.polylines.empty()) r.polylines.back().second.push_back({v[0], v[1], v[2]});
  }
  pclose(p);
  return r;
}

void ExpectAt(const std::vector<double>& v, size_t at, TPt3d p, const char* what) {
  ASSERT_GE(v.size(), at + 3) << what;
  EXPECT_NEAR(v[at], p.x, 1e-8) << what;
  EXPECT_NEAR(v[at + 1], p.y, 1e-8) << what;
  EXPECT_NEAR(v[at + 2], p.z, 1e-8) << what;
}

TEST_F(DxfWriterTest, EzdxfReadsTheFileWithoutFaultAndFindsOurCoordinates) {
  // A CS whose X is world X and whose Y is world Z, moved to (3, -1, 2).
  trMatrix m;
  const TPt3d zAxis{0, -1, 0}, xAxis{1, 0, 0}, origin{3, -1, 2};
  MatrixFromAxes(m, zAxis, &xAxis, &origin);
  const int16_t cs = NewCSFromMatrix(m, 1, "standing");
  ASSERT_GT(cs, 1);
  SetWGName(wg_, "WALLS", true);
  Point(1, 2, 3);
  Line({0, 0, 0}, {1, 2.5, 4});
  Circle({0, 0, 0}, 1, {0, 1, 0}, {1, 0, 0}, 0);  // clockwise from 90 to 0 degrees
  Circle({5, 5, 1}, 2, {7, 5, 1}, {7, 5, 1}, 1);  // full
  Circle({1, 2, 0.5}, 1, {2, 2, 0.5}, {1, 3, 0.5}, 1, cs);
  Curve(2, {{0, 2}, {1, 2}}, {{0, 0, 0, 1}, {1, 2, 0, 1}, {2, 0, 0, 1}}, false);  // y = 2x - x^2
  Curve(1, {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}},
        {{0, 0, 1, 1}, {1, 0, 1, 1}, {1, 1, 1, 1}, {0, 1, 1, 1}, {0, 0, 1, 1}}, true);
  const std::string path = Out("ezdxf.dxf");
  ExportFilterRec f = Filter(false);
  ASSERT_TRUE(DxfExportFile(path, &f));
  const EzdxfRead r = ReadWithEzdxf(path);
  ASSERT_EQ(r.audit, 0) << "read and audited without an error";
  EXPECT_TRUE(r.others.empty()) << r.others.front();
  ASSERT_EQ(r.points.size(), 1u);
  ExpectAt(r.points[0], 0, {1, 2, 3}, "point");
  ASSERT_EQ(r.lines.size(), 1u);
  ExpectAt(r.lines[0], 0, {0, 0, 0}, "line start");
  ExpectAt(r.lines[0], 3, {1, 2.5, 4}, "line end");
  ASSERT_EQ(r.circles.size(), 1u);
  ExpectAt(r.circles[0], 0, {5, 5, 1}, "circle centre");
  EXPECT_NEAR(r.circles[0][3], 2, 1e-8);
  // Arcs counter-clockwise about their normal: the clockwise one from (1, 0) to (0, 1); the
  // standing CS's from its local (2, 2, 0.5) to (1, 3, 0.5), by hand origin + x X + y Y + z Z.
  ASSERT_EQ(r.arcs.size(), 2u);
  ExpectAt(r.arcs[0], 0, {0, 0, 0}, "arc centre");
  ExpectAt(r.arcs[0], 4, {1, 0, 0}, "arc start");
  ExpectAt(r.arcs[0], 7, {0, 1, 0}, "arc end");
  const TPt3d yAxis{0, 0, 1};  // Z x X
  auto world = [&](TPt3d p) { return origin + xAxis * p.x + yAxis * p.y + zAxis * p.z; };
  ExpectAt(r.arcs[1], 0, world({1, 2, 0.5}), "tilted centre");
  EXPECT_NEAR(r.arcs[1][3], 1, 1e-8);
  ExpectAt(r.arcs[1], 4, world({2, 2, 0.5}), "tilted start");
  ExpectAt(r.arcs[1], 7, world({1, 3, 0.5}), "tilted end");
  ASSERT_EQ(r.polylines.size(), 2u);
  EXPECT_FALSE(r.polylines[0].first);
  ASSERT_GE(r.polylines[0].second.size(), 3u);
  for (const TPt3d& v : r.polylines[0].second) EXPECT_NEAR(v.y, 2 * v.x - v.x * v.x, 1e-7) << v.x;
  EXPECT_NEAR(r.polylines[0].second.back().x, 2, 1e-8);
  EXPECT_TRUE(r.polylines[1].first);
  const TPt3d corners[4] = {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  ASSERT_EQ(r.polylines[1].second.size(), 4u);
  for (size_t i = 0; i < 4; ++i)
    EXPECT_NEAR((r.polylines[1].second[i] - corners[i]).length(), 0, 1e-8) << i;
}

// A mirrored (left-handed) CS, as a mirrored INSERT makes: its arcs go out in world coordinates
// with the extrusion that turns them the right way (ezdxf finds them where they are), and a
// curve that rises goes out as a 3-D polyline with every z.
TEST_F(DxfWriterTest, MirroredArcsAndRisingCurvesComeOutWhereTheyAre) {
  trMatrix m;
  m.m[1][1] = -1;  // X world X, Y world -Y, Z world Z
  m.m[0][3] = 1;
  ClassifyMatrix(m);
  const int16_t cs = NewCSFromMatrix(m, 1, "mirrored");
  ASSERT_GT(cs, 1);
  // Centre (1, -6) of the CS is world (2, 6); counter-clockwise in the CS from local 0 to 90
  // degrees: world (3, 6) to (2, 5), which is clockwise seen from +Z.
  Circle({1, -6, 0}, 1, {2, -6, 0}, {1, -5, 0}, 1, cs);
  Circle({1, -6, 0}, 3, {4, -6, 0}, {4, -6, 0}, 1, cs);  // full
  Curve(2, {{0, 2}, {1, 2}}, {{0, 0, 0, 1}, {1, 2, 1, 1}, {2, 0, 2, 1}}, false);
  const std::string path = Out("mirrored.dxf");
  ExportFilterRec f = Filter(false);
  ASSERT_TRUE(DxfExportFile(path, &f));
  const EzdxfRead r = ReadWithEzdxf(path);
  ASSERT_EQ(r.audit, 0);
  ASSERT_EQ(r.arcs.size(), 1u) << Slurp(path);
  const std::vector<double>& a = r.arcs[0];
  ASSERT_EQ(a.size(), 13u);
  ExpectAt(a, 0, {2, 6, 0}, "mirrored arc centre");
  EXPECT_NEAR(a[3], 1, 1e-8);
  const TPt3d c{a[0], a[1], a[2]}, s{a[4], a[5], a[6]}, e{a[7], a[8], a[9]}, n{a[10], a[11], a[12]};
  const TPt3d want0{3, 6, 0}, want1{2, 5, 0};
  EXPECT_TRUE(((s - want0).length() < 1e-8 && (e - want1).length() < 1e-8) ||
              ((s - want1).length() < 1e-8 && (e - want0).length() < 1e-8))
      << s.x << " " << s.y << " / " << e.x << " " << e.y;
  // The quarter from start to end, counter-clockwise about the extrusion: (3, 6) comes first
  // when the extrusion is -Z, (2, 5) when it is +Z; either way the short way round.
  const TPt3d u = s - c, v = e - c;
  const TPt3d cross{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
  EXPECT_GT(cross.x * n.x + cross.y * n.y + cross.z * n.z, 0.5);
  ASSERT_EQ(r.circles.size(), 1u);
  ExpectAt(r.circles[0], 0, {2, 6, 0}, "mirrored circle centre");
  ASSERT_EQ(r.polylines.size(), 1u);
  EXPECT_EQ(r.polylineDims[0], 3);
  const std::vector<TPt3d>& pts = r.polylines[0].second;
  ASSERT_GE(pts.size(), 3u);
  EXPECT_NEAR((pts.front() - TPt3d{0, 0, 0}).length(), 0, 1e-8);
  EXPECT_NEAR((pts.back() - TPt3d{2, 0, 2}).length(), 0, 1e-8);
  // On the curve: x = 2t, y = 4t(1 - t), z = 2t.
  for (const TPt3d& p : pts) {
    EXPECT_NEAR(p.z, p.x, 1e-7);
    EXPECT_NEAR(p.y, 2 * p.x - p.x * p.x, 1e-7);
  }
}

// Through the program's own DXF import: the same kinds, counts and coordinates within the
// file's eight decimals, in a workgroup named after the layer that goes out on that layer again.
TEST_F(DxfWriterTest, TheProgramsOwnImportReadsTheFileBackAsWritten) {
  SetWGName(wg_, "WALLS", true);
  Point(1.25, -2, 3);
  Line({0, 0, 0}, {1, 2.5, -4});
  Circle({0, 0, 0}, 1, {0, 1, 0}, {1, 0, 0}, 0);        // clockwise from 90 to 0 degrees
  Circle({5, 5, 1}, 2, {7, 5, 1}, {7, 5, 1}, 1);        // full
  const std::string path = Out("round.dxf");
  ExportFilterRec f = Filter(false);
  ASSERT_TRUE(DxfExportFile(path, &f));
  ClearImportPlacementLists();
  ResetImportScale();
  SetImportIntoNewPart(false);
  const ImportFilter saved = ImportPlacementFilter();
  ImportPlacementFilter() = DefaultImportFilter();
  ImportPlacementFilter().EndPointMode = 0;
  ImportPlacementFilter().ImportPoints = 1;
  ImportPlacementFilter().WriteErrorLog = 0;
  const int16_t before = GetWGListCount();
  ASSERT_EQ(DxfImportFile(path.c_str(), "round.dxf", nullptr, nullptr), 1);
  ImportPlacementFilter() = saved;
  ASSERT_EQ(GetWGListCount(), before + 1) << "one layer, one workgroup";
  const int16_t wg = GetWGListEntry(before + 1);
  EXPECT_EQ(DxfLayerName(wg), "WALLS") << GetWGNameString(wg, true, false);
  const int16_t keep = GetCurWG();
  SetCurWG(wg);
  std::vector<trPoint> points;
  std::vector<trLine> lines;
  std::vector<trCircle> arcs;
  for (int32_t i = 1; i <= GetPointCount(false); ++i) {
    trPoint p;
    if (GetPointRecord(i, false, p) && !IsDeletedStatus(p.status)) points.push_back(p);
  }
  for (int32_t i = 1; i <= GetLineCount(false); ++i) {
    trLine l;
    if (GetLineRecord(i, false, l) && !IsDeletedStatus(l.status)) lines.push_back(l);
  }
  for (int32_t i = 1; i <= GetCircleCount(false); ++i) {
    trCircle c;
    if (GetCircleRecord(i, false, c) && !IsDeletedStatus(c.status)) arcs.push_back(c);
  }
  SetCurWG(keep);
  const double tol = 1e-8;
  ASSERT_EQ(points.size(), 1u);
  EXPECT_NEAR(points[0].x, 1.25, tol);
  EXPECT_NEAR(points[0].y, -2, tol);
  EXPECT_NEAR(points[0].z, 3, tol);
  ASSERT_EQ(lines.size(), 1u);
  const double ends[6] = {0, 0, 0, 1, 2.5, -4};
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(lines[0].start[k], ends[k], tol) << k;
    EXPECT_NEAR(lines[0].end[k], ends[3 + k], tol) << k;
  }
  ASSERT_EQ(arcs.size(), 2u);
  for (const trCircle& c : arcs) {
    const bool full = c.radius > 1.5;
    EXPECT_NEAR(c.centre[0], full ? 5 : 0, tol);
    EXPECT_NEAR(c.centre[1], full ? 5 : 0, tol);
    EXPECT_NEAR(c.centre[2], full ? 1 : 0, tol);
    EXPECT_NEAR(c.radius, full ? 2 : 1, tol);
    if (full) continue;
    // The quarter between (1, 0) and (0, 1), counter-clockwise from (1, 0) as the file has it.
    const bool ccw = c.dir == 1;
    EXPECT_NEAR(c.start[0], ccw ? 1 : 0, tol);
    EXPECT_NEAR(c.start[1], ccw ? 0 : 1, tol);
    EXPECT_NEAR(c.end[0], ccw ? 0 : 1, tol);
    EXPECT_NEAR(c.end[1], ccw ? 1 : 0, tol);
  }
}

// The export shows its progress in the import status window of the exchange file: entered in
// the shell's table while it is open, its line count at the lines written when it goes.
struct StatusWindowSeen {
  int opened = 0, closed = 0;
  std::string linesAtClose;
};
StatusWindowSeen gStatus;

TEST_F(DxfWriterTest, TheExportShowsItsProgressInTheImportStatusWindow) {
  const int16_t keep = CurResFile();
  const int16_t savedExchange = refnums.exchangeRefNum;
  const int16_t exchange = openresfile(KV_EXCHANGE_FILE, fsRdPerm);
  ASSERT_GT(exchange, 0) << KV_EXCHANGE_FILE;
  refnums.exchangeRefNum = exchange;
  UseResFile(keep);
  gStatus = {};
  SetImportProgressWindowHooks({[](int16_t number, WindowPtr, int16_t dialogId, int16_t) {
                                  gStatus.opened += number == kImportProgressWindow && dialogId == kImportProgressDialogId;
                                },
                                [](int16_t number) {
                                  gStatus.closed += number == kImportProgressWindow;
                                  gStatus.linesAtClose = ImportProgressItemText(kProgressLines);
                                }});
  for (int i = 0; i < 3; ++i) Line({0, double(i), 0}, {1, double(i), 0});
  Point(0, 0, 0);
  ExportFilterRec f = Filter(false);
  const bool written = DxfExportFile(Out("progress.dxf"), &f);
  SetImportProgressWindowHooks({});
  refnums.exchangeRefNum = savedExchange;
  CloseResFile(exchange);
  EXPECT_TRUE(written);
  EXPECT_EQ(gStatus.opened, 1);
  EXPECT_EQ(gStatus.closed, 1);
  EXPECT_EQ(gStatus.linesAtClose, "3");
  EXPECT_FALSE(IsImportProgressOpen());
  EXPECT_EQ(GetImportCounters().points, 1);
}

TEST(DxfLayerNames, TheReadersLayerPrefixGivesBackTheLayer) {
  const struct {
    const char* name;
    const char* prefix;
    const char* layer;
  } cases[] = {{"Layer 'WALLS'", "Layer ", "WALLS"},
               {"Layer 'WALLS", "Layer ", "WALLS"},
               {"Part 'A' of Layer 'DOORS' (2)", "Layer ", "DOORS"},
               {"WALLS", "Layer ", "WALLS"},
               {"Layer 'WALLS'", "", "Layer 'WALLS'"},
               {"'WALLS'", "", "WALLS"},  // the import's name when the prefix text is empty
               {"'WALLS", "", "'WALLS"},
               {"Layer ", "Layer ", ""}};
  for (const auto& c : cases) EXPECT_EQ(DxfLayerNameFrom(c.name, c.prefix), c.layer) << c.name;
}

}  // namespace
