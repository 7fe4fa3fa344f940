// The ground shadow: the shown solids painted white on black, looking along one axis, into an
// off-screen framebuffer of a context of its own; the picture, blurred, becomes a grey texture
// laid on a rectangle just beyond the solids' box, under the shaded solids.
#include "display/geowindow/geo_ports.h"
#include "display/opengl/gl_check.h"
#include "display/opengl/opengl_render.h"
#include "display/opengl/opengl_render_device.h"
#include "display/opengl/opengl_render_private.h"
#include "display/opengl/shadow_image.h"
#include "geometry/machine_def_seam.h"
#include "display/opengl/solid_drawing.h"
#include "pathdata/curves/modeller_units.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

#define GLC(call)                           \
  do {                                      \
    call;                                   \
    CheckGLCall(#call, __LINE__, __FILE__); \
  } while (0)

namespace {

// The tag of the shadow's memory target: the device names its bitmap context by it.
const char kShadowTarget = 0;

// The box of the listed solids in the display CS; false when there is none.
bool ListBox(const SolidDrawList& list, double lo[3], double hi[3]) {
  for (int k = 0; k < 3; ++k) lo[k] = 1e300, hi[k] = -1e300;
  const double from = ModellerFromFactor();
  for (const SolidDrawItem& item : list.items) {
    DisplaySolid s;
    if (!GetDisplaySolid(item.solid, &s)) continue;
    const CBiBBox box = CBiEntity(s.body).bbox();
    if (box.minpnt.x > box.maxpnt.x) continue;
    WidenByDisplayBox(s, box, from, lo, hi);
  }
  return lo[0] <= hi[0];
}

// The screen's up direction in display coordinates: the second row of the model-view rotation.
void ScreenUp(double up[3]) {
  GLdouble m[16];
  GLC(glGetDoublev(GL_MODELVIEW_MATRIX, m));
  const double len = std::sqrt(m[1] * m[1] + m[5] * m[5] + m[9] * m[9]);
  for (int k = 0; k < 3; ++k) up[k] = len > 0 ? m[1 + 4 * k] / len : 0;
}

bool IsUnit(double v) { return std::fabs(std::fabs(v) - 1) < 1e-9; }

}  // namespace

void CPrivateOpenGLRenderData::DrawGroundShadow(const SolidDrawList* list, bool draw) {
  EndPortDrawing(nullptr);
  if (!list || list->items.empty()) return;
  COpenGLRender* r = GetOpenGLRender();
  const int32_t filter = softShadows ? 3 : 0;
  const int32_t setting = r->GetPrefsInt(kPrefsGroundShadow);
  bool same = shadowSolids.size() == list->items.size() && shadowTransparent.size() == list->items.size() &&
              filter == shadowFilter && setting == shadowSetting;
  for (size_t i = 0; same && i < list->items.size(); ++i)
    same = shadowSolids[i] == list->items[i].solid && shadowTransparent[i] == list->items[i].transparent;
  if (!same) {
    shadowSolids.clear();
    shadowTransparent.clear();
    for (const SolidDrawItem& item : list->items) {
      shadowSolids.push_back(item.solid);
      shadowTransparent.push_back(item.transparent);
    }
    shadowFilter = shadowSetting = -1;
    if (shadowTextures[3] != 0) {
      GLC(glDeleteTextures(4, shadowTextures));
      std::fill(shadowTextures, shadowTextures + 4, 0u);
    }
  }
  double lo[3], hi[3];
  if (shadowTextures[3] == 0 && !shadowSolids.empty() && ListBox(*list, lo, hi)) {
    ShadowKernel kernel;
    if (filter == 3) MakeShadowKernel(3.0, 3, &kernel);
    else MakeShadowKernel(1.0, 0, &kernel);
    const int32_t filterSize = kernel.n / 2;
    shadowFilter = filter;
    shadowSetting = setting;
    const int32_t S = softShadows ? 128 : 256;
    const int32_t picture = S - 2 * filterSize;
    const double c[3] = {(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2};
    const double h[3] = {(hi[0] - lo[0]) / 2, (hi[1] - lo[1]) / 2, (hi[2] - lo[2]) / 2};
    // The axis the shadow is cast along: the screen's vertical where it is a display axis.
    double up[3];
    ScreenUp(up);
    static const int32_t kTables[3][3] = {{0, 2, 1}, {1, 0, 2}, {2, 1, 0}};
    const int32_t* table = IsUnit(up[0]) ? kTables[0] : IsUnit(up[1]) ? kTables[1] : kTables[2];
    int32_t axis = table[2];
    // A lathe part's ground lies on the minimum side; along table[0] only for a machine whose
    // style flag is set, a flag the machine definition does not keep yet (taken as clear).
    const bool lathe = LathePart();
    constexpr bool kMachineStyleFlag = false;
    if (setting == 2) {
      axis = table[0];
      shadowFlip = lathe && kMachineStyleFlag;
    } else if (setting == 3) {
      axis = table[1];
      shadowFlip = lathe;
    } else {
      shadowFlip = true;
    }
    // Across the axis: (a, b) are the two other display axes in the picture's order.
    const int32_t a = axis == 0 ? 0 : axis == 1 ? 1 : 2;
    const int32_t b = axis == 0 ? 1 : axis == 1 ? 2 : 0;
    const int32_t along = axis == 0 ? 2 : axis == 1 ? 0 : 1;
    if (axis == 0) shadowFlip = true;
    // A flat box still needs an eye apart from its target and a depth range.
    const double reach = h[along] > 0 ? h[along] : std::max({h[0], h[1], h[2], 1.0});
    const double plane = shadowFlip ? c[along] - h[along] - h[along] / 20 : c[along] + h[along] + h[along] / 20;
    // Corners in the picture's order: (a-, b-), (a+, b-), (a+, b+), (a-, b+).
    const double sa[4] = {-1, 1, 1, -1}, sb[4] = {-1, -1, 1, 1};
    for (int i = 0; i < 4; ++i) {
      shadowGon[i][along] = plane;
      shadowGon[i][a] = c[a] + sa[i] * 1.5 * h[a];
      shadowGon[i][b] = c[b] + sb[i] * 1.5 * h[b];
    }
    const double longer = std::max(h[a], h[b]);
    const double w = longer > 0 ? S * h[a] / longer : S, hgt = longer > 0 ? S * h[b] / longer : S;
    const double su = (1 - w / S) / 2, sv = (1 - hgt / S) / 2;
    const double tc[4][2] = {{su, sv}, {su + w / S, sv}, {su + w / S, sv + hgt / S}, {su, sv + hgt / S}};
    std::copy(&tc[0][0], &tc[0][0] + 8, &shadowTexCoord[0][0]);
    const double fxy = 1.5 * (longer > 0 ? longer : 1.0), fz = 100 * reach;

    GLdouble savedModel[16], savedProj[16];
    GLint savedViewport[4];
    GLC(glGetDoublev(GL_MODELVIEW_MATRIX, savedModel));
    GLC(glGetDoublev(GL_PROJECTION_MATRIX, savedProj));
    GLC(glGetIntegerv(GL_VIEWPORT, savedViewport));
    GLViewRecord view;
    GetCurrentViewRecord(&view);
    std::vector<uint8_t> image;
    int32_t readW = 0, readH = 0;
    {
      COpenGl offscreen;
      if (offscreen.BeginBitmapDrawing(&kShadowTarget, &view, picture, picture) == 0) {
        GLC(glMatrixMode(GL_PROJECTION));
        GLC(glLoadIdentity());
        // The depth range is centred on the box: the eye stands `reach` before its centre.
        GLC(glOrtho(c[a] - fxy, c[a] + fxy, c[b] - fxy, c[b] + fxy, reach - fz, reach + fz));
        GLC(glMatrixMode(GL_MODELVIEW));
        GLC(glLoadIdentity());
        GLC(glViewport(0, 0, picture, picture));
        double eye[3] = {0, 0, 0}, target[3] = {0, 0, 0}, upv[3] = {0, 0, 0};
        eye[along] = c[along] + reach;
        target[along] = c[along] - reach;
        upv[b] = 1;
        GLC(gluLookAt(eye[0], eye[1], eye[2], target[0], target[1], target[2], upv[0], upv[1], upv[2]));
        GLC(glClearColor(0, 0, 0, 0));
        GLC(glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT));
        GLC(glDisable(GL_DEPTH_TEST));
        GLC(glEnable(GL_CULL_FACE));
        GLC(glDisable(GL_LIGHTING));
        GLC(glDisable(GL_COLOR_MATERIAL));
        GLC(glDisable(GL_BLEND));
        GLC(glColor4f(1, 1, 1, 0));
        shadowPass = true;
        DrawSolidList(*list, -1);
        shadowPass = false;
        if (const GLImage* img = offscreen.EndBitmapDrawing(&kShadowTarget);
            img && img->width == picture && img->height == picture) {
          image = img->pixels;
          readW = img->width;
          readH = img->height;
        }
      }
    }
    // Back to the window's context, as it was.
    if (Drawable* d = Current()) d->device.Activate(d->port, &view);
    else defaultDevice.Activate(nullptr, &view);
    GLC(glMatrixMode(GL_PROJECTION));
    GLC(glLoadMatrixd(savedProj));
    GLC(glMatrixMode(GL_MODELVIEW));
    GLC(glLoadMatrixd(savedModel));
    GLC(glViewport(savedViewport[0], savedViewport[1], savedViewport[2], savedViewport[3]));
    if (!image.empty()) {
      std::vector<uint8_t> rgba;
      BlurShadowImage(image.data(), readW, readH, kernel, &rgba);
      GLCapabilityGuard texturing(GL_TEXTURE_2D, true);
      GLC(glGenTextures(4, shadowTextures));
      GLC(glBindTexture(GL_TEXTURE_2D, shadowTextures[3]));
      GLC(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR));
      GLC(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR));
      GLC(glPixelStorei(GL_UNPACK_ALIGNMENT, 1));
      GLC(glTexImage2D(GL_TEXTURE_2D, 0, 4, readW + 2 * filterSize, readH + 2 * filterSize, 0, GL_RGBA,
                       GL_UNSIGNED_BYTE, rgba.data()));
      ++GetSolidDrawCounts().shadowBuilds;
    } else {
      // Tried again at the next draw.
      shadowFilter = shadowSetting = -1;
    }
  }
  if (draw && shadowTextures[3] != 0) {
    GLCapabilityGuard texturing(GL_TEXTURE_2D, true);
    GLCapabilityGuard logic(GL_COLOR_LOGIC_OP, false);
    GLCapabilityGuard cull(GL_CULL_FACE, true);
    GLCapabilityGuard blend(GL_BLEND, true);
    GLCapabilityGuard depth(GL_DEPTH_TEST, false);
    GLCapabilityGuard material(GL_COLOR_MATERIAL, true);
    GLCapabilityGuard lighting(GL_LIGHTING, false);
    GLint winding = GL_CCW;
    GLC(glGetIntegerv(GL_FRONT_FACE, &winding));
    GLC(glFrontFace(shadowFlip ? GL_CCW : GL_CW));
    GLC(glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE));
    GLC(glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA));
    GLC(glBindTexture(GL_TEXTURE_2D, shadowTextures[3]));
    GLC(glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE));
    GLC(glColor4f(0.5f, 0.5f, 0.5f, 1.0f));
    glBegin(GL_QUADS);
    for (int i = 0; i < 4; ++i) {
      glTexCoord2d(shadowTexCoord[i][0], shadowTexCoord[i][1]);
      glVertex3d(shadowGon[i][0], shadowGon[i][1], shadowGon[i][2]);
    }
    glEnd();
    CheckGLCall("glEnd()", __LINE__, __FILE__);
    MarkGLDrawn(true);
    GLC(glBindTexture(GL_TEXTURE_2D, 0));
    GLC(glFrontFace(GLenum(winding)));
  }
}
