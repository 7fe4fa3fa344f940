// The dialog modules' callbacks that ask and change the part beyond the titles, the saved copies
// and the utility tool set: axis letters, coolant menu positions, the pattern workgroup, locks,
// clearance state, spindles, process defaults, material speeds and feeds, tool kinds and the
// utility tool availability and offsets.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "display/geowindow/display_options.h"
#include "display/geowindow/geo_repaint.h"
#include "display/pathcache/path_cache.h"
#include "display/view/view_matrices.h"
#include "document/defaults/lathe_clearance_table.h"
#include "document/defaults/process_sections.h"
#include "document/defaults/shared_process_defaults.h"
#include "document/op_info_setters.h"
#include "document/op_link_queries.h"
#include "document/op_rotary.h"
#include "document/op_services.h"
#include "document/op_setters.h"
#include "document/opcreate/process_geometry.h"
#include "document/opcreate/profiler_queries.h"
#include "document/operations.h"
#include "document/processes.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_def_seam.h"
#include "geometry/workgroups.h"
#include "machine/def/mach_queries.h"
#include "machine/workpieces/tg_table.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/op_access.h"
#include "pathdata/store/op_paths.h"
#include "pathdata/store/stored_path.h"
#include "post/flow/emulation/plugin_post_services.h"
#include "services/alerts.h"
#include "solids/profiles/profile_marker_list.h"
#include "tools/keys/tool_info.h"
#include "tools/material/cutting_data_lookup.h"
#include "tools/material/speeds_feeds.h"
#include "tools/utility/utool.h"
#include "toolpaths/lathe/vbat_vectors.h"
#include "toolpaths/lathestock/swept_regions.h"
#include "ui/dlogmodules/dlog_callbacks.h"
#include "ui/dlogmodules/dlog_modules.h"
#include "ui/markers/util_markers.h"
#include "ui/processdlg/machine_menus.h"
#include "ui/processdlg/proc_popups.h"

