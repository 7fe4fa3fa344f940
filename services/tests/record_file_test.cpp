// The record file's text, opening and the rewrite on close, over small files the tests write,
// with the expected bytes written out by hand.
#include "services/record_file.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sys/resource.h>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/memory.h"

namespace fs = std::filesystem;

namespace {

constexpr int16_t kBlob = 4;
constexpr uint32_t kMask = kMaterialFileMask;
// Makes BlobSave fail on demand, which is how a test breaks a rewrite halfway.
bool gFailSave = false;
std::vector<int16_t> gUpgraded;

// A record type of plain bytes: the handle is the record.
bool BlobNew(RecordFile* f, int16_t i) {
  // The new record gets an empty handle rather than null, because BlobSave refuses an entry
  // without data.
  GetRecordEntry(f, i)->data = NewHandle(0);
  SetRecordSize(f, i, 0);
  SetRecordDirty(f, i, true);
  return true;
}
bool BlobLoad(RecordFile* f, int16_t i) {
  std::string bytes;
  // A failed read returns before a handle is made, so the entry stays without data and nothing
  // leaks.
  if (!ReadRecordBytes(f, i, &bytes)) return false;
  Handle h = nullptr;
  PtrToHand(bytes.data(), &h, Size(bytes.size()));
  GetRecordEntry(f, i)->data = h;
  SetRecordSize(f, i, int32_t(bytes.size()));
  return true;
}
bool BlobSave(RecordFile* f, int16_t i) {
  const RecordEntry* e = GetRecordEntry(f, i);
  if (gFailSave || !e->data) return false;
  // A stream left in an end-of-file or failed state ignores later writes, so the state is cleared
  // first.
  f->stream.clear();
  f->stream.seekp(e->position);
  // Writes as many bytes as the entry's size says, not the handle's, so the two must agree;
  // SetBlob and BlobLoad set both.
  f->stream.write(*e->data, e->size);
  return bool(f->stream);
}
bool BlobUpgrade(RecordFile*, int16_t i) {
  // The order of the calls is recorded, since the upgrade test checks it.
  gUpgraded.push_back(i);
  return true;
}
void Register(RecordFile* f) { SetRecordHandlers(f, kBlob, BlobNew, BlobLoad, BlobSave, BlobUpgrade); }

void SetBlob(RecordFile* f, int16_t i, const std::string& text) {
  Handle h = GetRecordData(f, i);
  ASSERT_NE(h, nullptr);
  SetHandleSize(h, Size(text.size()));
  // The handle is dereferenced only after the resize, which may move the block; a pointer taken
  // earlier could be stale.
  std::memcpy(*h, text.data(), text.size());
  SetRecordSize(f, i, int32_t(text.size()));
  // Handle length, recorded size and dirty flag change together. With an old size the save would
  // write too few or too many bytes, and without the flag the change need not be saved at all.
  SetRecordDirty(f, i, true);
}
std::string Blob(RecordFile* f, int16_t i) {
  Handle h = GetRecordData(f, i);
  return h ? std::string(*h, size_t(GetHandleSize(h))) : std::string("<none>");
}

// A position as it stands in the index, XORed with the mask. The same XOR turns it back, so it
// serves for building input files as well as for checking output.
std::string Masked(uint32_t position) { return std::to_string(position ^ kMask); }

class RecordFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::path(::testing::TempDir()) / "kvrecXXXXXX").string();
    // mkdtemp replaces the six X's in place, so it needs a writable buffer, and tmpl then holds
    // the real folder name.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    path_ = (dir_ / "material.txt").string();
    gFailSave = false;
    gUpgraded.clear();
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Binary mode keeps the CR LF pairs exact. The stream is a temporary, so the file is flushed and
  // closed by the end of the statement.
  void Write(const std::string& bytes) { std::ofstream(path_, std::ios::binary | std::ios::trunc) << bytes; }
  std::string Read() const {
    std::ifstream in(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Records "aaaa", "bbbbbb", "cc" as 0, 1, 2, written by a first close.
  void ThreeRecords() {
    RecordFile* f = CreateRecordFile(path_, 4, 1, "MATERIAL", kMask);
    ASSERT_NE(f, nullptr);
    Register(f);
    for (const char* t : {"aaaa", "bbbbbb", "cc"}) SetBlob(f, NewRecord(f, kBlob), t);
    ASSERT_TRUE(CloseRecordFile(f));
  }
  // The file a rewrite should leave: records at their positions, then the index.
  static std::string Expected(const std::string& records, const std::vector<std::string>& entryLines,
                              const std::string& freeHead, const std::string& usedHead) {
    // The state line always takes 14 bytes: digit, comma, ten columns for the number, CR LF. The
    // records follow at once, so 12 bytes of them put the index at 26.
    const size_t index = 14 + records.size();
    std::string s = "1," + std::string(10 - std::to_string(index).size(), ' ') + std::to_string(index) + "\r\n";
    // After the format number 2 come the data version, the second number and the name. The next
    // line gives the number of entries and the heads of the free and used lists.
    s += records + "2,4,1,MATERIAL\r\n" + std::to_string(entryLines.size()) + "," + freeHead + "," + usedHead + "\r\n";
    for (const std::string& l : entryLines) s += l + "\r\n";
    return s;
  }
  fs::path dir_;
  std::string path_;
};

TEST_F(RecordFileTest, NewFileClosedWithoutRecordsIsTheEmptyIndex) {
  RecordFile* f = CreateRecordFile(path_, 4, 1, "MATERIAL", kMask);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(Read(), "0,         0\r\n");  // a file that does not open until it is closed
  ASSERT_TRUE(CloseRecordFile(f));
  // Each entry line holds link, type, position and size. All ten entries of the new table are free
  // and chained 0 to 9, with -1 ending the chain, and the used list is empty.
  EXPECT_EQ(Read(),
            "1,        14\r\n2,4,1,MATERIAL\r\n10,0,-1\r\n1,0,0,0\r\n2,0,0,0\r\n3,0,0,0\r\n4,0,0,0\r\n5,0,0,0\r\n"
            "6,0,0,0\r\n7,0,0,0\r\n8,0,0,0\r\n9,0,0,0\r\n-1,0,0,0\r\n");
  std::string name;
  ASSERT_TRUE(PeekRecordFileName(path_, &name));
  EXPECT_EQ(name, "MATERIAL");
  f = OpenRecordFile(path_, kMask);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->state, 1);
  EXPECT_EQ(f->dataVersion, 4);
  EXPECT_EQ(f->secondNumber, 1);
  EXPECT_EQ(f->entries.size(), 10u);
  EXPECT_EQ(f->freeHead, 0);
  EXPECT_EQ(f->usedHead, -1);
  EXPECT_EQ(f->modified, 0);
  const std::string before = Read();
  ASSERT_TRUE(CloseRecordFile(f));
  // Closing a file in which nothing changed leaves the same bytes.
  EXPECT_EQ(Read(), before);
}

