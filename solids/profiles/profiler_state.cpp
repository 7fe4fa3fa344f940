/*
 * Holds the profiler's single state and decides when its paths are computed again. A change of
 * mode marks them stale through InstallProfilerDrawCallback; the next drawing reaches
 * ComputeProfiles through ProfilerDrawCallback and runs the function given to
 * SetProfileComputation, while UpdateProfiles does so at once. The depth is not stored as a number
 * but read back from the plane, a temporary CS, against the current CS. Selections travel as
 * encoded blocks for undo, for the part's record and for the pause during a save, and they are
 * applied after the paths have been computed. InstallProfiler connects all this to the document.
 */
#include "solids/profiles/profiler_state.h"

#include <cmath>

#include "document/opcreate/proc_geo_sources.h"
#include "document/partio/part_document.h"
#include "document/undo/solid_undo_states.h"
#include "geometry/coord_systems.h"
#include "geometry/machine_cs.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"
#include "platform/vecmat.h"
#include "services/alerts.h"
#include "solids/bi/body_interface.h"
#include "solids/profiles/profile_commands.h"
#include "solids/profiles/profile_marker_list.h"
#include "solids/profiles/profiler_paths.h"
#include "solids/profiles/solid_profile_seam.h"
#include "solids/selection/spun_outline.h"
#include "solids/table/solid_records.h"
#include "solids/table/solid_table.h"
#include "solids/windows/body_bag.h"

namespace {

ProfilerDisplayHooks gHooks;
// While this is null, ComputeProfiles still clears the old paths and ends with the state marked up
// to date.
void (*gCompute)() = nullptr;

struct State {
  bool on = false;
  // Kept while the profiler is off, so that switching on again can return to the last mode;
  // whether it is active is told by the on flag alone.
  int32_t mode = 1;
  TempCSRef plane;
  double radius = 1.0;
  // Set by InstallProfilerDrawCallback; cleared by a finished computation, or by a drawing with no
  // part open. While it is set, further requests return at once.
  bool stale = false;
  bool computing = false;
  bool installed = false;
  bool savedOn = false;
  int32_t savedMode = 0;
  std::vector<uint8_t> savedSelections;
  // True from SaveProfilerState until a restore uses the saved values, so one save is restored at
  // most once.
  bool haveSaved = false;
  // The references of the part's record, selected after the next computation.
  std::vector<ProfilerRef> pendingRefs;
  bool pending = false;
};
// Never destroyed: let go at exit, its plane's reference would free a slot in the machine-side
// CS table, which may already be gone by then; the plane dies with the process.
State& gState = *new State;

bool PartOpen() { return gHooks.partOpen && gHooks.partOpen(); }
void Refresh() {
  if (gHooks.refreshGeoWindow) gHooks.refreshGeoWindow();
}
void Redraw() {
  if (gHooks.redrawGeoWindow) gHooks.redrawGeoWindow();
}
void UpdateDepthDialog() {
  // Mode 4 is governed by a radius, so the dialog's single value is the radius there and the
  // plane's depth in the other modes.
  if (gHooks.depthDialogOpen && gHooks.depthDialogOpen() && gHooks.updateDepthDialog)
    gHooks.updateDepthDialog(gState.mode == 4 ? gState.radius : GetProfilerDepth());
}
void CloseDepthDialog() {
  if (gHooks.closeDepthDialog) gHooks.closeDepthDialog();
}

// A lathe part seen in the lathe orientation: the spun view of mode 2 has no depth to set.
bool LatheSpinView() { return gHooks.latheSpinView && gHooks.latheSpinView(); }

int32_t ProfilerDrawCallback() {
  if (!PartOpen()) gState.stale = false;
  else if (gState.stale) ComputeProfiles();
  return 0;
}

}  // namespace

void SetProfilerDisplayHooks(const ProfilerDisplayHooks& hooks) { gHooks = hooks; }
const ProfilerDisplayHooks& GetProfilerDisplayHooks() { return gHooks; }
void SetProfileComputation(void (*compute)()) { gCompute = compute; }

