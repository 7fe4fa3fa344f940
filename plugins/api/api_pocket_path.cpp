/*
 * Makes a pocket toolpath for a plug-in in one call: a free tool is turned into a mill, process 1
 * is built on it and calculated, and the operations cut with that tool are copied into a new path.
 * PocketRun is told of each temporary item once it exists, and its destructor removes them on
 * every return, so the error returns need no cleanup of their own. The joining has to finish
 * before that destructor runs, because deleting the tool takes its operations along.
 */
#include "plugins/api/api_pocket_path.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "document/op_info.h"
#include "document/opcreate/pocket_from_api.h"
#include "document/operations.h"
#include "document/processes.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/joins.h"
#include "geometry/plane_geom.h"
#include "geometry/select_list.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "pathdata/togeometry/path_to_geometry.h"
#include "plugins/api/qv_plugin.h"
#include "post/flow/emulation/plugin_post_services.h"
#include "services/run_mode.h"
#include "solids/selection/solid_list.h"
#include "toolpaths/links/retract_links.h"
#include "toolpaths/links/retract_settings.h"

namespace {

constexpr double kLevelTol = 0.00005;
constexpr int32_t kPocketProcess = 1;

// The type of v sets how many bytes are written, so the flag at 3563 is put as uint8_t: as an int
// it would run into the double at 3564.
template <class T>
void Put(trOpInfo& info, size_t offset, T v) {
  std::memcpy(info.bytes + offset, &v, sizeof v);
}

void SetD(int32_t field, double v) { qv_SetProcInfoD(kPocketProcess, field, &v); }
void SetI(int32_t field, int32_t v) { qv_SetProcInfoI(kPocketProcess, field, &v); }

// What the call has put into the part so far, and the user's state it took away; whatever way
// the call ends, the part is left as the user had it but for the path handed out.
class PocketRun {
 public:
  explicit PocketRun(bool keepGeoSelection)
      : silent_(qvi_GetSilent()), geo_(GetGeoSelectList()), solids_(GetSolidSelectList()) {
    qvi_SetSilent(1);
    // Without a boundary the pocket is made of what the user has selected.
    if (!keepGeoSelection) GetGeoSelectList().Clear(false);
    GetSolidSelectList().ClearQuiet();
  }
  // The selections go back after the boundary geometry is deleted, so the saved lists replace
  // whatever the call left selected. retract_ is a member and is destroyed only after this body.
  ~PocketRun() {
    SetPocketFromApi(false);
    // The tool's operations go with it.
    if (tool_ > 0) qv_DeleteTool(tool_);
    if (process_ && GetProcessStatus(kPocketProcess) != 0) DeleteProcess(kPocketProcess);
    for (const GeoRef& ref : boundary_)
      if (IsValidGeo(ref)) DeleteGeo(ref, false, false, true);
    GetGeoSelectList().Assign(geo_);
    GetSolidSelectList() = solids_;
    qvi_SetSilent(silent_);
  }
  // A copy would delete the same tool, process and boundary a second time.
  PocketRun(const PocketRun&) = delete;
  PocketRun& operator=(const PocketRun&) = delete;

  void MadeTool(int32_t tool) { tool_ = tool; }
  void MadeProcess() { process_ = true; }
  // Takes everything selected as the call's own, to be deleted later. That holds only because the
  // constructor cleared the user's geometry selection whenever a region was given.
  void MadeBoundary() { GetGeoSelectList().CollectAll(boundary_); }

 private:
  int32_t silent_;
  CSelectList geo_;
  CSolidList solids_;
  RetractSettingsSaver retract_;
  int32_t tool_ = 0;
  bool process_ = false;
  std::vector<GeoRef> boundary_;
};

// The region's loops as part geometry, selected as the pocket's boundary.
void MakeBoundary(CPathRgn& region) {
  MakeGeoOptions o;
  o.select = 1;
  o.jointTol = 2e-4 * UnitTolerance();
  for (int32_t i = 0; i < region.shape_count(); ++i) {
    CPathShapeReader reader(region, i);
    o.closeChain = region.shapes()[size_t(i)].closed;
    reader.make_geometry(o);
  }
}

void WriteParameters(const QV_PocketOptions& o, bool withRegion) {
  SetI(215, o.pocketKind);
  SetD(11, o.param11);
  SetD(0, o.retractHeight);
  SetD(1, o.clearance);
  SetD(9, o.param9);
  SetD(8, o.param9 + 1.0);
  SetD(213, 2000.0);
  SetD(6, 100.0);
  SetD(7, 200.0);
  SetD(10, 1.0);
  SetD(179, 0.0);

  // The record is read after the settings above and stored back whole, so they survive the change
  // of the level fields.
  if (GetProcessStatus(kPocketProcess) != 0) {
    trOpInfo info = ProcessOpInfo(kPocketProcess);
    WritePocketLevelFields(info, o.levelA, o.levelB, o.levelC, o.levelD);
    SetProcessOpInfo(kPocketProcess, info);
  }

  SetD(12, o.param12);
  SetD(13, o.param13);
  SetD(15, 0.0);
  SetD(14, 0.0);
  SetD(218, o.toolRad - 0.001);
  SetD(16, 0.0);
  SetI(18, o.param18);
  SetI(279, o.param18 != 0 ? 1 : 0);
  static constexpr struct {
    int16_t field;
    int16_t value;
  } kFixed[] = {{194, 0}, {17, 0},  {174, 0}, {178, 1}, {220, 1}, {221, 1}, {163, 0}, {184, 1},
                {219, 0}, {217, 0}, {19, 1},  {164, 1}, {165, 1}, {216, 0}, {185, -1}, {186, 1},
                {187, 1}, {188, 1}, {191, 0}, {190, 1}, {196, 1}, {206, 0}, {189, 1}, {197, 0},
                {198, 0}, {199, 0}, {200, 0}, {201, 1}};
  // The -1 listed for field 185 is only a placeholder: 1 is written with a region, 0 without.
  for (const auto& f : kFixed) SetI(f.field, f.field == 185 ? (withRegion ? 1 : 0) : f.value);
  SetD(195, o.param195);
}

// The operations of the temporary tool, in list order, as one path joined by retract rapids.
void JoinOperations(int32_t tool, CPath& out) {
  for (int16_t op : EmulationOpIndexList()) {
    if (GetOpTool(op) != uint16_t(tool)) continue;
    const int16_t slot = GetOpDataIndex(op);
    if (slot < 0 || !StoredPathExists(0, slot)) continue;
    CPath path;
    if (!path.open(0, slot)) continue;
    TPt3d last{}, first{};
    int32_t at = 0;
    // While out is still empty there is no last point, so no rapid leads to the first operation;
    // three operations with points get two rapids.
    if (out.last_point(&last, &at) && path.first_point(&first, &at))
      MakeRetractRapid(out, last, first, int16_t(GetCurOpCS()), int16_t(GetCurPathCS()), false, nullptr);
    CFeature f;
    for (int32_t i = 0; i < path.count(); ++i)
      if (path.get(i, f)) out.append(f);
    path.close();
  }
}

}  // namespace

