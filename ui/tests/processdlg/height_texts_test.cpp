// The drilling dialog's height texts in the main, hole feature and mill feature tabs of a
// current drilling process, by the clearance mode, the main tab's depth and the work piece.
#include "ui/processdlg/height_texts.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/memory.h"
#include "platform/resource_records.h"
#include "platform/tests/scratch_res_file.h"
#include "platform/windows.h"
#include "toolkit/dlog/cdlog.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "ui/processdlg/attr_links.h"
#include "ui/processdlg/tab_marks.h"
#include "ui/tests/processdlg/proc_rules_fixture.h"

namespace {

// Builds a real attribute named Top. The value is stored as the raw bytes of the double, so the
// buffer is sized before the copy, and the name is filled in both its narrow and its wide form.
UserAttr TopAttr(double value) {
  UserAttr a;
  a.name = "Top";
  a.wideName = u"Top";
  a.type = kAttrTypeReal;
  a.value.resize(sizeof value);
  std::memcpy(a.value.data(), &value, sizeof value);
  return a;
}

constexpr int16_t kDlog = 3195;
// What the hole tab was last told to show. The strings are set to "unset" in SetUp, which tells a
// text that was never written from one written as empty.
std::string gClearance, gDepth, gBottom;

// Takes the place of the hole feature tab in window 133 and records the three texts instead of
// drawing them, so the tests can compare them without any items in that window.
class HoleTab : public CDlog, public ProcHoleTabTexts {
 public:
  HoleTab() : CDlog(kDlog, 133, true) {}
  void ShowClearanceText(const char* t) override { gClearance = t; }
  void ShowDepthText(const char* t) override { gDepth = t; }
  void ShowBottomText(const char* t) override { gBottom = t; }
};

class HeightTexts : public procdlgtest::ProcRulesTest {
 protected:
  void SetUp() override {
    ProcRulesTest::SetUp();
    InitGraf();
    InitWindows();
    InitDialogs(nullptr);
    ClearWindowTable();
    file_ = std::make_unique<ScratchResFile>("heights.rsc");
    DlogRecord dlog;
    dlog.bounds = {40, 40, 300, 400};
    dlog.visible = true;
    dlog.itemsID = kDlog;
    dlog.title = "Tab";
    DitlRecord ditl;
    // All 110 items are edit texts one unit high: the tests need the item numbers up to 107 to
    // exist, not a usable layout.
    for (int i = 0; i < 110; ++i) ditl.items.push_back({0, {int16_t(i), 10, int16_t(i + 1), 60}, editText, ""});
    file_->Add("DLOG", kDlog, EncodeDlog(dlog));
    file_->Add("DITL", kDlog, EncodeDitl(ditl));
    // The dialog objects are not kept here; TearDown finds them again through the window table and
    // deletes them.
    for (int16_t w : {int16_t(132), int16_t(136)}) ASSERT_TRUE((new CDlog(kDlog, w, true))->HasWindow());
    ASSERT_TRUE((new HoleTab)->HasWindow());
    for (int16_t w : {int16_t(132), int16_t(136)})
      for (int16_t item : {11, 13, 60, 61, 68, 84, 107}) TKInitEditText(true, w, item, 1, 0, 0);
    gClearance = gDepth = gBottom = "unset";
    // One listed feature whose real attribute "Top" is 2.5.
    AttrLinkHooks a;
    // The attribute's definition carries 0 and feature 7 carries 2.5, so a shown 2.5 can only have
    // come from the feature. Masks other than the real one get no attributes.
    a.globalAttrs = [](uint32_t mask, std::vector<UserAttr>* out) {
      if (mask == kAttrMaskReal) out->push_back(TopAttr(0));
    };
    a.featureList = [](std::vector<int32_t>* out) { out->push_back(7); };
    a.attrsFromFeature = [](int32_t, std::vector<UserAttr>* out) { out->push_back(TopAttr(2.5)); };
    SetAttrLinkHooks(a);
  }
  void TearDown() override {
    SetAttrLinkHooks(AttrLinkHooks{});
    for (int16_t n = 0; n < kNoWindow; ++n) {
      if (CWind* object = WindowObjectOf(n)) delete object;
      // The slot is looked up after its object has been deleted, so that just the window and item
      // records still held there are disposed of. The scratch file is closed after the windows
      // built from it are gone.
      if (WindowSlotRec* s = WindowSlotOf(n)) {
        if (s->window) DisposeWindow(s->window);
        if (s->itemRecords) DisposeHandle(s->itemRecords);
      }
    }
    ClearWindowTable();
    file_.reset();
    ProcRulesTest::TearDown();
  }
  static std::string Text(int16_t w, int16_t item) {
    char t[256] = {};
    TKGetItemTextN(w, item, t, sizeof t);
    return t;
  }
  // Makes process 1 current with clearance 1.5 and the given clearance mode. Kind 0 is a drilling;
  // another kind serves to show that the texts are left alone.
  static void Drill(int32_t cp1Mode, int32_t kind = 0) {
    trOpInfo info = Mill(kind);
    info.set(OpInfoCommon::kClearance0, 1.5);
    SetFeatHeightsMode(info, FeatHeightsMode::cp1, cp1Mode);
    const int32_t name = OpInfoMill::FeatureBindingOffset(info) + 57;
    // The attribute name takes two bytes a letter and the first of each pair is written: T at
    // name, o at name + 2, p at name + 4.
    for (int i = 0; i < 3; ++i) info.bytes[name + 2 * i] = uint8_t("Top"[i]);
    MakeCurrent(1, info, 1);
  }
  std::unique_ptr<ScratchResFile> file_;
};

TEST_F(HeightTexts, ClearanceDepthAndSelectionTexts) {
  struct Case {
    int32_t mode;
    std::string feature, hole;
  };
  // Modes 1 and 4 show the record's 1.5 in both feature tabs. Mode 3 takes 2.5 from the attribute
  // in the mill feature tab, while the hole tab still gets 1.5. Modes 2 and 0 leave the clearance
  // blank.
  const Case cases[] = {
      {1, "1.5", "1.5"}, {4, "1.5", "1.5"}, {3, "2.5", "1.5"}, {2, "", ""}, {0, "", ""},
  };
  for (const Case& c : cases) {
    Drill(c.mode);
    SetItemReal(132, 13, -0.75);
    ShowDrillHeightTexts();
    EXPECT_EQ(GetItemReal(136, 60), c.feature.empty() ? 0.0 : std::stod(c.feature)) << c.mode;
    // An empty item also reads as 0, so the text itself is tested to tell a blank from a written
    // zero.
    EXPECT_EQ(Text(136, 60).empty(), c.feature.empty()) << c.mode;
    EXPECT_EQ(Text(132, 11).empty(), c.feature.empty()) << c.mode;
    // Parsing and printing again makes the comparison independent of the number format: 1.5
    // becomes "1.500000" and its first three characters are compared.
    EXPECT_EQ(gClearance.empty() ? "" : std::to_string(std::stod(gClearance)).substr(0, 3), c.hole) << c.mode;
    EXPECT_DOUBLE_EQ(std::stod(gDepth), -0.75) << c.mode;
    EXPECT_DOUBLE_EQ(GetItemReal(136, 61), -0.75) << c.mode;
    EXPECT_DOUBLE_EQ(std::stod(gBottom), 0) << "nothing is selected";
  }
  // Not a drilling: nothing is written.
  Drill(1, 1);
  // The loop left a depth text behind, so the marker is set again; without it an unwanted write of
  // the same depth would go unnoticed.
  gDepth = "unset";
  ShowDrillHeightTexts();
  EXPECT_EQ(gDepth, "unset");
}

TEST_F(HeightTexts, TheDepthTextsTakeTheWorkPiecesOffset) {
  // Without a machine's work piece table the part offset of work piece 1 is 0.
  Drill(1);
  // The 9 is a stale value in each depth item and in the hole tab's text, so a 0 afterwards proves
  // that the recalculation wrote there.
  for (int16_t w : {int16_t(132), int16_t(136)})
    for (int16_t item : {13, 61, 107}) SetItemReal(w, item, 9);
  gDepth = "9";
  RecalcDrillDepth();
  EXPECT_DOUBLE_EQ(GetItemReal(132, 13), 0);
  EXPECT_DOUBLE_EQ(std::stod(gDepth), 0);
  EXPECT_DOUBLE_EQ(GetItemReal(136, 61), 0);
  EXPECT_DOUBLE_EQ(GetItemReal(132, 107), 0);  // nothing selected
  // With nothing selected the selected Z counts as 0, and the sum is item 84 alone: 0 + 0.5.
  SetItemReal(132, 84, 0.5);
  EXPECT_DOUBLE_EQ(SelectedZPlus84(), 0.5);
}

}  // namespace
