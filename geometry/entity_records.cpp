/*
 * Converts point, line, circle and curve records between their packed structs and their stored
 * bytes. Each decoder walks a Reader over the bytes and the matching encoder walks a Writer in the
 * same field order, so the sequence of calls is itself the storage format. Small helpers cover the
 * parts the records share: entity references and runs of doubles. The remaining functions give
 * record sizes, keep an angle inside a point's second reference and hand a circle's geometry to
 * the plane routines.
 */
#include "geometry/entity_records.h"

#include "geometry/le_codec.h"
#include "geometry/plane_geom.h"

#include <cstring>

using lecodec::Reader;
using lecodec::Writer;

namespace {

// A reference takes eight bytes, slot first and then type; WriteRef must keep the same order.
GeoRef ReadRef(Reader& in) {
  GeoRef r;
  r.slot = in.i32();
  r.type = in.i32();
  return r;
}
void WriteRef(Writer& out, const GeoRef& r) {
  out.i32(r.slot);
  out.i32(r.type);
}
// Record members may sit at any byte offset: arrays of doubles are moved with memcpy only.
void ReadDoubles(Reader& in, void* p, int n) {
  for (int i = 0; i < n; ++i) {
    const double v = in.f64();
    // The destination can be an unaligned member of a packed struct, so storing through a double
    // pointer would be undefined behaviour on some addresses.
    std::memcpy(static_cast<char*>(p) + i * 8, &v, 8);
  }
}
void WriteDoubles(Writer& out, const void* p, int n) {
  for (int i = 0; i < n; ++i) {
    double v;
    std::memcpy(&v, static_cast<const char*>(p) + i * 8, 8);
    out.f64(v);
  }
}
void ReadPt(Reader& in, void* p) { ReadDoubles(in, p, 3); }
void WritePt(Writer& out, const void* p) { WriteDoubles(out, p, 3); }

}  // namespace

// No length is passed, so p must point at a whole 94-byte record. Adding, dropping or reordering a
// read shifts the fields after it and must be mirrored in EncodePoint.
void DecodePoint(const uint8_t* p, trPoint& r) {
  Reader in(p);
  r.x = in.f64();
  r.y = in.f64();
  r.z = in.f64();
  r.joined = in.i32();
  // The number in a reserved name is its byte offset: three doubles and the joined word take 24 +
  // 4 = 28 bytes.
  r.reserved28 = in.i16();
  r.status = in.i32();
  r.selected = in.u8();
  r.reserved35 = in.i16();
  r.reserved37 = in.i16();
  r.cs = in.i16();
  r.sheet = in.u8();
  r.attr = in.u8();
  r.colour = in.u8();
  r.attrSet = in.i32();
  r.kind = in.i32();
  r.reserved52 = in.i16();
  r.extra[0] = ReadRef(in);
  r.extra[1] = ReadRef(in);
  r.ref1 = ReadRef(in);
  r.ref2 = ReadRef(in);
  in.bytes(r.reserved86, 8);
}

void EncodePoint(const trPoint& r, uint8_t* p) {
  Writer out(p);
  out.f64(r.x);
  out.f64(r.y);
  out.f64(r.z);
  out.i32(r.joined);
  out.i16(r.reserved28);
  out.i32(r.status);
  out.u8(r.selected);
  out.i16(r.reserved35);
  out.i16(r.reserved37);
  out.i16(r.cs);
  out.u8(r.sheet);
  out.u8(r.attr);
  out.u8(r.colour);
  out.i32(r.attrSet);
  out.i32(r.kind);
  out.i16(r.reserved52);
  WriteRef(out, r.extra[0]);
  WriteRef(out, r.extra[1]);
  WriteRef(out, r.ref1);
  WriteRef(out, r.ref2);
  // Reserved bytes are written back as they were read, so decoding and encoding a record preserves
  // them.
  out.bytes(r.reserved86, 8);
}

// Needs 131 readable bytes at p, in the same order as EncodeLine writes them.
void DecodeLine(const uint8_t* p, trLine& r) {
  Reader in(p);
  ReadPt(in, r.start);
  ReadPt(in, r.end);
  r.angle = in.f64();
  r.joined = in.u8();
  r.feed = in.u8();
  r.join1 = ReadRef(in);
  r.join2 = ReadRef(in);
  r.status = in.i32();
  r.selected = in.u8();
  r.cs = in.i16();
  // The sheet value is four bytes wide here but one byte in a point record, so the two layouts
  // cannot share code for this stretch.
  r.sheet = in.i32();
  r.attr = in.u8();
  r.colour = in.u8();
  r.attrSet = in.i32();
  r.kind = in.i32();
  r.reserved95 = in.i16();
  for (GeoRef& c : r.cref) c = ReadRef(in);
  in.bytes(r.reserved129, 2);
}

