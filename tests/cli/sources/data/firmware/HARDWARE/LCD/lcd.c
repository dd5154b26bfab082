/* Holds one Chinese literal that must stay exported when the sibling U8G2 folder is excluded. */
const char* kReady = "就绪";
