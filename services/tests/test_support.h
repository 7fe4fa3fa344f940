#pragma once
// Helpers shared by the services tests: a private temporary folder and the alerts shown.
#include "platform/os.h"

#include <filesystem>
#include <string>
#include <vector>

#include <cstdlib>
#include <unistd.h>

class TempFolder {
 public:
  TempFolder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "kv-services-XXXXXX").string();
    char* made = mkdtemp(tmpl.data());
    path_ = made ? std::string(made) + "/" : std::string();
  }
  ~TempFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder's path, ending in '/'.
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + name; }

 private:
  std::string path_;
};

// Texts of the alerts shown since the log was last cleared.
inline std::vector<std::string> AlertTexts() {
  std::vector<std::string> texts;
  for (const OSKMessageBoxRecord& r : OSKMessageBoxLog()) texts.push_back(r.text);
  return texts;
}
