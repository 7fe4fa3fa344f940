// Toolpath streams read back into an operation's stored toolpath: records, units, arcs, the Z
// shift, and streams that are missing, cut short or never ended.
#include "document/palette_refresh.h"
#include "pathdata/elements/geom_arc.h"
#include "toolpaths/tests/adv3d/adv3d_stream_fixture.h"

#include <cmath>
#include <limits>

using namespace adv3dtest;

namespace {

// A control feature shows only its code here, so a 37 stands without its value and a test that
// cares about the value reads level[0] itself.
std::string Kinds(const std::vector<CFeature>& fs) {
  std::string out;
  for (const CFeature& f : fs) {
    if (!out.empty()) out += ' ';
    switch (f.type) {
      case kFeatLine: out += "L"; break;
      case kFeatRapid: out += "R"; break;
      case kFeatCircle: out += "C"; break;
      case kFeatArc3D: out += "A"; break;
      case kFeatCTool: out += std::to_string(f.u.ctool.code); break;
      default: out += "?" + std::to_string(f.type);
    }
  }
  return out;
}

// A tolerance of 0 asks for equal coordinates, which the joining line test uses.
void ExpectPoint(const TPt3d& p, const TPt3d& want, double tol, const char* what) {
  EXPECT_NEAR(p.x, want.x, tol) << what;
  EXPECT_NEAR(p.y, want.y, tol) << what;
  EXPECT_NEAR(p.z, want.z, tol) << what;
}

constexpr int16_t kOp = 3;

class ToolpathRead : public StreamTest {
 protected:
  // The base SetUp comes first because the two resource files are used right after it. UseResFile
  // picks the file that addresource writes to: the message list goes into the language file, then
  // the part file is made current again. The operation starts with status 1, which the tests below
  // take as not computed.
  void SetUp() override {
    StreamTest::SetUp();
    UseResFile(langRef_);
    addresource(StrList({"No toolpath came back."}), FourCC("STR#"), 157, "");
    UseResFile(partRef_);
    PendingOp(kOp, 1);
  }
  // Reads the bytes as the operation's stream; true when the reader took it as complete.
  bool Read(const std::string& bytes, double linkValue = 0, double zShift = 0) {
    // The manager lives only for this call. What the tests check afterwards, the stored toolpath
    // and the status, belongs to the operation, so it outlasts the manager.
    CAdv3DToolpathMgr mgr(kOp);
    mgr.file_name_ = Write("op.dat", bytes);
    mgr.link_value_ = linkValue;
    mgr.link_z_ = 10;
    mgr.z_shift_ = zShift;
    return mgr.ReadToolpath();
  }
};

const double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST_F(ToolpathRead, StreamsOfRecordsBecomeTheStoredToolpath) {
  // Two link moves and a cut without an end record, so a case can finish it, break it off or leave
  // it open.
  const std::string cut = Stream().header().move(0, 0, 5, 0).move(1, 1, 5, 0).move(2, 3, 0, 2).s;
  struct Case {
    const char* what;
    std::string bytes;
    double linkValue;
    bool complete;
    std::string kinds;
    int32_t status;
  };
  // The end record decides the status, not the number of features. Header and code 7 alone give an
  // empty toolpath with status 2, while the full cut without code 7 gives status 1 and stores
  // nothing. The first move only sets the current point, so three moves make two features, and the
  // first flush then drops the rapid when there is no link value.
  const Case cases[] = {
      {"rapid dropped by the first flush", cut + Stream().code(7).s, 0, true, "L", 2},
      {"rapid as a link feed", cut + Stream().code(7).s, 2.5, true, "37 L 16 L", 2},
      {"header and end only: empty, computed", Stream().header().code(7).s, 0, true, "", 2},
      {"a move right after the header only sets the point",
       Stream().header().move(4, 4, 4, 2).code(7).s, 0, true, "", 2},
      {"codes 6 and unknown ones are passed over",
       Stream().header().code(6).code(99).move(0, 0, 0, 2).move(1, 0, 0, 2).code(7).s, 0, true,
       "L", 2},
      {"no end record: not computed", cut, 0, false, "", 1},
      {"a move cut short by the end of the file: not computed",
       cut + Stream().code(3).s + std::string(10, '\x01'), 0, false, "", 1},
      {"a header cut short", Stream().code(2).s + std::string(127, '\0'), 0, false, "", 1},
      {"a code cut short", cut + Stream().code(7).s.substr(0, 3), 0, false, "", 1},
      {"an empty file", "", 0, false, "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Put back for each case, since a complete stream leaves status 2, which would otherwise carry
    // over into the next case.
    SetOpStatus(kOp, 1);
    EXPECT_EQ(Read(c.bytes, c.linkValue), c.complete);
    EXPECT_EQ(Kinds(StoredPath(kOp)), c.kinds);
    EXPECT_EQ(GetOpStatus(kOp), c.status);
  }
}

// The first point is recorded at Z 5, but the link starts at Z 10, the link_z_ that Read sets.
// Features 0 and 2 are the controls, so the link is 1 and the cut is 3.
TEST_F(ToolpathRead, LinkFeedStartsAtTheLinkHeightAndCutsKeepTheirEnds) {
  ASSERT_TRUE(Read(
      Stream().header().move(0, 0, 5, 0).move(1, 1, 5, 0).move(2, 3, 0, 2).code(7).s, 2.5));
  const auto fs = StoredPath(kOp);
  ASSERT_EQ(Kinds(fs), "37 L 16 L");
  // EXPECT macros take their arguments by reference, and a packed field cannot be bound to one, so
  // the value is copied first.
  const double feed = fs[0].u.ctool.level[0];  // the record is packed
  EXPECT_DOUBLE_EQ(feed, 2.5);
  ExpectPoint(fs[1].start(), {0, 0, 10}, 1e-12, "link start at the link Z");
  ExpectPoint(fs[1].end(), {1, 1, 5}, 1e-12, "link end");
  ExpectPoint(fs[3].start(), {1, 1, 5}, 1e-12, "cut start");
  ExpectPoint(fs[3].end(), {2, 3, 0}, 1e-12, "cut end");
}

TEST_F(ToolpathRead, MissingOrUnreadableStreamIsReportedAndNotPassedOffAsComputed) {
  Ops::WriteOpPath(kOp, {});
  for (const char* name : {"", "/nonexistent/kv/op.dat"}) {
    SCOPED_TRACE(name);
    // Events pile up across the loop, so they are emptied for each name; otherwise the count of
    // two would hold only for the first.
    clear_();
    CAdv3DToolpathMgr mgr(kOp);
    mgr.file_name_ = name;
    EXPECT_FALSE(mgr.ReadToolpath());
    EXPECT_EQ(GetOpStatus(kOp), 1);
    const auto events = Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].event, kTaskErrorReport);
    EXPECT_EQ(events[0].code, kOp);
    EXPECT_EQ(events[1].event, kTaskErrorMessage);
    EXPECT_EQ(events[1].text, "No toolpath came back.");
  }
  // A complete stream reports nothing.
  clear_();
  EXPECT_TRUE(Read(Stream().header().code(7).s));
  EXPECT_TRUE(Events().empty());
  // An operation that does not exist is left alone.
  CAdv3DToolpathMgr none(40);
  // The stream itself is complete, so it is the absent operation that makes the read fail. Its
  // status reads 0, not 1 or 2.
  none.file_name_ = Write("none.dat", Stream().header().code(7).s);
  EXPECT_FALSE(none.ReadToolpath());
  EXPECT_EQ(GetOpStatus(40), 0);
}

