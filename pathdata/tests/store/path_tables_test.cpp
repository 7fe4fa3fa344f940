/*
 * Checks the store's path tables, which give a path named by kind and index a four-character
 * resource type, its code, and the bitmap of serials already used for codes. The fixture opens an
 * empty resource file in its own temporary directory and makes it the current document. Tests
 * usually seed raw table, map and path resources, load the tables, change slots, then compare both
 * the state in memory and the bytes saved to the file. The tables, the open-path registry, the
 * quiet flag and the message log outlive a single test, so the fixture resets the tables, flag and
 * log before the next one relies on them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "pathdata/store/path_tables.h"
#include "platform/memory.h"
#include "platform/os.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"
#include "services/res_access.h"
#include "services/run_state.h"

namespace {

// Copies the bytes in memory order, so CodeText gives the same text back. The array bound admits
// only literals of exactly four characters; a code such as "\xe1" "000" is written in two pieces
// because the hex escape would otherwise swallow the digits.
ResType Code(const char (&s)[5]) {
  ResType c;
  std::memcpy(&c, s, 4);
  return c;
}

std::string CodeText(ResType c) { return std::string(reinterpret_cast<const char*>(&c), 4); }

// One table resource per kind, with the kind as its id and four bytes per slot; an empty slot is
// four zero bytes.
const ResType kPres = FourCC("pres");
// The serial bitmap, kept under id 0.
const ResType kPmap = FourCC("pmap");

class PathTablesTest : public ::testing::Test {
 protected:
  // A failed ASSERT here skips the test body, but TearDown still runs.
  void SetUp() override {
    std::string tmpl = (std::filesystem::path(::testing::TempDir()) / "kvptXXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs a writable buffer, and the directory name is
    // read from tmpl only afterwards.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    ResetPathTables();
    // With the flag off, loading the tables also sweeps out orphan path resources; tests that need
    // leftovers to survive turn it on.
    SetQuietPartOpen(false);
    OSKClearMessageBoxLog();
    doc_ = OpenNew("doc.rsc");
    ASSERT_GT(doc_, 0);
    // LoadPathTables finds its file through this global and returns resFNotFound when it is -1.
    refnums.docRefNum = doc_;
  }
  void TearDown() override {
    ResetPathTables();
    SetQuietPartOpen(false);
    zmk_close_all_resfiles();
    refnums.docRefNum = -1;
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of TearDown.
    std::filesystem::remove_all(dir_, ec);
  }

  int16_t OpenNew(const char* name) {
    std::string path = dir_ + "/" + name;
    createresfile(path.c_str());
    return openresfile(path.c_str());
  }

  // ASSERT needs a void function, and its failure leaves only Put, not the calling test. An empty
  // string skips the copy, so *h is never touched for a zero-size handle.
  static void Put(int16_t file, ResType type, int16_t id, const std::string& bytes) {
    Handle h = NewHandle(Size(bytes.size()));
    if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
    ASSERT_EQ(AddResInFile(h, file, type, id, ""), noErr);
  }
  static std::string Get(int16_t file, ResType type, int16_t id) {
    Handle h = Get1ResInFile(file, type, id, true);
    if (!h) return "<none>";
    Size n = GetHandleSize(h);
    return n > 0 ? std::string(*h, size_t(n)) : std::string();
  }
  static bool Has(int16_t file, ResType type, int16_t id) {
    return Get1ResInFile(file, type, id, false) != nullptr;
  }
  // Builds the expected bitmap with one bit per serial; each serial must be below bytes * 8. A
  // smaller size imitates a short map or the old format.
  static std::string Map(std::vector<int32_t> serials, int32_t bytes = kPathMapBytes) {
    std::string m(size_t(bytes), '\0');
    for (int32_t s : serials) BitSet(m.data(), s);
    return m;
  }
  // A stored path as the store leaves it: a header and one page under its code.
  void PutPath(ResType code) {
    // Id -1 is the header, which decides whether a path counts as stored; pages start at id 0. The
    // code is repeated in the bytes so that a test can see where the contents came from after a
    // renumbering.
    Put(doc_, code, -1, "hdr" + CodeText(code));
    Put(doc_, code, 0, "page" + CodeText(code));
  }

  std::string dir_;
  int16_t doc_ = -1;
};

// The first byte counts thousands from 'a' and three decimal digits hold the rest. Serial 56789
// gives 'a' + 56 = 0x99 and "789"; the highest, 127999, gives 'a' + 127 = 0xe0 and "999".
TEST(PathCodes, SerialsMapToCodesAndBack) {
  struct Case {
    int32_t serial;
    const char* code;
    bool old;
  } cases[] = {{0, "a000", true},    {7, "a007", true},     {999, "a999", true},
               {1234, "b234", true}, {9999, "j999", true},  {10000, "k000", false},
               {56789, "\x99" "789", false}, {127999, "\xe0" "999", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.serial);
    ResType code = PathCodeFromSerial(c.serial);
    EXPECT_EQ(CodeText(code), std::string(c.code, 4));
    EXPECT_EQ(PathSerialFromCode(code), c.serial);
    EXPECT_TRUE(IsPathCode(code));
    // The second argument limits the check to the old range, a000 to j999, which is serials below
    // 10000.
    EXPECT_EQ(IsPathCode(code, true), c.old);
  }
  // Zero is the "no code" value for serials outside 0 to 127999.
  EXPECT_EQ(PathCodeFromSerial(-1), 0u);
  EXPECT_EQ(PathCodeFromSerial(128000), 0u);
  // A letter or space among the digits, a first byte just below 'a' or just above 0xe0, and zero
  // are all refused.
  for (ResType notCode : {Code("b2x4"), Code("`000"), Code("\xe1" "000"), Code("a00 "), Code("pres"), ResType(0)})
    EXPECT_FALSE(IsPathCode(notCode)) << CodeText(notCode);
}

TEST_F(PathTablesTest, TablesRoundTripThroughTheDocument) {
  ASSERT_EQ(LoadPathTables(), noErr);
  EXPECT_TRUE(PathMapDirty());  // a missing map is created
  EXPECT_EQ(GetPathResID(0, 0, false), 0u);
  // The last argument asks for a code to be allocated when the slot is empty; without it an empty
  // slot just answers 0.
  EXPECT_EQ(GetPathResID(0, 0, true), Code("a000"));
  EXPECT_EQ(GetPathResID(0, 3, true), Code("a001"));
  EXPECT_EQ(GetPathResID(4, 1, true), Code("a002"));
  EXPECT_EQ(GetPathResID(0, 3, true), Code("a001"));  // an existing slot keeps its code
  // The count is the highest used index plus one, so slots 0 and 3 give 4.
  EXPECT_EQ(PathTableCount(0), 4);
  EXPECT_TRUE(PathTableDirty(0));
  EXPECT_FALSE(PathTableDirty(1));

  int32_t before = gDocFreedBytes;
  SavePathTables();
  // Kind 0 saves 4 slots of 4 bytes (16), kind 4 saves 2 slots (8), and the map is written whole.
  EXPECT_EQ(gDocFreedBytes - before, 16 + 8 + kPathMapBytes);
  EXPECT_FALSE(PathTableDirty(0));
  EXPECT_FALSE(PathMapDirty());
  EXPECT_EQ(Get(doc_, kPres, 0), std::string("a000") + std::string(8, '\0') + "a001");
  EXPECT_EQ(Get(doc_, kPres, 4), std::string(4, '\0') + "a002");
  EXPECT_FALSE(Has(doc_, kPres, 1));
  EXPECT_EQ(Get(doc_, kPmap, 0), Map({0, 1, 2}));

  UpdateResFile(doc_);
  // Dropping the tables in memory means the codes checked below must come from the resources.
  ResetPathTables();
  ASSERT_EQ(LoadPathTables(), noErr);
  EXPECT_FALSE(PathMapDirty());
  EXPECT_FALSE(PathTableDirty(0));
  EXPECT_EQ(GetPathResID(0, 3, false), Code("a001"));
  EXPECT_EQ(GetPathResID(4, 1, false), Code("a002"));
  EXPECT_EQ(GetPathResID(1, 0, true), Code("a003"));  // the first clear bit
}

TEST_F(PathTablesTest, ShortMapIsResizedAndTableCodesKeepTheirSerials) {
  // The map lost the bit of a000 and is short: the path must not count as an orphan.
  Put(doc_, kPres, 0, "a000a005");
  // 100 bytes cover only serials 0 to 799, and only bit 5 is set.
  Put(doc_, kPmap, 0, Map({5}, 100));
  PutPath(Code("a000"));
  PutPath(Code("a005"));
  ASSERT_EQ(LoadPathTables(), noErr);
  EXPECT_TRUE(PathMapDirty());
  // Loading marks the serial of every code found in a table, whatever the stored map says;
  // otherwise the sweep would delete the pages of a000.
  EXPECT_TRUE(PathSerialUsed(0));
  EXPECT_TRUE(PathSerialUsed(5));
  EXPECT_TRUE(StoredPathExists(0, 0));
  EXPECT_TRUE(Has(doc_, Code("a000"), 0));
  EXPECT_TRUE(OSKMessageBoxLog().empty());
  SavePathTables();
  EXPECT_EQ(Get(doc_, kPmap, 0), Map({0, 5}));
}

TEST_F(PathTablesTest, ReservedIndicesAreNeverHandedOutTwice) {
  ASSERT_EQ(LoadPathTables(), noErr);
  EXPECT_EQ(FirstFreePathIndex(2), 0);
  EXPECT_EQ(FirstFreePathIndex(2), 0);  // a query reserves nothing
  // Reserving gives the slot a code at once, which is why the next call moves on to index 1.
  EXPECT_EQ(ReserveFreePathIndex(2), 0);
  EXPECT_EQ(ReserveFreePathIndex(2), 1);
  EXPECT_NE(GetPathResID(2, 0, false), GetPathResID(2, 1, false));
  DeleteStoredPath(2, 0);
  EXPECT_EQ(ReserveFreePathIndex(2), 0);  // a freed slot is reused
  EXPECT_EQ(ReserveFreePathIndex(2), 2);
  EXPECT_EQ(ReserveFreePathIndex(-1), -1);
  EXPECT_EQ(ReserveFreePathIndex(15), -1);
}

TEST_F(PathTablesTest, RunningOutOfSerialsFailsCleanly) {
  std::string full(size_t(kPathMapBytes), '\xff');
  // Leaves 127998 as the only serial that can be handed out.
  BitClr(full.data(), 127998);
  Put(doc_, kPmap, 0, full);
  ASSERT_EQ(LoadPathTables(), noErr);
  EXPECT_EQ(CodeText(GetPathResID(3, 0, true)), std::string("\xe0" "998", 4));
  EXPECT_EQ(GetPathResID(3, 1, true), 0u);
  EXPECT_EQ(ReserveFreePathIndex(3), -1);
  EXPECT_EQ(PathTableCount(3), 1);  // the failed allocation left no empty slot behind
  DeleteStoredPath(3, 0);
  // Deleting slot 0 released the only free serial, so the same code comes back, now at index 4,
  // and the count becomes 5.
  EXPECT_EQ(CodeText(GetPathResID(3, 4, true)), std::string("\xe0" "998", 4));
  EXPECT_EQ(PathTableCount(3), 5);
}

TEST_F(PathTablesTest, NewCodeDoesNotAdoptLeftoverResources) {
  // Pages of a path whose serial was freed in an older document, still in the file.
  Put(doc_, kPmap, 0, Map({}));
  PutPath(Code("a000"));
  SetQuietPartOpen(true);  // no orphan sweep
  ASSERT_EQ(LoadPathTables(), noErr);
  EXPECT_TRUE(Has(doc_, Code("a000"), -1));
  // Allocating a code first removes resources already stored under that type, so a new path cannot
  // show old pages.
  EXPECT_EQ(GetPathResID(0, 0, true), Code("a000"));
  EXPECT_FALSE(Has(doc_, Code("a000"), -1));
  EXPECT_FALSE(Has(doc_, Code("a000"), 0));
  // The slot has a code but no header yet, so no stored path exists.
  EXPECT_FALSE(StoredPathExists(0, 0));
}

TEST_F(PathTablesTest, DisplacedPathResourcesGoAtOnce) {
  // Every serial is taken, so the one freed below is the next one handed out.
  Put(doc_, kPres, 0, "a000a001");
  Put(doc_, kPmap, 0, std::string(size_t(kPathMapBytes), '\xff'));
  PutPath(Code("a000"));
  PutPath(Code("a001"));
  ASSERT_EQ(LoadPathTables(), noErr);

  // The arguments are source kind and index, then target kind and index. The target's old path
  // a000 loses its resources and its serial, and the emptied source slot is trimmed from the
  // table.
  MoveStoredPath(0, 1, 0, 0);
  EXPECT_EQ(GetPathResID(0, 0, false), Code("a001"));
  EXPECT_EQ(PathTableCount(0), 1);
  EXPECT_FALSE(Has(doc_, Code("a000"), -1));
  EXPECT_FALSE(Has(doc_, Code("a000"), 0));
  EXPECT_EQ(Get(doc_, Code("a001"), 0), "pagea001");  // the moved path keeps its pages
  EXPECT_FALSE(PathSerialUsed(0));
  EXPECT_TRUE(PathSerialUsed(1));

  // The freed serial goes to a new path that starts empty.
  EXPECT_EQ(GetPathResID(5, 0, true), Code("a000"));
  EXPECT_FALSE(StoredPathExists(5, 0));

  // Moving to another kind, and the cases that do nothing.
  MoveStoredPath(0, 0, 6, 2);
  EXPECT_EQ(GetPathResID(6, 2, false), Code("a001"));
  EXPECT_EQ(PathTableCount(0), 0);
  EXPECT_EQ(PathTableCount(6), 3);
  MoveStoredPath(0, 0, 6, 3);  // empty source
  EXPECT_EQ(PathTableCount(6), 3);
  auto state = std::make_shared<int>(0);
  // The registry does not keep the state alive: once the last shared_ptr goes, the path no longer
  // counts as open, even without unregistering.
  RegisterOpenPath(6, 2, state);
  MoveStoredPath(6, 2, 7, 0);  // open source
  EXPECT_EQ(GetPathResID(6, 2, false), Code("a001"));
  state.reset();
  MoveStoredPath(6, 2, 7, 0);  // its state has gone
  EXPECT_EQ(GetPathResID(7, 0, false), Code("a001"));
}

TEST_F(PathTablesTest, DeletingTheLastSlotShrinksTheStoredTable) {
  Put(doc_, kPres, 1, std::string("a000") + std::string(4, '\0') + "a001a002");
  Put(doc_, kPmap, 0, Map({0, 1, 2}));
  // The cast restores the array type that Code expects; it relies on every literal here being four
  // characters plus the terminator.
  for (const char* c : {"a000", "a001", "a002"}) PutPath(Code(*reinterpret_cast<const char(*)[5]>(c)));
  ASSERT_EQ(LoadPathTables(), noErr);
  EXPECT_EQ(FirstFreePathIndex(1), 1);
  std::vector<int16_t> list{99};
  ListStoredPathIndices(1, list);
  // Indices are appended, so the 99 stays, and the empty slot 1 is skipped.
  EXPECT_EQ(list, (std::vector<int16_t>{99, 0, 2, 3}));

  DeleteStoredPath(1, 3);
  EXPECT_FALSE(Has(doc_, Code("a002"), -1));
  EXPECT_FALSE(PathSerialUsed(2));
  EXPECT_EQ(PathTableCount(1), 3);
  DeleteStoredPath(1, 2);
  EXPECT_EQ(PathTableCount(1), 1);  // trimmed past the empty slot
  EXPECT_EQ(FirstFreePathIndex(1), 1);
  SavePathTables();
  EXPECT_EQ(Get(doc_, kPres, 1), "a000");

  auto state = std::make_shared<int>(0);
  RegisterOpenPath(1, 0, state);
  DeleteStoredPath(1, 0);  // an open path is left to its users
  EXPECT_TRUE(Has(doc_, Code("a000"), -1));
  EXPECT_TRUE(StoredPathExists(1, 0));
  // One open path of the kind is enough to make this return false; it succeeds after the path is
  // unregistered.
  EXPECT_FALSE(DeleteStoredPathsOfKind(1));
  UnregisterOpenPath(1, 0);
  EXPECT_TRUE(DeleteStoredPathsOfKind(1));
  EXPECT_FALSE(Has(doc_, Code("a000"), -1));
  EXPECT_EQ(PathTableCount(1), 0);
  SavePathTables();
  // The emptied table is saved as a zero-length resource, replacing the old "a000" that a later
  // load would otherwise read back.
  EXPECT_EQ(Get(doc_, kPres, 1), "");
}

TEST_F(PathTablesTest, ExistenceAndEnumeration) {
  Put(doc_, kPres, 0, "a000a001");
  Put(doc_, kPres, 1, "a002");
  Put(doc_, kPres, 2, "a003");  // scratch paths go at open
  Put(doc_, kPmap, 0, Map({0, 1, 2, 3}));
  PutPath(Code("a000"));
  PutPath(Code("a002"));
  PutPath(Code("a003"));
  Put(doc_, Code("a001"), 0, "page only");  // no header: not a stored path
  ASSERT_EQ(LoadPathTables(), noErr);
  EXPECT_EQ(PathTableCount(2), 0);
  EXPECT_FALSE(Has(doc_, Code("a003"), -1));
  EXPECT_FALSE(PathSerialUsed(3));

  EXPECT_TRUE(StoredPathExists(0, 0));
  EXPECT_FALSE(StoredPathExists(0, 1));
  EXPECT_FALSE(StoredPathExists(0, 2));
  EXPECT_FALSE(StoredPathExists(14, 0));
  auto state = std::make_shared<int>(0);
  RegisterOpenPath(9, 4, state);
  EXPECT_TRUE(StoredPathExists(9, 4));  // open, not yet committed
  EXPECT_TRUE(FindOpenPath(9, 4));
  state.reset();
  EXPECT_FALSE(FindOpenPath(9, 4));

  int16_t kind = -1, index = -1;
  std::vector<std::pair<int16_t, int16_t>> seen;
  // Only the first call restarts the walk. It skips a001, which has no header, and kind 2, which
  // was emptied at load.
  for (bool restart = true; NextStoredPath(restart, kind, index); restart = false)
    seen.push_back({kind, index});
  EXPECT_EQ(seen, (std::vector<std::pair<int16_t, int16_t>>{{0, 0}, {1, 0}}));
  ASSERT_TRUE(NextStoredPath(false, kind, index));  // starts over after the end
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(index, 0);
}

TEST_F(PathTablesTest, SwapExchangesSlots) {
  ASSERT_EQ(LoadPathTables(), noErr);
  ResType a = GetPathResID(0, 0, true);
  ResType b = GetPathResID(3, 2, true);
  SwapPathSlots(0, 0, 3, 2);
  EXPECT_EQ(GetPathResID(0, 0, false), b);
  EXPECT_EQ(GetPathResID(3, 2, false), a);
  SwapPathSlots(0, 0, 5, 1);  // with an empty slot
  EXPECT_EQ(GetPathResID(5, 1, false), b);
  // Swapping with an empty slot leaves kind 0 without a used slot, so its table shrinks to
  // nothing.
  EXPECT_EQ(PathTableCount(0), 0);
}

TEST_F(PathTablesTest, OrphanResourcesAreRemovedAtOpen) {
  Put(doc_, kPres, 0, "a000");
  Put(doc_, kPmap, 0, Map({0}));
  PutPath(Code("a000"));
  // Neither a007 nor k000 has a table slot or a map bit, which makes both orphans.
  PutPath(Code("a007"));
  PutPath(Code("k000"));
  Put(doc_, FourCC("prcs"), 0, "not a path");

  SetQuietPartOpen(true);
  ASSERT_EQ(LoadPathTables(), noErr);
  EXPECT_TRUE(Has(doc_, Code("a007"), -1));
  EXPECT_TRUE(OSKMessageBoxLog().empty());

  SetQuietPartOpen(false);
  ASSERT_EQ(LoadPathTables(), noErr);
  EXPECT_FALSE(Has(doc_, Code("a007"), -1));
  EXPECT_FALSE(Has(doc_, Code("a007"), 0));
  EXPECT_FALSE(Has(doc_, Code("k000"), -1));
  EXPECT_TRUE(Has(doc_, Code("a000"), -1));
  EXPECT_TRUE(Has(doc_, FourCC("prcs"), 0));
  // Two orphan paths were removed but only one message appears; a sweep that finds nothing adds
  // none.
  EXPECT_EQ(OSKMessageBoxLog().size(), 1u);
  EXPECT_EQ(DeleteOrphanPathResources(), 0);
  EXPECT_EQ(OSKMessageBoxLog().size(), 1u);
}

// Six bytes do not divide into slots, a shared code would give two slots the same resources, and
// 32769 slots are one more than a 16-bit index can address.
TEST_F(PathTablesTest, CorruptTablesAreRefused) {
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"partial slot", std::string("a000a0")},
      {"not a code", std::string("a000zzzz")},
      {"non-digit", std::string("a0x0")},
      {"shared code", std::string("a001a001")},
      {"too many slots", std::string(size_t(32769) * 4, '\0')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetPathTables();
    // Removes the previous case's table so that only one resource has this type and id.
    RemoveResInFile(doc_, kPres, 3);
    Put(doc_, kPres, 3, c.bytes);
    EXPECT_EQ(LoadPathTables(), mapReadErr);
    EXPECT_FALSE(PathTablesLoaded());
    EXPECT_EQ(GetPathResID(0, 0, true), 0u);
    EXPECT_EQ(ReserveFreePathIndex(0), -1);
    // After a refused load, saving writes nothing, so the damaged table keeps its bytes and no map
    // is created.
    SavePathTables();
    EXPECT_EQ(Get(doc_, kPres, 3), c.bytes);  // nothing overwritten
    EXPECT_FALSE(Has(doc_, kPmap, 0));
  }
  refnums.docRefNum = -1;
  EXPECT_EQ(LoadPathTables(), resFNotFound);
}

// Adds nothing to the fixture; it only gives these tests their own suite name.
class LimitPathSerialsTest : public PathTablesTest {};

TEST_F(LimitPathSerialsTest, RenumbersHighSerialsIntoTheOldRange) {
  Put(doc_, kPres, 0, std::string("k000a003") + std::string(4, '\0') + "\xe0" "999");
  Put(doc_, kPmap, 0, Map({0, 3, 10000, 127999}));
  PutPath(Code("k000"));
  PutPath(Code("\xe0" "999"));
  PutPath(Code("a003"));
  Put(doc_, Code("a001"), 0, "leftover");  // must not survive under the reused type

  // Works directly on the given file, without the tables being loaded first.
  ASSERT_EQ(LimitPathSerials(doc_), noErr);
  // High codes take the lowest free serials in slot order. Bit 0 is set in the map although no
  // slot uses a000, so k000 becomes a001 and serial 127999 becomes a002, while a003 stays.
  EXPECT_EQ(Get(doc_, kPres, 0), std::string("a001a003") + std::string(4, '\0') + "a002");
  EXPECT_EQ(Get(doc_, kPmap, 0), Map({0, 1, 2, 3}, kOldPathMapBytes));
  // Only the resource type changes; the contents still name the old code, which proves they were
  // moved and the leftover a001 page was dropped.
  EXPECT_EQ(Get(doc_, Code("a001"), -1), "hdrk000");
  EXPECT_EQ(Get(doc_, Code("a001"), 0), "pagek000");
  EXPECT_EQ(Get(doc_, Code("a002"), 0), "page\xe0" "999");
  EXPECT_EQ(Get(doc_, Code("a003"), 0), "pagea003");
  EXPECT_FALSE(Has(doc_, Code("k000"), -1));
  EXPECT_FALSE(Has(doc_, Code("k000"), 0));
  EXPECT_FALSE(Has(doc_, Code("\xe0" "999"), -1));

  // The file reads back as a valid document.
  UpdateResFile(doc_);
  ASSERT_EQ(LoadPathTables(), noErr);
  EXPECT_TRUE(StoredPathExists(0, 0));
  EXPECT_TRUE(StoredPathExists(0, 3));
}

TEST_F(LimitPathSerialsTest, TooManyPathsLeaveTheFileUntouched) {
  std::vector<int32_t> used;
  for (int32_t n = 0; n < kOldPathSerials; ++n) used.push_back(n);
  // All old serials are taken and one high serial still needs a place, so the call must fail
  // before it changes anything.
  used.push_back(10000);
  Put(doc_, kPres, 0, "k000");
  Put(doc_, kPmap, 0, Map(used));
  PutPath(Code("k000"));
  EXPECT_EQ(LimitPathSerials(doc_), dskFulErr);
  EXPECT_EQ(Get(doc_, kPres, 0), "k000");
  EXPECT_EQ(Get(doc_, kPmap, 0), Map(used));
  EXPECT_TRUE(Has(doc_, Code("k000"), -1));

  Put(doc_, kPres, 1, "a00");
  // Three bytes are not a whole slot. This error comes back although there are still too many
  // paths, so the tables are checked before the room is.
  EXPECT_EQ(LimitPathSerials(doc_), mapReadErr);
  EXPECT_EQ(LimitPathSerials(-1), resFNotFound);
}

}  // namespace

// Redo all and the scripts ask whether an operation left a temporary path (kind 2) open: only a
// live open path of that kind counts.
TEST_F(PathTablesTest, NoOpenPathOfAKindCountsOnlyLivePathsOfThatKind) {
  EXPECT_TRUE(NoOpenPathOfKind(2));
  auto other = std::make_shared<int>(0);
  // Kind 3 at index 2, so a mix-up of kind and index would show here.
  RegisterOpenPath(3, 2, other);
  EXPECT_TRUE(NoOpenPathOfKind(2));
  auto temp = std::make_shared<int>(0);
  RegisterOpenPath(2, 5, temp);
  EXPECT_FALSE(NoOpenPathOfKind(2));
  temp.reset();  // its users closed it without unregistering
  EXPECT_TRUE(NoOpenPathOfKind(2));
  UnregisterOpenPath(3, 2);
}
