// The gear palette end to end and its picture: the built program opens the rectangle sample,
// shows the geometry palette's shapes, opens the gear palette (item 15) and creates the default
// tooth, then saves the part under a new name. The copy holds the tooth's two flank curves; shown
// again, its geometry window differs from the sample's and matches the golden picture.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/tests/png_block.h"
#include "app/tests/program_run.h"
#include "geometry/entity_access.h"
#include "geometry/entity_records.h"
#include "geometry/workgroups.h"
#include "platform/png_codec.h"
#include "platform/resources.h"
#include "services/res_access.h"

namespace {

namespace fs = std::filesystem;

// The geometry window's content in screen pixels: 800 by 600, starting 46 rows down, under the
// menu bar and the toolbar. Shots are cut to it, so changes elsewhere on the screen don't count.
constexpr int kGeoLeft = 0, kGeoTop = 46, kGeoWidth = 800, kGeoHeight = 600;

// The point goes in as h, then v, with no modifiers. Press and release share it, and each line
// ends in a newline, so results can be joined into one script.
std::string Click(int window, int h, int v) {
  const std::string at = std::to_string(h) + " " + std::to_string(v) + " 0 0\n";
  return "MOUSE_DOWN " + std::to_string(window) + " " + at + "MOUSE_UP " + std::to_string(window) + " " + at;
}

// Counts the undeleted curves in the part's current workgroup. A file that can't be opened, or a
// workgroup table that doesn't load, gives -1, which tells a failed read from an empty part's 0.
int32_t LiveCurves(const std::string& path) {
  const RefNums saved = refnums;
  const int16_t savedFile = CurResFile();
  int32_t n = -1;
  const int16_t ref = openresfile(path.c_str(), fsRdPerm);
  if (ref > 0) {
    // The loaders take no file argument, so the global file numbers and the current resource file
    // both point at the part before the load; both are put back at the end.
    refnums.docRefNum = ref;
    UseResFile(ref);
    if (LoadWorkgroupTable()) {
      n = 0;
      const WGRec* r = GetWGRec(GetCurWG());
      // Records are numbered from 1 and a deleted one keeps its number, so the status has to be
      // tested as well.
      for (int32_t i = 1, count = r ? r->curveCount : 0; i <= count; ++i) {
        trCurve c{};
        if (GetCurveRecord(i, c) && !IsDeletedStatus(c.status)) ++n;
      }
      ReleaseWGTable();
    }
    CloseResFile(ref);
  }
  refnums = saved;
  UseResFile(savedFile);
  return n;
}

// Plays a part in a new run of the program and returns its geometry window. The name is used for
// both the script and the picture, so each call in one folder needs its own.
DecodedPNG Shot(const programrun::PrivateHome& where, const std::string& part, const std::string& name) {
  const std::string shotPath = where.root + name + ".png";
  // The temporary stream closes at the end of this statement, so the script is fully written
  // before the program starts.
  std::ofstream(where.root + name + ".txt") << shottest::kMoveFloatingWindowsAside << "OPEN_FILE \"" << part << "\"\n@CMD EXIT\n";
  const programrun::ProgramRun run = programrun::RunProgram(
      KV_PROGRAM_BINARY, {"-s", where.root + name + ".txt", "-shot", shotPath}, where, {}, std::chrono::minutes(2));
  EXPECT_EQ(run.exitCode, 0) << run.output;
  DecodedPNG shot;
  std::string error;
  EXPECT_TRUE(ReadPNGFile(shotPath.c_str(), &shot, &error)) << error;
  return shottest::Block(shot, kGeoLeft, kGeoTop, kGeoWidth, kGeoHeight);
}

TEST(GearToothProgram, TheDefaultToothIsSavedAndDrawn) {
  const std::string sample = KV_PROGRAM_DIR "/samples/rectangle.ekvx";
  ASSERT_TRUE(fs::exists(sample)) << "the sample part is built";
  const programrun::PrivateHome where = programrun::MakePrivateHome("kv-gear");
  ASSERT_FALSE(where.root.empty());
  const std::string copy = where.root + "tooth.ekvx";
  std::string script = "@CMD ERR_LOG \"" + where.root + "qa.txt\"\n";
  script += "MOVE_WINDOW 12 900 700\n";
  script += "OPEN_FILE \"samples/rectangle.ekvx\"\n";
  // Order matters: each click opens the palette that the next one lands in, and the same button
  // closes the first palette again before the save.
  script += Click(2, 15, 40);      // the geometry palette
  script += Click(10, 14, 40);     // its shapes
  script += Click(10, 66, 40);     // item 15: the gear palette
  script += Click(168, 375, 390);  // create with its defaults
  script += Click(2, 15, 40);      // the palette closed
  script += "SAVE_AS \"" + copy + "\"\n@CMD EXIT\n";
  std::ofstream(where.root + "script.txt") << script;
  const programrun::ProgramRun run = programrun::RunProgram(KV_PROGRAM_BINARY, {"-s", where.root + "script.txt"},
                                                           where, {}, std::chrono::minutes(2));
  ASSERT_FALSE(run.timedOut);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  ASSERT_TRUE(fs::exists(copy)) << run.output;
  EXPECT_EQ(LiveCurves(copy), LiveCurves(sample) + 2) << "the two flanks";

  const DecodedPNG before = Shot(where, "samples/rectangle.ekvx", "before");
  const DecodedPNG after = Shot(where, copy, "after");
  ASSERT_EQ(after.width, kGeoWidth);
  EXPECT_NE(before.rgb, after.rgb) << "the tooth is drawn";
  const std::string goldenPath = std::string(KV_APP_TEST_DATA) + "/gear_tooth_default.png";
  // With the variable set, the golden is rewritten from this run and the comparison below can't
  // fail on content; the before and after check still applies.
  if (std::getenv("KV_UPDATE_GOLDEN")) WriteRGBAsPNGFile(goldenPath.c_str(), after.width, after.height, after.rgb.data());
  DecodedPNG golden;
  std::string error;
  ASSERT_TRUE(ReadPNGFile(goldenPath.c_str(), &golden, &error)) << error;
  EXPECT_TRUE(after.width == golden.width && after.height == golden.height && after.rgb == golden.rgb)
      << "the geometry window differs from " << goldenPath;
  std::error_code ec;
  fs::remove_all(where.root, ec);
}

}  // namespace
