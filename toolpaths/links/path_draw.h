#pragma once
// Drawing a toolpath element in the geometry window as it is written. The window lives in a
// higher layer, which installs the drawing call at start-up; until then nothing is drawn.
class CFeature;

struct PathDrawHooks {
  void (*drawPathFeature)(const CFeature& f, int penMode, int colour) = nullptr;
};
void SetPathDrawHooks(const PathDrawHooks& hooks);

// Pen mode 0 and colour 0: the pen of the path being written.
void DrawPathFeature(const CFeature& f, int penMode = 0, int colour = 0);
