#include "InstanceSnapshot.h"

#include "SafeJson.h"
#include "processor/ParameterLayout.h"

#include <cmath>
#include <limits>
#include <optional>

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

    // A band value clamped to its parameter's range; empty when it is not a finite
    // number, which makes the whole band unusable.
    std::optional<float> readBandValue (const juce::var& v, float low, float high)
    {
        const auto number = SafeJson::toNumber (v);
        if (! number.has_value())
            return std::nullopt;
        return static_cast<float> (juce::jlimit ((double) low, (double) high, *number));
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

        // The editor takes logarithms of these: out-of-range values are clamped, and a
        // band with a value that is not a finite number is left out.
        const auto frequency = readBandValue (object->getProperty ("f"), minBandFrequency, maxBandFrequency);
        const auto gainDb = readBandValue (object->getProperty ("g"), minBandGainDb, maxBandGainDb);
        const auto q = readBandValue (object->getProperty ("q"), minBandQ, maxBandQ);
        if (! (frequency && gainDb && q))
            continue;

        auto& band = snapshot.bands[(size_t) i];
        band.enabled = readBool (object->getProperty ("on"));
        band.type = readFilterType (object->getProperty ("t"));
        band.frequency = *frequency;
        band.gainDb = *gainDb;
        band.q = *q;
        band.dynamic = readBool (object->getProperty ("dyn"));
    }

    return true;
}
