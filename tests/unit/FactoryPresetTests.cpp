/*
 * Checks the sixty shipped factory presets from several sides: the expected order of names and
 * categories, the fallbacks used when preset info keys are missing, the formatting and key rules
 * of each embedded JSON text, the plain parameter values an applied preset leaves behind, and what
 * each preset does to the sound. Most tests use a fixture that owns one processor and a
 * PresetManager bound to its parameter tree, so applying a preset writes into that tree and the
 * test reads it back through the manager. The sound tests instead play pink noise through a
 * processor and then read the live EQ engine's band responses or dynamic gain.
 */
#include <gtest/gtest.h>

#include "PinkNoise.h"

#include "BinaryData.h"
#include "processor/BrelkEQAudioProcessor.h"
#include "state/PresetManager.h"

namespace
{
    // One expected entry per factory preset: the display name and category that both the loaded
    // preset names and getFactoryPresetList must report.
    struct Listed { const char* name; const char* category; };

    // Expected factory order, where position i is factory index i. The 1-based preset numbers used
    // later are i + 1, so Correlation Guard Wide Mix is index 36 and number 37.
    const Listed factoryList[numFactoryPresets] = {
        { "Vocal Clarity", "Vocal" }, { "Vocal De-Mud", "Vocal" }, { "Vocal Sibilance Control", "Vocal" },
        { "Vocal Radio Ready", "Vocal" }, { "Kick Thump and Click", "Drums" }, { "Snare Crack", "Drums" },
        { "Drum Bus Punch", "Drums" }, { "Hat and Cymbal Space", "Drums" }, { "Tight Low End", "Bass" },
        { "Mono Safe Bass", "Bass" }, { "Sub and Bass Separation", "Bass" }, { "Smooth Harsh Synth", "Synth" },
        { "Pad Width and Warmth", "Synth" }, { "Lead Cut Through", "Synth" }, { "Mastering Gentle Lift", "Master" },
        { "Mastering Transparency", "Master" }, { "Airy Top End", "Master" }, { "Mix Bus Glue EQ", "Master" },
        { "Spotify Ready", "Master" }, { "Remove Mud (200-400Hz)", "Problem Solver" },
        { "Remove Boxiness (400-600Hz)", "Problem Solver" }, { "Remove Harshness (2-4kHz)", "Problem Solver" },
        { "Remove Sibilance (5-8kHz)", "Problem Solver" }, { "Remove Boom (80-120Hz)", "Problem Solver" },
        { "Fix Thin Vocal", "Problem Solver" }, { "Fix Dull Mix", "Problem Solver" },
        { "Emergency Resonance Killer", "Problem Solver" }, { "UK Bass Drop", "Genre" }, { "House Master Bus", "Genre" },
        { "EDM Festival Ready", "Genre" }, { "Quick Vocal Polish", "Quick Start" }, { "Quick Drum Bus", "Quick Start" },
        { "Quick Master Polish", "Quick Start" }, { "Quick Bass Control", "Quick Start" },
        { "Quick Full Mix Lift", "Quick Start" }, { "Phase Safe Master Bus", "Brelk Signature" },
        { "Correlation Guard Wide Mix", "Brelk Signature" }, { "Loudness Ready Streaming", "Brelk Signature" },
        { "Dynamic Resonance Hunter", "Brelk Signature" }, { "Kick Bass Handshake", "Brelk Signature" },
        { "Mono Below Wide Above", "Brelk Signature" }, { "MS Master Cleanup", "Mid-Side" },
        { "Vocal Centre Focus", "Mid-Side" }, { "Side Air Lift", "Mid-Side" }, { "Acoustic Guitar Shine", "Instrument" },
        { "Electric Guitar Fit", "Instrument" }, { "Piano Natural Body", "Instrument" }, { "Strings Silk", "Instrument" },
        { "Brass Bite Control", "Instrument" }, { "Pads Make Room", "Instrument" }, { "Tech House Pump Prep", "Genre" },
        { "DnB Low End Discipline", "Genre" }, { "UK Bass Weight", "Genre" }, { "Hip Hop Vocal Seat", "Genre" },
        { "Pop Sheen", "Genre" }, { "Rock Bus Glue Cut", "Genre" }, { "Podcast Voice Clean", "Dialogue" },
        { "Voiceover Warm Authority", "Dialogue" }, { "Aggressive Cut Through", "Sound Design" },
        { "Telephone To Full Drop", "Sound Design" },
    };

