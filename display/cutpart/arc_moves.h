#pragma once
// Arcs cutting the stock, the tool already stamped at the arc's start. A flat arc clearly wider
// than the tool is swept chord by chord with the slot's arc envelope: one band per chord between
// the tool's silhouette rings at the chord's two ends. Every other arc (helical, in another CS,
// tight around the tool) is cut chord by chord with the straight-move renderers.
#include <cstdint>

#include "platform/vecmat.h"

class CFeature;

// toolRadius: the mill tool's cutting radius (0 for other tools).
void SweepArcCut(const CFeature& arc, double toolRadius, int16_t renderCS, int16_t featCS,
                 bool complete, bool show, int32_t wpSlot, int32_t flowSlot);

// The direction of motion at the arc's start (degrees, 0 to 360).
double ArcStartSideAngle(const CFeature& arc);
// The meridian (0..71) nearest to g + 90.
int32_t AngleToMeridian(double g);
// The sector (1..72; sector k lies between meridians k - 1 and k) that holds the direction
// g + 90, and the opposite sector.
void AngleToSideMeridians(double g, int32_t* sector, int32_t* opposite);
// Whether an arc takes the envelope path. R the arc's radius, r the tool's, cosStep the cosine
// of the angle between successive chord ends, scale the view scale.
bool ArcTakesEnvelope(bool hasEnvelope, bool flat, bool sameCS, double R, double r, double cosStep,
                      double scale);
// The document length that `inches` covers on the screen.
double ScreenLength(double inches);
// The chord tolerance of a circle of radius R seen on the screen.
double ArcChordTolerance(double R);

// The render's smooth shading setting: band quads take the shades of their tool face's
// vertices one by one.
bool IsSmoothShading();
void SetSmoothShading(bool on);
// Chord bands swept by the last arcs (for tests and figures).
int64_t ArcBandCount();
void ResetArcBandCount();
