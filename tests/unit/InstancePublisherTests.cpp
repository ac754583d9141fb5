/*
 * Tests the instance publisher, which writes this instance's snapshot as one-line JSON to its own
 * file in a shared folder and scans the other instances' files there, and tests the snapshot's
 * JSON reader and writer. The fixture shares one processor across the suite and gives each test a
 * fresh, not yet created folder under the temp directory or BRELK_TEST_TMP. The publisher reads
 * its time from the fixture's `now`, which tests move by hand, while file modification times are
 * set relative to the real start time. Each test builds a publisher, writes or ages files, then
 * calls publish or scanOthers and checks the files and getOthers.
 */
#include <gtest/gtest.h>

#include "processor/BrelkEQAudioProcessor.h"
#include "state/FileStatus.h"
#include "state/InstancePublisher.h"

#include <cstdlib>
#include <memory>

#if JUCE_LINUX || JUCE_MAC
 #include <sys/stat.h>
#endif

namespace
{
    // A well-formed id that the tests use both as another instance's uuid and as its file name.
    const juce::String otherUuid = "0b1c2d3e-4f50-4617-8293-a4b5c6d7e8f9";

    // Builds a "bands" array of count objects, each on, type 2, dynamic, gain -3.5 and Q 2, with
    // frequency 100 plus its index, so the fourth is at 103 Hz; a count of 0 gives "[]".
    juce::String makeBandsJson (int count)
    {
        juce::StringArray bands;
        for (int i = 0; i < count; ++i)
            bands.add (R"({"on": true, "t": 2, "f": )" + juce::String (100 + i)
                       + R"(, "g": -3.5, "q": 2.0, "dyn": true})");
        return "[" + bands.joinIntoString (", ") + "]";
    }

    // Writes another instance's file text through the real writer; only uuid, stamp and band 0's
    // gain vary, so the stamp a scan reports shows which write it saw.
    juce::String makeFileText (const juce::String& uuid, juce::int64 stamp, float band0Gain)
    {
        InstanceSnapshot s;
        s.uuid = uuid;
        s.name = "Other";
        s.stamp = stamp;
        s.bands[0].gainDb = band0Gain;
        return instanceSnapshotToJson (s);
    }

    // The parameter takes a 0..1 value, so the plain value is converted first; the ASSERT returns
    // from this helper only, and the calling test goes on.
    void setParameter (BrelkEQAudioProcessor& p, const juce::String& id, float plainValue)
    {
        auto* param = p.apvts.getParameter (id);
        ASSERT_NE (param, nullptr) << id;
        param->setValueNotifyingHost (param->convertTo0to1 (plainValue));
    }
}

class InstancePublisherTest : public ::testing::Test
{
protected:
    // One processor serves every test, so a test that changes parameters must set them back to
    // their defaults before it ends.
    static void SetUpTestSuite()    { processor = std::make_unique<BrelkEQAudioProcessor>(); }
    static void TearDownTestSuite() { processor.reset(); }

    // getNonexistentChildFile gives each test a new path that does not exist yet, so the
    // publisher's constructor has to create the folder and its parent.
    void SetUp() override
    {
        auto base = juce::File::getSpecialLocation (juce::File::tempDirectory);
        if (auto* env = std::getenv ("BRELK_TEST_TMP"))
            base = juce::File (juce::String::fromUTF8 (env));

        root = base.getNonexistentChildFile ("instance-publisher", "");
        folder = root.getChildFile ("instances");
        // realStart is the real clock and the base for file modification times; now is the
        // publisher's clock and starts equal to it.
        realStart = juce::Time::currentTimeMillis();
        now = realStart;
    }

    // Deletes whatever the publisher and the test left, folder included.
    void TearDown() override { root.deleteRecursively(); }

    std::unique_ptr<InstancePublisher> makePublisher (const juce::String& id = {})
    {
        // The clock captures this, so every later change to now is seen on the publisher's next
        // call; an empty id leaves the choice of id to the publisher.
        return std::make_unique<InstancePublisher> (*processor, folder, [this] { return now; }, id);
    }

