#include "post/run/post_run_services.h"

#include <string>

#include "machine/progitr/flow_itr.h"
#include "post/definition/post_tables.h"
#include "post/interp/post_frames.h"
#include "post/run/posting_run.h"

using namespace Korvanex::PostEngine;

std::string post_file_name;

namespace {

PostIteratorHooks& Hooks() {
  static PostIteratorHooks hooks;
  return hooks;
}

std::shared_ptr<const PostProcessor>& DefinitionForRun() {
  static std::shared_ptr<const PostProcessor> def;
  return def;
}

bool g_localCP1 = false;
bool g_expOpsInUse = false;

}  // namespace

void SetPostIteratorHooks(const PostIteratorHooks& hooks) { Hooks() = hooks; }
const PostIteratorHooks& GetPostIteratorHooks() { return Hooks(); }

void SetPostDefinitionForRun(std::shared_ptr<const PostProcessor> def) { DefinitionForRun() = std::move(def); }

int32_t InitGlobalVars() {
  DeInitGlobalVars();
  post_file_name = PostSettings ? PostSettings->PostProcessorFile.Name : std::string();
  if (!DefinitionForRun()) return 0;
  // A copy: the run may add segments (a call of a missing one) to its definition.
  PostFormPtr() = std::make_shared<PostProcessor>(*DefinitionForRun());
  StartRootSegment();
  return 1;
}

void DeInitGlobalVars() {
  ClearCallStack();
  PostFormPtr().reset();
}

void InitProg() {}

PostCommentPrefs LoadCommentPrefs() {
  // Bytes 0 to 7 on, 8 off, 9 on, 10 to 17 on, 18 off: the record the user defaults start with.
  PostCommentPrefs p{};
  for (int i = 0; i < 18; ++i) p.flags[i] = 1;
  p.flags[8] = 0;
  p.flags[18] = 0;
  return p;
}

bool ExitCPMillMultiPart() { return false; }
void ForceMillMultiPartFullRetract() {}
bool PreLoadClfile() { return true; }
void PreProcessOpList() {}
bool PostCompatibilityAccepts() { return true; }
void SetUp5ASEmulation() {}
void SetUpTMSEmulation() {}
void BuildWFOs() {}
void TriggerClearanceRecalc(int32_t) {}
void AutoCalcClearances() {}

bool GetHaasLocalCP1() { return g_localCP1; }
void SetHaasLocalCP1Ex(bool value) { g_localCP1 = value; }

void SwapExpOps(int32_t flag) {
  if (ExpandedOps().empty()) return;
  g_expOpsInUse = flag == 1;
}

bool ExpOpsInUse() { return g_expOpsInUse; }
