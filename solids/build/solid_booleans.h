#pragma once
// Union, intersection and subtraction of the part's solids: two at a time (BooleanSolids), or
// every solid of the face-and-edge list in the order it was listed (BooleanListedSolids). The
// result is named after its operands, keeps the target's coordinate system and attribute set,
// and is recorded in the solid history (kinds 6 to 8).
#include <cstdint>

// Operation codes as callers pass them.
enum : int32_t { kBoolOpUnion = 0, kBoolOpIntersect = 1, kBoolOpSubtract = 2 };

// What the solid operations reach of the geometry window (which lies above the solids); every
// empty hook gives the neutral answer: nothing drawn, the user-interrupt mode off.
struct SolidOpViewHooks {
  void (*drawSolid)(int32_t solid, int32_t mode) = nullptr;  // DrawGeoEntity of the solid
  bool (*userInterruptEnabled)() = nullptr;
};
void SetSolidOpViewHooks(const SolidOpViewHooks& hooks);
const SolidOpViewHooks& GetSolidOpViewHooks();

// At most 15 characters of each name around the operation's joiner ("+", "^", "-"; none for
// another op). buffer: 256 bytes; returned.
char* BooleanResultName(const char* target, const char* tool, char* buffer, int32_t op);

// The result solid, 0 on failure: BiError then holds the modeller's number (486 for a bad op,
// 331 for a facet body). Inside an edit the result replaces the edited solid's body.
int32_t BooleanSolids(int32_t op, int32_t target, int32_t tool);

// ((first op second) op third) ... over the listed solids, inside one undo step of kind 10 that
// is undone whole when a boolean fails or the user stops. -1 on failure and with fewer than two
// listed solids (alert 8 of string list 56, no undo step).
int32_t BooleanListedSolids(int32_t op, bool hideOperands, bool quiet);
