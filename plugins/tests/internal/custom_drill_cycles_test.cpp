// The custom drill cycles of the internal interface: the macro-name parser and the validity check,
// stream names, the machine's drill-cycle list from a machine file with custom cycles, the match
// of a process's cycle against it, the records' stream listings, the cycle plug-in's callbacks,
// and the answers the operation and process checks and the post get through the hooks.
#include "plugins/internal/qv_cdc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "document/custom_data.h"
#include "document/op_kinds.h"
#include "document/processes/process_named_values.h"
#include "document/tests/ops_fixture.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/progitr/process_errors.h"
#include "plugins/internal/custom_drill_cycles.h"
#include "post/flow/drill_queries.h"
#include "post/run/post_run_services.h"
#include "services/custom_op_registries.h"
#include "services/plugin_registries.h"

namespace {

constexpr const char* kMachineFile = KV_INTERNAL_TEST_DATA "mill_custom_cycles.mtk";

// A 64-byte out-buffer with a fill that shows whether anything was written.
struct Out {
  // Sixteen bytes more than a callee may use, so a write just past the 64 lands in the fill, where
  // text[64] can be checked, and not in other memory.
  char text[80];
  Out() { std::memset(text, '#', sizeof text); }
  bool Untouched() const {
    for (char c : text)
      if (c != '#') return false;
    return true;
  }
  // An untouched buffer holds no zero; strnlen then stops at 80 and the result is the whole fill.
  std::string Str() const { return std::string(text, strnlen(text, sizeof text)); }
};

std::string Repeat(char c, size_t n) { return std::string(n, c); }

// ---- Parser and validity ------------------------------------------------------------------------

// A component the parser must leave as it was.
const std::string kUnwritten = "<unwritten>";

// The two answers are independent: "a..bc" is valid yet fails to parse with -5, while a name of 65
// characters parses with 0 yet is not valid.
struct ParseCase {
  std::string name;
  bool valid;
  int32_t status;
  std::string first, middle, last;
};

TEST(CustomDrillCycleNames, TheParserAndTheValidityCheck) {
  // A component holds at most 63 characters, as its 64 bytes include the zero. One of 64
  // characters gives -4, -5 or -6 for the first, middle or last position, the same codes an empty
  // component gives there.
  const std::string f64 = Repeat('f', 64), m64 = Repeat('m', 64), l64 = Repeat('l', 64);
  const std::string f63 = Repeat('f', 63), m63 = Repeat('m', 63), l63 = Repeat('l', 63);
  // 65 characters with two dots: too long to be valid, though each component parses.
  const std::string long65 = Repeat('a', 21) + "." + Repeat('b', 21) + "." + Repeat('c', 21);
  // 20 + 1 + 21 + 1 + 21 makes 64 characters, the longest length these cases show as valid; long65
  // has one more 'a'.
  const std::string long64 = Repeat('a', 20) + "." + Repeat('b', 21) + "." + Repeat('c', 21);
  ASSERT_EQ(long65.size(), 65u);
  ASSERT_EQ(long64.size(), 64u);
  // The status also tells bad dot counts apart: a third dot gives -2, and too few dots give -3 in
  // "abcdef" and "abc.def" but -1 in the three-character names.
  const ParseCase cases[] = {
      {"a.b.c", true, 0, "a", "b", "c"},
      {"a..bc", true, -5, "a", kUnwritten, kUnwritten},
      {"abc", false, -1, kUnwritten, kUnwritten, kUnwritten},
      {"a.b", false, -1, kUnwritten, kUnwritten, kUnwritten},
      {"a.b.c.d", false, -2, kUnwritten, kUnwritten, kUnwritten},
      {"abcdef", false, -3, kUnwritten, kUnwritten, kUnwritten},
      {"abc.def", false, -3, kUnwritten, kUnwritten, kUnwritten},
      {".ab.c", true, -4, kUnwritten, kUnwritten, kUnwritten},
      {"ab.c.", true, -6, "ab", "c", kUnwritten},
      {long64, true, 0, Repeat('a', 20), Repeat('b', 21), Repeat('c', 21)},
      {long65, false, 0, Repeat('a', 21), Repeat('b', 21), Repeat('c', 21)},
      {f64 + ".m.l", false, -4, kUnwritten, kUnwritten, kUnwritten},
      {"f." + m64 + ".l", false, -5, "f", kUnwritten, kUnwritten},
      {"f.m." + l64, false, -6, "f", "m", kUnwritten},
      {f63 + "." + m63 + "." + l63, false, 0, f63, m63, l63},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(qv_cdc_IsCustomDrillCycleMacroNameValid(c.name.c_str()), c.valid ? 1 : 0);
    Out first, middle, last;
    EXPECT_EQ(qv_cdc_ParseCustomCycleMacroName(c.name.c_str(), first.text, middle.text, last.text), c.status);
    // Components are written as they are found. "ab.c." fails with -6 on its last component after
    // "ab" and "c" have been stored, so a negative status does not mean that the buffers are
    // unchanged.
    const std::string* expected[] = {&c.first, &c.middle, &c.last};
    const Out* outs[] = {&first, &middle, &last};
    for (int i = 0; i < 3; ++i) {
      if (*expected[i] != kUnwritten)
        EXPECT_EQ(outs[i]->Str(), *expected[i]) << "component " << i;
      else
        EXPECT_TRUE(outs[i]->Untouched()) << "component " << i << " written";
    }
  }
  Out a, b, c;
  EXPECT_EQ(qv_cdc_IsCustomDrillCycleMacroNameValid(nullptr), 0);
  EXPECT_EQ(qv_cdc_ParseCustomCycleMacroName(nullptr, a.text, b.text, c.text), -1);
  // A null output pointer is refused before anything is written, although the first component
  // alone could have been stored.
  EXPECT_EQ(qv_cdc_ParseCustomCycleMacroName("a.b.c", a.text, nullptr, c.text), -1);
  EXPECT_TRUE(a.Untouched() && c.Untouched());
}

// ---- Stream names -------------------------------------------------------------------------------

TEST(CustomDrillCycleNames, StreamNamesRoundTripAndLongOnesAreRefusedWhole) {
  struct Case {
    const char* name;
    bool stream;
  };
  // The prefix must stand at the very start in exactly this letter case, and at least one
  // character has to follow it.
  for (const Case c : {Case{"QV_CDC_x", true}, Case{"QV_CDC_acme.deep.v2", true}, Case{"QV_CDC_", false},
                       Case{"qv_cdc_x", false}, Case{"XQV_CDC_x", false}, Case{"QV_CDCx", false}, Case{"", false}})
    EXPECT_EQ(qv_cdc_IsCustomDrillCycleStreamName(c.name), c.stream ? 1 : 0) << c.name;
  EXPECT_EQ(qv_cdc_IsCustomDrillCycleStreamName(nullptr), 0);

  // Macro names up to 56 characters give a stream name that fits 64 bytes with its zero.
  for (const std::string& macro : {std::string("acme.deep.v2"), std::string("a.b.c"), Repeat('m', 56)}) {
    SCOPED_TRACE(macro);
    Out stream, back;
    ASSERT_EQ(qv_cdc_GetCustomDrillCycleStreamName(macro.c_str(), stream.text), 0);
    EXPECT_EQ(stream.Str(), "QV_CDC_" + macro);
    EXPECT_EQ(qv_cdc_IsCustomDrillCycleStreamName(stream.text), 1);
    ASSERT_EQ(qv_cdc_GetCustomDrillCycleMacroName(stream.text, back.text), 0);
    EXPECT_EQ(back.Str(), macro);
    // The longest name here takes 7 prefix characters, 56 macro characters and the zero, which is
    // 64 bytes at indices 0 to 63; index 64 must still hold the fill.
    EXPECT_EQ(stream.text[64], '#') << "written past 64 bytes";
  }
  Out refused;
  // With 57 characters the stream name would need 65 bytes.
  EXPECT_EQ(qv_cdc_GetCustomDrillCycleStreamName(Repeat('m', 57).c_str(), refused.text), -2);
  EXPECT_TRUE(refused.Untouched());
  EXPECT_EQ(qv_cdc_GetCustomDrillCycleStreamName(nullptr, refused.text), -1);
  EXPECT_EQ(qv_cdc_GetCustomDrillCycleStreamName("a.b.c", nullptr), -1);

  // The macro name of a stream name of any length: at most 63 characters, never cut.
  struct MacroCase {
    std::string stream;
    int32_t status;
  };
  // The prefix does not count towards the limit: 63 macro characters and the zero fill 64 bytes
  // exactly, while 64 characters give -2. A name that is no cycle stream name, including the bare
  // prefix, gives -1.
  const MacroCase macros[] = {{"QV_CDC_" + Repeat('m', 63), 0},  {"QV_CDC_" + Repeat('m', 64), -2},
                              {"QV_CDC_" + Repeat('m', 300), -2}, {"QV_CDC_", -1},
                              {"Other.name", -1},                 {"qv_cdc_a.b.c", -1}};
  for (const MacroCase& c : macros) {
    SCOPED_TRACE(c.stream.substr(0, 20));
    Out macro;
    EXPECT_EQ(qv_cdc_GetCustomDrillCycleMacroName(c.stream.c_str(), macro.text), c.status);
    if (c.status == 0)
      EXPECT_EQ(macro.Str(), c.stream.substr(7));
    else
      EXPECT_TRUE(macro.Untouched());
  }
  EXPECT_EQ(qv_cdc_GetCustomDrillCycleMacroName(nullptr, refused.text), -1);
  EXPECT_EQ(qv_cdc_GetCustomDrillCycleMacroName("QV_CDC_a.b.c", nullptr), -1);
}

// ---- Records, the machine's list and the plug-in -----------------------------------------------

// What the cycle plug-in's callbacks were asked.
struct Asked {
  std::vector<std::string> filesExist;
  std::vector<std::string> flags;  // "context macro count"
  std::vector<std::string> select;  // "process macro" ("-" for null)
  std::vector<std::string> descriptor;
};
// The callbacks are plain functions with no argument for test state, so they share this global;
// SetUp empties it.
Asked gAsked;
// The flags the dialog-flags callback writes, and its answer.
uint8_t gPluginFlags[9] = {0, 1, 1, 0, 1, 0, 1, 1, 0};
// The dialog queries pass this answer on, so a positive value set by a test cannot be mistaken for
// one of their own negative refusals.
int32_t gFlagsAnswer = 0;

// Zero confirms the macro's files and 1 denies them, so the back bore is the one macro cycle that
// drops out of the list.
int32_t FilesExist(const char* macro) {
  gAsked.filesExist.emplace_back(macro);
  return std::strcmp(macro, "acme.backbore.v1") == 0 ? 1 : 0;
}
// Fills nine bytes, the count the queries pass; the count goes into gAsked.flags so that the test
// can check it.
int32_t DialogFlags(int32_t context, const char* macro, uint8_t* flags, int32_t count) {
  gAsked.flags.push_back(std::to_string(context) + " " + macro + " " + std::to_string(count));
  std::memcpy(flags, gPluginFlags, sizeof gPluginFlags);
  return gFlagsAnswer;
}
// A null macro means that no cycle was chosen and is noted as "-". The answer 7 is unlike any
// status the test expects from the export, which shows that the export does not pass it on.
int32_t Select(int32_t process, const char* macro) {
  gAsked.select.push_back(std::to_string(process) + " " + (macro ? macro : "-"));
  return 7;
}
// Registers the cycle's data layout under the stream's name, as the plug-in does.
int32_t BuildDescriptor(const char* stream, const char* macro) {
  gAsked.descriptor.push_back(std::string(stream) + " " + macro);
  int32_t count = 0;
  // A layout already registered under this stream name is kept, and the repeated request succeeds
  // without registering it again.
  if (CustomDataDescriptors::FieldCount(stream, &count) == 0 && count > 0) return 0;
  const char* names[] = {"PeckDepth", "Dwell"};
  // Two fields of 8 bytes lie one after the other, at offsets 0 and 8, so the four arrays must
  // stay parallel.
  const int32_t types[] = {2, 2}, offsets[] = {0, 8}, lengths[] = {8, 8};
  return CustomDataDescriptors::Set(stream, 2, names, types, offsets, lengths) ? 0 : -9;
}

template <class F>
void AddCallback(const char* name, F* f) {
  // The registry stores one general procedure type, so the compiler no longer checks the
  // signature. F has to match exactly what the code behind this callback name calls.
  ASSERT_EQ(qv_AddNamedCallback(name, reinterpret_cast<NamedCallbackProc>(f)), 0) << name;
}

// Used both before and after a test, so a callback added here must also be listed or it stays
// registered for the next test.
const char* const kCallbacks[] = {"cbCustomDrillCycleFilesExist", "cbCustomDrillCycleGetDialogFlags",
                                  "cbCustomDrillCycleSelect", "cbCustomDrillCycleBuildDataDescriptor"};

class CustomDrillCycles : public opstest::OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    // Callbacks from an earlier test would change the list and the answers, so they go first; a
    // test then adds just the ones it needs.
    for (const char* name : kCallbacks) qv_RemoveNamedCallback(name);
    gAsked = Asked{};
    gFlagsAnswer = 0;
    CustomDataDescriptors::ClearAll();
    SetOpKindHooks(OpKindHooks{});
    SetProcessDrillMacroNameHook(nullptr);
    SetCustomDrillCycleHooks({});
    // The hooks are reset above and installed afterwards; in the opposite order the resets would
    // take these hooks away again and the process checks and the post would no longer reach the
    // cycle code.
    InstallCustomDrillCycleHooks();
    CMachDef def;
    ASSERT_TRUE(def.read_from_file(kMachineFile)) << def.last_error();
    // This makes the machine current, but the tests that depend on the cycle list still build it
    // themselves, once they have chosen their callbacks.
    SetCurrentMachineDef(def);
    InitProcessList();
  }
  void TearDown() override {
    for (const char* name : kCallbacks) qv_RemoveNamedCallback(name);
    CustomDataDescriptors::ClearAll();
    SetOpKindHooks(OpKindHooks{});
    SetProcessDrillMacroNameHook(nullptr);
    SetCustomDrillCycleHooks({});
    SetCurrentMachineDef(CMachDef{});
    ClearCustomDrillCycles();
    OpsTest::TearDown();
  }

  // The list with every macro cycle but the back bore confirmed by the plug-in.
  void ConfirmedList() {
    // Registering comes first because the build asks this callback about each macro; without it
    // the macro cycles are left out.
    AddCallback("cbCustomDrillCycleFilesExist", &FilesExist);
    qv_cdc_InitExtDrillCycles();
  }
  // A mill drilling process running a cycle type, holding the named streams.
  static void Process(int16_t n, int32_t cycle, const std::vector<std::string>& streams) {
    NewProcessSlot(n);
    SetProcessStatus(n, 2);
    trOpInfo info = BlankInfo(0, 0);
    info.set(OpInfoDrill::kCycle, cycle);
    SetProcessOpInfo(n, info);
    // The tests look at stream names, not contents, so any four bytes will do.
    for (const std::string& s : streams) SetProcessCustomDataEx(n, s.c_str(), 4, "data");
  }
  static void Op(int16_t op, const std::vector<std::string>& streams) {
    trOpInfo info = BlankInfo(0, 0);
    // Operations get cycle 14, the kind whose list entries are told apart by macro name.
    info.set(OpInfoDrill::kCycle, 14);
    MakeOp(op, info, 1);
    for (const std::string& s : streams) SetOpCustomDataEx(op, s.c_str(), 4, "data");
  }
  // The order is that of the bytes the plug-in's callback writes, so the result compares directly
  // with its nine flags.
  static std::vector<int32_t> Flags() {
    return {qv_cdc_GetDialogUseMacro(), qv_cdc_GetDialogPeck(),     qv_cdc_GetDialogClearance(),
            qv_cdc_GetDialogRetract(),  qv_cdc_GetDialogTap(),      qv_cdc_GetDialogRigidTap(),
            qv_cdc_GetDialogPulloff(),  qv_cdc_GetDialogDrillUp(), qv_cdc_GetDialogDwell()};
  }
};