// Levels a and c form one pair, b and d the other. A second value of 0 stores the first alone with
// flag 1, otherwise both are stored with flag 0. For a=-1, b=-5, c=0, d=2: 3564 gets -1 and 3555
// gets 1, then 3644 gets -5, 3652 gets 2 and 3559 gets 0.
void WritePocketLevelFields(trOpInfo& info, double a, double b, double c, double d) {
  const auto same = [](double x, double y) { return std::fabs(x - y) <= kLevelTol; };
  Put<uint8_t>(info, 3563, same(a, b) && same(c, d) ? 1 : 0);
  if (same(c, 0)) {
    Put(info, 3564, a);
    Put<int32_t>(info, 3555, 1);
  } else {
    Put(info, 3572, a);
    Put(info, 3580, c);
    Put<int32_t>(info, 3555, 0);
  }
  // With equal levels the first one decides both.
  const bool secondFlat = same(a, b) && same(c, d) ? same(c, 0) : same(d, 0);
  // With a=b=-5, c=0.00004 and d=0.00008, d alone would not count as 0, but c does and decides.
  if (secondFlat) {
    Put(info, 3636, b);
    Put<int32_t>(info, 3559, 1);
  } else {
    Put(info, 3644, b);
    Put(info, 3652, d);
    Put<int32_t>(info, 3559, 0);
  }
}

extern "C" {

int32_t qv_CreatePocketPathEx(const void* options, void* region, void** path,
                              int32_t (*proc)(int32_t, void*), void* data) {
  if (!options || !path) return -1;
  *path = nullptr;
  QV_PocketOptions o;
  // Copied first, so the plug-in's record needs no alignment and proc cannot alter the options
  // halfway.
  std::memcpy(&o, options, sizeof o);
  CPathRgn* rgn = static_cast<CPathRgn*>(region);
  if (!rgn && o.pocketKind != 2) return -1;

  PocketRun run(rgn == nullptr);
  int32_t tool = 0;
  if (qv_GetFreeTool(&tool) != 0) return -2;
  // No pocket can be cut with a tool of no width.
  if (!(o.toolRad > 0) || qv_CreateMillTool(tool, o.toolRad, 0.0, 100.0) != 0) return -3;
  run.MadeTool(tool);

  if (rgn && rgn->shape_count() > 0) {
    MakeBoundary(*rgn);
    run.MadeBoundary();
  }

  qv_ClearProcessList();
  if (qv_CreatePocketProcess(kPocketProcess, tool) != 0) return -4;
  run.MadeProcess();
  WriteParameters(o, rgn != nullptr);

  SetClearanceZ(o.clearance);
  SetRetractHeights(o.retractHeight, 0.0);
  // Called once, when the parameters are written but nothing is calculated, so the plug-in can
  // still adjust the process; its return value is ignored.
  if (proc) proc(1, data);

  // The flag is up only during the calculation and comes down before the result is checked.
  SetPocketFromApi(true);
  const int32_t calc = qv_CalcProcess();
  SetPocketFromApi(false);
  if (calc != 0) return -5;

  CPath* result = new CPath();
  result->open(2, -1);
  // The engine may have used the retract settings for its own links.
  SetClearanceZ(o.clearance);
  SetRetractHeights(o.retractHeight, 0.0);
  JoinOperations(tool, *result);
  *path = result;
  return 0;
}

int32_t qv_CreatePocketPath(const void* options, void* region, void** path) {
  return qv_CreatePocketPathEx(options, region, path, nullptr, nullptr);
}

}  // extern "C"
