// The machine actions of lathe utility records: the map from the registered descriptors, the
// binder that gives a process or an operation its action and writes its custom data fields, and
// the last action remembered per machine in the part.
#include "plugins/internal/util_op_types.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "document/custom_fields.h"
#include "document/part_io.h"
#include "document/partio/part_document.h"
#include "document/tests/ops_fixture.h"
#include "machine/def/mach_queries.h"
#include "services/custom_op_registries.h"

namespace {

// What the custom types heard: the tag of the name the callback was registered under, the event,
// the record number and, for the field events, the field's name.
struct Heard {
  int tag;
  int event;
  int32_t record;
  std::string field;
  bool operator==(const Heard&) const = default;
};
std::vector<Heard> gHeard;

template <int Tag, int Event>
int32_t Listen(int32_t a, int64_t b) {
  const bool fieldEvent = Event >= 17 && Event <= 20;
  gHeard.push_back({Tag, Event, a,
                    fieldEvent && b ? std::string(reinterpret_cast<const char*>(intptr_t(b))) : std::string()});
  return 0;
}

// The type names the test registered callbacks under, dropped again at its end.
std::vector<std::string> gRegistered;

bool Register(const char* name, int32_t event, CustomOpEventProc proc) {
  gRegistered.push_back(name);
  return CustomOpEventCallbacks::Register(name, event, proc);
}

template <int Tag>
void ListenAll(const char* name) {
  ASSERT_TRUE(Register(name, 3, Listen<Tag, 3>));
  ASSERT_TRUE(Register(name, 4, Listen<Tag, 4>));
  ASSERT_TRUE(Register(name, 17, Listen<Tag, 17>));
  ASSERT_TRUE(Register(name, 18, Listen<Tag, 18>));
  ASSERT_TRUE(Register(name, 19, Listen<Tag, 19>));
  ASSERT_TRUE(Register(name, 20, Listen<Tag, 20>));
}

// A descriptor of an action's block: a 4-byte flag at 0 and an 8-byte position at 4.
void Describe(const char* name) {
  const char* fields[] = {"Flag", "Position"};
  const int32_t types[] = {4, 8};
  const int32_t offsets[] = {0, 4};
  const int32_t lengths[] = {4, 8};
  ASSERT_TRUE(CustomDataDescriptors::Set(name, 2, fields, types, offsets, lengths));
}

// The part keeps what earlier tests stored: the keys of the machines these tests use are dropped.
void ForgetLastActions() {
  RemovePartCustomData("MRK last util op name, 'Turn 2'");
  RemovePartCustomData("MRK last util op name, 'Mill Turn'");
}

void UseMachine(const char* name) {
  CMachDef def;
  std::snprintf(def.machine_name, sizeof def.machine_name, "%s", name);
  SetCurrentMachineDef(def);
}

class UtilOpTypesTest : public opstest::OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    savedOpen_ = rPart.open;
    rPart.open = 1;
    CustomDataDescriptors::ClearAll();
    ForgetLastActions();
    gHeard.clear();
    DisposeProcessList();
    ResetProcessGroups();
    InitProcessList();
    UseMachine("Turn 2");
  }
  void TearDown() override {
    CustomDataDescriptors::ClearAll();
    for (const std::string& name : gRegistered) CustomOpEventCallbacks::Erase(name.c_str());
    gRegistered.clear();
    ForgetLastActions();
    SetCurrentMachineDef(CMachDef{});
    rPart.open = savedOpen_;
    OpsTest::TearDown();
  }

  // A complete process of a machine type and kind with a tool, its custom type name given.
  static void MakeProcess(int16_t n, int32_t machine, int32_t kind, const char* name = "") {
    trOpInfo info = Info(machine, kind, uint8_t(n));
    info.setCustomName(name);
    NewProcessSlot(n);
    SetProcessStatus(n, 2);
    SetProcessOpInfo(n, info);  // its answer is the type's listener's, not whether it stored
    SetProcessTool(n, 1);
  }
  static trOpInfo ProcessInfo(int16_t n) {
    ProcessRecord r{};
    EXPECT_TRUE(GetProcessRecord(&r, n));
    return r.info;
  }
  static trOpInfo OpRecordInfo(int16_t op) {
    OpRecord r;
    EXPECT_TRUE(GetOpRecord(op, r));
    return r.info;
  }
  static std::string Stored(const std::string& key) {
    std::vector<uint8_t> bytes;
    if (!GetPartCustomData(key, bytes)) return "<none>";
    return std::string(bytes.begin(), bytes.end());
  }

  uint8_t savedOpen_ = 0;
};

