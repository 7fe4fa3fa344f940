// The managers' destructors over real cache files, and the order in which the registry lets its
// managers go.
#include "toolpaths/adv3d/adv3d_files.h"
#include "toolpaths/adv3d/adv3d_managers.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"
#include "platform/memory.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class Adv3DTeardown : public ::testing::Test {
 protected:
  void SetUp() override {
    // A death test's child runs this too and leaves by exit(), past TearDown: it takes its
    // parent's folder, which the parent removes, so no run leaves a folder behind.
    const bool death_child = !GTEST_FLAG_GET(internal_run_death_test).empty();
    root_ = fs::temp_directory_path() /
            ("adv3d_td_" + std::to_string(death_child ? getppid() : getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
    setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
    EmptyAdv3DRegistry();
  }
  void TearDown() override {
    EmptyAdv3DRegistry();
    fs::remove_all(root_);
  }
  static std::vector<std::string> CacheFiles() {
    std::vector<std::string> out;
    const std::string folder = Adv3DCacheFolder();
    if (folder.empty() || !fs::exists(folder)) return out;
    for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename());
    return out;
  }
  static std::string Touch(const std::string& name) {
    std::ofstream(name, std::ios::binary) << "x";
    return name;
  }
  fs::path root_;
};

TEST_F(Adv3DTeardown, ToolpathManagerClosesAnOpenStreamAndDeletesItsFile) {
  for (const bool ended : {false, true}) {
    SCOPED_TRACE(ended ? "stream ended" : "run stopped before the end record");
    std::string name;
    {
      CAdv3DToolpathMgr mgr(5);
      const Adv3DToolpathHeader header{};
      const Adv3DMove move{1, 2, 3, 2, {}};
      mgr.Handle(2, &header);
      mgr.Handle(3, &move);
      if (ended) mgr.Handle(7, nullptr);
      name = mgr.file_name_;
      ASSERT_FALSE(name.empty());
      ASSERT_TRUE(fs::exists(name));
      EXPECT_EQ(mgr.out_.is_open(), !ended);
    }
    EXPECT_FALSE(fs::exists(name));
    EXPECT_TRUE(CacheFiles().empty());
  }
}

TEST_F(Adv3DTeardown, OutputBoundaryManagerDeletesEveryBoundaryFileItWrote) {
  const std::string other = Touch(Adv3DCacheFolder() + "/someone-else.bnd");
  std::vector<std::string> names;
  {
    CAdv3DOutputBoundaryMgr mgr(6);
    const Adv3DBoundaryPoint p{1, 2, 3};
    for (int i = 0; i < 3; ++i) {
      mgr.Handle(9, nullptr);
      mgr.Handle(10, &p);
      if (i < 2) mgr.Handle(12, nullptr);  // the last one is still open
    }
    names = mgr.file_names_;
    ASSERT_EQ(names.size(), 3u);
    for (const std::string& n : names) ASSERT_TRUE(fs::exists(n)) << n;
  }
  for (const std::string& n : names) EXPECT_FALSE(fs::exists(n)) << n;
  EXPECT_EQ(CacheFiles(), std::vector<std::string>{"someone-else.bnd"});
}

TEST_F(Adv3DTeardown, InputBoundaryManagerDeletesTheFilesItNames) {
  {
    CAdv3DInputBoundaryMgr empty;  // every selection was empty: nothing to delete
  }
  const std::string kept = Touch(Adv3DCacheFolder() + "/kept.bnd");
  std::vector<std::string> named;
  {
    CAdv3DInputBoundaryMgr mgr;
    mgr.cnt_ = Touch(mgr.CacheFileName("cnt"));
    mgr.drv2_ = Touch(mgr.CacheFileName("dr2"));
    mgr.trm2_ = Touch(mgr.CacheFileName("tr2"));
    mgr.rcnt_[0] = Touch(mgr.CacheFileName("rc0"));
    mgr.rcnt_[4] = Touch(mgr.CacheFileName("rc4"));
    mgr.prj_ = mgr.CacheFileName("prj");  // named, never written
    named = {mgr.cnt_, mgr.drv2_, mgr.trm2_, mgr.rcnt_[0], mgr.rcnt_[4]};
  }
  for (const std::string& n : named) EXPECT_FALSE(fs::exists(n)) << n;
  EXPECT_TRUE(fs::exists(kept));
}

