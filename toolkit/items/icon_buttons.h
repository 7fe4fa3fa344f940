#pragma once
// Icon buttons of the tool palettes: self-drawn UserButton items (kind 28) that show the
// window's picture for the item and are followed with the mouse like any button.
#include <cstdint>

// Turns the item into an icon button with the parameter (its help index) and the enabled flag.
// An item past the dialog's last only beeps (as every set-up call does).
void TKSetIconButton(bool enabled, int16_t window, int16_t item, int16_t parameter);
// A click on a button item: false for a disabled item (or no such item); otherwise followed while
// the mouse button is held (highlighted while over it) and true when released over it, true at
// once when no mouse button is held.
bool TKTrackButton(int16_t window, int16_t item);
