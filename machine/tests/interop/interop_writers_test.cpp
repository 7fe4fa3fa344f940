// Sync points, the marker writers' event flag and the pending events of an operation change.
#include "machine/tests/interop/interop_test_support.h"

using namespace interoptest;

namespace {

// Tests the small writers that link paths are put together from: sync points, event markers, the
// long approach and the list of pending events. Each test lets a writer fill a freshly opened
// path, directly or through a PathBuffer, and then reads the elements back. Sync numbers come from
// the operation records and the output switches from custom parameters, so the operations must
// exist before a writer is called. The last test covers the question whether an operation moves at
// all.
class Writers : public LinkTest {};

TEST_F(Writers, SyncPointsCarryTheirKindsFlagsAndTheOutputSwitches) {
  DescribeParams({"NoEndSyncOutput", "NoStartSyncOutput"});
  trOpInfo info = ZeroInfo(0, 1, "LinkTest");
  // A different id for each kind shows from the result which number was read: kind 4 must give
  // 104.
  for (int k = 0; k < 6; ++k) info.setSyncNumber(k, 100 + k);
  MakeOpWithPath(1, info);
  struct Case {
    int32_t kind;
    std::vector<int32_t> params;  // NoEndSyncOutput, NoStartSyncOutput
    uint8_t output;
    uint8_t startSide;
  };
  // The first parameter silences kind 0 and the second kind 5. Kinds 1, 2 and 4 keep their output
  // with both set. A silenced sync point is still written, with its output byte at 0.
  const Case cases[] = {
      {0, {0, 0}, 1, 0}, {0, {1, 0}, 0, 0}, {1, {1, 1}, 1, 0}, {4, {1, 1}, 1, 1},
      {5, {0, 0}, 1, 1}, {5, {0, 1}, 0, 1}, {2, {1, 1}, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " params " << c.params[0] << c.params[1]);
    SetParams(1, c.params);
    CPath path;
    ASSERT_TRUE(path.open(2, -1));
    ASSERT_TRUE(WriteOpSyncPoint(1, c.kind, path));
    ASSERT_EQ(path.count(), 1);
    CFeature f;
    ASSERT_TRUE(path.get(0, f));
    EXPECT_EQ(int32_t(f.type), kFeatCTool);
    EXPECT_EQ(int32_t(f.u.ctool.code), kSyncPointCT);
    EXPECT_EQ(double(f.u.ctool.operand[0]), 0.0);
    const SyncFields s = ReadSync(f);
    EXPECT_EQ(s.id, 100 + c.kind);
    EXPECT_EQ(s.output, c.output);
    EXPECT_EQ(s.start_side, c.startSide);
    EXPECT_EQ(s.tail, -1.0);
  }
}

// ZeroInfo leaves the sync numbers at 0, which means no sync. The writer reports this by returning
// false, and the functions for whole groups of syncs leave the path untouched.
TEST_F(Writers, NoSyncIdOrNoOperationWritesNothing) {
  MakeOpWithPath(1, ZeroInfo(0, 1));
  CPath path;
  ASSERT_TRUE(path.open(2, -1));
  EXPECT_FALSE(WriteOpSyncPoint(1, 0, path));
  EXPECT_FALSE(WriteOpSyncPoint(0, 0, path));
  WriteOpEndSyncs(1, path);
  WriteOpStartSyncs(1, path);
  EXPECT_EQ(path.count(), 0);
}

TEST_F(Writers, OpEndAndStartMarkersNeedTheBuffersEventFlag) {
  for (int32_t flag : {0, 1}) {
    CPath path;
    ASSERT_TRUE(path.open(2, -1));
    {
      // The buffer lives in its own block so that it is gone, and has written whatever it held,
      // before the elements are counted. Its second parameter is the event flag: without it each
      // writer returns false.
      PathBuffer buf(&path, PathBufParams(0, flag, 1, 0.001, InterOpAngleTol()));
      EXPECT_EQ(WriteOpEndMarker(buf), flag == 1);
      EXPECT_EQ(WriteFirstClearMarker(buf), flag == 1);
      EXPECT_EQ(WriteOpStartMarker(buf), flag == 1);
    }
    ASSERT_EQ(path.count(), flag == 1 ? 3 : 0);
    if (flag == 1) {
      CFeature f;
      path.get(0, f);
      EXPECT_TRUE(IsOpEndMarker(f));
      EXPECT_FALSE(IsOpStartMarker(f));
      path.get(2, f);
      EXPECT_TRUE(IsOpStartMarker(f));
    }
  }
}

// The approach into an operation is the element the post finds its approach by: it stays, also
// when the operation starts at the approach height (no length) and the buffer merges without
// comparing attributes (markers off).
TEST_F(Writers, TheLongApproachKeepsTheMoveIntoTheOperationAlsoWithoutLength) {
  MakeOpWithPath(1, ZeroInfo(0, 1));
  // The operation feeds in (a LINE); the approach without length moves nothing and is a RAPID.
  struct Case {
    int32_t flag;
    double startZ;
    int32_t approachType;
  };
  for (const Case c : {Case{0, 2.0, kFeatRapid}, Case{1, 2.0, kFeatRapid}, Case{0, 1.5, kFeatLine}}) {
    SCOPED_TRACE(::testing::Message() << "flag " << c.flag << " start z " << c.startZ);
    CPath path;
    ASSERT_TRUE(path.open(2, -1));
    const double second = 2.0;
    {
      PathBuffer buf(&path, PathBufParams(0, c.flag, 1, 0.001, InterOpAngleTol()));
      WriteOpStartLong(1, 5.0, &second, TPt3d{3, 4, c.startZ}, buf);
    }
    std::vector<int32_t> codes;
    CFeature f, last;
    for (int32_t i = 0; i < path.count(); ++i)
      if (path.get(i, f) && (f.type == kFeatLine || f.type == kFeatRapid)) {
        codes.push_back(f.nibble(5));
        last = f;
      }
    EXPECT_EQ(codes, (std::vector<int32_t>{10, 14}));
    const int32_t approachType = last.type;
    EXPECT_EQ(approachType, c.approachType);
    EXPECT_NEAR(last.start().z, 2.0, 1e-12);
    EXPECT_NEAR(last.end().z, c.startZ, 1e-12);
    EXPECT_NEAR(last.end().x, 3, 1e-12);
  }
}

// Events are shared between the places that may write them, and writing one clears its pending
// entry. Event 1 is written by Emit, so the range that follows does not repeat it, and the same
// range asked for the second path finds nothing left.
TEST_F(Writers, EachPendingEventIsWrittenOnceAtTheFirstPlaceThatAsks) {
  trOpInfo a = ZeroInfo(0, 1), b = ZeroInfo(0, 1);
  a.setSyncNumber(2, 12);
  b.setSyncNumber(3, 23);
  MakeOpWithPath(1, a);
  MakeOpWithPath(2, b);
  Flow().cur = OpInstID{1, 1};
  Flow().next = OpInstID{2, 1};
  InterOpEvents ev;
  ev.Init(&itr_, 1);
  EXPECT_TRUE(ev.pending[0]);
  EXPECT_FALSE(ev.pending[3]);  // the axis set does not change
  // Event 7 lies outside the range 1 to 6 emitted below, so it adds nothing to the expected list.
  EXPECT_TRUE(ev.pending[7]);
  CPath first, second;
  ASSERT_TRUE(first.open(2, -1));
  ASSERT_TRUE(second.open(2, -1));
  ev.Emit(1, first);
  EXPECT_FALSE(ev.pending[0]);  // retract end: no longer on the part
  ev.EmitRange(1, 6, first);
  ev.EmitRange(1, 6, second);
  const std::vector<El> want = {Marker(kMrkRetractEnd),    Marker(kMrkLastSynchPos), El{4, "", 9, {}, {}},
                                Marker(kMrkOpSwitch),      Marker(kMrkFirstSynchPos), El{4, "", 9, {}, {}},
                                Marker(kMrkApproachStart)};
  EXPECT_EQ(Elements(first), want);
  EXPECT_EQ(second.count(), 0);
  CFeature f;
  first.get(2, f);
  // The sync before the switch marker is number 2 of the operation being left; the one after it,
  // at index 5, is number 3 of the operation being entered.
  EXPECT_EQ(ReadSync(f).id, 12);
  first.get(5, f);
  EXPECT_EQ(ReadSync(f).id, 23);
}

TEST_F(Writers, AnOperationWithoutMotionOrParkLocationHasNoMotion) {
  MakeOpWithPath(1, ZeroInfo(0, 1), /*withCut=*/false);
  MakeOpWithPath(2, ZeroInfo(0, 1));
  EXPECT_TRUE(OpHasNoMotion(1));
  EXPECT_FALSE(OpHasNoMotion(2));
  // No operation counts as no motion, so callers can pass 0 without checking first.
  EXPECT_TRUE(OpHasNoMotion(0));
  CPath path;
  // This writes the toolpath of operation 1 again with a park location marker and no cut. That
  // marker alone is enough for the operation to count as having motion.
  ASSERT_TRUE(path.open_ex(0, GetOpDataIndex(1), false, 1, 0));
  CFeature park;
  MakeMarkerFeature(kMrkParkLoc, park);
  path.append(park);
  ASSERT_TRUE(path.close());
  EXPECT_FALSE(OpHasNoMotion(1));
}

}  // namespace
