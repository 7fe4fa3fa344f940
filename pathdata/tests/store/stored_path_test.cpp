#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_block.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/path_tables.h"
#include "pathdata/store/stored_path.h"
#include "platform/memory.h"
#include "platform/os.h"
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
CFeature Line(TPt3d s, TPt3d e) { return Move(kFeatLine, s, e); }

CFeature CTool(int32_t code) {
  CFeature f;
  MakeCToolFeature(code, TPt3d{1, 2, 3}, f);
  return f;
}

bool Same(const TPt3d& a, const TPt3d& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// The stored bytes of resource (type, id) of the part document; "<none>" when absent.
std::string DocBytes(ResType type, int16_t id) {
  Handle h = Get1ResInFile(refnums.docRefNum, type, id, true);
  if (!h) return "<none>";
  return std::string(*h, size_t(GetHandleSize(h)));
}
bool DocHas(ResType type, int16_t id) { return Get1ResInFile(refnums.docRefNum, type, id, false) != nullptr; }

// Stores `page` as the one page of path `index` of the open document, under a header of the
// given type and count.
void StoreOnePage(int16_t type, int32_t count, int16_t index, const std::string& page) {
  PathHeader hdr{};
  hdr.type = type;
  hdr.count = count;
  hdr.pages = 1;
  hdr.per_page = 4096;
  uint8_t hb[73];
  EncodePathHeader(hdr, hb);
  const ResType code = GetPathResID(0, index, true);
  for (auto [id, bytes] : {std::pair<int16_t, std::string>{-1, std::string(reinterpret_cast<const char*>(hb), 73)},
                           {0, page}}) {
    Handle h = NewHandle(Size(bytes.size()));
    std::memcpy(*h, bytes.data(), bytes.size());
    ASSERT_EQ(AddResInFile(h, refnums.docRefNum, code, id, ""), noErr);
  }
}

int32_t LE32(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | uint8_t(s[at + size_t(i)]);
  return int32_t(v);
}
int16_t LE16(const std::string& s, size_t at) { return int16_t(uint8_t(s[at]) | (uint8_t(s[at + 1]) << 8)); }
double LEF64(const std::string& s, size_t at) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | uint8_t(s[at + size_t(i)]);
  double d;
  std::memcpy(&d, &v, 8);
  return d;
}

class StoredPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::path(::testing::TempDir()) / "kvspXXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    ResetPathTables();
    ClearPathStoreError();
    SetQuietPartOpen(false);
    SetPartUnits(true);
    OSKClearMessageBoxLog();
    file_ = dir_ + "/part.rsc";
    createresfile(file_.c_str());
    OpenDoc(fsCurPerm);
  }
  void TearDown() override {
    ResetPathTables();
    zmk_close_all_resfiles();
    refnums.docRefNum = -1;
    ClearPathStoreError();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  void OpenDoc(int8_t perm) {
    refnums.docRefNum = openresfile(file_.c_str(), perm);
    ASSERT_GT(refnums.docRefNum, 0);
    ASSERT_EQ(LoadPathTables(), noErr);
  }
  // What the part save and reopen do to the tables and the file.
  void SaveAndReopen() {
    SavePathTables();
    CloseResFile(refnums.docRefNum);
    ASSERT_EQ(ResError(), noErr);
    ResetPathTables();
    OpenDoc(fsCurPerm);
  }

  std::string dir_, file_;
};

// A zig-zag of continuous moves with runs of lines and rapids of every length, broken now and
// then by a control record and a jump, so that packed records of 1 to 4 points, full records
// and page ends all occur.
std::vector<CFeature> MixedMoves(int n) {
  std::vector<CFeature> out;
  TPt3d p{0, 0, 0};
  int run = 0, runLen = 1;
  int32_t kind = kFeatLine;
  for (int i = 0; out.size() < size_t(n); ++i) {
    if (i % 97 == 13) {
      out.push_back(CTool(StrokeStartCT));
      continue;
    }
    if (i % 131 == 7) p.z += 5;  // a jump: the next move does not start where the last ended
    TPt3d q{p.x + 1 + i % 3, (i % 2) ? 0.5 * i : -0.25 * i, p.z};
    out.push_back(Move(kind, p, q));
    p = q;
    if (++run == runLen) {
      run = 0;
      runLen = runLen % 6 + 1;
      kind = kind == kFeatLine ? kFeatRapid : kFeatLine;
    }
  }
  return out;
}

void ExpectSameElement(CFeature& got, const CFeature& want, int32_t i) {
  ASSERT_EQ(+got.type, +want.type) << "element " << i;
  if (want.type == kFeatCTool) {
    EXPECT_EQ(+got.u.ctool.code, +want.u.ctool.code) << "element " << i;
    return;
  }
  EXPECT_TRUE(Same(got.start(), want.start())) << "element " << i;
  EXPECT_TRUE(Same(got.end(), want.end())) << "element " << i;
}

// ---- packing ----

TEST_F(StoredPathTest, FiveContinuousLinesPackIntoTwoRecordsAndReadBackAsFive) {
  CPath path;
  ASSERT_TRUE(path.open_ex(0, 3, false, 1, 1));
  std::vector<CFeature> lines;
  TPt3d at{0, 0, 0};
  for (int i = 0; i < 5; ++i) {
    const TPt3d next{double(i + 1), 1.0 * i, 0};
    lines.push_back(Line(at, next));
    at = next;
  }
  for (auto& f : lines) {
    f.set_nibble(0, 3, false);  // attributes of packed moves are not kept
    path.append(f);
  }
  EXPECT_EQ(path.count(), 5);
  EXPECT_EQ(path.records_in_page(0), 2);
  const ResType code = path.code();
  ASSERT_TRUE(path.close());

  const std::string page = DocBytes(code, 0);
  ASSERT_EQ(page.size(), 2 * kFeatureRecordSize);
  EXPECT_EQ(LE32(page, 117), 7);
  EXPECT_EQ(LE16(page, 8), 4);  // the start and the ends of the first three lines
  EXPECT_EQ(LEF64(page, 10), 0.0);
  EXPECT_EQ(LEF64(page, 10 + 3 * 24), 3.0);
  EXPECT_EQ(LE32(page, 121 + 117), 7);
  EXPECT_EQ(LE16(page, 121 + 8), 2);

  ASSERT_TRUE(path.open(0, 3));
  ASSERT_EQ(path.count(), 5);
  for (int32_t i = 0; i < 5; ++i) {
    CFeature f;
    ASSERT_TRUE(path.get(i, f));
    ExpectSameElement(f, lines[size_t(i)], i);
    EXPECT_EQ(+f.u.std_feat.attr, -1);
    EXPECT_EQ(+f.u.std_feat.attr_kind, 11);
    EXPECT_EQ(+f.u.std_feat.ref.slot, -1);
    EXPECT_EQ(+f.u.std_feat.ref.type, 11);
    EXPECT_EQ(+f.u.std_feat.state, kFeatValid);
  }
}

TEST_F(StoredPathTest, MovesThatCannotJoinARunAreStoredWholeWithTheirAttributes) {
  const double tol = 2e-4 * UnitTolerance();
  CFeature marker;
  MakeMarkerFeature("M", marker);
  CFeature arc = Move(kFeatCircle, {0, 1, 0}, {1, 0, 0});
  arc.u.std_feat.feat_type.acircle.radius = 1;
  arc.u.std_feat.feat_type.acircle.direction = 0;
  struct Case {
    const char* name;
    TPt3d start;
    int32_t records;
    bool keepsAttributes;
    CFeature before;  // last: the element record is packed
  } cases[] = {
      {"continuous", {1, 0, 0}, 1, false, Line({0, 0, 0}, {1, 0, 0})},
      {"within tolerance", {1 + 0.5 * tol, 0, 0}, 1, false, Line({0, 0, 0}, {1, 0, 0})},
      {"beyond tolerance in z", {1, 0, 3 * tol}, 2, true, Line({0, 0, 0}, {1, 0, 0})},
      {"after a marker", {1, 0, 0}, 2, true, marker},
      {"after a control record", {1, 0, 0}, 2, true, CTool(StrokeStartCT)},
      // A run goes on after a whole move record and after a run of the other kind, as a new
      // packed record that starts where that move ends.
      {"after an arc", {1, 0, 0}, 2, false, arc},
      {"within tolerance after an arc", {1, 0.5 * tol, 0}, 2, false, arc},
      {"beyond tolerance after an arc", {1, 1.5 * tol, 0}, 2, true, arc},
      {"after a rapid", {1, 0, 0}, 2, false, Move(kFeatRapid, {0, 0, 0}, {1, 0, 0})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPath packed;
    ASSERT_TRUE(packed.open_ex(2, -1, true, 1, 1));
    packed.append(c.before);
    CFeature f = Line(c.start, {5, 5, 0});
    f.set_nibble(1, 5, false);
    packed.append(f);
    EXPECT_EQ(packed.records_in_page(0), c.records);
    CFeature back;
    ASSERT_TRUE(packed.get(1, back));
    EXPECT_EQ(+back.type, kFeatLine);
    EXPECT_TRUE(Same(back.start(), c.keepsAttributes ? c.start : TPt3d{1, 0, 0}));  // joined: the last end
    EXPECT_EQ(back.nibble(1), c.keepsAttributes ? 5 : -1);
  }
}

TEST_F(StoredPathTest, PackedPathReadsTheSameInAnyOrderAcrossPages) {
  const std::vector<CFeature> want = MixedMoves(30000);
  CPath path;
  ASSERT_TRUE(path.open_ex(0, 1, false, 1, 2));
  for (const CFeature& f : want) path.append(f);
  ASSERT_EQ(path.count(), int32_t(want.size()));
  ASSERT_GE(path.page_count(), 2);
  auto check = [&](int32_t i) {
    CFeature f;
    ASSERT_TRUE(path.get(i, f));
    ExpectSameElement(f, want[size_t(i)], i);
    EXPECT_EQ(path.type_at(i), +f.type);
  };
  // Before and after commit: the second run fetches the pages from the document.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    for (int32_t i = 0; i < path.count(); i += 7) check(i);
    for (int32_t i = path.count() - 1; i >= 0; i -= 5) check(i);
    uint32_t seed = 12345;
    for (int k = 0; k < 500; ++k) {
      seed = seed * 1103515245u + 12345u;
      check(int32_t((seed >> 8) % uint32_t(path.count())));
    }
    ASSERT_EQ(path.commit(), noErr);
  }
}

// The walk over the records finds the element the look at each element finds first, wherever the
// wanted kind lies: at every place of packed records of 1 to 4 points, in a path of whole records,
// on the last elements (which are found from the end) and on either side of page ends.
TEST_F(StoredPathTest, AKindIsFoundWhereTheLookAtEachElementFindsItFirst) {
  const auto byElement = [](CPath& path, uint64_t kinds) {
    for (int32_t i = 0; i < path.count(); ++i) {
      const int32_t t = path.type_at(i);
      if (uint32_t(t) < 64 && ((kinds >> t) & 1) != 0) return i;
    }
    return int32_t(-1);
  };
  const auto bit = [](int32_t t) { return uint64_t(1) << t; };
  // The last two: the kinds numbered as the stored codes of runs and tool-axis records are (their
  // elements are lines, rapids and tool-axis moves, never of those kinds), alone and with the
  // tool-axis rapids.
  const uint64_t storedCodes = bit(7) | bit(8) | bit(9) | bit(10) | bit(22) | bit(23) | bit(30) | bit(31);
  const uint64_t queries[] = {bit(kFeatLineIJK), bit(kFeatRapid), bit(kFeatCTool), bit(kFeatLine) | bit(kFeatLineIJK),
                              bit(kFeatNothing), 0, bit(kFeatRapidIJK) | bit(kFeatLineIJK), storedCodes,
                              storedCodes | bit(kFeatRapidIJK)};
  struct Case {
    int32_t type;  // 0 whole records, 1 packed
    int moves;
    int at;  // where a tool-axis line is put among the moves; -1 nowhere
  };
  std::vector<Case> cases;
  for (int at = -1; at < 40; ++at) cases.push_back({1, 40, at});
  for (int at : {-1, 0, 17, 39}) cases.push_back({0, 40, at});
  for (int at : {-1, 20000, 29997, 29998, 29999}) cases.push_back({1, 30000, at});
  for (int at : {-1, 4095, 4096, 8191, 9999}) cases.push_back({0, 10000, at});
  int16_t index = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << ", " << c.moves << " moves, tool-axis line at " << c.at);
    std::vector<CFeature> moves = MixedMoves(c.moves);
    if (c.at >= 0) {
      const TPt3d s = moves[size_t(c.at)].start(), e = moves[size_t(c.at)].end();
      moves[size_t(c.at)] = Move(kFeatLineIJK, s, e);
    }
    CPath path;
    ASSERT_TRUE(path.open_ex(0, index++, false, 1, c.type));
    for (const CFeature& f : moves) path.append(f);
    ASSERT_EQ(path.count(), c.moves);
    if (c.moves >= 10000) ASSERT_GE(path.page_count(), 2);
    for (uint64_t kinds : queries) {
      SCOPED_TRACE(kinds);
      const int32_t want = byElement(path, kinds);
      if (kinds == bit(kFeatLineIJK)) ASSERT_EQ(want, c.at);
      EXPECT_EQ(path.find_type(kinds), want);
      // Twice over, from where the first walk left the path, and after a read elsewhere.
      EXPECT_EQ(path.find_type(kinds), want);
      CFeature f;
      path.get(c.moves / 2, f);
      EXPECT_EQ(path.find_type(kinds), want);
    }
    ASSERT_TRUE(path.close());
  }
  CPath closed;
  EXPECT_EQ(closed.find_type(~uint64_t(0)), -1);
}

