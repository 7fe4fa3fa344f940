/*
 * Exercises the resource file calls on real files in a throwaway folder. The fixture makes that
 * folder current, and afterwards closes the files, resets the loading switch and the memory limit
 * and deletes the folder, because all of this is process-wide state. Tests typically add
 * resources, close or update the file and open it again, so that what they check has been through
 * the disk. A separate byte-level writer supplies the expected output for the library's writer and
 * the raw material for damaged files. Errors are read through ResError straight after the call
 * concerned, before another resource call can replace them.
 */
#include "platform/memory.h"
#include "platform/resources.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const ResType kText = FourCC("TEXT");
const ResType kData = FourCC("DATA");
const ResType kStrList = FourCC("STR#");

// An empty string gives a handle of length zero, which is still a valid resource body. The caller
// owns the handle until a successful addresource takes it over.
Handle MakeHandle(const std::string& bytes) {
  Handle h = NewHandle(Size(bytes.size()));
  if (h && !bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
  return h;
}

// The marker keeps a null or purged handle apart from one holding zero bytes, which gives "".
std::string Bytes(Handle h) {
  if (!h || !*h) return "<empty>";
  return std::string(*h, size_t(GetHandleSize(h)));
}

// A file that cannot be opened reads as an empty vector, so comparing it with a non-empty snapshot
// fails.
std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A 'STR#' list: little-endian count, then counted strings.
std::string StrList(const std::vector<std::string>& items) {
  // The list {"ok"} becomes the bytes 1, 0, 2, 'o', 'k'. An item's length has one byte, so items
  // may not exceed 255 characters.
  std::string s;
  s.push_back(char(items.size() & 0xFF));
  s.push_back(char(items.size() >> 8));
  for (const auto& it : items) {
    s.push_back(char(it.size()));
    s += it;
  }
  return s;
}

// Shifts give little-endian bytes whatever the host's order: 0x1234 is stored as 0x34, 0x12. The
// buffer must already be long enough, since these helpers never grow it.
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}
void Put64(std::vector<uint8_t>& b, size_t at, uint64_t v) {
  for (int i = 0; i < 8; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}
uint64_t Get64(const std::vector<uint8_t>& b, size_t at) {
  uint64_t v = 0;
  // Starts from the highest byte, so each shift moves the earlier ones up into place.
  for (int i = 7; i >= 0; --i) v = (v << 8) | b[at + size_t(i)];
  return v;
}

// An independent writer of the file layout, so that readers are checked against the format as
// documented rather than against our own writer.
struct RawRes {
  // Must hold four characters, because BuildRaw copies four bytes from it.
  std::string type;
  int16_t id;
  uint16_t attrs;
  std::string name;  // empty: no name
  std::string data;
};

// Lays out a 48-byte header, the data, 8-byte type entries, 24-byte reference entries and the name
// table, in that order. Types come in order of first appearance, and resources are grouped by type
// without changing their order within it.
std::vector<uint8_t> BuildRaw(const std::vector<RawRes>& rs) {
  std::vector<std::string> types;
  for (const auto& r : rs)
    if (std::find(types.begin(), types.end(), r.type) == types.end()) types.push_back(r.type);
  std::vector<uint8_t> b(48, 0);
  // Remembers where each body was placed, because the reference entries are written later and need
  // its offset from the start of the file.
  std::vector<std::pair<const RawRes*, uint64_t>> ordered;
  for (const auto& t : types)
    for (const auto& r : rs)
      if (r.type == t) {
        ordered.emplace_back(&r, b.size());
        b.insert(b.end(), r.data.begin(), r.data.end());
      }
  const uint64_t mapOffset = b.size();
  std::vector<uint8_t> names;
  for (const auto& t : types) {
    size_t at = b.size();
    b.resize(at + 8);
    std::memcpy(&b[at], t.data(), 4);
    uint32_t n = 0;
    for (const auto& r : rs) n += r.type == t;
    Put32(b, at + 4, n);
  }
  // A reference entry does not name its type. The entries follow the order of the type entries,
  // whose counts tell which references belong to which type.
  for (const auto& [r, off] : ordered) {
    size_t at = b.size();
    // Holds id, attributes, name offset, data offset and length, 20 bytes in all; the last four
    // stay zero from the resize.
    b.resize(at + 24);
    Put16(b, at, uint16_t(r->id));
    Put16(b, at + 2, r->attrs);
    if (r->name.empty()) {
      // All ones means no name, because offset 0 is the valid position of the first one.
      Put32(b, at + 4, 0xFFFFFFFFu);
    } else {
      // Name offsets count from the start of the name table, not of the file.
      Put32(b, at + 4, uint32_t(names.size()));
      names.push_back(uint8_t(r->name.size()));
      names.insert(names.end(), r->name.begin(), r->name.end());
    }
    Put64(b, at + 8, off);
    Put32(b, at + 16, uint32_t(r->data.size()));
  }
  b.insert(b.end(), names.begin(), names.end());
  // The header is filled in last, when the total size and the map's position are known.
  std::memcpy(&b[0], "RFIL", 4);
  Put16(b, 4, 1);
  Put64(b, 8, b.size());
  Put64(b, 16, mapOffset);
  Put32(b, 24, uint32_t(types.size()));
  Put32(b, 28, uint32_t(rs.size()));
  Put32(b, 32, uint32_t(names.size()));
  return b;
}

class ResFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(getcwd(savedCwd_, sizeof savedCwd_), nullptr);
    // mkdtemp writes the chosen name into its argument, so this has to be a writable array.
    char tmpl[] = "/tmp/kv_resfile_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    SetResLoad(true);
  }

  void TearDown() override {
    // Files are closed while their folder still exists; it is deleted at the end.
    zmk_close_all_resfiles();
    // A test that stops early can leave loading off or a memory limit in force, which would carry
    // over into the next test.
    SetResLoad(true);
    SetApplLimit(0);
    EXPECT_EQ(chdir(savedCwd_), 0);
    std::error_code ec;
    // One test takes write permission away from the folder, and without it the contents could not
    // be removed. The error_code forms keep a failure here from throwing.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
  }

  // Creates `name` and opens it read-write; the file becomes current.
  int16_t CreateAndOpen(const char* name) {
    createresfile(name);
    // EXPECT and not ASSERT, because ASSERT can only be used in a function returning void.
    EXPECT_EQ(ResError(), noErr);
    const int16_t ref = openresfile(name);
    EXPECT_GT(ref, 0);
    return ref;
  }

  void Add(ResType type, int16_t id, const std::string& data, const char* name = "") {
    // The resource goes to the current file, which owns the handle on success; hence nothing is
    // disposed here.
    addresource(MakeHandle(data), type, id, name);
    ASSERT_EQ(ResError(), noErr);
  }

  std::vector<std::string> DirEntries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename());
    // Directory iteration has no defined order, so the names are sorted to be comparable. The
    // whole listing is returned, which also shows stray temporary files.
    std::sort(names.begin(), names.end());
    return names;
  }

  // (id, data) of every resource of the type in the current file, in indexed order.
  std::vector<std::pair<int16_t, std::string>> Listing(ResType type) {
    std::vector<std::pair<int16_t, std::string>> out;
    // Indexes start at 1. Position matters to the callers, so the result is left unsorted.
    for (int16_t i = 1; i <= Count1Resources(type); ++i) {
      Handle h = Get1IndResource(type, i);
      int16_t id = 0;
      ResType t = 0;
      GetResInfo(h, &id, &t, nullptr);
      out.emplace_back(id, Bytes(h));
    }
    return out;
  }

  std::string dir_;
  char savedCwd_[4096];
};

