/*
 * Draws the display's solids with OpenGL: shaded faces, edges, wireframes, hidden-line outlines,
 * the pre-selection highlight and queued transparent polygons. DrawSolidsPass builds a list of the
 * showing solids with depth and pixel scale, and DrawSolidList sends each one through DrawSolid to
 * its topologies, faces and edges. The solids come from a registered source and are numbered from
 * 1. Colours are decided face by face in GetFaceColors, which also opens or closes the colour mask
 * for the highlight. Many methods rely on GL state set by their caller, so the order of state
 * changes matters throughout.
 */
#include "display/opengl/solid_drawing.h"

#include "display/geowindow/attr_color_scope.h"
#include "display/geowindow/display_options.h"
#include "display/geowindow/geo_primitives.h"
#include "display/view/view_matrices.h"
#include "geometry/coord_systems.h"
#include "display/opengl/facet_vertex_data.h"
#include "display/opengl/gl_check.h"
#include "display/opengl/opengl_render.h"
#include "display/opengl/opengl_render_device.h"
#include "display/opengl/opengl_render_private.h"
#include "display/opengl/pre_select.h"
#include "pathdata/curves/modeller_units.h"
#include "solids/selection/solid_list.h"
#include "solids/table/screen_boxes.h"
#include "display/geowindow/geo_pass.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

