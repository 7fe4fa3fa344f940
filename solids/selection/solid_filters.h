#pragma once
// Selecting solids by their comment, and the solid half of the depth filter: whole bodies of
// the current solid group join or leave the solid selection.

// Compares each live solid's comment with the pattern: without matchCase both are compared in
// capitals; with exact the whole comment must equal the pattern, else the pattern must occur
// in it. Matching solids are added to (Select) or removed from (Deselect) the solid selection
// and the palette buttons refreshed; alert 76 of 'STR#' 911 when none matched. True when some
// solid matched.
bool SelectSolidsByComment(const char* pattern, bool exact, bool matchCase);
bool DeselectSolidsByComment(const char* pattern, bool exact, bool matchCase);

// Whether a comment matches by those rules.
bool SolidCommentMatches(const char* comment, const char* pattern, bool exact, bool matchCase);

// The live solids whose box along the current CS's Z lies within [lo, hi], added to or removed
// from the solid selection; the geometry depth filter calls it through its hook.
void SelectSolidsByDepth(double lo, double hi, bool select);

// Fills the depth filter's solid hook.
void InstallSolidFilters();
