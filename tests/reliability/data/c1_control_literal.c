const char* menu = "中";
