// Utility tools in the part file ('UTls' records, 'UTxt' text pool) and in undo snapshots.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/memory.h"
#include "services/res_access.h"
#include "tools/tests/utility/utool_test_support.h"

using namespace utooltest;

namespace {

// Checks how utility tools turn into bytes and back, both as resources of the part file and as
// snapshots held in memory. Tools are added through AddOpUTool, written out as 34-byte records
// plus one shared text pool, and then compared as raw bytes or read back into sets. A text record
// holds only an offset and a length into the pool, so records and pool must be made, set and
// swapped together. The helpers build such records by hand, so that damaged ones can be fed to the
// reader.
class UToolStorage : public UToolPartTest {
 protected:
  static std::string Bytes(Handle h) {
    if (!h) return "<null>";
    return std::string(*h, size_t(GetHandleSize(h)));
  }
  static std::string Record(int16_t op, int32_t kind, int32_t origin, int32_t feature, double t,
                            const std::string& value) {
    // A record is packed with no padding: operation at 0, kind at 2, origin at 6, feature at 10,
    // parameter at 14 and a 12-byte value area at 22, which makes 34. A value shorter than 12
    // bytes leaves zeros behind it.
    std::string r(34, '\0');
    std::memcpy(&r[0], &op, 2);
    std::memcpy(&r[2], &kind, 4);
    std::memcpy(&r[6], &origin, 4);
    std::memcpy(&r[10], &feature, 4);
    std::memcpy(&r[14], &t, 8);
    std::memcpy(&r[22], value.data(), std::min<size_t>(12, value.size()));
    return r;
  }
  template <typename T>
  static std::string Le(T v) {
    return std::string(reinterpret_cast<const char*>(&v), sizeof v);
  }
  // The caller owns the new handle, unless it hands it on as the text pool through SetUToolText.
  static Handle ToHandle(const std::string& s) {
    Handle h = NewHandle(Size(s.size()));
    if (!s.empty()) std::memcpy(*h, s.data(), s.size());
    return h;
  }
};

TEST_F(UToolStorage, RecordsCarryEveryKindsValueAtItsOffset) {
  AddOpUTool(2, kUFeedRate, 3, 4, 0.5, 22.5, 0, nullptr);
  AddOpUTool(2, kUSpindleSpeed, 0, 5, 0.25, 1500, 1, nullptr);
  AddOpUTool(2, kUTlOffsetNum, 0, 6, 0.0, 0, -15001, nullptr);
  AddOpUTool(2, kUCRC, 0, 7, 1.0, 0, 2, nullptr);
  AddOpUTool(2, kUDwell, 0, 8, 0.0, 2.5, 1, nullptr);
  AddOpUTool(2, kUProgramStop, 0, 9, 0.0, 0, 1, nullptr);
  AddOpUTool(2, kUTlSubPos, 0, 10, 0.0, 3.25, 0, nullptr);
  AddOpUTool(2, kUAngleMin, 0, 11, 0.0, 0, -45, nullptr);
  Handle records = BuildUToolRecords();
  const std::string b = Bytes(records);
  // The records follow each other without a header, so eight tools take exactly 272 bytes.
  ASSERT_EQ(b.size(), 8u * 34);
  struct Case {
    int n;
    int32_t kind;
    std::string value;
  };
  // The feed rate fills the value area, with a 4-byte mode and an 8-byte value. The spindle speed
  // uses 9 bytes, a double and a one-byte flag, and leaves 3.
  const Case cases[] = {
      {0, kUFeedRate, Le<int32_t>(3) + Le<double>(22.5)},
      {1, kUSpindleSpeed, Le<double>(1500) + std::string(1, '\1')},
      {2, kUTlOffsetNum, Le<int32_t>(-15001)},
      {3, kUCRC, Le<int32_t>(2)},
      {4, kUDwell, Le<double>(2.5) + std::string(1, '\1')},
      {5, kUProgramStop, std::string(1, '\1')},
      {6, kUTlSubPos, Le<double>(3.25)},
      {7, kUAngleMin, Le<int32_t>(-45)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    const std::string r = b.substr(size_t(c.n) * 34, 34);
    EXPECT_EQ(r.substr(0, 2), Le<int16_t>(2));
    EXPECT_EQ(r.substr(2, 4), Le<int32_t>(c.kind));
    // The features were added as 4 to 11 in record order, hence 4 + n. A newly added tool has its
    // feature index as its origin too.
    EXPECT_EQ(r.substr(6, 4), Le<int32_t>(4 + c.n)) << "origin index";
    EXPECT_EQ(r.substr(10, 4), Le<int32_t>(4 + c.n)) << "feature index";
    EXPECT_EQ(r.substr(22, c.value.size()), c.value);
    // The unused tail must be zero, so that equal tools give equal bytes.
    EXPECT_EQ(r.substr(22 + c.value.size()), std::string(12 - c.value.size(), '\0'));
  }
  EXPECT_EQ(b.substr(14, 8), Le<double>(0.5));
  DisposeHandle(records);
}

TEST_F(UToolStorage, TextsGoIntoOnePoolInRecordOrder) {
  // Operation 5 is added before operation 1 on purpose: records come out by operation number, so
  // "ab" leads the pool although it was added last.
  AddOpUTool(5, kUText, 0, 0, 0, 0, 0, "c");
  AddOpUTool(1, kUText, 0, 0, 0, 0, 0, "ab");
  Handle records = BuildUToolRecords();
  EXPECT_EQ(Bytes(CurrentUToolText()), "abc");
  const std::string b = Bytes(records);
  // The value of a text is its offset, then its length: "ab" is (0, 2), and "c" in the second
  // record is (2, 1).
  EXPECT_EQ(b.substr(22, 8), Le<int32_t>(0) + Le<int32_t>(2));
  EXPECT_EQ(b.substr(34 + 22, 8), Le<int32_t>(2) + Le<int32_t>(1));
  DisposeHandle(records);
}

TEST_F(UToolStorage, APartWithoutToolsSavesTwoEmptyResources) {
  SaveUTools(0);
  EXPECT_EQ(PartResBytes("UTls", 0), "");
  EXPECT_EQ(PartResBytes("UTxt", 0), "");
}

TEST_F(UToolStorage, ToolsOfTheFirstAndLastOperationNumbersRoundTrip) {
  AddOpUTool(0, kUText, 0, 2, 0.75, 0, 0, "M00");
  AddOpUTool(16000, kUSpindleSpeed, 0, 9, 1.0, 2400, 1, nullptr);
  AddOpUTool(16000, kUText, 0, 10, 0.0, 0, 0, "last");
  SaveUTools(0);
  UpdateResFile(partRef_);
  // The sets in memory must go first, or the checks below would pass without anything having been
  // loaded.
  DeleteAllUTools();
  EXPECT_EQ(CountAllUTools(), 0);
  LoadUTools(0);
  ASSERT_TRUE(HasOpUTools(0));
  ASSERT_TRUE(HasOpUTools(16000));
  const UtilToolSet* first = GetToolSetByIndex(0);
  // A set made by AddOpUTool starts with kUToolNoWindow; one that was loaded has kUToolWindow.
  EXPECT_EQ(first->window(), kUToolWindow);
  EXPECT_EQ(static_cast<const UText*>(first->At(0))->text, "M00");
  EXPECT_EQ(first->At(0)->parameter(), 0.75);
  const UtilToolSet* last = GetToolSetByIndex(16000);
  ASSERT_EQ(last->CountTools(), 2);
  EXPECT_EQ(static_cast<const USpindleSpeed*>(last->At(0))->speed, 2400);
  EXPECT_EQ(static_cast<const USpindleSpeed*>(last->At(0))->reverse, 1);
  EXPECT_EQ(last->At(0)->op(), 16000);
  EXPECT_EQ(static_cast<const UText*>(last->At(1))->text, "last");
}

TEST_F(UToolStorage, DamagedRecordsAreCutOrSkipped) {
  const std::string text = Le<int32_t>(0);
  // With the six-character pool "abcdef", the first text starts at 2 and asks for 10 characters,
  // so it is cut to the 4 that are left, "cdef". The next two keep their tool but get an empty
  // text. Records with a bad operation or kind give no tool, and the 20 bytes at the end are too
  // few for a record.
  const std::string records =
      Record(1, kUText, 0, 0, 0, Le<int32_t>(2) + Le<int32_t>(10)) +   // runs past the pool
      Record(1, kUText, 0, 1, 0, Le<int32_t>(-3) + Le<int32_t>(2)) +   // negative offset
      Record(1, kUText, 0, 2, 0, Le<int32_t>(9) + Le<int32_t>(2)) +    // starts past the pool
      Record(-4, kUDwell, 0, 3, 0, Le<double>(1)) +                     // no such operation
      Record(16001, kUDwell, 0, 3, 0, Le<double>(1)) +
      Record(1, 12, 0, 4, 0, "") +                                      // unknown kind
      Record(1, kUCRC, 0, 5, 0, Le<int32_t>(1)) + std::string(20, '\x7f');  // a partial record
  // The pool has to be in place before the records are read, because their texts are looked up in
  // it.
  SetUToolText(ToHandle("abcdef"));
  Handle h = ToHandle(records);
  ReadUToolRecords(h);
  DisposeHandle(h);
  ASSERT_TRUE(HasOpUTools(1));
  const UtilToolSet* set = GetToolSetByIndex(1);
  ASSERT_EQ(set->CountTools(), 4);
  EXPECT_EQ(static_cast<const UText*>(set->At(0))->text, "cdef");
  EXPECT_EQ(static_cast<const UText*>(set->At(1))->text, "");
  EXPECT_EQ(static_cast<const UText*>(set->At(2))->text, "");
  EXPECT_EQ(set->At(3)->kind(), kUCRC);
  // The total equals the count of operation 1, so the records for -4 and 16001 left no tool under
  // another operation.
  EXPECT_EQ(CountAllUTools(), 4);
}

TEST_F(UToolStorage, SwappingASnapshotTwiceRestoresTheFirstTools) {
  AddOpUTool(3, kUText, 0, 1, 0.5, 0, 0, "first");
  AddOpUTool(3, kUDwell, 0, 2, 0.0, 4, 1, nullptr);
  Handle records = BuildUToolRecords();
  // BuildUToolRecords also fills the current text pool, so the copy is taken after it. The
  // snapshot needs a pool of its own, since later builds replace the current one.
  Handle pool = CopyUToolText();
  DeleteAllUTools();
  AddOpUTool(8, kUText, 0, 0, 0.0, 0, 0, "second");
  // The swap goes both ways: the snapshot becomes the live tools, and the two handles then hold
  // the tools that were live. The same call therefore serves for undo and redo, and the handles
  // remain the caller's to dispose of.
  SwapUToolSnapshot(records, pool);
  EXPECT_FALSE(HasOpUTools(8));
  ASSERT_TRUE(HasOpUTools(3));
  EXPECT_EQ(static_cast<const UText*>(GetToolSetByIndex(3)->At(0))->text, "first");
  SwapUToolSnapshot(records, pool);
  EXPECT_FALSE(HasOpUTools(3));
  ASSERT_TRUE(HasOpUTools(8));
  EXPECT_EQ(static_cast<const UText*>(GetToolSetByIndex(8)->At(0))->text, "second");
  SwapUToolSnapshot(records, pool);
  ASSERT_EQ(GetToolSetByIndex(3)->CountTools(), 2);
  EXPECT_EQ(static_cast<const UDwell*>(GetToolSetByIndex(3)->At(1))->value, 4);
  DisposeHandle(records);
  DisposeHandle(pool);
}

TEST_F(UToolStorage, SpareCopiesAreRestoredAndRenamed) {
  AddOpUTool(4, kUText, 0, 0, 0.0, 0, 0, "kept");
  SaveUToolsCopy();
  DeleteAllUTools();
  AddOpUTool(4, kUText, 0, 0, 0.0, 0, 0, "edited");
  RestoreUToolsCopy();
  EXPECT_EQ(static_cast<const UText*>(GetToolSetByIndex(4)->At(0))->text, "kept");
  // Restoring exchanges the two: "kept" is live again and the edited tools take over the spare
  // copy under id 1, without a further copy under id 2.
  EXPECT_TRUE(PartHas("UTls", 1));
  EXPECT_FALSE(PartHas("UTls", 2));
  EXPECT_NE(PartResBytes("UTxt", 1).find("edited"), std::string::npos);
  DeleteUToolsCopies();
  EXPECT_FALSE(PartHas("UTls", 1));
  EXPECT_FALSE(PartHas("UTxt", 1));
}

}  // namespace

// A program that quits with a part still open leaves the text pool set; releasing it at exit
// must not reach into the handle zone after the zone is gone.
TEST(UToolTextPool, APoolLeftAtExitIsReleasedCleanly) {
  // The statement runs in a child process, where std::exit runs the destructors of static objects.
  // A crash during them would end the child by a signal instead of with code 0.
  EXPECT_EXIT(
      {
        SetUToolText(NewHandle(16));
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}
