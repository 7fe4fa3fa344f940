// Resource text compiler: each fixture in data/rez shows one behaviour; records are checked
// byte by byte at the offsets of their layouts.
#include "services/res_compiler.h"

#include <gtest/gtest.h>

#include "platform/memory.h"
#include "platform/oswin/dialog_templates.h"
#include "platform/png_codec.h"
#include "platform/quickdraw.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The trailing slash lets callers append a fixture name, or a relative path that climbs out of the
// data folder as the playback dialog test does.
std::string RezDir() {
  const char* env = std::getenv("KV_TEST_DATA");
  return std::string(env ? env : KV_TEST_DATA) + "/rez/";
}

// A missing fixture is reported by name, but the test goes on with an empty text, which compiles
// to nothing.
std::string ReadFixture(const std::string& name) {
  std::ifstream f(RezDir() + name, std::ios::binary);
  EXPECT_TRUE(f.good()) << name;
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// Takes the four bytes of the type in memory order, so the blanks in types such as 'STR ' survive
// and the result compares with plain four-letter literals.
std::string TypeText(ResType t) {
  std::string s(4, ' ');
  for (int i = 0; i < 4; ++i) s[i] = char(reinterpret_cast<const uint8_t*>(&t)[i]);
  return s;
}

// One AddRezRecord call as the compiler made it. `replace` is kept because the types differ in it:
// 'WIND' passes true and 'CURS' false.
struct Rec {
  std::string type;
  int16_t id;
  std::vector<uint8_t> data;
  bool replace;
};

// Stands in for the resource file, so record layouts can be checked without writing one. A record
// is stored before failWith is returned; after a refused add, `recs` therefore still holds it
// although the compiler does not count it.
class RecordingSink : public RezSink {
 public:
  OSErr AddRezRecord(ResType type, int16_t id, const std::vector<uint8_t>& data,
                     bool replace) override {
    recs.push_back({TypeText(type), id, data, replace});
    return failWith;
  }
  void OnRezHeader() override { ++headers; }
  std::vector<Rec> recs;
  int headers = 0;
  // Returned from AddRezRecord as it stands; any value but noErr makes the compile stop at its
  // first record.
  OSErr failWith = noErr;
};

// Keeps the outcome together with the sink that collected its records. Pointers from Find point
// into sink.recs, so they hold as long as this object lives and no further record is added.
struct Compiled {
  RezTextOutcome out;
  RecordingSink sink;
  // Returns the first match or null, so callers assert the pointer before they use it.
  const Rec* Find(const std::string& type, int16_t id) const {
    for (const Rec& r : sink.recs)
      if (r.type == type && r.id == id) return &r;
    return nullptr;
  }
};

// The fixture's name is also passed as the source name, which is why the expected alerts end in
// names such as "bad_ditl_brace.r".
Compiled CompileFixture(const std::string& name, bool dbcs = false) {
  Compiled c;
  std::string text = ReadFixture(name);
  c.out = RezCompileText(text, name, dbcs, c.sink);
  return c;
}

// Little-endian readers over a record, bounds-checked.
int32_t I16(const std::vector<uint8_t>& d, size_t at) {
  EXPECT_LE(at + 2, d.size());
  // EXPECT_LE reports a short record but does not leave the function, so this second test is what
  // keeps the read inside the vector. The other readers below do the same.
  if (at + 2 > d.size()) return 0;
  // The cast to 16 bits brings the sign back: bytes F6 FF make 0xFFF6, read as -10.
  return int16_t(d[at] | (d[at + 1] << 8));
}
int64_t I32(const std::vector<uint8_t>& d, size_t at) {
  EXPECT_LE(at + 4, d.size());
  if (at + 4 > d.size()) return 0;
  // The bytes are widened to unsigned before the shift, because a top byte of 0x80 or more would
  // not fit a signed int after shifting by 24.
  return int32_t(uint32_t(d[at]) | (uint32_t(d[at + 1]) << 8) | (uint32_t(d[at + 2]) << 16) |
                 (uint32_t(d[at + 3]) << 24));
}
uint64_t U64(const std::vector<uint8_t>& d, size_t at) {
  EXPECT_LE(at + 8, d.size());
  if (at + 8 > d.size()) return 0;
  uint64_t v = 0;
  // Goes from the highest byte down, so that the byte at `at` ends up lowest: 50 7F followed by
  // six zeros gives 0x7F50.
  for (int i = 7; i >= 0; --i) v = (v << 8) | d[at + i];
  return v;
}
std::string Bytes(const std::vector<uint8_t>& d, size_t at, size_t n) {
  EXPECT_LE(at + n, d.size());
  if (at + n > d.size()) return {};
  return std::string(d.begin() + at, d.begin() + at + n);
}
// A counted string at `at`.
std::string Counted(const std::vector<uint8_t>& d, size_t at) {
  // The first byte is the length and the text follows without a terminator: 03 41 42 43 reads as
  // "ABC".
  EXPECT_LT(at, d.size());
  if (at >= d.size()) return {};
  return Bytes(d, at + 1, d[at]);
}
// The range is half open, and bytes past the end of the record are passed over. A short record can
// thus count as zero, so the tests check the size separately.
bool AllZero(const std::vector<uint8_t>& d, size_t from, size_t to) {
  for (size_t i = from; i < to && i < d.size(); ++i)
    if (d[i] != 0) return false;
  return true;
}

// ---- Lines and values ------------------------------------------------------------------------

TEST(RezLines, TabsDroppedEscapesAndEndOfText) {
  // The C++ literal doubles the backslashes: the reader sees a tab, a, tab, b, then the escape \n,
  // then \\n, then \x. The carriage return before the line feed belongs to the line end and is
  // dropped.
  std::string text = "\ta\tb\\nc\\\\nd\\x\r\nlast";
  RezLineReader r(text, false);
  ASSERT_TRUE(r.ReadRezLine());
  EXPECT_EQ(r.line(), "ab\rc\\\\nd\\x");  // "\\n" stays: the pair is an escaped backslash
  ASSERT_TRUE(r.ReadRezLine());
  EXPECT_EQ(r.line(), "last");  // a last line without a line feed still counts
  EXPECT_FALSE(r.ReadRezLine());
  EXPECT_TRUE(r.eof());
  // Reading on after the end must go on returning false and not start over.
  EXPECT_FALSE(r.ReadRezLine());
}

// 5000 characters exceed the reader's line limit.
TEST(RezLines, OverlongLineIsCutNotOverrun) {
  std::string text(5000, 'x');
  text += "\nnext\n";
  RezLineReader r(text, false);
  ASSERT_TRUE(r.ReadRezLine());
  EXPECT_EQ(r.line().size(), RezLineReader::kRezLineMax);
  ASSERT_TRUE(r.ReadRezLine());
  // The cut-off rest of the long line is consumed with it; otherwise this read would return more
  // x's.
  EXPECT_EQ(r.line(), "next");
}

TEST(RezLines, DoubleByteBackslashIsTextOnlyWithDbcs) {
  // The bytes are 83 5C 6E 0A. Single-byte reading sees the escape 5C 6E and makes it 0D; with
  // dbcs 83 is a lead byte that takes 5C as its second half, so the n stays a letter.
  const std::string text = "\x83\\n\n";  // "ソ" is 83 5C
  RezLineReader plain(text, false), dbcs(text, true);
  ASSERT_TRUE(plain.ReadRezLine());
  ASSERT_TRUE(dbcs.ReadRezLine());
  EXPECT_EQ(plain.line(), "\x83\r");
  EXPECT_EQ(dbcs.line(), "\x83\\n");
}

TEST(RezValues, Numbers) {
  // In "0x10," the x is passed over and the digits 0, 1, 0 give 10. The 2 in "Tool 2 names" stays
  // out because reading stops at the first comma. A value too large for 32 bits is held at
  // INT32_MAX instead of wrapping.
  struct Case {
    const char* line;
    int32_t value;
  } cases[] = {
      {"resource 'STR#' (128, \"Tool 2 names\") {", 128},  // digits up to the first comma only
      {"resource 'STR ' (-16096) {", -16096},
      {"  42,", 42},
      {"-7", -7},
      {"0x10,", 10},  // only digits and minus signs count
      {"noIcon", 0},
      {"99999999999999", INT32_MAX},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseRezNumber(c.line), c.value) << c.line;
}

TEST(RezValues, Rectangles) {
  // Filled in the order of the text. The array is reused for the three calls below on purpose, so
  // leftovers of an earlier call would show.
  int16_t r[4];
  ParseRezRect("{40, -40, 340, 540},", r);
  EXPECT_EQ(r[0], 40);
  EXPECT_EQ(r[1], -40);
  EXPECT_EQ(r[2], 340);
  EXPECT_EQ(r[3], 540);
  ParseRezRect("{1, 2}", r);
  EXPECT_EQ(r[1], 2);
  // This held 340 from the call before: numbers missing in the text are written as 0, not left
  // alone.
  EXPECT_EQ(r[2], 0);
  ParseRezRect("no brace", r);
  // Without a brace the rectangle is cleared too; this element was 1 before the call.
  EXPECT_EQ(r[0], 0);
}

TEST(RezValues, Strings) {
  struct Case {
    const char* line;
    const char* text;
  } cases[] = {
      {"\"Main\",", "Main"},
      {"noQuotes, more", "noQuotes"},
      {"\"a, \\\"b\\\"\"", "a, \"b\""},      // backslashes before quotes go
      {"\"C:\\\\dir\\\\x\"", "C:\\dir\\\\x"},  // only the first doubled backslash is undone
      {"\"open", "open"},                     // one quote: the rest of the line
      {"\"\"", ""},
  };
  // Text is taken between the first and the last quote, which is how the escaped quotes of the
  // third row stay inside. Without quotes it ends at the comma.
  for (const Case& c : cases) EXPECT_EQ(ExtractRezString(c.line, false), c.text) << c.line;
  // A backslash that is the second byte of a double-byte character stays with -rj.
  EXPECT_EQ(ExtractRezString("\"\x83\\\"\"", true), "\x83\\\"");
  // Between the outer quotes stand 83 5C 22. Single-byte reading drops 5C as the escape of the
  // quote, leaving 83 22; the double-byte call above keeps all three bytes.
  EXPECT_EQ(ExtractRezString("\"\x83\\\"\"", false), "\x83\"");
}

TEST(RezValues, HexEscapes) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"\\0x41BC", "ABC"},
      {"abc\\0x00def", "abc"},
      {"\\0x4", "\\0x4"},  // too short: stays
      {"\\0xZZ", "\\0xZZ"},
      {"a\\0X7eb", "a~b"},
  };
  for (const Case& c : cases) {
    std::string s = c.in;
    // Works in place. Exactly two hex digits are taken: \0x41BC turns 41 into A and leaves BC as
    // letters. A value of 00 cuts the string at that point, and an escape without two hex digits
    // is left as text.
    ApplyRezHexEscapes(s, false);
    EXPECT_EQ(s, c.out) << c.in;
  }
}

