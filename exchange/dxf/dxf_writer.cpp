#include "exchange/dxf/dxf_writer.h"

#include <cmath>
#include <vector>

#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/entity_records.h"
#include "geometry/machine_cs.h"
#include "geometry/plane_geom.h"
#include "geometry/workgroups.h"
#include "pathdata/curves/curve_length.h"
#include "pathdata/curves/curve_store.h"
#include "platform/cursors.h"
#include "platform/toolbox_util.h"
#include "services/alerts.h"
#include "services/run_mode.h"
#include "services/user_abort.h"
#include "solids/exchange/import_progress.h"
#include "solids/exchange/import_sink.h"

namespace {

constexpr int16_t kReaderWordsList = 7;
constexpr int16_t kLayerPrefixEntry = 7;

struct WriteState {
  TextFile* file = nullptr;
  const ExportFilterRec* filter = nullptr;
  std::string layer;
  int32_t position = 0;
  int32_t total = 1;
  uint32_t lastPoll = 0;
};

bool Code(WriteState& s, int16_t code) { return WriteShortLine(code, *s.file); }
bool Real(WriteState& s, int16_t code, double v) { return Code(s, code) && WriteRealLine(v, *s.file); }
bool Text(WriteState& s, int16_t code, const char* text) {
  return Code(s, code) && WriteTextLine(text, *s.file);
}

// "0", name, "8", layer, "62", "0".
void Begin(WriteState& s, const char* name) {
  Text(s, 0, name);
  Text(s, 8, s.layer.c_str());
  Text(s, 62, "0");
}

// x at code, y at code + 10, z at code + 20 unless the output is flat.
void Position(WriteState& s, int16_t code, const TPt3d& p) {
  Real(s, code, p.x);
  Real(s, int16_t(code + 10), p.y);
  if (!s.filter->option) Real(s, int16_t(code + 20), p.z);
}

// One entity written: a poll for a stop now and then, the counter and the progress.
bool Step(WriteState& s, int32_t& counter, int16_t item) {
  const uint32_t now = TickCount();
  if (now - s.lastPoll >= 20) {
    s.lastPoll = now;
    if (CheckUserAbort(0)) return false;
  }
  ++counter;
  DrawImportProgressItem(item, false);
  ++s.position;
  SetImportProgress(2, double(s.position) / double(std::max(s.total, 1)), false);
  return true;
}

TPt3d Pt(const double* v) { return {v[0], v[1], v[2]}; }

int16_t BaseCSOf(int16_t cs) {
  const int16_t base = WPStdCS(GetCSWorkpiece(cs), kStdXY);
  return base > 0 ? base : 1;
}

bool WritePoints(WriteState& s) {
  const int32_t n = GetPointCount(false);
  for (int32_t i = 1; i <= n; ++i) {
    trPoint p{};
    if (!GetPointRecord(i, false, p) || IsDeletedStatus(p.status)) continue;
    if (!GetPointInCS(i, 1, p)) continue;
    if (!Step(s, GetImportCounters().points, kProgressPoints)) return false;
    Begin(s, "POINT");
    Position(s, 10, {p.x, p.y, p.z});
  }
  return true;
}

bool WriteLines(WriteState& s) {
  const int32_t n = GetLineCount(false);
  for (int32_t i = 1; i <= n; ++i) {
    trLine l{};
    if (!GetLineRecord(i, false, l) || IsDeletedStatus(l.status)) continue;
    if (!GetLineInCS(i, 1, true, l)) continue;
    if (!Step(s, GetImportCounters().lines, kProgressLines)) return false;
    Begin(s, "LINE");
    Position(s, 10, Pt(l.start));
    Position(s, 11, Pt(l.end));
  }
  return true;
}

// The DXF arbitrary axis rule: the X axis of the entity system of extrusion n (unit).
TPt3d ArbitraryX(const TPt3d& n) {
  TPt3d a = (std::fabs(n.x) < 1.0 / 64 && std::fabs(n.y) < 1.0 / 64) ? TPt3d{n.z, 0, -n.x}   // Wy x N
                                                                      : TPt3d{-n.y, n.x, 0};  // Wz x N
  a.normalize(1.0, 1e-15);
  return a;
}

bool WriteCircles(WriteState& s) {
  const int32_t n = GetCircleCount(false);
  for (int32_t i = 1; i <= n; ++i) {
    trCircle c{};
    if (!GetCircleRecord(i, false, c) || IsDeletedStatus(c.status)) continue;
    const int16_t cs = c.cs > 0 ? c.cs : 1;
    if (!GetCircleInCS(i, cs, c)) continue;
    if (!Step(s, GetImportCounters().arcs, kProgressArcs)) return false;
    TPt3d centre = Pt(c.centre), start = Pt(c.start), end = Pt(c.end);
    const bool full = SamePoint3d(start, end);
    // DXF arcs run counter-clockwise about their extrusion from 50 to 51.
    if (c.dir != 1) std::swap(start, end);
    // Everything in world coordinates (as lines and points go out). The arc turns
    // counter-clockwise about its CS's Z axis seen in that CS; in world terms that is about
    // Z, or about -Z for a mirrored (left-handed) CS: that is the extrusion.
    TPt3d normal{0, 0, 1};
    if (cs != 1) {
      TPt3d x{1, 0, 0}, y{0, 1, 0};
      TransformVecCS(x, cs, 1);
      TransformVecCS(y, cs, 1);
      TransformVecCS(normal, cs, 1);
      normal.normalize(1.0, 1e-15);
      if (Dot(Cross(x, y), normal) < 0) normal = normal * -1.0;
      for (TPt3d* p : {&centre, &start, &end}) TransformPosCS(*p, cs, 1, true);
    }
    const bool tilted =
        std::fabs(normal.x) > 1e-12 || std::fabs(normal.y) > 1e-12 || normal.z < 1 - 1e-12;
    if (tilted) {
      // Into the entity system of the extrusion: X by the arbitrary axis rule, Y = N x X.
      const TPt3d ax = ArbitraryX(normal), ay = Cross(normal, ax);
      for (TPt3d* p : {&centre, &start, &end}) *p = {Dot(*p, ax), Dot(*p, ay), Dot(*p, normal)};
    } else {
      normal = {0, 0, 1};
    }
    Begin(s, full ? "CIRCLE" : "ARC");
    Position(s, 10, centre);
    Real(s, 40, c.radius);
    if (!full) {
      Real(s, 50, VecAngleDeg(start - centre));
      Real(s, 51, VecAngleDeg(end - centre));
    }
    if (tilted) {
      Real(s, 210, normal.x);
      Real(s, 220, normal.y);
      Real(s, 230, normal.z);
    }
  }
  return true;
}

bool WriteCurves(WriteState& s, int16_t wg) {
  const int32_t n = GetCurveCount(false);
  for (int32_t i = 1; i <= n; ++i) {
    trCurve c{};
    if (!GetCurveRecord(i, c) || IsDeletedStatus(c.status)) continue;
    Geom::Spline spline;
    GetCurveSpline(wg, i, spline, BaseCSOf(c.cs > 0 ? c.cs : 1), true);
    std::vector<ParamPoint> points;
    if (spline.c_count() == 0 || !FlattenSpline(spline, UnitTolerance(), points, false) ||
        points.size() < 2) {
      continue;
    }
    const bool closed = spline.closed();
    // The last point of a closed curve repeats the first: 70 = 1 closes the polyline instead.
    if (closed && SamePoint3d(points.back().pt, points.front().pt)) points.pop_back();
    if (!Step(s, GetImportCounters().curves, kProgressCurves)) return false;
    // A curve at one height is a 2-D polyline at that elevation; any other is a 3-D polyline
    // (flag 8, its vertices flag 32), since a reader takes a 2-D one's z from its elevation.
    bool level = true;
    for (const ParamPoint& p : points) level = level && std::fabs(p.pt.z - points.front().pt.z) <= 1e-12;
    const bool space = !level && !s.filter->option;
    Begin(s, "POLYLINE");
    Text(s, 66, "1");
    if (!s.filter->option) Position(s, 10, {0, 0, space ? 0 : points.front().pt.z});
    Text(s, 70, std::to_string((closed ? 1 : 0) | (space ? 8 : 0)).c_str());
    for (const ParamPoint& p : points) {
      Text(s, 0, "VERTEX");
      Text(s, 8, s.layer.c_str());
      Position(s, 10, p.pt);
      if (space)
        Text(s, 70, "32");
      else
        Text(s, 42, "0");
    }
    Text(s, 0, "SEQEND");
    Text(s, 8, s.layer.c_str());
  }
  return true;
}

bool WriteWorkgroup(WriteState& s, int16_t wg) {
  // Back to the workgroup that was current, its lists loaded for the walk and purged after.
  TempWGRec temp{GetCurWG(), 1};
  SwitchTempWG(temp, wg);
  s.layer = DxfLayerName(wg);
  const ExportFilterRec& f = *s.filter;
  const bool ok = (!f.points || WritePoints(s)) && (!f.lines || WriteLines(s)) &&
                  (!f.circles || WriteCircles(s)) && (!f.curves || WriteCurves(s, wg));
  RestoreTempWG(temp);
  return ok;
}

}  // namespace

