#pragma once
// The pick search of the hole features: the axis of every listed hole feature, from its top
// point to its bottom point in the XY system of its work piece, against the pick aperture (hits
// {hole feature number, 6} of kind 4096, in number order). Registered for the kind bit 0x1000,
// which the scans run only while hole features are shown.
#include "display/picking/pick_records.h"
#include "platform/quickdraw.h"

bool PickHoleFeatures(Point local, PickList& list);
void InstallHoleFeaturePicks();
