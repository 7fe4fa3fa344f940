// The step the linear-axis solve takes: the elimination of the last columns is replayed on each
// new residual, and must give what eliminating afresh gives, to the bit, whatever columns come.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "post/output/linear_axis_step.h"

namespace {

// The elimination as the solve worked it out afresh at every step, before it kept one: the
// answer the kept elimination must give to the bit.
LinearAxisStep EliminateNormalEquations(const double (&J)[3][3], size_t n, const double (&r)[3]) {
  LinearAxisStep d;
  if (n > 3) return d;
  double A[3][4] = {};
  for (size_t a = 0; a < n; ++a) {
    for (size_t b = 0; b < n; ++b)
      for (int k = 0; k < 3; ++k) A[a][b] += J[k][a] * J[k][b];
    for (int k = 0; k < 3; ++k) A[a][3] += J[k][a] * r[k];
  }
  for (size_t c = 0; c < n; ++c) {
    size_t piv = c;
    for (size_t k = c + 1; k < n; ++k)
      if (std::fabs(A[k][c]) > std::fabs(A[piv][c])) piv = k;
    if (std::fabs(A[piv][c]) < 1e-15) continue;
    for (int k = 0; k < 4; ++k) std::swap(A[c][k], A[piv][k]);
    for (size_t k = 0; k < n; ++k) {
      if (k == c) continue;
      const double f = A[k][c] / A[c][c];
      for (int m = 0; m < 4; ++m) A[k][m] -= f * A[c][m];
    }
  }
  for (size_t j = 0; j < n; ++j) {
    d.moves[j] = std::fabs(A[j][j]) >= 1e-15;
    if (d.moves[j]) d.by[j] = A[j][3] / A[j][j];
  }
  return d;
}

struct Columns {
  const char* what;
  size_t n;
  double J[3][3];
};

// Columns as the solve meets them, each set asked in turn with every residual below; some sets
// come back after others, and some differ from the one before in a single bit.
std::vector<Columns> ColumnSets() {
  const double c = std::cos(0.3), s = std::sin(0.3);
  const double tiny = std::nextafter(1.0, 2.0);
  const double inf = std::numeric_limits<double>::infinity();
  return {
      {"three axes along the frame", 3, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
      {"three axes in a turned frame", 3, {{c, -s, 0}, {s, c, 0}, {0, 0, 1}}},
      {"the same with the last column a bit longer", 3, {{c, -s, 0}, {s, c, 0}, {0, 0, tiny}}},
      {"a short first column: the rows trade places", 3, {{0.1, 1, 0}, {0, 1, 0}, {0, 0, 2}}},
      {"a second axis all but along the first: no pivot left for it", 3, {{1, 2, 0}, {0.5, 1 + 1e-9, 0}, {0, 0, 1}}},
      {"a second axis along the first", 3, {{1, 2, 0}, {0.5, 1, 0}, {0, 0, 1}}},
      {"the turned frame again", 3, {{c, -s, 0}, {s, c, 0}, {0, 0, 1}}},
      {"an axis that moves nothing", 3, {{1, 0, 0}, {0, 0, 0}, {0, 0, 1}}},
      {"two axes", 2, {{0.8, 0.1, 0}, {0.6, -0.7, 0}, {0, 0.7, 0}}},
      {"the same two axes with a third column asked before", 3, {{0.8, 0.1, 0}, {0.6, -0.7, 0}, {0, 0.7, 0}}},
      {"one axis", 1, {{0.25, 0, 0}, {-0.5, 0, 0}, {2, 0, 0}}},
      {"one axis, the last entry a bit more", 1, {{0.25, 0, 0}, {-0.5, 0, 0}, {std::nextafter(2.0, 3.0), 0, 0}}},
      {"a column beyond any pivot", 3, {{inf, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
      {"three axes along the frame again", 3, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
      {"three axes leaning on one another, no row traded", 3, {{2, 0.5, 0.25}, {0.3, 1.5, -0.4}, {0.1, 0.2, 1.25}}},
      {"the same with the first entry a bit more", 3,
       {{std::nextafter(2.0, 3.0), 0.5, 0.25}, {0.3, 1.5, -0.4}, {0.1, 0.2, 1.25}}},
      {"leaning axes with a row traded at the second step", 3, {{1, 0.5, 0}, {0, 0.25, 1}, {0, 2, 0.1}}},
  };
}

// The last: a sum of negative zeros alone is a negative zero, one that starts from zero is not.
const double kResiduals[][3] = {{1, 2, 3}, {-0.5, 1e-7, 4e3}, {0, 0, 0}, {1e-14, -2e-14, 0}, {-7.25, 0.125, -1},
                                {-0.0, -0.0, -0.0}};

uint64_t Bits(double v) { return std::bit_cast<uint64_t>(v); }

TEST(LinearAxisStep, TheKeptEliminationGivesTheStepOfAFreshOneToTheBit) {
  for (int round = 0; round < 2; ++round) {
    for (const Columns& c : ColumnSets()) {
      for (const auto& r : kResiduals) {
        SCOPED_TRACE(std::string(c.what) + " r=(" + std::to_string(r[0]) + ", " + std::to_string(r[1]) + ", " +
                     std::to_string(r[2]) + ") round " + std::to_string(round));
        const LinearAxisStep fresh = EliminateNormalEquations(c.J, c.n, r);
        const LinearAxisStep kept = NormalEquationStep(c.J, c.n, r);
        for (size_t j = 0; j < 3; ++j) {
          EXPECT_EQ(kept.moves[j], fresh.moves[j]) << j;
          EXPECT_EQ(Bits(kept.by[j]), Bits(fresh.by[j])) << j << ": " << kept.by[j] << " against " << fresh.by[j];
        }
      }
    }
  }
}

// The fresh step itself against the equations it solves: where every axis moves, JᵀJ d = Jᵀr;
// an axis along another is left where it stands.
TEST(LinearAxisStep, TheStepSolvesTheNormalEquations) {
  for (const Columns& c : ColumnSets()) {
    SCOPED_TRACE(c.what);
    const double* r = kResiduals[4];
    const LinearAxisStep d = EliminateNormalEquations(c.J, c.n, kResiduals[4]);
    bool all = true;
    for (size_t j = 0; j < c.n; ++j) all = all && d.moves[j];
    for (size_t j = c.n; j < 3; ++j) EXPECT_FALSE(d.moves[j]) << "beyond the axes asked: " << j;
    if (!all) continue;
    for (size_t a = 0; a < c.n; ++a) {
      double lhs = 0, rhs = 0;
      for (int k = 0; k < 3; ++k) {
        double Jd = 0;
        for (size_t b = 0; b < c.n; ++b) Jd += c.J[k][b] * d.by[b];
        lhs += c.J[k][a] * Jd;
        rhs += c.J[k][a] * r[k];
      }
      EXPECT_NEAR(lhs, rhs, 1e-9 * (1 + std::fabs(rhs))) << a;
    }
  }
  const Columns along = ColumnSets()[5];
  const LinearAxisStep d = EliminateNormalEquations(along.J, along.n, kResiduals[0]);
  EXPECT_TRUE(d.moves[0]);
  EXPECT_FALSE(d.moves[1]);
  EXPECT_TRUE(d.moves[2]);
}

}  // namespace
