// Feature records and their byte form, the feature operations of the state object and the
// global-table functions, on the program's own tables (no geometry attached here).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/codepage.h"
#include "platform/settings.h"
#include "plugins/attributes/attr_model.h"
#include "plugins/attributes/feature_state.h"

namespace {

// Checks the byte layout of a feature record in both directions, then drives the feature and
// global-table functions. The layout tests place values at fixed offsets in byte vectors, which
// must be long enough since the helper checks no bounds. The state tests use the methods of one
// shared FeatureColorState and the free UATR functions side by side; both work on the same tables,
// so a change made through one is read through the other. Resetting that object around a test
// makes ids start at 1.
template <typename T>
void PutAt(std::vector<uint8_t>& b, size_t at, T v) {
  std::memcpy(b.data() + at, &v, sizeof v);
}

UATR::Attr Stored(std::vector<uint8_t> bytes) {
  UATR::Attr a;
  a.type = UATR::eAttFeature;
  a.data = std::move(bytes);
  return a;
}

// The value is written as a real whatever type is given, so for other types the result suits only
// tests that look at key and type; an integer value needs SetInteger.
UATR::Attr Typed(const char* key, int32_t type, double real = 0) {
  UATR::Attr a;
  a.key = key;
  a.type = type;
  a.SetReal(real);
  return a;
}

class FeatureStateTest : public ::testing::Test {
 protected:
  void SetUp() override { GetFeatureColorState().Reset(); }
  void TearDown() override { GetFeatureColorState().Reset(); }
  FeatureColorState& s = GetFeatureColorState();
  int32_t Create(const char* name, int32_t selector = 0, const double* rgb = nullptr) {
    int32_t id = -99;
    // EXPECT is used because ASSERT works only in functions returning void. Starting from -99
    // makes an id that was never set stand out.
    EXPECT_EQ(s.CreateFeature(name, selector, rgb, &id), 0);
    return id;
  }
};

}  // namespace

// At least 64 bytes are needed for id and kind. Format, rule flag and ex data also need a larger
// header that fits in the value: 104 does not fit in 100 bytes, so the defaults 2 and 0 stay. Ex
// data begins where the header ends: 120 - 80 gives 40 bytes, 107 - 104 gives 3.
TEST(FeatureRecordCodec, DecodesByHeaderSizeAndLength) {
  struct Case {
    const char* what;
    size_t size;
    int32_t headerSize;
    bool withEx;
    int32_t format;
    uint8_t rule;
    size_t exBytes;
  } cases[] = {
      {"100 bytes, header 104: first 64 only", 100, 104, true, 2, 0, 0},
      {"120 bytes, header 80: ex data from 80", 120, 80, true, 7, 1, 40},
      {"120 bytes, header 80, no ex data asked", 120, 80, false, 7, 1, 0},
      {"header 64: no format, no ex data", 120, 64, true, 2, 0, 0},
      {"header 104 exactly", 104, 104, true, 7, 1, 0},
      {"header 104 and 3 more", 107, 104, true, 7, 1, 3},
  };
  for (const Case& c : cases) {
    // The filler makes ex data recognisable by its first byte. The 7 and 1 written below are in
    // the bytes of all cases, so reading 2 and 0 shows that the fields were passed over.
    std::vector<uint8_t> b(c.size, 0xEE);
    PutAt<int32_t>(b, 0, c.headerSize);
    PutAt<int32_t>(b, 48, 9);
    PutAt<int32_t>(b, 56, 26);
    PutAt<int32_t>(b, 64, 7);
    b[68] = 1;
    const FeatureRecord r = DecodeFeatureRecord(Stored(b), c.withEx);
    EXPECT_EQ(r.id, 9) << c.what;
    EXPECT_EQ(r.kind, 26) << c.what;
    EXPECT_EQ(r.format, c.format) << c.what;
    EXPECT_EQ(r.isRuleFeature, c.rule) << c.what;
    EXPECT_EQ(r.exData.size(), c.exBytes) << c.what;
    EXPECT_EQ(r.exDataLength, int64_t(c.exBytes)) << c.what;
    if (c.exBytes) EXPECT_EQ(r.exData.front(), 0xEE) << c.what;
  }
  // One byte less than the 64 needed gives a record of defaults, not an error: id -1, kind 25,
  // header size 104.
  const FeatureRecord shortOne = DecodeFeatureRecord(Stored(std::vector<uint8_t>(63, 1)), true);
  EXPECT_EQ(shortOne.id, -1);
  EXPECT_EQ(shortOne.kind, 25);
  EXPECT_EQ(shortOne.headerSize, 104);
  EXPECT_EQ(shortOne.color.isSet, 0);
  // A negative header size is not an offset into the value.
  std::vector<uint8_t> neg(120, 0);
  PutAt<int32_t>(neg, 0, -8);
  EXPECT_TRUE(DecodeFeatureRecord(Stored(neg), true).exData.empty());
}

