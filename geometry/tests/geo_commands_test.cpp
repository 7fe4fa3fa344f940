/*
 * Checks the commands that act on chosen entities: named attributes, reversing angular dimensions
 * and arcs, deletion with all that depends on the entity, air and feed toggles, and the context
 * menu. The fixture installs hooks that note each call as text or keep solid data in maps, so a
 * test compares the notes with the expected sequence. Commands take their target from the
 * selection list or from the entity set for the context menu, which must therefore be set before
 * the menu is built or handled. Selection, hooks and menu entity outlive a test and are reset in
 * the clean-up.
 */
#include "geometry/annotation_list.h"
#include "geometry/attr_lists.h"
#include "geometry/dimension_edits.h"
#include "geometry/entity_access.h"
#include "geometry/entity_creation.h"
#include "geometry/geo_attributes.h"
#include "geometry/geo_commands.h"
#include "geometry/geo_context_menu.h"
#include "geometry/joins.h"
#include "geometry/le_codec.h"
#include "geometry/select_list.h"
#include "geometry/selection_commands.h"
#include "geometry/workgroups.h"
#include "geo_fixture.h"
#include "platform/menus.h"
#include "services/plugin_registries.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using geotest::GeoTest;
using geotest::NewTestLine;
using geotest::NewTestPoint;

// What the hooks saw, as "name(args)" entries.
std::vector<std::string> gCalls;
int32_t gUndoPushes = 0;
// Holds each solid's attribute list number by slot. A solid that is missing here has no list and
// is reported as -1.
std::map<int32_t, int32_t> gSolidLists;
std::map<int32_t, int32_t> gSolidStatus;
int32_t gSolidType = 0;
int32_t gSimDirty = 0;

void Note(const std::string& s) { gCalls.push_back(s); }

// Replaces the whole selection. The flag for everything selected is kept apart from the list, so
// clearing the list alone would leave it standing.
void Select(const std::vector<GeoRef>& refs) {
  CSelectList& sel = GetGeoSelectList();
  sel.Clear(false);
  sel.SetAllSelected(0);
  for (const GeoRef& r : refs) sel.Add(r, false);
}

int32_t SplineEditor(int32_t request, int64_t a, int64_t b) {
  Note("editor(" + std::to_string(request) + "," + std::to_string(a) + "," + std::to_string(b) + ")");
  return 0;
}

// A stored dimension record: kind, its three references, points A1 .. D2 numbered 1 to 7 by
// their x, text and decimals.
std::vector<uint8_t> DimRec(int32_t kind, const char* text, int16_t decimals,
                            GeoRef r0 = kNoGeoRef, GeoRef r1 = kNoGeoRef) {
  // Starting from zeros ends the text and leaves y and z at 0. References lie 8 bytes apart, slot
  // before type, and points 24 bytes apart as three doubles, of which only x is set.
  std::vector<uint8_t> rec(kDimensionRecSize, 0);
  lecodec::PutI32(rec.data() + dimrec::kStatus, 1);
  lecodec::PutI32(rec.data() + dimrec::kKind, kind);
  const GeoRef refs[3] = {r0, r1, kNoGeoRef};
  for (int i = 0; i < 3; ++i) {
    lecodec::PutI32(rec.data() + dimrec::kRefs + 8 * i, refs[i].slot);
    lecodec::PutI32(rec.data() + dimrec::kRefs + 8 * i + 4, refs[i].type);
  }
  for (int p = 0; p < 7; ++p) lecodec::PutF64(rec.data() + dimrec::kA1 + 24 * p, p + 1);
  std::memcpy(rec.data() + dimrec::kText1, text, std::strlen(text));
  lecodec::PutI16(rec.data() + dimrec::kDecimals, decimals);
  return rec;
}

double PointX(const uint8_t* rec, int32_t offset) { return lecodec::GetF64(rec + offset); }
// The length is limited to the field, because a full field has no terminating zero.
std::string Text(const uint8_t* rec) {
  const char* t = reinterpret_cast<const char*>(rec + dimrec::kText1);
  return std::string(t, strnlen(t, dimrec::kTextSize));
}

