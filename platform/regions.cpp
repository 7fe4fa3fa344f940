// Regions: the record format, the band algebra and the region calls.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/memory.h"
#include "platform/quickdraw_internal.h"

namespace qdi {

namespace {

// Region arithmetic runs in int32, and these limits bound what the int16 values of a stored record
// can hold.
constexpr int32_t kMin16 = -32768;
constexpr int32_t kMax16 = 32767;

int32_t Pin16(int32_t v) { return std::clamp(v, kMin16, kMax16); }

// Band values start right after the Region header as a run of int16. The pointer is into the
// handle's block, so it must be taken again after a resize.
const int16_t* BandData(RgnHandle rgn) {
  return reinterpret_cast<const int16_t*>(reinterpret_cast<const char*>(*rgn) + sizeof(Region));
}

// Merges sorted breakpoint lists of two span sets under a boolean operation.
void CombineSpans(const std::vector<int32_t>* a, const std::vector<int32_t>* b, RgnOp op,
                  std::vector<int32_t>& out) {
  // A null list stands for an empty set, which is how Combine passes an input that has no band in
  // the slice. The walk visits breakpoints from left to right, flips the inside flag of the list
  // they come from and emits x where the result of op changes. With a = {0,10} and b = {5,15},
  // Union gives {0,15}, Sect {5,10}, Diff {0,5} and Xor {0,5,10,15}.
  out.clear();
  static const std::vector<int32_t> kNone;
  const std::vector<int32_t>& xa = a ? *a : kNone;
  const std::vector<int32_t>& xb = b ? *b : kNone;
  size_t i = 0, j = 0;
  bool inA = false, inB = false, in = false;
  auto eval = [op](bool p, bool q) {
    switch (op) {
      case RgnOp::Union: return p || q;
      case RgnOp::Sect: return p && q;
      case RgnOp::Diff: return p && !q;
      case RgnOp::Xor: return p != q;
    }
    return false;
  };
  while (i < xa.size() || j < xb.size()) {
    int32_t x;
    if (j >= xb.size() || (i < xa.size() && xa[i] < xb[j])) {
      x = xa[i++];
      inA = !inA;
    } else if (i >= xa.size() || xb[j] < xa[i]) {
      x = xb[j++];
      inB = !inB;
    } else {
      // Both sets change at this x, so both flags flip before one evaluation. Xor of {0,10} and
      // {10,20} therefore stays inside across 10 and gives {0,20}.
      x = xa[i++];
      ++j;
      inA = !inA;
      inB = !inB;
    }
    bool now = eval(inA, inB);
    if (now != in) {
      // Reached when one list repeats a breakpoint: {0,5,5,10} writes 5, takes it back at the
      // second 5 and ends as {0,10}.
      if (!out.empty() && out.back() == x) {
        out.pop_back();  // a span ending where the next begins: join them
      } else {
        out.push_back(x);
      }
      in = now;
    }
  }
}

// Callers must append from top to bottom, because a merge is tried with the last band alone. Rows
// 0-1 and then 1-2, both with {2,8}, become one band 0-2. An empty xs adds nothing, so blank rows
// stay as gaps between bands.
void AppendBand(RgnData& out, int32_t top, int32_t bottom, const std::vector<int32_t>& xs) {
  if (xs.empty() || bottom <= top) return;
  if (!out.empty() && out.back().bottom == top && out.back().xs == xs) {
    out.back().bottom = bottom;
  } else {
    out.push_back(Band{top, bottom, xs});
  }
}

// Canonical union of bands that may overlap each other.
RgnData UnionOfBands(RgnData bands) {
  // Sorting by top lets next move through the bands once while the sweep goes down.
  std::sort(bands.begin(), bands.end(), [](const Band& a, const Band& b) { return a.top < b.top; });
  std::vector<int32_t> ys;
  ys.reserve(bands.size() * 2);
  for (const Band& b : bands) {
    ys.push_back(b.top);
    ys.push_back(b.bottom);
  }
  // Each top and bottom becomes a cut, so no band starts or ends inside a slice y0-y1. A band that
  // is active at y0 therefore covers the whole slice.
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  RgnData out;
  std::vector<size_t> active;
  size_t next = 0;
  std::vector<std::pair<int32_t, int32_t>> spans;
  std::vector<int32_t> xs;
  for (size_t k = 0; k + 1 < ys.size(); ++k) {
    int32_t y0 = ys[k], y1 = ys[k + 1];
    while (next < bands.size() && bands[next].top <= y0) active.push_back(next++);
    std::erase_if(active, [&](size_t i) { return bands[i].bottom <= y0; });
    spans.clear();
    for (size_t i : active) {
      const Band& b = bands[i];
      for (size_t s = 0; s + 1 < b.xs.size(); s += 2) spans.emplace_back(b.xs[s], b.xs[s + 1]);
    }
    // With spans ordered by left edge, a new span can meet nothing but the last one kept. Touching
    // counts as meeting: 0-5 and 5-9 become 0-9.
    std::sort(spans.begin(), spans.end());
    xs.clear();
    for (auto [l, r] : spans) {
      if (r <= l) continue;
      if (!xs.empty() && l <= xs.back()) {
        xs.back() = std::max(xs.back(), r);
      } else {
        xs.push_back(l);
        xs.push_back(r);
      }
    }
    AppendBand(out, y0, y1, xs);
  }
  return out;
}

// Horizontal grow (d > 0) or shrink (d < 0) of every span, band by band.
RgnData InsetH(const RgnData& a, int32_t dh) {
  // A positive dh moves both edges of a span inward, a negative one moves them outward.
  if (dh == 0) return a;
  RgnData bands;
  bands.reserve(a.size());
  for (const Band& b : a) {
    Band nb{b.top, b.bottom, {}};
    for (size_t s = 0; s + 1 < b.xs.size(); s += 2) {
      int32_t l = b.xs[s] + dh, r = b.xs[s + 1] - dh;
      // Span 10-20 with dh 3 becomes 13-17. With dh 5 both edges land on 15 and the span is
      // dropped.
      if (r > l) {
        nb.xs.push_back(l);
        nb.xs.push_back(r);
      }
    }
    if (!nb.xs.empty()) bands.push_back(std::move(nb));
  }
  // Spans moved outward can run into their neighbours, and bands that differed can end up with
  // equal spans. The union joins both cases.
  return UnionOfBands(std::move(bands));
}

// Vertical grow by g >= 0 rows on each side: every band stretched, then their union.
RgnData GrowV(const RgnData& a, int32_t g) {
  // A stretched band overlaps the ones above and below it, so this list is not a valid region
  // until UnionOfBands has cut it into slices again.
  RgnData bands = a;
  for (Band& b : bands) {
    b.top -= g;
    b.bottom += g;
  }
  return UnionOfBands(std::move(bands));
}

}  // namespace

RgnData FromRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  RgnData out;
  // Right and bottom are exclusive. A rectangle with no width or height, or with swapped edges,
  // gives the empty region.
  if (right > left && bottom > top) out.push_back(Band{top, bottom, {left, right}});
  return out;
}

