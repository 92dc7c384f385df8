/*
 * Carries out the frame commands once their request is checked. PreparePlay turns a file, a
 * message or a picture into a FrameSource, or returns an exit code when nothing is to be played;
 * RunPlay hands that source to a Player. Identify plays blink frames of its own and then puts back
 * what the matrix showed, while Convert goes from bytes to frames to bytes without a device. Where
 * a stop ends the process, the Player is destroyed first, because its destructor finishes the
 * writes under way and closes the matrices.
 */
#include "ledsctl/play_commands.h"

#include "ledsctl/access_text.h"
#include "ledsctl/open_failure.h"
#include "ledsctl/output_file.h"
#include "ledsctl/whole_file.h"
#include "ledsctl/commands.h"
#include "device/led_matrix.h"
#include "animation/limits.h"
#include "animation/file_format.h"
#include "ledsctl/binary_streams.h"
#include "animation/scrolling_text.h"
#include "ledsctl/standard_streams.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>

namespace ledsctl {

namespace {

// A file's bytes, at most `limit` of them; nothing when it cannot be read
// or is larger, with the reason in `why`.
std::optional<std::string> ReadBounded(const std::string& path, std::size_t limit, std::string& why)
{
    std::ifstream file(PathOfUtf8(path), std::ios::binary);
    if (!file) {
        why = std::strerror(errno);
        return std::nullopt;
    }
    std::string bytes;
    char chunk[64 * 1024];
    // Cleared so that a nonzero value after a failed read stems from this loop; zero falls back to
    // the plain message below.
    errno = 0;
    // The last read usually comes up short and fails, yet its bytes count. Of a file of 100000
    // bytes, the first read takes 65536 and the second fails with 34464 in the chunk; gcount()
    // keeps those, and is 0 on the next turn, which ends the loop.
    while (file.read(chunk, sizeof chunk) || file.gcount() > 0) {
        bytes.append(chunk, static_cast<std::size_t>(file.gcount()));
        // Tested after each chunk, so an endless input is given up at most one chunk past the
        // limit. Exactly `limit` bytes are still accepted.
        if (bytes.size() > limit) {
            why = "larger than " + std::to_string(limit) + " bytes";
            return std::nullopt;
        }
    }
    // Reaching the end sets only eof and fail; bad() is left for a real read error.
    if (file.bad()) {
        why = errno ? std::strerror(errno) : "read failed";
        return std::nullopt;
    }
    return bytes;
}

// All of a stream, at most `limit` bytes; nothing when it fails or is larger.
std::optional<std::string> ReadStream(std::FILE* in, std::size_t limit, std::string& why)
{
    std::string bytes;
    char chunk[64 * 1024];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0) {
        bytes.append(chunk, got);
        if (bytes.size() > limit) {
            why = "larger than " + std::to_string(limit) + " bytes";
            return std::nullopt;
        }
    }
    // fread returns 0 both at the end and on an error, so the stream has to be asked which it was.
    if (std::ferror(in)) {
        why = "read failed";
        return std::nullopt;
    }
    return bytes;
}

// The frames of a file in the format --format names, else the one its
// content shows, else `otherwise`.
std::variant<std::vector<animation::Frame>, std::string>
ReadAnyFormat(const std::string& bytes, const ShowRequest& show, animation::FileFormat otherwise)
{
    // A view into `bytes`, not a copy: the string must stay unchanged until the reading is done.
    const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    // Standard input has no file name to go by, so "-" is not passed on as one.
    const std::string name = show.FromStandardInput() ? std::string() : show.What;
    return animation::ReadAnimation(animation::ChooseFormat(data, name, show.Format, otherwise), data, show.Picture);
}

// Returns the exit code, so that a caller can print the reason and leave in one statement.
int Refuse(std::FILE* err, const std::string& what, const std::string& why)
{
    std::fprintf(err, "ledsctl: %s: %s\n", what.c_str(), why.c_str());
    return kUsage;
}

// --frames: the frames in the play format, as the matrix would get them.
int PrintFrames(const std::vector<animation::Frame>& frames, const animation::Orientation& turned, std::FILE* out)
{
    // The frames are turned here because printing bypasses the Player, which otherwise turns each
    // one as it sends it. Frames in a PreparedPlay must therefore stay unturned, or they would be
    // turned twice.
    for (const animation::Frame& frame : frames)
        if (!WriteOutput(out, animation::FrameLine({animation::Orient(frame.Rows, turned), frame.Hold}) + "\n"))
            return kTransferFailed;
    return kDone;
}

std::optional<int> Rounds(const ShowRequest& show)
{
    if (!show.Loop)
        return 1;
    return show.Rounds; // forever without a count
}

// Gives each pattern a hold of its own. The Player uses --interval only for a frame without one,
// so that option does not change how fast a text scrolls.
std::vector<animation::Frame> Held(const std::vector<animation::MatrixRows>& patterns, std::chrono::milliseconds hold)
{
    std::vector<animation::Frame> frames;
    frames.reserve(patterns.size());
    for (const animation::MatrixRows& pattern : patterns)
        frames.push_back({pattern, hold});
    return frames;
}

PreparedPlay Listed(std::vector<animation::Frame> frames, const ShowRequest& show)
{
    // Input stays null, as these frames are already in memory.
    return {nullptr, std::make_unique<FrameList>(std::move(frames), Rounds(show))};
}

} // namespace

