// Copy, paste, duplicate and cut of geometry as a user reaches them: the Edit and Geometry menus'
// choices (the program's own language file gives their items) go through the menu dispatcher
// into a part the program wires as it starts. The oracle is the construction the test makes
// itself: a chain of lines, an arc and a curve joined end to end, a dimension, a text and a
// solid; what comes out is counted and its joins followed back against that construction.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/context/delete_selected.h"
#include "app/context/delete_wiring.h"
#include "app/current_context.h"
#include "app/menu_commands.h"
#include "app/menu_tables.h"
#include "app/geo_window_wiring.h"
#include "display/geowindow/display_options.h"
#include "app/part_document_wiring.h"
#include "app/tile_drawing.h"
#include "app/undo_hooks.h"
#include "app/user_attributes_wiring.h"
#include "app/window_table.h"
#include "exchange/clipboard/geo_clipboard.h"
#include "platform/windows.h"
#include "toolkit/table/window_table.h"
#include "document/partio/part_document.h"
#include "document/processes/process_transfer.h"
#include "document/tests/partio/partio_fixture.h"
#include "document/undo/undo_manager.h"
#include "document/undo_registry.h"
#include "geometry/annotation_list.h"
#include "geometry/attr_lists.h"
#include "geometry/georef.h"
#include "geometry/curve_data.h"
#include "geometry/entity_access.h"
#include "geometry/entity_creation.h"
#include "geometry/select_list.h"
#include "geometry/workgroups.h"
#include "platform/clipboard.h"
#include "platform/menus.h"
#include "platform/resources.h"
#include "plugins/attributes/feature_state.h"
#include "plugins/attributes/uatr.hpp"
#include "services/res_access.h"
#include "solids/bi/testkit/testkit.h"
#include "solids/selection/solid_list.h"
#include "solids/table/screen_boxes.h"
#include "solids/table/solid_table.h"
#include "solids/tests/table/part_solid.h"
#include "toolpaths/holes/hole_tables.h"

namespace parttest {
namespace {

constexpr int32_t kUndo = 16, kCut = 17, kCopy = 18, kPaste = 19, kDuplicate = 53;

struct Counts {
  int32_t points = 0, lines = 0, circles = 0, curves = 0, dims = 0, texts = 0, solids = 0;
  bool operator==(const Counts& o) const {
    return points == o.points && lines == o.lines && circles == o.circles && curves == o.curves &&
           dims == o.dims && texts == o.texts && solids == o.solids;
  }
};
std::ostream& operator<<(std::ostream& os, const Counts& c) {
  return os << c.points << "P " << c.lines << "L " << c.circles << "C " << c.curves << "B "
            << c.dims << "D " << c.texts << "T " << c.solids << "S";
}

int32_t Live(int32_t type) {
  int32_t n = 0;
  for (int32_t s = 1; s <= GetGeoSlotCount(type); ++s) n += IsValidGeo(MakeGeoRef(s, type)) ? 1 : 0;
  return n;
}

Counts CountPart() {
  Counts c;
  c.points = Live(kGeoPoint);
  c.lines = Live(kGeoLine);
  c.circles = Live(kGeoCircle);
  c.curves = Live(kGeoCurve);
  LoadWGAnnotations(GetCurWG());  // an undo leaves the list in the part until it is asked for
  if (const AnnotationList* list = GetWGAnnotations(GetCurWG())) {
    c.dims = list->Count(2);
    c.texts = list->Count(3);
  }
  c.solids = LiveSolidCount();
  return c;
}

// The construction: P1 (0,0) - L1 - P2 (10,0) - L2 - P3 (10,5) - arc C1 - P4 (5,10) - curve B1 -
// P5 (0,10), every point joining its two neighbours (the ends join one), with a dimension, a
// text "Slot A" and a block solid.
const Counts kBuilt{5, 2, 1, 1, 1, 1, 1};

class GeoClipboardE2E : public PartFlowTest {
 protected:
  void SetUp() override {
    PartFlowTest::SetUp();
    bi::InstallTestKit();
    BiErrorSilent(1);
    ResetClipboard();
    ResetUndoManager();
    RegisterUndoStateFactories();
    WirePartDocument();
    InstallUndoHooks();
    // The Cut deletes as the program's Delete does, in the geometry window with geometry shown.
    savedClip_ = GetGeoClipboardHooks();
    savedContext_ = GetCurrentContextHooks();
    savedDrag_ = GetTileDragHooks();
    savedSelected_ = GetDeleteSelectedHooks();
    WireDeletion();
    InitGraf();
    InitWindows();
    Rect b{20, 0, 170, 200};
    geoWindow_ = NewCWindow(nullptr, &b, nullptr, true, plainDBox, kFirstWindowOfClass(), false, 0);
    ASSERT_NE(geoWindow_, nullptr);
    gWindowTable[9].window = geoWindow_;
    item5_ = GetDisplayBarItem(5);
    SetDisplayBarItem(5, 1);
    lang_ = openresfile(KV_PROGRAM_DIR "/../Res/english.LOC", fsRdPerm);
    ASSERT_GT(lang_, 0);
    refnums.lumStrRefNum = lang_;
    LoadMenuCommandTables();
    item6_ = GetDisplayBarItem(6);
    item7_ = GetDisplayBarItem(7);
    view_ = GetSolidViewHooks();
  }
  void TearDown() override {
    gWindowTable[9].window = nullptr;
    if (geoWindow_) DisposeWindow(geoWindow_);
    SetDisplayBarItem(5, item5_);
    SetGeoClipboardHooks(savedClip_);
    SetCurrentContextHooks(savedContext_);
    SetProcessCutDeleter(nullptr);
    SetTileDragHooks(savedDrag_);
    SetDeleteSelectedHooks(savedSelected_);
    SetDisplayBarItem(6, item6_);
    SetDisplayBarItem(7, item7_);
    SetSolidViewHooks(view_);
    CommitUndoStates();
    ResetUndoManager();
    GetGeoSelectList().Clear(false);
    GetSolidSelectList().Clear(false);
    ResetClipboard();
    DisposeMenuCommandTables();
    PartFlowTest::TearDown();
    CloseResFile(lang_);
    refnums.lumStrRefNum = -1;
    BiFreeLibrary();
  }

