#pragma once
// One value of the tool at a tool number. Toolpath generators, dialogs, the post and the plug-in
// interface ask these instead of touching tool objects: each reads or writes the tool through
// the store and answers a fixed neutral value when the number has no tool, or a tool of another
// class. Lengths are in part units, angles in degrees. Any 16-bit number may be passed; a number
// outside the table has no tool.
//
// The tool class (GetToolType), the lathe kind index (GetLTlType), the cutting radius
// (GetMTlRad), corner radius, thread pitch, the lathe cut side (GetLTlCutXPlus) and the offset
// numbers are the document's names (document/op_services.h); InstallToolInfoServices gives
// them these answers.
#include <cstdint>
#include <string>

#include "platform/vecmat.h"

namespace QVTools {
class QV_MarskTool;
class QV_MillTool;
class QV_LatheTool;
}  // namespace QVTools

// Fills the document's tool hooks with the answers of this family.
void InstallToolInfoServices();

// ---- Kinds ------------------------------------------------------------------------------------
// The mill kind index: the kind for 0 to 18 and 22, 19 for the form-like kinds 19, 20, 21, 23,
// 24 and 25; -1 without a mill tool.
int32_t GetMTlType(int32_t tool);
// The mill kind of an index (set side): 0 to 19 and 22 map to themselves, anything else -1.
int32_t MillKindOfIndex(int32_t index);
// The lathe kind index: 200-214 give 0-14, 217 gives 16, 215, 216 and 218 give 15; -1 without
// a lathe tool.
int32_t LatheKindIndex(int32_t tool);
// The lathe kind of an index: 0-15 give 200-215, 16 gives 217, anything else 999.
int32_t LatheKindOfIndex(int32_t index);
int32_t GetMTlTypeChecked(int32_t tool);  // the mill kind, 999 without a mill tool
int32_t GetLTlTypeChecked(int32_t tool);  // the lathe kind, 999 without a lathe tool
// False for the form tools (19, 20, 215, 216) and for no tool.
bool IsDimensionedTool(const QVTools::QV_MarskTool* tool);
bool IsDimensionedToolNum(int32_t tool);
// True for a lathe form tool, a number without a tool and a mill tool of kind index 19.
bool UsesProfileShape(int32_t tool);

// ---- Identity and placement -------------------------------------------------------------------
int32_t GetToolMaterial(int32_t tool);      // 0 when not in use
// The length offset number; 0 below 1. A tool that uses its id and has none (-1) first takes
// its number as id.
int32_t GetToolLenOffsetNum(int32_t tool);
int32_t GetToolID(int32_t tool);            // an unset id (-1) is first set to the tool number
bool IsToolATC(int32_t tool);               // whether the tool uses its id
int32_t GetToolTGPos(int32_t tool);         // 0 when not in use
// 1 when the tool's mounting had to be turned by more than about 2 degrees onto the turning
// plane of the work pieces its turret reaches (the turning-plane flag of its frames).
int32_t ToolPlaneFit(int32_t tool);
int32_t GetToolCRCNum(int32_t tool);        // key 114's cutter compensation number
double GetToolHolderID(int32_t tool);       // -1 when not in use
double GetMTlHolderID(int32_t tool);        // -1 without a mill tool
int32_t GetToolAttIndex(int32_t tool);      // -1 when not in use
void SetToolAttIndex(int32_t tool, int32_t index);
// The custom holder offset (tool units) of a tool whose holder counts, else 0.
double GetToolHolderOffset(const QVTools::QV_MarskTool* tool);
void SetToolHolderOffset(int32_t tool, double x);
// Whether the tool uses a sub-position its turret position allows; the value when it does.
bool ToolUsesSubPos(int32_t tool);
double GetToolSubPos(int32_t tool);
bool ToolPosInTGRange(int32_t tool);
bool ToolPosOnPositiveSide(int32_t tool, int32_t wp);
bool TGHasXYAxis(int32_t tg);
bool TGReachesXYAxis(int32_t tg);
bool ToolReachesXYAxis(int32_t tool);
bool ToolHasDeflectOffset(int32_t tool);
int32_t GetToolDeflectOffset(int32_t tool);
// The names the dialog modules' callbacks ask by: whether the tool uses sub-positions; whether a
// groove tool's deflection offset option is on, and its deflection offset number (0 otherwise).
inline bool UsesSubPositions(int32_t tool) { return ToolUsesSubPos(tool); }
bool GetDeflectionOffset(int32_t tool, int32_t* number);
// The tool at the first number 1-999 of status 2 that passes test; with combine, the fold of
// combine(number, result) over every such number starting from 0. 0 when none.
int32_t FindToolBy(bool (*test)(int32_t tool), int32_t (*combine)(int32_t tool, int32_t acc));

