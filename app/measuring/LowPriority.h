#pragma once

namespace framepair {

/// Gives the calling thread the lowest priority, and so every thread it starts from now on
/// (decoders' threads among them), which inherit it: measuring in the background then
/// takes only what playback leaves of the machine.
void lowerThisThreadsPriority();

}  // namespace framepair
