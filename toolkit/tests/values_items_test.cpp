// Values, radio groups, texts, titles, pictures, pop-ups and tab flags of dialog items by kind.
#include "platform/controls.h"
#include "platform/toolbox_util.h"
#include "toolkit/items/item_values.h"
#include "toolkit/tests/values_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace values_test {
namespace {

// Adds nothing to the fixture; it gives these tests a suite name and ValuesControlsTest a base.
class ValuesItemsTest : public ValuesFixture {};

// ---- values by kind ------------------------------------------------------------------------------

TEST_F(ValuesItemsTest, ValueKindsReadTheirOwnFieldAndOthersReadZero) {
  struct Case {
    int16_t item;
    int32_t kind;
    int32_t expected;
  };
  // Each kind keeps its on state in its own member of the kind data, so the value has to be chosen
  // by the record's kind. Setting the fields directly tests the getter without relying on the
  // setter.
  Item(kCheck, kTKCheck).data.check.value = 1;
  Radio(kRadioA, 2, true);
  Item(kPictCOCO, kTKPictureCOCO).data.pictCOCO.on = 1;
  Item(kTextPict, kTKTextPictCOCO).data.textPictCOCO.on = 1;
  Item(kGenButton, kTKGenButton).data.genButton.pressed = 1;
  Item(kGeneric, kTKPictureButton).data.pictButton.on = 1;
  // A StaticText whose data bytes are not zero still has no value.
  Item(kLabel, kTKStaticText).data.raw[0] = 1;
  const Case cases[] = {
      {kCheck, kTKCheck, 1},          {kRadioA, kTKRadio, 1},     {kPictCOCO, kTKPictureCOCO, 1},
      {kTextPict, kTKTextPictCOCO, 1}, {kGenButton, kTKGenButton, 1}, {kGeneric, kTKPictureButton, 1},
      {kLabel, kTKStaticText, 0},
  };
  // The item number is printed on failure, since the expected value alone would not tell the
  // table's rows apart.
  for (const Case& c : cases) EXPECT_EQ(TKGetItemValue(W, c.item), c.expected) << c.item;
}

TEST_F(ValuesItemsTest, ValueOutsideTheRecordsOrWithoutAWindowIsZero) {
  // The check is turned on first, so that a zero below comes from the range and window tests and
  // not from an item that happens to be off.
  Item(kCheck, kTKCheck).data.check.value = 1;
  EXPECT_EQ(TKGetItemValue(W, -1), 0);
  EXPECT_EQ(TKGetItemValue(W, kItemCount + 1), 0);
  EXPECT_EQ(TKGetItemValue(W + 1, kCheck), 0);  // an empty slot
  EXPECT_EQ(TKGetItemValue(kNoWindow, kCheck), 0);
  TKSetItemValue(W, kItemCount + 1, 1, true);  // beyond the handle: nothing written, no crash
  TKSetItemValue(W, -3, 1, true);
  // The refused writes above must also have left the valid records as they were.
  EXPECT_EQ(TKGetItemValue(W, kCheck), 1);
}

// The last argument is passed both as true and as false; the stored value is the same either way.
// Only the item's kind decides whether anything is stored.
TEST_F(ValuesItemsTest, SetValueStoresForValueKindsOnly) {
  Item(kCheck, kTKCheck);
  Radio(kRadioA, 1, false);
  Item(kPictCOCO, kTKPictureCOCO);
  DlogItemRec& label = Item(kLabel, kTKStaticText);
  TKSetItemValue(W, kCheck, 1, false);
  TKSetItemValue(W, kRadioA, 1, false);
  TKSetItemValue(W, kPictCOCO, 1, true);
  TKSetItemValue(W, kLabel, 1, true);
  EXPECT_EQ(TKGetItemValue(W, kCheck), 1);
  EXPECT_EQ(TKGetItemValue(W, kRadioA), 1);
  EXPECT_EQ(TKGetItemValue(W, kPictCOCO), 1);
  // The unary plus makes a copy of the field. The record is packed, and EXPECT_EQ takes its
  // arguments by reference, which cannot be bound to a packed field that may be unaligned.
  EXPECT_EQ(+label.data.raw[0], 0);
  EXPECT_EQ(TKGetItemValue(W, kLabel), 0);
}

// The call returns the value after the toggle: 0 becomes 1, then 1 becomes 0. For a disabled check
// it returns the value it left in place.
TEST_F(ValuesItemsTest, ToggleCheckFlipsAnEnabledCheckOnly) {
  Item(kCheck, kTKCheck);
  EXPECT_EQ(TKToggleCheck(W, kCheck), 1);
  EXPECT_EQ(TKGetItemValue(W, kCheck), 1);
  EXPECT_EQ(TKToggleCheck(W, kCheck), 0);
  Rec(kCheck).enabled = false;
  // Starting the disabled check at 1 makes the two outcomes differ: a flip would answer 0, while
  // leaving it alone answers 1.
  Rec(kCheck).data.check.value = 1;
  EXPECT_EQ(TKToggleCheck(W, kCheck), 1);
  EXPECT_EQ(TKGetItemValue(W, kCheck), 1);
}

TEST_F(ValuesItemsTest, TogglePictItemsFlipEnabledItemsOfTheirKind) {
  Item(kPictCOCO, kTKPictureCOCO);
  Item(kTextPict, kTKTextPictCOCO, false);
  TKTogglePictItem(W, kPictCOCO);
  TKToggleTextPictItem(W, kTextPict);  // disabled
  TKTogglePictItem(W, kTextPict);      // wrong kind
  EXPECT_EQ(TKGetItemValue(W, kPictCOCO), 1);
  EXPECT_EQ(TKGetItemValue(W, kTextPict), 0);
  // The same call that did nothing before now flips the item, so it was the enabled flag that held
  // it back.
  Rec(kTextPict).enabled = true;
  TKToggleTextPictItem(W, kTextPict);
  EXPECT_EQ(TKGetItemValue(W, kTextPict), 1);
}

TEST_F(ValuesItemsTest, GenButtonAuxIsTheSecondStateOfGenButtonsOnly) {
  Item(kGenButton, kTKGenButton);
  DlogItemRec& check = Item(kCheck, kTKCheck);
  // The aux state and the on value are separate fields: storing 3 here leaves TKGetItemValue at 0.
  // On a check the call writes nothing, and the aux getter answers 0.
  TKSetGenButtonAux(W, kGenButton, 3);
  TKSetGenButtonAux(W, kCheck, 3);
  EXPECT_EQ(TKGetGenButtonAux(W, kGenButton), 3);
  EXPECT_EQ(TKGetGenButtonAux(W, kCheck), 0);
  EXPECT_EQ(+check.data.check.value, 0);
  EXPECT_EQ(TKGetItemValue(W, kGenButton), 0);  // the on value is another field
}

// Items that own a toolbox control: the dialog manager's own control of each 'DITL' control item.
class ValuesControlsTest : public ValuesItemsTest {
 protected:
  // Fetches the control the dialog manager made for an item and checks its type. EXPECT is used
  // because ASSERT can only return from a void function, so the next line must guard against null
  // itself; -1 then reports the missing control as a wrong type.
  ControlHandle Own(int16_t item, int16_t procId) {
    ControlHandle c = GetDialogItemControl(dialog_, item);
    EXPECT_NE(c, nullptr) << "item " << item;
    EXPECT_EQ(c ? (**c).procID : -1, procId) << "item " << item;
    return c;
  }
};

TEST_F(ValuesControlsTest, ValuesAndTitlesGoToTheItemsControls) {
  ControlHandle check = Own(kCheck, checkBoxProc);
  ControlHandle a = Own(kRadioA, radioButProc);
  ControlHandle b = Own(kRadioB, radioButProc);
  ControlHandle ok = Own(kOK, pushButProc);
  Item(kCheck, kTKCheck);
  Radio(kRadioA, 1, true);
  Radio(kRadioB, 1, false);
  Item(kOK, kTKButton);
  // Radio fills in the record only. The control is turned on by hand so that record and control
  // agree before TKSetRadio has to turn both off.
  SetControlValue(a, 1);
  TKSetItemValue(W, kCheck, 1, false);
  EXPECT_EQ(GetControlValue(check), 1);
  // The toggle starts from the 1 stored above, so it returns 0, and the control has to follow the
  // record.
  EXPECT_EQ(TKToggleCheck(W, kCheck), 0);
  EXPECT_EQ(GetControlValue(check), 0);
  // Choosing B must reach two controls: B goes on, and A, the other member of group 1, goes off.
  TKSetRadio(W, kRadioB);
  EXPECT_EQ(GetControlValue(a), 0);
  EXPECT_EQ(GetControlValue(b), 1);
  TKSetRadioValue(W, kRadioA, 1);
  EXPECT_EQ(GetControlValue(a), 1);
  TKSetItemTitle(W, kOK, "Apply");
  Str255 title{};
  GetControlTitle(ok, title);
  // The title is a counted string: byte 0 holds the length and the characters start at byte 1,
  // with no terminator to rely on.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(title + 1), title[0]), "Apply");
  char text[256];
  TKGetItemText(W, kOK, text);
  EXPECT_STREQ(text, "Apply");
  // The item's own text is the title too, for whoever reads it through the dialog manager.
  int16_t type = 0;
  Handle h = nullptr;
  Rect box{};
  GetDialogItem(dialog_, kOK, &type, &h, &box);
  ASSERT_NE(h, nullptr);
  getdialogitemtext(h, text);
  EXPECT_STREQ(text, "Apply");
  TKSetItemTitle(W, kCheck, "Fast");
  GetControlTitle(check, title);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(title + 1), title[0]), "Fast");
}

