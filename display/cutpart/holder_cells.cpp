#include "display/cutpart/holder_cells.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "display/cutpart/lathe_slots.h"
#include "display/cutpart/placed_cells.h"
#include "display/cutpart/render_switches.h"
#include "display/cutpart/shape_records.h"
#include "display/view/view_matrices.h"
#include "document/op_services.h"
#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/readers/path_utils.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/region_booleans.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/reader_reach.h"
#include "pathdata/store/stored_path.h"
#include "tools/classes/lathe_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/classes/tool_types.h"
#include "tools/holders/holder_database.h"
#include "tools/holders/lathe_holder_data.h"
#include "tools/keys/tool_info.h"
#include "tools/profiles/cell_outlines.h"
#include "tools/shapes/tool_shape_paths.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kNear = 0.00005;
constexpr double kTurnedOver = -0.99999974;

bool AlongX(const CFeature& f) { return f.is_axis_parallel(0, xAccuracy); }
bool AlongY(const CFeature& f) { return f.is_axis_parallel(1, xAccuracy); }
bool Straight(const CFeature& f) { return AlongX(f) || AlongY(f); }

bool IsMotion(int32_t t) {
  return (t >= 0 && t <= 3) || t == 5 || t == 12 || (t >= 16 && t <= 19) || (t >= 32 && t <= 38) || t == 44;
}

std::vector<CFeature> Features(CPath& path) {
  std::vector<CFeature> out;
  CPathReader r(&path);
  CFeature f;
  for (r.reset(); !r.at_end(); r.next()) out.push_back(r.current(f));
  return out;
}

bool HasMotion(CPath& path) {
  for (const CFeature& f : Features(path))
    if (IsMotion(f.type)) return true;
  return false;
}

// One cell over the whole path, tagged, at z 0, with `add` added to its flags.
void AppendCellOf(CPath& path, int32_t add, CellList& out) {
  CPathReader r(&path);
  CellRef c = MakeCellFromLoop(r, true, 0);
  if (c->points.empty()) return;
  c->flags += add;
  out.push_back(c);
}

// The region of a path with one shape over all of its features.
void RegionOf(CPath& path, CPathRgn& rgn) {
  rgn.reset(0, 0);
  CPathReader r(&path);
  rgn.add_shape(r, true, true);
}

bool RegionPath(CPathRgn& rgn, CPath& out) {
  if (rgn.shape_count() == 0) return false;
  if (!out.open(2, -1)) return false;
  for (CPathShape& s : rgn.shapes()) s.copy_to(*rgn.path(), out);
  return out.count() > 0;
}

}  // namespace

// The tool's stored holder outline; a lathe tool on a database holder without one has its
// holder's own outline, cut to the rendered length.
static bool HolderOutlineOf(int32_t tool, CPath& path) {
  if (LoadToolHolderPath(path, tool)) return true;
  const QVTools::QV_LatheTool* lathe = QVTools::GetLatheTool(tool);
  if (!lathe || !lathe->IsDBHolder() || !IsHolderDBReady()) return false;
  path.close();
  if (GetHolderOutlinePath(tool, nullptr, path)) return true;
  path.close();
  return false;
}

bool BuildHolderPath(int32_t tool, CPath& path) {
  if (!HolderOutlineOf(tool, path)) return false;
  if (!HasMotion(path)) return false;
  CPathReader r(&path);
  int direction = 2;
  const bool told = r.is_clockwise(direction);
  // is_clockwise answers 1 for counter-clockwise: only a clockwise answer keeps the path.
  if (!(told && direction == 0)) ReverseLoopKeepStart(path);
  return true;
}

bool BuildPlacedHolderPath(int32_t tool, int32_t wp, CPath& path) {
  CPath local;
  if (!HolderOutlineOf(tool, local) || !HasMotion(local)) {
    local.close();
    return false;
  }
  trMatrix mount;
  GetLatheToolMountMatrix(tool, wp, mount, nullptr);
  path.close();
  const bool copied = path.open(2, -1) && local.copy_transformed_to(path, mount);
  local.close();
  if (!copied || !HasMotion(path)) return false;
  // A mount that turns the tool over turns the outline's sense with it.
  CPathReader r(&path);
  int direction = 2;
  const bool told = r.is_clockwise(direction);
  if (!(told && direction == 0)) ReverseLoopKeepStart(path);
  return true;
}

