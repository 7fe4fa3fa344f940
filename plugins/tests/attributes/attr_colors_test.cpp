// Display by feature and colour attribute on a part of our own: the packed colours, the caches
// and lookups per mode and kind of thing, the colour tables, the modes and the mode menu through
// the headless toolbox.
#include <gtest/gtest.h>

#include <cstring>

#include "geometry/attr_lists.h"
#include "geometry/entity_creation.h"
#include "geometry/georef.h"
#include "geometry/select_list.h"
#include "geometry/workgroups.h"
#include "platform/events.h"
#include "platform/menus.h"
#include "plugins/attributes/attr_colors.h"
#include "plugins/attributes/feature_state.h"
#include "solids/selection/solid_list.h"
#include "solids/tests/table/table_fixture.h"

namespace {

// The fourth component defaults to 0 and takes part in value comparisons, so two colours alike in
// red, green and blue still differ if one was built with another a. The flagged argument ends up
// in readOnly, which the mode button test relies on.
UATR::Attr Colour(const char* key, double r, double g, double b, double a = 0, bool flagged = false,
                  const char16_t* name = u"colour") {
  UATR::Attr x;
  x.key = key;
  x.type = UATR::eAttColor;
  x.name = name;
  x.readOnly = flagged;
  x.SetColor(r, g, b, a);
  return x;
}

// Copies the doubles in as raw bytes instead of going through SetColor, so a case can have a
// payload of any length: three parts give 24 bytes, one part gives 8.
UATR::Attr Bytes(const char* key, std::vector<double> parts) {
  UATR::Attr x;
  x.key = key;
  x.type = UATR::eAttColor;
  x.data.resize(parts.size() * 8);
  std::memcpy(x.data.data(), parts.data(), x.data.size());
  return x;
}

// Red sits in the lowest byte and the fourth component in the highest. The cast to unsigned comes
// first so that a top byte of 255 shifts down to 255 and not to -1.
std::tuple<int, int, int, int> Unpacked(int32_t packed) {
  const uint32_t p = uint32_t(packed);
  return {int(p & 0xFF), int((p >> 8) & 0xFF), int((p >> 16) & 0xFF), int(p >> 24)};
}

// A colour answer as bytes (x 255, rounded): the tests write their colours in steps of 1/255.
std::tuple<int, int, int> Rgb(const UATR::MaterialAttr* c) {
  // A missing colour becomes three -1s, which no component from 0 to 1 can give, so "no colour"
  // cannot be mistaken for black.
  if (!c) return {-1, -1, -1};
  // Adding 0.5 before the cut to int keeps 51.0 / 255 at 51 even if the product comes out a hair
  // below it.
  return {int(c->red * 255 + 0.5), int(c->green * 255 + 0.5), int(c->blue * 255 + 0.5)};
}
const std::tuple<int, int, int> kNone{-1, -1, -1};

class AttrColorsTest : public solidtest::SolidTableTest {
 protected:
  void SetUp() override {
    SolidTableTest::SetUp();
    // A fatal failure in the base SetUp returns from that function alone, so it has to be asked
    // for here before the rest touches the part.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(IsAttStoreActive() || LoadAttributes(nullptr, 0, nullptr, 0));
    // The feature and colour state is shared by the whole process. Without the reset, colour
    // attributes and the mode of an earlier test would shift the mode counts expected below.
    GetFeatureColorState().Reset();
  }
  void TearDown() override {
    // The tracker and the mouse position are global too. They are put back here so that a later
    // test does not meet the scripted menu answer or a mouse held over the button.
    SetPopUpMenuTracker(nullptr);
    SetMouseState(Point{0, 0}, false);
    GetFeatureColorState().Reset();
    SolidTableTest::TearDown();
  }
  // Counts n faces on from the first in the modeller's order, without a check for the end, so n
  // must stay below the number of faces, six on a block. The owner is the solid's table id, while
  // the id is the modeller's.
  static UATR::Geos FaceOf(int32_t solid, int n) {
    CBiFace f = CBiBody(GetSolidBiId(solid)).first_topology().first_face();
    for (int i = 0; i < n; ++i) f = f.next();
    UATR::Geos g;
    g.owner = solid;
    g.id = int64_t(uint64_t(f.id()));
    g.kind = UATR::GEOS_FACE;
    return g;
  }
  static UATR::Geos EdgeOf(int32_t solid, int n) {
    CBiEdge e = CBiBody(GetSolidBiId(solid)).first_topology().first_edge();
    for (int i = 0; i < n; ++i) e = e.next();
    UATR::Geos g;
    g.owner = solid;
    g.id = int64_t(uint64_t(e.id()));
    g.kind = UATR::GEOS_EDGE;
    return g;
  }
  // An ASSERT in a helper leaves the helper and not the test, so after a failed write the calling
  // test still runs on with the failure recorded.
  static void Put(const UATR::Geos& g, const UATR::Attr& a) {
    ASSERT_GE(UATR::SetGeosAttrs(g, {a}, false, false, true), -1);
  }
};

}  // namespace

