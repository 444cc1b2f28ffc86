// Pictures as the tests read and write them: PNG files, through cairo's
// own reader and writer.
#ifndef SPOKELET_TESTS_IMAGE_H
#define SPOKELET_TESTS_IMAGE_H

#include "harness/handles.h"

#include <cairo.h>

#include <cstddef>
#include <string>
#include <vector>

namespace spokelet_test {

struct Pixel {
    int r = 0, g = 0, b = 0, a = 0;
};

struct Image {
    std::string error;  // empty when the PNG was read
    int width = 0;
    int height = 0;
    std::vector<Pixel> pixels;  // row by row, alpha not premultiplied

    [[nodiscard]] bool contains(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < width && y < height;
    }
    [[nodiscard]] const Pixel &at(int x, int y) const { return pixels[index(x, y)]; }
    Pixel &at(int x, int y) { return pixels[index(x, y)]; }

    [[nodiscard]] std::size_t index(int x, int y) const
    {
        return (static_cast<std::size_t>(y) * static_cast<std::size_t>(width)) +
               static_cast<std::size_t>(x);
    }
};

// Read a PNG with cairo's own reader, whatever its size and pixel format.
Image load_png(const std::string &path);

// The pixels of a cairo image surface in the ARGB32 format.
Image image_of(cairo_surface_t *argb32);

// An opaque image as a cairo image surface (RGB24).
Surface image_surface(const Image &image);

// Write an opaque image as a PNG with cairo's own writer.
void save_png(const Image &image, const std::string &path);

}  // namespace spokelet_test

#endif
