#include "services/record_file.h"

#include <cstdio>
#include <filesystem>
#include <iterator>
#include <system_error>
#include <unistd.h>

#include "platform/memory.h"
#include "services/log.h"

namespace {

constexpr char kLineEnd[] = "\r\n";
constexpr char kCrInText = 29;
// "a,b,c,d" and its CR: the shortest entry line, which bounds how many entries the bytes can hold.
constexpr size_t kShortestEntryLine = 8;

// Whole numbers as the index writes them: optional blanks, an optional sign, digits; "%u" values
// are read modulo 2^32 like the C library does, so 4294967295 reads back as -1.
bool ParseNumber(const std::string& field, int64_t* out) {
  size_t i = 0;
  while (i < field.size() && field[i] == ' ') ++i;
  bool negative = false;
  if (i < field.size() && (field[i] == '-' || field[i] == '+')) negative = field[i++] == '-';
  if (i >= field.size()) return false;
  uint64_t v = 0;
  for (; i < field.size(); ++i) {
    const char c = field[i];
    if (c < '0' || c > '9') return false;
    v = v * 10 + uint64_t(c - '0');
    if (v > 0xFFFF'FFFFull) return false;
  }
  *out = negative ? -int64_t(v) : int64_t(v);
  return true;
}

std::vector<std::string> SplitFields(const std::string& line, size_t maxFields) {
  std::vector<std::string> fields;
  size_t start = 0;
  while (fields.size() + 1 < maxFields) {
    const size_t comma = line.find(',', start);
    if (comma == std::string::npos) break;
    fields.push_back(line.substr(start, comma - start));
    start = comma + 1;
  }
  fields.push_back(line.substr(start));
  return fields;
}

bool Numbers(const std::string& line, size_t count, int64_t* values) {
  const std::vector<std::string> fields = SplitFields(line, count);
  if (fields.size() != count) return false;
  for (size_t i = 0; i < count; ++i)
    if (!ParseNumber(fields[i], &values[i])) return false;
  return true;
}

int32_t As32(int64_t v) { return int32_t(uint32_t(uint64_t(v))); }
int16_t As16(int64_t v) { return int16_t(uint16_t(uint64_t(v))); }

bool Fail(std::string* error, const std::string& what) {
  if (error) *error = what;
  return false;
}

bool ParseHeader(const std::string& line, RecordIndex* out, std::string* error) {
  const std::vector<std::string> f = SplitFields(line, 4);
  int64_t v[3] = {0, 0, 0};
  if (f.size() >= 3 && f[0] == "MATERIAL") {
    out->formatVersion = 1;
    if (!ParseNumber(f[1], &v[1]) || !ParseNumber(f[2], &v[2]))
      return Fail(error, "the index header \"" + line + "\" is malformed");
  } else {
    if (f.size() != 4 || !ParseNumber(f[0], &v[0]) || !ParseNumber(f[1], &v[1]) || !ParseNumber(f[2], &v[2]) ||
        v[0] < 1 || v[0] > 32767)
      return Fail(error, "the index header \"" + line + "\" is malformed");
    out->formatVersion = int16_t(v[0]);
  }
  out->dataVersion = As16(v[1]);
  out->secondNumber = As16(v[2]);
  out->name = out->formatVersion == 1 ? "MATERIAL" : f[3].substr(0, kRecordNameChars);
  return true;
}

// Walks a list from its head: every link inside the table, no entry twice (on this list or on
// one walked before with the same `seen`).
bool WalkList(const std::vector<RecordEntry>& entries, int16_t head, std::vector<uint8_t>* seen,
              const char* which, std::string* error) {
  for (int32_t i = head; i != -1;) {
    if (i < 0 || size_t(i) >= entries.size())
      return Fail(error, std::string("the ") + which + " list links to record " + std::to_string(i) +
                             " outside the table of " + std::to_string(entries.size()));
    if ((*seen)[size_t(i)])
      return Fail(error, std::string("the ") + which + " list comes back to record " + std::to_string(i));
    (*seen)[size_t(i)] = 1;
    i = entries[size_t(i)].next;
  }
  return true;
}

bool ReadAll(const std::string& path, std::string* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), {});
  return !in.bad();
}

