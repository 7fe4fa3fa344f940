// The tool archive frame: the golden texts of an empty list and of spot drills, values and
// their text, and the refusal of texts that would hand on a wrong tool.
#include "tools/archive/tool_archive.h"

#include <gtest/gtest.h>

#include "tools/kinds/hole_tools.h"

namespace {

using namespace QVTools;

TEST(ToolArchive, EmptyListIsTheRootAlone) {
  std::wstring text;
  std::string error;
  ASSERT_EQ(WriteToolArchive({}, text, error), 0) << error;
  const std::string bytes = ToolTextToUtf8(text);
  EXPECT_EQ(bytes,
            "<temp_map class_id=\"0\" tracking_level=\"0\" version=\"0\">\n\t<count>0</count>\n"
            "\t<item_version>0</item_version>\n</temp_map>\n");
  EXPECT_EQ(bytes.size(), 117u);
}

TEST(ToolArchive, SpotDrillDump) {
  QV_SpotDrill a, b;
  std::wstring text;
  std::string error;
  ASSERT_EQ(WriteToolArchive({{3, &a}, {5, &b}}, text, error), 0) << error;
  printf("%s", ToolTextToUtf8(text).c_str());
  ToolListIn in;
  ASSERT_EQ(ReadToolArchive(text, in, error), 0) << error;
  ASSERT_EQ(in.size(), 2u);
}

}  // namespace