RgnData FromRect(const Rect& r) { return FromRect(r.left, r.top, r.right, r.bottom); }

// Unpacks the record into int32 bands: per band top, bottom, span count, then a left and right for
// each span. The values 10, 20, 1, 30, 50 are rows 10-19, columns 30-49. A null handle or an
// impossible size reads as the empty region.
RgnData Decode(RgnHandle rgn) {
  RgnData out;
  if (rgn == nullptr || *rgn == nullptr) return out;
  Size handleSize = GetHandleSize(reinterpret_cast<Handle>(rgn));
  if (handleSize < Size(sizeof(Region))) return out;
  int32_t recSize = (**rgn).rgnSize;
  // The stored size must cover the header and fit in the block, since it alone decides how many
  // values are read below.
  if (recSize < int32_t(sizeof(Region)) || recSize > handleSize) return out;
  const int16_t* p = BandData(rgn);
  size_t n = size_t(recSize - int32_t(sizeof(Region))) / 2;
  size_t i = 0;
  while (i + 3 <= n) {
    int32_t top = p[i], bottom = p[i + 1], count = p[i + 2];
    i += 3;
    if (count <= 0 || i + size_t(count) * 2 > n) break;  // damaged record: keep what was sound
    Band b{top, bottom, {}};
    b.xs.assign(p + i, p + i + size_t(count) * 2);
    i += size_t(count) * 2;
    // Bands must run downward without overlap and breakpoints must strictly rise. Combine,
    // BoundingBox and PtInRgn walk the bands relying on this order.
    bool ordered = bottom > top && (out.empty() || out.back().bottom <= top);
    for (size_t k = 1; ordered && k < b.xs.size(); ++k) ordered = b.xs[k] > b.xs[k - 1];
    if (!ordered) break;
    out.push_back(std::move(b));
  }
  return out;
}