    // Writes with "\n" line endings and backdates the modification time by ageMs from realStart; a
    // negative age puts the file in the future.
    juce::File writeOtherFile (const juce::String& fileName, const juce::String& text, juce::int64 ageMs = 0)
    {
        auto file = folder.getChildFile (fileName);
        EXPECT_TRUE (file.replaceWithText (text, false, false, "\n"));
        EXPECT_TRUE (file.setLastModificationTime (juce::Time (realStart - ageMs)));
        return file;
    }

    // A file that fails to parse fails the test without stopping it and yields a default snapshot.
    static InstanceSnapshot parseFile (const juce::File& file)
    {
        InstanceSnapshot s;
        EXPECT_TRUE (instanceSnapshotFromJson (file.loadFileAsString(), s)) << file.getFullPathName();
        return s;
    }

    static inline std::unique_ptr<BrelkEQAudioProcessor> processor;
    juce::File root, folder;
    juce::int64 realStart = 0, now = 0;
};

// At 129 ms the second publish and scan do nothing, so the own file keeps stamp realStart and the
// other still shows stamp 1; at 130 ms both run.
TEST_F (InstancePublisherTest, PublishAndScanAreThrottledTo130Milliseconds)
{
    for (const juce::int64 gap : { 129, 130 })
    {
        SCOPED_TRACE (gap);
        // Each gap starts with an empty folder, and the previous iteration's publisher is gone by
        // the end of its scope.
        folder.deleteRecursively();
        auto publisher = makePublisher();
        auto other = writeOtherFile (otherUuid + ".json", makeFileText (otherUuid, 1, 1.0f));

        // Reset because the previous iteration moved now forward.
        now = realStart;
        publisher->publish();
        publisher->scanOthers();
        EXPECT_EQ (parseFile (publisher->getOwnFile()).stamp, now);
        ASSERT_EQ (publisher->getOthers().size(), 1u);

        writeOtherFile (otherUuid + ".json", makeFileText (otherUuid, 2, 2.0f));
        now = realStart + gap;
        publisher->publish();
        publisher->scanOthers();

        // Only a gap of at least 130 ms lets the second pass publish and rescan.
        const bool expectSecond = gap >= 130;
        EXPECT_EQ (parseFile (publisher->getOwnFile()).stamp, expectSecond ? realStart + gap : realStart);
        ASSERT_EQ (publisher->getOthers().size(), 1u);
        EXPECT_EQ (publisher->getOthers()[0].stamp, expectSecond ? 2 : 1);
    }
}

// Moving the clock back by 60 s lets the next publish and scan run at once, and the interval is
// then counted from the new time.
TEST_F (InstancePublisherTest, ClockSteppingBackCountsAsElapsedTime)
{
    auto publisher = makePublisher();
    writeOtherFile (otherUuid + ".json", makeFileText (otherUuid, 1, 1.0f));
    publisher->publish();
    publisher->scanOthers();
    ASSERT_EQ (publisher->getOthers().size(), 1u);

    writeOtherFile (otherUuid + ".json", makeFileText (otherUuid, 2, 2.0f));
    now = realStart - 60000;
    publisher->publish();
    publisher->scanOthers();
    EXPECT_EQ (parseFile (publisher->getOwnFile()).stamp, now);
    ASSERT_EQ (publisher->getOthers().size(), 1u);
    EXPECT_EQ (publisher->getOthers()[0].stamp, 2);

    // From the new time on the usual spacing holds.
    writeOtherFile (otherUuid + ".json", makeFileText (otherUuid, 3, 3.0f));
    // One millisecond short of the interval: the stamp stays at the stepped-back time and the
    // other still shows stamp 2.
    now += InstancePublisher::minIntervalMs - 1;
    publisher->publish();
    publisher->scanOthers();
    EXPECT_EQ (parseFile (publisher->getOwnFile()).stamp, realStart - 60000);
    EXPECT_EQ (publisher->getOthers()[0].stamp, 2);
}

