#include "InstancePeer.h"

#include "InstancePeerLog.h"
#include "processor/BrelkEQAudioProcessor.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{
    void report (const juce::String& event)
    {
        std::printf ("%lld %s\n", (long long) juce::Time::currentTimeMillis(), event.toRawUTF8());
        std::fflush (stdout);
    }

    void setPlainValue (BrelkEQAudioProcessor& processor, const juce::String& id, float value)
    {
        auto* parameter = processor.apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
}

int runInstancePeer (const InstancePeerOptions& options)
{
    auto processor = std::make_unique<BrelkEQAudioProcessor>();
    setPlainValue (*processor, bandParamID (peerBandIndex, "on"), 1.0f);
    setPlainValue (*processor, bandParamID (peerBandIndex, "gain"), options.gainDb);

    // The processor's own publisher, as an open editor would drive it.
    auto* publisher = &processor->instancePublisher;
    if (! publisher->isSharing())
    {
        std::fprintf (stderr, "peer: no instances folder\n");
        return 2;
    }

    // The lifetime runs from the first scan that sees another peer, so the two overlap
    // however late a loaded machine starts the second; alone, a peer gives up in time
    // for the test's own deadline to report it.
    const auto startMs = juce::Time::currentTimeMillis();
    juce::int64 firstSightingMs = 0;
    bool started = false;

    for (;;)
    {
        // Times are taken before each step, so the log bounds when the file was written
        // and when the folder was read, however late this process gets to report them.
        const auto publishMs = juce::Time::currentTimeMillis();
        publisher->publish();
        if (! started)
        {
            report ("START " + publisher->getUuid());
            started = true;
        }

        const auto scanMs = juce::Time::currentTimeMillis();
        publisher->scanOthers();
        juce::String seen;
        for (const auto& other : publisher->getOthers())
            seen << " " << other.uuid << "=" << juce::String (other.bands[(size_t) peerBandIndex].gainDb, 3);
        std::printf ("%lld TICK %lld%s\n", (long long) scanMs, (long long) publishMs, seen.toRawUTF8());
        std::fflush (stdout);

        const auto nowMs = juce::Time::currentTimeMillis();
        if (firstSightingMs == 0 && ! publisher->getOthers().empty())
            firstSightingMs = nowMs;

        const bool lived = firstSightingMs != 0 ? nowMs - firstSightingMs >= options.lifetimeMs
                                                : nowMs - startMs >= peerAloneLimitMs;
        if (lived && (options.stopFile == juce::File() || options.stopFile.exists()))
            break;

        juce::Thread::sleep (peerTickMs);
    }

    if (! options.endCleanly)
    {
        // Leave as a crash would: no destructors, the file stays behind.
        report ("END");
        std::_Exit (0);
    }

    processor.reset();
    report ("END");
    return 0;
}
