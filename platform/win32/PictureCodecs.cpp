/*
 * Decodes GIF through giflib and JPEG through libjpeg, both from memory, into the same 0xAARRGGBB
 * layout. Either function refuses a picture above kMaxPixels before making its pixel buffer.
 * giflib pulls its bytes through a callback and reports failure by return values, while libjpeg
 * reports it through an error handler that jumps back into DecodeJpeg. The results count when true
 * is returned: a JPEG that fails midway has already changed them.
 */
#include "win32/PictureCodecs.h"

// Kept apart from the layer's Windows types: the codec headers define INT32 their own way.
#include <gif_lib.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstring>

namespace platform::codecs {
namespace {

// Largest picture the loader makes: 16384 x 16384 would already be a gigabyte.
constexpr long kMaxPixels = 64L * 1024 * 1024;

// References to the caller's variables, so writing a member writes the result itself.
struct Out {
  int& width;
  int& height;
  std::vector<uint32_t>& argb;
};

struct MemoryReader {
  const unsigned char* data;
  size_t size, pos;
};

// Near the end it hands over fewer bytes than asked for, and giflib takes the short count as a
// failed read.
int ReadGifBytes(GifFileType* gif, GifByteType* buf, int n) {
  MemoryReader* r = (MemoryReader*)gif->UserData;
  size_t left = r->size - r->pos;
  size_t take = (size_t)n < left ? (size_t)n : left;
  memcpy(buf, r->data + r->pos, take);
  r->pos += take;
  return (int)take;
}

}  // namespace

bool DecodeGifImage(const void* data, size_t size, int& width, int& height, std::vector<uint32_t>& argb) {
  Out out{width, height, argb};
  MemoryReader reader{(const unsigned char*)data, size, 0};
  int error = 0;
  // `reader` is reached through UserData during every read, so it must live until the file is
  // closed.
  GifFileType* gif = DGifOpen(&reader, ReadGifBytes, &error);
  if (!gif) return false;
  bool ok = false;
  // A cut file still yields the images read before the cut.
  DGifSlurp(gif);
  if (gif->ImageCount > 0) {
    SavedImage& image = gif->SavedImages[0];
    const GifImageDesc& d = image.ImageDesc;
    // An image's own colour map goes before the one shared by the file.
    ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
    long pixels = (long)d.Width * d.Height;
    if (map && d.Width > 0 && d.Height > 0 && pixels <= kMaxPixels && image.RasterBits) {
      GraphicsControlBlock gcb{};
      // If the first image has no graphics control block, the call below leaves this value in
      // place, and it matches no index.
      gcb.TransparentColor = NO_TRANSPARENT_COLOR;
      DGifSavedExtensionToGCB(gif, 0, &gcb);
      out.width = d.Width;
      out.height = d.Height;
      out.argb.assign((size_t)pixels, 0);
      for (long i = 0; i < pixels; ++i) {
        int index = image.RasterBits[i];
        // An index beyond the colour map is left transparent rather than read past the map.
        if (index == gcb.TransparentColor || index >= map->ColorCount) continue;
        const GifColorType& c = map->Colors[index];
        out.argb[(size_t)i] = 0xFF000000u | ((uint32_t)c.Red << 16) | ((uint32_t)c.Green << 8) | c.Blue;
      }
      ok = true;
    }
  }
  DGifCloseFile(gif, &error);
  return ok;
}

namespace {
// `mgr` must stay the first member: the library knows just its address, and JpegFail casts that
// back to the whole struct.
struct JpegError {
  jpeg_error_mgr mgr;
  jmp_buf jump;
  std::vector<unsigned char> row;  // lives outside the frame longjmp unwinds
};

// libjpeg expects this handler not to return, and its default one ends the process.
void JpegFail(j_common_ptr info) { longjmp(((JpegError*)info->err)->jump, 1); }
void JpegQuiet(j_common_ptr, int) {}
}  // namespace

bool DecodeJpeg(const void* data, size_t size, int& width, int& height, std::vector<uint32_t>& argb) {
  Out out{width, height, argb};
  jpeg_decompress_struct info;
  JpegError err;
  info.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = JpegFail;
  err.mgr.emit_message = JpegQuiet;
  std::vector<unsigned char>& row = err.row;
  // Set before the library calls that can fail. JpegFail returns here with 1, and the destroy call
  // releases what the library has allocated.
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, (const unsigned char*)data, (unsigned long)size);
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  // Asking for RGB gives three bytes a pixel for grayscale files too, which the p[0] to p[2] reads
  // rely on.
  info.out_color_space = JCS_RGB;
  if ((long)info.image_width * (long)info.image_height > kMaxPixels) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_start_decompress(&info);
  out.width = (int)info.output_width;
  out.height = (int)info.output_height;
  out.argb.assign((size_t)out.width * out.height, 0);
  row.resize((size_t)info.output_width * info.output_components);
  while (info.output_scanline < info.output_height) {
    JSAMPROW rows[1] = {row.data()};
    // Taken before the read, which moves output_scanline on.
    int y = (int)info.output_scanline;
    jpeg_read_scanlines(&info, rows, 1);
    uint32_t* dst = &out.argb[(size_t)y * out.width];
    for (int x = 0; x < out.width; ++x) {
      const unsigned char* p = &row[(size_t)x * info.output_components];
      dst[x] = 0xFF000000u | ((uint32_t)p[0] << 16) | ((uint32_t)p[1] << 8) | p[2];
    }
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace platform::codecs