bool ProfilerOn() { return gState.on; }
int32_t ProfilerMode() { return gState.mode; }

void SetProfilerMode(int32_t mode) {
  // Negative values compare as large ones: both are ignored, the button too.
  if (uint32_t(mode) > 4) return;
  // Switching off drops the paths and a selection still waiting for its computation, but leaves
  // the mode, plane and radius in place for the next time.
  if (mode == 0) {
    gState.on = false;
    gState.pending = false;
    gState.pendingRefs.clear();
    SetSpunOutlineAlgorithm(0);
    ClearProfilerPaths();
    Refresh();
    Redraw();
  } else {
    gState.mode = mode;
    gState.on = true;
    // Entering mode 2 puts the plane at depth 0, even if the profiler was already in that mode. A
    // caller that wants another depth has to set it after this call, as ApplySelectionHeader does.
    if (mode == 2) {
      if (LatheSpinView()) CloseDepthDialog();
      SetProfilerDepth(0.0);
    }
    InstallProfilerDrawCallback();
  }
  if (gHooks.setButton) {
    // The picture follows the kept mode and not the argument: switching off from mode 3 still
    // shows picture 31427, with the button's value false. A disabled button shows picture 31300.
    const bool enabled = !gHooks.buttonEnabled || gHooks.buttonEnabled();
    gHooks.setButton(enabled ? kProfilerButtonPictures[gState.mode] : kProfilerButtonPictures[0], mode > 0);
  }
}

// The reference can outlive the temporary CS it names, so it is tested at each use; a dead one
// counts as no plane.
int16_t ProfilerPlaneCS() { return IsTempCSRefLive(gState.plane) ? gState.plane.cs : 0; }

void ReleaseProfilerCS() { gState.plane = TempCSRef{}; }

// The plane's origin is carried into the current CS and its Z is the depth, so the answer changes
// with the current CS. A plane made at -5 reads -8 from a parallel CS whose origin lies 3 higher.
// Having no plane, or a transform that fails, also gives 0, so 0 does not prove that a plane
// exists.
double GetProfilerDepth() {
  const int16_t cs = ProfilerPlaneCS();
  if (cs == 0) return 0.0;
  double p[3] = {0, 0, 0};
  if (!TransformPosCS(p, cs, GetCurCS())) return 0.0;
  return p[2];
}

// Works on a copy of the current CS's matrix, so the CS itself stays put and the plane takes over
// its axes and work piece. The depth is neither clamped to the stock nor followed by a request for
// new profiles; both are left to the callers.
void SetProfilerDepth(double depth) {
  const int16_t cur = GetCurCS();
  trMatrix m = *GetCSMatrix(cur);
  trMatrix t;
  TranslationMatrix(t, TPt3d{0, 0, depth});
  ConcatMatrices(m, t);
  TempCSRef made;
  MakeTempCSRef(made, GetCSWorkpiece(cur), m);
  gState.plane = made;  // the old plane goes with its last holder
  UpdateDepthDialog();
}

// The range stops one tolerance inside the stock, so that a clamped plane does not lie on its top
// or bottom face. A stock from -20 to 0 with a tolerance of 0.001 gives -19.999 to -0.001, and
// SetProfilerDepthClamped turns a depth of 5 into -0.001. Without a stock box it answers false,
// and the depth is then used as given.
bool GetProfilerDepthRange(double* upper, double* lower) {
  const int16_t cur = GetCurCS();
  double bottom = 0, top = 0;
  if (!gHooks.stockZRange || !gHooks.stockZRange(GetCSWorkpiece(cur), cur, &bottom, &top)) return false;
  const double tol = UnitTolerance();
  if (upper) *upper = top - tol;
  if (lower) *lower = bottom + tol;
  return true;
}