// Prepares the language strings, one workgroup, an empty selection and hooks that record their
// calls. The attribute store is loaded last and starts without definitions. Solids exist only in
// the hooks: there are three slots, and their status and lists live in the maps above.
class GeoCommandsTest : public GeoTest {
 protected:
  void SetUp() override {
    GeoTest::SetUp();
    std::vector<std::string> menuTexts(55);
    menuTexts[38] = "CS: ";
    menuTexts[40] = "Make Air";
    menuTexts[41] = "Make Cut";
    menuTexts[53] = "Markers";
    menuTexts[54] = "Marker here";
    // New resources go into the current resource file. The language file is therefore made current
    // for the two string lists, and the part file again afterwards, before the workgroups are
    // loaded.
    UseResFile(langRef_);
    addresource(StrList(menuTexts), FourCC("STR#"), kGeoMenuTextsList, "");
    addresource(StrList({"", "", "", "d"}), FourCC("STR#"), 143, "");
    UseResFile(partRef_);
    ASSERT_TRUE(LoadWorkgroupTable());
    wg_ = GetCurWG();
    gCalls.clear();
    Select({});
    gUndoPushes = 0;
    gSolidLists.clear();
    gSolidStatus.clear();
    gSolidType = 0;
    gSimDirty = 0;
    GeoServiceHooks s = GetGeoServiceHooks();
    // Counts only undo states of kind 10; a push of another kind does not show up in the tests.
    s.pushUndoState = [](int32_t kind) { gUndoPushes += kind == 10; };
    s.solidSlotCount = [](int16_t) { return int32_t(3); };
    s.solidStatus = [](int16_t, int32_t slot) {
      return gSolidStatus.count(slot) ? gSolidStatus[slot] : int32_t(0);
    };
    s.markSolidGroupChanged = [](int16_t) { Note("solidGroupChanged"); };
    s.resetWorkpiecePaths = [] { Note("stockPaths"); };
    SetGeoServiceHooks(s);
    GeoCommandHooks h;
    h.setSolidStatus = [](int32_t solid, int32_t status) {
      gSolidStatus[solid] = status;
      return true;
    };
    h.solidType = [](int32_t) { return gSolidType; };
    SetGeoCommandHooks(h);
    AttrOwnerHooks o;
    o.solidAttList = [](int32_t solid) {
      return gSolidLists.count(solid) ? gSolidLists[solid] : int32_t(-1);
    };
    o.setSolidAttList = [](int32_t solid, int32_t n) {
      gSolidLists[solid] = n;
      return true;
    };
    SetAttrOwnerHooks(o);
    ASSERT_TRUE(LoadAttributes(nullptr, 0, nullptr, 0));
  }
  // Empty hook sets and null queries replace those of the test before the base fixture closes the
  // part. The hooks work on globals of this file and would otherwise still answer in later tests.
  void TearDown() override {
    SetGeoCommandHooks(GeoCommandHooks{});
    SetAttrOwnerHooks(AttrOwnerHooks{});
    FreeAttStore();
    qv_RemoveNamedCallback("cbMachineManagerSimDirty");
    SetContextMenuEntity(kNoGeoRef);
    SetPlugInImportQuery(nullptr);
    Select({});
    GeoTest::TearDown();
  }

  GeoRef Point(double x, double y) {
    trPoint p{};
    p.x = x;
    p.y = y;
    p.attr = kAttrCut;
    p.ref1 = p.ref2 = kNoGeoRef;
    return MakeGeoRef(CreatePoint(wg_, p, false, false), kGeoPoint);
  }
  GeoRef Line(double x0, double y0, double x1, double y1) {
    return MakeGeoRef(NewTestLine(wg_, x0, y0, x1, y1), kGeoLine);
  }
  GeoRef Circle(double r) {
    trCircle c{};
    c.radius = r;
    return MakeGeoRef(CreateCircle(wg_, c, false), kGeoCircle);
  }
  GeoRef Curve() {
    StoredSpline s;
    s.degree = 1;
    s.knots = {{0, 1}, {1, 1}};
    s.ctrl = {{0, 0, 0, 1}, {1, 0, 0, 1}};
    return MakeGeoRef(CreateCurve(wg_, s), kGeoCurve);
  }
  AnnotationList& Annotations() { return *GetWGAnnotations(wg_); }
  // The annotation list counts from 0 while references count from 1, hence the added 1.
  int32_t AddDim(const std::vector<uint8_t>& rec) { return Annotations().AddDimension(rec.data()) + 1; }

  int16_t wg_ = 0;
};

// ---- Named attributes -------------------------------------------------------------------------

TEST_F(GeoCommandsTest, ColourAndLayerAttributesRoundTrip) {
  const GeoRef p = Point(1, 2);
  uint8_t colour[kGeoColourAttrSize];
  // Neighbouring bytes differ, so a shifted copy would not pass the comparison.
  for (int i = 0; i < kGeoColourAttrSize; ++i) colour[i] = uint8_t(i * 7);
  ASSERT_TRUE(SetGeoColourAttr(p, colour));
  ASSERT_TRUE(SetGeoLayerAttr(p, "Walls"));
  ASSERT_TRUE(SetGeoLayerAttr(p, "Floors"));  // the same attribute takes the new value
  EXPECT_EQ(GetPartAttDefType(FindAttrDefKey(kGeoColourAttrName)), kGeoColourAttrKind);
  EXPECT_EQ(GetPartAttDefType(FindAttrDefKey(kGeoLayerAttrName)), kGeoLayerAttrKind);
  uint8_t back[kGeoColourAttrSize] = {};
  ASSERT_TRUE(GetGeoColourAttr(p, back));
  EXPECT_EQ(std::memcmp(back, colour, sizeof colour), 0);
  char layer[32];
  ASSERT_TRUE(GetGeoLayerAttr(p, layer, sizeof layer));
  EXPECT_STREQ(layer, "Floors");
  const int32_t list = GetGeoAttrSetIndex(wg_, p);
  ASSERT_GE(list, 0);
  // The layer was set twice but the list holds two attributes, one colour and one layer. Setting
  // replaces the value and does not append.
  EXPECT_EQ(GetAttListCount(GetAttrSet(list)), 2);
}

