#pragma once
// Drawing of a workgroup's annotations into the geometry window: dimensions (extension lines,
// dimension line, arrowheads, text block, angular arc) and free text annotations, each in a
// draw mode (0 normal, 4 selected, 16 grey workgroup, 25 pre-selection; other modes keep the
// current colour). Everything is drawn on the current port and repeated on the pass's mirror
// port when one is set.
#include "platform/quickdraw.h"
#include "platform/vecmat.h"

#include <cstdint>
#include <string>

// What a dimension hands over for drawing.
struct DimensionDrawRec {
  int16_t cs = 0;
  int32_t type = 0;  // 1 to 10
  TPt3d A1, M1, A2, M2, C, D1, D2;
  double textPos = 0.5;
  std::string text[3];
};

// The text position tolerance: a text below -1e-5 or above 1.00001 lies beyond an end.
inline bool DimTextOutside(double t) { return t < -1e-5 || t > 1.00001; }

void DrawDimension(const DimensionDrawRec& dim, int32_t mode);
// A line from `from` to the point `gap` pixels short of `to`; nothing when the two coincide in
// x and y within the geometry tolerance.
void DrawExtensionLine(const TPt3d& from, const TPt3d& to, double gap);
// A filled triangle with its tip at `tip` pointing away from `other` (outward when t lies
// beyond the dimension line's ends).
void DrawArrowhead(const TPt3d& tip, const TPt3d& other, double t, double length, double halfWidth);
// Mode 4's form: the frame of the bounding rectangle of an arrow 18 pixels long, 6 either side.
void DrawSelectedArrowhead(const TPt3d& tip, const TPt3d& other, double t);
void DrawDimensionTextBlock(const TPt3d& d1, const TPt3d& d2, const std::string text[3], int32_t mode, double t);
void DrawAngularDimension(const TPt3d& d1, const TPt3d& d2, const TPt3d& c, const std::string& text, int32_t mode,
                          double t);
// One text line at the pen: blanks removed, a leading "{0}" (or the localised diameter prefix)
// drawn as a diameter sign, a trailing "{1}" (or the degree suffix) as a degree sign.
void DrawDimensionLine(const std::string& text);
// The line DrawDimensionLine writes as text, with what the signs replace taken away; the signs
// it draws (tests and measuring).
std::string DimensionLineText(const std::string& text, bool* diameter, bool* degree);

// What a text annotation hands over for drawing (CText's drawing values): the box at the
// anchor's screen point, the annotation font's number, size, ascent and line height, the
// text-edit transfer mode (0 to 2 take effect; any other, such as a new text's 3, draws the ink
// over what is there) and alignment, and the highlight of a text being edited.
struct TextAnnotationDrawRec {
  int16_t cs = 0;
  TPt3d anchor;
  Rect box{0, 0, 0, 0};  // only its width and height matter
  std::string chars;
  int16_t font = 0, size = 12, mode = 3, attribute = 0, ascent = 0, lineHeight = 0, alignment = 0;
  bool highlight = false;
};
// Through a text-edit record over the rectangle (platform/textedit.h): its lines, broken at word
// boundaries within the rectangle's width, clipped to the rectangle; mode 4 inverts the rectangle.
// A highlighted text shows the edit's selection (SetAnnotTextSelectionProc) in the highlight
// colours.
void DrawTextAnnotation(const TextAnnotationDrawRec& text, int32_t mode);
// The text's screen rectangle invalidated: the next repaint leaves the text out once it is gone.
void EraseTextAnnotation(const TextAnnotationDrawRec& text);
// The selection of the text being edited in place (AnnotTextGetSelection); unset, or answering
// false: the selection at the text's end, none shown.
void SetAnnotTextSelectionProc(bool (*proc)(int16_t* start, int16_t* end));
