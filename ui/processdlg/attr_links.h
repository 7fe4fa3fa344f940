#pragma once
// Heights taken from named user attributes: the attribute store the links read, the lookup of an
// attribute's value by its display name, and the name lists of the heights group's name pop-ups
// (the group's own operations are declared with the group, ui/processdlg/heights_group.h).
#include <cstdint>
#include <string>
#include <vector>

#include "document/opcreate/feature_groups.h"

// The definitions' masks: real-valued and integer attributes.
constexpr uint32_t kAttrMaskReal = 8;
constexpr uint32_t kAttrMaskInteger = 4;
// The value types an attribute of a feature can carry a height or a CS in.
constexpr int32_t kAttrTypeInteger = 3;
constexpr int32_t kAttrTypeReal = 4;
// Names are kept, listed and compared at most this long (UTF-16 units, or bytes once converted).
constexpr size_t kAttrNameMax = 255;

// The user attributes and the feature-colour display answer through these; unset members give
// no definitions and no listed feature.
struct AttrLinkHooks {
  // The attribute definitions of a mask, in the store's order.
  void (*globalAttrs)(uint32_t mask, std::vector<UserAttr>* out) = nullptr;
  // The features the feature-colour display lists, lowest key first.
  void (*featureList)(std::vector<int32_t>* out) = nullptr;
  // The attributes a feature carries.
  void (*attrsFromFeature)(int32_t feature, std::vector<UserAttr>* out) = nullptr;
};
void SetAttrLinkHooks(const AttrLinkHooks& hooks);

// The display names of the definitions of one kind, in the store's order.
std::vector<std::u16string> ListAttrNames(bool real);
// The name as a pop-up entry shows it: in the ANSI code page, at most 255 bytes.
std::string AttrNameToAnsi(std::u16string_view name);
// The value of the attribute of that name (case ignored): on the first feature the display
// lists, or, with none listed, the definition's own value; 0 when nothing matches.
double FindAttrValue(const char* name, bool real);
// The feature-colour display lists at least one feature.
bool AnyFeatureListed();
// The same on the first feature the display lists only: 0 when it lists none.
double ListedFeatureAttrValue(const char* name, bool real);
double FindAttrValue(const char16_t* name, bool real);