TEST(FeatureRecordCodec, EncodesTheFixedHeader) {
  FeatureRecord r;
  r.id = 12;
  r.kind = 26;
  r.isRuleFeature = 1;
  r.color.red = 0.5;
  r.color.isSet = 1;
  r.exData = {1, 2, 3};
  UATR::Attr a;
  // Encoding empties the record's ex data, so a caller who needs the bytes afterwards has to copy
  // them first.
  EncodeFeatureRecord(a, r);
  ASSERT_EQ(a.data.size(), 107u);
  EXPECT_TRUE(r.exData.empty()) << "the record gives up its ex data";
  int32_t v = 0;
  int64_t len = 0;
  double red = 0;
  std::memcpy(&v, a.data.data(), 4);
  EXPECT_EQ(v, 104);
  std::memcpy(&red, a.data.data() + 8, 8);
  EXPECT_EQ(red, 0.5);
  EXPECT_EQ(a.data[40], 1);
  std::memcpy(&v, a.data.data() + 48, 4);
  EXPECT_EQ(v, 12);
  // Nothing above sets this field, so -1 is the record's default, as is the 2 at offset 64.
  std::memcpy(&v, a.data.data() + 52, 4);
  EXPECT_EQ(v, -1);
  std::memcpy(&v, a.data.data() + 56, 4);
  EXPECT_EQ(v, 26);
  std::memcpy(&v, a.data.data() + 64, 4);
  EXPECT_EQ(v, 2);
  EXPECT_EQ(a.data[68], 1);
  std::memcpy(&len, a.data.data() + 72, 8);
  EXPECT_EQ(len, 3);
  // The 24 header bytes after the length are written as zeros, so no stray memory ends up in the
  // stored value.
  for (size_t i = 80; i < 104; ++i) EXPECT_EQ(a.data[i], 0) << i;
  EXPECT_EQ(a.data[104], 1);
  const FeatureRecord back = DecodeFeatureRecord(a, true);
  EXPECT_EQ(back.exData, (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(FeatureStateTest, IdsColoursAndKinds) {
  EXPECT_EQ(Create("first"), 1);
  const double rgb[3] = {0.2, 0.4, 0.6};
  EXPECT_EQ(Create("second", 1, rgb), 2);
  EXPECT_EQ(Create("third", 5), 3);
  // Ids 1 and 3 remain, so the next one is 3 + 1 = 4 and the freed 2 is not reused.
  s.DeleteFeature(2);
  EXPECT_EQ(Create("fourth"), 4) << "one above the highest in use, whatever gap lies below";

  const FeatureRecord plain = s.GetFeatureRecord(1);
  EXPECT_EQ(plain.color.red, 1.0);
  EXPECT_EQ(plain.color.green, 1.0);
  EXPECT_EQ(plain.color.blue, 1.0);
  EXPECT_EQ(plain.color.alpha, 0.0);
  EXPECT_EQ(plain.color.isSet, 1);
  EXPECT_EQ(plain.kind, 25);
  EXPECT_EQ(s.GetFeatureRecord(3).kind, 25);
  EXPECT_EQ(s.GetFeatureRecord(4).kind, 25);
  const UATR::Attr f1 = s.FindFeatureAttr(1);
  EXPECT_EQ(f1.key, ":Attr-Feature:1");
  EXPECT_EQ(f1.name, u"first");
  EXPECT_EQ(s.CountFeatures(), 3);
  int32_t pos = -1;
  // Positions follow table order without gaps: ids 1, 3 and 4 stand at 0, 1 and 2, so position 3
  // is the first out of range.
  ASSERT_EQ(s.FindFeaturePosition(4, &pos), 0);
  EXPECT_EQ(pos, 2);
  FeatureRecord byPos;
  ASSERT_EQ(s.GetFeatureByPosition(1, &byPos), 0);
  EXPECT_EQ(byPos.id, 3);
  EXPECT_EQ(s.GetFeatureByPosition(3, &byPos), -1);
}

TEST_F(FeatureStateTest, ExDataAndFailureCodes) {
  const int32_t id = Create("holder");
  const uint8_t bytes[5] = {9, 8, 7, 6, 5};
  ASSERT_EQ(s.SetExData(id, bytes, 5), 0);
  EXPECT_EQ(s.GetExDataSize(id), 5);
  uint8_t buf[5] = {};
  ASSERT_EQ(s.GetExData(id, buf), 0);
  EXPECT_EQ(std::memcmp(buf, bytes, 5), 0);
  int64_t len = 0;
  uint8_t* owned = nullptr;
  // This variant allocates the array and hands it over; the caller frees it with delete[].
  ASSERT_EQ(s.GetExDataAlloc(id, &len, &owned), 0);
  ASSERT_EQ(len, 5);
  EXPECT_EQ(owned[4], 5);
  delete[] owned;
  ASSERT_EQ(s.SetExData(id, bytes, 0), 0);
  EXPECT_EQ(s.FindFeatureAttr(id).data.size(), 104u);
  // The address of len only serves as a non-null marker. With no ex data the call succeeds with
  // length 0 and leaves the pointer as the caller set it.
  uint8_t* untouched = reinterpret_cast<uint8_t*>(&len);
  ASSERT_EQ(s.GetExDataAlloc(id, &len, &untouched), 0);
  EXPECT_EQ(len, 0);
  EXPECT_EQ(untouched, reinterpret_cast<uint8_t*>(&len));
  EXPECT_EQ(s.GetExDataAlloc(id, &len, nullptr), -1);

  // A record of kind 0 is found but refused.
  UATR::Attr zero = s.FindFeatureAttr(id);
  FeatureRecord r = DecodeFeatureRecord(zero, true);
  r.kind = 0;
  EncodeFeatureRecord(zero, r);
  ASSERT_EQ(UATR::AddAttr(zero), 0);
  EXPECT_EQ(s.GetExDataSize(id), -2);
  EXPECT_EQ(s.SetExData(id, bytes, 5), -2);

  const UATR::AttrTable before = s.globalTable;
  // An unknown id gives -1, or an attribute of type 0 from the lookup, while DeleteFeature answers
  // 0 as if done. The kind 0 record above answers -2, so the two failures can be told apart.
  for (const int32_t bad : {77, -1, 0}) {
    EXPECT_EQ(s.GetExDataSize(bad), -1) << bad;
    EXPECT_EQ(s.GetExData(bad, buf), -1) << bad;
    EXPECT_EQ(s.SetExData(bad, bytes, 5), -1) << bad;
    EXPECT_EQ(s.FindFeatureAttr(bad).type, 0) << bad;
    EXPECT_EQ(s.AddGeometryToFeature(bad, 3, 1, 21), -1) << bad;
    EXPECT_EQ(s.DeleteFeature(bad), 0) << bad;
  }
  int32_t out = 5;
  EXPECT_EQ(s.CreateFeature(nullptr, 0, nullptr, &out), -1);
  EXPECT_EQ(s.CreateFeature("x", 0, nullptr, nullptr), -1);
  EXPECT_EQ(out, 5);
  EXPECT_EQ(s.globalTable.size(), before.size()) << "bad input changes nothing";
}

TEST_F(FeatureStateTest, GlobalTableAddReplaceAndMasks) {
  const UATR::Attr real1 = Typed(":Attr-Real:1", 4, 1.0);
  const UATR::Attr colour = Typed(":Attr-Color:1", 2);
  const UATR::Attr integer = Typed(":Attr-Integer:1", 3);
  UATR::Attr other = Typed("QV_HFR100_FEAT", 0);
  ASSERT_EQ(UATR::AddAttr(real1), 0);
  ASSERT_EQ(UATR::AddAttr(colour), 0);
  ASSERT_EQ(UATR::AddAttr(integer), 0);
  EXPECT_EQ(UATR::AddAttr(other), -1);
  UATR::Attr replaced = Typed(":Attr-Real:1", 4, 2.0);
  ASSERT_EQ(UATR::AddAttr(replaced), 0);
  ASSERT_EQ(s.globalTable.size(), 3u);
  EXPECT_EQ(s.globalTable[0].GetReal(), 2.0) << "replaced in place";

  const UATR::AttrTable reals = UATR::GetGlobalAttrs(nullptr, UATR::eAttMaskReal);
  ASSERT_EQ(reals.size(), 1u);
  // Reading has a side effect here: asking for an unknown name creates its table, so a lookup can
  // make namedTables grow.
  EXPECT_EQ(UATR::GetGlobalAttrs("fresh", UATR::eAttMaskAll).size(), 0u);
  EXPECT_EQ(s.namedTables.count("fresh"), 1u) << "a new name leaves an empty table behind";

  // Colour entries replaced, the others stay in place, entries of other types in t ignored.
  const UATR::Attr colour2 = Typed(":Attr-Color:2", 2);
  // The table goes from real, colour 1, integer to real, integer, colour 2. Entries covered by the
  // mask are taken out and those of the argument that fit it go to the end; the text entry does
  // not fit.
  ASSERT_EQ(UATR::SetGlobalAttrs({colour2, Typed(":Attr-Text:5", 1)}, nullptr, UATR::eAttMaskColor), 0);
  ASSERT_EQ(s.globalTable.size(), 3u);
  EXPECT_EQ(s.globalTable[0].key, ":Attr-Real:1");
  EXPECT_EQ(s.globalTable[1].key, ":Attr-Integer:1");
  EXPECT_EQ(s.globalTable[2].key, ":Attr-Color:2");

  // An empty request is refused here, while RemoveGeosAttrs answers 0 to one.
  EXPECT_EQ(UATR::RemoveAttrs({}), -1);
  EXPECT_EQ(UATR::RemoveAttr(other), -1);
  s.globalTable.push_back(Typed(":Attr-Integer:1", 3));  // a duplicate key, as a module might leave it
  ASSERT_EQ(UATR::RemoveAttr(integer), 0);
  for (const UATR::Attr& a : s.globalTable) EXPECT_NE(a.key, ":Attr-Integer:1");
  EXPECT_EQ(s.globalTable.size(), 2u);
}

TEST_F(FeatureStateTest, FeatureTablesNamesAndLookups) {
  const int32_t id = Create("QVHF_1");
  const int32_t longer = Create("QVHF_1x");
  EXPECT_TRUE(UATR::FeatureIsHole(id));
  EXPECT_FALSE(UATR::FeatureIsHole(longer));
  EXPECT_FALSE(UATR::FeatureIsHole(99));

  UATR::Attr depth = Typed(":Attr-Real:1", 4, 0.0);
  depth.name = u"Depth";
  UATR::Attr count;
  count.key = ":Attr-Integer:1";
  count.type = 3;
  count.name = u"Depth";
  count.SetInteger(4);
  ASSERT_EQ(UATR::AddAttr(depth), 0);
  ASSERT_EQ(UATR::AddAttr(count), 0);
  UATR::Attr onFeature = depth;
  onFeature.SetReal(0.75);
  EXPECT_EQ(UATR::AddAttrsToFeature(id, {onFeature, count}, false, false, false), -1) << "changed";
  EXPECT_EQ(UATR::AddAttrsToFeature(id, {onFeature}, false, false, false), 0) << "already there";
  double v = -1;
  EXPECT_EQ(UATR::FindAttOnFeature(u"Depth", id, &v), 1);
  EXPECT_EQ(v, 0.75);
  v = -1;
  UATR::RemoveAttrsFromFeature(id, {depth});
  EXPECT_EQ(UATR::FindAttOnFeature(u"Depth", id, &v), 0) << "integers are not looked up";
  EXPECT_EQ(v, -1);
  EXPECT_EQ(UATR::RemoveAttrsFromFeature(id, {depth}), 0) << "nothing left to remove";
  // The real was removed above, so it is added behind the integer and becomes entry 1. As in the
  // first write, -1 means that the table changed.
  EXPECT_EQ(UATR::AddAttrsToFeature(id, {onFeature}, true, false, true), -1);
  UATR::AttrTable own;
  ASSERT_EQ(UATR::GetAttrsFromFeature(id, own), 0);
  ASSERT_EQ(own.size(), 2u);
  EXPECT_TRUE(own[1].IsUnset()) << "with clear the stored value is one byte 0";
  EXPECT_EQ(UATR::GetAttrsFromFeature(99, own), -1);
  EXPECT_EQ(UATR::AddAttrsToFeature(99, {depth}, false, false, true), -1);

  // The comment: written whole when short, cut to 255 bytes when long; the name is kept.
  char buf[300];
  // The filler shows how far the call writes: 255 characters and a terminator at index 255, so a
  // caller's buffer needs 256 bytes.
  std::memset(buf, 'Z', sizeof buf);
  ASSERT_EQ(UATR::GetFeatureComment(id, buf), 0);
  EXPECT_STREQ(buf, "QVHF_1");
  const std::string big(400, 'n');
  ASSERT_EQ(UATR::SetFeatureComment(longer, big.c_str()), 0);
  std::memset(buf, 'Z', sizeof buf);
  ASSERT_EQ(UATR::GetFeatureComment(longer, buf), 0);
  EXPECT_EQ(std::strlen(buf), 255u);
  EXPECT_EQ(buf[256], 'Z') << "nothing past the terminator";
  EXPECT_EQ(s.FindFeatureAttr(longer).name.size(), 400u);
  EXPECT_EQ(UATR::SetFeatureComment(longer, nullptr), -1);
  EXPECT_EQ(UATR::GetFeatureComment(99, buf), -1);
  EXPECT_EQ(UATR::GetFeatureComment(id, nullptr), -1);

  UATR::AttrTable one;
  ASSERT_EQ(UATR::GetFeatureAttr(id, one), 0);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].key, ":Attr-Feature:1");
  unsigned n = 0;
  UATR::GetNumFeatures(&n);
  EXPECT_EQ(n, 2u);
}

TEST_F(FeatureStateTest, FlagsRecreateAndClear) {
  // The setter returns the previous flag, so passing 0 reads and clears it at once: 0 on a new
  // state, 1 after a feature was created.
  EXPECT_EQ(UATR::SetFeatureListDirtyFlag(0), 0);
  Create("a");
  EXPECT_EQ(UATR::SetFeatureListDirtyFlag(0), 1) << "a change sets the flag";
  EXPECT_EQ(UATR::GetFeatureListDirtyFlag(), 0);
  UATR::PostRebuildMaps(1);
  EXPECT_EQ(UATR::GetFeatureListDirtyFlag(), 1);
  s.attrTableChanged = false;
  UATR::PostRebuildMaps(2);
  EXPECT_TRUE(s.attrTableChanged);

  // Passing -1 names no single feature. With one plain feature the answer is -1, with two it is 0,
  // and a plain feature named by its id gives -1.
  EXPECT_EQ(UATR::RecreateFeature(-1), -1) << "the only feature is no rule feature";
  Create("b");
  EXPECT_EQ(UATR::RecreateFeature(-1), 0) << "two plain features";
  EXPECT_EQ(UATR::RecreateFeature(2), -1);
  // A rule feature without its rule.
  UATR::Attr f = s.FindFeatureAttr(2);
  FeatureRecord r = DecodeFeatureRecord(f, true);
  r.isRuleFeature = 1;
  EncodeFeatureRecord(f, r);
  UATR::AddAttr(f);
  EXPECT_EQ(UATR::RecreateFeature(2), -2);

  // A feature's own attributes sit in namedTables under the feature's key, so clearing has to drop
  // that table as well as the global entries.
  s.namedTables[":Attr-Feature:1"].push_back(Typed(":Attr-Real:4", 4));
  s.ClearAllFeatures();
  EXPECT_EQ(s.CountFeatures(), 0);
  EXPECT_EQ(s.namedTables.count(":Attr-Feature:1"), 0u);
}

// The settings store of this test alone: the code page it sets would otherwise be read by the
// other test programs that run beside it.
struct PrivateSettingsStore {
  // The old value is copied before setenv, which may invalidate the pointer from getenv. mkdtemp
  // fills in the name in place and creates the directory; if it fails, dir stays empty and the
  // test stops at its first assertion.
  PrivateSettingsStore() {
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) saved = old, hadOld = true;
    std::string tmpl = (std::filesystem::temp_directory_path() / "kv-uatr-XXXXXX").string();
    if (mkdtemp(tmpl.data())) dir = tmpl;
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  }
  ~PrivateSettingsStore() {
    if (hadOld)
      setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
    // The error_code form reports file system errors without throwing, which in a destructor would
    // end the program.
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }
  std::string dir, saved;
  bool hadOld = false;
};

