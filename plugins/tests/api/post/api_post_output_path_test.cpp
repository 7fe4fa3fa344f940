// The path posting outputs for an operation, as a plug-in gets it: the stored toolpath with the
// operation's utility-tool items merged, a new path handle of the plug-in's own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugins/api/qv_plugin.h"
#include "toolpaths/tests/effective/effective_test_support.h"
#include "tools/utility/utool.h"

using namespace effectivetest;

namespace {

class PostOutputPathApi : public EffectiveTest {};

// The elements of a handle as letters: L line, M marker (with its name), R rapid.
std::string Names(QvPathHandle p) {
  std::string out;
  int32_t n = 0;
  EXPECT_EQ(qv_GetPathNumFeat(p, &n), 0);
  for (int32_t i = 0; i < n; ++i) {
    char name[32];
    EXPECT_EQ(qv_GetPathFeatName(p, i, name), 0);
    if (!out.empty()) out += ' ';
    out += name;
  }
  return out;
}

}  // namespace

TEST_F(PostOutputPathApi, TheStoredToolpathWithItsUtilityItems) {
  MakeContourOp(2, ContourInfo(0, false),
                {Line({0, 0, 0}, {1, 0, 0}), Line({1, 0, 0}, {1, 1, 0}), Line({1, 1, 0}, {0, 1, 0})});
  AddOpUTool(2, kUText, 0, 1, 0.0, 0, 0, "between");
  struct Case {
    int32_t flag;
    const char* kinds;  // a text item only when every kind of item is asked for
  };
  for (const Case& c : {Case{1, "LINE MRK.UTool.Text LINE LINE"}, Case{0, "LINE LINE LINE"}}) {
    QvPathHandle p = reinterpret_cast<QvPathHandle>(1);
    ASSERT_EQ(qv_GetPostOutputPath(2, c.flag, &p), 0) << c.flag;
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Names(p), c.kinds) << c.flag;
    // The handle is the plug-in's: changing it leaves the operation's toolpath as it was.
    ASSERT_EQ(qv_PathClear(p), 0);
    EXPECT_EQ(qv_PathDelete(p), 0);
  }
  QvPathHandle again = nullptr;
  ASSERT_EQ(qv_GetPostOutputPathEx(2, 0, 0, &again), 0);
  EXPECT_EQ(Names(again), "LINE LINE LINE");
  qv_PathDelete(again);
}

TEST_F(PostOutputPathApi, AnOperationWithoutAToolpathHasNoOutputPath) {
  MakeOp(3, ContourInfo(0, false), 3);  // no stored toolpath
  for (int32_t op : {3, 9, 0, -1, 40000}) {
    QvPathHandle p = reinterpret_cast<QvPathHandle>(1);
    EXPECT_EQ(qv_GetPostOutputPath(op, 1, &p), -1) << op;
    EXPECT_EQ(p, nullptr) << op;
  }
  EXPECT_EQ(qv_GetPostOutputPath(3, 1, nullptr), -1);
}
