/*
 * Supplies helpers around drawing: default folder changes that can be undone, remembered dialog
 * positions, feature records, clipping, an idle animation and bitmap conversion. The folder
 * functions store the old volume in a FolderSaver before changing anything, and RestoreVol puts it
 * back. HatchPolygon relies on ClipSegmentToPolygon, and ClipBoxToWindow intersects with the box
 * from GetWindowBoxInCS. Dialog slots and the animation state are file-wide variables, so their
 * callers share them. BitmapToPictHandle wraps the image that BitmapToBMPBytes lays out from the
 * header of MakeBitmapInfo.
 */
#include "display/geowindow/display_services.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "display/geowindow/geo_pass.h"
#include "display/geowindow/geo_ports.h"
#include "display/geowindow/geo_primitives.h"
#include "display/view/view_matrices.h"
#include "geometry/clipping.h"
#include "pathdata/elements/feature.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "services/alerts.h"
#include "services/ticks.h"

// ---- Folders -------------------------------------------------------------------------------------

void SetVolAndSave(FolderSaver* saver, int16_t volume) {
  // The old volume is read before the new one is set; in the other order RestoreVol would return
  // to the new volume.
  if (saver == nullptr) return;
  GetVol(nullptr, &saver->volume);
  saver->failed = SetVol(nullptr, volume) != noErr;
}

void SaveCurrentDirectory(FolderSaver* saver, const char* path) {
  if (saver == nullptr) return;
  GetVol(nullptr, &saver->volume);
  // A null path counts as failed and leaves the directory alone, but the volume has been saved by
  // then, so RestoreVol can still be called.
  saver->failed = path == nullptr || !OSKSetCurrentDirectory(path);
}

void SaveVol(FolderSaver* saver) {
  if (saver == nullptr) return;
  GetVol(nullptr, &saver->volume);
  saver->failed = false;
}

bool TrySetVol(FolderSaver* saver, int16_t volume) {
  SetVolAndSave(saver, volume);
  // A null saver changes no folder and gives false.
  return saver && !saver->failed;
}

bool TrySetCurrentDirectory(FolderSaver* saver, const char* path) {
  SaveCurrentDirectory(saver, path);
  return saver && !saver->failed;
}

// Does not look at failed, so it can be called after a failed change too. The saver must have been
// filled by one of the functions above, since its initial volume is just 0.
void RestoreVol(const FolderSaver* saver) {
  if (saver) SetVol(nullptr, saver->volume);
}

int16_t GetDefaultVol() {
  int16_t v = 0;
  GetVol(nullptr, &v);
  return v;
}

// ---- Dialog positions ----------------------------------------------------------------------------

namespace {
Point gDlogPos[kDlogPosSlots] = {{-1, -1}, {-1, -1}, {-1, -1}};
}

void ResetDlogPosSlots() {
  for (Point& p : gDlogPos) p = Point{-1, -1};
}

// A slot outside 0 to 2 gives the unset point, so AlignToDlogPos answers false for it and does not
// read past the array.
Point GetDlogPos(int slot) { return slot >= 0 && slot < kDlogPosSlots ? gDlogPos[slot] : Point{-1, -1}; }

bool AlignToDlogPos(WindowPtr window, int slot) {
  if (window == nullptr) {
    OK_Alert("AlignToDlogPos: eWindow is NULL");
    return true;
  }
  const Point p = GetDlogPos(slot);
  if (p.h == -1) return false;
  ZMKMoveWindow(window, p.h, p.v, false);
  return true;
}

void MarkDlogPos(WindowPtr window, int slot) {
  if (window == nullptr) {
    OK_Alert("MarkDlogPos: eWindow is NULL");
    return;
  }
  if (slot < 0 || slot >= kDlogPosSlots) return;
  // LocalToGlobal converts from the current port, so the window's port has to be selected before
  // (0, 0) can give this window's own origin on the screen.
  GeoPortSaver saver(window);
  Point p{0, 0};
  LocalToGlobal(&p);
  gDlogPos[slot] = p;
}

// ---- Geometry ------------------------------------------------------------------------------------

bool IsRapidOrThreadType(int32_t type) {
  return type == kFeatRapid || type == kFeatThread || type == kFeatRapidABC || type == kFeatRapidIJK ||
         type == kFeatArcThread;
}
bool IsRapidOrThreadType(const CFeature& f) { return IsRapidOrThreadType(f.type); }

// Equal limits do not count as empty, so a box shrunk to a line or a point still passes.
bool IsBoxEmpty(const CBox3d& box) { return box.min.x > box.max.x || box.min.y > box.max.y; }

