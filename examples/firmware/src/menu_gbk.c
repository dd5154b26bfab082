/* The menu's texts, in a file of an older project saved as GBK. It includes only headers without
 * Chinese: gcc reads them as GBK too. */
#include "screens.h"

/* 菜单项: 旧工程的文件, 以 GBK 保存。 */
const char *const kMenuItems[] = {"温度设置", "时间设置", "报警记录", "确定", "取消", "返回"};
const unsigned kMenuItemCount = sizeof kMenuItems / sizeof kMenuItems[0];
