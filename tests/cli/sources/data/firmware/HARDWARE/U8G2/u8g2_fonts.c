/* Gives two characters that must drop out of the export once U8G2 is excluded. */
const char* kDemo = "排除";
