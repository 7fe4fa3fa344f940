// The text listings of a path, compared line by line with texts worked out by hand, and the
// position list the outside toolpath test reads.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "exchange/listings/toolpath_listings.h"
#include "pathdata/elements/feature.h"
#include "pathdata/tests/readers_test_support.h"

namespace {

using readtest::Arc;
using readtest::Control;
using readtest::Line;
using readtest::Move;

// A file that cannot be opened gives an empty vector, the same as an empty file. The newline that
// ends the last line adds no extra entry.
std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// Formats expected text with printf itself, so the expected numbers round just as printed ones do.
// Both values are always passed; a format with one conversion ignores the second. Text past 255
// characters is cut.
std::string F(const char* fmt, double a, double b = 0) {
  char text[256];
  std::snprintf(text, sizeof text, fmt, a, b);
  return text;
}

class Listings : public readtest::PathFixture {
 protected:
  std::string File(const char* name) const { return dir_ + "/" + name; }
};

TEST_F(Listings, ARapidAndTwoLinesCountThreeTwoCuttingAndOneRetract) {
  // The two lines measure 3 and 4, giving the length of 7. The rapid's own drop of 4, from z 5 to
  // z 1, stays out of that sum.
  Add({Move(kFeatRapid, {0, 0, 5}, {0, 0, 1}), Line({0, 0, 1}, {3, 0, 1}), Line({3, 0, 1}, {3, 4, 1})});
  const PathListingCounts c = CountPathListing(path_, 0, path_.count());
  EXPECT_EQ(c.total, 3);
  EXPECT_EQ(c.cutting, 2);
  EXPECT_EQ(c.retracts, 1);
  EXPECT_DOUBLE_EQ(c.length, 7);
  // Counting starts where asked: without the rapid there is no retract.
  const PathListingCounts tail = CountPathListing(path_, 1, path_.count());
  EXPECT_EQ(tail.total, 2);
  EXPECT_EQ(tail.retracts, 0);
}

TEST_F(Listings, TheShortListingNamesEveryElement) {
  // The line drops 5 and the arc runs clockwise from (1, 2, 0) to (0, 3, 0), which gives the
  // length 5 + 1.5 pi. Control code 99 has no name to print, so its entry has an empty name and a
  // second line with the raw number.
  Add({Move(kFeatRapid, {0, 0, 5}, {1, 2, 5}), Line({1, 2, 5}, {1, 2, 0}), Arc({0, 2, 0}, 1, 0, 90, 0),
       Control(EndJump), Control(99), Move(kFeatPoint, {7, 8, 9}, {7, 8, 9})});
  const std::string file = File("short.txt");
  WritePathListing(path_, 0, path_.count(), file);
  const std::vector<std::string> want = {
      "start index = 0",
      "TOTAL number of features = 6",
      "number of CUTTING features = 3",
      "number of RETRACTS = 1",
      F("length of all the cutting features = %lf", 5 + 1.5 * M_PI),  // the clockwise arc sweeps 270 degrees
      "",
      "\t\tidx=0, RAPID: 0.00000, 0.00000, 5.00000;   1.00000, 2.00000, 5.00000",
      "\t\tidx=1, LINE: 1.00000, 2.00000, 5.00000;   1.00000, 2.00000, 0.00000",
      "\t\tidx=2, CIRCLE:",
      "\t\t\tstart = 1.00000,   2.00000,   0.00000",
      "\t\t\tend = 0.00000,   3.00000,   0.00000",
      "\t\t\tcp, rad, dir = 0.00000,   2.00000,   0.00000;   1.00000",
      "\t\t\tcp = 0.00000,   2.00000,   0.00000;   rad = 1.00000;   CW",
      "\t\tidx=3, CTOOL = EndJump",
      "\t\tidx=4, CTOOL = ",
      "\t\t\teCToolType = 99",
      "\t\tidx=5, POINT: 7.00000, 8.00000, 9.00000",
  };
  // Comparing whole vectors also catches missing or extra lines.
  EXPECT_EQ(Lines(file), want);
}

TEST_F(Listings, AFullCircleInTheLongListingHasTheFixedAngleAndASlopeFromTwoPi) {
  CFeature helix = Arc({0, 0, 0}, 2, 0, 360, 1);
  // Only z changes: x and y still match the start, so the arc remains a full turn while gaining a
  // rise.
  helix.set_end({2, 0, 0.5});  // one turn rising 0.5
  helix.u.std_feat.ref = MakeGeoRef(7, kGeoLine);
  CFeature quarter = Arc({0, 0, 0}, 2, 0, 90, 1);
  quarter.u.std_feat.ref = kNoGeoRef;
  Add({helix, quarter});
  const std::string file = File("long.txt");
  WritePathListingLong(path_, 0, path_.count(), file);
  const std::vector<std::string> lines = Lines(file);
  // Seven heading lines, ten for the helix and eight for the quarter arc, which lacks the slope
  // and reference lines. The check must stop the test on failure, because the indexing and the
  // iterator offset below rely on this size.
  ASSERT_EQ(lines.size(), 7u + 10 + 8);
  EXPECT_EQ(lines[4], "");  // the long form's own empty line after the counts
  // Rise over the unrolled circumference: 0.5 / (2 pi * 2) is about 0.0398, so the slope is about
  // 0.0398 rad or 2.28 degrees.
  const double slope = std::atan(0.5 / (6.28318530718 * 2));
  // The head holds both the label and the conversion for x; y and z are appended in the same
  // width.
  auto xyz = [](const char* head, double x, double y, double z) {
    return F(head, x) + F("%20.10lf,   ", y) + F("%20.10lf", z);
  };
  const std::vector<std::string> want = {
      "\t\tidx=0,   type = eCircle,   offset type = eValid",
      "\t\t\teCornerType = eExternal,   bCorner = FALSE",
      xyz("\t\t\tstart = %20.10lf,   ", 2, 0, 0),
      xyz("\t\t\tend = %20.10lf,   ", 2, 0, 0.5),
      F("\t\t\trad = %20.10lf", 2),
      "\t\t\tangle = 0.0 or 6.28318530718 in rad.,   360.0 in degrees",
      F("\t\t\thelical slope = %20.10lf in rad.,   %20.10lf in degrees", slope, slope * 180 / M_PI),
      xyz("\t\t\tcp = %20.10lf,   ", 0, 0, 0),
      "\t\t\tdir = eCCW",
      "\t\t\tft_ref.eFeatType = eLine, 7",
      // The quarter arc: its angle from the sweep, no slope, no reference line.
      "\t\tidx=1,   type = eCircle,   offset type = eValid",
      "\t\t\teCornerType = eExternal,   bCorner = FALSE",
      xyz("\t\t\tstart = %20.10lf,   ", 2, 0, 0),
      xyz("\t\t\tend = %20.10lf,   ", 2 * std::cos(M_PI / 2), 2, 0),
      F("\t\t\trad = %20.10lf", 2),
      F("\t\t\tangle = %20.10lf in rad.,   %20.10lf in degrees", M_PI / 2, 90),
      xyz("\t\t\tcp = %20.10lf,   ", 0, 0, 0),
      "\t\t\tdir = eCCW",
  };
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 7, lines.end()), want);
}