// Leaves z alone. Boxes that do not meet come out inverted: x 0 to 2 with x 5 to 9 gives 5 to 2,
// which IsBoxEmpty then reports.
CBox3d& IntersectBox2d(CBox3d& box, const CBox3d& other) {
  box.min.x = std::max(box.min.x, other.min.x);
  box.min.y = std::max(box.min.y, other.min.y);
  box.max.x = std::min(box.max.x, other.max.x);
  box.max.y = std::min(box.max.y, other.max.y);
  return box;
}

void MakeLineFeature(CFeature* f, const TPt3d& start, const TPt3d& end) {
  if (f == nullptr) return;
  f->clear();
  f->set_type(kFeatLine);
  f->set_start(start);
  f->set_end(end);
  f->init_attributes();
}

void MakeArcFeature(CFeature* f, const TPt3d& start, const TPt3d& end, const TPt3d& centre,
                    double radius, int32_t direction) {
  if (f == nullptr) return;
  f->clear();
  f->set_type(kFeatCircle);
  f->set_start(start);
  f->set_end(end);
  FeatCircle& c = f->u.std_feat.feat_type.acircle;
  c.radius = radius;
  c.centre[0] = centre.x;
  c.centre[1] = centre.y;
  c.centre[2] = centre.z;
  c.direction = direction;
  f->init_attributes();
}

// The segment is treated as an endless line while edges are searched, and its own ends count only
// afterwards. In the square 0 to 10, the segment (-5, 5) to (5, 5) meets edges at x = 10 and x =
// 0, at parameters 1.5 and 0.5. After sorting, the start moves to (0, 5) and the end stays. The
// segment is changed only when the answer is true.
bool ClipSegmentToPolygon(trLineGeo& segment, const TPt3d* polygon, int32_t n) {
  if (polygon == nullptr || n < 2) return false;
  TPt3d hits[2];
  int found = 0;
  for (int32_t i = 0; i < n && found < 2; ++i) {
    // The remainder joins the last point back to the first, so the polygon is passed without
    // repeating its first point.
    const trLineGeo edge{polygon[i], polygon[(i + 1) % n]};
    TPt3d p;
    if (!LineLineIntersectPt(segment, edge, 5e-5, p)) continue;
    if (LocateOnSegment(edge, p) == kLocOutside) continue;
    // A line through a corner meets both edges there at one point, which must count once, or the
    // real second crossing would be missed.
    if (found == 1 && SamePoint2d(p, hits[0])) continue;
    hits[found++] = p;
  }
  if (found < 2) return false;
  const TPt3d d = segment.end - segment.start;
  const double len2 = d.x * d.x + d.y * d.y;
  auto param = [&](const TPt3d& p) {
    // A segment without length gets parameter 0 for both hits, which the test below turns into
    // false instead of a division by zero.
    if (len2 < 1e-30) return 0.0;
    return ((p.x - segment.start.x) * d.x + (p.y - segment.start.y) * d.y) / len2;
  };
  double t0 = param(hits[0]), t1 = param(hits[1]);
  TPt3d p0 = hits[0], p1 = hits[1];
  if (t0 > t1) {
    std::swap(t0, t1);
    std::swap(p0, p1);
  }
  // Touching the crossing range with just an end point counts as outside.
  if (t1 <= 0 || t0 >= 1) return false;
  if (t0 > 0) segment.start = p0;
  if (t1 < 1) segment.end = p1;
  return true;
}

void HatchPolygon(int32_t axis, int32_t count, double step, const TPt3d* polygon, int32_t n,
                  const trLineGeo& first, const std::function<void(const trLineGeo&)>& callback) {
  for (int32_t i = 0; i <= count; ++i) {
    // Starts from a new copy because clipping shortens it. Multiplying the step by i keeps
    // rounding errors from adding up: count 3 and step 2 give shifts 0, 2, 4 and 6.
    trLineGeo s = first;
    const double shift = step * i;
    if (axis == 0) {
      s.start.x += shift;
      s.end.x += shift;
    } else {
      s.start.y += shift;
      s.end.y += shift;
    }
    if (ClipSegmentToPolygon(s, polygon, n) && callback) callback(s);
  }
}

