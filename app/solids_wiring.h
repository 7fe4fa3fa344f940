#pragma once
// The solid modeller's start-up and shutdown steps and the initialiser of the graphics
// preferences. Run once before start-up, after the solid table is installed.
void WireSolids();
// The geometry window's side of the profiler's paths: the display CS, the projections, the
// pens and the window's pass for their drawing, and their drawing over every full repaint.
// WireSolids runs it.
void WireProfilerView();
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
