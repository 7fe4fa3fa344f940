#pragma once
// Dimensions: annotations of a workgroup (reference type 14) that measure a distance, angle,
// diameter, radius or point coordinate of up to three referenced entities, with extension
// lines, a dimension line or arc and up to three lines of text. A dimension is built from its
// references, formats its own text, knows its screen extent and text rectangle, tells which of
// its parts lies under a point and follows its references when they move.
//
// The stored form is the 310-byte record of the workgroup's 'dlst' (offsets in dimrec,
// geometry/dimension_edits.h). Its text lines are 32-byte fields that need not hold a zero
// byte (records come from part files): they are read as at most 32 bytes and written back as
// they were, and every text made here is cut at 31 characters so that it stays terminated.
#include "geometry/georef.h"
#include "platform/quickdraw.h"
#include "platform/vecmat.h"

#include <cstdint>
#include <string>

// Base of annotations: status (0 at construction), CS, and two flag bytes (1 and 0).
class CAnnGeneral {
 public:
  virtual ~CAnnGeneral() = default;
  void CopyFrom(const CAnnGeneral& other) {
    status = other.status;
    cs = other.cs;
    flagA = other.flagA;
    flagB = other.flagB;
  }
  int32_t status = 0;  // 2 valid, 0 erased or not rebuilt
  int16_t cs = 0;
  uint8_t flagA = 1;
  uint8_t flagB = 0;
};

constexpr int32_t kDimTextSize = 32;

class CDimension : public CAnnGeneral {
 public:
  CDimension();
  void CopyFrom(const CDimension& other) { *this = other; }

  // Builds the dimension of `kind` from up to three references (null: none); false, leaving
  // the dimension unusable, for an invalid or deleted point, parallel lines and zero ordinates.
  bool Create(const GeoRef* a, const GeoRef* b, const GeoRef* c, int32_t kind);
  // Erase, build again from the stored references and draw; status 0 when that fails.
  void Rebuild();
  // A referenced entity moved (which: 1 to 3, the reference's place); true when the dimension
  // changed and was drawn again.
  bool OnReferenceMoved(const GeoRef& ref, int32_t which);
  // Drawn and erased only while dimensions are shown; erase with invalidate sets status 0.
  void Draw(int32_t mode) const;
  void Erase(bool invalidate);
  // Extends the box by the dimension's lines and its text box.
  void GetBounds(CBox3d& box) const;
  void GetTextRect(Rect* rect, TPt3d* point) const;
  bool TextIntersects(const Rect& rect) const;
  // part: 1 text, 4 dimension line or arc, 5 first extension line, 6 second; 0 and false
  // when nothing is hit.
  bool HitTest(uint32_t packedPoint, int32_t* part, Rect* rect) const;
  bool FindReference(const GeoRef& ref, int32_t* which) const;
  bool IsOrdinate() const { return kind == 4 || kind == 5 || kind == 10; }

  void ToRecord(uint8_t* out) const;      // 310 bytes
  void FromRecord(const uint8_t* record);  // 310 bytes; base flag A becomes 1
  static int32_t GetStoredSize() { return 326; }

  // Text line i (0 to 2) as a string of at most 32 characters.
  std::string Text(int32_t i) const;

  int32_t kind = 0;
  GeoRef refs[3];
  TPt3d A1, M1, A2, M2, C, D1, D2;
  double textPos = 0.5;
  char text[3][kDimTextSize] = {};
  int16_t decimals = 4;

 private:
  // The text point: on the arc for angular kinds, else on D1 to D2.
  TPt3d TextPoint() const;
  // The widest of the texts in font 0 size 12 (a first width below 1 counts as 0).
  int32_t TextWidth() const;
};

// Formats into a 32-byte line: the text is cut at 31 characters and always terminated.
void FormatDimValue(char* line, const char* prefix, int32_t decimals, double value, const char* suffix);

// The six-decimals switch the constructor reads (off unless set).
void SetDimSixDecimals(bool on);
