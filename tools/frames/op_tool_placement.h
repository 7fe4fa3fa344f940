#pragma once
// An operation's tool placed where it really stands in its work piece: the operation's machine
// rotation state extended with the work-piece-to-cutting-plane matrix, the chain of frame
// matrices through the rotary axes, two flip flags and the box the placed tool shape covers.
// Each slot is built on first use and kept for the life of the object; a caller that changes
// the rotary angles makes a new placement.
#include <array>
#include <memory>

#include "pathdata/steppers/mach_tree.h"
#include "platform/vecmat.h"

class CPath;

// The turn of the state's tool about its turret group's rotary axis line by the difference
// between the axis value and the axis record's reference angle; the identity without a valid
// record or within 2.6e-7 radians.
trMatrix& GetMachRotRotaryAxisMatrix(const MachRot& state, trMatrix& out);

// The angle (degrees) about Z that turns a utility lathe tool from its orientation code: codes
// 0 and 1 give -90, 4 and 7 give 180, 5 and 6 give 0, any other code (or no lathe tool) 90.
double UtilityLatheToolTurn(int32_t tool);

class OpToolPlacement {
 public:
  explicit OpToolPlacement(const MachRot& state);
  OpToolPlacement(const OpToolPlacement&) = delete;
  OpToolPlacement& operator=(const OpToolPlacement&) = delete;

  // W times frame matrix 1 of the state with its first and third rotary angles at 0.
  const trMatrix& GetA();
  // A times frame matrix 0 of the state, and its inverse (built together).
  const trMatrix& GetB();
  const trMatrix& GetBInverse();
  // B times frame matrix 3 of the state, and its inverse (built together).
  const trMatrix& GetC();
  const trMatrix& GetCInverse();
  // Work piece to the tool's cutting plane.
  const trMatrix& GetW();
  // A's Z column has a negative X (X flip) or a negative Z (Z flip) component.
  bool GetXFlip();
  bool GetZFlip();

  // A without its translation, turned half about Z when the X flip is set, in the turning CS.
  trMatrix& GetMillToolMatrix(trMatrix& out);
  // The rotary-axis turn conjugated by W and put in the turning CS, without translation (the
  // identity when the turn is).
  trMatrix& GetLatheToolMatrix(trMatrix& out);
  // The tool's shape placed at the state's angles; false (path closed) without a shape.
  bool GetPlacedToolPath(CPath& path);
  // Largest X, Y, Z, then smallest X, Y, Z of the placed shape's XY box; six zeros without a
  // tool or without a shape that moves.
  const std::array<double, 6>& GetToolBox();

  const MachRot& state() const { return state_; }

 private:
  void BuildB();
  void BuildC();
  void BuildFlips();

  MachRot state_;
  std::unique_ptr<uint8_t> xflip_;
  std::unique_ptr<uint8_t> zflip_;
  std::unique_ptr<trMatrix> a_;
  std::unique_ptr<trMatrix> b_;
  std::unique_ptr<trMatrix> binv_;
  std::unique_ptr<trMatrix> c_;
  std::unique_ptr<trMatrix> cinv_;
  std::unique_ptr<trMatrix> w_;
  std::unique_ptr<std::array<double, 6>> box_;
};

// The plug-in form: the box of tool n placed for work piece wp, turret group tg at the
// part-side rotary angles (a, b, c) of the machine; false and six zeros for a number without a
// tool.
bool qv_GetLatheOpToolBBox(int32_t tool, int32_t wp, int32_t tg, const double angles[3],
                           double box[6]);
