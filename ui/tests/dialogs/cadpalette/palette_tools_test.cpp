// The point, line and circle sub-palettes: each item's function, the tool state and prompt
// entries of the construction items (labels from the program's string lists 3 and 530), the Z
// entries left out on a plain lathe part, and where the other items go.
#include "ui/dialogs/cadpalette/palette_tools.h"

#include "geometry/constructions/construction_io.h"
#include "platform/resources.h"
#include "services/res_access.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The calls that the hooks below record, in order. A test clears it just before each hit and then
// compares the full list, so an extra call fails as surely as a missing one.
std::vector<std::string> gCalls;
// Read by the plainLathe hook at the time of each call, for the handlers' sake. PaletteToolPrompt
// takes the same choice as an argument instead.
bool gLathe = false;

// Replaces whatever the palette would open with hooks that only record, so the handlers run
// without a window. The labels are still real ones, read from the language file.
class PaletteTools : public ::testing::Test {
 protected:
  void SetUp() override {
    lang_ = openresfile(KV_LANGUAGE_FILE, fsRdPerm);
    ASSERT_GT(lang_, 0);
    // The axis letters are read from the language file's list 530.
    saved_ = refnums;
    refnums.lumStrRefNum = lang_;
    gCalls.clear();
    gLathe = false;
    PaletteToolHooks h;
    h.openConstructionWindow = [](int16_t w) { gCalls.push_back("window " + std::to_string(w)); };
    h.pointOnArcDialog = [] { gCalls.push_back("point on arc"); };
    h.mainLevelFunction = [](int32_t f) { gCalls.push_back("main " + std::to_string(f)); };
    h.plainLathe = [] { return gLathe; };
    SetPaletteToolHooks(h);
    PromptWindowHooks p;
    p.openAndSetUp = [](const PromptRecord&) {
      // Logs the state at the moment the prompt opens, which shows that the handler sets the state
      // first and opens the prompt second.
      gCalls.push_back("prompt " + std::to_string(GetPaletteState()));
      return true;
    };
    SetPromptWindowHooks(p);
    // Stands in for the palette's reset: it notes whether the front flag was passed and puts the
    // state back to resting.
    SetPaletteResetProc([](bool front) {
      gCalls.push_back(front ? "reset front" : "reset");
      SetPaletteState(kPaletteResting);
      return int32_t(0);
    });
    SetPaletteState(kPaletteResting);
  }
  void TearDown() override {
    SetPaletteToolHooks(PaletteToolHooks{});
    SetPromptWindowHooks(PromptWindowHooks{});
    SetPaletteResetProc(nullptr);
    SetPaletteState(kPaletteResting);
    refnums = saved_;
    // TearDown also runs when SetUp has failed, so a file that never opened must not be closed.
    if (lang_ > 0) CloseResFile(lang_);
  }
  int16_t lang_ = -1;
  RefNums saved_;
};

// "G Point*" is an entity field labelled Point whose label switch is active; N a number, C a
// coordinate; "-" no entry.
std::string Describe(const PromptEntry& e) {
  if (!e.shown) return "-";
  // The field kind is tested before the format, so an entity field is G whatever its format; a
  // field that is neither that nor a number falls to C.
  std::string s = e.fieldKind == kPromptFieldGeo ? "G " : e.format == kPromptFormatNumber ? "N " : "C ";
  s += PromptEntryLabel(e);
  if (e.labelActive) s += "*";
  return s;
}

// Checks each item in two ways: the prompt record that its function yields, and the state in which
// a real hit on it opens the prompt.
TEST_F(PaletteTools, TheConstructionItemsGiveTheirStatesAndPrompts) {
  struct Case {
    int32_t level;
    int16_t item;
    int32_t state;
    const char* entries[4];
    int flags;  // 1 the extra fields, 2 the alternative layout
  } cases[] = {
      {kPointTools, 1, 0, {"C X", "C Y", "C Z", "G Point"}, 0},
      {kPointTools, 2, 1, {"G Point*", "C Distance", "C Angle", "-"}, 0},
      {kPointTools, 5, 2, {"G Circle", "-", "-", "-"}, 0},
      {kPointTools, 6, 39, {"G Entity", "-", "-", "-"}, 0},
      {kPointTools, 8, 3, {"C X", "C Y", "C Z", "-"}, 1},
      {kLineTools, 1, 16, {"G Point*", "G Point*", "-", "-"}, 0},
      {kLineTools, 2, 10, {"G Point*", "C Angle", "-", "-"}, 0},
      {kLineTools, 3, 11, {"G Circle", "C Angle", "-", "-"}, 0},
      {kLineTools, 4, 12, {"G Line", "N Distance", "-", "-"}, 0},
      {kLineTools, 5, 13, {"G Point*", "G Line", "-", "-"}, 0},
      {kLineTools, 6, 14, {"C X", "C Z", "-", "-"}, 2},
      {kLineTools, 7, 15, {"C X", "C Y", "C Z", "-"}, 1},
      {kCircleTools, 1, 20, {"G Center*", "N Radius", "-", "-"}, 0},
      {kCircleTools, 2, 21, {"G Center*", "G Point*", "-", "-"}, 0},
      {kCircleTools, 3, 24, {"G Point*", "G Point*", "N Radius", "-"}, 0},
      {kCircleTools, 4, 23, {"G Entity*", "G Entity*", "G Entity*", "-"}, 0},
  };
  // Indexed by the level itself, so the order must match the values of kPointTools, kLineTools and
  // kCircleTools.
  void (*handlers[])(int16_t) = {HandlePointTools, HandleLineTools, HandleCircleTools};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << " item " << c.item);
    // Starts at -1, a value that no row expects, so a state that was never written cannot pass.
    int32_t state = -1;
    PromptRecord rec;
    ASSERT_TRUE(PaletteToolPrompt(c.level, PaletteToolFunction(c.level, c.item), false, &state, &rec));
    EXPECT_EQ(state, c.state);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Describe(rec.entries[i]), c.entries[i]) << "entry " << i + 1;
    // The bits are tested apart: 1 must match extraFields and 2 altLayout. Item 6 of the line
    // tools, with flags 2, must therefore have the alternative layout and no extra fields.
    EXPECT_EQ(rec.extraFields != 0, (c.flags & 1) != 0);
    EXPECT_EQ(rec.altLayout != 0, (c.flags & 2) != 0);
    // The item hit opens the prompt in that state.
    gCalls.clear();
    // Without this the state left by the previous row would still stand when the handler starts.
    SetPaletteState(kPaletteResting);
    handlers[c.level](c.item);
    EXPECT_EQ(gCalls, std::vector<std::string>{"prompt " + std::to_string(c.state)});
  }
}

