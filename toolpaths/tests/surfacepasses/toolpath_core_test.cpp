#include "toolpaths/surfacepasses/toolpath_core.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "document/op_info.h"
#include "document/op_info_setters.h"
#include "document/op_setters.h"
#include "services/folders.h"
#include "toolpaths/solidsupport/surface_services.h"
#include "toolpaths/surfacepasses/cut_lists.h"
#include "toolpaths/tests/surfacepasses/standin_fixture.h"

namespace {

// Every field of a request but the two sides, byte for byte.
void ExpectSameApartFromSides(const VSCutRequest& sent, const VSCutRequest& got) {
  // The sides are cleared in copies, so the caller's requests stay as they are. The byte offsets
  // follow the layout of VSCutRequest: bytes 0 to 95 and 104 to 123 are compared as blocks, bytes
  // 96 to 103 are in neither, and the last three fields are compared by value. A change to the
  // struct's layout has to be carried over here.
  VSCutRequest a = sent, b = got;
  a.sideA = b.sideA = a.sideB = b.sideB = 0;
  EXPECT_EQ(std::memcmp(&a, &b, 96), 0);
  EXPECT_EQ(std::memcmp(reinterpret_cast<const char*>(&a) + 104, reinterpret_cast<const char*>(&b) + 104, 20), 0);
  EXPECT_EQ(a.floorOffset, b.floorOffset);
  EXPECT_EQ(a.secondFlag, b.secondFlag);
  EXPECT_EQ(a.secondOffset, b.secondOffset);
}

}  // namespace

using ToolpathCore = StandInModule;

TEST_F(ToolpathCore, LoadsEveryEntryInTableOrder) {
  Load(KV_TOOLPATH_CORE_DIR);
  const ToolpathCoreEntries& e = ToolpathCoreTable();
  // The table is read as a plain array of pointers. This holds as long as it has nothing but entry
  // pointers, in the same order as the name list; a swapped pair would fail the lookup by name
  // below.
  const void* const* slots = reinterpret_cast<const void* const*>(&e);
  const char* names[] = KV_TOOLPATH_CORE_ENTRY_NAMES;
  for (int i = 0; i < KV_TOOLPATH_CORE_ENTRY_COUNT; ++i) {
    EXPECT_NE(slots[i], nullptr) << names[i];
    EXPECT_EQ(slots[i], FindModuleEntry(own_, names[i])) << names[i];
  }
  EXPECT_TRUE(ToolpathCoreLoadedFlag());
}

TEST_F(ToolpathCore, AModuleWithoutTheCutEntryLoadsAndAnswersNoCuts) {
  Load(KV_TOOLPATH_CORE_NO_GET_CUTS_DIR);
  EXPECT_TRUE(ToolpathCoreLoadedFlag());
  EXPECT_EQ(ToolpathCoreTable().VS_get_cuts, nullptr);
  EXPECT_NE(ToolpathCoreTable().VS_get_cuts_bull, nullptr);
  SBiTesselEntry* t = MakeTriangleChain();
  VSCutRequest r = SampleRequest();
  // The -1 and the null pointer are start values that show whether the call wrote to its outputs.
  // With the entry missing, both must come back unchanged.
  int32_t count = -1;
  VSCut* cuts = nullptr;
  EXPECT_EQ(GetFaceCuts(r, t, true, 0, &count, &cuts), kVSNoCuts);
  EXPECT_EQ(count, -1);
  EXPECT_EQ(cuts, nullptr);
  EXPECT_TRUE(control().calls.empty());
  // The bull-nose entry is there and answers.
  EXPECT_EQ(GetFaceCuts(r, t, false, 0, &count, &cuts), 0);
  EXPECT_EQ(control().count("VS_get_cuts_bull"), 1);
  // The array was allocated inside the module, so it goes back through the module's own free
  // entry.
  ToolpathCoreTable().VS_free_cuts(cuts);
  ReleaseFaceTessellation(t);
}

TEST(ToolpathCoreStart, WithoutTheModuleTheFlagStaysFalseAndShutdownDoesNothing) {
  InstallToolpathCoreHooks();
  // The folder holds no module to load, so start-up must report failure without leaving the flag
  // set.
  SetProgramFolder(KV_TOOLPATH_CORE_MISSING_DIR);
  EXPECT_FALSE(StartToolpathCore());
  EXPECT_FALSE(ToolpathCoreLoadedFlag());
  EXPECT_FALSE(IsToolpathCoreLoaded());
  UnloadToolpathCore();  // nothing to free
  EXPECT_FALSE(ToolpathCoreLoadedFlag());
  // The document sees no module: no version text.
  EXPECT_EQ(ToolpathCoreVersion(), "");
  SetProgramFolder(nullptr);
}

