/*
 * Converts between the current view's zoom, pan and orientation and a camera with its GL matrices.
 * Both directions go through ExchangeTrackballView: GetCameraFromView reads a record with code
 * 108, and SetViewFromCamera writes one with 109. GetViewAndProjection starts from
 * GetCameraFromView and passes the result to MakeLookAt and MakeOrthoMatrix. Orientations are
 * arrays indexed by row and column, while the GL matrices are flat and in column order, so values
 * are rearranged between the two.
 */
#include "display/opengl/view_camera.h"

#include "display/geowindow/geo_ports.h"
#include "display/geowindow/geo_repaint.h"
#include "display/view/view_matrices.h"
#include "platform/vecmat.h"
#include "platform/windows.h"

#include <algorithm>
#include <cmath>

namespace {

// The geometry window's size: the right and bottom of its port rectangle.
bool WindowSize(double* w, double* h) {
  // Without a window the outputs are left alone, so the 2 by 2 size the callers preset stays in
  // force.
  if (!GetGeoWindow()) return false;
  const Rect r = GetGeoPortRect();
  *w = r.right;
  *h = r.bottom;
  return true;
}

void Normalise(double v[3]) {
  const double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  // A vector of practically no length becomes zero instead of being divided by its length.
  // MakeLookAt then yields a zero rotation when eye and target coincide.
  if (len < 1e-15) {
    v[0] = v[1] = v[2] = 0;
    return;
  }
  for (int i = 0; i < 3; ++i) v[i] /= len;
}
void Cross(const double a[3], const double b[3], double out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}
double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

}  // namespace

int32_t ExchangeTrackballView(int32_t code, TrackballViewRecord* record) {
  if (!record) return -1;
  ViewRecord& v = CurrentView();
  if (code == 108) {
    record->zoom = v.zoom;
    record->panX = v.panX;
    record->panY = v.panY;
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 4; ++c) record->orient[r][c] = c < 3 ? v.orientation.m[r][c] : 0.0;
    return 0;
  }
  if (code == 109) {
    // The simulation preview is not there to refuse the change.
    const bool moved = std::fabs(record->zoom - v.zoom) > 5e-5 || std::fabs(record->panX - v.panX) > 5e-5 ||
                       std::fabs(record->panY - v.panY) > 5e-5;
    v.zoom = record->zoom;
    v.panX = record->panX;
    v.panY = record->panY;
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) v.orientation.m[r][c] = record->orient[r][c];
      v.orientation.m[r][3] = 0;
    }
    // The new orientation is classified and the cached matrices dropped before the redraw, which
    // would otherwise work from the old view.
    ClassifyMatrix(v.orientation);
    ClearViewMatrixCache();
    if (moved) RefreshGeoWindow(false, nullptr);
    return 0;
  }
  return -1;
}

bool InvertCameraRows(double m[4][4]) {
  double a[3][3];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) a[r][c] = m[r][c];
  const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                     a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                     a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
  if (std::fabs(det) < 1e-300) return false;
  double inv[3][3];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      // Taking the indices in a cycle gives each cofactor its sign without a separate factor, and
      // swapping r and c transposes them. For r 0, c 1 this is (a[2][1] * a[0][2] - a[2][2] *
      // a[0][1]) / det.
      const int r1 = (c + 1) % 3, r2 = (c + 2) % 3, c1 = (r + 1) % 3, c2 = (r + 2) % 3;
      inv[r][c] = (a[r1][c1] * a[r2][c2] - a[r1][c2] * a[r2][c1]) / det;
    }
  double t[3];
  for (int r = 0; r < 3; ++r) t[r] = -(inv[r][0] * m[0][3] + inv[r][1] * m[1][3] + inv[r][2] * m[2][3]);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) m[r][c] = inv[r][c];
    m[r][3] = t[r];
  }
  return true;
}

void TurnCameraVec(const double m[4][4], const double in[3], double out[3]) {
  double o[3];
  // The result is collected in o first, so in and out may be the same array.
  for (int r = 0; r < 3; ++r) o[r] = m[r][0] * in[0] + m[r][1] * in[1] + m[r][2] * in[2];
  for (int r = 0; r < 3; ++r) out[r] = o[r];
}