// Expected results: finite values outside the range are clamped, with frequency to 20 Hz, gain to
// plus or minus 30 dB and Q to 0.1..30. A band with any non-finite value stays off at 1000 Hz, 0
// dB and Q 0.7; 1e400 overflows a double, and "nan" and "-inf" are given as strings.
TEST_F (InstancePublisherTest, OtherInstancesBandValuesAreClampedOrSkipped)
{
    // Band 0 sane; 1 and 2 out of range either way; 3 to 5 not finite (skipped).
    auto publisher = makePublisher();
    writeOtherFile (otherUuid + ".json",
                    "{\"uuid\": \"" + otherUuid + "\", \"bands\": ["
                    R"({"on": true, "f": 440, "g": -3, "q": 2},)"
                    R"({"on": true, "f": 0, "g": 1e30, "q": 1e-30},)"
                    R"({"on": true, "f": -5, "g": -99, "q": 1e9},)"
                    R"({"on": true, "f": 1e400, "g": 0, "q": 1},)"
                    R"({"on": true, "f": 1000, "g": "nan", "q": 1},)"
                    R"({"on": true, "f": 1000, "g": 0, "q": "-inf"}]})");
    publisher->scanOthers();
    ASSERT_EQ (publisher->getOthers().size(), 1u);
    const auto& bands = publisher->getOthers()[0].bands;

    struct Expected { bool enabled; float frequency, gainDb, q; };
    const Expected expected[] = {
        { true, 440.0f, -3.0f, 2.0f },
        { true, 20.0f, 30.0f, 0.1f },
        { true, 20.0f, -30.0f, 30.0f },
        { false, 1000.0f, 0.0f, 0.7f },
        { false, 1000.0f, 0.0f, 0.7f },
        { false, 1000.0f, 0.0f, 0.7f },
    };

    for (size_t i = 0; i < std::size (expected); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (bands[i].enabled, expected[i].enabled);
        EXPECT_EQ (bands[i].frequency, expected[i].frequency);
        EXPECT_EQ (bands[i].gainDb, expected[i].gainDb);
        EXPECT_EQ (bands[i].q, expected[i].q);
    }
}

// Age limits: a file is shown somewhere between 1000 and 3500 ms of age and deleted somewhere
// between 28000 and 31000 ms, and a future time counts as young.
TEST_F (InstancePublisherTest, ScanKeepsReadsOrDeletesByAge)
{
    struct Case { juce::int64 ageMs; bool shown; bool kept; };
    const Case cases[] = {
        { 1000, true, true },
        { 3500, false, true },
        { 28000, false, true }, // JUCE sets modification times in whole seconds
        { 31000, false, false },
        { -60000, true, true }, // modified in the future
    };

    auto publisher = makePublisher();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.ageMs);
        auto file = writeOtherFile (otherUuid + ".json", makeFileText (otherUuid, 5, 0.0f), c.ageMs);
        // Each scan is moved a full interval on so the throttle never skips it; the same file is
        // rewritten with a new age each time.
        now += InstancePublisher::minIntervalMs;
        publisher->scanOthers();
        EXPECT_EQ (publisher->getOthers().size(), c.shown ? 1u : 0u);
        EXPECT_EQ (file.existsAsFile(), c.kept);
    }
}

// The own file is skipped at every age, up to an hour: it is neither listed among the others nor
// deleted.
TEST_F (InstancePublisherTest, OwnFileIsNeverReadOrDeleted)
{
    auto publisher = makePublisher();
    publisher->publish();
    auto own = publisher->getOwnFile();
    ASSERT_TRUE (own.existsAsFile());

    for (const juce::int64 ageMs : { 0, 3500, 31000, 3600000 })
    {
        SCOPED_TRACE (ageMs);
        ASSERT_TRUE (own.setLastModificationTime (juce::Time (realStart - ageMs)));
        now += InstancePublisher::minIntervalMs;
        publisher->scanOthers();
        EXPECT_TRUE (publisher->getOthers().empty());
        EXPECT_TRUE (own.existsAsFile());
    }
}