    // Builds the parameter ID for one band's setting. The suffix is the same key a preset's band
    // object uses, and EveryValueLiesWithinItsParametersRange relies on that.
    juce::String id (int band, const char* suffix) { return bandParamID (band, suffix); }

    juce::String factoryText (int index)
    {
        int size = 0;
        // Factory index i reads named resource i + 4, so the embedded resources must list the
        // presets in factory order after four other entries. The resource size comes back through
        // the reference argument.
        const auto* data = BinaryData::getNamedResource (BinaryData::namedResourceList[index + 4], size);
        // Builds the string from exactly size bytes of UTF-8 rather than scanning for a
        // terminator.
        return juce::String (juce::CharPointer_UTF8 (data), (size_t) size);
    }

    // Each test gets a fresh processor and a manager. The manager must be declared after the
    // processor because its initialiser reads processor.apvts.
    class FactoryPresetTest : public ::testing::Test
    {
    protected:
        BrelkEQAudioProcessor processor;
        PresetManager manager { processor.apvts };

        // Reads the plain value, so the checks compare directly against preset numbers such as 250
        // Hz rather than 0..1 values.
        float get (const juce::String& parameterID) const { return manager.getParameterPlainValue (parameterID); }
    };
}

TEST_F (FactoryPresetTest, ListHasTheSixtyPresetsInOrder)
{
    juce::StringArray names;
    // loadFactoryPresets fills names as a side output, in the same order as the parsed presets it
    // returns.
    const auto presets = PresetManager::loadFactoryPresets (names);
    const auto list = PresetManager::getFactoryPresetList();

    // These are ASSERTs so that the indexing loop below never runs past a short array.
    ASSERT_EQ (presets.size(), numFactoryPresets);
    ASSERT_EQ (names.size(), numFactoryPresets);
    ASSERT_EQ (list.size(), numFactoryPresets);

    for (int i = 0; i < numFactoryPresets; ++i)
    {
        EXPECT_EQ (names[i], factoryList[i].name) << i;
        EXPECT_EQ (presets[i]["name"].toString(), names[i]);
        EXPECT_EQ (list[i].name, factoryList[i].name);
        EXPECT_EQ (list[i].category, factoryList[i].category) << i;
        // An empty or truncated description fails this check, because it must end in a full stop.
        EXPECT_TRUE (list[i].description.endsWithChar ('.')) << list[i].name;
    }

    EXPECT_EQ (list[0].category, "Vocal");
    // Index 35, the 36th preset, opens the Brelk Signature group; this spot check catches
    // categories shifted by one.
    EXPECT_EQ (list[35].category, "Brelk Signature");
}

TEST (FactoryPresetInfo, MissingKeysGetTheirFallbacks)
{
    // Each case holds the JSON followed by the expected name, category and description. A missing
    // category falls back to Presets, but an empty category written in the JSON stays empty. A
    // missing name or description becomes an empty string.
    const std::tuple<const char*, const char*, const char*, const char*> cases[] = {
        { R"({"name": "A", "category": "Bass", "description": "D."})", "A", "Bass", "D." },
        { R"({"name": "A"})", "A", "Presets", "" },
        { R"({"category": ""})", "", "", "" },
        { R"({})", "", "Presets", "" },
    };

    for (const auto& [json, name, category, description] : cases)
    {
        const auto info = makeFactoryPresetInfo (juce::JSON::parse (json));
        EXPECT_EQ (info.name, name);
        EXPECT_EQ (info.category, category) << json;
        EXPECT_EQ (info.description, description);
    }
}

