#include "platform/vecmat.h"
#include "platform/vecmat_scale.h"

#include <algorithm>
#include <bit>
#include <numbers>

bool TPt3d::normalize(double newLength, double tol) {
  const double len = length();
  if (!(len > tol)) {  // also catches NaN
    *this = {newLength, 0, 0};
    return false;
  }
  *this *= newLength / len;
  return true;
}

bool TPt3d::ScaleXYToLength(double newLength, double tol) {
  const double len = std::hypot(x, y);
  if (!(len > tol)) {
    *this = {newLength, 0, 0};
    return false;
  }
  x *= newLength / len;
  y *= newLength / len;
  return true;
}

CBox3d& CBox3d::AddPoint(const TPt3d& p) {
  max.x = std::max(max.x, p.x);
  max.y = std::max(max.y, p.y);
  max.z = std::max(max.z, p.z);
  min.x = std::min(min.x, p.x);
  min.y = std::min(min.y, p.y);
  min.z = std::min(min.z, p.z);
  return *this;
}

CBox3d& CBox3d::Extend(const CBox3d& other) {
  if (other.IsEmpty()) return *this;
  AddPoint(other.max);
  return AddPoint(other.min);
}

namespace {

TPt3d Column(const trMatrix& mat, int j) { return {mat.m[0][j], mat.m[1][j], mat.m[2][j]}; }

void SetColumn(trMatrix& mat, int j, const TPt3d& v) {
  mat.m[0][j] = v.x;
  mat.m[1][j] = v.y;
  mat.m[2][j] = v.z;
}

// Magnitude of the linear part, at least 1: the scale the tolerance is relative to.
double LinearMagnitude(const trMatrix& mat) {
  double mag = 1.0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) mag = std::max(mag, std::fabs(mat.m[i][j]));
  return mag;
}

bool AllFinite(const trMatrix& mat) {
  for (const auto& row : mat.m)
    for (double v : row)
      if (!std::isfinite(v)) return false;
  return true;
}

void SetIdentity(trMatrix& mat) { mat = trMatrix{}; }

}  // namespace

TPt3d& TransformPos(TPt3d& p, const trMatrix& mat) {
  const auto& m = mat.m;
  const TPt3d q = p;
  p.x = m[0][0] * q.x + m[0][1] * q.y + m[0][2] * q.z + m[0][3];
  p.y = m[1][0] * q.x + m[1][1] * q.y + m[1][2] * q.z + m[1][3];
  p.z = m[2][0] * q.x + m[2][1] * q.y + m[2][2] * q.z + m[2][3];
  return p;
}

TPt3d& TransformNorm(TPt3d& v, const trMatrix& mat) {
  const auto& m = mat.m;
  const TPt3d q = v;
  v.x = m[0][0] * q.x + m[0][1] * q.y + m[0][2] * q.z;
  v.y = m[1][0] * q.x + m[1][1] * q.y + m[1][2] * q.z;
  v.z = m[2][0] * q.x + m[2][1] * q.y + m[2][2] * q.z;
  return v;
}

TPt3d& TransformPos2d(TPt3d& p, const trMatrix& mat) {
  const auto& m = mat.m;
  const double x = p.x, y = p.y;
  p.x = m[0][0] * x + m[0][1] * y + m[0][3];
  p.y = m[1][0] * x + m[1][1] * y + m[1][3];
  return p;
}

TPt3d& TransformNorm2d(TPt3d& v, const trMatrix& mat) {
  const auto& m = mat.m;
  const double x = v.x, y = v.y;
  v.x = m[0][0] * x + m[0][1] * y;
  v.y = m[1][0] * x + m[1][1] * y;
  return v;
}

CBox3d& TransformBBox(CBox3d& box, const trMatrix& mat) {
  if (box.IsEmpty()) return box;  // the +-3.4e38 corners must not be mapped
  CBox3d out;
  for (int k = 0; k < 8; ++k) {
    TPt3d c{(k & 1) ? box.max.x : box.min.x, (k & 2) ? box.max.y : box.min.y,
            (k & 4) ? box.max.z : box.min.z};
    out.AddPoint(TransformPos(c, mat));
  }
  box = out;
  return box;
}

trMatrix& GetIdentityMatrix(trMatrix& mat) {
  SetIdentity(mat);
  return mat;
}

