#pragma once
// The entry palettes of the pocket and surface processes: window 61 (dialog 36, two values),
// window 62 (dialog 37, a four-way choice with a slope also shown as an angle) and window 63
// (dialog 38, a five-way choice with radius, slope and pitch kept in step and a help picture that
// follows the edited item). They edit the entry block of the current process's record
// (kPocketEntryFields for pocket processes, kSurfaceEntryFields for surface processes); each
// change is stored and saved as the defaults of the palette's section (61: 4 pocket, 22 surface;
// 62: 5, 23; 63: 6, 24). They have no dialog object: the shell routes their item set-up,
// item-changed and item-hit events here by window number. Every hook does nothing while its
// palette is closed and for processes that are not mill pockets or surfaces.
//
// The radius item shows the record's radius factor times the cutting radius of the process's
// tool and stores the length typed divided by it; with no mill tool, or one of radius 0, the
// value is shown and stored as it stands.
#include <cstdint>

inline constexpr int16_t kEntryPalette61 = 61;
inline constexpr int16_t kEntryPalette62 = 62;
inline constexpr int16_t kEntryPalette63 = 63;
inline constexpr int16_t kEntryPaletteDialog61 = 36;
inline constexpr int16_t kEntryPaletteDialog62 = 37;
inline constexpr int16_t kEntryPaletteDialog63 = 38;
inline constexpr int16_t kEntryHelpItem63 = 38;

// Closes the entry palettes (61, 62, 63) and the two windows opened beside them (373, 203)
// through the shell's CloseWindowByNumber: with the process dialog, and when another process's
// dialog opens.
void CloseEntryPalettes();

void BuildEntryPalette61();
void BuildEntryPalette62();
void BuildEntryPalette63();
void LoadEntryItem61(int16_t item);
void LoadEntryItem62(int16_t item);
void LoadEntryItem63(int16_t item);
void CommitEntryItem61(int16_t item);
void CommitEntryItem62(int16_t item);
void CommitEntryItem63(int16_t item);
void EntryPaletteHit62(int16_t item);
void EntryPaletteHit63(int16_t item);
// Palette 63's help picture (item 38) by the current edit item and the choice; set only when it
// is not the picture shown last.
void UpdateEntryHelpPicture63();
// Palette 63's items that follow the choice: 7 shown (39 hidden) for choices 0 and 1, else 39.
void UpdateEntryPitchItems63();
// Palette 63's enable rules of the choice and the edit selection that goes with it.
void UpdateEntryChoiceItems63();
// The picture UpdateEntryHelpPicture63 last set (-1 since the palette was built).
int16_t LastEntryHelpPicture63();
