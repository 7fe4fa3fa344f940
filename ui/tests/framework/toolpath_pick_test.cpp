// Tool-path elements picked over a stored path, turned into geometry by type, and the operation
// menu over a picked operation (its commands recorded through the shell's hooks).
#include "ui/tests/framework/select_other_fixture.h"

#include "document/op_kinds.h"
#include "document/op_tile_list_state.h"
#include "geometry/entity_access.h"
#include "pathdata/elements/feature_geom.h"
#include "pathdata/store/stored_path.h"
#include "pathdata/tests/element_fixtures.h"
#include "pathdata/tests/stepper_test_support.h"
#include "ui/framework/toolpath_pick.h"

#include <gtest/gtest.h>

namespace pickstest {
namespace {

using steptest::CircleFeature;
using steptest::LineFeature;

// An element without geometry, which the search has to pass over while it still counts towards the
// index of those that follow.
CFeature Nothing() {
  CFeature f;
  f.set_type(kFeatNothing);
  return f;
}
// A point is built as a line whose two ends coincide, with only its type telling it from a line.
CFeature PointAt(const TPt3d& p) { return LineFeature(p, p, kFeatPoint); }

class ToolpathPickTest : public PickTest {
 protected:
  void SetUp() override {
    PickTest::SetUp();
    // A failed ASSERT in the base set-up returns from that function alone, so without this check
    // the test would go on with a half-built fixture.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(path_.open(2, -1));
    // The picked operation, the menu target, the tile selection and the hooks are state outside
    // the fixture object, so they are cleared here and the picked operation, hooks and selection
    // again in TearDown.
    SetPickedOp(-1);
    SetOpMenuTarget(-1);
    DeselectAllTiles();
    gCommands.clear();
  }
  void TearDown() override {
    path_.close();
    SetPickedOp(-1);
    SetToolpathMenuHooks(ToolpathMenuHooks{});
    DeselectAllTiles();
    PickTest::TearDown();
  }
  CPath path_;

