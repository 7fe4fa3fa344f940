#include "toolpaths/links/tool_bracket.h"

#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"

void AppendCToolMarker(CPath& path, int32_t code) {
  CFeature f;
  MakeCToolFeature(code, TPt3d{0, 0, 0}, f);
  path.append(f);
}

CToolBracket::CToolBracket(CPath& path, int32_t startCode, int32_t endCode)
    : path_(path), endCode_(endCode) {
  AppendCToolMarker(path_, startCode);
}

CToolBracket::~CToolBracket() { AppendCToolMarker(path_, endCode_); }