bool RegionAsRect(RgnHandle rgn, bool* empty, Rect* r) {
  *empty = true;
  // Returns true when the answer is complete without building a band list: the region is empty, or
  // it is one rectangle and r is filled. False means the caller has to use Decode. r is left
  // unwritten when the region is empty.
  if (rgn == nullptr || *rgn == nullptr) return true;
  const Size handleSize = GetHandleSize(reinterpret_cast<Handle>(rgn));
  if (handleSize < Size(sizeof(Region))) return true;
  const int32_t recSize = (**rgn).rgnSize;
  if (recSize < int32_t(sizeof(Region)) || recSize > handleSize) return true;
  const size_t n = size_t(recSize - int32_t(sizeof(Region))) / 2;
  if (n < 3) return true;  // no whole band header: Decode reads nothing either
  const int16_t* p = BandData(rgn);
  // Decode keeps the sound bands before a damaged one: a first band that is damaged leaves
  // the region empty, and anything after one sound band is looked at by Decode itself.
  if (p[2] <= 0 || 3 + size_t(p[2]) * 2 > n || p[1] <= p[0]) return true;
  // One band with one span takes exactly 3 + 2 = 5 values, so any other shape is left to Decode.
  if (p[2] != 1 || n != 5) return false;
  // A reversed or zero-width span makes Decode reject this band, which leaves the region empty
  // here too.
  if (p[4] <= p[3]) return true;
  *empty = false;
  *r = Rect{p[0], p[3], p[1], p[4]};
  return true;
}

// Writes the bands into the handle, resizing it to fit. The list is expected in sorted, merged
// form, because it is normalised again only if pinning altered a value.
void Encode(const RgnData& data, RgnHandle rgn) {
  if (rgn == nullptr) return;
  // Pin to 16 bits first; pinning can make spans empty or bands touch, so re-normalise.
  RgnData pinned;
  bool changed = false;
  for (const Band& b : data) {
    Band nb{Pin16(b.top), Pin16(b.bottom), {}};
    for (size_t s = 0; s + 1 < b.xs.size(); s += 2) {
      int32_t l = Pin16(b.xs[s]), r = Pin16(b.xs[s + 1]);
      if (l != b.xs[s] || r != b.xs[s + 1] || nb.top != b.top || nb.bottom != b.bottom) changed = true;
      // Spans 32760-32770 and 32780-32790 pin to 32760-32767 and 32767-32767; the second has no
      // width left and is dropped.
      if (r > l) {
        nb.xs.push_back(l);
        nb.xs.push_back(r);
      }
    }
    if (nb.bottom > nb.top && !nb.xs.empty()) pinned.push_back(std::move(nb));
  }
  if (changed) pinned = UnionOfBands(std::move(pinned));
  const RgnData& d = pinned;

  size_t values = 0;
  for (const Band& b : d) values += 3 + b.xs.size();
  // A band costs three values plus its breakpoints, two bytes each, so a single rectangle takes
  // the header and 10 bytes.
  int64_t bytes = int64_t(sizeof(Region)) + int64_t(values) * 2;
  if (bytes > INT32_MAX) {
    SetError(rgnOverflowErr);
    bytes = sizeof(Region);
    values = 0;
  }
  Handle h = reinterpret_cast<Handle>(rgn);
  SetHandleSize(h, Size(bytes));
  // If the block could not grow, the region is stored as empty, provided the header still fits, so
  // that rgnSize does not claim bands that were not written.
  if (MemError() != noErr || GetHandleSize(h) < Size(bytes)) {
    SetError(memFullErr);
    if (GetHandleSize(h) < Size(sizeof(Region))) return;
    values = 0;
    bytes = sizeof(Region);
  }
  // The handle is dereferenced after the resize because resizing may move the block.
  Region* r = *rgn;
  r->rgnSize = int32_t(bytes);
  if (values == 0) {
    r->rgnBBox = Rect{0, 0, 0, 0};
    return;
  }
  int32_t l, t, rt, b;
  BoundingBox(d, &l, &t, &rt, &b);
  r->rgnBBox = Rect{int16_t(t), int16_t(l), int16_t(b), int16_t(rt)};
  int16_t* p = reinterpret_cast<int16_t*>(reinterpret_cast<char*>(*rgn) + sizeof(Region));
  for (const Band& band : d) {
    *p++ = int16_t(band.top);
    *p++ = int16_t(band.bottom);
    *p++ = int16_t(band.xs.size() / 2);
    for (int32_t x : band.xs) *p++ = int16_t(x);
  }
}