void EncodeLine(const trLine& r, uint8_t* p) {
  Writer out(p);
  WritePt(out, r.start);
  WritePt(out, r.end);
  out.f64(r.angle);
  out.u8(r.joined);
  out.u8(r.feed);
  WriteRef(out, r.join1);
  WriteRef(out, r.join2);
  out.i32(r.status);
  out.u8(r.selected);
  out.i16(r.cs);
  out.i32(r.sheet);
  out.u8(r.attr);
  out.u8(r.colour);
  out.i32(r.attrSet);
  out.i32(r.kind);
  out.i16(r.reserved95);
  for (const GeoRef& c : r.cref) WriteRef(out, c);
  out.bytes(r.reserved129, 2);
}

// Needs 172 readable bytes at p. The six construction references come last, from offset 124 to the
// end.
void DecodeCircle(const uint8_t* p, trCircle& r) {
  Reader in(p);
  ReadPt(in, r.start);
  ReadPt(in, r.end);
  r.radius = in.f64();
  ReadPt(in, r.centre);
  r.dir = in.u32();
  r.joined = in.u8();
  r.join1 = ReadRef(in);
  r.join2 = ReadRef(in);
  r.status = in.i32();
  r.selected = in.u8();
  r.cs = in.i16();
  r.sheetKind = in.i32();
  r.attr = in.u8();
  r.colour = in.u8();
  r.attrSet = in.i32();
  r.kind = in.i32();
  in.bytes(r.reserved122, 2);
  for (GeoRef& c : r.cref) c = ReadRef(in);
}

void EncodeCircle(const trCircle& r, uint8_t* p) {
  Writer out(p);
  WritePt(out, r.start);
  WritePt(out, r.end);
  out.f64(r.radius);
  WritePt(out, r.centre);
  out.u32(r.dir);
  out.u8(r.joined);
  WriteRef(out, r.join1);
  WriteRef(out, r.join2);
  out.i32(r.status);
  out.u8(r.selected);
  out.i16(r.cs);
  out.i32(r.sheetKind);
  out.u8(r.attr);
  out.u8(r.colour);
  out.i32(r.attrSet);
  out.i32(r.kind);
  out.bytes(r.reserved122, 2);
  for (const GeoRef& c : r.cref) WriteRef(out, c);
}

// Needs 112 readable bytes at p. Unlike in the other records, status comes before the joined byte.
// Knots and control points are not part of the record; dataOffset locates them in the curve data
// block.
void DecodeCurve(const uint8_t* p, trCurve& r) {
  Reader in(p);
  r.degree = in.i16();
  r.flags = in.i32();
  r.knotCount = in.i32();
  r.ctrlCount = in.i32();
  ReadDoubles(in, r.box, 6);
  r.status = in.i32();
  r.joined = in.u8();
  r.selected = in.u8();
  r.cs = in.i16();
  r.dataOffset = in.u32();
  r.join1 = ReadRef(in);
  r.join2 = ReadRef(in);
  r.t0 = in.f64();
  r.t1 = in.f64();
  r.attr = in.u8();
  r.colour = in.u8();
  r.attrSet = in.i32();
}

void EncodeCurve(const trCurve& r, uint8_t* p) {
  Writer out(p);
  out.i16(r.degree);
  out.i32(r.flags);
  out.i32(r.knotCount);
  out.i32(r.ctrlCount);
  WriteDoubles(out, r.box, 6);
  out.i32(r.status);
  out.u8(r.joined);
  out.u8(r.selected);
  out.i16(r.cs);
  out.u32(r.dataOffset);
  WriteRef(out, r.join1);
  WriteRef(out, r.join2);
  out.f64(r.t0);
  out.f64(r.t1);
  out.u8(r.attr);
  out.u8(r.colour);
  out.i32(r.attrSet);
}

int32_t GeoRecSize(int32_t type) {
  switch (type) {
    case kGeoPoint: return kPointRecSize;
    case kGeoLine: return kLineRecSize;
    case kGeoCircle: return kCircleRecSize;
    case kGeoCurve: return kCurveRecSize;
    default: return 0;
  }
}

// Rebuilds the double from the two halves that SetPointAngle stored. The result is an angle only
// for a point of kind 1; with another kind, ref2 is a real reference and its bits mean nothing as
// a double.
double PointAngleOf(const trPoint& r) {
  uint8_t b[8];
  lecodec::PutI32(b, r.ref2.slot);
  lecodec::PutI32(b + 4, r.ref2.type);
  return lecodec::GetF64(b);
}

void SetPointAngle(trPoint& r, double degrees) {
  uint8_t b[8];
  lecodec::PutF64(b, degrees);
  // The low four bytes go to slot and the high four to type. For 90 degrees that gives slot 0 and
  // type 1079410688, so ref2 of such a point must not be followed as an entity reference.
  r.ref2.slot = lecodec::GetI32(b);
  r.ref2.type = lecodec::GetI32(b + 4);
}

trCircleGeo CircleRecordGeo(const trCircle& c) {
  trCircleGeo g;
  g.start = {c.start[0], c.start[1], c.start[2]};
  g.end = {c.end[0], c.end[1], c.end[2]};
  g.radius = c.radius;
  g.centre = {c.centre[0], c.centre[1], c.centre[2]};
  g.direction = int32_t(c.dir);
  return g;
}
