template <int N> const char* Title() { return "模板"; }
