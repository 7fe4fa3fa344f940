/*
 * Reads and writes the packed operation record through typed offsets, whatever the host's byte
 * order or alignment. Fields of the common block have fixed places; for several mill fields a
 * helper first picks the offset from the record's kind, and the getters and setters add their own
 * offsets to it. Changing the kind therefore changes where these fields are looked for but moves
 * no data. Normalizing resets values that do not apply to the machine or the drill cycle.
 */
#include "document/op_info.h"

#include <cstring>

namespace opinfo_detail {
// Writes the lowest byte first: 0x0102 at width 2 is stored as 02 01. Bits above the width are
// dropped.
void StoreLE(uint8_t* p, uint64_t v, int width) {
  for (int i = 0; i < width; ++i) p[i] = uint8_t(v >> (8 * i));
}
}  // namespace opinfo_detail

int32_t trOpInfo::machineType() const { return get(OpInfoCommon::kMachineType); }
void trOpInfo::setMachineType(int32_t v) { set(OpInfoCommon::kMachineType, v); }
int32_t trOpInfo::kind() const { return get(OpInfoCommon::kKind); }
void trOpInfo::setKind(int32_t v) { set(OpInfoCommon::kKind, v); }

std::string trOpInfo::customName() const {
  const char* p = reinterpret_cast<const char*>(bytes + OpInfoCommon::kCustomNameOffset);
  // The length is bounded, so a field without a terminating zero still yields at most 255
  // characters.
  return std::string(p, strnlen(p, OpInfoCommon::kCustomNameSize - 1));
}

void trOpInfo::setCustomName(const char* name) {
  uint8_t* field = bytes + OpInfoCommon::kCustomNameOffset;
  // Clearing first removes the tail of a longer old name. name must not point into this field, as
  // it would be erased before the copy.
  std::memset(field, 0, OpInfoCommon::kCustomNameSize);
  if (name) std::memcpy(field, name, strnlen(name, OpInfoCommon::kCustomNameSize - 1));
}

int32_t trOpInfo::registeredFlag() const { return get(OpInfoCommon::kRegistered); }
void trOpInfo::setRegisteredFlag(int32_t v) { set(OpInfoCommon::kRegistered, v); }

int32_t trOpInfo::syncNumber(int channel) const {
  // Channel 5 sits at 378 + 20 = 398 and ends the common block; channel 6 would reach byte 402,
  // where the layout varies.
  if (channel < 0 || channel > 5) return 0;
  return get(OpInfoField<int32_t>{OpInfoCommon::kSyncOffset + 4 * channel});
}
void trOpInfo::setSyncNumber(int channel, int32_t v) {
  if (channel < 0 || channel > 5) return;
  set(OpInfoField<int32_t>{OpInfoCommon::kSyncOffset + 4 * channel}, v);
}

OpInfoLayout LayoutOf(const trOpInfo& info) {
  switch (info.machineType()) {
    case 0: return info.kind() == 4 ? OpInfoLayout::kMillSurface : OpInfoLayout::kMill;
    case 1: return OpInfoLayout::kLathe;
    default: return OpInfoLayout::kNone;
  }
}


