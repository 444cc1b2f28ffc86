#include "judge.h"

#include "files.h"
#include "switches.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <ostream>
#include <sstream>
#include <utility>

namespace spokelet_test {

void Tally::add(int x, int y, double by, const Pixel &p)
{
    if (off++ == 0) {
        std::ostringstream s;
        s << "(" << x << "," << y << ") is rgba(" << p.r << "," << p.g << "," << p.b << "," << p.a
          << ")";
        first = s.str();
    }
    worst = std::max(worst, by);
}

namespace {

// Colour components may differ from the exact value by one level of 255:
// cairo stores colours at 16 bits and the PNG holds 8.
constexpr double colour_tolerance = 1.0;

// Another patch release of a library may move an edge pixel by a few
// levels; another glyph, place or word changes hundreds of pixels by far
// more.
constexpr int reference_pixel_tolerance = 8;
constexpr long reference_pixels_allowed = 20;

constexpr const char *no_ink_finding = "no ink where the word belongs";

// One measure of a spoke, beside what the model says it must be.
struct Measure {
    const char *what;
    double expected;
    double actual;
    double tolerance;
    const char *why;

    [[nodiscard]] bool passes() const { return std::abs(actual - expected) <= tolerance; }
};

std::ostream &operator<<(std::ostream &out, const Tally &t)
{
    out << t.off << " pixels off";
    if (t.off > 0) {
        out << ", worst by " << t.worst << "; first " << t.first;
    }
    return out;
}

bool on_canvas(int x, int y)
{
    return x >= 0 && y >= 0 && x < canvas_size && y < canvas_size;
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

}  // namespace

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

namespace {

// How far each component of a pixel, in levels of 255, may lie from the
// model's where the ink of `words` words reaches it.  Where one word's ink
// reaches, or none, not at all: the model draws that word with the same
// rasteriser, in the same colour, onto the same white.  Half a level for
// each word after the first: the rasteriser rounds what such a word keeps
// of the pixel beneath to a whole level, where the model keeps it exact.
double model_pixel_tolerance(int words)
{
    return words <= 1 ? 0.0 : 0.5 * (words - 1);
}

// Whether the model puts some of a word's ink on the pixel itself.
bool reaches(const SpokeModel &spoke, int x, int y)
{
    return spoke.at(x, y) > 0.0 || spoke.red_at(x, y) > 0.0 || spoke.blue_at(x, y) > 0.0;
}

}  // namespace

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
                words = static_cast<int>(std::count_if(
                    m.spokes.begin(), m.spokes.end(),
                    [x, y](const SpokeModel &spoke) { return reaches(spoke, x, y); }));
            }
            double &worst = c.worst_by_words.at(static_cast<std::size_t>(words));
            worst = std::max(worst, by);
            if (by <= model_pixel_tolerance(words)) {
                continue;
            }
            if (c.off.off == 0) {
                c.first_model = expected;
            }
            c.off.add(x, y, by, in_picture ? picture.at(x, y) : Pixel{});
            for (std::size_t word = 0; word < word_count; word++) {
                c.spoke_off.at(word) += in_canvas && reaches(m.spokes.at(word), x, y) ? 1 : 0;
            }
            c.stray_off += words == 0 ? 1 : 0;
            const int shade = 255 - std::min(255, 48 + static_cast<int>(std::lround(4 * by)));
            c.difference.at(x, y) = {shade, shade, shade, 255};
        }
    }
    return c;
}

namespace {

bool is_white(const Pixel &p)
{
    return p.r == 255 && p.g == 255 && p.b == 255;
}

}  // namespace

// A coordinate that differs from the program's in its last bit can round a
// glyph's origin to the neighbouring pixel.
bool near_ink(const SpokeModel &spoke, int x, int y)
{
    for (int ny = std::max(0, y - 1); ny <= std::min(canvas_size - 1, y + 1); ny++) {
        for (int nx = std::max(0, x - 1); nx <= std::min(canvas_size - 1, x + 1); nx++) {
            if (reaches(spoke, nx, ny)) {
                return true;
            }
        }
    }
    return false;
}

