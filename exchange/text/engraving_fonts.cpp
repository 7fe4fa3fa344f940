/*
 * Walks a fonts folder and returns its TrueType files and collections with their display names.
 * The names come from the reader in truetype.h, which works on a shared current folder, file and
 * member offset, so the function saves these, points the reader at the folder and restores them
 * before it returns.
 */
#include "exchange/text/engraving_fonts.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>

#include "exchange/text/truetype.h"

namespace {

// Only s is lowered, so tail has to be given in small letters.
bool EndsWithNoCase(const std::string& s, const char* tail) {
  const size_t n = std::char_traits<char>::length(tail);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(uint8_t(s[s.size() - n + i])) != tail[i]) return false;
  return true;
}

std::string Shown(std::string name) {
  std::replace(name.begin(), name.end(), '!', ' ');
  return name;
}

}  // namespace

std::vector<EngravingFont> ListTrueTypeFonts(const std::string& folder) {
  namespace fs = std::filesystem;
  std::vector<EngravingFont> out;
  std::error_code ec;
  if (folder.empty() || !fs::is_directory(folder, ec)) return out;
  // Single fonts first, then collections, into one map by path: its order is the pop-up's.
  std::vector<std::string> singles, collections;
  for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
       !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const std::string rel = fs::relative(it->path(), folder, ec).generic_string();
    // A failure on one entry does not end the walk: a successful increment clears ec before the
    // loop tests it.
    if (ec || rel.empty()) continue;
    if (EndsWithNoCase(rel, ".ttf")) singles.push_back(rel);
    if (EndsWithNoCase(rel, ".ttc")) collections.push_back(rel);
  }
  // The reader's current font and folder belong to the engraving build: they are put back.
  const std::string wasFolder = TTCurrentFolder(), wasFile = TTCurrentFontFile();
  const uint32_t wasMember = TTMemberOffset();
  TTSetCurrentFolder(folder);
  std::map<std::string, std::string> fonts;
  for (const std::string& f : singles) {
    const std::string name = Shown(GetTTFontName(f));
    if (!name.empty()) fonts[f] = name;
  }
  for (const std::string& f : collections) {
    const int32_t count = GetTTCFontCount(f);
    for (int32_t i = 0; i < count; ++i) {
      const std::string name = Shown(GetTTCFontName(f, i));
      // Each named member overwrites the one before, as the key is the file.
      if (!name.empty()) fonts[f] = name;
    }
  }
  TTSetCurrentFolder(wasFolder);
  TTSetCurrentFontFile(wasFile);
  TTSetMemberOffset(wasMember);
  for (auto& [file, name] : fonts) out.push_back({file, name});
  return out;
}
