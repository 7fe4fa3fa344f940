#pragma once
// Feature steppers: walk one toolpath element in steps. A step runs from a start position to an
// end position; a position is a parameter value with a frame whose origin (column 3) is the tool
// position and whose third axis (column 2) is the tool axis, in the element's coordinates. For
// any position a stepper also gives the machine point (ProgAxisPos).
//
// Use: obtain a stepper (the first step is current), then while !at_end() use the step and call
// next(); reset() starts again. Steppers are held by std::shared_ptr<FeatStepper>; an empty
// pointer means that no stepper could be made for the element.
//
// This header holds the common interface and state, the three-axis base and the three-axis
// element steppers (line, circle, 3-D arc, spline); recursive_stepper.h holds the steppers that
// halve their steps (rotary moves, wrapped moves, spirals).
#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/elements/geom_arc.h"
#include "pathdata/elements/geom_spline.h"
#include "pathdata/steppers/mach_tree.h"
#include "platform/vecmat.h"

class BasicStepper {
 public:
  virtual void reset() = 0;
  virtual bool at_end() const = 0;
  virtual BasicStepper* next() = 0;
  virtual BasicStepper* clone() const = 0;  // the caller owns the copy
  virtual ~BasicStepper() = default;
  virtual double start_value() const = 0;
  virtual double end_value() const = 0;
  virtual TPt3d start_pos() const = 0;
  virtual TPt3d end_pos() const = 0;
  virtual TPt3d start_axis() const = 0;
  virtual TPt3d end_axis() const = 0;
  virtual const trMatrix* start_frame() const = 0;
  virtual const trMatrix* end_frame() const = 0;

 protected:
  BasicStepper() = default;
  BasicStepper(const BasicStepper&) = default;
  BasicStepper& operator=(const BasicStepper&) = default;
};

// Origin and third axis of a frame.
inline TPt3d FrameOrigin(const trMatrix& m) { return {m.m[0][3], m.m[1][3], m.m[2][3]}; }
inline TPt3d FrameZ(const trMatrix& m) { return {m.m[0][2], m.m[1][2], m.m[2][2]}; }
// Writes a new origin and marks the frame as carrying a translation (bit 0).
inline void SetFrameOrigin(trMatrix& m, const TPt3d& p) {
  m.m[0][3] = p.x;
  m.m[1][3] = p.y;
  m.m[2][3] = p.z;
  m.cls = int16_t(m.cls | kMatTranslate);
}

class FeatStepper : public BasicStepper {
 public:
  struct Pos {
    double value = 0;
    trMatrix frame;
  };
  struct MachPos {
    bool valid = false;
    ProgAxisPos pos;
  };
  // Machine context: operation, element CS (0: the operation's first CS), named axis values to
  // apply (null: the program iterator's saved state) and the interpolation-set identifiers.
  struct Params {
    OpInstID op;
    int16_t cs = 0;
    const MachTree::NamedAxisVals* machine = nullptr;
    InterpSetInfo interp;
  };
  // Step limits; a value of 0 or less switches a limit off.
  struct SegParams {
    double tol = 0;        // chordal tolerance
    double tol2 = 0;       // second chordal tolerance (machine chord for the recursive steppers)
    double max_step = 0;   // longest tool move
    double max_rot = 0;    // degrees of any rotary axis per step
    double max_angle = 0;  // degrees of tool-axis turn per step
    double max_frac = 0;   // largest step in parameter (0..1)
  };

  void reset() override { start_mach.valid = end_mach.valid = false; }
  FeatStepper* next() override = 0;
  FeatStepper* clone() const override = 0;
  double start_value() const override { return start.value; }
  double end_value() const override { return end.value; }
  TPt3d start_pos() const override { return FrameOrigin(start.frame); }
  TPt3d end_pos() const override { return FrameOrigin(end.frame); }
  TPt3d start_axis() const override { return FrameZ(start.frame); }
  TPt3d end_axis() const override { return FrameZ(end.frame); }
  const trMatrix* start_frame() const override { return &start.frame; }
  const trMatrix* end_frame() const override { return &end.frame; }

