#pragma once
// Whether the solids of a contour or pocket process stand upright in a CS, so that horizontal Z
// levels can treat them (2.5-D obstacles): every face that spans the process's depth band is a
// wall, an underside, or a flat top level with the body's top.
#include <cstdint>
#include <vector>

// A mill process of kind 1 (contour) or 2 (pocket).
bool IsContourOrPocket(int16_t process);
// A faceted body fails. Faces whose box in CS cs reaches from at most a - tol up to at least
// b + tol (tol the geometric tolerance) are classified against the CS's tool direction: a wall
// or underside passes, a flat face only at the body's top, anything else fails.
bool SolidStandsUpright(int32_t solid, int16_t cs, double a, double b);
// Every listed solid stands upright with the process record's two depths (the doubles at 394
// and 386).
bool SolidsStandUpright(const std::vector<int32_t>& solids, int16_t process, int16_t cs);
bool FixturesStandUpright(int16_t process, int16_t cs);
bool PartsStandUpright(int16_t process, int16_t cs);
// Contour and pocket processes only: the stock solids (faceted ones too) stand upright; without
// stock solids, a lathe work piece when the CS's Z is parallel to its base Z, otherwise (a stock
// box) when the CS's Z lies along an axis of the work piece's base CS. A work piece with a
// stock workgroup: false for a revolved profile, else true when the CS's Z is parallel to the
// profile's plane CS's Z.
bool StockAllowsZLevels(int16_t process, int16_t cs);
