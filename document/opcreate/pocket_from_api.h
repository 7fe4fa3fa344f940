#pragma once
// Set while a plug-in's one-call pocket path is being calculated: the creation run is making a
// throw-away pocket for a plug-in, not operations the user asked for. The pocket engine may read
// it; the builder sets it only around its calculation and always clears it again.
bool IsPocketFromApi();
void SetPocketFromApi(bool on);
