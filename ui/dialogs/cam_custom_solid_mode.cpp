/*
 * Keeps the custom modes in two maps, one of named entries with a tick and one of colours by mode,
 * and reflects them in item 10 of window 13. Entry n stands for mode n + 4, and that offset links
 * the two maps wherever a colour is stored, looked up or removed. ShowMenu builds a temporary menu
 * from the entries and turns the choice into a tick and a selection mode, while the measuring and
 * drawing functions read the same maps. The qv_ functions forward to the one shared object.
 */
#include "ui/dialogs/cam_custom_solid_mode.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/events.h"
#include "platform/menus.h"
#include "platform/windows.h"
#include "solids/selection/solid_list.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_tracking.h"
#include "toolkit/table/window_table.h"
#include "ui/dialogs/cam_pal_custom_tiles.h"

namespace {

constexpr int16_t kPalette = 13;
constexpr int16_t kModeMenuItem = 10;
constexpr int16_t kFirstStandardMode = 11;
// Entry 0 is mode 4, which keeps the entries' colours apart from those of modes 0 to 2.
constexpr int32_t kEntryModeOffset = 4;
constexpr size_t kNameMax = 255;

// The system colours of the menu look.
constexpr int16_t kMenuText = 15, kHighlight = 12, kMenuFace = 10, kButtonFace = 13, kGreyText = 8;
constexpr int16_t kMenuFontSize = 12;

void InvalItem(int16_t item) {
  if (WindowPtr w = GetWindowOfNumber(kPalette)) {
    const Rect r = TKGetItemRecRect(kPalette, item);
    InvalWindowRect(w, &r);
  }
}

// Multiplying by 257 repeats the byte in both halves of the 16-bit component, so 255 becomes 65535
// and 128 becomes 0x8080. High8 gets the byte back.
RGBColor Rgb(uint8_t r, uint8_t g, uint8_t b) { return RGBColor{uint16_t(r * 257), uint16_t(g * 257), uint16_t(b * 257)}; }

uint8_t High8(uint16_t c) { return uint8_t(c >> 8); }

void Fill(const Rect& r, const RGBColor& c) {
  RGBForeColor(&c);
  PaintRect(&r);
}

struct TextMetrics {
  int16_t width = 0, height = 0, ascent = 0;
};

// Leaves the current port set to font 0 at the menu size. DrawSolidModeItem relies on this, as it
// draws the name without setting a font itself.
TextMetrics MeasureText(const std::string& text) {
  TextFont(0);
  TextSize(kMenuFontSize);
  FontInfo fi{};
  GetFontInfo(&fi);
  TextMetrics m;
  m.width = TextWidth(text.data(), 0, int16_t(std::min<size_t>(text.size(), 32767)));
  m.height = int16_t(fi.ascent + fi.descent);
  m.ascent = fi.ascent;
  return m;
}

}  // namespace

// Adding a number that exists replaces its name and tick. A null name is stored as an empty one,
// and a null colour leaves any colour already stored for the mode.
int32_t CCAMCustomSolidMode::AddEntry(int32_t n, const char* name, const CamSolidModeColor* colour, bool ticked) {
  if (n < 0) return -1;
  // Clearing first keeps the rule that at most one entry is ticked; ShowMenu keeps it the same
  // way.
  if (ticked) UncheckAll();
  entries_[n] = {name ? std::string(name) : std::string(), ticked};
  if (colour) SetModeColor(n + kEntryModeOffset, *colour);
  if (CamPalIsOpen() && EntryCount() > 0) {
    TKEnableItem(kPalette, kModeMenuItem, true);
    InvalItem(kModeMenuItem);
    TKSetItemVisible(kPalette, kModeMenuItem, true);
  }
  return 0;
}

