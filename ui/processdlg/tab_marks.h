#pragma once
// The marks of the process dialog's tab bar (which tabs carry settings in use), the questions
// they ask of the current process, and the one way every tab writes a value back.
#include <cstdint>

#include "document/op_info.h"
#include "document/processes.h"

// Recomputes the mark of every tab the dialog's kind decides; nothing when window 131 is closed.
void UpdateProcDlogItems();

// The modes of the record's heights block (trFeatHeights, document/feat_heights.h); the values
// are the modes' byte places in the block.
enum class FeatHeightsMode : int32_t { cp1 = 37, cp2 = 41, bottom = 45, top = 49, cs = 53 };
int32_t GetFeatHeightsMode(const trOpInfo& info, FeatHeightsMode which);
void SetFeatHeightsMode(trOpInfo& info, FeatHeightsMode which, int32_t value);

// The record takes heights from feature attributes (clearance planes, bottom, top or CS).
bool UsesFeatureAttributes(const trOpInfo& info);
// Hole recognition is loaded and the selection holds a hole feature.
bool HoleFeaturesSelected();
// The numeric value of the feature attribute of that display name (case ignored) of the first
// feature the feature-colour display lists; 0 when it lists none (the attribute store of
// ui/processdlg/attr_links.h).
double GetFeatureAttrValue(const char* name);


// The tabs commit one field through CommitProcessRecord (document/processes.h), from the stored
// record.
template <class T>
bool CommitProcessField(int16_t process, OpInfoField<T> field, T value) {
  struct Ctx {
    OpInfoField<T> f;
    T v;
  } ctx{field, value};
  return CommitProcessRecord(
      process, [](trOpInfo& info, const void* c) {
        const auto* x = static_cast<const Ctx*>(c);
        info.set(x->f, x->v);
      },
      &ctx);
}