// ---- radio groups --------------------------------------------------------------------------------

TEST_F(ValuesItemsTest, SetRadioTurnsItsGroupOffAndLeavesOtherGroups) {
  // A and B share group 1 while C is alone in group 2. Choosing B therefore turns A off and leaves
  // C on, and each group reports its own choice. Group 3 has no radios and answers -1.
  Radio(kRadioA, 1, true);
  Radio(kRadioB, 1, false);
  Radio(kRadioC, 2, true);
  TKSetRadio(W, kRadioB);
  EXPECT_EQ(TKGetItemValue(W, kRadioA), 0);
  EXPECT_EQ(TKGetItemValue(W, kRadioB), 1);
  EXPECT_EQ(TKGetItemValue(W, kRadioC), 1);
  EXPECT_EQ(TKGetRadioGroupChoice(W, 1), kRadioB);
  EXPECT_EQ(TKGetRadioGroupChoice(W, 2), kRadioC);
  EXPECT_EQ(TKGetRadioGroupChoice(W, 3), -1);
}

TEST_F(ValuesItemsTest, SetRadioOnADisabledRadioLeavesTheGroupButSetRadioInGroupDoesNot) {
  Radio(kRadioA, 1, true);
  // B is disabled, so TKSetRadio must do nothing at all: turning A off without turning B on would
  // leave the group with no choice. TKSetRadioInGroup ignores the enabled flag and moves the
  // choice to B.
  Radio(kRadioB, 1, false, /*enabled=*/false);
  TKSetRadio(W, kRadioB);
  EXPECT_EQ(TKGetItemValue(W, kRadioA), 1);
  EXPECT_EQ(TKGetItemValue(W, kRadioB), 0);
  TKSetRadioInGroup(W, kRadioB, 1);
  EXPECT_EQ(TKGetItemValue(W, kRadioA), 0);
  EXPECT_EQ(TKGetItemValue(W, kRadioB), 1);
}

