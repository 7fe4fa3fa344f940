// The modifier-key palette in the shell: the Help menu's "On-screen Modifier Keys" (command 127)
// opens and closes it with its check mark, its toggles reach the selection keys of every list,
// and the start-up step opens it again when it was open at the last quit.
#include "app/modifier_palette_wiring.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/event_pending.h"
#include "app/globals.h"
#include "app/menu_tables.h"
#include "app/startup_hooks.h"
#include "app/tests/shell_window_fixture.h"
#include "platform/menus.h"
#include "platform/tests/scratch_res_file.h"
#include "services/callback_lists.h"
#include "services/res_access.h"
#include "toolkit/dlog/cdlog.h"
#include "ui/wizards/modifier_palette.h"

namespace {

class ModifierPaletteWiring : public shelltest::ShellWindowTest {
 protected:
  void SetUp() override {
    ShellWindowTest::SetUp();
    saved_ = refnums;
    UseProgramDialogs();
    lang_ = openresfile(KV_PROGRAM_DIR "/../Res/english.LOC", fsRdPerm);
    ASSERT_GT(lang_, 0);
    refnums.lumStrRefNum = lang_;
    refnums.flavorRefNum = -1;
    defaults_ = std::make_unique<ScratchResFile>("modifier_wiring.rsc");
    refnums.defaultRefNum = defaults_->Ref();
    LoadMenuCommandTables();
    InsertMenuFromFiles(12, 0);
    ASSERT_NE(GetMenuHandle(12), nullptr);
    ClearNamedHandlers();
    SetModifierKeyHooks(ModifierKeyHooks{});
    WireModifierPalette();
  }
  void TearDown() override {
    if (CDlog* d = DialogObjectOf(kModifierPaletteWindow)) delete d;
    DeleteMenu(12);
    ClearNamedHandlers();
    UnregisterAppStep("OpenModifierPaletteAtStart");
    SetModifierKeyHooks(ModifierKeyHooks{});
    SetModifierPaletteHooks(ModifierPaletteHooks{});
    ReleaseProgramDialogs();
    CloseResFile(lang_);
    refnums = saved_;
    defaults_.reset();
    ShellWindowTest::TearDown();
  }
  static bool Checked() {
    int16_t mark = 0;
    GetItemMark(GetMenuHandle(12), CommandToMenuItem(12, 127), &mark);
    return mark != 0;
  }
  RefNums saved_{};
  int16_t lang_ = -1;
  std::unique_ptr<ScratchResFile> defaults_;
};

TEST_F(ModifierPaletteWiring, TheHelpCommandOpensAndClosesThePaletteWithItsCheckMark) {
  ASSERT_GT(CommandToMenuItem(12, 127), 0);
  EventRecord plain{};
  EXPECT_FALSE(EventHasPrimaryModifier(&plain));
  RunPendingMenuCommand("CModBTs", 127);
  ASSERT_TRUE(IsModifierPaletteOpen());
  EXPECT_TRUE(Checked());
  // The shift toggle makes a plain click an extending one for the lists' selection.
  EventRecord hit{};
  DialogObjectOf(kModifierPaletteWindow)->ItemHit(1, hit);
  EXPECT_TRUE(EventHasPrimaryModifier(&plain));
  RunPendingMenuCommand("CModBTs", 127);
  EXPECT_FALSE(IsModifierPaletteOpen());
  EXPECT_FALSE(Checked());
  EXPECT_FALSE(EventHasPrimaryModifier(&plain));
  // Closed by its command: the next start leaves it closed.
  ASSERT_TRUE(IsAppStepRegistered("OpenModifierPaletteAtStart"));
  RunAppStep("OpenModifierPaletteAtStart");
  EXPECT_FALSE(IsModifierPaletteOpen());
}

TEST_F(ModifierPaletteWiring, OpenAtQuitItOpensAgainAtTheNextStart) {
  RunPendingMenuCommand("CModBTs", 127);
  ASSERT_TRUE(IsModifierPaletteOpen());
  CloseSlotWindow(kModifierPaletteWindow);  // the quit's closing of every window
  EXPECT_FALSE(Checked());
  RunAppStep("OpenModifierPaletteAtStart");
  EXPECT_TRUE(IsModifierPaletteOpen());
  EXPECT_TRUE(Checked());
}

}  // namespace
