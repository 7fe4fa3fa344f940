#pragma once
// The yes/no tests with which the region loop walk decides, transition by transition, whether it
// may step from the region it walks into a neighbouring region.
#include <cstdint>

class trPockShapes;
struct trShape;
struct trTransition;

// The three flags of a walk frame, in the frame's order.
struct WalkFlags {
  bool emitting = false;  // the frame is writing its ring
  bool parent = false;    // no parent transition, or the return to the parent already taken
  bool child = false;     // no child transition, or the child transition already used
};

// Some child of region i, directly or further down, starts with a feature that may be cut.
bool HasCuttableChild(int32_t i, trPockShapes& set);

class CShapeChecker {
 public:
  CShapeChecker(int32_t shape, trPockShapes& set, const WalkFlags& flags) : shape_(shape), set_(set), flags_(flags) {}
  virtual ~CShapeChecker() = default;
  virtual bool check(const trTransition& t) = 0;

 protected:
  // t is the walked region's chosen parent transition.
  bool is_chosen_parent(const trTransition& t);
  int32_t shape_;
  trPockShapes& set_;
  const WalkFlags& flags_;
};

// Asked on the parent transitions of the walked region.
class CNonStockParentChecker : public CShapeChecker {
 public:
  using CShapeChecker::CShapeChecker;
  bool check(const trTransition& t) override;
};

// Asked on the child transitions of the walked region.
class CChildChecker : public CShapeChecker {
 public:
  using CShapeChecker::CShapeChecker;
  bool check(const trTransition& t) override;
};

// Asked on the parent transitions after the two others: the reversed stock parents.
class CStockParentChecker : public CShapeChecker {
 public:
  using CShapeChecker::CShapeChecker;
  bool check(const trTransition& t) override;
};
