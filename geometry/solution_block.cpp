/*
 * Stores candidate points, lines and circles as packed byte records, each field written and read
 * at a fixed offset. An adder takes the record at the current count, fills its fields, stamps the
 * CS number and then raises the count. The readers go back through the same offsets, so writer and
 * reader of a field must change together. The CS query and the scratch block are shared by the
 * whole program.
 */
#include "geometry/solution_block.h"

#include <bit>
#include <cstring>

namespace {

int16_t (*gCSQuery)() = nullptr;

int16_t CurrentCS() { return gCSQuery ? gCSQuery() : int16_t(0); }

// Field offsets of the records (point, line, circle).
constexpr int kPtX = 0, kPtReserved28 = 28, kPtStatus = 30, kPtSelected = 34, kPtCS = 39,
              kPtKind = 48, kPtReserved52 = 52;
// Each end is three doubles, so the z values lie at 16 and 40.
constexpr int kLnStartX = 0, kLnEndX = 24, kLnJoined = 56, kLnFeed = 57, kLnStatus = 74,
              kLnSelected = 78, kLnCS = 79, kLnReserved95 = 95;
// The radius stands before the centre here; the centre's z lies at 72.
constexpr int kCiRadius = 48, kCiCentre = 56, kCiDirection = 80, kCiJoined = 84, kCiStatus = 101,
              kCiSelected = 105, kCiCS = 106, kCiReserved122 = 122, kCiRef3 = 140;

}  // namespace

// Bytes go out lowest first by shifting, so neither the machine's byte order nor the alignment of
// the offset matters. The value 258 becomes 2, 1, 0, 0. Going through unsigned keeps negative
// values well defined.
void PutSolutionInt32(uint8_t* r, int off, int32_t v) {
  const uint32_t u = uint32_t(v);
  for (int i = 0; i < 4; ++i) r[off + i] = uint8_t(u >> (8 * i));
}

void PutSolutionInt16(uint8_t* r, int off, int16_t v) {
  const uint16_t u = uint16_t(v);
  r[off] = uint8_t(u);
  r[off + 1] = uint8_t(u >> 8);
}

// The bit pattern is stored, not a converted number, so each double reads back exactly.
void PutSolutionDouble(uint8_t* r, int off, double v) {
  const uint64_t u = std::bit_cast<uint64_t>(v);
  for (int i = 0; i < 8; ++i) r[off + i] = uint8_t(u >> (8 * i));
}

int32_t GetSolutionInt32(const uint8_t* r, int off) {
  uint32_t u = 0;
  // Each byte is widened before the shift; as a plain int, a high byte moved by 24 could run into
  // the sign bit.
  for (int i = 0; i < 4; ++i) u |= uint32_t(r[off + i]) << (8 * i);
  return int32_t(u);
}

int16_t GetSolutionInt16(const uint8_t* r, int off) {
  return int16_t(uint16_t(r[off] | (uint16_t(r[off + 1]) << 8)));
}

double GetSolutionDouble(const uint8_t* r, int off) {
  uint64_t u = 0;
  for (int i = 0; i < 8; ++i) u |= uint64_t(r[off + i]) << (8 * i);
  return std::bit_cast<double>(u);
}

SolutionBlock& ScratchTables() {
  // Built on the first call with zero counts and zeroed records, then kept until the program ends.
  static SolutionBlock block;
  return block;
}

void SetSolutionCSQuery(int16_t (*query)()) { gCSQuery = query; }

// Since the records survive, a reused one still holds old bytes in the fields its adder does not
// write.
void EmptySolutionBlock(SolutionBlock& block) {
  block.pointCount = 0;
  block.lineCount = 0;
  block.circleCount = 0;
}

int AddSolutionPoint(const TPt3d& p, int32_t kind, SolutionBlock& block) {
  const int i = block.pointCount;
  // Valid positions are 0 to 29. The count is a plain field of the block, so a negative one is
  // refused too, before it can index the array.
  if (i < 0 || i >= kSolutionPointRoom) return -1;
  uint8_t* r = block.points[i];
  PutSolutionDouble(r, kPtX, p.x);
  PutSolutionDouble(r, kPtX + 8, p.y);
  PutSolutionDouble(r, kPtX + 16, p.z);
  PutSolutionInt16(r, kPtReserved28, -1);
  PutSolutionInt32(r, kPtStatus, 0);
  r[kPtSelected] = 0;
  PutSolutionInt16(r, kPtCS, CurrentCS());
  PutSolutionInt32(r, kPtKind, kind);
  PutSolutionInt16(r, kPtReserved52, 0);
  // The count rises only after the record is filled; a refused call leaves the block untouched.
  block.pointCount = int16_t(i + 1);
  return i;
}

