/*
 * Runs the QSX bridge in two states: with no module loaded, where calls give fixed neutral
 * answers, and with a test module behind it. The loaded module belongs to the manager that
 * GetMachineModelMgr returns, which the tests share, so each one puts it into the state it needs
 * before calling the bridge. With the module in place, its log shows which calls the bridge passed
 * on and in what order, and its count of live states shows whether SimState releases what it
 * creates.
 */
#include "machine/simbridge/qsx_bridge.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "services/machine_model_mgr.h"
#include "services/version.h"

namespace {

// Without the module every call answers what lets the program go its own way.
TEST(QSXBridge, WithoutTheModuleEveryCallIsNeutral) {
  GetMachineModelMgr().Unload();
  ASSERT_FALSE(QSX::ModuleLoaded());
  // A marker address that the test never dereferences; it only shows whether a call wrote to the
  // slot.
  void* state = reinterpret_cast<void*>(0x10);
  EXPECT_EQ(QSX::LoadQSX("/m.qsx"), -1);
  EXPECT_EQ(QSX::UnloadQSX(), -1);
  EXPECT_EQ(QSX::CreateQSXStateData(&state), -1);
  EXPECT_EQ(QSX::CopyQSXStateData(&state, &state), -1);
  EXPECT_EQ(QSX::DisposeQSXStateData(&state), -1);
  EXPECT_EQ(state, reinterpret_cast<void*>(0x10));  // untouched when nothing disposed it
  EXPECT_EQ(QSX::OnProgItrReset(nullptr), -1);
  EXPECT_EQ(QSX::CheckMTKMatch("MILL3"), -1);
  char axisSet[QSX::kAxisSetTextSize] = "mine";
  EXPECT_FALSE(QSX::OverrideInitialAxisSet(1, nullptr, nullptr, axisSet));
  EXPECT_FALSE(QSX::OverrideAxisSet(7, nullptr, nullptr, axisSet));
  EXPECT_STREQ(axisSet, "mine");
  // The count starts at 4 so that the 0 checked below must have been written by SetInterpAxes,
  // whereas SetInterpNodes leaves tg as it was.
  int32_t tg = 1, wp = 1, count = 4;
  EXPECT_FALSE(QSX::SetInterpNodes(3, nullptr, nullptr, tg, wp));
  EXPECT_EQ(tg, 1);
  char names[QSX::kInterpAxisNames][QSX::kInterpAxisNameSize] = {};
  EXPECT_FALSE(QSX::SetInterpAxes(6, nullptr, nullptr, count, names));
  EXPECT_EQ(count, 0);
  EXPECT_FALSE(QSX::ForceDeduceInterpAxes(8, nullptr, nullptr));
  EXPECT_FALSE(QSX::MoveToParkLoc("HOME", "XZ", 1, nullptr, nullptr, nullptr));
  EXPECT_FALSE(QSX::MakeToolPosChangeAxisMoves(4, 1, nullptr, nullptr));
  EXPECT_EQ(QSX::ShowUtilDlog(3, true), 0);
  EXPECT_EQ(QSX::CloseUtilDlog(), 0);
  EXPECT_EQ(QSX::InitForQSXReflection(0), 0);

  EXPECT_EQ(QSX::LoadModel("/models/m.qsx"), -1);
  EXPECT_TRUE(QSX::ModelPath().empty());
  char version[64] = "old";
  EXPECT_EQ(QSX::GetQSXModelVersion(version, sizeof version), -1);
  EXPECT_STREQ(version, "");

  // A SimState can hold null, and both Reset and copying must cope with that.
  QSX::SimState s;
  s.Reset(nullptr);
  EXPECT_EQ(s.get(), nullptr);
  QSX::SimState copy(s);
  EXPECT_EQ(copy.get(), nullptr);
}

// Loads the test module for each test and reaches its log, state counter and clear function
// through a second handle.
class QSXModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GetMachineModelMgr().Unload();
    ASSERT_TRUE(GetMachineModelMgr().Load(KV_TEST_QSX_MODULE));
    // A second handle on the same module reaches its test accessors.
    handle_ = dlopen(KV_TEST_QSX_MODULE, RTLD_NOW | RTLD_NOLOAD);
    // RTLD_NOLOAD succeeds only for a library already in the process, so null means the manager
    // did not bring this module in. The handle adds a reference, which TearDown must close.
    ASSERT_NE(handle_, nullptr);
    log_ = reinterpret_cast<const char* (*)()>(dlsym(handle_, "qsx_test_log"));
    live_ = reinterpret_cast<int (*)()>(dlsym(handle_, "qsx_test_live_states"));
    clear_ = reinterpret_cast<void (*)()>(dlsym(handle_, "qsx_test_clear"));
    ASSERT_TRUE(log_ && live_ && clear_);
    // The exact log texts compared later may hold only the calls of the test itself.
    clear_();
  }
  // gtest runs this even when SetUp failed, hence the check on the handle. The model is unloaded
  // first, while the module is still there to take the call.
  void TearDown() override {
    QSX::UnloadModel();
    if (handle_) dlclose(handle_);
    GetMachineModelMgr().Unload();
  }
  std::string Log() const { return log_(); }

  void* handle_ = nullptr;
  const char* (*log_)() = nullptr;
  int (*live_)() = nullptr;
  void (*clear_)() = nullptr;
};

