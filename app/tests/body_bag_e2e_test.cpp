// The body bag in a run of the whole program with the OpenCASCADE module: three bagged 1-inch
// blocks shown by the actions palette's item 13 in window 115; one dragged 40 pixels right by
// events posted to the event loop, renamed by a click on its label, typed text and a click on an
// empty place; the part saved and opened again with the same places and names; and a drop of a
// block's icon on the geometry window that gives the block back to the part, still 1 in³ and
// passing the modeller's body check.
#include "app_test_support.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/context/delete_selected.h"
#include "app/event_loop.h"
#include "app/event_pending.h"
#include "app/idle.h"
#include "app/tests/posted_events.h"
#include "app/pending_calls.h"
#include "app/window_helpers.h"
#include "document/partio/part_document.h"
#include "exchange/clipboard/geo_clipboard.h"
#include "geometry/plane_geom.h"
#include "pathdata/curves/modeller_units.h"
#include "platform/clipboard.h"
#include "platform/events.h"
#include "platform/os.h"
#include "services/callback_lists.h"
#include "platform/quickdraw.h"
#include "platform/tests/support/test_skip.h"
#include "platform/toolbox_util.h"
#include "platform/windows.h"
#include "solids/bi/body_interface.h"
#include "solids/operations/primitive_solids.h"
#include "solids/table/solid_info.h"
#include "solids/table/solid_table.h"
#include "solids/windows/body_bag.h"
#include "solids/windows/body_bag_window.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"

