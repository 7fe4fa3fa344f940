// The tool archive frame and the element sets: golden texts, every kind written, read and
// written again byte for byte, the text of values, older versions and corrupt texts.
#include "tools/archive/tool_archive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <fstream>
#include <sstream>

#include "services/run_mode.h"
#include "tools/kinds/hole_tools.h"
#include "tools/kinds/lathe_kinds.h"
#include "tools/kinds/milling_cutters.h"
#include "tools/tests/archive/archive_test_support.h"

namespace archivetest {
namespace {

// Each test runs with silent mode on. TearDown sets it to 0 whatever it was before, so tests
// running after this fixture start with it off.
class ToolArchive : public ::testing::Test {
 protected:
  void SetUp() override { qvi_SetSilent(1); }
  void TearDown() override { qvi_SetSilent(0); }
};

// Opened in binary so that line ends reach the comparison untranslated. A golden file that cannot
// be opened gives an empty string, so the caller's comparison fails instead of anything being
// thrown here.
std::string Golden(const char* name) {
  std::ifstream in(std::string(KV_TEST_DATA "/archive/") + name,
                   std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every scalar element gets a value unlike its default that any of its types accepts: 0 and
// 1 swap (bools, units, flags), other integers grow by 7, other numbers by 0.1, empty texts
// get entities and a character above 8 bits. Counts, keys and item versions stay.
std::wstring Perturb(const std::wstring& text) {
  std::wstring out;
  size_t pos = 0;
  while (true) {
    // Each pass takes one tag, copies the text up to and including its '>', and then decides
    // whether a scalar value follows.
    const size_t open = text.find(L'<', pos);
    if (open == std::wstring::npos) break;
    const size_t close = text.find(L'>', open);
    const size_t next = text.find(L'<', close);
    out.append(text, pos, close + 1 - pos);
    pos = close + 1;
    // Only a start tag whose next tag is an end tag holds a scalar. End tags and elements with
    // children go straight on; pos already stands behind the tag, so nothing is copied twice or
    // lost.
    if (text[open + 1] == L'/' || next == std::wstring::npos || text[next + 1] != L'/') continue;
    // The name ends at the first space or '>', so attributes such as class_id are not taken as
    // part of it.
    const std::wstring name = text.substr(open + 1, text.find_first_of(L" >", open) - open - 1);
    const std::wstring value = text.substr(close + 1, next - close - 1);
    std::wstring changed = value;
    // These values stay: a changed count would no longer match its items, and the tests look tools
    // up by the key in first.
    if (name == L"count" || name == L"item_version" || name == L"first") {
    } else if (value.empty()) {
      // The new value is spelt with its entities, as the writer writes it, because the tests
      // compare the perturbed text itself with the text written after reading.
      changed = L"a&amp;b&lt;c&gt;&quot;d&apos;e \u00d8\u4e2d";
    } else if (value == L"0") {
      // Swapped before the integer case is tried, since the text does not tell a bool from a
      // number and a bool of 7 or 8 would be refused.
      changed = L"1";
    } else if (value == L"1") {
      changed = L"0";
    } else if (value.find_first_not_of(L"-0123456789") == std::wstring::npos) {
      // Doubles without a fraction take this branch too: a tool_len of 2 becomes 9, a holder_id of
      // -1 becomes 6.
      changed = std::to_wstring(std::stol(value) + 7);
    } else {
      char buf[40];
      // Must print doubles as the writer does, or the byte comparison fails: 0.5 becomes
      // 0.59999999999999998. Any value reaching this branch has to be a number, because stod
      // throws on other text.
      std::snprintf(buf, sizeof buf, "%.17g", std::stod(std::string(value.begin(), value.end())) + 0.1);
      changed = std::wstring(buf, buf + std::strlen(buf));
    }
    out += changed;
    // Going on at the end tag skips the old value, which has just been replaced in out.
    pos = next;
  }
  out.append(text, pos, std::wstring::npos);
  return out;
}

TEST_F(ToolArchive, EmptyListIsTheRootAlone) {
  const std::string bytes = ToolTextToUtf8(WriteList({}));
  // Pins the layout as well as the elements: no XML declaration, one tab per level, and a line
  // feed after each line including the last.
  EXPECT_EQ(bytes,
            "<temp_map class_id=\"0\" tracking_level=\"0\" version=\"0\">\n\t<count>0</count>\n"
            "\t<item_version>0</item_version>\n</temp_map>\n");
  EXPECT_EQ(bytes.size(), 117u);
}

TEST_F(ToolArchive, OneSpotDrillIsTheGoldenText) {
  QV_SpotDrill drill;
  // The key is written into the text as first, so the 3 has to agree with the one in the golden
  // file.
  EXPECT_EQ(ToolTextToUtf8(WriteOne(drill, 3)), Golden("spot_drill.xml"));
}

TEST_F(ToolArchive, SecondToolOfAClassReferencesItsClass) {
  QV_SpotDrill a, b;
  const std::wstring text = WriteList({{3, &a}, {5, &b}});
  const size_t second = text.find(L"<first>5</first>");
  ASSERT_NE(second, std::wstring::npos);
  const std::wstring tail = text.substr(second);
  // The class was described at the first tool, so the second only refers to it by id, while object
  // ids run on through the whole list instead of starting again for each tool.
  EXPECT_NE(tail.find(L"<second class_id_reference=\"2\" object_id=\"_8\">"), std::wstring::npos);
  EXPECT_NE(tail.find(L"<QV_Drill object_id=\"_9\">"), std::wstring::npos);
  EXPECT_NE(tail.find(L"<QV_MillTool>"), std::wstring::npos);
  EXPECT_NE(tail.find(L"<QV_MarskTool>"), std::wstring::npos);
  // Class names and tracking levels belong to the first appearance of a class; both tools have the
  // same class, so neither may occur again from the second key on.
  EXPECT_EQ(tail.find(L"class_name"), std::wstring::npos);
  EXPECT_EQ(tail.find(L"tracking_level"), std::wstring::npos);
}

TEST_F(ToolArchive, EveryKindRoundTripsByteForByte) {
  const auto tools = EveryKind();
  // The types 0 to 20, 22 to 25 and 200 to 218 make 21 + 4 + 19 = 44. EveryKind leaves out a kind
  // that could not be created, so this also stops the test before a kind goes unchecked.
  ASSERT_EQ(tools.size(), 44u);
  for (const auto& tool : tools) {
    SCOPED_TRACE(tool->GetType());
    // With default values, an element the reader drops could come back right by chance, because a
    // new tool already holds them. Perturbed values make such a loss show in the text comparison.
    const std::wstring text = Perturb(WriteOne(*tool, 7));
    ToolListIn read;
    ASSERT_EQ(ReadError(text, &read), "");
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read.at(7)->GetType(), tool->GetType());
    // The tool comes back with its map key as cell index, although the key was only given to the
    // list and not set on the tool.
    EXPECT_EQ(read.at(7)->GetCellIndex(), 7);
    EXPECT_EQ(WriteList({{7, read.at(7).get()}}), text);
  }
}

TEST_F(ToolArchive, AllKindsInOneListRoundTrip) {
  const auto tools = EveryKind();
  ToolListOut list;
  // Keys 0, 3, 6 and so on up to 129 differ from the positions in the list, so a reader that
  // numbered the tools itself would be noticed.
  for (size_t i = 0; i < tools.size(); ++i) list[int32_t(i * 3)] = tools[i].get();
  const std::wstring text = Perturb(WriteList(list));
  ToolListIn read;
  ASSERT_EQ(ReadError(text, &read), "");
  ASSERT_EQ(read.size(), tools.size());
  ToolListOut again;
  // The output list only borrows the tools, so read has to stay alive until the text is written.
  for (const auto& [key, tool] : read) again[key] = tool.get();
  EXPECT_EQ(WriteList(again), text);
}

TEST_F(ToolArchive, DoublesUseTheShortestOfSeventeenDigits) {
  QV_BallEndMill mill;
  mill.SetHolderID(-1.0);
  mill.SetSubPos(0.1);
  mill.SetRad(0.5);
  const std::wstring text = WriteOne(mill);
  EXPECT_NE(text.find(L"<holder_id>-1</holder_id>"), std::wstring::npos);
  // 0.1 has no exact binary form and needs all seventeen digits, while -1, 0.5 and 2 are exact and
  // are written without trailing zeros.
  EXPECT_NE(text.find(L"<sub_pos>0.10000000000000001</sub_pos>"), std::wstring::npos);
  EXPECT_NE(text.find(L"<flute_rad>0.5</flute_rad>"), std::wstring::npos);
  EXPECT_NE(text.find(L"<tool_len>2</tool_len>"), std::wstring::npos);
  ToolListIn read;
  ASSERT_EQ(ReadError(text, &read), "");
  // Exact comparison is right here, as seventeen significant digits are enough to give back the
  // same double.
  EXPECT_EQ(read.at(0)->GetHolderID(), -1.0);
  EXPECT_EQ(read.at(0)->GetSubPos(), 0.1);
}

TEST_F(ToolArchive, ScientificNumbersReadToo) {
  QV_BallEndMill mill;
  mill.SetSubPos(0.1);
  // The same two numbers in exponent form. The digits differ from what the writer gives, but the
  // nearest double to each is still 0.1 and -1, so the values must come back exactly.
  std::wstring text = Edit(WriteOne(mill), L"<sub_pos>0.10000000000000001<",
                           L"<sub_pos>1.00000000000000006e-01<");
  text = Edit(text, L"<holder_id>-1<", L"<holder_id>-1.00000000000000000e+00<");
  ToolListIn read;
  ASSERT_EQ(ReadError(text, &read), "");
  EXPECT_EQ(read.at(0)->GetSubPos(), 0.1);
  EXPECT_EQ(read.at(0)->GetHolderID(), -1.0);
}

TEST_F(ToolArchive, TextsKeepEntitiesAndWideCharacters) {
  QV_Drill drill;
  // Holds all five characters XML has entities for, and one above 7 bits that takes two bytes in
  // UTF-8.
  drill.SetComment(L"a&b<c>\"d'e \u00d8");
  const std::wstring text = WriteOne(drill);
  EXPECT_NE(text.find(L"<comment>a&amp;b&lt;c&gt;&quot;d&apos;e \u00d8</comment>"),
            std::wstring::npos);
  const std::string bytes = ToolTextToUtf8(text);
  EXPECT_NE(bytes.find("e \xC3\x98<"), std::string::npos);
  EXPECT_EQ(bytes.find('\0'), std::string::npos);
  // A search backwards from position 0 can only match at the very start, so this checks that the
  // bytes do not begin with a byte order mark.
  EXPECT_EQ(bytes.rfind("\xEF\xBB\xBF", 0), std::string::npos);
  ToolListIn read;
  std::string error;
  ASSERT_EQ(ReadToolArchiveBytes(bytes.data(), bytes.size(), read, error), 0) << error;
  EXPECT_EQ(read.at(0)->GetComment(), L"a&b<c>\"d'e \u00d8");
}

// A character reference to U+0000 is refused as a raw NUL is: a tool read with it could never be
// written again. References to other characters, and texts that only look alike, still read.
TEST_F(ToolArchive, AReferenceToNulIsRefusedAndOtherReferencesRead) {
  QV_Drill drill;
  // A known, unique text gives Edit a place to put each reference, in the middle of the comment
  // with ordinary letters on both sides.
  drill.SetComment(L"plain");
  const std::wstring good = WriteOne(drill);
  ASSERT_NE(good.find(L"<comment>plain<"), std::wstring::npos);
  // Zero spelt in decimal and in hexadecimal, with either case of the x and with leading zeros:
  // the number counts, not one spelling of it.
  for (const wchar_t* ref : {L"&#0;", L"&#000;", L"&#x0;", L"&#X00;", L"&#x0000;"}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(ref)));
    ToolListIn read;
    EXPECT_EQ(ReadError(Edit(good, L"<comment>plain<", std::wstring(L"<comment>pl") + ref + L"ain<"), &read),
              "a text holds a NUL character");
    EXPECT_TRUE(read.empty());
  }
  struct Kept {
    const wchar_t* ref;
    std::wstring comment;
  };
  // 48 and hexadecimal 30 are both the digit character 0, which is not U+0000. In the last case
  // the ampersand itself is escaped, so what follows is plain text and the comment holds the five
  // characters as they look.
  for (const Kept& k : {Kept{L"&#48;", L"pl0ain"}, Kept{L"&#x30;", L"pl0ain"}, Kept{L"&#10;", L"pl\nain"},
                        Kept{L"&amp;#0;", L"pl&#0;ain"}}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(k.ref)));
    ToolListIn read;
    ASSERT_EQ(ReadError(Edit(good, L"<comment>plain<", std::wstring(L"<comment>pl") + k.ref + L"ain<"), &read), "");
    EXPECT_EQ(read.at(0)->GetComment(), k.comment);
    EXPECT_EQ(ReadError(WriteOne(*read.at(0))), "");  // what was read can be written and read again
  }
}