// Runs one GL call and has its text checked with the place it stands at. The stretches from
// glBegin to glEnd go without it and are checked once afterwards, because GL allows few calls in
// between and glGetError is not among them.
#define GLC(call)                           \
  do {                                      \
    call;                                   \
    CheckGLCall(#call, __LINE__, __FILE__); \
  } while (0)

namespace {

// The pointer is kept, not a copy, so the source must live as long as it is registered.
const DisplaySolidSource* gSource = nullptr;
bool (*gCamPaletteOpen)() = nullptr;
SolidDrawCounts gCounts;
bool gVertexBufferProbed = false;

constexpr size_t kPrefsFacetBodyAlpha = 28;
constexpr int32_t kFlagWholeRangesOnly = 0x400;

float F(uint8_t v) { return float(v / 255.0); }

// The level of detail from the pixel scale and the preferences' mode.
int32_t LevelOfDetail(double d, int32_t mode) {
  // The negated test also catches a NaN. A scale that is not positive, such as the -1
  // DrawFacetWire passes, selects no level. Otherwise a smaller solid gets a higher number: 50
  // pixels give 2 in mode 4 and 1 in modes 3 and 2.
  if (!(d > 0)) return -1;
  switch (mode) {
    case 4: return d < 20 ? 3 : d < 100 ? 2 : d < 200 ? 1 : 0;
    case 3: return d < 20 ? 2 : d < 200 ? 1 : 0;
    case 2: return d < 200 ? 1 : 0;
    default: return -1;
  }
}

}  // namespace

void SetDisplaySolidSource(const DisplaySolidSource* source) { gSource = source; }
int32_t DisplaySolidCount() { return gSource && gSource->count ? gSource->count() : 0; }
bool GetDisplaySolid(int32_t index, DisplaySolid* out) {
  return gSource && gSource->get && out && gSource->get(index, out);
}

bool SetDisplaySolidCS(int32_t index, int16_t cs) {
  DisplaySolid s;
  if (!gSource || !gSource->setCS || !GetDisplaySolid(index, &s)) return false;
  gSource->setCS(index, cs);
  return true;
}

// Widens lo and hi, so the caller seeds them, as Build does with 1e300 and -1e300. The three bits
// of c choose the maximum in x, y and z: c = 5 is maximum x, minimum y, maximum z. All eight
// corners are needed because a turned solid can have its display extreme at any of them. The
// factor `from` is applied before the solid's own matrix.
void WidenByDisplayBox(const DisplaySolid& s, const CBiBBox& box, double from, double lo[3], double hi[3]) {
  for (int c = 0; c < 8; ++c) {
    const TPt3d p = s.PointToDisplay({(c & 1 ? box.maxpnt.x : box.minpnt.x) * from, (c & 2 ? box.maxpnt.y : box.minpnt.y) * from,
                                      (c & 4 ? box.maxpnt.z : box.minpnt.z) * from});
    const double v[3] = {p.x, p.y, p.z};
    for (int k = 0; k < 3; ++k) {
      lo[k] = std::min(lo[k], v[k]);
      hi[k] = std::max(hi[k], v[k]);
    }
  }
}
SolidDrawCounts& GetSolidDrawCounts() { return gCounts; }

// ---- Colours ------------------------------------------------------------------------------------

int32_t SolidTypeClass(int32_t type) {
  if (type == 1 || type == 3) return 1;
  if (type == 2 || type == 4) return 2;
  return 0;
}

// Maps a colour class to a slot of the renderer's table or to a direct colour. Class 3 is yellow,
// 51 black, and a class above 256 is a user colour: 261 is custom colour 5, of whose 16-bit
// channels the high byte is taken. Unknown classes, 256 among them, use slot 1.
void ColourClassRGB(int32_t colourClass, uint8_t rgb[3]) {
  const COpenGLRender* r = GetOpenGLRender();
  int slot = 1;
  switch (colourClass) {
    case 0: slot = 1; break;
    case 1: slot = 0; break;
    case 2: slot = 2; break;
    case 3: rgb[0] = rgb[1] = 255, rgb[2] = 0; return;
    case 4: slot = 10; break;
    case 51: rgb[0] = rgb[1] = rgb[2] = 0; return;
    case 128: slot = 53; break;
    default:
      if (colourClass > 256) {  // user colour n
        const RGBColor c = CustomColorRGB(colourClass - 256);
        rgb[0] = uint8_t(c.red >> 8), rgb[1] = uint8_t(c.green >> 8), rgb[2] = uint8_t(c.blue >> 8);
        return;
      }
      slot = 1;
      break;
  }
  r->TableColor8(slot, &rgb[0], &rgb[1], &rgb[2]);
}

bool IsSolidTransparent(int32_t solid, double* alpha) {
  // Set before any test, so each early return leaves the caller with an opaque alpha.
  if (alpha) *alpha = 1;
  if (COpenGl::IsGLSelecting() || GetDisplayBarItem(7) == 3) return false;
  const CPrivateOpenGLRenderData* p = GetOpenGLRender()->Private();
  // Blending would mix the colours that identify the faces in a colour pick.
  if (p && p->colourPick) return false;
  DisplaySolid s;
  if (!GetDisplaySolid(solid, &s)) return false;
  // A facet body takes its alpha from the preferences and ignores the solid's own transparency.
  if (CBiEntity(s.body).is_facet_body()) {
    const int32_t a = GetOpenGLRender()->GetPrefsInt(kPrefsFacetBodyAlpha);
    if (alpha) *alpha = std::clamp(a, 0, 255) / 255.0;
    return a != 255;
  }
  if (s.transparency > 0) {
    // Transparency is the opposite of alpha: 0.25 gives 0.75.
    if (alpha) *alpha = 1 - s.transparency;
    return true;
  }
  return false;
}

bool IsSolidPreSelected(int32_t solid) {
  const PreSelectRecord& p = GetCurrentPreSelect();
  return p.type == 13 && p.solid == solid && IsPreSelectEnabled() && (GetPreSelectStyle() & 256) != 0 &&
         !GetPreselectContourTrace();
}

void SetCamPaletteOpenHook(bool (*hook)()) { gCamPaletteOpen = hook; }
bool IsCamPaletteOpenForSolids() { return gCamPaletteOpen && gCamPaletteOpen(); }

bool SolidBoxShows(const CBiBBox& box, int16_t cs, RgnHandle clip, bool* inside) {
  if (inside) *inside = true;
  // When the box cannot be projected it counts as showing and wholly inside, so nothing is lost to
  // culling. FaceShows depends on this: outside DrawSolid's loops the culling CS is 0 and each
  // face shows.
  if (cs == 0 || !GetSolidViewHooks().worldToView) return true;
  // The projection makes the solid's CS current: the display CS is put back after it.
  bool modeller = false;
  const int16_t display = GetDisplayCS(&modeller);
  Rect sect;
  const bool shows = BiBoxToScreenRect(box, cs, nullptr, clip, &sect, inside);
  SetDisplayCS(display, modeller);
  return shows;
}

bool EdgeBoxShows(const CBiBBox& box, int16_t cs, RgnHandle clip) {
  if (SolidBoxShows(box, cs, clip, nullptr)) return true;
  // A straight edge along a pixel row or column has a screen box of no area, yet it is drawn a
  // pixel wide: such a box counts as that pixel row or column.
  bool modeller = false;
  const int16_t display = GetDisplayCS(&modeller);
  Rect r;
  const bool projected = ScreenRectOfBox(BiBBoxToBox3d(box), cs, 1, &r);
  SetDisplayCS(display, modeller);
  // A box with an area was already judged by the first test; what goes on is a line or a point.
  if (!projected || (r.left != r.right && r.top != r.bottom)) return false;
  // Left and right both at 40 become 40 to 41, since SectRect finds nothing in an empty rectangle.
  if (r.left == r.right) ++r.right;
  if (r.top == r.bottom) ++r.bottom;
  Rect area{0, 0, 0, 0};
  if (clip && *clip) area = (*clip)->rgnBBox;
  else if (!GetSolidViewHooks().portRect || !GetSolidViewHooks().portRect(&area)) return false;
  Rect sect;
  if (!SectRect(&r, &area, &sect)) return false;
  // The first comparison used the region's bounding box; a region of another shape needs this
  // second test.
  return !(clip && *clip) || RectInRgn(&r, clip);
}

// Gives a face's front and back colours and answers whether the solid's faces need colouring one
// by one. With a null front or back it only answers, before any GL state is touched;
// DrawTopologyFaces asks that way before drawing a whole topology at once. In the full call later
// choices override earlier ones: type colour, selection mark, black display, highlight; an
// attribute colour applies where none of the last three does.
bool GetFaceColors(int32_t solid, UBiEntity topology, UBiEntity face, uint8_t front[4], uint8_t back[4]) {
  DisplaySolid s;
  const bool known = GetDisplaySolid(solid, &s);
  const bool selecting = COpenGl::IsGLSelecting();
  const PreSelectRecord& pre = GetCurrentPreSelect();
  const bool preSelectedSolid = GetOpenGLRender()->IsPreSelectDrawing() && pre.type == 13 && pre.solid == solid;
  // Marks: the solid's entry in the face-and-edge selection, or the pre-selected solid while
  // its highlight is drawn.
  const bool camOpen = gCamPaletteOpen && gCamPaletteOpen();
  CSolidListBody* entry = nullptr;
  // `entry` stays null for a solid that is marked by pre-selection alone, which is why the mark's
  // colour below tests both.
  bool marked = solid > 0 && known && GetSolidSelectList().FindBody(solid, &entry);
  marked = marked || (preSelectedSolid && solid != -1);
  const bool facet = known && CBiEntity(s.body).is_facet_body();
  // A mark over the whole body colours its faces alike, so it does not count as a need for
  // face-by-face colours.
  const bool wholeBodyMark = entry && marked && !camOpen && entry->AllFaces();
  const AttrSolidColourHooks& attr = GetAttrSolidColourHooks();
  const bool attrColours = solid > 0 && known && attr.active && attr.active();
  if (!front || !back) return (marked && !wholeBodyMark) || attrColours;

  int32_t frontClass = SolidTypeClass(known ? s.type : 0), backClass = frontClass;
  // An uncoloured solid's topology of a type other than 4 shows its two sides apart with item 12
  // on, classes 1 and 2; otherwise both sides take class 4.
  if (CBiEntity(topology).topology_type() != 4 && frontClass == 0) {
    if (GetDisplayBarItem(12) != 0)
      frontClass = 1, backClass = 2;
    else
      frontClass = backClass = 4;
  }
  // The pre-selected face: only it writes colour while the highlight is drawn.
  bool hit = false;
  CPrivateOpenGLRenderData* d = GetOpenGLRender()->Private();
  if (preSelectedSolid && !(d && d->depthPrime) && solid != -1 && GetPreSelectStyle() != 0) {
    // With face pre-selection off each face of the solid is hit. With it on, the face's persistent
    // id must equal the recorded one. The mask set next lets the other faces write depth but no
    // colour.
    hit = !GetTBFaces() || (face && int64_t(uint64_t(CBiEntity(face).id())) == pre.id);
    GLC(glColorMask(hit, hit, hit, hit));
  }
  bool markFound = false;
  if (marked && entry) {
    int index = -1;
    const bool found = facet || wholeBodyMark || entry->Find(int32_t(face), &index);
    markFound = found;
    if (found) {
      int32_t cls = 3;
      if (camOpen) {
        const int at = facet ? 0 : index;
        if (!wholeBodyMark && at >= 0 && at < entry->Size()) {
          const int32_t v = entry->GetValue(at);
          // Values 0, 1 and 2 become classes 3, 2 and 1. Any other becomes a user colour: 5 gives
          // class 261, from which ColourClassRGB takes 256 off again.
          cls = v == 0 ? 3 : v == 1 ? 2 : v == 2 ? 1 : 256 + v;
        }
      }
      frontClass = backClass = cls;
    }
  }
  const bool allBlack = GetDisplayBarItem(7) == 3;
  if (allBlack) frontClass = backClass = 51;
  // Undone before it is possibly set again: two highlighted faces in a row would otherwise save
  // the highlight's shininess as the one to restore.
  if (d) d->SetHighlightMaterial(false);
  hit = hit && !selecting;
  if (hit) {
    if (d) d->SetHighlightMaterial(true);
    frontClass = backClass = 128;
  }
  ColourClassRGB(frontClass, front);
  // A face's attribute colour, unless its mark, the highlight or the black display decides.
  uint8_t own[3];
  const bool attrColoured = attrColours && !markFound && !hit && !allBlack && attr.faceColour &&
                            attr.faceColour(solid, face ? int64_t(uint64_t(CBiEntity(face).id())) : 0, own);
  if (attrColoured) std::copy(own, own + 3, front);
  double alpha = 1;
  if (hit) alpha = std::clamp(GetOpenGLRender()->GetPrefsInt(kPrefsPreSelectAlpha), 0, 255) / 255.0;
  else if (!allBlack) IsSolidTransparent(solid, &alpha);
  front[3] = uint8_t(alpha * 255);
  // The highlight and an attribute colour cover both sides, which also lets SetFaceMaterial take
  // its one-colour path.
  if (backClass == 128 || attrColoured) std::copy(front, front + 3, back);
  else ColourClassRGB(backClass, back);
  back[3] = front[3];
  return (marked && !wholeBodyMark) || attrColours;
}

// ---- Draw order ---------------------------------------------------------------------------------

void SortSolidDrawItems(std::vector<SolidDrawItem>* items) {
  // Opaque solids come first, so the transparent ones blend over a finished picture. Within each
  // group the larger window depth, the farther solid, comes first, as blending needs back to
  // front.
  std::sort(items->begin(), items->end(), [](const SolidDrawItem& a, const SolidDrawItem& b) {
    if (a.transparent != b.transparent) return a.transparent < b.transparent;
    return a.window[2] > b.window[2];
  });
}

// Collects the solids that are neither deleted, hidden nor stashed. The depths come from the
// matrices current at the call, so the view must already be loaded. While selecting, the matrices
// are not read and the items keep their default depth and scale.
void SolidDrawList::Build(CPrivateOpenGLRenderData* d) {
  data = d;
  items.clear();
  if (!d) return;
  const bool selecting = COpenGl::IsGLSelecting();
  GLdouble model[16], proj[16];
  GLint vp[4];
  if (!selecting) {
    GLC(glGetDoublev(GL_MODELVIEW_MATRIX, model));
    GLC(glGetDoublev(GL_PROJECTION_MATRIX, proj));
    GLC(glGetIntegerv(GL_VIEWPORT, vp));
  }
  bool anyTransparent = false;
  const int32_t n = DisplaySolidCount();
  for (int32_t i = 1; i <= n; ++i) {
    DisplaySolid s;
    if (!GetDisplaySolid(i, &s) || s.deleted || s.hidden || s.stashed) continue;
    SolidDrawItem item;
    item.solid = i;
    item.transparent = IsSolidTransparent(i, nullptr);
    anyTransparent |= item.transparent != 0;
    if (!selecting) {
      // The body's box in the display CS: its corners through the solid's matrix.
      const CBiBBox box = CBiEntity(s.body).bbox();
      const double from = ModellerFromFactor();
      double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
      WidenByDisplayBox(s, box, from, lo, hi);
      const double mid[3] = {(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2};
      bool first = true;
      for (int axis : {2, 1, 0})
        for (int side = 0; side < 2; ++side) {
          // The centres of the box's six sides are projected, and the one nearest to the viewer
          // becomes the solid's position for sorting.
          double c[3] = {mid[0], mid[1], mid[2]};
          c[axis] = side ? hi[axis] : lo[axis];
          double w[3];
          gluProject(c[0], c[1], c[2], model, proj, vp, &w[0], &w[1], &w[2]);
          if (first || w[2] < item.window[2]) std::copy(w, w + 3, item.window);
          first = false;
        }
      // The diagonal in pixels.
      double a[3], b[3];
      // Two window points one pixel apart in x and y, taken back to the display CS, give the
      // length of a pixel's diagonal there. A box diagonal of 100 with a unit of 0.5 makes a scale
      // of 200, which LevelOfDetail answers with level 0 in modes 2 to 4.
      gluUnProject(0, 0, 0, model, proj, vp, &a[0], &a[1], &a[2]);
      gluUnProject(1, 1, 0, model, proj, vp, &b[0], &b[1], &b[2]);
      const double unit = std::hypot(b[0] - a[0], b[1] - a[1], b[2] - a[2]);
      const double diag = std::hypot(hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]);
      item.scale = unit > 0 ? diag / unit : 1000000;
    }
    items.push_back(item);
  }
  // Without a transparent solid the depth buffer settles what is in front, and the list stays in
  // index order.
  if (!selecting && anyTransparent) SortSolidDrawItems(&items);
}

// ---- Faces --------------------------------------------------------------------------------------

void CPrivateOpenGLRenderData::SetHighlightMaterial(bool on) {
  if (on) {
    GLfloat shininess = 0;
    GLC(glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess));
    savedShininess = shininess;
    GLC(glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, float(std::clamp(GetPreselectShininess(), 0.0, 128.0))));
    return;
  }
  if (savedShininess != -1000) {
    GLC(glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, savedShininess));
    savedShininess = -1000;
  }
  GLC(glDisable(GL_POLYGON_STIPPLE));
  GLC(glEnable(GL_BLEND));
  GLC(glDisable(GL_NORMALIZE));
}

