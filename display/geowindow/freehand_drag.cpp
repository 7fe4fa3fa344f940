/*
 * Turns drag data into text and matrices and back. A pivot is written as locale-independent text
 * into an attribute of a coordinate system and parsed from there; the key of that attribute has to
 * be obtained first and is passed to both the store and the read. The rest is plain geometry
 * without state: a mouse step becomes an axis and a sine, the axis can be snapped, and an angle
 * with an axis becomes a matrix or is recovered from one.
 */
#include "display/geowindow/freehand_drag.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

#include "geometry/attr_lists.h"
#include "geometry/coord_systems.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

AttList* CSAttrList(int16_t cs) {
  const int32_t index = GetCSAttrSetIndex(cs);
  return index < 0 ? nullptr : GetAttrSet(index);
}

// One coordinate with the fixed six decimals of "%f", never a locale's decimal comma.
void AppendFixed(std::string& out, double v) {
  // A value too long for the buffer, such as 1e60 with its 61 digits and six decimals, makes
  // to_chars fail and appends nothing. The piece is then empty, and parsing leaves that coordinate
  // unchanged.
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
  out.append(buf, r.ec == std::errc() ? r.ptr : buf);
}

void ReadPiece(const std::string& piece, double* v) {
  const char* b = piece.data();
  const char* e = b + piece.size();
  while (b < e && (*b == ' ' || *b == '\t')) ++b;
  // from_chars accepts a minus sign but no plus sign, so a plus is stepped over first.
  if (b < e && *b == '+') ++b;
  double x = 0;
  auto r = std::from_chars(b, e, x);
  if (r.ec == std::errc() && std::isfinite(x)) *v = x;
}

}  // namespace

int32_t EnsureFreehandAttrKey() {
  if (!HasAttrDef(kFreehandAttrName)) DefineAttr(kFreehandAttrName, kAttrText);
  return FindAttrDefKey(kFreehandAttrName);
}

std::string FormatFreehandPivot(const TPt3d& p) {
  std::string s = "C:";
  AppendFixed(s, p.x);
  s += ',';
  AppendFixed(s, p.y);
  s += ',';
  AppendFixed(s, p.z);
  s += ';';
  return s;
}

void ParseFreehandPivot(const char* text, TPt3d* p) {
  if (!text || !p) return;
  // Starting with one empty piece makes pieces[0] valid even for an empty text. "C:1,2,3;" splits
  // into "C", "1", "2", "3" and a last empty piece.
  std::vector<std::string> pieces(1);
  for (const char* c = text; *c; ++c) {
    if (*c == ':' || *c == ',' || *c == ';')
      pieces.emplace_back();
    else
      pieces.back() += *c;
  }
  if (pieces[0].empty() || pieces[0][0] != 'C') return;
  double* out[3] = {&p->x, &p->y, &p->z};
  for (size_t i = 0; i < 3 && i + 1 < pieces.size(); ++i) ReadPiece(pieces[i + 1], out[i]);
}

bool StoreFreehandPivot(int16_t cs, int32_t key, const TPt3d& p) {
  if (key < 0) return false;
  AttList* list = CSAttrList(cs);
  if (!list) return false;
  Attribute* att = FindAttrDef(list, key);
  if (!att) att = AddAttribute(list, key);
  return att && SetAttrText(att, FormatFreehandPivot(p).c_str());
}

bool ReadFreehandPivot(int16_t cs, int32_t key, TPt3d* p) {
  if (key < 0) return false;
  AttList* list = CSAttrList(cs);
  if (!list) return false;
  const Attribute* att = FindAttrDef(list, key);
  const int32_t size = att ? AttrTextSize(att) : -1;
  if (size <= 0) return false;
  // One byte more than the text, for the closing zero.
  std::vector<char> text(size_t(size) + 1, 0);
  if (!GetAttrText(att, text.data(), text.size())) return false;
  if (p) ParseFreehandPivot(text.data(), p);
  return true;
}

trMatrix& RotationAboutAxisThrough(const TPt3d& axis, double angleDeg, const TPt3d& point, trMatrix& out) {
  const double a = angleDeg * kPi / 180.0;
  trMatrix toOrigin, rotation, back;
  TranslationMatrix(toOrigin, -point);
  RotationMatrix(rotation, axis, std::sin(a), std::cos(a));
  TranslationMatrix(back, point);
  // back * rotation * toOrigin: move the point to the origin, turn, move back.
  out = back;
  ConcatMatrices(out, rotation);
  ConcatMatrices(out, toOrigin);
  return out;
}