bool AppendShankSteps(CPath& shank, CellList& out) {
  CBox3d box;
  if (!shank.bbox_2d(box) || box.max.y < box.min.y) return false;
  const double top = box.max.y, bottom = box.min.y, mid = (top + bottom) / 2;
  CPath stairs;
  if (!stairs.open(2, -1)) return false;
  StaircasePath(shank, stairs);
  const std::vector<CFeature> f = Features(stairs);
  stairs.close();
  const SpansAxisValue rising{1, mid};
  size_t start = 0;
  while (start < f.size() && Straight(f[start]) && !rising(f[start])) ++start;
  if (start == f.size() || !Straight(f[start])) return false;
  std::vector<CBox3d> boxes;
  ShankBoxCollector collect{1, 0, mid, f[start].end().x, &boxes};
  // The outline is closed: the walk goes on past its last feature to its first.
  bool slanted = false;
  for (size_t k = 1; k < f.size(); ++k) {
    const CFeature& g = f[(start + k) % f.size()];
    if (!Straight(g)) {
      slanted = true;
      break;
    }
    if (IsMotion(g.type) && g.start().y <= mid) break;
    collect(g);
  }
  if (slanted || boxes.empty()) return false;
  for (const CBox3d& b : boxes) {
    CellRef c = MakeBoxCell(TPt3d{b.min.x, b.min.y, 0}, b, 0);
    c->flags = kHolderPart | kBoringBarPart | kRoundShank;
    if (b.max.y > top - kNear) c->flags |= kFlattedStep;
    out.push_back(c);
  }
  return true;
}

bool FindNeckEnd(CPath& head, CPath& toolPath, double tol, double& x2) {
  CBox3d hb, tb;
  if (!head.bbox_2d(hb) || !toolPath.bbox_2d(tb) || hb.max.x < hb.min.x || tb.max.x < tb.min.x) return false;
  const double m = hb.max.x, t = tb.max.x + tol;
  const std::vector<CFeature> f = Features(head);
  const size_t n = f.size();
  x2 = m;
  size_t e = n;
  for (size_t k = 0; k < n && e == n; ++k)
    if (AlongY(f[k]) && std::fabs(f[k].start().x - m) <= kNear) e = k;
  if (e == n) return true;
  size_t fw = e, bw = e;
  for (size_t step = 0; step < n / 2; ++step) {
    fw = (fw + 1) % n;
    bw = (bw + n - 1) % n;
    if (!AlongX(f[fw]) || !AlongX(f[bw])) break;
    const double xf = f[fw].end().x, xb = f[bw].start().x;
    x2 = std::max({t, xf, xb});
    if (std::fabs(xf - xb) > kNear) break;
  }
  return true;
}

void BuildHolderCellsFrom(CPath& holder, CPath& toolPath, const HolderShape& shape, double tol, CellList& out) {
  if (shape.holderType != 1) {
    AppendCellOf(holder, kHolderPart, out);
    return;
  }
  const double a = shape.insertAngle * kPi / 180;
  CPathReader tr(&toolPath);
  const double e = ReaderMaxProjection(tr, {0, 0, 0}, {std::cos(a), std::sin(a), 0}) + shape.tipRadius;
  const double x1 = e + e * std::cos(a);
  CPathRgn rgn, shankRgn, headRgn;
  RegionOf(holder, rgn);
  SplitRgnByPlane(rgn, 0, x1, 0, shankRgn, headRgn);
  bool appended = false;
  CPath shank, head;
  const size_t before = out.size();
  if (RegionPath(shankRgn, shank) && AppendShankSteps(shank, out)) appended = out.size() > before;
  if (appended) {
    bool haveHead = RegionPath(headRgn, head);
    double x2 = 0;
    bool split = false;
    if (haveHead && FindNeckEnd(head, toolPath, tol, x2)) {
      CPathRgn whole, neckRgn, tipRgn;
      RegionOf(head, whole);
      SplitRgnByPlane(whole, 0, x2, 0, neckRgn, tipRgn);
      CPath neck, tip;
      if (RegionPath(neckRgn, neck)) {
        CBox3d nb;
        if (neck.bbox_2d(nb)) {
          CellRef c = MakeBoxCell(TPt3d{nb.min.x, nb.min.y, 0}, nb, 0);
          c->flags = kHolderPart | kBoringBarPart | kRoundShank | kNeck;
          out.push_back(c);
          split = true;
          if (RegionPath(tipRgn, tip)) AppendCellOf(tip, kHolderPart | kBoringBarPart, out);
        }
      }
    }
    if (haveHead && !split) AppendCellOf(head, kHolderPart | kBoringBarPart, out);
  } else {
    AppendCellOf(holder, kHolderPart | kBoringBarPart, out);
  }
}

