#pragma once
// Appending motion elements without the degenerate ones: a move whose ends meet is noise in a
// region loop, except for a full circle.
class CFeature;
class CPath;

// Appends only motion elements. When start and end lie within xAccuracy in x and y: within
// 2e-4 xAccuracy a non-arc is dropped and a CIRCLE or ARC THREAD is kept (a full circle);
// otherwise a CIRCLE goes in as a LINE and an ARC THREAD as a THREAD, their ends kept.
void AppendMotionClean(const CFeature& f, CPath& path);
