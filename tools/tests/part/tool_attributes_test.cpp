// A tool's custom holder record and user attributes written to a resource file and read back
// into another part; the tools' attribute lists in the part's attribute store.
#include <gtest/gtest.h>

#include "pathdata/store/path_tables.h"

#include <cstring>
#include <string>
#include <vector>

#include "geometry/attr_lists.h"
#include "geometry/le_codec.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "tools/part/tool_attributes.h"
#include "tools/part/tool_marks.h"
#include "tools/tests/tool_test_support.h"

namespace {

using namespace tooltest;

// The tests look for one block of this type per tool, with the tool's number as the resource id.
// It holds the tool's user attributes as consecutive records.
const ResType kStab = FourCC("stab");
// Holds the custom holder's bytes just as the attribute has them, also under the tool's number.
const ResType kTlat = FourCC("tlat");

// The attribute store is shared state outside the tools, so the fixture frees it on both sides of
// each test. Names defined by one test would otherwise still resolve in the next.
class ToolAttributes : public ToolFilesTest {
 protected:
  void SetUp() override {
    ToolFilesTest::SetUp();
    FreeAttStore();
    // Loading no data at all gives an empty store that definitions can be installed into. A
    // failure here keeps the test body from running.
    ASSERT_TRUE(LoadAttributes(nullptr, 0, nullptr, 0));
  }
  void TearDown() override {
    FreeAttStore();
    ToolFilesTest::TearDown();
  }
  // A new part: its attribute store empty, the definitions installed by the last part gone.
  static void NewPart() {
    // Touches only the store. A tool refers to its list by an index, so callers also clear the
    // tools and reset the tool table; a tool kept from before would hold an index into the store
    // that has gone.
    FreeAttStore();
    ASSERT_TRUE(LoadAttributes(nullptr, 0, nullptr, 0));
  }
  // Defines the name in the part, gets or creates the tool's list and adds one attribute without a
  // value, which the caller then sets. Defining a name again with the same type is accepted, so a
  // test may install it beforehand. Returns null when the tool gets no list.
  static Attribute* AddAtt(QV_MarskTool* tool, const char* name, int32_t type) {
    EXPECT_TRUE(InstallAttDef(name, type));
    AttList* list = tool->AddAttList();
    return list ? AddAttribute(list, FindAttrDefKey(name)) : nullptr;
  }
  // Get1Resource searches only the current resource file, hence the UseResFile first. The bytes
  // are copied out, so the result does not depend on the handle. A missing block and a block of
  // zero bytes both come back as an empty vector.
  static std::vector<uint8_t> Block(int16_t file, ResType type, int16_t id) {
    UseResFile(file);
    Handle h = Get1Resource(type, id);
    if (!h) return {};
    const auto* p = reinterpret_cast<const uint8_t*>(*h);
    return std::vector<uint8_t>(p, p + GetHandleSize(h));
  }
  // Writes a raw block past the writers under test, for damaged, foreign or leftover records. Once
  // added, the handle belongs to the resource file and must not be disposed here.
  static void PutBlock(int16_t file, ResType type, int16_t id, const std::vector<uint8_t>& b) {
    UseResFile(file);
    Handle h = NewHandle(Size(b.size()));
    // An empty vector may have a null data pointer, so the copy is skipped for it.
    if (!b.empty()) std::memcpy(*h, b.data(), b.size());
    addresource(h, type, id, "");
    ASSERT_EQ(ResError(), noErr);
  }
  static SavedAttribute Rec(int32_t type, std::string name, std::vector<uint8_t> value) {
    SavedAttribute a;
    a.type = type;
    a.name = std::move(name);
    a.value = std::move(value);
    return a;
  }
};

// The thousands pick the letter and the remainder is written with three digits: 1012 is 1 and 012,
// giving "B012", while 305 is 0 and 305, giving "A305". The pairs 999/1000 and 0/1999 check the
// change of letter and both ends of the range.
TEST(PathTypeCode, SpellsTheCellNumberAfterItsThousandsLetter) {
  struct Case {
    int32_t k;
    ResType want;
  } cases[] = {
      {12, FourCC("A012")},   {1012, FourCC("B012")}, {999, FourCC("A999")},
      {1999, FourCC("B999")}, {0, FourCC("A000")},    {1000, FourCC("B000")},
      {305, FourCC("A305")},
  };
  for (const Case& c : cases) EXPECT_EQ(PathTypeCode(c.k), c.want) << c.k;
  // The least significant byte carries the letter.
  EXPECT_EQ(PathTypeCode(12) & 0xFF, uint32_t('A'));
  // "A012" is packed first character lowest, so the value is 0x32313041 and its top byte is the
  // last digit.
  EXPECT_EQ(PathTypeCode(12) >> 24, uint32_t('2'));
}

TEST(PathTypeCode, NoCopyTypeIsOneOfThePathStoresCodes) {
  // A tool file is a copy of the part with its stored paths: a copy under a path code would
  // replace the part's path of that serial.
  for (int32_t k = 0; k <= 1999; ++k) {
    // Covers each number that the letters A and B can spell. The assertion stops at the first
    // clash instead of reporting up to 2000 of them.
    ASSERT_FALSE(IsPathCode(PathTypeCode(k))) << k;
    ASSERT_FALSE(IsPathCode(PathTypeCode(k), true)) << k;
  }
  // The path store has a code of its own for serial 12, which converts back to 12 and differs from
  // the copy type of the same number.
  EXPECT_EQ(PathSerialFromCode(PathCodeFromSerial(12)), 12);
  EXPECT_NE(PathTypeCode(12), PathCodeFromSerial(12));
}

TEST_F(ToolAttributes, AToolKeepsItsListInThePartsStoreByItsIndex) {
  FlatEndMill* t = Place<FlatEndMill>(2);
  EXPECT_EQ(t->GetAttList(), nullptr);
  AttList* list = t->AddAttList();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(t->AddAttList(), list);  // one list per tool
  EXPECT_EQ(t->GetAttList(), list);
  // The tool holds an index, not the list; looking that index up in the store must lead to the
  // same list.
  EXPECT_EQ(GetAttrSet(t->GetAttIndex()), list);
  ASSERT_TRUE(InstallAttDef("Coolant", kAttrInt));
  ASSERT_NE(AddAttribute(list, FindAttrDefKey("Coolant")), nullptr);

  // The first deletion succeeds and resets the index to -1; the second one below finds no list and
  // answers false.
  EXPECT_TRUE(t->DeleteAttList());
  EXPECT_EQ(t->GetAttIndex(), -1);
  EXPECT_EQ(t->GetAttList(), nullptr);
  EXPECT_EQ(GetAttListCount(list), 0);  // the store's list is emptied, not handed on
  EXPECT_FALSE(t->DeleteAttList());
  // The emptied list is not reused: the tool gets a different one, so a pointer kept from before
  // the deletion does not see the new attributes.
  AttList* again = t->AddAttList();
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again, list);
  // An index that names no list of the store gives no list.
  t->SetAttIndex(500);
  EXPECT_EQ(t->GetAttList(), nullptr);
}

