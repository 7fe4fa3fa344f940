// Which solids and faces lie under the cursor: the solids are drawn in GL's selection mode
// around the point, and with several hits the faces that really show are found by painting
// each candidate in a colour of its own into an off-screen framebuffer of a context of its own.
#include "display/geowindow/display_options.h"
#include "display/geowindow/geo_ports.h"
#include "display/opengl/gl_check.h"
#include "display/opengl/opengl_render.h"
#include "display/opengl/opengl_render_device.h"
#include "display/opengl/opengl_render_private.h"
#include "display/opengl/solid_drawing.h"
#include "display/opengl/gl_surface.h"
#include "platform/toolbox_util.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>

// Runs one GL call and then hands its source text and place to CheckGLCall. The do/while form
// makes the pair a single statement, so it also works as the body of an if without braces.
#define GLC(call)                           \
  do {                                      \
    call;                                   \
    CheckGLCall(#call, __LINE__, __FILE__); \
  } while (0)

namespace {

// Counted in 32-bit words, not bytes. ReadSolidHits bounds its walk by this number, so a buffer
// given to it must be at least this long.
constexpr uint32_t kSelectionBufferSize = 0x28000;
constexpr int32_t kFlagNoSolidPicking = 0x100;
constexpr int32_t kFlagPlainPicking = 0x200;
constexpr double kDepthScale = 2147483647.0;

// The tag of the memory target of the colour pick: the device names its bitmap context by it.
const char kColourPickTarget = 0;

// The solid goes into the high half and the face into the low half. The step through uint32_t
// keeps a face of -1 from spreading its sign over the solid: solid 3, face -1 gives
// 0x00000003FFFFFFFF.
uint64_t PickKey(const SolidHit& h) { return uint64_t(uint32_t(h.solid)) << 32 | uint32_t(h.face); }

}  // namespace

// Walks records of varying length: a name count, the near and far depth, then the names. Hits are
// appended, so the caller clears the list; a zero or negative count adds nothing.
void ReadSolidHits(const uint32_t* buffer, int32_t count, bool faces, std::vector<SolidHit>* hits) {
  if (!buffer || !hits || count <= 0) return;
  size_t at = 0;
  for (int32_t i = 0; i < count && at + 3 <= kSelectionBufferSize; ++i) {
    const uint32_t names = buffer[at];
    // The start of the next record is worked out from this count, so after an unexpected count
    // nothing further can be located.
    if (names > 2) break;
    if (at + 3 + names > kSelectionBufferSize) break;
    if (names > 0) {
      SolidHit h;
      h.solid = int32_t(buffer[at + 3]);
      h.face = faces ? (names > 1 ? int32_t(buffer[at + 4]) : -1) : 0;
      h.nearDepth = buffer[at + 1] / kDepthScale;
      h.farDepth = buffer[at + 2] / kDepthScale;
      hits->push_back(h);
    }
    // A record without names gives no hit but is still stepped over. With two names it takes 5
    // words, so a record at 0 is followed by one at 5.
    at += 3 + names;
  }
}

// x and y are the centre of the picked area. The list is emptied before the checks, so a pick that
// is switched off or cannot start answers with no hits.
void COpenGLRender::PickSolids(std::vector<SolidHit>* hits, int32_t x, int32_t y, int32_t width, int32_t height,
                               bool faces, bool visibleOnly) {
  if (!hits) return;
  hits->clear();
  if ((GetPrefsInt(kPrefsFlagWord) & kFlagNoSolidPicking) != 0 || !IsGLActive() || !IsDisplayBarItem6And7On()) return;
  const int32_t lists = GetPrefsInt(kPrefsDisplayListSwitch), arrays = GetPrefsInt(kPrefsVertexArraySwitch);
  const bool plain = (GetPrefsInt(kPrefsFlagWord) & kFlagPlainPicking) != 0;
  // Both settings stay 0 until the last line of the method puts the saved values back. A return
  // added in between would leave the preferences changed.
  if (plain) SetPrefsInt(kPrefsDisplayListSwitch, 0), SetPrefsInt(kPrefsVertexArraySwitch, 0);
  std::vector<uint32_t> buffer(kSelectionBufferSize, 0);
  GLViewRecord view;
  GetCurrentViewRecord(&view);
  CPrivateOpenGLRenderData::Drawable* d = private_->Current();
  COpenGl& dev = private_->CurrentDevice();
  GrafPtr port = d ? d->port : GrafPtr(GetGeoWindow());
  SolidDrawList list;
  if (dev.BeginSelection(port, &view, x, y, width, height, buffer.data(), int32_t(kSelectionBufferSize),
                         faces ? 1 : 0) == 0) {
    list.Build(private_.get());
    private_->DrawSolidList(list, -1);
    const int32_t count = dev.EndSelection(port);
    ReadSolidHits(buffer.data(), count, faces, hits);
    // A single record is taken as it is; the costlier colour drawing runs only when there are
    // several to choose from.
    if (count > 1 && visibleOnly) {
      // Whole-number halving, with right and bottom exclusive: x 100 and width 5 give left 98 and
      // right 103, which covers pixels 98 to 102.
      const int32_t left = x - width / 2, top = y - height / 2;
      const Rect r{int16_t(top), int16_t(left), int16_t(top + height), int16_t(left + width)};
      // The draw list again, now outside the selection: with the order and depths of a frame.
      SolidDrawList frame;
      dev.Activate(port, &view);
      frame.Build(private_.get());
      private_->KeepVisibleFaces(frame, r, hits);
    }
    dev.Activate(port, &view);
  }
  if (plain) SetPrefsInt(kPrefsDisplayListSwitch, lists), SetPrefsInt(kPrefsVertexArraySwitch, arrays);
}

// Draws the candidates into a bitmap as large as the port and keeps those whose colour appears
// inside rect. The result comes in the order the pixels are met, top row first, not in the order
// of the hits. Without a port area, or when the bitmap drawing cannot start, the list ends up
// empty.
void CPrivateOpenGLRenderData::KeepVisibleFaces(const SolidDrawList& list, const Rect& rect,
                                                std::vector<SolidHit>* hits) {
  if (!hits) return;
  colourPickMap.clear();
  std::map<uint64_t, SolidHit> records;
  for (size_t i = 0; i < hits->size(); ++i) {
    const SolidHit& h = (*hits)[i];
    // emplace keeps the first record of a solid and face, so the depths reported for a duplicate
    // are those of its first hit.
    records.emplace(PickKey(h), h);
    // Counting from 100 keeps each candidate's colour apart from 0, the cleared background. Hit 0
    // gets 100, hit 200 gets 300.
    colourPickMap[PickKey(h)] = uint32_t(i + 100) | 0xFF000000u;  // a later duplicate paints its own
  }
  Drawable* d = Current();
  GrafPtr port = d ? d->port : GrafPtr(GetGeoWindow());
  const int32_t width = port ? port->portRect.right - port->portRect.left : 0;
  const int32_t height = port ? port->portRect.bottom - port->portRect.top : 0;
  std::vector<SolidHit> result;
  if (width > 0 && height > 0) {
    GLViewRecord view;
    GetCurrentViewRecord(&view);
    COpenGl pick;
    if (pick.BeginBitmapDrawing(&kColourPickTarget, &view, width, height) == 0) {
      GLC(glClearColor(0, 0, 0, 0));
      GLC(glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT));
      // Colours are compared exactly afterwards, so whatever could alter them is switched off:
      // logic operations, shading across a face, lighting and blending. The depth test lets the
      // nearest face win each pixel.
      GLC(glDisable(GL_COLOR_LOGIC_OP));
      GLC(glEnable(GL_DEPTH_TEST));
      GLC(glShadeModel(GL_FLAT));
      GLC(glDisable(GL_LIGHTING));
      GLC(glDisable(GL_BLEND));
      colourPick = true;
      DrawSolidList(list, -1);
      colourPick = false;
      const GLImage* image = pick.EndBitmapDrawing(&kColourPickTarget);
      std::map<uint32_t, uint64_t> byColour;
      for (const auto& [key, colour] : colourPickMap) byColour[colour & 0xFFFFFFu] = key;
      std::set<uint32_t> seen;
      // The area around a cursor near the window's edge can reach outside the image, so it is cut
      // to the image before pixels are addressed.
      const int32_t left = std::max<int32_t>(rect.left, 0), top = std::max<int32_t>(rect.top, 0);
      const int32_t right = std::min<int32_t>(rect.right, image->width);
      const int32_t bottom = std::min<int32_t>(rect.bottom, image->height);
      for (int32_t v = top; v < bottom; ++v)
        for (int32_t h = left; h < right; ++h) {
          // Rows are bottom-up, pixels blue, green, red, alpha.
          const uint8_t* p = image->pixels.data() + (size_t(image->height - 1 - v) * size_t(image->width) + size_t(h)) * 4;
          // Red is the lowest byte here: colour 300 (0x12C) is read from red 44, green 1 and blue
          // 0.
          const uint32_t colour = uint32_t(p[2]) | uint32_t(p[1]) << 8 | uint32_t(p[0]) << 16;
          if (!colour || seen.count(colour)) continue;
          const auto it = byColour.find(colour);
          if (it == byColour.end()) continue;
          seen.insert(colour);
          result.push_back(records[it->second]);
        }
    }
  }
  colourPickMap.clear();
  *hits = std::move(result);
}

