#pragma once
// The pill's CPU use on the current display: while listening with the waveform animating, while
// transcribing, and while idle and hidden.

namespace sorvane::gallery {

// Prints the figures (this process, and the session's X server when it can be found); returns the
// process exit status.
int measureCpuUse(int secondsPerState);

} // namespace sorvane::gallery