// Kept outside the test so that the hooks can be lambdas without captures.
int gRedo = 0, gSync = 0;

TEST_F(ToolpathRead, OnlyAComputedToolpathRefreshesThePaletteAndTheSyncChart) {
  PaletteRefreshHooks hooks;
  hooks.updateRedoButton = [] { ++gRedo; };
  hooks.updateSyncWindow = [] { ++gSync; };
  SetPaletteRefreshHooks(hooks);
  struct Case {
    std::string bytes;
    int refreshes;
  };
  // The streams differ only in the end record: with it each hook runs once, without it neither
  // runs.
  const Case cases[] = {{Stream().header().code(7).s, 1}, {Stream().header().s, 0}};
  for (const Case& c : cases) {
    gRedo = gSync = 0;
    Read(c.bytes);
    EXPECT_EQ(gRedo, c.refreshes);
    EXPECT_EQ(gSync, c.refreshes);
  }
  // The hooks are set for the whole program, so they are emptied here and later tests do not run
  // these lambdas.
  SetPaletteRefreshHooks({});
}

// A skipped record must not move the current point either. The NaN move and the arc with an
// infinite radius lie between (0, 0, 0) and (3, 4, 0), and one line still joins those two points.
// Had either record set the point, the line would start elsewhere.
TEST_F(ToolpathRead, NonFiniteRecordIsSkipped) {
  ASSERT_TRUE(Read(Stream()
                       .header()
                       .move(0, 0, 0, 2)
                       .move(kNaN, 1, 1, 2)
                       .rec(4, Adv3DArc{0, 0, 0, INFINITY, 0, 0, 1, 1, 0, 0, 0, 1, 0, 2, {}})
                       .move(3, 4, 0, 2)
                       .code(7)
                       .s));
  const auto fs = StoredPath(kOp);
  ASSERT_EQ(Kinds(fs), "L");
  ExpectPoint(fs[0].start(), {0, 0, 0}, 1e-12, "start");
  ExpectPoint(fs[0].end(), {3, 4, 0}, 1e-12, "end");
}

