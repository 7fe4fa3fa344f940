#include "services/alerts.h"

#include "text_fixture.h"

#include <gtest/gtest.h>

#include <string>

using kvtest::ServicesTest;

namespace {

struct PromptState {
  int16_t lastTile = 0;
  int16_t construction = 0;
  bool lathe = false;
  int32_t field113 = 0;
  bool threadMill = false;
  int16_t dialogAnswer = 0;
};
PromptState gState;

void InstallPromptHooks() {
  ItemPromptHooks h;
  h.dialogItemHelp = [](int16_t, int16_t, int16_t) { return gState.dialogAnswer; };
  h.lastTileItem = [](int16_t) { return gState.lastTile; };
  h.constructionCommand = [] { return gState.construction; };
  h.isLathePart = [] { return gState.lathe; };
  h.curProcessField113 = [] { return gState.field113; };
  h.isCurMillProcessThreadMill = [] { return gState.threadMill; };
  SetItemPromptHooks(h);
}

struct PromptCase {
  PromptState state;
  int16_t window, item, expected;
};

class ItemPrompt : public ServicesTest, public ::testing::WithParamInterface<PromptCase> {};

TEST_P(ItemPrompt, IdFollowsTheWindowsRule) {
  const PromptCase& c = GetParam();
  gState = c.state;
  InstallPromptHooks();
  EXPECT_EQ(GetItemPromptID(c.window, c.item), c.expected)
      << "window " << c.window << " item " << c.item;
}

PromptState Tiles(int16_t n) { PromptState s; s.lastTile = n; return s; }
PromptState Construction(int16_t c) { PromptState s; s.construction = c; return s; }
PromptState Lathe() { PromptState s; s.lathe = true; return s; }
PromptState Field113(int32_t v) { PromptState s; s.field113 = v; return s; }
PromptState ThreadMill() { PromptState s; s.threadMill = true; return s; }
PromptState Dialog(int16_t id) { PromptState s; s.dialogAnswer = id; return s; }

INSTANTIATE_TEST_SUITE_P(
    Windows, ItemPrompt,
    ::testing::Values(
        // Defaults and negative items.
        PromptCase{{}, 20, 7, 2007}, PromptCase{{}, 20, 150, int16_t(100 - 2000 - 150)},
        PromptCase{{}, 20, -5, -5}, PromptCase{{}, 3, 120, int16_t(100 - 300 - 120)},
        // The dialog object's own answer comes first; zero means it has none.
        PromptCase{Dialog(4242), 3, 41, 4242}, PromptCase{Dialog(0), 20, 7, 2007},
        // Tile-list windows.
        PromptCase{Tiles(10), 3, 41, 309}, PromptCase{Tiles(10), 3, 2, 302},
        PromptCase{Tiles(10), 3, 8, 303}, PromptCase{Tiles(10), 3, 12, 311},
        PromptCase{Tiles(10), 3, 18, 318}, PromptCase{Tiles(16), 3, 30, 317},
        PromptCase{Tiles(10), 4, 25, 411}, PromptCase{Tiles(10), 5, 9, 503},
        PromptCase{Tiles(10), 5, 3, 503}, PromptCase{Tiles(10), 4, 1, 401},
        // Construction palette.
        PromptCase{Construction(4), 11, 30, 30130}, PromptCase{Construction(0), 11, 1, 30001},
        PromptCase{{}, 11, 41, 27997}, PromptCase{{}, 11, 54, 27998},
        PromptCase{{}, 11, 37, 27999}, PromptCase{{}, 11, 35, 1135},
        // Lathe variants.
        PromptCase{Lathe(), 34, 5, 3455}, PromptCase{{}, 34, 5, 3405},
        PromptCase{Lathe(), 58, 2, 5852},
        // Window 69 by the current process's field.
        PromptCase{Field113(1), 69, 12, 6929}, PromptCase{Field113(3), 69, 12, 6953},
        PromptCase{Field113(1), 69, 14, 6934}, PromptCase{Field113(3), 69, 14, 6914},
        PromptCase{Field113(0), 69, 12, 6912},
        // Thread milling.
        PromptCase{ThreadMill(), 132, 5, 31705}, PromptCase{ThreadMill(), 133, 5, 32705},
        PromptCase{ThreadMill(), 132, 120, -31720}, PromptCase{ThreadMill(), 133, 100, -32700},
        PromptCase{{}, 132, 5, 13205}),
    [](const ::testing::TestParamInfo<PromptCase>& info) {
      return "case" + std::to_string(info.index) + "_window" +
             std::to_string(info.param.window) + "_item" +
             std::to_string(info.param.item < 0 ? 0 : info.param.item);
    });

class ItemPromptDefaults : public ServicesTest {};

TEST_F(ItemPromptDefaults, WithoutHooksEachWindowGivesItsNeutralId) {
  EXPECT_EQ(GetItemPromptID(34, 5), 3405);
  EXPECT_EQ(GetItemPromptID(132, 5), 13205);
  EXPECT_EQ(GetItemPromptID(11, 2), 30002);
}

}  // namespace
