#pragma once
// The state the DXF reader's passes and its entity readers share while one file is read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "exchange/dxf/dxf_reader.h"
#include "platform/vecmat.h"

namespace dxf {

// Longest line kept; the rest of a longer line is cut (see the line readers).
inline constexpr size_t kLineMax = 519;

enum class LineEnd { kCRLF, kLF, kCR, kAny };

// The first fault of a line read inside an entity: the entity is then left out and named in the
// log, while the pairs after it stay in step.
enum class Fault { kNone, kNotFinite, kOutOfRange, kNulByte, kLongLine };
struct LineFault {
  Fault kind = Fault::kNone;
  int32_t code = 0;   // the group code of the value line
  size_t offset = 0;  // the first byte of the line
};

struct Reader {
  const char* data = nullptr;
  size_t size = 0;
  size_t pos = 0;
  size_t lineStart = 0;
  bool lineStartAfterCR = false;
  bool afterCR = false;  // the last line read by the any-end reader ended with CR
  bool end = false;
  LineEnd mode = LineEnd::kLF;
  std::string line;
  ImportNameCallback callback = nullptr;
  // The DXF layer that block entities on layer "0" take: that of the INSERT being expanded (its
  // own, or the one it took in turn); empty at top level and under an INSERT on no layer.
  std::string insertLayer;
  int32_t depth = 0;  // INSERT nesting
  uint32_t nextPoll = 0;
  bool stopped = false;
  int32_t lastCode = 0;  // the group code read last (ReadCode)
  LineFault fault;       // cleared as each entity starts
  std::string entity;    // the name of the entity being read
  size_t entityStart = 0;  // the first byte of its name line
  // Line numbers worked out on demand from the offsets: the last offset counted and its line.
  size_t countedTo = 0;
  int64_t countedLines = 1;
};

Reader& R();

// One line into R().line; sets R().end at the end of the bytes (see each line end form).
void ReadLine();
// Back to the first byte of the line read last.
void SeekLine();
// The code line as atoi reads it.
int32_t ReadCode();
// Value lines; an empty line takes the next one and logs 28/7.
int32_t ReadInt();
double ReadReal();
// The line number (from 1) of the line starting at offset, by the file's line ends.
int64_t LineNumberAt(size_t offset);
// Notes a fault of the line read last unless the entity has one already.
void NoteFault(Fault kind);
// True, with the fault written to the log, when the entity being read holds one: the caller then
// leaves the entity out. The fault is cleared.
bool RefuseFaultyEntity();
// Number conversion with the C library's rules, independent of the process locale.
int32_t TextToInt(const std::string& s);
double TextToReal(const std::string& s);
// Whether a group code takes a number (its empty value line is then taken from the next line).
bool NumericGroup(int32_t code);

// Progress at top level and the user's stop; false when the user stopped (28/2 logged).
bool Poll(bool inBlock);

// The import layer from a group 8 (null: nothing). Inside a block an entity keeps its own layer;
// one on layer "0" takes the layer of the INSERT being expanded (insertLayer).
void SetLayer(const char* name, bool inBlock);
void ComposeTransform(const trMatrix& m);
void ApplyExtrusion(const TPt3d& n);
bool Tilted(const TPt3d& n);

// Entity readers: false ends the whole reading; converted cleared when the entity could not
// become geometry.
bool Read3DFace(bool inBlock, bool& converted);
bool ReadCircle(bool inBlock, bool& converted);
bool ReadEllipse(bool inBlock, bool& converted);
bool ReadLineEntity(bool inBlock, bool& converted);
bool ReadLwPolyline(bool inBlock, bool& converted);
bool ReadPoint(bool inBlock, bool& converted);
bool ReadPolyline(bool inBlock, bool& converted);
bool ReadXLine(bool inBlock, bool& converted);
bool ReadSolid(bool inBlock, bool& converted);
bool ReadSpline(bool inBlock, bool& converted);

}  // namespace dxf
