// The body windows end to end, with the OpenCASCADE module as the modeller. A run of the whole
// program makes a new part with two blocks, renders their thumbnails and keeps their pixels,
// saves the part, opens it again and draws the thumbnails the part file brought back: they are
// the pixels it had before; the tour's steps open each body's history and property windows and
// leave them closed. The built program then plays the dialogs tour on the saved part:
// its LOG file names the history and the property window of each body, and the program ends
// cleanly with no error in the QA log.
#include "app_test_support.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/pending_calls.h"
#include "app/tests/program_run.h"
#include "document/partio/part_document.h"
#include "geometry/plane_geom.h"
#include "platform/files.h"
#include "plugins/script/dialogs_tour.h"
#include "platform/windows.h"
#include "platform/quickdraw.h"
#include "platform/tests/support/test_skip.h"
#include "platform/toolbox_util.h"
#include "solids/bi/body_interface.h"
#include "solids/bi/testkit/testkit.h"
#include "solids/operations/primitive_solids.h"
#include "solids/table/solid_table.h"
#include "solids/windows/solid_thumbnails.h"

namespace apptest {
namespace {

struct Made {
  bool reached = false, saved = false, reopened = false;
  std::string folder, failure;
  std::vector<int32_t> solids, reopenedSolids;
  std::vector<std::vector<uint8_t>> before, after;
  // Per solid: the tour's steps opened windows 127 and 124, and its closing left them closed.
  std::vector<bool> opened, closed;
} gMade;

// The solid's stored thumbnail drawn back in tint 2 into a port of its own, row by row.
std::vector<uint8_t> ThumbnailPixels(int32_t solid) {
  const Rect r{0, 0, 200, 200};
  CGrafPtr port = NewOffscreenPort(&r, 8);
  if (!port) return {};
  std::vector<uint8_t> out;
  if (DrawSolidPictureTinted(solid, port, 2)) {
    const PixMap* pm = *port->portPixMap;
    const size_t stride = size_t(pm->rowBytes & 0x3FFF);
    const auto* base = reinterpret_cast<const uint8_t*>(pm->baseAddr);
    for (size_t v = 0; v < 200; ++v) out.insert(out.end(), base + v * stride, base + v * stride + 200);
  }
  DisposeOffscreenPort(port);
  return out;
}

std::vector<int32_t> LiveSolids() {
  std::vector<int32_t> out;
  for (int32_t n = 1; n <= SolidCount(); ++n)
    if (IsSolidLive(n)) out.push_back(n);
  return out;
}

bool MakeAndReopenThePart() {
  gMade.reached = true;
  Str255 name{};
  c2pstrcpy(name, "two_blocks.ekvx");
  if (!CreateNewPart(name, zmk_storeWD(gMade.folder.c_str()), false)) return gMade.failure = "no new part", true;
  const double inch = PartUnitsInches() ? 1.0 : 25.4;
  if (!CreateBlockSolid(CBiPoint(0, 0, 0), CBiPoint(inch, inch, inch)) ||
      !CreateBlockSolid(CBiPoint(2 * inch, 0, 0), CBiPoint(4 * inch, inch, inch)))
    return gMade.failure = "no blocks", true;
  gMade.solids = LiveSolids();
  if (!SolidPicturePort()) OpenSolidPicturePort();
  for (int32_t s : gMade.solids) {
    if (!RenderSolidThumbnail(s)) return gMade.failure = "no thumbnail of solid " + std::to_string(s), true;
    gMade.before.push_back(ThumbnailPixels(s));
  }
  gMade.saved = SaveCurrentPart(1, true, 0);
  ClosePart(true, false);
  if (ShellOpenPart((gMade.folder + "two_blocks.ekvx").c_str()) != 0 || !rPart.open) return true;
  gMade.reopenedSolids = LiveSolids();
  gMade.reopened = gMade.reopenedSolids == gMade.solids;
  for (int32_t s : gMade.solids) gMade.after.push_back(ThumbnailPixels(s));
  // The tour's own steps for each body, as `@CMD TEST_WIND_RES` runs them.
  for (int32_t s : gMade.solids) {
    RunTourStep("BodyHistoryDialog", s);
    FlushWindowEvents();
    const bool history = GetWindowOfNumber(127) != nullptr;
    RunTourStep("CloseWindowByNumber", 127);
    RunTourStep("BodyPropertyDialog", s);
    FlushWindowEvents();
    const bool properties = GetWindowOfNumber(124) != nullptr;
    RunTourStep("CloseWindowByNumber", 124);
    gMade.opened.push_back(history && properties);
    gMade.closed.push_back(!GetWindowOfNumber(127) && !GetWindowOfNumber(124));
  }
  ClosePart(true, false);
  return true;
}

class BodyWindowsRun : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    CopyBuiltInstallation();
    // The run loads the OpenCASCADE module only when no modeller is in place: an earlier test's
    // test kit would make bodies the built program cannot read.
    BiFreeLibrary();
    gMade = Made{};
    gMade.folder = root_ + "out/";
    fs::create_directories(gMade.folder);
  }
  void TearDown() override {
    AppTest::TearDown();
    BiFreeLibrary();
    bi::InstallTestKit();
  }
};

