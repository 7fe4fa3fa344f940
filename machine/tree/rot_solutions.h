#pragma once
// Rotary axis solutions: the angles of the (at most two) rotary axes of an interpolation set
// that turn the tool to a direction relative to the part, every geometric candidate, and the
// choice among them by the operation's hint, the axes' limits and the least travel.
#include <cstdint>
#include <vector>

#include "pathdata/steppers/mach_tree.h"

// Angle tolerance of rotary solutions, degrees (2.6e-7 read as radians).
inline constexpr double kRotAngleTol = 2.6e-7 * 180.0 / 3.14159265358979323846;

// True when a lies within [min - tol, max + tol]. Otherwise, with wrap allowed, a is moved by
// whole turns into that interval when it can be (true), else it is left alone (false).
bool FitAngleToRange(double min, double max, double tol, bool wrap, double& a);

// The signed angle (degrees) about u from a to b, both projected onto the plane normal to u;
// 0 when either projection is shorter than 1e-15.
double SignedAngleAbout(const TPt3d& u, const TPt3d& a, const TPt3d& b);

#pragma pack(push, 1)
// One candidate: limit status (0 within the axes' limits, 2 R1 outside, 3 R2 outside), whether
// its R1 angle aligns the tool X with a coordinate system's X, and the two angles.
struct MachSoln {
  int32_t limit_status = 0;
  uint8_t aligned = 0;
  double a1 = 0;
  double a2 = 0;
};
#pragma pack(pop)
static_assert(sizeof(MachSoln) == 21);

// Angles with a status: 0 no candidate (the current angles), 1 chosen, 2 nothing to solve.
struct RotSolution {
  double a1 = 0;
  double a2 = 0;
  int32_t status = 0;
};

// Solve modes.
inline constexpr int32_t kSolvePositioning = 0;
inline constexpr int32_t kSolveContinuous = 1;

// Every candidate for the target direction T (in the part-side node's frame).
std::vector<MachSoln> ListRotaryCandidates(InterpNodes& ctx, int32_t mode, const trRotHint& hint, const TPt3d& T,
                                           int16_t cs);
// The chosen candidate's index in S, or -1.
int ChooseRotaryCandidate(const std::vector<MachSoln>& S, InterpNodes& ctx, bool curPar, bool tgtPar, int32_t mode,
                          const trRotHint& hint);
bool ToolOnTurretSide(const MachSoln& cand, InterpNodes& ctx);
RotSolution SolveRotaryAngles(InterpNodes& ctx, int32_t mode, const trRotHint& hint, const TPt3d& T, int16_t cs);
// Solves and sets R1 and R2 to the result.
void ApplyRotarySolution(InterpNodes& ctx, int32_t mode, const trRotHint& hint, const TPt3d& T, int16_t cs);
// Turns the rotary axes so the tool lies along the coordinate system's Z axis.
void SolveForCS(int16_t cs, InterpNodes& ctx, const trRotHint& hint);
// The same, asking first the remembered angle pairs of the coordinate system (when the machine
// remembers angles and cs is a real, not a temporary machine, CS): the first pair that still
// gives the CS's Z direction is taken; otherwise a fresh solution, which is remembered.
void SolveForCSRemembered(int16_t cs, InterpNodes& ctx, const trRotHint& hint, InterpAngleMap& memory);
// Tilts a lathe tool about the set's second rotary axis so its Z lies along T (plus the tool's B
// angle and the axis's zero); nothing without a second rotary axis.
void SolveLatheToolRotation(InterpNodes& ctx, int32_t mode, const TPt3d& T);
// By the tool class of the context's tool: a mill tool is solved, a lathe tool tilted, anything
// else left alone.
void SolveToolRotation(InterpNodes& ctx, int32_t mode, const trRotHint& hint, const TPt3d& T, int16_t cs);

// The tool's orientation in the part node's frame: Z along the set's first rotary axis, X the
// tool's X direction about it (the identity when those are the part's own axes or there is no
// tool node).
trMatrix& GetToolOrientMatrix(InterpNodes& ctx, trMatrix& out);
// The frame of a coordinate system about the first rotary axis: CS coordinates into a frame whose
// Z is minus the axis direction, whose X is the tool X for the current second angle and whose
// origin lies on the axis.
trMatrix& RotaryFrameForCS(int16_t cs, InterpNodes& ctx, trMatrix& out);
// The tool's X direction with the set's axes at 0 and its second rotary axis at r2 degrees.
TPt3d ToolXForR2(InterpNodes& ctx, double r2);
inline double RotaryPosTolerance() { return 2e-5; }

// The stepper services this subsystem answers (SolveForCS, SolveRotForToolAxis, GetPolarFrame).
void InstallRotarySolutionServices();
