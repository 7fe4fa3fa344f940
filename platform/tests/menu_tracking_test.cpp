/*
 * Checks what a delegate installed through ZMKXApplicationDelegate is told while a pop-up menu is
 * tracked. The fixture lists one menu of three entries, the last disabled, and the delegates write
 * each report as text into the global gReports, which the tests compare once the raising call
 * returns. The delegate outlives a test, so TearDown takes it out again.
 */
#include "platform/menu_tracking.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/menus.h"

namespace {

std::vector<std::string> gReports;

void Record(const MenuTrackingInfo* info) {
  // A menuId of 0 marks a phase report, with the phase in the upper 16 bits of item: 2 << 16 is
  // written "phase 2". An item report reads "700/2".
  if (info->menuId == 0)
    gReports.push_back("phase " + std::to_string(uint32_t(info->item) >> 16));
  else
    gReports.push_back(std::to_string(info->menuId) + "/" + std::to_string(info->item));
}

// Removes itself at the first report, as a choice ends a preview.
void RecordOnce(const MenuTrackingInfo* info) {
  Record(info);
  ZMKXApplicationDelegate(nullptr, kMenuTrackingDelegate, nullptr);
}

class MenuTrackingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitMenus();
    gReports.clear();
    menu_ = newmenu(700, "Pop");
    appendmenu(menu_, "One;Two;(Three");
    InsertMenu(menu_, hierMenu);
  }
  void TearDown() override {
    ZMKXApplicationDelegate(nullptr, kMenuTrackingDelegate, nullptr);
    // Resets the menu list while menu_ is still valid, so the list never holds a disposed menu.
    InitMenus();
    DisposeMenu(menu_);
  }
  MenuHandle menu_ = nullptr;
};

TEST_F(MenuTrackingTest, APopUpReportsItsBeginningAndEndAroundTheChoiceAndHighlightsInBetween) {
  ZMKXApplicationDelegate(nullptr, kMenuTrackingDelegate, Record);
  struct Case {
    int16_t queuedItem;  // 0: nothing queued
    int32_t answer;
  };
  const Case cases[] = {{2, (700 << 16) | 2}, {0, 0}, {3, 0}};  // entry 3 is disabled
  for (const Case& c : cases) {
    gReports.clear();
    if (c.queuedItem) PostMenuChoice(700, c.queuedItem);
    EXPECT_EQ(PopUpMenuSelect(menu_, 10, 10, 1), c.answer) << c.queuedItem;
    EXPECT_EQ(gReports, (std::vector<std::string>{"phase 1", "phase 2"})) << c.queuedItem;
  }
  gReports.clear();
  // Raised by hand, since the queued choices above reported phases and no item.
  RaiseMenuTrackingItem(700, 2);
  RaiseMenuTrackingPhase(kMenuTrackingEnds);
  EXPECT_EQ(gReports, (std::vector<std::string>{"700/2", "phase 2"}));
}

TEST_F(MenuTrackingTest, OnlyKind14IsServedAndAProcedureMayRemoveItself) {
  ZMKXApplicationDelegate(nullptr, 13, Record);
  EXPECT_EQ(GetMenuTrackingDelegate(), nullptr);
  RaiseMenuTrackingItem(700, 1);
  EXPECT_TRUE(gReports.empty());

  ZMKXApplicationDelegate(nullptr, kMenuTrackingDelegate, RecordOnce);
  PostMenuChoice(700, 1);
  EXPECT_EQ(PopUpMenuSelect(menu_, 10, 10, 1), (700 << 16) | 1);
  // The choice is still returned, but "phase 2" reaches nobody.
  EXPECT_EQ(gReports, std::vector<std::string>{"phase 1"}) << "removed by its first report";
  EXPECT_EQ(GetMenuTrackingDelegate(), nullptr);
}

}  // namespace
