#pragma once
// The program's control definition for push buttons, check boxes and radio buttons (kind 0 of
// the control manager, registered by the shell at start-up): three-dimensional faces in fixed
// greys, check and radio glyphs copied from the glyph ports made at start-up, and push buttons
// that show the picture the dialog toolkit registered for them instead of their title. In
// native mode the parts go to the toolbox's themed drawing (platform/themed_controls.h).
//
// Messages: 0 draws (nothing for a hidden control); 1 answers the part under the point of the
// parameter (v in the high 16 bits): 11 in an active check box, 10 in an active push or radio
// button, 0 elsewhere and for an inactive control; 2, 10 and 11 set the region of the
// parameter to the control's rectangle (answers 0, 1, 1); every other message does nothing.
#include "platform/controls.h"
#include "platform/quickdraw.h"

#include <cstddef>
#include <cstdint>

// The program's globals block, published as resource 'GLOB' 0 (its address in the first 8
// bytes) so that modules loaded later find the program's open files. Packed, 42 bytes.
#pragma pack(push, 1)
struct TKGlobalsBlock {
  int16_t languageRef;   // 0: the language file
  int16_t defaultsRef;   // 2: where dialog defaults are read (the flavour file, else the language file)
  int16_t wizardRef;     // 4
  int16_t imagesRef;     // 6: "images.rsc"
  int16_t counter;       // 8: the number of entries of the button-picture table (dlog_items.h)
  uint64_t pictures[4];  // 10, 18, 26, 34: the glyph ports (CGrafPtr) of pictures 2004 to 2007
};
#pragma pack(pop)
static_assert(sizeof(TKGlobalsBlock) == 42);
static_assert(offsetof(TKGlobalsBlock, pictures) == 10);

// The block the control definition reads (the shell's, set at start-up); null: none, so no
// button picture is found and no glyph is drawn. The button-picture table keeps its counter.
void TKSetGlobalsBlock(TKGlobalsBlock* block);
TKGlobalsBlock* TKGetGlobalsBlock();

// Indexes of the glyph ports in the block.
enum : int { kGlyphCheckOff = 0, kGlyphCheckOn = 1, kGlyphRadioOff = 2, kGlyphRadioOn = 3 };

int32_t ControlDefProc0(int16_t variant, ControlHandle control, int16_t message, intptr_t param);

// The fixed greys of the faces (native mode: toolbox colours 11, 13, 14 and 16) and the colours
// of the titles.
RGBColor ControlNearBlack();
RGBColor ControlFaceColor();
RGBColor ControlLightColor();
RGBColor ControlMidColor();
RGBColor ControlDarkColor();
RGBColor ControlTitleBackColor();

// The button-picture entry of the control: from the first entry of its window onwards, the first
// with the same window and an equal rectangle; -1 when none.
int16_t FirstButtonPictOfWindow(WindowPtr window);
int16_t FindButtonPict(ControlHandle control);
// 'PICT' id from the block's files, each alone, in the order defaults, language, wizard, images;
// the current resource file is restored. Null when none holds it (or there is no block).
PicHandle GetButtonPict(int16_t pictId);