namespace apptest {
namespace {

using posted::Drain;
using posted::gWhen;
using posted::Press;
using posted::Type;

struct Icon {
  int16_t top = 0, left = 0;
  std::string name;
  bool operator==(const Icon& o) const { return top == o.top && left == o.left && name == o.name; }
};
struct Seen {
  bool made = false, opened = false, reopened = false;
  int icons = 0;
  int16_t moved = 0;
  bool renaming = false;
  int idleAfterBagging = -1, idleAfterIdle = -1, idleBefore = -1;
  bool keptWhileRenaming = false;
  bool keptThroughEditCommands = false;
  bool clipboardUntouched = false;
  size_t boxesBefore = 0, boxesAfter = 0;
  std::string renamed;
  std::vector<Icon> before, after;
  bool restored = false;
  double volume = NAN;
  int32_t check = -1;
  std::string failure;
} gSeen;
std::string gFolder;

Rect Thumb(int32_t s) {
  int16_t t[4];
  std::memcpy(t, GetSolidRecPtr(s)->thumbRect, sizeof t);
  return Rect{t[0], t[1], t[2], t[3]};
}
Point BagGlobal(Point local) {
  GrafPtr saved = GetQDPort();
  SetPort(GetWindowOfNumber(kBagWindowNumber));
  LocalToGlobal(&local);
  SetPort(saved);
  return local;
}
// The label strip under an icon: the pictures are black until the solid renderer draws them.
Point LabelPoint(int32_t s) {
  const Rect t = Thumb(s);
  return Point{int16_t(t.bottom + 6), int16_t((t.left + t.right) / 2)};
}
std::vector<int32_t> Bagged() {
  std::vector<int32_t> out;
  for (int32_t n = 1; n <= SolidCount(); ++n)
    if (IsSolidLive(n) && GetSolidRecPtr(n)->stashed) out.push_back(n);
  return out;
}
std::vector<Icon> Icons() {
  std::vector<Icon> out;
  for (int32_t s : Bagged()) {
    char b[256];
    const Rect t = Thumb(s);
    out.push_back({t.top, t.left, GetSolidName(s, b)});
  }
  return out;
}
void OpenBagFromPalette() {
  if (GetWindowOfNumber(kBagWindowNumber)) return;
  const Rect r = GetItemGlobalRect(2, 13);
  Press(Point{int16_t((r.top + r.bottom) / 2), int16_t((r.left + r.right) / 2)}, 0, false);
}

bool BagRun() {
  Str255 name{};
  c2pstrcpy(name, "bag.ekvx");
  if (!CreateNewPart(name, zmk_storeWD(gFolder.c_str()), false)) return gSeen.failure = "no part", true;
  const double side = PartUnitsInches() ? 1.0 : 25.4;
  for (int i = 0; i < 3; ++i)
    if (!CreateBlockSolid(CBiPoint(3 * i * side, 0, 0), CBiPoint((3 * i + 1) * side, side, side)))
      return gSeen.failure = "no block", true;
  // Bagging asks once for the geometry window's refresh at the next idle pass, which then goes.
  gSeen.idleBefore = CountIdleCallbacks();
  for (int32_t n = 1; n <= SolidCount(); ++n)
    if (IsSolidLive(n)) BagSolid(n, false);
  gSeen.idleAfterBagging = CountIdleCallbacks();
  Drain();
  DoIdle();  // the loop's idle pass
  gSeen.idleAfterIdle = CountIdleCallbacks();
  gSeen.made = Bagged().size() == 3;
  OpenBagFromPalette();
  gSeen.opened = GetWindowOfNumber(kBagWindowNumber) != nullptr && TKGetItemValue(2, 13) != 0;
  if (!gSeen.opened) return true;
  for (int32_t s : Bagged()) gSeen.icons += Thumb(s).bottom > Thumb(s).top;
  const int32_t first = Bagged().back();
  // Selected by a press on its label, dragged 40 pixels right in the same press: the grid keeps
  // its icons arranged, so the last icon lands in the free cell to its right.
  const int16_t left = Thumb(first).left;
  Press(BagGlobal(LabelPoint(first)), 40, true);
  gSeen.moved = int16_t(Thumb(first).left - left);
  // A click on the selected icon's label starts the rename; typing and a click beside ends it.
  Press(BagGlobal(LabelPoint(first)), 0, false);
  gSeen.renaming = IsBagRenaming();
  Type("Fixture block");
  // The Delete command while the name is typed: nothing is asked and nothing deleted.
  gSeen.boxesBefore = OSKMessageBoxLog().size();
  DeleteSelected(1);
  gSeen.boxesAfter = OSKMessageBoxLog().size();
  gSeen.keptWhileRenaming = IsSolidLive(first) && GetSolidRecPtr(first)->stashed && IsBagRenaming();
  // Cut, Copy and Duplicate from the Edit menu meanwhile: the solid stays bagged and alone, and
  // the clipboard, empty before, is not given the selection.
  if (OpenClipboard()) {
    EmptyClipboard();
    CloseClipboard();
  }
  const int32_t solidsBefore = SolidCount();
  RunPendingMenuCommand("Cut", 17);
  RunPendingMenuCommand("Copy", 18);
  RunPendingMenuCommand("MenuCommand", 53);
  Drain();
  gSeen.keptThroughEditCommands = IsSolidLive(first) && GetSolidRecPtr(first)->stashed && IsBagRenaming() &&
                                  SolidCount() == solidsBefore;
  gSeen.clipboardUntouched = !CanPasteGeometry();
  const Rect port = GetWindowOfNumber(kBagWindowNumber)->portRect;
  Press(BagGlobal(Point{int16_t(port.bottom - 30), int16_t(port.right - 30)}), 0, false);
  char b[256];
  gSeen.renamed = GetSolidName(first, b);
  gSeen.before = Icons();
  // Saved, closed and opened again: the same icons in the same places.
  if (!SaveCurrentPart(1, true, 0)) return gSeen.failure = "not saved", true;
  ClosePart(true, false);
  const std::string path = gFolder + "bag.ekvx";
  gSeen.reopened = ShellOpenPart(path.c_str()) == 0 && rPart.open;
  if (!gSeen.reopened) return true;
  OpenBagFromPalette();
  Drain();
  gSeen.after = Icons();
  // A drop on the geometry window brings the block back.
  if (Bagged().empty()) return gSeen.failure = "nothing in the bag after opening the part again", true;
  const int32_t block = Bagged().front();
  WindowPtr geo = GetWindowOfNumber(9);
  if (!geo || !GetWindowOfNumber(kBagWindowNumber)) return gSeen.failure = "no geometry or bag window", true;
  GrafPtr saved = GetQDPort();
  SetPort(geo);
  // Low and right in the geometry window, clear of the bag's window.
  Point target{int16_t(geo->portRect.bottom - 40), int16_t(geo->portRect.right - 40)};
  LocalToGlobal(&target);
  SetPort(saved);
  {
    WindowPtr bag = GetWindowOfNumber(kBagWindowNumber);
    const Rect r = bag->portRect;
    const Point tl = BagGlobal(Point{r.top, r.left}), br = BagGlobal(Point{r.bottom, r.right});
    const Rect global{int16_t(tl.v - 20), tl.h, br.v, br.h};
    if (PtInRect(target, &global)) return gSeen.failure = "the geometry window lies under the bag's", true;
  }
  Press(BagGlobal(LabelPoint(block)), 0, false);  // selected
  const Point from = BagGlobal(LabelPoint(block));
  SetMouseState(from, true);
  for (int i = 0; i < 20; ++i) QueueMouseState(from, true);
  QueueMouseState(Point{from.v, int16_t(from.h + 10)}, true);
  QueueMouseState(target, true);
  QueueMouseState(target, false);
  EventRecord down{};
  down.what = mouseDown;
  down.where = from;
  down.when = gWhen += 600;
  PostEventRecord(down);
  RunEventLoopOnce();
  ClearQueuedMouseStates();
  SetMouseState(target, false);
  Drain();
  gSeen.restored = IsSolidLive(block) && !GetSolidRecPtr(block)->stashed;
  const CBiBody body(GetSolidBiId(block));
  gSeen.check = body.check();
  double v = 0;
  body.mass_props(1e-8, nullptr, &v, nullptr, nullptr);
  const double k = ModellerToFactor() * (PartUnitsInches() ? 1.0 : 1 / 25.4);
  gSeen.volume = v / (k * k * k);
  ClosePart(true, false);
  return true;
}

class BodyBagRun : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    CopyBuiltInstallation();
    gSeen = Seen{};
    gFolder = root_ + "parts/";
    fs::create_directories(gFolder);
  }
};

