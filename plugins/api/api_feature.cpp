#include "plugins/api/api_feature.h"

#include <utility>

#include "machine/progitr/prog_itr.h"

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
