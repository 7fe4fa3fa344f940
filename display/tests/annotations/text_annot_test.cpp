// Text annotations on the test window (world origin at local (100, 75), 8 pixels per unit, y
// upward, window top at global v 20): the box from the characters' widths, its growth and
// shrinking with the old box invalidated, the 63-byte record's bytes and round trip, the
// text-edit forms, the screen rectangle and world box, and the list's operations by index.
#include "display/annotations/text_annot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "display/annotations/annot_list.h"
#include "display/tests/annotations/annotation_fixture.h"
#include "geometry/dimension_edits.h"
#include "geometry/le_codec.h"
#include "platform/memory.h"
#include "platform/textedit.h"

namespace {

// The world point of a local pixel of the test view.
TPt3d WorldOf(Point local) { return TPt3d{(local.h - 100) / 8.0, (75 - local.v) / 8.0, 0}; }

// Shares one window port between the tests. Each test starts with that port current, the
// annotation font selected and an empty update region, so CharWidth called in a test body measures
// in the same font as Widest, and an invalid pixel stems from the test's own steps.
class TextAnnotTest : public annotest::AnnotationTest {
 protected:
  void SetUp() override {
    AnnotationTest::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so without this check the
    // code below would go on to use a window that may not have been set up.
    if (HasFatalFailure()) return;
    SetPort(window_);
    TextFont(GetAnnotFontNum());
    TextSize(GetAnnotFontSize());
    FontInfo fi{};
    GetFontInfo(&fi);
    ascent_ = fi.ascent;
    // Row to row distance, leading included. The box heights below are expected as whole multiples
    // of it.
    line_ = int16_t(fi.ascent + fi.descent + fi.leading);
    ClearUpdates();
  }
  // The widest line of text measured character by character.
  int Widest(const std::string& text) {
    // Works independently of CText so it can serve as the expected value: widths add up until a
    // return, which banks the line and starts again from 0. For "HOLE 6X\rDRILL" the result is the
    // larger of the two line sums. The last line has no return behind it, hence the final max.
    SetPort(window_);
    TextFont(GetAnnotFontNum());
    TextSize(GetAnnotFontSize());
    int widest = 0, line = 0;
    for (char c : text) {
      if (c == '\r') {
        widest = std::max(widest, line);
        line = 0;
      } else {
        line += CharWidth(c);
      }
    }
    return std::max(widest, line);
  }
  void ClearUpdates() {
    SetPort(window_);
    // ValidRect works in the local coordinates of the current port, so the port has to be set
    // first; portRect then covers the whole window.
    ValidRect(&window_->portRect);
  }
  // Whether the local pixel of the geometry window waits for a repaint.
  bool Invalid(Point local) {
    GrafPtr saved = GetQDPort();
    SetPort(window_);
    // The update region is kept in global coordinates while the tests name local pixels. The
    // conversion depends on the current port, which is why the window is made current for it and
    // the caller's port put back afterwards.
    LocalToGlobal(&local);
    SetPort(saved);
    return PtInRgn(local, window_->updateRgn);
  }
  // A text at local (84, 59) in the current CS.
  void Place(CText* t, const std::string& chars) {
    t->status = 2;
    t->cs = GetCurCS();
    // Point takes v before h: row 59, column 84 gives the world point ((84 - 100) / 8, (75 - 59) /
    // 8) = (-2, 2).
    t->anchor = WorldOf(Point{59, 84});
    t->SetChars(chars);
  }
  int16_t ascent_ = 0, line_ = 0;
};

// The expected line count is the number of returns plus one, and one more if the text ends in a
// return: "a\rbb\rccc\r" has three returns, so 4 + 1 = 5. An empty line in the middle counts like
// any other, as in "W\r\rW".
TEST_F(TextAnnotTest, TheBoxIsTheWidestLinePlusThreeByOneLineHeightPerLine) {
  const struct {
    const char* text;
    int lines;
  } cases[] = {{"AB", 1},
               {"HOLE 6X\rDRILL", 2},
               {"a\rbb\rccc", 3},
               // Three lines counted, the last character a return: one line height more.
               {"a\rbb\r", 4},
               {"a\rbb\rccc\r", 5},
               {"W\r\rW", 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    CText t;
    Place(&t, c.text);
    ASSERT_EQ(t.Measure(), 0);
    EXPECT_FALSE(IsTextMeasureFailed());
    EXPECT_EQ(t.box.right - t.box.left, 3 + Widest(c.text));
    EXPECT_EQ(t.box.bottom - t.box.top, c.lines * line_);
    EXPECT_EQ(t.lineHeight, line_);
    EXPECT_EQ(t.ascent, ascent_);
    EXPECT_EQ(t.font, GetAnnotFontNum());
    EXPECT_EQ(t.size, GetAnnotFontSize());
  }
}

// Returns alone have no width, so "\r\r" fails just as the empty text does, although it has lines
// to count.
TEST_F(TextAnnotTest, ATextThatMeasuresNothingFailsAndKeepsItsBox) {
  for (const char* text : {"", "\r", "\r\r"}) {
    SCOPED_TRACE(testing::PrintToString(text));
    CText t;
    Place(&t, text);
    // A preset size no measurement produced, so that a failed Measure that wrote to the box would
    // show up.
    t.box = Rect{0, 0, 17, 23};
    EXPECT_EQ(t.Measure(), -1);
    EXPECT_TRUE(IsTextMeasureFailed());
    EXPECT_EQ(t.box.bottom, 17);
    EXPECT_EQ(t.box.right, 23);
  }
  // The failure flag is read through a free function and not from the text, so it outlives the
  // object that failed. A later successful Measure has to reset it, even one on another text.
  CText ok;
  Place(&ok, "x");
  EXPECT_EQ(ok.Measure(), 0);
  EXPECT_FALSE(IsTextMeasureFailed());
}

TEST_F(TextAnnotTest, ShorteningNarrowsOnlyByMoreThanHalfTheFontSize) {
  const int half = GetAnnotFontSize() / 2;
  // Each later text drops one character off the end: a narrow "i" keeps the right edge, a wide
  // "W" (wider than half the size) moves it in and invalidates the old box.
  ASSERT_LT(CharWidth('i'), half);
  // The two letters must fall on either side of the threshold in the font in use, otherwise the
  // cases below would not exercise both branches.
  ASSERT_GT(CharWidth('W'), half);
  const struct {
    const char* before;
    const char* after;
    bool narrows;
  } cases[] = {{"AAAi", "AAA", false}, {"AAAW", "AAA", true}, {"AAA", "AAAW", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.before) + " -> " + c.after);
    CText t;
    Place(&t, c.before);
    ASSERT_EQ(t.Measure(), 0);
    const int16_t oldRight = t.box.right;
    ClearUpdates();
    t.SetChars(c.after);
    // Measures the same object again: the box left by the first Measure is what the new width is
    // compared with.
    ASSERT_EQ(t.Measure(), 0);
    // The box of a fresh text starts at 0, so its right edge equals its width. On the screen the
    // anchor's column 84 is added to it.
    const int16_t newRight = int16_t(3 + Widest(c.after));
    EXPECT_EQ(t.box.right, c.narrows ? newRight : std::max(oldRight, newRight));
    // The strip the old box held beyond the new one waits for a repaint; the new box does not.
    if (oldRight > t.box.right) EXPECT_EQ(Invalid(Point{int16_t(59 + 2), int16_t(84 + oldRight - 1)}), c.narrows);
    // Row 61, column 85 is just inside the top left corner, which old and new box share; it must
    // stay valid even when the old box was invalidated.
    EXPECT_FALSE(Invalid(Point{61, 85}));
  }
}

TEST_F(TextAnnotTest, LosingALineLowersTheBoxAndInvalidatesTheOldOne) {
  CText t;
  Place(&t, "AB\rCD");
  ASSERT_EQ(t.Measure(), 0);
  EXPECT_EQ(t.box.bottom, 2 * line_);
  ClearUpdates();
  t.SetChars("AB");
  ASSERT_EQ(t.Measure(), 0);
  EXPECT_EQ(t.box.bottom, line_);
  // Two pixels into the second row of text, which only the old box covered.
  EXPECT_TRUE(Invalid(Point{int16_t(59 + line_ + 2), 86}));
  EXPECT_FALSE(Invalid(Point{61, 86}));
  // Growing invalidates nothing.
  ClearUpdates();
  t.SetChars("AB\rCD\rEF");
  ASSERT_EQ(t.Measure(), 0);
  EXPECT_EQ(t.box.bottom, 3 * line_);
  // Checks the whole region instead of single pixels, so growth in either direction would be
  // noticed wherever it invalidated something.
  EXPECT_TRUE(EmptyRgn(window_->updateRgn));
}

TEST_F(TextAnnotTest, TheRecordHoldsTheFieldsAtTheirOffsetsAndComesBackWithTheAscentThreeLarger) {
  CText t;
  Place(&t, "HOLE 6X\rDRILL");
  t.anchor = TPt3d{1.5, -2.25, 3};
  // Four different edges, so that two swapped coordinates could not go unnoticed in the bytes at
  // 40 to 46.
  t.box = Rect{10, 20, 46, 90};
  t.flagB = 1;
  t.mode = 5;
  t.attribute = 7;
  t.alignment = -1;
  t.highlight = 1;
  TextAnnotRec rec;
  t.GetRecord(&rec);
  ASSERT_NE(rec.text, nullptr);
  EXPECT_NE(rec.text, t.text);  // its own copy
  EXPECT_EQ(std::string(*rec.text, size_t(GetHandleSize(rec.text))), "HOLE 6X\rDRILL");
  uint8_t b[63];
  // Fills the buffer with a non-zero pattern, so that the zeros expected at 8 to 15 must have been
  // written by the encoder and are not left over.
  std::memset(b, 0xEE, sizeof b);
  EncodeTextAnnotRec(rec, b);
  using namespace lecodec;
  EXPECT_EQ(GetI32(b + 0), 2);
  EXPECT_EQ(GetI16(b + 4), GetCurCS());
  EXPECT_EQ(b[6], 1);
  EXPECT_EQ(b[7], 1);
  for (int i = 8; i < 16; ++i) EXPECT_EQ(b[i], 0) << i;
  EXPECT_EQ(GetF64(b + 16), 1.5);
  EXPECT_EQ(GetF64(b + 24), -2.25);
  EXPECT_EQ(GetF64(b + 32), 3.0);
  EXPECT_EQ(GetI16(b + 40), 10);
  EXPECT_EQ(GetI16(b + 42), 20);
  EXPECT_EQ(GetI16(b + 44), 46);
  EXPECT_EQ(GetI16(b + 46), 90);
  EXPECT_EQ(GetI16(b + 48), GetAnnotFontNum());
  EXPECT_EQ(GetI16(b + 50), GetAnnotFontSize());
  EXPECT_EQ(GetI16(b + 52), 5);
  EXPECT_EQ(GetI16(b + 54), 7);
  EXPECT_EQ(GetI16(b + 56), ascent_);
  EXPECT_EQ(GetI16(b + 58), line_);
  EXPECT_EQ(GetI16(b + 60), -1);
  EXPECT_EQ(b[62], 1);

  TextAnnotRec back;
  DecodeTextAnnotRec(b, &back);
  EXPECT_EQ(back.text, nullptr);
  // The 63 bytes carry no characters, and decoding leaves the handle null. The handle is lent from
  // the first record here, so both records name the same block and it may be disposed only once.
  back.text = rec.text;
  CText u;
  u.font = u.size = -9;  // not taken from the record
  u.SetFromRecord(back);
  // Disposed before the characters are compared, which shows that SetFromRecord made its own copy.
  DisposeHandle(rec.text);
  EXPECT_EQ(u.Chars(), "HOLE 6X\rDRILL");
  EXPECT_EQ(u.status, 2);
  EXPECT_EQ(u.cs, GetCurCS());
  EXPECT_EQ(u.flagA, 1);
  EXPECT_EQ(u.flagB, 1);
  EXPECT_EQ(u.anchor.y, -2.25);
  EXPECT_EQ(u.box.bottom, 46);
  EXPECT_EQ(u.box.right, 90);
  EXPECT_EQ(u.ascent, ascent_ + 3);
  EXPECT_EQ(u.lineHeight, line_);
  EXPECT_EQ(u.font, -9);
  EXPECT_EQ(u.size, -9);
  EXPECT_EQ(u.mode, 5);
  EXPECT_EQ(u.attribute, 7);
  EXPECT_EQ(u.alignment, -1);
  EXPECT_EQ(u.highlight, 1);
}

TEST_F(TextAnnotTest, ANewTextAndItsCopy) {
  CText t;
  EXPECT_EQ(t.status, 0);
  EXPECT_EQ(t.flagA, 1);
  EXPECT_EQ(t.text, nullptr);
  EXPECT_EQ(t.mode, 3);
  EXPECT_EQ(t.ascent, ascent_);
  EXPECT_EQ(t.lineHeight, line_);
  EXPECT_EQ(t.GetFileSize(), 71);
  Place(&t, "HOLE 6X\rDRILL");
  EXPECT_EQ(t.GetFileSize(), 71 + 13);
  // A value the copy must not take over: CopyFrom carries the alignment across, but the copy's
  // ascent stays that of the font.
  t.ascent = 99;
  t.alignment = 1;
  CText c;
  c.CopyFrom(t);
  // Changing the source after the copy proves that the two do not share a handle.
  t.SetChars("changed");
  EXPECT_EQ(c.Chars(), "HOLE 6X\rDRILL");
  EXPECT_EQ(c.status, 2);
  EXPECT_EQ(c.alignment, 1);
  EXPECT_EQ(c.ascent, ascent_);
  CText none;
  // Copying from a text without characters must also drop those the target already had. Chars then
  // gives an empty string for the null handle.
  c.CopyFrom(none);
  EXPECT_EQ(c.text, nullptr);
  EXPECT_EQ(c.Chars(), "");
}

TEST_F(TextAnnotTest, AShortLegacyTextEditRecordIsRefused) {
  CText t;
  Place(&t, "kept");
  // One byte short: the last field read is the 16-bit value at 99, so a complete record takes 99 +
  // 2 = 101 bytes. A refusal leaves the characters and the status as they were.
  Handle shortRec = NewHandleClear(100);
  EXPECT_FALSE(t.SetFromTERecord(shortRec));
  EXPECT_EQ(t.Chars(), "kept");
  EXPECT_EQ(t.status, 2);
  DisposeHandle(shortRec);
  EXPECT_FALSE(t.SetFromTERecord(nullptr));

  Handle legacy = NewHandleClear(101);
  uint8_t* b = reinterpret_cast<uint8_t*>(*legacy);
  // The rectangle is stored as top, left, bottom, right. It goes into the box unchanged, in local
  // window coordinates, and its top left corner also gives the anchor.
  lecodec::PutI16(b + 8, 59);
  lecodec::PutI16(b + 10, 84);
  lecodec::PutI16(b + 12, 59 + 30);
  lecodec::PutI16(b + 14, 84 + 50);
  lecodec::PutI16(b + 69, 1);
  lecodec::PutI16(b + 99, 2);
  Handle chars = nullptr;
  ASSERT_EQ(PtrToHand("DRILL", &chars, 5), noErr);
  // The record holds the handle itself, not the characters. Offset 73 is not aligned for a
  // pointer, so its bytes are copied instead of assigned.
  std::memcpy(b + 73, &chars, sizeof chars);
  ASSERT_TRUE(t.SetFromTERecord(legacy));
  DisposeHandle(chars);  // the text holds its own copy
  DisposeHandle(legacy);
  EXPECT_EQ(t.Chars(), "DRILL");
  EXPECT_EQ(t.status, 3);
  EXPECT_EQ(t.flagB, 0);
  EXPECT_EQ(t.cs, GetCurCS());
  EXPECT_EQ(t.box.top, 59);
  EXPECT_EQ(t.box.right, 134);
  EXPECT_EQ(t.alignment, 1);
  EXPECT_EQ(t.mode, 2);
  EXPECT_EQ(t.attribute, 0);
  EXPECT_EQ(t.highlight, 1);
  EXPECT_NEAR(t.anchor.x, -2, 1e-9);
  EXPECT_NEAR(t.anchor.y, 2, 1e-9);
  EXPECT_NEAR(t.anchor.z, 0, 1e-9);
}

TEST_F(TextAnnotTest, TheScreenRectangleSitsAtTheAnchorsPoint) {
  CText t;
  Place(&t, "x");
  // The box is 20 high and 30 wide; placed at the anchor's pixel (84, 59) it ends at row 79 and
  // column 114.
  t.box = Rect{200, 300, 220, 330};  // only the size counts
  const Rect r = t.GetScreenRect();
  EXPECT_EQ(r.top, 59);
  EXPECT_EQ(r.left, 84);
  EXPECT_EQ(r.bottom, 79);
  EXPECT_EQ(r.right, 114);
  EXPECT_TRUE(t.ContainsPoint(Point{59, 84}));
  EXPECT_TRUE(t.ContainsPoint(Point{78, 113}));
  // Bottom and right edges are exclusive: row 78 and column 113 still hit, row 79 and column 114
  // do not. For the same reason a rectangle starting at row 79 does not intersect.
  EXPECT_FALSE(t.ContainsPoint(Point{79, 100}));
  EXPECT_FALSE(t.ContainsPoint(Point{60, 114}));
  EXPECT_TRUE(t.SectsRect(Rect{70, 110, 90, 140}));
  EXPECT_FALSE(t.SectsRect(Rect{79, 84, 90, 140}));
  // The world box: the anchor (-2, 2) and the far corner (114, 79), that is (1.75, -0.5).
  t.box = Rect{0, 0, 20, 30};
  CBox3d box;
  t.ExtendBox(&box);
  EXPECT_NEAR(box.min.x, -2, 1e-9);
  EXPECT_NEAR(box.max.x, 1.75, 1e-9);
  // World y runs upward, so the lower edge on the screen supplies the smallest y.
  EXPECT_NEAR(box.min.y, -0.5, 1e-9);
  EXPECT_NEAR(box.max.y, 2, 1e-9);
}

TEST_F(TextAnnotTest, RemovingFreesTheSlotAndErasesOnlyWhileAnnotationsAreShown) {
  for (bool shown : {false, true}) {
    SCOPED_TRACE(shown);
    // Item 14 switches the display of annotations. The slot is freed in both rounds; only the
    // repaint request and the drawing depend on the switch.
    SetDisplayBarItem(14, shown ? 1 : 0);
    CText t;
    Place(&t, "AB");
    t.box = Rect{0, 0, 20, 30};
    ClearUpdates();
    t.Remove();
    EXPECT_EQ(t.status, 0);
    EXPECT_EQ(Invalid(Point{65, 90}), shown);
    // Drawing while hidden draws nothing.
    Fill(offscreen_, 0);
    SetPort(offscreen_);
    // Remove has just set the status to 0, so the text is put back in use; otherwise the drawing
    // check would not depend on the switch alone.
    t.status = 2;
    t.Draw(4);
    EXPECT_EQ(CountNot(offscreen_, 0) > 0, shown);
  }
  SetDisplayBarItem(14, 1);
}

TEST_F(TextAnnotTest, TheListsTextOperationsByIndex) {
  AnnotationList* store = GetWGAnnotations(wg_);
  ASSERT_NE(store, nullptr);
  CText a;
  Place(&a, "first");
  a.box = Rect{0, 0, 20, 40};
  TextAnnotRec rec;
  a.GetRecord(&rec);
  EXPECT_EQ(AddTextAnnot(store, rec), 0);
  rec.anchor[0] = 4;  // local (132, 59)
  EXPECT_EQ(AddTextAnnot(store, rec), 1);
  // One handle served both additions and is released here, while the characters are still read
  // from the list further down: the list keeps its own.
  DisposeHandle(rec.text);
  EXPECT_EQ(store->Count(3), 2);
  // Found under a point: the first in use, its reference counting from 1.
  GeoRef ref{};
  Rect r{};
  int32_t part = 0;
  // Column 140 lies in the second text (132 to 172) and beyond the first (84 to 124), so index 1
  // is found and reported as slot 2.
  ASSERT_TRUE(FindAnnotAt(store, 3, Point{65, 140}, &ref, &r, &part));
  EXPECT_EQ(ref.slot, 2);
  EXPECT_EQ(ref.type, kGeoText);
  EXPECT_EQ(r.left, 132);
  EXPECT_EQ(part, 1);
  EXPECT_FALSE(FindAnnotAt(store, 2, Point{65, 140}, &ref, &r, &part));
  // Selection and highlight by index.
  store->ReplaceText(0, [&] {
    static uint8_t b[63];
    // ReplaceText takes a complete record, so the stored one is copied, one byte changed and the
    // whole written back. The buffer is static because the pointer to it is used after the lambda
    // has returned.
    store->CopyText(0, b);
    b[textrec::kSelected] = 1;
    return b;
  }());
  EXPECT_TRUE(IsAnnotSelected(store, 3, 0));
  EXPECT_FALSE(IsAnnotSelected(store, 3, 1));
  SetTextAnnotHighlight(store, 3, 1, true);
  SetTextAnnotHighlight(store, 2, 0, true);  // texts only
  TextAnnotRec got;
  ASSERT_TRUE(GetTextAnnotAt(store, 1, &got));
  EXPECT_EQ(got.highlight, 1);
  ASSERT_NE(got.text, nullptr);
  EXPECT_EQ(std::string(*got.text, size_t(GetHandleSize(got.text))), "first");
  // The record came with a handle of its own, which the caller has to release.
  DisposeHandle(got.text);
  ASSERT_TRUE(GetTextAnnotAt(store, 0, &got));
  EXPECT_EQ(got.highlight, 0);
  DisposeHandle(got.text);
  EXPECT_FALSE(GetTextAnnotAt(store, 2, &got));
  // Deleting while annotations are hidden does nothing; shown, it frees the slot, which is
  // then neither hit nor selected, and the next text takes it.
  SetDisplayBarItem(14, 0);
  DeleteAnnot(store, 3, 0);
  EXPECT_TRUE(IsAnnotSelected(store, 3, 0));
  SetDisplayBarItem(14, 1);
  DeleteAnnot(store, 3, 0);
  EXPECT_FALSE(IsAnnotSelected(store, 3, 0));
  EXPECT_EQ(*store->TextChars(0), "");
  EXPECT_FALSE(FindAnnotAt(store, 3, Point{65, 90}, &ref, &r, &part));
  EXPECT_TRUE(GetAnnotationBox(store, 3, 0).IsEmpty());
  EXPECT_FALSE(GetAnnotationBox(store, 3, 1).IsEmpty());
  CText b;
  Place(&b, "again");
  b.GetRecord(&rec);
  // Index 0 again and a count still at 2: a deleted entry keeps its place, so the indexes of the
  // others do not shift.
  EXPECT_EQ(AddTextAnnot(store, rec), 0);
  DisposeHandle(rec.text);
  EXPECT_EQ(store->Count(3), 2);
  EXPECT_EQ(*store->TextChars(0), "again");
}

TEST_F(TextAnnotTest, TheEditorsRecordAddsAndUpdatesAText) {
  AnnotationList* store = GetWGAnnotations(wg_);
  ASSERT_NE(store, nullptr);
  // TENew ties the edit record to the current port, so the window must be current before the call.
  SetPort(window_);
  const Rect view{59, 84, 79, 134};
  TEHandle te = TENew(&view, &view);
  ASSERT_NE(te, nullptr);
  TESetText("HOLE", 4, te);
  const int32_t i = AddTextAnnotFromTE(store, te);
  EXPECT_EQ(i, 0);
  TESetText("HOLE 6X\rDRILL", 13, te);
  EXPECT_TRUE(UpdateTextAnnotFromTE(store, te, i));
  EXPECT_FALSE(UpdateTextAnnotFromTE(store, te, 5));
  TEDispose(te);
  ASSERT_EQ(store->Count(3), 1);
  EXPECT_EQ(*store->TextChars(0), "HOLE 6X\rDRILL");
  CText t;
  ASSERT_TRUE(GetTextAnnotation(store, 0, &t));
  EXPECT_EQ(t.status, 3);
  EXPECT_EQ(t.highlight, 1);
  // The height is that of the edit view, 79 - 59, although the text now has two lines: this path
  // takes the rectangle over and does not measure.
  EXPECT_EQ(t.box.bottom - t.box.top, 20);
  EXPECT_NEAR(t.anchor.x, -2, 1e-9);
  EXPECT_NEAR(t.anchor.y, 2, 1e-9);
  // The highlighted text is the one drawn again over the rest.
  Fill(offscreen_, 0);
  SetPort(offscreen_);
  CAnnotationList(store).RedrawFlaggedTexts(4);
  // The highlighted text changes as many pixels as its 20 by 50 rectangle holds, so the count
  // covers the background as well as the letters.
  EXPECT_EQ(CountNot(offscreen_, 0), 20 * 50);
}

TEST_F(TextAnnotTest, ADimensionTakesTheFirstFreeDimensionSlot) {
  AnnotationList* store = GetWGAnnotations(wg_);
  const GeoRef p = Point3(3, 2);
  CDimension d;
  // Kind 4 measures the x of a single point, which must not be 0 or Create would refuse it; here
  // it is 3.
  ASSERT_TRUE(d.Create(&p, nullptr, nullptr, 4));
  uint8_t rec[kDimensionRecSize];
  d.ToRecord(rec);
  EXPECT_EQ(AddDimension(store, rec), 0);
  EXPECT_EQ(AddDimension(store, rec), 1);
  DeleteAnnot(store, 2, 0);
  uint8_t got[kDimensionRecSize];
  ASSERT_TRUE(GetDimensionAt(store, 0, got));
  // The deleted record can still be read; a status of 0 is what marks the slot as free for the
  // next addition.
  EXPECT_EQ(lecodec::GetI32(got + dimrec::kStatus), 0);
  EXPECT_EQ(AddDimension(store, rec), 0);
  EXPECT_EQ(store->Count(2), 2);
  ASSERT_TRUE(GetDimensionAt(store, 0, got));
  EXPECT_NE(lecodec::GetI32(got + dimrec::kStatus), 0);
  EXPECT_FALSE(GetDimensionAt(store, 2, got));
}

}  // namespace
