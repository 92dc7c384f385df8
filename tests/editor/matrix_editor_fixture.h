#pragma once

// The editor over the in-memory backend with matrices plugged in, for the
// editor's tests: what each matrix got and what the view was told.

#include "tests/support/manual_event_loop.h"

#include "editor/matrix_editor.h"
#include "device/memory_hid_backend.h"
#include "device/led_matrix.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;
using Reports = std::vector<Bytes>;

// The editor with a matrix of each given output length and a device of
// another vendor, the first scan run; what the view was told is kept.
struct Editor {
    explicit Editor(std::initializer_list<std::uint16_t> outputLengths = {9})
    {
        for (std::uint16_t length : outputLengths)
            Devices.push_back(Backend->Plug(device::kLedMatrix.VendorId, 0x0140,
                                            device::MemoryHidBackend::Collection(0x80, 9, length)));
        Backend->Plug(device::kLedMatrix.VendorId + 1, 0x0140,
                      device::MemoryHidBackend::Collection(0x80, 9, 9)); // not a matrix
        Loop.RunPending();
    }

    Reports SentTo(int device) const { return Backend->WritesTo(Devices.at(static_cast<std::size_t>(device))); }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (int r = 0; r < 8; ++r)
            texts.push_back(Edit.Shown().RowText(r));
        return texts;
    }
    int LitRow(int r) const
    {
        int v = 0;
        for (int c = 0; c < 8; ++c)
            v |= Edit.Shown().Lit(r, c) << c;
        return v;
    }

    ManualEventLoop Loop;
    device::MemoryHidBackend* Backend = new device::MemoryHidBackend(Loop);
    std::vector<std::string> Devices;
    std::vector<editor::PatternChange> Told;
    // What the view is told comes before the sends it announces.
    std::vector<std::size_t> WritesWhenTold;
    editor::MatrixEditor Edit{std::unique_ptr<device::HidBackend>(Backend), Loop,
                              [this](const editor::PatternChange& change) {
                                  Told.push_back(change);
                                  WritesWhenTold.push_back(Backend->Writes().size());
                              }};
};
