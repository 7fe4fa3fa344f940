#pragma once
// "-pictures FOLDER": at the end of the run the dialog pictures (the images file's 'PICT's) are
// written into FOLDER as BMP files, with their 24-bit copies in FOLDER/24bpp, for the people who
// draw the program's pictures.
#include <string>

// FOLDER of "-pictures" (made full from the user's folder by the command-line check); empty when
// the option is not given. *given (optional) says whether "-pictures" is on the line at all.
std::string PictureExportFolder(bool* given = nullptr);
// Makes the folder and its "24bpp" folder when missing and exports the pictures of resFile;
// the number exported, -1 when the folder cannot be made or the file is not open.
int32_t ExportPicturesTo(const std::string& folder, int16_t resFile);
// At the program's end: the export "-pictures" asks for; a run whose export fails ends with 1.
void ExportPicturesAtEnd();
