#include "platform/memory.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>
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

namespace {
// Every test of mapped handles asks for this one size, so the blocks made ahead serve them all.
constexpr Size kMappedBytes = 256 * 1024;

// Gives the thread that maps blocks ahead the time to fill its reserve, so a test meets both the
// blocks made ahead and (past the reserve) the ones made on the spot.
void LetTheReserveFill() { std::this_thread::sleep_for(std::chrono::milliseconds(30)); }

void FillWith(Handle h, uint8_t seed) {
  auto* b = reinterpret_cast<uint8_t*>(*h);
  for (Size i = 0; i < GetHandleSize(h); i += 61) b[i] = uint8_t(seed + i / 61);
  b[GetHandleSize(h) - 1] = seed;
}

bool Holds(Handle h, uint8_t seed) {
  const auto* b = reinterpret_cast<const uint8_t*>(*h);
  for (Size i = 0; i < GetHandleSize(h); i += 61)
    if (b[i] != uint8_t(seed + i / 61)) return false;
  return b[GetHandleSize(h) - 1] == seed;
}
}  // namespace

// Block after block of one size, as a toolpath's pages are asked for: every block is its own and
// whole (one handed out twice, or freed while held, would show another block's bytes or trip the
// address checker), and each counts against the zone until it is disposed.
TEST(Memory, MappedHandlesAreWholeSeparateBlocks) {
  DisposeHandle(NewMappedHandle(kMappedBytes));
  LetTheReserveFill();
  const Size before = ApplZoneUsed();
  std::vector<Handle> held;
  for (int i = 0; i < 40; ++i) {
    Handle h = NewMappedHandle(kMappedBytes);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(MemError(), noErr);
    ASSERT_EQ(GetHandleSize(h), kMappedBytes);
    FillWith(h, uint8_t(i));
    held.push_back(h);
    if (i % 10 == 9) LetTheReserveFill();
  }
  EXPECT_EQ(ApplZoneUsed(), before + 40 * kMappedBytes);
  for (size_t i = 0; i < held.size(); ++i) EXPECT_TRUE(Holds(held[i], uint8_t(i))) << "block " << i;
  // A mapped block is a handle like any other: it grows, keeping its bytes, and is disposed.
  SetHandleSize(held[0], 2 * kMappedBytes);
  ASSERT_EQ(MemError(), noErr);
  EXPECT_EQ(reinterpret_cast<uint8_t*>(*held[0])[61], 1);
  for (Handle h : held) DisposeHandle(h);
  EXPECT_EQ(ApplZoneUsed(), before);
}

// Other sizes, small or large, are served as NewHandle serves them.
TEST(Memory, MappedHandlesOfOtherSizes) {
  for (Size n : {Size(0), Size(1), Size(4000), Size(64 * 1024), Size(3 * kMappedBytes + 7)}) {
    Handle h = NewMappedHandle(n);
    ASSERT_NE(h, nullptr) << n;
    EXPECT_EQ(GetHandleSize(h), n);
    if (n > 0) {
      std::memset(*h, 0xA5, size_t(n));
      EXPECT_EQ(reinterpret_cast<uint8_t*>(*h)[n - 1], 0xA5);
    }
    DisposeHandle(h);
  }
  EXPECT_EQ(NewMappedHandle(-1), nullptr);
  EXPECT_EQ(MemError(), memFullErr);
}

// A block made ahead is still held to the zone's limit: the shortage path runs as for any block
// (purgeable blocks emptied, then the procedure), and a block that cannot be met fails cleanly.
TEST_F(ZoneTest, MappedHandlesMeetTheZonesLimit) {
  Handle warm = NewMappedHandle(kMappedBytes);
  DisposeHandle(warm);
  LetTheReserveFill();

  Handle purgeable = NewHandle(kMappedBytes);
  HPurge(purgeable);
  LeaveRoom(1000);
  gAsked.clear();
  SetGrowZone(FreeNothing);
  Handle h = NewMappedHandle(kMappedBytes);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(*purgeable, nullptr);  // emptied to make room
  EXPECT_TRUE(gAsked.empty());

  LeaveRoom(1000);
  const Size used = ApplZoneUsed();
  EXPECT_EQ(NewMappedHandle(kMappedBytes), nullptr);
  EXPECT_EQ(MemError(), memFullErr);
  EXPECT_EQ(gAsked.size(), 1u);
  EXPECT_EQ(ApplZoneUsed(), used);
  DisposeHandle(h);
  DisposeHandle(purgeable);
}

// A child forked while blocks are made ahead has no such thread: it takes what was ready, makes
// the rest itself, and neither hangs nor leaks at its exit (the leak checker runs there too).
TEST(Memory, MappedHandlesInAForkedChild) {
  DisposeHandle(NewMappedHandle(kMappedBytes));
  LetTheReserveFill();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    alarm(20);
    std::vector<Handle> held;
    for (int i = 0; i < 24; ++i) {
      Handle h = NewMappedHandle(kMappedBytes);
      if (!h || GetHandleSize(h) != kMappedBytes) _exit(3);
      FillWith(h, uint8_t(i));
      held.push_back(h);
    }
    for (size_t i = 0; i < held.size(); ++i)
      if (!Holds(held[i], uint8_t(i))) _exit(4);
    for (Handle h : held) DisposeHandle(h);
    std::exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The parent's reserve goes on serving.
  Handle h = NewMappedHandle(kMappedBytes);
  ASSERT_NE(h, nullptr);
  FillWith(h, 7);
  EXPECT_TRUE(Holds(h, 7));
  DisposeHandle(h);
}
