// The titles of a hole's segments as the hole tab's segment menus and plug-ins get them: which
// format each segment takes, the value it is filled with, the unit conversions between the part
// and the title, and the refusals.
#include "plugins/api/hole/hole_segment_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "plugins/api/qv_exports.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/tests/api/hole/hole_test_support.h"
#include "ui/processdlg/hole_segment_menu.h"

namespace {

// Formats that name their own number, so that a title shows which one was taken.
const std::vector<std::string> kMarked = {"F1 %d %.4f",   "F2 %d %.4f", "F3 %d %.4f",
                                          "F4 %d %.4f %%", "F5 %d %.4f", "F6 %d %.4f",
                                          "F7 %d %.4f",   "F8 %d %.4f", "F9 %d %.4f"};

class HoleSegmentTitles : public holetest::HoleApiTest {
 protected:
  void SetUp() override {
    HoleApiTest::SetUp();
    if (HasFatalFailure()) return;
    PutTitles(kMarked);
  }
  void TearDown() override {
    rPart.info.units = 0;
    HoleApiTest::TearDown();
  }

  void PutTitles(const std::vector<std::string>& items) {
    UseResFile(langRef_);
    if (Handle old = Get1Resource(FourCC("STR#"), kHoleSegmentTitles)) {
      RemoveResource(old);
      DisposeHandle(old);
    }
    addresource(StrList(items), FourCC("STR#"), kHoleSegmentTitles, "");
    ASSERT_EQ(ResError(), noErr);
    UseResFile(partRef_);
  }

  // A hole of the given segments as stored: kind, shape, pitch in millimetres (the record keeps a
  // thread by its pitch), diameters, depths.
  int32_t HoleOf(const std::vector<HoleSegment>& segs) {
    const int32_t h = PlainHole({});
    GetHoleRec(h)->segments = segs;
    return h;
  }

