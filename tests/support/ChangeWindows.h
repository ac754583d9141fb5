#pragma once

// How a change is judged by ear, in numbers: the output around a change is cut into short
// windows, and each window's level (whole band, or above a corner frequency) is compared
// with the same window of renders that never changed (the old and the new steady states,
// and whatever else the change may pass through). A gap shows as a window far below all
// of them; a click as a window whose top octaves rise above all of them.

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace changeWindows
{
    // One channel of a render.
    using Signal = std::vector<float>;

    // Level in dB of each window of `length` samples from `from` up to `to`.
    inline std::vector<double> levelsDb (const Signal& s, size_t from, size_t to, size_t length)
    {
        std::vector<double> levels;

        for (size_t start = from; start + length <= std::min (to, s.size()); start += length)
        {
            double sum = 0.0;
            for (size_t i = start; i < start + length; ++i)
                sum += (double) s[i] * (double) s[i];
            levels.push_back (10.0 * std::log10 (sum / (double) length + 1.0e-20));
        }

        return levels;
    }

    // The signal above `corner` Hz: an eighth-order Butterworth high-pass.
    inline Signal highBand (const Signal& s, double sampleRate, double corner)
    {
        Signal out (s);
        for (double q : { 0.5098, 0.6013, 0.9000, 2.5629 })
        {
            juce::IIRFilter filter;
            filter.setCoefficients (juce::IIRCoefficients::makeHighPass (sampleRate, corner, q));
            filter.processSamples (out.data(), (int) out.size());
        }
        return out;
    }

    struct Judgement
    {
        double worstDropDb = -1000.0;   // the lowest window below the quietest reference (dB, positive: a dip)
        double worstRiseDb = -1000.0;   // the highest window above the loudest reference
        size_t dropWindow = 0, riseWindow = 0;
    };

    // Window by window from `from` to `to`: how far the changed signal falls below the
    // quietest of the references and rises above the loudest.
    inline Judgement judge (const Signal& changed, const std::vector<const Signal*>& references,
                            size_t from, size_t to, size_t length)
    {
        const auto levels = levelsDb (changed, from, to, length);
        std::vector<std::vector<double>> referenceLevels;
        for (const auto* r : references)
            referenceLevels.push_back (levelsDb (*r, from, to, length));

        Judgement j;

        for (size_t w = 0; w < levels.size(); ++w)
        {
            double quietest = 1000.0, loudest = -1000.0;
            for (const auto& r : referenceLevels)
            {
                quietest = std::min (quietest, r[w]);
                loudest = std::max (loudest, r[w]);
            }

            if (quietest - levels[w] > j.worstDropDb)
            {
                j.worstDropDb = quietest - levels[w];
                j.dropWindow = w;
            }

            if (levels[w] - loudest > j.worstRiseDb)
            {
                j.worstRiseDb = levels[w] - loudest;
                j.riseWindow = w;
            }
        }

        return j;
    }

    // `s` delayed by `delay` samples (zeros before), scaled.
    inline Signal delayed (const Signal& s, int delay, float gain = 1.0f)
    {
        Signal out (s.size(), 0.0f);
        for (size_t i = (size_t) std::max (delay, 0); i < s.size(); ++i)
            out[i] = gain * s[i - (size_t) delay];
        return out;
    }
}
