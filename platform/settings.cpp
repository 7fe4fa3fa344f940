#include "platform/settings.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

// File format, one entry per line ("\n"; a "\r" before it is dropped):
//   ; comment              (also "#")
//   [Software\Marsk\Korvanex_6_0]
//   PositionX:i=120        (32-bit signed decimal)
//   checkRelease:s=text    (string)
// Key parts and value names escape control characters, '%', '=', '[', ']', '\', ':', ';' and
// '#' as %XX; string data escapes control characters and '%'. Keys without values are written
// only when no key below them keeps them alive.

namespace {

constexpr const char* kFileName = "settings.ini";
constexpr off_t kMaxFileSize = 64 << 20;  // anything larger is not a settings file of ours
// The registry's own limits, in characters: longer names and deeper keys are not settings of
// ours. They also bound what one line of a damaged file can cost.
constexpr size_t kMaxKeyName = 255;
constexpr size_t kMaxKeyDepth = 512;
constexpr size_t kMaxValueName = 16383;
constexpr int kMaxSkipNotes = 20;  // skipped lines reported one by one, the rest counted

struct Value {
  std::string name;  // as first spelt
  bool isInt = false;
  int32_t number = 0;
  std::string text;
};

// A key holds its own name only, so that a deep key costs its own length and not the sum of
// its ancestors' paths.
struct Key {
  std::string name;                    // as first spelt; empty for the root
  std::map<std::string, Value> values;  // by folded name
  std::map<std::string, std::unique_ptr<Key>> children;  // by folded name
};

struct Store {
  bool loaded = false;
  std::string file;
  bool exists = false;
  std::string raw;  // the file's bytes as last read, to see whether it changed
  SettingsStatus status = SettingsStatus::ok;
  bool skipped = false;  // lines were left out: the file is kept aside before it is replaced
  Key root;
};

Store& S() {
  static Store s;
  return s;
}

// ---------------------------------------------------------------------------------------------
// Names

char Fold(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

std::string FoldText(const std::string& s) {
  std::string out(s);
  for (char& c : out) c = Fold(c);
  return out;
}

// Splits a key path into its non-empty parts.
std::vector<std::string> SplitKey(const char* key) {
  std::vector<std::string> parts;
  std::string part;
  for (const char* p = key; *p; ++p) {
    if (*p == '\\') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += *p;
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

// Characters of UTF-8 text (bytes that do not continue a character).
size_t CharCount(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

bool KeyWithinLimits(const std::vector<std::string>& parts) {
  if (parts.size() > kMaxKeyDepth) return false;
  for (const std::string& p : parts)
    if (CharCount(p) > kMaxKeyName) return false;
  return true;
}

bool ValueNameWithinLimits(const std::string& name) { return CharCount(name) <= kMaxValueName; }

bool NeedsEscape(unsigned char c, bool name) {
  if (c < 0x20 || c == 0x7F || c == '%') return true;
  return name && std::strchr("=[]\\:;#", c) != nullptr;
}

std::string Escape(const std::string& s, bool name) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if (NeedsEscape(c, name)) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += char(c);
    }
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool Unescape(const std::string& s, std::string* out) {
  out->clear();
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      *out += s[i];
      continue;
    }
    int hi = i + 1 < s.size() ? HexDigit(s[i + 1]) : -1;
    int lo = i + 2 < s.size() ? HexDigit(s[i + 2]) : -1;
    if (hi < 0 || lo < 0) return false;
    *out += char(hi * 16 + lo);
    i += 2;
  }
  return true;
}

bool ParseInt32(const std::string& s, int32_t* out) {
  if (s.empty() || s.size() > 11) return false;
  size_t i = s[0] == '-' ? 1 : 0;
  if (i == s.size()) return false;
  int64_t v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  if (s[0] == '-') v = -v;
  if (v < INT32_MIN || v > INT32_MAX) return false;
  *out = int32_t(v);
  return true;
}

// ---------------------------------------------------------------------------------------------
// The tree

// Adds the key and each of its parents that is missing; returns the key itself.
Key& AddKey(Key& root, const std::vector<std::string>& parts) {
  Key* key = &root;
  for (const std::string& part : parts) {
    auto [it, added] = key->children.try_emplace(FoldText(part));
    if (added) {
      it->second = std::make_unique<Key>();
      it->second->name = part;
    }
    key = it->second.get();
  }
  return *key;
}

// The key of a path (the root for no parts), or null.
Key* FindKeyIn(Key& root, const std::vector<std::string>& parts) {
  Key* key = &root;
  for (const std::string& part : parts) {
    auto it = key->children.find(FoldText(part));
    if (it == key->children.end()) return nullptr;
    key = it->second.get();
  }
  return key;
}

Value* FindValue(Key& key, const std::string& name) {
  auto it = key.values.find(FoldText(name));
  return it == key.values.end() ? nullptr : &it->second;
}

// Sets a value; an existing one keeps the spelling of its name.
void PutValue(Key& key, Value v) {
  auto [it, added] = key.values.try_emplace(FoldText(v.name));
  if (!added) v.name = it->second.name;
  it->second = std::move(v);
}

// ---------------------------------------------------------------------------------------------
// Reading and writing the file

std::string ConfigHome() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') return xdg;  // a relative value is to be ignored
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/.config";
  if (struct passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir)
    return std::string(pw->pw_dir) + "/.config";
  return std::string();
}

std::string Folder() {
  std::string home = ConfigHome();
  return home.empty() ? home : home + "/korvanex";
}

bool ReadAll(int fd, std::string* out) {
  out->clear();
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return true;
    out->append(buf, size_t(n));
    if (out->size() > size_t(kMaxFileSize)) return true;
  }
}

