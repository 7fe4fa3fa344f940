/*
 * Answers questions about the profile path list, runs the profiler's menu and turns selected paths
 * into part geometry. Nearly everything works directly on the shared path list and addresses paths
 * by index, so an index holds only as long as the list is unchanged. The menu is filled by one
 * function and its commands are carried out by another, and the two must agree on the command
 * numbers. Windows, menu texts and extensions are reached through hooks, each tested before use,
 * so the code also runs with none installed.
 */
#include "solids/profiles/profile_commands.h"

#include <algorithm>
#include <memory>

#include "document/opcreate/creation_ready.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"
#include "pathdata/togeometry/path_to_geometry.h"
#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "solids/profiles/profile_compute.h"
#include "solids/profiles/profile_marker_list.h"
#include "solids/profiles/profiler_paths.h"
#include "solids/profiles/profiler_state.h"

namespace {
ProfilerCommandHooks g_hooks;
Point g_menuPoint{0, 0};

bool ValidPath(int32_t path) { return path >= 0 && path < ProfilerPathListCount(); }

// The path index is checked before the list is touched and the feature index before the path is
// read, so callers may pass any numbers.
bool Feature(int32_t path, int32_t feature, CFeature& f) {
  if (!ValidPath(path)) return false;
  CPath& p = GetProfilerPath(path).path;
  return feature >= 0 && feature < p.count() && p.get(feature, f);
}

bool SpunView() { return ProfilerMode() == 2 && IsLatheSpinView(); }
}  // namespace

void SetProfilerCommandHooks(const ProfilerCommandHooks& hooks) { g_hooks = hooks; }

bool IsCircleProfilerPath(int32_t path, CFeature* last) {
  if (!ValidPath(path)) return false;
  CPath& p = GetProfilerPath(path).path;
  const int32_t n = p.count();
  if (n < 1 || n > 2) return false;
  CFeature f;
  for (int32_t i = 0; i < n; ++i)
    if (!p.get(i, f) || f.type != kFeatCircle) return false;
  // With two circles f holds the second by now. On a false return *last is left untouched.
  if (last) *last = f;
  return true;
}

bool AnySelectedCircleProfilerPath() {
  if (!ProfilerOn() || SpunView()) return false;
  for (int32_t i = 0; i < ProfilerPathListCount(); ++i)
    if (GetProfilerPath(i).selected && IsCircleProfilerPath(i, nullptr)) return true;
  return false;
}

bool SelectedCircleProfilerPathInOrder(int32_t k, CFeature* out) {
  std::vector<std::pair<uint32_t, int32_t>> order;
  // Sorting the pairs orders by sequence and breaks ties by index: sequences 5, 2, 2 for paths 0,
  // 1, 2 give the order 1, 2, 0, so k = 0 asks about path 1. Unselected paths take places too, so
  // false for one k says nothing about the next.
  for (int32_t i = 0; i < ProfilerPathListCount(); ++i) order.emplace_back(GetProfilerPath(i).sequence, i);
  std::sort(order.begin(), order.end());
  if (k < 0 || k >= int32_t(order.size())) return false;
  const int32_t path = order[size_t(k)].second;
  return GetProfilerPath(path).selected && IsCircleProfilerPath(path, out);
}

bool ProfilerFeaturePoint(int32_t path, int32_t feature, TPt3d* out) {
  CFeature f;
  if (!out || !Feature(path, feature, f)) return false;
  if (f.type == kFeatPoint) {
    *out = f.start();
  } else if (f.type == kFeatCircle) {
    const FeatCircle& c = f.u.std_feat.feat_type.acircle;
    *out = {c.centre[0], c.centre[1], 0};
  } else {
    return false;
  }
  // Replaces the Z of a point's start as well, so both kinds of feature land on the profile depth.
  out->z = GetProfilerDepth();
  return true;
}

bool ProfilerFeatureRadius(int32_t path, int32_t feature, double* out) {
  CFeature f;
  if (!out || !Feature(path, feature, f) || f.type != kFeatCircle) return false;
  *out = f.u.std_feat.feat_type.acircle.radius;
  return true;
}

