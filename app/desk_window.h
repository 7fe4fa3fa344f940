#pragma once
// The desk window: the area under the menu bar that holds every toolbox window. Its pointer
// moves reach the event-kind callbacks of kind 7 while the front window asks for them.
// Main thread only.
#include <cstdint>

enum : uint32_t {
  kWmMouseMove = 0x0200,
};
// Headless, the desk's messages arrive as high-level events with this message field.
constexpr intptr_t kDeskMouseMove = 0x10000 | kWmMouseMove;

intptr_t DeskWindowProc(uint32_t message, uintptr_t wparam, intptr_t lparam);

// The mouse over the desk: when the front window's mouse-move flag is set, an empty event at
// the global mouse position goes to the kind-7 callbacks with the number of the window under
// it (374 when none). The number passed, or -1 when the front window asks for no moves.
int32_t RaiseDeskMouseMove();

// The display back-end's pointer move: queues one desk move for the event loop while the front
// window asks for moves and a kind-7 callback listens; a move already waiting stands for it.
void PostDeskMouseMove();
