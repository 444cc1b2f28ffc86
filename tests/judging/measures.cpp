#include "judging/measures.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <sstream>

namespace spokelet_test {

namespace {

bool on_canvas(int x, int y)
{
    return x >= 0 && y >= 0 && x < canvas_size && y < canvas_size;
}

bool is_white(const Pixel &p)
{
    return p.r == 255 && p.g == 255 && p.b == 255;
}

// Tallies the pixels for which `by` says how far off they are, 0 for none.
template <typename By>
Tally tally(const Image &image, By by)
{
    Tally t;
    for (int y = 0; y < image.height; y++) {
        for (int x = 0; x < image.width; x++) {
            const Pixel &p = image.at(x, y);
            const double off = by(x, y, p);
            if (off > 0.0) {
                t.add(x, y, off, p);
            }
        }
    }
    return t;
}

// Whether the model puts some of a word's ink on the pixel itself.
bool reaches(const WordModel &model, int x, int y)
{
    return model.at(x, y) > 0.0 || model.red_at(x, y) > 0.0 || model.blue_at(x, y) > 0.0;
}

// Covering a pixel's three colour components alike.
bool alike(const WordModel &model, int x, int y)
{
    return model.red_at(x, y) == model.at(x, y) && model.blue_at(x, y) == model.at(x, y);
}

// Fully covered in all three colour components.
bool solid(const WordModel &model, int x, int y)
{
    return model.at(x, y) >= 1.0 && model.red_at(x, y) >= 1.0 && model.blue_at(x, y) >= 1.0;
}

}  // namespace

double ink_coverage(double green)
{
    return (255.0 - green) / 255.0;
}

Tally translucent_pixels(const Image &image)
{
    return tally(image, [](int /*x*/, int /*y*/, const Pixel &p) { return 255.0 - p.a; });
}

Tally off_palette_pixels(const Image &image, const WheelModel &m)
{
    return tally(image, [&m](int x, int y, const Pixel &p) {
        const double mixture = p.r + p.b - p.g;
        double by = std::abs(mixture - 255.0);
        if (on_canvas(x, y)) {
            const Rgb &c = m.at(x, y);
            by = std::min(by, std::abs(mixture - (c.r + c.b - c.g)));
        }
        return by > 2 * colour_tolerance ? by : 0.0;
    });
}

// Where one word's ink reaches, or none, not at all: the model draws that
// word with the same rasteriser, in the same colour, onto the same white.
// Half a level for each word after the first: the rasteriser rounds what
// such a word keeps of the pixel beneath to a whole level, where the model
// keeps it exact.
double model_pixel_tolerance(int words)
{
    return words <= 1 ? 0.0 : 0.5 * (words - 1);
}

ModelComparison compare_with_model(const Image &picture, const WheelModel &m)
{
    ModelComparison c;
    c.worst_by_words.fill(-1.0);
    const int width = std::max(picture.width, canvas_size);
    const int height = std::max(picture.height, canvas_size);
    c.difference.width = width;
    c.difference.height = height;
    c.difference.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                               {255, 255, 255, 255});
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            const bool in_picture = picture.contains(x, y);
            const bool in_canvas = on_canvas(x, y);
            double by = 255.0;
            int words = 0;
            Rgb expected;
            if (in_picture && in_canvas) {
                const Pixel &p = picture.at(x, y);
                expected = m.at(x, y);
                by = std::max({std::abs(p.r - expected.r), std::abs(p.g - expected.g),
                               std::abs(p.b - expected.b), 255.0 - p.a});
                words = static_cast<int>(
                    std::count_if(m.words.begin(), m.words.end(),
                                  [x, y](const WordModel &model) { return reaches(model, x, y); }));
            }
            double &worst = c.worst_by_words.at(static_cast<std::size_t>(words));
            worst = std::max(worst, by);
            if (by <= model_pixel_tolerance(words)) {
                continue;
            }
            if (c.off.count == 0) {
                c.first_model = expected;
            }
            c.off.add(x, y, by, in_picture ? picture.at(x, y) : Pixel{});
            for (std::size_t word = 0; word < word_count; word++) {
                c.word_off.at(word) += in_canvas && reaches(m.words.at(word), x, y) ? 1 : 0;
            }
            c.stray_off += words == 0 ? 1 : 0;
            const int shade = 255 - std::min(255, 48 + static_cast<int>(std::lround(4 * by)));
            c.difference.at(x, y) = {shade, shade, shade, 255};
        }
    }
    return c;
}

// A coordinate that differs from the program's in its last bit can round a
// glyph's origin to the neighbouring pixel.
bool near_ink(const WordModel &model, int x, int y)
{
    for (int ny = std::max(0, y - 1); ny <= std::min(canvas_size - 1, y + 1); ny++) {
        for (int nx = std::max(0, x - 1); nx <= std::min(canvas_size - 1, x + 1); nx++) {
            if (reaches(model, nx, ny)) {
                return true;
            }
        }
    }
    return false;
}

