/*
 * Maps the parameter state to and from a preset object. Parameters are read and set as plain
 * values through the APVTS. When a preset is applied, the band settings it does not list are
 * cleared first, and then whatever the preset carries is written on top. Every write goes through
 * setParameterPlainValue, which ignores unknown IDs and non-finite values and snaps values to each
 * parameter's range.
 */
#include "PresetManager.h"

#include "PresetFileWriter.h"
#include "SafeJson.h"
#include "processor/ParameterLayout.h"
#include "processor/ReconfigurationBatch.h"

#include <cmath>

namespace
{
    // Band keys read after "on", in the order they are applied.
    const char* const bandKeysApplied[] = { "type", "freq", "gain", "q", "slope", "dyn",
                                            "dthr", "drat", "datk", "drel", "chan", "extsc" };

    // The writer leaves these out of a band while they are 0 (Stereo, sidechain off), so a
    // listed band without one of them means 0, whatever the band held before.
    bool isLeftOutAtZero (juce::StringRef suffix) noexcept
    {
        return suffix == juce::StringRef ("chan") || suffix == juce::StringRef ("extsc");
    }

    // "On" means strictly above 0.5. Indexes are cast toward zero, so 2.9 is written as 2.
    bool isOn (float value) noexcept          { return value > 0.5f; }
    int truncated (float value) noexcept      { return (int) value; }

    const juce::var* findMember (const juce::var& object, const char* key)
    {
        if (auto* dynamicObject = object.getDynamicObject())
            return dynamicObject->getProperties().getVarPointer (key);

        return nullptr;
    }
}

PresetManager::PresetManager (juce::AudioProcessorValueTreeState& state)
    : apvts (state)
{
}

float PresetManager::getParameterPlainValue (const juce::String& parameterID) const
{
    // The normalised value is clamped to 0..1 before conversion. An unknown ID reads as 0.
    if (auto* parameter = apvts.getParameter (parameterID))
        return parameter->convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter->getValue()));

    return 0.0f;
}

void PresetManager::setParameterPlainValue (const juce::String& parameterID, float plainValue)
{
    auto* parameter = apvts.getParameter (parameterID);

    if (parameter == nullptr || ! std::isfinite (plainValue))
        return;

    const auto& range = parameter->getNormalisableRange();
    // Snapping keeps loaded values inside the parameter's legal values before they are normalised.
    const auto legal = range.snapToLegalValue (plainValue);
    parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, range.convertTo0to1 (legal)));
}

void PresetManager::clearAllBands()
{
    // Only on, gain, solo and dyn are reset here. Type, frequency, Q, slope and the other band
    // settings keep their values until a preset lists them.
    for (int band = 0; band < numBands; ++band)
    {
        setParameterPlainValue (bandParamID (band, "on"), 0.0f);
        setParameterPlainValue (bandParamID (band, "gain"), 0.0f);
        setParameterPlainValue (bandParamID (band, "solo"), 0.0f);
        setParameterPlainValue (bandParamID (band, "dyn"), 0.0f);
    }
}

juce::var PresetManager::createPresetJson (const juce::String& presetName) const
{
    auto plain = [this] (const juce::String& id) { return getParameterPlainValue (id); };
    auto number = [] (float value) { return juce::var ((double) value); };
    auto flag = [] (float value) { return juce::var (isOn (value) ? 1 : 0); };
    auto index = [] (float value) { return juce::var (truncated (value)); };

    auto* root = new juce::DynamicObject();
    // The var takes hold of root straight away, so the object is released with result.
    juce::var result (root);
    root->setProperty ("name", presetName);

    auto* global = new juce::DynamicObject();
    global->setProperty ("inGain", number (plain ("inGain")));
    global->setProperty ("outGain", number (plain ("outGain")));
    global->setProperty ("autoGain", flag (plain ("autoGain")));
    global->setProperty ("chanMode", index (plain ("chanMode")));
    global->setProperty ("phaseFix", flag (plain ("phaseFix")));
    global->setProperty ("phaseFixAmt", number (plain ("phaseFixAmt")));
    global->setProperty ("pfMode", index (plain ("pfMode")));
    global->setProperty ("polFlip", index (plain ("polFlip")));
    root->setProperty ("global", juce::var (global));

    juce::Array<juce::var> bands;

    for (int i = 0; i < numBands; ++i)
    {
        auto band = [i, &plain] (const char* suffix) { return plain (bandParamID (i, suffix)); };

        // Bands whose "on" value is below 0.5 are left out. The "i" member records each listed
        // band's slot, because the list has gaps.
        if (band ("on") < 0.5f)
            continue;

        auto* object = new juce::DynamicObject();
        object->setProperty ("i", i);
        object->setProperty ("on", 1);
        object->setProperty ("type", index (band ("type")));
        object->setProperty ("freq", number (band ("freq")));
        object->setProperty ("gain", number (band ("gain")));
        object->setProperty ("q", number (band ("q")));
        object->setProperty ("slope", index (band ("slope")));

        // The four dynamics values are written only for dynamic bands. "chan" and "extsc" are
        // written only when they are not 0, which the loader relies on.
        if (isOn (band ("dyn")))
        {
            object->setProperty ("dyn", 1);
            for (auto* suffix : { "dthr", "drat", "datk", "drel" })
                object->setProperty (suffix, number (band (suffix)));
        }

        if (truncated (band ("chan")) != 0)
            object->setProperty ("chan", index (band ("chan")));

        if (isOn (band ("extsc")))
            object->setProperty ("extsc", 1);

        bands.add (juce::var (object));
    }

    root->setProperty ("bands", bands);
    return result;
}

