#define START "开始"
#define NAME "朱镕基"
#define BREAK "一 二"