trMatrix& MatrixFromAxes(trMatrix& mat, const TPt3d& zAxis, const TPt3d* xAxis, const TPt3d* origin) {
  TPt3d z = zAxis;
  if (!z.normalize(1.0, 0.0)) z = {0, 0, 1};

  auto squareTo = [&z](TPt3d v) {
    v -= z * Dot(v, z);
    return v;
  };
  TPt3d x;
  bool haveX = false;
  if (xAxis) {
    const double given = xAxis->length();
    x = squareTo(*xAxis);
    haveX = given > 0 && x.length() > kMatrixTolerance * given;
  }
  if (!haveX) {
    // The world axis least aligned with Z gives the best-conditioned X.
    const double a[3] = {std::fabs(z.x), std::fabs(z.y), std::fabs(z.z)};
    const int k = (a[0] <= a[1] && a[0] <= a[2]) ? 0 : (a[1] <= a[2] ? 1 : 2);
    TPt3d e;
    (k == 0 ? e.x : k == 1 ? e.y : e.z) = 1.0;
    x = squareTo(e);
  }
  x.normalize(1.0, 0.0);
  // A second pass removes what cancellation left of Z when xAxis was nearly parallel to it.
  x = squareTo(x);
  x.normalize(1.0, 0.0);
  const TPt3d y = Cross(z, x);

  SetColumn(mat, 0, x);
  SetColumn(mat, 1, y);
  SetColumn(mat, 2, z);
  SetColumn(mat, 3, origin ? *origin : TPt3d{});
  ClassifyMatrix(mat);
  return mat;
}

trMatrix& ConcatMatrices(trMatrix& a, const trMatrix& b) {
  trMatrix r;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 4; ++j) {
      double v = 0;
      for (int k = 0; k < 3; ++k) v += a.m[i][k] * b.m[k][j];
      r.m[i][j] = v;
    }
    r.m[i][3] += a.m[i][3];
  }
  a = r;
  ClassifyMatrix(a);
  return a;
}

bool InvertMatrixChecked(trMatrix& mat) {
  if (!AllFinite(mat)) return false;
  const auto& m = mat.m;
  // Cofactors of the linear part, laid out as the inverse's columns.
  double c[3][3];
  c[0][0] = m[1][1] * m[2][2] - m[1][2] * m[2][1];
  c[0][1] = m[0][2] * m[2][1] - m[0][1] * m[2][2];
  c[0][2] = m[0][1] * m[1][2] - m[0][2] * m[1][1];
  c[1][0] = m[1][2] * m[2][0] - m[1][0] * m[2][2];
  c[1][1] = m[0][0] * m[2][2] - m[0][2] * m[2][0];
  c[1][2] = m[0][2] * m[1][0] - m[0][0] * m[1][2];
  c[2][0] = m[1][0] * m[2][1] - m[1][1] * m[2][0];
  c[2][1] = m[0][1] * m[2][0] - m[0][0] * m[2][1];
  c[2][2] = m[0][0] * m[1][1] - m[0][1] * m[1][0];
  const double det = m[0][0] * c[0][0] + m[0][1] * c[1][0] + m[0][2] * c[2][0];
  // Singular when the volume spanned by the axes is negligible against their lengths.
  const double volume = Column(mat, 0).length() * Column(mat, 1).length() * Column(mat, 2).length();
  if (!(std::fabs(det) > kMatrixTolerance * volume) || !std::isfinite(1.0 / det)) return false;

  trMatrix r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.m[i][j] = c[i][j] / det;
  for (int i = 0; i < 3; ++i)
    r.m[i][3] = -(r.m[i][0] * m[0][3] + r.m[i][1] * m[1][3] + r.m[i][2] * m[2][3]);
  if (!AllFinite(r)) return false;
  mat = r;
  ClassifyMatrix(mat);
  return true;
}

trMatrix& InvertMatrix(trMatrix& mat) {
  InvertMatrixChecked(mat);
  return mat;
}

trMatrix& TranslationMatrix(trMatrix& mat, const TPt3d& v) {
  SetIdentity(mat);
  SetColumn(mat, 3, v);
  ClassifyMatrix(mat);
  return mat;
}

trMatrix& TranslateMatrix(trMatrix& mat, const TPt3d& v) {
  mat.m[0][3] += v.x;
  mat.m[1][3] += v.y;
  mat.m[2][3] += v.z;
  ClassifyMatrix(mat);
  return mat;
}

