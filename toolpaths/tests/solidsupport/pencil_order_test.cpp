// Ordering of pencil chains written by hand into a path: which chain follows, whether it is
// reversed, the link moves between them and the records afterwards; the chain reader over a
// record; the smoothing of the written path.
#include "toolpaths/solidsupport/pencil_order.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "pathdata/elements/feature.h"
#include "pathdata/readers/reader_copy.h"
#include "pathdata/store/path_writer.h"
#include "pathdata/store/stored_path.h"
#include "platform/memory.h"
#include "toolpaths/links/retract_settings.h"
#include "toolpaths/solidsupport/pass_links.h"
#include "toolpaths/solidsupport/pencil_chains.h"
#include "toolpaths/tests/links/links_test_support.h"

namespace {

CFeature Line(TPt3d a, TPt3d b) {
  CFeature f;
  f.set_type(kFeatLine);
  f.set_start(a);
  f.set_end(b);
  return f;
}

class PencilOrder : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = GetRetractSettings();
    SetRetractMode(1);
    SetRetractHeights(5, 0);
    SetClearanceZ(10);
    SetGapTolerance(0.01);
    SetPathTolerance(0.01);
    ASSERT_TRUE(path_.open(2, -1));
    info_ = linktest::ContourInfo(10, 5, 1, 1);
  }
  void TearDown() override {
    if (chains_) DisposeHandle(chains_);
    path_.close();
    SetRetractSettings(saved_);
  }
  // A chain through the points, written as LINEs at the end of the path.
  void AddChain(const std::vector<TPt3d>& pts) {
    PencilChain c;
    c.first = path_.count();
    for (size_t i = 1; i < pts.size(); ++i) path_.append(Line(pts[i - 1], pts[i]));
    c.last = path_.count() - 1;
    ASSERT_TRUE(AddPencilChain(&chains_, n_, c));
    ++n_;
  }
  PencilChain Chain(int i) const { return PencilChains(chains_)[i]; }
  // The points a chain reader over record i gives: every start, then the last end.
  std::vector<TPt3d> Read(int i) {
    CChainReader r(&path_, Chain(i));
    std::vector<TPt3d> out;
    CFeature f;
    for (r.reset(); !r.at_end(); r.next()) {
      r.current(f);
      if (out.empty()) out.push_back(f.start());
      out.push_back(f.end());
    }
    return out;
  }
  static void ExpectPts(const std::vector<TPt3d>& got, const std::vector<TPt3d>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].x, want[i].x, 1e-12) << i;
      EXPECT_NEAR(got[i].y, want[i].y, 1e-12) << i;
      EXPECT_NEAR(got[i].z, want[i].z, 1e-12) << i;
    }
  }

  RetractSettings saved_;
  trOpInfo info_;
  CPath path_;
  Handle chains_ = nullptr;
  int32_t n_ = 0;
};

