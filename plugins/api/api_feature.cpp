/*
 * Manages the content of feature objects as they are made, copied, exchanged and released, and
 * flattens stored splines and markers into arrays and buffers a plug-in can read. GetFlowFeature
 * fetches from the iterator first and replaces the caller's object only on success. The Write
 * functions allocate no output, so callers size the arrays beforehand.
 */
#include "plugins/api/api_feature.h"

#include <cstring>
#include <utility>

#include "machine/progitr/prog_itr.h"
#include "pathdata/elements/geom_spline.h"

void InitApiFeature(API_Feature& f) {
  f.feat.clear();
  f.feat.init_attributes();
  f.cs.reset();
  f.tool_cs.reset();
  f.context = 0;
  f.context_flag = 1;
  f.polar[0] = f.polar[1] = 0;
  f.wrap = 0;
  f.wrap_value = 0;
}

void CopyApiFeature(API_Feature& dst, const API_Feature& src) {
  if (&dst == &src) return;
  dst.feat.assign(src.feat);
  dst.cs = src.cs;
  dst.tool_cs = src.tool_cs;
  dst.context = src.context;
  dst.context_flag = src.context_flag;
  dst.polar[0] = src.polar[0];
  dst.polar[1] = src.polar[1];
  dst.wrap = src.wrap;
  dst.wrap_value = src.wrap_value;
}

void FreeApiFeature(API_Feature& f) {
  f.cs.reset();
  f.tool_cs.reset();
  f.feat.clear();
}

void SwapApiFeature(API_Feature& a, API_Feature& b) {
  if (&a == &b) return;
  // The element by moves: its custom block changes hands, never copied.
  CFeature t(std::move(a.feat));
  a.feat = std::move(b.feat);
  b.feat = std::move(t);
  std::swap(a.cs, b.cs);
  std::swap(a.tool_cs, b.tool_cs);
  std::swap(a.context, b.context);
  std::swap(a.context_flag, b.context_flag);
  std::swap(a.polar, b.polar);
  std::swap(a.wrap, b.wrap);
  std::swap(a.wrap_value, b.wrap_value);
}

bool GetFlowFeature(const ProgItr* itr, int32_t flow, API_Feature& f) {
  CFeature cur;
  if (!itr || !itr->GetFlowFeat(flow, cur)) return false;
  FreeApiFeature(f);
  f.feat = std::move(cur);
  f.context = itr->GetCurOp(flow);
  return true;
}

void WriteApiSplineData(const Geom::Spline& s, int32_t* mults, double* knots, double* points4) {
  const int32_t nk = s.k_count();
  for (int32_t k = 0; k < nk; ++k) {
    // The store keeps the end multiplicities one lower than the interface reports them.
    const int32_t extra = (k == 0 ? 1 : 0) + (k == nk - 1 ? 1 : 0);
    // Stored multiplicities 3, 1, 3 go out as 4, 1, 4; a lone knot is both first and last and
    // gains 2.
    mults[k] = int32_t(s.knot(k).mult) + extra;
    knots[k] = s.knot(k).value;
  }
  for (int32_t c = 0; c < s.c_count(); ++c) {
    const Ctrl& p = s.ctrl(c);
    points4[4 * c] = p.x;
    points4[4 * c + 1] = p.y;
    points4[4 * c + 2] = p.z;
    points4[4 * c + 3] = p.w;
  }
}

void PutApiName32(char* out, const char* text, size_t length) {
  // A 40-character name keeps its first 31, with the NUL in out[31]; text needs no NUL of its own.
  if (length > 31) length = 31;
  std::memcpy(out, text, length);
  out[length] = '\0';
}

void WriteApiMarkerData(const CFeature& f, char* name32, double* pair2, double* value1, double* value2,
                        int32_t* length) {
  // The element type is not checked here, so the caller must pass a marker.
  const CustomFeat& m = f.u.custom_feat;
  if (name32) {
    size_t n = 0;
    const char* text = FeatureTypeNameText(f, n);
    PutApiName32(name32, text, n);
  }
  if (pair2) {
    pair2[0] = m.t0;
    pair2[1] = m.t1;
  }
  if (value1) *value1 = m.value;
  if (value2) *value2 = m.unit_length;
  if (length) *length = f.has_custom() ? f.custom_length() : 0;
}