bool PresetManager::savePresetFile (const juce::File& file, const juce::String& presetName) const
{
    // Multi-line JSON with up to 15 decimal places, then converted to CR LF line ends and written
    // through a temporary file.
    const auto text = juce::JSON::toString (createPresetJson (presetName), false, 15);
    return replaceFileWithCrLfText (file, text);
}

bool PresetManager::loadPresetFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return false;

    // A refused or unparsable file gives a void var, so the result is false.
    return applyPresetJson (SafeJson::parseFile (file));
}

bool PresetManager::applyPresetJson (const juce::var& preset)
{
    // This check comes before the batch and clearAllBands, so a preset that is not an object
    // leaves every parameter untouched.
    if (preset.getDynamicObject() == nullptr || preset.isArray())
        return false;

    const ReconfigurationBatch batch (apvts.processor);
    // Bands that the preset does not list end up off, with zero gain and no solo or dynamics.
    clearAllBands();

    auto setNumber = [this] (const juce::String& id, const juce::var& value)
    {
        if (const auto number = SafeJson::toNumber (value))
            setParameterPlainValue (id, (float) *number);
    };

    auto setInteger = [this] (const juce::String& id, const juce::var& value)
    {
        if (const auto integer = SafeJson::toInteger (value))
            setParameterPlainValue (id, (float) *integer);
    };

    // A missing "global" reads as a void var, which is not an object, so every global setting is
    // left as it was.
    const auto& global = preset["global"];

    if (global.getDynamicObject() != nullptr && ! global.isArray())
    {
        auto member = [&global] (const char* key)
        {
            auto* value = findMember (global, key);
            // A missing inGain, outGain, autoGain or chanMode is applied as 0. A missing phaseFix,
            // phaseFixAmt, pfMode or polFlip is skipped and keeps its current value.
            return value != nullptr ? *value : juce::var (0);
        };

        setNumber ("inGain", member ("inGain"));
        setNumber ("outGain", member ("outGain"));
        setInteger ("autoGain", member ("autoGain"));
        setInteger ("chanMode", member ("chanMode"));

        if (auto* value = findMember (global, "phaseFix"))     setInteger ("phaseFix", *value);
        if (auto* value = findMember (global, "phaseFixAmt"))  setNumber ("phaseFixAmt", *value);
        if (auto* value = findMember (global, "pfMode"))       setInteger ("pfMode", *value);
        if (auto* value = findMember (global, "polFlip"))      setInteger ("polFlip", *value);
    }

    if (auto* bands = preset["bands"].getArray())
    {
        for (const auto& band : *bands)
        {
            if (band.getDynamicObject() == nullptr || band.isArray())
                continue;

            auto* indexValue = findMember (band, "i");
            // A missing "i" means band 0. A value that gives no integer (an array, an object, NaN)
            // drops the band, as does an index outside 0..numBands-1.
            const auto index = indexValue != nullptr ? SafeJson::toInteger (*indexValue)
                                                     : std::optional<int> (0);

            if (! index.has_value() || *index < 0 || *index >= numBands)
                continue;

            auto* onValue = findMember (band, "on");
            // A listed band without "on" is switched on.
            setNumber (bandParamID (*index, "on"), onValue != nullptr ? *onValue : juce::var (1));

            for (auto* suffix : bandKeysApplied)
            {
                // Every listed key goes through setNumber, so a value that gives no number leaves
                // that parameter as it was, even for integer settings such as type.
                if (auto* value = findMember (band, suffix))
                    setNumber (bandParamID (*index, suffix), *value);
                else if (isLeftOutAtZero (suffix))
                    setParameterPlainValue (bandParamID (*index, suffix), 0.0f);
            }
        }
    }

    return true;
}

void PresetManager::resetToDefaults()
{
    // These are plain values, not normalised ones, and every one passes through snapping.
    const std::pair<const char*, float> globalDefaults[] = {
        { "inGain", 0.0f }, { "outGain", 0.0f }, { "autoGain", 0.0f }, { "chanMode", 0.0f },
        { "procMode", 0.0f }, { "osMode", 0.0f }, { "phaseFix", 0.0f }, { "phaseFixAmt", 0.5f },
        { "pfMode", 1.0f }, { "polFlip", 0.0f }, { "bypass", 0.0f }, { "anaSpeed", 0.5f }
    };

    const ReconfigurationBatch batch (apvts.processor);

    for (const auto& [id, value] : globalDefaults)
        setParameterPlainValue (id, value);

    for (int band = 0; band < numBands; ++band)
    {
        // Only on, gain, Q, solo, dyn and chan are reset. Type, frequency, slope, the dynamics
        // times and levels, and extsc keep their values.
        setParameterPlainValue (bandParamID (band, "on"), 0.0f);
        setParameterPlainValue (bandParamID (band, "gain"), 0.0f);
        setParameterPlainValue (bandParamID (band, "q"), 0.707f);
        setParameterPlainValue (bandParamID (band, "solo"), 0.0f);
        setParameterPlainValue (bandParamID (band, "dyn"), 0.0f);
        setParameterPlainValue (bandParamID (band, "chan"), 0.0f);
    }
}
