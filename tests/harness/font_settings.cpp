#include "harness/font_settings.h"

#include "harness/files.h"
#include "harness/handles.h"
#include "suite_paths.h"

#include <fontconfig/fontconfig.h>
#include <glib.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>

namespace spokelet_test {

namespace {

// A temporary file is only read back: a failure to close it loses nothing.
void close_stream(std::FILE *stream)
{
    (void)std::fclose(stream);
}

// Whether fontconfig loads the file as its configuration without an
// error.  What fontconfig says while it reads the file is caught, not
// shown: the refusal says it in a line of its own.  An error said counts
// as a file that does not load, since older releases of fontconfig report
// a file they cannot parse as loaded, and then pass it over.
bool fontconfig_loads(const char *file)
{
    using Config = Owned<FcConfig, FcConfigDestroy>;
    using Stream = Owned<std::FILE, close_stream>;
    const Stream said(std::tmpfile());
    (void)std::fflush(stderr);
    const int kept = dup(STDERR_FILENO);
    const bool caught =
        said != nullptr && kept >= 0 && dup2(fileno(said.get()), STDERR_FILENO) >= 0;
    bool loaded = false;
    {
        const Config config(FcConfigCreate());
        loaded = config != nullptr &&
                 FcConfigParseAndLoad(config.get(), reinterpret_cast<const FcChar8 *>(file),
                                      FcTrue) == FcTrue;
    }
    (void)std::fflush(stderr);
    if (caught) {
        (void)dup2(kept, STDERR_FILENO);
    }
    if (kept >= 0) {
        (void)close(kept);
    }
    std::string errors;
    if (caught && std::fseek(said.get(), 0, SEEK_SET) == 0) {
        std::array<char, 4096> buffer{};
        std::size_t got = 0;
        while ((got = std::fread(buffer.data(), 1, buffer.size(), said.get())) > 0) {
            errors.append(buffer.data(), got);
        }
    }
    return loaded && errors.find("Fontconfig error") == std::string::npos;
}

// The suite's font settings: the system's fonts and rules, drawn as
// Debian draws them by default, written once under the output folder,
// every path escaped for XML, so that the tree may sit in any folder.
std::string suite_font_file()
{
    std::string path = output_root() + "/fonts.conf";
    const Text system(g_markup_escape_text(SPOKELET_SYSTEM_FONTCONFIG, -1));
    const Text rendering(g_markup_escape_text(SPOKELET_RENDERING_CONF, -1));
    const std::string conf = std::string("<?xml version=\"1.0\"?>\n") +
                             "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n" +
                             "<fontconfig>\n  <include>" + system.get() +
                             "</include>\n  <include>" + rendering.get() +
                             "</include>\n</fontconfig>\n";
    // Written whole or not at all, as other runs of the suite may read it.
    if (!exists(path) || read_file(path) != conf) {
        std::filesystem::create_directories(output_root());
        write_file(path, conf);
    }
    return path;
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
        return Env{{"FONTCONFIG_FILE", suite_font_file()},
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