TEST(AttrColorPacking, ValuesPackByTheirSize) {
  // The expected bytes show that components are cut, not rounded: 0.5 * 255 = 127.5 gives 127. A
  // component of 2.0 gives 510, and 510 - 256 = 254 is what remains in the byte.
  struct Case {
    const char* what;
    UATR::Attr value;
    std::tuple<int, int, int, int> bytes;
  } cases[] = {
      {"four components", Bytes(":Attr-Color:1", {0.2, 0.4, 0.6, 1.0}), {51, 102, 153, 255}},
      {"24 bytes: a zero fourth byte", Bytes(":Attr-Color:1", {1.0, 0.0, 0.5}), {255, 0, 127, 0}},
      {"8 bytes pack as 0", Bytes(":Attr-Color:1", {0.7}), {0, 0, 0, 0}},
      {"above one wraps modulo 256", Bytes(":Attr-Color:1", {2.0, 0, 0, 0}), {254, 0, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(Unpacked(PackColor(c.value)), c.bytes) << c.what;
}

TEST(AttrColorPacking, ColourTablesGiveEachValueASlot) {
  UATR::AttrColorTableMap tables;
  // Four colours under two keys. The first and third are equal, so they share slot 0 with a count
  // of 2, and the second, differing in its last component, gets slot 1.
  AddColorValues({Colour(":Attr-Color:1", 1, 0, 0, 0), Colour(":Attr-Color:1", 1, 0, 0, 1),
                  Colour(":Attr-Color:1", 1, 0, 0, 0), Colour(":Attr-Color:2", 0, 1, 0)},
                 tables);
  AddColorValues({UATR::Attr()}, tables);  // not a colour: no table
  // The size is checked before the tables are read with operator[], which would itself add an
  // empty table for an absent key.
  ASSERT_EQ(tables.size(), 2u);
  const UATR::ColorTable& t = tables[":Attr-Color:1"];
  EXPECT_EQ(t.slots, (std::set<int32_t>{0, 1})) << "the fourth component alone makes another value";
  // The lookup works with an empty attribute key because a value is identified by its colour
  // components alone.
  EXPECT_EQ(t.values.at(ColorValueOf(Colour("", 1, 0, 0, 0))).slot, 0);
  EXPECT_EQ(t.values.at(ColorValueOf(Colour("", 1, 0, 0, 0))).count, 2);
  EXPECT_EQ(t.values.at(ColorValueOf(Colour("", 1, 0, 0, 1))).count, 1);
  // Slots are numbered per table, so the first value of the second key starts at 0 again.
  EXPECT_EQ(tables[":Attr-Color:2"].values.begin()->second.slot, 0);
}

// Modes 0 and 1 are always there, and each colour attribute in the table adds one after them.
// SetMode returns the mode in force after the call: a number past the end gives 0, and -1 changes
// nothing.
TEST_F(AttrColorsTest, ModesCountTheColourAttributes) {
  EXPECT_EQ(ModeCount(), 2);
  EXPECT_EQ(SetMode(2), 0) << "past the last mode";
  EXPECT_EQ(SetMode(1), 1);
  EXPECT_EQ(SetMode(-1), 1) << "a query";
  ASSERT_EQ(UATR::AddAttr(Colour(":Attr-Color:1", 1, 0, 0)), 0);
  EXPECT_EQ(ModeCount(), 3);
  EXPECT_EQ(SetMode(2), 2);
  EXPECT_EQ(SetMode(3), 0);
  EXPECT_EQ(ModePicture(0), 31325);
  EXPECT_EQ(ModePicture(1), 31326);
  EXPECT_EQ(ModePicture(2), 31327);
  // The picture does not depend on the mode being valid: 5 is past the last mode here and still
  // gets the picture of mode 2.
  EXPECT_EQ(ModePicture(5), 31327);
}

TEST_F(AttrColorsTest, LookupsPerModeAndKind) {
  const int32_t solid = AddBlock("block");
  const UATR::Attr layer = Colour(":Attr-Color:1", 0, 0, 1);  // the table's value: blue
  ASSERT_EQ(UATR::AddAttr(layer), 0);
  Put(FaceOf(solid, 0), Colour(":Attr-Color:1", 1, 0, 0));
  UATR::Geos body;
  body.owner = solid;
  body.kind = UATR::GEOS_BODY;
  Put(body, Colour(":Attr-Color:1", 0, 1, 0));
  // This edge carries the key without a value of its own, so its lookup has to come back to the
  // blue in the global table. Edge 1, which carries nothing, gets no colour at all.
  UATR::Attr unset = layer;
  unset.ClearValue();
  Put(EdgeOf(solid, 0), unset);
  trLine r{};
  r.end[0] = 1;
  const GeoRef line = MakeGeoRef(CreateLine(GetCurWG(), r, false, false), kGeoLine);
  UATR::Geos lineThing;
  lineThing.owner = GetCurWG();
  lineThing.id = PackGeoId(line);
  lineThing.kind = UATR::GEOS_GEOMETRY;
  Put(lineThing, Colour(":Attr-Color:1", 51.0 / 255, 102.0 / 255, 153.0 / 255));
  const double rgb[3] = {1, 1, 0};
  int32_t feature = 0;
  ASSERT_EQ(GetFeatureColorState().CreateFeature("f", 0, rgb, &feature), 0);
  // Just face 2 joins the yellow feature. The cases below still expect yellow when the solid is
  // asked for with entity 0, and nothing for face 1.
  ASSERT_EQ(GetFeatureColorState().AddGeometryToFeature(feature, 1, solid, FaceOf(solid, 2).id), 0);

  const int64_t f0 = FaceOf(solid, 0).id, f1 = FaceOf(solid, 1).id, f2 = FaceOf(solid, 2).id;
  const int64_t e0 = EdgeOf(solid, 0).id, e1 = EdgeOf(solid, 1).id;
  // The mode belongs to each case, since the same entity answers differently by mode: face 2 is
  // yellow in mode 1 because of its feature, whatever colour attribute the body has.
  struct Case {
    const char* what;
    int32_t mode;
    bool isSolid;
    int32_t owner;
    int64_t entity;
    bool isBody, isEdge, sub;
    std::tuple<int, int, int> rgb;
  } cases[] = {
      {"normal colours", 0, true, solid, f0, false, false, false, kNone},
      {"a face's own value", 2, true, solid, f0, false, false, false, {255, 0, 0}},
      {"a face without one takes the body's", 2, true, solid, f1, false, false, false, {0, 255, 0}},
      {"an edge without one does not", 2, true, solid, e1, false, true, false, kNone},
      {"an edge of one byte takes the table's value", 2, true, solid, e0, false, true, false, {0, 0, 255}},
      {"the body drawn whole", 2, true, solid, 0, true, false, true, {0, 255, 0}},
      {"a line in the current workgroup", 2, false, -1, PackGeoId(line), false, false, false, {51, 102, 153}},
      {"the line by its workgroup", 2, false, GetCurWG(), PackGeoId(line), false, false, false, {51, 102, 153}},
      {"a line of no colour in normal colours", 0, false, -1, PackGeoId(line), false, false, false, kNone},
      {"a face of the feature", 1, true, solid, f2, false, false, false, {255, 255, 0}},
      {"a face of no feature", 1, true, solid, f1, false, false, false, kNone},
      {"the solid as owner of the feature's face", 1, true, solid, 0, false, false, false, {255, 255, 0}},
      {"a line of no feature", 1, false, -1, PackGeoId(line), false, false, false, kNone},
  };
  for (const Case& c : cases) {
    // The lookup takes no mode argument and reads the current one, so the mode must be set before
    // each call.
    SetMode(c.mode);
    EXPECT_EQ(Rgb(GetActiveColor(c.isSolid, c.owner, c.entity, c.isBody, c.isEdge, c.sub)), c.rgb) << c.what;
  }
  EXPECT_EQ(FeatureOfEntity(true, solid, f2, false), feature);
  EXPECT_EQ(FeatureOfEntity(true, solid, f1, false), -1);
  EXPECT_EQ(LayerUseBits(), (std::vector<bool>{true, true}));
  // The caches are rebuilt only after a change: a new value is seen once the list is dirty.
  Put(FaceOf(solid, 1), Colour(":Attr-Color:1", 1, 1, 1));
  SetMode(2);
  // Face 1 took the body's green in the table above. Its own white now wins, which also proves
  // that the cached answer was dropped.
  EXPECT_EQ(Rgb(GetActiveColor(true, solid, f1, false, false, false)), std::make_tuple(255, 255, 255));
  // The 2-D scope answers for the entity being drawn.
  uint16_t red = 0, green = 0, blue = 0;
  EXPECT_FALSE(ScopedAttrColor(&red, &green, &blue)) << "outside a scope";
  // The scope carries the entity for drawing code that has no way to pass it on. It is global
  // state, so each begin needs its end, or later queries would go on answering for this line.
  BeginAttrColorScope(line.slot, line.type, GetCurWG());
  ASSERT_TRUE(ScopedAttrColor(&red, &green, &blue));
  // The scope gives 16-bit components: 51 / 255 * 65535 = 13107, and likewise 102 gives 26214 and
  // 153 gives 39321.
  EXPECT_EQ(std::make_tuple(red, green, blue), std::make_tuple(uint16_t(13107), uint16_t(26214), uint16_t(39321)));
  EndAttrColorScope();
  EXPECT_FALSE(ScopedAttrColor(&red, &green, &blue));
}

namespace {

// What the tracker found in the menu, one entry per item in all three vectors, so index i stands
// for menu item i + 1. Separators are kept as "-" to hold that relation.
struct MenuSeen {
  std::vector<std::string> texts;
  std::vector<bool> checked, enabled;
};
MenuSeen gSeen;
// The item the tracker is to choose, counted from 1; 0 stands for a menu dismissed without a
// choice. It is a global because the tracker is a plain function with no context argument.
int16_t gAnswer = 0;
// Takes the place of the pop-up on screen. It records every item and then answers as the Menu
// Manager does, with the menu ID in the high word and the item in the low word, or 0 for no
// choice.
int32_t Track(MenuHandle menu, int16_t, int16_t, int16_t) {
  gSeen = MenuSeen();
  for (int16_t i = 1; i <= CountMItems(menu); ++i) {
    char text[256] = {};
    getmenuitemtext(menu, i, text);
    int16_t mark = 0;
    GetItemMark(menu, i, &mark);
    gSeen.texts.push_back(IsMenuItemSeparator(menu, i) ? "-" : text);
    gSeen.checked.push_back(mark == checkMark);
    gSeen.enabled.push_back(IsMenuItemEnabled(menu, i));
  }
  return gAnswer ? (int32_t((**menu).menuID) << 16) | gAnswer : 0;
}

}  // namespace

TEST_F(AttrColorsTest, TheModeButtonClicksAndMenu) {
  const int32_t solid = AddBlock("block");
  int32_t feature = 0;
  ASSERT_EQ(GetFeatureColorState().CreateFeature("f", 0, nullptr, &feature), 0);
  // The feature has to be on some geometry for its mode to be offered: the first click below lands
  // on mode 1, and the menu item is expected to be enabled.
  ASSERT_EQ(GetFeatureColorState().AddGeometryToFeature(feature, 1, solid, FaceOf(solid, 0).id), 0);
  // Mode 2: a flagged colour no geometry carries; mode 3: an unflagged one.
  ASSERT_EQ(UATR::AddAttr(Colour(":Attr-Color:1", 1, 0, 0, 0, true, u"Flagged")), 0);
  ASSERT_EQ(UATR::AddAttr(Colour(":Attr-Color:2", 0, 1, 0, 0, false, u"Plain")), 0);
  SetPopUpMenuTracker(Track);
  // Without a toolbar the button's rectangle is empty: a mouse above it is a quick click, one
  // below it a long press.
  const Point click{-5, 3}, press{10, 3};
  // The steps build on each other, each starting from the mode the last one left. Menu item 5
  // means mode 3, because the separator takes up item 4 without being a mode.
  struct Step {
    const char* what;
    Point mouse;
    int16_t answer;
    int32_t modeAfter;
  } steps[] = {
      {"a click from mode 0", click, 0, 1},
      {"a click skips the unused flagged mode", click, 0, 3},
      {"a click in the last mode", click, 0, 0},
      {"a long press answered with the plain colour", press, 5, 3},
      {"a dismissed menu keeps the mode", press, 0, 3},
      {"a long press answered with the feature colours", press, 2, 1},
  };
  for (const Step& s : steps) {
    // Mouse and answer must be in place before the call, which reads both while it runs and does
    // not return until the click or menu is dealt with.
    SetMouseState(s.mouse, false);
    gAnswer = s.answer;
    ShowDisplayModeMenu(true);
    EXPECT_EQ(SetMode(-1), s.modeAfter) << s.what;
  }
  // These are the items of the last step's menu, opened while mode 3 was still current, hence the
  // check mark on the plain colour although that step ends in mode 1.
  EXPECT_EQ(gSeen.texts, (std::vector<std::string>{"Display Korvanex Colors", "Display Feature Colors", "Flagged", "-", "Plain"}));
  EXPECT_EQ(gSeen.checked, (std::vector<bool>{false, false, false, false, true})) << "mode 3 was current";
  EXPECT_EQ(gSeen.enabled[0], true);
  EXPECT_EQ(gSeen.enabled[1], true) << "a feature is on the geometry";
  EXPECT_EQ(gSeen.enabled[2], false) << "no geometry carries the flagged colour";
  EXPECT_EQ(gSeen.enabled[4], true) << "an unflagged colour is never disabled";
  // Without the interactive flag only the picture is set.
  ShowDisplayModeMenu(false);
  EXPECT_EQ(SetMode(-1), 1);
}

// The display functions of the module interface: the mode as the toolbar sets it, the colour
// of a thing by its kind, and the colour tables with and without making the caches stale.
TEST_F(AttrColorsTest, TheInterfaceDisplayFunctionsFollowTheModeAndTheCaches) {
  EXPECT_EQ(UATR::GetDisplayMode(), 0);
  // SetDisplayMode returns the mode before the call, unlike SetMode. With no colour attribute yet,
  // 2 and 7 are out of range and give 0, and so does -4.
  struct Step {
    int32_t set, previous, now;
  } steps[] = {{1, 0, 1}, {2, 1, 0}, {1, 0, 1}, {-4, 1, 0}, {7, 0, 0}};
  for (const Step& s : steps) {
    EXPECT_EQ(UATR::SetDisplayMode(s.set), s.previous) << "set " << s.set;
    EXPECT_EQ(UATR::GetDisplayMode(), s.now) << "set " << s.set;
  }
  const int32_t solid = AddBlock("block");
  ASSERT_EQ(UATR::AddAttr(Colour(":Attr-Color:1", 0, 0, 1)), 0);
  Put(FaceOf(solid, 0), Colour(":Attr-Color:1", 1, 0, 0));
  UATR::Geos body;
  body.owner = solid;
  body.kind = UATR::GEOS_BODY;
  Put(body, Colour(":Attr-Color:1", 0, 1, 0));
  trLine r{};
  r.end[0] = 1;
  UATR::Geos line;
  line.owner = GetCurWG();
  line.id = PackGeoId(MakeGeoRef(CreateLine(GetCurWG(), r, false, false), kGeoLine));
  line.kind = UATR::GEOS_GEOMETRY;
  Put(line, Colour(":Attr-Color:1", 51.0 / 255, 102.0 / 255, 153.0 / 255));
  // Both things below keep the id of a face that has a red value, so the kind alone can be the
  // reason for getting no colour.
  UATR::Geos feature = FaceOf(solid, 0);
  feature.kind = UATR::GEOS_FEATURE;
  UATR::Geos unknown = FaceOf(solid, 0);
  unknown.kind = 0x20008;

  EXPECT_EQ(UATR::SetDisplayMode(2), 0);
  EXPECT_EQ(UATR::GetDisplayMode(), 2) << "a colour mode once there is a colour attribute";
  struct Case {
    const char* what;
    UATR::Geos g;
    std::tuple<int, int, int> rgb;
  } cases[] = {
      {"a face's own value", FaceOf(solid, 0), {255, 0, 0}},
      {"a face without one takes the body's", FaceOf(solid, 3), {0, 255, 0}},
      {"an edge without one has none", EdgeOf(solid, 1), kNone},
      {"the body", body, {0, 255, 0}},
      {"a line", line, {51, 102, 153}},
      {"a feature is no colourable kind", feature, kNone},
      {"nor is an unknown kind", unknown, kNone},
  };
  for (const Case& c : cases) {
    UATR::MaterialAttr out;
    // A start value of -1 lets the loop tell a call that left the output alone from one that wrote
    // black.
    out.red = out.green = out.blue = -1;
    const int32_t status = UATR::GetGeosActiveColor(c.g, out);
    EXPECT_EQ(status, c.rgb == kNone ? -1 : 0) << c.what;
    if (c.rgb == kNone)
      EXPECT_EQ(out.red, -1) << c.what << ": out unchanged";
    else
      EXPECT_EQ(Rgb(&out), c.rgb) << c.what;
  }
  UATR::SetDisplayMode(0);
  UATR::MaterialAttr out;
  EXPECT_EQ(UATR::GetGeosActiveColor(FaceOf(solid, 0), out), -1) << "normal colours";

  // The tables: one per colour key, one slot per distinct value, counted per carrier.
  ASSERT_EQ(UATR::SetFeatureListDirtyFlag(0), 1) << "the writes above made the list dirty";
  // Held by reference so that the later call can be checked to hand out the same object and not a
  // copy.
  const UATR::AttrColorTableMap& tables = UATR::GetGlobalColorTableMap(false);
  EXPECT_EQ(UATR::GetFeatureListDirtyFlag(), 0) << "without the flag nothing is marked";
  EXPECT_FALSE(GetFeatureColorState().colorCacheStale);
  ASSERT_EQ(tables.size(), 1u);
  const UATR::ColorTable& t = tables.at(":Attr-Color:1");
  // The blue in the global table is not among the three, since no geometry carries it as its own
  // value.
  EXPECT_EQ(t.values.size(), 3u) << "red, green and the line's colour";
  EXPECT_EQ(t.values.at(ColorValueOf(Colour("", 1, 0, 0))).count, 1);
  EXPECT_EQ(t.values.at(ColorValueOf(Colour("", 0, 1, 0))).count, 1);
  EXPECT_EQ(&UATR::GetGlobalColorTableMap(true), &tables) << "the program's own tables";
  EXPECT_EQ(UATR::GetFeatureListDirtyFlag(), 1);
  EXPECT_FALSE(GetFeatureColorState().colorCacheStale) << "rebuilt before they are handed out";
}
