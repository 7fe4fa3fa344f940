/*
 * Gives one dialog template the top-left corner of another. Both are found and decoded before
 * anything is written, so a failed lookup leaves the target as it was.
 */
#include "app/dlog_top_left.h"

#include <cstring>

#include "platform/memory.h"
#include "platform/resource_records.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "services/res_access.h"

namespace {

Handle FindDlog(int16_t id) {
  for (int16_t file : {refnums.flavorRefNum, refnums.appRefNum, refnums.lumStrRefNum}) {
    if (file <= 0) continue;
    if (Handle h = Get1ResInFile(file, FourCC("DLOG"), id, true); h && *h) return h;
  }
  return nullptr;
}

bool Read(Handle h, DlogRecord* out) {
  return h && *h && DecodeDlog(*h, size_t(GetHandleSize(h)), out) == noErr;
}

}  // namespace

bool CopyDlogTopLeft(int16_t source, int16_t target) {
  if (ZMKXGetNativeMode()) return false;
  Handle from = FindDlog(source), to = FindDlog(target);
  DlogRecord a, b;
  if (!Read(from, &a) || !Read(to, &b)) return false;
  // The size is taken before the corner moves: a target from 100 to 300 with a source top of 40
  // ends at 40 + 200 = 240.
  const int16_t height = int16_t(b.bounds.bottom - b.bounds.top), width = int16_t(b.bounds.right - b.bounds.left);
  b.bounds.top = a.bounds.top;
  b.bounds.left = a.bounds.left;
  b.bounds.bottom = int16_t(a.bounds.top + height);
  b.bounds.right = int16_t(a.bounds.left + width);
  const std::vector<uint8_t> bytes = EncodeDlog(b);
  // Resizing may move the block, so *to is read again for the copy.
  SetHandleSize(to, Size(bytes.size()));
  if (MemError() != noErr) return false;
  std::memcpy(*to, bytes.data(), bytes.size());
  ChangedResource(to);
  return true;
}
