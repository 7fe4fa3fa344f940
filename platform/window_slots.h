#pragma once
// A window slot's window and dialog object for the layers below the shell: the window table
// lies in the shell, which installs this access when it sets the table up. Without it no slot
// holds a window or an object, and closing or selecting a slot does nothing.
#include <cstdint>

#include "platform/windows.h"

struct WindowSlotAccess {
  WindowPtr (*window)(int16_t slot) = nullptr;
  void* (*object)(int16_t slot) = nullptr;
  // Records the slot's open window and its dialog object (null, null: the slot is free).
  void (*set)(int16_t slot, WindowPtr window, void* object) = nullptr;
  void (*close)(int16_t slot) = nullptr;               // CloseWindowByNumber
  void (*select)(int16_t slot, int16_t mode) = nullptr;  // SelectWindowSlot
};
void SetWindowSlotAccess(const WindowSlotAccess& access);
const WindowSlotAccess& GetWindowSlotAccess();

WindowPtr SlotWindow(int16_t slot);
void* SlotObject(int16_t slot);
void SetSlot(int16_t slot, WindowPtr window, void* object);
void CloseSlot(int16_t slot);
void SelectSlot(int16_t slot, int16_t mode);
