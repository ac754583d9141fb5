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
template <class V, int C, int H>
struct SectionPipeline
{
    static constexpr int width = V::width;
    static constexpr size_t size = (size_t) V::width;   // lanes, as an array bound
    static constexpr int perRegister = width / C;
    static constexpr int groupSize = H * perRegister;

    using Doubles = typename V::Doubles;
    using Floats = typename V::Floats;

    struct alignas (64) Lanes
    {
        double b0[size], b1[size], b2[size], minusA1[size], minusA2[size];
        double z1[size], z2[size], position[size];
        float encodeOwn[size], encodeOther[size], decodeOwn[size], decodeOther[size];
        float passes[size];    // all bits set in lanes that only pass their input on
    };

    Lanes lanes[(size_t) H];
    bool general = false;       // some lane passes, or a frame changes between L/R and M/S

    // Copies coefficients and state of up to groupSize stages into the lanes; missing
    // stages and channels a stage does not filter become pass lanes.
    void load (const SectionStage* stages, int count) noexcept
    {
        for (int j = 0; j < H; ++j)
        {
            auto& r = lanes[j];

            for (int l = 0; l < width; ++l)
            {
                const int k = j + (l / C) * H;
                const int c = l % C;
                const SectionStage* st = k < count ? stages + k : nullptr;
                const bool filters = st != nullptr && ((st->slots >> c) & 1) != 0;
                const BiquadSection* s = filters ? st->section : nullptr;

                r.b0[l] = s != nullptr ? s->b0 : 1.0;
                r.b1[l] = s != nullptr ? s->b1 : 0.0;
                r.b2[l] = s != nullptr ? s->b2 : 0.0;
                r.minusA1[l] = s != nullptr ? -s->a1 : 0.0;
                r.minusA2[l] = s != nullptr ? -s->a2 : 0.0;
                r.z1[l] = s != nullptr ? s->z1[c] : 0.0;
                r.z2[l] = s != nullptr ? s->z2[c] : 0.0;
                r.position[l] = (double) k;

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
    }

    void storeState (const SectionStage* stages, int count) const noexcept
    {
        for (int j = 0; j < H; ++j)
        {
            for (int l = 0; l < width; ++l)
            {
                const int k = j + (l / C) * H;
                const int c = l % C;

                if (k < count && ((stages[k].slots >> c) & 1) != 0)
                {
                    stages[k].section->z1[c] = lanes[j].z1[l];
                    stages[k].section->z2[c] = lanes[j].z2[l];
                }
            }
        }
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
                    const auto inside = V::within (V::load (r[j].position), (double) (t - n), (double) t);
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

    static void process (const SectionStage* stages, int count, float* io, int n) noexcept
    {
        SectionPipeline p;
        p.load (stages, count);

        if (p.general)
            p.template run<true> (io, n);
        else
            p.template run<false> (io, n);

        p.storeState (stages, count);
    }
};

template <class V, int C, int H>
int runSectionGroup (const SectionStage* stages, int count, float* io, int n) noexcept
{
    using Pipeline = SectionPipeline<V, C, H>;
    const int taken = count < Pipeline::groupSize ? count : Pipeline::groupSize;
    Pipeline::process (stages, taken, io, n);
    return taken;
}

// Runs any number of stages as consecutive groups of at most maxRegisters registers.
template <class V, int C, int maxRegisters>
void runSectionStages (const SectionStage* stages, int count, float* io, int n) noexcept
{
    static_assert (maxRegisters >= 1 && maxRegisters <= 6, "groups of one to six registers");
    constexpr int perRegister = V::width / C;

    while (count > 0)
    {
        // Groups of equal size where possible: a small group is bound by latency.
        const int needed = (count + perRegister - 1) / perRegister;
        const int groups = (needed + maxRegisters - 1) / maxRegisters;
        int taken = 0;

        switch ((needed + groups - 1) / groups)
        {
            case 6:  taken = runSectionGroup<V, C, 6> (stages, count, io, n); break;
            case 5:  taken = runSectionGroup<V, C, 5> (stages, count, io, n); break;
            case 4:  taken = runSectionGroup<V, C, 4> (stages, count, io, n); break;
            case 3:  taken = runSectionGroup<V, C, 3> (stages, count, io, n); break;
            case 2:  taken = runSectionGroup<V, C, 2> (stages, count, io, n); break;
            default: taken = runSectionGroup<V, C, 1> (stages, count, io, n); break;
        }

        stages += taken;
        count -= taken;
    }
}