// ---- pages ----

TEST_F(StoredPathTest, ElementAfterAFullPageIsRecordZeroOfPageOne) {
  CPath path;
  ASSERT_TRUE(path.open_ex(0, 0, false, 1, 0));
  for (int i = 0; i < 4097; ++i) path.append(Line({double(i), 0, 0}, {double(i + 1), 0, 0}));
  EXPECT_EQ(path.page_count(), 2);
  EXPECT_EQ(path.records_in_page(0), 4096);
  EXPECT_EQ(path.records_in_page(1), 1);
  const ResType code = path.code();
  ASSERT_TRUE(path.close());

  const std::string header = DocBytes(code, -1);
  ASSERT_EQ(header.size(), 73u);
  EXPECT_EQ(LE32(header, 0), 0);
  EXPECT_EQ(LE32(header, 8), 4097);
  EXPECT_EQ(LE16(header, 12), 2);
  EXPECT_EQ(LE16(header, 71), 4096);
  const std::string page1 = DocBytes(code, 1);
  ASSERT_EQ(page1.size(), kFeatureRecordSize);
  EXPECT_EQ(LEF64(page1, 8), 4096.0);  // its start x
  EXPECT_EQ(DocBytes(code, 0).size(), 4096 * kFeatureRecordSize);
}

// The records a packed path holds for a sequence of elements, as the stored form is described
// (stored_path.h), built apart from the store: a line or rapid that starts exactly where a motion
// record ends goes on in a run of its kind (up to four points, a page's first record holding its
// start as well); any other element is a whole record of its own bytes (little-endian host).
class PackedLayout {
 public:
  void add(const CFeature& f) {
    const bool runKind = f.type == kFeatLine || f.type == kFeatRapid;
    const int32_t want = f.type == kFeatLine ? 7 : 8;
    const bool joins = !recs_.empty() && lastMotion_ && Same(f.start(), lastEnd_);
    if (runKind && (recs_.empty() || joins)) {
      if (lastType_ == want && lastPoints_ < 4) {
        PutPoint(recs_.back(), lastPoints_++, f.end());
        PutI16(recs_.back(), 8, int16_t(lastPoints_));
      } else {
        std::string r(kFeatureRecordSize, '\0');
        PutI32(r, 117, want);
        lastPoints_ = 0;
        if (recs_.size() % size_t(kRecordsPerPage) == 0) PutPoint(r, lastPoints_++, f.start());
        PutPoint(r, lastPoints_++, f.end());
        PutI16(r, 8, int16_t(lastPoints_));
        recs_.push_back(r);
      }
      lastType_ = want;
      lastMotion_ = true;
    } else {
      recs_.push_back(std::string(reinterpret_cast<const char*>(static_cast<const trFeature*>(&f)), kFeatureRecordSize));
      if (IsCustomDataKind(f.type)) {  // as committed: no private copy, its place in block -2
        std::string& r = recs_.back();
        for (size_t k = 56; k < 64; ++k) r[k] = '\0';
        PutI32(r, 64, f.custom_length() > 0 ? int32_t(custom_.size()) : -1);
        PutI32(r, 68, f.custom_length());
        custom_.append(reinterpret_cast<const char*>(f.custom()), size_t(f.custom_length()));
      }
      lastType_ = f.type;
      lastMotion_ = IsPathMotionType(f.type);
    }
    lastEnd_ = f.end();
  }
  const std::vector<std::string>& records() const { return recs_; }
  const std::string& custom_block() const { return custom_; }

 private:
  static void PutI16(std::string& r, size_t at, int16_t v) {
    for (int i = 0; i < 2; ++i) r[at + size_t(i)] = char(uint16_t(v) >> (8 * i));
  }
  static void PutI32(std::string& r, size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) r[at + size_t(i)] = char(uint32_t(v) >> (8 * i));
  }
  static void PutPoint(std::string& r, int k, const TPt3d& p) {
    const double c[3] = {p.x, p.y, p.z};
    for (int j = 0; j < 3; ++j) {
      uint64_t v;
      std::memcpy(&v, &c[j], 8);
      for (int i = 0; i < 8; ++i) r[10 + 24 * size_t(k) + 8 * size_t(j) + size_t(i)] = char(v >> (8 * i));
    }
  }
  std::vector<std::string> recs_;
  std::string custom_;
  TPt3d lastEnd_;
  bool lastMotion_ = false;
  int32_t lastType_ = -1;
  int lastPoints_ = 0;
};

// Whole moves of every kind that is its own record (arcs, points, threads, tool-axis lines, arc
// threads, moves with custom data) between runs of lines and rapids that go on after them, and control records after
// which a line cannot join: over three pages, so that whole moves land at the end of a page, at
// the start of the next and as the first page grows. Every stored byte is as the layout above
// builds it, and a reader and get give each element back.
TEST_F(StoredPathTest, WholeMovesBetweenRunsStoreTheirOwnBytesAcrossPageEnds) {
  std::vector<CFeature> elements;
  PackedLayout layout;
  TPt3d p{0, 0, 0};
  constexpr int kPages = 3;
  const size_t perPage = size_t(kRecordsPerPage);
  for (int i = 0; layout.records().size() < kPages * perPage - 40; ++i) {
    // At the last record of a page and the first of the next: a whole move alone.
    const size_t at = layout.records().size() % perPage;
    const bool edge = !layout.records().empty() && (at == perPage - 1 || at == 0);
    const int runLength = edge ? 0 : 1 + i % 6;
    for (int k = 0; k < runLength; ++k) {
      const TPt3d q{p.x + 1, (k % 2) ? 0.5 : -0.5, p.z};
      elements.push_back(Move(k % 3 == 2 ? kFeatRapid : kFeatLine, p, q));
      p = q;
    }
    CFeature w;
    const TPt3d q{p.x + 1, p.y, p.z + 0.25};
    switch (edge && i % 8 == 7 ? 0 : i % 8) {
      case 0: case 3: {
        w = Move(kFeatCircle, p, {p.x + 1, p.y, p.z});
        FeatCircle& c = w.u.std_feat.feat_type.acircle;
        c.radius = 0.5;
        c.centre[0] = p.x + 0.5;
        c.centre[1] = p.y;
        c.centre[2] = p.z;
        c.direction = i % 2;
        w.set_nibble(2, 9, false);  // a whole record keeps its attributes
        break;
      }
      case 1:  // a point: the next move starts at its stored end, which is not its start
        w = Move(kFeatPoint, p, q);
        break;
      case 2:
        w = Move(kFeatThread, p, q);
        break;
      case 4:
        w = Move(kFeatLineIJK, p, q);
        w.set_start_ijk({0, 0, 1});
        w.set_end_ijk({0, 0.6, 0.8});
        break;
      case 5:
        w = Move(kFeatArcThread, p, q);
        break;
      case 6:  // a move with custom data
        w = Move(kFeatLineABC, p, q);
        for (int32_t k = 0; k < w.custom_length(); ++k) w.custom()[k] = uint8_t(i + k);
        break;
      default:  // a control record: the line after it is whole
        w = CTool(StrokeStartCT);
        break;
    }
    elements.push_back(w);
    if (w.type != kFeatCTool) p = w.end();
    for (size_t e = elements.size() - size_t(runLength) - 1; e < elements.size(); ++e) layout.add(elements[e]);
  }
  // Whole moves at the last record of a page and at the first of the next, as the layout shows.
  const std::vector<std::string>& recs = layout.records();
  auto wholeAt = [&](size_t r) {
    const int32_t t = LE32(recs[r], 117);
    return t != 7 && t != 8 && t != kFeatCTool;
  };
  bool lastOfPage = false, firstOfPage = false;
  for (size_t pg = 1; pg * perPage < recs.size(); ++pg) {
    lastOfPage = lastOfPage || wholeAt(pg * perPage - 1);
    firstOfPage = firstOfPage || wholeAt(pg * perPage);
  }
  ASSERT_TRUE(lastOfPage);
  ASSERT_TRUE(firstOfPage);

  CPath path;
  ASSERT_TRUE(path.open_ex(0, 30, false, 1, 1));
  for (const CFeature& f : elements) path.append(f);
  ASSERT_EQ(path.count(), int32_t(elements.size()));
  ASSERT_EQ(path.page_count(), kPages);
  // Read back before the commit, from the pages in memory; a point reads as ending at its start.
  CPathReader reader(&path);
  CFeature byReader, byGet;
  int32_t i = 0;
  for (reader.reset(); !reader.at_end(); reader.next(), ++i) {
    CFeature want = elements[size_t(i)];
    if (want.type == kFeatPoint) want.set_end(want.start());
    reader.current(byReader);
    ExpectSameElement(byReader, want, i);
    ASSERT_TRUE(path.get(i, byGet));
    ExpectSameElement(byGet, want, i);
    for (const CFeature* got : {&byReader, &byGet}) {
      ASSERT_EQ(got->custom_length(), want.custom_length()) << "element " << i;
      if (want.custom_length() > 0) {
        EXPECT_EQ(std::memcmp(got->custom(), want.custom(), size_t(want.custom_length())), 0) << "element " << i;
      }
    }
  }
  EXPECT_EQ(i, path.count());
  const ResType code = path.code();
  ASSERT_TRUE(path.close());

  for (int16_t pg = 0; pg < kPages; ++pg) {
    SCOPED_TRACE(pg);
    const std::string page = DocBytes(code, pg);
    const size_t first = size_t(pg) * perPage;
    const size_t n = std::min(perPage, recs.size() - first);
    ASSERT_EQ(page.size(), n * kFeatureRecordSize);
    for (size_t r = 0; r < n; ++r)
      ASSERT_EQ(page.substr(r * kFeatureRecordSize, kFeatureRecordSize), recs[first + r]) << "record " << r;
  }
  ASSERT_GT(layout.custom_block().size(), 0u);
  EXPECT_EQ(DocBytes(code, kPathCustomBlockId), layout.custom_block());
}

TEST_F(StoredPathTest, PathsOfSeveralPagesSurviveAPartSaveAndReopen) {
  const std::vector<CFeature> mixed = MixedMoves(20000);
  {
    CPath plain, packed;
    ASSERT_TRUE(plain.open_ex(0, 2, false, 1, 0));
    ASSERT_TRUE(packed.open_ex(6, 2, false, 1, 1));
    for (int i = 0; i < 9000; ++i) plain.append(Line({double(i), 1, 2}, {double(i + 1), 1, 2}));
    CFeature marker;
    MakeMarkerFeature("mid", marker);
    const char data[] = "custom bytes";
    marker.set_marker_data(int32_t(sizeof data), data);
    plain.put(4500, marker);
    for (const CFeature& f : mixed) packed.append(f);
    EXPECT_GE(packed.page_count(), 2);
    EXPECT_TRUE(plain.close());
    EXPECT_TRUE(packed.close());
  }
  SaveAndReopen();
  EXPECT_EQ(PathStoreError(), noErr);

  CPath plain, packed;
  ASSERT_TRUE(plain.open(0, 2));
  ASSERT_TRUE(packed.open(6, 2));
  ASSERT_EQ(plain.count(), 9000);
  EXPECT_EQ(plain.page_count(), 3);
  CFeature f;
  for (int32_t i : {0, 4095, 4096, 4499, 4501, 8191, 8192, 8999}) {
    ASSERT_TRUE(plain.get(i, f));
    EXPECT_EQ(f.start().x, double(i)) << i;
  }
  ASSERT_TRUE(plain.get(4500, f));
  ASSERT_EQ(+f.type, kFeatMarker);
  const uint8_t* bytes = nullptr;
  ASSERT_EQ(f.marker_data(&bytes), int32_t(sizeof "custom bytes"));
  EXPECT_STREQ(reinterpret_cast<const char*>(bytes), "custom bytes");

  ASSERT_EQ(packed.count(), int32_t(mixed.size()));
  for (int32_t i = 0; i < packed.count(); ++i) {
    ASSERT_TRUE(packed.get(i, f));
    ExpectSameElement(f, mixed[size_t(i)], i);
    if (HasFailure()) break;
  }
}

