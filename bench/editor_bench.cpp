// Time from createEditor to the first painted frame (software renderer, 1400 x 820),
// with the knob film strips already decoded and with them dropped before each iteration;
// how long after createEditor the knobs' art is ready when the strips start cold; and the
// cost of decoding the strips and cutting a frame on their own. The frame holds one knob
// at the band panel's size at 1400 x 820, drawn by the editor's look and feel, so that
// the measurement covers a knob whether or not the panels in the editor draw one yet.

#include <benchmark/benchmark.h>

#include "BenchPath.h"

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

    void warmStrips()
    {
        getKnobFrame (true, 0);
        getKnobFrame (false, 0);
    }

    struct OpenEditor
    {
        OpenEditor() : editor (sharedProcessor().createEditor())
        {
            knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
            knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
            knob.setValue (0.3);
            knob.setBounds (100, 640, 84, 84);
            editor->addAndMakeVisible (knob);
        }

        ~OpenEditor() { editor->removeChildComponent (&knob); }

        juce::Image paint() const { return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f); }

        juce::Slider knob { "knob" };
        std::unique_ptr<juce::AudioProcessorEditor> editor;
    };

    void openAndPaint (benchmark::State& state, bool coldStrips)
    {
        sharedProcessor();
        warmStrips();

        for (auto _ : state)
        {
            if (coldStrips)
            {
                state.PauseTiming();
                forgetStrips();
                state.ResumeTiming();
            }

            OpenEditor open;
            const auto frame = open.paint();

            if (! frame.isValid() || frame.getWidth() != 1400)
                state.SkipWithError ("no frame painted");

            benchmark::DoNotOptimize (frame.getPixelAt (142, 682).getARGB());

            // Let a background decode finish outside the timing, before the next drop.
            state.PauseTiming();
            warmStrips();
            state.ResumeTiming();
        }
    }
}

static void CreateEditorToFirstFrame_StripsCached (benchmark::State& state)   { openAndPaint (state, false); }
static void CreateEditorToFirstFrame_StripsDropped (benchmark::State& state)  { openAndPaint (state, true); }

// Wall time from createEditor, strips cold, until both strips are decoded.
static void CreateEditorToKnobArtReady (benchmark::State& state)
{
    sharedProcessor();

    for (auto _ : state)
    {
        state.PauseTiming();
        forgetStrips();
        state.ResumeTiming();

        OpenEditor open;
        const auto frame = open.paint();
        const auto& large = getKnobFrame (true, 40);
        const auto& small = getKnobFrame (false, 40);

        if (! frame.isValid() || ! large.isValid() || ! small.isValid())
            state.SkipWithError ("a strip did not decode");

        benchmark::DoNotOptimize (large.getPixelAt (150, 150).getARGB() + small.getPixelAt (90, 90).getARGB());
    }
}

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
BENCHMARK (CreateEditorToKnobArtReady)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (DecodeStripsAndCutAFrame)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    return runBenchmarks (argc, argv);
}
