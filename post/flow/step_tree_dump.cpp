#include "post/flow/step_tree_dump.h"

#include <cstdio>

#include "post/flow/debug_names.h"
#include "post/flow/post_flow_services.h"
#include "post/flow/post_step_states.h"
#include "post/output/post_kinematic_tree.h"
#include "post/run/tree_debug_dialog.h"
#include "services/log.h"

std::string StepTreeTitle(int32_t n) {
  const AxisStateRecord& s = GetStepState(n);
  char text[128];
  std::snprintf(text, sizeof text, "Op %d, State %s", static_cast<int>(s.op.op),
                PostDebugNames::PathKindName(s.position.FeatState));
  return text;
}

void DumpStepTree(int32_t n) {
  EnterStepState(n);
  const MachTree::NodePtr root = PostKinematicTree().Root();
  Post::TreeDebugDialog dialog(root);
  const std::string title = StepTreeTitle(n);
  dialog.SetTitle(title.c_str());
  if (!root) {
    KvLogInfo("%s: no post kinematic tree", title.c_str());
    return;
  }
  dialog.SelectItem(0);
  KvLogInfo("%s: %s\n%s", title.c_str(), dialog.NodeName().c_str(), dialog.NodeInfo().c_str());
}