TEST(ToolpathCoreStart, StartUpLoadsFromTheProgramFolderAndTheFlagAnswersThroughTheHook) {
  InstallToolpathCoreHooks();
  SetProgramFolder(KV_TOOLPATH_CORE_DIR);
  EXPECT_TRUE(StartToolpathCore());
  EXPECT_TRUE(IsToolpathCoreLoaded());
  EXPECT_EQ(ToolpathCoreVersion(), "ToolpathCore stand-in 1.0");
  // Unloading frees the library and empties the table; the flag stays as it was.
  UnloadToolpathCore();
  EXPECT_TRUE(ToolpathCoreLoadedFlag());
  const ToolpathCoreEntries& e = ToolpathCoreTable();
  const void* const* slots = reinterpret_cast<const void* const*>(&e);
  for (int i = 0; i < KV_TOOLPATH_CORE_ENTRY_COUNT; ++i) EXPECT_EQ(slots[i], nullptr) << i;
  EXPECT_EQ(ToolpathCoreVersion(), "");
  // A tessellation released afterwards calls nothing of the freed library.
  SBiTesselEntry* t = MakeTriangleChain();
  ReleaseFaceTessellation(t);
  EXPECT_EQ(t, nullptr);
  // Unloading leaves the flag true, so it is cleared by hand; otherwise later tests would start
  // with a loaded flag and an empty table.
  SetToolpathCoreLoaded(false);
  SetProgramFolder(nullptr);
}

TEST_F(ToolpathCore, TheOperationStampCarriesTheModuleVersionWhileLoaded) {
  InstallToolpathCoreHooks();
  Load(KV_TOOLPATH_CORE_DIR);
  control().version = "TC 9.87, a version text longer than its field";
  trOpInfo info{};
  info.setMachineType(0);
  info.setKind(4);
  info.set(OpInfoField<int32_t>{520}, 1);
  // The field is filled with x first, so that leftovers from an earlier, longer text would show up
  // after the stamp.
  std::memset(info.bytes + 524, 'x', 30);
  StampOpEngineVersion(info);
  // Cut to the field's 30 bytes with its zero.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(info.bytes + 524)), std::string(control().version, 0, 29));
  EXPECT_EQ(info.bytes[524 + 29], 0);
  EXPECT_EQ(info.bytes[554], 0);  // the block after the field is untouched
  // Clearing the flag is enough to empty the stamp, even though the library itself is still
  // loaded.
  SetToolpathCoreLoaded(false);
  StampOpEngineVersion(info);
  EXPECT_EQ(info.bytes[524], 0);
}

