// HID devices made with the kernel's uhid, for the tests in the virtual
// machine: the kernel's own HID core and hidraw serve them to the program as
// they serve a device on a cable. Reads one command a line on standard input
// and answers each with one line on standard output, "ok ..." or "error ...":
//
//   create NAME BUS VENDOR PRODUCT DESCRIPTOR   numbers and descriptor in hex;
//                                              phys is "leds-vm/NAME"
//   destroy NAME                 the device goes, as when a cable is pulled
//   input NAME REPORT            sends the report (hex) once the node is open
//   outputs NAME                 every report the kernel handed over since
//                                the last call, in hex, one word each
//   await NAME COUNT MS          waits at most MS ms until that many reports
//                                are there, answers with how many are
//   opens NAME                   how often the node is open now, and how many
//                                reports given to `input` wait for an open
//   vanish NAME                  destroys the device the moment it is opened
//   await-open NAME MS           waits at most MS ms until the node is open
//   await-gone NAME MS           ... until the device is destroyed
//
// Everything the kernel queued before a command arrived is taken in before
// it is answered, so a write that returned before the command is counted.

#include "tests/support/hex_text.h"

#include <linux/uhid.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Device {
    int Fd = -1; // -1 once destroyed
    int Opens = 0;
    bool VanishOnOpen = false;
    std::vector<std::string> Outputs; // not yet fetched with `outputs`
    std::deque<Bytes> WaitingInput;
};

std::map<std::string, Device> devices;

bool Send(int fd, const uhid_event& event)
{
    return write(fd, &event, sizeof event) == static_cast<ssize_t>(sizeof event);
}

// Every report the kernel queued for the device so far.
void TakeQueuedOutput(Device& device)
{
    for (uhid_event queued{}; read(device.Fd, &queued, sizeof queued) > 0;)
        if (queued.type == UHID_OUTPUT)
            device.Outputs.push_back(HexText({queued.u.output.data, queued.u.output.size}));
}

bool Destroy(Device& device)
{
    TakeQueuedOutput(device);
    uhid_event event{};
    event.type = UHID_DESTROY;
    const bool sent = Send(device.Fd, event);
    // The destroy returns once hidraw has let go of the node, after every
    // write that got past it was queued here: the kernel took those too.
    TakeQueuedOutput(device);
    close(device.Fd);
    device.Fd = -1;
    device.Opens = 0;
    return sent;
}

bool SendInput(Device& device, const Bytes& report)
{
    uhid_event event{};
    event.type = UHID_INPUT2;
    event.u.input2.size = static_cast<std::uint16_t>(report.size());
    std::memcpy(event.u.input2.data, report.data(), report.size());
    return Send(device.Fd, event);
}

// Takes in one event of the kernel's.
void Serve(Device& device)
{
    uhid_event event{};
    const ssize_t got = read(device.Fd, &event, sizeof event);
    if (got <= 0)
        return;
    switch (event.type) {
    case UHID_OUTPUT:
        device.Outputs.push_back(HexText({event.u.output.data, event.u.output.size}));
        break;
    case UHID_OPEN:
        if (device.VanishOnOpen) {
            Destroy(device);
            break;
        }
        ++device.Opens;
        while (!device.WaitingInput.empty()) {
            SendInput(device, device.WaitingInput.front());
            device.WaitingInput.pop_front();
        }
        break;
    case UHID_CLOSE:
        --device.Opens;
        break;
    case UHID_GET_REPORT: { // no feature reports here: say so at once, the caller waits otherwise
        uhid_event reply{};
        reply.type = UHID_GET_REPORT_REPLY;
        reply.u.get_report_reply.id = event.u.get_report.id;
        reply.u.get_report_reply.err = EIO;
        Send(device.Fd, reply);
        break;
    }
    case UHID_SET_REPORT: {
        uhid_event reply{};
        reply.type = UHID_SET_REPORT_REPLY;
        reply.u.set_report_reply.id = event.u.set_report.id;
        reply.u.set_report_reply.err = EIO;
        Send(device.Fd, reply);
        break;
    }
    default:
        break;
    }
}

// Waits at most `timeoutMs` for an event of any device (or a command, with
// `commands`), and takes in every device event there is; true when a
// command waits.
bool ServeEvents(int timeoutMs, bool commands)
{
    std::vector<pollfd> fds{{commands ? STDIN_FILENO : -1, POLLIN, 0}};
    std::vector<Device*> owners{nullptr};
    for (auto& [name, device] : devices)
        if (device.Fd >= 0) {
            fds.push_back({device.Fd, POLLIN, 0});
            owners.push_back(&device);
        }
    if (poll(fds.data(), fds.size(), timeoutMs) <= 0)
        return false;
    for (std::size_t i = 1; i < fds.size(); ++i)
        if (fds[i].revents & POLLIN)
            Serve(*owners[i]);
    return fds[0].revents != 0;
}

void DrainEvents()
{
    // Each round serves at least one event when any is queued.
    for (int round = 0; round < 10000; ++round) {
        std::vector<pollfd> fds;
        std::vector<Device*> owners;
        for (auto& [name, device] : devices)
            if (device.Fd >= 0) {
                fds.push_back({device.Fd, POLLIN, 0});
                owners.push_back(&device);
            }
        if (fds.empty() || poll(fds.data(), fds.size(), 0) <= 0)
            return;
        for (std::size_t i = 0; i < fds.size(); ++i)
            if (fds[i].revents & POLLIN)
                Serve(*owners[i]);
    }
}