namespace {

// Covering a pixel's three colour components alike.
bool alike(const SpokeModel &spoke, int x, int y)
{
    return spoke.red_at(x, y) == spoke.at(x, y) && spoke.blue_at(x, y) == spoke.at(x, y);
}

// Fully covered in all three colour components.
bool solid(const SpokeModel &spoke, int x, int y)
{
    return spoke.at(x, y) >= 1.0 && spoke.red_at(x, y) >= 1.0 && spoke.blue_at(x, y) >= 1.0;
}

}  // namespace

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
                if (near_ink(m.spokes.at(word), x, y)) {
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
            const Point at0 = word_point(x, y, near[0], m.spokes.at(near[0]));
            if (n == 1) {
                Spoke &s = a.spokes.at(near[0]);
                s.ink.add(at0, total);
                if (p.g == 0 && solid(m.spokes.at(near[0]), x, y)) {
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
            const SpokeModel &s0 = m.spokes.at(near[0]);
            const SpokeModel &s1 = m.spokes.at(near[1]);
            double c0 = 0.0;
            if (alike(s0, x, y) && alike(s1, x, y)) {
                const double red0 = expected_red(near[0]);
                const double red1 = expected_red(near[1]);
                const double reds = (p.r - p.g) / 255.0;
                c0 = std::clamp((reds - (red1 * total)) / (red0 - red1), 0.0, total);
            } else {
                c0 = total - std::min(total, s1.at(x, y));
            }
            a.spokes.at(near[0]).ink.add(at0, c0);
            a.spokes.at(near[1]).ink.add(word_point(x, y, near[1], m.spokes.at(near[1])),
                                         total - c0);
        }
    }
    return a;
}

