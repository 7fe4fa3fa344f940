// The numbering of work fixture offsets over a small run described in the test: work pieces with
// their coordinate systems, flows of operation instances and each operation's candidate offsets.
#include "post/output/work_offsets.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "post/definition/post_tables.h"
#include "post/engine/format_output.h"
#include "post/engine/post_format.h"
#include "post/output/axis_val.h"
#include "post/tests/post_error_of.h"
#include "post/tests/scoped_post_definition.h"
#include "services/log.h"
#include "post/tests/fresh_post_state.h"

using namespace Korvanex::PostEngine;

namespace {

struct FakeOp {
  OpInstID id;
  int32_t workPiece = 1;
  int32_t cs = 2;
  bool ownWFO = true;
  std::map<std::string, double> offsets;
  std::map<std::string, double> angles;
};

struct FakeRun {
  int32_t workPieces = 1;
  std::vector<std::vector<FakeOp>> flows;  // flow k at k - 1
};
FakeRun& Fake() {
  static FakeRun r;
  return r;
}
const FakeOp* Find(const OpInstID& id) {
  for (const auto& f : Fake().flows)
    for (const FakeOp& op : f)
      if (op.id.op == id.op && op.id.inst == id.inst) return &op;
  return nullptr;
}

std::vector<std::string>& LogLines() {
  static std::vector<std::string> lines;
  return lines;
}
void Capture(bool, const std::string& line) { LogLines().push_back(line); }

WFORange Range(const std::string& letter, int32_t first, int32_t last, bool number = true) {
  WFORange r;
  r.code.letter = letter;
  r.code.useNumber = number;
  r.startNumber = first;
  r.endNumber = last;
  return r;
}

class WorkOffsets : public ::testing::Test {
 protected:
  void SetUp() override {
    posttest::ResetPostToFreshState();
    Fake() = FakeRun{};
    LogLines().clear();
    KvSetLogSink(Capture);
    def_->formats["G"] = {CompileFormat("########0"), nullptr};
    def_->formats["P"] = {CompileFormat("########0"), nullptr};
    WFOBuildSources s;
    s.workPieceCount = [] { return Fake().workPieces; };
    s.workPieceCS = [](int32_t wp) { return wp; };  // work piece n sits in CS n
    s.flowCount = [] { return int32_t(Fake().flows.size()); };
    s.flowInstances = [](int32_t flow) {
      std::vector<OpInstID> ids;
      for (const FakeOp& op : Fake().flows[size_t(flow - 1)]) ids.push_back(op.id);
      return ids;
    };
    s.opWorkPiece = [](const OpInstID& id) {
      const FakeOp* op = Find(id);
      return op ? op->workPiece : 1;
    };
    s.opCS = [](const OpInstID& id) {
      const FakeOp* op = Find(id);
      return op ? op->cs : 0;
    };
    s.opNeedsOwnWFO = [](const OpInstID& id) {
      const FakeOp* op = Find(id);
      return op && op->ownWFO;
    };
    s.buildOpWFO = [](const OpInstID& id, bool withAngles) {
      auto w = std::make_shared<WFO>();
      const FakeOp* op = Find(id);
      w->cs = op->cs;
      w->offsets = op->offsets;
      w->stationOffsets = op->offsets;
      if (withAngles) w->angles = op->angles;  // the build asks for them
      return w;
    };
    SetWFOBuildSources(s);
  }
  void TearDown() override {
    ResetWFOBuildSources();
    ClearWFOTables();
    AxisWFOShifts().clear();
    KvSetLogSink(nullptr);
    posttest::ResetPostToFreshState();
  }
  static WFOData& WfoSettings() { return PostFormPtr()->formInfo.wfos; }
  static FakeOp Op(int16_t n, std::map<std::string, double> offsets, int32_t wp = 1, int32_t cs = 2) {
    FakeOp op;
    op.id = OpInstID{n, 1};
    op.workPiece = wp;
    op.cs = cs;
    op.offsets = std::move(offsets);
    return op;
  }
  static std::vector<int32_t> OpIndexes() {
    std::vector<int32_t> out;
    for (const auto& f : Fake().flows)
      for (const FakeOp& op : f) out.push_back(GetOpWFOIndex(op.id));
    return out;
  }

