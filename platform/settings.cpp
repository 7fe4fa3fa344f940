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

struct Value {
  std::string name;  // as first spelt
  bool isInt = false;
  int32_t number = 0;
  std::string text;
};

struct Key {
  std::string path;  // as first spelt, parts joined by '\'
  std::vector<Value> values;
};

using KeyMap = std::map<std::string, Key>;  // by folded path

struct Store {
  bool loaded = false;
  std::string file;
  bool exists = false;
  std::string raw;  // the file's bytes as last read: what a corrupt file keeps aside
  SettingsStatus status = SettingsStatus::ok;
  KeyMap keys;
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

std::string Join(const std::vector<std::string>& parts, size_t count) {
  std::string out;
  for (size_t i = 0; i < count; ++i) {
    if (i) out += '\\';
    out += parts[i];
  }
  return out;
}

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

// Adds the key and each of its parents; returns the key itself.
Key& AddKey(KeyMap& keys, const std::vector<std::string>& parts) {
  Key* last = nullptr;
  for (size_t n = 1; n <= parts.size(); ++n) {
    std::string path = Join(parts, n);
    auto [it, added] = keys.try_emplace(FoldText(path));
    if (added) it->second.path = path;
    last = &it->second;
  }
  return *last;
}

Value* FindValue(Key& key, const std::string& name) {
  std::string folded = FoldText(name);
  for (Value& v : key.values) {
    if (FoldText(v.name) == folded) return &v;
  }
  return nullptr;
}

// The keys below a key are those whose folded path begins with its own and a '\'; they lie
// together in the map, though not always right after the key itself ("a b" < "a\b").
bool HasChildren(const KeyMap& keys, const std::string& folded) {
  std::string prefix = folded + '\\';
  auto it = keys.lower_bound(prefix);
  return it != keys.end() && it->first.compare(0, prefix.size(), prefix) == 0;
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

// Parses the text; on a fault returns false with the line number and what is wrong.
bool Parse(const std::string& text, KeyMap* keys, int* lineNo, std::string* what) {
  keys->clear();
  Key* current = nullptr;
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
        parts.push_back(part);
        if (sep == std::string::npos) break;
        start = sep + 1;
      }
      current = &AddKey(*keys, parts);
      continue;
    }
    size_t eq = line.find('=');
    size_t colon = eq == std::string::npos ? eq : line.rfind(':', eq);
    if (eq == std::string::npos || colon == std::string::npos || eq != colon + 2 ||
        (line[colon + 1] != 'i' && line[colon + 1] != 's')) {
      *what = "a line that is neither a key nor a value";
      return false;
    }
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
    if (Value* old = FindValue(*current, v.name)) {
      v.name = old->name;
      *old = std::move(v);  // the later line wins
    } else {
      current->values.push_back(std::move(v));
    }
  }
  return true;
}

std::string Serialize(const KeyMap& keys) {
  std::string out = "; Korvanex settings\n";
  for (const auto& [folded, key] : keys) {
    if (key.values.empty() && HasChildren(keys, folded)) continue;  // kept alive by its children
    out += "\n[";
    std::vector<std::string> parts = SplitKey(key.path.c_str());
    for (size_t i = 0; i < parts.size(); ++i) {
      if (i) out += '\\';
      out += Escape(parts[i], true);
    }
    out += "]\n";
    for (const Value& v : key.values) {
      out += Escape(v.name, true);
      out += v.isInt ? ":i=" + std::to_string(v.number) : ":s=" + Escape(v.text, false);
      out += '\n';
    }
  }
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
  bool parsed = false;
  if (text.size() > size_t(kMaxFileSize)) {
    what = "the file is too large";
  } else {
    parsed = Parse(text, &s.keys, &lineNo, &what);
  }
  s.raw = std::move(text);
  if (!parsed) {
    s.keys.clear();
    s.status = SettingsStatus::corrupt;
    std::fprintf(stderr,
                 "korvanex: settings: %s, line %d: %s; the settings are taken as empty and the "
                 "file is kept as %s.bad when settings are next saved\n",
                 file.c_str(), lineNo, what.c_str(), file.c_str());
  }
}

bool WriteFileFully(const std::string& path, const std::string& data, int flags) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0600);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return false;
    }
    done += size_t(n);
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

