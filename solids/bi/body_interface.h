#pragma once
// The solid modeller's body interface: every user of solids includes this header and nothing
// of the modeller behind it. Bodies are named by 64-bit persistent ids (CBiId); while the
// program runs, an entity also has a 32-bit tag (UBiEntity) into this session's table. Views
// (CBiEntity and its kinds) are short-lived: made from an id or a tag, asked, dropped.
//
// Lengths are metres, angles radians. A failing call sets BiError() and reports the number
// through the error hook unless errors are silenced (BiErrorSilent); it returns 0 / no body.
// A call that returns a new body leaves its inputs intact.
//
// Two implementations sit behind the same calls: the OpenCASCADE module "Marsk_Bi.so"
// (BiLoadLibrary) and the in-memory test kit (solids/bi/testkit/). The persistent-id rule both
// follow is written down in solids/bi/README.md.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "platform/vecmat.h"

// ---- Ids and tags ---------------------------------------------------------------------------

// Persistent id of a body, face, edge or vertex; 0 is none. Survives saving and reopening the
// database; never reused in a database after its entity is gone.
class CBiId {
 public:
  constexpr CBiId() = default;
  constexpr explicit CBiId(uint64_t v) : v_(v) {}
  constexpr operator uint64_t() const { return v_; }
  // The number of the part's solid that holds this body; 0 when none holds it (or while no
  // solid table has registered its look-up, BiSolidLookupSet).
  uint32_t BitoVuzID() const;

 private:
  uint64_t v_ = 0;
};

using UBiEntity = uint32_t;  // session tag; 0 is the null tag. Never stored.

// ---- Values ---------------------------------------------------------------------------------

struct CBiVector {
  double x = 0, y = 0, z = 0;
  CBiVector() = default;
  CBiVector(double ax, double ay, double az) : x(ax), y(ay), z(az) {}
  CBiVector operator+(const CBiVector& o) const { return {x + o.x, y + o.y, z + o.z}; }
  CBiVector operator-(const CBiVector& o) const { return {x - o.x, y - o.y, z - o.z}; }
  CBiVector operator*(double s) const { return {x * s, y * s, z * s}; }
  double operator%(const CBiVector& o) const { return x * o.x + y * o.y + z * o.z; }  // dot
  CBiVector operator*(const CBiVector& o) const {                                      // cross
    return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
  }
  double length() const { return std::sqrt(x * x + y * y + z * z); }
};

struct CBiPoint {
  double x = 0, y = 0, z = 0;
  CBiPoint() = default;
  CBiPoint(double ax, double ay, double az) : x(ax), y(ay), z(az) {}
  explicit CBiPoint(const TPt3d& p) : x(p.x), y(p.y), z(p.z) {}
  TPt3d pt3d() const { return {x, y, z}; }
  CBiVector operator-(const CBiPoint& o) const { return {x - o.x, y - o.y, z - o.z}; }
  CBiPoint operator+(const CBiVector& v) const { return {x + v.x, y + v.y, z + v.z}; }
};

// A vector of unit length; built from any non-zero vector by normalising it.
struct CBiUnitVector : CBiVector {
  CBiUnitVector() : CBiVector(0, 0, 1) {}
  CBiUnitVector(double ax, double ay, double az) : CBiVector(ax, ay, az) {
    double l = length();
    if (l > 0) x /= l, y /= l, z /= l;
    else x = 0, y = 0, z = 1;
  }
  explicit CBiUnitVector(const CBiVector& v) : CBiUnitVector(v.x, v.y, v.z) {}
};

struct CBiBBox {
  CBiPoint minpnt{1e300, 1e300, 1e300};
  CBiPoint maxpnt{-1e300, -1e300, -1e300};
  bool empty() const { return minpnt.x > maxpnt.x; }
  void add(const CBiPoint& p) {
    minpnt = {std::min(minpnt.x, p.x), std::min(minpnt.y, p.y), std::min(minpnt.z, p.z)};
    maxpnt = {std::max(maxpnt.x, p.x), std::max(maxpnt.y, p.y), std::max(maxpnt.z, p.z)};
  }
  CBox3d box3d() const;
};

// A classification word (trMatrix's) and a 3 x 4 matrix: p -> A p + t.
class CBiTransform {
 public:
  CBiTransform() = default;
  explicit CBiTransform(const trMatrix& m);
  CBiTransform(int16_t cls, const double m[3][4]);
  int16_t classification() const { return cls_; }
  const double (&matrix() const)[3][4] { return m_; }
  bool is_identity() const { return cls_ == kMatIdentity; }
  CBiPoint apply(const CBiPoint& p) const;

 private:
  int16_t cls_ = kMatIdentity;
  double m_[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
};

using CBiIds = std::vector<CBiId>;  // counted list of ids

// A saved silence state (errors and progress), for callers that restore both at once.
struct CBiState {
  int errorSilent = 0;
  int progressSilent = 0;
  int error = 0;  // the modeller's error number when the state was saved
  static CBiState Save();
  void Restore() const;
  // Puts the silences and the error number back as saved: an attempt the caller retries or
  // has finished leaves nothing of its own behind.
  void operator()() const;
};

// One point of a facet strip: three 32-bit floats.
struct SBiFacetPoint {
  float x = 0, y = 0, z = 0;
};
static_assert(sizeof(SBiFacetPoint) == 12);

// A triangle strip of n points: triangle k has points k, k+1, k+2, reversed for odd k, so every
// triangle turns the same way (outward normal by the right-hand rule).
struct SBiFacetStrip {
  int32_t n = 0;
  SBiFacetPoint* points = nullptr;
  SBiFacetPoint* normals = nullptr;
};

// A control point of B-spline data handed to the modeller: position in metres (not multiplied
// by the weight) and weight.
struct SBiSplineControl {
  double x = 0, y = 0, z = 0, w = 1;
};

// An edge's curve as a B-spline (CBiEdge::spline_edge), 48 bytes as the plug-in interface copies
// it. The two arrays belong to the record: a copy copies them, the destructor frees them.
struct SBiSplineCurve {
  int32_t degree = 0;
  int32_t rational = 0;  // the spline flag of value 1
  int32_t closed = 0;    // value 2: the curve ends where it starts
  int32_t periodic = 0;  // value 8
  int32_t n_controls = 0;
  double* controls = nullptr;  // n_controls x (x, y, z, w), metres
  int32_t n_knots = 0;
  double* knots = nullptr;  // every knot repeated by its multiplicity: n_controls + degree + 1
  SBiSplineCurve() = default;
  SBiSplineCurve(const SBiSplineCurve& o);
  SBiSplineCurve& operator=(const SBiSplineCurve& o);
  ~SBiSplineCurve();
  bool alloc_controls(int32_t n);  // n zeroed points (x, y, z, w); false when n < 0
  bool alloc_knots(int32_t n);     // false when n < 0
};
static_assert(sizeof(SBiSplineCurve) == 48);

// A chain of spline curves (sheet trimming, lofting): one entry per element of a path range; an
// entry with no control points stands for an element that has no spline form.
struct SBiSplineLoop2 {
  std::vector<SBiSplineCurve> curves;
};

// One parametric trim curve of a face (CBiFace::OutputParamTrimLoops): count points (u, v, w).
struct SBiUVW {
  double u, v, w;
};
struct stSpCurvePoints {
  int32_t count;
  SBiUVW* points;
};

// Evaluation flags of a trim-data record and the blend types of CBiFace::IsBlend.
enum : uint8_t { kBiEvalSurfaceNormal = 0, kBiEvalFaceNormal = 1 };
enum : int32_t { kBiNotBlend = 0, kBiBlendFillet = 1, kBiBlendRound = 2 };
// The smoothness of two faces that a blend meets: 2.5 degrees.
constexpr double kBlendSmoothAngle = 0.04363323129985824;

// A face's spline description (CBiFace::spline_face). header: 0 the form (1, a B-spline), 1
// and 2 the u and v degrees, 3 and 4 the u and v knot counts, 5 and 6 the control-point counts
// in u and v, 7 flags (1 rational, 2 closed in u, 4 closed in v). Knots are repeated by their
// multiplicity; control points (x, y, z, w), metres, v fastest. Trim loops: per loop its
// curves, per curve (u, v) pairs in the spline's parameter plane.
struct SBiSplineFace {
  int32_t header[8] = {};
  std::vector<double> uKnots, vKnots, controls;
  std::vector<std::vector<std::vector<double>>> loops;
};

// Neutral geometry objects (solids/bi/neutral.h).
class CUiBody;
class CUiEdge;
class CUiFace;
class CUiSurface;

// ---- Errors and exceptions ------------------------------------------------------------------

#include "solids/bi/bi_errors.h"

int BiError();                // last error number, 0 none; cleared by a call that succeeds
const char* BiErrorReason();  // the last failure in words where the modeller gave them, else ""
void BiErrorSet(int number);  // sets it, and reports through the error hook unless silenced
int BiErrorSilent(int silent);     // sets the silence state, returns the former one
int BiProgressSilent(int silent);  // the same for spin-cursor and interrupt hooks

// Keeps the modeller's error and progress reports silent for a scope and puts both back on
// every way out.
class BiSilence {
 public:
  BiSilence() : errors_(BiErrorSilent(1)), progress_(BiProgressSilent(1)) {}
  ~BiSilence() {
    BiProgressSilent(progress_);
    BiErrorSilent(errors_);
  }
  BiSilence(const BiSilence&) = delete;
  BiSilence& operator=(const BiSilence&) = delete;