TEST_F(ToolArchive, BytesAreReadUpToTheFirstNul) {
  QV_Drill drill;
  // The NUL is added as a string of length one because a literal would end at it. The size passed
  // on then covers the garbage too, so the reader has to find the end of the text itself.
  std::string bytes = ToolTextToUtf8(WriteOne(drill)) + std::string(1, '\0') + "garbage";
  ToolListIn read;
  std::string error;
  EXPECT_EQ(ReadToolArchiveBytes(bytes.data(), bytes.size(), read, error), 0) << error;
  // 0xC3 opens a two-byte UTF-8 sequence, and here the second byte is missing.
  bytes = "\xC3";
  EXPECT_NE(ReadToolArchiveBytes(bytes.data(), bytes.size(), read, error), 0);
}

// A text past the cap is refused before it is converted; bytes after the first NUL are not text
// and do not count.
TEST_F(ToolArchive, ATextLargerThanTheCapIsRefusedBeforeItIsRead) {
  QV_Drill drill;
  const std::string sound = ToolTextToUtf8(WriteOne(drill));
  std::string big = sound;
  // The filling goes inside the comment element, so the text stays well formed and only its size
  // can be the reason to refuse it. Its length brings the total to exactly one byte past the cap.
  big.insert(big.find("<comment>") + 9, kMaxToolArchiveBytes + 1 - sound.size(), 'c');
  ASSERT_EQ(big.size(), kMaxToolArchiveBytes + 1);
  ToolListIn read;
  std::string error;
  EXPECT_NE(ReadToolArchiveBytes(big.data(), big.size(), read, error), 0);
  EXPECT_EQ(error, "the tool archive is larger than 16 MB");
  EXPECT_TRUE(read.empty());
  std::unique_ptr<QV_MarskTool> one;
  // Cleared so that the next check sees the message of the single-tool reader and not the one left
  // by the list reader.
  error.clear();
  EXPECT_NE(ReadSingleToolArchiveBytes(big.data(), big.size(), one, error), 0);
  EXPECT_EQ(error, "the tool archive is larger than 16 MB");
  EXPECT_EQ(one, nullptr);
  // The buffer is far past the cap, but the text before the NUL is the small archive, and only
  // that part is measured.
  const std::string tail = sound + std::string(1, '\0') + big;
  EXPECT_EQ(ReadToolArchiveBytes(tail.data(), tail.size(), read, error), 0) << error;
  EXPECT_EQ(read.size(), 1u);
}

