/*
 * Tests the preset manager, the CRLF line-end helper and the SafeJson screening and number helpers
 * with GoogleTest. Each fixture test builds a fresh processor, a manager bound to its parameter
 * tree and a temporary folder. It then drives parameters in plain units, writes preset text or raw
 * bytes to files, saves or loads them, and compares single values or whole normalised snapshots.
 * The cases cover the saved JSON layout, round trips, the rules for absent, null, mistyped or
 * out-of-range keys, refusal of unreadable or oversized files with no side effects, reset
 * defaults, and saves that fail part-way without touching the target.
 */
#include <gtest/gtest.h>

#include "processor/BrelkEQAudioProcessor.h"
#include "state/PresetFileWriter.h"
#include "state/PresetManager.h"
#include "state/SafeJson.h"

#include <csignal>
#include <functional>
#include <sys/resource.h>

namespace
{
    // Forwards to bandParamID, so id (3, "chan") is the same ID string the processor uses for band
    // 3's routing.
    juce::String id (int band, const char* suffix) { return bandParamID (band, suffix); }

    // Gives each fixture its own directory under the system temp folder and removes it with all
    // contents on destruction, so files written by one test are never seen by another.
    struct ScopedTempFolder
    {
        ScopedTempFolder()  { folder.createDirectory(); }
        ~ScopedTempFolder() { folder.deleteRecursively(); }

        // getNonexistentChildFile picks a name not yet taken, so a leftover folder from an earlier
        // run cannot be reused by accident.
        juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getNonexistentChildFile ("BrelkPresetTests", "");
    };

    class PresetManagerTest : public ::testing::Test
    {
    protected:
        BrelkEQAudioProcessor processor;
        // Members are built in declaration order, so processor must stay above manager, whose
        // initializer reads processor.apvts.
        PresetManager manager { processor.apvts };
        ScopedTempFolder temp;

        // Both helpers work in plain units (Hz, dB, choice index) through the manager, not in the
        // 0..1 normalised range, so expectations read like the values stored in preset files.
        float get (const juce::String& parameterID) const  { return manager.getParameterPlainValue (parameterID); }
        void set (const juce::String& parameterID, float v) { manager.setParameterPlainValue (parameterID, v); }

        // replaceWithData overwrites any earlier file of the same name, which lets cases in a loop
        // reuse one file name.
        juce::File write (const juce::String& name, const void* data, size_t size)
        {
            auto file = temp.folder.getChildFile (name);
            file.replaceWithData (data, size);
            return file;
        }

        juce::File writeText (const juce::String& name, const juce::String& text)
        {
            // The size is the UTF-8 byte count, not the character count, and no byte-order mark is
            // written.
            return write (name, text.toRawUTF8(), text.getNumBytesAsUTF8());
        }

        // Captures the normalised value of every parameter in the processor's order; comparing two
        // snapshots with == uses exact float equality, so any change at all to any parameter shows
        // up.
        std::vector<float> snapshot() const
        {
            std::vector<float> values;
            for (auto* p : processor.getParameters())
                values.push_back (p->getValue());
            return values;
        }

        // Each normalised value must be finite and lie in [0, 1]; a failure names the parameter
        // (up to 64 characters) and its value.
        void expectAllParametersInRange() const
        {
            for (auto* p : processor.getParameters())
            {
                const auto v = p->getValue();
                EXPECT_TRUE (std::isfinite (v) && v >= 0.0f && v <= 1.0f)
                    << p->getName (64) << " = " << v;
            }
        }

        // Expects object to hold a DynamicObject and returns its property names in insertion
        // order, so comparisons against a StringArray also check key order.
        static juce::StringArray keysOf (const juce::var& object)
        {
            juce::StringArray keys;
            for (const auto& property : object.getDynamicObject()->getProperties())
                keys.add (property.name.toString());
            return keys;
        }
    };
}

//==============================================================================
TEST_F (PresetManagerTest, PlainValuesAreSnappedToTheParameterRanges)
{
    struct Case { juce::String parameterID; float written, expected; };
    // Each case writes a plain value and reads it back to see how the parameter snapped, e.g. a
    // gain of 3.004 lands on the 0.01 grid at 3.0 and a type of 2.6 rounds to choice 3.
    const Case cases[] = {
        { id (0, "freq"), 1234.5f, 1234.5f },     // logarithmic: any value in range
        { id (0, "freq"), 5.0f, 20.0f },          // clamped to the range
        { id (0, "gain"), 3.004f, 3.0f },         // step 0.01
        { id (0, "type"), 2.6f, 3.0f },           // nearest choice index
        { id (0, "on"), 0.6f, 1.0f },             // nearest switch state
        { "phaseFixAmt", 0.3f, 0.25f },
        { "drel", 1.0f, 0.0f },                   // an ID the tree does not hold reads as 0
    };

    for (const auto& c : cases)
    {
        set (c.parameterID, c.written);
        // The tolerance scales with the expected value, so a case expecting 0 must read back
        // exactly 0.
        EXPECT_NEAR (get (c.parameterID), c.expected, c.expected * 1e-5f) << c.parameterID;
    }
}

