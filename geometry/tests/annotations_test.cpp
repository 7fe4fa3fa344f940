/*
 * Checks how annotation lists travel between memory and the part's "alst", "dlst", "tlst" and
 * "tchr" resources. The tests write raw resources or add records through the list, run
 * LoadWorkgroupTable and SaveWorkgroups, then compare stored bytes or the alerts raised. Resources
 * are edited on a closed and reopened part, and the table is loaded again before lists are read.
 * Refused saves and damaged input are expected to leave both memory and storage as they were.
 */
#include "geometry/annotation_list.h"
#include "geometry/le_codec.h"
#include "geometry/workgroups.h"
#include "geo_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using geotest::GeoTest;

// Builds the 8-byte "alst" record: dimension count in bytes 0..3, text count in bytes 4..7. Signed
// arguments let a test store an impossible count such as -1.
std::string Counts(int32_t dims, int32_t texts) {
  std::string b(8, '\0');
  lecodec::PutI32(reinterpret_cast<uint8_t*>(b.data()), dims);
  lecodec::PutI32(reinterpret_cast<uint8_t*>(b.data()) + 4, texts);
  return b;
}

// Because 31 is odd, 256 consecutive bytes all differ, so a shifted or swapped record cannot
// compare equal by chance. The seed keeps records apart: seed 3 starts 3, 34, 65.
std::string Pattern(size_t n, int seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = char((i * 31 + size_t(seed)) & 0xFF);
  return s;
}

std::string TextRec(int seed) {
  std::string r = Pattern(kTextRecSize, seed);
  return r;
}

class Annotations : public GeoTest {
 protected:
  // A saved part with workgroup 1, closed so its resources can be edited directly.
  void MakeSavedPart() {
    // An ASSERT here ends only this helper, not the calling test; the failure is still recorded.
    ASSERT_TRUE(LoadWorkgroupTable());
    ASSERT_TRUE(SaveWorkgroups());
    ClosePartFile();
    OpenPart();
  }

  void AddTexts(int16_t wg, int n) {
    AnnotationList* list = GetWGAnnotations(wg);
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < n; ++i) {
      // The record is a named local so that the pointer passed to AddText stays valid during the
      // call.
      const std::string rec = TextRec(i);
      list->AddText(reinterpret_cast<const uint8_t*>(rec.data()), "t" + std::to_string(i));
    }
  }
};

TEST_F(Annotations, StoredAnnotationsSurviveLoadAndSaveUntouched) {
  MakeSavedPart();
  const std::string dlst = Pattern(2 * kDimensionRecSize, 3);
  const std::string tlst = TextRec(1) + TextRec(2);  // bytes 8..15 hold stale handle bits
  // Two dimensions and two texts; the sizes of "dlst" and "tlst" must agree with these counts or
  // the load is refused, as DamagedAnnotationsAreLeftAsStored shows.
  PutPartRes("alst", 1, Counts(2, 2));
  PutPartRes("dlst", 1, dlst);
  PutPartRes("tlst", 1, tlst);
  PutPartRes("tchr", 500, "Hello");
  // The explicit length 5 keeps the embedded NUL; without it the string would end after "W".
  PutPartRes("tchr", 501, std::string("W\0rld", 5));
  ClosePartFile();
  OpenPart();

  ASSERT_TRUE(LoadWorkgroupTable());
  AnnotationList* list = GetWGAnnotations(1);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Count(2), 2);
  EXPECT_EQ(list->Count(3), 2);
  EXPECT_EQ(*list->TextChars(1), std::string("W\0rld", 5));
  ASSERT_TRUE(SaveWorkgroups());
  ClosePartFile();
  OpenPart();
  // Visited and saved without a change: every stored byte stays.
  EXPECT_EQ(PartResBytes("alst", 1), Counts(2, 2));
  EXPECT_EQ(PartResBytes("dlst", 1), dlst);
  EXPECT_EQ(PartResBytes("tlst", 1), tlst);
  EXPECT_EQ(PartResBytes("tchr", 500), "Hello");

  // A changed list is written whole: old records as they were, the memory-only field as zeros.
  ASSERT_TRUE(LoadWorkgroupTable());
  // One added dimension is enough to have the texts rewritten too, which is why "tlst" is expected
  // to change below although no text was touched.
  const std::string extra = Pattern(kDimensionRecSize, 77);
  GetWGAnnotations(1)->AddDimension(reinterpret_cast<const uint8_t*>(extra.data()));
  ASSERT_TRUE(SaveWorkgroups());
  ClosePartFile();
  OpenPart();
  EXPECT_EQ(PartResBytes("alst", 1), Counts(3, 2));
  EXPECT_EQ(PartResBytes("dlst", 1), dlst + extra);
  // Starts from the stored records and clears just the characters field in each of the two, so the
  // other bytes must still match the originals.
  std::string expected = tlst;
  for (int i = 0; i < 2; ++i) {
    for (int b = kTextCharsFieldOffset; b < kTextCharsFieldOffset + kTextCharsFieldSize; ++b) {
      expected[size_t(i * kTextRecSize + b)] = '\0';
    }
  }
  EXPECT_EQ(PartResBytes("tlst", 1), expected);
  EXPECT_EQ(PartResBytes("tchr", 500), "Hello");
  EXPECT_EQ(PartResBytes("tchr", 501), std::string("W\0rld", 5));
}

