#include "solids/profiles/profile_contour.h"

#include <cmath>
#include <limits>

#include "pathdata/store/stored_path.h"

namespace {

std::vector<CFeature> Features(CPath& p) {
  std::vector<CFeature> out(size_t(p.count()));
  for (int32_t i = 0; i < p.count(); ++i) p.get(i, out[size_t(i)]);
  return out;
}

void Mark(CFeature& f) { f.set_nibble(0, 1, false); }

CFeature Part(const CFeature& f, double t, bool keepAfter) {
  CFeature c(f);
  c.trim_at(t, nullptr, !keepAfter);
  return c;
}

// The distance in XY from p to each motion feature of the shape (a negative distance for a
// control feature) and the parameter of the nearest point on it.
struct Candidate {
  double d = -1;
  double t = 0;
};

std::vector<Candidate> Distances(const std::vector<CFeature>& fs, const TPt3d& p) {
  std::vector<Candidate> out(fs.size());
  for (size_t i = 0; i < fs.size(); ++i) {
    if (!IsContourMotionType(fs[i].type)) continue;
    TPt3d q = p;
    q.z = fs[i].start().z;
    const double u = std::fmin(1.0, std::fmax(0.0, fs[i].param(q)));
    TPt3d on;
    if (!fs[i].eval(u, &on, nullptr)) continue;
    out[i] = Candidate{std::hypot(on.x - q.x, on.y - q.y), u};
  }
  return out;
}

// The nearest point of p among the shape's motion features. A profile corner lies as near to
// the end of one side's offset as to the rounding and to the next side's start: the run of
// neighbouring features that are all as near is given in the direction of travel, from *first
// to *last (the same index for a lone nearest), with the parameters of the nearest points.
bool Nearest(const std::vector<CFeature>& fs, const TPt3d& p, int32_t* first, int32_t* last,
             std::vector<double>* params) {
  const std::vector<Candidate> c = Distances(fs, p);
  const int32_t n = int32_t(fs.size());
  double best = std::numeric_limits<double>::max();
  int32_t at = -1;
  for (int32_t i = 0; i < n; ++i)
    if (c[size_t(i)].d >= 0 && c[size_t(i)].d < best) best = c[size_t(i)].d, at = i;
  if (at < 0) return false;
  const double tie = best + 1e-6 * std::fmax(1.0, best);
  auto near = [&](int32_t i) { return c[size_t(i)].d >= 0 && c[size_t(i)].d <= tie; };
  // Control features between the motion features of the run are passed over.
  auto walk = [&](int32_t step) {
    int32_t end = at;
    for (int32_t k = 1; k < n; ++k) {
      const int32_t i = ((at + step * k) % n + n) % n;
      if (!IsContourMotionType(fs[size_t(i)].type)) continue;
      if (i == at || !near(i)) break;
      end = i;
    }
    return end;
  };
  *first = walk(-1);
  *last = walk(1);
  params->assign(fs.size(), 0);
  for (size_t i = 0; i < fs.size(); ++i) (*params)[i] = c[i].t;
  return true;
}

}  // namespace

bool IsContourMotionType(int32_t t) {
  return (t >= 0 && t <= 3) || t == 5 || t == 12 || (t >= 16 && t <= 19) || t == 24 || (t >= 32 && t <= 38) ||
         t == 44;
}

bool IsCuttingFeature(const CFeature& f) {
  if (!IsContourMotionType(f.type)) return false;
  const int n = f.nibble(0);
  return n < 0 || (n & 5) == 0;
}

int32_t ClassifyShape(CPath& shape) {
  bool anyCutting = false, anyMarked = false;
  for (const CFeature& f : Features(shape)) {
    if (!IsContourMotionType(f.type)) continue;
    if (IsCuttingFeature(f)) anyCutting = true;
    else anyMarked = true;
  }
  if (!anyCutting) return 0;
  return anyMarked ? 2 : 1;
}

