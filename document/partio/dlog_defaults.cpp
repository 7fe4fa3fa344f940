/*
 * Copies a dialog's block of values to and from a resource in one of the settings files. Load and
 * Save first turn the file choice into a reference number and the part's units into a resource
 * type, so the same object can reach another record after a unit change. Load makes a missing
 * record while Save only fills an existing one, so a Load has to come first. Saved records are
 * handed to the defaults store, which gives them their change mark later.
 */
#include "document/partio/dlog_defaults.h"

#include "document/partio/defaults_store.h"
#include "geometry/plane_geom.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "services/res_access.h"

#include <algorithm>
#include <cstring>

namespace {

int16_t FileRef(DlogDefaults::File file) {
  switch (file) {
    case DlogDefaults::File::kDefaults: return refnums.defaultRefNum;
    case DlogDefaults::File::kPrefs: return refnums.prefsRefNum;
    case DlogDefaults::File::kUserDefaults: return refnums.userDefaultsRefNum;
    default: return -1;
  }
}

}  // namespace

DlogDefaults::DlogDefaults(int16_t id)
    : id_(id), forceInchType_(false), inchType_(FourCC("EngV")), metricType_(FourCC("MetV")),
      file_(File::kDefaults) {}

DlogDefaults::DlogDefaults(int16_t id, ResType type)
    : id_(id), forceInchType_(true), inchType_(type), metricType_(type), file_(File::kDefaults) {}

// With both types equal the units no longer matter to CurrentType; leaving the flag off only makes
// Delete go through both type fields.
DlogDefaults::DlogDefaults(int16_t id, ResType type, File file)
    : id_(id), forceInchType_(false), inchType_(type), metricType_(type), file_(file) {}

DlogDefaults::DlogDefaults(int16_t id, ResType inchType, ResType metricType)
    : id_(id), forceInchType_(false), inchType_(inchType), metricType_(metricType),
      file_(File::kDefaults) {}

ResType DlogDefaults::CurrentType() const {
  return forceInchType_ || PartUnitsInches() ? inchType_ : metricType_;
}

Handle DlogDefaults::Find() const {
  // The families alert when their file is not open: a record of a file that is not there
  // finds nothing, quietly.
  if (FileRef(file_) < 1) return nullptr;
  switch (file_) {
    case File::kDefaults: return GetDefaultRes(CurrentType(), id_);
    case File::kPrefs: return GetPrefsRes(CurrentType(), id_);
    case File::kUserDefaults: return GetUserDefaultsRes(CurrentType(), id_);
    default: return nullptr;
  }
}

int32_t DlogDefaults::Load(void* buffer, size_t length) const {
  if (!buffer || FileRef(file_) < 1) return 0;
  if (Handle h = Find(); h && *h) {
    // A record of an older dialog with fewer values leaves the caller's built-in ones after it.
    const size_t stored = size_t(std::max<Size>(GetHandleSize(h), 0));
    HLock(h);
    std::memcpy(buffer, *h, std::min(stored, length));
    HUnlock(h);
    return 0;
  }
  Handle made = NewHandle(Size(length));
  if (!made) return memFullErr;
  HNoPurge(made);
  std::memcpy(*made, buffer, length);
  const ResType type = CurrentType();
  // A record of one type compares equal to inchType_ in any part, so it is named "Defaults.Eng"
  // even in metric work.
  const char* name = type == inchType_ ? "Defaults.Eng" : "Defaults.Met";
  switch (file_) {
    case File::kDefaults: AddDefaultResCk(made, type, id_, name); break;
    case File::kPrefs: AddPrefsResCk(made, type, id_, name); break;
    case File::kUserDefaults: AddUserDefaultsResCk(made, type, id_, name); break;
    default: break;
  }
  return ResError();
}

int32_t DlogDefaults::Save(const void* buffer, size_t length) const {
  Handle h = Find();
  if (!h || !*h || !buffer) return 0;
  // The change mark is deferred, so the block must not be purged before the flush, or the values
  // just stored would be lost.
  HNoPurge(h);
  const size_t size = size_t(std::max<Size>(GetHandleSize(h), 0));
  HLock(h);
  std::memcpy(*h, buffer, std::min(size, length));
  HUnlock(h);
  // The store keeps one slot per id, whatever the type: saving 'EngV' 12 and then, after a unit
  // change, 'MetV' 12 makes it mark the first handle at once.
  MarkDlogDefaultsChanged(id_, h);
  return 0;
}

bool DlogDefaults::Exists() const { return Find() != nullptr; }

void DlogDefaults::Delete() const {
  const int16_t file = FileRef(file_);
  if (file < 1) return;
  DeleteResFromFile(file, inchType_, id_, false);
  if (!forceInchType_) DeleteResFromFile(file, metricType_, id_, false);
}

int32_t LoadDlogDefaults(int16_t id, void* buffer, size_t length) {
  return DlogDefaults(id).Load(buffer, length);
}

int16_t LoadAutoTracePace() {
  int16_t ticks = 0;
  DlogDefaults(kAutoTracePrefsWindow, FourCC("EngD")).Load(&ticks, sizeof ticks);
  return ticks;
}

void SaveAutoTracePace(int16_t ticks) {
  const DlogDefaults record(kAutoTracePrefsWindow, FourCC("EngD"));
  // Save does nothing without a record, so Load first makes one of two bytes; its zero is then
  // overwritten by the real pace.
  if (!record.Exists()) {
    int16_t none = 0;
    record.Load(&none, sizeof none);
  }
  record.Save(&ticks, sizeof ticks);
}
