#pragma once
// The current view and the matrices that place drawing coordinates on the screen.
//
// Every drawing of the geometry window projects through one matrix: the view matrix of the
// current view for the current display CS (the CS the drawing code selects with SetDisplayCS
// before it draws). A display-CS point p goes to screen (zoom q.x + pan x, -zoom q.y + pan y,
// q.z) with q = orientation x (display CS to world) x p: screen x grows to the right, y
// downward, and depth (toward the viewer) is not scaled. "World" is the base CS of work piece 1.
//
// Six view matrices are cached, keyed by display CS, modeller-units flag and display transform;
// the view itself is not part of the key, so whoever changes the view calls
// ClearViewMatrixCache. Returned matrix pointers point into the cache and stay valid until the
// next call of any operation here.
#include "platform/quickdraw.h"
#include "platform/vecmat.h"

#include <cstddef>
#include <cstdint>

struct ViewRecord {
  trMatrix orientation;  // work-piece-1 base coordinates to view coordinates; never translates
  int32_t kind = 2;      // the standard view last chosen; 0 after a free rotation
  double zoom = 8.0;     // screen pixels per part unit
  double panX = 288.0;   // screen position of the view origin
  double panY = 240.0;
};

// The part's "Last View" resource ('view' 0) holds one record in this form, little-endian:
// the 98-byte matrix record, int32 kind, then zoom, pan x and pan y as doubles.
constexpr size_t kViewRecordSize = 126;
void EncodeViewRecord(const ViewRecord& v, uint8_t* out);  // kViewRecordSize bytes
// False, and `v` unchanged, for any other size or a matrix term that is not finite.
bool DecodeViewRecord(const uint8_t* in, size_t size, ViewRecord& v);
// A record a view may be built from: zoom finite and above 0, pan and orientation finite.
bool IsViewRecordUsable(const ViewRecord& v);

ViewRecord& CurrentView();
void GetDefaultViewRecord(ViewRecord* out);
// Zoom of the current view (pixels per part unit), the view scale of the drawing code.
double ViewScale();

// ---- Display CS and cache -------------------------------------------------------------------

// 0 when cs has a display transform (then in force), -1 otherwise.
int32_t SetDisplayCS(int16_t cs, bool modellerUnits);
int16_t GetDisplayCS(bool* outModellerUnits = nullptr);
const trMatrix* CurrentViewMatrix();
const trMatrix* CurrentInverseViewMatrix();
// The display CS's XY plane lies in the screen plane with its axes along the screen's (only
// zoom, the y flip and pan remain).
bool IsViewUnrotated();
// 1 looking straight down the display CS's Z axis, 0 edge-on (squared cosine).
double ComputeViewTilt();
double GetViewTilt();
void ClearViewMatrixCache();
void InvalidateViewMatrixCS(int16_t cs);
// cs < 0 empties the map; else stores (or replaces) the transform of cs. Returns 0.
int32_t SetCSDisplayTransform(int32_t cs, const trMatrix* matrix);
// 0 and a copy when cs has one; -1 otherwise.
int32_t GetCSDisplayTransform(int32_t cs, trMatrix* out);
// The drawing matrix of a CS: the same table as the display transforms, for the code that draws
// the part as a machine state holds it (the geometry of cs is drawn moved by the inverse of
// matrix). cs < 0 clears every CS's matrix; a null matrix changes nothing. Unlike
// SetCSDisplayTransform the change is in force at once: the current display CS is selected again.
// Returns 0.
int32_t SetCSDrawMatrix(int32_t cs, const trMatrix* matrix);
// The CS-drawing flag: while it is off, SetDisplayCS reads no display transform, so the part is
// drawn where its CSs are whatever the table holds. On from the start. Returns the previous
// value; the current display CS is selected again.
bool SetCSDrawingFlag(bool on);
bool GetCSDrawingFlag();

// Cache entries for tests and diagnostics: the entry's CS (0 free) and whether it is current.
int16_t ViewMatrixCacheEntryCS(int index);
int CurrentViewMatrixCacheIndex();
// The current view matrix's build: equal serials stand for the same matrix (an entry built
// again, for any reason, takes a new one).
uint64_t CurrentViewMatrixSerial();

// Called first by ClearViewMatrixCache: ends in-place text editing of the geometry window.
void SetEndInPlaceTextEditHook(void (*hook)());

// ---- Projection -----------------------------------------------------------------------------

TPt3d* WorldToView(TPt3d* p);    // x and y become screen coordinates, z is kept
TPt3d* WorldToView3d(TPt3d* p);  // x, y screen; z depth toward the viewer in part units
// Packed point: h in the high 16 bits, v in the low 16. p is left holding its screen position.
uint32_t WorldToScreenPt(TPt3d* p, bool* outClamped);
// Rounds half away from zero; true when a coordinate was out of range or not finite.
bool Pt3dToQDPoint(const TPt3d* p, Point* out);
inline uint32_t PackPoint(Point pt) { return (uint32_t(uint16_t(pt.h)) << 16) | uint16_t(pt.v); }
inline Point UnpackPoint(uint32_t packed) {
  return Point{int16_t(uint16_t(packed & 0xFFFF)), int16_t(uint16_t(packed >> 16))};
}
// The display-CS point under the pixel at Z = depth; false when the line of sight is parallel
// to the display XY plane (out then holds the point at screen depth 0).
bool ScreenToWorld(uint32_t packedPt, double depth, TPt3d* out);
bool GetScreenParallelXYDir(int32_t workPiece, TPt3d* out);

// ---- Boxes and rectangles -------------------------------------------------------------------

CBox3d* BoxToScreenBox(const CBox3d* box, CBox3d* out);
void ScreenBoxToRect(const CBox3d* box, Rect* out, bool clampToPort);
void BoxToScreenRect(const CBox3d* box, Rect* out, int16_t cs, bool modellerUnits);
bool IsBoxVisible(const CBox3d* box, int16_t cs, const Rect* clip, RgnHandle region, Rect* outSect,
                  bool* outFully);
bool IsRectVisible(const Rect* rect, const Rect* clip, RgnHandle region, Rect* outSect, bool* outFully);
bool BoxOverlapsRect(const CBox3d* box, const TPt3d* offset, CBox3d* outScreenBox, const Rect* rect,
                     bool* outInside, int16_t cs);

// The base CS of work piece 1 (the world of the view), and the CS a work piece's geometry is
// shown in by default: its ZX-plane CS for a lathe work piece, else its base CS.
int16_t ViewWorldCS();
int16_t DefaultDisplayCS(int32_t workPiece);