// Keeps a corrupt file's bytes in the first free "settings.ini.bad[.n]".
bool KeepAside(const Store& s) {
  for (int n = 0; n < 1000; ++n) {
    std::string bad = s.file + ".bad" + (n ? "." + std::to_string(n) : std::string());
    if (WriteFileFully(bad, s.raw, O_EXCL)) {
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
  SettingsStatus result = s.status == SettingsStatus::ioError ? SettingsStatus::ioError : change(s.keys);
  if (result == SettingsStatus::ok) {
    std::string tmp = s.file + ".tmp." + std::to_string(::getpid());
    bool saved = WriteFileFully(tmp, Serialize(s.keys), O_TRUNC);
    if (saved && s.status == SettingsStatus::corrupt) saved = KeepAside(s);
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

// The key of a path in the current settings, or null.
Key* FindKey(const char* key) {
  std::vector<std::string> parts = SplitKey(key);
  auto it = S().keys.find(FoldText(Join(parts, parts.size())));
  return it == S().keys.end() ? nullptr : &it->second;
}

// Status of a read: what the file's state says, else `found`.
SettingsStatus ReadStatus(SettingsStatus found) {
  SettingsStatus file = S().status;
  return file == SettingsStatus::ok ? found : file;
}

SettingsStatus WriteValue(const char* key, const char* name, Value v) {
  if (!key) return SettingsStatus::badName;
  std::vector<std::string> parts = SplitKey(key);
  if (parts.empty()) return SettingsStatus::badName;
  v.name = name ? name : "";
  return Modify([&](KeyMap& keys) {
    Key& k = AddKey(keys, parts);
    if (Value* old = FindValue(k, v.name)) {
      v.name = old->name;
      *old = v;
    } else {
      k.values.push_back(v);
    }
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
  if (parts.empty()) return SettingsStatus::badName;
  return Modify([&](KeyMap& keys) {
    std::string folded = FoldText(Join(parts, parts.size()));
    if (keys.count(folded)) return SettingsStatus::notFound;  // there already: nothing to save
    AddKey(keys, parts);
    return SettingsStatus::ok;
  }) == SettingsStatus::ioError ? SettingsStatus::ioError : SettingsStatus::ok;
}

SettingsStatus SettingsDeleteValue(const char* key, const char* name) {
  if (!key) return SettingsStatus::badName;
  std::vector<std::string> parts = SplitKey(key);
  if (parts.empty()) return SettingsStatus::badName;
  std::string folded = FoldText(Join(parts, parts.size()));
  std::string valueName = FoldText(name ? name : "");
  return Modify([&](KeyMap& keys) {
    auto it = keys.find(folded);
    if (it == keys.end()) return SettingsStatus::notFound;
    auto& values = it->second.values;
    for (size_t i = 0; i < values.size(); ++i) {
      if (FoldText(values[i].name) == valueName) {
        values.erase(values.begin() + long(i));
        return SettingsStatus::ok;
      }
    }
    return SettingsStatus::notFound;
  });
}

SettingsStatus SettingsDeleteTree(const char* key) {
  if (!key) return SettingsStatus::badName;
  std::vector<std::string> parts = SplitKey(key);
  if (parts.empty()) return SettingsStatus::badName;
  std::string folded = FoldText(Join(parts, parts.size()));
  return Modify([&](KeyMap& keys) {
    auto self = keys.find(folded);
    if (self == keys.end()) return SettingsStatus::notFound;
    keys.erase(self);
    std::string prefix = folded + '\\';
    auto first = keys.lower_bound(prefix);
    auto last = first;
    while (last != keys.end() && last->first.compare(0, prefix.size(), prefix) == 0) ++last;
    keys.erase(first, last);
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
  std::vector<std::string> parts = SplitKey(key);
  std::string folded = FoldText(Join(parts, parts.size()));
  const KeyMap& keys = S().keys;
  bool exists = parts.empty() || keys.count(folded);
  std::string prefix = folded.empty() ? std::string() : folded + '\\';
  // One level down: below the key, with no further '\'.
  for (auto it = keys.lower_bound(prefix); it != keys.end(); ++it) {
    if (it->first.compare(0, prefix.size(), prefix) != 0) break;
    if (it->first.find('\\', prefix.size()) != std::string::npos) continue;
    std::vector<std::string> childParts = SplitKey(it->second.path.c_str());
    names.push_back(childParts.back());
  }
  if (status) *status = ReadStatus(exists ? SettingsStatus::ok : SettingsStatus::notFound);
  return names;
}

bool SettingsKeyExists(const char* key) {
  if (!key) return false;
  Load(false);
  std::vector<std::string> parts = SplitKey(key);
  return parts.empty() || S().keys.count(FoldText(Join(parts, parts.size()))) != 0;
}
