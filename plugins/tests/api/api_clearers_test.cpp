// Taking back registrations: every per-kind registry in one table, three recording procedures
// registered in order, then cleared one at a time.
#include "plugins/api/api_clearers.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "display/geowindow/geo_pass.h"
#include "display/playback/render_callbacks.h"
#include "document/operations.h"
#include "document/undo/undo_manager.h"
#include "geometry/attr_lists.h"
#include "geometry/workgroups.h"
#include "machine/machlist/machine_list.h"
#include "machine/progitr/flow_itr.h"
#include "plugins/api/qv_plugin.h"
#include "services/callback_lists.h"
#include "services/custom_op_registries.h"
#include "services/plugin_registries.h"
#include "tools/part/tool_events.h"

namespace {

// Shared trace of the recording procedures below: each call appends to it and none clears it. A
// test must empty it before firing a list, or letters of an earlier run stay in front.
std::string gRecord;

// N picks the letter, so 0, 1 and 2 record a, b and c. Since the bodies differ, each instance has
// an address of its own, and the address is what a registry matches when it clears.
template <int N>
void Plain() { gRecord += char('a' + N); }
template <int N>
int32_t OpEvent(int32_t, int64_t) { gRecord += char('a' + N); return 0; }
template <int N>
void Selection(void*, int32_t) { gRecord += char('a' + N); }
// Adds the value registered with it as one digit after the letter, so instance 0 with value 2
// records a2. The digit is right only for values 0 to 9.
template <int N>
void CSEvent(int64_t value) { gRecord += char('a' + N); gRecord += char('0' + value); }
template <int N>
int32_t EventKind(int32_t, int32_t, void*, void*) { gRecord += char('a' + N); return 0; }
template <int N>
void FileIO(const char*) { gRecord += char('a' + N); }
template <int N>
void Idle(int32_t) { gRecord += char('a' + N); }
template <int N>
void Dirty(OpEventRecord*) { gRecord += char('a' + N); }
// The last argument leaves no mark in the record, so two registrations that differ only in their
// data pointer can be told apart by how many letters appear, not by which.
template <int N>
int32_t Undo(int32_t, int32_t, int32_t, void*) { gRecord += char('a' + N); return 0; }
template <int N>
int32_t Tool(int32_t, void*) { gRecord += char('a' + N); return 0; }
template <int N>
void MTK(const char*, const char*) { gRecord += char('a' + N); }
template <int N>
void Render(void*, int32_t) { gRecord += char('a' + N); }
template <int N>
int32_t WG(int16_t, int32_t) { gRecord += char('a' + N); return 0; }
template <int N>
int32_t Draw(void*) { gRecord += char('a' + N); return 0; }

// A template argument must be known at compile time, while the tests loop over n at run time. This
// makes a small function from n to one of three instances; any n other than 0 or 1 gives the
// third.
#define KV_PICK(name) [](int n) { return n == 0 ? &name<0> : n == 1 ? &name<1> : &name<2>; }

// Walks the list by index until the first null. A hole left by a cleared procedure would end the
// walk early, so the ac expected after removing b also shows that the list closes up.
std::string FirePlain(PluginRegistry r, int32_t kind) {
  for (int32_t i = 0;; ++i) {
    const PluginProc p = GetPluginCallback(r, kind, i);
    if (!p) break;
    p();
  }
  // This is the whole record, including what stood there before the call. PlainRow ignores it, and
  // Fired clears first and reads gRecord itself.
  return gRecord;
}

// Hides the different procedure types behind one shape, so that the same test body runs over every
// registry. In add and clear, n is the number of the recording procedure, 0 to 2.
struct Row {
  const char* name;
  // Number of kinds the registry has. Valid kinds run from 0 to lists - 1, and the tests use lists
  // itself as the first kind that must be refused.
  int32_t lists;
  std::function<void(int32_t kind, int n)> add;
  std::function<void(int32_t kind)> fire;  // calls the kind's list, which records into gRecord
  std::function<int32_t(int32_t kind, int n)> clear;
  // Where this is 0 it equals the answer for a successful clear, so the return value alone cannot
  // prove a removal and the tests also fire the list.
  int32_t absent;  // the answer for a procedure that is not registered
};

// Builds the row for a registry whose procedures take no arguments. The registry and the clearer
// are captured by value because the lambdas outlive this call; name is kept as a pointer, so it
// has to be a literal or live as long.
Row PlainRow(const char* name, PluginRegistry r, int32_t lists,
             int32_t (*clear)(int32_t, void (*)())) {
  return {name, lists,
          [r](int32_t k, int n) { AddPluginCallback(r, k, KV_PICK(Plain)(n)); },
          [r](int32_t k) { FirePlain(r, k); },
          [clear](int32_t k, int n) { return clear(k, KV_PICK(Plain)(n)); }, 0};
}

// Makes a new table on each call. Building it registers nothing, as the work happens only when a
// row's functions are run.
std::vector<Row> Rows() {
  return {
      {"operation events", 41, [](int32_t k, int n) { AddEventCallback(k, KV_PICK(OpEvent)(n)); },
       [](int32_t k) { CallEventCallbacks(k, 0, 0); },
       [](int32_t k, int n) { return qv_ClearOpEventCallBack(k, KV_PICK(OpEvent)(n)); }, 0},
      {"selection", 4, [](int32_t k, int n) { AddSelectionCallback(k, KV_PICK(Selection)(n)); },
       [](int32_t k) { CallSelectionCallbacks(k, nullptr); },
       [](int32_t k, int n) { return qv_ClearSelectionCallBack(k, KV_PICK(Selection)(n)); }, 0},
      {"coordinate systems", 7, [](int32_t k, int n) { qv_SetCSCallBack(k, KV_PICK(CSEvent)(n), 0); },
       [](int32_t k) { CallCSCallbacks(k); },
       [](int32_t k, int n) { return qv_ClearCSCallBack(k, KV_PICK(CSEvent)(n), 0); }, 0},
      {"event kinds", 11, [](int32_t k, int n) { qv_SetEventCallBack(k, KV_PICK(EventKind)(n)); },
       [](int32_t k) { CallEventKindCallbacks(k, 0, nullptr); },
       [](int32_t k, int n) { return qv_ClearEventCallBack(k, KV_PICK(EventKind)(n)); }, 0},
      {"file events", 13, [](int32_t k, int n) { qv_SetFileIOCallBack(k, KV_PICK(FileIO)(n)); },
       [](int32_t k) { CallFileIOCallbacks(k, "part"); },
       [](int32_t k, int n) { return qv_ClearFileIOCallBack(k, KV_PICK(FileIO)(n)); }, 0},
      {"dirty operations", 6,
       [](int32_t k, int n) { qv_SetDirtyOperationCallBack(k, KV_PICK(Dirty)(n)); },
       [](int32_t k) { FireOpDirtyCallbacks(k, OpEventRecord{0, 0}); },
       [](int32_t k, int n) { return qv_ClearDirtyOperationCallBack(k, KV_PICK(Dirty)(n)); }, 0},
      {"tools", 10, [](int32_t k, int n) { qv_SetToolCallBack(k, KV_PICK(Tool)(n)); },
       [](int32_t k) { CallToolCallBacks(k, 1, nullptr); },
       [](int32_t k, int n) { return qv_ClearToolCallBack(k, KV_PICK(Tool)(n)); }, 0},
      PlainRow("data changes", PluginRegistry::kZurData, 8, &qv_ClearZURDataCB),
      {"draw", 10, [](int32_t k, int n) { qv_SetDrawCallBack(k, KV_PICK(Draw)(n)); },
       [](int32_t k) { RunDrawCallbacks(k, nullptr); },
       [](int32_t k, int n) {
         // The clearer takes a plain void (*)() while Draw has another signature, hence the cast.
         // Converting a function pointer to another function type and back keeps its value, so it
         // can still be compared with the registered one.
         return qv_ClearDrawCallBack(k, reinterpret_cast<void (*)()>(KV_PICK(Draw)(n)));
       }, 0},
      PlainRow("geometry", PluginRegistry::kGeometry, 2, &qv_ClearGeomCallBack),
      PlainRow("solids", PluginRegistry::kSolid, 4, &qv_ClearSolidCallBack),
      {"machine events", 4, [](int32_t k, int n) { AddMTKEventCallback(k, KV_PICK(MTK)(n)); },
       [](int32_t k) { FireMTKEvent(k, "a", "b"); },
       [](int32_t k, int n) { return qv_ClearMTKEventCallBack(k, KV_PICK(MTK)(n)); }, -1},
      {"render", 6, [](int32_t k, int n) { AddRenderCallback(k, KV_PICK(Render)(n)); },
       [](int32_t k) { RunRenderCallbacks(k, nullptr); },
       [](int32_t k, int n) { return qv_ClearRenderCallBack(k, KV_PICK(Render)(n)); }, 0},
      {"workgroups", 1, [](int32_t k, int n) { SetWGCallback(k, KV_PICK(WG)(n)); },
       [](int32_t k) { CallWGCallbacks(k, 1, 0); },
       [](int32_t k, int n) { return qv_ClearWGCallBack(k, KV_PICK(WG)(n)); }, 0},
      {"idle", 1, [](int32_t, int n) { qv_SetIdleCallBack(KV_PICK(Idle)(n)); },
       [](int32_t) { RunIdleCallbacks(); },
       [](int32_t, int n) { return qv_ClearIdleCallBack(KV_PICK(Idle)(n)); }, 0},
      {"undo", 1, [](int32_t k, int n) { qv_SetUndoCallBack(k, KV_PICK(Undo)(n), nullptr); },
       [](int32_t) { NotifyUndoCallbacks(0, 0, 0); },
       [](int32_t k, int n) { return qv_ClearUndoCallBack(k, KV_PICK(Undo)(n), nullptr); }, -2},
  };
}

// Empties the record first, so the result is what this one run added, and returns a copy that
// later runs do not change.
std::string Fired(const Row& row, int32_t kind) {
  gRecord.clear();
  row.fire(kind);
  return gRecord;
}

class Clearers : public ::testing::Test {
 protected:
  // The registries outlive a test object, so they are emptied before the test as well as after it.
  // The test then does not depend on what ran earlier in the same process.
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    // Tries to clear each of the three recorders in each kind of each row. Most are not registered
    // at that moment; the answer for an absent one is ignored.
    for (const Row& row : Rows())
      for (int32_t k = 0; k < row.lists; ++k)
        for (int n = 0; n < 3; ++n) row.clear(k, n);
    ResetPluginRegistries();
    ResetSuppressDirtyCallbacks();
    gRecord.clear();
  }
};

