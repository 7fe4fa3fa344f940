/*
 * Turns dimension and text records into QuickDraw calls on the current port, repeated on the
 * mirror port. DrawDimension is the entry for dimensions: it sets the colour and the record's CS,
 * then draws arrows, extension lines and the dimension line, and last the text block, whose erased
 * box has to land on top of the line. Angular kinds hand the arc and the text to
 * DrawAngularDimension. DrawTextAnnotation lays a text out in a temporary text-edit record. Both
 * text paths change the port's font, so they save it first and put it back at the end.
 */
#include "display/annotations/annotation_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "display/geowindow/display_options.h"
#include "display/geowindow/geo_arcs.h"
#include "display/geowindow/geo_markers.h"
#include "display/geowindow/geo_pass.h"
#include "display/geowindow/geo_primitives.h"
#include "display/geowindow/geo_repaint.h"
#include "display/view/screen_measures.h"
#include "display/view/view_matrices.h"
#include "geometry/arc_measures.h"
#include "platform/textedit.h"

namespace {

// Both are screen pixels, so arrows keep their size at any zoom. The gap below is in pixels too
// and becomes a model length in DrawExtensionLine.
constexpr double kArrowLength = 15, kArrowHalfWidth = 3;
constexpr double kExtensionGap = 5;

// These modes get filled arrows and written text. Mode 4 gets arrow frames and an erased, empty
// text box, and other modes only lines and that box.
bool DrawsArrows(int32_t mode) { return mode == 0 || mode == 16 || mode == 25; }

// Runs f on the current port and again on the mirror port when one is set.
template <class F>
void OnBothPorts(F f) {
  f();
  GrafPtr mirror = GetGeoMirrorPort();
  // A mirror that is itself the current port is skipped, or f would draw twice in one place. Since
  // f runs under another port the second time, whatever it needs from the port, such as the font,
  // must be set inside f.
  if (mirror && mirror != GetQDPort()) {
    GeoPortSaver saver(mirror);
    f();
  }
}

void DimensionColor(int32_t mode, int16_t cs) {
  switch (mode) {
    case 0: SetEntityColor(18, cs, false, 0x80, 0); break;
    case 4: SetEntityColor(19, cs, false, 0x80, 0); break;
    // Takes the same first argument as mode 0 but passes CS 0 instead of the dimension's own.
    case 16: SetEntityColor(18, 0, false, 0x80, 0); break;
    case 25: SetEntityColor(25, cs, false, 0x80, 0); break;
    default: break;
  }
}

// The screen direction from tip to other as an angle in degrees (counter-clockwise with the
// screen's vertical axis pointing up), turned half a turn when the text lies outside.
double ArrowAngle(const TPt3d& tip, const TPt3d& other, double t) {
  double dx, dy;
  // In an unrotated view the plan difference already has the screen's direction. Otherwise both
  // points go through the view, and y is negated because it grows downward there.
  if (IsViewUnrotated()) {
    dx = other.x - tip.x;
    dy = other.y - tip.y;
  } else {
    TPt3d a = tip, b = other;
    WorldToView(&a);
    WorldToView(&b);
    dx = b.x - a.x;
    dy = -(b.y - a.y);
  }
  double deg = std::atan2(dy, dx) * deg_con;
  // Without the turn the arrow's body lies between tip and other; with it the body lies beyond the
  // tip. For a tip at the left end of a level line, 0 degrees becomes 180.
  if (DimTextOutside(t)) deg += 180;
  return deg;
}

// The three corners of an arrow in pixels: tip, then length back and half-width either side,
// turned to the angle (screen y grows downward).
void ArrowCorners(Point tip, double deg, double length, double halfWidth, double out[3][2]) {
  // For a tip at h 100, v 50, angle 0, length 15 and half-width 3, the corners are (100, 50),
  // (115, 53) and (115, 47). At 90 degrees the body runs up the screen, to v 35.
  const double c = std::cos(deg * rad_con), s = std::sin(deg * rad_con);
  const double ux = c, uy = -s, px = s, py = c;
  out[0][0] = tip.h;
  out[0][1] = tip.v;
  out[1][0] = tip.h + length * ux + halfWidth * px;
  out[1][1] = tip.v + length * uy + halfWidth * py;
  out[2][0] = tip.h + length * ux - halfWidth * px;
  out[2][1] = tip.v + length * uy - halfWidth * py;
}

// Fills the triangle row by row: a pixel centre inside (or on) the triangle is painted.
void FillTriangle(const double p[3][2]) {
  const double top = std::min({p[0][1], p[1][1], p[2][1]}), bottom = std::max({p[0][1], p[1][1], p[2][1]});
  PenState pen;
  GetPenState(&pen);
  PenSize(1, 1);
  // Row v is tested at its centre, v + 0.5. With the corners (100, 50), (115, 53) and (115, 47),
  // row 47 cuts the edges at 112.5 and 115, so pixels 112 to 114 are painted.
  for (int32_t v = int32_t(std::ceil(top - 0.5)); v <= int32_t(std::floor(bottom - 0.5)); ++v) {
    const double y = v + 0.5;
    double lo = 1e300, hi = -1e300;
    for (int e = 0; e < 3; ++e) {
      const double* a = p[e];
      const double* b = p[(e + 1) % 3];
      // Level edges are skipped, since they would divide by zero; the other two edges supply the
      // ends of such a row.
      if ((y < std::min(a[1], b[1])) || (y > std::max(a[1], b[1])) || a[1] == b[1]) continue;
      const double x = a[0] + (y - a[1]) * (b[0] - a[0]) / (b[1] - a[1]);
      lo = std::min(lo, x);
      hi = std::max(hi, x);
    }
    if (lo > hi) continue;
    const int32_t h0 = int32_t(std::ceil(lo - 0.5)), h1 = int32_t(std::floor(hi - 0.5));
    if (h0 > h1) continue;
    GeoMoveTo(int16_t(std::clamp(h0, -32768, 32767)), int16_t(v));
    GeoLineTo(int16_t(std::clamp(h1, -32768, 32767)), int16_t(v));
  }
  SetPenState(&pen);
}

void DimensionArrow(const TPt3d& tip, const TPt3d& other, double t, int32_t mode) {
  if (DrawsArrows(mode)) {
    DrawArrowhead(tip, other, t, kArrowLength, kArrowHalfWidth);
  } else if (mode == 4) {
    DrawSelectedArrowhead(tip, other, t);
  }
}

void SegmentNoGap(const TPt3d& a, const TPt3d& b) { DrawScreenSegment(a, b, false, false, 0); }

// Depth is ignored: two points one above the other count as the same.
bool SamePlan(const TPt3d& a, const TPt3d& b) {
  return std::fabs(a.x - b.x) <= xAccuracy && std::fabs(a.y - b.y) <= xAccuracy;
}

std::string Strip(std::string s) {
  s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
  return s;
}

// Builds a counted string, whose length byte holds at most 255, so longer text is cut.
void DrawCStr(const std::string& s) {
  Str255 p;
  const size_t n = std::min<size_t>(s.size(), 255);
  p[0] = uint8_t(n);
  std::memcpy(p + 1, s.data(), n);
  DrawString(p);
}

int16_t CStrWidth(const std::string& s) { return stringwidth(s.c_str()); }

// Changes the current port and restores nothing; the callers keep the old font and size.
void UseDimFont() {
  TextFont(GetDimFontNumber());
  TextSize(GetDimFontSize());
}

}  // namespace

