#include "RealFft.h"

#include <fftw3.h>

#include <mutex>
#include <new>

std::mutex& fftwPlannerLock()
{
    static std::mutex m;
    return m;
}

template <typename T>
T* FftAllocator<T>::allocate (std::size_t n)
{
    if (auto* p = fftwf_malloc (n * sizeof (T)))
        return static_cast<T*> (p);

    throw std::bad_alloc();
}

template <typename T>
void FftAllocator<T>::deallocate (T* p, std::size_t) noexcept
{
    fftwf_free (p);
}

template struct FftAllocator<float>;
template struct FftAllocator<std::complex<float>>;

struct RealFft::Plans
{
    fftwf_plan forward = nullptr;
    fftwf_plan inverse = nullptr;
};

RealFft::RealFft (int order, bool measured)
    : plans (std::make_unique<Plans>()), size (1 << order)
{
    // Planning arrays from fftwf_malloc: the plans may then use aligned SIMD code,
    // which is why callers hand over only FftFloats / FftBins storage.
    FftFloats real ((size_t) size);
    FftBins bins ((size_t) getNumBins());
    auto* complexBins = reinterpret_cast<fftwf_complex*> (bins.data());

    // FFTW keeps what it learnt, so a measured size costs its planning time only once.
    const unsigned rigour = measured && size <= 4096 ? FFTW_MEASURE : FFTW_ESTIMATE;

    const std::lock_guard<std::mutex> lock (fftwPlannerLock());
    plans->forward = fftwf_plan_dft_r2c_1d (size, real.data(), complexBins, rigour);
    plans->inverse = fftwf_plan_dft_c2r_1d (size, complexBins, real.data(), rigour | FFTW_DESTROY_INPUT);
}

RealFft::~RealFft()
{
    const std::lock_guard<std::mutex> lock (fftwPlannerLock());
    fftwf_destroy_plan (plans->forward);
    fftwf_destroy_plan (plans->inverse);
}

void RealFft::forward (const float* input, std::complex<float>* bins) const noexcept
{
    fftwf_execute_dft_r2c (plans->forward, const_cast<float*> (input), reinterpret_cast<fftwf_complex*> (bins));
}

void RealFft::inverse (std::complex<float>* bins, float* output) const noexcept
{
    fftwf_execute_dft_c2r (plans->inverse, reinterpret_cast<fftwf_complex*> (bins), output);
}
