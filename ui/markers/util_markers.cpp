/*
 * Keeps the state of the chain markers: a shape list whose record 0 describes the chain, and a
 * table whose first entry holds the marker slots. A rebuild copies the current shape list or
 * traces the selection, resets the table, loads the slots from record 0 and passes the start
 * marker to SetStartMarker. Edits return through PutMarkerShape, which also hands a copy to the
 * process group. One rule, fed with facts gathered from the processes, shapes and geometry,
 * decides whether markers apply. Undo exchanges list and table together, so the two stay in step.
 */
#include "ui/markers/util_markers.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "display/geowindow/exploded_view.h"
#include "display/geowindow/geo_repaint.h"
#include "display/geowindow/util_markers.h"
#include "document/op_info.h"
#include "document/opcreate/proc_geo_sources.h"
#include "document/process_class.h"
#include "document/processes.h"
#include "document/undo/list_undo_states.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/workgroups.h"
#include "platform/memory.h"
#include "services/custom_op_registries.h"
#include "toolkit/wind/cwind.h"
#include "toolkit/items/dlog_items.h"
#include "toolpaths/contour/contour_utils.h"
#include "ui/markers/marker_chain.h"
#include "ui/markers/marker_offset_dialog.h"

namespace {

std::vector<UtilMarkerEntry> gTable;
bool gTableExists = false;
Handle gShapes = nullptr;
int32_t gShapeCount = 0;
UtilMarkerServiceHooks gHooks;

constexpr int32_t kAnglesOffset = 0;  // within reserved165

TPt3d P3(const double* v) { return TPt3d{v[0], v[1], v[2]}; }
void Put3(double* out, const TPt3d& p) {
  out[0] = p.x;
  out[1] = p.y;
  out[2] = p.z;
}

bool Near(const TPt3d& a, const TPt3d& b) {
  return std::fabs(a.x - b.x) <= kMarkerTol && std::fabs(a.y - b.y) <= kMarkerTol &&
         std::fabs(a.z - b.z) <= kMarkerTol;
}

int16_t OpCS() { return int16_t(GetCurOpCS()); }

// The chain markers' offset dialogs; the profiler's (mode 0) are the profiler's to close.
void CloseOffsetDialogs() {
  for (int16_t w : {kStartOffsetWindow, kEndOffsetWindow}) {
    const MarkerOffsetDlog* d = MarkerOffsetDialogOf(w);
    // The two windows are shared by both modes, so the mode has to be read from the dialog object
    // before closing.
    if (d != nullptr && d->mode() == 0) continue;
    if (gHooks.closeWindow) gHooks.closeWindow(w);
    else CloseSlotWindow(w);
  }
}

bool IsMillContour(const trOpInfo& info) { return info.machineType() == 0 && info.kind() == 1; }

void ResetSlot(UtilMarkerSlot& s) {
  s.position = TPt3d{0, 0, 0};
  s.shown = false;
  s.grabOffset = Point{0, 0};
  s.reserved = 0;
}

}  // namespace

// ---- Table and shapes ---------------------------------------------------------------------------
std::vector<UtilMarkerEntry>& UtilMarkerTable() { return gTable; }
bool UtilMarkerTableExists() { return gTableExists; }
UtilMarkerEntry* UtilMarkerEntry0() { return gTable.empty() ? nullptr : &gTable[0]; }

// The three angles lie one after another in reserved165: model at byte 0, screen at 8, opposite at
// 16. They are copied with memcpy because a double read in place from a byte field could be
// misaligned. SetShapeAngles must keep the same layout.
double ShapeModelAngle(const trShapeRec& r) {
  double v;
  std::memcpy(&v, r.reserved165 + kAnglesOffset, 8);
  return v;
}
double ShapeScreenAngle(const trShapeRec& r) {
  double v;
  std::memcpy(&v, r.reserved165 + kAnglesOffset + 8, 8);
  return v;
}
double ShapeOppositeAngle(const trShapeRec& r) {
  double v;
  std::memcpy(&v, r.reserved165 + kAnglesOffset + 16, 8);
  return v;
}
void SetShapeAngles(trShapeRec& r, double model, double screen, double opposite) {
  std::memcpy(r.reserved165 + kAnglesOffset, &model, 8);
  std::memcpy(r.reserved165 + kAnglesOffset + 8, &screen, 8);
  std::memcpy(r.reserved165 + kAnglesOffset + 16, &opposite, 8);
}

