#pragma once
// What a modeller implementation provides to the body interface. The interface itself keeps
// ids, tags, attribute maps, errors, hooks and the database container; an implementation
// (the OpenCASCADE module, the test kit) keeps shapes and answers geometry, and for every
// operation tells which entities of the result come from which entities of its inputs.
//
// The module is loaded with dlopen and hands out a Kernel from its one factory entry
// BiKernelCreate; nothing crosses the boundary but these classes and plain data, so the module
// needs no symbol of the program.
#include <cstdint>
#include <memory>
#include <vector>

#include "solids/bi/body_interface.h"

namespace bi {

// Entity kinds, numbered as CBiEntity::geometry_type.
enum Kind : int { kEdge = 1, kFace = 2, kVertex = 3 };

// A body's topology in the kernel's own stable order: the same shape (also after the kernel
// wrote and read it back) gives the same order, so the attribute map is stored by index.
struct Topology {
  int type = 0;                 // CBiBody::type: 3 wire, 5 sheet, 9/10 solid
  std::vector<int> regionType;  // per region: 1 solid, 2 sheet, 3 wire
  std::vector<int> faceRegion, edgeRegion, vertexRegion;
  std::vector<std::vector<int>> faceEdges;          // per face: its edges
  std::vector<std::vector<uint8_t>> faceEdgeSense;  // 1 when the edge runs the face's way
  std::vector<int> faceLoops;
  std::vector<std::vector<int>> edgeFaces;
  std::vector<std::vector<int>> edgeVertices;
  std::vector<std::vector<int>> vertexEdges;
  size_t count(int kind) const {
    return kind == kFace ? faceRegion.size() : kind == kEdge ? edgeRegion.size() : vertexRegion.size();
  }
};

// Where an entity of a result comes from: input body 0 or 1 (target, tool), kind and index.
struct Source {
  int input = 0;
  int kind = kFace;
  int index = 0;
};

// Per result entity (by kind, then index) the input entities it derives from. An entity with
// no source is generated (a blend face, an edge of an intersection).
struct History {
  std::vector<std::vector<Source>> from[4];  // indexed by Kind
  static History Identity(const Topology& t);
};

struct MassProps {
  double area = 0, volume = 0, areaBound = 0, volumeBound = 0;
};

struct Strip {
  std::vector<SBiFacetPoint> points, normals;
};

class Shape {
 public:
  virtual ~Shape() = default;
  virtual const Topology& topology() const = 0;
  virtual bool isFacet() const { return false; }
  virtual CBiBBox box(int kind, int index, bool precise, const CBiTransform* t) const = 0;
  virtual CBiBBox bodyBox(bool precise, const CBiTransform* t) const = 0;
  virtual CBiPoint vertexPoint(int index) const = 0;
  virtual bool faceStrips(int face, double tolerance, std::vector<Strip>& out) const = 0;
  virtual bool edgePoints(int edge, double tolerance, std::vector<CBiPoint>& out) const = 0;
  virtual bool massProps(double accuracy, MassProps& out) const = 0;
  virtual bool faceEval(int face, double u, double v, CBiPoint& p) const = 0;
  virtual bool faceParam(int face, const CBiPoint& p, double& u, double& v) const = 0;
  virtual bool faceNormal(int face, double u, double v, CBiUnitVector& n) const = 0;
  virtual bool faceBounds(int face, double b[4]) const = 0;
  virtual bool edgeEval(int edge, double t, CBiPoint& p) const = 0;
  virtual bool edgeParam(int edge, const CBiPoint& p, double& t) const = 0;
  virtual bool edgeBounds(int edge, double b[2]) const = 0;
  // The kernel's own validity check; true when the shape is valid.
  virtual bool check() const = 0;
  virtual bool write(std::vector<uint8_t>& out) const = 0;
};

// What the interface offers the kernel during long work.
struct Host {
  void (*spin)() = nullptr;       // null when progress is silenced
  int (*interrupt)() = nullptr;  // non-zero: stop
};

// Failures: a call returns null / false and leaves its number in lastError().
class Kernel {
 public:
  virtual ~Kernel() = default;
  virtual const char* name() const = 0;
  int lastError() const { return error_; }
  void setError(int n) { error_ = n; }
  void setHost(const Host& h) { host_ = h; }

  virtual std::unique_ptr<Shape> block(const CBiPoint& lo, const CBiPoint& hi) = 0;
  virtual std::unique_ptr<Shape> sphere(const CBiPoint& centre, double radius) = 0;
  virtual std::unique_ptr<Shape> copy(const Shape& s) = 0;
  // Keeps the topology order: the history is the identity.
  virtual std::unique_ptr<Shape> transform(const Shape& s, const CBiTransform& t, bool affine) = 0;
  virtual std::unique_ptr<Shape> read(const uint8_t* data, size_t len) = 0;
  // Modelling with history; the test kit answers kBiErrNotAvailable.
  virtual std::unique_ptr<Shape> boolean(const Shape& target, const Shape& tool, int code,
                                         History& h) = 0;
  virtual std::unique_ptr<Shape> blend(const Shape& s, const std::vector<int>& edges,
                                       double size, bool chamfer, History& h) = 0;

 protected:
  int error_ = 0;
  Host host_;
};

// Installs an implementation directly (tests, and BiLoadLibrary after dlopen); the interface
// owns it. Null removes it. The database is closed first.
void InstallKernel(std::unique_ptr<Kernel> k);
Kernel* CurrentKernel();

}  // namespace bi

// The one factory entry of the modeller module.
extern "C" {
using BiKernelCreateProc = bi::Kernel* (*)();
}