TEST_F(ValuesItemsTest, RadioValueAndFirstOnItem) {
  Radio(kRadioA, 1, false);
  Radio(kRadioB, 1, false);
  Radio(kRadioC, 1, false);
  EXPECT_EQ(TKFirstOnItem(W, kRadioA, kRadioC), kRadioA);  // none on: first
  // Any nonzero value counts as on and is stored as 1, so the 7 does not survive.
  TKSetRadioValue(W, kRadioC, 7);
  EXPECT_EQ(TKGetItemValue(W, kRadioC), 1);
  EXPECT_EQ(TKFirstOnItem(W, kRadioA, kRadioC), kRadioC);
  // Turning the only chosen radio off leaves the group without a choice. TKGetRadioGroupChoice
  // reports that as -1, whereas TKFirstOnItem falls back to the first item of its range.
  TKSetRadioValue(W, kRadioC, 0);
  EXPECT_EQ(TKGetRadioGroupChoice(W, 1), -1);
  EXPECT_EQ(TKGetRadioGroupChoice(W + 1, 1), -1);  // no records
}

// ---- texts ---------------------------------------------------------------------------------------

TEST_F(ValuesItemsTest, ItemTextInItsForms) {
  Item(kName, kTKEditText);
  TKSetItemText(W, kName, "Roughing end mill");
  char c[256];
  TKGetItemText(W, kName, c);
  EXPECT_STREQ(c, "Roughing end mill");
  char small[6];
  // Filling the buffer with 'x' shows that the terminator is really written: a size of 6 leaves
  // room for "Rough" and the closing zero.
  std::memset(small, 'x', sizeof small);
  TKGetItemTextN(W, kName, small, 6);
  EXPECT_STREQ(small, "Rough");
  Str255 p{};
  TKGetItemTextPStr(W, kName, p);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(p + 1), p[0]), "Roughing end mill");
  TKGetItemText(W, kPopUp, c);  // a user item holds no text
  EXPECT_STREQ(c, "");
  // Without a window the buffer is still set to an empty string, so the caller never reads the
  // text left from the call before.
  TKGetItemText(W + 1, kName, c);
  EXPECT_STREQ(c, "");
}

