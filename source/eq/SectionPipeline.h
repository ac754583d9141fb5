#pragma once

// The section cascade as a skewed pipeline on wide registers, written once over a set
// of vector operations V (VectorOpsAvx2.h, VectorOpsAvx512.h). Include only where
// V's instructions are enabled, after SectionStage.h, inside the including file's
// own namespace.
//
// A register holds V::width lanes: C channels (2 for interleaved stereo frames, 1 for
// mono) of V::width / C sections. A group of H registers runs G = H * width / C
// sections; register j holds sections j, j + H, j + 2H, ... In step t section k works
// on sample t - k, so every recurrence of a step is independent of the others, and
// the input of register j is simply the output of register j - 1 of the step before.
// Register 0 takes the output of register H - 1 moved up by one section, with the new
// sample in the bottom lanes; the top lanes of register H - 1 are the cascade's output.
// During the first and last G - 1 steps lanes outside the block keep their state.
//
// Each section rounds its output to float before the next one reads it, as the
// portable path does; the only difference to it is the rounding of fused multiply-adds.
//
// The lanes (coefficients, pass masks and state) live outside the pipeline, in a
// SectionPlan that keeps them from block to block.

// One register's lanes; the same layout for every C and H.
template <class V>
struct alignas (64) SectionLanes
{
    static constexpr size_t size = (size_t) V::width;

    // In this order: the pipeline copies the coefficients, and the float arrays, as one run each.
    double b0[size], b1[size], b2[size], minusA1[size], minusA2[size];
    double z1[size], z2[size];
    float encodeOwn[size], encodeOther[size], decodeOwn[size], decodeOther[size];
    float passes[size];    // all bits set in lanes that only pass their input on
};

template <class V, int C, int H>
struct SectionPipeline
{
    static constexpr int width = V::width;
    static constexpr int perRegister = width / C;
    static constexpr int groupSize = H * perRegister;

    using Doubles = typename V::Doubles;
    using Floats = typename V::Floats;
    using Lanes = SectionLanes<V>;

    // The stage and channel of lane l of register j; k >= count: no stage.
    static constexpr int stageOf (int j, int l) noexcept   { return j + (l / C) * H; }
    static constexpr int channelOf (int l) noexcept        { return l % C; }

    // Copies the coefficients of up to groupSize stages into the lanes (state is left
    // alone); missing stages and channels a stage does not filter become pass lanes.
    // Returns whether the group needs the general step (some lane passes, or a frame
    // changes between L/R and M/S).
    static bool load (Lanes* lanes, const SectionStage* stages, int count) noexcept
    {
        bool general = false;

        for (int j = 0; j < H; ++j)
        {
            auto& r = lanes[j];

            for (int l = 0; l < width; ++l)
            {
                const int k = stageOf (j, l);
                const int c = channelOf (l);
                const SectionStage* st = k < count ? stages + k : nullptr;
                const bool filters = st != nullptr && ((st->slots >> c) & 1) != 0;
                const BiquadSection* s = filters ? st->section : nullptr;

                r.b0[l] = s != nullptr ? s->b0 : 1.0;
                r.b1[l] = s != nullptr ? s->b1 : 0.0;
                r.b2[l] = s != nullptr ? s->b2 : 0.0;
                r.minusA1[l] = s != nullptr ? -s->a1 : 0.0;
                r.minusA2[l] = s != nullptr ? -s->a2 : 0.0;

                const bool encode = st != nullptr && st->encodeMidSide;
                const bool decode = st != nullptr && st->decodeMidSide;
                // Own lane times the first, other lane of the pair times the second:
                // mid = L/2 + R/2, side = L/2 - R/2; L = M + S, R = M - S.
                r.encodeOwn[l] = encode ? (c == 0 ? 0.5f : -0.5f) : 1.0f;
                r.encodeOther[l] = encode ? 0.5f : 0.0f;
                r.decodeOwn[l] = decode ? (c == 0 ? 1.0f : -1.0f) : 1.0f;
                r.decodeOther[l] = decode ? 1.0f : 0.0f;

                const bool passes = s == nullptr;
                float mask;
                const unsigned int bits = passes ? 0xffffffffu : 0u;
                __builtin_memcpy (&mask, &bits, sizeof (mask));
                r.passes[l] = mask;
                general = general || passes || encode || decode;
            }
        }

        return general;
    }

    // Bit l set: lane l of register j works on a sample of the block in step t, that is
    // t - n < k <= t for its stage k. The stages of a register rise with the lane, so
    // the lanes inside are those above the ones that have finished and below the ones
    // that have not started; integer work, off the floating-point pipes.
    static inline __attribute__ ((always_inline)) unsigned int lanesInside (int j, int t, int n) noexcept
    {
        const auto below = [j] (int last)   // lanes whose stage is at most `last`
        {
            const int sections = last < j ? 0 : (last - j) / H + 1;
            return sections >= perRegister ? (1u << width) - 1u : (1u << (sections * C)) - 1u;
        };

        return below (t) & ~below (t - n);
    }

