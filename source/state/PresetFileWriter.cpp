/*
 * Writes text to a hidden temporary file beside the target and swaps it in only after the write,
 * the flush and the size on disk have all checked out.
 */
#include "PresetFileWriter.h"

juce::String withCrLfLineEnds (const juce::String& text)
{
    // CR LF pairs are folded to LF first so they do not become CR CR LF: "a\r\nb\nc" becomes
    // "a\r\nb\r\nc".
    return text.replace ("\r\n", "\n").replace ("\n", "\r\n");
}

bool replaceFileWithCrLfText (const juce::File& target, const juce::String& text)
{
    // Without a real parent directory there is nowhere to put the temporary file beside the
    // target.
    if (target == juce::File() || target.isDirectory() || ! target.getParentDirectory().isDirectory())
        return false;

    const auto converted = withCrLfLineEnds (text);
    const auto numBytes = converted.getNumBytesAsUTF8();

    juce::TemporaryFile temp (target, juce::TemporaryFile::useHiddenFile);

    {
        juce::FileOutputStream out (temp.getFile());

        if (! out.openedOk() || ! out.write (converted.toRawUTF8(), numBytes))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    // The stream has been closed: make sure all of it reached the file before the swap.
    if (temp.getFile().getSize() != (juce::int64) numBytes)
        return false;

    return temp.overwriteTargetFileWithTemporary();
}
