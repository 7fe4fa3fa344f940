// A tool's profile cell and lathe shape travel in a tool file under types of their own, come
// back into another part, and let an incoming form tool or outline-holder tool be matched to
// the part's tool of the same outline.
#include "tools/part/tool_path_copies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "geometry/le_codec.h"
#include "geometry/plane_geom.h"
#include "pathdata/store/path_tables.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "tools/part/tool_attributes.h"
#include "tools/part/tool_list.h"
#include "tools/part/tool_list_files.h"
#include "tools/part/tool_matching.h"
#include "tools/part/tool_table.h"
#include "tools/tests/tool_test_support.h"

namespace {

using namespace tooltest;
using readtest::Arc;
using readtest::Line;

// A half section: two lines and a quarter arc.
std::vector<CFeature> Outline(double dx = 0) {
  // The second line ends where the quarter arc starts: centre (dx + 0.25, 0.25) and radius 0.25 at
  // 90 degrees give (dx + 0.25, 0.5). dx slides the whole figure along X, so outlines stored with
  // different dx have the same shape but compare as different records, which lets the tests tell
  // whose path came back.
  return {Line({dx, 0, 0}, {dx, 0.5, 0}), Line({dx, 0.5, 0}, {dx + 0.25, 0.5, 0}),
          Arc({dx + 0.25, 0.25, 0}, 0.25, 90, 0, 0)};
}

// The ASSERT macros return from this helper alone. After a failure here the calling test runs on,
// and its later checks see a missing or partial path.
void StoreAt(int16_t kind, int16_t index, const std::vector<CFeature>& elements) {
  CPath p;
  ASSERT_TRUE(p.open_ex(kind, index, false, 1, 0));
  for (const CFeature& f : elements) p.append(f);
  ASSERT_TRUE(p.close());
}

// Tool paths are kept under the tool's cell index, not its number, so the tool has to be placed
// first. A tool without a cell gives a negative index and stops here.
void Store(int16_t kind, int32_t tool, const std::vector<CFeature>& elements) {
  const int32_t cell = GetToolCellIndex(tool);
  ASSERT_GE(cell, 0);
  StoreAt(kind, int16_t(cell), elements);
}

// An index below 0, a path that does not exist and a path that will not open all give an empty
// vector, so callers check the size before they index into the result.
std::vector<CFeature> Stored(int16_t kind, int32_t index) {
  std::vector<CFeature> out;
  if (index < 0 || !StoredPathExists(kind, int16_t(index))) return out;
  CPath p;
  if (!p.open_ex(kind, int16_t(index), false, 0, 0)) return out;
  CFeature f;
  // An element that cannot be read is left out rather than reported. It shows up as a shorter
  // vector, which the size checks of the callers catch.
  for (int32_t i = 0; i < p.count(); ++i)
    if (p.get(i, f)) out.push_back(f);
  p.close();
  return out;
}

// Elements equal to the last bit in the fields an outline has.
void ExpectSameRecords(const std::vector<CFeature>& a, const std::vector<CFeature>& b) {
  // Has to be fatal: the loop below indexes b with a's indices, so a shorter b would be read past
  // its end.
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    const int32_t at = a[i].type, bt = b[i].type;  // packed fields: by value
    EXPECT_EQ(at, bt) << i;
    const TPt3d as = a[i].start(), bs = b[i].start(), ae = a[i].end(), be = b[i].end();
    // Coordinates are compared with == and no tolerance, because a copy is expected to carry the
    // doubles unchanged. The tolerant comparison belongs to SameProfileInFile and SameShapeInFile
    // and is tested apart.
    EXPECT_TRUE(as.x == bs.x && as.y == bs.y && as.z == bs.z) << i;
    EXPECT_TRUE(ae.x == be.x && ae.y == be.y && ae.z == be.z) << i;
    if (a[i].type == kFeatCircle) {
      const trCircleGeo ga = FeatureCircleGeo(a[i]), gb = FeatureCircleGeo(b[i]);
      const double ar = ga.radius, br = gb.radius;
      const int32_t ad = ga.direction, bd = gb.direction;
      EXPECT_EQ(ar, br);
      EXPECT_EQ(ad, bd);
      EXPECT_TRUE(ga.centre.x == gb.centre.x && ga.centre.y == gb.centre.y) << i;
    }
  }
}

