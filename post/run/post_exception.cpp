#include "post/run/post_exception.h"

void ThrowPostException(const char* text) { throw CPostException(text ? text : ""); }

void ThrowPostException(const std::string& text) { throw CPostException(text); }
