#pragma once
// The eighteen thread forms (0 to 17) of lathe threading: default pitch for a nominal
// diameter, major and minor radius, default angle and the preset value the threading dialog
// shows. Lengths are in the open part's units. A form outside 0 to 17 answers 0 (angle -1).

namespace QVTools {

double ThreadFormDefaultPitch(int form, double diameter);
double ThreadMajorRadius(int form, double radius, bool internal, double pitch);
double ThreadMinorRadius(int form, double radius, bool internal, double pitch);
double ThreadFormDefaultAngle(int form);
double ThreadFormPresetValue(int form);

}  // namespace QVTools