namespace {

// Replaced as a whole by SetDlogCallbackHooks. Until a hook is set, GetInfoI and SetInfoI answer
// -1, which their callers treat as a failed read or write.
DlogCallbackHooks gHooks;

constexpr int32_t kPatternFlagCode = 261;
constexpr int32_t kPatternWGCode = 262;
constexpr int32_t kToolOffsetCode = 17;
constexpr int16_t kRotaryLabelList = 530;
constexpr int32_t kGrooveLatheKind = 10;
constexpr double kSamePointTol = 5e-05;

// The buffer must hold 256 bytes even for a short text, because strncpy fills the rest of its 255
// bytes with zeros. A longer text is cut to 255 characters, and the last byte is set by hand since
// strncpy writes no terminator then. A null buffer is handed back untouched.
char* CopyOut(char* dst, const std::string& text) {
  if (!dst) return dst;
  std::strncpy(dst, text.c_str(), 255);
  dst[255] = 0;
  return dst;
}

// The label arrives as a Pascal string, with its length in byte 0 and its characters from byte 1,
// so the text is built from that length and not from a terminator.
char* AxisText(char* dst, int16_t cs, int32_t axis) {
  Str255 label{};
  GetAxisLabel(label, cs, axis, false);
  return CopyOut(dst, std::string(reinterpret_cast<const char*>(label + 1), label[0]));
}

// The operation module 1 edits (0 without the module).
int16_t DialogOp() {
  CMFCMachDlog* b = nullptr;
  if (!GetDlogModule(kOperDlgModule, &b) || !b) return 0;
  const int32_t id = b->IdNum();
  // IdNum gives -1 when the module lacks the entry; that and every other value below 1 becomes 0,
  // so callers need only test for an operation above 0.
  return id > 0 ? int16_t(id) : int16_t(0);
}

// Answers 0 on success. Without the hook the result is -1 and out is left as it was, so callers
// give it a starting value first.
int32_t GetInfoI(int32_t op, int32_t code, int32_t* out) {
  return gHooks.getOpInfoI ? gHooks.getOpInfoI(op, code, out) : -1;
}
int32_t SetInfoI(int32_t op, int32_t code, int32_t value) {
  // The hook receives the address of this call's own parameter, which is valid only until the call
  // returns.
  return gHooks.setOpInfoI ? gHooks.setOpInfoI(op, code, &value) : -1;
}

int32_t PartInfoI(int32_t code) {
  int32_t v = 0;
  // A failed read gives 0, which callers cannot tell from a stored 0; they treat both as "not
  // there".
  return EmulationPartInfoI(code, &v) == 0 ? v : 0;
}

int32_t CurrentProcessTool() {
  ProcessRecord r{};
  // Answers -1 when the current process has no record; the tool tests below reject that through
  // their tool > 0 check.
  if (!GetProcessRecord(&r, GetCurrentProcess())) return -1;
  return r.tool;
}

bool IsGrooveLatheTool(int32_t tool) {
  // The check for a positive number stands first so that a missing tool (-1 or 0) never reaches
  // the type lookups.
  return tool > 0 && GetToolType(tool) == 1 && GetLTlType(tool) == kGrooveLatheKind;
}

void RefreshProcessTileOf(int16_t process) {
  if (GetOpServiceHooks().refreshProcessTile) GetOpServiceHooks().refreshProcessTile(process);
}

// The start points of the path's POINT features, in path order.
std::vector<TPt3d> CollectPathPoints(CPath& path) {
  std::vector<TPt3d> points;
  const int32_t count = path.count();
  for (int32_t i = 0; i < count; ++i) {
    if (path.type_at(i) != kFeatPoint) continue;
    CFeature f;
    // A feature that cannot be read is left out, so the list may be shorter than the number of
    // points in the path.
    if (path.get_raw(i, f)) points.push_back(f.start());
  }
  return points;
}

// Points are compared pair by pair in path order, so the same points in another order count as
// different. Lists of unequal length differ at once, which also keeps the index into b within
// range.
bool SamePathPoints(const std::vector<TPt3d>& a, const std::vector<TPt3d>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::abs(a[i].x - b[i].x) > kSamePointTol || std::abs(a[i].y - b[i].y) > kSamePointTol ||
        std::abs(a[i].z - b[i].z) > kSamePointTol)
      return false;
  return true;
}

// The utility markers are shown (the actions palette's marker item on, markers built and
// applying, no multi-chain contour), no profiler marker set stands, and the current process's
// geometry is a profile path: what the lathe contour dialog asks before it offers tool-centre
// programming.
bool MarkersProgramToolCentre() {
  if (!UtilMarkersShown()) return false;
  if (!IsMarkerListEmpty()) return false;
  ProcGeoPtr geo = MakeProcessGeometry(GetCurrentProcess());
  // The empty case must leave here, because the test below reads the item at index 0; only that
  // first item decides the answer.
  if (!geo || geo->GetCount() == 0) return false;
  CProcGeoID id;
  return geo->GetID(id, 0).kind == 2;
}

}  // namespace

void SetDlogCallbackHooks(const DlogCallbackHooks& hooks) { gHooks = hooks; }
const DlogCallbackHooks& GetDlogCallbackHooks() { return gHooks; }

void InstallDlogQueryCallbacks() {
  // The present hooks are read, one is changed and the whole set is written back, so the other
  // profiler hooks keep their values.
  ProfilerQueryHooks profiler = GetProfilerQueryHooks();
  profiler.isToolCenter = MarkersProgramToolCentre;
  SetProfilerQueryHooks(profiler);
}

