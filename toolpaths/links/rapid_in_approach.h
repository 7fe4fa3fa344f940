#pragma once
// The rapid-in approach of a finished operation path: the tool comes down onto the first cut
// from a given distance above it, as a feed move bracketed as an entry, so the rapid that
// reaches the part stops short of the material.
class CPath;

// Appends every element of source to target, with the approach inserted just before source's
// first motion element: StartEntryCT, a LINE from that element's start raised by distance down
// to the start, EndEntryCT. The elements before the first motion element (tool changes and other
// markers) stay ahead of the approach. A source without motion is copied unchanged. Source and
// target must be different paths; source is only read.
void AddRapidInApproach(double distance, CPath& source, CPath& target);
