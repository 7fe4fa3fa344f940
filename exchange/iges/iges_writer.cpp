#include "exchange/iges/iges_writer.h"

#include "exchange/iges/iges_globals_dialog.h"
#include "exchange/iges/iges_seam.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/entity_records.h"
#include "geometry/georef.h"
#include "geometry/le_codec.h"
#include "geometry/plane_geom.h"
#include "geometry/workgroups.h"
#include "pathdata/curves/curve_conics.h"
#include "pathdata/curves/curve_store.h"
#include "platform/cursors.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"
#include "services/alerts.h"
#include "services/counted_strings.h"
#include "services/res_access.h"
#include "services/run_mode.h"
#include "services/user_abort.h"
#include "services/version.h"
#include "pathdata/curves/modeller_units.h"
#include "solids/bi/body_interface.h"
#include "solids/bi/neutral.h"
#include "solids/exchange/import_progress.h"
#include "solids/exchange/import_sink.h"
#include "solids/table/solid_table.h"
#include "exchange/iges/iges_lines.h"

namespace {

constexpr int16_t kLabelList = 25;
constexpr int16_t kLabelPrefixEntry = 14;
constexpr int16_t kReaderTextsList = 23;
constexpr int16_t kNativeSystemEntry = 1;
constexpr int16_t kSolidsAlertList = 144;


// ---- Record codec ------------------------------------------------------------------------------
void PutText(uint8_t* at, size_t width, const std::string& s) {
  std::memset(at, 0, width);
  std::memcpy(at, s.data(), std::min(s.size(), width - 1));
}
std::string GetText(const uint8_t* at, size_t width) {
  size_t n = 0;
  while (n < width && at[n]) ++n;
  return std::string(reinterpret_cast<const char*>(at), std::min(n, width - 1));
}
void PutI16(uint8_t* at, int16_t v) {
  at[0] = uint8_t(v);
  at[1] = uint8_t(uint16_t(v) >> 8);
}
int16_t GetI16(const uint8_t* at) { return int16_t(uint16_t(at[0]) | uint16_t(at[1]) << 8); }

// The generation time as the Global section writes it, "YYYYMMDD.HHNNSS" (UTC): readers refuse
// an empty date, so a record without one (a script's) gets the time of the export.
std::string DateStampNow() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  gmtime_r(&now, &t);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d.%H%M%S", &t);
  return text;
}

TPt3d CtrlPoint(const Geom::Spline& s, int i) { return {s.ctrl(i).x, s.ctrl(i).y, s.ctrl(i).z}; }

// The modeller's (u, v) of a face's surface to the parameters of the surface as it is written:
// an affine map, so that parameter lines stay lines and B-spline poles map one by one.
struct ParamMap {
  double xu = 1, xv = 0, yu = 0, yv = 1, x0 = 0, y0 = 0;
  double X(double u, double v) const { return xu * u + xv * v + x0; }
  double Y(double u, double v) const { return yu * u + yv * v + y0; }
};

// The (u, v) box that a face's parameter loops span (B-spline pieces by their poles).
struct ParamBox {
  double u0 = 1e300, u1 = -1e300, v0 = 1e300, v1 = -1e300;
  bool empty() const { return u0 > u1 || v0 > v1; }
  void Add(double u, double v) {
    u0 = std::min(u0, u), u1 = std::max(u1, u);
    v0 = std::min(v0, v), v1 = std::max(v1, v);
  }
};

// The loops whose nodes bound a face in its parameter plane: the whole wires when the modeller
// gave them (seam sides included), else the loops of coedges.
const std::vector<std::unique_ptr<CUiLoop>>& ParamLoopsOf(const CUiFace& face) {
  return face.param_loops.empty() ? face.loops : face.param_loops;
}

ParamBox BoxOf(const std::vector<const CUiLoop*>& loops) {
  ParamBox box;
  for (const CUiLoop* loop : loops)
    for (const auto& node : loop->param_nodes) {
      if (!node || !node->curve) continue;
      if (const auto* l = dynamic_cast<const CUiLine*>(node->curve.get())) {
        for (double t : {-50.0, 50.0}) {
          const CBiPoint p = l->origin + l->vector * t;
          box.Add(p.x, p.y);
        }
      } else if (const auto* b = dynamic_cast<const CUiBCurve*>(node->curve.get())) {
        for (int i = 0; i < b->vertex_count; ++i)
          box.Add(b->vertices[size_t(i * b->dimension)], b->vertices[size_t(i * b->dimension + 1)]);
      }
    }
  return box;
}

// A face on a spun whole ellipse (or an offset over one) whose angles along the ellipse start
// anywhere but at an end of its major axis: `seam` is where its wires are to be cut again, at
// a whole number of turns of the ellipse's angle (the modeller's v), since a closed conic
// arc's parameter begins on the major axis. One that starts on the far end of that axis needs
// no cut: its conic is written turned over. (An extruded one keeps its wires: its parameter
// curves may run on past the directrix's end, which OpenCASCADE's reader takes.)
bool ConicSeamOf(const CUiSurface& s, const ParamBox& box, ParamSeam& seam) {
  if (const auto* o = dynamic_cast<const CUiOffset*>(&s)) return o->base && ConicSeamOf(*o->base, box, seam);
  const auto* spun = dynamic_cast<const CUiSpun*>(&s);
  const auto* conic = spun ? dynamic_cast<const CUiEllipse*>(spun->profile.get()) : nullptr;
  if (!conic || conic->ratio == 1 || box.empty()) return false;
  const double pi = std::acos(-1.0), twoPi = 2 * pi;
  if (box.v1 - box.v0 < twoPi - 1e-12) return false;
  const double turns = std::floor(box.v0 / twoPi), start = box.v0 - twoPi * turns;
  if (start < 1e-9 || twoPi - start < 1e-9 || std::fabs(start - pi) < 1e-9) return false;
  seam.axis = 1;
  seam.at = twoPi * turns;
  seam.period = twoPi;
  return true;
}

// ---- Writer state ------------------------------------------------------------------------------
struct Spool {
  std::FILE* f = nullptr;
  std::string path;
};

class Writer : private IgesLineSink {
 public:
  Writer(TextFile& out, const IgesGlobals& g) : out_(out), g_(g), lines_(*this) {
    lines_.SetDelimiters(g_.paramDelim, g_.recordDelim);
  }
  ~Writer() {
    for (Spool* s : {&dir_, &prm_}) {
      if (s->f) std::fclose(s->f);
      if (!s->path.empty()) std::remove(s->path.c_str());
    }
    if (!folder_.empty()) ::rmdir(folder_.c_str());
  }

  bool OpenSpools() {
    const char* base = std::getenv("TMPDIR");
    std::string t = std::string(base && *base ? base : "/tmp") + "/kv_iges_XXXXXX";
    if (!::mkdtemp(t.data())) {
      AlertOnError(ioErr, "Error creating file");
      return false;
    }
    folder_ = t;
    dir_.path = folder_ + "/spool.DIR";
    prm_.path = folder_ + "/spool.PRM";
    dir_.f = std::fopen(dir_.path.c_str(), "wb+");
    prm_.f = std::fopen(prm_.path.c_str(), "wb+");
    if (!dir_.f || !prm_.f) {
      AlertOnError(ioErr, "Error creating file");
      return false;
    }
    return true;
  }