// A line of the file that was left out, and why.
struct SkippedLine {
  int lineNo;
  const char* what;
};

// Parses the text; on a fault returns false with the line number and what is wrong. A key or
// value name past the limits is no fault of the file as a whole: its line (for a key, with the
// key's values) is left out and noted in `skipped`, and the rest loads.
bool Parse(const std::string& text, Key* root, int* lineNo, std::string* what,
           std::vector<SkippedLine>* skipped) {
  *root = Key{};
  Key* current = nullptr;
  bool skipping = false;  // in the values of a key that was left out
  size_t pos = 0;
  *lineNo = 0;
  if (text.find('\0') != std::string::npos) {
    *what = "a zero byte in the text";
    return false;
  }
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    ++*lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[') {
      while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
      if (line.size() < 3 || line.back() != ']') {
        *what = "a key line without its closing ']'";
        return false;
      }
      std::vector<std::string> parts;
      std::string inner = line.substr(1, line.size() - 2);
      size_t start = 0;
      for (;;) {
        size_t sep = inner.find('\\', start);
        std::string raw = inner.substr(start, sep == std::string::npos ? std::string::npos : sep - start);
        std::string part;
        if (raw.empty() || !Unescape(raw, &part) || part.empty() ||
            part.find('\\') != std::string::npos) {
          *what = "a bad key name";
          return false;
        }
        parts.push_back(std::move(part));
        if (sep == std::string::npos) break;
        start = sep + 1;
      }
      skipping = !KeyWithinLimits(parts);
      if (skipping) {
        skipped->push_back({*lineNo, "a key name longer than 255 characters or deeper than 512 levels"});
        current = nullptr;
        continue;
      }
      current = &AddKey(*root, parts);
      continue;
    }
    size_t eq = line.find('=');
    size_t colon = eq == std::string::npos ? eq : line.rfind(':', eq);
    if (eq == std::string::npos || colon == std::string::npos || eq != colon + 2 ||
        (line[colon + 1] != 'i' && line[colon + 1] != 's')) {
      *what = "a line that is neither a key nor a value";
      return false;
    }
    if (skipping) continue;  // counted with its key
    if (!current) {
      *what = "a value before any key";
      return false;
    }
    Value v;
    if (!Unescape(line.substr(0, colon), &v.name)) {
      *what = "a bad value name";
      return false;
    }
    std::string data = line.substr(eq + 1);
    v.isInt = line[colon + 1] == 'i';
    if (v.isInt ? !ParseInt32(data, &v.number) : !Unescape(data, &v.text)) {
      *what = v.isInt ? "a number that is not a 32-bit integer" : "a bad string value";
      return false;
    }
    if (!ValueNameWithinLimits(v.name)) {
      skipped->push_back({*lineNo, "a value name longer than 16,383 characters"});
      continue;
    }
    PutValue(*current, std::move(v));  // a later line of the same name wins
  }
  return true;
}

