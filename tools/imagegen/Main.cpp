/*
 * Renders the logo at two sizes and the knob strip at two frame sizes, and writes each as a PNG
 * into the working directory or a folder given relative to it. It exits with 1 at the first folder
 * or file it cannot create.
 */
#include "Artwork.h"

#include <iostream>

namespace
{
    bool writePng (const juce::Image& image, const juce::File& file)
    {
        // FileOutputStream appends to an existing file, so without this step a rerun would leave
        // the old image's bytes ahead of the new ones.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;

        if (! out.openedOk() || ! png.writeImageToStream (image, out))
            return false;

        out.flush();
        // The status is checked after the flush, so a failure while writing the buffered tail is
        // also reported.
        return out.getStatus().wasOk();
    }
}

// Usage: BrelkImageGen [output folder]
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    const auto folder = argc > 1 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[1])
                                 : juce::File::getCurrentWorkingDirectory();

    if (! folder.createDirectory())
    {
        std::cerr << "Cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    const std::pair<const char*, juce::Image> outputs[] = {
        { "brelk-logo.png", drawLogo (logoDesignWidth, logoDesignHeight) },
        { "brelk-logo-120.png", drawLogo (650, 120) },
        { "knob_large.png", drawKnobStrip (300, knobFrameCount) },
        { "knob_small.png", drawKnobStrip (180, knobFrameCount) }
    };

    for (const auto& [name, image] : outputs)
    {
        const auto file = folder.getChildFile (name);

        if (! writePng (image, file))
        {
            std::cerr << "Cannot write " << file.getFullPathName() << "\n";
            return 1;
        }

        std::cout << file.getFullPathName() << ": " << file.getSize() << " bytes\n";
    }

    return 0;
}
