// Time from createEditor to the first painted frame (software renderer, 1400 x 820),
// with the knob film strips already decoded and with them dropped before each iteration,
// and the cost of decoding the strips and cutting a frame on their own. Until the panels
// that draw knobs exist, the editor's first paint does not touch the strips.

#include <benchmark/benchmark.h>

#include "editor/BrelkEQAudioProcessorEditor.h"
#include "editor/look/KnobFilmStrip.h"

namespace
{
    BrelkEQAudioProcessor& sharedProcessor()
    {
        static BrelkEQAudioProcessor processor;
        return processor;
    }

    void forgetStrips()
    {
        getKnobStrip (true).forget();
        getKnobStrip (false).forget();
        juce::ImageCache::releaseUnusedImages();
    }

    void openAndPaint (benchmark::State& state, bool coldStrips)
    {
        auto& processor = sharedProcessor();
        getKnobFrame (true, 0);
        getKnobFrame (false, 0);

        for (auto _ : state)
        {
            if (coldStrips)
            {
                state.PauseTiming();
                forgetStrips();
                state.ResumeTiming();
            }

            std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
            const auto frame = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);

            if (! frame.isValid() || frame.getWidth() != 1400)
                state.SkipWithError ("no frame painted");

            benchmark::DoNotOptimize (frame.getPixelAt (700, 410).getARGB());
        }
    }
}

static void CreateEditorToFirstFrame_StripsCached (benchmark::State& state)   { openAndPaint (state, false); }
static void CreateEditorToFirstFrame_StripsDropped (benchmark::State& state)  { openAndPaint (state, true); }

static void DecodeStripsAndCutAFrame (benchmark::State& state)
{
    int index = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        forgetStrips();
        state.ResumeTiming();

        // A different frame each time, as knobs at new positions would ask for.
        index = (index + 37) % KnobFilmStrip::knobFrames;
        const auto& large = getKnobFrame (true, index);
        const auto& small = getKnobFrame (false, index);

        if (! large.isValid() || ! small.isValid())
            state.SkipWithError ("a strip did not decode");

        benchmark::DoNotOptimize (large.getPixelAt (150, 150).getARGB() + small.getPixelAt (90, 90).getARGB());
    }
}

BENCHMARK (CreateEditorToFirstFrame_StripsCached)->Unit (benchmark::kMillisecond);
BENCHMARK (CreateEditorToFirstFrame_StripsDropped)->Unit (benchmark::kMillisecond);
BENCHMARK (DecodeStripsAndCutAFrame)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