// Adds a second resource file, file_, to the part's own document doc_. The tests write copies into
// file_ and read them back from it, while the part's paths and tools stay with doc_.
class ToolPathCopies : public ToolPartTest {
 protected:
  void SetUp() override {
    ToolPartTest::SetUp();
    const std::string path = dir_ + "/tools.tlst";
    createresfile(path.c_str());
    file_ = openresfile(path.c_str());
    ASSERT_GT(file_, 0);
    // Makes the part's document current again after the tool file was opened. PutCopy and Types
    // also put back the file they found current, so the tests can rely on doc_ throughout.
    UseResFile(doc_);
  }
  void TearDown() override {
    // TearDown also runs when SetUp failed, and file_ may then still be -1 or hold an error
    // result. The file is closed before the base class takes down its environment.
    if (file_ > 0) CloseResFile(file_);
    ToolPartTest::TearDown();
  }
  // A copy in the file written by hand: a count block and a record block, either left out
  // when empty.
  void PutCopy(int32_t k, const std::vector<uint8_t>& count, const std::vector<uint8_t>& records) {
    // addresource adds to the current resource file, so file_ is made current for the writes and
    // the earlier one is put back afterwards.
    const int16_t saved = CurResFile();
    UseResFile(file_);
    // Resource 0 of the type holds the element count and resource 1 the records. k is the tool
    // number for a profile and the tool number plus 1000 for a lathe shape.
    for (int16_t id : {int16_t(0), int16_t(1)}) {
      const std::vector<uint8_t>& bytes = id == 0 ? count : records;
      if (bytes.empty()) continue;
      Handle h = NewHandle(Size(bytes.size()));
      std::memcpy(*h, bytes.data(), bytes.size());
      addresource(h, PathTypeCode(k), id, "");
    }
    UseResFile(saved);
  }
  static std::vector<uint8_t> Count(int32_t n) {
    std::vector<uint8_t> b(4);
    lecodec::PutI32(b.data(), n);
    return b;
  }
  static std::vector<uint8_t> Records(const std::vector<CFeature>& elements) {
    // Records lie back to back at a fixed size, so element i starts at i * kFeatureRecordSize.
    // Custom data of an element is not in here; it sits in a resource block of its own.
    std::vector<uint8_t> b(elements.size() * kFeatureRecordSize);
    for (size_t i = 0; i < elements.size(); ++i) EncodeFeature(elements[i], b.data() + i * kFeatureRecordSize);
    return b;
  }
  // Count1Resources looks at the current file alone, so the file asked about is made current
  // first. A plain copy counts as 2, its count block and its record block.
  int16_t Types(int16_t file, ResType type) {
    const int16_t saved = CurResFile();
    UseResFile(file);
    const int16_t n = Count1Resources(type);
    UseResFile(saved);
    return n;
  }
  int16_t file_ = -1;
};

TEST_F(ToolPathCopies, APartWrittenAsAToolFileKeepsEveryStoredPathOfItsOwn) {
  // Paths of the part whose serials are tool numbers: the copies of those tools' paths must not
  // land on them (a tools-only write adds the copies to the part's own resources).
  for (int16_t i = 0; i < 4; ++i) StoreAt(0, i, {Line({0, 0, 0}, {double(i + 1), 0, 0})});
  int32_t n = -1;
  // Looks through the four paths for a serial of at least 1, because 0 cannot serve as a tool
  // number. The tool placed below takes that serial as its number, which makes the path's resource
  // type and the type of the tool's copy coincide.
  for (int16_t i = 0; i < 4 && n < 1; ++i) n = PathSerialFromCode(GetPathResID(0, i, false));
  ASSERT_GE(n, 1);
  Place<TestMillForm>(n);
  Store(kToolShapePathKind, n, Outline());
  // The lathe shape is shifted by 1 against the profile, so a mix-up of the two kinds would fail
  // the comparisons at the end.
  Store(kLatheToolShapePathKind, n, Outline(1));

  ASSERT_TRUE(WriteToolsToFile(doc_, false));
  EXPECT_EQ(Types(doc_, PathTypeCode(n)), 2);
  EXPECT_EQ(Types(doc_, PathTypeCode(n + 1000)), 2);
  // Takes the copies out of the document again. The counts drop from 2 to 0 for both types, while
  // the part's own paths have to survive, as the reload below shows.
  RestoreToolFileRecords(doc_);
  EXPECT_EQ(Types(doc_, PathTypeCode(n)), 0);
  EXPECT_EQ(Types(doc_, PathTypeCode(n + 1000)), 0);

  // Without the reset the paths would come from the tables in memory, and damage to the stored
  // resources would go unnoticed.
  ResetPathTables();  // read back from the document's resources
  ASSERT_EQ(LoadPathTables(), noErr);
  for (int16_t i = 0; i < 4; ++i) {
    const std::vector<CFeature> got = Stored(0, i);
    ASSERT_EQ(got.size(), 1u) << i;
    EXPECT_EQ(got[0].end().x, double(i + 1)) << i;
  }
  ExpectSameRecords(Stored(kToolShapePathKind, GetToolCellIndex(n)), Outline());
  ExpectSameRecords(Stored(kLatheToolShapePathKind, GetToolCellIndex(n)), Outline(1));
}

