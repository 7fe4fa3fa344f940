// The kernel's view of the developer switches: the found flag from a real marker file in the
// program folder, the switches from a part path that names switches and values, scanned as the
// refresh scans the open part's path.
#include "toolpaths/nckernel/kernel_switches.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "services/folders.h"
#include "toolpaths/nckernel/nc_edge.h"
#include "toolpaths/nckernel/nc_tool.h"
#include "toolpaths/nckernel/offset_facet.h"
#include "toolpaths/nckernel/switch_names.h"

namespace {

constexpr int32_t kShow4B = 140, kShow4BB = 141, kShow4C = 142, kDuz3 = 5;
constexpr int32_t kTool = 0, kTol = 2, kTolFacet = 4;

class KernelSwitches : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = (std::filesystem::temp_directory_path() / "kv-ncswitch-XXXXXX").string();
    ASSERT_NE(mkdtemp(dir_.data()), nullptr);
    dir_ += "/";
    saved_ = GetDebugSwitches();
    SetProgramFolder(dir_.c_str());
  }
  void TearDown() override {
    GetDebugSwitches() = saved_;
    SetProgramFolder(nullptr);
    std::filesystem::remove_all(dir_);
  }
  void Marker(bool present) {
    const std::string file = dir_ + "_VXQ_DEBUG";
    if (!present) {
      std::filesystem::remove(file);
      return;
    }
    std::FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  }

  // The marker is looked for, then the part path is scanned as the refresh scans it.
  void Refresh(DebugSwitches& r) {
    ReadDebugSwitches(r);
    if (r.found) ScanDebugPath(r, "/HOME/CAM/PARTS/SHOW4_BB_TOLFACET20.EKVX");
  }

  std::string dir_;
  DebugSwitches saved_;
};

TEST_F(KernelSwitches, ThePartPathNamesSwitchesAndValuesWhileTheMarkerIsThere) {
  Marker(true);
  DebugSwitches& r = GetDebugSwitches();
  Refresh(r);
  ASSERT_EQ(r.found, 1);
  struct Case {
    int32_t n;
    bool on;
  } switches[] = {{kShow4BB, true}, {kShow4B, true}, {kShow4C, false}, {kDuz3, false}, {-1, false}, {155, false}};
  for (const Case& c : switches) EXPECT_EQ(IsDebugSwitchOn(r, c.n) != 0, c.on) << c.n;
  int32_t v = -7;
  ASSERT_TRUE(GetDebugSwitchValue(r, kTolFacet, &v));
  EXPECT_EQ(v, 20);
  v = -7;
  // "TOL" is read after its first occurrence, which is followed by "F": no digits, no value.
  EXPECT_FALSE(GetDebugSwitchValue(r, kTol, &v));
  EXPECT_FALSE(GetDebugSwitchValue(r, kTool, &v));
  EXPECT_FALSE(GetDebugSwitchValue(r, 5, &v));
  EXPECT_EQ(v, -7);
}

// The record keeps the flags of the refresh before, but without the marker they count for nothing.
TEST_F(KernelSwitches, WithoutTheMarkerEverySwitchIsOff) {
  Marker(true);
  DebugSwitches& r = GetDebugSwitches();
  Refresh(r);
  ASSERT_EQ(IsDebugSwitchOn(r, kShow4BB), 1);
  Marker(false);
  Refresh(r);
  EXPECT_EQ(r.found, 0);
  EXPECT_EQ(r.flags[kShow4BB], 1);  // still held by the record
  EXPECT_EQ(IsDebugSwitchOn(r, kShow4BB), 0);
  EXPECT_EQ(IsDebugSwitchOn(r, kShow4B), 0);
  int32_t v = -7;
  EXPECT_FALSE(GetDebugSwitchValue(r, kTolFacet, &v));
  EXPECT_EQ(v, -7);
}

// The kernel's numbered switches name the keyword of the program's table at that number.
TEST(KernelSwitchNumbers, EachNumberIsItsKeyword) {
  struct Case {
    int32_t n;
    const char* keyword;
  } cases[] = {{kSwitchNormal, "NORMAL"},   {kSwitchShow3S, "SHOW3_S"},   {kSwitchFitBox, "FITBOX"},
               {kSwitchFitBox2, "FITBOX2"}, {kSwitchShow2Z, "SHOW2_Z"},   {kSwitchShow3A, "SHOW3_A"},
               {kSwitchArrow, "ARROW"},     {kSwitchArrowAll, "ARROWALL"}, {kSwitchBoop, "BOOP"},
               {kSwitchLine, "LINE"},       {kSwitchEdge, "EDGE"},        {kSwitchSilE, "SILE"},
               {kSwitchShow3Y, "SHOW3_Y"},  {kSwitchShow4E, "SHOW4_E"},   {kSwitchShow4J, "SHOW4_J"},
               {kSwitchShow3G, "SHOW3_G"},  {kSwitchShow4I, "SHOW4_I"},   {kSwitchShow4II, "SHOW4_II"},
               {kSwitchShow3I, "SHOW3_I"},  {kSwitchShow3P, "SHOW3_P"},   {kShow4B, "SHOW4_B"},
               {kShow4BB, "SHOW4_BB"},      {kShow4C, "SHOW4_C"},         {kDuz3, "DUZ3"}};
  for (const Case& c : cases) EXPECT_EQ(NC_SwitchIndex(c.keyword), c.n) << c.keyword;
  EXPECT_EQ(NC_SwitchIndex("SHOW4_A"), 139);  // the dome switch of the preparation
}

}  // namespace