 private:
  int errors_, progress_;
};

// Modeller exception with its message text (the neutral import throws it).
class CUtX : public std::exception {
 public:
  explicit CUtX(std::string text, int number = 0) : text_(std::move(text)), number_(number) {}
  const char* what() const noexcept override { return text_.c_str(); }
  const std::string& text() const { return text_; }
  int number() const { return number_; }

 private:
  std::string text_;
  int number_;
};

// A topology fault of the neutral import.
class XBiErrorTopo : public CUtX {
 public:
  using CUtX::CUtX;
};

// ---- Library, memory and hooks --------------------------------------------------------------

using BiHookError = void (*)(int number);
using BiHookAlert = void (*)(const char* text);
using BiHookSpinCursor = void (*)();
// schema: the modeller's schema folder is wanted (else its working folder); enter 0 leaves.
using BiHookSetPath = void (*)(int schema, int enter);
using BiHookInterrupt = int (*)();  // non-zero: the user asks to stop the current call

// Opens the modeller module (by default "Marsk_Bi.so" in the program folder). 0 on success,
// -1 when it is missing or broken: the program then runs without solids.
int BiLoadLibrary(const char* path = nullptr);
void BiFreeLibrary();
// The process-wide flag that the modeller is up: set when BiLoadLibrary (or the installation of
// an implementation) succeeds, cleared when it is freed; everything that touches bodies asks it.
bool IsModellerLoaded();
void SetModellerLoaded(bool loaded);
int BiLibraryInit();  // 0 on success
void BiLibraryExit();
int BiMemoryInit();
void BiMemoryExit();
// Our modeller keeps no audit of its memory: the switches are kept and reported, and the status
// gives the figures we can read: counters[0] bytes the C allocator has handed out, [1] the
// process's resident bytes, [2] bytes free in the C allocator's heap. 0 on success.
int BiMemoryStatus(int64_t counters[3]);
int BiMemoryAuditing();  // 1 while switched on
void BiMemoryAuditingOn();
void BiMemoryAuditingOff();
int BiMemoryTracing();
void BiMemoryTracingOn();
void BiMemoryTracingOff();

// Each setter installs its hook and returns the previous one.
BiHookError BiHookErrorSet(BiHookError hook);
BiHookAlert BiHookAlertSet(BiHookAlert hook);
BiHookSpinCursor BiHookSpinCursorSet(BiHookSpinCursor hook);
BiHookSetPath BiHookSetPathSet(BiHookSetPath hook);
BiHookInterrupt BiHookInterruptSet(BiHookInterrupt hook);
// The solid table above the modeller answers CBiId::BitoVuzID through this look-up (solid
// number of a body id, 0 for none); returns the previous one. Null: every id gives 0.
using BiSolidLookup = int32_t (*)(CBiId body);
BiSolidLookup BiSolidLookupSet(BiSolidLookup lookup);

// ---- The database and body files ------------------------------------------------------------
// The database is bytes of known length (solids/bi/FORMAT.md): opened from a range, saved by
// appending to a vector, so it travels inside the part file.

int BiDatabaseNew();                                       // 0 on success
int BiDatabaseOpen(const uint8_t* data, size_t len);       // replaces the open database
// Appends; nothing on failure. The part's save options (flag, value) are the writer's: our
// container has one form, so they change nothing in it.
int BiDatabaseSave(std::vector<uint8_t>& out, int32_t flag = 1, int32_t value = 0);
void BiDatabaseClose();                                    // destroys every body
int BiDatabaseCount();                                     // bodies in the database
CBiId BiDatabaseIndexedBody(int index);                    // 0-based, 0 outside
// A body file: the same container with the chosen bodies. `version` is the caller's file
// version code, kept in the header.
int BiDatabaseExport(const CBiIds& bodies, int version, std::vector<uint8_t>& out);
// Reads a body file into the open database: every body gets a new body id; its face, edge
// and vertex ids are kept unless one is already used in the database. Returns the new ids.
CBiIds BiDatabaseImport(const uint8_t* data, size_t len);
CBiId BiDatabaseImportBody(const uint8_t* data, size_t len, int index);
int BiDatabaseFBImportManager(const char* path);
// ---- One body in a memory block (the shadow body while the part is written) -----------------
// The body with its attribute map, in the database's container form, appended to out; the body
// stays. 0 on success, else the error number.
int BiBodyTransmitToMemBlk(CBiId body, std::vector<uint8_t>& out);
// The body of a block back into the open database under its own ids (its body id and every
// entity id), so that face lists kept by id name its faces again; a new body id only when its
// own is taken. 0 (with BiError) for a damaged block or one that is not one body.
CBiId BiBodyReceiveFromMemBlk(const uint8_t* data, size_t len);

// ---- Attribute definitions ------------------------------------------------------------------

using BiAttrDef = uint32_t;  // 0: none
// One attribute that one entity carries: a handle of the session, 0 none. It names the
// entity's attribute of one definition whenever the entity carries one (create_attribute
// replaces the values behind it); while the entity carries none (deleted, its entity or its
// definition gone) it names nothing and every call with it fails with kBiErrNoAttribute.
using BiAttr = uint32_t;
// Field types: 1 int, 2 double, 3 text, 4 pointer, 5 wide text, 6 point, 7 vector.
enum : int {
  kBiFieldInt = 1, kBiFieldDouble = 2, kBiFieldText = 3, kBiFieldPointer = 4,
  kBiFieldWideText = 5, kBiFieldPoint = 6, kBiFieldVector = 7,
};
BiAttrDef BiAttributeDefCreate(const char* name, int nFields, const int* fieldTypes);
int BiAttributeDefDelete(const char* name);
// By number: the definition goes, and with it every attribute of it that entities carry; its
// number is not handed out again. 0 on success.
int BiAttributeDefDelete(BiAttrDef def);
BiAttrDef BiAttributeDefFind(const char* name);
int BiAttributeDefCount();
int BiAttributeDefList(std::vector<std::string>& names);
int BiAttributeDefFields(BiAttrDef def, std::vector<int>& fieldTypes);
int BiAttributeDefInfo(BiAttrDef def, std::string& name, int& nFields);
// Event callbacks of a definition's attributes on faces, edges and vertices. A definition with
// callbacks set has its attributes follow modelling operations: a result entity takes the
// attribute of its first source entity of the same kind that carries one (split: that source
// went into more than one entity; copy: into this one alone, and every entity of a duplicated
// or transformed body); a result made of two or more carriers is merged after taking the
// first's; destroying a body deletes its entities' attributes. Inputs keep their attributes.
// A callback gets the definition and n pairs: the entity the attribute came from and the one
// carrying it now (merge and delete: the result, or the going entity, twice). Flag bit k
// switches fns[k] on.
enum : int { kBiAttSplit = 0, kBiAttMerge = 1, kBiAttDelete = 2, kBiAttCopy = 3 };
using BiAttCallback = void (*)(BiAttrDef def, int n, const UBiEntity* from, const UBiEntity* to);
struct BiAttCallbacks {
  BiAttCallback fns[4] = {nullptr, nullptr, nullptr, nullptr};
};
int BiAttributeDefGetCallbacks(const char* name, BiAttCallbacks* callbacks);
int BiAttributeDefSetCallbacks(const char* name, const BiAttCallbacks& callbacks);
int BiAttributeDefGetCallbackFlags(const char* name, int* flags);
int BiAttributeDefSetCallbackFlags(const char* name, int flags);
// The attribute calls answer 0 on success and otherwise the error number (also in BiError):
// kBiErrNoAttribute for a handle that names nothing, kBiErrBadArgument for a field that is not
// of the definition, an item outside the field or a null output, kBiErrWrongKind for a field of
// another type. A text or wide-text field holds one text (item 0) or none; an int, double,
// pointer, point or vector field holds any number of items. A setter writes item `index` of
// the field, growing the field by one when index is its item count. A text read out stays
// valid until the attribute changes or goes.
// A new attribute of def with every field empty on the entity (replacing the one it carried);
// 0 (with BiError) when the entity or the definition is not there.
BiAttr BiAttributeCreate(UBiEntity owner, BiAttrDef def);
BiAttrDef BiAttributeGetDef(BiAttr attr);  // 0 for a handle that names nothing
// The number of items of the field (a text field: 1 while it holds a text); -1 on failure.
int BiAttributeGetItemCount(BiAttr attr, int field);
// The text of a text field (empty when it holds none), as a pointer the attribute owns.
int BiAttributeGetString(BiAttr attr, int field, const char** value);
int BiAttributeGetWString(BiAttr attr, int field, const wchar_t** value);
int BiAttributeGetInt(BiAttr attr, int field, int index, int* value);
int BiAttributeSetInt(BiAttr attr, int field, int index, int value);
int BiAttributeGetDouble(BiAttr attr, int field, int index, double* value);
int BiAttributeSetDouble(BiAttr attr, int field, int index, double value);
int BiAttributeGetString(BiAttr attr, int field, std::string* value);
int BiAttributeSetString(BiAttr attr, int field, const char* value);
int BiAttributeGetWString(BiAttr attr, int field, std::wstring* value);
int BiAttributeSetWString(BiAttr attr, int field, const wchar_t* value);
int BiAttributeGetPoint(BiAttr attr, int field, int index, CBiPoint* value);
int BiAttributeSetPoint(BiAttr attr, int field, int index, const CBiPoint& value);
int BiAttributeGetVector(BiAttr attr, int field, int index, CBiVector* value);
int BiAttributeSetVector(BiAttr attr, int field, int index, const CBiVector& value);
int BiAttributeGetPointer(BiAttr attr, int field, int index, void** value);
int BiAttributeSetPointer(BiAttr attr, int field, int index, void* value);

// ---- Views ----------------------------------------------------------------------------------

class CBiBody;
class CBiTopology;
class CBiFace;
class CBiEdge;
class CBiVertex;

// entity_type: 1 body, 2 geometry (face, edge or vertex), 3 topology (a region).
// geometry_type: 1 edge, 2 face, 3 vertex (0 for a body or region).
// topology_type: 1 solid region, 2 sheet region, 3 wire region; a face, edge or vertex
// answers that of its region, a body that of its first region.
class CBiEntity {
 public:
  CBiEntity() = default;
  explicit CBiEntity(UBiEntity tag) : tag_(tag) {}
  explicit CBiEntity(CBiId id);          // a body, else the first body's entity with that id
  CBiEntity(CBiId body, CBiId id);       // an entity of a known body (id == body: the body)

