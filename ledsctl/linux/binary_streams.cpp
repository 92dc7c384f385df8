#include "ledsctl/binary_streams.h"

namespace ledsctl {

void BinaryStandardStreams() {} // POSIX streams are binary already

} // namespace ledsctl
