#pragma once
// Drawing a toolpath element in the geometry window as it is written. The window lives in a
// higher layer, which installs the drawing call at start-up; until then nothing is drawn.
class CFeature;
class CLoopReader;

#include <cstdint>

struct PathDrawHooks {
  void (*drawPathFeature)(const CFeature& f, int penMode, int colour) = nullptr;
  // The coordinate system the geometry window draws in, with its flag.
  void (*getDisplayCS)(int16_t& cs, int32_t& flag) = nullptr;
  void (*setDisplayCS)(int16_t cs, int32_t flag) = nullptr;
  // Resets the pen of toolpath drawing.
  void (*resetPathPen)() = nullptr;
  // Draws the elements a reader gives in the geometry window (port drawing begun and ended
  // around them).
  void (*drawPathPreview)(CLoopReader& reader) = nullptr;
};
void SetPathDrawHooks(const PathDrawHooks& hooks);

// Pen mode 0 and colour 0: the pen of the path being written.
void DrawPathFeature(const CFeature& f, int penMode = 0, int colour = 0);

// The elements of the reader; nothing while no window is installed.
void DrawPathPreview(CLoopReader& reader);

// The drawing coordinate system and its flag; CS 0 and flag 0 while no window is installed.
void GetDisplayCS(int16_t& cs, int32_t& flag);
// Sets it (the window recomputes its display matrix); nothing while no window is installed.
void SetDisplayCS(int16_t cs, int32_t flag);
// Nothing while no window is installed.
void ResetPathPen();
// The geometry window's port is made current through the window table (SetPortSlot of
// toolkit/slots/window_slot_ops.h).
