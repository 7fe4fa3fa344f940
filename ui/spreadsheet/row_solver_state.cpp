/*
 * Holds the state that the row solver and the construction tools pass between them. A step fills
 * the one input record, a tool reads a copy of it through SpreadSheetLink and reports its status
 * and solution count back the same way, and finished entities are handed on through the rings. The
 * link has to be installed before the tools can reach the sheet. ResetSolverState leaves the rings
 * and the pick continuation alone.
 */
#include "ui/spreadsheet/row_solver_state.h"

#include "geometry/entity_access.h"
#include "geometry/joins.h"
#include "toolkit/items/list_items.h"
#include "ui/spreadsheet/row_entry.h"
#include "ui/spreadsheet/row_links.h"
#include "ui/spreadsheet/spread_cells.h"
#include "ui/spreadsheet/spread_memo.h"
#include "ui/spreadsheet/spread_rows.h"

#include <array>

namespace {

SpreadSolveInput gInput;

// head names the newest entry, and a fourth push overwrites the oldest. From the initial head of 0
// the first push lands in slot 1.
struct Ring {
  std::array<GeoRef, 3> slots{kNoGeoRef, kNoGeoRef, kNoGeoRef};
  uint16_t head = 0;
  void Push(const GeoRef& ref) {
    head = uint16_t((head + 1) % 3);
    slots[head] = ref;
  }
  GeoRef Read(int16_t i) const {
    int m = i % 3;
    // The remainder of a negative number is negative in C++: with head 0, the entry before it is
    // index -1, which becomes slot 2.
    if (m < 0) m += 3;
    return slots[size_t(m)];
  }
};
std::array<Ring, 3> gRings;

int16_t gStatus = 0;
int16_t gStatusRow = 0;
int16_t gSolutionCount = 0;
int16_t gSolvingRow = -1;
void (*gPickContinuation)() = nullptr;

Ring* RingOf(int32_t type) {
  return type >= kGeoPoint && type <= kGeoCircle ? &gRings[size_t(type)] : nullptr;
}

// The sheet as the constructions see it.
class SpreadSheetLink : public SheetLink {
 public:
  bool GetSheetInput(SheetInput& out) override {
    out = gInput;
    return true;
  }
  double GetSheetZ() override { return GetSpreadZ(); }
  void SetSheetZ(double z) override { SetSpreadZ(z); }
  void SetSheetResult(int16_t code) override { LatchSolveStatus(code); }
  void SetSheetSolutionCount(int32_t count) override { SetSolutionCount(count); }
  void AdvanceSheetRow() override {
    if (gPickContinuation) gPickContinuation();
  }
  int16_t GetSheetAnchorRow() override { return AnchorBeforeSolvingRow(); }
};

}  // namespace

SpreadSolveInput& SpreadInput() { return gInput; }
void GetSpreadSolveInput(SpreadSolveInput& out) { out = gInput; }

void PushRecentPoint(const GeoRef& ref) { gRings[kGeoPoint].Push(ref); }
void PushRecentLine(const GeoRef& ref) { gRings[kGeoLine].Push(ref); }
void PushRecentCircle(const GeoRef& ref) { gRings[kGeoCircle].Push(ref); }
GeoRef RecentPoint(int16_t i) { return gRings[kGeoPoint].Read(i); }
GeoRef RecentLine(int16_t i) { return gRings[kGeoLine].Read(i); }
GeoRef RecentCircle(int16_t i) { return gRings[kGeoCircle].Read(i); }

void ReserveRecent(int32_t type) {
  // The prediction holds only if no other entity of this type is created before the tool runs.
  if (Ring* r = RingOf(type)) r->Push(MakeGeoRef(GetFirstFreeGeoSlot(type), type));
}

void PopRecentCircle() {
  Ring& r = gRings[kGeoCircle];
  // Only the head steps back; the slot keeps its reference until a later push overwrites it.
  r.head = r.head == 0 ? 2 : uint16_t(r.head - 1);
}