// ---- Records ---------------------------------------------------------------------------------

TEST(RezCompile, Wind) {
  Compiled c = CompileFixture("wind.r");
  ASSERT_EQ(c.out.err, noErr);
  EXPECT_EQ(c.out.count, 2);
  const Rec* w = c.Find("WIND", 128);
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->replace);
  const std::vector<uint8_t>& d = w->data;
  // 8 bytes of rectangle, three 16-bit fields and a 32-bit one make 18; the title's length byte
  // and a closing 16-bit zero bring the fixed part to 21. The 4 is the length of "Main".
  ASSERT_EQ(d.size(), 21u + 4);
  EXPECT_EQ(I16(d, 0), 40);
  EXPECT_EQ(I16(d, 2), 40);
  EXPECT_EQ(I16(d, 4), 340);
  EXPECT_EQ(I16(d, 6), 540);
  EXPECT_EQ(I16(d, 8), 0);   // documentProc
  EXPECT_EQ(I16(d, 10), 1);  // visible
  EXPECT_EQ(I16(d, 12), 1);  // goAway
  EXPECT_EQ(I32(d, 14), 0x1A2B);
  EXPECT_EQ(Counted(d, 18), "Main");
  // The closing field moves with the title: 18 + 1 + 4 = 23.
  EXPECT_EQ(I16(d, 23), 0);

  const Rec* w2 = c.Find("WIND", 129);
  ASSERT_TRUE(w2);
  // An empty title still has its length byte, so the record is just the fixed part.
  ASSERT_EQ(w2->data.size(), 21u);
  EXPECT_EQ(I16(w2->data, 0), -10);
  EXPECT_EQ(I16(w2->data, 8), 8);  // zoomDocProc
  EXPECT_EQ(I16(w2->data, 10), 0);
  EXPECT_EQ(I16(w2->data, 12), 0);
  EXPECT_EQ(w2->data[18], 0);
}

TEST(RezCompile, WindowKindKeywords) {
  Compiled c = CompileFixture("wind_kinds.r");
  ASSERT_EQ(c.out.err, noErr);
  // Row i of the fixture has id 1000 + i. The size check before the loop makes sure that no extra
  // window goes unnoticed.
  const int16_t expected[] = {0, 1, 2, 3, 4, 5, 8, 12, 16, 2, 8, 1985};
  ASSERT_EQ(c.sink.recs.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const Rec* w = c.Find("WIND", int16_t(1000 + i));
    ASSERT_TRUE(w) << i;
    EXPECT_EQ(I16(w->data, 8), expected[i]) << "row " << i;
  }
}

TEST(RezCompile, OverlongWindTitleIsClampedTo255) {
  Compiled c = CompileFixture("wind_long_title.r");
  ASSERT_EQ(c.out.err, noErr);
  const Rec* w = c.Find("WIND", 130);
  ASSERT_TRUE(w);
  ASSERT_EQ(w->data.size(), 21u + 255);
  // The length is a single byte, so 255 is the most a title can hold. The closing field must
  // follow the clamped text at 19 + 255 = 274, which shows that the text and its length were cut
  // together.
  EXPECT_EQ(w->data[18], 255);
  EXPECT_EQ(Bytes(w->data, 19, 255), std::string(255, 'A'));
  EXPECT_EQ(I16(w->data, 19 + 255), 0);
}

