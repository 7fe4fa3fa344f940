// The link paths between pieces of a flow's toolpath and between operations, against hand-written
// expected paths, with the iterator and the calculators as doubles.
#include "machine/tests/interop/interop_test_support.h"

using namespace interoptest;

namespace {

// Builds link paths with the flow, the piece positions and the link calculator replaced by
// doubles, and compares them element by element with expected lists. A test first creates
// operations, then sets the current and next instance and the counters in Flow(), then calls a
// builder, which reads them back through the registered services. Piece positions follow from the
// counters by PieceEnd and PieceStart, so expected coordinates can be worked out by hand. Links
// between pieces come first, then operation changes, where the z of a calculator move tells which
// of its methods wrote it.
constexpr int32_t kLine = kFeatLine;
constexpr int32_t kRapid = kFeatRapid;

// Links between two pieces of the same operation. FlowCounters lists the depth cut, the pattern
// instance and the repeat in that order; a link leads from the piece before the current counter to
// the piece at it.
class PieceLinks : public LinkTest {
 protected:
  // A contour operation (mill kind 1) with a toolpath and the flow standing in it.
  void ContourOp(int16_t op = 1) {
    // ZeroInfo sets clearance z 2.0 and z value 0.5; together with the depth per cut of 0.25 these
    // give the heights expected below.
    trOpInfo info = ZeroInfo(0, 1);
    info.set(OpInfoCut::kCutDepth, 0.25);
    MakeOpWithPath(op, info);
    Flow().cur = OpInstID{op, 1};
  }
};

// The link leaves the end of instance 0 at (3, 0, -1), rises to the clearance z 2, crosses to (10,
// 5, 2) and feeds down to the start of instance 1 at (10, 5, -2). Codes 13, 7 and 14 tell the
// retract, the crossing and the approach apart.
TEST_F(PieceLinks, PatternLinkOfAPlainOperationIsRetractMarkersLinkAndApproach) {
  ContourOp();
  Flow().counters = FlowCounters{0, 1, 0};
  CPath path = MakePatternLinkPath(&itr_, 1, nullptr, nullptr);
  const TPt3d end = PieceEnd({0, 0, 0}), start = PieceStart({0, 1, 0});
  const std::vector<El> want = {
      Move(kRapid, 13, end, {end.x, end.y, 2.0}),
      Marker(kMrkRetractEnd),
      Move(kRapid, 7, {end.x, end.y, 2.0}, {start.x, start.y, 2.0}),
      Marker(kMrkApproachStart),
      Move(kLine, 14, {start.x, start.y, 2.0}, start),
  };
  EXPECT_EQ(Elements(path), want);
}

TEST_F(PieceLinks, PatternLinkApproachesWithARapidWhenTheOperationRapidsIn) {
  trOpInfo info = ZeroInfo(0, 1);
  // With this flag the approach changes from a LINE to a RAPID but keeps its code 14 and its place
  // as the last of five elements.
  info.set(OpInfoCut::kRapidIn, uint8_t(1));
  MakeOpWithPath(1, info);
  Flow().cur = OpInstID{1, 1};
  Flow().counters = FlowCounters{0, 1, 0};
  CPath path = MakePatternLinkPath(&itr_, 1, nullptr, nullptr);
  const std::vector<El> got = Elements(path);
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[4].type, kRapid);
  EXPECT_EQ(got[4].code, 14);
}