// Each length is divided by 25.4: 50.8 becomes 2, -12.7 becomes -0.5 and the radius 2.54 becomes
// 0.1. The axis is a direction and stays as it is. The arc starts where the line ends, at (50.8,
// 50.8), so no joining line comes between them.
TEST_F(ToolpathRead, InchPartsReadMillimetresAsInches) {
  SetPartUnits(true);
  ASSERT_TRUE(Read(Stream()
                       .header()
                       .move(25.4, 50.8, -12.7, 2)
                       .move(50.8, 50.8, -12.7, 2)
                       // A quarter circle of radius 2.54 about (50.8, 48.26) with axis +Z.
                       .rec(4, Adv3DArc{50.8, 48.26, -12.7, 2.54, 0, 0, 1, 50.8, 50.8, -12.7,
                                        48.26, 48.26, -12.7, 2, {}})
                       .code(7)
                       .s));
  const auto fs = StoredPath(kOp);
  ASSERT_EQ(Kinds(fs), "L C");
  ExpectPoint(fs[0].start(), {1, 2, -0.5}, 1e-12, "line start");
  ExpectPoint(fs[0].end(), {2, 2, -0.5}, 1e-12, "line end");
  const FeatCircle c = fs[1].u.std_feat.feat_type.acircle;  // a copy: the record is packed
  EXPECT_NEAR(c.radius, 0.1, 1e-12);
  ExpectPoint({c.centre[0], c.centre[1], c.centre[2]}, {2, 1.9, -0.5}, 1e-9, "centre");
  // The turn from (2, 2) to (1.9, 1.9) about (2, 1.9) goes from the top to the left, which is
  // counterclockwise, stored as 1.
  const int32_t direction = c.direction;
  EXPECT_EQ(direction, 1);
  ExpectPoint(fs[1].end(), {1.9, 1.9, -0.5}, 1e-12, "arc end");
}

