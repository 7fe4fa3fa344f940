#pragma once
// The numbers every mill process tab computes the same way: the drill tip and shank chamfer
// lengths, the diameter a pointed tool cuts at the top of a hole, the entry angle conversions of
// the entry tabs and the depth cuts of a drilling cycle. Near zero, in the tip rules, means an
// absolute value below 5e-5; those rules answer 0 (or the full diameter) instead of dividing by
// it.
#include <cstdint>
#include <vector>

struct trOpInfo;
struct ProcessRecord;

inline constexpr double kTipNearZero = 5e-5;

// tan((90 - halfAngle) degrees) * diameter / 2: the length of a point of that half angle.
double TipLength(double halfAngle, double diameter);
// How far above the tip the tool reaches its full diameter: the tip cone of a pointed tool, or
// for a chamfer tool (mill kind 7) its tip, its flutes and the draft up to the shank.
double DepthToFullDiameter(const ProcessRecord& record);
double DepthToFullDiameterEx(const ProcessRecord& record);
double FullDiameterZ(const ProcessRecord& record);  // DepthToFullDiameter + Z bottom
// A chamfer tool (kind 7) that reaches above its point into the draft of its shank.
bool UsesShankChamfer(const ProcessRecord& record);
// The diameter the tool cuts at the record's Z top.
double DiameterAtTop(const ProcessRecord& record);
// The value of the item of window 132 differs from DiameterAtTop of the current process by more
// than 5e-5.
bool DiameterItemDiffers(int16_t item);

// The entry angle conversions; each also stores its answer through out when out is given.
double AtanDegrees(double x, double* out = nullptr);
double TanDegrees(double x, double* out = nullptr);      // 0 for exactly 90
double PiProductOf(double a, double b, double* out = nullptr);
double PiQuotientOf(double a, double b, double* out = nullptr);  // b when a is 0
// (b / 2) / tan(AtanDegrees(a)); with a 0 nothing is stored and the answer is 0.
double HalfOverSlope(double a, double b, double* out = nullptr);
double DoubleSlopeProduct(double a, double b, double* out = nullptr);

// The number of depth cuts (+3269) and the actual step (+3205) of a drilling record from its
// depth and its maximum step (+3213); a chip-breaking cycle 15 makes one cut of the maximum
// step. Returns the number of cuts.
int32_t CalcDrillCuts(trOpInfo& info);
// The circular-milling block of a drill record completed: its cuts and step from the above.
inline int32_t FinishCircleMillData(trOpInfo& info) { return CalcDrillCuts(info); }

bool ListContains(int16_t value, const std::vector<int16_t>& list);
