// The neutral height file: its lines against the layout worked out by hand, its spools, the
// failures that must leave no file behind, and OpenCASCADE's IGES reader reading it back.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "document/tests/partio/partio_fixture.h"
#include "exchange/iges/neutral_writer.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty vector rather than an error, so callers see it as a
// wrong line count. Only the newline is stripped: a carriage return or trailing blank stays in the
// line and breaks an exact comparison.
std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// 72 (or 64 and the Directory pointer) columns, then the section letter and number.
std::string Col(const std::string& data, const char* tail) {
  std::string s = data;
  // Resizing cuts as well as pads, so data must stay within 72 characters or its end is silently
  // lost from the expected text. The longest header line used here has 70.
  s.resize(72, ' ');
  return s + tail;
}

class NeutralWriter : public parttest::PartFlowTest {
 protected:
  // A fatal failure here makes GoogleTest skip the test body, so no test runs without its part.
  void SetUp() override {
    parttest::PartFlowTest::SetUp();
    ASSERT_TRUE(NewPart("heights.ekvx"));
  }
};

TEST_F(NeutralWriter, TwoHeightsGiveOneLabelledLineInTheFixedLayout) {
  rPart.info.units = 1;  // inches
  const std::string path = dir_ + "heights.igs";
  ExchangeWriter w(path);
  ASSERT_TRUE(w.WriteHeights({1.0, 2.5}));
  // Two heights make one segment, (0, 0, 1) to (0, 0, 2.5). It takes two D lines and one P line,
  // whose pointer, right-aligned in columns 65 to 72, names the first of those D lines. The T line
  // repeats the last number of each section: S 1, G 2, D 2, P 1.
  const std::vector<std::string> expected = {
      Col("", "S      1"),
      Col("1H,,1H;,,,7HLumenar,12HExchange 1.0,32,8,24,8,53,,1.,1,2HIN,1,0.0139,,", "G      1"),
      Col("0.0001,100.,,,4,0;", "G      2"),
      "     110       1       0       1       0       0       0       000000000D      1",
      "     110       1       0       1       0       0       0      L0       0D      2",
      "110,0.,0.,1.,0.,0.,2.5,0,0;                                            1P      1",
      Col("S      1G      2D      2P      1", "T      1"),
  };
  EXPECT_EQ(Lines(path), expected);
  // The spools are gone once copied in.
  EXPECT_FALSE(fs::exists(dir_ + "heights.dir"));
  EXPECT_FALSE(fs::exists(dir_ + "heights.dat"));
}

TEST_F(NeutralWriter, MillimetrePartsSayMillimetresWithTheValuesUnchanged) {
  rPart.info.units = 0;
  const std::string path = dir_ + "mm.igs";
  ASSERT_TRUE(ExchangeWriter(path).WriteHeights({-12.5, 40}));
  const std::vector<std::string> lines = Lines(path);
  // Fatal, because the indexing below would run past the end of a shorter file.
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[1], Col("1H,,1H;,,,7HLumenar,12HExchange 1.0,32,8,24,8,53,,1.,2,2HMM,1,0.0139,,", "G      1"));
  EXPECT_EQ(lines[5], "110,0.,0.,-12.5,0.,0.,40.,0,0;                                         1P      1");
}

// For segment k, counted from 0, the label is Lk, the D lines are 2k+1 and 2k+2, and the P line is
// k+1. For k = 2 that gives L2, D 5 and 6, and P 3 pointing back to 5.
TEST_F(NeutralWriter, LabelsCountOnAndPointersFollowTheEntries) {
  rPart.info.units = 1;
  const std::string path = dir_ + "chain.igs";
  ASSERT_TRUE(ExchangeWriter(path).WriteHeights({0, 1, 2, 3}));
  const std::vector<std::string> lines = Lines(path);
  // Four heights make three segments: three S and G lines, two D lines and one P line for each
  // segment, and one T line, 13 in all.
  ASSERT_EQ(lines.size(), 3u + 6 + 3 + 1);
  struct Row {
    size_t line;
    std::string text;
  } rows[] = {
      {5, "     110       2       0       1       0       0       0       000000000D      3"},
      {6, "     110       1       0       1       0       0       0      L1       0D      4"},
      {8, "     110       1       0       1       0       0       0      L2       0D      6"},
      {9, "110,0.,0.,0.,0.,0.,1.,0,0;                                             1P      1"},
      {10, "110,0.,0.,1.,0.,0.,2.,0,0;                                             3P      2"},
      {11, "110,0.,0.,2.,0.,0.,3.,0,0;                                             5P      3"},
      {12, Col("S      1G      2D      6P      3", "T      1")},
  };
  for (const Row& r : rows) EXPECT_EQ(lines[r.line], r.text) << r.line;
}

TEST_F(NeutralWriter, SpoolNamesFollowTheBase) {
  // The match on ".igs" is case-sensitive, so "/a/h.IGS" keeps its ending and has the spool's
  // suffix appended.
  struct Case {
    const char* name;
    const char* dir;
    const char* dat;
  } cases[] = {
      {"/a/h.igs", "/a/h.dir", "/a/h.dat"},
      {"/a/heights", "/a/heights.dir", "/a/heights.dat"},
      {"/a/h.igs.igs", "/a/h.dir", "/a/h.dat"},  // up to the first ".igs"
      {"/a/h.IGS", "/a/h.IGS.dir", "/a/h.IGS.dat"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExchangeWriter::DirSpoolName(c.name), c.dir) << c.name;
    EXPECT_EQ(ExchangeWriter::DatSpoolName(c.name), c.dat) << c.name;
  }
  // And on disk: a name without ".igs" writes its spools by appending, then removes them.
  rPart.info.units = 1;
  const std::string path = dir_ + "plain";
  ASSERT_TRUE(ExchangeWriter(path).WriteHeights({0, 1}));
  EXPECT_EQ(Lines(path).size(), 7u);
  EXPECT_FALSE(fs::exists(path + ".dir"));
  EXPECT_FALSE(fs::exists(path + ".dat"));
}

