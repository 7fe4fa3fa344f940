/*
 * Draws formatted text as filled glyph outlines in OpenGL, sized either in model units or in
 * screen pixels. DrawText3D expands the format and sets the mode, origin, matrices and an inverted
 * box, then LayoutText splits the bytes into codes and moves a pen along each line. PlaceGlyph
 * takes the flattened outline from the glyph cache, scales and rotates it, and passes its contours
 * to the GLU tessellator. Place and TextBase read the members DrawText3D has just set, so layout
 * depends on that order. The box that Place grows becomes the quad handed back to the caller.
 */
#include "display/opengl/gl_outline_text.h"

#include "display/opengl/gl_bitmap_text.h"
#include "display/opengl/gl_check.h"
#include "display/opengl/opengl_render.h"
#include "platform/codepage.h"
#include "platform/font_renderer.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <string>

// The do/while wrapper makes the call and its check one statement, so it works under an unbraced
// if. It must not wrap calls between glBegin and glEnd, where glGetError is not allowed; that is
// why vertex calls below stay bare and glEnd carries the check.
#define GLC(call)                           \
  do {                                      \
    call;                                   \
    CheckGLCall(#call, __LINE__, __FILE__); \
  } while (0)

namespace {

// The cache is one flat array of 128 x 8 = 1,024 entries; bucket b owns the entries from b x 8 to
// b x 8 + 7.
constexpr int32_t kBuckets = 128, kWays = 8;
constexpr double kScreenDpi = 96.0;  // the screen's vertical resolution

// The spec's family points into the caller's string, so that string must outlive the spec and stay
// unchanged. The face name may fill its array without a terminator, hence strnlen. A height of
// either sign gives its magnitude as the size, and 0 gives 12.
fontr::FontSpec SpecOf(const GLLogFont& f, std::string& family) {
  family.assign(f.lfFaceName, strnlen(f.lfFaceName, sizeof f.lfFaceName));
  fontr::FontSpec spec;
  spec.family = family.c_str();
  spec.size = std::abs(f.lfHeight) > 0 ? std::abs(f.lfHeight) : 12;
  spec.bold = f.lfWeight >= 700;
  spec.italic = f.lfItalic != 0;
  return spec;
}

// The code page a font's character set reads the text's bytes in.
uint32_t CodePageOfCharset(uint8_t charset) {
  switch (charset) {
    case 128: return 932;  // Shift-JIS
    case 129: return 949;  // Hangul
    case 134: return 936;  // GB2312
    case 136: return 950;  // Big5
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    default: return 1252;
  }
}

// These are the character sets that CodePageOfCharset maps to 932, 949, 936 and 950; a set added
// to one function as double-byte has to be added to the other.
bool IsDoubleByteCharset(uint8_t charset) { return charset == 128 || charset == 129 || charset == 134 || charset == 136; }

// A code of the text (one byte, or lead x 256 + trail) as the character FreeType is asked for,
// read in the font's code page; 0 (no character) when the code page has none for it.
char32_t CharOf(int32_t code, uint8_t charset) {
  // ASCII codes and values beyond two bytes skip the code page. Otherwise 0x82A0 in character set
  // 128 becomes the bytes 82 A0, which code page 932 reads as U+3042.
  if (code < 0x80 || code > 0xFFFF) return char32_t(code);
  char bytes[2] = {char(code >> 8), char(code & 0xFF)};
  const bool pair = code > 0xFF;
  if (pair && bytes[1] == 0) return 0;  // a lead byte that met the text's end
  const std::string_view text = pair ? std::string_view(bytes, 2) : std::string_view(bytes + 1, 1);
  const std::u16string wide = MultiByteToWideChar(CodePageOfCharset(charset), text);
  // Anything but exactly one UTF-16 unit counts as unmapped: a pair then gives no character, while
  // a single byte falls back to its own value.
  if (wide.size() != 1) return pair ? 0 : char32_t(code);
  return char32_t(wide[0]);
}

// Halves the curve at its midpoint and appends points in order from a to c, leaving out a itself,
// which the caller already has. Depth 1 adds two points and each further level doubles that, so
// depth d adds 2^d.
void Subdivide(const Point3& a, const Point3& b, const Point3& c, int depth, std::vector<Point3>& out) {
  const Point3 ab{(a.x + b.x) / 2, (a.y + b.y) / 2, 0}, bc{(b.x + c.x) / 2, (b.y + c.y) / 2, 0};
  const Point3 m{(ab.x + bc.x) / 2, (ab.y + bc.y) / 2, 0};
  if (depth <= 1) {
    out.push_back(m);
    out.push_back(c);
    return;
  }
  Subdivide(a, ab, m, depth - 1, out);
  Subdivide(m, bc, c, depth - 1, out);
}

void Grow(Point3& lo, Point3& hi, double x, double y, double z) {
  lo.x = std::min(lo.x, x), lo.y = std::min(lo.y, y), lo.z = std::min(lo.z, z);
  hi.x = std::max(hi.x, x), hi.y = std::max(hi.y, y), hi.z = std::max(hi.z, z);
}

}  // namespace

// Picks the depth from an estimate of the chord's length (longer side plus a third of the
// shorter), which each halving divides by four. A chord of 30 by 0 with tolerance 3 goes 30, 7.5,
// 1.875, so depth 2 and four points. The control point plays no part in the estimate, and
// coinciding ends add only c.
void FlattenQuadratic(const Point3& a, const Point3& b, const Point3& c, double tolerance, std::vector<Point3>& out) {
  const double dx = std::fabs(c.x - a.x), dy = std::fabs(c.y - a.y);
  double e = std::max(dx, dy) + std::min(dx, dy) / 3;
  if (e == 0) {
    out.push_back(c);
    return;
  }
  int depth = 0;
  while (e > tolerance && depth < 16) e /= 4, ++depth;
  // A curve already within tolerance is still split once, so it keeps its midpoint.
  Subdivide(a, b, c, std::max(depth, 1), out);
}

// ---- The glyph cache ----------------------------------------------------------------------------

bool CGlyphCache::Matches(int32_t c, const GLLogFont& f, double t) const {
  // The escapement is not compared, because rotation is applied at layout and does not change the
  // stored outline. The tolerance is compared exactly, as it decides how many points the curves
  // were flattened to.
  return code == c && tolerance == t && font.lfHeight == f.lfHeight && font.lfWidth == f.lfWidth &&
         font.lfWeight == f.lfWeight && font.lfItalic == f.lfItalic && font.lfUnderline == f.lfUnderline &&
         font.lfStrikeOut == f.lfStrikeOut && font.lfCharSet == f.lfCharSet &&
         font.lfPitchAndFamily == f.lfPitchAndFamily && std::strncmp(font.lfFaceName, f.lfFaceName, 32) == 0;
}

// Reuses the entry in place, so everything of the former glyph is cleared first. The use count is
// left at 0 for FindGlyph to set.
void CGlyphCache::Load(const GLLogFont& f, int32_t c, double t) {
  points.clear();
  lengths.clear();
  uses = 0;
  advance = 0;
  font = f;
  code = c;
  tolerance = t;
  // A glyph that cannot be had leaves the entry empty with advance 0, and it keeps matching.
  if (c > 0xFFFF) return;
  std::string family;
  const fontr::FontSpec spec = SpecOf(f, family);
  fontr::GlyphOutline outline;
  const char32_t ch = CharOf(c, f.lfCharSet);
  if (ch == 0 || !fontr::GlyphOutlineOf(spec, ch, &outline)) return;
  // The advance stays in units of the loaded font size: an advance of 100 with a bearing of 10 is
  // stored as 104.5.
  advance = (outline.advance + outline.bearingX) * 0.95;
  for (const fontr::OutlineContour& contour : outline.contours) {
    const size_t first = points.size();
    Point3 a{contour.sx, contour.sy, 0};
    for (const fontr::OutlinePiece& piece : contour.pieces) {
      const Point3 end{piece.x, piece.y, 0};
      if (piece.quadratic) FlattenQuadratic(a, Point3{piece.cx, piece.cy, 0}, end, t, points);
      else points.push_back(end);
      // Each piece starts where the last one ended, so the current point must move on even after a
      // straight piece.
      a = end;
    }
    // The contour's start, then a copy of its first point.
    points.push_back(Point3{contour.sx, contour.sy, 0});
    // For a contour without pieces, points[first] is the start pushed just above, so the index is
    // valid in that case too.
    points.push_back(points[first]);
    // Contours share one point array, and DrawContours splits it again by these lengths, in the
    // same order. The two closing points are counted.
    lengths.push_back(int32_t(points.size() - first));
  }
}

// ---- The renderer -------------------------------------------------------------------------------

CTrueTypePolyFontRenderer::CTrueTypePolyFontRenderer() : cache_(size_t(kBuckets) * kWays) {
  GetIdentityMatrix(placement_);
}

// The array keeps its full size, since FindGlyph indexes it without a check. Entry pointers
// obtained earlier no longer refer to their glyphs afterwards.
void CTrueTypePolyFontRenderer::FreeGlyphs() { cache_.assign(size_t(kBuckets) * kWays, CGlyphCache()); }

// A null font keeps the current one and changes only the sizes. Height 0 selects screen mode in
// DrawText3D, where the font's own height counts as pixels; width 0 is derived from the height.
void CTrueTypePolyFontRenderer::SetFont(const GLLogFont* font, double height, double width) {
  if (font) font_ = *font;
  height_ = height;
  width_ = width;
}

// Leaves the transformed copy in prepared_, which the next drawing call overwrites. The caller's
// points are not touched.
bool CTrueTypePolyFontRenderer::PrepareVertices(const Point3* p, int32_t n) {
  if (!p || n < 1) return false;
  prepared_.assign(p, p + n);
  if (placement_.cls != 0)
    for (Point3& q : prepared_) {
      TPt3d t{q.x, q.y, q.z};
      TransformPos(t, placement_);
      q = Point3{t.x, t.y, t.z};
    }
  return true;
}

bool CTrueTypePolyFontRenderer::DrawPolyline(int32_t, int32_t width, const Point3* p, int32_t n) {
  if (!PrepareVertices(p, n)) return false;
  GLC(glLineWidth(GLfloat(width)));
  glBegin(GL_LINE_STRIP);
  for (const Point3& q : prepared_) glVertex3d(q.x, q.y, q.z);
  GLC(glEnd());
  MarkGLDrawn(true);
  return true;
}

bool CTrueTypePolyFontRenderer::DrawPolygon(int32_t colour, int32_t, const Point3* p, int32_t n) {
  if (!PrepareVertices(p, n)) return false;
  // The colour holds its first component in the low byte: 0x0000FF passes 255, 0, 0.
  if (GetOpenGLRender()->Private()) ApplyGLColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
  glBegin(GL_POLYGON);
  for (const Point3& q : prepared_) glVertex3d(q.x, q.y, q.z);
  GLC(glEnd());
  MarkGLDrawn(true);
  return true;
}

// Glyph outlines can be concave and have holes, which GL_POLYGON cannot fill. GLU's default odd
// winding rule leaves an inner contour open, as in the letter O.
void CTrueTypePolyFontRenderer::DrawContours(int32_t n, const Point3* p, int32_t contours, const int32_t* lengths) {
  if (!PrepareVertices(p, n) || !lengths) return;
  GLUtesselator* tess = gluNewTess();
  if (!tess) return;
  using Callback = void (*)();
  // The tessellator calls GL directly through these, so its triangles are drawn with the current
  // colour and matrices.
  gluTessCallback(tess, GLU_TESS_BEGIN, reinterpret_cast<Callback>(&glBegin));
  gluTessCallback(tess, GLU_TESS_VERTEX, reinterpret_cast<Callback>(&glVertex3dv));
  gluTessCallback(tess, GLU_TESS_END, reinterpret_cast<Callback>(&glEnd));
  gluTessBeginPolygon(tess, nullptr);
  MarkGLDrawn(true);
  int32_t at = 0;
  for (int32_t c = 0; c < contours && at < n; ++c) {
    gluTessBeginContour(tess);
    for (int32_t k = 0; k < lengths[c] && at < n; ++k, ++at) {
      // GLU reads three consecutive doubles from x on and keeps the pointer until the polygon
      // ends, so prepared_ must not be resized or refilled before gluTessEndPolygon.
      double* v = &prepared_[size_t(at)].x;
      gluTessVertex(tess, v, v);
    }
    gluTessEndContour(tess);
  }
  gluTessEndPolygon(tess);
  CheckGLCall("gluTessEndPolygon(tess)", __LINE__, __FILE__);
  gluDeleteTess(tess);
}

double CTrueTypePolyFontRenderer::FindGlyph(const GLLogFont& font, int32_t code, double tolerance,
                                            const CGlyphCache** entry) {
  // The second modulus keeps the bucket in range for a negative code, where % alone gives a
  // negative remainder: -1 lands in bucket 127.
  const int32_t bucket = ((code % kBuckets) + kBuckets) % kBuckets;
  CGlyphCache* ways = &cache_[size_t(bucket) * kWays];
  CGlyphCache* victim = nullptr;
  for (int32_t k = 0; k < kWays; ++k) {
    CGlyphCache& e = ways[k];
    if (e.uses > 0 && e.Matches(code, font, tolerance)) {
      ++e.uses;
      *entry = &e;
      return e.advance;
    }
  }
  // A miss takes the first unused way, else the one with the fewest uses, the earlier on a tie.
  // The returned entry holds its glyph only until a later miss in the same bucket replaces it.
  for (int32_t k = 0; k < kWays; ++k) {
    if (ways[k].uses == 0) {
      victim = &ways[k];
      break;
    }
    if (!victim || ways[k].uses < victim->uses) victim = &ways[k];
  }
  victim->Load(font, code, tolerance);
  victim->uses = 1;
  *entry = victim;
  return victim->advance;
}

Point3 CTrueTypePolyFontRenderer::Place(const Point3& base, const Point3& p) {
  Point3 q{p.x + base.x, p.y + base.y, p.z + base.z};
  // The box grows before the point is unprojected, so in screen mode it is in window coordinates,
  // and DrawText3D unprojects its corners itself.
  Grow(boxMin_, boxMax_, q.x, q.y, q.z);
  if (screen_) {
    double ox, oy, oz;
    gluUnProject(q.x, q.y, q.z, modelview_, projection_, viewport_, &ox, &oy, &oz);
    q = Point3{ox, oy, oz};
  }
  return q;
}

// In screen mode the origin is projected to window coordinates, so that the layout's offsets can
// be added to it as pixels.
Point3 CTrueTypePolyFontRenderer::TextBase() const {
  if (!screen_) return origin_;
  double wx, wy, wz;
  gluProject(origin_.x, origin_.y, origin_.z, modelview_, projection_, viewport_, &wx, &wy, &wz);
  return Point3{wx, wy, wz};
}

double CTrueTypePolyFontRenderer::PlaceGlyph(const GLLogFont& font, int32_t code, const Point3& pen,
                                             const double m[4], double tolerance, Box2* measure) {
  const CGlyphCache* e = nullptr;
  const double advance = FindGlyph(font, code, tolerance, &e);
  // A glyph without points, such as a space, still moves the pen by its advance.
  if (!e || e->points.empty()) return advance;
  const Point3 base = TextBase();
  std::vector<Point3> pts;
  pts.reserve(e->points.size());
  for (const Point3& g : e->points) {
    const double x = g.x * m[0] + g.y * m[2] + pen.x, y = g.x * m[1] + g.y * m[3] + pen.y, z = pen.z;
    // The measured box holds offsets from the text's origin, unlike the member box, which includes
    // the base and grows in a measuring pass as well.
    if (measure) {
      measure->minX = std::min(measure->minX, x), measure->minY = std::min(measure->minY, y);
      measure->maxX = std::max(measure->maxX, x), measure->maxY = std::max(measure->maxY, y);
    }
    pts.push_back(Place(base, Point3{x, y, z}));
  }
  if (!measure) DrawContours(int32_t(pts.size()), pts.data(), int32_t(e->lengths.size()), e->lengths.data());
  return advance;
}

int32_t CTrueTypePolyFontRenderer::LayoutText(const GLLogFont& font, double cosA, double sinA, double height,
                                              double width, double shear, double spacing, const char* text,
                                              Box2* measure, bool keepSize) {
  if (!text) return 0;
  if (!keepSize) height *= 0.9, width *= 0.9;
  std::string family;
  const fontr::FontSpec spec = SpecOf(font, family);
  const fontr::OutlineMetrics tm = fontr::OutlineMetricsOf(spec);
  // The fallback to 1 keeps the divisions below defined when the font gives no metrics.
  const double H = tm.height > 0 ? tm.height : 1, A = tm.aveCharWidth > 0 ? tm.aveCharWidth : 1;
  if (height == 0) {
    height = H / kScreenDpi;
    width = A / kScreenDpi;
  } else if (width == 0) {
    width = A * height / H;
  }
  const double sx = width / A, sy = height / H;
  // Scale, shear and rotation in one matrix, stored by columns. Without angle or shear it is sx,
  // 0, 0, sy; at 90 degrees it is 0, sx, -sy, 0, which turns a glyph's x axis upwards.
  const double m[4] = {cosA * sx, sinA * sx, (cosA * shear - sinA) * sy, (sinA * shear + cosA) * sy};
  // Three units of the laid-out text, expressed in glyph units: with sy = 0.036 it is about 83.
  // Since the tolerance is part of the cache match, another text height loads its own entries.
  const double tolerance = 3.0 / sy;
  // sum is the line's advance so far in glyph units, scaled by sx when used; line is the
  // baseline's offset in text units and falls with each new line.
  double sum = 0, line = 0;
  int32_t j = 0, prev = 0;
  // An underlined font underlines each line at the font's descent below the baseline, from the
  // line's start to the end of its last advance; a measuring pass draws nothing.
  const bool underline = font.lfUnderline && !keepSize && !measure;
  const int32_t underlineWidth = font.lfWeight >= 500 ? 3 : 2;
  auto underlineLine = [&] {
    if (!underline || j == 0) return;
    const double end = (j - 1) * spacing + sum * sx, y = line - tm.descent * sy;
    const Point3 base = TextBase();
    const Point3 pts[2] = {Place(base, Point3{-y * sinA, y * cosA, 0}),
                           Place(base, Point3{end * cosA - y * sinA, end * sinA + y * cosA, 0})};
    DrawPolyline(0, underlineWidth, pts, 2);
  };
  // The text's codes: in a double-byte character set a lead byte takes the next byte with it
  // (the terminating zero when it is the last, which ends the text); at most 8,192 codes.
  std::vector<int32_t> codes;
  const bool doubleByte = IsDoubleByteCharset(font.lfCharSet);
  const uint32_t codePage = CodePageOfCharset(font.lfCharSet);
  for (const char* p = text; *p && codes.size() < 8192; ++p) {
    const uint8_t byte = uint8_t(*p);
    if (doubleByte && IsDBCSLeadByteEx(codePage, byte)) {
      codes.push_back(int32_t(byte) * 256 + uint8_t(p[1]));
      if (p[1] == 0) break;
      ++p;
    } else {
      codes.push_back(byte);
    }
  }
  for (const int32_t code : codes) {
    if (code == 10) {
      // The underline has to come before the resets, as it reads the finished line's sum, glyph
      // count and baseline.
      underlineLine();
      line -= height;
      sum = 0;
      j = 0;
      continue;
    }
    if (code == 13) continue;
    if (j > 0) {
      // The pair's kerning, and 8 units more when it does not push them apart.
      const double k = fontr::KerningOf(spec, CharOf(prev, font.lfCharSet), CharOf(code, font.lfCharSet));
      sum += k;
      // After an advance of 100, no kerning gives 108, a kerning of -5 gives 103 and one of 5
      // gives 105.
      if (k <= 0) sum += 8;
    }
    const double c = j * spacing + sum * sx;
    const Point3 pen{c * cosA - line * sinA, c * sinA + line * cosA, 0};
    const double advance = PlaceGlyph(font, code, pen, m, tolerance, measure);
    ++j;
    sum += advance;
    prev = code;
  }
  underlineLine();
  return 0;
}

bool CTrueTypePolyFontRenderer::DrawText3D(const Point3* at, GLQuad* out, bool projectionPushed, const char* format,
                                           ...) {
  if (!format || !at) return false;
  // Longer texts are cut to 8,191 characters and the terminator.
  char buffer[8192];
  va_list args;
  va_start(args, format);
  const int written = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (written < 0) return false;
  // Starts inverted, so that the first placed point sets both corners.
  boxMin_ = Point3{1e23, 1e23, 1e23};
  boxMax_ = Point3{-1e23, -1e23, -1e23};
  double height = height_, width = width_;
  screen_ = height_ == 0;
  if (screen_) {
    GLC(glGetIntegerv(GL_VIEWPORT, viewport_));
    // The matrix wanted lies beneath the caller's pushed one: the top is saved, popped to read the
    // one below, then pushed and loaded back. This needs a projection stack at least two deep, and
    // leaves the matrix mode at GL_MODELVIEW.
    if (projectionPushed) {
      GLC(glMatrixMode(GL_PROJECTION));
      GLdouble top[16];
      GLC(glGetDoublev(GL_PROJECTION_MATRIX, top));
      GLC(glPopMatrix());
      GLC(glGetDoublev(GL_PROJECTION_MATRIX, projection_));
      GLC(glPushMatrix());
      GLC(glLoadMatrixd(top));
      GLC(glMatrixMode(GL_MODELVIEW));
    } else {
      GLC(glGetDoublev(GL_PROJECTION_MATRIX, projection_));
    }
    GLC(glGetDoublev(GL_MODELVIEW_MATRIX, modelview_));
    height = std::abs(font_.lfHeight);
    width = 0;
  }
  // Outlines are loaded at size 255 whatever the text's height, and the layout scales them down or
  // up.
  GLLogFont at255 = font_;
  at255.lfHeight = 255;
  at255.lfWidth = 0;
  origin_ = *at;
  // The escapement is in tenths of a degree: 900 gives 90 degrees, about 1.5708 radians.
  const double angle = (font_.lfEscapement / 10.0) * 3.14159 / 180;
  LayoutText(at255, std::cos(angle), std::sin(angle), height, width, 0, 0, buffer, nullptr, false);
  if (out && !screen_) {
    out->p[0] = Point3{boxMin_.x, boxMin_.y, boxMin_.z};
    out->p[1] = Point3{boxMax_.x, boxMin_.y, boxMin_.z};
    out->p[2] = Point3{boxMax_.x, boxMax_.y, boxMin_.z};
    out->p[3] = Point3{boxMin_.x, boxMax_.y, boxMin_.z};
  } else if (out && !projectionPushed) {
    // These corners run from the minimum up the y side first, while the model-size branch goes
    // along x first. In screen mode with a pushed projection the quad is left as it was.
    const double x = boxMin_.x, y = boxMin_.y, w = boxMax_.x - boxMin_.x, h = boxMax_.y - boxMin_.y;
    const double corners[4][2] = {{x, y}, {x, y + h}, {x + w, y + h}, {x + w, y}};
    for (int i = 0; i < 4; ++i) {
      gluUnProject(corners[i][0], corners[i][1], boxMin_.z, modelview_, projection_, viewport_, &out->p[i].x,
                   &out->p[i].y, &out->p[i].z);
    }
  }
  return true;
}