// A value the reader would refuse is not written: the text stays as it was and the error names
// the element, so that a save keeps the archive the part already has.
TEST_F(ToolArchive, ValuesTheReaderRefusesAreNotWritten) {
  for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
    SCOPED_TRACE(bad);
    QV_Drill drill;
    drill.SetHolderID(bad);
    // A text that is not empty shows that a refused write leaves the caller's string alone rather
    // than clearing it.
    std::wstring text = L"before";
    std::string error;
    EXPECT_NE(WriteToolArchive({{0, &drill}}, text, error), 0);
    EXPECT_EQ(error, "a number that is not finite at holder_id");
    EXPECT_EQ(text, L"before");
    EXPECT_NE(WriteSingleToolArchive(&drill, text, error), 0);
    EXPECT_EQ(text, L"before");
  }
}

TEST_F(ToolArchive, SpeltAsTheyStandAndWrittenAsTheirBase) {
  QV_80DiamondCLT insert;
  const std::wstring lathe = WriteOne(insert);
  // Element names are part of the format, so both are pinned letter by letter; another spelling in
  // the writer would no longer match these archives.
  EXPECT_NE(lathe.find(L"<non_std_it_attachement>"), std::wstring::npos);
  EXPECT_NE(lathe.find(L"<allow_adapater_block>"), std::wstring::npos);

  QV_ThreadLLT thread;
  const std::wstring threadText = WriteOne(thread);
  // The thread tool's base is written as QV_LatheTool directly, and the class QV_ThreadLT leaves
  // no element of its own in the text.
  EXPECT_NE(threadText.find(L"<QV_LatheTool"), std::wstring::npos);
  EXPECT_EQ(threadText.find(L"<QV_ThreadLT"), std::wstring::npos);

  QV_2DFormLT form;
  const std::wstring formText = WriteOne(form);
  const size_t second = formText.find(L"<second");
  // Steps over the end of the start tag to the first child of second, which has to be the form's
  // own record, ahead of the base class.
  const size_t next = formText.find(L'<', formText.find(L'>', second));
  EXPECT_EQ(formText.compare(next, 10, L"<p_2dForm "), 0);

  QV_Mill2DForm millForm;
  const std::wstring millFormText = WriteOne(millForm);
  EXPECT_EQ(millFormText.find(L"<p_options"), std::wstring::npos);
  EXPECT_EQ(millFormText.find(L"<p_shank"), std::wstring::npos);
}