int32_t CCAMCustomSolidMode::DeleteEntry(int32_t n) {
  if (n == -1) {
    entries_.clear();
    colours_.clear();
    return 0;
  }
  auto it = entries_.find(n);
  if (it == entries_.end()) return -1;
  entries_.erase(it);
  // The colour goes with the entry, so adding n again without a colour does not bring the old one
  // back.
  ClearModeColor(n + kEntryModeOffset);
  // With no entries left item 10 has no menu to offer, so the palette falls back to item 11 and
  // mode 0.
  if (CamPalIsOpen() && entries_.empty()) {
    TKEnableItem(kPalette, kModeMenuItem, false);
    InvalItem(kModeMenuItem);
    TKSelectPictButton(kPalette, kFirstStandardMode, true);
    SetSolidSelMode(0);
  }
  return 0;
}

// On -1 none of the out-arguments is written.
int32_t CCAMCustomSolidMode::GetEntry(int32_t n, char* name, CamSolidModeColor* colour, bool* ticked) const {
  auto it = entries_.find(n);
  if (it == entries_.end()) return -1;
  if (name) {
    const size_t len = std::min(it->second.first.size(), kNameMax);
    std::memcpy(name, it->second.first.data(), len);
    name[len] = 0;
  }
  if (colour) {
    CamSolidModeColor c{};
    // A mode without a colour is reported as all zeros, and the call still succeeds.
    if (!GetModeColor(n + kEntryModeOffset, &c)) c = CamSolidModeColor{};
    *colour = c;
  }
  if (ticked) *ticked = it->second.second;
  return 0;
}

bool CCAMCustomSolidMode::GetModeColor(int32_t mode, CamSolidModeColor* colour) const {
  // The mask keeps the sign bit and the low 16 bits, so 0x00010005 is looked up as mode 5.
  const int32_t key = int32_t(uint32_t(mode) & 0x8000FFFFu);
  auto it = colours_.find(key);
  CamSolidModeColor c{};
  // A stored colour wins over the built-in yellow of mode 0. When neither applies the result is
  // false and the caller's colour is untouched.
  if (it != colours_.end()) {
    c = it->second;
  } else if (key == 0) {
    c = CamSolidModeColor{1.0f, 1.0f, 0.0f, 0};
  } else {
    // Modes 1 and 2 take the renderer's solid-mode colours, which it does not keep yet.
    return false;
  }
  if (colour) *colour = c;
  return true;
}

void CCAMCustomSolidMode::SetModeColor(int32_t mode, const CamSolidModeColor& colour) { colours_[mode] = colour; }
void CCAMCustomSolidMode::ClearModeColor(int32_t mode) { colours_.erase(mode); }

void CCAMCustomSolidMode::UncheckAll() {
  for (auto& [n, e] : entries_) e.second = false;
}

int32_t CCAMCustomSolidMode::ShowMenu() {
  WindowPtr palette = GetWindowOfNumber(kPalette);
  Point at{0, 0};
  if (palette) {
    const Rect r = TKGetItemRecRect(kPalette, kModeMenuItem);
    // The menu opens at the item's top right corner. LocalToGlobal converts from the current port,
    // so the palette is made current for the call and the earlier port is put back.
    at = Point{r.top, r.right};
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(palette);
    LocalToGlobal(&at);
    SetPort(saved);
  }
  ZMKXFlushWinEvents(EventMask(0xFFFF));
  Str255 title{0};
  MenuHandle menu = NewMenu(kSolidModeMenuId, title);
  if (!menu) return -1;
  // Holds the entry number for each menu position, as entry numbers may have gaps. With entries 2
  // and 7, menu item 2 is numbers[1], which is entry 7.
  std::vector<int32_t> numbers;
  for (const auto& [n, e] : entries_) {
    appendmenu(menu, " ");
    const int16_t item = CountMItems(menu);
    Str255 text{};
    text[0] = uint8_t(std::min(e.first.size(), kNameMax));
    std::memcpy(text + 1, e.first.data(), text[0]);
    SetMenuItemText(menu, item, text);  // the name as it is, no menu metacharacters
    CheckItem(menu, item, e.second);
    numbers.push_back(n);
  }
  // Position -1 puts the menu in the menu list without showing it in the menu bar, as a pop-up
  // needs. It must leave the list again before it is disposed of.
  InsertMenu(menu, -1);
  const int32_t choice = ZMKXPopUpMenuSelect(menu, palette, kModeMenuItem, at.v, at.h, 0);
  DeleteMenu(kSolidModeMenuId);
  DisposeMenu(menu);
  // The result carries the menu's ID in its high word and the item, counted from 1, in its low
  // word. A dismissed menu fails the ID or item test, so ticks and mode stay as they were.
  const int16_t entry = int16_t(choice & 0xFFFF);
  if ((choice >> 16) != kSolidModeMenuId || entry < 1 || entry > int16_t(numbers.size())) return -1;
  const int32_t n = numbers[size_t(entry - 1)];
  UncheckAll();
  entries_[n].second = true;
  SetSolidSelMode(n + kEntryModeOffset);
  if (palette) TKSelectPictButton(kPalette, kModeMenuItem, true);
  return n;
}

