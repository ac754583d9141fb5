#pragma once

// The dynamics detectors (band-pass filter and envelope follower) of many bands side
// by side, one band per lane, written once over a set of vector operations V
// (VectorOpsAvx2.h, VectorOpsAvx512.h). Band-pass filters only (b1 = 0, b2 = -b0, as
// every band designs its detector): BandState::runDetectors sends anything else to the
// portable loops. Include only where V's instructions are enabled, after DetectorLane.h,
// inside the including file's own namespace.
// The bands' recurrences are independent, so R registers keep R recurrences in flight.
template <class V, int R>
struct DetectorRegisters
{
    static constexpr int width = V::width;
    static constexpr size_t size = (size_t) V::width;   // lanes, as an array bound
    static constexpr int capacity = R * width;

    using Doubles = typename V::Doubles;

    struct alignas (64) Lanes
    {
        double b0[size], a1[size], a2[size];
        double z1[size], z2[size], envelope[size];
        double attack[size], release[size];
    };

    static void process (DetectorLane* bands, int count, const float* input, int n) noexcept
    {
        Lanes r[(size_t) R];

        for (int j = 0; j < R; ++j)
        {
            for (int l = 0; l < width; ++l)
            {
                // Lanes without a band filter with all-zero coefficients and are not stored.
                const int b = j * width + l;
                const DetectorLane* d = b < count ? bands + b : nullptr;
                r[j].b0[l] = d != nullptr ? d->b0 : 0.0;
                r[j].a1[l] = d != nullptr ? d->a1 : 0.0;
                r[j].a2[l] = d != nullptr ? d->a2 : 0.0;
                r[j].z1[l] = d != nullptr ? d->z1 : 0.0;
                r[j].z2[l] = d != nullptr ? d->z2 : 0.0;
                r[j].envelope[l] = d != nullptr ? d->envelope : 0.0;
                r[j].attack[l] = d != nullptr ? d->attack : 0.0;
                r[j].release[l] = d != nullptr ? d->release : 0.0;
            }
        }

        follow (r, input, n);

        for (int j = 0; j < R; ++j)
        {
            for (int l = 0; l < width && j * width + l < count; ++l)
            {
                auto& d = bands[j * width + l];
                d.z1 = r[j].z1[l];
                d.z2 = r[j].z2[l];
                d.envelope = r[j].envelope[l];
            }
        }
    }

    // The filters and envelopes of the lanes through the block, state in and out of them.
    static void follow (Lanes* r, const float* input, int n) noexcept
    {
        Doubles z1[(size_t) R], z2[(size_t) R], envelope[(size_t) R];

        for (int j = 0; j < R; ++j)
        {
            z1[j] = V::load (r[j].z1);
            z2[j] = V::load (r[j].z2);
            envelope[j] = V::load (r[j].envelope);
        }

        for (int i = 0; i < n; ++i)
        {
            const Doubles x = V::broadcast ((double) input[i]);

            for (int j = 0; j < R; ++j)
            {
                // Band-pass (b1 = 0, b2 = -b0), multiplies and adds fused, so these levels
                // differ from the portable loop's by a rounding step at most.
                const Doubles bx = V::mul (V::load (r[j].b0), x);
                const Doubles y = V::add (bx, z1[j]);
                z1[j] = V::subtractProduct (V::load (r[j].a1), y, z2[j]);     // z2 - a1 y
                z2[j] = V::negatedProductLess (V::load (r[j].a2), y, bx);     // -b0 x - a2 y

                // The level is measured on the detector output at float precision
                // (rounded in place: two integer steps instead of two conversions; a
                // level beyond float's range is kept rather than made infinite or zero).
                // The envelope moves by k of the way from the level: p + k (envelope - p).
                const Doubles yf = V::toFloatPrecision (y);
                const Doubles p = V::mul (yf, yf);
                const Doubles k = V::select (V::greater (p, envelope[j]), V::load (r[j].attack), V::load (r[j].release));
                envelope[j] = V::mulAdd (k, V::sub (envelope[j], p), p);
            }
        }

        for (int j = 0; j < R; ++j)
        {
            V::store (r[j].z1, z1[j]);
            V::store (r[j].z2, z2[j]);
            V::store (r[j].envelope, envelope[j]);
        }
    }
};

// Runs any number of detectors in passes of at most maxRegisters registers.
template <class V, int maxRegisters>
void runDetectorLanes (DetectorLane* bands, int count, const float* input, int n) noexcept
{
    static_assert (maxRegisters >= 1 && maxRegisters <= 4, "passes of one to four registers");

    while (count > 0)
    {
        // Passes of equal size where possible: a small pass is bound by latency.
        const int needed = (count + V::width - 1) / V::width;
        const int passes = (needed + maxRegisters - 1) / maxRegisters;
        int taken = 0;

        switch ((needed + passes - 1) / passes)
        {
            case 4:  DetectorRegisters<V, 4>::process (bands, count, input, n); taken = DetectorRegisters<V, 4>::capacity; break;
            case 3:  DetectorRegisters<V, 3>::process (bands, count, input, n); taken = DetectorRegisters<V, 3>::capacity; break;
            case 2:  DetectorRegisters<V, 2>::process (bands, count, input, n); taken = DetectorRegisters<V, 2>::capacity; break;
            default: DetectorRegisters<V, 1>::process (bands, count, input, n); taken = DetectorRegisters<V, 1>::capacity; break;
        }

        bands += taken;
        count -= taken;
    }
}
