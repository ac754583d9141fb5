/*
 * Turns one peer process's standard output into its uuid, start and end times and a record per
 * scan, so a checker can ask which scans fell in a time window and what each one saw. Lines are
 * matched by their second token, and any line that does not fit one of the three forms is skipped.
 */
#include "InstancePeerLog.h"

InstancePeerLog InstancePeerLog::parse (const juce::String& output)
{
    InstancePeerLog log;

    for (const auto& line : juce::StringArray::fromLines (output))
    {
        auto tokens = juce::StringArray::fromTokens (line, " ", {});
        // Output that does not begin with a plain unsigned number, such as a stray message or an
        // empty line, is ignored rather than misread as an event.
        if (tokens.size() < 2 || ! tokens[0].containsOnly ("0123456789"))
            continue;

        const auto timeMs = tokens[0].getLargeIntValue();

        // A later START line replaces an earlier one, so only the last start is kept.
        if (tokens[1] == "START" && tokens.size() >= 3)
        {
            log.startMs = timeMs;
            log.uuid = tokens[2];
        }
        else if (tokens[1] == "END")
        {
            log.endMs = timeMs;
        }
        else if (tokens[1] == "TICK" && tokens.size() >= 3)
        {
            Tick tick;
            tick.timeMs = timeMs;
            tick.publishMs = tokens[2].getLargeIntValue();
            // Each "uuid=gain" token is split at its first "="; if a uuid repeats within one line,
            // the later gain wins.
            for (int i = 3; i < tokens.size(); ++i)
                tick.gainsByUuid[tokens[i].upToFirstOccurrenceOf ("=", false, false)]
                    = tokens[i].fromFirstOccurrenceOf ("=", false, false).getFloatValue();
            log.ticks.push_back (tick);
        }
    }

    return log;
}

std::vector<InstancePeerLog::Tick> InstancePeerLog::ticksBetween (juce::int64 fromMs, juce::int64 toMs) const
{
    std::vector<Tick> result;
    for (const auto& tick : ticks)
        if (tick.timeMs >= fromMs && tick.timeMs < toMs)
            result.push_back (tick);
    return result;
}

juce::int64 InstancePeerLog::lastPublishMs() const
{
    return ticks.empty() ? -1 : ticks.back().publishMs;
}
