#pragma once
// Commands and queries on the profile path list as a whole: the circle and point queries of the
// hole and drilling pickers, the profiler's context menu with its commands and the refresh of
// the profile markers after a window change. Windows the commands open (the solid list, 114,
// and the depth dialog, 334) and the extensions that add menu entries are reached through
// ProfilerCommandHooks; an empty hook opens nothing and adds nothing.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/quickdraw.h"

class CFeature;
struct TPt3d;

// A path of one or two features, all CIRCLE; *last the last of them.
bool IsCircleProfilerPath(int32_t path, CFeature* last);
// The profiler on, not the spun view of mode 2, and a selected path a circle path.
bool AnySelectedCircleProfilerPath();
// The k-th path in selection order is selected and a circle path.
bool SelectedCircleProfilerPathInOrder(int32_t k, CFeature* out);
// A POINT's start or a CIRCLE's centre, Z the profile depth; false for other kinds or indexes
// outside the list.
bool ProfilerFeaturePoint(int32_t path, int32_t feature, TPt3d* out);
bool ProfilerFeatureRadius(int32_t path, int32_t feature, double* out);

// Menu 9 of the profiler.
struct ProfilerMenuEntry {
  std::string text;
  int32_t command = 0;
};
struct ProfilerMenu {
  bool enabled[8] = {};  // items 1 to 7 (index 0 unused)
  std::vector<ProfilerMenuEntry> appended;
};
struct ProfilerCommandHooks {
  // Window 114 (the solid list) and 334 (the depth dialog): brought to the front when open,
  // otherwise opened.
  void (*showWindow)(int16_t window) = nullptr;
  // The registered extensions: entries added to the menu; a command one of them handles.
  void (*extendMenu)(ProfilerMenu& menu) = nullptr;
  bool (*extensionCommand)(int32_t command) = nullptr;
  // Items 54 and 55 of the geometry context menu's string list.
  std::string (*menuText)(int16_t index) = nullptr;
  // Item 5 of the display-options toolbar (the geometry shown) flipped, after geometry was made
  // from the profiler's paths.
  void (*toggleDisplayBarItem5)() = nullptr;
};
void SetProfilerCommandHooks(const ProfilerCommandHooks& hooks);

void FillProfilerContextMenu(ProfilerMenu& menu);
// The point of the context-menu click the marker commands place their markers at.
void SetProfilerMenuPoint(Point pt);
void ProfilerMenuCommand(int32_t command);
// After a window became active or something was deleted.
void RefreshProfilerMarkers(bool refresh);
// Part geometry of every selected path: a copy of the path, in mode 4 turned from the
// profiler's CS into the current CS, otherwise with every Z at the profile depth, read into
// geometry of the current workgroup (closed paths joined round). A positive tolerance would
// approximate the copy first; the path approximation is not built, so the copy goes as it is.
// Then item 5 of the display-options toolbar is flipped and the geometry window refreshed and
// redrawn. The number of paths made into geometry.
int32_t MakeGeometryFromProfilerPaths(double tolerance);
// Fills the readiness test's full-circle question.
void InstallProfilerCommands();
