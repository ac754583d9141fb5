/*
 * Walks the text once and refuses it as soon as bracket nesting exceeds maxNestingDepth, an
 * integer digit run exceeds 18 digits, or a minus sign is not followed directly by a digit. Inside
 * a quoted string, only escapes and the closing quote matter.
 */
#include "JsonTextGuard.h"

namespace
{
    // An integer part with more digits than this could overflow the parser's int64.
    constexpr int maxIntegerDigits = 18;

    bool isDigit (juce::juce_wchar c) { return c >= '0' && c <= '9'; }
}

bool isJsonTextSafeToParse (const juce::String& text, int maxNestingDepth)
{
    int depth = 0;
    int digitRun = 0;
    bool runIsFraction = false;
    juce::juce_wchar quote = 0;
    juce::juce_wchar previous = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (quote != 0)
        {
            if (c == '\\')
            {
                // A backslash as the last character has nothing to escape, so the text is refused.
                if (p.isEmpty())
                    return false;

                p.getAndAdvance();
            }
            else if (c == quote)
            {
                quote = 0;
            }

            previous = c;
            continue;
        }

        if (isDigit (c))
        {
            // A run that starts right after '.' is a fraction and may be any length:
            // 0.1234567890123456789 passes, while the same 19 digits without the point are
            // refused.
            if (digitRun++ == 0)
                runIsFraction = (previous == '.');

            if (digitRun > maxIntegerDigits && ! runIsFraction)
                return false;

            previous = c;
            continue;
        }

        digitRun = 0;

        switch (c)
        {
            case '"':
            case '\'':
                quote = c;
                break;

            case '{':
            case '[':
                if (++depth > maxNestingDepth)
                    return false;
                break;

            case '}':
            case ']':
                // Extra closing brackets are left to the parser, and depth never goes below zero.
                depth = juce::jmax (0, depth - 1);
                break;

            case '-':
                // At the end of the text *p reads the terminating null, which is not a digit, so a
                // trailing minus sign is refused.
                if (! isDigit (*p))
                    return false;
                break;

            default:
                break;
        }

        previous = c;
    }

    return true;
}
