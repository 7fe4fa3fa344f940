/*
 * Extends a version list held in a resource of the current file, growing its handle in place or
 * adding a new resource. RecordPartVersion switches to the given file, then asks IsLastPartVersion
 * before it appends. Lookups go through Get1Resource, so other open files are not searched.
 */
#include "document/part_version_history.h"

#include "platform/memory.h"
#include "platform/resources.h"
#include "services/res_access.h"

namespace {

constexpr ResType kPartVersionType = FourCC("pVER");
constexpr int16_t kPartVersionId = 0;

// Lowest byte first whatever the host order: 447 (0x1BF) is stored as BF 01 00 00.
void PutLE32(char* p, int32_t v) {
  const uint32_t u = uint32_t(v);
  for (int i = 0; i < 4; ++i) p[i] = char(uint8_t(u >> (8 * i)));
}

int32_t GetLE32(const char* p) {
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= uint32_t(uint8_t(p[i])) << (8 * i);
  return int32_t(u);
}

Handle HistoryResource() {
  CResLoadSaver load(true);
  return Get1Resource(kPartVersionType, kPartVersionId);
}

}  // namespace

bool IsLastPartVersion(int32_t version) {
  Handle h = HistoryResource();
  if (!h || !*h) return false;
  const Size entries = GetHandleSize(h) / 4;
  // The entry count is tested first because zero entries would put the read 4 bytes before the
  // data.
  return entries >= 1 && GetLE32(*h + (entries - 1) * 4) == version;
}

OSErr AppendPartVersionRes(int32_t version) {
  Handle h = HistoryResource();
  if (h && *h) {
    // Whole entries only: 10 bytes give 2 entries, the handle becomes 12 bytes and the new version
    // goes in at offset 8.
    const Size entries = GetHandleSize(h) / 4;
    SetHandleSize(h, (entries + 1) * 4);
    if (OSErr err = MemError(); err != noErr) return err;
    PutLE32(*h + entries * 4, version);
    ChangedResource(h);
    return ResError();
  }
  Handle fresh = NewHandle(4);
  if (!fresh) return memFullErr;
  PutLE32(*fresh, version);
  if (h) {
    // An empty resource has no entry: its replacement holds the first one.
    RemoveResource(h);
    // Disposed only once the resource map has let go of it.
    DisposeHandle(h);
  }
  addresource(fresh, kPartVersionType, kPartVersionId, "");
  if (OSErr err = ResError(); err != noErr) {
    DisposeHandle(fresh);
    return err;
  }
  ChangedResource(fresh);
  return ResError();
}

OSErr RecordPartVersion(int32_t version, int16_t resFile) {
  CResFileSaver saver(resFile, true);
  if (saver.state() != 0 || resFile <= 0 || CurResFile() != resFile) return resFNotFound;
  if (IsLastPartVersion(version)) return noErr;
  return AppendPartVersionRes(version);
}