TEST_F(ResFileTest, RoundTripKeepsDataNamesAttributesAndOrder) {
  // 255 is the longest name a Pascal string can carry, as its length is one byte.
  const std::string longName(255, 'n');
  int16_t ref = CreateAndOpen("round.rsc");
  Add(kText, 128, "hello", "greeting");
  // The explicit length is needed because the data starts with a zero byte, where a plain C string
  // would end.
  Add(kData, -5, std::string("\0\1\2\3", 4));
  Add(kText, 7, "", longName.c_str());
  Add(kData, 32767, std::string(100000, 'x'), "big");
  Handle h = Get1Resource(kText, 7);
  // Set through the handle after the add, so the file must carry attributes as well as data.
  SetResAttrs(h, resPurgeable | resPreload);
  ASSERT_EQ(ResError(), noErr);
  const std::string tooLong(300, 'q');
  Add(kText, 9, "nine", tooLong.c_str());
  CloseResFile(ref);
  ASSERT_EQ(ResError(), noErr);
  // With the only open file closed, no file is current.
  EXPECT_EQ(CurResFile(), 0);

  ref = openresfile("round.rsc", fsRdPerm);
  ASSERT_GT(ref, 0);
  // The adds alternated between the types, yet the types are listed in order of first use and each
  // keeps the order of its own resources.
  ASSERT_EQ(Count1Types(), 2);
  ResType t1 = 0, t2 = 0;
  Get1IndType(&t1, 1);
  Get1IndType(&t2, 2);
  EXPECT_EQ(t1, kText);
  EXPECT_EQ(t2, kData);

  using L = std::vector<std::pair<int16_t, std::string>>;
  EXPECT_EQ(Listing(kText), (L{{128, "hello"}, {7, ""}, {9, "nine"}}));
  EXPECT_EQ(Listing(kData), (L{{-5, std::string("\0\1\2\3", 4)}, {32767, std::string(100000, 'x')}}));

  char cname[256];
  int16_t id = 0;
  ResType type = 0;
  getresinfo(Get1Resource(kText, 128), &id, &type, cname);
  EXPECT_EQ(id, 128);
  EXPECT_EQ(type, kText);
  EXPECT_STREQ(cname, "greeting");
  Str255 pname;
  GetResInfo(Get1Resource(kText, 7), nullptr, nullptr, pname);
  // A Pascal string has its length in byte 0 and no terminator, so the length is passed
  // explicitly.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(pname + 1), pname[0]), longName);
  getresinfo(Get1Resource(kText, 9), nullptr, nullptr, cname);
  // The 300-character name is cut to the 255 that fit.
  EXPECT_EQ(std::string(cname), tooLong.substr(0, 255));
  getresinfo(Get1Resource(kData, -5), nullptr, nullptr, cname);
  EXPECT_STREQ(cname, "");

  Handle seven = Get1Resource(kText, 7);
  EXPECT_EQ(GetResAttrs(seven), resPurgeable | resPreload);
  // The purgeable attribute stored in the file must also reappear as a flag on the handle.
  EXPECT_TRUE(HGetState(seven) & kHandlePurgeableBit);
  EXPECT_TRUE(HGetState(seven) & kHandleResourceBit);
  EXPECT_EQ(GetMaxResourceSize(Get1Resource(kData, 32767)), 100000);
  EXPECT_EQ(HomeResFile(seven), ref);

  Str255 want = {3, 'b', 'i', 'g'};
  // Lookup by name has to return the same handle as lookup by id, not a second copy.
  EXPECT_EQ(Get1NamedResource(kData, want), Get1Resource(kData, 32767));
  Str255 none = {4, 'n', 'o', 'n', 'e'};
  EXPECT_EQ(Get1NamedResource(kData, none), nullptr);
  EXPECT_EQ(ResError(), resNotFound);
}

TEST_F(ResFileTest, BytesAfterTheExtentAreIgnored) {
  int16_t ref = CreateAndOpen("part.rsc");
  Add(kText, 1, "one", "first");
  Add(kData, 2, std::string(5000, 'd'));
  CloseResFile(ref);
  const std::vector<uint8_t> resourcePart = ReadFileBytes("part.rsc");
  {
    std::ofstream out("part.rsc", std::ios::binary | std::ios::app);
    // The size in the header marks the end of the resource part, so the reader must accept a
    // longer file and ignore the rest.
    out << "APPENDED BLOCKS OF THE PART FILE, NOT RESOURCES" << std::string(10000, '\xEE');
  }

  ref = openresfile("part.rsc");
  ASSERT_GT(ref, 0) << ResError();
  EXPECT_EQ(Bytes(Get1Resource(kText, 1)), "one");
  EXPECT_EQ(Bytes(Get1Resource(kData, 2)), std::string(5000, 'd'));
  EXPECT_EQ(Count1Types(), 2);

  // An update writes the resource part alone: the appended bytes belong to their writer.
  Add(kText, 3, "three");
  UpdateResFile(ref);
  ASSERT_EQ(ResError(), noErr);
  CloseResFile(ref);
  const std::vector<uint8_t> after = ReadFileBytes("part.rsc");
  // The 64-bit field at offset 8 is the extent. It equals the file size again, which shows that
  // the appended bytes were not carried over.
  EXPECT_EQ(Get64(after, 8), after.size());
  ref = openresfile("part.rsc");
  ASSERT_GT(ref, 0);
  EXPECT_EQ(Bytes(Get1Resource(kText, 1)), "one");
  EXPECT_EQ(Bytes(Get1Resource(kText, 3)), "three");
  EXPECT_EQ(Bytes(Get1Resource(kData, 2)), std::string(5000, 'd'));
  EXPECT_GT(after.size(), resourcePart.size());
}

