#include "pathdata/readers/reader_copy.h"

#include "pathdata/elements/feature.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/path_writer.h"

void CopyReaderToBuffer(CLoopReader& reader, PathBuffer& buffer) {
  CFeature f;
  for (; !reader.at_end(); reader.next()) buffer.add(reader.current(f));
}
