#pragma once
// The workgroup settings palette (window 58) and the CS caption palette (window 59): what their
// items do to the current workgroup's record and what follows. The palettes' set-up (their items
// made from DLOG 72 and DLOG 35) is the palettes' own; these handlers are registered by window
// number and act on the toolkit's item records.
#include <cstdint>

constexpr int16_t kCSCaptionWindow = 59;

// Items 4 and 5 (the stock choice, record field at 106), 6 and 7 (the revolve byte at 119), 8 to
// 10 (the axis choice at 138), 11 (the wrap byte at 118) and 13 (the CS pop-up: the workgroup's
// CS at 147). Other items do nothing.
void HandleWGSettingsItem(int16_t item);
// Item 2 rewrites the CS list caption; other items do nothing.
void HandleCSCaptionItem(int16_t item);

// Registers both handlers with the toolkit by window number.
void InstallContextWindowHandlers();

// The wrap menu item's text after item 11 changed; an empty hook leaves the text.
struct WGSettingsHooks {
  void (*updateWrapMenuItem)() = nullptr;
};
void SetWGSettingsHooks(const WGSettingsHooks& hooks);
const WGSettingsHooks& GetWGSettingsHooks();
