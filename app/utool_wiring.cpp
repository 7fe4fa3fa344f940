#include "app/utool_wiring.h"

#include "app/startup_hooks.h"
#include "document/partio/part_document.h"
#include "toolpaths/effective/utool_path.h"
#include "tools/utility/utool.h"
#include "tools/utility/utool_io.h"

void WireUtilityTools() {
  InstallUToolServices();
  InstallEffectivePathServices();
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