TEST(RezCompile, DlogIs278BytesWithItsOwnIdAndJoinedTitle) {
  Compiled c = CompileFixture("dlog.r");
  ASSERT_EQ(c.out.err, noErr);
  ASSERT_EQ(c.out.count, 1);
  const Rec* r = c.Find("DLOG", 200);
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->replace);
  const std::vector<uint8_t>& d = r->data;
  // 22 bytes of fields and a title area of 256, one length byte plus 255 characters. Unlike in
  // 'WIND', the size does not depend on the title.
  ASSERT_EQ(d.size(), 278u);
  EXPECT_EQ(I16(d, 0), 40);
  EXPECT_EQ(I16(d, 6), 440);
  EXPECT_EQ(I16(d, 8), 5);  // movableDBoxProc
  // The two flags are single bytes here, at 10 and 12, where 'WIND' stores 16-bit values.
  EXPECT_EQ(d[10], 1);
  EXPECT_EQ(d[11], 0);
  EXPECT_EQ(d[12], 0);  // noGoAway
  EXPECT_TRUE(AllZero(d, 13, 16));
  EXPECT_EQ(I32(d, 16), 0);   // the text's reference constant is not stored
  EXPECT_EQ(I16(d, 20), 200); // item list: the dialog's own id, not the text's 777
  EXPECT_EQ(Counted(d, 22), "About Korvanex");
  // The title has 14 characters, so its unused area starts at 37. Stale bytes there would make two
  // compiles of the same text differ.
  EXPECT_TRUE(AllZero(d, 23 + 14, 278));
}

TEST(RezCompile, CntlIs320Bytes) {
  Compiled c = CompileFixture("cntl.r");
  ASSERT_EQ(c.out.err, noErr);
  ASSERT_EQ(c.out.count, 2);
  const Rec* r = c.Find("CNTL", 300);
  ASSERT_TRUE(r);
  const std::vector<uint8_t>& d = r->data;
  // 64 bytes of fields followed by 256 bytes of title area, a fixed size as in 'DLOG'.
  ASSERT_EQ(d.size(), 320u);
  EXPECT_TRUE(AllZero(d, 0, 16));
  EXPECT_EQ(I16(d, 16), 10);
  EXPECT_EQ(I16(d, 18), 20);
  EXPECT_EQ(I16(d, 20), 30);
  EXPECT_EQ(I16(d, 22), 120);
  EXPECT_EQ(I16(d, 24), 300);
  EXPECT_EQ(d[26], 1);
  EXPECT_EQ(d[27], 0);
  EXPECT_EQ(I16(d, 28), 100);
  EXPECT_EQ(I16(d, 30), 1);
  EXPECT_EQ(I32(d, 32), 0);
  EXPECT_EQ(I32(d, 36), 16);
  EXPECT_TRUE(AllZero(d, 40, 64));
  EXPECT_EQ(d[64], 0);  // the title is not stored
  EXPECT_TRUE(AllZero(d, 65, 320));

  const Rec* r2 = c.Find("CNTL", 301);
  ASSERT_TRUE(r2);
  EXPECT_EQ(r2->data[26], 0);
  // Negative numbers from the text keep their sign in the 16-bit fields.
  EXPECT_EQ(I16(r2->data, 28), -5);
  EXPECT_EQ(I16(r2->data, 30), -10);
}

// Walks the items of a 'DITL' record as laid out: 4 zero bytes, rectangle, kind, length, data,
// a filler byte after odd text.
struct Item {
  int16_t rect[4];
  uint8_t kind;
  std::string data;
};
// Returns the items and, through countField, the raw count. Reads go through the bounds-checked
// helpers, so a damaged record gives failed checks instead of reads past its end.
std::vector<Item> Items(const std::vector<uint8_t>& d, int32_t* countField) {
  std::vector<Item> items;
  *countField = I16(d, 0);
  size_t at = 2;
  // The stored count is the number of items minus one, hence "<=". For an empty list it is -1 and
  // the loop does not run.
  for (int32_t i = 0; i <= *countField; ++i) {
    Item it;
    EXPECT_EQ(I32(d, at), 0);
    for (int k = 0; k < 4; ++k) it.rect[k] = int16_t(I16(d, at + 4 + 2 * k));
    it.kind = at + 12 < d.size() ? d[at + 12] : 0;
    size_t n = at + 13 < d.size() ? d[at + 13] : 0;
    it.data = Bytes(d, at + 14, n);
    // 14 bytes of head, the data, and a filler after an odd length: "OK" takes 16 bytes, "Hello"
    // 14 + 5 + 1 = 20. Without the filler the next item would be read one byte too early.
    at += 14 + n + (n % 2);
    items.push_back(it);
  }
  // The walk must end exactly at the end of the record, which catches missing fillers as well as
  // surplus bytes.
  EXPECT_EQ(at, d.size());
  return items;
}

TEST(RezCompile, DitlItemKindsAndDisabledFlag) {
  Compiled c = CompileFixture("ditl.r");
  ASSERT_EQ(c.out.err, noErr);
  const Rec* r = c.Find("DITL", 128);
  ASSERT_TRUE(r);
  int32_t countField;
  std::vector<Item> items = Items(r->data, &countField);
  EXPECT_EQ(countField, 8);
  // 128 is the disabled flag added to the kind. Static and edit text leave it out even when the
  // text says disabled. Picture and icon items hold a 16-bit resource id, low byte first: 130 is
  // 82 00 and -2 is FE FF.
  struct Expect {
    uint8_t kind;
    std::string data;
  } expected[] = {
      {4, "OK"},                          // Button
      {8, "Hello"},                       // StaticText disabled: written without 128
      {132, "Cancel"},                    // Button disabled
      {16, "Type"},                       // EditText disabled: written without 128
      {64 + 128, std::string("\x82\0", 2)},  // Picture 130, disabled
      {32, std::string("\xFE\xFF", 2)},   // Icon -2
      {128, ""},                          // UserItem disabled
      {5 + 128, "Snap"},                  // CheckBox disabled
      {6, "Metric units of the part"},    // RadioButton, text continued on a second line
  };
  ASSERT_EQ(items.size(), std::size(expected));
  for (size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i].kind, expected[i].kind) << "item " << i + 1;
    EXPECT_EQ(items[i].data, expected[i].data) << "item " << i + 1;
  }
  EXPECT_EQ(items[1].rect[0], 40);
  EXPECT_EQ(items[1].rect[3], 200);
  // "Hello" is odd: one filler byte follows it, and it is 0.
  EXPECT_EQ(r->data[2 + 16 + 14 + 5], 0);
}

TEST(RezCompile, DitlCountIsItemsMinusOne) {
  Compiled two = CompileFixture("ditl_two.r");
  ASSERT_EQ(two.out.err, noErr);
  ASSERT_TRUE(two.Find("DITL", 129));
  EXPECT_EQ(I16(two.Find("DITL", 129)->data, 0), 1);

  // No comment line after the opening brace: the list is empty.
  Compiled empty = CompileFixture("ditl_empty.r");
  ASSERT_EQ(empty.out.err, noErr);
  const Rec* e = empty.Find("DITL", 130);
  ASSERT_TRUE(e);
  // An empty list is nothing but its count field, which then holds -1.
  ASSERT_EQ(e->data.size(), 2u);
  EXPECT_EQ(I16(e->data, 0), -1);
}

