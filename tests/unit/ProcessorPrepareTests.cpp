#include "ProcessorRig.h"

#include <gtest/gtest.h>

// A host announcing a maximum block size of 0 or below gets the processor it would
// have got announcing 1.
TEST (ProcessorPrepare, MaximumBlockSizeBelowOneWorksAsOne)
{
    for (int mode : { 0, 1, 2 })
        for (int announced : { 0, -64 })
        {
            SCOPED_TRACE ("mode " + juce::String (mode) + ", announced " + juce::String (announced));
            ProcessorRig reference (48000.0, 1), rig (48000.0, announced);

            for (auto* r : { &reference, &rig })
            {
                r->setAndSettle ("procMode", (float) mode);
                r->useSingleBell (4, 1000.0f, 6.0f);
            }

            EXPECT_EQ (rig.processor->maxBlockSize, 1);
            EXPECT_EQ (rig.processor->getLatencySamples(), reference.processor->getLatencySamples());

            const auto signal = ProcessorRig::sine (440.0, 48000.0);
            for (int block = 0; block < 2000; ++block)
            {
                const auto expected = reference.run (signal, 1);
                const auto out = rig.run (signal, 1);
                ASSERT_TRUE (std::isfinite (out.getSample (0, 0)));
                if (mode == 0)   // the kernels of the other modes are handed over whenever their worker is done
                {
                    ASSERT_EQ (out.getSample (0, 0), expected.getSample (0, 0)) << block;
                }
            }

            const auto longer = rig.run (signal, 300);
            for (int s = 0; s < longer.getNumSamples(); ++s)
                ASSERT_TRUE (std::isfinite (longer.getSample (0, s)));
        }
}