trMatrix& RotationMatrix(trMatrix& mat, const TPt3d& axis, double sine, double cosine) {
  SetIdentity(mat);
  TPt3d u = axis;
  if (!u.normalize(1.0, 0.0)) return mat;
  const double s = sine, c = cosine, t = 1.0 - cosine;
  auto& m = mat.m;
  m[0][0] = c + t * u.x * u.x;
  m[0][1] = t * u.x * u.y - s * u.z;
  m[0][2] = t * u.x * u.z + s * u.y;
  m[1][0] = t * u.x * u.y + s * u.z;
  m[1][1] = c + t * u.y * u.y;
  m[1][2] = t * u.y * u.z - s * u.x;
  m[2][0] = t * u.x * u.z - s * u.y;
  m[2][1] = t * u.y * u.z + s * u.x;
  m[2][2] = c + t * u.z * u.z;
  ClassifyMatrix(mat);
  return mat;
}

trMatrix& RotationMatrix(trMatrix& mat, double sine, double cosine) {
  SetIdentity(mat);
  mat.m[0][0] = cosine;
  mat.m[0][1] = -sine;
  mat.m[1][0] = sine;
  mat.m[1][1] = cosine;
  ClassifyMatrix(mat);
  return mat;
}

trMatrix& Rotate2dMatrix(trMatrix& mat, double degrees, const TPt3d& centre) {
  double s, c;
  double r = std::fmod(degrees, 360.0);
  if (r < 0) r += 360.0;
  // Quarter turns exactly, so that they classify as box-preserving and map grid points exactly.
  if (r == 0.0) {
    s = 0, c = 1;
  } else if (r == 90.0) {
    s = 1, c = 0;
  } else if (r == 180.0) {
    s = 0, c = -1;
  } else if (r == 270.0) {
    s = -1, c = 0;
  } else {
    const double rad = degrees * (std::numbers::pi / 180.0);
    s = std::sin(rad);
    c = std::cos(rad);
  }
  RotationMatrix(mat, s, c);
  mat.m[0][3] = centre.x - (c * centre.x - s * centre.y);
  mat.m[1][3] = centre.y - (s * centre.x + c * centre.y);
  ClassifyMatrix(mat);
  return mat;
}

TPt3d& MatrixScale(const trMatrix& mat, TPt3d& scales) {
  scales = {Column(mat, 0).length(), Column(mat, 1).length(), Column(mat, 2).length()};
  return scales;
}

bool MatrixPlanar(const trMatrix& mat, bool* mirrored) {
  const auto& m = mat.m;
  const double tol = kMatrixTolerance * LinearMagnitude(mat);
  const double det2 = m[0][0] * m[1][1] - m[0][1] * m[1][0];
  const bool planar = std::fabs(m[2][0]) <= tol && std::fabs(m[2][1]) <= tol &&
                      std::fabs(det2) > tol * Column(mat, 0).length() * Column(mat, 1).length();
  if (mirrored) *mirrored = planar && det2 < 0;
  return planar;
}

bool MatrixScaleNonUniform2d(const trMatrix& mat) {
  const TPt3d x = Column(mat, 0), y = Column(mat, 1);
  const double lx = x.length(), ly = y.length();
  const double tol = kMatrixTolerance * LinearMagnitude(mat);
  // Lengths and the angle between the images, both relative to the larger image.
  const double scale = std::max(std::max(lx, ly), tol);
  return std::fabs(lx - ly) > tol || std::fabs(Dot(x, y)) > tol * scale;
}

trMatrix& ScalingMatrix(trMatrix& mat, const TPt3d& scales) {
  SetIdentity(mat);
  mat.m[0][0] = scales.x;
  mat.m[1][1] = scales.y;
  mat.m[2][2] = scales.z;
  ClassifyMatrix(mat);
  return mat;
}

trMatrix& MirrorMatrix(trMatrix& mat, const TPt3d& scales, const TPt3d& point) {
  SetIdentity(mat);
  const double s[3] = {scales.x, scales.y, scales.z};
  const double c[3] = {point.x, point.y, point.z};
  for (int i = 0; i < 3; ++i) {
    mat.m[i][i] = s[i];
    mat.m[i][3] = (1.0 - s[i]) * c[i];
  }
  ClassifyMatrix(mat);
  return mat;
}

