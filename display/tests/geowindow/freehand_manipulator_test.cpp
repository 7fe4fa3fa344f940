#include "display/geowindow/freehand_manipulator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "display/geowindow/freehand_drag.h"
#include "display/cutpart/poly_render.h"
#include "display/opengl/opengl_render.h"
#include "display/opengl/solid_drawing.h"
#include "display/tests/support/geo_window_fixture.h"
#include "display/tests/support/mouse_moves.h"
#include "display/annotations/annot_list.h"
#include "geometry/annotation_list.h"
#include "geometry/dimension_edits.h"
#include "geometry/entity_records.h"
#include "geometry/le_codec.h"
#include "geometry/geo_services.h"
#include "solids/bi/body_interface.h"
#include "solids/bi/testkit/testkit.h"
#include "display/view/view_matrices.h"
#include "document/undo/geo_undo_states.h"
#include "document/undo/undo_manager.h"
#include "document/undo_registry.h"
#include "geometry/attr_lists.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/joins.h"
#include "geometry/machine_cs.h"
#include "geometry/machine_def_seam.h"
#include "geometry/workgroups.h"
#include "platform/events.h"

namespace {

using geowin::GeoWindowTest;

std::vector<std::string> gUndo;

// Mouse states the event pump hands out one per read of the mouse or the button: each entry is
// a window-local point with the button down; after the last one the button is up there.

Point Global(Point local) { return geotest::MouseMoves::Global(local); }

class FreehandManipulator : public GeoWindowTest {
 protected:
  void SetUp() override {
    GeoWindowTest::SetUp();
    ASSERT_TRUE(LoadAttributes(nullptr, 0, nullptr, 0));
    gUndo.clear();
    UndoCommandHooks undo;
    undo.pushUndoState = [](int32_t kind) { gUndo.push_back(std::to_string(kind)); };
    undo.beginMultipleUndo = [] { gUndo.push_back("begin"); };
    undo.endMultipleUndo = [] { gUndo.push_back("end"); };
    SetUndoCommandHooks(undo);
    geotest::MouseMoves::Start(window_);
    SetPort(window_);
    ASSERT_TRUE(LoadWorkgroupTable());
    wg_ = GetCurWG();
    ASSERT_GE(wg_, 1);
    const int32_t slot = geotest::NewTestLine(wg_, -5, 0, 5, 0);
    ASSERT_GT(slot, 0);
    line_ = GeoRef{slot, kGeoLine};
    // A system of the test's own: the system table outlives the fixture's part.
    trMatrix identity;
    home_ = NewCSFromMatrix(identity, 1, "home");
    ASSERT_GT(home_, 0);
    ASSERT_TRUE(SetCurCS(home_, false));
    SetGeoCS(line_, home_);
  }
  void TearDown() override {
    delete LiveFreehandDrag();
    made_.push_back(home_);
    for (int16_t cs : made_) FreeCSRecord(cs);
    SetKeyModifiers(0);
    geotest::MouseMoves::Stop();
    SetMouseState(Point{0, 0}, false);
    SetUndoCommandHooks(UndoCommandHooks{});
    FreeAttStore();
    GeoWindowTest::TearDown();
  }
  static void KeysDown(bool on) { SetKeyModifiers(on ? EventModifiers(controlKey | optionKey) : EventModifiers(0)); }
  // Presses at `at`, then the button follows the moves and comes up at the last one.
  static void Drag(Point at, std::vector<Point> moves) {
    moves.insert(moves.begin(), at);
    geotest::MouseMoves::Follow(moves);
    SetMouseState(Global(at), true);
  }
  TPt3d LineStart() {
    double p[3] = {0, 0, 0};
    GetGeoStartInCS(line_, ViewWorldCS(), p);
    return TPt3d{p[0], p[1], p[2]};
  }
  // A point on the X arrow's shaft: the gizmo sits on the line's centre, the window's centre.
  static Point OnXArrow() { return Point{75, 130}; }

  // Notes a system the commit made, for the tear-down.
  void Made(int16_t cs) {
    if (cs != home_) made_.push_back(cs);
  }

