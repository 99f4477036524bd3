// Debian's GNUstep headers include this with blocks on; the blocks runtime's own header is Block.h.
#include <Block.h>
