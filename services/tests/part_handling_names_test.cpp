#include "services/part_handling_names.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(PartHandlingNames, LookupIsExactAndCaseSensitive) {
  struct Case {
    const char* name;
    bool found;
    int32_t kind, variant;
  };
  const Case cases[] = {
      {"LoadSpindleManual", true, 0, 0},     {"loadspindlemanual", false, 0, 0},
      {"LoadSpindleAutoBarFeed", true, 0, 5}, {"LoadSpindleBarFeed", true, 0, 2},
      {"MovePartAutoChuck", true, 2, 2},     {"MovePartRobot", true, 2, 1},
      {"PartShiftSubSpinPull", true, 7, 6},  {"MoveTool", true, 11, 0},
      {"PosSteadyRest", true, 17, 0},        {"MoveTool ", false, 0, 0},
      {"", false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = FindPartHandlingName(c.name);
    ASSERT_EQ(r.has_value(), c.found);
    if (c.found) {
      EXPECT_EQ(*r, (PartHandlingKind{c.kind, c.variant}));
    }
  }
}

TEST(PartHandlingNames, NamesAndPairsAreUnique) {
  std::set<std::string_view> names;
  std::set<std::pair<int32_t, int32_t>> pairs;
  for (const PartHandlingName& e : PartHandlingNames) {
    names.insert(e.name);
    pairs.insert({e.kind, e.variant});
  }
  EXPECT_EQ(names.size(), size_t(kPartHandlingNameCount));
  EXPECT_EQ(pairs.size(), size_t(kPartHandlingNameCount));
}

TEST(PartHandlingNames, DottedTypeNamesResolveByTheirLastPart) {
  struct Case {
    const char* typeName;
    const char* key;
  };
  const Case cases[] = {
      {"Acme.Lathe.LoadSpindleRobot", "LoadSpindleRobot"},
      {"LoadSpindleRobot", "LoadSpindleRobot"},
      {"Acme.LoadSpindleRobot.", "Acme.LoadSpindleRobot."},
      {".CatcherIn", "CatcherIn"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(PartHandlingKeyOf(c.typeName), c.key) << c.typeName;
  EXPECT_EQ(FindPartHandlingName(PartHandlingKeyOf("Acme.Lathe.LoadSpindleRobot")),
            (PartHandlingKind{0, 4}));
  EXPECT_FALSE(FindPartHandlingName(PartHandlingKeyOf("Acme.LoadSpindleRobot.")).has_value());
}
