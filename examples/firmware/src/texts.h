/* The texts several UTF-8 files share, as the firmware's other headers define them. A GBK file
 * must not include it: gcc reads a translation unit's headers in that unit's input charset. */
#ifndef TEXTS_H
#define TEXTS_H

/* 界面上共用的文字。注释里的字(例如这一句)不进字库。 */
#define TXT_TITLE "恒温箱控制器"
#define TXT_HEATING "加热中"

#endif /* TEXTS_H */
