#pragma once
// The solution block: where intersections and constructions put their candidate points, lines and
// circles. Its bytes are the layout of the scratch tables (a count and the records of each kind,
// packed, little-endian), so records are written field by field at their offsets.
#include <cstdint>

#include "platform/vecmat.h"

inline constexpr int kSolutionPointRoom = 30;
inline constexpr int kSolutionLineRoom = 5;
inline constexpr int kSolutionCircleRoom = 10;
inline constexpr int kPointRecordSize = 94;
inline constexpr int kLineRecordSize = 131;
inline constexpr int kCircleRecordSize = 172;

#pragma pack(push, 1)
struct SolutionBlock {
  int16_t pointCount = 0;
  uint8_t points[kSolutionPointRoom][kPointRecordSize] = {};
  int16_t lineCount = 0;
  uint8_t lines[kSolutionLineRoom][kLineRecordSize] = {};
  int16_t circleCount = 0;
  uint8_t circles[kSolutionCircleRoom][kCircleRecordSize] = {};
};
#pragma pack(pop)
static_assert(sizeof(SolutionBlock) == 5201);

// Kinds written into a solution point's kind field.
enum : int32_t {
  kSolCircleCentre = 2,
  kSolLineLine = 4,
  kSolLineCircle = 5,
  kSolCircleCircle = 6,
  kSolFirstContact = 7,
  kSolSecondContact = 8,
};

// The construction's solution list (one block for the program).
SolutionBlock& ScratchTables();

// The CS number stamped on new records: the current CS, supplied by the coordinate-system layer
// through this query; 0 (none) until it is installed.
void SetSolutionCSQuery(int16_t (*query)());

// Sets the three counts to 0; the records stay as they were.
void EmptySolutionBlock(SolutionBlock& block);

// Each adder returns the 0-based position of the new record, or -1 (nothing written) when the
// block has no room left.
int AddSolutionPoint(const TPt3d& point, int32_t kind, SolutionBlock& block);
int AddSolutionLine(const TPt3d& p1, const TPt3d& p2, SolutionBlock& block);
int AddSolutionCircle(double cx, double cy, double radius, int32_t centreIndex, int32_t direction,
                      SolutionBlock& block);

// Reading records back (index within the count; out-of-range indexes give zero values).
TPt3d SolutionPoint(const SolutionBlock& block, int index);
int32_t SolutionPointKind(const SolutionBlock& block, int index);
int16_t SolutionPointReserved52(const SolutionBlock& block, int index);
void SolutionLine(const SolutionBlock& block, int index, TPt3d& start, TPt3d& end);
// Centre (x, y, z), radius and direction of a circle record; the reference 3 slot in centreSlot.
void SolutionCircle(const SolutionBlock& block, int index, TPt3d& centre, double& radius,
                    int32_t& direction, int32_t* centreSlot = nullptr);
int16_t SolutionRecordCS(const SolutionBlock& block, int kind, int index);  // kind 0, 1, 2

// Raw field writers for the constructions that fill more than the adders do.
void PutSolutionDouble(uint8_t* record, int offset, double v);
void PutSolutionInt32(uint8_t* record, int offset, int32_t v);
void PutSolutionInt16(uint8_t* record, int offset, int16_t v);
double GetSolutionDouble(const uint8_t* record, int offset);
int32_t GetSolutionInt32(const uint8_t* record, int offset);
int16_t GetSolutionInt16(const uint8_t* record, int offset);
