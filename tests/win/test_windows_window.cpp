// leds.exe as a user meets it: under Wine on an X server of the test's own
// (Xvfb), driven with real input events (xdotool), against matrices that
// umockdev emulates and Wine's HID stack reads as real ones; what the
// window shows is read through oleacc by window_probe.exe, as a screen
// reader reads it. One Wine per case (the Windows build's CTest runs each
// with --test-case=): winebus takes no device added after a removal.
//
// Set by the Windows build's CTest: LEDS_EXE, LEDS_WINDOW_PROBE,
// LEDS_WINE_RUN (tests/support/wine/wine-run), WINEPREFIX.

#include "tests/support/child_process.h"
#include "tests/support/fake_hidraw.h"
#include "tests/support/hex_text.h"
#include "tests/support/led_reports.h"
#include "tests/support/xvfb_server.h"
#include "animation/file_format.h"
#include "animation/play_format.h"
#include "device/led_matrix.h"
#include "editor/form_layout.h"

#define DOCTEST_CONFIG_IMPLEMENT
#include <doctest/doctest.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <thread>

using Bytes = std::vector<std::uint8_t>;

// Failed byte checks print the bytes, in hex.
namespace doctest {
template <> struct StringMaker<Bytes> {
    static String convert(const Bytes& bytes) { return ("[" + HexText(bytes) + "]").c_str(); }
};
} // namespace doctest

