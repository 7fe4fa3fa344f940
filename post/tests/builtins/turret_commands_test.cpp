// Tool, turret and gear-range words through post programs: the turret-indexing line counts of
// a 15-station turret, the step count word, the tool-offset number and index, and the texts
// picked from the post's speed tables.
#include <string>
#include <vector>

#include "post/builtins/turret_commands.h"
#include "post/engine/format_output.h"
#include "post/tests/builtins/op_program_fixture.h"

namespace {

using namespace Korvanex::PostEngine;
using namespace op_program_test;

class TurretCommands : public OpProgram {
 protected:
  void SetUp() override {
    OpProgram::SetUp();
    ResetTurretCommandState();
    for (const char* label : {"T", "D", "S"}) def_->formats[label] = {CompileFormat("########0"), nullptr};
    def_->formInfo.offsetLabel = "D";
    ToolChange tc;
    tc.toolLabel = "T";
    def_->toolChanges = {tc};
    SpindleControl mill;
    mill.label = "S";
    def_->millSpindles = {mill};
  }
  // Operation 5 with a tool and its two speeds, posted as the working operation; the turret
  // stands at `position`.
  void Working(int16_t tool, int32_t rpm = 0, int32_t rpm2 = 0, int32_t position = 0) {
    Contour(5, false, 0, 4);
    auto& rec = *PostOpRecords()[OpInstID{5, 1}]->postOp;
    rec.tool = tool;
    rec.rpm = rpm;
    rec.rpm2 = rpm2;
    Posting(5, 0, 5);
    static int32_t turret = 0;
    turret = position;
    PostFlowHooks hooks = GetPostFlowHooks();
    hooks.ToolListCount = [] { return turret > 0 ? 1 : 0; };
    hooks.ToolListTool = [] { return turret; };
    SetPostFlowHooks(hooks);
  }
  static Table SpeedTable(std::vector<std::pair<int32_t, std::string>> items) {
    Table t;
    for (auto& [speed, code] : items) t.table.push_back({speed, code});
    return t;
  }
};

TEST_F(TurretCommands, FifteenStationIndexingCountsTheShorterWay) {
  const struct {
    int32_t from, to, count;
    bool m16;
  } cases[] = {{1, 3, 2, true}, {12, 1, 4, true}, {5, 2, 3, false}, {3, 3, 0, true},
               {1, 8, 7, true}, {1, 9, 7, false}, {9, 2, 7, false}, {14, 1, 2, true}};
  for (const auto& c : cases) {
    const TurretSteps s = TurretIndexSteps(c.from, c.to);
    EXPECT_EQ(s.count, c.count) << c.from << " to " << c.to;
    if (s.count > 0) EXPECT_EQ(s.m16, c.m16) << c.from << " to " << c.to;
  }
}

TEST_F(TurretCommands, IndexingLinesFromTheTurretPositionEndWithItsToolWord) {
  Working(3, 0, 0, 1);
  EXPECT_EQ(RunProgram({Cmd(328)}), (std::vector<std::string>{"M16", "M16T1"}));
  Working(1, 0, 0, 12);
  EXPECT_EQ(RunProgram({Cmd(328)}), (std::vector<std::string>{"M16", "M16", "M16", "M16T12"}));
  Working(2, 0, 0, 5);
  EXPECT_EQ(RunProgram({Cmd(328)}), (std::vector<std::string>{"M06", "M06", "M06T5"}));
}

TEST_F(TurretCommands, TheStepCountWordWrapsRoundFifteenStations) {
  Working(5, 0, 0, 2);
  EXPECT_EQ(RunProgram({Cmd(450), Cmd(kEOL)}), (std::vector<std::string>{"L12"}));
  Working(2, 0, 0, 5);
  EXPECT_EQ(RunProgram({Cmd(450), Cmd(kEOL)}), (std::vector<std::string>{"L3"}));
}

TEST_F(TurretCommands, EightStationLinesFromTheWorkingToolToTheTurretPosition) {
  Working(2, 0, 0, 5);
  EXPECT_EQ(RunProgram({Cmd(448), Cmd(kEOL)}), (std::vector<std::string>{"M06", "M55", "M06"}));
  Working(6, 0, 0, 1);  // past station 8: 7, 8, 9 (1 + 8)
  EXPECT_EQ(RunProgram({Cmd(448), Cmd(kEOL)}), (std::vector<std::string>{"M06", "M55", "M06"}));
}

TEST_F(TurretCommands, ToolOffsetNumbersByToolRange) {
  const struct {
    int16_t tool;
    int32_t offset;
  } cases[] = {{1, 1}, {8, 8}, {9, 5}, {21, 9}, {23, 11}, {26, 14}, {12, 5}, {27, 5}};
  for (const auto& c : cases) {
    Working(c.tool);
    EXPECT_EQ(RunProgram({Cmd(335), Cmd(kEOL), Cmd(326), Cmd(kEOL)}),
              (std::vector<std::string>{std::to_string(c.offset), "D" + std::to_string(c.offset)}))
        << c.tool;
  }
}

TEST_F(TurretCommands, TheGearRangeIsTheFirstEntryAboveTheSpeed) {
  def_->tables[5000] = SpeedTable({{500, "M41"}, {1500, "M42"}, {4000, "M43"}});
  const struct {
    int32_t speed;
    const char* code;
    int32_t index;
  } cases[] = {{100, "M41", 0}, {500, "M42", 1}, {1499, "M42", 1}, {3999, "M43", 2}, {9000, "M43", 2}};
  for (const auto& c : cases) {
    Working(3, 0, c.speed);
    EXPECT_EQ(RunProgram({Cmd(315), Cmd(kEOL)}), (std::vector<std::string>{c.code})) << c.speed;
    EXPECT_EQ(TurretState().gearRangeIndex, c.index) << c.speed;
  }
  // A missing table is made empty and writes nothing.
  def_->tables.erase(5000);
  EXPECT_EQ(RunProgram({Cmd(315), Cmd(kEOL)}), (std::vector<std::string>{}));
  EXPECT_TRUE(def_->tables.count(5000));
}

TEST_F(TurretCommands, TheNearestTableTextTakesTheFirstOfEqualDistances) {
  def_->tables[77] = SpeedTable({{1000, "A"}, {2000, "B"}, {3000, "C"}});
  Working(3, 0, 2500);
  EXPECT_EQ(RunProgram({Cmd(408), Lit(1), Lit(1), Lit(1), Cmd(kEOL)}, {"77"}), (std::vector<std::string>{"B"}));
  EXPECT_EQ(TurretState().matchedTableValue, 2000);
  Working(3, 0, 2600);
  EXPECT_EQ(RunProgram({Cmd(408), Num(77), Lit(1), Lit(1), Cmd(kEOL)}, {"x"}), (std::vector<std::string>{"C"}));
  // No such table: nothing, the remembered value stays.
  EXPECT_EQ(RunProgram({Cmd(408), Lit(1), Lit(1), Lit(1), Cmd(kEOL)}, {"78"}), (std::vector<std::string>{}));
  EXPECT_EQ(TurretState().matchedTableValue, 3000);
}

TEST_F(TurretCommands, TheToolOffsetIndexComparesWholeDifferences) {
  // Table 4001: three entries after the count; 4002 adds 20 to its index.
  def_->tables[4001] = SpeedTable({{3, ""}, {1000, ""}, {2000, ""}, {70000, ""}});
  def_->tables[4002] = SpeedTable({{1, ""}, {2100, ""}});
  Working(3, 1900);
  EXPECT_EQ(RunProgram({Cmd(313), Cmd(kEOL)}), (std::vector<std::string>{"S1"}));
  Working(3, 2080);
  EXPECT_EQ(RunProgram({Cmd(313), Cmd(kEOL)}), (std::vector<std::string>{"S20"}));
  // 70,000 away from every entry but the third: a 16-bit difference of 67,000 would wrap to a
  // small number; as a whole number it loses, and no entry is near enough.
  Working(3, 137000);
  EXPECT_EQ(RunProgram({Cmd(313), Cmd(kEOL)}), (std::vector<std::string>{"S5"}));
  Working(3, 70100);
  EXPECT_EQ(RunProgram({Cmd(313), Cmd(kEOL)}), (std::vector<std::string>{"S2"}));
}

}  // namespace