TEST_F(ToolAttributes, SavedAttributesTravelToAnotherPartByName) {
  FlatEndMill* t = Place<FlatEndMill>(4);
  ASSERT_TRUE(SetAttrInt(AddAtt(t, "Coolant", kAttrInt), 7));
  ASSERT_TRUE(SetAttrReal(AddAtt(t, "Stickout", kAttrReal), 1.25));
  ASSERT_TRUE(SetAttrText(AddAtt(t, "Supplier", kAttrText), "Acme Tools"));
  // Type 9 can be defined and added in the part, but it lies outside the types that are written,
  // so this attribute must be missing from the block and from the other part.
  ASSERT_NE(AddAtt(t, "Future", 9), nullptr);
  const int16_t file = Open("tools.tlst");
  ASSERT_GT(file, 0);
  ASSERT_EQ(WriteSavedAttributes(file, 4), 0);

  const std::vector<uint8_t> block = Block(file, kStab, 4);
  // Starts as true so that the check below proves the parser sets it to false.
  bool damaged = true;
  const auto recs = ParseSavedAttributes(block.data(), block.size(), &damaged);
  EXPECT_FALSE(damaged);
  ASSERT_EQ(recs.size(), 3u);  // the type above 7 is not written
  // List order: newest first.
  EXPECT_EQ(recs[0].name, "Supplier");
  // Text is stored without its terminating NUL: 10 bytes here. The length in the record is what
  // ends it.
  EXPECT_EQ(recs[0].value.size(), std::strlen("Acme Tools"));
  EXPECT_EQ(recs[1].name, "Stickout");
  EXPECT_EQ(recs[1].value.size(), 8u);
  EXPECT_EQ(recs[2].name, "Coolant");
  EXPECT_EQ(recs[2].type, kAttrInt);
  EXPECT_EQ(recs[2].value.size(), 4u);

  // With the old definitions gone, those found after the read can only have come from the file.
  NewPart();
  ClearPartTools();
  ResetToolTable();
  FlatEndMill* u = Place<FlatEndMill>(9);
  // Source and target numbers differ on purpose: the block of tool 4 goes to tool 9. Attributes
  // are matched by name, since the new part assigns its own keys.
  ASSERT_EQ(ReadSavedAttributes(file, 4, 9), 0);
  EXPECT_EQ(GetPartAttDefType(FindAttrDefKey("Coolant")), kAttrInt);
  EXPECT_EQ(GetPartAttDefType(FindAttrDefKey("Stickout")), kAttrReal);
  EXPECT_EQ(GetPartAttDefType(FindAttrDefKey("Supplier")), kAttrText);
  EXPECT_EQ(FindAttrDefKey("Future"), -1);
  AttList* list = u->GetAttList();
  ASSERT_NE(list, nullptr);
  int32_t i = 0;
  double r = 0;
  char text[32] = {};
  EXPECT_TRUE(GetAttrInt(FindAttrDef(list, FindAttrDefKey("Coolant")), &i));
  EXPECT_TRUE(GetAttrReal(FindAttrDef(list, FindAttrDefKey("Stickout")), &r));
  EXPECT_TRUE(GetAttrText(FindAttrDef(list, FindAttrDefKey("Supplier")), text, sizeof text));
  EXPECT_EQ(i, 7);
  // 1.25 has an exact binary form, so the stored value must come back equal without a tolerance.
  EXPECT_EQ(r, 1.25);
  EXPECT_STREQ(text, "Acme Tools");
}

