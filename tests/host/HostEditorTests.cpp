#include <gtest/gtest.h>

#include "HostedPlugin.h"
#include "LenientXErrors.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace
{
    bool hasDisplay()
    {
        const auto* display = std::getenv ("DISPLAY");
        return display != nullptr && *display != 0;
    }

    // Runs audio blocks of fresh noise through the plug-in on its own thread until stopped.
    struct AudioThread
    {
        explicit AudioThread (juce::AudioPluginInstance& p) : plugin (p)
        {
            thread = std::thread ([this]
            {
                juce::AudioBuffer<float> buffer (2, 512);
                juce::MidiBuffer midi;
                juce::Random random (7);

                while (! stop.load())
                {
                    for (int ch = 0; ch < 2; ++ch)
                        for (int i = 0; i < buffer.getNumSamples(); ++i)
                            buffer.setSample (ch, i, (random.nextFloat() - 0.5f) * 0.5f);

                    plugin.processBlock (buffer, midi);

                    for (int ch = 0; ch < 2; ++ch)
                        for (int i = 0; i < buffer.getNumSamples(); ++i)
                            if (! std::isfinite (buffer.getSample (ch, i)))
                                nonFinite = true;

                    ++blocks;
                }
            });
        }

        ~AudioThread()
        {
            stop = true;
            thread.join();
        }

        juce::AudioPluginInstance& plugin;
        std::atomic<bool> stop { false };
        std::atomic<bool> nonFinite { false };
        std::atomic<int> blocks { 0 };
        std::thread thread;
    };

    bool pumpUntil (const std::function<bool()>& done)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + 60000;
        while (! done() && juce::Time::getMillisecondCounter() < deadline)
            HostedPlugin::pumpMessages (5);
        return done();
    }

    // Runs the message loop until everything posted so far has been delivered.
    void drainPostedMessages()
    {
        auto delivered = std::make_shared<std::atomic<bool>> (false);
        juce::MessageManager::callAsync ([delivered] { *delivered = true; });
        pumpUntil ([&] { return delivered->load(); });
    }

    juce::File instancesFolder()
    {
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                   .getChildFile ("Brelk Audio").getChildFile ("Brelk EQ").getChildFile ("instances");
    }

    int countInstanceFiles()
    {
        return instancesFolder().getNumberOfChildFiles (juce::File::findFiles, "*.json");
    }

    // A host's plug-in window: a top-level window on the desktop holding the plug-in's
    // editor as its content, resized by the user through the window.
    struct PluginWindow : juce::DocumentWindow
    {
        explicit PluginWindow (juce::AudioProcessorEditor* editor)
            : juce::DocumentWindow ("Brelk EQ", juce::Colours::black, juce::DocumentWindow::closeButton)
        {
            setUsingNativeTitleBar (false);
            setResizable (true, false);
            setContentOwned (editor, true);
            setTopLeftPosition (40, 40);
            setVisible (true);
        }

        // JUCE 7.0.5's XEmbedComponent posts, for every ConfigureNotify of the embedded
        // plug-in window, a call holding a raw pointer to itself; deleting the host side
        // while one is queued crashes in the message loop. Detach the plug-in's window
        // first (the first step of the host side's own teardown) so that no further call
        // is posted, let the queued ones run, then delete the editor before the window.
        void close()
        {
            if (auto* content = getContentComponent())
                for (auto* child : content->getChildren())
                    if (auto* embedded = dynamic_cast<juce::XEmbedComponent*> (child))
                        embedded->removeClient();

            drainPostedMessages();
            clearContentComponent();
        }

        void closeButtonPressed() override {}
    };
}

// The editor opens in a host's window, follows the host's resizes to both limits at its
// fixed aspect, and closes: twenty times while audio runs on another thread.
TEST (HostEditor, OpensResizesAndClosesWhileAudioRuns)
{
    if (! hasDisplay())
        GTEST_SKIP() << "the editor needs an X display";

    ignoreXErrors();

    auto plugin = HostedPlugin::create();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->hasEditor());
    plugin->prepareToPlay (48000.0, 512);

    {
        AudioThread audio (*plugin);

        for (int round = 0; round < 20; ++round)
        {
            SCOPED_TRACE ("round " + juce::String (round));

            // The editor's first timer tick publishes this instance and re-asserts the
            // default size; the host resizes only after it.
            instancesFolder().deleteRecursively();
            auto window = std::make_unique<PluginWindow> (plugin->createEditorIfNeeded());
            auto* editor = window->getContentComponent();
            ASSERT_NE (editor, nullptr);

            ASSERT_TRUE (pumpUntil ([&] { return countInstanceFiles() == 1; })) << "the editor's timer ran";
            EXPECT_EQ (editor->getWidth(), 1400);
            EXPECT_EQ (editor->getHeight(), 820);

            // The plug-in's constraint goes through the VST3 view rectangle and back, so
            // a pixel of rounding either way is the host's, not the editor's.
            struct Request { int width, height, expectedWidth, expectedHeight; };

            for (const auto& request : { Request { 500, 300, 900, 527 }, Request { 3000, 1800, 2390, 1400 } })
            {
                window->setContentComponentSize (request.width, request.height);
                const auto reached = [&]
                {
                    return std::abs (editor->getWidth() - request.expectedWidth) <= 1
                        && std::abs (editor->getHeight() - request.expectedHeight) <= 1;
                };

                EXPECT_TRUE (pumpUntil (reached)) << editor->getWidth() << " x " << editor->getHeight();
                EXPECT_NEAR ((double) editor->getWidth() / editor->getHeight(), 1400.0 / 820.0, 0.005);
            }

            window->close();
            window.reset();
            EXPECT_EQ (plugin->getActiveEditor(), nullptr);
        }

        const auto before = audio.blocks.load();
        EXPECT_TRUE (pumpUntil ([&] { return audio.blocks.load() > before + 10; })) << "audio kept running";
        EXPECT_FALSE (audio.nonFinite.load());
    }

    plugin->releaseResources();
}