  // A menu choice of the menu bar, by the item the language file gives the command.
  static void Choose(int16_t menu, int32_t command) {
    const int16_t item = CommandToMenuItem(menu, command);
    ASSERT_GT(item, 0) << "menu " << menu << " command " << command;
    DoMenuCommand((int32_t(menu) << 16) | item, false, false, false);
  }

  static GeoRef P(int32_t s) { return MakeGeoRef(s, kGeoPoint); }

  // Joins point p to entity e at one of e's ends (1 start, 2 end).
  static void JoinEnd(const GeoRef& e, int32_t end, int32_t p) {
    SetGeoConnect(e, P(p), end);
    trPoint rec;
    ASSERT_TRUE(GetPointRecord(p, false, rec));
    if (rec.joined != 1) {
      rec.ref1 = rec.ref2 = e;
      rec.joined = 1;
    } else {
      rec.ref2 = e;
    }
    ASSERT_TRUE(PutPointRecord(p, false, rec));
  }

  void Build() {
    const int16_t wg = GetCurWG();
    const double chain[9] = {0, 0, 0, 10, 0, 0, 10, 5, 0};
    ASSERT_TRUE(AddPolylineToWG(chain, 3, 0, 0));
    trPoint p4{};
    p4.x = 5, p4.y = 10;
    InitPointRec(p4, 0, 4, kNoGeoRef, kNoGeoRef);
    ASSERT_EQ(AddPointToWG(wg, p4), 4);
    trPoint p5{};
    p5.y = 10;
    InitPointRec(p5, 0, 4, kNoGeoRef, kNoGeoRef);
    ASSERT_EQ(AddPointToWG(wg, p5), 5);
    // The arc from P3 to P4 about (5, 5), counter-clockwise.
    trCircle arc{};
    const double s[3] = {10, 5, 0}, e[3] = {5, 10, 0}, c[3] = {5, 5, 0};
    std::memcpy(arc.start, s, sizeof s);
    std::memcpy(arc.end, e, sizeof e);
    std::memcpy(arc.centre, c, sizeof c);
    arc.radius = 5;
    arc.dir = 1;
    ASSERT_EQ(CreateCircle(wg, arc, false), 1);
    const GeoRef a = MakeGeoRef(1, kGeoCircle);
    JoinEnd(a, 1, 3);
    JoinEnd(a, 2, 4);
    SetGeoConnected(a, true);
    StoredSpline spline;
    spline.degree = 2;
    spline.knots = {{0, 3}, {1, 3}};
    spline.ctrl = {{5, 10, 0, 1}, {2.5, 12, 0, 1}, {0, 10, 0, 1}};
    ASSERT_EQ(CreateCurve(wg, spline), 1);
    const GeoRef b = MakeGeoRef(1, kGeoCurve);
    JoinEnd(b, 1, 4);
    JoinEnd(b, 2, 5);
    SetGeoConnected(b, true);
    for (int32_t t : {kGeoPoint, kGeoLine, kGeoCircle, kGeoCurve}) MarkWGListChanged(wg, t);
    AnnotationList* list = GetWGAnnotations(wg);
    ASSERT_NE(list, nullptr);
    std::vector<uint8_t> dim(kDimensionRecSize, 0), text(kTextRecSize, 0);
    for (size_t i = 20; i < dim.size(); ++i) dim[i] = uint8_t(i);
    for (size_t i = 20; i < text.size(); ++i) text[i] = uint8_t(i * 3);
    list->AddDimension(dim.data());
    list->AddText(text.data(), "Slot A");
    list->MarkChanged();
    ASSERT_GT(solidtest::AddSmallBlock(0), 0);
    ASSERT_EQ(CountPart(), kBuilt);
  }

