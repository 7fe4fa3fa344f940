#pragma once
// A scratch world for the comparison tests: a temporary folder that is the program folder and
// the current folder, an open part at a chosen path there, level groups built from feature
// loops, and the lines of the files the run leaves.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "document/part_io.h"
#include "services/folders.h"
#include "toolpaths/nckernel/nc_loop_group.h"

namespace comparisontest {

namespace fs = std::filesystem;

// A fresh folder made current and used as the program folder, with the user's folder (the
// configuration home) inside it too; the part is opened at name there.
class ScratchWorld {
 public:
  ScratchWorld() {
    static int serial = 0;
    dir_ = fs::temp_directory_path() / ("kvq_cmp_" + std::to_string(::getpid()) + "_" + std::to_string(++serial));
    fs::create_directories(dir_);
    cwd_ = fs::current_path();
    fs::current_path(dir_);
    SetProgramFolder(dir_.string().c_str());
    if (const char* config = std::getenv("XDG_CONFIG_HOME")) savedConfig_ = config;
    hadConfig_ = std::getenv("XDG_CONFIG_HOME") != nullptr;
    setenv("XDG_CONFIG_HOME", (dir_ / "config").string().c_str(), 1);
    saved_ = rPart;
  }
  ~ScratchWorld() {
    rPart = saved_;
    if (hadConfig_)
      setenv("XDG_CONFIG_HOME", savedConfig_.c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
    SetProgramFolder(nullptr);
    fs::current_path(cwd_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  ScratchWorld(const ScratchWorld&) = delete;
  ScratchWorld& operator=(const ScratchWorld&) = delete;

  const fs::path& dir() const { return dir_; }
  // Opens the part at dir/name.
  void OpenPart(const std::string& name) {
    rPart.open = true;
    ASSERT_TRUE(SetPartFilePath(rPart, (dir_ / name).string().c_str()));
  }
  // The report folder of the run, made: in the user's plug-in data folder.
  fs::path ReportFolder() const {
    fs::path f = dir_ / "config" / "korvanex" / "Plugins" / "data" / "Duz3Tests" / "Parts";
    fs::create_directories(f);
    return f;
  }

 private:
  fs::path dir_, cwd_;
  trPart saved_;
  std::string savedConfig_;
  bool hadConfig_ = false;
};

inline std::vector<std::string> Lines(const fs::path& file) {
  std::vector<std::string> out;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

inline std::string Text(const fs::path& file) {
  std::ifstream in(file);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline int CountOf(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// A kernel loop of the features, each taking the selection attribute of its move class.
inline void LoopOfFeatures(NC_Loop* loop, const std::vector<CFeature>& features) {
  for (const CFeature& c : features) {
    NC_Feature f;
    NC_Feature_Init(&f);
    NC_Feature_FromGeom(&f, c, c.nibble(0) == 0 ? 1 : 0, 1);
    NC_Loop_Append(loop, &f);
    NC_Feature_Destroy(&f);
  }
}

// The features of a kernel loop as toolpath elements.
inline std::vector<CFeature> FeaturesOfLoop(const NC_Loop& loop) {
  std::vector<CFeature> out;
  for (int32_t i = 0; i < loop.count; ++i) {
    CFeature c;
    c.assign_record(loop.features[i].geom);
    out.push_back(c);
  }
  return out;
}

// A level group at z holding one loop per feature list; a retried level is what the
// comparison counts as a net. A removed list keeps its slot, marked removed.
inline std::shared_ptr<NC_LoopGroup> Group(double z, int32_t retried, const std::vector<std::vector<CFeature>>& loops,
                                           const std::vector<bool>& removed = {}) {
  auto g = std::make_shared<NC_LoopGroup>();
  g->z = z;
  g->retried = int16_t(retried);
  for (size_t i = 0; i < loops.size(); ++i) {
    NC_Loop l;
    NC_Loop_Init(&l);
    LoopOfFeatures(&l, loops[i]);
    if (i < removed.size() && removed[i]) l.removed = 1;
    NC_LGroup_AddLoop(g.get(), &l);
    NC_Loop_Destroy(&l);
  }
  return g;
}

}  // namespace comparisontest
