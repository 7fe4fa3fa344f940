#include "document/partio/process_defaults.h"

#include <cstring>

#include "document/op_info.h"
#include "document/partio/defaults_store.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "services/log.h"
#include "services/res_access.h"

namespace {

constexpr int32_t kPatternSubBlock = 3336;  // the surfacing pattern's bytes in the record

int32_t GetI32(const trOpInfo& info, int32_t at) {
  int32_t v;
  std::memcpy(&v, info.bytes + at, sizeof v);
  return v;
}
void PutI32(trOpInfo& info, int32_t at, int32_t v) { std::memcpy(info.bytes + at, &v, sizeof v); }

// Copies the section's record (at most `size` bytes, and never past the record read) to the
// record at `at`. False when the section is not stored.
bool CopySection(int16_t section, trOpInfo& info, int32_t at, int32_t size) {
  Handle h = nullptr;
  const ResType type = DefaultsResType(FourCC("EngC"), FourCC("MetC"));
  if (refnums.defaultRefNum <= 0 ||
      GetResFromFile(refnums.defaultRefNum, type, section, true, &h) != noErr || !h)
    return false;
  if (!*h) {
    ReleaseResource(h);
    return false;
  }
  const Size stored = GetHandleSize(h);
  const int32_t n = stored < size ? int32_t(stored) : size;
  std::memcpy(info.bytes + at, *h, size_t(n));
  ReleaseResource(h);
  return true;
}

}  // namespace

int32_t LoadProcessDefaults(trOpInfo& info, int16_t section) {
  if (section != kSurfaceProcessSection) return -1;
  trOpInfo loaded = info;
  if (!CopySection(section, loaded, 0, kOpInfoSize)) {
    KvLogInfo("Process defaults: section %d is not stored; the record keeps its values",
              int(section));
    return -1;
  }
  loaded.bytes[13] = 0;
  // The pattern's own section: lace, two-curve flow, intersection, flow.
  struct Sub {
    int16_t section;
    int32_t size;
  };
  static const Sub kPatterns[4] = {{18, 44}, {19, 5}, {21, 34}, {20, 18}};
  const int32_t pattern = GetI32(loaded, 425);
  if (pattern >= 0 && pattern < 4) {
    const Sub& s = kPatterns[pattern];
    if (!CopySection(s.section, loaded, kPatternSubBlock, s.size))
      KvLogInfo("Process defaults: section %d is not stored", int(s.section));
  }
  if (GetI32(loaded, 545) == 4) PutI32(loaded, 545, 1);
  info = loaded;
  return 0;
}