std::string DxfLayerNameFrom(const std::string& name, const std::string& prefix) {
  if (prefix.empty()) {
    // The import then names a workgroup 'LAYER' alone: the apostrophes are its, not the layer's.
    const size_t close = name.size() > 1 && name[0] == '\'' ? name.find('\'', 1) : std::string::npos;
    return close == std::string::npos ? name : name.substr(1, close - 1);
  }
  const size_t at = name.find(prefix);
  if (at == std::string::npos) return name;
  // The prefix, then the opening apostrophe, then the layer up to the closing one.
  const size_t from = at + prefix.size() + 1;
  if (from > name.size()) return std::string();
  const size_t close = name.find('\'', from);
  return name.substr(from, close == std::string::npos ? std::string::npos : close - from);
}

std::string DxfLayerName(int16_t wg) {
  char prefix[256] = {};
  getlocalresstr(prefix, kReaderWordsList, kLayerPrefixEntry);
  return DxfLayerNameFrom(GetWGNameString(wg, true, false), prefix);
}

bool DxfWriteWorkgroup(TextFile& file, int16_t wg, const ExportFilterRec& filter) {
  WriteState s;
  s.file = &file;
  s.filter = &filter;
  s.total = CountExportEntities(filter);
  s.lastPoll = TickCount();
  return WriteWorkgroup(s, wg);
}

