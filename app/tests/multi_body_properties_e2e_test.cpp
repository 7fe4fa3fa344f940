// The multiple body properties dialog in a run of the whole program with the OpenCASCADE module:
// three 1-inch blocks selected, entry 5 of the solid menu opens window 226, and presses posted to
// the event loop on the third picture, the Stock 2 radio and Apply, with a tolerance and a
// comment typed, give every block the new values. Each block still passes the modeller's body
// check with its volume of 1 in³ (the closed form of a cube), so the dialog changed no geometry.
#include "app_test_support.h"

#include <cmath>
#include <string>
#include <vector>

#include "app/event_loop.h"
#include "app/tests/posted_events.h"
#include "document/partio/part_document.h"
#include "geometry/plane_geom.h"
#include "pathdata/curves/modeller_units.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/quickdraw.h"
#include "platform/tests/support/test_skip.h"
#include "platform/toolbox_util.h"
#include "platform/windows.h"
#include "solids/bi/body_interface.h"
#include "solids/dialogs/solid_icon_list.h"
#include "solids/operations/primitive_solids.h"
#include "solids/selection/solid_list.h"
#include "solids/table/modeller_startup.h"
#include "solids/table/solid_info.h"
#include "solids/table/solid_table.h"
#include "solids/windows/multi_body_properties.h"
#include "solids/windows/solid_context_menus.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/table/window_table.h"

namespace apptest {
namespace {

using posted::Drain;
using posted::Press;
using posted::Type;

struct Seen {
  bool opened = false;
  std::vector<int32_t> row;
  int32_t current = -1;
  std::vector<int32_t> types;
  std::vector<double> tolerances;
  std::vector<std::string> comments;
  std::vector<double> volumes;
  std::vector<int32_t> checks;
  std::string failure;
} gSeen;
std::string gFolder;

Point Global(Point local) {
  GrafPtr saved = GetQDPort();
  SetPort(GetWindowOfNumber(kMultiPropsWindow));
  LocalToGlobal(&local);
  SetPort(saved);
  return local;
}

Point Centre(const Rect& r) { return Point{int16_t((r.top + r.bottom) / 2), int16_t((r.left + r.right) / 2)}; }

void PressItem(int16_t item) { Press(Global(Centre(TKGetItemRecRect(kMultiPropsWindow, item)))); }

bool SeveralSolidsRun() {
  Str255 name{};
  c2pstrcpy(name, "several.ekvx");
  if (!CreateNewPart(name, zmk_storeWD(gFolder.c_str()), false)) return gSeen.failure = "no part", true;
  const double side = PartUnitsInches() ? 1.0 : 25.4;
  for (int i = 0; i < 3; ++i)
    if (!CreateBlockSolid(CBiPoint(3 * i * side, 0, 0), CBiPoint((3 * i + 1) * side, side, side)))
      return gSeen.failure = "no block", true;
  std::vector<int32_t> blocks;
  CSolidList& selection = GetSolidSelectList();
  for (int32_t n = 1; n <= SolidCount(); ++n)
    if (IsSolidLive(n)) {
      blocks.push_back(n);
      selection.AddBody(n, true);
    }
  if (blocks.size() != 3) return gSeen.failure = "not three blocks", true;
  DoSolidMenuChoice(kSolidMenuId, 5, blocks.front(), 0);
  Drain();
  CMulSolProp* d = MultiBodyProperties();
  gSeen.opened = d && GetWindowOfNumber(kMultiPropsWindow);
  if (!gSeen.opened) return true;
  gSeen.row = d->Row()->Entries();
  // The third picture makes the third block current.
  Press(Global(Centre(d->Row()->CellRect(2))));
  gSeen.current = GetMulSolPropSolid();
  PressItem(kMultiTypeStock2);
  // The tolerance typed over item 3's text, then the comment into item 10.
  PressItem(kMultiTolerance);
  SelectDialogItemText(GetWindowOfNumber(kMultiPropsWindow), kMultiTolerance, 0, 32767);
  Type("0.02");
  PressItem(kMultiComment);
  Type("three stock blocks");
  PressItem(kMultiApply);
  for (int32_t s : blocks) {
    gSeen.types.push_back(SolidTypeOf(s));
    double t = 0;
    GetBodyFacetTolerance(GetSolidBiId(s), &t);
    gSeen.tolerances.push_back(t);
    char text[256] = {};
    gSeen.comments.push_back(GetSolidComment(s, text));
    const CBiBody body(GetSolidBiId(s));
    gSeen.checks.push_back(body.check());
    double v = 0;
    body.mass_props(1e-8, nullptr, &v, nullptr, nullptr);
    const double k = ModellerToFactor() * (PartUnitsInches() ? 1.0 : 1 / 25.4);
    gSeen.volumes.push_back(v / (k * k * k));
  }
  ClosePart(true, false);
  return true;
}

class MultiBodyPropertiesRun : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    CopyBuiltInstallation();
    gSeen = Seen{};
    gFolder = root_ + "parts/";
    fs::create_directories(gFolder);
  }
};

TEST_F(MultiBodyPropertiesRun, ClicksOnTheDialogGiveThreeBlocksOneRoleToleranceAndComment) {
  if (!fs::exists(program_ + "Marsk_Bi.so")) KV_SKIP_MISSING("the OpenCASCADE module is not built");
  RegisterAppStep("ShowFirstStartDialog", SeveralSolidsRun);
  ASSERT_EQ(RunProcess({"-h", "-p", "none"}), kExitOk);
  EXPECT_TRUE(gSeen.failure.empty()) << gSeen.failure << ::testing::PrintToString(AlertTexts());
  ASSERT_TRUE(gSeen.opened) << "entry 5 of the solid menu opens window 226";
  ASSERT_EQ(gSeen.row.size(), 3u);
  EXPECT_EQ(gSeen.current, gSeen.row[2]);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(gSeen.types[i], 3) << i;
    EXPECT_NEAR(gSeen.tolerances[i], 0.02, 1e-12) << i;
    EXPECT_EQ(gSeen.comments[i], "three stock blocks") << i;
    EXPECT_EQ(gSeen.checks[i], 0) << i;
    EXPECT_NEAR(gSeen.volumes[i], 1, 1e-9) << i;
  }
}

}  // namespace
}  // namespace apptest
