#pragma once
// The user-attribute component as the attribute manager module sees it: the records it
// exchanges by value with the program and the functions of the namespace UATR, exported with
// their C++ names (the module is C++, built with the same compiler, and links against the
// program's exported symbols). Field order and byte encodings are part of that interface.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace UATR {

enum EAttType : int32_t {
  eAttNone = 0,     // not a user attribute (other modules' attributes read from a thing)
  eAttText = 1,     // UTF-16 code units, no terminator
  eAttColor = 2,    // four 8-byte reals red, green, blue, alpha
  eAttInteger = 3,  // one 8-byte integer
  eAttReal = 4,     // one 8-byte real
  eAttFeature = 5,  // an encoded feature record
};

enum EAttTypeMask : int32_t {
  eAttMaskText = 1,
  eAttMaskColor = 2,
  eAttMaskInteger = 4,
  eAttMaskReal = 8,
  eAttMaskFeature = 0x10,
  eAttMaskAll = -1,
};
// True when the mask selects an attribute of that type (-1 selects every type, 0 included).
bool MaskSelects(int32_t mask, int32_t type);

// One user attribute; copied deeply.
struct Attr {
  std::string ftName;     // a tag carried with the attribute, copied unchanged
  std::string key;        // ":Attr-<Type>:<n>", the attribute's identity
  std::u16string name;    // display name (a feature's name)
  bool readOnly = false;
  bool fmgrFlag = false;
  int32_t type = eAttNone;
  std::vector<uint8_t> data;

  // The value by its size: 1 byte unsigned, 2/4/8 bytes signed; 0 for any other size.
  int64_t GetInteger() const;
  // 4 bytes a float, 8 bytes a double; 0 for any other size.
  double GetReal() const;
  void SetReal(double v);
  void SetInteger(int64_t v);
  void SetColor(double r, double g, double b, double a = 0.0);
  void SetText(const std::u16string& text);  // an empty text leaves the value as it was
  void ClearValue();                          // one byte 0: attached, no value of its own
  bool IsUnset() const { return data.size() == 1 && data[0] == 0; }
};
using AttrTable = std::vector<Attr>;

// A thing that carries attributes.
constexpr int32_t GEOS_GEOMETRY = 0x10000;
constexpr int32_t GEOS_SOLID_CLASS = 0x20000;
constexpr int32_t GEOS_FACE = 0x20001;
constexpr int32_t GEOS_EDGE = 0x20002;
constexpr int32_t GEOS_BODY = 0x20004;
constexpr int32_t GEOS_FEATURE = 0x40000;

struct Geos {
  int32_t owner = -1;   // workgroup number, solid number or feature id
  int64_t id = 0;       // packed geometry id (index x 20 + type) or the face's/edge's id
  int32_t kind = -1;
  intptr_t userData = 0;
  int32_t entity = 0;   // modeller tag of a face or edge, 0 unknown
  AttrTable attrs;
};
using GeosTable = std::vector<Geos>;

constexpr int32_t GLF_SELECTION = 0x1;
constexpr int32_t GLF_HAS_ATTRS = 0x2;
constexpr int32_t GLF_RESTRICT = 0x4;
constexpr int32_t GLF_MATCH_VALUE = 0x8;
constexpr int32_t GLF_CURRENT_WG = 0x100;
constexpr int32_t GLF_LISTED_WGS = 0x200;
constexpr int32_t GLF_PLAIN_SOLIDS = 0x1000;
constexpr int32_t GLF_FEATURES = 0x2000;
constexpr int32_t GLF_ALL_STASHED = 0x4000;
constexpr int32_t GLF_STASH_BRACKET = 0x8000;
constexpr int32_t GLF_ALL_WGS = 0x10000;

struct GeoListFilter {
  int32_t flags = GLF_HAS_ATTRS;
  std::set<int32_t> workgroups;
  std::set<int32_t> stashIds;
};

// The colour of a feature and of every colour lookup (40 bytes).
struct MaterialAttr {
  double red = 0, green = 0, blue = 0, alpha = 0;
  uint8_t isSet = 0;
  uint8_t pad[7] = {};
};
static_assert(sizeof(MaterialAttr) == 40);

// A progress bar for long attribute work, shown only by the outermost of nested objects.
class CProgress {
 public:
  // The title is an item of the program's string table; items 0 or less give no bar.
  CProgress(int32_t titleId, int32_t items);
  virtual ~CProgress();
  CProgress(const CProgress&) = delete;
  CProgress& operator=(const CProgress&) = delete;
  // Once per item, before it is processed: true when the user asked to stop.
  bool Step();
  bool Stopped() const { return stopped_; }
  bool HasBar() const { return bar_ != nullptr; }
  double Total() const { return total_; }
  // The fraction the bar shows; -1 without a bar.
  double BarFraction() const;

 private:
  struct Bar;
  Bar* bar_ = nullptr;
  double total_ = 0;
  double current_ = 0;
  bool stopped_ = false;
};
int32_t ProgressDepth();
// Where the stop polls read the time and ask for a stop; null members restore TickCount and
// CheckUserAbort.
struct ProgressPollHooks {
  uint32_t (*ticks)() = nullptr;
  bool (*userAbort)(int16_t kind) = nullptr;
};
void SetProgressPollHooks(const ProgressPollHooks& hooks);
// Set for the duration of a selection from attributes: no new bar is shown meanwhile.
void SetSelectingFromAttrs(bool on);

