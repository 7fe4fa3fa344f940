// The fixed parts of the comparison run's text files and the reader of their level records.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "toolpaths/contour/comparison_files.h"
#include "toolpaths/contour/comparison_support.h"
#include "toolpaths/tests/contour/comparison_test_support.h"

using namespace comparisontest;

namespace {

TEST(ComparisonFiles, StripFileExtensionCutsOnlyAMatchingLastExtension) {
  struct Case {
    const char* name;
    const char* extension;
    const char* expected;
  } cases[] = {
      {"part.ekvx", "ekvx", "part"},
      {"PART.EKVX", "ekvx", "PART"},
      {"a.b.eKvX", "ekvx", "a.b"},        // only the last point
      {"a.ekvx.bak", "ekvx", "a.ekvx.bak"},  // the last extension is another one
      {"noextension", "ekvx", "noextension"},
      {"part.ekvxx", "ekvx", "part.ekvxx"},
      {"part.", "", "part"},
  };
  for (const Case& c : cases) {
    char buf[64];
    std::strcpy(buf, c.name);
    StripFileExtension(buf, c.extension);
    EXPECT_STREQ(buf, c.expected) << c.name;
  }
}

// Runs 3 to 7 at two levels each, as the analysis writes them.
std::string RunRecords() {
  std::ostringstream s;
  for (int run = 3; run <= 7; ++run)
    for (double z : {-1.0, -2.0})
      s << " DUZ3 RUN# " << run << " Z " << z << " nloop " << run << " nfeat " << 4 * run << " len " << 10.5 * run
        << (run == 4 ? "  NET     " : "  NO_NET  ") << "  SAME  " << '\n';
  return s.str();
}

TEST(ComparisonFiles, AResultRecordIsFoundByRunAndZ) {
  std::istringstream in(RunRecords());
  int32_t loops = -1, features = -1;
  double length = -1;
  bool net = true;
  ASSERT_TRUE(ReadDuz3ResultRecord(in, 4, -2.0, 0.25, loops, features, length, net));
  EXPECT_EQ(loops, 4);
  EXPECT_EQ(features, 16);
  EXPECT_DOUBLE_EQ(length, 42);
  EXPECT_TRUE(net);
  // Reading goes on from there: run 5's first level, without a net.
  ASSERT_TRUE(ReadDuz3ResultRecord(in, 5, -1.0, 0.25, loops, features, length, net));
  EXPECT_EQ(loops, 5);
  EXPECT_FALSE(net);
}

TEST(ComparisonFiles, ARunWithoutARecordAtZStopsAtTheNextRun) {
  std::istringstream in(RunRecords());
  int32_t loops = -1, features = -1;
  double length = -1;
  bool net = true;
  EXPECT_FALSE(ReadDuz3ResultRecord(in, 5, -7.0, 0.25, loops, features, length, net));
  EXPECT_EQ(loops, -1);
  EXPECT_EQ(features, -1);
  EXPECT_EQ(length, -1);
  EXPECT_TRUE(net);
  // It stopped at run 6's first record: the rest of that record follows.
  std::string word;
  double z = 0;
  in >> word >> z;
  EXPECT_EQ(word, "Z");
  EXPECT_EQ(z, -1.0);
  // Past the end nothing is found either.
  EXPECT_FALSE(ReadDuz3ResultRecord(in, 9, -1.0, 0.25, loops, features, length, net));
}

TEST(ComparisonFiles, TheFileHeaderAndTheRunBlockHaveTheirLayout) {
  std::ostringstream s;
  WriteContourFileHeader(s, "PLATE", std::time_t(0));
  const std::string h = s.str();
  EXPECT_EQ(h.substr(0, 88), "\n" + std::string(84, '*') + "\n\n\n");
  EXPECT_EQ(h.find(" PART NAME: PLATE    "), 88u);
  ASSERT_GE(h.size(), 2u);
  EXPECT_EQ(h.substr(h.size() - 2), "\n\n");  // asctime's line break, then one more
  std::ostringstream b;
  b.setf(std::ios::fixed, std::ios::floatfield);
  b.precision(5);
  WriteContourRunBlock(b, "BULL", 2, 0.25, 0, -3, 0.5, 0.001, 3);
  EXPECT_EQ(b.str(),
            " ToolType   BULL Diameter   2.00000 Corner Rad 0.25000 Z Top\t   0.00000 Z Bottom   -3.00000"
            " Z Step     0.50000 Tolerance  0.00100\n\n **************************************************************** \n\n\n");
}

TEST(ComparisonFiles, TheParameterFileStartsWithItsThreeHeaderLines) {
  ScratchWorld world;
  world.OpenPart("Plate_param.EKVX");
  { std::ofstream(world.dir() / "Plate_param.prm") << "old content\n"; }
  WriteContourParamHeader(7);
  EXPECT_EQ(Lines(world.dir() / "Plate_param.prm"),
            (std::vector<std::string>{"OPERATION 7", "OLD ZRECALC OFF", "TESTS:"}));
  EXPECT_EQ(ContourPartName(), "PLATE_PARAM");
}

}  // namespace
