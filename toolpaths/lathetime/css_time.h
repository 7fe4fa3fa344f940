#pragma once
// Timing lathe moves under constant surface speed (CSS): the spindle turns faster as the tool
// nears the spindle axis, so that the surface speed at the tool stays the programmed one, up to
// the maximum spindle speed. With a feed per revolution the feed rate changes along every move.
//
// Moves lie in the turning plane: X is the axial coordinate, Y the radius. Surface speed is feet
// per minute in an inch part and metres per minute in a metric part; feed is per revolution in
// part units; spindle speeds are revolutions per minute; times are minutes. Nothing here returns
// a NaN or an infinity: degenerate input gives 0 (or the largest single, for a speed at radius 0).
#include <cstdint>

class CFeature;
struct InterpNodes;
struct RapidRates;

// 12 in an inch part, 1000 in a metric one.
double SurfaceSpeedFactor();
// SurfaceSpeedFactor x speed / (2 pi x radius), unguarded.
double CSSRpmAt(double radius, double speed);
// As CSSRpmAt on |radius|; 3.4e38 at |radius| 1e-15 or less.
double CSSRpm(double radius, double speed);
// The smaller of CSSRpm and the maximum (the maximum at radius 0).
double CSSRpmClamped(double radius, double maximum, double speed);
// The radius below which the spindle runs at its maximum.
double CSSMinRadius(double maximum, double speed);

// One piece of a move split at a radius: above tells on which side of the radius it lies, t0 and
// t1 are its parameters on the move being split. True stops the split.
class SubFeatProcessor {
 public:
  virtual ~SubFeatProcessor() = default;
  virtual bool ProcessPiece(const CFeature& piece, bool above, double t0, double t1) = 0;
};

// Splits a copy of move where its Y crosses radius and hands the pieces to processor in order;
// the last result of the processor.
bool SplitFeatureAtRadius(const CFeature& move, double radius, SubFeatProcessor& processor);

// Cutting time of a feed move; 0 for rapids and for kinds that do not move.
double CSSCutTime(const CFeature& move, double maximum, double feed, double speed);
// Where along the move (rapids included) the given time runs out: true when it does inside the
// move. param (0 to 1) and used (the time used) are set for every motion kind; false and nothing
// set for other kinds.
bool CSSCutTimeParam(double time, double& param, double& used, const CFeature& move, double maximum,
                     double feed, double speed);
// Spindle revolutions during a rapid move; machine (may be null) is the flow's context for the
// rotary correction of machine-axis rapids.
double RapidRevolutions(const CFeature& move, const RapidRates& rates, double maximum, double speed,
                        InterpNodes* machine);
// Where along the rapid the given revolutions are reached: true when inside the move; used may be
// null.
bool RapidRevolutionParam(double revolutions, double& param, double* used, const CFeature& move,
                          const RapidRates& rates, double maximum, double speed, InterpNodes* machine);

// ---- Pieces (a piece lies on one side of 0 and of the minimum radius, at Y >= 0) ----
double PieceCutTime(const CFeature& piece, bool below, double maximum, double feed, double speed);
// The fraction of the piece where remaining runs out; found says whether it does, used is the
// time the piece used (all of it when not found).
double PieceCutTimeParam(double remaining, const CFeature& piece, bool below, double maximum,
                         double feed, double speed, double& used, bool& found);
double CSSLineTime(const CFeature& piece, double feed, double speed);
double CSSArcTime(const CFeature& piece, double feed, double speed);
double CSSSegmentedTime(const CFeature& piece, double feed, double speed);
double CSSLineParam(double time, const CFeature& piece, double feed, double speed);
double CSSArcParam(double time, double pieceTime, const CFeature& piece, double feed, double speed);
double RapidPieceRevs(const CFeature& piece, bool below, const RapidRates& rates, double maximum,
                      double speed, InterpNodes* machine);
double RapidPieceRevParam(double remaining, const CFeature& piece, bool below, const RapidRates& rates,
                          double maximum, double speed, InterpNodes* machine, double& used, bool& found);
// A RAPID XYZABC as a plain rapid in the turning plane: (Z, sqrt(X^2 + Y^2), 0) at both ends.
CFeature& PlaneRapidFromXYZABC(const CFeature& move, CFeature& out);

extern "C" {
// Stores CSSRpmClamped in *rpm and returns 0; -2 for a null pointer.
int32_t qv_GetCSS_RPM(double radius, double surfaceSpeed, double maxRPM, double* rpm);
}