TEST_F(ToolPathCopies, TheChosenToolsPathsComeBackAsAnotherToolsPaths) {
  Place<TestMillForm>(3);
  Place<TestMillForm>(7);
  Place<LatheForm>(9);
  Store(kToolShapePathKind, 3, Outline());
  Store(kLatheToolShapePathKind, 3, Outline(2));
  Store(kToolShapePathKind, 7, Outline(5));
  SetToolSelected(3, true);
  SetToolSelected(9, true);  // a tool without paths writes no copies
  PutCopy(7, Count(1), Records({Line({0, 0, 0}, {1, 1, 0})}));  // left by an earlier write
  ASSERT_TRUE(WriteToolsToFile(file_, true));
  EXPECT_EQ(Types(file_, PathTypeCode(3)), 2);
  EXPECT_EQ(Types(file_, PathTypeCode(1003)), 2);
  // Tool 7 has a profile but is not selected. Its new copy is not written, and the copy put there
  // by hand before the write is gone too.
  EXPECT_EQ(Types(file_, PathTypeCode(7)), 0);
  EXPECT_EQ(Types(file_, PathTypeCode(9)), 0);
  EXPECT_EQ(Types(file_, PathTypeCode(1009)), 0);

  // Into a tool of another number and cell, whose own paths the copies replace.
  Place<TestMillForm>(20);
  Store(kToolShapePathKind, 20, {Line({0, 0, 0}, {9, 9, 0})});
  // The two tools need different cells. With a shared cell, an import that wrote to the source's
  // cell instead of the target's would pass as well.
  ASSERT_NE(GetToolCellIndex(20), GetToolCellIndex(3));
  EXPECT_TRUE(ImportToolPathCopies(file_, 3, 20));
  ExpectSameRecords(Stored(kToolShapePathKind, GetToolCellIndex(20)), Outline());
  ExpectSameRecords(Stored(kLatheToolShapePathKind, GetToolCellIndex(20)), Outline(2));
  // A source tool without copies leaves the tool's paths as they are.
  Place<TestMillForm>(21);
  Store(kToolShapePathKind, 21, Outline(4));
  // Tool 9 wrote no copies. Their absence counts as success, so the result is true and nothing is
  // replaced.
  EXPECT_TRUE(ImportToolPathCopies(file_, 9, 21));
  ExpectSameRecords(Stored(kToolShapePathKind, GetToolCellIndex(21)), Outline(4));
  EXPECT_TRUE(Stored(kLatheToolShapePathKind, GetToolCellIndex(21)).empty());
}

