// Feature groups: the key order, hole grouping through a hole-module double, attribute grouping
// through a user-attribute double, the values written into processes, the coordinate systems
// made current and what the context restores.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include "document/op_info.h"
#include "document/op_info_setters.h"
#include "document/opcreate/creation_state.h"
#include "document/opcreate/feature_groups.h"
#include "document/process_groups.h"
#include "document/processes.h"
#include "geometry/coord_systems.h"
#include "geometry/select_list.h"
#include "pathdata/tests/shape_test_support.h"

namespace {

// ---- Key order ----------------------------------------------------------------------------------

GroupKey Reals(std::initializer_list<std::pair<const std::u16string, double>> r) {
  // Sets the reals only; the integers and the order keep their defaults, so a comparison of two
  // such keys rests on the reals.
  GroupKey k;
  k.reals = r;
  return k;
}

// Keys that are equivalent under GroupKeyLess put their features in one group, so what the
// comparison ignores matters as much as what it reads.
TEST(GroupKeys, OnlyTheFirstFourRealsAndTheLastIntegerTellKeysApart) {
  struct Case {
    const char* what;
    GroupKey a, b;
    bool same;
  };
  // The three keys share their names. A and B differ in "a" (1 against 2) but agree in the last
  // name "b", so they count as the same; C has 6 there instead of 5 and stands apart.
  GroupKey intA, intB, intC;
  intA.integers = {{u"a", 1}, {u"b", 5}};
  intB.integers = {{u"a", 2}, {u"b", 5}};  // differs before the last name only
  intC.integers = {{u"a", 1}, {u"b", 6}};
  GroupKey ordered = Reals({{u"a", 1}});
  // The order separates keys whose values are all equal.
  ordered.order = 3;
  const std::vector<Case> cases = {
      {"equal reals", Reals({{u"a", 1}, {u"b", 2}}), Reals({{u"a", 1}, {u"b", 2}}), true},
      {"one real differs", Reals({{u"a", 1}, {u"b", 2}}), Reals({{u"a", 1}, {u"b", 3}}), false},
      {"fifth real differs",
       Reals({{u"a", 1}, {u"b", 2}, {u"c", 3}, {u"d", 4}, {u"e", 5}}),
       Reals({{u"a", 1}, {u"b", 2}, {u"c", 3}, {u"d", 4}, {u"e", 9}}), true},
      {"more reals", Reals({{u"a", 1}}), Reals({{u"a", 1}, {u"b", 1}}), false},
      {"integer before the last", intA, intB, true},
      {"last integer", intA, intC, false},
      {"order", Reals({{u"a", 1}}), ordered, false},
  };
  for (const Case& c : cases) {
    // Two keys are the same when neither precedes the other, which is how an ordered container
    // judges equality.
    const bool same = !GroupKeyLess(c.a, c.b) && !GroupKeyLess(c.b, c.a);
    EXPECT_EQ(same, c.same) << c.what;
    // A strict order: never both ways.
    EXPECT_FALSE(GroupKeyLess(c.a, c.b) && GroupKeyLess(c.b, c.a)) << c.what;
  }
  // Fewer reals precede regardless of values; then fewer integers.
  EXPECT_TRUE(GroupKeyLess(Reals({{u"a", 100}}), Reals({{u"a", 1}, {u"b", 1}})));
  // The empty key has no integers and intA has two, so the count decides before a value is read.
  EXPECT_TRUE(GroupKeyLess(GroupKey{}, intA));
}

TEST(GroupKeys, AttributeValuesOfEveryStoredWidth) {
  // Copies the raw bytes of a variable, so the stored value has the width and byte order of the
  // machine's own type.
  auto bytes = [](const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    return std::vector<uint8_t>(b, b + n);
  };
  const float f = 2.5f;
  const double d = -7.25;
  const int16_t s = -300;
  const int64_t l = 123456;
  // Only the value bytes change in this test; the number of bytes tells the readers how to decode
  // them.
  UserAttr a;
  a.value = bytes(&f, 4);
  EXPECT_DOUBLE_EQ(AttrRealValue(a), 2.5);
  a.value = bytes(&d, 8);
  EXPECT_DOUBLE_EQ(AttrRealValue(a), -7.25);
  // Three bytes are no stored width, and both readers answer 0 instead of failing.
  a.value = {1, 2, 3};
  EXPECT_DOUBLE_EQ(AttrRealValue(a), 0.0);
  EXPECT_EQ(AttrIntValue(a), 0);
  // Short integers are sign-extended: the two bytes of -300 must not come back as 65236.
  a.value = bytes(&s, 2);
  EXPECT_EQ(AttrIntValue(a), -300);
  a.value = bytes(&l, 8);
  EXPECT_EQ(AttrIntValue(a), 123456);
  // A single byte is signed too, so 0xFF is -1 and not 255.
  a.value = {0xFF};
  EXPECT_EQ(AttrIntValue(a), -1);
  // Packing and unpacking must stay inverse, since features carry their geometry in packed form.
  EXPECT_EQ(PackGeoRef(GeoRef{7, kGeoHole}), 146);
  EXPECT_EQ(UnpackGeoRef(146), (GeoRef{7, kGeoHole}));
}

// ---- Doubles of the hole module and the user-attribute service ---------------------------------

std::map<int32_t, int16_t> gHoleCS;  // hole index → CS; missing: the module fails
// False stands for a hole module that cannot be loaded.
bool gBoreFinder = true;
// The hooks copy these lists out when they are called, so a test fills them before it builds its
// context.
std::vector<UserAttrFeature> gFeatures;
std::vector<UserAttr> gGlobals;

// Writes eight bytes, the width that AttrRealValue reads as a double.
UserAttr RealAttr(const std::string& name, double v) {
  UserAttr a;
  a.name = name;
  a.type = 4;
  a.value.resize(8);
  std::memcpy(a.value.data(), &v, 8);
  return a;
}
// Writes four bytes. Coordinate system numbers are handed over in this form.
UserAttr IntAttr(const std::string& name, int32_t v) {
  UserAttr a;
  a.name = name;
  a.type = 3;
  a.value.resize(4);
  std::memcpy(a.value.data(), &v, 4);
  return a;
}
// Each char is widened on its own, which is right for ASCII names only; the names used in these
// tests are ASCII.
UserAttr Global(const std::string& name) {
  UserAttr g;
  g.name = name;
  g.wideName = std::u16string(name.begin(), name.end());
  return g;
}

// Replaces the hole module and the attribute service with the doubles above and gives each test an
// empty process list, an empty selection and two extra coordinate systems. These are process-wide,
// so TearDown has to undo them.
class FeatureGroups : public shapetest::ShapeGeoTest {
 protected:
  void SetUp() override {
    shapetest::ShapeGeoTest::SetUp();
    // A failed ASSERT in the base SetUp leaves only that function, so the failure has to be
    // checked here before its shape data is used.
    if (HasFatalFailure()) return;
    gHoleCS.clear();
    gBoreFinder = true;
    gFeatures.clear();
    gGlobals.clear();
    FeatureGroupHooks h;
    h.loadBoreFinder = [] { return gBoreFinder; };
    // On failure the hook returns -1 and leaves *cs untouched; a caller may read *cs only after a
    // 0.
    h.createHoleFeatureCS = [](int32_t hole, int16_t* cs) -> int32_t {
      auto it = gHoleCS.find(hole);
      if (it == gHoleCS.end()) return -1;
      *cs = it->second;
      return 0;
    };
    h.selectedFeatures = [](std::vector<UserAttrFeature>* out) { *out = gFeatures; };
    h.globalAttrs = [](std::vector<UserAttr>* out) { *out = gGlobals; };
    SetFeatureGroupHooks(h);
    InitProcessList();
    GetGeoSelectList().Clear(false);
    SetCurrentCreationIndex(-1);
    // Both systems come from the same matrix, so the tests tell them apart by number and not by
    // position.
    trMatrix m;
    c1_ = NewCSFromMatrix(m, 1, "C1");
    c2_ = NewCSFromMatrix(m, 1, "C2");
    ASSERT_GT(c1_, 0);
    ASSERT_GT(c2_, 0);
  }
  void TearDown() override {
    // The doubles are removed first and the base fixture is torn down last, the reverse of SetUp.
    SetFeatureGroupHooks({});
    GetGeoSelectList().Clear(false);
    SetCurrentCreationIndex(-1);
    DisposeProcessList();
    DisposeProcessGroups();
    shapetest::ShapeGeoTest::TearDown();
  }