TEST_F(ToolArchive, ConvexTipMillLosesItsBottomCornerRadius) {
  QV_ConvexTipMill mill;
  // The qualified call sets the value held by the end mill base, the one that has no place in the
  // archive of this kind.
  mill.QV_EndMill::SetCornerRad(0.02);
  const std::wstring text = WriteOne(mill);
  EXPECT_EQ(text.find(L"<QV_EndMill"), std::wstring::npos);
  EXPECT_EQ(text.find(L"btm_corner_rad"), std::wstring::npos);
  ToolListIn read;
  ASSERT_EQ(ReadError(text, &read), "");
  auto* back = dynamic_cast<QV_ConvexTipMill*>(read.at(0).get());
  ASSERT_NE(back, nullptr);
  // The 0.02 set above is gone: the value is not in the text, so the tool read back has 0. The
  // loss happens once, as writing that tool gives the same text again.
  EXPECT_EQ(back->QV_EndMill::GetCornerRad(false), 0.0);
  EXPECT_EQ(WriteOne(*back), text);
}

TEST_F(ToolArchive, DuplicateKeysFail) {
  QV_Drill a, b;
  std::wstring text = WriteList({{1, &a}, {2, &b}});
  // A map cannot hold the same key twice, so the duplicate can only be made in the text.
  text = Edit(text, L"<first>2</first>", L"<first>1</first>");
  EXPECT_EQ(ReadError(text), "duplicate key in tool list");
}

