// Tools made from the hole wizard's tool requests: the action line's byte form, the free tool
// number, and the tool each request makes (sizes fitted to the shipped tables, lengths on quarter
// inches or millimetres, default angles, flutes by material, the hooks told), and the requests
// that make nothing.
#include "tools/part/tool_requests.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "document/part_io.h"
#include "document/undo_registry.h"
#include "services/log.h"
#include "tools/classes/tool_store.h"
#include "tools/kinds/hole_tools.h"
#include "tools/part/tool_data_tables.h"
#include "tools/part/tool_table.h"
#include "tools/tests/tool_test_support.h"

using namespace QVTools;

namespace {

// Filled by the hooks and the log sink that SetUp installs. They are globals and outlive a test,
// so SetUp empties them each time.
std::vector<int32_t> gUndoKinds;
std::vector<int32_t> gRefreshes;
int gRechecks = 0;
std::vector<int16_t> gScrolls;
std::vector<std::string> gFullLines;
std::vector<std::string> gLog;

void SetMaterial(const char* name) {
  // The material name is a length-prefixed string: byte 0 holds the length and the characters
  // follow, so "STEEL" is stored as 5 and five letters. Clearing the field first removes the tail
  // of a longer earlier name. The name has to fit in the field after its length byte.
  std::memset(rPart.info.material, 0, sizeof rPart.info.material);
  rPart.info.material[0] = uint8_t(std::strlen(name));
  std::memcpy(rPart.info.material + 1, name, std::strlen(name));
}

// Gives each test a fresh tool environment with the shipped size tables and hooks that record what
// they are told. A test that changes a hook starts from GetToolRequestHooks, so the recording ones
// stay in place.
class ToolRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tooltest::BeginToolEnv();
    RegisterToolKinds();
    SetToolTableFolder(KV_BUILT_RESOURCE_DIR);
    // The second flag selects inches. Tests that need millimetres or a lathe part change the
    // setting themselves.
    tooltest::SetPart(true, true);
    gUndoKinds.clear();
    gRefreshes.clear();
    gRechecks = 0;
    gScrolls.clear();
    gFullLines.clear();
    gLog.clear();
    UndoCommandHooks undo;
    undo.pushUndoState = [](int32_t kind) { gUndoKinds.push_back(kind); };
    SetUndoCommandHooks(undo);
    ToolRequestHooks h;
    h.requestHolePageRefresh = [](int32_t which) { gRefreshes.push_back(which); };
    h.recheckHolePage = [] { ++gRechecks; };
    h.scrollToolTileIntoView = [](int16_t tile) { gScrolls.push_back(tile); };
    h.toolListFull = [](const char* text) { gFullLines.push_back(text); };
    SetToolRequestHooks(h);
    KvSetLogSink([](bool, const std::string& line) { gLog.push_back(line); });
  }
  void TearDown() override {
    // The sink and hooks are taken out before the tool environment ends, so nothing that happens
    // during its shutdown reaches the recorders.
    KvSetLogSink(nullptr);
    SetToolRequestHooks({});
    SetUndoCommandHooks({});
    SetToolTableFolder("");
    tooltest::EndToolEnv();
  }
};

ToolBound B(double v, int32_t rel) { return ToolBound{v, rel}; }

// The type goes in after InitToolRequest, because that call sets it to 999, the value for no type.
// The bounds start out as -1 with the relation Unset.
ToolRequest Fresh(int32_t type) {
  ToolRequest r;
  InitToolRequest(&r);
  r.type = type;
  return r;
}