  void SetUnits(bool inchOutput) {
    const bool inchPart = PartUnitsInches();
    g_.unitsFlag = inchOutput ? 1 : 2;
    g_.unitsName = inchOutput ? "IN" : "MM";
    convert_ = inchOutput != inchPart;
    factor_ = inchOutput ? 1.0 / 25.4 : 25.4;
  }

  bool Write(const ExportFilterRec& f);

 private:
  // ---- Lines ----
  // Directory and Parameter lines wait in their spools; the others go to the output at once.
  bool PutLine(IgesSection section, const std::string& text) override {
    if (section == kIgesDirectory || section == kIgesParameter) {
      Spool& sp = section == kIgesDirectory ? dir_ : prm_;
      const std::string line = text + "\r\n";
      if (std::fwrite(line.data(), 1, line.size(), sp.f) != line.size()) failed_ = true;
      return !failed_;
    }
    out_.WriteTextLine(text.c_str());
    return true;
  }
  void Flush() { lines_.FlushLine(); }
  void Token(const std::string& t) { lines_.AppendToken(t); }
  void Delim() { lines_.PutDelim(); }
  void Int(long v) { lines_.PutInt(v); }
  void Real(double v) { lines_.PutReal(v); }
  void Len(double v) { Real(convert_ ? v * factor_ : v); }
  void Pt(const TPt3d& p) {
    Len(p.x);
    Len(p.y);
    Len(p.z);
  }
  void Text(const std::string& s) {
    const std::string h = IgesHollerith(ToAsciiText(s.c_str()));
    if (!h.empty()) Token(h);
  }
  void EndRecord() { lines_.EndRecord(); }
  void BeginEntity(int type) { lines_.BeginEntity(type); }

  using Dir = IgesDirFields;
  // An entry on level 1 that only the entries pointing at it use (status "00010000"); the
  // surfaces under a face's 144 are drawn in colour 8.
  static Dir DependentDir(int type) {
    Dir d;
    d.type = type;
    d.level = 1;
    d.status = "00010000";
    return d;
  }
  static Dir SurfaceDir(int type) {
    Dir d = DependentDir(type);
    d.colour = 8;
    return d;
  }
  std::string Label(const GeoRef* ref, int16_t cs, int level) {
    if (ref) {
      const char* letter = ref->type == kGeoPoint    ? "P"
                           : ref->type == kGeoLine   ? "L"
                           : ref->type == kGeoCircle ? "C"
                           : ref->type == kGeoCurve  ? "B"
                           : ref->type == 13         ? "S"
                                                     : nullptr;
      if (!letter) return std::string(8, ' ');
      char prefix[256] = {};
      getlocalresstr(prefix, kLabelList, kLabelPrefixEntry);
      return IgesFitLabel(std::string(prefix) + std::to_string(level) + letter +
                          std::to_string(ref->slot));
    }
    if (cs > 0) return IgesFitLabel(GetCSNameString(cs, true));
    return std::string(8, ' ');
  }
  int DirEntry(const Dir& d, const GeoRef* ref, int16_t cs) {
    return lines_.WriteDirEntry(d, Label(ref, cs, d.level));
  }
  int MatrixOf(int16_t cs) const {
    return cs > 0 && size_t(cs) < csMap_.size() ? csMap_[size_t(cs)] : 0;
  }
  Dir GeoDir(int type, int16_t wg, int16_t cs, const GeoRef& ref) const {
    Dir d;
    d.type = type;
    d.level = wg;
    d.matrix = MatrixOf(cs);
    d.colour = GeoIsConnected(ref) ? 4 : 5;
    return d;
  }

  void WriteMatrix(int16_t cs);
  void WriteSpline(const Geom::Spline& s, double v0, double v1);
  bool Progress(int32_t& counter, bool written, int16_t item);
  bool WriteWorkgroup(int16_t wg, const ExportFilterRec& f);
  // Solid faces: lengths arrive in modeller units and go out in the file's.
  double SolidScale() const { return PartUnitsPerModellerUnit() * (convert_ ? factor_ : 1.0); }
  void SolidReal(double v) { Real(v * SolidScale()); }
  void SolidPt(const CBiPoint& p) {
    SolidReal(p.x);
    SolidReal(p.y);
    SolidReal(p.z);
  }
  int SubDir(int type, int form = 0) {
    Dir d = DependentDir(type);
    d.form = form;
    return DirEntry(d, nullptr, 0);
  }
  bool WriteSolids();
  int WriteTrimmedSurface(const CUiFace& face, int32_t solid, int16_t cs);
  int WriteSurface(const CUiSurface& surface, const ParamBox& box, ParamMap& map);
  int WritePlane(const CUiPlane& plane, ParamMap& map);
  int WritePlanePatch(const CUiPlane& plane, const ParamBox& box, ParamMap& map);
  int WriteBSurface(const CUiBSurface& surface, ParamMap& map);
  int WriteRevolved(const CUiSurface& surface, const ParamBox& box, ParamMap& map);
  int WriteExtruded(const CUiExtrude& surface, const ParamBox& box, ParamMap& map);
  int WriteExtrudedConic(const CUiEllipse& profile, const CBiUnitVector& dir, const ParamBox& box, ParamMap& map);
  int WriteConicArc(const CBiPoint& centre, const CBiVector& xAxis, const CBiVector& yAxis, const CUiEllipse& c,
                    double t0, double t1, double& start, double& first, bool offAxis);
  int WriteOffset(const CUiOffset& surface, const ParamBox& box, ParamMap& map);
  int WriteLoop(const CUiLoop& loop, int surfaceDe, const ParamMap& map, bool reversed);
  int WriteParamCurve(const CUiCurve& curve, const ParamMap& map, bool reversed);
  int WriteModelBCurve(const CUiBCurve& curve, const CBiVector& shift);
  int WriteModelLine(const CBiPoint& a, const CBiPoint& b);
  int WriteArcMatrix(const CBiPoint& origin, const CBiVector& x, const CBiVector& y);
  bool solidsFailed_ = false;
  bool wholeLoops_ = false;  // the face being written came with its wires whole
  bool Append(Spool& s);

  TextFile& out_;
  IgesGlobals g_;
  IgesLines lines_;
  std::vector<int32_t> csMap_;
  bool convert_ = false;
  double factor_ = 1;
  Spool dir_, prm_;
  std::string folder_;
  bool failed_ = false;
  int32_t position_ = 0, total_ = 1;
  uint32_t lastPoll_ = 0;
};

void Writer::WriteMatrix(int16_t cs) {
  const trMatrix* m = GetMatrixCSToCS(cs, 0, true);
  trMatrix id;
  if (!m) m = &id;
  BeginEntity(124);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) Real(m->m[r][c]);
    Len(m->m[r][3]);
  }
  EndRecord();
  Dir d;
  d.type = 124;
  d.status = "01000000";
  // Form 0 is a rotation (determinant +1); a mirrored CS (determinant -1) is form 1.
  const double det = m->m[0][0] * (m->m[1][1] * m->m[2][2] - m->m[1][2] * m->m[2][1]) -
                     m->m[0][1] * (m->m[1][0] * m->m[2][2] - m->m[1][2] * m->m[2][0]) +
                     m->m[0][2] * (m->m[1][0] * m->m[2][1] - m->m[1][1] * m->m[2][0]);
  d.form = det < 0 ? 1 : 0;
  DirEntry(d, nullptr, cs);
}

