#pragma once
// User features and the component's state: a feature is an entry of type Feature in the global
// attribute table whose value is an encoded feature record; the one state object of the run
// keeps the tables, the dirty flags and the link to the attribute manager module.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "plugins/attributes/uatr.hpp"

// The decoded feature record. Encoded little-endian: headerSize at 0, colour at 8 (40 bytes),
// id at 48, -1 at 52, kind at 56, format at 64, isRuleFeature at 68, the ex-data length at 72,
// the ex data from headerSize on (104 when written here).
struct FeatureRecord {
  int32_t headerSize = 104;
  UATR::MaterialAttr color;
  int32_t id = -1;
  int32_t reserved52 = -1;
  int32_t kind = 25;
  int32_t format = 2;
  uint8_t isRuleFeature = 0;
  int64_t exDataLength = 0;
  std::vector<uint8_t> exData;
};
constexpr int32_t kFeatureHeaderSize = 104;
constexpr int32_t kFeatureKindPlain = 25;
constexpr int32_t kFeatureKindRule = 26;

FeatureRecord DecodeFeatureRecord(const UATR::Attr& a, bool withExData);
// The record gives up its ex data.
void EncodeFeatureRecord(UATR::Attr& a, FeatureRecord& r);

// The attribute manager module's file name and its named callback.
constexpr char kAttribMgrModule[] = "CustomTagMgr.so";
constexpr char kAttribMgrCallback[] = "cbCustomTagMgr";

class FeatureColorState {
 public:
  FeatureColorState() = default;
  FeatureColorState(const FeatureColorState&) = delete;
  FeatureColorState& operator=(const FeatureColorState&) = delete;

  int32_t displayMode = 0;
  int32_t featureListDirty = 0;
  int32_t attribMgrIndex = -1;  // -1 not looked up, -2 absent
  int32_t nextSelSeq = 0;
  UATR::AttrTable globalTable;
  std::map<std::string, UATR::AttrTable> namedTables;
  bool colorCacheStale = true;
  bool attrTableChanged = false;
  std::map<int32_t, UATR::MaterialAttr> featureColorMap;

  // Null: the global table; a name: that table, made empty on first use.
  UATR::AttrTable& GetAttrTable(const char* name);
  UATR::Attr FindFeatureAttr(int32_t id) const;
  // -1 no such feature, -2 a record of kind 0, else 0.
  int32_t FindFeature(int32_t id, int32_t* position, UATR::Attr* attr, FeatureRecord* record) const;
  // selector 1 makes a kind-26 feature; rgb may be null (white).
  int32_t CreateFeature(const char* name, int32_t kindSelector, const double* rgb, int32_t* outId);
  // selector 0 body, 1 face, 2 edge, 3 2-D geometry.
  int32_t AddGeometryToFeature(int32_t id, int32_t selector, int32_t owner, int64_t entity);
  int32_t GetExData(int32_t id, void* buffer) const;
  int32_t GetExDataAlloc(int32_t id, int64_t* length, uint8_t** out) const;
  int64_t GetExDataSize(int32_t id) const;
  int32_t SetExData(int32_t id, const void* bytes, int64_t length);
  FeatureRecord GetFeatureRecord(int32_t id) const;
  int32_t GetFeatureByPosition(int32_t position, FeatureRecord* out) const;
  int32_t FindFeaturePosition(int32_t id, int32_t* position) const;
  int32_t DeleteFeature(int32_t id);
  int32_t CountFeatures() const;
  void ClearAllFeatures();
  int32_t StripSelectedGeoAttrs(int32_t mask);
  int32_t GetFirstSolidRef(const UATR::AttrTable& t, int32_t* solid) const;
  void MarkAttrTableChanged();
  void MarkFeatureListDirty();

  // The attribute manager module.
  bool AttribMgrAvailable();
  int32_t NotifyAttribMgr(int32_t event, int32_t value);
  int32_t EditGeoAttrs(UATR::Geos* g);
  int32_t NotifyPartLoaded();
  void NotifyAttrsReloaded(bool flag);
  void NotifyWorkgroupChanged(int32_t what);

  // Back to the state of a run's start (tests); the module is looked up again.
  void Reset();

 private:
  int32_t StoreFeatureRecord(int32_t position, FeatureRecord& record);
};

FeatureColorState& GetFeatureColorState();

// The selected 2-D entities of the current workgroup as things.
UATR::GeosTable GetSelectedGeoss();
