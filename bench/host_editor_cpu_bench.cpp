// CPU cost of the editor as a host shows it: the built Brelk EQ.vst3 loaded through
// JUCE's VST3 hosting, its editor the content of a host's DocumentWindow on the X
// display, the pointer away from it, nothing touched. At each size, two cases: idle (no
// audio) and with audio (fresh stereo noise through the plug-in at real-time pace from a
// thread of its own, 48 kHz in blocks of 512, every output block checked finite).
//
// Reported per case, over the measured span, as a share of one core: the process's CPU
// time (every thread: the host's and the plug-in's), the message thread's alone (the
// host's and the plug-in's messages and painting) and the audio thread's alone. The
// host's own cost comes last: the same window holding an empty component instead of the
// editor, with the plug-in loaded, idle and with audio. (It comes after an editor has
// been open: until a plug-in's editor is first attached to the host's run loop, JUCE's
// plug-in wrapper serves its messages from a thread of its own that polls every
// millisecond, which would count as the host's cost.)
//
// What the editor repaints is read from the X server (its DAMAGE extension) on the
// plug-in's own window: for each panel, how many repaints a second reached it and how
// many of its pixels a second they covered ("edges" is the rest of the window: the
// backdrop's seams and border).
//
//     host_editor_cpu_bench [SECONDS [WIDTHxHEIGHT ...]]      (default: 20 1400x820 2390x1400)
//
// Needs an X display (xvfb-run -a -s "-screen 0 2600x1600x24" for a virtual one) and a
// HOME it may write into (the editor publishes its bands to a file there).

#include "BareXServer.h"
#include "EditorBenchSupport.h"
#include "LenientXErrors.h"
#include "editor/EditorLayout.h"
#include "support/WindowDamage.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <unistd.h>
#include <memory>

using namespace EditorBench;

