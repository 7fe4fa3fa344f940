// The part's modeller database through the part's own flows: new, saved into the part file,
// closed, opened again; opened without the modeller or from damaged data, and saved then.
// Oracles: the solid data bytes as the part file holds them (read back with the part reader),
// volumes worked by hand, and OpenCASCADE's own validity check of reopened bodies.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "document/part_reader.h"
#include "platform/memory.h"
#include "services/log.h"
#include "services/res_access.h"
#include "solids/selection/solid_list.h"
#include "solids/table/modeller_library.h"
#include "solids/table/modeller_startup.h"
#include "solids/tests/table/table_fixture.h"

namespace solidtest {
namespace {

namespace fs = std::filesystem;
using parttest::ReadBytes;
using parttest::WriteBytes;

int gErrors = 0;

// The solid data of a part file, as the part reader finds it.
std::vector<uint8_t> SolidDataOf(const std::vector<uint8_t>& file) {
  PartImage img;
  PartReadFault fault;
  if (!ReadPartImage(file.data(), file.size(), img, fault, nullptr) || img.solidOffset == 0)
    return {};
  return std::vector<uint8_t>(file.begin() + std::ptrdiff_t(img.solidOffset),
                              file.begin() + std::ptrdiff_t(img.solidEnd));
}

class ModellerDatabaseTest : public SolidTableTest {
 protected:
  void SetUp() override {
    SolidTableTest::SetUp();
    gErrors = 0;
    BiHookErrorSet([](int) { ++gErrors; });
    BiErrorSilent(0);
  }
  void TearDown() override {
    BiHookErrorSet(nullptr);
    SolidTableTest::TearDown();
  }
  // A block and a sphere saved into "solids.ekvx", the part closed.
  void SaveBlockAndSphere(CBiId* blockOut = nullptr, CBiId* sphereOut = nullptr) {
    const int32_t b = AddBlock("block");
    SolidRec r;
    r.bodyId = uint64_t(BiPrimitiveSphere({0.1, 0, 0}, 0.02));
    r.cs = 1;
    const int32_t s = AddSolidToList(r, "sphere");
    ASSERT_EQ(b, 1);
    ASSERT_EQ(s, 2);
    if (blockOut) *blockOut = GetSolidBiId(b);
    if (sphereOut) *sphereOut = GetSolidBiId(s);
    SetPartChanged(true);
    ASSERT_TRUE(SaveCurrentPart(1, true, 0));
    ASSERT_TRUE(ClosePart(true, false));
  }
  static double Volume(CBiId body) {
    double a = 0, v = 0, ab = 0, vb = 0;
    CBiEntity(body).mass_props(1e-6, &a, &v, &ab, &vb);
    return v;
  }
};

TEST_F(ModellerDatabaseTest, SolidsSurviveSavingClosingAndOpeningThePart) {
  CBiId block, sphere;
  SaveBlockAndSphere(&block, &sphere);
  // Closed: the part's database is gone with it.
  EXPECT_FALSE(CBiBody(block).is());
  EXPECT_FALSE(SolidDataOf(ReadBytes(Path("solids.ekvx"))).empty());
  ASSERT_TRUE(Open("solids.ekvx"));
  EXPECT_EQ(LiveSolidCount(), 2);
  EXPECT_EQ(GetSolidBiId(1), block);
  EXPECT_EQ(GetSolidBiId(2), sphere);
  EXPECT_EQ(Name(2), "sphere");
  EXPECT_NEAR(Volume(block), 0.0254 * 0.0508 * 0.0762, 1e-12);
  EXPECT_NEAR(Volume(sphere), 4.0 / 3 * M_PI * 0.02 * 0.02 * 0.02, 1e-9);
  EXPECT_NE(VisibilityAttrDef(), 0u);
  EXPECT_EQ(VisibilityAttrDef(), BiAttributeDefFind("Marsk:G3:Visible"));
  EXPECT_EQ(gErrors, 0);
  // Closing and opening again: each part opens the library's database of its own.
  ASSERT_TRUE(ClosePart(true, false));
  EXPECT_EQ(VisibilityAttrDef(), 0u);
  // The last owner let go: the definition is gone from the modeller too.
  EXPECT_EQ(BiAttributeDefFind("Marsk:G3:Visible"), 0u);
  EXPECT_EQ(BiDatabaseCount(), 0);
  ASSERT_TRUE(Open("solids.ekvx"));
  EXPECT_EQ(BiDatabaseCount(), 2);
  EXPECT_TRUE(CBiBody(sphere).is());
}

TEST_F(ModellerDatabaseTest, WithoutTheModellerAPartShowsNoSolidsAndKeepsItsSolidDataByteForByte) {
  SaveBlockAndSphere();
  const std::vector<uint8_t> before = SolidDataOf(ReadBytes(Path("solids.ekvx")));
  ASSERT_FALSE(before.empty());
  BiFreeLibrary();
  ASSERT_FALSE(IsModellerLoaded());
  OSKClearMessageBoxLog();
  ASSERT_TRUE(Open("solids.ekvx"));
  EXPECT_EQ(SolidCount(), 0);
  EXPECT_EQ(OSKMessageBoxLog().size(), 1u);  // "not running": the solids are not shown
  EXPECT_EQ(gErrors, 0);                     // no modeller call was made
  EXPECT_EQ(BiError(), 0);
  EXPECT_TRUE(SolidDataKept());
  EXPECT_EQ(KeptSolidData(), before);
  // Saved again, with a change: nothing is asked and nothing is dropped.
  OSKClearMessageBoxLog();
  SetPartChanged(true);
  ASSERT_TRUE(SaveCurrentPart(1, true, 0));
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  ASSERT_TRUE(ClosePart(true, false));
  EXPECT_EQ(SolidDataOf(ReadBytes(Path("solids.ekvx"))), before);
  // And with the modeller the solids are back.
  StartModeller();
  BiErrorSilent(0);
  ASSERT_TRUE(Open("solids.ekvx"));
  EXPECT_EQ(LiveSolidCount(), 2);
  EXPECT_FALSE(SolidDataKept());
}

TEST_F(ModellerDatabaseTest, DamagedSolidDataOpensWithoutSolidsWithTheAlertAndIsSavedAsItWas) {
  SaveBlockAndSphere();
  std::vector<uint8_t> file = ReadBytes(Path("solids.ekvx"));
  PartImage img;
  PartReadFault fault;
  ASSERT_TRUE(ReadPartImage(file.data(), file.size(), img, fault, nullptr));
  // A byte in the middle of the first body: its checksum no longer holds.
  file[size_t(img.solidOffset + 60)] ^= 0x5A;
  WriteBytes(Path("solids.ekvx"), file);
  const std::vector<uint8_t> damaged = SolidDataOf(file);
  OSKClearMessageBoxLog();
  ASSERT_TRUE(Open("solids.ekvx"));
  EXPECT_EQ(SolidCount(), 0);
  EXPECT_TRUE(AnyAlertContains("No bodies in part"));
  EXPECT_EQ(BiDatabaseCount(), 0);
  // The table was loaded as without the modeller: its blocks stay as read.
  const std::vector<uint8_t> groups = ResBytes(refnums.docRefNum, FourCC("VSol"), 0);
  ASSERT_EQ(groups.size(), 44u);
  EXPECT_FALSE(ResBytes(refnums.docRefNum, FourCC("slst"), 0).empty());
  SetPartChanged(true);
  ASSERT_TRUE(SaveCurrentPart(1, true, 0));
  ASSERT_TRUE(ClosePart(true, false));
  EXPECT_EQ(SolidDataOf(ReadBytes(Path("solids.ekvx"))), damaged);
  ASSERT_TRUE(Open("solids.ekvx"));
  EXPECT_EQ(ResBytes(refnums.docRefNum, FourCC("VSol"), 0), groups);
  // A solid made in such a part cannot join the kept data: the save says so and keeps it.
  AddBlock("new");
  OSKClearMessageBoxLog();
  SetPartChanged(true);
  ASSERT_TRUE(SaveCurrentPart(1, true, 0));
  EXPECT_TRUE(AnyAlertContains("are not saved"));
  ASSERT_TRUE(ClosePart(true, false));
  EXPECT_EQ(SolidDataOf(ReadBytes(Path("solids.ekvx"))), damaged);
}

TEST_F(ModellerDatabaseTest, AFailedDatabaseWriteRefusesTheSaveAndLeavesTheOldFile) {
  SaveBlockAndSphere();
  const std::vector<uint8_t> file = ReadBytes(Path("solids.ekvx"));
  ASSERT_TRUE(Open("solids.ekvx"));
  // A body whose shape the writer cannot take: the database write fails.
  bi::SetTestKitWriteFails(true);
  OSKClearMessageBoxLog();
  SetPartChanged(true);
  EXPECT_FALSE(SaveCurrentPart(1, true, 0));
  EXPECT_TRUE(AnyAlertContains("No bodies in part"));
  EXPECT_TRUE(IsPartChanged());
  EXPECT_EQ(ReadBytes(Path("solids.ekvx")), file);
  bi::SetTestKitWriteFails(false);
}

TEST_F(ModellerDatabaseTest, WithoutTheModellerTheStepsMakeNoModellerCall) {
  ASSERT_TRUE(ClosePart(true, false));
  BiFreeLibrary();
  ASSERT_TRUE(NewPart("bare.ekvx"));
  EXPECT_EQ(VisibilityAttrDef(), 0u);
  ASSERT_TRUE(ClosePart(true, false));
  EXPECT_EQ(gErrors, 0);
  StartModeller();
}

TEST_F(ModellerDatabaseTest, LoadingAMissingModuleLeavesTheModellerUnloaded) {
  ASSERT_TRUE(ClosePart(true, false));
  BiFreeLibrary();
  BiHookErrorSet(nullptr);
  EXPECT_NE(LoadModellerLibrary((dir_ + "no_such_module.so").c_str()), 0);
  EXPECT_FALSE(IsModellerLoaded());
  UnloadModeller();  // nothing to free
  EXPECT_FALSE(IsModellerLoaded());
  StartModeller();
}

#ifdef KV_BI_MODULE
TEST_F(ModellerDatabaseTest, TheOpenCascadeModulesPartKeepsItsSolidsAndTheyPassItsCheck) {
  ASSERT_TRUE(ClosePart(true, false));
  BiFreeLibrary();
  ASSERT_EQ(LoadModellerLibrary(KV_BI_MODULE), 0);
  ASSERT_TRUE(IsModellerLoaded());
  ASSERT_TRUE(NewPart("occt.ekvx"));
  const int32_t b = AddBlock("block");
  SolidRec r;
  r.bodyId = uint64_t(BiPrimitiveSphere({0.1, 0, 0}, 0.02));
  r.cs = 1;
  const int32_t s = AddSolidToList(r, "sphere");
  const CBiId block = GetSolidBiId(b), sphere = GetSolidBiId(s);
  // Process 7's face list names three faces of the block, picked out of their order.
  std::vector<CBiId> picked;
  {
    CSolidList faces;
    faces.ClearHighlightFlag();
    for (int i : {4, 0, 2}) {
      const CBiFace f = CBiBody(block).face_n(i);
      picked.push_back(f.id());
      faces.AddWithValue(b, f.entity(), kSolidListFace, i, false);
    }
    Handle h = nullptr;
    faces.store_to(&h, kSolidListFace, true);
    AddDocResCk(h, FourCC("psol"), 7, "Process solids list");
  }
  SetPartChanged(true);
  ASSERT_TRUE(SaveCurrentPart(1, true, 0));
  ASSERT_TRUE(ClosePart(true, false));
  const std::vector<uint8_t> data = SolidDataOf(ReadBytes(Path("occt.ekvx")));
  ASSERT_FALSE(data.empty());

  ASSERT_TRUE(Open("occt.ekvx"));
  ASSERT_EQ(LiveSolidCount(), 2);
  EXPECT_EQ(GetSolidBiId(b), block);
  {
    CSolidList faces;
    faces.ClearHighlightFlag();
    faces.load_from(GetDocRes(FourCC("psol"), 7, true), kSolidListFace, false);
    ASSERT_EQ(faces.Count(kSolidListFace), 3);
    // Stored again by stamp: the same faces, by id, in the order they were picked.
    const std::vector<uint8_t> again = faces.store_to_bytes(kSolidListFace, true);
    ASSERT_EQ(again.size(), 48u);
    const int32_t values[3] = {4, 0, 2};
    for (size_t i = 0; i < 3; ++i) {
      uint64_t id;
      int32_t value;
      std::memcpy(&id, &again[i * 16 + 4], 8);
      std::memcpy(&value, &again[i * 16 + 12], 4);
      EXPECT_EQ(id, uint64_t(picked[i])) << i;
      EXPECT_EQ(value, values[i]) << i;
    }
  }
  EXPECT_EQ(CBiBody(block).check(), 0);
  EXPECT_EQ(CBiBody(sphere).check(), 0);
  EXPECT_NEAR(Volume(block), 0.0254 * 0.0508 * 0.0762, 1e-10);
  EXPECT_NEAR(Volume(sphere), 4.0 / 3 * M_PI * 0.02 * 0.02 * 0.02, 1e-9);
  ASSERT_TRUE(ClosePart(true, false));

  // Without the module the part shows none and, saved again, keeps its data byte for byte.
  BiFreeLibrary();
  ASSERT_TRUE(Open("occt.ekvx"));
  EXPECT_EQ(SolidCount(), 0);
  SetPartChanged(true);
  ASSERT_TRUE(SaveCurrentPart(1, true, 0));
  ASSERT_TRUE(ClosePart(true, false));
  EXPECT_EQ(SolidDataOf(ReadBytes(Path("occt.ekvx"))), data);
  StartModeller();
}
#endif

}  // namespace
}  // namespace solidtest

// A program that ends while it still holds the visibility mark ends cleanly: the mark is not let
// go while the modeller's own statics are being destroyed.
TEST(VisibilityMarkAtExit, AProgramEndingWhileHoldingTheMarkExitsCleanly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        if (CreateVisibilityAttrDef() == 0) std::_Exit(3);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}
