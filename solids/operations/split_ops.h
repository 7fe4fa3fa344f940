#pragma once
// Commands that turn each listed solid into several solids. Each is one undo step; the pieces
// of one solid are a family (their piece indices and one family stamp), named after it.

// One solid of each lump of every listed solid whose body holds several; a solid of one lump is
// left alone. With replace set the source is removed. A modeller failure reverts the whole
// step. The solid list is emptied afterwards.
void SeparateSolidLumps(bool replace);
