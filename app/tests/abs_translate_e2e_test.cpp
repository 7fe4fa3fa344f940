// Absolute Translate end to end: the built program plays a script in a private home that opens
// the rectangle sample part (four lines round [0, 4] x [0, 2]), selects everything with the
// geometry window in front (Edit > Select All), chooses Geometry > Absolute Translate..., types
// the to-point (5, 3, 0) over the from-point (0, 0, 0) with Tab and the keys, presses Apply
// (Return, the dialog's default item) and exports the part as DXF. Debian's ezdxf then reads
// the file: four lines, each the rectangle's own side moved by (5, 3, 0).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/menu_tables.h"
#include "app/tests/program_menu_items.h"
#include "app/tests/program_run.h"
#include "platform/resources.h"
#include "services/res_access.h"

namespace {

namespace fs = std::filesystem;

constexpr int16_t kEditMenu = 3, kGeometryMenu = 5;
constexpr int32_t kSelectAllCommand = 20, kAbsTranslateCommand = 130;

using Segment = std::array<double, 6>;

// A side with its ends in a fixed order, so that sides compare whatever way they were written.
Segment Normalised(Segment s) {
  if (std::make_pair(s[3], s[4]) < std::make_pair(s[0], s[1])) {
    std::swap_ranges(s.begin(), s.begin() + 3, s.begin() + 3);
  }
  return s;
}

class AbsTranslateRun : public ::testing::Test {
 protected:
  void SetUp() override {
    const programrun::PrivateHome fresh = programrun::MakePrivateHome("kv-abstrans");
    ASSERT_FALSE(fresh.root.empty());
    root_ = fresh.root;
    const std::vector<int16_t> items =
        programrun::ProgramMenuItems({{kEditMenu, kSelectAllCommand}, {kGeometryMenu, kAbsTranslateCommand}});
    selectAll_ = items[0];
    absTranslate_ = items[1];
    ASSERT_GT(selectAll_, 0);
    ASSERT_EQ(absTranslate_, 11) << "Geometry menu item 11";
    ASSERT_TRUE(fs::exists(KV_PROGRAM_DIR "/samples/rectangle.ekvx")) << "the sample part is built";
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  static std::string Keys(const std::string& typed) {
    std::string out;
    for (char c : typed) out += "KEY_DOWN " + std::to_string(int(c)) + " 0\n";
    return out;
  }

  std::string Script(const std::string& dxf) {
    std::string text = "@CMD ERR_LOG \"" + root_ + "qa.txt\"\n";
    text += "OPEN_FILE \"samples/rectangle.ekvx\"\n";
    text += "MENU_SELECT " + std::to_string(long(kEditMenu) * 65536 + selectAll_) + " 0\n";
    text += "MENU_SELECT " + std::to_string(long(kGeometryMenu) * 65536 + absTranslate_) + " 0\n";
    // The first field (from H) has the caret; Tab selects the next field's whole text: three
    // take it to the to-point's H, V and D.
    text += Keys("\t\t\t5\t3\t0");
    text += "KEY_DOWN 13 0\n";
    text += "EXPORT_FILE \"" + dxf + "\" 1\n";
    text += "@CMD ERR_END\n@CMD NO_SAVE_CLOSE\n@CMD EXIT\n";
    const std::string path = root_ + "script.txt";
    std::ofstream(path) << text;
    return path;
  }

  // Debian's ezdxf on the file: the audit's errors (-1 when unread), the lines, other kinds.
  static int ReadDxf(const std::string& path, std::vector<Segment>* lines, std::vector<std::string>* others) {
    const std::string cmd = "/usr/bin/python3 " + std::string(KV_TEST_DATA) + "/dxf_lines.py '" + path + "' 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    int audit = -1;
    char buf[1024];
    while (std::fgets(buf, sizeof buf, p)) {
      std::istringstream in(buf);
      std::string what;
      in >> what;
      if (what == "audit") {
        in >> audit;
      } else if (what == "LINE") {
        Segment s{};
        for (double& v : s) in >> v;
        lines->push_back(Normalised(s));
      } else {
        others->push_back(buf);
      }
    }
    pclose(p);
    return audit;
  }

  std::string root_;
  int16_t selectAll_ = 0, absTranslate_ = 0;
};

TEST_F(AbsTranslateRun, TheRectangleMovesByTheTypedPoint) {
  const std::string dxf = root_ + "moved.dxf";
  const programrun::ProgramRun run = programrun::RunProgramInHome(KV_PROGRAM_BINARY, root_, {"-s", Script(dxf)});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  ASSERT_TRUE(fs::exists(dxf)) << run.output << programrun::ReadText(root_ + "qa.txt");
  std::vector<Segment> lines;
  std::vector<std::string> others;
  ASSERT_EQ(ReadDxf(dxf, &lines, &others), 0) << "ezdxf reads the file without audit errors";
  EXPECT_TRUE(others.empty()) << others.front();
  // The rectangle's sides, moved by (5, 3, 0).
  const double c[5][2] = {{0, 0}, {4, 0}, {4, 2}, {0, 2}, {0, 0}};
  std::vector<Segment> want;
  for (int i = 0; i < 4; ++i)
    want.push_back(Normalised({c[i][0] + 5, c[i][1] + 3, 0, c[i + 1][0] + 5, c[i + 1][1] + 3, 0}));
  ASSERT_EQ(lines.size(), 4u) << programrun::ReadText(root_ + "qa.txt");
  std::sort(lines.begin(), lines.end());
  std::sort(want.begin(), want.end());
  for (size_t i = 0; i < 4; ++i)
    for (size_t k = 0; k < 6; ++k) EXPECT_NEAR(lines[i][k], want[i][k], 1e-9) << "line " << i << " value " << k;
}

}  // namespace
