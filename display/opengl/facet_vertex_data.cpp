/*
 * Turns solid bodies into indexed triangle meshes and keeps the caches that decide when a mesh or
 * display list must be made again. Facet bodies are unrolled from their strips; exact bodies go
 * through the modeller's tessellator at a tolerance that depends on the level of detail. Cache
 * entries are found by text keys built from kind, level and tag, so everything held for one entity
 * can be dropped by its tag. A caller acquires an entry, tessellates when told to compile, then
 * stores the mesh under the same tag and level. Deleting lists or buffers needs the GL context
 * current.
 */
#include "display/opengl/facet_vertex_data.h"

#include "display/opengl/egl_drawable.h"
#include "display/opengl/gl_check.h"
#include "display/opengl/gl_ext_probe.h"
#include "display/opengl/gl_surface.h"
#include "display/opengl/gl_surface_form.h"
#include "display/opengl/glx_display.h"
#include "display/opengl/opengl_render.h"
#include "display/opengl/opengl_render_device.h"
#include "display/opengl/opengl_render_private.h"
#include "pathdata/curves/modeller_units.h"
#include "solids/table/modeller_startup.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

// The do/while makes the macro a single statement, so it can follow an if without braces. The text
// of the call is passed on for the error report.
#define GLC(call)                           \
  do {                                      \
    call;                                   \
    CheckGLCall(#call, __LINE__, __FILE__); \
  } while (0)

namespace {

struct VertexBufferState {
  // Stays true until ResetVertexBufferExtension, so the extension and the preference are looked at
  // once per reset.
  bool probed = false;
  bool supported = false;
  PFNGLGENBUFFERSARBPROC gen = nullptr;
  PFNGLBINDBUFFERARBPROC bind = nullptr;
  PFNGLBUFFERDATAARBPROC data = nullptr;
  PFNGLDELETEBUFFERSARBPROC del = nullptr;
};
VertexBufferState& VB() {
  static VertexBufferState s;
  return s;
}

// Null means the modeller's own BiTesselateFace.
TessellateFaceProc gTessellate = nullptr;

// The extension source of the window system the current drawable was made on.
GLExtSource* CurrentExtSource() {
  // Function addresses belong to the window system that made the context. With no device, no
  // drawable or no GLX display, EGL is asked.
  COpenGl* device = GetOpenGLRender()->CurrentDevice();
  GLSurface* s = device ? device->Drawable() : nullptr;
  if (s && s->SurfaceKind() == GLSurface::Kind::kGlx)
    if (GlxDisplay* glx = GlxFormDisplay()) return glx->ExtSource();
  return EglDrawable::ExtensionSource();
}

// Splits the keys of one entity: "GL", the kind letter, an optional "(d)", the hexadecimal tag.
bool KeyNamesTag(const std::string& key, const std::string& hex) {
  // In "GLV(2)1a" the brackets stand at 3 and 5, so the tag starts at 6; in "GLF1a" it starts at
  // 3. The whole rest must match, so tag 1a does not catch 21a.
  if (key.size() < 3 || key.compare(0, 2, "GL") != 0) return false;
  size_t at = 3;
  if (key.size() > 5 && key[3] == '(' && key[5] == ')') at = 6;
  return key.compare(at, std::string::npos, hex) == 0;
}

}  // namespace

FacetVertexData::~FacetVertexData() {
  // The function pointer comes from the probe, so after a reset and before the next probe nothing
  // is deleted here.
  if (VB().supported && VB().del && buffers[0] && buffers[1]) GLC(VB().del(2, buffers));
}

void MakeGLKey(std::string* out, int32_t tag, int32_t kind, int32_t level) {
  if (!out) return;
  char text[24];
  const char letter = kind == 0 ? 'F' : kind == 1 ? 'T' : 'V';
  // The cast turns a negative level into a huge number, so it gets no bracket. Tag 26 of kind 2
  // gives "GLV(3)1a" at level 3 and "GLV1a" at level -1. Levels above 9 are left out too, which
  // keeps the bracket one digit wide as KeyNamesTag expects, but lets them share a key.
  if (uint32_t(level) <= 9)
    std::snprintf(text, sizeof text, "GL%c(%u)%x", letter, unsigned(level), unsigned(uint32_t(tag)));
  else
    std::snprintf(text, sizeof text, "GL%c%x", letter, unsigned(uint32_t(tag)));
  *out = text;
}

std::string MakeGLKey(int32_t tag, int32_t kind, int32_t level) {
  std::string key;
  MakeGLKey(&key, tag, kind, level);
  return key;
}

bool ExtensionListHas(const char* extensions, const char* name) {
  // A name with a space could match two neighbouring entries of the list, so it is refused.
  if (!name || !*name || std::strchr(name, ' ') || !extensions) return false;
  const size_t n = std::strlen(name);
  for (const char* p = std::strstr(extensions, name); p; p = std::strstr(p + 1, name)) {
    // A match counts when it is a whole word: "GL_EXT_texture" is found inside "GL_EXT_texture3D",
    // but the next character is '3', so the search goes on. The test for the start of the list
    // keeps p[-1] from reading before it.
    const bool starts = p == extensions || p[-1] == ' ';
    const bool ends = p[n] == ' ' || p[n] == 0;
    if (starts && ends) return true;
  }
  return false;
}

bool IsGLExtensionSupported(const char* name) {
  if (!name || !*name || std::strchr(name, ' ')) return false;
  // Needs a current context; without one there is no list and the answer is false.
  const auto* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  CheckGLCall("glGetString(GL_EXTENSIONS)", __LINE__, __FILE__);
  return ExtensionListHas(list, name);
}

void InitVertexBufferExtension() {
  VertexBufferState& s = VB();
  if (s.probed) return;
  s.probed = true;
  s.supported = IsGLExtensionSupported("GL_ARB_vertex_buffer_object");
  // The preference is read at the probe, so changing it takes effect after a reset.
  if (GetOpenGLRender()->GetPrefsInt(kPrefsVertexBufferSwitch) == 0) {
    s.supported = false;
  } else if (s.supported) {
    GLExtSource* src = CurrentExtSource();
    s.gen = reinterpret_cast<PFNGLGENBUFFERSARBPROC>(src->Lookup("glGenBuffersARB"));
    s.bind = reinterpret_cast<PFNGLBINDBUFFERARBPROC>(src->Lookup("glBindBufferARB"));
    s.data = reinterpret_cast<PFNGLBUFFERDATAARBPROC>(src->Lookup("glBufferDataARB"));
    s.del = reinterpret_cast<PFNGLDELETEBUFFERSARBPROC>(src->Lookup("glDeleteBuffersARB"));
  }
}

bool VertexBufferObjectsSupported() { return VB().supported; }
void ResetVertexBufferExtension() { VB() = VertexBufferState{}; }

void SetTessellateFaceProc(TessellateFaceProc proc) { gTessellate = proc; }

void CollectFacetBodyPolygons(FacetBodyMesh* mesh, UBiEntity topology) {
  if (!mesh) return;
  // Runs on across strips and faces, because the indices refer to one vertex array for the whole
  // body. The mesh is expected to be empty on entry, as the count starts at 0.
  uint32_t counter = 0;
  for (CBiFace f = CBiTopology(topology).first_face(); f.is(); f = f.next()) {
    SBiFacetStrip* strips = nullptr;
    const int n = f.polygons(&strips);
    for (int i = 0; i < n && strips; ++i) {
      const SBiFacetStrip& s = strips[i];
      const uint32_t first = counter;
      for (int32_t j = 0; j < s.n; ++j, ++counter) {
        const SBiFacetPoint& p = s.points[j];
        // A strip without normals gets zero vectors, which keeps the normals in step with the
        // positions.
        const SBiFacetPoint q = s.normals ? s.normals[j] : SBiFacetPoint{};
        mesh->positions.insert(mesh->positions.end(), {p.x, p.y, p.z});
        mesh->normals.insert(mesh->normals.end(), {q.x, q.y, q.z});
      }
      // Our polygons are triangle strips (a triangle is a strip of three): triangle j takes
      // corners j, j+1, j+2, the odd ones reversed, so every facet turns outward.
      for (int32_t j = 0; j + 2 < s.n; ++j) {
        // With first = 10 and four points, the triangles are 10, 11, 12 and 11, 13, 12. A strip of
        // fewer than three points gives none, though its points still take up numbers.
        const bool odd = j % 2 == 1;
        mesh->indices.insert(mesh->indices.end(), {first + uint32_t(j), first + uint32_t(odd ? j + 2 : j + 1),
                                                   first + uint32_t(odd ? j + 1 : j + 2)});
      }
    }
  }
}

namespace {

// nFacets must be set before this call, since both arrays are sized from it. All facets start
// dirty, so their colours are still to be filled in.
void FinishColours(FacetVertexData* d) {
  d->facetDirty.assign(size_t(d->nFacets), true);
  d->ubColors.assign(size_t(d->nFacets) * 12, 0);
}

FacetVertexData* FromFacetBody(UBiEntity topology) {
  FacetBodyMesh mesh;
  CollectFacetBodyPolygons(&mesh, topology);
  auto* d = new FacetVertexData;
  const float inverse = float(ModellerFromFactor());
  // The counts are taken before the vectors are moved away; afterwards the mesh would give 0.
  d->nVertices = int32_t(mesh.positions.size() / 3);
  d->fVertices = std::move(mesh.positions);
  d->fNormals = std::move(mesh.normals);
  // Normals are scaled by the factor while positions stay in modeller units; FromExactBody does
  // the same, so both kinds of body yield alike meshes.
  for (float& n : d->fNormals) n *= inverse;
  d->nFacets = int32_t(mesh.indices.size() / 3);
  d->iIndices = std::move(mesh.indices);
  d->facetFaces.assign(size_t(d->nFacets), 0);
  FinishColours(d);
  // The strips' faces are not kept apart: one range with tag 0 covers all the facets.
  d->faces.push_back(FaceRange{0, 0, d->nFacets});
  return d;
}

int Tessellate(UBiEntity tag, int options, double tolerance, SBiTesselNode** list) {
  const CBiUnitVector view(0, 0, -1);
  TessellateFaceProc proc = gTessellate ? gTessellate : static_cast<TessellateFaceProc>(&BiTesselateFace);
  return proc(tag, 0, options, 0, tolerance, view, list);
}

FacetVertexData* FromExactBody(UBiEntity topology, int32_t level) {
  const CBiTopology t(topology);
  double partUnits = 0;
  GetBodyFacetTolerance(t.body_id(), &partUnits);
  // Without a tolerance there is nothing to tessellate to, and the caller gets null.
  if (partUnits == 0) return nullptr;
  const int32_t mode = GetOpenGLRender()->GetPrefsInt(kPrefsLevelOfDetailMode);
  // Each level is a power of ten: with a mode of at least 1, level 1 turns a tolerance of 0.05
  // into 0.5, and level 0 leaves it. Level -1 and levels above the mode keep the body's own value.
  if (level <= 1 && level <= mode && level != -1) partUnits *= std::pow(10.0, level);
  const double tolerance = ModellerToFactor() * partUnits;
  SBiTesselNode* list = nullptr;
  try {
    if (Tessellate(topology, 514, tolerance, &list) != 0) {
      // Whatever the failed try left is freed before the second try with other options. The
      // pointer is cleared because the handler below frees it again if the second try throws.
      BiFreeTessel(list);
      list = nullptr;
      if (Tessellate(topology, 512, tolerance, &list) != 0 || !list) {
        BiFreeTessel(list);
        return nullptr;
      }
    }
  } catch (const XBiMemory&) {
    BiFreeTessel(list);
    return nullptr;
  }
  // Both pointers lead into the list's own nodes, so the list must outlive the copying below.
  const SBiTesselPoints* points = nullptr;
  const SBiTesselFacets* facets = nullptr;
  for (SBiTesselNode* n = list; n; n = n->next) {
    if (n->kind == kBiTesselPoints) points = static_cast<const SBiTesselPoints*>(n->data);
    if (n->kind == kBiTesselFacets) facets = static_cast<const SBiTesselFacets*>(n->data);
  }
  if (!points || !facets) {
    BiFreeTessel(list);
    return nullptr;
  }
  FacetVertexData* d = nullptr;
  try {
    d = new FacetVertexData;
    const double inverse = ModellerFromFactor();
    d->nVertices = points->count;
    d->fVertices.resize(size_t(points->count) * 3);
    d->fNormals.resize(size_t(points->count) * 3);
    for (size_t i = 0; i < d->fVertices.size(); ++i) {
      d->fVertices[i] = float(points->positions[i]);
      d->fNormals[i] = float(points->normals[i] * inverse);
    }
    d->nFacets = facets->count;
    d->iIndices.resize(size_t(facets->count) * 3);
    d->facetFaces.resize(size_t(facets->count));
    for (int32_t j = 0; j < facets->count; ++j) {
      for (int k = 0; k < 3; ++k) {
        // A corner goes through two tables: facet 2, corner 1 reads indices[7], and indexMap turns
        // that into the vertex number. Both steps are checked against the point count, and a bad
        // value leaves through the handler that deletes the half-built mesh.
        const int32_t v = facets->indices[3 * j + k];
        if (v < 0 || v >= points->count) throw std::bad_alloc();  // a table we cannot use
        const int32_t out = points->indexMap[v];
        if (out < 0 || out >= points->count) throw std::bad_alloc();
        d->iIndices[size_t(3 * j + k)] = uint32_t(out);
      }
      d->facetFaces[size_t(j)] = facets->groups[j];
    }
    FinishColours(d);
    // Neighbouring facets of one face are joined into a range. Groups 5, 5, 7 give {5, 0, 2} and
    // {7, 2, 1}; the last range is pushed after the loop. A face whose facets are not consecutive
    // gets several ranges, and a mesh without facets gets one empty range.
    FaceRange range{0, 0, 0};
    for (int32_t j = 0; j < d->nFacets; ++j) {
      if (d->facetFaces[size_t(j)] != range.tag) {
        if (j != 0) d->faces.push_back(range);
        range = FaceRange{d->facetFaces[size_t(j)], j, 0};
      }
      ++range.iNumFacet;
    }
    d->faces.push_back(range);
  } catch (const std::bad_alloc&) {
    delete d;
    d = nullptr;
  }
  // Reached on success and on failure alike, as the mesh holds copies.
  BiFreeTessel(list);
  return d;
}

}  // namespace

// The caller owns the result, usually handing it to StoreVertexData. Null means no usable topology
// or a failed tessellation. The level has no effect on facet bodies.
FacetVertexData* TessellateTopology(UBiEntity topology, int32_t level) {
  if (int32_t(topology) == -1) return nullptr;
  const CBiTopology t(topology);
  if (!t.is()) return nullptr;
  if (t.is_facet_body()) return FromFacetBody(topology);
  return FromExactBody(topology, level);
}

// ---- The caches of the renderer's private data -------------------------------------------------

FacetVertexData* CPrivateOpenGLRenderData::AcquireVertexData(int32_t tag, int32_t count, const void* pointer,
                                                             uint8_t* needsCompile, int32_t* listName,
                                                             int32_t level, bool force) {
  // Returns the stored mesh if it is still valid. Otherwise the result is null and needsCompile
  // tells whether to build: it can be 0 when the list exists unchanged but no mesh was stored with
  // it.
  const std::string key = MakeGLKey(tag, 2, level);
  const double scale = ModellerFromFactor();
  uint8_t compile = 0;
  int32_t name = 0;
  FacetVertexData* found = nullptr;
  auto e = displayLists.find(key);
  if (e == displayLists.end()) {
    compile = 1;
    name = int32_t(glGenLists(1));
    CheckGLCall("glGenLists(1)", __LINE__, __FILE__);
    displayLists[key] = DisplayListEntry{name, count, scale, pointer};
  } else {
    DisplayListEntry& entry = e->second;
    bool update = true;
    auto v = vertexData.find(key);
    if (v != vertexData.end()) {
      // A null pointer with count -1 means the caller does not care what the data was, so any
      // stored mesh matches unless forced or the unit scale has changed.
      const bool same = (pointer == nullptr && count == -1) || (entry.data == pointer && entry.count == count);
      if (!force && same && entry.unitScale == scale) {
        name = entry.name;
        found = v->second.get();
        update = false;
      } else {
        compile = 1;
        // The old mesh is destroyed here, so pointers to it from earlier calls end with this line.
        // The shadow solids are dropped along with it.
        vertexData.erase(v);
        GetOpenGLRender()->ClearShadowSolids();
      }
    } else if (force || entry.data != pointer || entry.count != count) {
      compile = 1;
      // Stored as 1, a count of 0 differs at the next such call, which therefore compiles again.
      if (pointer == nullptr && count == 0) count = 1;
    }
    if (update) {
      entry.unitScale = scale;
      entry.count = count;
      entry.data = pointer;
      // The display list name is reused for the new contents, so no second list is generated for
      // the key.
      name = entry.name;
    }
  }
  if (needsCompile) *needsCompile = compile;
  if (listName) *listName = name;
  return found;
}

void CPrivateOpenGLRenderData::StoreVertexData(int32_t tag, int32_t level, FacetVertexData* data) {
  // Takes ownership of the mesh; one already stored under the key is deleted.
  vertexData[MakeGLKey(tag, 2, level)].reset(data);
}

void CPrivateOpenGLRenderData::RequestRetessellation(uint64_t bodyId) { retessellate[bodyId] = 1; }

// Erasing is the test: the first call after a request gives true, the next false, however often
// the body was requested.
bool CPrivateOpenGLRenderData::TakeRetessellation(uint64_t bodyId) { return retessellate.erase(bodyId) != 0; }

// Matches by tag, so lists and meshes of all kinds and levels go together.
void CPrivateOpenGLRenderData::DeleteEntityCaches(int32_t tag) {
  char hex[12];
  std::snprintf(hex, sizeof hex, "%x", unsigned(uint32_t(tag)));
  bool erased = false;
  for (auto it = displayLists.begin(); it != displayLists.end();) {
    if (!KeyNamesTag(it->first, hex)) {
      ++it;
      continue;
    }
    if (it->second.name) GLC(glDeleteLists(GLuint(it->second.name), 1));
    it = displayLists.erase(it);
    erased = true;
  }
  for (auto it = vertexData.begin(); it != vertexData.end();) {
    if (!KeyNamesTag(it->first, hex)) {
      ++it;
      continue;
    }
    it = vertexData.erase(it);
    erased = true;
  }
  // Skipped when nothing was cached for the tag, so the shadow solids survive such a call.
  if (erased) shadowSolids.clear();
}

void CPrivateOpenGLRenderData::DeleteAllCaches() {
  for (auto& [key, entry] : displayLists)
    if (entry.name) GLC(glDeleteLists(GLuint(entry.name), 1));
  displayLists.clear();
  vertexData.clear();
  shadowSolids.clear();
}

void COpenGLRender::ClearShadowSolids() {
  // Counted even when there is no private data to clear.
  ++shadowSolidClears_;
  if (private_) private_->shadowSolids.clear();
}

void COpenGLRender::RequestRetessellation(uint64_t bodyId) {
  if (private_) private_->RequestRetessellation(bodyId);
}