TEST(RezCompile, MenuHeadItemsAndFixedDefinitionValue) {
  Compiled c = CompileFixture("menu.r");
  ASSERT_EQ(c.out.err, noErr);
  const Rec* r = c.Find("MENU", 131);
  ASSERT_TRUE(r);
  const std::vector<uint8_t>& d = r->data;
  EXPECT_EQ(I16(d, 0), 131);
  EXPECT_EQ(I16(d, 2), 0);
  EXPECT_EQ(I16(d, 4), 0);
  EXPECT_EQ(I16(d, 6), 0);
  EXPECT_EQ(U64(d, 8), 32592u);
  // -129 is 0xFFFFFF7F: the one clear bit is bit 7.
  EXPECT_EQ(I32(d, 16), -129);  // the text's enable flags are not used
  EXPECT_EQ(Counted(d, 20), "File");
  struct Expect {
    std::string text;
    uint8_t icon, key, mark;
  } expected[] = {
      {"New", 0, 'N', 0},
      {"Open, Save", 3, 0, 18},  // check mark
      {"Recent", 0, 27, 0x85},   // hierarchical: the submenu id as an escaped character
      {"Tools", 0, 27, 'A'},
      {"Preferences", 0, ',', 0},
      {"-", 0, 0, 0},
  };
  // The title sits at 20 with its length byte and the four letters of "File", so the items start
  // at 25.
  size_t at = 20 + 1 + 4;
  for (const Expect& e : expected) {
    ASSERT_LT(at, d.size());
    EXPECT_EQ(Counted(d, at), e.text);
    // `at` is moved past the text first; the icon, key, mark and one zero byte follow it, so an
    // item takes its text length plus 5 bytes.
    at += 1 + d[at];
    ASSERT_LE(at + 4, d.size());
    EXPECT_EQ(d[at], e.icon) << e.text;
    EXPECT_EQ(d[at + 1], e.key) << e.text;
    EXPECT_EQ(d[at + 2], e.mark) << e.text;
    EXPECT_EQ(d[at + 3], 0) << e.text;
    at += 4;
  }
  // A single zero byte closes the item list, in the place where a further item would have its text
  // length.
  ASSERT_EQ(at + 1, d.size());
  EXPECT_EQ(d[at], 0);

  // The same text compiles to the same bytes every time.
  Compiled again = CompileFixture("menu.r");
  ASSERT_TRUE(again.Find("MENU", 131));
  EXPECT_EQ(again.Find("MENU", 131)->data, d);
}

// An empty text would be written as a zero length byte, the same byte that closes the item list,
// so the compiler refuses the item instead of ending the menu early.
TEST(RezCompile, MenuItemWithoutTextIsRefused) {
  Compiled c = CompileFixture("menu_empty_item.r");
  EXPECT_NE(c.out.err, noErr);
  EXPECT_TRUE(c.sink.recs.empty());
  ASSERT_EQ(c.out.alerts.size(), 1u);
  EXPECT_EQ(c.out.alerts[0], "ERROR!! Empty menu item text in menu 132.");
}

TEST(RezCompile, StrEscapesAndContinuation) {
  Compiled c = CompileFixture("str.r");
  ASSERT_EQ(c.out.err, noErr);
  EXPECT_EQ(c.out.count, 6);
  struct Expect {
    int16_t id;
    std::string text;
  } expected[] = {
      {140, "ABC"},                         // \0x41 then the letters BC
      {141, "abc"},                         // an escaped 0 ends the text
      {142, "first line\rsecond half"},     // \n and a continued line
      {143, "C:\\dir\\\\x"},
      {-144, ""},
      {145, "say \"hi\""},
  };
  for (const Expect& e : expected) {
    const Rec* r = c.Find("STR ", e.id);
    ASSERT_TRUE(r) << e.id;
    EXPECT_TRUE(r->replace);
    // A 'STR ' record is its length byte and the text, with nothing after it; the empty string is
    // therefore one zero byte.
    ASSERT_EQ(r->data.size(), 1 + e.text.size()) << e.id;
    EXPECT_EQ(Counted(r->data, 0), e.text) << e.id;
  }
}

TEST(RezCompile, TextIsItsBytesWithoutACountOrALimit) {
  Compiled c = CompileFixture("text.r");
  ASSERT_EQ(c.out.err, noErr);
  EXPECT_EQ(c.out.count, 3);
  // There is no length byte, so the text can pass 255: the joined one has 200 + 150 = 350 bytes.
  // The whole record is compared, which also shows that no terminator is added.
  struct Expect {
    int16_t id;
    std::string text;
  } expected[] = {
      {516, "Process Manager..."},
      {517, std::string(200, 'a') + std::string(150, 'b')},  // joined, past 255
      {518, "one|two"},                                     // an escaped 0 ends it
  };
  for (const Expect& e : expected) {
    const Rec* r = c.Find("TEXT", e.id);
    ASSERT_TRUE(r) << e.id;
    EXPECT_EQ(std::string(r->data.begin(), r->data.end()), e.text) << e.id;
  }
}

TEST(RezCompile, StrList) {
  Compiled c = CompileFixture("strlist.r");
  ASSERT_EQ(c.out.err, noErr);
  const Rec* r = c.Find("STR#", 150);
  ASSERT_TRUE(r);
  const std::vector<uint8_t>& d = r->data;
  // Here the count is the true number of strings, not one less as in 'DITL'.
  EXPECT_EQ(I16(d, 0), 3);
  size_t at = 2;
  for (const char* s : {"One", "Two and a half", "12"}) {
    EXPECT_EQ(Counted(d, at), s);
    at += 1 + d[at];
  }
  // The strings follow each other without fillers: 2 + 4 + 15 + 3 = 24 bytes.
  EXPECT_EQ(at, d.size());
  const Rec* e = c.Find("STR#", 151);
  ASSERT_TRUE(e);
  ASSERT_EQ(e->data.size(), 2u);
  EXPECT_EQ(I16(e->data, 0), 0);
}

TEST(RezCompile, Cursor) {
  Compiled c = CompileFixture("curs.r");
  ASSERT_EQ(c.out.err, noErr);
  const Rec* r = c.Find("CURS", 160);
  ASSERT_TRUE(r);
  // Cursors are added without the replace flag, unlike windows, dialogs and strings.
  EXPECT_FALSE(r->replace);
  const std::vector<uint8_t>& d = r->data;
  // 16 words of data, 16 words of mask and two 16-bit numbers: 32 + 32 + 4.
  ASSERT_EQ(d.size(), 68u);
  EXPECT_EQ(d[2], 0x40);  // words keep their text order: 4000 -> 40 00
  EXPECT_EQ(d[3], 0x00);
  EXPECT_EQ(d[16], 0x7F);
  EXPECT_EQ(d[17], 0x80);
  EXPECT_EQ(d[32], 0xC0);
  EXPECT_EQ(d[32 + 28], 0x07);  // the 15th mask word, 0780
  EXPECT_EQ(d[32 + 29], 0x80);
  EXPECT_EQ(d[32 + 30], 0);     // the text gives 15 mask words: the 16th is 0
  EXPECT_EQ(d[32 + 31], 0);
  // These two numbers are stored low byte first, while the image words before them have their high
  // byte first.
  EXPECT_EQ(I16(d, 64), 1);
  EXPECT_EQ(I16(d, 66), 2);
}

