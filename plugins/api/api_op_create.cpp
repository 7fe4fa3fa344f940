/*
 * Creates, copies and deletes operations for plug-ins and manages the operation and
 * removed-material lists they hold. A creator checks its arguments, lets StartOp make the slot and
 * read its record, changes fields of that record, stores it, in most cases through FinishOp with a
 * new toolpath, and then refreshes the palette. This order matters, because the path is stored at
 * the data slot that StartOp makes. User interface updates go through a shared set of hooks, which
 * may be left unset.
 */
#include "plugins/api/api_op_create.h"

#include <cstring>
#include <new>
#include <string>

#include "display/pathcache/path_cache.h"
#include "document/defaults/process_sections.h"
#include "document/op_info.h"
#include "document/op_services.h"
#include "document/op_setters.h"
#include "document/op_table_utils.h"
#include "document/operations.h"
#include "document/palette_refresh.h"
#include "document/process_groups.h"
#include "document/processes.h"
#include "geometry/coord_systems.h"
#include "geometry/workgroups.h"
#include "machine/workpieces/wp_table.h"
#include "pathdata/elements/feature.h"
#include "pathdata/regions/path_region.h"
#include "pathdata/regions/path_region_table.h"
#include "pathdata/store/op_paths.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/plugin_path_calls.h"
#include "pathdata/store/stored_path.h"
#include "plugins/api/app_queries.h"
#include "ui/dialogs/actions_pal.h"
#include "ui/processdlg/machine_menus.h"