extern "C" {

// ---- General ----------------------------------------------------------------------------------

int32_t qv_AllowBackSideTurn() { return AllowBackSideTurn() ? 1 : 0; }

// The module counts menu positions from 0 and the program from 1: item 3 here is position 2 there.
// qv_CoolMen2Fun adds the 1 back.
int32_t qv_CoolFun2Men(int32_t code) { return CoolCodeToMenu(code) - 1; }

int32_t qv_CoolMen2Fun(int32_t position) { return CoolMenuToCode(position + 1); }

char* qv_GetAxisStr_Check(char* dst, int32_t axis) { return AxisText(dst, GetCurCS(), axis); }

char* qv_GetOpAxisStr_Check(int32_t op, char* dst, int32_t axis) {
  return AxisText(dst, GetOpCS(int16_t(op)), axis);
}

char* qv_GetTopAxisStr_Check(char* dst, int32_t axis) {
  const int16_t cs = GetCurCS();
  // Without a positive current coordinate system there is no work piece to ask for, so work piece
  // 1 is taken.
  const int32_t wp = cs > 0 ? GetCSWorkpiece(cs) : 1;
  return AxisText(dst, DefaultDisplayCS(wp), axis);  // the lathe top CS of a spinning work piece
}

// ---- Operation dialog -------------------------------------------------------------------------

void qv_GetOpWGs() {
  CMFCMachDlog* b = nullptr;
  if (!GetDlogModule(kOperDlgModule, &b) || !b) return;
  auto* oper = static_cast<COperDlg*>(b);
  if (!oper->addWG) return;
  // Held over the whole loop, so that a destroy or clean-up arriving from inside addWG waits until
  // the last name is sent and the bridge stays valid between passes.
  DlogModuleCall call(b);
  // List entries count from 1. The name buffer belongs to one pass, so the text handed to addWG
  // lasts only for that call.
  for (int16_t i = 1; i <= GetWGListCount(); ++i) {
    char name[256];
    CopyOut(name, GetWGNameString(GetWGListEntry(i), true, false));
    oper->addWG(name);
  }
}

int32_t qv_GetOpPatternWGMenu() {
  int32_t wg = 0;
  if (GetInfoI(DialogOp(), kPatternWGCode, &wg) != 0) return -1;
  // The stored value is a workgroup number, while the menu wants its place in the list counted
  // from 0, hence the lookup and the minus 1.
  return WGNumberToIndex(int16_t(wg)) - 1;
}

int32_t qv_SetOpPatternWGMenu(int32_t position) {
  // A position outside the list falls back to the first entry. With 5 workgroups, position 4 picks
  // entry 5, while position 5 or -1 picks entry 1.
  if (position < 0 || position >= GetWGListCount()) position = 0;
  return SetInfoI(DialogOp(), kPatternWGCode, GetWGListEntry(int16_t(position + 1)));
}

int32_t qv_SetOpPatternWG(uint8_t flag) { return SetInfoI(DialogOp(), kPatternFlagCode, flag); }

// Builds the operation's path afresh into a scratch path and compares its points with the stored
// pattern path; true means the two differ. Neither the operation nor its stored path is replaced
// here, that is left to qv_ApplyPatternWG. Without a usable operation or scratch path the answer
// is false.
bool qv_NeedPatternUpdate() {
  const int16_t op = DialogOp();
  if (op <= 0 || GetOpStatus(op) == 0) return false;
  CPath stored = OpenOpPatternPath(op);
  CPath rebuilt;
  if (!rebuilt.open_ex(2, -1, true, 1, stored.type())) return false;
  // An operation that does not use a pattern workgroup is rebuilt with workgroup 0.
  const int16_t wg = pathops::OpUsesPatternWG(op) ? pathops::GetOpPatternWG(op) : int16_t(0);
  BuildWorkgroupOpPath(op, wg, rebuilt);
  const bool same = SamePathPoints(CollectPathPoints(rebuilt), CollectPathPoints(stored));
  rebuilt.close();
  return !same;
}

void qv_ApplyPatternWG() {
  const int16_t op = DialogOp();
  if (op <= 0) return;
  // The order matters: the path is rebuilt first, then its cached drawing dropped, then the window
  // redrawn. Redrawing before the cache is cleared could show the old path.
  RebuildOpPath(op);
  ClearPathCacheOfOp(op);  // drawn again from the rebuilt path
  RedrawGeoWindow(9, true, false);
}

bool qv_GetOpLock(int32_t op, int32_t mask) { return GetOpLockBits(int16_t(op), mask); }

void qv_SetOpLock(int32_t op, int32_t mask, uint8_t on) {
  // Every bit in mask gets the same state; the tile is refreshed afterwards so that it shows the
  // new locks.
  SetOpLockBits(int16_t(op), mask, on != 0);
  if (GetOpServiceHooks().refreshOpTile) GetOpServiceHooks().refreshOpTile(int16_t(op));
}

void qv_GetAxisRotaryLabel(char* dst) {
  Str255 text{};
  // The text number is one above the mapped axis value, so a mapped value of 0 reads text 1.
  GetLocalResPStr(text, kRotaryLabelList, int16_t(GetWPLinAxisMap(1) + 1));
  CopyOut(dst, std::string(reinterpret_cast<const char*>(text + 1), text[0]));
}

// State 1 is tested first and wins over 2: an operation that meets both conditions answers 1.
// State 2 needs only a path with IJK, and everything else, including no operation, gives 0.
int32_t qv_GetCurClearanceState() {
  const int16_t op = DialogOp();
  if (PartInfoI(12) != 0 && op > 0 && GetOpStatus(op) != 0) {
    trOpInfo info{};
    GetOpInfo(&info, op);
    if (info.machineType() == 1 && info.get(OpInfoField<uint8_t>{436}) != 0) return 1;
  }
  return op > 0 && OpPathHasIJK(op) ? 2 : 0;
}

bool qv_IsWrap() { return UseMachineAxisOption(); }

// ---- Lathe process dialogs --------------------------------------------------------------------

int32_t qv_SetUpSpindleMenu(int32_t* selected) {
  const int32_t tg = GetToolTG(CurrentProcessTool());
  CMFCMachDlog* b = nullptr;
  // Unlike the operation callbacks, this one also needs the dialog to be up, since it fills that
  // dialog's menu.
  if (!GetDlogModule(kTurnContourModule, &b) || !b || !b->up()) return -1;
  const int32_t count = PartInfoI(87);
  if (count <= 0) {
    if (selected) *selected = -1;
    return -1;
  }
  // The count read just before sets the size of the array that the next call fills, so the two
  // reads belong together.
  std::vector<int32_t> spindles(size_t(count), 0);
  EmulationPartInfoI(88, spindles.data());
  auto isSpindle = [&](int32_t wp) {
    for (int32_t s : spindles)
      if (s == wp) return true;
    return false;
  };
  std::vector<int32_t> reached;
  GetTGAccessWPs(tg, reached);
  auto reaches = [&](int32_t wp) {
    for (int32_t r : reached)
      if (r == wp) return true;
    return false;
  };
  int32_t chosen = GetCurOpCSWP();
  // The current work piece is kept only if the tool group reaches it and it has a spindle; 0 means
  // the first item added below is to be chosen.
  if (!reaches(chosen) || !isSpindle(chosen)) chosen = 0;
  int32_t sel = -1, added = 0;
  auto* turn = static_cast<CTurnContourDlg*>(b);
  // With reached work pieces 1, 3, 2, spindles on 1 and 2 and current work piece 2, the items are
  // 1 (position 0) and 2 (position 1); sel becomes 1 and the result is 2. If 3 were current, it
  // has no spindle, so item 1 is chosen, sel is 0 and the current coordinate system moves to work
  // piece 1.
  for (int32_t wp : reached) {
    std::string name;
    // A skipped work piece takes no position, so sel counts menu items and not places in reached.
    // If the current work piece has no name, sel stays -1.
    if (!isSpindle(wp) || !GetWPName(wp, &name) || name.empty()) continue;
    char item[256];
    // The number before the colon is what qv_ProcSpindleHit later reads back from the chosen item.
    std::snprintf(item, sizeof item, "%d:%s", int(wp), name.c_str());
    if (turn->addSpindle) {
      DlogModuleCall call(b);
      turn->addSpindle(item);
    }
    if (chosen == 0) {
      chosen = wp;
      sel = added;
      SetCurCSForWP(wp);
      RefreshProcessTileOf(GetCurrentProcess());
    } else if (wp == chosen) {
      sel = added;
    }
    ++added;
  }
  if (selected) *selected = sel;
  return added;
}

void qv_ProcSpindleHit(char* text) {
  if (!text) return;
  // Takes an item in the form made by qv_SetUpSpindleMenu, so "2:Sub" gives 2. The cut is made in
  // the caller's own buffer, which loses the name.
  if (char* colon = std::strchr(text, ':')) *colon = 0;
  const int32_t n = std::atoi(text);
  // Picking the spindle already in use changes nothing and skips the rebuild and the tile
  // refreshes.
  if (n == GetCurOpCSWP()) return;
  // The coordinate system is switched before the markers and tiles are redone, so that they are
  // made from the new work piece.
  SetCurCSForWP(n);
  if (GetProcMarkerHooks().rebuildUtilMarkers) GetProcMarkerHooks().rebuildUtilMarkers();
  for (int16_t p = 1; p <= 99; ++p)
    if (GetProcessStatus(p) != 0) RefreshProcessTileOf(p);
}

int32_t qv_ChangedDefaults(int32_t kind) {
  trOpInfo info{};
  GetProcessOpInfo(&info, GetCurrentProcess());
  int32_t status = 0;
  auto save = [&](int16_t section) {
    // Every section is saved even after a failure; the status kept is that of the first one that
    // failed.
    const int32_t s = SaveProcessDefaults(info, section);
    if (status == 0) status = s;
  };
  if (kind == 0) {
    save(14);
    save(7);
  } else if (kind >= 1 && kind <= 4) {
    // Kinds 1 to 4 map to sections 31 to 34: kind 2 saves section 32 and then section 7.
    save(int16_t(30 + kind));
    save(7);
  } else if (kind == 5) {
    save(12);
    save(8);
  } else {
    save(7);
  }
  // Runs whatever the saves returned, and its outcome does not enter the status.
  StoreLatheDefaults(info, false, true, true, true);
  return status;
}

void qv_LoadAdvEntryExitDefaults(int32_t kind) {
  const int16_t p = GetCurrentProcess();
  trOpInfo info{};
  GetProcessOpInfo(&info, p);
  // Uses the same sections 31 to 34 that qv_ChangedDefaults saves. For another kind nothing is
  // loaded and the process gets its own values back.
  if (kind >= 1 && kind <= 4) LoadProcessDefaults(info, int16_t(30 + kind));
  SetProcessOpInfo(p, info);
}

void qv_LoadClearanceDefaults() {
  const int16_t p = GetCurrentProcess();
  trOpInfo info{};
  // The whole record is read first so that values the clearance defaults do not touch survive the
  // write back.
  GetProcessOpInfo(&info, p);
  LoadClearanceDefaults(info);
  SetProcessOpInfo(p, info);
}

double qv_GetMatDBSpeed() {
  CuttingDataRow row{};
  double surface = 0, chip = 0;
  // -1 tells the dialog that no cutting data was found; qv_GetMatDBFeed uses the same sign.
  if (!LookupCuttingData(&row, &surface, &chip)) return -1;
  return CalcSpindleSpeed(surface);
}

double qv_GetMatDBFeed() {
  CuttingDataRow row{};
  double surface = 0, chip = 0;
  if (!LookupCuttingData(&row, &surface, &chip)) return -1;
  bool computed = false;
  // The feed is worked out from the spindle speed, so the surface speed is converted first. A
  // result that CalcFeedRate does not mark as computed is dropped for -1.
  const double feed = CalcFeedRate(CalcSpindleSpeed(surface), chip, CuttingDataUsesFlutes(row, LathePart()), &computed);
  return computed ? feed : -1;
}

bool qv_IsBAxisAvailable() { return HasMachineAxisKind(1); }

bool qv_IsGrooveTool() { return IsGrooveLatheTool(CurrentProcessTool()); }

bool qv_IsLFormTool() {
  const int32_t tool = CurrentProcessTool();
  return tool > 0 && GetToolType(tool) == 1 && IsNonCuttingTool(tool);
}

void qv_SetCheckSameAsEntry(int32_t flag) { SetCheckSameAsEntry(flag != 0); }

// ---- Utility markers --------------------------------------------------------------------------

bool qv_IsUToolAvail(int32_t op, int32_t kind) {
  // The general permission comes first: an operation that allows no utility tools gets false for
  // every kind. Two kinds then have a condition of their own, and the rest are available.
  if (!OpAllowsUTools(int16_t(op))) return false;
  if (kind == kUTlSubPos) return UsesSubPositions(int32_t(GetOpTool(int16_t(op))));
  if (kind == kUAngleMin) return OpPathHasIJK(int16_t(op));
  return true;
}

int32_t qv_GetTlOffset(int32_t op, int32_t* offset) { return GetInfoI(op, kToolOffsetCode, offset); }

int32_t qv_GetDeflectTlOffset(int32_t op, int32_t* offset) {
  const int32_t tool = int32_t(GetOpTool(int16_t(op)));
  int32_t number = 0;
  // A deflection offset is looked for only with a groove lathe tool; another tool, or one without
  // such an offset, gets the ordinary tool offset. The offset pointer may be null on the
  // deflection path.
  if (IsGrooveLatheTool(tool) && GetDeflectionOffset(tool, &number)) {
    if (offset) *offset = number;
    return number;
  }
  return qv_GetTlOffset(op, offset);
}

}  // extern "C"

