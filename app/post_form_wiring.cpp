#include "app/post_form_wiring.h"

#include <cstring>

#include "app/actions_palette.h"
#include "app/event_pending.h"
#include "plugins/api/api_app_info.h"
#include "post/run/post_callbacks.h"
#include "post/run/post_run_services.h"
#include "post/run/posting_bridge.h"
#include "ui/dialogs/post_form.h"

namespace {

// "PostingEnded" comes once a run went to its end; other subsystems may take the step too.
bool PostFormIdleStep(const char* name) {
  if (name && std::strcmp(name, "PostingEnded") == 0) PostDialogRunEnded();
  return false;
}

}  // namespace

void InstallPostForm() {
  SetPostDialogForm(PostFormHooks());
  // The form shows the program's version; a run's start that forces a full retract between
  // parts turns the form's choice on as well.
  PostBridgeHooks bridge = GetPostBridgeHooks();
  bridge.programVersion = qv_GetAPIVersion;
  SetPostBridgeHooks(bridge);
  SetForceMPFullUpHandler(ForceMutliPartFullRetract);
  RegisterIdleStepHandler(PostFormIdleStep);
  // The actions palette's posting item: a plug-in's callback of event 11 answering anything but
  // 0 takes the item over, and the form stays closed.
  ActionsPaletteHooks actions = GetActionsPaletteHooks();
  actions.postingRefused = [] { return !PostCallBacksAllow(); };
  actions.showPostDialog = ShowPostDialog;
  actions.closePostDialog = ClosePostDialog;
  SetActionsPaletteHooks(actions);
}