TEST_F (FactoryPresetTest, ShippedTextsKeepToTheRules)
{
    // These are 1-based preset numbers (for example 15 is Mastering Gentle Lift) whose global
    // autoGain must be 1. Every other preset must have it at 0.
    const int autoGainOn[] = { 15, 16, 19, 29, 38 };

    for (int i = 0; i < numFactoryPresets; ++i)
    {
        const auto number = i + 1;
        const auto text = factoryText (i);
        // Labels any failure with the start of the text, since the preset name has not been parsed
        // yet.
        SCOPED_TRACE (text.substring (0, 60));

        // Copies the UTF-8 bytes so each can be checked below 0x80. A single non-ASCII byte fails
        // the ASSERT, which aborts the whole test.
        juce::MemoryBlock raw (text.toRawUTF8(), text.getNumBytesAsUTF8());
        for (size_t b = 0; b < raw.getSize(); ++b)
            ASSERT_LT ((uint8_t) raw[b], 0x80) << "ASCII only";
        // Each text must open with a brace followed by CR LF, and close with CR LF followed by a
        // brace, with no trailing line end.
        EXPECT_TRUE (text.startsWith ("{\r\n"));
        EXPECT_TRUE (text.endsWith ("\r\n}"));
        // Removing every CR LF pair leaves only lone CR or LF characters, so finding either one
        // means a mixed line ending.
        EXPECT_EQ (text.replace ("\r\n", "").indexOfAnyOf ("\r\n"), -1) << "CR LF line ends only";

        const auto preset = juce::JSON::parse (text);
        ASSERT_TRUE (preset.isObject());
        EXPECT_TRUE (preset["category"].isString());
        EXPECT_TRUE (preset["description"].isString());

        const auto& global = preset["global"];
        auto* globalObject = global.getDynamicObject();
        ASSERT_NE (globalObject, nullptr);
        // Input and output gain must be exactly 0 dB in every shipped preset.
        EXPECT_EQ ((double) global["inGain"], 0.0);
        EXPECT_EQ ((double) global["outGain"], 0.0);
        const bool autoGain = std::find (std::begin (autoGainOn), std::end (autoGainOn), number) != std::end (autoGainOn);
        EXPECT_EQ (global["autoGain"], juce::var (autoGain ? 1 : 0));
        // Only preset 10, Mono Safe Bass, sets chanMode to 1.
        EXPECT_EQ (global["chanMode"], juce::var (number == 10 ? 1 : 0));

        // Only presets 36 (Phase Safe Master Bus) and 41 (Mono Below Wide Above) carry all three
        // phase keys, and every other preset must omit them all.
        // PhaseSettingsStayUnlessAPresetHoldsThem relies on this.
        const bool phaseKeys = number == 36 || number == 41;
        for (auto* key : { "phaseFix", "phaseFixAmt", "pfMode" })
            EXPECT_EQ (globalObject->hasProperty (key), phaseKeys) << key;
        EXPECT_FALSE (globalObject->hasProperty ("polFlip"));

        const auto* bands = preset["bands"].getArray();
        ASSERT_NE (bands, nullptr);
        // Every preset uses between two and six bands.
        EXPECT_GE (bands->size(), 2);
        EXPECT_LE (bands->size(), 6);

        for (int b = 0; b < bands->size(); ++b)
        {
            const auto& band = bands->getReference (b);
            // Bands must appear in order, with i equal to their position starting at 0, and every
            // listed band must be switched on.
            EXPECT_EQ (band["i"], juce::var (b));
            EXPECT_EQ (band["on"], juce::var (1));
            for (auto* key : { "type", "freq", "gain", "q", "slope" })
                EXPECT_TRUE (band.hasProperty (key)) << key;

            // Routing is written only as mid (3) or side (4). A band without chan is applied as
            // stereo, which the routing test checks.
            if (band.hasProperty ("chan"))
            {
                EXPECT_TRUE ((int) band["chan"] == 3 || (int) band["chan"] == 4);
            }

            // The four dynamic settings appear either together with dyn or not at all.
            const bool dyn = band.hasProperty ("dyn");
            for (auto* key : { "dthr", "drat", "datk", "drel" })
                EXPECT_EQ (band.hasProperty (key), dyn) << key;
        }
    }
}

