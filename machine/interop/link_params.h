#pragma once
// How an operation describes itself to the moves between operations: the named custom parameters
// of custom-kind operations (does it move an axis, where does its orientation come from, does it
// drive the spindle, must it be recreated), and the control elements that the link path carries
// at the start of an operation (spindle mode, lathe spindle speed, mill tool speed,
// tool-centre-point mode).
//
// A parameter is used only when it exists with the expected type (4 boolean, 8 double); any
// other reads as false or 0.
#include <cstdint>

class CFeature;
class PathBuffer;

// The link path's CTOOL elements carry the codes ToolRPMCT, LatheRPMCT, SpindleModeCT and
// TCPModeCT of eCToolType (pathdata/elements/feature.h).

// The orientation mask of all three rotary axes (bits 3, 4, 5).
inline constexpr int32_t kRotaryAxesMask = 56;

// A double custom parameter (type 8): false (value 0) when missing or of another type.
bool GetOpDoubleParam(int16_t op, const char* name, double* value);

bool OpMovesAxis(int16_t op);
// The "MovesTool" parameter of a process record.
bool ProcessMovesTool(int16_t process);
bool OpUsesCSOrients(int16_t op);
// mask: bit 3 + i for each orientation value i given; values[i] holds it (degrees). Returns the mask.
int32_t GetOpOrientMask(int32_t* mask, int16_t op, double values[3]);
int32_t GetOpExplicitOrients(int32_t* mask, int16_t op, double values[3]);
bool GetOpRecreateOp(int16_t op, bool* value);
bool OpSetsSpindle(int16_t op);
// Constant surface speed: a lathe utility operation's "UseCSS", a lathe contour or rough
// operation's CSS setting.
bool OpUsesCSS(int16_t op);
// The operation's spindle direction is GetOpSpindleDir (document/op_queries.h).
double GetOpSpindleSpeed(int16_t op);
// Spindle speed for a surface speed at a radius (feet per minute in inch parts, metres per minute
// in metric parts), at most maxRPM when that is positive; 0 at radius 0.
double CSSToRPM(double surfaceSpeed, double radius, double maxRPM);

CFeature& MakeToolRPMFeature(int16_t op, bool withInfo, CFeature& out);
CFeature& MakeLatheRPMFeature(int16_t op, CFeature& out);
CFeature& MakeSpindleModeFeature(int16_t op, CFeature& out);
bool WriteTCPModeFeature(bool on, PathBuffer& buf);

// The spindle elements the link writes for the next operation: for an operation that sets the
// spindle, SpindleMode then LatheRPM for a lathe operation, ToolRPM with the record's speed for
// a mill operation.
void WriteSpindleFeatures(int16_t op, PathBuffer& buf);

// Shared operation kinds of the link steps.
bool IsMillOp(int16_t op);
bool IsLatheOpWithTool(int16_t op);
bool IsMillDrillOp(int16_t op);
