// The shape spreadsheet typed end to end: the built program plays a script in a private home that
// makes a new inch part, shows the geometry palette (the actions palette's item 2), turns on its
// spreadsheet switch (item 9) and types a 4 x 3 rectangle into window 7 by clicks on its cells and
// keys: row 0 the left edge by its end point (0, 0) and the angle 90, line rows to the end points
// (4, 0) and (4, 3) (each from the point the row before ends at, so the remembered angle gives way
// to the end point typed over it) with a fillet row of radius 0.5 between them (control-3), the
// top edge by its angle 180, and a closing row (control-6), which meets the top edge with row 0's
// left edge. The part is saved with SAVE_AS and the program
// exits with 0.
//
// The oracle is the rectangle worked by hand: the fillet at the corner (4, 0) meets the bottom
// side at (3.5, 0) and the right side at (4, 0.5) about the centre (3.5, 0.5), counter-clockwise;
// the other corners are (4, 3), (0, 3) and (0, 0). The saved part is read back through the
// workgroup reader: four lines and one arc joined end to end into one closed chain, each carrying
// the memo of the row it came from.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/tests/program_run.h"
#include "geometry/entity_access.h"
#include "geometry/entity_records.h"
#include "geometry/georef.h"
#include "geometry/workgroups.h"
#include "platform/resources.h"
#include "services/res_access.h"
#include "ui/spreadsheet/spread_rows.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSheetWindow = 7;
constexpr int kControl = 0x1000;

std::string Click(int window, int h, int v) {
  const std::string at = std::to_string(window) + " " + std::to_string(h) + " " + std::to_string(v) + " 0 0\n";
  return "MOUSE_DOWN " + at + "MOUSE_UP " + at;
}

// The centre of a cell of window 7: rows of 20 pixels, columns of 65.
std::string ClickCell(int row, int col) { return Click(kSheetWindow, col * 65 + 32, row * 20 + 10); }

std::string Keys(const std::string& keys, int modifiers = 0) {
  std::string out;
  for (char c : keys)
    out += "KEY_DOWN " + std::to_string(int(uint8_t(c))) + " " + std::to_string(modifiers) + "\n";
  return out;
}

// A line row: its end point typed from the end point's X, then its angle (a Tab and a Backspace
// for an empty angle cell, nothing to leave the cell as it is), then Return. A cell the editor
// enters has its text selected, so the typing replaces it.
std::string LineRow(int row, const std::string& x, const std::string& y, const char* angle) {
  std::string s = ClickCell(row, 1) + Keys(x + "\t" + y);
  if (angle) s += Keys(std::string("\t") + (*angle ? angle : "\b"));
  return s + Keys("\r");
}

// The saved part opened with the workgroup reader; the test process keeps no part afterwards.
struct OpenedPart {
  explicit OpenedPart(const std::string& path) : saved(refnums), savedFile(CurResFile()) {
    ref = openresfile(path.c_str(), fsRdPerm);
    if (ref <= 0) return;
    refnums.docRefNum = ref;
    UseResFile(ref);
    loaded = LoadWorkgroupTable();
  }
  ~OpenedPart() {
    if (loaded) ReleaseWGTable();
    if (ref > 0) CloseResFile(ref);
    refnums = saved;
    UseResFile(savedFile);
  }
  RefNums saved;
  int16_t savedFile;
  int16_t ref = -1;
  bool loaded = false;
};

struct P2 {
  double x, y;
};
bool Near(P2 a, P2 b) { return std::hypot(a.x - b.x, a.y - b.y) < 1e-6; }
std::string Text(P2 p) { return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")"; }

struct Piece {
  GeoRef ref;
  P2 start, end;
  SpreadMemo memo;
};

