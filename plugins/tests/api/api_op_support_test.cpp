// The operation services of the plug-in interface: line ends of operation texts, the entry
// defaults of every entry mode, the contour test, tool values into the tool's units, the utility
// tools a plug-in lists, operation instances handed in by plug-ins, the first selected process,
// the tile selection and the calculation of the current process group.
#include "plugins/api/api_op_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "document/op_info.h"
#include "document/op_services.h"
#include "document/op_tile_list_state.h"
#include "document/tests/ops_fixture.h"
#include "machine/progitr/flow_itr.h"
#include "tools/tests/tool_test_support.h"
#include "tools/utility/utool.h"

namespace {

// ---- Line ends ----------------------------------------------------------------------------

struct LineEndCase {
  const char* text;
  size_t size;  // the buffer, NUL included
  const char* expected;
};

// Three characters and the NUL of "A\rB" fill a buffer of 4, so no line feed fits. "A\rB\rC" needs
// 6 bytes as it is: with 7 only the first return gets its line feed, with 8 both do. A return that
// already has one is not given a second, and a lone line feed stays alone.
const LineEndCase kLineEnds[] = {
    {"A\rB", 16, "A\r\nB"},
    {"A\r\nB", 16, "A\r\nB"},
    {"A\r", 16, "A\r\n"},
    {"\r\r", 16, "\r\n\r\n"},
    {"A\nB", 16, "A\nB"},
    {"", 16, ""},
    // Full buffers: a line feed that would not fit is left out and the text stays terminated.
    {"A\rB", 4, "A\rB"},
    {"A\rB\rC", 7, "A\r\nB\rC"},
    {"A\rB\rC", 8, "A\r\nB\r\nC"},
    {"A\r", 4, "A\r\n"},
};

TEST(ApiOpTexts, CarriageReturnsGetTheirLineFeedsWhileTheBufferHasRoom) {
  for (const LineEndCase& c : kLineEnds) {
    SCOPED_TRACE(::testing::Message() << '"' << c.expected << "\" in " << c.size);
    // Four marker bytes behind the stated size show any write past it. The byte and the wide form
    // go through the same table, and the wide form's size counts characters, not bytes.
    std::vector<char> buf(c.size + 4, 'x');  // the bytes past the size must stay as they are
    std::strcpy(buf.data(), c.text);
    // The result is the length of the finished text without its NUL.
    EXPECT_EQ(NormalizeLineEnds(buf.data(), c.size), std::strlen(c.expected));
    EXPECT_STREQ(buf.data(), c.expected);
    for (size_t i = c.size; i < buf.size(); ++i) EXPECT_EQ(buf[i], 'x') << i;

    std::vector<char16_t> wide(c.size + 4, u'x');
    // The loop runs up to and including the length, so the NUL is copied too; without it the wide
    // text would run on into the markers.
    for (size_t i = 0; i <= std::strlen(c.text); ++i) wide[i] = char16_t(c.text[i]);
    EXPECT_EQ(NormalizeLineEndsW(wide.data(), c.size), std::strlen(c.expected));
    std::u16string got(wide.data());
    EXPECT_EQ(std::string(got.begin(), got.end()), c.expected);
    for (size_t i = c.size; i < wide.size(); ++i) EXPECT_EQ(wide[i], u'x') << i;
  }
}

TEST(ApiOpTexts, ABufferWithoutANulIsTerminatedInsideIt) {
  // All four bytes are taken by letters, so the terminator can only go in place of the 'D', and
  // the length becomes 3.
  char buf[4] = {'A', 'B', 'C', 'D'};
  EXPECT_EQ(NormalizeLineEnds(buf, sizeof buf), 3u);
  EXPECT_STREQ(buf, "ABC");
  // A null buffer counts as an empty text, whatever size is given with it.
  EXPECT_EQ(NormalizeLineEnds(nullptr, 8), 0u);
}

TEST(ApiOpTexts, CopiesWriteAtMostTheLengthAndTheNul) {
  // The length leaves out the NUL, so the caller's buffer is one byte larger. Line feeds count
  // towards the length: "A\rB" with 4 becomes the four characters of "A\r\nB", while with 2 just
  // "A\r" is left and its line feed no longer fits.
  struct Case {
    std::string source;
    size_t length;
    std::string expected;
  } cases[] = {
      {"ABCD", 4, "ABCD"},  // exactly the length: whole, the NUL just behind it
      {"ABCDEF", 4, "ABCD"},
      {"AB", 4, "AB"},
      {"A\rB", 4, "A\r\nB"},
      {"A\rB", 2, "A\r"},
      {"\r", 1, "\r"},
      {"", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source + " / " + std::to_string(c.length));
    std::vector<char> buf(c.length + 3, 'x');
    EXPECT_EQ(CopyOpInfoText(c.source, buf.data(), c.length), c.expected.size());
    EXPECT_EQ(std::string(buf.data()), c.expected);
    // length + 1 bytes are the caller's; the two behind them are not written.
    EXPECT_EQ(buf[c.length + 1], 'x');
    EXPECT_EQ(buf[c.length + 2], 'x');
  }
}

TEST(ApiOpTexts, LineFeedsAreStrippedAndCarriageReturnsStay) {
  // "A\nB\r\n" loses both line feeds and keeps its return, giving "AB\r". Returns are what
  // NormalizeLineEnds starts from, so a stripped text can get its line ends back.
  struct Case {
    std::string text, expected;
  } cases[] = {{"A\nB\r\n", "AB\r"}, {"\n\n", ""}, {"AB", "AB"}, {"\rA\n\nB\n", "\rAB"}};
  for (const Case& c : cases) {
    std::string s = c.text;
    StripNewlines(s);
    EXPECT_EQ(s, c.expected);
    std::u16string w(c.text.begin(), c.text.end());
    StripNewlinesW(w);
    EXPECT_EQ(std::string(w.begin(), w.end()), c.expected);
  }
}

// ---- Entry defaults -------------------------------------------------------------------------

// One item of an expected entry block: a double, or a zero word of 4 bytes.
struct Item {
  char type;  // 'd' double, 'i' 4 zero bytes
  double value;
};

// The items of a block lie back to back from byte `at`, without padding. The three doubles of mode
// 1 at 3184, for example, cover bytes 3184 to 3207.
struct EntryCase {
  const char* name;
  int32_t machine, kind, mode;
  bool inch;
  int32_t at;  // -1: nothing written
  std::vector<Item> block;
};

constexpr double kV = 0.125;  // the double at byte 57

// Contour and drill records take the blocks of modes 1 and 2 at 3184, pockets at 3708; mode 4 uses
// 3708 for every kind listed. The fixed lengths follow the part's units, 0.25 becoming 6.35 and
// 1.0 becoming 25.4, but kV is copied from the record and stays 0.125 in a metric part.
const EntryCase kEntryCases[] = {
    {"mode 1 contour", 0, 1, 1, true, 3184, {{'d', 0}, {'d', 0}, {'d', 0}}},
    {"mode 1 pocket", 0, 2, 1, true, 3708, {{'d', 0}, {'d', 0}, {'d', 0}}},
    {"mode 1 drill", 0, 0, 1, false, 3184, {{'d', 0}, {'d', 0}, {'d', 0}}},
    {"mode 2 contour inch", 0, 1, 2, true, 3184,
     {{'i', 0}, {'d', kV}, {'d', 0.25}, {'d', 1.0}, {'i', 0}, {'d', 0}, {'i', 0}}},
    {"mode 2 pocket metric", 0, 2, 2, false, 3708,
     {{'i', 0}, {'d', kV}, {'d', 6.35}, {'d', 25.4}, {'i', 0}, {'d', 0}, {'i', 0}}},
    {"mode 3 pocket inch", 0, 2, 3, true, 3708,
     {{'i', 0}, {'d', kV}, {'d', 0.25}, {'d', 1.0}, {'d', 0}, {'d', 1.0}, {'i', 0}, {'d', 0}, {'i', 0}}},
    {"mode 3 pocket metric", 0, 2, 3, false, 3708,
     {{'i', 0}, {'d', kV}, {'d', 6.35}, {'d', 25.4}, {'d', 0}, {'d', 25.4}, {'i', 0}, {'d', 0}, {'i', 0}}},
    {"mode 3 contour", 0, 1, 3, true, -1, {}},
    {"mode 4 contour inch", 0, 1, 4, true, 3708, {{'d', 0}, {'d', 0.25}}},
    {"mode 4 contour metric", 0, 1, 4, false, 3708, {{'d', 0}, {'d', 6.35}}},
    {"mode 4 pocket", 0, 2, 4, true, 3708, {{'d', 0}, {'d', 0.25}}},
    {"mode 4 surface", 0, 4, 4, false, 3708, {{'d', 0}, {'d', 6.35}}},
    {"mode 0", 0, 1, 0, true, -1, {}},
    {"mode 5", 0, 2, 5, true, -1, {}},
    {"lathe", 1, 1, 1, true, -1, {}},
    {"lathe mode 4", 1, 0, 4, true, -1, {}},
    {"no machine", 2, 1, 2, true, -1, {}},
};

trOpInfo PatternRecord(int32_t machine, int32_t kind) {
  trOpInfo info;
  // Neighbouring bytes get different values, so a block written at a wrong offset or one item too
  // long shows up in the comparison. The fields set below must come after this loop, which would
  // overwrite them.
  for (int32_t i = 0; i < kOpInfoSize; ++i) info.bytes[i] = uint8_t(0xA5 ^ i);
  info.setMachineType(machine);
  info.setKind(kind);
  std::memcpy(info.bytes + 57, &kV, 8);
  return info;
}

TEST(ApiEntryDefaults, EveryModeWritesItsBlockAndNothingElse) {
  for (const EntryCase& c : kEntryCases) {
    SCOPED_TRACE(c.name);
    SetPartUnits(c.inch);
    trOpInfo info = PatternRecord(c.machine, c.kind);
    // The expected record starts as a full copy and gets only the block of the case, so the bytes
    // outside the block are checked to be unchanged.
    trOpInfo expected = info;
    // A case with -1 turns into a huge offset here, which does no harm because its block is empty
    // and the loop does not run.
    size_t at = size_t(c.at);
    for (const Item& item : c.block) {
      if (item.type == 'd') {
        std::memcpy(expected.bytes + at, &item.value, 8);
        at += 8;
      } else {
        std::memset(expected.bytes + at, 0, 4);
        at += 4;
      }
    }
    ResetOpEntryDefaults(c.mode, info);
    // The whole record is compared, and the ASSERT stops at the first wrong byte instead of
    // reporting thousands.
    for (int32_t i = 0; i < kOpInfoSize; ++i)
      ASSERT_EQ(info.bytes[i], expected.bytes[i]) << "byte " << i;
  }
  // The part units are shared with other tests, and the last case may have left them in either
  // unit.
  SetPartUnits(true);
}

TEST(ApiEntryDefaults, ContourLikeRecords) {
  // On a mill, kinds 1 and 2 are contour-like; on a lathe, kinds 0 and 1 are. millOnly takes the
  // lathe ones out and changes nothing for the mill. Kind 1 of machine type 2 is not contour-like.
  struct Case {
    int32_t machine, kind;
    bool millOnly, expected;
  } cases[] = {
      {0, 0, false, false}, {0, 1, false, true}, {0, 2, false, true}, {0, 3, false, false},
      {0, 4, false, false}, {0, 1, true, true},  {0, 2, true, true},  {1, 0, false, true},
      {1, 1, false, true},  {1, 2, false, false}, {1, 0, true, false}, {1, 1, true, false},
      {2, 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.machine << "/" << c.kind << "/" << c.millOnly);
    EXPECT_EQ(IsContourLikeInfo(PatternRecord(c.machine, c.kind), c.millOnly), c.expected);
  }
}

// ---- Tool values into the tool's units ------------------------------------------------------

class ApiToolUnits : public tooltest::ToolTest {};

TEST_F(ApiToolUnits, EveryCodeGroupScalesItsValuesByThePartAndToolUnits) {
  tooltest::Place<tooltest::FlatEndMill>(1)->SetUnits(QVTools::kToolMM);
  tooltest::Place<tooltest::FlatEndMill>(2)->SetUnits(QVTools::kToolInch);
  // The factor leads from the part's units to the tool's. In an inch part with a metric tool a
  // length of 2.0 becomes 50.8; when both units agree the value passes unchanged.
  struct Units {
    bool partInch;
    int32_t tool;
    double factor;
  } units[] = {{true, 1, 25.4}, {false, 2, 1 / 25.4}, {true, 2, 1.0}, {false, 1, 1.0}};
  const int32_t one[] = {102, 103, 104, 105, 106, 107, 109, 116, 117, 120, 121, 122, 124, 125, 203,
                         204, 205, 207, 214, 215, 221, 222, 223, 233, 234, 239, 244, 248, 249, 250};
  const int32_t two[] = {112, 113, 208, 209};
  const int32_t three[] = {240, 241};
  // These codes hold no lengths. Many are direct neighbours of codes that do, such as 101 before
  // 102 and 108 after 107, so a range drawn one too wide would fail here.
  const int32_t none[] = {0, -1, 100, 101, 108, 110, 111, 114, 118, 123, 126, 200, 202, 206, 210,
                          216, 220, 224, 235, 242, 243, 245, 247, 251, 1000};
  struct Group {
    const int32_t* codes;
    size_t count;
    int32_t scaled;
  } groups[] = {{one, std::size(one), 1}, {two, std::size(two), 2}, {three, std::size(three), 3},
                {none, std::size(none), 0}};
  const double in[3] = {2.0, -3.0, 0.5};
  for (const Units& u : units) {
    tooltest::SetPart(true, u.partInch);
    for (const Group& g : groups) {
      for (size_t k = 0; k < g.count; ++k) {
        const int32_t code = g.codes[k];
        SCOPED_TRACE(::testing::Message() << "code " << code << " part inch " << u.partInch << " tool " << u.tool);
        EXPECT_EQ(ToolInfoLengthCount(code), g.scaled);
        // The 99s show how many values were written. There is one slot more than the largest group
        // needs, so a write past three values is seen as well.
        double out[4] = {99, 99, 99, 99};
        ToolInfoToToolUnits(u.tool, code, in, out);
        // A code without lengths still copies its first value: code 100 gives 2.0 in each unit
        // combination and leaves the other slots at 99.
        const int32_t written = g.scaled == 0 ? 1 : g.scaled;
        for (int32_t i = 0; i < written; ++i)
          EXPECT_DOUBLE_EQ(out[i], g.scaled == 0 ? in[i] : in[i] * u.factor) << i;
        for (int32_t i = written; i < 4; ++i) EXPECT_EQ(out[i], 99) << i;
      }
    }
  }
}

// ---- Utility tools --------------------------------------------------------------------------

class ApiUtilTools : public ::testing::Test {
 protected:
  // The test makes its set with new, hands it over by operation number and does not delete it.
  // Clearing here keeps one test's tools from being found by the next.
  void TearDown() override { DeleteAllUTools(); }
  static UTool* Feed(int32_t mode) {
    auto* t = new UFeedRate();
    t->mode = mode;
    return t;
  }
};

TEST_F(ApiUtilTools, OnlyFeedRatesOfPositionKindsZeroToTwoAreListed) {
  // Of the six tools, raw 0, 3 and 5 are listed. The spindle speed and the dwell are of other
  // kinds, and the feed rate at raw 2 has mode 3, which is outside 0 to 2.
  auto* set = new UtilToolSet(5);
  set->AddTool(Feed(0));                         // raw 0, listed 0
  set->AddTool(MakeUTool(kUSpindleSpeed, 0, 5, 0, 0, 100, 0, nullptr));  // raw 1
  set->AddTool(Feed(3));                         // raw 2
  set->AddTool(Feed(2));                         // raw 3, listed 1
  set->AddTool(MakeUTool(kUDwell, 0, 5, 0, 0, 1, 0, nullptr));  // raw 4
  set->AddTool(Feed(1));                         // raw 5, listed 2
  SetOpUToolSet(5, set);

  // A listed index counts the listed tools in front: raw 3 has only raw 0 before it and is item 1.
  // Unlisted tools and positions outside the set, here 6 and -1, give -1.
  const int32_t rawToList[][2] = {{0, 0}, {1, -1}, {2, -1}, {3, 1}, {4, -1}, {5, 2}, {6, -1}, {-1, -1}};
  for (const auto& c : rawToList) EXPECT_EQ(UtilToolRawToListIndex(5, c[0]), c[1]) << "raw " << c[0];
  // The way back finds the raw position of the same three tools. Item 3 is one past the last and
  // gives -1.
  const int32_t listToRaw[][2] = {{0, 0}, {1, 3}, {2, 5}, {3, -1}, {-1, -1}};
  for (const auto& c : listToRaw) EXPECT_EQ(UtilToolListToRawIndex(5, c[0]), c[1]) << "listed " << c[0];

  // No set, or a number outside the table.
  for (int32_t op : {6, -1, 16001, 70000}) {
    EXPECT_EQ(UtilToolRawToListIndex(op, 0), -1) << op;
    EXPECT_EQ(UtilToolListToRawIndex(op, 0), -1) << op;
  }
}

// ---- Operation instances --------------------------------------------------------------------

QV_OpInstance Record(int16_t id, int16_t second, bool placement, bool dataFlag, void* data, int32_t cs) {
  QV_OpInstance r;
  // The reset puts the identity into the matrix, so setting elements 3, 7 and 11, the last of each
  // row of four, is enough for a translation.
  ResetApiOpInstance(r);
  r.id = id;
  r.second = second;
  r.placement = placement ? 1 : 0;
  r.matrix[3] = 1;  // a translation by (1, 2, 3)
  r.matrix[7] = 2;
  r.matrix[11] = 3;
  // Despite its name, csFlag tells whether data is valid. The coordinate system itself goes into
  // value.
  r.csFlag = dataFlag ? 1 : 0;
  r.data = data;
  r.value = cs;
  return r;
}

TEST(ApiOpInstances, AFreshRecordIsOperationZeroInstanceOneWithoutFlags) {
  QV_OpInstance r;
  // Filling the record with 0x5A first means that every field checked below must have been set by
  // the reset and cannot be zero by luck.
  std::memset(&r, 0x5A, sizeof r);
  ResetApiOpInstance(r);
  EXPECT_EQ(r.id, 0);
  EXPECT_EQ(r.second, 1);
  EXPECT_EQ(r.placement, 0);
  EXPECT_EQ(r.csFlag, 0);
  EXPECT_EQ(r.data, nullptr);
  EXPECT_EQ(r.value, 0);
  const double identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(r.matrix[i], identity[i]) << i;
}

TEST(ApiOpInstances, TheRecordBecomesTheInstanceFieldByField) {
  // Only the address of this variable is used, as a pointer the instance has to hand on unchanged.
  int token = 0;
  struct Case {
    const char* name;
    QV_OpInstance record;
    bool placed, hasData;
  } cases[] = {
      {"placed with data", Record(3, 2, true, true, &token, 7), true, true},
      {"placement flag clear", Record(3, 2, false, true, &token, 7), false, true},
      {"operation 0 takes no placement", Record(0, 1, true, false, &token, 7), false, false},
      {"data flag clear", Record(4, 9, true, false, &token, 7), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpInst inst;
    ApplyApiOpInstance(c.record, inst);
    EXPECT_EQ(inst.id.op, c.record.id);
    EXPECT_EQ(inst.id.inst, c.record.second);
    // A placement needs both its flag and an operation other than 0: the third case has the flag
    // set and still gets none.
    EXPECT_EQ(inst.has_placement != 0, c.placed);
    if (c.placed) {
      EXPECT_EQ(inst.placement.m[0][3], 1);
      EXPECT_EQ(inst.placement.m[1][3], 2);
      EXPECT_EQ(inst.placement.m[2][3], 3);
      EXPECT_EQ(inst.placement.cls, kMatTranslate);  // classified, not taken as it came
    }
    // The coordinate system is taken over in every case, whether or not the placement and data
    // flags are set.
    EXPECT_EQ(inst.cs, 7);
    EXPECT_EQ(inst.has_data != 0, c.hasData);
    // With the data flag clear the instance gets null even though the record carries a pointer.
    EXPECT_EQ(inst.data, c.hasData ? static_cast<void*>(&token) : nullptr);
  }
}

struct SchemeCall {
  int calls = 0;
  int32_t op = 0;
  uint8_t flag = 0;
  intptr_t user = 0;
  QV_OpInstance seen{};
  int16_t answerId = 0;
};
SchemeCall gScheme;

// The record is copied before it is changed, so `seen` holds what the plug-in was handed and not
// its own answer. The instance number 6 differs from the default 1 and so shows that the answer
// was read back.
void SchemeProc(int32_t op, uint8_t flag, QV_OpInstance* record, intptr_t user) {
  ++gScheme.calls;
  gScheme.op = op;
  gScheme.flag = flag;
  gScheme.user = user;
  gScheme.seen = *record;
  record->id = gScheme.answerId;
  record->second = 6;
}

class ApiOpInstanceScheme : public ::testing::Test {
 protected:
  void SetUp() override { gScheme = SchemeCall{}; }
  // The registered function is shared by all tests; left in place, it would answer in the test
  // that expects none.
  void TearDown() override { SetApiOpInstanceProc(nullptr); }
};

TEST_F(ApiOpInstanceScheme, WithoutAPlugInFunctionTheInstanceStays) {
  OpInst inst;
  inst.id.op = 12;
  EXPECT_FALSE(OpInstanceSchemeCallback(1, true, inst, 0));
  EXPECT_EQ(inst.id.op, 12);
}

TEST_F(ApiOpInstanceScheme, ThePlugInFillsAFreshRecordAndItsIdDecides) {
  SetApiOpInstanceProc(SchemeProc);
  // One answer above zero, zero itself and one below: only 4 makes the call return true. The
  // answer is written into the instance all the same, so a caller has to go by the result and
  // cannot count on the old id surviving.
  for (int16_t answer : {int16_t(4), int16_t(0), int16_t(-2)}) {
    SCOPED_TRACE(answer);
    gScheme.answerId = answer;
    OpInst inst;
    // The instance starts with 99, but the plug-in sees id 0 below. The record is a fresh one and
    // is not filled from the instance.
    inst.id.op = 99;
    EXPECT_EQ(OpInstanceSchemeCallback(2, answer == 4, inst, 0x1234), answer > 0);
    EXPECT_EQ(gScheme.op, 2);
    EXPECT_EQ(gScheme.flag, answer == 4 ? 1 : 0);
    EXPECT_EQ(gScheme.user, 0x1234);
    EXPECT_EQ(gScheme.seen.id, 0);
    EXPECT_EQ(gScheme.seen.second, 1);
    EXPECT_EQ(gScheme.seen.placement, 0);
    EXPECT_EQ(gScheme.seen.csFlag, 0);
    EXPECT_EQ(inst.id.op, answer);
    EXPECT_EQ(inst.id.inst, 6);
  }
  EXPECT_EQ(gScheme.calls, 3);
}

// ---- Processes and tiles --------------------------------------------------------------------

class ApiProcesses : public opstest::OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    InitProcessList();
  }
  // The selection is bit value 2 of the process flags; the status is separate, and the test below
  // uses 1 and 2.
  static void MakeProcess(int16_t n, int32_t status, bool selected) {
    NewProcessSlot(n);
    SetProcessStatus(n, status);
    SetProcessFlag(n, selected ? 2 : 0);
  }
};

