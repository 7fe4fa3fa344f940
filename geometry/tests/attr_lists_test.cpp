/*
 * Exercises the attribute store from definitions through numbered lists and typed values to the
 * two byte streams that a save writes and a load reads. The fixture empties the store around each
 * test, so a test that needs live lists first calls Activate or loads tables of its own. Small
 * helpers build the stored form piece by piece, which lets the loading tests feed in merged,
 * clashing and damaged tables without going through a save. The round trip also needs owner hooks,
 * because a save keeps just the lists that some owner reports.
 */
#include "geometry/attr_lists.h"
#include "geometry/le_codec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The store is process-wide, so it is freed both before and after a test. That also drops the
// installed definitions, which would otherwise shift the definition numbers that the tests write
// as literals.
class AttrLists : public ::testing::Test {
 protected:
  void SetUp() override { FreeAttStore(); }
  void TearDown() override { FreeAttStore(); }
  // Null tables of size 0 are a valid load: they activate the store with no definitions, so the
  // first InstallAttDef afterwards gets number 0. The ASSERT ends only this helper, not the test
  // that called it.
  static void Activate() { ASSERT_TRUE(LoadAttributes(nullptr, 0, nullptr, 0)); }
};

std::vector<uint8_t> I32(int32_t v) {
  std::vector<uint8_t> b(4);
  lecodec::PutI32(b.data(), v);
  return b;
}
void Cat(std::vector<uint8_t>& a, const std::vector<uint8_t>& b) { a.insert(a.end(), b.begin(), b.end()); }

// Builds a stored definition table: a count, then for each definition a name field of
// kAttrNameSize bytes and a four-byte type.
std::vector<uint8_t> Defs(const std::vector<std::pair<std::string, int32_t>>& defs) {
  std::vector<uint8_t> out = I32(int32_t(defs.size()));
  for (const auto& [name, type] : defs) {
    // The zero fill pads the name out to the fixed field width and terminates it. The copy below
    // has no bound of its own, so a name passed in must fit in kAttrNameSize.
    uint8_t n[kAttrNameSize] = {};
    std::memcpy(n, name.data(), name.size());
    out.insert(out.end(), n, n + kAttrNameSize);
    Cat(out, I32(type));
  }
  return out;
}

TEST_F(AttrLists, InactiveStoreRefusesLists) {
  EXPECT_FALSE(IsAttStoreActive());
  EXPECT_EQ(NewAttList(), -1);
  EXPECT_EQ(GetAttrSet(0), nullptr);
  std::vector<uint8_t> a, b;
  EXPECT_FALSE(SaveAttributes(a, b));
  // Definitions installed while no part is loaded are process-wide only.
  EXPECT_TRUE(InstallAttDef("Depth", kAttrReal));
  // The installed table and the part's table are separate: the count rises to 1, while the key
  // lookup asks the part's table and finds nothing.
  EXPECT_EQ(GetInstalledAttDefCount(), 1);
  EXPECT_EQ(FindAttrDefKey("Depth"), -1);
}

TEST_F(AttrLists, DefinitionsKeepOneTypePerName) {
  Activate();
  EXPECT_TRUE(InstallAttDef("Depth", kAttrReal));
  // Repeating a name with the same type succeeds without adding a row, which is why the count
  // below is still 1. Only a different type for the name is refused.
  EXPECT_TRUE(InstallAttDef("Depth", kAttrReal));
  EXPECT_FALSE(InstallAttDef("Depth", kAttrInt));
  EXPECT_FALSE(InstallAttDef("", kAttrInt));
  EXPECT_EQ(GetPartAttDefCount(), 1);
  EXPECT_EQ(FindAttrDefKey("depth"), -1);  // exact case
  // Names are cut to 31 characters.
  const std::string longName(40, 'n');
  EXPECT_TRUE(DefineAttr(longName.c_str(), kAttrText));
  EXPECT_EQ(std::string(GetPartAttDefName(1)), std::string(31, 'n'));
  // The lookup cuts its argument as the definition did, so the full 40-character name still finds
  // the 31-character entry.
  EXPECT_EQ(FindAttrDefKey(longName.c_str()), 1);
  // Numbers outside the table give an empty string and type 0 instead of a null pointer or a
  // failure.
  EXPECT_STREQ(GetPartAttDefName(7), "");
  EXPECT_EQ(GetPartAttDefType(-1), 0);
}

