#pragma once
// Toolbox hooks installed before the process entry: the balloon-help request (kind 8), and the
// close of a window hosted for an external dialog module.
#include "platform/events.h"
#include "platform/windows.h"

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
// The record the toolbox passes with hook kind 8; its layout is the library's.
struct BalloonHelpRequest {
  uint8_t flags;         // bit 0 find the item under the point; bit 1 fetch the help text
  uint8_t pad[3];
  Point point;           // global
  WindowPtr window;      // in; replaced by the window found under the point
  int32_t item;          // out: a 16-bit item number, sign-extended
  int16_t nativeId;      // out, from the item search
  uint8_t helpText[256]; // out: counted string
  int32_t placement;     // out: balloon placement code
  Point anchor;          // out: global
};
#pragma pack(pop)
static_assert(sizeof(BalloonHelpRequest) == 286);
static_assert(offsetof(BalloonHelpRequest, item) == 16);
static_assert(offsetof(BalloonHelpRequest, helpText) == 22);
static_assert(offsetof(BalloonHelpRequest, placement) == 278);
static_assert(offsetof(BalloonHelpRequest, anchor) == 282);

// The help subsystem's side of the request. Unset: no item is found (-1), the anchor is the
// window's origin, no text.
struct BalloonHelpHooks {
  int16_t (*findHelpItemAt)(Point where, WindowPtr* window, int16_t* nativeId) = nullptr;
  Point (*getHelpItemAnchor)(int16_t windowNumber, int16_t item) = nullptr;  // local
  void (*getHelpItemText)(WindowPtr window, int16_t item, uint8_t* text, int32_t* placement,
                          Point* anchor) = nullptr;
};
void SetBalloonHelpHooks(const BalloonHelpHooks& hooks);

int32_t BalloonHelpRequestHook(int32_t kind, EventRecord* event);  // always 0
// Closes the window in the event's message when it is hosted for an external dialog module
// (234 to 333) and its slot holds it; always 0.
int32_t HostedWindowCloseHook(int32_t kind, EventRecord* event);
