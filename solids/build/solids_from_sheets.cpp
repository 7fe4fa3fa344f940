#include "solids/build/solids_from_sheets.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "document/undo_registry.h"
#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "pathdata/curves/modeller_units.h"
#include "services/alerts.h"
#include "services/progress.h"
#include "solids/bi/body_interface.h"
#include "solids/build/sheets.h"
#include "solids/build/solid_booleans.h"
#include "solids/build/solid_history.h"
#include "solids/selection/solid_list.h"
#include "solids/table/modeller_startup.h"
#include "solids/table/screen_boxes.h"
#include "solids/table/solid_info.h"
#include "solids/table/solid_table.h"
#include "solids/windows/solid_palettes.h"
#include "toolkit/items/item_real.h"

namespace {

constexpr int16_t kSheetAlerts = 27;  // 1 unknown mode, 2 no sheet listed, 3 more than one
constexpr int32_t kMakeSolidProgress = 41;
constexpr int32_t kInvertProgress = 20;
// The knit closes gaps up to twenty times the part's length tolerance.
constexpr double kKnitToleranceFactor = 20;

bool gKnitOption = false;

// The record of history kind 26: mode, the two offsets, the thickness (part units).
struct Solidify {
  int32_t mode = 0;
  double offset1 = 0, offset2 = 0, thickness = 0;
  SolidifyRecord Bytes() const {
    SolidifyRecord r{};
    std::memcpy(r.data(), &mode, 4);
    std::memcpy(r.data() + 4, &offset1, 8);
    std::memcpy(r.data() + 12, &offset2, 8);
    std::memcpy(r.data() + 20, &thickness, 8);
    return r;
  }
};

std::vector<int32_t> ListedSheets(const std::vector<int32_t>& listed) {
  std::vector<int32_t> sheets;
  for (int32_t s : listed)
    if (!IsSolidBody(s)) sheets.push_back(s);
  return sheets;
}

void EraseFromView(int32_t solid) {
  if (GetSolidOpViewHooks().drawSolid) GetSolidOpViewHooks().drawSolid(solid, 0);
}

// The result stored into the edited solid or as a new solid named like `nameSource`, recorded
// with `operand`; the new solid's number, 0 when it could not be stored (the body is then gone).
int32_t StoreResult(SolidRec record, CBiId body, int32_t nameSource, int32_t operand, const Solidify& op) {
  record.bodyId = uint64_t(body);
  int32_t solid = 0;
  if (!CommitSolidResult(record, &solid, -1, -1, -1, nullptr)) {
    solid = AddSolidNamedLike(nameSource, record);
    if (solid <= 0) {
      BiBodyDestroy(body);
      return 0;
    }
  }
  RecordSolidify(solid, operand, op.Bytes());
  return solid;
}

// The sources leave the view and become dormant with the option key, and the selection empties.
void FinishSources(const std::vector<int32_t>& sources, bool optionKey) {
  if (optionKey)
    for (int32_t s : sources) {
      EraseFromView(s);
      SetSolidStatus(s, 3);
    }
  GetSolidSelectList().Clear(false);
}

void KnitSheets(Solidify op, bool optionKey) {
  CSolidList& list = GetSolidSelectList();
  std::vector<int32_t> listed;
  list.GetSolidsInOrder(listed);
  const std::vector<int32_t> sheets = ListedSheets(listed);
  if (sheets.empty()) {
    OK_Alert(kSheetAlerts, int16_t(2));
    return;
  }
  PushUndoState(10);
  double smallest = 10000;
  int16_t targetCS = 0;
  CBiIds inputs;
  SolidHandleArray moved(8);  // the copies moved into the first sheet's CS, deleted at the end
  SolidRec last;
  for (size_t i = 0; i < sheets.size(); ++i) {
    const int32_t s = sheets[i];
    GetSolidRec(last, s);
    const CBiId body(last.bodyId);
    double tol = 0;
    GetBodyFacetTolerance(body, &tol);
    if (tol > 0) smallest = std::min(smallest, tol);
    if (i == 0) targetCS = last.cs;
    if (last.cs != targetCS) {
      const trMatrix m = *GetMatrixCSToCS(last.cs, targetCS, true);
      const CBiId copy = TransformSolidBody(nullptr, s, last.cs, m, true);
      if (copy == 0) continue;
      AppendFaceId(moved, copy);
      inputs.push_back(copy);
    } else {
      inputs.push_back(body);
    }
  }
  CBiId result{};
  {
    ProgressScope progress = ProgressScope::ByKey(kMakeSolidProgress, 1);
    CBiIds outputs;
    const double tolerance = UnitTolerance() * kKnitToleranceFactor * ModellerToFactor();
    if (BiSheetKnit(2, inputs, &outputs, !gKnitOption, 0, tolerance) > 0 && !outputs.empty())
      result = outputs[0];
  }
  if (!BiError() && result != 0) {
    SolidRec record = last;
    record.cs = targetCS;
    const int32_t solid = StoreResult(record, result, sheets.back(), list.NthSolid(0), op);
    if (solid > 0) {
      SetBodyFacetTolerance(result, smallest);
      InvalSolidBox(solid);
      for (int32_t s : listed) InvalSolidBox(s);
      FinishSources(sheets, optionKey);
    }
  }
  for (int32_t i = 0; i < moved.Count(); ++i) {
    uint64_t id = 0;
    std::memcpy(&id, moved.At(i), 8);
    BiBodyDestroy(CBiId(id));
  }
}

void SolidifyOneSheet(Solidify op, bool optionKey) {
  std::vector<int32_t> listed;
  GetSolidSelectList().GetSolidsInOrder(listed);
  const std::vector<int32_t> sheets = ListedSheets(listed);
  if (sheets.size() != 1) {
    OK_Alert(kSheetAlerts, int16_t(sheets.empty() ? 2 : 3));
    return;
  }
  PushUndoState(10);
  const int32_t sheet = sheets[0];
  SolidRec record;
  if (!GetSolidRec(record, sheet)) return;
  const CBiId body(record.bodyId);
  const double f = ModellerToFactor();
  CBiId result{};
  {
    ProgressScope progress = ProgressScope::ByKey(kMakeSolidProgress, 1);
    switch (op.mode) {
      case kSolidifyCap: result = BiSolidifyCap(body); break;
      case kSolidifyExtrude:
        op.thickness = GetItemReal(kSheetsToSolidWindow, 6);
        result = BiSolidifyExtrude(body, CBiVector(0, 0, op.thickness * f));
        break;
      default:
        op.offset1 = GetItemReal(kSheetsToSolidWindow, 9);
        op.offset2 = GetItemReal(kSheetsToSolidWindow, 12);
        result = BiSolidifyOffset(body, op.offset1 * f, -(op.offset2 * f));
        break;
    }
  }
  if (BiError() || result == 0) return;
  const int32_t solid = StoreResult(record, result, sheet, sheet, op);
  if (solid <= 0) return;
  InvalSolidBox(solid);
  InvalSolidBox(sheet);
  FinishSources({sheet}, optionKey);
}

}  // namespace

