/*
 * Brings the bodies of a SAT or SAB file into the part through a translator module that is loaded
 * for one import and freed at its end. ImportSatFile checks the module's entry points, reads the
 * file, settles the unit through GetSatImportUnits, scales to metres and turns each body into a
 * modeller body; after the module is gone it adds those bodies as solids under an undo step. The
 * unit comes from the caller, the file header or a modal dialog, which is filled by
 * MakeSatImportDisplay and ShowSatImportDisplay. The module folder and the auto-heal value persist
 * between imports, so they have to be set before the import they are meant for.
 */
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
#include "document/part_io.h"
#include "document/undo/undo_manager.h"
#include "document/undo_registry.h"
#include "geometry/plane_geom.h"
#include "pathdata/curves/modeller_units.h"
#include "solids/bi/neutral.h"
#include "solids/exchange/import_kinds.h"
#include "solids/exchange/sat_import_dialog.h"
#include "solids/modeller/neutral_import.h"
#include "solids/selection/solid_list.h"
#include "solids/table/modeller_startup.h"
#include "solids/table/solid_table.h"
#include "services/folders.h"
#include "services/log.h"
#include "solids/exchange/body_files.h"

namespace {

// Empty stands for the program folder; SetSatModuleFolder with null goes back to that.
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

// Only the text after the last dot counts, so "part.v2.SAB" gives 1. ImportSatFile picks the
// reader entry and the text or binary form by this number.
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
// Handed to the module after AiLibraryInit in every import, because the module is loaded afresh
// each time and keeps nothing from the last one.
int32_t gAutoHeal = 0;

using InitProc = void (*)();
using HealProc = void (*)(int32_t);
using ReadProc = int32_t (*)(const char*, SatHeaderInfo*, int32_t, uint64_t*);
using BoxProc = void (*)(uint64_t, double*);
using ScaleProc = void (*)(uint64_t, double, int32_t);
using ExportProc = CUiBody* (*)(uint64_t, int32_t, uint8_t);

// Dialog 3162 of the language file: 3 to 8 the header, 16 to 21 the box (maximum and minimum
// of x, then y, then z), 28 the file's unit, 30 the scale field, 41 to 43 header numbers.
enum : int16_t {
  kVersionItem = 3, kFirstTextItem = 4, kFirstRealItem = 7, kFirstBoxItem = 16, kFileUnitItem = 28,
  kUnitItem = 30, kFirstNumberItem = 41
};
constexpr int16_t kUnitTexts = 5, kNoFileUnitText = 38;

void SetItemText(DialogPtr d, int16_t item, const char* text) {
  int16_t type = 0;
  Handle h = nullptr;
  Rect r{};
  GetDialogItem(d, item, &type, &h, &r);
  // An item for which GetDialogItem gives no handle is left alone.
  if (h) setdialogitemtext(h, text);
}

// Ten significant digits without padding: 25.4 shows as "25.4" and 304.8006096 stays whole, where
// the three decimals of a metric part would cut it to 304.801. The dialog reads the scale back
// from this text, so digits lost here would change the size of the bodies.
void SetUnitField(DialogPtr d, double unit) {
  char text[64];
  std::snprintf(text, sizeof text, "%.10g", unit);
  SetItemText(d, kUnitItem, text);
}

// The dialog run modally; true when accepted (unit and convert then take its answers).
bool AskSatUnit(const SatImportDisplay& display, double& unit, uint8_t& convert) {
  std::unique_ptr<CSATImport> d;
  {
    // The dialog comes from the language file, so this file is selected only while the dialog is
    // constructed.
    CResFileSaver lang(refnums.lumStrRefNum, true);
    d = std::make_unique<CSATImport>(display, unit, convert);
  }
  if (!d->HasWindow()) return false;
  d->Select();
  d->RunModal(0, 2);
  const double scale = d->GetSATScale();
  // The dialog reports -1 after Cancel, so a scale above 0 is the sign of OK. Otherwise unit and
  // convert keep the caller's values.
  const bool ok = scale > 0;
  if (ok) {
    unit = scale;
    convert = d->GetSATFlag();
  }
  d.reset();
  return ok;
}
}  // namespace

