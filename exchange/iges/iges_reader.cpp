/*
 * Reads an IGES file through one shared state, got from GetIgesReader(), that holds the current
 * line and column, the delimiters, the section counts and the units. IgesReadSource runs the steps
 * in a fixed order: line length, cache, Terminate counts, Global section, then the walk that hands
 * the Directory entries to the dispatcher. The field readers advance with IgesNextChar, which
 * loads the next line through the block cache. IgesFail throws a fatal error, caught in
 * IgesReadSource, or in IgesReadFile when the file does not open. Because the state is shared, a
 * second import must not start inside a running one.
 */
#include "exchange/iges/iges_reader.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "document/partio/part_document.h"
#include "exchange/iges/iges_entity.h"
#include <cctype>

#include "exchange/part_units.h"
#include "geometry/plane_geom.h"
#include "services/alerts.h"
#include "services/log.h"
#include "services/qa_log.h"
#include "services/run_mode.h"
#include "services/user_abort.h"
#include "solids/bi/body_interface.h"
#include "solids/exchange/import_filter.h"
#include "solids/exchange/import_joins.h"
#include "solids/exchange/import_kinds.h"
#include "solids/exchange/import_progress.h"
#include "solids/exchange/import_sink.h"

// ---- Sources ----------------------------------------------------------------------------------
size_t IgesBufferSource::readAt(int64_t offset, uint8_t* dst, size_t n) {
  if (offset < 0 || uint64_t(offset) >= size_) return 0;
  // A read that crosses the end returns the bytes there are, so callers must compare the count
  // with what they asked for.
  const size_t k = std::min(n, size_ - size_t(offset));
  std::memcpy(dst, data_ + offset, k);
  return k;
}

IgesFileSource::~IgesFileSource() {
  if (file_) std::fclose(file_);
}

bool IgesFileSource::open(const char* path) {
  if (file_) std::fclose(file_);
  file_ = path ? std::fopen(path, "rb") : nullptr;
  if (!file_) return false;
  if (std::fseek(file_, 0, SEEK_END) != 0) return false;
  const long end = std::ftell(file_);
  size_ = end < 0 ? 0 : int64_t(end);
  return true;
}

size_t IgesFileSource::readAt(int64_t offset, uint8_t* dst, size_t n) {
  if (!file_ || offset < 0 || offset >= size_) return 0;
  if (std::fseek(file_, long(offset), SEEK_SET) != 0) return 0;
  return std::fread(dst, 1, n, file_);
}

// ---- State ------------------------------------------------------------------------------------
IgesReader& GetIgesReader() {
  static IgesReader reader;
  return reader;
}

namespace {

bool IsDigit(int c) { return c >= '0' && c <= '9'; }
bool IsSectionLetter(int c) { return c == 'D' || c == 'G' || c == 'P' || c == 'S'; }

// Fixed-column integers: an 8-column field cannot leave the 32-bit range.
int32_t ColumnInt(const char* line, int first, int last) {
  // The line is indexed by column, from 1, as IgesLoadLine lays it out. atoi passes leading blanks
  // and stops at the first other character, so "     116" gives 116 and a blank field gives 0.
  char text[16] = {};
  int k = 0;
  for (int c = first; c <= last && k < 15; ++c) text[k++] = line[c];
  return int32_t(std::atoi(text));
}

int32_t ClampedInt(const std::string& text) {
  errno = 0;
  // strtoll saturates on overflow, so digits too long even for 64 bits still end at the 32-bit
  // limit. Text with a fraction is cut at the point: "2.5" gives 2.
  const long long v = std::strtoll(text.c_str(), nullptr, 10);
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return int32_t(v);
}

char CurChar() { return GetIgesReader().line[GetIgesReader().column]; }

void WriteLogLine(const char* text) {
  IgesReader& r = GetIgesReader();
  if (!r.log) return;
  std::fputs(text, r.log);
}

}  // namespace

void IgesLogText(const std::string& text) {
  IgesReader& r = GetIgesReader();
  // Counted even when no log is open; CloseLog adds the notes to the errors to decide whether the
  // log file is kept.
  ++r.notes;
  if (r.log) std::fprintf(r.log, "\t%s\n\n", text.c_str());
}

