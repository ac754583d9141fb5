#pragma once

#include <complex>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

// Storage for RealFft's input and output: aligned the way FFTW's SIMD code wants it.
// Only whole buffers of this kind may be handed to RealFft (no offsets into them).
template <typename T>
struct FftAllocator
{
    using value_type = T;

    FftAllocator() noexcept = default;
    template <typename U> FftAllocator (const FftAllocator<U>&) noexcept {}

    T* allocate (std::size_t n);
    void deallocate (T* p, std::size_t) noexcept;

    template <typename U> bool operator== (const FftAllocator<U>&) const noexcept { return true; }
    template <typename U> bool operator!= (const FftAllocator<U>&) const noexcept { return false; }
};

using FftFloats = std::vector<float, FftAllocator<float>>;
using FftBins = std::vector<std::complex<float>, FftAllocator<std::complex<float>>>;

// FFTW's planner is not thread-safe: every plan is made and destroyed under this lock.
std::mutex& fftwPlannerLock();

// A real-to-complex transform of 2^order points through FFTW (single precision).
//
// Plans are made in the constructor under one process-wide lock, since FFTW's
// planner is not thread-safe: construct and destroy on non-audio threads only.
// forward() and inverse() are wait-free and allocate nothing.
class RealFft
{
public:
    // measured: plans timed on this machine (a few milliseconds for a new size, once
    // per process) for transforms that run on the audio thread; otherwise estimated.
    explicit RealFft (int order, bool measured = true);
    ~RealFft();

    int getSize() const noexcept        { return size; }
    int getNumBins() const noexcept     { return size / 2 + 1; }

    // size real samples -> size / 2 + 1 bins. The input is kept.
    void forward (const float* input, std::complex<float>* bins) const noexcept;

    // size / 2 + 1 bins -> size real samples, unscaled (a forward and inverse pair
    // multiplies by size). The bins are overwritten.
    void inverse (std::complex<float>* bins, float* output) const noexcept;

private:
    struct Plans;
    std::unique_ptr<Plans> plans;
    int size = 0;

    RealFft (const RealFft&) = delete;
    RealFft& operator= (const RealFft&) = delete;
};
