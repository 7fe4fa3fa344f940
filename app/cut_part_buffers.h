#pragma once
// The buffers of the cut-part render that follow the solid modeller: the software polygon
// renderer's depth and row buffers, made at the modeller's start-up for the main window's port
// and freed when the modeller goes, and the render ports of the geometry window, made with each
// part's solid database and released when it closes.
void WireCutPartBuffers();
