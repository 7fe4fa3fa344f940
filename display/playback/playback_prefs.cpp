#include "display/playback/playback_prefs.h"

#include <cstring>

#include "platform/memory.h"
#include "platform/resources.h"
#include "platform/types.h"
#include "services/res_access.h"

namespace {

PlaybackPrefsHooks gHooks;

const ResType kVcrpType = FourCC("vcrp");

void Put16(uint8_t* p, int16_t v) {
  p[0] = uint8_t(uint16_t(v));
  p[1] = uint8_t(uint16_t(v) >> 8);
}
int16_t Get16(const uint8_t* p) { return int16_t(uint16_t(p[0] | (p[1] << 8))); }
void Put32(uint8_t* p, int32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(uint32_t(v) >> (8 * i));
}
int32_t Get32(const uint8_t* p) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= uint32_t(p[i]) << (8 * i);
  return int32_t(v);
}

Handle NewPrefsHandle(const PlaybackPrefs& p) {
  Handle h = NewHandle(Size(kPlaybackPrefsSize));
  if (h) EncodePlaybackPrefs(p, reinterpret_cast<uint8_t*>(*h));
  return h;
}

// Replaces the resource held in a file family: the old one (any size) is removed first.
void Replace(Handle old, Handle fresh, void (*add)(Handle, ResType, int16_t, const char*)) {
  if (old) {
    RemoveResource(old);
    DisposeHandle(old);
  }
  add(fresh, kVcrpType, 0, kPlaybackPrefsName);
}

}  // namespace

void EncodePlaybackPrefs(const PlaybackPrefs& p, uint8_t* out) {
  Put16(out + 0, p.word0);
  Put16(out + 2, p.lastOp);
  out[4] = p.byte4;
  out[5] = p.byte5;
  uint64_t bits;
  std::memcpy(&bits, &p.value6, 8);
  for (int i = 0; i < 8; ++i) out[6 + i] = uint8_t(bits >> (8 * i));
  Put16(out + 14, p.firstOp);
  out[16] = p.rangeMode;
  Put32(out + 17, p.word17);
}

bool DecodePlaybackPrefs(const uint8_t* in, size_t len, PlaybackPrefs& p) {
  if (!in || len < kPlaybackPrefsSize) return false;
  PlaybackPrefs r;
  r.word0 = Get16(in + 0);
  r.lastOp = Get16(in + 2);
  r.byte4 = in[4];
  r.byte5 = in[5];
  uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits |= uint64_t(in[6 + i]) << (8 * i);
  std::memcpy(&r.value6, &bits, 8);
  r.firstOp = Get16(in + 14);
  r.rangeMode = in[16];
  r.word17 = Get32(in + 17);
  p = r;
  return true;
}

void SetPlaybackPrefsHooks(const PlaybackPrefsHooks& hooks) { gHooks = hooks; }
const PlaybackPrefsHooks& GetPlaybackPrefsHooks() { return gHooks; }

bool GetPlaybackPrefs(PlaybackPrefs& out) {
  if (refnums.docRefNum < 1) return false;
  Handle h = GetDocRes(kVcrpType, 0, true);
  if (h && size_t(GetHandleSize(h)) >= kPlaybackPrefsSize &&
      DecodePlaybackPrefs(reinterpret_cast<const uint8_t*>(*h), size_t(GetHandleSize(h)), out))
    return true;
  PlaybackPrefs p;
  Handle d = refnums.defaultRefNum >= 1 ? GetDefaultRes(kVcrpType, 0) : nullptr;
  if (d && size_t(GetHandleSize(d)) == kPlaybackPrefsSize) {
    DecodePlaybackPrefs(reinterpret_cast<const uint8_t*>(*d), kPlaybackPrefsSize, p);
  } else if (refnums.defaultRefNum >= 1) {
    Replace(d, NewPrefsHandle(p), AddDefaultResCk);
  }
  // A part's record of the wrong size is replaced as well.
  Replace(h, NewPrefsHandle(p), AddDocResCk);
  out = p;
  return true;
}

bool PutPlaybackPrefs(const PlaybackPrefs& prefs) {
  if (refnums.docRefNum < 1) return false;
  Replace(GetDocRes(kVcrpType, 0, true), NewPrefsHandle(prefs), AddDocResCk);
  if (refnums.defaultRefNum >= 1) Replace(GetDefaultRes(kVcrpType, 0), NewPrefsHandle(prefs), AddDefaultResCk);
  if (gHooks.prefsChanged) gHooks.prefsChanged();
  return true;
}
