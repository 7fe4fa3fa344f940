// User attributes on the things of a new part: lines of the current and of another workgroup,
// a block's body, faces and edges (by id and by modeller tag), and features; the lists are the
// part's own attribute lists, read back through the attribute library.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "document/undo/undo_manager.h"
#include "document/undo/undo_seams.h"
#include "document/undo_registry.h"
#include "geometry/attr_lists.h"
#include "geometry/entity_creation.h"
#include "geometry/georef.h"
#include "geometry/select_list.h"
#include "geometry/workgroups.h"
#include "plugins/attributes/attr_model.h"
#include "plugins/attributes/entity_attrs.h"
#include "plugins/attributes/feature_state.h"
#include "solids/build/solid_copies.h"
#include "solids/selection/solid_list.h"
#include "toolpaths/holes/hole_face_tags.h"
#include "toolpaths/holes/hole_tables.h"
#include "solids/table/attr_marks.h"
#include "plugins/tests/attributes/attr_part_fixture.h"
#include "solids/tests/table/table_fixture.h"

namespace {

// Writes user attributes with UATR::SetGeosAttrs, reads them back with GetGeosAttrs and checks
// result codes as well as values. A thing is named by a UATR::Geos: an owner (workgroup, solid or
// feature number), an id, a kind and, if wanted, a modeller tag. The fixture sets up the part
// first and then the undo history, and takes them down in reverse. Later tests go on to work
// across the part: rules, global removal, solid copies, saving and opening, hole tags.
constexpr int32_t kStepKind = 14;  // a kind the document gives no state of its own
std::unique_ptr<UndoState> MakePlainStep() { return std::make_unique<UndoState>(kStepKind, "AttrStep"); }

// Leaves the display name empty, which the first test checks on reading back. Removal goes by key,
// so callers pass the value 0 there even when 1.5 is stored.
UATR::Attr Real(const char* key, double v) {
  UATR::Attr a;
  a.key = key;
  a.type = UATR::eAttReal;
  a.SetReal(v);
  return a;
}

class EntityAttrsTest : public attrtest::AttrPartTest {
 protected:
  void SetUp() override {
    AttrPartTest::SetUp();
    // A failed ASSERT in the base SetUp returns only from that function, so the failure has to be
    // asked for here before going on.
    if (HasFatalFailure()) return;
    ResetUndoManager();
    UndoStateFactoryRegistry::Register(kStepKind, &MakePlainStep);
    InstallAttrMarkReplay();
  }
  void TearDown() override {
    // Pending states are committed and the history emptied while the step kind still has its
    // factory. The base class comes last because SetUp ran it first.
    CommitUndoStates();
    ResetUndoManager();
    UndoStateFactoryRegistry::Remove(kStepKind);
    AttrPartTest::TearDown();
  }
  static UATR::Geos SolidThing(int32_t solid, const CBiEntity& e, int32_t kind, bool tag) {
    UATR::Geos g;
    g.owner = solid;
    // A body is identified by its owner alone, so its id is 0 and e is not asked for one; the body
    // cases pass a default CBiEntity. With tag set, a face carries both id and tag.
    g.id = kind == UATR::GEOS_BODY ? 0 : int64_t(uint64_t(e.id()));
    g.kind = kind;
    g.entity = tag ? int32_t(e.entity()) : 0;
    return g;
  }
};

}  // namespace