void Writer::WriteSpline(const Geom::Spline& s, double v0, double v1) {
  const int n = s.c_count();
  const int degree = s.degree();
  // Planar within the point tolerance: the normal from the control polygon's widest cross.
  TPt3d normal{0, 0, 0};
  bool planar = false;
  if (n >= 1) {
    const TPt3d p0 = CtrlPoint(s, 0);
    double best = 0;
    for (int i = 1; i < n; ++i) {
      for (int j = i + 1; j < n; ++j) {
        const TPt3d a = CtrlPoint(s, i) - p0, b = CtrlPoint(s, j) - p0;
        const TPt3d c{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
        if (c.length() > best) best = c.length(), normal = c;
      }
    }
    if (best > 0) {
      normal.normalize();
      planar = true;
      for (int i = 0; i < n && planar; ++i) {
        const TPt3d d = CtrlPoint(s, i) - p0;
        planar = std::fabs(d.x * normal.x + d.y * normal.y + d.z * normal.z) <= xAccuracy;
      }
      if (!planar) normal = {0, 0, 0};
    }
  }
  BeginEntity(126);
  Int(n - 1);
  Int(degree);
  Int(planar ? 1 : 0);
  Int(s.closed() ? 1 : 0);
  Int(s.rational() ? 0 : 1);
  Int(s.periodic() ? 1 : 0);
  const int k = s.k_count();
  const double first = k > 0 ? s.knot(0).value : 0, last = k > 0 ? s.knot(k - 1).value : 1;
  const double span = last - first != 0 ? last - first : 1;
  Real(0);
  for (int i = 0; i < k; ++i) {
    for (int m = 0; m < int(std::lround(s.knot(i).mult)); ++m) Real((s.knot(i).value - first) / span);
  }
  Real(1);
  for (int i = 0; i < n; ++i) Real(s.rational() ? s.ctrl(i).w : 1.0);
  for (int i = 0; i < n; ++i) Pt(CtrlPoint(s, i));
  Real(v0);
  Real(v1);
  Real(normal.x);
  Real(normal.y);
  Real(normal.z);
  Int(0);
  Int(0);
  EndRecord();
}

bool Writer::Progress(int32_t& counter, bool written, int16_t item) {
  ++position_;
  SetImportProgress(2, double(position_) / double(std::max(total_, 1)), false);
  if (written) {
    ++counter;
    DrawImportProgressItem(item, false);
  }
  const uint32_t now = TickCount();
  if (now - lastPoll_ >= 20) {
    lastPoll_ = now;
    if (CheckUserAbort(0)) return false;
  }
  return true;
}

bool Writer::WriteWorkgroup(int16_t wg, const ExportFilterRec& f) {
  ImportCounters& counts = GetImportCounters();
  if (f.points) {
    for (int32_t i = 1, n = GetPointCount(false); i <= n; ++i) {
      trPoint p{};
      const bool live = GetPointRecord(i, false, p) && !IsDeletedStatus(p.status);
      if (live) {
        const GeoRef ref = MakeGeoRef(i, kGeoPoint);
        BeginEntity(116);
        Pt({p.x, p.y, p.z});
        Int(0);
        EndRecord();
        DirEntry(GeoDir(116, wg, p.cs, ref), &ref, 0);
      }
      if (!Progress(counts.points, live, kProgressPoints)) return false;
    }
  }
  if (f.lines) {
    for (int32_t i = 1, n = GetLineCount(false); i <= n; ++i) {
      trLine l{};
      bool live = GetLineRecord(i, false, l) && !IsDeletedStatus(l.status);
      const int16_t cs = l.cs;
      if (live) live = GetLineInCS(i, cs > 0 ? cs : 1, true, l);
      if (live) {
        const GeoRef ref = MakeGeoRef(i, kGeoLine);
        BeginEntity(110);
        Pt({l.start[0], l.start[1], l.start[2]});
        Pt({l.end[0], l.end[1], l.end[2]});
        Int(0);
        Int(0);
        EndRecord();
        DirEntry(GeoDir(110, wg, cs, ref), &ref, 0);
      }
      if (!Progress(counts.lines, live, kProgressLines)) return false;
    }
  }
  if (f.circles) {
    for (int32_t i = 1, n = GetCircleCount(false); i <= n; ++i) {
      trCircle c{};
      bool live = GetCircleRecord(i, false, c) && !IsDeletedStatus(c.status);
      const int16_t cs = c.cs;
      if (live) live = GetCircleInCS(i, cs > 0 ? cs : 1, c);
      if (live) {
        const GeoRef ref = MakeGeoRef(i, kGeoCircle);
        const TPt3d start{c.start[0], c.start[1], c.start[2]}, end{c.end[0], c.end[1], c.end[2]};
        const bool full = SamePoint3d(start, end);
        if (full || std::fabs(start.z - end.z) <= xAccuracy) {
          BeginEntity(100);
          Len(c.centre[2]);
          Len(c.centre[0]);
          Len(c.centre[1]);
          TPt3d a = start, b = end;
          if (full) {
            a = b = {c.centre[0] + c.radius, c.centre[1], 0};
          } else if (c.dir != 1) {
            std::swap(a, b);
          }
          Len(a.x);
          Len(a.y);
          Len(b.x);
          Len(b.y);
          Int(0);
          Int(0);
          EndRecord();
          DirEntry(GeoDir(100, wg, cs, ref), &ref, 0);
        } else {
          // Ends at different heights: no circular arc of IGES holds it.
          Geom::Spline s;
          ArcToCubicSpline(CircleRecordGeo(c), s, true);
          const int k = s.k_count();
          if (s.c_count() > 0 && k > 0) {
            WriteSpline(s, 0, 1);
            DirEntry(GeoDir(126, wg, cs, ref), &ref, 0);
          } else {
            live = false;
          }
        }
      }
      if (!Progress(counts.arcs, live, kProgressArcs)) return false;
    }
  }
  if (f.curves) {
    for (int32_t i = 1, n = GetCurveCount(false); i <= n; ++i) {
      trCurve c{};
      bool live = GetCurveRecord(i, c) && !IsDeletedStatus(c.status);
      if (live) {
        Geom::Spline s;
        GetCurveSpline(wg, i, s, 0, true);
        live = s.c_count() > 0 && s.k_count() > 0;
        if (live) {
          const GeoRef ref = MakeGeoRef(i, kGeoCurve);
          WriteSpline(s, 0, 1);
          DirEntry(GeoDir(126, wg, c.cs, ref), &ref, 0);
        }
      }
      if (!Progress(counts.curves, live, kProgressCurves)) return false;
    }
  }
  return true;
}

// A face's surface goes out in the kind of the file that keeps its shape exactly, and `map`
// becomes what takes the modeller's (u, v) to that surface's parameters, so that the loops'
// parameter curves can be written through it. No entity (0) for a surface the file cannot
// take this way; its face is dropped.
int Writer::WriteSurface(const CUiSurface& surface, const ParamBox& box, ParamMap& map) {
  if (const auto* b = dynamic_cast<const CUiBSurface*>(&surface)) return WriteBSurface(*b, map);
  if (const auto* p = dynamic_cast<const CUiPlane*>(&surface)) return WritePlane(*p, map);
  if (const auto* e = dynamic_cast<const CUiExtrude*>(&surface)) return WriteExtruded(*e, box, map);
  if (const auto* o = dynamic_cast<const CUiOffset*>(&surface)) return WriteOffset(*o, box, map);
  return WriteRevolved(surface, box, map);
}

// A plane is a parametric plane (190) with its location, normal and first parameter direction:
// its parameters are the modeller's, in file units.
int Writer::WritePlane(const CUiPlane& plane, ParamMap& map) {
  BeginEntity(116);
  SolidPt(plane.origin);
  Int(0);
  EndRecord();
  const int location = SubDir(116);
  auto direction = [&](const CBiVector& v) {
    const CBiUnitVector u(v);
    BeginEntity(123);
    Real(u.x);
    Real(u.y);
    Real(u.z);
    EndRecord();
    return SubDir(123);
  };
  const int normal = direction(plane.normal());
  const int ref = direction(plane.x_dir);
  BeginEntity(190);
  Int(location);
  Int(normal);
  Int(ref);
  Int(0);
  Int(0);
  EndRecord();
  map = ParamMap{};
  map.xu = map.yv = SolidScale();
  Dir d = SurfaceDir(190);
  d.form = 1;
  return DirEntry(d, nullptr, 0);
}

// A B-spline surface keeps its own knots, so its parameters are the modeller's as they stand.
// A periodic one comes clamped over one period; its face needs the seam sides of its wires.
int Writer::WriteBSurface(const CUiBSurface& b, ParamMap& map) {
  if (!b.fault().empty() || ((b.periodic_u || b.periodic_v) && !wholeLoops_)) return 0;
  const int dim = b.dimension;
  const bool rational = dim == 4;
  BeginEntity(128);
  Int(b.count_u - 1);
  Int(b.count_v - 1);
  Int(b.degree_u);
  Int(b.degree_v);
  Int(b.closed_u ? 1 : 0);
  Int(b.closed_v ? 1 : 0);
  Int(rational ? 0 : 1);
  Int(0);
  Int(0);
  auto knots = [&](const std::vector<double>& values, const std::vector<int32_t>& mults, int count) {
    for (int i = 0; i < count; ++i)
      for (int m = 0; m < mults[size_t(i)]; ++m) Real(values[size_t(i)]);
  };
  knots(b.knot_values_u, b.knot_mults_u, b.knot_count_u);
  knots(b.knot_values_v, b.knot_mults_v, b.knot_count_v);
  // The file runs the first parameter fastest; the neutral vertices run v fastest.
  auto vertex = [&](int i, int j) { return &b.vertices[(size_t(i) * size_t(b.count_v) + size_t(j)) * size_t(dim)]; };
  for (int j = 0; j < b.count_v; ++j)
    for (int i = 0; i < b.count_u; ++i) Real(rational ? vertex(i, j)[3] : 1.0);
  for (int j = 0; j < b.count_v; ++j)
    for (int i = 0; i < b.count_u; ++i) {
      const double* v = vertex(i, j);
      SolidPt({v[0], v[1], v[2]});
    }
  Real(b.knot_values_u.front());
  Real(b.knot_values_u[size_t(b.knot_count_u - 1)]);
  Real(b.knot_values_v.front());
  Real(b.knot_values_v[size_t(b.knot_count_v - 1)]);
  Int(0);
  Int(0);
  EndRecord();
  Dir d = SurfaceDir(128);
  map = ParamMap{};
  return DirEntry(d, nullptr, 0);
}

int Writer::WritePlanePatch(const CUiPlane& plane, const ParamBox& box, ParamMap& map) {
  if (box.empty() || !(box.u1 > box.u0) || !(box.v1 > box.v0)) return 0;
  const CBiVector x = CBiUnitVector(plane.x_dir), y = CBiUnitVector(plane.normal()) * x;
  BeginEntity(128);
  for (int v : {1, 1, 1, 1, 0, 0, 1, 0, 0}) Int(v);  // 1 x 1 poles, degree 1, planar
  for (double k : {box.u0, box.u0, box.u1, box.u1, box.v0, box.v0, box.v1, box.v1}) Real(k);
  for (int i = 0; i < 4; ++i) Real(1);
  for (double v : {box.v0, box.v1})
    for (double u : {box.u0, box.u1}) SolidPt(plane.origin + x * u + y * v);
  Real(box.u0);
  Real(box.u1);
  Real(box.v0);
  Real(box.v1);
  Int(0);
  Int(0);
  EndRecord();
  map = ParamMap{};
  Dir d = SurfaceDir(128);
  return DirEntry(d, nullptr, 0);
}

int Writer::WriteModelLine(const CBiPoint& a, const CBiPoint& b) {
  BeginEntity(110);
  SolidPt(a);
  SolidPt(b);
  Int(0);
  Int(0);
  EndRecord();
  return SubDir(110);
}

// A model-space B-spline moved by `shift`, keeping its own knots (a generatrix or directrix
// whose parameter the surface's takes over).
int Writer::WriteModelBCurve(const CUiBCurve& c, const CBiVector& shift) {
  const int n = c.vertex_count, dim = c.dimension;
  BeginEntity(126);
  Int(n - 1);
  Int(c.degree);
  Int(0);
  Int(c.closed ? 1 : 0);
  Int(dim == 4 ? 0 : 1);
  Int(0);
  for (int i = 0; i < c.knot_count; ++i)
    for (int m = 0; m < c.knot_mults[size_t(i)]; ++m) Real(c.knot_values[size_t(i)]);
  for (int i = 0; i < n; ++i) Real(dim == 4 ? c.vertices[size_t(i * dim + 3)] : 1.0);
  for (int i = 0; i < n; ++i) {
    const double* v = &c.vertices[size_t(i * dim)];
    SolidPt(CBiPoint(v[0], v[1], v[2]) + shift);
  }
  Real(c.knot_values.front());
  Real(c.knot_values[size_t(c.knot_count - 1)]);
  Real(0);
  Real(0);
  Real(0);
  Int(0);
  Int(0);
  EndRecord();
  return SubDir(126);
}

// The matrix that places an arc drawn in its own XY plane with x along `x` and y along `y`.
int Writer::WriteArcMatrix(const CBiPoint& origin, const CBiVector& x, const CBiVector& y) {
  const CBiVector z = x * y;
  BeginEntity(124);
  const double o[3] = {origin.x, origin.y, origin.z};
  for (int r = 0; r < 3; ++r) {
    const double row[3] = {r == 0 ? x.x : r == 1 ? x.y : x.z, r == 0 ? y.x : r == 1 ? y.y : y.z,
                           r == 0 ? z.x : r == 1 ? z.y : z.z};
    for (double v : row) Real(v);
    SolidReal(o[r]);
  }
  EndRecord();
  return SubDir(124);
}

// Spheres, cones and cylinders, tori and spun surfaces are surfaces of revolution (120): the
// generatrix at the face's first angle u0, turned through the face's angular width. The file's
// first parameter is the generatrix's own, the second the angle from the generatrix, so
// (u, v) goes to (v on the generatrix, u - u0). Their faces cross the seam, so the wires must
// come whole.
int Writer::WriteRevolved(const CUiSurface& s, const ParamBox& box, ParamMap& map) {
  if (!wholeLoops_ || box.empty()) return 0;
  const double twoPi = 2 * std::acos(-1.0);
  const double u0 = box.u0, width = std::min(box.u1 - box.u0, twoPi);
  if (!(width > 1e-9) || !(box.v1 - box.v0 > 1e-12)) return 0;
  const CBiUnitVector n(s.direction);
  auto frame = [&](const CBiVector& ref, CBiVector& x, CBiVector& y) {
    const CBiUnitVector x0(ref), y0(n * x0);
    x = x0 * std::cos(u0) + y0 * std::sin(u0);
    y = n * x;
  };
  CBiVector x, y;
  int generatrix = 0;
  map = ParamMap{};
  map.xu = 0, map.xv = 1, map.yu = 1, map.yv = 0, map.y0 = -u0;
  if (const auto* c = dynamic_cast<const CUiCone*>(&s)) {
    frame(c->ref_dir, x, y);
    auto at = [&](double v) {
      return s.origin + x * (c->radius + v * std::sin(c->half_angle)) + n * (v * std::cos(c->half_angle));
    };
    generatrix = WriteModelLine(at(box.v0), at(box.v1));
    // A line runs over [0, 1] from its first point.
    map.xv = 1 / (box.v1 - box.v0), map.x0 = -box.v0 / (box.v1 - box.v0);
  } else if (dynamic_cast<const CUiSphere*>(&s) || dynamic_cast<const CUiTorus*>(&s)) {
    // The meridian circle in the plane of x and the axis, drawn through a matrix; an arc's
    // parameter is its angle, which is the modeller's v.
    const auto* sphere = dynamic_cast<const CUiSphere*>(&s);
    const auto* torus = dynamic_cast<const CUiTorus*>(&s);
    frame(sphere ? sphere->ref_dir : torus->ref_dir, x, y);
    const double centre = torus ? torus->major_radius : 0, r = torus ? torus->minor_radius : sphere->radius;
    const double v1 = std::min(box.v1, box.v0 + twoPi);
    const int matrix = WriteArcMatrix(s.origin, x, n);
    BeginEntity(100);
    SolidReal(0);
    SolidReal(centre);
    SolidReal(0);
    SolidReal(centre + r * std::cos(box.v0));
    SolidReal(r * std::sin(box.v0));
    SolidReal(centre + r * std::cos(v1));
    SolidReal(r * std::sin(v1));
    EndRecord();
    Dir d = DependentDir(100);
    d.matrix = matrix;
    generatrix = DirEntry(d, nullptr, 0);
  } else if (const auto* spun = dynamic_cast<const CUiSpun*>(&s)) {
    if (!spun->profile) return 0;
    // The profile turned to u0 about the axis.
    const double cu = std::cos(u0), su = std::sin(u0);
    auto turnVec = [&](const CBiVector& p) {
      const CBiVector along = n * (p % n), across = p - along;
      return along + across * cu + (n * across) * su;
    };
    auto turn = [&](const CBiPoint& p) { return s.origin + turnVec(p - s.origin); };
    if (const auto* line = dynamic_cast<const CUiLine*>(spun->profile.get())) {
      // The modeller's v is the length along the line from its origin.
      const CBiUnitVector d(line->vector);
      generatrix = WriteModelLine(turn(line->origin + d * box.v0), turn(line->origin + d * box.v1));
      map.xv = 1 / (box.v1 - box.v0), map.x0 = -box.v0 / (box.v1 - box.v0);
    } else if (const auto* conic = dynamic_cast<const CUiEllipse*>(spun->profile.get())) {
      if (!(conic->major_radius > 0) || !(conic->ratio > 0) || conic->ratio > 1) return 0;
      const CBiVector cx = turnVec(CBiUnitVector(conic->x_axis)), cn = turnVec(CBiUnitVector(conic->normal));
      double start = 0, first = 0;
      generatrix = WriteConicArc(turn(conic->centre), cx, cn * cx, *conic, box.v0, std::min(box.v1, box.v0 + twoPi),
                                 start, first, false);
      if (generatrix == 0) return 0;
      // The conic's own parameter is the modeller's v, counted from the start point's angle.
      map.xv = 1, map.x0 = start - box.v0;
    } else {
      const auto* profile = dynamic_cast<const CUiBCurve*>(spun->profile.get());
      if (!profile || !profile->fault().empty()) return 0;
      CUiBCurve turned(*profile);
      for (int i = 0; i < turned.vertex_count; ++i) {
        double* v = &turned.vertices[size_t(i * turned.dimension)];
        const CBiPoint q = turn(CBiPoint(v[0], v[1], v[2]));
        v[0] = q.x, v[1] = q.y, v[2] = q.z;
      }
      generatrix = WriteModelBCurve(turned, {0, 0, 0});
    }
  } else {
    return 0;
  }
  const int axis = WriteModelLine(s.origin, s.origin + n);
  BeginEntity(120);
  Int(axis);
  Int(generatrix);
  Real(0);
  Real(width);
  EndRecord();
  Dir d = SurfaceDir(120);
  return DirEntry(d, nullptr, 0);
}

// An extruded surface is a tabulated cylinder (122): the profile moved to the face's first
// height as directrix, the generatrix up to its last. Both of the file's parameters run over
// [0, 1].
int Writer::WriteExtruded(const CUiExtrude& e, const ParamBox& box, ParamMap& map) {
  if (const auto* c = dynamic_cast<const CUiEllipse*>(e.profile.get()))
    return WriteExtrudedConic(*c, CBiUnitVector(e.direction), box, map);
  if (!wholeLoops_ || box.empty() || !e.profile || !(box.v1 - box.v0 > 1e-12)) return 0;
  const CBiUnitVector dir(e.direction);
  map = ParamMap{};
  map.yv = 1 / (box.v1 - box.v0), map.y0 = -box.v0 / (box.v1 - box.v0);
  int directrix = 0;
  CBiPoint start;  // where the directrix begins
  if (const auto* line = dynamic_cast<const CUiLine*>(e.profile.get())) {
    // The face's piece of the line, whose parameter is the length along it from its origin.
    if (!(box.u1 - box.u0 > 1e-12)) return 0;
    const CBiUnitVector d(line->vector);
    start = line->origin + d * box.u0;
    directrix = WriteModelLine(start + dir * box.v0, line->origin + d * box.u1 + dir * box.v0);
    map.xu = 1 / (box.u1 - box.u0), map.x0 = -box.u0 / (box.u1 - box.u0);
  } else {
    const auto* profile = dynamic_cast<const CUiBCurve*>(e.profile.get());
    if (!profile || !profile->fault().empty()) return 0;
    const double a = profile->knot_values.front(), b = profile->knot_values[size_t(profile->knot_count - 1)];
    if (!(b - a > 1e-12)) return 0;
    directrix = WriteModelBCurve(*profile, dir * box.v0);
    const double* first = &profile->vertices[0];  // a clamped curve starts at its first pole
    start = CBiPoint(first[0], first[1], first[2]);
    map.xu = 1 / (b - a), map.x0 = -a / (b - a);
  }
  BeginEntity(122);
  Int(directrix);
  SolidPt(start + dir * box.v1);
  EndRecord();
  Dir d = SurfaceDir(122);
  return DirEntry(d, nullptr, 0);
}

// A conic from angle t0 to t1 (at most a turn) in the plane of x and y through `centre`: a
// circle as an arc (100), an ellipse as a conic arc (104) centred in its own plane with its
// major axis along x, both drawn through a matrix. A whole turn is closed, its start point
// repeated as its end. `start` is the curve's own parameter at the angle t0, brought into
// [0, 2 pi); `first` is where that parameter begins. A closed conic arc has no start of its
// own (a reader ignores its end points), so a whole ellipse's parameter begins on its major
// axis: one that starts on the far end of that axis is drawn with its axes turned over, and
// one that starts anywhere else is drawn from the axis as it lies when `offAxis` allows it,
// `start` then being t0's angle from it (else no entity, 0). Its face keeps its one seam and
// an affine map, and its parameter curves run on past the conic's end by the width of that
// angle, which a closed conic repeats. A directrix allows it; a generatrix's face has its
// wires cut again at the axis before (ConicSeamOf), so that its parameter curves stay within
// the surface's own range.
int Writer::WriteConicArc(const CBiPoint& centre, const CBiVector& xAxis, const CBiVector& yAxis, const CUiEllipse& c,
                          double t0, double t1, double& start, double& first, bool offAxis) {
  const double pi = std::acos(-1.0), twoPi = 2 * pi;
  const bool whole = t1 - t0 >= twoPi - 1e-12, circle = c.ratio == 1;
  auto wrap = [&](double t) {
    t -= twoPi * std::floor(t / twoPi);
    return t >= twoPi - 1e-12 ? 0.0 : t;
  };
  CBiVector x = xAxis, y = yAxis;
  if (whole && !circle) {
    const double at = wrap(t0);
    if (std::fabs(at - pi) < 1e-9) {
      x = x * -1.0, y = y * -1.0;
      t0 -= pi, t1 -= pi;
    } else if (!offAxis && at > 1e-9 && at < twoPi - 1e-9) {
      return 0;
    }
  }
  start = wrap(t0);
  if (whole && !circle) t0 = 0, t1 = twoPi;  // written from the axis
  first = whole && !circle ? 0 : start;
  const double k = SolidScale(), big = c.major_radius * k, small = big * c.ratio;
  const double sx = big * std::cos(t0), sy = small * std::sin(t0);
  const double ex = whole ? sx : big * std::cos(t1), ey = whole ? sy : small * std::sin(t1);
  const int matrix = WriteArcMatrix(centre, x, y);
  Dir arc;
  arc.level = 1;
  arc.status = "00010000";
  arc.matrix = matrix;
  if (circle) {
    BeginEntity(100);
    for (double v : {0.0, 0.0, 0.0, sx, sy, ex, ey}) Real(v);
    arc.type = 100;
  } else {
    // x^2 / big^2 + y^2 / small^2 = 1, times small^2.
    BeginEntity(104);
    for (double v : {c.ratio * c.ratio, 0.0, 1.0, 0.0, 0.0, -small * small, 0.0, sx, sy, ex, ey}) Real(v);
    arc.type = 104;
    arc.form = 1;
  }
  EndRecord();
  return DirEntry(arc, nullptr, 0);
}

// A circle swept aslant (a straight sweep is a cylinder) or an ellipse swept any way: the
// directrix is the face's piece of the conic, moved to the face's first height.
int Writer::WriteExtrudedConic(const CUiEllipse& c, const CBiUnitVector& dir, const ParamBox& box, ParamMap& map) {
  if (!wholeLoops_ || box.empty()) return 0;
  const double width = std::min(box.u1 - box.u0, 2 * std::acos(-1.0));
  if (!(width > 1e-9) || !(box.v1 - box.v0 > 1e-12) || !(c.major_radius > 0) || !(c.ratio > 0) || c.ratio > 1)
    return 0;
  const CBiVector n = CBiUnitVector(c.normal), x = CBiUnitVector(c.x_axis), y = n * x;
  const double r = c.major_radius, a = box.u0;
  double start = 0, first = 0;
  const int directrix = WriteConicArc(c.centre + dir * box.v0, x, y, c, a, a + width, start, first, true);
  if (directrix == 0) return 0;
  // The generatrix rises from where the directrix begins: a whole ellipse begins on its axis,
  // which may lie behind the face's first angle.
  const double s = a - (start - first);
  BeginEntity(122);
  Int(directrix);
  SolidPt(c.centre + x * (r * std::cos(s)) + y * (r * c.ratio * std::sin(s)) + dir * box.v1);
  EndRecord();
  // The file's first parameter runs over the directrix's own from `first`.
  map = ParamMap{};
  map.xu = 1 / width, map.x0 = (start - first - a) / width;
  map.yv = 1 / (box.v1 - box.v0), map.y0 = -box.v0 / (box.v1 - box.v0);
  Dir d = SurfaceDir(122);
  return DirEntry(d, nullptr, 0);
}

// An offset surface (140) over its base written as above; the base's parameters are the
// offset's. The distance follows the normal of the base as written, which turns over when the
// map from the modeller's parameters does.
int Writer::WriteOffset(const CUiOffset& o, const ParamBox& box, ParamMap& map) {
  if (!o.base) return 0;
  // A reader offsets a bounded base only, so a plane goes under it as the flat B-spline patch
  // of the face's box, its parameters the modeller's.
  const auto* plane = dynamic_cast<const CUiPlane*>(o.base.get());
  const int base = plane ? WritePlanePatch(*plane, box, map) : WriteSurface(*o.base, box, map);
  if (base == 0) return 0;
  const double det = map.xu * map.yv - map.xv * map.yu;
  const CBiUnitVector n(o.direction);
  BeginEntity(140);
  Real(n.x);
  Real(n.y);
  Real(n.z);
  SolidReal(det < 0 ? -o.distance : o.distance);
  Int(base);
  EndRecord();
  Dir d = SurfaceDir(140);
  return DirEntry(d, nullptr, 0);
}

// A parameter curve (x = u, y = v) through `map`: a line spans base - 50 vector to base + 50
// vector, a spline is a 126 in the plane z = 0 with its poles mapped.
int Writer::WriteParamCurve(const CUiCurve& curve, const ParamMap& map, bool reversed) {
  if (const auto* l = dynamic_cast<const CUiLine*>(&curve)) {
    BeginEntity(110);
    const double from = reversed ? 50.0 : -50.0;
    const CBiPoint a = l->origin + l->vector * from, b = l->origin + l->vector * -from;
    for (const CBiPoint& p : {a, b}) {
      Real(map.X(p.x, p.y));
      Real(map.Y(p.x, p.y));
      Real(0);
    }
    Int(0);
    Int(0);
    EndRecord();
    return SubDir(110);
  }
  if (const auto* b = dynamic_cast<const CUiBCurve*>(&curve)) {
    const int n = b->vertex_count, dim = b->dimension;
    if (n < 2 || dim < 2) return 0;
    int knots = 0;
    for (int i = 0; i < b->knot_count; ++i) knots += b->knot_mults[size_t(i)];
    if (knots != n + b->degree + 1) return 0;
    BeginEntity(126);
    Int(n - 1);
    Int(b->degree);
    Int(1);
    Int(b->closed ? 1 : 0);
    Int(dim == 4 ? 0 : 1);
    Int(0);
    // Run backwards, the curve keeps its range: knots reflected inside it, poles in turn.
    const double k0 = b->knot_values[0], k1 = b->knot_values[size_t(b->knot_count - 1)];
    for (int j = 0; j < b->knot_count; ++j) {
      const int i = reversed ? b->knot_count - 1 - j : j;
      const double k = b->knot_values[size_t(i)];
      for (int m = 0; m < b->knot_mults[size_t(i)]; ++m) Real(reversed ? k0 + k1 - k : k);
    }
    auto pole = [&](int j) { return &b->vertices[size_t((reversed ? n - 1 - j : j) * dim)]; };
    for (int j = 0; j < n; ++j) Real(dim == 4 ? pole(j)[3] : 1.0);
    for (int j = 0; j < n; ++j) {
      const double u = pole(j)[0], v = pole(j)[1];
      Real(map.X(u, v));
      Real(map.Y(u, v));
      Real(0);
    }
    Real(b->knot_values[0]);
    Real(b->knot_values[size_t(b->knot_count - 1)]);
    Real(0);
    Real(0);
    Real(1);
    Int(0);
    Int(0);
    EndRecord();
    return SubDir(126);
  }
  return 0;
}

int Writer::WriteLoop(const CUiLoop& loop, int surfaceDe, const ParamMap& map, bool reversed) {
  std::vector<int> curves;
  const size_t count = loop.param_nodes.size();
  for (size_t j = 0; j < count; ++j) {
    const auto& node = loop.param_nodes[reversed ? count - 1 - j : j];
    if (node && node->curve)
      if (const int de = WriteParamCurve(*node->curve, map, reversed)) curves.push_back(de);
  }
  BeginEntity(102);
  Int(long(curves.size()));
  for (int de : curves) Int(de);
  EndRecord();
  Dir d;
  d.type = 102;
  d.level = 1;
  d.status = "00010500";
  const int composite = DirEntry(d, nullptr, 0);
  BeginEntity(142);
  Int(0);
  Int(surfaceDe);
  Int(composite);
  Int(0);
  Int(1);
  EndRecord();
  return SubDir(142);
}

int Writer::WriteTrimmedSurface(const CUiFace& face, int32_t solid, int16_t cs) {
  std::vector<const CUiLoop*> loops;
  for (const auto& loop : ParamLoopsOf(face)) loops.push_back(loop.get());
  if (!face.surface || loops.empty()) return 0;
  wholeLoops_ = !face.param_loops.empty();
  ParamBox box = BoxOf(loops);
  // A face over a whole ellipse that starts off its major axis is cut again where the written
  // conic begins, and then goes out as one that starts there.
  ParamSeam seam;
  std::vector<std::unique_ptr<CUiLoop>> cut;
  if (wholeLoops_ && ConicSeamOf(*face.surface, box, seam)) {
    if (!CutParamLoopsAtSeam(loops, seam, cut)) return 0;
    loops.clear();
    for (const auto& loop : cut) loops.push_back(loop.get());
    box = BoxOf(loops);
    (seam.axis ? box.v0 : box.u0) = seam.at;
    (seam.axis ? box.v1 : box.u1) = seam.at + seam.period;
  }
  ParamMap map;
  const int surface = WriteSurface(*face.surface, box, map);
  if (surface == 0) return 0;
  // The loops run with the face on their left in the written surface's parameters, outer
  // ones counter-clockwise, as readers take them: OpenCASCADE's turns a face with a hole over
  // otherwise. The modeller's may run the other way (a reversed face), and a map may turn the
  // plane over (a surface of revolution's parameters are the modeller's swapped); the map is
  // affine, so the first loop's area in the modeller's parameters tells.
  const bool reversed = ParamLoopArea(*loops[0]) * (map.xu * map.yv - map.xv * map.yu) < 0;
  int last = 0;
  std::vector<int> group;
  const GeoRef label = MakeGeoRef(solid, 13);
  for (size_t i = 0; i < loops.size(); ++i) {
    group.push_back(WriteLoop(*loops[i], surface, map, reversed));
    const bool nextInner = i + 1 < loops.size() && !loops[i + 1]->is_outer();
    if (nextInner) continue;
    BeginEntity(144);
    Int(surface);
    Int(1);
    Int(long(group.size()) - 1);
    for (int de : group) Int(de);
    Int(0);
    Int(0);
    EndRecord();
    Dir d;
    d.type = 144;
    d.level = 1;
    d.matrix = MatrixOf(cs);
    d.colour = 8;
    last = DirEntry(d, &label, 0);
    group.clear();
  }
  return last;
}

bool Writer::WriteSolids() {
  if (!SolidTableLoaded()) return true;
  ImportCounters& counts = GetImportCounters();
  for (int32_t s = 1, n = SolidCount(); s <= n; ++s) {
    if (!IsSolidLive(s)) continue;
    const CBiId id = GetSolidBiId(s);
    std::unique_ptr<CUiBody> body;
    try {
      body = BiOmnigeomExport(id, 101);
    } catch (const std::exception&) {
      body.reset();
    }
    if (!body) {
      solidsFailed_ = true;
      const CBiBody b(id);
      for (CBiTopology t = b.first_topology(); t.is(); t = t.next())
        for (int f = t.n_faces(); f > 0; --f)
          if (!Progress(counts.solids, false, kProgressSolids)) return false;
      continue;
    }
    const int16_t cs = GetSolidCS(s);
    for (const auto* list : {&body->solids, &body->sheets})
      for (const auto& m : *list)
        for (const auto& shell : m->shells)
          for (const auto& face : shell->faces) {
            const bool written = WriteTrimmedSurface(*face, s, cs) != 0;
            if (!written) solidsFailed_ = true;
            if (!Progress(counts.solids, written, kProgressSolids)) return false;
          }
  }
  return true;
}

bool Writer::Append(Spool& s) {
  if (std::fflush(s.f) != 0 || std::fseek(s.f, 0, SEEK_SET) != 0) return false;
  std::vector<char> block(1 << 16);
  size_t n;
  while ((n = std::fread(block.data(), 1, block.size(), s.f)) > 0) {
    if (!out_.Write(block.data(), n)) return false;
  }
  return std::ferror(s.f) == 0;
}

bool Writer::Write(const ExportFilterRec& f) {
  OpenImportProgress();  // the import status window, its counts at 0
  total_ = CountExportEntities(f);
  lastPoll_ = TickCount();
  // Start: one line, empty.
  lines_.WriteStartSection();
  // Global.
  lines_.SetSection(kIgesGlobal);
  auto gText = [&](const std::string& s) {
    Text(s);
    Delim();
  };
  Token(IgesHollerith(g_.paramDelim));
  Delim();
  Token(IgesHollerith(g_.recordDelim));
  Delim();
  gText(g_.senderId);
  gText(g_.fileName);
  gText(g_.nativeSystem);
  gText(g_.preprocessor);
  for (int v : {g_.intBits, g_.singleMagnitude, g_.singleSignificance, g_.doubleMagnitude,
                g_.doubleSignificance})
    Int(v);
  gText(g_.receiverId);
  Real(g_.scale);
  Int(g_.unitsFlag);
  gText(g_.unitsName);
  Int(g_.lineWeights);
  Real(g_.maxLineWidth);
  gText(g_.dateTime.empty() ? DateStampNow() : g_.dateTime);
  Real(g_.resolution);
  Real(g_.maxCoordinate);
  gText(g_.author);
  gText(g_.organisation);
  Int(g_.version);
  Int(g_.draftingStandard);
  lines_.EndRecord();
  // Coordinate systems.
  csMap_.assign(size_t(std::max<int16_t>(GetCSCount(), 1)) + 1, 0);
  for (int16_t i = 0, n = GetCSListCount(); i < n; ++i) {  // the CS list counts from 0
    const int16_t cs = GetCSListEntry(i);
    if (cs <= 0 || size_t(cs) >= csMap_.size()) continue;
    csMap_[size_t(cs)] = lines_.count(kIgesDirectory) + 1;
    WriteMatrix(cs);
  }
  // Workgroups.
  bool stopped = false;
  for (int16_t i = 1, n = GetWGListCount(); i <= n && !stopped; ++i) {
    const int16_t wg = GetWGListEntry(i);
    const WGRec* r = wg > 0 ? GetWGRec(wg) : nullptr;
    if (!r || r->inUse == 0) continue;
    TempWGRec temp{GetCurWG(), 1};
    SwitchTempWG(temp, wg);
    stopped = !WriteWorkgroup(wg, f);
    RestoreTempWG(temp);
  }
  if (f.solids && !stopped) {
    WriteSolids();
    if (solidsFailed_) OK_Alert(kSolidsAlertList, 1);
  }
  // The spools, then Terminate.
  bool ok = !failed_ && Append(dir_) && Append(prm_);
  lines_.WriteTerminateSection();
  SetImportProgress(2, 1.0, true);
  ResetImportCounterDisplay();
  CloseImportProgress();
  InitCursor();
  return ok && !out_.Failed();
}

}  // namespace