TEST_F (FactoryPresetTest, VocalClarityAppliesExactlyAsListed)
{
    // Switching every band on after the reset gives the final loop its meaning: applying the
    // preset must turn off bands 6 and up, which it does not list.
    manager.resetToDefaults();
    for (int b = 0; b < numBands; ++b)
        manager.setParameterPlainValue (id (b, "on"), 1.0f);

    ASSERT_TRUE (manager.applyFactoryPreset (0));

    struct Row { int type; float freq, gain, q; int slope; };
    // Expected type, frequency, gain, Q and slope for bands 0 to 5 of Vocal Clarity, in band
    // order.
    const Row rows[] = { { 3, 80, 0, 0.707f, 2 }, { 0, 250, -3, 1.5f, 1 }, { 0, 500, -2, 2.0f, 1 },
                         { 2, 3000, 2, 0.707f, 1 }, { 2, 12000, 1.5f, 0.707f, 1 }, { 0, 6000, 0, 3.0f, 1 } };

    for (int b = 0; b < 6; ++b)
    {
        EXPECT_EQ (get (id (b, "on")), 1.0f);
        EXPECT_EQ (get (id (b, "type")), (float) rows[b].type);
        // The frequency tolerance is relative: 1e-5 of 12000 Hz is 0.12 Hz, while for 80 Hz it is
        // 0.0008 Hz.
        EXPECT_NEAR (get (id (b, "freq")), rows[b].freq, rows[b].freq * 1e-5f);
        EXPECT_NEAR (get (id (b, "gain")), rows[b].gain, 1e-5f);
        EXPECT_NEAR (get (id (b, "q")), rows[b].q, 1e-5f);
        EXPECT_EQ (get (id (b, "slope")), (float) rows[b].slope);
        // Only band 5 is dynamic; its four detector settings are checked below.
        EXPECT_EQ (get (id (b, "dyn")), b == 5 ? 1.0f : 0.0f);
    }

    EXPECT_NEAR (get (id (5, "dthr")), -22.0f, 1e-4f);
    EXPECT_NEAR (get (id (5, "drat")), 3.0f, 1e-4f);
    EXPECT_NEAR (get (id (5, "datk")), 4.0f, 1e-4f);
    EXPECT_NEAR (get (id (5, "drel")), 80.0f, 1e-4f);

    for (int b = 6; b < numBands; ++b)
        EXPECT_EQ (get (id (b, "on")), 0.0f) << b;
}

TEST_F (FactoryPresetTest, EveryPresetRoutesItsBandsAsItNamesThemWhateverCameBefore)
{
    juce::StringArray names;
    const auto presets = PresetManager::loadFactoryPresets (names);
    ASSERT_EQ (presets.size(), numFactoryPresets);

    for (int k = 0; k < presets.size(); ++k)
    {
        for (int b = 0; b < numBands; ++b)
        {
            // Before each preset, every band is forced to side routing with the external sidechain
            // on. Any band whose preset omits these keys then shows whether applying resets them.
            manager.setParameterPlainValue (id (b, "chan"), 4.0f);
            manager.setParameterPlainValue (id (b, "extsc"), 1.0f);
        }

        ASSERT_TRUE (manager.applyPresetJson (presets[k]));

        // A band that names no routing is Stereo, one that names no sidechain has it off.
        for (const auto& band : *presets[k]["bands"].getArray())
        {
            const int b = band["i"];
            // Returns the value the preset gives for the key, or 0 when the key is absent; 0 means
            // stereo routing and sidechain off.
            const auto named = [&band] (const char* key) { return band.hasProperty (key) ? (float) band[key] : 0.0f; };
            EXPECT_EQ (get (id (b, "chan")), named ("chan")) << names[k] << ", band " << b;
            EXPECT_EQ (get (id (b, "extsc")), named ("extsc")) << names[k] << ", band " << b;
        }
    }
}