void SetProfilerDepthClamped(double depth) {
  if (!PartOpen()) return;
  double upper = 0, lower = 0;
  if (GetProfilerDepthRange(&upper, &lower)) {
    if (depth > upper) depth = upper;
    else if (depth < lower) depth = lower;
  }
  SetProfilerDepth(depth);
}

// Without force, a move within the unit tolerance is ignored and answers false. The profiles are
// not marked stale here; the two callers below ask for that themselves.
bool MoveProfilerDepth(double depth, bool force) {
  if (!PartOpen() || !gState.on) return false;
  if (!force && std::fabs(depth - GetProfilerDepth()) <= UnitTolerance()) return false;
  SetProfilerDepthClamped(depth);
  Refresh();
  Redraw();
  return true;
}

void SetProfilerDepthAndRefresh(double depth) {
  MoveProfilerDepth(depth, true);
  InstallProfilerDrawCallback();
}

// The depth is a length in the part's units and is scaled by hand: 50.8 becomes 2 when changing to
// inches, and 2 becomes 50.8 the other way. Force is needed because a small depth may change by
// less than the tolerance.
void ConvertProfilerDepthUnits(bool nowInches) {
  MoveProfilerDepth(GetProfilerDepth() * (nowInches ? 1 / 25.4 : 25.4), true);
  InstallProfilerDrawCallback();
}

double GetProfilerRadius() { return gState.radius; }
// The sign is dropped, so -12.5 is kept as 12.5. Profiles already computed stay as they are until
// a new computation is asked for.
void SetProfilerRadius(double r) { gState.radius = std::fabs(r); }

// Cheap to call repeatedly: many changes before one drawing cost one computation. The callback is
// added to the window once and then stays there, doing work only while the stale flag is set.
void InstallProfilerDrawCallback() {
  if (gState.stale) return;
  if (!gState.on || !PartOpen()) return;
  gState.stale = true;
  if (!gState.installed && gHooks.addDrawCallback) {
    gHooks.addDrawCallback(&ProfilerDrawCallback);
    gState.installed = true;
  }
}

bool ProfilesUpToDate() { return !gState.stale; }

void ComputeProfiles() {
  // Left stale: tried again at the next drawing.
  if (!gState.on || gState.computing) return;
  if (!gHooks.anyViewShowsProfiles || !gHooks.anyViewShowsProfiles()) return;
  // Blocks a nested call, should the work below lead back here through a drawing. Each way out
  // after this point has to clear it again, or no later computation would run.
  gState.computing = true;
  // No alert or progress window may break into a drawing.
  const int errorsWere = BiErrorSilent(1), progressWas = BiProgressSilent(1);
  ClearProfilerPathsIfActive();
  if (gCompute) gCompute();
  // The references loaded with a part can be matched only now that the paths exist. The flag is
  // cleared first, so the selection is applied once and later computations do not bring it back.
  if (gState.pending) {
    gState.pending = false;
    ApplyProfilerSelection(gState.pendingRefs);
    gState.pendingRefs.clear();
  }
  gState.computing = false;
  gState.stale = false;
  BiProgressSilent(progressWas);
  BiErrorSilent(errorsWere);
}

// Computes whether or not the profiles are stale, for callers that need the paths straight away;
// the guards of ComputeProfiles still apply.
void UpdateProfiles() {
  ComputeProfiles();
  Refresh();
  Redraw();
}

std::vector<std::string> ProfilerModeMenuTexts() {
  // The string table holds each mode's text as the first entry of its list; a table without
  // one gives the program's own wording.
  struct Entry {
    int32_t id;
    const char* fallback;
  };
  // The order is that of the modes: ShowProfilerModeMenu takes menu item k as mode k, so moving an
  // entry would select the wrong mode.
  static constexpr Entry kEntries[4] = {
      {50, "Slice Plane"}, {49, "Slice Spun Body"}, {48, "Slice Silhouette"}, {45, "Slice Cylinder"}};
  std::vector<std::string> items;
  for (const Entry& e : kEntries) {
    const std::vector<std::string> list = LoadStringList(e.id, true);
    items.push_back(list.empty() ? std::string(e.fallback) : list.front());
  }
  return items;
}

