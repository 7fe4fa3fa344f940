#pragma once
// The feature object of the plug-in interface: a toolpath element with the context a plug-in
// needs to evaluate it (its CS, the CS of its tool-axis frame, its operation, polar and wrap
// state). Plug-ins only ever hold a pointer to one; the program makes, copies and frees them.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "pathdata/elements/feature.h"

class ProgItr;
namespace Geom {
class Spline;
}
struct API_Feature;
void InitApiFeature(API_Feature& f);

struct API_Feature {
  // Made in the state InitApiFeature gives; a copy is what CopyApiFeature makes.
  API_Feature() { InitApiFeature(*this); }

  CFeature feat;
  // The element's CS number; empty when it carries none.
  std::shared_ptr<int16_t> cs;
  // The CS in which the element's default tool axis is +Z; empty when none.
  std::shared_ptr<int16_t> tool_cs;
  int16_t context = 0;       // the operation the element belongs to
  uint8_t context_flag = 1;  // 1 when made
  uint8_t polar[2] = {0, 0};
  uint8_t wrap = 0;
  double wrap_value = 0;
};

// InitApiFeature: NOTHING without custom data, default attributes, no CS references, context 0
// and its byte 1, no polar state, not wrapped.
// dst becomes a copy of src: the element with its custom data duplicated, the two CS references
// shared, the context, polar and wrap fields copied.
void CopyApiFeature(API_Feature& dst, const API_Feature& src);
// Drops both CS references and the custom data; the element is left NOTHING.
void FreeApiFeature(API_Feature& f);
// Exchanges the whole content of a and b.
void SwapApiFeature(API_Feature& a, API_Feature& b);

// The element a 1-based flow of the iterator stands at, as a feature object of the flow's current
// operation; false, f untouched, when the iterator is null or the flow is done, inactive or waits
// at a synchronisation (it then has no element of its own).
bool GetFlowFeature(const ProgItr* itr, int32_t flow, API_Feature& f);

// A spline as the interface hands it out: the multiplicity and value of every knot (the end
// knots' multiplicities one higher than the store keeps them) and the control points as x, y, z
// and weight; the arrays hold k_count() and 4 x c_count() values.
void WriteApiSplineData(const Geom::Spline& s, int32_t* mults, double* knots, double* points4);

// A name into one of the interface's 32-byte name buffers: at most 31 characters and a NUL.
void PutApiName32(char* out, const char* text, size_t length);

// A marker element as the interface hands it out: its type name (a 32-byte buffer), its two
// parameters, its value and unit length, and the length of its custom data (0 without); any
// output may be null.
void WriteApiMarkerData(const CFeature& f, char* name32, double* pair2, double* value1, double* value2,
                        int32_t* length);
