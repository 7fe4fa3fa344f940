// The C names of the tool geometry functions (bodies in tool_geometry.cpp; the profiles are the
// cut-part renderer's).
#include <cstddef>

#include "display/cutpart/holder_cells.h"
#include "display/cutpart/tool_profile_points.h"
#include "display/playback/render_plugin_calls.h"
#include "plugins/internal/qvi.h"
#include "plugins/internal/qvi_framing.h"
#include "plugins/internal/tool_geometry.h"

// The record handed out is the profile builder's own.
static_assert(sizeof(QviToolProfile) == sizeof(ToolProfileRecord));
static_assert(offsetof(QviToolProfile, tip) == offsetof(ToolProfileRecord, tip));
static_assert(offsetof(QviToolProfile, lathe2) == offsetof(ToolProfileRecord, lathe2));
static_assert(offsetof(QviToolProfile, clipLength) == offsetof(ToolProfileRecord, clipLen));
static_assert(offsetof(QviToolProfile, noTip) == offsetof(ToolProfileRecord, noTip));

// The boring-bar profile handed out is the cut-part renderer's own.
static_assert(sizeof(QviBoringBarEntry) == sizeof(BoringBarProfileEntry));
static_assert(offsetof(QviBoringBarEntry, matrix) == offsetof(BoringBarProfileEntry, matrix));
static_assert(offsetof(QviBoringBarEntry, depth) == offsetof(BoringBarProfileEntry, depth));
static_assert(offsetof(QviBoringBarEntry, centreY) == offsetof(BoringBarProfileEntry, centreY));
static_assert(offsetof(QviBoringBarEntry, pointCount) == offsetof(BoringBarProfileEntry, pointCount));
static_assert(offsetof(QviBoringBarEntry, points) == offsetof(BoringBarProfileEntry, points));
static_assert(sizeof(QviBoringBarProfile) == sizeof(BoringBarProfile));
static_assert(offsetof(QviBoringBarProfile, entries) == offsetof(BoringBarProfile, entries));

namespace {
// The tool-file importer a module registered; one for the program.
QviImportToolProc gImportTool = nullptr;

// An operation number the program can hold, else none.
int16_t OpNumber(int32_t op) { return qvi::IsOperationNumber(op) ? qvi::Narrow(op) : int16_t{0}; }
}  // namespace