using Ints = std::vector<int32_t>;
using Texts = std::vector<std::string>;
// After a reset just the use-macro and dwell flags are set. The plug-in's pattern clears these two
// and sets five others, so neither state can pass for the other.
const Ints kResetFlags = {1, 0, 0, 0, 0, 0, 0, 0, 1};

TEST_F(CustomDrillCycles, TheMachineListKeepsMacroCyclesOnlyWhenThePluginConfirmsTheirFiles) {
  qv_cdc_InitExtDrillCycles();
  // Nothing confirms: the drill, the tap, the custom cycle without a macro and the bore.
  EXPECT_EQ(CountCustomDrillCycles(), 4);
  // Entries are numbered from 1 over those kept: drill 1, tap 2, the custom cycle without a macro
  // 3, bore 4.
  EXPECT_EQ(qv_cdc_GetCustomCycleNumber(14, ""), 3);
  EXPECT_EQ(qv_cdc_GetCustomCycleNumber(14, "acme.deep.v2"), -1);
  EXPECT_EQ(qv_cdc_GetCustomCycleNumber(8, ""), 4);

  ConfirmedList();
  EXPECT_EQ(gAsked.filesExist, (Texts{"kvx.deep.v1", "acme.deep.v2", "acme.backbore.v1"}));
  // The two confirmed macro cycles take places of their own and move the rest: drill 1,
  // "kvx.deep.v1" 2, tap 3, "acme.deep.v2" 4, the cycle without a macro 5, bore 6. An entry number
  // therefore holds only for the list it was read from.
  EXPECT_EQ(CountCustomDrillCycles(), 6);
  struct Case {
    int32_t kind;
    const char* macro;
    int32_t number;
  };
  // The macro counts for kind 14 alone, compared exactly and with letter case. Kind 1 is found
  // with "x" or null, and kind 8 with a macro that belongs to another entry, whereas null with
  // kind 14 gives -1.
  for (const Case c : {Case{14, "acme.deep.v2", 4}, Case{14, "kvx.deep.v1", 2}, Case{14, "", 5}, Case{1, "x", 1},
                       Case{5, "", 3}, Case{8, "acme.deep.v2", 6}, Case{14, "acme.backbore.v1", -1},
                       Case{14, "ACME.deep.v2", -1}, Case{7, "", -1}, Case{14, nullptr, -1}, Case{1, nullptr, 1}})
    EXPECT_EQ(qv_cdc_GetCustomCycleNumber(c.kind, c.macro), c.number) << c.kind << " " << (c.macro ? c.macro : "null");
  for (const auto& [entry, macro] : {std::pair<int32_t, const char*>{2, "kvx.deep.v1"}, {4, "acme.deep.v2"}}) {
    Out out;
    ASSERT_EQ(qv_cdc_GetCustomMacroName(entry, out.text), 0) << entry;
    EXPECT_EQ(out.Str(), macro);
  }
  // Entries 1, 3, 5 and 6 exist but run no macro; 0, 7 and -1 lie outside the list. The caller
  // gets -1 for both and cannot tell them apart.
  for (int32_t entry : {0, 1, 3, 5, 6, 7, -1}) {
    Out out;
    EXPECT_EQ(qv_cdc_GetCustomMacroName(entry, out.text), -1) << entry;
    EXPECT_TRUE(out.Untouched()) << entry;
  }
  EXPECT_EQ(qv_cdc_GetCustomMacroName(2, nullptr), -1);
}

