#pragma once
// What the solid palettes and their small dialogs share: the window and switch questions, the
// dialogs' edit font and action button, and the calls up for the edited operation's frame and
// the axis letters (through `SolidPaletteHooks`).
#include <cstdint>
#include <string>

namespace solidpalettes {

bool IsOpen(int16_t window);
// A switch item that is on.
bool On(int16_t window, int16_t item);
// Flips a picture switch and answers its new state.
bool Flip(int16_t window, int16_t item);
// Closes the window when it is open.
void Close(int16_t window);
// Entry index of string list `list` of the language file.
std::string Text(int16_t list, int16_t index);
// The dialogs' edit texts in font record 8.
void SetEditFont(int16_t window);
// Item 1, the action button, captioned from string list 25 (9, or 10 while an operation is
// edited) in font record 20.
void InitActionButton(int16_t window);
// The item of an edited operation is framed after every hit of its palette.
void MarkEdited(int16_t window);
// The axis letters of the window's fields for the current CS.
void UpdateAxes(int16_t window);

}  // namespace solidpalettes