TEST_F(ResFileTest, CreateOnAnExistingNameGivesDupFNErrAndKeepsTheFile) {
  WriteFileBytes("taken", {'k', 'e', 'e', 'p'});
  createresfile("taken");
  EXPECT_EQ(ResError(), dupFNErr);
  EXPECT_EQ(ReadFileBytes("taken"), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));

  // The escape ends after 05 because 't' is not a hexadecimal digit, which leaves a length byte of
  // 5 and the name.
  const unsigned char pname[] = "\x05taken";
  CreateResFile(pname);
  EXPECT_EQ(ResError(), dupFNErr);

  createresfile("fresh");
  EXPECT_EQ(ResError(), noErr);
  createresfile("fresh");
  EXPECT_EQ(ResError(), dupFNErr);
}

TEST_F(ResFileTest, OpenFailuresAndReopeningAnOpenFile) {
  // A failed open returns -1; 0 is what CurResFile gives when nothing is open.
  EXPECT_EQ(openresfile("missing.rsc"), -1);
  EXPECT_EQ(ResError(), fnfErr);
  EXPECT_EQ(openresfile(""), -1);
  EXPECT_NE(ResError(), noErr);
  fs::create_directory("folder");
  EXPECT_EQ(openresfile("folder"), -1);
  EXPECT_NE(ResError(), noErr);

  const int16_t a = CreateAndOpen("a.rsc");
  const int16_t b = CreateAndOpen("b.rsc");
  ASSERT_NE(a, b);
  EXPECT_EQ(CurResFile(), b);
  // Another spelling of the same file gives the same reference.
  EXPECT_EQ(openresfile((dir_ + "/./a.rsc").c_str()), a);
  // Reopening an open file also makes it current, though b was opened later.
  EXPECT_EQ(CurResFile(), a);
  // An unknown reference sets the error and leaves the current file as it was.
  UseResFile(12345);
  EXPECT_EQ(ResError(), resFNotFound);
  EXPECT_EQ(CurResFile(), a);
  // Passing 0 does not deselect the current file.
  UseResFile(0);
  EXPECT_EQ(CurResFile(), a);
}

TEST_F(ResFileTest, ChainSearchOrder) {
  const int16_t older = CreateAndOpen("older.rsc");
  Add(kText, 1, "older 1");
  Add(kText, 2, "older 2");
  Add(kStrList, 200, StrList({"older a", "older b"}));
  Add(kStrList, 201, StrList({"only older"}));
  // Opening makes this file current, so the adds that follow go here and not to the older file.
  const int16_t newer = CreateAndOpen("newer.rsc");
  Add(kText, 1, "newer 1");
  Add(kText, 3, "newer 3");
  Add(kStrList, 200, StrList({"newer a"}));
  ASSERT_EQ(CurResFile(), newer);

  // The search starts at the current file and continues with those opened before it. Id 1 is in
  // both, so the newer one answers; id 2 is found only in the older.
  EXPECT_EQ(Bytes(GetResource(kText, 1)), "newer 1");
  EXPECT_EQ(Bytes(GetResource(kText, 2)), "older 2");
  EXPECT_EQ(HomeResFile(GetResource(kText, 2)), older);
  EXPECT_EQ(Get1Resource(kText, 2), nullptr);
  EXPECT_EQ(ResError(), resNotFound);
  // Counts add up over the files, two from each, even though id 1 is in both.
  EXPECT_EQ(CountResources(kText), 4);
  EXPECT_EQ(Count1Resources(kText), 2);

  char s[256];
  EXPECT_EQ(getindstring(s, 200, 1), noErr);
  EXPECT_STREQ(s, "newer a");
  // The first file holding the list answers, even when its list is shorter.
  EXPECT_EQ(getindstring(s, 200, 2), resNotFound);
  // A failed lookup leaves an empty string in the buffer, not the previous answer.
  EXPECT_STREQ(s, "");
  EXPECT_EQ(getindstring(s, 201, 1), noErr);
  EXPECT_STREQ(s, "only older");
  // The get1 form looks in the current file alone, so a list held by the older file is not found.
  EXPECT_EQ(get1indstring(s, 201, 1), resNotFound);
  EXPECT_STREQ(s, "");
  Str255 ps;
  GetIndString(ps, 201, 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(ps + 1), ps[0]), "only older");

  // From the older file, the newer one is out of the search.
  UseResFile(older);
  // The search goes only towards files opened earlier, so id 3 of the newer file can no longer be
  // reached.
  EXPECT_EQ(Bytes(GetResource(kText, 1)), "older 1");
  EXPECT_EQ(GetResource(kText, 3), nullptr);
  EXPECT_EQ(getindstring(s, 200, 2), noErr);
  EXPECT_STREQ(s, "older b");
  EXPECT_EQ(get1indstring(s, 200, 2), noErr);
  EXPECT_EQ(CountResources(kText), 2);

  // Closing the current file makes the one opened before it current.
  UseResFile(newer);
  CloseResFile(newer);
  EXPECT_EQ(CurResFile(), older);
}

TEST_F(ResFileTest, StringListsAreReadWithinTheirBounds) {
  CreateAndOpen("strings.rsc");
  std::string truncated = StrList({"ok", "second"});
  // The list takes 12 bytes and is cut to 9. The second string still claims six letters but only
  // three are left, so index 2 must fail while index 1 still works.
  truncated.resize(truncated.size() - 3);
  Add(kStrList, 1, truncated);
  std::string overcount = StrList({"x"});
  // The count now says 65535 with one string present: index 2 is within the count but beyond the
  // data.
  overcount[0] = char(0xFF);
  overcount[1] = char(0xFF);
  Add(kStrList, 2, overcount);
  // One byte is too short even for the count.
  Add(kStrList, 3, std::string(1, '\x01'));
  const std::string full(255, 'z');
  // An empty string is a valid answer with noErr, unlike a missing one. The 255-character string
  // just fits the 256-byte buffer with its terminator.
  Add(kStrList, 4, StrList({"", full}));

  char s[256];
  struct Case {
    int16_t id, index;
    OSErr err;
    std::string text;
  } cases[] = {
      {1, 1, noErr, "ok"}, {1, 2, resNotFound, ""}, {1, 0, resNotFound, ""},
      {1, -1, resNotFound, ""}, {2, 1, noErr, "x"}, {2, 2, resNotFound, ""},
      {2, 300, resNotFound, ""}, {3, 1, resNotFound, ""}, {4, 1, noErr, ""},
      {4, 2, noErr, full}, {99, 1, resNotFound, ""},
  };
  for (const auto& c : cases) {
    // Filled with '?' so that an empty result must have been written by the call and cannot be
    // left over from the case before.
    std::memset(s, '?', sizeof s);
    EXPECT_EQ(get1indstring(s, c.id, c.index), c.err) << c.id << "/" << c.index;
    EXPECT_EQ(std::string(s), c.text) << c.id << "/" << c.index;
  }
}