TEST_F(ToolpathCore, SideRulesOfTheFaceCutsCall) {
  Load(KV_TOOLPATH_CORE_DIR);
  struct Case {
    const char* name;
    bool ball;
    int32_t faceFlag;
    bool offsetFirst;           // hang module data with HS_OffsetSurf first
    bool moduleA, moduleB;      // its sides
    int32_t checkA, checkB;     // HS_CheckSurfSide's answer
    int32_t sideA, sideB;       // what the module is asked for
    int checkCalls;
    const char* entry;
  };
  // The face flag asks for side A without looking further, even where the module data and the
  // check both point to B. Without the flag, a ball takes the sides from the module data, or both
  // sides if there is none, and does not call the check. A bull nose calls the check once and
  // takes its answer, and where the check names neither side, both are asked for.
  const Case cases[] = {
      {"face flag, ball", true, 1, true, false, true, 0, 1, 1, 0, 0, "VS_get_cuts"},
      {"face flag, bull", false, 1, false, false, false, 0, 1, 1, 0, 0, "VS_get_cuts_bull"},
      {"ball without module data", true, 0, false, false, false, 0, 0, 1, 1, 0, "VS_get_cuts"},
      {"ball, both offset sides", true, 0, true, true, true, 0, 0, 1, 1, 0, "VS_get_cuts"},
      {"ball, second side only", true, 0, true, false, true, 1, 1, 0, 1, 0, "VS_get_cuts"},
      {"ball, first side only", true, 0, true, true, false, 0, 0, 1, 0, 0, "VS_get_cuts"},
      {"bull, check says none", false, 0, false, false, false, 0, 0, 1, 1, 1, "VS_get_cuts_bull"},
      {"bull, check says B", false, 0, false, false, false, 0, 1, 0, 1, 1, "VS_get_cuts_bull"},
      {"bull, check says A", false, 0, false, false, false, 1, 0, 1, 0, 1, "VS_get_cuts_bull"},
  };
  for (const Case& c : cases) {
    control().reset();
    control().offsetSideA = c.moduleA;
    control().offsetSideB = c.moduleB;
    control().checkSideA = c.checkA;
    control().checkSideB = c.checkB;
    control().status = 0;
    SBiTesselEntry* t = MakeTriangleChain();
    if (c.offsetFirst) {
      // This call hangs the entry with the two offset sides set above on the chain, which is where
      // the ball cases find them.
      const double n[3] = {0, 1, 0};
      char work[24];
      ToolpathCoreTable().HS_OffsetSurf(work, n, 0.25, 0, t, 1);
    }
    // HS_OffsetSurf is recorded as a call too, so the count is taken here to measure GetFaceCuts
    // alone.
    const size_t before = control().calls.size();
    VSCutRequest r = SampleRequest();
    int32_t count = -1;
    VSCut* cuts = nullptr;
    ASSERT_EQ(GetFaceCuts(r, t, c.ball, c.faceFlag, &count, &cuts), 0) << c.name;
    // The chosen sides are written back into the caller's request, which is why each case starts
    // from a fresh sample.
    EXPECT_EQ(r.sideA, c.sideA) << c.name;
    EXPECT_EQ(r.sideB, c.sideB) << c.name;
    EXPECT_EQ(control().count("HS_CheckSurfSide"), c.checkCalls) << c.name;
    ASSERT_EQ(control().calls.back().entry, c.entry) << c.name;
    const StandInCall& sent = control().calls.back();
    EXPECT_EQ(sent.tessel, t) << c.name;
    EXPECT_EQ(sent.request.sideA, c.sideA) << c.name;
    EXPECT_EQ(sent.request.sideB, c.sideB) << c.name;
    ExpectSameApartFromSides(SampleRequest(), sent.request);
    EXPECT_EQ(control().calls.size(), before + size_t(c.checkCalls) + 1) << c.name;
    ToolpathCoreTable().VS_free_cuts(cuts);
    ReleaseFaceTessellation(t);
    // Releasing the chain must also have freed the entry hung on it by HS_OffsetSurf.
    EXPECT_EQ(control().liveModuleEntries, 0) << c.name;
  }
}

TEST_F(ToolpathCore, TheModuleStatusComesBackUnchangedAndNoArrayIsUsed) {
  Load(KV_TOOLPATH_CORE_DIR);
  SBiTesselEntry* t = MakeTriangleChain();
  // A positive status such as 17 counts as a failure just like the negative ones: it is passed on
  // as it is, and no cuts are returned.
  for (int16_t status : {int16_t(-5265), int16_t(-1), int16_t(17)}) {
    control().status = status;
    VSCutRequest r = SampleRequest();
    int32_t count = -1;
    VSCut* cuts = nullptr;
    EXPECT_EQ(GetFaceCuts(r, t, true, 0, &count, &cuts), status);
    EXPECT_EQ(cuts, nullptr);
  }
  EXPECT_TRUE(control().handedOut.empty());
  ReleaseFaceTessellation(t);
}

TEST_F(ToolpathCore, WithoutTheSideCheckBothSidesAreAskedAndNothingIsFreedByTheModule) {
  Load(KV_TOOLPATH_CORE_CUTS_ONLY_DIR);
  EXPECT_EQ(ToolpathCoreTable().HS_CheckSurfSide, nullptr);
  EXPECT_EQ(ToolpathCoreTable().VS_free_cuts, nullptr);
  EXPECT_EQ(ToolpathCoreTable().HS_FreeOffsetSurf, nullptr);
  SBiTesselEntry* t = MakeTriangleChain();
  VSCutRequest r = SampleRequest();
  int32_t count = -1;
  VSCut* cuts = nullptr;
  // A bull nose would normally ask HS_CheckSurfSide. Without that entry the call still succeeds
  // and falls back to both sides.
  ASSERT_EQ(GetFaceCuts(r, t, false, 0, &count, &cuts), 0);
  EXPECT_EQ(r.sideA, 1);
  EXPECT_EQ(r.sideB, 1);
  std::free(cuts);  // the stand-in's array: the host has no way to hand it back
  // The chain belongs to the host, so it is freed and the pointer set to null even when the module
  // has no free entries.
  ReleaseFaceTessellation(t);
  EXPECT_EQ(t, nullptr);
  EXPECT_EQ(control().count("HS_FreeTubesFromTessel"), 0);
  EXPECT_EQ(ToolpathCoreVersion(), "");
}

