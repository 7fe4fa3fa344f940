#include "document/opcreate/process_geometry.h"

std::unique_ptr<CProcGeo> MakeProcessGeometry(int16_t /*p*/) { return nullptr; }