namespace {

// Each measure of a spoke, beside what the model says it must be.
std::vector<Measure> spoke_measures(const Moments &model, const Moments &spoke)
{
    // The model is the rasteriser's own drawing of each glyph where the
    // wheel puts it, as it shows in the wheel, so the sound picture differs
    // from it only where two words' ink meets on a pixel: there the
    // picture's colour tells the two words' shares apart only to a level
    // of 255, which between two words of near colours is a few hundredths
    // of the pixel.  Each tolerance is ten times the worst that the sound
    // picture measured over 23 sans faces and seven renderings (greyscale,
    // subpixel rgb and vbgr, full and no hinting, the autohinter, no
    // antialiasing), on Debian 12 and 13; the worst is given beside it.
    // The faults these checks are for move the measures further: a
    // twentieth of a point of type size changes the ink area by 0.4 %, a
    // twentieth of a pixel of displacement or a fiftieth of a degree
    // moves a centroid by about that much.
    const double position = 0.04;  // worst 0.0034 pixels
    const double spread = 0.03;    // worst 0.0028 pixels
    // The outermost pixel centres that are at least half covered, which
    // move in steps of a whole pixel for the words at 0 and 180 degrees;
    // the sound picture measured none away from the model's.
    const double extent = 0.5;
    return {
        {"ink area (relative)", 1.0, spoke.area / model.area, 0.002,
         "worst 0.00016 measured; a point of type size changes it by 7 %, another weight or "
         "width by more"},
        {"centroid along the baseline", model.mean_x(), spoke.mean_x(), position,
         "the word centred on its ray, on the wheel's centre, at its angle"},
        {"centroid across the baseline", model.mean_y(), spoke.mean_y(), position,
         "the top of its layout box on the rim, on the wheel's centre"},
        {"spread along the baseline", model.spread_x(), spoke.spread_x(), spread,
         "the word's width: its size and stretch"},
        {"spread across the baseline", model.spread_y(), spoke.spread_y(), spread,
         "the word's height: its size"},
        {"slant", model.slant(), spoke.slant(), 0.008,
         "worst 0.0007 measured; an upright face, where a 12 degree oblique adds about 0.2"},
        {"left end of the ink", model.left, spoke.left, extent, "where the ink must reach"},
        {"right end of the ink", model.right, spoke.right, extent, "where the ink must reach"},
        {"outer edge of the ink", model.top, spoke.top, extent, "where the ink must reach"},
        {"inner edge of the ink", model.bottom, spoke.bottom, extent, "where the ink must reach"},
    };
}

std::string finding(const char *what, const Tally &t, const std::string &detail)
{
    std::ostringstream s;
    s << what << ": " << t << " (" << detail << ")";
    return s.str();
}

// What the picture fails, one line each, as the tests and the report say
// it: what is wrong, how many pixels, by how much at worst, and where first.
std::string translucent_finding(const Tally &translucent)
{
    return finding("not fully opaque", translucent, "by how much of 255 each misses it");
}

std::string off_palette_finding(const Tally &off_palette)
{
    std::ostringstream tolerance;
    tolerance << "tolerance " << 2 * colour_tolerance;
    return finding("neither white nor a red-blue shade", off_palette, tolerance.str());
}

std::string stray_finding(const Tally &stray)
{
    return finding("ink more than a pixel away from every word's glyphs", stray,
                   "by how much the pixel is covered, of 255");
}

std::string crowded_finding(const Tally &crowded)
{
    return finding("ink where more than two words meet", crowded, "by how many words");
}

std::string colour_finding(const Tally &colour, std::size_t word)
{
    const double red = expected_red(word) * 255.0;
    std::ostringstream detail;
    detail << "expected rgb(" << red << ",0," << 255 - red << "), tolerance " << colour_tolerance;
    return finding("colour", colour, detail.str());
}

// Words i and i + 5 have each other's red and blue: a line for each pair
// that does not.
std::vector<std::string> opposite_word_failures(const InkAttribution &a)
{
    std::vector<std::string> failures;
    for (std::size_t word = 0; word < 5; word++) {
        const Spoke &s = a.spokes.at(word);
        const Spoke &t = a.spokes.at(word + 5);
        std::ostringstream line;
        line << "words " << word << " and " << word + 5 << ": ";
        if (s.solid == 0 || t.solid == 0) {
            line << "no pixel of the word's own colour in one of them";
            failures.push_back(line.str());
            continue;
        }
        const double red = s.red_sum / static_cast<double>(s.solid);
        const double blue = s.blue_sum / static_cast<double>(s.solid);
        const double opposite_red = t.red_sum / static_cast<double>(t.solid);
        const double opposite_blue = t.blue_sum / static_cast<double>(t.solid);
        if (std::abs(red - opposite_blue) > colour_tolerance ||
            std::abs(blue - opposite_red) > colour_tolerance) {
            line << "red and blue " << red << " and " << blue << ", opposite " << opposite_red
                 << " and " << opposite_blue << " (tolerance " << colour_tolerance << ")";
            failures.push_back(line.str());
        }
    }
    return failures;
}

// What a spoke of the picture fails, one line each: its colour, each
// measure with what was expected, what it got and the tolerance.  Empty
// when the spoke is as the model says.
std::vector<std::string> spoke_failures(const Spoke &spoke, std::size_t word,
                                        const SpokeModel &model)
{
    std::vector<std::string> failures;
    if (spoke.colour.off > 0) {
        failures.push_back(colour_finding(spoke.colour, word));
    }
    if (spoke.ink.area <= 0.0) {
        failures.emplace_back(no_ink_finding);
        return failures;
    }
    for (const Measure &c : spoke_measures(model.ink, spoke.ink)) {
        if (!c.passes()) {
            std::ostringstream s;
            s << c.what << ": expected " << c.expected << ", got " << c.actual << ", tolerance "
              << c.tolerance << ", in pixels of the word's own frame unless relative (" << c.why
              << ")";
            failures.push_back(s.str());
        }
    }
    return failures;
}

}  // namespace

bool ReferenceComparison::passes() const
{
    return off.off <= reference_pixels_allowed;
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
    c.off.off += missing;
    if (missing > 0) {
        c.off.worst = 255.0;
    }
    return c;
}