// Old versions, each made from a current text by the edit that version differs by.
TEST_F(ToolArchive, BaseRecordOfVersionZeroHasNoFullOffsets) {
  QV_Drill drill;
  // Set to true so that the false expected after reading cannot come from the written tool.
  drill.SetUsePresetAsFull(true);
  std::wstring text = WriteOne(drill);
  // The last argument makes Edit search from the base record on; without it the first matching
  // version anywhere before would be changed.
  text = Edit(text, L"version=\"2\"", L"version=\"0\"", L"<p_marskTool");
  text = DropLine(text, L"use_as_full_offsets");
  ToolListIn read;
  ASSERT_EQ(ReadError(text, &read), "");
  EXPECT_FALSE(read.at(0)->UsePresetAsFull());
  // The element of a later version in a version-0 record is surplus.
  EXPECT_NE(ReadError(Edit(WriteOne(drill), L"version=\"2\"", L"version=\"0\"", L"<p_marskTool")),
            "");
}

TEST_F(ToolArchive, FaceMillOfVersionZeroKeepsANewFaceMillsRecord) {
  QV_FaceMill mill;
  std::wstring text = WriteOne(mill);
  // The record is cut as whole lines, from the line feed before its start tag through the one
  // after its end tag, so the text around it keeps its layout.
  const size_t from = text.find(L"<p_facemill");
  const size_t to = text.find(L"</p_facemill>") + std::wstring(L"</p_facemill>\n").size();
  text.erase(text.rfind(L'\n', from) + 1, to - text.rfind(L'\n', from) - 1);
  text = Edit(text, L"version=\"1\"", L"version=\"0\"", L"class_name=\"QV_FaceMill\"");
  ToolListIn read;
  ASSERT_EQ(ReadError(text, &read), "");
  auto* back = dynamic_cast<QV_FaceMill*>(read.at(0).get());
  ASSERT_NE(back, nullptr);
  // With no record in the text, these are the values a newly made face mill has.
  EXPECT_EQ(back->GetLeadAngle(), 0.0);
  EXPECT_EQ(back->GetHeadLen(false), 1.0);
  EXPECT_EQ(back->GetNoseRad(false), 1.0);
}

TEST_F(ToolArchive, OlderRecordsKeepTheirDefaults) {
  {
    QV_Mill3DForm form;
    std::wstring text = Perturb(WriteOne(form));
    text = Edit(text, L"version=\"1\"", L"version=\"0\"", L"<p_form");
    text = DropLine(text, L"nominal_rad", L"<p_form");
    ToolListIn read;
    ASSERT_EQ(ReadError(text, &read), "");
    // Perturb has changed the written values and the nominal_rad line is gone, so 1.0 can only be
    // the default.
    EXPECT_EQ(dynamic_cast<QV_Mill3DForm*>(read.at(0).get())->GetRad(false), 1.0);
  }
  {
    QV_BallEndMill mill;
    std::wstring text = Perturb(WriteOne(mill));  // eUnits becomes 0
    // The class id ties the edit to one particular p_options element. If the writer's numbering of
    // classes changes, the 12 has to change with it; Edit reports a failure when it finds no such
    // text.
    text = Edit(text, L"version=\"1\"", L"version=\"0\"", L"<p_options class_id=\"12\"");
    text = DropLine(text, L"eUnits");
    ToolListIn read;
    ASSERT_EQ(ReadError(text, &read), "");
    EXPECT_EQ(GetMillTool(read.at(0).get())->GetOptionsPtr()->GetUnits(), 1);
  }
}

