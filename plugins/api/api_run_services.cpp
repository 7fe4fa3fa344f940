#include "plugins/api/api_run_services.h"

#include "document/part_io.h"
#include "document/partio/part_document.h"
#include "document/undo_registry.h"
#include "machine/machlist/machine_list.h"
#include "machine/progitr/prog_itr.h"
#include "platform/events.h"
#include "plugins/api/api_codes.h"
#include "post/run/posting_bridge.h"
#include "post/run/posting_run.h"
#include "services/user_abort.h"

namespace {
// The iterator behind a plug-in's handle (a pointer to the iterator's pointer); null for none.
ProgItr* Iterator(void* handle) { return handle ? *static_cast<ProgItr**>(handle) : nullptr; }
}  // namespace

extern "C" {

int32_t qv_CheckUserBreak(void) {
  // The interval keeps a plug-in that polls in a tight loop from scanning the queue each time.
  if (!AbortPollDue()) return 0;
  return CheckUserAbort(0) ? 1 : 0;
}

int32_t qv_ClosePart(int32_t noQuestion, int32_t save) {
  const bool closed = ClosePartCommand(noQuestion != 0, save != 0);
  FlushEvents(everyEvent, 0);
  return closed ? 0 : -1;
}

int32_t qv_CreateUndo(int32_t apiKind) {
  const int32_t kind = UndoKindFromApi(apiKind);
  if (kind == 0) return -1;
  PushUndoState(kind);
  return 0;
}

int32_t qv_DoPosting(int32_t skipCallBacks) {
  // A start that fails has already cleaned up what it made.
  if (!StartPostingFromAPI(skipCallBacks != 0)) return -1;
  while (PostProcess(false)) {
  }
  // The cleanup writes the last lines: a failure there is the run's too.
  PostCleanup();
  // The start hands the run to the idle loop; this call has run it to its end already, and the
  // idle loop must not end it a second time.
  bPostIsProcessing = false;
  // An open form that started the run shows its end as the idle loop's end would.
  PostDialogRunEnded();
  return bPostFailed ? -2 : 0;
}

int32_t qv_ClearProgItrErrors(void* itr) {
  ProgItr* p = Iterator(itr);
  if (!p) return -1;
  p->get_impl().Errors.clear();
  return 0;
}

int32_t qv_ClearProgItrIncidentalCuttingRules(void* itr) {
  ProgItr* p = Iterator(itr);
  if (!p) return -1;
  p->get_impl().IncidentalRules.clear();
  return 0;
}

int32_t qv_ClearProgItrInterOpEvents(void* itr, int32_t flow) {
  ProgItr* p = Iterator(itr);
  FlowInfo* f = p ? p->flow_info(flow) : nullptr;
  if (!f) return -1;
  f->Events.clear();
  // The codes the event queries list are the flow's list of passed events.
  p->ClearFlowEvents(flow);
  return 0;
}

int32_t qv_ClearPartCustomData(const char* name) {
  if (!rPart.open || !name) return -1;
  RemovePartCustomData(name);
  SetPartChanged(true);
  return 0;
}

int32_t qv_ClearMTKCache(int32_t index) { return ClearMachineListCache(index) ? 0 : -1; }

}  // extern "C"