// ---- custom data ----

TEST_F(StoredPathTest, CustomDataIsRepackedAtCommitAndReadAsAnIndependentCopy) {
  CPath path;
  ASSERT_TRUE(path.open_ex(0, 4, false, 1, 0));
  const std::string first = "first block", second = "second!";
  CFeature m;
  MakeMarkerFeature("a", m);
  m.set_marker_data(int32_t(first.size()), first.data());
  path.append(m);
  path.append(Line({0, 0, 0}, {1, 0, 0}));
  MakeMarkerFeature("b", m);
  m.set_marker_data(int32_t(second.size()), second.data());
  path.append(m);
  EXPECT_TRUE(path.has_custom_data());
  // Replacing the first element drops its data from the total and from the block.
  CFeature plain = Line({0, 0, 0}, {0, 1, 0});
  path.put(0, plain);
  const ResType code = path.code();
  ASSERT_TRUE(path.close());

  EXPECT_EQ(DocBytes(code, -2), second);
  const std::string page = DocBytes(code, 0);
  EXPECT_EQ(LE32(page, 2 * 121 + 64), 0);  // offset in the block
  EXPECT_EQ(LE32(page, 2 * 121 + 68), int32_t(second.size()));
  EXPECT_EQ(LE32(page, 2 * 121 + 56), 0);  // no memory address in the stored form

  ASSERT_TRUE(path.open(0, 4));
  EXPECT_TRUE(path.has_custom_data());
  CFeature got;
  ASSERT_TRUE(path.get(2, got));
  ASSERT_EQ(got.custom_length(), int32_t(second.size()));
  got.custom()[0] = 'X';
  CFeature again;
  ASSERT_TRUE(path.get(2, again));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(again.custom()), second.size()), second);
  CFeature raw;
  ASSERT_TRUE(path.get_raw(2, raw));
  EXPECT_FALSE(raw.has_custom());
  EXPECT_EQ(+raw.u.custom_feat.offset, -1);
}

// A commit repacks the custom data of every page in element order, but a stored page whose
// records already name their places is not written again: after an append only the last page,
// the custom block and the header change.
TEST_F(StoredPathTest, ACommitAfterAnAppendRewritesOnlyTheChangedPage) {
  CPath path;
  ASSERT_TRUE(path.open_ex(0, 30, false, 1, 0));
  auto marker = [](int i) {
    CFeature m;
    MakeMarkerFeature("m", m);
    const std::string data(size_t(1 + i % 5), char('a' + i % 26));
    m.set_marker_data(int32_t(data.size()), data.data());
    return m;
  };
  const int n = 2 * 4096 + 100;
  for (int i = 0; i < n; ++i) {
    if (i % 50 == 0) path.append(marker(i));
    else path.append(Line({double(i), 0, 0}, {double(i + 1), 0, 0}));
  }
  const ResType code = path.code();
  ASSERT_TRUE(path.close());
  SaveAndReopen();

  ASSERT_TRUE(path.open_ex(0, 30, false, 1, 0));
  path.append(marker(n));
  ASSERT_EQ(path.commit(), noErr);
  auto changed = [&](int16_t id) {
    Handle h = Get1ResInFile(refnums.docRefNum, code, id, false);
    return h && (GetResAttrs(h) & resChanged) != 0;
  };
  EXPECT_FALSE(changed(0));
  EXPECT_FALSE(changed(1));
  EXPECT_TRUE(changed(2));
  EXPECT_TRUE(changed(kPathHeaderId));
  ASSERT_TRUE(path.close());
  SaveAndReopen();

  ASSERT_TRUE(path.open(0, 30));
  ASSERT_EQ(path.count(), n + 1);
  CFeature f;
  for (int i = 0; i <= n; i += 50) {
    ASSERT_TRUE(path.get(i, f));
    const uint8_t* data = nullptr;
    const CFeature want = marker(i);
    ASSERT_EQ(f.marker_data(&data), want.custom_length()) << i;
    EXPECT_EQ(std::memcmp(data, want.custom(), size_t(want.custom_length())), 0) << i;
  }
  ASSERT_TRUE(path.get(n, f));
  EXPECT_EQ(+f.type, kFeatMarker);
}

// ---- opening and sharing ----

TEST_F(StoredPathTest, TemporaryPathsAreDistinctAndNeverShareAnIndex) {
  CPath a, b;
  ASSERT_TRUE(a.open(2, -1));
  ASSERT_TRUE(b.open(2, -1));
  a.append(Line({0, 0, 0}, {1, 0, 0}));
  EXPECT_EQ(a.count(), 1);
  EXPECT_EQ(b.count(), 0);
  const int16_t ia = a.index(), ib = b.index();
  EXPECT_GE(ia, 0);
  EXPECT_GE(ib, 0);
  EXPECT_NE(ia, ib);
  EXPECT_TRUE(FindOpenPath(2, ia));
  EXPECT_TRUE(a.will_discard());
  a.close();
  b.close();
  EXPECT_FALSE(FindOpenPath(2, ia));
  EXPECT_EQ(GetPathResID(2, ia, false), 0u);  // the temporary's slot went with it
}

TEST_F(StoredPathTest, OneKeyOpenedTwiceSharesOneState) {
  CPath w, r;
  ASSERT_TRUE(w.open_ex(0, 7, false, 1, 0));
  ASSERT_TRUE(r.open(0, 7));  // exists because it is open
  EXPECT_TRUE(w.writable());
  EXPECT_FALSE(r.writable());
  w.append(Line({0, 0, 0}, {2, 0, 0}));
  EXPECT_EQ(r.count(), 1);
  EXPECT_TRUE(w.close());
  EXPECT_EQ(r.count(), 1);  // still open through the second share
  EXPECT_TRUE(FindOpenPath(0, 7));
  EXPECT_FALSE(DocHas(GetPathResID(0, 7, false), -1));  // nothing written before the last release
  EXPECT_TRUE(r.close());
  EXPECT_TRUE(DocHas(GetPathResID(0, 7, false), -1));
}

TEST_F(StoredPathTest, OpeningAMissingPathFailsAndLeavesItClosed) {
  CPath path;
  ASSERT_TRUE(path.open_ex(0, 1, false, 1, 0));
  EXPECT_FALSE(path.open(0, 9));  // closes first, then fails
  EXPECT_FALSE(path.is_open());
  EXPECT_FALSE(path.open_ex(0, -3, false, 0, 0));
  EXPECT_FALSE(path.open_ex(15, 0, false, 1, 0));
  EXPECT_FALSE(path.close());
}

TEST_F(StoredPathTest, ClosedPathsAndOutOfRangeReadsGiveNeutralResults) {
  CPath closed;
  CFeature f = Line({0, 0, 0}, {1, 0, 0});
  EXPECT_FALSE(closed.get(0, f));
  EXPECT_EQ(+f.type, kFeatNothing);
  EXPECT_EQ(closed.count(), 0);
  EXPECT_EQ(+closed.type(), 2);
  EXPECT_EQ(closed.kind(), 2);
  EXPECT_EQ(closed.index(), -1);
  EXPECT_TRUE(closed.will_discard());
  CBox3d box;
  EXPECT_FALSE(closed.bbox(box));
  EXPECT_EQ(box.max.x, -3.4e38);
  EXPECT_EQ(box.min.x, 3.4e38);

  CPath path;
  ASSERT_TRUE(path.open(2, -1));
  path.append(Line({0, 0, 0}, {1, 0, 0}));
  for (int32_t i : {-1, 1, 100000}) {
    f = Line({0, 0, 0}, {1, 0, 0});
    EXPECT_FALSE(path.get(i, f)) << i;
    EXPECT_EQ(+f.type, kFeatNothing) << i;
    EXPECT_EQ(path.type_at(i), kFeatNothing) << i;
  }
  EXPECT_TRUE(closed.has_no_moves(false));
  int32_t type = -1, at = -1;
  TPt3d end;
  EXPECT_FALSE(closed.last_point_type(&end, &at, &type));
  ASSERT_TRUE(path.last_point_type(&end, &at, &type));
  EXPECT_EQ(at, 0);
  EXPECT_EQ(type, kFeatLine);
  path.put(5, Line({9, 9, 9}, {8, 8, 8}));  // beyond the count: ignored
  EXPECT_EQ(path.count(), 1);
  path.put(1, Line({1, 0, 0}, {2, 0, 0}));  // at the count: appended
  EXPECT_EQ(path.count(), 2);
}

// ---- errors ----

TEST_F(StoredPathTest, OnlyMotionElementsCountAsMoves) {
  CPath path;
  ASSERT_TRUE(path.open(2, -1));
  EXPECT_TRUE(path.has_no_moves(true));
  path.append(CTool(StrokeStartCT));
  CFeature dwell;
  MakeDwellFeature(0, 1.0, dwell);
  path.append(dwell);
  EXPECT_FALSE(path.has_no_moves(true));
  EXPECT_TRUE(path.has_no_moves(false));
  EXPECT_FALSE(path.first_point(nullptr, nullptr));
  path.append(Line({1, 1, 1}, {2, 2, 2}));
  EXPECT_FALSE(path.has_no_moves(false));
  int32_t at = -1;
  TPt3d p;
  ASSERT_TRUE(path.first_point_from(1, &p, &at));
  EXPECT_EQ(at, 2);
  EXPECT_FALSE(path.last_point_upto(1, &p, &at));
}

TEST_F(StoredPathTest, AFailedWriteIsReportedByCommitCloseAndTheStoreError) {
  CloseResFile(refnums.docRefNum);
  ResetPathTables();
  OpenDoc(fsRdPerm);
  CPath path;
  ASSERT_TRUE(path.open_ex(0, 0, false, 1, 0));
  path.append(Line({0, 0, 0}, {1, 0, 0}));
  EXPECT_NE(path.commit(), noErr);
  EXPECT_NE(path.error(), noErr);
  EXPECT_EQ(path.count(), 1);  // nothing lost in memory
  EXPECT_FALSE(path.close());
  EXPECT_NE(PathStoreError(), noErr);
  ResetPathTables();  // the next part starts clean
  EXPECT_EQ(PathStoreError(), noErr);
}

TEST_F(StoredPathTest, APageThatCannotBeFetchedIsNeverReplacedByAnEmptyOne) {
  ResType code;
  {
    CPath path;
    ASSERT_TRUE(path.open_ex(0, 5, false, 1, 0));
    for (int i = 0; i < 5000; ++i) path.append(Line({double(i), 0, 0}, {double(i + 1), 0, 0}));
    code = path.code();
    ASSERT_TRUE(path.close());
  }
  const std::string header = DocBytes(code, -1);
  const std::string good = DocBytes(code, 1);
  auto putPage1 = [&](const std::string& bytes) {
    RemoveResInFile(refnums.docRefNum, code, 1);
    if (bytes.empty()) return;
    Handle h = NewHandle(Size(bytes.size()));
    std::memcpy(*h, bytes.data(), bytes.size());
    ASSERT_EQ(AddResInFile(h, refnums.docRefNum, code, 1, ""), noErr);
  };
  struct Case {
    const char* name;
    std::string page1;  // empty: removed
  } cases[] = {{"missing", ""}, {"not whole records", std::string(121 * 3 + 5, '\0')}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    putPage1(good);
    ClearPathStoreError();
    CPath path;
    ASSERT_TRUE(path.open(0, 5));
    ASSERT_EQ(path.error(), noErr);
    putPage1(c.page1);  // damaged after the open found it whole
    CFeature f;
    EXPECT_TRUE(path.get(10, f));
    EXPECT_FALSE(path.get(4500, f));
    EXPECT_EQ(+f.type, kFeatNothing);
    EXPECT_NE(path.error(), noErr);
    path.append(Line({0, 0, 0}, {1, 1, 1}));
    EXPECT_FALSE(path.close());
    EXPECT_NE(PathStoreError(), noErr);
    EXPECT_EQ(DocBytes(code, -1), header);  // the stored header is not written over
    EXPECT_EQ(DocBytes(code, 1), c.page1.empty() ? std::string("<none>") : c.page1);
  }
}

