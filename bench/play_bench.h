#pragma once

// ledsctl's play under the emulation: frames that reached every matrix,
// lateness, CPU time, opens, and a play against separate set runs.
// Runs under umockdev (umockdev-wrapper), inside leds-bench.
void PlayFigures();