TEST_F(GeoCommandsTest, AttributeAccessFailsSoftly) {
  const GeoRef p = Point(0, 0);
  const GeoRef q = Point(1, 0);
  uint8_t colour[kGeoColourAttrSize] = {};
  char layer[16];
  // Nothing defined yet.
  EXPECT_FALSE(GetGeoColourAttr(p, colour));
  EXPECT_FALSE(GetGeoLayerAttr(p, layer, sizeof layer));
  ASSERT_TRUE(SetGeoColourAttr(p, colour));
  EXPECT_FALSE(GetGeoColourAttr(p, nullptr));
  EXPECT_FALSE(GetGeoLayerAttr(p, nullptr, 16));
  // Three different reasons for failure are kept apart here: no definition at all, a list without
  // the wanted attribute, and an entity without a list.
  EXPECT_FALSE(GetGeoLayerAttr(p, layer, sizeof layer));  // p has a list, not this attribute
  EXPECT_FALSE(GetGeoColourAttr(q, colour));              // q has no list
  EXPECT_FALSE(SetGeoColourAttr(p, nullptr));
  EXPECT_FALSE(SetGeoLayerAttr(p, nullptr));
  EXPECT_FALSE(SetGeoLayerAttr(MakeGeoRef(99, kGeoPoint), "x"));
  EXPECT_FALSE(SetGeoLayerAttr(MakeGeoRef(1, kGeoSolid), "x"));
  EXPECT_EQ(FindAttrDefKey(kGeoLayerAttrName), -1);  // failed calls define nothing
  // A name already defined with another kind is not taken over.
  ASSERT_TRUE(DefineAttr(kGeoLayerAttrName, kAttrInt));
  // The layer name now belongs to an integer attribute. The call must give up before making a list
  // for q, so the list number stays -1.
  EXPECT_FALSE(SetGeoLayerAttr(q, "x"));
  EXPECT_EQ(GetGeoAttrSetIndex(wg_, q), -1);
  // No part attributes loaded: nothing is made and nothing reported done.
  FreeAttStore();
  EXPECT_FALSE(SetGeoColourAttr(q, colour));
  EXPECT_EQ(GetGeoAttrSetIndex(wg_, q), -1);
}

TEST_F(GeoCommandsTest, SolidDeletionClearsItsSimulationNode) {
  qv_AddNamedCallback("cbMachineManagerSimDirty", [] { ++gSimDirty; });
  ASSERT_TRUE(DefineAttr("mm_sim_node", kAttrInt));
  ASSERT_TRUE(DefineAttr("keep", kAttrInt));
  // The solid gets two attributes, so that deletion can be seen to remove the simulation node and
  // leave the other in place.
  AttList* list = AddSolidAttList(2);
  ASSERT_NE(list, nullptr);
  AddAttribute(list, FindAttrDefKey("mm_sim_node"));
  AddAttribute(list, FindAttrDefKey("keep"));
  gSolidType = 1;  // stock
  DeleteGeo(MakeGeoRef(2, kGeoSolid), false, true, true);
  EXPECT_EQ(gSolidStatus[2], 3);
  EXPECT_EQ(gSimDirty, 1);
  EXPECT_EQ(FindAttrDef(GetSolidAttList(2), FindAttrDefKey("mm_sim_node")), nullptr);
  EXPECT_NE(FindAttrDef(GetSolidAttList(2), FindAttrDefKey("keep")), nullptr);
  // The order counts as well: the solid group is marked first, then the stock paths are reset, the
  // latter only because the type hook says stock.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"solidGroupChanged", "stockPaths"}));
  // Other entities leave the simulation alone; a solid that is not stock keeps the stock paths.
  DeleteGeo(Point(0, 0), false, true, true);
  gSolidType = 0;
  gCalls.clear();
  DeleteGeo(MakeGeoRef(1, kGeoSolid), false, true, true);
  // The count rises from 1 to 2 through the solid alone; the point deleted before it adds nothing.
  EXPECT_EQ(gSimDirty, 2);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"solidGroupChanged"}));
  // Without a registered callback the attribute still goes.
  qv_RemoveNamedCallback("cbMachineManagerSimDirty");
  AddAttribute(GetSolidAttList(2), FindAttrDefKey("mm_sim_node"));
  NotifySolidSimDirty(2);
  // The node was added again to a list that still held the other attribute. One entry left means
  // the node went although no callback was there to be told.
  EXPECT_EQ(GetAttListCount(GetSolidAttList(2)), 1);
  DeleteSolidAttr(7, "mm_sim_node");  // a solid without a list
  DeleteSolidAttr(2, "undefined");
}

