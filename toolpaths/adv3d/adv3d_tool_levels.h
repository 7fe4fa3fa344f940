#pragma once
// The engine's cutter (request 29) and the Z levels of a Z-level strategy (request 38), both
// answered from the part's own data.
#include <cstdint>
#include <map>
#include <vector>

class CAdv3DInputGeomMgr;

struct Adv3DProfilePoint {
  double diameter;
  double height;
};

// The cutter in the form the engine needs; lengths in document units, the draft in degrees.
struct Adv3DEngineTool {
  int16_t inch;
  int16_t tool;
  int16_t spindleDir;
  double stickOut;
  double cornerRad;
  double tipDiameter;
  double cuttingDiameter;
  double fluteLen;
  double length;
  double shankDiameter;
  double draftAngle;
  std::vector<Adv3DProfilePoint> profile;  // the outline of a tool with a holder shape
};

struct Adv3DToolRequest {  // request 29
  int16_t process;
  Adv3DEngineTool tool;
};

struct Adv3DZLevelsRecord {  // request 38
  int16_t op;                     // the key of the geometry manager
  double zmin;
  double zmax;
  double step;                    // replaced by the answer's step
  double minGap;
  double flatOffset;              // added to each flat height of the part
  double extraDepth;
  std::map<int32_t, double> engineLevels;  // the engine's own levels (mapped values)
  std::vector<double> levels;     // the answer, appended to
};

// Fills the record for the process's tool; false when the tool is too small to machine with
// (a tip below twice the tolerance is refused before any other field is set).
bool FillEngineTool(Adv3DEngineTool& out, int16_t process);
// The same for a tool number.
bool FillEngineToolOf(Adv3DEngineTool& out, int32_t tool);

// The levels of the record from the engine's levels, or the manager's flat heights, merged with
// the steps from zmax down. True when at least two levels result; the list is then appended to
// and the step is the gap of the first two.
bool GetZLevels(CAdv3DInputGeomMgr& mgr, Adv3DZLevelsRecord& r);
