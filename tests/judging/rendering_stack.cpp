#include "judging/rendering_stack.h"

#include "harness/handles.h"
#include "judging/wheel_model.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <glib.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-font.h>

#include <algorithm>
#include <array>
#include <iomanip>
#include <sstream>
#include <vector>

namespace spokelet_test {

namespace {

// A name of the font's, in English where the font has one in English.
std::string english_name(FcPattern *pattern, const char *object, const char *lang_object)
{
    const FcChar8 *first = nullptr;
    FcChar8 *value = nullptr;
    FcChar8 *lang = nullptr;
    for (int i = 0; FcPatternGetString(pattern, object, i, &value) == FcResultMatch; i++) {
        if (first == nullptr) {
            first = value;
        }
        if (FcPatternGetString(pattern, lang_object, i, &lang) == FcResultMatch &&
            std::string(reinterpret_cast<const char *>(lang)) == "en") {
            return reinterpret_cast<const char *>(value);
        }
    }
    return first != nullptr ? reinterpret_cast<const char *>(first) : "";
}

// How the rasteriser draws the face: fontconfig's options for it, read as
// cairo reads them, merged with the options Pango gives its scaled font.
// Settings that cannot change a pixel are left out, so that each rendering
// has one name: the subpixel order where antialiasing is greyscale (no
// order and "none" draw alike), the LCD filter except for subpixel
// antialiasing, the hint style for monochrome glyphs (which are always
// hinted to the pixel grid), the autohinter where nothing is hinted,
// embedded bitmaps where the face has none.  "medium" and "full" hinting
// draw alike.
std::vector<std::string> rendering_options(PangoFont *font, FcPattern *pattern)
{
    FcBool antialias = FcTrue;
    FcBool hinting = FcTrue;
    FcBool autohint = FcFalse;
    FcBool embolden = FcFalse;
    FcBool bitmaps = FcFalse;
    int hintstyle = FC_HINT_FULL;
    int rgba = FC_RGBA_UNKNOWN;
    int lcdfilter = FC_LCD_DEFAULT;
    FcPatternGetBool(pattern, FC_ANTIALIAS, 0, &antialias);
    FcPatternGetBool(pattern, FC_HINTING, 0, &hinting);
    FcPatternGetBool(pattern, FC_AUTOHINT, 0, &autohint);
    FcPatternGetBool(pattern, FC_EMBOLDEN, 0, &embolden);
    FcPatternGetBool(pattern, FC_EMBEDDED_BITMAP, 0, &bitmaps);
    FcPatternGetInteger(pattern, FC_HINT_STYLE, 0, &hintstyle);
    FcPatternGetInteger(pattern, FC_RGBA, 0, &rgba);
    FcPatternGetInteger(pattern, FC_LCD_FILTER, 0, &lcdfilter);
    if (!hinting) {
        hintstyle = FC_HINT_NONE;
    }

    cairo_scaled_font_t *scaled = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(font));
    const FontOptions options(cairo_font_options_create());
    cairo_scaled_font_get_font_options(scaled, options.get());
    const cairo_antialias_t asked = cairo_font_options_get_antialias(options.get());
    const cairo_hint_style_t asked_hints = cairo_font_options_get_hint_style(options.get());
    const bool metrics =
        cairo_font_options_get_hint_metrics(options.get()) != CAIRO_HINT_METRICS_OFF;
    bool fixed_sizes = false;
    if (FT_Face face = cairo_ft_scaled_font_lock_face(scaled)) {
        fixed_sizes = FT_HAS_FIXED_SIZES(face);
        cairo_ft_scaled_font_unlock_face(scaled);
    }

    const std::array<const char *, 6> orders = {"", "rgb", "bgr", "vrgb", "vbgr", ""};
    const std::string order = orders.at(static_cast<std::size_t>(std::clamp(rgba, 0, 5)));
    const bool mono = !antialias || asked == CAIRO_ANTIALIAS_NONE;
    const bool subpixel = !mono && (asked == CAIRO_ANTIALIAS_SUBPIXEL ||
                                    (asked == CAIRO_ANTIALIAS_DEFAULT && !order.empty()));
    if (asked_hints == CAIRO_HINT_STYLE_NONE) {
        hintstyle = FC_HINT_NONE;
    } else if (asked_hints != CAIRO_HINT_STYLE_DEFAULT && hintstyle != FC_HINT_NONE) {
        hintstyle = static_cast<int>(asked_hints) - 1;
    }
    if (hintstyle == FC_HINT_MEDIUM) {
        hintstyle = FC_HINT_FULL;
    }
    const bool hinted = mono || hintstyle != FC_HINT_NONE;