  int is() const;  // non-zero while the view names an existing entity
  bool valid() const { return is() != 0; }
  CBiId id() const;
  UBiEntity entity() const { return is() ? tag_ : 0; }
  CBiId body_id() const;
  int32_t node_id() const;  // position of the entity in its body's walk order, from 1
  int entity_type() const;
  int geometry_type() const;
  int topology_type() const;
  int is_facet_body() const;

  // Selection flags: mode 0 one entity; deselect mode 1 on a body clears all of it.
  int select(int mode = 0);
  int deselect(int mode = 0);
  int selected() const;
  // One integer mark per entity, carried to the entities derived from it.
  int mark_attach(int32_t mark);
  int mark_attached(int32_t* mark = nullptr) const;  // 1 when a mark exists
  int mark_remove();
  int set_color(double red, double green, double blue);  // each 0..1
  int get_color(double* red, double* green, double* blue) const;
  int set_layer(const char* name);
  std::string layer() const;
  // The convenience attributes: the name, the layer and the import id (the number a file's
  // reader gave the entity). They follow derived entities as layers do and are saved with the
  // database. Status 0 on success, else the error number (also in BiError): kBiErrNoSuchEntity
  // for no entity, kBiErrBadArgument for a null pointer or a text above 4096 bytes,
  // kBiErrNoAttribute when the entity carries none (the outputs are then left as they were).
  // The texts handed out are owned by the entity and stay valid until it changes or goes.
  int get_name(const char** name) const;
  int set_name(const char* name);
  int get_layer(const char** name) const;
  int get_import_id(int32_t* id) const;
  int set_import_id(int32_t id);

  CBiBBox bbox() const;  // a quick box that contains the entity (may be larger)
  CBiBBox precise_bbox() const;
  CBiBBox precise_bbox(const CBiTransform& t) const;  // box of the transformed entity
  // Tessellates the body (or the body of this entity) at its facet tolerance; 0 on success.
  int facet();
  int has_facets() const;
  // Area, volume and their error bounds at the asked relative accuracy, in this order.
  int mass_props(double accuracy, double* area, double* volume, double* areaBound,
                 double* volumeBound) const;
  // Of a body without volume (a sheet or a wire): the length of its boundary, the edges of one
  // face (of a wire every edge), and its error bound, at the asked relative accuracy. A body
  // with volume, or one the modeller cannot measure, fails with -1.
  int boundary_length(double accuracy, double* length, double* lengthBound) const;

  // Attributes of a definition (BiAttributeDefCreate). create_attribute gives the entity one
  // attribute of def, replacing the one it carried: per field of the definition, itemCounts[i]
  // items read from values[i]: int32_t items for an int field, doubles for a double field,
  // void* items for a pointer field, three doubles an item for a point or vector field; a text
  // field takes one zero-terminated char text and a wide-text field one wchar_t text (count 1;
  // 0 leaves the field empty). 0 on success, else the error number; nothing changes on a
  // failure. find_attribute: the attribute's handle when the entity carries one, else 0;
  // delete_attribute: 0 when it was removed. list_attributes writes the handle of every
  // attribute the entity carries (count_attributes of them, by definition number) and returns
  // how many; -1 (with BiError) for no entity. A null array only counts.
  int count_attributes() const;
  int create_attribute(BiAttrDef def, const int* itemCounts, const void* const* values);
  int delete_attribute(BiAttrDef def);
  BiAttr find_attribute(BiAttrDef def) const;
  int list_attributes(BiAttr* handles) const;
  // The items of an int field of the entity's attribute of def; false when it carries none.
  bool attribute_ints(BiAttrDef def, int field, std::vector<int32_t>* items) const;
  // An attribute of def with every field empty (BiAttributeCreate); its handle, 0 on failure.
  BiAttr create_attribute(BiAttrDef def);
  // Declared for later issues: not available yet.
  CBiId geometry_id() const;
  int geometry_is() const;
  CBiId facetImport(const std::vector<SBiFacetStrip>& strips);
  // The body's geometry replaced by the facets, in place (the body keeps its id): one face that
  // carries them with no surface and no edges: pointCount points of three floats (x, y, z, modeller units),
  // facetCount facets of three point numbers each in facetIndices (from 0, turning
  // counter-clockwise seen from outside), and facetData null or three floats a facet, its
  // outward normal, about which a facet turning the other way is turned round. The body
  // becomes a facet body (is_facet_body), on which no modelling operation runs. The new box;
  // an empty one, with BiError and the body as it was, for no body, counts below 1, a null
  // array, a point number out of range, a point that is not finite or facets the modeller
  // makes nothing of.
  CBiBBox facetImport(int32_t pointCount, const float* points, int32_t facetCount, const int32_t* facetIndices,
                      const float* facetData);

