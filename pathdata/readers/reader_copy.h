#pragma once
// Copying what a reader delivers through a path writer, so the writer's merging applies.
class CLoopReader;
class PathBuffer;

// Adds every element from the reader's position to its end to the buffer; the reader is not
// rewound first and is left at its end.
void CopyReaderToBuffer(CLoopReader& reader, PathBuffer& buffer);