// A field that ends on its first line gives no words: its bytes are 0 and the fields after it
// are read as usual.
TEST(RezCompile, CursorFieldThatEndsAtOnceIsZero) {
  Compiled c = CompileFixture("curs_empty_data.r");
  ASSERT_EQ(c.out.err, noErr);
  const Rec* r = c.Find("CURS", 161);
  ASSERT_TRUE(r);
  const std::vector<uint8_t>& d = r->data;
  ASSERT_EQ(d.size(), 68u);
  EXPECT_EQ(Bytes(d, 0, 32), std::string(32, '\0'));
  // The mask still starts at 32: an empty data field keeps its full 32 bytes and does not pull
  // later fields forward.
  EXPECT_EQ(d[32], 0xC0);
  EXPECT_EQ(d[34], 0xE0);
  EXPECT_EQ(I16(d, 64), 3);
  EXPECT_EQ(I16(d, 66), 4);
}

TEST(RezCompile, PatternsAreRotated) {
  Compiled c = CompileFixture("pat.r");
  ASSERT_EQ(c.out.err, noErr);
  const Rec* r = c.Find("PAT#", 170);
  ASSERT_TRUE(r);
  const std::vector<uint8_t>& d = r->data;
  // The 16-bit count and 8 bytes for each of the two patterns.
  ASSERT_EQ(d.size(), 2u + 16);
  EXPECT_EQ(I16(d, 0), 2);
  // Byte i of the record is byte (i + 2) mod 8 of the text, so 1 to 8 are stored as 3 4 5 6 7 8 1
  // 2.
  EXPECT_EQ(Bytes(d, 2, 8), std::string("\x03\x04\x05\x06\x07\x08\x01\x02", 8));
  // Six bytes given: b7 and b8 are 0.
  EXPECT_EQ(Bytes(d, 10, 8), std::string("\xA3\xA4\xA5\xA6\x00\x00\xA1\xA2", 8));
}

TEST(RezCompile, Palette) {
  Compiled c = CompileFixture("pltt.r");
  ASSERT_EQ(c.out.err, noErr);
  const Rec* r = c.Find("pltt", 180);
  ASSERT_TRUE(r);
  const std::vector<uint8_t>& d = r->data;
  // A 16-byte head, of which the count fills the first two bytes, then 16 bytes for each entry:
  // five 16-bit numbers and 6 zero bytes.
  ASSERT_EQ(d.size(), 16u + 2 * 16);
  EXPECT_EQ(I16(d, 0), 2);
  EXPECT_TRUE(AllZero(d, 2, 16));
  // I16 returns signed values: 65535 is stored as FF FF and reads as -1, 32768 as 00 80 and reads
  // as -32768.
  const int32_t e1[] = {-1, -32768, 0, 2, 7};  // 65535 and 32768 as 16-bit values
  for (int k = 0; k < 5; ++k) EXPECT_EQ(I16(d, 16 + 2 * k), e1[k]) << k;
  EXPECT_TRUE(AllZero(d, 26, 32));  // numbers six and seven are not stored
  for (int k = 0; k < 5; ++k) EXPECT_EQ(I16(d, 32 + 2 * k), k + 1) << k;
  EXPECT_TRUE(AllZero(d, 42, 48));
}

TEST(RezCompile, MenuCommandTable) {
  Compiled c = CompileFixture("mefu.r");
  ASSERT_EQ(c.out.err, noErr);
  const Rec* r = c.Find("MEFU", 131);
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->replace);
  // Three 32-bit commands and no count, so the number of entries follows from the size. 100000
  // would not fit in 16 bits.
  ASSERT_EQ(r->data.size(), 12u);
  EXPECT_EQ(I32(r->data, 0), 1001);
  EXPECT_EQ(I32(r->data, 4), -1);
  EXPECT_EQ(I32(r->data, 8), 100000);
}

TEST(RezCompile, CodePageTable) {
  Compiled c = CompileFixture("wtbl.r");
  ASSERT_EQ(c.out.err, noErr);
  EXPECT_EQ(c.out.count, 1);  // counted like every other type
  const Rec* r = c.Find("WTBL", 0);
  ASSERT_TRUE(r);
  // Four 16-bit numbers without a count; here too the length of the table has to come from the
  // size of the record.
  ASSERT_EQ(r->data.size(), 8u);
  EXPECT_EQ(I16(r->data, 0), 128);
  EXPECT_EQ(I16(r->data, 2), 8364);
  EXPECT_EQ(I16(r->data, 4), -1);
  EXPECT_EQ(I16(r->data, 6), -1);
}

TEST(RezCompile, SummaryColumns) {
  Compiled c = CompileFixture("sum.r");
  ASSERT_EQ(c.out.err, noErr);
  const Rec* r = c.Find("SUMF", 5);
  ASSERT_TRUE(r);
  EXPECT_FALSE(r->replace);
  const std::vector<uint8_t>& d = r->data;
  // One column takes 114 bytes: a 16-bit number, two text fields of 50, five 16-bit numbers and
  // two single bytes.
  ASSERT_EQ(d.size(), 2u * 114);
  EXPECT_EQ(I16(d, 0), 3);
  EXPECT_EQ(Bytes(d, 2, 6), "Tool #");  // hex escape in the first text, zero after
  EXPECT_EQ(d[2 + 6], 0);
  // The rest of the text field is cleared up to the second text at 52, so no stale bytes reach the
  // file.
  EXPECT_TRUE(AllZero(d, 2 + 6, 52));
  EXPECT_EQ(Bytes(d, 52, 6), "Tool #");
  const int16_t v1[] = {60, 4, 0, 4, 0};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(I16(d, 102 + 2 * k), v1[k]);
  EXPECT_EQ(d[112], 1);
  EXPECT_EQ(d[113], 'x');
  // Second record: a 60-byte text keeps a terminating zero; numbers one per line.
  const size_t b = 114;
  EXPECT_EQ(I16(d, b), 7);
  // The field has 50 bytes, so 49 of the 60 letters are kept and the last byte stays zero as the
  // terminator.
  EXPECT_EQ(Bytes(d, b + 2, 49), std::string(49, 'L'));
  EXPECT_EQ(d[b + 2 + 49], 0);
  EXPECT_EQ(Bytes(d, b + 52, 4), "Feed");
  const int16_t v2[] = {80, 8, 2, 9, 3};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(I16(d, b + 102 + 2 * k), v2[k]);
  EXPECT_EQ(d[b + 112], 0);
  EXPECT_EQ(d[b + 113], 0);  // empty last text
}

TEST(RezCompile, VersionRecord) {
  Compiled c = CompileFixture("vers.r");
  ASSERT_EQ(c.out.err, noErr);
  const Rec* r = c.Find("vers", 1);
  ASSERT_TRUE(r);
  const std::vector<uint8_t>& d = r->data;
  EXPECT_EQ(Bytes(d, 0, 6), std::string("\x01\0\0\0\0\0", 6));
  // Six fixed bytes come first, then two counted strings back to back. The second starts at 6 + 1
  // + 3 = 10.
  EXPECT_EQ(Counted(d, 6), "6.0");
  EXPECT_EQ(Counted(d, 10), "6.0, Korvanex");
  EXPECT_EQ(d.size(), 10u + 1 + 13);
}

