/*
 * Checks a temporary flag attribute through its whole life: defining it, putting it on ranges of
 * entities, taking it off, and deleting the definition with its last owner. The fixture gives each
 * test a new database holding one block, whose six face tags are the targets. Results are read
 * back through the attribute interface, not just from the returned function objects. Some tests
 * install an error hook that throws, so a failing call surfaces as an exception.
 */
#include "solids/modeller/temp_flag_att.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "solids/bi/body_interface.h"
#include "solids/bi/testkit/testkit.h"

namespace {

class TempFlagAtt : public ::testing::Test {
 protected:
  void SetUp() override {
    bi::InstallTestKit();
    ASSERT_EQ(BiLibraryInit(), 0);
    ASSERT_EQ(BiDatabaseNew(), 0);
    BiHookErrorSet(nullptr);
    BiErrorSilent(0);
    body_ = BiPrimitiveBlock({0, 0, 0}, {0.01, 0.02, 0.03});
    for (CBiFace f = CBiBody(body_).first_topology().first_face(); f.is(); f = f.next())
      faces_.push_back(f.entity());
    // The tests index faces_ from 0 to 5 without further checks; a fatal failure here keeps the
    // test body from running.
    ASSERT_EQ(faces_.size(), 6u);
  }
  void TearDown() override {
    // Clear the hook before closing, since a test may end with its throwing hook still installed,
    // as the empty range test does.
    BiHookErrorSet(nullptr);
    BiDatabaseClose();
  }
  bool Flagged(UBiEntity tag, BiAttrDef def) { return CBiEntity(tag).find_attribute(def) != 0; }
  CBiId body_;
  std::vector<UBiEntity> faces_;
};

TEST_F(TempFlagAtt, RangeOperationsPutAndTakeTheFlagOnExactlyTheirTags) {
  auto def = MakeTempFlagAttDef("test:flag:range");
  ASSERT_NE(def->def, 0);
  const BiAttrDef d = BiAttrDef(def->def);
  std::vector<int> fields;
  ASSERT_EQ(BiAttributeDefFields(d, fields), 0);
  EXPECT_EQ(fields, std::vector<int>{1}) << "one integer field";

  // The range is half-open: offsets 1 to 4 flag faces 1, 2 and 3, and leave face 4 alone.
  CCreateTempFlagAtt back = CreateTempFlagAtts(faces_.data() + 1, faces_.data() + 4, CCreateTempFlagAtt(def->def));
  const std::vector<bool> want = {false, true, true, true, false, false};
  for (size_t i = 0; i < faces_.size(); ++i) {
    EXPECT_EQ(Flagged(faces_[i], d), want[i]) << "face " << i;
    std::vector<int32_t> items;
    if (want[i]) {
      ASSERT_TRUE(CBiEntity(faces_[i]).attribute_ints(d, 0, &items));
      EXPECT_EQ(items, std::vector<int32_t>{1}) << "one item holding 1";
    }
  }
  // Handed back with its fields as they were, its value pointer at its own value.
  EXPECT_EQ(back.def(), def->def);
  EXPECT_EQ(back.itemCounts()[0], 1);
  ASSERT_NE(back.valuePointers()[0], nullptr);
  EXPECT_EQ(*static_cast<const int32_t*>(back.valuePointers()[0]), 1);
  CCreateTempFlagAtt copy = back;
  EXPECT_NE(copy.valuePointers()[0], back.valuePointers()[0]) << "a copy points at its own value";
  EXPECT_EQ(*static_cast<const int32_t*>(copy.valuePointers()[0]), 1);

  // Putting it twice and taking it off an entity without it are no errors: the range goes on.
  CreateTempFlagAtts(faces_.data(), faces_.data() + 2, copy);
  // Faces 0 to 3 carry the flag by now while 4 and 5 never did, so one range covers both cases.
  CDeleteTempFlagAtt del = DeleteTempFlagAtts(faces_.data(), faces_.data() + 6, CDeleteTempFlagAtt(def->def));
  EXPECT_EQ(del.def(), def->def);
  for (UBiEntity f : faces_) EXPECT_FALSE(Flagged(f, d));
}

TEST_F(TempFlagAtt, AnEmptyRangeMakesNoCall) {
  // An error hook that throws would show any call that fails; an empty range makes none, even
  // with a definition number that names nothing.
  BiHookErrorSet([](int) { throw std::runtime_error("called"); });
  // Both range ends point at this element, so its made-up tag must never be used.
  const UBiEntity none[1] = {12345};
  CCreateTempFlagAtt c = CreateTempFlagAtts(none, none, CCreateTempFlagAtt(999));
  CDeleteTempFlagAtt d = DeleteTempFlagAtts(none, none, CDeleteTempFlagAtt(999));
  EXPECT_EQ(c.def(), 999);
  EXPECT_EQ(d.def(), 999);
  EXPECT_EQ(BiError(), 0);
}

TEST_F(TempFlagAtt, AnExceptionOnTheSecondTagKeepsTheFirstAndLeavesTheThird) {
  auto def = MakeTempFlagAttDef("test:flag:throw");
  const BiAttrDef d = BiAttrDef(def->def);
  // The second tag names no entity, so its call fails and the hook raises.
  const UBiEntity tags[3] = {faces_[0], 0, faces_[2]};
  BiHookErrorSet([](int) { throw std::runtime_error("modeller failure"); });
  // The exception passes out through the range call, and nothing rolls back the flag already put
  // on the first tag.
  EXPECT_THROW(CreateTempFlagAtts(tags, tags + 3, CCreateTempFlagAtt(def->def)), std::runtime_error);
  BiHookErrorSet(nullptr);
  EXPECT_TRUE(Flagged(faces_[0], d));
  EXPECT_FALSE(Flagged(faces_[2], d)) << "the tag after the failure is not touched";
}

TEST_F(TempFlagAtt, TheLastOwnerDeletesTheDefinitionAndNullDeletesNothing) {
  auto def = MakeTempFlagAttDef("test:flag:owner");
  const BiAttrDef d = BiAttrDef(def->def);
  CreateTempFlagAtts(faces_.data(), faces_.data() + 1, CCreateTempFlagAtt(def->def));
  // Copying adds an owner, so resetting def must leave the definition findable; only
  // second.reset() releases it.
  auto second = def;
  def.reset();
  EXPECT_EQ(BiAttributeDefFind("test:flag:owner"), d) << "another owner still holds it";
  second.reset();
  EXPECT_EQ(BiAttributeDefFind("test:flag:owner"), 0u);
  // The flag goes with its definition, without any DeleteTempFlagAtts call.
  EXPECT_FALSE(Flagged(faces_[0], d));

  const int before = BiAttributeDefCount();
  BiHookErrorSet([](int) { throw std::runtime_error("called"); });
  DeleteTempFlagAttDef(nullptr);
  BiHookErrorSet(nullptr);
  EXPECT_EQ(BiAttributeDefCount(), before);
}

}  // namespace
