// A plug-in's view of an operation's utility items: one item of every kind read back with its
// values, the listed feed items, writing by kind, replacing the set, and the refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "document/tests/ops_fixture.h"
#include "plugins/api/api_op_functions.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/tests/api/util_tools_fixture.h"
#include "tools/utility/utool.h"

namespace {

// Runs the plug-in calls that add, read, write, list and replace the utility items of one
// operation, and checks both the return codes and what is left in the set. Each test begins with
// FillEveryKind, so an item's place tells its contents: item i from 0 to 8 has kind i and element
// i + 1. The Ex reads and writes count through the whole set, while the plain forms count only the
// listed feed items. Results are read back through the calls or, where a write must be proved,
// straight from the stored set through GetToolSetByIndex.
constexpr int32_t kOp = 5;

class UtilItemsApi : public utiltest::UtilToolsTest {
 protected:
  // One item of each kind 0 to 8 at elements 1 to 9, then a feed item of source 3.
  static void FillEveryKind() {
    // The order of these calls matters, since the tests address the items by index and cast them
    // to the type of their kind. ASSERT_EQ needs a void function and, on failure, leaves only this
    // helper, not the test that called it.
    int32_t at = 0;
    ASSERT_EQ(qv_AddUtilToolEx(kOp, kUFeedRate, 0, 1, 0.5, 12.5, 0, nullptr, &at), 0);
    ASSERT_EQ(qv_AddUtilToolEx(kOp, kUSpindleSpeed, 0, 2, 0.5, 1800, 1, nullptr, &at), 0);
    ASSERT_EQ(qv_AddUtilToolEx(kOp, kUTlOffsetNum, 0, 3, 0.5, 0, 14, nullptr, &at), 0);
    ASSERT_EQ(qv_AddUtilToolEx(kOp, kUText, 0, 4, 0.5, 0, 0, "M08", &at), 0);
    ASSERT_EQ(qv_AddUtilToolEx(kOp, kUCRC, 0, 5, 0.5, 0, 2, nullptr, &at), 0);
    ASSERT_EQ(qv_AddUtilToolEx(kOp, kUDwell, 0, 6, 0.5, 1.5, 1, nullptr, &at), 0);
    ASSERT_EQ(qv_AddUtilToolEx(kOp, kUProgramStop, 0, 7, 0.5, 0, 1, nullptr, &at), 0);
    ASSERT_EQ(qv_AddUtilToolEx(kOp, kUTlSubPos, 0, 8, 0.5, 2.25, 0, nullptr, &at), 0);
    ASSERT_EQ(qv_AddUtilToolEx(kOp, kUAngleMin, 0, 9, 0.5, 0, 30, nullptr, &at), 0);
    // A second feed item that differs by its source: it counts in the whole set of ten but not
    // among the listed feed items.
    ASSERT_EQ(qv_AddUtilToolEx(kOp, kUFeedRate, 3, 10, 0.5, 7, 0, nullptr, &at), 0);
  }
};

// The start values differ from every default the read call writes (kind 9, source 4, numbers -1),
// so a field still at -5 was not touched and a -1 was written.
struct Read {
  int32_t kind = -5, source = -5, element = -5, intValue = -5;
  double param = -5, value = -5;
  char text[256] = "untouched";
};

TEST_F(UtilItemsApi, EveryKindReadsBackItsValues) {
  FillEveryKind();
  int32_t n = 0;
  ASSERT_EQ(qv_GetNumUtilToolEx(kOp, &n), 0);
  EXPECT_EQ(n, 10);
  struct Row {
    int32_t kind;
    double value;
    int32_t intValue;
    const char* text;  // null: the text is not written
  };
  // A -1 stands where the kind has no such value, whatever was passed when adding: the feed item
  // was added with whole number 0 and the offset item with value 0, and both read back as -1.
  const Row rows[] = {{0, 12.5, -1, nullptr}, {1, 1800, 1, nullptr},  {2, -1, 14, nullptr},
                      {3, -1, -1, "M08"},     {4, -1, 2, nullptr},     {5, 1.5, 1, nullptr},
                      {6, -1, 1, nullptr},    {7, 2.25, -1, nullptr},  {8, -1, 30, nullptr}};
  for (int32_t item = 0; item < 9; ++item) {
    SCOPED_TRACE(item);
    const Row& r = rows[item];
    Read got;
    ASSERT_EQ(qv_GetUtilToolEx(kOp, &got.kind, &got.source, &got.element, &got.param, &got.value, &got.intValue,
                               got.text, item),
              0);
    EXPECT_EQ(got.kind, r.kind);
    EXPECT_EQ(got.element, item + 1);
    EXPECT_DOUBLE_EQ(got.param, 0.5);
    EXPECT_DOUBLE_EQ(got.value, r.value);
    EXPECT_EQ(got.intValue, r.intValue);
    // Only feed items carry a source. The other kinds were added with 0 and still read back 4.
    EXPECT_EQ(got.source, r.kind == 0 ? 0 : 4);
    EXPECT_STREQ(got.text, r.text ? r.text : "untouched");
  }
  // Item -1 answers 0 and writes nothing; items past the set and sets that do not exist fail.
  Read none;
  ASSERT_EQ(qv_GetUtilToolEx(kOp, &none.kind, &none.source, &none.element, &none.param, &none.value, &none.intValue,
                             none.text, -1),
            0);
  EXPECT_EQ(none.kind, -5);
  EXPECT_EQ(none.value, -5);
  EXPECT_EQ(qv_GetUtilToolEx(kOp, &none.kind, &none.source, &none.element, &none.param, &none.value, &none.intValue,
                             none.text, 10),
            -2);
  EXPECT_EQ(none.kind, 9);  // the defaults were written first
  EXPECT_EQ(none.source, 4);
  EXPECT_EQ(qv_GetUtilToolEx(kOp + 1, &none.kind, &none.source, &none.element, &none.param, &none.value,
                             &none.intValue, none.text, 0),
            -1);
  // n holds 10 from the first count, so the 0 below shows that a failed count clears its output.
  EXPECT_EQ(qv_GetNumUtilToolEx(kOp + 1, &n), -1);
  EXPECT_EQ(n, 0);
}

TEST_F(UtilItemsApi, ListedFeedItemsSkipOtherKindsAndTheSecondValue) {
  FillEveryKind();
  int32_t n = 0;
  ASSERT_EQ(qv_GetNumUtilTool(kOp, &n), 0);
  EXPECT_EQ(n, 1);
  int32_t source = -1, element = -1;
  double param = 0, value = 0;
  ASSERT_EQ(qv_GetUtilTool(kOp, &source, &element, &param, &value, 0), 0);
  EXPECT_EQ(element, 1);
  EXPECT_DOUBLE_EQ(value, 12.5);
  EXPECT_EQ(qv_GetUtilTool(kOp, &source, &element, &param, &value, 1), -1);
  // The list call takes no array size, so the caller must make room for the count from
  // qv_GetNumUtilTool. The spare second slot keeps its -9, which shows that one entry was written.
  int32_t sources[2] = {-9, -9}, elements[2] = {-9, -9};
  double params[2] = {}, values[2] = {};
  ASSERT_EQ(qv_GetUtilToolList(kOp, sources, elements, params, values), 0);
  EXPECT_EQ(elements[0], 1);
  EXPECT_EQ(elements[1], -9);
  // Writing the listed item by its position.
  ASSERT_EQ(qv_SetUtilTool(kOp, 0, 0, 20.0), 0);
  ASSERT_EQ(qv_GetUtilTool(kOp, &source, &element, &param, &value, 0), 0);
  EXPECT_DOUBLE_EQ(value, 20.0);
  EXPECT_EQ(qv_SetUtilTool(kOp, 3, 0, 1.0), -1);
  EXPECT_EQ(qv_GetNumUtilTool(kOp + 1, &n), -1);
}

TEST_F(UtilItemsApi, WritingByKindChangesOnlyThatKindsValues) {
  FillEveryKind();
  const UtilToolSet* set = GetToolSetByIndex(kOp);
  ASSERT_NE(set, nullptr);
  // The feed source: 1 to 3 change the source, 0 also takes the value, others nothing.
  ASSERT_EQ(qv_SetUtilToolEx(kOp, 0, 0, 2, 99.0, 0, nullptr), 0);
  // The pointer is kept across the writes below, so these checks also rely on the item being
  // changed in place and not replaced.
  const auto* feed = static_cast<const UFeedRate*>(set->At(0));
  EXPECT_EQ(feed->mode, 2);
  ASSERT_EQ(qv_SetUtilToolEx(kOp, 0, 0, 7, 55.0, 0, nullptr), 0);
  EXPECT_EQ(feed->mode, 2);
  ASSERT_EQ(qv_SetUtilToolEx(kOp, 0, 0, 0, 8.5, 0, nullptr), 0);
  EXPECT_EQ(feed->mode, 0);
  EXPECT_DOUBLE_EQ(feed->value, 8.5);
  ASSERT_EQ(qv_SetUtilToolEx(kOp, 1, 1, 0, 2400, 0, nullptr), 0);
  EXPECT_DOUBLE_EQ(static_cast<const USpindleSpeed*>(set->At(1))->speed, 2400);
  EXPECT_EQ(static_cast<const USpindleSpeed*>(set->At(1))->reverse, 0);
  // 300 characters are cut to 255, which with the closing null fill the 256-character buffers used
  // for reading texts.
  ASSERT_EQ(qv_SetUtilToolEx(kOp, 3, 3, 0, 0, 0, std::string(300, 't').c_str()), 0);
  EXPECT_EQ(static_cast<const UText*>(set->At(3))->text.size(), 255u);
  ASSERT_EQ(qv_SetUtilToolEx(kOp, 5, 5, 0, 4.0, 0, nullptr), 0);
  EXPECT_DOUBLE_EQ(static_cast<const UDwell*>(set->At(5))->value, 4.0);
  ASSERT_EQ(qv_SetUtilToolEx(kOp, 8, 8, 0, 0, 45, nullptr), 0);
  EXPECT_EQ(static_cast<const UAngleMin*>(set->At(8))->value, 45);
  // Values of another kind have no place in the item.
  ASSERT_EQ(qv_SetUtilToolEx(kOp, 2, 8, 0, 0, 77, nullptr), 0);
  EXPECT_EQ(static_cast<const UTlOffsetNum*>(set->At(2))->number, 14);
  EXPECT_EQ(qv_SetUtilToolEx(kOp, 10, 0, 0, 1, 0, nullptr), -2);
  // Unlike reading, where item -1 answers 0, writing refuses it.
  EXPECT_EQ(qv_SetUtilToolEx(kOp, -1, 0, 0, 1, 0, nullptr), -2);
  EXPECT_EQ(qv_SetUtilToolEx(kOp + 1, 0, 0, 0, 1, 0, nullptr), -1);
}

TEST_F(UtilItemsApi, ReplacingTheSetKeepsEveryKindAndCutsTexts) {
  FillEveryKind();
  // Entry i of every array describes item i, and the ten items give way to these three.
  const int32_t kinds[] = {kUText, kUDwell, kUFeedRate};
  const int32_t sources[] = {0, 0, 1};
  const int32_t elements[] = {3, 4, 6};
  const double params[] = {0.25, 0.5, 0.75};
  const double values[] = {0, 2.0, 0};
  const int32_t ints[] = {0, 1, 0};
  char texts[3][256] = {"(SPOT)", "", ""};
  ASSERT_EQ(qv_SetUtilToolListEx(kOp, 3, kinds, sources, elements, params, values, ints, texts), 0);
  int32_t n = 0;
  ASSERT_EQ(qv_GetNumUtilToolEx(kOp, &n), 0);
  ASSERT_EQ(n, 3);
  int32_t gotKinds[3], gotSources[3], gotElements[3], gotInts[3];
  double gotParams[3], gotValues[3];
  char gotTexts[3][256] = {};
  ASSERT_EQ(qv_GetUtilToolListEx(kOp, gotKinds, gotSources, gotElements, gotParams, gotValues, gotInts, gotTexts), 0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(gotKinds[i], kinds[i]) << i;
    EXPECT_EQ(gotElements[i], elements[i]) << i;
    EXPECT_DOUBLE_EQ(gotParams[i], params[i]) << i;
  }
  EXPECT_STREQ(gotTexts[0], "(SPOT)");
  EXPECT_DOUBLE_EQ(gotValues[1], 2.0);
  EXPECT_EQ(gotInts[1], 1);
  // Only the feed item's source is compared, because the other two kinds do not keep the 0 passed
  // for them.
  EXPECT_EQ(gotSources[2], 1);
  // Refusals leave the set as it is.
  EXPECT_EQ(qv_SetUtilToolListEx(kOp, 0, kinds, sources, elements, params, values, ints, texts), -1);
  EXPECT_EQ(qv_SetUtilToolListEx(kOp, 2, kinds, sources, nullptr, params, values, ints, texts), -1);
  EXPECT_EQ(qv_GetUtilToolListEx(kOp, nullptr, gotSources, gotElements, gotParams, gotValues, gotInts, gotTexts), -1);
  ASSERT_EQ(qv_GetNumUtilToolEx(kOp, &n), 0);
  EXPECT_EQ(n, 3);
  // The feed-only form replaces the listed feed items and keeps the others.
  const int32_t fs[] = {0, 2};
  const int32_t fe[] = {1, 2};
  const double fp[] = {0.1, 0.2}, fv[] = {5, 6};
  // The set holds a text, a dwell and a feed item of source 1. The feed item goes, two new ones
  // come in, and 2 + 2 gives the 4 counted below.
  ASSERT_EQ(qv_SetUtilToolList(kOp, 2, fs, fe, fp, fv), 0);
  ASSERT_EQ(qv_GetNumUtilTool(kOp, &n), 0);
  EXPECT_EQ(n, 2);
  ASSERT_EQ(qv_GetNumUtilToolEx(kOp, &n), 0);
  EXPECT_EQ(n, 4);
}

TEST_F(UtilItemsApi, EveryFunctionWaitsWhileTheMarkersDialogIsOpen) {
  FillEveryKind();
  // The flag is a global, so it must be cleared before the test goes on. The checks made while it
  // is set are EXPECTs, which do not return early and skip the reset.
  utiltest::gMarkerDialogOpen = true;
  int32_t n = -3, i = 0;
  double d = 0;
  char text[256];
  EXPECT_EQ(qv_GetNumUtilToolEx(kOp, &n), -10);
  // The dialog is checked before any output is written: n keeps -3, whereas a count for an unknown
  // set would clear it to 0.
  EXPECT_EQ(n, -3);
  // Item -1 would otherwise answer 0, so -10 shows that the dialog check comes first.
  EXPECT_EQ(qv_GetUtilToolEx(kOp, &i, &i, &i, &d, &d, &i, text, -1), -10);
  EXPECT_EQ(qv_GetNumUtilTool(kOp, &n), -10);
  EXPECT_EQ(qv_GetUtilTool(kOp, &i, &i, &d, &d, 0), -10);
  EXPECT_EQ(qv_SetUtilToolEx(kOp, 0, 0, 0, 1.0, 0, nullptr), -10);
  EXPECT_EQ(qv_SetUtilTool(kOp, 0, 0, 1.0), -10);
  EXPECT_EQ(qv_SetUtilToolList(kOp, 0, nullptr, nullptr, nullptr, nullptr), -10);
  EXPECT_EQ(qv_UpdateUtilTools(kOp, 1), -10);
  utiltest::gMarkerDialogOpen = false;
  ASSERT_EQ(qv_GetNumUtilToolEx(kOp, &n), 0);
  EXPECT_EQ(n, 10);
  // Still the value from FillEveryKind, so neither refused write of 1.0 reached the item.
  EXPECT_DOUBLE_EQ(static_cast<const UFeedRate*>(GetToolSetByIndex(kOp)->At(0))->value, 12.5);
  // An operation that does not exist is not updated.
  EXPECT_EQ(qv_UpdateUtilTools(kOp, 1), -1);
  ASSERT_EQ(qv_GetNumUtilToolEx(kOp, &n), 0);
  EXPECT_EQ(n, 10);
}

}  // namespace
