#include "judging/judge.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>
#include <ostream>
#include <sstream>
#include <utility>

namespace spokelet_test {

namespace {

constexpr const char *no_ink_finding = "no ink where the word belongs";

std::ostream &operator<<(std::ostream &out, const Tally &t)
{
    out << t.count << " pixels off";
    if (t.count > 0) {
        out << ", worst by " << t.worst << "; first " << t.first;
    }
    return out;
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
        const SeenWord &s = a.words.at(word);
        const SeenWord &t = a.words.at(word + 5);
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

// What a word of the picture fails, one line each: its colour, each
// measure with what was expected, what it got and the tolerance.  Empty
// when the word is as the model says.
std::vector<std::string> word_failures(const SeenWord &seen, std::size_t word,
                                       const WordModel &model)
{
    std::vector<std::string> failures;
    if (seen.colour.count > 0) {
        failures.push_back(colour_finding(seen.colour, word));
    }
    if (seen.ink.area <= 0.0) {
        failures.emplace_back(no_ink_finding);
        return failures;
    }
    for (const Measure &c : word_measures(model.ink, seen.ink)) {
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

std::string model_finding(const ModelComparison &comparison)
{
    std::ostringstream detail;
    detail << "per-pixel tolerance none where at most one word's ink reaches, "
           << model_pixel_tolerance(2) << " of a level for each further word";
    if (comparison.off.count > 0) {
        const Rgb &m = comparison.first_model;
        detail << "; the model has rgb(" << m.r << "," << m.g << "," << m.b
               << ") at the first; of them, where the model puts each word's ink:";
        const char *separator = " ";
        for (std::size_t word = 0; word < word_count; word++) {
            if (comparison.word_off.at(word) > 0) {
                detail << separator << "word " << word << " " << comparison.word_off.at(word);
                separator = ", ";
            }
        }
        detail << "; where it puts no word's ink: " << comparison.stray_off;
    }
    return finding("model, pixel by pixel", comparison.off, detail.str());
}

// A verdict of one tally: a failure, in the words that `say` gives it,
// where any pixel is off.
Verdict found(const Tally &t, std::string (*say)(const Tally &))
{
    Verdict v;
    if (t.count > 0) {
        v.failures.push_back(say(t));
    }
    return v;
}

Verdict fully_opaque(const Evidence &evidence)
{
    return found(translucent_pixels(evidence.picture), translucent_finding);
}

Verdict on_the_palette(const Evidence &evidence)
{
    return found(off_palette_pixels(evidence.picture, evidence.model), off_palette_finding);
}

// The model draws every glyph where the wheel's geometry puts it, as the
// rasteriser draws it here, in its word's colour, so the picture matches
// it to the rounding where words meet, on any stack, with a reference or
// none.
Verdict like_the_model(const Evidence &evidence)
{
    const ModelComparison &c = evidence.model_comparison;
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
// white: the middle, the corners, between the words and beyond each
// word's top.
Verdict ink_only_in_the_glyphs(const Evidence &evidence)
{
    Verdict v;
    if (evidence.ink.stray.count > 0) {
        v.failures.push_back(stray_finding(evidence.ink.stray));
    }
    if (evidence.ink.crowded.count > 0) {
        v.failures.push_back(crowded_finding(evidence.ink.crowded));
    }
    return v;
}

Verdict each_word(const Evidence &evidence)
{
    Verdict v;
    std::vector<std::pair<const char *, double>> worst;
    for (std::size_t word = 0; word < word_count; word++) {
        const SeenWord &s = evidence.ink.words.at(word);
        v.word_failures.at(word) = word_failures(s, word, evidence.model.words.at(word));
        if (s.ink.area <= 0.0) {
            continue;
        }
        const std::vector<Measure> measures =
            word_measures(evidence.model.words.at(word).ink, s.ink);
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

Verdict opposite_words(const Evidence &evidence)
{
    Verdict v;
    v.failures = opposite_word_failures(evidence.ink);
    return v;
}

// The picture as it was looked at and kept for this rendering stack, where
// the reference judges this drawing (docs/testing.md, "Reference images").
Verdict like_the_reference(const Evidence &evidence)
{
    Verdict v;
    const Reference &r = evidence.reference;
    v.record.push_back("[  STACK   ] " + r.stack);
    if (!r.fails_because.empty()) {
        v.failures.push_back(r.fails_because);
        return v;
    }
    if (!r.why_not.empty()) {
        v.skipped = r.why_not;
        return v;
    }
    v.record.push_back("[ REFERENCE] " + r.named);
    if (!r.compares()) {
        v.failures.push_back("the reference cannot be compared: " + r.named + ": " +
                             r.not_comparable);
        return v;
    }
    if (!evidence.reference_comparison.passes()) {
        v.failures.push_back(reference_finding(evidence.reference_comparison) + ", compared with " +
                             r.named);
    }
    v.difference = &evidence.reference_comparison.difference;
    v.difference_name = "difference.png";
    return v;
}

// A whole number of pixels, degrees or points, as a line says it.
std::string amount(double value, const char *unit)
{
    const long whole = std::lround(std::abs(value));
    return std::to_string(whole) + " " + unit + (whole == 1 ? "" : "s");
}

double mean(const std::vector<double> &values)
{
    return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

// Whether every value lies within `by` of their mean.
bool agree(const std::vector<double> &values, double by)
{
    const double middle = mean(values);
    return std::all_of(values.begin(), values.end(),
                       [middle, by](double value) { return std::abs(value - middle) <= by; });
}

// Whether every value lies within `by` of nothing.
bool still(const std::vector<double> &values, double by)
{
    return std::all_of(values.begin(), values.end(),
                       [by](double value) { return std::abs(value) <= by; });
}

// Red and blue swapped: every word's own colour, where it shows, is the
// colour of the word opposite, and some word's differs from its own.
bool colours_swapped(const InkAttribution &ink)
{
    bool differs = false;
    for (std::size_t word = 0; word < word_count; word++) {
        const SeenWord &s = ink.words.at(word);
        if (s.covered == 0) {
            return false;
        }
        const double red = s.covered_red_sum / static_cast<double>(s.covered);
        const double own = expected_red(word) * 255.0;
        if (std::abs(red - (255.0 - own)) > 2 * colour_tolerance) {
            return false;
        }
        differs = differs || std::abs(red - own) > 10 * colour_tolerance;
    }
    return differs;
}

}  // namespace

std::string size_finding(const Image &picture)
{
    if (picture.width == canvas_size && picture.height == canvas_size) {
        return "";
    }
    if (picture.width == 0 || picture.height == 0) {
        return "there is no picture";
    }
    std::ostringstream s;
    s << "the picture is " << picture.width << " \u00d7 " << picture.height << " pixels, not "
      << canvas_size << " \u00d7 " << canvas_size;
    return s.str();
}

bool Verdict::passes() const
{
    return failures.empty() && std::all_of(word_failures.begin(), word_failures.end(),
                                           [](const auto &lines) { return lines.empty(); });
}

Evidence::Evidence(const Image &judged, const WheelModel &modelled, Reference kept)
    : picture(judged), model(modelled), reference(std::move(kept)),
      not_judged(size_finding(judged)), ink(attribute_ink(judged, modelled)),
      model_comparison(compare_with_model(judged, modelled))
{
    if (compared()) {
        reference_comparison = compare_with_reference(picture, reference.picture);
    }
}

const std::vector<Judgement> &judgements()
{
    static const std::vector<Judgement> list = {
        {"IsFullyOpaque", fully_opaque},
        {"HoldsOnlyWhiteAndRedBlueShades", on_the_palette},
        {"MatchesTheModelPixelByPixel", like_the_model},
        {"InkLiesOnlyWhereTheWordsGlyphsBelong", ink_only_in_the_glyphs},
        {"EachSpokeIsTheWordInItsOwnColourAndPlace", each_word},
        {"OppositeWordsSwapRedAndBlue", opposite_words},
        {"MatchesTheReferenceImageOfItsRenderingStack", like_the_reference, true},
    };
    return list;
}

// From each word's centroid and area beside the model's.  The rasteriser
// puts each glyph's origin on a whole pixel, so a word that moved by a
// fraction of a pixel moves by up to a pixel more or less on each axis:
// the words agree where each lies within a pixel of what the move gives
// it.  A wheel whose words all moved alike moves each word's centroid
// alike on the canvas; one whose words moved out along their rays, alike
// across each word's baseline; one turned about its centre, alike along
// each baseline, by the angle times the centroid's distance from the
// centre; and words set larger cover more, alike.
std::string what_moved(const Evidence &evidence)
{
    if (!evidence.judgeable()) {
        return "";
    }
    if (colours_swapped(evidence.ink)) {
        return "red and blue swapped";
    }
    std::vector<double> along;  // each word's centroid, along its baseline
    std::vector<double> out;    // across it, away from the wheel's centre
    std::vector<double> area;   // its ink, beside the model's
    std::vector<double> turn;   // in degrees clockwise, were it turned
    std::vector<double> right;  // on the canvas
    std::vector<double> down;
    for (std::size_t word = 0; word < word_count; word++) {
        const Moments &model = evidence.model.words.at(word).ink;
        const Moments &seen = evidence.ink.words.at(word).ink;
        if (seen.area <= 0.0 || model.area <= 0.0) {
            return "";
        }
        const double du = seen.mean_x() - model.mean_x();
        const double dv = seen.mean_y() - model.mean_y();
        const double t = word_angle(word) * pi / 180.0;
        along.push_back(du);
        out.push_back(-dv);
        area.push_back(seen.area / model.area);
        turn.push_back(du / (radius - model.mean_y()) * 180.0 / pi);
        right.push_back((du * std::cos(t)) - (dv * std::sin(t)));
        down.push_back((du * std::sin(t)) + (dv * std::cos(t)));
    }
    const double pixel = 1.0;  // what placing a glyph on a whole pixel may add
    const double half = 0.5;   // the least move that is said, in its own unit
    if (agree(area, 0.01) && std::abs(mean(area) - 1.0) > 0.02) {
        const double points = word_points() * (std::sqrt(mean(area)) - 1.0);
        if (std::abs(points) >= half) {
            return "the words " + amount(points, "point") + (points > 0.0 ? " larger" : " smaller");
        }
    }
    if (still(along, pixel) && agree(out, pixel) && std::abs(mean(out)) >= half) {
        return "every word " + amount(mean(out), "pixel") +
               (mean(out) > 0.0 ? " further out along its ray" : " further in along its ray");
    }
    if (still(out, pixel) && agree(along, pixel) && std::abs(mean(turn)) >= half) {
        return "each word turned " + amount(mean(turn), "degree") +
               (mean(turn) > 0.0 ? " further clockwise" : " further anticlockwise");
    }
    if (agree(right, pixel) && agree(down, pixel) &&
        (std::abs(mean(right)) >= half || std::abs(mean(down)) >= half)) {
        std::string where;
        if (std::abs(mean(right)) >= half) {
            where = amount(mean(right), "pixel") + (mean(right) > 0.0 ? " right" : " left");
        }
        if (std::abs(mean(down)) >= half) {
            where += (where.empty() ? "" : " and ") + amount(mean(down), "pixel") +
                     (mean(down) > 0.0 ? " below" : " above");
        }
        return "the wheel's centre " + where + " of the canvas's";
    }
    return "";
}

}  // namespace spokelet_test