TEST_F(GeoCommandsTest, MachineSimDirtyCallsTheRegisteredCallbackAlone) {
  ASSERT_TRUE(DefineAttr("mm_sim_node", kAttrInt));
  AttList* list = AddSolidAttList(2);
  ASSERT_NE(list, nullptr);
  AddAttribute(list, FindAttrDefKey("mm_sim_node"));
  // The counter is compared with its value at this point, which keeps the check independent of
  // earlier calls.
  const int before = gSimDirty;
  NotifyMachineSimDirty();  // nothing registered: no call, nothing touched
  EXPECT_EQ(gSimDirty, before);
  qv_AddNamedCallback("cbMachineManagerSimDirty", [] { ++gSimDirty; });
  NotifyMachineSimDirty();
  EXPECT_EQ(gSimDirty, before + 1);
  // The part-wide notice leaves every solid's simulation node in place.
  EXPECT_NE(FindAttrDef(GetSolidAttList(2), FindAttrDefKey("mm_sim_node")), nullptr);
}

// ---- Angular dimensions -----------------------------------------------------------------------

TEST_F(GeoCommandsTest, AngularDimensionsMeasureTheOtherSide) {
  // The new text is 360 minus the old angle, written with the record's decimals: 90 with 3
  // decimals becomes 270.000, and 359.5 with 1 becomes 0.5. Decimals are held between 0 and 15, so
  // -4 writes none and 40 writes fifteen.
  struct Case {
    int32_t kind;
    const char* text;
    int16_t decimals;
    const char* expect;
  } cases[] = {
      {6, "90.000d", 3, "270.000d"},
      {7, "45", 0, "315d"},
      {6, "359.5d", 1, "0.5d"},
      {7, "10", -4, "350d"},                           // negative decimals: none
      {6, "1", 40, "359.000000000000000d"},            // at most 15 decimals
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> rec = DimRec(c.kind, c.text, c.decimals);
    ASSERT_TRUE(ReflexAngularDimensionRecord(rec.data())) << c.text;
    EXPECT_EQ(Text(rec.data()), c.expect) << c.text;
    // The points went in numbered 1 to 7. Afterwards 1 and 3, 2 and 4, and 6 and 7 have changed
    // places, while 5 stays. Swapping only some of the pairs would leave the text and the drawn
    // angle at odds.
    EXPECT_EQ(PointX(rec.data(), dimrec::kA1), 3);
    EXPECT_EQ(PointX(rec.data(), dimrec::kM1), 4);
    EXPECT_EQ(PointX(rec.data(), dimrec::kA2), 1);
    EXPECT_EQ(PointX(rec.data(), dimrec::kM2), 2);
    EXPECT_EQ(PointX(rec.data(), dimrec::kC), 5);
    EXPECT_EQ(PointX(rec.data(), dimrec::kD1), 7);
    EXPECT_EQ(PointX(rec.data(), dimrec::kD2), 6);
  }
  // A full 31-character field without its terminator is read within the field.
  std::vector<uint8_t> full = DimRec(6, "", 2);
  std::memset(full.data() + dimrec::kText1, '9', dimrec::kTextSize);
  ASSERT_TRUE(ReflexAngularDimensionRecord(full.data()));
  EXPECT_LT(Text(full.data()).size(), size_t(dimrec::kTextSize));
  // Only kinds 6 and 7 are angular. For the others the call must fail and leave every byte of the
  // record alone.
  for (int32_t kind : {1, 5, 8, 10}) {
    std::vector<uint8_t> rec = DimRec(kind, "12", 2);
    const std::vector<uint8_t> before = rec;
    EXPECT_FALSE(ReflexAngularDimensionRecord(rec.data())) << kind;
    EXPECT_EQ(rec, before);
  }
}

TEST_F(GeoCommandsTest, ToggledDimensionKeepsItsSlot) {
  AddDim(DimRec(1, "5", 0));
  // The angular dimension sits between two others. Changing it must replace it in place: index 1
  // then reads 330, which is 360 - 30, its neighbour keeps index 2, and the count stays 3. If it
  // were deleted and added at the end, references to the later dimension would go wrong.
  GeoRef angle = MakeGeoRef(AddDim(DimRec(6, "30", 0)), kGeoDimension);
  AddDim(DimRec(2, "7", 0));
  const int before = geotest::gPartChanged;
  ToggleArcDirection(&angle);
  EXPECT_EQ(gUndoPushes, 1);
  EXPECT_GT(geotest::gPartChanged, before);
  uint8_t rec[kDimensionRecSize];
  ASSERT_TRUE(Annotations().CopyDimension(1, rec));
  EXPECT_EQ(Text(rec), "330d");
  ASSERT_TRUE(Annotations().CopyDimension(2, rec));
  EXPECT_EQ(lecodec::GetI32(rec + dimrec::kKind), 2);
  EXPECT_EQ(Annotations().Count(2), 3);
  // A linear dimension stays where it is.
  GeoRef linear = MakeGeoRef(1, kGeoDimension);
  EXPECT_FALSE(ToggleAngularDimension(linear));
  EXPECT_EQ(linear.slot, 1);
}

