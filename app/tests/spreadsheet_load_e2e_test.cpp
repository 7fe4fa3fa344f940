// The SpreadWalker over the demo part's plate contour, end to end: the program started headless
// opens samples/demo-mill.ekvx, loads the 4 x 3 plate's chain (four lines and four corner arcs of
// radius 0.5, drawn counter-clockwise) into rows as the geometry window's pick would, dumps the
// rows through the diagnostics menu, reverses the shape through the Edit menu and dumps again.
// The program's own run writes GEdump.txt in its current folder; the driver copies each dump.
// The expected rows come from the plate's corners: the sides run at 0, 90, 180 and 270 degrees.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/tests/program_run.h"

namespace {

namespace fs = std::filesystem;

struct DumpRow {
  bool closing = false;
  std::string label, kind, type;
  double number = 0;
};

std::vector<DumpRow> ParseDump(const std::string& text, int* count) {
  std::vector<DumpRow> rows;
  std::smatch m;
  const std::regex countRe("rowsCount = (\\d+)");
  if (std::regex_search(text, m, countRe)) *count = std::stoi(m[1]);
  const std::regex header("^\\t\\trow # = (\\d+), ([ A-Za-z0-9]{4,}), (.*) +(-?[0-9.]+) -{50}$");
  const std::regex closing("^\\t\\trow # = (\\d+) #{85}$");
  const std::regex type("^\\t\\t\\trow type = (\\w+)$");
  std::stringstream ss(text);
  std::string line;
  while (std::getline(ss, line)) {
    if (std::regex_match(line, m, closing)) {
      rows.push_back({true, "", "", "", 0});
    } else if (std::regex_match(line, m, header)) {
      DumpRow r;
      r.label = m[2];
      r.label.erase(0, r.label.find_first_not_of(' '));
      r.kind = m[3];
      r.kind.erase(r.kind.find_last_not_of(' ') + 1);
      r.number = std::stod(m[4]);
      rows.push_back(r);
    } else if (std::regex_match(line, m, type) && !rows.empty()) {
      rows.back().type = m[1];
    }
  }
  return rows;
}

double Norm(double a) {
  a = std::fmod(a, 360);
  return a < 0 ? a + 360 : a;
}

TEST(SpreadsheetLoadRun, DemoPlateLoadsDumpsAndReverses) {
  const programrun::PrivateHome where = programrun::MakePrivateHome("kv-sheet-load");
  ASSERT_FALSE(where.root.empty());
  // The private home goes whatever the outcome.
  struct Cleanup {
    std::string root;
    ~Cleanup() {
      std::error_code ec;
      fs::remove_all(root, ec);
    }
  } cleanup{where.root};
  const std::string program = fs::path(KV_PROGRAM_BINARY).parent_path().string();
  const std::string part = program + "/samples/demo-mill.ekvx";
  ASSERT_TRUE(fs::exists(part)) << part;
  const std::string out = where.root + "out";
  fs::create_directories(out);
  const programrun::ProgramRun run =
      programrun::RunProgram(KV_SPREADSHEET_LOAD_RUN, {program, part, out}, where, {}, std::chrono::minutes(2));
  ASSERT_FALSE(run.timedOut);
  ASSERT_EQ(run.exitCode, 0) << run.output;

  int count1 = 0, count2 = 0;
  const std::vector<DumpRow> first = ParseDump(programrun::ReadText(out + "/GEdump-1.txt"), &count1);
  const std::vector<DumpRow> second = ParseDump(programrun::ReadText(out + "/GEdump-2.txt"), &count2);
  // Eight elements in chain order and the closing row.
  ASSERT_EQ(count1, 9);
  ASSERT_EQ(first.size(), 9u);
  EXPECT_TRUE(first[8].closing);
  // Lines and arcs alternate; the sides' angles go round the plate by 90 degrees a step, the way
  // the chain was walked; the corners are arcs of radius 0.5 turning the same way.
  int firstLine = first[0].kind == " angle =" ? 0 : 1;
  const double a0 = first[size_t(firstLine)].number;
  EXPECT_NEAR(std::fmod(a0, 90), 0, 1e-6) << a0;
  const double step = Norm(first[size_t(firstLine + 2)].number - a0) == 90 ? 90 : -90;
  const std::string arcType = step > 0 ? "eSprCCWArc" : "eSprCWArc";
  for (int k = 0; k < 8; ++k) {
    const DumpRow& r = first[size_t(k)];
    ASSERT_FALSE(r.closing) << k;
    if ((k - firstLine) % 2 == 0) {
      EXPECT_EQ(r.kind, " angle =") << k;
      EXPECT_EQ(r.type, "eSprLine") << k;
      EXPECT_NEAR(Norm(r.number - a0 - step * ((k - firstLine) / 2)), 0, 1e-6) << k << " " << r.number;
    } else {
      EXPECT_NE(r.kind.find("rad ="), std::string::npos) << k << " " << r.kind;
      EXPECT_NEAR(r.number, 0.5, 1e-6) << k;
      EXPECT_EQ(r.type, arcType) << k;
    }
    EXPECT_FALSE(r.label.empty()) << k;
  }
  // Reversed: the rows 0, 7, 6, ..., 1, every arc row of the other sense.
  ASSERT_EQ(count2, 9);
  ASSERT_EQ(second.size(), 9u);
  EXPECT_TRUE(second[8].closing);
  const std::string otherArc = arcType == "eSprCCWArc" ? "eSprCWArc" : "eSprCCWArc";
  for (int k = 0; k < 8; ++k) {
    const DumpRow& was = first[size_t(k == 0 ? 0 : 8 - k)];
    const DumpRow& now = second[size_t(k)];
    EXPECT_EQ(now.label, was.label) << k;
    if (was.type == "eSprLine") {
      EXPECT_EQ(now.type, "eSprLine") << k;
      // The row's ANGLE cell is turned (the sheet's own tests read it); the line entity the
      // header names keeps its geometry and so its stored angle until the rows are solved again.
      EXPECT_NEAR(Norm(now.number - was.number), 0, 1e-6) << k << " " << now.number << " " << was.number;
    } else {
      EXPECT_EQ(now.type, otherArc) << k;
      EXPECT_NEAR(now.number, 0.5, 1e-6) << k;
    }
  }
}

}  // namespace
