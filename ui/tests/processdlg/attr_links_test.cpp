// Heights taken from named attributes: the name pop-ups, the name commits, the value lookup with
// and without a listed feature, and the links shown in the heights items, over a small
// attribute store of the test.
#include "ui/processdlg/attr_links.h"

#include <cstring>
#include <string>
#include <vector>

#include "geometry/select_list.h"
#include "ui/tests/processdlg/heights_fixture.h"

namespace {

using namespace heightstest;

// Replaces the attribute source with a small in-memory store and drives the heights group against
// it, reading the results from the items of kWin and from the record of process 1. InstallStore
// puts hooks in place that serve definitions and feature values, and SetModes prepares a record
// whose height modes and attribute names a test chooses. A pop-up has to be filled before an entry
// is selected or committed, because those steps work on the names listed by the fill.
template <class T>
std::vector<uint8_t> Bytes(T v) {
  std::vector<uint8_t> b(sizeof v);
  std::memcpy(b.data(), &v, sizeof v);
  return b;
}

// Longer than the 255 units that names are cut to, so the pop-up, the commit and the lookup each
// have something to cut.
std::u16string LongName() { return std::u16string(300, u'A'); }

// The store: real definitions (two names that differ only in case, one of a bad length, one
// too long), integer definitions of every width, and features 9 and 5 (5 is the first).
struct Store {
  std::vector<UserAttr> reals, integers, feature5;
  // Off by default, so lookups use the definitions; a test turns it on to bring the features in.
  bool listFeatures = false;
} gStore;

void InstallStore() {
  // Starts from a fresh store, so a flag or list changed by an earlier test does not carry over.
  gStore = Store{};
  // Depth stands before depth on purpose: a lookup that ignores case must stop at the first and
  // give -0.75, not 2.5. The values cover an 8-byte double, a 4-byte float and a 3-byte value that
  // fits neither.
  gStore.reals = {
      {"k_depth", u"Depth", kAttrTypeReal, Bytes(-0.75)},
      {"k_depth2", u"depth", kAttrTypeReal, Bytes(2.5f)},
      {"k_top", u"Top", kAttrTypeReal, Bytes(1.5)},
      {"k_odd", u"Odd", kAttrTypeReal, {1, 2, 3}},
      {"k_long", LongName(), kAttrTypeReal, Bytes(4.0)},
  };
  // Signed values of 1, 2, 4 and 8 bytes. The 3-byte entry would read as 1 if it were padded, but
  // the lookup is expected to give 0.
  gStore.integers = {
      {"k_i1", u"One", kAttrTypeInteger, Bytes(int8_t(-7))},
      {"k_i2", u"Two", kAttrTypeInteger, Bytes(int16_t(300))},
      {"k_i4", u"Four", kAttrTypeInteger, Bytes(int32_t(-70000))},
      {"k_i8", u"Eight", kAttrTypeInteger, Bytes(int64_t(12))},
      {"k_i3", u"Three", kAttrTypeInteger, {1, 0, 0}},
      {"k_cs", u"CS", kAttrTypeInteger, Bytes(int32_t(-2))},
  };
  // These entries have no names, so a lookup by name has to find the definition first and then
  // match its key here: depth leads to k_depth and so to -0.5.
  gStore.feature5 = {
      {"k_depth", u"", kAttrTypeReal, Bytes(-0.5f)},
      {"k_i2", u"", kAttrTypeInteger, Bytes(int16_t(5))},
      {"k_skip", u"", 2, Bytes(9.0)},
  };
  AttrLinkHooks h;
  // The hooks read gStore when they are called, so a test can change the store after they are
  // installed.
  h.globalAttrs = [](uint32_t mask, std::vector<UserAttr>* out) {
    *out = mask == kAttrMaskReal ? gStore.reals : mask == kAttrMaskInteger ? gStore.integers : std::vector<UserAttr>{};
  };
  h.featureList = [](std::vector<int32_t>* out) {
    // Feature 9 is listed ahead of 5 but has no attributes, so a value found through the features
    // can only be that of feature 5.
    if (gStore.listFeatures) *out = {9, 5};
  };
  h.attrsFromFeature = [](int32_t f, std::vector<UserAttr>* out) {
    if (f == 5) *out = gStore.feature5;
    else out->clear();
  };
  SetAttrLinkHooks(h);
}

class AttrLinks : public HeightsGroupTest {
 protected:
  void SetUp() override {
    HeightsGroupTest::SetUp();
    InstallStore();
    // The selection list is shared, and a hole selected in it blocks the links, so each test
    // starts with it empty.
    GetGeoSelectList().SetLive(0);
    GetGeoSelectList().Clear(false);
  }
  void TearDown() override {
    GetGeoSelectList().Clear(false);
    GetGeoSelectList().SetLive(1);
    // Default hooks go back in, so that nothing running later reads this test's store.
    SetAttrLinkHooks(AttrLinkHooks{});
    HeightsGroupTest::TearDown();
  }
  static std::string Entry(int16_t item, int16_t e) {
    char t[256] = {};
    getmenuitemtext(TKGetPopUpMenu(kWin, item), e, t);
    return t;
  }
  static std::string Text(int16_t item) {
    char t[256] = {};
    TKGetItemTextN(kWin, item, t, sizeof t);
    return t;
  }
  // Loads the heights already in the record, changes the modes and gives the same name to all five
  // attributes, so the modes alone decide which heights use it. The record is a local copy until
  // MakeCurrent, which therefore comes last.
  void SetModes(int32_t cp1, int32_t cp2, int32_t bottom, int32_t top, int32_t cs, const char16_t* name, bool linked = false) {
    trOpInfo info = Record(1, {0.5, -1.0, 0.25, -1.25, -1.75, linked});
    trFeatHeights h{};
    GetFeatHeights(&h, info);
    h.cp1Mode = cp1;
    h.cp2Mode = cp2;
    h.bottomMode = bottom;
    h.topMode = top;
    h.csMode = cs;
    for (FeatAttrName* f : {&h.cp1Attr, &h.cp2Attr, &h.topAttr, &h.bottomAttr, &h.csAttr}) f->set(name);
    PutFeatHeights(info, h);
    MakeCurrent(1, info, 1);
  }
};

TEST_F(AttrLinks, PopUpsListTheSortedNamesOfTheirKind) {
  group_->FillAttrPopUp(I(RoleCP1Attr));
  // Capitals sort before small letters, so depth follows Top. The name with a 3-byte value is
  // listed too, as the fill does not judge values.
  const std::vector<std::u16string> want = {LongName().substr(0, 255), u"Depth", u"Odd", u"Top", u"depth"};
  EXPECT_EQ(group_->cp1Names, want) << "both case forms are listed, in code-unit order";
  ASSERT_EQ(CountMItems(TKGetPopUpMenu(kWin, I(RoleCP1Attr))), 5);
  EXPECT_EQ(Entry(I(RoleCP1Attr), 1), std::string(255, 'A'));
  EXPECT_EQ(Entry(I(RoleCP1Attr), 2), "Depth");
  EXPECT_EQ(Entry(I(RoleCP1Attr), 5), "depth");

  group_->FillAttrPopUp(I(RoleCSAttr));
  EXPECT_EQ(group_->csNames, (std::vector<std::u16string>{u"CS", u"Eight", u"Four", u"One", u"Three", u"Two"}));
  group_->FillAttrPopUp(I(RoleCSAttr));  // built again, not appended to
  EXPECT_EQ(CountMItems(TKGetPopUpMenu(kWin, I(RoleCSAttr))), 6);

  // With no hook to ask, the fill must still succeed and leave both the list and the menu empty.
  SetAttrLinkHooks(AttrLinkHooks{});
  group_->FillAttrPopUp(I(RoleTopAttr));
  EXPECT_TRUE(group_->topNames.empty());
  EXPECT_EQ(CountMItems(TKGetPopUpMenu(kWin, I(RoleTopAttr))), 0);
}

TEST_F(AttrLinks, StoredNameSelectsItsEntry) {
  group_->FillAttrPopUp(I(RoleTopAttr));
  group_->SelectAttrEntry(I(RoleTopAttr), u"Top");
  // Entries count from 1 in the sorted list: the long name, Depth, Odd, Top.
  EXPECT_EQ(TKGetPopUpValue(kWin, I(RoleTopAttr)), 4);
  group_->SelectAttrEntry(I(RoleTopAttr), u"Gone");
  EXPECT_EQ(TKGetPopUpValue(kWin, I(RoleTopAttr)), 4) << "a name no longer defined keeps the entry";
  group_->SelectAttrEntry(I(RoleTopAttr), u"depth");
  EXPECT_EQ(TKGetPopUpValue(kWin, I(RoleTopAttr)), 5) << "names are matched exactly";
}

TEST_F(AttrLinks, NameCommitsStoreTheChosenNameOnly) {
  // The names start empty, so a name found in the record afterwards was put there by a commit.
  SetModes(3, 3, 2, 2, 2, u"");
  for (int role : {RoleCP1Attr, RoleTopAttr, RoleBottomAttr, RoleCP2Attr}) group_->FillAttrPopUp(I(role));
  TKSetPopUpValue(kWin, I(RoleCP1Attr), 3, false);
  group_->CommitCP1Attr();
  EXPECT_EQ(BlockOf(1).cp1Attr.get(), u"Odd");
  TKSetPopUpValue(kWin, I(RoleTopAttr), 1, false);
  group_->CommitTopAttr();
  EXPECT_EQ(BlockOf(1).topAttr.get(), LongName().substr(0, 255)) << "cut to 255 units";

  // Taken after the two commits that do store, so the comparisons below cover the whole record and
  // catch any byte the refused commits might change.
  const trOpInfo before = ProcessOpInfo(1);
  group_->cp2Names.resize(2);  // the pop-up's entry 4 lies beyond the list
  TKSetPopUpValue(kWin, I(RoleCP2Attr), 4, false);
  group_->CommitCP2Attr();
  EXPECT_EQ(std::memcmp(ProcessOpInfo(1).bytes, before.bytes, kOpInfoSize), 0);
  group_->FillAttrPopUp(I(RoleCSAttr));
  group_->csNames.clear();
  group_->CommitCSAttr();
  EXPECT_EQ(std::memcmp(ProcessOpInfo(1).bytes, before.bytes, kOpInfoSize), 0) << "an empty list stores nothing";
}

TEST_F(AttrLinks, LookupWithoutAFeatureUsesTheDefinitions) {
  // Unlike selecting a pop-up entry, the lookup ignores case, so even an exact depth gives the
  // value of Depth. An unknown name, a value of unusable length and a name of the other kind each
  // give 0.
  struct Case {
    const char* name;
    bool real;
    double value;
  } cases[] = {
      {"DEPTH", true, -0.75},  // the first definition matching without regard to case
      {"depth", true, -0.75},
      {"Top", true, 1.5},
      {"Odd", true, 0},  // three value bytes
      {"Missing", true, 0},
      {"One", false, -7},
      {"Two", false, 300},
      {"Four", false, -70000},
      {"Eight", false, 12},
      {"Three", false, 0},
      {"Top", false, 0},  // a real definition is no integer
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DOUBLE_EQ(FindAttrValue(c.name, c.real), c.value);
  }
  // Both names are cut to 255 characters first, so 400 small letters match the 300 capitals of the
  // stored name.
  EXPECT_DOUBLE_EQ(FindAttrValue(std::string(400, 'a').c_str(), true), 4.0) << "compared at 255 characters";
  EXPECT_DOUBLE_EQ(FindAttrValue(LongName().c_str(), true), 4.0);
}

TEST_F(AttrLinks, LookupWithAFeatureUsesTheFirstFeaturesValue) {
  gStore.listFeatures = true;
  EXPECT_DOUBLE_EQ(FindAttrValue("depth", true), -0.5);
  // Once a feature is listed there is no fallback: the definition's 1.5 is not used.
  EXPECT_DOUBLE_EQ(FindAttrValue("Top", true), 0) << "the feature lacks it, though it is defined";
  EXPECT_DOUBLE_EQ(FindAttrValue("Two", false), 5);
}

TEST_F(AttrLinks, LinksShowTheirValuesByRole) {
  // Mode 3 takes a clearance height from its attribute, and mode 2 does so for top and bottom;
  // with mode 1 the item keeps what it shows. Depth is bottom minus top: -1 - 1.5 = -2.5 with the
  // top linked, and 1.5 - 0.5 = 1 with the bottom linked.
  struct Case {
    int role;
    int32_t cp1, cp2, bottom, top;
    std::vector<std::pair<int, std::string>> shown;
  } cases[] = {
      {RoleCP1Attr, 3, 1, 1, 1, {{RoleCP1, "1.5"}}},
      {RoleCP2Attr, 1, 3, 1, 1, {{RoleCP2, "1.5"}}},
      {RoleCP1Attr, 1, 1, 1, 1, {{RoleCP1, "9"}}},
      // Top from the attribute, bottom typed (unlinked: the Z bottom item's -1).
      {RoleTopAttr, 1, 1, 1, 2, {{RoleZTop, "1.5"}, {RoleDepth, "-2.5"}}},
      // Bottom from the attribute, top typed (0.5).
      {RoleBottomAttr, 1, 1, 2, 1, {{RoleLinkedBottom, "1.5"}, {RoleZBottom, "1.5"}, {RoleDepth, "1"}}},
      // Both: the depth is their difference, 0.
      {RoleBottomAttr, 1, 1, 2, 2, {{RoleDepth, "0"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.role);
    // The small-letter name finds the definition Top, hence the 1.5 in the expected texts.
    SetModes(c.cp1, c.cp2, c.bottom, c.top, 1, u"top");
    // The 9 marks these items, so one that the link leaves alone can be told from one it writes.
    for (int role : {RoleCP1, RoleCP2, RoleDepth, RoleLinkedBottom}) SetItemReal(kWin, I(role), 9.0);
    SetItemReal(kWin, I(RoleZTop), 0.5);
    SetItemReal(kWin, I(RoleZBottom), -1.0);
    group_->ApplyAttrLink(I(c.role));
    for (const auto& [role, text] : c.shown) EXPECT_EQ(Text(I(role)), text) << role;
  }
  const trFeatHeights h = BlockOf(1);
  EXPECT_EQ(ZTopOf(1), 0.5) << "shown values leave the record alone";
  EXPECT_DOUBLE_EQ(h.linkedBottom, -1.25);
}

TEST_F(AttrLinks, NoLinkWhileAHoleFeatureIsSelected) {
  SetModes(3, 1, 1, 1, 1, u"Top");
  SetItemReal(kWin, I(RoleCP1), 9.0);
  // The name and mode are valid, so the selected hole alone keeps the 9 in place; once the
  // selection is cleared, the same call shows 1.5.
  ASSERT_TRUE(GetGeoSelectList().Add(GeoRef{1, kGeoHole}, false));
  group_->ApplyAttrLink(I(RoleCP1Attr));
  EXPECT_EQ(Text(I(RoleCP1)), "9");
  GetGeoSelectList().Clear(false);
  group_->ApplyAttrLink(I(RoleCP1Attr));
  EXPECT_EQ(Text(I(RoleCP1)), "1.5");
}

TEST_F(AttrLinks, ReloadsShowTheAttributeOverTheStoredValue) {
  SetModes(3, 3, 1, 2, 1, u"Depth");
  trOpInfo info = ProcessOpInfo(1);
  // The stored clearance is made 2, well away from the attribute's -0.75, so the text tells which
  // of the two the reload used.
  info.set(OpInfoCommon::kClearance0, 2.0);
  SetProcessOpInfo(1, info);
  group_->ReloadCP1();
  EXPECT_EQ(Text(I(RoleCP1)), "-0.75");
  group_->ReloadZTop();
  EXPECT_EQ(Text(I(RoleZTop)), "-0.75");
  group_->ReloadCP2();
  EXPECT_EQ(Text(I(RoleCP2)), "-0.75");
}

}  // namespace