// Headers whose count, page count and stored pages disagree: the path opens empty with the
// store's error, is never walked, and nothing stored is written over.
TEST_F(StoredPathTest, ADamagedHeaderReadsEmptyAndIsNotWrittenOver) {
  struct Case {
    const char* name;
    int32_t type;      // 0, or 1 packed
    int moves;         // continuous lines stored before the header is changed
    int64_t count;     // -1: as stored; -2: four moves a record stored, plus one
    int16_t pages;     // -1: as stored
  } cases[] = {
      {"three pages for one element", 0, 1, -1, 3},
      {"a count whose page count overflows 32 bits", 0, 1, INT32_MAX, -1},
      {"a packed path of one page claiming 2,147,483,647 moves", 1, 5, INT32_MAX, -1},
      {"more moves than four a packed record", 1, 5, -2, -1},
      {"a count short of its last page", 0, 10, 9, -1},
      {"a second page that is not stored", 0, 10, 4097, 2},
      {"a packed path with a page that is not stored", 1, 5, 5000, 2},
  };
  int16_t index = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResType code;
    {
      CPath path;
      ASSERT_TRUE(path.open_ex(0, index, false, 1, c.type));
      for (int i = 0; i < c.moves; ++i) path.append(Line({double(i), 0, 0}, {double(i + 1), 0, 0}));
      code = path.code();
      ASSERT_TRUE(path.close());
    }
    const std::string page0 = DocBytes(code, 0);
    const int64_t records = int64_t(page0.size() / kFeatureRecordSize);
    std::string header = DocBytes(code, -1);
    ASSERT_EQ(header.size(), 73u);
    const int64_t count = c.count == -1 ? LE32(header, 8) : c.count == -2 ? 4 * records + 1 : c.count;
    for (int i = 0; i < 4; ++i) header[size_t(8 + i)] = char(uint32_t(count) >> (8 * i));
    if (c.pages >= 0) {
      header[12] = char(c.pages & 0xFF);
      header[13] = char(c.pages >> 8);
    }
    RemoveResInFile(refnums.docRefNum, code, -1);
    Handle h = NewHandle(73);
    std::memcpy(*h, header.data(), 73);
    ASSERT_EQ(AddResInFile(h, refnums.docRefNum, code, -1, ""), noErr);
    ClearPathStoreError();

    CPath path;
    ASSERT_TRUE(path.open(0, index));
    EXPECT_EQ(path.count(), 0);
    EXPECT_EQ(path.error(), mapReadErr);
    CBox3d box;
    EXPECT_FALSE(path.bbox(box));
    CFeature f;
    EXPECT_FALSE(path.get(0, f));
    path.append(Line({0, 0, 0}, {1, 0, 0}));
    EXPECT_FALSE(path.close());
    EXPECT_EQ(PathStoreError(), mapReadErr);
    EXPECT_EQ(DocBytes(code, -1), header);
    EXPECT_EQ(DocBytes(code, 0), page0);
    ++index;
  }
}

TEST_F(StoredPathTest, PagePurgeWritesLeftPagesAndKeepsThePathReadable) {
  CPath path;
  ASSERT_TRUE(path.open_ex(0, 13, false, 1, 0));
  for (int i = 0; i < 3 * 4096 + 10; ++i) path.append(Line({double(i), 0, 0}, {double(i + 1), 0, 0}));
  const ResType code = path.code();
  // Pages 0 to 2 wait in the cache; page 3 is current and stays in memory.
  // Twice the request is just over one page: two pages go, from the highest down.
  const int32_t written = PurgePathPages(int32_t(4096 * kFeatureRecordSize / 2 + 1), nullptr);
  EXPECT_EQ(written, int32_t(2 * 4096 * kFeatureRecordSize));
  EXPECT_TRUE(DocHas(code, 2));
  EXPECT_TRUE(DocHas(code, 1));
  EXPECT_FALSE(DocHas(code, 0));
  EXPECT_FALSE(DocHas(code, 3));
  CFeature f;
  ASSERT_TRUE(path.get(4096 * 2 + 5, f));
  EXPECT_EQ(f.start().x, double(4096 * 2 + 5));
  ASSERT_TRUE(path.close());
  ASSERT_TRUE(path.open(0, 13));
  ASSERT_EQ(path.count(), 3 * 4096 + 10);
  for (int32_t i : {0, 4096, 8191, 12297}) {
    ASSERT_TRUE(path.get(i, f));
    EXPECT_EQ(f.start().x, double(i));
  }
}

// The end page of a path being written has room for more records than it holds; a purge that
// writes it while the path stands on another page stores only the records it holds.
TEST_F(StoredPathTest, APurgedEndPageIsStoredWithItsRecordsOnly) {
  for (int32_t type : {0, 1}) {
    SCOPED_TRACE(type);
    const int16_t index = int16_t(20 + type);
    CPath path;
    ASSERT_TRUE(path.open_ex(0, index, false, 1, type));
    for (int i = 0; i < 4096 + 10; ++i) path.append(Line({double(i), 0, 0}, {i + 0.5, 0, 0}));
    const ResType code = path.code();
    CFeature f;
    ASSERT_TRUE(path.get(0, f));  // page 1 waits in the cache
    EXPECT_GT(PurgePathPages(int32_t(8 * 4096 * kFeatureRecordSize), nullptr), 0);
    ASSERT_TRUE(DocHas(code, 1));
    EXPECT_EQ(DocBytes(code, 1).size(), 10 * kFeatureRecordSize);
    path.append(Line({5000, 0, 0}, {5000.5, 0, 0}));  // the purged page takes one more
    ASSERT_TRUE(path.close());
    EXPECT_EQ(DocBytes(code, 1).size(), 11 * kFeatureRecordSize);
    ASSERT_TRUE(path.open(0, index));
    ASSERT_EQ(path.count(), 4096 + 11);
    EXPECT_EQ(path.error(), noErr);
    for (int32_t i : {0, 4095, 4096, 4105}) {
      ASSERT_TRUE(path.get(i, f));
      EXPECT_EQ(f.start().x, double(i));
    }
    ASSERT_TRUE(path.get(4106, f));
    EXPECT_EQ(f.start().x, 5000.0);
    EXPECT_EQ(PathStoreError(), noErr);
  }
}

// A shortage met by emptying purgeable blocks, which empties the spare pages too.
void MeetAMemoryShortage() {
  SetApplLimit(int64_t(ApplZoneUsed()) + 1000);
  Handle h = NewHandle(4096);
  SetApplLimit(0);
  ASSERT_NE(h, nullptr);
  DisposeHandle(h);
}

// A built path whose pages the part's file holds takes no memory for them: after the write its
// pages leave memory, and a walk over it holds only a few at a time, reading back the rest.
// Pages committed but not yet written stay, whatever a walk does, until the file has them.
TEST_F(StoredPathTest, WrittenPagesLeaveMemoryAndAWalkHoldsOnlyAFew) {
  constexpr int32_t kPages = 8;
  constexpr int32_t n = kPages * 4096 + 10;
  constexpr int64_t kPage = int64_t(4096) * int64_t(kFeatureRecordSize);
  auto write = [&](int16_t index) {
    CPath path;
    ASSERT_TRUE(path.open_ex(0, index, false, 1, 0));
    for (int i = 0; i < n; ++i) path.append(Line({double(i), 0, 0}, {double(i + 1), 0, 0}));
    ASSERT_TRUE(path.close());
  };
  // Reads every element forwards, then back and forth across a page's end, and gives the most
  // memory the zone held meanwhile above base.
  auto walk = [&](int16_t index, int64_t base) {
    int64_t most = 0;
    CPath path;
    EXPECT_TRUE(path.open(0, index));
    EXPECT_EQ(path.count(), n);
    CFeature f;
    for (int32_t i = 0; i < n; ++i) {
      EXPECT_TRUE(path.get(i, f));
      EXPECT_EQ(f.start().x, double(i));
      most = std::max(most, int64_t(ApplZoneUsed()) - base);
      if (HasFailure()) return most;
    }
    for (int round = 0; round < 4; ++round)
      for (int32_t i : {4095, 4096, 4 * 4096 - 1, 4 * 4096, 0, n - 1}) {
        EXPECT_TRUE(path.get(i, f));
        EXPECT_EQ(f.start().x, double(i));
      }
    EXPECT_TRUE(path.close());
    EXPECT_EQ(path.error(), noErr);
    return most;
  };

  // Spares left by earlier tests would hold the new path's pages without the zone growing.
  if (SparePathPageCount() > 0) MeetAMemoryShortage();
  ASSERT_EQ(SparePathPageCount(), 0);
  const int64_t base = int64_t(ApplZoneUsed());
  gDocFreedBytes = kPathFlushBytes;  // this commit writes the part's file
  write(40);
  EXPECT_LT(int64_t(ApplZoneUsed()) - base, kPage);
  const int64_t most = walk(40, base);
  EXPECT_GT(most, kPage);
  EXPECT_LE(most, 5 * kPage);  // the current page and the last few left, not the path
  EXPECT_LT(int64_t(ApplZoneUsed()) - base, kPage);

  gDocFreedBytes = 0;  // committed, not written: the pages live only in memory
  const int64_t before = int64_t(ApplZoneUsed());
  write(41);
  EXPECT_GE(int64_t(ApplZoneUsed()) - before, kPages * kPage);
  walk(41, before);
  SaveAndReopen();
  EXPECT_EQ(PathStoreError(), noErr);
  walk(41, int64_t(ApplZoneUsed()));
  walk(40, int64_t(ApplZoneUsed()));
}

// Until the part's file holds a committed page its memory is the only copy of its records: a
// shortage then, after the commit alone or after a walk over the committed pages, loses none.
TEST_F(StoredPathTest, AShortageBetweenACommitAndTheFilesWriteLosesNoPage) {
  constexpr int32_t n = 2 * 4096 + 10;
  for (const bool walked : {false, true}) {
    SCOPED_TRACE(walked);
    const int16_t index = int16_t(walked ? 43 : 42);
    gDocFreedBytes = 0;  // the commit does not write the file
    {
      CPath path;
      ASSERT_TRUE(path.open_ex(0, index, false, 1, 0));
      for (int i = 0; i < n; ++i) path.append(Line({double(i), 0, 0}, {double(i + 1), 0, 0}));
      ASSERT_TRUE(path.close());
    }
    if (walked) {
      CPath path;
      ASSERT_TRUE(path.open(0, index));
      CFeature f;
      for (int32_t i = 0; i < n; i += 1000) ASSERT_TRUE(path.get(i, f));
    }
    // The allocation fails once nothing purgeable is left; what it empties on the way counts.
    SetApplLimit(int64_t(ApplZoneUsed()) + 1000);
    if (Handle h = NewHandle(4096)) DisposeHandle(h);
    SetApplLimit(0);
    SaveAndReopen();
    EXPECT_EQ(PathStoreError(), noErr);
    CPath path;
    ASSERT_TRUE(path.open(0, index));
    ASSERT_EQ(path.count(), n);
    CFeature f;
    for (int32_t i : {0, 4095, 4096, 8191, 8192, n - 1}) {
      ASSERT_TRUE(path.get(i, f)) << i;
      EXPECT_EQ(f.start().x, double(i));
    }
  }
}

// Whole pages a path frees are kept and taken by the next path's new pages; what they held
// before never shows, and a memory shortage empties them.
TEST_F(StoredPathTest, FreedPagesAreReusedWithoutTheirOldBytesAndAShortageEmptiesThem) {
  auto shortage = [] { MeetAMemoryShortage(); };
  // Spares left by earlier tests would be taken by the junk path's own pages: start from none.
  if (SparePathPageCount() > 0) shortage();
  ASSERT_EQ(SparePathPageCount(), 0);
  {
    CPath junk;
    ASSERT_TRUE(junk.open(2, -1));
    CFeature arc = Move(kFeatCircle, {7, 7, 7}, {9, 9, 9});
    arc.u.std_feat.feat_type.acircle.radius = 123.25;
    arc.u.std_feat.attr = 0x5A5A5A5A;
    for (int i = 0; i < 8 * 4096; ++i) junk.append(arc);
    ASSERT_EQ(junk.page_count(), 8);
  }  // discarded: its eight whole pages are kept
  ASSERT_EQ(SparePathPageCount(), 8);
  const int32_t spare = SparePathPageCount();

  CPath path;
  ASSERT_TRUE(path.open_ex(0, 22, false, 1, 1));
  const std::vector<CFeature> moves = MixedMoves(4 * 4096);
  for (const CFeature& m : moves) path.append(m);
  const int32_t pages = path.page_count();
  ASSERT_GE(pages, 2);
  ASSERT_LE(pages, 8);
  // Every page: the first too, once it grows to a whole one (a path of two pages or more).
  EXPECT_EQ(SparePathPageCount(), spare - pages);
  const ResType code = path.code();
  ASSERT_TRUE(path.close());
  ASSERT_TRUE(path.open(0, 22));
  ASSERT_EQ(path.count(), int32_t(moves.size()));
  CFeature f;
  for (int32_t i = 0; i < path.count(); ++i) {
    ASSERT_TRUE(path.get(i, f));
    ExpectSameElement(f, moves[size_t(i)], i);
  }
  // Nothing of the arcs reached the stored pages: a packed record's unused points are zeros.
  for (int32_t p = 0; p < pages; ++p) {
    const std::string bytes = DocBytes(code, int16_t(p));
    for (size_t at = 0; at + kFeatureRecordSize <= bytes.size(); at += kFeatureRecordSize) {
      const int32_t t = LE32(bytes, at + 117);
      if (t != 7 && t != 8) continue;
      const int n = LE16(bytes, at + 8);
      for (size_t b = at + 10 + 24 * size_t(n); b < at + 117; ++b) ASSERT_EQ(bytes[b], 0) << p << " " << at;
    }
  }
  path.close();

  if (SparePathPageCount() == 0) {  // the path above took them all: free one more
    CPath more;
    ASSERT_TRUE(more.open(2, -1));
    for (int i = 0; i < 2 * 4096; ++i) more.append(Line({double(i), 0, 0}, {i + 0.5, 0, 0}));
  }
  ASSERT_GT(SparePathPageCount(), 0);
  shortage();
  EXPECT_EQ(SparePathPageCount(), 0);
  // A path written after the shortage gets new pages.
  CPath after;
  ASSERT_TRUE(after.open(2, -1));
  for (int i = 0; i < 4096 + 3; ++i) after.append(Line({double(i), 0, 0}, {i + 0.5, 0, 0}));
  ASSERT_TRUE(after.get(4096 + 2, f));
  EXPECT_EQ(f.start().x, double(4096 + 2));
  EXPECT_EQ(after.error(), noErr);
}

