#pragma once
// Scans over a path reader that stop at the link and retract markers the pass and link writers
// leave (CTOOL codes 35 ConnectStartCT and 48 RetractStartCT open a link, 36 and 49 close it).
// Each starts at the reader's current element.
#include <cstdint>
#include <functional>

class CFeature;
class CPath;
class CPathReader;
class PathBuffer;

// Appends every element to path until the reader ends or stands on a link start (not copied;
// the reader stays on it). Returns path.
CPath& CopyUntilLinkStart(CPathReader& reader, CPath& path);
// The index of the next link end marker; -1 when the reader ends first.
int32_t FindLinkEnd(CPathReader& reader);
// The index of the next motion element (kinds 0-3, 5, 12, 16-19, 32-38, 44) or link start;
// -1 at the end.
int32_t FindMotionOrLinkStart(CPathReader& reader);
// Every remaining element handed to the callback with the user data.
void ForEachFeature(CPathReader& reader, void (*callback)(const CFeature&, void*), void* user);
// Every remaining element added to the buffer, a LINE XYZIJK made a plain LINE first.
void CopyToBuffer3Axis(CPathReader& reader, PathBuffer& sink);
// The motion kinds of the scans.
bool IsLinkScanMotion(int32_t type);