TEST_F(Clearers, FirstMatchGoesOrderStaysOtherKindsKeepTheirs) {
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.name);
    // The highest valid kind is used for the main steps, which also checks the upper end of the
    // range: for 41 operation events this is kind 40.
    const int32_t last = row.lists - 1;
    for (int n = 0; n < 3; ++n) row.add(last, n);
    // An assertion, because the later steps mean nothing if the three were not recorded in order.
    // Coordinate systems show a digit too, the value 0 that their row registers with.
    ASSERT_EQ(Fired(row, last), row.name == std::string("coordinate systems") ? "a0b0c0" : "abc");
    // A registry with one list has no second kind: kind 0 is then the last one, and adding here
    // would put b into the same list twice.
    if (last > 0) row.add(0, 1);  // the middle one in a second kind too
    EXPECT_EQ(row.clear(last, 1), 0);
    const std::string rest = row.name == std::string("coordinate systems") ? "a0c0" : "ac";
    EXPECT_EQ(Fired(row, last), rest);
    // Kind 0 still holds b although the same procedure was just cleared from the last kind, so a
    // clear must not reach across kinds.
    if (last > 0) EXPECT_EQ(Fired(row, 0), row.name == std::string("coordinate systems") ? "b0" : "b");
    // Cleared again: nothing is there to find.
    EXPECT_EQ(row.clear(last, 1), row.absent);
    EXPECT_EQ(Fired(row, last), rest);
    // The remaining two are removed from the front and the back, which leaves an empty list that
    // must still be safe to fire.
    EXPECT_EQ(row.clear(last, 0), 0);
    EXPECT_EQ(row.clear(last, 2), 0);
    EXPECT_EQ(Fired(row, last), "");
  }
}