// The three flags of SetGeosAttrs show in turn: the first stores the entry without a value, the
// second refuses a thing that has no list yet, and the third lets an existing value be replaced.
TEST_F(EntityAttrsTest, LineWriteReadOverwriteClearRemove) {
  const GeoRef line = NewLine(0);
  UATR::Geos g = Geo(line);
  EXPECT_TRUE(UATR::GetGeosAttrs(g).empty());
  EXPECT_EQ(UATR::SetGeosAttrs(g, {Real(":Attr-Real:1", 0.25)}, false, true, false), -1) << "no list yet";
  ASSERT_EQ(UATR::SetGeosAttrs(g, {Real(":Attr-Real:1", 0.25)}, false, false, false), 0);
  UATR::AttrTable t = UATR::GetGeosAttrs(g);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].key, ":Attr-Real:1");
  EXPECT_EQ(t[0].type, UATR::eAttReal);
  EXPECT_EQ(t[0].GetReal(), 0.25);
  EXPECT_TRUE(t[0].name.empty());
  // The part's own definition of the key is binary; that the value is a real is known only from
  // the type that UATR reports.
  EXPECT_EQ(GetPartAttDefType(FindAttrDefKey(":Attr-Real:1")), kAttrBinary);

  EXPECT_EQ(UATR::SetGeosAttrs(g, {Real(":Attr-Real:1", 0.5)}, false, false, false), -2);
  EXPECT_EQ(UATR::GetGeosAttrs(g)[0].GetReal(), 0.25) << "the first value stays";
  ASSERT_EQ(UATR::SetGeosAttrs(g, {Real(":Attr-Real:1", 0.5)}, false, false, true), 0);
  EXPECT_EQ(UATR::GetGeosAttrs(g)[0].GetReal(), 0.5);
  // Clearing keeps the entry under its key and unsets only the value, so the table still has an
  // element 0 to look at.
  ASSERT_EQ(UATR::SetGeosAttrs(g, {Real(":Attr-Real:1", 0.5)}, true, false, true), 0);
  EXPECT_TRUE(UATR::GetGeosAttrs(g)[0].IsUnset());

  EXPECT_EQ(UATR::RemoveGeosAttrs(g, {}, false), 0);
  ASSERT_EQ(UATR::RemoveGeosAttrs(g, {Real(":Attr-Real:1", 0)}, false), 0);
  EXPECT_TRUE(UATR::GetGeosAttrs(g).empty());
  UATR::Geos bare = Geo(NewLine(1));
  EXPECT_EQ(UATR::RemoveGeosAttrs(bare, {Real(":Attr-Real:1", 0)}, false), -1) << "no list";
}

// The value is put on the line with the attribute library itself, not through UATR. It must be
// defined first, since AddAttribute takes the index that FindAttrDefKey gives. Read through UATR,
// the four raw bytes still yield -6.
TEST_F(EntityAttrsTest, OtherModulesAttributesReadAsTypeZero) {
  const GeoRef line = NewLine(0);
  ASSERT_TRUE(DefineAttr("QV_HFR100_FEAT", kAttrInt));
  AttList* list = AddGeoAttList(line);
  ASSERT_NE(list, nullptr);
  SetAttrInt(AddAttribute(list, FindAttrDefKey("QV_HFR100_FEAT")), -6);
  UATR::Geos g = Geo(line);
  const UATR::AttrTable t = UATR::GetGeosAttrs(g);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].key, "QV_HFR100_FEAT");
  EXPECT_EQ(t[0].type, 0);
  EXPECT_EQ(t[0].data.size(), 4u);
  EXPECT_EQ(t[0].GetInteger(), -6);
  // The result has one index per requested attribute, in the same order; a key the part has no
  // definition for gives -1 instead of being left out.
  EXPECT_EQ(GetAttDefIndexes({t[0], Real(":Attr-Real:9", 0)}),
            (std::vector<int32_t>{FindAttrDefKey("QV_HFR100_FEAT"), -1}));
}

TEST_F(EntityAttrsTest, AnotherWorkgroupIsCurrentOnlyForTheCall) {
  const int16_t first = GetCurWG();
  int16_t index = 0;
  const int16_t second = NewWorkgroup(&index);
  ASSERT_GT(second, 0);
  ASSERT_TRUE(SetCurWG(second));
  const GeoRef there = NewLine(5);
  ASSERT_TRUE(SetCurWG(first));
  const GeoRef here = NewLine(0);
  // One selected line serves as a witness: the write and the read below go to the other workgroup
  // and must leave this selection of one entry as it is.
  GetGeoSelectList().AddEntry(here, kNoSelectParam, 1, false);

  UATR::Geos g = Geo(there, second);
  ASSERT_EQ(UATR::SetGeosAttrs(g, {Real(":Attr-Real:1", 0.25)}, false, false, false), 0);
  EXPECT_EQ(GetCurWG(), first);
  const UATR::AttrTable t = UATR::GetGeosAttrs(g);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].GetReal(), 0.25);
  EXPECT_EQ(GetCurWG(), first);
  EXPECT_EQ(GetGeoSelectList().Count(), 1);
  EXPECT_TRUE(GetGeoSelectList().Contains(here));
  // The line of the same slot in the current workgroup carries nothing.
  UATR::Geos local = Geo(there, first);
  EXPECT_TRUE(UATR::GetGeosAttrs(local).empty());
}