std::string DimensionLineText(const std::string& in, bool* diameter, bool* degree) {
  // Blanks out first, so that the localised texts (whose blanks StripLabelPrefix removes too)
  // match; the suffix is stripped as a prefix of the reversed text.
  char buf[256];
  // For example "{0} 12.5" becomes "{0}12.5" and then "12.5" with the diameter flag set. "45{1}"
  // is reversed to "}1{54", loses its first three characters and is turned back to "45" with the
  // degree flag set.
  std::snprintf(buf, sizeof buf, "%s", Strip(in).c_str());
  const bool d = StripLabelPrefix(buf, "{0}", 5, false);
  RemoveBlanks(buf);
  ReverseString(buf);
  const bool g = StripLabelPrefix(buf, "}1{", 4, true);
  RemoveBlanks(buf);
  ReverseString(buf);
  if (diameter) *diameter = d;
  if (degree) *degree = g;
  return buf;
}

void DrawDimensionLine(const std::string& in) {
  bool dia = false, deg = false;
  const std::string s = DimensionLineText(in, &dia, &deg);
  GrafPtr port = GetQDPort();
  if (port == nullptr) return;
  const int16_t size = port->txSize > 0 ? port->txSize : 12;
  const int16_t d = CharWidth('O');
  if (dia) {
    // The sign takes the width of one 'O'. With size 12, d 9 and the pen at h 100, v 50, the oval
    // spans h 102 to 109 and v 39 to 48, and the text then starts at h 109. The pen must be set
    // again because the slash has moved it.
    const Point pen = port->pnLoc;
    const Rect oval{int16_t(pen.v - size + 1), int16_t(pen.h + 2), int16_t(pen.v - 2), int16_t(pen.h + d)};
    GeoFrameOval(oval);
    GeoMoveTo(oval.right, oval.top);
    GeoLineTo(oval.left, oval.bottom);
    GeoMoveTo(int16_t(pen.h + d), pen.v);
  }
  DrawCStr(s);
  if (deg) {
    // DrawString has advanced the pen to the end of the text, which is where the small raised
    // circle goes.
    const Point end = port->pnLoc;
    const int16_t w = int16_t(d / 2);
    const int16_t left = int16_t(end.h + (d - w) / 2);
    const Rect oval{int16_t(end.v - size + 1), left, int16_t(end.v - size + 1 + w), int16_t(left + w)};
    GeoFrameOval(oval);
    GeoMoveTo(end.h, end.v);
  }
}

