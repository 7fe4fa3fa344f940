// The row list's line of a cutting-data row, with the texts and columns the program ships
// (compiled from the language file's description into a scratch resource file).
#include "tools/material/cutting_data_rows.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/plane_geom.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "services/res_access.h"
#include "services/res_compiler.h"
#include "services/summary_columns.h"
#include "services/tests/rez_current_file_sink.h"

namespace fs = std::filesystem;

namespace {


// Builds a row the way it is stored, as text in fixed-width fields. Kind and tool material are
// right-aligned in two places, so 3 becomes " 3". Lengths are in inches and speed in feet per
// minute whatever the part's units. Fields not set here stay zeroed.
CuttingDataRow Row(int kind, const char* hardness, const char* label, int tool, double depth, double diameter,
                   double speed, double chip) {
  CuttingDataRow r{};
  char buf[8];
  std::snprintf(buf, sizeof buf, "%2d", kind);
  SetFieldText(r.kind, 3, buf);
  SetFieldText(r.hardness, 12, hardness);
  SetFieldText(r.label2, 10, label);
  std::snprintf(buf, sizeof buf, "%2d", tool);
  SetFieldText(r.toolMaterial, 3, buf);
  FormatFixedNumber(depth, r.depth, 8);
  FormatFixedNumber(diameter, r.diameter, 7);
  FormatFixedNumber(speed, r.speed, 5);
  FormatFixedNumber(chip, r.chipLoad, 6);
  return r;
}

// Splits at tabs. Text that ends in a tab gives no empty last field: "a", tab, "b", tab yields two
// fields. A blank last column is therefore counted only if it holds padding or another tab follows
// it.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> out;
  std::stringstream in(line);
  std::string f;
  while (std::getline(in, f, '\t')) out.push_back(f);
  return out;
}

