#pragma once
// The solids of the part drawn through OpenGL: which solids are drawn in which order (opaque
// first, then transparent ones farthest first), the colour of their faces, the faces themselves
// from the cached vertex data, and their edges.
//
// The solid table reaches the display through a source of its own: until the solids subsystem
// fills it, there are no solids to draw. Tests fill it with bodies of the body interface.
#include "platform/quickdraw.h"
#include "solids/bi/body_interface.h"

#include <cstdint>
#include <functional>
#include <vector>

class CPrivateOpenGLRenderData;

struct DisplaySolid {
  CBiId body;
  int32_t type = 0;  // the solid record's type 0 to 4
  bool deleted = false;
  bool hidden = false;
  bool stashed = false;
  double transparency = 0;  // the solid's own colour transparency, 0 to 1 (0 opaque)
  int16_t cs = 0;           // the solid's CS; 0: not known, the solid is never culled
  // Modeller coordinates in part units to the display CS (column-major, as OpenGL takes it).
  double toDisplay[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  // A point of the solid, in part units, in the display CS; a direction turned alike (not
  // made unit again).
  TPt3d PointToDisplay(const TPt3d& p) const {
    const double* m = toDisplay;
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
  }
  TPt3d VectorToDisplay(const TPt3d& v) const {
    const double* m = toDisplay;
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
            m[2] * v.x + m[6] * v.y + m[10] * v.z};
  }
};

// Widens lo..hi by the eight corners of a box of the solid's body (modeller units, scaled to
// part units by `from`) taken into the display CS.
void WidenByDisplayBox(const DisplaySolid& s, const CBiBBox& box, double from, double lo[3], double hi[3]);

struct DisplaySolidSource {
  std::function<int32_t()> count;                          // solids 1 ... count
  std::function<bool(int32_t index, DisplaySolid* out)> get;  // false: no such solid
  // Places a solid in another CS (a stock built in place of another work piece's); empty: the
  // source cannot move its solids.
  std::function<void(int32_t index, int16_t cs)> setCS;
};
// Null: no solids.
void SetDisplaySolidSource(const DisplaySolidSource* source);
// The part's solid table becomes the source (the shell does it at start-up).
void InstallSolidTableSource();
int32_t DisplaySolidCount();
bool GetDisplaySolid(int32_t index, DisplaySolid* out);
// False when the source cannot move the solid.
bool SetDisplaySolidCS(int32_t index, int16_t cs);

struct SolidDrawItem {
  int32_t solid = 0;
  uint8_t transparent = 0;
  double window[3] = {0, 0, 0};  // the nearest side centre of the solid's box, in window space
  double scale = 0;              // the box diagonal in pixels
};

struct SolidHit {
  int32_t solid = 0;
  int32_t face = 0;  // the face's tag with faces asked, else 0; -1 when the record named none
  double nearDepth = 0;
  double farDepth = 0;
};
// Hit records of a GL selection buffer: a record of more than two names ends the walk.
void ReadSolidHits(const uint32_t* buffer, int32_t count, bool faces, std::vector<SolidHit>* hits);

struct SolidDrawList {
  // The visible solids; when one is transparent, opaque ones first, then farther ones first.
  void Build(CPrivateOpenGLRenderData* data);
  std::vector<SolidDrawItem> items;
  CPrivateOpenGLRenderData* data = nullptr;
};
// The order of the drawing: opaque before transparent, larger window depth first.
void SortSolidDrawItems(std::vector<SolidDrawItem>* items);

// Colour classes of the faces: 0 slot 1, 1 slot 0, 2 slot 2, 3 yellow, 4 slot 10, 51 black,
// 128 slot 53 (front only), 256 + n user colour n.
int32_t SolidTypeClass(int32_t type);
void ColourClassRGB(int32_t colourClass, uint8_t rgb[3]);
// The colour as 8-bit RGBA of a solid's face (transparency included). True when the solid's faces
// may differ in colour (marked faces), false: one colour for all. With null outputs only that.
// While the pre-selection highlight is drawn, the colour writes are opened only for the
// pre-selected face (every face of the pre-selected solid without face pre-selection), which
// takes colour entry 53 at the highlight's alpha.
bool GetFaceColors(int32_t solid, UBiEntity topology, UBiEntity face, uint8_t front[4], uint8_t back[4]);
// Whether the CAM palette is open (the shell's window 13): marked faces then take the colour of
// their mark value, else all are yellow. Null: closed.
void SetCamPaletteOpenHook(bool (*hook)());
bool IsCamPaletteOpenForSolids();
// Whether a body's (or face's) modeller box shows in the clip (the solids' view of the window),
// and whether wholly; a solid of no known CS, or no view, always shows.
bool SolidBoxShows(const CBiBBox& box, int16_t cs, RgnHandle clip, bool* inside);
// The same for an edge's box, where a box of no area on the screen (an edge along a pixel row
// or column) still covers its one pixel wide line.
bool EdgeBoxShows(const CBiBBox& box, int16_t cs, RgnHandle clip);
// The solid the highlight is drawn for: the pre-selection is this solid, pre-selection is on, the
// highlight style has its outline bit (256) and contours are not traced.
bool IsSolidPreSelected(int32_t solid);
// The geometry window's pen colour for a solid of the type (its class colour), also returned.
void SolidPenColour(int32_t type, uint8_t rgb[3]);
// Transparent, and the alpha (1 when opaque).
bool IsSolidTransparent(int32_t solid, double* alpha);

// Tests see the drawing's GL calls through the check observer; these count what reached GL.
struct SolidDrawCounts {
  int32_t elementDraws = 0;  // glDrawElements calls
  int32_t immediateFaces = 0;
  int32_t edgeStrips = 0;
  int32_t edgeListCalls = 0, edgeListCompiles = 0;  // bodies' edges through a display list
  int32_t shadowBuilds = 0;  // ground shadow textures made
};
SolidDrawCounts& GetSolidDrawCounts();