TEST_F(QSXModuleTest, MatchEntryIsFoundUnderItsOtherName) {
  EXPECT_TRUE(GetMachineModelMgr().HasEntry(MachineModelEntry::CheckMDDMatch));
  EXPECT_EQ(QSX::CheckMTKMatch("MILL3"), 1);
  EXPECT_EQ(QSX::CheckMTKMatch("LATHE2"), 0);
  EXPECT_EQ(QSX::CheckMTKMatch(nullptr), 0);
}

TEST_F(QSXModuleTest, LoadingAModelKeepsItsPathOnlyOnSuccess) {
  EXPECT_EQ(QSX::LoadModel("/models/m.qsx"), 0);
  EXPECT_EQ(QSX::ModelPath(), "/models/m.qsx");
  // A load first unloads, and reflect1 follows the load; the second log below shows the same three
  // steps for loads that fail.
  EXPECT_EQ(Log(), "unload;load:/models/m.qsx;reflect1;");
  clear_();
  EXPECT_EQ(QSX::LoadModel("/models/m.txt"), -2);
  EXPECT_TRUE(QSX::ModelPath().empty());
  EXPECT_EQ(QSX::LoadModel(nullptr), -2);  // a machine without a model: empty text
  EXPECT_EQ(Log(), "unload;load:/models/m.txt;reflect1;unload;load:;reflect1;");
  QSX::UnloadModel();
  EXPECT_TRUE(QSX::ModelPath().empty());
}

TEST_F(QSXModuleTest, StateFollowsTheIterator) {
  {
    QSX::SimState s;
    s.Reset(nullptr);
    ASSERT_NE(s.get(), nullptr);
    EXPECT_EQ(Log(), "reset;create1;");
    // The module's copy of a state carries the source's number plus 100, which shows that the copy
    // was made by the module and is not a shared pointer.
    const int first = *static_cast<int*>(s.get());
    QSX::SimState copy(s);
    ASSERT_NE(copy.get(), nullptr);
    EXPECT_NE(copy.get(), s.get());
    EXPECT_EQ(*static_cast<int*>(copy.get()), first + 100);
    EXPECT_EQ(live_(), 2);
    s.Reset(nullptr);  // the old state goes before the new one comes
    EXPECT_EQ(live_(), 2);
    // Moving hands the state over, so the count stays at 2; copying it back on the next line makes
    // the third.
    QSX::SimState moved(std::move(copy));
    EXPECT_EQ(copy.get(), nullptr);
    copy = moved;
    EXPECT_EQ(live_(), 3);
    // One state is released and one is made, so the count stays at 3.
    copy = s;  // the state it held is released
    EXPECT_EQ(live_(), 3);

    char axisSet[QSX::kAxisSetTextSize] = {};
    ASSERT_TRUE(QSX::OverrideAxisSet(7, nullptr, s.get(), axisSet));
    EXPECT_STREQ(axisSet, "XZC2");
  }
  // The three SimState objects ended with the inner block, and a count above 0 would mean one kept
  // its state.
  EXPECT_EQ(live_(), 0);
}

