// make_view_part: writes the view test part (view_part.h). The program itself runs, and one idle
// pass builds the part on the shipped 3-axis mill, saves it with its view and quits.
//
//   make_view_part <program folder> <part file> [short-view | with-ops | with-process | with-curves | annotated | four-views | crossing]
//   make_view_part <program folder> render <part file> <png file> [-gl] [-size WxH]
//   make_view_part <program folder> render-labels <part file> <png file> [-gl] [-size WxH]
//   make_view_part <program folder> render-cut <part file> <png file> <section state>
//   make_view_part <program folder> show <part file>
//   make_view_part <program folder> screen <part file> <script file> <png file> [-own-size]
//   make_view_part <program folder> zoom-top <part file> <zoom>
//   make_view_part <program folder> <part file> cut-part
//   make_view_part <program folder> <part file> four-views <vertical bar, per cent of the desk>
//
// With "short-view" the part's 'view' 0 resource is written 100 bytes long instead of a view
// record (a damaged "Last View"). With "with-ops" the rectangle is a joined chain and the demo
// part's builder makes a contour outside it and a drilling of the two points. "with-curves" adds
// to that a cubic curve entity, a degree-5 curve entity (viewpart::CurveSplines) and an
// operation whose toolpath is one spline move (viewpart::ToolpathSpline). "with-process" makes
// the "with-ops" part (tool 2 of the demo tools stands unused) and writes beside it, with the
// part's name ending in ".eprc2", a process file of one process, the contour's on its tool: an
// opened part starts with an empty process list, which the file's load fills. With "annotated"
// the part gets a stock box, dimensions, a text and a tilted view (view_part.h). "render" runs
// "korvanex -png <png> -size 640x480 <part>" with every operation selected once the part is
// open: the part file does not keep the selection of the operation tiles. "render-labels" renders
// the same way with the entity labels shown as well, which the part file does not keep either.
// With "-gl" either render draws through OpenGL.
// "render-cut" runs "korvanex -png <png> -render -size 400x400 <part>" with the viewport manager's
// display mode, the lathe section state (0 none, 1 quarter, 2 half), set as the user sets it
// once the part's view sets are loaded: a single geometry window (a headless run) does not take
// it from the part's viewports.
// "zoom-top" opens the part as the user does (its view sets come with it), gives viewport 1 of
// slot 0's set the zoom given about the same centre, saves the part and quits.
// "cut-part-arcs" makes the same part with curved moves instead of the slot: a full circle, a
// helical quarter turn, a spline and a spiral.
// "cut-part" makes the milled part of the cut-part render's picture check instead: a stock box of
// 2 x 2 x 1 inch (z -1 to 0), tool 1 a flat end mill of diameter 0.5, and one operation whose
// toolpath rapids to (0.5, 1, 0.1), feeds to z -0.25, cuts to (1.5, 1, -0.25) and rapids up; the
// top view at 100 pixels per inch centred on the stock of a 400 x 400 window.
// "cut-part-lathe" makes a turned part instead: on the shipped 2-axis lathe, a bar of radius
// 0.5 inch from z -1.5 to 0 as the work piece's initial stock outline, tool 5 a square insert,
// and one turning operation that plunges to radius 0.35 at z -0.4, turns to z -1 and leaves
// radially; the front view at 100 pixels per inch centred on the bar of a 400 x 400 window.
// "cut-part-5axis" makes a five-axis part instead: the shipped 3-axis mill with a B head about Y
// put between Z and the tool changer (machine "kv.mill.vm3.bhead", stored in the part), the
// stock and tool of "cut-part", and one operation of XYZABC moves at B = 90, so that the tool
// lies along +X with its tip at x 0.5: a rapid down from z 0.5 to the stock's top at y 0.5 and a
// feed along +Y to y 1.5.
// "cut-part-lathe-thread" threads the same bar instead: a square insert of side 0.1 and a thread
// operation of lead 0.2 whose two passes run from z 0.2 to -0.95 (MakeLathePart).
// "cut-part-lathe-created" turns the same bar with operations the program's creation run makes:
// tool 5 a round insert of diameter 0.1, and a profile chain of lines in the lathe plane (x along
// the spindle, y the radius) from (0.1, 0.3) to (-0.7, 0.3), up to radius 0.4 and on to x -1.6,
// with the tool above it; the chain stands as the shape-selection tool's current shape list, and
// the processes turn roughing (depth of cut 0.1, allowance 0.02) and a finish contour. The run is
// silent, as a script runs it; the part is saved only when both operations got toolpaths.
// "cut-part-millturn" mills the same bar on the shipped mill-turn instead: tool 6 a flat end
// mill of radius 0.1 and one mill operation in the work piece's ZX CS (x along the spindle, its
// z square to the lathe plane) that plunges to z 0.2 at x -1.2 and slots to x -0.5; its bar
// runs from x -1.7 to -0.2.
// "cut-part-millturn-wrap" wraps the mill operation of "cut-part-millturn" around the spindle:
// its toolpath turns cylindrical interpolation on (the marker an interpolating operation's
// moves carry) with a wrap radius of 0.5, the bar's own, plunges at x -0.95 to depth 0.3 and
// runs a LINE across the flat CS for pi, one whole turn at that radius, before it leaves.
// "crossing" makes the crossing part instead (a line through a full circle, view_part.h) in the
// part's view.
// "show" runs
// "korvanex <part> -size 640x480" the same way, to be looked at in the X window (DISPLAY) until
// it is closed. "screen" runs it the same way headless with "-s <script> -shot <png>": the
// program's picture of its whole screen as the script leaves it, the windows that float over
// the geometry window composed over its drawing, at 640 x 480 (the screen then is the window's
// size) or with "-own-size" at no size given: the window and the screen the program's own (a
// whole screen, as an X session's).
#include "app/event_loop.h"
#include "app/pending_calls.h"
#include "app/process_entry.h"
#include "app/x_display.h"
#include "app/tests/view_part/view_part.h"
#include "document/op_info.h"
#include "tools/classes/lathe_tool.h"
#include "document/op_tile_list_state.h"
#include "display/geowindow/display_options.h"
#include "display/view/view_control.h"
#include "display/viewports/viewport_manager.h"
#include "geometry/workgroups.h"
#include "document/operations.h"
#include "samples/demo_part/demo_part.h"
#include "document/part_io.h"
#include "document/partio/part_document.h"
#include "geometry/entity_creation.h"
#include "geometry/plane_geom.h"
#include "pathdata/curves/curve_store.h"
#include "pathdata/elements/feature.h"
#include "pathdata/elements/geom_spiral.h"
#include "pathdata/store/stored_path.h"
#include "machine/machlist/machine_list.h"
#include "machine/machlist/machine_select.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/interop/interop_writers.h"
#include "platform/files.h"
#include "platform/toolbox_util.h"
#include "services/callback_lists.h"
#include "services/folders.h"
#include "services/res_access.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/regions/path_region.h"
#include "toolpaths/lathestock/lathe_regions.h"
#include "document/partio/part_document.h"
#include "platform/memory.h"
#include "tools/classes/mill_tool.h"
#include "document/op_setters.h"
#include "geometry/machine_cs.h"
#include "tools/classes/tool_store.h"
#include "tools/part/tool_table.h"
#include "display/view/view_matrices.h"
#include "document/opcreate/creation_run.h"
#include "document/opcreate/proc_geo_sources.h"
#include "document/processes.h"
#include "document/processes/process_files.h"
#include "geometry/entity_access.h"
#include "geometry/select_list.h"
#include "pathdata/regions/selected_shapes.h"
#include "services/run_mode.h"
#include "document/op_info_setters.h"
#include "geometry/coord_systems.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string gPart;
bool gShortView = false;
bool gWithOps = false;
bool gAnnotated = false;
bool gCrossing = false;
bool gWithCurves = false;
bool gWithProcess = false;
int gResult = 1;
bool gDone = false;