// ---- The map ---------------------------------------------------------------------------------------

struct RivalCase {
  std::vector<const char*> registered;  // in registration order
  const char* winner;
};

TEST_F(UtilOpTypesTest, OfTwoNamesForOneActionTheFirstStaysUnlessTheLaterIsStandard) {
  const RivalCase cases[] = {
      {{"Alpha.TailstockIn", "Beta.TailstockIn"}, "Alpha.TailstockIn"},
      {{"Alpha.TailstockIn", "Zed.StdUtilOp.MRK.TailstockIn"}, "Zed.StdUtilOp.MRK.TailstockIn"},
      {{"Alpha.StdUtilOp.MRK.TailstockIn", "Beta.TailstockIn"}, "Alpha.StdUtilOp.MRK.TailstockIn"},
      // The registry keeps its names in order: the first name in that order is the first seen.
      {{"Beta.TailstockIn", "Alpha.TailstockIn"}, "Alpha.TailstockIn"},
      {{"Alpha.TailstockIn", "Beta.TailstockIn", "Gamma.TailstockIn"}, "Alpha.TailstockIn"},
  };
  for (const RivalCase& c : cases) {
    CustomDataDescriptors::ClearAll();
    for (const char* name : c.registered) Describe(name);
    const UtilOpTypeMap map;
    EXPECT_EQ(map.NameOf(5, 0).value_or("<none>"), c.winner) << c.registered.back();
    for (const char* name : c.registered) {
      const std::optional<PartHandlingKind> kind = map.KindOf(name);
      if (std::string(name) == c.winner) {
        ASSERT_TRUE(kind.has_value()) << name;
        EXPECT_EQ(*kind, (PartHandlingKind{5, 0}));
      } else {
        EXPECT_FALSE(kind.has_value()) << name << " lost the action but is still mapped";
      }
    }
    EXPECT_EQ(map.Kinds(), std::vector<int32_t>{5});
  }
}

struct NameCase {
  const char* name;
  int32_t kind;  // -1: left out
  int32_t variant;
};