CCAMCustomSolidMode& GetCamCustomSolidMode() {
  static CCAMCustomSolidMode modes;
  return modes;
}

// An unknown entry is measured as an empty name. A text 17 high gives 21. Of the 24 added to the
// width, 20 are the swatch column where the name starts and 4 remain at its right.
Point MeasureSolidModeItem(const CCAMCustomSolidMode& modes, int32_t n) {
  auto it = modes.Entries().find(n);
  const std::string name = it == modes.Entries().end() ? std::string() : it->second.first;
  const TextMetrics m = MeasureText(name);
  return Point{int16_t(m.height <= 16 ? 20 : m.height + 4), int16_t(m.width + 24)};
}

void DrawSolidModeItem(const CCAMCustomSolidMode& modes, int32_t n, const Rect& rect, int32_t state) {
  GrafPtr port = nullptr;
  GetPort(&port);
  RGBColor savedFore{}, savedBack{};
  GetForeColor(&savedFore);
  GetBackColor(&savedBack);
  const RGBColor text = ZmkColor(kMenuText), highlight = ZmkColor(kHighlight);
  // Moves each component 70 percent of the way to white: 100 becomes 100 + 155 * 0.7, cut to 208.
  const auto lighter = [](uint16_t c) { return uint8_t(High8(c) + (255 - High8(c)) * 0.7); };
  const RGBColor light = Rgb(lighter(highlight.red), lighter(highlight.green), lighter(highlight.blue));
  if (state & 1) {
    Fill(rect, light);
    TKBevelRect(rect, highlight, highlight);
  } else {
    const RGBColor face = ZmkColor(kMenuFace), strip = ZmkColor(kButtonFace);
    Fill(rect, face);
    TKBevelRect(rect, face, face);
    const Rect left{rect.top, rect.left, rect.bottom, int16_t(rect.left + 20)};
    Fill(left, strip);
    TKBevelRect(left, strip, strip);
  }
  auto it = modes.Entries().find(n);
  const std::string name = it == modes.Entries().end() ? std::string() : it->second.first;
  const int16_t centre = int16_t((rect.top + rect.bottom) / 2);
  if (!name.empty()) {
    const TextMetrics m = MeasureText(name);
    // Either the greyed bit (2) or the disabled bit (4) gives grey text.
    const RGBColor ink = (state & 6) ? ZmkColor(kGreyText) : text;
    RGBForeColor(&ink);
    TextMode(srcOr);  // transparent background
    // Vertically centred, one pixel higher than the item's own centre.
    const int16_t baseline = int16_t(centre - m.height / 2 + m.ascent - 1);
    // With a centre of 20, a height of 15 and an ascent of 12 the baseline is 20 - 7 + 12 - 1 =
    // 24.
    MoveTo(int16_t(rect.left + 20), baseline);
    // Clipping keeps a long name inside the item. The port's own clip is saved and put back, as
    // later drawing depends on it.
    const Rect clip{rect.top, int16_t(rect.left + 20), rect.bottom, rect.right};
    RgnHandle savedClip = NewRgn();
    GetClip(savedClip);
    ClipRect(&clip);
    DrawText(name.data(), 0, int16_t(std::min<size_t>(name.size(), 32767)));
    SetClip(savedClip);
    DisposeRgn(savedClip);
  }
  const int16_t x = rect.left;
  // A black 14 by 14 square with a 12 by 12 one inside it leaves a one-pixel border around the
  // colour.
  const Rect square{int16_t(centre - 7), int16_t(x + 2), int16_t(centre + 7), int16_t(x + 16)};
  Fill(square, Rgb(0, 0, 0));
  // The swatch stays black when the mode has no colour. Components are clamped before scaling
  // because plug-ins may store values outside 0 to 1, which would not fit a byte; 0.5 becomes 127.
  CamSolidModeColor c{};
  RGBColor swatch = Rgb(0, 0, 0);
  if (modes.GetModeColor(n + 4, &c))
    swatch = Rgb(uint8_t(std::clamp(c.red, 0.0f, 1.0f) * 255), uint8_t(std::clamp(c.green, 0.0f, 1.0f) * 255),
                 uint8_t(std::clamp(c.blue, 0.0f, 1.0f) * 255));
  const Rect inner{int16_t(centre - 6), int16_t(x + 3), int16_t(centre + 6), int16_t(x + 15)};
  Fill(inner, swatch);
  if (state & 8) {
    RGBForeColor(&text);
    // The tick is made of vertical strokes over the swatch. With x 0 and centre 20, columns 5 to 7
    // start at 19, 20 and 21, then columns 8 to 11 climb from 20 to 17.
    const int16_t cx = int16_t(x + 5), cy = int16_t(centre - 3);
    for (int16_t i = 0; i <= 2; ++i) {
      MoveTo(int16_t(cx + i), int16_t(cy + i + 2));
      LineTo(int16_t(cx + i), int16_t(cy + i + 5));
    }
    for (int16_t i = 0; i <= 3; ++i) {
      MoveTo(int16_t(cx + i + 3), int16_t(cy - i + 3));
      LineTo(int16_t(cx + i + 3), int16_t(cy - i + 6));
    }
  }
  RGBForeColor(&savedFore);
  RGBBackColor(&savedBack);
  SetPort(port);
}