namespace {

std::string model_finding(const ModelComparison &comparison)
{
    std::ostringstream detail;
    detail << "per-pixel tolerance none where at most one word's ink reaches, "
           << model_pixel_tolerance(2) << " of a level for each further word";
    if (comparison.off.off > 0) {
        const Rgb &m = comparison.first_model;
        detail << "; the model has rgb(" << m.r << "," << m.g << "," << m.b
               << ") at the first; of them, where the model puts each word's ink:";
        const char *separator = " ";
        for (std::size_t word = 0; word < word_count; word++) {
            if (comparison.spoke_off.at(word) > 0) {
                detail << separator << "word " << word << " " << comparison.spoke_off.at(word);
                separator = ", ";
            }
        }
        detail << "; where it puts no word's ink: " << comparison.stray_off;
    }
    return finding("model, pixel by pixel", comparison.off, detail.str());
}

std::string reference_finding(const ReferenceComparison &comparison)
{
    std::ostringstream detail;
    detail << "per-pixel tolerance " << reference_pixel_tolerance << ", at most "
           << reference_pixels_allowed << " pixels";
    return finding("reference", comparison.off, detail.str());
}

}  // namespace

std::string size_finding(const Image &picture)
{
    if (picture.width == canvas_size && picture.height == canvas_size) {
        return "";
    }
    std::ostringstream s;
    s << "the picture is " << picture.width << " \u00d7 " << picture.height << " pixels, not "
      << canvas_size << " \u00d7 " << canvas_size;
    return s.str();
}

bool Verdict::passes() const
{
    return failures.empty() && std::all_of(spoke_failures.begin(), spoke_failures.end(),
                                           [](const auto &lines) { return lines.empty(); });
}

Evidence::Evidence(const Image &judged, const WheelModel &modelled, ReferenceChoice chosen)
    : picture(judged), model(modelled), ink(attribute_ink(judged, modelled)),
      model_comparison(compare_with_model(judged, modelled)), reference(std::move(chosen))
{
    if (reference.use != ReferenceChoice::Use::judges) {
        return;
    }
    reference_picture = load_png(reference.path);
    if (!reference_picture.error.empty()) {
        not_comparable = reference_picture.error;
    } else if (reference_picture.width != picture.width ||
               reference_picture.height != picture.height) {
        std::ostringstream size;
        size << "it is " << reference_picture.width << " \u00d7 " << reference_picture.height
             << " pixels, the picture " << picture.width << " \u00d7 " << picture.height;
        not_comparable = size.str();
    } else {
        reference_comparison = compare_with_reference(picture, reference_picture);
        compared_with_reference = true;
    }
}

