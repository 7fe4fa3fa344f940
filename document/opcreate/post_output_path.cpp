#include "document/opcreate/post_output_path.h"

void BuildPostOutputPath(std::string& path, int16_t, int32_t, int32_t, bool* flag) {
  // No builder yet: an empty path, which the caller reads as "no output path".
  path.clear();
  if (flag) *flag = false;
}
