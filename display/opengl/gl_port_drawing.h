#pragma once
// The 2-D port drawing of the geometry window under OpenGL: the port-drawing mode (window
// pixels, y downwards, flat GL state), a port's pen snapshot applied to the device for a drawing
// verb, the GL procedures installed in the ports of the drawables, the oval outline cache, the
// region border, and the small drawing calls of the toolpath display cache.
#include "display/opengl/gl_draw_calls.h"
#include "display/opengl/opengl_render_device.h"
#include "platform/quickdraw.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CPrivateOpenGLRenderData;

// The weight of a pattern as the GL side counts it: the bits that draw the background, summed
// byte by byte (our patterns hold 1 for the foreground). 0 is solid; 1020 the 50 % grey.
int32_t PatternWeight(const uint8_t pattern[8]);
// The pattern drag outlines are drawn with in XOR: the toolbox's grey.
const Pattern& XorOutlinePattern();

// Applies a pen snapshot for a drawing verb (0 frame, 1 paint, 2 erase, 3 invert, 4 fill) to
// the current device; false when it equals the device's (nothing sent) or there is no renderer.
bool ApplyPenState(const GLPenState& state, int32_t verb, bool flushFirst);

// The point list of the oval inscribed in the rectangle, relative to its top-left corner; from
// a cache of at most 10 sizes, emptied whole when an eleventh is needed.
const std::vector<std::pair<double, double>>& GetOvalOutline(const Rect& r);
size_t OvalOutlineCacheSize();
int32_t OvalOutlineUseCount(const Rect& r);  // -1 when the size is not cached
void ClearOvalOutlineCache();

// The border of a region with a pen of w x h: the region minus the intersection of its copies
// shifted by the pen to the left, right, up and down. The caller disposes of it.
RgnHandle FrameRegionOutline(RgnHandle region, int16_t w, int16_t h);
// Each rectangle of the region's bands as one GL quad.
void FillRegionGL(RgnHandle region);

// The current port and private data, and whether the rectangle (when given) meets the port.
bool GetGLDrawingPort(const Rect* r, GrafPtr* port, CPrivateOpenGLRenderData** data);

// Leaves the port-drawing mode (port or none: the one it was entered for) and puts the 3-D
// state back; every 3-D drawing calls it first.
void EndPortDrawing(GrafPtr port);
// The current port's pen snapshot to the device, so that pending lines are drawn.
void SyncPortPenState();

// Calls of the toolpath display cache (nothing without the renderer's private data).
void SetPathColor(const RGBColor& colour);
void SetPathDashed(bool on);
void DrawPointMarker(const TPt3d& point);
void DrawPolyline(const std::vector<TPt3f>& points, bool dashed);
void DrawPointStrip(int32_t count, const double* points, const RGBColor& colour, int32_t step);

// The text procedure's and the label's copy of the text: at most 511 bytes, zero-terminated.
constexpr int32_t kPortTextBuffer = 512;
// The bytes the GL text procedure draws: two-byte characters kept whole, 0x85 as three full
// stops, control bytes (31 or less) dropped. A percent sign stays one: the text reaches the
// text renderer as an argument, never as a format.
std::vector<uint8_t> PortTextBytes(const uint8_t* text, int32_t count);

// The GL procedures of the port record (also reachable for tests).
void GLTextProc(int16_t byteCount, const void* textBuf, Point numer, Point denom);
void GLLineProc(Point newPt);
void GLRectProc(int16_t verb, const Rect* r);
void GLOvalProc(int16_t verb, const Rect* r);
void GLPolyProc(int16_t verb, PolyHandle poly);
void GLRgnProc(int16_t verb, RgnHandle rgn);
void GLBitsProc(const BitMap* srcBits, const Rect* srcRect, const Rect* dstRect, int16_t mode, RgnHandle maskRgn);

// A text label of the 2-D drawing in outline glyphs ("Tahoma Bold", glyph size size x 2 x
// scale) at a point of the port: laid out in window pixels with y upward from
// (pt.h - size / 2, -pt.v - size / 2) x scale, so that its baseline runs size / 2 below the point
// and the glyphs stand upright around it; the text's first 511 bytes at most, drawn as the
// argument of "%s".
void DrawText3D(Point pt, int32_t length, const char* text, int32_t size, double scale);
// The label's copy of its text: at most 511 bytes, up to its first zero byte.
std::string PortLabelText(const char* text, int32_t length);
