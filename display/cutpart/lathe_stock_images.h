#pragma once
// Building blocks of a lathe work piece's stock image: the image of a revolved stock outline,
// the section cut that takes a quarter or a half of the stock away towards the viewer, and the
// lathe stock box for the playback and plug-ins.
#include <cstdint>
#include <vector>

#include "platform/vecmat.h"
#include "tools/profiles/profile_cells.h"

class CPathRgn;

// The section display state of the viewports: 0 no section, 1 quarter section, 2 half section.
int32_t GetSectionDisplayState();
void SetSectionDisplayState(int32_t state);

// The first of tool slots 0..31 without a tool image; 0 when all have one.
int32_t FirstFreeToolSlot();

// The stock image of work piece wp (1-based) from a stock outline in the lathe plane (x along
// the spindle, y the radius), revolved in 32 sectors about the spindle axis, the z axis of the
// current display CS, centred in depth. The stock shapes live only while the image is built;
// the fixture solids (numbers of the display's solid source) join the image.
void RevolvedCellStock(const ProfileCell& outline, int32_t wp, const std::vector<int32_t>& fixtures = {});
// The same from the first shape of a region.
void RevolvedRegionStock(CPathRgn& region, int32_t wp, const std::vector<int32_t>& fixtures = {});

// The stock image of work piece wp from the first shape of a region in the display CS's x-y
// plane, extruded from the box's top down to its bottom, centred in depth, with the fixtures.
void ExtrudedRegionStock(CPathRgn& region, int32_t wp, const CBox3d& box,
                         const std::vector<int32_t>& fixtures = {});

// The stock image of work piece wp from what the source work piece src holds: its stored stock
// region placed by m (turned counter-clockwise when it is not) and extruded over the box, else
// its stock solid, placed by m when src is another work piece or m moves it, the solid keeping
// its own CS afterwards. The fixtures join the image either way. False when src has neither: the
// caller revolves the outline.
bool StockFromRegionOrSolid(int32_t wp, int32_t src, const trMatrix& m, const CBox3d& box,
                            const std::vector<int32_t>& fixtures = {});

// Cuts the quarter (state 1) or half (state 2) of work piece wp's stock that faces the viewer,
// reaching a tenth of a 100-depth-unit margin past the axis; box is the stock box in the render
// CS. False when the state is 0 or the work piece has no stock image.
bool SectionCut(int32_t wp, const CBox3d& box);

// The lathe stock box of a work piece (its stock box, widened by its revolved stock region).
bool GetLatheWPStockBox(int32_t wp, CBox3d& box);

// The reach of a lathe operation in coordinate system cs: its toolpath's box, turned about the
// spindle in the lathe plane of cs's work piece (x the spindle, y the radius: the radial extent
// both ways in y and z), widened by the tool's shape (and its placed holder outline) along the
// spindle and by the shape's radial reach. False when the operation is not active, has no toolpath or tool, or either box is empty.
bool LatheOpRenderBox(int16_t op, int16_t cs, CBox3d& box);
// The reach of an active operation of work piece wp in cs: lathe operations by LatheOpRenderBox,
// mill operations by GetOpRenderBox. False for other work pieces.
bool OpRenderBoxOfWP(int16_t op, int32_t wp, int16_t cs, CBox3d& box);
// Widens box (not emptied first) by the reach of every operation of wp, in wp's lathe plane.
void WPOpsRenderBox(int32_t wp, CBox3d& box);