TEST_F(ValuesItemsTest, LongTextsOfMultiLineFieldsStayWhole) {
  Item(kName, kTKMultiLineEditText);
  // 400 characters are more than a counted string can hold, since its length byte ends at 255. The
  // sized form must therefore return the whole text, while the two 256-byte forms stop at 255.
  const std::string note(400, 'n');
  TKSetItemTitle(W, kName, note.c_str());
  char buf[1000];
  TKGetItemTextN(W, kName, buf, sizeof buf);
  EXPECT_EQ(std::string(buf), note);
  char small[256];
  TKGetItemText(W, kName, small);  // the 256-byte form keeps its 255 characters
  EXPECT_EQ(std::string(small), note.substr(0, 255));
  Str255 p{};
  TKGetItemTextPStr(W, kName, p);
  EXPECT_EQ(p[0], 255);
  // A null text empties the field.
  TKSetItemText(W, kName, nullptr);
  EXPECT_EQ(Text(kName), "");
}

// One call serves controls, static text and edit fields. The results are read through the dialog
// manager rather than the toolkit, so a title kept only in a record would not pass.
TEST_F(ValuesItemsTest, TitleByKind) {
  Item(kOK, kTKButton);
  Item(kCheck, kTKCheck);
  Item(kLabel, kTKStaticText);
  Item(kName, kTKEditText);
  Item(kNumber, kTKNumericEditText);
  TKSetItemTitle(W, kOK, "Done");
  TKSetItemTitle(W, kCheck, "Fast");
  TKSetItemTitle(W, kLabel, "Width:");
  TKSetItemTitle(W, kName, "Drill");
  TKSetItemTitle(W, kNumber, "2.5");
  EXPECT_EQ(Text(kOK), "Done");
  EXPECT_EQ(Text(kCheck), "Fast");
  EXPECT_EQ(Text(kLabel), "Width:");
  EXPECT_EQ(Text(kName), "Drill");
  EXPECT_EQ(Text(kNumber), "2.5");
}