Handle UtilMarkerShapes() { return gShapes; }
int32_t UtilMarkerShapeCount() { return gShapes ? gShapeCount : 0; }
bool GetMarkerShape(trShapeRec& out) { return gShapes && GetShapeListRec(gShapes, 0, out); }
bool PutMarkerShape(const trShapeRec& rec) {
  if (!gShapes || !PutShapeListRec(gShapes, 0, rec)) return false;
  // The edited chain is the shape list the process group saves and operation creation cuts.
  Handle copy = gShapes;
  // HandToHand replaces the handle in copy with a duplicate, so the adopted list and gShapes are
  // separate blocks and a later edit of one leaves the other alone.
  if (HandToHand(&copy) == noErr) {
    AdoptCurrentShapeList(copy);
    NoteAdoptedShapeListSelection();
  }
  return true;
}

// Takes ownership of the handle, so the caller must not dispose of it afterwards. The previous
// list is freed unless it is the same handle, and null simply empties the markers. The count is
// cached here, so a list replaced by another route needs its count refreshed too.
void SetUtilMarkerShapes(Handle shapes) {
  if (gShapes && gShapes != shapes) DisposeHandle(gShapes);
  gShapes = shapes;
  gShapeCount = ShapeListCount(shapes);
}

// Frees what out held before, so out must be an initialised state. The shapes are rebuilt record
// by record into a new list, which keeps the snapshot independent of later edits to gShapes.
void CaptureUtilMarkerState(UtilMarkerState& out) {
  DisposeUtilMarkerState(out);
  if (gShapes) {
    const std::vector<trShapeRec> recs = ShapeListRecords(gShapes);
    out.shapes = NewShapeList(recs);
  }
  out.table = gTable;
  out.tableExists = gTableExists;
}

// Ownership of the two lists trades places and nothing is copied or freed, so a second call with
// the same state puts everything back. The count isn't part of the state and is taken again from
// the list that came in.
void SwapUtilMarkerState(UtilMarkerState& held) {
  std::swap(gShapes, held.shapes);
  gShapeCount = ShapeListCount(gShapes);
  std::swap(gTable, held.table);
  std::swap(gTableExists, held.tableExists);
}

void DisposeUtilMarkerState(UtilMarkerState& s) {
  if (s.shapes) DisposeHandle(s.shapes);
  s.shapes = nullptr;
  s.table.clear();
  s.tableExists = false;
}

void SetUtilMarkerServiceHooks(const UtilMarkerServiceHooks& hooks) { gHooks = hooks; }
const UtilMarkerServiceHooks& GetUtilMarkerServiceHooks() { return gHooks; }

// ---- When markers apply ---------------------------------------------------------------------
bool MarkerApplyRule(const MarkerApplyInputs& in, MarkerApplyQuestion q) {
  // Key mode rules out only the general question; the chain and entry questions ignore it.
  if (q == MarkerApplyQuestion::kAll && in.keyMode) return false;
  if (q == MarkerApplyQuestion::kEntry &&
      (!in.usesEntryPoint || !in.anyGeometry || in.shapes < 1))
    return false;
  // A positive custom answer overrides the list class: 1 means yes, any other positive value means
  // no, and zero or less falls through to the switch. The entry conditions were tested earlier, so
  // an answer of 1 can't bring up an entry point when there is no shape.
  if (in.customAnswer > 0) return in.customAnswer == 1;
  switch (in.listClass) {
    case 1:
      // With no shapes, only a selected mill contour gets markers. With shapes, a part without
      // solids always does, while a part with solids needs a multi-chain process: one shape, one
      // solid and no multi-chain process gives false.
      if (in.millContourSelected && in.shapes == 0) return true;
      if (in.shapes == 0) return false;
      if (!in.partHasSolid) return true;
      return in.multiChainSelected;
    case 2:
      // A pocket-type list shows the entry point only; EntryMarkerApplies has tested its three
      // conditions above, the others ask them here.
      if (q == MarkerApplyQuestion::kChain) return false;
      return in.usesEntryPoint && in.anyGeometry && in.shapes >= 1;
    case 6:
    case 7:
    case 8:
      return true;
    default:
      return false;
  }
}

