#include "display/cutpart/straight_moves.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "display/cutpart/depth_images.h"
#include "display/cutpart/facet_raster.h"
#include "display/cutpart/render_colors.h"
#include "display/cutpart/render_slots.h"
#include "display/cutpart/shape_records.h"
#include "display/cutpart/tool_bodies.h"
#include "display/cutpart/tool_images.h"
#include "display/cutpart/tool_placement.h"
#include "display/view/view_matrices.h"
#include "geometry/plane_geom.h"
#include "platform/memory.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_store.h"

namespace {

bool gIncomplete = false;
double gRememberedC = 0;

int32_t Blend(int32_t s, int32_t t, int32_t w) { return s + (((t - s) * w) >> 8); }

}  // namespace

uint16_t ToPartRamp(uint16_t s, int32_t ramp) {
  const RampDescriptor& r0 = RenderRamp(0);
  const int32_t n = std::max<int32_t>(r0.count, 1);
  const int32_t rel = int32_t(s) - r0.first;
  if (rel < 0) return s;
  if (rel / n == ramp) return s;
  return uint16_t(RenderRamp(ramp).first + rel % n);
}

void ResetSweepMemory() {
  gIncomplete = false;
  gRememberedC = 0;
}

SweepMeridians SweepMeridiansFor(double angleDeg) {
  SweepMeridians m;
  m.c = (angleDeg + 90) / 5;
  m.a = int32_t(m.c + 0.5);
  m.w = int32_t(256 * (m.c - std::floor(m.c)));
  const bool roundedDown = m.a <= m.c;
  m.sector = roundedDown ? m.a : m.a - 1;
  m.b = m.a + 36;
  while (m.a >= 72) m.a -= 72;
  while (m.b >= 72) m.b -= 72;
  m.sector = ((m.sector % 72) + 72) % 72;
  return m;
}

double PlungeStep(int32_t tool) {
  const double p = 1 / ViewScale();
  const QVTools::QV_MillTool* t = QVTools::GetMillTool(tool);
  if (!t) return p;
  const int32_t kind = int32_t(t->GetType());
  if (kind == 18 || kind == 19 || kind == 20) return p;
  double len = t->GetFluteLen(true);
  if (kind == 11) len = std::max(t->GetLen(true), len);
  len -= t->GetCornerRad(true) + t->GetTopCornerRad(true) + p;
  return len < p ? p : len;
}

void StepLineCut(const TPt3d& end, bool coarse, bool show, int32_t wpSlot, int32_t flowSlot) {
  const double s = coarse ? 10 : 1;
  OrientSlotTool(flowSlot, wpSlot, nullptr, true);
  TPt3d e = end;
  ToRenderSpace(e, wpSlot);
  const TPt3d last = GetRenderSlot(flowSlot).lastToolPos;
  const TPt3d d = e - last;
  const double scale = StockSlot(wpSlot).depthScale;
  const double dzPixels = std::fabs(ViewScale() / (scale != 0 ? scale : 1) * d.z);
  if (std::fabs(d.x) >= s || std::fabs(d.y) >= s || dzPixels >= s) {
    const double m = std::max({std::fabs(d.x), std::fabs(d.y), dzPixels});
    const int32_t k = int32_t(std::floor(m / s));
    TPt3d pos = last;
    for (int32_t i = 0; i < k; ++i) {
      pos += d * (1.0 / k);
      StampToolImage(pos, wpSlot, flowSlot, 0, false);
    }
  }
  StampToolImage(e, wpSlot, flowSlot, 0, show);
}

void StepPlungeCut(const TPt3d& start, const TPt3d& end, int32_t tool, bool show, int32_t wpSlot,
                   int32_t flowSlot) {
  double step = PlungeStep(tool);
  if (start.z > end.z) step = -step;
  const int32_t k = int32_t((end.z - start.z) / step);
  for (int32_t i = 1; i <= k; ++i)
    StampToolAt({start.x, start.y, start.z + i * step}, false, wpSlot, flowSlot);
  StampToolAt(end, show, wpSlot, flowSlot);
}