// Argument 0 saves the selection, 1 brings it back. Here {a} is saved, b is added, the second save
// is ignored and the restore gives {a}; had the second save won, b would be selected too. Adding b
// again makes 2, which the second restore leaves alone because the save is used up.
TEST_F(EntityAttrsTest, SavedSelectionsComeBackOnce) {
  const GeoRef a = NewLine(0), b = NewLine(1);
  CSelectList& sel = GetGeoSelectList();
  sel.AddEntry(a, kNoSelectParam, 1, false);
  UATR::ManageSelLists(0);
  sel.AddEntry(b, kNoSelectParam, 1, false);
  UATR::ManageSelLists(0);  // does not nest: the first save stays
  UATR::ManageSelLists(1);
  EXPECT_EQ(sel.Count(), 1);
  EXPECT_TRUE(sel.Contains(a));
  sel.AddEntry(b, kNoSelectParam, 1, false);
  UATR::ManageSelLists(1);  // nothing saved: nothing happens
  EXPECT_EQ(sel.Count(), 2);
}

TEST_F(EntityAttrsTest, BodyFacesAndEdgesWithAndWithoutTags) {
  const int32_t solid = AddBlock("block");
  ASSERT_GT(solid, 0);
  const CBiTopology top = CBiBody(GetSolidBiId(solid)).first_topology();
  const CBiFace face = top.first_face();
  const CBiFace face2 = face.next();
  const CBiEdge edge = top.first_edge();
  // The marked pointer names the face or edge whose modeller mark is followed. It is null for the
  // body, which skips the mark and undo checks.
  struct Case {
    const char* what;
    UATR::Geos g;
    const CBiEntity* marked;
  } cases[] = {
      {"face by id", SolidThing(solid, face, UATR::GEOS_FACE, false), &face},
      {"face by tag", SolidThing(solid, face2, UATR::GEOS_FACE, true), &face2},
      {"edge by id", SolidThing(solid, edge, UATR::GEOS_EDGE, false), &edge},
      {"body", SolidThing(solid, CBiEntity(), UATR::GEOS_BODY, false), nullptr},
  };
  for (Case& c : cases) {
    // One step per case holds both writes, so a single undo has to take back the list together
    // with its mark.
    PushUndoState(kStepKind);
    ASSERT_EQ(UATR::SetGeosAttrs(c.g, {Real(":Attr-Real:2", 1.5)}, false, false, false), 0) << c.what;
    int32_t mark = -1;
    if (c.marked) {
      ASSERT_TRUE(GetAttrMark(*c.marked, &mark)) << c.what;
      ASSERT_EQ(UATR::SetGeosAttrs(c.g, {Real(":Attr-Real:3", 2.5)}, false, false, false), 0) << c.what;
      int32_t again = -1;
      GetAttrMark(*c.marked, &again);
      EXPECT_EQ(again, mark) << c.what << ": the second write reuses the list";
    }
    const UATR::AttrTable t = UATR::GetGeosAttrs(c.g);
    ASSERT_FALSE(t.empty()) << c.what;
    // A marked thing reads 2.5 and then 1.5, the body only 1.5, so back() is the first write in
    // both cases.
    EXPECT_EQ(t.back().GetReal(), 1.5) << c.what;  // the newest attribute comes first in a list
    if (c.marked) {
      UndoLastStep();
      EXPECT_FALSE(GetAttrMark(*c.marked, &mark)) << c.what << ": one undo step takes the new mark off";
    }
  }
  // The body's removal with its faces and edges reaches the face marked by tag.
  RedoNextStep();
  UATR::Geos body = SolidThing(solid, CBiEntity(), UATR::GEOS_BODY, false);
  ASSERT_EQ(UATR::SetGeosAttrs(cases[1].g, {Real(":Attr-Real:2", 1.5)}, false, false, true), 0);
  // The last argument extends the removal from the body to its faces and edges. Other keys may
  // stay on the face, so only the removed one is looked for.
  ASSERT_EQ(UATR::RemoveGeosAttrs(body, {Real(":Attr-Real:2", 0)}, true), 0);
  EXPECT_TRUE(UATR::GetGeosAttrs(body).empty());
  for (const UATR::Attr& a : UATR::GetGeosAttrs(cases[1].g)) EXPECT_NE(a.key, ":Attr-Real:2");

  // This kind is none of those used above. Removal answers -1, but writing answers 0 although a
  // read then finds nothing, so 0 from SetGeosAttrs does not prove that something was stored.
  UATR::Geos unknown = SolidThing(solid, face, 0x20008, false);
  EXPECT_EQ(UATR::RemoveGeosAttrs(unknown, {Real(":Attr-Real:2", 0)}, false), -1);
  EXPECT_EQ(UATR::SetGeosAttrs(unknown, {Real(":Attr-Real:2", 1)}, false, false, false), 0);
  EXPECT_TRUE(UATR::GetGeosAttrs(unknown).empty());
}

