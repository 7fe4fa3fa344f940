/* Linked into every program of a sanitizer build (see the top CMakeLists.txt).

   The address sanitizer's runtime (GCC 12's and LLVM 14's, as Debian 12 ships them) watches
   __tls_get_addr to learn the thread-local blocks of loaded modules, and takes any block that
   starts 16 bytes past a page for an old glibc's block with a header in front: it reads that
   block's start and size from the two words before it. Since glibc 2.25 those words are the allocator's own chunk header, so the
   leak checker's tracer scans a range made of garbage at exit and dies of signal 11. Mesa's LLVM
   (llvmpipe) keeps such blocks, and one of them lands on that offset now and then, so the OpenGL
   test programs crashed at exit after all their tests passed.

   Without the interceptor the blocks are still seen: the dynamic linker allocates them from our
   heap, and the leak checker counts what the linker allocates as reachable and scans it. */

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KV_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KV_ASAN 1
#endif

#ifdef KV_ASAN
__attribute__((visibility("default"), used, no_sanitize_address)) const char* __asan_default_options(void) {
  return "intercept_tls_get_addr=0";
}
#endif