void BoundingBox(const RgnData& a, int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) {
  if (a.empty()) {
    *left = *top = *right = *bottom = 0;
    return;
  }
  *top = a.front().top;
  *bottom = a.back().bottom;
  *left = INT32_MAX;
  *right = INT32_MIN;
  // Top and bottom come from the first and last band, as bands are sorted, but the leftmost and
  // rightmost edge can sit in any band. No band may have an empty xs here.
  for (const Band& b : a) {
    *left = std::min(*left, b.xs.front());
    *right = std::max(*right, b.xs.back());
  }
}

// Both inputs must be sorted and free of overlap, so each has at most one band in a slice. Rows
// 0-10 and 5-15 are cut into slices 0-5, 5-10 and 10-15, and CombineSpans settles the columns of
// each.
RgnData Combine(const RgnData& a, const RgnData& b, RgnOp op) {
  std::vector<int32_t> ys;
  ys.reserve((a.size() + b.size()) * 2);
  for (const Band& x : a) {
    ys.push_back(x.top);
    ys.push_back(x.bottom);
  }
  for (const Band& x : b) {
    ys.push_back(x.top);
    ys.push_back(x.bottom);
  }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  RgnData out;
  std::vector<int32_t> xs;
  size_t ia = 0, ib = 0;
  for (size_t k = 0; k + 1 < ys.size(); ++k) {
    int32_t y0 = ys[k], y1 = ys[k + 1];
    while (ia < a.size() && a[ia].bottom <= y0) ++ia;
    while (ib < b.size() && b[ib].bottom <= y0) ++ib;
    // The loops above left a band whose bottom is below y0. If its top is at or above y0 it covers
    // the whole slice; otherwise this input has a gap here.
    const std::vector<int32_t>* sa = (ia < a.size() && a[ia].top <= y0) ? &a[ia].xs : nullptr;
    const std::vector<int32_t>* sb = (ib < b.size() && b[ib].top <= y0) ? &b[ib].xs : nullptr;
    if (!sa && !sb) continue;
    CombineSpans(sa, sb, op, xs);
    AppendBand(out, y0, y1, xs);
  }
  return out;
}

RgnData Offset(const RgnData& a, int32_t dh, int32_t dv) {
  RgnData out = a;
  // The sums stay in int32, so a region moved past the int16 range does not wrap around. Encode
  // pins it afterwards: columns 32760-32767 moved by 10 pin to zero width and vanish.
  for (Band& b : out) {
    b.top += dv;
    b.bottom += dv;
    for (int32_t& x : b.xs) x += dh;
  }
  return out;
}