TEST_F(Clearers, AKindOutsideTheRegistryIsRefusedAndChangesNothing) {
  for (const Row& row : Rows()) {
    if (row.name == std::string("idle")) continue;  // one list, no kind to pass
    SCOPED_TRACE(row.name);
    // One registered procedure in kind 0 is the witness that a refused clear did not touch a valid
    // list.
    row.add(0, 0);
    // The first kind past the end, one far past it, -1 and the smallest 32-bit integer. For a
    // registry of 41 lists the first two are 41 and 81.
    for (int32_t bad : {row.lists, row.lists + 40, -1, int32_t(0x80000000u)}) {
      // A bad kind gives -1 in each of these rows, also where an absent procedure gives 0 or -2.
      EXPECT_EQ(row.clear(bad, 0), -1) << bad;
    }
    EXPECT_FALSE(Fired(row, 0).empty());
  }
}

// The two pair lists match the procedure together with the caller's value.
TEST_F(Clearers, PairListsMatchTheProcedureWithItsValue) {
  // The same procedure goes in twice with different values, and both entries are kept, because the
  // value is part of what identifies an entry.
  ASSERT_EQ(qv_SetCSCallBack(3, &CSEvent<0>, 1), 0);
  ASSERT_EQ(qv_SetCSCallBack(3, &CSEvent<0>, 2), 0);
  // No entry has the value 3. The answer is 0 all the same, so the record that follows is what
  // shows that both entries stayed.
  EXPECT_EQ(qv_ClearCSCallBack(3, &CSEvent<0>, 3), 0);
  gRecord.clear();
  CallCSCallbacks(3);
  EXPECT_EQ(gRecord, "a1a2");
  EXPECT_EQ(qv_ClearCSCallBack(3, &CSEvent<0>, 2), 0);
  gRecord.clear();
  CallCSCallbacks(3);
  EXPECT_EQ(gRecord, "a1");

  // Only the addresses of these two matter, as two different data pointers for the same undo
  // procedure.
  int first = 0, second = 0;
  ASSERT_EQ(qv_SetUndoCallBack(0, &Undo<1>, &first), 0);
  ASSERT_EQ(qv_SetUndoCallBack(0, &Undo<1>, &second), 0);
  EXPECT_EQ(qv_ClearUndoCallBack(0, &Undo<1>, &second), 0);
  // The entry with first is still in the list at this point, so -2 shows that a matching procedure
  // with other data does not count as found.
  EXPECT_EQ(qv_ClearUndoCallBack(0, &Undo<1>, &second), -2);
  gRecord.clear();
  NotifyUndoCallbacks(0, 0, 0);
  // A single b means that one of the two entries is left.
  EXPECT_EQ(gRecord, "b");
  EXPECT_EQ(qv_ClearUndoCallBack(0, &Undo<1>, &first), 0);
}