TEST_F(CustomDrillCycles, TheMacroNameOfARecordIsItsFirstCycleStream) {
  struct Case {
    const char* what;
    std::vector<std::string> streams;
    int32_t status;
    const char* macro;
  };
  // Streams are taken in name order, not in the order they were added: "Alpha", "QV_CDC_b.c.d",
  // "QV_CDC_z.z.z", "Zeta" gives "b.c.d". A record without custom data answers -1, one whose data
  // hold no cycle stream -3, and a macro name that does not fit -2.
  const Case cases[] = {
      {"one cycle stream", {"QV_CDC_acme.deep.v2"}, 0, "acme.deep.v2"},
      {"the first by name", {"Zeta", "QV_CDC_z.z.z", "Alpha", "QV_CDC_b.c.d"}, 0, "b.c.d"},
      // A name past 255 characters is passed over, never cut.
      {"a long stream name first", {"QV_CDC_" + Repeat('a', 300), "QV_CDC_x.y.z"}, 0, "x.y.z"},
      {"no cycle stream", {"Alpha", "QV_CDC_"}, -3, nullptr},
      {"a macro name past 63 characters", {"QV_CDC_" + Repeat('m', 64)}, -2, nullptr},
      {"no custom data", {}, -1, nullptr},
  };
  int16_t n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh process and operation number per case keeps the streams of earlier cases out of the
    // search.
    ++n;
    Process(n, 14, c.streams);
    Op(n, c.streams);
    Out process, op;
    EXPECT_EQ(qv_cdc_GetProcessCustomDrillCycleMacroName(n, process.text), c.status);
    EXPECT_EQ(qv_cdc_GetOpCustomDrillCycleMacroName(n, op.text), c.status);
    // The checks and the post read the same names through the hooks.
    EXPECT_EQ(GetProcessDrillMacroName(n), c.macro ? c.macro : "");
    EXPECT_EQ(GetOpCustomCycleMacroName(n), c.macro ? c.macro : "");
    // This overload takes a string and answers true or false, true exactly where the buffer
    // version gives 0.
    std::string post = "unset";
    EXPECT_EQ(qv_cdc_GetOpCustomDrillCycleMacroName(n, post), c.status == 0);
    if (c.macro) {
      EXPECT_EQ(process.Str(), c.macro);
      EXPECT_EQ(op.Str(), c.macro);
    } else {
      EXPECT_TRUE(process.Untouched());
      EXPECT_TRUE(op.Untouched());
    }
  }
  Out out;
  // Numbers outside the process or operation range get -1, the same answer as a record without
  // custom data.
  for (int32_t bad : {0, -1, 100}) EXPECT_EQ(qv_cdc_GetProcessCustomDrillCycleMacroName(bad, out.text), -1) << bad;
  for (int32_t bad : {0, 16001, 70000}) EXPECT_EQ(qv_cdc_GetOpCustomDrillCycleMacroName(bad, out.text), -1) << bad;
  EXPECT_EQ(qv_cdc_GetProcessCustomDrillCycleMacroName(1, nullptr), -1);
  EXPECT_TRUE(out.Untouched());
}

