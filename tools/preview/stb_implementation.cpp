// The one translation unit that holds stb_image's and stb_image_write's
// code. Only PNG is needed, and nothing is read through stdio: the preview
// reads files itself and hands stb the bytes.
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#define STBI_WRITE_NO_STDIO
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
