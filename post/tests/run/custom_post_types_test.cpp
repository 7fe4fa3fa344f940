#include <gtest/gtest.h>

#include <string>

#include "post/run/custom_post_types.h"

namespace {

int32_t PostA(const char*, const char*) { return 0; }

TEST(CustomPostTypes, FindsTheFirstEntryHoldingTheExtensionIgnoringCase) {
  ClearCustomPostTypes();
  EXPECT_EQ(CountCustomPostTypes(), 0);
  EXPECT_EQ(GetCustomPostIndexFromExt("nc"), -1);
  // The plug-ins' form answers 0; the entry's own form its index.
  ASSERT_EQ(qv_AddPostFilter("Mill", "nc,TAP,ngc", &PostA), 0);
  ASSERT_EQ(qv_AddPostFilter("Lathe", "lth", nullptr), 0);
  ASSERT_EQ(AddPostFilterEntry("Other", "ngc", nullptr), 2);
  EXPECT_EQ(CountCustomPostTypes(), 3);
  EXPECT_EQ(qv_AddPostFilter(nullptr, "x", nullptr), -1);
  EXPECT_EQ(qv_AddPostFilter("x", nullptr, nullptr), -1);
  EXPECT_EQ(CountCustomPostTypes(), 3);
  const struct {
    const char* ext;
    int32_t index;
  } cases[] = {{"nc", 0},  {"tap", 0}, {"NGC", 0},  {"LTH", 1}, {"n", -1},
               {"nc,", -1}, {"", -1},   {"tapx", -1}};
  for (const auto& c : cases) EXPECT_EQ(GetCustomPostIndexFromExt(c.ext), c.index) << c.ext;
  EXPECT_EQ(GetCustomPostIndexFromExt(nullptr), -1);
  EXPECT_EQ(GetCustomPostEntry(0)->proc, &PostA);
  EXPECT_STREQ(GetCustomPostEntry(1)->name, "Lathe");
  EXPECT_EQ(GetCustomPostEntry(3), nullptr);
  EXPECT_EQ(GetCustomPostEntry(-1), nullptr);
  ClearCustomPostTypes();
}

TEST(CustomPostTypes, LongTextsAreCutAndNullTextsRefused) {
  ClearCustomPostTypes();
  const std::string longName(400, 'n');
  ASSERT_EQ(AddPostFilterEntry(longName.c_str(), "x", nullptr), 0);
  EXPECT_EQ(std::string(GetCustomPostEntry(0)->name), std::string(255, 'n'));
  EXPECT_EQ(AddPostFilterEntry(nullptr, "x", nullptr), -1);
  EXPECT_EQ(AddPostFilterEntry("n", nullptr, nullptr), -1);
  EXPECT_EQ(CountCustomPostTypes(), 1);
  ClearCustomPostTypes();
}

TEST(CustomPostTypes, PostFiltersBecomeFileDialogFilters) {
  ClearCustomPostTypes();
  qv_AddPostFilter("Mill", "nc,TAP", nullptr);
  std::string list;
  AppendPostFilters(list, '|');
  EXPECT_EQ(list, "Mill (*.nc;*.TAP)|*.nc;*.TAP|");
  ClearCustomPostTypes();
}

}  // namespace