extern "C" {

int32_t qvi_GetToolProfilePoints(int32_t tool, int32_t workPiece, int32_t op, double tolerance,
                                 int32_t profileOnly, QviToolProfile** out) {
  return ToolProfilePointsForPlugin(tool, workPiece, OpNumber(op), tolerance, profileOnly,
                                    reinterpret_cast<ToolProfileRecord**>(out));
}
int32_t qvi_DestroyToolProfilePoints(QviToolProfile** record) {
  return DestroyToolProfilePoints(reinterpret_cast<ToolProfileRecord**>(record));
}
double qvi_GetMaxClipToolLen(int32_t tool, int32_t workPiece, int32_t op) {
  return MaxClipToolLenForPlugin(tool, workPiece, OpNumber(op));
}

int32_t qvi_GetToolCSConvertMatrix(int32_t tool, int32_t fromKind, int32_t toKind, int32_t side,
                                   double out[12]) {
  return qvi::tools::CSConvertMatrix(tool, fromKind, toKind, side, out);
}
int32_t qvi_GetLTlRotMatrix(int32_t tool, int32_t fromOrient, int32_t toOrient, int32_t kind,
                            int32_t side, double out[12]) {
  return qvi::tools::LatheRotMatrix(tool, fromOrient, toOrient, kind, side, out);
}
int32_t qvi_GetToolCenterToPreset(int32_t tool, int32_t kind, int32_t side, int32_t orient,
                                  double out[3]) {
  return qvi::tools::CenterToPreset(tool, kind, side, orient, out);
}
int32_t qvi_GetGageCenterToTipCenterVec(int32_t tool, int32_t kind, int32_t side, int32_t orient,
                                        double out[3]) {
  return qvi::tools::GageCenterToTipCenter(tool, kind, side, orient, out);
}
void qvi_GetLTlStdOrientToCuttingAngleMatrix(int32_t tool, double out[12]) {
  qvi::tools::StdOrientToCuttingAngleMatrix(tool, out);
}
bool qvi_GetToolDefToCuttingPlaneMatrix(int32_t tool, int32_t workPiece, double out[12]) {
  return qvi::tools::DefToCuttingPlaneMatrix(tool, workPiece, out);
}
bool qvi_GetSpecialWPToCuttingPlaneMatrix(int32_t tool, int32_t workPiece, double out[12]) {
  return qvi::tools::SpecialWPToCuttingPlaneMatrix(tool, workPiece, out);
}
int32_t qvi_GetToolGroupDlogMatrix(int32_t turretGroup, int32_t position, double out[12]) {
  return qvi::tools::GroupDialogMatrix(turretGroup, position, out);
}

int32_t qvi_GetToolDlgDeltaOffset(int32_t tool, double out[3]) {
  return qvi::tools::GetDeltaOffset(tool, out);
}
int32_t qvi_GetToolDlgFullOffset(int32_t tool, double out[3]) {
  return qvi::tools::GetFullOffset(tool, out);
}
int32_t qvi_SetToolDlgDeltaOffset(int32_t tool, const double point[3]) {
  return qvi::tools::SetDeltaOffset(tool, point);
}
int32_t qvi_SetToolDlgFullOffset(int32_t tool, const double point[3]) {
  return qvi::tools::SetFullOffset(tool, point);
}

int32_t qvi_CalcBEMTipRad(double halfWidth, double angleDeg, double height, double* radius) {
  return qvi::tools::BEMTipRadius(halfWidth, angleDeg, height, radius);
}
int32_t qvi_CreateTrochoidTool(int32_t tool) { return qvi::tools::CreateTrochoidTool(tool); }
int32_t qvi_ImportKVXAddPartNumToTool(int32_t tool, int32_t partNumber) {
  return qvi::tools::AddPartNumber(tool, partNumber);
}
int32_t qvi_ImportKVXRemovePartNumFromTool(int32_t tool) {
  return qvi::tools::RemovePartNumber(tool);
}
int32_t qvi_SetImportToolCB(QviImportToolProc proc) {
  gImportTool = proc;
  return 0;
}
int32_t qv_ImportToolIntermediateFile(const char* path, void* options) {
  // The importer reads its own file format; it needs no open part.
  return gImportTool ? gImportTool(path, options) : -1;
}
void qvi_SetLRoughPinchTurnPlugin(int32_t on) { qvi::tools::SetPinchTurnPlugin(on); }
int32_t qvi_TriggerToolCallback(int32_t row, int32_t argument) {
  return qvi::tools::TriggerToolCallback(row, argument);
}

bool qvi_IsTaperedLollipopTool(int32_t tool, double* record, char* name) {
  return qvi::tools::TaperedLollipop(tool, record, name);
}

bool qvi_HasLiveTool(void) { return qvi::tools::HasLiveTool(); }
int32_t qvi_GetFlowFromTool(int32_t tool, int32_t* flow) {
  return qvi::tools::FlowFromTool(tool, flow);
}
int32_t qvi_GetTGHolderLocked(int32_t turretGroup, int32_t* locked) {
  return qvi::tools::GroupHolderLocked(turretGroup, locked);
}
int32_t qvi_GetTGShankSize(int32_t turretGroup, double* size) {
  return qvi::tools::GroupShankSize(turretGroup, size);
}
int32_t qvi_SetTGShankSize(int32_t turretGroup, double size) {
  return qvi::tools::SetGroupShankSize(turretGroup, size);
}

int32_t qvi_ClearToolHolderPath(int32_t tool) { return qvi::tools::ClearHolderPath(tool); }
int32_t qvi_ToggleToolITOffsetDlg(int32_t show) { return qvi::tools::ToggleITOffsetPage(show); }

int32_t qvi_SetLatheHolderOrientFromDefault(int32_t ignored, int32_t tool) {
  (void)ignored;
  return qvi::tools::HolderOrientFromDefault(tool);
}

int32_t qvi_CheckToolProfilePath(int32_t tool) { return qvi::tools::CheckProfilePath(tool); }
QviBoringBarProfile* qvi_GetBoringBarProfile(int32_t tool, double step) {
  // A number the tool table holds, with its tool: the profile builder asks nothing else first.
  if (!qvi::tools::IsTableTool(tool)) return nullptr;
  return reinterpret_cast<QviBoringBarProfile*>(GetBoringBarProfile(tool, step));
}
void qvi_DestroyLatheToolHolderProfile(QviBoringBarProfile* profile) {
  DisposeBoringBarProfile(reinterpret_cast<BoringBarProfile*>(profile));
}
int32_t qvi_GetLatheToolHolderPathAtZero(int32_t tool, void** out) {
  return qvi::tools::HolderPathAtZero(tool, out);
}
int32_t qvi_ManageTapTable(int32_t command, double size, double* col1, double* col3,
                           double* col4, double* col0, double* col2) {
  return qvi::tools::ManageTapTable(command, size, col1, col3, col4, col0, col2);
}
int32_t qvi_DisplayToolPreviewPseudoHolder(void) {
  return qvi::tools::PseudoHolderShown() ? 1 : 0;
}

}  // extern "C"
