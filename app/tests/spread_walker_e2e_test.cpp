// The shape spreadsheet end to end: the built program plays a script in a private home that makes
// a new part, shows the geometry palette (the actions palette's item 2), turns on its spreadsheet
// switch (item 9), types one line row by its keys (the line point 1, 2, the end point 4, 6, the
// angle the row starts with taken out) and Return, dumps the geometry counts into the QA log and
// exports the part as DXF. Debian's ezdxf reads the file: one line from (1, 2) to (4, 6), with
// the row's end point at its end.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/tests/dxf_entities.h"
#include "app/tests/program_run.h"

namespace {

namespace fs = std::filesystem;

// Item centres in their windows' coordinates: the actions palette's item 2 {30, 5, 50, 25} and
// the geometry palette's item 9 {54, 54, 78, 78}.
std::string Click(int window, int h, int v) {
  const std::string at = std::to_string(window) + " " + std::to_string(h) + " " + std::to_string(v) + " 0 0\n";
  return "MOUSE_DOWN " + at + "MOUSE_UP " + at;
}

std::string Keys(const std::string& keys) {
  std::string out;
  for (char c : keys) out += "KEY_DOWN " + std::to_string(int(uint8_t(c))) + " 0\n";
  return out;
}

struct Line {
  double x0, y0, z0, x1, y1, z1;
};
struct Point3 {
  double x, y, z;
};

class SpreadWalkerRun : public ::testing::Test {
 protected:
  void SetUp() override {
    const programrun::PrivateHome fresh = programrun::MakePrivateHome("kv-sheet");
    ASSERT_FALSE(fresh.root.empty());
    root_ = fresh.root;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  std::string Script(const std::string& dxf) { return Script(dxf, Keys("1\t2\t4\t6\t\b\r")); }
  std::string Script(const std::string& dxf, const std::string& typing) {
    std::string text = "@CMD ERR_LOG \"" + root_ + "qa.txt\"\n";
    text += "NEW_FILE \"" + root_ + "new.ekvx\"\n";
    text += "@CMD DUMP_GEOM_COUNTS\n";
    text += Click(2, 15, 40);
    text += Click(10, 66, 66);
    // The editor starts on the line point's X; Tab goes on to its Y, then round the row to the
    // end point's X and Y and the angle, which backspace empties.
    text += typing;
    text += "@CMD DUMP_GEOM_COUNTS\n";
    text += "EXPORT_FILE \"" + dxf + "\" 1\n";
    text += "@CMD ERR_END\n@CMD NO_SAVE_CLOSE\n@CMD EXIT\n";
    const std::string path = root_ + "script.txt";
    std::ofstream(path) << text;
    return path;
  }

  static std::vector<Line> ReadDxf(const std::string& path, int* audit, std::vector<Point3>* points,
                                   std::string* all) {
    const dxfread::Entities read = dxfread::Read(path);
    *audit = read.audit;
    *all = read.text;
    for (const dxfread::Point& q : read.points) points->push_back(Point3{q[0], q[1], q[2]});
    std::vector<Line> out;
    for (const dxfread::Segment& s : read.lines) out.push_back(Line{s[0], s[1], s[2], s[3], s[4], s[5]});
    return out;
  }

  std::string root_;
};

TEST_F(SpreadWalkerRun, ALineRowTypedIntoTheSheetTheGeometryPaletteOpensBecomesTheLine) {
  const std::string dxf = root_ + "sheet.dxf";
  const programrun::ProgramRun run = programrun::RunProgramInHome(KV_PROGRAM_BINARY, root_, {"-s", Script(dxf)});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::string qa = programrun::ReadText(root_ + "qa.txt");
  EXPECT_EQ(qa.find("has no open window"), std::string::npos) << qa;
  ASSERT_TRUE(fs::exists(dxf)) << run.output << qa;
  // The QA log's two dumps: the row added one line and its end point to the new part.
  const std::regex count(R"(WG: (\d+) = Points: (\d+), Lines: (\d+), Circles: (\d+), Curves: (\d+))");
  std::vector<std::array<long, 5>> dumps;
  for (auto it = std::sregex_iterator(qa.begin(), qa.end(), count); it != std::sregex_iterator(); ++it) {
    std::array<long, 5> row{};
    for (size_t k = 0; k < 5; ++k) row[k] = std::stol((*it)[k + 1].str());
    dumps.push_back(row);
  }
  ASSERT_EQ(dumps.size(), 2u) << qa;
  EXPECT_EQ(dumps[0][2], 0) << qa;
  EXPECT_EQ(dumps[1][2], 1) << qa;
  EXPECT_EQ(dumps[1][1] - dumps[0][1], 1) << qa;
  EXPECT_EQ(dumps[1][3], dumps[0][3]) << qa;

  int audit = -1;
  std::string all;
  std::vector<Point3> points;
  const std::vector<Line> lines = ReadDxf(dxf, &audit, &points, &all);
  ASSERT_EQ(audit, 0) << all;
  ASSERT_EQ(lines.size(), 1u) << all;
  // From the line point to the end point, in the row's direction.
  const Line& l = lines[0];
  EXPECT_NEAR(l.x0, 1, 1e-6) << all;
  EXPECT_NEAR(l.y0, 2, 1e-6) << all;
  EXPECT_NEAR(l.x1, 4, 1e-6) << all;
  EXPECT_NEAR(l.y1, 6, 1e-6) << all;
  EXPECT_NEAR(std::hypot(l.x1 - l.x0, l.y1 - l.y0), 5, 1e-6);
  bool endPoint = false;
  for (const Point3& q : points) endPoint = endPoint || (std::abs(q.x - 4) < 1e-6 && std::abs(q.y - 6) < 1e-6);
  EXPECT_TRUE(endPoint) << all;
}

// The same line typed by clicks on its cells (window 7's cells are 65 pixels wide and 20 high):
// the end point first, the angle emptied, then the line point, each cell reached by a press on it.
TEST_F(SpreadWalkerRun, ALineRowTypedCellByCellAfterClicksOnTheCellsBecomesTheLine) {
  const std::string dxf = root_ + "clicked.dxf";
  auto cell = [](int row, int col) { return Click(7, col * 65 + 32, row * 20 + 10); };
  const std::string typing = cell(0, 1) + Keys("4\t6\t\b") + cell(0, 5) + Keys("1\t2\r");
  const programrun::ProgramRun run =
      programrun::RunProgramInHome(KV_PROGRAM_BINARY, root_, {"-s", Script(dxf, typing)});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  int audit = -1;
  std::string all;
  std::vector<Point3> points;
  const std::vector<Line> lines = ReadDxf(dxf, &audit, &points, &all);
  ASSERT_EQ(audit, 0) << all;
  ASSERT_EQ(lines.size(), 1u) << all;
  const Line& l = lines[0];
  EXPECT_NEAR(l.x0, 1, 1e-6) << all;
  EXPECT_NEAR(l.y0, 2, 1e-6) << all;
  EXPECT_NEAR(l.x1, 4, 1e-6) << all;
  EXPECT_NEAR(l.y1, 6, 1e-6) << all;
}

}  // namespace
