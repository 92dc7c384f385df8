#pragma once

namespace ledsctl {

// Puts standard input and output in binary mode, so that a picture passes
// through them unchanged (Windows would turn its line feeds into CR LF).
void BinaryStandardStreams();

} // namespace ledsctl