// The op-end writer and the link writer both write the polar off marker; the path buffer keeps
// one of two equal markers in a row.
TEST_F(PieceLinks, PatternLinkOfAPolarOperationCarriesEachPolarMarkerOnce) {
  struct Case {
    bool polar, cyl;
    const char* off;
    const char* on;
  };
  const Case cases[] = {{true, false, kMrkPolarOff, kMrkPolarOn},
                        {false, true, kMrkCylOff, kMrkCylOn},
                        {true, true, kMrkPolarOff, kMrkPolarOn}};  // both: polar only
  for (const Case& c : cases) {
    SCOPED_TRACE(c.on);
    // Each case drops the tables and loads the list again before operation 1 is made anew.
    ForgetTables();
    ASSERT_TRUE(LoadOpList());
    ContourOp();
    Wrap().wrapped = {1};
    Wrap().polar = c.polar;
    Wrap().cyl = c.cyl;
    Flow().counters = FlowCounters{0, 1, 0};
    CPath path = MakePatternLinkPath(&itr_, 1, nullptr, nullptr);
    const TPt3d end = PieceEnd({0, 0, 0}), start = PieceStart({0, 1, 0});
    // The wrap goes off after the retract but before the retract end marker, and comes on again
    // after the approach start marker but before the approach. The crossing at z 2 therefore runs
    // with the wrap off.
    const std::vector<El> want = {
        Move(kRapid, 13, end, {end.x, end.y, 2.0}),
        Marker(c.off),
        Marker(kMrkRetractEnd),
        Move(kRapid, 7, {end.x, end.y, 2.0}, {start.x, start.y, 2.0}),
        Marker(kMrkApproachStart),
        Marker(c.on),
        Move(kLine, 14, {start.x, start.y, 2.0}, start),
    };
    EXPECT_EQ(Elements(path), want);
  }
}

// The tool stays at the depth where the last cut ended: from (3, 1, -2) it moves across to (0, 7,
// -2) and then down to (0, 7, -4). Both moves are LINEs, and since there is no retract the marker
// for its end comes first.
TEST_F(PieceLinks, DepthCutLinkOfASpecialDrillHasNoRetract) {
  trOpInfo info = ZeroInfo(0, 0);
  info.set(OpInfoCommon::kSpecialDrill, uint8_t(1));
  MakeOpWithPath(1, info);
  Flow().cur = OpInstID{1, 1};
  Flow().counters = FlowCounters{2, 0, 0};
  CPath path = MakeDepthCutLinkPath(&itr_, 1, nullptr, nullptr);
  const TPt3d end = PieceEnd({1, 0, 0}), start = PieceStart({2, 0, 0});
  const std::vector<El> want = {
      Marker(kMrkRetractEnd),
      Move(kLine, 7, end, {start.x, start.y, end.z}),
      Marker(kMrkApproachStart),
      Move(kLine, 14, {start.x, start.y, end.z}, start),
  };
  EXPECT_EQ(Elements(path), want);
}

// The previous cut ends at (3, 1, -2) and the next starts at (0, 7, -4). The crossing runs at the
// operation's z value 0.5, and the approach starts from the cut top, so an extra RAPID with code
// 10 joins the two heights.
TEST_F(PieceLinks, DepthCutLinkComesDownToTheCutTopOfItsCounter) {
  ContourOp();
  Flow().counters = FlowCounters{2, 0, 0};
  CPath path = MakeDepthCutLinkPath(&itr_, 1, nullptr, nullptr);
  const TPt3d end = PieceEnd({1, 0, 0}), start = PieceStart({2, 0, 0});
  // For counter 2 this gives 2.0 - 0.5 = 1.5, which is above the crossing height 0.5, so with
  // these numbers the code 10 move goes up in z.
  const double top = 2.0 - 0.25 * 2;  // clearance less the depth per cut times the counter
  const std::vector<El> want = {
      Move(kRapid, 13, end, {end.x, end.y, 0.5}),  // the operation's end height
      Marker(kMrkRetractEnd),
      Move(kRapid, 7, {end.x, end.y, 0.5}, {start.x, start.y, 0.5}),
      Marker(kMrkApproachStart),
      Move(kRapid, 10, {start.x, start.y, 0.5}, {start.x, start.y, top}),
      Move(kLine, 14, {start.x, start.y, top}, start),
  };
  EXPECT_EQ(Elements(path), want);
}