 protected:
  UBiEntity tag_ = 0;
};

class CBiGeometry : public CBiEntity {
 public:
  using CBiEntity::CBiEntity;
  CBiGeometry() = default;
  explicit CBiGeometry(const CBiEntity& e) : CBiEntity(e) {}
  int type() const { return geometry_type(); }
  CBiGeometry next() const;  // faces, then edges, then vertices of the same region
};

// The highest derivative order CBiFace::eval_dervs and eval_grid give.
constexpr int kBiMaxDerivOrder = 4;

// Classes of a face against a direction (CBiFace::classify).
enum : int { kBiFaceOther = 0, kBiFaceAlong = 1, kBiFaceSquare = 2, kBiFaceFacing = 3 };

class CBiFace : public CBiGeometry {
 public:
  using CBiGeometry::CBiGeometry;
  CBiFace() = default;
  int is() const { return CBiEntity::is() && geometry_type() == 2; }
  CBiFace next() const;
  int n_edges() const;
  CBiEdge edge_n(int i) const;
  int n_vertices() const;
  CBiVertex vertex_n(int i) const;
  int fin_edge_same_dir(int i) const;  // 1 when edge i runs along the face's outer sense
  int n_loops() const;
  // Tessellation at the body's facet tolerance; strips stay owned by the interface until
  // BiFacetDestroy or the next tessellation of the body. Returns the strip count.
  int polygons(SBiFacetStrip** strips) const;
  int eval(double u, double v, CBiPoint* p) const;
  int param(const CBiPoint& p, double* u, double* v) const;
  int normal(double u, double v, CBiUnitVector* n) const;
  int param_bounds(double* u0, double* u1, double* v0, double* v1) const;
  using CBiEntity::precise_bbox;
  int params(const CBiPoint& p, double* u, double* v) const { return param(p, u, v); }
  // Evaluation of the face's surface in its own parameters (those of eval), metres in the
  // solid's own coordinate system. These answer 0 on success and otherwise the error number
  // (also in BiError), leaving the outputs as they were: kBiErrNoSuchEntity for no face,
  // kBiErrBadArgument for an order outside 0..kBiMaxDerivOrder, a null output or a grid
  // without points, kBiErrNotDone where the surface is degenerate (no normal).
  // eval_dervs: (order + 1)^2 vectors, vector i (order + 1) + j the derivative d^(i+j) S /
  // du^i dv^j, v fastest; vector 0 is the point itself.
  int eval_dervs(double u, double v, int order, CBiVector* out) const;
  // The same at every grid point (u[a], v[b]): the (order + 1)^2 vectors of point (a, b) start
  // at vector (a nv + b) (order + 1)^2, v fastest.
  int eval_grid(int nu, const double* u, int nv, const double* v, int order, CBiVector* out) const;
  // The principal curvatures (1 / metres; k1 >= k2) with their unit directions and the face's
  // unit normal (out of the material). A curvature is positive where the face is convex (bends
  // away from its normal), negative where it is concave, 0 where it is flat; where both are
  // equal (a plane, a sphere) dir1 and dir2 are any two square tangents.
  int eval_curvature(double u, double v, double* k1, double* k2, CBiVector* dir1, CBiVector* dir2,
                     CBiVector* normal) const;
  // The smallest radius of curvature over the face (metres): 1 / the largest |curvature| at the
  // points of a 17 x 17 grid over its parameter box, sides included; 0 for a flat face or no
  // face (then with BiError).
  double SurfMinRadius() const;
  // The face's surface parameters. period: double[2], the periods in u and v (0 for a
  // direction that is not periodic); uPeriodic, vPeriodic: 1 when periodic; uSingular,
  // vSingular: bit 0 when the surface collapses to a point at the low end of its u (v) range,
  // bit 1 at the high end (a sphere's poles: vSingular 3). Any output may be null. Status as
  // above.
  int get_param_info(double* period, int* uPeriodic, int* vPeriodic, int* uSingular,
                     int* vSingular) const;
  // Evaluation under a trim-data record (OutputParamTrimLoops): the id names the record (any
  // id evaluates the face's own surface); the evaluation flag kBiEvalFaceNormal gives the
  // face's normal (out of the material), 0 the surface's own (see orientation).
  int eval(int32_t trimId, double u, double v, CBiPoint* p) const { return eval(u, v, p); }
  int eval_with_norm(int32_t trimId, uint8_t flag, double u, double v, CBiPoint* p,
                     CBiUnitVector* n) const;
  int normal(int32_t trimId, uint8_t flag, double u, double v, CBiUnitVector* n) const;
  // 1 when the face's domain is its whole parameter box (every boundary side runs along a
  // side of the box), with the box; 0 otherwise (the box is still written).
  int is_uv_box(double* umin, double* vmin, double* umax, double* vmax) const;
  // 1 when the face's normal runs with its surface's normal (du x dv), 0 against it.
  int orientation() const;
  // Blend recognition: a piece of a cylinder, torus or sphere, or a B-spline face, whose
  // sections across one parameter direction are arcs of one radius, meeting two neighbouring
  // faces tangentially (kBlendSmoothAngle) along two of its edges. Returns the type
  // (kBiBlendFillet concave, kBiBlendRound convex: the face bulges out of the solid) with the
  // radius (metres); kBiNotBlend (0) for any other face.
  int IsBlend(double* radius, int32_t* type) const;
  // Lengths of the face's iso curves (metres). SurfUMaxLength (n): the largest length of the
  // curves along u (v constant) at n + 1 values of v spread over the face's box (n >= 1);
  // SurfUMaxLength (v, u0, u1): the length of the one curve along u at v between u0 and u1.
  // The V forms swap the parameters.
  double SurfUMaxLength(int samples = 1) const;
  double SurfVMaxLength(int samples = 1) const;
  double SurfUMaxLength(double v, double u0, double u1) const;
  double SurfVMaxLength(double u, double v0, double v1) const;
  // The face's trim data: a new record (its id from 1 and the evaluation flag out) and the
  // face's boundary as parametric trim curves, one stSpCurvePoints per side of its boundary
  // wires, outer wire first, in the wires' direction, within tol (metres) in space. w is 0 on
  // every point: this modeller gives only outer and inner trim loops. Both arrays are made with
  // array new: the caller deletes each point array, then the loop array. 1 on success; 0 (and
  // BiError) with count 0 and no arrays when it fails. The two integer options are 0.
  int OutputParamTrimLoops(double tol, int option1, int option2, int32_t* trimId, uint8_t* flag,
                           int32_t* count, stSpCurvePoints** loops) const;
  // Releases a trim-data record; 1 when it existed.
  int DeleteTrimData(int32_t trimId) const;
  // Points and parameters of the iso curve u = const (U form) from v0 to v1, or v = const from
  // u0 to u1 (V form), within tol (metres) of the curve; arrays by array new, owned by the
  // caller. count 0 and no arrays when there is none (a range of no length, a face not there).
  int OutputUIsoparamCurveVectors(int32_t trimId, double u, double v0, double v1, double tol,
                                  int32_t* count, CBiPoint** points, double** params) const;
  int OutputVIsoparamCurveVectors(int32_t trimId, double v, double u0, double u1, double tol,
                                  int32_t* count, CBiPoint** points, double** params) const;
  // The face's spline description: every face whose surface is not a plane, in its B-spline
  // form over the face's parameter box, with its trim loops in the spline's parameter plane.
  // None for a plane (the caller's "no spline face").
  std::unique_ptr<SBiSplineFace> spline_face() const;
  // Declared for later issues: not available yet.
  // The face against a direction d (any length): kBiFaceFacing for a plane whose normal runs
  // against d (a floor or top seen along d), kBiFaceAlong when every normal points along d (an
  // underside), kBiFaceSquare when every normal is square to d (a wall), kBiFaceOther for
  // anything else, also for a zero d (then with BiError) or a face that is not there.
  int classify(const CBiVector& d) const;
  // 1 when the point (metres) lies on the face within its boundary.
  int contains(const CBiPoint& p) const;
  // The modeller's check of the face alone: the number of faults, each with its code (a number
  // of bi_errors.h), its entity (the null tag for none) and its point ((0, 0, 0) when the
  // modeller gives none). Any array may be null.
  int check(std::vector<int>* codes = nullptr, std::vector<UBiEntity>* entities = nullptr,
            std::vector<CBiPoint>* points = nullptr) const;
  // The kind of the face's surface (EUiSurface): 1 plane, 2 sphere, 3 cone or cylinder,
  // 4 torus, 5 B-spline, 6 revolved, 7 extruded, 8 offset, 9 blend; 0 with BiError on failure.
  int surf_class() const;
  int fin_cv_same_dir(int i) const;
  int loop_n(int i) const;
  int proj_vec(const CBiPoint& p, CBiVector* v) const;
  // The face against the unit direction axis, judged on its normals (out of the material) at
  // (samples + 1) x (samples + 1) points of its parameter box (a plane: its one normal; the
  // callers pass 32):
  // - IsFloor: every normal lies within the angle of axis, n . axis >= cosLimit (a floor or a
  //   top seen down axis);
  // - IsWall: every normal lies within the angle of square to axis, |n . axis| <= sinLimit.
  // False, with BiError, for a face that is not there, a zero axis or samples below 1.
  bool IsFloor(int32_t samples, double cosLimit, const CBiUnitVector& axis) const;
  bool IsWall(int32_t samples, double sinLimit, const CBiUnitVector& axis) const;
  // A neutral copy of the face: its surface, sense and loops, each coedge with a copy of its
  // edge; with 1 also each loop's parameter-space nodes. None (and BiError) when it fails.
  std::unique_ptr<CUiFace> extract(int withParamLoops = 0) const;
};

class CBiEdge : public CBiGeometry {
 public:
  using CBiGeometry::CBiGeometry;
  CBiEdge() = default;
  int is() const { return CBiEntity::is() && geometry_type() == 1; }
  CBiEdge next() const;
  int n_faces() const;
  CBiFace face_n(int i) const;
  // 0 for a closed edge (a circle), whether or not the modeller keeps a vertex on it.
  int n_vertices() const;
  CBiVertex vertex_n(int i) const;
  int is_boundary() const;  // 1 for an edge of a single face (a sheet's rim)
  // Points along the edge at the body's facet tolerance; the count.
  int points(std::vector<CBiPoint>* pts) const;
  // The same as three floats each (h, v, d), owned by the interface until the body changes.
  int points(const SBiFacetPoint** pts) const;
  int eval(double t, CBiPoint* p) const;
  // The point at t and the first to n-th derivatives with respect to t (n vectors into
  // dervs, metres); 1 on success, 0 (with BiError) for no edge, n outside 1..20 or a
  // modeller that cannot give them.
  int eval(double t, CBiPoint* p, int n, CBiVector* dervs) const;
  int param(const CBiPoint& p, double* t) const;
  int param_bounds(double* t0, double* t1) const;
  using CBiEntity::precise_bbox;
  // 1 when the edge has two faces whose normals along it differ by no more than angle
  // (radians); 0 otherwise.
  int is_smooth(double angle) const;
  // Declared for later issues: not available yet.
  // The edge's tolerance (metres); set_tolerance: 1 on success.
  int set_tolerance(double tol);
  double tolerance() const;
  // The edge's curve over the edge, in the edge's direction, as a clamped B-spline; none (and
  // BiError) when it fails.
  std::unique_ptr<SBiSplineCurve> spline_edge() const;
  // A neutral copy of the edge with its curve, start and end points and vertices (none for a
  // closed edge). The flag is that of CBiFace::extract; an edge has no parameter-space part.
  std::unique_ptr<CUiEdge> extract(int flag = 0) const;
};

class CBiVertex : public CBiGeometry {
 public:
  using CBiGeometry::CBiGeometry;
  CBiVertex() = default;
  int is() const { return CBiEntity::is() && geometry_type() == 3; }
  CBiVertex next() const;
  CBiPoint point() const;
  CBiPoint vertex() const { return point(); }
  int n_edges() const;
  CBiEdge edge_n(int i) const;
};

// A region of a body (a solid or a connected sheet).
class CBiTopology : public CBiEntity {
 public:
  using CBiEntity::CBiEntity;
  CBiTopology() = default;
  int is() const;
  CBiTopology next() const;
  CBiFace first_face() const;
  CBiEdge first_edge() const;
  CBiVertex first_vertex() const;
  CBiGeometry first_geometry() const;
  int n_faces() const;
  int n_edges() const;
  int n_vertices() const;
  CBiFace face_n(int i) const;
  CBiEdge edge_n(int i) const;
  CBiVertex vertex_n(int i) const;
};

class CBiSheet : public CBiTopology {
 public:
  using CBiTopology::CBiTopology;
  CBiSheet() = default;
  CBiSheet next() const;
};

class CBiBody : public CBiEntity {
 public:
  using CBiEntity::CBiEntity;
  CBiBody() = default;
  int is() const;
  int type() const;  // 3 wire, 5 sheet, 9 solid made of one region, 10 of several
  CBiTopology first_topology() const;
  CBiSheet first_sheet() const;  // the first sheet region, for a sheet body
  int n_topologies() const;
  int n_solidregions() const;
  CBiTopology topology_n(int i) const;
  int n_faces() const;
  int n_edges() const;
  int n_vertices() const;
  CBiFace face_n(int i) const;
  CBiEdge edge_n(int i) const;
  CBiVertex vertex_n(int i) const;
  using CBiEntity::precise_bbox;
  // The modeller's own validity check of the body: 0 when it finds no fault.
  int check() const;
  // The same with its faults as CBiFace::check gives them; the number of faults.
  int check(std::vector<int>* codes, std::vector<UBiEntity>* entities,
            std::vector<CBiPoint>* points) const;
  int first_shape() const;  // declared for later issues: not available yet
};

// ---- Boxes, tessellation and bodies ---------------------------------------------------------

double BiFacetTolerance(CBiId body);                // the body's chordal tolerance (metres)
int BiFacetTolerance(CBiId body, double tolerance);  // sets it; 0 on success
double BiFacetToleranceDefault();
void BiFacetToleranceDefault(double tolerance);
void BiFacetDestroy(CBiId body);  // frees the body's facets (strips handed out become invalid)
void BiFreeTessel(SBiFacetStrip* strips, int count);
CBox3d BiBBoxToBox3d(const CBiBBox& box);

CBiId BiBodyDuplicate(CBiId body);
int BiBodyDestroy(CBiId body);  // 0 on success
CBiId BiTransformAffine(CBiId body, const CBiTransform& t);     // a rigid motion or uniform scale
CBiId BiTransformNonAffine(CBiId body, const CBiTransform& t);  // any invertible 3 x 4 map
CBiId BiPrimitiveBlock(const CBiPoint& corner1, const CBiPoint& corner2);
CBiId BiPrimitiveSphere(const CBiPoint& centre, double radius);

// Boolean codes.
enum { kBiUnion = 1, kBiIntersection = 2, kBiSubtraction = 3 };
// Shape lists, in metres: BiShapeListBegin, then shapes of edges between BiShapeBegin and
// BiShapeEnd, then BiShapeListEnd; the operations take the list completed last. A call out of
// order gives EBi_Error_ and leaves the list as it was.
int BiShapeListBegin();
int BiShapeListEnd();
int BiShapeBegin();
int BiShapeEnd();
int BiShapeEdgeLine(const CBiPoint& a, const CBiPoint& b);
// Angles in radians from the major axis about the unit normal; ratio = minor / major.
int BiShapeEdgeEllipse(const CBiPoint& centre, const CBiUnitVector& normal,
                       const CBiVector& major, double ratio, double start, double end);
// Separate coordinate arrays; knots expanded (count = controls + degree + 1).
int BiShapeEdgeSpline(int degree, int rational, int closed, int flag, int count, const double* x,
                      const double* y, const double* z, const double* w, int knotCount,
                      const double* knots);
// The list's shapes swept along `v` (draft in radians, option passed to the modeller); closed
// shapes inside another are its holes. A positive draft leans every side into the material
// along the sweep (the body narrows, its holes widen); only closed shapes take a draft.
CBiId BiShapeExtrude(int shapes, const CBiVector& v, double draft, int option);
CBiId BiShapeRevolve(const CBiPoint& origin, const CBiUnitVector& axis, double angle);

// Target op tool (tool moved by `t` first). Code other than 1..3: EBi_Error_.
CBiId BiBoolean(CBiId target, CBiId tool, int code, const CBiTransform& t = CBiTransform());
// Constant round / chamfer of the edges selected in the body.
CBiId BiRound(CBiId body, double radius);
CBiId BiChamfer(CBiId body, double distance);
// The round with the caller's flag. Our modeller has one kind of round: the flag is accepted
// and does not change the result.
CBiId BiRound(CBiId body, double radius, int flag);
// A round whose radius varies along the edges: entry i gives an edge of the body, a parameter
// on it (the edge's own, CBiEdge::param) and the radius there (metres). The radius runs
// smoothly through the given values of each edge and keeps its end values beyond them; an edge
// whose entries all give one radius is rounded at that radius. An id that is no edge of the
// body, a parameter outside the edge or a radius not in (0, 1e3) is kBiErrBadArgument; the
// test kit has no variable round (kBiErrNotAvailable). The flag is as above.
CBiId BiRound(CBiId body, int n, const CBiId* edges, const double* parameters,
              const double* radii, int flag);

// Declared for later issues (docs/pending.md): each sets the "not available" error and
// returns no body.
// A square planar sheet through origin square to the unit normal, its sides along direction
// and normal x direction, reaching |direction| (metres, not above 1e6) from origin each way;
// option 1 is the only one. kBiErrBadArgument for a direction of no length or along the normal.
CBiId BiShapePlane(const CBiPoint& origin, const CBiUnitVector& normal, const CBiVector& direction,
                   int option);
// The shape list completed last turned about the axis through origin by angle (radians, not 0,
// at most a full turn either way) into a sheet: closed shapes sweep as curves, not as faces.
CBiId BiShapeRevolve2(const CBiPoint& origin, const CBiUnitVector& axis, double angle);
// ---- Lofts ----
// A loft in spans: BiShapeLoftBegin with the number of spans, the closed flag (the loft runs on
// from the last profile back to the first) and the body flag (1 a solid capped at its ends, no
// caps when closed; 0 a sheet); then for each span a shape list of one open chain per profile,
// in profile order, handed over by BiShapeLoft(); BiShapeLoftEnd() lofts every span through
// its chains on its own and sews the spans into one body. A call out of order is EBi_Error_; a
// span of fewer than two chains, or of another count than the first span's, is
// kBiErrBadArgument, and so is an end with spans missing (the state is cleared either way);
// errors are read with BiError.
int BiShapeLoftBegin(int spans, int closed, int body);
int BiShapeLoft();
CBiId BiShapeLoftEnd();
// The one-shot loft of the whole profiles of the shape list completed last (at least two), the
// modeller matching their pieces; sets must be 1. The test kit lofts nothing (not available).
CBiId BiShapeLoft(int sets, int closed, int body);
// ---- Spline sheets ----
// A sheet of one face on a tensor-product B-spline surface: knots expanded (knotCountU =
// controlsU + degreeU + 1), control point (i, j) at controls[i + j x controlsU]. Without loops
// the face spans the whole surface. Trim option 0 takes loops in the parameter space (x, y of
// each control are u, v; z is not used), repaired by shape healing into one outer boundary and
// holes whatever their senses; a face that still does not check is refused. Model-space loops
// (options 1 to 3) are refused with kBiErrNotAvailable. strict 1 builds the face exactly as given
// and refuses one that does not check; 0 lets shape healing mend it first. A direction is made
// periodic only when its ends meet.
CBiId BiSheetSurf(int rational, int periodicU, int periodicV, int degreeU, int degreeV,
                  int knotCountU, int knotCountV, int controlsU, int controlsV,
                  const double* knotsU, const double* knotsV, const SBiSplineControl* controls,
                  int loopCount, SBiSplineLoop2* loops, int trimOption, int strict);
CBiId BiSheetTrim(CBiId sheet, const std::vector<SBiSplineLoop2*>& loops);
// Option 1: the model-space loops bound what is kept, as above; 3: they are holes inside the
// face's own outer boundary, which stays. Another option is kBiErrBadArgument.
CBiId BiSheetTrim(CBiId sheet, int option, const std::vector<SBiSplineLoop2*>& loops);
// The part of a sheet on the left of one chain of model-space curves (count 1; seen against the
// sheet's normal, the side normal x tangent points to: inside a loop that runs anticlockwise),
// the sheet cut where the chain, carried along its normal, crosses it. Option 1: the sheet must
// be of one face; 0: any sheet. kBiErrWrongKind for a body that is not such a sheet,
// kBiErrBadArgument for a chain that is not one, the modeller's error when nothing lies on that
// side. Reverse the chain for the other side. The test kit trims nothing.
CBiId BiSheetTrim(CBiId sheet, int option, int count, SBiSplineLoop2* loops);
// A sheet of one face on a neutral surface (plane, cone, sphere, torus, spun, extruded or a
// B-spline), bounded by loops in the surface's own parameter space (trim option 0, as above):
// a plane's (u, v) are lengths along x_dir and along normal x x_dir, a spun surface's u is the
// angle about its axis from the profile and v the profile's parameter, an extruded surface's u
// is the profile's parameter and v the length along its direction. At least one loop is
// needed, except on a B-spline surface, whose face without loops covers the whole surface (strict
// as for the B-spline form above); model-space loops (options 1 to 3) are refused with kBiErrNotAvailable, a surface or
// loop that does not hold together with kBiErrBadArgument.
CBiId BiSheetSurf(const CUiSurface* surface, int loopCount, SBiSplineLoop2* loops, int trimOption,
                  int strict);
// A sheet of one face over all of a neutral surface: a B-spline bounded by its knots (strict);
// a periodic direction (a turn about an axis, a closed profile) over its full period; a bounded
// profile over its own range; a direction without bounds (a plane's two, a cylinder's or cone's
// axis, an extrusion's direction, a line profile) over [-reach, reach] about parameter 0, a
// cone's stopping at its apex. reach in modeller units, above 0 and at most 1e6;
// kBiErrBadArgument otherwise or for a surface that does not hold together. The test kit makes
// only the B-spline sheets.
CBiId BiSheetSurfWhole(const CUiSurface* surface, double reach);
// A sheet of one face grown or untrimmed into a new sheet; the sheet stays. ExtendBox: the
// face's surface, untrimmed, grown until it covers the box (a B-spline surface through the
// modeller's surface extension, an analytic one by widening its bounds); ExtendPoint: the same
// for the box that holds the sheet and the point; Untrim: the face on the whole of its surface,
// an unbounded direction reaching 1e3 past the face. The result is not clipped: the caller keeps
// what it wants of it with a boolean. kBiErrWrongKind for a body that is not a sheet of one face,
// kBiErrBadArgument for an empty or unbounded box or point. The test kit has none of them.
CBiId BiSheetUntrim(CBiId sheet);
CBiId BiSheetExtendBox(CBiId sheet, const CBiBBox& box);
CBiId BiSheetExtendPoint(CBiId sheet, const CBiPoint& p);
// A solid body (shell 0) is offset whole, as BiOffset(body, distance) below, whatever faces are
// given. With shell 1 it is hollowed into a wall of |distance| (metres; < 0 the wall lies
// inside the solid, > 0 outside) with the listed faces removed; no face (count 0, faces may be
// null) leaves a closed void inside. A face given twice, an id that is no face of the body or
// every face listed is kBiErrBadArgument; a sheet, wire or facet body given to the shell
// kBiErrWrongKind; a wall the modeller cannot make the modeller's error, with no new body.
// A sheet's offset (shell 0) moves the whole sheet: the faces given must be all of its faces.
// The test kit has no shell.
CBiId BiOffset(CBiId body, int shell, double distance, int nFaces, const CBiId* faces);
// ---- Solid offsets ----
// A new solid: the solid body grown (distance > 0) or shrunk by |distance| (metres), its faces
// moved along their normals and the gaps at convex edges closed by arcs. The body stays. None,
// with BiError, for no body, a body that is not a solid, a distance of 0 or above 1e3, or an
// offset the modeller cannot make. The test kit offsets its spheres, and its blocks inward.
CBiId BiOffset(CBiId body, double distance);
// A new sheet: every face of the sheet moved by distance (metres; > 0 along the faces' outward
// normals) with its neighbouring faces kept joined, the gap at a convex edge closed by arcs and
// the faces at a concave edge cut where they meet; free edges stay free. Each shell of a sheet
// of several is offset on its own. The sheet stays. None, with BiError: kBiErrWrongKind for a
// body that is not a sheet, kBiErrBadArgument for a distance of 0 or not below 1e3, the
// modeller's error for an offset it cannot make. The test kit has no sheets.
CBiId BiOffsetSheetJoined(CBiId sheet, double distance);
// A new solid with faces[i] tilted by `angle` (radians, |angle| < pi/2; a positive angle
// narrows the solid along the pull) about its neutral plane: the plane through neutral[i] square
// to the unit `pull`. neutral[i] is an edge of the face, or a face next to it, whose shared edge
// is then the one; a face paired more than once turns about its first pair's plane. Tags of
// another body or of the wrong kind are kBiErrBadArgument; a neutral entity that gives no such
// plane, or a draft the modeller cannot make, the modeller's error (kBiErrNotDone).
// The test kit records the pairs it is given (solids/bi/testkit/testkit.h) and makes nothing.
CBiId BiDraftFaces(CBiId body, const CBiUnitVector& pull, double angle, int nPairs,
                   const UBiEntity* faces, const UBiEntity* neutral);
// A copy of the body with the silhouette of its selected faces seen along the unit pull (where
// the faces' normal is square to it, angle 0; at a draft angle where normal . pull = sin angle)
// imprinted as edges, those edges selected and nothing else; the body stays. A face whose line
// is empty adds no edge. No body, with BiError: kBiErrWrongKind for a facet body,
// kBiErrBadArgument for no face selected, a pull that is not a unit vector or an angle not below
// pi/2 either way, kBiErrNotAvailable in the test kit, kBiErrNotDone when the modeller fails.
CBiId BiDraftImprintSelected(CBiId body, const CBiUnitVector& pull, double angle);
// The sheet closed into a new solid by a planar face on each of its boundary loops; the sheet
// stays. kBiErrWrongKind for a body that is not a sheet, kBiErrNotDone when a loop is not planar
// or the faces do not close.
CBiId BiSolidifyCap(CBiId sheet);
// The sheet swept along `direction` (metres) into a new solid; the sheet stays.
// kBiErrWrongKind for a body that is not a sheet, kBiErrBadArgument for a direction of no length,
// kBiErrNotDone when the sweep closes no solid (a direction in the sheet's plane).
CBiId BiSolidifyExtrude(CBiId sheet, const CBiVector& direction);
// The new solid between the sheet moved by distance1 and moved by distance2 along its normal
// (metres; a negative distance lies behind the sheet); the sheet stays. kBiErrWrongKind for a
// body that is not a sheet, kBiErrBadArgument for two equal distances or one not below 1e3.
CBiId BiSolidifyOffset(CBiId sheet, double distance1, double distance2);
// A solid body cut into pieces along the edges selected in it (each closed chain of them spanned
// by a face, a plane where the chain lies in one) or, when none is selected, along the surfaces of
// its selected faces carried through the body. The pieces are new bodies (the body stays), with
// the ids of the entities they keep. *complete is 1 when every cut went right across the body;
// 0 when a chain does not close or a cut ends inside (such a loose cut is left out of the piece
// that holds it) or nothing was cut off. The number of pieces: 0 when fewer than two came out
// (no error) or, with BiError, for a body that is not a solid (kBiErrWrongKind), nothing
// selected (kBiErrBadArgument) or a cut the modeller cannot make. The test kit splits nothing.
int BiSplit(CBiId body, CBiIds* pieces, int* complete);
int BiSplitGetOptions();
void BiSplitSetOptions(int options);
// The solid regions (lumps) of a body of several as new bodies, one each in region order, with
// the ids of their faces, edges and vertices; the body stays. The number of pieces: 0 (none
// made) for a body of one region or one that is not all solid regions.
int BiSetFission(CBiId body, CBiIds* pieces);
// Cuts of a body by the plane through `origin` with `normal`, or by the cylinder of `radius`
// (metres) about the line through `origin` along `axis`; the body stays. The result bodies are
// given by position:
// - keepBoth false: pieces[0] is what lies on the side the normal points to (for the cylinder:
//   outside it), left open at the cut, so that the section edges are its boundary edges (one
//   face each), and they are marked selected; pieces[1] is the section sheet, the faces on the
//   plane or the cylinder that the body encloses.
// - keepBoth true: pieces[0] is the closed piece on the normal's side (outside the cylinder),
//   pieces[1] the closed piece on the other side; the edges of the cut are selected in both.
// A plane or cylinder that misses the body gives one result, a copy. Ids and marks follow the
// body's rule: a section edge carries the marks of the body's face it was cut from. Returns the
// number of results (0, with BiError, when nothing was made).
int BiSlice(CBiId body, const CBiPoint& origin, const CBiUnitVector& normal, bool keepBoth,
            CBiIds* pieces);
int BiSliceCyl(CBiId body, const CBiPoint& origin, const CBiUnitVector& axis, double radius,
               bool keepBoth, CBiIds* pieces);
// A solid body cut by the faces of a tool body (a sheet, or a solid's boundary) placed by t into
// the body's space; both bodies stay. The results are the closed solid pieces, ordered by their
// boxes, lowest first: by the minimum corner's z, then its y, then its x, so that the same cut
// gives its pieces in the same places. The edges of the cut are selected in them. A part of the
// tool that ends inside the body cuts nothing off and leaves no face in the piece holding it; a
// tool that cuts nothing off gives one result, a copy. Returns the number of results; 0, with
// BiError, for a facet body or tool, a body that is not a solid or a tool without faces
// (kBiErrWrongKind) or a cut the modeller cannot make. The test kit cuts by planes only.
int BiSlice(CBiId body, CBiId tool, const CBiTransform& t, CBiIds* pieces);
// The body turned inside out in place: every face's normal turns round, the body keeps its id
// and the ids of its faces and edges. 0, or the error number (also in BiError): kBiErrWrongKind
// for a facet body.
int BiBodyInvert(CBiId body);
// The curves of the shape list completed last (or, when curve is given, every edge of that body)
// projected onto the body (a solid or a sheet): along the direction, each point of a curve moves
// along it until it meets the body; with a direction of no length (its members set to 0) each
// point goes to its nearest point of the body's faces. Only what the way from the curve meets
// first is kept: a curve above a block projected down lands on its top, not on its bottom. A new
// wire body of the projected edges, every edge selected; the inputs stay. No body, with BiError:
// kBiErrWrongKind for a facet body, a wire body or a curve body without edges (or the body
// itself), EBi_Error_ for no curves, kBiErrBadArgument for a direction that is not finite,
// kBiErrNotDone when no curve lands on the body.
CBiId BiBodyProjCurve(CBiId body, CBiId curve, const CBiUnitVector& direction);
// The spun outline about the axis through origin (metres) as points: each boundary loop's
// corners in order with its first corner repeated at its end, outer loop first, the loops one
// after another. The outline lies in the half-plane of the axis on the side of view x axis,
// where the view is the model axis least in line with the spin axis (z, then y, then x): about
// X the outline lies in the XY plane on the side of +Y, about Z in the XZ plane on the side of
// +X. 0 on success (an empty list for a body that sweeps nothing), else the error number of
// the edge-list form (neutral.h), the list then empty.
int BiMakeSpunOutline(CBiId body, const CBiPoint& origin, const CBiUnitVector& axis,
                      std::vector<CBiPoint>* outline);
// ---- Shadow sheets ---------------------------------------------------------------------------
// A planar sheet bounded by the body's outline seen along the unit direction (the body's own
// CS), lying square to the direction at the body's point nearest the eye: the top of a stock.
// 0 (with BiError) when nothing was made.
CBiId BiBodyToSheetBodyByShadow(CBiId body, const CBiUnitVector& direction);
struct CBiIdPair {
  CBiId first, second;
};
// The pair (a copy of the body, the sheet split along the body's outline seen along the
// direction and projected onto the sheet's plane). The faces the split made are reported
// (count and tags of the split sheet; every face of it when allFaces); ids and marks of the
// sheet follow the body rule. Both null (with BiError) when nothing was made; the inputs stay.
CBiIdPair BiBodyMakeShadowOnSheet(CBiId body, CBiId sheet, const CBiUnitVector& direction, int32_t* count,
                                  std::vector<UBiEntity>* entities, bool allFaces);
// ---- Silhouettes of bodies ------------------------------------------------------------------
// The closed boundary of the body's shadow along the unit direction (the solid's own CS): a
// list of neutral edges (metres) in the plane through the origin square to the direction,
// linked through CUiEdge::next, one chain number per loop (from 1, in order, each loop's
// edges following each other end to start). Each edge's key is the mark of the face it bounds
// the shadow of (0 when that face carries none). The caller owns the list. 0 on success, else
// the error number (also in BiError), with no list.
int BiBodyMakeCurvesOutline(CBiId body, const CBiUnitVector& direction, std::unique_ptr<CUiEdge>* edges);
// A new body: the body's faces split along its silhouette seen along the unit direction (a
// copy when the silhouette adds no edge). Ids and marks follow the body's rule (the pieces of
// a split face get new ids and keep its marks). newFaces gets the faces the split made and
// newEdges the silhouette edges it added (tags of the new body), when given. None (0, with
// BiError) when nothing was made; the body stays as it was.
CBiId BiShadowsImprint(CBiId body, const CBiUnitVector& direction, std::vector<UBiEntity>* newFaces,
                       std::vector<UBiEntity>* newEdges);
// The tags of the faces, edges or vertices of `body` named by ids: tags[i] is the null tag for
// an id the body no longer has. Returns how many were found (0, with BiError, for no body).
int BiGetBodyGeometries(UBiEntity body, int count, const CBiId* ids, UBiEntity* tags);
CBiId BiPickBody(const CBiPoint& eye, const CBiUnitVector& direction, double radius);
double BiRadiusOfCurvature(UBiEntity geometry, double u, double v);
void BiSetFacetBodyCallback(void (*callback)(CBiId body));
int BiTesselateFace(UBiEntity face, double tolerance, std::vector<SBiFacetStrip>* strips);
int BiTesselateFaces(const std::vector<UBiEntity>& faces, double tolerance,
                     std::vector<SBiFacetStrip>* strips);
int BiTessSolidToSTL(CBiId body, const char* path, int binary);
// Binary STL of listed faces, tessellated at `tolerance` (metres) by the modeller, each face's
// points moved by matrices[matrixIndex[i]] (modeller coordinates to the caller's CS and units):
// the marked faces to file 1, all faces to file 2, each file with its 80-byte header (80 blanks
// for a null header); a null file name writes nothing for that pair. Our modeller tessellates
// every face alone and streams the facets in face order; `reserved`, `reserved2` and `flag` do
// not change that. The progress callback, when given, is asked before each face with the
// fraction of faces done; 0 from it stops the call. 0, -1 for no faces or arrays that do not go
// together, -3 when a file cannot be created (nothing is left of it), -5 when a face cannot be
// tessellated (BiError holds the reason), -6 when the callback stopped it (the files are then
// removed).
using BiTessProgressProc = int (*)(double fraction);
int BiTessSolidToSTL2(const UBiEntity* faces, int32_t nFaces, const UBiEntity* marked,
                      int32_t nMarked, const int32_t* matrixIndex, double tolerance,
                      const trMatrix* matrices, bool reserved, const char* file1,
                      const char* header1, const char* file2, const char* header2,
                      BiTessProgressProc progress, int16_t reserved2, int32_t flag);
void BiSplineCurveTolerance(double tolerance);
// The modeller's face blend tolerance in metres, which blends of faces are made within; a value
// outside (0, 1) is refused with kBiErrBadArgument and leaves the tolerance as it was.
double GetBiFaceBlendTol();
void SetBiFaceBlendTol(double tolerance);
void BiSplineSurfTolerance(double tolerance);
void BiSplineDestroy(SBiSplineControl* spline);
// Neutral export and import: one implementation, also reachable under the Omnigeom names some
// callers use. The segmentation of a neutral B-curve is pathdata/curves/neutral_bcurve.h's.
//
// Export: a new neutral body of the body, which the caller deletes: its solid regions become
// manifolds of the first list, its sheet regions CUiSheets of the second, each with one shell;
// seam and degenerated edges are left out. Option: the modeller's, 100 (SAT export) or 101
// (IGES export of solid faces: each loop also gets its coedges' parameter curves, see
// CUiParamNode, and each face its wires whole in the parameter plane, seams included, see
// CUiFace::param_loops); any other is refused. None (and BiError) when it fails.
std::unique_ptr<CUiBody> BiUniversalExport(CBiId body, int option = 100);
// Import: new bodies (one per manifold) from a neutral body that stays the caller's. Every
// count, degree, knot structure and coordinate is checked before the modeller sees any of it.
// Throws XBiErrorTopo when the body's topology is broken or the modeller rejects it, CUtX for
// any other failure (malformed numbers, no modeller); BiError holds the number, and no body is
// left behind.
CBiIds BiUniversalImport(const CUiBody* neutral);
// The box (metres) of the bodies about to be imported, kept as a hint for the imports that follow
// until another box replaces it; BiUniversalGetImportBox gives it (false while none was handed).
void BiUniversalImportBox(const CBiBBox& box);
bool BiUniversalGetImportBox(CBiBBox* box);
int BiUniversalGetMendBody();
void BiUniversalSetMendBody(int mend);
std::unique_ptr<CUiBody> BiOmnigeomExport(CBiId body, int option = 100);
CBiIds BiOmnigeomImport(const CUiBody* neutral);
// One attempt of a neutral import. On the first attempt (firstAttempt not 0) a refusal is not
// told to the error hook, since the caller retries a rejected topology; the last attempt
// reports as BiUniversalImport does. *imported is true when the attempt made bodies, false when
// it threw (it throws as BiUniversalImport does).
CBiIds BiOmnigeomImport(const CUiBody* neutral, bool* imported, int firstAttempt);

// ---- STEP files --------------------------------------------------------------------------
// The bodies of a STEP file, read by the modeller itself, in metres; names (when given) gets a
// name per body, empty when the file gives none. None, with BiError, when it cannot be read.
CBiIds BiStepImport(const char* path, std::vector<std::string>* names);

// ---- Sheets, stitching, merge and simplify -------------------------------------------------

// Each face selected in the body becomes a sheet body of its own, in the body's face order;
// a sheet keeps its face's id and the ids of its edges and vertices. The option is the
// modeller's: ours has one way, every option gives it. None (and BiError) when no face is
// selected or the modeller fails; no sheet is then left behind.
CBiIds BiBodyFacesToSheets(CBiId body, int option);
// Knits the sheets (and solids, which pass through as they are) at the gap (metres): edges that
// meet within the gap are sewn into one, and a closed shell becomes a solid. Our two options:
// first non-zero, free edges may be split where a longer edge meets several shorter ones;
// second non-zero, an edge may join more than two faces. The results are new bodies (the
// inputs stay); the flag is the caller's (1 always). Returns their count, 0 (and BiError) on
// failure.
int BiSheetKnit(int flag, const CBiIds& sheets, CBiIds* results, int option1, int option2,
                double gap);
// The body without redundant topology: faces that share one surface and edges that share one
// curve are joined (OpenCASCADE's ShapeUpgrade_UnifySameDomain). A new body; none on failure.
CBiId BiBodyMerge(CBiId body);
// Faces on B-spline and other free-form surfaces that fit a plane, cylinder, cone, sphere or
// torus within the spline surface tolerance (BiSplineSurfTolerance) are put on that surface.
// A new body, also when nothing changed; none on failure.
CBiId BiBodySimplify(CBiId body);

// ---- Body interface for display -------------------------------------------------------------
// What the OpenGL renderer reads of a body: face tessellations as point and facet tables, and
// the events that tell it when a body's cached drawing is stale.

// A tessellation: a list of nodes, each with a kind and its data. Kind 6 is a point table,
// kind 8 a facet table; the display draws no other kind.
enum { kBiTesselPoints = 6, kBiTesselFacets = 8 };
struct SBiTesselPoints {
  int32_t count = 0;
  double* positions = nullptr;  // 3 a point
  double* normals = nullptr;    // 3 a point
  int32_t* indexMap = nullptr;  // the output vertex of each table point
};
struct SBiTesselFacets {
  int32_t count = 0;
  int32_t* indices = nullptr;  // 3 point indices a facet, turning outward
  int32_t* groups = nullptr;   // the face (its tag) of each facet
};
struct SBiTesselNode {
  int32_t kind = 0;
  void* data = nullptr;
  SBiTesselNode* next = nullptr;
};
// Out of memory in the modeller (BiTesselateFace raises it): the display then draws nothing
// for the face, a machining run ends with its out-of-memory status.
struct XBiMemory {};
// 0 on success, with the result in `out` (freed with BiFreeTessel). `face` is a face, or a
// region for all its faces in walk order. The options are the modeller's (the display asks
// 514, then 512); the facets are the body's at its facet tolerance when `tolerance` is not
// above 0, else made at `tolerance` for this result alone (the body keeps its tolerance and
// its facets).
int BiTesselateFace(UBiEntity face, int reserved1, int options, int reserved2, double tolerance,
                    const CBiUnitVector& view, SBiTesselNode** out);
void BiFreeTessel(SBiTesselNode* tessel);
// Body events for the display's caches: 0 a body destroyed, 2 its facets remade or freed. The
// entity is the body's tag. Null: none. The callback may not change bodies.
using BiFacetBodyEventProc = void (*)(int event, UBiEntity* body);
void BiSetFacetBodyCallback(BiFacetBodyEventProc callback);

// ---- Solid tessellation for slicing ---------------------------------------------------------
// The faces of one body as one mesh, every shared edge seen from both of its facets. A list of
// typed nodes; positions in modeller units (metres). Freed with BiFreeTessel.
enum : int32_t {
  kBiTessPoints = 1,         // points
  kBiTessPointsNormals = 2,  // points with a normal each
  kBiTessVertices = 6,       // the vertex block
  kBiTessFacets = 8,         // the facet block
};
struct SBiTessPoints {  // types 1 and 2
  int32_t count = 0;
  double* positions = nullptr;  // 3 a point
  double* normals = nullptr;    // 3 a point; null for type 1
};
// Corner id 3 f + k is corner k of facet f. A corner's edge runs from the previous corner's
// vertex to its own, so a corner and its twin name one edge in opposite directions.
struct SBiTessVertices {  // type 6
  int32_t count = 0;
  double* positions = nullptr;   // 3 a vertex
  double* normals = nullptr;     // 3 a vertex
  int32_t cornerCount = 0;       // 3 x the facet count
  int32_t* cornerVertex = nullptr;  // the vertex at each corner
  int32_t* cornerOther = nullptr;   // the vertex at the other end of the corner's edge
  int32_t* cornerTwin = nullptr;    // the twin corner; negative on a boundary
};
struct SBiTessEdgeTable {  // the corners whose edges lie on model edges (both sides of each)
  int32_t count = 0;
  int32_t* corners = nullptr;
  int32_t* keys = nullptr;  // the model edge's tag: equal keys, one model edge
};
struct SBiTessFacets {  // type 8
  int32_t count = 0;
  int32_t* corners = nullptr;  // 3 a facet: the vertex ids of its corners 3 f, 3 f + 1, 3 f + 2
  int32_t* faces = nullptr;    // the model face (its tag) of each facet
  SBiTessEdgeTable edges;
};
struct SBiTessNode {
  int32_t type = 0;
  SBiTessPoints* points = nullptr;      // types 1, 2
  SBiTessVertices* vertices = nullptr;  // type 6
  SBiTessFacets* facets = nullptr;      // type 8
  SBiTessNode* next = nullptr;
};
// Tessellates the listed faces (tags) of one body, face i within tolerances[i] (metres) and no
// coarser than baseTolerance. `topology` is a region (or face) of the body, `body` its tag;
// mode (the flag words 371, 499), offset (the cutter's reach, metres) and view (the direction
// the cutter looks along) are the modeller's hints. 0 with *out set; otherwise the error number
// (also in BiError) and *out null.
int VOZ_BiTesselateSolid(UBiEntity topology, UBiEntity body, int mode, double offset,
                         double baseTolerance, const CBiUnitVector& view, const UBiEntity* faces,
                         const double* tolerances, int count, SBiTessNode** out);
void BiFreeTessel(SBiTessNode* list);
// The signed radius of curvature of a face (metres; negative where the face is concave, 0 for
// a flat face); 0 with BiError when the modeller cannot tell.
double BiRadiusOfCurvature(UBiEntity face, UBiEntity body);