TEST_F (PresetManagerTest, BandKeysAreWrittenInOrderWithOptionalGroups)
{
    // The base keys are always written. The dynamics group appears only when dyn is on, "chan"
    // only for a non-zero channel, and "extsc" only when the sidechain is on; the groups follow
    // the base keys in the fixed order given here.
    struct Case { bool dyn; int chan; bool extsc; juce::StringArray keys; };
    const juce::StringArray base { "i", "on", "type", "freq", "gain", "q", "slope" };
    const juce::StringArray dynamics { "dyn", "dthr", "drat", "datk", "drel" };

    // Concatenates key lists in order, so join ({ base, dynamics }) is the seven base keys
    // followed by the five dynamics keys.
    auto join = [] (std::initializer_list<juce::StringArray> parts)
    {
        juce::StringArray all;
        for (const auto& part : parts)
            all.addArray (part);
        return all;
    };

    const Case cases[] = {
        { false, 0, false, base },
        { true, 0, false, join ({ base, dynamics }) },
        { false, 4, false, join ({ base, { "chan" } }) },
        { false, 0, true, join ({ base, { "extsc" } }) },
        { true, 3, true, join ({ base, dynamics, { "chan", "extsc" } }) },
    };

    // Starts with every band off, so only the bands switched on below can appear in the saved
    // array.
    manager.clearAllBands();

    // Case i drives band i * 2, so bands 0, 2, 4, 6 and 8 are on and the odd bands between them
    // stay off. The array must therefore skip them while "i" still carries the real band index.
    for (int i = 0; i < (int) std::size (cases); ++i)
    {
        set (id (i * 2, "on"), 1.0f);
        set (id (i * 2, "dyn"), cases[i].dyn ? 1.0f : 0.0f);
        set (id (i * 2, "chan"), (float) cases[i].chan);
        set (id (i * 2, "extsc"), cases[i].extsc ? 1.0f : 0.0f);
    }

    const auto preset = manager.createPresetJson ("Test");
    EXPECT_EQ (keysOf (preset), juce::StringArray ({ "name", "global", "bands" }));
    EXPECT_EQ (keysOf (preset["global"]),
               juce::StringArray ({ "inGain", "outGain", "autoGain", "chanMode",
                                    "phaseFix", "phaseFixAmt", "pfMode", "polFlip" }));

    const auto* bands = preset["bands"].getArray();
    ASSERT_NE (bands, nullptr);
    ASSERT_EQ (bands->size(), (int) std::size (cases));

    for (int i = 0; i < bands->size(); ++i)
    {
        EXPECT_EQ (keysOf (bands->getReference (i)), cases[i].keys) << "case " << i;
        // For example, the fourth element (i = 3) must report band 6, not 3.
        EXPECT_EQ ((int) bands->getReference (i)["i"], i * 2);
    }
}

TEST_F (PresetManagerTest, SavedTextHasTheFileLayout)
{
    struct Case { int bandsOn; const char* bandsText; };
    // With no bands on, the array is written inline and empty. With two bands it opens on its own
    // line, indented four spaces, and the first element is band 0.
    const Case cases[] = { { 0, "\"bands\": []" }, { 2, "\"bands\": [\r\n    {\r\n      \"i\": 0," } };

    for (const auto& c : cases)
    {
        manager.clearAllBands();
        for (int b = 0; b < c.bandsOn; ++b)
            set (id (b, "on"), 1.0f);

        const auto file = temp.folder.getChildFile ("Layout.json");
        ASSERT_TRUE (manager.savePresetFile (file, "Layout"));

        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));
        const auto text = bytes.toString();

        // The header is fixed: name comes first, then global with inGain as its first key, using
        // two-space indentation and CRLF line ends.
        EXPECT_TRUE (text.startsWith ("{\r\n  \"name\": \"Layout\",\r\n  \"global\": {\r\n    \"inGain\": "));
        EXPECT_TRUE (text.endsWith ("\r\n}"));
        EXPECT_TRUE (text.contains (c.bandsText)) << text;
        // Once every CRLF pair is removed, no lone LF or CR may remain, which proves each line end
        // in the file is CRLF.
        EXPECT_EQ (text.replace ("\r\n", "").indexOfChar ('\n'), -1);
        EXPECT_EQ (text.replace ("\r\n", "").indexOfChar ('\r'), -1);
        EXPECT_NE ((uint8_t) bytes[0], 0xef);   // no byte-order mark

        // Loading it back turns exactly the saved bands on.
        set (id (9, "on"), 1.0f);
        // Band 9 was switched on after saving and the file lists at most bands 0 and 1. Loading
        // must switch it back off, so any band absent from the file is cleared rather than left as
        // it was.
        ASSERT_TRUE (manager.loadPresetFile (file));
        for (int b = 0; b < numBands; ++b)
            EXPECT_EQ (get (id (b, "on")) > 0.5f, b < c.bandsOn) << b;
    }
}

