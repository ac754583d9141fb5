#include "InstancePeerLog.h"

InstancePeerLog InstancePeerLog::parse (const juce::String& output)
{
    InstancePeerLog log;

    for (const auto& line : juce::StringArray::fromLines (output))
    {
        auto tokens = juce::StringArray::fromTokens (line, " ", {});
        if (tokens.size() < 2 || ! tokens[0].containsOnly ("0123456789"))
            continue;

        const auto timeMs = tokens[0].getLargeIntValue();

        if (tokens[1] == "START" && tokens.size() >= 3)
        {
            log.startMs = timeMs;
            log.uuid = tokens[2];
        }
        else if (tokens[1] == "END")
        {
            log.endMs = timeMs;
        }
        else if (tokens[1] == "TICK")
        {
            Tick tick;
            tick.timeMs = timeMs;
            for (int i = 2; i < tokens.size(); ++i)
                tick.gainsByUuid[tokens[i].upToFirstOccurrenceOf ("=", false, false)]
                    = tokens[i].fromFirstOccurrenceOf ("=", false, false).getFloatValue();
            log.ticks.push_back (tick);
        }
    }

    return log;
}

juce::int64 InstancePeerLog::firstSighting (const juce::String& otherUuid, float gain, juce::int64 fromMs) const
{
    for (const auto& tick : ticks)
    {
        const auto found = tick.gainsByUuid.find (otherUuid);
        if (tick.timeMs >= fromMs && found != tick.gainsByUuid.end() && std::abs (found->second - gain) < 0.01f)
            return tick.timeMs;
    }
    return -1;
}

juce::int64 InstancePeerLog::firstAbsence (const juce::String& otherUuid, juce::int64 fromMs) const
{
    for (const auto& tick : ticks)
        if (tick.timeMs >= fromMs && tick.gainsByUuid.count (otherUuid) == 0)
            return tick.timeMs;
    return -1;
}

juce::int64 InstancePeerLog::lastSighting (const juce::String& otherUuid) const
{
    juce::int64 last = -1;
    for (const auto& tick : ticks)
        if (tick.gainsByUuid.count (otherUuid) != 0)
            last = tick.timeMs;
    return last;
}
