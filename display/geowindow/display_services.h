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
#include <vector>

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

// ---- Busy animation ------------------------------------------------------------------------------
// The idle loop's busy picture in window slot 2: on restart (or the first call) the loop of
// 'PICT' pictures is chosen (21000 to 21013, looping from 21006, in (left 6, top 152, right 14,
// bottom 162) while the shared CAD/CAM state reports 2; else 80 to 90 looping from 85 in (9, 151,
// 21, 166)); after that each call at least 3 ticks after the last drawing draws the current
// picture into that rectangle and moves to the next.
struct BusyPictureHooks {
  WindowPtr (*window)() = nullptr;     // window slot 2; null: nothing is drawn
  int32_t (*cadCamState)() = nullptr;  // null: 0
};
void SetBusyPictureHooks(const BusyPictureHooks& hooks);
void AnimateBusyPicture(bool restart);
int16_t GetBusyPictureId();  // the picture the next drawing shows; 0 before the first call
Rect GetBusyPictureRect();

// ---- Pictures from bitmaps -----------------------------------------------------------------------
// A device bitmap as the platform hands it over: planes x bits per pixel give its depth; rows
// bottom first, each padded to 4 bytes, in the format of that depth (1, 4, 8, 16, 24 or 32
// bits); the colour table (blue, green, red, 0 per entry) for the depths that have one.
struct DeviceBitmap {
  int32_t width = 0;
  int32_t height = 0;
  int16_t planes = 1;
  int16_t bitsPerPixel = 24;
  std::vector<uint8_t> bits;
  std::vector<uint8_t> colours;
};
// The header of a device-independent bitmap for it: 40 bytes, compression 0, 1 bit (2 colours)
// for depth 1, 4 (16) for 2 to 4, 8 (256) for 5 to 8, 16 (65,536) for 9 to 16, 24 up to 24 and
// 32 above, without a table from 24 bits; image size = height x the row rounded to 4 bytes.
struct BitmapInfoHeader {
  int32_t size = 40;
  int32_t width = 0;
  int32_t height = 0;
  int16_t planes = 1;
  int16_t bitCount = 0;
  int32_t compression = 0;
  int32_t sizeImage = 0;
  int32_t xPelsPerMeter = 0;
  int32_t yPelsPerMeter = 0;
  int32_t clrUsed = 0;
  int32_t clrImportant = 0;
};
BitmapInfoHeader MakeBitmapInfo(const DeviceBitmap& bitmap);
// A complete BMP file image: "BM", file size, 0, the offset of the bits (14 + 40 + 4 x colours),
// the header, the colour table (missing entries black) and the rows. Empty when the bitmap is
// empty, its rows are shorter than the header says or its depth is not one the header keeps.
std::vector<uint8_t> BitmapToBMPBytes(const DeviceBitmap& bitmap);
// A picture handle: int16 size (BMP length + 10, kept in 16 bits), int16 top 0, left 0, bottom
// = height, right = width, then the BMP file image. Null when there is no BMP image or no
// memory. The caller owns the handle.
Handle BitmapToPictHandle(const DeviceBitmap& bitmap);
