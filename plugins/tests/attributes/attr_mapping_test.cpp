// The mapping of system attributes onto user attributes and features, on blocks whose faces
// carry modeller attributes of each field type and on a line whose list holds another module's
// attribute.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <list>

#include "geometry/attr_lists.h"
#include "geometry/entity_creation.h"
#include "geometry/georef.h"
#include "geometry/workgroups.h"
#include "plugins/attributes/attr_mapping.h"
#include "plugins/attributes/attr_model.h"
#include "plugins/attributes/entity_attrs.h"
#include "plugins/attributes/feature_state.h"
#include "solids/tests/table/table_fixture.h"

namespace {

// A mapping target without a value. The key and type choose the user attribute and the conversion,
// and the value comes from the source.
UATR::Attr Target(const char* key, int32_t type) {
  UATR::Attr a;
  a.key = key;
  a.type = type;
  return a;
}

// Reads the payload only if it holds exactly four doubles. Otherwise the four -1s stay, a colour
// no test here expects, so a wrong size shows up as a mismatch.
std::array<double, 4> ColourOf(const UATR::Attr& a) {
  std::array<double, 4> c{-1, -1, -1, -1};
  if (a.data.size() == 32) std::memcpy(c.data(), a.data.data(), 32);
  return c;
}

class AttrMappingTest : public solidtest::SolidTableTest {
 protected:
  void SetUp() override {
    SolidTableTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(IsAttStoreActive() || LoadAttributes(nullptr, 0, nullptr, 0));
    GetFeatureColorState().Reset();
  }
  void TearDown() override {
    GetFeatureColorState().Reset();
    SolidTableTest::TearDown();
  }
  // A definition already known under the name is returned as it is and the field list is then
  // ignored, so one name has to go with one field list throughout.
  static BiAttrDef Def(const char* name, std::vector<int> fields) {
    if (BiAttrDef d = BiAttributeDefFind(name)) return d;
    return BiAttributeDefCreate(name, int(fields.size()), fields.data());
  }
  // Faces are counted in the modeller's order with no check for the end. The tests use 0 to 4 on a
  // block with six faces.
  static CBiFace Face(int32_t solid, int n) {
    CBiFace f = CBiBody(GetSolidBiId(solid)).first_topology().first_face();
    for (int i = 0; i < n; ++i) f = f.next();
    return f;
  }
  static UATR::Geos FaceThing(int32_t solid, int n) {
    UATR::Geos g;
    g.owner = solid;
    g.id = int64_t(uint64_t(Face(solid, n).id()));
    g.kind = UATR::GEOS_FACE;
    return g;
  }
  // Fills one field with all the numbers given: the counts and values arrays have an entry per
  // field, so the definition must consist of a single field of doubles.
  static void PutReals(const CBiEntity& e, BiAttrDef def, std::vector<double> v) {
    const int counts[] = {int(v.size())};
    const void* values[] = {v.data()};
    ASSERT_EQ(CBiEntity(e).create_attribute(def, counts, values), 0);
  }
  // The same for a single integer field. The element type must match the definition's, as the
  // values go in through untyped pointers.
  static void PutInts(const CBiEntity& e, BiAttrDef def, std::vector<int32_t> v) {
    const int counts[] = {int(v.size())};
    const void* values[] = {v.data()};
    ASSERT_EQ(CBiEntity(e).create_attribute(def, counts, values), 0);
  }
  // The tables read stay for the whole test, so that the entries found in them can be held.
  const UATR::AttrTable& AttrsOf(UATR::Geos g) { return read_.emplace_back(UATR::GetGeosAttrs(g)); }
  // A list and not a vector, because appending to a list leaves its elements in place. Pointers
  // returned by Find into earlier tables stay valid until the fixture is destroyed.
  std::list<UATR::AttrTable> read_;
  // The result points into the table passed in, so that table must outlive it. Null means the key
  // is not there.
  static const UATR::Attr* Find(const UATR::AttrTable& t, const std::string& key) {
    for (const UATR::Attr& a : t)
      if (a.key == key) return &a;
    return nullptr;
  }
};

}  // namespace

