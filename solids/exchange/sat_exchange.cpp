#include "solids/exchange/sat_exchange.h"

#include <strings.h>

#include <cstring>
#include <string>

#include "platform/modules.h"
#include "services/folders.h"
#include "services/log.h"
#include "solids/exchange/body_files.h"

namespace {

std::string gFolder;

// The entry points an import needs, in the order they are looked up.
const char* const kImportEntries[] = {"AiLibraryInit",   "AiLibraryExit",   "AiUniversalSetAutoHeal",
                                      "AiSatImportC",    "AiASatImportC",   "AiBoxC",
                                      "AiTransformScaleC", "AiUniversalExportC"};

std::string ModuleFolder() {
  if (!gFolder.empty()) return gFolder;
  char folder[kZmkPathMax];
  GetCatFolderPath(folder, sizeof folder);
  return folder;
}

}  // namespace

void SetSatModuleFolder(const char* folder) { gFolder = folder ? folder : ""; }

int32_t SatFileKind(const char* path) {
  if (!path) return 0;
  const char* dot = std::strrchr(path, '.');
  if (!dot) return 0;
  static const char* const kinds[] = {"sat", "sab", "asat", "asab"};
  for (int32_t k = 0; k < 4; ++k)
    if (strcasecmp(dot + 1, kinds[k]) == 0) return k;
  return 0;
}

bool ImportSatFile(const char* path, double, uint8_t, bool, int32_t kind) {
  if (!path || !*path) {
    KvLogInfo("SAT import without a path");
    return false;
  }
  ModuleRef module = LoadModuleIn(ModuleFolder(), kSatModuleName);
  bool complete = module != nullptr;
  for (const char* entry : kImportEntries)
    if (complete && !FindModuleEntry(module, entry)) complete = false;
  if (module) FreeModule(module);
  // Silence here would leave the user with no solids and no reason.
  if (!complete) {
    ReportFormatNotAvailable(kind == 1 || kind == 3 ? "SAB" : "SAT");
    return false;
  }
  // A translator that trades in this system's neutral bodies has not been written; a module of
  // that name is not one of ours.
  KvLogInfo("\"%s\": the SAT translator module found is not supported here", path);
  ReportFormatNotAvailable("SAT");
  return false;
}