TEST_F (InstancePublisherTest, ScanSkipsUnusableFilesButShowsGoodOnes)
{
    auto publisher = makePublisher();
    const auto good = makeFileText (otherUuid, 7, 4.0f);
    // The padding makes good.json exactly maxInstanceFileBytes long; the text is ASCII, so its
    // length in characters equals its size in bytes.
    const auto padding = juce::String::repeatedString (" ", maxInstanceFileBytes - good.length());

    writeOtherFile ("a.json", "{\"uuid\": \"x\", \"bands\": [");            // invalid JSON
    writeOtherFile ("b.json", R"({"uuid": "y", "bands": {"0": {}}})");     // "bands" not an array
    writeOtherFile ("c.json", good + padding + " ");                       // 16 KiB + 1 byte
    writeOtherFile ("d.txt", good);                                        // not a .json file
    writeOtherFile ("good.json", good + padding);                          // exactly 16 KiB

    publisher->scanOthers();
    const auto others = publisher->getOthers();
    ASSERT_EQ (others.size(), 1u);
    EXPECT_EQ (others[0].uuid, otherUuid);
    EXPECT_FLOAT_EQ (others[0].bands[0].gainDb, 4.0f);
    // A file that is unreadable but young is left in place; only age leads to deletion.
    EXPECT_TRUE (folder.getChildFile ("a.json").existsAsFile()); // young files are kept
}

// Hidden files, whose names start with a dot, are never listed, but a stale one is still deleted.
// Of two visible files with one uuid the higher stamp is kept (21 over 20), and a file carrying
// the publisher's own uuid is ignored.
TEST_F (InstancePublisherTest, HiddenFilesAreNotReadAndEachInstanceAppearsOnce)
{
    auto publisher = makePublisher();
    const auto thirdUuid = juce::String ("c0ffee00-0000-4000-8000-000000000003");

    // A replacement in progress: JUCE's hidden temporary file beside the target.
    writeOtherFile (otherUuid + ".json", makeFileText (otherUuid, 10, 1.0f));
    writeOtherFile ("." + otherUuid + "_temp1a2b3c4d.json", makeFileText (otherUuid, 11, 2.0f));
    // A hidden file alone is not an instance either.
    writeOtherFile (".lonely.json", makeFileText (thirdUuid, 12, 3.0f));
    // Two visible files naming one instance: the newer wins.
    writeOtherFile ("copy-1.json", makeFileText (thirdUuid, 20, 5.0f));
    writeOtherFile ("copy-2.json", makeFileText (thirdUuid, 21, 6.0f));
    // A file claiming to be us is not another instance.
    writeOtherFile ("impostor.json", makeFileText (publisher->getUuid(), 30, 7.0f));
    // Leftovers of an interrupted write go once they are stale.
    auto stale = writeOtherFile (".stale_temp0.json", makeFileText (thirdUuid, 1, 0.0f), 31000);

    publisher->scanOthers();
    auto others = publisher->getOthers();
    ASSERT_EQ (others.size(), 2u);
    // The order of getOthers is not checked, so the two results are sorted by uuid first.
    std::sort (others.begin(), others.end(), [] (auto& a, auto& b) { return a.uuid < b.uuid; });
    EXPECT_EQ (others[0].uuid, otherUuid);
    EXPECT_EQ (others[0].stamp, 10);
    EXPECT_EQ (others[1].uuid, thirdUuid);
    EXPECT_EQ (others[1].stamp, 21);
    EXPECT_FALSE (stale.exists());
}

#if JUCE_LINUX || JUCE_MAC
TEST_F (InstancePublisherTest, ScanDoesNotOpenPipes)
{
    auto publisher = makePublisher();
    auto pipe = folder.getChildFile ("pipe.json");
    // A FIFO created with mode 0600; the test stops if it cannot be made.
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    publisher->scanOthers(); // would block forever if it opened the pipe
    EXPECT_TRUE (publisher->getOthers().empty());
}
#endif

