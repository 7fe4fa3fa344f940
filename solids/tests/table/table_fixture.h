#pragma once
// A new part open through the part document's own flows, with the test kit's modeller up and
// the solid table installed; helpers that add block solids.
#include "document/tests/partio/partio_fixture.h"
#include "geometry/plane_geom.h"
#include "pathdata/curves/modeller_units.h"
#include "solids/bi/body_interface.h"
#include "solids/bi/testkit/testkit.h"
#include "solids/table/solid_info.h"
#include "solids/table/solid_table.h"
#include "platform/os.h"

#include <string>
#include <vector>

namespace solidtest {

class SolidTableTest : public parttest::PartFlowTest {
 protected:
  void SetUp() override {
    parttest::PartFlowTest::SetUp();
    StartModeller();
    InstallSolidTable();
    SetSolidTableHooks(SolidTableHooks{});
    ASSERT_TRUE(NewPart("solids.ekvx"));
    ASSERT_TRUE(SolidTableLoaded());
  }
  void TearDown() override {
    parttest::PartFlowTest::TearDown();
    SetSolidTableHooks(SolidTableHooks{});
    if (IsModellerLoaded()) BiDatabaseClose();
    ResetModellerScale();
  }
  static void StartModeller() {
    bi::InstallTestKit();
    ASSERT_EQ(BiLibraryInit(), 0);
    ASSERT_EQ(BiDatabaseNew(), 0);
    BiErrorSilent(1);
  }
  std::string Path(const std::string& name) const { return dir_ + "parts/" + name; }

  // A block solid (corners in metres) placed in CS cs.
  static int32_t AddBlock(const char* name, int16_t cs = 1, double size = 0.0254) {
    SolidRec r;
    r.bodyId = uint64_t(BiPrimitiveBlock({0, 0, 0}, {size, 2 * size, 3 * size}));
    r.cs = cs;
    return AddSolidToList(r, name);
  }
  static std::string Name(int32_t solid) {
    char buf[256];
    return GetSolidName(solid, buf);
  }

  // The numbers of the live solids, in table order.
  static std::vector<int32_t> Live() {
    std::vector<int32_t> out;
    for (int32_t s = 1; s <= SolidCount(); ++s)
      if (IsSolidLive(s)) out.push_back(s);
    return out;
  }
  // How many message boxes told the user a file's format cannot be read here.
  static size_t NotAvailableBoxes() {
    size_t n = 0;
    for (const auto& box : OSKMessageBoxLog())
      if (box.text.find("cannot be read on this system") != std::string::npos) ++n;
    return n;
  }
};

}  // namespace solidtest