int32_t ReleaseEntry(const RecordFile* file, RecordEntry& e) {
  if (!e.data) return 0;
  int32_t freed = 0;
  const RecordRelease release =
      e.type >= 0 && e.type < kRecordTypes ? file->handlers[size_t(e.type)].release : nullptr;
  if (release) {
    freed = release(e.data);
  } else {
    freed = int32_t(GetHandleSize(e.data));
    DisposeHandle(e.data);
  }
  e.data = nullptr;
  return freed;
}

void ReleaseData(RecordFile* file) {
  for (RecordEntry& e : file->entries) ReleaseEntry(file, e);
  file->entries.clear();
}

std::string FreshTable(RecordFile* f) {
  f->entries.assign(size_t(kRecordTableGrowth), RecordEntry{});
  for (int16_t i = 0; i < kRecordTableGrowth; ++i) f->entries[size_t(i)].next = i + 1 < kRecordTableGrowth ? i + 1 : -1;
  f->freeHead = 0;
  f->usedHead = -1;
  return {};
}

// The record's bytes from the old file into the new one at `to`.
bool CopyRecord(std::fstream& from, std::fstream& into, int32_t at, int32_t length, int32_t to) {
  if (length <= 0) return true;
  std::string buffer(size_t(length), '\0');
  from.clear();
  if (!from.seekg(at) || !from.read(buffer.data(), length) || from.gcount() != length) return false;
  into.clear();
  return static_cast<bool>(into.seekp(to)) && static_cast<bool>(into.write(buffer.data(), length));
}

std::string TemporaryPath(const std::string& path) {
  std::string candidate = path + ".new";
  for (int n = 1; std::filesystem::exists(candidate); ++n) candidate = path + ".new" + std::to_string(n);
  return candidate;
}

// The rewrite pass, writing into `out` (the new file); the old bytes are read through
// file->stream, which the save handlers are pointed at `out` for the length of the pass.
bool RewritePass(RecordFile* file, std::fstream& out) {
  const std::string cleared = FormatRecordStateLine(0, file->indexPosition);
  if (!out.write(cleared.data(), std::streamsize(cleared.size())) || !out.flush()) return false;
  std::vector<RecordEntry>& es = file->entries;
  int32_t pos = int32_t(cleared.size());
  for (int16_t i = file->usedHead; i != -1; i = es[size_t(i)].next) {
    const RecordEntry& e = es[size_t(i)];
    if (e.length != 0 && e.position != pos) break;
    pos += e.length;
  }
  std::fstream old;
  old.swap(file->stream);
  file->stream.swap(out);  // the handlers write into the new file
  bool ok = true;
  auto saveAt = [&](int16_t i) {
    RecordProc save = file->handlers[size_t(es[size_t(i)].type)].save;
    if (!save || !save(file, i)) return false;
    file->stream.clear();
    const std::streamoff after = file->stream.tellp();
    if (after < 0) return false;
    pos = int32_t(after);
    return true;
  };
  int16_t prev = -1;
  for (int16_t i = file->usedHead; ok && i != -1;) {
    RecordEntry& e = es[size_t(i)];
    const int16_t next = e.next;
    if (e.type < 0 || e.type >= kRecordTypes) {
      ok = false;
      break;
    }
    if (e.position == 0) {
      if (!e.data) {
        // A record of no bytes that nobody asked for: its type makes the empty contents.
        RecordProc create = file->handlers[size_t(e.type)].create;
        if (e.length > 0 || !create || !create(file, i)) {
          ok = false;
          break;
        }
      }
      e.position = pos;
      e.length = e.size;
      ok = saveAt(i);
    } else if (e.dirty && e.size > e.length) {
      pos = std::min(pos, e.position);
      e.position = 0;
      if (next == -1) {
        e.position = pos;
        e.length = e.size;
        ok = saveAt(i);
      } else {
        // To the end of the used list: written after every other record.
        if (prev == -1) file->usedHead = next;
        else es[size_t(prev)].next = next;
        int16_t last = next;
        while (es[size_t(last)].next != -1) last = es[size_t(last)].next;
        es[size_t(last)].next = i;
        e.next = -1;
        i = next;
        continue;
      }
    } else if (e.dirty) {
      const bool moved = e.position > pos;
      if (moved) e.position = pos;
      if (e.size < e.length) {
        e.length = e.size;
        ok = saveAt(i);
      } else {
        const int32_t keep = pos;
        ok = saveAt(i);
        if (!moved) pos = keep;
      }
    } else if (e.position > pos) {
      ok = CopyRecord(old, file->stream, e.position, e.length, pos);
      e.position = pos;
      pos += e.length;
    } else {
      ok = CopyRecord(old, file->stream, e.position, e.length, e.position);
    }
    prev = i;
    i = next;
  }
  file->stream.swap(out);
  file->stream.swap(old);
  if (!ok) return false;
  file->indexPosition = pos;
  file->formatVersion = 2;
  const std::string index = FormatRecordIndex(*file);
  out.clear();
  if (!out.seekp(pos) || !out.write(index.data(), std::streamsize(index.size())) || !out.flush()) return false;
  const std::string done = FormatRecordStateLine(1, pos);
  return static_cast<bool>(out.seekp(0)) && static_cast<bool>(out.write(done.data(), std::streamsize(done.size()))) &&
         static_cast<bool>(out.flush());
}

}  // namespace

