// 注释 "不是文本"
void setup() { lcd.print("草图"); }
