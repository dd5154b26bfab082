/* The status bar's texts for Taiwan, in a file saved as UTF-8. */
#include "screens.h"

/* 狀態列的提示 */
const char *const kStatusTexts[] = {"恆溫箱控制器", "加熱中", "待機", "溫度 25℃", "門已打開!"};
const unsigned kStatusTextCount = sizeof kStatusTexts / sizeof kStatusTexts[0];
