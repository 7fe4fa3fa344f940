#pragma once
// The geometry window in the shell: window slot 9 and its offscreen port opened with a part and
// closed with it, the part's view, the update and idle repaints, the seams of the lower areas
// that the window fills, and the "-png" run that writes the window's picture to a file.
#include <cstdint>

// Run once before start-up (from KorvanexMain).
void WireGeoWindow();
// The screen-to-world view services that clicks and picks read points through.
void WireScreenViewHooks();
// The part preview taken from the geometry window's offscreen picture (part of WireGeoWindow).
void WirePartPreviewSource();
// The solids' view of the display (part of WireGeoWindow): projection, the geometry window's
// port and repaint, and the display-options toolbar's items 6, 7 and 11.
void WireSolidView();
// The GL corner triad's questions to the window table (part of WireGeoWindow): the flag byte
// and the rectangle of the window in a slot; the viewports' layout, windows and highlight.
void WireCornerTriad();
// The View menu's view commands (37 to 42 and 151) on the geometry window's view (part of
// WireGeoWindow); the other named menu commands go on to the handler wired before.
void WireViewMenuCommands();
// The viewports' questions to the window table (part of WireGeoWindow): record 9 follows the
// window that drawing targets, which becomes the front slot when it is in front.
void WireViewportWindowTable();
// The end of a drawing pass asks the viewports to draw the others again (part of WireGeoWindow).
void WireViewportRedraws();
// The pre-selection highlight's questions to the viewports (part of WireGeoWindow).
struct PreSelectHooks;
void WirePreSelectViewports(PreSelectHooks* hooks);

// "-size WxH": the content size of the geometry window (default 800 x 600). False, with
// `error` naming the option, for a size that does not parse, is 0, or is wider than 4,095
// pixels (the widest 32-bit row the port layer allows). Reads argv directly, before anything
// is opened.
bool ParseGeoWindowSizeOption(int argc, const char* const* argv, int16_t* width, int16_t* height,
                              const char** error);
void SetGeoWindowContentSize(int16_t width, int16_t height);
void GetGeoWindowContentSize(int16_t* width, int16_t* height);

// The "-png FILE" run: opens the part named on the command line, repaints the geometry window
// in full and writes its offscreen image as a PNG. The run's exit code: 0, or 1 when the part
// cannot be opened or the file cannot be written.
bool IsPngRunRequested();
int32_t RunPngRender();

// Opens window 9 and its offscreen port (nothing when open); the background window 0, when
// there is one, goes behind it and is hidden. CloseGeoWindow closes both.
bool OpenGeometryWindow();
void CloseGeoWindow();
