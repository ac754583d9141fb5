#pragma once

#include <juce_core/juce_core.h>

#if JUCE_INTEL
 #include <xmmintrin.h>
#endif

// Flush-to-zero and denormals-are-zero for the scope, the host's setting put back on
// exit. Most hosts already run their audio threads so: the control register is then
// only read, since writing it stalls the pipeline.
class DenormalGuard
{
public:
   #if JUCE_INTEL
    DenormalGuard() noexcept
        : saved (_mm_getcsr())
    {
        if ((saved & flags) != flags)
            _mm_setcsr (saved | flags);
    }

    ~DenormalGuard()
    {
        if ((saved & flags) != flags)
            _mm_setcsr (saved);
    }

private:
    static constexpr unsigned int flags = 0x8040;   // FTZ | DAZ
    const unsigned int saved;
   #else
private:
    juce::ScopedNoDenormals noDenormals;
   #endif

    JUCE_DECLARE_NON_COPYABLE (DenormalGuard)
};