    template <bool edge, bool withGeneral>
    struct Step
    {
        static inline __attribute__ ((always_inline))
        void run (const Lanes* r, Doubles* z1, Doubles* z2, Floats* x, float* io, int t, int n) noexcept
        {
            Floats y[(size_t) H];

            for (int j = 0; j < H; ++j)
            {
                Floats in = x[j];

                if constexpr (withGeneral)
                    in = V::mulAdd (V::swapPairs (in), V::loadFloats (r[j].encodeOther), V::mul (in, V::loadFloats (r[j].encodeOwn)));

                const Doubles xd = V::toDoubles (in);
                const Doubles out = V::mulAdd (V::load (r[j].b0), xd, z1[j]);
                const Doubles next1 = V::mulAdd (V::load (r[j].minusA1), out, V::mulAdd (V::load (r[j].b1), xd, z2[j]));
                const Doubles next2 = V::mulAdd (V::load (r[j].minusA2), out, V::mul (V::load (r[j].b2), xd));

                if constexpr (edge)
                {
                    const auto inside = V::laneMask (lanesInside (j, t, n));
                    z1[j] = V::select (inside, next1, z1[j]);
                    z2[j] = V::select (inside, next2, z2[j]);
                }
                else
                {
                    z1[j] = next1;
                    z2[j] = next2;
                }

                Floats yf = V::toFloats (out);

                if constexpr (withGeneral)
                {
                    yf = V::select (V::loadFloats (r[j].passes), in, yf);
                    yf = V::mulAdd (V::swapPairs (yf), V::loadFloats (r[j].decodeOther), V::mul (yf, V::loadFloats (r[j].decodeOwn)));
                }

                y[j] = yf;
            }

            if (! edge || t >= groupSize - 1)
                V::template storeTop<C> (y[H - 1], io + C * (t - (groupSize - 1)));

            for (int j = H - 1; j > 0; --j)
                x[j] = y[j - 1];

            static const float silence[2] = { 0.0f, 0.0f };
            x[0] = V::template shiftIn<C> (y[H - 1], (! edge || t + 1 < n) ? io + C * (t + 1) : silence);
        }
    };

    // The block through the sections of H registers' lanes, with the state of lane l
    // taken from and put back into section stateOf[l] (null: a pass lane, state 0).
    // Returns the exponent carries of the state put back (see exponentCarry).
    //
    // The pipeline runs on its own copy of the lanes: the compiler keeps more of it in
    // registers than when it works through a pointer, which is measurably faster.
    template <bool withGeneral>
    static uint64_t process (const Lanes* source, BiquadSection* const* stateOf, float* io, int n) noexcept
    {
        SectionPipeline p;

        for (int j = 0; j < H; ++j)
        {
            // What the steps read besides the state, which comes from the sections.
            auto& r = p.lanes[j];
            __builtin_memcpy (r.b0, source[j].b0, sizeof (r.b0) * 5);   // b0, b1, b2, minusA1, minusA2

            if constexpr (withGeneral)
                __builtin_memcpy (r.encodeOwn, source[j].encodeOwn, sizeof (r.encodeOwn) * 5);

            for (int l = 0; l < width; ++l)
            {
                const auto* s = stateOf[j * width + l];
                p.lanes[j].z1[l] = s != nullptr ? s->z1[channelOf (l)] : 0.0;
                p.lanes[j].z2[l] = s != nullptr ? s->z2[channelOf (l)] : 0.0;
            }
        }

        p.template run<withGeneral> (io, n);
        uint64_t carries = 0;

        for (int j = 0; j < H; ++j)
        {
            for (int l = 0; l < width; ++l)
            {
                if (auto* s = stateOf[j * width + l])
                {
                    s->z1[channelOf (l)] = p.lanes[j].z1[l];
                    s->z2[channelOf (l)] = p.lanes[j].z2[l];
                    carries |= exponentCarry (p.lanes[j].z1[l]) | exponentCarry (p.lanes[j].z2[l]);
                }
            }
        }

        return carries;
    }

    // A double is infinite or NaN when all its exponent bits are set; adding one to
    // the exponent field then carries into the sign bit.
    static uint64_t exponentCarry (double v) noexcept
    {
        uint64_t bits;
        __builtin_memcpy (&bits, &v, sizeof (bits));
        return (bits & 0x7ff0000000000000ull) + 0x0010000000000000ull;
    }

    Lanes lanes[(size_t) H];

private:
    template <bool withGeneral>
    void run (float* io, int n) noexcept
    {
        Doubles z1[(size_t) H], z2[(size_t) H];
        Floats x[(size_t) H];

        for (int j = 0; j < H; ++j)
        {
            z1[j] = V::load (lanes[j].z1);
            z2[j] = V::load (lanes[j].z2);
            x[j] = V::zeroFloats();
        }

        x[0] = V::template shiftIn<C> (x[0], io);

        const int steps = n + groupSize - 1;
        const int headEnd = groupSize - 1 < steps ? groupSize - 1 : steps;
        const int tailStart = n > groupSize - 1 ? n : groupSize - 1;
        int t = 0;

        for (; t < headEnd; ++t)
            Step<true, withGeneral>::run (lanes, z1, z2, x, io, t, n);

        // Steady state: every lane inside the block. The last step reads no sample past it.
        for (; t < tailStart - 1; ++t)
            Step<false, withGeneral>::run (lanes, z1, z2, x, io, t, n);

        for (; t < steps; ++t)
            Step<true, withGeneral>::run (lanes, z1, z2, x, io, t, n);

        for (int j = 0; j < H; ++j)
        {
            V::store (lanes[j].z1, z1[j]);
            V::store (lanes[j].z2, z2[j]);
        }
    }
};
