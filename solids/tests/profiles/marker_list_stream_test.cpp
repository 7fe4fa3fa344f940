// The marker list as one stream: its size, a round trip of every field, and streams cut short
// or announcing more entries than they hold.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "solids/profiles/profile_marker_list.h"

namespace {

ProfilerMarkerEntry Entry(int32_t seed) {
  ProfilerMarkerEntry e;
  e.side = seed % 2;
  e.single = seed + 1;
  e.path = {seed * 10, seed * 10 + 1, 0x0102030405060708ull + uint64_t(seed)};
  for (int m = 0; m < 4; ++m) {
    e.markers[m].extCode = (seed + m) % 2 ? 1 : 2;
    e.markers[m].feature = {seed + m, 70 + m, 0xA0B0C0D0E0F00000ull + uint64_t(m)};
    e.markers[m].param = 0.25 * m - seed;
  }
  return e;
}

void ExpectSame(const ProfilerMarkerEntry& a, const ProfilerMarkerEntry& b) {
  EXPECT_EQ(a.side, b.side);
  EXPECT_EQ(a.single, b.single);
  EXPECT_EQ(a.path.index, b.path.index);
  EXPECT_EQ(a.path.solid, b.path.solid);
  EXPECT_EQ(a.path.face, b.path.face);
  for (int m = 0; m < 4; ++m) {
    EXPECT_EQ(a.markers[m].extCode, b.markers[m].extCode);
    EXPECT_EQ(a.markers[m].feature.index, b.markers[m].feature.index);
    EXPECT_EQ(a.markers[m].feature.solid, b.markers[m].feature.solid);
    EXPECT_EQ(a.markers[m].feature.face, b.markers[m].feature.face);
    EXPECT_EQ(a.markers[m].param, b.markers[m].param);
  }
}

TEST(MarkerListStream, NEntriesTake8Plus160EachAndReadBackWhole) {
  for (int n : {0, 1, 3}) {
    std::vector<ProfilerMarkerEntry> in;
    for (int i = 0; i < n; ++i) in.push_back(Entry(i));
    const std::vector<uint8_t> bytes = WriteMarkerListStream(in);
    ASSERT_EQ(bytes.size(), 8u + 160u * size_t(n));
    // The head: 1 and the count, little-endian.
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[4], n);
    std::vector<ProfilerMarkerEntry> out;
    size_t used = 0;
    ASSERT_TRUE(ReadMarkerListStream(bytes.data(), bytes.size(), out, &used));
    EXPECT_EQ(used, bytes.size());
    ASSERT_EQ(out.size(), size_t(n));
    for (int i = 0; i < n; ++i) ExpectSame(out[size_t(i)], in[size_t(i)]);
  }
}

TEST(MarkerListStream, AStreamCutAtAnyByteIsRefused) {
  const std::vector<uint8_t> bytes = WriteMarkerListStream({Entry(1), Entry(2)});
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    // A copy of exactly the cut length: a read past it is caught by the sanitizer.
    std::vector<uint8_t> part(bytes.begin(), bytes.begin() + long(cut));
    std::vector<ProfilerMarkerEntry> out{Entry(9)};
    EXPECT_FALSE(ReadMarkerListStream(part.empty() ? nullptr : part.data(), part.size(), out)) << cut;
    EXPECT_TRUE(out.empty()) << cut;
  }
  // Bytes after the list are left alone.
  std::vector<uint8_t> longer = bytes;
  longer.resize(bytes.size() + 7, 0xEE);
  std::vector<ProfilerMarkerEntry> out;
  size_t used = 0;
  ASSERT_TRUE(ReadMarkerListStream(longer.data(), longer.size(), out, &used));
  EXPECT_EQ(used, bytes.size());
  EXPECT_EQ(out.size(), 2u);
}

TEST(MarkerListStream, ABadHeadIsRefused) {
  struct Case {
    int32_t version, count;
    size_t entriesHeld;
  } cases[] = {
      {1, 3, 2},            // more than it holds
      {1, 0x7fffffff, 1},   // a count no length could hold
      {1, -1, 0},           // negative
      {0, 1, 1},            // not the list's form
      {2, 1, 1},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes(8 + 160 * c.entriesHeld, 0);
    std::memcpy(bytes.data(), &c.version, 4);
    std::memcpy(bytes.data() + 4, &c.count, 4);
    std::vector<ProfilerMarkerEntry> out;
    EXPECT_FALSE(ReadMarkerListStream(bytes.data(), bytes.size(), out)) << c.version << " " << c.count;
    EXPECT_TRUE(out.empty());
  }
}

}  // namespace
