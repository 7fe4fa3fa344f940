// The pre-selection highlight as the idle pass drives it: the mouse (posted mouse states) over a
// solid, one of its faces or a line highlights it over the picture, plug-ins of callback row 10
// hear each change once, and moving away puts the clean picture back pixel for pixel. Pictures
// are checked against the box's projection worked by hand and GL's blend formula.
#include "display/geowindow/display_options.h"
#include "display/geowindow/geo_pass.h"
#include "display/opengl/entity_pick.h"
#include "display/opengl/pre_select.h"
#include "display/tests/support/solid_gl_fixture.h"
#include "geometry/entity_access.h"
#include "geometry/workgroups.h"
#include "platform/events.h"
#include "services/callback_lists.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace geowin {
namespace {

struct Heard {
  int32_t event;
  PreSelectEvent record;
};
std::vector<Heard> gHeard;
int32_t Listen(int32_t event, int32_t, void* record) {
  gHeard.push_back({event, *static_cast<const PreSelectEvent*>(record)});
  return 0;
}

// The face of a block whose box is flat in z at height z.
UBiEntity FaceAtZ(const CBiBody& body, double z) {
  for (CBiFace f = body.first_topology().first_face(); f.is(); f = f.next()) {
    const CBiBBox b = f.precise_bbox();
    if (std::fabs(b.minpnt.z - z) < 1e-9 && std::fabs(b.maxpnt.z - z) < 1e-9) return f.entity();
  }
  return 0;
}
int64_t IdOf(UBiEntity e) { return int64_t(uint64_t(CBiEntity(e).id())); }

class PreSelectTrack : public SolidGLTest {
 protected:
  void SetUp() override {
    SolidGLTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ResetPreSelect();
    ASSERT_TRUE(LoadWorkgroupTable());
    ASSERT_GE(GetCurWG(), 1);
    gltest::SetTableEntry(53, 0, 0, 1);  // the highlight: blue
    gHeard.clear();
    AddSolidCallBack(10, Listen);
    ASSERT_TRUE(IsPreSelectActive());
  }
  void TearDown() override {
    ResetPreSelect();
    SetMouseState(Point{0, 0}, false);
    SolidGLTest::TearDown();
  }
  // The repaint, after which the saved clean image is stale (as after every drawing).
  void Paint() {
    uint32_t ticks = 0;
    GetOpenGLRender()->StartFrameTimer(&ticks);
    Render();
    GetOpenGLRender()->EndFrameTimer(ticks);
    InvalidatePreSelectBackground();
  }
  void MouseAt(int h, int v) {
    GrafPtr saved = GetQDPort();
    SetPort(window_);
    Point p{int16_t(v), int16_t(h)};
    LocalToGlobal(&p);
    SetPort(saved);
    SetMouseState(p, false);
  }
  std::vector<uint32_t> Snapshot() {
    std::vector<uint32_t> px;
    for (int v = 0; v < kHeight; ++v)
      for (int h = 0; h < kWidth; ++h) px.push_back(Px(window_, h, v));
    return px;
  }
  // Pixels that differ from the clean picture outside the rectangle (grown by a pixel) and
  // inside it (shrunk by a pixel).
  void Changed(const std::vector<uint32_t>& clean, int h0, int v0, int h1, int v1, int* outside, int* inside) {
    *outside = *inside = 0;
    for (int v = 0; v < kHeight; ++v)
      for (int h = 0; h < kWidth; ++h) {
        const bool changed = Px(window_, h, v) != clean[size_t(v * kWidth + h)];
        if (h < h0 - 1 || h > h1 + 1 || v < v0 - 1 || v > v1 + 1) *outside += changed;
        if (h > h0 && h < h1 - 1 && v > v0 && v < v1 - 1) *inside += changed;
      }
  }
  // Blue at alpha 128/255 over red: GL's SRC_ALPHA, ONE_MINUS_SRC_ALPHA.
  static void ExpectHighlightOverRed(uint32_t px) {
    EXPECT_NEAR(R(px), 255 * 127 / 255.0, 1.5) << std::hex << px;
    EXPECT_EQ(G(px), 0) << std::hex << px;
    EXPECT_NEAR(B(px), 255 * 128 / 255.0, 1.5) << std::hex << px;
  }
};

// The box under the mouse is highlighted over its visible face; the same point again makes no
// pick and no drawing; another point of the same face picks but draws nothing new; empty space
// erases the highlight. The listener hears event 9 twice: the box, then none.
TEST_F(PreSelectTrack, TheHighlightFollowsTheMouseAndPlugInsHearEachChange) {
  const CBiId id = BiPrimitiveBlock({-10, -6, -2}, {4, 6, 2});
  Add(id, 1);
  const int64_t top = IdOf(FaceAtZ(CBiBody(id), 2));
  ASSERT_NE(top, 0);
  Paint();
  const std::vector<uint32_t> clean = Snapshot();
  ASSERT_EQ(Px(window_, H(-3), V(0)), 0xFF0000u);

  MouseAt(H(-3), V(0));
  TrackPreSelect(nullptr);
  const PreSelectRecord& cur = GetCurrentPreSelect();
  EXPECT_EQ(cur.type, 13);
  EXPECT_EQ(cur.index, 1);
  EXPECT_EQ(cur.solid, 1);
  EXPECT_EQ(cur.id, top);
  EXPECT_EQ(cur.workgroup, GetCurWG());
  ExpectHighlightOverRed(Px(window_, H(-3), V(0)));
  EXPECT_EQ(Px(window_, H(9), V(0)), 0x00FF00u);
  ASSERT_EQ(gHeard.size(), 1u);
  EXPECT_EQ(gHeard[0].event, 9);
  EXPECT_EQ(gHeard[0].record.kind, 2);  // a solid: face pre-selection is off
  EXPECT_EQ(gHeard[0].record.entityCode, 1 * 20 + 13);
  EXPECT_EQ(gHeard[0].record.solid, 1);
  EXPECT_EQ(gHeard[0].record.id, top);
  EXPECT_EQ(GetPreSelectCounts().picks, 1);
  EXPECT_EQ(GetPreSelectCounts().drawings, 1);

  const std::vector<uint32_t> lit = Snapshot();
  TrackPreSelect(nullptr);
  EXPECT_EQ(GetPreSelectCounts().picks, 1) << "the mouse did not move";
  EXPECT_EQ(GetPreSelectCounts().drawings, 1);
  MouseAt(H(-2), V(1));
  TrackPreSelect(nullptr);
  EXPECT_EQ(GetPreSelectCounts().picks, 2);
  EXPECT_EQ(GetPreSelectCounts().drawings, 1) << "the same solid";
  EXPECT_EQ(Snapshot(), lit);
  EXPECT_EQ(gHeard.size(), 1u);

  MouseAt(H(9), V(0));
  TrackPreSelect(nullptr);
  EXPECT_TRUE(GetCurrentPreSelect().IsNone());
  EXPECT_EQ(Snapshot(), clean);
  ASSERT_EQ(gHeard.size(), 2u);
  EXPECT_EQ(gHeard[1].event, 9);
  EXPECT_EQ(gHeard[1].record.kind, 0);
  EXPECT_EQ(gHeard[1].record.entityCode, 0);
  EXPECT_EQ(gHeard[1].record.id, 0);
}

// Forced records over two boxes: with face pre-selection only the pre-selected face writes
// colour (the top face inside its projected rectangle and nowhere else; the hidden bottom face
// changes nothing); without it the whole solid does. An edge is drawn wide along its line.
TEST_F(PreSelectTrack, TheHighlightIsMaskedToThePreSelectedFace) {
  GetOpenGLRender()->SetPrefsInt(3160, 0);  // no outline: the face alone
  const CBiId a = BiPrimitiveBlock({-10, -6, -2}, {-2, 6, 2}), b = BiPrimitiveBlock({2, -6, -2}, {10, 6, 2});
  Add(a, 1);
  Add(b, 1);
  const CBiBody box(a);
  const UBiEntity topFace = FaceAtZ(box, 2), bottomFace = FaceAtZ(box, -2);
  const int64_t edge = IdOf(CBiFace(topFace).edge_n(0).entity());
  const struct {
    const char* what;
    int64_t id;
    bool faces, edges;
    bool inside;  // the first box's face changed all over
    bool anywhere;  // anything changed
  } cases[] = {
      {"top face", IdOf(topFace), true, false, true, true},
      {"hidden bottom face", IdOf(bottomFace), true, false, false, false},
      {"whole solid", IdOf(bottomFace), false, false, true, true},
  };
  const int h0 = H(-10), h1 = H(-2), v0 = V(6), v1 = V(-6);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetTBFaces(c.faces);
    SetDisplayBarItem(11, c.edges);
    Paint();
    const std::vector<uint32_t> clean = Snapshot();
    MouseAt(H(0), V(0));
    const PreSelectRecord forced{GetCurWG(), 1, 13, 1, c.id};
    TrackPreSelect(&forced);
    EXPECT_TRUE(GetCurrentPreSelect().Equals(forced));
    int outside = 0, inside = 0;
    Changed(clean, h0, v0, h1, v1, &outside, &inside);
    EXPECT_EQ(outside, 0);
    if (c.inside) {
      EXPECT_EQ(inside, (h1 - h0 - 2) * (v1 - v0 - 2));
      ExpectHighlightOverRed(Px(window_, H(-6), V(0)));
    } else {
      EXPECT_EQ(inside, 0);
    }
    EXPECT_EQ(Snapshot() != clean, c.anywhere);
    UpdatePreSelect(nullptr);
    EXPECT_EQ(Snapshot(), clean);
    ClearPreSelectRecord(&GetCurrentPreSelect());
  }
  // An edge of the top face: a wide line in the highlight's colour over the edge, the face's
  // middle untouched.
  SetTBFaces(false);
  SetDisplayBarItem(11, 1);
  Paint();
  const std::vector<uint32_t> clean = Snapshot();
  const PreSelectRecord forced{GetCurWG(), 1, 13, 1, edge};
  EXPECT_FALSE(IsPreSelectFace(forced));
  TrackPreSelect(&forced);
  PreSelectEvent e;
  GetPreSelectEvent(&e);
  EXPECT_EQ(e.kind, 4);
  const SBiFacetPoint* pts = nullptr;
  ASSERT_GE(CBiEdge(CBiFace(topFace).edge_n(0).entity()).points(&pts), 2);
  const double k = ModellerFromFactor();
  const int eh = H((pts[0].x + pts[1].x) / 2 * k), ev = V((pts[0].y + pts[1].y) / 2 * k);
  EXPECT_NE(Px(window_, eh, ev), clean[size_t(ev * kWidth + eh)]) << eh << "," << ev;
  EXPECT_EQ(Px(window_, H(-6), V(0)), 0xFF0000u);
}

