// The set-up records of user-text and text-and-picture items, read back from a dialog of the
// test: the item's own text, the packed font and placement, the indent only for the placements
// that indent, and the two texts and flag of an item already set up as a text-and-picture item.
#include "ui/processdlg/user_text_rec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/dialogs.h"
#include "platform/quickdraw.h"
#include "platform/resource_records.h"
#include "platform/resources.h"
#include "platform/tests/scratch_res_file.h"
#include "platform/windows.h"
#include "toolkit/dlog/cdlog.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/text_style.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"

namespace {

constexpr int16_t kWindow = 135, kDlog = 9301;

class UserTextRec : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGraf();
    InitWindows();
    InitDialogs(nullptr);
    ClearWindowTable();
    res_ = std::make_unique<ScratchResFile>("user_text_rec.rsc");
    DlogRecord d;
    d.bounds = {60, 60, 200, 360};
    d.itemsID = kDlog;
    DitlRecord items;
    items.items.push_back({0, {10, 10, 26, 200}, statText, "Stock to leave"});
    items.items.push_back({0, {30, 10, 50, 120}, userItem, ""});
    items.items.push_back({0, {60, 10, 80, 120}, userItem, ""});
    res_->Add("DLOG", kDlog, EncodeDlog(d));
    res_->Add("DITL", kDlog, EncodeDitl(items));
    UseResFile(res_->Ref());
    ASSERT_TRUE(NewDlogWindow(kDlog, kWindow, true));
  }
  void TearDown() override {
    if (WindowPtr w = GetWindowOfNumber(kWindow)) {
      DisposeWindow(w);
      gWindowTable[kWindow].window = nullptr;
    }
    ClearWindowTable();
    res_.reset();
  }
  static std::string Text(const TextStyleBlock& b) { return std::string(reinterpret_cast<const char*>(b.text + 1), b.text[0]); }
  std::unique_ptr<ScratchResFile> res_;
};

TEST_F(UserTextRec, AUserTextTakesTheItemsTextFont0Size12Style4AndItsPlacement) {
  TextStyleBlock r;
  std::memset(&r, 0x5A, sizeof r);
  EXPECT_EQ(MakeUserTextRec(&r, kWindow, 1, int32_t(0x00070003)), &r);
  EXPECT_EQ(Text(r), "Stock to leave");
  EXPECT_EQ(r.text[r.text[0] + 1], 0);
  EXPECT_EQ(int(r.font), 0);
  EXPECT_EQ(int(r.size), 12);
  EXPECT_EQ(int(r.style), 4);
  EXPECT_EQ(int(r.justification), 3);
  EXPECT_EQ(int(r.value), 7);
  EXPECT_EQ(int(r.indent), 0);
  EXPECT_EQ(int(r.color.red) | int(r.color.green) | int(r.color.blue), 0) << "black text";
  // Set up from it, the item shows that text.
  TKInitUserText(true, kWindow, 1, &r, 0);
  EXPECT_EQ(Text(TKItemRec(kWindow, 1)->data.userText.style), "Stock to leave");
  // A window that is not open gives an empty text, not garbage.
  MakeUserTextRec(&r, 371, 1, 0);
  EXPECT_EQ(int(r.text[0]), 0);
  EXPECT_EQ(MakeUserTextRec(nullptr, kWindow, 1, 0), nullptr);
}

TEST_F(UserTextRec, ATextAndPictureRecordPacksFontAndIndentsOnlyForPlacements3And5) {
  struct Case {
    int32_t value;
    int16_t justification, blockValue, indent;
  };
  const Case cases[] = {{3, 3, 0, 9}, {5, 5, 0, 9}, {1, 1, 0, 0}, {0, 0, 0, 0}, {4, 4, 0, 0},
                        {0x00010003, 3, 1, 0}};  // 65539 is not 3: no indent
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    TextStyleBlock r;
    std::memset(&r, 0x5A, sizeof r);
    MakeUserTextRecEx(&r, kWindow, 1, "Rapid in", "Rapid in on", 9, int32_t(0x000A0003), c.value, 1);
    EXPECT_EQ(Text(r), "Rapid in");
    EXPECT_EQ(int(r.font), 3);
    EXPECT_EQ(int(r.size), 10);
    EXPECT_EQ(int(r.style), 0);
    EXPECT_EQ(int(r.justification), c.justification);
    EXPECT_EQ(int(r.value), c.blockValue);
    EXPECT_EQ(int(r.indent), c.indent);
  }
}

TEST_F(UserTextRec, AnItemAlreadyTextAndPictureTakesBothTextsAndTheFlag) {
  const TextStyleBlock plain = TKTextStyle("", 0, 0);
  TKInitTextPictCOCO(true, false, kWindow, 2, &plain, 0, 0);
  TKInitTextPictButton(true, false, kWindow, 3, &plain, 0);
  const std::string longer(100, 'x');
  TextStyleBlock r;
  MakeUserTextRecEx(&r, kWindow, 2, "Off", "On", 0, 0, 0, 1);
  MakeUserTextRecEx(&r, kWindow, 3, longer.c_str(), nullptr, 0, 0, 0, 0);
  const auto& coco = TKItemRec(kWindow, 2)->data.textPictCOCO;
  EXPECT_STREQ(coco.normalText, "Off");
  EXPECT_STREQ(coco.pressedText, "On");
  EXPECT_EQ(int(coco.shadow), 1);
  const auto& button = TKItemRec(kWindow, 3)->data.textPictButton;
  EXPECT_EQ(std::string(button.normalText), longer.substr(0, 79));
  EXPECT_STREQ(button.pressedText, "");
  EXPECT_EQ(int(button.shadow), 0);
  // A static text is not a text-and-picture item: its record is left as it is.
  const DlogItemRec before = *TKItemRec(kWindow, 1);
  MakeUserTextRecEx(&r, kWindow, 1, "Off", "On", 0, 0, 0, 1);
  EXPECT_EQ(std::memcmp(&before, TKItemRec(kWindow, 1), sizeof before), 0);
  // Items past the dialog's last and item 0 are refused.
  MakeUserTextRecEx(&r, kWindow, 9, "Off", "On", 0, 0, 0, 1);
  MakeUserTextRecEx(&r, kWindow, 0, "Off", "On", 0, 0, 0, 1);
}

}  // namespace