TEST_F(GeoCommandsTest, SelectionToggleReachesEveryDimensionOnce) {
  AddDim(DimRec(6, "10", 0));
  AddDim(DimRec(1, "5", 0));
  AddDim(DimRec(7, "20", 0));
  const GeoRef c = Circle(2);
  Select({MakeGeoRef(1, kGeoDimension), c, MakeGeoRef(3, kGeoDimension)});
  // The cast picks the overload for a constant reference, since a bare nullptr fits more than one.
  // Null means the whole selection instead of one entity.
  EXPECT_TRUE(ToggleArcDirection(static_cast<const GeoRef*>(nullptr)));
  std::vector<std::string> texts;
  uint8_t rec[kDimensionRecSize];
  for (int32_t i = 0; i < Annotations().Count(2); ++i) {
    ASSERT_TRUE(Annotations().CopyDimension(i, rec));
    texts.push_back(Text(rec));
  }
  // Dimensions 1 and 3 were selected and become 350 and 340; the 5 between them is untouched. The
  // circle is turned in the same command, from direction 0 to 1, under a single undo state.
  EXPECT_EQ(texts, (std::vector<std::string>{"350d", "5", "340d"}));
  trCircle rc;
  GetCircleRecord(c.slot, false, rc);
  EXPECT_EQ(uint32_t{rc.dir}, 1u);
  EXPECT_EQ(gUndoPushes, 1);
  // No undo state while a plug-in import runs.
  SetPlugInImportQuery([] { return true; });
  ToggleArcDirection(static_cast<const GeoRef*>(nullptr));
  EXPECT_EQ(gUndoPushes, 1);
}

// ---- Deletion of annotations ------------------------------------------------------------------

TEST_F(GeoCommandsTest, DeletingAnEntityTakesItsDimensionsAlong) {
  const GeoRef p = Point(0, 0);
  const GeoRef q = Point(3, 0);
  // The deleted point is the second reference here and the first one in the third dimension. Both
  // must go, so the search has to look beyond the first reference and carry on after a hit
  // although the later indices move down.
  AddDim(DimRec(1, "on p", 2, q, p));
  AddDim(DimRec(1, "other", 2, q));
  AddDim(DimRec(4, "p again", 2, p));
  DeleteGeo(p, false, true, true);
  ASSERT_EQ(Annotations().Count(2), 1);
  uint8_t rec[kDimensionRecSize];
  Annotations().CopyDimension(0, rec);
  EXPECT_EQ(Text(rec), "other");
  const int before = geotest::gPartChanged;
  DeleteGeo(MakeGeoRef(1, kGeoDimension), false, true, true);
  EXPECT_EQ(Annotations().Count(2), 0);
  EXPECT_GT(geotest::gPartChanged, before);
  const std::vector<uint8_t> text(kTextRecSize, 0);
  Annotations().AddText(text.data(), "a");
  Annotations().AddText(text.data(), "b");
  MarkGeoDeleted(MakeGeoRef(1, kGeoText));
  ASSERT_EQ(Annotations().Count(3), 1);
  // With the first text gone, the second moves to index 0. Slots of annotations are thus not
  // stable across a deletion.
  EXPECT_EQ(*Annotations().TextChars(0), "b");
  MarkGeoDeleted(MakeGeoRef(5, kGeoText));  // no such text
  EXPECT_EQ(Annotations().Count(3), 1);
}

TEST_F(GeoCommandsTest, DeletionReachesHoleFeaturesAndThePalette) {
  GeoCommandHooks h = GetGeoCommandHooks();
  h.removeHoleFeaturesOn = [](const GeoRef& r) { Note("holesOn" + std::to_string(r.type)); };
  h.cursorPaletteOpen = [] { return true; };
  h.refreshCursorPalette = [] { Note("palette"); };
  SetGeoCommandHooks(h);
  DeleteGeo(Point(0, 0), false, true, true);
  DeleteGeo(Line(0, 0, 1, 0), false, true, true);
  // Hole features are asked about for the point only, whose type prints as 0. The palette is
  // refreshed after both deletions, and for the point only once its holes are dealt with.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"holesOn0", "palette", "palette"}));
}

// ---- Spline editor ----------------------------------------------------------------------------

TEST_F(GeoCommandsTest, SplineEditorIsFoundByName) {
  EXPECT_FALSE(SplineEditorPresent());
  EXPECT_FALSE(OpenSplineEditor(true));
  GeoCommandHooks h = GetGeoCommandHooks();
  // The editor is found by its exact file name. Without this hook, or with another name, it counts
  // as absent and opening it reports false.
  h.findPlugInEntry = [](const char* name) -> PlugInInfoEntry {
    return std::string(name) == "CurveShaper.so" ? SplineEditor : nullptr;
  };
  SetGeoCommandHooks(h);
  EXPECT_TRUE(SplineEditorPresent());
  EXPECT_TRUE(OpenSplineEditor(true));
  EXPECT_TRUE(OpenSplineEditor(false));
  // The request number is the same both times; the flag passed to the open call arrives as the
  // first argument, 1 or 0.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"editor(4099,1,0)", "editor(4099,0,0)"}));
}