TEST_F(StoredPathTest, RegionBlockAndAKeptTemporarySurviveRelease) {
  int16_t index;
  {
    CPath tmp;
    ASSERT_TRUE(tmp.open(2, -1));
    tmp.set_discard(false);
    tmp.append(Line({0, 0, 0}, {1, 0, 0}));
    const char table[] = "regions";
    tmp.set_block(-3, table, int32_t(sizeof table));
    tmp.set_block(-2, table, int32_t(sizeof table));  // only the region block is reachable
    EXPECT_EQ(tmp.block_size(-3), int32_t(sizeof table));
    EXPECT_EQ(tmp.block(-2), nullptr);
    EXPECT_EQ(tmp.block_size(-2), 0);
    EXPECT_TRUE(tmp.close());  // committed: the temporary was given an index
  }
  std::vector<int16_t> stored;
  ListStoredPathIndices(2, stored);
  ASSERT_EQ(stored.size(), 1u);
  index = stored[0];
  CPath back;
  ASSERT_TRUE(back.open(2, index));
  EXPECT_EQ(back.count(), 1);
  ASSERT_EQ(back.block_size(-3), 8);
  EXPECT_STREQ(*back.block(-3), "regions");
  EXPECT_FALSE(DocHas(back.code(), -2));
}

// ---- replacing ----

TEST_F(StoredPathTest, PutInsideAPackedRecordChangesOnlyAMatchingMove) {
  CPath path;
  ASSERT_TRUE(path.open_ex(2, -1, true, 1, 1));
  for (int i = 0; i < 3; ++i) path.append(Line({double(i), 0, 0}, {double(i + 1), 0, 0}));
  ASSERT_EQ(path.records_in_page(0), 1);

  CFeature arc;
  arc.set_type(kFeatCircle);
  arc.set_start({0, 0, 0});
  arc.set_end({1, 0, 0});
  path.put(1, arc);
  CFeature f;
  ASSERT_TRUE(path.get(1, f));
  EXPECT_EQ(+f.type, kFeatLine);
  EXPECT_TRUE(Same(f.end(), {2, 0, 0}));

  path.put(1, Move(kFeatRapid, {1, 0, 0}, {2, 7, 0}));
  ASSERT_TRUE(path.get(1, f));
  EXPECT_EQ(+f.type, kFeatLine);  // the record keeps its kind
  EXPECT_TRUE(Same(f.end(), {2, 7, 0}));
  ASSERT_TRUE(path.get(2, f));
  EXPECT_TRUE(Same(f.start(), {2, 7, 0}));  // the next move starts at the new point

  path.put(0, Line({-1, -1, 0}, {1, 0, 0}));  // first move of the page: the start is kept too
  ASSERT_TRUE(path.get(0, f));
  EXPECT_TRUE(Same(f.start(), {-1, -1, 0}));
}

// Legacy records a path may hold, read through type_at and get alike.
TEST_F(StoredPathTest, LegacyRecordsReadAsToolAxisMoves) {
  std::string page(4 * 121, '\0');
  auto put32 = [&](size_t at, int32_t v) { for (int i = 0; i < 4; ++i) page[at + size_t(i)] = char(uint32_t(v) >> (8 * i)); };
  auto putF64 = [&](size_t at, double d) {
    uint64_t b;
    std::memcpy(&b, &d, 8);
    for (int i = 0; i < 8; ++i) page[at + size_t(i)] = char(b >> (8 * i));
  };
  auto putF32 = [&](size_t at, float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    put32(at, int32_t(b));
  };
  // Record 0: type 9, two entries (the start and one end), axes (0,0,1) and (1,0,0).
  page[8] = 2;
  putF64(10, 0); putF64(18, 0); putF64(26, 0); putF32(34, 0); putF32(38, 0); putF32(42, 1);
  putF64(46, 4); putF64(54, 0); putF64(62, 0); putF32(70, 1); putF32(74, 0); putF32(78, 0);
  put32(117, 9);
  // Record 1: type 22 (rapid) with float axes.
  size_t r = 121;
  putF64(r + 8, 4); putF64(r + 32, 4); putF64(r + 40, 5);
  putF32(r + 56, 0); putF32(r + 60, 1); putF32(r + 64, 0);
  putF32(r + 68, 0); putF32(r + 72, 0); putF32(r + 76, -1);
  put32(r + 117, 22);
  // Record 2: type 30 with two-component axes: start d=2 (z) b=a=0; end d=0 negative, b=0.6.
  r = 242;
  putF64(r + 8, 4); putF64(r + 16, 5); putF64(r + 32, 6); putF64(r + 40, 5);
  page[r + 56] = 2;
  page[r + 74] = 4;  // d = 0, sign bit
  putF64(r + 76, 0.6);
  put32(r + 117, 30);
  // Record 3: POINT with a stale end.
  r = 363;
  putF64(r + 8, 7); putF64(r + 32, 99);
  put32(r + 117, 0);

  PathHeader hdr{};
  hdr.type = 1;
  hdr.count = 4;
  hdr.pages = 1;
  hdr.per_page = 4096;
  uint8_t hb[73];
  EncodePathHeader(hdr, hb);
  const ResType code = GetPathResID(0, 9, true);
  Handle h = NewHandle(73);
  std::memcpy(*h, hb, 73);
  ASSERT_EQ(AddResInFile(h, refnums.docRefNum, code, -1, ""), noErr);
  h = NewHandle(Size(page.size()));
  std::memcpy(*h, page.data(), page.size());
  ASSERT_EQ(AddResInFile(h, refnums.docRefNum, code, 0, ""), noErr);

  CPath path;
  ASSERT_TRUE(path.open(0, 9));
  ASSERT_EQ(path.count(), 4);
  struct Want {
    int32_t type;
    TPt3d start, end, startAxis, endAxis;
  } want[] = {
      {kFeatLineIJK, {0, 0, 0}, {4, 0, 0}, {0, 0, 1}, {1, 0, 0}},
      {kFeatRapidIJK, {4, 0, 0}, {4, 5, 0}, {0, 1, 0}, {0, 0, -1}},
      {kFeatLineIJK, {4, 5, 0}, {6, 5, 0}, {0, 0, 1}, {-0.8, 0.6, 0}},
      {kFeatPoint, {7, 0, 0}, {7, 0, 0}, {0, 0, 1}, {0, 0, 1}},
  };
  for (int32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    CFeature f;
    ASSERT_TRUE(path.get(i, f));
    EXPECT_EQ(path.type_at(i), +f.type);
    EXPECT_EQ(+f.type, want[i].type);
    EXPECT_TRUE(Same(f.start(), want[i].start));
    EXPECT_TRUE(Same(f.end(), want[i].end));
    if (IsToolAxisKind(f.type)) {
      const TPt3d s = f.start_ijk(), e = f.end_ijk();
      EXPECT_NEAR(s.x, want[i].startAxis.x, 1e-6);
      EXPECT_NEAR(s.y, want[i].startAxis.y, 1e-6);
      EXPECT_NEAR(s.z, want[i].startAxis.z, 1e-6);
      EXPECT_NEAR(e.x, want[i].endAxis.x, 1e-6);
      EXPECT_NEAR(e.y, want[i].endAxis.y, 1e-6);
      EXPECT_NEAR(e.z, want[i].endAxis.z, 1e-6);
    }
  }
}

// Stored records with counts, offsets and lengths that do not fit: read without overrun, and a
// commit repacks only the custom data that is really there.
TEST_F(StoredPathTest, DamagedRecordsReadSafelyAndRepackCleanly) {
  auto record = [](int32_t type) {
    std::string r(121, '\0');
    for (int i = 0; i < 4; ++i) r[117 + size_t(i)] = char(uint32_t(type) >> (8 * i));
    return r;
  };
  auto put32 = [](std::string& r, size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) r[at + size_t(i)] = char(uint32_t(v) >> (8 * i));
  };
  std::string packed = record(7);
  packed[8] = 99;  // more points than a record holds
  std::string farOffset = record(kFeatMarker);
  put32(farOffset, 64, 1000);
  put32(farOffset, 68, 4);
  std::string negative = record(kFeatMarker);
  put32(negative, 64, 0);
  put32(negative, 68, -7);
  std::string good = record(kFeatMarker);
  put32(good, 64, 2);
  put32(good, 68, 3);
  std::string hugeLength = record(kFeatMarker);
  put32(hugeLength, 64, 0);
  put32(hugeLength, 68, 0x7fffffff);
  const std::string unknown = record(200);
  const std::string page = packed + farOffset + negative + good + hugeLength + unknown;

  PathHeader hdr{};
  hdr.type = 1;
  hdr.count = 3 + 5;  // the packed record yields 3 (first of its page), then one each
  hdr.pages = 1;
  hdr.per_page = 4096;
  uint8_t hb[73];
  EncodePathHeader(hdr, hb);
  const ResType code = GetPathResID(0, 14, true);
  auto add = [&](int16_t id, const std::string& bytes) {
    Handle h = NewHandle(Size(bytes.size()));
    std::memcpy(*h, bytes.data(), bytes.size());
    ASSERT_EQ(AddResInFile(h, refnums.docRefNum, code, id, ""), noErr);
  };
  add(-1, std::string(reinterpret_cast<const char*>(hb), 73));
  add(0, page);
  add(-2, "0123456789");

  CPath path;
  ASSERT_TRUE(path.open_ex(0, 14, false, 1, 1));
  ASSERT_EQ(path.count(), 8);
  CFeature f;
  for (int32_t i = 0; i < 3; ++i) {
    ASSERT_TRUE(path.get(i, f));
    EXPECT_EQ(+f.type, kFeatLine);
  }
  const int32_t lengths[] = {0, 0, 3, 0};
  for (int32_t i = 3; i < 7; ++i) {
    ASSERT_TRUE(path.get(i, f));
    EXPECT_EQ(+f.type, kFeatMarker);
    EXPECT_EQ(f.custom_length(), lengths[i - 3]) << i;
  }
  ASSERT_TRUE(path.get(7, f));
  EXPECT_EQ(+f.type, 200);
  ASSERT_TRUE(path.get(4, f));
  path.append(f);  // a change, so that the close repacks
  EXPECT_TRUE(path.close());
  EXPECT_EQ(DocBytes(code, -2), "234");
  ASSERT_TRUE(path.open(0, 14));
  ASSERT_TRUE(path.get(5, f));
  ASSERT_EQ(f.custom_length(), 3);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.custom()), 3), "234");
}

// ---- boxes ----

TEST_F(StoredPathTest, WholePathBoxIsExactAlthoughTheHeaderKeepsItWidened) {
  CPath path;
  ASSERT_TRUE(path.open_ex(0, 8, false, 1, 0));
  path.append(CTool(StrokeStartCT));
  path.append(Line({1, 2, 3}, {4, -5, 6}));
  path.append(Line({4, -5, 6}, {-2, 0, 1}));
  CBox3d box;
  ASSERT_TRUE(path.bbox(box));
  EXPECT_DOUBLE_EQ(box.max.x, 4);
  EXPECT_DOUBLE_EQ(box.min.y, -5);
  EXPECT_DOUBLE_EQ(box.min.x, -2);
  EXPECT_DOUBLE_EQ(box.max.z, 6);
  double v = 0;
  ASSERT_TRUE(path.min_coord(2, v));
  EXPECT_DOUBLE_EQ(v, 1);
  ASSERT_TRUE(path.max_coord(1, v, 2, 2));
  EXPECT_DOUBLE_EQ(v, 0);
  const ResType code = path.code();
  ASSERT_TRUE(path.close());
  const std::string header = DocBytes(code, -1);
  EXPECT_EQ(header[14], 1);
  EXPECT_DOUBLE_EQ(LEF64(header, 15), 4 + xAccuracy);
  EXPECT_DOUBLE_EQ(LEF64(header, 15 + 32), -5 - xAccuracy);

  ASSERT_TRUE(path.open(0, 8));
  ASSERT_TRUE(path.bbox(box));
  EXPECT_DOUBLE_EQ(box.max.x, 4);
  path.append(Line({-2, 0, 1}, {10, 0, 1}));  // invalidates the cached box
  ASSERT_TRUE(path.bbox(box));
  EXPECT_DOUBLE_EQ(box.max.x, 10);
}

