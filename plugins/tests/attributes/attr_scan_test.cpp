// The scan of attributed things on a part of our own: two workgroups with a line each, a plain
// block and a stashed block, and a feature; the filter flags, the selection as things, selecting
// through features, removal by scope and a stop in the middle of a scan.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>

#include "geometry/attr_lists.h"
#include "geometry/entity_creation.h"
#include "geometry/georef.h"
#include "geometry/joins.h"
#include "geometry/select_list.h"
#include "geometry/workgroups.h"
#include "plugins/attributes/attr_model.h"
#include "plugins/attributes/attr_scan.h"
#include "plugins/attributes/entity_attrs.h"
#include "plugins/attributes/feature_state.h"
#include "services/user_abort.h"
#include "solids/selection/solid_list.h"
#include "solids/table/attr_marks.h"
#include "plugins/tests/attributes/attr_part_fixture.h"
#include "solids/tests/table/table_fixture.h"

namespace {

UATR::Attr Real(const char* key, double v) {
  UATR::Attr a;
  a.key = key;
  a.type = UATR::eAttReal;
  a.SetReal(v);
  return a;
}

// (kind, owner) of a record: what the tables below compare.
using Thing = std::pair<int32_t, int32_t>;
// Drops the id and the order but keeps duplicates, so a thing listed twice is noticed. Tests that
// care about order compare the ids themselves.
std::multiset<Thing> Things(const UATR::GeosTable& t) {
  std::multiset<Thing> out;
  for (const UATR::Geos& g : t) out.insert({g.kind, g.owner});
  return out;
}

// The part is not built in SetUp: each test calls MakePart, and RemovalByScope calls it once per
// row. The members hold the ids of the newest set.
class AttrScanTest : public attrtest::AttrPartTest {
 protected:
  static UATR::Geos FaceOf(int32_t solid, int n = 0) {
    // Faces are counted from the first one of the body's first topology, so the same n names the
    // same face again on an unchanged block. n has to stay below the six faces a block has.
    CBiFace f = CBiBody(GetSolidBiId(solid)).first_topology().first_face();
    for (int i = 0; i < n; ++i) f = f.next();
    UATR::Geos g;
    g.owner = solid;
    g.id = int64_t(uint64_t(f.id()));
    g.kind = UATR::GEOS_FACE;
    return g;
  }

  // The part: line 1 in the first workgroup, line 2 in the second, a face of a plain block and
  // of a stashed block carrying A (value 1 on the first line, 2 elsewhere), and a feature whose
  // own table holds A.
  void MakePart() {
    first_ = GetCurWG();
    int16_t index = 0;
    second_ = NewWorkgroup(&index);
    ASSERT_GT(second_, 0);
    ASSERT_TRUE(SetCurWG(second_));
    line2_ = Geo(NewLine(5), second_);
    ASSERT_EQ(UATR::SetGeosAttrs(line2_, {Real(kA, 2)}, false, false, false), 0);
    // The first workgroup stays current from here on; the current-workgroup filter and the
    // deselection test count on that.
    ASSERT_TRUE(SetCurWG(first_));
    line1_ = Geo(NewLine(0), first_);
    // The one value that is not 2, so a search by value for 2 finds the other four carriers and
    // leaves this line out.
    ASSERT_EQ(UATR::SetGeosAttrs(line1_, {Real(kA, 1)}, false, false, false), 0);
    plain_ = AddBlock("plain");
    stashed_ = AddBlock("stashed");
    GetSolidRecPtr(stashed_)->stashed = 1;
    ASSERT_EQ(UATR::SetGeosAttrs(FaceOf(plain_), {Real(kA, 2)}, false, false, false), 0);
    ASSERT_EQ(UATR::SetGeosAttrs(FaceOf(stashed_), {Real(kA, 2)}, false, false, false), 0);
    ASSERT_EQ(GetFeatureColorState().CreateFeature("f", 0, nullptr, &feature_), 0);
    UATR::Geos f;
    f.owner = feature_;
    f.kind = UATR::GEOS_FEATURE;
    // A feature keeps the attribute in its own table, and that change is reported as -1, where
    // lines and faces give 0.
    ASSERT_EQ(UATR::SetGeosAttrs(f, {Real(kA, 2)}, false, false, false), -1) << "the feature's table changed";
  }

