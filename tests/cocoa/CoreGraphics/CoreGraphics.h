// A stand-in for the one CoreGraphics call the shell makes, which GNUstep lacks: Apple's name
// and signature, with the Core Foundation types it needs. The graphical session it reports is
// the X display the environment names (core_graphics_stand_in.mm).
#pragma once

typedef const void* CFTypeRef;
typedef const struct __CFDictionary* CFDictionaryRef;

#ifdef __cplusplus
extern "C" {
#endif
CFDictionaryRef CGSessionCopyCurrentDictionary(void);
void CFRelease(CFTypeRef object);
#ifdef __cplusplus
}
#endif
