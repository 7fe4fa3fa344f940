/*
 * Keeps the simulation module's preferences as one resource record in the part file, the defaults
 * file or both, and answers the module's numbered requests. SimPrefsCallback is the entry: codes 0
 * to 3 read or store the record through Record and StoreInto, and the rest act on playback, the
 * render display and tooltips. Reads hand out the record's own memory, not a copy.
 */
#include "plugins/simbridge/sim_prefs.h"

#include "display/geowindow/geo_repaint.h"
#include "display/playback/playback_control.h"
#include "display/playback/playback_loop.h"
#include "document/partio/part_document.h"
#include "machine/progitr/prog_itr.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "plugins/simbridge/sim_bridge.h"
#include "services/res_access.h"
#include "ui/framework/tooltips.h"

#include <cstring>

namespace {

const ResType kFcpr = FourCC("fcpr");
constexpr const char kPrefsName[] = "VozuzIVU Prefs";

// Callers take any number below 1 as no open file, so an unknown where reads as no record and
// stores nothing.
int16_t FileOf(int32_t where) {
  if (where == 1) return refnums.docRefNum;
  if (where == 2) return refnums.defaultRefNum;
  return -1;
}

// The record's handle with its data, or null; the current resource file is left as it was.
Handle Record(int32_t where) {
  if (FileOf(where) < 1) return nullptr;
  CResFileSaver saver(true);
  Handle h = where == 1 ? GetDocRes(kFcpr, 0, true) : GetDefaultRes(kFcpr, 0);
  // A resource handle can exist while its data is not in memory; its master pointer is then null
  // and the data is loaded here.
  if (h && !*h) LoadResource(h);
  return h;
}

void StoreInto(int32_t where, const void* data, int32_t length) {
  if (FileOf(where) < 1) return;
  const bool part = where == 1;
  CResFileSaver saver(true);
  Handle h = Record(where);
  if (h) {
    const bool sizeDiffers = GetHandleSize(h) != Size(length);
    if (sizeDiffers) {
      SetHandleSize(h, Size(length));
      if (GetHandleSize(h) != Size(length)) return;  // no memory: the record stays as it was
    }
    // A changed length is a change even when the shorter bytes agree.
    const bool differs = sizeDiffers || (length > 0 && std::memcmp(*h, data, size_t(length)) != 0);
    // Storing equal bytes must not mark the part as changed. The defaults record has no such exit
    // and is written again.
    if (part && !differs) return;
    if (length > 0) std::memcpy(*h, data, size_t(length));
    ChangedResCk(h);
    if (part) SetPartChanged(true);
    return;
  }
  Handle n = NewHandle(Size(length));
  if (!n) return;
  if (length > 0) std::memcpy(*n, data, size_t(length));
  if (part) {
    // The part's family adds its resources unnamed; the module's record keeps its name.
    AddDocResCk(n, kFcpr, 0, kPrefsName);
    if (IsResourceHandle(n)) setresinfo(n, 0, kPrefsName);
  } else {
    AddDefaultResCk(n, kFcpr, 0, kPrefsName);
  }
  // Once added, the handle belongs to the resource file. If the add did not take, it is still a
  // plain handle and has to be freed here.
  if (!IsResourceHandle(n)) {
    DisposeHandle(n);
    return;
  }
  ChangedResCk(n);
  if (part) SetPartChanged(true);
}

// The pointer given out leads into the handle's block, so it holds only until the record is
// resized or released.
void Answer(int32_t where, intptr_t a, intptr_t b) {
  auto** data = reinterpret_cast<void**>(a);
  auto* length = reinterpret_cast<int32_t*>(b);
  Handle h = GetSimPrefsRecord(where);
  if (data) *data = h ? static_cast<void*>(*h) : nullptr;
  if (length) *length = h ? int32_t(GetHandleSize(h)) : 0;
}

bool LengthInRange(intptr_t length) { return length >= 0 && length <= kMaxSimPrefsLength; }

void StopPlayback() {
  SetPlaying(false);
  ResetRenderState();
}

}  // namespace

Handle GetSimPrefsRecord(int32_t where) { return Record(where); }

// The flags are bits: 3 stores the same bytes in both the part and the defaults.
void StoreSimPrefsRecord(int32_t flags, const void* data, int32_t length) {
  if (!data || !LengthInRange(length)) return;
  if (flags & 1) StoreInto(1, data, length);
  if (flags & 2) StoreInto(2, data, length);
}

int32_t SimPrefsCallback(int32_t code, intptr_t a, intptr_t b) {
  switch (code) {
    case 0: {
      auto** data = reinterpret_cast<void**>(a);
      auto* length = reinterpret_cast<int32_t*>(b);
      // The caller's data seeds a part that has no record yet; an existing record wins. Answer
      // then overwrites both arguments with the stored record, or with null and 0 when there is
      // none.
      if (!GetSimPrefsRecord(1) && data && *data && length && *length > 0)
        StoreSimPrefsRecord(1, *data, *length);
      Answer(1, a, b);
      return 0;
    }
    case 1:
    case 3:
      // Here b is the length itself, not a pointer to it as in codes 0 and 2.
      if (a && LengthInRange(b)) StoreSimPrefsRecord(code == 1 ? 1 : 2, reinterpret_cast<const void*>(a), int32_t(b));
      return 0;
    case 2:
      Answer(2, a, b);
      return 0;
    case 4:
      if (a & 1) RestartRenderDisplay(true);
      if (a & 2) SetRenderCurrent(false, -1, false);
      return 0;
    case 5:
      SetRenderCurrent(false, -1, false);
      StopPlayback();
      ClearStepCount();
      return 0;
    case 6:
      StopPlayback();
      return 0;
    case 7:
      if (const auto hide = GetSimBridgeHooks().hideBalloonHelp) hide();
      CloseTooltip();
      return 0;
    case 8:
      if (a == 0) {
        if (auto* out = reinterpret_cast<int32_t*>(b)) *out = GetRenderState().renderMode ? 1 : 0;
      } else if (a == 1) {
        // The new object passes to the caller; nothing here keeps it or deletes it.
        if (auto** out = reinterpret_cast<ProgItr**>(b)) *out = new ProgItr();
      }
      return 0;
    default:
      return 0;
  }
}
