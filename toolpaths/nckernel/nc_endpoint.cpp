/*
 * Builds, copies, refines and frees the fans of normals and tips held at a surface point. A fan
 * usually starts as two normals whose tips come from the cutter, and the blending functions then
 * add entries between them, guided by angles, tip gaps or chord error. Tips and normals are
 * parallel arrays under one count, so each change must touch both, and the height range and box
 * must follow the tips. Functions that replace a fan get the new arrays before giving the old ones
 * back, while those that extend it enlarge the arrays first and then write.
 */
#include "toolpaths/nckernel/nc_endpoint.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "toolpaths/nckernel/geometry_helpers.h"
#include "toolpaths/nckernel/nc_memory.h"
#include "toolpaths/nckernel/nc_tool.h"
#include "toolpaths/nckernel/tolerances.h"
#include "toolpaths/solidsupport/kernel_draw.h"

namespace {

struct V {
  double x, y, z;
};
V Load(const double* p) { return {p[0], p[1], p[2]}; }
void Store(const V& v, double* p) { p[0] = v.x, p[1] = v.y, p[2] = v.z; }
V operator+(V a, V b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V operator-(V a, V b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V operator*(double s, V a) { return {s * a.x, s * a.y, s * a.z}; }
double Dot(V a, V b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V Cross(V a, V b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Len(V a) { return std::sqrt(Dot(a, a)); }
V Normalized(V a) {
  double o[3], i[3] = {a.x, a.y, a.z};
  NC_Vec_Normalize(i, o);
  return Load(o);
}
// A mean direction; (0, 0, 1) when it is shorter than NC_ZeroTol.
V UnitOrUp(V a) { return Len(a) < NC_ZeroTol ? V{0, 0, 1} : Normalized(a); }

V Tip(const NC_Tool& tool, const double* point, V n) {
  double nn[3], t[3];
  Store(n, nn);
  tool.TipFromContact(point, nn, t);
  return Load(t);
}

double* Take(int32_t entries, int32_t tag) {
  return static_cast<double*>(NC_Malloc(entries * 3 * int32_t(sizeof(double)), tag, NC_CurrentMemTable));
}
void Give(double* block) {
  if (block) NC_Free(block, NC_CurrentMemTable);
}
// Two arrays of the same size, or none: the first is given back when the second cannot be had.
void TakePair(int32_t entries, int32_t tag, double** tips, double** normals) {
  double* t = Take(entries, tag);
  try {
    *normals = Take(entries, tag);
  } catch (...) {
    Give(t);
    throw;
  }
  *tips = t;
}
// Both arrays resized to hold at least entries; on failure each still holds what it held.
void GrowPair(NC_EndPoint* e, int32_t entries, int32_t tag) {
  const int32_t bytes = entries * 3 * int32_t(sizeof(double));
  // Each pointer is stored as soon as its block is had, because a resized block may have moved. If
  // the second request throws, the tips merely have spare room and the count still fits both
  // arrays.
  e->tips = static_cast<double*>(NC_Realloc(e->tips, bytes, tag, NC_CurrentMemTable));
  e->normals = static_cast<double*>(NC_Realloc(e->normals, bytes, tag, NC_CurrentMemTable));
}

// The tip widens the range and box, which keep their earlier values as a start.
void Grow(NC_EndPoint* e, const double* tip) {
  e->zMin = std::min(e->zMin, tip[2]);
  e->zMax = std::max(e->zMax, tip[2]);
  NC_Box3_AddPoint(&e->box, tip);
}
// Forgets the earlier range, for a fan whose old tips are replaced. Grow would keep heights that
// no tip reaches any more.
void StartAt(NC_EndPoint* e, const double* tip) {
  e->zMin = e->zMax = tip[2];
  NC_Box3_SetPoint(&e->box, tip);
}

const double* TipAt(const NC_EndPoint* e, int32_t i) { return e->tips + 3 * i; }
const double* NormalAt(const NC_EndPoint* e, int32_t i) { return e->normals + 3 * i; }

// The direction from the contact point to a tip; (0, 0, 1) when shorter than NC_ZeroTol.
V TipDirection(const NC_EndPoint* e, int32_t i) { return UnitOrUp(Load(TipAt(e, i)) - Load(e->point)); }

}  // namespace

// ---- Life cycle ----

void NC_EndPoint_Init(NC_EndPoint* e) { NC_EndPoint_Reset(e); }

// Overwrites the pointers without freeing them, so it suits raw memory or a record whose arrays
// are already gone. On a filled record the arrays would be lost; NC_EndPoint_Clear is the call for
// that.
void NC_EndPoint_Reset(NC_EndPoint* e) {
  e->point[0] = e->point[1] = e->point[2] = 0;
  e->tips = e->normals = nullptr;
  e->count = 0;
  e->zMin = e->zMax = 0;
  e->flag = 0;
  e->id = NC_EndPointNoId;
  NC_Box3_Clear(&e->box);
  e->next = nullptr;
}

void NC_EndPoint_Clear(NC_EndPoint* e) {
  Give(e->tips);
  Give(e->normals);
  NC_EndPoint_Reset(e);
}

void NC_EndPoint_FreeChain(NC_EndPoint** link) {
  NC_EndPoint* p = *link;
  *link = nullptr;
  while (p) {
    // Read before the record is freed, since the link lives inside it.
    NC_EndPoint* next = p->next;
    Give(p->tips);
    Give(p->normals);
    NC_Free(p, NC_CurrentMemTable);
    p = next;
  }
}

void NC_EndPoint_FreePoints(NC_EndPoint* e) {
  while (e) {
    // Saved first because clearing the record also nulls its link. The records themselves stay
    // allocated.
    NC_EndPoint* next = e->next;
    NC_EndPoint_Clear(e);
    e = next;
  }
}

NC_EndPoint* NC_EndPoint_Assignment(NC_EndPoint* target, const NC_EndPoint* source) {
  // Copying onto itself would free the arrays about to be read.
  if (target == source) return target;
  // The source must not be on the chain after target, as those records are freed before it is
  // read. If the arrays cannot be had afterwards, target is left empty.
  NC_EndPoint_FreeChain(&target->next);
  NC_EndPoint_Clear(target);
  double *tips = nullptr, *normals = nullptr;
  if (source->count > 0) {
    TakePair(source->count, NC_Tag_EndPointAssignment, &tips, &normals);
    std::memcpy(tips, source->tips, size_t(source->count) * 3 * sizeof(double));
    std::memcpy(normals, source->normals, size_t(source->count) * 3 * sizeof(double));
  }
  std::memcpy(target->point, source->point, sizeof target->point);
  target->zMin = source->zMin;
  target->zMax = source->zMax;
  target->count = source->count;
  target->flag = source->flag;
  target->id = source->id;
  // Both records now lead to the same following chain, so only one of them may free it.
  target->next = source->next;
  target->box = source->box;
  target->tips = tips;
  target->normals = normals;
  return target;
}

void NC_EndPoint_set2(NC_EndPoint* e, const double* point, const double* tip1, const double* normal1,
                      const double* tip2, const double* normal2, int32_t id) {
  // The inputs may point into e's own arrays: copy them before they are freed.
  double in[4][3], p[3];
  std::memcpy(p, point, sizeof p);
  std::memcpy(in[0], tip1, sizeof in[0]);
  std::memcpy(in[1], normal1, sizeof in[1]);
  std::memcpy(in[2], tip2, sizeof in[2]);
  std::memcpy(in[3], normal2, sizeof in[3]);
  // The new arrays are had first: a refused block leaves the end point as it was.
  double *tips, *normals;
  TakePair(2, NC_Tag_EndPointSet2, &tips, &normals);
  // Safe for inputs that point into the chain or the old arrays, since their values were copied
  // above. Clearing also resets the flag and the link.
  NC_EndPoint_FreeChain(&e->next);
  NC_EndPoint_Clear(e);
  std::memcpy(e->point, p, sizeof p);
  e->tips = tips;
  e->normals = normals;
  e->count = 2;
  e->id = id;
  std::memcpy(tips, in[0], sizeof in[0]);
  std::memcpy(normals, in[1], sizeof in[1]);
  std::memcpy(tips + 3, in[2], sizeof in[2]);
  std::memcpy(normals + 3, in[3], sizeof in[3]);
  e->zMin = std::min(in[0][2], in[2][2]);
  e->zMax = std::max(in[0][2], in[2][2]);
  NC_Box3_FromPoints(&e->box, in[0], in[2]);
}

void NC_EndPoint_Setup(NC_EndPoint* e, const double* point, const double* normal1, const double* normal2,
                       const NC_Tool& tool, int32_t id) {
  double t1[3], t2[3];
  tool.TipFromContact(point, normal1, t1);
  tool.TipFromContact(point, normal2, t2);
  NC_EndPoint_set2(e, point, t1, normal1, t2, normal2, id);
}

int32_t NC_EndPoint_AddPoint(NC_EndPoint* e, NC_EndPoint* o) {
  // The new record goes directly behind e, not at the end: adding o1 and then o2 gives e, o2, o1.
  // Any link o had is overwritten. Only e's own range grows, so with e at 1 to 3 and o at 0 to 2,
  // e then reports 0 to 3.
  if (e->count != 0) {
    e->zMin = std::min(e->zMin, o->zMin);
    e->zMax = std::max(e->zMax, o->zMax);
    NC_Box3_Union(&e->box, &o->box);
    o->next = e->next;
    e->next = o;
    return 1;
  }
  double *tips = nullptr, *normals = nullptr;
  if (o->count > 0) {
    TakePair(o->count, NC_Tag_EndPointAddPoint, &tips, &normals);
    std::memcpy(tips, o->tips, size_t(o->count) * 3 * sizeof(double));
    std::memcpy(normals, o->normals, size_t(o->count) * 3 * sizeof(double));
  }
  // The copies are complete by now, so giving up e's arrays can no longer leave it half filled.
  Give(e->tips);
  Give(e->normals);
  std::memcpy(e->point, o->point, sizeof e->point);
  e->tips = tips;
  e->normals = normals;
  e->count = o->count;
  e->zMin = o->zMin;
  e->zMax = o->zMax;
  e->flag = o->flag;
  e->id = o->id;
  e->box = o->box;
  e->next = o->next;
  return 1;
}

// ---- Measures ----

double NC_EndPoint_NormalTurn(const NC_EndPoint* e, int32_t i) {
  // Step i joins entries i and i + 1, so a fan of 4 has steps 0 to 2. Any other index counts as no
  // turn.
  if (e->count < 2 || i < 0 || i > e->count - 2) return 0;
  return NC_Vec_AngleOf(NormalAt(e, i), NormalAt(e, i + 1));
}

// Measures how far the tip swings as seen from the contact point, which can differ from the turn
// of the normals because the tool's shape decides where each tip lies.
double NC_EndPoint_TipTurn(const NC_EndPoint* e, int32_t i) {
  if (e->count < 2 || i < 0 || i > e->count - 2) return 0;
  double a[3], b[3];
  Store(TipDirection(e, i), a);
  Store(TipDirection(e, i + 1), b);
  return NC_Vec_AngleOf(a, b);
}

namespace {
template <class Turn>
double MaxTurn(const NC_EndPoint* e, int32_t* index, Turn turn) {
  if (e->count < 2) return 999999;
  double best = -99999;
  int32_t at = -1;
  for (int32_t i = 0; i + 1 < e->count; ++i) {
    const double t = turn(e, i);
    // The strict comparison keeps the first of equal turns.
    if (t > best) best = t, at = i;
  }
  if (index) *index = at;
  return best;
}
}  // namespace

double NC_EndPoint_MaxNormalTurn(const NC_EndPoint* e, int32_t* index) { return MaxTurn(e, index, NC_EndPoint_NormalTurn); }
double NC_EndPoint_MaxTipTurn(const NC_EndPoint* e, int32_t* index) { return MaxTurn(e, index, NC_EndPoint_TipTurn); }

// The direct angle between the first and last normals, not a sum over the steps. A fan that
// wanders between them has the same total as one that does not.
double NC_EndPoint_TotalTurn(const NC_EndPoint* e) {
  if (e->count < 2) return 0;
  return NC_Vec_AngleOf(NormalAt(e, 0), NormalAt(e, e->count - 1));
}

// Each normal has equal weight, so closely spaced entries pull the mean towards them. An empty fan
// gives the zero vector, not a direction.
void NC_EndPoint_MeanNormal(const NC_EndPoint* e, double* out) {
  if (e->count == 0) {
    out[0] = out[1] = out[2] = 0;
    return;
  }
  V s{0, 0, 0};
  for (int32_t i = 0; i < e->count; ++i) s = s + Load(NormalAt(e, i));
  Store(Normalized(s), out);
}

bool NC_EndPoint_IsHorizontal(const NC_EndPoint* e, double t) {
  for (int32_t i = 0; i + 1 < e->count; ++i)
    if (std::fabs(NormalAt(e, i)[2]) > t) return false;
  return true;
}

// Measured between tips, not normals, because it is the tip path that the blending has to fill
// evenly. The first of equal gaps wins, and the index stays untouched with fewer than two entries,
// which NC_EndPoint_Blend relies on.
double NC_EndPoint_LargestGap(const NC_EndPoint* e, int32_t* index) {
  if (e->count < 2) return 999999;
  double best = -1;
  int32_t at = -1;
  for (int32_t i = 0; i + 1 < e->count; ++i) {
    const double d = std::sqrt(NC_DistSq3d(TipAt(e, i), TipAt(e, i + 1)));
    if (d > best) best = d, at = i;
  }
  if (index) *index = at;
  return best;
}

// ---- Blending ----

int32_t NC_EndPoint_Blend2(NC_EndPoint* e, const double* axis, const double* reference, int32_t n,
                           const NC_Tool& tool) {
  if (e->count != 2) return 1;
  if (n < 2) return 0;
  const V na = Load(NormalAt(e, 0)), nb = Load(NormalAt(e, 1));
  const V c = Cross(na, nb);
  // The double cross product lays the upward direction into the plane of the two normals; the sign
  // is then turned so that it points up. Parallel normals make c and top zero, and then nothing is
  // inserted.
  V top = Cross(c, Cross(c, V{0, 0, 1}));
  if (top.z < 0) top = -1.0 * top;
  // Opposite signs put na and nb on different sides of top. For (-0.6, 0, 0.8) and (0.6, 0, 0.8)
  // top points straight up between them, and n = 2 gives the three normals na, up, nb.
  bool over = Dot(Cross(top, na), Cross(top, nb)) < 0;
  const int32_t size = n + (over ? 1 : 0);
  double *tips, *normals;
  TakePair(size, NC_Tag_EndPointBlend2, &tips, &normals);
  const double total = NC_Vec_AngleOf(NormalAt(e, 0), NormalAt(e, 1));
  const V r = Load(reference);
  int32_t stored = 0;
  // Appends one normal with its tip and widens the range at once. The range is not restarted,
  // because the first and last normals are kept.
  auto put = [&](V normal) {
    const V tip = Tip(tool, e->point, normal);
    Store(normal, normals + 3 * stored);
    Store(tip, tips + 3 * stored);
    Grow(e, tips + 3 * stored);
    ++stored;
  };
  for (int32_t i = 0; i < n; ++i) {
    V normal;
    if (i == 0) {
      normal = na;
    } else if (i == n - 1) {
      // The end normals are taken as given, not rotated, so rounding cannot shift the ends of the
      // fan.
      normal = nb;
    } else {
      double in[3], out[3];
      Store(na, in);
      // Equal angular steps: a 90 degree turn with n = 4 puts the inner normals at 30 and 60
      // degrees.
      const double angle = i * total / (n - 1);
      NC_Vec_Rotate(out, axis, in, angle);
      // The axis may point either way, so a result facing away from the reference is made again
      // with the opposite turn.
      if (Dot(Load(out), r) < 0) NC_Vec_Rotate(out, axis, in, -angle);
      normal = Load(out);
    }
    normal = Normalized(normal);
    // Compares the last stored normal with the next one and puts top between them when they lie on
    // either side of it. Clearing over limits this to one insertion, which is all the spare entry
    // allows. A normal exactly on top gives a zero product, so top is not stored twice.
    if (over && i > 0 && Dot(Cross(top, Load(normals + 3 * (stored - 1))), Cross(top, normal)) < 0) {
      put(Normalized(top));
      over = false;
    }
    put(normal);
  }
  Give(e->tips);
  Give(e->normals);
  e->tips = tips;
  e->normals = normals;
  // May be one less than the size taken, when top was never inserted.
  e->count = stored;
  return 2;
}

int32_t NC_EndPoint_Blend_2(NC_EndPoint* e, int32_t n, const NC_Tool& tool) {
  if (e->count != 2) return 1;
  if (n < 2) return 0;
  const V na = Load(NormalAt(e, 0)), nb = Load(NormalAt(e, 1));
  // Steps along the straight line between the heads of the two normals and normalises each point.
  // From (1, 0, 0) to (0, 0, 1) with n = 3 the middle point (0.5, 0, 0.5) becomes (0.707, 0,
  // 0.707). The angles are not equal in general: steps near the middle turn more.
  V d = nb - na;
  double step = Len(d) / (n - 1);
  // Nearly equal normals give no usable direction, so the entries before the last all repeat na.
  if (step < NC_ZeroTol) {
    d = {0, 0, 0};
    step = 0;
  } else {
    d = Normalized(d);
  }
  double *tips, *normals;
  TakePair(n, NC_Tag_EndPointBlend, &tips, &normals);
  for (int32_t i = 0; i < n; ++i) {
    const V normal = i == n - 1 ? nb : Normalized(na + (i * step) * d);
    Store(normal, normals + 3 * i);
    Store(Tip(tool, e->point, normal), tips + 3 * i);
    Grow(e, tips + 3 * i);
  }
  Give(e->tips);
  Give(e->normals);
  e->tips = tips;
  e->normals = normals;
  e->count = n;
  return 2;
}

namespace {

// Collects the refined fan in vectors of its own and only reads the end point, so a refusal during
// the recursion leaves the fan whole.
struct Refiner {
  const NC_EndPoint* e;
  const NC_Tool& tool;
  double tol;
  std::vector<V> normals, tips;
  int32_t depth = 0;

  // Levels a downward normal to the horizontal by dropping its z. The result is not brought back
  // to unit length.
  static V NoDown(V a) { return a.z < 0 ? V{a.x, a.y, 0} : a; }

  // Tests one fan step and either halves it or accepts it. An accepted step stores only its start,
  // because its end is the start of the next one; this keeps shared entries single and in order,
  // and the caller adds the very last entry.
  void Refine(V na, V ta, V nb, V tb) {
    // Bounds the recursion for a step whose chord never comes within tol. A step beyond the limit
    // stores nothing.
    if (depth + 1 > 1024) return;
    ++depth;
    const V a = NoDown(na), b = NoDown(nb);
    V m = NoDown(Normalized(0.5 * (a + b)));
    const V mid = Tip(tool, e->point, m);
    // The test uses a mean that falls back to straight up when the two normals cancel out.
    V probe = NoDown(UnitOrUp(0.5 * (a + b)));
    const V probeTip = Tip(tool, e->point, probe);
    double p[3], s0[3], s1[3], foot[3];
    Store(probeTip, p);
    Store(ta, s0);
    Store(tb, s1);
    if (NC_Line_Distance(0, p, s0, s1, foot) > tol) {
      // The left half goes first, so that entries are stored in fan order.
      Refine(a, ta, m, mid);
      Refine(m, mid, b, tb);
    } else {
      tips.push_back(ta);
      normals.push_back(a);
    }
    --depth;
  }
};

}  // namespace

bool NC_EndPoint_Blend_3(NC_EndPoint* e, double /*angle*/, double tol, const NC_Tool& tool) {
  if (e->count < 2) return false;
  Refiner r{e, tool, tol, {}, {}};
  r.normals.reserve(size_t(2 * e->count));
  r.tips.reserve(size_t(2 * e->count));
  for (int32_t k = 0; k + 1 < e->count; ++k)
    r.Refine(Load(NormalAt(e, k)), Load(TipAt(e, k)), Load(NormalAt(e, k + 1)), Load(TipAt(e, k + 1)));
  r.tips.push_back(Load(TipAt(e, e->count - 1)));
  r.normals.push_back(Load(NormalAt(e, e->count - 1)));
  const int32_t n = int32_t(r.tips.size());
  // Each accepted step gave one entry and the last was added, so an equal number means no step was
  // split. Two entries with one split give 3, without a split 2.
  if (n == e->count) return false;
  const int32_t lastAt = e->count - 1;
  // The arrays are grown before anything is written, so a refused block changes nothing.
  GrowPair(e, std::max(n, std::max(2, e->count)), NC_Tag_EndPointBlend);
  // Saved before the loop overwrites the arrays; needed if all the other tips turn out to
  // coincide.
  const V lastTip = Load(TipAt(e, lastAt)), lastNormal = Load(NormalAt(e, lastAt));
  StartAt(e, TipAt(e, 0));
  int32_t kept = 1;
  for (int32_t i = 1; i < n; ++i) {
    double t[3];
    Store(r.tips[size_t(i)], t);
    // Different normals can share one tip, and such repeats would make steps of no length. The
    // comparison is with the last tip kept, not the last one seen.
    if (std::sqrt(NC_DistSq3d(t, TipAt(e, kept - 1))) < NC_ZeroTol) continue;
    Store(r.tips[size_t(i)], e->tips + 3 * kept);
    Store(r.normals[size_t(i)], e->normals + 3 * kept);
    Grow(e, t);
    ++kept;
  }
  if (kept > 1) {
    e->count = kept;
  } else {
    // All tips fell together. The old last entry is put back, so that the fan still has two
    // entries and thus one step.
    Store(lastTip, e->tips + 3);
    Store(lastNormal, e->normals + 3);
    Grow(e, e->tips + 3);
    e->count = 2;
  }
  return true;
}

bool NC_EndPoint_Blend(NC_EndPoint* e, int32_t n, const NC_Tool& tool) {
  if (e->count >= n) return false;
  // Room for all n entries is made once, as InsertMid itself never enlarges the arrays. Going from
  // 2 entries to 5 takes three insertions.
  GrowPair(e, n, NC_Tag_EndPointBlend);
  while (e->count < n) {
    int32_t i = -1;
    NC_EndPoint_LargestGap(e, &i);
    // With fewer than two entries i stays -1 and the insertion is refused. Without the break the
    // loop would never end.
    if (!NC_EndPoint_InsertMid(e, i, tool)) break;
  }
  return true;
}

bool NC_EndPoint_InsertMid(NC_EndPoint* e, int32_t i, const NC_Tool& tool) {
  // Normal i + 1 must exist: the last entry has no successor to share a mean with.
  if (i < 0 || i >= e->count - 1) return false;
  const V m = UnitOrUp(0.5 * (Load(NormalAt(e, i)) + Load(NormalAt(e, i + 1))));
  const V tip = Tip(tool, e->point, m);
  // The entries after i move up by one. With 4 entries and i = 1, entries 2 and 3 go to places 3
  // and 4. The ranges overlap, hence memmove.
  const size_t moved = size_t(e->count - 1 - i) * 3 * sizeof(double);
  std::memmove(e->tips + 3 * (i + 2), e->tips + 3 * (i + 1), moved);
  std::memmove(e->normals + 3 * (i + 2), e->normals + 3 * (i + 1), moved);
  Store(m, e->normals + 3 * (i + 1));
  Store(tip, e->tips + 3 * (i + 1));
  ++e->count;
  Grow(e, e->tips + 3 * (i + 1));
  return true;
}

void NC_EndPoint_Params(const NC_EndPoint* e, std::vector<double>* values) {
  if (e->count < 2) return;
  // Normals at 0, 30 and 90 degrees give 0, 1/3 and 1. The values are appended, so the caller
  // passes an empty vector to get one fan's list. Below NC_PointTol the inner entries become 0 to
  // avoid dividing by a vanishing turn.
  const double total = NC_EndPoint_TotalTurn(e);
  values->push_back(0);
  for (int32_t i = 1; i + 1 < e->count; ++i)
    values->push_back(total < NC_PointTol ? 0 : NC_Vec_AngleOf(NormalAt(e, 0), NormalAt(e, i)) / total);
  values->push_back(1);
}

void NC_EndPoint_Reparam(NC_EndPoint* e, const NC_Tool& tool, const std::vector<double>& values) {
  const int32_t m = int32_t(values.size());
  if (e->count < 2 || m < 2) return;
  const V first = Load(NormalAt(e, 0)), last = Load(NormalAt(e, e->count - 1));
  const double total = NC_Vec_AngleOf(NormalAt(e, 0), NormalAt(e, e->count - 1));
  // New arrays are filled before the old ones go, so a refused block leaves the fan whole.
  double *tips, *normals;
  TakePair(m, NC_Tag_EndPointBlend, &tips, &normals);
  V axis = Cross(first, last);
  // Parallel or opposite normals have no cross product to turn about, so the vertical is used.
  axis = Len(axis) < NC_ZeroTolAbs ? V{0, 0, 1} : Normalized(axis);
  for (int32_t j = 0; j < m; ++j) {
    V normal = first;
    // With practically no turn, every entry is a copy of the first normal. Otherwise the ends are
    // taken exactly and only the inner fractions are read: a turn of 90 degrees with 1/3 puts the
    // normal at 30.
    if (total >= NC_PointTol) {
      if (j == m - 1) {
        normal = last;
      } else if (j > 0) {
        double k[3], in[3], out[3];
        Store(axis, k);
        Store(first, in);
        NC_Vec_Rotate(out, k, in, total * values[size_t(j)]);
        normal = Load(out);
      }
    }
    Store(normal, normals + 3 * j);
    Store(Tip(tool, e->point, normal), tips + 3 * j);
  }
  Give(e->tips);
  Give(e->normals);
  e->tips = tips;
  e->normals = normals;
  e->count = m;
  // The old inner tips are gone, so the range is built afresh from the new ones.
  StartAt(e, tips);
  for (int32_t j = 1; j < m; ++j) Grow(e, tips + 3 * j);
}

// ---- Debug drawing ----

void NC_EndPoint_Draw(const NC_EndPoint* e, int32_t colour) {
  // Joins neighbouring tips, so a fan with a single entry draws nothing here, while its normal
  // still shows in NC_EndPoint_DrawNormals.
  for (int32_t i = 0; i + 1 < e->count; ++i) NC_DrawSegment(TipAt(e, i), TipAt(e, i + 1), colour);
}

void NC_EndPoint_DrawNormals(const NC_EndPoint* e, int32_t colour) {
  for (int32_t i = 0; i < e->count; ++i) NC_DrawRay(e->point, NormalAt(e, i), colour, 1.0);
}
