// Copying a reader's features into a path through a functor.
#include <gtest/gtest.h>

#include <stdexcept>

#include "display/cutpart/raster_memory.h"
#include "pathdata/tests/readers_test_support.h"

namespace {

using readtest::PathElements;

class FeatureCopyTest : public readtest::PathFixture {
 protected:
  void SetUp() override {
    PathFixture::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so it has to be checked
    // before going on.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(out_.open(2, -2));
    AddLines(4);
  }
  void TearDown() override {
    out_.close();
    PathFixture::TearDown();
  }
  CPath out_;
};

// Index 0 changes x, 1 changes y and any other value z. The end point is read, changed and written
// back whole, leaving its other coordinates alone.
void SetEndCoordinate(CFeature& f, int32_t index, double value) {
  TPt3d e = f.end();
  (index == 0 ? e.x : index == 1 ? e.y : e.z) = value;
  f.set_end(e);
}

TEST_F(FeatureCopyTest, EveryFeatureFromTheReadersPositionIsChangedAndAppended) {
  struct Case {
    int skip;         // steps taken before the copy
    bool byValue;
  };
  // Both overloads are covered, by pointer and by value. Skipping all 4 lines starts the copy at
  // the end, which must append nothing.
  for (const Case c : {Case{0, false}, Case{2, false}, Case{0, true}, Case{4, true}}) {
    out_.clear();
    CPathReader reader(&path_);
    reader.reset();
    for (int i = 0; i < c.skip; ++i) reader.next();
    const FeatureFunctor f{SetEndCoordinate, 2, -0.5};
    if (c.byValue) CopyFeaturesWith(reader, f, out_);
    else CopyFeaturesWith(reader, &f, out_);
    EXPECT_TRUE(reader.at_end());
    const std::vector<CFeature> got = PathElements(out_);
    ASSERT_EQ(int(got.size()), 4 - c.skip) << c.skip;
    for (int k = 0; k < int(got.size()); ++k) {
      const int i = c.skip + k;
      const int32_t type = got[k].type;
      const int32_t source = got[k].u.std_feat.ref.slot;
      EXPECT_EQ(type, kFeatLine);
      // The source slots 100 to 103 show which line each copy came from: after skipping 2, the
      // first copy carries 102.
      EXPECT_EQ(source, 100 + i);
      readtest::ExpectPt(got[k].start(), {double(i), 0, 0});
      readtest::ExpectPt(got[k].end(), {double(i + 1), 0, -0.5});
    }
  }
}

TEST_F(FeatureCopyTest, AFailingFunctionKeepsWhatWasCopiedAndPassesTheFailureOn) {
  CPathReader reader(&path_);
  reader.reset();
  auto failOnThird = [](CFeature& f, int32_t, double) {
    // Lines starting at x 0 and 1 are copied before the third throws, so two remain in the output.
    if (f.start().x == 2) throw std::runtime_error("bad feature");
  };
  EXPECT_THROW(CopyFeaturesWith(reader, FeatureFunctor{failOnThird, 0, 0}, out_),
               std::runtime_error);
  EXPECT_EQ(out_.count(), 2);
  EXPECT_EQ(reader.index(), 2);  // the failing feature is not stepped past
}

}  // namespace