void CPrivateOpenGLRenderData::SetFaceMaterial(int32_t solid, UBiEntity topology, UBiEntity face) {
  uint8_t front[4], back[4];
  GetFaceColors(solid, topology, face, front, back);
  const GLfloat f[4] = {F(front[0]), F(front[1]), F(front[2]), F(front[3])};
  const GLfloat b[4] = {F(back[0]), F(back[1]), F(back[2]), F(back[3])};
  // Equal colours, alpha included, go through glColor with one-sided lighting. Different ones need
  // two-sided lighting and separate materials, and colour tracking must be off there, since it
  // would keep overriding the ambient and diffuse values.
  if (std::equal(front, front + 4, back)) {
    GLC(glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE));
    GLC(glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE));
    GLC(glEnable(GL_COLOR_MATERIAL));
    GLC(glColor4fv(f));
  } else {
    GLC(glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE));
    GLC(glDisable(GL_COLOR_MATERIAL));
    GLC(glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, f));
    GLC(glMaterialfv(GL_BACK, GL_AMBIENT_AND_DIFFUSE, b));
  }
}

// Finds or makes the display list of a tag and tells through `compile` whether it has to be
// recorded. The points pointer and the count serve as a fingerprint and the array is not read: a
// new array or another count asks for a new recording under the same name. The name is 0 when GL
// could not give one, and the callers then draw without a list.
int32_t CPrivateOpenGLRenderData::AcquireDisplayList(UBiEntity tag, int32_t count, const void* points,
                                                     bool* compile) {
  *compile = false;
  const std::string key = MakeGLKey(int32_t(tag), 0, -1);
  auto e = displayLists.find(key);
  if (e == displayLists.end()) {
    const int32_t name = int32_t(glGenLists(1));
    CheckGLCall("glGenLists(1)", __LINE__, __FILE__);
    displayLists[key] = DisplayListEntry{name, count, ModellerFromFactor(), points};
    *compile = true;
    return name;
  }
  if (e->second.data != points || e->second.count != count) {
    e->second.data = points;
    e->second.count = count;
    *compile = true;
  }
  return e->second.name;
}

bool CPrivateOpenGLRenderData::FaceShows(UBiEntity entity) const {
  return SolidBoxShows(CBiEntity(entity).bbox(), cullCS, cullClip, nullptr);
}

