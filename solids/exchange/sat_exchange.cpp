#include "solids/exchange/sat_exchange.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <cstring>
#include <string>

#include "platform/dialogs.h"
#include "platform/modules.h"
#include "platform/windows.h"
#include "services/alerts.h"
#include "services/res_access.h"
#include "services/run_mode.h"
#include "document/undo_registry.h"
#include "geometry/plane_geom.h"
#include "solids/bi/neutral.h"
#include "solids/exchange/import_kinds.h"
#include "solids/modeller/neutral_import.h"
#include "solids/selection/solid_list.h"
#include "solids/table/solid_table.h"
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

namespace {
int32_t gAutoHeal = 0;

using InitProc = void (*)();
using HealProc = void (*)(int32_t);
using ReadProc = int32_t (*)(const char*, SatHeaderInfo*, int32_t, uint64_t*);
using BoxProc = void (*)(uint64_t, double*);
using ScaleProc = void (*)(uint64_t, double, int32_t);
using ExportProc = CUiBody* (*)(uint64_t, int32_t, uint8_t);

// Dialog 3162 of the language file: the unit (item 3) and the conversion box (item 4).
bool AskSatUnit(double& unit, uint8_t& convert) {
  DialogPtr d = nullptr;
  {
    CResFileSaver lang(refnums.lumStrRefNum, true);
    d = GetNewDialog(3162, nullptr, reinterpret_cast<WindowPtr>(-1));
  }
  if (!d) return false;
  int16_t type = 0;
  Handle h = nullptr;
  Rect box{};
  GetDialogItem(d, 3, &type, &h, &box);
  char text[64];
  std::snprintf(text, sizeof text, "%.10g", unit > 0 ? unit : 1.0);
  if (h) setdialogitemtext(h, text);
  ShowWindow(d);
  SelectWindow(d);
  bool on = convert != 0;
  int16_t hit = 0;
  do {
    ModalDialog(nullptr, &hit);
    if (hit <= 0) hit = kCancelItem;
    if (hit == 4) on = !on;
  } while (hit != kOkItem && hit != kCancelItem);
  bool ok = hit == kOkItem;
  if (ok) {
    char typed[256] = {};
    if (h) getdialogitemtext(h, typed);
    char* end = nullptr;
    const double v = std::strtod(typed, &end);
    if (end != typed && std::isfinite(v) && v > 0) unit = v;
    else if (!(unit > 0)) unit = 1.0;
    convert = on ? 1 : 0;
  }
  DisposeDialog(d);
  return ok;
}
}  // namespace

int32_t GetSatAutoHeal() { return gAutoHeal; }
void SetSatAutoHeal(int32_t value) { gAutoHeal = value; }

double GetSatImportUnits(const SatHeaderInfo& header, const double*, double unit, uint8_t& convert,
                         bool ask) {
  if (IsScript()) {
    if (unit > 0) return unit;
    return header.fileUnit >= 0 ? header.fileUnit : 1.0;
  }
  if (ask) {
    double chosen = unit > 0 ? unit : header.fileUnit;
    return AskSatUnit(chosen, convert) ? chosen : -1.0;
  }
  if (unit > 0) return unit;
  if (header.fileUnit >= 0) return header.fileUnit;
  double chosen = 1.0;
  return AskSatUnit(chosen, convert) ? chosen : 1.0;
}

bool ImportSatFile(const char* path, double unit, uint8_t convert, bool ask, int32_t kind) {
  if (!path || !*path) {
    KvLogInfo("SAT import without a path");
    return false;
  }
  ModuleRef module = LoadModuleIn(ModuleFolder(), kSatModuleName);
  bool complete = module != nullptr;
  for (const char* entry : kImportEntries)
    if (complete && !FindModuleEntry(module, entry)) complete = false;
  // Silence here would leave the user with no solids and no reason.
  if (!complete) {
    if (module) FreeModule(module);
    ReportFormatNotAvailable(kind == 1 || kind == 3 ? "SAB" : "SAT");
    return false;
  }
  const auto exitProc = ModuleEntry<InitProc>(module, "AiLibraryExit");
  ModuleEntry<InitProc>(module, "AiLibraryInit")();
  ModuleEntry<HealProc>(module, "AiUniversalSetAutoHeal")(gAutoHeal);
  SatHeaderInfo header;
  uint64_t handle = 0;
  const ReadProc read = ModuleEntry<ReadProc>(module, kind == 2 || kind == 3 ? "AiASatImportC" : "AiSatImportC");
  const int32_t textForm = kind == 1 || kind == 3 ? 0 : 1;
  const int32_t count = read(path, &header, textForm, &handle);
  double box[6] = {0, 0, 0, 0, 0, 0};
  if (count > 0) ModuleEntry<BoxProc>(module, "AiBoxC")(handle, box);
  const double chosen = GetSatImportUnits(header, box, unit, convert, ask);
  CBiIds ids;
  if (count > 0 && chosen > 0) {
    const double factor = chosen * 0.001;
    // A file already in metres is read as it is.
    if (!(chosen > 999.999 && chosen < 1000.001))
      ModuleEntry<ScaleProc>(module, "AiTransformScaleC")(handle, factor, 1);
    if (!IsImportIntoExistingPart() && CurrentSolidImportOptions().PreserveFileUnits) {
      const bool inchFile = std::fabs(chosen - 25.4) < 0.001;
      if (inchFile != PartUnitsInches()) SetPartUnits(inchFile);
    }
    const auto exportBody = ModuleEntry<ExportProc>(module, "AiUniversalExportC");
    bool flag = false;
    for (int32_t i = 0; i < count; ++i) {
      std::unique_ptr<CUiBody> neutral(exportBody(handle, i, convert));
      if (!neutral) continue;  // a body the translator could not convert
      for (CBiId id : ImportNeutralBody(neutral.get(), &flag)) ids.push_back(id);
    }
  }
  exitProc();
  FreeModule(module);
  if (ids.empty()) return false;
  PushUndoState(10);
  CSolidList& selection = GetSolidSelectList();
  selection.Clear(true);
  const ImportBodyPlacement placement = GetImportBodyPlacement();
  bool any = false;
  for (CBiId id : ids) {
    const int32_t solid = AddImportedBody(id, "Import_ACIS", placement, false);
    if (solid <= 0) continue;
    CBiEntity(GetSolidBiId(solid)).facet();
    selection.AddBody(solid, true);
    any = true;
  }
  return any;
}
