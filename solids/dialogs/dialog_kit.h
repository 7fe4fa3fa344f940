#pragma once
// The icon slots of the interaction tools: the marker pictures the modelling dialogs' tools
// draw with, by slot number.
#include <cstdint>

// The toolkit's icon slots: picture resource ids by slot (0 when empty).
constexpr int16_t kIconSlotCount = 64;
// Pictures 7000 + kind and 7500 + kind into the two slots.
void LoadToolPictures(int16_t kind, int16_t pictureSlot, int16_t maskSlot);
void LoadIconPicture(int16_t pictureId, int16_t slot);
void ReleaseToolPictures(int16_t pictureSlot, int16_t maskSlot);
int16_t IconSlotPicture(int16_t slot);
