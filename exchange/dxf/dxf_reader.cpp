// The DXF reader's two passes over the bytes of a file: units and blocks first, then the
// entities, with INSERTs expanded under their placement.
#include "exchange/dxf/dxf_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

#include "exchange/dxf/dxf_state.h"
#include "exchange/part_units.h"
#include "geometry/plane_geom.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"
#include "services/alerts.h"
#include "services/qa_log.h"
#include "services/run_mode.h"
#include "services/user_abort.h"
#include "solids/exchange/import_filter.h"
#include "solids/exchange/import_kinds.h"
#include "solids/exchange/import_sink.h"

namespace dxf {

Reader& R() {
  static Reader r;
  return r;
}

namespace {

int Next() {
  Reader& r = R();
  if (r.pos >= r.size) return -1;
  return static_cast<unsigned char>(r.data[r.pos++]);
}

int Peek() {
  const Reader& r = R();
  return r.pos < r.size ? static_cast<unsigned char>(r.data[r.pos]) : -1;
}

// The rest of a line longer than kLineMax is passed over up to its end, so that the pairs after
// it stay in step; the line is noted as faulty (its entity is left out). Returns the character
// that ended the line, or -1 at the end of the bytes.
int SkipRestOfLine(bool crEnds, bool lfEnds) {
  NoteFault(Fault::kLongLine);
  for (;;) {
    const int c = Next();
    if (c < 0 || (crEnds && c == '\r') || (lfEnds && c == '\n')) return c;
  }
}

void NoteNul() {
  const Reader& r = R();
  if (r.line.find('\0') != std::string::npos) NoteFault(Fault::kNulByte);
}

// The standard line read: at most kLineMax characters up to and including LF; the end only when
// nothing at all was left.
void ReadLineStream(bool crlf) {
  Reader& r = R();
  if (r.pos >= r.size) {
    r.end = true;
    r.line.clear();
    return;
  }
  r.line.clear();
  bool ended = false;
  while (r.line.size() < kLineMax) {
    const int c = Next();
    if (c < 0) {
      ended = true;
      break;
    }
    if (c == '\n') {
      ended = true;
      break;
    }
    r.line.push_back(char(c));
  }
  if (!ended && Peek() >= 0) {
    // Exactly kLineMax characters: the line end follows (LF, or CR LF in a CR LF file).
    if (Peek() == '\n') {
      Next();
    } else if (crlf && Peek() == '\r' && r.pos + 1 < r.size && r.data[r.pos + 1] == '\n') {
      Next();
      Next();
    } else {
      SkipRestOfLine(false, true);
    }
  }
  if (crlf && !r.line.empty() && r.line.back() == '\r') r.line.pop_back();
  NoteNul();
}

void ReadLineCR() {
  Reader& r = R();
  r.line.clear();
  for (;;) {
    const int c = Next();
    if (c < 0) {
      r.end = true;
      break;
    }
    if (c == '\r') break;
    if (r.line.size() >= kLineMax) {
      if (SkipRestOfLine(true, false) < 0) r.end = true;
      break;
    }
    r.line.push_back(char(c));
  }
  NoteNul();
}

void ReadLineAny() {
  Reader& r = R();
  r.line.clear();
  for (;;) {
    const int c = Next();
    if (c < 0) {
      r.end = true;
      return;
    }
    if (c == '\r') {
      r.afterCR = true;
      return;
    }
    if (c == '\n') {
      if (r.afterCR && r.line.empty()) {
        r.afterCR = false;  // the LF of a CR LF pair
        continue;
      }
      r.afterCR = false;
      return;
    }
    r.afterCR = false;
    if (c == 0) NoteFault(Fault::kNulByte);
    if (c < ' ') continue;
    if (r.line.size() >= kLineMax) {
      const int end = SkipRestOfLine(true, true);
      if (end < 0) r.end = true;
      r.afterCR = end == '\r';
      return;
    }
    r.line.push_back(char(c));
  }
}

void ChooseLineReader() {
  Reader& r = R();
  r.mode = LineEnd::kAny;
  for (size_t i = 0; i < r.size; ++i) {
    const char c = r.data[i];
    if (c == '\n') {
      r.mode = LineEnd::kLF;
      break;
    }
    if (c == '\r') {
      r.mode = (i + 1 < r.size && r.data[i + 1] == '\n') ? LineEnd::kCRLF : LineEnd::kCR;
      break;
    }
  }
  r.pos = 0;
  r.afterCR = false;
}

}  // namespace

void ReadLine() {
  Reader& r = R();
  r.lineStart = r.pos;
  r.lineStartAfterCR = r.afterCR;
  switch (r.mode) {
    case LineEnd::kCRLF: ReadLineStream(true); break;
    case LineEnd::kLF: ReadLineStream(false); break;
    case LineEnd::kCR: ReadLineCR(); break;
    case LineEnd::kAny: ReadLineAny(); break;
  }
  (void)Peek;
}

void SeekLine() {
  Reader& r = R();
  r.pos = r.lineStart;
  r.afterCR = r.lineStartAfterCR;
}

int64_t LineNumberAt(size_t offset) {
  Reader& r = R();
  if (offset < r.countedTo) {
    r.countedTo = 0;
    r.countedLines = 1;
  }
  const char end = r.mode == LineEnd::kCR ? '\r' : '\n';
  const size_t to = std::min(offset, r.size);
  for (size_t i = r.countedTo; i < to; ++i)
    if (r.data[i] == end) ++r.countedLines;
  r.countedTo = to;
  return r.countedLines;
}

void NoteFault(Fault kind) {
  Reader& r = R();
  if (r.fault.kind != Fault::kNone) return;
  r.fault.kind = kind;
  r.fault.code = r.lastCode;
  r.fault.offset = r.lineStart;
}

bool RefuseFaultyEntity() {
  Reader& r = R();
  const LineFault f = r.fault;
  r.fault = LineFault{};
  if (f.kind == Fault::kNone) return false;
  const char* what = f.kind == Fault::kNotFinite   ? "is not a finite number"
                     : f.kind == Fault::kOutOfRange ? "is a number out of range"
                     : f.kind == Fault::kNulByte    ? "holds a NUL byte"
                                                    : "is longer than 519 characters";
  std::string text = "line " + std::to_string(LineNumberAt(f.offset)) + ": ";
  text += f.kind == Fault::kNulByte || f.kind == Fault::kLongLine ? "a line" : "the value of group " + std::to_string(f.code);
  text += " of " + (r.entity.empty() ? std::string("an entity") : r.entity) + " " + what + "; the entity is left out";
  DxfLogText(text);
  return true;
}

int32_t TextToInt(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  int64_t v = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    v = v * 10 + (s[i++] - '0');
    if (v > int64_t(INT32_MAX) + 1) v = int64_t(INT32_MAX) + 1;  // saturate, never overflow
  }
  if (negative) v = -v;
  return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

double TextToReal(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) return 0;  // "+-1" is no number
  double v = 0;
  const char* first = s.data() + i;
  const auto res = std::from_chars(first, s.data() + s.size(), v, std::chars_format::general);
  if (res.ec == std::errc::result_out_of_range) {
    // from_chars leaves v alone when out of range; strtod gives +-HUGE_VAL or 0.
    bool tiny = false;
    for (const char* p = first; p < res.ptr; ++p)
      if (*p == 'e' || *p == 'E') tiny = p + 1 < res.ptr && p[1] == '-';
    v = tiny ? 0.0 : HUGE_VAL;
  } else if (res.ec != std::errc()) {
    v = 0;
  }
  return negative ? -v : v;
}

