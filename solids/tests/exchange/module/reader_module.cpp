// A reader module of the import preference tests, built twice under the two STEP module names:
// only where its import function lives matters.
#include <cstdint>

extern "C" __attribute__((visibility("default"))) int32_t KvTestReaderImport(const char*) { return 0; }