TEST_F (FactoryPresetTest, IndicesOutOfRangeChangeNothing)
{
    std::vector<float> before;
    for (auto* p : processor.getParameters())
        before.push_back (p->getValue());

    // Negative, one-past-end, far-off and INT_MIN indices must all return false.
    for (int index : { -1, numFactoryPresets, 1000, std::numeric_limits<int>::min() })
        EXPECT_FALSE (manager.applyFactoryPreset (index)) << index;

    std::vector<float> after;
    for (auto* p : processor.getParameters())
        after.push_back (p->getValue());
    // Comparing every normalised value shows that a rejected apply writes no parameter.
    EXPECT_EQ (after, before);
}

TEST_F (FactoryPresetTest, PhaseSettingsStayUnlessAPresetHoldsThem)
{
    // Index 35 is preset 36, Phase Safe Master Bus, one of the two presets that hold phase keys.
    ASSERT_TRUE (manager.applyFactoryPreset (35));
    EXPECT_EQ (get ("phaseFix"), 1.0f);
    EXPECT_EQ (get ("phaseFixAmt"), 0.75f);
    EXPECT_EQ (get ("pfMode"), 0.0f);

    // Vocal Clarity holds no phase keys, so the values set by the previous preset must survive it.
    ASSERT_TRUE (manager.applyFactoryPreset (0));
    EXPECT_EQ (get ("phaseFix"), 1.0f);
    EXPECT_EQ (get ("phaseFixAmt"), 0.75f);
    EXPECT_EQ (get ("pfMode"), 0.0f);
}

TEST_F (FactoryPresetTest, SignaturePresetsRouteAndDuckAsDescribed)
{
    ASSERT_TRUE (manager.applyFactoryPreset (36));   // Correlation Guard Wide Mix
    // In Correlation Guard Wide Mix, bands 0 and 1 are both routed to side (4) and band 2 is left
    // off.
    EXPECT_EQ (get (id (0, "type")), 3.0f);
    EXPECT_NEAR (get (id (0, "freq")), 220.0f, 1e-2f);
    EXPECT_EQ (get (id (0, "slope")), 3.0f);
    EXPECT_EQ (get (id (1, "type")), 2.0f);
    EXPECT_NEAR (get (id (1, "freq")), 9000.0f, 1e-1f);
    EXPECT_NEAR (get (id (1, "gain")), 1.0f, 1e-5f);
    for (int b : { 0, 1 })
        EXPECT_EQ (get (id (b, "chan")), 4.0f);
    EXPECT_EQ (get (id (2, "on")), 0.0f);

    ASSERT_TRUE (manager.applyFactoryPreset (39));   // Kick Bass Handshake
    EXPECT_NEAR (get (id (1, "freq")), 75.0f, 1e-3f);
    EXPECT_NEAR (get (id (1, "q")), 1.8f, 1e-5f);
    EXPECT_EQ (get (id (1, "dyn")), 1.0f);
    EXPECT_NEAR (get (id (1, "dthr")), -20.0f, 1e-4f);
    EXPECT_NEAR (get (id (1, "datk")), 2.0f, 1e-4f);
    EXPECT_NEAR (get (id (1, "drel")), 90.0f, 1e-4f);
    // Band 1 follows the external sidechain; KickBassHandshakeDucksTheBassFromTheSidechain
    // exercises this with audio.
    EXPECT_EQ (get (id (1, "extsc")), 1.0f);
    EXPECT_NEAR (get (id (2, "gain")), -1.5f, 1e-5f);
}

//==============================================================================
namespace
{
    constexpr double testSampleRate = 48000.0;
    constexpr int testBlockSize = 512;

    // The paths a response is read on. The numbers match the chan routing codes, so a band routed
    // to 3 shapes only mid and one routed to 4 shapes only side.
    enum View { stereo = 0, mid = 3, side = 4 };

