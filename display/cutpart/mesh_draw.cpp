#include "display/cutpart/mesh_draw.h"

#include <cstring>
#include <vector>

#include "display/cutpart/render_colors.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"

namespace {

int16_t Pixel(double v) {
  if (!(v > -32768.0)) return -32768;
  if (!(v < 32767.0)) return 32767;
  return int16_t(v);  // truncated, as the rasteriser's integer conversion does
}

}  // namespace

void DrawMeshes(const ShapeRecord* list, int32_t facing) {
  const int32_t n = ShapeListCount(list);
  CGrafPtr port = RenderPort();
  if (n == 0 || !port) return;
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(reinterpret_cast<GrafPtr>(port));
  PenState pen;
  GetPenState(&pen);
  PenNormal();
  const bool wantFacing = facing != 0;
  for (int32_t m = 0; m < n; ++m) {
    const ShapeRecord& r = list[m];
    if (!r.points || !r.facets) continue;
    const auto* pts = reinterpret_cast<const TPt3d*>(*r.points);
    const int32_t pointCount = GetHandleSize(r.points) / int32_t(sizeof(TPt3d));
    const int32_t facets = GetHandleSize(r.facets) / int32_t(sizeof(ShapeFacet));
    for (int32_t f = 0; f < facets; ++f) {
      const ShapeFacet facet = ReadFacet(r, f);
      if (!facet.visible || (facet.side != 0) != wantFacing || facet.vertexCount < 1) continue;
      if (!facet.indices || GetHandleSize(facet.indices) < facet.vertexCount * 4) continue;
      const auto* idx = reinterpret_cast<const uint32_t*>(*facet.indices);
      const std::vector<uint16_t> shades = Shades(facet);
      bool inRange = true;
      for (int32_t k = 0; k < facet.vertexCount; ++k)
        inRange = inRange && int64_t(idx[k] & ~kEdgeColourFlag) < pointCount;
      if (!inRange) continue;
      int64_t sum = 0;
      for (uint16_t s : shades) sum += s;
      const int16_t colour = shades.empty() ? 0 : int16_t(sum / int64_t(shades.size()));
      PolyHandle poly = OpenPoly();
      const TPt3d& p0 = pts[idx[0] & ~kEdgeColourFlag];
      MoveTo(Pixel(p0.x), Pixel(p0.y));
      for (int32_t k = 1; k < facet.vertexCount; ++k) {
        const TPt3d& p = pts[idx[k] & ~kEdgeColourFlag];
        LineTo(Pixel(p.x), Pixel(p.y));
      }
      LineTo(Pixel(p0.x), Pixel(p0.y));
      ClosePoly();
      PmForeColor(colour);
      PaintPoly(poly);
      KillPoly(poly);
    }
  }
  SetPenState(&pen);
  SetPort(saved);
}

ShapeRecord* JoinMeshArrays(const ShapeRecord* a, const ShapeRecord* b) {
  if (!a || !b) return nullptr;
  const int32_t na = ShapeListCount(a), nb = ShapeListCount(b);
  ShapeRecord* ca = CopyShapeList(a);
  ShapeRecord* cb = CopyShapeList(b);
  ShapeRecord* out = AllocShapeList(na + nb);
  if (!ca || !cb || !out) {
    ReleaseShapeList(&ca);
    ReleaseShapeList(&cb);
    ReleaseShapeList(&out);
    return nullptr;
  }
  // The copies' handles move into the joined list; only their blocks are left to free.
  std::memcpy(out, ca, size_t(na) * sizeof(ShapeRecord));
  std::memcpy(out + na, cb, size_t(nb) * sizeof(ShapeRecord));
  DisposePtr(reinterpret_cast<Ptr>(ca));
  DisposePtr(reinterpret_cast<Ptr>(cb));
  return out;
}

Handle NewShadeHandle(int32_t n) { return n < 0 ? nullptr : NewHandleClear(Size(n) * 2); }

Handle NewFacetHandle(int32_t n) {
  return n < 0 ? nullptr : NewHandleClear(Size(n) * Size(sizeof(ShapeFacet)));
}

bool AllocPolygonVertices(ShapeFacet& facet, int32_t n) {
  // The facet record is packed: its handles are read and written by value.
  Handle old[3] = {facet.indices, facet.colours, facet.normals};
  for (Handle& h : old) DisposeAndClear(&h);
  facet.indices = facet.colours = facet.normals = nullptr;
  facet.vertexCount = 0;
  if (n < 0) return false;
  Handle made[3] = {NewHandleClear(Size(n) * 4), NewShadeHandle(n),
                    NewHandleClear(Size(n) * Size(sizeof(TPt3d)))};
  if (!made[0] || !made[1] || !made[2]) {
    for (Handle& h : made) DisposeAndClear(&h);
    return false;
  }
  facet.indices = made[0];
  facet.colours = made[1];
  facet.normals = made[2];
  facet.vertexCount = n;
  return true;
}

Handle DuplicateHandle(Handle h) {
  if (!h) return nullptr;
  const int32_t size = GetHandleSize(h);
  Handle c = NewHandle(Size(size));
  if (c && size > 0) std::memcpy(*c, *h, size_t(size));
  return c;
}

void DisposeAndClear(Handle* holder) {
  if (!holder || !*holder) return;
  DisposeHandle(*holder);
  *holder = nullptr;
}
