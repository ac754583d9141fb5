/*
 * Builds the factory preset list from JSON resources embedded in the binary, parsing them afresh
 * on every call, and applies one by its position. The list and applyFactoryPreset walk the
 * resources in the same order, so a menu index matches the preset applied.
 */
#include "FactoryPresets.h"
#include "PresetManager.h"

#if BRELK_HAS_BINARY_DATA
 #include "BinaryData.h"
#endif

FactoryPresetInfo makeFactoryPresetInfo (const juce::var& preset)
{
    const juce::var* category = nullptr;

    // The category is looked up by pointer so that only a missing one falls back to "Presets"; one
    // stored as empty text stays empty.
    if (auto* object = preset.getDynamicObject())
        category = object->getProperties().getVarPointer ("category");

    return { preset["name"].toString(),
             category != nullptr ? category->toString() : juce::String ("Presets"),
             preset["description"].toString() };
}

juce::Array<juce::var> PresetManager::loadFactoryPresets (juce::StringArray& names)
{
    names.clear();
    juce::Array<juce::var> presets;

   #if BRELK_HAS_BINARY_DATA
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        if (! juce::String (BinaryData::originalFilenames[i]).endsWithIgnoreCase (".json"))
            continue;

        int size = 0;
        const auto* data = BinaryData::getNamedResource (BinaryData::namedResourceList[i], size);

        if (data == nullptr)
            continue;

        const auto text = juce::String::createStringFromData (data, size);
        auto preset = juce::JSON::parse (text);

        // Text that fails to parse, or parses to anything but a JSON object, is skipped and leaves
        // no gap in the indices.
        if (preset.getDynamicObject() == nullptr || preset.isArray())
            continue;

        names.add (preset["name"].toString());
        presets.add (preset);
    }
   #endif

    return presets;
}

juce::Array<FactoryPresetInfo> PresetManager::getFactoryPresetList()
{
    juce::StringArray names;
    juce::Array<FactoryPresetInfo> list;

    for (const auto& preset : loadFactoryPresets (names))
        list.add (makeFactoryPresetInfo (preset));

    return list;
}

bool PresetManager::applyFactoryPreset (int index)
{
    juce::StringArray names;
    const auto presets = loadFactoryPresets (names);

    // An index outside the list returns false without applying anything; without embedded data
    // every index fails.
    if (! juce::isPositiveAndBelow (index, presets.size()))
        return false;

    return applyPresetJson (presets.getReference (index));
}
