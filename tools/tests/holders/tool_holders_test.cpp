/*
 * Checks the shared holder registry, which keeps mill holders in one list and lathe holders with
 * their outlines in another. Since tests reach the same instance, the fixture empties both lists
 * before and after each one, so no record carries over. Small builders set just the fields that
 * the checks read back. The two record tests need no registry: they check default values and byte
 * offsets.
 */
#include "tools/holders/tool_holders.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>

namespace {

// Packed fields are read by value: a reference to one would be misaligned.
template <typename T>
T V(T value) {
  return value;
}

tlHolder Mill(int32_t id, double d1 = 1.0) {
  tlHolder h;
  h.id = id;
  h.D1 = d1;
  return h;
}

tLTHolder Lathe(double id) {
  tLTHolder h;
  h.id = id;
  return h;
}

// Each point's first coordinate is its own index, so Outline(5) has 4 in points[4][0] and a
// mixed-up outline shows. The count must not exceed the capacity of points.
tLTHolderPoly Outline(int32_t count) {
  tLTHolderPoly p;
  p.count = count;
  for (int32_t i = 0; i < count; ++i) p.points[i][0] = i;
  return p;
}

class HolderRegistry : public ::testing::Test {
 protected:
  void SetUp() override { Clear(); }
  void TearDown() override { Clear(); }
  static void Clear() {
    CTlHolder::instance().clear_holders();
    CTlHolder::instance().clear_lholders();
  }
  CTlHolder& reg = CTlHolder::instance();
};

TEST(HolderRecords, FreshRecordsHoldTheNotFoundAnswers) {
  const tLTHolder lathe;
  EXPECT_EQ(V(lathe.maxPlungeAngle), 0.5);
  EXPECT_EQ(V(lathe.cutDir), 1);
  EXPECT_EQ(V(lathe.id), 0.0);
  for (char c : lathe.text) EXPECT_EQ(c, 0);
  const tlHolder mill;
  EXPECT_EQ(V(mill.id), -1);
  EXPECT_EQ(V(mill.description)[0], 0);
}

TEST(HolderRecords, FieldsSitAtTheirByteOffsets) {
  // The module writes raw bytes: the maximum plunge angle is the double at 121.
  tLTHolder lathe;
  const double angle = 7.25;
  // Offset 121 is not a multiple of eight, so the double is copied as bytes instead of stored
  // through a misaligned pointer.
  std::memcpy(reinterpret_cast<uint8_t*>(&lathe) + 121, &angle, sizeof angle);
  EXPECT_EQ(V(lathe.maxPlungeAngle), 7.25);
  tlHolder mill;
  reinterpret_cast<uint8_t*>(&mill)[84] = 1;
  EXPECT_NE(V(mill.inches), 0);
}

TEST_F(HolderRegistry, EmptyMillListAnswersNotFound) {
  tlHolder out = Mill(55);
  // The 0 here is the record count, which could also be a valid position; only the id of -1 tells
  // a miss from a hit.
  EXPECT_EQ(reg.find_holder_match(17.0, &out), 0);
  EXPECT_EQ(V(out.id), -1);
  EXPECT_EQ(reg.get_holder_id(0), -1.0);
  // The search above already left -1 here, so a fresh value is needed to show that the failed read
  // resets the id itself.
  out.id = 55;
  EXPECT_EQ(reg.retrieve_holder(0, &out), -1);
  EXPECT_EQ(V(out.id), -1);
}

TEST_F(HolderRegistry, PositionsOutsideTheListAddNothing) {
  for (int32_t i = 0; i < 3; ++i) reg.add_holder(Mill(10 + i), i);
  tlHolder out;
  EXPECT_EQ(reg.retrieve_holder(3, &out), -1);
  EXPECT_EQ(reg.retrieve_holder(-1, &out), -1);
  EXPECT_EQ(reg.get_holder_id(3), -1.0);
  // Reads at 3 and -1 must not create records on the way, so the count stays at three.
  EXPECT_EQ(reg.num_holders(), 3);
  EXPECT_EQ(reg.get_lholder_id(-1), -1.0);
  EXPECT_EQ(reg.get_lholder_id(0), -1.0);
  EXPECT_EQ(reg.num_lholders(), 0);
  ASSERT_EQ(reg.retrieve_holder(1, &out), 0);
  EXPECT_EQ(V(out.id), 11);
  EXPECT_EQ(reg.get_holder_id(2), 12.0);
}

// Mill ids are integers but the search key is a double: 17.0000001 must miss id 17, which it would
// hit if rounded to an integer or a float.
TEST_F(HolderRegistry, IdsMatchExactly) {
  reg.add_holder(Mill(3), 0);
  reg.add_holder(Mill(17, 2.5), 1);
  tlHolder out;
  EXPECT_EQ(reg.find_holder_match(17.0, &out), 1);
  EXPECT_EQ(V(out.id), 17);
  EXPECT_EQ(V(out.D1), 2.5);
  // No match: the id stays -1 and the answer is the number of records.
  EXPECT_EQ(reg.find_holder_match(17.0000001, &out), 2);
  EXPECT_EQ(V(out.id), -1);
}

TEST_F(HolderRegistry, APositionWrittenTwiceKeepsTheSecondRecord) {
  reg.add_holder(Mill(1), 2);
  reg.add_holder(Mill(2, 9.0), 2);
  EXPECT_EQ(reg.num_holders(), 1);
  // Position 2 is not below the count of one: the record is there, but out of range.
  EXPECT_EQ(reg.get_holder_id(2), -1.0);
  // Two more records raise the count to three, which brings position 2 into range.
  reg.add_holder(Mill(0), 0);
  reg.add_holder(Mill(5), 1);
  tlHolder out;
  ASSERT_EQ(reg.retrieve_holder(2, &out), 0);
  EXPECT_EQ(V(out.id), 2);
  EXPECT_EQ(V(out.D1), 9.0);
}

TEST_F(HolderRegistry, LatheRecordsComeWithTheirOutlines) {
  reg.add_lholder(0, Lathe(4.0), Outline(3));
  reg.add_lholder(1, Lathe(8.5), Outline(5));
  tLTHolder out;
  tLTHolderPoly poly;
  EXPECT_EQ(reg.find_lholder_match(8.5, &out, &poly), 1);
  EXPECT_EQ(V(out.id), 8.5);
  EXPECT_EQ(V(poly.count), 5);
  EXPECT_EQ(V(poly.points[4][0]), 4.0);
  // A lathe miss answers -1, where a mill miss answers the record count.
  EXPECT_EQ(reg.find_lholder_match(8.4, &out, &poly), -1);
  EXPECT_EQ(V(out.id), -1.0);
  // A failed read leaves both outputs as they were.
  out.id = 77;
  poly.count = 9;
  EXPECT_EQ(reg.retrieve_lholder(2, &out, &poly), -1);
  EXPECT_EQ(V(out.id), 77);
  EXPECT_EQ(V(poly.count), 9);
  ASSERT_EQ(reg.retrieve_lholder(0, &out, &poly), 0);
  EXPECT_EQ(V(out.id), 4.0);
  EXPECT_EQ(V(poly.count), 3);
  EXPECT_EQ(reg.get_lholder_id(1), 8.5);
}

TEST_F(HolderRegistry, EachClearEmptiesItsOwnList) {
  reg.add_holder(Mill(1), 0);
  reg.add_lholder(0, Lathe(1), Outline(0));
  reg.clear_holders();
  EXPECT_EQ(reg.num_holders(), 0);
  EXPECT_EQ(reg.num_lholders(), 1);
  // The mill list is filled again so that the second clear has something to spare.
  reg.add_holder(Mill(1), 0);
  reg.clear_lholders();
  EXPECT_EQ(reg.num_holders(), 1);
  EXPECT_EQ(reg.num_lholders(), 0);
}

TEST_F(HolderRegistry, ALoadedModuleFillsTheRegistry) {
  void* module = dlopen(KV_TEST_HOLDER_MODULE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  using Query = int32_t (*)(CTlHolder*);
  auto query = reinterpret_cast<Query>(dlsym(module, "MillRecords"));
  ASSERT_NE(query, nullptr);
  // The module receives this program's instance by pointer, so its two records land in the list
  // searched below.
  EXPECT_EQ(query(&CTlHolder::instance()), 2);
  tlHolder out;
  EXPECT_EQ(reg.find_holder_match(101.0, &out), 1);
  EXPECT_EQ(V(out.D1), 2.5);
  EXPECT_STREQ(out.description, "from the module");
  dlclose(module);
}

}  // namespace