// Turns a version 4 lathe record into one of version 0 to 3. Everything from holder_len to the end
// of p_lt is replaced by the lines that version had; for version 0 no line takes its place.
std::wstring LatheRecordOfVersion(const std::wstring& current, int version) {
  std::wstring text = Edit(current, L"version=\"4\"", L"version=\"" + std::to_wstring(version) + L"\"",
                           L"<p_lt");
  const size_t from = text.find(L"<holder_len>");
  const size_t to = text.find(L"</p_lt>");
  const size_t begin = text.rfind(L'\n', from) + 1;
  const size_t end = text.rfind(L'\n', to) + 1;
  std::wstring lines;
  // The white space before holder_len is reused, so the new lines stand at the depth of the ones
  // they replace.
  const std::wstring indent = text.substr(begin, from - begin);
  if (version == 3)
    lines = indent + L"<holder_len>3.5</holder_len>\n" + indent + L"<setup_angle>2</setup_angle>\n" +
            indent + L"<face_up>1</face_up>\n";
  if (version == 1 || version == 2)
    lines = indent + L"<holder_len>3.5</holder_len>\n" + indent +
            L"<max_plunge_angle>0.25</max_plunge_angle>\n";
  if (version == 2) lines += indent + L"<setup_angle>2</setup_angle>\n";
  // The two holder records are absent, and with them their class ids.
  const int holderId = ClassIdAt(text, L"holder_data");
  // Say holder_data had class id 10: 10 and 11 vanish with the two records, and 12 becomes 10, 13
  // becomes 11. The id has to be looked up before the replacement removes the element.
  return ShiftClassIds(text.replace(begin, end - begin, lines), holderId + 2, 2);
}

TEST_F(ToolArchive, LatheRecordsOfOlderVersions) {
  QV_55DiamondDLT insert;
  const std::wstring current = Perturb(WriteOne(insert));
  struct Case {
    int version;
    double holderLen, setupAngle, maxPlunge;
    bool faceUp;
  };
  // Fields a version lacks are expected at their defaults: version 0 gives a holder_len of 4 and a
  // plunge angle of 0.5, and versions 1 and 0 give a setup_angle of 0.
  for (const Case& c : {Case{3, 3.5, 2, 0.5, true}, Case{2, 3.5, 2, 0.25, false},
                        Case{1, 3.5, 0, 0.25, false}, Case{0, 4.0, 0, 0.5, false}}) {
    SCOPED_TRACE(c.version);
    ToolListIn read;
    ASSERT_EQ(ReadError(LatheRecordOfVersion(current, c.version), &read), "");
    auto* lathe = GetLatheTool(read.at(0).get());
    ASSERT_NE(lathe, nullptr);
    const LatheTool& r = lathe->LatheRecord();
    EXPECT_EQ(r.holder_len, c.holderLen);
    EXPECT_EQ(r.setup_angle, c.setupAngle);
    EXPECT_EQ(r.face_up, c.faceUp);
    EXPECT_TRUE(r.use_standard_touchoff);
    // The holder records were cut out of the text, so these are the defaults of a new record and
    // not the perturbed values.
    EXPECT_EQ(r.holder_data.dim_type, 0);
    EXPECT_EQ(r.holder_data.cutting_dir, 1);
    EXPECT_EQ(r.holder_data.shank, 0.25);
    EXPECT_EQ(r.holder_data.f_dim, 0.35);
    // Versions 1 and 2 had this angle in the lathe record itself; the reader has to carry their
    // 0.25 over into the holder data.
    EXPECT_EQ(r.holder_data.max_plunge_angle, c.maxPlunge);
    EXPECT_FALSE(r.holder_data.modify_max_plunge);
    EXPECT_EQ(r.custom_holder_data.holder_def, 0);
  }
}

