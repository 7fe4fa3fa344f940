#pragma once
// The bodies of the internal interface's tool geometry functions, apart from their C names: the
// program's own headers declare some of those names for the program's callers, so the C
// forwarders (tool_geometry_exports.cpp) and these bodies live in separate files.
#include <cstdint>

namespace qvi::tools {

int32_t CSConvertMatrix(int32_t tool, int32_t fromKind, int32_t toKind, int32_t side,
                        double out[12]);
int32_t LatheRotMatrix(int32_t tool, int32_t fromOrient, int32_t toOrient, int32_t kind,
                       int32_t side, double out[12]);
int32_t CenterToPreset(int32_t tool, int32_t kind, int32_t side, int32_t orient, double out[3]);
int32_t GageCenterToTipCenter(int32_t tool, int32_t kind, int32_t side, int32_t orient,
                              double out[3]);
void StdOrientToCuttingAngleMatrix(int32_t tool, double out[12]);
bool DefToCuttingPlaneMatrix(int32_t tool, int32_t workPiece, double out[12]);
bool SpecialWPToCuttingPlaneMatrix(int32_t tool, int32_t workPiece, double out[12]);
int32_t GroupDialogMatrix(int32_t turretGroup, int32_t position, double out[12]);
int32_t GetDeltaOffset(int32_t tool, double out[3]);
int32_t GetFullOffset(int32_t tool, double out[3]);
int32_t SetDeltaOffset(int32_t tool, const double point[3]);
int32_t SetFullOffset(int32_t tool, const double point[3]);
int32_t BEMTipRadius(double halfWidth, double angleDeg, double height, double* radius);
int32_t CreateTrochoidTool(int32_t tool);
int32_t AddPartNumber(int32_t tool, int32_t partNumber);
int32_t RemovePartNumber(int32_t tool);
void SetPinchTurnPlugin(int32_t on);
int32_t TriggerToolCallback(int32_t row, int32_t argument);
bool TaperedLollipop(int32_t tool, double* record, char* name);
bool HasLiveTool();
int32_t FlowFromTool(int32_t tool, int32_t* flow);
int32_t GroupHolderLocked(int32_t turretGroup, int32_t* locked);
int32_t GroupShankSize(int32_t turretGroup, double* size);
int32_t SetGroupShankSize(int32_t turretGroup, double size);
int32_t ClearHolderPath(int32_t tool);
int32_t ToggleITOffsetPage(int32_t show);
int32_t HolderOrientFromDefault(int32_t tool);
int32_t CheckProfilePath(int32_t tool);
int32_t HolderPathAtZero(int32_t tool, void** out);
int32_t ManageTapTable(int32_t command, double size, double* col1, double* col3, double* col4,
                       double* col0, double* col2);
bool PseudoHolderShown();
// A number 1 to 999 of the tool table that has its tool.
bool IsTableTool(int32_t tool);

}  // namespace qvi::tools
