#include "display/cutpart/tool_placement.h"

#include "pathdata/steppers/rotary_wrap.h"

#include <cmath>

#include "display/cutpart/depth_images.h"
#include "display/cutpart/render_slots.h"
#include "display/cutpart/shape_meshes.h"
#include "display/cutpart/shape_records.h"
#include "display/cutpart/stock_cutting.h"
#include "display/cutpart/tool_images.h"
#include "display/cutpart/tool_stamping.h"
#include "display/view/view_matrices.h"
#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "pathdata/spans/span_rgn.h"

namespace {

CPRImage* gSweepImage = nullptr;
int64_t gStamps = 0;
SpanRgn* gSweepSpans = nullptr;

ShapeRecord* Mesh(int32_t slot) { return reinterpret_cast<ShapeRecord*>(ToolSlot(slot).shapes); }

trMatrix Stored(const ShapeRecord* mesh) {
  trMatrix m;
  if (!DecodeMatrix(mesh->orientation, kMatrixRecordSize, m)) GetIdentityMatrix(m);
  return m;
}

void Store(ShapeRecord* mesh, const trMatrix& m) { EncodeMatrix(m, mesh->orientation); }

int32_t FlowOf(int32_t slot) { return slot % kRenderFlowSlots; }

}  // namespace

CPRImage*& SweepImage() { return gSweepImage; }
SpanRgn*& SweepSpans() { return gSweepSpans; }

void FreeSweepImage() {
  DisposeImages(&gSweepImage);
  FreeSpanRgns(&gSweepSpans);
}

trMatrix GetSlotToolOrientation(int32_t slot) {
  const ShapeRecord* mesh = Mesh(slot);
  trMatrix m;
  if (!mesh) return GetIdentityMatrix(m);
  return Stored(mesh);
}

void OrientSlotTool(int32_t slot, int32_t wpSlot, const trMatrix* m, bool rebuild) {
  if (IsMachSimRendering()) return;
  ShapeRecord* mesh = Mesh(slot);
  if (!mesh) return;
  const trMatrix stored = Stored(mesh);
  const bool newIdentity = !m || m->cls == kMatIdentity;
  if (stored.cls == kMatIdentity && newIdentity && (!rebuild || GetToolImage(slot))) return;
  trMatrix target;
  if (m) target = *m;
  else GetIdentityMatrix(target);
  trMatrix rel = target;
  trMatrix inv = stored;
  InvertMatrix(inv);
  ConcatMatrices(rel, inv);
  ClassifyMatrix(rel);
  if (rel.cls != kMatIdentity) {
    // The mesh turns about the tool's tip, where it was built.
    const TPt3d o = GetRenderSlot(slot).toolOrigin;
    trMatrix about, back;
    TranslationMatrix(about, o);
    TranslationMatrix(back, {-o.x, -o.y, -o.z});
    ConcatMatrices(about, rel);
    ConcatMatrices(about, back);
    TransformShapeMesh(mesh, ToolSlot(slot).depthOffset, StockSlot(wpSlot).depthScale, about,
                       GetDisplayCS());
    DisposeToolImage(slot);
    DisposeToolSpans(slot);
  }
  Store(mesh, target);
  if (rebuild) EnsureSlotToolImage(slot, wpSlot);
}

void OrientSlotToolToAxis(int32_t slot, int32_t wpSlot, const TPt3d& axis, const TPt3d* xAxis,
                          bool rebuild) {
  if (IsMachSimRendering() || !Mesh(slot)) return;
  const trMatrix stored = Stored(Mesh(slot));
  const TPt3d z{stored.m[0][2], stored.m[1][2], stored.m[2][2]};
  if (!xAxis && (!rebuild || GetToolImage(slot)) && Dot(axis, z) > 0.99995) return;
  trMatrix m;
  MatrixFromAxes(m, axis, xAxis, nullptr);
  OrientSlotTool(slot, wpSlot, &m, rebuild);
}