// Writes a key's subtree below `path` (its escaped key path). A key without values is written
// only when no key below it keeps it alive.
void SerializeKeys(const Key& key, std::string& path, std::string& out) {
  for (const auto& [folded, child] : key.children) {
    const size_t mark = path.size();
    if (mark) path += '\\';
    path += Escape(child->name, true);
    if (!child->values.empty() || child->children.empty()) {
      out += "\n[";
      out += path;
      out += "]\n";
      for (const auto& [name, v] : child->values) {
        out += Escape(v.name, true);
        out += v.isInt ? ":i=" + std::to_string(v.number) : ":s=" + Escape(v.text, false);
        out += '\n';
      }
    }
    SerializeKeys(*child, path, out);
    path.resize(mark);
  }
}

std::string Serialize(const Key& root) {
  std::string out = "; Korvanex settings\n";
  std::string path;
  SerializeKeys(root, path, out);
  return out;
}

// Reads the file; parses it unless the copy in memory came from the same bytes (or `force`).
// The bytes decide, not the file's times: a file replaced within one clock tick is still seen.
void Load(bool force) {
  Store& s = S();
  std::string folder = Folder();
  std::string file = folder.empty() ? folder : folder + "/" + kFileName;
  if (file.empty()) {
    s = Store{};
    s.loaded = true;
    s.status = SettingsStatus::ioError;
    return;
  }
  std::string text;
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  bool exists = fd >= 0;
  bool read = exists && ReadAll(fd, &text);
  int readErr = errno;
  if (fd >= 0) ::close(fd);
  if (!exists && readErr == ENOENT) read = true;  // no file yet: empty settings
  if (read && !force && s.loaded && s.file == file && s.exists == exists && s.raw == text &&
      s.status != SettingsStatus::ioError)
    return;

  s = Store{};
  s.loaded = true;
  s.file = file;
  s.exists = exists;
  if (!read) {
    s.status = SettingsStatus::ioError;
    std::fprintf(stderr, "korvanex: settings: %s cannot be read: %s\n", file.c_str(), std::strerror(readErr));
    return;
  }
  int lineNo = 0;
  std::string what;
  std::vector<SkippedLine> skipped;
  bool parsed = false;
  if (text.size() > size_t(kMaxFileSize)) {
    what = "the file is too large";
  } else {
    parsed = Parse(text, &s.root, &lineNo, &what, &skipped);
  }
  s.raw = std::move(text);
  if (!parsed) {
    s.root = Key{};
    s.status = SettingsStatus::corrupt;
    std::fprintf(stderr,
                 "korvanex: settings: %s, line %d: %s; the settings are taken as empty and the "
                 "file is kept as %s.bad when settings are next saved\n",
                 file.c_str(), lineNo, what.c_str(), file.c_str());
    return;
  }
  s.skipped = !skipped.empty();
  for (size_t i = 0; i < skipped.size() && i < size_t(kMaxSkipNotes); ++i)
    std::fprintf(stderr, "korvanex: settings: %s, line %d: %s; the line is skipped\n", file.c_str(),
                 skipped[i].lineNo, skipped[i].what);
  if (skipped.size() > size_t(kMaxSkipNotes))
    std::fprintf(stderr, "korvanex: settings: %s: %zu more lines are skipped\n", file.c_str(),
                 skipped.size() - size_t(kMaxSkipNotes));
  if (s.skipped)
    std::fprintf(stderr, "korvanex: settings: the whole file is kept as %s.bad when settings are next saved\n",
                 file.c_str());
}

// Writes n bytes to fd, across short writes and interruptions.
bool WriteAll(int fd, const char* data, size_t n) {
  for (size_t done = 0; done < n;) {
    ssize_t w = ::write(fd, data + done, n - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    done += size_t(w);
  }
  return true;
}

bool WriteFileFully(const std::string& path, const std::string& data, int flags) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0600);
  if (fd < 0) return false;
  if (!WriteAll(fd, data.data(), data.size())) {
    ::close(fd);
    return false;
  }
  bool ok = ::fsync(fd) == 0;
  return ::close(fd) == 0 && ok;
}

bool MakeFolders(const std::string& folder) {
  // Each level in turn; the last one (ours) private to the user.
  for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    std::string part = folder.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  struct stat st;
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Copies every byte of `from` into a new file `to` (which must not exist yet) and syncs it.
bool CopyWholeFile(const std::string& from, const std::string& to) {
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (out < 0) {
    int e = errno;
    ::close(in);
    errno = e;
    return false;
  }
  bool ok = true;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    ok = WriteAll(out, buf, size_t(n));
    if (!ok) break;
  }
  ::close(in);
  if (ok) ok = ::fsync(out) == 0;
  if (::close(out) != 0) ok = false;
  if (!ok) {
    ::unlink(to.c_str());
    errno = EIO;
  }
  return ok;
}