void ShowProfilerModeMenu(bool state) {
  if (!PartOpen()) return;
  int16_t top = 0, bottom = 0, v = 0;
  if (gHooks.buttonSpan) gHooks.buttonSpan(&top, &bottom, &v);
  // The upper three quarters of the button switch on and off with a quick click, and the rest
  // opens the menu. For a button from 100 to 140 the limit is 100 + 40 * 3 / 4 = 130, so 129
  // switches and 130 opens the menu.
  const bool upper = v < top + (bottom - top) * 3 / 4;
  if (upper && gHooks.releasedInDoubleClickTime && gHooks.releasedInDoubleClickTime()) {
    if (state) {
      // Setting the depth just read makes a plane at depth 0 if there was none, and brings one
      // outside the stock back into range, before the profiler starts to use it.
      SetProfilerDepthClamped(GetProfilerDepth());
      SetProfilerMode(gState.mode);
    } else {
      SetProfilerMode(0);
      CloseDepthDialog();
    }
    return;
  }
  if (!gHooks.popUpMenu) return;
  const int32_t k = gHooks.popUpMenu(1023, ProfilerModeMenuTexts(), gState.mode);
  if (k < 1 || k > 4) return;
  gState.mode = k;
  SetProfilerDepthClamped(GetProfilerDepth());
  SetProfilerMode(k);
}

// Has to run after the switch, as both the stored depth and the new plane are taken from the CS
// that is current by then.
void ProfilerFollowCurrentCS() {
  SetProfilerDepthClamped(GetCSProfileDepth(GetCurCS()));
  InstallProfilerDrawCallback();
}

void SaveProfilerState() {
  gState.savedOn = gState.on;
  gState.savedMode = gState.mode;
  gState.savedSelections.clear();
  gState.haveSaved = true;
  // The block has to be written before the mode is set to 0 below, since that clears the paths and
  // resets the spun-outline algorithm the block records. A block no longer than its header names
  // no path and is not kept.
  if (gState.on && ProfilerSelectionSize() > kProfilerSelectionHeaderSize)
    gState.savedSelections = WriteProfilerSelection();
  SetProfilerMode(0);
}

void RestoreProfilerState() {
  // A save made while the profiler was off is not restored, so it stays off.
  if (!gState.haveSaved || !gState.savedOn) return;
  gState.haveSaved = false;
  gState.on = true;
  gState.mode = gState.savedMode;
  SetProfilerDepthClamped(GetProfilerDepth());
  SetProfilerMode(gState.mode);
  // Without saved selections the paths come back unselected at the next drawing.
  if (!gState.savedSelections.empty())
    ReadProfilerSelection(gState.savedSelections.data(), gState.savedSelections.size());
  gState.savedSelections.clear();
}

// The state word holds the algorithm mark in its low byte and the mode in the next: mode 4 with
// algorithm 0 gives 2 + 4 * 256 = 1026.
std::vector<uint8_t> WriteProfilerSelection() {
  ProfilerSelectionHeader h;
  h.state = uint32_t(GetSpunOutlineAlgorithm() == 0 ? 2 : 1) | uint32_t(uint8_t(gState.mode)) << 8;
  h.cs = GetCurCS();
  h.depth = gState.mode == 4 ? gState.radius : GetProfilerDepth();
  return EncodeProfilerSelection(h);
}