void CPrivateOpenGLRenderData::DrawFaceTriangles(UBiEntity face) {
  SBiFacetStrip* strips = nullptr;
  const int n = CBiFace(face).polygons(&strips);
  if (n <= 0 || !strips) return;
  COpenGLRender* r = GetOpenGLRender();
  const bool lists = r->GetPrefsInt(kPrefsDisplayListSwitch) != 0;
  bool compile = false;
  int32_t name = 0;
  if (lists) {
    name = AcquireDisplayList(face, n, strips, &compile);
    // A name can exist before anything was recorded under it; glIsList tells the two apart, and
    // the drawing goes on to record it.
    if (name && !compile && glIsList(GLuint(name))) {
      GLC(glCallList(GLuint(name)));
      return;
    }
    if (name) GLC(glNewList(GLuint(name), GL_COMPILE_AND_EXECUTE));
  }
  // GL carries normals through the inverse of the modelview matrix, so the scaling by this factor
  // in DrawSolid divides them by it. Multiplying here restores their length, which matters because
  // GL_NORMALIZE is switched off by SetHighlightMaterial.
  const double inverse = ModellerFromFactor();
  glBegin(GL_TRIANGLES);
  for (int i = 0; i < n; ++i) {
    const SBiFacetStrip& s = strips[i];
    for (int32_t k = 0; k + 2 < s.n; ++k) {
      // A strip's triangles alternate in direction, so every second one has its last two points
      // swapped. Four points give 0, 1, 2 and then 1, 3, 2, both turning the same way, as culling
      // and two-sided lighting require.
      const int32_t order[3] = {k, k % 2 ? k + 2 : k + 1, k % 2 ? k + 1 : k + 2};
      for (int32_t v : order) {
        const SBiFacetPoint q = s.normals ? s.normals[v] : SBiFacetPoint{};
        glNormal3d(q.x * inverse, q.y * inverse, q.z * inverse);
        glVertex3d(s.points[v].x, s.points[v].y, s.points[v].z);
      }
    }
  }
  glEnd();
  CheckGLCall("glEnd()", __LINE__, __FILE__);
  MarkGLDrawn(true);
  ++gCounts.immediateFaces;
  if (lists && name) GLC(glEndList());
}

// Sets the colour and, when selecting with the option on, pushes the face's name. After true the
// caller must draw and then pop that name under the same condition; after false nothing was pushed
// and the face is to be skipped.
bool CPrivateOpenGLRenderData::BeginFace(int32_t solid, UBiEntity topology, UBiEntity face) {
  if (colourPick) {
    // The solid fills the upper 32 bits and the face the lower. The face goes through uint32_t
    // first, as a negative value would otherwise spread its sign over the solid's half.
    const auto it = colourPickMap.find(uint64_t(uint32_t(solid)) << 32 | uint32_t(face));
    if (it == colourPickMap.end()) return false;
    GLC(glEnable(GL_COLOR_MATERIAL));
    GLC(glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE));
    const uint32_t c = it->second;
    // Red is the lowest byte: 0x04030201 gives red 1, green 2, blue 3 and alpha 4.
    GLC(glColor4ub(GLubyte(c), GLubyte(c >> 8), GLubyte(c >> 16), GLubyte(c >> 24)));
  } else if (!COpenGl::IsGLSelecting() && !shadowPass && solid != 0) {
    SetFaceMaterial(solid, topology, face);
  }
  if (COpenGl::IsGLSelecting() && COpenGl::SelectionOption()) GLC(glPushName(GLuint(face)));
  return true;
}

// Draws a topology's faces from vertex arrays or, without them, face by face through
// DrawFaceTriangles. Solid 0 means that the caller's colour stays, as the facet wireframe needs.
void CPrivateOpenGLRenderData::DrawTopologyFaces(UBiEntity topology, bool allInView, int32_t solid, double pixelScale) {
  const CBiTopology t(topology);
  if (!t.first_face().is()) return;
  COpenGLRender* r = GetOpenGLRender();
  const bool selecting = COpenGl::IsGLSelecting();
  // The draw of a whole topology does not pass through BeginFace, so its material has to be set
  // here from the first face.
  if (!selecting && !colourPick && !shadowPass && solid != 0) SetFaceMaterial(solid, topology, t.first_face().entity());
  bool immediate = r->GetPrefsInt(kPrefsVertexArraySwitch) == 0;
  if (!immediate) {
    DisplaySolid s;
    const bool force = GetDisplaySolid(solid, &s) && TakeRetessellation(uint64_t(s.body));
    const int32_t level = LevelOfDetail(pixelScale, r->GetPrefsInt(kPrefsLevelOfDetailMode));
    uint8_t compile = 0;
    int32_t name = 0;
    FacetVertexData* data = AcquireVertexData(int32_t(topology), 1, nullptr, &compile, &name, level, force);
    if (!gVertexBufferProbed) {
      gVertexBufferProbed = true;
      InitVertexBufferExtension();
    }
    if (!data) {
      data = TessellateTopology(topology, level);
      StoreVertexData(int32_t(topology), level, data);
    }
    if (!data) {
      // Drawing from vertex arrays failed: display-listed immediate drawing from now on.
      r->SetPrefsInt(kPrefsVertexArraySwitch, 0);
      r->SetPrefsInt(kPrefsDisplayListSwitch, 1);
      immediate = true;
    } else {
      GLC(glEnableClientState(GL_VERTEX_ARRAY));
      GLC(glEnableClientState(GL_NORMAL_ARRAY));
      GLC(glVertexPointer(3, GL_FLOAT, 0, data->fVertices.data()));
      GLC(glNormalPointer(GL_FLOAT, 0, data->fNormals.data()));
      bool whole = allInView;
      // A partly visible topology of more than 64 faces is drawn whole unless the flag forbids it:
      // 64 faces are still tested one by one, 65 are not. This gives up face culling for a single
      // draw.
      if (!whole && (r->GetPrefsInt(kPrefsFlagWord) & kFlagWholeRangesOnly) == 0) whole = data->faces.size() > 64;
      // Faces of their own colours (marks) and the highlight are coloured face by face from
      // materials: never the whole topology in one draw.
      const bool ownColours = !selecting && !colourPick && !shadowPass && solid > 0 &&
                              GetFaceColors(solid, topology, t.first_face().entity(), nullptr, nullptr);
      // Selecting, colour picking, the highlight and own colours need something set before each
      // face, so they take the loop even when `whole` is true; the loop then leaves out the box
      // tests.
      if (whole && !selecting && !colourPick && !r->IsPreSelectDrawing() && !ownColours) {
        if (data->nFacets > 0) {
          GLC(glDrawElements(GL_TRIANGLES, data->nFacets * 3, GL_UNSIGNED_INT, data->iIndices.data()));
          ++gCounts.elementDraws;
          MarkGLDrawn(true);
        }
      } else {
        for (const FaceRange& range : data->faces) {
          if (range.iNumFacet <= 0) continue;
          // A range without a tag borrows the first face for its colour and name, and is culled by
          // the topology's box.
          const UBiEntity face = range.tag ? UBiEntity(range.tag) : t.first_face().entity();
          if (!whole && !shadowPass && !FaceShows(range.tag ? face : topology)) continue;
          if (!BeginFace(solid, topology, face)) continue;
          GLC(glDrawElements(GL_TRIANGLES, range.iNumFacet * 3, GL_UNSIGNED_INT,
                             data->iIndices.data() + 3 * size_t(range.iStartFacet)));
          ++gCounts.elementDraws;
          MarkGLDrawn(true);
          if (selecting && COpenGl::SelectionOption()) GLC(glPopName());
        }
      }
      GLC(glDisableClientState(GL_VERTEX_ARRAY));
      GLC(glDisableClientState(GL_NORMAL_ARRAY));
    }
  }
  if (immediate)
    for (CBiFace f = t.first_face(); f.is(); f = f.next()) {
      if (!allInView && !shadowPass && !FaceShows(f.entity())) continue;
      if (!BeginFace(solid, topology, f.entity())) continue;
      DrawFaceTriangles(f.entity());
      if (selecting && COpenGl::SelectionOption()) GLC(glPopName());
    }
  // The last face may have been the highlighted one, whose shininess would otherwise pass to
  // whatever is drawn next.
  SetHighlightMaterial(false);
}

