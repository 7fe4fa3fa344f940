// The reader feed loops: what reaches the writer, where the reader stops, and what the buffer
// keeps pending.
#include <gtest/gtest.h>

#include "pathdata/elements/feature.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/path_writer.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/links/reader_feeds.h"

namespace {

CFeature Line(TPt3d a, TPt3d b, int32_t field0 = -1) {
  CFeature f;
  f.set_type(kFeatLine);
  f.set_start(a);
  f.set_end(b);
  if (field0 >= 0) {
    f.init_attributes();
    f.set_nibble(0, field0, true);
  }
  return f;
}

// A zig-zag of n lines (no two in a row merge), line i marked with field 0 = marks[i] when given.
void ZigZag(CPath& p, int n, const std::vector<int32_t>& marks = {}) {
  ASSERT_TRUE(p.open(2, -1));
  for (int i = 0; i < n; ++i)
    p.append(Line({double(i), double(i % 2), 0}, {double(i + 1), double((i + 1) % 2), 0},
                  i < int(marks.size()) ? marks[i] : -1));
}

TEST(ReaderFeeds, CopyUntilStopsOnTheFirstAcceptedElementAndStaysThere) {
  CPath src;
  ZigZag(src, 5, {0, 2, 8, 1, 0});
  struct Case {
    const char* name;
    FeatureTest stop;
    int32_t copied;
    int32_t stoppedAt;  // -1: the reader reached its end
  } cases[] = {
      {"form-tool stop (bit 0 or 3)", FormToolCopyStop, 2, 2},
      {"accepts the first", [](const CFeature&) { return true; }, 0, 0},
      {"accepts none", [](const CFeature&) { return false; }, 5, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPathReader r(&src);
    CPath dst;
    ASSERT_TRUE(dst.open(2, -1));
    CopyUntil(r, dst, c.stop);
    EXPECT_EQ(dst.count(), c.copied);
    if (c.stoppedAt < 0) {
      EXPECT_TRUE(r.at_end());
    } else {
      ASSERT_FALSE(r.at_end());
      EXPECT_EQ(r.index(), c.stoppedAt);
    }
    dst.close();
  }
  src.close();
}

TEST(ReaderFeeds, FeedBufferLeavesTheLastMovePendingUntilItsOwnerFlushes) {
  CPath src, dst;
  ZigZag(src, 4);
  ASSERT_TRUE(dst.open(2, -1));
  PathBuffer buf(&dst, PathBufParams{});
  CPathReader r(&src);
  FeedBuffer(r, buf);
  EXPECT_TRUE(r.at_end());
  EXPECT_TRUE(buf.has_pending());
  EXPECT_EQ(dst.count(), 3);
  buf.flush();
  EXPECT_EQ(dst.count(), 4);

  // A reader already at its end hands nothing on.
  CPath empty, dst2;
  ASSERT_TRUE(empty.open(2, -1));
  ASSERT_TRUE(dst2.open(2, -1));
  PathBuffer buf2(&dst2, PathBufParams{});
  CPathReader atEnd(&empty);
  ASSERT_TRUE(atEnd.at_end());
  FeedBuffer(atEnd, buf2);
  EXPECT_FALSE(buf2.has_pending());
  CopyUntil(atEnd, dst2, [](const CFeature&) { return false; });
  EXPECT_EQ(dst2.count(), 0);
  src.close();
  dst.close();
  empty.close();
  dst2.close();
}

}  // namespace
