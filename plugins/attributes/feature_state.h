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

// A feature that counts as selected, under the selection kind its geometry was picked with
// (also the 12-byte record of a process's stored list).
struct SelSetFeature {
  int32_t featureId = 0;
  int32_t selKind = 0;
  int32_t seq = 0;
};
bool operator==(const SelSetFeature& a, const SelSetFeature& b);

// One geometry entity of a feature when a process's list was stored (32 bytes on disk).
struct SelGeoRecord {
  int32_t featureId = 0;
  int32_t owner = 0;
  int64_t entityId = 0;
  int32_t kind = 0;
  int64_t extra = 0;
  UATR::Geos ToGeos() const;
  static SelGeoRecord FromGeos(const UATR::Geos& g, int32_t featureId);
};
constexpr size_t kSelGeoRecordSize = 32;
constexpr size_t kSelSetFeatureSize = 12;

struct SelSetEntry {
  SelSetFeature feature;
  std::vector<SelGeoRecord> records;
};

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
  std::map<int32_t, SelSetFeature> selSetFeatures;

  // The features the current selection covers; allKinds takes features whose geometry was
  // picked under more than one selection kind.
  std::map<int32_t, SelSetFeature> BuildSelSetFromSelection(bool allKinds);
  void RefreshSelSetFeatures(bool allKinds);
  std::map<int32_t, SelSetFeature> GetSelSetFeatures(bool force, bool allKinds);
  // Selects or deselects the geometry of the table's features; -1 when they have none.
  int32_t SelectFeatureGeometry(const UATR::AttrTable& t, bool select, bool unstash, bool forceRemoval,
                                bool refresh);
  void SaveProcessFeatureList(int16_t process);
  void LoadProcessFeatureList(int16_t process, bool clear, bool refresh);
  void DeleteProcessFeatureLists(int16_t process);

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

// The tagged 'pftx' stream of a list and back; a 'pftr' array of 12-byte records is read too
// (its entries take the features' current geometry).
std::vector<uint8_t> EncodeSelSetList(const std::vector<SelSetEntry>& entries);
std::vector<SelSetEntry> DecodeSelSetList(const uint8_t* bytes, size_t size);
// The feature's current geometry as records of that feature; empty when it does not exist.
std::vector<SelGeoRecord> CurrentFeatureRecords(int32_t featureId);

// The process list's store and restore of a process's features: the 'pftr'/'pftx' pair is
// written with the process group; a restore first deselects every feature's geometry, then,
// after the group's other selections, selects the stored features again.
void InstallSelSetHooks();
void ClearProcessFeatureSelection(int16_t group);
void RestoreProcessFeatureSelection(int16_t group);

// Keeps the three selection modes (the two solid ones and the geometry one) for a scope; given
// a thing, the scope selects under the kind of the first selected feature the thing carries.
class SelModeSaver {
 public:
  SelModeSaver();
  explicit SelModeSaver(const UATR::Geos& g);
  ~SelModeSaver();
  SelModeSaver(const SelModeSaver&) = delete;
  SelModeSaver& operator=(const SelModeSaver&) = delete;
  // The solid modes to kind, the geometry mode to the larger of kind and 3.
  static void Apply(int32_t kind);

 private:
  int32_t solid_, solid2_, geo_;
};

