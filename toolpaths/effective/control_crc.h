#pragma once
// Compensation done by the control: whether an operation is one, the distance the control
// offsets by, lead moves moved sideways by that distance, and the compensated geometry of one
// compensation section (with tool axes carried through the 2-D offset by private markers).
#include <cstdint>

#include "pathdata/readers/readers_trim.h"
#include "platform/vecmat.h"
#include "toolpaths/effective/utool_path.h"

class CPath;
class CLoopReader;
class CRandomReader;
struct trOpInfo;

bool InfoHasControlCompensation(const trOpInfo& info);
bool OpHasControlCompensation(int16_t op);
bool OpHasCompensatedLeads(const trOpInfo& info);
double GetOpToolRadius(int32_t tool);
double GetOpAllowance(const trOpInfo& info);
double GetCompensationDistance(int32_t tool, const trOpInfo& info);

void AdjustCRCLeadMoves(int16_t op);
void MoveLeadInStart(CPath& path, int32_t n, const TPt3d& p);
void MoveLeadOutEnd(CPath& path, int32_t n, const TPt3d& p);

void MergeCRCSection(int16_t op, bool opposite, CPath& path, CPathPos from, CPathPos to,
                     UToolRecIter first, UToolRecIter last, CPath& out);
// May throw TrimException from the clean-up of the offset's bridge loops.
void OffsetCRCSection(int32_t tool, const trOpInfo& info, bool opposite, CRandomReader& reader,
                      CPath& out);

inline constexpr const char* kToolAxisMarker = "MRK.CRC.ToolAxis";
CPath AddToolAxisMarkers(CRandomReader& reader);
CPath RestoreToolAxis(CRandomReader& reader);
void AddToolAxisMarker(const TPt3d& axis, CPath& path);
bool PathStartsWithIJK(CRandomReader& reader);
bool IsToolAxisMarker(const CFeature& f);

// The clean-up of the offset's bridge loops (cut at the bridges; on success the second path holds
// the result). Tests put a double in its place; null restores the path layer's own.
using CRCCleanUpProc = bool (*)(CPath& path, bool dropMarkers, bool strict, CPath& out);
void SetCRCCleanUp(CRCCleanUpProc proc);
