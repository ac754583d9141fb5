// Cost of one frame of the response graph at the editor's default window size
// (1195 x 530 pixels, the graph scaled by 7/6), drawn by the software renderer with
// 24 bands of mixed types (two dynamic, some on Mid and Side), both spectra and three
// other instances. Every iteration processes fresh noise first (outside the timing),
// so the spectra, the dynamic bands' curves and the traces change as they do live.
// Reports CPU time per frame and per layer ("<layer>_ms" counters, "curveEval_ms" for
// the evaluation of the changed bands' curves, "present_ms" for setting up the graph's
// own frame image and blitting it) and the heap allocations made by the
// curve evaluation ("curveAllocs", per frame).

#include <benchmark/benchmark.h>

#include "BenchPath.h"

#include "AllocationCounter.h"
#include "editor/graph/EQGraphComponent.h"
#include "processor/ParameterLayout.h"
#include "state/InstancePublisher.h"

#include <cmath>
#include <ctime>
#include <functional>
#include <memory>

namespace
{
    double threadCpuMs()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec * 1000.0 + (double) t.tv_nsec * 1.0e-6;
    }

    void setParameter (BrelkEQAudioProcessor& p, const juce::String& id, float plain)
    {
        if (auto* parameter = p.apvts.getParameter (id))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    }

    void configureBands (BrelkEQAudioProcessor& p)
    {
        static constexpr int types[] = { 0, 1, 0, 2, 0, 5, 0, 6, 0, 7, 0, 0 };

        for (int b = 0; b < numBands; ++b)
        {
            const auto f = 30.0f * std::pow (600.0f, (float) b / 23.0f);
            const auto band = [&] (const char* suffix, float v) { setParameter (p, bandParamID (b, suffix), v); };
            band ("on", 1.0f);
            band ("type", (float) (b == 0 ? 3 : b == 23 ? 4 : types[b % 12]));
            band ("freq", f);
            band ("gain", b % 2 == 0 ? 4.5f : -6.0f);
            band ("q", 0.7f + 0.1f * (float) (b % 7));
            band ("slope", (float) (b % 5));
            band ("chan", (float) (b % 6 == 4 ? 3 : b % 6 == 5 ? 4 : 0));
            band ("dyn", b == 8 || b == 15 ? 1.0f : 0.0f);
            band ("dthr", -40.0f);
        }

        setParameter (p, "phaseFix", 0.0f);
    }

    void writeOtherInstances()
    {
        const auto folder = InstancePublisher::getInstancesFolder();
        folder.createDirectory();

        for (int i = 0; i < 3; ++i)
        {
            InstanceSnapshot s;
            s.uuid = "bench-other-" + juce::String (i);
            s.name = "Other " + juce::String (i);
            s.stamp = juce::Time::currentTimeMillis();
            s.bypassed = i == 2;

            for (int b = 0; b < 4 + 3 * i; ++b)
            {
                auto& band = s.bands[(size_t) b];
                band.enabled = true;
                band.type = b % 8;
                band.frequency = 60.0f * std::pow (2.0f, (float) b + 0.3f * (float) i);
                band.gainDb = (float) (b % 5) * 2.0f - 4.0f;
                band.dynamic = b == 1;
            }

            folder.getChildFile (s.uuid + ".json").replaceWithText (instanceSnapshotToJson (s));
        }
    }

    struct GraphRig
    {
        GraphRig()
        {
            processor->setRateAndBufferSizeDetails (48000.0, 512);
            processor->prepareToPlay (48000.0, 512);
            processor->analysisEnabled = true;
            configureBands (*processor);
            writeOtherInstances();
            processor->instancePublisher.scanOthers();

            graph = std::make_unique<EQGraphComponent> (*processor);
            graph->stopTimer();
            graph->setSize (1024, 454);   // 1195 x 530 pixels at a scale of 7/6
            graph->selectBand (3);
            graph->hoverPosition = { 600.0f, 180.0f };
            process();
        }

        // Fresh noise through the processor: new analyser frames, new dynamic gains.
        void process()
        {
            for (int block = 0; block < 2; ++block)
            {
                for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                    for (int i = 0; i < buffer.getNumSamples(); ++i)
                        buffer.setSample (ch, i, (random.nextFloat() - 0.5f) * 0.6f * (1.0f + 0.5f * std::sin ((float) (++phase) * 0.001f)));

                processor->processBlock (buffer, midi);
            }

            graph->refreshBandView();
        }

        std::unique_ptr<BrelkEQAudioProcessor> processor = std::make_unique<BrelkEQAudioProcessor>();
        std::unique_ptr<EQGraphComponent> graph;
        juce::AudioBuffer<float> buffer { 2, 512 };
        juce::MidiBuffer midi;
        juce::Random random { 7 };
        int64_t phase = 0;
        juce::Image image { juce::Image::ARGB, 1195, 530, true, juce::SoftwareImageType() };
    };

    void graphFrame (benchmark::State& state)
    {
        GraphRig rig;
        auto& g = *rig.graph;
        const auto plot = g.getPlotArea();

        struct Layer { const char* name; std::function<void (juce::Graphics&)> draw; double totalMs = 0.0; };
        std::vector<Layer> layers = {
            { "backdrop", [&] (juce::Graphics& gr) { g.drawBackdrop (gr, plot); } },
            { "traces", [&] (juce::Graphics& gr) { g.drawAnalyserTraces (gr, plot); } },
            { "curves", [&] (juce::Graphics& gr) { g.drawResponseCurves (gr, plot); } },
            { "dynamics", [&] (juce::Graphics& gr) { g.drawDynamicsOverlay (gr, plot); } },
            { "linked", [&] (juce::Graphics& gr) { g.drawLinkedInstances (gr, plot); } },
            { "hover", [&] (juce::Graphics& gr) { g.drawHoverReadout (gr, plot); } },
            { "nodes", [&] (juce::Graphics& gr) { g.drawBandNodes (gr, plot); } },
            { "strips", [&] (juce::Graphics& gr) { g.drawStrips (gr); } },
            { "boxes", [&] (juce::Graphics& gr) { g.drawLasso (gr); g.drawInfoBox (gr, plot); g.drawPhaseFixChip (gr, plot); } },
        };

        // A few frames first, as the open editor has drawn before: buffers sized, paths
        // grown, the kept layers drawn and the dynamic bands found to be changing.
        for (int frame = 0; frame < 4; ++frame)
        {
            rig.process();
            juce::Graphics warmUp (rig.image);
            warmUp.addTransform (juce::AffineTransform::scale (7.0f / 6.0f));
            const DeviceGrid::Known known (warmUp, *DeviceGrid::fromTransform (juce::AffineTransform::scale (7.0f / 6.0f)));
            g.paint (warmUp);
        }

        int64_t curveAllocations = 0, bandsEvaluated = 0;
        double frameMs = 0.0, curveEvaluationMs = 0.0, presentMs = 0.0;

        for (auto _ : state)
        {
            state.PauseTiming();
            rig.process();
            state.ResumeTiming();

            juce::Graphics graphics (rig.image);
            graphics.addTransform (juce::AffineTransform::scale (7.0f / 6.0f));
            const DeviceGrid::Known known (graphics, *DeviceGrid::fromTransform (juce::AffineTransform::scale (7.0f / 6.0f)));

            const auto frameStart = threadCpuMs();

            // The curves of the bands that changed since the last frame (drawResponseCurves
            // would do it otherwise), counted as part of the frame.
            {
                ScopedAllocationCount count;
                g.updateResponseCurves();
                curveAllocations += count.count();
                bandsEvaluated += g.getCurveCache().getBandsEvaluatedLastUpdate();
            }

            curveEvaluationMs += threadCpuMs() - frameStart;

            // The graph's own frame image when it keeps layers: begun, drawn into, blitted.
            auto start = threadCpuMs();
            auto& frame = g.beginFrame (graphics);
            presentMs += threadCpuMs() - start;

            for (auto& layer : layers)
            {
                start = threadCpuMs();
                layer.draw (frame);
                layer.totalMs += threadCpuMs() - start;
            }

            start = threadCpuMs();
            g.presentFrame (graphics);
            presentMs += threadCpuMs() - start;

            frameMs += threadCpuMs() - frameStart;

            const auto summed = g.getCurveCache().getSummedPath().getBounds();
            if (! std::isfinite (summed.getY()) || ! std::isfinite (summed.getBottom()))
                state.SkipWithError ("summed curve is not finite");
        }

        const auto frames = (double) state.iterations();
        state.counters["frame_ms"] = frameMs / frames;
        state.counters["curveEval_ms"] = curveEvaluationMs / frames;
        state.counters["present_ms"] = presentMs / frames;
        for (const auto& layer : layers)
            state.counters[std::string (layer.name) + "_ms"] = layer.totalMs / frames;
        state.counters["curveAllocs"] = (double) curveAllocations / frames;
        state.counters["bandsEvaluated"] = (double) bandsEvaluated / frames;
    }
}