TEST_F(CustomDrillCycles, AProcessMatchesItsOwnNameFirstThenTheCycleOfTheMiddleComponent) {
  ConfirmedList();
  struct Case {
    const char* what;
    std::string stream;  // empty: no custom data
    // The result is the entry number or a negative status. A match sets kind to 1 when exact and
    // to -1 when loose; a failed one must leave the 99 the test put there.
    int32_t result, kind;
  };
  // Entry 2 runs "kvx.deep.v1", entry 4 "acme.deep.v2"; the back bore is not in the list.
  const Case cases[] = {
      {"exact, though a loose one comes first", "QV_CDC_acme.deep.v2", 4, 1},
      {"loose by the middle component", "QV_CDC_zeta.deep.v9", 2, -1},
      {"the loose match is case-sensitive", "QV_CDC_zeta.Deep.v9", -1, 99},
      {"a cycle the list left out", "QV_CDC_acme.backbore.v1", -1, 99},
      {"no macro name", "", -2, 99},
      {"not parsable", "QV_CDC_nodots", -3, 99},
      {"parsable only in part", "QV_CDC_a..c", -3, 99},
  };
  int16_t n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ++n;
    Process(n, 14, c.stream.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.stream});
    int32_t kind = 99;
    // "zeta.deep.v9" equals no entry, so its middle part "deep" decides, and entry 2 wins over
    // entry 4 as the first with that part. "acme.deep.v2" still gets 4, because an exact match
    // anywhere goes before a loose one.
    EXPECT_EQ(qv_cdc_MatchCustomCycleMacroName(n, &kind), c.result);
    EXPECT_EQ(kind, c.kind);
  }
  int32_t kind = 99;
  EXPECT_EQ(qv_cdc_MatchCustomCycleMacroName(1, nullptr), -1);
  EXPECT_EQ(qv_cdc_MatchCustomCycleMacroName(100, &kind), -1);
  EXPECT_EQ(qv_cdc_MatchCustomCycleMacroName(0, &kind), -1);
  EXPECT_EQ(kind, 99);
  // A machine without drill cycles: no list to match against.
  SetCurrentMachineDef(CMachDef{});
  qv_cdc_InitExtDrillCycles();
  // Process 1 matched entry 4 above; with the list rebuilt from an empty machine it gets -1, and
  // kind is not touched.
  EXPECT_EQ(qv_cdc_MatchCustomCycleMacroName(1, &kind), -1);
  EXPECT_EQ(kind, 99);
}