MarkerApplyInputs GatherMarkerApplyInputs() {
  MarkerApplyInputs in;
  in.keyMode = IsKeyModeActive();
  for (int16_t n = 1; n <= 99; ++n) {
    if (GetProcessStatus(n) != 2) continue;
    const trOpInfo info = ProcessOpInfo(n);
    if (IsMillContour(info)) {
      in.millContourSelected = true;
      if (info.IsMultiChain()) in.multiChainSelected = true;
    }
    // The first positive answer is kept and later processes are no longer asked. If the first
    // custom process answers 0 and the next answers 2, the result is 2.
    if (in.customAnswer <= 0 && info.hasCustomName()) {
      int32_t answer = 0;
      const std::string name = info.customName();
      if (CustomOpEventCallbacks::Invoke(name.c_str(), 31, n, 0, &answer) && answer > 0)
        in.customAnswer = answer;
    }
  }
  in.listClass = GetProcessListClass();
  in.shapes = CountSelectedShapes();
  in.partHasSolid = CountLiveSolids() > 0;
  in.usesEntryPoint = SelectedProcessUsesEntryPoint();
  in.anyGeometry = AnyWorkgroupGeometry();
  return in;
}

bool UtilMarkersApply() { return MarkerApplyRule(GatherMarkerApplyInputs(), MarkerApplyQuestion::kAll); }
bool ChainMarkersApply() {
  return MarkerApplyRule(GatherMarkerApplyInputs(), MarkerApplyQuestion::kChain);
}
bool EntryMarkerApplies() {
  return MarkerApplyRule(GatherMarkerApplyInputs(), MarkerApplyQuestion::kEntry);
}

bool UtilMarkersShown() {
  // A missing display hook counts as switched off. The stored state is tested before
  // UtilMarkersApply because that call walks the processes and may run custom operation callbacks.
  if (!gHooks.markerDisplayOn || !gHooks.markerDisplayOn()) return false;
  if (!gShapes || !gTableExists || gTable.empty()) return false;
  if (!gTable[0].slot[kStartPointMarker].shown) return false;
  return UtilMarkersApply() && !UseMultiChainContour(nullptr);
}

// ---- Building ---------------------------------------------------------------------------------
void ResetUtilMarkers() {
  SetUtilMarkerShapes(nullptr);
  // The adopted list has to go as well, or the next rebuild would find it as the current shape
  // list and bring the old chain back.
  ReleaseAdoptedShapeList();
  gTable.clear();
  gTableExists = false;
}

void ResizeUtilMarkerTable(int32_t n) {
  if (n < 0) n = 0;
  // Read before the flag is set below: it tells a first build, which clears the entry point, from
  // a rebuild, which keeps it.
  const bool existed = gTableExists;
  gTable.resize(size_t(n));
  gTableExists = true;
  for (UtilMarkerEntry& e : gTable) {
    for (int32_t i = 0; i < kUtilMarkerSlots; ++i) {
      // The entry point survives a rebuild of an existing table.
      if (i == kEntryPointMarker && existed) continue;
      ResetSlot(e.slot[i]);
    }
    const int32_t kinds[kUtilMarkerSlots] = {0, 1, 2, 3, kEntryPointKind};
    for (int32_t i = 0; i < kUtilMarkerSlots; ++i) e.slot[i].kind = kinds[i];
    e.slot[kStartEntityMarker].entity = kNoGeoRef;
    e.circleCentre = TPt3d{kNoCircleCentreX, 0, 0};
    e.slot[kEndEntityMarker].entity = kNoGeoRef;
    e.slot[kStartPointMarker].entity = GeoRef{0, 0};
    e.slot[kEndPointMarker].entity = GeoRef{0, 0};
    if (!existed) e.slot[kEntryPointMarker].entity = kNoGeoRef;
  }
}