// The limit of 2.6e-7 rad is about 1.49e-5 degrees. A difference of 2e-5 therefore turns the
// crossing into a rotary rapid, while 1e-5 leaves it a plain one.
TEST_F(PieceLinks, DifferentRotaryAnglesGiveOneRotaryRapidBetweenTheLinkMarkers) {
  ContourOp();
  Flow().counters = FlowCounters{0, 1, 0};
  Flow().end_angles = {0, 0, 0};
  Flow().start_angles = {0, 2e-5, 0};  // above 2.6e-7 rad in degrees
  CPath path = MakePatternLinkPath(&itr_, 1, nullptr, nullptr);
  // The count stays at five: the rotary rapid replaces the plain crossing at index 2 and is not
  // added to it.
  ASSERT_EQ(path.count(), 5);
  CFeature f;
  ASSERT_TRUE(path.get(1, f));
  EXPECT_TRUE(f.is_marker(kMrkRetractEnd));
  ASSERT_TRUE(path.get(2, f));
  EXPECT_EQ(int32_t(f.type), kFeatRapidABC);
  EXPECT_EQ(f.nibble(5), 7);
  EXPECT_EQ(GetAxisMoveFlags(f), 63);
  EXPECT_NEAR(f.abc_at(1).y, 2e-5, 1e-12);
  ASSERT_TRUE(path.get(3, f));
  EXPECT_TRUE(f.is_marker(kMrkApproachStart));

  // Within the tolerance the link stays a plain rapid.
  Flow().start_angles = {0, 1e-5, 0};
  CPath plain = MakePatternLinkPath(&itr_, 1, nullptr, nullptr);
  ASSERT_TRUE(plain.get(2, f));
  EXPECT_EQ(int32_t(f.type), kFeatRapid);
}