bool GetWindowBoxInCS(int16_t cs, CBox3d* box) {
  if (box == nullptr) return false;
  // Declared before the CS is switched, so the earlier drawing CS returns on every way out,
  // including a corner that cannot be unprojected.
  DrawingCSSaver saver;
  SetDisplayCS(cs, false);
  const Rect r = GetGeoPortRect();
  CBox3d b;
  // All four corners are needed, since in a turned view two opposite ones do not bound the others.
  // Point takes the vertical value first.
  const Point corners[4] = {{r.top, r.left}, {r.top, r.right}, {r.bottom, r.left}, {r.bottom, r.right}};
  for (const Point& c : corners) {
    TPt3d p;
    if (!ScreenToWorld(PackPoint(c), 0.0, &p)) return false;
    b.AddPoint(p);
  }
  *box = b;
  return true;
}

// The box is also written when the overlap is empty and the answer is false; it stays untouched
// when the window box cannot be found. Its z range is that of the points.
bool ClipBoxToWindow(const TPt3d* points, int32_t n, int16_t cs, CBox3d* box) {
  if (points == nullptr || n < 1 || box == nullptr) return false;
  CBox3d window;
  if (!GetWindowBoxInCS(cs, &window)) return false;
  CBox3d b;
  for (int32_t i = 0; i < n; ++i) b.AddPoint(points[i]);
  IntersectBox2d(b, window);
  *box = b;
  return !IsBoxEmpty(b);
}

void QueueSegmentLabel(char letter, int32_t number, const TPt3d& start, const TPt3d& end) {
  TPt3d a = start, b = end;
  WorldToView(&a);
  WorldToView(&b);
  if (!ClipSegmentToRect(a, b, GetGeoPortRect())) return;
  // Adding 0.5 before floor rounds halves upward on both sides of zero: 15.5 gives 16 and -0.5
  // gives 0. The vertical value comes first in Point.
  const Point mid{int16_t(std::floor((a.y + b.y) / 2 + 0.5)), int16_t(std::floor((a.x + b.x) / 2 + 0.5))};
  QueueGeoLabel(mid, letter, number, 1);
}

// ---- Busy animation ------------------------------------------------------------------------------

namespace {

struct BusyPicture {
  bool chosen = false;
  int16_t current = 0, first = 0, last = 0, loopStart = 0;
  Rect rect{0, 0, 0, 0};
  uint32_t lastTick = 0;
};
BusyPicture gBusy;
BusyPictureHooks gBusyHooks;

// Picks the loop and starts its clock but draws nothing. The CAD/CAM state is read only here, so a
// change of state shows after the next restart.
void ChooseBusyLoop() {
  const bool cam = gBusyHooks.cadCamState && gBusyHooks.cadCamState() == 2;
  if (cam) {
    gBusy.first = 21000, gBusy.last = 21013, gBusy.loopStart = 21006;
    gBusy.rect = Rect{152, 6, 162, 14};
  } else {
    gBusy.first = 80, gBusy.last = 90, gBusy.loopStart = 85;
    gBusy.rect = Rect{151, 9, 166, 21};
  }
  gBusy.current = gBusy.first;
  gBusy.lastTick = CurrentTicks();
  gBusy.chosen = true;
}

}  // namespace

void SetBusyPictureHooks(const BusyPictureHooks& hooks) {
  gBusyHooks = hooks;
  // Clearing the state makes the next AnimateBusyPicture choose a loop again using the new hooks.
  gBusy = BusyPicture{};
}

void AnimateBusyPicture(bool restart) {
  if (restart || !gBusy.chosen) {
    ChooseBusyLoop();
    return;
  }
  const uint32_t now = CurrentTicks();
  // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFFF to 2 is 3
  // ticks.
  if (now - gBusy.lastTick < 3) return;
  gBusy.lastTick = now;
  if (WindowPtr w = gBusyHooks.window ? gBusyHooks.window() : nullptr) {
    if (Handle pic = GetResource(FourCC("PICT"), gBusy.current)) {
      GrafPtr saved = GetQDPort();
      SetPort(w);
      DrawPicture(reinterpret_cast<PicHandle>(pic), &gBusy.rect);
      SetPort(saved);
    }
  }
  // Moves on even when there was no window or picture to draw. The opening pictures play once: 80
  // to 90, then 85 to 90 over and over.
  gBusy.current = gBusy.current >= gBusy.last ? gBusy.loopStart : int16_t(gBusy.current + 1);
}

int16_t GetBusyPictureId() { return gBusy.current; }
Rect GetBusyPictureRect() { return gBusy.rect; }

// ---- Pictures from bitmaps -----------------------------------------------------------------------

namespace {

// Writes the low byte first whatever the machine's own order, as BMP fields require: 0x1234
// becomes 34 12.
void Put16(std::vector<uint8_t>& out, size_t at, uint16_t v) {
  out[at] = uint8_t(v & 0xFF);
  out[at + 1] = uint8_t(v >> 8);
}
void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + size_t(i)] = uint8_t((v >> (8 * i)) & 0xFF);
}

}  // namespace

