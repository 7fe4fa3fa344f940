/*
 * Checks a table that pairs entity references with 64-bit values: it is filled unsorted, sorted
 * once by type and then slot, and searched by bisection afterwards.
 */
#include "geometry/entity_pair_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

TEST(EntityPairTable, SortsByTypeThenSlotAndFindsByBisection) {
  EntityPairTable t(2);
  const GeoRef keys[] = {{5, kGeoCircle}, {2, kGeoLine}, {9, kGeoLine}, {1, kGeoCircle}, {3, kGeoPoint}};
  // The values follow the order of insertion, so the lookups after sorting show that each value
  // moved together with its key.
  for (int i = 0; i < 5; ++i) t.add(uint64_t(100 + i), keys[i]);
  EXPECT_FALSE(t.is_sorted());
  t.sort();
  ASSERT_TRUE(t.is_sorted());
  for (int i = 0; i < 5; ++i) {
    uint64_t v = 0;
    ASSERT_TRUE(t.lookup(keys[i], &v));
    EXPECT_EQ(v, uint64_t(100 + i));
  }
  // A missing key gives its insertion position: between the lines 2 and 9.
  int32_t pos = -1;
  EXPECT_FALSE(t.find({4, kGeoLine}, &pos));
  ASSERT_GT(pos, 0);
  EXPECT_TRUE(EntityPairTable::KeyLess(t.at(pos - 1).key, GeoRef{4, kGeoLine}));
  EXPECT_TRUE(EntityPairTable::KeyLess(GeoRef{4, kGeoLine}, t.at(pos).key));
  EXPECT_FALSE(t.find({1, kGeoNone}, &pos) && pos != 0);
}

TEST(EntityPairTable, CapacityDoublesFromTheStep) {
  EntityPairTable t(3);
  // The first block has the step's size, 3. The fourth entry doubles it to 6 and the seventh to
  // 12.
  const int32_t want[] = {3, 3, 3, 6, 6, 6, 12};
  for (int i = 0; i < 7; ++i) {
    t.add(0, {i + 1, kGeoLine});
    EXPECT_EQ(t.capacity(), want[i]) << i;
  }
}

TEST(EntityPairTable, RandomTablesSortAndFindEveryKey) {
  std::mt19937 rng(7);
  EntityPairTable t;
  std::vector<GeoRef> keys;
  for (int i = 0; i < 500; ++i) {
    GeoRef k{int32_t(rng() % 100000) + 1, int32_t(rng() % 3) == 0 ? kGeoPoint : kGeoLine};
    // Repeated keys are skipped, since two values under one key would make the lookup ambiguous.
    // The table is still unsorted here and bisection can miss a key, so the scan through the list
    // decides.
    if (t.find(k, nullptr) || std::find_if(keys.begin(), keys.end(), [&](const GeoRef& g) {
          return g.slot == k.slot && g.type == k.type;
        }) != keys.end())
      continue;
    keys.push_back(k);
    t.add(uint64_t(k.slot) * 10 + uint64_t(k.type), k);
  }
  t.sort();
  ASSERT_TRUE(t.is_sorted());
  for (const GeoRef& k : keys) {
    uint64_t v;
    ASSERT_TRUE(t.lookup(k, &v));
    EXPECT_EQ(v, uint64_t(k.slot) * 10 + uint64_t(k.type));
  }
}
