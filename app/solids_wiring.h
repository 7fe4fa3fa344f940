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