TEST_F(ValuesItemsTest, TitleOfAGenericItemBeepsAndChangesNothing) {
  // The edit field stays Generic (never set up): its text must not change.
  const int32_t beeps = GetSysBeepCount();
  TKSetItemTitle(W, kName, "Drill");
  // One beep marks a title given to an item whose kind was never set. The kinds and numbers tried
  // below must leave the count where it is.
  EXPECT_EQ(GetSysBeepCount(), beeps + 1);
  EXPECT_EQ(Text(kName), "Tool");
  // Other kinds without a title change nothing and do not beep.
  Item(kName, kTKFrame);
  TKSetItemTitle(W, kName, "Drill");
  EXPECT_EQ(Text(kName), "Tool");
  EXPECT_EQ(GetSysBeepCount(), beeps + 1);
  TKSetItemTitle(W, kItemCount + 1, "x");  // beyond the records
  EXPECT_EQ(GetSysBeepCount(), beeps + 1);
}

TEST_F(ValuesItemsTest, TitlePStrLeavesTheCallersTextAsItWas) {
  Item(kTextPict, kTKTextPictCOCO);
  Item(kLabel, kTKStaticText);
  // A full 255-character counted text in exactly 256 bytes: nothing may be written past it or
  // into it.
  struct {
    // Both members are byte arrays, so the guard starts directly after byte 255 of the text. A
    // terminator written behind a full counted string would land in its first byte.
    Str255 text;
    unsigned char guard[8];
  } buf;
  buf.text[0] = 255;
  // The letters run through the alphabet, starting with 'b' at index 1, so text shifted by one
  // place would not compare equal.
  for (int i = 1; i <= 255; ++i) buf.text[i] = uint8_t('a' + i % 26);
  std::memset(buf.guard, 0xA5, sizeof buf.guard);
  Str255 before;
  std::memcpy(before, buf.text, sizeof before);
  TKSetItemTitlePStr(W, kTextPict, buf.text);
  TKSetItemTitlePStr(W, kLabel, buf.text);
  EXPECT_EQ(std::memcmp(before, buf.text, sizeof before), 0);
  for (unsigned char g : buf.guard) EXPECT_EQ(g, 0xA5);
  EXPECT_EQ(Text(kLabel), std::string(reinterpret_cast<char*>(before + 1), 255));
  // The TextPictCOCO's fields keep 79 characters and their terminator.
  EXPECT_EQ(std::string(Rec(kTextPict).data.textPictCOCO.normalText), std::string(reinterpret_cast<char*>(before + 1), 79));
  EXPECT_EQ(std::string(Rec(kTextPict).data.textPictCOCO.pressedText), std::string(reinterpret_cast<char*>(before + 1), 79));
}

// Each field holds 79 characters and a terminator. The texts are 120 long, so an unchecked copy
// would run over the field's end and change the 0x5A that follows the two fields.
TEST_F(ValuesItemsTest, TextPictTextsAreCutTo79CharactersWithinTheirFields) {
  DlogItemRec& button = Item(kTextPict, kTKTextPictButton);
  button.data.textPictButton.shadow = 0x5A;  // the byte after the two fields
  DlogItemRec& coco = Item(kGeneric, kTKTextPictCOCO);
  coco.data.textPictCOCO.shadow = 0x5A;
  const std::string longText(120, 'w');
  TKSetTextPictButtonText(W, kTextPict, longText.c_str());
  TKSetTextPictCOCOText(W, kGeneric, longText.c_str(), true);
  EXPECT_EQ(std::string(button.data.textPictButton.normalText), longText.substr(0, 79));
  EXPECT_EQ(std::string(button.data.textPictButton.pressedText), longText.substr(0, 79));
  EXPECT_EQ(+button.data.textPictButton.shadow, 0x5A);
  EXPECT_EQ(std::string(coco.data.textPictCOCO.pressedText), longText.substr(0, 79));
  EXPECT_EQ(+coco.data.textPictCOCO.shadow, 0x5A);
  // The last argument picks the state: true reached the pressed text above, and false sets the
  // normal text here.
  TKSetTextPictCOCOText(W, kGeneric, "Drill", false);
  EXPECT_STREQ(coco.data.textPictCOCO.normalText, "Drill");
  // Each call works on its own kind only.
  TKSetTextPictButtonText(W, kGeneric, "Mill");
  EXPECT_STREQ(coco.data.textPictCOCO.normalText, "Drill");
}