    // Magnitude in dB of the bands a signal on the given path passes through.
    double responseDb (const EQEngine& engine, View view, double hz)
    {
        double magnitude = 1.0;
        // A band with routing 0 sits on every path, while a routed band sits only on its own view.
        // Magnitudes multiply, so their dB values add, and with no bands enabled the result is 0
        // dB.
        for (const auto& band : engine.bands)
            if (band.enabled && (band.channelRouting == 0 || band.channelRouting == (int) view))
                magnitude *= band.getMagnitudeAt (hz);
        return 20.0 * std::log10 (magnitude);
    }

    // Averages the dB response at 12 log-spaced points, including both ends. For 20 to 200 Hz,
    // each point is about 1.233 times the last, which is 10^(1/11).
    double meanResponseDb (const EQEngine& engine, View view, double lowHz, double highHz)
    {
        constexpr int points = 12;
        double sum = 0.0;
        for (int k = 0; k < points; ++k)
            sum += responseDb (engine, view, lowHz * std::pow (highHz / lowHz, k / (double) (points - 1)));
        return sum / points;
    }

    // Applies a factory preset and plays a second of pink noise through the processor, so
    // that dynamic bands settle on their gain changes before the response is read.
    void applyAndPlay (BrelkEQAudioProcessor& processor, int presetIndex)
    {
        PresetManager manager (processor.apvts);
        // The same processor plays every preset in turn, so resetting first keeps one preset's
        // leftovers out of the next measurement.
        manager.resetToDefaults();
        ASSERT_TRUE (manager.applyFactoryPreset (presetIndex));

        processor.prepareToPlay (testSampleRate, testBlockSize);
        PinkNoise noise;
        juce::AudioBuffer<float> buffer (processor.getTotalNumInputChannels(), testBlockSize);
        juce::MidiBuffer midi;

        // 48000 / 512 truncates to 93 blocks, about 0.99 s of audio.
        for (int block = 0; block < (int) testSampleRate / testBlockSize; ++block)
        {
            // Clearing first silences any channels beyond the first two, such as a sidechain bus.
            buffer.clear();
            for (int i = 0; i < testBlockSize; ++i)
            {
                // The same sample goes to both channels, so the signal is entirely mid and the
                // side path is silent.
                const auto x = noise.next();
                buffer.setSample (0, i, x);
                buffer.setSample (1, i, x);
            }
            processor.processBlock (buffer, midi);
        }
    }

    // number is the 1-based preset number. sign +1 expects a mean above 0.25 dB, -1 expects one
    // below -0.25 dB, and 0 expects within 0.05 dB of flat.
    struct NamedEffect { int number; View view; double lowHz, highHz; int sign; };

