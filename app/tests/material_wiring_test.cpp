// The shell's material wiring: the part-information setter's material kinds reach the part's
// material, and the window hooks ask whether the material window is open.
#include "app/material_wiring.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/lathedlg/lathe_dialog_services.h"
#include "app/start_placeholders.h"
#include "app/window_table.h"
#include "plugins/api/qv_plugin.h"
#include "document/part_io.h"
#include "services/material_db_callbacks.h"
#include "tools/material/material_callbacks.h"

namespace {

int32_t gOpen = 0;
int32_t WindowEntry(int32_t index, void*, int32_t) { return index == 4 ? gOpen : 0; }

class MaterialWiring : public ::testing::Test {
 protected:
  void SetUp() override {
    savedStart_ = GetStartPlaceholderHooks();
    savedTable_ = GetWindowTableHooks();
    savedLathe_ = GetLatheDialogHooks();
    savedInfo_ = rPart.info;
    gOpen = 0;
    WireMaterialDatabase();
    ClearMaterialDBCallbacks();
    ForgetCustomMaterialDBState();
    InstallDefaultMaterialCallbacks();
  }
  void TearDown() override {
    ClearMaterialDBCallbacks();
    ForgetCustomMaterialDBState();
    InstallDefaultMaterialCallbacks();
    rPart.info = savedInfo_;
    SetStartPlaceholderHooks(savedStart_);
    SetWindowTableHooks(savedTable_);
    SetLatheDialogHooks(savedLathe_);
  }
  StartPlaceholderHooks savedStart_;
  WindowTableHooks savedTable_;
  LatheDialogHooks savedLathe_;
  trPartInfo savedInfo_{};
};

TEST_F(MaterialWiring, ThePartInformationSetterTakesTheMaterialKinds) {
  qv_SetPartInfoS(3, "Brass");
  qv_SetPartInfoS(2, "C360");
  qv_SetPartInfoS(4, "60 BHN");
  EXPECT_EQ(PartMaterialFamily(), "Brass");
  EXPECT_EQ(PartMaterialAlloy(), "C360");
  EXPECT_EQ(PartMaterialHardness(), "60 BHN");
  // Wired twice, the setter still stores once and the texts read back as they were set.
  WireMaterialDatabase();
  qv_SetPartInfoS(2, "C260 cartridge brass alloy 70/30 long");
  char text[32] = {};
  qv_GetPartInfoS(2, text);
  EXPECT_STREQ(text, "C260 cartridge brass alloy 70");  // 29 characters
  EXPECT_EQ(PartMaterialFamily(), "Brass");
  // The machine's names are read-only through this setter.
  EXPECT_EQ(qv_SetPartInfoS(16, "x"), -9);
}

TEST_F(MaterialWiring, TheWindowHooksAskWhetherTheMaterialWindowIsOpen) {
  const WindowTableHooks& table = GetWindowTableHooks();
  const LatheDialogHooks& lathe = GetLatheDialogHooks();
  ASSERT_NE(table.customMaterialInstalled, nullptr);
  ASSERT_NE(lathe.customMaterialState, nullptr);
  EXPECT_FALSE(table.customMaterialInstalled());
  EXPECT_FALSE(lathe.customMaterialState());
  SetMaterialUICallback(4, WindowEntry);
  gOpen = 1;
  EXPECT_TRUE(table.customMaterialInstalled());
  EXPECT_TRUE(lathe.customMaterialState());
}

}  // namespace
