#pragma once

#include "InstanceSnapshot.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

class BrelkEQAudioProcessor;

// Shares this instance's band settings with the other running instances through one
// small JSON file per instance in a folder common to all of the user's instances, and
// collects the others' files. publish, scanOthers and getOthers run on the message thread.
class InstancePublisher
{
public:
    // Wall-clock milliseconds since 1970.
    using Clock = std::function<juce::int64()>;

    static constexpr juce::int64 minIntervalMs = 130;
    static constexpr juce::int64 liveAgeMs = 3000;
    static constexpr juce::int64 staleAgeMs = 30000;

    // Shares through getInstancesFolder() with the system clock.
    explicit InstancePublisher (BrelkEQAudioProcessor& owner);

    // An empty folder switches sharing off. An empty clock means the system clock, an
    // empty id a fresh one.
    InstancePublisher (BrelkEQAudioProcessor& owner, const juce::File& instancesFolder,
                       Clock clock, const juce::String& instanceId = {});

    ~InstancePublisher();

    // The application-data folder, then "Brelk Audio", "Brelk EQ", "instances";
    // an empty File when the application-data folder cannot be found.
    static juce::File getInstancesFolder();
    static juce::File getInstancesFolderWithin (const juce::File& applicationDataFolder);

    bool isSharing() const noexcept                  { return folder != juce::File(); }
    const juce::String& getUuid() const noexcept     { return uuid; }
    juce::File getOwnFile() const;

    // Rewrites the own file, at most once per minIntervalMs.
    void publish();
    // Rebuilds the list of live other instances, at most once per minIntervalMs.
    void scanOthers();
    std::vector<InstanceSnapshot> getOthers() const;

    // The band parameter's plain value (its default when the value is not finite);
    // 0 when there is no such parameter.
    float readBandParameter (int bandIndex, const char* suffix) const;

    // Deletes the own file and stops publishing. Called by the owner's destructor and by
    // this destructor; safe to call more than once.
    void shutdown();

private:
    // A clock that stepped back counts as time gone by: otherwise this instance would
    // stop writing and scanning until the clock caught up again.
    static bool isWithinInterval (juce::int64 now, juce::int64 last) noexcept
    {
        return now >= last && now - last < minIntervalMs;
    }

    InstanceSnapshot makeSnapshot (juce::int64 now) const;
    bool readSnapshotFile (const juce::File& file, InstanceSnapshot& snapshot) const;

    BrelkEQAudioProcessor& processor;
    juce::String uuid;
    juce::int64 lastPublishMs = 0;
    juce::int64 lastScanMs = 0;
    juce::CriticalSection lock;
    std::vector<InstanceSnapshot> others;

    juce::File folder;
    Clock clock;
    bool isShutDown = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InstancePublisher)
};
