// The viewport manager's sets through the internal interface: whole set and viewport records,
// sets found by their UUIDs, the active set, the lock and the manager dialog.
#include "plugins/internal/qvi.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "display/viewports/viewport_manager.h"
#include "display/viewports/viewport_records.h"
#include "plugins/internal/qvi_framing.h"
#include "plugins/simbridge/sim_bridge.h"

namespace {

// Bits of the command word that a caller puts into a record; they combine, so 0xA rebuilds the
// layout and refreshes the windows. SetSetRecord acts on them only for the active set. The getters
// that capture the live view look at 0x1000 alone.
constexpr int32_t kRebuildLayout = 0x2;
constexpr int32_t kShowByFlags = 0x4;
constexpr int32_t kRefreshWindows = 0x8;
constexpr int32_t kSelectFlagged = 0x10;
constexpr int32_t kNoCaptureNoNotice = 0x1000;

constexpr size_t kCommandOffset = 8;
// Counts the terminating zero, so a UUID has at most 63 characters.
constexpr size_t kUuidMax = 64;

// The command word of a record as the caller wrote it (records are packed: read by copy).
int32_t CommandWord(const void* record) {
  int32_t word;
  std::memcpy(&word, static_cast<const uint8_t*>(record) + kCommandOffset, sizeof word);
  return word;
}
template <typename Rec>
void ClearCommandWord(Rec* rec) {
  // The command is an order for one call, not part of the state, so it is cleared in records that
  // are stored or handed out.
  rec->zero8 = 0;
}

// A set number of the interface: -1 the active one, 0 to 3; -1 for any other.
int32_t SetIndex(int32_t index) {
  // The result is a real set number or -1, never the "active" marker: with set 2 active, -1 gives
  // 2, while 4 gives -1 and the callers refuse.
  if (index == -1) return *gViewportManager.GetCurrentSetIndexRef();
  return index >= 0 && index <= 3 ? index : -1;
}

// The fixed UUID of a built-in set, compared whole and case-sensitively.
int32_t UUIDToSetIndex(const char* uuid) {
  if (uuid == nullptr) return -1;
  for (int32_t i = 0; i < 4; ++i)
    if (std::strcmp(uuid, kBuiltInViewSetIds[i]) == 0) return i;
  return -1;
}

// The live view goes into the viewport on screen; then every other set, current or initial,
// that carries the active set's UUID gets the active set's record.
void CaptureActiveSet() {
  ViewportSetRec* active = gViewportManager.GetSet(-1);
  // The live view is saved before the commit, so the copies made from the active set include it.
  if (gViewportManager.IsEnabled()) gViewportManager.SaveViewportState(active->currentViewport);
  gViewportManager.CommitCurrentSet();
}

void UpdateManagerDialog() { CallViewSetModule(8198, 4, nullptr); }

bool SetCarriesUUID(int32_t set, const char* uuid) {
  char id[kUuidMax];
  gViewportManager.GetSetUid(set, id);
  return std::strcmp(id, uuid) == 0;
}

int32_t GetSetRecord(int32_t index, void* out, bool initial) {
  const int32_t set = SetIndex(index);
  if (set < 0) return qvi::kRefused;
  // Works on a copy so that clearing the command word leaves the stored record alone. out must
  // hold a whole ViewportSetRec.
  ViewportSetRec copy = initial ? *gViewportManager.GetBuiltInSet(set) : *gViewportManager.GetSet(set);
  ClearCommandWord(&copy);
  std::memcpy(out, &copy, sizeof copy);
  return qvi::kOk;
}

// The last of viewports 0 to 31 whose current flag is set, else 0.
int32_t FlaggedViewport(const ViewportSetRec& set) {
  int32_t found = 0;
  for (int32_t i = 0; i < kViewportCount; ++i)
    if (set.viewports[i].drawTarget != 0) found = i;
  return found;
}

int32_t SetSetRecord(int32_t index, const void* record) {
  const int32_t set = SetIndex(index);
  if (set < 0) return qvi::kRefused;
  // Taken from the caller's record, because the stored copy loses its command word below.
  const int32_t command = CommandWord(record);
  ViewportSetRec* target = gViewportManager.GetSet(set);
  std::memcpy(target, record, sizeof *target);
  ClearCommandWord(target);
  // A set that is not active is only stored: its command bits have no effect and no notice goes
  // out.
  if (set != *gViewportManager.GetCurrentSetIndexRef()) return qvi::kOk;
  // The order matters: the layout first, then which viewports show, then their windows, and the
  // current viewport last, once its window exists.
  if (command & kRebuildLayout) gViewportManager.RebuildLayout();
  if (command & kShowByFlags) {
    gViewportManager.SetLayout(target->layout, true);
    gViewportManager.ShowPopupViews(false, false);
  }
  if (command & kRefreshWindows) InvalAllWindows(true, true);
  if (command & kSelectFlagged) gViewportManager.SelectViewport(FlaggedViewport(*target), true);
  // The bit holds back the notice only; the manager dialog is updated either way.
  if (!(command & kNoCaptureNoNotice)) SimViewportsChanged();
  UpdateManagerDialog();
  return qvi::kOk;
}

int32_t SetInitialRecord(int32_t index, const void* record) {
  const int32_t set = SetIndex(index);
  if (set < 0) return qvi::kRefused;
  ViewportSetRec* target = gViewportManager.GetBuiltInSet(set);
  std::memcpy(target, record, sizeof *target);
  ClearCommandWord(target);
  return qvi::kOk;
}

int32_t SetViewportRecord(const void* record) {
  int32_t n;
  // The viewport number comes from the record itself and is checked before anything is written.
  // The index given to qvi_SetMultiViewportAttributeData plays no part for single viewports.
  std::memcpy(&n, static_cast<const uint8_t*>(record) + offsetof(ViewportRec, viewportIndex), sizeof n);
  if (n < 0 || n >= kViewportRecCount) return qvi::kRefused;
  ViewportRec& stored = gViewportManager.GetSet(-1)->viewports[n];
  ViewportRec incoming;
  std::memcpy(&incoming, record, sizeof incoming);
  // Cleared before the comparison, so that a command word alone does not make an equal record look
  // changed.
  ClearCommandWord(&incoming);
  // Must be worked out before stored is overwritten, or the two would always be equal.
  const bool changed = std::memcmp(&incoming, &stored, sizeof incoming) != 0;
  stored = incoming;
  // A viewport with its flag set is restored even when the record did not change; only the notice
  // depends on a change.
  if (stored.drawTarget != 0) gViewportManager.RestoreViewportState(n, false);
  if (changed) SimViewportsChanged();
  return qvi::kOk;
}

}  // namespace