// Each builder looks at its own counter, and zero there means that no previous piece exists to
// link from. Operation numbers 0 and -1 both count as no operation.
TEST_F(PieceLinks, PieceBuildersGiveNoPathForNoOperationOrNoCounterAndReleaseTheStates) {
  ContourOp();
  using Builder = CPath (*)(ProgItr*, int32_t, MachAxisStatePtr*, MachAxisStatePtr*);
  struct Case {
    const char* name;
    Builder build;
    int16_t op;
    FlowCounters counters;
  };
  // The counters a builder should ignore are set to 3, so an empty result in the "counter 0" rows
  // can come only from the builder's own counter.
  const Case cases[] = {
      {"depth, no op", &MakeDepthCutLinkPath, 0, {3, 3, 3}},
      {"depth, counter 0", &MakeDepthCutLinkPath, 1, {0, 3, 3}},
      {"pattern, no op", &MakePatternLinkPath, -1, {3, 3, 3}},
      {"pattern, counter 0", &MakePatternLinkPath, 1, {3, 0, 3}},
      {"repeat, no op", &MakeRepeatLinkPath, 0, {3, 3, 3}},
      {"repeat, counter 0", &MakeRepeatLinkPath, 1, {3, 3, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Flow().cur = OpInstID{c.op, 1};
    Flow().counters = c.counters;
    // Both pointers start out filled, because with null pointers the checks below would pass even
    // if the builder never touched them.
    auto endState = std::make_shared<MachAxisState>(1);
    auto startState = std::make_shared<MachAxisState>(1);
    CPath path = c.build(&itr_, 1, &endState, &startState);
    EXPECT_FALSE(path.is_open());
    EXPECT_EQ(endState, nullptr);
    EXPECT_EQ(startState, nullptr);
  }
}

// With counters {2, 1, 0} the builder asks for the end of cut 1 first and then for the start of
// cut 2, both in pattern instance 1. The double names the states A1 for an end and A2 for a start,
// which shows that the two results are not swapped.
TEST_F(PieceLinks, PieceBuildersAskForTheEndOfThePreviousPieceAndHandBackBothStates) {
  ContourOp();
  Flow().counters = FlowCounters{2, 1, 0};
  MachAxisStatePtr endState, startState;
  CPath path = MakeDepthCutLinkPath(&itr_, 1, &endState, &startState);
  ASSERT_EQ(Flow().requests.size(), 2u);
  EXPECT_FALSE(Flow().requests[0].at_start);
  EXPECT_EQ(Flow().requests[0].counters.ZPassIndex, 1);
  EXPECT_EQ(Flow().requests[0].counters.OriginIndex, 1);
  EXPECT_TRUE(Flow().requests[1].at_start);
  EXPECT_EQ(Flow().requests[1].counters.ZPassIndex, 2);
  ASSERT_NE(endState, nullptr);
  ASSERT_NE(startState, nullptr);
  EXPECT_EQ(endState->front().name, "A1");
  EXPECT_EQ(startState->front().name, "A2");
}

TEST_F(PieceLinks, RepeatLinkOnARotaryHeadIsTheMachineLinkBuildersPath) {
  ContourOp();
  Flow().counters = FlowCounters{0, 0, 1};
  Flow().rot_head = true;
  CPath none = MakeRepeatLinkPath(&itr_, 1, nullptr, nullptr);
  EXPECT_FALSE(none.is_open());  // no builder registered: nothing is written
  // The builder writes the requested kind as a marker name, so the comparison below also proves
  // that the link was asked for as a rotary head link.
  SetMachineLinkBuilder([](const MachineLinkRequest& req, CPath& out) {
    CFeature f;
    MakeMarkerFeature(req.kind == MachineLinkKind::RotaryHead ? "head" : "other", f);
    out.append(f);
    return true;
  });
  CPath path = MakeRepeatLinkPath(&itr_, 1, nullptr, nullptr);
  EXPECT_EQ(Elements(path), std::vector<El>{Marker("head")});
  // The call without a builder asked for its two piece states as well, and the list is not cleared
  // between the calls, so index 3 is the last request of the second call.
  ASSERT_EQ(Flow().requests.size(), 4u);
  EXPECT_TRUE(Flow().requests[3].has_hint);
}

TEST_F(PieceLinks, InstanceLinkDelegatesToTheMachineLinkOfThePart) {
  ContourOp();
  CPath none = MakeInstanceLinkPath(&itr_, 1, nullptr, 2, nullptr, nullptr);
  EXPECT_FALSE(none.is_open());
  // This builder joins the two points it is given and puts the requested kind into code field 5: 2
  // for a rotary table, 1 for anything else. The code 2 expected below thus checks the kind.
  SetMachineLinkBuilder([](const MachineLinkRequest& req, CPath& out) {
    CFeature f;
    f.set_type(kFeatRapid);
    f.set_start(req.end);
    f.set_end(req.start);
    f.set_nibble(5, req.kind == MachineLinkKind::RotaryTable ? 2 : 1, true);
    out.append(f);
    return true;
  });
  // The call without a builder may have left requests behind; clearing them lets indexes 0 and 1
  // belong to the next call.
  Flow().requests.clear();
  MachAxisStatePtr endState, startState;
  CPath path = BuildFeatureLink(&itr_, 1, nullptr, 2, &endState, &startState);
  ASSERT_EQ(Flow().requests.size(), 2u);
  EXPECT_EQ(Flow().requests[0].inst.inst, 1);
  EXPECT_EQ(Flow().requests[1].inst.inst, 2);
  // The instance changes from 1 to 2 while the counters stay the same, so both points of the link
  // are computed from one set of counters.
  const FlowCounters c = Flow().counters;
  EXPECT_EQ(Elements(path), std::vector<El>{Move(kRapid, 2, PieceEnd(c), PieceStart(c))});
  EXPECT_NE(endState, nullptr);
  EXPECT_NE(startState, nullptr);
}

// The iterator's nesting on a contour operation with three depth cuts and two pattern instances:
// every depth-cut and pattern link carries its marker pair, then the operation change.
TEST_F(PieceLinks, AFlowWalksDepthCutsThenPatternInstancesThenTheOperationChange) {
  // The loops follow the iterator's order, with depth cuts inside pattern instances. Every piece
  // except the very first is reached by one link.
  ContourOp(1);
  trOpInfo info = ZeroInfo(0, 1);
  MakeOpWithPath(2, info);
  Flow().next = OpInstID{2, 1};
  SetInterOpCalcFactory(&MakeSlotCalc);
  const int32_t zPasses = 3, origins = 2;
  int32_t links = 0;
  for (int32_t o = 0; o < origins; ++o) {
    for (int32_t z = 0; z < zPasses; ++z) {
      CPath path;
      // A depth cut after the first is reached from the cut above it, also in the second instance.
      // The first cut of a later instance is reached by the pattern link instead.
      if (z > 0) {
        Flow().counters = FlowCounters{z, o, 0};
        path = BuildZPassLink(&itr_, 1, nullptr, nullptr);
      } else if (o > 0) {
        Flow().counters = FlowCounters{0, o, 0};
        path = BuildOriginLink(&itr_, 1, nullptr, nullptr);
      } else {
        // The first cut of the first instance has no piece before it, so there is nothing to link.
        continue;
      }
      ++links;
      const std::vector<El> got = Elements(path);
      SCOPED_TRACE(::testing::Message() << "origin " << o << " cut " << z);
      int32_t retractEnd = 0, approachStart = 0;
      for (const El& el : got) {
        // The comparison yields 0 or 1, so the sum counts the markers and would also reveal one
        // written twice.
        retractEnd += el.marker == kMrkRetractEnd;
        approachStart += el.marker == kMrkApproachStart;
      }
      EXPECT_EQ(retractEnd, 1);
      EXPECT_EQ(approachStart, 1);
      ASSERT_FALSE(got.empty());
      // Whatever comes before it, a link must close with the code 14 move that ends on the start
      // of the piece it leads to.
      EXPECT_EQ(got.back().code, 14);
      EXPECT_TRUE(got.back().e.x == PieceStart(Flow().counters).x && got.back().e.z == PieceStart(Flow().counters).z);
    }
  }
  // Three cuts in two instances give (3 - 1) * 2 + (2 - 1) = 5 links.
  EXPECT_EQ(links, (zPasses - 1) * origins + (origins - 1));
  CPath change = BuildNextOpLink(&itr_, 1, nullptr, nullptr);
  // z 900 is the mark of LinkOps, so the change between two operations with motion is one whole
  // link.
  EXPECT_EQ(Elements(change), std::vector<El>{Move(kRapid, -1, {0, 0, 900}, {1, 0, 900})});
}

class OpChange : public LinkTest {};

// When both operations have motion, the calculator's LinkOps supplies the complete path, and no
// separate event markers appear around it. The states come from the flow's axis state here, hence
// the names A10 and A20 instead of the A1 and A2 of the piece links.
TEST_F(OpChange, TwoMillOperationsWithMotionGetOnlyTheCalculatorsWholeLink) {
  MakeOpWithPath(1, ZeroInfo(0, 1));
  MakeOpWithPath(2, ZeroInfo(0, 2));
  Flow().cur = OpInstID{1, 1};
  Flow().next = OpInstID{2, 1};
  MachAxisStatePtr endState, startState;
  CPath unregistered = MakeOpChangePath(&itr_, 1, &endState, &startState);
  EXPECT_EQ(unregistered.count(), 0);  // the default calculator writes nothing
  SetInterOpCalcFactory(&MakeSlotCalc);
  CPath path = MakeOpChangePath(&itr_, 1, &endState, &startState);
  EXPECT_EQ(Elements(path), std::vector<El>{Move(kRapid, -1, {0, 0, 900}, {1, 0, 900})});
  ASSERT_NE(endState, nullptr);
  ASSERT_NE(startState, nullptr);
  EXPECT_EQ(endState->front().name, "A10");
  EXPECT_EQ(startState->front().name, "A20");
}

// An operation without a cut has no motion to retract from, so the calculator writes no exit move
// at z 901. The exit events stand alone, and the one calculator move is the approach at z 902.
TEST_F(OpChange, AnIdleCurrentOperationEndsWithOpEndThenItsEndSyncs) {
  trOpInfo idle = ZeroInfo(0, 1);
  idle.setSyncNumber(0, 41);
  idle.setSyncNumber(1, 42);
  idle.setSyncNumber(2, 43);
  MakeOpWithPath(1, idle, /*withCut=*/false);
  MakeOpWithPath(2, ZeroInfo(0, 1));
  Flow().cur = OpInstID{1, 1};
  Flow().next = OpInstID{2, 1};
  SetInterOpCalcFactory(&MakeSlotCalc);
  CPath path = MakeOpChangePath(&itr_, 1, nullptr, nullptr);
  // Sync numbers 0 and 1 directly follow the operation end marker, while number 2 waits until
  // after the last synch position marker. The switch marker separates the exit side from the entry
  // side.
  const std::vector<El> want = {
      Marker(kMrkOpEnd),
      El{4, "", kSyncPointCT, {}, {}},
      El{4, "", kSyncPointCT, {}, {}},
      Marker(kMrkRetractEnd),
      Marker(kMrkLastSynchPos),
      El{4, "", kSyncPointCT, {}, {}},
      Marker(kMrkOpSwitch),
      Marker(kMrkFirstSynchPos),
      Marker(kMrkApproachStart),
      // The start of the next (mill) operation is still pending: the entry side sets its speed.
      El{4, "", ToolRPMCT, {}, {}},
      Move(kRapid, -1, {0, 0, 902}, {1, 0, 902}),
  };
  ASSERT_EQ(Elements(path), want);
  CFeature f;
  const int32_t ids[] = {41, 42, 43};
  // Places of the three sync points in the path, matching ids by index: 41 at 1, 42 at 2 and 43 at
  // 5.
  const int32_t at[] = {1, 2, 5};
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(path.get(at[i], f));
    const SyncFields s = ReadSync(f);
    EXPECT_EQ(s.id, ids[i]);
    EXPECT_EQ(s.value, 0);
    EXPECT_EQ(s.output, 1);
    EXPECT_EQ(s.start_side, 0);
    EXPECT_EQ(s.tail, -1.0);
  }
}

TEST_F(OpChange, AfterTheFlowsLastOperationOnlyTheExitSideIsBuilt) {
  MakeOpWithPath(1, ZeroInfo(0, 1));
  Flow().cur = OpInstID{1, 1};
  // Operation 0 stands for no next operation. The calculator is then asked just to retract (z
  // 901), and neither the switch marker nor an entry marker follows.
  Flow().next = OpInstID{0, 0};
  SetInterOpCalcFactory(&MakeSlotCalc);
  CPath path = MakeOpChangePath(&itr_, 1, nullptr, nullptr);
  const std::vector<El> want = {
      Move(kRapid, -1, {0, 0, 901}, {1, 0, 901}),
      Marker(kMrkRetractEnd),
      Marker(kMrkLastSynchPos),
  };
  EXPECT_EQ(Elements(path), want);
}

// With no current operation the path starts at the first synch position marker. No calculator is
// registered and the next operation has no cut, so the path holds events and no moves.
TEST_F(OpChange, BeforeTheFlowsFirstOperationNoExitEventIsWritten) {
  trOpInfo info = ZeroInfo(0, 1);
  // The two numbers are set in the reverse of their path order: number 3 (id 8) comes before the
  // approach start marker and number 4 (id 7) after it.
  info.setSyncNumber(4, 7);
  info.setSyncNumber(3, 8);
  MakeOpWithPath(2, info, /*withCut=*/false);
  Flow().cur = OpInstID{0, 0};
  Flow().next = OpInstID{2, 1};
  CPath path = MakeOpChangePath(&itr_, 1, nullptr, nullptr);
  const std::vector<El> want = {
      Marker(kMrkFirstSynchPos),
      El{4, "", kSyncPointCT, {}, {}},
      Marker(kMrkApproachStart),
      El{4, "", kSyncPointCT, {}, {}},
      Marker(kMrkOpStart),
  };
  ASSERT_EQ(Elements(path), want);
  CFeature f;
  ASSERT_TRUE(path.get(1, f));
  EXPECT_EQ(ReadSync(f).id, 8);
  ASSERT_TRUE(path.get(3, f));
  EXPECT_EQ(ReadSync(f).id, 7);
  // Sync number 4 belongs to the start of an operation, so its start side byte is 1, unlike the
  // end syncs of an idle operation.
  EXPECT_EQ(ReadSync(f).start_side, 1);
}

}  // namespace
