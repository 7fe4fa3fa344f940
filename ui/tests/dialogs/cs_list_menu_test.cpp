// The coordinate-system list's context menu: its entry 3 (changing the current system) is
// offered only when the current system may be modified.
#include "ui/dialogs/context_menu_owners.h"

#include <gtest/gtest.h>

#include "geometry/coord_systems.h"
#include "geometry/machine_cs.h"
#include "geometry/tests/cs_fixture.h"
#include "platform/menus.h"

namespace {

class CSListMenu : public cstest::CSTest {};

TEST_F(CSListMenu, EntryThreeFollowsWhetherTheCurrentCSMayBeModified) {
  cstest::machine.required[0] = {RequiredCSDef{}};
  LoadCSList();
  const int16_t mine = NewCSFromMatrix(trMatrix{}, 1, "Mine");
  MenuHandle menu = newmenu(304, "CS");
  appendmenu(menu, "New;Duplicate;Edit;Delete");
  struct Case {
    int16_t cs;  // CS 1 lies on the machine's required XY orientation
    bool enabled;
  };
  for (const Case c : {Case{1, false}, Case{mine, true}, Case{1, false}}) {
    SetCurCS(c.cs, false);
    ASSERT_EQ(GetCurCS(), c.cs);
    CSListMenuPrepare(menu, 304, -1);
    EXPECT_EQ(IsMenuItemEnabled(menu, 3), c.enabled) << c.cs;
    EXPECT_TRUE(IsMenuItemEnabled(menu, 2)) << "the other entries are left alone";
  }
  DisposeMenu(menu);
}

}  // namespace
