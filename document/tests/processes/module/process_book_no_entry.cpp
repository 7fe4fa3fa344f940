// A library that loads but has no task-manager entry.
extern "C" __attribute__((visibility("default"))) int NotTheEntry() { return 1; }
