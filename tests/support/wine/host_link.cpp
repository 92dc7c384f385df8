/*
 * Turns each call into one text request on standard output and blocks until one answer line
 * arrives on standard input. Everything goes through Ask(), so a refusal or a closed input
 * surfaces as std::runtime_error from any of the methods.
 */
#include "tests/support/wine/host_link.h"

#include "tests/support/hex_text.h"

#include <cstdio>
#include <iostream>
#include <stdexcept>

std::string HostLink::Ask(const std::string& request)
{
    // std::endl also flushes; a request left in the buffer would never be answered.
    std::cout << "@host " << request << std::endl;
    std::string answer;
    if (!std::getline(std::cin, answer))
        throw std::runtime_error("no host answers: run under wine-hid-host");
    while (!answer.empty() && (answer.back() == '\r' || answer.back() == '\n'))
        answer.pop_back();
    if (answer.rfind("ok", 0) != 0)
        throw std::runtime_error("host refused \"" + request + "\": " + answer);
    // "ok hidraw0" gives "hidraw0"; a bare "ok" gives an empty string.
    return answer.size() > 3 ? answer.substr(3) : std::string();
}

std::string HostLink::Plug(std::uint16_t vendor, std::uint16_t product, const std::string& descriptor)
{
    char ids[16];
    std::snprintf(ids, sizeof ids, "%04x %04x", vendor, product);
    return Ask("plug " + std::string(ids) + " " + descriptor);
}

void HostLink::Unplug(const std::string& node) { Ask("unplug " + node); }

void HostLink::Feed(const std::string& node, const std::vector<std::uint8_t>& report)
{
    Ask("feed " + node + " " + HexText(report));
}

std::vector<std::uint8_t> HostLink::Written(const std::string& node, std::size_t expected)
{
    const std::string hex = Ask("written " + node + " " + std::to_string(expected));
    std::optional<std::vector<std::uint8_t>> bytes = BytesFromHex(hex);
    // An empty answer converts to no bytes, so only malformed hex throws.
    if (!bytes)
        throw std::runtime_error("host answered no hex for \"written\": " + hex);
    return *bytes;
}

void HostLink::FailWrites(const std::string& node, int error)
{
    Ask("fail-writes " + node + " " + std::to_string(error));
}
