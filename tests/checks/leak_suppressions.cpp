// What the leak checker sets aside, built into each sanitized program of
// the project's own, the program under test and the tests alike, so that
// no file and no path has to reach the checker through LSAN_OPTIONS.
//
// fontconfig builds its configuration, pattern and match caches once per
// process and keeps them until exit; they are not spokelet's to free.  The
// picture tests lay the word out with Pango in their own process, so this
// holds for them too.

#ifdef SPOKELET_SANITIZED
// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
#endif
