#pragma once
// Arc words: the centre and radius words of a circular move with their modal memory, the
// direction angles at the ends of an element, and the test that turns an arc (or a spline) that
// has collapsed below what the output can show into a straight move.
#include <cstdint>
#include <string>

class CFeature;
namespace Geom {
class Arc3D;
}

// The remembered value that no written word equals, so that the next word is written.
inline constexpr double kArcWordForgotten = 999999.0;
// The three centre values and the radius last written all become value.
void ResetArcMemory(double value);
// Writes label and x rounded to the label's format unless modal and the rounded value equals
// memory; memory takes the written value.
void WriteModalWord(double x, const std::string& label, bool modal, double& memory);
// A centre word of index 0 to 2: incremental centres leave out a modal word that rounds to 0.
void WriteArcCentreWord(double x, int32_t index, const std::string& label, bool modal);
void WriteRadiusWord(double radius, const std::string& label, bool modal);

// The direction of the element's tangent at its start (end) in the XY plane, degrees in [0, 360).
double FeatureStartAngle(const CFeature& f);
double FeatureEndAngle(const CFeature& f);
// The largest distance between the arc and its chord.
double ArcHeight(const Geom::Arc3D& a);
bool IsCollapsedArc(const CFeature& f);
// Circles and arc threads that collapsed, splines shorter than four tolerances.
bool IsCollapsedFeature(const CFeature& f);
// Fills the flow hooks' current and next move from the feature-loop states.
void InstallArcWordHooks();