int32_t ReadCode() {
  ReadLine();
  return R().lastCode = TextToInt(R().line);
}

namespace {

bool EmptyValue() {
  Reader& r = R();
  if (!r.line.empty() || r.end) return false;
  ReadLine();
  DxfLogMessage(7);
  return true;
}

}  // namespace

int32_t ReadInt() {
  ReadLine();
  EmptyValue();
  return TextToInt(R().line);
}

double ReadReal() {
  ReadLine();
  EmptyValue();
  const double v = TextToReal(R().line);
  // A drawing's numbers are finite and within float range; anything else would put a NaN or an
  // infinity into the part, where the end joiner would take it for the nearest end.
  if (!std::isfinite(v))
    NoteFault(std::isnan(v) ? Fault::kNotFinite : Fault::kOutOfRange);
  else if (std::fabs(v) > 3.4028234663852886e38)
    NoteFault(Fault::kOutOfRange);
  return v;
}

bool NumericGroup(int32_t code) {
  return (code >= 10 && code <= 99) || (code >= 140 && code <= 289) ||
         (code >= 1010 && code <= 1071);
}

bool Poll(bool inBlock) {
  Reader& r = R();
  if (r.stopped) return false;
  const uint32_t now = TickCount();
  if (now < r.nextPoll) return true;
  r.nextPoll = now + 20;
  SpinCursor(32);
  if (CheckUserAbort(0)) {
    r.stopped = true;
    DxfLogMessage(2);
    return false;
  }
  if (!inBlock && r.size > 0) SetImportProgress(2, double(r.pos) / double(r.size), false);
  return true;
}

