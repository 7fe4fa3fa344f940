/*
 * Exercises CSegReader, which cuts the elements of another loop reader into straight pieces,
 * against elements held in memory. VecReader feeds the elements in, and ReadAll drains a reader
 * from wherever it stands, so a test can read the rest of a half-read one. The tests check which
 * elements each mode cuts, what happens to an element that cannot be stepped, and that a clone
 * keeps its own position.
 */
#include "pathdata/readers/readers_seg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "pathdata/tests/readers_test_support.h"

using namespace readtest;

namespace {

// A loop reader over elements held in memory (indices from 0).
class VecReader : public CLoopReader {
 public:
  // The elements sit behind a shared pointer, so clones share the data while each has its own
  // position. Calling reset() here makes a reader over an empty vector start at its end.
  explicit VecReader(std::vector<CFeature> v) : v_(std::make_shared<std::vector<CFeature>>(std::move(v))) { reset(); }
  void reset() override {
    i_ = 0;
    end_ = v_->empty();
  }
  bool at_end() override { return end_; }
  void next() override {
    // Stepping off the last element puts the index back to 0, so only end_ tells the end from the
    // start. With two elements the index goes 0, 1, 0.
    if (++i_ >= int32_t(v_->size())) {
      i_ = 0;
      end_ = true;
    }
  }
  CFeature& current(CFeature& f) override { return f = (*v_)[size_t(i_)]; }
  int32_t index() override { return i_; }
  CLoopReader* clone() override { return new VecReader(*this); }

 private:
  std::shared_ptr<std::vector<CFeature>> v_;
  int32_t i_ = 0;
  bool end_ = false;
};

struct Read {
  int32_t index;
  CFeature f;
};
std::vector<Read> ReadAll(CLoopReader& r) {
  std::vector<Read> out;
  CFeature f;
  // There is no reset here, and the size limit stops a reader that never reaches its end.
  for (; !r.at_end() && out.size() < 10000; r.next()) out.push_back({r.index(), r.current(f)});
  return out;
}

CFeature Tagged(CFeature f, int32_t slot) {
  f.u.std_feat.ref.slot = slot;
  f.set_nibble(0, 5, false);
  return f;
}

TEST(SegReaderTest, ModeDecidesWhichElementsBecomePieces) {
  const CFeature arc = Tagged(Arc({0, 0, 0}, 10, 0, 90, 1), 7);
  const CFeature line = Tagged(Line({0, 10, 0}, {-3, 10, 0}), 8);
  struct Case {
    int mode;
    bool arc_cut;
  };
  for (const Case& c : {Case{0, false}, Case{1, false}, Case{2, true}}) {
    SCOPED_TRACE(c.mode);
    VecReader src({arc, line});
    CSegReader r(src, 0.01, c.mode);
    const auto got = ReadAll(r);
    ASSERT_GE(got.size(), 2u);
    if (!c.arc_cut) {
      ASSERT_EQ(got.size(), 2u);
      EXPECT_EQ(+got[0].f.type, kFeatCircle);
      EXPECT_EQ(+got[0].f.u.std_feat.feat_type.acircle.radius, 10);
    } else {
      // ceil(90 degrees / (2 acos(0.999))) = 18 chords, then the line unchanged.
      ASSERT_EQ(got.size(), 19u);
      // The 0.999 is 1 - 0.01 / 10, tolerance over radius. Its arc cosine is 2.56 degrees, so a
      // chord may span 5.13 degrees, and 90 / 5.13 = 17.6 rounds up to 18.
      for (size_t k = 0; k + 1 < got.size(); ++k) {
        const CFeature& p = got[k].f;
        EXPECT_EQ(got[k].index, 0);
        EXPECT_EQ(+p.type, kFeatLine);
        EXPECT_EQ(+p.u.std_feat.ref.slot, 7);  // the element's attributes stay on every piece
        EXPECT_EQ(p.nibble(0), 5);
        EXPECT_NEAR(std::hypot(p.start().x, p.start().y), 10, 1e-9);
        if (k > 0) {
          EXPECT_EQ(p.start(), got[k - 1].f.end());
        }
        // The arc-centre fields carry the piece's unit direction.
        const FeatCircle& d = p.u.std_feat.feat_type.acircle;
        const TPt3d dir = p.end() - p.start();
        const double len = dir.length();
        EXPECT_NEAR(d.centre[0], dir.x / len, 1e-12);
        EXPECT_NEAR(d.centre[1], dir.y / len, 1e-12);
        // Each chord stays within the tolerance of the arc.
        const TPt3d mid = (p.start() + p.end()) * 0.5;
        // Each chord spans 5 degrees, so its middle lies 10 * (1 - cos 2.5) = 0.0095 inside the
        // arc.
        EXPECT_LE(10 - std::hypot(mid.x, mid.y), 0.01 + 1e-9);
      }
      EXPECT_EQ(got.front().f.start(), arc.start());
      EXPECT_EQ(got[17].f.end(), arc.end());
    }
    EXPECT_EQ(got.back().index, 1);
    EXPECT_EQ(+got.back().f.type, kFeatLine);
    EXPECT_EQ(got.back().f.start(), line.start());
    EXPECT_EQ(+got.back().f.u.std_feat.ref.slot, 8);
  }
}

TEST(SegReaderTest, UnsteppableElementComesOnceAsNothingWithItsAttributes) {
  CFeature spline = Tagged(Move(kFeatSpline, {0, 0, 0}, {1, 1, 0}), 9);  // no spline data to step
  VecReader src({spline, Line({1, 1, 0}, {2, 1, 0})});
  CSegReader r(src, 0.01, 1);
  const auto got = ReadAll(r);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(+got[0].f.type, kFeatNothing);
  EXPECT_FALSE(got[0].f.has_custom());
  EXPECT_EQ(+got[0].f.u.std_feat.ref.slot, 9);
  EXPECT_EQ(+got[0].f.u.std_feat.attr, +spline.u.std_feat.attr);
  EXPECT_EQ(+got[1].f.type, kFeatLine);
}

TEST(SegReaderTest, CloneContinuesFromTheSamePiece) {
  VecReader src({Arc({0, 0, 0}, 5, 0, 180, 1), Line({-5, 0, 0}, {-5, -5, 0})});
  CSegReader r(src, 0.05, 2);
  r.next();
  r.next();
  // Pieces count from 1, so two steps from the first lead to the third, still on the arc.
  ASSERT_EQ(r.piece(), 3);
  std::unique_ptr<CLoopReader> c(r.clone());
  // The clone is drained first. If it shared its position with the original, orig would come back
  // empty and the sizes would differ.
  const auto rest = ReadAll(*c);
  const auto orig = ReadAll(r);
  ASSERT_EQ(rest.size(), orig.size());
  for (size_t k = 0; k < rest.size(); ++k) {
    EXPECT_EQ(rest[k].index, orig[k].index);
    EXPECT_EQ(rest[k].f.start(), orig[k].f.start());
    EXPECT_EQ(rest[k].f.end(), orig[k].f.end());
  }
  // At its end the reader holds no pieces; reset starts over on the first piece of the arc.
  EXPECT_TRUE(r.at_end());
  EXPECT_EQ(r.piece(), 0);
  r.reset();
  EXPECT_EQ(r.piece(), 1);
  CFeature f;
  EXPECT_EQ(+r.current(f).type, kFeatLine);
  EXPECT_EQ(f.start(), (TPt3d{5, 0, 0}));
}

}  // namespace
