#include "post/output/linear_axis_step.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

namespace {

// The elimination of the last columns asked, as it went: which steps found no pivot, the row
// each step swapped in and the multiple of the pivot row it took from every other row. Every
// choice and multiple is read from JᵀJ alone, which the columns fix, and the right-hand side
// goes through the same operations in the same order whatever it holds; so while the columns
// are the same to the bit, their elimination is replayed on a new right-hand side alone.
struct KeptElimination {
  bool valid = false;
  size_t n = 0;
  double J[3][3] = {};
  bool skip[3] = {};
  size_t pivot[3] = {};
  double f[3][3] = {};  // f[k][c]: row k less f[k][c] times row c at step c
  double diagonal[3] = {};
  // Three columns eliminated without a skipped step or a swapped row: the replay takes every
  // step in place, without a test.
  bool straight3 = false;
};

KeptElimination& KeptEliminationSteps() {
  thread_local KeptElimination kept;
  return kept;
}

void KeepElimination(KeptElimination& kept, const double (&J)[3][3], size_t n) {
  kept.valid = false;
  double A[3][3] = {};
  for (size_t a = 0; a < n; ++a)
    for (size_t b = 0; b < n; ++b)
      for (int k = 0; k < 3; ++k) A[a][b] += J[k][a] * J[k][b];
  for (size_t c = 0; c < n; ++c) {
    size_t piv = c;
    for (size_t k = c + 1; k < n; ++k)
      if (std::fabs(A[k][c]) > std::fabs(A[piv][c])) piv = k;
    kept.skip[c] = std::fabs(A[piv][c]) < 1e-15;
    kept.pivot[c] = piv;
    if (kept.skip[c]) continue;
    for (int k = 0; k < 3; ++k) std::swap(A[c][k], A[piv][k]);
    for (size_t k = 0; k < n; ++k) {
      if (k == c) continue;
      const double f = A[k][c] / A[c][c];
      kept.f[k][c] = f;
      for (int m = 0; m < 3; ++m) A[k][m] -= f * A[c][m];
    }
  }
  for (size_t j = 0; j < n; ++j) kept.diagonal[j] = A[j][j];
  kept.straight3 = n == 3;
  for (size_t c = 0; c < n; ++c)
    if (kept.skip[c] || kept.pivot[c] != c) kept.straight3 = false;
  std::memcpy(kept.J, J, sizeof kept.J);
  kept.n = n;
  kept.valid = true;
}

// The replay for n columns, n fixed so that every loop is laid out in full.
template <size_t N>
LinearAxisStep ReplayElimination(const KeptElimination& kept, const double (&J)[3][3], const double (&r)[3]) {
  double b[N] = {};
  for (size_t a = 0; a < N; ++a)
    for (int k = 0; k < 3; ++k) b[a] += J[k][a] * r[k];
  for (size_t c = 0; c < N; ++c) {
    if (kept.skip[c]) continue;
    std::swap(b[c], b[kept.pivot[c]]);
    for (size_t k = 0; k < N; ++k)
      if (k != c) b[k] -= kept.f[k][c] * b[c];
  }
  LinearAxisStep d;
  for (size_t j = 0; j < N; ++j) {
    d.moves[j] = std::fabs(kept.diagonal[j]) >= 1e-15;
    if (d.moves[j]) d.by[j] = b[j] / kept.diagonal[j];
  }
  return d;
}

// ReplayElimination<3> for straight3: the same operations on b in the same order, the swaps of
// a row with itself and the tests of steps never skipped left out.
LinearAxisStep ReplayStraight3(const KeptElimination& kept, const double (&J)[3][3], const double (&r)[3]) {
  double b[3];
  for (size_t a = 0; a < 3; ++a) {
    double v = 0.0;  // the start of the sum: adding a zero of either sign to it gives +0
    for (int k = 0; k < 3; ++k) v += J[k][a] * r[k];
    b[a] = v;
  }
  b[1] -= kept.f[1][0] * b[0];
  b[2] -= kept.f[2][0] * b[0];
  b[0] -= kept.f[0][1] * b[1];
  b[2] -= kept.f[2][1] * b[1];
  b[0] -= kept.f[0][2] * b[2];
  b[1] -= kept.f[1][2] * b[2];
  LinearAxisStep d;
  for (size_t j = 0; j < 3; ++j) {
    d.moves[j] = std::fabs(kept.diagonal[j]) >= 1e-15;
    if (d.moves[j]) d.by[j] = b[j] / kept.diagonal[j];
  }
  return d;
}

bool SameBits(const double (&a)[3][3], const double (&b)[3][3]) {
  uint64_t differ = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) differ |= std::bit_cast<uint64_t>(a[i][j]) ^ std::bit_cast<uint64_t>(b[i][j]);
  return differ == 0;
}

}  // namespace

LinearAxisStep NormalEquationStep(const double (&J)[3][3], size_t n, const double (&r)[3]) {
  KeptElimination& kept = KeptEliminationSteps();
  if (n == 0 || n > 3) return {};
  if (!kept.valid || kept.n != n || !SameBits(kept.J, J)) KeepElimination(kept, J, n);
  if (kept.straight3) return ReplayStraight3(kept, J, r);
  return n == 3 ? ReplayElimination<3>(kept, J, r) : n == 2 ? ReplayElimination<2>(kept, J, r)
                                                             : ReplayElimination<1>(kept, J, r);
}