void EncodeIgesGlobals(const IgesGlobals& g, uint8_t out[kIgesGlobalsSize]) {
  std::memset(out, 0, kIgesGlobalsSize);
  PutText(out + 0, 2, g.paramDelim);
  PutText(out + 2, 2, g.recordDelim);
  PutText(out + 4, 256, g.senderId);
  PutText(out + 260, 256, g.fileName);
  PutText(out + 516, 256, g.nativeSystem);
  PutText(out + 772, 256, g.preprocessor);
  const int16_t formats[5] = {g.intBits, g.singleMagnitude, g.singleSignificance, g.doubleMagnitude,
                              g.doubleSignificance};
  for (int i = 0; i < 5; ++i) PutI16(out + 1028 + 2 * i, formats[i]);
  PutText(out + 1038, 256, g.receiverId);
  lecodec::PutF64(out + 1294, g.scale);
  lecodec::PutI32(out + 1302, g.unitsFlag);
  PutText(out + 1306, 32, g.unitsName);
  PutI16(out + 1338, g.lineWeights);
  lecodec::PutF64(out + 1340, g.maxLineWidth);
  PutText(out + 1348, 32, g.dateTime);
  lecodec::PutF64(out + 1380, g.resolution);
  lecodec::PutF64(out + 1388, g.maxCoordinate);
  PutText(out + 1396, 256, g.author);
  PutText(out + 1652, 256, g.organisation);
  lecodec::PutI32(out + 1908, g.version);
  lecodec::PutI32(out + 1912, g.draftingStandard);
}