TEST_F(BodyWindowsRun, ThumbnailsComeBackWithThePartAndTheTourOpensEachBodysWindows) {
  if (!fs::exists(program_ + "Marsk_Bi.so")) KV_SKIP_MISSING("the OpenCASCADE module is not built");
  RegisterAppStep("ShowFirstStartDialog", MakeAndReopenThePart);
  ASSERT_EQ(RunProcess({"-h", "-p", "none"}), kExitOk);
  ASSERT_TRUE(gMade.reached);
  ASSERT_TRUE(gMade.failure.empty()) << gMade.failure << ::testing::PrintToString(AlertTexts());
  ASSERT_EQ(gMade.solids, (std::vector<int32_t>{1, 2}));
  ASSERT_TRUE(gMade.saved);
  ASSERT_TRUE(gMade.reopened) << "the reopened part holds the same two solids: "
                              << ::testing::PrintToString(gMade.reopenedSolids);
  ASSERT_EQ(gMade.after.size(), gMade.before.size());
  const uint8_t background = gMade.before[0].empty() ? 0 : gMade.before[0][0];
  for (size_t i = 0; i < gMade.before.size(); ++i) {
    SCOPED_TRACE("solid " + std::to_string(gMade.solids[i]));
    ASSERT_EQ(gMade.before[i].size(), 200u * 200u);
    size_t drawn = 0;
    for (uint8_t p : gMade.before[i]) drawn += p != background;
    EXPECT_GT(drawn, 200u * 200u / 10) << "the block fills part of its thumbnail";
    EXPECT_EQ(gMade.after[i], gMade.before[i]) << "the part file brings the same thumbnail back";
  }
  EXPECT_EQ(gMade.opened, (std::vector<bool>{true, true})) << "the tour's steps open windows 127 and 124";
  EXPECT_EQ(gMade.closed, (std::vector<bool>{true, true})) << "and leave them closed";
  // The 1-inch cube and the 2 x 1 block do not look alike from above.
  EXPECT_NE(gMade.before[0], gMade.before[1]);

  const programrun::PrivateHome home = programrun::MakePrivateHome("kv-bodytour");
  ASSERT_FALSE(home.root.empty());
  const std::string script = home.root + "tour.txt";
  std::ofstream(script) << "@CMD ERR_LOG \"" << home.root << "qa.txt\"\n"
                        << "@CMD LOG \"" << home.root << "log.txt\"\n"
                        << "OPEN_FILE \"" << gMade.folder << "two_blocks.ekvx\"\n"
                        << "@CMD TEST_WIND_RES\n@CMD ERR_END\n@CMD NO_SAVE_CLOSE\n@CMD EXIT\n";
  const programrun::ProgramRun run =
      programrun::RunProgram(KV_PROGRAM_BINARY, {"-s", script}, home, {}, std::chrono::minutes(2), {"KV_LOG=debug"});
  ASSERT_FALSE(run.timedOut);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  for (const std::string& line : programrun::Lines(programrun::ReadText(home.root + "qa.txt")))
    EXPECT_NE(line.rfind("Error:", 0), 0u) << line;
  const std::vector<std::string> log = programrun::Lines(programrun::ReadText(home.root + "log.txt"));
  for (const char* want : {" open/close Body's 1 History", " open/close Body's 1 Property",
                           " open/close Body's 2 History", " open/close Body's 2 Property"})
    EXPECT_NE(std::find(log.begin(), log.end(), std::string(want)), log.end()) << want;
  EXPECT_EQ(std::count_if(log.begin(), log.end(),
                          [](const std::string& l) { return l.find("Body's 3") != std::string::npos; }),
            0);
  std::error_code ec;
  fs::remove_all(home.root, ec);
}

}  // namespace
}  // namespace apptest
