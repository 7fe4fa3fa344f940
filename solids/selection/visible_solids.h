#pragma once
// The selection of everything shown: every face of each solid of the current solid group that
// is neither deleted nor hidden (by its hidden mark or in the body bag) joins the solid selection (faces already listed stay as they
// are). The script checks select this way before each of their counts, so that a face a check
// took out of the selection is counted again by the next.
void SelectAllVisibleSolids();
