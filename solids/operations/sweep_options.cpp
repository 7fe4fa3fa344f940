/*
 * Packs sweep options into a fixed byte record and unpacks them again. Bytes are placed by
 * shifting, so the layout does not depend on the host's byte order. Writer and reader use the same
 * offsets, so a change to one must be made in the other or stored records are misread.
 */
#include "solids/operations/sweep_options.h"

#include <cmath>
#include <cstring>

namespace {

// Least significant byte first: 258 is stored as 2, 1, 0, 0.
void PutI32(uint8_t* at, int32_t v) {
  const uint32_t u = uint32_t(v);
  for (int i = 0; i < 4; ++i) at[i] = uint8_t(u >> (8 * i));
}
int32_t GetI32(const uint8_t* at) {
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= uint32_t(at[i]) << (8 * i);
  return int32_t(u);
}
void PutF64(uint8_t* at, double v) {
  uint64_t u;
  std::memcpy(&u, &v, 8);
  for (int i = 0; i < 8; ++i) at[i] = uint8_t(u >> (8 * i));
}
double GetF64(const uint8_t* at) {
  uint64_t u = 0;
  for (int i = 0; i < 8; ++i) u |= uint64_t(at[i]) << (8 * i);
  double v;
  std::memcpy(&v, &u, 8);
  return v;
}

}  // namespace

SweepOptionsRecord SweepOptionsToRecord(const SweepOptions& o) {
  SweepOptionsRecord r{};
  PutI32(&r[0], o.frameKind);
  PutI32(&r[4], o.railsMode);
  PutI32(&r[8], o.sectionBlend);
  PutI32(&r[12], o.blendKind);
  PutF64(&r[16], o.tolerance);
  PutF64(&r[24], o.easePower);
  r[32] = o.mitreCorners;
  return r;
}

// Decodes into a local and assigns only after the checks, which keeps a refused record out of the
// caller's options.
bool SweepOptionsFromRecord(const SweepOptionsRecord& r, SweepOptions& out) {
  SweepOptions o;
  o.frameKind = GetI32(&r[0]);
  o.railsMode = GetI32(&r[4]);
  o.sectionBlend = GetI32(&r[8]);
  o.blendKind = GetI32(&r[12]);
  o.tolerance = GetF64(&r[16]);
  o.easePower = GetF64(&r[24]);
  o.mitreCorners = r[32];
  if (o.frameKind < 0 || o.frameKind > 2 || !std::isfinite(o.tolerance) ||
      !std::isfinite(o.easePower))
    return false;
  out = o;
  return true;
}