TEST_F(ToolArchive, ThreeDFormOfVersionZeroHasNoTwoDFormPart) {
  QV_3DFormLT form;
  std::wstring text = Perturb(WriteOne(form));
  const size_t base = text.find(L"<QV_2DFormLT");
  // In the current text the lathe base lies inside the 2-D form element. The older text is made by
  // lifting it out and putting it where the whole 2-D element stood.
  const size_t inner = text.find(L"<QV_LatheTool", base);
  const size_t innerEnd = text.find(L"</QV_LatheTool>", inner) + std::wstring(L"</QV_LatheTool>").size();
  const size_t baseEnd = text.find(L"</QV_2DFormLT>") + std::wstring(L"</QV_2DFormLT>").size();
  // The 2-D form class and its record are absent, and with them their class ids.
  const int formId = ClassIdAt(text, L"QV_2DFormLT");
  text.replace(base, baseEnd - base, text.substr(inner, innerEnd - inner));
  text = ShiftClassIds(text, formId + 2, 2);
  text = Edit(text, L"version=\"2\"", L"version=\"0\"", L"class_name=\"QV_3DFormLT\"");
  ToolListIn read;
  ASSERT_EQ(ReadError(text, &read), "");
  auto* back = dynamic_cast<QV_3DFormLT*>(read.at(0).get());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetThickness(false), 1.0);
  EXPECT_EQ(back->GetNotchRamp(false), 0.0);
}

TEST_F(ToolArchive, ShortArrayCountsReadTheirItemsOnly) {
  QV_Drill drill;
  const double dims[2] = {0.3, 0.7};
  drill.SetCustomHolderDim(dims);
  const std::wstring text = WriteOne(drill);
  const size_t at = text.find(L"<count>2</count>", text.find(L"<xDimensions>"));
  std::wstring one = text;
  // 16 is the length of the count element being replaced; the new one is equally long, so the text
  // after it does not move.
  one.replace(at, 16, L"<count>1</count>");
  // The first item end tag in the text closes the first dimension, so the line dropped after it is
  // the second one, 0.7.
  one = DropLine(one, L"item", L"</item>");
  ToolListIn read;
  ASSERT_EQ(ReadError(one, &read), "");
  double got[2];
  read.at(0)->GetCustomHolderDims(got, false);
  EXPECT_EQ(got[0], 0.3);
  // The position the text has no item for reads as 0 instead of the 0.7 the written tool had.
  EXPECT_EQ(got[1], 0.0);

  QV_ThreadLLT thread;
  std::wstring threadText = WriteOne(thread);
  const size_t edge = threadText.find(L"<thread_edge>");
  const size_t c = threadText.find(L"<count>2</count>", edge);
  threadText.replace(c, 16, L"<count>0</count>");
  // Each call removes the first item left after thread_edge, so two calls remove both and agree
  // with the count of 0.
  threadText = DropLine(DropLine(threadText, L"item", L"<thread_edge>"), L"item", L"<thread_edge>");
  EXPECT_EQ(ReadError(threadText), "");
}

// The second item's tool replaced by a null pointer.
std::wstring NullSecondTool(std::wstring text) {
  // Searching from the key 2 skips the first tool. A class id of -1 is how the format writes a
  // null pointer.
  const size_t from = text.find(L"<second", text.find(L"<first>2</first>"));
  const size_t to = text.find(L"</second>", from) + std::wstring(L"</second>").size();
  return text.replace(from, to - from, L"<second class_id=\"-1\"></second>");
}