// The writer answers -1 when there is no tool or no list and -2 when the list is empty. The reader
// answers -1 for a missing block and for one of zero bytes alike.
TEST_F(ToolAttributes, SavedAttributesAnswerTheirCodesAndWriteNothingWithoutValues) {
  FlatEndMill* t = Place<FlatEndMill>(3);
  const int16_t file = Open("codes.tlst");
  EXPECT_EQ(WriteSavedAttributes(file, 3), -1);  // no list
  ASSERT_NE(t->AddAttList(), nullptr);
  EXPECT_EQ(WriteSavedAttributes(file, 3), -2);  // an empty list
  EXPECT_EQ(WriteSavedAttributes(file, 8), -1);  // no tool
  EXPECT_TRUE(Block(file, kStab, 3).empty());
  EXPECT_EQ(ReadSavedAttributes(file, 3, 3), -1);
  PutBlock(file, kStab, 5, {});
  EXPECT_EQ(ReadSavedAttributes(file, 5, 3), -1);  // an empty block
}

// The three refusals come in the order of the checks: -1 without the definition, -2 without a
// list, -3 without the attribute. Each step of the set-up removes one of them, and none of the
// refused calls leaves a block behind.
TEST_F(ToolAttributes, HolderRecordRoundTripsItsBytes) {
  FlatEndMill* t = Place<FlatEndMill>(6);
  const int16_t file = Open("holder.tlst");
  EXPECT_EQ(WriteHolderRecord(file, 6), -1);  // the part has no such definition
  ASSERT_TRUE(InstallAttDef(kCustomHolderAttName, kAttrBinary));
  EXPECT_EQ(WriteHolderRecord(file, 6), -2);  // no list
  ASSERT_NE(t->AddAttList(), nullptr);
  EXPECT_EQ(WriteHolderRecord(file, 6), -3);  // no attribute
  EXPECT_TRUE(Block(file, kTlat, 6).empty());
  // Zeros in the middle and a 0xFF would expose code that treats the record as text or stops at a
  // NUL.
  const std::vector<uint8_t> holder = {1, 0, 2, 0, 0xFF, 7, 0, 9};
  ASSERT_TRUE(SetAttrBinary(AddAtt(t, kCustomHolderAttName, kAttrBinary), holder.data(),
                            holder.size()));
  ASSERT_EQ(WriteHolderRecord(file, 6), 0);
  EXPECT_EQ(Block(file, kTlat, 6), holder);  // the raw bytes, no header

  NewPart();
  ClearPartTools();
  ResetToolTable();
  FlatEndMill* u = Place<FlatEndMill>(2);
  ASSERT_EQ(ReadHolderRecord(file, 6, 2), 0);
  // The new part had no such definition, so the read must install it, with the binary type.
  EXPECT_EQ(GetPartAttDefType(FindAttrDefKey(kCustomHolderAttName)), kAttrBinary);
  const Attribute* att = FindAttrDef(u->GetAttList(), FindAttrDefKey(kCustomHolderAttName));
  ASSERT_EQ(AttrBinarySize(att), int32_t(holder.size()));
  std::vector<uint8_t> got(holder.size());
  ASSERT_TRUE(GetAttrBinary(att, got.data(), got.size()));
  EXPECT_EQ(got, holder);
}

