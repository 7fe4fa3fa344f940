#include "plugins/macros/macro_load.h"

#include "platform/files.h"
#include "plugins/macros/macro_file.h"

int16_t LoadMacroFile() {
  char path[kZmkPathMax] = {};
  int16_t status = int16_t(ChooseMacroFile(path));
  if (status == 0) status = int16_t(ReadProfileMacro(path, 1));
  if (status == 0) status = CollectMacroVariables();
  if (status == 0) status = EvaluateMacroVariables();
  if (status == 0) status = MacroToSpreadWalker();
  return status;
}

// No variable table or spreadsheet exists yet: nothing to build, nothing fails.
int16_t CollectMacroVariables() { return 0; }
int16_t EvaluateMacroVariables() { return 0; }
int16_t MacroToSpreadWalker() { return 0; }