bool Fail(const std::string& why) {
  std::fprintf(stderr, "make_view_part: %s\n", why.c_str());
  return false;
}

// The curve entities and the operation of one spline move on the contour's tool.
bool AddCurves() {
  const int16_t wg = GetCurWG();
  for (const StoredSpline& s : viewpart::CurveSplines())
    if (CreateCurve(wg, s) <= 0) return Fail("cannot make a curve entity");
  int16_t op = 1;
  while (op < kMaxOps && GetOpStatus(op) != 0) ++op;
  if (op < 2) return Fail("the contour operation is missing");
  trOpInfo info;
  GetOpInfo(&info, 1);
  if (!NewOp(op)) return Fail("cannot make the spline operation");
  SetOpStatus(op, 2);
  SetOpInfo(op, info);
  SetOpTool(op, GetOpTool(1));
  Geom::Spline spline;
  FromStoredSpline(viewpart::ToolpathSpline(), spline);
  CFeature move;
  move.set_type(kFeatLine);
  move.set_geom(spline);
  CPath path;
  if (!path.open_ex(0, int16_t(OpSlotPathIndex(0, GetOpDataIndex(op))), false, 1, 0))
    return Fail("cannot open the spline operation's toolpath");
  path.append(move);
  if (!path.close()) return Fail("cannot store the spline operation's toolpath");
  return true;
}

// The process file of the contour operation's process on its tool, beside the part.
bool WriteListedProcessFile() {
  if (GetOpStatus(1) != 2) return Fail("the contour operation is missing");
  trOpInfo info;
  GetOpInfo(&info, 1);
  ClearProcessList();
  NewProcessSlot(1);
  SetProcessStatus(1, 2);
  SetProcessTool(1, GetOpTool(1));
  SetProcessOpInfo(1, info);
  if (GetProcessStatus(1) != 2) return Fail("cannot make the process");
  std::string file = gPart;
  if (const size_t dot = file.rfind('.'); dot != std::string::npos && file.find('/', dot) == std::string::npos)
    file.resize(dot);
  file += ".eprc2";
  if (WriteProcessFileByPath(file.c_str()) != 0) return Fail("cannot write " + file);
  ClearProcessList();
  return true;
}

bool gFourViews = false;
double gFourViewsBar = 50;  // the vertical bar's place, in per cent of the desk's width
bool gCutPart = false;

bool gCutPartArcs = false;
bool gCutPartLathe = false;
bool gCutPart5Axis = false;

// The shipped 3-axis mill with a head B about +Y between Z and the tool changer, made current
// as a machine of the part.
bool MakeBHeadMachineCurrent() {
  CMachDef def = the_machine_def;
  int turret = -1;
  for (int i = 0; i < def.node_count(); ++i)
    if (def.comp_type(i) == 1) turret = i;
  if (turret < 0) return Fail("the shipped 3-axis mill has no turret group");
  CAxisDef b("B", CAxisDef::kRotary, 1, {0, 1, 0});
  b.set_parent(def.node(turret)->parent());
  def.node(turret)->set_parent("B");
  def.add_axis(b);
  SetMachText(def.machine_key, "kv.mill.vm3.bhead");
  SetMachText(def.machine_name, "Korvanex VM-3 with a B head");
  const int32_t at = AddPartMachine("vm3_bhead.mtk", def);
  if (at < 0 || !MakeMachineCurrent(at)) return Fail("cannot make the B-head machine current");
  return true;
}

// An XYZABC move of tool 1 on work piece 1 at the same angles at both ends, holding tool
// positions.
CFeature ABCMove(int32_t type, const TPt3d& a, const TPt3d& b, const TPt3d& angles) {
  CFeature f;
  f.set_type(type);
  f.set_start(a);
  f.set_end(b);
  uint8_t* blk = f.abc_block();
  if (!blk) return f;
  const double v[6] = {angles.x, angles.y, angles.z, angles.x, angles.y, angles.z};
  std::memcpy(blk, v, sizeof v);
  std::memset(blk + 48, 0, 8);
  const int32_t wp = 1;
  const int16_t tool = 1;
  std::memcpy(blk + 56, &wp, 4);
  std::memcpy(blk + 60, &tool, 2);
  blk[62] = 0;
  return f;
}
// "cut-part-lathe-thread": the same bar threaded instead (MakeLathePart).
bool gCutPartLatheThread = false;
// "cut-part-millturn": the bar milled on the mill-turn (MakeLathePart).
bool gCutPartMillTurn = false;
// "cut-part-millturn-wrap": the same with its flow wrapped around the spindle.
bool gCutPartMillTurnWrap = false;

