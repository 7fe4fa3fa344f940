/*
 * Fills text style records for dialog items. MakeUserTextRec takes the text from the item itself
 * and a fixed font, while MakeUserTextRecEx takes both from its caller and also copies the two
 * texts into the item when it is a text picture or text button. Both return the caller's record,
 * and a null record returns at once.
 */
#include "ui/processdlg/user_text_rec.h"

#include <algorithm>
#include <cstring>

#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "toolkit/items/item_values.h"
#include "toolkit/items/text_style.h"
#include "toolkit/table/window_table.h"

namespace {

constexpr int16_t kNativeTextColor = 15;  // of the toolbox palette
constexpr int16_t kUserTextFont = 0, kUserTextSize = 12, kUserTextStyle = 4;

// Splits one packed number: 0x00020003 gives justification 3 from the low half and value 2 from
// the high half.
void Place(TextStyleBlock* r, int32_t value) {
  r->justification = int16_t(uint32_t(value) & 0xFFFFu);
  r->value = int16_t(uint32_t(value) >> 16);
}

void Colour(TextStyleBlock* r) {
  r->color = ZMKXGetNativeMode() ? ZmkColor(kNativeTextColor) : RGBColor{0, 0, 0};
}

void CopyPictText(char (&to)[80], const char* from) {
  // Clearing all 80 bytes and copying at most 79 keeps the text terminated; a null source leaves
  // it empty.
  std::memset(to, 0, sizeof to);
  if (from) std::strncpy(to, from, sizeof to - 1);
}

}  // namespace

TextStyleBlock* MakeUserTextRec(TextStyleBlock* record, int16_t window, int16_t item, int32_t value) {
  if (!record) return record;
  char text[256] = {};
  // With the window closed the text stays empty, but the record is still filled.
  if (GetWindowOfNumber(window)) TKGetItemTextN(window, item, text, 255);
  *record = TKTextStyle(text, kUserTextFont, kUserTextSize);
  record->style = kUserTextStyle;
  Colour(record);
  Place(record, value);
  return record;
}

TextStyleBlock* MakeUserTextRecEx(TextStyleBlock* record, int16_t window, int16_t item, const char* text1,
                                  const char* text2, int16_t extra, int32_t font, int32_t value, uint8_t flag) {
  if (!record) return record;
  *record = TKTextStyle(text1, int16_t(uint32_t(font) & 0xFFFFu), int16_t(uint32_t(font) >> 16));
  record->style = 0;
  Colour(record);
  Place(record, value);
  // The whole packed value is compared, so the indent applies only when the high half is 0.
  record->indent = value == 3 || value == 5 ? extra : int16_t(0);
  // The window and the item's range are checked before the lookup; otherwise only the record is
  // filled.
  DlogItemRec* r = GetWindowOfNumber(window) && item > 0 && item <= TKGetLastItem(window) ? TKItemRec(window, item) : nullptr;
  if (r && r->kind == kTKTextPictCOCO) {
    CopyPictText(r->data.textPictCOCO.normalText, text1);
    CopyPictText(r->data.textPictCOCO.pressedText, text2);
    r->data.textPictCOCO.shadow = flag;
  } else if (r && r->kind == kTKTextPictButton) {
    CopyPictText(r->data.textPictButton.normalText, text1);
    CopyPictText(r->data.textPictButton.pressedText, text2);
    r->data.textPictButton.shadow = flag;
  }
  return record;
}
