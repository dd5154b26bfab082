/* The menu's texts for Taiwan, in a file saved as UTF-8: gcc writes them in Big5 (-fexec-charset),
 * the charset of the firmware's strings. */
#include "screens.h"

/* 選單項目 */
const char *const kMenuItems[] = {"溫度設定", "時間設定", "警報記錄", "確定", "取消", "返回"};
const unsigned kMenuItemCount = sizeof kMenuItems / sizeof kMenuItems[0];