// The test compares its address and does not call it, so the returned value plays no part.
int32_t CustomA(int32_t, int64_t) { return 1; }

TEST_F(Clearers, CustomOperationSlotsLeaveTheMapWithTheLastOne) {
  // Two slots under one name, 3 and 40, the second being the last of the 41 events. Two are needed
  // to see the name survive the first clear and go with the second.
  ASSERT_TRUE(CustomOpEventCallbacks::Register("MARSK.Probe", 3, &CustomA));
  ASSERT_TRUE(CustomOpEventCallbacks::Register("MARSK.Probe", 40, &CustomA));
  // The name is matched exactly.
  EXPECT_EQ(qv_ClearCustomOpEventCallBack("marsk.probe", 3), 0);
  // A wrong name is answered with 0 just like a removal, so the slot itself is read to see that it
  // was left alone.
  EXPECT_EQ(CustomOpEventCallbacks::Get("MARSK.Probe", 3), &CustomA);
  EXPECT_EQ(qv_ClearCustomOpEventCallBack("MARSK.Probe", 3), 0);
  EXPECT_EQ(CustomOpEventCallbacks::Get("MARSK.Probe", 3), nullptr);
  EXPECT_FALSE(CustomOpEventCallbacks::IsUnregistered("MARSK.Probe"));
  // Outside the 41 events: refused, the slot that is left stays.
  EXPECT_EQ(qv_ClearCustomOpEventCallBack("MARSK.Probe", 41), -1);
  EXPECT_EQ(qv_ClearCustomOpEventCallBack("MARSK.Probe", -1), -1);
  EXPECT_EQ(CustomOpEventCallbacks::Get("MARSK.Probe", 40), &CustomA);
  EXPECT_EQ(qv_ClearCustomOpEventCallBack("MARSK.Probe", 40), 0);
  EXPECT_TRUE(CustomOpEventCallbacks::IsUnregistered("MARSK.Probe"));
  // The name is no longer in the map here. Clearing it again, or passing a null name, gives 0 and
  // not an error.
  EXPECT_EQ(qv_ClearCustomOpEventCallBack("MARSK.Probe", 40), 0);
  EXPECT_EQ(qv_ClearCustomOpEventCallBack(nullptr, 0), 0);
  CustomOpEventCallbacks::ClearAll();
}