TEST_F(QSXModuleTest, AnswersAndBuffersComeBackBounded) {
  char axisSet[QSX::kAxisSetTextSize] = "mine";
  EXPECT_TRUE(QSX::OverrideInitialAxisSet(1, nullptr, nullptr, axisSet));
  EXPECT_STREQ(axisSet, "XYZ");
  EXPECT_TRUE(QSX::OverrideInitialAxisSet(2, nullptr, nullptr, axisSet));
  EXPECT_EQ(std::strlen(axisSet), QSX::kAxisSetTextSize - 1);  // ends inside the buffer
  EXPECT_FALSE(QSX::OverrideInitialAxisSet(3, nullptr, nullptr, axisSet));

  int32_t tg = 1, wp = 5;
  // The 4 gets a no and the 3 a yes, which turns tg from 1 to 2 and wp from 5 to 1.
  EXPECT_FALSE(QSX::SetInterpNodes(4, nullptr, nullptr, tg, wp));
  EXPECT_EQ(tg, 1);  // a "no" leaves the caller's numbers
  EXPECT_TRUE(QSX::SetInterpNodes(3, nullptr, nullptr, tg, wp));
  EXPECT_EQ(tg, 2);
  EXPECT_EQ(wp, 1);

  char names[QSX::kInterpAxisNames][QSX::kInterpAxisNameSize] = {};
  int32_t count = -1;
  EXPECT_TRUE(QSX::SetInterpAxes(6, nullptr, nullptr, count, names));
  EXPECT_EQ(count, 2);
  EXPECT_STREQ(names[0], "X");
  EXPECT_STREQ(names[1], "C");
  EXPECT_TRUE(QSX::SetInterpAxes(5, nullptr, nullptr, count, names));
  // The count is full and each name fills its slot up to the terminator, the largest answer the
  // array can take.
  EXPECT_EQ(count, QSX::kInterpAxisNames);
  for (const auto& n : names) EXPECT_EQ(std::strlen(n), QSX::kInterpAxisNameSize - 1);
  // Unlike SetInterpNodes, a no here still writes the count, setting it to 0.
  EXPECT_FALSE(QSX::SetInterpAxes(1, nullptr, nullptr, count, names));
  EXPECT_EQ(count, 0);

  EXPECT_TRUE(QSX::ForceDeduceInterpAxes(8, nullptr, nullptr));
  EXPECT_FALSE(QSX::ForceDeduceInterpAxes(9, nullptr, nullptr));
  EXPECT_TRUE(QSX::MoveToParkLoc("HOME", "XZ", 2, nullptr, nullptr, nullptr));
  EXPECT_FALSE(QSX::MoveToParkLoc("HOME", nullptr, 2, nullptr, nullptr, nullptr));
  EXPECT_TRUE(QSX::MakeToolPosChangeAxisMoves(4, 1, nullptr, nullptr));
  EXPECT_FALSE(QSX::MakeToolPosChangeAxisMoves(5, 1, nullptr, nullptr));
  clear_();
  EXPECT_EQ(QSX::ShowUtilDlog(12, true), 0);
  EXPECT_EQ(QSX::CloseUtilDlog(), 0);
  EXPECT_EQ(QSX::InitForQSXReflection(0), 0);
  EXPECT_EQ(Log(), "util-inch12;close208;reflect0;");
}

// Writes the bytes to a file in gtest's temporary directory and returns its path, even if the file
// could not be opened. The length is passed explicitly, so zero bytes in the data do not end it
// early. The caller removes the file.
std::string TempModel(const char* name, const std::string& bytes) {
  const std::string path = ::testing::TempDir() + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  return path;
}

TEST_F(QSXModuleTest, ModelVersionFromTheModelFile) {
  char version[64] = "old";
  EXPECT_EQ(QSX::GetQSXModelVersion(version, sizeof version), -1);  // no model yet
  // With a module but no version to read, the text is N.A.; without a module it is empty.
  EXPECT_STREQ(version, "N.A.");

  VersionInfo info;
  info.translations.push_back({0x0409, 0x04b0});
  // The 040904b0 in the key is the translation pair above written as hex digits, so the two must
  // change together.
  info.values.push_back({"\\StringFileInfo\\040904b0\\FileVersion", "3, 1, 20, 7"});
  // The block sits between other bytes, so the version has to be found inside the file.
  const std::string versioned = TempModel("versioned.qsx", "model data " + BuildVersionInfoBlock(info) + " more");
  const std::string plain = TempModel("plain.qsx", "model data without a version");

  ASSERT_EQ(QSX::LoadModel(versioned.c_str()), 0);
  EXPECT_EQ(QSX::GetQSXModelVersion(version, sizeof version), 0);
  EXPECT_STREQ(version, "3.1.20.7");
  char small[4];
  // Four bytes hold 3.1 and the terminator, and the shortened text still counts as success.
  EXPECT_EQ(QSX::GetQSXModelVersion(small, sizeof small), 0);
  EXPECT_STREQ(small, "3.1");  // cut to the room given, still terminated

  ASSERT_EQ(QSX::LoadModel(plain.c_str()), 0);
  EXPECT_EQ(QSX::GetQSXModelVersion(version, sizeof version), -1);
  EXPECT_STREQ(version, "N.A.");
  unlink(versioned.c_str());
  unlink(plain.c_str());
}

}  // namespace
