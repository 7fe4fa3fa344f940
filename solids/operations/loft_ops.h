#pragma once
// Lofts through the selected profiles: a solid (body loft) or a sheet (sheet loft). Profiles
// rarely have the same number of pieces, so each is cut into the same number of spans at
// matching split points (selected points, corners or the joints between its source curves) and
// the modeller lofts span by span. Each loft is one undo step recorded in the solid history; a
// selection that does not fit is refused with its alert and changes nothing.
#include <cstdint>
#include <vector>

#include "geometry/georef.h"
#include "pathdata/store/stored_path.h"
#include "platform/vecmat.h"

// Start and end point of a curve entity in CS cs: a line's ends; an arc's joined end points, or
// for a circle one point as both (its first valid point reference, else the centre moved by the
// radius along the circle's own y axis); a curve's joined points, or its own ends. Any other
// entity leaves both unchanged.
void GetGeoEndPointsInCS(const GeoRef& entity, int16_t cs, TPt3d& start, TPt3d& end);

// The split points of one profile whose elements lie in CS cs, as element indices in increasing
// order; each list given is emptied first. Joints: elements that start on an end point of their
// source entity (an element with no source takes that of the element before it, the first that
// of the last). Points: joints where a selected point lies (selection order decides nothing but
// which point matches). Corners: joints where the direction turns. Corners and points are joints.
void FindProfileSplitPoints(CPath& profile, int16_t cs, std::vector<int32_t>* joints,
                            std::vector<int32_t>* points, std::vector<int32_t>* corners);

struct ProfileSplitLists {
  std::vector<int32_t> joints, points, corners;
};
enum class ProfileSplitKind { kNone, kJoints, kCorners, kPoints };
// The kind every profile is split by: points when each profile has the same number of them (at
// least one) and its corners are among them in order; else corners of one common count; else
// joints of one common count; else none.
ProfileSplitKind ChooseProfileSplitKind(const std::vector<ProfileSplitLists>& lists);
const std::vector<int32_t>& SplitListOf(const ProfileSplitLists& lists, ProfileSplitKind kind);

// Span m of a profile split at splits (k of them): its elements from splits[m] up to, not
// including, splits[m + 1] (the last span up to splits[0]), wrapping past the last element; with
// one split the whole profile from it. Appended to span, a new temporary path (open it first).
void CopyProfileSpan(CPath& profile, const std::vector<int32_t>& splits, int32_t m, CPath& span);

// The body loft of the selected closed profiles; closed: on from the last back to the first.
void LoftBodyFromProfiles(bool closed);
// The sheet loft: the span loft, else the one-shot loft of the whole profiles.
void LoftSheetFromProfiles(bool closed);
// The span loft of the sheet loft; false (no alert) when it made nothing.
bool LoftSheetInSpans(bool closed, bool openAllowed);
