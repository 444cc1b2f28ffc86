/*
 * Moves pictures between PNG files, cairo surfaces and the plain pixel list in Image. Reading goes
 * through load_png, which brings the file to ARGB32 and hands it to image_of to unpack; writing
 * goes through save_png, which has image_surface pack the pixels as RGB24. A failed read comes
 * back as text in the image's error, whereas a failed write throws.
 */
#include "harness/image.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace spokelet_test {

Image load_png(const std::string &path)
{
    Image image;
    const Surface loaded(cairo_image_surface_create_from_png(path.c_str()));
    cairo_status_t status = cairo_surface_status(loaded.get());
    // On failure the image keeps its zero size and empty pixel list, so only the error is set.
    if (status != CAIRO_STATUS_SUCCESS) {
        image.error = cairo_status_to_string(status);
        return image;
    }

    // cairo reads a PNG into whichever of its formats fits (16 bits a
    // component, for instance, where it can); copied onto an ARGB32
    // surface, every one reads alike.
    const int width = cairo_image_surface_get_width(loaded.get());
    const int height = cairo_image_surface_get_height(loaded.get());
    const Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    {
        const Context cr(cairo_create(surface.get()));
        // SOURCE copies colour and alpha as they are instead of blending them over what the
        // surface holds.
        cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr.get(), loaded.get(), 0.0, 0.0);
        cairo_paint(cr.get());
    }
    status = cairo_surface_status(surface.get());
    if (status != CAIRO_STATUS_SUCCESS) {
        image.error = cairo_status_to_string(status);
        return image;
    }
    return image_of(surface.get());
}

Image image_of(cairo_surface_t *argb32)
{
    // Drawing still pending in cairo must reach memory before the pixels are read directly.
    cairo_surface_flush(argb32);
    Image image;
    image.width = cairo_image_surface_get_width(argb32);
    image.height = cairo_image_surface_get_height(argb32);
    const int stride = cairo_image_surface_get_stride(argb32);
    const unsigned char *data = cairo_image_surface_get_data(argb32);
    image.pixels.reserve(static_cast<std::size_t>(image.width) *
                         static_cast<std::size_t>(image.height));
    for (int y = 0; y < image.height; y++) {
        // The stride counts bytes and may exceed four times the width, so the row offset is added
        // before the cast.
        const auto *row =
            reinterpret_cast<const uint32_t *>(data + (static_cast<std::ptrdiff_t>(y) * stride));
        for (int x = 0; x < image.width; x++) {
            // Native-endian premultiplied ARGB.
            const uint32_t v = row[x];
            Pixel p;
            p.a = static_cast<int>(v >> 24);
            p.r = static_cast<int>((v >> 16) & 0xff);
            p.g = static_cast<int>((v >> 8) & 0xff);
            p.b = static_cast<int>(v & 0xff);
            // Undoes the premultiplication, rounding to nearest: alpha 128 with red 64 gives
            // (16320 + 64) / 128 = 128. Alpha 0 would divide by zero, and 255 needs no change.
            if (p.a != 0 && p.a != 255) {
                p.r = (p.r * 255 + p.a / 2) / p.a;
                p.g = (p.g * 255 + p.a / 2) / p.a;
                p.b = (p.b * 255 + p.a / 2) / p.a;
            }
            image.pixels.push_back(p);
        }
    }
    return image;
}

Surface image_surface(const Image &image)
{
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, image.width, image.height));
    cairo_surface_flush(surface.get());
    unsigned char *data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < image.height; y++) {
        auto *row = reinterpret_cast<uint32_t *>(data + (static_cast<std::ptrdiff_t>(y) * stride));
        for (int x = 0; x < image.width; x++) {
            const Pixel &p = image.at(x, y);
            // Alpha is dropped, as RGB24 ignores the top byte. Each component must lie in 0 to
            // 255, or its bits spill into its neighbour's.
            row[x] = static_cast<uint32_t>(p.r) << 16 | static_cast<uint32_t>(p.g) << 8 |
                     static_cast<uint32_t>(p.b);
        }
    }
    // Tells cairo that the pixels changed behind its back, so that it uses nothing it cached
    // earlier.
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

void save_png(const Image &image, const std::string &path)
{
    // The temporary surface lives until the end of this statement, so it outlasts the write.
    const cairo_status_t status =
        cairo_surface_write_to_png(image_surface(image).get(), path.c_str());
    if (status != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error("cannot write " + path + ": " + cairo_status_to_string(status));
    }
}

}  // namespace spokelet_test
