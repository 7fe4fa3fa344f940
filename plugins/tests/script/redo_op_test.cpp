// REDO_OP over a real operation table: the tool the regeneration sees (its class and radii from
// the line, a corner radius above the radius making it a ball tool), the tool put back
// afterwards, and the result that stops the script when the operation is not complete.
#include "document/op_tile_list_state.h"
#include "document/part_io.h"
#include "document/tests/opcreate/creation_fixture.h"
#include "platform/events.h"
#include "platform/quickdraw.h"
#include "plugins/script/script_commands.h"
#include "plugins/script/script_hooks.h"
#include "services/qa_log.h"
#include "services/ticks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The fake tool table: one milling tool, number 7.
struct FakeTool {
  int32_t kind = 0;
  double radius = 0, corner = 0;
};
FakeTool gTool;
// What the creation run saw of tool 7 while it regenerated.
std::vector<FakeTool> gSeen;
// How the regeneration ends: 0 complete, 1 the user presses Escape during it, 2 operation 3
// is left incomplete (status 1).
int gEnding = 0;

void RecordingCreator(std::vector<int16_t>& newOps) {
  gSeen.push_back(gTool);
  opcreatetest::TestCreator(newOps);
  if (gEnding == 1) PostEventRecord(EventRecord{keyDown, intptr_t(0x1B) | (0x35 << 8), 1, Point{0, 0}, 0});
  if (gEnding == 2) SetOpStatus(3, 1);
}