TEST_F(EntityAttrsTest, FeaturesOnLinesAndTheirOwnTables) {
  FeatureColorState& s = GetFeatureColorState();
  const GeoRef line = NewLine(0), other = NewLine(1);
  int32_t id = 0;
  ASSERT_EQ(s.CreateFeature("pocket", 0, nullptr, &id), 0);
  // The second argument tells what is added: 3 goes with a workgroup and a packed geometry id;
  // later tests use 1 with a solid and a face id, and 0 with a whole solid.
  ASSERT_EQ(s.AddGeometryToFeature(id, 3, GetCurWG(), PackGeoId(line)), 0);
  std::vector<UATR::Geos> geos;
  UATR::GetFeatureGeoList(id, geos);
  ASSERT_EQ(geos.size(), 1u);
  EXPECT_EQ(geos[0].id, PackGeoId(line));
  EXPECT_EQ(geos[0].kind, UATR::GEOS_GEOMETRY);

  UATR::Geos f;
  f.owner = id;
  f.kind = UATR::GEOS_FEATURE;
  // For a feature -1 says that its table changed, where a line answers 0 to a successful write.
  // The removal below follows the same convention.
  EXPECT_EQ(UATR::SetGeosAttrs(f, {Real(":Attr-Real:1", 3)}, false, false, false), -1) << "changed";
  ASSERT_EQ(UATR::GetGeosAttrs(f).size(), 1u);
  EXPECT_EQ(UATR::RemoveGeosAttrs(f, {Real(":Attr-Real:1", 0)}, false), -1);
  EXPECT_TRUE(UATR::GetGeosAttrs(f).empty());

  // The paste strips features from the selected copies.
  GetGeoSelectList().AddEntry(line, kNoSelectParam, 1, false);
  GetGeoSelectList().AddEntry(other, kNoSelectParam, 1, false);
  // Only one of the two lines is in the feature, yet the result is 2: it counts the selected
  // things gone through, not the features taken off.
  EXPECT_EQ(s.StripSelectedGeoAttrs(UATR::eAttMaskFeature), 2);
  UATR::GetFeatureGeoList(id, geos);
  EXPECT_TRUE(geos.empty());

  // Deleting a feature takes it off its geometry.
  ASSERT_EQ(s.AddGeometryToFeature(id, 3, GetCurWG(), PackGeoId(other)), 0);
  UATR::Geos og = Geo(other);
  ASSERT_EQ(UATR::GetGeosAttrs(og).size(), 1u);
  s.DeleteFeature(id);
  EXPECT_TRUE(UATR::GetGeosAttrs(og).empty());
  EXPECT_EQ(s.CountFeatures(), 0);
}

TEST_F(EntityAttrsTest, RuleFeatureIsReattachedToMatchingThings) {
  FeatureColorState& s = GetFeatureColorState();
  const GeoRef hit = NewLine(0), miss = NewLine(1);
  UATR::Geos h = Geo(hit), m = Geo(miss);
  ASSERT_EQ(UATR::SetGeosAttrs(h, {Real(":Attr-Real:1", 2.0)}, false, false, false), 0);
  ASSERT_EQ(UATR::SetGeosAttrs(m, {Real(":Attr-Real:1", 7.0)}, false, false, false), 0);
  int32_t id = 0;
  ASSERT_EQ(s.CreateFeature("rule", 1, nullptr, &id), 0);
  AttrRule rule = MakeEqualityRule(Real(":Attr-Real:1", 0));
  rule.value2 = Real(":Attr-Real:1", 5);
  rule.compare = eCmpLess;
  std::vector<uint8_t> bytes;
  SerializeAttrRule(rule, bytes);
  // A feature becomes a rule feature through its stored record: find the entry, decode it, set the
  // flag and rule bytes, encode it again. The state object sees none of this until AddAttr
  // replaces the entry of the same key.
  UATR::Attr f = s.FindFeatureAttr(id);
  FeatureRecord r = DecodeFeatureRecord(f, true);
  r.isRuleFeature = 1;
  r.exData = bytes;
  EncodeFeatureRecord(f, r);
  ASSERT_EQ(UATR::AddAttr(f), 0);
  rule.value1 = Real(":Attr-Real:1", 5);  // x < 5
  bytes.clear();
  SerializeAttrRule(rule, bytes);
  // Swaps the rule bytes but keeps the record's rule flag, without which RecreateFeature would
  // answer -1.
  ASSERT_EQ(s.SetExData(id, bytes.data(), int64_t(bytes.size())), 0);

  EXPECT_EQ(UATR::RecreateFeature(id), 1);
  std::vector<UATR::Geos> geos;
  UATR::GetFeatureGeoList(id, geos);
  ASSERT_EQ(geos.size(), 1u);
  EXPECT_EQ(geos[0].id, PackGeoId(hit));
}

