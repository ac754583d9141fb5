// Starts pairs of peer processes (this program with "--peer") that share one instances
// folder, and checks from their reports and the folder that they see each other's bands
// within a second and notice when one of them goes.

#include "InstancePeer.h"
#include "InstancePeerLog.h"
#include "state/InstancePublisher.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace
{
    constexpr juce::int64 sightingLimitMs = 1000;
    constexpr juce::int64 cleanVanishLimitMs = 1000;
    // A live file ages out 3 s after its last write; the survivor notices at its next scan.
    constexpr juce::int64 abandonedVanishLimitMs = InstancePublisher::liveAgeMs + peerTickMs + 250;

    int failures = 0;

    void check (bool condition, const juce::String& what)
    {
        std::printf ("%s %s\n", condition ? "ok  " : "FAIL", what.toRawUTF8());
        std::fflush (stdout);
        if (! condition)
            ++failures;
    }

    bool waitFor (const std::function<bool()>& condition, int timeoutMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;
            juce::Thread::sleep (20);
        }
        return true;
    }

    bool startPeer (juce::ChildProcess& process, float gainDb, int lifetimeMs, bool endCleanly)
    {
        const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
        return process.start (juce::StringArray { self.getFullPathName(), "--peer", juce::String (gainDb),
                                                  juce::String (lifetimeMs), endCleanly ? "clean" : "abandon" },
                              juce::ChildProcess::wantStdOut);
    }

    InstancePeerLog finish (juce::ChildProcess& process, const juce::String& name)
    {
        if (! process.waitForProcessToFinish (30000))
        {
            process.kill();
            check (false, name + " finished in time");
        }

        auto log = InstancePeerLog::parse (process.readAllProcessOutput());
        check (log.uuid.isNotEmpty() && log.endMs > 0, name + " reported its start and end");
        return log;
    }

    void checkSighting (const InstancePeerLog& viewer, const InstancePeerLog& seen, float gain,
                        const juce::String& text)
    {
        const auto bothUp = juce::jmax (viewer.startMs, seen.startMs);
        const auto at = viewer.firstSighting (seen.uuid, gain, bothUp);
        check (at >= 0 && at - bothUp <= sightingLimitMs,
               text + " within " + juce::String (sightingLimitMs) + " ms (took "
                   + (at >= 0 ? juce::String (at - bothUp) + " ms)" : juce::String ("forever)")));
    }

    void runScenario (const juce::File& folder, bool leaverEndsCleanly)
    {
        const juce::String mode = leaverEndsCleanly ? "clean end" : "abandoned";
        std::printf ("-- %s\n", mode.toRawUTF8());

        const float leaverGain = leaverEndsCleanly ? 3.25f : 6.5f;
        const float stayerGain = leaverEndsCleanly ? -4.5f : -2.75f;
        const int stayerLifetimeMs = leaverEndsCleanly ? 4000 : 8000;

        juce::ChildProcess leaver, stayer;
        if (! startPeer (leaver, leaverGain, 1500, leaverEndsCleanly) || ! startPeer (stayer, stayerGain, stayerLifetimeMs, true))
        {
            check (false, "peers started");
            leaver.kill();
            stayer.kill();
            return;
        }

        const auto leaverLog = finish (leaver, "leaver");
        const auto leaverFile = folder.getChildFile (leaverLog.uuid + ".json");

        if (leaverEndsCleanly)
        {
            check (! leaverFile.exists(), "a peer that ends cleanly deletes its file");
        }
        else
        {
            check (leaverFile.existsAsFile(), "an abandoned file stays behind");

            const auto staleSince = leaverLog.endMs + InstancePublisher::liveAgeMs + 600;
            juce::Thread::sleep ((int) juce::jmax ((juce::int64) 0, staleSince - juce::Time::currentTimeMillis()));
            check (leaverFile.existsAsFile(), "a file older than 3 s is kept");

            // Let the survivor find the file as it will look 30 s after the crash.
            leaverFile.setLastModificationTime (juce::Time (juce::Time::currentTimeMillis() - InstancePublisher::staleAgeMs - 1000));
            check (waitFor ([&] { return ! leaverFile.exists(); }, 1500), "the survivor deletes a file older than 30 s");
        }

        const auto stayerLog = finish (stayer, "stayer");
        check (! folder.getChildFile (stayerLog.uuid + ".json").exists(), "the survivor deletes its own file when it ends");

        checkSighting (leaverLog, stayerLog, stayerGain, "the leaver sees the survivor's bands");
        checkSighting (stayerLog, leaverLog, leaverGain, "the survivor sees the leaver's bands");

        const auto gone = stayerLog.firstAbsence (leaverLog.uuid, leaverLog.endMs);
        const auto limit = leaverEndsCleanly ? cleanVanishLimitMs : abandonedVanishLimitMs;
        check (gone >= 0 && gone - leaverLog.endMs <= limit,
               "the survivor sees the leaver vanish within " + juce::String (limit) + " ms (took "
                   + (gone >= 0 ? juce::String (gone - leaverLog.endMs) + " ms)" : juce::String ("forever)")));

        if (! leaverEndsCleanly)
            check (stayerLog.lastSighting (leaverLog.uuid) >= leaverLog.endMs + InstancePublisher::liveAgeMs - 1000,
                   "an abandoned instance stays visible until its file is nearly 3 s old");
    }

    int runChecks()
    {
        auto base = juce::File::getSpecialLocation (juce::File::tempDirectory);
        if (auto* env = std::getenv ("BRELK_TEST_TMP"))
            base = juce::File (juce::String::fromUTF8 (env));

        const auto home = base.getNonexistentChildFile ("instance-sharing-home", "");
        home.createDirectory();

        // The peers inherit this and find their instances folder below it.
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        const auto folder = InstancePublisher::getInstancesFolder();
        check (folder.isAChildOf (home), "the instances folder is below the home folder: " + folder.getFullPathName());

        runScenario (folder, true);
        runScenario (folder, false);

        home.deleteRecursively();
        std::printf ("%s\n", failures == 0 ? "all passed" : "FAILED");
        return failures == 0 ? 0 : 1;
    }
}

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    if (argc == 5 && juce::String (argv[1]) == "--peer")
    {
        InstancePeerOptions options;
        options.gainDb = juce::String (argv[2]).getFloatValue();
        options.lifetimeMs = juce::String (argv[3]).getIntValue();
        options.endCleanly = juce::String (argv[4]) == "clean";
        return runInstancePeer (options);
    }

    return runChecks();
}
