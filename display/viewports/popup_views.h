#pragma once
// Popup views: up to 28 free-floating frames (windows 341 to 368, viewport records 4 to 31 of
// the view set), each a viewport with its own view and options. The manager makes one on its
// first show, remembers its rectangle relative to the main window and titles it after the main
// window and its viewport name; a close only hides it.
#include <cstdint>

#include "platform/windows.h"

constexpr uint32_t kWmClose = 0x0010;
constexpr uint32_t kWmPaint = 0x000F;

class CMultiViewportPopupWindow {
 public:
  CMultiViewportPopupWindow() = default;
  virtual ~CMultiViewportPopupWindow();
  // The window of the number (made on the first call): window 368 without caption and sizing
  // frame, the others tool windows with both.
  WindowPtr Create(int16_t windowNumber);
  // A message of its window; 0.
  intptr_t WindowProc(uint32_t message, uintptr_t wparam, intptr_t lparam);
  // Forgets the window without disposing it (the window list may be gone at exit).
  void Forget() { window_ = nullptr; }

  WindowPtr GetWindow() const { return window_; }
  int16_t GetWindowNumber() const { return windowNumber_; }
  bool shown = false;

 private:
  WindowPtr window_ = nullptr;
  int16_t windowNumber_ = 341;
};