namespace {

constexpr char kXdotool[] = "/usr/bin/xdotool";
constexpr char kWine[] = "/usr/lib/wine/wine64";
constexpr char kWineserver[] = "/usr/lib/wine/wineserver";
constexpr char kImport[] = "/usr/bin/import";
constexpr char kConvert[] = "/usr/bin/convert";
constexpr std::size_t kReport = 9; // report ID 0 and the eight rows
constexpr std::chrono::seconds kWineWait{5};

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

Bytes Then(Bytes first, const Bytes& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// What window_probe.exe saw: every line, and the LEDs that are lit.
struct Seen {
    std::vector<std::string> Lines;
    bool Has(const std::string& line) const { return std::find(Lines.begin(), Lines.end(), line) != Lines.end(); }
    int Count(const std::string& prefix) const
    {
        return int(std::count_if(Lines.begin(), Lines.end(),
                                 [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
    }
    int Lit() const
    {
        return int(std::count_if(Lines.begin(), Lines.end(), [](const std::string& l) {
            return l.rfind("led ", 0) == 0 && l.find(" lit ") != std::string::npos;
        }));
    }
};

// The middle of LED (c, r)'s lens on screen: dark red off, bright red lit
// (a lit LED is sunken, its picture one pixel right and down).
std::pair<int, int> Lens(int c, int r, bool lit) { return {8 + 23 * c + 4 + 7 + lit, 8 + 22 * r + 3 + 7 + lit}; }
constexpr std::uint32_t kLensOff = 0x800000, kLensLit = 0xFF0000;

std::string LedName(int c, int r) { return "Row " + std::to_string(r + 1) + ", column " + std::to_string(c + 1); }

// leds.exe running under Wine, its window found, with the devices the
// case plugged in first.
class WindowUnderWine {
public:
    explicit WindowUnderWine(int logPixels = 96)
    {
        home_ = std::filesystem::temp_directory_path() / ("leds-wine-home-" + std::to_string(getpid()));
        std::filesystem::create_directories(home_);
        setenv("HOME", home_.c_str(), 1); // Wine writes menu entries under it
        SetLogPixels(logPixels);
    }

    ~WindowUnderWine()
    {
        if (program_) {
            // Modified work is asked about: discarded.
            const bool asks = Title().rfind('*', 0) == 0;
            Close();
            if (asks)
                Answer("n");
            program_->Finish(30);
        }
        RunChild(kWineserver, {"-k"});
        if (logPixels_ != 96)
            SetLogPixels(96);
        std::filesystem::remove_all(home_);
    }

    FakeHidraw Fake;

    // Starts the program once the devices are in place, with `arguments`,
    // and finds its window by its title.
    bool Start(std::vector<std::string> arguments = {}, const std::string& title = "^LEDs$")
    {
        if (server_.Display().empty())
            return false;
        setenv("DISPLAY", server_.Display().c_str(), 1);
        arguments.insert(arguments.begin(), Env("LEDS_EXE"));
        program_ = std::make_unique<ChildProcess>(Env("LEDS_WINE_RUN"), arguments);
        window_ = FindWindow(title);
        if (window_.empty())
            return false;
        // No window manager: keyboard focus follows the pointer unless set.
        Xdotool({"windowfocus", "--sync", window_});
        // The X window holds the menu bar above the client area, which is
        // the form: every place in the form is that much lower in it.
        int width = 0, height = 0, clientWidth = 0, clientHeight = 0;
        const std::string geometry = Xdotool({"getwindowgeometry", window_});
        const std::size_t at = geometry.find("Geometry: ");
        if (at != std::string::npos)
            std::sscanf(geometry.c_str() + at, "Geometry: %dx%d", &width, &height);
        for (const std::string& line : Probe().Lines)
            std::sscanf(line.c_str(), "client %d %d", &clientWidth, &clientHeight);
        formTop_ = height - clientHeight;
        return width == clientWidth && formTop_ >= 0;
    }

    // A visible window whose title matches `title`, other than `other`,
    // waited for (bounded: one that has not come in a minute will not);
    // the one made first where several match; empty if none came.
    std::string FindWindow(const std::string& title, const std::string& other = "")
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            std::istringstream found(RunChild(kXdotool, {"search", "--onlyvisible", "--name", title}).Out);
            std::string first;
            for (std::string id; found >> id;)
                if (id != other && (first.empty() || std::stoul(id) < std::stoul(first)))
                    first = id;
            if (!first.empty())
                return first;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return "";
    }

    // The main window's title as X has it.
    std::string Title()
    {
        std::string title = Xdotool({"getwindowname", window_});
        while (!title.empty() && (title.back() == '\n' || title.back() == '\r'))
            title.pop_back();
        return title;
    }

    // Answers the window's message box ("LEDs", or the dialog titled
    // `title`, typing `typed` first) with `key`: y (Save), n (Discard),
    // Escape (Cancel), Return (OK). False if none came.
    bool Answer(const std::string& key, const std::string& title = "^LEDs$", const std::string& typed = "")
    {
        const std::string box = FindWindow(title, window_);
        if (box.empty())
            return false;
        Xdotool({"windowfocus", "--sync", box});
        if (!typed.empty())
            Type(typed);
        Key(key);
        // Back to the window, whose keys come next.
        Xdotool({"windowfocus", "--sync", window_});
        return true;
    }

    // The program's exit status, waited for at most `seconds`.
    int Wait(int seconds)
    {
        const int status = program_->Finish(seconds).Status;
        program_.reset();
        return status;
    }

    // A folder of the test's own, and its path as the program sees it.
    std::filesystem::path Home() const { return home_; }
    static std::string WindowsPath(const std::filesystem::path& path)
    {
        std::string windows = "Z:" + path.string();
        std::replace(windows.begin(), windows.end(), '/', '\\');
        return windows;
    }

    std::string Xdotool(std::vector<std::string> arguments) { return RunChild(kXdotool, arguments).Out; }

    // The menu bar's height in the X window.
    int FormTop() const { return formTop_; }

    // Moves the pointer to (x, y) of the form, then does `then`.
    void MoveTo(int x, int y, std::vector<std::string> then = {})
    {
        std::vector<std::string> arguments{"mousemove", "--window", window_, std::to_string(x),
                                           std::to_string(y + formTop_)};
        arguments.insert(arguments.end(), then.begin(), then.end());
        Xdotool(arguments);
    }

    void ClickAt(int x, int y, int button = 1, int repeat = 1)
    {
        MoveTo(x, y, {"click", "--repeat", std::to_string(repeat), "--delay", "60", std::to_string(button)});
    }
    // At the middle of a control, as the form's layout places it.
    void ClickIn(const editor::form_layout::Box& box, int button = 1, int repeat = 1)
    {
        ClickAt(box.Left + box.Width / 2, box.Top + box.Height / 2, button, repeat);
    }
    void ClickLed(int c, int r, int button = 1, int repeat = 1)
    {
        ClickIn(editor::form_layout::Led(r, c), button, repeat);
    }
    void ClickPushButton(editor::form_layout::Command command)
    {
        ClickIn(editor::form_layout::PushButtonFor(command).Bounds);
    }
    void ClickField(int r) { ClickIn(editor::form_layout::Field(r)); }
    void Type(const std::string& text) { Xdotool({"type", "--delay", "60", text}); }
    void Key(const std::string& key) { Xdotool({"key", key}); }
    void Close() { Key("alt+F4"); }

    // The window seen through oleacc; `command` runs a default action.
    Seen Probe(const std::vector<std::string>& command = {})
    {
        std::vector<std::string> arguments{Env("LEDS_WINDOW_PROBE")};
        arguments.insert(arguments.end(), command.begin(), command.end());
        const ChildResult result = RunChild(kWine, arguments);
        Seen seen;
        std::istringstream lines(result.Out);
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            seen.Lines.push_back(line);
        }
        if (result.Status != 0)
            seen.Lines.push_back("status " + std::to_string(result.Status));
        return seen;
    }

    // The program's exit status once its window is closed.
    int CloseAndWait()
    {
        Close();
        const int status = program_->Finish(30).Status;
        program_.reset();
        return status;
    }

    const std::string& Window() const { return window_; }

    // Whether the pixel at `at` shows `colour`, once Wine has drawn what it
    // was given (bounded).
    bool Shows(std::pair<int, int> at, std::uint32_t colour)
    {
        const auto deadline = std::chrono::steady_clock::now() + kWineWait;
        for (;;) {
            const auto shot = Screenshot();
            const auto pixel = shot.find(at);
            if (pixel != shot.end() && pixel->second == colour)
                return true;
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    // The client area as the X server shows it, pixel by pixel (0xRRGGBB),
    // in the form's coordinates.
    std::map<std::pair<int, int>, std::uint32_t> Screenshot()
    {
        const std::string file = (home_ / "shot.png").string();
        RunChild(kImport, {"-window", window_, file});
        std::map<std::pair<int, int>, std::uint32_t> pixels;
        std::istringstream lines(RunChild(kConvert, {file, "txt:-"}).Out);
        for (std::string line; std::getline(lines, line);) {
            int x = 0, y = 0;
            unsigned rgb = 0;
            const std::size_t hash = line.find('#');
            if (std::sscanf(line.c_str(), "%d,%d:", &x, &y) == 2 && hash != std::string::npos &&
                std::sscanf(line.c_str() + hash + 1, "%6x", &rgb) == 1 && y >= formTop_)
                pixels[{x, y - formTop_}] = rgb;
        }
        return pixels;
    }

private:
    void SetLogPixels(int dpi)
    {
        logPixels_ = dpi;
        RunChild(kWine, {"reg", "add", "HKCU\\Control Panel\\Desktop", "/v", "LogPixels", "/t", "REG_DWORD", "/d",
                         std::to_string(dpi), "/f"});
        RunChild(kWineserver, {"-w"});
    }

    std::filesystem::path home_;
    int logPixels_ = 96;
    XvfbServer server_;
    std::unique_ptr<ChildProcess> program_;
    std::string window_;
    int formTop_ = 0;
};

// Two matrices and a device of another vendor that has the matrix's descriptor.
struct MatricesAndStranger : WindowUnderWine {
    MatricesAndStranger()
        : First(Fake.Plug(device::kLedMatrix.VendorId, 0x0140, descriptors::kMatrix)),
          Second(Fake.Plug(device::kLedMatrix.VendorId, 0x0141, descriptors::kMatrix)),
          Stranger(Fake.Plug(0x07C1, 0x0140, descriptors::kMatrix))
    {
    }

    // Both matrices got exactly `expected` since last asked; the stranger
    // nothing. Wine passes input and writes on in its own time: an action
    // that must send nothing is checked by the exact bytes of the next one.
    void Received(const Bytes& expected)
    {
        CHECK(Fake.Written(First, expected.size(), kWineWait) == expected);
        CHECK(Fake.Written(Second, expected.size(), kWineWait) == expected);
        CHECK(Fake.Written(Stranger, 0).empty());
    }

    FakeHidraw::Device First, Second, Stranger;
};

} // namespace

TEST_CASE("window")
{
    MatricesAndStranger w;
    REQUIRE(w.Start());
    // The form's client area, as X sees it (below the menu bar) and as
    // Windows does.
    CHECK(w.FormTop() > 0);
    CHECK(w.Xdotool({"getwindowgeometry", w.Window()}).find("Geometry: 234x" + std::to_string(234 + w.FormTop())) !=
          std::string::npos);
    CHECK(w.Probe().Has("client 234 234"));
    w.Received({}); // start-up sends nothing

    SUBCASE("clicks")
    {
        // A click lights the LED and sends the report twice to each matrix.
        w.ClickLed(3, 5);
        const Bytes lit35 = ReportBytes({0, 0, 0, 0, 0, 0x08});
        w.Received(Repeated(lit35, 2));
        Seen seen = w.Probe();
        CHECK(seen.Count("led ") == 64);
        CHECK(seen.Has("led " + LedName(3, 5) + " lit checkbutton"));
        CHECK(seen.Lit() == 1);
        CHECK(seen.Has("field Row 6 value 08"));
        // ... and the screen shows it, drawn from the glyph.
        CHECK(w.Shows(Lens(3, 5, true), kLensLit));
        const auto shot = w.Screenshot();
        REQUIRE(shot.size() == 234u * 234u);
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c) {
                const bool lit = c == 3 && r == 5;
                CAPTURE(c);
                CAPTURE(r);
                CHECK(shot.at(Lens(c, r, lit)) == (lit ? kLensLit : kLensOff));
            }

        // Held down, an LED shows lit; let go elsewhere, nothing happens.
        w.MoveTo(65, 65, {"mousedown", "1"});
        CHECK(w.Shows(Lens(2, 2, true), kLensLit));
        w.MoveTo(134, 134);
        CHECK(w.Shows(Lens(2, 2, false), kLensOff));
        w.Xdotool({"mouseup", "1"});
        w.Received({});
        CHECK(w.Probe().Lit() == 1);

        // The right button does nothing; a double click is two clicks.
        w.ClickLed(0, 0, 3);
        w.Received({});
        w.ClickLed(0, 0, 1, 2);
        w.Received(Then(Repeated(ReportBytes({1, 0, 0, 0, 0, 0x08}), 2), Repeated(lit35, 2)));
        CHECK(w.Probe().Has("led " + LedName(0, 0) + " off checkbutton"));

        // Set All and Clear All send once each.
        w.ClickPushButton(editor::form_layout::Command::SetAll);
        w.Received(ReportBytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
        seen = w.Probe();
        CHECK(seen.Lit() == 64);
        CHECK(seen.Has("field Row 8 value FF"));
        w.ClickPushButton(editor::form_layout::Command::ClearAll);
        w.Received(ReportBytes({}));
        seen = w.Probe();
        CHECK(seen.Lit() == 0);
        CHECK(seen.Has("field Row 8 value 00"));
    }

    SUBCASE("keys")
    {
        // An LED takes no focus: after a click the keys still go to row 1's
        // field, which has the focus from the start with its text selected.
        w.ClickLed(7, 7);
        w.Received(Repeated(ReportBytes({0, 0, 0, 0, 0, 0, 0, 0x80}), 2));
        // Typing replaces the selection, one report per change; a third
        // character is refused.
        w.Type("a5");
        w.Received(Then(ReportBytes({0x0A, 0, 0, 0, 0, 0, 0, 0x80}), ReportBytes({0xA5, 0, 0, 0, 0, 0, 0, 0x80})));
        w.Type("c");
        w.Received({});
        Seen seen = w.Probe();
        CHECK(seen.Has("field Row 1 value a5"));
        for (int c = 0; c < 8; ++c)
            CHECK(seen.Has("led " + LedName(c, 0) + ((0xA5 >> c) & 1 ? " lit" : " off") + " checkbutton"));

        // Enter and Esc in a field do nothing.
        w.Key("Return");
        w.Key("Escape");
        w.Received({});
        CHECK(w.Probe().Has("field Row 1 value a5"));

        // Tab selects the next field's text; Shift+Tab comes back, selecting.
        w.Key("Tab");
        w.Type("3");
        w.Received(ReportBytes({0xA5, 0x03, 0, 0, 0, 0, 0, 0x80}));
        w.Key("shift+Tab");
        w.Type("0");
        w.Received(ReportBytes({0x00, 0x03, 0, 0, 0, 0, 0, 0x80}));

        // After the last field the push buttons: Enter and Space click them.
        w.ClickField(7); // a click places the caret
        w.Key("Tab");    // Clear All
        w.Key("Return");
        w.Received(ReportBytes({}));
        w.Key("Tab"); // Set All
        w.Key("space");
        w.Received(ReportBytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    }

    SUBCASE("closing sends nothing")
    {
        CHECK(w.CloseAndWait() == 0);
        w.Received({});
    }
}

TEST_CASE("read")
{
    MatricesAndStranger w;
    REQUIRE(w.Start());

    // A matrix that never reports: the read gives up after its bound and
    // the window goes on working.
    w.ClickPushButton(editor::form_layout::Command::Read);
    CHECK(w.Probe().Has("field Row 1 value 00")); // answered once the read is over
    w.ClickLed(1, 0);
    w.Received(Repeated(ReportBytes({0x02}), 2));

    // Windows keeps input reports for handles open when they come: feed
    // the report until the read has taken it.
    const Bytes sent = {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81};
    std::atomic<bool> feeding{true};
    std::thread feeder([&] {
        while (feeding) {
            w.Fake.Feed(w.First, sent);
            w.Fake.Feed(w.Second, sent);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    w.ClickPushButton(editor::form_layout::Command::Read);
    const Seen seen = w.Probe();
    feeding = false;
    feeder.join();
    CHECK(seen.Has("field Row 1 value 81"));
    CHECK(seen.Has("field Row 4 value 18"));
    CHECK(seen.Has("led " + LedName(0, 0) + " lit checkbutton"));
    CHECK(seen.Has("led " + LedName(1, 0) + " off checkbutton"));
    INFO("Read sends nothing");
    w.Received({});
}

TEST_CASE("hot-plug")
{
    WindowUnderWine w;
    const FakeHidraw::Device first = w.Fake.Plug(device::kLedMatrix.VendorId, 0x0140, descriptors::kMatrix);
    REQUIRE(w.Start());
    FakeHidraw::Device later = w.Fake.Plug(device::kLedMatrix.VendorId, 0x0141, descriptors::kMatrix);
    // Wine's HID stack takes a moment to see it: change the grid until the
    // new matrix is served, each change whole on both once it is.
    bool served = false;
    std::uint8_t row = 0;
    for (int i = 0; i < 40 && !served; ++i) {
        w.ClickLed(i % 8, 0);
        row ^= std::uint8_t(1u << (i % 8));
        const Bytes report = ReportBytes({row});
        CHECK(w.Fake.Written(first, 2 * kReport, kWineWait) == Repeated(report, 2));
        Bytes toLater = w.Fake.Written(later, 0);
        served = !toLater.empty();
        if (served) {
            // The rest of the click's two reports may still be on its way.
            if (toLater.size() < 2 * kReport) {
                const Bytes rest = w.Fake.Written(later, 2 * kReport - toLater.size(), kWineWait);
                toLater.insert(toLater.end(), rest.begin(), rest.end());
            }
            CHECK(toLater == Repeated(report, 2));
        } else
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    CHECK(served);

    // Pulled out again: the window goes on serving the one that is left.
    w.Fake.Unplug(later);
    for (int i = 0; i < 3; ++i) {
        w.ClickLed(i, 1);
        CHECK(w.Fake.Written(first, 2 * kReport, kWineWait) ==
              Repeated(ReportBytes({row, std::uint8_t((2u << i) - 1)}), 2));
    }

    // A matrix that refuses its reports: the window has no status line, so
    // its title tells it, and the form goes on working.
    w.Fake.FailWrites(first, EIO);
    w.ClickLed(7, 2);
    std::string title = w.Title();
    for (int i = 0; i < 50 && title.find(" - Matrix 1 ") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        title = w.Title();
    }
    CAPTURE(title);
    CHECK(title.rfind("*LEDs - Matrix 1 did not take the report: ", 0) == 0);
    CHECK(w.Fake.Written(first, 0).empty());
    w.Fake.FailWrites(first, 0);
    w.ClickLed(7, 2);
    CHECK(w.Fake.Written(first, 2 * kReport, kWineWait) == Repeated(ReportBytes({row, 0x07, 0}), 2));
}

// What a screen reader should be told of one of the window's children.
struct Reading {
    std::string Role, Name, Description, Action;
};

// The window's children as a sighted user reads the window: each row's
// LEDs left to right, then its field, then the push buttons.
std::vector<Reading> ReadingOrder()
{
    const std::string field = "The row's value in hexadecimal, bit 0 the leftmost LED";
    std::vector<Reading> order;
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c)
            order.push_back({"checkbutton", LedName(c, r), "", "Toggle"});
        order.push_back({"text", "Row " + std::to_string(r + 1) + " value", field, ""});
    }
    for (const editor::form_layout::PushButton& entry : editor::form_layout::kPushButtons)
        order.push_back({"pushbutton", entry.Caption, "", "Press"});
    return order;
}

// `seen` holds `expected` line for line, and nothing more; the first line
// out of place says it all.
void CheckLines(const Seen& seen, const std::vector<std::string>& expected)
{
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::string line = i < seen.Lines.size() ? seen.Lines[i] : "(nothing)";
        CHECK(line == expected[i]);
        if (line != expected[i])
            return;
    }
    CHECK(seen.Lines.size() == expected.size());
}

// The name in each of window_probe's "child I | ROLE | NAME | ..." lines.
std::vector<std::string> WalkedNames(const Seen& walk)
{
    std::vector<std::string> names;
    for (const std::string& line : walk.Lines) {
        const std::size_t role = line.find(" | ");
        const std::size_t name = role == std::string::npos ? role : line.find(" | ", role + 3);
        const std::size_t after = name == std::string::npos ? name : line.find(" | ", name + 3);
        names.push_back(after == std::string::npos ? line : line.substr(name + 3, after - name - 3));
    }
    return names;
}

TEST_CASE("accessibility")
{
    MatricesAndStranger w;
    REQUIRE(w.Start());
    const std::vector<Reading> order = ReadingOrder();
    // A screen reader walking the window's children (AccessibleChildren)
    // reads them as they are seen.
    const Seen walk = w.Probe({"walk"});
    std::string firstTwenty;
    const std::vector<std::string> names = WalkedNames(walk);
    for (std::size_t i = 0; i < names.size() && i < 20; ++i)
        firstTwenty += (i ? " / " : "") + names[i];
    std::printf("first twenty: %s\n", firstTwenty.c_str());
    std::fflush(stdout);
    std::vector<std::string> expected;
    for (const Reading& r : order)
        expected.push_back("child " + std::to_string(expected.size() + 1) + " | " + r.Role + " | " + r.Name + " | " +
                           r.Description + " | " + r.Action);
    CheckLines(walk, expected);
    // ... and so does one that goes from child to child (accNavigate).
    expected = {"first | " + order.front().Name};
    for (std::size_t i = 1; i <= order.size(); ++i)
        expected.push_back("next " + std::to_string(i) + " | " + (i < order.size() ? order[i].Name : "none"));
    expected.push_back("last | " + order.back().Name);
    expected.push_back("previous 1 | none");
    CheckLines(w.Probe({"navigate"}), expected);

    Seen seen = w.Probe();
    for (int r = 0; r < 8; ++r) {
        CHECK(seen.Has("field Row " + std::to_string(r + 1) + " value 00"));
        for (int c = 0; c < 8; ++c) {
            CHECK(seen.Has("led " + LedName(c, r) + " off checkbutton"));
            CHECK(seen.Has("action " + LedName(c, r) + " Toggle"));
        }
    }
    // The default action is a click: it lights the LED and sends as one.
    CHECK(w.Probe({"toggle", LedName(7, 7)}).Lines.empty());
    w.Received(Repeated(ReportBytes({0, 0, 0, 0, 0, 0, 0, 0x80}), 2));
    seen = w.Probe();
    CHECK(seen.Has("led " + LedName(7, 7) + " lit checkbutton"));
    CHECK(seen.Has("field Row 8 value 80"));
    // ... and a push button's is its click.
    CHECK(w.Probe({"toggle", "Set All"}).Lines.empty());
    w.Received(ReportBytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST_CASE("high DPI")
{
    WindowUnderWine w(144);
    REQUIRE(w.Start());
    CHECK(w.Probe().Has("client 351 351"));
    CHECK(w.Xdotool({"getwindowgeometry", w.Window()}).find("Geometry: 351x" + std::to_string(351 + w.FormTop())) !=
          std::string::npos);
    // The layout and the glyph scale by 1.5: a click at the second LED's
    // scaled place lights it, and the lenses show where they should.
    w.ClickAt((8 + 23 + 11) * 3 / 2, (8 + 11) * 3 / 2);
    const auto scaled = [](std::pair<int, int> at) { return std::pair{at.first * 3 / 2, at.second * 3 / 2}; };
    CHECK(w.Shows(scaled(Lens(1, 0, true)), kLensLit));
    CHECK(w.Shows(scaled(Lens(0, 0, false)), kLensOff));
    CHECK(w.Probe().Has("field Row 1 value 02"));
}

// A play file of the test's own, in its home folder.
std::filesystem::path PlayFile(const WindowUnderWine& w, const std::string& name, const std::string& text)
{
    const std::filesystem::path path = w.Home() / name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    return path;
}

std::string Contents(const std::filesystem::path& path)
{
    std::string text;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            text.append(buffer, n);
        std::fclose(file);
    }
    return text;
}

void WriteBytes(const std::filesystem::path& path, const Bytes& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

// The frames in `format`, written by the core.
Bytes Written(animation::FileFormat format, const std::vector<animation::Frame>& frames)
{
    auto written = animation::WriteAnimation(format, frames, animation::WriteOptions{});
    REQUIRE(written.index() == 0);
    return std::get<Bytes>(written);
}

// The frames the core reads in the file, none when it refuses it.
std::vector<animation::Frame> ReadBack(animation::FileFormat format, const std::filesystem::path& path)
{
    const std::string bytes = Contents(path);
    auto read = animation::ReadAnimation(format,
                                         std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                                         {});
    if (const auto* why = std::get_if<std::string>(&read))
        FAIL_CHECK("refused: " << *why);
    return read.index() == 0 ? std::get<std::vector<animation::Frame>>(read) : std::vector<animation::Frame>{};
}

Bytes ReportOf(const animation::Frame& frame) { return ReportBytes(std::span(frame.Rows.data(), frame.Rows.size())); }

// The common file dialog titled `title`: `path` typed into its name, after
// the filter `filter` steps down its list of types (0: the first), and
// chosen with Enter. The dialog's window, empty if none came.
std::string ChooseFile(WindowUnderWine& w, const std::string& title, const std::string& path, int filter = 0)
{
    const std::string dialog = w.FindWindow(title, w.Window());
    if (dialog.empty())
        return dialog;
    w.Xdotool({"windowfocus", "--sync", dialog});
    if (filter > 0) {
        w.Key("alt+t");
        for (int i = 0; i < filter; ++i)
            w.Key("Down");
        w.Key("alt+n");
    }
    w.Key("ctrl+a");
    w.Type(path);
    w.Key("Return");
    return dialog;
}

// The middle of each of the strip's items, in the form, by the probe's
// "place I X Y" lines.
std::map<int, std::pair<int, int>> StripPlaces(WindowUnderWine& w)
{
    std::map<int, std::pair<int, int>> places;
    for (const std::string& line : w.Probe({"strip"}).Lines) {
        int i = 0, x = 0, y = 0;
        if (std::sscanf(line.c_str(), "place %d %d %d", &i, &x, &y) == 3)
            places[i] = {x, y};
    }
    return places;
}

// Four frames, each with a hold of its own, in a play file opened at start.
const std::vector<animation::Frame> kFour = {
    {{0x01}, std::chrono::milliseconds(100)},
    {{0x02}, std::chrono::milliseconds(200)},
    {{0x03}, std::chrono::milliseconds(300)},
    {{0x04}, std::chrono::milliseconds(400)},
};

TEST_CASE("editor")
{
    MatricesAndStranger w;
    REQUIRE(w.Start());
    const Bytes blank = ReportBytes({});
    const Bytes lit35 = ReportBytes({0, 0, 0, 0, 0, 0x08});

    SUBCASE("undo and redo, a transform")
    {
        w.ClickLed(3, 5);
        w.Received(Repeated(lit35, 2));
        CHECK(w.Title() == "*LEDs");
        // Undo and redo send what the matrices are to show, once.
        w.Key("ctrl+z");
        w.Received(blank);
        CHECK(w.Probe().Lit() == 0);
        CHECK(w.Title() == "LEDs");
        w.Key("ctrl+y");
        w.Received(lit35);
        // Invert, on the current frame.
        w.Key("ctrl+i");
        w.Received(ReportBytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xF7, 0xFF, 0xFF}));
        const Seen seen = w.Probe();
        CHECK(seen.Lit() == 63);
        CHECK(seen.Has("field Row 6 value F7"));
        w.Key("ctrl+z");
        w.Received(lit35);
    }

    SUBCASE("a key of the menu's while a row field has the focus")
    {
        // Row 1's field has the focus: typing is a document step, and
        // Ctrl+Z undoes it in one, leaving the field its focus and the
        // typing its keys.
        w.Type("a5");
        w.Received(Then(ReportBytes({0x0A}), ReportBytes({0xA5})));
        w.Key("ctrl+z");
        w.Received(blank);
        CHECK(w.Probe().Has("field Row 1 value 00"));
        w.Key("ctrl+a");
        w.Type("3c");
        w.Received(Then(ReportBytes({0x03}), ReportBytes({0x3C})));
        // Enter in the field still clicks nothing; Tab still moves on.
        w.Key("Return");
        w.Key("Tab");
        w.Type("1");
        w.Received(ReportBytes({0x3C, 0x01}));
    }

    SUBCASE("copy and paste a frame as text; a hold typed in its dialog")
    {
        const Bytes lit = ReportBytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
        w.Key("ctrl+i");
        w.Received(lit);
        w.Key("ctrl+h");
        CHECK(w.Answer("Return", "^Hold time - LEDs$", "250"));
        // No selection in the field: Copy takes the frame, with its hold.
        w.Key("Right");
        w.Key("ctrl+c");
        w.Key("ctrl+m");
        w.Received(blank);
        w.Key("ctrl+v");
        w.Received(lit);
        const Seen strip = w.Probe({"strip"});
        CHECK(strip.Has("frame Frame 1 of 2, 250 ms -"));
        CHECK(strip.Has("frame Frame 2 of 2, 250 ms, current selected"));
    }

    SUBCASE("frames: a new one, and back and forth")
    {
        w.ClickLed(3, 5);
        w.Received(Repeated(lit35, 2));
        CHECK(w.Probe({"strip"}).Has("no strip"));
        // A new blank frame after the current one, which it becomes.
        w.Key("ctrl+m");
        w.Received(blank);
        Seen strip = w.Probe({"strip"});
        CHECK(strip.Has("frame Frame 1 of 2, 100 ms -"));
        CHECK(strip.Has("frame Frame 2 of 2, 100 ms, current selected"));
        // The form was kept where it was; the strip is beside it.
        CHECK(w.Probe().Has("client 384 234"));
        w.Key("Prior");
        w.Received(lit35);
        CHECK(w.Probe({"strip"}).Has("frame Frame 1 of 2, 100 ms, current selected"));
        w.Key("Next");
        w.Received(blank);
        CHECK(w.Probe().Lit() == 0);
    }
}

TEST_CASE("strip")
{
    MatricesAndStranger w;
    const std::filesystem::path four = PlayFile(w, "four.ledplay", animation::WriteFrames(kFour));
    REQUIRE(w.Start({WindowUnderWine::WindowsPath(four)}, "four\\.ledplay - LEDs$"));
    w.Received(ReportOf(kFour[0]));
    const std::map<int, std::pair<int, int>> places = StripPlaces(w);
    REQUIRE(places.size() == 4);
    const auto [x, y1] = places.at(1);
    const int rowHeight = places.at(2).second - y1;
    REQUIRE(rowHeight > 8);

    SUBCASE("several frames selected are copied, and pasted back as many")
    {
        // A click chooses frame 2; Shift+click on frame 4 selects 2 to 4
        // and makes 4 the current one.
        w.ClickAt(x, places.at(2).second);
        w.Received(ReportOf(kFour[1]));
        w.Xdotool({"keydown", "shift"});
        w.ClickAt(x, places.at(4).second);
        w.Xdotool({"keyup", "shift"});
        w.Received(ReportOf(kFour[3]));
        Seen strip = w.Probe({"strip"});
        CHECK(strip.Has("frame Frame 1 of 4, 100 ms -"));
        CHECK(strip.Has("frame Frame 2 of 4, 200 ms selected"));
        CHECK(strip.Has("frame Frame 3 of 4, 300 ms selected"));
        CHECK(strip.Has("frame Frame 4 of 4, 400 ms, current selected"));
        w.Key("ctrl+c");
        // Frame 1 alone chosen; the three go in after it.
        w.ClickAt(x, y1);
        w.Received(ReportOf(kFour[0]));
        CHECK(w.Probe({"strip"}).Count("frame ") == 4);
        w.Key("ctrl+v");
        w.Received(ReportOf(kFour[1]));
        strip = w.Probe({"strip"});
        CHECK(strip.Count("frame ") == 7);
        CHECK(strip.Has("frame Frame 2 of 7, 200 ms, current selected"));
        CHECK(strip.Has("frame Frame 4 of 7, 400 ms -"));
        CHECK(strip.Has("frame Frame 5 of 7, 200 ms -"));
        w.Key("Next");
        w.Key("Next");
        w.Key("Next");
        w.Received(Then(Then(ReportOf(kFour[2]), ReportOf(kFour[3])), ReportOf(kFour[1])));
    }

    SUBCASE("a frame dragged to another place moves there")
    {
        // Frame 1 pressed, dragged by the mouse to the lower half of frame
        // 3 and let go: it goes after frame 3, and stays the current one.
        w.MoveTo(x, y1, {"mousedown", "1"});
        for (int step = 1; step <= 4; ++step)
            w.MoveTo(x, y1 + 3 * step);
        const int drop = places.at(3).second + rowHeight / 4;
        w.MoveTo(x, drop - 1);
        w.MoveTo(x, drop);
        w.Xdotool({"mouseup", "1"});
        for (int i = 0; i < 50 && !w.Probe({"strip"}).Has("frame Frame 3 of 4, 100 ms, current selected"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const Seen strip = w.Probe({"strip"});
        CHECK(strip.Has("frame Frame 1 of 4, 200 ms -"));
        CHECK(strip.Has("frame Frame 2 of 4, 300 ms -"));
        CHECK(strip.Has("frame Frame 3 of 4, 100 ms, current selected"));
        CHECK(strip.Has("frame Frame 4 of 4, 400 ms -"));
        CHECK(w.Title().rfind('*', 0) == 0);
        // The current frame's rows did not change: nothing was sent. The
        // frames before it are in their new order; Undo puts it back.
        w.Key("Prior");
        w.Key("Prior");
        w.Received(Then(ReportOf(kFour[2]), ReportOf(kFour[1])));
        w.Key("ctrl+z");
        w.Received(ReportOf(kFour[0]));
        CHECK(w.Probe({"strip"}).Has("frame Frame 1 of 4, 100 ms, current selected"));
    }
}

TEST_CASE("files")
{
    MatricesAndStranger w;
    const std::string heart = "18 3C 7E FF FF 7E 3C 18\n01 02 04 08 10 20 40 80 @250\n";
    // Any script in the name: Greek, CJK and an emoji beyond the BMP.
    const std::filesystem::path path = PlayFile(w, "\xce\xb4\xe6\x96\x87\xf0\x9f\x92\xa1 heart.ledplay", heart);
    const std::string title = "heart\\.ledplay - LEDs$";

    SUBCASE("opened from the command line, saved, opened again")
    {
        REQUIRE(w.Start({WindowUnderWine::WindowsPath(path)}, title));
        CHECK(w.Title() == "\xce\xb4\xe6\x96\x87\xf0\x9f\x92\xa1 heart.ledplay - LEDs");
        // Its first frame goes out once.
        w.Received(ReportBytes({0x18, 0x3C, 0x7E, 0xFF, 0xFF, 0x7E, 0x3C, 0x18}));
        CHECK(w.Probe().Has("field Row 1 value 18"));
        w.ClickLed(0, 0);
        w.Received(Repeated(ReportBytes({0x19, 0x3C, 0x7E, 0xFF, 0xFF, 0x7E, 0x3C, 0x18}), 2));
        CHECK(w.Title().rfind("*", 0) == 0);
        w.Key("ctrl+s");
        const std::string saved = "19 3C 7E FF FF 7E 3C 18\n01 02 04 08 10 20 40 80 @250\n";
        for (int i = 0; i < 50 && Contents(path) != saved; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        CHECK(Contents(path) == saved);
        CHECK(w.Title().rfind("*", 0) != 0);
        // Saved: closing asks nothing.
        CHECK(w.CloseAndWait() == 0);
        // Nothing but the file in the folder: the save left no file of its own.
        int files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(w.Home()))
            files += entry.path().extension() == ".ledplay" || entry.path().extension() == ".tmp";
        CHECK(files == 1);
    }

    SUBCASE("a file that cannot be replaced; the unsaved-changes question")
    {
        std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                               std::filesystem::perms::others_read);
        REQUIRE(w.Start({WindowUnderWine::WindowsPath(path)}, title));
        w.Received(ReportBytes({0x18, 0x3C, 0x7E, 0xFF, 0xFF, 0x7E, 0x3C, 0x18}));
        w.ClickLed(0, 0);
        w.Received(Repeated(ReportBytes({0x19, 0x3C, 0x7E, 0xFF, 0xFF, 0x7E, 0x3C, 0x18}), 2));
        w.Key("ctrl+s");
        const Seen refused = w.Probe({"message"});
        CHECK(refused.Count("message The animation could not be saved") == 1);
        CHECK(w.Answer("Return"));
        CHECK(Contents(path) == heart);
        CHECK(w.Title().rfind("*", 0) == 0);
        // Closing asks; Cancel keeps the window and the work.
        w.Close();
        CHECK(w.Probe({"message"}).Count("message Do you want to save the changes") == 1);
        CHECK(w.Answer("Escape"));
        CHECK(w.Probe().Has("field Row 1 value 19"));
        // New asks too; Discard then empties the form, sent once.
        w.Key("ctrl+n");
        CHECK(w.Answer("n"));
        w.Received(ReportBytes({}));
        CHECK(w.Title() == "LEDs");
        CHECK(w.CloseAndWait() == 0);
        w.Received({});
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }

    SUBCASE("a short play from the window's own loop")
    {
        const std::filesystem::path three = PlayFile(w, "three.ledplay",
                                                     "01 00 00 00 00 00 00 00 @300\n02 00 00 00 00 00 00 00 @300\n"
                                                     "03 00 00 00 00 00 00 00 @300\n");
        REQUIRE(w.Start({WindowUnderWine::WindowsPath(three)}, "three\\.ledplay - LEDs$"));
        w.Received(ReportBytes({0x01}));
        // F5: every frame once, in order, from the current one; then it ends.
        w.Key("F5");
        w.Received(Then(Then(ReportBytes({0x01}), ReportBytes({0x02})), ReportBytes({0x03})));
        // The form and the strip followed it.
        CHECK(w.Probe().Has("field Row 1 value 03"));
        CHECK(w.Probe({"strip"}).Has("frame Frame 3 of 3, 300 ms, current selected"));
        w.ClickLed(7, 0);
        w.Received(Repeated(ReportBytes({0x83}), 2));
    }

    SUBCASE("a bad file at start")
    {
        const std::filesystem::path bad = PlayFile(w, "bad.ledplay", "18 3C 7E FF FF 7E 3C 18\n# fine\n01 02 03\n");
        REQUIRE(w.Start({WindowUnderWine::WindowsPath(bad)}));
        const Seen told = w.Probe({"message"});
        CHECK(told.Count("message Cannot open bad.ledplay: /  / line 3: ") == 1);
        CHECK(w.Answer("Return"));
        // An empty document, nothing sent; the window works.
        CHECK(w.Title() == "LEDs");
        CHECK(w.Probe().Has("field Row 1 value 00"));
        w.ClickLed(1, 0);
        w.Received(Repeated(ReportBytes({0x02}), 2));
    }
}

TEST_CASE("pictures")
{
    MatricesAndStranger w;
    using animation::FileFormat;
    using std::chrono::milliseconds;
    const std::vector<animation::Frame> strip = {
        {{0x18, 0x3C, 0x7E, 0xFF, 0xFF, 0x7E, 0x3C, 0x18}, std::nullopt},
        {{0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}, std::nullopt},
        {{0xFF, 0, 0, 0, 0, 0, 0, 0xFF}, std::nullopt},
    };

    SUBCASE("a PNG strip and a GIF imported")
    {
        const std::filesystem::path png = w.Home() / "strip.png", gif = w.Home() / "two.gif";
        WriteBytes(png, Written(FileFormat::Png, strip));
        const std::vector<animation::Frame> timed = {{{0x0F}, milliseconds(250)}, {{0xF0}, milliseconds(400)}};
        WriteBytes(gif, Written(FileFormat::Gif, timed));
        REQUIRE(w.Start());
        w.ClickLed(0, 0);
        w.Received(Repeated(ReportBytes({0x01}), 2));
        // Several frames go in after the current one, the first of them
        // current and sent once.
        w.Key("alt+f");
        w.Key("i");
        REQUIRE_FALSE(ChooseFile(w, "^Import$", WindowUnderWine::WindowsPath(png)).empty());
        w.Received(ReportOf(strip[0]));
        Seen seen = w.Probe({"strip"});
        CHECK(seen.Count("frame ") == 4);
        CHECK(seen.Has("frame Frame 2 of 4, 100 ms, current selected"));
        w.Key("alt+f");
        w.Key("i");
        REQUIRE_FALSE(ChooseFile(w, "^Import$", WindowUnderWine::WindowsPath(gif)).empty());
        w.Received(ReportOf(timed[0]));
        seen = w.Probe({"strip"});
        CHECK(seen.Count("frame ") == 6);
        CHECK(seen.Has("frame Frame 3 of 6, 250 ms, current selected"));
        CHECK(seen.Has("frame Frame 4 of 6, 400 ms -"));
        // In order: the GIF's second frame, then the rest of the strip.
        w.Key("Next");
        w.Key("Next");
        w.Received(Then(ReportOf(timed[1]), ReportOf(strip[1])));
    }

    SUBCASE("exported to each format written, read back as the frames")
    {
        std::vector<animation::Frame> three = strip;
        for (std::size_t i = 0; i < three.size(); ++i)
            three[i].Hold = milliseconds(300 + 100 * int(i));
        const std::filesystem::path play = PlayFile(w, "three.ledplay", animation::WriteFrames(three));
        REQUIRE(w.Start({WindowUnderWine::WindowsPath(play)}, "three\\.ledplay - LEDs$"));
        w.Received(ReportOf(three[0]));
        // All three selected: frame 1, then Shift+click on frame 3.
        const std::map<int, std::pair<int, int>> places = StripPlaces(w);
        REQUIRE(places.size() == 3);
        w.Xdotool({"keydown", "shift"});
        w.ClickAt(places.at(3).first, places.at(3).second);
        w.Xdotool({"keyup", "shift"});
        w.Received(ReportOf(three[2]));
        // Each format written, by the name's extension or, where two share
        // one, by the dialog's filter (its place among the formats written).
        int filter = 0;
        for (const animation::FormatInfo& info : animation::Formats()) {
            if (!info.Writable)
                continue;
            const bool ownExtension =
                animation::FormatOfName("x" + std::string(info.Extensions.substr(0, info.Extensions.find(' ')))) ==
                info.Format;
            const std::string name =
                "out-" + std::string(info.Name) +
                (ownExtension ? std::string(info.Extensions.substr(0, info.Extensions.find(' '))) : std::string());
            CAPTURE(name);
            w.Key("ctrl+e");
            REQUIRE_FALSE(ChooseFile(w, "^Export$", WindowUnderWine::WindowsPath(w.Home() / name),
                                     ownExtension ? 0 : filter)
                              .empty());
            ++filter;
            const std::filesystem::path written =
                w.Home() /
                (ownExtension ? name : name + std::string(info.Extensions.substr(0, info.Extensions.find(' '))));
            for (int i = 0; i < 50 && !std::filesystem::exists(written); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            std::vector<animation::Frame> expected = three;
            if (info.Format == FileFormat::Png || info.Format == FileFormat::HexWords)
                for (animation::Frame& frame : expected)
                    frame.Hold.reset();
            CHECK(ReadBack(info.Format, written) == expected);
        }
        // Exporting is no save: the work keeps its file and its state.
        CHECK(w.Title() == "three.ledplay - LEDs");
    }

    SUBCASE("an export that cannot be written keeps the work and says why")
    {
        const std::filesystem::path kept = w.Home() / "kept.png";
        WriteBytes(kept, Written(FileFormat::Png, {strip[2]}));
        const std::string before = Contents(kept);
        std::filesystem::permissions(kept, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                               std::filesystem::perms::others_read);
        REQUIRE(w.Start());
        w.ClickLed(1, 0);
        w.Received(Repeated(ReportBytes({0x02}), 2));
        w.Key("ctrl+e");
        const std::string dialog = ChooseFile(w, "^Export$", WindowUnderWine::WindowsPath(kept));
        REQUIRE_FALSE(dialog.empty());
        // Replace it? Yes.
        const std::string question = w.FindWindow("^Export$", dialog);
        REQUIRE_FALSE(question.empty());
        w.Xdotool({"windowfocus", "--sync", question});
        w.Key("Return");
        std::this_thread::sleep_for(std::chrono::seconds(2));
        {
            std::istringstream ids(w.Xdotool({"search", "--onlyvisible", "--name", "."}));
            for (std::string id; ids >> id;)
                std::printf("DEBUG window %s %s", id.c_str(), w.Xdotool({"getwindowname", id}).c_str());
            std::printf("DEBUG dialog %s question %s\n", dialog.c_str(), question.c_str());
        }
        CHECK(w.Probe({"message"}).Count("message The frames could not be exported to kept.png. /  / ") == 1);
        CHECK(w.Answer("Return"));
        CHECK(Contents(kept) == before);
        CHECK(w.Title() == "*LEDs");
        CHECK(w.Probe().Has("field Row 1 value 02"));
        w.ClickLed(2, 0);
        w.Received(Repeated(ReportBytes({0x06}), 2));
        std::filesystem::permissions(kept, std::filesystem::perms::owner_all);
    }

    SUBCASE("a picture pasted from the clipboard")
    {
        REQUIRE(w.Start());
        w.ClickLed(0, 0);
        w.Received(Repeated(ReportBytes({0x01}), 2));
        // A PNG strip: its frames after the current one, the first sent once.
        const std::filesystem::path png = w.Home() / "clip.png";
        WriteBytes(png, Written(FileFormat::Png, {strip[0], strip[1]}));
        CHECK(w.Probe({"clipboard", "PNG", WindowUnderWine::WindowsPath(png)}).Lines.empty());
        w.Key("ctrl+v");
        w.Received(ReportOf(strip[0]));
        Seen seen = w.Probe({"strip"});
        CHECK(seen.Count("frame ") == 3);
        CHECK(seen.Has("frame Frame 2 of 3, 100 ms, current selected"));

        // A bitmap of 16x16 (CF_DIB, 24 bits, bottom-up), fitted: one frame,
        // which goes into the current one.
        Bytes dib;
        const auto put32 = [&dib](std::uint32_t value) {
            for (int shift = 0; shift < 32; shift += 8)
                dib.push_back(std::uint8_t(value >> shift));
        };
        put32(40);
        put32(16);
        put32(16);
        dib.insert(dib.end(), {1, 0, 24, 0});
        for (int i = 0; i < 6; ++i)
            put32(0);
        for (int y = 15; y >= 0; --y)
            for (int x = 0; x < 16; ++x) {
                const std::uint8_t level = (strip[2].Rows[std::size_t(y / 2)] >> (x / 2)) & 1 ? 255 : 0;
                dib.insert(dib.end(), {level, level, level});
            }
        const std::filesystem::path dibFile = w.Home() / "clip.dib";
        WriteBytes(dibFile, dib);
        CHECK(w.Probe({"clipboard", "dib", WindowUnderWine::WindowsPath(dibFile)}).Lines.empty());
        w.Key("ctrl+v");
        w.Received(ReportOf(strip[2]));
        seen = w.Probe({"strip"});
        CHECK(seen.Count("frame ") == 3);
        CHECK(seen.Has("frame Frame 2 of 3, 100 ms, current selected"));
        CHECK(w.Probe().Has("field Row 1 value FF"));

        // A picture that is none: told, nothing changed, nothing sent.
        const std::filesystem::path bad = w.Home() / "bad.png";
        WriteBytes(bad, Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H'});
        CHECK(w.Probe({"clipboard", "PNG", WindowUnderWine::WindowsPath(bad)}).Lines.empty());
        w.Key("ctrl+v");
        CHECK(w.Probe({"message"}).Count("message The clipboard's picture could not be taken: ") == 1);
        CHECK(w.Answer("Return"));
        seen = w.Probe({"strip"});
        CHECK(seen.Count("frame ") == 3);
        CHECK(seen.Has("frame Frame 2 of 3, 100 ms, current selected"));
        CHECK(w.Probe().Has("field Row 1 value FF"));
        w.ClickLed(0, 1);
        w.Received(Repeated(ReportBytes({0xFF, 0x01, 0, 0, 0, 0, 0, 0xFF}), 2));
    }
}

int main(int argc, char* argv[])
{
    if (!FakeHidraw::InMockEnvironment()) {
        std::fprintf(stderr, "not under umockdev-wrapper: skipped\n");
        return 77;
    }
    for (const char* name : {"LEDS_EXE", "LEDS_WINDOW_PROBE", "LEDS_WINE_RUN", "WINEPREFIX"})
        if (Env(name).empty()) {
            std::fprintf(stderr, "%s is not set: run through the Windows build's CTest\n", name);
            return 2;
        }
    doctest::Context context(argc, argv);
    return context.run();
}
