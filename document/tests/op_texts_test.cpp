// Comments, utility texts and stock histories of operations: stored formats, code pages, the
// presence tests, the older 8-bit form, and their life with the part and under undo.
#include "document/op_texts.h"

#include "document/op_kinds.h"
#include "ops_fixture.h"
#include "platform/codepage.h"
#include "platform/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace opstest;

namespace {

// These counters sit at namespace scope because the hook lambdas below capture nothing and can
// reach only globals. SetUp sets them afresh for each test.
int gUndoKind = 0;
int gTileRefreshes = 0;
int gChanges = 0;
int32_t gCodePage = -1;  // -1: the part has no "QV_CODEPAGE"

// Runs on one ready operation, number 1, with the settings directory moved into the test's own
// folder. The hooks let a test choose the undo kind and the part's code page, and count tile
// refreshes and change announcements.
class OpTexts : public OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    const char* old = std::getenv("XDG_CONFIG_HOME");
    hadConfig_ = old != nullptr;
    // The value is copied before setenv, which may invalidate the pointer getenv returned. The
    // separate flag keeps "was not set" apart from "was set to an empty value", so that TearDown
    // can restore either.
    if (old) savedConfig_ = old;
    setenv("XDG_CONFIG_HOME", (dir_ + "config").c_str(), 1);
    gUndoKind = 0;
    gTileRefreshes = 0;
    gChanges = 0;
    gCodePage = -1;
    OpServiceHooks hooks;
    hooks.lastUndoKind = [] { return gUndoKind; };
    SetOpServiceHooks(hooks);
    OpKindHooks tiles;
    tiles.invalOpTile = [](int16_t) { ++gTileRefreshes; };
    SetOpKindHooks(tiles);
    SetPartCustomDataQuery([](const char* name, int32_t* value) {
      // Returning false tells the caller the part has no such value. Any negative gCodePage has
      // that effect, and so does any other name.
      if (gCodePage < 0 || std::string(name) != "QV_CODEPAGE") return false;
      *value = gCodePage;
      return true;
    });
    qv_SetDirtyOperationCallBack(4, [](OpEventRecord*) { ++gChanges; });
    MakeOp(1, Info(0, 1), 1);
    // The callback is already in place when MakeOp runs, so the count is cleared here and the
    // tests see only announcements from their own edits.
    gChanges = 0;
  }
  void TearDown() override {
    SetPartCustomDataQuery(nullptr);
    SetOpKindHooks(OpKindHooks{});
    if (hadConfig_)
      setenv("XDG_CONFIG_HOME", savedConfig_.c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
    OpsTest::TearDown();
  }

  std::string Comment(int16_t op) { return PartResBytes("opcm", GetOpDataIndex(op)); }
  // Both texts of an operation share the type "util" and are told apart by number: slot + 1 for
  // the start text, the complement of the slot for the end text. Slot 5 gives 6 and -6, so the two
  // never meet.
  std::string Util(int16_t op, bool atStart) {
    const int16_t s = GetOpDataIndex(op);
    return PartResBytes("util", atStart ? int16_t(s + 1) : int16_t(~s));
  }
  static std::u16string Read(int16_t op) {
    // The length is 0 for an empty text, so the extra unit leaves room for the terminator in that
    // case. The '#' fill makes a call that writes nothing show up as a wrong text.
    std::u16string buffer(size_t(GetOpCommentLength(op)) + 1, u'#');
    GetOpCommentW(buffer.data(), op);
    return buffer.c_str();
  }
  // Gives the stored byte order, low byte first: u"a" becomes 61 00.
  static std::string Units(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) {
      out.push_back(char(c & 0xff));
      out.push_back(char(c >> 8));
    }
    return out;
  }

  bool hadConfig_ = false;
  std::string savedConfig_;
};

