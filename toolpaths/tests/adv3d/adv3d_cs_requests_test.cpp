// The engine's coordinate-system requests over the CS table of a part.
#include "geometry/coord_systems.h"
#include "geometry/tests/cs_fixture.h"
#include "toolpaths/adv3d/adv3d_host.h"
#include "toolpaths/adv3d/adv3d_protocol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {
using namespace cstest;

class Adv3DCSRequests : public CSTest {};

TEST_F(Adv3DCSRequests, ListsTheWorkPiecesCSsAndMakesAnEntryCurrent) {
  LoadCSList();
  const int16_t a = NewCSFromMatrix(Rot({0, 0, 1}, 20, {1, 2, 3}), 1, "Alpha");
  const int16_t other = NewCSFromMatrix(Rot({0, 0, 1}, 30, {0, 0, 0}), 2, "Other piece");
  const int16_t c = NewCSFromMatrix(Rot({1, 0, 0}, 90, {0, 0, 0}), 1, "Gamma");
  SetCurOpCS(uint16_t(a));

  Adv3DCSListRecord list{2, 0, {99}, {"stale"}};
  Adv3DHostCallback(kAdv3DCoordSystems, &list, nullptr);
  ASSERT_EQ(list.numbers.size(), list.texts.size());
  const auto at = [&](int16_t cs) {
    return std::find(list.numbers.begin(), list.numbers.end(), cs) - list.numbers.begin();
  };
  ASSERT_LT(size_t(at(a)), list.numbers.size());
  ASSERT_LT(size_t(at(c)), list.numbers.size());
  EXPECT_EQ(size_t(at(other)), list.numbers.size());  // another work piece's CS is not offered
  EXPECT_EQ(size_t(at(99)), list.numbers.size());     // the list starts empty
  EXPECT_LT(at(a), at(c));  // in the order of the CS table
  // The names keep their number prefix.
  EXPECT_NE(list.texts[size_t(at(a))].find(std::to_string(a) + ": Alpha"), std::string::npos);
  EXPECT_NE(list.texts[size_t(at(c))].find(std::to_string(c) + ": Gamma"), std::string::npos);

  Adv3DCSListRecord pick{1, int16_t(at(c) + 1), {}, {}};  // entries are 1-based
  Adv3DHostCallback(kAdv3DCoordSystems, &pick, nullptr);
  Adv3DCSListRecord read{0, 0, {}, {}};
  Adv3DHostCallback(kAdv3DCoordSystems, &read, nullptr);
  EXPECT_EQ(read.cs, c);
  Adv3DCSListRecord beyond{1, int16_t(list.numbers.size() + 1), {}, {}};
  Adv3DHostCallback(kAdv3DCoordSystems, &beyond, nullptr);
  Adv3DHostCallback(kAdv3DCoordSystems, &read, nullptr);
  EXPECT_EQ(read.cs, c);  // a number outside the list changes nothing
}

}  // namespace
