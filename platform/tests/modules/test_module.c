/* A module for the loader's tests: one entry, and a counter that shows whether the module was
   loaded afresh (it starts at 0 in every new load). */
static int calls = 0;

int kv_test_entry(int x) {
  ++calls;
  return x * 2 + calls;
}