bool NextRecordLine(const char** p, const char* end, std::string* line, bool* ended, size_t maxBytes) {
  line->clear();
  if (ended) *ended = false;
  if (*p >= end) return false;
  size_t taken = 0;
  while (*p < end && taken < maxBytes) {
    const char c = *(*p)++;
    if (c == '\r') {
      if (ended) *ended = true;
      break;
    }
    ++taken;
    if (c == '\n') continue;
    line->push_back(c == kCrInText ? '\r' : c);
  }
  // The LF of the line end belongs to this line.
  while (*p < end && **p == '\n') ++*p;
  return true;
}

std::string RecordLineText(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (c == '\r') c = kCrInText;
  return out;
}

bool ParseRecordStateLine(const char* data, size_t size, RecordStateLine* out, std::string* error) {
  *out = {};
  if (size == 0) return true;
  const char* p = data;
  std::string line;
  bool ended = false;
  NextRecordLine(&p, data + size, &line, &ended);
  int64_t v[2];
  if (!ended) return Fail(error, "the state line is cut off");
  if (!Numbers(line, 2, v) || v[0] < 0 || v[0] > 255 || v[1] < 0 || v[1] > INT32_MAX)
    return Fail(error, "the state line \"" + line + "\" is not a state and a position");
  out->state = uint8_t(v[0]);
  out->indexPosition = int32_t(v[1]);
  out->length = size_t(p - data);
  return true;
}

std::string FormatRecordStateLine(uint8_t state, int32_t indexPosition) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%u,%10lu", unsigned(state), static_cast<unsigned long>(uint32_t(indexPosition)));
  return std::string(buf) + kLineEnd;
}