// ---- Edges and solids ---------------------------------------------------------------------------

void CPrivateOpenGLRenderData::DrawBodyEdges(const CBiBody& body, bool allEdges, const uint8_t* rgb, int32_t solid) {
  EndPortDrawing(nullptr);
  GLCapabilityGuard lighting(GL_LIGHTING, false);
  const uint8_t black[3] = {0, 0, 0};
  const uint8_t* pen = rgb ? rgb : black;
  GLC(glColor3ub(pen[0], pen[1], pen[2]));
  const AttrSolidColourHooks& attr = GetAttrSolidColourHooks();
  const bool attrColours = solid > 0 && !shadowPass && attr.edgeColour && attr.active && attr.active();
  // Every edge's points, as the list of the body is keyed on: the all-edges bit, the count of
  // all points and the last edge's array (a changed body has new facet arrays).
  COpenGLRender* r = GetOpenGLRender();
  // The pen is set outside the list and so may change between calls. Attribute colours would be
  // recorded inside it and go stale when an attribute changes, hence no list with them.
  const bool lists = !shadowPass && !attrColours && (r->GetPrefsInt(kPrefsDisplayListSwitch) != 0 ||
                                                     r->GetPrefsInt(kPrefsVertexBufferSwitch) != 0);
  auto strip = [&](const CBiEdge& e) {
    if (!allEdges && !e.is_boundary()) return;
    const SBiFacetPoint* pts = nullptr;
    const int n = e.points(&pts);
    if (n < 2 || !pts) return;
    if (attrColours) {
      uint8_t own[3];
      const uint8_t* c = attr.edgeColour(solid, int64_t(uint64_t(e.id())), own) ? own : pen;
      GLC(glColor3ub(c[0], c[1], c[2]));
    }
    glBegin(GL_LINE_STRIP);
    for (int i = 0; i < n; ++i) glVertex3d(pts[i].x, pts[i].y, pts[i].z);
    glEnd();
    CheckGLCall("glEnd()", __LINE__, __FILE__);
    MarkGLDrawn(true);
    ++gCounts.edgeStrips;
  };
  if (lists) {
    // The high bit keeps the two kinds of list apart: 500 points count as 500 for boundary edges
    // and 0x10001F4 for all edges, so going from one kind to the other asks for a new recording.
    int32_t count = allEdges ? 0x1000000 : 0;
    const SBiFacetPoint* last = nullptr;
    for (CBiTopology t = body.first_topology(); t.is(); t = t.next())
      for (CBiEdge e = t.first_edge(); e.is(); e = e.next()) {
        const SBiFacetPoint* pts = nullptr;
        const int n = e.points(&pts);
        if (n > 0) count += n;
        last = pts;
      }
    bool compile = false;
    const int32_t name = AcquireDisplayList(body.entity(), count, last, &compile);
    if (name && !compile && glIsList(GLuint(name))) {
      GLC(glCallList(GLuint(name)));
      ++gCounts.edgeListCalls;
      return;
    }
    // Without a name the code goes on to the direct drawing below.
    if (name) {
      // Compiled whole, without culling, so that the list serves every later view.
      GLC(glNewList(GLuint(name), GL_COMPILE_AND_EXECUTE));
      for (CBiTopology t = body.first_topology(); t.is(); t = t.next())
        for (CBiEdge e = t.first_edge(); e.is(); e = e.next()) strip(e);
      GLC(glEndList());
      ++gCounts.edgeListCompiles;
      return;
    }
  }
  // Drawn directly: topologies whose screen box does not show are skipped, and of one that is
  // only partly inside, each edge's own box is tested too.
  for (CBiTopology t = body.first_topology(); t.is(); t = t.next()) {
    bool inside = true;
    if (!SolidBoxShows(t.bbox(), cullCS, cullClip, &inside)) continue;
    for (CBiEdge e = t.first_edge(); e.is(); e = e.next())
      if (inside || EdgeBoxShows(CBiEntity(e.entity()).bbox(), cullCS, cullClip)) strip(e);
  }
}

// Draws one solid in its own matrix: its outline alone for `hiddenLine`, otherwise the faces, then
// the edges and the pre-selection outline. The solid is fetched again and tested, since the list
// holds only its index.
void CPrivateOpenGLRenderData::DrawSolid(const SolidDrawItem& item, bool hiddenLine) {
  EndPortDrawing(nullptr);
  DisplaySolid s;
  if (!GetDisplaySolid(item.solid, &s) || s.deleted || s.hidden || s.stashed) return;
  const CBiBody body(s.body);
  if (!body.is()) return;
  const bool selecting = COpenGl::IsGLSelecting();
  if (hiddenLine) {
    if (selecting) return;
    const double from = ModellerFromFactor();
    GLC(glMatrixMode(GL_MODELVIEW));
    GLC(glPushMatrix());
    GLC(glMultMatrixd(s.toDisplay));
    GLC(glScaled(from, from, from));
    DrawHiddenLineOutline(body);
    GLC(glPopMatrix());
    return;
  }
  const bool transparent = !selecting && !shadowPass && item.transparent;
  const double from = ModellerFromFactor();
  GLC(glMatrixMode(GL_MODELVIEW));
  GLC(glPushMatrix());
  GLC(glMultMatrixd(s.toDisplay));
  GLC(glScaled(from, from, from));
  if (!colourPick && !shadowPass) GLC(glEnable(GL_LIGHTING));
  GLC(glEnable(GL_DEPTH_TEST));
  GLC(glShadeModel(GL_SMOOTH));
  GLC(glEnable(GL_POLYGON_OFFSET_FILL));
  // The faces are pushed slightly back in depth, so that the edges drawn later along the same
  // surface pass the depth test.
  GLC(glPolygonOffset(1.0f, 2.0f));
  GLC(glDisable(GL_BLEND));
  // The highlight: the faces only fill the depth buffer, except the pre-selected face, which the
  // face colouring opens for colour writes.
  const bool overlay = GetOpenGLRender()->IsPreSelectDrawing();
  if (overlay) {
    GLC(glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE));
    // A highlighted face is drawn at the depth its ordinary drawing may have left in the buffer;
    // GL_LESS would reject such equal depths.
    GLC(glDepthFunc(GL_LEQUAL));
  } else {
    GLC(glDepthFunc(GL_LESS));
  }
  const int passes = transparent ? 2 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    if (transparent) {
      // Back faces first, then front faces, both without depth writes.
      GLC(glDepthMask(GL_FALSE));
      GLC(glEnable(GL_BLEND));
      GLC(glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA));
      GLC(glEnable(GL_CULL_FACE));
      // Pass 0 culls the front faces and so leaves the back ones, pass 1 the reverse.
      GLC(glCullFace(pass == 0 ? GL_FRONT : GL_BACK));
    } else {
      GLC(glDepthMask(GL_TRUE));
      GLC(glDisable(GL_CULL_FACE));
    }
    if (selecting) GLC(glPushName(GLuint(item.solid)));
    // Culling against the next pass's clip, or while picking the pick rectangle.
    RgnHandle clip = selecting ? GetOpenGLRender()->CurrentDevice()->PickRegion() : GetGeoUpdateClip();
    for (CBiTopology t = body.first_topology(); t.is(); t = t.next()) {
      bool inside = true;
      if (!shadowPass && !SolidBoxShows(t.bbox(), s.cs, clip, &inside)) continue;
      // FaceShows and the edge drawing read these two members. They are cleared after each
      // topology, so no later drawing is culled by another solid's CS or by a region that has been
      // disposed of.
      cullClip = clip;
      cullCS = s.cs;
      DrawTopologyFaces(t.entity(), shadowPass || inside, item.solid, item.scale);
      cullClip = nullptr;
      cullCS = 0;
      if (transparent) {
        // The face drawer leaves blending on; culling stays as this pass set it.
        GLC(glEnable(GL_CULL_FACE));
        GLC(glCullFace(pass == 0 ? GL_FRONT : GL_BACK));
      }
    }
    if (selecting) GLC(glPopName());
    // The pick region is released here after use, while the update clip is not. Selecting excludes
    // transparency, so there is a single pass and one such region.
    if (selecting && clip) DisposeRgn(clip);
  }
  GLC(glDepthMask(GL_TRUE));
  if (overlay) GLC(glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE));
  GLC(glDisable(GL_CULL_FACE));
  GLC(glDisable(GL_POLYGON_OFFSET_FILL));
  const bool preSelected = IsSolidPreSelected(item.solid);
  // Edges follow the faces, because they are tested against the depths just written. Selecting,
  // colour picking, the shadow and the depth-only pass leave them out.
  if (!selecting && !colourPick && !shadowPass && !depthPrime && (!CBiEntity(s.body).is_facet_body() || preSelected)) {
    GLC(glDepthFunc(GL_LEQUAL));
    GLC(glLineWidth(1.0f));
    if (!CBiEntity(s.body).is_facet_body()) {
      cullClip = GetGeoUpdateClip();
      cullCS = s.cs;
      DrawBodyEdges(body, true, nullptr, item.solid);
      cullClip = nullptr;
      cullCS = 0;
    }
    GLC(glDepthFunc(GL_LESS));
    if (overlay && preSelected) {
      const PreSelectRecord& pre = GetCurrentPreSelect();
      // Face 0 makes the outline follow all edges of the body; otherwise the recorded id is looked
      // up in it.
      const UBiEntity face = GetTBFaces() ? CBiEntity(s.body, CBiId(uint64_t(pre.id))).entity() : 0;
      DrawPreSelectOutline(body, face);
    }
  }
  GLC(glPopMatrix());
}