  int16_t wg_ = 0;
  GeoRef line_{};
  int16_t home_ = 0;
  std::vector<int16_t> made_;
};

TEST_F(FreehandManipulator, CtrlAndAltWithNothingSelectedMakeNoObject) {
  KeysDown(true);
  EXPECT_FALSE(FreehandDragKeysDown());
  UpdateFreehandDrag();
  EXPECT_EQ(LiveFreehandDrag(), nullptr);
  SetGeoSelected(line_, true, false);
  KeysDown(false);
  UpdateFreehandDrag();
  EXPECT_EQ(LiveFreehandDrag(), nullptr) << "a selection without the keys";
}

TEST_F(FreehandManipulator, AClickOnAnArrowWithoutMovingChangesNothing) {
  SetGeoSelected(line_, true, false);
  KeysDown(true);
  UpdateFreehandDrag();
  ASSERT_NE(LiveFreehandDrag(), nullptr);
  EXPECT_NE(GetGeoCS(line_), home_) << "in its temporary system while the keys are down";
  LiveFreehandDrag()->Draw();
  EXPECT_EQ(LiveFreehandDrag()->HitTest(OnXArrow(), false), kDragHitArrow);
  Drag(OnXArrow(), {});
  EXPECT_FALSE(FreehandDragMouseDown(OnXArrow(), false)) << "the ordinary click follows";
  KeysDown(false);
  UpdateFreehandDrag();
  EXPECT_EQ(LiveFreehandDrag(), nullptr);
  EXPECT_EQ(GetGeoCS(line_), home_);
  EXPECT_NEAR(LineStart().x, -5, 1e-9);
  EXPECT_TRUE(gUndo.empty()) << "no step for an unchanged system";
}

TEST_F(FreehandManipulator, MovesInsideTheDeadZoneAreNeverApplied) {
  SetGeoSelected(line_, true, false);
  KeysDown(true);
  UpdateFreehandDrag();
  ASSERT_NE(LiveFreehandDrag(), nullptr);
  LiveFreehandDrag()->Draw();
  // Up to 4 pixels right nothing moves; the first read beyond moves by 6 pixels (from 134 to
  // 140), 0.75 at zoom 8. Each state is handed out four times, so every one is read.
  std::vector<Point> moves;
  for (int16_t h : {131, 132, 133, 134, 140})
    for (int i = 0; i < 4; ++i) moves.push_back(Point{75, h});
  Drag(OnXArrow(), moves);
  EXPECT_TRUE(FreehandDragMouseDown(OnXArrow(), false));
  double p[3];
  ASSERT_TRUE(GetGeoStartInCS(line_, ViewWorldCS(), p));
  EXPECT_NEAR(p[0], -5 + 0.75, 1e-9);
  EXPECT_NEAR(p[1], 0, 1e-9);
}

TEST_F(FreehandManipulator, AFiftyPixelDragAlongXLeavesANewFreeHandSystemWithTheLineInIt) {
  SetGeoSelected(line_, true, false);
  KeysDown(true);
  UpdateFreehandDrag();
  ASSERT_NE(LiveFreehandDrag(), nullptr);
  const int32_t key = LiveFreehandDrag()->attrKey();
  ASSERT_GE(key, 0);
  LiveFreehandDrag()->Draw();
  Drag(OnXArrow(), {Point{75, 180}, Point{75, 180}});
  EXPECT_TRUE(FreehandDragMouseDown(OnXArrow(), false));
  const uint32_t clears = GetOpenGLRender()->ShadowSolidClears();
  KeysDown(false);
  UpdateFreehandDrag();
  ASSERT_EQ(LiveFreehandDrag(), nullptr);
  EXPECT_EQ(GetOpenGLRender()->ShadowSolidClears(), clears) << "a moved line leaves the solids' shadow alone";
  const int16_t cs = GetGeoCS(line_);
  Made(cs);
  ASSERT_NE(cs, home_);
  EXPECT_EQ(GetCSNameString(cs, true), kFreehandCSName);
  // 50 pixels at zoom 8: 6.25 along the part's X.
  const trMatrix* m = GetCSMatrix(cs);
  EXPECT_NEAR(m->m[0][3] - GetCSMatrix(home_)->m[0][3], 6.25, 1e-9);
  EXPECT_NEAR(m->m[1][3] - GetCSMatrix(home_)->m[1][3], 0, 1e-9);
  double p[3];
  ASSERT_TRUE(GetGeoStartInCS(line_, ViewWorldCS(), p));
  EXPECT_NEAR(p[0], -5 + 6.25, 1e-9);
  EXPECT_TRUE(ReadFreehandPivot(cs, key, nullptr)) << "the attribute is on the new system";
  EXPECT_EQ(gUndo, (std::vector<std::string>{"begin", "11", "10", "end"}));

  // The system made by the drag and used by nothing else is changed in place next time.
  gUndo.clear();
  KeysDown(true);
  UpdateFreehandDrag();
  ASSERT_NE(LiveFreehandDrag(), nullptr);
  LiveFreehandDrag()->Draw();
  const Point onArrow = OnXArrow();
  Point shifted{onArrow.v, int16_t(onArrow.h + 50)};  // the gizmo followed the line
  EXPECT_EQ(LiveFreehandDrag()->HitTest(shifted, false), kDragHitArrow);
  Drag(shifted, {Point{75, int16_t(shifted.h + 16)}});
  EXPECT_TRUE(FreehandDragMouseDown(shifted, false));
  KeysDown(false);
  UpdateFreehandDrag();
  EXPECT_EQ(GetGeoCS(line_), cs);
  EXPECT_NEAR(GetCSMatrix(cs)->m[0][3] - GetCSMatrix(home_)->m[0][3], 8.25, 1e-9);
  EXPECT_EQ(gUndo, (std::vector<std::string>{"12"}));
}

// The commit through the part's own undo history: one step, and undoing it puts the line back
// where it was, in its own system; redoing moves it again.
TEST_F(FreehandManipulator, TheCommittedDragIsOneUndoStepThatPutsTheLineBack) {
  SetUndoCommandHooks(UndoCommandHooks{});
  ResetUndoManager();
  RegisterGeometryUndoStates();
  SetGeoSelected(line_, true, false);
  KeysDown(true);
  UpdateFreehandDrag();
  ASSERT_NE(LiveFreehandDrag(), nullptr);
  LiveFreehandDrag()->Draw();
  Drag(OnXArrow(), {Point{75, 180}, Point{75, 180}});
  ASSERT_TRUE(FreehandDragMouseDown(OnXArrow(), false));
  KeysDown(false);
  UpdateFreehandDrag();
  ASSERT_EQ(LiveFreehandDrag(), nullptr);
  const int16_t cs = GetGeoCS(line_);
  ASSERT_NE(cs, home_);
  EXPECT_EQ(GetCSNameString(cs, true), kFreehandCSName);
  EXPECT_NEAR(LineStart().x, -5 + 6.25, 1e-9);
  EXPECT_EQ(UndoHistoryCount(), 1) << "one step";
  ASSERT_TRUE(CanUndo());

  UndoLastStep();
  EXPECT_EQ(GetGeoCS(line_), home_);
  EXPECT_NEAR(LineStart().x, -5, 1e-9);
  EXPECT_NEAR(LineStart().y, 0, 1e-9);
  ASSERT_TRUE(CanRedo());
  RedoNextStep();
  EXPECT_EQ(GetGeoCS(line_), cs);
  EXPECT_NEAR(LineStart().x, -5 + 6.25, 1e-9);
  Made(cs);
  ResetUndoManager();
}

TEST_F(FreehandManipulator, ARebuildOfTheMachineSystemsMidDragKeepsTheMoveAndTheNextOne) {
  SetGeoSelected(line_, true, false);
  KeysDown(true);
  UpdateFreehandDrag();
  ASSERT_NE(LiveFreehandDrag(), nullptr);
  LiveFreehandDrag()->Draw();
  Drag(OnXArrow(), {Point{75, 180}, Point{75, 180}});
  ASSERT_TRUE(FreehandDragMouseDown(OnXArrow(), false));
  // The work-piece table changes while the keys are still down: every temporary system goes.
  BuildWPTable();
  EnsureMachineCSs();
  EXPECT_FALSE(IsTempMachineCS(GetGeoCS(line_)));
  LiveFreehandDrag()->Draw();
  EXPECT_TRUE(IsTempMachineCS(GetGeoCS(line_))) << "the drag made its system anew";
  double p[3];
  ASSERT_TRUE(GetGeoStartInCS(line_, ViewWorldCS(), p));
  EXPECT_NEAR(p[0], -5 + 6.25, 1e-9) << "with the matrix it had";
  const Point shifted{OnXArrow().v, int16_t(OnXArrow().h + 50)};
  ASSERT_EQ(LiveFreehandDrag()->HitTest(shifted, false), kDragHitArrow);
  Drag(shifted, {Point{75, int16_t(shifted.h + 16)}});
  EXPECT_TRUE(FreehandDragMouseDown(shifted, false));
  KeysDown(false);
  UpdateFreehandDrag();
  ASSERT_EQ(LiveFreehandDrag(), nullptr);
  const int16_t cs = GetGeoCS(line_);
  Made(cs);
  ASSERT_GT(cs, 0);
  EXPECT_NE(cs, home_);
  EXPECT_NEAR(GetCSMatrix(cs)->m[0][3] - GetCSMatrix(home_)->m[0][3], 8.25, 1e-9);
  EXPECT_EQ(gUndo, (std::vector<std::string>{"begin", "11", "10", "end"}));
}

TEST_F(FreehandManipulator, ASystemAlsoUsedByAnUnselectedEntityIsNeverChangedInPlace) {
  // The other user: a line, or a text (the annotations count as users of a system too).
  InstallAnnotationServices();
  for (const int32_t otherType : {int32_t(kGeoLine), int32_t(kGeoText)}) {
    SCOPED_TRACE(otherType);
    GeoRef other{};
    if (otherType == kGeoLine) {
      other = GeoRef{geotest::NewTestLine(wg_, 0, 10, 5, 10), kGeoLine};
      SetGeoCS(other, home_);
    } else {
      uint8_t rec[kTextRecSize] = {};
      lecodec::PutI32(rec + textrec::kStatus, 2);  // in use
      lecodec::PutI16(rec + textrec::kCS, home_);
      lecodec::PutI16(rec + textrec::kBoxBottom, 10);
      lecodec::PutI16(rec + textrec::kBoxRight, 10);
      other = GeoRef{GetWGAnnotations(wg_)->AddText(rec, "t") + 1, kGeoText};
    }
    ASSERT_EQ(GetGeoCS(other), home_);
    SetGeoCS(line_, home_);
    SetGeoSelected(line_, true, false);
    KeysDown(true);
    UpdateFreehandDrag();
    ASSERT_NE(LiveFreehandDrag(), nullptr);
    // Even with the attribute on the home system, another user of it keeps it as it is.
    const int32_t key = LiveFreehandDrag()->attrKey();
    if (GetCSAttrSetIndex(home_) < 0) SetCSAttrSetIndex(home_, NewAttList());
    ASSERT_TRUE(StoreFreehandPivot(home_, key, TPt3d{0, 0, 0}));
    LiveFreehandDrag()->Draw();
    EXPECT_EQ(LiveFreehandDrag()->HitTest(OnXArrow(), false), kDragHitArrow);
    Drag(OnXArrow(), {Point{75, 150}});
    EXPECT_TRUE(FreehandDragMouseDown(OnXArrow(), false));
    const trMatrix before = *GetCSMatrix(home_);
    KeysDown(false);
    UpdateFreehandDrag();
    EXPECT_TRUE(EqualMatrix(*GetCSMatrix(home_), before));
    EXPECT_EQ(GetGeoCS(other), home_);
    Made(GetGeoCS(line_));
    EXPECT_NE(GetGeoCS(line_), home_);
    EXPECT_EQ(GetCSNameString(GetGeoCS(line_), true), kFreehandCSName);
    if (otherType == kGeoLine) DeleteGeo(other, false, false, false);
  }
}

// The selected line joined at its end to a second line that runs back along it (so the selection
// box, and with it the gizmo, stays where it was): the drag carries the whole chain.
TEST_F(FreehandManipulator, TheDragCarriesWhatIsJoinedAtTheEndOfTheSelectedLine) {
  const GeoRef back{geotest::NewTestLine(wg_, 5, 0, 0, 0), kGeoLine};
  const GeoRef joint{geotest::NewTestPoint(wg_, 5, 0), kGeoPoint};
  ASSERT_GT(back.slot, 0);
  ASSERT_GT(joint.slot, 0);
  SetGeoCS(back, home_);
  SetGeoCS(joint, home_);
  ASSERT_TRUE(JoinEntitiesAtPoint(line_, back, joint, false));
  ASSERT_EQ(GetGeoConnect(line_, 1), joint);
  ASSERT_EQ(GetGeoConnect(joint, 2), back) << "the second line only through the point's join 2";
  SetGeoSelected(line_, true, false);
  KeysDown(true);
  UpdateFreehandDrag();
  ASSERT_NE(LiveFreehandDrag(), nullptr);
  EXPECT_EQ(GetGeoCS(joint), GetGeoCS(line_));
  EXPECT_EQ(GetGeoCS(back), GetGeoCS(line_));
  LiveFreehandDrag()->Draw();
  ASSERT_EQ(LiveFreehandDrag()->HitTest(OnXArrow(), false), kDragHitArrow);
  Drag(OnXArrow(), {Point{75, 180}, Point{75, 180}});
  EXPECT_TRUE(FreehandDragMouseDown(OnXArrow(), false));
  KeysDown(false);
  UpdateFreehandDrag();
  ASSERT_EQ(LiveFreehandDrag(), nullptr);
  Made(GetGeoCS(line_));
  EXPECT_EQ(GetGeoCS(back), GetGeoCS(line_));
  EXPECT_EQ(GetGeoCS(joint), GetGeoCS(line_));
  double p[3];
  ASSERT_TRUE(GetGeoStartInCS(back, ViewWorldCS(), p));
  EXPECT_NEAR(p[0], 5 + 6.25, 1e-9) << "50 pixels at zoom 8";
  EXPECT_NEAR(p[1], 0, 1e-9);
}


// A selected solid alone: its body's box centres the gizmo, and a 50 pixel drag along X leaves
// it in a new "FreeHand CS" moved by 6.25 (zoom 8).
std::vector<DisplaySolid> gSolids;
std::vector<int16_t> gSolidCS;
bool gSolidSelected = false;

TEST_F(FreehandManipulator, ASelectedSolidIsDraggedInANewFreeHandSystem) {
  bi::InstallTestKit();
  ASSERT_EQ(BiLibraryInit(), 0);
  ASSERT_EQ(BiDatabaseNew(), 0);
  DisplaySolid block;
  block.body = BiPrimitiveBlock({-5, -1, -0.25}, {5, 1, 0.25});
  block.type = 1;
  gSolids = {block};
  gSolidCS = {home_};
  gSolidSelected = true;
  DisplaySolidSource source;
  source.count = [] { return int32_t(gSolids.size()); };
  source.get = [](int32_t i, DisplaySolid* out) {
    if (i < 1 || size_t(i) > gSolids.size()) return false;
    *out = gSolids[size_t(i - 1)];
    out->cs = gSolidCS[size_t(i - 1)];
    return true;
  };
  SetDisplaySolidSource(&source);
  const GeoServiceHooks saved = GetGeoServiceHooks();
  GeoServiceHooks h = saved;
  h.solidSlotCount = [](int16_t) { return int32_t(gSolids.size()); };
  h.solidStatus = [](int16_t, int32_t slot) {
    return slot >= 1 && size_t(slot) <= gSolids.size() ? int32_t(kGeoLive) : int32_t(kGeoFree);
  };
  h.solidSelected = [](int16_t, int32_t) { return gSolidSelected; };
  h.solidCS = [](int16_t, int32_t slot) { return gSolidCS[size_t(slot - 1)]; };
  h.setSolidCS = [](int16_t, int32_t slot, int16_t cs) { gSolidCS[size_t(slot - 1)] = cs; };
  SetGeoServiceHooks(h);

  KeysDown(true);
  UpdateFreehandDrag();
  ASSERT_NE(LiveFreehandDrag(), nullptr) << "the selected solid alone makes the drag";
  EXPECT_NE(gSolidCS[0], home_) << "in its temporary system";
  LiveFreehandDrag()->Draw();
  ASSERT_EQ(LiveFreehandDrag()->HitTest(OnXArrow(), false), kDragHitArrow) << "the gizmo on the block's centre";
  Drag(OnXArrow(), {Point{75, 180}, Point{75, 180}});
  EXPECT_TRUE(FreehandDragMouseDown(OnXArrow(), false));
  const uint32_t clears = GetOpenGLRender()->ShadowSolidClears();
  KeysDown(false);
  UpdateFreehandDrag();
  ASSERT_EQ(LiveFreehandDrag(), nullptr);
  EXPECT_EQ(GetOpenGLRender()->ShadowSolidClears(), clears + 1) << "the moved solid's shadow is made afresh";
  const int16_t cs = gSolidCS[0];
  Made(cs);
  ASSERT_GT(cs, 0);
  EXPECT_NE(cs, home_);
  EXPECT_EQ(GetCSNameString(cs, true), kFreehandCSName);
  EXPECT_NEAR(GetCSMatrix(cs)->m[0][3] - GetCSMatrix(home_)->m[0][3], 6.25, 1e-9);
  EXPECT_EQ(GetGeoCS(line_), home_) << "the unselected line stays";

  SetGeoServiceHooks(saved);
  SetDisplaySolidSource(nullptr);
  FreeRasterBuffers();
  BiDatabaseClose();
}

TEST_F(FreehandManipulator, TwoLinesInTwoSystemsTurnAboutTheSamePointOfThePart) {
  // A second line in a system shifted by (0, 4): the selection box is (-5, 0) to (5, 4).
  trMatrix shifted;
  TranslationMatrix(shifted, TPt3d{0, 4, 0});
  const int16_t second = NewCSFromMatrix(shifted, 1, "second");
  ASSERT_GT(second, 0);
  made_.push_back(second);
  const int32_t slot = geotest::NewTestLine(wg_, -2, 0, 2, 0);
  ASSERT_GT(slot, 0);
  const GeoRef other{slot, kGeoLine};
  SetGeoCS(other, second);
  SetGeoSelected(line_, true, false);
  SetGeoSelected(other, true, false);
  auto ends = [](const GeoRef& r) {
    double a[3], b[3];
    GetGeoStartInCS(r, ViewWorldCS(), a);
    GetGeoEndInCS(r, ViewWorldCS(), b);
    return std::make_pair(TPt3d{a[0], a[1], a[2]}, TPt3d{b[0], b[1], b[2]});
  };
  const auto before1 = ends(line_), before2 = ends(other);
  KeysDown(true);
  UpdateFreehandDrag();
  ASSERT_NE(LiveFreehandDrag(), nullptr);
  ASSERT_EQ(LiveFreehandDrag()->groups().size(), 2u);
  LiveFreehandDrag()->Draw();
  // The Z ring lies about the gizmo centre, (0, 2) of the part, the pixel (100, 59), radius 3u.
  const Point onRing{59, 112};
  ASSERT_EQ(LiveFreehandDrag()->HitTest(onRing, false), kDragHitRing);
  // Out of the turn's dead zone to the right, then up: one turn step between the two.
  Drag(onRing, {Point{59, 145}, Point{59, 145}, Point{19, 100}, Point{19, 100}});
  EXPECT_TRUE(FreehandDragMouseDown(onRing, false));
  const auto after1 = ends(line_), after2 = ends(other);
  // The angle of the first line's turn, and the same turn about (0, 2) for the second.
  const TPt3d d0 = before1.second - before1.first, d1 = after1.second - after1.first;
  const double angle = std::atan2(d0.x * d1.y - d0.y * d1.x, Dot(d0, d1));
  EXPECT_GT(std::fabs(angle), 0.1) << "the lines turned";
  const TPt3d centre{0, 2, 0};
  auto turn = [&](TPt3d p) {
    const TPt3d v = p - centre;
    return centre + TPt3d{v.x * std::cos(angle) - v.y * std::sin(angle), v.x * std::sin(angle) + v.y * std::cos(angle), v.z};
  };
  for (const auto& [was, is] : {std::make_pair(before1.first, after1.first), std::make_pair(before1.second, after1.second),
                                std::make_pair(before2.first, after2.first), std::make_pair(before2.second, after2.second)}) {
    const TPt3d want = turn(was);
    EXPECT_NEAR(is.x, want.x, 1e-6);
    EXPECT_NEAR(is.y, want.y, 1e-6);
    EXPECT_NEAR(is.z, want.z, 1e-6);
  }
  // Each line stays in a temporary system of its own home.
  EXPECT_NE(GetGeoCS(line_), GetGeoCS(other));
  KeysDown(false);
  UpdateFreehandDrag();
  Made(GetGeoCS(line_));
  Made(GetGeoCS(other));
  EXPECT_NE(GetGeoCS(line_), home_);
  EXPECT_NE(GetGeoCS(other), second);
}

}  // namespace
