#pragma once
#include "platform/quickdraw.h"
#include "platform/vecmat.h"

// The solid modeller's start-up and shutdown steps and the initialiser of the graphics
// preferences. Run once before start-up, after the solid table is installed.
void WireSolids();
// The geometry window's side of the profiler's paths: the display CS, the projections, the
// pens and the window's pass for their drawing, their drawing over every full repaint, the path
// under a click, its context menu, the mouse of a drag, the line under it and the paths' pick
// search. WireSolids runs it.
void WireProfilerView();
// The point of the line through p along dir (display CS) that lies under the window pixel pt;
// false when the line runs along the line of sight.
bool ProfilerLineUnderPixel(Point pt, const TPt3d& p, const TPt3d& dir, TPt3d* out);
// The pick search of the profiler's paths (kind 2048): every element of an active profiler's
// paths under the pick aperture at the local point, the path as the first owner and the element
// as the second, while the list has room for the kind.
class PickList;
bool ProfilerPathSearch(Point local, PickList& list);
// The profile depth dialog (window 334): the profiler's depth command opens it and the
// profiler's depth changes show in it while it is open. WireSolids runs it.
void WireProfileDepthDialog();
// The edit of a recorded operation and the rebuild of dependent solids: the Solids menu's
// Rebuild (menu 128, item 1), the body bag kept while a rebuild runs, the edit's end at part close
// and at a workgroup undo and its reach into the shell. WireSolids runs it.
void WireSolidHistoryEdit();
// The body bag window (115): its grid, clicks, keys, drawing and the actions palette's button.
// WireSolids runs it.
void WireBodyBagWindow();
// The solid and edge context menus' user-attribute entries: available while the attribute
// manager module is loaded, their requests handed to it. WireSolids runs it.
void WireSolidMenuAttributes();
// The selection the body bag makes (its window and its plug-in): the CAM palette's open state and
// mode colours, the body history and properties windows and the palettes that follow it.
// WireBodyBagWindow runs it.
void WireBagSelection();