void IgesFail(int code, int32_t line) {
  // Code 6 is the one that returns to the caller; the others show their message and throw. Code
  // after a call with another code may therefore rely on the failed condition not holding.
  if (code == 6) return;
  char text[320];
  char base[256];
  if (code == 7 || code == 8 || code == 9) {
    getlocalresstr(base, 911, 56);
    if (line) {
      std::snprintf(text, sizeof text, "%s, #%d", base, int(line));
    } else {
      std::snprintf(text, sizeof text, "%s", base);
    }
  } else {
    getlocalresstr(base, 911, 41);
    std::snprintf(text, sizeof text, "%s", base);
  }
  KvLogInfo("IGES file error %d (line %d): %s", code, int(line), text);
  if (IsScript()) {
    WriteToScriptErrFile(text);
  } else {
    OK_Alert(text);
  }
  throw IgesFatalError(code, line);
}

// ---- Line length and sections -----------------------------------------------------------------
void IgesFindLineLength() {
  IgesReader& r = GetIgesReader();
  uint8_t head[1024];
  const size_t n = r.source->readAt(0, head, size_t(std::min<int64_t>(r.fileSize, 1024)));
  // Looks for the S or G of column 73 with a sequence number of one digit after blanks or zeros.
  // The control characters behind column 80 give the line end's length, so CR LF makes R = 82.
  for (size_t i = 0; i < n / 2; ++i) {
    const uint8_t letter = head[i];
    if (!(letter == 'S' || (letter == 'G' && i > 71))) continue;
    if (i + 8 > n) continue;
    bool padded = true;
    for (size_t k = 1; k <= 6; ++k) padded = padded && (head[i + k] == ' ' || head[i + k] == '0');
    if (!padded) continue;
    const uint8_t last = head[i + 7];
    if (letter == 'G' ? last != '1' : !(last >= '1' && last <= '9')) continue;
    size_t ends = 0;
    while (i + 8 + ends < n && head[i + 8 + ends] < ' ') ++ends;
    const size_t R = 80 + ends;
    if (R > 0x7fff) continue;
    // The letter must also stand one and two lines further on, with a digit in column 80 there, or
    // a chance match inside the text would set a wrong record length.
    bool next = true;
    for (size_t k = 1; k <= 2 && next; ++k) {
      const size_t at = i + k * R;
      next = at + 7 < n && (head[at] == 'D' || head[at] == 'G' || head[at] == 'S') &&
             IsDigit(head[at + 7]);
    }
    if (!next) continue;
    const int64_t start = letter == 'S' ? int64_t(i) - int64_t(last - '1') * int64_t(R) - 72
                                        : int64_t(i) - 72;
    if (start < 0) continue;
    r.recordLength = int32_t(R);
    r.start = start;
    r.startAtGlobal = letter == 'G';
    return;
  }
  IgesFail(3, 0);
}

namespace {
// The lines each section really holds, by the letter in column 73 of every line before the
// Terminate line at byte `terminate`: when the Terminate line's counts disagree, each count that
// does is logged and the file's own is taken. Sections that are not one run each in the order
// S, G, D, P leave the Terminate counts as they stand.
void CountSectionLines(int64_t terminate) {
  IgesReader& r = GetIgesReader();
  const int64_t R = r.recordLength;
  const int64_t lines = (terminate - r.start) / R;
  // Only whole lines from start up to the Terminate line can be counted by a fixed step.
  if (lines <= 0 || r.start + lines * R != terminate) return;
  const char order[] = "SGDP";
  int64_t counts[4] = {0, 0, 0, 0};
  // The section index only moves forward. Letters S G G D D P count 1, 2, 2, 1; an S after a G
  // runs the index to 4 and ends the count with nothing changed.
  int section = 0;
  std::vector<uint8_t> chunk;
  constexpr int64_t kChunkLines = 4096;
  for (int64_t done = 0; done < lines; done += kChunkLines) {
    const int64_t n = std::min(kChunkLines, lines - done);
    chunk.resize(size_t(n * R));
    if (r.source->readAt(r.start + done * R, chunk.data(), chunk.size()) != chunk.size()) return;
    for (int64_t k = 0; k < n; ++k) {
      const char letter = char(chunk[size_t(k * R + 72)]);
      while (section < 4 && letter != order[section]) ++section;
      if (section == 4) return;
      ++counts[section];
    }
  }
  int32_t* fields[4] = {&r.S, &r.G, &r.D, &r.P};
  const char* names[4] = {"Start", "Global", "Directory", "Parameter"};
  for (int k = 0; k < 4; ++k) {
    if (counts[k] == *fields[k] || counts[k] > INT32_MAX) continue;
    IgesLogText("the Terminate line gives " + std::to_string(*fields[k]) + " " + names[k] +
                " lines, but the file holds " + std::to_string(counts[k]) +
                "; the file's own count is read");
    *fields[k] = int32_t(counts[k]);
  }
}
}  // namespace