namespace
{
    std::unique_ptr<juce::AudioPluginInstance> loadPlugin()
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, BRELK_VST3_PATH);

        if (found.isEmpty())
            return nullptr;

        juce::AudioPluginFormatManager manager;
        manager.addDefaultFormats();
        juce::String error;
        return manager.createPluginInstance (*found[0], sampleRate, blockSize, error);
    }

    // A host's plug-in window: a top-level window holding the content given.
    struct HostWindow : juce::DocumentWindow
    {
        explicit HostWindow (juce::Component* content)
            : juce::DocumentWindow ("Brelk EQ", juce::Colours::black, juce::DocumentWindow::closeButton)
        {
            setUsingNativeTitleBar (false);
            setResizable (true, false);
            setContentOwned (content, true);
            setTopLeftPosition (0, 0);
            setVisible (true);
        }

        juce::XEmbedComponent* embedded() const
        {
            if (auto* content = getContentComponent())
                for (auto* child : content->getChildren())
                    if (auto* found = dynamic_cast<juce::XEmbedComponent*> (child))
                        return found;

            return nullptr;
        }

        void closeButtonPressed() override {}
    };

    // An empty opaque content, for the host's own cost.
    struct EmptyContent : juce::Component
    {
        EmptyContent() { setOpaque (true); }
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
    };

    constexpr int numAreas = 5;
    const char* const areaNames[numAreas] = { "top bar", "graph", "meters", "band panel", "edges" };

    // The repaints reported for the plug-in's window, shared out among the panels by where they fall.
    class RepaintTally
    {
    public:
        void layOut (int width, int height)
        {
            const auto placement = EditorLayout::compute (width, height);
            const juce::Rectangle<int> design[] = { EditorLayout::topBarArea, EditorLayout::graphArea,
                                                    EditorLayout::meterPanelArea, EditorLayout::bandPanelArea };

            for (size_t i = 0; i < 4; ++i)
                panels[i] = design[i].toFloat().transformedBy (placement.transform).toNearestInt();

            window = { width, height };
        }

        void add (const WindowDamage::Area& reported)
        {
            const juce::Rectangle<int> area (reported.x, reported.y, reported.width, reported.height);
            auto rest = (double) area.getIntersection (window).getWidth() * area.getIntersection (window).getHeight();

            for (size_t i = 0; i < 4; ++i)
            {
                const auto overlap = area.getIntersection (panels[i]);
                const auto pixels = (double) overlap.getWidth() * overlap.getHeight();
                count (i, pixels, reported.timeMs);
                rest -= pixels;
            }

            count (4, std::max (0.0, rest), reported.timeMs);
        }

        void reset()
        {
            pixels = {};
            repaints = {};
            lastTime = {};
        }

        std::array<double, numAreas> pixels {};
        std::array<int, numAreas> repaints {};

    private:
        // The rectangles of one repaint are blitted together, within the same millisecond.
        void count (size_t i, double area, unsigned long timeMs)
        {
            if (area <= 0.0)
                return;

            pixels[i] += area;

            if (timeMs != lastTime[i])
                ++repaints[i];

            lastTime[i] = timeMs;
        }

        std::array<juce::Rectangle<int>, 4> panels;
        juce::Rectangle<int> window;
        std::array<unsigned long, numAreas> lastTime {};
    };

    struct Share
    {
        double process = 0, message = 0, audio = 0, seconds = 0;
        std::map<int, ThreadTimes::Thread> threads;
        RepaintTally repaints;

        // The process without the plug-in wrapper's own message thread, which JUCE runs
        // (polling every millisecond) while none of the plug-in's editors is attached to the
        // host's run loop: the only thread without a name but the message and audio threads.
        double withoutWrapperThread (int audioThread) const
        {
            auto total = process;
            const auto processName = threads.count (getpid()) > 0 ? threads.at (getpid()).name : std::string();

            for (const auto& [id, thread] : threads)
                if (id != getpid() && id != audioThread && thread.name == processName)
                    total -= thread.seconds;

            return total;
        }
    };

    // One measured case: a window on screen, idle for a span, then with audio for a span.
    struct Case
    {
        Case (juce::AudioPluginInstance& p, WindowDamage* d, int w, int h, bool withEditor)
            : plugin (p), damage (d), feeder (p), width (w), height (h), editor (withEditor) {}

        void schedule (Steps& steps, int spanMs)
        {
            steps.add (1, [this]
            {
                juce::Component* content = editor ? static_cast<juce::Component*> (plugin.createEditorIfNeeded()) : nullptr;

                if (content == nullptr)
                {
                    content = new EmptyContent();
                    content->setSize (width, height);
                }

                window = std::make_unique<HostWindow> (content);

                // The pointer far from the window, as for a user working elsewhere.
                const auto screen = juce::Desktop::getInstance().getDisplays().getTotalBounds (true);
                juce::Desktop::setMousePosition (screen.getBottomRight() - juce::Point<int> (2, 2));
            });

            if (editor)
            {
                // The editor's first tick sets its opening size; the size asked for comes after it.
                steps.add (1000, [] {});
                steps.waitFor ([this] { return contentSize() == juce::Point<int> (EditorLayout::defaultWidth, EditorLayout::defaultHeight); });
                steps.add (1, [this] { window->setContentComponentSize (width, height); });
                // The plug-in's constraint goes through the VST3 view rectangle and back: a pixel either way is the host's.
                steps.waitFor ([this] { return std::abs (contentSize().x - width) <= 1 && std::abs (contentSize().y - height) <= 1; });
                steps.add (500, [this] { watchPluginWindow(); });
            }

            steps.add (2000, [this] { start (nullptr); });
            steps.add (spanMs, [this]
            {
                idle = stop();
                feeder.start();
            });
            steps.add (2000, [this] { start (&feeder); });
            steps.add (spanMs, [this]
            {
                withAudio = stop();
                feeder.stop();
                report();
                unwatch();

                // JUCE 7.0.5's XEmbedComponent posts a call holding a raw pointer to itself for
                // every ConfigureNotify of the embedded window: detach the plug-in's window first
                // and let those calls run before the host side goes.
                if (auto* embedded = window->embedded())
                    embedded->removeClient();
            });
            steps.add (500, [this]
            {
                window->clearContentComponent();
                window.reset();
            });
        }

        juce::Point<int> contentSize() const
        {
            auto* content = window != nullptr ? window->getContentComponent() : nullptr;
            return content != nullptr ? juce::Point<int> (content->getWidth(), content->getHeight()) : juce::Point<int>();
        }

        void watchPluginWindow()
        {
            auto* embedded = window->embedded();

            if (damage == nullptr || embedded == nullptr)
                return;

            const auto inside = damage->children (embedded->getHostWindowID());

            if (inside.empty())
                return;

            const auto size = contentSize();
            tally.layOut (size.x, size.y);
            damage->watch (inside.back());
            watching = true;
            juce::LinuxEventLoop::registerFdCallback (damage->fileDescriptor(), [this] (int) { drain(); });
        }

        void unwatch()
        {
            if (watching)
                juce::LinuxEventLoop::unregisterFdCallback (damage->fileDescriptor());
            watching = false;
        }

        void drain()
        {
            damage->drain ([this] (const WindowDamage::Area& area) { tally.add (area); });
        }

        void start (const NoiseFeeder* f)
        {
            if (watching)
                drain();

            tally.reset();
            measuredFeeder = f;
            wall = wallSeconds();
            process = processCpuSeconds();
            message = threadCpuSeconds();
            threadTimes = ThreadTimes::now();
            audio = f != nullptr ? f->cpuSeconds() : 0.0;
        }

        Share stop()
        {
            if (watching)
                drain();

            Share share;
            share.seconds = wallSeconds() - wall;
            share.process = 100.0 * (processCpuSeconds() - process) / share.seconds;
            share.message = 100.0 * (threadCpuSeconds() - message) / share.seconds;
            share.threads = ThreadTimes::now().sharesSince (threadTimes, share.seconds);
            share.audio = measuredFeeder != nullptr ? 100.0 * (measuredFeeder->cpuSeconds() - audio) / share.seconds : 0.0;
            share.repaints = tally;
            return share;
        }

        void report() const
        {
            const auto size = contentSize();
            const auto* what = editor ? "editor" : "host alone";
            std::printf ("%-10s %4d x %4d  idle:       process %6.2f %%  message thread %6.2f %%\n",
                         what, size.x, size.y, idle.process, idle.message);
            std::printf ("%-10s %4d x %4d  with audio: process %6.2f %%  message thread %6.2f %%  audio thread %6.2f %%  (%d blocks)\n",
                         what, size.x, size.y, withAudio.process, withAudio.message, withAudio.audio, feeder.blocks());

            for (const auto* share : { &idle, &withAudio })
            {
                std::printf ("           threads, %% of a core (%s):", share == &idle ? "idle" : "with audio");

                for (const auto& [id, thread] : share->threads)
                    if (thread.seconds >= 0.05)
                        std::printf ("  %s %.1f", id == getpid() ? "message" : id == feeder.threadId() ? "audio" : thread.name.c_str(),
                                     thread.seconds);

                std::printf ("\n");
            }

            if (! editor)
                std::printf ("host alone, without the plug-in wrapper's polling thread: idle %.2f %%, with audio %.2f %%\n",
                             idle.withoutWrapperThread (0), withAudio.withoutWrapperThread (feeder.threadId()));

            if (watching)
            {
                for (const auto* share : { &idle, &withAudio })
                {
                    std::printf ("           repaints per second, megapixels per second (%s):", share == &idle ? "idle" : "with audio");

                    for (size_t i = 0; i < (size_t) numAreas; ++i)
                        std::printf ("  %s %.1f, %.2f", areaNames[i], share->repaints.repaints[i] / share->seconds,
                                     share->repaints.pixels[i] / share->seconds * 1.0e-6);

                    std::printf ("\n");
                }
            }

            std::fflush (stdout);
        }

        juce::AudioPluginInstance& plugin;
        WindowDamage* damage;
        NoiseFeeder feeder;
        int width, height;
        bool editor;
        std::unique_ptr<HostWindow> window;
        RepaintTally tally;
        bool watching = false;
        const NoiseFeeder* measuredFeeder = nullptr;
        double wall = 0, process = 0, message = 0, audio = 0;
        ThreadTimes threadTimes;
        Share idle, withAudio;
    };
}

