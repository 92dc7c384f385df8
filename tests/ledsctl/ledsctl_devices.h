#pragma once

// The emulated devices the ledsctl tests run the real command against.

#include "tests/support/fake_hidraw.h"
#include "device/led_matrix.h"

// Two matrices of different output lengths and a device of another vendor
// with the matrix's descriptor, in that list order.
struct LedsctlDevices {
    LedsctlDevices()
        : Short(Fake.Plug(device::kLedMatrix.VendorId, 0x0140, descriptors::kMatrix)),
          Long(Fake.Plug(device::kLedMatrix.VendorId, 0x0141, RecordedBytes("led_matrix_long_output"))),
          Stranger(Fake.Plug(0x07C1, 0x0140, descriptors::kMatrix))
    {
    }

    // Nothing reached any of the three since last asked.
    bool NothingWritten()
    {
        return Fake.Written(Short, 0).empty() && Fake.Written(Long, 0).empty() && Fake.Written(Stranger, 0).empty();
    }

    FakeHidraw Fake;
    FakeHidraw::Device Short, Long, Stranger;
};