// The shell's opener as the program's: the operation's group selected and loaded.
bool OpenForRedo(int16_t op) {
  if (GetOpStatus(op) == 0) return false;
  const int16_t g = GetOpProcessID(op);
  DeselectAllTiles();
  for (int16_t j = 1; j <= kMaxOps; ++j)
    if (GetOpStatus(j) != 0 && GetOpProcessID(j) == g) SetOpTileSelected(j, true);
  OpenProcessGroup(g);
  SetCurrentGroupId(g);
  return true;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class RedoOp : public opcreatetest::CreationTest {
 protected:
  void SetUp() override {
    CreationTest::SetUp();
    qv_Log_FileName("QA_Log.txt");
    qv_Log_FilePath(dir_.c_str());
    ResetScriptCommands();
    gTool = FakeTool{1, 0.2, 0.05};
    gSeen.clear();
    gEnding = 0;
    OpServiceHooks s;
    s.getToolKind = [](int32_t t) { return t == 7 ? gTool.kind : 0; };
    s.getMTlRad = [](int32_t t) { return t == 7 ? gTool.radius : 0.0; };
    s.getMTlCornerRad = [](int32_t t) { return t == 7 ? gTool.corner : 0.0; };
    s.setMTlType = [](int32_t t, int32_t k) { if (t == 7) gTool.kind = k; };
    s.setMTlRad = [](int32_t t, double r) { if (t == 7) gTool.radius = r; };
    s.setMTlCornerRad = [](int32_t t, double r) { if (t == 7) gTool.corner = r; };
    SetOpServiceHooks(s);
    ScriptShellHooks h;
    h.openOpForRedo = OpenForRedo;
    SetScriptShellHooks(h);
    // Operations 1 to 3 of one group, the third cut with tool 7.
    MakeProcess(1);
    MakeProcess(2);
    MakeProcess(3, 7);
    CreateOpsForProcessGroup();
    ASSERT_EQ(GetOpStatus(3), 2);
    ASSERT_EQ(GetOpTool(3), 7);
    for (int16_t c = 0; c <= 12; ++c) SetOpCreator(c, RecordingCreator);
  }
  void TearDown() override {
    SetScriptShellHooks(ScriptShellHooks{});
    ResetScriptCommands();
    qv_Log_FileName("QA_Log.txt");
    FlushEvents(everyEvent, 0);
    QDShutdown();  // the event manager's screen, made by the stop poll's first look
    CreationTest::TearDown();
  }
  static bool Run(const std::string& text) {
    bool advance = true;
    return RunScriptCommand(text, &advance, nullptr);
  }
};

TEST_F(RedoOp, TheRegenerationSeesTheLinesToolAndTheToolIsPutBack) {
  // Tool 7 starts as class 1, radius 0.2, corner radius 0.05.
  const struct {
    const char* line;
    int32_t kind;
    double radius, corner;
  } cases[] = {
      // A corner radius above the radius: a ball tool whose corner radius is the radius.
      {"REDO_OP 3 RADIUS 0.25 CORNER_RADIUS 0.3", 2, 0.25, 0.25},
      {"REDO_OP 3 CORNER_RADIUS 0.3", 2, 0.2, 0.2},
      // Equal radii are no ball tool of their own: the class stays.
      {"REDO_OP 3 RADIUS 0.1 CORNER_RADIUS 0.1", 1, 0.1, 0.1},
      {"REDO_OP 3 RADIUS 0.5 CORNER_RADIUS 0.1", 1, 0.5, 0.1},
      // Classes 0 to 2 are taken; any other becomes 0.
      {"REDO_OP 3 TOOLTYPE 0", 0, 0.2, 0.05},
      {"REDO_OP 3 TOOLTYPE 5", 0, 0.2, 0.05},
      // The ball rule wins over the line's own class.
      {"REDO_OP 3 TOOLTYPE 1 RADIUS 0.1 CORNER_RADIUS 0.4", 2, 0.1, 0.1},
      // Unknown words are passed over.
      {"REDO_OP 3 WOBBLE 9", 1, 0.2, 0.05},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    gSeen.clear();
    EXPECT_TRUE(Run(c.line));
    ASSERT_EQ(gSeen.size(), 1u);
    EXPECT_EQ(gSeen[0].kind, c.kind);
    EXPECT_DOUBLE_EQ(gSeen[0].radius, c.radius);
    EXPECT_DOUBLE_EQ(gSeen[0].corner, c.corner);
    EXPECT_EQ(gTool.kind, 1);
    EXPECT_DOUBLE_EQ(gTool.radius, 0.2);
    EXPECT_DOUBLE_EQ(gTool.corner, 0.05);
    EXPECT_EQ(GetOpStatus(3), 2);
  }
}

TEST_F(RedoOp, TheStockGoesIntoTheProcessBeforeTheRegeneration) {
  ASSERT_TRUE(Run("REDO_OP 3 STOCK 0.02 FSTOCK 0.005 TOL 0.001"));
  trOpInfo info;
  GetOpInfo(&info, 3);
  // A contour operation: stock at 3444, finish stock at 3452, tolerance at 3472.
  EXPECT_DOUBLE_EQ(info.get(OpInfoField<double>{3444}), 0.02);
  EXPECT_DOUBLE_EQ(info.get(OpInfoField<double>{3452}), 0.005);
  EXPECT_DOUBLE_EQ(info.get(OpInfoField<double>{3472}), 0.001);
}

TEST_F(RedoOp, AStopOrAnIncompleteOperationStopsTheScriptWithTheToolPutBack) {
  for (int ending : {1, 2}) {
    SCOPED_TRACE(ending == 1 ? "stopped by the user" : "left incomplete");
    gEnding = ending;
    gSeen.clear();
    EXPECT_FALSE(Run("REDO_OP 3 RADIUS 0.25 CORNER_RADIUS 0.3"));
    ASSERT_EQ(gSeen.size(), 1u);
    EXPECT_EQ(gSeen[0].kind, 2);
    EXPECT_EQ(gTool.kind, 1);
    EXPECT_DOUBLE_EQ(gTool.radius, 0.2);
    EXPECT_DOUBLE_EQ(gTool.corner, 0.05);
    SetOpStatus(3, 2);
  }
  EXPECT_NE(ReadText(dir_ + "QA_Log.txt").find("REDO_OP left operation 3 incomplete"), std::string::npos);
}

// ALL_OPS_TO_GEOM over the same operations: every one selected, each newly selected one told to
// the listeners as an operation (list code 2), then one conversion of the selection.
std::vector<std::string> gGeoCalls;
uint32_t gClock = 0;

class AllOpsToGeom : public RedoOp {
 protected:
  void SetUp() override {
    RedoOp::SetUp();
    gGeoCalls.clear();
    OpServiceHooks s = GetOpServiceHooks();
    s.notifySelectionListeners = [](int32_t list, int32_t change, int32_t item, int32_t value) {
      gGeoCalls.push_back("notify " + std::to_string(list) + " " + std::to_string(change) + " " +
                          std::to_string(item) + " " + std::to_string(value));
    };
    SetOpServiceHooks(s);
    ScriptShellHooks h = GetScriptShellHooks();
    h.selectedOpsToGeometry = [] {
      std::string selected;
      for (int16_t op = 1; op <= 3; ++op)
        if (IsOpTileSelected(op)) selected += std::to_string(op);
      gGeoCalls.push_back("convert " + selected);
    };
    SetScriptShellHooks(h);
    DeselectAllTiles();
    SetOpTileSelected(2, true);
    gGeoCalls.clear();
  }
  void TearDown() override {
    rPart.open = 0;
    SetTickSource(nullptr);
    RedoOp::TearDown();
  }
};

TEST_F(AllOpsToGeom, EveryOperationIsSelectedThenTheSelectionIsConverted) {
  EXPECT_FALSE(Run("ALL_OPS_TO_GEOM"));  // no part open: nothing changes
  EXPECT_TRUE(gGeoCalls.empty());
  EXPECT_FALSE(IsOpTileSelected(1));

  rPart.open = 1;
  EXPECT_TRUE(Run("ALL_OPS_TO_GEOM"));
  // Operation 2 was selected already: only 1 and 3 are news to the listeners.
  EXPECT_EQ(gGeoCalls, (std::vector<std::string>{"notify 2 0 1 1", "notify 2 0 3 1", "convert 123"}));
}

TEST_F(AllOpsToGeom, AStopConvertsWhatIsSelectedAndStopsTheScript) {
  rPart.open = 1;
  // Every look at the clock is a tick later: the stop poll runs every 20 ticks and finds the
  // Escape key waiting.
  gClock = 0;
  SetTickSource([] { return gClock++; });
  PostEventRecord(EventRecord{keyDown, intptr_t(0x1B) | (0x35 << 8), 1, Point{0, 0}, 0});
  EXPECT_FALSE(Run("ALL_OPS_TO_GEOM"));
  ASSERT_FALSE(gGeoCalls.empty());
  EXPECT_EQ(gGeoCalls.back(), "convert 123");
  EXPECT_LT(gClock, 100u);  // it stopped at the first poll, not after 16,000 operations
  EXPECT_NE(ReadText(dir_ + "QA_Log.txt").find("ALL_OPS_TO_GEOM was stopped"), std::string::npos);
}

}  // namespace