// The cursor over another window, or beyond every window, erases the highlight and clears the
// record; the plug-ins are told once, and nothing more while the cursor stays away.
TEST_F(PreSelectTrack, ACursorOverAnotherWindowErasesTheHighlight) {
  Add(BiPrimitiveBlock({-10, -6, -2}, {4, 6, 2}), 1);
  for (bool cover : {true, false}) {
    SCOPED_TRACE(cover ? "another window" : "no window");
    gHeard.clear();
    Paint();
    const std::vector<uint32_t> clean = Snapshot();
    MouseAt(H(-3), V(0));
    TrackPreSelect(nullptr);
    ASSERT_EQ(GetCurrentPreSelect().type, 13);
    WindowPtr other = nullptr;
    if (cover) {
      Rect b{40, 40, 120, 160};
      other = NewCWindow(nullptr, &b, nullptr, true, plainDBox, kFirstWindowOfClass(), false, 0);
      ASSERT_NE(other, nullptr);
    } else {
      SetMouseState(Point{3000, 3000}, false);
    }
    TrackPreSelect(nullptr);
    EXPECT_TRUE(GetCurrentPreSelect().IsNone());
    EXPECT_EQ(Snapshot(), clean);
    TrackPreSelect(nullptr);
    ASSERT_EQ(gHeard.size(), 2u);
    EXPECT_EQ(gHeard[1].record.kind, 0);
    if (other) DisposeWindow(other);
  }
}

