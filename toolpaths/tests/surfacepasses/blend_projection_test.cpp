// The pieces of the blend-face projection over hand-made paths: the groups a pass path splits
// into (markers at the start, inside, doubled, none), the retract link's moves and heights for
// each approach rule, worked out by hand, and the bridge test on continuous, gapped, rapid and
// off-target bridges.
#include "toolpaths/surfacepasses/blend_projection.h"

#include <gtest/gtest.h>

#include <string>

#include "document/op_info.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"

namespace {

class BlendProjection : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPathTables();
    ASSERT_TRUE(path_.open(2, -1));
    ASSERT_TRUE(out_.open(2, -1));
  }
  void TearDown() override {
    path_.close();
    out_.close();
    ResetPathTables();
  }
  // M a OneSurfsStartCT marker, L a line whose start x is its position in the string.
  void Fill(CPath& p, const std::string& s) {
    p.clear();
    for (size_t i = 0; i < s.size(); ++i) {
      CFeature f;
      if (s[i] == 'M') {
        MakeCToolFeature(OneSurfsStartCT, TPt3d{0, 0, 0}, f);
      } else {
        f.set_type(kFeatLine);
        f.set_start({double(i), 0, 0});
        f.set_end({double(i) + 1, 0, 0});
      }
      p.append(f);
    }
  }
  // The features of a path as M and L with the lines' positions: "M L1 L2".
  static std::string Read(CPath& p) {
    std::string out;
    for (int32_t i = 0; i < p.count(); ++i) {
      CFeature f;
      p.get(i, f);
      if (!out.empty()) out += ' ';
      out += f.type == kFeatCTool ? std::string("M") : "L" + std::to_string(int(f.start().x));
    }
    return out;
  }
  CPath path_, out_;
};

TEST_F(BlendProjection, PassPathsSplitIntoGroupsAtTheirMarkers) {
  struct Case {
    std::string path;
    std::vector<std::string> groups;
  } cases[] = {
      {"LLL", {"L0 L1 L2"}},                       // no marker: one group
      {"MLLMLL", {"M L1 L2", "M L4 L5"}},          // a marker at the start
      {"LLMLL", {"L0 L1", "M L3 L4"}},             // the first group before any marker
      {"MLMLML", {"M L1", "M L3", "M L5"}},
      {"MMLL", {"M M L2 L3"}},                     // a marker right after a marker takes the rest
      {"L", {}},                                   // a single feature gives no group
      {"", {}},
  };
  for (const Case& c : cases) {
    Fill(path_, c.path);
    CPassGroupReader reader(path_);
    std::vector<std::string> got;
    while (reader.Next(out_)) {
      got.push_back(Read(out_));
      out_.clear();
    }
    EXPECT_EQ(got, c.groups) << c.path;
    if (!c.path.empty()) EXPECT_EQ(reader.Position(), int32_t(c.path.size()) - 1) << c.path;
  }
}

// The link's features as "type:x,y,z" of their ends (CTOOL: the code).
std::vector<std::string> Moves(CPath& p) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < p.count(); ++i) {
    CFeature f;
    p.get(i, f);
    if (f.type == kFeatCTool) {
      out.push_back("C" + std::to_string(f.u.ctool.code));
      continue;
    }
    const TPt3d e = f.end();
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s:%g,%g,%g", f.type == kFeatRapid ? "R" : "L", e.x, e.y, e.z);
    out.push_back(buf);
  }
  return out;
}

TEST_F(BlendProjection, RetractLinksByTheirApproachRule) {
  // From (0, 0, 1) to (4, 2, -1), clearance height 10.
  struct Case {
    bool rapidIn;
    double rapidDistance;
    double approach, top;  // offsets 49 and 410: the approach distance is their difference
    std::vector<std::string> moves;
  } cases[] = {
      {false, 0, 3, 1, {"C48", "R:0,0,10", "R:4,2,10", "R:4,2,1", "C15", "L:4,2,-1", "C16", "C49"}},
      // Not positive, or not below the height to the clearance: straight into the feed.
      {false, 0, 1, 1, {"C48", "R:0,0,10", "R:4,2,10", "C15", "L:4,2,-1", "C16", "C49"}},
      {false, 0, 12, 1, {"C48", "R:0,0,10", "R:4,2,10", "C15", "L:4,2,-1", "C16", "C49"}},
      {true, 0.5, 3, 1, {"C48", "R:0,0,10", "R:4,2,10", "R:4,2,-0.5", "C15", "L:4,2,-1", "C16", "C49"}},
      {true, 0, 3, 1, {"C48", "R:0,0,10", "R:4,2,10", "C15", "L:4,2,-1", "C16", "C49"}},
  };
  for (const Case& c : cases) {
    trOpInfo info{};
    info.setMachineType(0);
    info.setKind(4);
    info.set(OpInfoField<double>{57}, 10.0);
    info.set(OpInfoField<double>{49}, c.approach);
    info.set(OpInfoField<double>{410}, c.top);
    info.set(OpInfoField<uint8_t>{421}, uint8_t(c.rapidIn ? 1 : 0));
    info.set(OpInfoField<double>{3328}, c.rapidDistance);
    out_.clear();
    AppendRetractLink({0, 0, 1}, {4, 2, -1}, info, out_);
    EXPECT_EQ(Moves(out_), c.moves) << c.rapidIn << " " << c.approach;
  }
}

CFeature Cut(TPt3d a, TPt3d b, int kind = 1) {
  CFeature f;
  f.set_type(kFeatLine);
  f.set_start(a);
  f.set_end(b);
  f.set_nibble(3, kind, true);
  return f;
}

TEST_F(BlendProjection, BridgesMustRunWholeFromEndToEnd) {
  const TPt3d from{0, 0, 0}, to{2, 0, 0};
  const double tol = 0.01;  // ends within 1e-4 in XY
  struct Case {
    std::vector<CFeature> moves;
    bool broken;
    const char* what;
  } cases[] = {
      {{Cut({0, 0, 5}, {1, 0, 4}), Cut({1, 0, 4}, {2, 0, 3})}, false, "whole, heights free"},
      {{Cut({0.00005, 0, 0}, {1, 0, 0}), Cut({1, 0, 0}, {2.00009, 0, 0})}, false, "ends within tol / 100"},
      {{Cut({0.0002, 0, 0}, {1, 0, 0}), Cut({1, 0, 0}, {2, 0, 0})}, true, "start off"},
      {{Cut({0, 0, 0}, {1, 0, 0}), Cut({1, 0, 0}, {1.9, 0, 0})}, true, "end short"},
      {{Cut({0, 0, 0}, {1, 0, 0}), Cut({1, 1e-9, 0}, {2, 0, 0})}, true, "a gap"},
      {{Cut({0, 0, 0}, {1, 0, 0}), Cut({1, 0, 0}, {2, 0, 0}, 2)}, true, "not a cut"},
      {{}, true, "no moves"},
  };
  for (const Case& c : cases) {
    CPath b;
    ASSERT_TRUE(b.open(2, -1));
    CFeature marker;
    b.append(MakeCToolFeature(StartEntryCT, TPt3d{0, 0, 0}, marker));  // no motion: passed over
    for (const CFeature& f : c.moves) b.append(f);
    EXPECT_EQ(IsBridgeBroken(b, from, to, tol), c.broken) << c.what;
    b.close();
  }
}

}  // namespace