TEST_F(ToolPathCopies, APartToolsOutlineIsTheFilesWhenEveryElementAgreesWithinTheTolerance) {
  const double tol = xAccuracy;
  ASSERT_GT(tol, 0);
  // Shifts each element by d along X, the arc's centre along with its end points, so the whole
  // figure moves and the arc keeps its radius.
  auto moved = [](double d) {
    std::vector<CFeature> v = Outline();
    for (CFeature& f : v) {
      f.set_start(TPt3d{f.start().x + d, f.start().y, 0});
      f.set_end(TPt3d{f.end().x + d, f.end().y, 0});
      if (f.type == kFeatCircle) SetFeatureCentre(f, TPt3d{FeatureCentre(f).x + d, FeatureCentre(f).y, 0});
    }
    return v;
  };
  std::vector<CFeature> reversed = Outline();
  // Differs from Outline() in the last argument of the arc alone, its direction. Centre, radius
  // and angles are the same, so a comparison of points would not notice it.
  reversed[2] = Arc({0.25, 0.25, 0}, 0.25, 90, 0, 1);
  std::vector<CFeature> shorter = Outline();
  shorter.pop_back();
  // One byte short of three whole records, while the count still says 3.
  std::vector<uint8_t> ragged = Records(Outline());
  ragged.pop_back();
  struct Case {
    const char* what;
    bool partHasPath;
    std::vector<uint8_t> count, records;
    bool same;
  } cases[] = {
      {"the same", true, Count(3), Records(Outline()), true},
      {"moved by less than the tolerance", true, Count(3), Records(moved(tol * 0.5)), true},
      {"moved by more than the tolerance", true, Count(3), Records(moved(tol * 4)), false},
      {"an arc the other way", true, Count(3), Records(reversed), false},
      {"one element fewer", true, Count(2), Records(shorter), false},
      {"a count its records do not have", true, Count(3), Records(shorter), false},
      {"records cut short", true, Count(3), ragged, false},
      {"a count of 0", true, Count(0), {}, false},
      {"no records", true, Count(3), {}, false},
      {"no copy", true, {}, {}, false},
      {"no part path", false, Count(3), Records(Outline()), false},
  };
  // Each run gets a tool number of its own, with the source 500 higher, so no run finds a copy or
  // path left by another. Part 1 reads source 501, and its shape copy would lie at 1501.
  int32_t part = 1;
  for (const Case& c : cases) {
    for (const bool shape : {false, true}) {
      const int16_t kind = shape ? kLatheToolShapePathKind : kToolShapePathKind;
      Place<LatheForm>(part);
      if (c.partHasPath) Store(kind, part, Outline());
      const int32_t src = part + 500;
      PutCopy(shape ? src + 1000 : src, c.count, c.records);
      const bool got = shape ? SameShapeInFile(part, src, file_) : SameProfileInFile(part, src, file_);
      EXPECT_EQ(got, c.same) << c.what << (shape ? " (shape)" : " (profile)");
      // The other kind's copy is not there: never the same.
      EXPECT_FALSE(shape ? SameProfileInFile(part, src, file_) : SameShapeInFile(part, src, file_)) << c.what;
      ++part;
    }
  }
}

TEST_F(ToolPathCopies, AnIncomingFormToolIsThePartsOneOfTheSameProfile) {
  struct Case {
    const char* what;
    bool lathe;
    double shift;  // of the file's profile
    int32_t want;
  } cases[] = {
      {"mill form, same profile", false, 0, 2},
      {"mill form, another profile", false, 0.01, 0},
      {"lathe form, same profile", true, 0, 4},
      {"lathe form, another profile", true, 0.01, 0},
  };
  Place<TestMillForm>(2);
  Place<LatheForm>(4);
  Store(kToolShapePathKind, 2, Outline());
  Store(kToolShapePathKind, 4, Outline());
  int32_t src = 10;
  for (const Case& c : cases) {
    PutCopy(src, Count(3), Records(Outline(c.shift)));
    TestMillForm mill;
    LatheForm lathe;
    const QV_MarskTool* incoming = c.lathe ? static_cast<QV_MarskTool*>(&lathe) : &mill;
    // The result must not depend on the holder check here, so both settings expect the same tool.
    // Tools 2 and 4 hold equal profiles, which means the mill or lathe kind of the incoming tool
    // decides between them.
    for (const bool skipHolderCheck : {true, false}) {
      int32_t level = -1;
      EXPECT_EQ(FindMatchingTool(src, file_, incoming, &level, skipHolderCheck), c.want)
          << c.what << " skip " << skipHolderCheck;
      EXPECT_EQ(level, c.want ? 3 : 0) << c.what;
    }
    ++src;
  }
}