void BuildHolderCells(int32_t tool, double tol, CPath& toolPath, CellList& out) {
  CPath holder;
  if (!BuildHolderPath(tool, holder)) return;
  HolderShape shape;
  shape.holderType = GetLTlHolderType(tool);
  if (const QVTools::QV_LatheTool* l = QVTools::GetLatheTool(tool)) shape.insertAngle = l->GetInsertAngle();
  shape.tipRadius = GetLTlTipRad(tool);
  BuildHolderCellsFrom(holder, toolPath, shape, tol, out);
}

BarSection BarSectionFor(double t, const CellList& cells) {
  BarSection s;
  for (const CellRef& c : cells) {
    if (!c || (c->flags & 0x13) != 0x13) continue;
    CBox3d b;
    if (!CellBox(*c, b)) continue;
    const double h = (b.max.y - b.min.y) / 2;
    if (t < h) {
      s.active = true;
      s.centre = b.min.y + h;
      s.scale = std::sqrt((1 - t / h) * (1 + t / h));
    }
    break;
  }
  return s;
}

BarSection BarSectionOf(int32_t tool, const CellList& holderCells) {
  if (GetLTlHolderType(tool) != 1) return BarSection{};
  return BarSectionFor(GetLTlThickness(tool), holderCells);
}

CellRef MakeShankSection(const TPt3d& c, double r, bool flip, double tol, const ProfileCell& shank) {
  const double g = flip ? 1 : -1;
  CPath path;
  if (!path.open(2, -1)) return std::make_shared<ProfileCell>();
  double chord = 0, half = 0;
  bool cut = false;
  if (shank.flags & kNeck) {
    chord = -tol;
    half = std::sqrt(std::max(0.0, r * r - chord * chord));
    cut = true;
  } else if (shank.flags & kFlattedStep) {
    chord = r * std::cos(25 * kPi / 180);
    half = r * std::sin(25 * kPi / 180);
    cut = true;
  }
  if (cut) {
    const TPt3d from{c.x - g * half, c.y + g * chord, c.z}, to{c.x + g * half, c.y + g * chord, c.z};
    path.append(MakeArcFeature(from, to, c, r, 1));
    CFeature back;
    back.set_type(kFeatLine);
    back.init_attributes();
    back.set_start(to);
    back.set_end(from);
    path.append(back);
  } else {
    const TPt3d at{c.x + r, c.y, c.z};
    path.append(MakeArcFeature(at, at, c, r, 1));
  }
  CPathReader reader(&path);
  CellRef cell = MakeCellFromLoop(reader, true, c.z);
  path.close();
  cell->flags = shank.flags;
  return cell;
}

PlacedCellList& PlaceHolderCellsWith(const PlaceHolderArgs& args, bool flip, const CellList& cells,
                                     const BarSection& bar, double tol, PlacedCellList& out, double step) {
  ScaledTransform frame;
  InitScaledTransform(frame, args.frame, 0, 1, 1);
  out.assign(cells.size(), PlacedCell{nullptr, frame});
  const double d = args.thickness;
  ScaledTransform place = frame;
  if (bar.active) {
    place.scaleY = bar.scale;
    place.centreY = bar.centre;
  }
  trMatrix cellMatrix;
  if (flip) {
    place.zShift = -d;
    cellMatrix = Translation(0, 0, -tol);
  } else {
    place.zShift = d;
    PlacementMatrix(place, cellMatrix);
    ConcatMatrices(cellMatrix, Translation(0, 0, tol));
    place.zShift = -d;
    place.scaleX = 1 / place.scaleX;
    place.scaleY = 1 / place.scaleY;
  }
  for (size_t i = 0; i < cells.size(); ++i) {
    const CellRef& c = cells[i];
    if (!c || !(c->flags & kHolderPart) || (c->flags & kRoundShank)) continue;
    auto copy = std::make_shared<ProfileCell>(*c);
    TransformCell(*copy, cellMatrix);
    out[i] = PlacedCell{copy, place};
  }
  if (!args.boringBar) return out;
  ArcStepSave saved;
  for (int k = 0; k < kArcStepRows; ++k) saved.counts[k] = ArcStepTable()[k].segments;
  saved.factor = step;
  for (size_t i = 0; i < cells.size(); ++i) {
    const CellRef& c = cells[i];
    if (!c || !(c->flags & kHolderPart) || !(c->flags & kRoundShank)) continue;
    CBox3d b;
    if (!CellBox(*c, b)) continue;
    ScaledTransform& p = out[i].placement;
    GetIdentityMatrix(p.matrix);
    p.zShift = b.min.x - b.max.x;
    const double h = (b.max.y - b.min.y) / 2;
    // The render works in the display CS of work piece 1 here, so the centre needs no change
    // of coordinate system.
    const TPt3d centre{b.max.x, b.max.y - h, 0};
    if (step > 0) {
      ArcStepSave scratch;
      OverrideArcStepCounts(h, step, scratch);
    }
    out[i].cell = MakeShankSection(centre, h, flip, tol, *c);
  }
  RestoreArcStepCounts(saved);
  return out;
}

