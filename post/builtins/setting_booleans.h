#pragma once
// Booleans that ask how the user set up the posting run (multi-part output, units, line
// numbers, optional stops, comments), which definition options are on, which keywords the
// operation's text carried, and the posting flags that other commands keep; and the booleans
// that ask about the operation, its tool, drilling cycle, coolant and spindle.
#include <cstdint>

// Keywords of an operation's text, read by the text keyword reader; the program set-up clears
// the flags and values (the two rotation directions stay) and the commands that write each
// action clear its flag.
struct TextOpKeywords {
  bool axis4 = false, axis5 = false;
  int32_t axis4Dir = 0, axis5Dir = 0;  // 0 clockwise, 1 counter-clockwise
  double axis4Value = 0, axis5Value = 0;
  bool palletIn = false, palletOut = false, toolChangeZ = false, setZSurf = false, newWfo = false,
       springPass = false, optionalCycle = false;
  double palletInValue = 0, toolChangeZValue = 0, setZSurfValue = 0, newWfoValue = 0, springPassValue = 0,
         optionalCycleValue = 0;
};
TextOpKeywords& TextOps();
void ClearTextOpKeywords();

void RegisterSettingBooleanBuiltins();
