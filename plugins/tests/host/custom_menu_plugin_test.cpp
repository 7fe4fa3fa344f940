// A plug-in compiled as C against the plug-in header adds pop-up items and a menu callback
// through the exported functions while it initialises, and hears of a choice among its items.
#include "plugins/host/custom_menus.h"

#include "plugin_host_fixture.h"
#include "plugins/host/plugin_loading.h"
#include "plugins/api/qv_plugin.h"

#include <string>

namespace plugintest {
namespace {

class CustomMenuPlugIn : public PlugInHostTest {
 protected:
  void TearDown() override {
    // The plug-in's callback must not outlive its module: a choice of the separator takes it
    // off, if a failed check left it on.
    if (qv_AddCustomMenuItem(47, -1, "cleanup", 0, 0, 1, 0) == 0) {
      MenuHandle m = newmenu(331, "Cleanup");
      AppendCustomMenuItems(m, 331);
      DispatchCustomMenuChoice(331, 1);
      DisposeMenu(m);
    }
    qv_DelCustomMenuItem(47, -2, 0);
    PlugInHostTest::TearDown();
  }
};

}  // namespace

TEST_F(CustomMenuPlugIn, ItsItemsFollowTheSeparatorAndItsCallbackHearsTheChoice) {
  AddPlugIn("custom_menu");
  ASSERT_EQ(InitPlugInHost(), 0);
  EXPECT_EQ(Record(),
            "custom_menu refused -1\n"
            "custom_menu add 0\n"
            "custom_menu add 0\n"
            "custom_menu count -1\n"
            "custom_menu count 2\n"
            "custom_menu callback 0\n"
            "custom_menu callback 0\n");
  MenuHandle menu = newmenu(331, "Attr");
  appendmenu(menu, "Own A;Own B");
  AppendCustomMenuItems(menu, 331);
  ASSERT_EQ(CountMenuItems(menu), 5);
  char text[256];
  getmenuitemtext(menu, 4, text);
  EXPECT_EQ(std::string(text), std::string(254, 'w')) << "cut at 254 characters, inserted in front";
  EXPECT_FALSE(IsMenuItemEnabled(menu, 4));
  getmenuitemtext(menu, 5, text);
  EXPECT_STREQ(text, "Mark;(it");
  int16_t mark = 0;
  GetItemMark(menu, 5, &mark);
  EXPECT_EQ(mark, checkMark);

  EXPECT_FALSE(DispatchCustomMenuChoice(331, 2)) << "an own item";
  EXPECT_TRUE(DispatchCustomMenuChoice(331, 5));
  // The separator: the callback takes itself off in the walk that calls it.
  EXPECT_TRUE(DispatchCustomMenuChoice(331, 3));
  EXPECT_TRUE(DispatchCustomMenuChoice(331, 5)) << "still the plug-ins' choice, with no one to tell";
  EXPECT_EQ(Record().substr(Record().find("custom_menu chosen")),
            "custom_menu chosen 47 item 2 data 2\n"
            "custom_menu chosen 47 item 0 data 2\n"
            "custom_menu removed 0\n");
  DisposeMenu(menu);
}

}  // namespace plugintest
