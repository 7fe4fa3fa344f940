/*
 * Connects the utility tool code to the start-up steps, the part's open, save and close steps, and
 * the users of compensated paths. The wiring function registers named steps whose bodies run
 * later, when the program reaches them, and installs the path function as the feature source. That
 * function collects an operation's tool features, orders them by place and turns them into path
 * events.
 */
#include "app/utool_wiring.h"

#include <algorithm>

#include "app/startup_hooks.h"
#include "document/partio/part_document.h"
#include "machine/progitr/flow_path_load.h"
#include "toolpaths/effective/utool_path.h"
#include "tools/utility/utool.h"
#include "tools/utility/utool_io.h"


std::vector<PathEvent> UToolFeaturesOnPath(int16_t op) {
  AddUTool selector(op, true);
  UToolFeatureList list;
  CollectUToolFeatures(op, list, selector);
  // The sort is stable, so features at equal places keep the order in which they were collected.
  std::stable_sort(list.begin(), list.end(),
                   [](const UToolFeatureRec& a, const UToolFeatureRec& b) { return a.pos < b.pos; });
  std::vector<PathEvent> out;
  out.reserve(list.size());
  for (const UToolFeatureRec& r : list)
    out.push_back(PathEvent{PathPos{r.pos.feature, r.pos.parameter, r.pos.index}, r.feature});
  return out;
}

void WireUtilityTools() {
  InstallUToolServices();
  InstallEffectivePathServices();
  SetUToolFeatureSource(UToolFeaturesOnPath);
  RegisterAppStep("CreateToolSetTable", [] {
    InitUToolTable();
    return true;
  });
  RegisterAppStep("RegisterUToolPathCacheCallbacks", [] {
    RegisterUToolPathCacheCallbacks();
    return true;
  });
  // Closing a part deletes its sets, so that opening the next one starts from an empty table.
  RegisterPartFlowStep("LoadUtilityTools", [] {
    LoadUTools(0);
    return true;
  });
  RegisterPartFlowStep("SaveUtilityTools", [] {
    SaveUTools(0);
    return true;
  });
  RegisterPartFlowStep("DeleteAllUTools", [] {
    DeleteAllUTools();
    SetUToolText(nullptr);
    return true;
  });
}