void SetLayer(const char* name, bool inBlock) {
  Reader& r = R();
  if (!name) return;
  // Inside a block an entity keeps its own layer; one on layer "0" takes the INSERT's.
  if (inBlock && std::strcmp(name, "0") == 0 && !r.insertLayer.empty()) name = r.insertLayer.c_str();
  char text[512] = {};
  if (r.callback) {
    char out[256] = {};
    r.callback(3, 0, 0, name, out);
    out[255] = 0;
    std::snprintf(text, sizeof text, "%s", out);
  } else {
    char prefix[256] = {};
    getlocalresstr(prefix, 7, 7);
    std::snprintf(text, sizeof text, "%s'%s'", prefix, name);
  }
  text[255] = 0;
  SetImportLayerName(text);
}

void ComposeTransform(const trMatrix& m) {
  trMatrix pair[2];
  SaveImportMatrices(pair);
  trMatrix& rigid = pair[0];
  trMatrix& scale = pair[1];
  ClassifyMatrix(scale);
  if (scale.cls != kMatIdentity) ConcatMatrices(rigid, scale);
  ConcatMatrices(rigid, m);
  ClassifyMatrix(rigid);
  GetIdentityMatrix(scale);
  if (rigid.cls & kMatScale) {
    TPt3d s;
    MatrixScale(rigid, s);
    scale.m[0][0] = s.x;
    scale.m[1][1] = s.y;
    scale.m[2][2] = s.z;
    ClassifyMatrix(scale);
    trMatrix inverse;
    inverse.m[0][0] = std::fabs(s.x) > 1e-30 ? 1 / s.x : s.x;
    inverse.m[1][1] = std::fabs(s.y) > 1e-30 ? 1 / s.y : s.y;
    inverse.m[2][2] = std::fabs(s.z) > 1e-30 ? 1 / s.z : s.z;
    ClassifyMatrix(inverse);
    ConcatMatrices(rigid, inverse);
    ClassifyMatrix(rigid);
  }
  SetImportFileMatrix(pair);
}

bool Tilted(const TPt3d& n) {
  return std::fabs(n.x) > 5e-5 || std::fabs(n.y) > 5e-5 || std::fabs(n.z - 1) > 5e-5;
}

void ApplyExtrusion(const TPt3d& dir) {
  // The entity's frame by the arbitrary-axis rule, built orthonormal: X is Wy x N when N lies
  // within 1/64 of the world Z axis, else Wz x N; Y is N x X. Composing a turn about Z from X's
  // x and y with a turn about X would be right only away from Z: near it X has a z component,
  // and the first turn would scale the drawing by that X's x.
  const double len = Length(dir);
  if (!(len > 1e-15) || !std::isfinite(len)) return;
  const TPt3d n = dir * (1 / len);
  TPt3d x = (std::fabs(n.x) < 0.015625 && std::fabs(n.y) < 0.015625) ? TPt3d{n.z, 0, -n.x}
                                                                      : TPt3d{-n.y, n.x, 0};
  const double xl = Length(x);
  if (!(xl > 1e-15)) return;
  x = x * (1 / xl);
  const TPt3d y{n.y * x.z - n.z * x.y, n.z * x.x - n.x * x.z, n.x * x.y - n.y * x.x};
  trMatrix m;
  const TPt3d cols[3] = {x, y, n};
  for (int c = 0; c < 3; ++c) {
    m.m[0][c] = cols[c].x;
    m.m[1][c] = cols[c].y;
    m.m[2][c] = cols[c].z;
  }
  ClassifyMatrix(m);
  ComposeTransform(m);
}

}  // namespace dxf

using namespace dxf;

// ---- Settings and colours -------------------------------------------------------------------

namespace {
bool gHonourHeaderUnits = true;
}

