// The shell's material wiring: the part-information setter's material kinds, the other kinds
// still going where they went, and the window hooks that ask whether the material window is open.
#include "app/material_wiring.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/lathedlg/lathe_dialog_services.h"
#include "app/start_placeholders.h"
#include "app/window_table.h"
#include "document/part_io.h"
#include "services/material_db_callbacks.h"
#include "tools/material/material_callbacks.h"

namespace {

std::vector<std::pair<int16_t, std::string>> gOther;
int32_t gOpen = 0;
int32_t WindowEntry(int32_t index, void*, int32_t) { return index == 4 ? gOpen : 0; }

class MaterialWiring : public ::testing::Test {
 protected:
  void SetUp() override {
    savedStart_ = GetStartPlaceholderHooks();
    savedTable_ = GetWindowTableHooks();
    savedLathe_ = GetLatheDialogHooks();
    savedInfo_ = rPart.info;
    gOther.clear();
    gOpen = 0;
    // What the setter did before the material wiring: the kinds it does not take stay there.
    StartPlaceholderHooks start = savedStart_;
    start.setPartInfoS = [](int16_t kind, const char* text) { gOther.emplace_back(kind, text); };
    SetStartPlaceholderHooks(start);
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
  EXPECT_TRUE(gOther.empty());
  qv_SetPartInfoS(15, "post.txt");
  ASSERT_EQ(gOther.size(), 1u);
  EXPECT_EQ(gOther[0].first, 15);
  EXPECT_EQ(gOther[0].second, "post.txt");
  // Wired twice, the setter does not call itself.
  WireMaterialDatabase();
  qv_SetPartInfoS(16, "x");
  EXPECT_EQ(gOther.size(), 2u);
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
