// A package-manager plug-in (package_double, C through the exports) makes a package of the open
// part, opens it again and closes it: the part document keeps the flags that say the part comes
// from a package, the package's machine folder is lent while it does, and the manager's clean-up
// runs once the part from the package closes (not while it packs one).
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <vector>

#include "document/partio/part_document.h"
#include "document/tests/partio/partio_fixture.h"
#include "plugins/api/file/file_packages.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/internal/qvi.h"

namespace {

namespace fs = std::filesystem;

// The hook lambda in SetUp has no capture, so the paths it receives are kept at namespace scope.
// SetUp empties the list, so each test compares only the paths of its own run.
std::vector<std::string> gRecent;

class PackageDouble : public parttest::PartFlowTest {
 protected:
  void SetUp() override {
    PartFlowTest::SetUp();
    ResetFilePackageState();
    InstallFilePackageBookkeeping();
    gRecent.clear();
    SetFilePackageHooks(FilePackageHooks{[](const char* path) { gRecent.emplace_back(path); }});
    // RTLD_NOW resolves the module's undefined functions here, so a missing export fails at this
    // step with a dlerror text and not at a later call. The folder macro is joined without a slash
    // and must end with one.
    module_ = dlopen((std::string(KV_TEST_PLUGIN_DIR) + "package_double.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module_, nullptr) << dlerror();
    // dlsym returns an untyped pointer, so the compiler cannot check these casts against the C
    // functions. A changed signature in the module has to be changed here as well.
    install_ = reinterpret_cast<int32_t (*)(const char*, const char*)>(dlsym(module_, "package_double_install"));
    closeOnCreate_ = reinterpret_cast<void (*)(int32_t)>(dlsym(module_, "package_double_close_on_create"));
    cleanups_ = reinterpret_cast<int32_t (*)()>(dlsym(module_, "package_double_cleanups"));
    creatingSeen_ = reinterpret_cast<int32_t (*)()>(dlsym(module_, "package_double_creating_seen"));
    ASSERT_TRUE(install_ && closeOnCreate_ && cleanups_ && creatingSeen_);
    package_ = dir_ + "pkg";
    unpacked_ = dir_ + "unpacked";
    ASSERT_EQ(install_(package_.c_str(), unpacked_.c_str()), 0);
  }
  void TearDown() override {
    // gtest runs TearDown even after a failed assertion in SetUp, hence the null test on module_.
    // The callbacks are removed, and the base fixture taken down, before dlclose, because a
    // pointer into an unloaded module must not be called.
    for (const char* name : {"cbCreateFilePackage", "cbOpenFilePackage", "cbCleanupFilePackage"})
      qv_RemoveNamedCallback(name);
    SetFilePackageHooks({});
    ResetFilePackageState();
    PartFlowTest::TearDown();
    if (module_) dlclose(module_);
  }
  // Folds the yes/no answer and the folder into one string, so a test can compare either outcome
  // directly; "none" stands for a false answer.
  static std::string MachineFolder() {
    std::string folder;
    return FilePackageMachineFolder(folder) ? folder : std::string("none");
  }
  void* module_ = nullptr;
  int32_t (*install_)(const char*, const char*) = nullptr;
  void (*closeOnCreate_)(int32_t) = nullptr;
  int32_t (*cleanups_)() = nullptr;
  int32_t (*creatingSeen_)() = nullptr;
  std::string package_, unpacked_;
};

TEST_F(PackageDouble, APackageIsMadeOpenedAndCleanedUpOnceItsPartCloses) {
  ASSERT_TRUE(NewPart("orig.ekvx"));
  ASSERT_EQ(qv_CreateFilePackage(), 0);
  EXPECT_EQ(creatingSeen_(), 1) << "the manager packs while the program says so";
  EXPECT_EQ(qvi_CreatingAFilePackage(), 0);
  EXPECT_TRUE(fs::exists(package_ + "/Parts/part.ekvx"));
  ASSERT_TRUE(ClosePart(true, false));
  EXPECT_EQ(cleanups_(), 0) << "a part of its own is not a package's";

  ASSERT_EQ(qv_OpenFilePackage(package_.c_str()), 0);
  ASSERT_EQ(qv_IsPartOpen(), 1);
  EXPECT_EQ(CurrentPartFullPath(), unpacked_ + "/Parts/part.ekvx");
  EXPECT_EQ(qv_IsThisPartFromFilePackage(1), 1);
  EXPECT_EQ(qv_IsNextPartFromFilePackage(), 0) << "taken by the open";
  EXPECT_EQ(MachineFolder(), unpacked_ + "/QSX/");
  // The whole list is compared: creating the package reported no path, and opening it reported the
  // package folder, not the unpacked part file.
  EXPECT_EQ(gRecent, (std::vector<std::string>{package_}));

  ASSERT_TRUE(ClosePart(true, false));
  EXPECT_EQ(cleanups_(), 1);
  EXPECT_EQ(qv_IsThisPartFromFilePackage(0), 0);
  EXPECT_EQ(MachineFolder(), "none");

  // A part opened afterwards is no package's.
  ASSERT_EQ(qv_OpenPart((package_ + "/Parts/part.ekvx").c_str()), 0);
  // The file lies inside the package folder, yet the flag stays 0: it follows how the part was
  // opened, not where its file is.
  EXPECT_EQ(qv_IsThisPartFromFilePackage(0), 0);
}

TEST_F(PackageDouble, APackagePartClosedWhilePackingMarksThePartOpenedNext) {
  ASSERT_TRUE(NewPart("orig.ekvx"));
  ASSERT_EQ(qv_CreateFilePackage(), 0);
  ASSERT_TRUE(ClosePart(true, false));
  ASSERT_EQ(qv_OpenFilePackage(package_.c_str()), 0);
  ASSERT_EQ(qv_IsThisPartFromFilePackage(1), 1);
  // With this set, the part is already closed when qv_CreateFilePackage returns.
  closeOnCreate_(1);
  ASSERT_EQ(qv_CreateFilePackage(), 0);
  EXPECT_EQ(qv_IsPartOpen(), 0);
  EXPECT_EQ(cleanups_(), 0) << "no clean-up while packing";
  EXPECT_EQ(qv_IsNextPartFromFilePackage(), 1);
  // The same plain open leaves the flag at 0 in the test above. Here the pending next-part flag
  // turns it to 1 and is used up.
  ASSERT_EQ(qv_OpenPart((package_ + "/Parts/part.ekvx").c_str()), 0);
  EXPECT_EQ(qv_IsThisPartFromFilePackage(1), 1) << "the part opened next is the package's again";
  EXPECT_EQ(qv_IsNextPartFromFilePackage(), 0);
}

}  // namespace
