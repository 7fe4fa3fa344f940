#pragma once
// The set-up records of the process tabs' user-text and text-and-picture items: the block the
// toolkit's TKInitUserText, TKInitTextPictCOCO and TKInitTextPictButton copy into the item.
#include <cstdint>

#include "toolkit/items/dlog_item_rec.h"

// The record of a user-text item from the item's current text: font 0 size 12, style 4. value is
// the 32-bit placement: its low half the justification, its high half the block's value.
TextStyleBlock* MakeUserTextRec(TextStyleBlock* record, int16_t window, int16_t item, int32_t value);

// The record of a text-and-picture item from given texts: font packs the font number (low half)
// and size (high half), style 0, value as above, extra the text's indent when value is 3 or 5
// (the placements that indent), else 0. The record carries text1 as its text, so a set-up that
// copies the record keeps it. When the item already is a text-and-picture item, text1 and text2
// become its normal and pressed texts (cut at 79 characters) and flag its shadow flag.
TextStyleBlock* MakeUserTextRecEx(TextStyleBlock* record, int16_t window, int16_t item, const char* text1,
                                  const char* text2, int16_t extra, int32_t font, int32_t value, uint8_t flag);