// The spun-outline algorithm, CS, mode and depth or radius a selection block was written with.
static void ApplySelectionHeader(const ProfilerSelectionHeader& h) {
  // Any non-zero algorithm was written as 1 and comes back as 3. This is set even when the block's
  // CS is no longer valid, whereas mode and depth are then left as they were.
  SetSpunOutlineAlgorithm((h.state & 0xFF) == 1 ? 3 : 0);
  if (h.cs != 0 && IsValidCS(h.cs)) {
    if (GetCurCS() != h.cs) SetCurCS(h.cs, true);
    int32_t mode = int32_t((h.state >> 8) & 0xFF);
    if (mode == 0) mode = LatheSpinView() ? 2 : 1;
    // The mode comes before the depth, because entering mode 2 would put the plane back at 0. The
    // CS comes before both, because the depth is measured in it.
    SetProfilerMode(mode);
    if (ProfilerMode() == 4) SetProfilerRadius(h.depth);
    else SetProfilerDepth(h.depth);
  }
}

// The order matters: CS, mode and depth decide which paths arise, bagged solids have to be back
// before the computation, and the references can be matched only after it. Missing or unreadable
// data switches the profiler off.
void ReadProfilerSelection(const uint8_t* data, size_t length) {
  ProfilerSelectionHeader h;
  std::vector<ProfilerRef> refs;
  if (!data || !DecodeProfilerSelection(data, length, &h, &refs)) {
    if (gState.on) SetProfilerMode(0);
    return;
  }
  if (gHooks.showSolids) gHooks.showSolids();
  ApplySelectionHeader(h);
  // A selected path of a solid put in the body bag since brings its solid back, so that the
  // selection finds its paths again.
  bool restored = false;
  for (const ProfilerRef& r : refs) {
    const SolidRec* rec = GetSolidRecPtr(r.solid);
    if (!rec || !rec->stashed) continue;
    if (const int16_t row = FindBaggedSolid(r.solid); row > 0) {
      RestoreBagRow(row);
      restored = true;
    }
  }
  if (restored) UpdateAfterUnbag(false, false);
  UpdateProfiles();
  ApplyProfilerSelection(refs);
}

void StoreProfilerSelectionRecord() {
  if (gState.on && ProfilerSelectionSize() > kProfilerSelectionHeaderSize)
    SetPartCustomData(kProfilerSelectionRecord, WriteProfilerSelection());
  else
    RemovePartCustomData(kProfilerSelectionRecord);
}

// Unlike ReadProfilerSelection, this computes nothing itself and leaves the profiler as it is when
// the record is absent or unreadable. It does nothing while the profiler is off.
bool LoadProfilerSelectionRecord() {
  std::vector<uint8_t> block;
  if (!gState.on || !GetPartCustomData(kProfilerSelectionRecord, block)) return false;
  ProfilerSelectionHeader h;
  std::vector<ProfilerRef> refs;
  // A record that is no block has been logged; it selects nothing.
  if (!DecodeProfilerSelection(block.data(), block.size(), &h, &refs)) return false;
  ApplySelectionHeader(h);
  // The paths are those of the next computation, at the next drawing.
  gState.pendingRefs = std::move(refs);
  gState.pending = true;
  InstallProfilerDrawCallback();
  return true;
}

int32_t ProfilerApiGetMode(int32_t* mode) {
  if (!PartOpen()) return -1;
  if (!mode) return -2;
  *mode = gState.on ? gState.mode : 0;
  return 0;
}
int32_t ProfilerApiSetMode(uint32_t mode) {
  if (!PartOpen()) return -1;
  if (mode > 4) return -2;
  SetProfilerMode(int32_t(mode));
  return 0;
}
int32_t ProfilerApiGetDepth(double* depth) {
  if (!PartOpen()) return -1;
  if (!depth) return -2;
  if (!gState.on) return -3;
  *depth = GetProfilerDepth();
  return 0;
}
// The depth is taken as given, not clamped to the stock, and the profiles are computed before the
// call returns, so a plug-in can read the new paths next.
int32_t ProfilerApiSetDepth(double depth) {
  if (!PartOpen()) return -1;
  if (!gState.on) return -2;
  SetProfilerDepth(depth);
  UpdateProfiles();
  return 0;
}
int32_t ProfilerApiPathCount(int32_t* count) {
  if (!PartOpen()) return -1;
  if (!count) return -2;
  *count = gState.on ? ProfilerPathCount() : 0;
  return 0;
}

