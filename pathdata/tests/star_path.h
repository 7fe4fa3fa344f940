#pragma once
// A closed star used by the offset tests and the offset benchmark: n sides round the origin,
// corners alternately at radius 100 and 98, every fourth side a shallow arc bulging out, each
// element naming its side as its source slot. An inward offset of a few hundredths closes the
// spikes with bridges.
//
// The default arcs have a radius of one chord and bulge about 0.27 sideways, across the
// neighbouring sides once the corners lie closer than that (more than about 2,000 sides): such a
// star crosses itself. Shallow arcs bulge a quarter of the corner spacing, so that a star of any
// size is a simple loop.
#include <cmath>

#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"
#include "platform/vecmat.h"

inline void AppendStarPath(int n, CPath& path, bool shallow = false) {
  const double pi = 3.14159265358979323846;
  auto corner = [n, pi](int i) {
    const double a = 2 * pi * (i % n) / n, r = i % 2 == 0 ? 100.0 : 98.0;
    return TPt3d{r * std::cos(a), r * std::sin(a), 0};
  };
  for (int i = 0; i < n; ++i) {
    const TPt3d a = corner(i), b = corner(i + 1);
    CFeature f;
    f.set_type(kFeatLine);
    f.set_start(a);
    f.set_end(b);
    f.u.std_feat.ref.slot = i;
    if (i % 4 == 3) {
      // Centre on the inner side of the chord, radius twice the half chord.
      const double half = 0.5 * (b - a).length();
      const double sag = 0.25 * 2 * pi * 98.0 / n;
      const double r = shallow ? (half * half + sag * sag) / (2 * sag) : 2 * half;
      const TPt3d m = 0.5 * (a + b);
      TPt3d nrm{-(b.y - a.y), b.x - a.x, 0};
      nrm.normalize();
      const TPt3d c = m + std::sqrt(r * r - half * half) * nrm;
      f.set_type(kFeatCircle);
      f.set_start(a);
      f.set_end(b);
      FeatCircle& fc = f.u.std_feat.feat_type.acircle;
      fc.radius = r;
      fc.centre[0] = c.x;
      fc.centre[1] = c.y;
      fc.centre[2] = 0;
      fc.direction = 1;
    }
    path.append(f);
  }
}

// A turn about the origin by a quarter of one side of an n-sided star: the second star of the
// region boolean tests and benchmark, crossing the first at every side.
inline trMatrix StarQuarterSideTurn(int n) {
  const double a = 0.25 * 2 * 3.14159265358979323846 / n;
  trMatrix m;
  m.m[0][0] = std::cos(a);
  m.m[0][1] = -std::sin(a);
  m.m[1][0] = std::sin(a);
  m.m[1][1] = std::cos(a);
  ClassifyMatrix(m);
  return m;
}