TEST_F (PresetManagerTest, SaveAndLoadRestoreEveryStoredParameter)
{
    // A fixed seed makes the random parameter values the same on every run, so a failure can be
    // reproduced.
    juce::Random random (1234);
    manager.clearAllBands();

    const juce::StringArray globals { "inGain", "outGain", "autoGain", "chanMode",
                                      "phaseFix", "phaseFixAmt", "pfMode", "polFlip" };
    const char* const stored[] = { "type", "freq", "gain", "q", "slope", "chan",
                                   "dyn", "dthr", "drat", "datk", "drel", "extsc" };

    // Sets a random normalised value and lets the parameter snap it to its own steps, so the
    // stored plain value is always one the parameter can hold.
    auto randomise = [&] (const juce::String& parameterID)
    {
        auto* p = processor.apvts.getParameter (parameterID);
        p->setValueNotifyingHost (random.nextFloat());
    };

    for (const auto& g : globals)
        randomise (g);

    const int bandsOn[] = { 0, 5, 11, 23 };
    for (int b : bandsOn)
    {
        set (id (b, "on"), 1.0f);
        for (auto* suffix : stored)
            randomise (id (b, suffix));
        set (id (b, "dyn"), 1.0f);   // so that the dynamics settings are stored as well
    }

    // Stereo and the sidechain off are stored by leaving the key out: some of each.
    struct Routing { int band; float chan, extsc; };
    // Band 0 gets Stereo with no sidechain, band 5 gets only the sidechain, and band 11 gets
    // channel 2. Band 23 keeps its random routing, so both omitted and written keys are exercised.
    for (const auto& r : { Routing { 0, 0.0f, 0.0f }, Routing { 5, 0.0f, 1.0f }, Routing { 11, 2.0f, 0.0f } })
    {
        set (id (r.band, "chan"), r.chan);
        set (id (r.band, "extsc"), r.extsc);
    }

    // The expected values are read only after all setting is done, so they hold the snapped plain
    // values and not the raw random draws.
    std::map<juce::String, float> expected;
    for (const auto& g : globals)
        expected[g] = get (g);
    for (int b : bandsOn)
        for (auto* suffix : stored)
            expected[id (b, suffix)] = get (id (b, suffix));

    const auto file = temp.folder.getChildFile ("RoundTrip.json");
    ASSERT_TRUE (manager.savePresetFile (file, "RoundTrip"));

    // Scramble everything, including bands that were off.
    for (auto* p : processor.getParameters())
        p->setValueNotifyingHost (random.nextFloat());

    // What came before must not show through: every band Side, with its sidechain on.
    for (int b = 0; b < numBands; ++b)
    {
        set (id (b, "chan"), 4.0f);
        set (id (b, "extsc"), 1.0f);
    }

    ASSERT_TRUE (manager.loadPresetFile (file));

    // EXPECT_FLOAT_EQ allows only a few ULPs, so numbers must survive the trip through decimal
    // text almost exactly.
    for (const auto& [parameterID, value] : expected)
        EXPECT_FLOAT_EQ (get (parameterID), value) << parameterID;

    for (int b = 0; b < numBands; ++b)
    {
        const bool wasOn = std::find (std::begin (bandsOn), std::end (bandsOn), b) != std::end (bandsOn);
        EXPECT_EQ (get (id (b, "on")), wasOn ? 1.0f : 0.0f) << b;
        // Solo is not among the stored keys, yet it was scrambled at random; the load must still
        // leave it off on every band.
        EXPECT_EQ (get (id (b, "solo")), 0.0f) << b;
        if (! wasOn)
        {
            // Bands missing from the file must lose their scrambled gain and dynamics, which shows
            // a load resets unlisted bands and does not merely skip them.
            EXPECT_EQ (get (id (b, "gain")), 0.0f) << b;
            EXPECT_EQ (get (id (b, "dyn")), 0.0f) << b;
        }
    }
}

