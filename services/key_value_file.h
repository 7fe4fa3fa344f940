#pragma once
// Named settings kept in a small text file: one "key<TAB>value\n" line per entry. The entries are
// an ordered map (keys compared byte by byte), loaded from a file and written back to it when the
// object goes away, unless write-back is off. Keys and values are single words: reading takes
// blank-separated words in pairs, so a blank between key and value reads like the tab.
//
// Numbers are read and written in the "C" numeric locale, whatever the user's locale says.
#include <cstdint>
#include <map>
#include <string>

class KeyValueFile {
 public:
  // The longest word a file may hold; longer ones are cut to it.
  static constexpr size_t kMaxWord = 255;

  KeyValueFile() = default;
  explicit KeyValueFile(const char* path);
  KeyValueFile(const char* path, int32_t writeBack);
  ~KeyValueFile();  // Save
  KeyValueFile(const KeyValueFile&) = delete;
  KeyValueFile& operator=(const KeyValueFile&) = delete;

  // Forgets the entries and reads the file's pairs; a key read twice keeps its last value. A
  // file that cannot be opened leaves no entries, but its path is kept for Save. A null path does
  // nothing.
  void Load(const char* path);
  // Writes every entry in key order, only with write-back on, a path and at least one entry, so an
  // object without entries never empties the file it came from. The old file is replaced only
  // once the new one is complete; a file that cannot be written is given up silently.
  void Save() const;

  double GetDouble(const char* key) const;  // 0 for a null or absent key
  int GetInt(const char* key) const;        // 0 for a null or absent key
  const char* GetString(const char* key) const;  // null for a null or absent key
  bool Has(const char* key) const;
  int Count() const { return int(entries_.size()); }

  // Each inserts or replaces; nothing for a null key (or a null text).
  void SetFloat(const char* key, float value);  // "%f"
  void SetInt(const char* key, int value);      // "%d"
  void SetString(const char* key, const char* value);

  void Clear() { entries_.clear(); }
  void SetWriteBack(int32_t on) { writeBack_ = on; }
  int32_t WriteBack() const { return writeBack_; }
  const std::string& Path() const { return path_; }
  const std::map<std::string, std::string>& Entries() const { return entries_; }

 private:
  const std::string* Find(const char* key) const;

  int32_t writeBack_ = 1;
  std::map<std::string, std::string> entries_;
  std::string path_;
};
