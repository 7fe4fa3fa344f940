// Random sequences of operation and process actions mixed with undo and redo, checked against
// a model of every point of the history and against the slot rules of copy-on-write.
#include "undo_fixture.h"
#include "document/op_setters.h"
#include "document/op_tile_list_state.h"
#include "document/undo/undo_manager.h"
#include "document/undo/undo_seams.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using undotest::UndoOpsTest;

struct Model;
std::string Describe(const Model& m);

// A snapshot of what undo must bring back: the numbers in use and, for each, a value that tells
// one edit from another. Slots are left out, because they may differ while the content is the
// same.
struct Model {
  std::map<int16_t, uint8_t> ops;    // number -> seed of its information record
  std::map<int16_t, int16_t> procs;  // number -> tool
  bool operator==(const Model& o) const { return ops == o.ops && procs == o.procs; }
};

std::string Describe(const Model& m) {
  std::string s = "ops";
  for (auto& [n, seed] : m.ops) s += " " + std::to_string(n) + ":" + std::to_string(seed);
  s += " procs";
  for (auto& [n, tool] : m.procs) s += " " + std::to_string(n) + ":" + std::to_string(tool);
  return s;
}

// Kept across seeds and not cleared, so the tail printed on a failure may begin with actions of
// the previous sequence.
std::vector<std::string> gActions;

constexpr int16_t kOpNumbers = 12;
constexpr int16_t kProcNumbers = 6;
constexpr int32_t kSeedByte = 1000;  // a byte of the record no common field writes

class UndoProperty : public UndoOpsTest {
 protected:
  void SetUp() override {
    UndoOpsTest::SetUp();
    // A high limit keeps the manager from trimming old steps. The model expects to undo back to
    // its first entry, so a trimmed step would look like a failed undo.
    SetFileIOPrefsLoader([](FileIOPrefs& p) { p.undoMemoryLimit = 1000; });
  }

  static uint8_t SeedByte(uint8_t seed) { return Info(0, 1, seed).bytes[kSeedByte]; }

  static Model Live() {
    Model m;
    for (int16_t op = 1; op <= kOpNumbers; ++op) {
      if (GetOpStatus(op) == 0) continue;
      OpRecord r;
      GetOpRecord(op, r);
      m.ops[op] = r.info.bytes[kSeedByte];
    }
    for (int16_t n = 1; n <= kProcNumbers; ++n)
      if (GetProcessStatus(n) != 0) m.procs[n] = GetProcessTool(n);
    return m;
  }

  static bool OpSlotFree(int16_t slot) {
    // A slot whose record cannot be read counts as not free.
    OpRecord r;
    return GetOpSlotRecord(slot, r) && r.isFree();
  }

  // Every live item owns exactly one slot of its own, and the history's slots are kept.
  static void CheckSlots(const std::string& where) {
    std::set<int16_t> owned;
    // Goes through the whole table, not just the twelve numbers the actions use, so an operation
    // that ends up elsewhere is caught too.
    for (int16_t op = 1; op <= kMaxOps; ++op) {
      if (GetOpStatus(op) == 0) continue;
      const int16_t s = GetOpDataIndex(op);
      ASSERT_TRUE(owned.insert(s).second) << where << ": slot " << s << " shared";
      ASSERT_FALSE(OpSlotFree(s)) << where << ": operation " << op << " in a free slot";
    }
    std::vector<int16_t> held;
    // A held slot that counted as free could be given to the next new item, and a later undo would
    // then bring back foreign data.
    CollectUndoOpSlots(held);
    for (int16_t s : held) ASSERT_FALSE(OpSlotFree(s)) << where << ": held slot " << s << " free";
    std::set<int16_t> procSlots;
    for (int16_t n = 1; n <= kMaxProcesses; ++n) {
      if (GetProcessStatus(n) == 0) continue;
      // The low 14 bits of a process entry are its slot number.
      const int16_t s = int16_t(GetProcessEntry(n) & 0x3fff);
      ASSERT_TRUE(procSlots.insert(s).second) << where << ": process slot " << s << " shared";
      ASSERT_FALSE(IsProcessSlotFree(s)) << where << ": process " << n << " in a free slot";
    }
  }

  // The reverse of CheckSlots: a slot in use must belong to a live item. This holds only once the
  // history is empty, since undo steps keep slots of their own.
  static void CheckNothingLeaked() {
    std::set<int16_t> owned;
    for (int16_t op = 1; op <= kMaxOps; ++op)
      if (GetOpStatus(op) != 0) owned.insert(GetOpDataIndex(op));
    for (int16_t s = 0; s < GetOpListState().slotCount; ++s)
      if (!OpSlotFree(s)) EXPECT_TRUE(owned.count(s)) << "operation slot " << s << " leaked";
    std::set<int16_t> procOwned;
    for (int16_t n = 1; n <= kMaxProcesses; ++n)
      if (GetProcessStatus(n) != 0) procOwned.insert(int16_t(GetProcessEntry(n) & 0x3fff));
    for (int16_t s = 0; s < GetProcessStoreCapacity(); ++s)
      if (!IsProcessSlotFree(s)) EXPECT_TRUE(procOwned.count(s)) << "process slot " << s << " leaked";
  }