void FillProfilerContextMenu(ProfilerMenu& menu) {
  const bool any = ProfilerPathListCount() > 0;
  // Only items 3, 5, 6 and 7 are set here; the others keep what the caller put in.
  menu.enabled[5] = any;
  menu.enabled[6] = menu.enabled[7] = any && SelectedProfilerPathCount() > 0;
  menu.enabled[3] = !SpunView();
  if (!IsMarkerListEmpty()) {
    // Command 0 of the separator falls into the default case of ProfilerMenuCommand. Texts 54 and
    // 55 get commands 9 and 10, the two marker cases there.
    menu.appended.push_back({"-", 0});
    for (int16_t item : {int16_t(54), int16_t(55)})
      menu.appended.push_back({g_hooks.menuText ? g_hooks.menuText(item) : std::string(), item == 54 ? 9 : 10});
  }
  // Comes last, so the extensions see the finished menu and can still change it.
  if (g_hooks.extendMenu) g_hooks.extendMenu(menu);
}

void SetProfilerMenuPoint(Point pt) { g_menuPoint = pt; }

void ProfilerMenuCommand(int32_t command) {
  // Extensions are asked first: a number one of them handles never reaches the switch, even if it
  // is one of the built-in commands.
  if (g_hooks.extensionCommand && g_hooks.extensionCommand(command)) return;
  switch (command) {
    case 1:
      if (g_hooks.showWindow) g_hooks.showWindow(114);
      break;
    case 3:
      if (g_hooks.showWindow) g_hooks.showWindow(334);
      break;
    case 5:
      // The old sets go first; otherwise a path already marked would be given a second set.
      ClearMarkerSets(true);
      for (int32_t i = 0; i < ProfilerPathListCount(); ++i) {
        SetProfilerPathSelected(i, true);
        AddMarkerSet(int16_t(i), nullptr, false);
      }
      break;
    case 9:
    case 10:
      PlaceMarkersPair(g_menuPoint, command == 9);
      break;
    default:
      break;
  }
}

void RefreshProfilerMarkers(bool refresh) {
  if (!ProfilerMarkersEnabled()) {
    ClearMarkerSets(true);
    if (refresh && GetMarkerViewHooks().invalidate) GetMarkerViewHooks().invalidate();
    return;
  }
  // Existing markers are kept as they are; sets are rebuilt only from an empty list, so repeated
  // calls add no duplicates.
  if (!IsMarkerListEmpty()) return;
  for (int32_t i = 0; i < ProfilerPathListCount(); ++i)
    if (GetProfilerPath(i).selected) AddMarkerSet(int16_t(i), nullptr, false);
}

void InstallProfilerCommands() {
  // The current hooks are read, one field is changed and the whole is written back, so the other
  // hooks survive.
  CreationReadyHooks h = GetCreationReadyHooks();
  h.profilerFullCircleSelected = &AnySelectedCircleProfilerPath;
  SetCreationReadyHooks(h);
}

int32_t MakeGeometryFromProfilerPaths(double tolerance) {
  (void)tolerance;  // the path approximation is not built: each copy goes as it is
  const bool turned = ProfilerMode() == 4;
  const int16_t from = ProfilerPlaneCS(), to = GetCurCS();
  const double depth = GetProfilerDepth();
  // Ends closer than this share a point, as the machine's resolution would make them.
  const double joint = 2e-4 * UnitTolerance();
  int32_t made = 0;
  for (int32_t i = 0; i < ProfilerPathListCount(); ++i) {
    ProfilerPathRec& rec = GetProfilerPath(i);
    if (!rec.selected || rec.path.count() == 0) continue;
    // The work is done on a temporary copy, so the profile path keeps its own coordinates. The
    // reader points into the copy and is declared after it, so it is destroyed first.
    std::unique_ptr<CPath> copy(NewOpenTempPath());
    if (!copy) continue;
    // Mode 4 keeps the shape in space and re-expresses it in the current CS. Otherwise coordinate
    // 2, the Z, is overwritten: at depth -5 the point (1, 2, 0) becomes (1, 2, -5).
    const bool copied = turned ? rec.path.copy_to_cs(*copy, from, to) : rec.path.copy_set_coord(*copy, 2, depth);
    if (!copied) continue;
    CPathReader reader(copy.get());
    MakeGeoOptions options;
    // Closure is judged with the same tolerance that joins the ends, so the chain is not called
    // closed by one measure and left apart by the other.
    options.closeChain = reader.is_closed(joint) ? 1 : 0;
    options.draw = 1;
    options.jointTol = joint;
    reader.make_geometry(options);
    ++made;
  }
  if (g_hooks.toggleDisplayBarItem5) g_hooks.toggleDisplayBarItem5();
  // Done once after the loop, so several paths cost one redraw; the refresh precedes the redraw.
  const ProfilerDisplayHooks& display = GetProfilerDisplayHooks();
  if (display.refreshGeoWindow) display.refreshGeoWindow();
  if (display.redrawGeoWindow) display.redrawGeoWindow();
  return made;
}
