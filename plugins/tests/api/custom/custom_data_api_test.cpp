// Custom data of operations, processes and the part through the exported functions, on a part
// with a mill operation and a process.
#include "plugins/api/custom/custom_data_api.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "document/op_texts.h"
#include "document/partio/part_document.h"
#include "document/part_io.h"
#include "document/tests/ops_fixture.h"
#include "plugins/api/app_queries.h"
#include "services/custom_op_registries.h"

namespace {

// The tests write custom data through the exported set calls and compare what the get calls
// return, byte for byte. Two kinds of storage are covered: a plain block, and a store of named
// entries that keeps its own header. A description registered under a type name gives field
// offsets, which the field calls apply to a block or to the entry of that name. The event
// callbacks report into one shared list, so a test clears it just before the step it measures.
// After a save and reopen, the tests set the part's open flag again before they read.
constexpr const char* kType = "KV_TEST_TYPE";
// The callbacks are free functions without a context argument of their own, so they report here.
// The order of the pairs is the order of the calls, which the event test depends on.
std::vector<std::pair<int32_t, int32_t>> gEvents;  // (event, operation)

// Each callback pushes its own number as a literal, so an entry proves which registration was
// called. The second argument is ignored.
int32_t Note17(int32_t a, int64_t) { gEvents.push_back({17, a}); return 0; }
int32_t Note18(int32_t a, int64_t) { gEvents.push_back({18, a}); return 0; }
int32_t Note5(int32_t a, int64_t) { gEvents.push_back({5, a}); return 0; }

// kOp receives the data, while kPlain exists but gets none, to tell "no data" from "no operation".
// kProc is the only process made here, so 4 can stand for a missing one.
class CustomDataApi : public opstest::OpsTest {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    rPart.open = 1;
    SetApiOnlyCompleteOps(true);
    MakeOp(kOp, BlankInfo(0, 1), 1);
    MakeOp(kPlain, BlankInfo(0, 2), 1);
    InitProcessList();
    NewProcessSlot(kProc);
    SetProcessStatus(kProc, 2);
    SetProcessTool(kProc, 1);
    gEvents.clear();
  }
  // Registrations are kept by name outside the fixture. Left in place, a description would make
  // the next Describe fail, because a second registration under the same name gives -1.
  void TearDown() override {
    CustomOpEventCallbacks::Erase(kType);
    CustomDataDescriptors::Clear(kType);
    CustomDataDescriptors::Clear("KV_STREAM");
    RemovePartCustomData("KV_BLOCK");
    RemovePartCustomData("QV_CODEPAGE");
    rPart.open = 0;
    OpsTest::TearDown();
  }
  // Lays out a block of 12 bytes: Depth in bytes 0 to 7 and Count in bytes 8 to 11. A failed
  // ASSERT here leaves only this function, not the test that called it.
  static void Describe() {
    const char* names[] = {"Depth", "Count"};
    const int32_t sizes[] = {8, 4}, offsets[] = {0, 8}, lengths[] = {8, 4};
    ASSERT_EQ(qv_SetCustomDataDesc(kType, 2, names, sizes, offsets, lengths), 0);
  }
  // Reads the whole store by passing no name: first its size, then its bytes into a buffer of that
  // size. The max keeps a size left at -1 from becoming a huge allocation. With size 0 the string
  // still supplies a non-null pointer, so the read must still give 0.
  static std::string ExBytes(int32_t op) {
    int32_t size = -1;
    EXPECT_EQ(qv_GetOpCustomDataSizeEx(op, nullptr, &size), 0);
    std::string bytes(size_t(std::max(size, 0)), '\0');
    EXPECT_EQ(qv_GetOpCustomDataEx(op, nullptr, bytes.data()), 0);
    return bytes;
  }
  static constexpr int16_t kOp = 1;
  static constexpr int16_t kPlain = 2;
  static constexpr int16_t kProc = 3;
};

// Copies the integer as it lies in memory, so 2 becomes 02 00 00 00 on a little-endian machine.
// The string carries its length, so the zero bytes survive concatenation.
std::string Le32(int32_t v) {
  std::string s(4, '\0');
  std::memcpy(s.data(), &v, 4);
  return s;
}

