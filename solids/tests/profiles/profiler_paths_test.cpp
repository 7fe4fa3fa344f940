// The profiler's path list: sequence numbers, selection order, stable references across a
// recomputation, and the selection block, whose bytes are read here by their offsets.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "document/opcreate/proc_geo_sources.h"
#include "document/opcreate/profiler_queries.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_tables.h"
#include "platform/resources.h"
#include "services/res_access.h"
#include "solids/profiles/profiler_paths.h"
#include "solids/tests/profiles/tagged_line.h"

namespace {

// Tests flip this while they run. The active hook installed in SetUp reads it at each call, so a
// change takes effect at once without installing the hooks again.
bool g_active = true;
// Face ids of modeller tags: tag t names face 1000 + t.
uint64_t FaceOf(int32_t tag) { return 1000u + uint64_t(tag); }

using proftest::TaggedLine;

// Copies the bytes out instead of casting a pointer, because the fields are packed: the depth is a
// double at offset 6, which is not aligned for one. Nothing checks the range, so off plus the size
// of T must lie inside the block; the tests assert the block's size before they read.
template <typename T>
T At(const std::vector<uint8_t>& b, size_t off) {
  T v;
  std::memcpy(&v, b.data() + off, sizeof v);
  return v;
}

// Gives each test an empty path list, a fresh resource file in its own temporary directory, and
// hooks that answer from g_active and FaceOf. What SetUp changes is process-wide, so TearDown has
// to undo it or the next test would start from this one's state.
class ProfilerPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::path(::testing::TempDir()) / "kvppXXXXXX").string();
    // mkdtemp writes the final name over the X's in the string's own buffer, so dir_ can be taken
    // from tmpl only after this call.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    ResetPathTables();
    const std::string file = dir_ + "/part.rsc";
    createresfile(file.c_str());
    doc_ = openresfile(file.c_str());
    ASSERT_GT(doc_, 0);
    // Set before the path tables are loaded. TearDown puts it back to -1 after closing the files,
    // so that no later test meets the number of a closed file.
    refnums.docRefNum = doc_;
    ASSERT_EQ(LoadPathTables(), noErr);
    g_active = true;
    ProfilerPathHooks h;
    h.active = [] { return g_active; };
    h.faceIdOfTag = FaceOf;
    SetProfilerPathHooks(h);
    InstallProfilerPathHooks();
    // Also restarts the sequence counter, which the tests with literal sequence numbers depend on.
    ClearProfilerPaths();
  }
  void TearDown() override {
    ClearProfilerPaths();
    SetProfilerPathHooks(ProfilerPathHooks{});
    SetProcGeoSourceHooks(ProcGeoSourceHooks{});
    SetProfilerQueryHooks(ProfilerQueryHooks{});
    ResetPathTables();
    zmk_close_all_resfiles();
    refnums.docRefNum = -1;
    // The error_code form of remove_all reports a failure without throwing, so a leftover
    // directory cannot break the teardown.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  // A closed square of side 1 at x0 whose edges were cut from faces tag, tag + 1, ...
  static CPath Square(double x0, int32_t tag) {
    CPath p;
    // A fatal ASSERT cannot be used here, since it returns without a value and this function
    // returns a CPath.
    EXPECT_TRUE(p.open(2, -1));
    const TPt3d c[4] = {{x0, 0, 0}, {x0 + 1, 0, 0}, {x0 + 1, 1, 0}, {x0, 1, 0}};
    // The modulo closes the square: edge 3 runs from corner 3 back to corner 0. With tag 10 the
    // edges carry tags 10 to 13, so their faces are 1010 to 1013.
    for (int k = 0; k < 4; ++k) p.append(TaggedLine(c[k], c[(k + 1) % 4], tag + k));
    return p;
  }
  std::string dir_;
  int16_t doc_ = 0;
};

// Adding and selecting draw on one counter. The two paths take 2 and 3, selecting the second moves
// it to 4, and selecting it again leaves 4, so a repeated selection does not change the order.
TEST_F(ProfilerPaths, SequenceNumbersStartAfterTheClearedCounterAndRepeatsGiveNone) {
  AddProfilerPath(1, Square(0, 10), 1);
  AddProfilerPath(1, Square(2, 20), 0);
  ASSERT_EQ(ProfilerPathCount(), 2);
  EXPECT_EQ(GetProfilerPath(0).sequence, 2u);
  EXPECT_EQ(GetProfilerPath(1).sequence, 3u);
  EXPECT_TRUE(IsProfilerPathOuter(0));
  EXPECT_FALSE(IsProfilerPathOuter(1));

  SetProfilerPathSelected(1, true);
  const uint32_t s = GetProfilerPath(1).sequence;
  EXPECT_EQ(s, 4u);
  SetProfilerPathSelected(1, true);
  EXPECT_EQ(GetProfilerPath(1).sequence, s);
  EXPECT_TRUE(AnyProfilerPathSelected());

  ClearProfilerPaths();
  AddProfilerPath(3, Square(0, 10), 0);
  EXPECT_EQ(GetProfilerPath(0).sequence, 2u);
}