void DecodeIgesGlobals(const uint8_t in[kIgesGlobalsSize], IgesGlobals& g) {
  g.paramDelim = GetText(in + 0, 2);
  g.recordDelim = GetText(in + 2, 2);
  g.senderId = GetText(in + 4, 256);
  g.fileName = GetText(in + 260, 256);
  g.nativeSystem = GetText(in + 516, 256);
  g.preprocessor = GetText(in + 772, 256);
  int16_t* formats[5] = {&g.intBits, &g.singleMagnitude, &g.singleSignificance, &g.doubleMagnitude,
                         &g.doubleSignificance};
  for (int i = 0; i < 5; ++i) *formats[i] = GetI16(in + 1028 + 2 * i);
  g.receiverId = GetText(in + 1038, 256);
  g.scale = lecodec::GetF64(in + 1294);
  g.unitsFlag = lecodec::GetI32(in + 1302);
  g.unitsName = GetText(in + 1306, 32);
  g.lineWeights = GetI16(in + 1338);
  g.maxLineWidth = lecodec::GetF64(in + 1340);
  g.dateTime = GetText(in + 1348, 32);
  g.resolution = lecodec::GetF64(in + 1380);
  g.maxCoordinate = lecodec::GetF64(in + 1388);
  g.author = GetText(in + 1396, 256);
  g.organisation = GetText(in + 1652, 256);
  g.version = lecodec::GetI32(in + 1908);
  g.draftingStandard = lecodec::GetI32(in + 1912);
}