// Turns every band off, sets band 5 and bypass, then checks the exact start of the text: keys in
// the order uuid, name, stamp, byp, bands, all on one line. The name is a fixed prefix plus the
// id's first four characters in upper case.
TEST_F (InstancePublisherTest, PublishWritesEveryBandAndTheNameFromTheId)
{
    const juce::String id = "3f2a9b1c-0d4e-4f56-8a7b-9c0d1e2f3a4b";
    auto publisher = makePublisher (id);
    EXPECT_EQ (publisher->getOwnFile(), folder.getChildFile (id + ".json"));

    for (int band = 0; band < numBands; ++band)
        setParameter (*processor, bandParamID (band, "on"), 0.0f);
    setParameter (*processor, bandParamID (5, "type"), 6.0f);
    setParameter (*processor, bandParamID (5, "freq"), 2500.0f);
    setParameter (*processor, bandParamID (5, "gain"), -7.25f);
    setParameter (*processor, bandParamID (5, "q"), 3.0f);
    setParameter (*processor, bandParamID (5, "dyn"), 1.0f);
    setParameter (*processor, "bypass", 1.0f);

    publisher->publish();
    const auto text = publisher->getOwnFile().loadFileAsString();
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
    // The stamp written is the clock value at the time of publish.
    EXPECT_TRUE (text.startsWith ("{\"uuid\": \"" + id + "\", \"name\": \"Brelk EQ 3F2A\", \"stamp\": "
                                  + juce::String (now) + ", \"byp\": true, \"bands\": [{\"on\": false, \"t\": "));

    auto parsed = juce::JSON::parse (text);
    ASSERT_EQ (parsed["bands"].size(), numBands);
    for (int band = 0; band < numBands; ++band)
        EXPECT_FALSE ((bool) parsed["bands"][band]["on"]) << band;

    const auto s = parseFile (publisher->getOwnFile());
    EXPECT_EQ (s.name, "Brelk EQ 3F2A");
    EXPECT_TRUE (s.bypassed);
    EXPECT_EQ (s.bands[5].type, 6);
    EXPECT_NEAR (s.bands[5].frequency, 2500.0f, 0.01f);
    EXPECT_FLOAT_EQ (s.bands[5].gainDb, -7.25f);
    EXPECT_NEAR (s.bands[5].q, 3.0f, 1.0e-4f);
    EXPECT_TRUE (s.bands[5].dynamic);
    EXPECT_EQ (s.bands[0].type, 3);  // defaults: low cut at 30 Hz
    EXPECT_NEAR (s.bands[0].frequency, 30.0f, 1.0e-3f);
    EXPECT_EQ (s.bands[23].type, 4);

    // Puts every parameter back to its default, since the processor is shared by the suite.
    for (auto* p : processor->getParameters())
        p->setValueNotifyingHost (p->getDefaultValue());
}

// Values come back plain, not 0..1 (band 23 defaults to 16000 Hz); band 24, past the last band,
// and an unknown name both give 0.
TEST_F (InstancePublisherTest, ReadBandParameterGivesPlainValuesAndZeroForUnknownIds)
{
    auto publisher = makePublisher();
    EXPECT_NEAR (publisher->readBandParameter (23, "freq"), 16000.0f, 0.01f);
    EXPECT_FLOAT_EQ (publisher->readBandParameter (0, "type"), 3.0f);
    EXPECT_EQ (publisher->readBandParameter (24, "freq"), 0.0f);
    EXPECT_EQ (publisher->readBandParameter (0, "nope"), 0.0f);
}