TEST_F(ProfilerPaths, AnInactiveProfilerAddsNothingAndAnswersEmpty) {
  AddProfilerPath(1, Square(0, 10), 1);
  SetProfilerPathSelected(0, true);
  g_active = false;
  AddProfilerPath(1, Square(2, 20), 1);
  EXPECT_EQ(ProfilerPathCount(), 0);
  EXPECT_FALSE(AnyProfilerPathSelected());
  EXPECT_FALSE(IsProfilerPathSelected(0));
  SetProfilerPathSelected(0, false);  // ignored while off
  // The list was hidden while off, not emptied. A count of 1 shows that the first path survived
  // and that the one added while off was dropped.
  g_active = true;
  EXPECT_EQ(ProfilerPathCount(), 1);
  EXPECT_TRUE(IsProfilerPathSelected(0));
}

TEST_F(ProfilerPaths, BadIndexesGiveTheNeutralAnswers) {
  AddProfilerPath(7, Square(0, 10), 0);
  ProfilerRef r;
  struct Case { int32_t path, feature; bool ok; };
  // The only case that succeeds stands last, because the checks after the loop read the reference
  // it left in r: feature 3 of a square tagged from 10, hence face tag 13.
  for (const Case& c : {Case{-1, 0, false}, Case{1, 0, false}, Case{0, -1, false}, Case{0, 4, false},
                        Case{0, 3, true}}) {
    SCOPED_TRACE(testing::Message() << c.path << "/" << c.feature);
    EXPECT_EQ(GetProfilerFeatureRef(c.path, c.feature, &r), c.ok);
  }
  EXPECT_EQ(r.index, 3);
  EXPECT_EQ(r.solid, 7);
  EXPECT_EQ(r.face, FaceOf(13));
  EXPECT_EQ(ProfilerPathSolid(1), 0);
  EXPECT_EQ(ProfilerPathSolid(-1), 0);
  EXPECT_EQ(ProfilerPathFeatureCount(0), 4);
  EXPECT_EQ(ProfilerPathFeatureCount(1), 0);
  EXPECT_FALSE(GetProfilerPathRef(1, &r));
  // A reference of another solid finds nothing; a stale feature index is found by its face.
  EXPECT_EQ(FindProfilerFeature(0, ProfilerRef{2, 8, FaceOf(12)}), -1);
  // Feature 0 carries face tag 10, not 12, so the stored index is given up and the search by face
  // finds feature 2.
  EXPECT_EQ(FindProfilerFeature(0, ProfilerRef{0, 7, FaceOf(12)}), 2);
  EXPECT_EQ(FindProfilerFeature(0, ProfilerRef{1, 7, FaceOf(11)}), 1);
  EXPECT_EQ(FindProfilerFeature(0, ProfilerRef{1, 7, FaceOf(99)}), -1);
}

TEST_F(ProfilerPaths, ProcessGeometryReadsThePathsThroughTheDocumentCalls) {
  AddProfilerPath(5, Square(3, 70), 1);
  CPath out;
  ASSERT_TRUE(out.open(2, -1));
  ASSERT_TRUE(GetProfilerPath(0, out));
  ASSERT_EQ(out.count(), 4);
  CFeature f;
  ASSERT_TRUE(out.get(2, f));
  // Features count from 0, so feature 2 starts at the third corner, (x0 + 1, 1), which is (4, 1)
  // for x0 = 3.
  EXPECT_EQ(f.start().x, 4.0);
  EXPECT_EQ(f.start().y, 1.0);
  int32_t value = 0;
  int64_t entity = 0;
  ASSERT_TRUE(GetProfilerPathRef(0, &value, &entity));
  EXPECT_EQ(value, 5);
  // The entity given for a path is the face of its first feature.
  EXPECT_EQ(uint64_t(entity), FaceOf(70));
  EXPECT_FALSE(GetProfilerPath(1, out));
  g_active = false;
  EXPECT_FALSE(GetProfilerPath(0, out));
  EXPECT_FALSE(GetProfilerPathRef(0, &value, &entity));
  out.close();
}