TEST_F(ValuesItemsTest, TextInFontPutsTheDefaultFontBack) {
  Item(kLabel, kTKStaticText);
  TKSetItemTextInFont(W, kLabel, "Feed", 3, 9);
  EXPECT_EQ(Text(kLabel), "Feed");
  // The calls asked for font 3 and size 9, then 4 and 10. The dialog's port must be back at font 0
  // and size 12 afterwards, or whatever is drawn next in it would take the item's font.
  EXPECT_EQ(dialog_->txFont, 0);
  EXPECT_EQ(dialog_->txSize, 12);
  TKSetItemTextInFontC(W, kLabel, "Speed", 4, 10);
  EXPECT_EQ(Text(kLabel), "Speed");
  EXPECT_EQ(dialog_->txSize, 12);
  TKSetItemTextAndFrame(W, kLabel, "Plunge");
  EXPECT_EQ(Text(kLabel), "Plunge");
}

// ---- pictures ------------------------------------------------------------------------------------

TEST_F(ValuesItemsTest, PictureByKind) {
  DlogItemRec& coco = Item(kPictCOCO, kTKPictureCOCO);
  DlogItemRec& textPict = Item(kTextPict, kTKTextPictCOCO);
  DlogItemRec& bg = Item(kGenButton, kTKBGPict);
  DlogItemRec& user = Item(kGeneric, kTKUserButton);
  DlogItemRec& label = Item(kLabel, kTKStaticText);
  // The pressed picture is the given id plus 100: 510 gives 610, 520 gives 620. A BGPict has one
  // id and stores 530 as it is; for the UserButton the pressed picture is checked, 540 giving 640.
  // A StaticText has no picture, so its data stays zero.
  TKSetItemPicture(W, kPictCOCO, 510, true);
  TKSetItemPicture(W, kTextPict, 520, false);
  TKSetItemPicture(W, kGenButton, 530, false);
  TKSetItemPicture(W, kGeneric, 540, false);
  TKSetItemPicture(W, kLabel, 550, true);
  EXPECT_EQ(+coco.data.pictCOCO.normalPict, 510);
  EXPECT_EQ(+coco.data.pictCOCO.pressedPict, 610);
  EXPECT_EQ(+textPict.data.textPictCOCO.normalPict, 520);
  EXPECT_EQ(+textPict.data.textPictCOCO.pressedPict, 620);
  EXPECT_EQ(+bg.data.bgPict.pictId, 530);
  EXPECT_EQ(+user.data.userButton.pressedPict, 640);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(+label.data.raw[i], 0);
}

TEST_F(ValuesItemsTest, PictureOfAButtonWithoutAPictureEntryIsLeftAlone) {
  DlogItemRec& ok = Item(kOK, kTKButton);
  TKSetItemPicture(W, kOK, 700, true);
  // The kind data must stay all zero: neither 700 nor a pressed id derived from it may be written
  // into a plain button.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(+ok.data.raw[i], 0);
}

// ---- pop-ups -------------------------------------------------------------------------------------

TEST_F(ValuesItemsTest, SetPopUpValueWithinAndPastTheMenu) {
  PopUp(kPopUp, {"One", "Two", "Three", "Four", "Five"}, 3);
  EXPECT_EQ(TKGetPopUpValue(W, kPopUp), 3);
  EXPECT_TRUE(TKSetPopUpValue(W, kPopUp, 5, true));
  EXPECT_EQ(TKGetPopUpValue(W, kPopUp), 5);
  // Entry 9 is past the five entries. The call reports false, yet it does change the selection: it
  // falls back to entry 1 instead of keeping 5.
  EXPECT_FALSE(TKSetPopUpValue(W, kPopUp, 9, true));
  EXPECT_EQ(TKGetPopUpValue(W, kPopUp), 1);
  // Moves the selection away from 1 first, so that the fallback caused by entry 0 can be seen.
  TKSetPopUpValue(W, kPopUp, 4, false);
  EXPECT_FALSE(TKSetPopUpValue(W, kPopUp, 0, false));
  EXPECT_EQ(TKGetPopUpValue(W, kPopUp), 1);
  Str255 p{};
  TKGetPopUpEntryText(W, kPopUp, p);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(p + 1), p[0]), "One");
}

