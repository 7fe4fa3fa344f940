#include "platform/memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Each test that limits the zone restores the unlimited zone and removes its procedure.
class ZoneTest : public ::testing::Test {
 protected:
  void TearDown() override {
    SetGrowZone(nullptr);
    SetApplLimit(0);
  }
  // A limit that leaves exactly `room` bytes free over what is in use now.
  static void LeaveRoom(int64_t room) { SetApplLimit(int64_t(ApplZoneUsed()) + room); }
};

Handle gVictim = nullptr;
std::vector<int32_t> gAsked;
Handle gSeenWorking = nullptr;

int32_t FreeVictim(Size needed) {
  gAsked.push_back(needed);
  gSeenWorking = GZSaveHnd();
  if (!gVictim) return 0;
  const Size n = GetHandleSize(gVictim);
  DisposeHandle(gVictim);
  gVictim = nullptr;
  return n;
}

int32_t FreeNothing(Size needed) {
  gAsked.push_back(needed);
  return 0;
}

}  // namespace

TEST(Memory, SetHandleSizeKeepsLeadingBytes) {
  Handle h = NewHandle(4);
  ASSERT_NE(h, nullptr);
  std::memcpy(*h, "abcd", 4);
  SetHandleSize(h, 1 << 20);
  ASSERT_EQ(MemError(), noErr);
  EXPECT_EQ(GetHandleSize(h), 1 << 20);
  EXPECT_EQ(std::memcmp(*h, "abcd", 4), 0);
  SetHandleSize(h, 2);
  EXPECT_EQ(GetHandleSize(h), 2);
  EXPECT_EQ(std::memcmp(*h, "ab", 2), 0);
  DisposeHandle(h);
}

TEST(Memory, EmptyHandleKeepsMasterPointerAndReportsNil) {
  Handle h = NewHandle(16);
  ASSERT_NE(h, nullptr);
  EmptyHandle(h);
  EXPECT_EQ(*h, nullptr);
  EXPECT_EQ(GetHandleSize(h), 0);
  EXPECT_EQ(MemError(), nilHandleErr);
  EXPECT_EQ(GetHandleSize(nullptr), 0);
  ReallocateHandle(h, 8);
  ASSERT_NE(*h, nullptr);
  EXPECT_EQ(GetHandleSize(h), 8);
  DisposeHandle(h);
}

TEST(Memory, StateByteBits) {
  Handle h = NewHandle(1);
  EXPECT_EQ(HGetState(h), 0);
  HLock(h);
  HPurge(h);
  HSetRBit(h);
  EXPECT_EQ(uint8_t(HGetState(h)), 0x80 | 0x40 | 0x20);
  HUnlock(h);
  HNoPurge(h);
  EXPECT_EQ(uint8_t(HGetState(h)), 0x20);
  HSetState(h, SignedByte(0xFF));  // only the three known bits are kept
  EXPECT_EQ(uint8_t(HGetState(h)), 0xE0);
  HSetState(h, 0);
  DisposeHandle(h);
}

TEST(Memory, CopiesAndAppends) {
  Handle h = NewHandle(3);
  std::memcpy(*h, "xyz", 3);
  Handle copy = h;
  ASSERT_EQ(HandToHand(&copy), noErr);
  ASSERT_NE(copy, h);
  EXPECT_EQ(GetHandleSize(copy), 3);
  EXPECT_EQ(std::memcmp(*copy, "xyz", 3), 0);

  // Appending a handle's own bytes to itself: the source moves with the block.
  ASSERT_EQ(PtrAndHand(*h, h, 3), noErr);
  ASSERT_EQ(GetHandleSize(h), 6);
  EXPECT_EQ(std::memcmp(*h, "xyzxyz", 6), 0);
  ASSERT_EQ(HandAndHand(copy, h), noErr);
  EXPECT_EQ(std::memcmp(*h, "xyzxyzxyz", 9), 0);

  Handle empty = NewHandle(0);
  EmptyHandle(empty);
  Handle e = empty;
  EXPECT_EQ(HandToHand(&e), nilHandleErr);
  EXPECT_EQ(e, empty);
  DisposeHandle(empty);
  DisposeHandle(copy);
  DisposeHandle(h);
}