IgesGlobals DefaultIgesGlobals() {
  IgesGlobals g;
  char text[256] = {};
  getlocalresstr(text, kReaderTextsList, kNativeSystemEntry);
  char version[kVersionTextSize] = {};
  GetVersionText(version, 0);
  g.nativeSystem = std::string(text) + version;
  GetVersionText(version, 1);
  g.preprocessor = version;
  return g;
}

void LoadIgesGlobals(IgesGlobals& out) {
  Handle h = GetDefaultRes(FourCC("GLOB"), kIgesGlobalsId);
  if (h && *h && GetHandleSize(h) >= Size(kIgesGlobalsSize)) {
    DecodeIgesGlobals(reinterpret_cast<const uint8_t*>(*h), out);
    return;
  }
  out = DefaultIgesGlobals();
  SaveIgesGlobals(out);
}

void SaveIgesGlobals(const IgesGlobals& g) {
  std::vector<uint8_t> bytes(kIgesGlobalsSize);
  EncodeIgesGlobals(g, bytes.data());
  Handle h = GetDefaultRes(FourCC("GLOB"), kIgesGlobalsId);
  if (h && *h && GetHandleSize(h) == Size(kIgesGlobalsSize)) {
    HNoPurge(h);
    std::memcpy(*h, bytes.data(), kIgesGlobalsSize);
    ChangedResource(h);
  } else {
    if (h) RemoveResHandle(h, true);
    h = NewHandle(Size(kIgesGlobalsSize));
    if (!h) return;
    std::memcpy(*h, bytes.data(), kIgesGlobalsSize);
    AddDefaultResCk(h, FourCC("GLOB"), kIgesGlobalsId, "IGES Globals");
    if (!IsResourceHandle(h)) {
      DisposeHandle(h);
      return;
    }
  }
  HPurge(h);
}

