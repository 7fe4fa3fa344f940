#include "post/engine/post_format.h"

namespace Korvanex::PostEngine {

const FormatPtr& Format::Empty() {
  static const FormatPtr empty = std::make_shared<const Format>();
  return empty;
}

}  // namespace Korvanex::PostEngine