// The gap is left at `to`, so callers pass the measured point second. Unused extension lines have
// both points equal and drop out at the first test.
void DrawExtensionLine(const TPt3d& from, const TPt3d& to, double gap) {
  if (SamePlan(from, to)) return;
  TPt3d end;
  PointBackFromEnd(end, from, to, PixelsToModelLength(gap));
  SegmentNoGap(from, end);
}

void DrawArrowhead(const TPt3d& tip, const TPt3d& other, double t, double length, double halfWidth) {
  const double deg = ArrowAngle(tip, other, t);
  TPt3d p = tip;
  bool clamped = false;
  const Point pt = UnpackPoint(WorldToScreenPt(&p, &clamped));
  // A clamped point is not the tip's real position, so no arrow is drawn.
  if (clamped) return;
  double corners[3][2];
  ArrowCorners(pt, deg, length, halfWidth, corners);
  OnBothPorts([&] { FillTriangle(corners); });
}

void DrawSelectedArrowhead(const TPt3d& tip, const TPt3d& other, double t) {
  const double deg = ArrowAngle(tip, other, t);
  TPt3d p = tip;
  bool clamped = false;
  const Point pt = UnpackPoint(WorldToScreenPt(&p, &clamped));
  if (clamped) return;
  double c[3][2];
  ArrowCorners(pt, deg, 18, 6, c);
  // Rounded outward to whole pixels: a tip at h 100, v 50 and angle 0 give the frame h 100 to 118,
  // v 44 to 56.
  const Rect r{int16_t(std::floor(std::min({c[0][1], c[1][1], c[2][1]}))),
               int16_t(std::floor(std::min({c[0][0], c[1][0], c[2][0]}))),
               int16_t(std::ceil(std::max({c[0][1], c[1][1], c[2][1]}))),
               int16_t(std::ceil(std::max({c[0][0], c[1][0], c[2][0]})))};
  OnBothPorts([&] { FrameRect(&r); });
}

void DrawDimensionTextBlock(const TPt3d& d1, const TPt3d& d2, const std::string text[3], int32_t mode, double t) {
  const TPt3d anchor = d1 + (d2 - d1) * t;
  // Text beyond an end is joined to that end by a line; DrawDimension leaves out the line between
  // D1 and D2 in that case.
  if (t > 1.00001) SegmentNoGap(d2, anchor);
  if (t < -1e-5) SegmentNoGap(d1, anchor);
  GrafPtr port = GetQDPort();
  if (port == nullptr) return;
  const int16_t font = port->txFont, fsize = port->txSize;
  UseDimFont();
  const int16_t size = GetDimFontSize();
  TPt3d s = anchor;
  bool clamped = false;
  const Point at = UnpackPoint(WorldToScreenPt(&s, &clamped));
  const bool second = !text[1].empty();
  int32_t w = 0;
  for (int i = 0; i < 2; ++i) {
    bool a, b;
    w = std::max<int32_t>(w, CStrWidth(DimensionLineText(text[i], &a, &b)));
  }
  w += 4;
  const int32_t h = second ? 3 * size : size;
  // Centred on the anchor. With size 12, a text 36 wide and the anchor at h 200, v 100, one line
  // gives h 180 to 220 and v 94 to 106, with the baseline at 105. Two lines give v 82 to 118, with
  // baselines at 93 and 105.
  const Rect box{int16_t(at.v - h / 2), int16_t(at.h - w / 2), int16_t(at.v - h / 2 + h), int16_t(at.h - w / 2 + w)};
  OnBothPorts([&] {
    UseDimFont();
    // Clears the part of the dimension line behind the text, so the line has to be drawn before
    // this.
    GeoEraseRect(box, true);
    if (DrawsArrows(mode)) {
      GeoMoveTo(int16_t(box.left + 1), int16_t(box.top + size - 1));
      DrawDimensionLine(text[0]);
      if (second) {
        GeoMoveTo(int16_t(box.left + 1), int16_t(box.top + 2 * size - 1));
        DrawDimensionLine(text[1]);
      }
    }
  });
  TextFont(font);
  TextSize(fsize);
}

