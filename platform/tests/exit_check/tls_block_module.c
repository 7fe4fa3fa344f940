/* A loaded module with thread-local data of its own: each thread that touches it gets a block of
   3 pointers from the dynamic linker, as Mesa's LLVM gets its blocks. */
__thread void* kv_tls_slots[3];

/* Keeps `p` in the calling thread's block and gives the block's start. */
void** kv_tls_hold(void* p) {
  kv_tls_slots[0] = p;
  return &kv_tls_slots[0];
}
