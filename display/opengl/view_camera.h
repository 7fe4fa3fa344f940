#pragma once
// The current view as a camera (eye, target, up) and as a model-view and projection matrix
// pair, and the view set back from a camera. The trackball control exchanges the view as a
// record of zoom, pan and orientation; matrices are 16 doubles in column order.
#include <cstdint>

// The view as the trackball control exchanges it.
struct TrackballViewRecord {
  double zoom = 0;        // pixels per part unit
  double panX = 0;        // window pixels of the view origin
  double panY = 0;
  double orient[3][4] = {};  // rotation in the first three columns, the fourth 0
};

// 108: copies zoom, pan and orientation of the current view into the record. 109: sets them,
// re-classifies the orientation and redraws when the zoom or a pan value moved by more than
// 5e-5. Answers 0, or -1 for an unknown code or a null record.
int32_t ExchangeTrackballView(int32_t code, TrackballViewRecord* record);
// 4 x 4 rows (three rows of the rotation with a fourth of zeros) inverted in place as a rigid
// rotation plus offset; false when the rotation part is singular.
bool InvertCameraRows(double m[4][4]);
// v turned by the rotation part of m (no offset).
void TurnCameraVec(const double m[4][4], const double in[3], double out[3]);

int32_t GetCameraFromView(double eye[3], double target[3], double up[3], double* zoom, double* width,
                          double* height);
void MakeLookAt(double m[16], const double eye[3], const double target[3], const double up[3]);
void MakeOrthoMatrix(double m[16], double left, double right, double bottom, double top, double nearZ,
                     double farZ);
int32_t GetViewAndProjection(double modelView[16], double projection[16]);
int32_t SetViewFromCamera(const double eye[3], const double target[3], const double up[3], double zoom);
