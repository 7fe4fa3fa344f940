// The engine's coordinate-system requests over the CS table of a part.
#include "geometry/coord_systems.h"
#include "geometry/tests/cs_fixture.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "toolpaths/adv3d/adv3d_host.h"
#include "toolpaths/adv3d/adv3d_protocol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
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

std::string Letters(size_t n, char first) {
  std::string s(n, ' ');
  for (size_t i = 0; i < n; ++i) s[i] = char(first + i % 26);
  return s;
}

TEST_F(Adv3DCSRequests, ListTextsReachTheEngineAs256CharacterFields) {
  // Entry 0 and an unnamed coolant take their texts from string list 532 of the language file.
  const std::string t254 = Letters(254, 'a'), t255 = Letters(255, 'A');
  std::vector<std::string> s532(10, "x");
  s532[0] = t254;  // text 1: entry 0
  s532[9] = t255;  // text 10: coolant 9 without a name
  UseResFile(langRef_);
  addresource(StrList(s532), FourCC("STR#"), 532, "");
  UseResFile(partRef_);
  CMachDef def;
  CCoolant flood{7, {}};
  std::strcpy(flood.name, "Flood");
  def.coolants() = {flood, CCoolant{9, {}}};
  SetCurrentMachineDef(def);
  Adv3DCoolantList coolants;
  Adv3DHostCallback(kAdv3DCoolants, &coolants, nullptr);
  SetCurrentMachineDef(CMachDef{});
  ASSERT_EQ(coolants.texts.size(), 3u);
  EXPECT_EQ(coolants.texts[0], t254 + std::string(2, '\0'));
  EXPECT_EQ(coolants.texts[1], "Flood" + std::string(251, '\0'));
  EXPECT_EQ(coolants.texts[2], t255 + std::string(1, '\0'));

  // A CS whose name fills the 256-character name block: its text is cut to 255 characters,
  // number prefix first.
  LoadCSList();
  const int16_t cs = NewCSFromMatrix(Rot({0, 0, 1}, 10, {0, 0, 0}), 1, Letters(256, 'a').c_str());
  SetCurOpCS(uint16_t(cs));
  char prefix[16];
  std::snprintf(prefix, sizeof prefix, "%3d: ", int(cs));
  const std::string shown = (prefix + Letters(256, 'a')).substr(0, 255);
  Adv3DCSListRecord list{2, 0, {}, {}};
  Adv3DHostCallback(kAdv3DCoordSystems, &list, nullptr);
  const auto at = std::find(list.numbers.begin(), list.numbers.end(), cs) - list.numbers.begin();
  ASSERT_LT(size_t(at), list.texts.size());
  EXPECT_EQ(list.texts[size_t(at)], shown + std::string(1, '\0'));
  for (const std::string& t : list.texts) EXPECT_EQ(t.size(), 256u);
}

}  // namespace