// A line of the workgroup under the mouse: its record and event (kind 1, slot x 20 + type), a
// highlight along it, and the clean picture back when the mouse leaves it. With the geometry
// display off the line is not picked.
TEST_F(PreSelectTrack, ALineUnderTheMouseIsPreSelected) {
  trLine l{};
  l.end[0] = 5;
  l.feed = 1;
  for (GeoRef& r : l.cref) r = kNoGeoRef;
  const int32_t line = CreateLine(GetCurWG(), l, false, false);
  ASSERT_GT(line, 0);
  Paint();
  const std::vector<uint32_t> clean = Snapshot();
  MouseAt(H(2.5), V(0) + 1);
  TrackPreSelect(nullptr);
  EXPECT_EQ(GetCurrentPreSelect().type, kGeoLine);
  EXPECT_EQ(GetCurrentPreSelect().index, line);
  EXPECT_EQ(GetCurrentPreSelect().solid, -1);
  ASSERT_EQ(gHeard.size(), 1u);
  EXPECT_EQ(gHeard[0].record.kind, 1);
  EXPECT_EQ(gHeard[0].record.entityCode, line * 20 + 1);
  EXPECT_EQ(gHeard[0].record.solid, 0);
  EXPECT_NE(Px(window_, H(2.5), V(0)), clean[size_t(V(0) * kWidth + H(2.5))]);
  MouseAt(H(2.5), V(0) + 20);
  TrackPreSelect(nullptr);
  EXPECT_TRUE(GetCurrentPreSelect().IsNone());
  EXPECT_EQ(Snapshot(), clean);
  SetDisplayBarItem(5, 0);
  MouseAt(H(2.5), V(0));
  TrackPreSelect(nullptr);
  EXPECT_TRUE(GetCurrentPreSelect().IsNone());
  EXPECT_EQ(gHeard.size(), 2u);
}