TEST_F(ToolpathCore, ReleaseFreesTubesThenOffsetSurfacesThenTheChain) {
  Load(KV_TOOLPATH_CORE_DIR);
  SBiTesselEntry* t = MakeTriangleChain();
  const double n[3] = {0, 1, 0};
  char work[24];
  ToolpathCoreTable().HS_OffsetSurf(work, n, 0.25, 0, t, 1);
  ASSERT_EQ(control().liveModuleEntries, 1);
  ASSERT_NE(BiFindTesselEntry(t, kBiEntryModuleData), nullptr);
  // The record is emptied so that the two calls expected below are those of the release alone.
  control().calls.clear();
  // The release sets t to null, so the address is kept for comparison; it must not be dereferenced
  // afterwards.
  SBiTesselEntry* before = t;
  ReleaseFaceTessellation(t);
  EXPECT_EQ(t, nullptr);
  ASSERT_EQ(control().calls.size(), 2u);
  EXPECT_EQ(control().calls[0].entry, "HS_FreeTubesFromTessel");
  EXPECT_EQ(control().calls[1].entry, "HS_FreeOffsetSurf");
  EXPECT_EQ(control().calls[0].tessel, before);
  EXPECT_EQ(control().liveModuleEntries, 0);
  // A null tessellation calls nothing.
  ReleaseFaceTessellation(t);
  EXPECT_EQ(control().calls.size(), 2u);
}

TEST_F(ToolpathCore, EveryArrayOfABatchIsTakenInAndFreedOnce) {
  Load(KV_TOOLPATH_CORE_DIR);
  ASSERT_EQ(InitCutBuffers(), 0);
  // Three planes of a batch over a sphere of radius 2 at the origin, cutter radius 0.5.
  for (int j = 0; j < 3; ++j) {
    StandInPlane p;
    p.sphere = true;
    p.radius = 2;
    p.chords = 6;
    control().planes.push_back(p);
  }
  const double spacing = 0.75;
  VSCutRequest r = SampleRequest();
  // The first plane is at y = -0.75, and with the constant spacing of 0.75 the batch covers y =
  // -0.75, 0 and 0.75.
  r.planePoint[0] = 0, r.planePoint[1] = -0.75;
  r.planeNormal[0] = 0, r.planeNormal[1] = 1;
  r.cutterRadius = 0.5;
  r.curveFlag = 0;
  r.planeCount = 3;
  r.constantSpacing = 1;
  // With constantSpacing set, one value serves all three planes, so the module must read a single
  // number here. The request holds just the pointer, so spacing has to live as long as r is used.
  r.spacings = &spacing;
  VSCutList lists[3];
  const double d[3] = {1, 0, 0};
  for (VSCutList& l : lists) OpenCutList(&l, r.planePoint, d, 0, 0);
  VSToleranceSet tol;
  for (double& x : tol.tol) x = 0.001;
  SBiTesselEntry* t = MakeTriangleChain();
  ASSERT_EQ(IntakeFaceCuts(r, t, true, 1, 4, lists, nullptr, -1000000, nullptr, tol), 0);
  ASSERT_EQ(control().handedOut.size(), 3u);
  // Comparing the two lists shows that the same arrays came back, each once and in the order they
  // were handed out.
  EXPECT_EQ(control().freed, control().handedOut);
  const StandInCall& call = control().calls.back();
  EXPECT_EQ(call.spacings, std::vector<double>{0.75});
  for (int j = 0; j < 3; ++j) {
    ASSERT_EQ(lists[j].count, 6) << j;
    // Oracle: the section of the grown sphere (radius 2.5) by the plane y = -0.75 + 0.75 j.
    const double y = -0.75 + 0.75 * j, rho = std::sqrt(2.5 * 2.5 - y * y);
    for (int32_t i = 0; i < lists[j].count; ++i) {
      const VSCut& c = lists[j].items[i].cut;
      EXPECT_EQ(c.face, 4);
      EXPECT_LT(c.u0, c.u1);
      EXPECT_NEAR(std::hypot(c.u0, c.z0), rho, 1e-12);
      EXPECT_NEAR(std::hypot(c.u1, c.z1), rho, 1e-12);
    }
    CloseCutList(&lists[j]);
  }
  // A failed intake still hands every array back.
  control().handedOut.clear();
  control().freed.clear();
  VSCutList none[3];
  for (VSCutList& l : none) InitCutList(&l, 0, 0);  // no storage: the intake fails
  // The preset status must come back as the result. The failure is already there at the first
  // list, yet the arrays of all three planes have to be freed.
  none[0].status = -5262;
  EXPECT_EQ(IntakeFaceCuts(r, t, true, 1, 4, none, nullptr, -1000000, nullptr, tol), -5262);
  EXPECT_EQ(control().freed, control().handedOut);
  EXPECT_EQ(control().freed.size(), 3u);
  ReleaseFaceTessellation(t);
  FreeCutBuffers();
}
