#pragma once
// Solids of a work piece in its stock image: the stock solid, fixtures and targets rasterised
// from the modeller's facet strips of every face, each vertex shaded from its normal in the
// ramp of the solid's colour slot. The solids come from the display's solid source.
#include <cstdint>
#include <vector>

#include "platform/quickdraw.h"
#include "platform/vecmat.h"

struct CPRImage;
struct DisplaySolid;
struct RampDescriptor;
struct SpanRgn;

// Colour slot of a solid: 2 for fixtures and targets (types 2 and 4), 1 otherwise.
int32_t SolidStockColourSlot(int32_t type);
// The shade of a vertex whose view-space normal is n: by |n·light| in the ramp when the viewer
// and the light see the same side of the surface, else the ramp's first + 1.
uint16_t SolidVertexShade(const TPt3d& n, const TPt3d& light, const RampDescriptor& ramp);
// The corners of triangle i of a strip: i, i + 1, i + 2, or i + 2, i + 1, i for odd i.
void StripTriangle(int32_t i, int32_t corners[3]);

// Rasterises the solid (index of the display's solid source) into the slot's stock image.
// unclipped: the whole solid lies inside the image (no box tests, no edge clipping).
void RasterizeSolidBody(int32_t solid, CPRImage& image, SpanRgn* region, bool unclipped,
                        int32_t slot);
// The stock of a work piece given as solids: its stock solid (type 1, else 3; 0 none) and its
// other solids (types 2 and 4, and type 3 other than the stock solid).
struct WPStockSolids {
  int32_t stock = 0;
  std::vector<int32_t> others;
};
WPStockSolids FindWPStockSolids(int32_t wp);
// The stock image of the slot from solids alone: the main solid and the extra ones.
void BuildStockImageFromSolids(int32_t mainSolid, const std::vector<int32_t>& extra, int32_t slot);
// The screen rectangle within port of the solids' boxes, expressed in the first work piece's
// base CS; false when it is empty. inside: the boxes lie wholly within the port.
bool SolidsScreenRect(const std::vector<int32_t>& solids, const Rect& port, Rect* out,
                      bool* inside);
// The box of a solid in the display CS of its own CS (empty when it has no body).
bool SolidBoxInCS(int32_t solid, int16_t cs, CBox3d& box);
