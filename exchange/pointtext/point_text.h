#pragma once
// Point text files: one point per line as three numbers x, y and z, separated by blanks, tabs or
// commas (any mix, runs count as one separator). Lines end in LF, CR LF or CR. A line that does
// not hold exactly three finite numbers (a header, a comment, a fourth value) is skipped and
// counted; blank lines are passed over. Numbers are in the part's unit, in the file's own
// coordinate system, which the import placement maps into the part.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/vecmat.h"

struct PointTextResult {
  std::vector<TPt3d> points;
  int32_t skipped = 0;  // lines that hold no point
};

// Parses exactly len bytes (no terminator needed).
PointTextResult ParsePointText(const char* data, size_t len);

// Reads the file and delivers its points through the import sink, one import bracket with its
// own workgroup. False, with the part unchanged, when the file cannot be read.
bool ReadPointTextFile(const char* path);

// The points of every workgroup in use, one "x y z" line each in the base CS of work piece 1 and
// the part's unit, in the form ParsePointText reads: an export read back gives the same points.
// The file replaces one of that name only once it is complete; false (after the writer's alert)
// when it cannot be made or written.
bool WritePointTextFile(const char* path);