  static void SelectEverything() {
    CSelectList& sel = GetGeoSelectList();
    sel.Clear(false);
    for (int32_t t : {kGeoPoint, kGeoLine, kGeoCircle, kGeoCurve})
      for (int32_t s = 1; s <= GetGeoSlotCount(t); ++s)
        if (IsValidGeo(MakeGeoRef(s, t))) sel.Add(MakeGeoRef(s, t), false);
    LoadWGAnnotations(GetCurWG());
    sel.Add(MakeGeoRef(1, kGeoDimension), false);
    sel.Add(MakeGeoRef(1, kGeoText), false);
    GetSolidSelectList().Clear(false);
    for (int32_t s = 1; s <= SolidCount(); ++s)
      if (IsSolidLive(s)) GetSolidSelectList().AddBody(s, false);
  }

  // Follows the chain from its open end: every entity's two ends are points that join it, and
  // the walk meets two lines, the arc and the curve in the construction's order.
  static void ExpectTheChain() {
    std::vector<int32_t> kinds;
    GeoRef at = kNoGeoRef;
    for (int32_t s = 1; s <= GetGeoSlotCount(kGeoPoint); ++s) {
      trPoint p;
      if (GetPointRecord(s, false, p) && !IsDeletedStatus(p.status) && p.joined == 1 &&
          p.ref1 == p.ref2 && p.ref1.type == kGeoLine) {
        at = P(s);
        break;
      }
    }
    ASSERT_NE(at, kNoGeoRef) << "no open end on a line";
    GeoRef from = kNoGeoRef;
    for (int step = 0; step < 4; ++step) {
      trPoint p;
      ASSERT_TRUE(GetPointRecord(at.slot, false, p));
      const GeoRef next = p.ref1 == from ? p.ref2 : p.ref1;
      ASSERT_TRUE(GeoIsConnected(next)) << step;
      kinds.push_back(next.type);
      const GeoRef s = GetGeoConnect(next, 1), e = GetGeoConnect(next, 2);
      ASSERT_TRUE(s == at || e == at) << step;
      from = next;
      at = s == at ? e : s;
    }
    EXPECT_EQ(kinds, (std::vector<int32_t>{kGeoLine, kGeoLine, kGeoCircle, kGeoCurve}));
  }