TEST_F (InstancePublisherTest, DestructionRemovesTheOwnFileButNotAFolder)
{
    auto publisher = makePublisher();
    publisher->publish();
    auto own = publisher->getOwnFile();
    ASSERT_TRUE (own.existsAsFile());
    publisher.reset();
    EXPECT_FALSE (own.exists());
    EXPECT_TRUE (folder.isDirectory());

    const juce::String id = "11111111-2222-4333-8444-555555555555";
    // A directory with the own file's name: publishing and destroying the publisher leave it in
    // place.
    ASSERT_TRUE (folder.getChildFile (id + ".json").createDirectory());
    publisher = makePublisher (id);
    publisher->publish();
    publisher.reset();
    EXPECT_TRUE (folder.getChildFile (id + ".json").isDirectory());
}

// After shutdown even a publish a full second later, well past the interval, writes nothing.
TEST_F (InstancePublisherTest, ShutdownDeletesTheFileAndStopsPublishing)
{
    auto publisher = makePublisher();
    publisher->publish();
    publisher->shutdown();
    EXPECT_FALSE (publisher->getOwnFile().exists());
    now += 1000;
    publisher->publish();
    EXPECT_FALSE (publisher->getOwnFile().exists());
}

TEST_F (InstancePublisherTest, ConstructionCreatesTheFolderWithItsParents)
{
    ASSERT_FALSE (root.exists());
    auto publisher = makePublisher();
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_FALSE (publisher->getOwnFile().exists()); // written by the first publish only
    const auto id = publisher->getUuid();
    // The id is 36 characters: lower-case hex digits, with dashes at 8, 13, 18 and 23.
    ASSERT_EQ (id.length(), 36);
    for (int i = 0; i < id.length(); ++i)
    {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        EXPECT_TRUE (dash ? id[i] == '-' : juce::String ("0123456789abcdef").containsChar (id[i])) << id;
    }
}

// An empty or root base gives an empty folder, which turns sharing off; otherwise the folder is
// three levels below the base.
TEST_F (InstancePublisherTest, SharingIsOffWithoutAnApplicationDataFolder)
{
    EXPECT_EQ (InstancePublisher::getInstancesFolderWithin (juce::File()), juce::File());
    EXPECT_EQ (InstancePublisher::getInstancesFolderWithin (juce::File ("/")), juce::File());
    EXPECT_EQ (InstancePublisher::getInstancesFolderWithin (root),
               root.getChildFile ("Brelk Audio").getChildFile ("Brelk EQ").getChildFile ("instances"));

    // With an empty folder, publish and scan do nothing and create no folders in the working
    // directory or at the root.
    InstancePublisher publisher (*processor, juce::File(), [this] { return now; });
    EXPECT_FALSE (publisher.isSharing());
    EXPECT_EQ (publisher.getOwnFile(), juce::File());
    publisher.publish();
    publisher.scanOthers();
    EXPECT_TRUE (publisher.getOthers().empty());
    for (const auto& place : { juce::File::getCurrentWorkingDirectory(), juce::File ("/") })
        EXPECT_FALSE (place.getChildFile ("Brelk Audio").exists()) << place.getFullPathName();
}

#if JUCE_LINUX
// On Linux the folder follows HOME, and an empty HOME turns sharing off. HOME is restored before
// any check, so the tests that follow see the original value.
TEST_F (InstancePublisherTest, InstancesFolderFollowsTheHomeFolder)
{
    const auto* oldHome = std::getenv ("HOME");
    const juce::String savedHome = oldHome != nullptr ? juce::String::fromUTF8 (oldHome) : juce::String();

    ::setenv ("HOME", root.getFullPathName().toRawUTF8(), 1);
    const auto withHome = InstancePublisher::getInstancesFolder();
    ::setenv ("HOME", "", 1);
    const auto withoutHome = InstancePublisher::getInstancesFolder();

    // HOME is set back to its old value, or unset if it was not set before.
    if (oldHome != nullptr)
        ::setenv ("HOME", savedHome.toRawUTF8(), 1);
    else
        ::unsetenv ("HOME");

    EXPECT_TRUE (withHome.isAChildOf (root)) << withHome.getFullPathName();
    EXPECT_TRUE (withHome.getFullPathName().endsWith ("/Brelk Audio/Brelk EQ/instances"));
    EXPECT_EQ (withoutHome, juce::File());
}
#endif

