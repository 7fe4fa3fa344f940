#pragma once
// The body interface's own state: the open database (bodies with their attribute maps), the
// session's tag table, errors and hooks. Internal to solids/bi/.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "solids/bi/kernel.h"

class CUiCurve;

namespace bi {

// Entity kinds of the attribute map: the three of Kind and the regions.
enum : int { kRegion = 4, kBodyKind = 0 };

// What the interface keeps per face, edge, vertex, region and per body.
struct Attr {
  uint64_t id = 0;
  bool hasMark = false;
  int32_t mark = 0;
  bool hasColor = false;
  float rgb[3] = {0, 0, 0};
  bool selected = false;
  std::string layer;
  bool hasName = false;
  std::string name;
  bool hasImportId = false;
  int32_t importId = 0;
  // Modeller attributes by definition number: per field, its items by the field's type (ints;
  // doubles, three an item for points and vectors; pointers; one text or wide text at most).
  struct Values {
    std::vector<std::vector<int32_t>> ints;
    std::vector<std::vector<double>> doubles;
    std::vector<std::vector<void*>> pointers;
    std::vector<std::vector<std::string>> texts;
    std::vector<std::vector<std::wstring>> wideTexts;
  };
  std::map<uint32_t, Values> attributes;
};

struct Body {
  uint64_t id = 0;
  uint16_t flags = 0;  // bit 0 facet body, bit 1 feature body
  double facetTol = 0;
  std::unique_ptr<Shape> shape;
  Attr self;
  std::vector<Attr> attrs[5];  // indexed by kind (1 edge, 2 face, 3 vertex, 4 region)
  std::unordered_map<uint64_t, std::pair<int, int>> byId;  // id -> (kind, index)
  // Tessellation of the body's faces, kept until BiFacetDestroy or a new facet().
  bool faceted = false;
  std::vector<std::vector<Strip>> strips;
  std::vector<std::vector<SBiFacetStrip>> stripViews;
  std::vector<std::vector<SBiFacetPoint>> edgeFloats;  // CBiEdge::points as floats, per edge
  void reindex();
};

enum : uint16_t { kBodyFacet = 1, kBodyFeature = 2 };

struct Resolved {
  Body* body = nullptr;
  int kind = kBodyKind;  // 0 body
  int index = 0;
};

struct Store {
  std::map<uint64_t, std::unique_ptr<Body>> bodies;  // by id: walk order is creation order
  uint64_t nextId = 1;
  bool open = true;
  // Tags: 1-based into tagKeys.
  std::vector<std::tuple<uint64_t, int, uint64_t>> tagKeys;  // (body id, kind, entity id)
  std::map<std::tuple<uint64_t, int, uint64_t>, UBiEntity> tags;
  // Attribute handles (BiAttr): 1-based into attrKeys, one per (entity tag, definition).
  std::vector<std::pair<UBiEntity, uint32_t>> attrKeys;
  std::map<std::pair<UBiEntity, uint32_t>, uint32_t> attrHandles;
  double defaultFacetTol = 0.0001;
  double faceBlendTol = 0.00001;  // 10 micrometres until the part or the user sets one
  // Within which the modeller fits spline curves and surfaces (metres); kept for the session.
  double splineCurveTol = 0.00001, splineSurfTol = 0.00001;

  uint64_t newId() { return nextId++; }
  UBiEntity tagOf(uint64_t body, int kind, uint64_t id);
  Resolved resolve(UBiEntity tag) const;
  Body* body(uint64_t id) const;
  void clear();
};

Store& TheStore();

// Sets the error number and calls the error hook unless silenced; returns 0 for chaining.
int Fail(int number);
void Succeed();
// Hands the kernel's own error on (or `fallback` when it left none).
int FailKernel(int fallback);
// Fail with the failure in words (BiErrorReason).
int FailWhy(int number, const std::string& why);
// The current kernel with its error number cleared, or null with kBiErrNoModeller set.
Kernel* Modeller();
// A direction the calls accept: finite and of unit length within 1e-6.
bool UnitDirection(const CBiUnitVector& d);

// A new body from a kernel shape: every entity gets a fresh id.
Body* AddFreshBody(std::unique_ptr<Shape> shape);
// A new body from an operation's result, applying the persistent-id rule with `history`
// against `inputs` (0 target, 1 tool).
Body* AddDerivedBody(std::unique_ptr<Shape> shape, const History& history,
                     const std::vector<const Body*>& inputs);

// Modeller attributes that follow modelling operations: those of a definition with event
// callbacks (body_interface.cpp). An event names the definition, the event (kBiAttSplit ...),
// the entity the attribute came from and the one that carries it now (for a delete both are
// the going entity).
bool AttrDefFollows(uint32_t def);
struct AttrEvent {
  uint32_t def = 0;
  int event = 0;
  uint64_t fromBody = 0, fromId = 0;
  int fromKind = 0;
  uint64_t toBody = 0, toId = 0;
  int toKind = 0;
};
// Calls the switched-on callbacks, one call per definition and event with its entities in
// order. The entities must exist (a delete runs before its body goes).
void RunAttrEvents(const std::vector<AttrEvent>& events);
// A live definition's name and field types, for the body files; false when def names none.
bool AttrDefShape(uint32_t def, std::string& name, std::vector<int>& fields);
// The session's definition a body file's definition stands for: the live one of that name,
// made when there is none. 0 when the one of that name has other fields (its attributes
// cannot be read as the file has them) or the definition cannot be made.
uint32_t AttrDefForFile(const std::string& name, const std::vector<int>& fields);

// The database container (FORMAT.md).
bool WriteContainer(const std::vector<const Body*>& bodies, uint16_t fileVersion,
                    uint64_t nextId, std::vector<uint8_t>& out);
struct ReadBody {
  std::unique_ptr<Body> body;
};
// Parses and checks everything before it hands shape bytes to the kernel; false with the
// error number set.
bool ReadContainer(const uint8_t* data, size_t len, uint64_t& nextId,
                   std::vector<std::unique_ptr<Body>>& out);

uint32_t Crc32(const uint8_t* data, size_t len);

// A checked neutral surface as the kernels take it (neutral_exchange.cpp); false, with nothing
// made, when it does not hold together.
bool NeutralSurfaceFromUi(const CUiSurface* surface, NeutralSurface& out);
// A kernel's neutral curve as a neutral object (neutral_exchange.cpp); none for no curve.
std::unique_ptr<CUiCurve> NeutralCurveToUi(const NeutralCurve& c);

}  // namespace bi