TEST_F(ApiProcesses, TheFirstSelectedProcessInUseBecomesCurrent) {
  MakeProcess(1, 2, false);
  MakeProcess(3, 1, true);
  MakeProcess(4, 2, true);
  MakeProcess(7, 2, true);
  // Process 7 is selected and already current, yet the lowest selected number wins. Process 1 is
  // lower still but not selected, so the answer is 3.
  SetCurrentProcess(7);
  EXPECT_TRUE(SelectFirstSelectedProcess());
  EXPECT_EQ(GetCurrentProcess(), 3);

  SetProcessFlag(3, 4);  // the anchor bit alone is no selection
  EXPECT_TRUE(SelectFirstSelectedProcess());
  EXPECT_EQ(GetCurrentProcess(), 4);

  SetProcessFlag(4, 0);
  SetProcessFlag(7, 0);
  // With nothing selected the call reports false and leaves the current process at 4 instead of
  // clearing it.
  EXPECT_FALSE(SelectFirstSelectedProcess());
  EXPECT_EQ(GetCurrentProcess(), 4);
}

struct Notice {
  int32_t list, change, item, value;
};
std::vector<Notice> gNotices;

class ApiTiles : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = GetOpServiceHooks();
    // The hooks start as a copy of the saved ones, so only the listener is replaced and the rest
    // of the services work as before.
    OpServiceHooks h = saved_;
    h.notifySelectionListeners = [](int32_t list, int32_t change, int32_t item, int32_t value) {
      gNotices.push_back({list, change, item, value});
    };
    SetOpServiceHooks(h);
    ResetOpTileModel();
    // The list is emptied last, so a notice sent while the model is being reset is not counted in
    // the test.
    gNotices.clear();
  }
  void TearDown() override {
    ResetOpTileModel();
    SetOpServiceHooks(saved_);
  }
  OpServiceHooks saved_;
};

