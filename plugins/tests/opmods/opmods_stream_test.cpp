// The "QV-TPT" stream: the bytes of a known list, and what damaged or cut streams read as.
#include "plugins/opmods/op_mod_stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Copies exactly four characters and no terminating zero, so a tag must be four characters long.
void Put(Bytes& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }
// Low byte first: 63 becomes 3F 00 00 00. The cast to unsigned makes the shifts of a negative
// value well defined, so -1 becomes four FF bytes.
void PutI(Bytes& b, int32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(uint32_t(v) >> (8 * i)));
}

// The stream of one "SMOOTH" record with configuration 01 02 03 04, written out by hand.
Bytes SmoothStream() {
  Bytes b;
  Put(b, "TPTS");
  PutI(b, 1);
  PutI(b, 1);
  Put(b, "TPTT");
  // The length counts the bytes after this field: VERS 8, NAME 14, PRIO 8, IDEN 8, ENAB 5, CFGB 12
  // and SELB 8 make 63. With the 12 header bytes and the 8 of tag and length in front, the stream
  // has 83.
  PutI(b, 63);
  Put(b, "VERS"); PutI(b, 1);
  Put(b, "NAME"); PutI(b, 6); for (char c : std::string("SMOOTH")) b.push_back(uint8_t(c));
  Put(b, "PRIO"); PutI(b, -1);
  Put(b, "IDEN"); PutI(b, 1);
  // The flag is a single byte, unlike the other numbers, so the fields after it are not aligned to
  // four.
  Put(b, "ENAB"); b.push_back(1);
  Put(b, "CFGB"); PutI(b, 4); for (uint8_t c : {1, 2, 3, 4}) b.push_back(c);
  Put(b, "SELB"); PutI(b, 0);
  return b;
}

// Version, priority, enabled and selection keep their defaults, which must match the 1, -1, 1 and
// empty block written in SmoothStream.
OpModRecord Smooth() {
  OpModRecord r;
  r.name = "SMOOTH";
  r.identifier = 1;
  r.config = {1, 2, 3, 4};
  return r;
}

TEST(OpModStream, OneRecordEncodesToTheKnownBytes) {
  const Bytes golden = SmoothStream();
  ASSERT_EQ(golden.size(), 83u);
  EXPECT_EQ(EncodeOpMods({Smooth()}), golden);
  const std::vector<OpModRecord> back = DecodeOpMods(golden.data(), golden.size());
  ASSERT_EQ(back.size(), 1u);
  EXPECT_FALSE(back[0].Differs(Smooth()));
  // Checked on its own because Differs does not compare versions.
  EXPECT_EQ(back[0].version, 1);
}