// The type of target depends on kind: 1 is a Point, 2 a Rect directly followed by an RGBColor,
// otherwise a Rect whose colour comes from index. The outputs are written only when a pixel is
// found.
bool COpenGLRender::FindColourInRect(int32_t kind, const void* target, int32_t index, int16_t* outH, int16_t* outV) {
  if (!target) return false;
  Rect box;
  RGBColor colour;
  if (kind == 1) {
    const Point p = *static_cast<const Point*>(target);
    box = Rect{p.v, p.h, int16_t(p.v + 1), int16_t(p.h + 1)};
  } else {
    box = *static_cast<const Rect*>(target);
  }
  if (kind == 2) {
    std::memcpy(&colour, static_cast<const uint8_t*>(target) + sizeof(Rect), sizeof colour);
  } else {
    Index2Color(index, &colour);
  }
  auto found = [&](int32_t h, int32_t v) {
    if (outH) *outH = int16_t(h);
    if (outV) *outV = int16_t(v);
    return true;
  };
  if (!UseOpenGL() || !IsGLActive()) {
    // Both edges count on the port: a point tests itself and its three neighbours.
    for (int32_t h = box.left; h <= box.right; ++h)
      for (int32_t v = box.top; v <= box.bottom; ++v) {
        RGBColor c;
        GetCPixel(int16_t(h), int16_t(v), &c);
        if (Color2Index(&c) == index) return found(h, v);
      }
    return false;
  }
  // In GL the right and bottom edges are exclusive, so a point reads one pixel.
  const int32_t width = box.right - box.left, height = box.bottom - box.top;
  if (width <= 0 || height <= 0) return false;
  COpenGl* dev = CurrentDevice();
  if (GLSurface* d = dev->Drawable()) d->SelectReadBuffer(true);
  GLC(glFlush());
  GLint vp[4];
  GLC(glGetIntegerv(GL_VIEWPORT, vp));
  std::vector<uint8_t> px(size_t(width) * size_t(height) * 4);
  GLC(glPixelStorei(GL_PACK_ALIGNMENT, 1));
  // GL counts rows from the bottom. With a viewport 600 high, a box from 100 to 110 is read from
  // row 490 up to row 499.
  GLC(glReadPixels(box.left, vp[3] - box.bottom, width, height, GL_BGRA, GL_UNSIGNED_BYTE, px.data()));
  // RGBColor holds 16 bits a channel; the high byte is compared, in the blue, green, red order of
  // the pixels read.
  const int want[3] = {colour.blue >> 8, colour.green >> 8, colour.red >> 8};
  for (int32_t row = 0; row < height; ++row)
    for (int32_t col = 0; col < width; ++col) {
      const uint8_t* p = px.data() + (size_t(row) * size_t(width) + size_t(col)) * 4;
      const bool exact = p[0] == want[0] && p[1] == want[1] && p[2] == want[2];
      bool near = true;
      // Each channel may be off by up to 4, so a wanted 200 accepts 196 to 204. Such a pixel
      // counts only if its colour also maps to the same index.
      for (int k = 0; k < 3; ++k) near = near && std::abs(int(p[k]) - want[k]) < 5;
      if (!exact && near) {
        const RGBColor c{uint16_t(p[2] << 8), uint16_t(p[1] << 8), uint16_t(p[0] << 8)};
        near = Color2Index(&c) == index;
      }
      // Rows come bottom-up: row 0 is the box's bottom row.
      if (exact || near) return found(box.left + col, box.bottom - 1 - row);
    }
  return false;
}
