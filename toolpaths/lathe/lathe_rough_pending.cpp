#include "toolpaths/lathe/lathe_rough.h"

// The roughing passes are not written yet: the outputs stay empty, so a roughing operation ends
// without a toolpath.
void CalcLatheRough(CPathRgn&, CPathRgn&, int16_t, int32_t, trOpInfo*, std::vector<CPath>&) {}