namespace OpInfoMill {
namespace {
// Looks at the kind alone, so the helpers using it expect a mill record.
bool Surface(const trOpInfo& info) { return info.kind() == 4; }
}  // namespace

OpInfoField<uint16_t> WorkgroupField(const trOpInfo& info) { return {Surface(info) ? 419 : 420}; }
OpInfoField<uint8_t> ModBitsField(const trOpInfo& info) { return {Surface(info) ? 423 : 424}; }
// Only a mill record of kind 4 is a surfacing record; a lathe record of kind 4 keeps its block
// where every other record does.
int32_t RotaryBlockOffset(const trOpInfo& info) {
  return LayoutOf(info) == OpInfoLayout::kMillSurface ? 496 : 426;
}
OpInfoField<int16_t> GeneratorStampField(const trOpInfo& info) {
  return {Surface(info) ? 518 : 456};
}
OpInfoField<int32_t> GeneratorField(const trOpInfo& info) { return {Surface(info) ? 520 : 458}; }
int32_t GeneratorTextOffset(const trOpInfo& info) { return Surface(info) ? 524 : 462; }
int32_t FeatureBindingOffset(const trOpInfo& info) { return Surface(info) ? 554 : 492; }

// The block is packed into 2 + 8 + 2 + 2 + 8 = 22 bytes. For a surface record it fills 496 to 517,
// right up to the generator stamp at 518.
RotaryPositioning GetRotary(const trOpInfo& info) {
  const int32_t o = RotaryBlockOffset(info);
  RotaryPositioning r;
  r.flag = info.get(OpInfoField<int16_t>{o});
  r.value1 = info.get(OpInfoField<double>{o + 2});
  r.index1 = info.get(OpInfoField<int16_t>{o + 10});
  r.index2 = info.get(OpInfoField<int16_t>{o + 12});
  r.value2 = info.get(OpInfoField<double>{o + 14});
  return r;
}

void SetRotary(trOpInfo& info, const RotaryPositioning& r) {
  const int32_t o = RotaryBlockOffset(info);
  info.set(OpInfoField<int16_t>{o}, r.flag);
  info.set(OpInfoField<double>{o + 2}, r.value1);
  info.set(OpInfoField<int16_t>{o + 10}, r.index1);
  info.set(OpInfoField<int16_t>{o + 12}, r.index2);
  info.set(OpInfoField<double>{o + 14}, r.value2);
}

namespace {
// Offsets inside the binding block; bindings 3 and 4 have their names in swapped order.
constexpr int32_t kSourceOffsets[5] = {37, 41, 45, 49, 53};
// Each name takes 512 bytes, so the last ends at 2105 + 512 = 2617, the block's size. Binding 3 of
// a surface record has its source at 554 + 45 = 599 and its name at 554 + 1593 = 2147.
constexpr int32_t kNameOffsets[5] = {57, 569, 1593, 1081, 2105};
constexpr int32_t kNameUnits = 256;
}  // namespace

int32_t GetBindingSource(const trOpInfo& info, int binding) {
  if (binding < 1 || binding > 5) return 0;
  return info.get(OpInfoField<int32_t>{FeatureBindingOffset(info) + kSourceOffsets[binding - 1]});
}
void SetBindingSource(trOpInfo& info, int binding, int32_t source) {
  if (binding < 1 || binding > 5) return;
  info.set(OpInfoField<int32_t>{FeatureBindingOffset(info) + kSourceOffsets[binding - 1]}, source);
}
double GetBindingBase(const trOpInfo& info) {
  // This is the place of trFeatHeights::cp1Incr, not of its base, which is at +0.
  return info.get(OpInfoField<double>{FeatureBindingOffset(info) + 25});
}

std::u16string GetBindingName(const trOpInfo& info, int binding) {
  std::u16string out;
  if (binding < 1 || binding > 5) return out;
  const int32_t o = FeatureBindingOffset(info) + kNameOffsets[binding - 1];
  // Stops at the first zero, or after 256 units if the field has none.
  for (int32_t i = 0; i < kNameUnits; ++i) {
    const char16_t c = char16_t(info.get(OpInfoField<uint16_t>{o + 2 * i}));
    if (c == 0) break;
    out.push_back(c);
  }
  return out;
}

void SetBindingName(trOpInfo& info, int binding, const std::u16string& name) {
  if (binding < 1 || binding > 5) return;
  const int32_t o = FeatureBindingOffset(info) + kNameOffsets[binding - 1];
  // Runs over the whole field, so what a longer old name left behind is zeroed.
  for (int32_t i = 0; i < kNameUnits; ++i) {
    // The last unit always stays the terminator.
    const char16_t c = i < kNameUnits - 1 && size_t(i) < name.size() ? name[size_t(i)] : u'\0';
    info.set(OpInfoField<uint16_t>{o + 2 * i}, uint16_t(c));
  }
}
}  // namespace OpInfoMill

void NormalizeOpInfo(trOpInfo& info, int32_t /*tool*/, bool machineHasRotary) {
  // Other machine types must not pass: in a lathe record byte 426, where the rotary block would
  // go, is kChained.
  if (info.machineType() != 0) return;
  // The default block is not all zeros: index1 becomes -1.
  if (!machineHasRotary) OpInfoMill::SetRotary(info, RotaryPositioning{});
  // The kind is tested first because offset 3109 holds the cycle only in drill records; in
  // contours and pockets it is the round-corners flag.
  if (info.kind() == 0 && OpInfoDrill::IsSpecialCycle(info.get(OpInfoDrill::kCycle)))
    info.set(OpInfoDrill::kDwell, 0.0);
}
