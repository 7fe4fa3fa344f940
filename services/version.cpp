#include "services/version.h"

const char* KvProductVersion() { return KV_PRODUCT_VERSION; }
