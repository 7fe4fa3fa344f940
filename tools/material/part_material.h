#pragma once
// Keeps the open part's material (family, alloy and hardness names) naming entries that exist:
// after a part is opened or made and after the material file is opened again.
void SyncPartMaterial();
