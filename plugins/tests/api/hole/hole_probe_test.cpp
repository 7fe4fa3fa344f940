// The test plug-in makes hole features through an import of kind 1 at the free points of the
// part, validates, groups and saves them, and lists them again, through the exported functions
// only; what it is answered equals the golden file (full depth 0.5 + 0.125 / tan 59 = 0.57511).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "geometry/entity_creation.h"
#include "platform/modules.h"
#include "plugins/tests/api/hole/hole_test_support.h"

namespace {

using namespace holetest;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class HoleProbe : public HoleApiTest {};

TEST_F(HoleProbe, ThePlugInsHolesAreMadeAndListedThroughTheExportsAlone) {
  // A system lying on work piece 1's XY system: the points' coordinates are the answers'.
  const int16_t xy = NewCSFromMatrix(trMatrix{}, 1, "Flat");
  ASSERT_GT(xy, 0);
  for (double x : {1.0, 3.0, 5.5}) {
    trPoint p{};
    p.x = x;
    p.y = 2;
    p.cs = xy;
    ASSERT_GT(CreatePoint(wg_, p, false, false), 0);
  }
  const std::string record = dir_ + "hole_answers.txt";
  setenv("KV_PLUGIN_RECORD", record.c_str(), 1);
  ModuleRef module = LoadModule(std::string(KV_TEST_PLUGIN_DIR) + "hole_probe.so");
  ASSERT_NE(module, nullptr) << LastModuleError();
  auto dispatch = ModuleEntry<int32_t (*)(int32_t)>(module, "dispatch");
  ASSERT_NE(dispatch, nullptr);
  EXPECT_EQ(dispatch(2), 0);
  // The saved block read back into empty tables is what the listing sees.
  ResetHoleTables();
  ASSERT_EQ(qv_GetHoleFeaturesFromCustomData(), 0);
  EXPECT_EQ(dispatch(3), 0);
  EXPECT_EQ(dispatch(99), -1);
  FreeModule(module);
  unsetenv("KV_PLUGIN_RECORD");
  EXPECT_EQ(ReadAll(record), ReadAll(KV_HOLE_PROBE_GOLDEN));
}

}  // namespace
