#pragma once
// Reading the engine's stream files back: records of a 32-bit code and a payload whose length
// the code fixes, and the elements the readers make of the records' arcs.
#include "pathdata/elements/feature.h"

#include <cstdint>
#include <istream>

// Payload bytes of a record code; 0 for codes without a payload and for codes the streams do not
// know (they are skipped as bare codes).
size_t Adv3DRecordPayloadSize(int32_t code);

// Reads a stream record by record without ever reading past the end of the file: a record whose
// payload the file no longer holds ends the stream there.
class Adv3DRecordReader {
 public:
  explicit Adv3DRecordReader(std::istream& in);
  // The next whole record; false at the end of the file, at a record cut short, or when the
  // file cannot be read. The payload is valid until the next call.
  bool Next(int32_t& code, const uint8_t*& payload);

 private:
  std::istream& in_;
  uint64_t left_ = 0;
  uint8_t buf_[128] = {};
};

// Whether every real of the record's payload is finite (codes 3, 4, 5, 10, 11; others: true).
bool Adv3DRecordFinite(int32_t code, const uint8_t* payload);

// Two points coincide when every coordinate differs by at most twice the global tolerance.
bool Adv3DCoincide(const TPt3d& a, const TPt3d& b);

// The element of an arc from s to e about centre c with radius r and axis n (the record's
// values, already in part units): a LINE when s and e coincide; a CIRCLE when the axis is the
// Z axis (counter-clockwise for n.z > 0), its centre recomputed from the ends and the radius;
// otherwise, unless planarOnly, an ARC3D turning positively about n from s to e, so its sweep
// lies in (0, 360) degrees.
CFeature Adv3DArcElement(const TPt3d& s, const TPt3d& e, const TPt3d& c, double r,
                         const TPt3d& n, bool planarOnly);