TEST(ToolRequestBytes, TheActionLineFormIsPackedLittleEndianInFieldOrder) {
  ToolRequest r;
  InitToolRequest(&r);
  r.type = 0x01020304;
  r.options = 7;
  r.tipAngle = B(118.0, Equal);
  r.diameter = B(0.25, LessOrEqual);
  r.tipDiameter = B(0.125, SameAsDiameter);
  r.flutes = 0x0A0B;
  r.spare[0] = 0xEE;
  r.spare[3] = 0xDD;
  r.leadTip = B(2.5, GreaterOrEqual);
  r.refreshAfter = 0;
  r.reserved = -1;
  r.reservedByte = 9;
  uint8_t bytes[kToolRequestBytes];
  // Filled with a pattern first, so a byte the encoder skipped would hold 0x55 and not by chance
  // the value expected.
  std::memset(bytes, 0x55, sizeof bytes);
  EncodeToolRequest(r, bytes);

  // Puts the value together from single bytes, lowest first, so the check does not depend on the
  // byte order or alignment rules of the machine running the test.
  auto f64 = [&](size_t at) {
    uint64_t u = 0;
    for (int i = 0; i < 8; ++i) u |= uint64_t(bytes[at + i]) << (8 * i);
    double d;
    std::memcpy(&d, &u, 8);
    return d;
  };
  auto i32 = [&](size_t at) {
    return int32_t(uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
                   uint32_t(bytes[at + 3]) << 24);
  };
  // The layout has no padding. The type takes bytes 0 to 3 and the options byte 4, then come
  // twelve bounds of 12 bytes each, a double and a relation. Bound n starts at 5 + 12 * (n - 1):
  // the third at 29, the twelfth at 137, and the flute count follows at 149.
  EXPECT_EQ(bytes[0], 0x04);
  EXPECT_EQ(bytes[3], 0x01);
  EXPECT_EQ(bytes[4], 7);
  EXPECT_EQ(f64(5), 118.0);  // tipAngle
  EXPECT_EQ(i32(13), Equal);
  EXPECT_EQ(f64(17), -1.0);  // draftAngle, unset
  EXPECT_EQ(i32(25), Unset);
  EXPECT_EQ(f64(29), 0.25);  // diameter, the third bound
  EXPECT_EQ(i32(37), LessOrEqual);
  EXPECT_EQ(f64(137), 0.125);  // tipDiameter, the twelfth
  EXPECT_EQ(i32(145), SameAsDiameter);
  EXPECT_EQ(bytes[149], 0x0B);  // flutes
  EXPECT_EQ(bytes[150], 0x0A);
  EXPECT_EQ(bytes[151], 0xEE);
  EXPECT_EQ(bytes[154], 0xDD);
  EXPECT_EQ(f64(155), 2.5);  // leadTip
  EXPECT_EQ(i32(163), GreaterOrEqual);
  EXPECT_EQ(bytes[167], 0);  // refreshAfter
  // The reserved field takes two bytes, so -1 appears as FF FF.
  EXPECT_EQ(bytes[168], 0xFF);
  EXPECT_EQ(bytes[169], 0xFF);
  EXPECT_EQ(bytes[170], 9);

  ToolRequest back;
  ASSERT_TRUE(DecodeToolRequest(bytes, sizeof bytes, &back));
  uint8_t again[kToolRequestBytes];
  EncodeToolRequest(back, again);
  // Comparing the encoded bytes covers all encoded fields at once, including those not checked by
  // name.
  EXPECT_EQ(std::memcmp(bytes, again, sizeof bytes), 0);
  EXPECT_EQ(back.leadTip.value, 2.5);
  EXPECT_EQ(back.spare[3], 0xDD);

  // Fewer bytes than one request: refused, the record untouched.
  ToolRequest untouched = Fresh(6);
  EXPECT_FALSE(DecodeToolRequest(bytes, kToolRequestBytes - 1, &untouched));
  EXPECT_EQ(untouched.type, 6);
  // A missing buffer is refused even when the length given with it is sufficient.
  EXPECT_FALSE(DecodeToolRequest(nullptr, kToolRequestBytes, &untouched));
}

TEST(ToolRequestBytes, InitLeavesTheFluteCountAndTheBytesAfterIt) {
  ToolRequest r;
  r.type = 6;
  r.options = 1;
  r.diameter = B(0.5, Equal);
  r.leadTip = B(0.1, Less);
  r.flutes = 3;
  r.spare[1] = 42;
  r.refreshAfter = 0;
  r.reserved = 12;
  r.reservedByte = 5;
  InitToolRequest(&r);
  EXPECT_EQ(r.type, 999);
  EXPECT_EQ(r.options, 0);
  EXPECT_EQ(r.diameter.value, -1.0);
  EXPECT_EQ(r.diameter.relation, Unset);
  EXPECT_EQ(r.leadTip.value, -1.0);
  EXPECT_EQ(r.leadTip.relation, Unset);
  EXPECT_EQ(r.refreshAfter, 1);
  EXPECT_EQ(r.reserved, -1);
  EXPECT_EQ(r.reservedByte, 0);
  // These two keep what the caller had put in, unlike the fields around them. Code that reuses a
  // request has to set the flute count itself.
  EXPECT_EQ(r.flutes, 3);
  EXPECT_EQ(r.spare[1], 42);
}