TEST_F(ResFileTest, OneHandlePerResourceRefilledInPlace) {
  int16_t ref = CreateAndOpen("one.rsc");
  Add(kData, 1, std::string(4096, 'p'));
  Add(kData, 2, "plain");
  Handle p = Get1Resource(kData, 1);
  SetResAttrs(p, resPurgeable);
  CloseResFile(ref);

  ref = openresfile("one.rsc");
  Handle h = Get1Resource(kData, 1);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GetResource(kData, 1), h);
  EXPECT_EQ(Get1IndResource(kData, 1), h);
  EXPECT_TRUE(HGetState(h) & kHandlePurgeableBit);

  // A memory shortage purges it; the next read fills the same handle again.
  SetApplLimit(int64_t(ApplZoneUsed()) + 512);
  // Only 512 bytes are allowed beyond present use, so a request for 2048 can succeed only if the
  // 4096 bytes of the purgeable resource are given up.
  Handle other = NewHandle(2048);
  SetApplLimit(0);
  ASSERT_NE(other, nullptr);
  // Purging frees the data but not the handle: h remains valid and points to null until it is
  // filled again.
  ASSERT_EQ(*h, nullptr);
  EXPECT_EQ(Get1Resource(kData, 1), h);
  EXPECT_EQ(Bytes(h), std::string(4096, 'p'));
  DisposeHandle(other);

  // Emptied by hand: the same.
  Handle q = Get1Resource(kData, 2);
  // This resource is not purgeable, so it is emptied directly; the next read must refill the same
  // handle.
  EmptyHandle(q);
  EXPECT_EQ(GetResource(kData, 2), q);
  EXPECT_EQ(Bytes(q), "plain");
}

TEST_F(ResFileTest, LoadingOffGivesAnEmptyHandleThatLoadsLater) {
  int16_t ref = CreateAndOpen("lazy.rsc");
  Add(kData, 1, "lazy data");
  Add(kData, 2, "other");
  CloseResFile(ref);

  // Reopening matters: the handles from the adds already held their data, while here nothing has
  // been read yet.
  ref = openresfile("lazy.rsc");
  SetResLoad(false);
  EXPECT_FALSE(LMGetResLoad());
  Handle h = Get1Resource(kData, 1);
  ASSERT_NE(h, nullptr);
  // With loading off, an existing resource gives a non-null handle without data, and that is not
  // an error.
  EXPECT_EQ(*h, nullptr);
  EXPECT_EQ(ResError(), noErr);
  // The nine bytes of "lazy data" are reported although the data has not been loaded.
  EXPECT_EQ(GetMaxResourceSize(h), 9);
  int16_t id = 0;
  GetResInfo(h, &id, nullptr, nullptr);
  EXPECT_EQ(id, 1);
  LMSetResLoad(true);
  EXPECT_EQ(Get1Resource(kData, 1), h);
  EXPECT_EQ(Bytes(h), "lazy data");

  SetResLoad(false);
  Handle o = Get1IndResource(kData, 2);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(*o, nullptr);
  // Loads this one handle even though the switch is still off.
  LoadResource(o);
  EXPECT_EQ(ResError(), noErr);
  EXPECT_EQ(Bytes(o), "other");
  // A loaded handle stays loaded when read with loading off.
  EXPECT_EQ(Get1Resource(kData, 1), h);
  EXPECT_EQ(Bytes(h), "lazy data");
  CloseResFile(ref);

  // String lists read their list whatever the switch says.
  ref = CreateAndOpen("lazylist.rsc");
  Add(kStrList, 5, StrList({"alpha", "beta"}));
  CloseResFile(ref);
  SetResLoad(true);
  ref = openresfile("lazylist.rsc");
  SetResLoad(false);
  char s[256];
  EXPECT_EQ(getindstring(s, 5, 2), noErr);
  EXPECT_STREQ(s, "beta");
}

TEST_F(ResFileTest, AddOnAnExistingIdReplacesAndDetachesTheOld) {
  int16_t ref = CreateAndOpen("replace.rsc");
  Add(kText, 1, "first");
  Add(kText, 5, "old five");
  Add(kText, 9, "nine");
  // Written first, so the old resource exists in the file as well as in memory when it is
  // replaced.
  UpdateResFile(ref);
  ASSERT_EQ(ResError(), noErr);
  Handle old = Get1Resource(kText, 5);
  ASSERT_NE(old, nullptr);

  Handle fresh = MakeHandle("new five");
  addresource(fresh, kText, 5, "renamed");
  ASSERT_EQ(ResError(), noErr);
  EXPECT_EQ(Get1Resource(kText, 5), fresh);
  // The replaced handle keeps its data but is an ordinary one now: its resource flag is cleared
  // and it has no home file.
  EXPECT_EQ(Bytes(old), "old five");
  EXPECT_FALSE(HGetState(old) & kHandleResourceBit);
  EXPECT_EQ(HomeResFile(old), -1);
  EXPECT_EQ(ResError(), resNotFound);
  EXPECT_EQ(Count1Resources(kText), 3);
  EXPECT_EQ(Get1IndResource(kText, 2), fresh);  // the new one takes the old one's place
  DisposeHandle(old);                            // the holder's to dispose
  CloseResFile(ref);

  ref = openresfile("replace.rsc");
  using L = std::vector<std::pair<int16_t, std::string>>;
  EXPECT_EQ(Listing(kText), (L{{1, "first"}, {5, "new five"}, {9, "nine"}}));
  char name[256];
  getresinfo(Get1Resource(kText, 5), nullptr, nullptr, name);
  EXPECT_STREQ(name, "renamed");
}

