// The stb functions the engine calls. The desktop build links Debian's compiled libstb; the
// browser build compiles them here from the same headers.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>
#include <stb_truetype.h>
// Last: its implementation defines short macros of its own.
#include <stb_vorbis.h>
