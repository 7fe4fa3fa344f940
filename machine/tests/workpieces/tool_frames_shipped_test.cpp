// A tool's frames on the shipped machines: every matrix between two frames undoes the way back,
// and every chain of three frames composes, for tools in each turret group.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/machine_def_seam.h"
#include "machine/tests/shipped_machine.h"
#include "machine/tests/workpieces/wp_test_support.h"
#include "tools/classes/tool_store.h"
#include "tools/frames/tool_cs_cache.h"
#include "tools/frames/tool_frames.h"
#include "tools/part/tool_table.h"

namespace {

// a*b (b first), written out.
trMatrix Mul(const trMatrix& a, const trMatrix& b) {
  trMatrix r;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 4; ++j) {
      // The implied fourth row is 0 0 0 1, so only column 3 picks up a's own shift. If a moves x
      // by 5 and b by 2, with no rotation, r.m[0][3] is 5 + 1 * 2 = 7.
      double v = j == 3 ? a.m[i][3] : 0.0;
      for (int k = 0; k < 3; ++k) v += a.m[i][k] * b.m[k][j];
      r.m[i][j] = v;
    }
  }
  return r;
}

// Largest absolute difference over all twelve entries, so one tolerance bounds the rotation terms
// and the shifts alike.
double MaxDiff(const trMatrix& a, const trMatrix& b) {
  double d = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) d = std::max(d, std::fabs(a.m[i][j] - b.m[i][j]));
  return d;
}

struct Frame {
  int32_t kind, space, state;
};

class ShippedToolFrames : public wp_test::MachineToolsTest,
                          public ::testing::WithParamInterface<const char*> {
 protected:
  void TearDown() override {
    ClearToolCSCache();
    MachineToolsTest::TearDown();
  }
};

TEST_P(ShippedToolFrames, FramesOfEveryToolComposeInBothSpaces) {
  UseShippedMachine(GetParam());
  SetPartUnits(true);
  ClearToolCSCache();
  std::vector<int32_t> tools;
  int32_t n = 1;
  ASSERT_GT(GetTGCount(), 0);
  for (int32_t tg = 1; tg <= GetTGCount(); ++tg) {
    if (!TGExists(tg)) continue;
    for (int32_t type : {1, 200}) {
      // Must be an ASSERT: the next lines dereference the tool just created.
      ASSERT_EQ(QVTools::CreateMarskTool(n, QVTools::ToolType(type), "", nullptr), 0);
      QVTools::GetTool(n)->SetTG(tg);
      QVTools::GetTool(n)->SetTGPos(GetTGMinToolPos(tg));
      SetToolStatus(n, 2);
      // Numbers run on across groups, so each existing group adds two tools with numbers of their
      // own.
      tools.push_back(n++);
    }
  }
  // 4 kinds * 2 spaces * 2 states = 16 frames, hence 256 pairs and 4096 triples for each tool.
  std::vector<Frame> frames;
  for (int32_t kind = 0; kind < 4; ++kind)
    for (int32_t space = 0; space < 2; ++space)
      for (int32_t state = 0; state < 2; ++state) frames.push_back({kind, space, state});
  for (int32_t t : tools) {
    const QVTools::QV_MarskTool* tool = QVTools::GetTool(t);
    // Gives the matrix that takes a's coordinates to b's; the products below rely on that
    // direction.
    auto m = [&](const Frame& a, const Frame& b) {
      trMatrix out;
      GetToolFrameMatrix(tool, a.kind, a.space, a.state, b.kind, b.space, b.state, out);
      return out;
    };
    for (const Frame& a : frames) {
      for (const Frame& b : frames) {
        const trMatrix ab = m(a, b);
        // A default trMatrix is the identity here. With a equal to b this only says the matrix is
        // its own inverse; the triple a, a, a below also needs M = M * M, and together they force
        // the identity.
        EXPECT_LE(MaxDiff(Mul(m(b, a), ab), trMatrix{}), 1e-9)
            << GetParam() << " tool " << t << " kinds " << a.kind << "/" << b.kind << " spaces "
            << a.space << "/" << b.space << " states " << a.state << "/" << b.state;
        for (const Frame& c : frames) {
          // Going a to b and then b to c must equal going straight from a to c; ab stands on the
          // right because Mul applies its second argument first.
          EXPECT_LE(MaxDiff(m(a, c), Mul(m(b, c), ab)), 1e-9)
              << GetParam() << " tool " << t << " kinds " << a.kind << b.kind << c.kind;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Machines, ShippedToolFrames,
                         ::testing::Values("mill_3axis.mtk", "lathe_2axis.mtk",
                                           "millturn_2flow.mtk"));

}  // namespace