bool ParseRecordIndex(const char* data, size_t size, int32_t indexPosition, size_t recordsStart, uint32_t mask,
                      RecordIndex* out, std::string* error) {
  *out = {};
  if (indexPosition < 0 || size_t(indexPosition) < recordsStart || size_t(indexPosition) >= size)
    return Fail(error, "the index position " + std::to_string(indexPosition) + " lies outside the file's " +
                           std::to_string(size) + " bytes");
  const char* p = data + indexPosition;
  const char* end = data + size;
  std::string line;
  if (!NextRecordLine(&p, end, &line)) return Fail(error, "the index header is missing");
  if (!ParseHeader(line, out, error)) return false;
  int64_t c[3];
  if (!NextRecordLine(&p, end, &line)) return Fail(error, "the index count line is missing");
  if (!Numbers(line, 3, c)) return Fail(error, "the index count line \"" + line + "\" is malformed");
  const int64_t count = c[0];
  if (count < 0 || count > INT16_MAX || size_t(count) > size_t(end - p) / kShortestEntryLine)
    return Fail(error, "the index counts " + std::to_string(count) + " records, more than its " +
                           std::to_string(end - p) + " bytes can hold");
  out->freeHead = As16(c[1]);
  out->usedHead = As16(c[2]);
  out->entries.resize(size_t(count));
  const bool masked = out->formatVersion >= 2;
  for (int64_t i = 0; i < count; ++i) {
    int64_t v[4];
    if (!NextRecordLine(&p, end, &line)) return Fail(error, "the index ends before record " + std::to_string(i));
    if (!Numbers(line, 4, v))
      return Fail(error, "the index line of record " + std::to_string(i) + " \"" + line + "\" is malformed");
    RecordEntry& e = out->entries[size_t(i)];
    e.next = As16(v[0]);
    e.type = As16(v[1]);
    const uint32_t stored = uint32_t(uint64_t(v[2]));
    e.position = int32_t(masked && stored != 0 ? stored ^ mask : stored);
    e.length = As32(v[3]);
  }
  std::vector<uint8_t> seen(size_t(count), 0);
  if (!WalkList(out->entries, out->freeHead, &seen, "free", error)) return false;
  std::vector<uint8_t> used(size_t(count), 0);
  if (!WalkList(out->entries, out->usedHead, &used, "used", error)) return false;
  for (size_t i = 0; i < size_t(count); ++i) {
    const RecordEntry& e = out->entries[i];
    if (used[i] && seen[i]) return Fail(error, "record " + std::to_string(i) + " is on both lists");
    if (!used[i]) continue;
    if (e.type < 0 || e.type >= kRecordTypes)
      return Fail(error, "record " + std::to_string(i) + " has the unknown type " + std::to_string(e.type));
    if (e.length < 0 || (e.length > 0 && (e.position < 0 || size_t(e.position) < recordsStart ||
                                          int64_t(e.position) + e.length > indexPosition)))
      return Fail(error, "record " + std::to_string(i) + " (" + std::to_string(e.length) + " bytes at " +
                             std::to_string(e.position) + ") runs outside the records");
  }
  return true;
}

std::string FormatRecordIndex(const RecordFile& file) {
  std::string out;
  char buf[96];
  std::snprintf(buf, sizeof buf, "%u,%u,%u,", unsigned(uint16_t(file.formatVersion)), unsigned(uint16_t(file.dataVersion)),
                unsigned(uint16_t(file.secondNumber)));
  out += buf + RecordLineText(file.name.substr(0, kRecordNameChars)) + kLineEnd;
  std::snprintf(buf, sizeof buf, "%u,%u,%i", unsigned(file.entries.size()), unsigned(uint32_t(int32_t(file.freeHead))),
                int(file.usedHead));
  out += std::string(buf) + kLineEnd;
  for (const RecordEntry& e : file.entries) {
    const uint32_t stored = e.length == 0 ? 0u : file.formatVersion >= 2 ? uint32_t(e.position) ^ file.mask : uint32_t(e.position);
    std::snprintf(buf, sizeof buf, "%i,%u,%u,%u", int(e.next), unsigned(uint16_t(e.type)), stored, unsigned(uint32_t(e.length)));
    out += std::string(buf) + kLineEnd;
  }
  return out;
}

RecordFile* CreateRecordFile(const std::string& path, int16_t dataVersion, int16_t secondNumber,
                             const std::string& name, uint32_t mask) {
  std::error_code ec;
  std::filesystem::remove(path, ec);
  auto* f = new RecordFile;
  f->stream.open(path, std::ios::in | std::ios::out | std::ios::binary | std::ios::trunc);
  const std::string line = FormatRecordStateLine(0, 0);
  if (!f->stream || !f->stream.write(line.data(), std::streamsize(line.size())) || !f->stream.flush()) {
    KvLogInfo("record file: cannot create %s", path.c_str());
    delete f;
    return nullptr;
  }
  f->path = path;
  f->state = 1;
  f->formatVersion = 2;
  f->indexPosition = int32_t(line.size());
  f->name = name.substr(0, kRecordNameChars);
  f->mask = mask;
  f->dataVersion = dataVersion;
  f->secondNumber = secondNumber;
  FreshTable(f);
  f->modified = 1;
  return f;
}