TEST_F (PresetManagerTest, ReadingFollowsThePresenceRules)
{
    using Checks = std::vector<std::pair<juce::String, float>>;
    // Each case pairs a JSON text with plain values that specific parameters must hold after
    // loading it on top of the state prepare() sets.
    struct Case { const char* name; juce::String json; Checks checks; };

    // Known starting state: non-default globals, band 3 routed to Side with the sidechain on,
    // band 7 on and boosted.
    auto prepare = [this]
    {
        // These globals differ from the reset defaults, so the cases can tell a key that was kept
        // from one that was overwritten.
        const std::pair<const char*, float> globals[] = {
            { "inGain", 5.0f }, { "outGain", -3.0f }, { "autoGain", 1.0f }, { "chanMode", 1.0f },
            { "phaseFix", 1.0f }, { "phaseFixAmt", 0.25f }, { "pfMode", 2.0f }, { "polFlip", 1.0f } };
        for (const auto& [g, v] : globals)
            set (g, v);
        set (id (3, "chan"), 4.0f);
        set (id (3, "extsc"), 1.0f);
        set (id (7, "on"), 1.0f);
        set (id (7, "gain"), 6.0f);
        set (id (7, "freq"), 2000.0f);
    };

    // Holds six of the eight globals, with the values prepare() sets; used where the file has no
    // usable global object.
    const Checks globalsUnchanged { { "inGain", 5.0f }, { "outGain", -3.0f }, { "autoGain", 1.0f },
                                    { "chanMode", 1.0f }, { "phaseFix", 1.0f }, { "polFlip", 1.0f } };

    // Traced outcomes: a missing "i" targets band 0, "i" true targets band 1, 2.9 truncates to
    // band 2, and 24, -1 or 1e20 drop the element. Listed bands switch on by default. An empty
    // band list turns band 7 off and zeroes its gain but keeps its 2000 Hz. An empty global zeroes
    // the level and channel keys but keeps the four phase keys as prepared. Out-of-range values
    // clamp to the limits, e.g. freq 99999 becomes 20000.
    const Case cases[] = {
        { "empty band list", R"({"bands": []})", { { id (0, "on"), 0 }, { id (7, "on"), 0 }, { id (7, "gain"), 0 },
                                                   { id (7, "freq"), 2000.0f } } },
        { "band without on", R"({"bands": [{"i": 5}]})", { { id (5, "on"), 1 } } },
        { "band without i", R"({"bands": [{"on": 1, "gain": 4.5}]})", { { id (0, "on"), 1 }, { id (0, "gain"), 4.5f } } },
        { "i of 24 and -1", R"({"bands": [{"i": 24}, {"i": -1}]})", { { id (0, "on"), 0 }, { id (23, "on"), 0 } } },
        { "huge i", R"({"bands": [{"i": 1e20, "gain": 3}]})", { { id (0, "on"), 0 }, { id (0, "gain"), 0 } } },
        { "fractional i", R"({"bands": [{"i": 2.9}]})", { { id (2, "on"), 1 }, { id (3, "on"), 0 } } },
        { "listed band without chan is Stereo", R"({"bands": [{"i": 3}]})", { { id (3, "chan"), 0 }, { id (3, "extsc"), 0 } } },
        { "unlisted band keeps its routing", R"({"bands": [{"i": 5}]})", { { id (3, "chan"), 4 }, { id (3, "extsc"), 1 } } },
        { "later element wins", R"({"bands": [{"i": 1, "gain": 2}, {"i": 1, "gain": -2}]})", { { id (1, "gain"), -2 } } },
        { "null reads as 0", R"({"bands": [{"i": 4, "gain": null, "type": null}]})", { { id (4, "gain"), 0 }, { id (4, "type"), 0 } } },
        { "true reads as 1", R"({"bands": [{"i": true, "dyn": true}]})", { { id (1, "on"), 1 }, { id (1, "dyn"), 1 } } },
        { "on 0.6 switches on", R"({"bands": [{"i": 6, "on": 0.6}]})", { { id (6, "on"), 1 } } },
        { "values clamped", R"({"bands": [{"i": 2, "freq": 99999, "gain": -80, "slope": 9}]})",
          { { id (2, "freq"), 20000 }, { id (2, "gain"), -30 }, { id (2, "slope"), 6 } } },
        { "autoGain 0.9 is off", R"({"global": {"autoGain": 0.9}})", { { "autoGain", 0 } } },
        { "empty global", R"({"global": {}})", { { "inGain", 0 }, { "outGain", 0 }, { "autoGain", 0 }, { "chanMode", 0 },
                                                  { "phaseFix", 1 }, { "phaseFixAmt", 0.25f }, { "pfMode", 2 }, { "polFlip", 1 } } },
        { "no global", R"({"bands": []})", globalsUnchanged },
        { "global not an object", R"({"global": [1, 2]})", globalsUnchanged },
        { "phase keys when present", R"({"global": {"phaseFix": 0, "phaseFixAmt": 1, "pfMode": 0, "polFlip": 2}})",
          { { "phaseFix", 0 }, { "phaseFixAmt", 1 }, { "pfMode", 0 }, { "polFlip", 2 } } },
        { "CR LF, no final line end", "{\r\n  \"global\": {\r\n    \"inGain\": -4.5\r\n  },\r\n  \"bands\": [\r\n    {\r\n      \"i\": 9\r\n    }\r\n  ]\r\n}",
          { { "inGain", -4.5f }, { id (9, "on"), 1 } } },
    };

    // Every case starts again from the state prepare() sets and overwrites the same file, so cases
    // cannot leak into one another.
    for (const auto& c : cases)
    {
        prepare();
        const auto file = writeText ("Case.json", c.json);
        EXPECT_TRUE (manager.loadPresetFile (file)) << c.name;

        for (const auto& [parameterID, value] : c.checks)
            EXPECT_NEAR (get (parameterID), value, std::max (1e-4f, std::abs (value) * 1e-6f)) << c.name << ": " << parameterID;
    }
}