// The box of a range is the box of its moves' end points and of nothing outside it, wherever
// the range starts and ends inside the packed runs (decoded a run at a time) and near the path's
// end (read as get reads it from there).
TEST_F(StoredPathTest, ABoxOfARangeHoldsItsMovesOnly) {
  const std::vector<CFeature> want = MixedMoves(160);
  CPath path;
  ASSERT_TRUE(path.open_ex(0, 9, false, 1, 1));
  for (const CFeature& f : want) path.append(f);
  const int32_t n = path.count();
  ASSERT_EQ(n, int32_t(want.size()));
  auto check = [&](int32_t first, int32_t last) {
    CBox3d expect;
    for (int32_t i = first; i <= last; ++i) {
      if (want[size_t(i)].type == kFeatCTool) continue;
      expect.AddPoint(want[size_t(i)].start());
      expect.AddPoint(want[size_t(i)].end());
    }
    CBox3d box;
    EXPECT_EQ(path.bbox(box, first, last), !expect.IsEmpty()) << first << ".." << last;
    if (expect.IsEmpty()) return;
    EXPECT_TRUE(Same(box.min, expect.min) && Same(box.max, expect.max)) << first << ".." << last;
  };
  for (int32_t first = 0; first < 30; ++first)
    for (int32_t last = first; last < first + 12; ++last) check(first, last);
  for (int32_t first = n - 12; first < n; ++first)
    for (int32_t last = first; last < n; ++last) check(first, last);
}

// Every straight kind, packed into runs or stored whole, between arcs and tool changes: the box
// of any range, in space and in plan, is the one the elements' own box functions give element
// by element (in plan each element counts at its start's height), including moves that climb.
TEST_F(StoredPathTest, EveryStraightKindsBoxIsTheBoxOfItsElements) {
  const int32_t kinds[] = {kFeatLine, kFeatRapid, 12, kFeatLineABC, kFeatRapidABC, 32, 33};
  std::vector<CFeature> want;
  TPt3d p{0, 0, 0};
  for (int i = 0; i < 150; ++i) {
    if (i % 23 == 5) {
      want.push_back(CTool(StrokeStartCT));
      continue;
    }
    const TPt3d q{p.x + 1 + i % 4, (i % 2 ? 1.5 : -0.75) * (i % 7), p.z + (i % 5 == 2 ? 2.5 : i % 5 == 3 ? -4 : 0)};
    if (i % 17 == 9) {
      // A half circle in plan about the chord's middle: its box reaches past both ends.
      const TPt3d e{p.x + 6, p.y, p.z};
      want.push_back(MakeArcFeature(p, e, {p.x + 3, p.y, p.z}, 3, i % 2 == 0));
      p = e;
      continue;
    }
    // Runs of one kind, so the runs pack, with a kind change every few moves.
    want.push_back(Move(kinds[(i / 3) % 7], p, q));
    p = q;
  }
  CPath path;
  ASSERT_TRUE(path.open_ex(0, 10, false, 1, 1));
  for (const CFeature& f : want) path.append(f);
  const int32_t n = path.count();
  ASSERT_EQ(n, int32_t(want.size()));
  for (bool planar : {false, true}) {
    auto check = [&](int32_t first, int32_t last) {
      CBox3d expect;
      CFeature f;
      for (int32_t i = first; i <= last; ++i) {
        ASSERT_TRUE(path.get(i, f));
        CBox3d eb;
        eb.max.z = eb.min.z = f.start().z;
        if (planar ? f.bbox(eb) : f.bbox_3d(eb)) expect.Extend(eb);
      }
      CBox3d box;
      const bool any = planar ? path.bbox_2d(box, first, last) : path.bbox(box, first, last);
      ASSERT_EQ(any, !expect.IsEmpty()) << first << ".." << last;
      if (expect.IsEmpty()) return;
      EXPECT_TRUE(Same(box.min, expect.min) && Same(box.max, expect.max))
          << (planar ? "plan " : "space ") << first << ".." << last;
    };
    for (int32_t first = 0; first < n; first += 7)
      for (int32_t last = first; last < std::min(n, first + 40); last += 3) check(first, last);
  }
}

TEST_F(StoredPathTest, ABoxComputedByAReaderRewritesTheHeaderOnly) {
  {
    CPath path;
    ASSERT_TRUE(path.open_ex(0, 15, false, 1, 0));
    path.append(Line({0, 0, 0}, {3, 4, 0}));
    ASSERT_TRUE(path.close());  // no box asked: none stored
  }
  SaveAndReopen();
  const ResType code = GetPathResID(0, 15, false);
  CPath reader;
  ASSERT_TRUE(reader.open(0, 15));
  CBox3d box;
  ASSERT_TRUE(reader.bbox(box));
  ASSERT_TRUE(reader.close());
  Handle header = Get1ResInFile(refnums.docRefNum, code, -1, true);
  Handle page = Get1ResInFile(refnums.docRefNum, code, 0, false);
  ASSERT_NE(header, nullptr);
  ASSERT_NE(page, nullptr);
  EXPECT_NE(GetResAttrs(header) & resChanged, 0);
  EXPECT_EQ(GetResAttrs(page) & resChanged, 0);
  EXPECT_EQ((*header)[14], 1);
}

// ---- whole-path changes ----

TEST_F(StoredPathTest, ClearGivesAStoredPathANewCodeAndDeletesItsResources) {
  CPath path;
  ASSERT_TRUE(path.open_ex(0, 10, false, 1, 0));
  const ResType first = path.code();
  path.clear();  // empty: nothing happens
  EXPECT_EQ(path.code(), first);
  path.append(Line({0, 0, 0}, {1, 0, 0}));
  ASSERT_EQ(path.commit(), noErr);
  EXPECT_TRUE(DocHas(first, -1));
  path.clear();
  EXPECT_EQ(path.count(), 0);
  EXPECT_FALSE(DocHas(first, -1));
  EXPECT_FALSE(DocHas(first, 0));
  path.append(Line({0, 0, 0}, {2, 0, 0}));
  ASSERT_TRUE(path.close());
  const ResType second = GetPathResID(0, 10, false);
  EXPECT_NE(second, 0u);
  EXPECT_NE(second, first);
  EXPECT_TRUE(DocHas(second, 0));
}

TEST_F(StoredPathTest, ADiscardedStoredPathIsDeletedOnRelease) {
  CPath path;
  ASSERT_TRUE(path.open_ex(0, 11, false, 1, 0));
  path.append(Line({0, 0, 0}, {1, 0, 0}));
  ASSERT_EQ(path.commit(), noErr);
  const ResType code = path.code();
  ASSERT_TRUE(DocHas(code, 0));
  path.set_discard(true);
  EXPECT_TRUE(path.will_discard());
  path.close();
  EXPECT_FALSE(DocHas(code, 0));
  EXPECT_FALSE(DocHas(code, -1));
  EXPECT_FALSE(StoredPathExists(0, 11));
}

TEST_F(StoredPathTest, SwapGivesTheStoredKeyTheTemporarysContents) {
  CPath stored;
  ASSERT_TRUE(stored.open_ex(0, 12, false, 1, 0));
  for (int i = 0; i < 3; ++i) stored.append(Line({double(i), 0, 0}, {double(i + 1), 0, 0}));
  ASSERT_EQ(stored.commit(), noErr);
  const ResType oldCode = stored.code();

  CPath tmp;
  ASSERT_TRUE(tmp.open(2, -1));
  tmp.append(Line({0, 0, 0}, {0, 9, 0}));
  CPath readOnly = stored;
  ASSERT_TRUE(readOnly.open(0, 12));
  EXPECT_FALSE(readOnly.swap(tmp));  // needs writable paths
  ASSERT_TRUE(stored.swap(tmp));
  EXPECT_EQ(stored.count(), 1);
  EXPECT_EQ(tmp.count(), 3);
  tmp.close();
  EXPECT_FALSE(DocHas(oldCode, 0));  // the old contents went with the temporary
  readOnly.close();
  ASSERT_TRUE(stored.close());
  ASSERT_TRUE(stored.open(0, 12));
  ASSERT_EQ(stored.count(), 1);
  CFeature f;
  ASSERT_TRUE(stored.get(0, f));
  EXPECT_TRUE(Same(f.end(), {0, 9, 0}));
}

std::vector<CFeature> Square() {
  return {Line({0, 0, 0}, {4, 0, 0}), Line({4, 0, 0}, {4, 4, 0}), Line({4, 4, 0}, {0, 4, 0}),
          Line({0, 4, 0}, {0, 0, 0})};
}

TEST_F(StoredPathTest, RestartAtMovesTheStartOfAClosedPath) {
  struct Case {
    int32_t index;
    double t;
    int32_t count;
    TPt3d start;
  } cases[] = {
      {0, 0.5, 5, {2, 0, 0}},
      {2, 0.25, 5, {3, 4, 0}},
      {1, 0.0, 4, {4, 0, 0}},
      {3, 1.0, 4, {0, 0, 0}},  // the end of the last element is the start of the first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    CPath path;
    ASSERT_TRUE(path.open(2, -1));
    for (const CFeature& f : Square()) path.append(f);
    ASSERT_TRUE(path.restart_at(c.index, c.t));
    ASSERT_EQ(path.count(), c.count);
    TPt3d first, last;
    ASSERT_TRUE(path.first_point(&first, nullptr));
    ASSERT_TRUE(path.last_point(&last, nullptr));
    EXPECT_TRUE(Same(first, c.start));
    EXPECT_TRUE(Same(last, c.start));
    CFeature a, b;
    for (int32_t i = 1; i < path.count(); ++i) {
      path.get(i - 1, a);
      path.get(i, b);
      EXPECT_TRUE(Same(a.end(), b.start())) << i;
    }
  }
}

TEST_F(StoredPathTest, CopiesAndRangeEdits) {
  CPath src;
  ASSERT_TRUE(src.open_ex(2, -1, true, 1, 1));
  src.append(CTool(StrokeStartCT));
  for (const CFeature& f : Square()) src.append(f);

  CPath fast, reversed, moved;
  ASSERT_TRUE(fast.open_ex(2, -1, true, 1, 1));
  ASSERT_TRUE(reversed.open(2, -1));
  ASSERT_TRUE(moved.open(2, -1));
  ASSERT_TRUE(src.copy_to(fast));
  ASSERT_EQ(fast.count(), 5);
  CFeature a, b;
  for (int32_t i = 0; i < 5; ++i) {
    src.get(i, a);
    fast.get(i, b);
    ExpectSameElement(b, a, i);
  }
  ASSERT_TRUE(src.copy_reversed_to(reversed, 1, 4));
  ASSERT_EQ(reversed.count(), 4);
  reversed.get(0, a);
  EXPECT_TRUE(Same(a.start(), {0, 0, 0}));
  EXPECT_TRUE(Same(a.end(), {0, 4, 0}));
  ASSERT_TRUE(src.copy_translated_to(moved, {1, 2, 3}, 1, 2));
  ASSERT_EQ(moved.count(), 2);
  moved.get(1, a);
  EXPECT_TRUE(Same(a.end(), {5, 6, 3}));

  ASSERT_TRUE(moved.mirror(1, 0.0));
  moved.get(1, a);
  EXPECT_TRUE(Same(a.end(), {5, -6, 3}));
  ASSERT_TRUE(moved.set_coord(2, -1.0, 0, 0));
  moved.get(0, a);
  moved.get(1, b);
  EXPECT_EQ(a.end().z, -1.0);
  EXPECT_EQ(b.end().z, 3.0);
  ASSERT_TRUE(moved.set_nibble(2, 6, true));
  moved.get(0, a);
  EXPECT_EQ(a.nibble(2), 6);

  ASSERT_TRUE(reversed.reverse());  // back in the original order
  ASSERT_EQ(reversed.count(), 4);
  reversed.get(0, a);
  EXPECT_TRUE(Same(a.start(), {0, 0, 0}));
  EXPECT_TRUE(Same(a.end(), {4, 0, 0}));
}

// ---- readers ----