TEST_F(FeatureStateTest, ALongCommentIsCutWhereACharacterBegins) {
  const PrivateSettingsStore store;
  ASSERT_FALSE(store.dir.empty());
  const int32_t id = Create("x");
  // The limit is 255 bytes before the terminator. The first row fills it with 1 + 127 * 2 = 255;
  // in the last, 2 + 84 * 3 = 254 and one more character would reach 257.
  struct Case {
    int32_t codePage;
    std::u16string name;
    size_t bytes;
  } cases[] = {
      // 127 double-byte characters and one more: 254 bytes, the next would end at 256.
      {932, std::u16string(1, u'a') + std::u16string(200, u'\u3042'), 255},
      {932, std::u16string(200, u'\u3042'), 254},
      // Three-byte characters: 85 of them fill 255 bytes, 84 and two ASCII letters cut at 254.
      {65001, std::u16string(100, u'\u3042'), 255},
      {65001, u"ab" + std::u16string(100, u'\u3042'), 254},
  };
  for (const Case& c : cases) {
    // The conversion depends on the code page in the settings, so it is written before the comment
    // is fetched; the one feature just gets a new name.
    ASSERT_EQ(SettingsWriteInt(kCodePageSettingsKey, kCodePageSettingsName, c.codePage), SettingsStatus::ok);
    UATR::Attr f = s.FindFeatureAttr(id);
    f.name = c.name;
    ASSERT_EQ(UATR::AddAttr(f), 0);
    char buf[300];
    std::memset(buf, 'Z', sizeof buf);
    ASSERT_EQ(UATR::GetFeatureComment(id, buf), 0);
    EXPECT_EQ(std::strlen(buf), c.bytes) << c.codePage;
    // What was written converts back to the start of the name, with no broken character.
    const std::u16string back = MultiByteToWideChar(0, std::string(buf));
    // A character cut in half would not convert back to the one in the name, and this prefix
    // comparison would fail.
    EXPECT_EQ(back, c.name.substr(0, back.size())) << c.codePage;
  }
  SettingsDeleteValue(kCodePageSettingsKey, kCodePageSettingsName);
}