  static std::string Title(int32_t hole, int32_t segment, int32_t inch, int32_t* result) {
    char text[256];
    std::memset(text, 'x', sizeof text);
    text[255] = 0;
    *result = qv_CreateHFSegmentPopUpItem(hole, segment, inch, text);
    return text;
  }
};

// A taper of a = 0.0002 degrees over a length of 10 narrows the diameter by 20 tan a.
const double kTinyNarrowing = 20 * std::tan(0.0002 * M_PI / 180);
const double kTinierNarrowing = 20 * std::tan(0.00005 * M_PI / 180);

TEST_F(HoleSegmentTitles, EachSegmentTakesItsFormatAndValue) {
  const int32_t h = HoleOf({
      {1, 1, 0, 10, 10, 0, 10},                        // 1 plain, shape 1, diameter 10
      {1, 1, 0, 10, 0, 10, 20},                        // 2 cone: atan2(5, 10) = 26.5651 degrees
      {2, 1, 1.27, 6.35, 6.35, 20, 30},                // 3 pitch 1.27: 20 threads per inch
      {2, 1, 1.85, 6, 6, 30, 40},                      // 4 pitch 1.85: 13.73 per inch
      {1, 2, 0, 12.7, 12.7, 40, 45},                   // 5 plain, shape 2
      {1, 3, 0, 1, 1, 45, 50},                         // 6 plain, shape 3
      {1, 1, 0, 10, 10 - kTinyNarrowing, 50, 60},      // 7 taper 0.0002: a cone
      {1, 1, 0, 10 - kTinyNarrowing, 10, 60, 70},      // 8 widening by as much: a cone too
      {1, 1, 0, 10, 10 - kTinierNarrowing, 70, 80},    // 9 taper 0.00005: plain
      {2, 2, 1.27, 10, 8, 80, 90},                       // 10 threaded cone: the taper wins
      {2, 1, 0, 8, 8, 90, 95},                         // 11 thread of no pitch
  });
  struct Case {
    int32_t partUnits, inch, segment;
    const char* title;
  } cases[] = {
      {0, 0, 1, "F5 1 10.0000"},      // metric title, metric part: as stored
      {0, 1, 1, "F4 1 0.3937 %"},     // inch title, metric part: 10 / 25.4
      {1, 1, 1, "F4 1 10.0000 %"},    // inch title, inch part: as stored
      {1, 0, 1, "F5 1 254.0000"},     // metric title, inch part: 10 x 25.4
      {0, 0, 2, "F1 2 26.5651"},      // an angle is in no units
      {1, 1, 2, "F1 2 26.5651"},
      {0, 1, 3, "F2 3 20.0000"},      // threads per inch for an inch title
      {0, 0, 3, "F3 3 1.2700"},       // the pitch for a metric one
      {1, 0, 3, "F3 3 1.2700"},       // neither converted with the part's units
      {0, 1, 4, "F2 4 14.0000"},      // rounded to a whole number
      {0, 0, 4, "F3 4 1.8500"},       // the pitch is not rounded
      {0, 1, 5, "F8 5 0.5000"},       // shape 2: 12.7 / 25.4
      {0, 0, 5, "F9 5 12.7000"},
      {1, 1, 6, "F6 6 1.0000"},       // shape 3
      {1, 0, 6, "F7 6 25.4000"},
      {0, 0, 7, "F1 7 0.0002"},
      {0, 0, 8, "F1 8 -0.0002"},
      {0, 0, 9, "F5 9 10.0000"},
      {0, 1, 10, "F1 10 5.7106"},     // atan2(1, 10)
      {0, 1, 11, "F2 11 0.0000"},
      {0, 0, 11, "F3 11 0.0000"},
  };
  for (const Case& c : cases) {
    rPart.info.units = c.partUnits;
    int32_t result = 7;
    EXPECT_EQ(Title(h, c.segment, c.inch, &result), c.title)
        << "segment " << c.segment << " inch " << c.inch << " part units " << c.partUnits;
    EXPECT_EQ(result, 0) << c.segment;
  }
}

TEST_F(HoleSegmentTitles, RefusalsLeaveAnEmptyTitle) {
  const int32_t h = HoleOf({{1, 1, 0, 10, 10, 0, 10}, {1, 5, 0, 10, 10, 10, 20}, {1, 1, 0, 8, 8, 20, 30}});
  struct Case {
    int32_t hole, segment, result;
  } cases[] = {
      {h, 2, -2},          // shape 5: no title
      {h, 0, -1},          // segments count from 1
      {h, 4, -1},          // one past the last
      {h + 1, 1, -1},      // one past the last hole
      {-1, 1, -1},
      {0, 1, -1},          // the import record only while an import runs
  };
  for (const Case& c : cases) {
    int32_t result = 7;
    EXPECT_EQ(Title(c.hole, c.segment, 0, &result), "") << c.hole << "/" << c.segment;
    EXPECT_EQ(result, c.result) << c.hole << "/" << c.segment;
  }
  EXPECT_EQ(qv_CreateHFSegmentPopUpItem(h, 1, 0, nullptr), -3);
  // A freed hole has no segments left to title.
  ASSERT_EQ(qv_DeleteHoleFeature(h), 0);
  int32_t result = 7;
  EXPECT_EQ(Title(h, 1, 0, &result), "");
  EXPECT_EQ(result, -1);
  // Without an open part the part's units are unknown, and a diameter cannot be converted.
  const int32_t g = HoleOf({{1, 1, 0, 10, 10, 0, 10}});
  rPart.open = 0;
  EXPECT_EQ(Title(g, 1, 0, &result), "");
  EXPECT_EQ(result, -1);
  rPart.open = 1;
}

TEST_F(HoleSegmentTitles, FormatsNotTakingANumberAndAValueAreNotUsed) {
  // A format is used only when it takes an integer and then one real; any other form, or a
  // missing item, would read arguments that are not there, so the plain form is written instead.
  PutTitles({"%d %d", "%s %f", "no values", "%.3f %d", "%d %.1f %f", "%d %.2f %n", "%5d|%-8.2f|%%"});
  const int32_t h = HoleOf({
      {1, 1, 0, 10, 0, 0, 10},       // format 1
      {2, 1, 1.27, 6, 6, 10, 20},    // format 2 (inch) or 3 (metric)
      {1, 1, 0, 10, 10, 20, 30},     // format 4 (inch) or 5 (metric)
      {1, 3, 0, 10, 10, 30, 40},     // format 6 (inch) or 7 (metric)
      {1, 2, 0, 10, 10, 40, 50},     // format 8 (inch) or 9 (metric), not in the list
  });
  rPart.info.units = 1;
  struct Case {
    int32_t inch, segment;
    const char* title;
  } cases[] = {
      {0, 1, "1: 26.5651"}, {1, 2, "2: 20"},  {0, 2, "2: 1.27"}, {1, 3, "3: 10"},
      {0, 3, "3: 254"},     {1, 4, "4: 10"},  {0, 4, "    4|254.00  |%"},
      {1, 5, "5: 10"},      {0, 5, "5: 254"},
  };
  for (const Case& c : cases) {
    int32_t result = 7;
    EXPECT_EQ(Title(h, c.segment, c.inch, &result), c.title) << c.segment << " inch " << c.inch;
    EXPECT_EQ(result, 0);
  }
}

TEST_F(HoleSegmentTitles, TheLanguageFileFormatsAreAllTaken) {
  // The list as the language file is built from: each of its nine items must be a usable format.
  std::ifstream in(KV_MACHINES_DIR "/../resources/english/hole_segment_texts.r");
  ASSERT_TRUE(in);
  std::stringstream all;
  all << in.rdbuf();
  const std::string text = all.str();
  ASSERT_NE(text.find("'STR#' (160,"), std::string::npos);
  std::vector<std::string> items;
  for (size_t at = text.find("{", text.find("{") + 1); (at = text.find("\n\t\t\"", at)) != std::string::npos;) {
    const size_t open = at + 3, close = text.find('"', open + 1);
    items.push_back(text.substr(open + 1, close - open - 1));
    at = close;
  }
  ASSERT_EQ(items.size(), 9u);
  PutTitles(items);
  const int32_t h = HoleOf({
      {1, 1, 0, 10, 0, 0, 10}, {2, 1, 1.27, 6, 6, 10, 20}, {1, 1, 0, 10, 10, 20, 30},
      {1, 3, 0, 10, 10, 30, 40}, {1, 2, 0, 10, 10, 40, 50},
  });
  rPart.info.units = 0;
  const int32_t segment[9] = {1, 2, 2, 3, 3, 4, 4, 5, 5};
  const int32_t inch[9] = {0, 1, 0, 1, 0, 1, 0, 1, 0};
  const char* value[9] = {"26.57", "20", "1.27", "0.3937", "10.000", "0.3937", "10.000", "0.3937", "10.000"};
  for (int k = 0; k < 9; ++k) {
    int32_t result = 7;
    const std::string title = Title(h, segment[k], inch[k], &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(title.rfind("Segment " + std::to_string(segment[k]) + ": ", 0), 0u) << k + 1 << ": " << title;
    EXPECT_NE(title.find(" " + std::string(value[k]) + " "), std::string::npos) << k + 1 << ": " << title;
  }
}

TEST(HoleSegmentTitleExport, PlugInsFindIt) {
  size_t n = 0;
  const QvExport* rows = QvPluginExports(&n);
  bool found = false;
  for (size_t i = 0; i < n; ++i)
    if (std::strcmp(rows[i].name, "qv_CreateHFSegmentPopUpItem") == 0)
      found = rows[i].address == reinterpret_cast<void (*)()>(&qv_CreateHFSegmentPopUpItem);
  EXPECT_TRUE(found);
}

// The hole feature tab's segment menus, once the titles are installed, list these titles: in
// the hole's own units, without the segments that have none.
TEST_F(HoleSegmentTitles, TheHoleTabsSegmentMenusTakeTheseTitles) {
  HoleSegmentMenuHooks before = GetHoleSegmentMenuHooks();
  SetHoleSegmentMenuHooks(HoleSegmentMenuHooks{});
  const int32_t h = HoleOf({{1, 1, 0, 10, 10, 0, 10}, {1, 5, 0, 10, 10, 10, 20}, {2, 1, 1.27, 6.35, 6.35, 20, 30}});
  EXPECT_TRUE(HoleSegmentMenuTitles(h).empty());
  InstallHoleSegmentMenuTitles();
  rPart.info.units = 0;
  using Texts = std::vector<std::string>;
  EXPECT_EQ(HoleSegmentMenuTitles(h), (Texts{"F5 1 10.0000", "F3 3 1.2700"}));
  GetHoleRec(h)->isInch = 1;
  EXPECT_EQ(HoleSegmentMenuTitles(h), (Texts{"F4 1 0.3937 %", "F2 3 20.0000"}));
  SetHoleSegmentMenuHooks(before);
}

}  // namespace
