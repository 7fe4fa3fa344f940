// The CAM palette's custom processes and solid modes through the exported functions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "plugins/api/qv_plugin.h"
#include "ui/dialogs/cam_pal_custom_tiles.h"  // the palette side: reset and insertion

namespace {

int32_t Owner(int32_t, void*, void*) { return 0; }

class CamPalProcs : public testing::Test {
 protected:
  void SetUp() override {
    ResetCamPalCustomTables();
    SetCamPalWindowLink({});
  }
  void TearDown() override { ResetCamPalCustomTables(); }
  static std::string Name(int32_t row, int32_t column) {
    char name[256] = "unchanged";
    qv_GetCamPalCustomProcNameEx(row, column, name);
    return name;
  }
};

TEST_F(CamPalProcs, RowsByTheirNumbers) {
  int tag = 0;
  ASSERT_GE(qv_InsertCamPalCustomProcEx(1, 0, "MillA", Owner, &tag), 0);
  ASSERT_GE(qv_InsertCamPalCustomProcEx(1, 1, "MillB", Owner, nullptr), 0);
  ASSERT_GE(qv_InsertCamPalCustomProcEx(2, 0, "LatheA", Owner, nullptr), 0);
  EXPECT_EQ(qv_GetCamPalCustomProcNum(), 2);
  EXPECT_EQ(qv_GetCamPalCustomProcNumEx(1), 2);
  EXPECT_EQ(qv_GetCamPalCustomProcNumEx(2), 1);
  EXPECT_EQ(qv_GetCamPalCustomProcNumEx(-1), 2);  // the palette is not open: the first row
  EXPECT_EQ(Name(2, 0), "LatheA");
  EXPECT_EQ(Name(7, 1), "MillB");
  char name[256] = "unchanged";
  EXPECT_EQ(qv_GetCamPalCustomProcName(2, name), -1);
  EXPECT_EQ(qv_GetCamPalCustomProcName(-1, name), -1);
  EXPECT_STREQ(name, "unchanged");
  EXPECT_EQ(qv_GetCamPalCustomProcName(0, name), 0);
  EXPECT_STREQ(name, "MillA");

  qv_cam_pal_proc cb = nullptr;
  void* data = nullptr;
  int32_t value = 0;
  ASSERT_EQ(qv_GetCamPalCustomProcInfo(1, 0, nullptr, &cb, &data, &value), 0);
  EXPECT_EQ(cb, &Owner);
  EXPECT_EQ(data, &tag);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(qv_GetCamPalCustomProcInfo(2, 1, nullptr, &cb, nullptr, nullptr), -1);
  int32_t vis = -5, mask = 0;
  ASSERT_EQ(qv_GetCamPalCustomProcVisibility(2, 0, &vis), 0);
  ASSERT_EQ(qv_GetCamPalCustomProcVisibilityMask(2, 0, &mask), 0);
  EXPECT_EQ(vis, 1);
  EXPECT_EQ(mask, -1);
  EXPECT_EQ(qv_GetCamPalCustomProcVisibility(2, 1, &vis), -1);
}

TEST_F(CamPalProcs, RemovalsByPositionAndRow) {
  ASSERT_GE(qv_InsertCamPalCustomProcEx(0, 0, "Both", Owner, nullptr), 0);  // row 0: both rows
  ASSERT_GE(qv_InsertCamPalCustomProcEx(1, 1, "MillOnly", Owner, nullptr), 0);
  // A position beyond both rows changes nothing.
  qv_DeleteCamPalCustomProc(5);
  EXPECT_EQ(qv_GetCamPalCustomProcNumEx(1), 2);
  EXPECT_EQ(qv_GetCamPalCustomProcNumEx(2), 1);
  // Position 1 lies only in the first row.
  qv_DeleteCamPalCustomProc(1);
  EXPECT_EQ(qv_GetCamPalCustomProcNumEx(1), 1);
  EXPECT_EQ(qv_GetCamPalCustomProcNumEx(2), 1);
  // The second row alone.
  qv_DeleteCamPalCustomProcEx(2, 0);
  EXPECT_EQ(qv_GetCamPalCustomProcNumEx(2), 0);
  EXPECT_EQ(Name(1, 0), "Both");
}

TEST_F(CamPalProcs, LongNamesAreCutAt255) {
  const std::string longName(400, 'n');
  ASSERT_GE(qv_InsertCamPalCustomProcEx(1, 0, longName.c_str(), Owner, nullptr), 0);
  char buffer[300];
  std::memset(buffer, 'x', sizeof buffer);
  ASSERT_EQ(qv_GetCamPalCustomProcNameEx(1, 0, buffer), 0);
  EXPECT_EQ(std::strlen(buffer), 255u);
  EXPECT_EQ(buffer[256], 'x');
}

TEST(CamPalSolidModes, ItemsAndColours) {
  qv_DeleteCamPalCustomSolidModeMenuItem(-1);
  EXPECT_EQ(qv_DeleteCamPalCustomSolidModeMenuItem(3), -1);  // never added
  QV_SolidModeColor c{0.25f, 0.5f, 0.75f, 9};
  ASSERT_EQ(qv_AddCamPalCustomSolidModeMenuItem(3, "Mine", &c, 1), 0);
  int32_t count = -1;
  ASSERT_EQ(qv_GetCamPalCustomSolidModeMenuItemCount(&count), 0);
  EXPECT_EQ(count, 1);
  QV_SolidModeColor got{};
  ASSERT_EQ(qv_GetCustomSolidModeColor(7, &got), 0);  // item 3 is mode 7
  EXPECT_FLOAT_EQ(got.blue, 0.75f);
  char name[256];
  int32_t ticked = 0;
  ASSERT_EQ(qv_GetCamPalCustomSolidModeMenuItem(3, name, &got, &ticked), 0);
  EXPECT_STREQ(name, "Mine");
  EXPECT_EQ(ticked, 1);
  ASSERT_EQ(qv_DeleteCamPalCustomSolidModeMenuItem(3), 0);
  EXPECT_EQ(qv_GetCustomSolidModeColor(7, &got), -1);
  EXPECT_EQ(qv_GetCustomSolidModeColor(3, &got), -1);
  ASSERT_EQ(qv_GetCustomSolidModeColor(0, &got), 0);
  EXPECT_EQ(got.red, 1.0f);
  EXPECT_EQ(got.green, 1.0f);
  EXPECT_EQ(got.blue, 0.0f);
}

}  // namespace