TEST_F(CustomDrillCycles, TheProcessCheckFindsACycleOfTheListByTheProcesssMacroName) {
  ConfirmedList();
  Process(1, 14, {"QV_CDC_acme.deep.v2"});
  Process(2, 14, {"QV_CDC_acme.backbore.v1"});
  Process(3, 14, {});     // runs the custom cycle without a macro
  Process(4, 8, {});      // the bore with dwell is in the list
  Process(5, 9, {});      // cycle 9 is not
  EXPECT_TRUE(IsProcessDrillCycleAvailable(1));
  // Its macro was left out of the list, and entry 5, the custom cycle without a macro, does not
  // stand in for it.
  EXPECT_FALSE(IsProcessDrillCycleAvailable(2));
  EXPECT_TRUE(IsProcessDrillCycleAvailable(3));
  EXPECT_TRUE(IsProcessDrillCycleAvailable(4));
  EXPECT_FALSE(IsProcessDrillCycleAvailable(5));
}

TEST_F(CustomDrillCycles, StreamListingsAreWrittenWholeOrNotAtAll) {
  Process(1, 14, {"QV_CDC_a.b.c", "Alpha"});
  Process(2, 14, {});
  Op(1, {"QV_CDC_a.b.c", "Alpha"});
  Op(2, {});
  EXPECT_EQ(qv_cdc_GetProcessNumCustomDataStreams(1), 2);
  EXPECT_EQ(qv_cdc_GetOpNumCustomDataStreams(1), 2);
  for (auto list : {&qv_cdc_GetProcessCustomDataStreamNames, &qv_cdc_GetOpCustomDataStreamNames}) {
    char names[40];
    // No name can have length -7, so a slot still holding it was not written.
    int32_t lengths[4] = {-7, -7, -7, -7};
    std::memset(names, '#', sizeof names);
    // "Alpha" and "QV_CDC_a.b.c": 17 bytes without zeros.
    EXPECT_EQ(list(1, names, lengths, 16), -2);
    EXPECT_EQ(std::string(names, sizeof names), Repeat('#', sizeof names)) << "written though refused";
    EXPECT_EQ(lengths[0], -7);
    // "Alpha" and "QV_CDC_a.b.c" take 5 + 12 = 17 bytes, an exact fit. The names are joined with
    // neither separator nor closing zero, so a caller has to cut them apart by the lengths.
    ASSERT_EQ(list(1, names, lengths, 17), 2);
    EXPECT_EQ(std::string(names, 17), "AlphaQV_CDC_a.b.c");
    EXPECT_EQ(names[17], '#');
    EXPECT_EQ((Ints{lengths[0], lengths[1], lengths[2]}), (Ints{5, 12, -7}));
    EXPECT_EQ(list(2, names, lengths, 40), -1) << "no custom data";
    EXPECT_EQ(list(1, nullptr, lengths, 40), -1);
    EXPECT_EQ(list(1, names, nullptr, 40), -1);
  }
  char names[8];
  int32_t lengths[2];
  EXPECT_EQ(qv_cdc_GetProcessCustomDataStreamNames(100, names, lengths, 8), -1);
  EXPECT_EQ(qv_cdc_GetOpCustomDataStreamNames(16001, names, lengths, 8), -1);
  // Counting answers 0 for a record without data, an unused number and a number out of range,
  // where the listing answers -1.
  for (int32_t n : {2, 3, 0, 100}) EXPECT_EQ(qv_cdc_GetProcessNumCustomDataStreams(n), 0) << n;
  for (int32_t op : {2, 3, 0, 16001}) EXPECT_EQ(qv_cdc_GetOpNumCustomDataStreams(op), 0) << op;
}