bool EnsureSlotToolImage(int32_t slot, int32_t wpSlot) {
  if (GetToolImage(slot)) return false;
  const int32_t saved = GetRenderPhase();
  const int32_t savedBusy = GetRenderBusySlot();
  SetRenderPhase(1);
  SetRenderBusySlot(slot);
  try {
    BuildToolImages(slot, wpSlot);
    TrimToolSpans(ToolSlot(slot).spans, GetToolImage(slot), wpSlot, true);
    RecolourToolImages(GetToolImage(slot), ToolSlot(slot).spans, ToolSlotMode(slot),
                       ToolSlotModeAlt(slot));
  } catch (const RenderRecovery&) {
    ReleaseImageAllocJournal();
    DisposeToolImage(slot);
    DisposeToolSpans(slot);
  }
  SetRenderPhase(saved);
  SetRenderBusySlot(savedBusy);
  return GetToolImage(slot) != nullptr;
}

int64_t RenderStampCount() { return gStamps; }
void ResetRenderStampCount() { gStamps = 0; }

namespace {

bool gDeferToolDrawing = false;

// StampTool at the stamping recovery point: a shortage there freed this slot's images, so the
// stamp reads them again (building clipped ones); a second shortage leaves the position
// unstamped.
bool StampWithRecovery(const TPt3d& q, int32_t kind, bool shown, int32_t wpSlot, int32_t slot,
                       Rect* changed) {
  const int32_t savedBusy = GetRenderBusySlot();
  SetRenderBusySlot(slot);
  struct Restore {
    int32_t busy;
    ~Restore() { SetRenderBusySlot(busy); }
  } restore{savedBusy};
  const bool mode2 = GetToolDisplayMode() == 2;
  try {
    return StampTool(q, kind, shown, mode2, wpSlot, slot, changed);
  } catch (const RenderRecovery& e) {
    if (e.point() != 2) throw;
    ReleaseImageAllocJournal();
    try {
      return StampTool(q, kind, shown, mode2, wpSlot, slot, changed);
    } catch (const RenderRecovery& again) {
      if (again.point() != 2) throw;
      ReleaseImageAllocJournal();
      return false;
    }
  }
}

}  // namespace

void SetToolDrawingDeferred(bool on) { gDeferToolDrawing = on; }
bool IsToolDrawingDeferred() { return gDeferToolDrawing; }

void StampToolImage(const TPt3d& q, int32_t wpSlot, int32_t slot, int32_t kind, bool show) {
  if (IsMachSimRendering()) return;
  ++gStamps;
  const bool shown = show && GetToolDisplayMode() != 0;
  RenderSlot& flow = GetRenderSlot(FlowOf(slot));
  if (shown && gDeferToolDrawing) {
    // Nobody sees this tool unless the run stops here: the stamp only cuts, and the tool is
    // drawn when the run ends on it. A tool still waiting has not been taken off by a restore,
    // so it goes into the picture first, as it would have.
    ShowDeferredTool(FlowOf(slot));
    Rect changed{0, 0, 0, 0};
    // Only a cutting stamp changes the stock; the others would just have drawn the tool.
    if (kind == 0 && StampWithRecovery(q, kind, false, wpSlot, slot, &changed))
      AddDirtyRect(FlowOf(slot), changed);
    flow.deferredTool = true;
    flow.deferredPos = q;
    flow.deferredKind = kind;
    flow.deferredWP = wpSlot;
    flow.deferredToolSlot = slot;
    GetRenderSlot(slot).lastToolPos = q;
    return;
  }
  Rect changed{0, 0, 0, 0};
  if (StampWithRecovery(q, kind, shown, wpSlot, slot, &changed)) {
    if (shown) SetPendingToolRect(FlowOf(slot), changed);
    else AddDirtyRect(FlowOf(slot), changed);
  }
  GetRenderSlot(slot).lastToolPos = q;
}