TEST_F(AttrLists, ListsHoldOneAttributePerDefinitionNewestFirst) {
  Activate();
  ASSERT_TRUE(InstallAttDef("A", kAttrInt));
  ASSERT_TRUE(InstallAttDef("B", kAttrText));
  const int32_t n = NewAttList();
  AttList* list = GetAttrSet(n);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(AttListNumber(list), n);
  Attribute* a = AddAttribute(list, 0);
  Attribute* b = AddAttribute(list, 1);
  ASSERT_TRUE(a && b);
  // Adding a definition that the list already holds returns the existing attribute, so callers can
  // use AddAttribute as find-or-create.
  EXPECT_EQ(AddAttribute(list, 0), a);
  EXPECT_EQ(AddAttribute(list, 2), nullptr);  // no such definition
  int32_t defs[2];
  // The attribute output may be null when only definition numbers are wanted. The array needs room
  // for the whole list, here two entries because the third add was refused.
  GetAttListAtts(list, nullptr, defs);
  ASSERT_EQ(GetAttListCount(list), 2);
  EXPECT_EQ(defs[0], 1);
  EXPECT_EQ(defs[1], 0);
  EXPECT_TRUE(DeleteAttribute(list, 1));
  EXPECT_FALSE(DeleteAttribute(list, 1));
  EXPECT_EQ(FindAttrDef(list, 1), nullptr);
  // Deleting the neighbour leaves this attribute at the same address, so pointers to the remaining
  // attributes stay usable.
  EXPECT_EQ(FindAttrDef(list, 0), a);
}

TEST_F(AttrLists, TypedValuesRefuseOtherTypes) {
  Activate();
  ASSERT_TRUE(InstallAttDef("I", kAttrInt));
  ASSERT_TRUE(InstallAttDef("R", kAttrReal));
  ASSERT_TRUE(InstallAttDef("T", kAttrText));
  ASSERT_TRUE(InstallAttDef("B", kAttrBinary));
  ASSERT_TRUE(InstallAttDef("P", kAttrPoint));
  // Definitions are numbered in the order they were installed, so 0 to 4 below stand for I, R, T,
  // B and P.
  AttList* list = GetAttrSet(NewAttList());
  Attribute* i = AddAttribute(list, 0);
  Attribute* r = AddAttribute(list, 1);
  Attribute* t = AddAttribute(list, 2);
  Attribute* b = AddAttribute(list, 3);
  Attribute* p = AddAttribute(list, 4);
  int32_t iv = -1;
  ASSERT_TRUE(GetAttrInt(i, &iv));
  EXPECT_EQ(iv, 0);  // a new attribute starts at 0
  EXPECT_TRUE(SetAttrInt(i, 42));
  EXPECT_FALSE(SetAttrReal(i, 1.0));
  double rv = 0;
  EXPECT_FALSE(GetAttrReal(i, &rv));
  EXPECT_TRUE(SetAttrReal(r, 2.5));
  ASSERT_TRUE(GetAttrReal(r, &rv));
  EXPECT_EQ(rv, 2.5);
  EXPECT_TRUE(SetAttrText(t, "layer one"));
  EXPECT_EQ(AttrTextSize(t), 9);
  // Text is cut to fit, unlike binary, which is refused when the buffer is too small. Six bytes
  // take five characters and the terminator, so the 9-character "layer one" comes back as "layer".
  char small[6];
  ASSERT_TRUE(GetAttrText(t, small, sizeof small));
  EXPECT_STREQ(small, "layer");
  EXPECT_EQ(AttrTextSize(i), -1);
  const uint8_t blob[3] = {1, 2, 3};
  EXPECT_TRUE(SetAttrBinary(b, blob, 3));
  uint8_t two[2];
  EXPECT_FALSE(GetAttrBinary(b, two, 2));  // too small for the value
  uint8_t back[3] = {};
  ASSERT_TRUE(GetAttrBinary(b, back, 3));
  EXPECT_EQ(std::memcmp(back, blob, 3), 0);
  const double v[3] = {1, -2, 3};
  EXPECT_TRUE(SetAttrPoint(p, v));
  double pv[3];
  ASSERT_TRUE(GetAttrPoint(p, pv));
  EXPECT_EQ(pv[1], -2);
  EXPECT_FALSE(SetAttrPoint(t, v));
  EXPECT_STREQ(AttrName(p), "P");
  EXPECT_EQ(AttrTypeOf(nullptr), 0);
}