  static constexpr const char* kA = ":Attr-Real:1";
  int16_t first_ = -1, second_ = -1;
  int32_t plain_ = 0, stashed_ = 0, feature_ = 0;
  UATR::Geos line1_, line2_;
};

}  // namespace

TEST_F(AttrScanTest, FilterFlagsChooseWorkgroupsSolidsAndFeatures) {
  MakePart();
  const Thing l1{UATR::GEOS_GEOMETRY, first_}, l2{UATR::GEOS_GEOMETRY, second_};
  const Thing f1{UATR::GEOS_FACE, plain_}, f2{UATR::GEOS_FACE, stashed_}, ft{UATR::GEOS_FEATURE, feature_};
  using namespace UATR;
  // Without GLF_RESTRICT each kind is searched. With it nothing is, until a further flag lets in
  // workgroups, a group of solids or the features, so a row's expected set names just what its
  // flags add. GLF_ALL_WGS wins over GLF_CURRENT_WG.
  struct Case {
    const char* what;
    int32_t flags;
    std::set<int32_t> workgroups;
    std::multiset<Thing> expected;
  } cases[] = {
      {"every thing carrying A", GLF_HAS_ATTRS, {}, {l1, l2, f1, f2, ft}},
      {"restrict alone", GLF_HAS_ATTRS | GLF_RESTRICT, {}, {}},
      {"current workgroup", GLF_HAS_ATTRS | GLF_RESTRICT | GLF_CURRENT_WG, {}, {l1}},
      {"listed workgroup", GLF_HAS_ATTRS | GLF_RESTRICT | GLF_LISTED_WGS, {second_}, {l2}},
      {"all workgroups cancel the skip", GLF_HAS_ATTRS | GLF_RESTRICT | GLF_CURRENT_WG | GLF_ALL_WGS, {}, {l1, l2}},
      {"plain solids", GLF_HAS_ATTRS | GLF_RESTRICT | GLF_PLAIN_SOLIDS, {}, {f1}},
      {"all stashed", GLF_HAS_ATTRS | GLF_RESTRICT | GLF_ALL_STASHED, {}, {f2}},
      {"stash bracket, no stash ids", GLF_HAS_ATTRS | GLF_RESTRICT | GLF_STASH_BRACKET, {}, {}},
      {"features", GLF_HAS_ATTRS | GLF_RESTRICT | GLF_FEATURES, {}, {ft}},
      {"match value, one entry", GLF_HAS_ATTRS | GLF_MATCH_VALUE, {}, {l2, f1, f2, ft}},
  };
  for (const Case& c : cases) {
    GeoListFilter filter;
    filter.flags = c.flags;
    filter.workgroups = c.workgroups;
    EXPECT_EQ(Things(GetGeoss(filter, {Real(kA, 2)})), c.expected) << c.what;
    EXPECT_EQ(GetCurWG(), first_) << c.what << ": the current workgroup comes back";
  }
  // Two entries: the value test is off, as with the presence test alone.
  GeoListFilter two;
  two.flags = GLF_HAS_ATTRS | GLF_MATCH_VALUE;
  EXPECT_EQ(Things(GetGeoss(two, {Real(kA, 2), Real(":Attr-Real:7", 0)})), (std::multiset<Thing>{l1, l2, f1, f2, ft}));
  // A key without a definition in the part: no geometry and no solid, but the feature holding it.
  GeoListFilter has;
  UATR::Attr other = Real(":Attr-Real:9", 0);
  ASSERT_EQ(AddAttrsToFeature(feature_, {other}, false, false, false), -1);
  EXPECT_EQ(Things(GetGeoss(has, {other})), (std::multiset<Thing>{ft}));
}