TEST_F(ToolRequestTest, TheNextFreeNumberFollowsTheHighestInUseOrFillsTheLowestGap) {
  struct Case {
    std::vector<int32_t> inUse;
    bool allButLast;  // 1 to 998 in use as well
    bool all;         // every number in use
    int32_t expected;
  };
  const Case cases[] = {
      {{}, false, false, 1},
      {{1, 2, 3, 4, 5}, false, false, 6},
      {{3, 7}, false, false, 8},       // the gaps below the highest stay
      {{999}, false, false, 1},        // past the top: 1 is free
      {{1, 2, 999}, false, false, 3},  // past the top: the lowest gap, not 1 taken
      {{}, true, false, 999},
      {{}, false, true, 0},  // full
  };
  for (const Case& c : cases) {
    ResetToolTable();
    // A set, so numbers listed in inUse and the filled range can overlap. The range ends at 998 or
    // 999, the highest tool number.
    std::set<int32_t> used(c.inUse.begin(), c.inUse.end());
    if (c.allButLast || c.all)
      for (int32_t t = 1; t <= (c.all ? 999 : 998); ++t) used.insert(t);
    for (int32_t t : used) SetToolStatus(t, 2);
    EXPECT_EQ(NextFreeToolNumber(), c.expected) << "in use " << used.size();
  }
  // The tile list's own count and in-use answer when the shell gives them.
  ResetToolTable();
  ToolRequestHooks h = GetToolRequestHooks();
  h.toolTileCount = [] { return int16_t(10); };
  // Tile 12 is reported in use but lies beyond the count of 10, so 4 is the highest that counts
  // and 5 comes next. If tile 12 were taken into account, the answer would be 13.
  h.toolTileInUse = [](int16_t t) { return t == 4 || t == 12; };  // 12 lies past the count
  SetToolRequestHooks(h);
  EXPECT_EQ(NextFreeToolNumber(), 5);
}

struct MadeCase {
  const char* what;
  bool inch;
  const char* material;
  ToolRequest request;
  int32_t type, flutes, toolMaterial;
  // A value of 0 or less in diameter, fluteLength or tipAngle means the test does not check it
  // against the row. The centre drill has -2 for the sizes that come from its table, which a test
  // of its own covers.
  double diameter, length, fluteLength, tipAngle, draftAngle;
};

ToolRequest Req(int32_t type, ToolBound diameter, ToolBound length, ToolBound flute) {
  ToolRequest r = Fresh(type);
  r.diameter = diameter;
  r.length = length;
  r.fluteLength = flute;
  return r;
}

