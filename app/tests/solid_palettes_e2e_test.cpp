// The solid palettes end to end, in a run of the whole program with the OpenCASCADE module as
// its modeller: clicks posted to the event loop at the items' centres reach the
// actions palette's item 12, which opens the Solid Modeling palette (window 105); its item 6
// unites two listed 1-inch cubes overlapping by half into one solid that passes the modeller's
// own check with the closed-form 1.5 in³, as one undo step; its item 1 opens the solid creation
// palette (106), whose item 2 opens the block dialog (118). Both palettes closed, the built
// program started again with the same defaults file opens the block dialog again when a
// script's click on item 12 reopens the palettes.
#include "app_test_support.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/event_loop.h"
#include "app/pending_calls.h"
#include "app/tests/program_run.h"
#include "plugins/internal/qvi.h"
#include "app/window_helpers.h"
#include "document/undo/undo_manager.h"
#include "pathdata/curves/modeller_units.h"
#include "platform/events.h"
#include "platform/tests/support/test_skip.h"
#include "platform/toolbox_util.h"
#include "solids/bi/body_interface.h"
#include "solids/operations/primitive_solids.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_table.h"
#include "toolkit/table/window_table.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_values.h"
#include "app/event_pending.h"

namespace apptest {
namespace {

struct Seen {
  bool opened = false, palette = false, united = false, create = false, block = false, closed = false;
  bool operandsHidden = false;
  Point item12{0, 0};
  int32_t undoSteps = -1;
  double volume = NAN;
  int32_t bodyCheck = -1;
  std::string failure;
};
Seen gSeen;

bool Up(int16_t w) { return GetWindowOfNumber(w) != nullptr; }

// A click posted to the event loop at the item's centre, the button up again before anything
// tracks it; the loop runs until it has taken the press and the release.
void Click(int16_t window, int16_t item) {
  const Rect r = GetItemGlobalRect(window, item);
  const Point at{int16_t((r.top + r.bottom) / 2), int16_t((r.left + r.right) / 2)};
  EventRecord e{};
  // What the loop has waiting (the part's windows activated and drawn) goes first, as it would
  // before the user's click.
  for (int i = 0; i < 64 && EventAvail(everyEvent, &e); ++i) RunEventLoopOnce();
  SetMouseState(at, false);
  e = EventRecord{};
  e.what = mouseDown;
  e.where = at;
  PostEventRecord(e);
  e.what = mouseUp;
  PostEventRecord(e);
  for (int i = 0; i < 8 && EventAvail(mDownMask | mUpMask, &e); ++i) RunEventLoopOnce();
}

std::vector<int32_t> LiveSolids() {
  std::vector<int32_t> out;
  for (int32_t n = 1; n <= SolidCount(); ++n)
    if (IsSolidLive(n)) out.push_back(n);
  return out;
}

int32_t MadeSince(const std::vector<int32_t>& before) {
  int32_t made = 0, count = 0;
  for (int32_t n : LiveSolids())
    if (std::find(before.begin(), before.end(), n) == before.end()) made = n, ++count;
  return count == 1 ? made : 0;
}

bool UsePalettesOnThePart();

// The part closed again before the run ends, as a user closes it: nothing of its windows is
// left for the tests after this one.
bool UseThePalettes() {
  UsePalettesOnThePart();
  if (rPart.open) ClosePart(true, false);
  return true;
}

bool UsePalettesOnThePart() {
  const std::string part = std::string(KV_PROGRAM_DIR) + "/samples/demo-mill.ekvx";
  gSeen.opened = ShellOpenPart(part.c_str()) == 0 && rPart.open;
  if (!gSeen.opened) return true;
  if (!Up(2)) {
    gSeen.failure = "the actions palette is not open";
    return true;
  }
  Click(2, 12);
  gSeen.palette = Up(105);
  if (!gSeen.palette) return true;
  // Where a script's click on the actions palette's item 12 lands, in the window.
  const Rect local = TKGetItemRecRect(2, 12);
  gSeen.item12 = Point{int16_t((local.top + local.bottom) / 2), int16_t((local.left + local.right) / 2)};
  std::vector<int32_t> before = LiveSolids();
  if (!CreateBlockSolid(CBiPoint(0, 0, 0), CBiPoint(1, 1, 1))) return gSeen.failure = "no first cube", true;
  const int32_t a = MadeSince(before);
  before = LiveSolids();
  if (!CreateBlockSolid(CBiPoint(0.5, 0, 0), CBiPoint(1.5, 1, 1))) return gSeen.failure = "no second cube", true;
  const int32_t b = MadeSince(before);
  if (a <= 0 || b <= 0) return gSeen.failure = "the cubes are not solids of the part", true;
  GetSolidSelectList().ClearQuiet();
  GetSolidSelectList().AddBody(a, false);
  GetSolidSelectList().AddBody(b, false);
  // A headless run records no undo steps; the user's session does.
  const int32_t silent = qvi_GetSilent();
  qvi_SetSilent(0);
  const int32_t steps = UndoHistoryCount();
  before = LiveSolids();
  Click(105, 6);
  qvi_SetSilent(silent);
  gSeen.undoSteps = UndoHistoryCount() - steps;
  // The operands leave the view (dormant): one solid is left to see.
  gSeen.operandsHidden = GetSolidStatus(a) == 3 && GetSolidStatus(b) == 3;
  if (const int32_t u = MadeSince(before); u > 0) {
    gSeen.united = true;
    const CBiBody body(GetSolidBiId(u));
    gSeen.bodyCheck = body.check();
    double v = 0;
    body.mass_props(1e-8, nullptr, &v, nullptr, nullptr);
    const double k = ModellerToFactor();
    gSeen.volume = v / (k * k * k);
  }
  Click(105, 1);
  gSeen.create = Up(106);
  if (gSeen.create) Click(106, 2);
  gSeen.block = Up(118);
  // The actions palette's item 12 again: both palettes and the dialog close.
  Click(2, 12);
  gSeen.closed = !Up(105) && !Up(106) && !Up(118);
  return true;
}

class SolidPalettesRun : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    CopyBuiltInstallation();
    gSeen = Seen{};
  }
  void RunOnce() {
    RegisterAppStep("ShowFirstStartDialog", UseThePalettes);
    ASSERT_EQ(RunProcess({"-h", "-p", "none"}), kExitOk);
    ASSERT_TRUE(gSeen.opened) << ::testing::PrintToString(AlertTexts());
    ASSERT_TRUE(gSeen.failure.empty()) << gSeen.failure;
  }
};