// Corrupt texts: each refused, every object made by the read freed (the sanitizer run checks).
TEST_F(ToolArchive, CorruptTextsAreRefused) {
  QV_Lollipop lollipop;
  QV_80DiamondCLT insert;
  const std::wstring good = WriteList({{1, &lollipop}, {2, &insert}});
  // The unedited text has to read, otherwise the cases below could fail for a reason other than
  // their edit.
  ASSERT_EQ(ReadError(good), "");
  const std::wstring longName(128, L'Q');
  struct Case {
    const char* what;
    std::wstring text;
    const char* error;  // nullptr: any failure
  };
  // Edit changes the first match, which for names both tools share lies in the lollipop at key 1.
  // Where a new attribute is put in front of an old value, the old value is handed to x or
  // class_name so that the tag stays well formed. The last two counts are the largest 64-bit value
  // and the one after it.
  const std::vector<Case> cases = {
      {"xDimensions count 3", Edit(good, L"<count>2</count>", L"<count>3</count>", L"<xDimensions>"),
       "array size too short"},
      {"unknown key", Edit(good, L"QV_Lollipop", L"QV_Nothing"), "unregistered class"},
      {"long key", Edit(good, L"QV_Lollipop", longName), "class name too long"},
      {"shank as tool", Edit(good, L"class_name=\"QV_Lollipop\"", L"class_name=\"QV_SteppedShank\""),
       nullptr},
      {"options as shank",
       Edit(good, L"class_name=\"QV_SteppedShank\"", L"class_name=\"QV_LollipopOpts\""), nullptr},
      {"shank as options",
       Edit(good, L"class_name=\"QV_LollipopOpts\"", L"class_name=\"QV_StraightShank\""), nullptr},
      {"tool as options", Edit(good, L"class_name=\"QV_LollipopOpts\"", L"class_name=\"QV_Drill\""),
       "object of another class at a pointer element"},
      {"tool as shank", Edit(good, L"class_name=\"QV_SteppedShank\"", L"class_name=\"QV_Tap\""),
       "object of another class at a pointer element"},
      {"tool at a record",
       Edit(good, L"<p_mt class_id=", L"<p_mt class_id_reference=\"2\" class_name="), nullptr},
      {"class id past the table", Edit(good, L"<p_mt class_id=\"", L"<p_mt class_id=\"9"),
       "invalid class id"},
      {"reference past the table", Edit(good, L"<p_mt class_id=", L"<p_mt class_id_reference=\"99\" x="),
       "invalid class id"},
      {"negative class id", Edit(good, L"<p_mt class_id=\"", L"<p_mt class_id=\"-"),
       "invalid class id"},
      {"abstract key", Edit(good, L"QV_80DiamondCLT", L"QV_ThreadLT"), nullptr},
      {"null tool", NullSecondTool(good), "null tool in item"},
      {"null base record",
       Edit(good, L"<p_marskTool class_id=\"", L"<p_marskTool class_id=\"-1\"></p_marskTool><x class_id=\""),
       "null pointer at p_marskTool"},
      {"misnamed end tag", Edit(good, L"</p_mt>", L"</p_mx>"), "XML start/end tag mismatch - p_mt"},
      {"declaration", L"<?xml version=\"1.0\"?>\n" + good, nullptr},
      {"object reference", Edit(good, L"<p_mt class_id=", L"<p_mt object_id_reference=\"_1\" x="),
       "object referenced twice"},
      {"surplus element", Edit(good, L"<lead_tip>", L"<extra>1</extra><lead_tip>"), nullptr},
      {"missing element", DropLine(good, L"flutes"), nullptr},
      {"bad number", Edit(good, L"<flute_rad>0.5<", L"<flute_rad>half<"), nullptr},
      {"bool out of range", Edit(good, L"<bOptions>0<", L"<bOptions>2<"), nullptr},
      // A count is never taken for what to reserve: the items the text holds run out first.
      {"list count past its items", Edit(good, L"<count>2</count>", L"<count>18446744073709551615</count>"),
       nullptr},
      {"list count past 64 bits", Edit(good, L"<count>2</count>", L"<count>18446744073709551616</count>"),
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // ReadError also checks that a failed read leaves the list empty, and gives "failed" when
    // there is no message, so an empty string here means that the text was read.
    const std::string error = ReadError(c.text);
    EXPECT_NE(error, "");
    if (c.error) EXPECT_EQ(error, std::string(c.error));
  }
}

TEST_F(ToolArchive, MissingShankOrNullOptionsFail) {
  QV_BallEndMill mill;
  std::wstring text = WriteOne(mill);
  const size_t from = text.find(L"<p_shank");
  const size_t to = text.find(L"</p_shank>") + std::wstring(L"</p_shank>\n").size();
  const size_t begin = text.rfind(L'\n', from) + 1;
  std::wstring noShank = text;
  noShank.erase(begin, to - begin);
  EXPECT_NE(ReadError(noShank), "");

  const size_t ofrom = text.find(L"<p_options");
  // The line feed, five tabs and p_shank in the search pick the end tag directly before the shank.
  // The match depends on the writer's indentation, so a change of depth has to be made here too.
  const size_t oto = text.find(L"</p_options>\n\t\t\t\t\t<p_shank") + std::wstring(L"</p_options>").size();
  std::wstring nullOptions = text;
  nullOptions.replace(ofrom, oto - ofrom, L"<p_options class_id=\"-1\"></p_options>");
  EXPECT_NE(ReadError(nullOptions), "");
}

TEST_F(ToolArchive, TextCutAtEveryElementIsRefused) {
  QV_GrooveLT groove;
  QV_Lollipop lollipop;
  const std::wstring good = WriteList({{0, &groove}, {1, &lollipop}});
  const size_t last = good.rfind(L"</temp_map>");
  // Starts at 1 to pass the root's own start tag, then cuts in front of every later tag up to the
  // root's end tag. No cut splits a tag, so what each text lacks is whole elements and end tags.
  for (size_t at = good.find(L'<', 1); at != std::wstring::npos && at < last;
       at = good.find(L'<', at + 1)) {
    SCOPED_TRACE(at);
    EXPECT_NE(ReadError(good.substr(0, at)), "");
  }
}

}  // namespace
}  // namespace archivetest