int16_t ClassifyMatrix(trMatrix& mat) {
  const auto& m = mat.m;
  // The common case of a machine tree's frames, a pure translation: only the translation column
  // can be judged (the general rule below gives the same class for an exact unit linear part).
  if (m[0][0] == 1.0 && m[1][1] == 1.0 && m[2][2] == 1.0 && m[0][1] == 0.0 && m[0][2] == 0.0 && m[1][0] == 0.0 &&
      m[1][2] == 0.0 && m[2][0] == 0.0 && m[2][1] == 0.0 && std::isfinite(m[0][3]) && std::isfinite(m[1][3]) &&
      std::isfinite(m[2][3])) {
    const bool moved = std::fabs(m[0][3]) > kMatrixTolerance || std::fabs(m[1][3]) > kMatrixTolerance ||
                       std::fabs(m[2][3]) > kMatrixTolerance;
    mat.cls = moved ? kMatTranslate : kMatIdentity;
    return mat.cls;
  }
  if (!AllFinite(mat)) {
    mat.cls = kMatTranslate | kMatScale | kMatSkew | kMatOrient;
    return mat.cls;
  }
  int16_t cls = kMatIdentity;
  const double tol = kMatrixTolerance * LinearMagnitude(mat);
  if (std::fabs(m[0][3]) > tol || std::fabs(m[1][3]) > tol || std::fabs(m[2][3]) > tol)
    cls |= kMatTranslate;
  for (int j = 0; j < 3; ++j) {
    const double len = Column(mat, j).length();
    if (std::fabs(len - 1.0) > kMatrixTolerance) cls |= kMatScale;
    if (len == 0) continue;  // a collapsed axis has no direction to judge
    int nonzero = 0, dominant = 0;
    for (int i = 0; i < 3; ++i) {
      if (std::fabs(m[i][j]) > kMatrixTolerance * len) ++nonzero;
      if (std::fabs(m[i][j]) > std::fabs(m[dominant][j])) dominant = i;
    }
    if (nonzero > 1) cls |= kMatSkew | kMatOrient;
    if (dominant != j || m[dominant][j] < 0) cls |= kMatOrient;
  }
  mat.cls = cls;
  return cls;
}

bool EqualMatrix(const trMatrix& a, const trMatrix& b) {
  const double linTol = kMatrixTolerance * std::max(LinearMagnitude(a), LinearMagnitude(b));
  double transMag = 0;
  for (int i = 0; i < 3; ++i)
    transMag = std::max({transMag, std::fabs(a.m[i][3]), std::fabs(b.m[i][3])});
  const double transTol = std::max(linTol, kMatrixTolerance * transMag);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j)
      if (!(std::fabs(a.m[i][j] - b.m[i][j]) <= (j == 3 ? transTol : linTol))) return false;
  return true;
}

trMatrix& ForceDepthMatrix(trMatrix& mat, double depth) {
  mat.m[2][0] = mat.m[2][1] = mat.m[2][2] = 0;
  mat.m[2][3] = depth;
  ClassifyMatrix(mat);
  return mat;
}

void EncodeMatrix(const trMatrix& mat, uint8_t* out) {
  const uint16_t cls = uint16_t(mat.cls);
  out[0] = uint8_t(cls);
  out[1] = uint8_t(cls >> 8);
  size_t at = 2;
  for (const auto& row : mat.m) {
    for (double v : row) {
      const uint64_t bits = std::bit_cast<uint64_t>(v);
      for (int b = 0; b < 8; ++b) out[at++] = uint8_t(bits >> (8 * b));
    }
  }
}

bool DecodeMatrix(const uint8_t* in, size_t len, trMatrix& mat) {
  if (!in || len < kMatrixRecordSize) return false;
  trMatrix r;
  r.cls = int16_t(uint16_t(in[0] | (in[1] << 8)));
  size_t at = 2;
  for (auto& row : r.m) {
    for (double& v : row) {
      uint64_t bits = 0;
      for (int b = 0; b < 8; ++b) bits |= uint64_t(in[at++]) << (8 * b);
      v = std::bit_cast<double>(bits);
      if (!std::isfinite(v)) return false;
    }
  }
  mat = r;
  return true;
}
