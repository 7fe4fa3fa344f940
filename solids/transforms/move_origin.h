#pragma once
// Moving the part origin of a work piece by v (given in the work piece's own CS): everything
// tied to its part zero follows so that the part keeps its place on the machine. Modifiable CSs
// of the work piece move by -v (their geometry keeps its coordinates); geometry, solids,
// operation and process levels, toolpaths, stock, park positions and the part offset of the
// unmodifiable ones are shifted by -v directly. The whole move is one undo step of kind 13,
// which undo and redo replay with the sign alternating.
//
// The machine side (stock box, park positions, part offset) and the views lie above this layer
// and are reached through MoveOriginHooks; an empty hook changes nothing there.
#include <cstddef>
#include <cstdint>

#include "document/op_info.h"
#include "platform/vecmat.h"

struct MoveOriginHooks {
  // The stock box of work piece wp in CS cs (a lathe box holds the radius r in its minimum X
  // and Y and -r in its maximum X and Y).
  bool (*getStockBox)(int32_t wp, int16_t cs, CBox3d* box) = nullptr;
  void (*setStockBox)(int32_t wp, int16_t cs, const CBox3d& box) = nullptr;
  // Coordinate i (0 X, 1 Y, 2 Z) of the work piece's part offset.
  double (*partOffset)(int32_t wp, int i) = nullptr;
  void (*setPartOffset)(int32_t wp, int i, double value) = nullptr;
  // The three axis values of the work piece's automatic park location for a flow (1 to 32), in
  // the work piece's CS; false when the flow has none.
  bool (*getAutoPark)(int32_t wp, int32_t flow, TPt3d* values) = nullptr;
  void (*setAutoPark)(int32_t wp, int32_t flow, const TPt3d& values) = nullptr;
  // The work pieces' stored stock paths deleted and the clearances recalculated.
  void (*resetWorkpiecePaths)() = nullptr;
  void (*zoomToFit)() = nullptr;
  // The geometry window repainted with its display caches cleared.
  void (*refreshGeoWindow)() = nullptr;
  // The cut-part render of every operation marked out of date.
  void (*markRenderOutOfDate)() = nullptr;
  // The open dialogs told of the move; every dimension of the current workgroup measured again.
  void (*originMoved)(const TPt3d& v) = nullptr;
  void (*refreshDimensions)() = nullptr;
};
void SetMoveOriginHooks(const MoveOriginHooks& hooks);
const MoveOriginHooks& GetMoveOriginHooks();

// The levels of an information record shifted by d (expressed in the record's base CS), by its
// machine type and kind. Returns info.
trOpInfo& ShiftOpInfoOrigin(trOpInfo& info, const TPt3d& d);
// The same over the bytes of a record that may be cut short (a stored process entry): the
// machine type and kind are read only when their bytes are there, and a field is shifted only
// when all eight of its bytes are. Answers the number of fields shifted.
int32_t ShiftOpInfoBytes(uint8_t* bytes, size_t length, const TPt3d& d);

// Geometry and solids of unmodifiable CSs of work piece wp translated by u (given in the work
// piece's CS); the first workgroup is current again afterwards.
void MoveWorkpieceGeometry(const TPt3d& u, int32_t wp);
// The whole move, without undo (the undo state runs it too).
void MovePartOrigin(const TPt3d& v, int32_t wp);
// The user's and the plug-ins' move: remembered as the last move, recorded for undo, then run.
void MovePartOriginCommand(const TPt3d& v, int32_t wp);
// The last move made (zero and work piece 1 before any).
TPt3d LastOriginMove();
int32_t LastOriginMoveWorkpiece();

// Puts MovePartOrigin behind the origin-shift undo state.
void InstallMovePartOrigin();

// The internal interface's entry: the point (three doubles, in the work piece's CS) becomes the
// work piece's origin. 0 when done, -1 for a null point or a work piece that does not exist.
extern "C" int32_t qvi_MovePartOrigin(const double* point, int32_t workpiece);
