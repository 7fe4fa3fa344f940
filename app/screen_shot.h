#pragma once
// The "-shot FILE" run option: when the program ends, the composed screen (the desktop, the
// menu bar strip and every visible window as drawn, back to front) is written to FILE as an
// 8-bit RGB PNG of the main device's size. The file is written under a temporary name and
// renamed over FILE once complete, so a failed write leaves no partial picture; the failure is
// told on stderr and the run ends with exit code 1.
#include <string>

// FILE of "-shot" (made full from the user's folder by the command-line check); empty when the
// option is not given. *given (optional) says whether "-shot" is on the line at all.
std::string ScreenShotPath(bool* given = nullptr);
// Composes the screen now and writes it; false when it could not be composed or written.
bool WriteScreenShot(const char* path);
// At the program's end, before the windows go: writes the shot when "-shot" asks for one. Once
// per run: the end of a script calls it before it closes the part the script left open (the
// screen the script made), and the program's own end then writes nothing over it.
void WriteScreenShotAtEnd();