namespace {

// The hooks start out empty, so a caller here tests a hook before using it.
ApiOpCreateHooks gHooks;

// Machine types and operation kinds of the creators.
constexpr int32_t kMill = 0;
constexpr int32_t kLathe = 1;
// A kind has meaning only together with its machine type: 0 is drilling on a mill but contouring
// on a lathe, 4 is surfacing or a utility operation.
constexpr int32_t kMillDrill = 0;
constexpr int32_t kMillSurface = 4;
constexpr int32_t kLatheContour = 0;
constexpr int32_t kLatheUtility = 4;
// The event the plug-ins may answer to keep an operation from being deleted.
constexpr int32_t kOpDeleteVetoEvent = 32;
// The region container of an operation: stored path kind 4 at its data slot.
constexpr int16_t kOpRegionPathKind = 4;

// Tested on the full 32-bit number, before the casts to int16_t: 65537 would otherwise narrow to
// operation 1.
bool InRange(int32_t op) { return op >= 1 && op <= kMaxOps; }
// A number whose list entry is taken, whatever its tool: GetOpStatus answers 0 for a complete
// operation whose tool is gone, and a creator must not make a second record over it.
bool Taken(int32_t op) { return GetOpStoredStatus(int16_t(op)) != 0; }

// An operation the API may read: in use, and complete while the complete-operations switch is on.
bool Readable(int32_t op) {
  // The range comes first because the status look-up takes a 16-bit number. With the switch off,
  // an incomplete operation is readable too.
  if (!InRange(op)) return false;
  const int32_t status = GetOpStatus(int16_t(op));
  return ApiOnlyCompleteOps() ? status == 2 : status != 0;
}

// T decides how many bytes are written, so the callers name it explicitly. Put<double>(info, 49,
// depth) fills bytes 49 to 56, and the field at 57 follows directly. Offsets need no alignment.
template <class T>
void Put(trOpInfo& info, int32_t offset, T value) {
  WriteLE<T>(info.bytes + offset, value);
}

// Writes a fixed set of drilling values over the record; depth goes into two fields, at 49 and 57,
// and the remaining values are constants.
void DrillFields(trOpInfo& info, double depth) {
  Put<int32_t>(info, 21, 0);
  Put<double>(info, 49, depth);
  Put<double>(info, 57, depth);
  Put<double>(info, 65, 1000.0);
  Put<double>(info, 402, 0.0);
  Put<double>(info, 410, 0.0);
  Put<uint8_t>(info, 418, 0);
  Put<int32_t>(info, 3109, 0);
  Put<double>(info, 3113, 0.0);
  Put<double>(info, 3121, 2.0);
  Put<double>(info, 3129, 100.0);
  Put<double>(info, 3137, 10.0);
  Put<double>(info, 3145, 1.0);
  Put<double>(info, 3153, 100.0);
  Put<uint8_t>(info, 3161, 1);
  Put<int32_t>(info, 3163, 1);
  Put<double>(info, 3167, 100.0);
  Put<double>(info, 3175, 0.0);
  Put<int16_t>(info, 3183, 0);
  Put<uint8_t>(info, 3358, 0);
}

// Overwrites what the record held at these offsets, so it has to run after SurfaceDefaults where
// both are used. depth goes into four fields: 49, 57, 81 and 97.
void MillFields(trOpInfo& info, double depth) {
  Put<int32_t>(info, 9, 1);
  Put<int16_t>(info, 13, 0);
  Put<uint8_t>(info, 16, 0);
  std::memset(info.bytes + 17, 0, 8);
  Put<double>(info, 41, GetWPPartOffsetCoord(1, 2));
  Put<double>(info, 49, depth);
  Put<double>(info, 57, depth);
  Put<double>(info, 65, 3000.0);
  Put<double>(info, 73, 0.0);
  Put<double>(info, 81, depth);
  Put<double>(info, 97, depth);
  Put<double>(info, 402, 0.0);
  Put<double>(info, 410, 0.0);
  Put<uint8_t>(info, 418, 0);
  Put<uint8_t>(info, 421, 0);
  Put<double>(info, 429, 1000.0);
  Put<double>(info, 437, 1000.0);
  Put<uint8_t>(info, 496, 0);
  Put<double>(info, 498, 0.0);
  Put<int16_t>(info, 508, 0);
  Put<double>(info, 510, 0.0);
}

// Shared by the contour and the utility creators. Fields special to one of them are written after
// it.
void LatheFields(trOpInfo& info) {
  Put<uint8_t>(info, 405, 0);
  Put<int32_t>(info, 406, 0);
  Put<uint8_t>(info, 426, 0);
  Put<uint8_t>(info, 435, 0);
}

// The surfacing process's defaults as the start of a surface operation's record; the record
// stays as the slot made it when there are none.
void SurfaceDefaults(trOpInfo& info) {
  // Loading into a copy keeps a failed load from leaving info half changed.
  trOpInfo loaded = info;
  if (LoadProcessDefaults(loaded, kSurfaceProcessSection) == 0) info = loaded;
}

// Steps 2 to 4 of every creator: the process list closed, the slot made complete with the head
// and the machine type and kind, and its information record read for the creator to change.
// False when no slot is left (nothing made).
bool StartOp(int16_t op, int32_t tool, int32_t machine, int32_t kind, trOpInfo& info) {
  // The order is fixed: the slot must exist before GetOpDataIndex can lead to its head bytes, and
  // the record is read last so that the caller works on what the new slot holds. The operation
  // joins the current process group, workgroup and coordinate system.
  ResetProcessList();
  if (!NewOp(op)) return false;
  SetOpStatus(op, 2);
  uint8_t* head = OpSlotBytes(GetOpDataIndex(op));
  if (!head) return false;
  WriteLE<int16_t>(head + OpHead::kTool.offset, int16_t(tool));
  WriteLE<int16_t>(head + OpHead::kProcessId.offset, GetCurrentGroupId());
  WriteLE<int16_t>(head + OpHead::kWorkgroup.offset, GetCurWG());
  WriteLE<int16_t>(head + OpHead::kCS.offset, GetCurCS());
  GetOpInfo(&info, op);
  info.setMachineType(machine);
  info.setKind(kind);
  return true;
}

// The record stored with its machine type and kind, then a fresh toolpath (path kind 0 at the
// operation's data slot) for write to fill.
template <class Write>
void FinishOp(int16_t op, int32_t machine, int32_t kind, trOpInfo& info, bool writable, Write write) {
  // Set again although StartOp did so, because SurfaceDefaults may have replaced the whole record
  // in between.
  info.setMachineType(machine);
  info.setKind(kind);
  SetOpInfo(op, info);
  const int16_t slot = GetOpDataIndex(op);
  // A path left at this slot is removed first, so that write begins with an empty one. write runs
  // only if the new path opens.
  DeleteStoredPath(int16_t(kOpPathToolpath), slot);
  CPath path;
  if (path.open_ex(kOpPathToolpath, slot, false, writable ? 1 : 2, 0)) {
    write(path);
    path.close();
  }
}

// Step 6: the actions palette follows the new operation.
void RefreshAfterCreate() {
  UpdateRedoButton();
  if (gHooks.updateDeleteButton) gHooks.updateDeleteButton();
  UpdateActionsItems();
}

TPt3d PointAt(const double* v) { return {v[0], v[1], v[2]}; }

// The bulge shape through the shape writer of the path calls.
void WriteShape(CPath& path, int32_t count, const double* shape, double z) {
  // Reads three numbers per point. A count of 0 or less gives an empty list, and shape is then not
  // read, so it may be null.
  std::vector<ShapePoint> points(size_t(count > 0 ? count : 0));
  for (size_t i = 0; i < points.size(); ++i) points[i] = {shape[3 * i], shape[3 * i + 1], shape[3 * i + 2]};
  AppendBulgeShape(path, count, points.data(), z);
}

// Asks in three rounds: the event callbacks, the custom type handlers, then those for the
// operation's own custom name if it has one. The first objection ends the search. An objection
// needs both a handled event and a non-zero answer.
bool PlugInKeepsOp(int16_t op) {
  int32_t answer = 0;
  if (OpCallEventCallbacks(kOpDeleteVetoEvent, op, 0, &answer) && answer != 0) return true;
  // Reset before the next round so that a value left by an earlier handler is not taken for a new
  // objection.
  answer = 0;
  if (OpCustomTypeEvent("", kOpDeleteVetoEvent, op, 0, &answer) && answer != 0) return true;
  trOpInfo info;
  GetOpInfo(&info, op);
  const std::string name = info.customName();
  answer = 0;
  return !name.empty() && OpCustomTypeEvent(name.c_str(), kOpDeleteVetoEvent, op, 0, &answer) && answer != 0;
}

// The nothrow form keeps an allocation exception from leaving through the C interface; running out
// of memory shows as a null *list.
int32_t NewOpVec(QV_OpNumberVec** list) {
  if (!list) return -1;
  *list = new (std::nothrow) QV_OpNumberVec;
  return 0;
}

int32_t DeleteOpVec(QV_OpNumberVec* list) {
  if (!list) return -1;
  delete list;
  return 0;
}

}  // namespace