void DrawAngularDimension(const TPt3d& d1, const TPt3d& d2, const TPt3d& c, const std::string& text, int32_t mode,
                          double t) {
  const double radius = std::hypot(d1.x - c.x, d1.y - c.y);
  const TPt3d textPoint = ArcPointFrom3Pt(d1, c, d2, t, 1);
  trCircleGeo arc;
  arc.centre = c;
  arc.radius = radius;
  arc.direction = 1;
  arc.start = d1;
  arc.end = d2;
  // The arc is lengthened to reach a text that lies beyond one of its ends.
  if (t < -1e-5) arc.start = textPoint;
  if (t > 1.00001) arc.end = textPoint;
  DrawArcRec(arc, true, false, false, 0);
  // Each arrow points along the arc's tangent at its end, toward the arc.
  auto tangentOther = [&](const TPt3d& end, bool atStart) {
    const double ux = (end.x - c.x) / std::max(radius, 1e-300), uy = (end.y - c.y) / std::max(radius, 1e-300);
    // Counter-clockwise travel: the tangent is (-uy, ux); the arc lies ahead of the start and
    // behind the end.
    const double sgn = atStart ? 1 : -1;
    // With c at the origin and radius 10, the start (10, 0) and the end (0, 10) both get the point
    // (10, 10), so each arrow's body follows the arc inward.
    return TPt3d{end.x - sgn * uy * radius, end.y + sgn * ux * radius, end.z};
  };
  const double inside = 0.5;  // the arrows at the arc's own ends point along the arc
  DimensionArrow(d1, tangentOther(d1, true), inside, mode);
  DimensionArrow(d2, tangentOther(d2, false), inside, mode);
  GrafPtr port = GetQDPort();
  if (port == nullptr) return;
  const int16_t font = port->txFont, fsize = port->txSize;
  UseDimFont();
  const int16_t size = GetDimFontSize();
  TPt3d s = textPoint;
  bool clamped = false;
  const Point at = UnpackPoint(WorldToScreenPt(&s, &clamped));
  bool a, b;
  const int32_t w = CStrWidth(DimensionLineText(text, &a, &b)) + 4;
  const Rect box{int16_t(at.v - size / 2), int16_t(at.h - w / 2), int16_t(at.v - size / 2 + size), int16_t(at.h - w / 2 + w)};
  OnBothPorts([&] {
    UseDimFont();
    GeoEraseRect(box, true);
    if (DrawsArrows(mode)) {
      GeoMoveTo(int16_t(box.left + 1), int16_t(box.top + size - 1));
      DrawDimensionLine(text);
    }
  });
  TextFont(font);
  TextSize(fsize);
}

void DrawDimension(const DimensionDrawRec& d, int32_t mode) {
  DimensionColor(mode, d.cs);
  DrawingCSSaver csSaver;
  // The record's points are in its own CS, so this must precede every conversion to the screen;
  // the saver puts the caller's CS back.
  SetDisplayCS(d.cs, false);
  const double t = d.textPos;
  switch (d.type) {
    case 1:
    case 2:
    case 3:
      DimensionArrow(d.D1, d.D2, t, mode);
      DimensionArrow(d.D2, d.D1, t, mode);
      DrawExtensionLine(d.A1, d.M1, kExtensionGap);
      DrawExtensionLine(d.A2, d.M2, kExtensionGap);
      break;
    case 4:
    case 5:
      DimensionArrow(d.D1, d.D2, t, mode);
      // The second end lies on the CS axis and gets an arrow only when the text is outside.
      if (DimTextOutside(t)) DimensionArrow(d.D2, d.D1, t, mode);
      DrawExtensionLine(d.A1, d.M1, kExtensionGap);
      DrawExtensionLine(d.A2, d.M2, kExtensionGap);
      break;
    case 6:
    case 7:
      DrawExtensionLine(d.A1, d.M1, kExtensionGap);
      DrawExtensionLine(d.A2, d.M2, kExtensionGap);
      DrawAngularDimension(d.D1, d.D2, d.C, d.text[0], mode, t);
      // The angular routine has drawn its own arc and text, so the straight line and text block
      // below must not follow.
      return;
    case 8:
      DimensionArrow(d.D1, d.D2, t, mode);
      DimensionArrow(d.D2, d.D1, t, mode);
      break;
    case 9:
    case 10:
      // One arrow at the measured point, on the leader. It gets a fixed 0.5 because textPos places
      // the text along D1 to D2, not along the leader.
      DimensionArrow(d.M1, d.A1, 0.5, mode);
      SegmentNoGap(d.A1, d.M1);
      break;
    default:
      break;
  }
  if (!DimTextOutside(t)) SegmentNoGap(d.D1, d.D2);
  DrawDimensionTextBlock(d.D1, d.D2, d.text, mode, t);
}

