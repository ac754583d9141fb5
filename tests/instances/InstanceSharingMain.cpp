// Starts pairs of peer processes (this program with "--peer") that share one instances
// folder, and checks from their reports and the folder that they see each other's bands
// in every scan while both are up and notice when one of them goes.

#include "InstancePeer.h"
#include "InstancePeerLog.h"
#include "state/InstancePublisher.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>

namespace
{
    // A file's modification time and the clock that reads it may differ by the file
    // system's time resolution.
    constexpr juce::int64 clockSlackMs = 250;
    // Nothing here waits a fixed short time for a peer: a loaded machine may run them
    // many times slower. Conditions are polled with this deadline, and the peers' logs are
    // checked for what each scan saw, whenever it happened.
    constexpr int deadlineMs = 60000;

    int failures = 0;

    void check (bool condition, const juce::String& what)
    {
        std::printf ("%s %s\n", condition ? "ok  " : "FAIL", what.toRawUTF8());
        std::fflush (stdout);
        if (! condition)
            ++failures;
    }

    bool waitFor (const std::function<bool()>& condition)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) deadlineMs;
        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;
            juce::Thread::sleep (20);
        }
        return true;
    }

    bool startPeer (juce::ChildProcess& process, float gainDb, int lifetimeMs, bool endCleanly, const juce::File& stopFile)
    {
        const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
        return process.start (juce::StringArray { self.getFullPathName(), "--peer", juce::String (gainDb),
                                                  juce::String (lifetimeMs), endCleanly ? "clean" : "abandon",
                                                  stopFile == juce::File() ? juce::String ("none") : stopFile.getFullPathName() },
                              juce::ChildProcess::wantStdOut);
    }

    InstancePeerLog finish (juce::ChildProcess& process, const juce::String& name)
    {
        if (! process.waitForProcessToFinish (deadlineMs))
        {
            process.kill();
            check (false, name + " finished in time");
        }

        auto log = InstancePeerLog::parse (process.readAllProcessOutput());
        check (log.uuid.isNotEmpty() && log.endMs > 0 && ! log.ticks.empty(), name + " reported its start, scans and end");
        return log;
    }

    // Every scan the viewer began while the other peer was up and publishing shows its bands.
    void checkSightings (const InstancePeerLog& viewer, const InstancePeerLog& seen, float gain, const juce::String& text)
    {
        if (seen.ticks.empty())
            return;

        const auto scans = viewer.ticksBetween (seen.startMs, seen.ticks.back().timeMs);
        int missed = 0;
        for (const auto& tick : scans)
        {
            const auto found = tick.gainsByUuid.find (seen.uuid);
            if (found == tick.gainsByUuid.end() || std::abs (found->second - gain) >= 0.01f)
                ++missed;
        }
        check (! scans.empty() && missed == 0,
               text + " in every scan while both were up (" + juce::String (scans.size()) + " scans, "
                   + juce::String (missed) + " missed)");
    }

    // Whether the scans in [fromMs, toMs) all show, or all miss, the other peer.
    void checkScans (const InstancePeerLog& viewer, const juce::String& uuid, juce::int64 fromMs, juce::int64 toMs,
                     bool shown, const juce::String& text)
    {
        const auto scans = viewer.ticksBetween (fromMs, toMs);
        int wrong = 0;
        for (const auto& tick : scans)
            if ((tick.gainsByUuid.count (uuid) != 0) != shown)
                ++wrong;
        check (! scans.empty() && wrong == 0,
               text + " (" + juce::String (scans.size()) + " scans, " + juce::String (wrong) + " wrong)");
    }

    juce::File findOtherFile (const juce::File& folder, const juce::File& except)
    {
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.json"))
            if (file != except)
                return file;
        return {};
    }

    // Waits until the survivor has published after `timeMs`: the scan that follows that
    // publish began later still.
    bool waitForPublishAfter (const juce::File& folder, const juce::File& leaverFile, juce::int64 timeMs)
    {
        return waitFor ([&]
        {
            const auto file = findOtherFile (folder, leaverFile);
            return file.existsAsFile() && file.getLastModificationTime().toMilliseconds() > timeMs + clockSlackMs;
        });
    }

    void runScenario (const juce::File& folder, bool leaverEndsCleanly)
    {
        const juce::String mode = leaverEndsCleanly ? "clean end" : "abandoned";
        std::printf ("-- %s\n", mode.toRawUTF8());

        const float leaverGain = leaverEndsCleanly ? 3.25f : 6.5f;
        const float stayerGain = leaverEndsCleanly ? -4.5f : -2.75f;
        const auto stopFile = folder.getParentDirectory().getChildFile ("stop-" + mode.removeCharacters (" "));
        stopFile.deleteFile();

        juce::ChildProcess leaver, stayer;
        if (! startPeer (leaver, leaverGain, 1500, leaverEndsCleanly, {}) || ! startPeer (stayer, stayerGain, 1500, true, stopFile))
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
            check (waitForPublishAfter (folder, leaverFile, leaverLog.endMs), "the survivor scans after the leaver ended");
        }
        else
        {
            check (leaverFile.existsAsFile(), "an abandoned file stays behind");

            const auto hiddenFrom = leaverLog.endMs + InstancePublisher::liveAgeMs + clockSlackMs;
            check (waitForPublishAfter (folder, leaverFile, hiddenFrom), "the survivor scans after the file is 3 s old");
            check (leaverFile.existsAsFile(), "a file older than 3 s is kept");

            // Let the survivor find the file as it will look 30 s after the crash.
            leaverFile.setLastModificationTime (juce::Time (juce::Time::currentTimeMillis() - InstancePublisher::staleAgeMs - 1000));
            check (waitFor ([&] { return ! leaverFile.exists(); }), "the survivor deletes a file older than 30 s");
        }

        stopFile.create();
        const auto stayerLog = finish (stayer, "stayer");
        stopFile.deleteFile();
        check (! folder.getChildFile (stayerLog.uuid + ".json").exists(), "the survivor deletes its own file when it ends");

        checkSightings (leaverLog, stayerLog, stayerGain, "the leaver sees the survivor's bands");
        checkSightings (stayerLog, leaverLog, leaverGain, "the survivor sees the leaver's bands");

        if (leaverEndsCleanly)
        {
            checkScans (stayerLog, leaverLog.uuid, leaverLog.endMs, std::numeric_limits<juce::int64>::max(), false,
                        "the survivor misses a cleanly ended peer in every scan after it ended");
        }
        else
        {
            // Shown until its last write is nearly 3 s old, hidden once it is older.
            checkScans (stayerLog, leaverLog.uuid, leaverLog.startMs,
                        leaverLog.lastPublishMs() + InstancePublisher::liveAgeMs - clockSlackMs, true,
                        "an abandoned instance stays visible until its file is nearly 3 s old");
            checkScans (stayerLog, leaverLog.uuid, leaverLog.endMs + InstancePublisher::liveAgeMs + clockSlackMs,
                        std::numeric_limits<juce::int64>::max(), false,
                        "an abandoned instance is hidden once its file is 3 s old");
        }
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

    if (argc == 6 && juce::String (argv[1]) == "--peer")
    {
        InstancePeerOptions options;
        options.gainDb = juce::String (argv[2]).getFloatValue();
        options.lifetimeMs = juce::String (argv[3]).getIntValue();
        options.endCleanly = juce::String (argv[4]) == "clean";
        if (juce::File::isAbsolutePath (argv[5]))
            options.stopFile = juce::File (argv[5]);
        return runInstancePeer (options);
    }

    return runChecks();
}
