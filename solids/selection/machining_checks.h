#pragma once
// Machining checks of the selected faces: whether the modeller gives each face in the spline
// form the surface machining reads, and whether that form is sound. Each check walks the faces
// of the selection, reports every face that fails, notes the failure in the solid's comment
// ("<prefix><face text>;") and takes the failing faces out of the selection. One selected face
// that passes is told with its class towards the tool axis.
#include <cstdint>
#include <string>

#include "platform/vecmat.h"

struct SBiSplineFace;

// The string list of the checks' texts (entries 1 to 17).
inline constexpr int16_t kMachCheckTexts = 150;

// The first check: a face fails when it has no spline form; a failing face also gets marker
// points at the corners of its box. Quiet: no message (the script validity check). The number
// of failing faces.
int32_t CheckFacesForMachining(bool quiet);
// A face fails without a spline form or with an empty point run in a trimming loop.
void CheckFaceTrimLoops();
// A face fails without a spline form or when its trimming points lie more than 0.01 % of the
// knot range outside it.
void CheckFaceTrimRange();

// The solid check menu's items for the three checks (menu 138: item 3 the first check, not
// quiet, 8 the range check, 9 the loop check), given as the menu choice (menu << 16 | item):
// true when the choice was one of them and its check ran; any other choice is left to the
// menu's other commands.
inline constexpr int16_t kSolidCheckMenu = 138;
bool RunMachiningCheckMenuItem(int32_t menuChoice);

// The tests of the last two checks on a spline form: true when it passes; a failing form's
// note (text 16, or the statistics text) goes to *note, cut at the size of its buffer.
bool TrimLoopsPass(const SBiSplineFace& form, std::string* note);
bool TrimRangePass(const SBiSplineFace& form, std::string* note);

// A point of the current workgroup at p, given in the current operation CS.
void CreateMarkerPoint(const TPt3d& p, bool redraw);
