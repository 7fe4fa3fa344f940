#pragma once
// Feature groups for operation creation: processes that take parameters from the selected
// geometry (attributes of user-attribute features, or the axis of hole features) create their
// operations once per group of features. The context splits the selection into groups, makes
// each group's geometry current in turn and writes its values into the processes.
//
// Calling order of a creator: snapshot the selection; build the context from the feature-bound
// processes (only when there is at least one); for each group fill a GroupSelection, make it
// current and create the operations, each process after ApplyGroupToProcess; destroy the
// context; swap the snapshot back; create the other processes' operations with the whole
// selection.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "geometry/select_list.h"
#include "platform/types.h"

// What makes two features belong to one group. Only the first four reals (by name) and the
// last integer take part in the comparison.
struct GroupKey {
  std::map<std::u16string, double> reals;
  std::map<std::u16string, int32_t> integers;
  double order = 0;
};
bool GroupKeyLess(const GroupKey& a, const GroupKey& b);
struct GroupKeyOrder {
  bool operator()(const GroupKey& a, const GroupKey& b) const { return GroupKeyLess(a, b); }
};

// A packed geometry reference of the user-attribute service and the hole grouping:
// index × 20 + type.
int32_t PackGeoRef(const GeoRef& ref);
GeoRef UnpackGeoRef(int32_t value);

// The records of the user-attribute service that the grouping reads.
struct UserAttr {
  std::string name;        // narrow name
  std::u16string wideName;
  int32_t type = 0;        // 3 integer, 4 real
  std::vector<uint8_t> value;  // raw little-endian bytes
};
constexpr uint32_t kAttrGeo2D = 0x10000;
constexpr uint32_t kAttrGeoFace = 0x20001;
constexpr uint32_t kAttrGeoEdge = 0x20002;
constexpr uint32_t kAttrGeoSolid = 0x20004;
struct UserAttrGeo {
  int32_t owner = 0;   // workgroup number (2-D geometry) or solid index
  int64_t geo = 0;     // packed reference, or the geometry id in the body
  uint32_t kind = 0;   // kAttrGeo*
  int64_t entity = 0;
};
struct UserAttrFeature {
  int32_t id = 0;
  std::vector<UserAttr> attrs;
  std::vector<UserAttrGeo> geos;
};
// A real attribute: a 4-byte float or an 8-byte double, else 0. An integer: 1, 2, 4 or 8
// bytes (signed), else 0.
double AttrRealValue(const UserAttr& a);
int32_t AttrIntValue(const UserAttr& a);

// The owners the grouping reads: the hole-feature module (filled by the hole creators) and the
// user-attribute service (not built yet: no features, no global attributes).
struct FeatureGroupHooks {
  bool (*loadBoreFinder)() = nullptr;
  // 0 and the coordinate system of the hole feature with this index.
  int32_t (*createHoleFeatureCS)(int32_t hole, int16_t* cs) = nullptr;
  // The selected features, ascending by id.
  void (*selectedFeatures)(std::vector<UserAttrFeature>* out) = nullptr;
  void (*globalAttrs)(std::vector<UserAttr>* out) = nullptr;
};
void SetFeatureGroupHooks(const FeatureGroupHooks& hooks);
const FeatureGroupHooks& GetFeatureGroupHooks();
// Installs only the hole-module entries, keeping the others.
void SetFeatureGroupHoleHooks(bool (*loadBoreFinder)(), int32_t (*createHoleFeatureCS)(int32_t, int16_t*));

// One group's selection. The solid faces and edges of a group come with the solids area; until
// then a group carries 2-D geometry only.
struct GroupSelection {
  CSelectList geometry;
  GroupSelection() { geometry.SetLive(0); }
};

// Puts a snapshot taken before the group runs back as the current geometry selection, quietly;
// the current list keeps its liveness.
void RestoreGeoSelection(const CSelectList& saved);

class FeatureGroupContext {
 public:
  FeatureGroupContext(const std::vector<int16_t>& processes, const CSelectList& selection,
                      bool holeMode);
  ~FeatureGroupContext();
  FeatureGroupContext(const FeatureGroupContext&) = delete;
  FeatureGroupContext& operator=(const FeatureGroupContext&) = delete;

  int32_t GroupCount() const;
  // 0 and the group's selection; -1 when the number names no group (out untouched).
  int32_t FillGroupSelection(int32_t group, GroupSelection& out);
  // The group's list becomes the current selection; the previous one ends up in gs.
  void MakeGroupSelectionCurrent(GroupSelection& gs);
  // 0 done, -1 no such group, -2 the group's CS value is no valid CS, -3 hole mode (CS only).
  int32_t ApplyGroupToProcess(int32_t group, int16_t process);
  // 0 plain, 1 one group per feature, -1 binds a name missing from the common names.
  int32_t ProcessFeatureUse(int16_t process);

  const std::vector<std::u16string>& CommonNames() const { return commonNames_; }
  bool PerFeature() const { return perFeature_ != 0; }

 private:
  void BuildHoleGroups(const std::vector<int16_t>& processes);
  void BuildAttributeGroups(const std::vector<int16_t>& processes);
  void AddMember(const GroupKey& key, int32_t member);
  void RebuildShapeList();

  std::map<GroupKey, std::vector<int32_t>, GroupKeyOrder> groups_;
  std::vector<GroupKey> groupList_;
  CSelectList restGeometry_;
  uint16_t savedOpCS_ = 0;
  uint16_t savedPathCS_ = 0;
  uint8_t setCS_ = 1;
  std::vector<std::u16string> commonNames_;
  uint8_t perFeature_ = 0;
  uint8_t holeMode_ = 0;
  std::vector<uint8_t> savedShape_;  // 206 bytes when valid
  uint8_t savedShapeValid_ = 0;
  CSelectList work_;  // quiet working copy of the selection
  std::vector<UserAttrFeature> features_;
  Handle previousShapeList_ = nullptr;
  Handle ownShapeList_ = nullptr;
};

// The names a process binds, in binding order, and whether it binds one.
std::vector<std::u16string> ProcessAttributeNames(int16_t process);
bool ProcessBindsAttribute(int16_t process, const std::u16string& name);

// The operation-creation item index: the group number while a group's operations are made,
// -1 otherwise.
void SetOpCreationItemIndex(int32_t index);
