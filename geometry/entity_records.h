#pragma once
// The fixed-size records of points, lines, circles and curves. They are stored in the part's
// resources with these exact sizes, little-endian, doubles as IEEE binary64; the arrays in
// memory hold the same encoded bytes, and every record is read and written through the codecs
// below. Coordinates are in part units in the CS the record names.
#include "geometry/georef.h"

#include <cstdint>

// Status word of every record.
enum : int32_t {
  kGeoLive = 0,
  kGeoFree = 1,            // slot may be reused or trimmed
  kGeoDeletedForUndo = 2,  // kept intact while an undo record lives
  kGeoDeleted = 3,         // solids
};
inline bool IsDeletedStatus(int32_t status) { return status >= 1 && status <= 3; }

// Attribute byte bits.
enum : uint8_t {
  kAttrHidden = 0x08,
  kAttrSecondMode = 0x20,
  kAttrCut = 0x80,  // clear: air geometry
};

#pragma pack(push, 1)
struct trPoint {
  double x, y, z;
  int32_t joined;     // 1 when the point joins entities at their ends
  int16_t reserved28;
  int32_t status;
  uint8_t selected;
  int16_t reserved35;
  int16_t reserved37;
  int16_t cs;
  uint8_t sheet;      // made in spreadsheet-link mode
  uint8_t attr;
  uint8_t colour;
  int32_t attrSet;    // -1 none
  int32_t kind;       // 1: ref2 holds an angle in degrees
  int16_t reserved52;
  GeoRef extra[2];    // not read here
  GeoRef ref1;        // first joined or referenced entity
  GeoRef ref2;        // second one, or with kind 1 the angle's bytes
  uint8_t reserved86[8];
};
static_assert(sizeof(trPoint) == 94);

struct trLine {
  double start[3];
  double end[3];
  double angle;       // degrees, as the constructions set it
  uint8_t joined;     // ends taken from the joined points
  uint8_t feed;
  GeoRef join1, join2;
  int32_t status;
  uint8_t selected;
  int16_t cs;
  int32_t sheet;      // spreadsheet flag
  uint8_t attr;
  uint8_t colour;
  int32_t attrSet;
  int32_t kind;       // construction kind
  int16_t reserved95;
  GeoRef cref[4];     // construction references
  uint8_t reserved129[2];
};
static_assert(sizeof(trLine) == 131);

struct trCircle {
  double start[3];
  double end[3];
  double radius;
  double centre[3];
  uint32_t dir;       // 1 counter-clockwise
  uint8_t joined;     // an arc whose ends are the joined points
  GeoRef join1, join2;
  int32_t status;
  uint8_t selected;
  int16_t cs;
  int32_t sheetKind;  // 5 to 8: spreadsheet arcs
  uint8_t attr;
  uint8_t colour;
  int32_t attrSet;
  int32_t kind;
  uint8_t reserved122[2];
  GeoRef cref[6];     // cref[2]: centre point entity of a circle that is no spreadsheet arc
};
static_assert(sizeof(trCircle) == 172);

struct trCircleGeo;
// The circle record's geometry (ends, radius, centre, direction) as the plane routines take it.
trCircleGeo CircleRecordGeo(const trCircle& c);

struct trCurve {
  int16_t degree;
  int32_t flags;      // bit 0 rational, bit 1 closed
  int32_t knotCount;
  int32_t ctrlCount;
  double box[6];      // max x, y, z, min x, y, z of the control points
  int32_t status;
  uint8_t joined;
  uint8_t selected;
  int16_t cs;
  uint32_t dataOffset;  // in the curve data block
  GeoRef join1, join2;
  double t0, t1;      // start and end parameters
  uint8_t attr;
  uint8_t colour;
  int32_t attrSet;
};
static_assert(sizeof(trCurve) == 112);
#pragma pack(pop)

constexpr int32_t kPointRecSize = 94;
constexpr int32_t kLineRecSize = 131;
constexpr int32_t kCircleRecSize = 172;
constexpr int32_t kCurveRecSize = 112;

void DecodePoint(const uint8_t* p, trPoint& r);
void EncodePoint(const trPoint& r, uint8_t* p);
void DecodeLine(const uint8_t* p, trLine& r);
void EncodeLine(const trLine& r, uint8_t* p);
void DecodeCircle(const uint8_t* p, trCircle& r);
void EncodeCircle(const trCircle& r, uint8_t* p);
void DecodeCurve(const uint8_t* p, trCurve& r);
void EncodeCurve(const trCurve& r, uint8_t* p);

// Record size of an entity type with an array (0 for other types).
int32_t GeoRecSize(int32_t type);

// The angle a point of kind 1 keeps in the bytes of its second reference.
double PointAngleOf(const trPoint& r);
void SetPointAngle(trPoint& r, double degrees);