    std::vector<std::string> parts;
    if (mono) {
        parts.emplace_back("mono");
    } else if (subpixel) {
        const std::array<const char *, 4> filters = {"lcdnone", "lcddefault", "lcdlight",
                                                     "lcdlegacy"};
        parts.push_back("subpixel " + (order.empty() ? std::string("rgb") : order));
        parts.emplace_back(filters.at(static_cast<std::size_t>(std::clamp(lcdfilter, 0, 3))));
    } else {
        parts.emplace_back("gray");
    }
    if (!mono) {
        const std::array<const char *, 4> styles = {"hintnone", "hintslight", "hintmedium",
                                                    "hintfull"};
        parts.emplace_back(styles.at(static_cast<std::size_t>(std::clamp(hintstyle, 0, 3))));
    }
    parts.emplace_back(metrics ? "metrics on" : "metrics off");
    if (autohint && hinted) {
        parts.emplace_back("autohint");
    }
    if (bitmaps && hinted && fixed_sizes) {
        parts.emplace_back("bitmaps");
    }
    if (embolden) {
        parts.emplace_back("synthetic bold");
    }
    return parts;
}

// The pattern fontconfig resolved for the font, which the font owns.
// Pango before 1.48 has no call for it, only the field.
FcPattern *font_pattern(PangoFont *font)
{
#if PANGO_VERSION_MAJOR > 1 || (PANGO_VERSION_MAJOR == 1 && PANGO_VERSION_MINOR >= 48)
    return pango_fc_font_get_pattern(PANGO_FC_FONT(font));
#else
    return PANGO_FC_FONT(font)->font_pattern;
#endif
}

}  // namespace

std::string rendering_stack()
{
    const LoadedFont loaded;
    PangoFont *font = loaded.font;

    std::vector<std::string> parts;
    if (font != nullptr && PANGO_IS_FC_FONT(font)) {
        FcPattern *pattern = font_pattern(font);
        parts.push_back(english_name(pattern, FC_FAMILY, FC_FAMILYLANG) + " " +
                        english_name(pattern, FC_STYLE, FC_STYLELANG));
        // The font file's own revision, which a new release of the font
        // changes along with its outlines: 16.16 fixed point.
        int revision = 0;
        if (FcPatternGetInteger(pattern, FC_FONTVERSION, 0, &revision) == FcResultMatch) {
            std::ostringstream version;
            version << "version " << (revision >> 16) << "." << std::setfill('0') << std::setw(3)
                    << ((((revision & 0xffff) * 1000) + 32768) >> 16);
            parts.push_back(version.str());
        }

        // The libraries in use, not the headers built against.
        std::ostringstream versions;
        versions << "cairo " << cairo_version() / 10000 << "." << cairo_version() / 100 % 100;
        parts.push_back(versions.str());
        versions.str("");
        versions << "pango " << pango_version() / 10000 << "." << pango_version() / 100 % 100;
        parts.push_back(versions.str());
        FT_Library ft = nullptr;
        FT_Int major = 0;
        FT_Int minor = 0;
        FT_Int patch = 0;
        if (FT_Init_FreeType(&ft) == 0) {
            const Owned<FT_LibraryRec_, FT_Done_FreeType> library(ft);
            FT_Library_Version(ft, &major, &minor, &patch);
        }
        versions.str("");
        versions << "freetype " << major << "." << minor;
        parts.push_back(versions.str());

        const std::vector<std::string> options = rendering_options(font, pattern);
        parts.insert(parts.end(), options.begin(), options.end());
    } else {
        parts.emplace_back("no font");
    }

    // Lower case, a dash for anything but letters, digits and dots within a
    // part (each byte of a letter beyond ASCII among them), an underscore
    // between parts.
    std::string name;
    for (const std::string &part : parts) {
        const Text lower(g_ascii_strdown(part.c_str(), -1));
        g_strcanon(lower.get(), "abcdefghijklmnopqrstuvwxyz0123456789.", '-');
        name += (name.empty() ? "" : "_") + std::string(lower.get());
    }
    return name;
}

}  // namespace spokelet_test