TEST_F(GeoCommandsTest, AirAndFeedTogglesActOnTheSelection) {
  const GeoRef p = Point(0, 0);
  const GeoRef l = Line(0, 0, 1, 0);
  const GeoRef unselected = Line(0, 1, 1, 1);
  // Setting the mark makes the line cut, so the toggle must turn it to air. The point is compared
  // with its own earlier state instead.
  SetGeoMarkBit(wg_, l, true);
  Select({p, l});
  const bool pAir = IsGeoAir(wg_, p);
  ToggleAirSelected();
  EXPECT_EQ(IsGeoAir(wg_, p), !pAir);
  EXPECT_TRUE(IsGeoAir(wg_, l));
  EXPECT_FALSE(IsGeoAir(wg_, unselected));
  trLine rec;
  GetLineRecord(l.slot, false, rec);
  const uint8_t feed = rec.feed;
  ToggleLineFeedStatusSelected();
  GetLineRecord(l.slot, false, rec);
  EXPECT_EQ(rec.feed, uint8_t(!feed));
  // Each command saves one undo state, however many entities it changes: two commands give two.
  EXPECT_EQ(gUndoPushes, 2);
}

// ---- Context menu -----------------------------------------------------------------------------

class GeoContextMenuTest : public GeoCommandsTest {
 protected:
  void SetUp() override {
    GeoCommandsTest::SetUp();
    menu_ = newmenu(9, "Entity");
    // Semicolons separate the items, so this adds eleven. Item numbers start at 1 and decide which
    // command runs; the texts serve only the display.
    appendmenu(menu_, "Join;Two;CS;Air;Direction;Shaper;Seven;Position;Nine;Attributes;All");
    ASSERT_EQ(CountMItems(menu_), 11);
  }
  void TearDown() override {
    DisposeMenu(menu_);
    GeoCommandsTest::TearDown();
  }
  // Gives one sign per item, + for enabled, so the character at index i - 1 belongs to item i.
  std::string Enabled() {
    std::string s;
    for (int16_t i = 1; i <= CountMItems(menu_); ++i) s += IsMenuItemEnabled(menu_, i) ? '+' : '-';
    return s;
  }
  std::string ItemText(int16_t item) {
    char t[256];
    getmenuitemtext(menu_, item, t);
    return t;
  }
  MenuHandle menu_ = nullptr;
};

TEST_F(GeoContextMenuTest, ItemStatesFollowTheEntity) {
  const GeoRef point = Point(0, 0);
  const GeoRef circle = Circle(1);
  const GeoRef curve = Curve();
  const GeoRef line = Line(0, 0, 1, 0);
  SetGeoMarkBit(wg_, line, true);
  // Columns: items 1 to 11 as built (the menu starts with every item enabled).
  struct Case {
    // Compare the rows by position. Item 1 is on for a lone point, off with one line selected and
    // on again with two. Item 5 is on for the circle and the curve, and item 6 only for the curve
    // while the editor can be found.
    const char* what;
    GeoRef entity;
    bool editor;
    std::vector<GeoRef> selection;
    const char* states;
  } cases[] = {
      {"lone point", point, false, {}, "++-+--+++--"},
      {"point, one line selected", point, false, {line}, "-+-+--+++--"},
      {"point, two lines selected", point, false, {line, circle}, "++-+--+++--"},
      {"circle", circle, false, {}, "-+-++-+++--"},
      {"curve without the editor", curve, false, {}, "-+-++-+++--"},
      {"curve with the editor", curve, true, {}, "-+-++++++--"},
      {"line, a point selected", line, false, {point}, "++-+--+++--"},
  };
  for (const Case& c : cases) {
    // Building changes the states of the menu it is given. Each case therefore starts with a new
    // one, or items switched off earlier would stay off.
    DisposeMenu(menu_);
    menu_ = newmenu(9, "Entity");
    appendmenu(menu_, "1;2;3;4;5;6;7;8;9;10;11");
    GeoCommandHooks h = GetGeoCommandHooks();
    h.findPlugInEntry = nullptr;
    if (c.editor) h.findPlugInEntry = [](const char*) -> PlugInInfoEntry { return SplineEditor; };
    SetGeoCommandHooks(h);
    Select(c.selection);
    SetContextMenuEntity(c.entity);
    BuildGeoContextMenu(menu_);
    EXPECT_EQ(Enabled(), c.states) << c.what;
  }
  // The menu of the last case, the line, is still in place here, so its texts can be checked after
  // the loop.
  EXPECT_EQ(ItemText(4), "Make Air");  // a line is cut geometry
  EXPECT_EQ(ItemText(3).rfind("CS: ", 0), 0u);
}

