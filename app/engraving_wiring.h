#pragma once
// The engraving text's place in the shell: menu 16 command 84 (choose the fonts folder) and the
// display services a build uses. Run once at start-up.
void WireEngraving();
