/*
 * Draws mill holders and spindle back-ends as half profiles of straight lines and stores them with
 * their tools. A holder is drawn from the axis outward and up, the back-end is stacked on its top,
 * and a last line returns to the axis. Applying a holder builds that outline in the record's
 * units, scales it to the part's, then sets the holder offset and stores the path. The front path
 * goes the other way: it draws the back-end alone and takes that many features off the end of the
 * stored outline, so both builders must emit the same back-end lines.
 */
#include "tools/holders/holder_outlines.h"

#include <vector>

#include "geometry/machine_def_seam.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_writer.h"
#include "pathdata/store/stored_path.h"
#include "platform/vecmat_scale.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_services.h"
#include "tools/classes/tool_store.h"
#include "tools/classes/tool_types.h"
#include "tools/holders/holder_database.h"
#include "tools/holders/tool_holders.h"
#include "tools/keys/tool_info.h"
#include "tools/part/tool_table.h"

namespace {

bool PartInches() { return QVTools::GetPartUnits() == QVTools::kToolInch; }

bool ToolInches(int32_t tool) {
  const QVTools::QV_MarskTool* t = QVTools::GetTool(tool);
  return t ? t->GetUnits() == QVTools::kToolInch : PartInches();
}

int32_t BackendKindOf(int32_t tool) {
  const QVTools::QV_MarskTool* t = QVTools::GetTool(tool);
  return GetTGBackend(t ? t->GetTG() : 0);
}

// The factor that takes a length of tool n's units into the part's; 1 when they agree.
double ToPartFactor(int32_t tool) {
  // An inch tool in a millimetre part gives 25.4, so a length of 2 becomes 50.8.
  const bool toolInches = ToolInches(tool);
  if (toolInches == PartInches()) return 1;
  return toolInches ? 25.4 : 1 / 25.4;
}

void ScaleAboutOrigin(CPath& path, double k) {
  if (k == 1) return;
  trMatrix m;
  ScalingMatrix(m, TPt3d{k, k, k});
  path.transform(m);
}

bool EnsureOpen(CPath& path) { return path.is_open() || path.open(2, -1); }

// The back-end points B0 to B9 stacked on base height b (the record is packed: read by value).
void BackendPoints(const MillBackendRecord& rec, double b, TPt3d out[10]) {
  // Each E serves two points and each M is the rise to the next one. With b 0, E[0] 2 and M[0] 1,
  // B0 is (1, 0) and B1 is (1, 1); B2 then takes its radius from E[1].
  double y = b;
  for (int i = 0; i < 10; ++i) {
    if (i > 0) y += rec.M[i - 1];
    const double e = rec.E[i / 2];
    out[i] = TPt3d{e / 2, y, 0};
  }
}

// The y of the highest-numbered point above 0, else `none`.
double TopOf(const TPt3d* points, int n, double none) {
  for (int i = n - 1; i >= 0; --i) {
    if (points[i].y > 0) return points[i].y;
  }
  return none;
}

// A point whose x is 0 or less draws nothing: the next line starts at the last point drawn.
void LineTo(PathBuffer& buf, TPt3d& current, const TPt3d& to) {
  buf.add(MakeLineFeature(current, to));
  current = to;
}
void LineToIfOff(PathBuffer& buf, TPt3d& current, const TPt3d& to) {
  if (to.x > 0) LineTo(buf, current, to);
}

bool IsHorizontal(const CFeature& f) { return f.start().y == f.end().y; }

}  // namespace

void BuildMillHolderOutline(CPath& path, const tlHolder& record, bool holderOnly, int32_t tool) {
  if (!EnsureOpen(path)) return;
  PathBuffer buf(&path, PathBufParams());
  MillBackendRecord backend;
  GetToolBackendRec(&backend, tool > 0 ? tool : -1);
  const tlHolder h = record;
  const TPt3d H[7] = {
      {h.D1 / 2, 0, 0},
      {h.D2 / 2, h.L1, 0},
      {h.D2 / 2, h.L1 + h.L2, 0},
      {h.D3 / 2, h.L1 + h.L2 + h.L3, 0},
      {h.D3 / 2, h.L1 + h.L2 + h.L3 + h.L4, 0},
      {h.D4 / 2, h.L1 + h.L2 + h.L3 + h.L4 + h.L5, 0},
      {h.D4 / 2, h.L1 + h.L2 + h.L3 + h.L4 + h.L5 + h.L6, 0},
  };
  // Only heights count here: a point left undrawn because its diameter is 0 still raises the top
  // on which the back-end is set.
  const double top = TopOf(H, 7, 0);
  const bool withBackend = !holderOnly && backend.id != -1;
  TPt3d current{0, 0, 0};
  // Without a back-end the bottom runs from the axis straight to H1; the nose H0 is drawn only
  // on the way up to a back-end.
  if (withBackend) LineTo(buf, current, H[0]);
  for (int i = 1; i < 7; ++i) LineToIfOff(buf, current, H[i]);
  double finalHeight = top;
  if (withBackend) {
    TPt3d B[10];
    BackendPoints(backend, top, B);
    LineTo(buf, current, B[0]);
    for (int i = 1; i < 10; ++i) LineToIfOff(buf, current, B[i]);
    finalHeight = TopOf(B, 10, top);
  }
  LineTo(buf, current, TPt3d{0, finalHeight, 0});
  buf.sync();
}