TEST_F(ToolPathCopies, AnOutlineHolderAgreesOnlyWithTheSameShape) {
  Diamond80* part = Place<Diamond80>(2);
  part->SetHolderType(3);
  part->SetCustomHolderType(2);
  Store(kLatheToolShapePathKind, 2, Outline());
  Diamond80 incoming;
  incoming.SetHolderType(3);
  incoming.SetCustomHolderType(2);
  PutCopy(1005, Count(3), Records(Outline()));
  PutCopy(1006, Count(3), Records(Outline(0.01)));
  // MatchHolder works on the level passed in: an equal shape leaves 3 as it is, a shape shifted by
  // 0.01 lowers it to 2. Sources 5 and 6 have their shape copies at 1005 and 1006.
  int32_t level = 3;
  EXPECT_TRUE(MatchHolder(5, file_, &incoming, 2, part, &level));
  EXPECT_EQ(level, 3);
  EXPECT_FALSE(MatchHolder(6, file_, &incoming, 2, part, &level));
  EXPECT_EQ(level, 2);
}

TEST_F(ToolPathCopies, AnElementsOwnDataTravelsWithTheCopyAndCountsInTheComparison) {
  std::vector<CFeature> outline = Outline();
  CFeature spline;
  spline.set_type(kFeatSpline);
  spline.set_start(TPt3d{0.5, 0.25, 0});
  spline.set_end(TPt3d{0.5, 0, 0});
  std::vector<uint8_t> data(40);
  // The values run 1, 4, 7 up to 118 without a repeat, so a shifted or truncated copy cannot look
  // like the original.
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(3 * i + 1);
  spline.alloc_custom(int32_t(data.size()), data.data());
  outline.push_back(spline);
  Place<TestMillForm>(3);
  Store(kToolShapePathKind, 3, outline);
  ASSERT_TRUE(WriteToolsToFile(file_, false));
  // Three resources instead of two: the count, the records and one block for the spline's custom
  // data.
  EXPECT_EQ(Types(file_, PathTypeCode(3)), 3);

  Place<TestMillForm>(8);
  ASSERT_TRUE(ImportToolPathCopies(file_, 3, 8));
  const std::vector<CFeature> got = Stored(kToolShapePathKind, GetToolCellIndex(8));
  ASSERT_EQ(got.size(), 4u);
  ASSERT_EQ(got[3].custom_length(), int32_t(data.size()));
  EXPECT_EQ(std::vector<uint8_t>(got[3].custom(), got[3].custom() + data.size()), data);
  EXPECT_TRUE(SameProfileInFile(8, 3, file_));

  // Other data, or data cut short or overlong: not the same, and nothing read past the block.
  std::vector<uint8_t> other(4 + data.size()), shorter, longer;
  lecodec::PutI32(other.data(), int32_t(data.size()));
  std::copy(data.begin(), data.end(), other.begin() + 4);
  shorter.assign(other.begin(), other.end() - 1);
  longer = other;
  longer.push_back(0);
  // Byte 10 of the block is byte 6 of the data, past the 4-byte length. The block stays well
  // formed and differs in content alone.
  other[10] ^= 1;
  int32_t src = 600;
  for (const std::vector<uint8_t>* block : {&other, &shorter, &longer}) {
    PutCopy(src, Count(4), Records(outline));
    const int16_t saved = CurResFile();
    UseResFile(file_);
    Handle h = NewHandle(Size(block->size()));
    std::memcpy(*h, block->data(), block->size());
    // Id 2 is the first one after the count and the records, the place where the spline's data is
    // looked for.
    addresource(h, PathTypeCode(src), 2, "");
    UseResFile(saved);
    EXPECT_FALSE(SameProfileInFile(8, src, file_)) << src;
    ++src;
  }
  std::vector<CFeature> read;
  // Source 601 carries the block that is one byte short. The read fails as a whole, and the three
  // plain elements before the spline are not handed out either.
  EXPECT_FALSE(ReadToolPathCopy(file_, 601, read));
  EXPECT_TRUE(read.empty());
  // Without its block the copy's custom element has no data: refused.
  PutCopy(src, Count(4), Records(outline));
  EXPECT_FALSE(ReadToolPathCopy(file_, src, read));
}

}  // namespace
