/* The string tables of the firmware's screens, for whatever draws them. */
#ifndef SCREENS_H
#define SCREENS_H

/* Every text is in the firmware's charset (GBK, Big5 or UTF-8), whatever the encoding of the
 * file it was written in. */
extern const char *const kMenuItems[];
extern const unsigned kMenuItemCount;
extern const char *const kStatusTexts[];
extern const unsigned kStatusTextCount;

#endif /* SCREENS_H */