TEST_F(EntityAttrsTest, RemovingAGlobalAttributeStripsItFromEverything) {
  FeatureColorState& s = GetFeatureColorState();
  const UATR::Attr depth = Real(":Attr-Real:1", 1.0), keep = Real(":Attr-Real:2", 2.0);
  ASSERT_EQ(UATR::AddAttr(depth), 0);
  ASSERT_EQ(UATR::AddAttr(keep), 0);
  const int32_t solid = AddBlock("block");
  const CBiFace face = CBiBody(GetSolidBiId(solid)).first_topology().first_face();
  UATR::Geos line = Geo(NewLine(0));
  UATR::Geos faceThing = SolidThing(solid, face, UATR::GEOS_FACE, false);
  int32_t id = 0;
  ASSERT_EQ(s.CreateFeature("f", 0, nullptr, &id), 0);
  UATR::Geos feature;
  feature.owner = id;
  feature.kind = UATR::GEOS_FEATURE;
  // The results are not checked here because they differ by kind: 0 for the line and the face, -1
  // for the feature whose table changed.
  for (UATR::Geos* g : {&line, &faceThing, &feature}) UATR::SetGeosAttrs(*g, {depth, keep}, false, false, false);

  UATR::GeoListFilter filter;
  EXPECT_EQ(UATR::GetGeoss(filter, {depth}).size(), 3u) << "the line, the face and the feature";
  ASSERT_EQ(UATR::RemoveAttr(depth), 0);
  // Both attributes were written together, so a removal that dropped the whole list instead of one
  // key would show here as an empty table.
  for (UATR::Geos* g : {&line, &faceThing, &feature}) {
    const UATR::AttrTable t = UATR::GetGeosAttrs(*g);
    ASSERT_EQ(t.size(), 1u) << g->kind;
    EXPECT_EQ(t[0].key, ":Attr-Real:2") << g->kind;
  }
  EXPECT_TRUE(UATR::GetGeoss(filter, {depth}).empty());
  EXPECT_EQ(UATR::GetGlobalAttrs(nullptr, UATR::eAttMaskReal).size(), 1u);
}

TEST_F(EntityAttrsTest, ACopiedSolidLeavesTheSourcesFeatures) {
  // The hooks outlive this test, so the set found here is kept, only leaveFeatures is changed in a
  // copy of it, and the old set goes back at the end.
  const SolidCopyHooks saved = GetSolidCopyHooks();
  SolidCopyHooks h = saved;
  h.leaveFeatures = LeaveFeaturesOnCopy;
  SetSolidCopyHooks(h);
  FeatureColorState& s = GetFeatureColorState();
  const int32_t solid = AddBlock("block");
  int32_t id = 0;
  ASSERT_EQ(s.CreateFeature("f", 0, nullptr, &id), 0);
  ASSERT_EQ(s.AddGeometryToFeature(id, 0, solid, 0), 0);
  UATR::Geos source = SolidThing(solid, CBiEntity(), UATR::GEOS_BODY, false);
  // The source now carries two entries, its feature membership and this real; the copy should get
  // the real alone.
  ASSERT_EQ(UATR::SetGeosAttrs(source, {Real(":Attr-Real:1", 4.0)}, false, false, false), 0);
  SolidRec rec;
  ASSERT_TRUE(GetSolidRec(rec, solid));
  const int32_t copy = SolidCopy(rec, 0);
  ASSERT_GT(copy, 0);
  UATR::Geos copied = SolidThing(copy, CBiEntity(), UATR::GEOS_BODY, false);
  const UATR::AttrTable onCopy = UATR::GetGeosAttrs(copied);
  ASSERT_EQ(onCopy.size(), 1u);
  EXPECT_EQ(onCopy[0].key, ":Attr-Real:1");
  EXPECT_EQ(UATR::GetGeosAttrs(source).size(), 2u) << "the source keeps its feature";
  SetSolidCopyHooks(saved);
}