TEST_F(OpTexts, EightBitAndWideCommentsAreStoredAsUtf16) {
  SetOpComment("abc", 1);
  // The explicit count of 5 keeps the trailing zeros, which the plain pointer constructor would
  // drop. The 8-bit setter stores ten bytes here, the wide one below eight.
  EXPECT_EQ(Comment(1), Units(std::u16string(u"abc\0\0", 5))) << "two zero units";
  EXPECT_EQ(gChanges, 1);
  SetOpCommentW(u"abc", 1);
  EXPECT_EQ(Comment(1), Units(std::u16string(u"abc\0", 4)));
  EXPECT_EQ(gChanges, 1) << "the wide setter leaves the announcement to its caller";
  EXPECT_EQ(Read(1), u"abc");
  // A null pointer leaves the stored comment alone; clearing it takes an empty text.
  SetOpCommentW(nullptr, 1);
  EXPECT_EQ(Read(1), u"abc");
  // A free number has no slot of its own: nothing is written anywhere.
  UseResFile(partRef_);
  // Counting the comments of the whole part also catches one written under some other slot, which
  // a look at operation 1 alone would miss.
  const int32_t resources = Count1Resources(FourCC("opcm"));
  SetOpComment("lost", 9);
  SetOpCommentW(u"lost", 9);
  SetOpUtilText("lost", true, 9);
  SetOpStockHistory(9, {1});
  EXPECT_EQ(Count1Resources(FourCC("opcm")), resources);
  EXPECT_EQ(Read(1), u"abc");
  EXPECT_FALSE(HasOpComment(9));
  EXPECT_EQ(GetOpCommentLength(9), 0);
  EXPECT_EQ(gChanges, 1);
}