void IgesReadTerminate() {
  IgesReader& r = GetIgesReader();
  const int64_t R = r.recordLength;
  if (r.fileSize < r.start + 80) IgesFail(2, 0);
  const int64_t rest = (r.fileSize - r.start) % R;
  const int64_t span = std::min<int64_t>(r.fileSize, 512);
  // Takes the odd bytes at the end plus as many whole records as fit in 512, so the tail begins at
  // the start of a line. With start 0, R = 82 and a file of 1720 bytes, rest is 80, L is 80 + 5 *
  // 82 = 490, and the tail begins at byte 1230 = 15 * 82.
  const int64_t L = span < rest ? rest : rest + R * ((span - rest) / R);
  std::vector<uint8_t> tail(size_t(std::max<int64_t>(L, 0)));
  const int64_t first = r.fileSize - L;
  if (L <= 0 || first < 0 || r.source->readAt(first, tail.data(), size_t(L)) != size_t(L)) {
    IgesFail(2, 0);
  }
  for (int64_t at = 0; at + 80 <= L; at += R) {
    const uint8_t* ln = tail.data() + at;  // ln[c - 1] is column c
    if (ln[72] == 'T' && ln[79] == '1') {
      char cols[81];
      cols[0] = 80;
      std::memcpy(cols + 1, ln, 80);
      r.S = ColumnInt(cols, 2, 8);
      r.G = ColumnInt(cols, 10, 16);
      r.D = ColumnInt(cols, 18, 24);
      r.P = ColumnInt(cols, 26, 32);
      if (r.S < 1 || r.G < 1 || r.D < 1 || r.P < 0) IgesFail(4, 0);
      // Must come before CountSectionLines, which counts from start: with 3 Start lines of 82
      // bytes, start moves back by 246.
      if (r.startAtGlobal) {
        r.start -= int64_t(r.S) * R;
        r.startAtGlobal = false;
        if (r.start < 0) IgesFail(4, 0);
      }
      CountSectionLines(first + at);
      const int64_t counted = R * (int64_t(r.S) + r.G + r.D + r.P);
      // The counted lines must all lie before the Terminate line, in the file.
      if (first + at - r.start < counted) IgesFail(2, 0);
      return;
    }
    // A line passed on the way to the Terminate line must look like a section line; otherwise the
    // records are out of step with the assumed length.
    if (!IsSectionLetter(ln[72]) || !IsDigit(ln[79])) IgesFail(4, 0);
  }
  IgesFail(5, 0);
}

// ---- Line cache -------------------------------------------------------------------------------
void IgesInitCache() {
  IgesReader& r = GetIgesReader();
  // The buffers are released, not just marked empty, because IgesLoadLine sizes a buffer only when
  // it is empty, by the record length of the moment. Setting lineNo to 0 keeps the next load from
  // being taken for the line already held.
  for (IgesCacheBlock& b : r.cache) {
    b.first = -1;
    b.end = -1;
    b.loaded = 0;
    b.data.clear();
    b.data.shrink_to_fit();
  }
  r.loadClock = 0;
  r.lineNo = 0;
}

void IgesFreeCache() { IgesInitCache(); }

void IgesCheckLine() {
  IgesReader& r = GetIgesReader();
  const unsigned char c1 = static_cast<unsigned char>(r.line[1]);
  // lineCheck is a set of bits: 1 wants no control character in column 1, 2 a section letter in
  // column 73, 4 a digit in column 80. IgesReadGlobal uses 6 around texts, which may put any
  // character in column 1, and 7 around numbers.
  if ((r.lineCheck & 1) && c1 < ' ') IgesFail(7, r.lineNo);
  if ((r.lineCheck & 2) && !(IsSectionLetter(r.line[73]) || r.line[73] == 'T')) {
    IgesFail(8, r.lineNo);
  }
  if ((r.lineCheck & 4) && !IsDigit(r.line[80])) IgesFail(9, r.lineNo);
}

