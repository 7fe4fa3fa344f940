#pragma once
// What the plug-in interface asks of the playback: switching the render on in a mode, starting
// it, its speed, moving it to a position and reading where it is, and saving a picture at the
// end of every operation. Each answers as the plug-in call does (0, or -1 for bad input), so
// the exports only forward.
#include <cstdint>
#include <string>

#include "pathdata/steppers/flow_pos.h"

// The rest of the program, reached through these; an unset member does the least.
struct RenderPluginHooks {
  bool (*partOpen)() = nullptr;              // unset: a part is open
  void (*toggleRenderItem)() = nullptr;      // item 6 of the actions palette; unset: the render
                                             // mode is switched directly
  void (*refreshPlaybackPalette)() = nullptr;
  int32_t (*simModePref)() = nullptr;        // unset: 0, the cut-part playback
  bool (*simLoaded)() = nullptr;             // the machine-simulation module; unset: not loaded
  void (*simStartRender)() = nullptr;        // the module starts in its render mode
  void (*simPlay)(int32_t flag) = nullptr;
  void (*simSetPlaybackMode)(int32_t mode) = nullptr;
  // Item 9 of the playback palette (the playback mode as the button's second state) and item 6
  // (the throttle, 0 to 1, redrawn). Unset: the tool display mode, and the part's stored speed.
  int32_t (*paletteMode)() = nullptr;
  void (*setPaletteMode)(int32_t mode) = nullptr;
  double (*throttle)() = nullptr;
  void (*setThrottle)(double value) = nullptr;
  // A picture of the render written to the path (source 0); unset: nothing is written.
  int32_t (*saveRenderImage)(int32_t flags, const char* path) = nullptr;
  bool (*simPlaying)() = nullptr;  // the module's playback runs; unset: it does not
};
void SetRenderPluginHooks(const RenderPluginHooks& hooks);
const RenderPluginHooks& GetRenderPluginHooks();

// 0 the cut-part render, 1 the playback's second mode, 4 the machine-simulation module; -1
// while no part is open.
int32_t GetRenderKind();

// Switches the render on when it is off (palette refreshed, no target) and starts its display
// over; 0.
int32_t InitRenderForPlugin();
// Type 0, 1, 2 selects render kind 0, 1 or 4 (another type keeps the kind); a render shown in
// another kind is switched off first, then on in the new one; 0.
int32_t InitRenderExForPlugin(int32_t type);
// Playback mode 0 to 2; flag: the playback runs with its stop rules and user breaks. -1 for a
// mode above 2, with no part open, or when the simulation module should play and is not loaded.
int32_t StartRenderForPlugin(uint32_t playbackMode, int32_t flag);
// The throttle as a percentage (truncated); -1 for a null out.
int32_t GetRenderSpeedForPlugin(int32_t* out);
// -1 for a speed outside 0 to 100 or while the render is off; nothing changes then.
int32_t SetRenderSpeedForPlugin(int32_t speed);
// Null clears the render's position; otherwise the playback runs to pos (a position kind
// outside 0 to 12 becomes 0, operation instances become 1); 0.
int32_t SetCurRenderPosForPlugin(const FlowPos* pos);
// False for a null out; otherwise the render's current position.
bool GetCurRenderPosForPlugin(FlowPos* out);
// -1 while no part is open; *mode: 0 nothing on, 1 the render only, 2 the render and the
// geometry window's control mode, 3 the control mode only.
int32_t GetCurrentRenderModeForPlugin(int32_t* mode);
// One picture per operation as the render leaves it, named prefix, operation number, end;
// the render item of the actions palette is left as it was found; 0.
int32_t SaveOpImagesForPlugin(int32_t flags, const char* prefix, const char* end);
std::string OpImageFileName(const char* prefix, int32_t op, const char* end);

// The length of a mill tool that can touch the stock in the run of operations after op (the
// part's current operation when op is 0 or less) that keep its tool and work piece: the most,
// over them, of the stock top in each operation's CS less the bottom of its path box, plus 5
// pixels. The flute length for a lathe operation; 0 while clipping is off, for a tool that is
// not a mill tool, in the geometry window's control mode without the module playing, or when
// the first operation cannot be measured.
double MaxClipToolLenForPlugin(int32_t tool, int32_t wp, int16_t op);