TEST(OpModStream, ListsRoundTripInOrderWithEveryField) {
  OpModRecord a = Smooth(), b;
  b.version = 3;
  b.name = "LIFT";
  b.identifier = 7;
  b.priority = 12;
  b.enabled = 0;
  b.selection = {'G', 'E', 'O', 'M', 8, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  // The third record has only default values; it must still take its place in the list rather than
  // be dropped.
  const Bytes s = EncodeOpMods({a, b, OpModRecord()});
  const std::vector<OpModRecord> back = DecodeOpMods(s.data(), s.size());
  ASSERT_EQ(back.size(), 3u);
  EXPECT_FALSE(back[0].Differs(a));
  EXPECT_FALSE(back[1].Differs(b));
  EXPECT_EQ(back[1].version, 3);
  EXPECT_FALSE(back[2].Differs(OpModRecord()));
}

TEST(OpModStream, DiffersIgnoresOnlyTheVersion) {
  const OpModRecord base = Smooth();
  OpModRecord v = base;
  v.version = 9;
  EXPECT_FALSE(base.Differs(v));
  // Six copies with one field changed in each, so a comparison that forgets a field fails for
  // exactly that copy. The last one is a shorter configuration with the same leading bytes.
  std::vector<OpModRecord> changed(6, base);
  changed[0].enabled = 0;
  changed[1].identifier = 2;
  changed[2].name = "SMOOTHER";
  changed[3].selection = {1};
  changed[4].priority = 0;
  changed[5].config = {1, 2, 3};
  for (const OpModRecord& c : changed) EXPECT_TRUE(base.Differs(c));
}

// What damaged streams read as: the records or fields before the damage, nothing past the data.
struct Damage {
  const char* what;
  Bytes stream;
  size_t records;       // records read
  std::string name;     // the last record's name
  size_t configSize;    // its configuration's size
};

Bytes Cut(Bytes b, size_t n) {
  b.resize(n);
  return b;
}
// Overwrites four bytes in place, low byte first, on its own copy; the position plus 4 must not
// exceed the size.
Bytes With(Bytes b, size_t at, int32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(uint32_t(v) >> (8 * i));
  return b;
}

TEST(OpModStream, DamagedStreamsKeepWhatWasReadBeforeTheDamage) {
  const Bytes s = SmoothStream();
  // "SECOND" is as long as "SMOOTH", so both records have the same size. Cutting three bytes from
  // the end shortens only the second block, and the first must still be read.
  const Bytes two = [] {
    OpModRecord b = Smooth();
    b.name = "SECOND";
    return EncodeOpMods({Smooth(), b});
  }();
  // Offsets in the record block: NAME at 28, CFGB at 63, SELB at 75 of the stream.
  const std::vector<Damage> cases = {
      {"empty", {}, 0, "", 0},
      {"header only", Cut(s, 12), 0, "", 0},
      {"header with count 0", With(Cut(s, 12), 8, 0), 0, "", 0},
      {"cut in the header", Cut(s, 7), 0, "", 0},
      {"record length past the end", With(s, 16, 64), 0, "", 0},
      {"cut inside the record", Cut(s, 50), 0, "", 0},
      {"second record cut", Cut(two, two.size() - 3), 1, "SMOOTH", 4},
      {"record length 0", With(s, 16, 0), 0, "", 0},
      {"name length past the block", With(s, 32, 100), 1, "", 0},
      {"name length negative", With(s, 32, -5), 1, "", 0},
      {"configuration length past the block", With(s, 67, 40), 1, "SMOOTH", 0},
      {"garbage before the header", [&] { Bytes g = {'J', 'U', 'N', 'K'}; g.insert(g.end(), s.begin(), s.end()); return g; }(), 1, "SMOOTH", 4},
      {"record count larger than the records", With(s, 8, 5), 1, "SMOOTH", 4},
      {"tag ending at the end", [&] { Bytes g = s; Put(g, "TPTT"); return g; }(), 1, "SMOOTH", 4},
  };
  // A bad record length loses the whole record: 64 at offset 16 asks for one byte more than the 63
  // that follow. A bad field length keeps the record with what was read before it: a configuration
  // length of 40 at offset 67 would run from 71 to 111, past 83, so the name stays and the
  // configuration is empty.
  for (const Damage& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<OpModRecord> r = DecodeOpMods(c.stream.data(), c.stream.size());
    // A wrong count ends the test here, before the last record is looked at.
    ASSERT_EQ(r.size(), c.records);
    // Calling back() on an empty vector is undefined, and these cases have no name to compare.
    if (r.empty()) continue;
    EXPECT_EQ(r.back().name, c.name);
    EXPECT_EQ(r.back().config.size(), c.configSize);
  }
}

TEST(OpModStream, ANameIsCutAtItsFirstZero) {
  OpModRecord r = Smooth();
  // The explicit length 5 keeps the zero and "CD" in the string; built from the literal alone it
  // would already end at "AB".
  r.name = std::string("AB\0CD", 5);
  const Bytes s = EncodeOpMods({r});
  const std::vector<OpModRecord> back = DecodeOpMods(s.data(), s.size());
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].name, "AB");
}

TEST(OpModStream, SelectionPartsKeepKnownTagsAndStopAtABadLength) {
  std::vector<SelectionPart> parts = {{OpModTag("FACE"), Bytes(32, 7)}, {OpModTag("GEOM"), Bytes(8, 1)}, {OpModTag("EDGE"), {}}};
  Bytes b = EncodeSelectionParts(parts);
  // Each written part costs 8 bytes of tag and size plus its data: 40 for FACE and 16 for GEOM, 56
  // in all.
  EXPECT_EQ(b.size(), 8u + 32 + 8 + 8) << "an empty part is not written";
  // An unknown word in front is passed over; a part whose size runs past the end is dropped.
  Bytes damaged = {'X', 'X', 'X', 'X'};
  damaged.insert(damaged.end(), b.begin(), b.end());
  Put(damaged, "GEOC");
  // Claims 100 bytes while a single one follows, so the two parts before it are all that is read.
  PutI(damaged, 100);
  damaged.push_back(0);
  const std::vector<SelectionPart> back = DecodeSelectionParts(damaged.data(), damaged.size());
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].tag, OpModTag("FACE"));
  EXPECT_EQ(back[0].bytes, Bytes(32, 7));
  EXPECT_EQ(back[1].tag, OpModTag("GEOM"));
}

}  // namespace
