#pragma once
// Text as filled polygons of the glyphs' outlines (FreeType, through the font renderer), lying
// in the model or upright on the screen at a fixed pixel size: flattened quadratics cached per
// glyph, lines laid out with rotation, kerning and advance, contours tessellated with GLU.
#include <cstdint>
#include <vector>

#include "display/opengl/opengl_render_device.h"
#include "platform/vecmat.h"

// Our font record in place of a LOGFONT: the fields the outline text reads.
struct GLLogFont {
  char lfFaceName[32] = "Tahoma";
  int32_t lfHeight = 16;
  int32_t lfWidth = 0;
  int32_t lfEscapement = 0;  // tenths of a degree
  int32_t lfWeight = 400;
  uint8_t lfItalic = 0;
  uint8_t lfUnderline = 0;
  uint8_t lfStrikeOut = 0;
  uint8_t lfCharSet = 0;
  uint8_t lfPitchAndFamily = 0;
};

struct Box2 {
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
};
struct GLQuad {
  Point3 p[4];
};

// Flattens the quadratic (A, B, C) by halving until the chord estimate is within the tolerance:
// 2^d points, the last one C (C alone for a curve of no extent).
void FlattenQuadratic(const Point3& a, const Point3& b, const Point3& c, double tolerance, std::vector<Point3>& out);

class CGlyphCache {
 public:
  virtual ~CGlyphCache() = default;
  void Load(const GLLogFont& font, int32_t code, double tolerance);
  bool Matches(int32_t code, const GLLogFont& font, double tolerance) const;

  GLLogFont font{};
  int32_t code = 0;
  double tolerance = 0;
  std::vector<Point3> points;    // every contour, one after the other
  std::vector<int32_t> lengths;  // points of each contour
  int32_t uses = 0;              // 0: free
  double advance = 0;            // font units
};

class CTrueTypePolyFontRenderer {
 public:
  CTrueTypePolyFontRenderer();
  virtual ~CTrueTypePolyFontRenderer() = default;
  virtual bool DrawPolyline(int32_t, int32_t width, const Point3* p, int32_t n);
  virtual bool DrawPolygon(int32_t colour, int32_t, const Point3* p, int32_t n);
  virtual void DrawContours(int32_t n, const Point3* p, int32_t contours, const int32_t* lengths);

  // Draws a text (given as the argument of "%s" by every caller); out (may be null) gets its box.
  bool DrawText3D(const Point3* at, GLQuad* out, bool projectionPushed, const char* format, ...)
      __attribute__((format(printf, 5, 6)));
  void SetFont(const GLLogFont* font, double height, double width);
  void SetMatrix(const trMatrix* m) { if (m) placement_ = *m; }
  int32_t LayoutText(const GLLogFont& font, double cosA, double sinA, double height, double width, double shear,
                     double spacing, const char* text, Box2* measure, bool keepSize);
  double PlaceGlyph(const GLLogFont& font, int32_t code, const Point3& pen, const double xform[4], double tolerance,
                    Box2* measure);
  double FindGlyph(const GLLogFont& font, int32_t code, double tolerance, const CGlyphCache** entry);

  const Point3& BoxMin() const { return boxMin_; }
  const Point3& BoxMax() const { return boxMax_; }
  const CGlyphCache& Entry(int32_t i) const { return cache_[size_t(i)]; }
  void FreeGlyphs();

 protected:
  bool PrepareVertices(const Point3* p, int32_t n);
  std::vector<Point3> prepared_;

 private:
  // Where a text point (relative to the text's start) is drawn: at the origin, or for screen
  // text at the origin's window position, unprojected; the box grows by it.
  Point3 Place(const Point3& base, const Point3& p);
  Point3 TextBase() const;
  Point3 origin_{0, 0, 0};
  std::vector<CGlyphCache> cache_;
  Point3 boxMin_{0, 0, 0}, boxMax_{0, 0, 0};
  GLLogFont font_{};
  double height_ = 0, width_ = 0;
  bool screen_ = false;  // the text being laid out is screen text
  double modelview_[16] = {}, projection_[16] = {};
  int32_t viewport_[4] = {0, 0, 1, 1};
  trMatrix placement_;
};