TEST_F(SolidPalettesRun, TheUnionItemAndTheRememberedBlockDialog) {
  if (!fs::exists(program_ + "Marsk_Bi.so")) KV_SKIP_MISSING("the OpenCASCADE module is not built");
  RunOnce();
  ASSERT_TRUE(gSeen.palette) << "actions item 12 opens window 105";
  ASSERT_TRUE(gSeen.united) << ::testing::PrintToString(AlertTexts());
  EXPECT_EQ(gSeen.bodyCheck, 0);
  EXPECT_NEAR(gSeen.volume, 1.5, 1e-9);
  EXPECT_EQ(gSeen.undoSteps, 1);
  EXPECT_TRUE(gSeen.operandsHidden);
  EXPECT_TRUE(gSeen.create) << "item 1 opens window 106";
  EXPECT_TRUE(gSeen.block) << "item 2 of window 106 opens window 118";
  EXPECT_TRUE(gSeen.closed);
  ASSERT_TRUE(fs::exists(user_ + "sysdef.rsc"));

  // The program started again on the same user folder, so with the same defaults file: its
  // script opens the part and clicks the actions palette's item 12; the debug log shows which
  // windows opened.
  const std::string at = "2 " + std::to_string(gSeen.item12.h) + " " + std::to_string(gSeen.item12.v) + " 0 0\n";
  std::ofstream(root_ + "again.txt") << "OPEN_FILE \"samples/demo-mill.ekvx\"\n"
                                     << "MOUSE_DOWN " << at << "MOUSE_UP " << at
                                     << "@CMD NO_SAVE_CLOSE\n@CMD EXIT\n";
  const programrun::PrivateHome same{root_, root_ + "home", root_ + "config", root_ + "run"};
  const programrun::ProgramRun run = programrun::RunProgram(KV_PROGRAM_BINARY, {"-s", root_ + "again.txt"}, same,
                                                            {}, std::chrono::minutes(2), {"KV_LOG=debug"});
  ASSERT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  for (int16_t w : {105, 106, 118})
    EXPECT_NE(run.output.find("solid palettes: window " + std::to_string(w) + " open"), std::string::npos)
        << w << "\n" << run.output;
  EXPECT_EQ(run.output.find("solid palettes: window 108 open"), std::string::npos) << "the sphere dialog stays closed";
}