void ResetRecentRings() {
  // The references stay in the slots, so a read after a reset can still return an older entity.
  for (Ring& r : gRings) r.head = 0;
}

uint16_t GetRecentHead(int32_t type) {
  const Ring* r = RingOf(type);
  return r ? r->head : 0xFFFF;
}

void SetRecentHead(uint16_t value, int32_t type) {
  if (Ring* r = RingOf(type)) r->head = uint16_t(value % 3);
}

int16_t LatchSolveStatus(int32_t code) {
  // A failure survives later successes: after -3198, a count of 2 leaves -3198 in place, and only
  // a code of 0 or below or an explicit clear replaces it.
  if (code <= 0) gStatus = int16_t(code < -32768 ? -32768 : code);
  return gStatus;
}
void ClearSolveStatus() { gStatus = 0; }
bool HasSolveStatus() { return gStatus != 0; }
int16_t GetSolveStatus() { return gStatus; }
void SetSolveStatusRow(int16_t row) {
  if (row >= 0) gStatusRow = row;
}
int16_t GetSolveStatusRow() { return gStatusRow; }
int16_t SpreadStatusTipRow(int16_t status, int16_t failingRow) {
  switch (status) {
    case kSheetChamferTooSmall:
    case kSheetFilletTooSmall:
    case kSheetNoFilletFits:
    case kSheetChamferOutside: return gStatusRow;
    default: return failingRow;
  }
}
void SetSolutionCount(int32_t count) {
  gSolutionCount = int16_t(count > 32767 ? 32767 : count < -32768 ? -32768 : count);
}
int16_t GetSolutionCount() { return gSolutionCount; }
void SetSolvingRow(int16_t row) { gSolvingRow = row; }
int16_t GetSolvingRow() { return gSolvingRow; }

void ResetSolverState() {
  gStatus = 0;
  gStatusRow = 0;
  gSolutionCount = 0;
  gSolvingRow = -1;
  gInput = SpreadSolveInput{};
}

void InstallSpreadSheetLink() {
  static SpreadSheetLink link;
  SetSheetLink(&link);
}

void SetSheetPickContinuation(void (*proc)()) { gPickContinuation = proc; }

void SetSpreadRowEntity(const GeoRef& ref, int16_t row) {
  if (row < 0 || row >= GetSpreadRowCount()) return;
  Str255 label;
  FormatGeoRefText(label, ref);
  char text[256];
  // The label is a Pascal string with its length in byte 0. At most 255 characters plus the
  // terminator just fill text.
  const size_t n = label[0];
  for (size_t i = 0; i < n; ++i) text[i] = char(label[i + 1]);
  text[n] = 0;
  SetSpreadCellText(row, 0, text);
  // The highlight goes; the cell last recorded stays the sheet's current cell, where the row
  // entry goes on.
  TKListDeselectAll(kSpreadWindow, kSpreadList);
  WriteSpreadMemo(ref, row);
  if (GetSpreadRowFeatRef(row) == kNoGeoRef) SetSpreadRowFeatRef(row, ref);
  else LinkRowToPrevious(row);
}

bool IsCornerRow(int16_t row) {
  const int32_t t = GetSpreadRowType(row);
  return t == eSprCham || t == eSprFillet;
}

int16_t PrevSolidRow(int16_t row) {
  // The caller guarantees a row of another type; the walk is bounded all the same, so that a sheet
  // of corner rows alone cannot hang the solver.
  int16_t r = row;
  // A negative result means that no earlier row exists; if the bound runs out, the row returned is
  // itself a corner row.
  for (int16_t n = GetSpreadRowCount(); n > 0; --n) {
    r = PrevShapeRow(r);
    if (r < 0 || !IsCornerRow(r)) return r;
  }
  return r;
}

int16_t DeleteConstructionAid(const GeoRef& ref) {
  if (!IsValidGeo(ref)) return 0;
  DeleteGeo(ref, DrawUnlessSheetActive(), false, false);
  return 0;
}