TEST_F(CustomDataApi, OneNamedEntryMakesTheStoreOfItsGoldenBytes) {
  ASSERT_EQ(qv_SetOpCustomDataEx(kOp, "A", 3, "xyz"), 0);
  int32_t size = -1;
  EXPECT_EQ(qv_GetOpCustomDataSizeEx(kOp, "A", &size), 0);
  EXPECT_EQ(size, 3);
  // Header text of 36 characters and its zero make 37 bytes. The entry adds a name length of 4
  // bytes that counts the zero, the name in 2, a data length in 4 and the data in 3: 37 + 4 + 2 +
  // 4 + 3 = 50. The name is built with an explicit length because a plain literal would stop at
  // its zero.
  const std::string golden = std::string("3CDF96C2-06CB-4f97-9339-59AA94A1D688") + '\0' + Le32(2) +
                             std::string("A\0", 2) + Le32(3) + "xyz";
  ASSERT_EQ(golden.size(), 50u);
  EXPECT_EQ(ExBytes(kOp), golden);

  // A second entry sorts before "A" by its bytes; the entry survives the part's reopening.
  ASSERT_EQ(qv_SetOpCustomDataEx(kOp, "0", 1, "q"), 0);
  SaveAndReopen();
  rPart.open = 1;
  EXPECT_EQ(ExBytes(kOp), std::string("3CDF96C2-06CB-4f97-9339-59AA94A1D688") + '\0' + Le32(2) +
                              std::string("0\0", 2) + Le32(1) + "q" + Le32(2) +
                              std::string("A\0", 2) + Le32(3) + "xyz");
  char got[3] = {};
  EXPECT_EQ(qv_GetOpCustomDataEx(kOp, "A", got), 0);
  EXPECT_EQ(std::string(got, 3), "xyz");
  // Removing both entries leaves a store of its header alone.
  ASSERT_EQ(qv_SetOpCustomDataEx(kOp, "A", 0, nullptr), 0);
  // With a name, a negative length removes the entry just as 0 does. Without a name, -1 leaves the
  // store alone, as the raw store test shows.
  ASSERT_EQ(qv_SetOpCustomDataEx(kOp, "0", -4, nullptr), 0);
  // Asking for a name that is not in the store is no error: the status is 0 and the size is 0.
  EXPECT_EQ(qv_GetOpCustomDataSizeEx(kOp, "A", &size), 0);
  EXPECT_EQ(size, 0);
}

TEST_F(CustomDataApi, RawStoreReadsBackThroughTheBaseName) {
  // A null name replaces the whole store with the bytes as given, without a header. "_QVBase" is
  // the name that reads this whole store back.
  ASSERT_EQ(qv_SetOpCustomDataEx(kOp, nullptr, 5, "raw!!"), 0);
  SaveAndReopen();
  rPart.open = 1;
  int32_t size = -1;
  EXPECT_EQ(qv_GetOpCustomDataSizeEx(kOp, "_QVBase", &size), 0);
  EXPECT_EQ(size, 5);
  char got[5] = {};
  EXPECT_EQ(qv_GetOpCustomDataEx(kOp, "_QVBase", got), 0);
  EXPECT_EQ(std::string(got, 5), "raw!!");
  // A negative length without a name changes nothing; 0 removes the store.
  EXPECT_EQ(qv_SetOpCustomDataEx(kOp, nullptr, -1, "zz"), 0);
  EXPECT_EQ(ExBytes(kOp), "raw!!");
  EXPECT_EQ(qv_SetOpCustomDataEx(kOp, nullptr, 0, nullptr), 0);
  EXPECT_EQ(ExBytes(kOp), "");
}

TEST_F(CustomDataApi, MalformedStoreReadsAsFarAsItIsWellFormed) {
  // A good entry "A", then an entry whose data length runs past the end.
  const std::string store = std::string("3CDF96C2-06CB-4f97-9339-59AA94A1D688") + '\0' + Le32(2) +
                            std::string("A\0", 2) + Le32(1) + "a" + Le32(2) +
                            std::string("B\0", 2) + Le32(400) + "bb";
  ASSERT_EQ(qv_SetOpCustomDataEx(kOp, nullptr, int32_t(store.size()), store.data()), 0);
  int32_t size = -1;
  EXPECT_EQ(qv_GetOpCustomDataSizeEx(kOp, "A", &size), 0);
  EXPECT_EQ(size, 1);
  EXPECT_EQ(qv_GetOpCustomDataSizeEx(kOp, "B", &size), 0);
  EXPECT_EQ(size, 0);
}