namespace {
// The common answer of the path readers; 0 when path `index` may be read.
int32_t PathReadable(int32_t index, const void* out) {
  // The first failing check gives the code: a null output while the profiler is off answers -2,
  // not -3.
  if (!PartOpen()) return -1;
  if (!out) return -2;
  if (!gState.on) return -3;
  return index < 0 || index >= ProfilerPathCount() ? -4 : 0;
}
}  // namespace

int32_t ProfilerApiGetPath(int32_t index, CPath** path) {
  // Cleared before the checks, so a caller finds null after any failure and never an old handle.
  if (path) *path = nullptr;
  if (const int32_t r = PathReadable(index, path)) return r;
  auto* copy = new CPath;
  CPath& from = GetProfilerPath(index).path;
  // The copied range includes its last element, so an empty path is left out of the copy: its
  // range would run from 0 to -1. A copy that fails is closed and deleted here, as the caller
  // never receives it.
  if (!copy->open(2, -1) || (from.count() > 0 && !from.copy_to(*copy, 0, from.count() - 1))) {
    copy->close();
    delete copy;
    return -2;
  }
  *path = copy;
  return 0;
}
bool GetProfilerCircle(int32_t index, CFeature* out) {
  if (index < 0 || index >= ProfilerPathCount()) return false;
  CPath& path = GetProfilerPath(index).path;
  CFeature f;
  if (path.count() != 1 || !path.get(0, f) || f.type != kFeatCircle) return false;
  const TPt3d a = f.start(), b = f.end();
  // A closed circle: its ends meet (an arc of the outline is not a circle of its own).
  if (std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z) > 1e-9) return false;
  if (out) *out = f;
  return true;
}

bool GetProfilerHole(int32_t index, CFeature* out) {
  // The index counts in the profiler's sorted order, not the list's.
  const std::vector<int32_t> order = ProfilerPathsInSequence();
  if (index < 0 || index >= int32_t(order.size())) return false;
  // With the order {2, 0, 1}, index 0 means path 2 of the list.
  const int32_t path = order[size_t(index)];
  CFeature last;
  if (!IsProfilerPathHole(path) || !IsCircleProfilerPath(path, &last)) return false;
  if (out) *out = last;
  return true;
}

int32_t ProfilerApiGetFeature(bool hole, int32_t index, double centre[3], const CFeature** data) {
  if (!PartOpen()) return -1;
  if (!centre || !data) return -2;
  if (!gState.on) return -3;
  if (index < 0 || index >= ProfilerPathCount()) return -4;
  static CFeature kept;
  // Read into a local first, so that a refused call does not disturb the element handed out by an
  // earlier one.
  CFeature f;
  if (!(hole ? GetProfilerHole(index, &f) : GetProfilerCircle(index, &f))) return -5;
  kept = f;
  const FeatCircle& c = kept.u.std_feat.feat_type.acircle;
  for (int i = 0; i < 3; ++i) centre[i] = c.centre[i];
  *data = &kept;
  return 0;
}

int32_t ProfilerApiPathOuter(int32_t index, int32_t* outer) {
  if (const int32_t r = PathReadable(index, outer)) return r;
  *outer = IsProfilerPathOuter(index) ? 1 : 0;
  return 0;
}
int32_t ProfilerApiPathSelected(int32_t index, int32_t* selected) {
  if (const int32_t r = PathReadable(index, selected)) return r;
  *selected = IsProfilerPathSelected(index) ? 1 : 0;
  return 0;
}
int32_t ProfilerApiSetPathSelected(int32_t index, int32_t flag) {
  if (!PartOpen()) return -1;
  if (!gState.on) return -2;
  const int32_t n = ProfilerPathCount();
  // Only indexes past the end are refused; a negative one stands for the whole list and also
  // passes when the list is empty.
  if (index >= n) return -3;
  if (index >= 0) {
    SetProfilerPathSelected(index, flag != 0);
  } else if (flag != 0) {
    // Every path picked, each with a marker set of its own in path order.
    ClearMarkerSets(true);
    for (int32_t i = 0; i < n; ++i) {
      SetProfilerPathSelected(i, true);
      // The test keeps a path from getting a second set if it already has one.
      if (FindMarkerSet(int16_t(i)) < 0) AppendMarkerSet(int16_t(i), false);
    }
  } else {
    UnselectAllProfilerPaths();
  }
  Redraw();
  return 0;
}