// Keeps the whole file as it is on disk (not the part of it that was read: a file past the
// read limit is kept whole too) in the first free "settings.ini.bad[.n]", before anything
// replaces it. A second name for the same file costs nothing; where the file system has no
// such names every byte is copied.
bool KeepAside(const Store& s) {
  for (int n = 0; n < 1000; ++n) {
    std::string bad = s.file + ".bad" + (n ? "." + std::to_string(n) : std::string());
    bool kept = ::link(s.file.c_str(), bad.c_str()) == 0;
    if (!kept && errno == ENOENT && ::access(s.file.c_str(), F_OK) != 0) {
      // The file went since it was read: what was read is all there is to keep, when whole.
      if (s.raw.size() > size_t(kMaxFileSize)) return false;
      kept = WriteFileFully(bad, s.raw, O_EXCL);
    } else if (!kept && errno != EEXIST) {
      kept = CopyWholeFile(s.file, bad);
    }
    if (kept) {
      std::fprintf(stderr, "korvanex: settings: the unreadable settings are kept as %s\n", bad.c_str());
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

// Runs a change on the settings as they are on disk and saves the result. The change returns
// ok when it changed something to save, another status to stop without saving.
template <typename Change>
SettingsStatus Modify(Change change) {
  std::string folder = Folder();
  if (folder.empty() || !MakeFolders(folder)) return SettingsStatus::ioError;
  // Writers take turns on the folder, so that no change of another process is lost.
  int lock = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (lock < 0) return SettingsStatus::ioError;
  while (::flock(lock, LOCK_EX) != 0 && errno == EINTR) {
  }
  Load(true);
  Store& s = S();
  SettingsStatus result = s.status == SettingsStatus::ioError ? SettingsStatus::ioError : change(s.root);
  if (result == SettingsStatus::ok) {
    std::string tmp = s.file + ".tmp." + std::to_string(::getpid());
    bool saved = WriteFileFully(tmp, Serialize(s.root), O_TRUNC);
    if (saved && (s.status == SettingsStatus::corrupt || s.skipped)) saved = KeepAside(s);
    if (saved) saved = ::rename(tmp.c_str(), s.file.c_str()) == 0;
    if (!saved) {
      ::unlink(tmp.c_str());
      result = SettingsStatus::ioError;
    }
    int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
      ::fsync(dfd);
      ::close(dfd);
    }
  }
  // The copy in memory may hold a change that was not saved: read the file again next time.
  s.loaded = false;
  ::flock(lock, LOCK_UN);
  ::close(lock);
  return result;
}

// The key of a path in the current settings (the root for the empty path), or null.
Key* FindKey(const char* key) { return FindKeyIn(S().root, SplitKey(key)); }

// Status of a read: what the file's state says, else `found`.
SettingsStatus ReadStatus(SettingsStatus found) {
  SettingsStatus file = S().status;
  return file == SettingsStatus::ok ? found : file;
}

SettingsStatus WriteValue(const char* key, const char* name, Value v) {
  if (!key) return SettingsStatus::badName;
  std::vector<std::string> parts = SplitKey(key);
  v.name = name ? name : "";
  // Names the file could not take back are refused, not written to be skipped at the next read.
  if (parts.empty() || !KeyWithinLimits(parts) || !ValueNameWithinLimits(v.name))
    return SettingsStatus::badName;
  return Modify([&](Key& root) {
    PutValue(AddKey(root, parts), v);
    return SettingsStatus::ok;
  });
}

const Value* ReadValue(const char* key, const char* name, SettingsStatus* status) {
  if (!key) {
    *status = SettingsStatus::badName;
    return nullptr;
  }
  Load(false);
  Key* k = FindKey(key);
  Value* v = k ? FindValue(*k, name ? name : "") : nullptr;
  *status = ReadStatus(v ? SettingsStatus::ok : SettingsStatus::notFound);
  return v;
}

}  // namespace

std::string SettingsFilePath() {
  std::string folder = Folder();
  return folder.empty() ? folder : folder + "/" + kFileName;
}

SettingsStatus SettingsLoadStatus() {
  Load(false);
  return S().status;
}

int32_t SettingsReadInt(const char* key, const char* name, int32_t defaultValue, SettingsStatus* status) {
  SettingsStatus st;
  const Value* v = ReadValue(key, name, &st);
  if (v && !v->isInt) st = SettingsStatus::wrongType;
  if (status) *status = st;
  return st == SettingsStatus::ok ? v->number : defaultValue;
}

std::string SettingsReadString(const char* key, const char* name, const char* defaultValue,
                               SettingsStatus* status) {
  SettingsStatus st;
  const Value* v = ReadValue(key, name, &st);
  if (v && v->isInt) st = SettingsStatus::wrongType;
  if (status) *status = st;
  if (st == SettingsStatus::ok) return v->text;
  return defaultValue ? defaultValue : "";
}

SettingsStatus SettingsWriteInt(const char* key, const char* name, int32_t value) {
  Value v;
  v.isInt = true;
  v.number = value;
  return WriteValue(key, name, std::move(v));
}

SettingsStatus SettingsWriteString(const char* key, const char* name, const char* value) {
  Value v;
  v.text = value ? value : "";
  return WriteValue(key, name, std::move(v));
}

SettingsStatus SettingsCreateKey(const char* key) {
  if (!key) return SettingsStatus::badName;
  std::vector<std::string> parts = SplitKey(key);
  if (parts.empty() || !KeyWithinLimits(parts)) return SettingsStatus::badName;
  return Modify([&](Key& root) {
    if (FindKeyIn(root, parts)) return SettingsStatus::notFound;  // there already: nothing to save
    AddKey(root, parts);
    return SettingsStatus::ok;
  }) == SettingsStatus::ioError ? SettingsStatus::ioError : SettingsStatus::ok;
}

SettingsStatus SettingsDeleteValue(const char* key, const char* name) {
  if (!key) return SettingsStatus::badName;
  std::vector<std::string> parts = SplitKey(key);
  if (parts.empty()) return SettingsStatus::badName;
  std::string valueName = FoldText(name ? name : "");
  return Modify([&](Key& root) {
    Key* k = FindKeyIn(root, parts);
    if (!k || k->values.erase(valueName) == 0) return SettingsStatus::notFound;
    return SettingsStatus::ok;
  });
}

SettingsStatus SettingsDeleteTree(const char* key) {
  if (!key) return SettingsStatus::badName;
  std::vector<std::string> parts = SplitKey(key);
  if (parts.empty()) return SettingsStatus::badName;
  std::string last = FoldText(parts.back());
  parts.pop_back();
  return Modify([&](Key& root) {
    Key* parent = FindKeyIn(root, parts);
    if (!parent || parent->children.erase(last) == 0) return SettingsStatus::notFound;
    return SettingsStatus::ok;
  });
}

std::vector<std::string> SettingsListSubkeys(const char* key, SettingsStatus* status) {
  std::vector<std::string> names;
  if (!key) {
    if (status) *status = SettingsStatus::badName;
    return names;
  }
  Load(false);
  const Key* k = FindKey(key);
  if (k)
    for (const auto& [folded, child] : k->children) names.push_back(child->name);
  if (status) *status = ReadStatus(k ? SettingsStatus::ok : SettingsStatus::notFound);
  return names;
}

bool SettingsKeyExists(const char* key) {
  if (!key) return false;
  Load(false);
  return FindKey(key) != nullptr;
}

bool SettingsReadWindowPlace(const char* name, int16_t rect[4]) {
  if (!name || !rect) return false;
  SettingsStatus st;
  const std::string text = SettingsReadString(kWindowStateSettingsKey, name, "", &st);
  if (st != SettingsStatus::ok) return false;
  long v[4] = {};
  char tail = 0;
  if (std::sscanf(text.c_str(), "%ld %ld %ld %ld %c", &v[0], &v[1], &v[2], &v[3], &tail) != 4) return false;
  for (long x : v)
    if (x < INT16_MIN || x > INT16_MAX) return false;
  if (v[2] <= v[0] || v[3] <= v[1]) return false;
  for (int i = 0; i < 4; ++i) rect[i] = int16_t(v[i]);
  return true;
}

SettingsStatus SettingsWriteWindowPlace(const char* name, const int16_t rect[4]) {
  if (!name || !rect) return SettingsStatus::badName;
  char text[64];
  std::snprintf(text, sizeof text, "%d %d %d %d", rect[0], rect[1], rect[2], rect[3]);
  return SettingsWriteString(kWindowStateSettingsKey, name, text);
}
