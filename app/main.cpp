// korvanex: the program. Everything but the entry lives in kv_app, so tests run the same code.
#include "app/process_entry.h"

int main(int argc, char** argv) { return KorvanexMain(argc, argv); }