bool HonourHeaderUnits() { return gHonourHeaderUnits; }
void SetHonourHeaderUnits(int32_t on) { gHonourHeaderUnits = on == 1; }

bool DxfColourFromIndex(bool hasColour, int32_t index, double rgb[3]) {
  if (!hasColour || index < 1 || index > 255) return false;
  static const double kFixed[10][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                       {0, 1, 1}, {0, 0, 1}, {1, 0, 1}, {0, 0, 0},
                                       {0.5, 0.5, 0.5}, {0.75, 0.75, 0.75}};
  if (index < 10) {
    std::copy(kFixed[index], kFixed[index] + 3, rgb);
    return true;
  }
  if (index >= 250) {
    static const double kGrey[6] = {0.33, 0.464, 0.598, 0.732, 0.866, 1.0};
    rgb[0] = rgb[1] = rgb[2] = kGrey[index - 250];
    return true;
  }
  static const double kValue[5] = {1.0, 0.65, 0.5, 0.3, 0.15};
  const int g = index / 10, j = index % 10;
  const double v = kValue[j / 2];
  // Full saturation: the hue picks a sextant; inside it one component ramps.
  const double h = (g - 1) * 15.0 / 60.0;
  const int sextant = int(h);
  const double f = h - sextant;
  const double up = v * f, down = v * (1 - f);
  double c[3];
  switch (sextant) {
    case 0: c[0] = v, c[1] = up, c[2] = 0; break;
    case 1: c[0] = down, c[1] = v, c[2] = 0; break;
    case 2: c[0] = 0, c[1] = v, c[2] = up; break;
    case 3: c[0] = 0, c[1] = down, c[2] = v; break;
    case 4: c[0] = up, c[1] = 0, c[2] = v; break;
    default: c[0] = v, c[1] = 0, c[2] = down; break;
  }
  for (int k = 0; k < 3; ++k) {
    double x = (j % 2) ? (v + c[k]) / 2 : c[k];
    // Rounded half up to four decimals; the small allowance keeps 0.13125 from falling below.
    rgb[k] = std::floor(x * 10000 + 0.5 + 1e-7) / 10000;
  }
  return true;
}

// ---- Passes ------------------------------------------------------------------------------------