  // Machine points of the current step, computed on first request and cached.
  virtual ProgAxisPos start_point();
  virtual ProgAxisPos end_point();
  virtual ProgAxisPos eval(const Pos& p) = 0;

  bool is_three_axis() const { return three_axis; }
  // Number of eval calls made so far (machine points computed, not taken from a cache).
  int64_t eval_count() const { return evals_; }

  // The smaller positive of tol and tol2; 0 when neither is positive.
  static double EffectiveTol(const SegParams& s);

 protected:
  FeatStepper() = default;
  FeatStepper(const FeatStepper&) = default;
  FeatStepper& operator=(const FeatStepper&) = default;

  // Moves the end position and its cached machine point to the start.
  void shift_end_to_start();
  ProgAxisPos counted_eval(const Pos& p) {
    ++evals_;
    return eval(p);
  }

  Pos start;
  Pos end;
  MachPos start_mach;
  MachPos end_mach;
  bool three_axis = false;
  int64_t evals_ = 0;
};

// Three-axis machine transform: a constant element-to-machine matrix and constant angles.
class C3AxisFeatStepper : public virtual FeatStepper {
 public:
  struct Params {
    FeatStepper::Params base;
    int16_t base_cs = 0;  // 0: the operation's own CS
  };

  ProgAxisPos eval(const Pos& p) override;
  const trMatrix& machine_matrix() const { return to_machine; }
  TPt3d machine_angles() const { return angles; }

 protected:
  explicit C3AxisFeatStepper(const Params& p);
  C3AxisFeatStepper(const C3AxisFeatStepper&) = default;

  TPt3d angles;
  trMatrix to_machine;
};

// Parameter step of the line, circle and 3-D arc steppers: max_frac, then (arcs) the chord count
// for the effective tolerance, then max_step over the length; never below 1/32,000.
double StepFraction(const FeatStepper::SegParams& s, double length, const Geom::Arc* arc);

class LineFeatStepper : public C3AxisFeatStepper {
 public:
  LineFeatStepper(const trLineGeo& line, const SegParams& s, const C3AxisFeatStepper::Params& p = {});
  LineFeatStepper(const LineFeatStepper&) = default;

  void reset() override;
  bool at_end() const override { return start.value > 0.9999999; }
  LineFeatStepper* next() override;
  LineFeatStepper* clone() const override { return new LineFeatStepper(*this); }
  double frac() const { return frac_; }

 private:
  TPt3d start_pt, end_pt;
  double frac_ = 1;
  TPt3d delta;
};

class CircleFeatStepper : public C3AxisFeatStepper {
 public:
  CircleFeatStepper(const trCircleGeo& circle, const SegParams& s, const C3AxisFeatStepper::Params& p = {});
  CircleFeatStepper(const Geom::Arc2D& arc, const SegParams& s, const C3AxisFeatStepper::Params& p = {});
  CircleFeatStepper(const CircleFeatStepper&) = default;

  void reset() override;
  bool at_end() const override { return start.value > 0.9999999; }
  CircleFeatStepper* next() override;
  CircleFeatStepper* clone() const override { return new CircleFeatStepper(*this); }
  double frac() const { return frac_; }

 private:
  void init(const SegParams& s);
  void rotate_step();
  TPt3d centre_at_start() const;

  Geom::Arc2D arc;
  TPt3d radial;
  double frac_ = 1;
  double step_sin = 0, step_cos = 1, step_rise = 0;
};

