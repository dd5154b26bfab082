/* Texts as GBK escapes: clang has no -fexec-charset=GBK. */
const char* kTemperature = "\xce\xc2\xb6\xc8";
const char* kCafe = "Café";