RecordFile* OpenRecordFile(const std::string& path, uint32_t mask) {
  std::string bytes;
  if (!ReadAll(path, &bytes)) {
    KvLogInfo("record file: cannot open %s", path.c_str());
    return nullptr;
  }
  RecordStateLine state;
  std::string error;
  if (!ParseRecordStateLine(bytes.data(), bytes.size(), &state, &error)) {
    KvLogInfo("record file: %s refused: %s", path.c_str(), error.c_str());
    return nullptr;
  }
  auto* f = new RecordFile;
  f->path = path;
  f->mask = mask;
  if (state.state == 0) {
    f->state = 0;
    return f;
  }
  RecordIndex index;
  if (!ParseRecordIndex(bytes.data(), bytes.size(), state.indexPosition, state.length, mask, &index, &error)) {
    KvLogInfo("record file: %s refused: %s", path.c_str(), error.c_str());
    delete f;
    return nullptr;
  }
  f->stream.open(path, std::ios::in | std::ios::out | std::ios::binary);
  if (!f->stream) {
    KvLogInfo("record file: cannot open %s for writing", path.c_str());
    delete f;
    return nullptr;
  }
  f->state = state.state;
  f->indexPosition = state.indexPosition;
  f->formatVersion = 2;
  f->modified = index.formatVersion == 1 ? 1 : 0;
  f->name = index.name;
  f->dataVersion = index.dataVersion;
  f->secondNumber = index.secondNumber;
  f->freeHead = index.freeHead;
  f->usedHead = index.usedHead;
  f->entries = std::move(index.entries);
  return f;
}

bool PeekRecordFileName(const std::string& path, std::string* name) {
  std::string bytes;
  if (!ReadAll(path, &bytes)) return false;
  RecordStateLine state;
  RecordIndex index;
  if (!ParseRecordStateLine(bytes.data(), bytes.size(), &state, nullptr) || state.state == 0) return false;
  if (state.indexPosition < 0 || size_t(state.indexPosition) < state.length || size_t(state.indexPosition) >= bytes.size())
    return false;
  const char* p = bytes.data() + state.indexPosition;
  std::string line;
  if (!NextRecordLine(&p, bytes.data() + bytes.size(), &line) || !ParseHeader(line, &index, nullptr)) return false;
  if (name) *name = index.name;
  return true;
}

bool CloseRecordFile(RecordFile* file) {
  if (!file) return true;
  bool ok = true;
  if (file->state != 0 && file->modified) {
    const std::string temp = TemporaryPath(file->path);
    std::fstream out(temp, std::ios::in | std::ios::out | std::ios::binary | std::ios::trunc);
    ok = out && RewritePass(file, out);
    out.close();
    ok = ok && !out.fail();
    std::error_code ec;
    if (ok) {
      // The new file keeps the old one's permissions.
      const auto perms = std::filesystem::status(file->path, ec).permissions();
      if (!ec) std::filesystem::permissions(temp, perms, ec);
      std::filesystem::rename(temp, file->path, ec);
      ok = !ec;
    }
    if (!ok) {
      std::filesystem::remove(temp, ec);
      KvLogInfo("record file: the rewrite of %s failed; the file is left as it was", file->path.c_str());
    }
  }
  file->stream.close();
  ReleaseData(file);
  delete file;
  return ok;
}

void UpgradeRecords(RecordFile* file, int16_t dataVersion) {
  if (!file) return;
  for (int16_t i = file->usedHead; i >= 0 && size_t(i) < file->entries.size(); i = file->entries[size_t(i)].next) {
    const int16_t type = file->entries[size_t(i)].type;
    if (type < 0 || type >= kRecordTypes) continue;
    if (RecordProc up = file->handlers[size_t(type)].upgrade) up(file, i);
  }
  file->dataVersion = dataVersion;
}

void SetRecordHandlers(RecordFile* file, int16_t type, RecordProc create, RecordProc load,
                       RecordProc save, RecordProc upgrade) {
  if (!file || type < 0 || type >= kRecordTypes) return;
  file->handlers[size_t(type)] = {create, load, save, upgrade, file->handlers[size_t(type)].release};
}

void SetRecordRelease(RecordFile* file, int16_t type, RecordRelease release) {
  if (!file || type < 0 || type >= kRecordTypes) return;
  file->handlers[size_t(type)].release = release;
}

int32_t ReleaseRecordData(RecordFile* file, int16_t index) {
  RecordEntry* e = GetRecordEntry(file, index);
  return e ? ReleaseEntry(file, *e) : 0;
}