TEST(Memory, BlockMoveAllowsOverlap) {
  char buf[] = "abcdefgh";
  BlockMove(buf, buf + 2, 5);
  EXPECT_STREQ(buf, "ababcdeh");
  BlockMove(buf + 2, buf, 5);
  EXPECT_STREQ(buf, "abcdedeh");
}

TEST(Memory, NewStringAndPointers) {
  const unsigned char s[] = {3, 'a', 'b', 'c'};
  StringHandle sh = NewString(s);
  ASSERT_NE(sh, nullptr);
  EXPECT_EQ(GetHandleSize(reinterpret_cast<Handle>(sh)), 4);
  EXPECT_EQ(std::memcmp(*sh, s, 4), 0);
  DisposeHandle(reinterpret_cast<Handle>(sh));

  Ptr p = NewPtrClear(100);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(GetPtrSize(p), 100);
  EXPECT_EQ(p[99], 0);
  DisposePtr(p);
}

TEST_F(ZoneTest, ShortageEmptiesPurgeableBlocksFirst) {
  Handle purgeable = NewHandle(4000);
  Handle lockedPurgeable = NewHandle(4000);
  HPurge(purgeable);
  HPurge(lockedPurgeable);
  HLock(lockedPurgeable);
  LeaveRoom(1000);
  gAsked.clear();
  SetGrowZone(FreeNothing);

  Handle h = NewHandle(3000);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(*purgeable, nullptr);        // emptied to make room
  EXPECT_NE(*lockedPurgeable, nullptr);  // a locked block is never purged
  EXPECT_TRUE(gAsked.empty());           // purging sufficed; the procedure was not needed
  DisposeHandle(h);
  DisposeHandle(purgeable);
  DisposeHandle(lockedPurgeable);
}

TEST_F(ZoneTest, GrowZoneProcedureFreesAndAllocationIsRetried) {
  gVictim = NewHandle(5000);
  Handle working = NewHandle(10);
  LeaveRoom(100);
  gAsked.clear();
  gSeenWorking = nullptr;
  SetGrowZone(FreeVictim);

  SetHandleSize(working, 2010);  // 2000 more than there is room for (100)
  ASSERT_EQ(MemError(), noErr);
  EXPECT_EQ(GetHandleSize(working), 2010);
  ASSERT_EQ(gAsked.size(), 1u);
  EXPECT_EQ(gAsked[0], 2000 - 100);
  EXPECT_EQ(gSeenWorking, working);  // the procedure learns which handle is being grown
  EXPECT_EQ(GZSaveHnd(), nullptr);   // and only for the duration of the call
  DisposeHandle(working);
}

TEST_F(ZoneTest, AllocationFailsWhenNothingCanBeFreed) {
  LeaveRoom(100);
  gAsked.clear();
  SetGrowZone(FreeNothing);
  EXPECT_EQ(NewHandle(500), nullptr);
  EXPECT_EQ(MemError(), memFullErr);
  EXPECT_EQ(gAsked.size(), 1u);
  EXPECT_EQ(NewPtr(500), nullptr);
  EXPECT_LE(MaxBlock(), 100);

  Handle small = NewHandle(50);  // what fits is still served
  EXPECT_NE(small, nullptr);
  DisposeHandle(small);
}

TEST(Memory, NegativeSizesAreRefused) {
  EXPECT_EQ(NewHandle(-1), nullptr);
  EXPECT_EQ(MemError(), memFullErr);
  Handle h = NewHandle(4);
  SetHandleSize(h, -5);
  EXPECT_EQ(MemError(), memFullErr);
  EXPECT_EQ(GetHandleSize(h), 4);
  DisposeHandle(h);
}