int main (int argc, char** argv)
{
    internWindowManagerAtoms();
    juce::ScopedJuceInitialiser_GUI juceInit;
    ignoreXErrors();

    const auto span = argc > 1 ? std::atof (argv[1]) : 20.0;
    juce::StringArray sizes;

    for (int i = 2; i < argc; ++i)
        sizes.add (argv[i]);

    if (sizes.isEmpty())
        sizes.addArray ({ "1400x820", "2390x1400" });

    auto plugin = loadPlugin();

    if (plugin == nullptr)
    {
        std::printf ("could not load %s\n", BRELK_VST3_PATH);
        return 2;
    }

    plugin->prepareToPlay (sampleRate, blockSize);
    auto damage = WindowDamage::open();

    if (damage == nullptr)
        std::printf ("no X DAMAGE extension: repaints are not counted\n");

    std::printf ("CPU time as a share of one core over %.0f s per case\n", span);
    std::vector<std::unique_ptr<Case>> cases;
    Steps steps;
    const auto spanMs = (int) std::lround (span * 1000.0);

    for (const auto& size : sizes)
    {
        int w = 0, h = 0;

        if (! parseSize (size, w, h))
            return 2;

        cases.push_back (std::make_unique<Case> (*plugin, damage.get(), w, h, true));
        cases.back()->schedule (steps, spanMs);
    }

    cases.push_back (std::make_unique<Case> (*plugin, damage.get(), EditorLayout::defaultWidth, EditorLayout::defaultHeight, false));
    cases.back()->schedule (steps, spanMs);

    steps.run();
    bool ok = true;

    for (const auto& c : cases)
        if (! c->feeder.outputFinite())
        {
            std::printf ("the plug-in's output was not finite\n");
            ok = false;
        }

    plugin->releaseResources();
    return ok ? 0 : 1;
}