TEST_F(RecordFileTest, RewriteMovesRecordsAsTheyChange) {
  // A 10-entry table; entries 0-2 used in that order, the free list going on from 3 to 9.
  auto lines = [](std::vector<std::string> used) {
    for (const char* l : {"4,0,0,0", "5,0,0,0", "6,0,0,0", "7,0,0,0", "8,0,0,0", "9,0,0,0", "-1,0,0,0"})
      used.push_back(l);
    return used;
  };
  // Each case starts from records of 4, 6 and 2 bytes at 14, 18 and 24. Growing record 1 to 10
  // bytes puts record 2 at 18 and record 1 behind it at 20. Shrinking record 0 to one byte moves
  // the others to 15 and 21. Numbers and list order stay the same while the places in the file
  // change.
  struct Case {
    const char* name;
    void (*change)(RecordFile*);
    std::string records;
    std::vector<std::string> entries;
    std::string freeHead, usedHead;
    std::vector<std::string> reads;  // the records' contents after reopening, by number
  } cases[] = {
      {"untouched", [](RecordFile*) {}, "aaaabbbbbbcc",
       lines({"1,4,"+Masked(14)+",4", "2,4,"+Masked(18)+",6", "-1,4,"+Masked(24)+",2"}), "3", "0",
       {"aaaa", "bbbbbb", "cc"}},
      {"grown: written last, the records behind move down",
       [](RecordFile* f) { SetBlob(f, 1, "BBBBBBBBBB"); }, "aaaaccBBBBBBBBBB",
       lines({"2,4,"+Masked(14)+",4", "-1,4,"+Masked(20)+",10", "1,4,"+Masked(18)+",2"}), "3", "0",
       {"aaaa", "BBBBBBBBBB", "cc"}},
      {"shrunk: the records behind move down by the difference",
       [](RecordFile* f) { SetBlob(f, 0, "a"); }, "abbbbbbcc",
       lines({"1,4,"+Masked(14)+",1", "2,4,"+Masked(15)+",6", "-1,4,"+Masked(21)+",2"}), "3", "0",
       {"a", "bbbbbb", "cc"}},
      {"freed: its place is taken by the record behind",
       [](RecordFile* f) {
         // The contents are disposed of and the pointer cleared before the entry is given back, so
         // no freed handle stays in the table. Entry 1 then heads the free list and links to the
         // old head, 3.
         DisposeHandle(GetRecordData(f, 1));
         f->entries[1].data = nullptr;
         FreeRecord(f, 1);
       },
       "aaaacc", lines({"2,4,"+Masked(14)+",4", "3,0,0,0", "-1,4,"+Masked(18)+",2"}), "1", "0",
       {"aaaa", "<none>", "cc"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ThreeRecords();
    RecordFile* f = OpenRecordFile(path_, kMask);
    ASSERT_NE(f, nullptr);
    Register(f);
    c.change(f);
    ASSERT_TRUE(CloseRecordFile(f));
    EXPECT_EQ(Read(), Expected(c.records, c.entries, c.freeHead, c.usedHead));
    // Opening the result again shows that the masked positions lead back to the right bytes.
    f = OpenRecordFile(path_, kMask);
    ASSERT_NE(f, nullptr);
    Register(f);
    for (size_t i = 0; i < c.reads.size(); ++i)
      EXPECT_EQ(f->entries[i].type == kBlob ? Blob(f, int16_t(i)) : "<none>", c.reads[i]) << i;
    ASSERT_TRUE(CloseRecordFile(f));
    // ThreeRecords creates the file anew for the next case.
    fs::remove(path_);
  }
}

TEST_F(RecordFileTest, VersionOneFileIsReadPlainAndWrittenBackMasked) {
  // The older header starts with the name instead of a format number, and its positions are
  // unmasked: the record lies at a plain 14. 4294967295 is -1 written as an unsigned 32-bit
  // number, here an empty free list.
  Write("1,        18\r\nabcdMATERIAL,3,1,ignored\r\n1,4294967295,0\r\n-1,4,14,4\r\n");
  RecordFile* f = OpenRecordFile(path_, kMask);
  ASSERT_NE(f, nullptr);
  Register(f);
  EXPECT_EQ(f->name, "MATERIAL");
  EXPECT_EQ(f->dataVersion, 3);
  EXPECT_EQ(f->freeHead, -1);
  EXPECT_EQ(Blob(f, 0), "abcd");
  ASSERT_TRUE(CloseRecordFile(f));
  // The bytes and position of the record are unchanged, but the header takes the newer form, the
  // extra field is gone and the position is masked.
  EXPECT_EQ(Read(), "1,        18\r\nabcd2,3,1,MATERIAL\r\n1,4294967295,0\r\n-1,4," + Masked(14) + ",4\r\n");
}

TEST_F(RecordFileTest, FailedRewriteLeavesTheOldFile) {
  ThreeRecords();
  const std::string before = Read();
  RecordFile* f = OpenRecordFile(path_, kMask);
  ASSERT_NE(f, nullptr);
  Register(f);
  SetBlob(f, 0, "a much longer first record");
  gFailSave = true;
  EXPECT_FALSE(CloseRecordFile(f));
  EXPECT_EQ(Read(), before);
  // Counts everything in the folder: the material file must be the only entry.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);  // no temporary left
  // The new file cannot be written beyond a few bytes: the same.
  gFailSave = false;
  f = OpenRecordFile(path_, kMask);
  ASSERT_NE(f, nullptr);
  Register(f);
  SetBlob(f, 2, std::string(200, 'z'));
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Going over the size limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
  // the write fail with an ordinary error that the close can report.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Only the soft limit is lowered, so the process may raise it again without special rights.
  // Forty bytes are too few for a file with a 200-byte record.
  small.rlim_cur = 40;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool closed = CloseRecordFile(f);
  // The limit covers every file the process writes, so it is lifted before the checks, which may
  // themselves produce output.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(closed);
  EXPECT_EQ(Read(), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(RecordFileTest, BadFilesAreRefused) {
  // A valid state line whose index starts right after it, for the cases that need no record bytes.
  const std::string head = "1,        14\r\n";
  // Most cases break one rule in an otherwise well-formed file. For example, a record at 14 with 3
  // bytes would end at 17 while the index starts at 16, and in the cycle entry 0 links to 1 and 1
  // back to 0. With free head 1, entry 1 is reached from both lists.
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"state line cut off", "1,      "},
      {"state line not numbers", "1,abc\r\n"},
      {"index position past the end", "1,       999\r\n2,4,1,M\r\n0,4294967295,-1\r\n"},
      {"index position inside the state line", "1,         3\r\n2,4,1,M\r\n0,4294967295,-1\r\n"},
      {"header missing fields", head + "2,4\r\n0,4294967295,-1\r\n"},
      {"count larger than the bytes", head + "2,4,1,M\r\n999,4294967295,-1\r\n1,0,0,0\r\n"},
      {"index ends early", head + "2,4,1,M\r\n2,4294967295,0\r\n-1,4,0,0\r\n"},
      {"record runs into the index", "1,        16\r\nab2,4,1,M\r\n1,4294967295,0\r\n-1,4," + Masked(14) + ",3\r\n"},
      {"record before the records", "1,        16\r\nab2,4,1,M\r\n1,4294967295,0\r\n-1,4," + Masked(2) + ",2\r\n"},
      {"used list cycle", head + "2,4,1,M\r\n2,4294967295,0\r\n1,4,0,0\r\n0,4,0,0\r\n"},
      {"link outside the table", head + "2,4,1,M\r\n2,4294967295,0\r\n7,4,0,0\r\n-1,4,0,0\r\n"},
      {"entry on both lists", head + "2,4,1,M\r\n2,1,0\r\n1,4,0,0\r\n-1,4,0,0\r\n"},
      {"unknown type", head + "2,4,1,M\r\n1,4294967295,0\r\n-1,9,0,0\r\n"},
  };
  for (const Case& c : cases) {
    Write(c.bytes);
    EXPECT_EQ(OpenRecordFile(path_, kMask), nullptr) << c.name;
    EXPECT_EQ(Read(), c.bytes) << c.name;  // a refused file is not touched
  }
  // A file of state 0, or no state line at all, comes back closed with state 0.
  for (const std::string bytes : {std::string("0,        14\r\n2,4,1,M\r\n0,4294967295,-1\r\n"), std::string()}) {
    Write(bytes);
    RecordFile* f = OpenRecordFile(path_, kMask);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->state, 0);
    EXPECT_FALSE(f->stream.is_open());
    EXPECT_FALSE(PeekRecordFileName(path_, nullptr));
    // Closing such a file succeeds and, as the next check shows, writes nothing.
    EXPECT_TRUE(CloseRecordFile(f));
    EXPECT_EQ(Read(), bytes);
  }
  // A missing file gives null, whereas an existing empty one gives an object in state 0.
  EXPECT_EQ(OpenRecordFile((dir_ / "absent.txt").string(), kMask), nullptr);
}

TEST_F(RecordFileTest, RecordTableListsAndUpgrade) {
  RecordFile* f = CreateRecordFile(path_, 3, 1, "A name longer than twenty-four characters", kMask);
  ASSERT_NE(f, nullptr);
  // The name is cut to 24 characters.
  EXPECT_EQ(f->name, "A name longer than twent");
  Register(f);
  for (int i = 0; i < 11; ++i) EXPECT_EQ(NewRecord(f, kBlob), i);  // the 11th grows the table by 10
  EXPECT_EQ(f->entries.size(), 20u);
  // The new file has ten entries, so the 11th record takes number 10, the first of the added
  // block, and leaves 11 as the first free entry.
  EXPECT_EQ(f->freeHead, 11);
  // The refused type takes no entry: the link from entry 4 to 11 below shows that the free list
  // did not move.
  EXPECT_EQ(NewRecord(f, 9), -1);
  EXPECT_EQ(FindRecordOfType(f, kBlob), 0);
  EXPECT_EQ(FindRecordOfType(f, 5), -1);
  DisposeHandle(f->entries[4].data);
  f->entries[4].data = nullptr;
  FreeRecord(f, 4);
  // A freed entry goes to the front of the free list, so the next new record takes it.
  EXPECT_EQ(f->freeHead, 4);
  EXPECT_EQ(f->entries[4].next, 11);
  EXPECT_EQ(NewRecord(f, kBlob), 4);  // reused, and now last in the used list
  UpgradeRecords(f, 4);
  // The upgrade follows the used list, not the table, which is why 4 comes after 10.
  EXPECT_EQ(gUpgraded, (std::vector<int16_t>{0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 4}));
  EXPECT_EQ(f->dataVersion, 4);
  ASSERT_TRUE(CloseRecordFile(f));
  f = OpenRecordFile(path_, kMask);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->dataVersion, 4);
  EXPECT_EQ(f->usedHead, 0);
  // The order of the used list survives the close and reopening: 10 links to 4, and 4 ends the
  // list.
  EXPECT_EQ(f->entries[10].next, 4);
  EXPECT_EQ(f->entries[4].next, -1);
  ASSERT_TRUE(CloseRecordFile(f));
}

