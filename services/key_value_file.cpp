/*
 * Loads pairs of words from a text file into a sorted map, answers typed lookups from it and
 * writes it back when the object is destroyed. Values stay text in memory; the getters convert on
 * each call and the setters format before storing. Load also records the path that Save later
 * writes to, so an object that never loaded a path saves nothing.
 */
#include "services/key_value_file.h"

#include <locale.h>
#include <stdlib.h>

#include <charconv>
#include <climits>
#include <cstdio>
#include <filesystem>

#include "services/log.h"

namespace {

// Made once on first use and kept for the life of the program, so number parsing need not touch
// the global locale.
locale_t CNumericLocale() {
  static const locale_t loc = newlocale(LC_NUMERIC_MASK, "C", locale_t(0));
  return loc;
}

bool IsBlank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Reads the next blank-separated word; false at the end of the file. A word longer than the limit
// is cut there and its rest skipped, so the words after it keep their places as key or value.
bool ReadWord(std::FILE* f, std::string& word, int& line, bool& cut) {
  word.clear();
  cut = false;
  int c = std::fgetc(f);
  for (; c != EOF && IsBlank(c); c = std::fgetc(f))
    if (c == '\n') ++line;
  if (c == EOF) return false;
  for (; c != EOF && !IsBlank(c); c = std::fgetc(f)) {
    if (word.size() < KeyValueFile::kMaxWord)
      word.push_back(char(c));
    else
      cut = true;
  }
  // The blank that ended the word goes back to the stream, so that a newline is counted by the
  // next call and the line number in a message fits the word just read.
  if (c != EOF) std::ungetc(c, f);
  return true;
}

}  // namespace

KeyValueFile::KeyValueFile(const char* path) { Load(path); }

KeyValueFile::KeyValueFile(const char* path, int32_t writeBack) {
  Load(path);
  writeBack_ = writeBack;
}

KeyValueFile::~KeyValueFile() { Save(); }

void KeyValueFile::Load(const char* path) {
  if (!path) return;
  entries_.clear();
  path_ = path;
  std::FILE* f = std::fopen(path, "r");
  if (!f) return;
  std::string key, value;
  int line = 1;
  for (;;) {
    bool cut = false;
    if (!ReadWord(f, key, line, cut)) break;
    if (cut) KvLogInfo("%s: line %d: a key longer than %zu characters was cut", path, line, kMaxWord);
    if (!ReadWord(f, value, line, cut)) break;  // a key without a value is dropped
    if (cut) KvLogInfo("%s: line %d: a value longer than %zu characters was cut", path, line, kMaxWord);
    entries_[key] = value;
  }
  std::fclose(f);
}

void KeyValueFile::Save() const {
  if (!writeBack_ || path_.empty() || entries_.empty()) return;
  // The entries go to a neighbouring file that is then renamed over the old one, so a failed write
  // leaves the old settings in place.
  const std::string temp = path_ + ".new";
  std::FILE* f = std::fopen(temp.c_str(), "w");
  if (!f) return;
  bool ok = true;
  for (const auto& [key, value] : entries_)
    ok = ok && std::fprintf(f, "%s\t%s\n", key.c_str(), value.c_str()) >= 0;
  // Buffered text may only reach the disk at the close, so its result counts as much as the
  // prints; the close must run even after a failed print.
  ok = (std::fclose(f) == 0) && ok;
  std::error_code ec;
  if (ok) std::filesystem::rename(temp, path_, ec);
  if (!ok || ec) std::filesystem::remove(temp, ec);
}

const std::string* KeyValueFile::Find(const char* key) const {
  if (!key) return nullptr;
  const auto it = entries_.find(key);
  return it == entries_.end() ? nullptr : &it->second;
}

double KeyValueFile::GetDouble(const char* key) const {
  const std::string* v = Find(key);
  return v ? strtod_l(v->c_str(), nullptr, CNumericLocale()) : 0.0;
}

// Reads leading decimal digits, so "12abc" gives 12 and "abc" gives 0. Values outside the int
// range are clamped instead of wrapping in the cast.
int KeyValueFile::GetInt(const char* key) const {
  const std::string* v = Find(key);
  if (!v) return 0;
  const long n = std::strtol(v->c_str(), nullptr, 10);
  if (n > INT_MAX) return INT_MAX;
  if (n < INT_MIN) return INT_MIN;
  return int(n);
}

// The pointer refers to the map's own text and lasts only until that entry is changed or the
// entries are cleared or reloaded.
const char* KeyValueFile::GetString(const char* key) const {
  const std::string* v = Find(key);
  return v ? v->c_str() : nullptr;
}

bool KeyValueFile::Has(const char* key) const { return Find(key) != nullptr; }

void KeyValueFile::SetFloat(const char* key, float value) {
  if (!key) return;
  // "%f" without the user's decimal separator.
  char buf[64];
  // The buffer has room to spare: the largest float needs 39 digits, a point, six decimals and a
  // sign, 47 characters. No terminator is written, so the string is built up to r.ptr.
  const auto r = std::to_chars(buf, buf + sizeof buf, double(value), std::chars_format::fixed, 6);
  entries_[key] = std::string(buf, r.ptr);
}

void KeyValueFile::SetInt(const char* key, int value) {
  if (!key) return;
  entries_[key] = std::to_string(value);
}

// The text should be one non-empty word, because Load splits at blanks: "two words" would come
// back as the value "two" with "words" taken as the next key.
void KeyValueFile::SetString(const char* key, const char* value) {
  if (!key || !value) return;
  entries_[key] = value;
}
