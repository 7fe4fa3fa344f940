#pragma once
// A post definition's number output format: how a value becomes text in the NC program (sign,
// digits around the point, suppressed and blanked zeros, the text for zero). Formats are
// shared between labels and never changed once built, so they are held as pointers to const.
#include <cstdint>
#include <memory>
#include <string>

namespace Korvanex::PostEngine {

class Format;
using FormatPtr = std::shared_ptr<const Format>;

class Format {
 public:
  int32_t formatType = 1;  // 0 integer, otherwise decimal
  int32_t formatSign = 0;
  bool absolute = false;
  bool negate = false;
  std::string zero;         // written for a zero value when useZeroStr is set
  bool useZeroStr = false;
  int16_t digitsBefore = 4;  // digits before the decimal point
  int16_t digitsAfter = 4;
  int16_t leadingSup = 7;
  int16_t trailingSup = 7;
  int16_t leadingBlanks = 0;
  int16_t trailingBlanks = 0;
  bool showDecPt = true;
  bool condDecPt = false;
  int16_t roundVal = 1;     // resolution in units of the last written decimal
  int16_t multiplier = 1;   // applied to the magnitude before it is written
  std::string text;         // the format text it was compiled from

  // The one shared default format: what a lookup that finds no format hands out, never a null
  // pointer. Built on first use, so static objects of other files may take it while they are
  // constructed.
  static const FormatPtr& Empty();
};

}  // namespace Korvanex::PostEngine