// Replaces the whole set, so a hook left empty in hooks is switched off.
void SetApiOpCreateHooks(const ApiOpCreateHooks& hooks) { gHooks = hooks; }
const ApiOpCreateHooks& GetApiOpCreateHooks() { return gHooks; }

extern "C" {

// points holds x, y, z per hole. A count of 0 or less makes the operation with an empty toolpath,
// and points may then be null.
int32_t qv_CreateDrillOp(int32_t op, int32_t tool, double depth, int32_t count, const double* points) {
  if (!InRange(op) || Taken(op) || (count > 0 && !points)) return -1;
  trOpInfo info;
  if (!StartOp(int16_t(op), tool, kMill, kMillDrill, info)) return -1;
  DrillFields(info, depth);
  FinishOp(int16_t(op), kMill, kMillDrill, info, true, [&](CPath& path) {
    for (int32_t i = 0; i < count; ++i) {
      // A hole is a point feature, whose start and end are the same position.
      CFeature f;
      f.set_type(kFeatPoint);
      f.set_start(PointAt(points + 3 * i));
      f.set_end(PointAt(points + 3 * i));
      path.append(f);
    }
  });
  RefreshAfterCreate();
  return 0;
}

// The sign of count selects the layout of points. A positive count means x, y, z per point, with
// flags choosing between feed and rapid moves; a negative one means six numbers per point, a
// position and a direction, and flags is not used.
int32_t qv_CreateMillOp(int32_t op, int32_t tool, double depth, int32_t count, const double* points,
                        const int32_t* flags) {
  if (!InRange(op) || Taken(op)) return -1;
  if (count != 0 && !points) return -1;
  // A single point makes no move, so flags is first needed from two points on.
  if (count > 1 && !flags) return -1;
  trOpInfo info;
  if (!StartOp(int16_t(op), tool, kMill, kMillSurface, info)) return -1;
  SurfaceDefaults(info);
  MillFields(info, depth);
  Put<int32_t>(info, 3300, 0);
  // A negative count opens the path in mode 2 instead of 1.
  FinishOp(int16_t(op), kMill, kMillSurface, info, count >= 0, [&](CPath& path) {
    if (count > 0) {
      // Points are joined in pairs, so four points give three features, and flags[i] belongs to
      // the move from point i to point i + 1. The last flag is not read.
      for (int32_t i = 0; i + 1 < count; ++i) {
        CFeature f;
        f.set_type(flags[i] != 0 ? kFeatLine : kFeatRapid);
        f.set_start(PointAt(points + 3 * i));
        f.set_end(PointAt(points + 3 * (i + 1)));
        path.append(f);
      }
    } else {
      // With count = -3 there are three points at offsets 0, 6 and 12, which give two line
      // features. The direction follows the position, at a + 3 and b + 3.
      const int32_t n = -count;
      for (int32_t i = 0; i + 1 < n; ++i) {
        const double* a = points + 6 * i;
        const double* b = points + 6 * (i + 1);
        CFeature f;
        f.set_type(kFeatLineIJK);
        f.set_start(PointAt(a));
        f.set_end(PointAt(b));
        f.set_start_ijk(PointAt(a + 3));
        f.set_end_ijk(PointAt(b + 3));
        path.append(f);
      }
    }
  });
  RefreshAfterCreate();
  return 0;
}

// The plug-in's path is read element by element and is neither closed nor deleted here, so it
// stays the caller's.
int32_t qv_CreatePathMillOp(int32_t op, int32_t tool, double depth, void* path) {
  if (!InRange(op) || Taken(op) || !path) return -1;
  CPath& source = *static_cast<CPath*>(path);
  trOpInfo info;
  if (!StartOp(int16_t(op), tool, kMill, kMillSurface, info)) return -1;
  SurfaceDefaults(info);
  // Apart from these fields the record keeps the surfacing defaults; MillFields is not applied
  // here.
  Put<double>(info, 49, depth);
  Put<double>(info, 57, depth);
  Put<int32_t>(info, 3300, 0);
  FinishOp(int16_t(op), kMill, kMillSurface, info, true, [&](CPath& out) {
    CFeature f;
    for (int32_t i = 0; i < source.count(); ++i)
      if (source.get(i, f)) out.append(f);
  });
  RefreshAfterCreate();
  return 0;
}

// Starts from the slot's own record and MillFields, without the surfacing defaults that the other
// two milling creators load.
int32_t qv_CreateShapeMillOp(int32_t op, int32_t tool, double depth, int32_t count, const double* shape,
                             double z) {
  if (!InRange(op) || Taken(op) || (count > 0 && !shape)) return -1;
  trOpInfo info;
  if (!StartOp(int16_t(op), tool, kMill, kMillSurface, info)) return -1;
  MillFields(info, depth);
  FinishOp(int16_t(op), kMill, kMillSurface, info, true,
           [&](CPath& path) { WriteShape(path, count, shape, z); });
  RefreshAfterCreate();
  return 0;
}

// The depth is part of the signature but has no effect, and the shape is written at z = 0.
int32_t qv_CreateShapeLatheOp(int32_t op, int32_t tool, double /*depth*/, int32_t count, const double* shape) {
  if (!InRange(op) || Taken(op) || (count > 0 && !shape)) return -1;
  trOpInfo info;
  if (!StartOp(int16_t(op), tool, kLathe, kLatheContour, info)) return -1;
  LatheFields(info);
  FinishOp(int16_t(op), kLathe, kLatheContour, info, true,
           [&](CPath& path) { WriteShape(path, count, shape, 0.0); });
  RefreshAfterCreate();
  return 0;
}

int32_t qv_CreateLUtilOp(int32_t op, int32_t tool, int32_t value) {
  if (!InRange(op) || Taken(op)) return -1;
  trOpInfo info;
  if (!StartOp(int16_t(op), tool, kLathe, kLatheUtility, info)) return -1;
  LatheFields(info);
  // Written after LatheFields. The record is then stored directly and not through FinishOp, so
  // this creator does not touch the toolpath.
  Put<int32_t>(info, 437, value);
  info.setMachineType(kLathe);
  info.setKind(kLatheUtility);
  SetOpInfo(int16_t(op), info);
  RefreshAfterCreate();
  return 0;
}

// The target may already be in use; its number is checked for range alone.
int32_t qv_CopyOp(int32_t source, int32_t target) {
  if (!Readable(source) || !InRange(target)) return -1;
  // Copying an operation onto itself succeeds and changes nothing, its process group included.
  if (source == target) return 0;
  CopyOp(int16_t(source), int16_t(target));
  // A new group keeps the copy apart from the process that the source belongs to.
  SetOpProcessID(int16_t(target), AllocProcessGroupId());
  return 0;
}

// Both operations must exist already. The information record is copied, while the call leaves the
// target's toolpath alone.
int32_t qv_CloneOpInfo(int32_t source, int32_t target) {
  if (!Readable(source) || !Readable(target)) return -1;
  trOpInfo info;
  GetOpInfo(&info, int16_t(source));
  SetOpInfo(int16_t(target), info);
  SetOpProcessID(int16_t(target), AllocProcessGroupId());
  return 0;
}

int32_t qv_DeleteOp(int32_t op) {
  if (!InRange(op)) return -1;
  // A free number counts as success, so deleting twice does no harm, and the plug-ins are not
  // asked about it.
  if (!Taken(op)) return 0;
  if (PlugInKeepsOp(int16_t(op))) return -1;
  // The operation goes first and the tile and palette hooks follow, so that they redraw the state
  // after the deletion.
  KillOp(int16_t(op));
  if (gHooks.invalOpTile) gHooks.invalOpTile(int16_t(op));
  if (gHooks.updateCAMPaletteItems) gHooks.updateCAMPaletteItems();
  return 0;
}

int32_t qv_CreateOpPatternPath(int32_t op) {
  if (!Readable(op)) return -1;
  RebuildOpPath(int16_t(op));
  // The cached display path belongs to the old toolpath and has to go after the rebuild.
  ClearPathCacheOfOp(int16_t(op));
  return 0;
}

int32_t qv_ClearOpPathAttrs(int32_t op) {
  // Asks for status 2 whatever the complete-operations switch says, unlike Readable.
  if (!InRange(op) || GetOpStatus(int16_t(op)) != 2) return -1;
  ClearOpPathMarker(int16_t(op));
  return 0;
}

// -1 stands for a number of 0 or less; -2 covers a number above the limit, an incomplete operation
// and one without a stored region container.
int32_t qv_ClearOpRegionContainer(int32_t op) {
  if (op <= 0) return -1;
  if (op > kMaxOps || GetOpStatus(int16_t(op)) != 2) return -2;
  const int32_t index = OpSlotPathIndex(kOpRegionPathKind, GetOpDataIndex(int16_t(op)));
  if (index < 0) return -2;
  CRgnContainer* container = nullptr;
  // Opened in mode 1 and closed at once, with nothing added in between.
  OpenRgnPath(&container, kOpRegionPathKind, int16_t(index), 1, false);
  CloseRgnPath(&container);
  return 0;
}

int32_t qv_CreateMatRemovedOpVec(QV_OpNumberVec** list) { return NewOpVec(list); }
int32_t qv_CreatePredrillOpVec(QV_OpNumberVec** list) { return NewOpVec(list); }
int32_t qv_CreateMatRemovedVec(QV_MatRemovedVec** list) {
  if (!list) return -1;
  *list = new (std::nothrow) QV_MatRemovedVec;
  return 0;
}
int32_t qv_DeleteMatRemovedOpVec(QV_OpNumberVec* list) { return DeleteOpVec(list); }
int32_t qv_DeletePredrillOpVec(QV_OpNumberVec* list) { return DeleteOpVec(list); }
int32_t qv_DeleteMatRemovedVec(QV_MatRemovedVec* list) {
  if (!list) return -1;
  // The records hold plain pointers, so the regions must be deleted before the list. Copies handed
  // out by qv_GetMatRemovedRgn are separate objects and stay valid.
  for (QV_MatRemovedRecord& r : list->records) delete r.region;
  delete list;
  return 0;
}

// Plug-ins count menu items from 0, the menu from 1: item 1 is reported as 0, and qv_CoolMen2Fun2
// adds the 1 back.
int32_t qv_CoolFun2Men2(int32_t code) { return CoolCodeToMenu(code) - 1; }
int32_t qv_CoolMen2Fun2(int32_t index) { return CoolMenuToCode(index + 1); }

}  // extern "C"
