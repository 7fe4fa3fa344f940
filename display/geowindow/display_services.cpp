#include "display/geowindow/display_services.h"

#include <algorithm>
#include <cmath>

#include "display/geowindow/geo_pass.h"
#include "display/geowindow/geo_ports.h"
#include "display/geowindow/geo_primitives.h"
#include "display/view/view_matrices.h"
#include "geometry/clipping.h"
#include "pathdata/elements/feature.h"
#include "platform/files.h"
#include "services/alerts.h"

// ---- Folders -------------------------------------------------------------------------------------

void SetVolAndSave(FolderSaver* saver, int16_t volume) {
  if (saver == nullptr) return;
  GetVol(nullptr, &saver->volume);
  saver->failed = SetVol(nullptr, volume) != noErr;
}

void SaveCurrentDirectory(FolderSaver* saver, const char* path) {
  if (saver == nullptr) return;
  GetVol(nullptr, &saver->volume);
  saver->failed = path == nullptr || !OSKSetCurrentDirectory(path);
}

void SaveVol(FolderSaver* saver) {
  if (saver == nullptr) return;
  GetVol(nullptr, &saver->volume);
  saver->failed = false;
}

bool TrySetVol(FolderSaver* saver, int16_t volume) {
  SetVolAndSave(saver, volume);
  return saver && !saver->failed;
}

bool TrySetCurrentDirectory(FolderSaver* saver, const char* path) {
  SaveCurrentDirectory(saver, path);
  return saver && !saver->failed;
}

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

bool IsBoxEmpty(const CBox3d& box) { return box.min.x > box.max.x || box.min.y > box.max.y; }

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

bool ClipSegmentToPolygon(trLineGeo& segment, const TPt3d* polygon, int32_t n) {
  if (polygon == nullptr || n < 2) return false;
  TPt3d hits[2];
  int found = 0;
  for (int32_t i = 0; i < n && found < 2; ++i) {
    const trLineGeo edge{polygon[i], polygon[(i + 1) % n]};
    TPt3d p;
    if (!LineLineIntersectPt(segment, edge, 5e-5, p)) continue;
    if (LocateOnSegment(edge, p) == kLocOutside) continue;
    if (found == 1 && SamePoint2d(p, hits[0])) continue;
    hits[found++] = p;
  }
  if (found < 2) return false;
  const TPt3d d = segment.end - segment.start;
  const double len2 = d.x * d.x + d.y * d.y;
  auto param = [&](const TPt3d& p) {
    if (len2 < 1e-30) return 0.0;
    return ((p.x - segment.start.x) * d.x + (p.y - segment.start.y) * d.y) / len2;
  };
  double t0 = param(hits[0]), t1 = param(hits[1]);
  TPt3d p0 = hits[0], p1 = hits[1];
  if (t0 > t1) {
    std::swap(t0, t1);
    std::swap(p0, p1);
  }
  if (t1 <= 0 || t0 >= 1) return false;
  if (t0 > 0) segment.start = p0;
  if (t1 < 1) segment.end = p1;
  return true;
}

void HatchPolygon(int32_t axis, int32_t count, double step, const TPt3d* polygon, int32_t n,
                  const trLineGeo& first, const std::function<void(const trLineGeo&)>& callback) {
  for (int32_t i = 0; i <= count; ++i) {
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
  DrawingCSSaver saver;
  SetDisplayCS(cs, false);
  const Rect r = GetGeoPortRect();
  CBox3d b;
  const Point corners[4] = {{r.top, r.left}, {r.top, r.right}, {r.bottom, r.left}, {r.bottom, r.right}};
  for (const Point& c : corners) {
    TPt3d p;
    if (!ScreenToWorld(PackPoint(c), 0.0, &p)) return false;
    b.AddPoint(p);
  }
  *box = b;
  return true;
}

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
  const Point mid{int16_t(std::floor((a.y + b.y) / 2 + 0.5)), int16_t(std::floor((a.x + b.x) / 2 + 0.5))};
  QueueGeoLabel(mid, letter, number, 1);
}