BitmapInfoHeader MakeBitmapInfo(const DeviceBitmap& bitmap) {
  BitmapInfoHeader h;
  h.width = bitmap.width;
  h.height = bitmap.height;
  const int32_t c = int32_t(bitmap.planes) * bitmap.bitsPerPixel;
  if (c <= 1) h.bitCount = 1;
  else if (c <= 4) h.bitCount = 4;
  else if (c <= 8) h.bitCount = 8;
  else if (c <= 16) h.bitCount = 16;
  else if (c <= 24) h.bitCount = 24;
  else h.bitCount = 32;
  h.clrUsed = h.bitCount <= 16 ? int32_t(1) << h.bitCount : 0;
  // Rounds the row up to whole 32-bit units: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3
  // units, so 12 bytes. The 64-bit type keeps large widths from overflowing.
  const int64_t row = (int64_t(bitmap.width) * h.bitCount + 31) / 32 * 4;
  // A size too large for the field is capped, and BitmapToBMPBytes refuses it because the headers
  // push the total over the same limit.
  h.sizeImage = int32_t(std::min<int64_t>(int64_t(bitmap.height) * row, INT32_MAX));
  return h;
}

std::vector<uint8_t> BitmapToBMPBytes(const DeviceBitmap& bitmap) {
  if (bitmap.width <= 0 || bitmap.height <= 0 || bitmap.planes <= 0 || bitmap.bitsPerPixel <= 0) return {};
  const BitmapInfoHeader h = MakeBitmapInfo(bitmap);
  // The rows are copied as they are: their format must be the header's.
  if (int32_t(bitmap.planes) * bitmap.bitsPerPixel != h.bitCount) return {};
  if (bitmap.bits.size() < size_t(h.sizeImage)) return {};
  const size_t table = size_t(h.clrUsed) * 4;
  // The bits follow the 14-byte file header, the info header and the colour table: 54 for 24-bit
  // images and 14 + 40 + 1024 = 1078 for 8-bit ones.
  const size_t offset = 14 + size_t(h.size) + table;
  const uint64_t total = uint64_t(offset) + uint64_t(h.sizeImage);
  if (total > uint64_t(INT32_MAX)) return {};
  // Zero filling supplies the reserved bytes, the header fields not written below and the colours
  // the bitmap does not give.
  std::vector<uint8_t> out(size_t(total), 0);
  out[0] = 'B';
  out[1] = 'M';
  Put32(out, 2, uint32_t(total));
  Put32(out, 10, uint32_t(offset));
  size_t at = 14;
  Put32(out, at, uint32_t(h.size));
  Put32(out, at + 4, uint32_t(h.width));
  Put32(out, at + 8, uint32_t(h.height));
  Put16(out, at + 12, uint16_t(h.planes));
  Put16(out, at + 14, uint16_t(h.bitCount));
  Put32(out, at + 16, uint32_t(h.compression));
  Put32(out, at + 20, uint32_t(h.sizeImage));
  Put32(out, at + 32, uint32_t(h.clrUsed));
  // Extra colours are ignored, so the table cannot run into the rows.
  const size_t given = std::min(table, bitmap.colours.size());
  if (given > 0) std::memcpy(out.data() + 14 + size_t(h.size), bitmap.colours.data(), given);
  if (h.sizeImage > 0) std::memcpy(out.data() + offset, bitmap.bits.data(), size_t(h.sizeImage));
  return out;
}

Handle BitmapToPictHandle(const DeviceBitmap& bitmap) {
  const std::vector<uint8_t> bmp = BitmapToBMPBytes(bitmap);
  if (bmp.empty()) return nullptr;
  Handle h = NewHandle(Size(bmp.size() + 10));
  if (h == nullptr) return nullptr;
  std::vector<uint8_t> head(10, 0);
  // The prefix is 10 bytes and counts itself; an image of 70,000 bytes stores 70,010 - 65,536 =
  // 4,474. Bytes 2 to 5, top and left, stay zero from the vector.
  Put16(head, 0, uint16_t((bmp.size() + 10) & 0xFFFF));
  Put16(head, 6, uint16_t(int16_t(bitmap.height)));
  Put16(head, 8, uint16_t(int16_t(bitmap.width)));
  std::memcpy(*h, head.data(), head.size());
  std::memcpy(*h + 10, bmp.data(), bmp.size());
  return h;
}
