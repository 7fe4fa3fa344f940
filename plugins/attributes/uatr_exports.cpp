// The UATR functions the attribute manager module binds to by their C++ names: the program is
// linked from static libraries, so each is named here once to keep it in the program's
// exported symbols even when nothing of the program calls it.
#include "plugins/attributes/uatr_exports.h"

#include "plugins/attributes/attr_colors.h"
#include "plugins/attributes/uatr.hpp"

namespace {

using Any = const void*;
template <typename F>
Any Addr(F f) {
  return reinterpret_cast<Any>(f);
}

}  // namespace

size_t KeepUatrExports() {
  static const Any table[] = {
      // The attribute's own members live in the object of MaskSelects, the progress object's in
      // that of ProgressDepth.
      Addr(&UATR::MaskSelects),           Addr(&UATR::ProgressDepth),        Addr(&UATR::SetProgressPollHooks),
      Addr(&UATR::SetSelectingFromAttrs), Addr(&UATR::GetGeosAttrs),         Addr(&UATR::SetGeosAttrs),
      Addr(&UATR::RemoveGeosAttrs),       Addr(&UATR::ManageSelLists),       Addr(&UATR::AddAttr),
      Addr(&UATR::RemoveAttr),            Addr(&UATR::RemoveAttrs),          Addr(&UATR::GetGlobalAttrs),
      Addr(&UATR::SetGlobalAttrs),        Addr(&UATR::AddAttrsToFeature),    Addr(&UATR::RemoveAttrsFromFeature),
      Addr(&UATR::GetAttrsFromFeature),   Addr(&UATR::GetFeatureAttr),       Addr(&UATR::GetFeatureComment),
      Addr(&UATR::SetFeatureComment),     Addr(&UATR::FeatureIsHole),        Addr(&UATR::GetFeatureGeoList),
      Addr(&UATR::RecreateFeature),       Addr(&UATR::GetNumFeatures),       Addr(&UATR::FindAttOnFeature),
      Addr(&UATR::GetFeatureListDirtyFlag), Addr(&UATR::SetFeatureListDirtyFlag), Addr(&UATR::PostRebuildMaps),
      Addr(&UATR::GetGlobalGeoss),
      Addr(static_cast<UATR::GeosTable (*)(const UATR::GeoListFilter&, const UATR::AttrTable&)>(&UATR::GetGeoss)),
      Addr(static_cast<UATR::GeosTable (*)(const UATR::GeosTable&, const UATR::AttrTable&)>(&UATR::GetGeoss)),
      Addr(&UATR::RemoveAttrsFromGeos),   Addr(&UATR::GetSelectedGeoss),     Addr(&UATR::GetSelectedAttrs),
      Addr(&UATR::SelectGeos),            Addr(&UATR::SelectGeossFromAttrs), Addr(&UATR::GetFirstSolRefFromAttrs),
      Addr(&UATR::MapSystemAttrs),
      Addr(&UATR::FindAttOnSelGeo),       Addr(&UATR::FindFeatFromGeoList),  Addr(&UATR::GetDisplayMode),
      Addr(&UATR::SetDisplayMode),        Addr(&UATR::GetGlobalColorTableMap), Addr(&UATR::GetGeosActiveColor),
      Addr(&UATR::GetNumSelFeatures),     Addr(&UATR::GetNumSelFeaturesEx), Addr(&UATR::GetSelectedFeatureIDs),
      Addr(&UATR::GetSelectedFeatures),   Addr(&UATR::SelectedFeatGeoLists),
  };
  return sizeof table / sizeof table[0];
}