// Strokes one face's edges, or all of the body's when the face is 0, over the picture with the
// depth test off, so hidden parts show as well. The guards put the capabilities back on return,
// but line width and polygon offset are set directly, and only the width is reset. A facet body
// gets no strokes.
void CPrivateOpenGLRenderData::DrawPreSelectOutline(const CBiBody& body, UBiEntity face) {
  COpenGLRender* r = GetOpenGLRender();
  GLCapabilityGuard blend(GL_BLEND, true);
  GLCapabilityGuard offset(GL_POLYGON_OFFSET_FILL, true);
  GLCapabilityGuard depth(GL_DEPTH_TEST, false);
  GLCapabilityGuard lighting(GL_LIGHTING, false);
  GLC(glPolygonOffset(1.0f, 1.0f));
  // glLineWidth raises an error for 0, so the width is at least 1.
  GLC(glLineWidth(float(std::max(r->PreSelectLineWidth(), 1))));
  uint8_t c[3];
  r->TableColor8(53, &c[0], &c[1], &c[2]);
  GLC(glColor4ub(c[0], c[1], c[2], GLubyte(std::clamp(r->GetPrefsInt(kPrefsPreSelectAlpha), 0, 255))));
  auto strip = [](const CBiEdge& e) {
    const SBiFacetPoint* pts = nullptr;
    const int n = e.points(&pts);
    if (n < 2 || !pts) return;
    glBegin(GL_LINE_STRIP);
    for (int i = 0; i < n; ++i) glVertex3d(pts[i].x, pts[i].y, pts[i].z);
    glEnd();
    CheckGLCall("glEnd()", __LINE__, __FILE__);
  };
  if (face && !body.is_facet_body()) {
    const CBiFace f(face);
    for (int i = 0; i < f.n_edges(); ++i) strip(f.edge_n(i));
  } else if (!body.is_facet_body()) {
    for (CBiTopology t = body.first_topology(); t.is(); t = t.next())
      for (CBiEdge e = t.first_edge(); e.is(); e = e.next()) strip(e);
  }
  GLC(glLineWidth(1.0f));
}

// Like the outline, but for a single edge and with its own matrix, as it is not called from within
// DrawSolid's. An unknown edge id returns before the matrix is pushed, which keeps the stack
// balanced.
void CPrivateOpenGLRenderData::DrawPreSelectedEdge(int32_t solid, int64_t edgeId) {
  DisplaySolid s;
  if (!GetDisplaySolid(solid, &s) || !IsDisplayBarItem6And7On()) return;
  const CBiEntity e(s.body, CBiId(uint64_t(edgeId)));
  if (!e.valid()) return;
  EndPortDrawing(nullptr);
  const double from = ModellerFromFactor();
  GLC(glMatrixMode(GL_MODELVIEW));
  GLC(glPushMatrix());
  GLC(glMultMatrixd(s.toDisplay));
  GLC(glScaled(from, from, from));
  COpenGLRender* r = GetOpenGLRender();
  GLCapabilityGuard lighting(GL_LIGHTING, false);
  GLCapabilityGuard depth(GL_DEPTH_TEST, false);
  GLC(glLineWidth(float(std::max(r->PreSelectLineWidth(), 1))));
  uint8_t c[3];
  r->TableColor8(53, &c[0], &c[1], &c[2]);
  GLC(glColor4ub(c[0], c[1], c[2], GLubyte(std::clamp(r->GetPrefsInt(kPrefsPreSelectAlpha), 0, 255))));
  const SBiFacetPoint* pts = nullptr;
  const int n = CBiEdge(e.entity()).points(&pts);
  if (n >= 2 && pts) {
    glBegin(GL_LINE_STRIP);
    for (int i = 0; i < n; ++i) glVertex3d(pts[i].x, pts[i].y, pts[i].z);
    glEnd();
    CheckGLCall("glEnd()", __LINE__, __FILE__);
  }
  GLC(glLineWidth(1.0f));
  GLC(glPopMatrix());
}

void SolidPenColour(int32_t type, uint8_t rgb[3]) {
  ColourClassRGB(SolidTypeClass(type), rgb);
  // Multiplying by 257 spreads 8 bits over 16 exactly: 255 becomes 65535 and 0 stays 0.
  SetGeoForeColor(RGBColor{uint16_t(rgb[0] * 257), uint16_t(rgb[1] * 257), uint16_t(rgb[2] * 257)});
}

