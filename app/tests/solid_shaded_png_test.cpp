// The geometry window's solids without OpenGL end to end: the test makes a part of one block
// with the OpenCASCADE modeller and saves it; the built program draws it headless with "-png",
// once with the display toolbar's items 6 and 7 on (the shaded display, the toolbar's factory
// state) and once in line mode (item 7 off in the toolbar record of the user's defaults file). The shaded
// picture matches its golden image, and its lit face fills the outline the line picture draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/part_document_wiring.h"
#include "app/tests/program_run.h"
#include "display/tests/support/image_compare.h"
#include "document/defaults/dlog_records.h"
#include "document/tests/partio/partio_fixture.h"
#include "geometry/plane_geom.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "platform/memory.h"
#include "platform/png_codec.h"
#include "platform/resources.h"
#include "platform/tests/support/test_skip.h"
#include "solids/bi/body_interface.h"
#include "solids/bi/kernel.h"
#include "solids/table/solid_table.h"

namespace parttest {
namespace {

namespace fs = std::filesystem;

constexpr double kInch = 0.0254;  // modeller units (metres) per inch

class SolidShadedPng : public PartFlowTest {
 protected:
  void SetUp() override {
    PartFlowTest::SetUp();
    // The part is saved with the current machine: an earlier program run in this process may
    // have left its own machine current, whose work piece would be drawn with the block.
    savedMachine_ = the_machine_def;
    SetCurrentMachineDef(CMachDef{});
    const std::string module = std::string(KV_PROGRAM_DIR) + "/Marsk_Bi.so";
    if (!fs::exists(module)) KV_SKIP_MISSING(module << " (the OpenCASCADE module) is not built");
    BiFreeLibrary();
    ASSERT_EQ(BiLoadLibrary(module.c_str()), 0);
    ASSERT_EQ(BiLibraryInit(), 0);
    ASSERT_EQ(BiDatabaseNew(), 0);
    BiErrorSilent(1);
    WirePartDocument();
    where_ = programrun::MakePrivateHome("kv-solidpng");
    ASSERT_FALSE(where_.root.empty());
  }
  void TearDown() override {
    PartFlowTest::TearDown();
    SetCurrentMachineDef(savedMachine_);
    if (IsModellerLoaded()) BiDatabaseClose();
    BiFreeLibrary();
    std::error_code ec;
    if (!where_.root.empty() && !HasFailure()) fs::remove_all(where_.root, ec);
  }
  // Item 7 of the display toolbar's record (a 16-bit value at +3) in the user's defaults file
  // the last run left; the record as it is stored afterwards.
  std::vector<uint8_t> StoreItem7(int16_t value) {
    const std::string path = where_.config + "/korvanex/sysdef.rsc";
    const int16_t saved = CurResFile();
    const int16_t ref = openresfile(path.c_str(), fsRdWrPerm);
    EXPECT_GT(ref, 0) << path;
    if (ref <= 0) return {};
    UseResFile(ref);
    std::vector<uint8_t> bytes;
    if (Handle h = Get1Resource(FourCC("EngV"), 121)) {
      PutRecS16(reinterpret_cast<uint8_t*>(*h), 3, value);
      ChangedResource(h);
      bytes.assign(reinterpret_cast<uint8_t*>(*h), reinterpret_cast<uint8_t*>(*h) + GetHandleSize(h));
    }
    UpdateResFile(ref);
    CloseResFile(ref);
    UseResFile(saved);
    return bytes;
  }
  DecodedPNG Picture(const std::string& name) {
    const std::string out = where_.root + name;
    const programrun::ProgramRun run = programrun::RunProgram(
        KV_PROGRAM_BINARY, {"-png", out, "-size", "240x180", "-view", "top", PartPath("block.ekvx")}, where_, {},
        std::chrono::minutes(2));
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    return kvimage::ReadTestPNG(out);
  }
  programrun::PrivateHome where_;
  CMachDef savedMachine_;
};

TEST_F(SolidShadedPng, TheShadedBlockMatchesItsPictureAndFillsTheOutlineOfTheLineDrawing) {
  ASSERT_TRUE(NewPart("block.ekvx"));
  SetPartUnits(true);
  SolidRec r;
  r.bodyId = uint64_t(BiPrimitiveBlock({-1 * kInch, -0.5 * kInch, -0.5 * kInch}, {1 * kInch, 0.5 * kInch, 0}));
  r.cs = 1;
  ASSERT_GT(AddSolidToList(r, "block"), 0);
  SetPartChanged(true);
  ASSERT_TRUE(SaveCurrentPart(1, true, 0));
  ASSERT_TRUE(ClosePart(true, false));

  // The first run starts from the toolbar's factory record: solids shown (item 6), shaded
  // (item 7 = 1). The second one from the record with item 7 off: line mode.
  const DecodedPNG shaded = Picture("shaded.png");
  const std::vector<uint8_t> record = StoreItem7(0);
  ASSERT_GE(record.size(), 5u) << "the run left the toolbar's record";
  EXPECT_EQ(record[1], 1) << "item 6 on";
  const DecodedPNG lines = Picture("lines.png");
  ASSERT_GT(lines.width, 0);
  ASSERT_EQ(shaded.width, lines.width);
  ASSERT_EQ(shaded.height, lines.height);
  // What differs between the two pictures is the block's face: its box is the outline's.
  int left = shaded.width, right = -1, top = shaded.height, bottom = -1, differing = 0;
  for (int v = 0; v < shaded.height; ++v)
    for (int h = 0; h < shaded.width; ++h) {
      if (kvimage::PixelAt(shaded, h, v) == kvimage::PixelAt(lines, h, v)) continue;
      ++differing;
      left = std::min(left, h), right = std::max(right, h);
      top = std::min(top, v), bottom = std::max(bottom, v);
    }
  ASSERT_GT(differing, 100) << "the shaded display fills the face";
  // The face is twice as wide as it is high, and most of its box is filled.
  const int w = right - left + 1, hgt = bottom - top + 1;
  EXPECT_NEAR(double(w) / hgt, 2.0, 0.15) << w << " x " << hgt;
  EXPECT_GT(differing, 0.8 * w * hgt);
  // One colour inside: the top face seen head-on is lit evenly.
  const uint32_t mid = kvimage::PixelAt(shaded, (left + right) / 2, (top + bottom) / 2);
  EXPECT_EQ(kvimage::PixelAt(shaded, left + w / 4, top + hgt / 4), mid);
  EXPECT_EQ(kvimage::CompareWithGolden(shaded, "solid_shaded_block_png.png", {24, 0.002}), "");
}

}  // namespace
}  // namespace parttest