// Any file that does not open, or too few heights: false, and nothing of this call is left.
TEST_F(NeutralWriter, FailuresLeaveNoFileBehind) {
  rPart.info.units = 1;
  const std::string path = dir_ + "f.igs";
  struct Case {
    const char* what;
    // Opening a folder for writing fails whatever rights the user has, so the case also works when
    // the tests run as root.
    const char* blocked;  // a folder standing where that file would go
    std::vector<double> heights;
  } cases[] = {
      {"directory spool", "f.dir", {0, 1}},
      {"parameter spool", "f.dat", {0, 1}},
      {"main file", "f.igs", {0, 1}},
      {"one height", nullptr, {3}},
      {"no height", nullptr, {}},
  };
  for (const Case& c : cases) {
    // The folder left by the previous case would block this one too, so all three names are
    // cleared first; names that do not exist are no error.
    for (const char* n : {"f.igs", "f.dir", "f.dat"}) fs::remove_all(dir_ + n);
    if (c.blocked) fs::create_directory(dir_ + c.blocked);
    EXPECT_FALSE(ExchangeWriter(path).WriteHeights(c.heights)) << c.what;
    for (const char* n : {"f.igs", "f.dir", "f.dat"}) {
      // The null test must come first, as a string cannot be compared with a null pointer. The
      // blocking folder itself must survive: a writer that cleaned up a path it had not opened
      // could delete the empty folder.
      const bool folder = c.blocked && std::string(n) == c.blocked;
      EXPECT_EQ(fs::exists(dir_ + n), folder) << c.what << ": " << n;
    }
  }
  // A main path in a folder that is not there at all.
  EXPECT_FALSE(ExchangeWriter(dir_ + "missing/f.igs").WriteHeights({0, 1}));
}

// Both calls share the main file and both spool names, so they must not overlap. They write equal
// heights, which makes the expected file the same whichever finishes last.
TEST_F(NeutralWriter, OneWriterUsedFromTwoThreadsWritesWholeFiles) {
  rPart.info.units = 1;
  const std::string path = dir_ + "shared.igs";
  ExchangeWriter w(path);
  bool a = false, b = false;
  std::thread t1([&] { a = w.WriteHeights({0, 1, 2}); });
  std::thread t2([&] { b = w.WriteHeights({0, 1, 2}); });
  // Both joins must come before the results and the file are read.
  t1.join();
  t2.join();
  EXPECT_TRUE(a);
  EXPECT_TRUE(b);
  EXPECT_EQ(Lines(path).size(), 3u + 4 + 2 + 1);
}

#if defined(KV_IGES_CHECK)
TEST_F(NeutralWriter, OpenCascadeReadsFourLinesAlongZ) {
  rPart.info.units = 1;
  const std::string path = dir_ + "five.igs";
  const std::vector<double> h = {0.5, 1.25, 2, 3.75, 10};
  ASSERT_TRUE(ExchangeWriter(path).WriteHeights(h));
  // popen captures standard output only, so the error stream is merged into it. The heights are
  // compared below without conversion, hence the inch argument.
  const std::string cmd = std::string(KV_IGES_CHECK) + " '" + path + "' INCH 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  // Starting at -1 keeps a checker that never ran or printed no totals from passing as a clean
  // load.
  int load = -1, fails = -1;
  std::vector<std::vector<double>> lines;
  int others = 0;
  std::vector<std::string> failTexts;
  char buf[1024];
  while (std::fgets(buf, sizeof buf, p)) {
    std::istringstream in(buf);
    std::string what, kind;
    in >> what;
    // Whole words are compared, so "fail", one message, stays apart from "fails", the total.
    if (what == "fail") failTexts.push_back(buf);
    if (what == "load") in >> load;
    if (what == "fails") in >> fails;
    if (what != "edge") continue;
    in >> kind;
    std::vector<double> v;
    // Extraction stops at the end of the line or at the first word that is not a number; the size
    // check below catches a short edge.
    for (double x; in >> x;) v.push_back(x);
    if (kind == "line") lines.push_back(v);
    else ++others;
  }
  pclose(p);
  EXPECT_EQ(load, 0);
  // The file's date is empty, as the engine's files have it: the reader's one complaint.
  EXPECT_EQ(fails, 1);
  ASSERT_EQ(failTexts.size(), 1u);
  EXPECT_NE(failTexts[0].find("Date"), std::string::npos) << failTexts[0];
  EXPECT_EQ(others, 0);
  ASSERT_EQ(lines.size(), 4u);
  // Each edge holds x, y, z of one end and then of the other, so z sits at 2 and 5. Edges are
  // expected in the order written: k = 1 must join 1.25 and 2.
  for (size_t k = 0; k < 4; ++k) {
    ASSERT_EQ(lines[k].size(), 6u);
    EXPECT_NEAR(lines[k][0], 0, 1e-9);
    EXPECT_NEAR(lines[k][1], 0, 1e-9);
    EXPECT_NEAR(lines[k][3], 0, 1e-9);
    EXPECT_NEAR(lines[k][4], 0, 1e-9);
    // Either way round, the segment joins two neighbouring heights.
    const double lo = std::min(lines[k][2], lines[k][5]), hi = std::max(lines[k][2], lines[k][5]);
    // The lower end can be matched to h[k] only because the heights in this test ascend.
    EXPECT_NEAR(lo, h[k], 1e-9) << k;
    EXPECT_NEAR(hi, h[k + 1], 1e-9) << k;
  }
}
#endif

}  // namespace