  ScopedPostDefinition def_;
};

TEST_F(WorkOffsets, AvailableCountAddsTheRangesAndNumbersAcrossThem) {
  WfoSettings().wfoRanges = {Range("G", 54, 59), Range("P", 1, 48)};
  EXPECT_EQ(GetAvailableWFOCount(), 54);
  EXPECT_EQ(WFOCodeText(0), "G54");
  EXPECT_EQ(WFOCodeText(5), "G59");
  EXPECT_EQ(WFOCodeText(6), "P1");  // the second range starts again at its first number
  EXPECT_EQ(WFOCodeText(53), "P48");
  EXPECT_EQ(WFOCodeText(54), "");
  EXPECT_EQ(WFOCodeText(-1), "");
}

TEST_F(WorkOffsets, AReversedRangeOffersNoneAndIsLoggedOncePerRun) {
  WfoSettings().wfoRanges = {Range("G", 60, 55), Range("G", 54, 59), Range("P", 9, 1)};
  Fake().flows = {{}};
  BuildWFOs();
  EXPECT_EQ(GetAvailableWFOCount(), 6);  // not 6 - 4 - 7
  EXPECT_EQ(WFOCodeText(0), "G54");      // no index falls into a reversed range
  ASSERT_EQ(LogLines().size(), 1u);
  EXPECT_NE(LogLines()[0].find("G60 to 55"), std::string::npos);
  BuildWFOs();  // a new run logs again
  EXPECT_EQ(LogLines().size(), 2u);
}

TEST_F(WorkOffsets, WithoutRangesOneWorkPieceGetsTheSingleFallbackOffset) {
  Fake().flows = {{Op(1, {{"X", 1}}), Op(2, {{"X", 2}})}};
  WfoSettings().wfoUse = 1;
  WfoSettings().useWfoFor3AMilling = true;
  BuildWFOs();
  EXPECT_EQ(GetAvailableWFOCount(), 0);
  ASSERT_EQ(WFOList().size(), 1u);
  EXPECT_FALSE(WFOList()[0]->isWorkpieceWFO);
  EXPECT_EQ(WFOList()[0]->cs, 1);
  EXPECT_EQ(OpIndexes(), (std::vector<int32_t>{0, 0}));
  EXPECT_EQ(GetOpWFOCode(OpInstID{1, 1}), "");
  EXPECT_EQ(GetWPWFOIndex(OpInstID{2, 1}), 0);
  EXPECT_FALSE(HasOpSpecificWFOs());
  EXPECT_TRUE(LogLines().empty());  // a post without ranges uses no offsets: nothing to say
}

TEST_F(WorkOffsets, TooManyWorkPiecesLeavesTheSecondWithoutAnOffset) {
  WfoSettings().wfoRanges = {Range("G", 54, 54)};
  Fake().workPieces = 2;
  Fake().flows = {{Op(1, {}, 1), Op(2, {}, 2)}};
  BuildWFOs();
  EXPECT_EQ(OpIndexes(), (std::vector<int32_t>{0, 0}));
  EXPECT_EQ(GetWPWFOIndex(OpInstID{1, 1}), 0);
  EXPECT_EQ(PostErrorOf([] { GetWPWFOIndex(OpInstID{2, 1}); }), "Unable to locate WFO for requested WP");
  ASSERT_EQ(LogLines().size(), 1u);
  EXPECT_NE(LogLines()[0].find("2 work pieces but 1 offsets"), std::string::npos);
}

TEST_F(WorkOffsets, OperationsInOneOtherCSShareOffsetsWithinTheTolerance) {
  struct Case {
    const char* name;
    std::map<std::string, double> third;
    bool combine;
    std::vector<int32_t> indexes;
  };
  const std::map<std::string, double> base{{"X", 10}, {"Y", 20}, {"Z", 5}};
  const Case cases[] = {
      {"equal", base, false, {0, 1, 1}},
      {"within 0.00005", {{"X", 10.00004}, {"Y", 20.00004}, {"Z", 5.00004}}, false, {0, 1, 1}},
      {"beyond on one axis", {{"X", 10}, {"Y", 20.0001}, {"Z", 5}}, false, {0, 1, 2}},
      {"combined whatever the CS", base, true, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WfoSettings() = WFOData{};
    WfoSettings().wfoRanges = {Range("G", 54, 59)};
    WfoSettings().wfoUse = 1;
    WfoSettings().useWfoFor3AMilling = true;
    WfoSettings().combineIdenticalWfos = c.combine;
    Fake().flows = {{Op(1, base), Op(2, base), Op(3, c.third)}};
    BuildWFOs();
    EXPECT_EQ(OpIndexes(), c.indexes);
    // The first fills the work piece's offset, which keeps the work piece's CS.
    EXPECT_EQ(GetWPWFO(1)->cs, 1);
    EXPECT_EQ(GetWPWFO(1)->offsets, base);
    EXPECT_EQ(HasOpSpecificWFOs(), c.indexes.back() != 0);
  }
}

TEST_F(WorkOffsets, TheFirstEmptyWorkPieceOffsetTakesTheOffsetsWhateverItsWorkPiece) {
  WfoSettings().wfoRanges = {Range("G", 54, 59)};
  WfoSettings().wfoUse = 1;
  Fake().workPieces = 2;
  Fake().flows = {{Op(1, {{"X", 3}}, 2)}};
  BuildWFOs();
  EXPECT_EQ(GetOpWFOIndex(OpInstID{1, 1}), 0);
  EXPECT_EQ(GetWPWFO(1)->offsets.at("X"), 3);
  EXPECT_TRUE(GetWPWFO(2)->offsets.empty());
}

TEST_F(WorkOffsets, WithoutOperationOffsetsEveryOperationUsesItsWorkPieces) {
  WfoSettings().wfoRanges = {Range("G", 54, 59)};
  WfoSettings().wfoUse = 0;
  WfoSettings().useWfoFor3AMilling = true;
  Fake().workPieces = 2;
  Fake().flows = {{Op(1, {{"X", 1}}, 1)}, {Op(2, {{"X", 2}}, 2)}};
  BuildWFOs();
  EXPECT_EQ(OpIndexes(), (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(GetOpWFOCode(OpInstID{2, 1}), "G55");
  EXPECT_FALSE(HasOpSpecificWFOs());
}

TEST_F(WorkOffsets, RunningOutOfOffsetsDropsTheOperationsOwn) {
  WfoSettings().wfoRanges = {Range("G", 54, 55)};
  WfoSettings().wfoUse = 1;
  Fake().flows = {{Op(1, {{"X", 1}}), Op(2, {{"X", 2}}), Op(3, {{"X", 3}}), Op(4, {{"X", 4}})}};
  BuildWFOs();
  EXPECT_EQ(OpIndexes(), (std::vector<int32_t>{0, 0, 0, 0}));
  ASSERT_EQ(WFOList().size(), 1u);
  EXPECT_TRUE(WFOList()[0]->isWorkpieceWFO);
  EXPECT_EQ(WFOList()[0]->offsets.at("X"), 1);  // what the first operation copied in stays
  EXPECT_FALSE(HasOpSpecificWFOs());
}

TEST_F(WorkOffsets, AnglesSeparateOffsetsOnlyWhenTheyArePartOfThem) {
  for (int32_t use : {1, 2}) {
    SCOPED_TRACE(use);
    WfoSettings().wfoRanges = {Range("G", 54, 59)};
    WfoSettings().wfoUse = use;
    FakeOp a = Op(1, {{"X", 1}}), b = Op(2, {{"X", 1}}), c = Op(3, {{"X", 1}});
    a.angles = {{"B", 30}};
    b.angles = {{"B", 30}};
    c.angles = {{"B", 30.000001}};
    Fake().flows = {{a, b, c}};
    BuildWFOs();
    // Turned operations never fill the work piece's offset under wfoUse 2.
    EXPECT_EQ(OpIndexes(), use == 1 ? (std::vector<int32_t>{0, 1, 1}) : (std::vector<int32_t>{1, 1, 2}));
  }
}

TEST_F(WorkOffsets, MatchingComparesTheCSUnlessIdenticalOffsetsAreCombined) {
  WFO existing, cand;
  existing.cs = 3;
  existing.offsets = cand.offsets = {{"X", 1}, {"Y", 2}};
  EXPECT_TRUE(WFOMatches(existing, cand, 3));
  EXPECT_FALSE(WFOMatches(existing, cand, 4));
  cand.offsets.erase("Y");  // the sizes differ
  EXPECT_FALSE(WFOMatches(existing, cand, 3));
  WfoSettings().combineIdenticalWfos = true;
  cand.offsets = existing.offsets;
  EXPECT_TRUE(WFOMatches(existing, cand, 4));
}

TEST_F(WorkOffsets, LookupsOutsideTheTablesRaiseTheirErrors) {
  ClearWFOTables();
  EXPECT_EQ(PostErrorOf([] { GetOpWFO(OpInstID{7, 1}); }), "Unable to locate WFO for requested Op");
  EXPECT_EQ(PostErrorOf([] { GetWPWFO(1); }), "Unable to locate WFO for requested WP");
}

TEST_F(WorkOffsets, ABuildEmptiesTheShiftStoreOfTheRunBefore) {
  AxisWFOShifts()["X"] = 12.5;
  Fake().flows = {{}};
  BuildWFOs();
  EXPECT_TRUE(AxisWFOShifts().empty());
}

TEST_F(WorkOffsets, NoExtendedModesOnlyWithoutEveryExtendedSetting) {
  EXPECT_TRUE(NoExtendedWFOModes());
  WfoSettings().automaticlyApplyWFOShifts = true;
  EXPECT_FALSE(NoExtendedWFOModes());
  WfoSettings() = WFOData{};
  WfoSettings().combineIdenticalWfos = true;
  EXPECT_FALSE(NoExtendedWFOModes());
  WfoSettings() = WFOData{};
  WfoSettings().wfoUse = 1;
  EXPECT_FALSE(NoExtendedWFOModes());
}

}  // namespace