TEST_F(ApiTiles, TheSelectedBitIsBitOne) {
  // 0xFD has every low bit except bit one and is not selected, so no other flag can pass for the
  // selection.
  const std::pair<uint32_t, bool> cases[] = {{0, false}, {1, false}, {2, true}, {3, true},
                                             {4, false}, {0xFD, false}, {0xFFFF, true}};
  for (const auto& [flags, selected] : cases) EXPECT_EQ(TileSelected(flags), selected) << flags;
}

TEST_F(ApiTiles, SelectingATileTellsTheListenersAndMakesTheFirstSelectedCurrent) {
  // The anchor bit is set beforehand to show that selecting a tile adds its bit and keeps the
  // others.
  SetOpTileFlags(9, kOpTileAnchor);
  SetTileSelected(9, true);
  EXPECT_EQ(GetOpTileFlags(9), kOpTileAnchor | kOpTileSelected);
  EXPECT_EQ(GetCurrentOp(), 9);
  SetTileSelected(4, true);
  // Tile 4 was selected after 9 but has the lower number, so it becomes current. When its
  // selection is taken away, 9 is again the first and takes over.
  EXPECT_EQ(GetCurrentOp(), 4);
  SetTileSelected(4, false);
  EXPECT_EQ(GetCurrentOp(), 9);
  EXPECT_FALSE(TileSelected(GetOpTileFlags(4)));
  // One notice for each SetTileSelected call; setting the anchor flag directly sent none.
  ASSERT_EQ(gNotices.size(), 3u);
  for (const Notice& n : gNotices) EXPECT_EQ(n.list, kOpTileListCode);
  EXPECT_EQ(gNotices[0].item, 9);
  EXPECT_EQ(gNotices[2].item, 4);
  EXPECT_EQ(gNotices[2].value, 0);

  // A number outside the table changes nothing and tells nobody.
  SetTileSelected(-1, true);
  SetTileSelected(16001, true);
  EXPECT_EQ(gNotices.size(), 3u);
  EXPECT_EQ(GetCurrentOp(), 9);
}

