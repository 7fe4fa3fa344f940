#pragma once
// The renderer's private drawing state: one drawable per window that OpenGL draws into, each
// with its own device, and the default device used when no drawable is current.
#include "display/opengl/facet_vertex_data.h"
#include "display/opengl/opengl_render_device.h"
#include "platform/quickdraw.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class CPrivateOpenGLRenderData {
 public:
  struct Drawable {
    bool valid = false;  // a GL context exists for it
    GrafPtr port = nullptr;
    GrafPtr imagePort = nullptr;
    COpenGl device;
    bool portProcs = false;  // the GL port procedures are installed
  };

  virtual ~CPrivateOpenGLRenderData();

  // The drawable of the port, made when it has none; it becomes the current one.
  Drawable* AddDrawable(GrafPtr port, GrafPtr imagePort);
  Drawable* FindDrawable(GrafPtr port);
  Drawable* Current();
  COpenGl& CurrentDevice();
  void SetCurrentPort(GrafPtr port);
  void SetCurrentImagePort(GrafPtr imagePort);
  void RemoveDrawables();

  std::vector<std::unique_ptr<Drawable>> drawables;
  COpenGl defaultDevice;
  int32_t current = -1;

  // ---- The 2-D port drawing (gl_port_drawing.cpp) ----
  // Enters the port-drawing mode for the port (null: the current drawable's port).
  void BeginPortDrawing(GrafPtr port);
  void EndPortDrawing(GrafPtr port);
  // Installs (on) or removes the GL procedures in the ports of the port's drawables (null: all).
  void SetGLPortProcs(GrafPtr port, bool on);
  // The drawables of one port go (their procedures out of the port, their contexts destroyed);
  // those of other ports stay, and so does the current one when it is another port's.
  void RemoveDrawables(GrafPtr port);
  GrafPtr CurrentPort();
  GrafPtr CurrentImagePort();
  bool CurrentDrawableValid();
  COpenGl& FindDeviceForPort(GrafPtr port);
  void ApplyCurrentView();
  bool portDrawing = false;
  GrafPtr portDrawingPort = nullptr;
  QDProcs portProcs{};
  // ---- Solid drawing caches (facet_vertex_data.cpp) ----
  // The cached vertex data of the key (tag, kind 2, level), or null; registers or refreshes the
  // key's display-list entry. A miss asks the caller to compile (needsCompile 1).
  FacetVertexData* AcquireVertexData(int32_t tag, int32_t count, const void* pointer, uint8_t* needsCompile,
                                     int32_t* listName, int32_t level, bool force);
  // Owns `data` (null too: a failed tessellation is tried again at the next draw).
  void StoreVertexData(int32_t tag, int32_t level, FacetVertexData* data);
  void RequestRetessellation(uint64_t bodyId);
  bool TakeRetessellation(uint64_t bodyId);  // true once after a request
  // Every display list and vertex data of the entity, of every kind and level.
  void DeleteEntityCaches(int32_t tag);
  void DeleteAllCaches();
  std::map<std::string, DisplayListEntry> displayLists;
  std::map<std::string, std::unique_ptr<FacetVertexData>> vertexData;
  std::map<uint64_t, uint8_t> retessellate;
  // ---- Solid drawing (solid_drawing.cpp) ----
  void DrawSolidList(const struct SolidDrawList& list, int32_t filter);  // -1 all, 0 opaque, 1 transparent
  void DrawSolid(const struct SolidDrawItem& item, bool hiddenLine);
  // Rendering mode 3: the solid's visible edges and its silhouette, over faces that filled
  // only the depth buffer.
  void DrawHiddenLineOutline(const CBiBody& body);
  void DrawFacetWire(const CBiBody& body);
  void DrawTopologyFaces(UBiEntity topology, bool allInView, int32_t solid, double pixelScale);
  void DrawFaceTriangles(UBiEntity face);
  // In the colour (black when null).
  // solid > 0: with the attribute colour display on, an edge of a colour of its own is drawn in
  // it (and the body's edge list is not used).
  void DrawBodyEdges(const CBiBody& body, bool allEdges, const uint8_t* rgb = nullptr, int32_t solid = 0);
  // The solid's edges (and unshaded its facets as lines) in the pen colour of its type, over
  // everything.
  void DrawSolidWireframe(int32_t solid);
  // Polygons drawn after everything else in the frame, farthest first: their points in the base
  // CS, their colour, and the window place and depth of their box's centre.
  struct TransparentPolygon {
    double colour[4] = {0, 0, 0, 0};
    double window[3] = {0, 0, 0};
    std::vector<double> points;  // x, y, z of each point
  };
  std::vector<TransparentPolygon> transparentPolygons;
  void DrawTransparentPolygons();
  void SetFaceMaterial(int32_t solid, UBiEntity topology, UBiEntity face);
  // The pre-selected face's material: the pre-selection shininess (on), or the shininess saved
  // before, no stipple and blending on again (off).
  void SetHighlightMaterial(bool on);
  float savedShininess = -1000;
  // The highlight's first pass: the solids fill the depth buffer alone (our presentation copy
  // does not keep the frame's depth), so that the second pass colours only what shows.
  bool depthPrime = false;
  // The culling of the topology being drawn: the clip and the solid's CS (0: no culling).
  RgnHandle cullClip = nullptr;
  int16_t cullCS = 0;
  bool FaceShows(UBiEntity entity) const;
  // The pre-selected edge (persistent id) of a solid, in the highlight's width and colour.
  void DrawPreSelectedEdge(int32_t solid, int64_t edgeId);
  // The highlight of a pre-selected solid's outline: the face's edges with face pre-selection,
  // else all the body's edges, wide, in the highlight colour, over everything.
  void DrawPreSelectOutline(const CBiBody& body, UBiEntity face);
  // The colour (or material) and GL name of a face before it is drawn; false: skip the face.
  bool BeginFace(int32_t solid, UBiEntity topology, UBiEntity face);
  // The list name of the entity's kind-0 key; compile is set when its data changed.
  int32_t AcquireDisplayList(UBiEntity tag, int32_t count, const void* points, bool* compile);
  // Replaces the candidates by those whose faces show in the rectangle (window pixels), each once,
  // in the order first seen scanning rows top down, left to right.
  void KeepVisibleFaces(const struct SolidDrawList& list, const Rect& rect, std::vector<struct SolidHit>* hits);
  bool colourPick = false;  // faces are painted in their identifying colours
  std::map<uint64_t, uint32_t> colourPickMap;  // (solid << 32 | face) to packed RGBA, red low
  // What the last ground shadow was made of; emptied so that the next one is rebuilt.
  std::vector<int32_t> shadowSolids;
  // ---- Ground shadow (ground_shadow.cpp) ----
  // Remakes the shadow texture when the list's solids or transparency, the softness or the
  // renderer's shadow setting changed, and with `draw` lays the shadow rectangle on the ground.
  void DrawGroundShadow(const struct SolidDrawList* list, bool draw);
  std::vector<uint8_t> shadowTransparent;  // the transparency flags of `shadowSolids`
  uint32_t shadowTextures[4] = {0, 0, 0, 0};  // only element 3 is bound
  int32_t shadowFilter = -1;   // 3 soft, 0 hard; -1 after invalidation
  int32_t shadowSetting = -1;  // the renderer's shadow setting the texture was made for
  bool shadowFlip = false;     // the plane lies on the box's minimum side
  double shadowGon[4][3] = {};
  double shadowTexCoord[4][2] = {};
  bool shadowPass = false;     // the off-screen pass paints every face white
  bool softShadows = true;     // the blurred (128 px) texture rather than the hard 256 px one
};

// The GLX child windows the server reported uncovered show their frame again: swapped once more
// where the swap kept the back buffer, else redrawn by the next repaint. Run after each pump of
// the X window's input.
void AnswerGlxExposures();

// With OpenGL off the GLX child windows are hidden, so that the window's port shows; the next
// attachment shows them again.
void HideGlxWindows();