BENCHMARK (graphFrame)->Unit (benchmark::kMillisecond)->MinTime (3.0);

namespace
{
    // One frame drawn the same way on every run (fixed noise, a clock that steps 16 ms a
    // frame), written as PNG: the picture to compare before and after a painting change.
    void writeReferenceFrame (const juce::File& file)
    {
        GraphRig rig;
        double nowMs = 1000.0;
        rig.graph->getPaintLayers().clockMs = [&nowMs] { return nowMs; };

        for (int frame = 0; frame < 8; ++frame)
        {
            rig.process();
            nowMs += 16.0;
            rig.image.clear (rig.image.getBounds());
            juce::Graphics g (rig.image);
            g.addTransform (juce::AffineTransform::scale (7.0f / 6.0f));
            const DeviceGrid::Known known (g, *DeviceGrid::fromTransform (juce::AffineTransform::scale (7.0f / 6.0f)));
            rig.graph->paint (g);
        }

        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (rig.image, out);
    }
}

int main (int argc, char** argv)
{
    if (! applyPathArgument (argc, argv))
        return 2;

    // Instance files and settings go to a throw-away home.
    const auto home = juce::File::createTempFile ("graph-bench-home");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    {
        juce::ScopedJuceInitialiser_GUI juce;

        // BRELK_GRAPH_FRAME=<file.png>: write the reference frame as well.
        const auto framePath = juce::SystemStats::getEnvironmentVariable ("BRELK_GRAPH_FRAME", {});
        if (framePath.isNotEmpty())
            writeReferenceFrame (juce::File (framePath));

        benchmark::Initialize (&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }

    home.deleteRecursively();
    return 0;
}