TEST_F(ToolpathRead, ArcRecordsBecomeCirclesLinesOrSpaceArcs) {
  struct Case {
    const char* what;
    int32_t code;
    Adv3DArc arc;
    std::string kinds;
    int32_t direction;  // for a circle
  };
  // An arc record holds the centre, the radius, the axis, the start, the end and the kind. In the
  // tilted cases the axis is (0.6, 0, 0.8); the end (4, 0, -3) is square to it, as 2.4 - 2.4 = 0,
  // and lies 5 from the centre. Only the record code differs between the two, 4 giving a space arc
  // and 5 a circle.
  const Case cases[] = {
      {"axis -Z: clockwise circle", 4, {0, 0, 0, 5, 0, 0, -1, 5, 0, 0, 0, -5, 0, 2, {}}, "C", 0},
      {"axis +Z in the plane record", 5, {0, 0, 0, 5, 0, 0, 1, 5, 0, 0, 0, 5, 0, 2, {}}, "C", 1},
      {"start and end coincide: a line", 4, {0, 0, 0, 5, 0, 0, 1, 5, 0, 0, 5, 0, 0, 2, {}}, "L", 0},
      {"tilted axis: a space arc", 4, {0, 0, 0, 5, 0.6, 0, 0.8, 0, 5, 0, 4, 0, -3, 2, {}}, "A", 0},
      {"tilted axis in the plane record: never a space arc", 5,
       {0, 0, 0, 5, 0.6, 0, 0.8, 0, 5, 0, 4, 0, -3, 2, {}}, "C", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The first point of the toolpath is the arc's start, so no connecting line is made.
    ASSERT_TRUE(Read(Stream().header().move(c.arc.sx, c.arc.sy, c.arc.sz, 2).rec(c.code, c.arc)
                         .code(7).s));
    const auto fs = StoredPath(kOp);
    ASSERT_EQ(Kinds(fs), c.kinds);
    ExpectPoint(fs[0].start(), {c.arc.sx, c.arc.sy, c.arc.sz}, 1e-9, "start");
    ExpectPoint(fs[0].end(), {c.arc.ex, c.arc.ey, c.arc.ez}, 1e-9, "end");
    // The circle member of the union is only meaningful for a circle; the lines and the space arc
    // have no direction to compare.
    if (fs[0].type == kFeatCircle) {
      const int32_t direction = fs[0].u.std_feat.feat_type.acircle.direction;  // packed field
      EXPECT_EQ(direction, c.direction);
    }
  }
}

TEST_F(ToolpathRead, SpaceArcOfMoreThanHalfATurnKeepsItsEnd) {
  // About +X from (0, 5, 0): a turn by t goes to (0, 5 cos t, 5 sin t). 270 degrees end at
  // (0, 0, -5) and pass (0, -3.5355, 3.5355) halfway; an arccosine sweep would stop at 90.
  for (const double sweep : {60.0, 179.0, 270.0, 350.0}) {
    SCOPED_TRACE(sweep);
    const double t = sweep * PI / 180, h = t / 2;
    const Adv3DArc arc{0, 0, 0, 5, 1, 0, 0, 0, 5, 0, 0, 5 * std::cos(t), 5 * std::sin(t), 2, {}};
    ASSERT_TRUE(Read(Stream().header().move(0, 5, 0, 2).rec(4, arc).code(7).s));
    const auto fs = StoredPath(kOp);
    ASSERT_EQ(Kinds(fs), "A");
    const auto g = fs[0].make_geom();
    ASSERT_TRUE(g);
    ExpectPoint(g->eval(1), {0, 5 * std::cos(t), 5 * std::sin(t)}, 1e-9, "end");
    // The end point alone cannot tell the long way from the short way, as both finish there. For
    // 350 degrees the halfway point is at 175, near (0, -4.98, 0.44), while the short way would
    // pass near (0, 4.98, -0.44).
    ExpectPoint(g->eval(0.5), {0, 5 * std::cos(h), 5 * std::sin(h)}, 1e-9, "halfway");
    EXPECT_NEAR(std::dynamic_pointer_cast<Geom::Arc>(g)->angle(), sweep, 1e-9);
  }
}

TEST_F(ToolpathRead, PlaneArcStartingAtTheCurrentPointStartsExactlyThere) {
  // The arc's start is within the coincidence tolerance of the point reached: no joining line,
  // and the arc starts at that point.
  const double d = 0.5 * xAccuracy;
  // The start is off by d in both X and Y, a distance of about 0.71 times xAccuracy, so it still
  // counts as the same point. The exact comparison below then asks for 5 and not 5 + d, which
  // leaves no gap between the features.
  ASSERT_TRUE(Read(Stream()
                       .header()
                       .move(5, 0, 0, 2)
                       .rec(5, Adv3DArc{0, 0, 0, 5, 0, 0, 1, 5 + d, d, 0, 0, 5, 0, 2, {}})
                       .code(7)
                       .s));
  const auto fs = StoredPath(kOp);
  ASSERT_EQ(Kinds(fs), "C");
  EXPECT_EQ(fs[0].start().x, 5);
  EXPECT_EQ(fs[0].start().y, 0);
  // A start away from the point gets a joining line of the record's kind.
  ASSERT_TRUE(Read(Stream()
                       .header()
                       .move(6, 0, 0, 2)
                       .rec(5, Adv3DArc{0, 0, 0, 5, 0, 0, 1, 5, 0, 0, 0, 5, 0, 2, {}})
                       .code(7)
                       .s));
  const auto joined = StoredPath(kOp);
  ASSERT_EQ(Kinds(joined), "L C");
  ExpectPoint(joined[0].start(), {6, 0, 0}, 0, "joining line start");
  ExpectPoint(joined[0].end(), {5, 0, 0}, 0, "joining line end");
}

// Only a positive shift counts, and it is subtracted from Z: with 0.5 the first start goes from 5
// to 4.5 and the last end from 1 to 0.5. With 0 or -1 the heights stay as recorded, so a negative
// shift never lifts the toolpath.
TEST_F(ToolpathRead, ZShiftMovesEveryFeatureDown) {
  const std::string bytes =
      Stream().header().move(0, 0, 5, 0).move(1, 1, 5, 0).move(2, 3, 0, 2).move(4, 3, 1, 2)
          .code(7).s;
  for (const double shift : {0.5, 0.0, -1.0}) {
    SCOPED_TRACE(shift);
    ASSERT_TRUE(Read(bytes, 0, shift));
    const auto fs = StoredPath(kOp);
    ASSERT_EQ(Kinds(fs), "L L");
    const double dz = shift > 0 ? shift : 0;
    ExpectPoint(fs[0].start(), {1, 1, 5 - dz}, 1e-12, "first start");
    ExpectPoint(fs[1].end(), {4, 3, 1 - dz}, 1e-12, "last end");
  }
}

}  // namespace
