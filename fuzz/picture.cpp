// Pictures and region records from arbitrary bytes: a damaged picture draws nothing and a damaged
// region reads as its sound leading bands; neither may read or write outside its buffers.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/memory.h"
#include "platform/quickdraw.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  // Everything is made and freed per input (a small screen keeps that cheap), so that no handle
  // outlives the run.
  Rect screen{0, 0, 16, 16};
  SetMainDeviceBounds(&screen);
  InitGraf();
  Rect r{0, 0, 24, 24};
  CGrafPtr ports[2] = {NewOffscreenPort(&r, 8), NewOffscreenPort(&r, 32)};
  Handle h = NewHandle(Size(size));
  if (h == nullptr || ports[0] == nullptr || ports[1] == nullptr) __builtin_trap();
  std::memcpy(*h, data, size);

  PicHandle pic = reinterpret_cast<PicHandle>(h);
  Rect dst{int16_t(-4 + (data[0] & 7)), int16_t(-3 + (data[0] >> 5)), 20, 30};
  bool ok = CheckPicture(pic) == noErr;
  for (CGrafPtr p : ports) {
    SetPort(p);
    DrawPicture(pic, &dst);
    if (!ok && QDError() != badPictureErr) __builtin_trap();
  }

  RgnHandle rgn = reinterpret_cast<RgnHandle>(h);
  RgnHandle other = NewRgn();
  SetRectRgn(other, 2, 2, 12, 9);
  (void)EmptyRgn(rgn);
  (void)PtInRgn(Point{5, 5}, rgn);
  UnionRgn(rgn, other, other);
  InsetRgn(other, 1, -1);
  PaintRgn(other);
  DisposeRgn(other);
  DisposeHandle(h);
  for (CGrafPtr p : ports) DisposeOffscreenPort(p);
  QDShutdown();
  return 0;
}
