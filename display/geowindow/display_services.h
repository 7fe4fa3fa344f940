#pragma once
// Small services of the display code: saving and restoring the default folder around file
// access, remembered dialog positions, feature records for drawing, hatch clipping, the window's
// box in model coordinates, segment labels and small box and type tests.
#include "geometry/plane_geom.h"
#include "platform/quickdraw.h"
#include "platform/vecmat.h"
#include "platform/windows.h"

#include <cstdint>
#include <functional>

class CFeature;

// ---- Folders -------------------------------------------------------------------------------------
struct FolderSaver {
  bool failed = false;
  int16_t volume = 0;
};
void SetVolAndSave(FolderSaver* saver, int16_t volume);
void SaveCurrentDirectory(FolderSaver* saver, const char* path);
void SaveVol(FolderSaver* saver);
bool TrySetVol(FolderSaver* saver, int16_t volume);
bool TrySetCurrentDirectory(FolderSaver* saver, const char* path);
void RestoreVol(const FolderSaver* saver);
int16_t GetDefaultVol();

// ---- Dialog positions (three slots, (-1, -1) unset) ---------------------------------------------
constexpr int kDlogPosSlots = 3;
void ResetDlogPosSlots();
// False for an unset slot; else the window goes to the slot's point and the answer is true.
// Without a window: an alert, and true.
bool AlignToDlogPos(WindowPtr window, int slot);
void MarkDlogPos(WindowPtr window, int slot);
Point GetDlogPos(int slot);

// ---- Geometry for drawing ------------------------------------------------------------------------
// True for rapids and threads (3, 12, 19, 33, 44).
bool IsRapidOrThreadType(int32_t type);
bool IsRapidOrThreadType(const CFeature& f);
bool IsBoxEmpty(const CBox3d& box);  // minimum above maximum in x or y
CBox3d& IntersectBox2d(CBox3d& box, const CBox3d& other);
void MakeLineFeature(CFeature* f, const TPt3d& start, const TPt3d& end);
void MakeArcFeature(CFeature* f, const TPt3d& start, const TPt3d& end, const TPt3d& centre,
                    double radius, int32_t direction);
// The part of the segment inside the polygon of n points; false when its line meets the
// polygon's edges in fewer than two distinct points or the segment lies outside them.
bool ClipSegmentToPolygon(trLineGeo& segment, const TPt3d* polygon, int32_t n);
// count + 1 segments, each shifted by step along axis (0 x, 1 y) from the first, clipped to the
// polygon; the callback gets every piece that remains.
void HatchPolygon(int32_t axis, int32_t count, double step, const TPt3d* polygon, int32_t n,
                  const trLineGeo& first, const std::function<void(const trLineGeo&)>& callback);
// The window's corners at depth 0 in a drawing CS, as a plan box; false when they cannot be
// unprojected.
bool GetWindowBoxInCS(int16_t cs, CBox3d* box);
bool ClipBoxToWindow(const TPt3d* points, int32_t n, int16_t cs, CBox3d* box);
// Queues the label at the rounded middle of the segment's visible part; the pen stays.
void QueueSegmentLabel(char letter, int32_t number, const TPt3d& start, const TPt3d& end);
