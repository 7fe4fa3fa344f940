/*
 * Exercises the host side of the engine bridge: loading the module, answering its requests,
 * writing the stream files and keeping the manager registry. In a full run SendAdv3DCommand enters
 * the scripted engine, which replays its steps into Adv3DHostCallback; the run record passed along
 * leads to the operation's managers, and these write the files that are then compared with bytes
 * built by hand. Other tests call the callback or the registry directly, without an engine.
 * Module, registration and registry are process-wide state, so the fixture resets them around its
 * tests.
 */
#include "toolpaths/adv3d/adv3d_host.h"
#include "toolpaths/adv3d/adv3d_module.h"
#include "toolpaths/tests/adv3d/module/adv3d_script.h"
#include "toolpaths/tests/adv3d/module/adv3d_script_client.h"

#include <gtest/gtest.h>

#include "tools/material/material_callbacks.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>

namespace fs = std::filesystem;

namespace {

// The scripted engine's own entries, reached through a handle of the test's own.
using ScriptEngine = adv3dscript::ScriptedEngine;

// A private user folder, so the cache folder is the test's own.
class Adv3DBridge : public ::testing::Test {
 protected:
  // The folder name joins process id and test name, so test processes running side by side do not
  // share a cache. The state is reset here as well as in TearDown because plain TEST cases and
  // earlier fixtures run in the same process.
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("adv3d_" + std::to_string(getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
    // Must be set before a test makes the bridge write a file: the cache is looked for below this
    // folder, as korvanex/FileCache.
    setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
    UnloadAdv3DModule();
    ClearAdv3DRegistry();
    // A registration left by an earlier test would make the checks that none was received fail.
    ForgetAdv3DRegistration();
  }
  void TearDown() override {
    UnloadAdv3DModule();
    ClearAdv3DRegistry();
    // ClearAdv3DRegistry leaves output boundary managers in place, so those of the two fixture
    // operations are taken out by hand. The loop ends once both numbers answer null; 13 is tried
    // only when 12 has nothing left.
    while (TakeOutputBoundaryMgr(12) || TakeOutputBoundaryMgr(13)) {
    }
    fs::remove_all(root_);
  }
  fs::path root_;
};

// A file that cannot be opened reads as an empty string, so a missing stream shows up as a failed
// comparison and not as an exception.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The expected stream bytes, put together here from the records: a 32-bit code, then the
// record's bytes as they lie in memory.
struct Bytes {
  std::string s;
  // The code takes four bytes and the record sizeof(T), padding included. With a null record only
  // the code is added, as for the end of a toolpath.
  template <typename T>
  Bytes& rec(int32_t code, const T* record) {
    s.append(reinterpret_cast<const char*>(&code), 4);
    if (record) s.append(reinterpret_cast<const char*>(record), sizeof(T));
    return *this;
  }
  // The type char only satisfies the template; with a null record its size is not used.
  Bytes& code(int32_t c) { return rec<char>(c, nullptr); }
};

}  // namespace

// ---- Loading --------------------------------------------------------------------------------

TEST_F(Adv3DBridge, WithoutModuleOrEntryNothingIsLoadedOrSent) {
  struct Case {
    const char* what;
    std::string folder;
  };
  const Case cases[] = {
      {"no module", (root_ / "empty/").string()},
      {"module without its entry", KV_ADV3D_ENGINE_NO_ENTRY_DIR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::create_directories(root_ / "empty");
    // The answer 0 does not tell failure from success, since a good load also passes on a start
    // command's 0. The state queries below are what decide.
    EXPECT_EQ(LoadAdv3DModuleIn(c.folder), 0);
    EXPECT_FALSE(IsAdv3DModuleLoaded());
    EXPECT_FALSE(HasAdv3DEntry());
    EXPECT_EQ(SendAdv3DCommand(kAdv3DDialogOpen, nullptr, nullptr), 0);
    EXPECT_FALSE(Adv3DRegistrationReceived(nullptr));
    UnloadAdv3DModule();
  }
}

TEST_F(Adv3DBridge, StartUpRegistersAndIsLoadedWhateverCommandZeroAnswers) {
  // The test's own handle lets the script be set before the bridge loads the module, and lets the
  // command count be read after the bridge has unloaded it.
  ScriptEngine engine(KV_ADV3D_ENGINE_DIR);
  ASSERT_NE(engine.handle, nullptr) << dlerror();
  Adv3DRegistration reg{};
  reg.bitmap = 0x1122334455667788ull;
  std::strcpy(reg.name, "Adv. 3D");
  std::strcpy(reg.textB, "B");
  const Adv3DScriptStep steps[] = {{kAdv3DRegister, &reg, 0, nullptr}};
  // The start command replays one step, the registration, and then answers -7. A negative answer
  // must come back from the load unchanged and still leave the module loaded.
  engine.set(kAdv3DStart, steps, 1, -7);

  EXPECT_EQ(LoadAdv3DModuleIn(KV_ADV3D_ENGINE_DIR), -7);
  EXPECT_TRUE(IsAdv3DModuleLoaded());
  // This is what the host callback gave back to the engine for the registration, not what the
  // engine answered to the host.
  EXPECT_EQ(engine.Answers(), std::vector<int32_t>{1});
  Adv3DRegistration got{};
  ASSERT_TRUE(Adv3DRegistrationReceived(&got));
  EXPECT_EQ(got.bitmap, reg.bitmap);
  EXPECT_STREQ(got.name, "Adv. 3D");
  EXPECT_STREQ(got.textB, "B");
  EXPECT_EQ(engine.commandCount(), 1);

  // A second load is no reload.
  EXPECT_EQ(LoadAdv3DModuleIn(KV_ADV3D_ENGINE_DIR), 0);
  EXPECT_EQ(engine.commandCount(), 1);

  EXPECT_EQ(SendAdv3DCommand(kAdv3DDialogOpen, nullptr, nullptr), 0);
  EXPECT_EQ(engine.commandCount(), 2);
  UnloadAdv3DModule();
  EXPECT_FALSE(IsAdv3DModuleLoaded());
  EXPECT_FALSE(HasAdv3DEntry());
  // Shutdown's later events find no entry: nothing reaches the engine.
  EXPECT_EQ(SendAdv3DCommand(kAdv3DDialog, Adv3DHostCallback, nullptr), 0);
  EXPECT_EQ(engine.commandCount(), 2);
}

// ---- File names -----------------------------------------------------------------------------

TEST(Adv3DFileNames, StreamNamesCarryProcessThreadOperationAndCounter) {
  // The parts are joined without separators: process and thread in hexadecimal, then operation and
  // counter in decimal. 0x1A2B, 0x3C, 12 and 0 give 1A2B, 3C, 12 and 0.
  EXPECT_EQ(Adv3DBoundaryStreamLeaf(0x1A2B, 0x3C, 12, 0), "~1A2B3C120.bnd");
  EXPECT_EQ(Adv3DBoundaryStreamLeaf(0x1A2B, 0x3C, 12, 1), "~1A2B3C121.bnd");
  EXPECT_EQ(Adv3DToolpathStreamLeaf(0x1A2B, 0x3C, 12), "~1A2B3C12.dat");
  // The pointer is padded to 16 hexadecimal digits, so 0xABCDEF gets ten leading zeros.
  EXPECT_EQ(Adv3DManagerFileLeaf(0xFF, reinterpret_cast<const void*>(0xABCDEF), "cnt"),
            "~FF0000000000ABCDEF.cnt");
}

TEST(Adv3DFileNames, AnsiToWStringKeepsItsLimits) {
  EXPECT_EQ(AnsiToWString(nullptr), L"");
  EXPECT_EQ(AnsiToWString("~A1.dat"), L"~A1.dat");
  // 519 characters is the longest text converted. One more gives an empty string, not a shortened
  // one.
  EXPECT_EQ(AnsiToWString(std::string(519, 'x').c_str()).size(), 519u);
  EXPECT_EQ(AnsiToWString(std::string(520, 'x').c_str()), L"");
}

// ---- Requests ---------------------------------------------------------------------------------

TEST_F(Adv3DBridge, RunRequestsWithoutRunRecordAnswerZeroAndWriteNothing) {
  Adv3DMove move{1, 2, 3, 1, {}};
  Adv3DToolpathHeader header{};
  Adv3DRunRecord noRun;  // run is null
  for (uint32_t request = 0; request < 27; ++request) {
    SCOPED_TRACE(request);
    // Request 2 gets the 128-byte header because a move record is smaller than what a toolpath
    // start takes.
    void* record = request == 2 ? static_cast<void*>(&header) : static_cast<void*>(&move);
    EXPECT_EQ(Adv3DHostCallback(request, record, nullptr), 0);
    EXPECT_EQ(Adv3DHostCallback(request, record, &noRun), 0);
  }
  // Either outcome will do: the cache folder was not created, or it was created and holds nothing.
  EXPECT_TRUE(!fs::exists(root_ / "korvanex/FileCache") ||
              fs::is_empty(root_ / "korvanex/FileCache"));
}

namespace {

// A run over two operations, 12 and 13, starting at 12. The managers are also held here by name,
// so a test can look at their streams after the run has moved on.
struct RunFixture {
  std::shared_ptr<CAdv3DToolpathMgr> tp12 = std::make_shared<CAdv3DToolpathMgr>(12);
  std::shared_ptr<CAdv3DToolpathMgr> tp13 = std::make_shared<CAdv3DToolpathMgr>(13);
  std::shared_ptr<CAdv3DOutputBoundaryMgr> ob12 = std::make_shared<CAdv3DOutputBoundaryMgr>(12);
  std::shared_ptr<CAdv3DOutputBoundaryMgr> ob13 = std::make_shared<CAdv3DOutputBoundaryMgr>(13);
  // The managers must be declared above this member: members are initialized in declaration order,
  // and the maps copy their pointers here.
  CAdv3DMach mach{{12, 13}, {}, {{12, 1}, {13, 1}}, {{12, ob12}, {13, ob13}},
                  {{12, tp12}, {13, tp13}}};
  Adv3DRunRecord run;
  RunFixture() {
    // The record points into this same object, so a RunFixture must not be copied or moved: the
    // copy's record would still refer to the first object's mach.
    run.run = &mach;
    run.ops = {12, 13};
    run.currentOp = 12;
    run.advance = 1;
  }
};

}  // namespace

// A piece count above zero means the current operation has received some of its pieces and its
// stream is still in use. A start is then answered with 0 and opens nothing, as is a start without
// a header.
TEST_F(Adv3DBridge, ToolpathStartIsRefusedWhilePiecesAreCounted) {
  RunFixture f;
  Adv3DToolpathHeader header{};
  EXPECT_EQ(Adv3DHostCallback(kAdv3DToolpathStart, nullptr, &f.run), 0);
  f.run.pieceCount = 1;
  EXPECT_EQ(Adv3DHostCallback(kAdv3DToolpathStart, &header, &f.run), 0);
  EXPECT_FALSE(f.tp12->out_.is_open());
  f.run.pieceCount = 0;
  EXPECT_EQ(Adv3DHostCallback(kAdv3DToolpathStart, &header, &f.run), 1);
  EXPECT_TRUE(f.tp12->out_.is_open());
  // The per-operation values come from the run record; an absent Z shift is 0.
  EXPECT_EQ(f.tp12->single_shortcut_, false);
  EXPECT_EQ(f.tp12->z_shift_, 0.0);
}

// Each end record raises pieceCount until it reaches the operation's expected number; then the
// stream closes, the count returns to 0 and the position advances. With two operations the
// position goes 0, 1 and back to 0, so currentOp goes 12, 13, 12.
TEST_F(Adv3DBridge, LastPieceClosesTheStreamAndAdvancesWrappingToTheFirst) {
  struct Case {
    const char* what;
    std::map<int16_t, int16_t> expected;
    int16_t pieces;  // end records that close the stream
  };
  const Case cases[] = {
      {"one piece each", {{12, 1}, {13, 1}}, 1},
      {"two pieces for the first", {{12, 2}, {13, 1}}, 2},
      // No count from the engine: the operation receives one piece.
      {"no entry", {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunFixture f;
    f.run.expectedPieces = c.expected;
    Adv3DToolpathHeader header{};
    ASSERT_EQ(Adv3DHostCallback(kAdv3DToolpathStart, &header, &f.run), 1);
    // Sends all end records but the last. With two pieces this runs once and leaves the count at 1
    // with the stream open; with one piece it does not run.
    for (int16_t i = 1; i < c.pieces; ++i) {
      EXPECT_EQ(Adv3DHostCallback(kAdv3DToolpathEnd, nullptr, &f.run), 1);
      EXPECT_TRUE(f.tp12->out_.is_open());
      EXPECT_EQ(f.run.pieceCount, i);
    }
    EXPECT_EQ(Adv3DHostCallback(kAdv3DToolpathEnd, nullptr, &f.run), 1);
    EXPECT_FALSE(f.tp12->out_.is_open());
    EXPECT_EQ(f.run.pieceCount, 0);
    EXPECT_EQ(f.run.position, 1);
    EXPECT_EQ(f.run.currentOp, 13);
    ASSERT_EQ(Adv3DHostCallback(kAdv3DToolpathStart, &header, &f.run), 1);
    EXPECT_EQ(Adv3DHostCallback(kAdv3DToolpathEnd, nullptr, &f.run), 1);
    EXPECT_FALSE(f.tp13->out_.is_open());
    EXPECT_EQ(f.run.position, 0);
    EXPECT_EQ(f.run.currentOp, 12);
  }
}

TEST_F(Adv3DBridge, CoordinateSystemEntryOutsideTheListChangesNothing) {
  Adv3DCSListRecord r{};
  // Kind 0 reads the current coordinate system into cs and kind 1 sets it. Both answer 0, so a
  // refused entry can be seen only by reading the value back.
  r.kind = 0;
  ASSERT_EQ(Adv3DHostCallback(kAdv3DCoordSystems, &r, nullptr), 0);
  const int16_t before = r.cs;
  for (const int16_t cs : {int16_t{0}, int16_t{-1}, int16_t{500}}) {
    Adv3DCSListRecord set{};
    set.kind = 1;
    set.cs = cs;
    EXPECT_EQ(Adv3DHostCallback(kAdv3DCoordSystems, &set, nullptr), 0);
    r.kind = 0;
    Adv3DHostCallback(kAdv3DCoordSystems, &r, nullptr);
    EXPECT_EQ(r.cs, before);
  }
}

TEST_F(Adv3DBridge, LaterOwnersRequestsAnswerNeutrally) {
  Adv3DCuttingDataRecord cut{0, 123.0, 4.5};
  for (int32_t kind : {0, 1, 2}) {
    cut.kind = kind;
    EXPECT_EQ(Adv3DHostCallback(kAdv3DCuttingData, &cut, nullptr), 0);
    EXPECT_EQ(cut.speed, 123.0);
    EXPECT_EQ(cut.feed, 4.5);
  }
  // A registration without a record is still answered with 1, but nothing is stored.
  EXPECT_EQ(Adv3DHostCallback(kAdv3DRegister, nullptr, nullptr), 1);
  EXPECT_FALSE(Adv3DRegistrationReceived(nullptr));
}

// Request 34 goes through the material's speeds-and-feeds conversion once one is installed.
TEST_F(Adv3DBridge, CuttingDataRequestConvertsTheSpeedThroughTheInstalledConversion) {
  // The conversion handles only value 1 and declines the rest, so the speed goes from 100 to 300
  // while the feed keeps 4.5.
  SetSpeedFeedConversion([](int32_t what, double* value, int32_t) {
    if (what != 1) return false;
    *value *= 3;  // a spindle speed from the surface speed
    return true;
  });
  Adv3DCuttingDataRecord cut{0, 100.0, 4.5};
  EXPECT_EQ(Adv3DHostCallback(kAdv3DCuttingData, &cut, nullptr), 0);
  EXPECT_EQ(cut.speed, 300.0);
  EXPECT_EQ(cut.feed, 4.5);
  // A kind the request does not know leaves the record alone: the speed stays 300 and does not
  // become 900.
  cut.kind = 7;
  EXPECT_EQ(Adv3DHostCallback(kAdv3DCuttingData, &cut, nullptr), 0);
  EXPECT_EQ(cut.speed, 300.0);
  // The conversion is process-wide and the fixture does not reset it. Left installed, it would
  // turn the 123 expected unchanged by LaterOwnersRequestsAnswerNeutrally into 369 if that test
  // ran later.
  SetSpeedFeedConversion(nullptr);
}

// ---- A whole run through the scripted engine ----------------------------------------------------

TEST_F(Adv3DBridge, GenerationRunWritesTheStreamsByteForByte) {
  for (const bool secondCounted : {true, false}) {
    SCOPED_TRACE(secondCounted ? "both counted" : "second operation without a count");
    // Both passes produce the same file names, so without a fresh cache the files of the first
    // pass could satisfy the checks of the second.
    UnloadAdv3DModule();
    fs::remove_all(root_ / "korvanex/FileCache");
    ScriptEngine engine(KV_ADV3D_ENGINE_DIR);
    ASSERT_NE(engine.handle, nullptr) << dlerror();
    ASSERT_EQ(LoadAdv3DModuleIn(KV_ADV3D_ENGINE_DIR), 0);

    Adv3DToolpathHeader h1{}, h2{};
    // One header counts up from 0 and the other down from 255, so they differ in every byte and a
    // swapped or shifted header is noticed.
    for (int i = 0; i < 128; ++i) {
      h1.bytes[i] = static_cast<uint8_t>(i);
      h2.bytes[i] = static_cast<uint8_t>(255 - i);
    }
    Adv3DMove m1{1.5, -2.25, 3, 0, {}}, m2{4, 5, 6, 7, {}}, m3{-1, -2, -3, 2, {}};
    Adv3DArc a1{0, 0, 0, 5, 0, 0, 1, 5, 0, 0, 0, 5, 0, 9, {}};
    Adv3DBoundaryPoint p1{10, 20, 30};
    Adv3DBoundaryArc b1{1, 1, 0, 2, 0, 0, -1, 3, 1, 0, 1, 3, 0};
    // The first five steps belong to operation 12 and the next three to 13; the run then wraps, so
    // the boundary goes to 12 again. The steps hold pointers to the records above, which must
    // therefore live until the command has returned.
    const Adv3DScriptStep steps[] = {
        {kAdv3DToolpathStart, &h1, 1, nullptr}, {kAdv3DLine, &m1, 1, nullptr},
        {kAdv3DLine, &m2, 1, nullptr},          {kAdv3DArc3D, &a1, 1, nullptr},
        {kAdv3DToolpathEnd, nullptr, 1, nullptr}, {kAdv3DToolpathStart, &h2, 1, nullptr},
        {kAdv3DLine, &m3, 1, nullptr},          {kAdv3DToolpathEnd, nullptr, 1, nullptr},
        {kAdv3DBoundaryStart, nullptr, 1, nullptr}, {kAdv3DBoundaryLine, &p1, 1, nullptr},
        {kAdv3DBoundaryArcReq, &b1, 1, nullptr},  {kAdv3DBoundaryEnd, nullptr, 1, nullptr},
    };
    engine.set(kAdv3DGenerate, steps, static_cast<int32_t>(std::size(steps)), 0);

    RunFixture f;
    f.run.expectedPieces = {{12, 1}};
    if (secondCounted) f.run.expectedPieces[13] = 1;
    EXPECT_EQ(SendAdv3DCommand(kAdv3DGenerate, Adv3DHostCallback, &f.run), 0);
    // Eleven requests answer 1; the last one, the boundary end, answers 0 although its stream is
    // complete.
    EXPECT_EQ(engine.Answers(),
              (std::vector<int32_t>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0}));

    const fs::path cache = root_ / "korvanex/FileCache";
    char pid[16], tid[16];
    std::snprintf(pid, sizeof pid, "%X", static_cast<unsigned>(getpid()));
    // The engine calls back on the thread that sent the command, so this thread's id is the one in
    // the file names.
    std::snprintf(tid, sizeof tid, "%X", static_cast<unsigned>(gettid()));
    const std::string stem = std::string("~") + pid + tid;
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(cache)) names.insert(e.path().filename());
    // After the wrap the boundary belongs to the first operation again.
    EXPECT_EQ(names, (std::set<std::string>{stem + "12.dat", stem + "13.dat", stem + "120.bnd"}));
    EXPECT_EQ(ReadAll(cache / (stem + "12.dat")),
              Bytes().rec(2, &h1).rec(3, &m1).rec(3, &m2).rec(4, &a1).code(7).s);
    EXPECT_EQ(ReadAll(cache / (stem + "13.dat")), Bytes().rec(2, &h2).rec(3, &m3).code(7).s);
    EXPECT_EQ(ReadAll(cache / (stem + "120.bnd")),
              Bytes().code(9).rec(10, &p1).rec(11, &b1).code(12).s);
    // Spelled out: 132 for the header with its code, 36 for each of two lines, 116 for the arc and
    // 4 for the end code, 324 bytes in all. This catches a change of record size, which the
    // comparison above would follow unnoticed.
    EXPECT_EQ(ReadAll(cache / (stem + "12.dat")).size(), 4 + 128 + 2 * 36 + 116 + 4u);
    EXPECT_FALSE(f.tp13->out_.is_open());
    EXPECT_EQ(f.ob12->file_names_.size(), 1u);
    EXPECT_EQ(f.run.currentOp, 12);
  }
}

// ---- Registry -------------------------------------------------------------------------------

TEST_F(Adv3DBridge, OneShotManagersAreTakenOnce) {
  SetInputBoundaryMgr(3, std::make_shared<CAdv3DInputBoundaryMgr>());
  EXPECT_NE(TakeInputBoundaryMgr(3), nullptr);
  EXPECT_EQ(TakeInputBoundaryMgr(3), nullptr);
}

TEST_F(Adv3DBridge, ClearKeepsCompatibleAndOutputBoundaryManagers) {
  SetGeomMgr(1, std::make_shared<CAdv3DInputGeomMgr>());
  SetInputBoundaryMgr(1, std::make_shared<CAdv3DInputBoundaryMgr>());
  SetCompatibleOpsMgr(1, std::make_shared<CAdv3DInputCompatibleOpsMgr>());
  SetOutputBoundaryMgr(1, std::make_shared<CAdv3DOutputBoundaryMgr>(1));
  SetToolpathMgr(1, std::make_shared<CAdv3DToolpathMgr>(1));
  InitOpNumberMaps({1});
  ClearAdv3DRegistry();
  EXPECT_EQ(GetInputGeomMgr(1), nullptr);
  EXPECT_EQ(TakeInputBoundaryMgr(1), nullptr);
  EXPECT_EQ(TakeToolpathMgr(1), nullptr);
  EXPECT_FALSE(Adv3DRegisteredOp(1, nullptr));
  // Taking these two also cleans up: they outlive the clear, and TearDown takes output boundary
  // managers only for 12 and 13.
  EXPECT_NE(TakeCompatibleOpsMgr(1), nullptr);
  EXPECT_NE(TakeOutputBoundaryMgr(1), nullptr);
}

// Managers stay filed under the number their operation was registered with, while op_ and the
// number maps follow the current one. After 6 becomes 7, a lookup of 7 gives 6, and the managers
// are still taken with 6.
TEST_F(Adv3DBridge, RenumberedManagersFollowTheirOperation) {
  InitOpNumberMaps({5, 6});
  auto tp = std::make_shared<CAdv3DToolpathMgr>(0);
  auto ob = std::make_shared<CAdv3DOutputBoundaryMgr>(0);
  SetToolpathMgr(6, tp);
  SetOutputBoundaryMgr(6, ob);
  // Storing a manager stamps it with the operation's number, replacing the 0 it was made with.
  EXPECT_EQ(tp->op_, 6);
  RenumberOp(9, 10);  // not in the maps: nothing changes
  EXPECT_FALSE(Adv3DRegisteredOp(10, nullptr));
  RenumberOp(6, 7);
  EXPECT_EQ(tp->op_, 7);
  EXPECT_EQ(ob->op_, 7);
  int16_t reg = 0;
  ASSERT_TRUE(Adv3DRegisteredOp(7, &reg));
  EXPECT_EQ(reg, 6);
  EXPECT_FALSE(Adv3DRegisteredOp(6, nullptr));
  EXPECT_EQ(TakeToolpathMgr(6), tp);
  // Taking the toolpath manager also removes the operation from the number maps. The output
  // boundary manager does not depend on them and can still be taken below.
  EXPECT_FALSE(Adv3DRegisteredOp(7, nullptr));
  EXPECT_TRUE(Adv3DRegisteredOp(5, nullptr));
  // Taking a toolpath manager that is not there leaves the numbering alone.
  EXPECT_EQ(TakeToolpathMgr(5), nullptr);
  EXPECT_TRUE(Adv3DRegisteredOp(5, nullptr));
  EXPECT_EQ(TakeOutputBoundaryMgr(6), ob);
}

// One thread uses keys 100 to 149 and the other 1000 to 3999, renumbered to 6000 to 8999, which
// still fits int16_t. As the keys do not overlap, any loss comes from the shared registry and not
// from one thread taking the other's entries.
TEST_F(Adv3DBridge, RegistryUnderTwoThreadsLosesNothing) {
  constexpr int kRounds = 3000;
  std::atomic<int> taken{0};
  std::thread requests([&] {
    for (int i = 0; i < kRounds; ++i) {
      const auto key = static_cast<int16_t>(100 + i % 50);
      SetInputBoundaryMgr(key, std::make_shared<CAdv3DInputBoundaryMgr>());
      GetInputGeomMgr(key);
      TakeCompatibleOpsMgr(key);
    }
  });
  std::thread renumber([&] {
    for (int i = 0; i < kRounds; ++i) {
      const auto op = static_cast<int16_t>(1000 + i);
      InitOpNumberMaps({op});
      SetToolpathMgr(op, std::make_shared<CAdv3DToolpathMgr>(0));
      SetOutputBoundaryMgr(op, std::make_shared<CAdv3DOutputBoundaryMgr>(0));
      RenumberOp(op, static_cast<int16_t>(op + 5000));
      const auto tp = TakeToolpathMgr(op);
      const auto ob = TakeOutputBoundaryMgr(op);
      // A round counts only if both managers came back and both carry the new number, so one lost
      // entry or missed renumbering leaves the total below kRounds.
      if (tp && ob && tp->op_ == op + 5000 && ob->op_ == op + 5000) ++taken;
    }
  });
  requests.join();
  renumber.join();
  EXPECT_EQ(taken.load(), kRounds);
  int left = 0;
  // Each of the 50 keys was set 60 times, every set replacing the one before, so exactly one
  // manager per key remains. Taking them also empties the registry for later tests.
  for (int k = 100; k < 150; ++k) left += TakeInputBoundaryMgr(static_cast<int16_t>(k)) != nullptr;
  EXPECT_EQ(left, 50);
}