// Splits each pixel's ink among the words whose glyphs reach it.  Where
// only one does, all of the ink is that word's.  Where two meet, the
// pixel's green and red say how much of each word's colour it holds: each
// word has no green and the background has no other colour, so
// 1 - g/255 is the total coverage and (r - g)/255 weighs the two reds.
InkAttribution attribute_ink(const Image &image, const WheelModel &m)
{
    InkAttribution a;
    for (int y = 0; y < image.height; y++) {
        for (int x = 0; x < image.width; x++) {
            const Pixel &p = image.at(x, y);
            if (is_white(p)) {
                continue;
            }
            if (!on_canvas(x, y)) {
                a.stray.add(x, y, 255.0 - p.g, p);
                continue;
            }
            std::array<std::size_t, 2> near{};
            std::size_t n = 0;
            for (std::size_t word = 0; word < word_count; word++) {
                if (near_ink(m.words.at(word), x, y)) {
                    if (n < 2) {
                        near.at(n) = word;
                    }
                    n++;
                }
            }
            if (n == 0) {
                a.stray.add(x, y, 255.0 - p.g, p);
                continue;
            }
            if (n > 2) {
                a.crowded.add(x, y, static_cast<double>(n), p);
                continue;
            }
            const double total = ink_coverage(p);
            const Point at0 = word_point(x, y, near[0], m.words.at(near[0]));
            if (n == 1) {
                SeenWord &s = a.words.at(near[0]);
                s.ink.add(at0, total);
                if (p.g == 0 && solid(m.words.at(near[0]), x, y)) {
                    s.covered++;
                    s.covered_red_sum += p.r;
                    const double red = expected_red(near[0]) * 255.0;
                    const double by = std::max(std::abs(p.r - red), std::abs(p.b - (255.0 - red)));
                    if (by > colour_tolerance) {
                        s.colour.add(x, y, by, p);
                    } else {
                        s.solid++;
                        s.red_sum += p.r;
                        s.blue_sum += p.b;
                    }
                }
                continue;
            }
            // Two words: solve c0 + c1 = total, red0 c0 + red1 c1 = (r - g)/255.
            // That holds where each word covers the three components alike;
            // where subpixel antialiasing covers them apart, the pixel's
            // colour no longer tells the words apart, and the later word,
            // drawn over the earlier, takes the coverage the model gives it.
            const WordModel &w0 = m.words.at(near[0]);
            const WordModel &w1 = m.words.at(near[1]);
            double c0 = 0.0;
            if (alike(w0, x, y) && alike(w1, x, y)) {
                const double red0 = expected_red(near[0]);
                const double red1 = expected_red(near[1]);
                const double reds = (p.r - p.g) / 255.0;
                c0 = std::clamp((reds - (red1 * total)) / (red0 - red1), 0.0, total);
            } else {
                c0 = total - std::min(total, w1.at(x, y));
            }
            a.words.at(near[0]).ink.add(at0, c0);
            a.words.at(near[1]).ink.add(word_point(x, y, near[1], m.words.at(near[1])), total - c0);
        }
    }
    return a;
}

bool Measure::passes() const
{
    return std::abs(actual - expected) <= tolerance;
}

std::vector<Measure> word_measures(const Moments &model, const Moments &seen)
{
    // The model is the rasteriser's own drawing of each glyph where the
    // wheel puts it, as it shows in the wheel, so the sound picture differs
    // from it only where two words' ink meets on a pixel: there the
    // picture's colour tells the two words' shares apart only to a level
    // of 255, which between two words of near colours is a few hundredths
    // of the pixel, and the more the words overlap, the more it shows.
    // The worst that the sound picture measured is given beside each
    // tolerance: the checks preset's runs (each face of faces.tsv, each
    // rendering of renderings.tsv, on Debian 12) print it on their
    // "[ MEASURED ]" lines, and the worst came under "scaled", whose words,
    // a tenth larger, overlap most.
    // The faults these judgements are for move the measures further: a
    // twentieth of a point of type size changes the ink area by 0.4 %, a
    // twentieth of a pixel of displacement or a fiftieth of a degree
    // moves a centroid by about that much.
    const double position = 0.04;  // worst 0.023 pixels
    const double spread = 0.03;    // worst 0.015 pixels
    // The outermost pixel centres that are at least half covered, which
    // move in steps of a whole pixel for the words at 0 and 180 degrees;
    // the sound picture measured none away from the model's.
    const double extent = 0.5;
    return {
        {"ink area (relative)", 1.0, seen.area / model.area, 0.002,
         "worst 0.00097 measured; a point of type size changes it by 7 %, another weight or "
         "width by more"},
        {"centroid along the baseline", model.mean_x(), seen.mean_x(), position,
         "the word centred on its ray, on the wheel's centre, at its angle"},
        {"centroid across the baseline", model.mean_y(), seen.mean_y(), position,
         "the top of its layout box on the rim, on the wheel's centre"},
        {"spread along the baseline", model.spread_x(), seen.spread_x(), spread,
         "the word's width: its size and stretch"},
        {"spread across the baseline", model.spread_y(), seen.spread_y(), spread,
         "the word's height: its size"},
        {"slant", model.slant(), seen.slant(), 0.008,
         "worst 0.0030 measured; an upright face, where a 12 degree oblique adds about 0.2"},
        {"left end of the ink", model.left, seen.left, extent, "where the ink must reach"},
        {"right end of the ink", model.right, seen.right, extent, "where the ink must reach"},
        {"outer edge of the ink", model.top, seen.top, extent, "where the ink must reach"},
        {"inner edge of the ink", model.bottom, seen.bottom, extent, "where the ink must reach"},
    };
}

}  // namespace spokelet_test
