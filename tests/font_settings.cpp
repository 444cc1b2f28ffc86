#include "font_settings.h"

#include "files.h"
#include "handles.h"

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <glib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

namespace spokelet_test {

namespace {

// Whether fontconfig loads the file as its configuration.  What fontconfig
// says of a file it cannot load goes to /dev/null: the refusal says it in
// a line of its own.
bool fontconfig_loads(const char *file)
{
    using Config = Owned<FcConfig, FcConfigDestroy>;
    (void)std::fflush(stderr);
    const int kept = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (kept >= 0 && null >= 0) {
        (void)dup2(null, STDERR_FILENO);
    }
    bool loaded = false;
    {
        const Config config(FcConfigCreate());
        loaded = config != nullptr &&
                 FcConfigParseAndLoad(config.get(), reinterpret_cast<const FcChar8 *>(file),
                                      FcTrue) == FcTrue;
    }
    (void)std::fflush(stderr);
    if (kept >= 0 && null >= 0) {
        (void)dup2(kept, STDERR_FILENO);
    }
    for (const int fd : {kept, null}) {
        if (fd >= 0) {
            (void)close(fd);
        }
    }
    return loaded;
}

}  // namespace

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
    if (file == nullptr) {
        return "";
    }
    if (!g_file_test(file, G_FILE_TEST_IS_REGULAR)) {
        return std::string("FONTCONFIG_FILE is '") + file +
               "': it names no file from here; give a fontconfig file's full path\n";
    }
    if (!fontconfig_loads(file)) {
        return std::string("FONTCONFIG_FILE is '") + file +
               "': fontconfig cannot load it as its configuration, and would pass it over "
               "for the machine's own\n";
    }
    return "";
}

void use_font_settings()
{
    for (const auto &[name, value] : font_settings()) {
        g_setenv(name.c_str(), value.c_str(), TRUE);
    }
}

}  // namespace spokelet_test
