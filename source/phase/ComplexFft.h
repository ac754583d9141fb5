#pragma once

#include "RealFft.h"

#include <complex>
#include <memory>

// A complex transform of 2^order points through FFTW (single precision), interleaved.
//
// Two real signals packed as one complex one (the first in the real parts, the second
// in the imaginary parts) cost one such transform instead of two real ones: with FFTW
// at 128 to 1024 points, a third to a half of the time.
//
// Plans are made in the constructor under FFTW's planner lock: construct and destroy
// on non-audio threads only. forward() and inverse() are wait-free and allocate
// nothing; they take only whole FftBins buffers (aligned as the plans were made).
class ComplexFft
{
public:
    explicit ComplexFft (int order);
    ~ComplexFft();

    int getSize() const noexcept        { return size; }

    void forward (const std::complex<float>* input, std::complex<float>* output) const noexcept;

    // Unscaled: a forward and inverse pair multiplies by size.
    void inverse (const std::complex<float>* input, std::complex<float>* output) const noexcept;

private:
    struct Plans;
    std::unique_ptr<Plans> plans;
    int size = 0;

    ComplexFft (const ComplexFft&) = delete;
    ComplexFft& operator= (const ComplexFft&) = delete;
};