RgnData Inset(const RgnData& a, int32_t dh, int32_t dv) {
  if (a.empty()) return a;
  // Positive dh and dv shrink, negative ones grow. Columns are done first, and the vertical step
  // works on that result.
  RgnData r = InsetH(a, dh);
  if (dv < 0) {
    r = GrowV(r, -dv);
  } else if (dv > 0 && !r.empty()) {
    // Shrinking is growing the outside: the rows a pixel keeps need all dv rows above and below.
    int32_t l, t, rt, b;
    BoundingBox(r, &l, &t, &rt, &b);
    // The frame reaches past the region on all sides so that the outside also exists above and
    // below it. For rows 0-10 and dv 2 the frame is -3 to 13, the outside grows to cover rows up
    // to 2 and from 8, and rows 2-8 remain.
    RgnData frame = FromRect(l - 1, t - dv - 1, rt + 1, b + dv + 1);
    RgnData outside = Combine(frame, r, RgnOp::Diff);
    r = Combine(r, GrowV(outside, dv), RgnOp::Diff);
  }
  return r;
}

// rows[k] holds left and right pairs for row top + k, in any order and possibly overlapping. Equal
// neighbouring rows collapse into one band through AppendBand.
RgnData FromRows(int32_t top, const std::vector<std::vector<int32_t>>& rows) {
  RgnData out;
  std::vector<std::pair<int32_t, int32_t>> spans;
  std::vector<int32_t> xs;
  for (size_t k = 0; k < rows.size(); ++k) {
    spans.clear();
    for (size_t s = 0; s + 1 < rows[k].size(); s += 2) {
      if (rows[k][s + 1] > rows[k][s]) spans.emplace_back(rows[k][s], rows[k][s + 1]);
    }
    std::sort(spans.begin(), spans.end());
    xs.clear();
    for (auto [l, r] : spans) {
      if (!xs.empty() && l <= xs.back()) {
        xs.back() = std::max(xs.back(), r);
      } else {
        xs.push_back(l);
        xs.push_back(r);
      }
    }
    int32_t y = top + int32_t(k);
    AppendBand(out, y, y + 1, xs);
  }
  return out;
}

// The oval inscribed in r: each row keeps the pixels whose centres lie inside the ellipse
// (rows always keep at least their centre pixel so that thin ovals stay connected).
void OvalRow(const Rect& r, int32_t k, int32_t* left, int32_t* right) {
  const int32_t w = int32_t(r.right) - r.left, h = int32_t(r.bottom) - r.top;
  if (w <= 0 || h <= 0 || k < 0 || k >= h) {
    *left = *right = 0;
    return;
  }
  double cx = (double(r.left) + r.right) / 2.0, cy = (double(r.top) + r.bottom) / 2.0;
  double rx = w / 2.0, ry = h / 2.0;
  double dy = (r.top + k + 0.5 - cy) / ry;
  double q = 1.0 - dy * dy;
  // For a 4 x 4 rectangle at 0,0, row 0 has dy = -0.75 and hw about 1.32, which gives columns 1-3.
  // Row 1 has dy = -0.25 and hw about 1.94, which gives 0-4.
  double hw = q > 0 ? rx * std::sqrt(q) : 0.0;
  // Pixel x is in when its centre x + 0.5 lies within [cx - hw, cx + hw]: symmetric about cx.
  int32_t l = int32_t(std::ceil(cx - hw - 0.5)), rr = int32_t(std::floor(cx + hw - 0.5)) + 1;
  // No pixel centre lies inside, so the middle is kept: two pixels for an even width (cx = 2 gives
  // 1-3), one for an odd width (cx = 1.5 gives 1-2).
  if (rr <= l) {
    l = int32_t(std::floor(cx - 0.5));
    rr = int32_t(std::ceil(cx + 0.5));
  }
  *left = std::max<int32_t>(l, r.left);
  *right = std::min<int32_t>(rr, r.right);
}

RgnData Oval(const Rect& r) {
  int32_t w = int32_t(r.right) - r.left, h = int32_t(r.bottom) - r.top;
  if (w <= 0 || h <= 0) return {};
  std::vector<std::vector<int32_t>> rows(static_cast<size_t>(h));
  for (int32_t k = 0; k < h; ++k) {
    int32_t l, rr;
    OvalRow(r, k, &l, &rr);
    rows[size_t(k)] = {l, rr};
  }
  return FromRows(r.top, rows);
}