class Arc3DFeatStepper : public C3AxisFeatStepper {
 public:
  Arc3DFeatStepper(const Geom::Arc& arc, const TPt3d* end, const SegParams& s,
                   const C3AxisFeatStepper::Params& p = {});
  Arc3DFeatStepper(const Geom::Arc& arc, const SegParams& s, const C3AxisFeatStepper::Params& p = {})
      : Arc3DFeatStepper(arc, nullptr, s, p) {}
  Arc3DFeatStepper(const Arc3DFeatStepper&) = default;

  void reset() override;
  bool at_end() const override { return start.value > 0.9999999; }
  Arc3DFeatStepper* next() override;
  Arc3DFeatStepper* clone() const override { return new Arc3DFeatStepper(*this); }
  double frac() const { return frac_; }

 private:
  TPt3d start_pt, end_pt;
  double frac_ = 1;
  trMatrix step_matrix;
};

class SplineFeatStepper : public C3AxisFeatStepper {
 public:
  struct Sample {
    double t = 0;
    TPt3d pt;
  };
  SplineFeatStepper(const Geom::Spline& spline, const SegParams& s, const C3AxisFeatStepper::Params& p = {});
  SplineFeatStepper(const SplineFeatStepper&) = default;

  void reset() override;
  bool at_end() const override { return index >= int32_t(samples.size()); }
  SplineFeatStepper* next() override;
  SplineFeatStepper* clone() const override { return new SplineFeatStepper(*this); }
  const std::vector<Sample>& sample_list() const { return samples; }

 private:
  int32_t index = 1;
  std::vector<Sample> samples;
};

// Points of an evaluable spline whose chords stay within tol of the curve: parameters rising
// from 0 to 1, the ends exact. A spline that is not evaluable gives its first and last control
// points only.
std::vector<SplineFeatStepper::Sample> SplineSamplesWithinTol(const Geom::Spline& s, double tol);

// An element of the program iterator: the element, its operation instance, its two coordinate
// systems (element, base) and the marks for polar interpolation and wrapping.
struct PIFeature {
  CFeature feat;
  OpInstID op;
  int16_t cs[2] = {0, 0};
  bool polar = false;
  // In polar interpolation: the tool on the negative side of the axis before and after the
  // point where the element passes through it.
  uint8_t flip_before = 0;
  uint8_t flip_after = 0;
  bool wrapped = false;
  int16_t wrap_cs = 0;
  double wrap_radius = 0;
};

// The stepper for an element without machine context.
std::shared_ptr<FeatStepper> MakeFeatStepper(const CFeature& f, const FeatStepper::SegParams& s);
// The same with a three-axis machine context (the fall-through of MakeMachFeatStepper).
std::shared_ptr<FeatStepper> Make3AxisFeatStepper(const CFeature& f, const FeatStepper::SegParams& s,
                                                  const C3AxisFeatStepper::Params& p);
// The stepper for an element of the program iterator, with machine context.
std::shared_ptr<FeatStepper> MakeMachFeatStepper(const PIFeature& f, const FeatStepper::SegParams& s,
                                                 const MachTree::NamedAxisVals* vals,
                                                 const InterpSetInfo* interp, const trRotHint& hint);

// A row of an arc segment table: a radius limit (view units) and segments per full turn.
#pragma pack(push, 1)
struct ArcSegRow {
  double radius_limit;
  int32_t segments;
};
#pragma pack(pop)
static_assert(sizeof(ArcSegRow) == 12);

// Segment count of an arc for drawing by the table (null: the default table of 11 rows).
int ArcDrawSegments(const Geom::Arc& arc, const ArcSegRow* table, int rows);
std::shared_ptr<FeatStepper> MakeArcStepper(const trCircleGeo& circle, const ArcSegRow* table, int rows);
std::shared_ptr<FeatStepper> MakeArc3DStepper(const Geom::Arc& arc, const TPt3d& end, const ArcSegRow* table,
                                              int rows);
std::shared_ptr<FeatStepper> MakeArc3DStepper(const Geom::Arc& arc, const ArcSegRow* table, int rows);