// The lists of a face and an edge ride on them as their modeller attribute: saved with the
// part's solid data and opened again, the same face and the same edge carry the same
// attributes (by key and value; the display names are the global table's, which the attribute
// manager fills again after opening), and no other face or edge of the block carries any.
TEST_F(EntityAttrsTest, AFaceAndAnEdgeKeepTheirNamedAttributesThroughSavingAndOpeningThePart) {
  const int32_t solid = AddBlock("block");
  ASSERT_GT(solid, 0);
  const CBiTopology top = CBiBody(GetSolidBiId(solid)).first_topology();
  // The third face and the fourth edge are used, so an attribute that came back on the first face
  // or edge instead would be noticed.
  const CBiFace face = top.first_face().next().next();
  const CBiEdge edge = top.first_edge().next().next().next();
  UATR::Attr depth = Real(":Attr-Real:2", 1.5);
  depth.name = u"Depth";
  UATR::Attr side = Real(":Attr-Real:3", -0.25);
  side.name = u"Side";
  ASSERT_EQ(UATR::AddAttr(depth), 0);
  ASSERT_EQ(UATR::AddAttr(side), 0);
  ASSERT_EQ(UATR::SetGeosAttrs(SolidThing(solid, face, UATR::GEOS_FACE, false), {depth}, false, false, false), 0);
  ASSERT_EQ(UATR::SetGeosAttrs(SolidThing(solid, edge, UATR::GEOS_EDGE, false), {side}, false, false, false), 0);
  // Only the ids and the face count are carried across the closing. The old handles belong to the
  // closed part, so new ones are built from these ids and the body looked up again.
  const CBiId faceId = face.id(), edgeId = edge.id();
  const size_t faces = size_t(CBiBody(GetSolidBiId(solid)).n_faces());
  SetPartChanged(true);
  ASSERT_TRUE(SaveCurrentPart(1, true, 0));
  ASSERT_TRUE(ClosePart(true, false));
  ASSERT_TRUE(Open("solids.ekvx"));

  const CBiId body = GetSolidBiId(solid);
  ASSERT_TRUE(CBiBody(body).is()) << "the solid is back";
  struct Case {
    const char* what;
    CBiEntity entity;
    int32_t kind;
    const char* key;
    double value;
  } cases[] = {
      {"the face", CBiFace(body, faceId), UATR::GEOS_FACE, ":Attr-Real:2", 1.5},
      {"the edge", CBiEdge(body, edgeId), UATR::GEOS_EDGE, ":Attr-Real:3", -0.25},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(c.entity.is());
    UATR::Geos g = SolidThing(solid, c.entity, c.kind, false);
    const UATR::AttrTable t = UATR::GetGeosAttrs(g);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].key, c.key);
    EXPECT_EQ(t[0].GetReal(), c.value);
  }
  // The face walk is bounded by the count taken before saving, the edge walk by the end of its
  // chain. One marked face and one marked edge make 2; a third carrier would mean a list had
  // spread.
  size_t carriers = 0;
  CBiFace f = CBiBody(body).first_topology().first_face();
  for (size_t i = 0; i < faces; ++i, f = f.next()) {
    UATR::Geos g = SolidThing(solid, f, UATR::GEOS_FACE, false);
    carriers += UATR::GetGeosAttrs(g).empty() ? 0 : 1;
  }
  for (CBiEdge e = CBiBody(body).first_topology().first_edge(); e.is(); e = e.next()) {
    UATR::Geos g = SolidThing(solid, e, UATR::GEOS_EDGE, false);
    carriers += UATR::GetGeosAttrs(g).empty() ? 0 : 1;
  }
  EXPECT_EQ(carriers, 2u);
}

