// The record rules the integer parameter walkers ask: the lathe own-clearance byte's meaning, the
// cutter-compensation test and the alternate allowance mode setter.
#include "document/op_info.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Zeroing has to precede the two setters or it would erase them. Every other field then reads as
// zero, so a case only needs to set the fields its rule depends on.
trOpInfo Record(int32_t machine, int32_t kind) {
  trOpInfo info;
  std::memset(info.bytes, 0, sizeof info.bytes);
  info.setMachineType(machine);
  info.setKind(kind);
  return info;
}

// Returns offsets in ascending order, empty for equal records. A byte rewritten with the value it
// already had does not appear, so callers must seed the fields with something different
// beforehand.
std::vector<int32_t> ChangedBytes(const trOpInfo& a, const trOpInfo& b) {
  std::vector<int32_t> out;
  for (int32_t i = 0; i < kOpInfoSize; ++i)
    if (a.bytes[i] != b.bytes[i]) out.push_back(i);
  return out;
}

TEST(OpInfoWalkerRules, Flag402AppliesByLatheKind) {
  struct Case {
    // Only the field belonging to the kind decides. Roughing needs method 0 or 2 and no
    // remaining-stock flag, threading needs 0 at 597, and the drill row sets all three fields to
    // show that they are ignored there.
    const char* name;
    int32_t machine, kind;
    int32_t roughMethod;  // +483
    uint8_t remaining;    // +522
    int32_t thread;       // +597
    bool expected;
  };
  const Case cases[] = {
      {"lathe contour never", 1, 0, 0, 0, 0, false},
      {"rough method 0", 1, 1, 0, 0, 0, true},
      {"rough method 2", 1, 1, 2, 0, 0, true},
      {"rough method 1", 1, 1, 1, 0, 0, false},
      {"rough method 3", 1, 1, 3, 0, 0, false},
      {"rough from remaining stock", 1, 1, 0, 1, 0, false},
      {"thread on its direction", 1, 2, 0, 0, 0, true},
      {"thread on the geometry", 1, 2, 0, 0, 1, false},
      {"lathe drill always", 1, 3, 1, 1, 1, true},
      {"lathe utility never", 1, 4, 0, 0, 0, false},
      {"mill record: 402 is the bottom Z", 0, 1, 0, 0, 0, false},
      {"no machine", 2, 1, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    trOpInfo info = Record(c.machine, c.kind);
    info.set(OpInfoField<int32_t>{483}, c.roughMethod);
    info.set(OpInfoField<uint8_t>{522}, c.remaining);
    info.set(OpInfoField<int32_t>{597}, c.thread);
    info.set(OpInfoField<uint8_t>{402}, uint8_t(0));
    EXPECT_FALSE(info.Flag402Applies()) << c.name << ": a clear byte never applies";
    // Using 9 instead of 1 shows that any nonzero byte counts as set.
    info.set(OpInfoField<uint8_t>{402}, uint8_t(9));
    EXPECT_EQ(info.Flag402Applies(), c.expected) << c.name;
  }
}

TEST(OpInfoWalkerRules, Param220TestIsTheCutterCompensationRule) {
  struct Case {
    const char* name;
    int32_t machine, kind;
    int32_t at3109, at3238, at3213;
    uint8_t at3319;
    bool expected;
  };
  // Each kind consults its own field. A contour with 1 at 3238 fails, yet passes again once 3319
  // is 1; a pocket passes with 1 at 3213 and fails with 2; a drill passes with cycle 12 and fails
  // with 3.
  const Case cases[] = {
      {"lathe contour", 1, 0, 0, 0, 0, 0, true},
      {"lathe rough", 1, 1, 0, 0, 0, 0, false},
      {"drill cycle 12 (milled)", 0, 0, 12, 0, 0, 0, true},
      {"drill cycle 3", 0, 0, 3, 0, 0, 0, false},
      {"contour, single depth", 0, 1, 0, 0, 0, 0, true},
      {"contour, profile depths", 0, 1, 0, 1, 0, 0, false},
      {"contour, profile depths, one direction", 0, 1, 0, 1, 0, 1, true},
      {"pocket style 1", 0, 2, 0, 0, 1, 0, true},
      {"pocket style 2", 0, 2, 0, 0, 2, 0, false},
      {"thread mill", 0, 3, 0, 0, 0, 0, true},
      {"surface", 0, 4, 0, 0, 0, 0, false},
      {"no machine", 2, 1, 0, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    trOpInfo info = Record(c.machine, c.kind);
    info.set(OpInfoField<int32_t>{3109}, c.at3109);
    info.set(OpInfoField<int32_t>{3238}, c.at3238);
    info.set(OpInfoField<int32_t>{3213}, c.at3213);
    info.set(OpInfoField<uint8_t>{3319}, c.at3319);
    EXPECT_EQ(info.Param220Test(), c.expected) << c.name;
  }
}

TEST(OpInfoWalkerRules, SetAltStockModeWritesOnlyTheRecordsModeItem) {
  struct Case {
    const char* name;
    int32_t machine, kind, mode;
    int32_t offset;  // -1: nothing changes
    int32_t stored;
  };
  // Drills translate the mode instead of storing it: 0 becomes 2, 1 stays 1, and 2 or 3 leaves the
  // record alone. The other kinds store 0 to 3 unchanged and ignore values outside that range.
  const Case cases[] = {
      {"lathe 0", 1, 0, 0, 554, 0},      {"lathe 3", 1, 2, 3, 554, 3},
      {"lathe 4 ignored", 1, 0, 4, -1, 0}, {"lathe -1 ignored", 1, 1, -1, -1, 0},
      {"contour 2", 0, 1, 2, 3559, 2},   {"pocket 1", 0, 2, 1, 3559, 1},
      {"surface 3", 0, 4, 3, 3559, 3},   {"thread mill 0", 0, 3, 0, 3559, 0},
      {"mill 7 ignored", 0, 1, 7, -1, 0},
      {"drill 0 stores 2", 0, 0, 0, 3374, 2}, {"drill 1 stores 1", 0, 0, 1, 3374, 1},
      {"drill 2 changes nothing", 0, 0, 2, -1, 0}, {"drill 3 changes nothing", 0, 0, 3, -1, 0},
      {"no machine", 2, 1, 1, -1, 0},
  };
  for (const Case& c : cases) {
    trOpInfo info = Record(c.machine, c.kind);
    // A value no setter stores, so that storing 0 shows too.
    for (int32_t at : {554, 3559, 3374, 3403, 550, 3555}) info.set(OpInfoField<int32_t>{at}, int32_t(77));
    // The copy is taken after the seeding, otherwise the 77s themselves would be reported as
    // changes.
    const trOpInfo before = info;
    info.SetAltStockMode(c.mode);
    const std::vector<int32_t> changed = ChangedBytes(before, info);
    // Leaving here also keeps the -1 marker from being used as a field offset below.
    if (c.offset < 0) {
      EXPECT_TRUE(changed.empty()) << c.name;
      continue;
    }
    EXPECT_EQ(info.get(OpInfoField<int32_t>{c.offset}), c.stored) << c.name;
    // Replacing 77 with a small mode alters just the low byte of the little-endian item, so the
    // check accepts any part of the four bytes instead of demanding all of them. A write to the
    // seeded neighbours at 550 or 3555 would fall outside and fail.
    for (int32_t at : changed) EXPECT_TRUE(at >= c.offset && at < c.offset + 4) << c.name << " changed " << at;
  }
}

// The lathe and mill alternate modes read back what was set (the mode item is not followed by
// the primary while the alternate-allowance option is off).
TEST(OpInfoWalkerRules, AltStockModeReadsBackOnLatheAndMill) {
  // Drill records are left out because modes 2 and 3 are not stored there.
  for (int32_t machine : {0, 1}) {
    trOpInfo info = Record(machine, machine == 0 ? 2 : 1);
    // One record is reused, so modes 1 to 3 must each replace the one before. Mode 0 proves little
    // here, as the record starts zeroed.
    for (int32_t mode = 0; mode <= 3; ++mode) {
      info.SetAltStockMode(mode);
      EXPECT_EQ(info.GetAltStockMode(), mode) << "machine " << machine;
    }
  }
}

}  // namespace
