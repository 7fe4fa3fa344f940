#pragma once
// A pair of control markers around a group of moves: the start marker (a CTOOL element with its
// code at the origin) goes into the path when the bracket opens and the end marker when it
// closes, also when the moves between are left by an exception.
#include <cstdint>

class CPath;

class CToolBracket {
 public:
  CToolBracket(CPath& path, int32_t startCode, int32_t endCode);
  ~CToolBracket();
  CToolBracket(const CToolBracket&) = delete;
  CToolBracket& operator=(const CToolBracket&) = delete;

 private:
  CPath& path_;
  int32_t endCode_;
};

// Appends one CTOOL marker with the code at the origin.
void AppendCToolMarker(CPath& path, int32_t code);
