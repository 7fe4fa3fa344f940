#pragma once
// The stored stock path of every work piece that holds initial stock: the outline stock
// sections, stock meshes and the lathe stock display are made from. It is a cache, built on
// first use from the work piece's stock solid, its stock workgroup or its stock box, and
// forgotten whenever stock, workgroups, solids or the machine change.
//
// A mill work piece keeps its outline as a closed profile path (counter-clockwise) or, for a
// stock of two nested profiles, as a region table. A lathe work piece keeps main's lathe form:
// a region table of one region (X along the spindle, Y the radius) that the lathe stock reads.
#include <cstdint>

// Kind and index of a work piece's stored stock path: kind 5, index 3w - 3; the profile of a
// lathe work piece whose stock workgroup is not revolved lives under kind 9, index w - 1.
struct StockPathKeyRec {
  int16_t kind = 5;
  int16_t index = -1;
};
StockPathKeyRec StockPathKey(int32_t w, int16_t wg);

// Builds the stored path when a part is open, the work piece holds initial stock and none is
// stored. The stock after every finished operation on w is discarded first, since it was cut
// from another start. True when the path (kind 5, 3w - 3) exists afterwards.
bool EnsureWPStockPath(int32_t w);

// The stored stock paths of one work piece or of all, deleted; the clearances are asked to be
// recalculated and the cut-part render of every operation marked out of date. Nothing while no
// part is open.
void ResetWPStockPaths(int32_t w);
void ResetWorkpiecePaths();

// Stock workgroups: stock flag (record offset 106) 1; revolve flag byte 119; plane setting 138.
bool IsStockWorkgroup(int16_t wg);
bool StockWorkgroupRevolved(int16_t wg);
// The CS of the workgroup's first shape, 0 when it has none or no part is open.
int16_t WorkgroupShapeCS(int16_t wg);
// The first stock workgroup, in list order, whose first shape's CS belongs to work piece w (its
// CS in *cs); 0 when none, when no part is open or while w's stored stock path does not exist.
int16_t FindStockWorkgroup(int32_t w, int16_t* cs);
// Plane setting 0: the work piece's YZ CS, axis X; 1: its ZX CS, axis Y; 2: its base CS, axis Z.
int16_t StockWorkgroupCS(int16_t wg, int32_t w);
// The same CS, with the stock box's extent along that axis (start = minimum, end = maximum).
// Either out pointer may be null.
int16_t StockWorkgroupExtent(int16_t wg, int32_t w, double* start, double* end);

// From one stock workgroup of w: false for a workgroup of another work piece or without shapes.
bool BuildStockPathFromWorkgroup(int32_t w, int16_t wg);
// The stock workgroups in list order until one gives a path.
bool BuildStockPathFromWorkgroups(int32_t w);
// The lathe profile of w's first boundary-represented stock solid, into the stored path.
bool LatheStockProfileFromSolid(int32_t w);

// The work piece whose stock w uses has a stock workgroup that is not revolved.
bool StockIsExtruded(int32_t w);
// -1 for a null out pointer or a work piece that does not exist; else 0 with *out 1 or 0.
extern "C" int32_t qv_StockIsExtruded(int32_t w, int32_t* out);

// What the layers above fill: the cut-part render's out-of-date mark (SetRenderCurrent with
// false, operation -1, notify). Empty: nothing is marked.
struct StockPathHooks {
  void (*setRenderCurrent)(bool current, int32_t op, bool notify) = nullptr;
};
void SetStockPathHooks(const StockPathHooks& hooks);
const StockPathHooks& GetStockPathHooks();
