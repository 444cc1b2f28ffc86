#include "font_settings.h"

#include "files.h"

#include <glib.h>

#include <filesystem>

namespace spokelet_test {

const Env &font_settings()
{
    static const Env settings = [] {
        if (g_getenv("FONTCONFIG_FILE") != nullptr) {
            return Env{};
        }
        // A home of the suite's own, with nothing in it: fontconfig finds
        // no one's own configuration or fonts there.
        const std::string home = output_root() + "/home";
        std::filesystem::create_directories(home);
        return Env{{"FONTCONFIG_FILE", SPOKELET_FONTCONFIG},
                   {"HOME", home},
                   {"XDG_CONFIG_HOME", home + "/config"},
                   {"XDG_DATA_HOME", home + "/data"},
                   {"XDG_CACHE_HOME", home + "/cache"}};
    }();
    return settings;
}

void use_font_settings()
{
    for (const auto &[name, value] : font_settings()) {
        g_setenv(name.c_str(), value.c_str(), TRUE);
    }
}

}  // namespace spokelet_test