// ---- Calculating the current process group --------------------------------------------------

struct ShellLog {
  // calls keeps the order in which the hooks ran; the bools in the next line are the answers the
  // hooks give, and the last two record what the create hook saw.
  std::vector<std::string> calls;
  bool itemOn = false, markersOn = false, markersApply = false, result = true;
  bool flagSeen = false, apiFlagDuringCreate = false;
};
ShellLog gShell;

ApiProcessHooks RecordingHooks() {
  ApiProcessHooks h;
  h.actionsItemOn = [](int16_t item) {
    gShell.calls.push_back("on?" + std::to_string(item));
    return gShell.itemOn;
  };
  h.toggleActionsItem = [](int16_t item) { gShell.calls.push_back("toggle" + std::to_string(item)); };
  // The two marker questions are answered without being logged, so the expected call lists do not
  // depend on how often or in which order they are asked.
  h.utilMarkersOn = [] { return gShell.markersOn; };
  h.utilMarkersApply = [] { return gShell.markersApply; };
  h.showAndUpdateUtilMarkers = [] { gShell.calls.push_back("markers"); };
  h.createOpsForCurrentGroup = [](bool flag) {
    gShell.calls.push_back("create");
    gShell.flagSeen = flag;
    // Read inside the hook, because the mark is gone again once the calculation returns.
    gShell.apiFlagDuringCreate = IsRunningFromApi();
    return gShell.result;
  };
  return h;
}