void BuildBackendOutline(int32_t kind, CPath& path, int32_t tool) {
  if (kind == 25) return;
  MillBackendRecord rec;
  // Back-end records are numbered one above the kind.
  GetDBMillBackend(&rec, kind + 1, ToolInches(tool));
  // No record adds nothing.
  if (rec.id == -1 || !EnsureOpen(path)) return;
  // The lines are built in a path of their own because the scaling below moves a whole path, and
  // the caller's may already hold other features.
  CPath local;
  if (!local.open(2, -1)) return;
  {
    PathBuffer buf(&local, PathBufParams());
    TPt3d B[10];
    BackendPoints(rec, 0, B);
    TPt3d current = B[0];
    // Same points and same skipping rule as in BuildMillHolderOutline, where the line into B0
    // comes on top; GetMTlHolderFrontPath relies on the counts matching.
    for (int i = 1; i < 10; ++i) LineToIfOff(buf, current, B[i]);
    LineTo(buf, current, TPt3d{0, TopOf(B, 10, 0), 0});
    buf.sync();
  }
  ScaleAboutOrigin(local, ToPartFactor(tool));
  local.copy_to(path);
  local.close();
}

void ApplyMillHolderToTool(const tlHolder& record, int32_t tool) {
  if (!QVTools::GetMillTool(tool)) return;
  const tlHolder h = record;
  if (h.id < 0) return;
  CPath outline;
  if (!outline.open(2, -1)) return;
  BuildMillHolderOutline(outline, h, false, tool);
  const double k = ToPartFactor(tool);
  ScaleAboutOrigin(outline, k);
  // The record's lengths are scaled by the same factor as the outline, so offset and drawing
  // agree.
  const double length = (h.L1 + h.L2 + h.L3 + h.L4 + h.L5 + h.L6) * k;
  // The offset takes the gauge of the same back-end the outline was built on: the tool's own
  // turret group's, whichever tool is current.
  if (GetToolTableStatus(tool) != 0) {
    SetToolHolderOffset(tool, length + GetBackendGaugeOffset(BackendKindOf(tool)));
  }
  StoreToolHolderPath(tool, outline);
  outline.close();
}

void ApplyMillHolderToCurTool(const tlHolder& record) {
  const int32_t tool = GetCurrentToolNumber();
  if (!QVTools::GetMillTool(tool)) return;
  ApplyMillHolderToTool(record, tool);
}

void UpdateToolHolderOutline(int32_t tool) {
  const QVTools::QV_MillTool* mill = QVTools::GetMillTool(tool);
  if (!mill || mill->GetHolderType() != 0) return;
  tlHolder rec;
  // Here 0 means the record was found; any other result leaves the tool's stored outline alone.
  if (GetDBMillHolder(static_cast<int32_t>(mill->GetHolderID()), &rec, ToolInches(tool)) != 0) {
    return;
  }
  ApplyMillHolderToTool(rec, tool);
}

bool GetMTlHolderFrontPath(int32_t tool, CPath& out) {
  if (!IsHolderDBReady() || !QVTools::GetMillTool(tool)) return false;
  UpdateToolHolderOutline(tool);
  // The tool is fetched anew after the update instead of keeping a pointer across it.
  const QVTools::QV_MillTool* mill = QVTools::GetMillTool(tool);
  if (!mill || mill->GetHolderType() != 0) return false;
  CPath stored, backend;
  std::vector<CFeature> front;
  if (stored.open(2, -1) && GetLatheToolShapePath(stored, tool)) {
    if (backend.open(2, -1)) BuildBackendOutline(BackendKindOf(tool), backend, tool);
    // The back-end's features are the last ones stored, so the rest is the holder: 12 stored and 5
    // of back-end leave the first 7. The line from the holder's top to B0, or to the axis without
    // a back-end, is still among them; when it is horizontal the loop below drops it.
    const int32_t n = stored.count() - (backend.is_open() ? backend.count() : 0);
    CFeature f;
    for (int32_t i = 0; i < n; ++i) {
      if (stored.get(i, f)) front.push_back(f);
    }
  }
  stored.close();
  backend.close();
  while (!front.empty() && IsHorizontal(front.back())) front.pop_back();
  if (!front.empty() && EnsureOpen(out)) {
    for (const CFeature& f : front) out.append(f);
  }
  // Features that out held before the call count too.
  return out.is_open() && out.count() > 0;
}
