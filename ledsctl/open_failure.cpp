/*
 * Writes a failed open as one line to err, adding the hint only when IsRefusal holds for the
 * result.
 */
#include "ledsctl/open_failure.h"

#include "ledsctl/access_text.h"

namespace ledsctl {

void ReportOpenFailure(const device::HidDevice& device, const device::IoResult& opened, std::FILE* err)
{
    std::fprintf(err, "ledsctl: %s: %s", device.Info().Node.c_str(), AccessText(opened).c_str());
    if (IsRefusal(opened))
        std::fprintf(err, ": %s", RefusalHint(opened));
    std::fprintf(err, "\n");
}

} // namespace ledsctl
