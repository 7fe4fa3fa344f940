#pragma once
// A tool's 2-D profile handed to plug-ins as paths: for a mill tool the non-cutting tip, the
// non-cutting shank and the cutting part between them, from the tool's silhouette clipped to the
// length its stock can reach, with a back bore's head outline; for a lathe tool its insert
// outline, and the outline trimmed to one convex piece. The caller owns the record and returns it
// through DestroyToolProfilePoints.
#include <cstdint>

class CPath;

struct ToolProfileRecord {
  CPath* tip = nullptr;       // temporary paths, or null
  CPath* shank = nullptr;
  CPath* profile = nullptr;
  CPath* backBore = nullptr;
  CPath* lathe2 = nullptr;    // the second lathe profile
  double clipLen = 0;         // mill tools
  uint8_t noTip = 0;          // the mill profile has no separate tip part
  uint8_t unused[7] = {};
};
static_assert(sizeof(ToolProfileRecord) == 56);

// -1 for a null out pointer (nothing else done); *out is set to null first. A tolerance of 0 or
// less is 10 part tolerances. The view scale is the screen's resolution while the profile is
// made, and is restored. -1 (nothing handed out) when a lathe tool's shape cannot be built; 0.
int32_t ToolProfilePointsForPlugin(int32_t tool, int32_t workPiece, int16_t op, double tolerance,
                                   int32_t profileOnly, ToolProfileRecord** out);
// -1 for a null pointer or record; otherwise frees the paths and the record, nulls *rec; 0.
int32_t DestroyToolProfilePoints(ToolProfileRecord** rec);