TEST_F(ResFileTest, AddRefusesBadHandles) {
  CreateAndOpen("refuse.rsc");
  addresource(nullptr, kText, 1, "");
  EXPECT_EQ(ResError(), addResFailed);
  Add(kText, 1, "one");
  Handle one = Get1Resource(kText, 1);
  addresource(one, kText, 2, "");  // already a resource
  EXPECT_EQ(ResError(), addResFailed);
  Handle empty = NewHandle(0);
  // Emptying takes away the data pointer itself. That differs from a zero-length handle, which can
  // be added.
  EmptyHandle(empty);
  addresource(empty, kText, 3, "");
  EXPECT_EQ(ResError(), addResFailed);
  DisposeHandle(empty);
  // The refused adds must leave no entries behind.
  EXPECT_EQ(Count1Resources(kText), 1);

  zmk_close_all_resfiles();
  Handle h = MakeHandle("x");
  addresource(h, kText, 1, "");
  EXPECT_EQ(ResError(), resFNotFound);
  // A refused add does not take the handle over, so it is still the caller's to dispose.
  DisposeHandle(h);
}

TEST_F(ResFileTest, RemoveDetachesAndTheCallerDisposes) {
  int16_t ref = CreateAndOpen("remove.rsc");
  Add(kText, 1, "keep");
  Add(kText, 2, "drop");
  UpdateResFile(ref);
  Handle h = Get1Resource(kText, 2);
  RemoveResource(h);
  ASSERT_EQ(ResError(), noErr);
  // Removal ends the tie to the file but leaves the handle and its bytes intact.
  EXPECT_EQ(Bytes(h), "drop");
  EXPECT_EQ(Get1Resource(kText, 2), nullptr);
  // For a handle that is no longer a resource the attributes read as 0, and ResError tells that
  // apart from a real 0.
  EXPECT_EQ(GetResAttrs(h), 0);
  EXPECT_EQ(ResError(), resNotFound);
  DisposeHandle(h);
  Handle plain = MakeHandle("not a resource");
  RemoveResource(plain);
  EXPECT_EQ(ResError(), rmvResFailed);
  DisposeHandle(plain);
  CloseResFile(ref);

  ref = openresfile("remove.rsc");
  EXPECT_EQ(Count1Resources(kText), 1);
  EXPECT_EQ(Get1Resource(kText, 2), nullptr);
  EXPECT_EQ(Bytes(Get1Resource(kText, 1)), "keep");
}

TEST_F(ResFileTest, HandlesDisposedBehindTheMapsBackLeaveIt) {
  int16_t ref = CreateAndOpen("hook.rsc");
  Add(kText, 1, "written");
  // The update puts only the first resource on disk; the second, added afterwards, exists in
  // memory alone.
  UpdateResFile(ref);
  Add(kText, 2, "never written");
  Handle w = Get1Resource(kText, 1);
  SetHandleSize(w, 3);
  ChangedResource(w);
  DisposeHandle(w);  // its changes are lost, the resource is not
  DisposeHandle(Get1Resource(kText, 2));
  // Read afresh from the file: all seven letters are back and the changed flag is clear. The
  // second resource has no copy on disk, so disposing its handle removed it altogether.
  Handle again = Get1Resource(kText, 1);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(Bytes(again), "written");
  EXPECT_EQ(GetResAttrs(again) & resChanged, 0);
  EXPECT_EQ(Get1Resource(kText, 2), nullptr);
  CloseResFile(ref);  // must not touch the disposed handles
  ASSERT_EQ(ResError(), noErr);

  ref = openresfile("hook.rsc");
  EXPECT_EQ(Count1Resources(kText), 1);
  EXPECT_EQ(Bytes(Get1Resource(kText, 1)), "written");
}

TEST_F(ResFileTest, IndexedOrderIsStable) {
  int16_t ref = CreateAndOpen("order.rsc");
  // Neither ascending nor descending and with a negative id, so sorting anywhere on the way
  // through the file would show.
  for (int16_t id : {30, 10, 20, -4, 15}) Add(kData, id, std::to_string(id));
  Add(kText, 1, "t");
  using L = std::vector<std::pair<int16_t, std::string>>;
  const L added{{30, "30"}, {10, "10"}, {20, "20"}, {-4, "-4"}, {15, "15"}};
  EXPECT_EQ(Listing(kData), added);
  UpdateResFile(ref);
  EXPECT_EQ(Listing(kData), added);
  CloseResFile(ref);

  ref = openresfile("order.rsc");
  EXPECT_EQ(Listing(kData), added);
  ResType t = 0;
  Get1IndType(&t, 1);
  EXPECT_EQ(t, kData);
  // Removing from the end keeps every earlier index.
  Handle last = Get1IndResource(kData, 5);
  RemoveResource(last);
  DisposeHandle(last);
  // Index 5 (id 15) went first, so index 2 is still id 10. That leaves 30, 20, -4.
  Handle second = Get1IndResource(kData, 2);
  RemoveResource(second);
  DisposeHandle(second);
  EXPECT_EQ(Listing(kData), (L{{30, "30"}, {20, "20"}, {-4, "-4"}}));
  // The last resource of a type takes the type with it.
  Handle text = Get1Resource(kText, 1);
  RemoveResource(text);
  DisposeHandle(text);
  EXPECT_EQ(Count1Types(), 1);
  Get1IndType(&t, 2);
  // An index past the last type clears the output as well as setting the error.
  EXPECT_EQ(t, 0u);
  EXPECT_EQ(ResError(), resNotFound);
  EXPECT_EQ(Get1IndResource(kData, 0), nullptr);
  // Three resources remain, so 0 and 4 lie just outside the valid range.
  EXPECT_EQ(Get1IndResource(kData, 4), nullptr);
}

TEST_F(ResFileTest, ChangedResourcesAreWrittenAndUnchangedOnesCopied) {
  int16_t ref = CreateAndOpen("change.rsc");
  Add(kText, 1, "one");
  Add(kText, 2, "two");
  CloseResFile(ref);

  ref = openresfile("change.rsc");
  Handle one = Get1Resource(kText, 1);
  Handle two = Get1Resource(kText, 2);
  // Grows the data from three bytes to six, so the new file cannot keep the old one's offsets.
  SetHandleSize(one, 6);
  std::memcpy(*one, "ONE!!!", 6);
  ChangedResource(one);
  EXPECT_EQ(GetResAttrs(one) & resChanged, resChanged);
  std::memcpy(*two, "TWO", 3);  // not marked: not written
  // Refused, because releasing it now would lose a change that is not yet in the file.
  ReleaseResource(one);          // changed data is kept
  EXPECT_EQ(ResError(), resAttrErr);
  UpdateResFile(ref);
  ASSERT_EQ(ResError(), noErr);
  EXPECT_EQ(GetResAttrs(one) & resChanged, 0);
  EXPECT_EQ(Get1Resource(kText, 1), one);  // the handle stays the resource's after a write
  CloseResFile(ref);

  ref = openresfile("change.rsc");
  EXPECT_EQ(Bytes(Get1Resource(kText, 1)), "ONE!!!");
  // The edit to "TWO" was never marked, so the update kept the bytes from the old file.
  EXPECT_EQ(Bytes(Get1Resource(kText, 2)), "two");
  // Nothing is pending on this one, so its release is accepted and the next read brings it back
  // from the file.
  ReleaseResource(Get1Resource(kText, 2));
  EXPECT_EQ(ResError(), noErr);
  EXPECT_EQ(Bytes(Get1Resource(kText, 2)), "two");
}