// ---- Per-thing operations ------------------------------------------------------------------
AttrTable GetGeosAttrs(Geos& g);
int32_t SetGeosAttrs(const Geos& g, const AttrTable& t, bool clearValues, bool existingOnly, bool overwrite);
int32_t RemoveGeosAttrs(Geos& g, const AttrTable& t, bool withFacesAndEdges);
int32_t ManageSelLists(int32_t mode);

// ---- Global table and features ------------------------------------------------------------
int32_t AddAttr(const Attr& a);
int32_t RemoveAttr(const Attr& a);
int32_t RemoveAttrs(const AttrTable& t);
AttrTable GetGlobalAttrs(const char* tableName, EAttTypeMask mask);
int32_t SetGlobalAttrs(const AttrTable& t, const char* tableName, EAttTypeMask mask);
int32_t AddAttrsToFeature(int32_t id, const AttrTable& t, bool clear, bool clearToo, bool overwrite);
int32_t RemoveAttrsFromFeature(int32_t id, const AttrTable& t);
int32_t GetAttrsFromFeature(int32_t id, AttrTable& out);
int32_t GetFeatureAttr(int32_t id, AttrTable& out);
// Writes at most 255 bytes and the terminator: the out buffer must hold 256.
int32_t GetFeatureComment(int32_t id, char* out);
int32_t SetFeatureComment(int32_t id, const char* text);
bool FeatureIsHole(int32_t id);
void GetFeatureGeoList(int32_t id, std::vector<Geos>& out);
int32_t RecreateFeature(int32_t id);
int32_t GetNumFeatures(unsigned* out);
// The features the current selection designates (forced: worked out again from the selection).
int32_t GetNumSelFeatures();
int32_t GetNumSelFeaturesEx(bool force);
// Their ids in ascending order, at most max of them.
void GetSelectedFeatureIDs(int32_t* out, int32_t max, bool force);
// Appends their ids in ascending order; the vector is not cleared.
void GetSelectedFeatures(std::vector<int32_t>& ids, bool force, bool allKinds);
// For each selected feature (worked out again), its entry becomes the feature's geometry; the
// map's other entries stay.
void SelectedFeatGeoLists(std::map<int32_t, std::vector<Geos>>& lists);
int32_t FindAttOnFeature(const char16_t* name, int32_t id, double* out);
// The value of the real attribute of that display name in the own table of the first selected
// feature (ascending ids) that has geometry of the current workgroup in the geometry selection;
// 1 found, 0 not (out unchanged).
int32_t FindAttOnSelGeo(const char16_t* name, double* out);
// The first selected feature (ascending ids) with geometry of the current workgroup whose packed
// id is one of ids; -1 none.
long FindFeatFromGeoList(std::vector<int32_t> ids);
int32_t GetFeatureListDirtyFlag();
int32_t SetFeatureListDirtyFlag(int32_t value);
int32_t PostRebuildMaps(int32_t flags);
GeosTable& GetGlobalGeoss(bool unused);

// The things that carry attributes of the table (every workgroup, solid and feature).
GeosTable GetGeoss(const GeoListFilter& filter, const AttrTable& t);
// Removes the table's attributes from every thing that carries them and from every feature
// table; scope -1: everything.
int32_t RemoveAttrsFromGeos(const AttrTable& t, int32_t scope);
// The records of g that carry a key of t, in order; an empty t gives nothing.
GeosTable GetGeoss(const GeosTable& g, const AttrTable& t);
GeosTable GetSelectedGeoss();
// The user attributes of the selected things, one per key, in key order.
AttrTable GetSelectedAttrs();
// Selects or deselects one thing (a feature: everything carrying it, each feature once through
// visited).
void SelectGeos(const Geos& g, bool select, std::set<unsigned>& visited, bool unstash, bool keepModes,
                bool fullRefresh);
int32_t SelectGeossFromAttrs(const AttrTable& t, bool select, bool unstash, bool forceRemoval, bool refresh);
// 0 and the first solid carrying one of the attributes, -1 none.
int32_t GetFirstSolRefFromAttrs(AttrTable& t, int32_t* solid);
bool IsSelectingFromAttrs();

// One entry of the mapping table of system attributes (other systems' and modules' attributes
// on the things) onto user attributes, keyed by the source id: a modeller attribute
// definition's id, or a part attribute definition's number + 10,000,001.
struct AttrMapDef {
  std::string label;       // features are named label, a space and a running number from 1
  std::string sourceName;  // "ZOV/TYSA_COLOUR": a feature takes the value's colour
  std::vector<int32_t> extraIds;
  int32_t sourceKind = 0;  // 2: the source holds a colour
  Attr attr;               // the user attribute that receives the value
  bool enabled = true;
  bool makeFeatures = false;
  std::vector<int32_t> aliasIds;  // further source ids of this entry; the first is not used
  int32_t aliasOf = -1;
};
using AttrMapTable = std::map<int32_t, AttrMapDef>;
constexpr int32_t kPartDefSourceBase = 10000001;
int32_t MapSystemAttrs(const AttrMapTable& table);

}  // namespace UATR