TEST_F(ToolAttributes, AFileWithoutTheToolsHolderRecordChangesNothing) {
  FlatEndMill* t = Place<FlatEndMill>(6);
  const uint8_t mine[3] = {5, 6, 7};
  ASSERT_TRUE(SetAttrBinary(AddAtt(t, kCustomHolderAttName, kAttrBinary), mine, 3));
  const int16_t file = Open("other.tlst");
  PutBlock(file, kTlat, 4, {1, 2});  // another tool's record
  // A missing record is not an error: the call answers 0 and the attribute the tool already has
  // stays.
  EXPECT_EQ(ReadHolderRecord(file, 6, 6), 0);
  const Attribute* att = FindAttrDef(t->GetAttList(), FindAttrDefKey(kCustomHolderAttName));
  uint8_t got[3] = {};
  ASSERT_TRUE(GetAttrBinary(att, got, 3));
  EXPECT_EQ(std::memcmp(got, mine, 3), 0);
  // A part without tool 6's attribute gets none either.
  FlatEndMill* bare = Place<FlatEndMill>(7);
  EXPECT_EQ(ReadHolderRecord(file, 7, 7), 0);
  // Not even an empty list is made for a tool that receives nothing.
  EXPECT_EQ(bare->GetAttList(), nullptr);
  // A name the part holds with another type refuses the record and keeps its value.
  ASSERT_TRUE(InstallAttDef("MK_OTHER", kAttrInt));
  FreeAttStore();
  ASSERT_TRUE(LoadAttributes(nullptr, 0, nullptr, 0));
  ASSERT_TRUE(InstallAttDef(kCustomHolderAttName, kAttrInt));
  // The record of tool 4 does exist in the file, so the refusal comes from the name being defined
  // as an integer here.
  EXPECT_EQ(ReadHolderRecord(file, 4, 7), -3);
}

// Builds one record header by hand: type at offset 0, name in the 32 bytes from offset 4, value
// length at offset 36. The length is written unchecked so that a case can state a false one. A
// name of 32 characters fills its field and leaves no NUL.
std::vector<uint8_t> Header(int32_t type, const std::string& name, int32_t length) {
  std::vector<uint8_t> h(kSavedAttHeaderSize, 0);
  lecodec::PutI32(h.data(), type);
  std::memcpy(h.data() + 4, name.data(), std::min<size_t>(name.size(), 32));
  lecodec::PutI32(h.data() + 36, length);
  return h;
}