// The entity pick's aperture: a line is found within the aperture square of the point and not
// beyond it; the solids come after the geometry, with the face that shows.
TEST_F(PreSelectTrack, ThePickFindsWhatLiesInItsAperture) {
  trLine l{};
  l.end[0] = 5;
  l.feed = 1;
  for (GeoRef& r : l.cref) r = kNoGeoRef;
  const int32_t line = CreateLine(GetCurWG(), l, false, false);
  const CBiId id = BiPrimitiveBlock({-1, -6, -2}, {8, 6, 2});
  Add(id, 1);
  Paint();
  const int32_t half = PickApertureHalfSize();
  const struct {
    int dv;
    uint32_t mask;
    std::vector<int32_t> types;
  } cases[] = {
      {0, 0xFF | 0x90, {kGeoLine, kGeoSolid}},
      {half, 0xFF | 0x90, {kGeoLine, kGeoSolid}},
      {half + 2, 0xFF | 0x90, {kGeoSolid}},
      {0, 0x90, {kGeoSolid}},
      {0, 0x0D, {}},  // points, circles and curves only
  };
  for (const auto& c : cases) {
    std::vector<EntityPick> picks;
    const int32_t n = PickEntitiesAtPoint(&picks, Point{int16_t(V(0) + c.dv), int16_t(H(2.5))}, true, true, c.mask);
    ASSERT_EQ(n, int32_t(c.types.size())) << c.dv << " " << c.mask;
    for (size_t i = 0; i < c.types.size(); ++i) EXPECT_EQ(picks[i].ref.type, c.types[i]);
    if (n > 0 && picks[0].ref.type == kGeoLine) EXPECT_EQ(picks[0].ref.slot, line);
    if (n > 0 && picks.back().ref.type == kGeoSolid) {
      EXPECT_EQ(picks.back().ref.slot, 1);
      EXPECT_EQ(picks.back().subTag, int64_t(FaceAtZ(CBiBody(id), 2)));
    }
  }
}

// A drawing pass takes the highlight away first and leaves the clean image stale: the next
// idle pass at the same point picks again, reads the new picture and draws the highlight anew;
// the pre-selection itself did not change, so the plug-ins hear nothing.
TEST_F(PreSelectTrack, ADrawingPassTakesTheHighlightAwayAndItIsDrawnAnew) {
  Add(BiPrimitiveBlock({-10, -6, -2}, {4, 6, 2}), 1);
  Paint();
  const std::vector<uint32_t> clean = Snapshot();
  MouseAt(H(-3), V(0));
  TrackPreSelect(nullptr);
  ASSERT_EQ(GetPreSelectCounts().drawings, 1);
  ASSERT_NE(Snapshot(), clean);
  BeginGeoUpdate(true);
  EXPECT_EQ(Snapshot(), clean) << "erased before the pass draws";
  EndGeoUpdate();
  EXPECT_TRUE(IsPreSelectBackgroundStale());
  EXPECT_EQ(PreSelectLastMouse().h, -32767);
  Paint();
  TrackPreSelect(nullptr);
  EXPECT_EQ(GetPreSelectCounts().picks, 2);
  EXPECT_EQ(GetPreSelectCounts().drawings, 2);
  EXPECT_EQ(GetCurrentPreSelect().type, 13);
  ExpectHighlightOverRed(Px(window_, H(-3), V(0)));
  EXPECT_EQ(gHeard.size(), 1u);
}