int AddSolutionLine(const TPt3d& p1, const TPt3d& p2, SolutionBlock& block) {
  const int i = block.lineCount;
  if (i < 0 || i >= kSolutionLineRoom) return -1;
  uint8_t* r = block.lines[i];
  // z of both ends is not written: the constructions set it themselves.
  PutSolutionDouble(r, kLnStartX, p1.x);
  PutSolutionDouble(r, kLnStartX + 8, p1.y);
  PutSolutionDouble(r, kLnEndX, p2.x);
  PutSolutionDouble(r, kLnEndX + 8, p2.y);
  r[kLnJoined] = 0;
  r[kLnFeed] = 1;
  PutSolutionInt32(r, kLnStatus, 0);
  r[kLnSelected] = 0;
  PutSolutionInt16(r, kLnCS, CurrentCS());
  PutSolutionInt16(r, kLnReserved95, 0);
  block.lineCount = int16_t(i + 1);
  return i;
}

// As with lines, z is not written: the centre keeps the z the record had before. centreIndex is
// stored as given, without a check against pointCount.
int AddSolutionCircle(double cx, double cy, double radius, int32_t centreIndex, int32_t direction,
                      SolutionBlock& block) {
  const int i = block.circleCount;
  if (i < 0 || i >= kSolutionCircleRoom) return -1;
  uint8_t* r = block.circles[i];
  PutSolutionDouble(r, kCiCentre, cx);
  PutSolutionDouble(r, kCiCentre + 8, cy);
  PutSolutionDouble(r, kCiRadius, radius);
  PutSolutionInt32(r, kCiDirection, direction);
  PutSolutionInt32(r, kCiRef3, centreIndex);  // reference to a point of this block: type 0
  PutSolutionInt32(r, kCiRef3 + 4, 0);
  r[kCiJoined] = 0;
  PutSolutionInt32(r, kCiStatus, 0);
  r[kCiSelected] = 0;
  PutSolutionInt16(r, kCiCS, CurrentCS());
  PutSolutionInt16(r, kCiReserved122, 0);
  block.circleCount = int16_t(i + 1);
  return i;
}

TPt3d SolutionPoint(const SolutionBlock& block, int index) {
  // The bound is the room, not the count. With 2 points in the block, index 5 still returns the
  // bytes lying there, so callers must compare with pointCount themselves.
  if (index < 0 || index >= kSolutionPointRoom) return {};
  const uint8_t* r = block.points[index];
  return {GetSolutionDouble(r, kPtX), GetSolutionDouble(r, kPtX + 8), GetSolutionDouble(r, kPtX + 16)};
}

int32_t SolutionPointKind(const SolutionBlock& block, int index) {
  if (index < 0 || index >= kSolutionPointRoom) return 0;
  return GetSolutionInt32(block.points[index], kPtKind);
}

int16_t SolutionPointReserved52(const SolutionBlock& block, int index) {
  if (index < 0 || index >= kSolutionPointRoom) return 0;
  return GetSolutionInt16(block.points[index], kPtReserved52);
}

void SolutionLine(const SolutionBlock& block, int index, TPt3d& start, TPt3d& end) {
  if (index < 0 || index >= kSolutionLineRoom) {
    start = end = {};
    return;
  }
  const uint8_t* r = block.lines[index];
  start = {GetSolutionDouble(r, kLnStartX), GetSolutionDouble(r, kLnStartX + 8),
           GetSolutionDouble(r, kLnStartX + 16)};
  end = {GetSolutionDouble(r, kLnEndX), GetSolutionDouble(r, kLnEndX + 8),
         GetSolutionDouble(r, kLnEndX + 16)};
}

void SolutionCircle(const SolutionBlock& block, int index, TPt3d& centre, double& radius,
                    int32_t& direction, int32_t* centreSlot) {
  if (index < 0 || index >= kSolutionCircleRoom) {
    centre = {};
    radius = 0;
    direction = 0;
    // 0 is a valid point position, so -1 marks the absence of a centre reference.
    if (centreSlot) *centreSlot = -1;
    return;
  }
  const uint8_t* r = block.circles[index];
  centre = {GetSolutionDouble(r, kCiCentre), GetSolutionDouble(r, kCiCentre + 8),
            GetSolutionDouble(r, kCiCentre + 16)};
  radius = GetSolutionDouble(r, kCiRadius);
  direction = GetSolutionInt32(r, kCiDirection);
  if (centreSlot) *centreSlot = GetSolutionInt32(r, kCiRef3);
}

// The CS field has a different offset in each record kind. A result of 0 can mean no CS, an index
// outside the room or an unknown kind.
int16_t SolutionRecordCS(const SolutionBlock& block, int kind, int index) {
  switch (kind) {
    case 0:
      return index >= 0 && index < kSolutionPointRoom ? GetSolutionInt16(block.points[index], kPtCS) : 0;
    case 1:
      return index >= 0 && index < kSolutionLineRoom ? GetSolutionInt16(block.lines[index], kLnCS) : 0;
    case 2:
      return index >= 0 && index < kSolutionCircleRoom ? GetSolutionInt16(block.circles[index], kCiCS) : 0;
    default:
      return 0;
  }
}
