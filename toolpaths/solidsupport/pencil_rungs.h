#pragma once
// The skeleton of a band of pencil passes: short flat rungs across a chain at regular steps,
// each centred on a chain point and reaching the band's half-width to either side. Where the
// chain bends the rungs fan around the chain point so that their ends never move more than a
// step from one rung to the next.
#include <cstdint>

#include "platform/vecmat.h"

class CFeature;
class CRandomReader;
struct ChainPointList;
struct PassChainList;
struct SurfaceParams;
struct trOpInfo;

// One rung: its ends and the chain point it crosses.
struct Rung {
  TPt3d left, centre, right;
};

// The rung at parameter t of the feature: centre = the point at t, T its unit tangent; left =
// centre + w (-T.y, T.x, 0), right = centre + w (T.y, -T.x, 0). False when the feature cannot be
// evaluated there.
bool RungAt(const CFeature& f, double t, double w, Rung& out);
// The turn from rung 1 to rung 2 in radians, from the arcsine of their unit directions' cross
// product: a turn beyond a right angle reads as its supplement. Negative for a clockwise turn.
double RungTurnAngle(const Rung& r1, const Rung& r2);
// The same turn over the full half circle (atan2 of the cross and dot products); it agrees with
// RungTurnAngle up to a right angle.
double RungTurnAngleFull(const Rung& r1, const Rung& r2);
// Both ends turned about centre by angle (counter-clockwise when positive) in XY, at centre's Z.
Rung RotateRung(double angle, const Rung& r, const TPt3d& centre);
// n times: r turned by step about centre, its centre appended to points with tag 0 and its ends
// to rungs; r becomes the turned rung.
void FanRungs(int32_t n, double step, Rung& r, const TPt3d& centre, ChainPointList& points, PassChainList& rungs);

// The rungs of the chain the reader gives, with their chain points (tag 1 main rungs, 0 fan
// rungs): half-width = the record's pencil reach - the corner radius; step = the record's
// stepover with cross passes, else the pass spacing; fans at the pass spacing. False, with
// nothing made, for an empty chain or a step below 1e-10.
bool MakePencilRungs(CRandomReader& reader, const trOpInfo& info, const SurfaceParams& params, ChainPointList& points,
                     PassChainList& rungs);