TEST_F(Annotations, TextIdsAreComputedIn16SignedBits) {
  EXPECT_EQ(TextCharsResId(1, 3), 503);
  EXPECT_EQ(TextCharsResId(65, 267), 32767);
  // 65 x 500 + 268 = 32768, one past the largest 16-bit value, so it wraps to -32768. Likewise 66
  // x 500 = 33000, less 65536, gives -32536.
  EXPECT_EQ(TextCharsResId(65, 268), -32768);
  EXPECT_EQ(TextCharsResId(66, 0), -32536);
}

TEST_F(Annotations, FiveHundredTextsAreRefusedAndKept) {
  MakeSavedPart();
  ASSERT_TRUE(LoadWorkgroupTable());
  // Taken before the failing save, so the later comparison shows that the refusal came before the
  // counts were overwritten.
  const std::string storedCounts = PartResBytes("alst", 1);
  AddTexts(1, 500);
  OSKClearMessageBoxLog();
  EXPECT_FALSE(SaveWorkgroups());
  ASSERT_FALSE(Alerts().empty());
  EXPECT_NE(Alerts().front().find("500 or more texts"), std::string::npos);
  ASSERT_NE(GetWGAnnotations(1), nullptr);
  EXPECT_EQ(GetWGAnnotations(1)->Count(3), 500);
  EXPECT_EQ(PartResBytes("alst", 1), storedCounts);
  // Leaving the workgroup does not drop them either.
  int16_t index = 0;
  NewWorkgroup(&index);
  SetCurWG(2);
  ASSERT_NE(GetWGAnnotations(1), nullptr);
  EXPECT_EQ(GetWGAnnotations(1)->Count(3), 500);
}

TEST_F(Annotations, WorkgroupsWhoseTextIdsCoincideAreRefused) {
  ASSERT_TRUE(LoadWorkgroupTable());
  OpenWorkgroupSlot(132);  // 132 x 500 wraps to 464: its 37th text takes id 500
  InsertWGInList(132);
  // Workgroup 1's single text takes 1 x 500 + 0 = 500, the id that index 36 of workgroup 132 also
  // reaches (464 + 36).
  AddTexts(1, 1);
  AddTexts(132, 37);
  EXPECT_FALSE(SaveWorkgroups());
  EXPECT_NE(Alerts().front().find("workgroup 132"), std::string::npos);
  EXPECT_EQ(GetWGAnnotations(1)->Count(3), 1);
  EXPECT_EQ(GetWGAnnotations(132)->Count(3), 37);
  // Dropping index 36 leaves ids 464 to 499 for workgroup 132, so id 500 belongs to workgroup 1
  // alone and the save can go through.
  ASSERT_TRUE(GetWGAnnotations(132)->Remove(3, 36));
  OSKClearMessageBoxLog();
  EXPECT_TRUE(SaveWorkgroups());
  EXPECT_TRUE(Alerts().empty());
  EXPECT_EQ(PartResBytes("tchr", 464), "t0");
  EXPECT_EQ(PartResBytes("tchr", 500), "t0");
  EXPECT_EQ(PartResBytes("tchr", 499), "t35");
}

TEST_F(Annotations, DamagedAnnotationsAreLeftAsStored) {
  struct Case {
    const char* what;
    std::string alst, dlst, tlst;
  } cases[] = {
      {"three dimensions claimed, one stored", Counts(3, 0), Pattern(kDimensionRecSize, 9), ""},
      {"short counts", std::string(4, '\0'), Pattern(kDimensionRecSize, 9), ""},
      {"negative text count", Counts(0, -1), Pattern(kDimensionRecSize, 9), ""},
      {"two texts claimed, one stored", Counts(1, 2), Pattern(kDimensionRecSize, 9), TextRec(4)},
  };
  MakeSavedPart();
  for (const Case& c : cases) {
    PutPartRes("alst", 1, c.alst);
    PutPartRes("dlst", 1, c.dlst);
    // An empty tlst writes nothing. The one case with text records comes last, so its resource
    // cannot leak into the earlier cases.
    if (!c.tlst.empty()) PutPartRes("tlst", 1, c.tlst);
    ClosePartFile();
    OpenPart();
    OSKClearMessageBoxLog();
    ASSERT_TRUE(LoadWorkgroupTable()) << c.what;
    EXPECT_EQ(GetWGAnnotations(1), nullptr) << c.what;
    ASSERT_FALSE(Alerts().empty()) << c.what;
    EXPECT_NE(Alerts().front().find("damaged"), std::string::npos) << c.what;
    // The save succeeds even though the list is null: a refused list does not block it, and the
    // byte checks below prove it was not written out as empty.
    EXPECT_TRUE(SaveWorkgroups());
    ClosePartFile();
    OpenPart();
    EXPECT_EQ(PartResBytes("alst", 1), c.alst) << c.what;
    EXPECT_EQ(PartResBytes("dlst", 1), c.dlst) << c.what;
    if (!c.tlst.empty()) {
      EXPECT_EQ(PartResBytes("tlst", 1), c.tlst) << c.what;
    }
  }
}

TEST_F(Annotations, NewWorkgroupDropsStaleAnnotationResources) {
  MakeSavedPart();
  // Workgroup 2 does not exist yet, so these resources are leftovers that the new workgroup would
  // otherwise pick up as its own text.
  PutPartRes("alst", 2, Counts(0, 1));
  PutPartRes("tlst", 2, TextRec(0));
  ClosePartFile();
  OpenPart();
  ASSERT_TRUE(LoadWorkgroupTable());
  int16_t index = 0;
  ASSERT_EQ(NewWorkgroup(&index), 2);
  EXPECT_EQ(PartResBytes("tlst", 2), "<missing>");
  EXPECT_EQ(GetWGAnnotations(2)->Count(1), 0);
}

}  // namespace