  // A complete mill process of the kind with its bindings (source, name) and fields.
  static void Process(int16_t n, int32_t kind, std::map<int, std::pair<int32_t, std::u16string>> b,
                      std::map<int32_t, double> doubles = {}, double base = 0) {
    trOpInfo info;
    // The record starts as zeros, so a field that a test does not set reads as 0 and not as
    // leftover memory.
    std::memset(info.bytes, 0, sizeof info.bytes);
    // The type and kind go in first because the offset of the binding block is worked out from the
    // record itself.
    info.setMachineType(0);
    info.setKind(kind);
    for (auto& [binding, v] : b) {
      OpInfoMill::SetBindingSource(info, binding, v.first);
      OpInfoMill::SetBindingName(info, binding, v.second);
    }
    // The base lies 25 bytes into the binding block. The depth test below adds it to the value it
    // expects at +49.
    info.set(OpInfoField<double>{OpInfoMill::FeatureBindingOffset(info) + 25}, base);
    // The explicit fields are written last, so a test can override what was set above by its byte
    // offset.
    for (auto [off, v] : doubles) info.set(OpInfoField<double>{off}, v);
    NewProcessSlot(n);
    SetProcessStatus(n, 2);
    SetProcessTool(n, 3);
    SetProcessOpInfo(n, info);
  }
  // Fetches the record from the process list again, so the tests see what was stored there and not
  // a local copy.
  static double Field(int16_t p, int32_t off) {
    trOpInfo info;
    GetProcessOpInfo(&info, p);
    return info.get(OpInfoField<double>{off});
  }
  // The holes are added in the order given, and hole grouping depends on that order.
  void SelectHoles(std::initializer_list<int32_t> holes) {
    for (int32_t h : holes) GetGeoSelectList().Add(GeoRef{h, kGeoHole}, false);
  }