std::vector<uint8_t> Cat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(SavedAttributeBlocks, AWalkStopsAtTheFirstRecordThatDoesNotFit) {
  std::vector<uint8_t> good;
  SavedAttribute a;
  a.type = kAttrInt;
  a.name = "Coolant";
  a.value = {7, 0, 0, 0};
  AppendSavedAttribute(good, a);
  // Each tail follows one good record of type, name and 4 value bytes. 39 bytes are one short of a
  // header, and a stated length of 5 with 4 bytes left overruns the block. A length of 0 is valid,
  // so that record counts and the walk ends exactly at the block's end.
  struct Case {
    const char* what;
    std::vector<uint8_t> tail;
    size_t records;
    bool damaged;
  } cases[] = {
      {"nothing after", {}, 1, false},
      {"a header cut short", std::vector<uint8_t>(39, 0), 1, true},
      {"a value longer than the block", Cat(Header(3, "Name", 5), {'x', 'x', 'x', 'x'}), 1, true},
      {"a negative length", Header(3, "Name", -4), 1, true},
      {"a record of length 0", Header(0, "Empty", 0), 2, false},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> block = good;
    block.insert(block.end(), c.tail.begin(), c.tail.end());
    // Preset to the opposite of the expected answer, so a parser that leaves it unset fails.
    bool damaged = !c.damaged;
    const auto recs = ParseSavedAttributes(block.data(), block.size(), &damaged);
    EXPECT_EQ(recs.size(), c.records) << c.what;
    EXPECT_EQ(damaged, c.damaged) << c.what;
    // The next line reads the first record, which must exist.
    ASSERT_FALSE(recs.empty()) << c.what;
    EXPECT_EQ(recs[0].name, "Coolant") << c.what;
  }
  // A name that fills its 32 bytes without a NUL is cut at 31 characters.
  std::vector<uint8_t> longName = Header(1, std::string(32, 'n'), 4);
  // Supplies the 4 value bytes the header promises, so that only the name is unusual.
  longName.insert(longName.end(), 4, 0);
  const auto recs = ParseSavedAttributes(longName.data(), longName.size());
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0].name, std::string(31, 'n'));
}

TEST_F(ToolAttributes, ADamagedBlockInstallsWhatCameBeforeTheDamage) {
  std::vector<uint8_t> block;
  AppendSavedAttribute(block, Rec(kAttrInt, "Coolant", {3, 0, 0, 0}));
  // Promises 100 bytes of text where only 2 follow.
  const std::vector<uint8_t> cut = Header(kAttrText, "Supplier", 100);
  block.insert(block.end(), cut.begin(), cut.end());
  block.insert(block.end(), {'A', 'c'});
  FlatEndMill* t = Place<FlatEndMill>(1);
  const int16_t file = Open("damaged.tlst");
  PutBlock(file, kStab, 1, block);
  // Damage behind a usable record is not reported as a failure; the call still answers 0.
  EXPECT_EQ(ReadSavedAttributes(file, 1, 1), 0);
  int32_t v = 0;
  EXPECT_TRUE(GetAttrInt(FindAttrDef(t->GetAttList(), FindAttrDefKey("Coolant")), &v));
  EXPECT_EQ(v, 3);
  // The damaged record is dropped before its name is defined, so the part gets no definition
  // without a value.
  EXPECT_EQ(FindAttrDefKey("Supplier"), -1);
}