// "cut-part-lathe-created": the bar turned by created operations (MakeLathePart).
bool gCutPartLatheCreated = false;

// The shape-selection tool's current list while the creation runs: the chain the user picked.
Handle gPickedShapes = nullptr;

// A point of the lathe plane given in the current operation CS (the turning CS), placed in the
// part.
GeoRef ProfilePoint(double x, double y) {
  TPt3d at{x, y, 0};
  TransformPos(at, *GetCSMatrix(int16_t(GetCurOpCS())));
  trPoint r{};
  r.x = at.x;
  r.y = at.y;
  r.z = at.z;
  r.ref1 = r.ref2 = kNoGeoRef;
  return MakeGeoRef(CreatePoint(GetCurWG(), r, false, false), kGeoPoint);
}

// A line between two points, joined to them as a drawn chain is.
GeoRef ProfileLine(const GeoRef& a, const GeoRef& b) {
  trPoint pa{}, pb{};
  GetPointRecord(a.slot, false, pa);
  GetPointRecord(b.slot, false, pb);
  trLine r{};
  r.start[0] = pa.x;
  r.start[1] = pa.y;
  r.start[2] = pa.z;
  r.end[0] = pb.x;
  r.end[1] = pb.y;
  r.end[2] = pb.z;
  r.feed = 1;
  const GeoRef l = MakeGeoRef(CreateLine(GetCurWG(), r, false, false), kGeoLine);
  SetGeoConnect(l, a, 1);
  SetGeoConnect(l, b, 2);
  SetGeoConnected(l, true);
  for (const GeoRef& p : {a, b}) {
    SetGeoConnect(p, l, GetGeoConnect(p, 1).type == kGeoNone ? 1 : 2);
    SetGeoConnected(p, true);
  }
  return l;
}

// True when work piece 1 of the open part holds exactly the CSs its machine requires, `count` of
// them, each once and protected, as the program gives them when a part is made or the machine
// changes.
bool HoldsRequiredCSs(size_t count, const char* when) {
  std::vector<RequiredCS> required;
  if (GetWPRequiredCSs(1, required).size() != count)
    return Fail(std::string(when) + ": the machine does not require " + std::to_string(count) + " CSs");
  for (const RequiredCS& q : required) {
    int held = 0;
    for (int16_t cs : GetWPCSList(1)) held += !CanModifyCS(cs) && EqualMatrix(GetCSRec(cs)->csToPart, q.matrix);
    if (held != 1) return Fail(std::string(when) + ": the part holds the CS \"" + q.name + "\" " + std::to_string(held) + " times");
  }
  if (GetWPCSList(1).size() != count) return Fail(std::string(when) + ": the part holds CSs its machine does not require");
  return true;
}

// The profile chain, picked as the shape-selection tool leaves it, a roughing and a finishing
// process of tool 5 over it, and the creation run; true when it made both operations with
// toolpaths.
bool CreateTurningOps() {
  // The profile is drawn and the operations turn in the work piece's turning CS, the spindle
  // along x.
  SelectTurningCS();
  if (!IsLatheCS(int16_t(GetCurOpCS()))) return Fail("the new part has no turning CS");
  const double corners[][2] = {{0.1, 0.3}, {-0.7, 0.3}, {-0.7, 0.4}, {-1.6, 0.4}};
  GeoRef points[4];
  for (int i = 0; i < 4; ++i) points[i] = ProfilePoint(corners[i][0], corners[i][1]);
  std::vector<GeoRef> lines;
  for (int i = 0; i + 1 < 4; ++i) lines.push_back(ProfileLine(points[i], points[i + 1]));
  GetGeoSelectList().Clear(false);
  for (const GeoRef& l : lines) GetGeoSelectList().Add(l, false);
  Handle built = nullptr;
  if (BuildSelectedShapes(&built, false, true, false, true, true, false, false, false) != 1 || !built) {
    if (built) DisposeHandle(built);
    return Fail("the profile is not one open chain");
  }
  std::vector<trShapeRec> recs = ShapeListRecords(built);
  DisposeHandle(built);
  if (recs.size() != 1) return Fail("the profile is not one open chain");
  recs[0].sideCode = 1;  // the tool above the profile
  gPickedShapes = NewShapeList(recs);
  ProcGeoSourceHooks sources = GetProcGeoSourceHooks();
  const ProcGeoSourceHooks saved = sources;
  sources.currentShapeList = [] { return gPickedShapes; };
  SetProcGeoSourceHooks(sources);
  for (const GeoRef& l : lines) GetGeoSelectList().Add(l, false);

  auto lathe = [](int32_t kind) {
    trOpInfo info;
    std::memset(info.bytes, 0, sizeof info.bytes);
    info.setMachineType(1);
    info.setKind(kind);
    info.set(OpInfoCommon::kInsideOutside, int32_t(0));
    info.set(OpInfoCommon::kClearance0, 1.0);
    info.set(OpInfoCommon::kClearance1, 1.0);
    info.set(OpInfoCommon::kTolerance, 0.0002);
    return info;
  };
  trOpInfo rough = lathe(1);
  rough.set(OpInfoLathe::kRoughMethod, int32_t(0));
  rough.set(OpInfoField<double>{767}, 0.1);   // depth of cut
  rough.set(OpInfoField<double>{451}, 0.02);  // allowance
  rough.set(OpInfoField<double>{475}, 0.5);   // rough down from the bar's radius
  const trOpInfo finish = lathe(0);
  ClearProcessList();
  int16_t n = 0;
  for (const trOpInfo* info : {static_cast<const trOpInfo*>(&rough), &finish}) {
    NewProcessSlot(++n);
    SetProcessStatus(n, 2);
    SetProcessTool(n, 5);
    SetProcessOpInfo(n, *info);
  }
  // Without a shown palette only a silent run creates operations.
  qvi_SetSilent(1);
  CreateOpsForProcessGroup();
  qvi_SetSilent(0);
  SetProcGeoSourceHooks(saved);
  DisposeHandle(gPickedShapes);
  gPickedShapes = nullptr;
  GetGeoSelectList().Clear(false);
  std::vector<int16_t> ops;
  for (int16_t op = 1; op <= kMaxOps; ++op)
    if (GetOpStoredStatus(op) != 0) ops.push_back(op);
  if (ops.size() != 2) return Fail("the creation run made " + std::to_string(ops.size()) + " operations, not 2");
  for (int16_t op : ops)
    if (GetOpStatus(op) != 2)
      return Fail("operation " + std::to_string(op) + " has no toolpath (status " + std::to_string(GetOpStatus(op)) + ")");
  return true;
}

