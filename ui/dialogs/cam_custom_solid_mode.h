#pragma once
// The custom solid selection modes plug-ins add to the CAM palette (window 13): the entries of
// the pop-up menu of its item 10 (entry n selects mode n + 4) and the colours of modes, shown as
// swatches in that menu. One object for the process, made on first use.
//
// The menu is drawn by a menu definition of ours (MeasureSolidModeItem, DrawSolidModeItem) in the
// system's menu look, whose colours are toolbox colours here: menu text ZmkColor 15, highlight
// 12, menu background 10, button face 13, greyed text 8; the menu font is the system font at 12.
#include <cstdint>
#include <map>
#include <string>

#include "platform/quickdraw.h"

// Red, green and blue from 0 to 1, then a value kept as it is.
struct CamSolidModeColor {
  float red = 0, green = 0, blue = 0;
  int32_t extra = 0;
};
static_assert(sizeof(CamSolidModeColor) == 16);

class CCAMCustomSolidMode {
 public:
  virtual ~CCAMCustomSolidMode() = default;

  // 0, or -1 for a negative n. A ticked entry clears the others' ticks first; a colour given is
  // stored under n + 4. With the palette open the menu's item is enabled and shown.
  int32_t AddEntry(int32_t n, const char* name, const CamSolidModeColor* colour, bool ticked);
  // 0, or -1 when there is no entry n. -1 removes every entry and every colour and nothing else.
  // The last entry gone while the palette is open: standard mode 0 again (item 11 pressed,
  // item 10 disabled).
  int32_t DeleteEntry(int32_t n);
  // Each out-argument may be null; name gets at most 255 characters and a zero byte.
  int32_t GetEntry(int32_t n, char* name, CamSolidModeColor* colour, bool* ticked) const;
  // The stored colour of the mode (masked with 0x8000FFFF), else the built-in one of modes 0 to 2.
  bool GetModeColor(int32_t mode, CamSolidModeColor* colour) const;
  void SetModeColor(int32_t mode, const CamSolidModeColor& colour);
  void ClearModeColor(int32_t mode);
  void UncheckAll();
  int32_t EntryCount() const { return int32_t(entries_.size()); }
  // The menu of item 10: the chosen entry is ticked alone and its mode becomes the solid
  // selection mode; the choice's entry number, -1 when nothing was chosen.
  int32_t ShowMenu();
  // The entry numbers in menu order.
  std::map<int32_t, std::pair<std::string, bool>> const& Entries() const { return entries_; }

 private:
  std::map<int32_t, std::pair<std::string, bool>> entries_;  // name, ticked
  std::map<int32_t, CamSolidModeColor> colours_;
};
CCAMCustomSolidMode& GetCamCustomSolidMode();

// The menu definition's measure of entry n: text width + 24, and 20 for a text 16 pixels high
// or less, else text height + 4.
Point MeasureSolidModeItem(const CCAMCustomSolidMode& modes, int32_t n);  // h width, v height
// Draws entry n into the current port in rect; state bits 1 selected, 2 greyed, 4 disabled, 8
// checked.
void DrawSolidModeItem(const CCAMCustomSolidMode& modes, int32_t n, const Rect& rect, int32_t state);

constexpr int16_t kSolidModeMenuId = 508;

extern "C" {
int32_t qv_AddCamPalCustomSolidModeMenuItem(int32_t n, const char* name, const CamSolidModeColor* colour,
                                            int32_t ticked);
int32_t qv_DeleteCamPalCustomSolidModeMenuItem(int32_t n);
// name: at least 256 bytes; at most 255 characters and a zero byte are copied, as the other name
// functions of the plug-in interface do.
int32_t qv_GetCamPalCustomSolidModeMenuItem(int32_t n, char* name, CamSolidModeColor* colour, int32_t* ticked);
int32_t qv_GetCamPalCustomSolidModeMenuItemCount(int32_t* count);
int32_t qv_SetCustomSolidModeColor(int32_t mode, const CamSolidModeColor* colour);
int32_t qv_GetCustomSolidModeColor(int32_t mode, CamSolidModeColor* colour);
int32_t qv_ClearCustomSolidModeColor(int32_t mode);
}