// Tools 2 and 5 become 4 and 1, so a mix-up of source and target numbers would show.
TEST_F(ToolAttributes, EveryToolInUseCarriesItsRecordsToTheToolItBecomes) {
  FlatEndMill* a = Place<FlatEndMill>(2);
  Place<FlatEndMill>(3);  // no attributes: writes nothing
  FlatEndMill* c = Place<FlatEndMill>(5);
  const uint8_t holder[4] = {9, 8, 7, 6};
  ASSERT_TRUE(SetAttrBinary(AddAtt(a, kCustomHolderAttName, kAttrBinary), holder, 4));
  ASSERT_TRUE(SetAttrInt(AddAtt(c, "Coolant", kAttrInt), 11));
  const int16_t file = Open("process.eprc2");
  WriteToolAttributeRecords(file);
  EXPECT_EQ(Block(file, kTlat, 2).size(), 4u);
  EXPECT_TRUE(Block(file, kTlat, 3).empty());
  EXPECT_TRUE(Block(file, kStab, 3).empty());
  EXPECT_TRUE(Block(file, kTlat, 5).empty());
  EXPECT_FALSE(Block(file, kStab, 5).empty());

  NewPart();
  ClearPartTools();
  ResetToolTable();
  FlatEndMill* x = Place<FlatEndMill>(1);
  FlatEndMill* y = Place<FlatEndMill>(4);
  ReadToolAttributeRecords(file, 5, 1);
  ReadToolAttributeRecords(file, 2, 4);
  ReadToolAttributeRecords(file, 5, 7);  // no tool 7: nothing happens
  int32_t v = 0;
  EXPECT_TRUE(GetAttrInt(FindAttrDef(x->GetAttList(), FindAttrDefKey("Coolant")), &v));
  EXPECT_EQ(v, 11);
  EXPECT_EQ(AttrBinarySize(FindAttrDef(y->GetAttList(), FindAttrDefKey(kCustomHolderAttName))), 4);
  EXPECT_EQ(FindAttrDef(y->GetAttList(), FindAttrDefKey("Coolant")), nullptr);

  // A later write holds the records of the tools as they are now: tool 4 has the holder
  // record, tool 1 its attributes and nothing else is left of the first write.
  PutBlock(file, kStab, 8, {1, 2, 3});  // of a tool since deleted
  ASSERT_TRUE(x->GetAttList() != nullptr);
  // Writing is a full replacement: records under numbers that no longer have any, here 2, 5 and
  // the planted 8, are removed.
  WriteToolAttributeRecords(file);
  EXPECT_TRUE(Block(file, kTlat, 2).empty());
  EXPECT_TRUE(Block(file, kStab, 5).empty());
  EXPECT_TRUE(Block(file, kStab, 8).empty());
  EXPECT_EQ(Block(file, kTlat, 4).size(), 4u);
  EXPECT_FALSE(Block(file, kStab, 1).empty());
  ASSERT_TRUE(y->DeleteAttList());
  // Tool 4 is still in use but has lost its list, and that alone is enough to remove its record.
  WriteToolAttributeRecords(file);
  EXPECT_TRUE(Block(file, kTlat, 4).empty());  // its attributes went
}

// A tool in use without a mark answers 0, a number not in use answers -1. 999 is the last entry of
// the tool table.
TEST_F(ToolAttributes, MarksBelongToToolsInUseUntilCleared) {
  Place<FlatEndMill>(3);
  Place<FlatEndMill>(999);
  EXPECT_EQ(GetToolMark(3), 0);
  EXPECT_EQ(GetToolMark(4), -1);
  SetToolMark(3, kToolMarkImported);
  SetToolMark(999, 1);
  SetToolMark(4, kToolMarkImported);  // not in use: no mark
  EXPECT_EQ(GetToolMark(3), kToolMarkImported);
  EXPECT_EQ(GetToolMark(999), 1);
  EXPECT_EQ(GetToolMark(4), -1);
  Place<FlatEndMill>(4);
  // The mark set while number 4 was free was dropped, not kept for the tool placed later.
  EXPECT_EQ(GetToolMark(4), 0);
  ClearToolMarks();
  EXPECT_EQ(GetToolMark(3), 0);
  EXPECT_EQ(GetToolMark(999), 0);
}

// A custom holder counts as solid with custom type 4 and as path with custom type 0, and only
// under the holder type that means custom: 1 for a mill tool, 3 for a lathe tool. Custom type 1 is
// neither.
TEST_F(ToolAttributes, HolderKindsFollowTheHolderAndCustomHolderTypes) {
  struct Case {
    int32_t holderType;
    int32_t customType;
    bool solid;
    bool path;
  } cases[] = {
      {1, 4, true, false}, {1, 0, false, true}, {1, 1, false, false},
      {0, 4, false, false},  // a database holder
      {2, 0, false, false},  // no holder
  };
  SetPart(false, true);  // a closed part checks no solid
  for (const Case& c : cases) {
    FlatEndMill t;
    t.SetHolderType(c.holderType);
    t.SetCustomHolderType(c.customType);
    EXPECT_EQ(HasSolidCustomHolder(&t), c.solid) << c.holderType << "/" << c.customType;
    EXPECT_EQ(HasPathCustomHolder(&t), c.path) << c.holderType << "/" << c.customType;
  }
  Groove lathe;
  lathe.SetHolderType(3);
  lathe.SetCustomHolderType(0);
  EXPECT_TRUE(HasPathCustomHolder(&lathe));
  lathe.SetHolderType(1);
  // Holder type 1 means custom for a mill tool only; the same number on a lathe tool does not.
  EXPECT_FALSE(HasPathCustomHolder(&lathe));
  EXPECT_FALSE(HasSolidCustomHolder(nullptr));
}

}  // namespace
