#pragma once
// What the posting run asks of other subsystems: the program iterator's replay (or a stand-in
// for it), the loading and set-up of the definition, the operation table's posting
// state and the emulations. Several of these are not built yet; each such body gives the
// neutral answer named beside it and is listed in docs/pending.md.
#include "document/op_expanded.h"
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/part_options.h"

class CErrList;
namespace Korvanex::PostEngine {
struct PostProcessor;
}
namespace Korvanex::Posting {
struct PostProcessor;
}

// ---- Program iterator of the run ----
// The run replays the part through the program iterator (machine/progitr/post_itr_data.h).
// A hook set here stands in for the matching call of the replay (tests that drive the run
// without a part); an empty hook leaves the replay's own call.
struct PostIteratorHooks {
  int32_t (*InitPostItrData)() = nullptr;  // replays all flows; non-zero on success
  void (*ClearPostItrData)() = nullptr;
  bool (*DidPostPIHaveHeadRots)() = nullptr;
  const CErrList* (*GetPostProgItrErrors)() = nullptr;
};
void SetPostIteratorHooks(const PostIteratorHooks& hooks);
const PostIteratorHooks& GetPostIteratorHooks();

// ---- Definition ----
// A definition the next InitGlobalVars installs (a copy of it) instead of reading the settings'
// post definition file; for runs whose definition is built in the program (tests, plug-ins).
void SetPostDefinitionForRun(std::shared_ptr<const Korvanex::PostEngine::PostProcessor> def);
// Or a definition model, converted into the native tables when the run loads it (a conversion
// error is a post error of the load). Setting one form clears the other.
void SetPostModelForRun(std::shared_ptr<const Korvanex::Posting::PostProcessor> model);
// Loads the definition (the one set for the run, else the settings' file) and sets up the run
// values after loading (post/run/program_setup.h): 1. A definition that cannot be read or
// copied, or has no root segment, raises a post error.
int32_t InitGlobalVars();
// Fills the posting form's bar and releases the definition and the call stack; safe with
// nothing loaded.
void DeInitGlobalVars();
// The run values of the program set-up (post/run/program_setup.h); needs a loaded definition.
void InitProg();
// The name of the run's post definition file (set when the definition is loaded).
extern std::string post_file_name;

// ---- Run settings and comment preferences ----
struct PostCommentPrefs {
  uint8_t flags[19];
};
PostCommentPrefs LoadCommentPrefs();  // the user defaults' initial record
// The switch to traversing fully up between parts, after the run set the settings' inter-part
// traversal to a full retract: the handler (the posting bridge's, installed at start-up) passes
// it to an open posting dialog; without a dialog there is nothing more to switch.
void SetForceMPFullUpHandler(void (*handler)());
void ForceMPFullUp();
// The operations synchronised with an operation instance (synchronisation kind 8), each with
// the next operation of its flow that uses a spindle speed and that one's start time in the
// replay. The synchronised ones are those the replay found meeting at the operation's end sync
// (slot 0, else 1); a flow end is none of them.
struct SyncedNextOp;
std::vector<SyncedNextOp> SyncedOpsWithNextSpindleOp(int16_t op, int32_t inst);
// The tool group (the turret group of the operation's tool) and the lathe spindle (the spindle
// holding its work piece) of an instance's post operation record; 0 when the instance has no
// record, which the look-ups take as 1 like any number that is not positive.
int32_t PostOpToolGroup(int16_t op, int32_t inst);
int32_t PostOpLatheSpindle(int16_t op, int32_t inst);
// The output of that axis name in the output mode in force (or the interpolation set's output the
// name gives): its feed label, whose label format formats the axis; false when there is none.
bool AxisOutputLabelOf(const std::string& axis, std::string& label);
// Whether a stepper state feeds per revolution: false until the operation flow keeps its states.
bool StepperFeedsPerRevolution(int32_t stepperState);
// Plug-in API answers: a five-axis drilling operation (false until the plug-in API answers it)
// and the macro name of a custom drill cycle (false, no name, until then).
bool qv_IsOp5AxisDrill(int16_t op);
bool qv_cdc_GetOpCustomDrillCycleMacroName(int16_t op, std::string& name);
// The rest of the custom drill cycle interface: the custom data stream a cycle macro's values
// live in, and the making of that stream's data descriptor (registered under the stream's name
// among the custom data descriptors). The plug-in layer answers them through these hooks; with
// none installed each call fails, so no operation uses a custom drill cycle.
struct CustomDrillCycleHooks {
  bool (*macroName)(int16_t op, std::string& name) = nullptr;
  bool (*streamName)(const std::string& macro, std::string& stream) = nullptr;
  bool (*createDataDescriptor)(const std::string& stream) = nullptr;
};
void SetCustomDrillCycleHooks(const CustomDrillCycleHooks& hooks);
bool qv_cdc_GetCustomDrillCycleStreamName(const std::string& macro, std::string& stream);
bool qv_cdc_CreateCustomDrillCycleDataDescriptor(const std::string& stream);

// ---- Emulations, clearances, work offsets ----
// The five-axis emulation (post/flow/emulation/five_axis.h): at the run's start it takes over the
// "5ax" functions unless a working outside extension answers them; the run's end gives back
// what it replaced.
void SetUp5ASEmulation();
void TearDown5ASEmulation();
// The multi-part emulation (post/flow/emulation/mp_emulation.h): at the run's start its "mp"
// functions are registered when the multi-part scheme is installed; the run's end removes them.
void SetUpTMSEmulation();
void TearDownTMSEmulation();

// ---- Part options and the operation table ----
// Whether the expanded-operation set (document/op_expanded.h: CreateExpOps, SwapExpOps,
// KillExpOps) is swapped in for the document's operations.
bool ExpOpsInUse();
