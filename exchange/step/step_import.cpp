/*
 * Adds a STEP reader to the import filter table and carries out the import. The modeller turns the
 * file into bodies, each body becomes a solid of the part, and the new solids replace the current
 * selection before the shared post-processing runs.
 */
#include "exchange/step/step_import.h"

#include <cstdio>
#include <string>
#include <vector>

#include "document/partio/file_dialogs.h"
#include "document/undo_registry.h"
#include "solids/bi/body_interface.h"
#include "solids/exchange/body_files.h"
#include "solids/exchange/import_command.h"
#include "solids/selection/solid_list.h"
#include "solids/table/modeller_startup.h"

namespace {
constexpr int32_t kUndoImport = 10;
// The table entry is recognised by this function's address, so registration and the duplicate
// check must use the same one.
int32_t StepHandler(const char* path) { return ImportStepFile(path); }
}  // namespace

// Calling it again adds no second entry.
void InstallStepImport() {
  int32_t count = 0;
  GetImportFilterCount(&count);
  for (int32_t i = 0; i < count; ++i) {
    ImportFilterProc proc = nullptr;
    char name[256], extensions[256];
    if (GetImportFilterEntry(i, name, extensions, &proc) == 0 && proc == StepHandler) return;
  }
  AddImportFilterEntry(kStepHandlerName, kStepExtensions, StepHandler);
}

int32_t ImportStepFile(const char* path) {
  std::vector<std::string> names;
  // Silent mode is restored before the alert below, and the old error is cleared so that the
  // reason read later belongs to this import.
  const int silent = BiErrorSilent(1);
  BiErrorSet(0);
  const CBiIds ids = BiStepImport(path, &names);
  BiErrorSilent(silent);
  // One report: the modeller's own number would only restate it.
  if (ids.empty()) {
    // The reason says whether the file is damaged, foreign or empty.
    const std::string reason = BiErrorReason();
    char text[900];
    if (reason.empty())
      std::snprintf(text, sizeof text, "No solid could be read from the STEP file \"%s\".", path ? path : "");
    else
      std::snprintf(text, sizeof text, "No solid could be read from the STEP file \"%s\": %s.", path ? path : "",
                    reason.c_str());
    SolidAlert(text);
    return -1;
  }
  // Pushed only once bodies exist, so a failed read leaves no undo step.
  PushUndoState(kUndoImport);
  CSolidList& selection = GetSolidSelectList();
  selection.Clear(true);
  const ImportBodyPlacement placement = GetImportBodyPlacement();
  std::vector<int32_t> added;
  for (size_t i = 0; i < ids.size(); ++i) {
    const std::string& name = i < names.size() && !names[i].empty() ? names[i] : std::string("Import_STEP");
    // A result of 0 is left out of the selection.
    if (const int32_t solid = AddImportedBody(ids[i], name.c_str(), placement, false)) added.push_back(solid);
  }
  for (int32_t s : added) selection.AddBody(s, true);
  PostProcessImportedBodies();
  return 0;
}
