#pragma once

#include "eq/BandState.h"

// Designs a band's sections from its settings (type, frequency, gain, Q, slope,
// dynamic gain) at its sample rate, the way the engine designs a band whose glide
// has reached its targets. Used for the curve the graph shows while no audio runs.
void designDisplayBand (BandDesign& band) noexcept;