class ApiCalcGroup : public ::testing::Test {
 protected:
  void TearDown() override { SetApiProcessHooks(ApiProcessHooks{}); }
};

TEST_F(ApiCalcGroup, ThePaletteIsOnAndTheMarkersUpdatedBeforeTheOperationsAreMade) {
  // Item 4 is toggled only when it is off; a toggle without asking would switch an open palette
  // off. The markers are updated only if they are both on and to be applied: the last two cases
  // have one of the two and skip it.
  struct Case {
    bool itemOn, markersOn, markersApply, flag, result;
    std::vector<std::string> calls;
  } cases[] = {
      {false, false, false, true, true, {"on?4", "toggle4", "create"}},
      {true, false, false, false, true, {"on?4", "create"}},
      {true, true, true, true, false, {"on?4", "markers", "create"}},
      {true, true, false, true, true, {"on?4", "create"}},
      {true, false, true, true, true, {"on?4", "create"}},
  };
  for (const Case& c : cases) {
    gShell = ShellLog{};
    gShell.itemOn = c.itemOn;
    gShell.markersOn = c.markersOn;
    gShell.markersApply = c.markersApply;
    gShell.result = c.result;
    SetApiProcessHooks(RecordingHooks());
    EXPECT_EQ(CalcCurrentProcessGroup(c.flag), c.result);
    EXPECT_EQ(gShell.calls, c.calls);
    EXPECT_EQ(gShell.flagSeen, c.flag);
    EXPECT_TRUE(gShell.apiFlagDuringCreate);
    // The mark must be off again after every case, including the third, where creating the
    // operations fails.
    EXPECT_FALSE(IsRunningFromApi());
  }
}

TEST_F(ApiCalcGroup, WithoutAShellNothingIsMade) {
  SetApiProcessHooks(ApiProcessHooks{});
  // Without hooks the answer is false, and the mark for running from the interface must not stay
  // on here either.
  EXPECT_FALSE(CalcCurrentProcessGroup(true));
  EXPECT_FALSE(IsRunningFromApi());
}

}  // namespace
