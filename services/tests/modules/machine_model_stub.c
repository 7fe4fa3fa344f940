/* A machine model manager module that provides only some of the entry points. */
int LoadQSX(void) { return 11; }
int OnProgItrReset(void) { return 22; }
int CheckMDDMatch(void) { return 33; }