namespace {

struct DxfBlockRec {
  std::string name;
  TPt3d base{0, 0, 0};
  size_t position = 0;
  bool positionAfterCR = false;
  bool faulty = false;  // a number of its header could not be read: it is never inserted
};

// INSERT expansions of one file: a few nested arrays of one another could otherwise multiply
// into more block readings than any drawing holds.
inline constexpr int64_t kMaxBlockReadings = 1 << 20;

struct Pass {
  // 32-bit: the table of a file with more than 32,767 blocks keeps every block.
  std::vector<DxfBlockRec> blocks;
  int64_t blockReadings = 0;
};

void ApplyHeaderUnits(int32_t insUnits, int32_t measurement) {
  if (!HonourHeaderUnits()) return;
  if (insUnits == -1 && measurement == -1) return;
  if (insUnits <= 0) {
    if (measurement == 0)
      insUnits = 1;
    else if (measurement == 1)
      insUnits = 4;
    else
      return;
  }
  const bool inch = PartUnitsInches();
  const bool takeFileUnits =
      !IsImportIntoExistingPart() && CurrentSolidImportOptions().PreserveFileUnits != 0;
  double f = 0;
  switch (insUnits) {
    case 1:
      if (inch) return;
      if (takeFileUnits) {
        ToggleUnits();
        return;
      }
      f = 25.4;
      break;
    case 4:
      if (!inch) return;
      if (takeFileUnits) {
        ToggleUnits();
        return;
      }
      f = 0.03937007874015748;
      break;
    case 2: f = inch ? 12 : 304.8; break;
    case 3: f = inch ? 63360 : 1609344; break;
    case 5: f = inch ? 0.3937007874015748 : 10; break;
    case 6: f = inch ? 39.37007874015748 : 1000; break;
    case 7: f = inch ? 39370.078740157485 : 1000000; break;
    case 8: f = inch ? 0.000001 : 0.0000254; break;
    case 9: f = inch ? 0.001 : 0.0254; break;
    case 10: f = inch ? 36 : 914.4; break;
    default: {
      // The rest of the drawing units by their length in metres.
      static const double kMetres[] = {1e-10, 1e-9, 1e-6, 0.1, 10, 100, 1e9, 149597870700.0,
                                       9460730472580800.0, 3.0856775814913673e16,
                                       1200.0 / 3937.0, 1.0 / 39.37, 3600.0 / 3937.0, 6336000.0 / 3937.0};
      if (insUnits < 11 || insUnits > 24) {
        DxfLogText("the drawing unit of the file ($INSUNITS " + std::to_string(insUnits) +
                   ") is not known; the file is read unscaled");
        return;
      }
      const double metres = kMetres[insUnits - 11];
      f = inch ? metres / 0.0254 : metres * 1000;
      break;
    }
  }
  ImportScale& s = ImportShrinkageScale();
  s.active = true;
  s.factors = {f, f, f};
}

// Reads the value line of a pair whose code was just read; an empty number takes the next line.
void SkipValue(int32_t code) {
  ReadLine();
  Reader& r = R();
  if (r.line.empty() && !r.end && NumericGroup(code)) {
    ReadLine();
    DxfLogMessage(7);
  }
}

bool ScanSections(Pass& pass) {
  Reader& r = R();
  r.pos = 0;
  r.afterCR = false;
  r.end = false;
  bool inHeader = false, inBlocks = false, headerSeen = false;
  // A section is named by the code 2 right after its "0 SECTION": a table entry or a layer
  // called ENTITIES (or BLOCKS) names no section.
  bool sectionStart = false;
  int32_t insUnits = -1, measurement = -1;
  while (!r.end) {
    if (!Poll(false)) return false;
    const int32_t code = ReadCode();
    if (r.end) break;
    if (code == 0) {
      ReadLine();
      sectionStart = r.line == "SECTION";
      if (sectionStart) continue;
      if (inHeader) {
        if (r.line == "ENDSEC") {
          ApplyHeaderUnits(insUnits, measurement);
          inHeader = false;
        }
      } else if (inBlocks) {
        if (r.line == "ENDSEC") {
          inBlocks = false;
        } else if (r.line == "BLOCK") {
          DxfBlockRec b;
          r.fault = LineFault{};
          r.entity = "BLOCK";
          for (;;) {
            const int32_t c = ReadCode();
            if (r.end) {
              DxfLogMessage(1);
              return false;
            }
            if (c == 0) break;
            switch (c) {
              case 2:
                ReadLine();
                b.name = r.line.substr(0, 255);
                break;
              case 10: b.base.x = ReadReal(); break;
              case 20: b.base.y = ReadReal(); break;
              case 30:
              case 38: b.base.z = ReadReal(); break;
              default: SkipValue(c); break;
            }
            if (r.end) {
              DxfLogMessage(1);
              return false;
            }
          }
          SeekLine();
          r.entity = "BLOCK '" + b.name + "'";
          b.faulty = RefuseFaultyEntity();  // its INSERTs then insert nothing
          b.position = r.pos;
          b.positionAfterCR = r.afterCR;
          // The "0" line just seen starts the block's first entity: read past it as any pair.
          ReadCode();
          ReadLine();
          pass.blocks.push_back(std::move(b));
        }
      }
      continue;
    }
    if (code == 2 && sectionStart) {
      sectionStart = false;
      ReadLine();
      if (!headerSeen && r.line == "HEADER") {
        inHeader = headerSeen = true;
      } else if (r.line == "ENTITIES") {
        return true;
      } else if (r.line == "BLOCKS") {
        inBlocks = true;
      }
      continue;
    }
    sectionStart = false;
    if (code == 9 && inHeader) {
      ReadLine();
      if (r.line == "$INSUNITS") {
        ReadInt();
        insUnits = ReadInt();
      } else if (r.line == "$MEASUREMENT") {
        ReadInt();
        measurement = ReadInt();
      }
    } else {
      SkipValue(code);
    }
  }
  DxfLogMessage(1);
  return DxfErrorCount() == 0;
}

bool ReadEntities(Pass& pass, bool inBlock);

bool ReadInsert(Pass& pass, bool inBlock) {
  Reader& r = R();
  const size_t insertStart = r.entityStart;
  std::string name;
  std::string layer;  // group 8 as read; empty without one
  bool hasLayer = false;
  TPt3d at{0, 0, 0}, scale{1, 1, 1}, n{0, 0, 1};
  double colSpacing = 0, rowSpacing = 0, rotation = 0;
  int32_t cols = 1, rows = 1;
  for (;;) {
    if (!Poll(inBlock)) return false;
    const int32_t code = ReadCode();
    if (r.end) return false;
    if (code == 0) break;
    switch (code) {
      case 2:
        ReadLine();
        name = r.line;
        break;
      case 8:
        ReadLine();
        layer = r.line;
        hasLayer = true;
        SetLayer(r.line.c_str(), inBlock);
        SelectImportWorkgroup();
        break;
      case 10: at.x = ReadReal(); break;
      case 20: at.y = ReadReal(); break;
      case 30:
      case 38: at.z = ReadReal(); break;
      case 41: scale.x = ReadReal(); break;
      case 42: scale.y = ReadReal(); break;
      case 43: scale.z = ReadReal(); break;
      case 44: colSpacing = ReadReal(); break;
      case 45: rowSpacing = ReadReal(); break;
      case 50: rotation = ReadReal(); break;
      case 70: cols = ReadInt(); break;
      case 71: rows = ReadInt(); break;
      case 210: n.x = ReadReal(); break;
      case 220: n.y = ReadReal(); break;
      case 230: n.z = ReadReal(); break;
      default: SkipValue(code); break;
    }
    if (r.end) return false;
  }
  SeekLine();
  if (RefuseFaultyEntity()) return true;
  const DxfBlockRec* block = nullptr;
  for (const DxfBlockRec& b : pass.blocks)
    if (b.name == name.substr(0, 255)) {
      block = &b;
      break;
    }
  if (!block) {
    DxfLogText("line " + std::to_string(LineNumberAt(insertStart)) + ": INSERT of the block '" + name +
               "', which the file does not define; nothing is inserted");
    return true;
  }
  if (block->faulty) return true;
  if (r.depth >= kDxfMaxInsertDepth || pass.blockReadings >= kMaxBlockReadings) {
    DxfLogEntity("INSERT", 5);
    return true;
  }

  trMatrix saved[2];
  SaveImportMatrices(saved);
  const size_t resume = r.pos;
  const bool resumeAfterCR = r.afterCR;
  const bool tilted = Tilted(n);
  if (tilted) ApplyExtrusion(n);
  trMatrix m;
  bool composed = false;
  const double tol = UnitTolerance();
  if (std::fabs(at.x) > tol || std::fabs(at.y) > tol || std::fabs(at.z) > tol) {
    TranslationMatrix(m, at);
    composed = true;
  }
  if (std::fabs(rotation) > 5e-5) {
    const double a = rotation * 0.017453292519943295;
    trMatrix rz;
    RotationMatrix(rz, std::sin(a), std::cos(a));
    ConcatMatrices(m, rz);
    composed = true;
  }
  if (std::fabs(scale.x - 1) > 5e-5 || std::fabs(scale.y - 1) > 5e-5 ||
      std::fabs(scale.z - 1) > 5e-5) {
    trMatrix s;
    s.m[0][0] = scale.x;
    s.m[1][1] = scale.y;
    s.m[2][2] = scale.z;
    ClassifyMatrix(s);
    ConcatMatrices(m, s);
    composed = true;
  }
  const TPt3d& base = block->base;
  if (std::fabs(base.x) > tol || std::fabs(base.y) > tol || std::fabs(base.z) > tol) {
    trMatrix t;
    TranslationMatrix(t, TPt3d{-base.x, -base.y, -base.z});
    ConcatMatrices(m, t);
    composed = true;
  }
  ClassifyMatrix(m);
  if (composed) ComposeTransform(m);
  trMatrix placed[2];
  SaveImportMatrices(placed);
  const size_t blockPos = block->position;
  const bool blockAfterCR = block->positionAfterCR;
  bool ok = true;
  bool moved = false;
  // The layer the block's entities on layer "0" take while this INSERT is expanded.
  const std::string outerLayer = r.insertLayer;
  if (hasLayer && !(inBlock && layer == "0")) r.insertLayer = layer;
  else if (!inBlock) r.insertLayer.clear();
  ++r.depth;
  for (int32_t k = 0; ok && k < cols; ++k) {
    for (int32_t l = 0; ok && l < rows; ++l) {
      if (pass.blockReadings >= kMaxBlockReadings) {
        DxfLogEntity("INSERT", 5);
        k = cols;
        break;
      }
      if (k > 0 || l > 0) {
        // Each copy from the placement of the first: the import matrix as it stood then, moved.
        trMatrix pair[2] = {placed[0], placed[1]};
        TranslateMatrix(pair[1], TPt3d{k * colSpacing, l * rowSpacing, 0});
        ClassifyMatrix(pair[1]);
        SetImportFileMatrix(pair);
        moved = true;
      }
      ++pass.blockReadings;
      r.pos = blockPos;
      r.afterCR = blockAfterCR;
      r.end = false;
      if (!ReadEntities(pass, true)) ok = false;
    }
  }
  --r.depth;
  r.insertLayer = outerLayer;
  if (composed || tilted || moved) SetImportFileMatrix(saved);
  r.pos = resume;
  r.afterCR = resumeAfterCR;
  r.end = false;
  return ok;
}

bool ReadEntities(Pass& pass, bool inBlock) {
  Reader& r = R();
  while (!r.end) {
    if (!Poll(inBlock)) return false;
    const int32_t code = ReadCode();
    if (r.end) break;
    ReadLine();
    if (code != 0) continue;
    const std::string name = r.line;
    r.entity = name;
    r.entityStart = r.lineStart;
    r.fault = LineFault{};  // a fault of the lines between entities belongs to none
    if (inBlock && !r.insertLayer.empty()) {
      // An entity without a group 8 is on layer "0".
      SetLayer("0", true);
      SelectImportWorkgroup();
    }
    bool converted = true;
    bool ok = true;
    if (name == "INSERT") {
      ok = ReadInsert(pass, inBlock);
    } else if (name == "3DFACE") {
      ok = Read3DFace(inBlock, converted);
    } else if (name == "CIRCLE" || name == "ARC") {
      ok = ReadCircle(inBlock, converted);
    } else if (name == "ELLIPSE") {
      ok = ReadEllipse(inBlock, converted);
    } else if (name == "LINE") {
      ok = ReadLineEntity(inBlock, converted);
    } else if (name == "LWPOLYLINE") {
      ok = ReadLwPolyline(inBlock, converted);
    } else if (name == "POINT") {
      ok = ReadPoint(inBlock, converted);
    } else if (name == "POLYLINE") {
      ok = ReadPolyline(inBlock, converted);
    } else if (name == "RAY" || name == "XLINE") {
      ok = ReadXLine(inBlock, converted);
    } else if (name == "SOLID" || name == "TRACE") {
      ok = ReadSolid(inBlock, converted);
    } else if (name == "SPLINE") {
      ok = ReadSpline(inBlock, converted);
    } else if (name == "MLINE" || name == "SHAPE" || name == "TOLERANCE") {
      DxfLogEntity(name.c_str(), 4);
    } else if (name == "EOF" || name == "ENDBLK" || name == "ENDSEC") {
      if (!inBlock) ImportShrinkageScale().active = false;
      return true;
    }
    if (!ok) return false;
    if (!converted) DxfLogEntity(name.c_str(), 5);
  }
  return false;
}

}  // namespace