// The part with its machine saved to its file, and closed.
bool SaveAndClosePart() {
  SavePartMachine();
  SetPartChanged(true);
  if (!SaveCurrentPart(GetSolidSaveFlag(), true, 0)) return Fail("cannot save " + gPart);
  ClosePart(true, false);
  return true;
}

// The front view at 100 pixels per inch centred on the bar, and the save.
bool SaveLathePart(double face) {
  GetDefaultViewRecord(&CurrentView());
  CurrentView().zoom = 100;
  CurrentView().panX = 200 + 100 * (0.75 - face);
  CurrentView().panY = 200;
  ClearViewMatrixCache();
  return SaveAndClosePart();
}

// The turned part of "cut-part-lathe".
bool MakeLathePart() {
  if (gCutPartMillTurn) {
    if (!SelectListedMachine("kv.millturn.mt2")) return Fail("the shipped mill-turn is not in the machine list");
  } else if (!SelectListedMachine("kv.lathe.tl2")) {
    return Fail("the shipped 2-axis lathe is not in the machine list");
  }
  const size_t cut = gPart.rfind('/');
  const std::string folder = cut == std::string::npos ? std::string("./") : gPart.substr(0, cut + 1);
  const std::string name = cut == std::string::npos ? gPart : gPart.substr(cut + 1);
  const int16_t wd = zmk_storeWD(folder.c_str());
  if (wd <= 0) return Fail("cannot reach the folder " + folder);
  Str255 counted;
  c2pstrcpy(counted, name.c_str());
  std::remove(gPart.c_str());
  if (!CreateNewPart(counted, wd, false)) return Fail("cannot create " + gPart);
  if (gCutPartLatheCreated) {
    // The new part gets the lathe's XY and turning CSs; on the mill, which requires XY alone, the
    // unused turning CS goes, and back on the lathe it is there again.
    if (!HoldsRequiredCSs(2, "the new lathe part")) return false;
    if (!SelectListedMachine("kv.mill.vm3")) return Fail("the shipped mill is not in the machine list");
    if (!HoldsRequiredCSs(1, "on the mill")) return false;
    if (!SelectListedMachine("kv.lathe.tl2")) return Fail("the shipped 2-axis lathe is not in the machine list");
    if (!HoldsRequiredCSs(2, "back on the lathe")) return false;
  }
  if (QVTools::CreateMarskTool(5, QVTools::ToolType(gCutPartLatheCreated ? 203 : 204), "", nullptr) != 0)
    return Fail("cannot make tool 5");
  QVTools::GetTool(5)->SetTG(1);
  QVTools::GetTool(5)->SetTGPos(1);
  SetToolStatus(5, 2);
  // The thread's insert: a sharp square of side 0.1, narrower along the spindle (0.141) than the
  // lead.
  if (gCutPartLatheThread) {
    QVTools::GetLatheTool(5)->SetSize(0.1);
    QVTools::GetLatheTool(5)->SetTipRad(0);
  }
  if (gCutPartLatheCreated) QVTools::GetLatheTool(5)->SetSize(0.1);
  // The mill-turn's flow comes in to its start on the axis at the spindle's origin and leaves
  // through the axis at its last point: its bar stands back 0.2 from the origin and its path
  // ends clear of the bar's face, so that neither move touches the bar.
  const double face = gCutPartMillTurn ? -0.2 : 0;
  CBox3d stock;
  stock.max = {0.5, 0.5, face};
  stock.min = {-0.5, -0.5, face - 1.5};
  if (!SetWPStockBox(1, 0, stock)) return Fail("cannot set the stock");
  // The initial outline in the lathe plane: x along the spindle, y the radius.
  CPathRgn bar(1, 0);
  bar.begin_shape(true, true);
  const double pts[][2] = {{-1.5, 0}, {0, 0}, {0, 0.5}, {-1.5, 0.5}};
  for (int i = 0; i < 4; ++i) {
    CFeature f;
    f.set_type(kFeatLine);
    f.init_attributes();
    f.set_start({pts[i][0] + face, pts[i][1], 0});
    f.set_end({pts[(i + 1) % 4][0] + face, pts[(i + 1) % 4][1], 0});
    bar.add(f);
  }
  bar.end_shape();
  if (!StoreRegion(bar, 5, WPStockOutlineIndex(1), 1)) return Fail("cannot store the stock outline");
  if (gCutPartLatheCreated) return CreateTurningOps() && SaveLathePart(face);
  if (gCutPartMillTurn) {
    if (QVTools::CreateMarskTool(6, QVTools::ToolType(1), "", nullptr) != 0) return Fail("cannot make tool 6");
    QVTools::QV_MillTool* mill = QVTools::GetMillTool(6);
    mill->SetRad(0.1);
    mill->SetLen(0.6);
    mill->SetFluteLen(0.6);
    QVTools::GetTool(6)->SetTG(1);
    QVTools::GetTool(6)->SetTGPos(1);
    SetToolStatus(6, 2);
  }
  trOpInfo info;
  std::memset(info.bytes, 0, sizeof info.bytes);
  info.setMachineType(gCutPartMillTurn ? 0 : 1);
  info.setKind(gCutPartLatheThread ? 2 : 0);
  if (gCutPartLatheThread) {
    info.set(OpInfoLathe::kThreadPitch, 0.2);
    info.set(OpInfoLathe::kThreadStarts, int16_t(1));
  }
  if (gCutPartMillTurnWrap) info.set(OpInfoMill::kCylInterpValue, 0.5);
  if (!NewOp(1)) return Fail("cannot make the operation");
  SetOpStatus(1, 2);
  SetOpInfo(1, info);
  SetOpTool(1, gCutPartMillTurn ? 6 : 5);
  if (gCutPartMillTurn) SetOpCS(1, WPStdCS(1, kStdZX));
  auto move = [](int32_t type, TPt3d a, TPt3d b) {
    CFeature f;
    f.set_type(type);
    f.set_start(a);
    f.set_end(b);
    return f;
  };
  // In the work piece's base CS: z the spindle, x the radius.
  CPath path;
  if (!path.open_ex(0, int16_t(OpSlotPathIndex(0, GetOpDataIndex(1))), false, 1, 0))
    return Fail("cannot open the operation's toolpath");
  if (gCutPartMillTurnWrap) {
    // Flat, in the ZX CS: x along the spindle, y across the turn (arc length at the wrap
    // radius), z the distance from the spindle.
    CFeature on, off;
    MakeMarkerFeature(kMrkCylOn, on);
    MakeMarkerFeature(kMrkCylOff, off);
    const double turn = 3.14159265358979323846 * 0.5 * 2;
    path.append(move(kFeatRapid, {0.3, 0, 0.8}, {-0.95, 0, 0.8}));
    path.append(on);
    path.append(move(kFeatLine, {-0.95, 0, 0.8}, {-0.95, 0, 0.3}));
    path.append(move(kFeatLine, {-0.95, 0, 0.3}, {-0.95, turn, 0.3}));
    path.append(move(kFeatLine, {-0.95, turn, 0.3}, {-0.95, turn, 0.8}));
    // Out along the spindle still wrapped, clear of the bar: a whole turn on, where it came in.
    path.append(move(kFeatRapid, {-0.95, turn, 0.8}, {0.3, turn, 0.8}));
    path.append(off);
  } else if (gCutPartMillTurn) {
    // In the ZX CS: x along the spindle, y the radius in the lathe plane, z towards the viewer.
    path.append(move(kFeatRapid, {0.3, 0, 0.8}, {-1.2, 0, 0.8}));
    path.append(move(kFeatLine, {-1.2, 0, 0.8}, {-1.2, 0, 0.2}));
    path.append(move(kFeatLine, {-1.2, 0, 0.2}, {-0.5, 0, 0.2}));
    path.append(move(kFeatRapid, {-0.5, 0, 0.2}, {-0.5, 0, 0.8}));
    path.append(move(kFeatRapid, {-0.5, 0, 0.8}, {0.3, 0, 0.8}));
  } else if (gCutPartLatheThread) {
    // Two passes, the insert's tip corner at radius 0.48 and 0.46 (the insert reaches 0.07 either
    // side of it, through the bar's surface), from z 0.2 clear of the bar's face to -0.95: 5.75
    // turns each; each pass leaves by a rapid straight out and comes back clear of the bar.
    path.append(move(kFeatRapid, {1.2, 0, 0.4}, {0.7, 0, 0.2}));
    for (double r : {0.48, 0.46}) {
      path.append(move(kFeatRapid, {0.7, 0, 0.2}, {r, 0, 0.2}));
      path.append(move(kFeatThread, {r, 0, 0.2}, {r, 0, -0.95}));
      path.append(move(kFeatRapid, {r, 0, -0.95}, {0.7, 0, -0.95}));
      path.append(move(kFeatRapid, {0.7, 0, -0.95}, {0.7, 0, 0.2}));
    }
    path.append(move(kFeatRapid, {0.7, 0, 0.2}, {1.2, 0, 0.4}));
  } else {
    path.append(move(kFeatRapid, {1.2, 0, -0.4}, {0.9, 0, -0.4}));
    path.append(move(kFeatLine, {0.9, 0, -0.4}, {0.35, 0, -0.4}));
    path.append(move(kFeatLine, {0.35, 0, -0.4}, {0.35, 0, -1.0}));
    path.append(move(kFeatLine, {0.35, 0, -1.0}, {0.9, 0, -1.0}));
    path.append(move(kFeatRapid, {0.9, 0, -1.0}, {1.2, 0, 0.3}));
  }
  if (!path.close()) return Fail("cannot store the operation's toolpath");
  return SaveLathePart(face);
}

