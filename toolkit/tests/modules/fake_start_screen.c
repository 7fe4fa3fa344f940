/* A start-screen module for the tests: it counts the background drawings and keeps the window
   handle it was given. Built once with all six entries and once without "EndSplash". */
#define EXPORT __attribute__((visibility("default")))

static int gDraws = 0;
static void* gLastWindow = 0;

EXPORT void DrawNoPartBG(void* window) {
  ++gDraws;
  gLastWindow = window;
}
EXPORT int StartSplashScreen(void) { return 0; }
EXPORT int WriteSplashStatus(const char* text) { return text ? 0 : -1; }
EXPORT void* GetSplashWindowHandle(void) { return 0; }
#ifndef KV_NO_END_SPLASH
EXPORT void EndSplash(void) {}
#endif
EXPORT void DrawAboutBG(void* window) { (void)window; }

EXPORT int FakeStartScreenDraws(void) { return gDraws; }
EXPORT void* FakeStartScreenLastWindow(void) { return gLastWindow; }
