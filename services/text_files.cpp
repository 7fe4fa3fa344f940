/*
 * Defines the single text-file record that the whole program shares.
 */
#include "services/text_files.h"

TextFileRefs gTextFileRefs;
