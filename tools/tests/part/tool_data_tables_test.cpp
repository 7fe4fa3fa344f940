// The shipped tool-size tables as the build installs them, the table file rules on broken files,
// the center-drill entries and the hole wizard's size snapping.
#include "tools/part/tool_data_tables.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "services/log.h"
#include "tools/classes/tool_store.h"
#include "tools/kinds/hole_tools.h"
#include "tools/part/tool_events.h"
#include "tools/tests/tool_test_support.h"

namespace fs = std::filesystem;

namespace {

class ToolDataTablesTest : public ::testing::Test {
 protected:
  void SetUp() override { SetToolTableFolder(KV_BUILT_RESOURCE_DIR); }
  void TearDown() override {
    SetToolTableFolder("");
    std::error_code ec;
    if (!own_.empty()) fs::remove_all(own_, ec);
  }
  // A folder of tables of the test's own: name → text.
  void OwnTables(const std::vector<std::pair<std::string, std::string>>& files) {
    std::string tmpl = (fs::path(::testing::TempDir()) / "kvqtdXXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    own_ = tmpl + "/";
    for (const auto& [name, text] : files) std::ofstream(own_ + name, std::ios::binary) << text;
    SetToolTableFolder(own_);
  }
  std::string own_;
};

TEST_F(ToolDataTablesTest, EveryShippedEditionLoadsInIncreasingDiameter) {
  for (int edition : {kInchEdition, kMetricEdition}) {
    SCOPED_TRACE(edition);
    const auto& centers = CenterDrillEdition(edition);
    const auto& drills = DrillEdition(edition);
    const auto& mills = EndMillEdition(edition);
    ASSERT_GT(centers.size(), 3u);
    ASSERT_GT(drills.size(), 20u);
    ASSERT_GT(mills.size(), 10u);
    for (size_t i = 1; i < centers.size(); ++i) {
      EXPECT_LT(centers[i - 1].drillDiameter, centers[i].drillDiameter) << centers[i].name;
      // A center drill's pilot sits inside its body.
      EXPECT_LT(centers[i].drillDiameter, centers[i].bodyDiameter) << centers[i].name;
    }
    for (size_t i = 1; i < drills.size(); ++i) EXPECT_LT(drills[i - 1].diameter, drills[i].diameter) << drills[i].name;
    for (size_t i = 1; i < mills.size(); ++i) EXPECT_LT(mills[i - 1].diameter, mills[i].diameter) << mills[i].name;
    for (const auto& d : drills) EXPECT_FALSE(d.name.empty());
  }
  // Fractions are their own values: 17/64 and 1/2 in the inch drills.
  bool found = false;
  for (const auto& d : DrillEdition(kInchEdition))
    if (d.name == "17/64") found = std::abs(d.diameter - 17.0 / 64) < 1e-7;
  EXPECT_TRUE(found);
}

TEST_F(ToolDataTablesTest, CenterDrillNamesOfTheInchOrMetricEdition) {
  const std::vector<std::u16string> inch = CenterDrillNames(false);
  const std::vector<std::u16string> metric = CenterDrillNames(true);
  ASSERT_EQ(inch.size(), CenterDrillEdition(kInchEdition).size());
  ASSERT_EQ(metric.size(), CenterDrillEdition(kMetricEdition).size());
  EXPECT_EQ(inch.front(), u"#00");
  EXPECT_EQ(inch.back(), u"#8");
  EXPECT_EQ(metric.front(), u"A 1.00 x 3.15");
}

TEST_F(ToolDataTablesTest, BrokenFilesGiveEmptyEditionsAndALogLine) {
  const std::string name300(300, 'n');
  OwnTables({
      {"emt_e.qtd", "1\n3\n1/8\n0.125\n1/4\n0.25\n"},     // says 3, holds 2
      {"emt_m.qtd", "1\n40000\n6 mm\n6\n"},               // a count the 16-bit field cannot hold
      {"dt_e.qtd", "1\n2\n#1\n0.228 0\nF\n0.2x57 0\n"},   // a number that does not read
      {"dt_m.qtd", "1\n1\n" + name300 + "\n6.5 0\n"},     // a name longer than 255 characters
      // Character 26 ends the file: the second entry is not there.
      {"cdt_e.qtd", std::string("1\n2\n#1\n0.125 0.046875 0.046875 1.25\n\x1a#2\n0.1875 0.078125 0.078125 1.875\n")},
  });
  static std::vector<std::string> lines;
  lines.clear();
  KvSetLogSink([](bool, const std::string& line) { lines.push_back(line); });
  EXPECT_TRUE(EndMillEdition(kInchEdition).empty());
  EXPECT_TRUE(EndMillEdition(kMetricEdition).empty());
  EXPECT_TRUE(DrillEdition(kInchEdition).empty());
  ASSERT_EQ(DrillEdition(kMetricEdition).size(), 1u);
  EXPECT_EQ(DrillEdition(kMetricEdition)[0].name, name300.substr(0, 255));
  EXPECT_NEAR(DrillEdition(kMetricEdition)[0].diameter, 6.5, 1e-9);
  EXPECT_TRUE(CenterDrillEdition(kInchEdition).empty());
  EXPECT_TRUE(CenterDrillEdition(kMetricEdition).empty());  // no file: empty, nothing said
  KvSetLogSink(nullptr);
  int said = 0;
  for (const std::string& l : lines) said += l.find("tool table") != std::string::npos;
  EXPECT_EQ(said, 4);
  // Every search then fails and the sizes round.
  SizeRequest r;
  r.millKind = 0;
  r.d = 0.3;
  r.dRule = 4;
  SnapRequestSizes(&r, {}, false);
  EXPECT_DOUBLE_EQ(r.d, 0.375);
}

TEST_F(ToolDataTablesTest, ACenterDrillIsFoundByItsFourSizesAndSetFromAnEntry) {
  const auto& inch = CenterDrillEdition(kInchEdition);
  ASSERT_GE(inch.size(), 5u);
  const CenterDrillEntry& e = inch[4];
  CenterDrillSizes tool{e.bodyDiameter, e.drillDiameter, e.pilotLength, e.overallLength};
  EXPECT_EQ(FindCenterDrillEntry(tool, kInchEdition), 5);
  tool.overallLength += 0.001;
  EXPECT_EQ(FindCenterDrillEntry(tool, kInchEdition), 1);

  CenterDrillSizes set{1, 2, 3, 4};
  for (int32_t bad : {0, -3, int32_t(inch.size()) + 1, 40000}) {
    EXPECT_FALSE(ApplyCenterDrillEntry(bad, kInchEdition, &set)) << bad;
    EXPECT_EQ(set.bodyDiameter, 1);
    EXPECT_EQ(set.overallLength, 4);
  }
  ASSERT_TRUE(ApplyCenterDrillEntry(int32_t(inch.size()), kInchEdition, &set));
  EXPECT_EQ(set.drillDiameter, inch.back().drillDiameter);
  EXPECT_EQ(set.overallLength, inch.back().overallLength);

  // An edition that did not load: nothing found, nothing set.
  OwnTables({});
  EXPECT_EQ(FindCenterDrillEntry(tool, kInchEdition), 1);
  EXPECT_FALSE(ApplyCenterDrillEntry(1, kInchEdition, &set));
  EXPECT_TRUE(CenterDrillNames(false).empty());
}

double DepthFor(double depthValue, double diameter) { return depthValue + diameter; }

TEST_F(ToolDataTablesTest, RequestsSnapToTheTablesOrToSteps) {
  struct Case {
    const char* what;
    int32_t kind;
    double d;
    int rule;
    double bound;
    int boundRule;
    bool metric;
    double wantD;
  } cases[] = {
      // The largest drill not above 0.26 is "F", 0.257 (17/64 is above it).
      {"drill equal or less", 6, 0.26, 2, -1, 6, false, double(0.257f)},
      {"drill greater", 6, 0.26, 3, -1, 6, false, double(0.261f)},
      {"drill without a rule", 6, 0.26, 6, -1, 6, false, 0.26},
      {"drill bounded below 0.25", 6, 0.26, 2, 0.25, 1, false, double(0.246f)},
      {"end mill equal or greater", 0, 0.3, 4, -1, 6, false, 0.3125},  // 5/16
      {"end mill less", 1, 0.5, 1, -1, 6, false, 0.4375},
      {"end mill above the table rounds", 0, 2.1, 4, -1, 6, false, 2.125},
      {"metric drill equal or less", 6, 6.33, 2, -1, 6, true, double(6.3f)},
      {"metric end mill greater", 0, 10, 3, -1, 6, true, 12},
      {"spot face rounds up", 13, 0.51, 4, -1, 6, false, 0.5625},
      {"bore rounds down", 9, 0.5, 1, -1, 6, false, 0.4375},
      {"tap on its step stays", 10, 0.5, 4, -1, 6, false, 0.5},
      {"metric reamer", 12, 6.04, 4, -1, 6, true, 6.1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SizeRequest r;
    r.millKind = c.kind;
    r.d = c.d;
    r.dRule = c.rule;
    r.dBound = c.bound;
    r.dBoundRule = c.boundRule;
    SnapRequestSizes(&r, {}, c.metric);
    EXPECT_NEAR(r.d, c.wantD, 1e-9);
  }
  // The end mills' lengths round by the same step, without bounds.
  SizeRequest r;
  r.millKind = 0;
  r.l[0] = 1.3;
  r.lRule[0] = 4;
  r.l[1] = 1.3;
  r.lRule[1] = 1;
  SnapRequestSizes(&r, {}, false);
  EXPECT_DOUBLE_EQ(r.l[0], 1.375);
  EXPECT_DOUBLE_EQ(r.l[1], 1.25);
  EXPECT_DOUBLE_EQ(r.l[2], -1);
}

TEST_F(ToolDataTablesTest, ACenterDrillRequestTakesTheLargestEntryThatLeavesDepth) {
  const auto& inch = CenterDrillEdition(kInchEdition);
  auto request = [] {
    SizeRequest r;
    r.millKind = 7;
    r.d = 0.1;
    r.dRule = 4;
    r.d2 = 0.2;
    r.d2Rule = 4;
    r.l[3] = 0;
    r.lRule[3] = 4;
    r.depthValue = 0.1;
    return r;
  };
  // The independent pick: from the last entry down, the first whose drill and body are large
  // enough and whose depth for (0.1, drill) plus pilot stays below the 0.5 available.
  const CenterDrillEntry* want = nullptr;
  for (size_t i = inch.size(); i-- > 0 && !want;)
    if (inch[i].drillDiameter >= 0.1 && inch[i].bodyDiameter >= 0.2 &&
        0.5 > 0.1 + inch[i].drillDiameter + inch[i].pilotLength)
      want = &inch[i];
  ASSERT_NE(want, nullptr);
  ASSERT_NE(want, &inch.back());  // the depth check takes a smaller one
  SizeRequest r = request();
  SnapRequestSizes(&r, SizeRequestWizard{0.5, DepthFor}, false);
  EXPECT_EQ(r.d, want->drillDiameter);
  EXPECT_EQ(r.d2, want->bodyDiameter);
  EXPECT_EQ(r.l[3], want->pilotLength);

  // Nothing fits: D and D2 round by 1/64 and the pilot takes what depth is left.
  r = request();
  r.d = 5.001;
  r.d2 = 6.001;
  SnapRequestSizes(&r, SizeRequestWizard{8.0, DepthFor}, false);
  EXPECT_DOUBLE_EQ(r.d, 5.015625);
  EXPECT_DOUBLE_EQ(r.d2, 6.015625);
  // 8 - (0.1 + 5.015625) = 2.884375, up to the next 64th.
  EXPECT_DOUBLE_EQ(r.l[3], 2.890625);
}

}  // namespace

namespace {

using namespace QVTools;

// Center drills of the part, found and set through the shipped tables in their own units.
class CenterDrillToolTest : public tooltest::ToolPartTest {
 protected:
  void SetUp() override {
    tooltest::ToolPartTest::SetUp();
    RegisterToolKinds();
    SetToolTableFolder(KV_BUILT_RESOURCE_DIR);
  }
  void TearDown() override {
    SetToolTableFolder("");
    tooltest::ToolPartTest::TearDown();
  }
  QV_CenterDrill* Make(int32_t n, qv_teToolUnits units) {
    EXPECT_EQ(CreateMarskTool(n, ToolType(7), "", nullptr), 0);
    auto* t = dynamic_cast<QV_CenterDrill*>(GetTool(n));
    EXPECT_NE(t, nullptr);
    if (t) t->SetUnits(units);
    return t;
  }
};

TEST_F(CenterDrillToolTest, AnEntrySetsTheToolAndIsFoundAgainInTheToolsEdition) {
  for (const qv_teToolUnits units : {kToolInch, qv_teToolUnits(0)}) {
    SCOPED_TRACE(units);
    const int edition = units == kToolInch ? kInchEdition : kMetricEdition;
    const auto& table = CenterDrillEdition(edition);
    ASSERT_GE(table.size(), 4u);
    QV_CenterDrill* t = Make(3, units);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(ApplyCenterDrillEntry(4, 3));
    EXPECT_DOUBLE_EQ(2 * t->GetShankRad(false), table[3].bodyDiameter);
    EXPECT_DOUBLE_EQ(2 * t->GetRad(false), table[3].drillDiameter);
    EXPECT_DOUBLE_EQ(t->GetPilotLen(false), table[3].pilotLength);
    EXPECT_DOUBLE_EQ(t->GetLen(false), table[3].overallLength);
    EXPECT_EQ(t->GetTipAngle(), 118);
    EXPECT_EQ(t->GetDraftAngle(), 30);
    EXPECT_EQ(FindCenterDrillEntry(3), 4);
    // The tool dialog's tool when the number is below 1.
    SetDialogToolNumber(3);
    EXPECT_EQ(FindCenterDrillEntry(0), 4);
    std::vector<std::u16string> names = {u"stale"};
    ListCenterDrillNames(&names);
    EXPECT_EQ(names, CenterDrillNames(edition == kMetricEdition));
    SetDialogToolNumber(0);
    // An index the dialog sent outside the edition changes nothing.
    EXPECT_FALSE(ApplyCenterDrillEntry(int32_t(table.size()) + 1, 3));
    EXPECT_FALSE(ApplyCenterDrillEntry(0, 3));
    EXPECT_EQ(FindCenterDrillEntry(3), 4);
  }
}

TEST_F(CenterDrillToolTest, AToolThatIsNoCenterDrillIsLeftAlone) {
  ASSERT_EQ(CreateMarskTool(2, ToolType(1), "", nullptr), 0);
  EXPECT_EQ(FindCenterDrillEntry(2), 1);
  EXPECT_FALSE(ApplyCenterDrillEntry(1, 2));
  EXPECT_EQ(FindCenterDrillEntry(9), 1);  // no tool at all
  std::vector<std::u16string> names;
  ListCenterDrillNames(&names);  // no dialog tool: the inch names
  EXPECT_EQ(names, CenterDrillNames(false));
}

}  // namespace
