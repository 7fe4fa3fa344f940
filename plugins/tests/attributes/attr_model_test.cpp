/*
 * Checks the attribute value type, its matching rules and its progress object on data held in
 * memory, with no part loaded. The makers at the top fill key, type and raw bytes directly, so a
 * test can use sizes and contents that the setters would not produce. The serialisation tests
 * write to a byte vector and read it back, or read hand-built runs into an attribute that already
 * holds values. The progress tests replace the clock and the abort question through hooks that
 * outlive a test, so their fixture puts them back.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "plugins/attributes/attr_model.h"
#include "services/user_abort.h"

using UATR::Attr;

namespace {

Attr Keyed(const char* key, int32_t type) {
  Attr a;
  a.key = key;
  a.type = type;
  return a;
}

Attr Bytes(const char* key, int32_t type, std::vector<uint8_t> data) {
  Attr a = Keyed(key, type);
  a.data = std::move(data);
  return a;
}

// The width of T matters as much as the value, because the views choose how to read by data size:
// Raw<int16_t>(-3) gives 2 bytes, Raw<int64_t>(5) gives 8.
template <typename T>
std::vector<uint8_t> Raw(T v) {
  std::vector<uint8_t> b(sizeof v);
  std::memcpy(b.data(), &v, sizeof v);
  return b;
}

void PutI32(std::vector<uint8_t>& b, int32_t v) {
  auto r = Raw(v);
  b.insert(b.end(), r.begin(), r.end());
}

}  // namespace

TEST(UserAttrKeys, UniqueKeyIsOneAboveTheHighestOfItsType) {
  struct Case {
    std::vector<const char*> keys;
    int32_t type;
    const char* want;
    int32_t number;
  } cases[] = {
      {{}, UATR::eAttReal, ":Attr-Real:1", 1},
      {{":Attr-Real:1", ":Attr-Real:7"}, UATR::eAttReal, ":Attr-Real:8", 8},
      {{":Attr-Integer:9", ":Attr-Real:2"}, UATR::eAttReal, ":Attr-Real:3", 3},
      {{":Attr-Feature:1", ":Attr-Feature:3"}, UATR::eAttFeature, ":Attr-Feature:4", 4},
      {{":Attr-Text:"}, UATR::eAttText, ":Attr-Text:1", 1},  // nothing after the prefix
      {{":Attr-Text:x"}, UATR::eAttText, ":Attr-Text:1", 1},  // no digits read as 0
      {{"pre:Attr-Color:4"}, UATR::eAttColor, ":Attr-Color:1", 1},  // the number is read at the prefix length
      {{}, 17, ":Attr-Other:1", 1},
  };
  for (const Case& c : cases) {
    UATR::AttrTable t;
    // The type comes from the key, so "pre:Attr-Color:4" enters the table as a colour. Its number
    // is then read 12 characters in, the length of ":Attr-Color:", where the text is "or:4"; that
    // counts as 0, and the new key gets 1.
    for (const char* k : c.keys) t.push_back(Keyed(k, AttrTypeFromKey(k)));
    int32_t n = -1;
    EXPECT_EQ(AttrTable::MakeUniqueKey(t, Keyed("", c.type), &n), c.want) << c.want;
    EXPECT_EQ(n, c.number) << c.want;
  }
}

// The prefix counts wherever it stands, as in "x:Attr-Real:1y", but needs its closing colon, so
// ":Attr-Colorful:2" is not a colour. Keys without a known prefix, the empty key and null give 0.
TEST(UserAttrKeys, TypeFromKey) {
  const std::pair<const char*, int32_t> cases[] = {
      {":Attr-Colorful:2", 0}, {":Attr-Integer:5", 3}, {":Attr-Feature:12", 5}, {":Attr-Text:1", 1},
      {":Attr-Color:3", 2},    {"x:Attr-Real:1y", 4},  {"QV_HFR100_FEAT", 0},   {"", 0},
  };
  for (const auto& [key, type] : cases) EXPECT_EQ(AttrTypeFromKey(key), type) << key;
  EXPECT_EQ(AttrTypeFromKey(nullptr), 0);
}

TEST(UserAttrViews, IntegerAndRealBySize) {
  // One byte is read unsigned, so 200 does not become -56; two and four bytes keep their sign.
  EXPECT_EQ(Bytes("k", 3, {200}).GetInteger(), 200);
  EXPECT_EQ(Bytes("k", 3, Raw<int16_t>(-3)).GetInteger(), -3);
  EXPECT_EQ(Bytes("k", 3, Raw<int32_t>(-70000)).GetInteger(), -70000);
  Attr wide;
  wide.SetInteger(-70000);
  EXPECT_EQ(wide.data.size(), 8u);
  EXPECT_EQ(wide.GetInteger(), -70000);
  EXPECT_EQ(Bytes("k", 3, {1, 2, 3}).GetInteger(), 0);
  // A 4-byte value is a float to the real view, not an integer.
  EXPECT_DOUBLE_EQ(Bytes("k", 4, Raw<float>(0.25f)).GetReal(), 0.25);
  // The bits of the integer 1 taken as a float are the smallest denormal, about 1.4e-45. A view
  // that converted the integer would give 1.0.
  EXPECT_DOUBLE_EQ(Bytes("k", 4, Raw<int32_t>(1)).GetReal(), double(1.4e-45f));
  Attr r;
  r.SetReal(2.5);
  EXPECT_DOUBLE_EQ(r.GetReal(), 2.5);
  EXPECT_EQ(Bytes("k", 4, {1, 2}).GetReal(), 0.0);
}

TEST(UserAttrViews, SettersAndUnset) {
  Attr a;
  a.SetText(u"ab");
  EXPECT_EQ(a.data, (std::vector<uint8_t>{'a', 0, 'b', 0}));
  a.SetText(u"");
  EXPECT_EQ(a.data.size(), 4u);  // an empty text keeps the value
  a.SetColor(0.5, 0.25, 1.0);
  // Four doubles of 8 bytes each, although SetColor takes three values. The size is asserted
  // because the memcpy below reads 32 bytes.
  ASSERT_EQ(a.data.size(), 32u);
  double c[4];
  std::memcpy(c, a.data.data(), 32);
  EXPECT_EQ(c[3], 0.0);
  a.ClearValue();
  EXPECT_TRUE(a.IsUnset());
  EXPECT_FALSE(Attr().IsUnset());  // empty is not unset
  EXPECT_FALSE(Bytes("k", 3, {1}).IsUnset());
}

TEST(UserAttrTagged, AttributeRoundTrip) {
  Attr a = Bytes(":Attr-Real:3", 4, Raw<double>(0.75));
  a.ftName = "UserCOLOR";
  a.name = u"Depth\u00e9";
  a.readOnly = true;
  a.fmgrFlag = true;
  std::vector<uint8_t> b;
  SerializeAttr(a, b);
  ASSERT_EQ(std::string(b.begin(), b.begin() + 4), "FTNM");
  Attr back;
  SerializeAttr(back, b.data(), b.size());
  EXPECT_EQ(back.ftName, a.ftName);
  EXPECT_EQ(back.key, a.key);
  EXPECT_EQ(back.name, a.name);
  EXPECT_TRUE(back.readOnly);
  EXPECT_TRUE(back.fmgrFlag);
  EXPECT_EQ(back.type, 4);
  EXPECT_EQ(back.data, a.data);
}

TEST(UserAttrTagged, PartialAndDamagedRuns) {
  // Each run is read into a copy of this filled attribute, so a field that a run lacks or cuts
  // short shows up as its old value: type 3, the data byte 9, the key and the name.
  Attr kept = Bytes(":Attr-Integer:1", 3, {9});
  kept.name = u"n";
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int32_t type;
    std::vector<uint8_t> data;
    std::string key;
  };
  std::vector<Case> cases;
  {  // only ETYP: only the type changes
    std::vector<uint8_t> b{'E', 'T', 'Y', 'P'};
    PutI32(b, 4);
    cases.push_back({"type only", b, 4, {9}, ":Attr-Integer:1"});
  }
  {  // an unknown tag is skipped four bytes at a time
    std::vector<uint8_t> b{'X', 'X', 'X', 'X', 'E', 'T', 'Y', 'P'};
    PutI32(b, 2);
    cases.push_back({"unknown tag", b, 2, {9}, ":Attr-Integer:1"});
  }
  {  // a DATA count past the end: the field is not read, reading ends
    std::vector<uint8_t> b{'D', 'A', 'T', 'A'};
    PutI32(b, 1000);
    b.insert(b.end(), {1, 2, 3});
    cases.push_back({"count past end", b, 3, {9}, ":Attr-Integer:1"});
  }
  {  // a negative count ends it too, and what follows is not read
    std::vector<uint8_t> b{'T', 'B', 'N', 'M'};
    PutI32(b, -5);
    b.insert(b.end(), {'E', 'T', 'Y', 'P'});
    PutI32(b, 1);
    cases.push_back({"negative count", b, 3, {9}, ":Attr-Integer:1"});
  }
  {  // a key with an embedded NUL is taken up to it
    std::vector<uint8_t> b{'T', 'B', 'N', 'M'};
    PutI32(b, 4);
    b.insert(b.end(), {'a', 'b', 0, 'c'});
    cases.push_back({"nul in key", b, 3, {9}, "ab"});
  }
  cases.push_back({"truncated tag", {'E', 'T'}, 3, {9}, ":Attr-Integer:1"});
  // Two of the integer's four bytes are there. Filling the rest with zeros would give type 4, so
  // the expected 3 shows that the field is dropped whole.
  cases.push_back({"int cut short", {'E', 'T', 'Y', 'P', 4, 0}, 3, {9}, ":Attr-Integer:1"});
  for (const Case& c : cases) {
    Attr a = kept;
    SerializeAttr(a, c.bytes.data(), c.bytes.size());
    EXPECT_EQ(a.type, c.type) << c.what;
    EXPECT_EQ(a.data, c.data) << c.what;
    EXPECT_EQ(a.key, c.key) << c.what;
    EXPECT_EQ(a.name, u"n") << c.what;
  }
}

TEST(UserAttrTagged, RuleRoundTripAndDamagedOperand) {
  AttrRule r;
  r.value1 = Bytes(":Attr-Integer:2", 3, Raw<int64_t>(5));
  r.value2 = Bytes(":Attr-Integer:2", 3, Raw<int64_t>(9));
  r.defaultValue = Bytes(":Attr-Integer:2", 3, Raw<int64_t>(7));
  r.negate = true;
  r.compare = eCmpBetween;
  std::vector<uint8_t> b;
  SerializeAttrRule(r, b);
  // Starts as an equality rule on an empty attribute, so the between code, the negation and the
  // operands can only have come from the bytes.
  AttrRule back = MakeEqualityRule(Attr());
  SerializeAttrRule(back, b.data(), b.size());
  EXPECT_EQ(back.value1.data, r.value1.data);
  EXPECT_EQ(back.value2.GetInteger(), 9);
  EXPECT_EQ(back.defaultValue.GetInteger(), 7);
  EXPECT_TRUE(back.negate);
  EXPECT_EQ(back.compare, eCmpBetween);

  // The VAL1 count claims more than is left: the operand stays as it was.
  std::vector<uint8_t> damaged{'V', 'A', 'L', '1'};
  PutI32(damaged, int32_t(b.size()) * 4);
  damaged.insert(damaged.end(), b.begin() + 8, b.begin() + 40);
  AttrRule d = MakeEqualityRule(Bytes(":Attr-Real:1", 4, Raw<double>(1)));
  SerializeAttrRule(d, damaged.data(), damaged.size());
  EXPECT_EQ(d.value1.key, ":Attr-Real:1");
  EXPECT_EQ(d.compare, eCmpEqual);
}

// A different key or an unknown compare code gives false whether or not the rule is negated.
// Equality of integers includes the stored size: 4 in eight bytes does not equal 4 in four.
TEST(UserAttrRules, MatchingByCodeAndType) {
  const auto I = [](int64_t v) { return Bytes(":Attr-Integer:1", 3, Raw(v)); };
  const auto R = [](double v) { return Bytes(":Attr-Real:1", 4, Raw(v)); };
  // Colour channels are compared as whole steps from 0 to 255 with the fraction cut off: 0.5 gives
  // 127.5 and 0.501 gives 127.755, both 127, while 0.504 gives 128.52, so 128.
  const auto C = [](double r) {
    Attr a = Keyed(":Attr-Color:1", 2);
    a.SetColor(r, 0.5, 0.5);
    return a;
  };
  const auto T = [](const char16_t* s) {
    Attr a = Keyed(":Attr-Text:1", 1);
    a.SetText(s);
    return a;
  };
  const auto Rule = [](Attr v1, Attr v2, int32_t cmp, bool neg) {
    // The default value is not set here but left as MakeEqualityRule makes it from v1. The unset
    // case relies on that: the default 4 stands in for the tested value and equals 4.
    AttrRule r = MakeEqualityRule(v1);
    r.value2 = std::move(v2);
    r.compare = cmp;
    r.negate = neg;
    return r;
  };
  struct Case {
    const char* what;
    AttrRule rule;
    Attr tested;
    bool want;
  } cases[] = {
      {"equal ints", Rule(I(4), Attr(), eCmpEqual, false), I(4), true},
      {"equal ints negated", Rule(I(4), Attr(), eCmpEqual, true), I(4), false},
      {"4 and 8 bytes differ in size", Rule(I(4), Attr(), eCmpEqual, false),
       Bytes(":Attr-Integer:1", 3, Raw<int32_t>(4)), false},
      {"other key", Rule(I(4), Attr(), eCmpEqual, true), Bytes(":Attr-Integer:2", 3, Raw<int64_t>(4)), false},
      {"colour 127 equals 127", Rule(C(0.5), Attr(), eCmpEqual, false), C(0.501), true},
      {"colour 127 against 128", Rule(C(0.5), Attr(), eCmpEqual, false), C(0.504), false},
      {"unset tested takes the default", Rule(I(4), Attr(), eCmpEqual, false),
       Bytes(":Attr-Integer:1", 3, {0}), true},
      {"empty is not unset", Rule(I(4), Attr(), eCmpEqual, false), Bytes(":Attr-Integer:1", 3, {}), false},
      {"contains", Rule(T(u"ol"), Attr(), eCmpContains, false), T(u"hole"), true},
      {"contains longer", Rule(T(u"holes"), Attr(), eCmpContains, false), T(u"hole"), false},
      {"between inside", Rule(I(1), I(5), eCmpBetween, false), I(3), true},
      {"between at bound", Rule(I(1), I(5), eCmpBetween, false), I(5), false},
      {"between real at lower bound", Rule(R(1), R(5), eCmpBetween, false), R(1), false},
      {"between real with a float value", Rule(R(1), R(5), eCmpBetween, false),
       Bytes(":Attr-Real:1", 4, Raw<float>(2.5f)), true},
      {"between text", Rule(T(u"a"), T(u"z"), eCmpBetween, false), T(u"m"), false},
      {"less int", Rule(I(5), Attr(), eCmpLess, false), I(4), true},
      {"less real equal", Rule(R(5), Attr(), eCmpLess, false), R(5), false},
      {"less colour", Rule(C(0.5), Attr(), eCmpLess, false), C(0.1), false},
      {"always", Rule(T(u"a"), Attr(), eCmpAlways, false), T(u"b"), true},
      {"code 7", Rule(I(4), Attr(), 7, false), I(4), false},
      {"code 7 negated", Rule(I(4), Attr(), 7, true), I(4), false},
  };
  // Between leaves out both bounds: with 1 and 5, the integer 3 matches, but the integer 5 and the
  // real 1 do not. Text under between and colours under less give false.
  for (const Case& c : cases) EXPECT_EQ(c.rule.Matches(c.tested), c.want) << c.what;
}

TEST(UserAttrRules, AnyAndValueOf) {
  const Attr four = Bytes(":Attr-Integer:1", 3, Raw<int64_t>(4));
  const Attr five = Bytes(":Attr-Integer:1", 3, Raw<int64_t>(5));
  const Attr other = Bytes(":Attr-Integer:2", 3, Raw<int64_t>(4));
  // The first entry with the key decides, even when a later one would match.
  EXPECT_FALSE(MakeEqualityRule(four).MatchesAny({other, five, four}));
  EXPECT_TRUE(MakeEqualityRule(four).MatchesAny({other, four, five}));
  EXPECT_FALSE(MakeEqualityRule(four).MatchesAny({other}));
  // Unlike MatchesAny, this goes on past an entry with the right key and the wrong value: five
  // fails, and four still matches.
  EXPECT_TRUE(MatchesValueOf(four, {five, other, four}));
  EXPECT_TRUE(MatchesValueOf(four, {Bytes(":Attr-Integer:1", 3, {0})}));
  EXPECT_FALSE(MatchesValueOf(four, {five, other}));
}

TEST(UserAttrMasks, Selection) {
  EXPECT_TRUE(UATR::MaskSelects(UATR::eAttMaskAll, 0));
  EXPECT_TRUE(UATR::MaskSelects(UATR::eAttMaskColor, 2));
  EXPECT_FALSE(UATR::MaskSelects(UATR::eAttMaskColor, 3));
  EXPECT_TRUE(UATR::MaskSelects(UATR::eAttMaskFeature | UATR::eAttMaskReal, 4));
  // The low 31 bits are all set, yet type 0 is not selected, while eAttMaskAll does select it. The
  // all mask is therefore a case of its own and not just a union of the type bits.
  EXPECT_FALSE(UATR::MaskSelects(0x7fffffff, 0));
  EXPECT_FALSE(UATR::MaskSelects(0x7fffffff, 9));
}

namespace {
// The hooks are plain functions without a context argument, so the fake clock and the fake answer
// live in file-level variables, which SetUp resets before each test.
uint32_t gTicks = 0;
int gPolls = 0;
bool gStop = false;
uint32_t FakeTicks() { return gTicks; }
bool FakeAbort(int16_t) {
  ++gPolls;
  return gStop;
}

class AttrProgressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = SetInterruptMode(1);
    gTicks = 1000;
    gPolls = 0;
    gStop = false;
    UATR::SetProgressPollHooks({FakeTicks, FakeAbort});
  }
  void TearDown() override {
    UATR::SetProgressPollHooks({});
    SetInterruptMode(saved_);
  }
  int32_t saved_ = 0;
};
}  // namespace

TEST_F(AttrProgressTest, BarRunsFromZeroToOne) {
  struct Case {
    int32_t items;
    std::vector<double> shown;
  } cases[] = {{5, {0, 0.25, 0.5, 0.75, 1, 1}}, {1, {0, 1, 1}}, {2, {0, 1, 1}}};
  for (const Case& c : cases) {
    UATR::CProgress p(31, c.items);
    ASSERT_TRUE(p.HasBar());
    // The first step shows 0 and the last item shows 1, so the divisor is the item count less one:
    // 5 items give 0/4 to 4/4. A step beyond the last item stays at 1.
    for (size_t i = 0; i < c.shown.size(); ++i) {
      EXPECT_FALSE(p.Step());
      EXPECT_NEAR(p.BarFraction(), c.shown[i], 1e-9) << c.items << " step " << i;
    }
  }
  UATR::CProgress none(31, 0);
  EXPECT_EQ(none.Total(), -1.0);
}

TEST_F(AttrProgressTest, NestedObjectsShowOneBar) {
  UATR::CProgress outer(21, 3);
  EXPECT_EQ(UATR::ProgressDepth(), 1);
  {
    UATR::CProgress inner(31, 3);
    EXPECT_FALSE(inner.HasBar());
    EXPECT_EQ(UATR::ProgressDepth(), 2);
    // This step must not move the outer bar. With 3 outer items the second outer step shows 1/2;
    // had the inner step counted, it would show 2/2.
    inner.Step();
  }
  EXPECT_EQ(UATR::ProgressDepth(), 1);
  outer.Step();
  outer.Step();
  EXPECT_NEAR(outer.BarFraction(), 0.5, 1e-9);
}

TEST_F(AttrProgressTest, PollsAtMostEveryTwentyTicksAndStopsForGood) {
  UATR::CProgress p(31, 10);
  EXPECT_FALSE(p.Step());
  EXPECT_FALSE(p.Step());
  EXPECT_EQ(gPolls, 1);
  // The last poll was at tick 1000, so at 1019 the gap is one tick short, and at 1020 it is
  // reached.
  gTicks += 19;
  EXPECT_FALSE(p.Step());
  EXPECT_EQ(gPolls, 1);
  gTicks += 1;
  gStop = true;
  EXPECT_TRUE(p.Step());
  EXPECT_EQ(gPolls, 2);
  gStop = false;
  EXPECT_TRUE(p.Step());  // stays stopped without asking again
  EXPECT_TRUE(p.Stopped());
  EXPECT_EQ(gPolls, 2);
}

TEST_F(AttrProgressTest, NoPollWithoutInterruptModeAndNoBarWhileSelecting) {
  SetInterruptMode(0);
  // The fixture does not put this flag back, so the end of the test has to; an ASSERT in between
  // could return before that and leave it set for later tests.
  UATR::SetSelectingFromAttrs(true);
  {
    UATR::CProgress p(31, 4);
    EXPECT_FALSE(p.HasBar());
    gStop = true;
    EXPECT_FALSE(p.Step());
    EXPECT_EQ(gPolls, 0);
    // The mode is looked at on each step and not just at construction, so the same object starts
    // asking now.
    SetInterruptMode(1);
    EXPECT_TRUE(p.Step());  // still polls without a bar
  }
  UATR::SetSelectingFromAttrs(false);
  EXPECT_EQ(UATR::ProgressDepth(), 0);
}
