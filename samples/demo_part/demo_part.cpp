#include "samples/demo_part/demo_part.h"
#include "toolpaths/solidsupport/zigzag_pocket.h"

#include "document/op_services.h"
#include "document/partio/part_document.h"
#include "document/operations.h"
#include "document/opcreate/creation_run.h"
#include "document/opcreate/proc_geo_sources.h"
#include "document/op_tile_list_state.h"
#include "document/processes.h"
#include "geometry/entity_access.h"
#include "geometry/entity_creation.h"
#include "geometry/select_list.h"
#include "machine/machlist/machine_select.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/regions/selected_shapes.h"
#include "pathdata/store/path_tables.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/toolbox_util.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/kinds/hole_tools.h"
#include "tools/part/tool_table.h"
#include "toolpaths/contour/contour_fields.h"
#include "toolpaths/holes/hole_fields.h"
#include "toolpaths/pocket/pocket_fields.h"

#include <cmath>
#include <cstdio>
#include <sstream>

namespace DemoPart {

bool CreateShippedMillPart(const std::string& path, std::string* why) {
  auto fail = [why](std::string text) {
    *why = std::move(text);
    return false;
  };
  if (!SelectListedMachine("kv.mill.vm3")) return fail("the shipped 3-axis mill is not in the machine list");
  const size_t cut = path.rfind('/');
  const std::string folder = cut == std::string::npos ? std::string("./") : path.substr(0, cut + 1);
  const std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
  const int16_t wd = zmk_storeWD(folder.c_str());
  if (wd <= 0) return fail("cannot reach the folder " + folder);
  Str255 counted;
  c2pstrcpy(counted, name.c_str());
  std::remove(path.c_str());
  if (!CreateNewPart(counted, wd, false)) return fail("cannot create " + path);
  if (!PartUnitsInches()) return fail("a new part is not in inches");
  return true;
}

namespace OC = OpInfoContour;

namespace {

// The side of a chain's shape record that cuts outside a counter-clockwise chain.
constexpr int32_t kOutsideOfChain = 1;

void Put3(double* v, const TPt3d& p) {
  v[0] = p.x;
  v[1] = p.y;
  v[2] = p.z;
}

trOpInfo MillInfo(int32_t kind, double clearance, double retract) {
  trOpInfo info{};
  info.setMachineType(0);
  info.setKind(kind);
  info.set(OpInfoCommon::kClearance0, clearance);
  info.set(OpInfoCommon::kClearance1, retract);
  info.set(OpInfoCommon::kCoolant, kCoolant);
  return info;
}

trOpInfo ContourInfo() {
  trOpInfo info{};
  info.setMachineType(0);
  info.setKind(1);
  info.set(OpInfoCommon::kCoolant, kCoolant);
  info.set(OC::kSeveralDepths, uint8_t(1));
  info.set(OC::kOneDirection, uint8_t(1));
  info.set(OC::kXYPasses, int16_t(0));
  info.set(OC::kXYPassStep, 1.0);
  return info;
}

void MakeProcess(int16_t n, const trOpInfo& info, int16_t tool) {
  NewProcessSlot(n);
  SetProcessStatus(n, 2);
  SetProcessTool(n, tool);
  SetProcessOpInfo(n, info);
}

void Select(const GeoRef& ref) { GetGeoSelectList().Add(ref, false); }

}  // namespace

const std::vector<Tool>& Tools() {
  // Two finishing end mills and a twist drill with the common 118-degree point.
  static const std::vector<Tool> tools = {{1, 0.25, 1, 0}, {2, 0.25, 1, 0}, {3, 0.25, 6, 118}};
  return tools;
}

std::vector<int16_t> ExistingOps() {
  std::vector<int16_t> ops;
  for (int16_t op = 1; op <= kMaxOps; ++op)
    if (GetOpStoredStatus(op) != 0) ops.push_back(op);
  return ops;
}

Builder::Builder(int16_t workgroup, bool inches) : wg_(workgroup), inches_(inches) {}

bool Builder::Fail(const std::string& why) {
  if (error_.empty()) error_ = why;
  return false;
}

bool Builder::MakeTools() {
  for (const Tool& t : Tools()) {
    if (QVTools::CreateMarskTool(t.number, QVTools::ToolType(t.type), "", nullptr) != 0)
      return Fail("tool " + std::to_string(t.number) + " could not be made");
    if (t.tipAngle > 0) {
      auto* drill = dynamic_cast<QVTools::QV_Drill*>(QVTools::GetTool(t.number));
      if (!drill) return Fail("tool " + std::to_string(t.number) + " is not a drill");
      drill->SetTipAngle(t.tipAngle);
    }
    QVTools::GetTool(t.number)->SetTG(1);
    QVTools::GetTool(t.number)->SetTGPos(t.number);
    SetToolStatus(t.number, 2);
    SetMTlRad(t.number, U(t.diameter) / 2.0);
  }
  return true;
}

std::string Builder::ToolTable() const {
  std::ostringstream out;
  for (const Tool& t : Tools()) out << "T" << t.number << " P" << t.number << " D" << U(t.diameter) << " Z0\n";
  return out.str();
}

GeoRef Builder::Point(const TPt3d& p) {
  trPoint r{};
  r.x = p.x;
  r.y = p.y;
  r.z = p.z;
  r.ref1 = r.ref2 = kNoGeoRef;
  return MakeGeoRef(CreatePoint(wg_, r, false, false), kGeoPoint);
}

TPt3d Builder::PosOf(const GeoRef& point) {
  trPoint r{};
  GetPointRecord(point.slot, false, r);
  return {r.x, r.y, r.z};
}

void Builder::JoinEnds(const GeoRef& e, const GeoRef& a, const GeoRef& b) {
  SetGeoConnect(e, a, 1);
  SetGeoConnect(e, b, 2);
  SetGeoConnected(e, true);
  for (const GeoRef& p : {a, b}) {
    const int end = GetGeoConnect(p, 1).type == kGeoNone ? 1 : 2;
    SetGeoConnect(p, e, end);
    SetGeoConnected(p, true);
  }
}

GeoRef Builder::Line(const GeoRef& a, const GeoRef& b) {
  trLine r{};
  Put3(r.start, PosOf(a));
  Put3(r.end, PosOf(b));
  r.feed = 1;
  const GeoRef l = MakeGeoRef(CreateLine(wg_, r, false, false), kGeoLine);
  JoinEnds(l, a, b);
  return l;
}

GeoRef Builder::Arc(const GeoRef& a, const GeoRef& b, const TPt3d& centre, uint32_t dir) {
  trCircle r{};
  const TPt3d s = PosOf(a);
  Put3(r.start, s);
  Put3(r.end, PosOf(b));
  Put3(r.centre, centre);
  r.radius = std::hypot(s.x - centre.x, s.y - centre.y);
  r.dir = dir;
  const GeoRef c = MakeGeoRef(CreateCircle(wg_, r, false), kGeoCircle);
  JoinEnds(c, a, b);
  return c;
}

// A closed chain through the corners, with a quarter arc of radius r turning each corner (r 0:
// sharp corners), counter-clockwise when the corners are.
std::vector<GeoRef> Builder::RoundedChain(const std::vector<TPt3d>& corners, double r) {
  const size_t n = corners.size();
  std::vector<GeoRef> out;
  std::vector<GeoRef> ins, outs;  // the points before and after each corner
  for (size_t k = 0; k < n; ++k) {
    const TPt3d c = corners[k], prev = corners[(k + n - 1) % n], next = corners[(k + 1) % n];
    auto toward = [&](const TPt3d& to) {
      const double d = std::hypot(to.x - c.x, to.y - c.y);
      return TPt3d{c.x + (to.x - c.x) * r / d, c.y + (to.y - c.y) * r / d, c.z};
    };
    if (r > 0) {
      ins.push_back(Point(U(toward(prev))));
      outs.push_back(Point(U(toward(next))));
    } else {
      ins.push_back(Point(U(c)));
      outs.push_back(ins.back());
    }
  }
  for (size_t k = 0; k < n; ++k) {
    if (r > 0) {
      const TPt3d c = corners[k], prev = corners[(k + n - 1) % n], next = corners[(k + 1) % n];
      // The arc's centre lies inside the corner, r from both sides.
      const double ux = (prev.x - c.x) / std::hypot(prev.x - c.x, prev.y - c.y),
                   uy = (prev.y - c.y) / std::hypot(prev.x - c.x, prev.y - c.y);
      const double vx = (next.x - c.x) / std::hypot(next.x - c.x, next.y - c.y),
                   vy = (next.y - c.y) / std::hypot(next.x - c.x, next.y - c.y);
      const TPt3d centre{c.x + (ux + vx) * r, c.y + (uy + vy) * r, c.z};
      const double turn = ux * vy - uy * vx;  // negative where a counter-clockwise chain turns left
      out.push_back(Arc(ins[k], outs[k], U(centre), turn < 0 ? 1 : 0));
    }
    out.push_back(Line(outs[k], ins[(k + 1) % n]));
  }
  return out;
}

bool Builder::Build(bool whole) {
  error_.clear();
  // The work piece's clearance plane (its part offset Z): one inch above the part's top.
  SetWPPartOffsetCoord(1, 2, U(kClearancePlane));
  if (!MakeTools()) return false;

  // Contour: the outside of a 4 x 3 plate with corners of radius 0.5, 0.1 deep.
  const std::vector<GeoRef> plate = RoundedChain(kPlateCorners, kPlateCornerRadius);
  trOpInfo contour = PlateContourInfo();
  if (!Create({plate[1]}, {{1, contour}}, kOutsideOfChain)) return false;

  if (whole && !MakePocket()) return false;

  // A second contour, with its own tool, around a 3 x 2.5 outline with corners of radius 0.4.
  const std::vector<GeoRef> outline = RoundedChain(kOutlineCorners, kOutlineCornerRadius);
  contour.set(OpInfoCommon::kSpindleSpeed, 1500.0);
  contour.set(OpInfoCut::kEntryFeed, U(8.0));
  contour.set(OpInfoCut::kFeed, U(8.0));
  if (!Create({outline[1]}, {{2, contour}}, kOutsideOfChain)) return false;
  if (!whole) return true;

  std::vector<GeoRef> points;
  holes_.clear();
  for (int k = 0; k < 6; ++k) {
    const double a = k * M_PI / 3.0;
    const double x = kBoltCircleX + kBoltCircleRadius * std::cos(a), y = kBoltCircleY + kBoltCircleRadius * std::sin(a);
    holes_.push_back(U(TPt3d{x, y, kHoleDepth}));
    points.push_back(Point(U(TPt3d{x, y, 0})));
  }
  trOpInfo peck = DrillInfo(5, 4.0);
  // Half the drill's diameter: 0.125 in, 3.175 mm.
  peck.set(OpInfoDrill::kPeckDepth, kPeckOfDiameter);
  peck.set(OpInfoDrill::kPeckRetract, U(0.02));
  return Create(points, {{3, DrillInfo(0, 5.0)}, {3, peck}});
}

bool Builder::BuildContourAndDrill(const GeoRef& chainEntity, const std::vector<GeoRef>& points) {
  error_.clear();
  SetWPPartOffsetCoord(1, 2, U(kClearancePlane));
  if (!MakeTools()) return false;
  if (!Create({chainEntity}, {{1, PlateContourInfo()}}, kOutsideOfChain)) return false;
  return Create(points, {{3, DrillInfo(0, 5.0)}});
}

std::vector<GeoRef> Builder::Chain(const std::vector<TPt3d>& corners) { return RoundedChain(corners, 0); }

// The plate's contour: 0.1 deep in one cut, clearance 0.5 and retract 0.1 above the top.
trOpInfo Builder::PlateContourInfo() const {
  trOpInfo contour = ContourInfo();
  contour.set(OC::kClearanceHeight, U(0.5));
  contour.set(OC::kRetractHeight, U(0.1));
  // The Z reference the process window writes: the work piece's clearance plane.
  contour.set(OpInfoCommon::kZValue, U(kClearancePlane));
  contour.set(OC::kZTop, 0.0);
  contour.set(OC::kZBottom, U(kContourDepth));
  contour.set(OC::kCutDepth, U(0.1));
  contour.set(OC::kDepthStep, U(0.1));
  contour.set(OC::kDepthCuts, uint16_t(1));
  contour.set(OC::kSeveralDepths, uint8_t(0));
  contour.set(OC::kXYOffset, 0.0);
  contour.set(OpInfoCommon::kTolerance, U(0.0005));
  contour.set(OpInfoCommon::kSpindleSpeed, 1200.0);
  contour.set(OpInfoCut::kEntryFeed, U(10.0));
  contour.set(OpInfoCut::kFeed, U(10.0));
  return contour;
}

// A drilling of the bolt circle's depth with a cycle, R level and retract 0.1 above the top.
trOpInfo Builder::DrillInfo(int32_t cycle, double feed) const {
  trOpInfo info = MillInfo(0, U(0.1), U(0.1));
  info.set(OpInfoDrill::kCycle, cycle);
  info.set(OpInfoHole::kDepthBelow, U(kHoleDepth));
  info.set(OpInfoCommon::kZValue, U(1.0));
  info.set(OpInfoDrill::kRetractPlane, int32_t(2));
  info.set(OpInfoCommon::kSpindleSpeed, 900.0);
  info.set(OpInfoDrill::kEntryFeed, U(feed));
  return info;
}

// A pocket 0.2 deep inside a 4 x 3 outline with corners of radius 0.3, around a square island,
// cleared by offsets with the first contour's tool.
bool Builder::MakePocket() {
  const std::vector<GeoRef> outline = RoundedChain(kPocketCorners, kPocketCornerRadius);
  const std::vector<GeoRef> island = RoundedChain(kIslandCorners, 0);
  trOpInfo info = MillInfo(2, U(0.1), U(0.5));
  info.set(OpInfoCommon::kZValue, U(kClearancePlane));
  info.set(OpInfoMill::kTopZ, 0.0);
  info.set(OpInfoMill::kBottomZ, U(kPocketDepth));
  info.set(OpInfoPocket::kActualDepthStep, U(-kPocketDepth));
  info.set(OpInfoPocket::kNumCuts, uint16_t(1));
  info.set(OpInfoPocket::kOneDirection, uint8_t(1));
  info.set(OpInfoPocket::kStepOver, kStepOverOfDiameter);  // 0.1 in, 2.54 mm
  info.set(OpInfoPocket::kOffsetRegions, uint8_t(1));
  info.set(OpInfoCut::kPocketType, int32_t(1));
  info.set(OpInfoCut::kAdvancedOffsetTrim, uint8_t(1));
  for (auto field : {OpInfoPocket::kPocketMethod, OpInfoPocket::kBossMethod, OpInfoPocket::kFillMethod,
                     OpInfoPocket::kVoidMethod})
    info.set(field, int32_t(0));
  info.set(OpInfoCommon::kTolerance, U(0.0005));
  info.set(OpInfoCommon::kSpindleSpeed, 1200.0);
  info.set(OpInfoCut::kEntryFeed, U(6.0));
  info.set(OpInfoCut::kFeed, U(10.0));
  // Down by a helix centred on the first region's start rather than a plunge of the end mill
  // into the stock; its radius shrinks where the walls stand closer.
  info.set(OpInfoPocket::kEntryMode, int32_t(3));
  info.set(OpInfoPocket::kEntryStyle, int32_t(1));
  info.set(OpInfoPocket::kLevelRefEntry, U(kHelixEntryHeight));
  info.set(OpInfoPocket::kEntrySlope, kHelixSlope);
  info.set(OpInfoPocket::kEntryPitchFactor, kHelixPitchOfRadius);
  if (zigZag_) {
    info.set(OpInfoCut::kPocketType, int32_t(3));
    info.set(OpInfoCut::kAdvancedOffsetTrim, uint8_t(0));
    info.set(ZigZagInfo::kPeripheryPasses, uint8_t(1));
    info.set(ZigZagInfo::kStayDown, uint8_t(stayDown_ ? 1 : 0));
    info.set(ZigZagInfo::kFollowBoundary, uint8_t(stayDown_ ? 1 : 0));
    info.set(ZigZagInfo::kEntryKind, int32_t(0));  // down where the link brings the tool
  }
  return Create({outline[1], island[0]}, {{1, info}});
}

// Selects the geometry, fills the process list and runs the creation: the processes' operations
// follow the ones made before. With a side, the selected chain's shape record carries it, as the
// shape-selection tool leaves it when the user picks the side to cut.
bool Builder::Create(const std::vector<GeoRef>& selection, const std::vector<std::pair<int16_t, trOpInfo>>& processes,
                     int32_t side) {
  ClearProcessList();
  DeselectAllTiles();
  GetGeoSelectList().Clear(false);
  for (const GeoRef& g : selection) Select(g);
  Handle edited = nullptr;
  if (side >= 0) {
    Handle list = nullptr;
    if (BuildSelectedShapes(&list, true, false, false, false, true, false, false, false) != 1) {
      if (list) DisposeHandle(list);
      return Fail("the selection is not one closed shape");
    }
    std::vector<trShapeRec> recs = ShapeListRecords(list);
    DisposeHandle(list);
    if (recs.size() != 1) return Fail("the selection is not one closed shape");
    recs[0].sideCode = side;
    edited = NewShapeList(recs);
    SetCurrentShapeList(edited);
    for (const GeoRef& g : selection) Select(g);
  }
  int16_t n = 0;
  for (const auto& [tool, info] : processes) MakeProcess(++n, info, tool);
  const size_t before = ExistingOps().size();
  CreateOpsForProcessGroup();
  if (edited) {
    SetCurrentShapeList(nullptr);
    DisposeHandle(edited);
  }
  GetGeoSelectList().Clear(false);
  const std::vector<int16_t> ops = ExistingOps();
  if (ops.size() != before + processes.size())
    return Fail("the creation run made " + std::to_string(ops.size() - before) + " operations for " +
                std::to_string(processes.size()) + " processes");
  for (int16_t op : ops) {
    if (GetOpStatus(op) != 2) return Fail("operation " + std::to_string(op) + " is not complete");
    const int16_t slot = GetOpDataIndex(op);
    if (slot < 0 || !StoredPathExists(0, slot)) return Fail("operation " + std::to_string(op) + " has no toolpath");
  }
  return true;
}

}  // namespace DemoPart
