#include "InstanceSnapshot.h"

#include "SafeJson.h"

#include <cmath>
#include <limits>

namespace
{
    constexpr int numFilterTypes = 8;

    // Values that are not finite or do not fit the target type count as absent, so that
    // a hostile file cannot reach an undefined conversion.
    juce::int64 readStamp (const juce::var& v)
    {
        if (v.isInt() || v.isInt64())
            return static_cast<juce::int64> (v);

        const auto number = SafeJson::toNumber (v).value_or (0.0);
        // -2^63 and 2^63 are exact doubles.
        const auto limit = -(double) std::numeric_limits<juce::int64>::min();
        return (number >= -limit && number < limit) ? static_cast<juce::int64> (number) : 0;
    }

    float readFloat (const juce::var& v)
    {
        const auto number = SafeJson::toNumber (v).value_or (0.0);
        return std::abs (number) <= (double) std::numeric_limits<float>::max() ? static_cast<float> (number) : 0.0f;
    }

    // The filter type indexes lookup tables downstream: anything unknown is a bell.
    int readFilterType (const juce::var& v)
    {
        const auto type = SafeJson::toInteger (v).value_or (0);
        return juce::isPositiveAndBelow (type, numFilterTypes) ? type : 0;
    }

    bool readBool (const juce::var& v)
    {
        return static_cast<bool> (v);
    }
}

juce::String instanceSnapshotToJson (const InstanceSnapshot& snapshot)
{
    juce::Array<juce::var> bands;

    for (const auto& band : snapshot.bands)
    {
        auto* object = new juce::DynamicObject();
        object->setProperty ("on", band.enabled);
        object->setProperty ("t", band.type);
        object->setProperty ("f", (double) band.frequency);
        object->setProperty ("g", (double) band.gainDb);
        object->setProperty ("q", (double) band.q);
        object->setProperty ("dyn", band.dynamic);
        bands.add (juce::var (object));
    }

    auto* root = new juce::DynamicObject();
    root->setProperty ("uuid", snapshot.uuid);
    root->setProperty ("name", snapshot.name);
    root->setProperty ("stamp", snapshot.stamp);
    root->setProperty ("byp", snapshot.bypassed);
    root->setProperty ("bands", bands);

    return juce::JSON::toString (juce::var (root), true, 15);
}

bool instanceSnapshotFromJson (const juce::String& text, InstanceSnapshot& snapshot)
{
    if (text.getNumBytesAsUTF8() > (size_t) maxInstanceFileBytes || ! SafeJson::isSafeToParse (text))
        return false;

    juce::var parsed;
    if (juce::JSON::parse (text, parsed).failed())
        return false;

    auto* root = parsed.getDynamicObject();
    if (root == nullptr)
        return false;

    snapshot.uuid = root->getProperty ("uuid").toString();
    snapshot.name = root->getProperty ("name").toString();
    snapshot.stamp = readStamp (root->getProperty ("stamp"));
    snapshot.bypassed = readBool (root->getProperty ("byp"));

    const auto* bands = root->getProperty ("bands").getArray();
    if (bands == nullptr)
        return false;

    const auto count = juce::jmin (bands->size(), InstanceSnapshot::numBands);

    for (int i = 0; i < count; ++i)
    {
        auto* object = bands->getReference (i).getDynamicObject();
        if (object == nullptr)
            continue;

        auto& band = snapshot.bands[(size_t) i];
        band.enabled = readBool (object->getProperty ("on"));
        band.type = readFilterType (object->getProperty ("t"));
        band.frequency = readFloat (object->getProperty ("f"));
        band.gainDb = readFloat (object->getProperty ("g"));
        band.q = readFloat (object->getProperty ("q"));
        band.dynamic = readBool (object->getProperty ("dyn"));
    }

    return true;
}