// Z entries go blank where they stand and the others do not move up: item 1 of the point tools
// keeps its Point field in the fourth place, behind an empty third.
TEST_F(PaletteTools, APlainLathePartLeavesTheZEntriesOut) {
  struct Case {
    int32_t level;
    int16_t item;
    const char* entries[4];
  } cases[] = {
      {kPointTools, 1, {"C X", "C Y", "-", "G Point"}},
      {kPointTools, 8, {"C X", "C Y", "-", "-"}},
      {kLineTools, 6, {"C X", "-", "-", "-"}},
      {kLineTools, 7, {"C X", "C Y", "-", "-"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << " item " << c.item);
    int32_t state = -1;
    PromptRecord rec;
    ASSERT_TRUE(PaletteToolPrompt(c.level, PaletteToolFunction(c.level, c.item), true, &state, &rec));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Describe(rec.entries[i]), c.entries[i]) << "entry " << i + 1;
  }
}

// Covers the items that open no prompt. Several share one result: 9, 12 and 18 of the point tools
// all reset the palette to the front.
TEST_F(PaletteTools, TheOtherItemsOpenWindowsResetOrRunTheMainLevelsItems) {
  struct Case {
    int32_t level;
    int16_t item;
    const char* call;  // null: nothing
  } cases[] = {
      {kPointTools, 3, "window 27"},   {kPointTools, 4, "window 28"},  {kPointTools, 7, "point on arc"},
      {kPointTools, 18, "reset front"}, {kPointTools, 12, "reset front"}, {kPointTools, 9, "reset front"},
      {kPointTools, 20, "main 11"},    {kPointTools, 19, "main 12"},
      {kLineTools, 9, "reset front"},  {kLineTools, 18, "reset front"}, {kLineTools, 20, "main 11"},
      {kLineTools, 19, "main 12"},     {kLineTools, 8, nullptr},        {kLineTools, 12, nullptr},
      {kCircleTools, 5, nullptr},      {kCircleTools, 18, "reset front"}, {kCircleTools, 20, "main 11"},
  };
  void (*handlers[])(int16_t) = {HandlePointTools, HandleLineTools, HandleCircleTools};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << " item " << c.item);
    gCalls.clear();
    handlers[c.level](c.item);
    // A null call expects an empty log, so such an item must do nothing at all.
    EXPECT_EQ(gCalls, c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{});
  }
}

}  // namespace

namespace {

// The operations are numbered from item 10, so item 12 gives 2 and item 15 gives 5. Items 18 to 20
// carry on with 6 to 8, skipping 16 and 17, which give 15 like the other items without a function
// here.
TEST(ChainTools, ItemsMapToTheSixOperationsTheShapesAndTheWorkgroupItems) {
  struct Case {
    int16_t item;
    int32_t function;
  } cases[] = {{10, 0}, {12, 2}, {15, 5}, {18, 6}, {19, 7}, {20, 8}, {1, 15}, {9, 15}, {16, 15}, {17, 15}};
  for (const Case& c : cases) EXPECT_EQ(ChainToolFunction(c.item), c.function) << c.item;
}

TEST(ChainTools, AnItemOfAClosedOrDisabledPaletteDoesNothing) {
  std::vector<std::string> calls;
  // A lambda can use a static local without capturing it, which lets these hooks reach the test's
  // own list.
  static std::vector<std::string>* seen = &calls;
  PaletteToolHooks h;
  h.mainLevelFunction = [](int32_t f) { seen->push_back("main " + std::to_string(f)); };
  // The comma first records the question and then answers false, so even asking for the option key
  // would show in the log. An empty log means that the handler stopped before that.
  h.optionKeyDown = [] { return seen->push_back("option"), false; };
  SetPaletteToolHooks(h);
  for (int16_t item : {10, 18, 19, 20}) HandleChainTools(item);
  EXPECT_TRUE(calls.empty());
  // This test has no fixture, so it clears the hooks itself; they would otherwise go on pointing
  // at a list that is gone.
  SetPaletteToolHooks(PaletteToolHooks{});
}

}  // namespace
