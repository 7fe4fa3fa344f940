/*
 * Keeps named serial-line settings in a resource block of fixed-size slots and moves them to and
 * from a comma-separated text file. LoadProtocolTable rebuilds the working resource file from the
 * text, OpenProtocolTable takes up one that already exists, and SaveProtocolTable writes the text
 * back and closes the table. Finding, storing and deleting in between share one open file number
 * and one table handle, and do nothing useful while the table is closed. Edits also set a flag by
 * which CloseProtocolFile chooses between writing the text and just closing. The shared variables
 * have no lock.
 */
#include "post/transfer/protocol_table.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/memory.h"
#include "platform/resources.h"
#include "services/alerts.h"
#include "services/folders.h"
#include "services/res_access.h"

namespace NCTransfer {

namespace {

constexpr ResType kProt = FourCC("PROT");
constexpr ResType kDflt = FourCC("DFLT");
constexpr int32_t kVersion = 5;
constexpr size_t kMaxLine = 511;
constexpr size_t kMaxCodeString = 24;

// Above 0 only while the working file is open. gTable belongs to that file, so ForgetTable clears
// the two together.
int16_t gResFile = -1;
Handle gTable = nullptr;
// A protocol was stored, replaced or deleted since the table opened: "Protocol.txt" no longer
// says what the table holds.
bool gEdited = false;

std::string FolderOfCode(int32_t code) {
  char buf[4096];
  return qv_GetFolderPath(code, buf, sizeof buf) == 0 ? std::string(buf) : std::string();
}
std::string WorkingResPath() {
  const std::string f = FolderOfCode(8);
  return f.empty() ? std::string() : f + "Protocol";
}

// Lowest byte first, whatever the machine's own order: 300 (0x12C) is stored as 2C 01 00 00.
void PutI32(uint8_t* p, int32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(uint32_t(v) >> (8 * i));
}
int32_t GetI32(const uint8_t* p) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= uint32_t(p[i]) << (8 * i);
  return int32_t(v);
}
// Copies at most width - 1 characters over a zeroed field, so the text is always terminated: a
// 25-byte field holds 24.
void PutText(uint8_t* p, size_t width, const char* s) {
  std::memset(p, 0, width);
  std::memcpy(p, s, strnlen(s, width - 1));
}
void GetText(const uint8_t* p, size_t width, char* s) {
  std::memset(s, 0, width);
  std::memcpy(s, p, strnlen(reinterpret_cast<const char*>(p), width - 1));
}
void SetText(char* field, size_t width, const std::string& s) {
  std::memset(field, 0, width);
  std::memcpy(field, s.data(), std::min(s.size(), width - 1));
}

// ---- The slot block ----
size_t SlotCount() { return gTable ? size_t(GetHandleSize(gTable)) / kProtocolSlotSize : 0; }
// The handle is dereferenced on every call because SetHandleSize can move the block, so don't keep
// this pointer across a resize. The index isn't checked: the table must be open and i below
// SlotCount().
uint8_t* Slot(size_t i) { return reinterpret_cast<uint8_t*>(*gTable) + i * kProtocolSlotSize; }
bool SlotInUse(size_t i) { return Slot(i)[0] == 0; }
ProtocolRecord SlotRecord(size_t i) {
  ProtocolRecord r;
  DecodeProtocolRecord(Slot(i) + 1, &r);
  return r;
}
// Rewrites the flag and all 385 bytes after it, so nothing of a former record survives in a reused
// slot. The caller has to add MarkChanged.
void PutSlot(size_t i, const ProtocolRecord& r) {
  Slot(i)[0] = 0;
  EncodeProtocolRecord(r, Slot(i) + 1);
}
// UpdateResFile writes back only resources marked as changed; without this call an edit would
// exist in memory alone.
void MarkChanged() {
  if (gTable) ChangedResource(gTable);
}

// ---- Text file ----
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : line) {
    if (c == ',') {
      if (!cur.empty()) out.push_back(cur);  // a run of commas is one separator
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

// Trailing text is ignored ("12x" gives 12); only a field that doesn't start with a number fails,
// and then *v keeps its value.
bool ToInt(const std::string& s, int32_t* v) {
  char* end = nullptr;
  const long n = std::strtol(s.c_str(), &end, 10);
  if (!end || end == s.c_str()) return false;
  *v = int32_t(n);
  return true;
}

struct Header {
  int32_t version = kVersion, lineEndFlag = 1, count = 0, complete = 1;
};

// From version 3 on the line-end flag is the third field: "PROTOCOL,5,1,3,1" gives flag 1, count
// 3, complete 1. An older header such as "PROTOCOL,2,3,1" lacks it, so the user is asked and the
// answer becomes the flag. *h may be partly filled when the result is false.
bool ParseHeader(const std::string& line, Header* h) {
  const std::vector<std::string> f = Fields(line);
  if (f.empty() || f[0] != "PROTOCOL" || f.size() < 2 || !ToInt(f[1], &h->version)) return false;
  size_t next = 2;
  if (h->version >= 3) {
    if (f.size() <= next || !ToInt(f[next++], &h->lineEndFlag)) return false;
  } else {
    char s1[256], s2[256];
    getlocalresstr(s1, 911, 29);
    getlocalresstr(s2, 911, 30);
    h->lineEndFlag = Yes_No_Alert(s1, s2) ? 1 : 0;
  }
  if (f.size() < next + 2 || !ToInt(f[next], &h->count) || !ToInt(f[next + 1], &h->complete)) return false;
  return h->complete != 0 && h->count >= 0;
}

std::string CutCode(const std::string& s) { return s.substr(0, kMaxCodeString); }

// One record line by the file's version; false when it ends before its last required field.
bool ParseRecord(const std::string& line, int32_t version, ProtocolRecord* r) {
  const std::vector<std::string> f = Fields(line);
  // Version 1 needs 8 fields; the port makes 9, the line-end kind and three code strings 13, the
  // two delays 15. Extra fields are ignored.
  size_t need = 8;
  if (version >= 2) need = 9;
  if (version >= 4) need = 13;
  if (version >= 5) need = 15;
  if (f.size() < need) return false;
  // Fields are parsed into aligned locals: the record is packed.
  int32_t n[8] = {0, 0, 0, 0, 0, 1, 1, 0};  // baud .. handshake, the legacy bytes, port
  for (int i = 0; i < 7; ++i)
    if (!ToInt(f[1 + size_t(i)], &n[i])) return false;
  if (version >= 2 && !ToInt(f[8], &n[7])) return false;
  int32_t kind = 0, lineDelay = 0, charDelay = 0;
  std::string lineEnd = " ", start = " ", end = " ";
  if (version >= 4) {
    if (!ToInt(f[9], &kind)) return false;
    lineEnd = CutCode(f[10]);
    start = CutCode(f[11]);
    end = CutCode(f[12]);
  }
  if (version >= 5 && (!ToInt(f[13], &lineDelay) || !ToInt(f[14], &charDelay))) return false;
  ProtocolRecord rec;
  SetProtocolName(rec, f[0]);
  rec.baud = n[0];
  rec.parity = n[1];
  rec.dataBits = n[2];
  rec.stopBits = n[3];
  rec.handshake = n[4];
  rec.legacy1 = uint8_t(n[5]);
  rec.legacy2 = uint8_t(n[6]);
  rec.port = n[7];
  rec.lineEndKind = kind;
  SetText(rec.lineEnd, 25, lineEnd);
  SetText(rec.startString, 25, start);
  SetText(rec.endString, 25, end);
  rec.lineDelay = lineDelay;
  rec.charDelay = charDelay;
  *r = rec;
  return true;
}

// Complete flags 0 and 1 give lines of equal length, which SaveProtocolTable needs to overwrite
// one with the other in place.
std::string HeaderLine(int32_t flag, int32_t count, int32_t complete) {
  char buf[80];
  std::snprintf(buf, sizeof buf, "PROTOCOL,%d,%d,%d,%d\r\n", kVersion, flag, count, complete);
  return buf;
}

// An empty field would vanish on reading (a run of commas is one separator) and take the fields
// after it along; " " has the same meaning for a byte-code string (no codes) and survives.
const char* Field(const char* s) { return s[0] ? s : " "; }

std::string RecordLine(const ProtocolRecord& r) {
  char buf[1024];
  std::snprintf(buf, sizeof buf, "%s,%d,%d,%d,%d,%d,%d,%d,%d,%d,%s,%s,%s,%ld,%ld\r\n", r.name, r.baud, r.parity,
                r.dataBits, r.stopBits, r.handshake, 1, 1, r.port, r.lineEndKind, Field(r.lineEnd), Field(r.startString),
                Field(r.endString), long(r.lineDelay), long(r.charDelay));
  return buf;
}

bool ReadAll(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream s;
  s << in.rdbuf();
  *text = s.str();
  return true;
}

// Replaces the file with the text through a temporary file of the same folder and one rename.
bool ReplaceFile(const std::string& path, const std::string& text) {
  // The process id keeps two running programs off the same temporary file. Staying in one folder
  // keeps the rename within one file system, where it replaces the target in a single step.
  const std::string temp = path + ".tmp" + std::to_string(getpid());
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(text.data(), std::streamsize(text.size()));
    // Buffered output may fail only when it is written out, so the flush comes before the test.
    out.flush();
    if (!out) {
      out.close();
      std::remove(temp.c_str());
      return false;
    }
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

// The file's lines without their CR LF (or bare CR / LF) ends.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::string cur;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // An empty line still yields an entry, so the callers find record i at index i + 1. CR LF is
    // one end: "A\r\nB" gives two entries, not three.
    if (c == '\r' || c == '\n') {
      out.push_back(cur.substr(0, kMaxLine));
      cur.clear();
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(cur.substr(0, kMaxLine));
  return out;
}

// Closing the resource file releases the handles that belong to it, so gTable is only cleared
// here. A block not yet added to the file must be disposed by the caller first.
void ForgetTable() {
  if (gResFile > 0) CloseResFile(gResFile);
  gResFile = -1;
  gTable = nullptr;
  gEdited = false;
}

}  // namespace

// Places every field at a fixed offset instead of copying the struct, so the stored integers don't
// depend on the machine's byte order. The six integers fill bytes 256 to 279, and the last delay
// ends at 384. DecodeProtocolRecord must keep the same offsets.
void EncodeProtocolRecord(const ProtocolRecord& r, uint8_t out[kProtocolRecordSize]) {
  std::memset(out, 0, kProtocolRecordSize);
  PutText(out, 256, r.name);
  const int32_t ints[] = {r.baud, r.parity, r.dataBits, r.stopBits, r.handshake, r.lineEndKind};
  for (int i = 0; i < 6; ++i) PutI32(out + 256 + 4 * i, ints[i]);
  PutText(out + 280, 25, r.lineEnd);
  out[305] = r.legacy1;
  std::memcpy(out + 306, r.reserved1, 8);
  out[314] = r.legacy2;
  std::memcpy(out + 315, r.reserved2, 8);
  PutI32(out + 323, r.port);
  PutText(out + 327, 25, r.startString);
  PutText(out + 352, 25, r.endString);
  PutI32(out + 377, r.lineDelay);
  PutI32(out + 381, r.charDelay);
}

void DecodeProtocolRecord(const uint8_t in[kProtocolRecordSize], ProtocolRecord* r) {
  GetText(in, 256, r->name);
  r->baud = GetI32(in + 256);
  r->parity = GetI32(in + 260);
  r->dataBits = GetI32(in + 264);
  r->stopBits = GetI32(in + 268);
  r->handshake = GetI32(in + 272);
  r->lineEndKind = GetI32(in + 276);
  GetText(in + 280, 25, r->lineEnd);
  r->legacy1 = in[305];
  std::memcpy(r->reserved1, in + 306, 8);
  r->legacy2 = in[314];
  std::memcpy(r->reserved2, in + 315, 8);
  r->port = GetI32(in + 323);
  GetText(in + 327, 25, r->startString);
  GetText(in + 352, 25, r->endString);
  r->lineDelay = GetI32(in + 377);
  r->charDelay = GetI32(in + 381);
}

std::string ProtocolName(const ProtocolRecord& r) { return std::string(r.name, strnlen(r.name, sizeof r.name)); }
void SetProtocolName(ProtocolRecord& r, const std::string& name) { SetText(r.name, sizeof r.name, name); }

std::string ProtocolFilePath() {
  const std::string f = FolderOfCode(5);
  return f.empty() ? std::string() : f + "Protocol.txt";
}

// Lines are parsed by the file's own version and written with all 15 fields, ParseRecord's
// defaults filling the absent ones. For versions 1 and 2 the user's answer about line ends goes
// into the new header, so a replaced file doesn't raise the question again.
void UpgradeProtocolFile() {
  const std::string path = ProtocolFilePath();
  std::string text;
  if (path.empty() || !ReadAll(path, &text)) return;
  const std::vector<std::string> lines = Lines(text);
  Header h;
  if (lines.empty() || !ParseHeader(lines[0], &h) || h.version >= kVersion) return;
  std::string out = HeaderLine(h.lineEndFlag, h.count, h.complete);
  for (int32_t i = 0; i < h.count && size_t(i) + 1 < lines.size(); ++i) {
    ProtocolRecord r;
    if (ParseRecord(lines[size_t(i) + 1], h.version, &r)) out += RecordLine(r);
  }
  ReplaceFile(path, out);
}

bool ProtocolTableIsOpen() { return gResFile > 0 && gTable; }

bool LoadProtocolTable() {
  if (ProtocolTableIsOpen()) return false;
  UpgradeProtocolFile();
  const std::string path = ProtocolFilePath();
  // Must be read before the working file is removed below, because the default is stored only
  // there. SetDefaultProtocolIndex puts it into the new file at the end.
  const int16_t defaultIndex = GetDefaultProtocolIndex();
  const std::string res = WorkingResPath();
  if (path.empty() || res.empty()) return false;
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(res).parent_path(), ec);
  std::filesystem::remove(res, ec);
  createresfile(res.c_str());
  gResFile = openresfile(res.c_str(), fsRdWrPerm);
  if (gResFile <= 0) {
    gResFile = -1;
    return false;
  }

  std::string text;
  Header h;
  std::vector<std::string> lines;
  if (!ReadAll(path, &text)) {
    // No file yet: an empty table and a file with its header only.
    if (!ReplaceFile(path, HeaderLine(1, 0, 1))) {
      ForgetTable();
      return false;
    }
  } else {
    lines = Lines(text);
    if (lines.empty() || !ParseHeader(lines[0], &h)) {
      ForgetTable();
      return false;
    }
    if (h.lineEndFlag == 0) {
      // Every bare CR becomes CR LF; the file is replaced whole.
      std::string fixed;
      for (size_t i = 0; i < text.size(); ++i) {
        fixed += text[i];
        // A CR that ends the text counts as bare too: "A\rB\r\n" becomes "A\r\nB\r\n".
        if (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')) fixed += '\n';
      }
      if (!ReplaceFile(path, fixed)) {
        ForgetTable();
        return false;
      }
      h.lineEndFlag = 1;
    }
  }
  // Ten spare slots let SaveProtocol add protocols before the block has to grow: 3 records give 13
  // slots, 5018 bytes.
  const size_t slots = size_t(h.count) + 10;
  gTable = NewHandleClear(Size(slots * kProtocolSlotSize));
  if (!gTable) {
    ForgetTable();
    return false;
  }
  // In a cleared block every flag is 0, which means in use, so all slots are marked free before
  // records go in.
  for (size_t i = 0; i < slots; ++i) Slot(i)[0] = 1;
  // Until this succeeds the block doesn't belong to the file, so the failure path disposes it
  // itself before ForgetTable.
  if (AddResToFile(gTable, gResFile, kProt, 0, "") != noErr) {
    DisposeHandle(gTable);
    gTable = nullptr;
    ForgetTable();
    return false;
  }
  HNoPurge(gTable);
  // Line i + 1 fills slot i. The loop ends when either the header's count or the lines run out,
  // and a line that can't be parsed leaves its slot free.
  for (int32_t i = 0; i < h.count && size_t(i) + 1 < lines.size(); ++i) {
    ProtocolRecord r;
    if (ParseRecord(lines[size_t(i) + 1], h.version, &r)) PutSlot(size_t(i), r);
  }
  MarkChanged();
  SetDefaultProtocolIndex(defaultIndex);
  return true;
}

// Takes the working file as it stands and never looks at the text file. False when the file or its
// table block is missing.
bool OpenProtocolTable() {
  if (ProtocolTableIsOpen()) return false;
  const std::string res = WorkingResPath();
  if (res.empty() || !std::filesystem::exists(res)) return false;
  gResFile = openresfile(res.c_str(), fsRdWrPerm);
  if (gResFile <= 0) {
    gResFile = -1;
    return false;
  }
  Handle h = nullptr;
  if (GetResFromFile(gResFile, kProt, 0, true, &h) != noErr || !h) {
    ForgetTable();
    return false;
  }
  gTable = h;
  HNoPurge(gTable);
  return true;
}

// Free slots are skipped, so the text lists the protocols in slot order without gaps. The table is
// closed on every path; if writing fails, the old text file stays in place.
void SaveProtocolTable() {
  const std::string path = ProtocolFilePath();
  if (!ProtocolTableIsOpen() || path.empty()) {
    CloseProtocolTable();
    return;
  }
  std::string body;
  int32_t count = 0;
  for (size_t i = 0; i < SlotCount(); ++i)
    if (SlotInUse(i)) {
      body += RecordLine(SlotRecord(i));
      ++count;
    }
  // The text goes to a temporary file first with the complete flag 0; the header is written
  // again with 1 once every record is in, and only then does the file replace the old one.
  const std::string temp = path + ".tmp" + std::to_string(getpid());
  bool ok = false;
  if (FILE* f = std::fopen(temp.c_str(), "wb")) {
    const std::string first = HeaderLine(1, count, 0);
    const std::string final = HeaderLine(1, count, 1);
    // The seek back to 0 overwrites exactly the bytes of the first header. The fclose result
    // counts as well, since closing may still write buffered data.
    ok = std::fwrite(first.data(), 1, first.size(), f) == first.size() &&
         std::fwrite(body.data(), 1, body.size(), f) == body.size() && std::fflush(f) == 0 &&
         std::fseek(f, 0, SEEK_SET) == 0 && std::fwrite(final.data(), 1, final.size(), f) == final.size();
    ok = (std::fclose(f) == 0) && ok;
  }
  if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) std::remove(temp.c_str());
  CloseProtocolTable();
}

void CloseProtocolTable() {
  if (gResFile > 0) UpdateResFile(gResFile);
  ForgetTable();
}

bool ProtocolTableEdited() { return ProtocolTableIsOpen() && gEdited; }

void CloseProtocolFile() {
  if (ProtocolTableEdited())
    SaveProtocolTable();
  else
    CloseProtocolTable();
}

// Compares whole names, case included. The result is 0-based and counts free slots, unlike the
// 1-based default position: with slot 1 free, the protocol in slot 2 is the second name.
int16_t FindProtocol(const std::string& name) {
  if (!ProtocolTableIsOpen()) return -1;
  for (size_t i = 0; i < SlotCount(); ++i)
    if (SlotInUse(i) && ProtocolName(SlotRecord(i)) == name) return int16_t(i);
  return -1;
}

// The name in *rec is the search key. An unknown name isn't an error: the record gets defaults
// (9600 baud, even parity, 7 data bits, 1 stop bit), nothing is stored, and the result is still
// true.
bool LoadProtocol(ProtocolRecord* rec) {
  if (!rec || !ProtocolTableIsOpen()) return false;
  const std::string name = ProtocolName(*rec);
  const int16_t slot = FindProtocol(name);
  if (slot >= 0) {
    *rec = SlotRecord(size_t(slot));
    return true;
  }
  ProtocolRecord d;
  SetProtocolName(d, name);
  d.baud = 6;
  d.parity = 1;
  d.dataBits = 0;
  d.stopBits = 0;
  d.handshake = 0;
  d.lineEndKind = 0;
  SetText(d.lineEnd, 25, " ");
  SetText(d.startString, 25, " ");
  SetText(d.endString, 25, " ");
  d.lineDelay = d.charDelay = 0;
  d.port = name == "FADAL" ? 1 : 0;
  *rec = d;
  return true;
}

namespace {
bool FieldAllowed(const char* s) { return std::strpbrk(s, "^!</(,") == nullptr; }
// The name is checked for the whole character set, the code strings for commas only. An empty name
// is refused because its line would start with a comma, which Fields skips, and the baud number
// would be read as the name.
bool RecordAllowed(const ProtocolRecord& r) {
  return FieldAllowed(r.name) && std::strchr(r.lineEnd, ',') == nullptr && std::strchr(r.startString, ',') == nullptr &&
         std::strchr(r.endString, ',') == nullptr && r.name[0] != '\0';
}
}  // namespace

bool SaveProtocol(const ProtocolRecord& rec, bool overwrite) {
  if (!ProtocolTableIsOpen() || !RecordAllowed(rec)) return false;
  if (FindProtocol(ProtocolName(rec)) >= 0) return UpdateProtocol(ProtocolName(rec), rec, overwrite);
  // SlotCount() stands for "no free slot". With 13 slots all in use the block grows to 14 and the
  // record goes into slot 13; if growing fails, nothing is stored.
  size_t free = SlotCount();
  for (size_t i = 0; i < SlotCount(); ++i)
    if (!SlotInUse(i)) {
      free = i;
      break;
    }
  if (free == SlotCount()) {
    SetHandleSize(gTable, Size((SlotCount() + 1) * kProtocolSlotSize));
    if (MemError() != noErr) return false;
  }
  PutSlot(free, rec);
  MarkChanged();
  gEdited = true;
  return true;
}

bool UpdateProtocol(const std::string& oldName, const ProtocolRecord& rec, bool overwrite) {
  if (!ProtocolTableIsOpen() || !RecordAllowed(rec)) return false;
  const std::string newName = ProtocolName(rec);
  const int16_t old = FindProtocol(oldName);
  if (newName == oldName) {
    // This can't recurse endlessly: SaveProtocol calls back only for a name that exists.
    if (old < 0) return SaveProtocol(rec, overwrite);
    // Staying in the same slot keeps the protocol's place in the list, which the stored default
    // position refers to.
    PutSlot(size_t(old), rec);
    MarkChanged();
    gEdited = true;
    return true;
  }
  const int16_t other = FindProtocol(newName);
  if (old < 0 || other < 0 || !overwrite) return false;
  Slot(size_t(other))[0] = 1;
  PutSlot(size_t(old), rec);
  MarkChanged();
  gEdited = true;
  return true;
}

// Only the flag byte changes: the other slots don't move, and the freed one can be taken by a
// later SaveProtocol. An unknown name or a closed table gives slot -1 and ends here.
void DeleteProtocol(const std::string& name) {
  const int16_t slot = FindProtocol(name);
  if (slot < 0) return;
  Slot(size_t(slot))[0] = 1;
  MarkChanged();
  gEdited = true;
  WriteResource(gTable);
}

int32_t CountProtocols() {
  if (!ProtocolTableIsOpen()) return 0;
  int32_t n = 0;
  for (size_t i = 0; i < SlotCount(); ++i) n += SlotInUse(i) ? 1 : 0;
  return n;
}

// Each name is a copy and the count is read anew on every turn, so no pointer into the block is
// held while the callback runs.
void ForEachProtocolName(const std::function<void(const std::string&)>& callback) {
  if (!ProtocolTableIsOpen() || !callback) return;
  for (size_t i = 0; i < SlotCount(); ++i)
    if (SlotInUse(i)) callback(ProtocolName(SlotRecord(i)));
}

// Uses the open working file or, with none open, opens it read-only for this call. The answer is 1
// whenever the file or a stored value of at least 2 bytes is missing.
int16_t GetDefaultProtocolIndex() {
  int16_t file = gResFile;
  bool opened = false;
  if (file <= 0) {
    const std::string res = WorkingResPath();
    if (res.empty() || !std::filesystem::exists(res)) return 1;
    file = openresfile(res.c_str(), fsRdPerm);
    if (file <= 0) return 1;
    opened = true;
  }
  Handle h = nullptr;
  int16_t value = 1;
  if (GetResFromFile(file, kDflt, 0, true, &h) == noErr && h && *h && GetHandleSize(h) >= 2) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(*h);
    value = int16_t(uint16_t(p[0]) | uint16_t(p[1]) << 8);
  }
  if (opened) CloseResFile(file);
  return value;
}

// Needs the open table and creates the 2-byte resource if there is none. The index isn't compared
// with the number of protocols.
bool SetDefaultProtocolIndex(int16_t index) {
  if (!ProtocolTableIsOpen()) return false;
  Handle h = nullptr;
  if (GetResFromFile(gResFile, kDflt, 0, true, &h) != noErr || !h) {
    h = NewHandleClear(2);
    if (!h) return false;
    if (AddResToFile(h, gResFile, kDflt, 0, "") != noErr) {
      DisposeHandle(h);
      return false;
    }
  }
  uint8_t* p = reinterpret_cast<uint8_t*>(*h);
  p[0] = uint8_t(uint16_t(index) & 0xFF);
  p[1] = uint8_t(uint16_t(index) >> 8);
  ChangedResource(h);
  WriteResource(h);
  return true;
}

// Goes by size and doesn't read the content. The header written for an empty table is 18 bytes
// long, so a file without protocols doesn't count.
bool weHaveValidProtocol() {
  const std::string path = ProtocolFilePath();
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  return !path.empty() && !ec && size > 30;
}

}  // namespace NCTransfer
