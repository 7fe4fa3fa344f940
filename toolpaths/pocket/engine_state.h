#pragma once
// Process-wide switches of the pocket engine.
#include <cstdint>

// While set, the grouping step computes the island footprint of every pass record. The previous
// value goes to saved.
void SetFootprintFlag(uint8_t& saved, uint8_t value);
uint8_t GetFootprintFlag();

// The solid flag of the current process: set per process while its operations are made (the
// process uses solids), read by the engine.
void SetCurrentProcessSolidFlag(uint8_t value);
uint8_t GetCurrentProcessSolidFlag();

// One operation per shape: fixed by the toolpath driver for the process it runs (see
// UseOneOpPerShape) and read by the generation entries of the pass steps.
void SetOneOpPerShapeSwitch(bool value);
bool GetOneOpPerShapeSwitch();