// Only the value 1 ticks the entry; another nonzero value adds it unticked.
int32_t qv_AddCamPalCustomSolidModeMenuItem(int32_t n, const char* name, const CamSolidModeColor* colour,
                                            int32_t ticked) {
  return GetCamCustomSolidMode().AddEntry(n, name, colour, ticked == 1);
}
int32_t qv_DeleteCamPalCustomSolidModeMenuItem(int32_t n) { return GetCamCustomSolidMode().DeleteEntry(n); }
// The tick passes through a local bool because the interface uses a 32-bit integer, and it is
// written only on success.
int32_t qv_GetCamPalCustomSolidModeMenuItem(int32_t n, char* name, CamSolidModeColor* colour, int32_t* ticked) {
  bool t = false;
  const int32_t r = GetCamCustomSolidMode().GetEntry(n, name, colour, &t);
  if (r == 0 && ticked) *ticked = t ? 1 : 0;
  return r;
}
int32_t qv_GetCamPalCustomSolidModeMenuItemCount(int32_t* count) {
  if (count) *count = GetCamCustomSolidMode().EntryCount();
  return 0;
}
// A null colour changes nothing and still returns 0.
int32_t qv_SetCustomSolidModeColor(int32_t mode, const CamSolidModeColor* colour) {
  if (colour) GetCamCustomSolidMode().SetModeColor(mode, *colour);
  return 0;
}
int32_t qv_GetCustomSolidModeColor(int32_t mode, CamSolidModeColor* colour) {
  return GetCamCustomSolidMode().GetModeColor(mode, colour) ? 0 : -1;
}
// Returns 0 whether or not a colour was stored.
int32_t qv_ClearCustomSolidModeColor(int32_t mode) {
  GetCamCustomSolidMode().ClearModeColor(mode);
  return 0;
}
