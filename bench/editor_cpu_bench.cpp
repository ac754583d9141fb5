// CPU cost of the whole editor as a user sees it: the real editor in a window on the X
// display, the pointer outside it, nothing touched. Two cases at each size: idle (no
// audio) and with audio (stereo noise fed to the processor at real-time pace from a
// thread of its own, 48 kHz in blocks of 512, so spectra and meters move).
//
// Reported per case, over the measured span, as a share of one core: the process's CPU
// time (every thread), the message thread's alone, and the audio thread's alone; and how
// many times a second each panel was painted.
//
//     editor_cpu_bench [SECONDS [WIDTHxHEIGHT ...]]      (default: 20 1400x820 2390x1400)
//
// The knob film strips are decoded before the first editor opens (once per process).
// Needs an X display (xvfb-run -a -s "-screen 0 2600x1600x24" for a virtual one) and a
// HOME it may write into (the editor publishes its bands to a file there).

#include "BareXServer.h"
#include "EditorBenchSupport.h"
#include "editor/BrelkEQAudioProcessorEditor.h"
#include "editor/look/KnobFilmStrip.h"
#include "processor/BrelkEQAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdio>
#include <vector>

#include <pthread.h>
#include <sys/resource.h>

using namespace EditorBench;

namespace
{
    struct Share
    {
        double process = 0, message = 0, audio = 0;
        std::array<double, 4> paintsPerSecond {};
    };

    // A see-through child over the whole of a panel: painted whenever any part of it is.
    struct PaintCounter : public juce::Component
    {
        explicit PaintCounter (juce::Component& panel)
        {
            setInterceptsMouseClicks (false, false);
            setBounds (panel.getLocalBounds());
            panel.addAndMakeVisible (this);
        }

        void paint (juce::Graphics&) override { ++paints; }

        int paints = 0;
    };

    const char* const panelNames[] = { "top bar", "graph", "meters", "band panel" };

    // Marks the start of a measured span and gives the shares of one core since then.
    struct Span
    {
        void start (const NoiseFeeder* f, std::array<std::unique_ptr<PaintCounter>, 4>& c)
        {
            counters = &c;
            for (auto& counter : c)
                counter->paints = 0;

            feeder = f;
            wall = wallSeconds();
            process = processCpuSeconds();
            message = threadCpuSeconds();
            audio = feeder != nullptr ? feeder->cpuSeconds() : 0.0;
        }

        Share stop() const
        {
            const auto elapsed = wallSeconds() - wall;
            Share share;
            share.process = 100.0 * (processCpuSeconds() - process) / elapsed;
            share.message = 100.0 * (threadCpuSeconds() - message) / elapsed;
            share.audio = feeder != nullptr ? 100.0 * (feeder->cpuSeconds() - audio) / elapsed : 0.0;

            for (size_t i = 0; i < share.paintsPerSecond.size(); ++i)
                share.paintsPerSecond[i] = (*counters)[i]->paints / elapsed;

            return share;
        }

        std::array<std::unique_ptr<PaintCounter>, 4>* counters = nullptr;
        const NoiseFeeder* feeder = nullptr;
        double wall = 0, process = 0, message = 0, audio = 0;
    };

    struct SizeRun
    {
        SizeRun (BrelkEQAudioProcessor& p, int w, int h) : processor (p), feeder (p), width (w), height (h) {}

        void schedule (Steps& steps, int spanMs)
        {
            steps.add (1, [this]
            {
                editor.reset (processor.createEditor());
                editor->setTopLeftPosition (0, 0);
                editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowAppearsOnTaskbar);
                editor->setVisible (true);

                if (auto* brelk = dynamic_cast<BrelkEQAudioProcessorEditor*> (editor.get()))
                    counters = { std::make_unique<PaintCounter> (brelk->getTopBar()), std::make_unique<PaintCounter> (brelk->getGraph()),
                                 std::make_unique<PaintCounter> (brelk->getMeterPanel()), std::make_unique<PaintCounter> (brelk->getBandPanel()) };

                // The pointer far from the window, as for a user working elsewhere.
                const auto screen = juce::Desktop::getInstance().getDisplays().getTotalBounds (true);
                juce::Desktop::setMousePosition (screen.getBottomRight() - juce::Point<int> (2, 2));
            });
            // The editor's first tick sets its opening size; the size asked for comes after it.
            steps.add (1000, [this] { editor->setSize (width, height); });
            steps.add (2000, [this] { span.start (nullptr, counters); });
            steps.add (spanMs, [this]
            {
                idle = span.stop();
                feeder.start();
            });
            steps.add (2000, [this] { span.start (&feeder, counters); });
            steps.add (spanMs, [this]
            {
                withAudio = span.stop();
                feeder.stop();
                report();
                editor->removeFromDesktop();
                for (auto& counter : counters)
                    counter.reset();
                editor.reset();
            });
        }

        void report() const
        {
            std::printf ("%4d x %4d  idle:       process %6.2f %%  message thread %6.2f %%\n",
                         editor->getWidth(), editor->getHeight(), idle.process, idle.message);
            std::printf ("%4d x %4d  with audio: process %6.2f %%  message thread %6.2f %%  audio thread %6.2f %%  (%d blocks)\n",
                         editor->getWidth(), editor->getHeight(), withAudio.process, withAudio.message, withAudio.audio,
                         feeder.blocks());

            for (const auto* share : { &idle, &withAudio })
            {
                std::printf ("            paints per second (%s):", share == &idle ? "idle" : "with audio");
                for (size_t i = 0; i < share->paintsPerSecond.size(); ++i)
                    std::printf ("  %s %.1f", panelNames[i], share->paintsPerSecond[i]);
                std::printf ("\n");
            }

            std::fflush (stdout);
        }

        BrelkEQAudioProcessor& processor;
        NoiseFeeder feeder;
        int width, height;
        std::unique_ptr<juce::AudioProcessorEditor> editor;
        std::array<std::unique_ptr<PaintCounter>, 4> counters;
        Span span;
        Share idle, withAudio;
    };
}

int main (int argc, char** argv)
{
    internWindowManagerAtoms();
    juce::ScopedJuceInitialiser_GUI juceInit;

    const auto span = argc > 1 ? std::atof (argv[1]) : 20.0;
    juce::StringArray sizes;

    for (int i = 2; i < argc; ++i)
        sizes.add (argv[i]);

    if (sizes.isEmpty())
        sizes.addArray ({ "1400x820", "2390x1400" });

    BrelkEQAudioProcessor processor;
    processor.setPlayConfigDetails (2, 2, sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    // The knobs' art is decoded once per process, on a thread of its own: done before
    // the first editor opens, so that no span measures it.
    getKnobFrame (true, 0);
    getKnobFrame (false, 0);

    std::printf ("CPU time as a share of one core over %.0f s per case\n", span);
    std::vector<std::unique_ptr<SizeRun>> runs;
    Steps steps;

    for (const auto& size : sizes)
    {
        int w = 0, h = 0;

        if (! parseSize (size, w, h))
            return 2;

        runs.push_back (std::make_unique<SizeRun> (processor, w, h));
        runs.back()->schedule (steps, (int) std::lround (span * 1000.0));
    }

    steps.run();
    bool ok = true;

    for (const auto& run : runs)
        if (! run->feeder.outputFinite())
        {
            std::printf ("the processor's output was not finite\n");
            ok = false;
        }

    processor.releaseResources();
    return ok ? 0 : 1;
}