TEST_F(Clearers, CustomDataDescriptorsByNameAndAnEmptyNameDoesNothing) {
  // The four arrays run in parallel with one entry per field: here a single field at offset 0 with
  // length 8.
  const char* names[] = {"depth"};
  const int32_t types[] = {1}, offsets[] = {0}, lengths[] = {8};
  ASSERT_TRUE(CustomDataDescriptors::Set("Probe", 1, names, types, offsets, lengths));
  int32_t count = 0;
  EXPECT_EQ(qv_ClearCustomDataDesc(""), 0);
  EXPECT_EQ(qv_ClearCustomDataDesc(nullptr), 0);
  EXPECT_EQ(qv_ClearCustomDataDesc("Other"), 0);
  // FieldCount answers 0 for a known name and -1 for an unknown one. It is needed here because the
  // three clears above return 0 whether or not they removed something.
  EXPECT_EQ(CustomDataDescriptors::FieldCount("Probe", &count), 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(qv_ClearCustomDataDesc("Probe"), 0);
  EXPECT_EQ(CustomDataDescriptors::FieldCount("Probe", &count), -1);
  CustomDataDescriptors::ClearAll();
}

// Serves only as something to install; this test does not run an operation through it.
bool Scheme(int32_t, bool, OpInst&) { return false; }

TEST_F(Clearers, TheOperationInstanceSchemeIsUninstalled) {
  ASSERT_TRUE(InstallOpInstanceScheme("probe scheme", &Scheme));
  ASSERT_TRUE(IsOpInstanceSchemeInstalled());
  qv_ClearOpInstanceScheme();
  EXPECT_FALSE(IsOpInstanceSchemeInstalled());
  // The identity text must go together with the procedure, or a caller would still read the name
  // of a scheme that is not installed.
  EXPECT_EQ(GetOpInstanceSchemeIdentity(), "");
  // Another may be installed afterwards.
  EXPECT_TRUE(InstallOpInstanceScheme("next", &Scheme));
  ClearOpInstanceScheme();
}

void Transform(int32_t, Attribute*, int32_t, const double*) {}

TEST_F(Clearers, AnAttributeTransformIsClearedByName) {
  // Two definitions, so that clearing the transform of one can be seen to leave the other in
  // place.
  ASSERT_TRUE(InstallAttDef("ProbeTag", 1));
  ASSERT_TRUE(InstallAttDef("ProbeOther", 1));
  SetAttribTransformCallBack("ProbeTag", &Transform);
  SetAttribTransformCallBack("ProbeOther", &Transform);
  // An unknown name and a null name both give 0, the same as a real clear, so the getter below
  // decides whether the transform was kept.
  EXPECT_EQ(qv_ClearAttribTransformCallBack("NoSuchName"), 0);
  EXPECT_EQ(qv_ClearAttribTransformCallBack(nullptr), 0);
  EXPECT_EQ(GetAttribTransformCallBack("ProbeTag"), &Transform);
  EXPECT_EQ(qv_ClearAttribTransformCallBack("ProbeTag"), 0);
  EXPECT_EQ(GetAttribTransformCallBack("ProbeTag"), nullptr);
  EXPECT_EQ(GetAttribTransformCallBack("ProbeOther"), &Transform);
  // The definitions are removed by the test itself. ProbeOther still has its transform at this
  // point.
  UnInstallAttDef("ProbeTag");
  UnInstallAttDef("ProbeOther");
}

}  // namespace
