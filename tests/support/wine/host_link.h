#pragma once

// The Windows test's side of the line protocol that wine-hid-host serves:
// emulated hidraw devices on the Linux side, which Wine's HID stack lists
// as HID devices of its own.

#include <cstdint>
#include <string>
#include <vector>

class HostLink {
public:
    // Returns the node the emulated device got ("hidraw0").
    std::string Plug(std::uint16_t vendor, std::uint16_t product, const std::string& descriptor);
    void Unplug(const std::string& node);
    void Feed(const std::string& node, const std::vector<std::uint8_t>& report);
    // What reached the node since last asked, waiting until `expected` bytes
    // are there (at most a second).
    std::vector<std::uint8_t> Written(const std::string& node, std::size_t expected);
    void FailWrites(const std::string& node, int error);

private:
    // Sends one request and returns what follows "ok"; throws on "error".
    std::string Ask(const std::string& request);
};