TEST_F (PresetManagerTest, FilesInOtherEncodingsLoad)
{
    const juce::String json = R"({"global": {"inGain": 2.5}, "bands": [{"i": 8}]})";

    // Builds a UTF-16 file with a leading byte-order mark in the chosen order. Writing each
    // character as one 16-bit unit is enough here because the JSON is plain ASCII.
    auto utf16 = [&json] (bool bigEndian)
    {
        juce::MemoryOutputStream out;
        out.writeByte ((char) (bigEndian ? 0xfe : 0xff));
        out.writeByte ((char) (bigEndian ? 0xff : 0xfe));
        for (auto c : json)
            bigEndian ? out.writeShortBigEndian ((short) c) : out.writeShort ((short) c);
        return out.getMemoryBlock();
    };

    // The same JSON as UTF-8 bytes, preceded by the three-byte UTF-8 byte-order mark.
    juce::MemoryBlock utf8Bom ("\xef\xbb\xbf", 3);
    utf8Bom.append (json.toRawUTF8(), json.getNumBytesAsUTF8());

    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "UTF-16 LE", utf16 (false) }, { "UTF-16 BE", utf16 (true) }, { "UTF-8 BOM", utf8Bom } };

    for (const auto& [name, bytes] : cases)
    {
        // Resetting first puts inGain back to 0 and every band off, so inGain 2.5 and band 8 on
        // can only come from the decoded file.
        manager.resetToDefaults();
        const auto file = write ("Encoded.json", bytes.getData(), bytes.getSize());
        EXPECT_TRUE (manager.loadPresetFile (file)) << name;
        EXPECT_FLOAT_EQ (get ("inGain"), 2.5f) << name;
        EXPECT_EQ (get (id (8, "on")), 1.0f) << name;
    }
}