  int16_t lang_ = -1;
  int32_t item6_ = 0, item7_ = 0, item5_ = 0;
  WindowPtr geoWindow_ = nullptr;
  GeoClipboardHooks savedClip_;
  CurrentContextHooks savedContext_;
  TileDragHooks savedDrag_;
  DeleteSelectedHooks savedSelected_;
  SolidViewHooks view_;
};

TEST_F(GeoClipboardE2E, CopyAndPasteCarryTheChainAnnotationsAndSolidIntoASecondPartThatSavesThem) {
  ASSERT_TRUE(NewPart("first.ekvx"));
  Build();
  SelectEverything();
  Choose(3, kCopy);
  EXPECT_EQ(CountPart(), kBuilt);  // a copy changes nothing
  ASSERT_TRUE(ClosePart(true, false));

  ASSERT_TRUE(NewPart("second.ekvx"));
  ASSERT_EQ(CountPart(), Counts{});
  Choose(3, kPaste);
  EXPECT_EQ(CountPart(), kBuilt);
  SetPartChanged(true);
  ASSERT_TRUE(SaveCurrentPart(1, true, 0));
  ASSERT_TRUE(ClosePart(true, false));

  ASSERT_TRUE(Open("second.ekvx"));
  EXPECT_EQ(CountPart(), kBuilt);
  ExpectTheChain();
  LoadWGAnnotations(GetCurWG());
  const AnnotationList* list = GetWGAnnotations(GetCurWG());
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->Count(3), 1);
  ASSERT_NE(list->TextChars(0), nullptr);
  EXPECT_EQ(*list->TextChars(0), "Slot A");
  uint8_t dim[kDimensionRecSize];
  ASSERT_TRUE(list->CopyDimension(0, dim));
  EXPECT_EQ(dim[300], uint8_t(300));
}

TEST_F(GeoClipboardE2E, DuplicateAndCutAreEachOneStepThatUndoTakesBackWhole) {
  ASSERT_TRUE(NewPart("steps.ekvx"));
  Build();
  CommitUndoStates();
  Counts doubled = kBuilt;
  doubled.points *= 2, doubled.lines *= 2, doubled.circles *= 2, doubled.curves *= 2;
  doubled.dims *= 2, doubled.texts *= 2;
  // The solids go along when the display bar shows solids (its items 6 and 7).
  WireSolidView();
  struct Case {
    int32_t item6, item7, solids;
  };
  for (const Case& c : {Case{1, 1, 2}, Case{0, 1, 1}, Case{1, 0, 1}}) {
    SCOPED_TRACE(testing::Message() << "items 6 and 7: " << c.item6 << " " << c.item7);
    SetDisplayBarItem(6, c.item6);
    SetDisplayBarItem(7, c.item7);
    SelectEverything();
    Choose(5, kDuplicate);
    Counts want = doubled;
    want.solids = c.solids;
    EXPECT_EQ(CountPart(), want);
    // Only the copies are selected: the 11 new entities and annotations, and the new solid.
    std::vector<GeoRef> selected;
    GetGeoSelectList().CollectAll(selected);
    ASSERT_EQ(selected.size(), 11u);
    for (const GeoRef& r : selected)
      EXPECT_TRUE(r.type == kGeoDimension || r.type == kGeoText ? r.slot == 2 : r.slot > 1)
          << r.type << " " << r.slot;
    std::vector<int32_t> solids;
    GetSolidSelectList().GetSolidsInOrder(solids);
    EXPECT_EQ(solids, c.solids == 2 ? std::vector<int32_t>{2} : std::vector<int32_t>{1});
    Choose(3, kUndo);
    EXPECT_EQ(CountPart(), kBuilt);
    ExpectTheChain();
  }

  SelectEverything();
  Choose(3, kCut);
  EXPECT_EQ(CountPart(), Counts{});
  Choose(3, kUndo);
  EXPECT_EQ(CountPart(), kBuilt);
  ExpectTheChain();
  // What was cut is on the clipboard and pastes back.
  GetGeoSelectList().Clear(false);
  Choose(3, kPaste);
  Counts twice = doubled;
  twice.solids = 2;
  EXPECT_EQ(CountPart(), twice);
}

TEST_F(GeoClipboardE2E, HoleFeaturesOnTheCopiedArcAndSolidComeBackOnTheirPastedCopies) {
  ASSERT_TRUE(NewPart("holes.ekvx"));
  Build();
  // A hole feature on the arc C1 and one on the solid, in a group; a third on nothing copied.
  auto add = [](int32_t owner, int32_t key, int32_t solid, double depth) {
    const int32_t h = NewHoleFeature(false);
    HoleFeatureRec* r = GetHoleRec(h);
    r->status = 1;
    r->ownerKind = owner;
    r->geoKey = key;
    r->solid = solid;
    r->workgroup = GetCurWG();
    r->segments.push_back(HoleSegment{1, 1, 0, 2, 2, 0, depth});
    return h;
  };
  const int32_t onArc = add(1, 1 * 20 + kGeoCircle, -1, 3);
  const int32_t onSolid = add(2, -1, 1, 4);
  add(1, 40 * 20 + kGeoCircle, -1, 5);
  int32_t group = 0;
  ASSERT_EQ(CreateHoleGroup("copied", &group), 0);
  const int32_t both[] = {onArc, onSolid};
  AddHolesToGroup(group, both, 2);
  SelectEverything();
  Choose(3, kCopy);
  EXPECT_EQ(HoleCount(), 3);  // a copy changes nothing
  Choose(3, kPaste);
  EXPECT_EQ(CountPart().circles, 2);
  ASSERT_EQ(HoleCount(), 5);
  const HoleFeatureRec* arcCopy = GetHoleRec(4);
  EXPECT_EQ(arcCopy->ownerKind, 1);
  EXPECT_EQ(arcCopy->geoKey, 2 * 20 + kGeoCircle);  // the pasted arc is C2
  EXPECT_EQ(arcCopy->segments[0].endDepth, 3);
  const HoleFeatureRec* solidCopy = GetHoleRec(5);
  EXPECT_EQ(solidCopy->ownerKind, 2);
  EXPECT_EQ(solidCopy->solid, 2);
  EXPECT_EQ(solidCopy->segments[0].endDepth, 4);
  EXPECT_EQ(GetHoleGroupRec(group)->holes, (std::vector<int32_t>{onArc, onSolid, 4, 5}));
}

// A pasted copy of a line that belongs to a feature belongs to no feature, while it keeps its
// other attributes; the copied line stays in its feature.
TEST_F(GeoClipboardE2E, PastedCopiesLeaveTheirFeaturesAndKeepTheirOtherAttributes) {
  ASSERT_TRUE(NewPart("features.ekvx"));
  Build();
  WireUserAttributes();
  ASSERT_TRUE(IsAttStoreActive() || LoadAttributes(nullptr, 0, nullptr, 0));
  FeatureColorState& s = GetFeatureColorState();
  s.Reset();
  const int16_t wg = GetCurWG();
  const auto geos = [wg](const GeoRef& ref) {
    UATR::Geos g;
    g.owner = wg;
    g.id = PackGeoId(ref);
    g.kind = UATR::GEOS_GEOMETRY;
    return g;
  };
  UATR::Attr depth;
  depth.key = ":Attr-Real:1";
  depth.name = u"Depth";
  depth.type = UATR::eAttReal;
  depth.SetReal(0.25);
  ASSERT_EQ(UATR::AddAttr(depth), 0);
  const GeoRef line = MakeGeoRef(1, kGeoLine);
  UATR::Geos original = geos(line);
  ASSERT_EQ(UATR::SetGeosAttrs(original, {depth}, false, false, true), 0);
  int32_t feature = 0;
  ASSERT_EQ(s.CreateFeature("slot", 0, nullptr, &feature), 0);
  ASSERT_EQ(s.AddGeometryToFeature(feature, 3, wg, PackGeoId(line)), 0);
  const auto keys = [](UATR::Geos g) {
    std::vector<std::string> out;
    for (const UATR::Attr& a : UATR::GetGeosAttrs(g)) out.push_back(a.key);
    std::sort(out.begin(), out.end());
    return out;
  };
  const std::string featureKey = s.FindFeatureAttr(feature).key;
  ASSERT_EQ(keys(original), (std::vector<std::string>{":Attr-Feature:1", ":Attr-Real:1"}));
  ASSERT_EQ(featureKey, ":Attr-Feature:1");

  GetGeoSelectList().Clear(false);
  GetSolidSelectList().Clear(false);
  GetGeoSelectList().Add(line, false);
  Choose(3, kCopy);
  Choose(3, kPaste);
  std::vector<GeoRef> pasted;
  GetGeoSelectList().CollectAll(pasted);
  ASSERT_EQ(pasted.size(), 1u);
  ASSERT_EQ(pasted[0].type, kGeoLine);
  ASSERT_NE(pasted[0].slot, line.slot);
  UATR::Geos copy = geos(pasted[0]);
  EXPECT_EQ(keys(copy), std::vector<std::string>{":Attr-Real:1"});
  bool kept = false;
  for (const UATR::Attr& a : UATR::GetGeosAttrs(copy)) kept = a.key == ":Attr-Real:1" && a.GetReal() == 0.25;
  EXPECT_TRUE(kept);
  EXPECT_EQ(keys(original), (std::vector<std::string>{":Attr-Feature:1", ":Attr-Real:1"}));
  std::vector<UATR::Geos> members;
  UATR::GetFeatureGeoList(feature, members);
  ASSERT_EQ(members.size(), 1u);
  EXPECT_EQ(members[0].id, PackGeoId(line));

  for (const char* step : {"NotifyPartLoaded", "NotifyAttrsReloaded", "ResetFeatureColorState"})
    RegisterPartFlowStep(step, nullptr);
  GetGeoSelectList().Clear(false);
  s.Reset();
}

}  // namespace
}  // namespace parttest
