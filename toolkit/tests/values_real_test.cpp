// Real numbers in numeric items: formats, diameter display, reading typed texts, the number
// texts, the edit checks and the help index of items.
#include "platform/toolbox_util.h"
#include "services/alerts.h"
#include "services/res_access.h"
#include "services/callback_lists.h"
#include "toolkit/dlog/cdlog.h"
#include "toolkit/items/edit_validation.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "toolkit/tests/values_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace values_test {
namespace {

// Takes the length from byte 0, since a counted string need not have a terminator.
std::string P(const unsigned char* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

// The length has to fit in one byte, so the text may have at most 255 characters. No terminator is
// added.
void ToP(const std::string& s, Str255 out) {
  out[0] = uint8_t(s.size());
  std::memcpy(out + 1, s.data(), s.size());
}

// ---- what the diameter hooks answer in a test
bool gDiameterDisplay = false;
bool gRadiusOverride = false;
// One call of the editValueRejected hook. The message is kept as a string of its own, so it does
// not depend on how long the caller's pointer stays valid.
struct Rejected {
  int16_t window, item;
  int32_t code;
  std::string message;
};
std::vector<Rejected> gRejected;

class ValuesRealTest : public ValuesFixture {
 protected:
  void SetUp() override {
    // The base goes first because it installs empty hooks; run later, it would wipe out the ones
    // set below.
    ValuesFixture::SetUp();
    gDiameterDisplay = false;
    gRadiusOverride = false;
    // The globals outlive each test, so what an earlier test left in them must be cleared here.
    gRejected.clear();
    ToolkitHooks h;
    // These hooks read the globals when they are called, so a test can switch the answers halfway
    // through without installing the hooks again.
    h.diameterDisplay = [] { return gDiameterDisplay; };
    h.radiusOverride = [] { return gRadiusOverride; };
    h.editValueRejected = [](int16_t w, int16_t i, int32_t code, const char* m) {
      gRejected.push_back({w, i, code, m});
    };
    SetToolkitHooks(h);
  }
};

// ---- formats -------------------------------------------------------------------------------------

TEST_F(ValuesRealTest, FormatDecimalsByCodeAndUnits) {
  // Indexed by format code; the -1 at 0 only fills the place, as the loop starts at 1. Codes
  // outside 1 to 19 take the default precision, which is 5 in inches and 3 in metric. Codes 6 and
  // 19 are tried again in metric to show that their own decimals do not follow the units.
  const int32_t table[20] = {-1, 5, 3, 3, 4, 5, 14, 4, 5, 6, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
  for (int32_t code = 1; code <= 19; ++code) EXPECT_EQ(TKFormatDecimals(code), table[code]) << code;
  EXPECT_EQ(TKFormatDecimals(0), 5);
  EXPECT_EQ(TKFormatDecimals(20), 5);
  EXPECT_EQ(TKFormatDecimals(-3), 5);
  SetPartUnits(false);
  EXPECT_EQ(TKFormatDecimals(0), 3);
  EXPECT_EQ(TKFormatDecimals(6), 14);
  EXPECT_EQ(TKFormatDecimals(19), 15);
  EXPECT_EQ(GetRealPrecision(), 3);
}

TEST_F(ValuesRealTest, SetItemRealShowsTheFormatsDecimalsWithoutTrailingZeros) {
  // Format code 0 uses the default of 5 decimals, so a third shows as 0.33333. Code 6 gives 14
  // decimals, but 2.5 still shows as "2.5" because trailing zeros are cut.
  Numeric(kNumber, kTKNumericEditText, kTKCheckAny, 0, kNumberFrame);
  SetItemReal(W, kNumber, 1.0 / 3.0);
  EXPECT_EQ(Text(kNumber), "0.33333");
  Rec(kNumber).data.numeric.formatCode = 6;
  SetItemReal(W, kNumber, 2.5);
  EXPECT_EQ(Text(kNumber), "2.5");
  SetItemReal(W, kNumber, 1.0 / 3.0);
  EXPECT_EQ(Text(kNumber), "0.33333333333333");
  SetPartUnits(false);
  Rec(kNumber).data.numeric.formatCode = 0;
  SetItemRealValue(W, kNumber, 12.0);
  EXPECT_EQ(Text(kNumber), "12");
  // With three metric decimals this rounds to zero, and the text must be "0" without a minus sign,
  // although the record keeps the value itself.
  SetItemReal(W, kNumber, -0.0001);
  EXPECT_EQ(Text(kNumber), "0");
  // The record keeps the full value at byte 47, where the shell reads it.
  double atByte47 = 0;
  // Copied byte by byte, because offset 47 is not aligned for a double. The offset is part of the
  // record's layout, so adding or resizing a field before it breaks this check.
  std::memcpy(&atByte47, reinterpret_cast<const uint8_t*>(&Rec(kNumber)) + 47, sizeof atByte47);
  EXPECT_EQ(atByte47, -0.0001);
}

TEST_F(ValuesRealTest, SetItemRealPlacesUsesItsDecimalsForTheCallOnly) {
  Numeric(kNumber, kTKNumericEditText, kTKCheckAny, 0, kNumberFrame);
  SetItemRealPlaces(W, kNumber, 3.14159265, 2);
  EXPECT_EQ(Text(kNumber), "3.14");
  EXPECT_EQ(GetRealPrecision(), 5);
  // With no decimals the text has no decimal point, and the zeros of 100 must not be cut as
  // trailing zeros.
  SetItemRealPrec(W, kNumber, 100.0, 0);
  EXPECT_EQ(Text(kNumber), "100");
  // Sets a precision that is neither the default nor the 3 asked for next, so the 5 found
  // afterwards shows that the default was put back, not the earlier setting.
  SetRealPrecision(1);
  SetItemRealPlaces(W, kNumber, 2.0, 3);
  EXPECT_EQ(GetRealPrecision(), 5);  // back to the part's default, whatever was set before
  // A format code's own decimals are not the default's.
  Rec(kNumber).data.numeric.formatCode = 4;
  // Format code 4 brings its own four decimals, so the 2 passed here has no effect and the text is
  // 3.1416.
  SetItemRealPlaces(W, kNumber, 3.14159265, 2);
  EXPECT_EQ(Text(kNumber), "3.1416");
}

// ---- diameter display ----------------------------------------------------------------------------

TEST_F(ValuesRealTest, DiameterItemsShowDoubleAndReadHalfWhileDiametersAreShown) {
  Numeric(kRadDia, kTKRadDiaNumericEditText, kTKCheckAny, 0, 0);
  Numeric(kNumber, kTKNumericEditText, kTKCheckAny, 0, kNumberFrame);
  gDiameterDisplay = true;
  SetItemReal(W, kRadDia, 1.25);
  // The record holds the number as displayed: a radius of 1.25 is stored and shown as 2.5.
  // GetItemReal halves it again, so callers deal in radii throughout.
  EXPECT_EQ(+Rec(kRadDia).data.numeric.value, 2.5);
  EXPECT_EQ(Text(kRadDia), "2.5");
  EXPECT_EQ(GetItemReal(W, kRadDia), 1.25);
  // A plain numeric item is no diameter item until it is put in diameter mode.
  SetItemReal(W, kNumber, 1.25);
  EXPECT_EQ(Text(kNumber), "1.25");
  TKSetDiameterMode(W, kNumber, true);
  EXPECT_TRUE(TKIsDiameterItem(W, kNumber));
  SetItemReal(W, kNumber, 1.25);
  EXPECT_EQ(Text(kNumber), "2.5");
  EXPECT_EQ(GetItemReal(W, kNumber), 1.25);
  // The radius override, or no diameter display, shows the value as it is.
  gRadiusOverride = true;
  SetItemReal(W, kRadDia, 1.25);
  EXPECT_EQ(Text(kRadDia), "1.25");
  EXPECT_EQ(GetItemReal(W, kRadDia), 1.25);
  gRadiusOverride = false;
  gDiameterDisplay = false;
  SetItemReal(W, kRadDia, 1.25);
  EXPECT_EQ(Text(kRadDia), "1.25");
}

TEST_F(ValuesRealTest, HiddenItemReadsZeroInDiameterDisplayWithTheCheckFlag) {
  Numeric(kNumber, kTKNumericEditText, kTKCheckAny, 0, kNumberFrame);
  SetItemReal(W, kNumber, 4.0);
  HideDialogItem(dialog_, kNumber);
  // The dialog manager hides an item by moving it 16384 to the right. The record has its own copy
  // of the rectangle, so the test moves that copy by the same amount.
  Rec(kNumber).rect.left = int16_t(Rec(kNumber).rect.left + 16384);
  EXPECT_EQ(GetItemReal(W, kNumber, 1), 4.0);  // no diameter display
  gDiameterDisplay = true;
  // Zero is answered only when three things meet: the item is hidden, diameters are shown and the
  // flag is 1. Dropping the flag, or the diameter display as above, gives the stored 4.0.
  EXPECT_EQ(GetItemReal(W, kNumber, 1), 0.0);
  EXPECT_EQ(GetItemReal(W, kNumber, 0), 4.0);
  EXPECT_EQ(GetItemRealEx(W, kNumber, true, true), 4.0);
}

TEST_F(ValuesRealTest, DiameterModeSetsTheFrameItemUpAgainDisabled) {
  Numeric(kNumber, kTKNumericEditText, kTKCheckAny, 0, kNumberFrame);
  // The frame starts out enabled, so finding it disabled afterwards shows that the mode change set
  // up its record again. The number item names its frame through frameItem.
  Item(kNumberFrame, kTKFrame, true);
  DlogItemRec& label = Item(kLabel, kTKStaticText);
  TKSetDiameterMode(W, kNumber, true);
  EXPECT_EQ(+Rec(kNumberFrame).kind, kTKFrame);
  EXPECT_FALSE(+Rec(kNumberFrame).enabled);
  TKSetDiameterMode(W, kNumber, false);
  EXPECT_FALSE(TKIsDiameterItem(W, kNumber));
  EXPECT_EQ(+Rec(kNumberFrame).kind, kTKFrame);
  // Setting the frame up again also resets its help id to -1, so an id given to it before the mode
  // change does not last.
  EXPECT_EQ(+Rec(kNumberFrame).helpId, -1);
  // Other kinds keep their data.
  TKSetDiameterMode(W, kLabel, true);
  EXPECT_FALSE(TKIsDiameterItem(W, kLabel));
  EXPECT_EQ(+label.data.raw[0], 0);
}

TEST_F(ValuesRealTest, EditCheckCodeOfEditTextAndNumericEditTextOnly) {
  DlogItemRec& name = Item(kName, kTKEditText);
  Numeric(kNumber, kTKNumericEditText, kTKCheckAny, 0, kNumberFrame);
  DlogItemRec& radDia = Numeric(kRadDia, kTKRadDiaNumericEditText, kTKCheckAny, 0, 0);
  TKSetEditCheckCode(W, kName, kTKCheckWhole);
  TKSetEditCheckCode(W, kNumber, kTKCheckPositive);
  // The call has no effect on this kind, although it stores its check code in the same numeric
  // data; the code stays at kTKCheckAny.
  TKSetEditCheckCode(W, kRadDia, kTKCheckPositive);
  EXPECT_EQ(+name.data.edit.checkCode, kTKCheckWhole);
  EXPECT_EQ(+Rec(kNumber).data.numeric.checkCode, kTKCheckPositive);
  EXPECT_EQ(+radDia.data.numeric.checkCode, kTKCheckAny);
}

// ---- reading what was typed ----------------------------------------------------------------------

TEST_F(ValuesRealTest, GetItemRealReadsTypedTextIntoTheRecord) {
  Numeric(kNumber, kTKNumericEditText, kTKCheckAny, 0, kNumberFrame);
  // The field shows 0.33333, but the next read must answer the exact third. As long as the text is
  // what the toolkit itself wrote, the record's value is used, so reading does not lose digits.
  SetItemReal(W, kNumber, 1.0 / 3.0);
  // The text as shown keeps the full value.
  EXPECT_EQ(GetItemReal(W, kNumber), 1.0 / 3.0);
  // The part after the colon counts sixtieths: 2 + 30/60 = 2.5. Reading the item also stores the
  // result in its record.
  Type(kNumber, "2:30");
  EXPECT_EQ(GetItemReal(W, kNumber), 2.5);
  EXPECT_EQ(+Rec(kNumber).data.numeric.value, 2.5);
  Type(kNumber, "oops");  // no number: the value stays
  EXPECT_EQ(GetItemReal(W, kNumber), 2.5);
  // A text item answers the number its text starts with.
  Item(kName, kTKEditText);
  Type(kName, "7.25 mm");
  EXPECT_EQ(GetItemReal(W, kName), 7.25);
  // A text that does not start with a number reads as 0. A numeric item differs, as it kept its
  // last value above.
  Type(kName, "Tool");
  EXPECT_EQ(GetItemReal(W, kName), 0.0);
}

TEST_F(ValuesRealTest, GetItemRealTakesTheShellsCalculatorWhenItIsThere) {
  Numeric(kNumber, kTKNumericEditText, kTKCheckAny, 0, kNumberFrame);
  // Starts from the hooks in force and changes one, so the diameter hooks from SetUp stay in
  // place.
  ToolkitHooks h = GetToolkitHooks();
  // Returning true says that the hook has supplied the value. It always answers 42 and ignores its
  // arguments, so the result shows only that the hook was asked.
  h.evaluateItemText = [](int16_t, int16_t, double* v) {
    *v = 42.0;
    return true;
  };
  SetToolkitHooks(h);
  Type(kNumber, "6*7");
  EXPECT_EQ(GetItemReal(W, kNumber), 42.0);
}

// ---- number texts --------------------------------------------------------------------------------

TEST_F(ValuesRealTest, ParseNumberTextForms) {
  // Colons separate sixtieths: "1:30:36" is 1 + 30/60 + 36/3600 = 1.51. The minus applies to the
  // whole number, even in "-0:30", where the leading part is zero. Text after the number is
  // ignored, and "P" stands for pi rounded to the given places.
  struct Case {
    const char* text;
    bool ok;
    double value;
  };
  const Case cases[] = {
      {"12.5", true, 12.5},     {"  -3", true, -3.0},      {"1:30", true, 1.5},
      {"-1:30", true, -1.5},    {"-0:30", true, -0.5},     {"1:30:36", true, 1.51},
      {"2.5mm", true, 2.5},     {"P", true, 3.14159},      {"p", true, 3.14159},
      {"", false, 0.0},         {"abc", false, 0.0},       {"-", false, 0.0},
      {"1e3", true, 1000.0},
  };
  for (const Case& c : cases) {
    Str255 t;
    ToP(c.text, t);
    // Starts at 99 so that a failed parse has to write the 0.0 the table expects.
    double v = 99;
    EXPECT_EQ(ParseNumberText(t, &v, 5), c.ok) << c.text;
    EXPECT_NEAR(v, c.value, 1e-12) << c.text;
  }
  Str255 t;
  ToP("P", t);
  double v = 0;
  ASSERT_TRUE(ParseNumberText(t, &v, 2));
  EXPECT_EQ(v, 3.14);
}

TEST_F(ValuesRealTest, RealToPStrAndTrimTrailingZeros) {
  Str255 out;
  RealToPStr(out, 2.5, 4);
  EXPECT_EQ(P(out), "2.5000");
  // Negative places mean the default precision, 5 in inches. RealToPStr pads with zeros; cutting
  // them is left to TrimTrailingZeros.
  RealToPStr(out, 2.0, -1);
  EXPECT_EQ(P(out), "2.00000");
  RealToPStr(out, 3.4e38, 0);
  EXPECT_EQ(P(out).size(), 39u);
  struct Case {
    const char* in;
    const char* out;
  };
  // Zeros are cut only behind a decimal point, so "100" stays whole while "100.000" loses its
  // fraction and the point. A negative zero loses its sign too, and an empty text stays empty.
  const Case cases[] = {{"2.5000", "2.5"}, {"3.000", "3"},     {"-0.000", "0"},   {"0.000", "0"},
                        {"-2.50", "-2.5"}, {"100", "100"},     {"100.000", "100"}, {"", ""}};
  for (const Case& c : cases) {
    Str255 t;
    ToP(c.in, t);
    TrimTrailingZeros(t);
    EXPECT_EQ(P(t), c.out) << c.in;
  }
}

TEST_F(ValuesRealTest, ValuesBeyondTheShownRangeBecomeTheListText) {
  // Text 11 of list 3 from the language file.
  std::vector<uint8_t> strs = {0, 11};
  // A 'STR#' is a two-byte count, high byte first, followed by counted strings. Ten fillers are
  // needed because an entry is found by walking over the ones before it.
  for (int i = 1; i <= 11; ++i) {
    const std::string s = i == 11 ? "Overflow" : "x";
    strs.push_back(uint8_t(s.size()));
    strs.insert(strs.end(), s.begin(), s.end());
  }
  file_.Add("STR#", 3, strs);
  const int16_t savedLang = refnums.lumStrRefNum;
  // Makes the scratch file stand in for the language file. The variable is global, so the old
  // value is put back at the end of the test; the checks between are all EXPECT, which never
  // leaves early.
  refnums.lumStrRefNum = CurResFile();
  Str255 out;
  // 3.4e38 is still written out in digits in the test above, while 3.5e38 of either sign is
  // replaced by the list text.
  RealToPStr(out, 3.5e38, 5);
  EXPECT_EQ(P(out), "Overflow");
  RealToPStr(out, -3.5e38, 5);
  EXPECT_EQ(P(out), "Overflow");
  SetItemTextFromStrList(W, kLabel, 3, 11);
  EXPECT_EQ(Text(kLabel), "Overflow");
  SetItemTextFromStrList(W, kLabel, 3, 0);  // any 0 argument: nothing
  EXPECT_EQ(Text(kLabel), "Overflow");
  refnums.lumStrRefNum = savedLang;
}

// ---- edit checks ---------------------------------------------------------------------------------

TEST_F(ValuesRealTest, CheckCodesTable) {
  struct Case {
    int32_t code;
    double value;
    bool ok;
  };
  // Rows sit on both sides of each limit. Nonzero has a tolerance: 6e-05 passes while -4e-05
  // counts as zero. Latitude includes its end at -90, and a NaN fails even the code that accepts
  // any number.
  const Case cases[] = {
      {kTKCheckWhole, -3, true},           {kTKCheckWhole, 2.5, false},
      {kTKCheckPositiveWhole, 1, true},    {kTKCheckPositiveWhole, 0, false},
      {kTKCheckPositiveWhole, 1.5, false}, {kTKCheckPositive, 0.001, true},
      {kTKCheckPositive, 0, false},        {kTKCheckNonNegative, 0, true},
      {kTKCheckNonNegative, -0.001, false}, {kTKCheckAny, -1e9, true},
      {kTKCheckNonNegativeWhole, 0, true}, {kTKCheckNonNegativeWhole, -1, false},
      {kTKCheckNonNegativeWhole, 3.5, false}, {kTKCheckNonZero, 6e-05, true},
      {kTKCheckNonZero, -4e-05, false},    {kTKCheckLatitude, -90, true},
      {kTKCheckLatitude, 90.5, false},     {kTKCheckNone, -7, true},
      {kTKCheckAny, NAN, false},
  };
  for (const Case& c : cases) EXPECT_EQ(TKValuePassesCheck(c.value, c.code), c.ok) << c.code << " " << c.value;
  // Code 0 is left out; the loop asks for a message for each code from 1 up.
  for (int32_t code = 1; code < kTKCheckCodeCount; ++code) EXPECT_STRNE(TKEditCheckMessage(code), "");
}

TEST_F(ValuesRealTest, ABadValueIsSelectedAndToldAndFails) {
  Numeric(kNumber, kTKNumericEditText, kTKCheckPositive, 0, kNumberFrame);
  Type(kNumber, "-2");
  EXPECT_FALSE(ValidateEditItem(W, kNumber));
  ASSERT_EQ(gRejected.size(), 1u);
  EXPECT_EQ(gRejected[0].window, W);
  EXPECT_EQ(gRejected[0].item, kNumber);
  EXPECT_EQ(gRejected[0].code, kTKCheckPositive);
  EXPECT_EQ(gRejected[0].message, TKEditCheckMessage(kTKCheckPositive));
  int16_t item = 0, start = -1, end = -1;
  GetDialogItemSelection(dialog_, &item, &start, &end);
  EXPECT_EQ(item, kNumber);
  // The whole text is selected, from 0 to 2 for the two characters of "-2", so that typing
  // replaces it.
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 2);
  EXPECT_EQ(GetCurEditItem(W), kNumber);
  EXPECT_EQ(Text(kNumber), "-2");  // a refused text is left for the user to mend
  // A text without any number is refused as well, rather than read as zero.
  Type(kNumber, "abc");
  EXPECT_FALSE(ValidateEditItem(W, kNumber));
}

TEST_F(ValuesRealTest, AValidNumberIsRewrittenInItsFormat) {
  Numeric(kNumber, kTKNumericEditText, kTKCheckNonNegative, 7, kNumberFrame);
  // Validation stores 1.5 in the record and rewrites the text as a plain decimal, so the colon
  // form does not stay in the field.
  Type(kNumber, "1:30");
  EXPECT_TRUE(ValidateEditItem(W, kNumber));
  EXPECT_EQ(Text(kNumber), "1.5");
  EXPECT_EQ(+Rec(kNumber).data.numeric.value, 1.5);
  Type(kNumber, "2.123456");
  EXPECT_TRUE(ValidateEditItem(W, kNumber));
  EXPECT_EQ(Text(kNumber), "2.1235");  // format 7: four decimals
  EXPECT_TRUE(gRejected.empty());
}

TEST_F(ValuesRealTest, TextItemsAreCheckedOnlyUnderNumberCodes) {
  DlogItemRec& name = Item(kName, kTKEditText);
  // Under this code a plain text item may hold any words. Under a number code the same "Face mill"
  // is refused, and "3" then passes, so exactly one rejection is recorded.
  name.data.edit.checkCode = kTKCheckAny;
  Type(kName, "Face mill");
  EXPECT_TRUE(ValidateEditItem(W, kName));
  EXPECT_EQ(Text(kName), "Face mill");
  name.data.edit.checkCode = kTKCheckPositiveWhole;
  EXPECT_FALSE(ValidateEditItem(W, kName));
  Type(kName, "3");
  EXPECT_TRUE(ValidateEditItem(W, kName));
  EXPECT_EQ(gRejected.size(), 1u);
}

TEST_F(ValuesRealTest, CasesTheCheckDoesNotApplyTo) {
  Numeric(kNumber, kTKNumericEditText, kTKCheckPositive, 0, kNumberFrame);
  // The value breaks the item's check code, so each true below means that the check was skipped
  // and not that the text was good.
  Type(kNumber, "-5");
  EXPECT_TRUE(ValidateEditItem(kNoWindow, kNumber));
  EXPECT_TRUE(ValidateEditItem(W, 0));
  EXPECT_TRUE(ValidateEditItem(W, -1));
  EXPECT_TRUE(ValidateEditItem(W + 1, kNumber));  // no dialog
  EXPECT_TRUE(ValidateEditItem(W, kItemCount + 1));
  // Not an edit kind: a StaticText with a bad text and a check code in its data.
  DlogItemRec& label = Item(kLabel, kTKStaticText);
  label.data.edit.checkCode = kTKCheckPositive;
  EXPECT_TRUE(ValidateEditItem(W, kLabel));
  ZMKXSetDialogItemReadOnlyFlag(dialog_, kNumber, true);
  EXPECT_TRUE(ValidateEditItem(W, kNumber));
  ZMKXSetDialogItemReadOnlyFlag(dialog_, kNumber, false);
  // Only the record's rectangle is moved here, not the dialog's item, so it is the record that
  // decides whether the item counts as hidden.
  Rec(kNumber).rect.left = int16_t(Rec(kNumber).rect.left + 16384);  // hidden
  EXPECT_TRUE(ValidateEditItem(W, kNumber));
  Rec(kNumber).rect.left = int16_t(Rec(kNumber).rect.left - 16384);
  // With the item writable and back in place the same text is refused, which shows that the
  // skipped cases above depended on their conditions. This is the only rejection recorded.
  EXPECT_FALSE(ValidateEditItem(W, kNumber));
  EXPECT_EQ(gRejected.size(), 1u);
}

TEST_F(ValuesRealTest, CurrentEditItemOfAnOpenDialogOnly) {
  SelectDialogItemText(dialog_, kName, 0, 0);
  EXPECT_EQ(GetCurEditItem(W), kName);
  // Zero means no edit item, both for an empty slot and for no window at all; item numbers start
  // at 1.
  EXPECT_EQ(GetCurEditItem(W + 1), 0);
  EXPECT_EQ(GetCurEditItem(kNoWindow), 0);
}

// ---- other item services -----------------------------------------------------------------------

TEST_F(ValuesRealTest, ItemsWithoutRecordsShowAndReadTheirText) {
  // A dialog whose items were never given records (another window, same resources).
  constexpr int16_t kBare = 42;
  DialogPtr bare = GetNewDialog(1400, nullptr, kFirstWindowOfClass());
  ASSERT_NE(bare, nullptr);
  // The slot gets its window but no item records, so the calls below have only the dialog's own
  // text to work with.
  WindowSlotOf(kBare)->window = bare;
  SetItemReal(kBare, kNumber, 2.25);
  int16_t type = 0;
  Handle h = nullptr;
  Rect box{};
  GetDialogItem(bare, kNumber, &type, &h, &box);
  char text[256];
  getdialogitemtext(h, text);
  EXPECT_STREQ(text, "2.25");
  EXPECT_EQ(GetItemReal(kBare, kNumber), 2.25);
  EXPECT_TRUE(ValidateEditItem(kBare, kNumber));  // no record: no check code
  // The slot is emptied before the dialog goes, so that no toolkit call can reach a disposed
  // window through it.
  WindowSlotOf(kBare)->window = nullptr;
  DisposeDialog(bare);
}

TEST_F(ValuesRealTest, FitWindowToItemEndsTheMarginBelowTheItem) {
  FitWindowToItem(W, kRadioC, 8);  // item bottom 86
  // The height becomes the item's bottom plus the margin, 86 + 8 = 94. The width keeps the 300
  // that SetUp's bounds give, 360 - 60.
  EXPECT_EQ(dialog_->portRect.bottom - dialog_->portRect.top, 94);
  EXPECT_EQ(dialog_->portRect.right - dialog_->portRect.left, 300);
  FitWindowToItem(W, kItemCount + 1, 8);  // no such item: unchanged
  FitWindowToItem(W + 1, 1, 8);
  EXPECT_EQ(dialog_->portRect.bottom - dialog_->portRect.top, 94);
}

TEST_F(ValuesRealTest, ExtendSelectionKeyIsShiftUnlessThePreferenceSaysCommand) {
  SetKeyModifiers(0);
  EXPECT_FALSE(ExtendSelectionKeyDown());
  SetKeyModifiers(shiftKey);
  EXPECT_TRUE(ExtendSelectionKeyDown());
  ModifierKeyHooks keys;
  keys.dlogPrefsByte = [](int32_t offset) -> uint8_t { return offset == 0 ? 1 : 0; };
  SetModifierKeyHooks(keys);
  // Shift is still held from above, so the preference replaces the key rather than adding a second
  // one.
  EXPECT_FALSE(ExtendSelectionKeyDown());
  SetKeyModifiers(cmdKey);
  EXPECT_TRUE(ExtendSelectionKeyDown());
  // The fixture's TearDown does not reset these hooks or the key state, so the test does it for
  // the ones that follow.
  SetModifierKeyHooks(ModifierKeyHooks{});
  SetKeyModifiers(0);
}

// ---- help indexes --------------------------------------------------------------------------------

class HelpDlog : public CDlog {
 public:
  using CDlog::CDlog;
  // Item 3 has a help text of its own; the others keep the general numbering.
  int16_t GetHelpIndex(int16_t item, int16_t) override { return item == 3 ? int16_t(777) : int16_t(0); }
};

TEST_F(ValuesRealTest, HelpIndexNumbering) {
  // The general rule is window times 100 plus item, so 12 and 5 give 1205. From item 100 on, 100
  // is taken off and the result is negative: item 105 gives -(1200 + 5). A negative item number
  // comes back unchanged.
  EXPECT_EQ(GetItemHelpIndex(12, 5), 1205);
  EXPECT_EQ(GetItemHelpIndex(12, 105), -1205);
  EXPECT_EQ(GetItemHelpIndex(W, 99), 4099);
  EXPECT_EQ(GetItemHelpIndex(W, 100), 100 - 4000 - 100);
  EXPECT_EQ(GetItemHelpIndex(W, -17), -17);
  // The prompt window's own rules: 30000 + 25 x tool state + item below 31, fixed ids beyond.
  EXPECT_EQ(GetItemHelpIndex(11, 5), 30005);
  EXPECT_EQ(GetItemHelpIndex(11, 41), 27997);
  // Here the result is the same as under the general rule, 11 x 100 + 60.
  EXPECT_EQ(GetItemHelpIndex(11, 60), 1160);
}

TEST_F(ValuesRealTest, ADialogsOwnHelpIndexWinsWhenItIsNotZero) {
  constexpr int16_t kHelpWindow = 41;
  HelpDlog dlog(1400, kHelpWindow, true);
  ASSERT_NE(GetWindowOfNumber(kHelpWindow), nullptr);
  EXPECT_EQ(GetItemHelpIndex(kHelpWindow, 3), 777);
  // HelpDlog answers 0 for this item, which means it has no index of its own, so the general rule
  // applies: 41 x 100 + 5.
  EXPECT_EQ(GetItemHelpIndex(kHelpWindow, 5), 4105);
}

}  // namespace
}  // namespace values_test
