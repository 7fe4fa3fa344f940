#include "toolpaths/solidsupport/blend_tables.h"

int32_t BlendSplineFaceClass(int32_t modellerClass) {
  switch (modellerClass) {
    case 3:
      return 1;
    case 2:
      return 3;
    case 0:
    case 1:
    case 4:
      return 0;
    default:
      return 4;
  }
}