bool LocateMarkerPositions(CPath& shape, const MarkerStretch& m, int32_t* i0, double* t0, int32_t* i1, double* t1) {
  const double ls = m.startFeature.length(), le = m.endFeature.length();
  const double ps = m.f < 0 && ls > 0 ? std::fmin(1.0, -m.f / ls) : 0.0;
  const double pe = m.g < 0 && le > 0 ? std::fmax(0.0, m.g / le + 1) : 1.0;
  TPt3d a, b;
  if (!m.startFeature.eval(ps, &a, nullptr) || !m.endFeature.eval(pe, &b, nullptr)) return false;
  const std::vector<CFeature> fs = Features(shape);
  int32_t a0 = 0, a1 = 0, b0 = 0, b1 = 0;
  std::vector<double> ta, tb;
  if (!Nearest(fs, a, &a0, &a1, &ta) || !Nearest(fs, b, &b0, &b1, &tb)) return false;
  // At a corner the start takes the feature the stretch goes on along, the end the one it
  // arrives by, so that the cut neither gains nor loses a side there. A trimmed end that would
  // land on the start's own feature (the stretch of one whole feature) takes the next one, whose
  // cut piece is then empty, rather than running once round the loop.
  *i0 = a1;
  *t0 = ta[size_t(a1)];
  *i1 = (m.g < 0 && b0 == *i0 && b1 != b0) ? b1 : b0;
  *t1 = tb[size_t(*i1)];
  return true;
}

bool CutClosedShape(CPath& shape, const MarkerStretch& m, CPath& out) {
  int32_t i0 = 0, i1 = 0;
  double t0 = 0, t1 = 1;
  if (!LocateMarkerPositions(shape, m, &i0, &t0, &i1, &t1)) return false;
  const std::vector<CFeature> fs = Features(shape);
  const int32_t n = int32_t(fs.size());
  if (n == 1) {
    // A full circle: from the start position to the end position, then once around, and the
    // way back from the end to the start marked.
    const CFeature& c = fs[0];
    if (!m.single) {
      CFeature piece(c);
      piece.trim_to(t0, t1 >= t0 ? t1 : t1 + 1, nullptr, nullptr);
      out.append(piece);
    }
    out.append(c);
    CFeature back(c);
    back.trim_to(t1, t0 >= t1 ? t0 : t0 + 1, nullptr, nullptr);
    Mark(back);
    out.append(back);
    return true;
  }
  const CFeature startPiece = m.f < 0 ? Part(fs[size_t(i0)], t0, true) : fs[size_t(i0)];
  out.append(startPiece);
  auto writeEnd = [&](int32_t i) {
    if (m.g < 0) {
      out.append(Part(fs[size_t(i)], t1, false));
      CFeature rest = Part(fs[size_t(i)], t1, true);
      Mark(rest);
      out.append(rest);
    } else {
      out.append(fs[size_t(i)]);
    }
  };
  // With both markers on one profile feature and single feature off, the stretch runs once
  // around before it ends.
  const bool twice = m.sameFeature && i0 != i1 && !m.single;
  bool ended = false;
  int32_t at = i0;
  for (int32_t k = 0; k < n; ++k) {
    at = (at + 1) % n;
    CFeature f = fs[size_t(at)];
    if (ended) {
      Mark(f);
      out.append(f);
    } else if (at == i1 && !twice) {
      writeEnd(at);
      ended = true;
    } else {
      out.append(f);
    }
  }
  if (twice) {
    for (int32_t k = 0; k < n; ++k) {
      at = (at + 1) % n;
      if (at == i1) {
        writeEnd(at);
        break;
      }
      out.append(fs[size_t(at)]);
    }
  }
  return true;
}

