// A part's stored attributes ('atdf', 'atrb') through the part flows: kept as they are when
// they cannot be taken into the store.
#include "document/tests/partio/partio_fixture.h"
#include "geometry/attr_lists.h"
#include "geometry/coord_systems.h"
#include "geometry/le_codec.h"

#include <cstring>

namespace parttest {
namespace {

class PartAttributesTest : public PartFlowTest {
 protected:
  void TearDown() override {
    PartFlowTest::TearDown();
    FreeAttStore();
  }
  std::string Path(const std::string& name) const { return dir_ + "parts/" + name; }

  // One definition "Depth" of type 2 and one list holding it (2.5).
  static std::vector<uint8_t> Atdf() {
    std::vector<uint8_t> b(4 + 36, 0);
    lecodec::PutI32(b.data(), 1);
    std::memcpy(b.data() + 4, "Depth", 5);
    lecodec::PutI32(b.data() + 36, kAttrReal);
    return b;
  }
  static std::vector<uint8_t> Atrb() {
    std::vector<uint8_t> b(4 + 4 + 4 + 8, 0);
    lecodec::PutI32(b.data(), 1);
    lecodec::PutI32(b.data() + 4, 1);
    lecodec::PutI32(b.data() + 8, 0);
    lecodec::PutF64(b.data() + 12, 2.5);
    return b;
  }
};

TEST_F(PartAttributesTest, APartWhoseDefinitionsConflictKeepsItsStoredAttributes) {
  ASSERT_TRUE(NewPart("conflict.ekvx"));
  AddRes(refnums.docRefNum, FourCC("atdf"), 0, Atdf());
  AddRes(refnums.docRefNum, FourCC("atrb"), 0, Atrb());
  // A plug-in of another version installed "Depth" as an integer: the part's attributes cannot
  // be taken in, and the store stays inactive.
  ASSERT_TRUE(InstallAttDef("Depth", kAttrInt));
  ASSERT_FALSE(LoadAttributes(Atdf().data(), Atdf().size(), Atrb().data(), Atrb().size()));
  ASSERT_FALSE(IsAttStoreActive());
  SetPartChanged(true);
  ASSERT_TRUE(SaveCurrentPart(1, true, 0));
  ASSERT_TRUE(ClosePart(true, false));

  const int16_t file = openresfile(Path("conflict.ekvx").c_str(), fsRdPerm);
  ASSERT_GT(file, 0);
  EXPECT_EQ(ResBytes(file, FourCC("atdf"), 0), Atdf());
  EXPECT_EQ(ResBytes(file, FourCC("atrb"), 0), Atrb());
  CloseResFile(file);

  // Opened while the other definition stands, the part is refused and its file stays as it was.
  const auto before = ReadBytes(Path("conflict.ekvx"));
  EXPECT_FALSE(Open("conflict.ekvx"));
  EXPECT_FALSE(rPart.open);
  EXPECT_EQ(ReadBytes(Path("conflict.ekvx")), before);

  // Without the conflict the part opens and its list is there.
  FreeAttStore();
  ASSERT_TRUE(Open("conflict.ekvx"));
  ASSERT_TRUE(IsAttStoreActive());
  double v = 0;
  EXPECT_TRUE(GetAttrReal(FindAttrDef(GetAttrSet(0), FindAttrDefKey("Depth")), &v));
  EXPECT_EQ(v, 2.5);
}

}  // namespace
}  // namespace parttest

namespace parttest {
namespace {

TEST_F(PartAttributesTest, ASavedPartKeepsOnlyTheListsItsOwnersHoldRenumbered) {
  ASSERT_TRUE(NewPart("owners.ekvx"));
  ASSERT_TRUE(IsAttStoreActive());
  ASSERT_TRUE(InstallAttDef("Depth", kAttrReal));
  const int32_t depth = FindAttrDefKey("Depth");
  const int16_t cs = NewCS(nullptr);
  ASSERT_TRUE(IsValidCS(cs));
  NewAttList();                                        // list 0: nobody's
  SetAttrReal(AddAttribute(AddCSAttList(cs), depth), 1.25);  // list 1
  ASSERT_EQ(GetCSAttrSetIndex(cs), 1);
  SetPartChanged(true);
  ASSERT_TRUE(SaveCurrentPart(1, true, 0));
  EXPECT_EQ(GetCSAttrSetIndex(cs), 0) << "renumbered in the save";
  ASSERT_TRUE(ClosePart(true, false));

  const int16_t file = openresfile(Path("owners.ekvx").c_str(), fsRdPerm);
  ASSERT_GT(file, 0);
  const std::vector<uint8_t> atrb = ResBytes(file, FourCC("atrb"), 0);
  CloseResFile(file);
  ASSERT_GE(atrb.size(), 4u);
  EXPECT_EQ(lecodec::GetI32(atrb.data()), 1) << "only the CS's list is written";

  FreeAttStore();
  ASSERT_TRUE(InstallAttDef("Depth", kAttrReal));
  ASSERT_TRUE(Open("owners.ekvx"));
  double v = 0;
  EXPECT_TRUE(GetAttrReal(FindAttrDef(GetCSAttList(cs), FindAttrDefKey("Depth")), &v));
  EXPECT_EQ(v, 1.25);
}

}  // namespace
}  // namespace parttest