TEST_F(CustomDrillCycles, DialogFlagsAreResetBeforeEveryQueryAndFilledByThePlugin) {
  ConfirmedList();
  Process(1, 14, {"QV_CDC_acme.deep.v2"});
  Process(2, 14, {});
  Op(3, {"QV_CDC_kvx.deep.v1"});
  // Without the plug-in's callback: -1, and the reset values.
  for (auto query : {&qv_cdc_GetProcessDialogFlags, &qv_cdc_GetOpDialogFlags, &qv_cdc_GetMenuItemDialogFlags}) {
    // Entry 1 is no macro cycle and gives -2 further down, yet here it gives -1: the missing
    // callback is noticed before the macro name is looked up.
    EXPECT_EQ(query(0, 1), -1);
    EXPECT_EQ(Flags(), kResetFlags);
  }
  AddCallback("cbCustomDrillCycleGetDialogFlags", &DialogFlags);
  gFlagsAnswer = 5;
  const Ints plugin = {0, 1, 1, 0, 1, 0, 1, 1, 0};
  EXPECT_EQ(qv_cdc_GetProcessDialogFlags(0, 1), 5);
  EXPECT_EQ(Flags(), plugin);
  EXPECT_EQ(Flags(), plugin) << "the getters change nothing";
  EXPECT_EQ(qv_cdc_GetOpDialogFlags(1, 3), 5);
  EXPECT_EQ(qv_cdc_GetMenuItemDialogFlags(1, 4), 5);
  // The number is turned into a macro name before the plug-in is asked: process 1 and entry 4 both
  // lead to "acme.deep.v2", operation 3 to "kvx.deep.v1". The context is handed through as given.
  EXPECT_EQ(gAsked.flags, (Texts{"0 acme.deep.v2 9", "1 kvx.deep.v1 9", "1 acme.deep.v2 9"}));
  EXPECT_EQ(Flags(), plugin);

  // Refusals reset the flags and never reach the plug-in.
  struct Refusal {
    const char* what;
    int32_t (*query)(int32_t, int32_t);
    int32_t number, status;
  };
  // Numbers of 0 and below give -3, a number with no macro behind it -2, and one past the process
  // or operation range -1. An entry past the list counts as having no macro.
  const Refusal refusals[] = {
      {"process 0", &qv_cdc_GetProcessDialogFlags, 0, -3},
      {"operation -4", &qv_cdc_GetOpDialogFlags, -4, -3},
      {"entry 0", &qv_cdc_GetMenuItemDialogFlags, 0, -3},
      {"a process without a macro", &qv_cdc_GetProcessDialogFlags, 2, -2},
      {"an operation that does not exist", &qv_cdc_GetOpDialogFlags, 9, -2},
      {"an entry that is not a macro cycle", &qv_cdc_GetMenuItemDialogFlags, 1, -2},
      {"an entry past the list", &qv_cdc_GetMenuItemDialogFlags, 7, -2},
      {"process 100", &qv_cdc_GetProcessDialogFlags, 100, -1},
      {"operation 16001", &qv_cdc_GetOpDialogFlags, 16001, -1},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.what);
    // A successful query first loads the plug-in's pattern, since a reset would not show on flags
    // already reset. Its own note is then cleared, so an empty list proves that the refused query
    // did not reach the callback.
    ASSERT_EQ(qv_cdc_GetProcessDialogFlags(0, 1), 5);
    gAsked.flags.clear();
    EXPECT_EQ(r.query(0, r.number), r.status);
    EXPECT_EQ(Flags(), kResetFlags);
    EXPECT_TRUE(gAsked.flags.empty());
  }
}