int16_t NewRecord(RecordFile* file, int16_t type) {
  if (!file || type < 0 || type >= kRecordTypes) return -1;
  if (file->freeHead == -1) {
    const size_t n = file->entries.size();
    if (n + size_t(kRecordTableGrowth) > size_t(INT16_MAX)) return -1;
    file->entries.resize(n + size_t(kRecordTableGrowth));
    for (size_t i = n; i < file->entries.size(); ++i)
      file->entries[i].next = i + 1 < file->entries.size() ? int16_t(i + 1) : int16_t(-1);
    file->freeHead = int16_t(n);
  }
  const int16_t index = file->freeHead;
  RecordEntry& e = file->entries[size_t(index)];
  file->freeHead = e.next;
  e = RecordEntry{};
  e.type = type;
  if (file->usedHead == -1) {
    file->usedHead = index;
  } else {
    int16_t last = file->usedHead;
    while (file->entries[size_t(last)].next != -1) last = file->entries[size_t(last)].next;
    file->entries[size_t(last)].next = index;
  }
  file->modified = 1;
  if (RecordProc create = file->handlers[size_t(type)].create) create(file, index);
  return index;
}

void FreeRecord(RecordFile* file, int16_t index) {
  if (!GetRecordEntry(file, index)) return;
  int16_t prev = -1;
  int16_t i = file->usedHead;
  while (i != -1 && i != index) prev = i, i = file->entries[size_t(i)].next;
  if (i == -1) return;  // not a used record
  const int16_t next = file->entries[size_t(index)].next;
  if (prev == -1) file->usedHead = next;
  else file->entries[size_t(prev)].next = next;
  file->entries[size_t(index)] = RecordEntry{};
  file->entries[size_t(index)].next = file->freeHead;
  file->freeHead = index;
  file->modified = 1;
}

int16_t FindRecordOfType(RecordFile* file, int16_t type) {
  if (!file) return -1;
  for (int16_t i = file->usedHead; i >= 0 && size_t(i) < file->entries.size(); i = file->entries[size_t(i)].next)
    if (file->entries[size_t(i)].type == type) return i;
  return -1;
}

RecordEntry* GetRecordEntry(RecordFile* file, int16_t index) {
  if (!file || index < 0 || size_t(index) >= file->entries.size()) return nullptr;
  return &file->entries[size_t(index)];
}

Handle GetRecordData(RecordFile* file, int16_t index) {
  RecordEntry* e = GetRecordEntry(file, index);
  if (!e) return nullptr;
  if (!e->data && e->type >= 0 && e->type < kRecordTypes) {
    const RecordHandlers& h = file->handlers[size_t(e->type)];
    const RecordProc proc = e->length > 0 ? h.load : h.create;
    if (proc) proc(file, index);
    e = GetRecordEntry(file, index);  // the handler may have grown the table
  }
  return e ? e->data : nullptr;
}

void SetRecordData(RecordFile* file, int16_t index, Handle data) {
  if (RecordEntry* e = GetRecordEntry(file, index)) e->data = data;
}

int32_t GetRecordSize(RecordFile* file, int16_t index) {
  const RecordEntry* e = GetRecordEntry(file, index);
  return e ? e->size : 0;
}

void SetRecordSize(RecordFile* file, int16_t index, int32_t bytes) {
  if (RecordEntry* e = GetRecordEntry(file, index)) e->size = bytes;
}

void SetRecordDirty(RecordFile* file, int16_t index, bool dirty) {
  RecordEntry* e = GetRecordEntry(file, index);
  if (!e) return;
  e->dirty = dirty ? 1 : 0;
  if (dirty) file->modified = 1;
}

bool ReadRecordBytes(RecordFile* file, int16_t index, std::string* bytes) {
  const RecordEntry* e = GetRecordEntry(file, index);
  if (!e || e->length < 0 || e->position < 0) return false;
  bytes->assign(size_t(e->length), '\0');
  std::fstream& s = file->stream;
  s.clear();
  if (e->length == 0) return true;
  const bool ok = s.seekg(e->position) && s.read(bytes->data(), e->length) && s.gcount() == e->length;
  if (!ok) s.clear();
  return ok;
}
