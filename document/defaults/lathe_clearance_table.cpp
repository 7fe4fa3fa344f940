/*
 * Reads and writes the open part's lathe clearance values. Every entry point that needs the table
 * goes through LoadLatheClearance, which fetches the resource again or makes a new one, so no
 * caller has to keep a handle. ApplyLatheClearance copies one column into a process record and
 * fills unset cells from stock, part offset or drill size; SaveLatheClearanceDefaults goes the
 * other way. Which windows are open decides whether row 2 takes part and whether a save is marked
 * as a change.
 */
#include "document/defaults/lathe_clearance_table.h"

#include "document/defaults/process_sections.h"
#include "document/op_info.h"
#include "document/opcreate/creation_state.h"
#include "document/partio/defaults_store.h"
#include "document/processes.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "platform/window_slots.h"
#include "services/log.h"
#include "services/res_access.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace {

const ResType kLCLR = FourCC("LCLR");
Handle gTable = nullptr;

constexpr int16_t kContourClearanceWindow = 68;
constexpr int16_t kRoughWindow = 69;

// The table's reals, little-endian whatever the host.
double ReadLE(const uint8_t* p) {
  // Goes from byte 7 down to byte 0, so p[0] ends up as the lowest eight bits on any host.
  uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | p[i];
  return std::bit_cast<double>(bits);
}
void WriteLE(uint8_t* p, double v) {
  uint64_t bits = std::bit_cast<uint64_t>(v);
  for (int i = 0; i < 8; ++i, bits >>= 8) p[i] = uint8_t(bits & 0xFF);
}
// Rows are stored one after another, five reals each: row 2, type 4 lies at byte 8 * (5 * 2 + 4) =
// 112, the last real of the 120 bytes. Neither Cell nor SetCell checks its indexes, so the type
// must have passed ClearanceType first.
double Cell(Handle h, int row, int32_t type) {
  return ReadLE(reinterpret_cast<const uint8_t*>(*h) + 8 * (5 * row + type));
}
void SetCell(Handle h, int row, int32_t type, double v) {
  WriteLE(reinterpret_cast<uint8_t*>(*h) + 8 * (5 * row + type), v);
}

// -1000000.0 is what a new table holds; any larger magnitude counts as not set too.
bool IsSet(double v) { return std::isfinite(v) && std::fabs(v) < 1000000.0; }
bool WindowOpen(int16_t n) { return SlotWindow(n) != nullptr; }
bool ClearancePageShown() {
  const ProcessDefaultsHooks& h = GetProcessDefaultsHooks();
  return h.clearancePageShown && h.clearancePageShown(GetCurrentProcess());
}

// The clearance type of a record, or -1 (logged) outside the table's five columns.
int32_t ClearanceType(const trOpInfo& info, const char* what) {
  const int32_t t = info.get(OpInfoCommon::kInsideOutside);
  if (t >= 0 && t <= 4) return t;
  KvLogInfo("Lathe clearance: clearance type %d is outside 0 to 4; nothing is %s", int(t), what);
  return -1;
}

}  // namespace

Handle LoadLatheClearance() {
  if (refnums.docRefNum <= 0) {
    gTable = nullptr;
    return nullptr;
  }
  Handle h = GetDocRes(kLCLR, 0, true);
  if (h && (!*h || GetHandleSize(h) != kLatheClearanceTableSize)) {
    KvLogInfo("Lathe clearance: the part's table holds %ld bytes, not %d; it is made anew",
              long(*h ? GetHandleSize(h) : 0), int(kLatheClearanceTableSize));
    // The old resource has to go before the new table is added under the same type and id 0.
    RemoveResHandle(h, false);
    h = nullptr;
  }
  if (!h) {
    h = NewHandle(kLatheClearanceTableSize);
    if (!h) return gTable = nullptr;
    for (int i = 0; i < 15; ++i) WriteLE(reinterpret_cast<uint8_t*>(*h) + 8 * i, kLatheClearanceUnset);
    AddDocRes(h, kLCLR, 0, "CAM Lathe Clearance");
    // If the add did not take, the handle still belongs to this code and is disposed here. Once it
    // is a resource it belongs to the part and must not be disposed.
    if (!IsResourceHandle(h)) {
      DisposeHandle(h);
      return gTable = nullptr;
    }
  }
  HNoPurge(h);
  return gTable = h;
}