    // What each name promises: the sign of the mean gain over a frequency range.
    const NamedEffect namedEffects[] = {
        { 1, stereo, 2500, 4000, +1 }, { 2, stereo, 250, 400, -1 }, { 3, stereo, 5000, 8000, -1 },
        { 4, stereo, 2500, 4000, +1 }, { 5, stereo, 50, 70, +1 }, { 5, stereo, 3500, 4500, +1 },
        { 6, stereo, 4000, 6000, +1 }, { 7, stereo, 50, 100, +1 }, { 8, stereo, 10000, 16000, +1 },
        { 8, stereo, 20, 150, -1 }, { 9, stereo, 20, 30, -1 }, { 9, stereo, 150, 250, -1 },
        { 10, side, 20, 100, -1 }, { 10, mid, 70, 110, +1 }, { 11, stereo, 100, 120, -1 },
        { 11, stereo, 45, 55, +1 }, { 12, stereo, 2500, 5000, -1 }, { 13, stereo, 200, 300, +1 },
        { 13, side, 8000, 16000, +1 }, { 14, stereo, 2000, 3000, +1 }, { 15, stereo, 10000, 16000, +1 },
        { 16, stereo, 200, 300, -1 }, { 17, stereo, 12000, 20000, +1 }, { 18, stereo, 300, 400, -1 },
        { 19, stereo, 2500, 4000, +1 }, { 19, stereo, 20, 22, -1 }, { 20, stereo, 200, 400, -1 },
        { 21, stereo, 400, 600, -1 }, { 22, stereo, 2000, 4000, -1 }, { 23, stereo, 5000, 8000, -1 },
        { 24, stereo, 80, 120, -1 }, { 25, stereo, 150, 250, +1 }, { 26, stereo, 8000, 16000, +1 },
        { 27, stereo, 2400, 2600, -1 }, { 27, stereo, 390, 410, -1 }, { 28, stereo, 40, 60, +1 },
        { 29, stereo, 45, 65, +1 }, { 30, stereo, 10000, 16000, +1 }, { 30, stereo, 40, 80, +1 },
        { 31, stereo, 2500, 4000, +1 }, { 32, stereo, 50, 90, +1 }, { 33, stereo, 10000, 16000, +1 },
        { 34, stereo, 180, 250, -1 }, { 35, stereo, 10000, 16000, +1 }, { 36, stereo, 10000, 16000, +1 },
        { 37, side, 20, 200, -1 }, { 37, side, 9000, 16000, +1 }, { 37, mid, 20, 16000, 0 },
        { 38, stereo, 2500, 4000, +1 }, { 39, stereo, 1900, 2100, -1 }, { 39, stereo, 290, 310, -1 },
        { 40, stereo, 60, 90, -1 }, { 41, side, 20, 100, -1 }, { 41, side, 8000, 16000, +1 },
        { 42, side, 20, 80, -1 }, { 43, mid, 2000, 3000, +1 }, { 43, side, 2000, 3000, -1 },
        { 44, side, 10000, 16000, +1 }, { 44, mid, 20, 20000, 0 }, { 45, stereo, 8000, 14000, +1 },
        { 46, stereo, 12000, 18000, -1 }, { 47, stereo, 150, 250, +1 }, { 48, stereo, 2000, 3000, -1 },
        { 49, stereo, 2600, 3000, -1 }, { 50, stereo, 2000, 3000, -1 }, { 51, stereo, 45, 65, +1 },
        { 52, stereo, 20, 25, -1 }, { 53, stereo, 40, 80, +1 }, { 54, stereo, 3500, 5000, +1 },
        { 55, stereo, 12000, 18000, +1 }, { 56, stereo, 300, 400, -1 }, { 57, stereo, 20, 60, -1 },
        { 58, stereo, 120, 180, +1 }, { 59, stereo, 1500, 2500, +1 }, { 60, stereo, 20, 200, -1 },
        { 60, stereo, 6000, 16000, -1 }, { 60, stereo, 1200, 1800, +1 },
    };
}

TEST (FactoryPresetSound, EveryPresetDoesWhatItsNameSaysAndBoostsAtMost12dB)
{
    BrelkEQAudioProcessor processor;
    std::set<int> covered;

    for (int index = 0; index < numFactoryPresets; ++index)
    {
        // An ASSERT failing inside applyAndPlay only returns from that helper, so the checks below
        // still run on whatever state the processor holds.
        applyAndPlay (processor, index);
        const auto& engine = processor.eqEngine;
        const juce::String name (factoryList[index].name);

        for (const auto& effect : namedEffects)
        {
            if (effect.number != index + 1)
                continue;

            // Records that this preset has at least one named effect; the final check needs every
            // preset covered.
            covered.insert (effect.number);
            const auto db = meanResponseDb (engine, effect.view, effect.lowHz, effect.highHz);
            const auto where = name + " " + juce::String (effect.lowHz) + "-" + juce::String (effect.highHz)
                             + " Hz, view " + juce::String ((int) effect.view) + ": " + juce::String (db, 2) + " dB";

            if (effect.sign > 0)       EXPECT_GT (db, 0.25) << where;
            else if (effect.sign < 0)  EXPECT_LT (db, -0.25) << where;
            else                       EXPECT_NEAR (db, 0.0, 0.05) << where;
        }

        // For each view, 241 points step from 20 Hz (k = 0) to 20 kHz (k = 240), 80 per decade,
        // and the peak must not exceed 12 dB.
        for (auto view : { stereo, mid, side })
        {
            double highest = -1000.0;
            for (int k = 0; k <= 240; ++k)
                highest = std::max (highest, responseDb (engine, view, 20.0 * std::pow (1000.0, k / 240.0)));
            EXPECT_LE (highest, 12.0) << name << " view " << (int) view;
        }
    }

    EXPECT_EQ ((int) covered.size(), numFactoryPresets);
}