void CPrivateOpenGLRenderData::DrawSolidWireframe(int32_t solid) {
  EndPortDrawing(nullptr);
  DisplaySolid s;
  if (!GetDisplaySolid(solid, &s) || s.deleted || s.hidden || s.stashed) return;
  const CBiBody body(s.body);
  if (!body.is()) return;
  const bool shaded = IsDisplayBarItem6And7On();
  uint8_t pen[3];
  SolidPenColour(s.type, pen);
  const double from = ModellerFromFactor();
  GLC(glMatrixMode(GL_MODELVIEW));
  GLC(glPushMatrix());
  GLC(glMultMatrixd(s.toDisplay));
  GLC(glScaled(from, from, from));
  GLC(glLineWidth(1.0f));
  {
    GLCapabilityGuard lighting(GL_LIGHTING, false);
    GLCapabilityGuard depth(GL_DEPTH_TEST, false);
    GLC(glDepthFunc(GL_LEQUAL));
    // Only a shaded solid's boundary edges would add to its faces; unshaded, every edge shows.
    DrawBodyEdges(body, !shaded, pen);
    if (!shaded) {
      // GL reports the front and back modes as two values, and each side gets its own back after
      // the lines.
      GLint modes[2];
      GLC(glGetIntegerv(GL_POLYGON_MODE, modes));
      GLC(glPolygonMode(GL_FRONT_AND_BACK, GL_LINE));
      GLC(glColor3ub(pen[0], pen[1], pen[2]));
      DrawFacetWire(body);
      GLC(glPolygonMode(GL_FRONT, GLenum(modes[0])));
      GLC(glPolygonMode(GL_BACK, GLenum(modes[1])));
    }
  }
  GLC(glPopMatrix());
}

// Queues a polygon for DrawTransparentPolygons. Its points are kept in the base CS, so the display
// CS may change before they are drawn. A null colour keeps the struct's own default.
int32_t COpenGLRender::AddTransparentPolygon(int32_t count, const double* points, const double* colour) {
  if (!private_ || count <= 0 || !points) return 0;
  CPrivateOpenGLRenderData::TransparentPolygon p;
  if (colour) std::copy(colour, colour + 4, p.colour);
  double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
  const int16_t display = GetDisplayCS(), base = ViewWorldCS();
  for (int32_t i = 0; i < count; ++i) {
    TPt3d q{points[3 * i], points[3 * i + 1], points[3 * i + 2]};
    for (int k = 0; k < 3; ++k) {
      lo[k] = std::min(lo[k], points[3 * i + k]);
      hi[k] = std::max(hi[k], points[3 * i + k]);
    }
    TransformPosCS(q, display, base, true);
    p.points.insert(p.points.end(), {q.x, q.y, q.z});
  }
  // The centre is that of the box around the given points, taken before their transformation. With
  // GL active it is projected, and its window depth orders the polygons; otherwise the unprojected
  // centre is stored.
  Point3 centre{(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2};
  if (IsGLActive()) ProjectPoints(&centre, 1);
  p.window[0] = centre.x, p.window[1] = centre.y, p.window[2] = centre.z;
  private_->transparentPolygons.push_back(std::move(p));
  return 0;
}

void COpenGLRender::DrawTransparentPolygons() {
  if (IsGLActive() && private_) private_->DrawTransparentPolygons();
}

void CPrivateOpenGLRenderData::DrawTransparentPolygons() {
  auto& list = transparentPolygons;
  // The farthest polygon comes first for blending, and the stable sort keeps equal depths in the
  // order they were added.
  std::stable_sort(list.begin(), list.end(),
                   [](const TransparentPolygon& a, const TransparentPolygon& b) { return a.window[2] > b.window[2]; });
  const int16_t display = GetDisplayCS(), base = ViewWorldCS();
  // Divided by 512, a preference of 255 gives about 0.5, so these polygons stay see-through even
  // where a facet body would be opaque. The fourth value of the queued colour is not used.
  const double alpha = GetOpenGLRender()->GetPrefsInt(kPrefsFacetBodyAlpha) / 512.0;
  for (const TransparentPolygon& p : list) {
    EndPortDrawing(nullptr);
    GLC(glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE));
    const double c[4] = {p.colour[0], p.colour[1], p.colour[2], alpha};
    GLC(glColor4dv(c));
    GLCapabilityGuard blend(GL_BLEND, true);
    GLCapabilityGuard lighting(GL_LIGHTING, false);
    GLCapabilityGuard depth(GL_DEPTH_TEST, true);
    GLCapabilityGuard cull(GL_CULL_FACE, false);
    GLCapabilityGuard material(GL_COLOR_MATERIAL, true);
    GLCapabilityGuard offset(GL_POLYGON_OFFSET_FILL, true);
    GLC(glPolygonOffset(1.0f, 1.0f));
    GLC(glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA));
    // Polygons test depth but do not write it, so one does not hide another that crosses it;
    // writing is turned on again before the next.
    GLC(glDepthMask(GL_FALSE));
    glBegin(GL_POLYGON);
    glNormal3d(0, 1, 0);
    for (size_t i = 0; i + 2 < p.points.size(); i += 3) {
      // Kept in the base CS: drawn in the display CS of now.
      TPt3d q{p.points[i], p.points[i + 1], p.points[i + 2]};
      TransformPosCS(q, base, display, true);
      glVertex3d(q.x, q.y, q.z);
    }
    glEnd();
    CheckGLCall("glEnd()", __LINE__, __FILE__);
    MarkGLDrawn(true);
    GLC(glDepthMask(GL_TRUE));
  }
  // The queue serves one drawing: polygons have to be added again for the next.
  list.clear();
}

// Solid 0 keeps the colour set by the caller, `true` leaves out the culling and -1 asks for no
// level of detail. Whether lines or fills appear depends on the polygon mode the caller has set.
void CPrivateOpenGLRenderData::DrawFacetWire(const CBiBody& body) {
  GLCapabilityGuard lighting(GL_LIGHTING, false);
  for (CBiTopology t = body.first_topology(); t.is(); t = t.next()) DrawTopologyFaces(t.entity(), true, 0, -1.0);
}