namespace {

Verdict found(const Tally &t, std::string (*finding)(const Tally &))
{
    Verdict v;
    if (t.off > 0) {
        v.failures.push_back(finding(t));
    }
    return v;
}

Verdict fully_opaque(const Evidence &j)
{
    return found(translucent_pixels(j.picture), translucent_finding);
}

Verdict on_the_palette(const Evidence &j)
{
    return found(off_palette_pixels(j.picture, j.model), off_palette_finding);
}

// The model draws every glyph where the wheel's geometry puts it, as the
// rasteriser draws it here, in its word's colour, so the picture matches
// it to the rounding where words meet, on any stack, with a reference or
// none.
Verdict like_the_model(const Evidence &j)
{
    const ModelComparison &c = j.model_comparison;
    Verdict v;
    if (!c.passes()) {
        v.failures.push_back(model_finding(c));
    }
    for (std::size_t words = 0; words <= word_count; words++) {
        const double worst = c.worst_by_words.at(words);
        if (worst >= 0.0) {
            const int n = static_cast<int>(words);
            std::ostringstream line;
            line << "[ MEASURED ] pixels that " << n << " words' ink reaches: worst " << worst
                 << " levels from the model (tolerance " << model_pixel_tolerance(n) << ")";
            v.record.push_back(line.str());
        }
    }
    v.difference = &c.difference;
    v.difference_name = "model-difference.png";
    return v;
}

// Outside the ten words' glyphs, as the model places them, the canvas is
// white: the middle, the corners, between the spokes and beyond each
// word's top.
Verdict ink_only_in_the_glyphs(const Evidence &j)
{
    Verdict v;
    if (j.ink.stray.off > 0) {
        v.failures.push_back(stray_finding(j.ink.stray));
    }
    if (j.ink.crowded.off > 0) {
        v.failures.push_back(crowded_finding(j.ink.crowded));
    }
    return v;
}

Verdict each_spoke(const Evidence &j)
{
    Verdict v;
    std::vector<std::pair<const char *, double>> worst;
    for (std::size_t word = 0; word < word_count; word++) {
        const Spoke &s = j.ink.spokes.at(word);
        v.spoke_failures.at(word) = spoke_failures(s, word, j.model.spokes.at(word));
        if (s.ink.area <= 0.0) {
            continue;
        }
        const std::vector<Measure> measures = spoke_measures(j.model.spokes.at(word).ink, s.ink);
        worst.resize(measures.size(), {"", 0.0});
        for (std::size_t i = 0; i < measures.size(); i++) {
            const Measure &m = measures[i];
            worst[i] = {m.what, std::max(worst[i].second, std::abs(m.actual - m.expected))};
        }
    }
    for (const auto &[what, by] : worst) {
        std::ostringstream line;
        line << "[ MEASURED ] " << what << ": worst " << by << " from the model";
        v.record.push_back(line.str());
    }
    return v;
}

Verdict opposite_words(const Evidence &j)
{
    Verdict v;
    v.failures = opposite_word_failures(j.ink);
    return v;
}

// The picture as it was looked at and kept for this rendering stack, where
// the reference judges this drawing (docs/testing.md, "Reference images").
Verdict like_the_reference(const Evidence &j)
{
    Verdict v;
    const ReferenceChoice &r = j.reference;
    v.record.push_back("[  STACK   ] " + r.stack);
    const std::string why_not = r.why_not(j.model.fingerprint);
    if (r.use == ReferenceChoice::Use::no_fingerprint ||
        (r.use == ReferenceChoice::Use::other_drawing &&
         switched_on("SPOKELET_REFERENCE_REQUIRED"))) {
        v.failures.push_back(why_not);
        return v;
    }
    if (!why_not.empty()) {
        v.skipped = why_not;
        return v;
    }
    v.record.push_back("[ REFERENCE] " + r.path);
    if (!j.compared_with_reference) {
        v.failures.push_back("the reference cannot be compared: " + r.path + ": " +
                             j.not_comparable);
        return v;
    }
    if (!j.reference_comparison.passes()) {
        v.failures.push_back(reference_finding(j.reference_comparison) + ", compared with " +
                             r.path);
    }
    v.difference = &j.reference_comparison.difference;
    v.difference_name = "difference.png";
    return v;
}

std::string rebaseline_reference(const Evidence &j)
{
    save_png(j.picture, j.reference.path);
    write_file(fingerprint_path(j.reference.path), j.model.fingerprint + "\n");
    return "wrote the picture as the reference for " + j.reference.stack + ": " + j.reference.path +
           ", and the model's fingerprint beside it; look at it before "
           "committing it";
}

}  // namespace

const std::vector<PictureCheck> &picture_checks()
{
    static const std::vector<PictureCheck> checks = {
        {"IsFullyOpaque", fully_opaque},
        {"HoldsOnlyWhiteAndRedBlueShades", on_the_palette},
        {"MatchesTheModelPixelByPixel", like_the_model},
        {"InkLiesOnlyWhereTheWordsGlyphsBelong", ink_only_in_the_glyphs},
        {"EachSpokeIsTheWordInItsOwnColourAndPlace", each_spoke},
        {"OppositeWordsSwapRedAndBlue", opposite_words},
        {"MatchesTheReferenceImageOfItsRenderingStack", like_the_reference, rebaseline_reference},
    };
    return checks;
}

}  // namespace spokelet_test
