#include "post/engine/post_format.h"

namespace Korvanex::PostEngine {

namespace {
// Made on first use, out of line: the accessor asked at every word then reads a pointer without
// setting up a frame for the making.
[[gnu::noinline]] const FormatPtr& MakeEmptyFormat() {
  static const FormatPtr empty = std::make_shared<const Format>();
  return empty;
}
}  // namespace

const FormatPtr& Format::Empty() {
  static const FormatPtr* const empty = &MakeEmptyFormat();
  return *empty;
}

}  // namespace Korvanex::PostEngine
