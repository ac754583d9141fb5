#include "InstanceSnapshot.h"

#include "JsonTextGuard.h"

#include <cmath>
#include <limits>

namespace
{
    // A snapshot nests three levels deep (object, "bands" array, band object).
    constexpr int maxNestingDepth = 8;
    constexpr int numFilterTypes = 8;

    bool isNumber (const juce::var& v)
    {
        return v.isInt() || v.isInt64() || v.isDouble() || v.isBool();
    }

    // Numbers that do not fit the target type count as absent, so that a hostile file
    // cannot reach an undefined conversion.
    template <typename Int>
    Int readInteger (const juce::var& v)
    {
        if (v.isInt() || v.isInt64() || v.isBool())
        {
            const auto value = static_cast<juce::int64> (v);
            if (value >= (juce::int64) std::numeric_limits<Int>::min()
                && value <= (juce::int64) std::numeric_limits<Int>::max())
                return static_cast<Int> (value);
            return 0;
        }

        if (v.isDouble())
        {
            const auto value = static_cast<double> (v);
            // Both limits are exactly representable as doubles (-2^n and 2^n).
            const auto lowest = (double) std::numeric_limits<Int>::min();
            const auto beyondHighest = -lowest;
            if (std::isfinite (value) && value >= lowest && value < beyondHighest)
                return static_cast<Int> (value);
            return 0;
        }

        return 0;
    }

    float readFloat (const juce::var& v)
    {
        if (! isNumber (v))
            return 0.0f;

        const auto value = static_cast<double> (v);
        if (! std::isfinite (value) || std::abs (value) > (double) std::numeric_limits<float>::max())
            return 0.0f;

        return static_cast<float> (value);
    }

    bool readBool (const juce::var& v)
    {
        return static_cast<bool> (v);
    }

    // The filter type indexes lookup tables downstream: anything unknown is a bell.
    int readFilterType (const juce::var& v)
    {
        const auto type = readInteger<int> (v);
        return juce::isPositiveAndBelow (type, numFilterTypes) ? type : 0;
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
    if (text.getNumBytesAsUTF8() > (size_t) maxInstanceFileBytes
        || ! isJsonTextSafeToParse (text, maxNestingDepth))
        return false;

    juce::var parsed;
    if (juce::JSON::parse (text, parsed).failed())
        return false;

    auto* root = parsed.getDynamicObject();
    if (root == nullptr)
        return false;

    snapshot.uuid = root->getProperty ("uuid").toString();
    snapshot.name = root->getProperty ("name").toString();
    snapshot.stamp = readInteger<juce::int64> (root->getProperty ("stamp"));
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