void IgesLoadLine(int32_t n) {
  IgesReader& r = GetIgesReader();
  // Asking for the line already held leaves column and endOfRecord as they are, so a caller that
  // wants to start it afresh must set them itself. Lines count from 1 through all sections.
  if (n == r.lineNo && n != 0) return;
  if (n < 1) IgesFail(2, n);
  const int64_t R = r.recordLength;
  const int64_t offset = r.start + R * (int64_t(n) - 1);
  if (offset + 80 > r.fileSize) IgesFail(2, n);
  IgesCacheBlock* hit = nullptr;
  for (IgesCacheBlock& b : r.cache) {
    if (b.first >= 0 && b.first <= offset && offset + 80 <= b.end) {
      hit = &b;
      break;
    }
  }
  if (!hit) {
    // An unused block is taken first, otherwise the one loaded longest ago; a hit does not renew a
    // block's age. The new block starts at the wanted line, so it serves the lines that follow.
    hit = &r.cache[0];
    for (IgesCacheBlock& b : r.cache) {
      if (b.first < 0) {
        hit = &b;
        break;
      }
      if (b.loaded < hit->loaded) hit = &b;
    }
    if (hit->data.empty()) hit->data.resize(size_t(kIgesCacheRecords * R));
    const size_t got = r.source->readAt(offset, hit->data.data(), hit->data.size());
    if (got < 80) IgesFail(2, n);
    hit->first = offset;
    hit->end = offset + int64_t(got);
    hit->loaded = ++r.loadClock;
  }
  r.line[0] = 80;
  // The line is copied out, so the changes IgesReadField makes to its characters do not reach the
  // cache.
  std::memcpy(r.line + 1, hit->data.data() + (offset - hit->first), 80);
  r.lineNo = n;
  r.column = 1;
  r.endOfRecord = false;
  IgesCheckLine();
}

// ---- Parameters -------------------------------------------------------------------------------
void IgesNextChar() {
  IgesReader& r = GetIgesReader();
  ++r.column;
  // width is 72 in the Global section and 64 in the Parameter section, so the columns that hold
  // the Directory pointer, letter and sequence number are stepped over and a field can run on into
  // the next line.
  if (r.column > r.width) {
    IgesLoadLine(r.lineNo + 1);
    r.column = 1;
  }
}

std::string IgesReadField() {
  IgesReader& r = GetIgesReader();
  // After the record delimiter every further field reads as "0", so parameters left off the end of
  // a record take that value without running into the next record.
  if (r.endOfRecord) return "0";
  while (CurChar() == ' ') IgesNextChar();
  std::string text;
  bool collecting = true;
  for (;;) {
    char c = CurChar();
    // H ends a field as a delimiter does, which is how IgesReadString gets its count: for
    // "5HHello," the field is "5" and the column is left on the H of Hello.
    if (c == r.paramDelim || c == 'H' || c == 'h') {
      if (c == 'h') r.line[r.column] = 'H';
      IgesNextChar();
      break;
    }
    if (c == r.recordDelim) {
      r.endOfRecord = true;
      break;
    }
    // strtod knows no D exponent, so "1.5D3" is collected as "1.5E3" and reads as 1500.
    if (c == 'D' || c == 'd') {
      r.line[r.column] = 'E';
      c = 'E';
    }
    const bool number = IsDigit(c) || c == '+' || c == '-' || c == '.' || c == 'E' || c == 'e';
    if (!number) {
      // The first character that is no part of a number ends the collecting but not the reading:
      // "12X34," gives "12", and the column still ends behind the delimiter.
      collecting = false;
    } else if (collecting && text.size() < 64) {
      text.push_back(c);
    }
    IgesNextChar();
  }
  if (text.empty()) return "0";
  return text;
}

int32_t IgesReadInt() { return ClampedInt(IgesReadField()); }

double IgesReadReal() {
  const double v = std::strtod(IgesReadField().c_str(), nullptr);
  // A value that does not fit a double is no coordinate.
  return std::isfinite(v) ? v : 0.0;
}

double IgesReadScale() {
  const std::string text = IgesReadField();
  // An omitted field comes back as "0", and an omitted scale means 1.
  if (text == "0") return 1.0;
  const double v = std::strtod(text.c_str(), nullptr);
  return std::isfinite(v) ? v : 1.0;
}

void IgesReadPoint(double xyz[3]) {
  for (int k = 0; k < 3; ++k) xyz[k] = IgesReadReal();
}

namespace {
// Skips up to and including the parameter delimiter, or up to the record delimiter.
void SkipToDelimiter() {
  IgesReader& r = GetIgesReader();
  for (;;) {
    const char c = CurChar();
    if (c == r.paramDelim) {
      IgesNextChar();
      return;
    }
    if (c == r.recordDelim) {
      r.endOfRecord = true;
      return;
    }
    IgesNextChar();
  }
}
}  // namespace