std::variant<PreparedPlay, int> PreparePlay(const Invocation& invocation, loops::RunnableEventLoop& loop,
                                            std::FILE* out, std::FILE* err)
{
    const ShowRequest& show = invocation.Show;
    if (invocation.Command == Verb::Play) {
        if (show.FromStandardInput()) {
            PreparedPlay play;
            // The input is made first, as the FrameStream is built from it. Both sit behind
            // pointers, so returning the PreparedPlay does not move the objects themselves, and
            // Source, declared after Input, is destroyed before it.
            play.Input = std::make_unique<StandardInput>(loop);
            play.Source = std::make_unique<FrameStream>(*play.Input);
            return play;
        }
        std::string why;
        const auto text = ReadBounded(show.What, animation::kMaxFileBytes, why);
        if (!text)
            return Refuse(err, show.What, why);
        auto parsed = ReadAnyFormat(*text, show, animation::FileFormat::Play);
        if (const auto* refusal = std::get_if<std::string>(&parsed))
            return Refuse(err, show.What, *refusal);
        // A frame without a hold keeps it empty here; the Player fills in the interval that
        // RunPlay passes on.
        return Listed(std::move(std::get<std::vector<animation::Frame>>(parsed)), show);
    }

    std::vector<animation::Frame> frames;
    if (invocation.Command == Verb::Text) {
        const auto scrolled = animation::ScrollingText(show.What);
        if (const auto* refusal = std::get_if<std::string>(&scrolled))
            return Refuse(err, "text", *refusal);
        // One column per step: the nearest whole millisecond to 1/speed s.
        const auto step = std::chrono::milliseconds(std::max(1L, std::lround(1000.0 / show.Speed)));
        // At 30 columns per second, 1000 / 30 is 33.3, so each step is held for 33 ms; the top
        // speed of 1000 gives 1 ms.
        frames = Held(std::get<std::vector<animation::MatrixRows>>(scrolled), step);
    } else {
        std::string why;
        const auto bytes = ReadBounded(show.What, animation::kMaxImageBytes, why);
        if (!bytes)
            return Refuse(err, show.What, why);
        // What the content does not tell is taken as netpbm, whose message
        // says what it found.
        auto pictured = ReadAnyFormat(*bytes, show, animation::FileFormat::Netpbm);
        if (const auto* refusal = std::get_if<std::string>(&pictured))
            return Refuse(err, show.What, *refusal);
        frames = std::move(std::get<std::vector<animation::Frame>>(pictured));
        // The holds are filled in now, not left to the Player, so that the lines PrintFrames
        // writes carry them too.
        for (animation::Frame& frame : frames)
            frame.Hold = frame.Hold.value_or(show.Interval);
    }
    if (show.PrintFrames)
        return PrintFrames(frames, show.Turned, out);
    return Listed(std::move(frames), show);
}

int Convert(const Invocation& invocation, std::FILE* in, std::FILE* out, std::FILE* err)
{
    const ShowRequest& show = invocation.Show;
    // Comes before the first read: text mode on Windows would alter line-end bytes in a picture.
    BinaryStandardStreams();
    std::string why;
    const auto bytes = show.FromStandardInput() ? ReadStream(in, animation::kMaxFileBytes, why)
                                                : ReadBounded(show.What, animation::kMaxFileBytes, why);
    const std::string inName = show.FromStandardInput() ? "standard input" : show.What;
    if (!bytes)
        return Refuse(err, inName, why);
    auto read = ReadAnyFormat(*bytes, show, animation::FileFormat::Play);
    if (const auto* refusal = std::get_if<std::string>(&read))
        return Refuse(err, inName, *refusal);
    animation::WriteOptions options;
    options.Scale = show.Scale;
    // show.To is set by now, as FinishShowCommand refuses a convert without a format. The whole
    // output is built in memory before the target is touched, so frames the format refuses leave
    // an existing file alone.
    const auto written = animation::WriteAnimation(*show.To, std::get<std::vector<animation::Frame>>(read), options);
    if (const auto* refusal = std::get_if<std::string>(&written))
        return Refuse(err, show.Output, *refusal);
    const auto& file = std::get<std::vector<std::uint8_t>>(written);

    if (show.Output == "-") {
        // fwrite may only have filled the buffer, so a full disk can show up as late as the flush;
        // both must succeed.
        const bool wrote = std::fwrite(file.data(), 1, file.size(), out) == file.size();
        if (!wrote || std::fflush(out) != 0) {
            std::fprintf(err, "ledsctl: standard output: %s\n", errno ? std::strerror(errno) : "write failed");
            return kTransferFailed;
        }
        return kDone;
    }
    // Whole or not at all: a failure leaves the old file as it was.
    if (const std::string why = WriteWholeFile(show.Output, file); !why.empty()) {
        std::fprintf(err, "ledsctl: %s: %s\n", show.Output.c_str(), why.c_str());
        return kTransferFailed;
    }
    return kDone;
}

