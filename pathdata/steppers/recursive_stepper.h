#pragma once
// Steppers that halve their steps: the parameter interval of a step is halved until the step
// passes every active limit. Some limits are measured through the machine: the machine moves its
// axes linearly between two step points, and that motion, mapped back into the element's
// coordinates, must stay within tolerance of the element.
//
// RecursiveFeatStepper is the base; ABCFeatStepper steps line and rapid moves with A, B, C angles,
// WrapFeatStepper moves wrapped around a rotary axis, SpiralFeatStepper spirals (three-axis).
#include <cstdint>
#include <memory>
#include <vector>

#include "pathdata/steppers/feat_stepper.h"
#include "pathdata/elements/geom_spiral.h"

class RecursiveFeatStepper : public virtual FeatStepper {
 public:
  void reset() override;
  bool at_end() const override { return start.value == 1.0; }
  RecursiveFeatStepper* next() override;
  ProgAxisPos start_point() override;
  ProgAxisPos end_point() override;

  // Own table.
  virtual bool needs_split();
  virtual void eval_frame(Pos& p) = 0;
  virtual void split();
  virtual void advance();
  virtual TPt3d to_element(const ProgAxisPos& p);

  int32_t depth_limit() const { return max_depth; }
  size_t pending_count() const { return pending.size(); }
  // The limits as held: tol², tol2², max_step², max_rot, max_angle, max_frac.
  const double* held_limits() const { return limits; }
  bool has_tree() const { return tree != nullptr; }

 protected:
  RecursiveFeatStepper(const Params& p, const SegParams& s);
  RecursiveFeatStepper(const RecursiveFeatStepper&) = default;

  void refine();
  // The raw cached machine points (tool offset kept), computed where not valid.
  const ProgAxisPos& cached_start();
  const ProgAxisPos& cached_end();
  ProgAxisPos handed_out(const ProgAxisPos& p);

  std::vector<Pos> pending;
  Pos mid;
  MachTree::NodePtr tree;
  InterpNodes nodes;
  int16_t cs = 0;
  int32_t max_depth = 10;
  double limits[6] = {0, 0, 0, 0, 0, 0};
  size_t max_pending_seen = 0;
};

// Fraction limit from rotary-angle differences: for each component above x, x / |component|.
double AxisStepFraction(const TPt3d& d, double x);

class ABCFeatStepper : public RecursiveFeatStepper {
 public:
  struct Context {
    Params params;
    CFeature feat;  // type 18 or 19
  };
  ABCFeatStepper(const Context& c, const SegParams& s);
  ABCFeatStepper(const ABCFeatStepper&) = default;

  ABCFeatStepper* next() override {
    RecursiveFeatStepper::next();
    return this;
  }
  ABCFeatStepper* clone() const override { return new ABCFeatStepper(*this); }
  ProgAxisPos eval(const Pos& p) override;
  void eval_frame(Pos& p) override;

 private:
  void init(const CFeature& e);

  ProgAxisPos from;
  ProgAxisPos to;
};

class WrapFeatStepper : public RecursiveFeatStepper {
 public:
  struct Context {
    Params params;
    CFeature feat;
    int16_t wrap_cs = 0;  // the CS in which the element is flat
    double radius = 0;
  };
  WrapFeatStepper(const Context& c, const SegParams& s);
  WrapFeatStepper(const WrapFeatStepper&) = default;

  WrapFeatStepper* next() override {
    RecursiveFeatStepper::next();
    return this;
  }
  WrapFeatStepper* clone() const override { return new WrapFeatStepper(*this); }
  ProgAxisPos eval(const Pos& p) override;
  void eval_frame(Pos& p) override;

  // The element point at t in wrap_cs; the signed wrap angle (base included) at t.
  TPt3d wrap_point_at(double t) const;
  double wrap_angle_at(double t) const;
  double base() const { return base_angle; }

 private:
  Context context;
  std::shared_ptr<const Geom::GeomBase> geom;  // the element's curve, when it has one
  double base_angle = 0;
  TPt3d axis_dir;
};

class SpiralFeatStepper : public RecursiveFeatStepper, public C3AxisFeatStepper {
 public:
  SpiralFeatStepper(const Geom::Spiral& spiral, const SegParams& s, const C3AxisFeatStepper::Params& p = {});
  SpiralFeatStepper(const SpiralFeatStepper&) = default;

  void reset() override { RecursiveFeatStepper::reset(); }
  bool at_end() const override { return RecursiveFeatStepper::at_end(); }
  SpiralFeatStepper* next() override {
    RecursiveFeatStepper::next();
    return this;
  }
  SpiralFeatStepper* clone() const override { return new SpiralFeatStepper(*this); }
  ProgAxisPos start_point() override { return RecursiveFeatStepper::start_point(); }
  ProgAxisPos end_point() override { return RecursiveFeatStepper::end_point(); }
  ProgAxisPos eval(const Pos& p) override { return C3AxisFeatStepper::eval(p); }
  void eval_frame(Pos& p) override;
  // The machine point back through the inverse of the element-to-machine matrix.
  TPt3d to_element(const ProgAxisPos& p) override;

 private:
  static SegParams Adjusted(const Geom::Spiral& spiral, SegParams s);

  Geom::Spiral spiral;
  trMatrix base_frame;
};

// Element types a wrapped stepper accepts: 0, 1, 2, 3, 5, 12, 16, 17, 34, 37, 44.
bool IsWrappableFeature(const CFeature& f);
double WrapSweep(const WrapFeatStepper::Context& c);
double WrapStepFraction(const WrapFeatStepper::Context& c);
double WrapAngleOfPoint(const TPt3d& p, double radius, int16_t from, int16_t to);
// The wrapped stepper of the display, cut-part rendering and picking.
std::shared_ptr<FeatStepper> MakeWrapStepper(CFeature e, int16_t wrap_cs, double radius,
                                             const FeatStepper::Params& params);