std::string IgesRealText(double x) {
  char text[64];
  std::snprintf(text, sizeof text, "%.15G", x);
  std::string s = text;
  const size_t e = s.find('E');
  const std::string mantissa = s.substr(0, e);
  if (mantissa.find('.') == std::string::npos) s.insert(mantissa.size(), ".");
  return s;
}

std::string IgesHollerith(const std::string& text) {
  if (text.empty()) return {};
  return std::to_string(text.size()) + "H" + text;
}

std::string IgesFitLabel(const std::string& label) {
  if (label.size() >= 8) return label.substr(0, 8);
  return std::string(8 - label.size(), ' ') + label;
}

bool ExportIges(const std::string& path, const ExportFilterRec* given, const IgesGlobals* globals) {
  IgesGlobals g;
  ExportFilterRec filter;
  if (IsScript() && !given) {
    g = DefaultIgesGlobals();
    g.unitsFlag = PartUnitsInches() ? 1 : 2;
    filter = ExportFilterRec{};
    filter.inch = PartUnitsInches() ? 1 : 0;
  } else {
    if (globals) {
      g = *globals;
    } else if (!RunIgesGlobalsDialog(path, g)) {
      return false;
    }
    if (given) {
      filter = *given;
    } else {
      SetCurrentExportKind(0);
      if (!RunExportFilterDialog(filter)) return false;
    }
  }
  if (CountExportEntities(filter) == 0) return false;
  std::unique_ptr<TextFile> file = CreateTextFile(path);
  if (!file) return false;
  Writer w(*file, g);
  if (!w.OpenSpools()) return false;
  w.SetUnits(filter.inch != 0);
  const bool ok = w.Write(filter);
  if (!ok) {
    const std::string text = "Error writing file " + path;
    AlertOnError(ioErr, text.c_str());
    return false;  // the output is dropped: the chosen name keeps what it had
  }
  return file->Close();
}
