/* main.c (© 2019 the board vendor) */
#include "main.h"
#define MARK "\x80"
#define GAP "\x80"
const char* kSettings = "…Ë÷√";
const char kBoot[] = "\xEB\xFE\x90" "MSDOS5.0";
