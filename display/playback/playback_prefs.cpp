/*
 * Keeps the playback preferences as a packed record in two resource files, the open part's and the
 * defaults. Reading prefers the part's record and otherwise seeds it from the default, so a read
 * can write; writing replaces both copies and then calls the hook. Storing frees the handle of the
 * old record, so no handle from an earlier read may be kept across it.
 */
#include "display/playback/playback_prefs.h"

#include <cstring>

#include "geometry/le_codec.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "platform/types.h"
#include "services/res_access.h"

namespace {

PlaybackPrefsHooks gHooks;

const ResType kVcrpType = FourCC("vcrp");

Handle NewPrefsHandle(const PlaybackPrefs& p) {
  Handle h = NewHandle(Size(kPlaybackPrefsSize));
  if (h) EncodePlaybackPrefs(p, reinterpret_cast<uint8_t*>(*h));
  return h;
}

// Replaces the resource held in a file family: the old one (any size) is removed first.
void Replace(Handle old, Handle fresh, void (*add)(Handle, ResType, int16_t, const char*)) {
  if (old) {
    // RemoveResource takes the handle out of the file's map and leaves it as ordinary memory;
    // disposing of it first would leave the map pointing at freed memory.
    RemoveResource(old);
    DisposeHandle(old);
  }
  add(fresh, kVcrpType, 0, kPlaybackPrefsName);
}

}  // namespace

// Fields are packed without padding, the double at offset 6 and the last four bytes at 17 to 20,
// so the struct cannot be copied as one block.
void EncodePlaybackPrefs(const PlaybackPrefs& p, uint8_t* out) {
  lecodec::PutI16(out + 0, p.counterFlow);
  lecodec::PutI16(out + 2, p.stopOp);
  out[4] = p.stopAtOp;
  out[5] = p.stopAtPartMove;
  lecodec::PutF64(out + 6, p.speed);
  lecodec::PutI16(out + 14, p.startOp);
  out[16] = p.startAtOp;
  (void)p.reserved;  // reserved: always written as zeros
  lecodec::PutI32(out + 17, 0);
}

bool DecodePlaybackPrefs(const uint8_t* in, size_t len, PlaybackPrefs& p) {
  if (!in || len < kPlaybackPrefsSize) return false;
  PlaybackPrefs r;
  r.counterFlow = lecodec::GetI16(in + 0);
  r.stopOp = lecodec::GetI16(in + 2);
  r.stopAtOp = in[4];
  r.stopAtPartMove = in[5];
  r.speed = lecodec::GetF64(in + 6);
  r.startOp = lecodec::GetI16(in + 14);
  r.startAtOp = in[16];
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
  // Starts with the struct's initial values, which reach the part when there is no defaults file
  // or its record is not exactly 21 bytes.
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
  // A second handle is made because one handle can be a resource in only one file.
  if (refnums.defaultRefNum >= 1) Replace(GetDefaultRes(kVcrpType, 0), NewPrefsHandle(prefs), AddDefaultResCk);
  if (gHooks.simPrefsChanged) gHooks.simPrefsChanged();
  return true;
}
