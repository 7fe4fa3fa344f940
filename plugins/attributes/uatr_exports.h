#pragma once
// Keeps every UATR function of the module interface in the program; the number of them.
#include <cstddef>

size_t KeepUatrExports();