//==============================================================================
TEST (InstanceSnapshotJson, RoundTripsEveryField)
{
    InstanceSnapshot s;
    s.uuid = otherUuid;
    s.name = "Brelk EQ 0B1C";
    // The stamp is larger than 32 bits, so it checks that the full 64-bit value survives.
    s.stamp = 1712345678901;
    s.bypassed = true;
    // Every field differs from band to band; band 3, for example, is off, type 3, 80 Hz, -27 dB, Q
    // 2.221 and dynamic.
    for (int i = 0; i < InstanceSnapshot::numBands; ++i)
        s.bands[(size_t) i] = { i % 2 == 0, i % 8, 20.0f * (float) (i + 1), -30.0f + (float) i, 0.1f + 0.707f * (float) i, i % 3 == 0 };

    const auto text = instanceSnapshotToJson (s);
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));

    InstanceSnapshot back;
    ASSERT_TRUE (instanceSnapshotFromJson (text, back));
    EXPECT_EQ (back.uuid, s.uuid);
    EXPECT_EQ (back.name, s.name);
    EXPECT_EQ (back.stamp, s.stamp);
    EXPECT_EQ (back.bypassed, s.bypassed);
    for (size_t i = 0; i < s.bands.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (back.bands[i].enabled, s.bands[i].enabled);
        EXPECT_EQ (back.bands[i].type, s.bands[i].type);
        EXPECT_EQ (back.bands[i].frequency, s.bands[i].frequency); // float -> double -> float is exact
        EXPECT_EQ (back.bands[i].gainDb, s.bands[i].gainDb);
        EXPECT_EQ (back.bands[i].q, s.bands[i].q);
        EXPECT_EQ (back.bands[i].dynamic, s.bands[i].dynamic);
    }
}

TEST (InstanceSnapshotJson, BandCountsAndMissingKeys)
{
    struct Case { int elements; int filled; };
    // Thirty elements fill only the 24 bands and the rest are ignored; fewer elements leave the
    // remaining bands at their defaults.
    for (const auto c : { Case { 30, 24 }, Case { 24, 24 }, Case { 2, 2 }, Case { 0, 0 } })
    {
        SCOPED_TRACE (c.elements);
        InstanceSnapshot s;
        ASSERT_TRUE (instanceSnapshotFromJson (R"({"uuid": "u", "bands": )" + makeBandsJson (c.elements) + "}", s));
        for (int i = 0; i < InstanceSnapshot::numBands; ++i)
        {
            const auto& b = s.bands[(size_t) i];
            const InstanceBand defaults;
            const bool filled = i < c.filled;
            EXPECT_EQ (b.enabled, filled);
            EXPECT_EQ (b.type, filled ? 2 : defaults.type);
            EXPECT_EQ (b.frequency, filled ? (float) (100 + i) : defaults.frequency);
            EXPECT_EQ (b.gainDb, filled ? -3.5f : defaults.gainDb);
            EXPECT_EQ (b.q, filled ? 2.0f : defaults.q);
            EXPECT_EQ (b.dynamic, filled);
        }
    }

    // Absent keys give empty text, 0 (within the range) and false; non-object elements are skipped.
    InstanceSnapshot s;
    // The 5 is skipped but still takes index 1, so band 1 keeps its default 1000 Hz and {"on":
    // true} lands on band 2: bands follow array positions. The empty object's frequency and Q of 0
    // are clamped to 20 Hz and 0.1.
    ASSERT_TRUE (instanceSnapshotFromJson (R"({"bands": [{}, 5, {"on": true}]})", s));
    EXPECT_TRUE (s.uuid.isEmpty() && s.name.isEmpty());
    EXPECT_EQ (s.stamp, 0);
    EXPECT_FALSE (s.bypassed);
    EXPECT_EQ (s.bands[0].frequency, 20.0f) << "0, clamped to the range";
    EXPECT_EQ (s.bands[0].q, 0.1f);
    EXPECT_EQ (s.bands[1].frequency, 1000.0f);
    EXPECT_TRUE (s.bands[2].enabled);
}

