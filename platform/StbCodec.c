/* stb's PNG reader and writer compiled in, for the builds that cannot link Debian's libstb (Windows
   and the browser). The headers are the copies CMake made of libstb-dev's at configure time; Linux
   links the library built from the same headers. */
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image.h>
#include <stb_image_write.h>
