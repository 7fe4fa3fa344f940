#pragma once
// Environment variables set for one test and put back as they were at its end.
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace kvtest {

class SavedEnv {
 public:
  void Set(const std::string& name, const std::string& value) {
    const char* old = std::getenv(name.c_str());
    saved_.emplace_back(name, std::make_pair(old != nullptr, old ? std::string(old) : ""));
    setenv(name.c_str(), value.c_str(), 1);
  }
  // Newest first, so a variable set twice gets its value from before the first Set back.
  void RestoreAll() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second.first)
        setenv(it->first.c_str(), it->second.second.c_str(), 1);
      else
        unsetenv(it->first.c_str());
    }
    saved_.clear();
  }

 private:
  std::vector<std::pair<std::string, std::pair<bool, std::string>>> saved_;
};

}  // namespace kvtest
