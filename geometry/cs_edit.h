#pragma once
// Copying and editing coordinate systems: the copy of the current CS and its name, the small
// geometric changes every editing command is made of (compose a change, align Z, align X or Y,
// move the origin, flip, turn about a line), the commands driven by typed values with their
// repeat counts, the standard planes and the alignment with the view.
//
// A change D handed to ModifyCS is written in the CS's own coordinates and maps old CS
// coordinates to new ones: the point that D takes to (0, 0, 0) becomes the new origin.
//
// The copy rule: a command first calls PrepareCSChange, which may turn its copy flag on (the CS
// preferences and the CS's uses decide) and pushes the undo state (11 for a copy, 12 for a
// change in place). With the flag on, every repetition makes a copy of the current CS and
// changes the copy, which becomes current.
#include "platform/vecmat.h"

#include <cstdint>

struct CSRec;

// What editing asks of the views and palettes. Empty hooks: no geometry window (no view
// matrix), nothing redrawn.
struct CSEditHooks {
  // The current view matrix of the geometry window (machine base CS to view); false without one.
  bool (*viewMatrix)(trMatrix* out) = nullptr;
  void (*redrawCSCaption)() = nullptr;
  void (*redrawPaletteCSLabel)() = nullptr;
};
void SetCSEditHooks(const CSEditHooks& hooks);
const CSEditHooks& GetCSEditHooks();

// Undo kinds pushed before a change.
constexpr int32_t kUndoCSCopy = 11;
constexpr int32_t kUndoCSChange = 12;

void NewCSCopyOfCurrent();
// The name gets W and "1)" (W: text 19 and " ("), or the number after an existing W one higher.
void AppendCopySuffix(int16_t n);
// Every field, the name text into the target's own name block.
void CopyCSRecord(const CSRec& from, CSRec& to);
void SwapCSRecords(CSRec& a, CSRec& b);

void ModifyCS(int16_t n, const trMatrix& d);
void ReplaceOrComposeCS(int16_t n, const trMatrix& m, bool replace);
// v in the CS's coordinates. False (the CS turned a quarter turn about its Z instead) when v
// is along Z already.
bool AlignCSZToVector(TPt3d v, int16_t n);
// axis 0 X, 1 Y. False and nothing changed when v has no direction in the XY plane.
bool AlignCSAxisToVector(TPt3d v, int axis, int16_t n, bool toggle);
void MoveCSOriginTo(const TPt3d& p, int16_t n);
void FlipCS(int16_t n);  // X and Z reverse

void PrepareCSChange(bool* copy);
// The value-driven commands on the current CS; points in the current CS.
void SetCSOriginByValue(const TPt3d& p, bool copy, int32_t count);
void SetCSAxisByPoints(const TPt3d& p1, const TPt3d& p2, int axis, bool through, bool copy,
                       int32_t count);
// mode 2: Z along p2 - p1; mode 3: the plane of the three points.
void SetCSByPoints(int mode, const TPt3d& p1, const TPt3d& p2, const TPt3d& p3, bool level,
                   bool copy, int32_t count);
void RotateCSAboutLine(const TPt3d& q, const TPt3d& dir, double degrees, bool copy,
                       int32_t count);

enum : int32_t { kCSStdPlaneXY = 0, kCSStdPlaneXZ = 1, kCSStdPlaneYZ = 2 };
void SetCSStdPlane(int32_t plane, bool copy);
void FlipCurCS(bool copy);
bool AlignCSToView(int16_t n);
// View coordinates to CS n's coordinates; the identity view without a geometry window.
trMatrix& GetViewToCSMatrix(int16_t n, trMatrix& out);