// The managers' destructors, in the order they ran.
std::vector<std::string> gGone;
bool gNumberingEmptyFirst = false;

struct TrackedToolpath : CAdv3DToolpathMgr {
  TrackedToolpath() : CAdv3DToolpathMgr(1) {}
  ~TrackedToolpath() {
    gGone.push_back("toolpath");
    gNumberingEmptyFirst = !Adv3DRegisteredOp(1, nullptr);
  }
};
struct TrackedOutput : CAdv3DOutputBoundaryMgr {
  TrackedOutput() : CAdv3DOutputBoundaryMgr(1) {}
  ~TrackedOutput() { gGone.push_back("output"); }
};
struct TrackedCompatible : CAdv3DInputCompatibleOpsMgr {
  ~TrackedCompatible() { gGone.push_back("compatible"); }
};
struct TrackedInputBoundary : CAdv3DInputBoundaryMgr {
  ~TrackedInputBoundary() { gGone.push_back("input boundary"); }
};
struct TrackedGeom : CAdv3DInputGeomMgr {
  ~TrackedGeom() { gGone.push_back("geometry"); }
};

TEST_F(Adv3DTeardown, RegistryLetsItsManagersGoInItsOrder) {
  gGone.clear();
  InitOpNumberMaps({1});
  // Registered in the opposite order, so the map order alone cannot give the right answer.
  SetGeomMgr(1, std::make_shared<TrackedGeom>());
  SetInputBoundaryMgr(1, std::make_shared<TrackedInputBoundary>());
  SetCompatibleOpsMgr(1, std::make_shared<TrackedCompatible>());
  SetOutputBoundaryMgr(1, std::make_shared<TrackedOutput>());
  SetToolpathMgr(1, std::make_shared<TrackedToolpath>());
  EmptyAdv3DRegistry();
  EXPECT_EQ(gGone, (std::vector<std::string>{"toolpath", "output", "compatible", "input boundary",
                                             "geometry"}));
  EXPECT_TRUE(gNumberingEmptyFirst);
  EXPECT_FALSE(TakeOutputBoundaryMgr(1));
  EXPECT_FALSE(TakeCompatibleOpsMgr(1));
}

// A compatible-operations manager holding memory of the handle zone and a temporary path, as
// one filled from the operations' toolpaths does; its destructor reads the handle back, lets
// the path go and ends the process with 7.
struct ZoneHoldingCompatible : CAdv3DInputCompatibleOpsMgr {
  Handle held = NewHandle(16);
  ZoneHoldingCompatible() {
    auto path = std::make_shared<CPath>();
    if (path->open(2, -1)) AppendLines(*path, 100);
    ops_[1] = Entry{std::move(path), 0};
  }
  ~ZoneHoldingCompatible() {
    const bool intact = GetHandleSize(held) == 16;
    DisposeHandle(held);
    ops_.clear();
    std::_Exit(intact ? 7 : 3);
  }
  static void AppendLines(CPath& path, int count) {
    for (int i = 0; i < count; ++i) {
      CFeature f;
      f.set_type(kFeatLine);
      f.set_start({double(i), 0, 0});
      f.set_end({double(i + 1), 0, 0});
      path.append(f);
    }
  }
};

// The program ends with a batch's managers still registered (no later run took them), the
// first of them stored before any path or handle existed: the managers go while the memory
// they hold, and the pool their paths return pages to, are still the program's.
TEST_F(Adv3DTeardown, AManagerLeftAtExitGoesBeforeTheMemoryItHolds) {
  // A fresh process, so that the handle zone and the path layer's statics are made after the
  // registry, as in the program.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        SetOutputBoundaryMgr(2, std::make_shared<CAdv3DOutputBoundaryMgr>(2));
        SetCompatibleOpsMgr(1, std::make_shared<ZoneHoldingCompatible>());
        std::exit(0);
      },
      ::testing::ExitedWithCode(7), "");
}

}  // namespace
