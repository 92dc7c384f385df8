/*
 * Stops the C runtime translating line ends on standard input and output.
 */
#include "ledsctl/binary_streams.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace ledsctl {

void BinaryStandardStreams()
{
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
}

} // namespace ledsctl