// Stripping the features from the selection reaches a selected face's solid as well as the
// selected geometry: the selected face's body entry takes the features off the whole body, its
// faces included, while the face keeps its other attributes; a face of another solid of the same
// feature, not selected, stays in it.
TEST_F(EntityAttrsTest, StrippingFeaturesReachesTheSelectedFacesSolids) {
  FeatureColorState& s = GetFeatureColorState();
  const int32_t solid = AddBlock("block"), other = AddBlock("other");
  const CBiFace face = CBiBody(GetSolidBiId(solid)).first_topology().first_face();
  const CBiFace sibling = face.next();
  const CBiFace elsewhere = CBiBody(GetSolidBiId(other)).first_topology().first_face();
  int32_t id = 0;
  ASSERT_EQ(s.CreateFeature("faces", 0, nullptr, &id), 0);
  for (const CBiFace& f : {face, sibling})
    ASSERT_EQ(s.AddGeometryToFeature(id, 1, solid, int64_t(uint64_t(f.id()))), 0);
  ASSERT_EQ(s.AddGeometryToFeature(id, 1, other, int64_t(uint64_t(elsewhere.id()))), 0);
  UATR::Geos picked = SolidThing(solid, face, UATR::GEOS_FACE, false);
  ASSERT_EQ(UATR::SetGeosAttrs(picked, {Real(":Attr-Real:1", 2.5)}, false, false, false), 0);
  ASSERT_EQ(UATR::GetGeosAttrs(picked).size(), 2u);

  // The selection names the face by its modeller tag, whereas the feature was given it by id; both
  // ways must lead to the same attribute list.
  GetSolidSelectList().Add(solid, face.entity(), kSolidListFace, false);
  EXPECT_EQ(s.StripSelectedGeoAttrs(UATR::eAttMaskFeature), 2) << "the face's body entry and the face";
  const UATR::AttrTable left = UATR::GetGeosAttrs(picked);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].key, ":Attr-Real:1");
  std::vector<UATR::Geos> members;
  UATR::GetFeatureGeoList(id, members);
  ASSERT_EQ(members.size(), 1u);
  EXPECT_EQ(members[0].owner, other);
  EXPECT_EQ(members[0].id, int64_t(uint64_t(elsewhere.id())));
  GetSolidSelectList().Clear(false);
}

// The hole features' face tags ride in the face lists the attribute manager reads: a tagged face
// shows the tag beside its user attribute (as another module's attribute, type 0), and gathering
// the tags leaves the user attribute alone.
TEST_F(EntityAttrsTest, HoleFaceTagsShareTheFacesAttributeLists) {
  // The hole tables are not part of the fixture, so the test resets them itself, before its first
  // record and again at the end.
  ResetHoleTables();
  const int32_t solid = AddBlock("block");
  const CBiFace face = CBiBody(GetSolidBiId(solid)).first_topology().first_face();
  const int32_t hole = NewHoleFeature(false);
  HoleFeatureRec* r = GetHoleRec(hole);
  ASSERT_NE(r, nullptr);
  r->status = 1;
  r->ownerKind = 2;
  r->solid = solid;
  r->faces.push_back(HoleFaceRef{int64_t(uint64_t(face.id())), 0});
  UATR::Geos g = SolidThing(solid, face, UATR::GEOS_FACE, false);
  ASSERT_EQ(UATR::SetGeosAttrs(g, {Real(":Attr-Real:1", 1.5)}, false, false, false), 0);

  ASSERT_EQ(TagHoleFaces(solid), 0);
  UATR::AttrTable tagged = UATR::GetGeosAttrs(g);
  ASSERT_EQ(tagged.size(), 2u);
  // Lists come newest first, so sorting by key makes the positions independent of the order of
  // writing: ':' (0x3A) sorts before 'Q' (0x51), which puts the user attribute at 0 and the tag at
  // 1.
  std::sort(tagged.begin(), tagged.end(), [](const UATR::Attr& a, const UATR::Attr& b) { return a.key < b.key; });
  EXPECT_EQ(tagged[0].key, ":Attr-Real:1");
  EXPECT_EQ(tagged[0].GetReal(), 1.5);
  EXPECT_EQ(tagged[1].key, "QV_HF100_FACE");
  EXPECT_EQ(tagged[1].type, 0);

  // Gathering takes the tag off the face again, so its table goes from two entries back to one.
  ASSERT_EQ(CollectTaggedHoleFaces(solid, 2), 0);
  const UATR::AttrTable after = UATR::GetGeosAttrs(g);
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].key, ":Attr-Real:1");
  ResetHoleTables();
}