// The dialogs tour of the regression script on the demo part: the lines of the Surface
// Modeling, Solid Modeling, Create Body and Advanced Solid Modeling steps in its LOG file, every
// window of these palettes that opened closed again (the debug log's last word on each is
// "closed"), no error in the QA log, exit 0.
TEST(SolidPalettesTour, TheTourOpensAndClosesEveryPaletteAndItsDialogs) {
  const programrun::PrivateHome where = programrun::MakePrivateHome("kv-solidtour");
  ASSERT_FALSE(where.root.empty());
  std::ofstream(where.root + "tour.txt") << "@CMD ERR_LOG \"" << where.root << "qa.txt\"\n"
                                         << "@CMD LOG \"" << where.root << "log.txt\"\n"
                                         << "OPEN_FILE \"samples/demo-mill.ekvx\"\n"
                                         << "@CMD TEST_WIND_RES\n@CMD ERR_END\n@CMD NO_SAVE_CLOSE\n@CMD EXIT\n";
  const programrun::ProgramRun run = programrun::RunProgram(KV_PROGRAM_BINARY, {"-s", where.root + "tour.txt"}, where,
                                                            {}, std::chrono::minutes(3), {"KV_LOG=debug"});
  ASSERT_FALSE(run.timedOut);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  for (const std::string& line : programrun::Lines(programrun::ReadText(where.root + "qa.txt")))
    EXPECT_NE(line.rfind("Error:", 0), 0u) << line;
  const std::vector<std::string> log = programrun::Lines(programrun::ReadText(where.root + "log.txt"));
  const std::vector<std::vector<std::string>> parts = {
      {" open Surface Modeling palette", "          open/close Sheet Revolve dialog",
       "          open/close Sheet Loft dialog"},
      {" open Solid Modeling palette", "          open Create Body palette",
       "                    open/close Sphere dialog", "                    open/close Cuboid dialog"},
      {"          close Create Body palette", "          open Advanced Solid Modeling palette"},
      {"                    open/close Offset dialog", "                    open/close Blending dialog",
       "                    open/close Unstitch Options dialog", "                    open/close Draft dialog",
       "          close Advanced Solid Modeling palette", " close Solid Modeling palette"}};
  for (const auto& want : parts)
    EXPECT_NE(std::search(log.begin(), log.end(), want.begin(), want.end()), log.end()) << want.front();
  // Each window's opens and closes in order; the tour's steps opened these windows.
  std::map<int, std::vector<bool>> events;
  const std::string tag = "solid palettes: window ";
  for (const std::string& line : programrun::Lines(run.output)) {
    const size_t at = line.find(tag);
    if (at == std::string::npos) continue;
    const int w = std::atoi(line.c_str() + at + tag.size());
    events[w].push_back(line.find(" open", at + tag.size()) != std::string::npos);
  }
  for (int w : {116, 117, 18, 105, 106, 108, 118, 109, 110, 125, 107, 152, 222, 113, 153})
    EXPECT_FALSE(events[w].empty()) << "window " << w << " never opened";
  for (const auto& [w, seen] : events) {
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], i % 2 == 0) << "window " << w << " event " << i;
    EXPECT_EQ(seen.size() % 2, 0u) << "window " << w << " left open";
  }
  std::error_code ec;
  fs::remove_all(where.root, ec);
}

}  // namespace
}  // namespace apptest