void ShowDeferredTool(int32_t flowSlot) {
  RenderSlot& flow = GetRenderSlot(flowSlot);
  if (!flow.deferredTool) return;
  flow.deferredTool = false;
  // The stamp that cut at this point already took its material: drawn again there, the tool
  // cuts nothing more and shows as the stamp would have shown it. Its pixels were counted then.
  const int64_t cuts = StockPixelCutCount();
  Rect changed{0, 0, 0, 0};
  const bool drawn = StampWithRecovery(flow.deferredPos, flow.deferredKind, true, flow.deferredWP,
                                       flow.deferredToolSlot, &changed);
  AddStockPixelCuts(cuts - StockPixelCutCount());
  if (drawn) SetPendingToolRect(flowSlot, changed);
}

void ShowDeferredTools() {
  for (int32_t k = 0; k < kRenderFlowSlots; ++k) ShowDeferredTool(k);
}

void StampSweepImage(const TPt3d& q, int32_t wpSlot, int32_t slot) {
  if (IsMachSimRendering()) return;
  Rect r{0, 0, 0, 0};
  if (CutStockWithImages(gSweepImage, gSweepSpans, wpSlot, &r)) AddDirtyRect(FlowOf(slot), r);
  GetRenderSlot(slot).lastToolPos = q;
}

namespace {

// Steps 1 and 2 of a stamp at a drawing-CS point: in wrap mode the point goes onto the wrap
// cylinder of the drawing CS and the tool turns to the radial direction there, else the tool
// stands upright; then the point goes to render space.
TPt3d PrepareStamp(const TPt3d& p, int32_t wpSlot, int32_t slot) {
  TPt3d q = p;
  const RenderSlot& rs = GetRenderSlot(slot);
  if (rs.wrapMode) {
    const double radius = rs.wrapRadius;
    TPt3d n{0, 0, 1};
    WrapPoint(q, GetDisplayCS(), &radius, &n);
    OrientSlotToolToAxis(slot, wpSlot, n, nullptr, true);
  } else {
    OrientSlotTool(slot, wpSlot, nullptr, true);
  }
  ToRenderSpace(q, wpSlot);
  return q;
}

}  // namespace

void StampToolAt(const TPt3d& p, bool show, int32_t wpSlot, int32_t slot) {
  if (IsMachSimRendering()) return;
  StampToolImage(PrepareStamp(p, wpSlot, slot), wpSlot, slot, 0, show);
}

void StampToolAtIfMoved(const TPt3d& p, bool show, int32_t wpSlot, int32_t slot) {
  if (IsMachSimRendering()) return;
  const TPt3d q = PrepareStamp(p, wpSlot, slot);
  if (!(show && GetToolDisplayMode() != 0)) {
    const TPt3d& last = GetRenderSlot(slot).lastToolPos;
    const double tol = UnitTolerance();
    if (std::fabs(q.x - last.x) <= tol && std::fabs(q.y - last.y) <= tol &&
        std::fabs(q.z - last.z) <= tol)
      return;
  }
  StampToolImage(q, wpSlot, slot, 0, show);
}

void ConcatSlotToolMatrix(ShapeRecord* mesh, const trMatrix& m) {
  if (!mesh) return;
  trMatrix r = m;
  ConcatMatrices(r, Stored(mesh));
  ClassifyMatrix(r);
  Store(mesh, r);
}

void MoveSlotToolsToCS(int32_t slot, int16_t prevCS, int16_t newCS) {
  const trMatrix* cm = GetMatrixCSToCS(prevCS, newCS, true);
  if (!cm) return;
  trMatrix m = *cm;
  if (m.cls & kMatTranslate) {
    m.cls = int16_t(m.cls & ~kMatTranslate);
    for (int r = 0; r < 3; ++r) m.m[r][3] = 0;
  }
  ConcatSlotToolMatrix(Mesh(slot), m);
  ConcatSlotToolMatrix(Mesh(slot + kRenderFlowSlots), m);
}
