#pragma once
// The check hook every GL call of the renderer is followed by: it reports nothing and changes
// no flow. With checking switched on (tests) it also keeps the first glGetError result it sees,
// and an observer may watch the calls go by as their source text.
#include <cstdint>

int CheckGLCall(const char* call, int line, const char* file);
// The WGL-style hook for make-current results: the result unchanged.
int VerifyGLCall(int result, const char* call, const char* file, int line);

void SetGLCallChecking(bool on);
uint32_t FirstGLError();  // 0 (GL_NO_ERROR) when none was seen
void ClearGLErrors();
using GLCallObserver = void (*)(const char* call);
void SetGLCallObserver(GLCallObserver observer);  // null: none
