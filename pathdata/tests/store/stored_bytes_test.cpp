// The stored form never changes: each case writes a path the way the writers do (the bench's
// moves through a PathBuffer, runs and jumps appended, merges, custom data, edits, copies, a
// page purge, a shrink) and compares the digest of every byte stored under its code with the
// digest the store has always given for it. A faster writer, reader or commit that changes one
// byte on disk fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "bench/path_moves.h"
#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/path_writer.h"
#include "pathdata/store/stored_path.h"
#include "pathdata/tests/element_fixtures.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "services/res_access.h"
#include "services/run_state.h"

namespace {

CFeature Move(int32_t type, TPt3d s, TPt3d e) {
  CFeature f;
  f.set_type(type);
  f.set_start(s);
  f.set_end(e);
  return f;
}

using elemfix::ArcAbout;

CFeature Control(int32_t code) {
  CFeature f;
  MakeCToolFeature(code, TPt3d{1, 2, 3}, f);
  return f;
}

CFeature Marker(const char* name, const std::string& data) {
  CFeature m;
  MakeMarkerFeature(name, m);
  if (!data.empty()) m.set_marker_data(int32_t(data.size()), data.data());
  return m;
}

CFeature AxisLine(int32_t type, TPt3d s, TPt3d e, TPt3d sa, TPt3d ea) {
  CFeature f = Move(type, s, e);
  PackUnitVec(f.u.std_feat.feat_type.anormline.start_axis, sa);
  PackUnitVec(f.u.std_feat.feat_type.anormline.end_axis, ea);
  return f;
}

// Runs of 1 to 6 lines and rapids, now and then a jump (the next move starts elsewhere) and a
// control record, so that packed records of every length, full records and page ends occur.
// between, when given, is called before every move or record with its number.
void AppendRunsAndJumps(CPath& path, int n, const std::function<void(CPath&, int)>& between = {}) {
  TPt3d p{0, 0, 0};
  int run = 0, runLen = 1;
  int32_t kind = kFeatLine;
  for (int i = 0; path.count() < n; ++i) {
    if (between) between(path, i);
    if (i % 97 == 13) {
      path.append(Control(StrokeStartCT));
      continue;
    }
    if (i % 131 == 7) p.z += 5;
    const TPt3d q{p.x + 1 + i % 3, (i % 2) ? 0.5 * i : -0.25 * i, p.z};
    path.append(Move(kind, p, q));
    p = q;
    if (++run == runLen) {
      run = 0;
      runLen = runLen % 6 + 1;
      kind = kind == kFeatLine ? kFeatRapid : kFeatLine;
    }
  }
}

// Lines and rapids whose starts miss the last end by less than the store's join tolerance (so
// that they still join its run), exactly, and by more (so that they start a record of their own).
void AppendNearJoins(CPath& path, int n) {
  const double tol = 2e-4 * UnitTolerance();
  const double misses[] = {0, 0.5 * tol, 0, -0.75 * tol, 0, 3 * tol, 0.999 * tol, 0};
  TPt3d p{0, 0, 0};
  for (int i = 0; path.count() < n; ++i) {
    const double miss = misses[i % 8];
    const TPt3d s{p.x + miss, p.y - 0.5 * miss, p.z + (i % 3 == 0 ? miss : 0)};
    const TPt3d e{s.x + 1, (i % 2) ? 0.0 : 1.0, s.z};
    path.append(Move(i % 11 == 10 ? kFeatRapid : kFeatLine, s, e));
    p = e;
  }
}

void WriteBenchMoves(CPath& path, int64_t moves) {
  PathBuffer buffer(&path, PathBufParams());
  CFeature f;
  f.init_attributes();
  TPt3d p{0, 0, 0};
  for (int64_t i = 0; i < moves; ++i) {
    bench::MakePathMove(i, p, f);
    buffer.add(f);
  }
  buffer.sync();
}

// What the buffer merges and drops: collinear lines, pieces of one circle, tiny moves, a
// repeated and a cancelled stroke, marker pairs, and lines whose attributes differ.
void WriteMerges(CPath& path) {
  PathBuffer buffer(&path, PathBufParams());
  TPt3d p{0, 0, 0};
  for (int k = 0; k < 300; ++k) {
    for (int i = 0; i < 5; ++i) {
      const TPt3d q{p.x + 0.5, p.y + 0.25, p.z};
      buffer.add(Move(kFeatLine, p, q));
      p = q;
    }
    const TPt3d tiny{p.x + 1e-9, p.y, p.z};
    buffer.add(Move(kFeatLine, p, tiny));
    p = tiny;
    const TPt3d c{p.x, p.y + 2, p.z};
    const TPt3d a1{p.x + 2 * std::sin(0.3), c.y - 2 * std::cos(0.3), p.z};
    const TPt3d a2{p.x + 2 * std::sin(0.6), c.y - 2 * std::cos(0.6), p.z};
    buffer.add(ArcAbout(p, a1, c, 1));
    buffer.add(ArcAbout(a1, a2, c, 1));
    p = a2;
    buffer.add(Control(StrokeStartCT));
    buffer.add(Control(StrokeStartCT));
    if (k % 3 == 0) buffer.add(Control(StrokeEndCT));
    buffer.add(Marker("MRK.PI.PolarInterpOn", ""));
    buffer.add(Marker("MRK.PI.PolarInterpOff", ""));
    CFeature r = Move(kFeatRapid, p, {p.x, p.y, p.z + 3});
    buffer.add(r);
    CFeature odd = Move(kFeatLine, r.end(), {p.x + 1, p.y, p.z + 3});
    odd.set_nibble(2, k % 7, true);
    buffer.add(odd);
    p = odd.end();
    const TPt3d down{p.x, p.y, p.z - 3};
    buffer.add(Move(kFeatLine, p, down));
    p = down;
  }
  buffer.sync();
}

// Elements with custom data (markers with bytes, XYZABC lines, 3-D arcs), replaced and added
// over two commits, so that block -2 is repacked from private copies and from the stored block.
void WriteCustomData(CPath& path) {
  for (int i = 0; i < 600; ++i) {
    const double x = i;
    if (i % 5 == 0) path.append(Marker(i % 10 == 0 ? "a" : "b", std::string(size_t(1 + i % 23), char('a' + i % 26))));
    if (i % 7 == 0) {
      CFeature abc = Move(kFeatLineABC, {x, 0, 0}, {x + 1, 0, 0});
      abc.abc_block()[5] = uint8_t(i);
      path.append(abc);
    }
    if (i % 11 == 0) {
      CFeature arc3 = Move(kFeatArc3D, {x, 0, 1}, {x + 1, 0, 1});
      path.append(arc3);
    }
    path.append(Move(kFeatLine, {x, 0, 0}, {x + 1, 0, 0}));
  }
  ASSERT_EQ(path.commit(), noErr);
  for (int32_t i = 3; i < path.count(); i += 17) path.put(i, Marker("c", std::string(size_t(i % 9), 'z')));
  path.put(0, Move(kFeatLine, {-1, 0, 0}, {0, 0, 0}));
  path.append(Marker("tail", "last bytes"));
}

void WriteAxisMoves(CPath& path) {
  for (int i = 0; i < 5000; ++i) {
    const double t = 0.001 * i;
    const TPt3d sa{std::sin(t), 0, std::cos(t)}, ea{std::sin(t + 0.001), 0, std::cos(t + 0.001)};
    path.append(AxisLine(i % 9 == 0 ? kFeatRapidIJK : kFeatLineIJK, {double(i), t, 0}, {double(i + 1), t, 0}, sa, ea));
    if (i % 13 == 0) path.append(Move(kFeatLine, {double(i + 1), t, 0}, {double(i + 1), t, 1}));
  }
}

// Edits on a packed path: a put inside a packed record, the whole box, a reverse, a restart,
// a translated range and a changed attribute field.
void WriteEdits(CPath& path) {
  AppendRunsAndJumps(path, 9000);
  CFeature f;
  ASSERT_TRUE(path.get(2, f));
  f.set_end({f.end().x, f.end().y + 0.125, f.end().z});
  path.put(2, f);
  CBox3d box;
  path.bbox(box);
  ASSERT_TRUE(path.reverse());
  ASSERT_TRUE(path.translate({0.5, -0.5, 1}, 100, 2000));
  ASSERT_TRUE(path.set_nibble(3, 5, true, 10, 4000));
  ASSERT_TRUE(path.restart_at(4500, 0.5));
  path.bbox(box);
}

// Copies from a packed source: whole (pages duplicated), a range, transformed and reversed,
// each into its own path of the case's type; the digest is of the last one, the others are
// checked through their element counts.
void WriteCopies(CPath& path) {
  CPath src;
  ASSERT_TRUE(src.open_ex(0, 40, false, 1, 1));
  AppendRunsAndJumps(src, 7000);
  CPath whole;
  ASSERT_TRUE(whole.open_ex(0, 41, false, 1, 1));
  ASSERT_TRUE(src.copy_to(whole));
  ASSERT_EQ(whole.count(), src.count());
  ASSERT_TRUE(whole.close());
  ASSERT_TRUE(src.copy_to(path, 1000, 5000));
  trMatrix m;
  m.m[0][0] = -1;  // mirrored in x, then moved
  m.m[1][3] = 2.5;
  m.cls = kMatOrient | kMatTranslate;
  ASSERT_TRUE(src.copy_transformed_to(path, m, 0, 3000));
  ASSERT_TRUE(src.copy_reversed_to(path, 200, 2200));
  ASSERT_TRUE(src.close());
}

// Moves that never continue (one record each, packed or not) over several pages, some of which
// the grow-zone purge writes out while the path is being written.
void WritePurged(CPath& path) {
  for (int i = 0; i < 3 * 4096 + 10; ++i) path.append(Move(kFeatLine, {double(i), 0, 0}, {i + 0.5, 0, 0}));
  EXPECT_GT(PurgePathPages(int32_t(4096 * kFeatureRecordSize), nullptr), 0);
  for (int i = 0; i < 5000; ++i) path.append(Move(kFeatRapid, {double(i), 1, 0}, {double(i + 1), 1, 0}));
}

// A path committed long, then cleared and written short: pages beyond the new count go.
void WriteShrunk(CPath& path) {
  AppendRunsAndJumps(path, 20000);
  ASSERT_EQ(path.commit(), noErr);
  path.clear();
  AppendRunsAndJumps(path, 3000);
}

struct Case {
  const char* name;
  int32_t type;
  std::function<void(CPath&)> write;
  uint64_t digest;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class StoredBytesTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::path(::testing::TempDir()) / "kvsbXXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    ResetPathTables();
    ClearPathStoreError();
    SetPartUnits(true);
    const std::string file = dir_ + "/part.rsc";
    createresfile(file.c_str());
    refnums.docRefNum = openresfile(file.c_str(), fsCurPerm);
    ASSERT_GT(refnums.docRefNum, 0);
    ASSERT_EQ(LoadPathTables(), noErr);
  }
  void TearDown() override {
    ResetPathTables();
    zmk_close_all_resfiles();
    refnums.docRefNum = -1;
    ClearPathStoreError();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string dir_;
};

TEST_P(StoredBytesTest, StoredBytesAreThoseTheStoreHasAlwaysWritten) {
  const Case& c = GetParam();
  CPath path;
  ASSERT_TRUE(path.open_ex(0, 7, false, 1, c.type));
  c.write(path);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(path.commit(), noErr);
  ASSERT_EQ(PathStoreError(), noErr);
  const ResType code = path.code();
  ASSERT_NE(code, 0u);
  const uint64_t digest = bench::StoredPathDigest(refnums.docRefNum, code, path.page_count());
  char hex[32];
  std::snprintf(hex, sizeof hex, "0x%016" PRIx64, digest);
  EXPECT_EQ(digest, c.digest) << c.name << ": " << path.count() << " elements in " << path.page_count()
                              << " pages digest " << hex;
  // The path reads back whole after its release.
  const int32_t n = path.count();
  ASSERT_TRUE(path.close());
  ASSERT_TRUE(path.open(0, 7));
  EXPECT_EQ(path.count(), n);
}

// The same bytes when every new page is a block another path freed: a discarded temporary
// path of arcs leaves its whole pages for reuse first.
TEST_P(StoredBytesTest, StoredBytesAreTheSameInPagesAnotherPathFreed) {
  const Case& c = GetParam();
  {
    CPath junk;
    ASSERT_TRUE(junk.open(2, -1));
    CFeature arc = Move(kFeatCircle, {7, 7, 7}, {9, 9, 9});
    arc.u.std_feat.feat_type.acircle.radius = 123.25;
    arc.u.std_feat.attr = 0x5A5A5A5A;
    for (int i = 0; i < 12 * 4096; ++i) junk.append(arc);
  }
  ASSERT_GE(SparePathPageCount(), 12);
  CPath path;
  ASSERT_TRUE(path.open_ex(0, 7, false, 1, c.type));
  c.write(path);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(path.commit(), noErr);
  ASSERT_EQ(PathStoreError(), noErr);
  EXPECT_EQ(bench::StoredPathDigest(refnums.docRefNum, path.code(), path.page_count()), c.digest) << c.name;
}

// Digest of a stored path's pages alone, as StoredPathDigest takes them.
uint64_t StoredPagesDigest(int16_t file, ResType code, int32_t pages) {
  bench::Fnv64 d;
  for (int16_t id = 0; id < pages; ++id) {
    Handle h = Get1ResInFile(file, code, id, true);
    const int64_t size = h && *h ? int64_t(GetHandleSize(h)) : -1;
    d.add(&id, sizeof id);
    d.add(&size, sizeof size);
    if (size > 0) d.add(*h, size_t(size));
    if (h) HPurge(h);
  }
  return d.h;
}

// The same runs with other calls on the path between the appends: each moves the path's
// current page, writes its pages or marks its box, and the append after it must still find
// the end of the path where it is and store what it always stored. The box is kept in the
// header (stale once an append follows, and marked so): that case compares the pages alone.
struct Between {
  const char* name;
  int every;
  bool whole;  // every stored byte as the store has always written the runs; else the pages
  std::function<void(CPath&)> call;
};

TEST_F(StoredBytesTest, AppendsBetweenOtherCallsStoreTheSameBytes) {
  CPath straight;
  ASSERT_TRUE(straight.open_ex(0, 19, false, 1, 1));
  AppendRunsAndJumps(straight, 30000);
  ASSERT_EQ(straight.commit(), noErr);
  const uint64_t pages = StoredPagesDigest(refnums.docRefNum, straight.code(), straight.page_count());
  const Between kCalls[] = {
      {"a read on the first page", 7, true, [](CPath& p) { CFeature f; p.get(0, f); }},
      {"a read in the middle", 211, true, [](CPath& p) { CFeature f; p.get(p.count() / 2, f); }},
      {"a read of the end", 3, true, [](CPath& p) { CFeature f; p.get(p.count() - 1, f); }},
      {"a type look-up of the first", 11, true, [](CPath& p) { p.type_at(0); }},
      {"the box", 1009, false, [](CPath& p) { CBox3d b; p.bbox(b); }},
      {"a reader of the last few", 17, true,
       [](CPath& p) {
         CPathReader r(&p, std::max(0, p.count() - 6), -1);
         CFeature f;
         for (r.reset(); !r.at_end(); r.next()) r.current(f);
       }},
      {"a commit", 2999, true, [](CPath& p) { EXPECT_EQ(p.commit(), noErr); }},
  };
  int16_t index = 20;
  for (const Between& b : kCalls) {
    CPath path;
    ASSERT_TRUE(path.open_ex(0, index++, false, 1, 1));
    AppendRunsAndJumps(path, 30000, [&](CPath& p, int i) {
      if (p.count() > 0 && i % b.every == 0) b.call(p);
    });
    ASSERT_EQ(path.commit(), noErr) << b.name;
    ASSERT_EQ(PathStoreError(), noErr) << b.name;
    ASSERT_EQ(path.page_count(), straight.page_count()) << b.name;
    if (b.whole)
      EXPECT_EQ(bench::StoredPathDigest(refnums.docRefNum, path.code(), path.page_count()), 0xffc2dd21821ac680ull)
          << b.name;
    EXPECT_EQ(StoredPagesDigest(refnums.docRefNum, path.code(), path.page_count()), pages) << b.name;
  }
}

// A first page growing to a whole one moves into a block another path freed, as every later
// page is written into one: a path of two pages takes two of the kept blocks, and its records
// (written over the bytes the freed path left) read back as they were appended.
TEST_F(StoredBytesTest, AFirstPageGrowingWholeTakesABlockAnotherPathFreed) {
  {
    CPath junk;
    ASSERT_TRUE(junk.open(2, -1));
    CFeature arc = Move(kFeatCircle, {7, 7, 7}, {9, 9, 9});
    arc.u.std_feat.attr = 0x5A5A5A5A;
    for (int i = 0; i < 3 * 4096; ++i) junk.append(arc);
  }
  const int32_t spare = SparePathPageCount();
  ASSERT_GE(spare, 3);
  CPath path;
  ASSERT_TRUE(path.open_ex(0, 7, false, 1, 0));
  const int n = 4096 + 100;
  for (int i = 0; i < n; ++i) path.append(ArcAbout({double(i), 0, 0}, {i + 1.0, 0, 0}, {i + 0.5, 0, 0}, i % 2));
  ASSERT_EQ(path.page_count(), 2);
  EXPECT_EQ(SparePathPageCount(), spare - 2);
  ASSERT_EQ(path.commit(), noErr);
  CFeature f;
  for (int i : {0, 1, 2047, 2048, 4095, 4096, n - 1}) {
    ASSERT_TRUE(path.get(i, f)) << i;
    // Packed fields are copied out before they are compared.
    const int32_t type = f.type, direction = f.u.std_feat.feat_type.acircle.direction;
    const int32_t attr = f.u.std_feat.attr, fresh = CFeature().u.std_feat.attr;
    EXPECT_EQ(type, kFeatCircle) << i;
    EXPECT_EQ(f.start().x, double(i)) << i;
    EXPECT_EQ(f.end().x, i + 1.0) << i;
    EXPECT_EQ(direction, i % 2) << i;
    EXPECT_EQ(attr, fresh) << i;
  }
}

const Case kCases[] = {
    {"bench moves packed", 1, [](CPath& p) { WriteBenchMoves(p, 40000); }, 0x30cf4b17fa279dc2ull},
    {"bench moves one a record", 0, [](CPath& p) { WriteBenchMoves(p, 10000); }, 0x9f201cefbc17953bull},
    {"runs and jumps packed", 1, [](CPath& p) { AppendRunsAndJumps(p, 30000); }, 0xffc2dd21821ac680ull},
    {"runs and jumps one a record", 0, [](CPath& p) { AppendRunsAndJumps(p, 9000); }, 0xe3a28b66a4ea7bacull},
    {"merges packed", 1, WriteMerges, 0x86a4c58c9a0c60daull},
    {"merges one a record", 0, WriteMerges, 0xb3d5b8c566247496ull},
    {"custom data packed", 1, WriteCustomData, 0xa446d970bc0078e4ull},
    {"custom data one a record", 0, WriteCustomData, 0x4ecc6bab3e764390ull},
    {"tool axis moves packed", 1, WriteAxisMoves, 0xc5aa7a2e0940e829ull},
    {"edits packed", 1, WriteEdits, 0xc04333520490cae8ull},
    {"edits one a record", 0, WriteEdits, 0x2ab14201a5d3cb46ull},
    {"copies packed", 1, WriteCopies, 0xb62697f3469b0314ull},
    {"copies one a record", 0, WriteCopies, 0x816b49c6e97b212cull},
    {"page purge one a record", 0, WritePurged, 0xa8be216c43a7a118ull},
    {"page purge packed", 1, WritePurged, 0x4ccec471f8cdf429ull},
    {"shrunk packed", 1, WriteShrunk, 0x329abcbd6713a4a6ull},
    {"near joins packed", 1, [](CPath& p) { AppendNearJoins(p, 20000); }, 0xd447bec1fb720d85ull},
};

INSTANTIATE_TEST_SUITE_P(Cases, StoredBytesTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           std::string name;
                           for (const char* s = info.param.name; *s; ++s)
                             name += std::isalnum(static_cast<unsigned char>(*s)) ? *s : '_';
                           return name;
                         });

}  // namespace