TEST_F(GeoContextMenuTest, SelfJoinPointsJoinAloneAndAirShowsCut) {
  const GeoRef line = Line(0, 0, 2, 0);
  const GeoRef p = Point(1, 0);
  SetPointRefs(p, line);  // placed on the line: a self-join
  const GeoRef a = Line(5, 0, 6, 0), b = Line(6, 0, 6, 1), corner = Point(6, 0);
  ASSERT_TRUE(JoinEntitiesAtPoint(a, b, corner, false));
  // Without its mark the point is air, and the menu offers the opposite state, cut.
  ClearGeoMarkBits(wg_, p, true);
  SetContextMenuEntity(p);
  BuildGeoContextMenu(menu_);
  EXPECT_TRUE(IsMenuItemEnabled(menu_, 1));
  EXPECT_EQ(ItemText(4), "Make Cut");
  SetContextMenuEntity(corner);  // joined to two lines: nothing to join alone
  BuildGeoContextMenu(menu_);
  EXPECT_FALSE(IsMenuItemEnabled(menu_, 1));
}

TEST_F(GeoContextMenuTest, ShellAndManagerStatesAndExtraItems) {
  const GeoRef point = Point(0, 0);
  SetContextMenuEntity(point);
  GeoCommandHooks h = GetGeoCommandHooks();
  h.csChangeAvailable = [] { return true; };
  h.attrManagerAvailable = [] { return true; };
  h.utilMarkersApply = [] { return true; };
  // Disables an item that building leaves on. That it ends up disabled shows that the menu manager
  // gets the menu after the entity's states are set.
  h.menuManagerBuildMenu = [](GeoMenuHandle m) { DisableItem(m, 8); };
  SetGeoCommandHooks(h);
  GetGeoSelectList().SetAllSelected(1);
  BuildGeoContextMenu(menu_);
  // Three items were added to the eleven. The two marker entries are 13 and 14, the numbers the
  // command handler expects for them.
  ASSERT_EQ(CountMItems(menu_), 14);
  EXPECT_EQ(ItemText(13), "Markers");
  EXPECT_EQ(ItemText(14), "Marker here");
  EXPECT_EQ(Enabled().substr(0, 11), "++++--+-+++");  // item 8 taken by the menu manager
  // An interactive tool in progress leaves the entity's own states alone and disables the rest.
  DisposeMenu(menu_);
  menu_ = newmenu(9, "Entity");
  appendmenu(menu_, "1;2;3;4;5;6;7;8;9;10;11");
  h.interactiveToolInProgress = [] { return true; };
  h.menuManagerBuildMenu = nullptr;
  SetGeoCommandHooks(h);
  BuildGeoContextMenu(menu_);
  // Items 3, 4, 8, 10 and 11 are disabled. Items 5 and 6 stay on although a point normally has
  // them off, because the entity's states are not applied at all while a tool runs. The marker
  // items are left out too, although their hook still agrees.
  EXPECT_EQ(Enabled(), "++--+++-+--");
  EXPECT_EQ(CountMItems(menu_), 11);
}

TEST_F(GeoContextMenuTest, HoleFeatureMenuIsRebuilt) {
  for (int32_t reversed : {0, 1}) {
    GeoCommandHooks h = GetGeoCommandHooks();
    h.holeInfo = [](int32_t, int32_t) { return 0; };
    // Only the answer to request 18 differs between the two passes. It disables item 2, the
    // reversal.
    if (reversed) h.holeInfo = [](int32_t, int32_t info) { return info == 18 ? 1 : 0; };
    SetGeoCommandHooks(h);
    SetContextMenuEntity(MakeGeoRef(4, kGeoHole));
    BuildGeoContextMenu(menu_);
    // The first pass starts with eleven items and the second with the three left by the first.
    // Both must end with three, so the old items are removed before the new ones go in.
    ASSERT_EQ(CountMItems(menu_), 3);
    EXPECT_EQ(Enabled(), reversed ? "+-+" : "+++");
  }
}

