#pragma once
// Text style blocks for the set-up of text-bearing items (UserText, TextPictCOCO,
// TextPictButton, GenButton).
#include "toolkit/items/dlog_item_rec.h"

#include <cstdint>

// The block of a text in a font and size: black, left-justified, value and indent 0. A text
// longer than 255 characters is cut there; a null text is empty.
TextStyleBlock TKTextStyle(const char* text, int16_t font, int16_t size);
