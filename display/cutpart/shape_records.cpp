/*
 * Manages the memory of shape lists and supplies the box, depth and view helpers that go with
 * them. A list is one pointer block whose size gives its record count; each record owns a points
 * handle and a facets handle, and each facet owns three handles more. CopyShapeList duplicates
 * that whole tree and ReleaseShapeList frees it from the inside out, so both must follow any
 * change in ownership.
 */
#include "display/cutpart/shape_records.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "display/cutpart/facet_raster.h"
#include "display/view/view_matrices.h"
#include "platform/memory.h"

namespace {

Handle Dup(Handle h) {
  if (!h) return nullptr;
  // HandToHand replaces the handle it is given with that of a copy, so it works on a local and the
  // source stays as it was.
  Handle c = h;
  return HandToHand(&c) == noErr ? c : nullptr;
}

void Dispose(Handle h) {
  if (h) DisposeHandle(h);
}

}  // namespace

// The count comes from the block size, so the pointer must be the start of a list and not a record
// inside it.
int32_t ShapeListCount(const ShapeRecord* list) {
  if (!list) return 0;
  return GetPtrSize(reinterpret_cast<Ptr>(const_cast<ShapeRecord*>(list))) /
         int32_t(sizeof(ShapeRecord));
}

ShapeRecord* AllocShapeList(int32_t count) {
  // The upper limit keeps the byte count below from overflowing 32 bits.
  if (count <= 0 || count > INT32_MAX / int32_t(sizeof(ShapeRecord))) return nullptr;
  return reinterpret_cast<ShapeRecord*>(NewPtrClear(count * int32_t(sizeof(ShapeRecord))));
}

ShapeRecord* CopyShapeList(const ShapeRecord* list) {
  const int32_t n = ShapeListCount(list);
  ShapeRecord* copy = AllocShapeList(n);
  if (!copy) return nullptr;
  // The plain copy still shares every handle with the source. Each must be replaced below, or
  // releasing both lists would free it twice; a duplicate that fails leaves null in its place.
  std::memcpy(copy, list, size_t(n) * sizeof(ShapeRecord));
  for (int32_t i = 0; i < n; ++i) {
    copy[i].points = Dup(list[i].points);
    copy[i].facets = Dup(list[i].facets);
    const int32_t facets = copy[i].facets ? GetHandleSize(copy[i].facets) / 35 : 0;
    for (int32_t f = 0; f < facets; ++f) {
      ShapeFacet facet;
      std::memcpy(&facet, *copy[i].facets + f * 35, sizeof facet);
      facet.indices = Dup(facet.indices);
      facet.colours = Dup(facet.colours);
      facet.normals = Dup(facet.normals);
      std::memcpy(*copy[i].facets + f * 35, &facet, sizeof facet);
    }
  }
  return copy;
}

void ReleaseShapeList(ShapeRecord** list) {
  if (!list || !*list) return;
  const int32_t n = ShapeListCount(*list);
  for (int32_t i = 0; i < n; ++i) {
    ShapeRecord& s = (*list)[i];
    const int32_t facets = s.facets ? GetHandleSize(s.facets) / 35 : 0;
    for (int32_t f = 0; f < facets; ++f) {
      ShapeFacet facet;
      std::memcpy(&facet, *s.facets + f * 35, sizeof facet);
      Dispose(facet.indices);
      Dispose(facet.colours);
      Dispose(facet.normals);
    }
    Dispose(s.facets);
    Dispose(s.points);
  }
  DisposePtr(reinterpret_cast<Ptr>(*list));
  *list = nullptr;
}

// An index out of range gives an all-zero facet with no vertices. The result borrows the record's
// handles and does not own them.
ShapeFacet ReadFacet(const ShapeRecord& r, int32_t f) {
  ShapeFacet out{};
  if (f >= 0 && r.facets && GetHandleSize(r.facets) >= (f + 1) * int32_t(sizeof(ShapeFacet)))
    std::memcpy(&out, *r.facets + f * sizeof(ShapeFacet), sizeof out);
  return out;
}

void WriteFacet(ShapeRecord& r, int32_t f, const ShapeFacet& facet) {
  std::memcpy(*r.facets + f * sizeof(ShapeFacet), &facet, sizeof facet);
}

std::vector<uint16_t> Shades(const ShapeFacet& f) {
  const int32_t n = f.vertexCount;
  if (!f.colours || n <= 0 || GetHandleSize(f.colours) < n * 2) return {};
  const auto* p = reinterpret_cast<const uint16_t*>(*f.colours);
  return std::vector<uint16_t>(p, p + n);
}

void GrowBox(double* b6, const TPt3d& v) {
  b6[0] = std::max(b6[0], v.x);
  b6[1] = std::max(b6[1], v.y);
  b6[2] = std::max(b6[2], v.z);
  b6[3] = std::min(b6[3], v.x);
  b6[4] = std::min(b6[4], v.y);
  b6[5] = std::min(b6[5], v.z);
}

int32_t ClipCode(const TPt3d& p, const Rect& r) { return ScreenClipCode(p.x, p.y, r.top, r.left, r.bottom, r.right); }

double StockDepthScale(const TPt3d& low, const CBox3d& box) {
  const double dx = box.max.x - low.x;
  const double dy = box.max.y - low.y;
  const double dz = box.max.z - low.z;
  const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
  // A diagonal of 300 gives a scale of 200, so that it spans 60000 depth units.
  return d == 0 ? 60000.0 : 60000.0 / d;
}

trMatrix Translation(double x, double y, double z) {
  trMatrix m;
  return TranslationMatrix(m, TPt3d{x, y, z});
}

trMatrix& GetUnscaledViewMatrix(trMatrix& out) {
  out = *CurrentViewMatrix();
  // Without the translate flag the last column is taken to be zero already.
  if (out.cls & kMatTranslate) {
    out.cls = int16_t(out.cls & ~kMatTranslate);
    for (int r = 0; r < 3; ++r) out.m[r][3] = 0;
  }
  const double s = ViewScale();
  // At view scale 4, a row x entry of 4 and a row y entry of -4 both become 1; depth carries no
  // view scale here.
  const double k[3] = {1 / s, -1 / s, 1};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) out.m[r][c] *= k[r];
  return out;
}

double StockBoxDepthOffset(double depthScale, const CBox3d& box, int32_t /*workPiece*/) {
  trMatrix m;
  GetUnscaledViewMatrix(m);
  double lo = HUGE_VAL;
  double hi = -HUGE_VAL;
  for (int i = 0; i < 8; ++i) {
    // The bits of i choose the corner: 5 means maximum x, minimum y, maximum z.
    TPt3d p{(i & 1) ? box.max.x : box.min.x, (i & 2) ? box.max.y : box.min.y,
            (i & 4) ? box.max.z : box.min.z};
    TransformPos(p, m);
    lo = std::min(lo, p.z);
    hi = std::max(hi, p.z);
  }
  // Depths from -50 to 150 with scale 200 give -10000, which brings the middle of the box to depth
  // 0.
  return -(lo + hi) / 2 * depthScale;
}