TEST(RecordLines, LinesFromBytes) {
  // Only CR LF ends a line. A lone line feed is dropped, the byte 0x1D stands for a carriage
  // return within the text, and a last line without an ending is returned with ended false. A line
  // holds at most 1023 characters, so 1030 come back as 1023, not ended, and then 7.
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
    std::vector<bool> ended;
  } cases[] = {
      {"a\r\nb\r\n", {"a", "b"}, {true, true}},
      {"a\x1d" "b\r\n\nc", {"a\rb", "c"}, {true, false}},
      {"x\ny\r\n", {"xy"}, {true}},
      {std::string(1030, 'q') + "\r\n", {std::string(1023, 'q'), "qqqqqqq"}, {false, true}},
  };
  for (const Case& c : cases) {
    const char* p = c.bytes.data();
    const char* end = p + c.bytes.size();
    std::string line;
    bool ended = false;
    std::vector<std::string> got;
    std::vector<bool> ends;
    while (NextRecordLine(&p, end, &line, &ended)) got.push_back(line), ends.push_back(ended);
    EXPECT_EQ(got, c.lines);
    EXPECT_EQ(ends, c.ended);
  }
  // The reverse of the reading rule. The literal is split because b is a hex digit and would
  // otherwise become part of the escape.
  EXPECT_EQ(RecordLineText("a\rb"), "a\x1d" "b");
  EXPECT_EQ(FormatRecordStateLine(1, 14), "1,        14\r\n");
}

}  // namespace