// A rectangle with corners cut by quarter ovals of ovalWidth x ovalHeight.
RgnData RoundRect(const Rect& r, int32_t ovalWidth, int32_t ovalHeight) {
  int32_t w = int32_t(r.right) - r.left, h = int32_t(r.bottom) - r.top;
  if (w <= 0 || h <= 0) return {};
  int32_t ow = std::clamp(ovalWidth, 0, w), oh = std::clamp(ovalHeight, 0, h);
  // An oval narrower or lower than 2 has no half to cut a corner with, so the plain rectangle is
  // returned.
  if (ow < 2 || oh < 2) return FromRect(r);
  // The corner oval's rows: the top half of an ow x oh oval split at its middle column.
  Rect o{0, 0, int16_t(oh), int16_t(ow)};
  RgnData corner = Oval(o);
  std::vector<std::vector<int32_t>> rows(static_cast<size_t>(h));
  int32_t halfH = oh / 2, halfW = ow / 2;
  for (int32_t k = 0; k < h; ++k) {
    int32_t ok = -1;  // row of the corner oval that shapes this row
    // The oval's upper rows shape the top and its remaining rows the bottom. With h = 10 and oh =
    // 4, rows 0 and 1 use oval rows 0 and 1, rows 8 and 9 use 2 and 3, and rows 2-7 keep the full
    // width.
    if (k < halfH) ok = k;
    else if (k >= h - (oh - halfH)) ok = oh - (h - k);
    int32_t l = r.left, rr = r.right;
    if (ok >= 0) {
      int32_t cl = 0, cr = ow;
      for (const Band& b : corner) {
        if (b.top <= ok && ok < b.bottom) {
          cl = b.xs.front();
          cr = b.xs.back();
        }
      }
      // The gap beside the oval row is cut from each side. An oval row of 1-3 in width 4 takes one
      // pixel off the left and one off the right.
      l = r.left + std::min(cl, halfW);
      rr = r.right - (ow - std::max(cr, halfW));
    }
    rows[size_t(k)] = {l, rr};
  }
  return FromRows(r.top, rows);
}

}  // namespace qdi

using namespace qdi;

RgnHandle NewRgn() {
  // A bare header is the empty region. rgnSize must be set, because a cleared size would not
  // describe a valid record. The caller owns the handle and releases it with DisposeRgn.
  Handle h = NewHandleClear(sizeof(Region));
  if (h == nullptr) {
    SetError(memFullErr);
    return nullptr;
  }
  RgnHandle rgn = reinterpret_cast<RgnHandle>(h);
  (**rgn).rgnSize = sizeof(Region);
  (**rgn).rgnBBox = Rect{0, 0, 0, 0};
  return rgn;
}

void DisposeRgn(RgnHandle rgn) {
  if (rgn) DisposeHandle(reinterpret_cast<Handle>(rgn));
}

void SetEmptyRgn(RgnHandle rgn) { Encode({}, rgn); }

void SetRectRgn(RgnHandle rgn, int16_t left, int16_t top, int16_t right, int16_t bottom) {
  Encode(FromRect(left, top, right, bottom), rgn);
}

void RectRgn(RgnHandle rgn, const Rect* r) {
  // A null rectangle leaves the region as it was.
  if (r) SetRectRgn(rgn, r->left, r->top, r->right, r->bottom);
}

void CopyRgn(RgnHandle src, RgnHandle dst) {
  if (src == dst) return;
  // Going through Decode copies the sound bands alone, and a null source makes dst empty.
  Encode(Decode(src), dst);
}

void OffsetRgn(RgnHandle rgn, int16_t dh, int16_t dv) { Encode(Offset(Decode(rgn), dh, dv), rgn); }
void ZMKOffsetRgn(RgnHandle rgn, int16_t dh, int16_t dv) { OffsetRgn(rgn, dh, dv); }
void InsetRgn(RgnHandle rgn, int16_t dh, int16_t dv) { Encode(Inset(Decode(rgn), dh, dv), rgn); }