TEST_F(OpTexts, LineBreaksAndLengths) {
  struct Case {
    const char* name;
    std::string eightBit;
    std::u16string stored;
  };
  const Case cases[] = {
      {"lone CR gets its LF", "x\ry", u"x\r\ny"},
      {"CR LF stays", "x\r\ny", u"x\r\ny"},
      {"CR at the end", "x\r", u"x\r\n"},
      {"two lone CRs", "\r\r", u"\r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetOpUtilText(c.eightBit.c_str(), true, 1);
    std::u16string buffer(64, u'#');
    GetOpUtilTextW(buffer.data(), true, 1);
    EXPECT_EQ(std::u16string(buffer.c_str()), c.stored);
    // The length includes the terminator: "x\r\ny" has 4 units and reports 5.
    EXPECT_EQ(GetOpUtilTextLength(1, true), int32_t(c.stored.size()) + 1);
  }
  // Wide texts keep lone CRs; the length counts each twice.
  SetOpCommentW(u"a\rb", 1);
  // Three units, one more for the LF the lone CR would need, and the terminator make 5. The next
  // text holds that LF already and comes to the same 5.
  EXPECT_EQ(GetOpCommentLength(1), 5);
  SetOpCommentW(u"a\r\nb", 1);
  EXPECT_EQ(GetOpCommentLength(1), 5);
  SetOpCommentW(u"", 1);
  // An empty text reports 0, not 1 for its terminator, so the length also answers whether there is
  // a text.
  EXPECT_EQ(GetOpCommentLength(1), 0);
  EXPECT_EQ(GetOpUtilTextLength(1, false), 0) << "no end text";
  MakeOp(2, Info(0, 1), 1);
  std::u16string none(4, u'#');
  GetOpCommentW(none.data(), 2);
  EXPECT_EQ(none[0], 0) << "no comment: the empty text";
}

TEST_F(OpTexts, EightBitTextsAreReadInThePartCodePage) {
  // Byte 80 is the euro sign in windows-1252 but a control character in Latin-1, so this pair
  // tells the two apart.
  SetOpComment("\x80\xC0", 1);
  EXPECT_EQ(Read(1), u"\u20AC\u00C0") << "code page 0: windows-1252";
  gCodePage = 1251;
  // The same byte C0 is set again under each page. Conversion happens when the text is set, and
  // the page is looked up anew on each call, so a change of page takes effect at once.
  SetOpComment("\xC0", 1);
  EXPECT_EQ(Read(1), u"\u0410");
  gCodePage = 1252;
  SetOpComment("\xC0", 1);
  EXPECT_EQ(Read(1), u"\u00C0");
  // Code page 0 follows the settings store.
  gCodePage = -1;
  ASSERT_EQ(SettingsWriteInt(kCodePageSettingsKey, kCodePageSettingsName, 1251),
            SettingsStatus::ok);
  SetOpComment("\xC0", 1);
  EXPECT_EQ(Read(1), u"\u0410");
  // A code page iconv does not know converts nothing: the 8-bit text stays as it was given.
  gCodePage = 99999;
  SetOpComment("", 1);
  // What remains is the single zero byte that ended the 8-bit text, which is less than one UTF-16
  // unit.
  EXPECT_EQ(Comment(1), std::string(1, '\0'));
  EXPECT_FALSE(HasOpComment(1)) << "a 1-byte resource is empty";
}

// Presence must be judged on a whole 16-bit unit. U+0100 and U+4E00 both have a zero low byte,
// stored first, so a test of the first byte alone would take those texts for empty.
TEST_F(OpTexts, PresenceLooksAtTheFirstUnit) {
  struct Case {
    const char* name;
    std::string bytes;
    bool present;
  };
  const Case cases[] = {
      {"empty text", std::string(2, '\0'), false},
      {"U+0100 first", Units(std::u16string(u"\u0100x\0", 3)), true},
      {"U+4E00 first", Units(std::u16string(u"\u4E00\0", 2)), true},
      {"plain", Units(std::u16string(u"a\0", 2)), true},
      {"one byte", std::string(1, 'a'), false},
      {"nothing", std::string(), false},
  };
  const int16_t s = GetOpDataIndex(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The resources are written directly, past the setters, to get shapes such as a single byte or
    // no bytes at all. The two "util" numbers are the ones Util() reads.
    PutPartRes("opcm", s, c.bytes);
    PutPartRes("util", int16_t(s + 1), c.bytes);
    PutPartRes("util", int16_t(~s), c.bytes);
    EXPECT_EQ(HasOpComment(1), c.present);
    EXPECT_EQ(HasOpUtilStartText(1), c.present);
    EXPECT_EQ(HasOpUtilEndText(1), c.present);
  }
  MakeOp(2, Info(0, 1), 1);
  EXPECT_FALSE(HasOpComment(2)) << "no resource";
}

TEST_F(OpTexts, UtilityTextsRefreshTheTileWhenTheirMarksChange) {
  SetOpUtilText("G0 X0", true, 1);
  // The tile is refreshed when a text appears or disappears, not when its wording changes: of the
  // four edits here, the second leaves the count as it was.
  EXPECT_EQ(gTileRefreshes, 1) << "a start text appeared";
  SetOpUtilText("G0 X1", true, 1);
  EXPECT_EQ(gTileRefreshes, 1) << "still a start text";
  SetOpUtilTextW(u"M5", false, 1);
  EXPECT_EQ(gTileRefreshes, 2);
  SetOpUtilTextW(u"", false, 1);
  EXPECT_EQ(gTileRefreshes, 3) << "the end text went";
  EXPECT_TRUE(HasOpUtilStartText(1));
  EXPECT_FALSE(HasOpUtilEndText(1));
  // All four edits announce a change, the wide ones too, unlike the wide comment setter.
  EXPECT_EQ(gChanges, 4);
  EXPECT_EQ(Util(1, true), Units(std::u16string(u"G0 X1\0\0", 7)));
}

TEST_F(OpTexts, LongTextsAreCutOnACopy) {
  const std::string text(40000, 'x');
  std::string caller = text;
  SetOpComment(caller.c_str(), 1);
  EXPECT_EQ(caller, text) << "the caller's text is left as it was";
  // The 40000 characters are cut to the limit, and the reported length adds the terminator.
  EXPECT_EQ(GetOpCommentLength(1), kOpTextMaxUnits + 1);
  std::u16string wide(40000, u'y');
  SetOpCommentW(wide.c_str(), 1);
  EXPECT_EQ(GetOpCommentLength(1), kOpTextMaxUnits + 1) << "readers see the first 32767";
  // The wide setter stores the whole text, 40000 units and a terminator at two bytes each. The
  // limit is applied when the text is measured.
  EXPECT_EQ(Comment(1).size(), size_t(40001 * 2));
}

TEST_F(OpTexts, NarrowReadersAndTheOlderForm) {
  SetOpCommentW(u"caf\u00E9 e\u0301 \u4E00", 1);
  // The letter e followed by the combining accent U+0301 is joined into U+00E9 before conversion,
  // so it becomes the byte E9. Converted one by one, the accent would have no counterpart in
  // windows-1252.
  EXPECT_EQ(GetOpComment(1), "caf\xE9 \xE9 ?") << "composed first, then ? for what 1252 lacks";
  char buffer[6];
  // Six bytes hold five characters and the terminating zero, so the text ends after the blank.
  GetOpCommentA(buffer, 1, sizeof buffer);
  EXPECT_STREQ(buffer, "caf\xE9 ");
  std::string big(64, '#');
  // A size of -1 sets no limit, and the caller must provide enough room. The text needs 9 bytes
  // with its zero.
  GetOpCommentA(big.data(), 1, -1);
  EXPECT_STREQ(big.c_str(), "caf\xE9 \xE9 ?");
  SetOpUtilTextW(u"M3", true, 1);
  EXPECT_EQ(GetOpUtilText(true, 1), "M3");
  EXPECT_EQ(GetOpUtilText(false, 1), "");

  // Writing an older part version: a 300-character comment keeps its first 255 characters.
  std::u16string longText;
  for (int i = 0; i < 300; ++i) longText.push_back(char16_t('a' + i % 26));
  SetOpCommentW(longText.c_str(), 1);
  Handle h = Get1Resource(FourCC("opcm"), GetOpDataIndex(1));
  ASSERT_NE(h, nullptr);
  LoadResource(h);
  // The conversion changes the resource's own handle and its size. The result is 256 bytes: 255
  // characters and one zero.
  ConvertResTextToNarrow(h, int32_t(GetHandleSize(h)));
  std::string expected;
  for (int i = 0; i < 255; ++i) expected.push_back(char('a' + i % 26));
  EXPECT_EQ(std::string(*h, size_t(GetHandleSize(h))), expected + '\0');

  // And back: the two conversions of the version steps give a 255-character comment back.
  std::u16string ascii;
  // The characters run from 32 to 121, plain ASCII, so the code page has no influence on the round
  // trip.
  for (int i = 0; i < 255; ++i) ascii.push_back(char16_t(' ' + i % 90));
  SetOpCommentW(ascii.c_str(), 1);
  // The handle is fetched again because the setter has stored a new text since the first fetch.
  h = Get1Resource(FourCC("opcm"), GetOpDataIndex(1));
  LoadResource(h);
  ConvertResTextToNarrow(h, int32_t(GetHandleSize(h)));
  ConvertResTextToWide(0, h);
  EXPECT_EQ(Read(1), ascii);

  // A null handle and a length of zero are accepted and do nothing; the comment read afterwards is
  // still the full one.
  ConvertResTextToNarrow(nullptr, 10);
  ConvertResTextToWide(0, nullptr);
  ConvertResTextToNarrow(h, 0);
  EXPECT_EQ(Read(1), ascii);
}

TEST_F(OpTexts, StockHistory) {
  SetOpStockHistory(1, {1, -2, 0x01020304});
  const std::string bytes = PartResBytes("hist", GetOpDataIndex(1));
  // Each entry is four bytes, low byte first, so -2 is FE FF FF FF. The count of 12 is needed
  // because the literal contains zeros.
  EXPECT_EQ(bytes, std::string("\x01\0\0\0\xfe\xff\xff\xff\x04\x03\x02\x01", 12));
  EXPECT_EQ(GetOpStockHistory(1), (std::vector<int32_t>{1, -2, 0x01020304}));
  EXPECT_EQ(gChanges, 1);
  SetOpStockHistory(1, {});
  // An empty history removes the resource instead of storing one of length zero, and the removal
  // is announced like any other change.
  EXPECT_FALSE(PartHas("hist", GetOpDataIndex(1)));
  EXPECT_TRUE(GetOpStockHistory(1).empty());
  EXPECT_EQ(gChanges, 2);
}

TEST_F(OpTexts, TextsSurviveSavingAndFollowTheRecordUnderUndo) {
  SetOpComment("note", 1);
  SetOpUtilTextW(u"G4 P1", true, 1);
  SetOpUtilText("M9", false, 1);
  SetOpStockHistory(1, {7, 8, 9});
  CommitOpSlots();
  SaveAndReopen();
  EXPECT_EQ(Read(1), u"note");
  EXPECT_EQ(GetOpUtilText(true, 1), "G4 P1");
  EXPECT_EQ(GetOpUtilText(false, 1), "M9");
  EXPECT_EQ(GetOpStockHistory(1), (std::vector<int32_t>{7, 8, 9}));

  // A change under a copy-on-write undo kind moves the record to a new slot.
  const int16_t old = GetOpDataIndex(1);
  gUndoKind = 4;
  SetOpInfo(1, Info(0, 1, 9));
  // The texts are keyed by slot number, so they must be renumbered when the record moves. Without
  // a real move the checks below would prove nothing, hence the assertion.
  ASSERT_NE(GetOpDataIndex(1), old);
  EXPECT_EQ(Read(1), u"note");
  EXPECT_EQ(GetOpUtilText(true, 1), "G4 P1");
  EXPECT_EQ(GetOpUtilText(false, 1), "M9");
  EXPECT_EQ(GetOpStockHistory(1), (std::vector<int32_t>{7, 8, 9}));
  // The comment was moved, not copied: nothing is left under the old slot.
  EXPECT_FALSE(PartHas("opcm", old));
}

}  // namespace
