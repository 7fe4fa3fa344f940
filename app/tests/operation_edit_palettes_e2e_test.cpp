// The edit of a recorded operation in a run of the whole program with the OpenCASCADE module:
// a block made by the block dialog's operation is reopened; the actions palette's item 12 opens
// the Solid Modeling palette (and shows on), the creation palette and the block dialog come up
// with the recorded corners, and the block item of both palettes is framed in red, also after
// the event loop has redrawn the palettes. The block dialog's action clicked with new corners
// remakes the same solid, the unit cube of 1 in³ passing the modeller's check, and the frames
// go when the edit ends.
#include "app_test_support.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/event_loop.h"
#include "app/tests/posted_events.h"
#include "app/pending_calls.h"
#include "app/window_helpers.h"
#include "pathdata/curves/modeller_units.h"
#include "platform/events.h"
#include "platform/quickdraw.h"
#include "platform/tests/support/test_skip.h"
#include "platform/toolbox_util.h"
#include "platform/windows.h"
#include "solids/bi/body_interface.h"
#include "solids/build/operation_edit.h"
#include "solids/build/solid_history.h"
#include "solids/operations/primitive_solids.h"
#include "solids/table/solid_table.h"
#include "solids/windows/solid_palettes.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"

namespace apptest {
namespace {

struct Seen {
  bool opened = false, editing = false, actionsOn = false, dialogs = false;
  std::vector<double> corners;
  bool framedAtOnce = false, framedAfterRedraw = false, sameSolid = false, unframed = false;
  double volume = NAN;
  int32_t bodyCheck = -1;
  std::string failure;
};
Seen gSeen;

bool Up(int16_t w) { return GetWindowOfNumber(w) != nullptr; }

bool Framed(int16_t window, int16_t item) {
  WindowPtr w = GetWindowOfNumber(window);
  if (!w) return false;
  const Rect r = TKGetItemRecRect(window, item);
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(w);
  RGBColor c{};
  GetCPixel(int16_t(r.left - 2), int16_t(r.top + 5), &c);
  SetPort(saved);
  return c.red == 0xFFFF && c.green == 0 && c.blue == 0;
}

using posted::Drain;

// A click posted to the event loop at the item's centre, taken with its release.
void Click(int16_t window, int16_t item) {
  const Rect r = GetItemGlobalRect(window, item);
  const Point at{int16_t((r.top + r.bottom) / 2), int16_t((r.left + r.right) / 2)};
  Drain();
  SetMouseState(at, false);
  EventRecord e{};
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

bool EditOnThePart() {
  const std::vector<int32_t> before = LiveSolids();
  if (!CreateBlockSolid(CBiPoint(0, 0, 0), CBiPoint(1, 2, 3))) return gSeen.failure = "no block", true;
  int32_t s = 0;
  for (int32_t n : LiveSolids())
    if (std::find(before.begin(), before.end(), n) == before.end()) s = n;
  if (s <= 0) return gSeen.failure = "the block is not a solid of the part", true;
  if (Up(105)) return gSeen.failure = "the Solid Modeling palette is open before the edit", true;

  EditSolidOperation(s);
  gSeen.editing = IsEditing();
  gSeen.actionsOn = TKGetItemValue(2, 12) != 0;
  gSeen.dialogs = Up(105) && Up(106) && Up(kBlockWindow);
  if (!gSeen.dialogs) return true;
  for (int16_t item : {5, 11, 17, 2, 8, 14}) gSeen.corners.push_back(GetItemReal(kBlockWindow, item));
  gSeen.framedAtOnce = Framed(105, 1) && Framed(106, 2);
  // The palettes drawn again by the loop's updates: the frames are drawn again after them.
  InvalWindow(105);
  InvalWindow(106);
  Drain();
  gSeen.framedAfterRedraw = Framed(105, 1) && Framed(106, 2);

  for (int16_t item : {2, 8, 14}) SetItemRealValue(kBlockWindow, item, 0);
  for (int16_t item : {5, 11, 17}) SetItemRealValue(kBlockWindow, item, 1);
  Click(kBlockWindow, 1);
  gSeen.sameSolid = !IsEditing() && LiveSolids().size() == before.size() + 1 && IsSolidLive(s);
  const CBiBody body(GetSolidBiId(s));
  gSeen.bodyCheck = body.check();
  double v = 0;
  body.mass_props(1e-8, nullptr, &v, nullptr, nullptr);
  const double k = ModellerToFactor();
  gSeen.volume = v / (k * k * k);
  Drain();
  gSeen.unframed = Up(105) && !Framed(105, 1) && !Framed(106, 2);
  return true;
}

bool EditThenClose() {
  const std::string part = std::string(KV_PROGRAM_DIR) + "/samples/demo-mill.ekvx";
  gSeen.opened = ShellOpenPart(part.c_str()) == 0 && rPart.open;
  if (gSeen.opened) EditOnThePart();
  if (rPart.open) ClosePart(true, false);
  return true;
}

class EditPalettesRun : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    CopyBuiltInstallation();
    gSeen = Seen{};
  }
};

TEST_F(EditPalettesRun, TheEditedBlockComesBackInItsDialogFramedAndIsRemadeInTheSameSolid) {
  if (!fs::exists(program_ + "Marsk_Bi.so")) KV_SKIP_MISSING("the OpenCASCADE module is not built");
  RegisterAppStep("ShowFirstStartDialog", EditThenClose);
  ASSERT_EQ(RunProcess({"-h", "-p", "none"}), kExitOk);
  ASSERT_TRUE(gSeen.opened) << ::testing::PrintToString(AlertTexts());
  ASSERT_TRUE(gSeen.failure.empty()) << gSeen.failure;
  EXPECT_TRUE(gSeen.editing);
  EXPECT_TRUE(gSeen.actionsOn) << "the palette opens through the actions palette's item 12";
  ASSERT_TRUE(gSeen.dialogs) << "windows 105, 106 and 118";
  EXPECT_EQ(gSeen.corners, (std::vector<double>{0, 0, 0, 1, 2, 3}));
  EXPECT_TRUE(gSeen.framedAtOnce);
  EXPECT_TRUE(gSeen.framedAfterRedraw);
  EXPECT_TRUE(gSeen.sameSolid) << ::testing::PrintToString(AlertTexts());
  EXPECT_EQ(gSeen.bodyCheck, 0);
  EXPECT_NEAR(gSeen.volume, 1, 1e-9);
  EXPECT_TRUE(gSeen.unframed);
}

}  // namespace
}  // namespace apptest