// Both sources are unpacked into separate lists before dst is written, so dst may be the same
// handle as a or b. This holds for the three calls below as well.
void UnionRgn(RgnHandle a, RgnHandle b, RgnHandle dst) {
  Encode(Combine(Decode(a), Decode(b), RgnOp::Union), dst);
}
void SectRgn(RgnHandle a, RgnHandle b, RgnHandle dst) {
  Encode(Combine(Decode(a), Decode(b), RgnOp::Sect), dst);
}
void DiffRgn(RgnHandle a, RgnHandle b, RgnHandle dst) {
  Encode(Combine(Decode(a), Decode(b), RgnOp::Diff), dst);
}
void XorRgn(RgnHandle a, RgnHandle b, RgnHandle dst) {
  Encode(Combine(Decode(a), Decode(b), RgnOp::Xor), dst);
}

bool EmptyRgn(RgnHandle rgn) { return Decode(rgn).empty(); }

// Compares band by band, not by area, and so relies on equal neighbouring bands having been
// merged. Two empty regions are equal.
bool EqualRgn(RgnHandle a, RgnHandle b) {
  RgnData da = Decode(a), db = Decode(b);
  if (da.size() != db.size()) return false;
  for (size_t i = 0; i < da.size(); ++i) {
    if (da[i].top != db[i].top || da[i].bottom != db[i].bottom || da[i].xs != db[i].xs) return false;
  }
  return true;
}
bool ZMKEqualRgn(RgnHandle a, RgnHandle b) { return EqualRgn(a, b); }

bool PtInRgn(Point pt, RgnHandle rgn) {
  for (const Band& b : Decode(rgn)) {
    // Bands are sorted, so a point above this band lies in a gap or above the region, and no later
    // band can hold it.
    if (pt.v < b.top) return false;
    if (pt.v >= b.bottom) continue;
    for (size_t s = 0; s + 1 < b.xs.size(); s += 2) {
      if (pt.h >= b.xs[s] && pt.h < b.xs[s + 1]) return true;
    }
    return false;
  }
  return false;
}

bool RectInRgn(const Rect* r, RgnHandle rgn) {
  if (r == nullptr) return false;
  // True as soon as the rectangle shares one pixel with the region; it need not lie inside.
  return !Combine(FromRect(*r), Decode(rgn), RgnOp::Sect).empty();
}

int32_t RgnBandCount(RgnHandle rgn) { return int32_t(Decode(rgn).size()); }

void OpenOvalRgn(RgnHandle dst, const Rect* r) {
  if (r) Encode(Oval(*r), dst);
}

void RoundRectRgn(RgnHandle dst, const Rect* r, int16_t ovalWidth, int16_t ovalHeight) {
  if (r) Encode(RoundRect(*r, ovalWidth, ovalHeight), dst);
}

OSErr BitMapToRegion(RgnHandle rgn, const BitMap* bm) {
  PixTarget t;
  if (rgn == nullptr || !ResolveBits(bm, &t)) {
    SetError(paramErr);
    return paramErr;
  }
  std::vector<std::vector<int32_t>> rows(size_t(t.height));
  for (int32_t y = 0; y < t.height; ++y) {
    std::vector<int32_t>& row = rows[size_t(y)];
    bool in = false;
    for (int32_t x = 0; x < t.width; ++x) {
      // Any pixel that is not pure white belongs to the region.
      bool ink = ReadRGB(t, x, y) != 0xFFFFFFu;
      if (ink != in) {
        row.push_back(t.bounds.left + x);
        in = ink;
      }
    }
    // Closes a run that reaches the right edge. With width 5, left 0 and ink at 1, 2 and 4, the
    // row becomes {1,3,4,5}.
    if (in) row.push_back(t.bounds.left + t.width);
  }
  Encode(FromRows(t.bounds.top, rows), rgn);
  SetError(noErr);
  return QDError();
}