TEST_F (PresetManagerTest, RefusedFilesChangeNothing)
{
    const auto folder = temp.folder.getChildFile ("AFolder");
    folder.createDirectory();

    // A zero-filled 10 MiB block whose first 11 bytes open a bands array, leaving the rest as NUL
    // bytes.
    juce::MemoryBlock tenMegabytes (10 * 1024 * 1024, true);
    tenMegabytes.copyFrom ("{\"bands\": [", 0, 11);
    const auto bigFile = write ("Big.json", tenMegabytes.getData(), tenMegabytes.getSize());

    // Every one of these must make loadPresetFile return false. The nesting cases go past the
    // SafeJson depth limit, and the long integer and long exponent break the digit rules shown in
    // the SafeJson test at the end.
    const std::pair<const char*, juce::File> cases[] = {
        { "empty path", juce::File() },
        { "missing file", temp.folder.getChildFile ("Missing.json") },
        { "folder", folder },
        { "array", writeText ("Array.json", "[]") },
        { "empty file", writeText ("Empty.json", "") },
        { "truncated", writeText ("Truncated.json", "{\"global\": {\"inGain\": 3}, \"bands\": [{\"i\": 2, \"gain\"") },
        { "not JSON", writeText ("Text.json", "inGain = 3") },
        { "10 MB", bigFile },
        { "100000 brackets", writeText ("Nested.json", juce::String::repeatedString ("[", 100000)) },
        { "deep objects", writeText ("Deep.json", juce::String::repeatedString ("{\"a\":", 5000) + "1"
                                                     + juce::String::repeatedString ("}", 5000)) },
        { "overlong integer", writeText ("Long.json", "{\"global\": {\"inGain\": 123456789012345678901234567890}}") },
        { "overlong exponent", writeText ("Exp.json", "{\"global\": {\"inGain\": 1e99999999999}}") },
        { "NaN", writeText ("NaN.json", "{\"global\": {\"inGain\": NaN}}") },
        { "lone minus", writeText ("Minus.json", "{\"global\": {\"inGain\": -x}}") },
    };

    // Moves the state away from defaults, so a refused file that still applied part of itself
    // would show up in the snapshot.
    set (id (5, "on"), 1.0f);
    set ("inGain", 7.0f);
    const auto before = snapshot();

    for (const auto& [name, file] : cases)
    {
        EXPECT_FALSE (manager.loadPresetFile (file)) << name;
        EXPECT_EQ (snapshot(), before) << name;
    }

    // {} is an object: accepted, and every band goes off.
    EXPECT_TRUE (manager.loadPresetFile (writeText ("Object.json", "{}")));
    // With no bands key the band list counts as empty and band 5 goes off, while inGain keeps 7
    // because global is absent.
    EXPECT_EQ (get (id (5, "on")), 0.0f);
    EXPECT_FLOAT_EQ (get ("inGain"), 7.0f);
}

TEST_F (PresetManagerTest, WrongTypesAndExtremeNumbersKeepParametersInRange)
{
    // Each value is put in place of the name, every global key, every band key, and a bare element
    // of the bands array, covering strings, containers, booleans, null and numbers at or beyond
    // double limits.
    const char* const values[] = { "\"text\"", "\"12.5\"", "[]", "[1, 2]", "{}", "{\"a\": 1}", "true", "false",
                                   "null", "1e308", "-1e308", "1e400", "-1e400", "123456789012345678",
                                   "-0.0", "4294967296", "2.5e-320" };
    const char* const globalKeys[] = { "inGain", "outGain", "autoGain", "chanMode",
                                       "phaseFix", "phaseFixAmt", "pfMode", "polFlip" };
    const char* const bandKeys[] = { "i", "on", "type", "freq", "gain", "q", "slope", "dyn",
                                     "dthr", "drat", "datk", "drel", "chan", "extsc" };

    for (auto* value : values)
    {
        // For "true" the text becomes {"name": true, "global": {"inGain": true, ..., "polFlip":
        // true}, "bands": [{"i": true, ..., "extsc": true}, true]}.
        juce::String json = "{\"name\": " + juce::String (value) + ", \"global\": {";
        for (auto* key : globalKeys)
            json << "\"" << key << "\": " << value << (key == globalKeys[7] ? "" : ", ");
        json << "}, \"bands\": [{";
        for (auto* key : bandKeys)
            json << "\"" << key << "\": " << value << (key == bandKeys[13] ? "" : ", ");
        // The last bands element is the raw value, so an array element that is not an object must
        // not stop the load.
        json << "}, " << value << "]}";

        // Mistyped values must not cause a refusal; the file loads and every parameter stays
        // within range.
        EXPECT_TRUE (manager.loadPresetFile (writeText ("Types.json", json))) << value;
        expectAllParametersInRange();

        // "bands" and "global" of the wrong type are ignored.
        const auto whole = "{\"global\": " + juce::String (value) + ", \"bands\": " + value + "}";
        EXPECT_TRUE (manager.loadPresetFile (writeText ("Whole.json", whole))) << value;
        expectAllParametersInRange();
    }

    // Values that JSON text cannot carry but a parsed var can.
    const double specials[] = { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(), 1e300 };
    for (auto special : specials)
    {
        // Wrapping each DynamicObject in a var hands its lifetime to JUCE's reference counting, so
        // these raw news need no delete.
        auto* global = new juce::DynamicObject();
        auto* band = new juce::DynamicObject();
        for (auto* key : globalKeys) global->setProperty (key, special);
        for (auto* key : bandKeys)   band->setProperty (key, special);
        // Setting "i" last to 2 makes the band element target a real band while its other keys all
        // carry the special value.
        band->setProperty ("i", 2);

        auto* root = new juce::DynamicObject();
        root->setProperty ("global", juce::var (global));
        root->setProperty ("bands", juce::Array<juce::var> { juce::var (band) });

        EXPECT_TRUE (manager.applyPresetJson (juce::var (root)));
        expectAllParametersInRange();
        // The plain-value setter must also keep a non-finite or huge input inside the parameter's
        // range.
        manager.setParameterPlainValue ("inGain", (float) special);
        expectAllParametersInRange();
    }
}

