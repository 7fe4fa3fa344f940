#include "display/cutpart/facet_raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "display/cutpart/cut_cursor.h"
#include "display/cutpart/depth_images.h"
#include "display/cutpart/raster_memory.h"
#include "display/cutpart/render_colors.h"
#include "display/cutpart/scan_table.h"
#include "display/cutpart/shape_records.h"
#include "display/cutpart/span_fills.h"
#include "display/cutpart/stock_build.h"
#include "display/geowindow/geo_ports.h"
#include "geometry/machine_def_seam.h"
#include "pathdata/spans/span_rgn.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"

namespace {

double Cross(const TPt3d& o, const TPt3d& a, const TPt3d& b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

bool InTriangle(const TPt3d& p, const TPt3d& a, const TPt3d& b, const TPt3d& c, double sign) {
  return Cross(a, b, p) * sign >= 0 && Cross(b, c, p) * sign >= 0 && Cross(c, a, p) * sign >= 0;
}

struct Fill {
  CPRImage& image;
  CPRScanTable& table;
  SpanRgn* region;
  int32_t stride;
  int32_t slot;
  uint16_t outlineColour = 0;
  bool noOutline = false;
  void Run(bool top) {
    const Rect& b = image.bounds;
    switch (image.kind) {
      case kImageStock:
        FillStockSpans(image, table, b.left, b.right, stride, top, region, slot);
        break;
      case kImageTool:
      case kImageHolder:
        FillToolSpans(image, table, b.left, b.right, stride, top, region);
        break;
      case kImageSwept:
      case kImageSweptTop:
        FillShapeSpans(image, table, b.left, b.right, stride, top, region, outlineColour,
                       noOutline);
        break;
      default:
        break;
    }
  }
};

}  // namespace

int32_t ScreenClipCode(double x, double y, int32_t top, int32_t left, int32_t bottom,
                       int32_t right) {
  int32_t code = 0;
  if (x < left) code |= 1;
  if (x >= right) code |= 2;
  if (y < top) code |= 4;
  if (y >= bottom) code |= 8;
  return code;
}

std::vector<std::vector<TPt3d>> PartitionPolygon(const std::vector<TPt3d>& polygon) {
  std::vector<std::vector<TPt3d>> pieces;
  const size_t n = polygon.size();
  if (n < 3) return pieces;
  double area = 0;
  for (size_t i = 0; i < n; ++i) {
    const TPt3d& a = polygon[i];
    const TPt3d& b = polygon[(i + 1) % n];
    area += a.x * b.y - b.x * a.y;
  }
  const double sign = area >= 0 ? 1 : -1;
  std::vector<size_t> left(n);
  for (size_t i = 0; i < n; ++i) left[i] = i;
  // Ear clipping: a convex corner with no other vertex inside its triangle is cut off.
  size_t guard = 0;
  while (left.size() > 3 && guard < 4 * n * n) {
    bool cut = false;
    const size_t m = left.size();
    for (size_t i = 0; i < m && !cut; ++i) {
      const TPt3d& a = polygon[left[(i + m - 1) % m]];
      const TPt3d& b = polygon[left[i]];
      const TPt3d& c = polygon[left[(i + 1) % m]];
      if (Cross(a, b, c) * sign <= 0) continue;
      bool empty = true;
      for (size_t j = 0; j < m && empty; ++j) {
        if (j == i || j == (i + m - 1) % m || j == (i + 1) % m) continue;
        empty = !InTriangle(polygon[left[j]], a, b, c, sign);
      }
      if (!empty) continue;
      pieces.push_back({a, b, c});
      left.erase(left.begin() + std::ptrdiff_t(i));
      cut = true;
    }
    if (!cut) break;  // degenerate rest (collinear points): no more ears
    ++guard;
  }
  if (left.size() == 3) pieces.push_back({polygon[left[0]], polygon[left[1]], polygon[left[2]]});
  return pieces;
}

void RasterizeFacets(const ShapeRecord* shapes, int32_t count, CPRImage& image, SpanRgn* region,
                     bool unclipped, int32_t slot) {
  if (!shapes || count <= 0) return;
  image.colorIndex = image.colorIndex2 = shapes[0].colourSlot;
  CPRScanTable table;
  // Without its scan table the image would stay empty and look drawn: a shortage like any other
  // inside an image build.
  if (!InitScanTable(table, image.bounds)) throw RenderRecovery(0);
  const Rect& b = image.bounds;
  int32_t stride = int32_t(b.right) - b.left;
  if (image.kind == kImageStock) {
    const int32_t cols = StockSlot(slot).tileSize.h;
    stride = cols > 0 ? stride / cols : 0;
  }
  Fill fill{image, table, region, stride, slot};
  const bool swept = image.kind == kImageSwept || image.kind == kImageSweptTop;
  // A work piece that spins the part shows its sweeps without outlines.
  fill.noOutline = swept && IsLatheWP(slot + 1);
  struct TableGuard {
    CPRScanTable& t;
    ~TableGuard() { FreeScanTable(t); }
  } guard{table};
  for (int32_t s = 0; s < count; ++s) {
    const ShapeRecord& shape = shapes[s];
    if (!shape.points || !shape.facets) continue;
    {
      const RampDescriptor& ramp = RenderRamp(shape.colourSlot);
      fill.outlineColour = uint16_t(ramp.first + 9 * ramp.count / 10);
    }
    const int32_t points = GetHandleSize(shape.points) / int32_t(sizeof(TPt3d));
    const int32_t facetCount = shape.facetCount;  // packed fields are read by value
    const int32_t facets = std::min<int32_t>(facetCount, GetHandleSize(shape.facets) / 35);
    for (int32_t f = 0; f < facets; ++f) {
      SpinCutCursor(-32);
      ShapeFacet facet;
      std::memcpy(&facet, *shape.facets + f * 35, sizeof facet);
      if (!facet.visible || facet.vertexCount < 2 || !facet.indices) continue;
      const int32_t vertexCount = facet.vertexCount;
      const int32_t n = std::min<int32_t>(vertexCount, GetHandleSize(facet.indices) / 4);
      const auto* idx = reinterpret_cast<const uint32_t*>(*facet.indices);
      const uint16_t* col = facet.colours && GetHandleSize(facet.colours) >= n * 2
                                ? reinterpret_cast<const uint16_t*>(*facet.colours)
                                : nullptr;
      const auto* pts = reinterpret_cast<const TPt3d*>(*shape.points);
      std::vector<TPt3d> v;
      std::vector<int32_t> c;
      bool bad = false;
      for (int32_t i = 0; i < n; ++i) {
        const uint32_t k = idx[i] & ~kEdgeColourFlag;
        if (k >= uint32_t(points)) {
          bad = true;
          break;
        }
        v.push_back(pts[k]);
        c.push_back(col ? col[i] : 0);
      }
      if (bad) continue;  // a damaged facet is left out, never read past its points
      if (!unclipped) {
        int32_t all = 15;
        for (const TPt3d& p : v) all &= ScreenClipCode(p.x, p.y, b.top, b.left, b.bottom, b.right);
        if (all) continue;
      }
      const bool top = facet.side != 0;
      // Outlines belong to swept shape images.
      SetOutlinedFacet(swept && facet.outlined != 0);
      auto drawRing = [&](const std::vector<TPt3d>& ring, const std::vector<int32_t>& colours,
                          const uint32_t* flags) {
        ClearHorizontalEdges();
        ResetScanLimits(table);
        const size_t m = ring.size();
        for (size_t i = 1; i <= m; ++i) {
          const size_t a = i - 1;
          const size_t e = i % m;
          const bool carry = flags && (flags[e] & kEdgeColourFlag);
          AddScanEdge(table, ring[a], ring[e], colours[a], carry ? colours[a] : colours[e], true,
                      unclipped);
        }
        fill.Run(top);
      };
      if (facet.convex) {
        drawRing(v, c, idx);
      } else {
        if (!top) std::reverse(v.begin(), v.end());
        for (const auto& piece : PartitionPolygon(v))
          drawRing(piece, std::vector<int32_t>(piece.size(), c[0]), nullptr);
      }
    }
  }
}

void BuildShapeImages(const ShapeRecord* shapes, int32_t count, SpanRgn** regionsOut,
                      CPRImage** imagesOut, bool withTopColours, int32_t slot) {
  const int32_t listed = ShapeListCount(shapes);
  const int32_t n = count < 0 ? listed : std::min(count, listed);
  CPRImage* images = NewImageArray(n, nullptr);
  SpanRgn* regions = nullptr;
  NewSpanRgns(n, &regions);
  if (n > 0 && (!images || !regions)) {
    DisposeImages(&images);
    FreeSpanRgns(&regions);
    throw RenderRecovery(0);
  }
  const Rect port = GetGeoPortRect();
  auto clampBox = [](double v) { return std::clamp(v, -32767.0, 32767.0); };
  auto side = [](double v) { return int16_t(std::clamp(std::trunc(v), -32767.0, 32767.0)); };
  try {
    for (int32_t i = 0; i < n; ++i) {
      double box[6];
      std::memcpy(box, shapes[i].box, sizeof box);
      const Rect cand{side(clampBox(box[4])), side(clampBox(box[3])), side(clampBox(box[1]) + 1),
                      side(clampBox(box[0]) + 1)};
      Rect rect;
      if (!SectRect(&cand, &port, &rect)) continue;
      const bool unclipped = cand.left > port.left && cand.top > port.top &&
                             cand.right < port.right && cand.bottom < port.bottom;
      SpanRgn& region = regions[i];
      if (!InitSpanRgn(rect.top, int16_t(rect.bottom - 1), &region)) throw RenderRecovery(0);
      CPRImage& image = images[i];
      image.kind = withTopColours ? kImageSweptTop : kImageSwept;
      image.bounds = rect;
      image.tiles = NewHandleClear(sizeof(CPRTile));
      if (!image.tiles) throw RenderRecovery(0);
      image.tileCount = 1;
      AddImageLayer(image, 0, kEmptyDepth, 0, slot);
      RasterizeFacets(&shapes[i], 1, image, &region, unclipped, slot);
      TrimSpanRgn(&region);
      ComputeRowLimitsInRegion(image, region, slot);
    }
  } catch (...) {
    DisposeImages(&images);
    FreeSpanRgns(&regions);
    throw;
  }
  if (regionsOut) *regionsOut = regions;
  else FreeSpanRgns(&regions);
  if (imagesOut) *imagesOut = images;
  else DisposeImages(&images);
}
