// The solids of a process group's stored face and edge selections, and a solid of the group
// replaced by another, on blocks of the body interface's test kit. The stored records are
// written here by hand: solid, the entity's modeller id, the value.
#include "plugins/api/pgroup/pgroup_api.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "plugins/api/qv_plugin.h"
#include "solids/profiles/profile_marker_list.h"
#include "solids/selection/solid_list.h"
#include "solids/tests/table/table_fixture.h"

namespace {

struct Rec {
  int32_t solid;
  uint64_t id;
  int32_t value;
};

std::string Records(const std::vector<Rec>& recs) {
  std::string s;
  for (const Rec& r : recs) {
    char b[16];
    std::memcpy(b, &r.solid, 4);
    std::memcpy(b + 4, &r.id, 8);
    std::memcpy(b + 12, &r.value, 4);
    s.append(b, 16);
  }
  return s;
}

std::vector<Rec> Decode(const std::string& bytes) {
  std::vector<Rec> out;
  for (size_t at = 0; at + 16 <= bytes.size(); at += 16) {
    Rec r{};
    std::memcpy(&r.solid, bytes.data() + at, 4);
    std::memcpy(&r.id, bytes.data() + at + 4, 8);
    std::memcpy(&r.value, bytes.data() + at + 12, 4);
    out.push_back(r);
  }
  return out;
}

class PGroupSolids : public solidtest::SolidTableTest {
 protected:
  void SetUp() override {
    SolidTableTest::SetUp();
    if (HasFatalFailure()) return;
    GetSolidSelectList().ClearQuiet();
    a_ = AddBlock("a");
    b_ = AddBlock("b");
    c_ = AddBlock("c");
    d_ = AddBlock("d");
    ASSERT_GT(a_, 0);
    ASSERT_GT(d_, c_);
  }
  void TearDown() override {
    GetSolidSelectList().ClearQuiet();
    SolidTableTest::TearDown();
  }
  static std::vector<uint64_t> FaceIds(int32_t solid) {
    std::vector<uint64_t> ids;
    for (CBiFace f = CBiBody(GetSolidBiId(solid)).first_topology().first_face(); f.is(); f = f.next())
      ids.push_back(uint64_t(f.id()));
    return ids;
  }
  static uint64_t EdgeId(int32_t solid) {
    return uint64_t(CBiBody(GetSolidBiId(solid)).first_topology().first_edge().id());
  }
  static void Put(const char (&type)[5], int16_t group, const std::string& bytes) {
    Handle h = NewHandle(Size(bytes.size()));
    std::memcpy(*h, bytes.data(), bytes.size());
    AddDocRes(h, FourCC(type), group, "");
  }
  static std::string Res(const char (&type)[5], int16_t group) {
    Handle h = GetDocRes(FourCC(type), group, true);
    if (!h || !*h) return "<missing>";
    return std::string(*h, size_t(GetHandleSize(h)));
  }
  static std::vector<int32_t> Solids(int32_t group) {
    int32_t count = -1;
    EXPECT_EQ(qv_GetPGroupNumSolSel(group, &count), 0);
    std::vector<int32_t> list(size_t(count < 0 ? 0 : count) + 1, -7);
    EXPECT_EQ(qv_GetPGroupSolSelList(group, list.data()), 0);
    EXPECT_EQ(list.back(), -7) << "nothing past the count";
    list.pop_back();
    return list;
  }
  int32_t a_ = 0, b_ = 0, c_ = 0, d_ = 0;
};

// One entry per solid, whether its entities are faces or edges or both; records of a solid the
// part does not hold, or of ids its body does not have, make no entry.
TEST_F(PGroupSolids, TheGroupsSolidsAreOnePerSolidOfItsFacesAndEdges) {
  const std::vector<uint64_t> fa = FaceIds(a_), fc = FaceIds(c_);
  Put("psol", 4, Records({{a_, fa[0], 1}, {a_, fa[1], 1}, {c_, fc[2], 3}, {99, fa[0], 1}}));
  Put("pedg", 4, Records({{b_, EdgeId(b_), 2}, {a_, EdgeId(a_), 2}}));
  Put("psol", 5, Records({{b_, fa[0], 1}}));  // an id of another body
  EXPECT_EQ(Solids(4), (std::vector<int32_t>{a_, b_, c_}));
  EXPECT_EQ(Solids(5), std::vector<int32_t>{});
  EXPECT_EQ(Solids(6), std::vector<int32_t>{}) << "a group without selections";
  EXPECT_EQ(Solids(70000), std::vector<int32_t>{});
  EXPECT_EQ(qv_GetPGroupNumSolSel(4, nullptr), 0);
  EXPECT_EQ(qv_GetPGroupSolSelList(4, nullptr), 0);
  EXPECT_EQ(GetSolidSelectList().Count(kSolidListAny), 0) << "the current selection is not touched";
}

// A solid picked face by face keeps its entities under the new number; the others' records
// and the edge list are written back as they were.
TEST_F(PGroupSolids, ReplacingAPartlyPickedSolidRenumbersItsRecords) {
  const std::vector<uint64_t> fa = FaceIds(a_), fc = FaceIds(c_);
  Put("psol", 4, Records({{a_, fa[0], 1}, {c_, fc[2], 3}, {a_, fa[3], 5}}));
  Put("pedg", 4, Records({{b_, EdgeId(b_), 2}}));
  ASSERT_EQ(qv_ReplacePGroupSol(4, a_, d_, 1), 0);
  const std::vector<Rec> faces = Decode(Res("psol", 4));
  ASSERT_EQ(faces.size(), 3u);
  struct Want {
    int32_t solid;
    uint64_t id;
    int32_t value;
  };
  const Want want[] = {{d_, fa[0], 1}, {c_, fc[2], 3}, {d_, fa[3], 5}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(faces[i].solid, want[i].solid) << i;
    EXPECT_EQ(faces[i].id, want[i].id) << i;
    EXPECT_EQ(faces[i].value, want[i].value) << i;
  }
  const std::vector<Rec> edges = Decode(Res("pedg", 4));
  ASSERT_EQ(edges.size(), 1u);
  EXPECT_EQ(edges[0].solid, b_);
  EXPECT_EQ(edges[0].id, EdgeId(b_));
  EXPECT_EQ(GetSolidSelectList().Count(kSolidListAny), 0);
}

// A solid whose every face was picked, with the flag, becomes every face of the new solid;
// without the flag it is renumbered like any other.
TEST_F(PGroupSolids, AWholeBodyPickFollowsTheNewBodyWithTheFlag) {
  const std::vector<uint64_t> fa = FaceIds(a_), fd = FaceIds(d_);
  ASSERT_EQ(fa.size(), 6u);
  std::vector<Rec> whole;
  for (uint64_t id : fa) whole.push_back({a_, id, 1});
  for (const int32_t flag : {1, 0}) {
    Put("psol", 4, Records(whole));
    ASSERT_EQ(qv_ReplacePGroupSol(4, a_, d_, flag), 0);
    const std::vector<Rec> faces = Decode(Res("psol", 4));
    ASSERT_EQ(faces.size(), 6u) << flag;
    std::vector<uint64_t> ids;
    for (const Rec& r : faces) {
      EXPECT_EQ(r.solid, d_) << flag;
      ids.push_back(r.id);
    }
    std::sort(ids.begin(), ids.end());
    std::vector<uint64_t> expect = flag ? fd : fa;
    std::sort(expect.begin(), expect.end());
    EXPECT_EQ(ids, expect) << flag;
    // Renumbered records keep the old body's ids, which the new body does not have.
    EXPECT_EQ(Solids(4), flag ? std::vector<int32_t>{d_} : std::vector<int32_t>{}) << flag;
  }
}

// A solid the group does not hold leaves its lists alone; a group without selections stays
// without them; the profile selection's solid numbers follow the replacement.
TEST_F(PGroupSolids, OtherSolidsAndGroupsAreLeftAloneAndTheProfileSelectionFollows) {
  const std::vector<uint64_t> fc = FaceIds(c_);
  const std::string stored = Records({{c_, fc[0], 1}});
  Put("psol", 4, stored);
  EXPECT_EQ(qv_ReplacePGroupSol(4, a_, d_, 1), 0);
  EXPECT_EQ(Res("psol", 4), stored);
  EXPECT_EQ(qv_ReplacePGroupSol(6, c_, d_, 0), 0);
  EXPECT_EQ(Res("psol", 6), "<missing>");
  EXPECT_EQ(Res("pedg", 6), "<missing>");

  // A version word, then a path block naming solids 12, c and 12, then an empty marker block.
  auto le32 = [](int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
  auto pslc = [&](const std::vector<int32_t>& solids) {
    std::string r = le32(1) + le32(1) + std::string(2, '\0') + std::string(8, '\0') +
                    le32(int32_t(solids.size()));
    for (size_t k = 0; k < solids.size(); ++k)
      r += le32(1) + le32(int32_t(k)) + le32(solids[k]) + std::string(8, '\x5A');
    return r + le32(1) + le32(0);
  };
  Put("pslc", 6, pslc({12, c_, 12}));
  int32_t before = -1;
  ASSERT_EQ(qv_GetPGroupNumProfileSolSel(6, &before), 0);
  ASSERT_EQ(before, 2) << "the fixture's record holds its references";
  EXPECT_EQ(qv_ReplacePGroupSol(6, 12, d_, 0), 0);
  std::vector<int32_t> list(3, -7);
  ASSERT_EQ(qv_GetPGroupSolProfileSelList(6, list.data()), 0);
  EXPECT_EQ(list, (std::vector<int32_t>{d_, c_, -7}));
}

}  // namespace
