/*
 * Makes and runs FFTW single-precision plans for one transform size. The constructor measures
 * forward and backward plans on scratch buffers, and forward() and inverse() apply them to the
 * caller's buffers through FFTW's new-array execute call. Planning and destruction take the
 * planner lock; execution takes none.
 */
#include "ComplexFft.h"

#include <fftw3.h>

#include <mutex>

struct ComplexFft::Plans
{
    fftwf_plan forward = nullptr;
    fftwf_plan inverse = nullptr;
};

ComplexFft::ComplexFft (int order)
    : plans (std::make_unique<Plans>()), size (1 << order)
{
    // Scratch buffers only for planning: FFTW_MEASURE overwrites them while timing, and the plans
    // assume their alignment.
    FftBins in ((size_t) size), out ((size_t) size);
    auto* a = reinterpret_cast<fftwf_complex*> (in.data());
    auto* b = reinterpret_cast<fftwf_complex*> (out.data());

    // Out of place, so the inputs are kept. Measured plans (made here, off the audio
    // thread): the transforms themselves run on the audio thread at every call.
    const std::lock_guard<std::mutex> lock (fftwPlannerLock());
    plans->forward = fftwf_plan_dft_1d (size, a, b, FFTW_FORWARD, FFTW_MEASURE);
    plans->inverse = fftwf_plan_dft_1d (size, a, b, FFTW_BACKWARD, FFTW_MEASURE);
}

ComplexFft::~ComplexFft()
{
    const std::lock_guard<std::mutex> lock (fftwPlannerLock());
    fftwf_destroy_plan (plans->forward);
    fftwf_destroy_plan (plans->inverse);
}

void ComplexFft::forward (const std::complex<float>* input, std::complex<float>* output) const noexcept
{
    // The const_cast only fits FFTW's signature; an out-of-place complex plan leaves its input
    // unchanged.
    fftwf_execute_dft (plans->forward, reinterpret_cast<fftwf_complex*> (const_cast<std::complex<float>*> (input)),
                       reinterpret_cast<fftwf_complex*> (output));
}

void ComplexFft::inverse (const std::complex<float>* input, std::complex<float>* output) const noexcept
{
    fftwf_execute_dft (plans->inverse, reinterpret_cast<fftwf_complex*> (const_cast<std::complex<float>*> (input)),
                       reinterpret_cast<fftwf_complex*> (output));
}
