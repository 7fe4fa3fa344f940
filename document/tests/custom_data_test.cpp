/*
 * Checks the block format that keeps several named byte streams in one custom data record, first
 * through the plain reader and writer and then through the calls on operations and processes. The
 * expected blocks are put together by hand from a signature and entries, so the writer is not
 * tested against itself. The operation tests then look at the stored 'cusx' resource, and the
 * process test at the 'pcsx' resource that saving the group makes.
 */
#include "document/custom_data.h"

#include "ops_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using opstest::OpsTest;

std::vector<uint8_t> B(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Builds one entry: a little-endian 32-bit name length that counts the closing zero, the name with
// its zero, a 32-bit data length and the data. Entry("a", "1") is 02 00 00 00 61 00 01 00 00 00
// 31.
std::string Entry(const std::string& name, const std::string& data) {
  std::string out;
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out += char(v >> (8 * i));
  };
  u32(uint32_t(name.size() + 1));
  out += name;
  out += '\0';
  u32(uint32_t(data.size()));
  out += data;
  return out;
}

// The length is passed because the zero belongs to the signature and a plain C string would stop
// before it: 36 characters and the zero make 37 bytes.
const std::string kSig("3CDF96C2-06CB-4f97-9339-59AA94A1D688\0", 37);

TEST(NamedStreams, WriterOrdersByBytesWithPrefixesFirst) {
  NamedStreams s;
  s["b"] = B("2");
  s["ab"] = B("3");
  s["a"] = B("1");
  s["\xC3\xA9"] = B("4");  // above every ASCII name
  const std::vector<uint8_t> block = WriteNamedStreams(s);
  const std::string expected =
      kSig + Entry("a", "1") + Entry("ab", "3") + Entry("b", "2") + Entry("\xC3\xA9", "4");
  EXPECT_EQ(std::string(block.begin(), block.end()), expected);
  EXPECT_EQ(WriteNamedStreams({}).size(), 37u);
}

TEST(NamedStreams, ReaderRules) {
  // Reading stops at the first damaged entry and keeps the streams before it. Entry("y", "22") has
  // 12 bytes; cut to 10 it still announces two data bytes but has none, so just "x" is returned. A
  // block without the whole signature becomes the single stream "_QVBase".
  struct Case {
    const char* what;
    std::string block;
    std::vector<std::pair<std::string, std::string>> streams;
  } cases[] = {
      {"no signature", "raw data", {{"_QVBase", "raw data"}}},
      {"short", kSig.substr(0, 20), {{"_QVBase", kSig.substr(0, 20)}}},
      {"signature only", kSig, {}},
      {"two entries", kSig + Entry("x", "12") + Entry("y", "345"), {{"x", "12"}, {"y", "345"}}},
      {"empty entry is no stream", kSig + Entry("x", "") + Entry("y", "1"), {{"y", "1"}}},
      {"repeated name replaces", kSig + Entry("x", "1") + Entry("x", "22"), {{"x", "22"}}},
      {"length past the end", kSig + Entry("x", "1") + Entry("y", "22").substr(0, 10), {{"x", "1"}}},
      {"truncated length", kSig + Entry("x", "1") + "\x02\0", {{"x", "1"}}},
      {"name without zero", kSig + Entry("x", "1") + std::string("\x02\0\0\0ab\x01\0\0\0z", 11),
       {{"x", "1"}}},
      {"name field longer than its text", kSig + std::string("\x04\0\0\0q\0\0\0\x01\0\0\0z", 13),
       {{"q", "z"}}},
  };
  for (const Case& c : cases) {
    const NamedStreams s =
        ReadNamedStreams(reinterpret_cast<const uint8_t*>(c.block.data()), c.block.size());
    std::vector<std::pair<std::string, std::string>> got;
    for (const auto& [name, bytes] : s) got.push_back({name, std::string(bytes.begin(), bytes.end())});
    EXPECT_EQ(got, c.streams) << c.what;
  }
}

class CustomData : public OpsTest {};