void IgesReadString(char* text, size_t size) {
  IgesReader& r = GetIgesReader();
  if (size == 0) return;
  text[0] = 0;
  if (r.endOfRecord) return;
  if (CurChar() == r.paramDelim) {
    IgesNextChar();
    return;
  }
  const int32_t count = IgesReadInt();
  if (count < 1) {
    if (count < 0 && !r.endOfRecord) SkipToDelimiter();
    return;
  }
  if (r.endOfRecord) return;
  size_t kept = 0;
  // Delimiters inside the counted text are plain characters: "3Ha,b," gives "a,b". Characters
  // beyond the buffer are read and dropped, so the position stays right; "5HHello," into 4 bytes
  // keeps "Hel" and its terminator.
  for (int64_t k = 0; k < count; ++k) {
    if (kept + 1 < size) text[kept++] = CurChar();
    IgesNextChar();
  }
  text[kept] = 0;
  SkipToDelimiter();
}

void IgesReadDirEntry(IgesDirRecord& out) {
  IgesReader& r = GetIgesReader();
  // Expects the entry's first line to be loaded, and leaves the second one loaded. ln points into
  // the shared line buffer, so the fields of the first line must all be taken before IgesLoadLine
  // overwrites it.
  const char* ln = r.line;
  out.type = int16_t(ColumnInt(ln, 1, 8));
  out.paramPointer = ColumnInt(ln, 9, 16);
  out.level = ColumnInt(ln, 33, 40);
  out.matrixPointer = ColumnInt(ln, 49, 56);
  // The status field is four numbers of two digits: "00010100" gives 0, 1, 1, 0.
  out.blankStatus = ColumnInt(ln, 65, 66);
  out.subordinate = ColumnInt(ln, 67, 68);
  out.useFlag = ColumnInt(ln, 69, 70);
  out.hierarchy = ColumnInt(ln, 71, 72);
  IgesLoadLine(r.lineNo + 1);
  out.colour = ColumnInt(r.line, 17, 24);
  out.form = int16_t(ColumnInt(r.line, 33, 40));
  // Blanks are trimmed at both ends and kept inside; a blank label gives an empty string. At most
  // 8 characters and the terminator are written.
  int a = 57, b = 64;
  while (a <= b && r.line[a] == ' ') ++a;
  while (b >= a && r.line[b] == ' ') --b;
  int k = 0;
  for (int c = a; c <= b; ++c) out.label[k++] = r.line[c];
  out.label[k] = 0;
}

IgesPos IgesSavePos() {
  const IgesReader& r = GetIgesReader();
  return {r.lineNo, r.column, r.endOfRecord};
}

void IgesRestorePos(const IgesPos& pos) {
  IgesReader& r = GetIgesReader();
  if (pos.line > 0) IgesLoadLine(pos.line);
  r.column = pos.column;
  r.endOfRecord = pos.endOfRecord;
}

int32_t IgesDirectoryLine(int32_t pointer) {
  const IgesReader& r = GetIgesReader();
  return r.S + r.G + pointer;
}

int32_t IgesParameterLine(int32_t pointer) {
  const IgesReader& r = GetIgesReader();
  return r.S + r.G + r.D + pointer;
}

bool IgesDirPointerValid(int32_t pointer) {
  const IgesReader& r = GetIgesReader();
  // An entry takes two lines and is named by its first, so pointers are odd and the last one is D
  // - 1: with 20 lines, 19 is accepted and 21 is not.
  return pointer >= 1 && (pointer & 1) == 1 && pointer < r.D;
}

bool IgesParamPointerValid(int32_t pointer) {
  const IgesReader& r = GetIgesReader();
  return pointer >= 1 && pointer <= r.P;
}

bool IgesCountFits(int64_t count, int32_t valuesEach) {
  const IgesReader& r = GetIgesReader();
  if (count < 0 || valuesEach < 1) return false;
  const int64_t lastLine = int64_t(r.S) + r.G + r.D + r.P;
  // A value takes at least one column, its delimiter. At column 33 of 64 with two more lines to
  // come, 2 * 64 + 32 = 160 columns are left, so at most 53 points of 3 values fit and a larger
  // count is refused.
  const int64_t columns =
      (lastLine - r.lineNo) * int64_t(r.width) + std::max<int64_t>(0, r.width - r.column + 1);
  return count <= columns / valuesEach;
}

