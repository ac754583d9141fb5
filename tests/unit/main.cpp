#include "platform/CpuPath.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "BareXServer.h"

#include <cstdio>
#include <cstdlib>

namespace
{
    // ctest counts this exit code as a skipped test (SKIP_RETURN_CODE).
    constexpr int skippedExitCode = 77;
}

int main (int argc, char** argv)
{
    // BRELK_CPU_PATH runs the suite on a lower instruction-set path; a path this
    // processor lacks is skipped, a name that is no path is an error.
    if (const char* requested = std::getenv ("BRELK_CPU_PATH"))
    {
        CpuPath::Path path;

        if (! CpuPath::parse (requested, path))
        {
            std::fprintf (stderr, "BRELK_CPU_PATH=%s is not one of portable, avx2, avx512\n", requested);
            return 2;
        }

        if (static_cast<int> (path) > static_cast<int> (CpuPath::detected()))
        {
            std::printf ("Skipped: this processor has no %s path (widest: %s)\n",
                         CpuPath::name (path), CpuPath::name (CpuPath::detected()));
            return skippedExitCode;
        }
    }

    std::printf ("Instruction-set path: %s\n", CpuPath::name (CpuPath::active()));

    // Some tests open windows; on a virtual display without a window manager JUCE needs these first.
    internWindowManagerAtoms();
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