trMatrix& RotationAboutAxis(const TPt3d& axis, double angleDeg, trMatrix& out) {
  const double a = angleDeg * kPi / 180.0;
  return RotationMatrix(out, axis, std::sin(a), std::cos(a));
}

void MatrixToAxisAngle(const trMatrix& m, double* angleDeg, TPt3d* axis) {
  const double trace = m.m[0][0] + m.m[1][1] + m.m[2][2];
  // Rounding can push the cosine slightly past 1 or -1, where acos gives no number.
  const double c = std::clamp((trace - 1) / 2, -1.0, 1.0);
  // For a rotation this vector is the axis times twice the sine of the angle. It vanishes at 0 and
  // at 180 degrees alike, so the sign of c has to tell the two apart.
  const TPt3d skew{m.m[2][1] - m.m[1][2], m.m[0][2] - m.m[2][0], m.m[1][0] - m.m[0][1]};
  if (std::fabs(skew.x) <= 2e-5 && std::fabs(skew.y) <= 2e-5 && std::fabs(skew.z) <= 2e-5) {
    if (c > 0) {  // no turn
      *angleDeg = 0;
      *axis = TPt3d{1, 0, 0};
      return;
    }
    // Half a turn: the axis from the diagonal, (R + I) / 2 = n n^T.
    TPt3d n{std::sqrt(std::max(0.0, (m.m[0][0] + 1) / 2)), std::sqrt(std::max(0.0, (m.m[1][1] + 1) / 2)),
            std::sqrt(std::max(0.0, (m.m[2][2] + 1) / 2))};
    // Signs relative to the largest component, from the off-diagonal products.
    if (n.x >= n.y && n.x >= n.z) {
      // At half a turn this entry is twice n.x times n.y, so a negative value means that the two
      // have opposite signs.
      if (m.m[0][1] < 0) n.y = -n.y;
      if (m.m[0][2] < 0) n.z = -n.z;
    } else if (n.y >= n.z) {
      if (m.m[0][1] < 0) n.x = -n.x;
      if (m.m[1][2] < 0) n.z = -n.z;
    } else {
      if (m.m[0][2] < 0) n.x = -n.x;
      if (m.m[1][2] < 0) n.y = -n.y;
    }
    *angleDeg = 180;
    *axis = n;
    return;
  }
  *angleDeg = std::acos(c) * 180.0 / kPi;
  const double len = Length(skew);
  *axis = skew * (1.0 / len);
}

bool TrackballTurn(Point press, Point previous, Point current, TPt3d* axis, double* sine) {
  auto dist = [&](Point q) { return std::hypot(double(q.h - press.h), double(q.v - press.v)); };
  const double da = dist(previous), db = dist(current);
  if (da <= 10 || db <= 10) return false;
  // Twice the larger distance keeps both points within half the ball's radius, well inside its
  // rim. With the press at (0, 0), previous (20, 0) and current (0, 20), r is 40, the unit vectors
  // are (0.5, 0, 0.866) and (0, -0.5, 0.866), and the sine is about 0.66.
  const double r = 2 * std::max(da, db);
  auto unit = [&](Point q) {
    const double x = std::clamp((q.h - press.h) / r, -1.0, 1.0);
    // Screen v grows downwards, so the difference is reversed to make y point up.
    const double y = std::clamp((press.v - q.v) / r, -1.0, 1.0);
    return TPt3d{x, y, std::sqrt(std::fabs(x * x + y * y - 1))};
  };
  const TPt3d n = Cross(unit(current), unit(previous));
  *axis = n;
  *sine = Length(n);
  return true;
}

TPt3d SnapAxisToCSAxis(const TPt3d& axis, int which) {
  // For axis (0.2, -0.7, 0.1) and which = 1 the result is (0, -1, 0).
  const double c = which == 0 ? axis.x : which == 1 ? axis.y : axis.z;
  const double s = c < 0 ? -1.0 : 1.0;
  return TPt3d{which == 0 ? s : 0.0, which == 1 ? s : 0.0, which == 2 ? s : 0.0};
}