// The table is static, so the pointer stays valid after the call. A null entry closes it, so it
// can be walked without a count, and a new callback has to stand before that entry. The casts drop
// the signatures, so the compiler cannot check that a caller uses the right one.
void* const* DlogQueryCallbackTable() {
  static void* const table[] = {
      reinterpret_cast<void*>(qv_AllowBackSideTurn),      reinterpret_cast<void*>(qv_AllowNegSideTurn),
      reinterpret_cast<void*>(qv_CoolFun2Men),            reinterpret_cast<void*>(qv_CoolMen2Fun),
      reinterpret_cast<void*>(qv_GetAxisStr_Check),       reinterpret_cast<void*>(qv_GetOpAxisStr_Check),
      reinterpret_cast<void*>(qv_GetTopAxisStr_Check),    reinterpret_cast<void*>(qv_GetOpWGs),
      reinterpret_cast<void*>(qv_GetOpPatternWGMenu),     reinterpret_cast<void*>(qv_SetOpPatternWGMenu),
      reinterpret_cast<void*>(qv_SetOpPatternWG),         reinterpret_cast<void*>(qv_NeedPatternUpdate),
      reinterpret_cast<void*>(qv_ApplyPatternWG),         reinterpret_cast<void*>(qv_GetOpLock),
      reinterpret_cast<void*>(qv_SetOpLock),              reinterpret_cast<void*>(qv_GetAxisRotaryLabel),
      reinterpret_cast<void*>(qv_GetCurClearanceState),   reinterpret_cast<void*>(qv_IsWrap),
      reinterpret_cast<void*>(qv_SetUpSpindleMenu),       reinterpret_cast<void*>(qv_ProcSpindleHit),
      reinterpret_cast<void*>(qv_ChangedDefaults),        reinterpret_cast<void*>(qv_LoadAdvEntryExitDefaults),
      reinterpret_cast<void*>(qv_LoadClearanceDefaults),  reinterpret_cast<void*>(qv_GetMatDBFeed),
      reinterpret_cast<void*>(qv_GetMatDBSpeed),          reinterpret_cast<void*>(qv_IsBAxisAvailable),
      reinterpret_cast<void*>(qv_IsGrooveTool),           reinterpret_cast<void*>(qv_IsLFormTool),
      reinterpret_cast<void*>(qv_IsToolCenter),           reinterpret_cast<void*>(qv_SetCheckSameAsEntry),
      reinterpret_cast<void*>(qv_StartCollectingVBATVectors), reinterpret_cast<void*>(qv_StopCollectingVBATVectors),
      reinterpret_cast<void*>(qv_CancelVBATVectors),      reinterpret_cast<void*>(qv_IsUToolAvail),
      reinterpret_cast<void*>(qv_GetTlOffset),            reinterpret_cast<void*>(qv_GetDeflectTlOffset),
      nullptr};
  return table;
}
