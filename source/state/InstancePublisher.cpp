/*
 * Publishes this instance's bypass and band settings as a JSON file named after its uuid in a
 * shared folder, and rebuilds a list of the other instances from their files. The injected clock
 * throttles publish and scanOthers separately and sorts files into live, old and stale. scanOthers
 * builds its list unlocked and swaps it into others under the lock that getOthers copies from.
 * After shutdown deletes the own file, publish and scanOthers do nothing.
 */
#include "InstancePublisher.h"

#include "FileStatus.h"
#include "processor/BrelkEQAudioProcessor.h"

#include <algorithm>

// Each of the processor's bands has a slot in the snapshot, so makeSnapshot's loop reads them all.
static_assert (InstanceSnapshot::numBands == numBands, "an instance file holds every band");

namespace
{
    juce::int64 systemClock() { return juce::Time::currentTimeMillis(); }

    juce::String makeInstanceName (const juce::String& uuid)
    {
        // The first four characters of the uuid, upper-cased: an id starting "3fa85f64" gives
        // "Brelk EQ 3FA8".
        return "Brelk EQ " + uuid.substring (0, 4).toUpperCase();
    }

    // JUCE writes a replacement through a hidden temporary file beside the target.
    bool isHiddenName (const juce::String& fileName)
    {
        return fileName.startsWithChar ('.');
    }
}

InstancePublisher::InstancePublisher (BrelkEQAudioProcessor& owner)
    : InstancePublisher (owner, getInstancesFolder(), {})
{
}

InstancePublisher::InstancePublisher (BrelkEQAudioProcessor& owner, const juce::File& instancesFolder,
                                      Clock clockToUse, const juce::String& instanceId)
    : processor (owner),
      uuid (instanceId.isNotEmpty() ? instanceId : juce::Uuid().toDashedString()),
      folder (instancesFolder),
      clock (clockToUse ? std::move (clockToUse) : Clock (systemClock))
{
    if (isSharing())
        folder.createDirectory();
}

InstancePublisher::~InstancePublisher()
{
    shutdown();
}

juce::File InstancePublisher::getInstancesFolder()
{
    // Without a home folder JUCE would place the application-data folder at the root
    // of the file system, where it is shared with every other user.
    if (juce::File::getSpecialLocation (juce::File::userHomeDirectory) == juce::File())
        return {};

    return getInstancesFolderWithin (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory));
}

juce::File InstancePublisher::getInstancesFolderWithin (const juce::File& applicationDataFolder)
{
    // An empty or root folder switches sharing off rather than writing at the file system root.
    if (applicationDataFolder == juce::File() || applicationDataFolder.isRoot())
        return {};

    return applicationDataFolder.getChildFile ("Brelk Audio")
                                .getChildFile ("Brelk EQ")
                                .getChildFile ("instances");
}

juce::File InstancePublisher::getOwnFile() const
{
    return isSharing() ? folder.getChildFile (uuid + ".json") : juce::File();
}

float InstancePublisher::readBandParameter (int bandIndex, const char* suffix) const
{
    const auto id = bandParamID (bandIndex, suffix);
    // An unknown id gives no raw value and so 0; the parameter is looked up only once its value is
    // known to exist.
    if (auto* value = processor.apvts.getRawParameterValue (id))
    {
        auto* parameter = processor.apvts.getParameter (id);
        return finiteOr (value->load(), parameter->convertFrom0to1 (parameter->getDefaultValue()));
    }

    return 0.0f;
}

InstanceSnapshot InstancePublisher::makeSnapshot (juce::int64 now) const
{
    InstanceSnapshot snapshot;
    snapshot.uuid = uuid;
    snapshot.name = makeInstanceName (uuid);
    snapshot.stamp = now;

    if (auto* bypass = processor.apvts.getRawParameterValue ("bypass"))
        snapshot.bypassed = bypass->load() > 0.5f;

    for (int i = 0; i < InstanceSnapshot::numBands; ++i)
    {
        auto& band = snapshot.bands[(size_t) i];
        band.enabled = readBandParameter (i, "on") > 0.5f;
        // The stored type is truncated toward zero, then clamped to a valid index of
        // bandTypeNames.
        band.type = juce::jlimit (0, bandTypeNames.size() - 1, (int) readBandParameter (i, "type"));
        band.frequency = readBandParameter (i, "freq");
        band.gainDb = readBandParameter (i, "gain");
        band.q = readBandParameter (i, "q");
        band.dynamic = readBandParameter (i, "dyn") > 0.5f;
    }

    return snapshot;
}