// Small and large pieces mixed (the writer gathers the small ones and sends the large ones
// out as they lie): the file is byte for byte the independent layout of the same resources,
// after a first write and after a second one that copies the unchanged ones from the old file.
TEST_F(ResFileTest, LargeAndSmallPiecesGiveTheDocumentedLayout) {
  // The sizes lie at and around 64 KB and 1 MB, mixed with an empty body and some of a few bytes.
  const size_t sizes[] = {5, (64 << 10) - 1, 64 << 10, 3, 70001, (1 << 20) + 7, 0, 1 << 20, 11, 200000};
  std::vector<RawRes> raw;
  int16_t id = 1;
  for (size_t n : sizes) {
    std::string data(n, '\0');
    // The pattern depends on the id as well as the position, so swapped pieces are noticed: id 1
    // begins 7, 38 and id 2 begins 14, 45.
    for (size_t k = 0; k < n; ++k) data[k] = char((k * 31 + size_t(id) * 7) & 0xFF);
    raw.push_back({"DATA", id++, 0, "", data});
  }
  int16_t ref = CreateAndOpen("mixed.rsc");
  for (const RawRes& r : raw) Add(kData, r.id, r.data);
  UpdateResFile(ref);
  ASSERT_EQ(ResError(), noErr);
  // A plain comparison inside EXPECT_TRUE keeps a failure from printing megabytes of data.
  EXPECT_TRUE(ReadFileBytes("mixed.rsc") == BuildRaw(raw));

  // Rewrite two of them, one small and one large: the rest come from the old file.
  raw[1].data.assign(raw[1].data.size(), 'L');
  // Shrinks from 11 bytes to 6, so the last piece moves although its content is unchanged.
  raw[8].data = "small!";
  // Indexes into raw, not ids: these are resources 2 and 9.
  for (int i : {1, 8}) {
    Handle h = Get1Resource(kData, raw[size_t(i)].id);
    ASSERT_NE(h, nullptr);
    SetHandleSize(h, Size(raw[size_t(i)].data.size()));
    std::memcpy(*h, raw[size_t(i)].data.data(), raw[size_t(i)].data.size());
    ChangedResource(h);
  }
  UpdateResFile(ref);
  ASSERT_EQ(ResError(), noErr);
  EXPECT_TRUE(ReadFileBytes("mixed.rsc") == BuildRaw(raw));
  CloseResFile(ref);
}

TEST_F(ResFileTest, InfoChangesAreChecked) {
  int16_t ref = CreateAndOpen("info.rsc");
  Add(kText, 1, "one", "uno");
  Add(kText, 2, "two");
  Handle one = Get1Resource(kText, 1);
  // Id 2 already belongs to another resource of this type, so the change is refused.
  setresinfo(one, 2, "dup");
  EXPECT_EQ(ResError(), addResFailed);
  setresinfo(one, 3, nullptr);
  ASSERT_EQ(ResError(), noErr);
  EXPECT_EQ(Get1Resource(kText, 1), nullptr);
  // The same handle answers under the new id, and the old id is free.
  EXPECT_EQ(Get1Resource(kText, 3), one);
  const unsigned char tres[] = "\x04tres";
  SetResInfo(one, 3, tres);
  // The ids in use are 2 and 3; new ones are still handed out from 128 up.
  EXPECT_EQ(Unique1ID(kText), 128);
  Handle two = Get1Resource(kText, 2);
  // Protection blocks both removal and marking as changed, each with its own error code.
  SetResAttrs(two, resProtected);
  RemoveResource(two);
  EXPECT_EQ(ResError(), rmvResFailed);
  ChangedResource(two);
  EXPECT_EQ(ResError(), resAttrErr);
  CloseResFile(ref);

  ref = openresfile("info.rsc");
  char name[256];
  getresinfo(Get1Resource(kText, 3), nullptr, nullptr, name);
  EXPECT_STREQ(name, "tres");
  EXPECT_EQ(GetResAttrs(Get1Resource(kText, 2)), resProtected);
}

TEST_F(ResFileTest, ReadOnlyFilesRefuseWrites) {
  int16_t ref = CreateAndOpen("ro.rsc");
  Add(kText, 1, "one");
  CloseResFile(ref);
  const auto before = ReadFileBytes("ro.rsc");

  ref = openresfile("ro.rsc", fsRdPerm);
  ASSERT_GT(ref, 0);
  Handle h = MakeHandle("x");
  addresource(h, kText, 2, "");
  EXPECT_EQ(ResError(), wrPermErr);
  // The refused add left the handle with the caller.
  DisposeHandle(h);
  Handle one = Get1Resource(kText, 1);
  ChangedResource(one);
  EXPECT_EQ(ResError(), wrPermErr);
  RemoveResource(one);
  EXPECT_EQ(ResError(), wrPermErr);
  SetResAttrs(one, resPurgeable);
  EXPECT_EQ(ResError(), wrPermErr);
  setresinfo(one, 4, "x");
  EXPECT_EQ(ResError(), wrPermErr);
  UpdateResFile(ref);
  // No change was accepted, so there is nothing to write and the update reports success.
  EXPECT_EQ(ResError(), noErr);
  CloseResFile(ref);
  EXPECT_EQ(ReadFileBytes("ro.rsc"), before);
}

TEST_F(ResFileTest, WritesGoToTheFileOpenedEvenAfterTheFolderChanges) {
  int16_t ref = CreateAndOpen("here.rsc");
  fs::create_directory("elsewhere");
  // The file was opened by a relative name, which would now lead into another folder; the write
  // happens later, on closing.
  ASSERT_EQ(chdir("elsewhere"), 0);
  Add(kText, 1, "still here");
  CloseResFile(ref);
  ASSERT_EQ(ResError(), noErr);
  // The current folder is still "elsewhere", so this looks for a copy written in the wrong place.
  EXPECT_FALSE(fs::exists("here.rsc"));
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  ref = openresfile("here.rsc");
  EXPECT_EQ(Bytes(Get1Resource(kText, 1)), "still here");
  const auto entries = DirEntries();
  EXPECT_EQ(entries, (std::vector<std::string>{"elsewhere", "here.rsc"}));
}

