/*
 * Screens JSON text byte by byte before JUCE parses it: size, bracket depth and the length of each
 * number outside strings. Anything over a limit gives a void var instead of a parse. parseFile
 * checks the file size before loading, and toNumber and toInteger read parsed values.
 */
#include "SafeJson.h"

#include <cmath>

namespace SafeJson
{
namespace
{
    bool isDigit (char c) noexcept     { return c >= '0' && c <= '9'; }
    bool isSpace (char c) noexcept     { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    // Checks one number starting at text[pos]; on success pos is left on its last character.
    bool scanNumber (const char* text, size_t size, size_t& pos)
    {
        // A minus may be followed by white space and must then reach a digit: "- 5" passes, while
        // "-x" and a trailing "-" are refused.
        if (text[pos] == '-')
        {
            ++pos;
            // The parser allows white space between the sign and the digits.
            while (pos < size && isSpace (text[pos]))
                ++pos;

            if (pos >= size || ! isDigit (text[pos]))
                return false;
        }

        int integerDigits = 0;
        while (pos < size && isDigit (text[pos]))
        {
            // Eighteen digits always fit in an int64. A nineteenth could overflow it.
            if (++integerDigits > maxIntegerDigits)
                return false;
            ++pos;
        }

        if (pos < size && text[pos] == '.')
        {
            // Fraction digits are not counted, since they do not build up an integer.
            ++pos;
            while (pos < size && isDigit (text[pos]))
                ++pos;
        }

        if (pos < size && (text[pos] == 'e' || text[pos] == 'E'))
        {
            ++pos;
            if (pos < size && (text[pos] == '+' || text[pos] == '-'))
                ++pos;

            int exponentDigits = 0;
            while (pos < size && isDigit (text[pos]))
            {
                // Leading zeros of an exponent are not counted: "1e00005" has one counted digit
                // and passes, while "1e12345" has five and is refused.
                if (exponentDigits > 0 || text[pos] != '0')
                    if (++exponentDigits > maxExponentDigits)
                        return false;
                ++pos;
            }
        }

        // This leaves pos on the number's last character, so the caller's ++pos lands on the
        // character that ended it, for example a ']' that must still lower the depth.
        --pos;
        return true;
    }
}

bool isSafeToParse (const juce::String& text)
{
    const auto* data = text.toRawUTF8();
    const auto size = text.getNumBytesAsUTF8();

    // The whole text is refused before any scanning when it exceeds maxFileBytes of UTF-8.
    if ((juce::int64) size > maxFileBytes)
        return false;

    int depth = 0;
    char quote = 0;

    for (size_t pos = 0; pos < size; ++pos)
    {
        const char c = data[pos];

        if (quote != 0)
        {
            if (c == '\\')
                ++pos;
            else if (c == quote)
                quote = 0;

            continue;
        }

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
                // A closing bracket with no matching opener is refused outright.
                if (--depth < 0)
                    return false;
                break;

            default:
                if (c == '-' || isDigit (c))
                    if (! scanNumber (data, size, pos))
                        return false;
                break;
        }
    }

    return true;
}

juce::var parse (const juce::String& text)
{
    if (! isSafeToParse (text))
        return {};

    return juce::JSON::parse (text);
}

juce::var parseFile (const juce::File& file)
{
    // The size is checked before the file is read, so an oversized file is never loaded into
    // memory.
    if (! file.existsAsFile() || file.getSize() > maxFileBytes)
        return {};

    return parse (file.loadFileAsString());
}

std::optional<double> toNumber (const juce::var& value)
{
    double number = 0.0;

    // Null and undefined read as 0, so a present-but-null member still applies a value.
    if (value.isVoid() || value.isUndefined())
        number = 0.0;
    else if (value.isBool() || value.isInt() || value.isInt64() || value.isDouble())
        number = static_cast<double> (value);
    else if (value.isString())
        number = value.toString().getDoubleValue();
    else
        return std::nullopt;

    if (! std::isfinite (number))
        return std::nullopt;

    return number;
}

std::optional<int> toInteger (const juce::var& value)
{
    const auto number = toNumber (value);

    if (! number.has_value())
        return std::nullopt;

    // Truncation goes toward zero, so -2.7 gives -2, and 3e9 is outside the int range and gives no
    // value.
    const auto truncated = std::trunc (*number);

    if (truncated < (double) std::numeric_limits<int>::min()
        || truncated > (double) std::numeric_limits<int>::max())
        return std::nullopt;

    return (int) truncated;
}
}