CFeature ArcMove(const TPt3d& centre, double R, double fromDeg, double toDeg, bool ccw, double z0,
                 double z1) {
  const double a = fromDeg * 3.14159265358979323846 / 180, b = toDeg * 3.14159265358979323846 / 180;
  CFeature f;
  f.set_type(kFeatCircle);
  f.set_start({centre.x + R * std::cos(a), centre.y + R * std::sin(a), z0});
  f.set_end({centre.x + R * std::cos(b), centre.y + R * std::sin(b), z1});
  auto& c = f.u.std_feat.feat_type.acircle;
  c.radius = R;
  c.centre[0] = centre.x;
  c.centre[1] = centre.y;
  c.centre[2] = z0;
  c.direction = ccw ? 1 : 0;
  return f;
}

// The curved moves of "cut-part-arcs": a full circle, a helical quarter turn, a spline and a
// flat spiral, joined by plunges and rapids.
void AppendCurvedMoves(CPath& path) {
  auto move = [](int32_t type, TPt3d a, TPt3d b) {
    CFeature f;
    f.set_type(type);
    f.set_start(a);
    f.set_end(b);
    return f;
  };
  path.append(move(kFeatRapid, {1.5, 1, 1}, {1.5, 1, 0.1}));
  path.append(move(kFeatLine, {1.5, 1, 0.1}, {1.5, 1, -0.2}));
  path.append(ArcMove({1, 1, 0}, 0.5, 0, 360, true, -0.2, -0.2));
  path.append(ArcMove({1, 1, 0}, 0.5, 0, 90, true, -0.2, -0.4));
  path.append(move(kFeatLine, {1, 1.5, -0.4}, {1, 1.5, 0.1}));
  // The spline: the arc of radius 0.8 about (1, -0.5) from 60 to 120 degrees in spline form.
  CFeature spline = ArcMove({1, -0.5, 0}, 0.8, 60, 120, true, -0.1, -0.1);
  const TPt3d a = spline.start(), b = spline.end();
  spline.make_spline(false);
  path.append(move(kFeatRapid, {1, 1.5, 0.1}, {a.x, a.y, 0.1}));
  path.append(move(kFeatLine, {a.x, a.y, 0.1}, a));
  path.append(spline);
  path.append(move(kFeatLine, b, {b.x, b.y, 0.1}));
  Geom::Spiral_POD sp;
  sp.centre = {1.45, 0.55, -0.15};
  sp.radius0 = 0.05;
  sp.radius_per_turn = 0.1;
  sp.start_angle = 0;
  sp.end_angle = 720;
  const Geom::Spiral spiral(sp);
  const TPt3d s0 = spiral.eval(0);
  path.append(move(kFeatRapid, {b.x, b.y, 0.1}, {s0.x, s0.y, 0.1}));
  path.append(move(kFeatLine, {s0.x, s0.y, 0.1}, s0));
  CFeature f;
  f.set_geom(spiral);
  path.append(f);
  const TPt3d s1 = spiral.eval(1);
  path.append(move(kFeatRapid, s1, {s1.x, s1.y, 1}));
}