TEST_F(AttrLists, DuplicatedListsAreIndependent) {
  Activate();
  ASSERT_TRUE(InstallAttDef("I", kAttrInt));
  const int32_t n = NewAttList();
  SetAttrInt(AddAttribute(GetAttrSet(n), 0), 5);
  const int32_t copy = DupAttrSet(n);
  ASSERT_NE(copy, n);
  // The change goes to the copy and the check reads the original. Had the two lists shared their
  // attribute, the original would read 6 and not 5.
  SetAttrInt(FindAttrDef(GetAttrSet(copy), 0), 6);
  int32_t v = 0;
  GetAttrInt(FindAttrDef(GetAttrSet(n), 0), &v);
  EXPECT_EQ(v, 5);
  EXPECT_EQ(DupAttrSet(99), -1);
}

// PruneAttrSet answers whether the list is empty afterwards, not whether it removed something.
// That is why numbers without a list also give true.
TEST_F(AttrLists, APrunedListIsEmptyOnlyWhenNoLiveAttributeIsLeft) {
  Activate();
  ASSERT_TRUE(InstallAttDef("I", kAttrInt));
  ASSERT_TRUE(InstallAttDef("T", kAttrText));
  const int32_t full = NewAttList();
  SetAttrInt(AddAttribute(GetAttrSet(full), 0), 5);
  SetAttrText(AddAttribute(GetAttrSet(full), 1), "ab");
  const int32_t empty = NewAttList();
  EXPECT_FALSE(PruneAttrSet(full));
  EXPECT_EQ(GetAttListCount(GetAttrSet(full)), 2);  // every attribute has its definition
  int32_t v = 0;
  EXPECT_TRUE(GetAttrInt(FindAttrDef(GetAttrSet(full), 0), &v));
  EXPECT_EQ(v, 5);
  EXPECT_TRUE(PruneAttrSet(empty));
  EXPECT_TRUE(PruneAttrSet(99));  // no such list holds nothing
  EXPECT_TRUE(PruneAttrSet(-1));
}

// Three solids that own lists 0, 1 and 2: the save keeps only lists someone holds.
int32_t gSolidList[4] = {-1, -1, -1, -1};

TEST_F(AttrLists, SavedStoreLoadsBackTheSame) {
  AttrOwnerHooks h;
  h.solidAttList = [](int32_t s) { return s >= 1 && s <= 3 ? gSolidList[s] : -1; };
  // The range test comes first, so a solid outside 1 to 3 is refused before anything is written.
  // For a valid one the comma expression stores the number and yields true.
  h.setSolidAttList = [](int32_t s, int32_t n) { return s >= 1 && s <= 3 && (gSolidList[s] = n, true); };
  h.visitSolidLists = [](AttListVisitor visit, void* ctx) {
    // The visitor returns the number the owner must hold from now on. Writing it back is what
    // keeps solids and lists in step when a save renumbers.
    for (int s = 1; s <= 3; ++s) gSolidList[s] = visit(gSolidList[s], ctx);
  };
  SetAttrOwnerHooks(h);
  Activate();
  ASSERT_TRUE(InstallAttDef("I", kAttrInt));
  ASSERT_TRUE(InstallAttDef("T", kAttrText));
  ASSERT_TRUE(InstallAttDef("V", kAttrVector));
  // The order of these three adds fixes the numbers: solids 1, 2 and 3 get lists 0, 1 and 2.
  AttList* l0 = AddSolidAttList(1);
  SetAttrInt(AddAttribute(l0, 0), -7);
  SetAttrText(AddAttribute(l0, 1), "abc");
  AddSolidAttList(2);  // an empty list that is held keeps its number
  AttList* l2 = AddSolidAttList(3);
  ASSERT_EQ(AttListNumber(l2), 2);
  const double v[3] = {0.5, 1.5, 2.5};
  SetAttrPoint(AddAttribute(l2, 2), v);
  std::vector<uint8_t> atdf, atrb;
  ASSERT_TRUE(SaveAttributes(atdf, atrb));
  // A four-byte count and three rows of 36 bytes, each a 32-byte name and a four-byte type, make
  // 112 bytes.
  EXPECT_EQ(atdf.size(), 4u + 3 * 36);

  // Freeing the store does not touch gSolidList. The solids still hold 0, 1 and 2, so the second
  // save below finds all three lists owned and can match the first byte for byte.
  FreeAttStore();  // nothing installed: the part's own definitions alone
  ASSERT_TRUE(LoadAttributes(atdf.data(), atdf.size(), atrb.data(), atrb.size()));
  EXPECT_EQ(GetPartAttDefCount(), 3);
  ASSERT_NE(GetAttrSet(2), nullptr);
  EXPECT_EQ(GetAttListCount(GetAttrSet(1)), 0);
  AttList* back = GetAttrSet(0);
  int32_t defs[2];
  GetAttListAtts(back, nullptr, defs);
  EXPECT_EQ(defs[0], 1);  // order kept: newest first
  char text[8];
  ASSERT_TRUE(GetAttrText(FindAttrDef(back, 1), text, sizeof text));
  EXPECT_STREQ(text, "abc");
  int32_t iv = 0;
  ASSERT_TRUE(GetAttrInt(FindAttrDef(back, 0), &iv));
  EXPECT_EQ(iv, -7);
  double pv[3];
  ASSERT_TRUE(GetAttrPoint(FindAttrDef(GetAttrSet(2), 2), pv));
  EXPECT_EQ(pv[2], 2.5);
  std::vector<uint8_t> atdf2, atrb2;
  ASSERT_TRUE(SaveAttributes(atdf2, atrb2));
  EXPECT_EQ(atdf2, atdf);
  EXPECT_EQ(atrb2, atrb);
  // Hooks outlive the test, so they are put back to the defaults to keep later tests from reaching
  // these solids.
  SetAttrOwnerHooks(AttrOwnerHooks{});
}