TEST_F(ProfilerPaths, TheBlockListsSelectionOrderAndReadsBackAfterARecomputation) {
  // Paths 0..3: solid 1 faces 10.., solid 1 faces 20.., solid 2 faces 30.., solid 2 faces 40..
  AddProfilerPath(1, Square(0, 10), 1);
  AddProfilerPath(1, Square(2, 20), 1);
  AddProfilerPath(2, Square(4, 30), 1);
  AddProfilerPath(2, Square(6, 40), 1);
  for (int32_t i : {3, 1, 2}) SetProfilerPathSelected(i, true);
  // The header takes 18 bytes (state 4, cs 2, depth 8, count 4) and each selected path 20, so
  // three paths give 18 + 3 * 20 = 78.
  EXPECT_EQ(ProfilerSelectionSize(), 78u);

  ProfilerSelectionHeader h;
  h.state = 0x0201;  // kind 1, mode 2
  h.cs = 5;
  h.depth = -2.5;
  const std::vector<uint8_t> b = EncodeProfilerSelection(h);
  ASSERT_EQ(b.size(), 78u);
  EXPECT_EQ(At<uint32_t>(b, 0), 0x0201u);
  EXPECT_EQ(At<int16_t>(b, 4), 5);
  EXPECT_EQ(At<double>(b, 6), -2.5);
  EXPECT_EQ(At<int32_t>(b, 14), 3);
  const int32_t want_index[3] = {3, 1, 2}, want_solid[3] = {2, 1, 2};
  const uint64_t want_face[3] = {FaceOf(40), FaceOf(20), FaceOf(30)};
  // An entry holds a leading 1, the path's index, its solid and the face of its first feature, at
  // 0, 4, 8 and 12 from the entry's start. Entries follow the order of selection, while the
  // indexes are still those of the list.
  for (size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(At<int32_t>(b, 18 + 20 * k), 1);
    EXPECT_EQ(At<int32_t>(b, 22 + 20 * k), want_index[k]);
    EXPECT_EQ(At<int32_t>(b, 26 + 20 * k), want_solid[k]);
    EXPECT_EQ(At<uint64_t>(b, 30 + 20 * k), want_face[k]);
  }

  // The recomputation gives the same curves in another order, with a fifth path.
  ClearProfilerPaths();
  AddProfilerPath(2, Square(6, 40), 1);  // was 3
  AddProfilerPath(1, Square(8, 50), 1);
  AddProfilerPath(2, Square(4, 30), 1);  // was 2
  AddProfilerPath(1, Square(0, 10), 1);  // was 0
  AddProfilerPath(1, Square(2, 20), 1);  // was 1
  ProfilerSelectionHeader rh;
  std::vector<ProfilerRef> refs;
  ASSERT_TRUE(DecodeProfilerSelection(b.data(), b.size(), &rh, &refs));
  EXPECT_EQ(rh.cs, 5);
  EXPECT_EQ(rh.depth, -2.5);
  EXPECT_EQ(ProfilerStateWord(), 0x0201u);
  // Stored index 3 now names a path of solid 1, so face tag 40 is searched for and found at 0.
  // Index 1 has the right solid but not face tag 20, which is found at 4. Index 2 still fits.
  ApplyProfilerSelection(refs);

  // The list is in sequence order: the three selected paths first, in selection order.
  ASSERT_EQ(ProfilerPathCount(), 5);
  const int32_t want_first_face[5] = {40, 20, 30, 50, 10};
  const bool want_selected[5] = {true, true, true, false, false};
  for (int32_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    ProfilerRef r;
    ASSERT_TRUE(GetProfilerPathRef(i, &r));
    EXPECT_EQ(r.face, FaceOf(want_first_face[i]));
    EXPECT_EQ(IsProfilerPathSelected(i), want_selected[i]);
    if (i > 0) EXPECT_LT(GetProfilerPath(i - 1).sequence, GetProfilerPath(i).sequence);
  }
}

TEST_F(ProfilerPaths, AStaleIndexIsMatchedToTheFirstPathOfTheRightSolidWithTheFace) {
  AddProfilerPath(1, Square(0, 10), 0);  // 0: solid 1
  AddProfilerPath(2, Square(2, 10), 0);  // 1: solid 2, same faces' tags as a different solid
  AddProfilerPath(3, Square(4, 60), 0);  // 2
  AddProfilerPath(2, Square(6, 11), 0);  // 3: solid 2, carries face 12 too
  struct Case { ProfilerRef ref; int32_t want; };
  // The stored index wins when its path has the right solid and carries the face; otherwise the
  // list is searched from the start. Paths 1 and 3 are both of solid 2 with face tag 12, so index
  // 3 stays 3, while the unusable index 0 leads to 1.
  for (const Case& c : {Case{{0, 2, FaceOf(12)}, 1},     // index 0 is of solid 1
                        Case{{3, 2, FaceOf(12)}, 3},     // stored index still right
                        Case{{2, 2, FaceOf(14)}, 3},     // only path 3 carries face 14
                        Case{{9, 1, FaceOf(10)}, 0},     // index beyond the list
                        Case{{1, 2, FaceOf(99)}, -1}}) {  // no path carries it
    SCOPED_TRACE(c.ref.index);
    EXPECT_EQ(MatchProfilerPathRef(c.ref), c.want);
  }
}