  // Plays random steps against a timeline of snapshots, with at as the cursor. With A, B, C and at
  // = 2, an undo moves at to 1; a recorded action then cuts C off, appends D and sets at back to
  // 2.
  void Run(uint32_t seed, int steps, void (*undo)(), void (*redo)()) {
    std::mt19937 rng(seed);
    // Takes the remainder directly because the sequence of mt19937 is fixed by the standard, while
    // that of the library's distributions is not. A seed thus gives the same numbers everywhere.
    auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
    std::vector<Model> timeline{Live()};
    size_t at = 0;
    for (int step = 0; step < steps; ++step) {
      const std::string where = "seed " + std::to_string(seed) + " step " + std::to_string(step);
      const int what = pick(12);
      if (what == 10 || what == 11) {
        const bool isUndo = what == 10;
        (isUndo ? undo : redo)();
        // At either end of the timeline the cursor stays, so the call is expected to change
        // nothing.
        if (isUndo && at > 0) --at;
        if (!isUndo && at + 1 < timeline.size()) ++at;
        gActions.push_back(isUndo ? "undo" : "redo");
        ASSERT_TRUE(Live() == timeline[at])
            << where << (isUndo ? " undo" : " redo") << "\nlive     " << Describe(Live())
            << "\nexpected " << Describe(timeline[at]) << "\n" << History();
      } else {
        const bool grouped = pick(6) == 0;
        if (grouped) BeginMultipleUndo();
        bool recorded = Act(what, pick);
        if (grouped) {
          // Act stands on the left of || so that the second action runs even when the first was
          // recorded; the other order would skip it.
          recorded = Act(pick(10), pick) || recorded;
          EndMultipleUndo();
        }
        if (!recorded) {
          // A refused action must change nothing. The timeline keeps its later entries too,
          // because without a new step redo is still possible, even after an empty group.
          ASSERT_TRUE(Live() == timeline[at]) << where;
          continue;
        }
        timeline.resize(at + 1);
        timeline.push_back(Live());
        at = timeline.size() - 1;
      }
      CheckSlots(where);
      // A failed ASSERT leaves only the function it stands in, so a failure inside CheckSlots has
      // to be noticed here to stop the run.
      if (HasFatalFailure()) return;
    }
    // Has to come before the leak check, as it lets go of the slots held by undo steps.
    CommitUndoStates();
    CheckNothingLeaked();
  }

  static std::string History() {
    std::string s;
    const size_t from = gActions.size() > 30 ? gActions.size() - 30 : 0;
    for (size_t i = from; i < gActions.size(); ++i) s += gActions[i] + "; ";
    return s;
  }

  // Whether the action recorded a step.
  template <class Pick>
  static bool Act(int what, Pick& pick) {
    // All five values are drawn before the switch, so an action uses up the same amount of random
    // numbers whether or not it is refused.
    const int16_t a = int16_t(1 + pick(kOpNumbers));
    const int16_t b = int16_t(1 + pick(kOpNumbers));
    const int16_t p = int16_t(1 + pick(kProcNumbers));
    const int16_t q = int16_t(1 + pick(kProcNumbers));
    const uint8_t seed = uint8_t(1 + pick(250));
    gActions.push_back("act" + std::to_string(what) + " " + std::to_string(a) + "/" +
                       std::to_string(b) + "/" + std::to_string(p) + "/" + std::to_string(q));
    // In each case the check comes first, then the push, then the change. A push before a refusal
    // would record a step the timeline lacks, and a push after the change would capture the new
    // state instead of the old.
    switch (what) {
      case 0:
      case 1:  // create an operation
        if (GetOpStatus(a) != 0) return false;
        PushUndoState(5);
        MakeOp(a, Info(0, 1, seed), 1);
        return true;
      case 2:  // delete one
        if (GetOpStatus(a) == 0) return false;
        PushUndoState(5);
        KillOp(a);
        return true;
      case 3:  // move one
        // The target number b may be in use; only a move onto itself is refused. Processes below
        // move to free numbers only.
        if (GetOpStatus(a) == 0 || a == b) return false;
        PushUndoState(6);
        MoveOp(a, b);
        return true;
      case 4:
      case 5:  // edit one, as a plain edit or as a modified copy
        if (GetOpStatus(a) == 0) return false;
        PushUndoState(what == 4 ? 5 : 27);
        SetOpInfo(a, Info(0, 1, seed));
        return true;
      case 6:  // create a process
        if (GetProcessStatus(p) != 0) return false;
        PushUndoState(7);
        NewProcessSlot(p);
        SetProcessStatus(p, 2);
        SetProcessOpInfo(p, Info(0, 1, seed));
        // Gives a tool from 1 to 9: seed 250 leaves 7 and so becomes tool 8.
        SetProcessTool(p, int16_t(seed % 9 + 1));
        return true;
      case 7:  // delete one
        if (GetProcessStatus(p) == 0) return false;
        PushUndoState(7);
        DeleteProcess(p);
        return true;
      case 8:  // move one to a free number
        if (GetProcessStatus(p) == 0 || GetProcessStatus(q) != 0) return false;
        PushUndoState(8);
        MoveProcess(p, q);
        return true;
      default:  // edit one
        if (GetProcessStatus(p) == 0) return false;
        PushUndoState(8);
        SetProcessTool(p, int16_t(seed % 9 + 1));
        return true;
    }
  }
};

TEST_F(UndoProperty, RandomActionsWithUndoAndRedoKeepEverySlotRule) {
  for (uint32_t seed : {1u, 2u, 3u, 17u, 99u}) {
    Run(seed, 160, UndoLastStep, RedoNextStep);
    if (HasFatalFailure()) return;
    // Each sequence starts from the empty tables again.
    DisposeOpList();
    ASSERT_TRUE(LoadOpList());
    InitProcessList();
  }
}

}  // namespace
