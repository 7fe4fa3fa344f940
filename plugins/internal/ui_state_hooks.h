#pragma once
// What the internal interface's display, palette and window functions reach in the shell, above
// plugins/: the actions palette's item handler, the event loop and the application's iconic state.
// The shell fills them at start-up; an empty member does nothing and answers false or null.
#include <cstdint>

struct UiStateHooks {
  // A click on item 1 to 16 of the actions palette through its own handler.
  void (*toggleActionsItem)(int16_t item) = nullptr;
  // Whether the application is iconic (shown as an icon only).
  bool (*appIconic)() = nullptr;
  // The program's event loop with an idle procedure (null: none) that ends it by answering
  // true; true when a handler asked the loop to end.
  bool (*eventLoop)(bool (*idle)()) = nullptr;
};
void SetUiStateHooks(const UiStateHooks& hooks);
const UiStateHooks& GetUiStateHooks();

// Tests: the saved palette states and the spinning cursor's clock back to their start.
void ResetInternalUiState();