TEST_F(CustomDrillCycles, ChoosingACycleHandsTheProcessTheEntrysMacroName) {
  ConfirmedList();
  Process(1, 14, {});
  // Process 1 and entry 4 are accepted once the callback is there, so this -1 comes from its
  // absence alone.
  EXPECT_EQ(qv_cdc_ChangeProcessCustomDrillCycleData(1, 4), -1) << "no plug-in";
  AddCallback("cbCustomDrillCycleSelect", &Select);
  struct Case {
    int32_t process, entry, status;
  };
  // Entry 4 runs "acme.deep.v2"; entries 1 and 5 are no macro cycles; 0 and below choose none.
  for (const Case c : {Case{1, 4, 0}, Case{1, 0, 0}, Case{1, -3, 0}, Case{1, 1, -2}, Case{1, 5, -2}, Case{1, 7, -2},
                       Case{100, 4, -1}, Case{0, 4, -1}})
    EXPECT_EQ(qv_cdc_ChangeProcessCustomDrillCycleData(c.process, c.entry), c.status) << c.process << " " << c.entry;
  // Just the three accepted choices reach the plug-in; entries 0 and -3 both arrive as a null
  // macro, and the refused ones leave no trace.
  EXPECT_EQ(gAsked.select, (Texts{"1 acme.deep.v2", "1 -", "1 -"}));
}

