/*
 * Reads the command line in two passes. InformationAsked scans the raw words and returns the text
 * to print for help or version; ParseStartRequest later goes through the words Qt has left and
 * takes at most one file. A refused line comes back with Error set, perhaps with File set too, so
 * Error is to be looked at first.
 */
#include "qt/command_line.h"

#include <cstring>

namespace qt {

namespace {

constexpr char kUsage[] = "Usage: leds [OPTION]... [FILE]\n"
                          "Edit the patterns and animations of 8x8 USB LED matrices, shown on every\n"
                          "attached matrix as they are edited. FILE, an animation in the play format\n"
                          "(.ledplay) that `ledsctl play` reads, is opened at start.\n"
                          "\n"
                          "  -h, --help       print this help and exit\n"
                          "  -v, --version    print the version and exit\n"
                          "\n"
                          "Qt's own options, such as -platform, -style and -display, are taken too.\n";

} // namespace

std::optional<std::string> InformationAsked(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        const char* word = argv[i];
        // Words after -- are file names: `leds -- -h` prints no help, and ParseStartRequest takes
        // -h as the file.
        if (std::strcmp(word, "--") == 0)
            break;
        if (std::strcmp(word, "-h") == 0 || std::strcmp(word, "--help") == 0)
            return std::string(kUsage);
        // LEDS_VERSION has to be a string literal, as it is joined to its neighbours at compile
        // time.
        if (std::strcmp(word, "-v") == 0 || std::strcmp(word, "--version") == 0)
            return std::string("leds " LEDS_VERSION "\n");
    }
    return std::nullopt;
}

StartRequest ParseStartRequest(const QStringList& arguments)
{
    StartRequest request;
    bool optionsEnd = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& word = arguments[i];
        if (!optionsEnd && word == QLatin1String("--")) {
            optionsEnd = true;
            continue;
        }
        // A lone - is one character long, so it passes as a file name.
        if (!optionsEnd && word.size() > 1 && word.startsWith(QLatin1Char('-'))) {
            request.Error = QStringLiteral("leds: unknown option %1 (see leds --help)").arg(word);
            return request;
        }
        if (!request.File.isEmpty()) {
            request.Error = QStringLiteral("leds: one file at a time, not %1 and %2").arg(request.File, word);
            return request;
        }
        request.File = word;
    }
    return request;
}

} // namespace qt