namespace {
std::vector<Size> gReleased;
int32_t ReleaseBlob(Handle h) {
  // The size must be taken before the handle is disposed of.
  gReleased.push_back(GetHandleSize(h));
  DisposeHandle(h);
  // No record here has this many bytes, so seeing 1000 proves that the result came from this
  // procedure and is not a byte count.
  return 1000;
}
}  // namespace

TEST_F(RecordFileTest, ContentsAreFreedThroughTheTypesReleaseProcedure) {
  gReleased.clear();
  RecordFile* f = CreateRecordFile(path_, 4, 1, "MATERIAL", kMask);
  ASSERT_NE(f, nullptr);
  SetRecordRelease(f, kBlob, &ReleaseBlob);
  Register(f);  // setting the handlers again keeps the release procedure
  const int16_t a = NewRecord(f, kBlob), b = NewRecord(f, kBlob);
  SetBlob(f, a, "aaa");
  SetBlob(f, b, "bbbbb");
  EXPECT_EQ(ReleaseRecordData(f, a), 1000);
  EXPECT_EQ(GetRecordEntry(f, a)->data, nullptr);
  EXPECT_EQ(ReleaseRecordData(f, a), 0);  // nothing left to free
  // A number outside the table is answered with 0, like a record without contents.
  EXPECT_EQ(ReleaseRecordData(f, 99), 0);
  FreeRecord(f, a);
  ASSERT_TRUE(CloseRecordFile(f));
  EXPECT_EQ(gReleased, (std::vector<Size>{3, 5}));  // the close frees the other one the same way

  // Without a release procedure the contents are the one handle, its bytes freed.
  f = OpenRecordFile(path_, kMask);
  ASSERT_NE(f, nullptr);
  // The handlers and the release procedure belong to the open file object, not to the file on
  // disk, so after reopening only what is set here applies.
  Register(f);
  EXPECT_EQ(Blob(f, b), "bbbbb");
  EXPECT_EQ(ReleaseRecordData(f, b), 5);
  ASSERT_TRUE(CloseRecordFile(f));
}
