/*
 * Tests how the processor saves and restores its parameters. Saved state is a wrapper: the bytes
 * "VC2!", a little-endian 32-bit length, the UTF-8 XML and a trailing zero byte. wrapXml builds
 * this wrapper by hand so crafted data can be fed to setStateInformation. The tests cover a full
 * round trip, the wrapper's layout, a lower-case root tag with defaults for missing parameters,
 * and malformed blocks that must leave every parameter as it was.
 */
#include "processor/BrelkEQAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
    // Converts a plain value into the parameter's 0..1 range before setting it, so the host is
    // notified as well.
    void setPlain (BrelkEQAudioProcessor& p, const juce::String& id, float value)
    {
        auto* parameter = p.apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    float plain (BrelkEQAudioProcessor& p, const juce::String& id)
    {
        return p.apvts.getRawParameterValue (id)->load();
    }

    // Normalised values in getParameters order, so two vectors are equal only when every parameter
    // matches.
    std::vector<float> allValues (BrelkEQAudioProcessor& p)
    {
        std::vector<float> values;
        for (auto* parameter : p.getParameters())
            values.push_back (parameter->getValue());
        return values;
    }

    juce::MemoryBlock wrapXml (const juce::String& xmlText)
    {
        juce::MemoryBlock block;
        juce::MemoryOutputStream out (block, false);
        out.write ("VC2!", 4);
        // The length counts the UTF-8 bytes of the text and excludes the trailing zero byte.
        out.writeInt ((int) xmlText.getNumBytesAsUTF8());
        out << xmlText;
        out.writeByte (0);
        return block;
    }

    void changeSome (BrelkEQAudioProcessor& p)
    {
        setPlain (p, "b4_on", 1);
        setPlain (p, "b4_freq", 1234.5f);
        setPlain (p, "b4_gain", -7.25f);
        setPlain (p, "b4_q", 3.3f);
        setPlain (p, "b17_type", 7);
        setPlain (p, "b17_dyn", 1);
        setPlain (p, "outGain", 4.5f);
        setPlain (p, "anaTilt", 0);
    }
}

TEST (ProcessorState, RoundTripRestoresEveryParameter)
{
    BrelkEQAudioProcessor source;
    changeSome (source);
    juce::MemoryBlock state;
    source.getStateInformation (state);

    BrelkEQAudioProcessor target;
    target.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (allValues (target), allValues (source));
    EXPECT_NEAR (plain (target, "b4_freq"), 1234.5f, 0.01f);
}

TEST (ProcessorState, WrapperLayout)
{
    BrelkEQAudioProcessor p;
    juce::MemoryBlock state;
    // The block already holds seven bytes; the magic check below passes only if
    // getStateInformation replaces the contents instead of appending.
    state.append ("garbage", 7);
    p.getStateInformation (state);

    const auto* bytes = static_cast<const uint8_t*> (state.getData());
    ASSERT_GT (state.getSize(), 9u);
    EXPECT_EQ (std::memcmp (bytes, "VC2!", 4), 0);
    const auto length = juce::ByteOrder::littleEndianInt (bytes + 4);
    // Nine bytes of overhead: 4 for the magic, 4 for the length and 1 for the trailing zero.
    EXPECT_EQ (length, state.getSize() - 9);
    EXPECT_EQ (bytes[state.getSize() - 1], 0);
    const auto text = juce::String::fromUTF8 ((const char*) bytes + 8, (int) length);
    EXPECT_TRUE (text.startsWith ("<?xml"));
    EXPECT_FALSE (text.containsChar ('\n'));
    EXPECT_TRUE (text.contains ("<BRELK_EQ"));
}

TEST (ProcessorState, LowerCaseRootTagIsAccepted)
{
    BrelkEQAudioProcessor p;
    const auto block = wrapXml ("<?xml version=\"1.0\"?><brelk_eq><PARAM id=\"b4_gain\" value=\"6.5\"/></brelk_eq>");
    // This is set beforehand so the check below shows that a parameter missing from the state is
    // reset, not left as it was.
    setPlain (p, "b5_gain", 3.0f);
    p.setStateInformation (block.getData(), (int) block.getSize());

    EXPECT_NEAR (plain (p, "b4_gain"), 6.5f, 1.0e-4f);
    EXPECT_NEAR (plain (p, "b5_gain"), 0.0f, 1.0e-6f) << "a parameter missing from the state takes its default";

    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    // Saving again writes the upper-case tag, whichever case was read.
    EXPECT_TRUE (juce::String::fromUTF8 ((const char*) saved.getData() + 8, (int) saved.getSize() - 9).contains ("<BRELK_EQ"));
}

TEST (ProcessorState, BadDataLeavesParametersUnchanged)
{
    const auto goodXml = juce::String ("<?xml version=\"1.0\"?><BRELK_EQ><PARAM id=\"b4_gain\" value=\"6.5\"/></BRELK_EQ>");
    auto wrongMagic = wrapXml (goodXml);
    static_cast<char*> (wrongMagic.getData())[0] = 'X';
    auto zeroLength = wrapXml (goodXml);
    // Zeroes the four length bytes and leaves the XML in place.
    std::memset (static_cast<char*> (zeroLength.getData()) + 4, 0, 4);
    const auto otherTag = wrapXml ("<?xml version=\"1.0\"?><OTHER><PARAM id=\"b4_gain\" value=\"6.5\"/></OTHER>");
    const auto notXml = wrapXml ("this is not xml");
    // The header claims 16 bytes of XML, but none follow; the 8 bytes include the string literal's
    // terminating zero.
    const juce::MemoryBlock shortData ("VC2!\x10\0\0", 8);

    for (const auto* block : std::vector<const juce::MemoryBlock*> { &wrongMagic, &zeroLength, &otherTag, &notXml, &shortData })
    {
        // Each case gets a fresh processor with the same changes, so one bad block cannot affect
        // the next.
        BrelkEQAudioProcessor p;
        changeSome (p);
        const auto before = allValues (p);
        p.setStateInformation (block->getData(), (int) block->getSize());
        EXPECT_EQ (allValues (p), before);
    }
}
