#pragma once

#include <cstddef>
#include <string_view>

namespace device {

// The one result convention of the device layer: no exceptions cross it.
// A failure carries the errno and the step that failed ("open", "write"...);
// a success carries the number of bytes moved.
struct IoResult {
    int Errno = 0;
    std::string_view What;
    std::size_t Bytes = 0;

    static IoResult Success(std::size_t bytes = 0) { return {0, {}, bytes}; }
    static IoResult Failure(int error, std::string_view what) { return {error, what, 0}; }

    bool Ok() const { return Errno == 0; }
};

} // namespace device