bool MakeCutPart() {
  std::string made;
  if (!DemoPart::CreateShippedMillPart(gPart, &made)) return Fail(made);
  if (gCutPart5Axis && !MakeBHeadMachineCurrent()) return false;
  if (QVTools::CreateMarskTool(1, QVTools::ToolType(1), "", nullptr) != 0) return Fail("cannot make tool 1");
  QVTools::QV_MillTool* tool = QVTools::GetMillTool(1);
  if (!tool) return Fail("tool 1 is no mill tool");
  tool->SetTG(1);
  tool->SetTGPos(1);
  tool->SetRad(0.25);
  tool->SetLen(2);
  tool->SetFluteLen(2);
  SetToolStatus(1, 2);
  CBox3d stock;
  stock.max = {2, 2, 0};
  stock.min = {0, 0, -1};
  if (!SetWPStockBox(1, 0, stock)) return Fail("cannot set the stock");
  trOpInfo info;
  std::memset(info.bytes, 0, sizeof info.bytes);
  info.setMachineType(0);
  info.setKind(1);
  info.set(OpInfoCut::kDepthCuts, uint16_t(1));
  info.set(OpInfoCut::kFeed, 20.0);
  info.set(OpInfoCut::kEntryFeed, 10.0);
  if (!NewOp(1)) return Fail("cannot make the operation");
  SetOpStatus(1, 2);
  SetOpInfo(1, info);
  SetOpTool(1, 1);
  auto move = [](int32_t type, TPt3d a, TPt3d b) {
    CFeature f;
    f.set_type(type);
    f.set_start(a);
    f.set_end(b);
    return f;
  };
  CPath path;
  if (!path.open_ex(0, int16_t(OpSlotPathIndex(0, GetOpDataIndex(1))), false, 1, 0))
    return Fail("cannot open the operation's toolpath");
  if (gCutPartArcs) {
    AppendCurvedMoves(path);
  } else if (gCutPart5Axis) {
    path.append(ABCMove(kFeatRapidABC, {0.5, 0.5, 0.5}, {0.5, 0.5, 0}, {0, 90, 0}));
    path.append(ABCMove(kFeatLineABC, {0.5, 0.5, 0}, {0.5, 1.5, 0}, {0, 90, 0}));
  } else {
    path.append(move(kFeatRapid, {0.5, 1, 1}, {0.5, 1, 0.1}));
    path.append(move(kFeatLine, {0.5, 1, 0.1}, {0.5, 1, -0.25}));
    path.append(move(kFeatLine, {0.5, 1, -0.25}, {1.5, 1, -0.25}));
    path.append(move(kFeatRapid, {1.5, 1, -0.25}, {1.5, 1, 1}));
  }
  if (!path.close()) return Fail("cannot store the operation's toolpath");
  BuildStandardViewOrient(2, &CurrentView().orientation);
  CurrentView().kind = 2;
  CurrentView().zoom = 100;
  CurrentView().panX = 200 - 100 * 1.0;
  CurrentView().panY = 200 + 100 * 1.0;
  ClearViewMatrixCache();
  return SaveAndClosePart();
}

// Slot 0's view set: layout 7 on the 640 x 480 desk, the top, front, side and isometric views
// with the rectangle's centre at the middle of each viewport, 40 pixels a unit.
void ArrangeFourViews() {
  ViewportSetRec* set = gViewportManager.GetSet(0);
  set->layout = 7;
  set->vBarPercent = gFourViewsBar;
  set->shownCount = 4;
  set->initialised = 1;
  const int32_t kinds[4] = {2, 3, 4, 1};
  const double widths[4] = {320, 316, 320, 316}, heights[4] = {240, 240, 236, 236};
  const double c[3] = {viewpart::kRectWidth / 2, viewpart::kRectHeight / 2, 0};
  for (int i = 0; i < 4; ++i) {
    ViewportRec& v = set->viewports[i];
    trMatrix m;
    BuildStandardViewOrient(kinds[i], &m);
    v.shown = 1;
    v.viewInitialised = 1;
    // The display options the program shows now, as a viewport that was on screen keeps them.
    v.barItem5 = IsDisplayBarItem5On();
    v.barItem14 = IsDisplayBarItem14On();
    v.barItem23 = IsDisplayBarItem23On();
    v.barItem7 = GetDisplayBarItem(7);
    v.barItem9 = GetDisplayBarItem(9);
    v.barItem6 = GetDisplayBarItem(6) != 0;
    v.option50 = GetDisplayOption50();
    v.zoom = 40;
    const double qx = m.m[0][0] * c[0] + m.m[0][1] * c[1] + m.m[0][2] * c[2];
    const double qy = m.m[1][0] * c[0] + m.m[1][1] * c[1] + m.m[1][2] * c[2];
    v.panX = widths[i] / 2 - 40 * qx;
    v.panY = heights[i] / 2 + 40 * qy;
    for (int r = 0; r < 3; ++r)
      for (int k = 0; k < 4; ++k) v.orientation[r * 4 + k] = m.m[r][k];
  }
}