int32_t GetCameraFromView(double eye[3], double target[3], double up[3], double* zoom, double* width,
                          double* height) {
  TrackballViewRecord v;
  ExchangeTrackballView(108, &v);
  *zoom = v.zoom;
  double w = 2, h = 2;
  if (WindowSize(&w, &h)) {
    w = std::max(w, 1.0);
    h = std::max(h, 1.0);
  }
  // The point of the view plane at the window's centre. With width 800, panX 300 and zoom 2, x is
  // (400 - 300) / 2 = 50; y has the opposite sign because window rows run downwards.
  const double t[3] = {(w / 2 - v.panX) / v.zoom, (v.panY - h / 2) / v.zoom, 0};
  const double offset[3] = {0, 0, w / v.zoom};
  const double u[3] = {0, 1, 0};
  double m[4][4] = {};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) m[r][c] = v.orient[r][c];
  InvertCameraRows(m);
  double off[3];
  TurnCameraVec(m, t, target);
  TurnCameraVec(m, offset, off);
  TurnCameraVec(m, u, up);
  for (int i = 0; i < 3; ++i) eye[i] = target[i] + off[i];
  *width = w / v.zoom;
  *height = h / v.zoom;
  return 0;
}

void MakeLookAt(double m[16], const double eye[3], const double target[3], const double up[3]) {
  double f[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
  Normalise(f);
  double s[3];
  // up need not be square to the line of sight, since u is worked out again from s and f. If it is
  // parallel to it, s and u become zero.
  Cross(f, up, s);
  Normalise(s);
  double u[3];
  Cross(s, f, u);
  const double cols[16] = {s[0], u[0], -f[0], 0, s[1], u[1], -f[1], 0, s[2], u[2], -f[2], 0,
                           -Dot(s, eye), -Dot(u, eye), Dot(f, eye), 1};
  std::copy(cols, cols + 16, m);
}

void MakeOrthoMatrix(double m[16], double left, double right, double bottom, double top, double nearZ,
                     double farZ) {
  std::fill(m, m + 16, 0.0);
  m[0] = 2 / (right - left);
  m[5] = 2 / (top - bottom);
  m[10] = -2 / (farZ - nearZ);
  m[12] = -(right + left) / (right - left);
  m[13] = -(top + bottom) / (top - bottom);
  m[14] = -(farZ + nearZ) / (farZ - nearZ);
  m[15] = 1;
}

int32_t GetViewAndProjection(double modelView[16], double projection[16]) {
  double eye[3], target[3], up[3], zoom, width, height;
  GetCameraFromView(eye, target, up, &zoom, &width, &height);
  MakeLookAt(modelView, eye, target, up);
  double hw = width / 2, hh = height / 2;
  // Beyond a zoom of 200000 the visible extent stops shrinking: a window 800 wide keeps a half
  // width of 0.002.
  if (1 / zoom < 5e-6) {
    double w = 2, h = 2;
    if (WindowSize(&w, &h)) {
      w = std::max(w, 1.0);
      h = std::max(h, 1.0);
    }
    hw = w * 5e-6 / 2;
    hh = h * 5e-6 / 2;
  }
  const double m = std::min(hw, hh);
  // The depth range reaches equally far before and behind the eye, so geometry behind the eye is
  // still drawn.
  MakeOrthoMatrix(projection, -hw, hw, -hh, hh, -10000 * m, 10000 * m);
  return 0;
}

int32_t SetViewFromCamera(const double eye[3], const double target[3], const double up[3], double zoom) {
  double M[16];
  MakeLookAt(M, eye, target, up);
  TrackballViewRecord v;
  v.zoom = zoom;
  double rows[4][4] = {};
  for (int c = 0; c < 3; ++c) {
    rows[0][c] = M[c * 4 + 0];
    rows[1][c] = M[c * 4 + 1];
    rows[2][c] = M[c * 4 + 2];
  }
  double t[3];
  TurnCameraVec(rows, target, t);
  double w = 2, h = 2;
  WindowSize(&w, &h);
  // Undoes the pan step of GetCameraFromView, so the target lands in the window's centre: x 50 at
  // zoom 2 and width 800 gives panX 300. The eye's distance from the target is not kept.
  v.panX = w / 2 - t[0] * zoom;
  v.panY = t[1] * zoom + h / 2;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) v.orient[r][c] = rows[r][c];
  return ExchangeTrackballView(109, &v);
}