TEST_F(PencilOrder, TheNearestEndIsTakenAndItsChainReversed) {
  AddChain({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
  AddChain({{3, 6, 0}, {3, 7, 0}, {3, 8, 0}});     // starts 6 from (3, 0)
  AddChain({{10, 0, 0}, {8, 0, 0}, {4, 0, 0}});    // ends 1 from (3, 0)
  OrderPencilChains(n_, chains_, path_, info_);
  ExpectPts(Read(0), {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
  ExpectPts(Read(1), {{4, 0, 0}, {8, 0, 0}, {10, 0, 0}});
  // From (10, 0): (3, 6) lies sqrt(85) away, (3, 8) sqrt(113): taken at its start.
  ExpectPts(Read(2), {{3, 6, 0}, {3, 7, 0}, {3, 8, 0}});
  EXPECT_EQ(Chain(0).first, 0);
  EXPECT_EQ(Chain(0).last, 2);
  // (3, 0) to (4, 0) lies beyond the gap tolerance: the link is a retract between the chains.
  EXPECT_GT(Chain(1).first, 3);
  EXPECT_GT(Chain(2).first, Chain(1).last + 1);
  EXPECT_EQ(Chain(2).last, path_.count() - 1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Chain(i).used, 0);
  int rapids = 0;
  for (int32_t i = Chain(0).last + 1; i < Chain(1).first; ++i) rapids += path_.type_at(i) == kFeatRapid;
  EXPECT_GT(rapids, 0);
}

TEST_F(PencilOrder, EqualDistancesKeepTheEarlierChainAtItsStart) {
  AddChain({{-4, 0, 0}, {-2, 0, 0}, {0, 0, 0}});
  AddChain({{-3, 4, 0}, {0, 6, 0}, {3, 4, 0}});   // both ends 5 from the origin
  AddChain({{5, 0, 0}, {6, 0, 0}, {7, 0, 0}});    // starts 5 from it
  OrderPencilChains(n_, chains_, path_, info_);
  ExpectPts(Read(1), {{-3, 4, 0}, {0, 6, 0}, {3, 4, 0}});
  ExpectPts(Read(2), {{5, 0, 0}, {6, 0, 0}, {7, 0, 0}});
}

TEST_F(PencilOrder, OneChainOrAnUnreadableOneChangesNothing) {
  AddChain({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
  OrderPencilChains(n_, chains_, path_, info_);
  EXPECT_EQ(path_.count(), 2);
  EXPECT_EQ(Chain(0).last, 1);
  // A second record over a marker only: no first point, so the ordering leaves all as it was.
  AddChain({{9, 9, 0}, {8, 8, 0}});
  CFeature marker;
  MakeCToolFeature(DummyFeature, TPt3d{0, 0, 0}, marker);
  path_.append(marker);
  PencilChain bad{path_.count() - 1, path_.count() - 1, 0};
  ASSERT_TRUE(AddPencilChain(&chains_, n_, bad));
  ++n_;
  const int32_t before = path_.count();
  OrderPencilChains(n_, chains_, path_, info_);
  EXPECT_EQ(path_.count(), before);
  EXPECT_EQ(Chain(1).first, 2);
  EXPECT_EQ(Chain(2).first, 3);
}

TEST_F(PencilOrder, ChainReaderCopiesArePlainReadersOverTheRange) {
  AddChain({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
  AddChain({{5, 0, 0}, {6, 1, 0}, {7, 0, 0}});
  CChainReader r(&path_, Chain(1));
  r.reset();
  EXPECT_EQ(r.first(), 2);
  EXPECT_EQ(r.last(), 3);
  std::unique_ptr<CLoopReader> copy(r.clone());
  EXPECT_EQ(dynamic_cast<CChainReader*>(copy.get()), nullptr);
  ASSERT_NE(dynamic_cast<CPathReader*>(copy.get()), nullptr);
  int n = 0;
  CFeature f;
  for (copy->reset(); !copy->at_end(); copy->next(), ++n) EXPECT_EQ(copy->index(), 2 + n);
  EXPECT_EQ(n, 2);
  // Deleting through the base pointer runs the chain reader's own destructor.
  std::unique_ptr<CPathReader> owned(new CChainReader(&path_, Chain(0)));
  owned.reset();
}

TEST_F(PencilOrder, SmoothingMergesCollinearMoves) {
  // Four collinear steps and a turn: two LINEs afterwards, the ends kept.
  for (int i = 0; i < 4; ++i) path_.append(Line({double(i), 0, 0}, {double(i + 1), 0, 0}));
  path_.append(Line({4, 0, 0}, {4, 3, 0}));
  SmoothPathThroughBuffer(path_);
  ASSERT_EQ(path_.count(), 2);
  CFeature a, b;
  path_.get(0, a);
  path_.get(1, b);
  EXPECT_NEAR(a.start().x, 0, 1e-12);
  EXPECT_NEAR(a.end().x, 4, 1e-12);
  EXPECT_NEAR(b.end().y, 3, 1e-12);
  // An empty path stays empty.
  path_.clear();
  SmoothPathThroughBuffer(path_);
  EXPECT_EQ(path_.count(), 0);
}

TEST_F(PencilOrder, CopyingAReaderStartsWhereItStands) {
  for (int i = 0; i < 3; ++i) path_.append(Line({double(i), double(i % 2), 0}, {double(i + 1), double((i + 1) % 2), 0}));
  CPath out;
  ASSERT_TRUE(out.open(2, -1));
  {
    PathBuffer buffer(&out, PathBufParams(1, 1, 1, 0.01, 1e-5));
    CPathReader r(&path_, 0, 2);
    r.reset();
    r.next();
    CopyReaderToBuffer(r, buffer);
    EXPECT_TRUE(r.at_end());
  }
  ASSERT_EQ(out.count(), 2);
  CFeature f;
  out.get(0, f);
  EXPECT_NEAR(f.start().x, 1, 1e-12);
  out.close();
}

}  // namespace