void RebuildUtilMarkers() {
  if (UtilMarkersShown()) RefreshGeoWindow(true, nullptr);
  // The shape list that stands for the selection (a reopened group's, or the markers' own last
  // edit) keeps its start points and sides; otherwise the selection's chains are traced anew.
  Handle shapes = GetCurrentShapeList();
  // The markers dispose of their list themselves, so they need a duplicate and not the current
  // list. When there is none or the copy fails, the handle is cleared before the selection is
  // traced, so a failed copy never leaves the shared list in it.
  if (shapes == nullptr || HandToHand(&shapes) != noErr) {
    shapes = nullptr;
    BuildSelectedShapes(&shapes, true, true, false, ShapeLatheMode(), true, false, false, false);
  }
  SetUtilMarkerShapes(shapes);
  ResizeUtilMarkerTable(1);
  if (UtilMarkerShapeCount() >= 1) {
    ShowUtilMarkers(true);
    // Only a single shape is treated as single. With two or more, UpdateUtilMarkers still settles
    // the start marker but closes the chain's offset dialogs and asks for no redraw.
    UpdateUtilMarkers(UtilMarkerShapeCount() == 1, false);
  }
  if (gHooks.markerDisplayOn && gHooks.markerDisplayOn() && gHooks.processDialogOpen &&
      gHooks.processDialogOpen() && gHooks.refreshMainTabChecks) {
    const int16_t cur = GetCurrentProcess();
    if (cur >= 1 && GetProcessStatus(cur) == 2 && IsMillContour(ProcessOpInfo(cur)))
      gHooks.refreshMainTabChecks();
  }
}

void RefreshUtilMarkers() {
  // Works only on the change from not shown to shown, so repeated calls cost no rebuild once the
  // markers are up.
  if (!UtilMarkersApply() || UtilMarkersShown()) return;
  if (gHooks.inGLDrawSection && gHooks.inGLDrawSection()) {
    // The section's picture may still hold the old markers: it is drawn again without them, and
    // the old shapes go, before the markers are rebuilt from the selection.
    if (gHooks.redrawWindow) gHooks.redrawWindow();
    else RefreshGeoWindow(true, nullptr);
    HideUtilMarkers(true);
    SetUtilMarkerShapes(nullptr);
  }
  RebuildUtilMarkers();
}

// Returns true only when the path CS was really changed. Expects the path CS to equal the
// operation CS on entry, which ShowUtilMarkers arranges just before the call.
bool AdoptChainCS() {
  trShapeRec r;
  if (!GetMarkerShape(r) || !IsValidGeo(r.firstGeo)) return false;
  const int16_t own = GetGeoCS(r.firstGeo);
  if (own <= 0 || own == int16_t(GetCurPathCS()) || GetProcessListClass() != 1) return false;
  if (ShapeLatheMode()) return false;
  // Only a CS whose XY plane is parallel to the path CS's is taken over.
  const trMatrix* m = GetMatrixCSToCS(own, int16_t(GetCurPathCS()), true);
  if (m == nullptr) return false;
  TPt3d z{0, 0, 1};
  TransformVecCS(z, own, int16_t(GetCurPathCS()));
  // The chain CS's z axis, seen from the path CS, must be (0, 0, 1) or (0, 0, -1), so a flipped
  // plane passes too. A tilt of one degree gives about 0.99985, which misses 1 by far more than
  // 1e-9, and is refused.
  if (std::fabs(std::fabs(z.z) - 1) > 1e-9) return false;
  SetCurPathCS(uint16_t(own));
  return true;
}

void ShowUtilMarkers(bool on) {
  if (gTable.empty()) return;
  UtilMarkerEntry& e = gTable[0];
  for (int32_t i = 0; i < 4; ++i) e.slot[i].shown = on;
  // Drops a CS taken over from an earlier chain, so AdoptChainCS compares the new chain with the
  // operation CS and not with that leftover.
  SetCurPathCS(GetCurOpCS());
  trShapeRec r;
  if (on && GetMarkerShape(r)) {
    e.slot[kStartPointMarker].position = P3(r.startPt);
    e.slot[kEndPointMarker].position = P3(r.endPt);
    e.slot[kStartEntityMarker].position = P3(r.markStartPt);
    e.slot[kStartEntityMarker].entity = r.firstGeo;
    e.slot[kEndEntityMarker].position = P3(r.markEndPt);
    e.slot[kEndEntityMarker].entity = r.lastGeo;
    AdoptChainCS();
  }
  UtilMarkerSlot& entry = e.slot[kEntryPointMarker];
  // The entry point follows its own rule whatever the argument says. A stored point that is still
  // valid is kept; otherwise a default is picked.
  entry.shown = EntryMarkerApplies();
  if (entry.shown && !IsValidEntryPoint(entry.entity)) PickDefaultEntryPoint();
}