TEST_F (PresetManagerTest, ApplyRefusesValuesThatAreNotObjects)
{
    set (id (4, "on"), 1.0f);
    const auto before = snapshot();
    // A void var, an integer, a string that merely reads "{}" and an empty array; none of them is
    // an object, so each must be refused with no parameter changed.
    const juce::var values[] = { {}, juce::var (3), juce::var ("{}"), juce::var (juce::Array<juce::var>()) };

    for (const auto& v : values)
    {
        EXPECT_FALSE (manager.applyPresetJson (v));
        EXPECT_EQ (snapshot(), before);
    }
}

TEST_F (PresetManagerTest, ResetSetsItsListAndLeavesTheRest)
{
    juce::Random random (99);
    // Randomising every parameter first lets default values be told apart from leftovers.
    for (auto* p : processor.getParameters())
        p->setValueNotifyingHost (random.nextFloat());

    // Reset must leave these band settings and anaTilt exactly as they were.
    const char* const untouched[] = { "type", "freq", "slope", "extsc", "dthr", "drat", "datk", "drel" };
    std::map<juce::String, float> kept { { "anaTilt", get ("anaTilt") } };
    for (int b = 0; b < numBands; ++b)
        for (auto* suffix : untouched)
            kept[id (b, suffix)] = get (id (b, suffix));

    manager.resetToDefaults();

    const std::pair<const char*, float> globals[] = {
        { "inGain", 0 }, { "outGain", 0 }, { "autoGain", 0 }, { "chanMode", 0 }, { "procMode", 0 },
        { "osMode", 0 }, { "phaseFix", 0 }, { "phaseFixAmt", 0.5f }, { "pfMode", 1 }, { "polFlip", 0 },
        { "bypass", 0 }, { "anaSpeed", 0.5f } };
    for (const auto& [g, v] : globals)
        EXPECT_FLOAT_EQ (get (g), v) << g;

    // A q of 0.707 is checked to within 1e-5; the other band values are exact switch or zero
    // states.
    const std::pair<const char*, float> bandValues[] = {
        { "on", 0 }, { "gain", 0 }, { "q", 0.707f }, { "solo", 0 }, { "dyn", 0 }, { "chan", 0 } };
    for (int b = 0; b < numBands; ++b)
        for (const auto& [suffix, v] : bandValues)
            EXPECT_NEAR (get (id (b, suffix)), v, 1e-5f) << b << suffix;

    for (const auto& [parameterID, value] : kept)
        EXPECT_EQ (get (parameterID), value) << parameterID;
}

TEST_F (PresetManagerTest, SavingFailsWithoutTouchingTheTarget)
{
    const auto target = temp.folder.getChildFile ("Existing.json");
    // A target with known content shows whether a failed save touched it.
    ASSERT_TRUE (target.replaceWithText ("old content"));

    // A missing parent folder, a path that is a directory and an empty path must each fail before
    // anything is written.
    EXPECT_FALSE (manager.savePresetFile (temp.folder.getChildFile ("NoSuchFolder/New.json"), "X"));
    EXPECT_FALSE (manager.savePresetFile (temp.folder, "X"));
    EXPECT_FALSE (manager.savePresetFile (juce::File(), "X"));

    // A file-size limit makes the write fail part-way, as a full disk would.
    auto* previousHandler = std::signal (SIGXFSZ, SIG_IGN);
    // SIGXFSZ is ignored, since by default the signal ends the process; with it ignored, a write
    // past the limit returns an error instead.
    rlimit previous {};
    getrlimit (RLIMIT_FSIZE, &previous);
    rlimit small = previous;
    // A 64-byte soft limit is smaller than the fixed header the layout test shows, so the write
    // must fail part-way through the preset.
    small.rlim_cur = 64;
    ASSERT_EQ (setrlimit (RLIMIT_FSIZE, &small), 0);

    const bool saved = manager.savePresetFile (target, "Truncated");

    // The limit and signal handler are restored straight after the save, before any check, so
    // later file writes are not cut short.
    setrlimit (RLIMIT_FSIZE, &previous);
    std::signal (SIGXFSZ, previousHandler);

    EXPECT_FALSE (saved);
    EXPECT_EQ (target.loadFileAsString(), "old content");
    // Only Existing.json may remain in the folder, so any temporary file the failed save created
    // must have been removed.
    EXPECT_EQ (temp.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1)
        << "the temporary file must not be left behind";

    // With the limit lifted, a save to the same target succeeds and replaces the old content.
    EXPECT_TRUE (manager.savePresetFile (target, "Replaced"));
    EXPECT_TRUE (target.loadFileAsString().contains ("\"name\": \"Replaced\""));
}