TEST(SourceValueConversion, ByTheTargetsType) {
  SourceValue reals;
  reals.reals = {2.5, 0.5};
  SourceValue ints;
  ints.ints = {-7, 51, 102};
  SourceValue text;
  text.texts = {"42"};
  SourceValue wide;
  // Both text forms are set, as a wide text field gives them. The first case expects 10 bytes,
  // five UTF-16 units with no terminator.
  wide.wideTexts = {u"hello"};
  wide.texts = {"hello"};
  SourceValue none;
  // Each case pairs a source with a target type. Colour components are not clamped: 2.5 stays 2.5,
  // and -7 becomes -7 / 255. Integers are divided by 255, reals are taken as they are.
  struct Case {
    const char* what;
    const SourceValue* v;
    int32_t type;
    std::function<void(const UATR::Attr&)> check;
  } cases[] = {
      {"text from a wide text", &wide, UATR::eAttText, [](const UATR::Attr& a) { EXPECT_EQ(a.data.size(), 10u); }},
      {"text from a real", &reals, UATR::eAttText,
       [](const UATR::Attr& a) {
         // The payload has no terminator, so the length comes from its size: 16 bytes make the
         // eight characters of 2.500000.
         std::u16string s(a.data.size() / 2, u' ');
         std::memcpy(s.data(), a.data.data(), a.data.size());
         EXPECT_EQ(s, u"2.500000");
       }},
      {"text from an integer", &ints, UATR::eAttText,
       [](const UATR::Attr& a) {
         std::u16string s(a.data.size() / 2, u' ');
         std::memcpy(s.data(), a.data.data(), a.data.size());
         EXPECT_EQ(s, u"-7");
       }},
      {"integer from an integer", &ints, UATR::eAttInteger, [](const UATR::Attr& a) { EXPECT_EQ(a.GetInteger(), -7); }},
      {"integer from a real, toward zero", &reals, UATR::eAttInteger, [](const UATR::Attr& a) { EXPECT_EQ(a.GetInteger(), 2); }},
      {"integer from a text", &text, UATR::eAttInteger, [](const UATR::Attr& a) { EXPECT_EQ(a.GetInteger(), 42); }},
      {"real from an integer", &ints, UATR::eAttReal, [](const UATR::Attr& a) { EXPECT_EQ(a.GetReal(), -7.0); }},
      {"real from a text", &text, UATR::eAttReal, [](const UATR::Attr& a) { EXPECT_EQ(a.GetReal(), 42.0); }},
      {"colour from reals, missing ones 0", &reals, UATR::eAttColor,
       [](const UATR::Attr& a) { EXPECT_EQ(ColourOf(a), (std::array<double, 4>{2.5, 0.5, 0, 0})); }},
      {"colour from integers over 255", &ints, UATR::eAttColor,
       [](const UATR::Attr& a) { EXPECT_EQ(ColourOf(a), (std::array<double, 4>{-7 / 255.0, 51 / 255.0, 102 / 255.0, 0})); }},
      {"no rule leaves the value", &none, UATR::eAttReal, [](const UATR::Attr& a) { EXPECT_EQ(a.GetReal(), 9.0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UATR::Attr a = Target("k", c.type);
    // The 9.0 is there for the last case, where a source with no values must leave the target as
    // it was.
    a.SetReal(9.0);
    c.v->ToAttr(a);
    c.check(a);
  }
  // Colour looks: three reals with the first two at most 1, or three integers up to 255.
  SourceValue colour;
  // The third real is 7 and the value still counts as a colour, since just the first two are held
  // against 1. The 1.5 in second place below is what rules the next one out.
  colour.reals = {0.2, 0.4, 7};
  EXPECT_TRUE(colour.IsColor());
  colour.reals = {0.2, 1.5, 0};
  EXPECT_FALSE(colour.IsColor());
  SourceValue seven;
  seven.ints = {7};
  EXPECT_FALSE(seven.IsColor());
  // The first integer is -7, so a negative number does not stop three integers from counting as a
  // colour.
  EXPECT_TRUE(ints.IsColor());
  EXPECT_FALSE(reals.IsColor()) << "two reals: the integers are not looked at";
}

TEST(SourceValueConversion, ThePaletteWrapsAfter64) {
  double a[3], b[3];
  PaletteColor(0, a);
  EXPECT_EQ(std::vector<double>(a, a + 3), (std::vector<double>{1, 1, 1}));
  PaletteColor(1, a);
  EXPECT_EQ(std::vector<double>(a, a + 3), (std::vector<double>{1, 0, 0}));
  // Index 64 comes back to entry 0, white, and 63 is the last entry before the wrap.
  PaletteColor(64, b);
  PaletteColor(0, a);
  EXPECT_EQ(std::vector<double>(a, a + 3), std::vector<double>(b, b + 3));
  PaletteColor(63, a);
  EXPECT_EQ(std::vector<double>(a, a + 3), (std::vector<double>{99 / 255.0, 0, 33 / 255.0}));
}

TEST_F(AttrMappingTest, ColourValuesAndNonColours) {
  const int32_t solid = AddBlock("block");
  const BiAttrDef colour = Def("ZOV/TYSA_COLOUR", {kBiFieldDouble});
  const BiAttrDef number = Def("IMPORT/NUMBER", {kBiFieldInt});
  // Three reals between 0 and 1 are a colour in themselves, so they should arrive unchanged with 0
  // as the fourth component.
  PutReals(Face(solid, 0), colour, {0.2, 0.4, 0.6});
  // Single integers are not colours, so each distinct value gets a palette entry by its position:
  // 7 is at position 0 and white, 9 at position 1 and red, and the second 7 is white again.
  PutInts(Face(solid, 1), number, {7});
  PutInts(Face(solid, 2), number, {9});
  PutInts(Face(solid, 3), number, {7});
  UATR::AttrMapTable table;
  for (BiAttrDef d : {colour, number}) {
    UATR::AttrMapDef e;
    e.label = "c";
    e.sourceName = d == colour ? "ZOV/TYSA_COLOUR" : "IMPORT/NUMBER";
    e.sourceKind = 2;
    // The two sources get different target keys, so the result of one cannot cover up that of the
    // other.
    e.attr = Target(d == colour ? ":Attr-Color:1" : ":Attr-Color:2", UATR::eAttColor);
    // Entries made from modeller attributes are keyed by the definition's id, which is how the
    // mapping finds the entry for an attribute it meets.
    table[int32_t(d)] = e;
  }
  EXPECT_EQ(UATR::MapSystemAttrs(table), 0);
  const UATR::Attr* a = Find(AttrsOf(FaceThing(solid, 0)), ":Attr-Color:1");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(ColourOf(*a), (std::array<double, 4>{0.2, 0.4, 0.6, 0}));
  struct Expect {
    int face;
    std::array<double, 4> colour;
  } expects[] = {{1, {1, 1, 1, 0}}, {2, {1, 0, 0, 0}}, {3, {1, 1, 1, 0}}};
  for (const Expect& e : expects) {
    const UATR::AttrTable t = AttrsOf(FaceThing(solid, e.face));
    const UATR::Attr* c = Find(t, ":Attr-Color:2");
    ASSERT_NE(c, nullptr) << e.face;
    EXPECT_EQ(ColourOf(*c), e.colour) << "the palette colour of the value's position, face " << e.face;
  }
  EXPECT_EQ(Find(AttrsOf(FaceThing(solid, 4)), ":Attr-Color:2"), nullptr);
  // No entry asked for makeFeatures, so colours alone must not create any.
  EXPECT_EQ(GetFeatureColorState().CountFeatures(), 0);
}

TEST_F(AttrMappingTest, FeaturesPerDistinctValue) {
  const int32_t solid = AddBlock("block");
  const BiAttrDef number = Def("IMPORT/LEVEL", {kBiFieldInt});
  // Four faces but three distinct values, so three features are expected, for 3, 5 and 8 in that
  // order.
  const int32_t values[] = {3, 5, 3, 8};
  for (int i = 0; i < 4; ++i) PutInts(Face(solid, i), number, {values[i]});
  UATR::AttrMapDef e;
  e.label = "level";
  e.attr = Target(":Attr-Integer:1", UATR::eAttInteger);
  e.makeFeatures = true;
  UATR::AttrMapTable table{{int32_t(number), e}};
  ASSERT_EQ(UATR::MapSystemAttrs(table), 0);
  const UATR::AttrTable features = UATR::GetGlobalAttrs(nullptr, UATR::eAttMaskFeature);
  ASSERT_EQ(features.size(), 3u);
  const int64_t expected[] = {3, 5, 8};
  for (size_t j = 0; j < 3; ++j) {
    // The name is the entry's label, a space and the position counted from 1: the feature for
    // value 5 is "level 2". One character for the number is enough with three features.
    EXPECT_EQ(features[j].name, u"level " + std::u16string(1, char16_t(u'1' + j)));
    const FeatureRecord r = DecodeFeatureRecord(features[j], true);
    EXPECT_EQ(r.kind, kFeatureKindRule);
    EXPECT_EQ(r.isRuleFeature, 1);
    EXPECT_EQ(r.color.isSet, 1);
    AttrRule rule;
    // Despite its name the call is used here to read: it fills the rule from the record's extra
    // bytes. The rule says "equal to" the value the feature was made for.
    SerializeAttrRule(rule, r.exData.data(), r.exData.size());
    EXPECT_EQ(rule.compare, eCmpEqual);
    EXPECT_EQ(rule.value1.GetInteger(), expected[j]);
  }
  // Faces 0 and 2 share the first value: both carry the first feature and the mapped integer.
  for (int i : {0, 2}) {
    const UATR::AttrTable t = AttrsOf(FaceThing(solid, i));
    ASSERT_NE(Find(t, features[0].key), nullptr) << i;
    ASSERT_NE(Find(t, ":Attr-Integer:1"), nullptr) << i;
    EXPECT_EQ(Find(t, ":Attr-Integer:1")->GetInteger(), 3);
  }
  // Face 3 holds 8, the third distinct value, so it carries the third feature.
  EXPECT_NE(Find(AttrsOf(FaceThing(solid, 3)), features[2].key), nullptr);
  EXPECT_EQ(Find(AttrsOf(FaceThing(solid, 4)), ":Attr-Integer:1"), nullptr);
}

TEST_F(AttrMappingTest, The65thValueIsWhiteAgain) {
  const BiAttrDef number = Def("IMPORT/INDEX", {kBiFieldInt});
  std::vector<UATR::Geos> things;
  int32_t v = 0;
  // A block has 6 faces and 12 edges, so 18 values fit on one. Three blocks take 54 and the fourth
  // the other 11, on its faces and five of its edges.
  for (int b = 0; b < 4 && v < 65; ++b) {
    const int32_t solid = AddBlock("block");
    const CBiBody body(GetSolidBiId(solid));
    for (CBiFace f = body.first_topology().first_face(); f.is() && v < 65; f = f.next()) {
      // Taking v++ gives every entity a value of its own, from 0 to 64, equal to its index in
      // things. That makes the index usable as the palette position below.
      PutInts(f, number, {v++});
      UATR::Geos g;
      g.owner = solid;
      g.id = int64_t(uint64_t(f.id()));
      g.kind = UATR::GEOS_FACE;
      things.push_back(g);
    }
    for (CBiEdge e = body.first_topology().first_edge(); e.is() && v < 65; e = e.next()) {
      PutInts(e, number, {v++});
      UATR::Geos g;
      g.owner = solid;
      g.id = int64_t(uint64_t(e.id()));
      g.kind = UATR::GEOS_EDGE;
      things.push_back(g);
    }
  }
  // Checked before the mapping because things[63] and things[64] are read by index afterwards.
  ASSERT_EQ(things.size(), 65u);
  UATR::AttrMapDef e;
  e.sourceKind = 2;
  e.attr = Target(":Attr-Color:1", UATR::eAttColor);
  // Integers up to 255 with three of them would be a colour; one integer never is.
  ASSERT_EQ(UATR::MapSystemAttrs({{int32_t(number), e}}), 0);
  const UATR::Attr* first = Find(AttrsOf(things[0]), ":Attr-Color:1");
  const UATR::Attr* last = Find(AttrsOf(things[64]), ":Attr-Color:1");
  ASSERT_TRUE(first && last);
  // Value 64 is the 65th distinct one and takes palette entry 64 - 64 = 0. The one before it still
  // has entry 63, so the wrap falls exactly between them.
  EXPECT_EQ(ColourOf(*last), (std::array<double, 4>{1, 1, 1, 0}));
  EXPECT_EQ(ColourOf(*Find(AttrsOf(things[63]), ":Attr-Color:1")), (std::array<double, 4>{99 / 255.0, 0, 33 / 255.0, 0}));
}

TEST_F(AttrMappingTest, DisabledEntriesAndAliases) {
  const int32_t solid = AddBlock("block");
  const BiAttrDef a = Def("SRC/A", {kBiFieldDouble}), b = Def("SRC/B", {kBiFieldDouble});
  const BiAttrDef c = Def("SRC/C", {kBiFieldDouble});
  PutReals(Face(solid, 0), a, {1.5});
  PutReals(Face(solid, 1), b, {2.5});
  PutReals(Face(solid, 2), c, {3.5});
  UATR::AttrMapDef on;
  on.attr = Target(":Attr-Real:1", UATR::eAttReal);
  on.aliasIds = {0, int32_t(b)};  // b stands for a
  // Copied from the enabled entry and then given its own target, so a value that slipped through
  // the disabled entry would show up under a key nothing else writes.
  UATR::AttrMapDef off = on;
  off.attr = Target(":Attr-Real:2", UATR::eAttReal);
  off.enabled = false;
  off.aliasIds = {0, int32_t(c)};
  UATR::AttrMapDef orphan;
  orphan.attr = Target(":Attr-Real:3", UATR::eAttReal);
  orphan.aliasOf = 999;  // stands for an entry the table does not hold
  // Neither b nor c has an entry under its own id. The value on b can be mapped just through the
  // alias in a's entry, and the one on c just through the disabled entry or the orphan.
  UATR::AttrMapTable table{{int32_t(a), on}, {int32_t(c) + 1000, off}, {int32_t(c) + 2000, orphan}};
  ASSERT_EQ(UATR::MapSystemAttrs(table), 0);
  ASSERT_NE(Find(AttrsOf(FaceThing(solid, 0)), ":Attr-Real:1"), nullptr);
  const UATR::Attr* viaAlias = Find(AttrsOf(FaceThing(solid, 1)), ":Attr-Real:1");
  ASSERT_NE(viaAlias, nullptr) << "the alias maps through the entry it stands for";
  // The entry is a's but the value is the one found on the face, 2.5 and not the 1.5 that a holds
  // on face 0.
  EXPECT_EQ(viaAlias->GetReal(), 2.5);
  const UATR::AttrTable t = AttrsOf(FaceThing(solid, 2));
  EXPECT_EQ(Find(t, ":Attr-Real:2"), nullptr) << "a disabled entry maps nothing through its alias";
  EXPECT_EQ(Find(t, ":Attr-Real:3"), nullptr);
}

TEST_F(AttrMappingTest, TwoDimensionalGeometryOnlyWithPartDefinitionKeys) {
  trLine r{};
  r.end[0] = 1;
  const GeoRef line = MakeGeoRef(CreateLine(GetCurWG(), r, false, false), kGeoLine);
  ASSERT_TRUE(DefineAttr("OTHER_MODULE_DEPTH", kAttrReal));
  const int32_t def = FindAttrDefKey("OTHER_MODULE_DEPTH");
  SetAttrReal(AddAttribute(AddGeoAttList(line), def), 0.75);
  UATR::Geos g;
  g.owner = GetCurWG();
  g.id = PackGeoId(line);
  g.kind = UATR::GEOS_GEOMETRY;
  UATR::AttrMapDef e;
  e.attr = Target(":Attr-Real:1", UATR::eAttReal);
  const BiAttrDef modeller = Def("SRC/ONLY", {kBiFieldDouble});
  // This run has to come first: once the second has written the target to the line, its absence
  // could no longer be shown.
  ASSERT_EQ(UATR::MapSystemAttrs({{int32_t(modeller), e}}), 0);
  EXPECT_EQ(Find(AttrsOf(g), ":Attr-Real:1"), nullptr) << "modeller keys leave 2-D geometry alone";
  // The base added to the index keeps the part's own attribute definitions apart from modeller
  // definition ids, since both are keys in the same table. The entry itself is the same as in the
  // first run.
  ASSERT_EQ(UATR::MapSystemAttrs({{def + UATR::kPartDefSourceBase, e}}), 0);
  const UATR::Attr* mapped = Find(AttrsOf(g), ":Attr-Real:1");
  ASSERT_NE(mapped, nullptr);
  EXPECT_EQ(mapped->GetReal(), 0.75);
}

TEST_F(AttrMappingTest, ABodyWithOnlyListAttributesIsNotMapped) {
  const int32_t solid = AddBlock("block");
  UATR::Geos body;
  body.owner = solid;
  body.kind = UATR::GEOS_BODY;
  ASSERT_TRUE(DefineAttr("OTHER_MODULE_TAG", kAttrInt));
  const int32_t def = FindAttrDefKey("OTHER_MODULE_TAG");
  SetAttrInt(AddAttribute(AddSolidAttList(solid), def), 4);
  UATR::AttrMapDef e;
  e.attr = Target(":Attr-Integer:1", UATR::eAttInteger);
  // The key is right and the solid's list holds the attribute, yet nothing maps, because the body
  // has no modeller attribute.
  ASSERT_EQ(UATR::MapSystemAttrs({{def + UATR::kPartDefSourceBase, e}}), 0);
  EXPECT_EQ(Find(AttrsOf(body), ":Attr-Integer:1"), nullptr);
  // With a modeller attribute of its own the body is visited, and its list's attribute maps.
  const BiAttrDef tag = Def("SRC/BODYTAG", {kBiFieldInt});
  // The tag's definition is not in the mapping table. Its sole effect is that the body gets
  // visited, and the call below is the same as the one that mapped nothing.
  PutInts(CBiEntity(GetSolidBiId(solid)), tag, {1});
  ASSERT_EQ(UATR::MapSystemAttrs({{def + UATR::kPartDefSourceBase, e}}), 0);
  const UATR::Attr* mapped = Find(AttrsOf(body), ":Attr-Integer:1");
  ASSERT_NE(mapped, nullptr);
  // The value is the 4 from the attribute list and not the 1 of the tag.
  EXPECT_EQ(mapped->GetInteger(), 4);
}

TEST_F(AttrMappingTest, EveryFieldTypeIsRead) {
  const int32_t solid = AddBlock("block");
  const BiAttrDef def = Def("SRC/ALL", {kBiFieldText, kBiFieldWideText, kBiFieldInt, kBiFieldDouble, kBiFieldPointer});
  const char* text = "12";
  const wchar_t* wide = L"wide";
  const int32_t ints[] = {5, 6};
  const double reals[] = {0.25};
  void* ptrs[] = {nullptr};
  // One count per field in the order of the definition: a text counts as one value whatever its
  // length, and the integer field holds two.
  const int counts[] = {1, 1, 2, 1, 1};
  const void* values[] = {text, wide, ints, reals, ptrs};
  ASSERT_EQ(CBiEntity(Face(solid, 0)).create_attribute(def, counts, values), 0);
  struct Case {
    const char* key;
    int32_t type;
  } cases[] = {{":Attr-Text:1", UATR::eAttText}, {":Attr-Integer:1", UATR::eAttInteger}, {":Attr-Real:1", UATR::eAttReal}};
  // Each run maps the one source attribute to another type and adds to what the face already has,
  // so all three targets are found together afterwards.
  for (const Case& c : cases) {
    UATR::AttrMapDef e;
    e.attr = Target(c.key, c.type);
    ASSERT_EQ(UATR::MapSystemAttrs({{int32_t(def), e}}), 0);
  }
  const UATR::AttrTable t = AttrsOf(FaceThing(solid, 0));
  ASSERT_TRUE(Find(t, ":Attr-Text:1") && Find(t, ":Attr-Integer:1") && Find(t, ":Attr-Real:1"));
  const UATR::Attr& txt = *Find(t, ":Attr-Text:1");
  std::u16string s(txt.data.size() / 2, u' ');
  std::memcpy(s.data(), txt.data.data(), txt.data.size());
  EXPECT_EQ(s, u"12") << "the text field's wide form comes first";
  // A number of the target's own kind wins over one that would need conversion: the integer is 5
  // and not 12 from the text, the real 0.25 and not 5. Of the two integers the first is taken.
  EXPECT_EQ(Find(t, ":Attr-Integer:1")->GetInteger(), 5);
  EXPECT_EQ(Find(t, ":Attr-Real:1")->GetReal(), 0.25);
}