TEST_F(ValuesItemsTest, FindPopUpEntryAnswersOneWhenNoEntryHasTheText) {
  PopUp(kPopUp, {"Drill", "Tap", "Bore", "tap"});
  // Starts as true so that the first search has to write false. The flag matters because a failed
  // search answers 1, which is also the number of a real entry.
  bool found = true;
  EXPECT_EQ(TKFindPopUpEntry(W, kPopUp, "Ream", false, &found), 1);
  EXPECT_FALSE(found);
  EXPECT_EQ(TKFindPopUpEntry(W, kPopUp, "Bore", true, &found), 3);
  EXPECT_TRUE(found);
  // With the fourth argument true the case must match, so "tap" finds entry 4. With false the
  // first match in any case wins, which is "Tap" at 2.
  EXPECT_EQ(TKFindPopUpEntry(W, kPopUp, "tap", true, &found), 4);
  EXPECT_EQ(TKFindPopUpEntry(W, kPopUp, "tap", false, &found), 2);
  EXPECT_EQ(TKFindPopUpEntry(W, kPopUp, "BORE", true, &found), 1);
  EXPECT_FALSE(found);
}

TEST_F(ValuesItemsTest, MenuEntryLookUpIsCaseInsensitiveButAccentsCount) {
  MenuHandle m = PopUp(kPopUp, {"Acier", "Fonte", "Cuivre"});
  setmenuitemtext(m, 2, "Font\xE9");  // an accented last letter (e acute)
  EXPECT_EQ(TKFindMenuEntry(m, "CUIVRE"), 3);
  // This lookup answers -1 when nothing matches, unlike TKFindPopUpEntry with its 1. The entry now
  // ends in an accented letter, so plain "Fonte" no longer matches it.
  EXPECT_EQ(TKFindMenuEntry(m, "Fonte"), -1);
  EXPECT_EQ(TKFindMenuEntry(m, "Laiton"), -1);
  EXPECT_EQ(TKFindMenuEntry(nullptr, "Acier"), -1);
  EXPECT_TRUE(TKPopUpHasText(m, "acier"));
  EXPECT_FALSE(TKPopUpHasText(m, "Laiton"));
}

TEST_F(ValuesItemsTest, SelectPopUpByTextSelectsOrChangesNothing) {
  PopUp(kPopUp, {"Inch", "Metric"}, 1);
  // With the last argument true the case counts: "metric" does not match "Metric" and the
  // selection stays at 1, with no fallback to notice. With false the same text selects entry 2.
  TKSelectPopUpByText(W, kPopUp, "metric", true);
  EXPECT_EQ(TKGetPopUpValue(W, kPopUp), 1);
  TKSelectPopUpByText(W, kPopUp, "metric", false);
  EXPECT_EQ(TKGetPopUpValue(W, kPopUp), 2);
  char c[256];
  TKGetPopUpEntryTextC(W, kPopUp, c);
  EXPECT_STREQ(c, "Metric");
}

TEST_F(ValuesItemsTest, AppendAndChangeEntriesLiterally) {
  MenuHandle m = PopUp(kPopUp, {"A"});
  TKAppendPopUpItem(W, kPopUp, "(disabled;<B");  // menu metacharacters stay text
  ASSERT_EQ(CountMItems(m), 2);
  char c[256];
  getmenuitemtext(m, 2, c);
  EXPECT_STREQ(c, "(disabled;<B");
  TKSetPopUpEntryText(W, kPopUp, 1, "First");
  TKSetPopUpEntryText(W, kPopUp, 3, "Past");  // no such entry
  getmenuitemtext(m, 1, c);
  EXPECT_STREQ(c, "First");
  // Naming entry 3 must not add it: the menu keeps its two entries.
  EXPECT_EQ(CountMItems(m), 2);
  EXPECT_EQ(TKGetPopUpMenu(W, kPopUp), m);
  EXPECT_EQ(TKGetItemDataHandle(W, kPopUp), reinterpret_cast<Handle>(m));
  // The label was given no kind in this test, so it has no menu to answer with.
  EXPECT_EQ(TKGetPopUpMenu(W, kLabel), nullptr);
  EXPECT_EQ(TKGetPopUpMenu(W + 1, kPopUp), nullptr);
}