TEST_F(AttrScanTest, EmptyTablesAndTheNarrowingForm) {
  MakePart();
  UATR::GeoListFilter filter;
  EXPECT_TRUE(UATR::GetGeoss(filter, {}).empty()) << "with the presence test and no key nothing is scanned";
  // None of the things has the value 0, so all five are found by key alone: two lines, two faces
  // and the feature.
  const UATR::GeosTable all = UATR::GetGeoss(filter, {Real(kA, 0)});
  ASSERT_EQ(all.size(), 5u);
  // Given a table instead of a filter, GetGeoss narrows that table. No key, or a key that nothing
  // in it carries, leaves nothing.
  EXPECT_TRUE(UATR::GetGeoss(all, {}).empty());
  EXPECT_TRUE(UATR::GetGeoss(all, {Real(":Attr-Real:3", 0)}).empty());
  const UATR::GeosTable again = UATR::GetGeoss(all, {Real(kA, 0)});
  ASSERT_EQ(again.size(), all.size());
  for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(again[i].id, all[i].id) << "input order";
}

TEST_F(AttrScanTest, FlagsZeroListsEveryEntityAndMarksEveryFaceAndEdge) {
  MakePart();
  UATR::GeoListFilter filter;
  // Zero turns off the presence test as well, so an empty key table no longer means an empty
  // result.
  filter.flags = 0;
  const UATR::GeosTable t = UATR::GetGeoss(filter, {});
  std::map<int32_t, int> byKind;
  for (const UATR::Geos& g : t) ++byKind[g.kind];
  // Two lines; per block one body, six faces and twelve edges; no feature.
  EXPECT_EQ(byKind, (std::map<int32_t, int>{{UATR::GEOS_GEOMETRY, 2}, {UATR::GEOS_BODY, 2}, {UATR::GEOS_FACE, 12},
                                             {UATR::GEOS_EDGE, 24}}));
  for (int32_t solid : {plain_, stashed_}) {
    const CBiBody body(GetSolidBiId(solid));
    for (CBiTopology top = body.first_topology(); top.is(); top = top.next()) {
      for (CBiFace f = top.first_face(); f.is(); f = f.next()) EXPECT_TRUE(GetAttrMark(f, nullptr));
      for (CBiEdge e = top.first_edge(); e.is(); e = e.next()) EXPECT_TRUE(GetAttrMark(e, nullptr));
    }
  }
}

TEST_F(AttrScanTest, DeletedSolidsAndLinesAreSkipped) {
  MakePart();
  // Both things still carry A, so their deleted state alone has to keep them out.
  SetSolidStatus(plain_, 2);
  MarkGeoDeleted(UnpackGeoId(int32_t(line1_.id)));
  UATR::GeoListFilter filter;
  const UATR::GeosTable t = UATR::GetGeoss(filter, {Real(kA, 0)});
  EXPECT_EQ(Things(t), (std::multiset<Thing>{{UATR::GEOS_GEOMETRY, second_}, {UATR::GEOS_FACE, stashed_},
                                             {UATR::GEOS_FEATURE, feature_}}));
}

namespace {
uint32_t gTick = 0;
int gPollsLeft = 0;
// Each reading moves the clock by 100, well past the 20 ticks a progress object waits between
// polls, so each step asks StopAfter.
uint32_t StepTicks() { return gTick += 100; }
// Lets gPollsLeft polls pass and stops on the next: from 2 it goes to 1, 0 and -1, so the third
// step is the one that stops.
bool StopAfter(int16_t) { return --gPollsLeft < 0; }
}  // namespace