class SpreadRectangleRun : public ::testing::Test {
 protected:
  void SetUp() override {
    const programrun::PrivateHome fresh = programrun::MakePrivateHome("kv-sheet-rect");
    ASSERT_FALSE(fresh.root.empty());
    root_ = fresh.root;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  std::string root_;
};

TEST_F(SpreadRectangleRun, ARectangleWithAFilletedCornerTypedIntoTheSheetIsSavedAsOneClosedChain) {
  const std::string saved = root_ + "rectangle.ekvx";
  std::string script = "@CMD ERR_LOG \"" + root_ + "qa.txt\"\n";
  script += "NEW_FILE \"" + root_ + "new.ekvx\"\n";
  script += Click(2, 15, 40);   // the actions palette's geometry palette item
  script += Click(10, 66, 66);  // the geometry palette's spreadsheet switch
  script += LineRow(0, "0", "0", "90");
  script += LineRow(1, "4", "0", nullptr);
  script += Keys("3", kControl) + ClickCell(2, 3) + Keys("0.5\r");
  script += LineRow(3, "4", "3", nullptr);
  // The top edge by its angle alone: the closing row joins a line, not a point.
  script += ClickCell(4, 3) + Keys("180\r");
  script += Keys("6", kControl) + Keys("\r");
  script += "@CMD DUMP_GEOM_COUNTS\n";
  script += "SAVE_AS \"" + saved + "\"\n";
  script += "@CMD ERR_END\n@CMD EXIT\n";
  std::ofstream(root_ + "script.txt") << script;
  const programrun::ProgramRun run = programrun::RunProgram(
      KV_PROGRAM_BINARY, {"-s", root_ + "script.txt"}, programrun::PrivateHomeAt(root_), {}, std::chrono::minutes(2));
  ASSERT_FALSE(run.timedOut);
  const std::string qa = programrun::ReadText(root_ + "qa.txt");
  ASSERT_EQ(run.exitCode, 0) << run.output << qa;
  ASSERT_TRUE(fs::exists(saved)) << run.output << qa;
  EXPECT_EQ(qa.find("has no open window"), std::string::npos) << qa;

  OpenedPart part(saved);
  ASSERT_GT(part.ref, 0);
  ASSERT_TRUE(part.loaded);
  std::vector<Piece> lines, arcs;
  for (int32_t slot = 1; slot <= GetGeoSlotCount(kGeoLine); ++slot) {
    const GeoRef ref = MakeGeoRef(slot, kGeoLine);
    if (!IsValidGeo(ref)) continue;
    // A joined line runs between its points.
    trLine ends{};
    ASSERT_TRUE(GetLineInCS(slot, GetGeoCS(ref), true, ends));
    trLine rec{};
    ASSERT_TRUE(GetLineRecord(slot, false, rec));
    lines.push_back({ref, {ends.start[0], ends.start[1]}, {ends.end[0], ends.end[1]}, ReadLineMemo(rec)});
  }
  double centre[3] = {0, 0, 0};
  double radius = 0;
  uint32_t dir = 0;
  for (int32_t slot = 1; slot <= GetGeoSlotCount(kGeoCircle); ++slot) {
    const GeoRef ref = MakeGeoRef(slot, kGeoCircle);
    if (!IsValidGeo(ref)) continue;
    double s[3], e[3];
    ASSERT_TRUE(GetGeoStartInCS(ref, GetGeoCS(ref), s) && GetGeoEndInCS(ref, GetGeoCS(ref), e));
    ASSERT_TRUE(GetCircleCenterInCS(ref, GetGeoCS(ref), centre));
    trCircle rec{};
    ASSERT_TRUE(GetCircleRecord(slot, false, rec));
    radius = GetGeoRadius(ref);
    dir = rec.dir;
    arcs.push_back({ref, {s[0], s[1]}, {e[0], e[1]}, ReadCircleMemo(rec)});
  }
  ASSERT_EQ(lines.size(), 4u) << qa;
  ASSERT_EQ(arcs.size(), 1u) << qa;
  EXPECT_NEAR(radius, 0.5, 1e-9);
  EXPECT_NEAR(centre[0], 3.5, 1e-9);
  EXPECT_NEAR(centre[1], 0.5, 1e-9);
  EXPECT_EQ(dir, 1u);  // counter-clockwise, the way the rectangle is walked

  // The chain in the rows' order, each piece from the previous one's end: the hand-worked ends
  // and the row each piece's memo names.
  struct Expected {
    bool arc;
    P2 start, end;
    int16_t row;
    int32_t born;
  } chain[] = {
      {false, {0, 0}, {3.5, 0}, 1, eGEline}, {true, {3.5, 0}, {4, 0.5}, 2, eGEfill},
      {false, {4, 0.5}, {4, 3}, 3, eGEline}, {false, {4, 3}, {0, 3}, 4, eGEline},
      {false, {0, 3}, {0, 0}, 0, eGE1line},
  };
  std::vector<bool> used(lines.size(), false);
  for (const Expected& want : chain) {
    const Piece* found = nullptr;
    if (want.arc) {
      found = &arcs[0];
    } else {
      for (size_t k = 0; k < lines.size(); ++k)
        if (!used[k] && Near(lines[k].start, want.start) && Near(lines[k].end, want.end)) {
          used[k] = true;
          found = &lines[k];
        }
    }
    ASSERT_NE(found, nullptr) << "no piece from " << Text(want.start) << " to " << Text(want.end);
    EXPECT_TRUE(Near(found->start, want.start) && Near(found->end, want.end))
        << Text(found->start) << " " << Text(found->end) << " row " << want.row;
    EXPECT_EQ(found->memo.bornStatus, want.born) << "row " << want.row;
    EXPECT_EQ(found->memo.row, want.row);
  }
  // Joined end to end: every line's ends are joined to point entities (a closed chain has no
  // free end).
  for (const Piece& p : lines) {
    EXPECT_TRUE(IsValidGeo(GetGeoConnect(p.ref, 1))) << "line " << p.ref.slot;
    EXPECT_TRUE(IsValidGeo(GetGeoConnect(p.ref, 2))) << "line " << p.ref.slot;
  }
  // The line rows' memos keep the typed end points, row 0's its angle.
  const struct {
    int16_t row;
    double epth, eptv;
  } typed[] = {{0, 0, 0}, {1, 4, 0}, {3, 4, 3}};
  for (const auto& t : typed) {
    const Piece* p = nullptr;
    for (const Piece& q : lines)
      if (q.memo.row == t.row) p = &q;
    ASSERT_NE(p, nullptr) << "row " << t.row;
    EXPECT_NEAR(p->memo.epth, t.epth, 1e-9) << "row " << t.row;
    EXPECT_NEAR(p->memo.eptv, t.eptv, 1e-9) << "row " << t.row;
    if (t.row == 0) EXPECT_NEAR(p->memo.angle, 90, 1e-9);
  }
  for (const Piece& q : lines)
    if (q.memo.row == 4) EXPECT_NEAR(q.memo.angle, 180, 1e-9);
}

// The demo part's rows, an edit and the Edit menu: the program opens samples/demo-mill.ekvx,
// turns the sheet on and types row 0 by its end point (6, 0) and the angle 0, a line row to the
// end point (8, 0) and a counter-clockwise arc row (control-5) to (10, 2) of radius 2, then
// changes the arc row's radius to 3 and Returns. Edit > Undo (menu 3 item 1), and in the second
// run Undo then Redo (item 2), come before the row dump (diagnostics item 15) and SAVE_AS. The
// oracle: a chord of 2 sqrt 2 under radius r has its centre on the chord's bisector at
// sqrt(r^2 - 2) from the chord's middle (9, 1), left of the way from (8, 0) to (10, 2) for the
// counter-clockwise short arc.
struct ArcFound {
  int count = 0;
  double radius = 0, cx = 0, cy = 0;
};

// The arcs of the saved part through both ends of the chord: their circles pass through (x0, y0)
// and (x1, y1). The arc's own end is not read from its record, which keeps the circle tool's end
// while the arc's end is not joined to a point.
ArcFound ArcsThrough(const std::string& path, double x0, double y0, double x1, double y1) {
  ArcFound out;
  OpenedPart part(path);
  if (part.ref <= 0 || !part.loaded) return out;
  for (int32_t slot = 1; slot <= GetGeoSlotCount(kGeoCircle); ++slot) {
    const GeoRef ref = MakeGeoRef(slot, kGeoCircle);
    if (!IsValidGeo(ref)) continue;
    double c[3];
    if (!GetCircleCenterInCS(ref, GetGeoCS(ref), c)) continue;
    const double r = GetGeoRadius(ref);
    if (std::fabs(std::hypot(c[0] - x0, c[1] - y0) - r) > 1e-6 || std::fabs(std::hypot(c[0] - x1, c[1] - y1) - r) > 1e-6)
      continue;
    ++out.count;
    out.radius = r;
    out.cx = c[0];
    out.cy = c[1];
  }
  return out;
}

// The radius the dump's row 2 header shows ("row # = 2, <label>, CCW, rad = <r> ---").
double DumpedRadiusOfRow2(const std::string& dump) {
  const std::string key = "row # = 2,";
  const size_t at = dump.find(key);
  if (at == std::string::npos) return -1;
  const size_t rad = dump.find("rad =", at);
  const size_t eol = dump.find('\n', at);
  if (rad == std::string::npos || rad > eol) return -1;
  return std::stod(dump.substr(rad + 5, eol - rad - 5));
}

TEST_F(SpreadRectangleRun, UndoAndRedoOfAnArcRowsRadiusChangeReachTheSavedPartAndTheRow) {
  struct Case {
    bool redo;
    double radius;
  } cases[] = {{false, 2}, {true, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.redo ? "redo" : "undo");
    const std::string copy = root_ + (c.redo ? "redo.ekvx" : "undo.ekvx");
    std::error_code ec;
    // The program runs in its folder of the private home, where the row dump is written.
    const std::string dumpFile = programrun::PrivateHomeAt(root_).config + "/korvanex/GEdump.txt";
    fs::remove(dumpFile, ec);
    std::string script = "@CMD ERR_LOG \"" + root_ + "qa.txt\"\n";
    script += "MOVE_WINDOW 12 900 700\n";
    script += "OPEN_FILE \"samples/demo-mill.ekvx\"\n";
    script += Click(2, 15, 40);
    script += Click(10, 66, 66);
    script += LineRow(0, "6", "0", "0");
    script += LineRow(1, "8", "0", nullptr);
    script += Keys("5", kControl) + ClickCell(2, 1) + Keys("10\t2\t2\r");
    script += ClickCell(2, 3) + Keys("\b\b\b\b") + Keys("3\r");
    script += "MENU_SELECT " + std::to_string(3 * 65536 + 1) + " 0\n";
    if (c.redo) script += "MENU_SELECT " + std::to_string(3 * 65536 + 2) + " 0\n";
    script += "MENU_SELECT " + std::to_string((138 << 16) | 15) + " 0\n";
    script += "SAVE_AS \"" + copy + "\"\n";
    script += "@CMD ERR_END\n@CMD NO_SAVE_CLOSE\n@CMD EXIT\n";
    std::ofstream(root_ + "script.txt") << script;
    const programrun::ProgramRun run = programrun::RunProgram(
        KV_PROGRAM_BINARY, {"-s", root_ + "script.txt"}, programrun::PrivateHomeAt(root_), {}, std::chrono::minutes(2));
    ASSERT_FALSE(run.timedOut);
    const std::string qa = programrun::ReadText(root_ + "qa.txt");
    ASSERT_EQ(run.exitCode, 0) << run.output << qa;
    ASSERT_TRUE(fs::exists(copy)) << run.output << qa;
    const ArcFound arc = ArcsThrough(copy, 8, 0, 10, 2);
    ASSERT_EQ(arc.count, 1) << qa;
    EXPECT_NEAR(arc.radius, c.radius, 1e-9);
    // Left of the chord's direction (1, 1) / sqrt 2 is (-1, 1) / sqrt 2.
    const double d = std::sqrt(c.radius * c.radius - 2) / std::sqrt(2.0);
    EXPECT_NEAR(arc.cx, 9 - d, 1e-9);
    EXPECT_NEAR(arc.cy, 1 + d, 1e-9);
    const std::string dump = programrun::ReadText(dumpFile);
    EXPECT_NEAR(DumpedRadiusOfRow2(dump), c.radius, 1e-5) << dump;
  }
}

}  // namespace