void UpdateUtilMarkers(bool single, bool fresh) {
  trShapeRec r;
  if (!gTable.empty() && GetMarkerShape(r)) {
    const UtilMarkerSlot& s0 = gTable[0].slot[kStartEntityMarker];
    // On a curve the parameter is found again from the marker's position in the operation CS; for
    // other entities the one stored in the shape is used.
    const double t = s0.entity.type == kGeoCurve ? NearestParamOnGeo(s0.entity, s0.position, OpCS(), false)
                                                : r.markStartParam;
    SetStartMarker(0, s0.position, t, s0.entity, fresh);
  }
  if (IsGeoWindowRendering() || !single) {
    CloseOffsetDialogs();
    return;
  }
  RedrawUtilMarkers();
}

void HideUtilMarkers(bool erase) {
  if (gTable.empty()) return;
  UtilMarkerEntry& e = gTable[0];
  // ShowUtilMarkers switches the four chain slots together, so the start-entity slot can speak for
  // them all; markers already hidden cause no refresh.
  if (!e.slot[kStartEntityMarker].shown) return;
  if (erase) RefreshGeoWindow(true, nullptr);
  for (int32_t i = 0; i < 4; ++i) e.slot[i].shown = false;
  if (EntryMarkerApplies()) e.slot[kEntryPointMarker].shown = false;
}

// Brings the markers along after their entities have moved: the stored parameters stay as they are
// and the points are evaluated again from them. Each result goes both to the slot and to the shape
// record.
void RecomputeMarkerPositions() {
  trShapeRec r;
  if (gTable.empty() || !GetMarkerShape(r)) return;
  UtilMarkerEntry& e = gTable[0];
  const int16_t cs = OpCS();
  struct Item {
    int32_t slot;
    GeoRef entity;
    double t;
    // Points into the local record r, so the loop updates r and a single PutMarkerShape afterwards
    // stores all the points.
    double* field;
  } items[] = {{kStartEntityMarker, r.firstGeo, r.markStartParam, r.markStartPt},
               {kEndEntityMarker, r.lastGeo, r.markEndParam, r.markEndPt},
               {kStartPointMarker, r.firstGeo, r.startParam, r.startPt},
               {kEndPointMarker, r.lastGeo, r.endParam, r.endPt}};
  for (const Item& it : items) {
    TPt3d p;
    // A deleted entity leaves its marker where it was until the next rebuild.
    if (!IsValidGeo(it.entity) || !EvalGeoPointAt(it.entity, it.t, cs, p)) continue;
    e.slot[it.slot].position = p;
    Put3(it.field, p);
  }
  PutMarkerShape(r);
  RefreshGeoWindow(false, nullptr);
  trShapeRec entry;
  // GetEntryPointShape serves only as a test that the entry point is still valid; the record it
  // fills is not used.
  if (EntryMarkerApplies() && GetEntryPointShape(entry)) PickEntryPointAtChainStart();
}

void TranslateUtilMarkers(const TPt3d& v) {
  trShapeRec r;
  if (!GetMarkerShape(r)) return;
  // The vector is subtracted: a start point at x = 5 with v.x = 2 ends at x = 3. The record must
  // be stored before ShowUtilMarkers, which reloads the slots from it.
  for (double* f : {r.startPt, r.endPt, r.markStartPt, r.markEndPt}) Put3(f, P3(f) - v);
  PutMarkerShape(r);
  ShowUtilMarkers(true);
  UpdateUtilMarkers(true, false);
}

namespace {
int32_t gRedrawCount = 0;
}  // namespace

void RedrawUtilMarkers() {
  if (IsGeoWindowRendering()) return;
  // Counts only redraws that are really requested; calls dropped during rendering leave the
  // counter unchanged.
  ++gRedrawCount;
  RefreshGeoWindow(true, nullptr);
}

int32_t GetUtilMarkerRedrawCount() { return gRedrawCount; }

// ---- Entry point ------------------------------------------------------------------------------
bool IsValidEntryPoint(const GeoRef& ref) {
  if (ref.type != kGeoPoint || !IsValidGeo(ref)) return false;
  trShapeRec r;
  if (!GetMarkerShape(r)) return true;
  auto isEndOf = [&](const GeoRef& e) {
    return GetGeoConnect(e, 1) == ref || GetGeoConnect(e, 2) == ref;
  };
  if (isEndOf(r.firstGeo)) return false;
  if (r.lastGeo != r.firstGeo && isEndOf(r.lastGeo)) return false;
  return true;
}

