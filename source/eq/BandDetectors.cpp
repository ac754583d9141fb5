/*
 * Advances the bands' level detectors. Each lane runs a biquad over the shared detector input,
 * squares its output after rounding it to float, and feeds that into a one-pole envelope. The
 * envelope uses the attack coefficient when the squared value exceeds it and the release
 * coefficient otherwise. runDetectors copies each band's detector into a DetectorLane, runs the
 * lanes, and stores the filter state and envelope back. A caller-supplied wide kernel takes the
 * lanes when every detector is band-pass; otherwise lanes go eight at a time through SSE2 pairs or
 * the scalar runOne.
 */
#include "BandState.h"
#include "DetectorLane.h"

#include <algorithm>

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
 #define BRELK_DETECTORS_SSE2 1
#endif

namespace
{
#if BRELK_DETECTORS_SSE2
    // Packs two lanes into the two doubles of each register, with lo in the low half and hi in the
    // high half. Only z1, z2 and the envelope change, so only those are stored back.
    struct LanePair
    {
        __m128d b0, b1, b2, a1, a2, z1, z2, env, att, rel, oneMinusAtt, oneMinusRel;

        LanePair (const DetectorLane& lo, const DetectorLane& hi) noexcept
            : b0 (_mm_set_pd (hi.b0, lo.b0)), b1 (_mm_set_pd (hi.b1, lo.b1)), b2 (_mm_set_pd (hi.b2, lo.b2)),
              a1 (_mm_set_pd (hi.a1, lo.a1)), a2 (_mm_set_pd (hi.a2, lo.a2)),
              z1 (_mm_set_pd (hi.z1, lo.z1)), z2 (_mm_set_pd (hi.z2, lo.z2)),
              env (_mm_set_pd (hi.envelope, lo.envelope)),
              att (_mm_set_pd (hi.attack, lo.attack)), rel (_mm_set_pd (hi.release, lo.release)),
              oneMinusAtt (_mm_sub_pd (_mm_set1_pd (1.0), att)), oneMinusRel (_mm_sub_pd (_mm_set1_pd (1.0), rel))
        {
        }

        void store (DetectorLane& lo, DetectorLane& hi) const noexcept
        {
            _mm_storel_pd (&lo.z1, z1); _mm_storeh_pd (&hi.z1, z1);
            _mm_storel_pd (&lo.z2, z2); _mm_storeh_pd (&hi.z2, z2);
            _mm_storel_pd (&lo.envelope, env); _mm_storeh_pd (&hi.envelope, env);
        }

        inline void tick (__m128d x) noexcept
        {
            const __m128d y = _mm_add_pd (_mm_mul_pd (b0, x), z1);
            z1 = _mm_add_pd (_mm_sub_pd (_mm_mul_pd (b1, x), _mm_mul_pd (a1, y)), z2);
            z2 = _mm_sub_pd (_mm_mul_pd (b2, x), _mm_mul_pd (a2, y));
            // Rounds y to float and back, as runOne does, so both paths feed the envelope the same
            // value.
            const __m128d yf = _mm_cvtps_pd (_mm_cvtpd_ps (y));
            const __m128d p = _mm_mul_pd (yf, yf);
            const __m128d rising = _mm_cmpgt_pd (p, env);
            // A branch-free select: the rising mask picks att or rel per lane. The matching 1 − k
            // values were computed once in the constructor.
            const __m128d k = _mm_or_pd (_mm_and_pd (rising, att), _mm_andnot_pd (rising, rel));
            const __m128d oneMinusK = _mm_or_pd (_mm_and_pd (rising, oneMinusAtt), _mm_andnot_pd (rising, oneMinusRel));
            // env = (1 − k)·p + k·env. For example, env 0, p 1 and att 0.9 give a new env of 0.1.
            env = _mm_add_pd (_mm_mul_pd (oneMinusK, p), _mm_mul_pd (k, env));
        }
    };