// Draws a body's visible edges and its silhouette in black, against depths that the faces of the
// listed solids have already written. It works in the stencil's lowest bit and changes much GL
// state, which the attribute push and pop around it protect.
void CPrivateOpenGLRenderData::DrawHiddenLineOutline(const CBiBody& body) {
  // The outline's colour: black until the solid's pen colour by type is kept here.
  GLC(glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT | GL_LINE_BIT | GL_STENCIL_BUFFER_BIT | GL_COLOR_BUFFER_BIT |
                   GL_DEPTH_BUFFER_BIT | GL_CURRENT_BIT));
  GLC(glEnable(GL_BLEND));
  GLC(glDisable(GL_LINE_SMOOTH));
  GLC(glDisable(GL_LIGHTING));
  GLC(glDisable(GL_COLOR_MATERIAL));
  GLC(glEnable(GL_CULL_FACE));
  GLC(glLineWidth(2.0f));
  // 1. The edge pixels are marked in the stencil.
  GLC(glPolygonMode(GL_FRONT_AND_BACK, GL_LINE));
  GLC(glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE));
  GLC(glDisable(GL_DEPTH_TEST));
  GLC(glEnable(GL_STENCIL_TEST));
  GLC(glStencilFunc(GL_ALWAYS, 1, 1));
  // With the depth test off the third operation applies to each pixel of an edge, so hidden ones
  // are marked too; step 2 sorts them out by depth.
  GLC(glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE));
  DrawBodyEdges(body, true);
  // 2. Of those, the visible ones are drawn.
  GLC(glStencilFunc(GL_EQUAL, 1, 1));
  GLC(glEnable(GL_DEPTH_TEST));
  GLC(glDepthFunc(GL_LEQUAL));
  GLC(glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE));
  DrawBodyEdges(body, true);
  // 3. Outlines of the back-facing facets toggle the stencil: interior facet edges, drawn twice,
  // cancel, and the silhouette keeps 1.
  GLC(glDisable(GL_STENCIL_TEST));
  // The marks of step 1 must go first, or the toggling below would start from 1 at the edge
  // pixels.
  GLC(glClear(GL_STENCIL_BUFFER_BIT));
  GLC(glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE));
  GLC(glDepthMask(GL_FALSE));
  GLC(glEnable(GL_STENCIL_TEST));
  GLC(glStencilFunc(GL_ALWAYS, 0, 1));
  GLC(glStencilOp(GL_KEEP, GL_KEEP, GL_INVERT));
  GLC(glEnable(GL_CULL_FACE));
  GLC(glCullFace(GL_FRONT));
  GLC(glPolygonMode(GL_BACK, GL_LINE));
  DrawFacetWire(body);
  // 4. The silhouette pixels are painted over the whole viewport, and their stencil cleared. The
  // paint is a flat fill of the window: the depth test takes no part in it.
  GLC(glDisable(GL_CULL_FACE));
  GLC(glStencilFunc(GL_EQUAL, 1, 1));
  // Zero in all three cases clears each pixel the rectangle covers, leaving the stencil empty for
  // the next solid.
  GLC(glStencilOp(GL_ZERO, GL_ZERO, GL_ZERO));
  GLC(glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE));
  GLC(glPolygonMode(GL_FRONT_AND_BACK, GL_FILL));
  GLC(glDisable(GL_DEPTH_TEST));
  GLint vp[4];
  GLC(glGetIntegerv(GL_VIEWPORT, vp));
  GLC(glMatrixMode(GL_PROJECTION));
  GLC(glPushMatrix());
  GLC(glLoadIdentity());
  // One unit becomes one pixel with y running downwards: an 800 x 600 viewport at 0, 0 has its
  // bottom at 600 and its top at 0. The rectangle below uses the same numbers and so covers it
  // exactly.
  GLC(glOrtho(vp[0], vp[0] + vp[2], vp[1] + vp[3], vp[1], -1, 1));
  GLC(glMatrixMode(GL_MODELVIEW));
  GLC(glPushMatrix());
  GLC(glLoadIdentity());
  GLC(glColor3f(0, 0, 0));
  GLC(glRectd(vp[0], vp[1], vp[0] + vp[2], vp[1] + vp[3]));
  MarkGLDrawn(true);
  GLC(glPopMatrix());
  GLC(glMatrixMode(GL_PROJECTION));
  GLC(glPopMatrix());
  // The attribute push does not include the matrix mode, so it is set back by hand.
  GLC(glMatrixMode(GL_MODELVIEW));
  // 5. Back as it was.
  GLC(glDisable(GL_STENCIL_TEST));
  GLC(glDepthMask(GL_TRUE));
  GLC(glPopAttrib());
}

void CPrivateOpenGLRenderData::DrawSolidList(const SolidDrawList& list, int32_t filter) {
  if (!list.data) return;
  auto passes = [&](const SolidDrawItem& item) {
    // Filter 0 leaves the transparent solids out, 1 the opaque ones, and any other value, such as
    // -1, lets both through.
    return !(filter == 0 && item.transparent) && !(filter == 1 && !item.transparent);
  };
  // Rendering mode 3: the faces fill only the depth buffer, then the outlines are drawn.
  const bool hiddenLine = !COpenGl::IsGLSelecting() && !colourPick && !shadowPass && GetDisplayBarItem(7) == 3;
  if (hiddenLine) {
    GLC(glDisable(GL_LIGHTING));
    GLC(glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE));
    GLC(glEnable(GL_STENCIL_TEST));
    GLC(glStencilFunc(GL_ALWAYS, 0, 0));
    GLC(glEnable(GL_POLYGON_OFFSET_FILL));
    GLC(glPolygonOffset(1.0f, 1.0f));
  }
  for (const SolidDrawItem& item : list.items)
    if (passes(item)) DrawSolid(item, false);
  if (hiddenLine) {
    GLC(glDisable(GL_STENCIL_TEST));
    GLC(glDisable(GL_POLYGON_OFFSET_FILL));
    GLC(glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE));
    // A second loop is needed: the depths of all solids must be complete before the first outline,
    // or a solid later in the list could not hide the edges of an earlier one.
    for (const SolidDrawItem& item : list.items)
      if (passes(item)) DrawSolid(item, true);
  }
}

// Runs the shaded pass and then the wireframe pass, as the display items ask. The answer is 0
// whether or not anything was drawn.
int32_t COpenGLRender::DrawSolidsPass() {
  if (!IsGLActive() || !private_) return 0;
  if (IsDisplayBarItem6And7On()) {
    // The highlight enters the pass in port drawing: the list's depths are taken in the view.
    if (IsPreSelectDrawing()) private_->EndPortDrawing(nullptr);
    SolidDrawList list;
    // Built before the highlight's scaling is pushed, so that depths and pixel sizes are those of
    // the plain view.
    list.Build(private_.get());
    const bool scaled = IsPreSelectDrawing();
    if (scaled) {
      const double k = GetPreselectScale();
      GLC(glMatrixMode(GL_MODELVIEW));
      GLC(glPushMatrix());
      GLC(glScaled(k, k, k));
    } else if ((GetDisplayBarItem(7) == 1 || GetDisplayBarItem(7) == 2) && GetPrefsInt(kPrefsGroundShadow) != 0 &&
               GetPrefsInt(kPrefsGradient) != 0) {
      private_->DrawGroundShadow(&list, true);
    }
    private_->DrawSolidList(list, -1);
    if (scaled) {
      GLC(glMatrixMode(GL_MODELVIEW));
      GLC(glPopMatrix());
    }
    // The shaded pass leaves the depth test off and the colour mask open, whatever the highlight
    // or hidden-line drawing did to them.
    GLC(glDisable(GL_DEPTH_TEST));
    GLC(glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE));
  }
  // The wireframe: the solids without shading, or their edges as well with item 11.
  if (GetDisplayBarItem(6) != 0 && (!IsDisplayBarItem6And7On() || GetDisplayBarItem(11) != 0) &&
      !IsPreSelectDrawing()) {
    const int32_t n = DisplaySolidCount();
    for (int32_t i = 1; i <= n; ++i) private_->DrawSolidWireframe(i);
  }
  // DrawSolid ends with GL_LESS after drawing edges; what is drawn after this pass may then lie at
  // an equal depth and still show.
  GLC(glDepthFunc(GL_LEQUAL));
  return 0;
}

// Flags cached vertex data as having outdated colours without tessellating anything again. A
// negative index covers all solids from 1 to the count; deleted ones are passed over.
void COpenGLRender::InvalidateSolidColors(int32_t solidIndex) {
  if (!private_) return;
  const int32_t first = solidIndex >= 0 ? solidIndex : 1;
  const int32_t last = solidIndex >= 0 ? solidIndex : DisplaySolidCount();
  for (int32_t i = first; i <= last; ++i) {
    DisplaySolid s;
    if (!GetDisplaySolid(i, &s) || s.deleted) continue;
    for (CBiTopology t = CBiBody(s.body).first_topology(); t.is(); t = t.next()) {
      uint8_t compile = 0;
      int32_t name = 0;
      if (FacetVertexData* d = private_->AcquireVertexData(int32_t(t.entity()), -1, nullptr, &compile, &name, -1, false))
        d->colorsDirty = 1;
    }
  }
}