void InstallProfiler() {
  // The shared hook tables are read, changed and written back, so that entries filled in by others
  // survive; writing a fresh table would empty them.
  CSServiceHooks cs = GetCSServiceHooks();
  cs.setProfileDepthClamped = &SetProfilerDepthClamped;
  cs.installProfilerDrawCallback = &InstallProfilerDrawCallback;
  cs.releaseProfileCSHolder = &ReleaseProfilerCS;
  cs.resetProfileDepth = [] { SetProfilerDepthAndRefresh(0); };
  SetCSServiceHooks(cs);
  SolidProfileHooks sp = GetSolidProfileHooks();
  sp.profilerActive = &ProfilerOn;
  sp.profilerMode = &ProfilerMode;
  sp.profilerCS = [] { return ProfilerPlaneCS() ? ProfilerPlaneCS() : GetCurCS(); };
  SetSolidProfileHooks(sp);
  ProcGeoSourceHooks pg = GetProcGeoSourceHooks();
  pg.profilerCS = sp.profilerCS;
  SetProcGeoSourceHooks(pg);
  ProfilerPathHooks ph;
  ph.active = &ProfilerOn;
  ph.faceIdOfTag = [](int32_t tag) -> uint64_t {
    return tag > 0 ? uint64_t(CBiEntity(UBiEntity(tag)).id()) : 0;
  };
  SetProfilerPathHooks(ph);
  InstallProfilerPathHooks();
  SolidUndoHooks u = GetSolidUndoHooks();
  u.isProfilerActive = &ProfilerOn;
  u.saveProfileSelections = [](std::vector<uint8_t>& out) {
    out.clear();
    if (gState.on) out = WriteProfilerSelection();
  };
  // An empty snapshot was taken while the profiler was off. It is passed on as null, which makes
  // ReadProfilerSelection switch the profiler off again.
  u.restoreProfileSelections = [](const std::vector<uint8_t>& in) {
    ReadProfilerSelection(in.empty() ? nullptr : in.data(), in.size());
  };
  SetSolidUndoHooks(u);
  // The silhouette mode is put aside while the part is written, and comes back after it.
  RegisterPartFlowStep("StoreProfilerSelection", [] {
    // The record is written first: SaveProfilerState turns the profiler off, and
    // StoreProfilerSelectionRecord would then remove the record instead of writing it.
    StoreProfilerSelectionRecord();
    if (gState.mode == 3) SaveProfilerState();
    return true;
  });
  RegisterPartFlowStep("RestoreProfilerSelection", [] {
    if (gState.savedMode == 3) RestoreProfilerState();
    return true;
  });
  // Closing the part drops the plane and the paths; the mode, the on flag and the radius stay.
  RegisterPartFlowStep("LoadProfilerSelection", [] {
    LoadProfilerSelectionRecord();
    return true;
  });
  RegisterPartFlowStep("StopProfiler", [] {
    // References still waiting belong to the part being closed and must not be applied to the
    // paths of the next one.
    gState.pending = false;
    gState.pendingRefs.clear();
    ReleaseProfilerCS();
    ClearProfilerPaths();
    return true;
  });
  // The markers carry the path block into the process's record and the undo snapshot.
  InstallProfileMarkers();
  InstallProfilerCommands();
}

// The display hooks and the computation lie outside State and stay set.
void ResetProfilerState() { gState = State{}; }