TEST_F(AttrLists, InstalledDefinitionsMergeUnlessTypesDisagree) {
  ASSERT_TRUE(InstallAttDef("Mine", kAttrInt));
  ASSERT_TRUE(InstallAttDef("Shared", kAttrText));
  const std::vector<uint8_t> agree = Defs({{"Shared", kAttrText}, {"Part", kAttrReal}});
  ASSERT_TRUE(LoadAttributes(agree.data(), agree.size(), nullptr, 0));
  // The part's rows keep their stored numbers, Shared 0 and Part 1, since stored lists refer to
  // them. Shared is matched by name and not added twice, and Mine is appended as 2.
  EXPECT_EQ(GetPartAttDefCount(), 3);
  EXPECT_EQ(FindAttrDefKey("Part"), 1);
  EXPECT_EQ(FindAttrDefKey("Mine"), 2);
  const std::vector<uint8_t> clash = Defs({{"Shared", kAttrInt}});
  // A refused load does not fall back to the part loaded before it: the store ends inactive with
  // no part definitions.
  EXPECT_FALSE(LoadAttributes(clash.data(), clash.size(), nullptr, 0));
  EXPECT_FALSE(IsAttStoreActive());
  EXPECT_EQ(GetPartAttDefCount(), 0);
}

TEST_F(AttrLists, DamagedStoredFormsAreRefused) {
  const std::vector<uint8_t> defs = Defs({{"I", kAttrInt}, {"T", kAttrText}});
  struct Case {
    const char* what;
    std::vector<uint8_t> atdf, atrb;
  };
  auto join = [](std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts) Cat(out, p);
    return out;
  };
  std::vector<uint8_t> shortDefs = defs;
  // The whole table is 4 + 2 * 36 = 76 bytes. Dropping one leaves the last type field incomplete
  // while the count still promises two rows.
  shortDefs.resize(shortDefs.size() - 1);
  // The list stream holds a list count, then for each list an attribute count, then for each
  // attribute a definition number and its value. Text is stored as a length and its bytes. So 1,
  // 1, 5, 0 means one list with one attribute of definition 5, which a two-row table does not
  // have.
  const Case cases[] = {
      {"definition table cut short", shortDefs, {}},
      {"negative definition count", I32(-1), {}},
      {"list count past the end", defs, I32(1000)},
      {"negative attribute count", defs, join({I32(1), I32(-2)})},
      {"definition number outside the table", defs, join({I32(1), I32(1), I32(5), I32(0)})},
      {"integer value cut short", defs, join({I32(1), I32(1), I32(0), {1, 2}})},
      {"text longer than the data", defs, join({I32(1), I32(1), I32(1), I32(100), {'a'}})},
      {"negative text length", defs, join({I32(1), I32(1), I32(1), I32(-4)})},
      {"three bytes of a count", defs, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    const bool ok = LoadAttributes(c.atdf.data(), c.atdf.size(),
                                   c.atrb.empty() ? nullptr : c.atrb.data(),
                                   c.atrb.size());
    EXPECT_FALSE(ok) << c.what;
    EXPECT_FALSE(IsAttStoreActive()) << c.what;
  }
  // The same data whole loads.
  const std::vector<uint8_t> good = join({I32(1), I32(1), I32(1), I32(2), {'o', 'k'}});
  EXPECT_TRUE(LoadAttributes(defs.data(), defs.size(), good.data(), good.size()));
}

}  // namespace
