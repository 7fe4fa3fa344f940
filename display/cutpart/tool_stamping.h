#pragma once
// Stamping a tool image set into the stock at one position: the span routines that subtract a
// tool image from the stock image layer by layer and repaint the pixels whose visible surface
// changed, the routines that only show the tool against the stock, and StampTool, which places a
// tool slot's images and picks the routine.
#include <cstdint>

#include "platform/quickdraw.h"
#include "platform/vecmat.h"

struct CPRImage;
struct SpanRgn;

// Arguments shared by the span routines. Pictures are pixel bases addressed by
// pixel index = row x stride + column; screenIndex and toolIndex are the indices of column 0 on
// the region's first row in the pictures and in the tool layer.
struct ToolSpanArgs {
  uint8_t* stockPicture = nullptr;
  uint8_t* compositePicture = nullptr;  // may be null
  const CPRImage* tool = nullptr;
  CPRImage* stock = nullptr;
  const SpanRgn* region = nullptr;
  bool drawAll = true;                  // false: the ghost is a checkerboard
  int32_t screenIndex = 0;
  int32_t toolIndex = 0;
  int32_t stride = 0;
  int32_t toolWidth = 0;
  int32_t depthOffset = 0;
  Rect* dirty = nullptr;
  int32_t slot = 0;
};

bool CutStockGhostHighlight(const ToolSpanArgs& a);
bool CutStockGhost(const ToolSpanArgs& a);
bool CutStockHighlight(const ToolSpanArgs& a);
bool CutStock(const ToolSpanArgs& a);
bool GhostToolHighlight(const ToolSpanArgs& a);
bool GhostTool(const ToolSpanArgs& a);
bool ShowCutHighlight(const ToolSpanArgs& a);
bool ShowCut(const ToolSpanArgs& a);
bool DrawToolTop(const ToolSpanArgs& a);

// One span of the tool's top surface where no stock image lies, into the composite picture.
void DrawToolSpan(int32_t row, int32_t from, int32_t to, int32_t toolIndex, int32_t screenIndex,
                  const int16_t* topDepths, const uint16_t* topColours, uint8_t* composite,
                  int32_t depthOffset, bool drawAll, bool* dirtySet, Rect* dirty);

// Paints layer 0's top colours of the slot's stock image into the geometry window's port:
// 0 without an image, else 1.
int32_t BlitStockImage(int32_t slot);

// Stamp kinds: 0 cut and show when shown, 1 end of a sweep whose feature is not complete,
// 2 show only.
bool StampTool(const TPt3d& p, int32_t kind, bool show, bool mode2, int32_t stockSlot,
               int32_t toolSlot, Rect* changed);

// The render phase of the playback (2 stamping with whole tool images, 3 with images built for
// the position, 5 no images built here).
int32_t GetRenderPhase();
void SetRenderPhase(int32_t phase);

// Holder settings of the render (display/cutpart/render_switches.h): until the render
// preferences apply them, holders are not shown and holder images do not cut.
bool GetHoldersDoNotCut();
bool GetHoldersShown();
