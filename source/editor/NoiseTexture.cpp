/*
 * Builds a transparent grain image by drawing one random number per pixel and painting only a few
 * pixels, as a light warm speck, a fainter warm speck or a dark speck.
 */
#include "NoiseTexture.h"

juce::Image makeNoiseTexture (int width, int height)
{
    if (width <= 0 || height <= 0)
        return {};

    juce::Image texture (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Random random (20260518);

    const auto warm = juce::Colour (0xfff0d8a8);
    const auto brightSpeck = warm.withAlpha (0.05f);
    const auto faintSpeck = warm.withAlpha (0.025f);
    const auto darkSpeck = juce::Colours::black.withAlpha (0.05f);

    const juce::Image::BitmapData pixels (texture, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            // The draw falls in 0..99: 0 to 1 (2 %) gives a bright speck, 2 to 5 (4 %) a faint
            // one, and 97 to 99 (3 %) a dark one. The other 91 % keep the cleared, transparent
            // pixel.
            const auto r = random.nextInt (100);

            if (r < 2)
                pixels.setPixelColour (x, y, brightSpeck);
            else if (r < 6)
                pixels.setPixelColour (x, y, faintSpeck);
            else if (r >= 97)
                pixels.setPixelColour (x, y, darkSpeck);
        }
    }

    return texture;
}