TEST (InstanceSnapshotJson, RefusesUnusableTexts)
{
    // Refused cases: empty or non-JSON text, a top-level array, a missing or non-array "bands",
    // truncated input, numbers that overflow while parsing, 100000 levels of nesting, and text
    // longer than maxInstanceFileBytes.
    const juce::String refused[] = {
        "",
        "not json",
        "{\"bands\": [",
        "[]",
        "[{\"bands\": []}]",
        "{}",
        R"({"bands": 3})",
        R"({"bands": {"0": {}}})",
        R"({"bands": [-)",                                       // JUCE would read past the end
        R"({"bands": [], "stamp": 99999999999999999999})",      // int64 overflow in JUCE's parser
        R"({"bands": [{"f": 1e99999999999}]})",                // int overflow in JUCE's exponent
        juce::String::repeatedString ("[", 100000) + juce::String::repeatedString ("]", 100000),
        R"({"bands": [], "x": ")" + juce::String::repeatedString ("a", maxInstanceFileBytes) + "\"}",
    };

    for (const auto& text : refused)
    {
        SCOPED_TRACE (text.substring (0, 60));
        InstanceSnapshot s;
        EXPECT_FALSE (instanceSnapshotFromJson (text, s));
    }

    // The fields before "bands" are kept even when "bands" is unusable.
    InstanceSnapshot s;
    EXPECT_FALSE (instanceSnapshotFromJson (R"({"uuid": "abc", "stamp": 12, "bands": null})", s));
    EXPECT_EQ (s.uuid, "abc");
    EXPECT_EQ (s.stamp, 12);
}

TEST (InstanceSnapshotJson, NumbersThatDoNotFitCountAsAbsentOrAreClamped)
{
    InstanceSnapshot s;
    // The stamp 1e30 does not fit and reads as 0. Types outside 0..7 become 0 and 7.9 truncates to
    // 7; a boolean frequency counts as absent, so 0 is clamped to 20 Hz. -1e39 is finite as a
    // double, so it is clamped to -30 dB rather than dropped, and Q 1e-300 is clamped to 0.1. The
    // number 1 and the text "true" both read as true.
    ASSERT_TRUE (instanceSnapshotFromJson (
        R"({"stamp": 1e30, "bands": [)"
        R"({"on": 1, "t": 1e20, "f": 1e400, "g": -1, "q": 2},)"
        R"({"t": 99, "f": 1.5e3, "g": -12, "q": 0.5},)"
        R"({"t": -1, "f": true, "g": -1e39, "q": 1e-300},)"
        R"({"t": 7.9, "on": 1, "dyn": "true", "q": "2"}]})", s));

    const InstanceBand defaults;
    EXPECT_EQ (s.stamp, 0);
    EXPECT_FALSE (s.bands[0].enabled) << "a band with an infinite value is left out";
    EXPECT_EQ (s.bands[0].frequency, defaults.frequency);
    EXPECT_EQ (s.bands[0].gainDb, defaults.gainDb);
    EXPECT_EQ (s.bands[1].type, 0);
    EXPECT_EQ (s.bands[1].frequency, 1500.0f);
    EXPECT_EQ (s.bands[1].gainDb, -12.0f);
    EXPECT_EQ (s.bands[1].q, 0.5f);
    EXPECT_EQ (s.bands[2].type, 0);
    EXPECT_EQ (s.bands[2].frequency, 20.0f);
    EXPECT_EQ (s.bands[2].gainDb, -30.0f);
    EXPECT_EQ (s.bands[2].q, 0.1f);
    EXPECT_EQ (s.bands[3].type, 7);
    EXPECT_EQ (s.bands[3].q, 2.0f); // text reads as its number
    EXPECT_TRUE (s.bands[3].enabled);
    EXPECT_TRUE (s.bands[3].dynamic);
}
