// The operation summary end to end: the built program, headless in a private home, opens the demo
// part, regenerates it, opens the summary from the Windows menu (menu 13, item 7), exports it
// through the listing menu (menu 20, item 2) with the save dialog answered from the script's
// queue, and prints it. A small Python reader checks the export against the mill columns of the
// column resource's source text and sums the lines' feed lengths and run times itself; Poppler's
// pdftotext reads the printed page; the window's area of the run's screen shot is compared with
// its golden (KV_UPDATE_GOLDEN writes it).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/tests/png_block.h"
#include "app/tests/program_run.h"
#include "platform/png_codec.h"
#include "platform/tests/support/test_skip.h"

namespace {

namespace fs = std::filesystem;
using programrun::Lines;
using programrun::ProgramRun;
using programrun::ReadText;

std::string Shell(const std::string& cmd) { return programrun::OutputOf(cmd); }

// Window 55's content as 'WIND' 132 places it: 440 x 360 at (280, 60).
constexpr int kLeft = 280, kTop = 60, kWidth = 440, kHeight = 360;

class OpSummaryE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v pdftotext >/dev/null && command -v python3 >/dev/null") != 0)
      KV_SKIP_MISSING("pdftotext (poppler-utils) or python3 is not installed");
    const programrun::PrivateHome fresh = programrun::MakePrivateHome("kv-summary");
    ASSERT_FALSE(fresh.root.empty());
    root_ = fresh.root;
    ASSERT_TRUE(fs::exists(std::string(KV_PROGRAM_DIR) + "/samples/demo-mill.ekvx"));
  }
  void TearDown() override {
    std::error_code ec;
    if (!root_.empty() && !HasFailure()) fs::remove_all(root_, ec);
  }
  std::string root_;
};

TEST_F(OpSummaryE2E, TheDemoPartsSummaryIsShownExportedAndPrinted) {
  const std::string listing = root_ + "summary.ops", script = root_ + "summary.txt", shot = root_ + "shot.png";
  std::ofstream(script) << "OPEN_FILE \"samples/demo-mill.ekvx\"\n@CMD REDO_ALL_OPS 1\n"
                        << "MENU_SELECT " << 13L * 65536 + 7 << " 0\n"
                        << "@CMD FILE_ANSWER \"" << listing << "\"\n"
                        << "MENU_SELECT " << 20L * 65536 + 2 << " 0\n"
                        << "@CMD PRINT_JOB 1 LAST 9 COPIES 1\n"
                        << "MENU_SELECT " << 19L * 65536 + 1 << " 0\n"
                        << "@CMD EXIT\n";
  const ProgramRun run = programrun::RunProgramInHome(KV_PROGRAM_BINARY, root_, {"-s", script, "-shot", shot});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  ASSERT_TRUE(fs::exists(listing)) << run.output;

  // The reader: the shown mill columns of 'SUMF' 5 from the resource's source, the export's title
  // line against them, the operation lines in number order, and the totals against its own sums.
  const std::string reader = root_ + "check.py";
  std::ofstream(reader) << R"PY(import re, sys
src = open(sys.argv[2]).read()
block = src[src.index("resource 'SUMF' (5,"):]
block = block[:block.index("};")]
records = re.findall(r'(\d+),\s*"([^"]*)",\s*"([^"]*)",\s*(\d+), (\d+), (\d+), (\d+), (\d+),\s*(\d+),', block)
lines = open(sys.argv[1]).read().split("\n")
titles = lines[2].split("\t") if not lines[1].startswith("Op\t") else lines[1].split("\t")
title_row = 1 if lines[1].startswith("Op\t") else 2
inch = "Length (in)" in titles
shown = [(int(t), ti if inch else tm) for t, ti, tm, w, iw, ip, mw, mp, s in records if s == "1"]
assert titles[:-1] == [t for _, t in shown], (titles, shown)
kinds = [t for t, _ in shown]
length_col, time_col = kinds.index(16), kinds.index(17)
ops, feed, seconds = [], 0.0, 0
i = title_row + 1
while lines[i] and not lines[i].startswith("Length"):
    cells = lines[i].split("\t")
    if cells[0] != "":
        assert cells[-1] == "" and len(cells) == len(shown) + 1, cells
        ops.append(int(cells[0]))
        feed += float(cells[length_col])
        m, s = cells[time_col].strip().split(":")
        seconds += int(m) * 60 + int(s)
    i += 1
assert ops == sorted(ops) and len(set(ops)) == len(ops), ops
name, value = lines[i].split(": ")
assert abs(float(value) - feed) < 1e-6 + 0.0005 * len(ops), (value, feed)
name, value = lines[i + 1].split(": ")
m, s = value.strip().split(":")
assert int(m) * 60 + int(s) == seconds, (value, seconds)
assert lines[i + 2] == "", lines[i + 2:]
print(len(ops), ops[0], seconds)
)PY";
  const std::string checked =
      Shell("python3 '" + reader + "' '" + listing + "' '" + std::string(KV_RESOURCES_SOURCE) + "/english/operation_summary.r' 2>&1");
  int count = 0, first = 0, seconds = 0;
  ASSERT_EQ(std::sscanf(checked.c_str(), "%d %d %d", &count, &first, &seconds), 3) << checked << ReadText(listing);
  EXPECT_GE(count, 2) << ReadText(listing);
  EXPECT_GT(seconds, 0) << ReadText(listing);
  // The header names the part and the window.
  const std::vector<std::string> exported = Lines(ReadText(listing));
  ASSERT_FALSE(exported.empty());
  EXPECT_NE(exported[0].find("demo-mill"), std::string::npos) << exported[0];
  EXPECT_NE(exported[0].find("Operation Summary"), std::string::npos) << exported[0];

  // The printed sheet: its header on the first page and the first operation's row.
  std::string pdf;
  for (const auto& e : fs::directory_iterator(root_ + "run/korvanex-print"))
    if (e.path().extension() == ".pdf") pdf = e.path().string();
  ASSERT_FALSE(pdf.empty()) << run.output;
  const std::string page1 = Shell("pdftotext -layout -f 1 -l 1 '" + pdf + "' -");
  EXPECT_NE(page1.find("Page 1"), std::string::npos) << page1.substr(0, 600);
  EXPECT_NE(page1.find("demo-mill"), std::string::npos) << page1.substr(0, 600);
  EXPECT_TRUE(page1.find("Length (in)") != std::string::npos || page1.find("Length (mm)") != std::string::npos) << page1.substr(0, 600);

  // The window as it was drawn when the script ended.
  DecodedPNG image;
  std::string error;
  ASSERT_TRUE(ReadPNGFile(shot.c_str(), &image, &error)) << error << run.output;
  const DecodedPNG window = shottest::Block(image, kLeft, kTop, kWidth, kHeight);
  ASSERT_EQ(window.width, kWidth);
  const std::string goldenPath = std::string(KV_APP_TEST_DATA) + "/op_summary_demo.png";
  if (std::getenv("KV_UPDATE_GOLDEN")) ASSERT_TRUE(WriteRGBAsPNGFile(goldenPath.c_str(), window.width, window.height, window.rgb.data()));
  DecodedPNG golden;
  ASSERT_TRUE(ReadPNGFile(goldenPath.c_str(), &golden, &error)) << error;
  EXPECT_TRUE(window.width == golden.width && window.height == golden.height && window.rgb == golden.rgb)
      << "window 55 differs from " << goldenPath << "; this run's shot is " << shot;
}

}  // namespace
