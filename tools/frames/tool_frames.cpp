#include "tools/frames/tool_frames.h"

// Until the machine places tools every frame coincides with the next one: the transforms are
// identities and the vectors between frames are zero.

trMatrix& GetToolFrameTransform(const QVTools::QV_MarskTool*, int32_t, int32_t, int32_t,
                                trMatrix& out) {
  return GetIdentityMatrix(out);
}

trMatrix& GetToolFrameMatrix(const QVTools::QV_MarskTool*, int32_t, int32_t, int32_t, int32_t,
                             int32_t, int32_t, trMatrix& out) {
  return GetIdentityMatrix(out);
}

TPt3d GetLatheToolLengthOffset(const QVTools::QV_LatheTool*) { return TPt3d{}; }
TPt3d GetTipCenterToPresetInCS(const QVTools::QV_MarskTool*, int32_t) { return TPt3d{}; }
TPt3d GetToolPresetVec(const QVTools::QV_LatheTool*, int32_t, int32_t, int32_t) { return TPt3d{}; }
bool HasToolTouchOffPoints(const QVTools::QV_LatheTool*) { return false; }

bool GetToolTouchOffVec(const QVTools::QV_LatheTool*, int32_t, int32_t, int32_t, TPt3d*) {
  return false;
}

trMatrix& GetToolDefToCuttingPlane(const QVTools::QV_MarskTool*, int32_t, trMatrix& out) {
  return GetIdentityMatrix(out);
}

TPt3d GetToolPosOriginInWP(int32_t, int32_t) { return TPt3d{}; }

trMatrix& GetCuttingPlaneToWPMatrix(int32_t, int32_t, trMatrix& out) {
  return GetIdentityMatrix(out);
}

int32_t TransformMillOrientation(int32_t code, const trMatrix&) { return code; }
int32_t TransformLatheOrientation(int32_t code, const trMatrix&) { return code; }
