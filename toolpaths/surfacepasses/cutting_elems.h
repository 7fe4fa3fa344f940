#pragma once
// Stepping a path reader to the next element that really cuts. The surface passes keep per-cut
// bits in an element's attribute word; bit 11 (0x800) marks a piece that does not count as a cut
// of its own, whatever the attribute kind says.
#include <cstdint>

class CFeature;
class CLoopReader;

// A positional element (IsPositionalElemKind) whose attribute word has bit 11 clear. A new
// element's word is -1, so an element whose attributes were never set never passes.
struct IsCuttingElem {
  bool operator()(const CFeature& f) const;
};

// A cutting element whose stored start and end lie more than the tolerance (part units) apart in
// x, in y or in z. Coordinates are compared one by one, not the length: an arc whose ends meet
// fails however long it is, and a difference equal to the tolerance is within it.
struct IsCuttingElemBeyond {
  double tolerance = 0;
  bool operator()(const CFeature& f) const;
};

// From the reader's current element on, the index (the reader's own) of the first element that
// passes the test; the reader stays on it and the buffer holds it. -1 when none does: the reader
// is then past its end and the buffer holds the last element read (untouched when the reader was
// at its end already). Only the reader's end test, read, advance and index are used, so any
// reader kind serves; nothing is rewound, allocated or reported.
int32_t FindNextElem(CLoopReader& reader, const IsCuttingElem& test, CFeature& buffer);
int32_t FindNextElem(CLoopReader& reader, const IsCuttingElemBeyond& test, CFeature& buffer);