TEST_F(StoredPathTest, ReaderWalksItsRangeAndWraps) {
  CPath path;
  ASSERT_TRUE(path.open(2, -1));
  path.append(CTool(StrokeStartCT));
  for (const CFeature& f : Square()) path.append(f);
  path.append(CTool(StrokeEndCT));

  CPathReader r(&path, 1, 4);
  std::vector<int32_t> seen;
  for (r.reset(); !r.at_end(); r.next()) seen.push_back(r.index());
  EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 3, 4}));
  EXPECT_EQ(r.index(), 1);  // back at the first after the end
  r.prev();
  EXPECT_EQ(r.index(), 4);
  EXPECT_TRUE(r.at_end());  // prev does not touch the flag
  EXPECT_FALSE(r.seek(5));
  EXPECT_EQ(r.index(), 4);
  EXPECT_TRUE(r.at_end());  // a failed seek changes nothing
  EXPECT_TRUE(r.seek(2));
  EXPECT_FALSE(r.at_end());  // a reader read to its end reads again from where it was sought
  std::unique_ptr<CLoopReader> clone(r.clone());
  r.next();
  EXPECT_EQ(clone->index(), 2);
  EXPECT_EQ(r.index(), 3);

  CPathReader all(&path);
  TPt3d p;
  int32_t i = -1;
  ASSERT_TRUE(all.first_point(&p, &i));
  EXPECT_EQ(i, 1);
  ASSERT_TRUE(all.last_point(&p, &i));
  EXPECT_EQ(i, 4);
  EXPECT_TRUE(all.is_closed(0.0));
  EXPECT_EQ(all.find_first([](const CFeature& f) { return +f.type == kFeatCTool; }), 0);
  EXPECT_EQ(all.find_first([](const CFeature& f) { return +f.type == kFeatLine && f.end().y == 4; }), 2);
  EXPECT_EQ(all.index(), 2);
  EXPECT_EQ(all.find_first([](const CFeature& f) { return +f.type == kFeatCircle; }), -1);
  CBox3d box;
  ASSERT_TRUE(all.bbox(box));
  EXPECT_EQ(box.max.x, 4);

  path.append(Line({0, 0, 0}, {0, 0, 1e-9}));  // later growth is not seen
  EXPECT_EQ(all.last(), 5);
  EXPECT_FALSE(CPathReader(&path, 2, 5).is_closed(0.0));
}

// Every byte of f and its custom data, as a string to compare.
std::string ElementBytes(const CFeature& f) {
  std::string out(reinterpret_cast<const char*>(static_cast<const trFeature*>(&f)), kFeatureRecordSize);
  if (f.has_custom()) out.append(reinterpret_cast<const char*>(f.custom()), size_t(f.custom_length()));
  return out;
}

// A box scan decodes an element of a kind without a box to its type alone: every element of a
// packed path of runs, control records, markers (custom data, marked with their type) and points
// reads to the same kind and way as a reader's decode gives it, each element of a box kind byte
// for byte, and the box is that of the moves' own points.
TEST_F(StoredPathTest, ABoxScanDecodesKindsWithoutABoxToTheirTypeAlone) {
  std::vector<CFeature> want = MixedMoves(150);
  for (size_t i = 5; i < want.size(); i += 11) {
    CFeature extra;
    switch (i % 4) {
      case 0: MakeMarkerFeature("box", extra); break;
      case 1: extra = CTool(StrokeEndCT); break;
      case 2: {  // custom data of a kind with a box, reaching out of the moves' box
        const TPt3d at = want[i - 1].end();
        extra = Line(at, at + TPt3d{50.0 + double(i), 60, -70});
        ASSERT_TRUE(extra.to_spline_in_place());
        ASSERT_EQ(+extra.type, kFeatSpline);
        break;
      }
      default: extra = Move(kFeatPoint, want[i - 1].end(), want[i - 1].end()); break;
    }
    want.insert(want.begin() + std::ptrdiff_t(i), extra);
  }
  CPath path;
  ASSERT_TRUE(path.open_ex(0, 10, false, 1, 1));
  for (const CFeature& f : want) path.append(f);
  const int32_t n = path.count();
  ASSERT_EQ(n, int32_t(want.size()));
  PathReadBlock all, boxes;
  boxes.box_kinds_only = true;
  int32_t skipped = 0;
  for (int32_t i = 0; i < n;) {
    const int32_t got = path.decode(i, n - 1, all);
    ASSERT_GT(got, 0) << i;
    ASSERT_EQ(path.decode(i, n - 1, boxes), got) << i;
    for (int32_t k = 0; k < got; ++k) {
      const PathReadBlock::Element &a = all.e[k], &b = boxes.e[k];
      ASSERT_EQ(+a.how, +b.how) << "element " << i + k;
      ASSERT_EQ(+a.rec.type, +b.rec.type) << "element " << i + k;
      ASSERT_EQ(+a.rec.type, +want[size_t(i + k)].type) << "element " << i + k;
      if (a.how == PathReadBlock::kCustom) {  // its type only, the element read through get
        EXPECT_TRUE(a.rec.type == kFeatMarker || a.rec.type == kFeatSpline) << "element " << i + k;
        continue;
      }
      if (!HasBoxKind(a.rec.type)) {
        skipped += a.how == PathReadBlock::kWhole;
        continue;
      }
      CFeature fa, fb;
      all.put(k, fa);
      boxes.put(k, fb);
      EXPECT_EQ(ElementBytes(fa), ElementBytes(fb)) << "element " << i + k;
    }
    i += got;
  }
  // Every control record was one of them: those among the moves and the ones added.
  const auto controls = std::count_if(want.begin(), want.end(), [](const CFeature& f) { return f.type == kFeatCTool; });
  EXPECT_GE(controls, 5);
  EXPECT_EQ(skipped, int32_t(controls));
  // A range short of the whole path: its box is scanned, not the header's widened one.
  CBox3d expect;
  for (int32_t i = 1; i < n; ++i) {
    const CFeature& f = want[size_t(i)];
    if (!HasBoxKind(f.type)) continue;
    expect.AddPoint(f.start());
    expect.AddPoint(f.end());
  }
  CBox3d box;
  ASSERT_TRUE(path.bbox(box, 1, n - 1));
  EXPECT_TRUE(Same(box.min, expect.min) && Same(box.max, expect.max));
}

// A walk one element at a time, forwards or backwards, takes a short step from the element it
// stood on; it must read what the general walk from two elements away reads, at the ends of
// records and pages, in the first and last elements and before and after a commit.
TEST_F(StoredPathTest, StepByStepWalksReadWhatJumpsRead) {
  const std::vector<CFeature> want = MixedMoves(20000);
  CPath path;
  ASSERT_TRUE(path.open_ex(0, 1, false, 1, 1));  // packed
  for (const CFeature& f : want) path.append(f);
  ASSERT_GE(path.page_count(), 2);
  const int32_t n = path.count();
  auto read = [&](int32_t i) {
    CFeature f;
    EXPECT_TRUE(path.get(i, f)) << "element " << i;
    return ElementBytes(f);
  };
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    std::vector<std::string> jumped(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
      read(i >= 2 ? i - 2 : i + 2);  // two away: the general walk, never the short step
      jumped[size_t(i)] = read(i);
    }
    for (int32_t i = 0; i < n; ++i) {
      ASSERT_EQ(read(i), jumped[size_t(i)]) << "forwards, element " << i;
      ASSERT_EQ(path.type_at(i), +want[size_t(i)].type) << "element " << i;
    }
    for (int32_t i = n - 1; i >= 0; --i) {
      ASSERT_EQ(path.type_at(i), +want[size_t(i)].type) << "element " << i;
      ASSERT_EQ(read(i), jumped[size_t(i)]) << "backwards, element " << i;
    }
    CFeature f;
    ASSERT_TRUE(path.get(0, f));
    ExpectSameElement(f, want[0], 0);
    ASSERT_TRUE(path.get(n - 1, f));
    ExpectSameElement(f, want[size_t(n - 1)], n - 1);
    ASSERT_EQ(path.commit(), noErr);
  }
}

// A reader walking forwards decodes ahead in blocks; what it gives must be what get gives, byte
// for byte (fields a packed move does not carry keep what the element held before, in both),
// across pages, custom data and the path's last elements, and after a change of an element
// it has already decoded.
TEST_F(StoredPathTest, ReaderGivesEveryElementAsGetDoes) {
  for (int32_t type : {1, 0}) {
    SCOPED_TRACE(type);
    CPath path;
    ASSERT_TRUE(path.open_ex(0, int16_t(20 + type), false, 1, type));
    const std::vector<CFeature> mixed = MixedMoves(20000);
    for (size_t i = 0; i < mixed.size(); ++i) {
      path.append(mixed[i]);
      if (i % 501 == 3) {
        CFeature m;
        MakeMarkerFeature("m", m);
        const std::string data(1 + i % 7, char('a' + i % 26));
        m.set_marker_data(int32_t(data.size()), data.data());
        path.append(m);
      }
    }
    ASSERT_EQ(path.commit(), noErr);  // half the walk reads custom data from the stored block
    for (int i = 0; i < 300; ++i) path.append(Line({0, 0, double(i)}, {1, 0, double(i)}));

    const int32_t n = path.count();
    ASSERT_GT(path.page_count(), 1);
    auto walk = [&](const char* what, int32_t changeAt) {
      SCOPED_TRACE(what);
      CPathReader reader(&path);
      CFeature byReader, byGet;
      int32_t i = 0;
      for (reader.reset(); !reader.at_end(); reader.next(), ++i) {
        ASSERT_EQ(reader.index(), i);
        reader.current(byReader);
        ASSERT_TRUE(path.get(i, byGet));
        ASSERT_EQ(ElementBytes(byReader), ElementBytes(byGet)) << "element " << i;
        if (i == changeAt) path.put(i + 1, Line({-7, -7, -7}, {-8, -8, -8}));
      }
      EXPECT_EQ(i, n);
    };
    walk("as written", -1);
    walk("with a change ahead", 9001);
    CFeature f;
    ASSERT_TRUE(path.get(9002, f));
    EXPECT_EQ(f.end().x, -8.0);  // the walk above saw it as get does

    // Backwards and after a seek the reader reads single elements, the same ones.
    CPathReader reader(&path);
    CFeature a, b;
    reader.seek(n - 1);
    for (int32_t i = n - 1; i > n - 5000; --i, reader.prev()) {
      ASSERT_EQ(reader.index(), i);
      reader.current(a);
      ASSERT_TRUE(path.get(i, b));
      ASSERT_EQ(ElementBytes(a), ElementBytes(b)) << "element " << i;
    }
  }
}

// Readers of ranges that begin and end inside runs, near the path's end and across a page, that
// skip elements (next without current) and ask one twice: each element as get gives it.
TEST_F(StoredPathTest, AReaderOfAnyRangeGivesWhatGetGives) {
  CPath path;
  ASSERT_TRUE(path.open_ex(0, 22, false, 1, 1));
  for (const CFeature& f : MixedMoves(20000)) path.append(f);
  const int32_t n = path.count();
  ASSERT_EQ(path.page_count(), 2);  // the first page's 4096 records end near element 14,000
  struct Range {
    int32_t first, last;
  };
  const Range ranges[] = {{0, -1}, {1, 2},           {3, 70},        {5, 6},         {63, 64},
                          {64, 200}, {12001, 16999}, {n - 70, -1},   {n - 3, n - 1}, {n - 2, n - 2}};
  CFeature byReader, byGet;
  for (const Range& r : ranges) {
    for (int skip : {1, 2, 3}) {
      SCOPED_TRACE(::testing::Message() << "range " << r.first << ".." << r.last << ", every " << skip);
      CPathReader reader(&path, r.first, r.last);
      const int32_t last = r.last < 0 ? n - 1 : r.last;
      int32_t i = r.first, read = 0;
      for (reader.reset(); !reader.at_end(); reader.next(), ++i) {
        ASSERT_EQ(reader.index(), i);
        if ((i - r.first) % skip != 0) continue;
        reader.current(byReader);
        if (skip == 3) reader.current(byReader);  // asked again: the same element
        ASSERT_TRUE(path.get(i, byGet));
        ASSERT_EQ(ElementBytes(byReader), ElementBytes(byGet)) << "element " << i;
        ++read;
      }
      EXPECT_EQ(i, last + 1);
      EXPECT_EQ(read, (last - r.first) / skip + 1);
    }
  }
}