// ---- Mill values (part units) -----------------------------------------------------------------
int32_t GetMTlSpindleDir(int32_t tool);
double GetMTlLen(int32_t tool);
double GetMTlFluteLen(int32_t tool);      // a center drill answers its pilot length
double GetMTlShankRad(int32_t tool);
double GetMTlDraftAngle(int32_t tool);
double GetMTlTipAngle(int32_t tool);      // drills their tip angle, other mill tools 180, else 0
double GetMTlTipRad(int32_t tool);
// The lead (tip) length; boring and back boring bars answer their own non-cutting length, which
// their lead tip sets. 0 without a mill tool.
double GetMTlLeadTip(int32_t tool);
// Twice the non-cutting width of the tool's non-cutting options; 0 when it has none.
double GetMTlNonCuttingWidth(int32_t tool);
// The material code of a mill tool (GetToolMaterial); 0 without one.
int32_t GetMTlMaterial(int32_t tool);
// Radius of the cutting part at height z above the tip; 0 without a mill tool.
double GetMTlRadAtVal(int32_t tool, double z);
// Diameter, length, shank, flute and neck lengths of a lollipop with a tapered shank (tool units).
bool GetLollipopDims(int32_t tool, double dims[8], std::string* text);
// The tool's comment for the post; empty without a tool.
std::string GetToolDescription(int32_t tool);

// ---- Lathe values -----------------------------------------------------------------------------
double GetLTlSize(int32_t tool);
double GetLTlTipRad(int32_t tool);
double GetLTlTipWidth(int32_t tool);
int32_t GetLTlHolderType(int32_t tool);   // 2 without a lathe tool
// 1 when turning on the negative side is not allowed or there is no lathe tool, else the tool's
// own side.
bool LatheCutsXPlus(int32_t tool);
// The lathe tool's B angle in degrees; 0 without a lathe tool.
double GetToolBAngle(int32_t tool);
bool LatheZReversed(const QVTools::QV_LatheTool* tool);
bool IsLatheToolFlipped(int32_t tool);
// The render's name for the same test: the tool's frame turns Z over (Z-Z below -0.99999974)
// and its face-up state disagree.
inline bool ToolFlipsAgainstFaceUp(int32_t tool) { return IsLatheToolFlipped(tool); }
// The insert thickness of a lathe tool (part units); 0 without a lathe tool.
double GetLTlThickness(int32_t tool);
// Sets the face-up flag so that IsLatheToolFlipped then answers `flipped`.
void SetLatheToolFlipped(int32_t tool, bool flipped);
int32_t GetToolDirection(int32_t tool, int32_t wp, bool flag);

// ---- Orientation codes ------------------------------------------------------------------------
int32_t FlipLatheOrient(int32_t code);
int32_t GetMTlOrientCode(int32_t tool);
void SetMTlOrientCode(int32_t tool, int32_t code);
int32_t GetLTlOrientCode(int32_t tool);
void SetLTlOrientCode(int32_t tool, int32_t code);
// The stored orientation, reset to 6 with an alert when it is above 7; 6 without a lathe tool.
int32_t ValidateLatheOrient(int32_t tool);

// ---- Preset point -----------------------------------------------------------------------------
TPt3d ToolRefOffset(const QVTools::QV_MarskTool* tool);
TPt3d PresetFromTip(const QVTools::QV_MarskTool* tool, const TPt3d& p);
TPt3d TipFromPreset(const QVTools::QV_MarskTool* tool, const TPt3d& p);
TPt3d GetToolPresetFull(const QVTools::QV_MarskTool* tool);
void SetToolPresetFull(QVTools::QV_MarskTool* tool, const TPt3d& p);
TPt3d GetToolTipOffset(const QVTools::QV_MarskTool* tool);
// The tool's offset vector in machine terms, in part units: its stored preset point (the preset
// itself when it is the full length, otherwise the gauge point the tool keeps in its place),
// turned from the tool-position frame into the turret group's frame. False, with `out`
// unchanged, for a number that is no tool in use.
bool GetToolOffsetVector(int32_t tool, TPt3d& out);
// The preset point shown by keys 112, 208 and 240, in the tool-definition frame (tool units).
TPt3d GetToolPresetShown(int32_t tool);
void SetToolPresetShown(int32_t tool, const TPt3d& p);

// ---- Intermediate tooling ---------------------------------------------------------------------
// The intermediate-tooling CS name (UTF-8, at most 255 bytes); asks "cbGetITPosNameByIndex"
// when the tool has none and keeps the answer on the tool.
std::string GetITCSNameText(int32_t tool);
bool GetITTransform(const QVTools::QV_MarskTool* tool, trMatrix& m);

// ---- The current tool's shape, for the tool cursor --------------------------------------------
struct CurToolShapeCache {
  bool valid = false;
  double radius = 0;
  double flat = 0;
  bool bullNose = false;
};
CurToolShapeCache& CurToolShape();