void DxfReadBytes(const char* data, size_t len, ImportNameCallback callback) {
  Reader& r = R();
  r = Reader{};
  r.data = data;
  r.size = data ? len : 0;
  r.callback = callback;
  r.nextPoll = 0;
  ResetImportMatrices();
  ImportScale& s = ImportShrinkageScale();
  s = ImportScale{};
  ShrinkageToScale(ImportPlacementFilter().ShrinkagePercent, s.active, s.factors);
  ChooseLineReader();
  Pass pass;
  if (ScanSections(pass) && !ReadEntities(pass, false) && r.end && !r.stopped) {
    // What was read stays, as after a stop by the user; but a file cut short is said to be so.
    const char last = r.size > 0 ? r.data[r.size - 1] : '\n';
    const int64_t lines = LineNumberAt(r.size) - (last == '\n' || last == '\r' ? 1 : 0);
    const std::string text = "the file ends before the end of its ENTITIES section (ENDSEC): it is cut short, "
                             "and what followed line " + std::to_string(lines) + " is missing";
    DxfLogText(text);
    if (IsScript())
      WriteToScriptErrFile(("DXF import: " + text).c_str());
    else if (!DxfErrorLogOpen())
      OK_Alert(("DXF import: " + text).c_str());
  }
  SetImportProgress(2, 1, true);
  r.data = nullptr;
  r.size = 0;
}
