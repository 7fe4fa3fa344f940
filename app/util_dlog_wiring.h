#pragma once
// The program's own utility and engraving dialogs: the standard utility type layouts registered
// at start-up, and the engraving defaults of window 96 in the dialog-defaults registry.
void WireUtilAndEngravingDialogs();

#include <cstdint>

// Opens a lathe utility process for editing: window 208 is closed first; with the dialog
// preferences' modifier key held the program's own utility dialog takes it, otherwise the
// machine-simulation module's dialog. False when nothing opened (a process without utility
// data is alerted, text 80 of list 911).
bool OpenUtilityProcessDialog(int16_t process);

// The mill utility tile's owner callback (the CAM palette's custom process "MARSK.MillUtilProc.1"):
// request 0 copies the tile's name ('STR ' 1357 of the tooltip file) into the palette's text
// buffer, request 1 its balloon text ('STR ' 29450 of the prompt file, else that file's
// 'STR ' 0), each with a zero after it; nothing when the file is not open; dropped on a process slot (request 2,
// the slot as the pointer value) it makes a lathe utility process there for the slot's tool and
// opens its dialog, then the process list's class is worked out again; request 5 gives its help
// id. Every request answers 0. After each machine change the tile is inserted at the end of the
// mill row when the machine has a lathe side (MachineChangeHooks, UpdateMillUtilityTile), with
// bitmap kMillUtilityTileBitmap of the program's file as its picture.
inline constexpr const char* kMillUtilityTileName = "MARSK.MillUtilProc.1";
inline constexpr int32_t kCamPalMillRow = 1;  // the custom tiles' selector of the mill row
inline constexpr int32_t kMillUtilityTileText = 1357;
inline constexpr int16_t kMillUtilityTileBitmap = 9053;  // 'BMP ' of the program's file: the tile's picture
inline constexpr int16_t kMillUtilityTileBalloon = 29450;
int32_t MillUtilityTileCallback(int32_t request, void* data, void* userData);