void PickDefaultEntryPoint() {
  if (gTable.empty()) return;
  UtilMarkerSlot& s = gTable[0].slot[kEntryPointMarker];
  const int16_t cs = OpCS();
  // The lowest-numbered point that is valid and has coordinates in the operation CS wins.
  for (int32_t slot = 1, n = GetPointCount(false); slot <= n; ++slot) {
    const GeoRef p = MakeGeoRef(slot, kGeoPoint);
    if (!IsValidEntryPoint(p)) continue;
    double v[3];
    if (!GetGeoStartInCS(p, cs, v)) continue;
    s.entity = p;
    s.position = P3(v);
    return;
  }
  trShapeRec r;
  if (GetMarkerShape(r)) {
    // With no usable point, the marker stands at the chain's end marker and refers to the last
    // entity. A reference that isn't a point fails IsValidEntryPoint, so the next ShowUtilMarkers
    // tries to pick again.
    s.entity = r.lastGeo;
    s.position = P3(r.markEndPt);
  }
}

void PickEntryPointAtChainStart() {
  trShapeRec r;
  if (gTable.empty() || !GetMarkerShape(r)) return;
  UtilMarkerSlot& s = gTable[0].slot[kEntryPointMarker];
  const int16_t cs = OpCS();
  for (int32_t end = 1; end <= 2; ++end) {
    const GeoRef c = GetGeoConnect(r.firstGeo, end);
    double v[3];
    if (c.type != kGeoPoint || !GetGeoStartInCS(c, cs, v)) continue;
    if (std::fabs(v[0] - r.startPt[0]) <= kMarkerTol && std::fabs(v[1] - r.startPt[1]) <= kMarkerTol &&
        IsValidEntryPoint(c)) {
      s.entity = c;
      s.position = P3(v);
      return;
    }
  }
  PickDefaultEntryPoint();
}

// Describes the entry point as a chain of no length: first and last entity are the point itself,
// and the start, end and marker positions all coincide. On false, out is left untouched.
bool GetEntryPointShape(trShapeRec& out) {
  if (gTable.empty()) return false;
  const GeoRef p = gTable[0].slot[kEntryPointMarker].entity;
  if (!IsValidEntryPoint(p)) return false;
  // The point's record in its own CS, made the operation CS for the moment.
  const uint16_t savedOp = GetCurOpCS();
  const int16_t own = GetGeoCS(p);
  if (own > 0) SetCurOpCS(uint16_t(own));
  double v[3];
  const bool ok = GetGeoStartInCS(p, int16_t(GetCurOpCS()), v);
  // Restored before the result is tested, so a failed lookup can't leave the operation CS
  // switched.
  SetCurOpCS(savedOp);
  if (!ok) return false;
  trShapeRec r = EmptyShapeRec();
  r.firstGeo = r.lastGeo = p;
  std::memcpy(r.startPt, v, sizeof v);
  std::memcpy(r.endPt, v, sizeof v);
  for (uint8_t& b : r.paramsValid) b = 1;
  r.markStartParam = r.startParam;
  r.markEndParam = r.endParam;
  std::memcpy(r.markStartPt, r.startPt, sizeof v);
  std::memcpy(r.markEndPt, r.endPt, sizeof v);
  r.sideCode = 2;
  r.markCode = 2;
  out = r;
  return true;
}

// ---- The process list's undo snapshot ------------------------------------------------------------
void InstallUtilMarkerSnapshotHooks() {
  // The undo code holds the snapshot as an untyped pointer, so each hook must cast to the
  // UtilMarkerState that capture allocates. Swap exchanges live and held state, which lets one
  // snapshot serve both undo and redo. The release hook frees the shape handle first and then the
  // object.
  MarkerSnapshotHooks h;
  h.capture = []() -> void* {
    auto* held = new UtilMarkerState;
    CaptureUtilMarkerState(*held);
    return held;
  };
  h.swap = [](void* held) { SwapUtilMarkerState(*static_cast<UtilMarkerState*>(held)); };
  h.memorySize = [](const void* held) {
    const auto* s = static_cast<const UtilMarkerState*>(held);
    const int32_t shapes = s->shapes ? int32_t(GetHandleSize(s->shapes)) : 0;
    return shapes + int32_t(s->table.size() * sizeof(UtilMarkerEntry));
  };
  h.release = [](void* held) {
    auto* s = static_cast<UtilMarkerState*>(held);
    DisposeUtilMarkerState(*s);
    delete s;
  };
  SetMarkerSnapshotHooks(h);
}
