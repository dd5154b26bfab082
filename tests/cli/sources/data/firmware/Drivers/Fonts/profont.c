/* ProFont, Copyright © 1997 Tobias Jung; MIT licence. */
const char* kFontName = "ProFont";
