/*
 * Sets the font in a dialog's port and remembers it per window number, so that the pair can be
 * read back while the same window stays open.
 */
#include "toolkit/items/edit_font.h"

#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "toolkit/table/window_table.h"

namespace {

struct EditFont {
  WindowPtr window = nullptr;  // the window the font was set for: a new window starts afresh
  int16_t font = 0;
  int16_t size = 0;
};
EditFont gFonts[kWindowCount];

}  // namespace

void SetDlogEditFont(int16_t window, int16_t font, int16_t size, bool) {
  WindowPtr w = GetWindowOfNumber(window);
  if (!w) return;
  // TextFont and TextSize act on the current port, so the caller's port is put back afterwards.
  GrafPtr saved = GetQDPort();
  SetPort(GetWindowPort(w));
  TextFont(font);
  TextSize(size);
  SetPort(saved);
  gFonts[window] = EditFont{w, font, size};
}

void GetDlogEditFont(int16_t window, int16_t* font, int16_t* size) {
  *font = 0;
  *size = 0;
  WindowPtr w = GetWindowOfNumber(window);
  if (!w || gFonts[window].window != w) return;
  *font = gFonts[window].font;
  *size = gFonts[window].size;
}