TEST (FactoryPresetSound, KickBassHandshakeDucksTheBassFromTheSidechain)
{
    BrelkEQAudioProcessor processor;
    // Enabling the second input bus as stereo gives four input channels: 0 and 1 for the main
    // input, 2 and 3 for the sidechain.
    auto layout = processor.getBusesLayout();
    ASSERT_EQ (layout.inputBuses.size(), 2);
    layout.inputBuses.getReference (1) = juce::AudioChannelSet::stereo();
    ASSERT_TRUE (processor.setBusesLayout (layout));

    PresetManager manager (processor.apvts);
    ASSERT_TRUE (manager.applyFactoryPreset (39));

    // Quiet programme on the main input; the sidechain carries a loud 60 Hz kick tone or silence.
    for (const bool kick : { false, true })
    {
        // Each pass prepares the processor again, so the kick pass is measured from a fresh start
        // rather than as a continuation of the silent pass.
        processor.prepareToPlay (testSampleRate, testBlockSize);
        juce::AudioBuffer<float> buffer (4, testBlockSize);
        juce::MidiBuffer midi;
        PinkNoise noise;
        double phase = 0.0;

        for (int block = 0; block < (int) testSampleRate / testBlockSize; ++block)
        {
            for (int i = 0; i < testBlockSize; ++i)
            {
                // Scaling the noise to 0.03 keeps the main input quiet, so without the kick, band
                // 1 should hardly duck.
                const auto x = noise.next() * 0.03f;
                const auto sc = kick ? 0.5f * (float) std::sin (phase) : 0.0f;
                // The phase step is 2π·60/48000, about 0.00785 rad per sample, giving one cycle
                // every 800 samples.
                phase += juce::MathConstants<double>::twoPi * 60.0 / testSampleRate;
                buffer.setSample (0, i, x);
                buffer.setSample (1, i, x);
                buffer.setSample (2, i, sc);
                buffer.setSample (3, i, sc);
            }
            processor.processBlock (buffer, midi);
        }

        // Reads the live ducking amount of band 1 after about 0.99 s. With the kick it must exceed
        // 3 dB of cut; without it, it must stay within 0.1 dB.
        const auto duck = processor.eqEngine.bands[1].dynamicGainDb;
        if (kick)
            EXPECT_LT (duck, -3.0);
        else
            EXPECT_GT (duck, -0.1);
    }
}

TEST_F (FactoryPresetTest, EveryValueLiesWithinItsParametersRange)
{
    for (int i = 0; i < numFactoryPresets; ++i)
    {
        const auto preset = juce::JSON::parse (factoryText (i));
        SCOPED_TRACE (preset["name"].toString());

        // An ASSERT inside this lambda only returns from the lambda, so a missing parameter skips
        // just that one range check.
        const auto check = [this] (const juce::String& parameterID, const juce::var& value)
        {
            auto* parameter = processor.apvts.getParameter (parameterID);
            ASSERT_NE (parameter, nullptr) << parameterID;
            const auto range = parameter->getNormalisableRange();
            const auto v = (double) value;
            // Both range ends are inclusive.
            EXPECT_TRUE (v >= range.start && v <= range.end) << parameterID << " = " << v;
        };

        // Every global key must name a parameter directly.
        for (const auto& property : preset["global"].getDynamicObject()->getProperties())
            check (property.name.toString(), property.value);

        for (const auto& band : *preset["bands"].getArray())
            for (const auto& property : band.getDynamicObject()->getProperties())
                if (property.name.toString() != "i")
                    check (id ((int) band["i"], property.name.toString().toRawUTF8()), property.value);
    }
}