TEST_F(AttrScanTest, AStopKeepsWhatWasGathered) {
  MakePart();
  // This fixture does not look after the interrupt mode or the hooks, so the test puts both back
  // itself, before the checks.
  const int32_t savedMode = SetInterruptMode(1);
  UATR::SetProgressPollHooks({StepTicks, StopAfter});
  // Steps: one per workgroup, then one per solid: the stop at the plain block's step keeps the
  // two lines only, and no solid or feature phase runs after it.
  gPollsLeft = 2;
  UATR::GeoListFilter filter;
  const UATR::GeosTable t = UATR::GetGeoss(filter, {Real(kA, 0)});
  UATR::SetProgressPollHooks({});
  SetInterruptMode(savedMode);
  EXPECT_EQ(Things(t), (std::multiset<Thing>{{UATR::GEOS_GEOMETRY, first_}, {UATR::GEOS_GEOMETRY, second_}}));
  EXPECT_EQ(GetCurWG(), first_);
  UATR::Geos line = line1_;
  EXPECT_EQ(UATR::GetGeosAttrs(line).size(), 1u) << "the part is as it was";
}

TEST_F(AttrScanTest, SelectedThingsAndTheirAttributesInKeyOrder) {
  MakePart();
  ASSERT_EQ(UATR::SetGeosAttrs(line1_, {Real(":Attr-Real:10", 3)}, false, false, false), 0);
  ASSERT_EQ(UATR::AddAttr(Real(kA, 0)), 0);
  ASSERT_EQ(UATR::AddAttr(Real(":Attr-Real:10", 0)), 0);
  std::set<unsigned> visited;
  UATR::SelectGeos(line1_, true, visited, false, true, false);
  UATR::SelectGeos(FaceOf(plain_), true, visited, false, true, false);
  EXPECT_TRUE(GetGeoSelectList().Contains(UnpackGeoId(int32_t(line1_.id))));
  const UATR::GeosTable sel = UATR::GetSelectedGeoss();
  // Selecting a face brings its body into the selection as well, so two calls give three records.
  EXPECT_EQ(Things(sel), (std::multiset<Thing>{{UATR::GEOS_BODY, plain_}, {UATR::GEOS_FACE, plain_},
                                               {UATR::GEOS_GEOMETRY, first_}}));
  const UATR::AttrTable attrs = UATR::GetSelectedAttrs();
  ASSERT_EQ(attrs.size(), 2u);
  EXPECT_EQ(attrs[0].key, kA) << "a shorter key before a longer one with the same beginning";
  EXPECT_EQ(attrs[1].key, ":Attr-Real:10");
  // The face holds 2 for this key and the line holds 1. The line's record comes after the face's,
  // so 1 is what remains.
  EXPECT_EQ(attrs[0].GetReal(), 1.0) << "the later record's value replaces the earlier one's";

  // Deselecting: the line and the face leave the selection.
  UATR::SelectGeos(line1_, false, visited, false, true, false);
  UATR::SelectGeos(FaceOf(plain_), false, visited, false, true, false);
  EXPECT_EQ(GetGeoSelectList().Count(), 0);
  EXPECT_EQ(GetSolidSelectList().Count(kSolidListFace), 0);
}

TEST_F(AttrScanTest, DeselectingAnotherWorkgroupsGeometryDoesNothing) {
  MakePart();
  ASSERT_TRUE(SetCurWG(second_));
  GetGeoSelectList().Add(UnpackGeoId(int32_t(line2_.id)), false);
  ASSERT_TRUE(SetCurWG(first_));
  GetGeoSelectList().Add(UnpackGeoId(int32_t(line1_.id)), false);
  std::set<unsigned> visited;
  UATR::Geos other = line2_;
  other.id = line1_.id;  // the same packed id, but the other workgroup's
  UATR::SelectGeos(other, false, visited, false, true, false);
  EXPECT_TRUE(GetGeoSelectList().Contains(UnpackGeoId(int32_t(line1_.id))));
}