void SweepLineCut(const TPt3d& start, const TPt3d& end, bool complete, bool show, int32_t wpSlot,
                  int32_t flowSlot) {
  RenderSlot& rs = GetRenderSlot(flowSlot);
  if (!rs.lineEnvelope) {
    StepLineCut(end, false, show, wpSlot, flowSlot);
    return;
  }
  OrientSlotTool(flowSlot, wpSlot, nullptr, true);
  SweepMeridians sm = SweepMeridiansFor(VecAngleDeg(end - start));
  if (gIncomplete && std::fabs(sm.c - gRememberedC) <= 1e-8) sm.c = gRememberedC;
  gIncomplete = !complete;
  if (gIncomplete) gRememberedC = sm.c;
  TPt3d e = end;
  ToRenderSpace(e, wpSlot);
  const TPt3d s = rs.lastToolPos;
  const ShapeRecord* tool = reinterpret_cast<const ShapeRecord*>(ToolSlot(flowSlot).shapes);
  const int32_t parts = std::min(ShapeListCount(tool), ShapeListCount(rs.lineEnvelope));
  const double depthShift = StockSlot(wpSlot).depthOffset - ToolSlot(flowSlot).depthOffset;
  const int32_t sectorA = sm.sector;
  const int32_t sectorB = (sm.sector + 36) % 72;
  for (int32_t p = 0; p < parts; ++p) {
    const ShapeRecord& t = tool[p];
    ShapeRecord& env = rs.lineEnvelope[p];
    const int32_t pointCount = t.pointCount;
    const int32_t k = pointCount / 72;
    const bool tip = t.tip != 0;
    const int32_t n = 2 * k + (tip ? 1 : 0);
    if (n < 2 || !env.points || !t.points ||
        GetHandleSize(env.points) < 2 * n * int32_t(sizeof(TPt3d)))
      continue;
    const auto* tp = reinterpret_cast<const TPt3d*>(*t.points);
    auto* ep = reinterpret_cast<TPt3d*>(*env.points);
    CBox3d box;
    for (int32_t ring = 0; ring < 2; ++ring) {
      const TPt3d& pos = ring == 0 ? e : s;
      auto put = [&](int32_t at, const TPt3d& q) {
        TPt3d v{pos.x + q.x, pos.y + q.y, q.z + pos.z + depthShift};
        ep[ring * n + at] = v;
        box.AddPoint(v);
      };
      for (int32_t i = 0; i < k; ++i) put(i, tp[72 * i + sm.a]);
      if (tip) put(k, tp[pointCount - 1]);
      for (int32_t i = 0; i < k; ++i) put(n - 1 - i, tp[72 * i + sm.b]);
    }
    const double b6[6] = {box.max.x, box.max.y, box.max.z, box.min.x, box.min.y, box.min.z};
    std::memcpy(env.box, b6, sizeof b6);
    env.colourSlot = t.colourSlot;
    // Band quads: the facing and the blended shades of the tool face in the same profile row.
    std::vector<uint16_t> capEnd(size_t(n), 0), capStart(size_t(n), 0);
    const ShapeFacet first = ReadFacet(t, 0);
    const ShapeFacet last = ReadFacet(t, t.facetCount - 1);
    for (int32_t m = 0; m < n; ++m) {
      ShapeFacet q = ReadFacet(env, m);
      if (!q.colours || GetHandleSize(q.colours) < 8) continue;
      auto* sh = reinterpret_cast<uint16_t*>(*q.colours);
      const ShapeFacet* whole = nullptr;
      if (m == n - 1) whole = &first;
      else if (!tip && m == (n - 2) / 2) whole = &last;
      if (whole) {
        q.side = whole->side;
        const std::vector<uint16_t> ws = Shades(*whole);
        const uint16_t f0 = ws.empty() ? 0 : ws[0];
        for (int32_t i = 0; i < 4; ++i) sh[i] = f0;
      } else {
        const bool alongA = m < k;
        const int32_t row = alongA ? m : n - 2 - m;
        const int32_t face = 1 + row * 72 + (alongA ? sectorA : sectorB);
        const ShapeFacet tf = ReadFacet(t, face);
        q.side = tf.side;
        const std::vector<uint16_t> ts = Shades(tf);
        if (ts.size() >= 3) {
          const size_t vn = ts.size();
          const uint16_t upper = uint16_t(Blend(ts[0], ts[vn - 1], sm.w));
          const uint16_t lower = uint16_t(Blend(ts[1], ts[vn - 2], sm.w));
          sh[0] = sh[3] = alongA ? upper : lower;
          sh[1] = sh[2] = alongA ? lower : upper;
        }
      }
      capEnd[size_t(m)] = sh[0];
      capStart[size_t(m)] = sh[3];
      WriteFacet(env, m, q);
    }
    // Caps: the end cap faces the viewer when the end lies above the start.
    const bool endUp = e.z > s.z;
    for (int32_t c = 0; c < 2; ++c) {
      const int32_t f = n + c;
      ShapeFacet cap = ReadFacet(env, f);
      if (!cap.colours || !cap.indices || cap.vertexCount != n) continue;
      cap.side = (c == 0) == endUp ? 1 : 0;
      auto* idx = reinterpret_cast<uint32_t*>(*cap.indices);
      auto* sh = reinterpret_cast<uint16_t*>(*cap.colours);
      for (int32_t i = 0; i < n; ++i) {
        const int32_t ringPoint = c == 0 ? n - 1 - i : i;  // the cap's own vertex order
        const uint16_t shade = ToPartRamp(c == 0 ? capEnd[size_t(ringPoint)]
                                                 : capStart[size_t(ringPoint)],
                                          t.colourSlot);
        sh[i] = shade;
        const uint32_t point = uint32_t(c == 0 ? ringPoint : n + ringPoint);
        idx[i] = (i > 0 && shade != sh[i - 1]) ? (point | kEdgeColourFlag) : point;
      }
      WriteFacet(env, f, cap);
    }
  }
  FreeSweepImage();
  BuildShapeImages(rs.lineEnvelope, parts, &SweepSpans(), &SweepImage(), false, wpSlot);
  const double len = (end - start).length();
  TrimToolSpans(SweepSpans(), SweepImage(), wpSlot, len > 1 / ViewScale());
  RecolourToolImages(SweepImage(), SweepSpans(), ToolSlotMode(flowSlot), ToolSlotModeFull(flowSlot));
  StampSweepImage(e, wpSlot, flowSlot);
  StampToolImage(e, wpSlot, flowSlot, complete ? 0 : 1, show);
  FreeSweepImage();
}