std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(' ');
  // A blank column has no first character to find, and substr would throw on npos, so it is
  // answered as empty here.
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// Compiles the shipped texts into a scratch resource file for a test and points the program's
// global language file number at it. The file has to be open before the compile step, and the
// global is switched once compiling has succeeded.
class CuttingDataRowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so it needs a modifiable string, and
    // dir_ is taken from it afterwards.
    std::string tmpl = (fs::path(::testing::TempDir()) / "kvcdrXXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    const std::string path = dir_ + "/texts.rsc";
    createresfile(path.c_str());
    file_ = openresfile(path.c_str(), fsRdWrPerm);
    ASSERT_GT(file_, 0);
    std::ifstream in(std::string(KV_TEST_DATA) + "/../../../resources/english/material_db.r", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    ASSERT_FALSE(text.empty());
    CurrentFileRezSink sink;
    const RezTextOutcome outcome = RezCompileText(text, "material_db.r", false, sink);
    ASSERT_EQ(outcome.err, noErr);
    // The texts are the language file's.
    savedLanguage_ = refnums.lumStrRefNum;
    refnums.lumStrRefNum = file_;
    // Units are global as well. Tests start in inches, and TearDown returns to inches after the
    // metric test.
    SetPartUnits(true);
  }
  void TearDown() override {
    // Restored before the file is closed, so the global never refers to a closed file.
    refnums.lumStrRefNum = savedLanguage_;
    SetPartUnits(true);
    if (file_ > 0) CloseResFile(file_);
    // The error_code form reports a failed removal without throwing out of TearDown.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string dir_;
  int16_t file_ = -1;
  int16_t savedLanguage_ = -1;
};

TEST_F(CuttingDataRowsTest, TheShippedColumnsAreEightAndShown) {
  SummaryColumn c;
  for (int i = 0; i < 8; ++i) {
    ASSERT_TRUE(GetSummaryColumn(kCuttingDataColumnsResID, i, &c)) << i;
    EXPECT_EQ(c.number, i);
    EXPECT_EQ(c.shown, 1) << i;
    EXPECT_FALSE(c.inchTitle.empty()) << i;
    EXPECT_GT(c.pixelWidth, 0) << i;
  }
  EXPECT_FALSE(GetSummaryColumn(kCuttingDataColumnsResID, 8, &c));
  // c still holds the positive width of column 7, so a zero shows that the failing call clears its
  // result.
  EXPECT_EQ(c.pixelWidth, 0);
}

// The rows carry values that their kind must not show: the drill has depth 0.1 but a blank depth
// column, and the tap has diameter 0.25 and chip load 0.05, both blank. The thread row's 0.75 is
// shown as a class, below 1.000. Kind 12 still prints its chip load, without a suffix letter.
TEST_F(CuttingDataRowsTest, ALineByKindInAnInchPart) {
  struct Case {
    const char* what;
    CuttingDataRow row;
    std::vector<std::string> fields;  // trimmed
  } cases[] = {
      {"drill: diameter, no depth", Row(2, "150 BHN", "", 1, 0.1, 0.25, 80, 0.004),
       {"Drill", "150 BHN", "", "", "HSS", "0.2500", "80", "0.0040R"}},
      {"contour: depth, diameter, per tooth", Row(3, "200", "Rough", 3, 0.5, 0.5, 800, 0.004),
       {"Contour", "200", "Rough", "0.500DP", "Carbide", "0.5000", "800", "0.0040T"}},
      {"tap: no chip load", Row(8, "200", "", 2, 0.1, 0.25, 30, 0.05),
       {"Tap", "200", "", "", "Cobalt HSS", "", "30", ""}},
      {"thread below one inch", Row(11, "200", "", 3, 0.75, 0, 300, 0.0),
       {"Thread", "200", "", "< 1.000D", "Carbide", "", "300", ""}},
      {"a kind without a name", Row(12, "200", "", 3, 0.1, 0.3, 300, 0.002),
       {"", "200", "", "", "Carbide", "", "300", "0.0020"}},
  };
  for (const Case& c : cases) {
    std::string line;
    FormatCuttingDataRow(c.row, &line);
    const std::vector<std::string> got = Fields(line);
    // Stops the test on a wrong count, since the loop below indexes eight fields.
    ASSERT_EQ(got.size(), 8u) << c.what << ": " << line;
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(Trim(got[i]), c.fields[i]) << c.what << " column " << i;
  }
  std::string line;
  FormatCuttingDataRow(Row(3, "200", "Rough", 3, 0.5, 0.5, 800, 0.004), &line);
  // Read without Trim, because the padding is what is tested: "0.500" takes five of the seven
  // places.
  EXPECT_EQ(Fields(line)[3].substr(7), "DP");  // the depth fills seven places, its suffix two
}

// The row holds inches and feet per minute, converted for display: 0.1 becomes 2.54, 0.5 becomes
// 12.70, 1000 becomes 304.8 and rounds to 305, and 0.004 becomes 0.1016 and rounds to 0.102.
TEST_F(CuttingDataRowsTest, AMetricPartShowsMillimetresAndMetresPerMinute) {
  SetPartUnits(false);
  std::string line;
  FormatCuttingDataRow(Row(4, "200", "", 3, 0.1, 0.5, 1000, 0.004), &line);
  std::vector<std::string> f = Fields(line);
  ASSERT_EQ(f.size(), 8u);
  EXPECT_EQ(Trim(f[3]), "2.54AX");
  EXPECT_EQ(Trim(f[5]), "12.70");
  EXPECT_EQ(Trim(f[6]), "305");  // 1,000 ft/min
  EXPECT_EQ(Trim(f[7]), "0.102T");
  // A thread row's class of 30 mm (1.181 in) lies above 25.4.
  FormatCuttingDataRow(Row(11, "200", "", 3, 30 / 25.4, 0, 300, 0), &line);
  f = Fields(line);
  ASSERT_EQ(f.size(), 8u);
  EXPECT_EQ(Trim(f[3]), "> 25.40D");
}

// Case is ignored. An unknown or empty kind name gives 0, which is also the number of "Center
// drill", so a caller can't tell the two apart by the result. An unknown tool material gives 1,
// the number of HSS.
TEST_F(CuttingDataRowsTest, NamesGiveTheirKindAndToolMaterial) {
  const struct {
    const char* name;
    int32_t kind;
  } kinds[] = {{"Center drill", 0}, {"POCKET", 4}, {"thread", 11}, {"Drill", 2}, {"Reamer", 0}, {"", 0}};
  for (const auto& c : kinds) EXPECT_EQ(KindIndexFromName(c.name), c.kind) << c.name;
  const struct {
    const char* name;
    int32_t material;
  } materials[] = {{"HSS", 1}, {"carbide", 3}, {"Other", 12}, {"Unobtainium", 1}};
  for (const auto& c : materials) EXPECT_EQ(ToolMaterialIndexFromName(c.name), c.material) << c.name;
}

}  // namespace