TEST_F(ToolRequestTest, EachRequestMakesItsToolWithFittedSizesAndTheDefaultsOfItsType) {
  // The fitted diameters come from the shipped tables themselves: the largest entry at or below
  // (or the smallest strictly above) the bound.
  auto largestAtOrBelow = [](const auto& edition, double v) {
    double best = -1;
    for (const auto& e : edition)
      if (e.diameter <= v) best = e.diameter;
    return best;
  };
  // Returns the first entry above the bound, so it relies on the same rising order.
  auto smallestAbove = [](const auto& edition, double v) {
    for (const auto& e : edition)
      if (e.diameter > v) return e.diameter;
    return -1.0;
  };
  const double drillAt26 = largestAtOrBelow(DrillEdition(kInchEdition), 0.26);
  const double millAbove30 = smallestAbove(EndMillEdition(kInchEdition), 0.30);
  const double metricDrill = largestAtOrBelow(DrillEdition(kMetricEdition), 8.4);
  // Guards against a table that failed to load or has no fitting entry: the -1 from the lookups
  // would otherwise become the expected diameter.
  ASSERT_GT(drillAt26, 0.2);
  ASSERT_LT(drillAt26, 0.26 + 1e-9);
  ASSERT_GT(millAbove30, 0.30);
  ASSERT_GT(metricDrill, 7.9);

  // A lower bound on a length goes up to the next quarter inch, 2.1 to 2.25 and 0.8 to 1.0.
  ToolRequest spot = Req(8, B(0.5, Equal), B(2.1, GreaterOrEqual), B(0.8, GreaterOrEqual));
  ToolRequest centre = Req(7, B(0.09375, Less), B(1.9, GreaterOrEqual), B(-1, Unset));
  // A strict upper bound goes down to the quarter inch below it, so 1.99 gives 1.75.
  ToolRequest tap = Req(10, B(0.25, Equal), B(1.99, Less), B(0.9, GreaterOrEqual));
  // Shows the difference between the relations on values that already lie on a step: Less moves
  // 2.0 down to 1.75, while LessOrEqual keeps 1.0. The diameter goes from 0.61 up to 0.625.
  ToolRequest bore = Req(9, B(0.61, GreaterOrEqual), B(2.0, Less), B(1.0, LessOrEqual));
  ToolRequest face = Req(13, B(0.75, Equal), B(2.0, GreaterOrEqual), B(1.0, Equal));
  ToolRequest ream = Req(12, B(0.5, Equal), B(3.1, GreaterOrEqual), B(1.2, GreaterOrEqual));
  ToolRequest sink = Req(11, B(0.55, GreaterOrEqual), B(2.0, GreaterOrEqual), B(0.6, GreaterOrEqual));
  // An angle given in the request takes precedence over the default of the type. The other rows
  // leave it unset and expect the default, such as 118 for the drill or 90 for the spot drill.
  sink.tipAngle = B(82, Equal);
  // The finish end mill gets 4 flutes in steel and 2 in copper. "HARD ALUMINUM" still gives 4, so
  // a soft material has to stand at the start of the name. In the metric row lengths go to whole
  // millimetres: 70.2 becomes 71 and 40.5 becomes 41.
  const MadeCase cases[] = {
      {"drill at most 0.26", true, "STEEL 1018", Req(6, B(0.26, LessOrEqual), B(2.1, GreaterOrEqual), B(1.05, GreaterOrEqual)),
       6, 2, 1, drillAt26, 2.25, 1.25, 118, 0},
      {"end mill above 0.3, aluminium", true, "ALUMINUM 6061", Req(0, B(0.30, Greater), B(1.9, Greater), B(0.6, Greater)),
       0, 2, 5, millAbove30, 2.0, 0.75, 118, 0},
      {"finish end mill, steel", true, "STEEL", Req(1, B(0.30, Greater), B(2.0, Greater), B(0.6, Less)),
       1, 4, 1, millAbove30, 2.25, 0.5, 118, 0},
      {"end mill, a name that only holds a soft one", true, "HARD ALUMINUM",
       Req(1, B(0.30, Greater), B(2.0, GreaterOrEqual), B(0.5, Equal)), 1, 4, 1, millAbove30, 2.0, 0.5, 118, 0},
      {"end mill, copper", true, "COPPER", Req(1, B(0.30, Greater), B(2.0, GreaterOrEqual), B(0.5, Equal)),
       1, 2, 1, millAbove30, 2.0, 0.5, 118, 0},
      {"spot drill", true, "", spot, 8, 2, 1, 0.5, 2.25, 1.0, 90, 0},
      {"tap", true, "", tap, 10, 2, 1, 0.25, 1.75, 1.0, 180, 0},
      {"boring bar", true, "", bore, 9, 1, 3, 0.625, 1.75, 1.0, -1, 0},
      {"spot face tool", true, "", face, 13, 4, 1, 0.75, 2.0, 1.0, -1, 0},
      {"reamer", true, "", ream, 12, 6, 1, 0.5, 3.25, 1.25, -1, 0},
      {"countersink keeps its angle", true, "", sink, 11, 2, 1, 0.5625, 2.0, 0.75, 82, 0},
      {"metric drill, millimetre steps", false, "", Req(6, B(8.4, LessOrEqual), B(70.2, GreaterOrEqual), B(40.5, Greater)),
       6, 2, 1, metricDrill, 71.0, 41.0, 118, 0},
      {"centre drill", true, "", centre, 7, 2, 1, -2, 2.0, -2, 120, 60},
  };
  for (const MadeCase& c : cases) {
    SCOPED_TRACE(c.what);
    ResetToolTable();
    ClearPartTools();
    tooltest::SetPart(true, c.inch);
    SetMaterial(c.material);
    // With 1 and 2 taken the new tool has to become number 3. That number is then expected from
    // the tool table, the undo hook and the scroll hook alike.
    SetToolStatus(1, 2);
    SetToolStatus(2, 2);
    gUndoKinds.clear();
    gScrolls.clear();
    const ToolRequest before = c.request;
    std::string why;
    ASSERT_TRUE(CreateToolFromRequest(c.request, false, &why)) << why;
    // The caller's request is left as it was.
    uint8_t a[kToolRequestBytes], b[kToolRequestBytes];
    // Fitting changes sizes, so the request is compared byte for byte with the copy taken before
    // the call, to show that the work is done on a separate record.
    EncodeToolRequest(before, a);
    EncodeToolRequest(c.request, b);
    EXPECT_EQ(std::memcmp(a, b, sizeof a), 0);

    QV_MillTool* m = GetMillTool(3);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(int32_t(m->GetType()), c.type);
    EXPECT_EQ(GetToolTableStatus(3), 2);
    EXPECT_EQ(m->GetUnits(), c.inch ? kToolInch : kToolMM);
    if (c.diameter > 0) {
      EXPECT_NEAR(2 * m->GetRad(false), c.diameter, 1e-9);
    }
    EXPECT_NEAR(m->GetLen(false), c.length, 1e-9);
    if (c.fluteLength > 0) {
      EXPECT_NEAR(m->GetFluteLen(false), c.fluteLength, 1e-9);
    }
    EXPECT_EQ(m->GetNumFlutes(), c.flutes);
    EXPECT_EQ(m->GetMaterial(), c.toolMaterial);
    // The angle is checked just for tools that are a QV_Drill. Rows with a tip angle of -1 skip
    // it.
    if (auto* d = dynamic_cast<QV_Drill*>(m); d && c.tipAngle > 0) {
      EXPECT_NEAR(d->GetTipAngle(), c.tipAngle, 1e-9);
    }
    if (c.type == 7) {
      EXPECT_NEAR(m->GetDraftAngle(), c.draftAngle, 1e-9);
    }
    EXPECT_EQ(m->GetSpindleDir(), 0);
    EXPECT_FALSE(m->UseID());
    EXPECT_FALSE(m->UsePresetAsFull());
    EXPECT_EQ(m->GetOrientation(), 3);
    EXPECT_FALSE(m->GetOptions());
    // Held halfway between the flutes' end and the tool's end.
    const double fl = c.type == 7 ? m->GetFluteLen(false) : c.fluteLength;
    if (c.type != 7) {
      EXPECT_NEAR(m->GetStickOutLen(false), c.length - (c.length - fl) / 2, 1e-9);
    }
    EXPECT_EQ(gUndoKinds, std::vector<int32_t>{3});
    EXPECT_EQ(gScrolls, std::vector<int16_t>{3});
  }
}

