/*
 * Pins the field values of the format that Format::Empty returns and checks that repeated calls
 * give the same object.
 */
#include "post/engine/post_format.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace {

using Korvanex::PostEngine::Format;

TEST(PostFormat, EmptyIsOneSharedDefaultFormat) {
  const auto& a = Format::Empty();
  // An ASSERT, because the dereference below needs a non-null pointer.
  ASSERT_NE(a, nullptr);
  // Compares addresses, so a second object with equal fields would fail.
  EXPECT_EQ(a.get(), Format::Empty().get());
  const Format& f = *a;
  EXPECT_EQ(f.formatType, 1);
  EXPECT_EQ(f.formatSign, 0);
  EXPECT_FALSE(f.absolute);
  EXPECT_FALSE(f.negate);
  EXPECT_TRUE(f.zero.empty());
  EXPECT_FALSE(f.useZeroStr);
  EXPECT_EQ(f.digitsBefore, 4);
  EXPECT_EQ(f.digitsAfter, 4);
  EXPECT_EQ(f.leadingSup, 7);
  EXPECT_EQ(f.trailingSup, 7);
  EXPECT_EQ(f.leadingBlanks, 0);
  EXPECT_EQ(f.trailingBlanks, 0);
  EXPECT_TRUE(f.showDecPt);
  EXPECT_FALSE(f.condDecPt);
  EXPECT_EQ(f.roundVal, 1);
  EXPECT_EQ(f.multiplier, 1);
  EXPECT_TRUE(f.text.empty());
  // Every holder of the fallback shares it, so none may change it.
  static_assert(std::is_const_v<std::remove_reference_t<decltype(*a)>>);
}

}  // namespace