int RunPlay(PreparedPlay& play, const Invocation& invocation, device::DeviceList& devices,
            loops::RunnableEventLoop& loop, const Player::Targets& targets, std::FILE* err)
{
    const ShowRequest& show = invocation.Show;
    PlayOptions options;
    options.Interval = show.Interval;
    options.Turned = show.Turned;
    options.ClearOnExit = show.ClearOnExit;
    // With a wait asked for, NoneLeft stays false in the Player, so the play goes on while no
    // matrix is there.
    options.KeepWaiting = invocation.Wait.has_value();
    // Declared outside the block, as the Player tests it while it plays and it is asked once more
    // after the Player is gone.
    StopRequest stop(loop);
    int status;
    {
        Player player(loop, devices, targets, stop, options, err);
        status = player.Play(*play.Source);
    } // closed before the end
    if (stop.Requested()) {
        // An end by signal does not flush the C streams, so what is still buffered for standard
        // output is written first.
        std::fflush(stdout);
        stop.EndAsSignalled();
    }
    return status;
}

int Identify(device::DeviceList& devices, loops::RunnableEventLoop& loop, const Player::Targets& targets,
             std::FILE* err)
{
    // Two seconds of blinking, four times on and off.
    constexpr std::chrono::milliseconds kBlink{250};
    constexpr std::chrono::milliseconds kReadWait{500};
    std::vector<animation::Frame> blinks;
    for (int i = 0; i < 4; ++i) {
        blinks.push_back({animation::MatrixRows{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, kBlink});
        blinks.push_back({animation::MatrixRows{}, kBlink});
    }

    // What it shows now, as far as it tells: read once it is open, which the
    // play then keeps.
    animation::MatrixRows found{};
    // The caller must make sure that at least one matrix is listed, as front() needs a list that
    // is not empty.
    device::HidDevice& device = *targets().front();
    // As set --device on it: a matrix that cannot take the rows cannot blink.
    if (const std::string why = device::WhyNoRows(device); !why.empty()) {
        std::fprintf(err, "ledsctl: %s: %s: nothing sent\n", device.Info().Node.c_str(), why.c_str());
        return kUsage;
    }
    const device::IoResult opened = device.Open();
    // The same split as in the Player: a matrix that is gone counts as no device, one that is
    // there but refuses as not to be opened.
    if (!opened.Ok()) {
        ReportOpenFailure(device, opened, err);
        return IsGone(opened) ? kNoDevice : kCannotOpen;
    }
    device::LedReport report{};
    // A failed read is not an error: `found` stays all zero, and the matrix ends up dark.
    if (device::ReadLedReport(device, report, kReadWait).Ok())
        for (int r = 0; r < device::led_report::kRows; ++r)
            found[static_cast<std::size_t>(r)] = report[device::led_report::RowByte(r)];

    StopRequest stop(loop);
    int status;
    {
        // The list is asked for anew on each call, so a matrix pulled out meanwhile drops out. The
        // min matters for an empty list, where resize(1) would add a null pointer.
        const Player::Targets first = [&] {
            std::vector<device::HidDevice*> all = targets();
            all.resize(std::min<std::size_t>(all.size(), 1));
            return all;
        };
        // Turned is left unset: the rows in `found` are already as the matrix had them, and
        // turning them would put back a different picture.
        PlayOptions options;
        // Changes the line printed when the matrix is pulled out, and drops the one about no
        // matrix being left.
        options.Identifying = true;
        Player player(loop, devices, first, stop, options, err);
        FrameList list(std::move(blinks), 1);
        status = player.Play(list);
        // The status is already taken, so a failure to put the rows back does not change the exit
        // code. The Player's destructor waits for this write if it is still under way.
        player.Show(found); // after a stop too: as it was found
    }
    if (stop.Requested())
        stop.EndAsSignalled();
    return status;
}

} // namespace ledsctl