namespace {

bool (*gSelectionProc)(int16_t*, int16_t*) = nullptr;

Rect TextScreenRect(const TextAnnotationDrawRec& t, bool* clamped) {
  DrawingCSSaver csSaver;
  SetDisplayCS(t.cs, false);
  TPt3d a = t.anchor;
  const Point at = UnpackPoint(WorldToScreenPt(&a, clamped));
  // The anchor is the top left corner and the box gives only the size: a box 100 wide and 30 high
  // at h 200, v 50 covers h 200 to 300 and v 50 to 80.
  return Rect{at.v, at.h, int16_t(at.v + (t.box.bottom - t.box.top)), int16_t(at.h + (t.box.right - t.box.left))};
}

}  // namespace

void SetAnnotTextSelectionProc(bool (*proc)(int16_t*, int16_t*)) { gSelectionProc = proc; }

void EraseTextAnnotation(const TextAnnotationDrawRec& t) {
  bool clamped = false;
  const Rect r = TextScreenRect(t, &clamped);
  if (!clamped) RefreshGeoWindow(false, &r);
}

void DrawTextAnnotation(const TextAnnotationDrawRec& t, int32_t mode) {
  GrafPtr port = GetQDPort();
  if (port == nullptr) return;
  GeoForeColorSaver fore;
  GeoBackColorSaver back;
  GeoPenSaver pen;
  const int16_t font = port->txFont, fsize = port->txSize, face = port->txFace, tmode = port->txMode;
  const RGBColor black{0, 0, 0}, white{0xFFFF, 0xFFFF, 0xFFFF};
  switch (mode) {
    case 0:
    case 16:
      if (t.highlight) {
        SetGeoForeColor(black);
        SetGeoBackColor(white);
        SetEntityColor(22, t.cs, false, 0x80, 0);
      } else {
        SetEntityColor(21, t.cs, false, 0x80, 0);
      }
      break;
    case 4: SetEntityColor(23, t.cs, false, 0x80, 0); break;
    case 25:
      if (t.highlight) {
        SetGeoForeColor(black);
        SetGeoBackColor(white);
      }
      SetEntityColor(25, t.cs, false, 0x80, 0);
      break;
    default: break;
  }
  bool clamped = false;
  const Rect r = TextScreenRect(t, &clamped);
  // Leaves before the font is touched; the savers restore colours and pen.
  if (clamped) return;
  int16_t selStart = int16_t(t.chars.size()), selEnd = selStart;
  // A proc that answers false may have written to the two values, so they are set to the text's
  // end again.
  if (t.highlight && gSelectionProc && !gSelectionProc(&selStart, &selEnd)) selStart = selEnd = int16_t(t.chars.size());
  OnBothPorts([&] {
    if (mode == 4) {
      InvertRect(&r);
      return;
    }
    // A text-edit record over the rectangle breaks the lines at word boundaries within its
    // width and draws them, clipped to it, in the annotation's font.
    TEHandle te = TENew(&r, &r);
    if (te == nullptr) return;
    TextFont(t.font);
    TextSize(t.size);
    TextFace(0);
    TextMode(t.mode >= srcCopy && t.mode <= srcXor ? t.mode : int16_t(srcOr));
    FontInfo fi;
    // Read after the font and size are set, because it stands in for a stored ascent or line
    // height of 0 or less.
    GetFontInfo(&fi);
    (**te).txFont = t.font;
    (**te).txSize = t.size;
    (**te).txFace = 0;
    (**te).txMode = GetQDPort()->txMode;
    (**te).just = t.alignment;
    (**te).fontAscent = t.ascent > 0 ? t.ascent : fi.ascent;
    (**te).lineHeight = t.lineHeight > 0 ? t.lineHeight : int16_t(fi.ascent + fi.descent + fi.leading);
    TESetText(t.chars.data(), int32_t(t.chars.size()), te);
    // Follows TESetText, as the offsets count characters of the text just put in.
    if (t.highlight) TESetSelect(selStart, selEnd, te);
    TEUpdate(nullptr, te);
    TEDispose(te);
  });
  TextFont(font);
  TextSize(fsize);
  TextFace(face);
  TextMode(tmode);
}
