#pragma once
// Steppers for moves whose tool orientation changes along the element, on a multi-axis machine.
//
// IJKFeatStepper steps elements with tool-axis vectors (LINE, RAPID, ARC, SPLINE and SPIRAL
// XYZIJK): at every step point the rotary axes are solved so that the tool lies along the
// element's tool axis there. The solutions are kept continuous by a table of angles solved at
// sample parameters along the whole element once, at construction: a point's solution starts
// from the table's angles at its parameter, so it lands on the branch the machine follows.
//
// PolarFeatStepper steps an element in polar interpolation: the work turns about a rotary axis
// while the tool moves in a plane through that axis, so the rotary angle at a point is its polar
// angle about the axis (polar_angles.h), kept continuous by a table of sampled angles.
//
// Both keep the machine points of the step ends they split off (RotFeatStepper), since solving
// angles is the costly part of a step.
#include <cstdint>
#include <memory>
#include <vector>

#include "pathdata/steppers/recursive_stepper.h"

class RotFeatStepper : public RecursiveFeatStepper {
 public:
  void reset() override;
  void split() override;
  void advance() override;

 protected:
  RotFeatStepper(const Params& p, const SegParams& s) : RecursiveFeatStepper(p, s) {}
  RotFeatStepper(const RotFeatStepper&) = default;

  // Machine points of the pending ends, parallel to pending (last = last pending end).
  std::vector<MachPos> split_ends;
};

// Rotary angles solved at a parameter of an element.
struct IJKAngleEntry {
  double t = 0;
  TPt3d angles;
};
using IJKAngleTable = std::vector<IJKAngleEntry>;

// The table's angles at t: the first entry's below the first sample, the last entry's beyond
// the last, linear between two samples; (0, 0, 0) for an empty table. The table is sorted by t.
TPt3d IJKTableValue(const IJKAngleTable& table, double t);

class IJKFeatStepper : public RotFeatStepper {
 public:
  struct Context {
    Params params;
    const CFeature* feat = nullptr;  // read during construction only
    trRotHint hint;
  };
  IJKFeatStepper(const Context& c, const SegParams& s);
  IJKFeatStepper(const IJKFeatStepper&) = default;

  IJKFeatStepper* next() override {
    RecursiveFeatStepper::next();
    return this;
  }
  IJKFeatStepper* clone() const override { return new IJKFeatStepper(*this); }
  void eval_frame(Pos& p) override;
  ProgAxisPos eval(const Pos& p) override;

  // Imposes the end angles of a straight tool-axis move whose tool axis lies along the first
  // rotary axis at both ends (the angle about that axis is free there). False, nothing changed,
  // unless the element is a LINE or RAPID XYZIJK, the stepper has a CS and a table, both tool
  // axes are along the axis, and a puts the tool along the end tool axis.
  bool set_end_angles(const TPt3d& a);

  const IJKAngleTable& angle_table() const { return table; }
  const std::shared_ptr<Geom::GeomBase>& curve() const { return geom; }
  const trRotHint& rot_hint() const { return hint; }

 private:
  void set_angles(const Pos& p);

  std::shared_ptr<Geom::GeomBase> geom;
  trRotHint hint;
  IJKAngleTable table;
};

class PolarFeatStepper : public RotFeatStepper {
 public:
  struct Context {
    Params params;
    CFeature feat;
    int16_t base_cs = 0;
    uint8_t flip_before = 0;  // the tool on the negative side of the axis before centre_param
    uint8_t flip_after = 0;   // and after it
  };
  struct AngleEntry {
    double t = 0;
    double angle = 0;
  };
  PolarFeatStepper(const Context& c, const SegParams& s);
  PolarFeatStepper(const PolarFeatStepper&) = default;

  PolarFeatStepper* next() override {
    RecursiveFeatStepper::next();
    return this;
  }
  PolarFeatStepper* clone() const override { return new PolarFeatStepper(*this); }
  void eval_frame(Pos& p) override;
  ProgAxisPos eval(const Pos& p) override;

  // The rotary angle at t (what eval sets on the first rotary axis).
  double angle_at(double t) const;
  double centre() const { return centre_param; }
  const std::vector<AngleEntry>& angle_table() const { return table; }
  const trMatrix& frame() const { return polar_frame; }

 private:
  double table_value(double t) const;

  Context context;
  trMatrix polar_frame;
  std::vector<AngleEntry> table;
  double centre_param = 100;
  trMatrix start_orient;
};

// Absolute sweep in degrees of an ARC or SPIRAL XYZIJK element; 0 for any other.
double IJKSweepAngle(const CFeature& e);
// The fraction along the turn from tool axis u to v at which the axis passes closest to the line
// of direction r; false when u and v are equal or r is normal to their plane.
bool IJKPoleCrossing(const TPt3d& u, const TPt3d& v, const TPt3d& r, double& fraction);
// The direction of the set's first rotary axis in cs ((0, 0, 1) when there is none); cs 0 is
// the part.
TPt3d GetRotAxisDir(const InterpNodes& nodes, int16_t cs);
// The sample parameters from a to b (in that order) at which angles are solved.
std::vector<double> IJKSampleParams(const CFeature& e, double a, double b, int16_t cs, const InterpNodes& nodes);
// Solves the set's rotary axes for the element's tool axis at each sample from a to b in turn,
// each from the angles the previous one left, appending {t, angles} to table.
void BuildIJKAngleTable(const CFeature& e, double a, double b, int16_t cs, const trRotHint& hint,
                        InterpNodes& nodes, IJKAngleTable& table);
// Moves the set's rotary axes along the element from a to b the way the machine follows it: the
// angles left are those for the tool axis at b reached from a.
void WalkIJKRotaryAxes(const CFeature& e, double a, double b, int16_t cs, const trRotHint& hint,
                       InterpNodes& nodes);