TEST_F(AttrScanTest, AFeatureReachingItselfSelectsEachThingOnce) {
  MakePart();
  FeatureColorState& s = GetFeatureColorState();
  const UATR::Attr f = s.FindFeatureAttr(feature_);
  // The line carries the feature's own attribute, which is how selecting the feature reaches it.
  ASSERT_EQ(UATR::SetGeosAttrs(line1_, {f}, false, false, false), 0);
  // The feature's own table holds the feature: its scan lists the feature again.
  ASSERT_EQ(UATR::AddAttrsToFeature(feature_, {f}, false, false, false), -1);
  UATR::Geos g;
  g.owner = feature_;
  g.kind = UATR::GEOS_FEATURE;
  std::set<unsigned> visited;
  // The scan for the feature finds the line and, through the feature's table, the feature again.
  // Its number in visited stops the second entry; without that the selection would keep going
  // round.
  UATR::SelectGeos(g, true, visited, false, true, false);
  EXPECT_EQ(visited, (std::set<unsigned>{unsigned(feature_)}));
  EXPECT_EQ(GetGeoSelectList().Count(), 1);
  EXPECT_TRUE(GetGeoSelectList().Contains(UnpackGeoId(int32_t(line1_.id))));
}

TEST_F(AttrScanTest, RemovalByScope) {
  // A row's single bit strips one kind and spares the other two; -1 has every bit set and strips
  // all three.
  struct Case {
    int32_t scope;
    bool lineKeeps, faceKeeps, featureKeeps;
  } cases[] = {
      {0x10000, false, true, true}, {0x20000, true, false, true}, {0x40000, true, true, false}, {-1, false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scope);
    MakePart();  // a fresh set of things each time
    UATR::Geos face = FaceOf(plain_);
    UATR::Geos f;
    f.owner = feature_;
    f.kind = UATR::GEOS_FEATURE;
    // Removal goes by key: none of the things has the value 0, and they lose A all the same.
    ASSERT_EQ(UATR::RemoveAttrsFromGeos({Real(kA, 0)}, c.scope), 0);
    const FeatureColorState& s = GetFeatureColorState();
    // A is the feature's one attribute, so removing it empties the table, and the entry under the
    // feature's key has to go as well.
    EXPECT_EQ(s.namedTables.count(s.FindFeatureAttr(feature_).key) == 1, c.featureKeeps) << "a table left empty goes";
    EXPECT_EQ(UATR::GetGeosAttrs(line1_).size() == 1, c.lineKeeps);
    EXPECT_EQ(UATR::GetGeosAttrs(line2_).size() == 1, c.lineKeeps) << "every workgroup";
    EXPECT_EQ(UATR::GetGeosAttrs(face).size() == 1, c.faceKeeps);
    EXPECT_EQ(UATR::GetGeosAttrs(f).size() == 1, c.featureKeeps);
  }
}

TEST_F(AttrScanTest, FirstSolidCarryingAttributes) {
  MakePart();
  int32_t solid = -7;
  UATR::AttrTable t = {Real(kA, 0)};
  EXPECT_EQ(UATR::GetFirstSolRefFromAttrs(t, &solid), 0);
  EXPECT_EQ(solid, plain_);
  UATR::AttrTable onlyLines = {Real(":Attr-Real:5", 0)};
  ASSERT_EQ(UATR::SetGeosAttrs(line1_, onlyLines, false, false, false), 0);
  solid = -7;
  EXPECT_EQ(UATR::GetFirstSolRefFromAttrs(onlyLines, &solid), -1);
  EXPECT_EQ(solid, -7);
}

TEST_F(AttrScanTest, WorkgroupIdsByType) {
  MakePart();
  const GeoRef extra = NewLine(9);
  std::vector<int32_t> ids;
  ListWGGeoIds(ids, first_, kGeoLine);
  EXPECT_EQ(ids, (std::vector<int32_t>{int32_t(line1_.id), PackGeoId(extra)}));
  MarkGeoDeleted(extra);
  // The vector still holds two ids here, and the call has to replace them, not add to them.
  ListWGGeoIds(ids, first_, kGeoLine);
  EXPECT_EQ(ids, (std::vector<int32_t>{int32_t(line1_.id)}));
  for (int32_t type : {-1, 3, 13}) {
    // The vector enters the loop with one entry, so a type that lists nothing has to clear it and
    // not just return.
    ListWGGeoIds(ids, first_, type);
    EXPECT_TRUE(ids.empty()) << type;
  }
}