TEST_F(Listings, AnEmptyNameWritesTheDefaultFile) {
  Add({Line({0, 0, 0}, {1, 0, 0})});
  char saved[4096];
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  // The default name has no folder, so the working directory decides where the file lands.
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  WritePathListing(path_, 0, path_.count(), "");
  const std::vector<std::string> shortForm = Lines(File("ToolPath$DBG.txt"));
  // This writes to the same default name, so the short listing had to be read first. The exact
  // match below also shows that the old text is replaced, not appended to.
  EXPECT_EQ(WritePathXYZ(path_, 0, path_.count(), "", 1), 0);
  const std::vector<std::string> xyz = Lines(File("ToolPath$DBG.txt"));
  // The working directory belongs to the whole process, so it is restored before any check that
  // could end the test early.
  ASSERT_EQ(chdir(saved), 0);
  ASSERT_FALSE(shortForm.empty());
  EXPECT_EQ(shortForm[0], "start index = 0");
  EXPECT_EQ(xyz, (std::vector<std::string>{"X0.000000Y0.000000Z0.000000", "X1.000000Y0.000000Z0.000000"}));
}

TEST_F(Listings, ThePositionListStartsAtTheFirstMoveAndKeepsOnlyLinesAndRapids) {
  // The control adds no position. The rapid gives its start and end, and each line gives only its
  // end. The arc is skipped, so its end (5, 3, 1) never appears and the list goes from (4, 2, 1)
  // straight to (5, 3, 0.5).
  Add({Control(EndJump), Move(kFeatRapid, {1, 2, 10}, {1, 2, 1}), Line({1, 2, 1}, {4, 2, 1}),
       Arc({4, 3, 1}, 1, 270, 0, 1), Line({5, 3, 1}, {5, 3, 0.5})});
  const std::string file = File("points.txt");
  // The last argument multiplies every coordinate: x 4 becomes 101.6 and z 0.5 becomes 12.7.
  ASSERT_EQ(WritePathXYZ(path_, 0, path_.count(), file, 25.4), 0);
  EXPECT_EQ(Lines(file), (std::vector<std::string>{"X25.400000Y50.800000Z254.000000", "X25.400000Y50.800000Z25.400000",
                                                   "X101.600000Y50.800000Z25.400000",
                                                   "X127.000000Y76.200000Z12.700000"}));
  // A file that cannot be made.
  EXPECT_EQ(WritePathXYZ(path_, 0, path_.count(), dir_ + "/missing/points.txt", 1), -1);
  // The same file was written successfully above, so this failure comes from the first argument,
  // 0, and not from opening the file.
  EXPECT_EQ(WriteToolpathXYZ(0, file, 1), -1);
}

}  // namespace