bool MakePart() {
  std::string made;
  if (!DemoPart::CreateShippedMillPart(gPart, &made)) return Fail(made);
  if (gCutPart5Axis && !MakeBHeadMachineCurrent()) return false;
  const char* why = "";
  std::vector<GeoRef> points;
  if (gAnnotated) {
    if (!viewpart::BuildAnnotatedViewPart(&why)) return Fail(why);
    return SaveAndClosePart();
  }
  if (gCrossing) {
    if (!viewpart::BuildCrossingPart(&why)) return Fail(why);
    viewpart::SetViewPartView();
    return SaveAndClosePart();
  }
  if (!viewpart::BuildViewPartGeometry(&why, !gWithOps, &points)) return Fail(why);
  if (gWithOps) {
    DemoPart::Builder builder(GetCurWG(), true);
    const std::vector<GeoRef> rect = builder.Chain(
        {{0, 0, 0}, {viewpart::kRectWidth, 0, 0}, {viewpart::kRectWidth, viewpart::kRectHeight, 0},
         {0, viewpart::kRectHeight, 0}});
    if (rect.empty() || !builder.BuildContourAndDrill(rect[0], points)) return Fail(builder.Error());
    if (gWithCurves && !AddCurves()) return false;
    if (gWithProcess && !WriteListedProcessFile()) return false;
  }
  viewpart::SetViewPartView();
  if (gFourViews) ArrangeFourViews();
  if (gShortView) {
    // A stock that is the rectangle itself (1 deep), so that a fitted view is known.
    CBox3d stock;
    stock.max = {viewpart::kRectWidth, viewpart::kRectHeight, 0};
    stock.min = {0, 0, -1};
    if (!SetWPStockBox(1, 0, stock)) return Fail("cannot set the stock");
    RegisterPartFlowStep("SaveLastView", [] {
      Handle h = GetDocRes(FourCC("view"), 0, true);
      if (h) {
        SetHandleSize(h, 100);
        std::memset(*h, 0, 100);
        ChangedResCk(h);
      } else {
        AddDocResCk(NewHandleClear(100), FourCC("view"), 0, "Last View");
      }
      return true;
    });
  }
  return SaveAndClosePart();
}

double gZoomTop = 0;

// Viewport 1 of slot 0 keeps the model point at its centre: pan = centre - zoom * q, so the new
// pan follows from the old one by the ratio of the zooms.
bool ZoomTopOfOpenPart() {
  if (ShellOpenPart(gPart.c_str()) != 0 || !rPart.open) return Fail("cannot open " + gPart);
  ViewportSetRec* set = gViewportManager.GetSet(0);
  if (set->layout != 7) return Fail("the opened part's slot 0 is not in layout 7");
  ViewportRec& v = set->viewports[0];
  const double cx = 160, cy = 120, k = gZoomTop / v.zoom;
  v.panX = cx - k * (cx - v.panX);
  v.panY = cy - k * (cy - v.panY);
  v.zoom = gZoomTop;
  SetPartChanged(true);
  if (!SaveCurrentPart(GetSolidSaveFlag(), true, 0)) return Fail("cannot save " + gPart);
  ClosePart(true, false);
  return true;
}

void Build(int32_t) {
  if (gDone) return;
  gDone = true;
  gResult = (gZoomTop > 0 ? ZoomTopOfOpenPart() : gCutPartLathe ? MakeLathePart() : gCutPart ? MakeCutPart() : MakePart()) ? 0 : 1;
  SetQuitFlag(true);
}

}  // namespace

void SelectEveryOp(const char* step) {
  if (!step || std::strcmp(step, "SetUpView") != 0) return;
  for (int16_t op = 1; op <= kMaxOps; ++op)
    if (GetOpStatus(op) == 2) SetOpTileSelected(op, true);
}

void SelectEveryOpAndShowLabels(const char* step) {
  SelectEveryOp(step);
  if (step && std::strcmp(step, "SetUpView") == 0) SetEntityLabelsShown(true);
}

int Render(const char* part, const char* png, bool labels, bool gl, const char* size) {
  SetPartFlowObserver(labels ? SelectEveryOpAndShowLabels : SelectEveryOp);
  const char* const args[] = {"korvanex", "-png", png, "-size", size, part, "-gl"};
  const int code = KorvanexMain(gl ? 7 : 6, args);
  SetPartFlowObserver(nullptr);
  return code;
}

int32_t gSectionState = 0;

void SetSectionStateAfterViewports(const char* step) {
  // The view sets are loaded by the step before; the playback reads the mode after the open.
  if (step && std::strcmp(step, "ResetProgItr") == 0) gViewportManager.SetDisplayMode(gSectionState);
}

int RenderCut(const char* part, const char* png) {
  SetPartFlowObserver(SetSectionStateAfterViewports);
  const char* const args[] = {"korvanex", "-png", png, "-render", "-size", "400x400", part};
  const int code = KorvanexMain(7, args);
  SetPartFlowObserver(nullptr);
  return code;
}

int Show(const char* part) {
  SetPartFlowObserver(SelectEveryOp);
  // Looked at and closed by a test: a box (this maker's modules cannot all load) must not wait
  // on the screen for a click nobody gives.
  KeepBoxesHeadless(true);
  const char* const args[] = {"korvanex", part, "-size", "640x480"};
  const int code = KorvanexMain(4, args);
  SetPartFlowObserver(nullptr);
  return code;
}