TEST_F(ToolRequestTest, ACentreDrillTakesAnEntryOfTheCentreDrillTable) {
  // The largest entry whose drill is below 0.1, whose body is at least 3/16 and whose pilot is
  // below the flute bound on quarter inches (0.3 gives 0.25).
  ToolRequest r = Fresh(7);
  r.diameter = B(0.1, Less);
  r.shankDiameter = B(0.1875, GreaterOrEqual);
  r.fluteLength = B(0.3, Less);
  r.length = B(1.9, GreaterOrEqual);
  // The search keeps the last match, so the entry wanted is the largest one in table order. The
  // flute bound is brought to 0.25 first and then still compared strictly, so a pilot of exactly
  // 0.25 does not qualify.
  const CenterDrillEntry* want = nullptr;
  for (const CenterDrillEntry& e : CenterDrillEdition(kInchEdition))
    if (e.drillDiameter < 0.1 && e.bodyDiameter >= 0.1875 && e.pilotLength < 0.25) want = &e;
  ASSERT_NE(want, nullptr);
  ASSERT_TRUE(CreateToolFromRequest(r, false));
  auto* cd = dynamic_cast<QV_CenterDrill*>(GetMillTool(1));
  ASSERT_NE(cd, nullptr);
  // The tool stores radii and the table diameters, hence the doubling. The length is not from the
  // table: 1.9 or more becomes 2.0 on quarter inches.
  EXPECT_NEAR(2 * cd->GetPilotRad(false), want->drillDiameter, 1e-7);
  EXPECT_NEAR(2 * cd->GetShankRad(false), want->bodyDiameter, 1e-7);
  EXPECT_NEAR(cd->GetPilotLen(false), want->pilotLength, 1e-7);
  EXPECT_NEAR(cd->GetTipAngle(), 120, 1e-9);
  EXPECT_NEAR(cd->GetDraftAngle(), 60, 1e-9);
  EXPECT_NEAR(cd->GetLen(false), 2.0, 1e-9);
}

