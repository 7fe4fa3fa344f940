#pragma once
// The hole features of the workgroup snapshot. Their tables live in the toolpaths layer, which
// fills these at start-up; unfilled, the snapshot holds no hole features.
#include <cstdint>
#include <vector>

struct HoleUndoHooks {
  // The hole features, their groups and which are selected, as bytes.
  void (*capture)(std::vector<uint8_t>& out) = nullptr;
  // Puts held bytes back and leaves the tables' former state in held.
  void (*swap)(std::vector<uint8_t>& held) = nullptr;
};
void SetHoleUndoHooks(const HoleUndoHooks& hooks);
const HoleUndoHooks& GetHoleUndoHooks();
