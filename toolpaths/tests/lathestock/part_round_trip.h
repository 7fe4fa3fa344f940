#pragma once
// Writing the open part document as a part file and opening that file again, for the tests that
// check what survives a save: the path tables are afterwards those read from the file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "document/part_file.h"
#include "document/part_io.h"
#include "pathdata/store/path_tables.h"
#include "platform/resources.h"
#include "services/folders.h"
#include "services/res_access.h"

namespace lathetest {

// Opening a part makes its working copy in the run's working folder: for its lifetime this puts
// that folder below one of the test's own, and closes the part it opened when it ends.
class PartRoundTrip {
 public:
  explicit PartRoundTrip(const std::string& dir) : dir_(dir) {
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    hadRuntime_ = old != nullptr;
    if (old) savedRuntime_ = old;
    std::filesystem::create_directories(dir_ + "/run");
    setenv("XDG_RUNTIME_DIR", (dir_ + "/run").c_str(), 1);
    SetProgramFolder(nullptr);
  }
  ~PartRoundTrip() {
    ClosePartFile(rPart);
    rPart = trPart{};
    if (hadRuntime_)
      setenv("XDG_RUNTIME_DIR", savedRuntime_.c_str(), 1);
    else
      unsetenv("XDG_RUNTIME_DIR");
    SetProgramFolder(nullptr);
  }
  PartRoundTrip(const PartRoundTrip&) = delete;
  PartRoundTrip& operator=(const PartRoundTrip&) = delete;

  // Writes the document, path tables included, as the part file name of the folder, closes it
  // and opens the file again as the document.
  void SaveAndReopen(const char* name) {
    const std::string file = dir_ + "/" + name;
    SavePathTables();
    ASSERT_TRUE(SetPartFilePath(rPart, file.c_str()));
    rPart.open = 1;
    rPart.info = DefaultPartInfo(rPart.info.units);
    ASSERT_TRUE(WritePartFile(rPart, false, false, 0, 0, false));
    ResetPathTables();
    CloseResFile(refnums.docRefNum);
    refnums.docRefNum = -1;
    rPart = trPart{};

    trPart part{};
    ASSERT_TRUE(SetPartFilePath(part, file.c_str()));
    ASSERT_TRUE(ReadPartFile(part, false, false, false, false));
    rPart = part;
    ASSERT_EQ(LoadPathTables(), noErr);
  }

 private:
  std::string dir_;
  bool hadRuntime_ = false;
  std::string savedRuntime_;
};

}  // namespace lathetest