TEST_F(ToolRequestTest, AnEndMillTakesTheOptionsFlagAndOtherTypesDoNot) {
  ToolRequest mill = Req(1, B(0.5, Equal), B(2, Equal), B(1, Equal));
  mill.options = 1;
  ASSERT_TRUE(CreateToolFromRequest(mill, false));
  EXPECT_TRUE(GetMillTool(1)->GetOptions());
  // The same flag on a drill is ignored without an error: the tool is made and its options stay
  // off.
  ToolRequest drill = Req(6, B(0.5, Equal), B(2, Equal), B(1, Equal));
  drill.options = 1;
  ASSERT_TRUE(CreateToolFromRequest(drill, false));
  EXPECT_FALSE(GetMillTool(2)->GetOptions());
}

TEST_F(ToolRequestTest, TheHolePageIsAskedToRefreshAndCheckedAgainOnlyWhenSaid) {
  const ToolRequest r = Req(6, B(0.25, Equal), B(2, Equal), B(1, Equal));
  ASSERT_TRUE(CreateToolFromRequest(r, false));
  EXPECT_EQ(gRefreshes, std::vector<int32_t>{0});
  EXPECT_EQ(gRechecks, 0);
  // The identical request is accepted again and makes a second tool under the next number. The
  // refresh happens on both calls, the recheck just on the one that asked for it.
  ASSERT_TRUE(CreateToolFromRequest(r, true));
  EXPECT_EQ(gRefreshes, (std::vector<int32_t>{0, 0}));
  EXPECT_EQ(gRechecks, 1);
  EXPECT_NE(GetMillTool(2), nullptr);
}