TEST_F(UtilOpTypesTest, TheActionIsTheTextAfterTheLastDotOrTheWholeName) {
  const NameCase cases[] = {
      {"Vendor.Robots.LoadSpindleRobot", 0, 4},
      {"UnLoadSpindlePartDrop", 1, 5},  // no dot: the whole name
      {"Vendor.MovePartRobot", 2, 1},
      {"Vendor.MovePartAutoChuck", 2, 2},
      {"Vendor.CatcherIn.", -1, 0},  // ends with a dot: looked up whole, which is no action
      {"Vendor.tailstockout", -1, 0},  // the action names match exactly
      {"Vendor.PosSteadyRest.Extra", -1, 0},
      {"Vendor.MoveTool", 11, 0},
  };
  for (const NameCase& c : cases) Describe(c.name);
  const UtilOpTypeMap map;
  for (const NameCase& c : cases) {
    const std::optional<PartHandlingKind> kind = map.KindOf(c.name);
    if (c.kind < 0) {
      EXPECT_FALSE(kind.has_value()) << c.name;
      continue;
    }
    ASSERT_TRUE(kind.has_value()) << c.name;
    EXPECT_EQ(*kind, (PartHandlingKind{c.kind, c.variant})) << c.name;
    EXPECT_EQ(map.NameOf(c.kind, c.variant).value_or(""), c.name);
  }
  EXPECT_EQ(map.Kinds(), (std::vector<int32_t>{0, 1, 2, 11}));
  EXPECT_EQ(map.Variants(2), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(map.Variants(7), std::vector<int32_t>{});
  EXPECT_EQ(map.FirstName().value_or(""), "Vendor.Robots.LoadSpindleRobot");
  EXPECT_FALSE(map.NameOf(3, 0).has_value());
}

TEST_F(UtilOpTypesTest, ATypeWithItsOwnDialogIsLeftOut) {
  Describe("Own.CatcherIn");
  Describe("Plain.CatcherOut");
  ASSERT_TRUE(Register("Own.CatcherIn", 7, Listen<0, 7>));
  // Other callbacks do not take a type out of the map.
  ASSERT_TRUE(Register("Plain.CatcherOut", 3, Listen<1, 3>));
  const UtilOpTypeMap map;
  EXPECT_FALSE(map.KindOf("Own.CatcherIn").has_value());
  EXPECT_FALSE(map.NameOf(8, 0).has_value());
  EXPECT_EQ(map.NameOf(9, 0).value_or(""), "Plain.CatcherOut");
  CustomOpEventCallbacks::Clear("Own.CatcherIn", 7);
  EXPECT_EQ(UtilOpTypeMap().NameOf(8, 0).value_or(""), "Own.CatcherIn");
}

// ---- The last action per machine ---------------------------------------------------------------------

TEST_F(UtilOpTypesTest, TheLastActionIsKeptPerMachineUnderItsKey) {
  Describe("V.PartIndex");
  Describe("V.TailstockIn");
  Describe("V.AllStop");
  const UtilOpTypeMap map;
  // Nothing stored: the lowest action, (5, 0) before (10, 0) and (13, 0), is taken and stored.
  EXPECT_EQ(GetLastUtilOpName(map).value_or(""), "V.TailstockIn");
  EXPECT_EQ(Stored("MRK last util op name, 'Turn 2'"), std::string("V.TailstockIn\0", 14));
  SetLastUtilOpName("V.AllStop");
  UseMachine("Mill Turn");
  EXPECT_EQ(LastUtilOpKey(), "MRK last util op name, 'Mill Turn'");
  SetLastUtilOpName("V.PartIndex");
  EXPECT_EQ(GetLastUtilOpName(map).value_or(""), "V.PartIndex");
  UseMachine("Turn 2");
  EXPECT_EQ(GetLastUtilOpName(map).value_or(""), "V.AllStop");
  EXPECT_EQ(Stored("MRK last util op name, 'Mill Turn'"), std::string("V.PartIndex\0", 12));
  // A name the map does not know gives way to the lowest action.
  SetLastUtilOpName("Gone.TailstockOut");
  EXPECT_EQ(GetLastUtilOpName(map).value_or(""), "V.TailstockIn");
  EXPECT_EQ(Stored(LastUtilOpKey()), std::string("V.TailstockIn\0", 14));
  // Without descriptors there is no last action and nothing is stored.
  ForgetLastActions();
  CustomDataDescriptors::ClearAll();
  EXPECT_FALSE(GetLastUtilOpName(UtilOpTypeMap()).has_value());
  EXPECT_EQ(Stored(LastUtilOpKey()), "<none>");
}

// ---- Binding processes -----------------------------------------------------------------------------------

TEST_F(UtilOpTypesTest, AMillProcessBoundWithTheFixFlagBecomesAUtilityProcessWithTheLastAction) {
  Describe("V.TailstockIn");
  Describe("V.TailstockOut");
  ListenAll<1>("V.TailstockOut");
  ListenAll<2>("V.TailstockIn");
  SetLastUtilOpName("V.TailstockOut");
  MakeProcess(3, 0, 1);  // a mill contour process
  gHeard.clear();

  UtilOpBinder plain;
  EXPECT_FALSE(plain.Bind(3, false, false));
  EXPECT_EQ(ProcessInfo(3).machineType(), 0);
  EXPECT_TRUE(gHeard.empty());

  UtilOpBinder binder;
  ASSERT_TRUE(binder.Bind(3, false, true));
  const trOpInfo info = ProcessInfo(3);
  EXPECT_EQ(info.machineType(), 1);
  EXPECT_EQ(info.kind(), 4);
  EXPECT_EQ(info.customName(), "V.TailstockOut");
  EXPECT_EQ(info.registeredFlag(), 1);
  EXPECT_TRUE(binder.IsValid());
  EXPECT_EQ(binder.Kind(), 6);
  EXPECT_EQ(binder.Variant(), 0);
  EXPECT_EQ(binder.TypeName(), "V.TailstockOut");
  EXPECT_EQ(binder.Descriptor(), "V.TailstockOut");
  // Once when the process is given its action, once when it is bound.
  EXPECT_EQ(gHeard, (std::vector<Heard>{{1, 4, 3, ""}, {1, 4, 3, ""}}));

  // Bound again it is right as it stands: nothing changes, the bind is told once.
  gHeard.clear();
  UtilOpBinder again;
  ASSERT_TRUE(again.Bind(3, false, false));
  EXPECT_EQ(gHeard, (std::vector<Heard>{{1, 4, 3, ""}}));
}

TEST_F(UtilOpTypesTest, AUtilityProcessKeepsTheActionItsNameEndsIn) {
  Describe("V.LoadSpindleAutoChuck");
  Describe("V.LoadSpindleRobot");
  Describe("V.CatcherIn");
  SetLastUtilOpName("V.CatcherIn");
  // The plug-in's own name for an action the map gives another name: the map's name.
  MakeProcess(1, 1, 4, "Gone.LoadSpindleRobot");
  // An action of a kind the map has, but not that variant: the lowest variant of the kind.
  MakeProcess(2, 1, 4, "Gone.LoadSpindleBarPull");
  // No action of that kind at all: the machine's last action.
  MakeProcess(3, 1, 4, "Gone.SteadyRestIn");
  // A name that is no action: the machine's last action.
  MakeProcess(4, 1, 4, "Something");
  const char* expected[] = {"V.LoadSpindleRobot", "V.LoadSpindleAutoChuck", "V.CatcherIn",
                            "V.CatcherIn"};
  for (int16_t n = 1; n <= 4; ++n) {
    UtilOpBinder binder;
    EXPECT_TRUE(binder.Bind(n, false, true)) << n;
    EXPECT_EQ(ProcessInfo(n).customName(), expected[n - 1]) << n;
  }
}

struct RefusedProcess {
  const char* what;
  int32_t machine;
  int32_t kind;
  const char* name;
  int32_t status;
  bool fix;
};

TEST_F(UtilOpTypesTest, WithoutDescriptorsNoProcessBinds) {
  const RefusedProcess cases[] = {
      {"mill process", 0, 1, "", 2, true},
      {"utility process without name", 1, 4, "", 2, true},
      {"utility process of an unknown name", 1, 4, "V.TailstockIn", 2, true},
      {"the same without the fix flag", 1, 4, "V.TailstockIn", 2, false},
      {"lathe drill process", 1, 3, "", 2, false},
  };
  SetLastUtilOpName("V.TailstockIn");
  int16_t n = 1;
  for (const RefusedProcess& c : cases) {
    MakeProcess(n, c.machine, c.kind, c.name);
    const trOpInfo before = ProcessInfo(n);
    UtilOpBinder binder;
    EXPECT_TRUE(binder.Map().empty());
    EXPECT_FALSE(binder.Bind(n, false, c.fix)) << c.what;
    EXPECT_FALSE(binder.IsValid()) << c.what;
    EXPECT_FALSE(binder.SetType(5, 0)) << c.what;
    const trOpInfo after = ProcessInfo(n);
    EXPECT_EQ(after.customName(), before.customName()) << c.what;
    // A mill process may have been made a utility process; its action stays unset.
    EXPECT_EQ(after.hasCustomName(), before.hasCustomName()) << c.what;
    ++n;
  }
}

TEST_F(UtilOpTypesTest, BadRecordsAreRefusedAndLeftAsTheyAre) {
  Describe("V.TailstockIn");
  ListenAll<1>("V.TailstockIn");
  SetLastUtilOpName("V.TailstockIn");
  MakeProcess(1, 0, 1);
  SetProcessStatus(1, 1);  // incomplete
  MakeProcess(2, 1, 4, "Own.TailstockOut");
  Describe("Own.TailstockOut");
  ASSERT_TRUE(Register("Own.TailstockOut", 7, Listen<9, 7>));
  MakeOp(16000, Info(1, 4), 2, -1, 0, 1);  // an incomplete utility operation
  trOpInfo named = Info(1, 4);
  named.setCustomName("V.TailstockIn");
  MakeOp(15999, named, 2, -1, 0, 1);
  trOpInfo mill = Info(0, 1);
  mill.setCustomName("V.TailstockIn");
  MakeOp(15998, mill, 1);  // a mill operation of a known name
  const trOpInfo p1 = ProcessInfo(1), p2 = ProcessInfo(2);
  const trOpInfo o16000 = OpRecordInfo(16000), o15999 = OpRecordInfo(15999), o15998 = OpRecordInfo(15998);
  gHeard.clear();
  struct Case {
    int32_t record;
    bool op;
  } cases[] = {{100, false}, {0, false}, {-1, false}, {1, false}, {2, false}, {5, false},
               {16001, true}, {0, true},  {16000, true}, {15999, true}, {15998, true}, {42, true}};
  for (const Case& c : cases) {
    UtilOpBinder binder;
    EXPECT_FALSE(binder.Bind(c.record, c.op, true)) << c.record << (c.op ? " op" : " process");
    EXPECT_FALSE(binder.SetType(5, 0));
    const int32_t flag = 1;
    EXPECT_FALSE(binder.SetField("Flag", &flag));
  }
  EXPECT_TRUE(gHeard.empty());
  EXPECT_EQ(std::memcmp(ProcessInfo(1).bytes, p1.bytes, kOpInfoSize), 0);
  EXPECT_EQ(std::memcmp(ProcessInfo(2).bytes, p2.bytes, kOpInfoSize), 0);
  EXPECT_EQ(std::memcmp(OpRecordInfo(16000).bytes, o16000.bytes, kOpInfoSize), 0);
  EXPECT_EQ(std::memcmp(OpRecordInfo(15999).bytes, o15999.bytes, kOpInfoSize), 0);
  EXPECT_EQ(std::memcmp(OpRecordInfo(15998).bytes, o15998.bytes, kOpInfoSize), 0);
  EXPECT_EQ(GetProcessStatus(5), 0);
  EXPECT_EQ(GetOpStatus(42), 0);
}

// ---- Binding operations, changing the action, writing fields --------------------------------------------

TEST_F(UtilOpTypesTest, AnOperationBindIsToldToItsTypeUnlessItsDataIsLocked) {
  Describe("V.TailstockIn");
  ListenAll<1>("V.TailstockIn");
  trOpInfo info = Info(1, 4);
  info.setCustomName("V.TailstockIn");
  MakeOp(7, info, 2);
  const uint8_t block[12] = {};
  SetOpCustomData(7, sizeof block, block);
  gHeard.clear();

  UtilOpBinder binder;
  ASSERT_TRUE(binder.Bind(7, true, false));
  EXPECT_EQ(binder.Kind(), 5);
  EXPECT_EQ(gHeard, (std::vector<Heard>{{1, 3, 7, ""}}));

  gHeard.clear();
  Handle h = GetOpCustomDataHandle(7);
  ASSERT_NE(h, nullptr);
  HLock(h);
  UtilOpBinder locked;
  EXPECT_TRUE(locked.Bind(7, true, false));
  EXPECT_TRUE(gHeard.empty());
  HUnlock(h);

  // An operation is never fixed: a utility operation of no known name stays invalid.
  trOpInfo unnamed = Info(1, 4);
  MakeOp(8, unnamed, 2);
  UtilOpBinder none;
  EXPECT_FALSE(none.Bind(8, true, true));
  EXPECT_FALSE(OpRecordInfo(8).hasCustomName());
}

TEST_F(UtilOpTypesTest, ChangingTheActionRenamesTheRecordAndRemembersIt) {
  Describe("V.TailstockIn");
  Describe("V.TailstockOut");
  ListenAll<1>("V.TailstockIn");
  ListenAll<2>("V.TailstockOut");
  MakeProcess(4, 1, 4, "V.TailstockIn");
  UtilOpBinder binder;
  ASSERT_TRUE(binder.Bind(4, false, false));
  gHeard.clear();

  EXPECT_TRUE(binder.SetType(5, 0));  // the action it has
  EXPECT_TRUE(gHeard.empty());
  EXPECT_FALSE(binder.SetType(6, 1));  // no name for that action
  EXPECT_EQ(binder.TypeName(), "V.TailstockIn");
  EXPECT_EQ(Stored(LastUtilOpKey()), "<none>");

  ASSERT_TRUE(binder.SetType(6, 0));
  EXPECT_EQ(ProcessInfo(4).customName(), "V.TailstockOut");
  EXPECT_EQ(binder.TypeName(), "V.TailstockOut");
  EXPECT_EQ(binder.Descriptor(), "V.TailstockOut");
  EXPECT_EQ(binder.Kind(), 6);
  EXPECT_EQ(gHeard, (std::vector<Heard>{{2, 4, 4, ""}}));
  EXPECT_EQ(Stored("MRK last util op name, 'Turn 2'"), std::string("V.TailstockOut\0", 15));

  // The same on an operation raises the operation's event.
  trOpInfo info = Info(1, 4);
  info.setCustomName("V.TailstockOut");
  MakeOp(9, info, 2);
  UtilOpBinder opBinder;
  ASSERT_TRUE(opBinder.Bind(9, true, false));
  gHeard.clear();
  ASSERT_TRUE(opBinder.SetType(5, 0));
  EXPECT_EQ(OpRecordInfo(9).customName(), "V.TailstockIn");
  EXPECT_EQ(gHeard, (std::vector<Heard>{{1, 3, 9, ""}}));
}

TEST_F(UtilOpTypesTest, AFieldIsWrittenBetweenTheRecordsBeforeAndAfterEvents) {
  Describe("V.PosTailstock");
  ListenAll<1>("V.PosTailstock");
  MakeProcess(6, 1, 4, "V.PosTailstock");
  MakeProcess(7, 1, 4, "V.PosTailstock");  // without a block
  uint8_t block[12];
  std::memset(block, 0xAA, sizeof block);
  SetProcessCustomData(6, sizeof block, block);
  trOpInfo info = Info(1, 4);
  info.setCustomName("V.PosTailstock");
  MakeOp(11, info, 2);
  SetOpCustomData(11, sizeof block, block);

  const double position = 12.5;
  UtilOpBinder process;
  ASSERT_TRUE(process.Bind(6, false, false));
  gHeard.clear();
  EXPECT_FALSE(process.SetField("Depth", &position));  // the descriptor has no such field
  EXPECT_TRUE(gHeard.empty());
  ASSERT_TRUE(process.SetField("Position", &position));
  EXPECT_EQ(gHeard, (std::vector<Heard>{{1, 19, 6, "Position"}, {1, 20, 6, "Position"}}));
  uint8_t now[12];
  ASSERT_EQ(GetProcessCustomData(6, now), 12);
  uint8_t want[12];
  std::memset(want, 0xAA, sizeof want);
  std::memcpy(want + 4, &position, 8);
  EXPECT_EQ(std::memcmp(now, want, 12), 0);

  UtilOpBinder empty;
  ASSERT_TRUE(empty.Bind(7, false, false));
  gHeard.clear();
  EXPECT_FALSE(empty.SetField("Position", &position));
  EXPECT_TRUE(gHeard.empty());
  EXPECT_EQ(GetProcessCustomDataSize(7), 0);

  UtilOpBinder op;
  ASSERT_TRUE(op.Bind(11, true, false));
  gHeard.clear();
  const int32_t flag = 0x01020304;
  EXPECT_TRUE(op.SetField("flag", &flag));  // field names match without regard to case
  EXPECT_EQ(gHeard, (std::vector<Heard>{{1, 17, 11, "flag"}, {1, 18, 11, "flag"}}));
  ASSERT_EQ(GetOpCustomData(11, now), 12);
  std::memset(want, 0xAA, sizeof want);
  std::memcpy(want, &flag, 4);
  EXPECT_EQ(std::memcmp(now, want, 12), 0);
}

TEST_F(UtilOpTypesTest, ValuesAreReadFromTheRecordsBlockWhenItHoldsThem) {
  Describe("V.TailstockIn");
  MakeProcess(6, 1, 4, "V.TailstockIn");
  MakeProcess(7, 1, 4, "V.TailstockIn");
  MakeProcess(8, 1, 4, "V.TailstockIn");
  uint8_t block[12];
  const int32_t flag = 7;
  const double position = -3.25;
  std::memcpy(block, &flag, 4);
  std::memcpy(block + 4, &position, 8);
  SetProcessCustomData(6, sizeof block, block);
  SetProcessCustomData(7, 8, block);  // too short for the position
  trOpInfo info = Info(1, 4);
  info.setCustomName("V.TailstockIn");
  MakeOp(11, info, 2);
  SetOpCustomData(11, sizeof block, block);

  struct Case {
    int32_t record;
    bool isOp, flag, position;
  };
  for (const Case& c : {Case{6, false, true, true}, Case{7, false, true, false}, Case{8, false, false, false},
                        Case{11, true, true, true}}) {
    UtilOpBinder b;
    ASSERT_TRUE(b.Bind(c.record, c.isOp, false)) << c.record;
    EXPECT_EQ(b.HasValue("Flag"), c.flag) << c.record;
    EXPECT_EQ(b.HasValue("position"), c.position) << c.record;
    EXPECT_FALSE(b.HasValue("Depth")) << c.record;
    int32_t gotFlag = -1;
    double gotPosition = 99;
    EXPECT_EQ(b.GetValue("Flag", &gotFlag), c.flag) << c.record;
    EXPECT_EQ(gotFlag, c.flag ? 7 : -1) << c.record;
    EXPECT_EQ(b.GetValue("Position", &gotPosition), c.position) << c.record;
    EXPECT_EQ(gotPosition, c.position ? -3.25 : 99.0) << c.record;
  }
  // A value written through the binder is read back through it.
  UtilOpBinder b;
  ASSERT_TRUE(b.Bind(6, false, false));
  const double moved = 41.5;
  ASSERT_TRUE(b.SetField("Position", &moved));
  double got = 0;
  ASSERT_TRUE(b.GetValue("Position", &got));
  EXPECT_EQ(got, 41.5);
  UtilOpBinder unbound;
  EXPECT_FALSE(unbound.HasValue("Flag"));
  EXPECT_FALSE(unbound.GetValue("Flag", &got));
}

}  // namespace
