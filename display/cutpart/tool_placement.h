#pragma once
// Turning a flow's tool to its axis, keeping its tool images, and stamping it into a work
// piece's stock at a point. The first record of a tool mesh keeps the mesh's orientation: a
// matrix whose Z column is the tool axis in the drawing CS (the identity: along the drawing
// CS's Z axis).
#include <cstdint>

#include "platform/vecmat.h"

struct CPRImage;
struct ShapeRecord;
struct SpanRgn;

void OrientSlotTool(int32_t slot, int32_t wpSlot, const trMatrix* m, bool rebuild);
void OrientSlotToolToAxis(int32_t slot, int32_t wpSlot, const TPt3d& axis, const TPt3d* xAxis,
                          bool rebuild);
// True when it has just built the slot's tool images.
bool EnsureSlotToolImage(int32_t slot, int32_t wpSlot);
// p in the drawing CS.
void StampToolAt(const TPt3d& p, bool show, int32_t wpSlot, int32_t slot);
void StampToolAtIfMoved(const TPt3d& p, bool show, int32_t wpSlot, int32_t slot);
// q in render space. Kinds: 0 cut (and draw when shown), 1 end of an incomplete sweep, 2 draw.
void StampToolImage(const TPt3d& q, int32_t wpSlot, int32_t slot, int32_t kind, bool show);
// While deferred, a stamp that would show the tool only cuts and leaves the tool to be drawn
// when the run ends on it (ShowDeferredTools): for a run through the program that shows nothing
// between its steps. The picture and the stock end as they would with every tool drawn.
void SetToolDrawingDeferred(bool on);
bool IsToolDrawingDeferred();
// Draws the flow slot's deferred tool where its stamp stood, as that stamp would have drawn it,
// and makes it the slot's pending tool; nothing without one.
void ShowDeferredTool(int32_t flowSlot);
void ShowDeferredTools();
// Tool-image stamps since the count was reset (every cut or shown position).
int64_t RenderStampCount();
void ResetRenderStampCount();
void StampSweepImage(const TPt3d& q, int32_t wpSlot, int32_t slot);
void ConcatSlotToolMatrix(ShapeRecord* mesh, const trMatrix& m);
void MoveSlotToolsToCS(int32_t slot, int16_t prevCS, int16_t newCS);
trMatrix GetSlotToolOrientation(int32_t slot);

// The sweep image: a swept envelope rasterised before it cuts the stock; freed after each use.
CPRImage*& SweepImage();
SpanRgn*& SweepSpans();
void FreeSweepImage();
