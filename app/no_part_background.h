#pragma once
// The main window's background while no part is open (window 0): the start-screen module draws
// it when it is there with all six entries (toolkit/uistate/start_screen.h), else the program's
// own picture, centred.
//
// The picture: "flavor/640.bmp" of the program folder when the main window's right edge lies
// closer to 640 than its bottom edge to 1024, else "flavor/1024.bmp"; a missing large file
// falls back to 'PICT' 998, and that missing too, or a missing small file, to 'PICT' 1000. A
// bitmap file that does not read as a whole BMP image counts as missing.
#include <string>

#include "platform/quickdraw.h"
#include "platform/windows.h"

// The flavor file for a main window whose right and bottom edges are these.
std::string NoPartPictureFile(int32_t right, int32_t bottom);

// Loads the picture for the main screen's size (the previous one released); null when neither
// the file nor the pictures are there.
PicHandle LoadNoPartPicture();
PicHandle NoPartPicture();
void ReleaseNoPartPicture();
// The picture loaded again and the background drawn.
void ReloadNoPartPicture();
void DrawNoPartBackground();

// The native window the start-screen module draws into; set by the native-window layer (null
// until then).
void SetNoPartNativeHandleProc(void* (*proc)(WindowPtr window));
// The folder the "flavor/" files are looked for in: the program folder unless set (tests;
// empty: the program folder again).
void SetNoPartPictureFolder(const std::string& folder);

// Registers the start-up step "ShowStartScreenBackground".
void WireNoPartBackground();