TEST_F(CustomDataApi, PlainBlockSizesAndCopies) {
  int32_t size = -1;
  EXPECT_EQ(qv_GetOpCustomDataSize(kOp, &size), 0);
  EXPECT_EQ(size, 0);
  ASSERT_EQ(qv_SetOpCustomData(kOp, 4, "abcd"), 0);
  EXPECT_EQ(qv_GetOpCustomDataSize(kOp, &size), 0);
  EXPECT_EQ(size, 4);
  char got[4] = {};
  EXPECT_EQ(qv_GetOpCustomData(kOp, got), 0);
  EXPECT_EQ(std::string(got, 4), "abcd");
  // The plain block refuses a negative length with -1 and keeps its 4 bytes, whereas the nameless
  // store call answers 0 to the same request. Length 0 removes the block.
  EXPECT_EQ(qv_SetOpCustomData(kOp, -2, "ab"), -1);
  EXPECT_EQ(qv_GetOpCustomDataSize(kOp, &size), 0);
  EXPECT_EQ(size, 4);
  ASSERT_EQ(qv_SetOpCustomData(kOp, 0, nullptr), 0);
  EXPECT_EQ(qv_GetOpCustomDataSize(kOp, &size), 0);
  EXPECT_EQ(size, 0);
}

TEST_F(CustomDataApi, MissingOperationsAndProcessesGiveMinusOne) {
  char buffer[256] = "junk";
  int32_t size = 9;
  for (int32_t op : {0, 5, -1, 16001}) {
    // The 9 shows that a failing size call still writes its output: 0 must replace it.
    size = 9;
    EXPECT_EQ(qv_GetOpCustomDataSize(op, &size), -1) << op;
    EXPECT_EQ(size, 0);
    size = 9;
    EXPECT_EQ(qv_GetOpCustomDataSizeEx(op, "A", &size), -1) << op;
    EXPECT_EQ(size, 0);
    EXPECT_EQ(qv_SetOpCustomDataEx(op, "A", 1, "a"), -1) << op;
    EXPECT_EQ(qv_SetOpCustomData(op, 1, "a"), -1) << op;
    // Filled again on each pass, because the failing name call empties the buffer and an already
    // empty one would prove nothing.
    std::strcpy(buffer, "junk");
    EXPECT_EQ(qv_GetOpCustomName(op, buffer), -1) << op;
    EXPECT_STREQ(buffer, "");
  }
  for (int32_t n : {0, 4, 100}) {
    EXPECT_EQ(qv_GetProcessCustomDataSize(n, &size), -1) << n;
    EXPECT_EQ(qv_SetProcessCustomDataEx(n, "A", 1, "a"), -1) << n;
  }
  // The operation exists, so these two are refused for their null pointers alone. Null data is
  // accepted only together with a length that copies nothing.
  EXPECT_EQ(qv_GetOpCustomData(kOp, nullptr), -1);
  EXPECT_EQ(qv_SetOpCustomDataEx(kOp, "A", 3, nullptr), -1);
}

TEST_F(CustomDataApi, DescriptionIsRegisteredOnce) {
  Describe();
  const char* other[] = {"Other"};
  const int32_t s[] = {2}, o[] = {0}, l[] = {2};
  EXPECT_EQ(qv_SetCustomDataDesc(kType, 1, other, s, o, l), -1);
  int32_t count = 0;
  ASSERT_EQ(CustomDataDescriptors::FieldCount(kType, &count), 0);
  EXPECT_EQ(count, 2);
  // Field names are matched without regard to case, so "count" finds Count and its 4 bytes.
  // "Other" gives -2 because the refused second description left no field behind.
  EXPECT_EQ(qv_GetOpCustomStreamDataFieldSize(kType, "count", &count), 0);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(qv_GetOpCustomStreamDataFieldSize(kType, "Other", &count), -2);
  EXPECT_EQ(qv_SetCustomDataDesc("", 1, other, s, o, l), -1);
  EXPECT_EQ(qv_SetCustomDataDesc(std::string(256, 'n').c_str(), 1, other, s, o, l), -1);
  EXPECT_EQ(qv_SetCustomDataDesc(nullptr, 1, other, s, o, l), -1);
}

