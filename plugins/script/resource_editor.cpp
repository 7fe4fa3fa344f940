#include "plugins/script/resource_editor.h"

#include "platform/modules.h"
#include "plugins/script/script_commands.h"
#include "plugins/script/test_harness.h"
#include "services/folders.h"

#include <cstdio>
#include <sstream>

namespace {

ModuleRef gEditor = nullptr;
bool gTried = false;

const char kNotLoaded[] = "--- Error - Unable to execute RESDIFF script command. FormDesigner.so is not loaded.";

// The second word of the text with every double quote removed.
std::string SecondWord(const std::string& text) {
  std::istringstream in(text);
  std::string first, second;
  in >> first >> second;
  std::string out;
  for (char c : second)
    if (c != '"') out += c;
  return out;
}

}  // namespace

bool IsResourceEditorLoaded() {
  if (!gTried) {
    gTried = true;
    char folder[1024];
    if (qv_GetFolderPath(0, folder, sizeof folder) == 0) gEditor = LoadModuleIn(folder, "FormDesigner.so");
  }
  return gEditor != nullptr;
}

void PlaceResourceToolButton() {}

void qv_ChangeParentFolder(const char* folder) {
  if (auto f = ModuleEntry<void (*)(const char*)>(gEditor, "qv_ChangeParentFolder")) f(folder);
}
void qv_ResExport(int32_t n) {
  if (auto f = ModuleEntry<void (*)(int32_t)>(gEditor, "qv_ResExport")) f(n);
}
void qv_ResImport() {
  if (auto f = ModuleEntry<void (*)()>(gEditor, "qv_ResImport")) f();
}

void WriteResourceTextDumps(const std::string& folder) {
  // The text form of the open resource files is the resource editor's (docs/pending.md).
  (void)folder;
}

void ResetResourceEditor() {
  FreeModule(gEditor);
  gEditor = nullptr;
  gTried = false;
}

void CompareResourceFiles(const std::string& text) {
  WriteToScriptLog("--- Comparing Resource Files");
  if (!IsResourceEditorLoaded()) {
    WriteToScriptLog(kNotLoaded);
    return;
  }
  const std::string folder = SecondWord(text);
  qv_ChangeParentFolder(folder.c_str());
  WriteResourceTextDumps(GetTestFactors().outDir);
}

void ExportResourceFiles(const std::string& text) {
  WriteToScriptLog("--- Exporting Resource Files");
  if (!IsResourceEditorLoaded()) {
    WriteToScriptLog(kNotLoaded);
    return;
  }
  int n = 0;
  char word[32];
  std::sscanf(text.c_str(), "%31s %d", word, &n);
  qv_ResExport(n);
}

void ImportResourceFiles(const std::string& text) {
  (void)text;
  WriteToScriptLog("--- Importing Resource Files");
  if (!IsResourceEditorLoaded()) {
    WriteToScriptLog(kNotLoaded);
    return;
  }
  qv_ResImport();
}
