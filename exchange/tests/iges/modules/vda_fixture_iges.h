#pragma once
// The IGES file the test converter modules write for any VDA file: a point, two lines and an
// arc, in millimetres, and a solid primitive, which the reader cannot take and logs.
#include <string>

#include "exchange/tests/iges/iges_build.h"

namespace vdatest {

inline std::string ConvertedIges() {
  igestest::IgesBuild b;
  b.Entry(116, "116,7.,8.,9.,0;");
  b.Entry(110, "110,0.,0.,0.,10.,0.,0.;");
  b.Entry(110, "110,10.,0.,0.,10.,5.,0.;");
  // Centre (0, 0) at z 2, from (3, 0) to (0, 3) counter-clockwise.
  b.Entry(100, "100,2.,0.,0.,3.,0.,0.,3.;");
  b.Entry(150, "150,1,1,1;");
  return b.Text();
}

}  // namespace vdatest
