/* The status bar's texts, in a file saved as UTF-8. */
#include "screens.h"
#include "texts.h"

/* 状态栏的提示 */
const char *const kStatusTexts[] = {TXT_TITLE, TXT_HEATING, "待机", "温度 25℃",
                                    "门已打开!"};
const unsigned kStatusTextCount = sizeof kStatusTexts / sizeof kStatusTexts[0];