bool DxfWriteEntities(TextFile& file, const ExportFilterRec& filter) {
  OpenImportProgress();  // the import status window, its counts at 0
  WriteState s;
  s.file = &file;
  s.filter = &filter;
  s.total = CountExportEntities(filter);
  s.lastPoll = TickCount();
  Text(s, 0, "SECTION");
  Text(s, 2, "ENTITIES");
  bool ok = true;
  const int16_t count = GetWGListCount();
  for (int16_t i = 1; ok && i <= count; ++i) {
    const int16_t wg = GetWGListEntry(i);
    const WGRec* r = wg > 0 ? GetWGRec(wg) : nullptr;
    if (!r || r->inUse == 0) continue;
    ok = WriteWorkgroup(s, wg);
  }
  Text(s, 0, "ENDSEC");
  Text(s, 0, "EOF");
  SetImportProgress(2, 1.0, true);
  ResetImportCounterDisplay();
  CloseImportProgress();
  InitCursor();
  return ok;
}

bool DxfExportFile(const std::string& path, const ExportFilterRec* given) {
  ExportFilterRec filter;
  if (given) {
    filter = *given;
  } else if (IsScript()) {
    filter = ExportFilterRec{};
    filter.solids = 0;
    filter.inch = PartUnitsInches() ? 1 : 0;
    filter.option = 0;
  } else {
    SetCurrentExportKind(1);
    if (!RunExportFilterDialog(filter)) return false;
  }
  filter.solids = 0;  // DXF carries no solids
  if (CountExportEntities(filter) == 0) return false;
  std::unique_ptr<TextFile> file = CreateTextFile(path);
  if (!file) return false;
  DxfWriteEntities(*file, filter);
  // A stop leaves the entities written so far: the file is still complete DXF.
  return file->Close();
}