bool CutMixedShape(CPath& shape, const MarkerStretch& m, CPath& out) {
  int32_t i0 = 0, i1 = 0;
  double t0 = 0, t1 = 1;
  if (!LocateMarkerPositions(shape, m, &i0, &t0, &i1, &t1)) return false;
  const std::vector<CFeature> fs = Features(shape);
  const int32_t n = int32_t(fs.size());
  const CFeature& first = fs[size_t(i0)];
  auto walk = [&](auto&& each) {
    for (int32_t k = 1; k < n; ++k) each((i0 + k) % n);
  };
  if (i0 != i1) {
    out.append(m.f < 0 ? Part(first, t0, true) : first);
    bool ended = false;
    walk([&](int32_t i) {
      CFeature f = fs[size_t(i)];
      if (ended) {
        Mark(f);
        out.append(f);
      } else if (i == i1) {
        if (m.g < 0) {
          out.append(Part(f, t1, false));
          CFeature rest = Part(f, t1, true);
          Mark(rest);
          out.append(rest);
        } else {
          out.append(f);
        }
        ended = true;
      } else {
        out.append(f);
      }
    });
  } else if (m.f < 0 && t0 >= t1 - 5e-5) {
    // The end lies before the start on that feature: around the whole shape.
    out.append(Part(first, t0, true));
    walk([&](int32_t i) { out.append(fs[size_t(i)]); });
    out.append(Part(first, t1, false));
  } else {
    if (m.f < 0 && m.g < 0) {
      CFeature piece(first);
      piece.trim_to(t0, t1, nullptr, nullptr);
      out.append(piece);
    } else if (m.f < 0) {
      out.append(Part(first, t0, true));
    } else if (m.g < 0) {
      out.append(Part(first, t1, false));
    } else {
      out.append(first);
    }
    if (m.g < 0) {
      CFeature rest = Part(first, t1, true);
      Mark(rest);
      out.append(rest);
    }
    walk([&](int32_t i) {
      CFeature f = fs[size_t(i)];
      Mark(f);
      out.append(f);
    });
  }
  if (m.f < 0) {
    CFeature before = Part(first, t0, false);
    Mark(before);
    out.append(before);
  }
  return true;
}

std::vector<std::vector<CFeature>> SplitCuttingRuns(CPath& shape) {
  std::vector<std::vector<CFeature>> runs;
  bool open = false;
  for (const CFeature& f : Features(shape)) {
    if (IsCuttingFeature(f)) {
      if (!open) runs.emplace_back();
      runs.back().push_back(f);
      open = true;
    } else {
      open = false;
    }
  }
  return runs;
}

void AddMarkerExtensions(std::vector<CFeature>& run, double f, double g) {
  if (run.empty()) return;
  if (f > 0) {
    // A reversed copy of the first feature lengthened beyond its end, reversed again.
    CPath one, rev;
    const double len = run.front().length();
    if (len > 0 && one.open(2, -1) && rev.open(2, -1)) {
      one.append(run.front());
      CFeature r;
      // Lengthened to f / length + 1, then the part beyond the old end kept.
      if (one.copy_reversed_to(rev) && rev.get(0, r) && r.trim_at(f / len + 1, nullptr, true) &&
          r.trim_at(len / (len + f), nullptr, false)) {
        CPath piece, back;
        if (piece.open(2, -1) && back.open(2, -1)) {
          piece.append(r);
          CFeature fwd;
          if (piece.copy_reversed_to(back) && back.get(0, fwd)) run.insert(run.begin(), fwd);
        }
      }
    }
  }
  if (g > 0) {
    const CFeature& last = run.back();
    const double len = last.length();
    if (len > 0) {
      CFeature e(last);
      if (e.trim_at(g / len + 1, nullptr, true) && e.trim_at(len / (len + g), nullptr, false)) run.push_back(e);
    }
  }
}

std::vector<CFeature> FrameEntryExit(const std::vector<CFeature>& shape, const CFeature e[3], const CFeature x[3],
                                     bool ascending) {
  std::vector<CFeature> out;
  auto code = [&](int32_t c) {
    CFeature f;
    MakeCToolFeature(c, TPt3d{0, 0, 0}, f);
    out.push_back(f);
  };
  auto has = [](const CFeature& f) { return f.type != kFeatNothing; };
  if (!has(e[0]) && !has(e[1]) && !has(e[2])) {
    code(11);
  } else {
    if (ascending) code(15);
    code(22);
    code(11);
    for (int i : {1, 2, 0})
      if (has(e[i])) out.push_back(e[i]);
    code(23);
    if (ascending) code(16);
  }
  out.insert(out.end(), shape.begin(), shape.end());
  if (!has(x[0]) && !has(x[1]) && !has(x[2])) {
    code(13);
  } else {
    code(20);
    if (has(x[0])) out.push_back(x[0]);
    if (!has(x[1]) || !has(x[2])) {
      code(13);
      if (has(x[2])) out.push_back(x[2]);
    } else {
      out.push_back(x[2]);
      code(13);
    }
    if (has(x[1])) out.push_back(x[1]);
    code(21);
  }
  return out;
}