  struct Command {
    int32_t command;
    int16_t op;
    std::vector<int16_t> selected;  // the operations selected when it ran
  };
  // Static because the hook is a lambda without captures. It outlives each test, hence the clear
  // in SetUp.
  static inline std::vector<Command> gCommands;
  static std::vector<int16_t> SelectedOps() {
    std::vector<int16_t> out;
    // Only operations 1 to 20 are looked at, so a test that selects a higher number would not see
    // it here.
    for (int16_t op = 1; op <= 20; ++op)
      if (IsOpTileSelected(op)) out.push_back(op);
    return out;
  }
  static void RecordCommands() {
    ToolpathMenuHooks h;
    // Target and selection are copied while the command runs, because the menu puts both back
    // before ToolpathMenuChoice returns and they could not be checked afterwards.
    h.opListCommand = [](int32_t command) { gCommands.push_back({command, GetOpMenuTarget(), SelectedOps()}); };
    SetToolpathMenuHooks(h);
  }
};

TEST_F(ToolpathPickTest, AStoredPathIsSearchedInOrderForElementsUnderThePoint) {
  // Nothing to pick: NOTHING elements only.
  for (int i = 0; i < 3; ++i) path_.append(Nothing());
  // Both start with values the search would not produce for a miss by chance: a miss writes -1 to
  // the index and leaves the parameter as it was.
  int32_t index = 7;
  double param = 0.5;
  EXPECT_FALSE(PickPathElement(kOriginLocal, &index, &param, path_, GetCurCS(), 4, false, nullptr));
  EXPECT_EQ(index, -1);
  EXPECT_EQ(param, 0.5);

  // A line away from the point, a line ending at it, an arc through it, a dwell, a point on it.
  path_.append(LineFeature({3, 3, 0}, {4, 4, 0}));
  path_.append(LineFeature({-2, 0, 0}, {0, 0, 0}));
  path_.append(CircleFeature(steptest::Circle({-1, 0, 0}, 1, 90, 270, 0)));  // clockwise from (-1, 1) over (0, 0)
  CFeature dwell;
  dwell.set_type(kFeatDwell);
  path_.append(dwell);
  path_.append(PointAt({0, 0, 0}));
  EXPECT_TRUE(PickPathElement(kOriginLocal, &index, &param, path_, GetCurCS(), 4, false, nullptr));
  EXPECT_EQ(index, 4) << "the first hit answers";
  EXPECT_EQ(param, 1) << "its end point lies in the aperture";

  // The limits are 0 in total, meaning none, and 2 for one kind. With a list the search goes on
  // past the first hit, so it takes elements 4 and 5 and never reaches the point at 7.
  PickList list(0, 2);
  EXPECT_TRUE(PickPathElement(kOriginLocal, &index, &param, path_, GetCurCS(), 4, true, &list));
  ASSERT_EQ(list.Count(), 2) << "until the list is full for the kind";
  // The flag passed as true files the hits as profile path; the search below passes false and gets
  // tool path picks. The 4 passed before the flag comes back as ownerA, the element's index as
  // ownerB.
  EXPECT_EQ(list.picks[0].kind, kPickKindProfilePath);
  EXPECT_EQ(list.picks[0].ownerA, 4);
  EXPECT_EQ(list.picks[0].ownerB, 4);
  EXPECT_EQ(list.picks[0].param, 1);
  EXPECT_EQ(list.picks[1].ownerB, 5);
  EXPECT_EQ(int32_t(list.picks[1].element.type), kFeatCircle);
  // Without limits all three hits arrive, 4, 5 and 7; the dwell at 6 lies between them and is
  // passed over.
  PickList all;
  PickPathElement(kOriginLocal, &index, &param, path_, GetCurCS(), 4, false, &all);
  ASSERT_EQ(all.Count(), 3);
  EXPECT_EQ(all.picks[2].ownerB, 7);
  EXPECT_EQ(all.picks[2].kind, kPickKindToolPath);
  EXPECT_EQ(all.picks[2].param, 0);
}

TEST_F(ToolpathPickTest, ElementsBecomeGeometryByTheirType) {
  Geom::Arc3D_POD flat = elemfix::TiltedArc();
  // With no step the arc stays in its plane and can become a circle. The rising case below uses
  // the same arc with its step kept and makes nothing.
  flat.dstep = 0;
  struct Case {
    const char* name;
    CFeature element;
    int32_t type;  // kGeoNone: nothing made
    int feed;      // lines: the feed flag
  } cases[] = {
      {"point", PointAt({1, 2, 3}), kGeoPoint, -1},
      {"line", LineFeature({0, 0, 0}, {3, 4, 0}), kGeoLine, 1},
      {"rapid", LineFeature({0, 0, 0}, {3, 4, 0}, kFeatRapid), kGeoLine, 0},
      {"thread", LineFeature({0, 0, 0}, {3, 4, 0}, kFeatThread), kGeoLine, 0},
      {"arc", CircleFeature(steptest::Circle({1, 1, 0}, 2, 10, 250, 1)), kGeoCircle, -1},
      {"flat 3-D arc", elemfix::FromGeom(Geom::Arc3D(flat)), kGeoCircle, -1},
      {"rising 3-D arc", elemfix::FromGeom(Geom::Arc3D(elemfix::TiltedArc())), kGeoNone, -1},
      {"dwell", [] {
         CFeature d;
         d.set_type(kFeatDwell);
         return d;
       }(), kGeoNone, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Counted before the call, so that a refused element can be shown to leave no stray entity
    // behind, besides returning no reference.
    const int32_t lines = GetLineCount(false), circles = GetCircleCount(false), points = GetPointCount(false);
    const GeoRef made = ToolpathElementToGeometry(c.element);
    EXPECT_EQ(made.type, c.type);
    if (c.type == kGeoNone) {
      EXPECT_EQ(made, kNoGeoRef);
      EXPECT_EQ(GetLineCount(false), lines);
      EXPECT_EQ(GetCircleCount(false), circles);
      EXPECT_EQ(GetPointCount(false), points);
      continue;
    }
    EXPECT_TRUE(IsValidGeo(made));
    if (c.type == kGeoLine) {
      trLine l;
      ASSERT_TRUE(GetLineRecord(made.slot, false, l));
      EXPECT_EQ(l.end[0], 3);
      EXPECT_EQ(l.end[1], 4);
      // The line runs 3 across and 4 up, and atan(4/3) is 53.13 degrees.
      EXPECT_NEAR(l.angle, 53.130102354, 1e-6);
      EXPECT_EQ(int(l.feed), c.feed);
    } else if (c.type == kGeoCircle) {
      trCircle k;
      ASSERT_TRUE(GetCircleRecord(made.slot, false, k));
      // The first letter of the case name picks the radius: "arc" was built with 2, "flat 3-D arc"
      // has the fixture's 3. Renaming a case can therefore break this check.
      EXPECT_NEAR(k.radius, c.name[0] == 'a' ? 2 : 3, 1e-9);
    } else {
      trPoint p;
      ASSERT_TRUE(GetPointRecord(made.slot, false, p));
      EXPECT_EQ(p.z, 3);
    }
  }
  // The temporary entity is deleted on request, once.
  const GeoRef line = ToolpathElementToGeometry(LineFeature({0, 0, 0}, {1, 0, 0}));
  SetTempPickEntity(line);
  DeleteTempPickEntity();
  EXPECT_FALSE(IsValidGeo(line));
  EXPECT_EQ(GetTempPickEntity(), kNoGeoRef);
  // A second request finds the reference already reset to kNoGeoRef and must do nothing.
  DeleteTempPickEntity();
}

TEST_F(ToolpathPickTest, TheOperationMenuActsOnThePickedOperationOnly) {
  RecordCommands();
  // The menu starts with two items, so an untouched menu can be told from the seven entries that
  // replace them once an operation is picked.
  MenuHandle menu = NewContextMenu(2);
  PrepareToolpathMenu(menu);
  EXPECT_EQ(CountMItems(menu), 2) << "nothing picked: the menu stays";
  for (int16_t entry = 1; entry <= 7; ++entry) EXPECT_FALSE(ToolpathMenuChoice(entry));
  EXPECT_TRUE(gCommands.empty());

  SetPickedOp(5);
  PrepareToolpathMenu(menu);
  EXPECT_EQ(Items(menu), (std::vector<std::string>{"Find Op", "Select Only This Op", "Deselect Op", "Op Data...",
                                                   "Utility Markers...", "Redo Op", "Op to Geometry"}));
  // Entries count from 1 to 7; the numbers just outside that range are refused even with an
  // operation picked.
  EXPECT_FALSE(ToolpathMenuChoice(8));
  EXPECT_FALSE(ToolpathMenuChoice(0));

  struct Case {
    int16_t entry;
    int32_t command;  // 0: none
  } cases[] = {{4, 1}, {5, 2}, {6, 7}, {7, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    gCommands.clear();
    DeselectAllTiles();
    // Operation 5 is left out on purpose, so a command that ran with the old selection would show
    // up in the record.
    for (int16_t op : {2, 9}) SetOpTileSelected(op, true);
    EXPECT_TRUE(ToolpathMenuChoice(c.entry));
    ASSERT_EQ(gCommands.size(), 1u);
    EXPECT_EQ(gCommands[0].command, c.command);
    EXPECT_EQ(gCommands[0].op, 5);
    // Redo and to-geometry run with the picked operation alone selected; the selection comes back.
    if (c.entry >= 6) EXPECT_EQ(gCommands[0].selected, std::vector<int16_t>{5});
    EXPECT_EQ(SelectedOps(), (std::vector<int16_t>{2, 9}));
    EXPECT_EQ(GetOpMenuTarget(), -1) << "the list's own target comes back";
  }

  // Select only this one, then deselect it.
  gCommands.clear();
  // Operations 2 and 9 are still selected from the last case, so this entry has to drop them as
  // well as add 5. Entries 2 and 3 change the selection directly and send no command.
  EXPECT_TRUE(ToolpathMenuChoice(2));
  EXPECT_EQ(SelectedOps(), std::vector<int16_t>{5});
  EXPECT_TRUE(ToolpathMenuChoice(3));
  EXPECT_TRUE(SelectedOps().empty());
  EXPECT_TRUE(gCommands.empty());
}

TEST_F(ToolpathPickTest, WithTheCamPaletteClosedNoToolPathIsCollected) {
  PickList list;
  // An entry already in the list has to survive the refused search, which is why the count stays 1
  // and not 0.
  list.picks.push_back(MakeEntityPick(GeoRef{1, kGeoLine}, kPickKindLine));
  EXPECT_FALSE(CollectToolpathPicks(list, kOriginLocal));
  EXPECT_EQ(list.Count(), 1);
  EXPECT_FALSE(IsToolpathPickMode());
  EXPECT_FALSE(IsToolpathPickDone()) << "outside a search";
}

}  // namespace
}  // namespace pickstest
