#include "judging/picture_diff.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace spokelet_test {

namespace {

// Another patch release of a library may move an edge pixel by a few
// levels; another glyph, place or word changes hundreds of pixels by far
// more.
constexpr int reference_pixel_tolerance = 8;
constexpr long reference_pixels_allowed = 20;

}  // namespace

bool ReferenceComparison::passes() const
{
    return off.count <= reference_pixels_allowed;
}

// Where one picture has a pixel and the other none, they differ by all of
// it.
ReferenceComparison compare_with_reference(const Image &picture, const Image &reference)
{
    ReferenceComparison c;
    c.difference = picture;
    const Pixel none{-255, -255, -255, -255};
    for (int y = 0; y < picture.height; y++) {
        for (int x = 0; x < picture.width; x++) {
            const Pixel &p = picture.at(x, y);
            const Pixel &q = reference.contains(x, y) ? reference.at(x, y) : none;
            const int by = std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b),
                                     std::abs(p.a - q.a)});
            if (by > reference_pixel_tolerance) {
                c.off.add(x, y, by, p);
            }
            const int shade = 255 - std::min(255, 4 * by);
            c.difference.at(x, y) = {shade, shade, shade, 255};
        }
    }
    const long missing = (static_cast<long>(reference.width) * reference.height) -
                         (static_cast<long>(std::min(picture.width, reference.width)) *
                          std::min(picture.height, reference.height));
    c.off.count += missing;
    if (missing > 0) {
        c.off.worst = 255.0;
    }
    return c;
}

std::string reference_finding(const ReferenceComparison &comparison)
{
    std::ostringstream s;
    s << "reference: " << comparison.off.count << " pixels off";
    if (comparison.off.count > 0) {
        s << ", worst by " << comparison.off.worst << "; first " << comparison.off.first;
    }
    s << " (per-pixel tolerance " << reference_pixel_tolerance << ", at most "
      << reference_pixels_allowed << " pixels)";
    return s.str();
}

}  // namespace spokelet_test