// Runs of lines and rapids of every length between whole moves that they start from (half
// circles and points, whose stored end begins the run after them), control records and markers
// with custom data, over three pages. Every reader (the whole path, ranges that start or end
// inside a run or at a page's end, walks that step back now and then) gives each element as it
// was written, and byte for byte as get gives it.
TEST_F(StoredPathTest, AReaderOverRunsBetweenWholeMovesGivesTheMovesWritten) {
  std::vector<CFeature> written;
  TPt3d p{0, 0, 0};
  for (int i = 0; written.size() < 26000; ++i) {
    const int kind = i % 23;
    if (kind == 5) {  // a half circle from the run's end, alternately turning either way
      CFeature c = Move(kFeatCircle, p, p + TPt3d{1, 0, 0});
      FeatCircle& a = c.u.std_feat.feat_type.acircle;
      a.radius = 0.5;
      a.centre[0] = p.x + 0.5;
      a.centre[1] = p.y;
      a.centre[2] = p.z;
      a.direction = (i / 23) % 2;
      written.push_back(c);
      p = c.end();
    } else if (kind == 11) {
      written.push_back(Move(kFeatPoint, p, p));
    } else if (kind == 17 && i % 3 == 0) {
      written.push_back(CTool(StrokeStartCT));
    } else if (kind == 19 && i % 5 == 0) {
      CFeature m;
      MakeMarkerFeature("run", m);
      const std::string data(1 + i % 5, char('a' + i % 26));
      m.set_marker_data(int32_t(data.size()), data.data());
      written.push_back(m);
    } else {
      const TPt3d q{p.x + 0.25 * (1 + i % 3), (i % 2) ? 1.0 + 0.001 * i : -0.5, p.z + (i % 7 == 0 ? 1 : 0)};
      written.push_back(Move((i / 7) % 3 == 2 ? kFeatRapid : kFeatLine, p, q));
      p = q;
    }
  }
  CPath path;
  ASSERT_TRUE(path.open_ex(0, 23, false, 1, 1));
  for (const CFeature& f : written) path.append(f);
  const int32_t n = path.count();
  ASSERT_EQ(n, int32_t(written.size()));
  ASSERT_EQ(path.page_count(), 3);

  // The element as written: a packed move carries its type and ends; every other element is its
  // whole record (a point reads with its end at its start), custom data included.
  auto expectWritten = [&](const CFeature& got, int32_t i) {
    const CFeature& w = written[size_t(i)];
    ASSERT_EQ(+got.type, +w.type) << "element " << i;
    if (w.type == kFeatCTool) {
      EXPECT_EQ(+got.u.ctool.code, +w.u.ctool.code) << "element " << i;
      return;
    }
    if (w.type == kFeatMarker) {
      ASSERT_EQ(got.custom_length(), w.custom_length()) << "element " << i;
      EXPECT_EQ(std::memcmp(got.custom(), w.custom(), size_t(w.custom_length())), 0) << "element " << i;
      return;
    }
    EXPECT_TRUE(Same(got.start(), w.start())) << "element " << i;
    EXPECT_TRUE(Same(got.end(), w.end())) << "element " << i;
    if (w.type == kFeatCircle) {
      const FeatCircle &a = got.u.std_feat.feat_type.acircle, &b = w.u.std_feat.feat_type.acircle;
      const double ra = a.radius, rb = b.radius, ca = a.centre[0], cb = b.centre[0];
      const int32_t da = a.direction, db = b.direction;
      EXPECT_EQ(ra, rb) << "element " << i;
      EXPECT_EQ(ca, cb) << "element " << i;
      EXPECT_EQ(da, db) << "element " << i;
    }
  };
  // About 9,000 elements a page here: the whole path and the long ranges cross both page ends.
  struct Range {
    int32_t first, last;
    int back;  // every back-th element, a step back and forth again
  };
  const Range ranges[] = {{0, -1, 0},     {0, -1, 5},      {2, 3, 0},     {6, 40, 3},      {63, 129, 0},
                          {8000, 17000, 7}, {12000, 25000, 0}, {n - 65, -1, 0}, {n - 3, -1, 2}, {n - 1, -1, 0}};
  CFeature byReader, byGet;
  for (const Range& r : ranges) {
    SCOPED_TRACE(::testing::Message() << "range " << r.first << ".." << r.last << ", back every " << r.back);
    CPathReader reader(&path, r.first, r.last);
    const int32_t last = r.last < 0 ? n - 1 : r.last;
    int32_t i = r.first;
    for (reader.reset(); !reader.at_end(); reader.next(), ++i) {
      ASSERT_EQ(reader.index(), i);
      reader.current(byReader);
      expectWritten(byReader, i);
      ASSERT_TRUE(path.get(i, byGet));
      ASSERT_EQ(ElementBytes(byReader), ElementBytes(byGet)) << "element " << i;
      if (r.back > 0 && i > r.first && (i - r.first) % r.back == 0) {
        reader.prev();
        ASSERT_EQ(reader.index(), i - 1);
        reader.current(byReader);
        expectWritten(byReader, i - 1);
        ASSERT_TRUE(path.get(i - 1, byGet));
        ASSERT_EQ(ElementBytes(byReader), ElementBytes(byGet)) << "back to element " << i - 1;
        reader.next();
        ASSERT_EQ(reader.index(), i);
        reader.current(byReader);
        ASSERT_TRUE(path.get(i, byGet));
        ASSERT_EQ(ElementBytes(byReader), ElementBytes(byGet)) << "on again to element " << i;
      }
    }
    EXPECT_EQ(i, last + 1);
  }
}

// Records of every kind a walk meets after a page's first, with point counts a record cannot
// hold: the reader, which decodes runs in blocks, gives each element as get gives it alone.
TEST_F(StoredPathTest, ReaderGivesWhatGetGivesOverOddRecords) {
  double next = 1;
  auto record = [&](int32_t type, int16_t count, int points, int stride) {
    std::string r(121, '\0');
    for (int i = 0; i < 4; ++i) r[117 + size_t(i)] = char(uint32_t(type) >> (8 * i));
    r[8] = char(count & 0xff);
    r[9] = char((count >> 8) & 0xff);
    for (int k = 0; k < points; ++k)
      for (int c = 0; c < 3; ++c) {
        const double v = next++;
        std::memcpy(&r[10 + size_t(stride * k + 8 * c)], &v, 8);
      }
    if (stride == 36)  // the float tool axes of a legacy record: straight up
      for (int k = 0; k < points; ++k) {
        const float up = 1.0f;
        std::memcpy(&r[10 + size_t(36 * k + 32)], &up, 4);
      }
    return r;
  };
  auto whole = [&](int32_t type) {  // a whole move record: start at 8, end at 32
    std::string r = record(type, 0, 0, 24);
    for (int c = 0; c < 6; ++c) {
      const double v = next++;
      std::memcpy(&r[8 + size_t(8 * c)], &v, 8);
    }
    return r;
  };
  std::string page;  // one record after the other, so that the coordinates count up along the page
  page += record(7, 3, 3, 24);
  page += record(7, 0, 1, 24);
  page += record(8, 99, 4, 24);
  page += whole(kFeatCircle);
  page += record(7, 2, 2, 24);
  page += record(9, 2, 2, 36);
  page += whole(kFeatPoint);
  page += record(8, 4, 4, 24);
  page += whole(kFeatLine);
  page += record(7, 1, 1, 24);
  // Yields: 2 (a page's first record holds its start), 1, 4, 1, 2, 2, 1, 4, 1, 1.
  const int32_t count = 19;
  ASSERT_NO_FATAL_FAILURE(StoreOnePage(1, count, 13, page));
  CPath path;
  ASSERT_TRUE(path.open(0, 13));
  ASSERT_EQ(path.error(), noErr);
  ASSERT_EQ(path.count(), count);
  CPathReader reader(&path);
  CFeature byReader, byGet;
  int32_t i = 0;
  for (reader.reset(); !reader.at_end(); reader.next(), ++i) {
    reader.current(byReader);
    ASSERT_TRUE(path.get(i, byGet));
    ASSERT_EQ(ElementBytes(byReader), ElementBytes(byGet)) << "element " << i;
  }
  EXPECT_EQ(i, count);
  ASSERT_TRUE(path.get(3, byGet));  // the first move of the 99-point record: from the point before
  EXPECT_EQ(byGet.start().x, 10.0);
  EXPECT_EQ(byGet.end().x, 13.0);
  // The moves of the legacy record carry their axes (straight up) and nothing else in the axis
  // headers, however they are read.
  for (int32_t k : {10, 11}) {
    reader.seek(k);
    for (CFeature* f : {&reader.current(byReader), (path.get(k, byGet), &byGet)}) {
      ASSERT_EQ(+f->type, kFeatLineIJK);
      const uint8_t* axes = f->u.std_feat.feat_type.raw;
      EXPECT_EQ(axes[0] | (axes[1] << 8), 2) << "element " << k;
      EXPECT_EQ(axes[18] | (axes[19] << 8), 2) << "element " << k;
    }
  }
}

// A whole record is read as the bytes it is stored as, every one of them (the head, the body and
// all four bytes of the type), whatever the element read into held before; a point's end is its
// start. A reader gives the same.
TEST_F(StoredPathTest, AWholeRecordReadsAsItsStoredBytes) {
  const int32_t types[] = {kFeatLine, kFeatCircle, kFeatThread, kFeatPoint, kFeatRapid, kFeatDwell, kFeatCTool};
  uint32_t seed = 0x9E3779B9u;
  auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return uint8_t(seed >> 24);
  };
  std::vector<std::string> records;
  std::string page;
  for (int r = 0; r < 21; ++r) {
    std::string rec(121, '\0');
    for (char& c : rec) c = char(next());
    const int32_t t = types[size_t(r) % std::size(types)];
    for (int i = 0; i < 4; ++i) rec[117 + size_t(i)] = char(uint32_t(t) >> (8 * i));
    records.push_back(rec);
    page += rec;
  }
  for (int16_t pathType : {int16_t(0), int16_t(1)}) {
    SCOPED_TRACE(pathType);
    const int16_t index = int16_t(14 + pathType);
    ASSERT_NO_FATAL_FAILURE(StoreOnePage(pathType, int32_t(records.size()), index, page));
    CPath path;
    ASSERT_TRUE(path.open(0, index));
    ASSERT_EQ(path.error(), noErr);
    ASSERT_EQ(path.count(), int32_t(records.size()));
    CPathReader reader(&path);
    CFeature byReader;
    for (int32_t i = 0; i < path.count(); ++i) {
      // Read over an element that holds a block and other bytes everywhere.
      CFeature byGet;
      byGet.set_type(kFeatSpline);
      std::memset(byGet.head, 0x5A, sizeof byGet.head);
      std::memset(byGet.u.raw, 0xA5, sizeof byGet.u.raw);
      ASSERT_TRUE(path.get(i, byGet));
      std::string want = records[size_t(i)];
      if (byGet.type == kFeatPoint) std::memcpy(&want[32], &want[8], 24);
      EXPECT_EQ(ElementBytes(byGet), want) << "element " << i;
      EXPECT_EQ(byGet.custom_length(), 0) << "element " << i;
      reader.seek(i);
      reader.current(byReader);
      EXPECT_EQ(ElementBytes(byReader), ElementBytes(byGet)) << "element " << i;
    }
  }
}

// A packed path whose count promises four times what its records yield reads its elements from
// either end and nothing in the gap between, whichever element a reader stood on before: a box
// of a range in the gap is empty, after a read that leaves the path's position short of the gap
// (each index of the range then stops at once where the walk from there stopped before).
TEST_F(StoredPathTest, ADamagedPathsGapReadsAsNothingFromWhereverTheWalkStands) {
  std::string record(121, '\0');
  record[117] = 7;  // a packed record of one point
  record[8] = 1;
  std::string page;
  for (int r = 0; r < 4096; ++r) {
    const double x = r;
    std::memcpy(&record[10], &x, 8);
    page += record;
  }
  // The records yield 4095: the first of the page holds only its start.
  const int32_t count = 4 * 4096;
  ASSERT_NO_FATAL_FAILURE(StoreOnePage(1, count, 12, page));
  CPath path;
  ASSERT_TRUE(path.open(0, 12));
  ASSERT_EQ(path.error(), noErr);
  CFeature f;
  ASSERT_TRUE(path.get(2000, f));  // from the start: record 2001
  EXPECT_EQ(f.end().x, 2001.0);
  CBox3d box;
  EXPECT_FALSE(path.bbox_2d(box, 5000, 9000));
  EXPECT_FALSE(path.get(6000, f));
  ASSERT_TRUE(path.get(4094, f));  // the last the start reaches
  EXPECT_EQ(f.end().x, 4095.0);
  ASSERT_TRUE(path.get(count - 1, f));  // the end reaches back as far
  EXPECT_EQ(f.end().x, 4095.0);
  ASSERT_TRUE(path.get(count - 4095, f));
  EXPECT_EQ(f.end().x, 1.0);
  EXPECT_FALSE(path.get(count - 4096, f));
  EXPECT_EQ(path.error(), noErr);
}

TEST_F(StoredPathTest, ReaderOverNothingIsAtEnd) {
  CPath path;
  ASSERT_TRUE(path.open(2, -1));
  CPathReader empty(&path);
  EXPECT_TRUE(empty.at_end());
  empty.reset();
  EXPECT_TRUE(empty.at_end());
  path.append(Line({0, 0, 0}, {1, 0, 0}));
  CPathReader backwards(&path, 1, 0);
  EXPECT_TRUE(backwards.at_end());
  TPt3d p;
  EXPECT_FALSE(backwards.first_point(&p, nullptr));
  EXPECT_FALSE(backwards.has_splines());
}

}  // namespace
