/*
 * Lays label text out to its area and draws it. The text goes on one line when it fits. When
 * wrapping is allowed, it next tries pieces split at double blanks and then a greedy word wrap,
 * and takes a result only if every line fits and the lines fit the height. Otherwise it cuts the
 * text to one line with an ellipsis, keeping the trailing marker. drawLabelText runs
 * layOutLabelText and stacks the lines it returns.
 */
#include "LabelText.h"

#include "ControlShapes.h"

namespace
{
    const juce::String trailingMarker (juce::CharPointer_UTF8 (" \xe2\x80\xa2"));

    // Greedy wrap. Each word is added to the current line until the line would grow wider than
    // width, and then the word starts a new line. A single word wider than width still gets a line
    // of its own, and fitsTheArea then rejects the result.
    juce::StringArray wrapAtBlanks (const juce::Font& font, const juce::String& text, float width)
    {
        juce::StringArray lines;
        juce::String line;

        for (const auto& word : juce::StringArray::fromTokens (text, " ", ""))
        {
            // Runs of blanks give empty tokens. Skipping them collapses several blanks into one.
            if (word.isEmpty())
                continue;

            const auto longer = line.isEmpty() ? word : line + " " + word;
            if (line.isNotEmpty() && font.getStringWidthFloat (longer) > width)
            {
                lines.add (line);
                line = word;
            }
            else
            {
                line = longer;
            }
        }

        if (line.isNotEmpty())
            lines.add (line);

        return lines;
    }
}

juce::StringArray layOutLabelText (const juce::Font& font, const juce::String& text, float width, float height,
                                   bool mayWrap)
{
    if (font.getStringWidthFloat (text) <= width)
        return { text };

    // Example: a height of 30 with a 13 px font gives floor(2.3) = 2 lines. Without mayWrap only
    // one line is allowed, so both wrap attempts below are skipped.
    const auto maxLines = mayWrap ? (int) std::floor (height / font.getHeight()) : 1;

    const auto fitsTheArea = [&] (const juce::StringArray& lines)
    {
        // A one-line result is never accepted here. That case already failed the full-width test
        // at the top, so a single line must go through the ellipsis path.
        auto allFit = lines.size() >= 2 && lines.size() <= maxLines;

        for (const auto& line : lines)
            allFit = allFit && font.getStringWidthFloat (line) <= width;

        return allFit;
    };

    // A double blank parts a text into its pieces ("LIN 47.9 ms  8x CPU!"): one a line
    // where they fit, else wherever a blank comes.
    juce::StringArray parts;
    // Example: "LIN 47.9 ms  8x CPU!" yields "LIN 47.9 ms" and then "8x CPU!". Each piece is
    // trimmed, so a third blank after a double blank does not lead the next piece.
    for (auto rest = text; rest.isNotEmpty(); rest = rest.fromFirstOccurrenceOf ("  ", false, false))
    {
        parts.add (rest.upToFirstOccurrenceOf ("  ", false, false).trim());
        if (! rest.contains ("  "))
            break;
    }
    // Four or more blanks in a row leave empty pieces, which would otherwise count as lines.
    parts.removeEmptyStrings();

    if (maxLines >= 2)
    {
        // The double-blank split is tried before the greedy wrap, and only when the text has a
        // double blank. Without one, parts holds only the whole text, which already failed to fit.
        if (text.contains ("  ") && fitsTheArea (parts))
            return parts;

        if (const auto lines = wrapAtBlanks (font, text, width); fitsTheArea (lines))
            return lines;
    }

    // The length check keeps a text that is only the marker out of this branch, so the name is
    // never empty.
    if (text.endsWith (trailingMarker) && text.length() > trailingMarker.length())
    {
        const auto name = text.dropLastCharacters (trailingMarker.length());
        // The name is cut to the width left after the marker, so the marker stays visible after
        // the ellipsis at the end.
        return { fitTextWithEllipsis (font, name, width - font.getStringWidthFloat (trailingMarker)) + trailingMarker };
    }

    return { fitTextWithEllipsis (font, text, width) };
}

void drawLabelText (juce::Graphics& g, const juce::Font& font, const juce::String& text,
                    juce::Rectangle<int> area, juce::Justification justification, bool mayWrap)
{
    const auto lines = layOutLabelText (font, text, (float) area.getWidth(), (float) area.getHeight(), mayWrap);
    const auto lineHeight = font.getHeight();
    const auto blockHeight = lineHeight * (float) lines.size();
    const auto box = area.toFloat();

    // The block is vertically centred by default. Example: an area 40 px tall holding two 13 px
    // lines starts 7 px below the top. The top flag is tested before the bottom flag.
    auto top = box.getY() + (box.getHeight() - blockHeight) / 2.0f;
    if (justification.testFlags (juce::Justification::top))
        top = box.getY();
    else if (justification.testFlags (juce::Justification::bottom))
        top = box.getBottom() - blockHeight;

    // Each line gets a strip one font-height tall, centred vertically in that strip. Only the
    // horizontal part of the justification applies per line.
    const juce::Justification perLine (justification.getOnlyHorizontalFlags() | juce::Justification::verticallyCentred);
    g.setFont (font);

    for (int i = 0; i < lines.size(); ++i)
        g.drawText (lines[i], juce::Rectangle<float> (box.getX(), top + (float) i * lineHeight, box.getWidth(), lineHeight), perLine, false);
}