TEST_F(ValuesItemsTest, EnablePopUpEntryWithinTheMenuOnly) {
  MenuHandle m = PopUp(kPopUp, {"A", "B"});
  TKEnablePopUpEntry(W, kPopUp, 2, false);
  EXPECT_FALSE(IsMenuItemEnabled(m, 2));
  TKEnablePopUpEntry(W, kPopUp, 2, true);
  EXPECT_TRUE(IsMenuItemEnabled(m, 2));
  TKEnablePopUpEntry(W, kPopUp, 3, false);
  TKEnablePopUpEntry(W, kPopUp, -1, false);
  EXPECT_TRUE(IsMenuItemEnabled(m, 1));
  // Only the record forgets the menu; the fixture still holds it and disposes it. With no menu the
  // search answers 1 and not found, and even entry 1 cannot be selected.
  Rec(kPopUp).data.popUp.menu = nullptr;
  TKEnablePopUpEntry(W, kPopUp, 1, false);  // no menu
  bool found = true;
  EXPECT_EQ(TKFindPopUpEntry(W, kPopUp, "A", false, &found), 1);
  EXPECT_FALSE(found);
  EXPECT_FALSE(TKSetPopUpValue(W, kPopUp, 1, false));
}

// ---- tab flags -----------------------------------------------------------------------------------

TEST_F(ValuesItemsTest, TabFlagsSetTheirBitAndBeepPastTheTabCount) {
  DlogItemRec& tabs = Item(kTabs, kTKTabs);
  tabs.data.tabs.tabCount = 3;
  // One cleared 32-bit word for each tab, 12 bytes for three tabs.
  tabs.data.tabs.flags = NewHandleClear(3 * 4);
  // Tabs are numbered from 1, so tab 1 is word 0. The handle is dereferenced anew at each call
  // rather than keeping a pointer into a block that may move.
  auto flag = [&](int tab) { return reinterpret_cast<uint32_t*>(*tabs.data.tabs.flags)[tab - 1]; };
  TKSetTabEnabled(W, kTabs, 1, true);
  TKMarkTab(W, kTabs, 1, true);
  TKMarkTab(W, kTabs, 3, true);
  // Enabled is bit 0 and marked is bit 1, so both together give 3 and a mark alone gives 2.
  // Disabling tab 1 below must clear bit 0 and keep the mark.
  EXPECT_EQ(flag(1), 3u);
  EXPECT_EQ(flag(2), 0u);
  EXPECT_EQ(flag(3), 2u);
  TKSetTabEnabled(W, kTabs, 1, false);
  EXPECT_EQ(flag(1), 2u);
  const int32_t beeps = GetSysBeepCount();
  // Tab 4 is past the three tabs and tab 0 is before the first, so each call beeps once. The
  // handle's size is checked to show that it was not grown to fit.
  TKSetTabEnabled(W, kTabs, 4, true);
  TKMarkTab(W, kTabs, 0, true);
  EXPECT_EQ(GetSysBeepCount(), beeps + 2);
  EXPECT_EQ(+GetHandleSize(tabs.data.tabs.flags), 12);
  // The fixture disposes the records but not handles stored inside them, so the test frees this
  // one and clears the field and the count that described it.
  DisposeHandle(tabs.data.tabs.flags);
  tabs.data.tabs.flags = nullptr;
  tabs.data.tabs.tabCount = 0;
  TKMarkTab(W, kTabs, 1, true);  // a strip without tabs: nothing, no beep
  EXPECT_EQ(GetSysBeepCount(), beeps + 2);
}

}  // namespace
}  // namespace values_test