// The texts are copied because the header only points into the module's own memory. A null box
// leaves the record's box at zero.
SatImportDisplay MakeSatImportDisplay(const SatHeaderInfo& header, const double box[6]) {
  SatImportDisplay d;
  // The header holds the version in hundredths: 700 is shown as 7.00.
  d.version = header.version / 100.0;
  // These are zero-based indices, so the record's first number is header number 4 and its second
  // is header number 1.
  const int32_t order[5] = {3, 0, 2, 3, 1};  // numbers 4, 1, 3, 4, 2
  for (int i = 0; i < 5; ++i) d.numbers[i] = header.numbers[order[i]];
  for (int i = 0; i < 3; ++i)
    if (header.texts[i]) std::snprintf(d.texts[i], sizeof d.texts[i], "%s", header.texts[i]);
  d.fileUnit = header.fileUnit;
  d.reals[0] = header.reals[0];
  d.reals[1] = header.reals[1];
  if (box)
    for (int i = 0; i < 6; ++i) d.box[i] = box[i];
  return d;
}

void ShowSatImportDisplay(DialogPtr dialog, const SatImportDisplay& display, double unit) {
  if (!dialog) return;
  const int decimals = PartUnitsInches() ? 5 : 3;
  char text[64];
  auto real = [&](int16_t item, double v) {
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    SetItemText(dialog, item, text);
  };
  std::snprintf(text, sizeof text, "%.2f", display.version);
  SetItemText(dialog, kVersionItem, text);
  for (int16_t i = 0; i < 3; ++i) SetItemText(dialog, int16_t(kFirstTextItem + i), display.texts[i]);
  for (int16_t i = 0; i < 2; ++i) real(int16_t(kFirstRealItem + i), display.reals[i]);
  // Header numbers 1, 3 and 4.
  const int32_t shown[3] = {display.numbers[1], display.numbers[2], display.numbers[0]};
  for (int16_t i = 0; i < 3; ++i) {
    std::snprintf(text, sizeof text, "%d", int(shown[i]));
    SetItemText(dialog, int16_t(kFirstNumberItem + i), text);
  }
  // Maximum and minimum of x, then of y, then of z.
  for (int16_t axis = 0; axis < 3; ++axis) {
    // The record holds the three minimums first, so for y (axis 1) item 18 gets box[4] and item 19
    // gets box[1].
    real(int16_t(kFirstBoxItem + 2 * axis), display.box[3 + axis]);
    real(int16_t(kFirstBoxItem + 2 * axis + 1), display.box[axis]);
  }
  if (display.fileUnit >= 0) {
    real(kFileUnitItem, display.fileUnit);
  } else {
    char none[256] = {};
    getlocalresstr(none, kUnitTexts, kNoFileUnitText);
    SetItemText(dialog, kFileUnitItem, none);
  }
  SetUnitField(dialog, unit);
}

int32_t GetSatAutoHeal() { return gAutoHeal; }
void SetSatAutoHeal(int32_t value) { gAutoHeal = value; }

// Without ask, a unit above 0 wins over the file's unit, and the dialog appears only when neither
// is given: unit 0 with a file unit of 25.4 gives 25.4 without a question. With ask, the dialog
// appears even when a unit was passed in.
double GetSatImportUnits(const SatHeaderInfo& header, const double box[6], double unit,
                         uint8_t& convert, bool ask) {
  const SatImportDisplay display = MakeSatImportDisplay(header, box);
  // A script cannot answer a dialog, so ask is ignored here and a file without a unit is read as
  // millimetres.
  if (IsScript()) {
    if (unit > 0) return unit;
    return header.fileUnit >= 0 ? header.fileUnit : 1.0;
  }
  if (ask) {
    double chosen = unit;
    return AskSatUnit(display, chosen, convert) ? chosen : -1.0;
  }
  if (unit > 0) return unit;
  if (header.fileUnit >= 0) return header.fileUnit;
  double chosen = -1;
  return AskSatUnit(display, chosen, convert) ? chosen : 1.0;
}

// Loads, looks up and frees only; the library is not initialised, so it needs no exit call.
bool SatTranslatorAvailable() {
  ModuleRef module = LoadModuleIn(ModuleFolder(), kSatModuleName);
  bool complete = module != nullptr;
  for (const char* entry : kImportEntries)
    if (complete && !FindModuleEntry(module, entry)) complete = false;
  if (module) FreeModule(module);
  return complete;
}