PlacedCellList& PlaceHolderCells(int32_t tool, bool flip, const CellList& cells, const BarSection& bar, double tol,
                                 PlacedCellList& out, double step) {
  PlaceHolderArgs args;
  args.boringBar = GetLTlHolderType(tool) == 1;
  args.thickness = args.boringBar ? GetLTlThickness(tool) : GetLTlHolderThickness(tool);
  args.frame = *GetCSMatrix(DefaultDisplayCS(1));
  return PlaceHolderCellsWith(args, flip, cells, bar, tol, out, step);
}

double GetLTlHolderThickness(int32_t tool) {
  // A database holder is as thick as its shank (the database keeps inches); other holders
  // carry no thickness.
  const QVTools::QV_LatheTool* lathe = QVTools::GetLatheTool(tool);
  if (!lathe || !lathe->IsDBHolder() || !IsHolderDBReady()) return 0;
  return GetToolHolderShankSize(tool);
}

// ---- Boring-bar profile -------------------------------------------------------------------------

BoringBarProfile* ExportBoringBarProfile(const PlacedCellList& list) {
  auto* profile = new BoringBarProfile;
  profile->count = int32_t(list.size());
  // The entries follow their count in one block, as the plug-in interface expects.
  auto* block = static_cast<uint8_t*>(std::calloc(1, 8 + list.size() * sizeof(BoringBarProfileEntry)));
  const int64_t n = int64_t(list.size());
  std::memcpy(block, &n, 8);
  profile->entries = reinterpret_cast<BoringBarProfileEntry*>(block + 8);
  for (size_t i = 0; i < list.size(); ++i) {
    const PlacedCell& pc = list[i];
    BoringBarProfileEntry e;
    e.made = 1;
    trMatrix m = pc.placement.matrix;
    const double z = pc.cell && !pc.cell->points.empty() ? pc.cell->points[0].z : 0;
    if (std::fabs(z) > UnitTolerance()) ConcatMatrices(m, Translation(0, 0, z));
    std::memcpy(e.matrix, m.m, sizeof e.matrix);
    e.depth = pc.placement.zShift;
    e.scaleX = pc.placement.scaleX;
    e.scaleY = pc.placement.scaleY;
    e.centreX = pc.placement.centreX;
    e.centreY = pc.placement.centreY;
    if (pc.cell) {
      e.pointCount = int32_t(pc.cell->points.size());
      e.points = static_cast<double*>(std::calloc(size_t(e.pointCount) * 2 + 1, sizeof(double)));
      for (int32_t k = 0; k < e.pointCount; ++k) {
        e.points[2 * k] = pc.cell->points[size_t(k)].x;
        e.points[2 * k + 1] = pc.cell->points[size_t(k)].y;
      }
    }
    std::memcpy(&profile->entries[i], &e, sizeof e);
  }
  return profile;
}

BoringBarProfile* GetBoringBarProfile(int32_t tool, double step) {
  if (GetLTlType(tool) == 16 || GetLTlHolderType(tool) != 1) return nullptr;
  CPath path;
  if (!GetToolShapePath(path, tool, 1, false)) return nullptr;
  trMatrix m;
  ToolFrameMatrixRel(tool, 4, 0, 0, m);
  CPath moved;
  if (!moved.open(2, -1) || !path.copy_transformed_to(moved, m)) return nullptr;
  path.close();
  const bool turned = m.m[2][2] < kTurnedOver;
  if (turned) ReverseLoopKeepStart(moved);
  CellList holder;
  BuildHolderCells(tool, 0.0005, moved, holder);
  moved.close();
  if (holder.empty()) return nullptr;
  PlacedCellList placed;
  PlaceHolderCells(tool, turned != ToolFlipsAgainstFaceUp(tool), holder, BarSection{}, 0.0005, placed, step);
  trMatrix rel;
  ToolFrameMatrixRel(tool, 4, 0, 0, rel);
  TransformPlacements(placed, rel);
  AdjustPlacedCells(placed, tool, 0);
  return ExportBoringBarProfile(placed);
}

void DisposeBoringBarProfile(BoringBarProfile* profile) {
  if (!profile) return;
  for (int32_t i = 0; i < profile->count; ++i) std::free(profile->entries[i].points);
  if (profile->entries) std::free(reinterpret_cast<uint8_t*>(profile->entries) - 8);
  delete profile;
}