TEST_F(BodyBagRun, IconsMoveAreRenamedKeepTheirPlacesAndADropRestoresTheBlock) {
  if (!fs::exists(program_ + "Marsk_Bi.so")) KV_SKIP_MISSING("the OpenCASCADE module is not built");
  RegisterAppStep("ShowFirstStartDialog", BagRun);
  ASSERT_EQ(RunProcess({"-h", "-p", "none"}), kExitOk);
  EXPECT_TRUE(gSeen.failure.empty()) << gSeen.failure << ::testing::PrintToString(AlertTexts());
  ASSERT_TRUE(gSeen.made);
  ASSERT_TRUE(gSeen.opened) << "the actions palette's item 13 opens window 115";
  EXPECT_EQ(gSeen.icons, 3);
  EXPECT_EQ(gSeen.moved, 70) << "into the next cell";
  EXPECT_TRUE(gSeen.renaming);
  EXPECT_EQ(gSeen.idleAfterBagging, gSeen.idleBefore + 1);
  EXPECT_EQ(gSeen.idleAfterIdle, gSeen.idleBefore);
  EXPECT_TRUE(gSeen.keptWhileRenaming);
  EXPECT_TRUE(gSeen.keptThroughEditCommands);
  EXPECT_TRUE(gSeen.clipboardUntouched) << "the clipboard commands wait while a name is typed";
  EXPECT_EQ(gSeen.boxesAfter, gSeen.boxesBefore);
  EXPECT_EQ(gSeen.renamed, "Fixture block");
  ASSERT_TRUE(gSeen.reopened);
  EXPECT_EQ(gSeen.after.size(), 3u);
  EXPECT_TRUE(gSeen.after == gSeen.before);
  EXPECT_TRUE(gSeen.restored);
  EXPECT_EQ(gSeen.check, 0);
  EXPECT_NEAR(gSeen.volume, 1, 1e-9);
}

}  // namespace
}  // namespace apptest
