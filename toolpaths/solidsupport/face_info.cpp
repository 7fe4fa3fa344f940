/*
 * Passes every facet it visits to the kernel's debug drawing.
 */
#include "toolpaths/solidsupport/face_info.h"

#include "toolpaths/nckernel/offset_facet.h"

void CDisplayProcessor::Visit(const OffsetFacet& facet) { OffsetFacet_DebugDraw(&facet); }
