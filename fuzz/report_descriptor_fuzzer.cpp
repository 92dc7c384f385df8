// libFuzzer target: the report descriptor parser must take any bytes
// without crashing, hanging or reading past the end.

#include "device/report_descriptor.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const device::ParsedDescriptor parsed = device::ParseReportDescriptor({data, size});
    // Either collections or an error, never both, and an error lies within the input.
    if (parsed.Ok() == parsed.Collections.empty())
        std::abort();
    if (!parsed.Ok() && parsed.Error->Offset > size)
        std::abort();
    return 0;
}