TEST_F(ResFileTest, AFailedUpdateLeavesTheOldFileReadable) {
  int16_t ref = CreateAndOpen("safe.rsc");
  Add(kText, 1, "original");
  UpdateResFile(ref);
  ASSERT_EQ(ResError(), noErr);
  const auto before = ReadFileBytes("safe.rsc");

  // The file system refuses the new file part-way (a file size limit makes writes fail).
  Add(kData, 2, std::string(1 << 20, 'b'));
  struct rlimit saved {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Exceeding the file size limit raises SIGXFSZ, which kills the process by default. Ignoring it
  // makes the write fail with an error instead.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  // Far too small for the 1 MB resource. Only the soft limit is lowered, so it can be raised again
  // without privileges.
  small.rlim_cur = 64 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  UpdateResFile(ref);
  const OSErr err = ResError();
  // The limit and the signal setting affect the whole process, so both are put back before the
  // files are read and checked.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_NE(err, noErr);
  EXPECT_EQ(ReadFileBytes("safe.rsc"), before);
  EXPECT_EQ(DirEntries(), std::vector<std::string>{"safe.rsc"});  // no temporary left
  // Nothing pending was lost: the next update writes it.
  EXPECT_EQ(Bytes(Get1Resource(kText, 1)), "original");
  // A plain retry must succeed, so the failed attempt may neither drop the pending data nor mark
  // it as written.
  UpdateResFile(ref);
  ASSERT_EQ(ResError(), noErr);
  CloseResFile(ref);
  ref = openresfile("safe.rsc");
  EXPECT_EQ(Bytes(Get1Resource(kData, 2)), std::string(1 << 20, 'b'));

  // Root is not held back by permission bits, so the refusal below could not be produced.
  if (geteuid() != 0) {
    // A folder that cannot take the temporary: the update fails, the file stays.
    Add(kText, 3, "three");
    const auto snapshot = ReadFileBytes("safe.rsc");
    // Taking write permission from the folder stops new files from being created in it, while the
    // existing file itself stays writable; a change made in place would show in the comparison.
    fs::permissions(dir_, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    UpdateResFile(ref);
    EXPECT_NE(ResError(), noErr);
    CloseResFile(ref);
    // Closing tries the write again and must report that failure too.
    EXPECT_NE(ResError(), noErr);
    fs::permissions(dir_, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(ReadFileBytes("safe.rsc"), snapshot);
  }
}

TEST_F(ResFileTest, AnUpdateKilledHalfWayLeavesTheOldFileReadable) {
  GTEST_FLAG_SET(death_test_style, "fast");  // the child must share this test's folder
  int16_t ref = CreateAndOpen("killed.rsc");
  Add(kText, 1, "before");
  // Closed before the child starts, so the child opens the file itself and the parent holds no
  // state for it.
  CloseResFile(ref);
  const auto before = ReadFileBytes("killed.rsc");

  // The child is killed by the file size signal in the middle of writing the new file.
  EXPECT_EXIT(
      {
        std::signal(SIGXFSZ, SIG_DFL);
        int16_t r = openresfile("killed.rsc");
        addresource(MakeHandle(std::string(1 << 20, 'k')), kData, 1, "");
        struct rlimit lim {};
        getrlimit(RLIMIT_FSIZE, &lim);
        lim.rlim_cur = 100 * 1024;
        setrlimit(RLIMIT_FSIZE, &lim);
        UpdateResFile(r);
        std::exit(0);
      },
      ::testing::KilledBySignal(SIGXFSZ), "");
  // With a 100 KB limit and a 1 MB resource the child dies inside UpdateResFile and never reaches
  // its exit call. The limit was set in the child, so the parent can go on writing freely.
  EXPECT_EQ(ReadFileBytes("killed.rsc"), before);
  ref = openresfile("killed.rsc");
  ASSERT_GT(ref, 0);
  EXPECT_EQ(Bytes(Get1Resource(kText, 1)), "before");
  EXPECT_EQ(Count1Resources(kData), 0);
}

TEST_F(ResFileTest, TheIndependentLayoutReadsBack) {
  // The types are interleaved on purpose: BuildRaw groups them, and the reader must give each type
  // its own resources in order. A negative id, missing names and an empty body are covered as
  // well.
  WriteFileBytes("raw.rsc", BuildRaw({{"TEXT", 1, resPurgeable, "named", "abc"},
                                      {"DATA", -7, 0, "", "xyz!"},
                                      {"TEXT", 2, 0, "", ""}}));
  ASSERT_GT(openresfile("raw.rsc"), 0) << ResError();
  using L = std::vector<std::pair<int16_t, std::string>>;
  EXPECT_EQ(Listing(kText), (L{{1, "abc"}, {2, ""}}));
  EXPECT_EQ(Listing(kData), (L{{-7, "xyz!"}}));
  EXPECT_EQ(GetResAttrs(Get1Resource(kText, 1)), resPurgeable);
}

// Mutations of a valid file, each of which must be refused without harm.
TEST_F(ResFileTest, CorruptAndTruncatedFilesAreRefused) {
  const std::vector<uint8_t> good = BuildRaw({{"TEXT", 1, 0, "named", "abc"},
                                              {"TEXT", 2, 0, "", "defg"},
                                              {"DATA", 3, 0, "x", "hi"}});
  // The bodies take 3 + 4 + 2 bytes after the 48-byte header, so the map starts at 57, the
  // references at 73 and the names at 145.
  const size_t mapOff = size_t(Get64(good, 16));
  const size_t refs = mapOff + 2 * 8;
  const size_t names = refs + 3 * 24;
  using Mut = std::function<void(std::vector<uint8_t>&)>;
  // Each mutation changes one thing. The far-out data offset is 2^64 - 3: adding its length of 3
  // wraps to 0, so a bounds check on the bare sum would let it through. The cut name points at the
  // letter x, the last byte of the table, which then reads as a length of 120.
  struct Case {
    const char* what;
    Mut mutate;
  } cases[] = {
      {"empty file", [](auto& b) { b.clear(); }},
      {"short header", [](auto& b) { b.resize(20); }},
      {"bad magic", [](auto& b) { b[0] = 'X'; }},
      {"unknown version", [](auto& b) { Put16(b, 4, 2); }},
      {"extent past the file", [](auto& b) { Put64(b, 8, b.size() + 1); }},
      {"truncated file", [](auto& b) { b.resize(b.size() - 1); }},
      {"extent inside the header", [](auto& b) { Put64(b, 8, 10); }},
      {"map before the data area", [](auto& b) { Put64(b, 16, 8); }},
      {"map past the extent", [](auto& b) { Put64(b, 16, b.size() + 8); }},
      {"huge type count", [](auto& b) { Put32(b, 24, 0xFFFFFFFFu); }},
      {"huge resource count", [](auto& b) { Put32(b, 28, 0x10000000u); }},
      {"counts that do not fill the map", [](auto& b) { Put32(b, 28, 2); }},
      {"names size off", [](auto& b) { Put32(b, 32, 1); }},
      {"type counts do not add up", [mapOff](auto& b) { Put32(b, mapOff + 4, 1); }},
      {"type with no resources", [mapOff](auto& b) { Put32(b, mapOff + 12, 0); }},
      {"duplicate type", [mapOff](auto& b) { std::memcpy(&b[mapOff + 8], "TEXT", 4); }},
      {"duplicate key", [refs](auto& b) { Put16(b, refs + 24, 1); }},
      {"data offset in the header", [refs](auto& b) { Put64(b, refs + 8, 4); }},
      {"data offset in the map", [refs, mapOff](auto& b) { Put64(b, refs + 8, mapOff + 1); }},
      {"data offset far out", [refs](auto& b) { Put64(b, refs + 8, ~uint64_t(0) - 2); }},
      {"data length past the map", [refs](auto& b) { Put32(b, refs + 16, 1000); }},
      {"data length wraps", [refs](auto& b) { Put32(b, refs + 16, 0xFFFFFFFFu); }},
      {"name offset past the table", [refs](auto& b) { Put32(b, refs + 4, 100); }},
      {"name length past the table", [names](auto& b) { b[names] = 200; }},
      {"name of the last resource cut", [refs](auto& b) { Put32(b, refs + 2 * 24 + 4, 7); }},
  };
  for (const auto& c : cases) {
    // Starts from a fresh copy, so the damage does not build up from case to case.
    std::vector<uint8_t> bytes = good;
    c.mutate(bytes);
    WriteFileBytes("bad.rsc", bytes);
    EXPECT_EQ(openresfile("bad.rsc"), -1) << c.what;
    EXPECT_EQ(ResError(), mapReadErr) << c.what;
  }
  EXPECT_EQ(CurResFile(), 0);
  // The undamaged bytes open under the same name, so the refusals come from the mutations and not
  // from the base file or from state left by earlier attempts.
  WriteFileBytes("bad.rsc", good);
  EXPECT_GT(openresfile("bad.rsc"), 0);
}

TEST_F(ResFileTest, CallsWithoutAFileOrAResourceFailQuietly) {
  Handle plain = MakeHandle("plain");
  EXPECT_EQ(Get1Resource(kText, 1), nullptr);
  EXPECT_EQ(ResError(), resFNotFound);
  EXPECT_EQ(GetResource(kText, 1), nullptr);
  EXPECT_EQ(Count1Types(), 0);
  EXPECT_EQ(CountResources(kText), 0);
  char s[256];
  // Without an open file the string call reports a missing resource, not a missing file as
  // Get1Resource does.
  EXPECT_EQ(getindstring(s, 1, 1), resNotFound);
  EXPECT_EQ(GetResAttrs(plain), 0);
  EXPECT_EQ(ResError(), resNotFound);
  EXPECT_EQ(GetMaxResourceSize(plain), -1);
  ReleaseResource(plain);
  EXPECT_EQ(ResError(), resNotFound);
  DetachResource(plain);
  LoadResource(plain);
  ChangedResource(plain);
  EXPECT_EQ(ResError(), resNotFound);
  CloseResFile(77);
  EXPECT_EQ(ResError(), resFNotFound);
  UpdateResFile(77);
  EXPECT_EQ(ResError(), resFNotFound);
  SpinCursor(32);
  // None of the calls above may free, empty or alter a handle that is not a resource.
  EXPECT_EQ(Bytes(plain), "plain");
  DisposeHandle(plain);
}

TEST_F(ResFileTest, CloseDisposesTheHandlesStillAttached) {
  int16_t ref = CreateAndOpen("close.rsc");
  Add(kData, 1, std::string(30000, 'a'));
  Add(kData, 2, std::string(20000, 'b'));
  CloseResFile(ref);
  // Taken with the file closed, so the later figures count only what opening and reading it adds.
  const Size before = ApplZoneUsed();
  ref = openresfile("close.rsc");
  Handle kept = Get1Resource(kData, 1);
  RemoveResource(kept);  // the caller's now
  // The returned handle is dropped on purpose: it stays attached to the file, and closing has to
  // dispose it.
  Get1Resource(kData, 2);
  EXPECT_GE(ApplZoneUsed(), before + 50000);
  CloseResFile(ref);
  // Of the 50000 bytes loaded, the 20000 still attached are freed; the 30000 removed from the file
  // belong to the caller.
  EXPECT_EQ(ApplZoneUsed(), before + 30000);
  EXPECT_EQ(Bytes(kept), std::string(30000, 'a'));
  DisposeHandle(kept);
  EXPECT_EQ(ApplZoneUsed(), before);
}

TEST_F(ResFileTest, LongFileNamesCanBeUpdated) {
  // File systems commonly allow 255 bytes in a name, so a temporary file named by adding a longer
  // suffix to this one could not be created.
  const std::string name(250, 'L');
  int16_t ref = CreateAndOpen(name.c_str());
  Add(kText, 1, "long");
  UpdateResFile(ref);
  EXPECT_EQ(ResError(), noErr);
  CloseResFile(ref);
  ref = openresfile(name.c_str());
  EXPECT_EQ(Bytes(Get1Resource(kText, 1)), "long");
}

TEST_F(ResFileTest, DetachedResourcesGetANewHandleOnTheNextRead) {
  int16_t ref = CreateAndOpen("detach.rsc");
  Add(kText, 1, "one");
  Handle added = Get1Resource(kText, 1);
  DetachResource(added);  // unwritten: refused, it would be lost
  EXPECT_EQ(ResError(), resAttrErr);
  // Once the data is in the file, detaching loses nothing and is accepted.
  UpdateResFile(ref);
  DetachResource(added);
  ASSERT_EQ(ResError(), noErr);
  Handle again = Get1Resource(kText, 1);
  ASSERT_NE(again, nullptr);
  // The file no longer knows the detached handle, so it reads the data into a new one; both hold
  // "one" independently.
  EXPECT_NE(again, added);
  EXPECT_EQ(Bytes(again), "one");
  EXPECT_EQ(Bytes(added), "one");
  // Only the detached handle is the caller's; the new one goes when the file is closed.
  DisposeHandle(added);
  CloseResFile(ref);
}

}  // namespace