void ForgetLatheClearance() { gTable = nullptr; }

void InstallLatheClearanceForgetting() {
  // Takes the hooks already installed and changes one entry, so the others survive.
  DefaultsStoreHooks hooks = GetDefaultsStoreHooks();
  hooks.forgetLatheClearance = ForgetLatheClearance;
  SetDefaultsStoreHooks(hooks);
}

int16_t GetOpenLatheClearanceWindow() {
  // The module's page takes precedence over the numbered windows, which are tried in ascending
  // order.
  if (ClearancePageShown()) return kContourClearanceWindow;
  for (int16_t n : {int16_t(69), int16_t(70), int16_t(71)})
    if (WindowOpen(n)) return n;
  return 374;
}

void ApplyLatheClearance(trOpInfo& info) {
  GetOpenLatheClearanceWindow();
  Handle table = LoadLatheClearance();
  const int32_t t = ClearanceType(info, "read from the table");
  if (!table || t < 0) return;
  const bool rough = WindowOpen(kRoughWindow);
  double d = Cell(table, 0, t), e = Cell(table, 1, t);
  // Row 2 matters only while window 69 is open. Otherwise a stays 0, which counts as set, and is
  // never written to the record.
  double a = rough ? Cell(table, 2, t) : 0;
  const ProcessDefaultsHooks& h = GetProcessDefaultsHooks();
  const auto offset = [&h](int32_t axis) { return h.partOffset ? h.partOffset(axis) : 0.0; };
  double minX = 0, minZ = 0, maxZ = 0;
  if (!(h.stockBox && h.stockBox(&minX, &minZ, &maxZ))) minX = minZ = 0;
  double fromOffset = 0, fromStock = 0;
  switch (t) {
    case 0:
      fromOffset = offset(0);
      fromStock = minX;
      break;
    case 1:
    case 2: fromOffset = fromStock = GetLargestDrillRadius(); break;
    default:
      fromOffset = offset(2);
      fromStock = minZ;
      break;
  }
  // Each value falls back on its own. With type 0, row 0 at -1000000.0 and row 1 at 2.5, +49 gets
  // the part offset X and +57 gets 2.5.
  if (!IsSet(d)) d = fromOffset;
  if (!IsSet(e)) e = fromOffset;
  if (!IsSet(a)) a = fromStock;
  info.set(OpInfoCommon::kClearance0, d);
  info.set(OpInfoCommon::kClearance1, e);
  if (rough) info.set(OpInfoField<double>{475}, a);
}

int32_t SaveLatheClearanceDefaults(const trOpInfo& info) {
  // The type is checked before the table is loaded, so a bad type neither creates nor changes a
  // table.
  const int32_t t = ClearanceType(info, "stored");
  if (t < 0) return 0;
  Handle table = LoadLatheClearance();
  if (!table) return 0;
  SetCell(table, 0, t, info.get(OpInfoCommon::kClearance0));
  SetCell(table, 1, t, info.get(OpInfoCommon::kClearance1));
  // The cells above are already changed in memory at this point; only the mark depends on an open
  // window or page.
  if (WindowOpen(kRoughWindow)) {
    SetCell(table, 2, t, info.get(OpInfoField<double>{475}));
    MarkProcessDefaultsChanged(kLatheClearanceSection, table);
  } else if (ClearancePageShown()) {
    MarkProcessDefaultsChanged(kLatheClearanceSection, table);
  }
  return 1;
}

void MarkLatheClearanceChanged() {
  if (Handle table = LoadLatheClearance()) MarkProcessDefaultsChanged(kLatheClearanceSection, table);
}