  int16_t c1_ = 0, c2_ = 0;
};

// ---- Hole mode ----------------------------------------------------------------------------------

TEST_F(FeatureGroups, HolesWithTheSameCSGroupOnlyWhenTheyFollowEachOther) {
  // Binding 5 with source 4 makes the process take its coordinate system from the hole features,
  // as hole mode requires.
  Process(1, 0, {{5, {4, u""}}});
  gHoleCS = {{1, c1_}, {2, c2_}, {3, c1_}, {4, c1_}};
  SelectHoles({1, 2, 3, 4});
  // The point is selected as well but adds no group: the count below is that of the hole runs
  // alone.
  const GeoRef point = Point({1, 2, 0});
  GetGeoSelectList().Add(point, false);
  FeatureGroupContext ctx({1}, GetGeoSelectList(), true);
  // c1, c2, c1 c1: the third joins the fourth but not the first.
  EXPECT_EQ(ctx.GroupCount(), 3);

  // Each group makes its CS current once, through the first process that binds it.
  SetCurOpCS(uint16_t(cs_));
  // Both current systems start at a third one, so the switch to c2_ is visible in each.
  SetCurPathCS(uint16_t(cs_));
  GroupSelection gs;
  // Filling a selection also makes the group number the current creation index, so group 1 gives
  // index 1.
  ASSERT_EQ(ctx.FillGroupSelection(1, gs), 0);
  EXPECT_EQ(GetCurrentCreationIndex(), 1);
  // In hole mode -3 comes back although the coordinate system has been made current, so this
  // result does not mean that nothing happened.
  EXPECT_EQ(ctx.ApplyGroupToProcess(1, 1), -3);
  EXPECT_EQ(GetCurOpCS(), uint16_t(c2_));
  EXPECT_EQ(GetCurPathCS(), uint16_t(c2_));
  // Set back by hand, so that an unwanted second switch to c2_ would show in the next check.
  SetCurOpCS(uint16_t(cs_));
  EXPECT_EQ(ctx.ApplyGroupToProcess(1, 1), -3);
  EXPECT_EQ(GetCurOpCS(), uint16_t(cs_)) << "the second process of the group leaves the CS";

  GroupSelection none;
  // Groups run from 0 to GroupCount() - 1. With three groups, 3 is the first number outside, and
  // both calls refuse it.
  EXPECT_EQ(ctx.FillGroupSelection(3, none), -1);
  EXPECT_EQ(ctx.ApplyGroupToProcess(3, 1), -1);
}

TEST_F(FeatureGroups, HoleModeFindsNoGroupsWhenItCannot) {
  // Each row breaks one condition of hole mode and leaves the others as they should be.
  struct Case {
    const char* what;
    bool finder;
    bool secondDisagrees;
    bool holesSelected;
    bool moduleFails;
  };
  const Case cases[] = {
      {"no hole module", false, false, true, false},
      {"processes disagree", true, true, true, false},
      {"no points, circles or holes", true, false, false, false},
      {"hole CS not made", true, false, true, true},
  };
  for (const Case& c : cases) {
    InitProcessList();
    GetGeoSelectList().Clear(false);
    gBoreFinder = c.finder;
    Process(1, 0, {{5, {4, u""}}});
    // Process 1 takes its system from the holes. In the disagreeing row process 2 has source 0
    // instead of 4, and one such process is enough to leave no groups.
    Process(2, 0, {{5, {c.secondDisagrees ? 0 : 4, u""}}});
    gHoleCS.clear();
    if (!c.moduleFails) gHoleCS = {{1, c1_}};
    // A line stands in for the holes, so the selection is not empty but offers nothing to take a
    // hole system from.
    if (c.holesSelected) SelectHoles({1});
    else GetGeoSelectList().Add(Line(Point({0, 0, 0}), Point({1, 0, 0})), false);
    FeatureGroupContext ctx({1, 2}, GetGeoSelectList(), true);
    EXPECT_EQ(ctx.GroupCount(), 0) << c.what;
  }
  // Built over no processes, the context reads nothing and has no groups.
  SelectHoles({1});
  // The last row left the module failing, so the hole gets its system again; the missing processes
  // are then the only reason for having no groups.
  gHoleCS = {{1, c1_}};
  FeatureGroupContext empty({}, GetGeoSelectList(), true);
  EXPECT_EQ(empty.GroupCount(), 0);
}

TEST_F(FeatureGroups, TheContextRestoresTheCSsAndTheItemIndex) {
  Process(1, 0, {{5, {4, u""}}});
  gHoleCS = {{1, c2_}};
  SelectHoles({1});
  SetCurOpCS(uint16_t(cs_));
  // The two systems start out different, so a restore that mixed them up would be noticed.
  SetCurPathCS(uint16_t(c1_));
  {
    // The context lives only in this block. Its destructor puts the systems and the index back, so
    // they are checked inside the block and again after it.
    FeatureGroupContext ctx({1}, GetGeoSelectList(), true);
    GroupSelection gs;
    ASSERT_EQ(ctx.FillGroupSelection(0, gs), 0);
    ctx.ApplyGroupToProcess(0, 1);
    EXPECT_EQ(GetCurOpCS(), uint16_t(c2_));
    EXPECT_EQ(GetCurrentCreationIndex(), 0);
  }
  EXPECT_EQ(GetCurOpCS(), uint16_t(cs_));
  EXPECT_EQ(GetCurPathCS(), uint16_t(c1_));
  EXPECT_EQ(GetCurrentCreationIndex(), -1);
}

// ---- Attribute mode -----------------------------------------------------------------------------

UserAttrFeature Feature(int32_t id, std::vector<UserAttr> attrs, std::vector<GeoRef> geos = {}) {
  UserAttrFeature f;
  f.id = id;
  f.attrs = std::move(attrs);
  // The geometry is stored packed, as a feature of the attribute service carries it.
  for (const GeoRef& g : geos) f.geos.push_back(UserAttrGeo{0, PackGeoRef(g), kAttrGeo2D, 0});
  return f;
}

TEST_F(FeatureGroups, FeaturesDifferingOnlyInAnAttributeNoProcessBindsShareAGroup) {
  for (const char* n : {"a", "b", "c", "d", "e"}) gGlobals.push_back(Global(n));
  // Takes e before a; the other three values are the same for every feature.
  auto attrs = [](double e, double a) {
    return std::vector<UserAttr>{RealAttr("a", a), RealAttr("b", 2), RealAttr("c", 3),
                                 RealAttr("d", 4), RealAttr("e", e)};
  };
  // By a, b, c and d, features 1 and 2 both read 1, 2, 3, 4 and feature 3 reads 9, 2, 3, 4, which
  // makes two groups. The differing e also sorts fifth, past the four reals that GroupKeyLess
  // compares.
  gFeatures = {Feature(1, attrs(5, 1)), Feature(2, attrs(6, 1)), Feature(3, attrs(5, 9))};
  // The process binds four of the five names; "e" is carried by every feature but bound by none.
  Process(1, 1, {{1, {3, u"a"}}, {2, {3, u"b"}}, {3, {2, u"c"}}, {4, {2, u"d"}}});
  FeatureGroupContext ctx({1}, GetGeoSelectList(), false);
  // A name is common when every feature carries it, whether or not a process binds it, so "e" is
  // listed too.
  EXPECT_EQ(ctx.CommonNames(), (std::vector<std::u16string>{u"a", u"b", u"c", u"d", u"e"}));
  EXPECT_EQ(ctx.GroupCount(), 2);

  // Group 0 (features 1 and 2) writes its values into the process record.
  GroupSelection gs;
  ASSERT_EQ(ctx.FillGroupSelection(0, gs), 0);
  EXPECT_EQ(ctx.ApplyGroupToProcess(0, 1), 0);
  // Bindings 1 to 4 land at +49, +57, +402 and +410, so the values of a to d can be followed into
  // the record one by one.
  EXPECT_DOUBLE_EQ(Field(1, 49), 1);
  EXPECT_DOUBLE_EQ(Field(1, 57), 2);
  EXPECT_DOUBLE_EQ(Field(1, 402), 3);
  EXPECT_DOUBLE_EQ(Field(1, 410), 4);
  ASSERT_EQ(ctx.FillGroupSelection(1, gs), 0);
  // Applying the next group to the same process overwrites the values of the last one: +49 goes
  // from 1 to 9.
  EXPECT_EQ(ctx.ApplyGroupToProcess(1, 1), 0);
  EXPECT_DOUBLE_EQ(Field(1, 49), 9);
}

TEST_F(FeatureGroups, TheDepthBindingAddsTheBaseToTheRecordsOwnTop) {
  gGlobals = {Global("d"), Global("t")};
  // The attribute d is bound in both cases, so one group exists even when t is not read.
  gFeatures = {Feature(1, {RealAttr("d", -2), RealAttr("t", 7)})};
  struct Case {
    int32_t source4;
    double want49;
  };
  // Binding 4 by the attribute: base + its value; else base + the record's own +410.
  for (Case c : {Case{2, 1.5 + 7}, Case{1, 1.5 + 0.25}}) {
    // Applying a group changes the stored record, so each case starts with a fresh process.
    InitProcessList();
    // With source 2, binding 4 reads t and +49 becomes 1.5 + 7 = 8.5. With source 1 it keeps the
    // record's 0.25 and +49 becomes 1.75.
    Process(1, 1, {{1, {2, u""}}, {2, {3, u"d"}}, {4, {c.source4, u"t"}}}, {{410, 0.25}}, 1.5);
    FeatureGroupContext ctx({1}, GetGeoSelectList(), false);
    ASSERT_EQ(ctx.GroupCount(), 1);
    GroupSelection gs;
    ASSERT_EQ(ctx.FillGroupSelection(0, gs), 0);
    ASSERT_EQ(ctx.ApplyGroupToProcess(0, 1), 0);
    EXPECT_DOUBLE_EQ(Field(1, 49), c.want49) << "source " << c.source4;
  }
}

TEST_F(FeatureGroups, OnlyTheFirstProcessOfAGroupMakesItsCSCurrent) {
  gGlobals = {Global("cs")};
  // The two integers differ, so each feature has its own group; 9999 is a number that no
  // coordinate system has.
  gFeatures = {Feature(1, {IntAttr("cs", c1_)}), Feature(2, {IntAttr("cs", 9999)})};
  Process(1, 1, {{5, {2, u"cs"}}});
  Process(2, 1, {{5, {2, u"cs"}}});
  FeatureGroupContext ctx({1, 2}, GetGeoSelectList(), false);
  ASSERT_EQ(ctx.GroupCount(), 2);
  SetCurOpCS(uint16_t(cs_));
  GroupSelection gs;
  ASSERT_EQ(ctx.FillGroupSelection(0, gs), 0);
  EXPECT_EQ(ctx.ApplyGroupToProcess(0, 1), 0);
  EXPECT_EQ(GetCurOpCS(), uint16_t(c1_));
  // Process 2 belongs to the same group, which has already made its system current, so the value
  // set here must stay.
  SetCurOpCS(uint16_t(cs_));
  EXPECT_EQ(ctx.ApplyGroupToProcess(0, 2), 0);
  EXPECT_EQ(GetCurOpCS(), uint16_t(cs_));
  // A CS value that names no coordinate system stores nothing.
  Process(3, 1, {{5, {2, u"cs"}}, {3, {2, u"cs"}}}, {{402, 4.5}});
  // Binding 3 is bound to the same attribute, yet +402 keeps 4.5: the system is checked before any
  // value is written, so a refused group leaves no half-filled record.
  EXPECT_EQ(ctx.ApplyGroupToProcess(1, 3), -2);
  EXPECT_DOUBLE_EQ(Field(3, 402), 4.5);
}

TEST_F(FeatureGroups, NoCommonNamesMeansNoGroupsUnlessEachFeatureGetsItsOwn) {
  // Feature 1 carries only "a" and feature 2 only "b", so no name is common to both.
  gGlobals = {Global("a"), Global("b")};
  const GeoRef l1 = Line(Point({0, 0, 0}), Point({1, 0, 0}));
  const GeoRef l2 = Line(Point({0, 1, 0}), Point({1, 1, 0}));
  const GeoRef loose = Line(Point({0, 5, 0}), Point({1, 5, 0}));
  for (GeoRef r : {l1, l2, loose}) GetGeoSelectList().Add(r, false);
  gFeatures = {Feature(1, {RealAttr("a", 1)}, {l1}), Feature(2, {RealAttr("b", 1)}, {l2})};

  // With no bindings at all, nothing asks for a group per feature and the missing common names
  // decide.
  Process(1, 1, {});
  {
    FeatureGroupContext ctx({1}, GetGeoSelectList(), false);
    EXPECT_TRUE(ctx.CommonNames().empty());
    EXPECT_EQ(ctx.GroupCount(), 0);
  }
  // One group per feature (binding 3 by source 3), plus the rest group carrying what no feature
  // claimed; the rest group writes nothing into a process.
  Process(1, 1, {{3, {3, u""}}}, {{402, 2.0}});
  FeatureGroupContext ctx({1}, GetGeoSelectList(), false);
  // Two features and the rest group make three; the rest group comes last, at index 2.
  ASSERT_EQ(ctx.GroupCount(), 3);
  GroupSelection first, rest;
  ASSERT_EQ(ctx.FillGroupSelection(0, first), 0);
  EXPECT_TRUE(first.geometry.Contains(l1));
  EXPECT_FALSE(first.geometry.Contains(l2));
  ASSERT_EQ(ctx.FillGroupSelection(2, rest), 0);
  EXPECT_EQ(rest.geometry.Count(), 1);
  EXPECT_TRUE(rest.geometry.Contains(loose));
  // The rest group belongs to no feature and has no values to write, so it is refused and +402
  // stays at 2.0.
  EXPECT_EQ(ctx.ApplyGroupToProcess(2, 1), -1);
  EXPECT_DOUBLE_EQ(Field(1, 402), 2.0);

  // The group's list becomes the current selection, and the old current one goes to gs.
  ctx.MakeGroupSelectionCurrent(first);
  // The lists are exchanged, not copied: the selection now holds l1 alone and first holds the
  // three lines selected before.
  EXPECT_EQ(GetGeoSelectList().Count(), 1);
  EXPECT_TRUE(GetGeoSelectList().Contains(l1));
  EXPECT_EQ(first.geometry.Count(), 3);
  // Swaps the three-line selection back while the context still exists.
  GetGeoSelectList().Swap(first.geometry);
}

TEST_F(FeatureGroups, AProcessBindingAMissingNameLeavesNoGroups) {
  gGlobals = {Global("a")};
  gFeatures = {Feature(1, {RealAttr("a", 1)})};
  // "zz" is carried by no feature, so the process cannot be served and the whole context is left
  // without groups.
  Process(1, 1, {{1, {3, u"zz"}}});
  FeatureGroupContext ctx({1}, GetGeoSelectList(), false);
  EXPECT_EQ(ctx.GroupCount(), 0);
  EXPECT_EQ(ctx.ProcessFeatureUse(1), -1);
  // A process taking its CS from hole features is exempt from the name test.
  Process(2, 1, {{5, {4, u""}}});
  // Process 2 was not given to the context when it was built; it is looked up by number when
  // asked.
  EXPECT_EQ(ctx.ProcessFeatureUse(2), 0);
}

}  // namespace