    template <int P>
    void runPairs (DetectorLane* lanes, const float* input, int n) noexcept
    {
        // Always builds four pairs, so lanes must point at eight entries. Only the first P pairs
        // are run and stored back.
        LanePair pairs[] = { LanePair (lanes[0], lanes[1]), LanePair (lanes[2], lanes[3]),
                             LanePair (lanes[4], lanes[5]), LanePair (lanes[6], lanes[7]) };

        for (int i = 0; i < n; ++i)
        {
            const __m128d x = _mm_set1_pd ((double) input[i]);

            for (int j = 0; j < P; ++j)
                pairs[j].tick (x);
        }

        for (int j = 0; j < P; ++j)
            pairs[j].store (lanes[2 * j], lanes[2 * j + 1]);
    }
#endif

    // The same filter and envelope as LanePair::tick, one lane at a time.
    void runOne (DetectorLane& l, const float* input, int n) noexcept
    {
        double s1 = l.z1, s2 = l.z2, env = l.envelope;

        for (int i = 0; i < n; ++i)
        {
            const double x = input[i];
            const double y = l.b0 * x + s1;
            s1 = l.b1 * x - l.a1 * y + s2;
            s2 = l.b2 * x - l.a2 * y;
            const double yf = (float) y;
            const double p = yf * yf;
            const double k = p > env ? l.attack : l.release;
            env = (1.0 - k) * p + k * env;
        }

        l.z1 = s1;
        l.z2 = s2;
        l.envelope = env;
    }
}

void BandState::runDetectors (BandState* const* bands, int numBands, const float* input, int n,
                              DetectorLanesKernel wide) noexcept
{
    // The wide lanes run band-pass detectors only; anything else takes the loops below.
    const auto allBandPass = [bands, numBands]
    {
        for (int i = 0; i < numBands; ++i)
            if (! (bands[i]->detector.b1 == 0.0 && bands[i]->detector.b2 == -bands[i]->detector.b0))
                return false;

        return true;
    };

    if (wide != nullptr && allBandPass())
    {
        // All the bands' detectors in one pass, as many side by side as the registers hold.
        DetectorLane lanes[maxDetectorLanes];
        // The wide kernel takes at most maxDetectorLanes lanes; the remaining bands are handled by
        // the recursive call below.
        const int count = std::min (numBands, maxDetectorLanes);

        for (int i = 0; i < count; ++i)
            lanes[i].load (*bands[i]);

        wide (lanes, count, input, n);

        for (int i = 0; i < count; ++i)
            lanes[i].store (*bands[i]);

        // The remaining bands are a subset of the ones just checked, so they take the wide path
        // again.
        if (numBands > count)
            runDetectors (bands + count, numBands - count, input, n, wide);

        return;
    }

    constexpr int lanesPerPass = 8;

    for (int first = 0; first < numBands; first += lanesPerPass)
    {
        const int count = std::min (lanesPerPass, numBands - first);
        DetectorLane lanes[lanesPerPass];

        for (int i = 0; i < count; ++i)
            lanes[i].load (*bands[first + i]);

#if BRELK_DETECTORS_SSE2
        // Maps the lane count to pairs. For example, 8 lanes give 4 pairs, 5 give 3 (the spare
        // sixth lane runs but is never stored), 2 give 1, and a single lane goes to runOne.
        switch (count == 1 ? 0 : (count + 1) / 2)
        {
            case 4: runPairs<4> (lanes, input, n); break;
            case 3: runPairs<3> (lanes, input, n); break;
            case 2: runPairs<2> (lanes, input, n); break;
            case 1: runPairs<1> (lanes, input, n); break;
            default: runOne (lanes[0], input, n); break;
        }
#else
        for (int i = 0; i < count; ++i)
            runOne (lanes[i], input, n);
#endif

        for (int i = 0; i < count; ++i)
            lanes[i].store (*bands[first + i]);
    }
}