TEST(RezCompile, SmallTypes) {
  Compiled c = CompileFixture("small.r");
  ASSERT_EQ(c.out.err, noErr);
  EXPECT_EQ(c.out.count, 7);
  // 258 is 0x0102, so its low byte 2 remains. Literals with zero bytes inside are built with an
  // explicit length, as they would otherwise end at the first zero. `replace` is listed too, since
  // it differs between these types.
  struct Expect {
    const char* type;
    int16_t id;
    std::string bytes;
    bool replace;
  } expected[] = {
      {"jver", 1, "\x03", false},
      {"wver", 1, "\x02", false},  // one byte: 258 keeps its low byte
      {"TYPE", 2, "\xFE\xFF", true},
      {"fntr", 17, std::string("\x15\0\x09\0", 4), false},
      {"Clmn", 1, "\x7F", false},
      {"GE 1", 4, "\x0A\x0B\x0C", false},  // id from the parenthesis: the type's 1 stays out
      {"tver", 1, "\x05", false},           // a "data" header
  };
  for (const Expect& e : expected) {
    const Rec* r = c.Find(e.type, e.id);
    ASSERT_TRUE(r) << e.type;
    EXPECT_EQ(std::string(r->data.begin(), r->data.end()), e.bytes) << e.type;
    EXPECT_EQ(r->replace, e.replace) << e.type;
  }
}

TEST(RezCompile, UnknownTypeIsSkippedAndNotCounted) {
  Compiled c = CompileFixture("icn.r");
  ASSERT_EQ(c.out.err, noErr);
  EXPECT_EQ(c.out.count, 2);
  // The 'ICN#' stands between the two strings: skipping has to stop at its end, or the second
  // string would be lost. It raises no alert, as an unknown type is not an error.
  ASSERT_EQ(c.sink.recs.size(), 2u);
  EXPECT_TRUE(c.Find("STR ", 1));
  EXPECT_TRUE(c.Find("STR ", 2));
  EXPECT_TRUE(c.out.alerts.empty());
}

TEST(RezCompile, EmptyAndCommentOnlyTextsGiveNothing) {
  // Blank lines, lines starting with # and indented lines are passed over between resources. Other
  // text there is an error, as the bad_header.r case shows.
  for (const char* text : {"", "\n\n", "#include \"Types.r\"\n\n  indented\n"}) {
    RecordingSink sink;
    RezTextOutcome o = RezCompileText(text, "x.r", false, sink);
    EXPECT_EQ(o.err, noErr);
    EXPECT_EQ(o.count, 0);
    EXPECT_TRUE(sink.recs.empty());
  }
}

TEST(RezCompile, Failures) {
  struct Case {
    const char* fixture;
    // The complete list is compared, so an additional or missing alert fails the case as well. The
    // brace error is the one that gives two: the cause, then how far the compile got.
    std::vector<std::string> alerts;
    int added;  // records added before the failure
  } cases[] = {
      {"bad_header.r", {"ERROR!! Expected 'resource' or 'data' and got something else."}, 0},
      {"bad_wind_kind.r", {"ERROR in getting Window Type."}, 0},
      {"bad_dlog_kind.r", {"ERROR in getting Window Type."}, 0},
      {"bad_wind_visibility.r", {"ERROR in getting Window Visibility Option."}, 0},
      {"bad_wind_goaway.r", {"ERROR in getting Window Hiding Option."}, 0},
      {"bad_cntl_visibility.r", {"ERROR in getting Resource Visibility Option."}, 0},
      {"bad_ditl_kind.r", {"ERROR in geting item type."}, 0},
      {"bad_ditl_brace.r",
       {"ERROR!! Expected '{' and got something  else.",
        "Last successful Resource added 129, number of items of current resource added 1 in file "
        "bad_ditl_brace.r"},
       0},
      {"truncated.r", {"ERROR!! Unexpected end of file in resource 'STR#' 152 of truncated.r."}, 0},
      // A cursor whose data field ends at once and whose text ends there.
      {"curs_ends_at_once.r", {"ERROR!! Unexpected end of file in resource 'CURS' 0 of curs_ends_at_once.r."}, 0},
  };
  for (const Case& k : cases) {
    Compiled c = CompileFixture(k.fixture);
    EXPECT_NE(c.out.err, noErr) << k.fixture;
    EXPECT_EQ(c.out.alerts, k.alerts) << k.fixture;
    EXPECT_EQ(int(c.sink.recs.size()), k.added) << k.fixture;
    // The count in the outcome must agree with what the sink received, even when the compile stops
    // early.
    EXPECT_EQ(c.out.count, k.added) << k.fixture;
  }
}

TEST(RezCompile, FailureAfterRecordsKeepsTheirCount) {
  // The line feed between the texts makes sure that the second header starts on a line of its own.
  std::string text = ReadFixture("str.r") + "\n" + ReadFixture("bad_wind_kind.r");
  RecordingSink sink;
  RezTextOutcome o = RezCompileText(text, "mixed.r", false, sink);
  EXPECT_NE(o.err, noErr);
  // The six strings handed over before the bad window stay counted; the compiler does not take
  // them back.
  EXPECT_EQ(o.count, 6);
  EXPECT_EQ(sink.recs.size(), 6u);
}

TEST(RezCompile, AddFailureStopsWithItsError) {
  RecordingSink sink;
  sink.failWith = dskFulErr;
  RezTextOutcome o = RezCompileText(ReadFixture("str.r"), "str.r", false, sink);
  // The sink's own error comes back unchanged. dskFulErr is -34, the number in the alert.
  EXPECT_EQ(o.err, dskFulErr);
  // A record counts once the sink has accepted it, so the refused one is left out. The single
  // alert names 140, the first string: the other five are not tried.
  EXPECT_EQ(o.count, 0);
  ASSERT_EQ(o.alerts.size(), 1u);
  EXPECT_EQ(o.alerts[0], "ERROR!! Could not add resource 'STR ' 140 (error -34).");
}