TEST_F(CustomDataApi, FieldsOfABlockRaiseTheirEventsAroundTheWrite) {
  Describe();
  // The field calls take no type name, so the operation's own custom name has to lead them to the
  // description and the callbacks registered under kType.
  ASSERT_EQ(qv_SetOpCustomName(kOp, kType), 0);
  ASSERT_EQ(qv_SetCustomOpEventCallBack(kType, 17, Note17), 0);
  ASSERT_EQ(qv_SetCustomOpEventCallBack(kType, 18, Note18), 0);
  ASSERT_EQ(qv_SetCustomOpEventCallBack(kType, 5, Note5), 0);
  char name[256] = {};
  EXPECT_EQ(qv_GetOpCustomName(kOp, name), 0);
  EXPECT_STREQ(name, kType);

  int32_t size = -1;
  // No block yet: -2 even for a registered field; the process twin answers from the list alone.
  EXPECT_EQ(qv_GetOpCustomDataFieldSize(kOp, "Depth", &size), -2);
  ASSERT_EQ(qv_SetProcessCustomName(kProc, kType), 0);
  EXPECT_EQ(qv_GetProcessCustomDataFieldSize(kProc, "Depth", &size), 0);
  EXPECT_EQ(size, 8);
  const int32_t count = 7;
  // Without a block the write is refused before event 17 is raised, so the list stays empty.
  EXPECT_EQ(qv_SetOpCustomDataField(kOp, "Count", &count), -2);
  EXPECT_TRUE(gEvents.empty());

  ASSERT_EQ(qv_SetOpCustomData(kOp, 12, std::string(12, '\0').data()), 0);
  // Drops whatever the whole-block write may have raised, so that only the field write is
  // measured.
  gEvents.clear();
  ASSERT_EQ(qv_SetOpCustomDataField(kOp, "count", &count), 0);
  // 17 before the write, 18 after it, then event 5 (the operation-change notification raises it
  // too, so it may come more than once), and nothing in between.
  ASSERT_GE(gEvents.size(), 3u);
  EXPECT_EQ(gEvents[0], std::make_pair(17, int32_t(kOp)));
  EXPECT_EQ(gEvents[1], std::make_pair(18, int32_t(kOp)));
  for (size_t i = 2; i < gEvents.size(); ++i) EXPECT_EQ(gEvents[i], std::make_pair(5, int32_t(kOp))) << i;
  int32_t back = 0;
  EXPECT_EQ(qv_GetOpCustomDataField(kOp, "COUNT", &back), 0);
  EXPECT_EQ(back, 7);
  EXPECT_EQ(qv_GetOpCustomDataFieldSize(kOp, "Count", &size), 0);
  EXPECT_EQ(size, 4);
  char block[12] = {};
  ASSERT_EQ(qv_GetOpCustomData(kOp, block), 0);
  // Count lies at offset 8, so the 7 must fill the last 4 bytes of the block.
  EXPECT_EQ(std::memcmp(block + 8, &count, 4), 0);
  gEvents.clear();
  EXPECT_EQ(qv_SetOpCustomDataField(kOp, "Nope", &count), -2);
  EXPECT_EQ(qv_GetOpCustomDataField(kOp, "Nope", &back), -2);
  // A field that reaches past a shorter block is neither read nor written.
  ASSERT_EQ(qv_SetOpCustomData(kOp, 10, std::string(10, '\0').data()), 0);
  EXPECT_EQ(qv_SetOpCustomDataField(kOp, "Count", &count), -2);
  EXPECT_EQ(qv_GetOpCustomDataField(kOp, "Count", &back), -2);
}