// A failed read, a cancelled scale or a file with no convertible body leaves ids empty, which
// returns false before any undo step is pushed.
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
  // Every entry was found above, so the pointers are called without a check. From here on there is
  // no return until exitProc and FreeModule have both run; an early return added in between would
  // leave the library initialised and loaded.
  const auto exitProc = ModuleEntry<InitProc>(module, "AiLibraryExit");
  ModuleEntry<InitProc>(module, "AiLibraryInit")();
  ModuleEntry<HealProc>(module, "AiUniversalSetAutoHeal")(gAutoHeal);
  SatHeaderInfo header;
  uint64_t handle = 0;
  // Kinds 2 and 3 use the AiASat reader, kinds 0 and 1 the AiSat one. The odd kinds are the binary
  // forms and pass 0 as textForm.
  const ReadProc read = ModuleEntry<ReadProc>(module, kind == 2 || kind == 3 ? "AiASatImportC" : "AiSatImportC");
  const int32_t textForm = kind == 1 || kind == 3 ? 0 : 1;
  const int32_t count = read(path, &header, textForm, &handle);
  double box[6] = {0, 0, 0, 0, 0, 0};
  if (count > 0) ModuleEntry<BoxProc>(module, "AiBoxC")(handle, box);
  // Has to come before exitProc, because the header's texts still lie in the module's memory.
  const double chosen = GetSatImportUnits(header, box, unit, convert, ask);
  CBiIds ids;
  if (count > 0 && chosen > 0) {
    // chosen is in millimetres per file unit and the modeller gets metres: an inch file has 25.4,
    // so the factor is 0.0254 and a length of 10 units becomes 0.254.
    const double factor = chosen * 0.001;
    // A file already in metres is read as it is.
    if (!(chosen > 999.999 && chosen < 1000.001))
      ModuleEntry<ScaleProc>(module, "AiTransformScaleC")(handle, factor, 1);
    // The box was measured before the scaling, so its corners need the same factor here.
    CBiBBox hint;
    hint.add({box[0] * factor, box[1] * factor, box[2] * factor});
    hint.add({box[3] * factor, box[4] * factor, box[5] * factor});
    BiUniversalImportBox(hint);
    if (!IsImportIntoExistingPart() && CurrentSolidImportOptions().PreserveFileUnits) {
      // Only a scale of 25.4 counts as inches; any other, such as 10 for centimetres, makes the
      // part metric.
      const bool inchFile = std::fabs(chosen - 25.4) < 0.001;
      if (inchFile != PartUnitsInches()) {
        // The open part's own flag answers the unit query; the stored setting alone would
        // leave the part as it was.
        rPart.info.units = inchFile ? 1 : 0;
        SetPartUnits(inchFile);
        SetModellerScale(inchFile);
      }
    }
    const auto exportBody = ModuleEntry<ExportProc>(module, "AiUniversalExportC");
    bool flag = false;
    for (int32_t i = 0; i < count; ++i) {
      // The neutral body is deleted at the end of each turn, while the module that made it is
      // still loaded.
      std::unique_ptr<CUiBody> neutral(exportBody(handle, i, convert));
      if (!neutral) continue;  // a body the translator could not convert
      for (CBiId id : ImportNeutralBody(neutral.get(), &flag)) ids.push_back(id);
    }
  }
  exitProc();
  FreeModule(module);
  if (ids.empty()) return false;
  // Comparing the latest step before and after the push tells whether a new step was really made.
  const UndoState* before = LatestUndoStep();
  PushUndoState(10);
  const UndoState* step = LatestUndoStep();
  CSolidList& selection = GetSolidSelectList();
  selection.Clear(true);
  const ImportBodyPlacement placement = GetImportBodyPlacement();
  for (size_t j = 0; j < ids.size(); ++j) {
    const int32_t solid = AddImportedBody(ids[j], "Import_ACIS", placement, false);
    if (solid <= 0) {
      // Half a file is no import: the bodies still waiting go, and the step takes back the
      // solids already added.
      for (size_t k = j + 1; k < ids.size(); ++k) BiBodyDestroy(ids[k]);
      selection.Clear(true);
      // Reverts only if the step pushed above exists and is still the latest; otherwise an earlier
      // action of the user would be undone.
      if (step != before && LatestUndoStep() == step) RevertLastUndo();
      SolidAlert("The SAT file's bodies could not all be added to the part.");
      return false;
    }
    CBiEntity(GetSolidBiId(solid)).facet();
    selection.AddBody(solid, true);
  }
  return true;
}
