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

std::string refused_font_file()
{
    const char *file = g_getenv("FONTCONFIG_FILE");
    if (file == nullptr || *file == '\0' || g_file_test(file, G_FILE_TEST_IS_REGULAR)) {
        return "";
    }
    return std::string("FONTCONFIG_FILE is '") + file +
           "': it names no file from here; give a fontconfig file's full path\n";
}

void use_font_settings()
{
    for (const auto &[name, value] : font_settings()) {
        g_setenv(name.c_str(), value.c_str(), TRUE);
    }
}

}  // namespace spokelet_test