TEST_F(CustomDataApi, StreamFieldsLiveInTheNamedEntry) {
  const char* names[] = {"Flag"};
  const int32_t s[] = {4}, o[] = {4}, l[] = {4};
  ASSERT_EQ(qv_SetCustomDataDesc("KV_STREAM", 1, names, s, o, l), 0);
  // Four different bytes, so a wrong offset or a partial copy shows in the comparison.
  const int32_t v = 0x01020304;
  EXPECT_EQ(qv_SetOpCustomStreamDataField(kOp, "KV_STREAM", "Flag", &v), -2);  // no entry
  // A field write never creates the entry, so 8 zero bytes are stored first, room for Flag at
  // offset 4.
  ASSERT_EQ(qv_SetOpCustomDataEx(kOp, "KV_STREAM", 8, std::string(8, '\0').data()), 0);
  ASSERT_EQ(qv_SetOpCustomStreamDataField(kOp, "KV_STREAM", "flag", &v), 0);
  int32_t back = 0;
  EXPECT_EQ(qv_GetOpCustomStreamDataField(kOp, "KV_STREAM", "Flag", &back), 0);
  EXPECT_EQ(back, v);
  char entry[8] = {};
  ASSERT_EQ(qv_GetOpCustomDataEx(kOp, "KV_STREAM", entry), 0);
  EXPECT_EQ(std::memcmp(entry + 4, &v, 4), 0);
  // kPlain exists but has no such entry, hence -2 and not the -1 of a missing operation.
  EXPECT_EQ(qv_GetOpCustomStreamDataField(kPlain, "KV_STREAM", "Flag", &back), -2);

  ASSERT_EQ(qv_SetProcessCustomDataEx(kProc, "KV_STREAM", 8, std::string(8, '\0').data()), 0);
  ASSERT_EQ(qv_SetProcessCustomStreamDataField(kProc, "KV_STREAM", "Flag", &v), 0);
  back = 0;
  EXPECT_EQ(qv_GetProcessCustomStreamDataField(kProc, "KV_STREAM", "Flag", &back), 0);
  EXPECT_EQ(back, v);
}

TEST_F(CustomDataApi, ProcessBlockAndStore) {
  int32_t size = -1;
  ASSERT_EQ(qv_SetProcessCustomData(kProc, 3, "pqr"), 0);
  EXPECT_EQ(qv_GetProcessCustomDataSize(kProc, &size), 0);
  EXPECT_EQ(size, 3);
  char got[3] = {};
  EXPECT_EQ(qv_GetProcessCustomData(kProc, got), 0);
  EXPECT_EQ(std::string(got, 3), "pqr");
  ASSERT_EQ(qv_SetProcessCustomDataEx(kProc, "A", 3, "xyz"), 0);
  EXPECT_EQ(qv_GetProcessCustomDataSizeEx(kProc, nullptr, &size), 0);
  // The same 50 bytes as an operation's store with this entry; the 3 bytes of the plain block are
  // not counted in it.
  EXPECT_EQ(size, 50);
  EXPECT_EQ(qv_GetProcessCustomDataSizeEx(kProc, "A", &size), 0);
  EXPECT_EQ(size, 3);
  char name[256] = "junk";
  EXPECT_EQ(qv_GetProcessCustomName(kProc, name), 0);
  EXPECT_STREQ(name, "");
}

// A name that is too long is shortened, not refused: 255 characters and the closing zero exactly
// fill the caller's 256 bytes.
TEST_F(CustomDataApi, CustomNamesAreCutAt255Characters) {
  const std::string longName(300, 'q');
  ASSERT_EQ(qv_SetOpCustomName(kOp, longName.c_str()), 0);
  char name[256] = {};
  EXPECT_EQ(qv_GetOpCustomName(kOp, name), 0);
  EXPECT_EQ(std::string(name), std::string(255, 'q'));
}

TEST_F(CustomDataApi, PartBlocksAndTheCodePage) {
  int32_t size = -1;
  EXPECT_EQ(qv_GetPartCustomDataSize("KV_BLOCK", &size), 0);
  EXPECT_EQ(size, 0);
  ASSERT_EQ(qv_SetPartCustomData("KV_BLOCK", 6, "abcdef"), 0);
  EXPECT_EQ(qv_GetPartCustomDataSize("KV_BLOCK", &size), 0);
  EXPECT_EQ(size, 6);
  char got[6] = {};
  EXPECT_EQ(qv_GetPartCustomData("KV_BLOCK", got), 0);
  EXPECT_EQ(std::string(got, 6), "abcdef");

  // The 8-bit operation texts take their code page from the part's block.
  EXPECT_EQ(GetPartCodePage(), 0u);
  const int32_t cp = 1251;
  // The block holds the code page as a 4-byte integer. Without the block the code page reads as 0.
  ASSERT_EQ(qv_SetPartCustomData("QV_CODEPAGE", 4, &cp), 0);
  EXPECT_EQ(GetPartCodePage(), 1251u);

  // The block still exists, but a closed part refuses all three calls, and the size is set to 0
  // rather than left at 5.
  rPart.open = 0;
  size = 5;
  EXPECT_EQ(qv_GetPartCustomDataSize("KV_BLOCK", &size), -1);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(qv_GetPartCustomData("KV_BLOCK", got), -1);
  EXPECT_EQ(qv_SetPartCustomData("KV_BLOCK", 1, "z"), -1);
}

}  // namespace