void InstancePublisher::publish()
{
    if (! isSharing() || isShutDown)
        return;

    const auto now = clock();
    // With lastPublishMs at 1000, a clock of 1100 skips the write and 1130 performs it; a clock
    // reading 900 counts as elapsed.
    if (isWithinInterval (now, lastPublishMs))
        return;

    lastPublishMs = now;

    // Someone may have removed the folder since we started.
    if (! folder.isDirectory())
        folder.createDirectory();

    // JUCE's replacement would remove an empty folder standing in the way.
    const auto ownFile = getOwnFile();
    if (ownFile.isDirectory())
        return;

    // Plain text without a byte-order header, with newline line endings; a failed write is not
    // reported.
    ownFile.replaceWithText (instanceSnapshotToJson (makeSnapshot (now)), false, false, "\n");
}

bool InstancePublisher::readSnapshotFile (const juce::File& file, InstanceSnapshot& snapshot) const
{
    // Read at most one byte beyond the limit, so that a file that grows after its size
    // was checked is still refused without reading it all.
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return false;

    juce::HeapBlock<char> buffer ((size_t) maxInstanceFileBytes + 1);
    const auto numRead = in.read (buffer.get(), maxInstanceFileBytes + 1);
    // Reading limit plus one bytes means the file is too large; zero bytes or a read error are
    // refused too.
    if (numRead <= 0 || numRead > maxInstanceFileBytes)
        return false;

    return instanceSnapshotFromJson (juce::String::createStringFromData (buffer.get(), numRead), snapshot);
}

void InstancePublisher::scanOthers()
{
    if (! isSharing() || isShutDown)
        return;

    const auto now = clock();
    if (isWithinInterval (now, lastScanMs))
        return;

    lastScanMs = now;

    std::vector<InstanceSnapshot> found;
    found.reserve (8);

    // Files directly in the folder matching *.json; the own file, recognised by its uuid name, is
    // skipped unread.
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.json"))
    {
        if (file.getFileNameWithoutExtension() == uuid)
            continue;

        const auto status = readFileStatus (file);
        if (! status.exists)
            continue;

        // A modification time in the future gives a negative age, which passes both checks below
        // as live.
        const auto ageMs = now - status.modificationMs;

        // Files untouched for over 30 s are removed by whichever instance scans first; those
        // between 3 s and 30 s old are kept but not listed.
        if (ageMs > staleAgeMs)
        {
            file.deleteFile();
            continue;
        }

        if (ageMs > liveAgeMs
            || isHiddenName (file.getFileName())
            || ! status.isRegularFile
            || status.size > maxInstanceFileBytes)
            continue;

        InstanceSnapshot snapshot;
        // Content naming this instance is refused too, so a copy of the own file never shows as
        // another instance.
        if (! readSnapshotFile (file, snapshot) || snapshot.uuid == uuid)
            continue;

        // Two files naming one instance (a copy, or a replacement caught half-way): keep
        // the newer.
        auto sameInstance = std::find_if (found.begin(), found.end(), [&] (const InstanceSnapshot& s)
        {
            // Snapshots with an empty uuid never merge, so each is listed separately.
            return s.uuid.isNotEmpty() && s.uuid == snapshot.uuid;
        });

        if (sameInstance == found.end())
            found.push_back (std::move (snapshot));
        else if (snapshot.stamp > sameInstance->stamp)
            *sameInstance = std::move (snapshot);
    }

    // The directory work above runs unlocked; the lock covers only the swap.
    const juce::ScopedLock sl (lock);
    others.swap (found);
}

std::vector<InstanceSnapshot> InstancePublisher::getOthers() const
{
    const juce::ScopedLock sl (lock);
    return others;
}

void InstancePublisher::shutdown()
{
    // Once set, publish and scanOthers return early, so the deleted own file is not written again.
    if (isShutDown)
        return;

    isShutDown = true;

    const auto ownFile = getOwnFile();
    if (ownFile.existsAsFile())
        ownFile.deleteFile();
}