TEST (PresetFileWriter, LineEndsBecomeCrLf)
{
    // A bare LF becomes CRLF, an existing CRLF is not doubled, and "\n\r\n\n" gives three CRLF
    // pairs.
    const std::pair<const char*, const char*> cases[] = {
        { "a\nb", "a\r\nb" }, { "a\r\nb", "a\r\nb" }, { "\n\r\n\n", "\r\n\r\n\r\n" }, { "none", "none" } };

    for (const auto& [in, out] : cases)
        EXPECT_EQ (withCrLfLineEnds (in), juce::String (out));
}

TEST (SafeJson, ScreensTextBeforeParsing)
{
    // depth opening brackets followed by as many closing ones, so only the depth varies between
    // cases.
    auto nested = [] (int depth) { return juce::String::repeatedString ("[", depth) + juce::String::repeatedString ("]", depth); };

    // Depth is accepted up to maxNestingDepth and refused one level deeper. Brackets inside
    // double- or single-quoted strings, even after an escaped quote, are not counted. An 18-digit
    // integer passes but 19 digits fail. A minus before spaces and a digit passes, but before a
    // letter it fails. Text that closes brackets before opening any is refused.
    const std::pair<juce::String, bool> cases[] = {
        { nested (SafeJson::maxNestingDepth), true },
        { nested (SafeJson::maxNestingDepth + 1), false },
        { "[\"" + juce::String::repeatedString ("[", 100) + "\"]", true },          // brackets inside a string
        { "[\"\\\"" + juce::String::repeatedString ("{", 100) + "\"]", true },      // after an escaped quote
        { "['" + juce::String::repeatedString ("{", 100) + "']", true },            // single-quoted string
        { "[123456789012345678]", true },
        { "[1234567890123456789]", false },
        { "[-  5]", true },
        { "[- x]", false },
        { "[1.5e0009999]", true },
        { "[1.5e99999]", false },
        { "[0.12345678901234567890123456789]", true },
        { "]]][[[", false },
    };

    for (const auto& [text, safe] : cases)
        EXPECT_EQ (SafeJson::isSafeToParse (text), safe) << text;
}

TEST (SafeJson, ReadsNumbersAndIntegersWithinRange)
{
    // Each row gives a var, its expected number and its expected integer. Doubles truncate toward
    // zero (2.9 gives 2, -2.9 gives -2), and 2^40 and 1e20 have a number but no int. NaN, infinity
    // and arrays give neither, and "7.5" reads as 7.5 and 7.
    const std::tuple<juce::var, std::optional<double>, std::optional<int>> cases[] = {
        { juce::var(), 0.0, 0 },
        { juce::var (true), 1.0, 1 },
        { juce::var (2.9), 2.9, 2 },
        { juce::var (-2.9), -2.9, -2 },
        { juce::var ((juce::int64) 1 << 40), (double) ((juce::int64) 1 << 40), std::nullopt },
        { juce::var (1e20), 1e20, std::nullopt },
        { juce::var (std::numeric_limits<double>::quiet_NaN()), std::nullopt, std::nullopt },
        { juce::var (std::numeric_limits<double>::infinity()), std::nullopt, std::nullopt },
        { juce::var ("7.5"), 7.5, 7 },
        { juce::var (juce::Array<juce::var>()), std::nullopt, std::nullopt },
    };

    for (const auto& [value, number, integer] : cases)
    {
        // An empty optional equals only another empty optional, so these checks cover both whether
        // a value is present and its exact value.
        EXPECT_EQ (SafeJson::toNumber (value), number) << value.toString();
        EXPECT_EQ (SafeJson::toInteger (value), integer) << value.toString();
    }
}
