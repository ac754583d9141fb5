/*
 * A palette of fixed ARGB colours shared by the look and panel code. They are declared inline
 * const, so every file that includes this header uses the same single object for each colour.
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's palette: dark, warm, with amber and gold accents.
namespace LookColours
{
    inline const juce::Colour windowBackground { 0xff0a0b0e };
    inline const juce::Colour lightText        { 0xfff3ead8 };
    inline const juce::Colour mutedText        { 0xff9a8d72 };
    inline const juce::Colour amber            { 0xffffc857 };
    inline const juce::Colour face             { 0xff181b20 };
    inline const juce::Colour darkPanel        { 0xff111316 };
    inline const juce::Colour deepShadow       { 0xff05060a };
    inline const juce::Colour bronze           { 0x558a642d };
    inline const juce::Colour cream            { 0xfffff0c2 };
    inline const juce::Colour gold             { 0xffd9a441 };
    inline const juce::Colour knobFallbackFill    { 0xff20242b };
    inline const juce::Colour knobFallbackOutline { 0xff3a4250 };
}
