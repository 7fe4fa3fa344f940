#pragma once
// True while a plug-in's qv_ReadProcessFile or qv_ReadProcessFileEx reads a process file.
bool IsApiReadingProcessFile();