TEST_F(CustomDrillCycles, ThePostFindsACycleFieldThroughThePluginsDescriptor) {
  Op(1, {"QV_CDC_acme.deep.v2"});
  EXPECT_EQ(qv_cdc_CreateCustomDrillCycleDataDescriptor("QV_CDC_acme.deep.v2", "acme.deep.v2"), -1);
  // Both strings start with text so that the checks below show they were really set.
  std::string group = "x", key = "x";
  // Without the plug-in the name is the operation's own attribute.
  ResolveOpAttributeName(1, "PeckDepth", group, key);
  EXPECT_EQ(group, "");
  EXPECT_EQ(key, "PeckDepth");

  AddCallback("cbCustomDrillCycleBuildDataDescriptor", &BuildDescriptor);
  ResolveOpAttributeName(1, "peckdepth", group, key);
  // The field is found without regard to letter case: "peckdepth" matches "PeckDepth" in the
  // layout. The group becomes the stream name, while the key keeps the caller's spelling.
  EXPECT_EQ(group, "QV_CDC_acme.deep.v2");
  EXPECT_EQ(key, "peckdepth");
  EXPECT_EQ(gAsked.descriptor, (Texts{"QV_CDC_acme.deep.v2 acme.deep.v2"}));
  // A field the cycle's data do not have is looked up as before.
  ResolveOpAttributeName(1, "Feed", group, key);
  EXPECT_EQ(group, "");
  // The export answers what the callback answers.
  EXPECT_EQ(qv_cdc_CreateCustomDrillCycleDataDescriptor("", "x"), -9);
}

}  // namespace
