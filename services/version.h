#pragma once
// The product version, a build constant (the program's version resource on other systems).
const char* KvProductVersion();
