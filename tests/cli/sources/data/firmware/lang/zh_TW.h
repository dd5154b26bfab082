/* Defines a Big5 literal whose bytes also decode as GBK, so 啟動失敗 reads as 币笆ア毖 unless its encoding
   is given. */
#define BOOT_FAILED "USB±Ò°Ê¥¢±Ñ"