TEST(RezCompile, DoubleByteTextKeepsBackslashTrailBytes) {
  const std::string so = "\x83\\", hyo = "\x95\\";  // CP932 characters whose second byte is '\'
  Compiled j = CompileFixture("cp932.r", true);
  ASSERT_EQ(j.out.err, noErr);
  ASSERT_EQ(j.out.count, 4);
  ASSERT_TRUE(j.Find("STR ", 190));
  // After 83 the backslash is the second byte of a character, so the n behind it is a letter and
  // not part of an escape.
  EXPECT_EQ(Counted(j.Find("STR ", 190)->data, 0), so + "n" + hyo + "\\x");
  ASSERT_TRUE(j.Find("STR#", 191));
  // Offset 2 skips the count of the list to reach its first string.
  EXPECT_EQ(Counted(j.Find("STR#", 191)->data, 2), so + hyo + "n");  // continued line too
  ASSERT_TRUE(j.Find("DLOG", 192));
  EXPECT_EQ(Counted(j.Find("DLOG", 192)->data, 22), so + "\"");
  // The title is cut at 255 bytes without splitting a character.
  const Rec* w = j.Find("WIND", 193);
  ASSERT_TRUE(w);
  // Byte 255 would be the first half of a two-byte character, so the cut moves back to 254. The
  // record's size follows the shortened title.
  EXPECT_EQ(w->data[18], 254);
  EXPECT_EQ(w->data.size(), 21u + 254);

  // Read as single bytes the same text loses those backslashes to escapes.
  Compiled r = CompileFixture("cp932.r", false);
  ASSERT_EQ(r.out.err, noErr);
  // Here 5C 6E is the escape and turns into 0D, leaving 83 without its second half.
  EXPECT_EQ(Counted(r.Find("STR ", 190)->data, 0), "\x83\r\x95\\\\x");
  EXPECT_EQ(Counted(r.Find("STR#", 191)->data, 2), "\x83\\\x95\r");
  EXPECT_EQ(Counted(r.Find("DLOG", 192)->data, 22), "\x83\"");
  // Single bytes have no halves to protect, so the cut stays at the full 255.
  EXPECT_EQ(r.Find("WIND", 193)->data[18], 255);
}

TEST(RezCompile, EachHeaderTurnsTheCursor) {
  Compiled c = CompileFixture("icn.r");
  // One call for each of the three headers, the skipped 'ICN#' included, although two resources
  // are counted.
  EXPECT_EQ(c.sink.headers, 3);
}

}  // namespace

