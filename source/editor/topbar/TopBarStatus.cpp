/*
 * Builds the status line from the processing mode, the oversampling factor and the latency. For
 * example, mode 2 with 480 samples at 48000 Hz and 4x oversampling reads "LIN 10.0 ms  4x CPU!" in
 * the warning colour.
 */
#include "TopBarStatus.h"

#include "editor/DecimalText.h"

TopBarStatus makeTopBarStatus (int processingMode, int oversamplingFactor, int latencySamples, double sampleRate)
{
    const bool phaseMode = processingMode == 1 || processingMode == 2;
    // Only the phase modes report latency. A sample rate of zero or less gives 0.0 ms instead of a
    // division by zero.
    const float latencyMs = phaseMode && sampleRate > 0.0 ? (float) ((double) latencySamples * 1000.0 / sampleRate)
                                                          : 0.0f;

    // Zero latency reads "0 ms" even while oversampling or the phase fix add a little delay.
    juce::String text = processingMode == 2 ? "LIN " + DecimalText::fixed (latencyMs, 1) + " ms"
                      : processingMode == 1 ? "NAT " + DecimalText::fixed (latencyMs, 1) + " ms"
                                            : juce::String ("0 ms");

    if (oversamplingFactor >= 4)
        text << "  " << oversamplingFactor << "x CPU!";
    else if (oversamplingFactor > 1)
        text << "  " << oversamplingFactor << "x";

    // Linear phase warns even without oversampling.
    const bool warn = oversamplingFactor >= 4 || processingMode == 2;
    return { text, juce::Colour (warn ? 0xffff6b35 : 0xff9a8d72) };
}