TEST_F(CustomData, RawBlockSurvivesAsTheBaseStream) {
  MakeOp(1, Info(0, 4), 1);
  // A null name sets the block as a whole, without a signature. Adding "A" then turns it into a
  // signed block, with the old bytes kept as "_QVBase"; "A" stands first because 0x41 sorts before
  // the underscore's 0x5F. The whole is 37 + 14 + 26 = 77 bytes.
  SetOpCustomDataEx(1, nullptr, 10, "0123456789");
  SetOpCustomDataEx(1, "A", 4, "abcd");
  const std::string block = PartResBytes("cusx", GetOpDataIndex(1));
  EXPECT_EQ(block, kSig + Entry("A", "abcd") + Entry("_QVBase", "0123456789"));
  EXPECT_EQ(GetOpCustomDataStreamCount(1), 2);
  EXPECT_EQ(GetOpCustomDataSizeEx(1, "_QVBase"), 10);
  EXPECT_EQ(GetOpCustomDataSizeEx(1, nullptr), int32_t(block.size()));
}

TEST_F(CustomData, RemovingStreams) {
  MakeOp(1, Info(0, 4), 1);
  SetOpCustomDataEx(1, "A", 2, "xy");
  SetOpCustomDataEx(1, "B", 1, "z");
  SetOpCustomDataEx(1, "A", 0, nullptr);
  EXPECT_EQ(GetOpCustomDataSizeEx(1, "A"), 0);
  EXPECT_EQ(GetOpCustomDataSizeEx(1, "B"), 1);
  // Removing the last stream leaves the bare signature as the block; the resource itself goes when
  // the null name is set with size 0.
  SetOpCustomDataEx(1, "B", 0, nullptr);
  EXPECT_EQ(PartResBytes("cusx", GetOpDataIndex(1)), kSig);
  SetOpCustomDataEx(1, nullptr, 0, nullptr);
  EXPECT_FALSE(PartHas("cusx", GetOpDataIndex(1)));
  EXPECT_EQ(GetOpCustomDataEx(1, "B", nullptr), 0);  // no block
}

TEST_F(CustomData, StreamNamesAreCaseSensitive) {
  MakeOp(1, Info(0, 4), 1);
  SetOpCustomDataEx(1, "Depth", 3, "abc");
  char buf[8];
  // -1 means that the block exists but the stream was not found, or that there is no buffer to
  // copy to; with no block at all the answer is 0.
  EXPECT_EQ(GetOpCustomDataEx(1, "depth", buf), -1);
  EXPECT_EQ(GetOpCustomDataEx(1, "Depth", buf), 3);
  EXPECT_EQ(GetOpCustomDataEx(1, "Depth", nullptr), -1);
}

TEST_F(CustomData, NamesFitTheCapacityExactly) {
  MakeOp(1, Info(0, 4), 1);
  SetOpCustomDataEx(1, "ab", 1, "1");
  SetOpCustomDataEx(1, "cde", 1, "2");
  char names[8] = {};
  int32_t lengths[2] = {};
  // The names are packed without separators or a closing zero, so the lengths are needed to split
  // them: "ab" and "cde" fill exactly 5 bytes. With room for 4 the result is -2, though "ab" has
  // already been copied.
  EXPECT_EQ(GetOpCustomDataStreamNames(1, names, lengths, 5), 2);
  EXPECT_EQ(std::string(names, 5), "abcde");
  EXPECT_EQ(lengths[1], 3);
  char fewer[8] = {};
  EXPECT_EQ(GetOpCustomDataStreamNames(1, fewer, lengths, 4), -2);
  EXPECT_EQ(std::string(fewer, 2), "ab");
  EXPECT_EQ(GetOpCustomDataStreamNames(2, fewer, lengths, 4), -1);
}

TEST_F(CustomData, ProcessStreamsAndTheirGroupForm) {
  InitProcessList();
  NewProcessSlot(1);
  SetProcessStatus(1, 2);
  SetProcessTool(1, 1);
  SetProcessOpInfo(1, Info(0, 4));
  SetProcessCustomDataEx(1, nullptr, 3, "raw");
  SetProcessCustomDataEx(1, "S", 2, "st");
  std::vector<std::pair<std::string, std::vector<uint8_t>>> list;
  EXPECT_EQ(GetProcessCustomDataStreams(1, list), 2);
  EXPECT_EQ(list[0].first, "S");
  EXPECT_EQ(list[1].first, "_QVBase");
  // The group stores the whole block unchanged.
  const int16_t g = GetCurrentGroupId();
  SaveProcessGroup();
  const std::string stored = PartResBytes("pcsx", g);
  EXPECT_EQ(stored, kSig + Entry("S", "st") + Entry("_QVBase", "raw"));
  SetProcessCustomDataEx(1, nullptr, 0, nullptr);
  EXPECT_EQ(GetProcessCustomDataSizeEx(1), 0);
}

}  // namespace