// ---- Global section ---------------------------------------------------------------------------
double IgesUnitsFactor(int32_t flag, bool inches) {
  // Gives the factor from the file's unit to the part's: centimetres, flag 10, give 10 in a
  // millimetre part. A result of 0 means no scaling, for an unknown flag as well as for equal
  // units. Flag 3 has no case here, since IgesReadGlobal first turns the unit's name into a flag.
  switch (flag) {
    case 1: return inches ? 0 : 25.4;
    case 2: return inches ? 0.03937007874015748 : 0;
    case 4: return inches ? 12 : 304.8;
    case 5: return inches ? 63360 : 1609344;
    case 6: return inches ? 39.37007874015748 : 1000;
    case 7: return inches ? 39370.07874015748 : 1000000;
    case 8: return inches ? 0.001 : 0.0254;
    case 9: return inches ? 0.00003937007874015748 : 0.001;
    case 10: return inches ? 0.3937007874015748 : 10;
    case 11: return inches ? 0.000001 : 0.0000254;
    default: return 0;
  }
}

int32_t IgesUnitsFlagOfName(const std::string& name) {
  // Blanks and case do not matter, so " mm" gives 2, the same flag the Global section uses; 0
  // means the name is not in the table.
  std::string n;
  for (char c : name)
    if (c != ' ') n.push_back(char(std::toupper(static_cast<unsigned char>(c))));
  static const struct {
    const char* name;
    int32_t flag;
  } kNames[] = {{"IN", 1},  {"INCH", 1}, {"MM", 2}, {"FT", 4},  {"MI", 5},  {"M", 6},
                {"KM", 7},  {"MIL", 8},  {"UM", 9}, {"CM", 10}, {"UIN", 11}};
  for (const auto& k : kNames)
    if (n == k.name) return k.flag;
  return 0;
}

void IgesReadGlobal() {
  IgesReader& r = GetIgesReader();
  r.paramDelim = ',';
  r.recordDelim = ';';
  r.width = 72;
  IgesLoadLine(r.S + 1);
  // A leading comma means the parameter delimiter is left at its default. Otherwise the section
  // starts like "1H,,1H;,": column 3 holds the delimiter, column 4 ends that field, and the record
  // delimiter's field begins at column 5.
  if (r.line[1] == ',') {
    r.column = 2;
  } else {
    r.paramDelim = r.line[3];
    r.column = 5;
    if (r.column > r.width) IgesNextChar();
  }
  char text[256];
  IgesReadString(text, sizeof text);
  if (text[0]) r.recordDelim = text[0];
  r.lineCheck = 6;
  for (int field = 3; field <= 6; ++field) {
    IgesReadString(text, sizeof text);
    if (field == 5 && std::strstr(text, "Tarvex E")) r.tarvexSender = true;
    if (field == 6) {
      if (std::strstr(text, "OneSpace IGES_3D") || std::strstr(text, "CoCreate IGES_3D")) {
        r.oneSpaceSender = true;
      }
      if (std::strstr(text, "3D InterOp GENERIC")) r.interOpSender = true;
    }
  }
  r.lineCheck = 7;
  // These fields are read only to bring the position on to the units flag, field 14.
  for (int field = 7; field <= 11; ++field) IgesReadInt();
  r.lineCheck = 6;
  IgesReadString(text, sizeof text);
  r.lineCheck = 7;
  IgesReadReal();
  r.unitsFlag = IgesReadInt();
  int32_t unit = r.unitsFlag;
  if (r.unitsFlag == 3) {
    // Flag 3: the unit name that follows says what the unit is.
    r.lineCheck = 6;
    IgesReadString(text, sizeof text);
    r.lineCheck = 7;
    const int32_t named = IgesUnitsFlagOfName(text);
    if (named == 0)
      IgesLogText(std::string("the unit of the file (flag 3, name \"") + text +
                  "\") is not known; the file is read unscaled");
    unit = named;
  }
  // The Global section is done; what is read as fields from here on lies in Parameter lines, with
  // data in 64 columns.
  r.width = 64;

  // A part made for the file may take an inch or millimetre file's own unit instead of
  // scaling its lengths.
  const bool fileInches = unit == 1, fileMillimetres = unit == 2;
  // Has to come before the factor, which asks PartUnitsInches() again: an inch file read into a
  // part now in inches gets no scaling, where a millimetre part would give 25.4.
  if ((fileInches || fileMillimetres) && fileInches != PartUnitsInches() &&
      !IsImportIntoExistingPart() && CurrentSolidImportOptions().PreserveFileUnits != 0) {
    ToggleUnits();
  }
  const double factor = IgesUnitsFactor(unit, PartUnitsInches());
  // unitsFactor stays usable as a multiplier, 1 when there is nothing to scale, while scale.active
  // carries the difference.
  r.unitsFactor = factor > 0 ? factor : 1;
  ImportScale& scale = ImportShrinkageScale();
  scale.active = factor > 0;
  scale.factors = TPt3d{r.unitsFactor, r.unitsFactor, r.unitsFactor};
  ShrinkageToScale(ImportPlacementFilter().ShrinkagePercent, scale.active, scale.factors);
}