unsigned long Number(const std::string& text) { return std::strtoul(text.c_str(), nullptr, 16); }

std::string Create(const std::string& name, std::istringstream& words)
{
    std::string bus, vendor, product, descriptorHex;
    if (!(words >> bus >> vendor >> product >> descriptorHex))
        return "error create NAME BUS VENDOR PRODUCT DESCRIPTOR";
    const auto descriptor = BytesFromHex(descriptorHex);
    if (!descriptor || descriptor->empty() || descriptor->size() > HID_MAX_DESCRIPTOR_SIZE)
        return "error bad descriptor";
    if (devices.count(name) && devices[name].Fd >= 0)
        return "error " + name + " exists";
    const int fd = open("/dev/uhid", O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::string("error /dev/uhid: ") + std::strerror(errno);
    uhid_event event{};
    event.type = UHID_CREATE2;
    std::snprintf(reinterpret_cast<char*>(event.u.create2.name), sizeof event.u.create2.name, "leds-vm %s",
                  name.c_str());
    std::snprintf(reinterpret_cast<char*>(event.u.create2.phys), sizeof event.u.create2.phys, "leds-vm/%s",
                  name.c_str());
    event.u.create2.bus = static_cast<std::uint16_t>(Number(bus));
    event.u.create2.vendor = static_cast<std::uint32_t>(Number(vendor));
    event.u.create2.product = static_cast<std::uint32_t>(Number(product));
    event.u.create2.rd_size = static_cast<std::uint16_t>(descriptor->size());
    std::memcpy(event.u.create2.rd_data, descriptor->data(), descriptor->size());
    if (!Send(fd, event)) {
        const std::string reason = std::strerror(errno);
        close(fd);
        return "error create: " + reason;
    }
    devices[name] = Device{};
    devices[name].Fd = fd;
    return "ok";
}

std::string Outputs(Device& device)
{
    std::string reply = "ok";
    for (const std::string& output : device.Outputs)
        reply += " " + output;
    device.Outputs.clear();
    return reply;
}

// Serves device events until `done` holds or `ms` have passed.
void AwaitState(long ms, const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        // A command that arrives meanwhile waits for this answer.
        ServeEvents(static_cast<int>(left.count()), false);
        DrainEvents();
    }
}

std::string Await(Device& device, std::istringstream& words)
{
    std::size_t count = 0;
    long ms = 0;
    if (!(words >> count >> ms))
        return "error await NAME COUNT MS";
    AwaitState(ms, [&] { return device.Outputs.size() >= count; });
    return "ok " + std::to_string(device.Outputs.size());
}

std::string AwaitFlag(const char* what, long ms, const std::function<bool()>& done)
{
    AwaitState(ms, done);
    return done() ? "ok" : std::string("error not ") + what + " in time";
}

std::string Run(const std::string& line)
{
    std::istringstream words(line);
    std::string verb, name;
    if (!(words >> verb >> name))
        return "error empty command";
    if (verb == "create")
        return Create(name, words);
    const auto found = devices.find(name);
    if (found == devices.end())
        return "error no device " + name;
    Device& device = found->second;
    if (verb == "outputs")
        return Outputs(device);
    if (verb == "await")
        return Await(device, words);
    if (verb == "await-open" || verb == "await-gone") {
        long ms = 0;
        if (!(words >> ms))
            return "error " + verb + " NAME MS";
        if (verb == "await-gone")
            return AwaitFlag("gone", ms, [&] { return device.Fd < 0; });
        return AwaitFlag("open", ms, [&] { return device.Opens > 0; });
    }
    if (verb == "opens")
        return "ok " + std::to_string(device.Opens) + " " + std::to_string(device.WaitingInput.size());
    if (device.Fd < 0)
        return "error " + name + " is destroyed";
    if (verb == "destroy")
        return Destroy(device) ? "ok" : std::string("error destroy: ") + std::strerror(errno);
    if (verb == "vanish") {
        device.VanishOnOpen = true;
        return "ok";
    }
    if (verb == "input") {
        std::string hex;
        const auto report = words >> hex ? BytesFromHex(hex) : std::nullopt;
        if (!report || report->empty() || report->size() > UHID_DATA_MAX)
            return "error bad report";
        if (device.Opens == 0) {
            device.WaitingInput.push_back(*report);
            return "ok waiting";
        }
        return SendInput(device, *report) ? "ok sent" : std::string("error input: ") + std::strerror(errno);
    }
    return "error unknown command " + verb;
}

} // namespace

int main()
{
    std::string pending; // what stdin gave beyond the last whole line
    for (;;) {
        // Device events are served while no command is there.
        while (!ServeEvents(-1, true)) {
        }
        char chunk[4096];
        const ssize_t got = read(STDIN_FILENO, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        pending.append(chunk, static_cast<std::size_t>(got));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            DrainEvents();
            std::cout << Run(line) << std::endl;
        }
    }
    for (auto& [name, device] : devices)
        if (device.Fd >= 0)
            close(device.Fd); // closing the uhid file destroys the device
    return 0;
}
