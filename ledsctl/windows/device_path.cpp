#include "ledsctl/device_path.h"

namespace ledsctl {

namespace {

// The one prefix both spellings of a device path mean, letters in one case.
std::string Normalised(std::string path)
{
    if (path.starts_with("\\\\.\\"))
        path[2] = '?';
    for (char& c : path)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return path;
}

} // namespace

bool NamesNode(const std::string& given, const std::string& listed) { return Normalised(given) == Normalised(listed); }

} // namespace ledsctl