int Screen(const char* part, const char* script, const char* png, const char* size) {
  SetPartFlowObserver(SelectEveryOp);
  std::vector<const char*> args = {"korvanex", part, "-s", script, "-shot", png};
  if (size) {
    args.push_back("-size");
    args.push_back(size);
  }
  const int code = KorvanexMain(int(args.size()), args.data());
  SetPartFlowObserver(nullptr);
  return code;
}

int main(int argc, char** argv) {
  if (argc >= 5 && (std::string(argv[2]) == "render" || std::string(argv[2]) == "render-labels")) {
    // After the picture's name: "-gl", and "-size WxH" (640x480 when not given).
    bool gl = false;
    const char* size = "640x480";
    for (int i = 5; i < argc; ++i) {
      if (std::string(argv[i]) == "-gl")
        gl = true;
      else if (std::string(argv[i]) == "-size" && i + 1 < argc)
        size = argv[++i];
      else
        return Fail("a render takes only -gl and -size WxH after the picture's name"), 2;
    }
    SetProgramFolder(argv[1]);
    return Render(argv[3], argv[4], std::string(argv[2]) == "render-labels", gl, size);
  }
  if (argc == 6 && std::string(argv[2]) == "render-cut") {
    const std::string state = argv[5];
    if (state != "0" && state != "1" && state != "2") return Fail("the section state must be 0, 1 or 2"), 2;
    gSectionState = state[0] - '0';
    SetProgramFolder(argv[1]);
    return RenderCut(argv[3], argv[4]);
  }
  if (argc == 4 && std::string(argv[2]) == "show") {
    SetProgramFolder(argv[1]);
    return Show(argv[3]);
  }
  if ((argc == 6 || argc == 7) && std::string(argv[2]) == "screen") {
    if (argc == 7 && std::string(argv[6]) != "-own-size")
      return Fail("a screen takes only -own-size after the picture's name"), 2;
    const char* size = argc == 7 ? nullptr : "640x480";
    SetProgramFolder(argv[1]);
    return Screen(argv[3], argv[4], argv[5], size);
  }
  if (argc == 5 && std::string(argv[2]) == "zoom-top") {
    gZoomTop = std::atof(argv[4]);
    if (!(gZoomTop > 0)) return Fail("the zoom must be a positive number"), 2;
  }
  const bool barGiven = argc == 5 && std::string(argv[3]) == "four-views";
  if (barGiven) {
    gFourViewsBar = std::atof(argv[4]);
    if (!(gFourViewsBar > 0 && gFourViewsBar < 100)) return Fail("the bar's place must be between 0 and 100 per cent"), 2;
  }
  const bool option = (argc == 4 || barGiven) && (std::string(argv[3]) == "short-view" || std::string(argv[3]) == "with-ops" ||
                                    std::string(argv[3]) == "with-process" ||
                                    std::string(argv[3]) == "with-curves" || std::string(argv[3]) == "annotated" || std::string(argv[3]) == "crossing" ||
                                    std::string(argv[3]) == "four-views" || std::string(argv[3]) == "cut-part" ||
                                    std::string(argv[3]) == "cut-part-arcs" || std::string(argv[3]) == "cut-part-lathe" ||
                                    std::string(argv[3]) == "cut-part-5axis" ||
                                    std::string(argv[3]) == "cut-part-lathe-thread" ||
                                    std::string(argv[3]) == "cut-part-lathe-created" ||
                                    std::string(argv[3]) == "cut-part-millturn" ||
                                    std::string(argv[3]) == "cut-part-millturn-wrap");
  if (argc != 3 && !option && gZoomTop <= 0) {
    std::fprintf(stderr,
                 "usage: make_view_part <program folder> <part file> [short-view | with-ops | with-process | with-curves | annotated]\n"
                 "       make_view_part <program folder> <part file> four-views [<vertical bar, per cent>]\n"
                 "       make_view_part <program folder> render[-labels] <part file> <png file> [-gl] [-size WxH]\n"
                 "       make_view_part <program folder> render-cut <part file> <png file> <section state 0 to 2>\n"
                 "       make_view_part <program folder> show <part file>\n"
                 "       make_view_part <program folder> screen <part file> <script file> <png file> [-own-size]\n"
                 "       make_view_part <program folder> zoom-top <part file> <zoom>\n");
    return 2;
  }
  gShortView = option && std::string(argv[3]) == "short-view";
  gWithCurves = option && std::string(argv[3]) == "with-curves";
  gWithProcess = option && std::string(argv[3]) == "with-process";
  gWithOps = gWithCurves || gWithProcess || (option && std::string(argv[3]) == "with-ops");
  gAnnotated = option && std::string(argv[3]) == "annotated";
  gCrossing = option && std::string(argv[3]) == "crossing";
  gFourViews = option && std::string(argv[3]) == "four-views";
  gCutPartArcs = option && std::string(argv[3]) == "cut-part-arcs";
  gCutPart5Axis = option && std::string(argv[3]) == "cut-part-5axis";
  gCutPartLatheThread = option && std::string(argv[3]) == "cut-part-lathe-thread";
  gCutPartMillTurnWrap = option && std::string(argv[3]) == "cut-part-millturn-wrap";
  gCutPartMillTurn = gCutPartMillTurnWrap || (option && std::string(argv[3]) == "cut-part-millturn");
  gCutPartLatheCreated = option && std::string(argv[3]) == "cut-part-lathe-created";
  gCutPartLathe = gCutPartLatheThread || gCutPartLatheCreated || gCutPartMillTurn || (option && std::string(argv[3]) == "cut-part-lathe");
  gCutPart = gCutPartArcs || gCutPart5Axis || (option && std::string(argv[3]) == "cut-part");
  SetProgramFolder(argv[1]);
  gPart = gZoomTop > 0 ? argv[3] : argv[2];
  AddIdleCallback(Build);
  const char* const args[] = {"korvanex"};
  const int code = KorvanexMain(1, args);
  if (code != 0) return code;
  if (!gDone) return Fail("the program ended before its first idle pass"), 1;
  return gResult;
}