TEST_F(ProfilerPaths, ABlockCutAtAnyFieldIsNoBlockAndChangesNothing) {
  AddProfilerPath(1, Square(0, 10), 0);
  AddProfilerPath(2, Square(2, 20), 0);
  SetProfilerPathSelected(0, true);
  SetProfilerPathSelected(1, true);
  const std::vector<uint8_t> b = EncodeProfilerSelection(ProfilerSelectionHeader{0x0102, 3, 1.0});
  ASSERT_EQ(b.size(), 58u);
  // Tries each length from 0 to 57, so cuts inside a field are covered as well as cuts between
  // fields. The 77s and the one-element list are markers that show a refused block leaves the
  // outputs untouched.
  for (size_t len = 0; len < b.size(); ++len) {
    SCOPED_TRACE(len);
    ProfilerSelectionHeader h{77, 77, 77.0};
    std::vector<ProfilerRef> refs(1);
    EXPECT_FALSE(DecodeProfilerSelection(b.data(), len, &h, &refs));
    EXPECT_EQ(h.state, 77u);
    EXPECT_EQ(refs.size(), 1u);
    std::vector<uint8_t> copy(b.begin(), b.begin() + std::ptrdiff_t(len));
    EXPECT_FALSE(OffsetProfilerSelectionDepth(copy.data(), len, 1.0));
    EXPECT_TRUE(ListProfilerSelectionSolids(copy.data(), len).empty());
  }
  // A negative count is no block either.
  std::vector<uint8_t> neg = b;
  const int32_t minus = -1;
  // The count sits at offset 14, after state, cs and depth.
  std::memcpy(neg.data() + 14, &minus, 4);
  EXPECT_FALSE(DecodeProfilerSelection(neg.data(), neg.size(), nullptr, nullptr));
  // Both outputs may be null, which makes the call a plain validity check.
  EXPECT_TRUE(DecodeProfilerSelection(b.data(), b.size(), nullptr, nullptr));
}

TEST_F(ProfilerPaths, StoredBlocksAreEditedInPlace) {
  AddProfilerPath(4, Square(0, 10), 0);
  AddProfilerPath(2, Square(2, 20), 0);
  AddProfilerPath(4, Square(4, 30), 0);
  for (int32_t i : {0, 1, 2}) SetProfilerPathSelected(i, true);
  std::vector<uint8_t> b = EncodeProfilerSelection(ProfilerSelectionHeader{0x0101, 1, 2.0});
  // Three entries of solids 4, 2, 4 list as 4, 2: a solid appears once, at its first place.
  EXPECT_EQ(ListProfilerSelectionSolids(b.data(), b.size()), (std::vector<int32_t>{4, 2}));
  ASSERT_TRUE(OffsetProfilerSelectionDepth(b.data(), b.size(), 0.5));
  EXPECT_EQ(At<double>(b, 6), 2.5);
  ASSERT_TRUE(ReplaceProfilerSelectionSolid(b.data(), b.size(), 4, 9));
  EXPECT_EQ(ListProfilerSelectionSolids(b.data(), b.size()), (std::vector<int32_t>{9, 2}));
  // The solid of entry k is at 26 + 20 * k. Both entries of solid 4 change and the one of solid 2
  // between them stays.
  EXPECT_EQ(At<int32_t>(b, 26), 9);
  EXPECT_EQ(At<int32_t>(b, 46), 2);
  EXPECT_EQ(At<int32_t>(b, 66), 9);
}

}  // namespace

namespace {

TEST_F(ProfilerPaths, AProfileIsThereWhileTheProfilerIsOnAndAPathHasFeaturesSelectedOrNot) {
  EXPECT_FALSE(ProfilerHasProfile());  // no entries
  // Adding a path without features is not enough for a profile; a path that has features is
  // needed.
  AddProfilerPath(1, CPath(), 1);      // an entry that yields nothing
  EXPECT_FALSE(ProfilerHasProfile());
  AddProfilerPath(1, Square(0, 10), 1);
  EXPECT_TRUE(ProfilerHasProfile());
  EXPECT_FALSE(AnyProfilerPathSelected());  // the neighbouring question answers otherwise
  g_active = false;
  EXPECT_FALSE(ProfilerHasProfile());
}

}  // namespace