TEST_F(GeoContextMenuTest, CommandsReachTheirHandlers) {
  const GeoRef circle = Circle(1);
  GeoCommandHooks h = GetGeoCommandHooks();
  h.findPlugInEntry = [](const char*) -> PlugInInfoEntry { return SplineEditor; };
  h.joinSelectionCommand = [] { Note("join"); };
  h.showCursorPalette = [] { Note("palette"); };
  h.openAttrEditor = [](int32_t wg, int32_t id, int32_t flags) {
    Note("attrs(" + std::to_string(wg) + "," + std::to_string(id) + "," + std::to_string(flags) + ")");
  };
  h.utilMarkerCommand = [](int32_t form, int32_t point) {
    Note("marker(" + std::to_string(form) + "," + std::to_string(point) + ")");
  };
  SetGeoCommandHooks(h);
  SetContextMenuEntity(circle);
  // The packed point 0x00050007 is 5 * 65536 + 7 = 327687, the number the two marker commands must
  // pass on unchanged.
  SetContextMenuPoint(0x00050007);
  struct Case {
    int16_t item;
    bool handled;
    // The hook note expected for the item. Null means that only the return value is compared,
    // either because nothing handles the item or because it is checked further down.
    const char* call;
  } cases[] = {
      {6, true, "editor(4099,1,0)"},
      {8, true, "palette"},
      {10, true, nullptr},  // checked below: the packed id depends on the workgroup
      {11, true, "attrs(-1,0,65536)"},
      {13, true, "marker(1,327687)"},
      {14, true, "marker(2,327687)"},
      {7, false, nullptr},
      {12, false, nullptr},
  };
  for (const Case& c : cases) {
    gCalls.clear();
    EXPECT_EQ(HandleGeoContextMenu(c.item, menu_), c.handled) << c.item;
    if (c.call) {
      EXPECT_EQ(gCalls, std::vector<std::string>{c.call}) << c.item;
    }
  }
  gCalls.clear();
  HandleGeoContextMenu(10, menu_);
  // Item 10 passes on the workgroup and the packed entity, where item 11 sends -1 and 0 instead.
  EXPECT_EQ(gCalls, std::vector<std::string>{"attrs(" + std::to_string(wg_) + "," +
                                             std::to_string(PackGeoId(circle)) + ",65536)"});
  // 5: the arc direction; 4: air and out of the selection.
  trCircle rc;
  GetCircleRecord(circle.slot, false, rc);
  const uint32_t dir = rc.dir;
  ASSERT_TRUE(HandleGeoContextMenu(5, menu_));
  GetCircleRecord(circle.slot, false, rc);
  EXPECT_NE(uint32_t{rc.dir}, dir);
  Select({circle});
  const bool air = IsGeoAir(wg_, circle);
  ASSERT_TRUE(HandleGeoContextMenu(4, menu_));
  EXPECT_EQ(IsGeoAir(wg_, circle), !air);
  EXPECT_FALSE(GetGeoSelectList().Contains(circle));
  // 1: the selection join with a selection, else the entity's joins broken.
  gCalls.clear();
  Select({circle});
  HandleGeoContextMenu(1, menu_);
  EXPECT_EQ(gCalls, std::vector<std::string>{"join"});
  Select({});
  const GeoRef a = Line(0, 0, 1, 0), b = Line(1, 0, 1, 1), p = Point(1, 0);
  ASSERT_TRUE(JoinEntitiesAtPoint(a, b, p, false));
  SetContextMenuEntity(p);
  // The count is taken after the join is made, so the one extra undo state can only come from the
  // menu command.
  const int32_t pushes = gUndoPushes;
  HandleGeoContextMenu(1, menu_);
  EXPECT_EQ(gUndoPushes, pushes + 1);
  EXPECT_EQ(GetPointJoinFlag(p.slot), 0);
  // Either end of the line could hold the join, so both are checked for the point.
  EXPECT_NE(GetGeoConnect(a, 1), p);
  EXPECT_NE(GetGeoConnect(a, 2), p);
}

TEST_F(GeoContextMenuTest, TextModuleAndHoleCommandsComeFirst) {
  const GeoRef circle = Circle(1);
  GeoCommandHooks h = GetGeoCommandHooks();
  // The text module is asked before anything else. It claims item 5, which would otherwise turn
  // the circle, so the direction must stay as it was even though the command reports success.
  h.textModuleHandleItem = [](int16_t item, GeoMenuHandle) { return item == 5; };
  h.activateHoleCS = [](int32_t hole) { Note("cs" + std::to_string(hole)); };
  h.reverseHole = [](int32_t hole) { Note("reverse" + std::to_string(hole)); };
  h.openCompoundHoleEditor = [](int32_t hole) { Note("edit" + std::to_string(hole)); };
  SetGeoCommandHooks(h);
  SetContextMenuEntity(circle);
  trCircle before, after;
  GetCircleRecord(circle.slot, false, before);
  EXPECT_TRUE(HandleGeoContextMenu(5, menu_));
  GetCircleRecord(circle.slot, false, after);
  EXPECT_EQ(uint32_t{after.dir}, uint32_t{before.dir});
  SetContextMenuEntity(MakeGeoRef(2, kGeoHole));
  // For a hole the same item numbers mean other commands: 1 activates its CS, 2 reverses it and 3
  // opens the editor. Item 4, which toggles air on geometry, is not handled.
  for (int16_t item : {1, 2, 3}) EXPECT_TRUE(HandleGeoContextMenu(item, menu_));
  EXPECT_FALSE(HandleGeoContextMenu(4, menu_));
  EXPECT_EQ(gCalls, (std::vector<std::string>{"cs2", "reverse2", "edit2"}));
}

// The open flag and the packed point are plain stored state, kept without any menu being built.
TEST_F(GeoContextMenuTest, StateIsKept) {
  SetContextMenuOpen(true);
  SetContextMenuPoint(0x00100020);
  EXPECT_TRUE(IsContextMenuOpen());
  EXPECT_EQ(GetContextMenuPoint(), 0x00100020);
  SetContextMenuOpen(false);
  EXPECT_FALSE(IsContextMenuOpen());
}

}  // namespace
