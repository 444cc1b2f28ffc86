/*
 * Moves pictures between PNG files, cairo surfaces and an Image, whose pixels are stored row by
 * row with straight, not premultiplied, components. Loading goes from file to ARGB32 surface to
 * pixels; saving packs the pixels into an RGB24 surface, which cairo then writes out. Alpha is
 * dropped on the way out, so a saved picture loads back fully opaque. A failed load is reported in
 * the returned Image, a failed save by an exception.
 */
#include "image.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace spokelet_test {

// Does not throw on a cairo failure: the status text goes into error and the Image comes back
// before its size and pixels are set, so callers must look at error first.
Image load_png(const std::string &path)
{
    Image image;
    cairo_surface_t *loaded = cairo_image_surface_create_from_png(path.c_str());
    cairo_status_t status = cairo_surface_status(loaded);
    if (status != CAIRO_STATUS_SUCCESS) {
        image.error = cairo_status_to_string(status);
        cairo_surface_destroy(loaded);
        return image;
    }

    // cairo reads a PNG into whichever of its formats fits (16 bits a
    // component, for instance, where it can); copied onto an ARGB32
    // surface, every one reads alike.
    const int width = cairo_image_surface_get_width(loaded);
    const int height = cairo_image_surface_get_height(loaded);
    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t *cr = cairo_create(surface);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, loaded, 0.0, 0.0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(loaded);
    // Pending drawing must reach memory before the pixels are read directly below.
    cairo_surface_flush(surface);
    status = cairo_surface_status(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        image.error = cairo_status_to_string(status);
        cairo_surface_destroy(surface);
        return image;
    }

    image.width = width;
    image.height = height;
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char *data = cairo_image_surface_get_data(surface);
    image.pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; y++) {
        // The stride counts bytes and may exceed width * 4, so the row offset is taken on the byte
        // pointer before the cast.
        const auto *row =
            reinterpret_cast<const uint32_t *>(data + (static_cast<std::ptrdiff_t>(y) * stride));
        for (int x = 0; x < width; x++) {
            // Native-endian premultiplied ARGB.
            const uint32_t v = row[x];
            Pixel p;
            p.a = static_cast<int>(v >> 24);
            p.r = static_cast<int>((v >> 16) & 0xff);
            p.g = static_cast<int>((v >> 8) & 0xff);
            p.b = static_cast<int>(v & 0xff);
            // Undoes the premultiplication, with p.a / 2 added to round to nearest: a stored red
            // of 64 at alpha 128 gives (16320 + 64) / 128 = 128. Alpha 0 would divide by zero, and
            // 255 needs no change.
            if (p.a != 0 && p.a != 255) {
                p.r = (p.r * 255 + p.a / 2) / p.a;
                p.g = (p.g * 255 + p.a / 2) / p.a;
                p.b = (p.b * 255 + p.a / 2) / p.a;
            }
            image.pixels.push_back(p);
        }
    }
    cairo_surface_destroy(surface);
    return image;
}

// The caller owns the returned surface and must destroy it.
cairo_surface_t *image_surface(const Image &image)
{
    cairo_surface_t *surface =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, image.width, image.height);
    cairo_surface_flush(surface);
    unsigned char *data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < image.height; y++) {
        auto *row = reinterpret_cast<uint32_t *>(data + (static_cast<std::ptrdiff_t>(y) * stride));
        for (int x = 0; x < image.width; x++) {
            const Pixel &p = image.at(x, y);
            // Components must lie in 0 to 255, or they spill into their neighbours' bits.
            row[x] = static_cast<uint32_t>(p.r) << 16 | static_cast<uint32_t>(p.g) << 8 |
                     static_cast<uint32_t>(p.b);
        }
    }
    // Cairo must be told that its memory was written directly.
    cairo_surface_mark_dirty(surface);
    return surface;
}

void save_png(const Image &image, const std::string &path)
{
    cairo_surface_t *surface = image_surface(image);
    const cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    // Released before the status is checked, so the throw leaks nothing.
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error("cannot write " + path + ": " + cairo_status_to_string(status));
    }
}

}  // namespace spokelet_test