namespace {

// The program's own dialog texts compile, and the scan-forward dialog holds the items its model
// uses: OK and Close buttons, two numeric fields and their labels.
TEST(RezCompile, TheScanForwardDialogHasTheItemsItsModelUses) {
  // Climbs four levels from the rez folder to the program's resources. If KV_TEST_DATA points to a
  // copy elsewhere, the resource folder has to lie at the same relative place.
  const std::string file = RezDir() + "../../../../resources/english/playback_dialogs.r";
  std::ifstream f(file, std::ios::binary);
  ASSERT_TRUE(f.good()) << file;
  std::ostringstream s;
  s << f.rdbuf();
  Compiled c;
  c.out = RezCompileText(s.str(), "playback_dialogs.r", false, c.sink);
  ASSERT_EQ(c.out.err, noErr);
  ASSERT_TRUE(c.Find("DLOG", 418));
  // The dialog and its item list share the id 418, because a compiled 'DLOG' names its own id as
  // that of its item list.
  const Rec* r = c.Find("DITL", 418);
  ASSERT_TRUE(r);
  int32_t countField = 0;
  const std::vector<Item> items = Items(r->data, &countField);
  ASSERT_EQ(items.size(), 6u);
  const uint8_t kinds[] = {4, 4, 16, 8, 8, 16};  // button, button, edit, text, text, edit
  // The mask drops the disabled flag 128, so the test fixes the kind and order of the items but
  // not whether they start enabled.
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(items[i].kind & 0x7F, kinds[i]) << "item " << i + 1;
}

// A 'PICT' is an image file of the resource folder, compiled into the platform's picture: drawn
// back, it gives the image's pixels.
TEST(RezCompiler, APictureIsCompiledFromItsImageFile) {
  namespace fs = std::filesystem;
  // The process id in the name keeps test processes running at the same time out of each other's
  // folder.
  const fs::path dir = fs::temp_directory_path() / ("kv_rez_pict_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string folder = dir.string() + "/";
  // 3 x 2: red, green, blue over white, black, grey.
  const uint8_t rgb[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 128, 128, 128};
  ASSERT_TRUE(WriteRGBAsPNGFile((folder + "tiny.png").c_str(), 3, 2, rgb));
  {
    // A correct PNG signature with nonsense behind it: the file exists and looks like a PNG at its
    // start, but does not decode. The enclosing block closes it before the compile.
    std::ofstream bad(folder + "damaged.png", std::ios::binary);
    bad << "\x89PNG\r\n\x1a\n not really";
  }
  // The last argument is the folder in which image names are looked up. The tests above need none,
  // since their texts name no image files.
  const auto compile = [&](const std::string& text) {
    Compiled c;
    c.out = RezCompileText(text, "pictures.r", false, c.sink, folder);
    return c;
  };
  const Compiled ok = compile("resource 'PICT' (5001) {\n\t\"tiny.png\"\n};\n");
  ASSERT_EQ(ok.out.err, noErr);
  const Rec* r = ok.Find("PICT", 5001);
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(r->replace);
  // The drawing calls take a picture handle, so the record's bytes are copied into one of the same
  // size.
  Handle h = NewHandle(Size(r->data.size()));
  std::memcpy(*h, r->data.data(), r->data.size());
  PicHandle pic = reinterpret_cast<PicHandle>(h);
  EXPECT_EQ(CheckPicture(pic), noErr);
  InitGraf();
  // A rectangle is top, left, bottom, right: 2 rows and 3 columns, the size of the image, so
  // drawing does not scale and pixels compare exactly.
  const Rect frame{0, 0, 2, 3};
  CGrafPtr port = NewOffscreenPort(&frame, 32);
  ASSERT_NE(port, nullptr);
  SetPort(port);
  DrawPicture(pic, &frame);
  for (int v = 0; v < 2; ++v)
    for (int h2 = 0; h2 < 3; ++h2) {
      RGBColor c;
      GetCPixel(int16_t(h2), int16_t(v), &c);
      // Three bytes a pixel, three pixels a row: for h2 = 2, v = 1 the index is 3 * (3 + 2) = 15,
      // the grey pixel.
      const uint8_t* want = rgb + 3 * (v * 3 + h2);
      // Colour parts have 16 bits; the high byte is the 8-bit value of the image.
      EXPECT_EQ(c.red >> 8, want[0]) << h2 << "," << v;
      EXPECT_EQ(c.green >> 8, want[1]) << h2 << "," << v;
      EXPECT_EQ(c.blue >> 8, want[2]) << h2 << "," << v;
    }
  // The port is deselected before it is disposed, so the drawing layer does not keep a current
  // port that no longer exists.
  SetPort(nullptr);
  DisposeOffscreenPort(port);
  QDShutdown();
  DisposeHandle(h);

  // What cannot be read is an error naming the image, and nothing is added.
  struct Bad {
    const char* text;
    OSErr err;
    const char* says;
  } bad[] = {
      {"resource 'PICT' (5002) {\n\t\"missing.png\"\n};\n", fnfErr, "missing.png"},
      {"resource 'PICT' (5003) {\n\t\"damaged.png\"\n};\n", fnfErr, "damaged.png"},
      {"resource 'PICT' (5004) {\n\t\"../tiny.png\"\n};\n", paramErr, "file name in the resource folder"},
      {"resource 'PICT' (5005) {\n\t\"\"\n};\n", paramErr, "file name in the resource folder"},
  };
  // The two errors tell the causes apart: fnfErr for a file that is missing or does not decode,
  // paramErr for a name that is empty or leads out of the folder. The last alert has to say which.
  for (const Bad& b : bad) {
    const Compiled c = compile(b.text);
    EXPECT_EQ(c.out.err, b.err) << b.text;
    EXPECT_TRUE(c.sink.recs.empty()) << b.text;
    ASSERT_FALSE(c.out.alerts.empty()) << b.text;
    EXPECT_NE(c.out.alerts.back().find(b.says), std::string::npos) << c.out.alerts.back();
  }
  fs::remove_all(dir);
}

}  // namespace

// A native dialog template: the text's fields arrive as the layer reads them back.
TEST(RezCompiler, ANativeDialogTemplateReadsBackThroughTheWindowLayer) {
  // The rectangles are top, left, bottom, right. The second style is written in decimal;
  // 1342242816 is 0x50010000, so both notations have to be understood here, whereas ParseRezNumber
  // reads "0x10" as 10.
  const char* text =
      "resource 'NDLG' (114, \"Window Prefs\") {\n"
      "\t{0, 0, 130, 240},\n"
      "\t\"Window Prefs\",\n"
      "\t0x80C00000,\n"
      "\t{\t/* items */\n"
      "\t\t\"Button\",\n"
      "\t\t1020,\n"
      "\t\t\"Start Maximized\",\n"
      "\t\t{8, 10, 24, 150},\n"
      "\t\t0x50010003;\n"
      "\t\t\"Edit\",\n"
      "\t\t1027,\n"
      "\t\t\"\",\n"
      "\t\t{40, 10, 60, 60},\n"
      "\t\t1342242816\n"
      "\t}\n"
      "};\n";
  Compiled c;
  c.out = RezCompileText(text, "native.r", false, c.sink);
  ASSERT_EQ(c.out.err, noErr);
  const Rec* r = c.Find("NDLG", 114);
  ASSERT_NE(r, nullptr);
  NativeDialogTemplate t;
  std::string why;
  ASSERT_TRUE(DecodeNativeDialogTemplate(r->data.data(), r->data.size(), &t, &why)) << why;
  // Width is right minus left, 240 - 0, and height bottom minus top, 130 - 0; swapping the two
  // pairs of numbers would show here.
  EXPECT_EQ(t.width, 240);
  EXPECT_EQ(t.height, 130);
  EXPECT_EQ(t.caption, "Window Prefs");
  // The top bit is set, so the style needs an unsigned 32-bit value from the text through to the
  // template.
  EXPECT_EQ(t.style, 0x80C00000u);
  ASSERT_EQ(t.items.size(), 2u);
  EXPECT_EQ(t.items[0].className, "Button");
  EXPECT_EQ(t.items[0].id, 1020);
  EXPECT_EQ(t.items[0].text, "Start Maximized");
  EXPECT_EQ(t.items[0].rect.left, 10);
  EXPECT_EQ(t.items[0].rect.top, 8);
  EXPECT_EQ(t.items[0].rect.right, 150);
  EXPECT_EQ(t.items[0].rect.bottom, 24);
  EXPECT_EQ(t.items[0].style, 0x50010003u);
  EXPECT_EQ(t.items[1].style, 1342242816u);
  // A style that is not a number stops the compile with an alert that names the resource.
  Compiled bad;
  bad.out = RezCompileText("resource 'NDLG' (115) {\n\t{0, 0, 10, 10},\n\t\"x\",\n\tvisible,\n\t{\n\t}\n};\n", "native.r",
                           false, bad.sink);
  // The word "visible" stands where the style number belongs. It is refused, not read as 0 as
  // ParseRezNumber does with "noIcon".
  EXPECT_EQ(bad.out.err, paramErr);
  ASSERT_FALSE(bad.out.alerts.empty());
  EXPECT_NE(bad.out.alerts.back().find("'NDLG' 115"), std::string::npos);
  EXPECT_TRUE(bad.sink.recs.empty());
}

// A 'BMP ' holds the decoded pixels of its PNG file behind its size, big-endian; a file that
// does not decode or a name outside the resource folder is refused and adds nothing.
TEST(RezCompiler, ABitmapResourceIsItsPngsPixels) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("kv_rez_bmp_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string folder = dir.string() + "/";
  // 2 x 2: red, magenta / green, 0x010203.
  const uint8_t rgb[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 1, 2, 3};
  ASSERT_TRUE(WriteRGBAsPNGFile((folder + "list.png").c_str(), 2, 2, rgb));
  { std::ofstream(folder + "bad.png", std::ios::binary) << "\x89PNG\r\n\x1a\n not really"; }
  Compiled c;
  c.out = RezCompileText("resource 'BMP ' (127) {\n\t\"list.png\"\n};\n", "list.r", false, c.sink, folder);
  ASSERT_EQ(c.out.err, noErr);
  const Rec* r = c.Find("BMP ", 127);
  ASSERT_NE(r, nullptr);
  // Four bytes a pixel, a zero and then red, green, blue, with the top row first: 8 + 4 * 4 = 24
  // bytes. Width and height are high byte first, unlike the numbers in the records above.
  const std::vector<uint8_t> want = {0, 0, 0, 2, 0, 0, 0, 2,  // width, height
                                     0, 255, 0, 0, 0, 255, 0, 255, 0, 0, 255, 0, 0, 1, 2, 3};
  EXPECT_EQ(r->data, want);
  // Three ways to fail: a file that does not decode, one that is missing, and a name that leaves
  // the folder.
  for (const char* text : {"resource 'BMP ' (128) {\n\t\"bad.png\"\n};\n", "resource 'BMP ' (129) {\n\t\"missing.png\"\n};\n",
                           "resource 'BMP ' (130) {\n\t\"../list.png\"\n};\n"}) {
    Compiled bad;
    bad.out = RezCompileText(text, "list.r", false, bad.sink, folder);
    EXPECT_NE(bad.out.err, noErr) << text;
    EXPECT_TRUE(bad.sink.recs.empty()) << text;
  }
  fs::remove_all(dir);
}

// A 'PNG ' keeps its file's bytes, and only a file that decodes is taken.
TEST(RezCompiler, APngResourceIsItsFilesBytes) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("kv_rez_png_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string folder = dir.string() + "/";
  const uint8_t rgb[] = {1, 2, 3, 4, 5, 6};
  ASSERT_TRUE(WriteRGBAsPNGFile((folder + "logo.png").c_str(), 2, 1, rgb));
  { std::ofstream(folder + "bad.png", std::ios::binary) << "\x89PNG\r\n\x1a\n not really"; }
  Compiled c;
  c.out = RezCompileText("resource 'PNG ' (9056) {\n\t\"logo.png\"\n};\n", "logo.r", false, c.sink, folder);
  ASSERT_EQ(c.out.err, noErr);
  const Rec* r = c.Find("PNG ", 9056);
  ASSERT_NE(r, nullptr);
  std::ifstream in(folder + "logo.png", std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as the declaration
  // of a function.
  const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Byte for byte the same as on disk: the image is decoded to check it, but the file's own bytes
  // are stored, not pixels as in 'BMP '.
  EXPECT_EQ(r->data, file);
  Compiled bad;
  bad.out = RezCompileText("resource 'PNG ' (9057) {\n\t\"bad.png\"\n};\n", "logo.r", false, bad.sink, folder);
  // A file that is there but does not decode gives the same error as a missing one, as with
  // 'PICT'.
  EXPECT_EQ(bad.out.err, fnfErr);
  EXPECT_TRUE(bad.sink.recs.empty());
  fs::remove_all(dir);
}