// With edge pre-selection on, the mouse near a side of the box's top face pre-selects that edge
// (event kind 4, the edge's id); at the face's middle, far from every edge, the solid with its
// face.
TEST_F(PreSelectTrack, NearAnEdgeTheEdgeIsPreSelected) {
  const CBiId id = BiPrimitiveBlock({-10, -6, -2}, {4, 6, 2});
  Add(id, 1);
  SetDisplayBarItem(11, 1);
  const UBiEntity top = FaceAtZ(CBiBody(id), 2);
  // The top face's edge along x = 4.
  int64_t right = 0;
  for (int i = 0; i < CBiFace(top).n_edges(); ++i) {
    const CBiEdge e = CBiFace(top).edge_n(i);
    const CBiBBox b = e.precise_bbox();
    if (std::fabs(b.minpnt.x - 4) < 1e-9 && std::fabs(b.maxpnt.x - 4) < 1e-9) right = IdOf(e.entity());
  }
  ASSERT_NE(right, 0);
  Paint();
  const std::vector<uint32_t> clean = Snapshot();
  const struct {
    int h, v;
    int64_t id;
    int32_t kind;
  } cases[] = {{H(4) - 2, V(0), right, 4}, {H(-3), V(0), IdOf(top), 2}};
  for (const auto& c : cases) {
    MouseAt(c.h, c.v);
    TrackPreSelect(nullptr);
    EXPECT_EQ(GetCurrentPreSelect().type, 13);
    EXPECT_EQ(GetCurrentPreSelect().id, c.id) << c.h;
    PreSelectEvent e;
    GetPreSelectEvent(&e);
    EXPECT_EQ(e.kind, c.kind) << c.h;
    if (c.kind == 4) EXPECT_NE(Px(window_, H(4), V(0)), clean[size_t(V(0) * kWidth + H(4))]) << "the edge, wide";
  }
  MouseAt(H(9), V(0));
  TrackPreSelect(nullptr);
  EXPECT_TRUE(GetCurrentPreSelect().IsNone());
  EXPECT_EQ(Snapshot(), clean);
}

// Plug-ins registered for event kind 10 hear each change of the pre-selected entity once, in the
// geometry window (9), with no modifiers and the same record as the solids' row 10.
struct HeardKind {
  int32_t where, modifiers;
  PreSelectEvent record;
};
std::vector<HeardKind> gHeardKind10;
int32_t ListenKind10(int32_t where, int32_t modifiers, void* data, void*) {
  gHeardKind10.push_back({where, modifiers, *static_cast<const PreSelectEvent*>(data)});
  return 0;
}

TEST_F(PreSelectTrack, EventKindTenIsRaisedOncePerChange) {
  struct Unregister {
    ~Unregister() { RemoveEventKindCallback(10, ListenKind10); }
  } unregister;
  gHeardKind10.clear();
  AddEventKindCallback(10, ListenKind10);
  const CBiId id = BiPrimitiveBlock({-10, -6, -2}, {4, 6, 2});
  Add(id, 1);
  const int64_t top = IdOf(FaceAtZ(CBiBody(id), 2));
  Paint();

  MouseAt(H(-3), V(0));
  TrackPreSelect(nullptr);
  MouseAt(H(-2), V(1));  // the same solid: no change, nothing raised
  TrackPreSelect(nullptr);
  MouseAt(H(9), V(0));  // empty space
  TrackPreSelect(nullptr);
  ASSERT_EQ(gHeardKind10.size(), 2u);
  ASSERT_EQ(gHeard.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(gHeardKind10[i].where, 9);
    EXPECT_EQ(gHeardKind10[i].modifiers, 0);
    EXPECT_EQ(std::memcmp(&gHeardKind10[i].record, &gHeard[i].record, sizeof(PreSelectEvent)), 0) << i;
  }
  EXPECT_EQ(gHeardKind10[0].record.kind, 2);
  EXPECT_EQ(gHeardKind10[0].record.id, top);
  EXPECT_EQ(gHeardKind10[1].record.kind, 0);
}

}  // namespace
}  // namespace geowin