extern "C" {

int32_t qvi_GetMultiViewportAttributeData(int32_t what, int32_t index, void* record) {
  if (record == nullptr) return qvi::kRefused;
  switch (what) {
    case 0: {
      if (index < 0 || index >= kViewportRecCount) return qvi::kRefused;
      ViewportRec copy = gViewportManager.GetSet(-1)->viewports[index];
      // The number is stamped in because SetViewportRecord reads it from there when the record is
      // handed back.
      copy.viewportIndex = index;
      ClearCommandWord(&copy);
      std::memcpy(record, &copy, sizeof copy);
      return qvi::kOk;
    }
    case 1:
      if (SetIndex(index) < 0) return qvi::kRefused;
      // The output buffer is also input here: the caller must set its command word before the
      // call. The index is checked first, so a refused request captures nothing.
      if (!(CommandWord(record) & kNoCaptureNoNotice)) CaptureActiveSet();
      return GetSetRecord(index, record, false);
    case 2:
      // The initial record is read without a capture, and the buffer's command word is not looked
      // at.
      return GetSetRecord(index, record, true);
    default:
      return qvi::kRefused;
  }
}

int32_t qvi_SetMultiViewportAttributeData(int32_t what, int32_t index, const void* record) {
  if (record == nullptr) return qvi::kRefused;
  switch (what) {
    case 0: return SetViewportRecord(record);
    case 1: return SetSetRecord(index, record);
    case 2: return SetInitialRecord(index, record);
    default: return qvi::kRefused;
  }
}

int32_t qvi_GetCurrentMultiViewportSetDataFromUUID(const char* uuid, void* out) {
  if (uuid == nullptr || out == nullptr) return qvi::kRefused;
  // Read before GetSetRecord overwrites the buffer.
  const bool capture = !(CommandWord(out) & kNoCaptureNoNotice);
  for (int32_t set = 0; set < 4; ++set) {
    if (!SetCarriesUUID(set, uuid)) continue;
    if (capture) CaptureActiveSet();
    const ViewportSetRec* current = gViewportManager.GetSet(set);
    // Compared again in the record itself, since the capture may have rewritten the set. On a
    // mismatch the search goes on with the next set.
    if (strncmp(current->identifier, uuid, sizeof current->identifier) == 0) return GetSetRecord(set, out, false);
  }
  // When no current set matches, a built-in UUID still yields that set's initial record.
  const int32_t fixed = UUIDToSetIndex(uuid);
  if (fixed < 0) return qvi::kRefused;
  return GetSetRecord(fixed, out, true);
}

int32_t qvi_SetCurrentMultiViewportSetDataFromUUID(const char* uuid, const void* record) {
  if (uuid == nullptr || record == nullptr) return qvi::kRefused;
  int32_t result = qvi::kRefused;
  // Does not stop at the first match: sets that share the UUID all receive the record.
  for (int32_t set = 0; set < 4; ++set)
    if (SetCarriesUUID(set, uuid)) result = SetSetRecord(set, record);
  const int32_t fixed = UUIDToSetIndex(uuid);
  // A built-in UUID also replaces the initial record, so one call can change both the current and
  // the initial set. The result is that of the last write, and refusal means that nothing matched.
  if (fixed >= 0) result = SetInitialRecord(fixed, record);
  return result;
}

int32_t qvi_GetActiveMultiViewportSet(int32_t* out) {
  if (out == nullptr) return qvi::kRefused;
  *out = *gViewportManager.GetCurrentSetIndexRef();
  return qvi::kOk;
}

int32_t qvi_SetActiveMultiViewportSet(int32_t set) {
  // Unlike SetIndex, -1 is refused here, since choosing the active set anew has no meaning.
  if (set < 0 || set > 3) return qvi::kRefused;
  gViewportManager.SelectSet(set);
  return qvi::kOk;
}

int32_t qvi_GetMultiViewportCount(void) { return 31; }

int32_t qvi_GetMultiViewportSetUUID(int32_t set, char* out) {
  const int32_t n = SetIndex(set);
  if (n < 0 || out == nullptr) return qvi::kRefused;
  char id[kUuidMax];
  gViewportManager.GetSetUid(n, id);
  return qvi::CopyTextUpTo(id, out, kUuidMax);
}

int32_t qvi_SetMultiViewportSetUUID(int32_t set, const char* uuid) {
  const int32_t n = SetIndex(set);
  // strnlen stops after 64 characters, so a text without a terminating zero is refused rather than
  // read further.
  if (n < 0 || uuid == nullptr || strnlen(uuid, kUuidMax) >= kUuidMax) return qvi::kRefused;
  gViewportManager.SetSetUid(n, uuid);
  return qvi::kOk;
}

int32_t qvi_GetMultiViewportAttributeSetLock(uint8_t* out) {
  if (out == nullptr) return qvi::kRefused;
  *out = gViewportManager.IsLocked() ? 1 : 0;
  return qvi::kOk;
}

int32_t qvi_SetMultiViewportAttributeSetLock(int32_t flag) {
  // Any nonzero flag locks, while the getter answers exactly 0 or 1.
  gViewportManager.SetLock(flag != 0);
  return qvi::kOk;
}

int32_t qvi_SetMultiViewportManagerDialogState(void) {
  UpdateManagerDialog();
  return qvi::kOk;
}

}  // extern "C"