TEST_F(ToolRequestTest, ARequestThatCannotMakeAToolMakesNothingAndSaysWhy) {
  struct Case {
    const char* what;
    ToolRequest request;
    const char* reason;
  };
  const Case cases[] = {
      {"type not set", Fresh(999), "makes no tool"},
      {"a type without a fitting", Req(3, B(0.25, Equal), B(2, Equal), B(1, Equal)), "makes no tool"},
      {"a lathe type", Req(200, B(0.25, Equal), B(2, Equal), B(1, Equal)), "makes no tool"},
      {"no diameter", Req(6, B(-1, Unset), B(2, Equal), B(1, Equal)), "no diameter"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gLog.clear();
    std::string why;
    // Asks for the recheck, yet none may follow. When no tool is made, the refresh, the recheck
    // and the undo step must all stay away, as the counters after the loop show.
    EXPECT_FALSE(CreateToolFromRequest(c.request, true, &why));
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    ASSERT_EQ(gLog.size(), 1u);
    EXPECT_NE(gLog[0].find("no tool made"), std::string::npos) << gLog[0];
    // The number that would have been used next is still free, so a refused request leaves no
    // half-made entry behind.
    EXPECT_EQ(GetToolTableStatus(1), 0);
  }
  EXPECT_TRUE(gRefreshes.empty());
  EXPECT_EQ(gRechecks, 0);
  EXPECT_TRUE(gUndoKinds.empty());

  // Every number taken: nothing made and the checker is told.
  for (int32_t t = 1; t <= 999; ++t) SetToolStatus(t, 2);
  EXPECT_FALSE(CreateToolFromRequest(Req(6, B(0.25, Equal), B(2, Equal), B(1, Equal)), true));
  ASSERT_EQ(gFullLines.size(), 1u);
  EXPECT_NE(gFullLines[0].find("full"), std::string::npos);
  EXPECT_TRUE(gUndoKinds.empty());
}

TEST_F(ToolRequestTest, ANumberInUseIsNotMadeAgain) {
  // Number 4 is marked in use without a tool behind it. GetTool still giving null afterwards shows
  // that the call refused because of the status and built nothing.
  SetToolStatus(4, 2);
  EXPECT_FALSE(MakeRequestedTool(4, Req(6, B(0.25, Equal), B(2, Equal), B(1, Equal)), false));
  EXPECT_EQ(GetTool(4), nullptr);
  EXPECT_TRUE(gUndoKinds.empty());
}

// In a mill-turn part a tool made from a request faces the first selected hole feature: the
// hole's axis in the tool's definition frame (the frames are the identity on this machine) gives
// the orientation; a mill part, a spinning or single-orientation position, no hole feature or an
// axis along Y keep the request's orientation 3 (0 where the position has one orientation).
bool gSpins = false;
// These stand in for the selection in the shell. The hook installed by the test reads them, and
// the loop sets them anew for each case.
bool gHoleSelected = false;
double gHoleAxis[3] = {0, 0, 0};

TEST_F(ToolRequestTest, AToolMadeInALathePartFacesTheFirstSelectedHoleFeature) {
  tooltest::InstallTestMachine();
  // Takes the test machine's hooks and replaces the spindle question alone, so its other answers
  // stay as they were installed.
  MachineDefHooks machine = GetMachineDefHooks();
  machine.tgToolPosSpinsTool = [](int32_t, int32_t) { return gSpins; };
  SetMachineDefHooks(machine);
  ToolRequestHooks h = GetToolRequestHooks();
  h.firstSelectedHoleAxis = [](double axis[3], int32_t* workPiece) {
    // Without a selected hole the hook returns false and leaves the axis and workpiece untouched,
    // so the caller may use them on a true result alone.
    if (!gHoleSelected) return false;
    for (int i = 0; i < 3; ++i) axis[i] = gHoleAxis[i];
    *workPiece = 1;
    return true;
  };
  SetToolRequestHooks(h);
  struct Case {
    const char* what;
    bool lathe, spins, single, hole;
    double axis[3];
    // The axis maps to 3 for +X, 1 for -X, 0 for +Z and 2 for -Z. As +X and the default are both
    // 3, the cases in which the hole must be ignored use -X: a hole wrongly taken into account
    // would give 1 there.
    int32_t orientation;
  } cases[] = {
      {"along +X", true, false, false, true, {1, 0, 0}, 3},
      {"along -X", true, false, false, true, {-1, 0, 0}, 1},
      {"along +Z", true, false, false, true, {0, 0, 1}, 0},
      {"along -Z", true, false, false, true, {0, 0, -1}, 2},
      {"-Z within the tolerance", true, false, false, true, {4e-6, 0, -1 + 4e-6}, 2},
      {"along +Y", true, false, false, true, {0, 1, 0}, 3},
      {"a mill part", false, false, false, true, {-1, 0, 0}, 3},
      {"no hole feature selected", true, false, false, false, {-1, 0, 0}, 3},
      {"a spinning position", true, true, false, true, {-1, 0, 0}, 3},
      {"a single-orientation position", true, false, true, true, {-1, 0, 0}, 0},
  };
  int32_t n = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tooltest::Machine().lathe = c.lathe;
    tooltest::Machine().singleOrient = c.single;
    gSpins = c.spins;
    gHoleSelected = c.hole;
    for (int i = 0; i < 3; ++i) gHoleAxis[i] = c.axis[i];
    EXPECT_EQ(ToolAllowsHoleOrientation(0), false) << "no tool, nothing allowed";
    // Each case uses a fresh number, 11 to 20, so no tool from an earlier case is in the way and
    // the table needs no reset.
    ASSERT_TRUE(MakeRequestedTool(++n, Req(6, B(0.25, Equal), B(2, Equal), B(1, Equal)), false));
    ASSERT_NE(GetMillTool(n), nullptr);
    EXPECT_EQ(int32_t(GetMillTool(n)->GetOrientation()), c.orientation);
    // A spinning position in a lathe part is the one combination that rules out the hole's
    // orientation. A mill part and a single-orientation position still allow it, although the tool
    // made there does not turn toward the hole.
    EXPECT_EQ(ToolAllowsHoleOrientation(n), !(c.lathe && c.spins));
  }
  // The fixture's TearDown resets the request and undo hooks but does not name the machine hooks,
  // so the test removes its own replacement.
  SetMachineDefHooks(MachineDefHooks{});
}

}  // namespace