void SheetsToSolid(int32_t mode, bool optionKey) {
  Solidify op;
  op.mode = mode;
  switch (mode) {
    case kSolidifyKnit: KnitSheets(op, optionKey); return;
    case kSolidifyCap:
    case kSolidifyExtrude:
    case kSolidifyOffset: SolidifyOneSheet(op, optionKey); return;
    default: OK_Alert(kSheetAlerts, int16_t(1)); return;
  }
}

void SetKnitOption(bool on) { gKnitOption = on; }
bool GetKnitOption() { return gKnitOption; }

// One undo state for the command, opened only once a sheet is there to turn.
void InvertListedSheets() {
  std::vector<int32_t> listed;
  GetSolidSelectList().GetSolidsInOrder(listed);
  const std::vector<int32_t> sheets = ListedSheets(listed);
  if (sheets.empty()) return;
  PushUndoState(10);
  ProgressScope progress = ProgressScope::ByKey(kInvertProgress, int32_t(sheets.size()));
  for (int32_t s : sheets) {
    // The solid takes a turned copy with the old body's ids: the old body stays for the undo
    // state, which gives the solid its body back.
    const CBiId old = GetSolidBiId(s);
    const CBiId turned = BiBodyDuplicate(old);
    if (turned == 0) continue;
    if (BiBodyInvert(turned) != 0) {
      BiBodyDestroy(turned);
      continue;
    }
    SolidInfoEntry entry;
    if (const int32_t at = FindSolidInfo(old); at >= 0) CopySolidInfoEntry(entry, OpenSolidInfo().entries[size_t(at)]);
    entry.bodyId = turned;
    OpenSolidInfo().entries.push_back(std::move(entry));
    double tol = 0;
    GetBodyFacetTolerance(old, &tol);
    SetSolidBiId(s, turned);
    if (tol > 0) SetBodyFacetTolerance(turned, tol);
    InvalSolidBox(s);
  }
}