void IgesDateStamp(char* text) {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  // text needs 14 bytes. The zero precision prints a value of 0 as two blanks, which the loop
  // below turns into digits: 9:07:00 is written as " 9 7  " and becomes "090700".
  std::snprintf(text, 14, "%2.0d%2.0d%2.0d.%2.0d%2.0d%2.0d", t.tm_year % 100, t.tm_mon + 1,
                t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  for (int k = 0; k < 13; ++k) {
    if (text[k] == ' ') text[k] = '0';
  }
  text[13] = 0;
}

// ---- Walk and driver --------------------------------------------------------------------------
int32_t IgesWalkDirectory() {
  IgesReader& r = GetIgesReader();
  const double startValue = GetImportProgress(2);
  ResetImportMatrices();
  // Returns 1 only when every entry was passed; a stop by the user, a false from the dispatcher or
  // an empty Directory gives 0.
  const int32_t entries = r.D / 2;
  TickIntervalElapsed(-1);
  for (int32_t i = 1; i <= entries; ++i) {
    // A stop is looked for every 20 ticks, not at every entity.
    if (TickIntervalElapsed(20) && CheckUserAbort(0)) return 0;
    // Each top-level entry starts from the identity transforms.
    ResetImportMatrices();
    IgesResetTransforms();
    if (!IgesImportEntity(i, false, false, true)) return 0;
    // The walk fills what is left of the bar: from a start of 0.2, entry 5 of 10 shows 0.2 + 0.8 *
    // 0.5 = 0.6.
    SetImportProgress(2, startValue + (1 - startValue) * double(i) / double(entries), false);
  }
  if (entries <= 0) return 0;
  SetImportProgress(2, 1, true);
  return 1;
}

namespace {
struct RestoreBiErrorSilent {
  int saved;
  explicit RestoreBiErrorSilent(int s) : saved(s) {}
  ~RestoreBiErrorSilent() { BiErrorSilent(saved); }
};

void OpenLog(const char* logName, const char* errLogPath) {
  IgesReader& r = GetIgesReader();
  r.log = nullptr;
  r.logPath.clear();
  // Without the option, or without either name, no log is opened; messages are then still counted
  // but not written. The full path given wins over the name with ".err".
  if (!ImportPlacementFilter().WriteErrorLog) return;
  if (errLogPath && *errLogPath) {
    r.logPath = errLogPath;
  } else if (logName && *logName) {
    r.logPath = std::string(logName) + ".err";
  } else {
    return;
  }
  r.log = std::fopen(r.logPath.c_str(), "w");
  if (!r.log) return;
  char stamp[14];
  IgesDateStamp(stamp);
  std::fprintf(r.log, "%s\t\t\t\t%s\n\n\n", logName ? logName : "", stamp);
  std::fflush(r.log);
}

void CloseLog() {
  IgesReader& r = GetIgesReader();
  if (!r.log) return;
  std::fclose(r.log);
  r.log = nullptr;
  const int32_t said = r.errorCount + r.notes;
  // The file was created at the start of the import, so one that got no message is removed again
  // and the user hears nothing of it.
  if (said == 0) {
    std::remove(r.logPath.c_str());
    return;
  }
  char before[256], after[256], text[900];
  getlocalresstr(before, 23, 2);
  getlocalresstr(after, 23, 3);
  std::snprintf(text, sizeof text, "%d %s%s%s", int(said), before, r.logPath.c_str(),
                after);
  if (IsScript()) {
    WriteToScriptErrFile(text);
  } else {
    OK_Alert(text);
  }
}

// FinishImport without knitting, merging or simplifying an import that had failures.
void FinishImportAfterErrors(int32_t errors) {
  if (errors <= 0) {
    FinishImport();
    return;
  }
  uint8_t saved[kSolidImportOptionsSize];
  // The options are shared by later imports, so the three bytes are cleared only for this one
  // FinishImport and the saved set is put back.
  GetSolidImportOptions(saved);
  uint8_t cleared[kSolidImportOptionsSize];
  std::memcpy(cleared, saved, sizeof saved);
  cleared[21] = cleared[22] = cleared[23] = 0;
  SetSolidImportOptions(cleared);
  FinishImport();
  SetSolidImportOptions(saved);
}
}  // namespace

int32_t IgesReadSource(IgesSource& source, const char* logName, const char* errLogPath,
                       ImportNameCallback callback, const ImportFilter* filter) {
  // The destructor puts the earlier setting back on each way out of the function.
  RestoreBiErrorSilent restore(BiErrorSilent(1));
  IgesReader& r = GetIgesReader();
  // Clears what an earlier import left, so it has to come before the fields set below. The source
  // stays the caller's and is only borrowed until the end of this call.
  r = IgesReader{};
  r.callback = callback;
  r.source = &source;
  r.fileSize = source.size();
  if (filter) {
    ImportPlacementFilter() = *filter;
  } else {
    LoadImportFilter(ImportPlacementFilter());
  }
  BeginImport();
  ResetImportCounters();
  // Comes after the filter is in place, because OpenLog asks it whether a log is wanted.
  OpenLog(logName, errLogPath);
  int32_t result = 0;
  try {
    // Each step needs the one before: the Terminate line is found by record length, the Global
    // section by the Start count, and the entities need the delimiters and the units.
    IgesFindLineLength();
    IgesInitCache();
    IgesReadTerminate();
    IgesReadGlobal();
    result = IgesWalkDirectory();
    IgesFreeCache();
    ResetImportCounterDisplay();  // the final counts, drawn now; they stay for the window
    if (result == 1) {
      // The whole Directory was read: item 4 says so before the ends are joined.
      DrawImportProgressPicture(kProgressJoiningBar);
      JoinImportedEnds();
    }
  } catch (const IgesFatalError& e) {
    KvLogInfo("IGES import of %s abandoned: error %d", logName ? logName : "", e.code);
    // IgesFail has already shown the message, so only the code is kept. What was imported before
    // the error still goes through the finishing steps below.
    r.lastFatal = e.code;
    result = 0;
  }
  CloseLog();
  FinishImportAfterErrors(r.errorCount);
  IgesFreeCache();
  r.source = nullptr;
  // The windows the import covered are drawn again before the geometry window is.
  RunPartFlowStep("ProcessPendingUpdates");
  RunPartFlowStep("RefreshGeoWindow");
  return result;
}

namespace {
bool IsFullPath(const char* path) { return path && path[0] == '/'; }

std::string FolderOf(const char* path) {
  const char* slash = path ? std::strrchr(path, '/') : nullptr;
  return slash ? std::string(path, size_t(slash - path) + 1) : std::string();
}

const char* BaseName(const char* path) {
  const char* slash = path ? std::strrchr(path, '/') : nullptr;
  return slash ? slash + 1 : path;
}
}  // namespace

int32_t IgesReadFile(int16_t /*volume*/, const char* fileName, const char* logName,
                     const char* errLogPath, ImportNameCallback callback) {
  // The log lies in the IGES file's folder unless its path is a full one.
  std::string log = errLogPath && *errLogPath ? errLogPath
                    : logName && *logName     ? std::string(logName) + ".err"
                                              : std::string();
  // For "/parts/a.igs" with the log name "a.igs" this gives "/parts/a.igs.err". A file name
  // without a slash has no folder to add, so the log goes to the working directory.
  if (!log.empty() && !IsFullPath(log.c_str())) log = FolderOf(fileName) + log;
  IgesFileSource file;
  if (!file.open(fileName)) {
    try {
      // The throw is caught at once: the call is there for its message and its code, since no
      // import has begun that would need finishing.
      IgesFail(1, 0);
    } catch (const IgesFatalError& e) {
      GetIgesReader().lastFatal = e.code;
    }
    return 0;
  }
  return IgesReadSource(file, logName, log.c_str(), callback);
}

int32_t IgesImport(int16_t volume, const char* fileName, const char* logName,
                   const char* errLogPath, ImportNameCallback callback) {
  RunPartFlowStep("ProcessPendingUpdates");
  OpenImportProgress();  // the status window, its counts at 0
  const int32_t result = IgesReadFile(volume, fileName, logName, errLogPath, callback);
  CloseImportProgress();
  // IgesReadSource ran these two steps while the status window was still open; they are run again
  // now that it is closed.
  RunPartFlowStep("ProcessPendingUpdates");
  RunPartFlowStep("RefreshGeoWindow");
  return result;
}

bool ImportIgesKindFile(const char* path) {
  // The log names the file as its folder shows it, and lies beside it.
  return IgesImport(0, path, BaseName(path), nullptr, nullptr) == 1;
}
