#include "BrelkEQAudioProcessorEditor.h"

#include "EditorLayout.h"
#include "NoiseTexture.h"

namespace
{
    constexpr int timerIntervalMs = 350;
    constexpr int tooltipDelayMs = 550;
}

BrelkEQAudioProcessorEditor::BrelkEQAudioProcessorEditor (BrelkEQAudioProcessor& p)
    : AudioProcessorEditor (p), audioProcessor (p)
{
    setLookAndFeel (&lookAndFeel);
    audioProcessor.analysisEnabled.store (true);

    addAndMakeVisible (topBar);
    addAndMakeVisible (graph);
    addAndMakeVisible (meterPanel);
    addAndMakeVisible (bandPanel);

    // Each fills its whole area.
    topBar.setOpaque (true);
    bandPanel.setOpaque (true);

    tooltips = std::make_unique<HoverTooltips> (*this, tooltipDelayMs);

    addChildComponent (masterCheckPanel);
    masterCheckPanel.setAlwaysOnTop (true);

    graph.onBandSelected = [this] (int band) { onGraphBandSelected (band); };
    bandPanel.selectBand (graph.selectedBand);
    topBar.onCheckToggled = [this] (bool show) { showMasterCheck (show); };

    using namespace EditorLayout;
    setResizable (true, true);
    setResizeLimits (minimumWidth, minimumHeight, 1920, 1120);
    setConstrainer (&sizeLimits);

    if (auto* limits = getConstrainer())
    {
        limits->setFixedAspectRatio (aspectRatio);
        limits->setMinimumSize (minimumWidth, minimumHeight);
        limits->setMaximumSize (maximumWidth, maximumHeight);
    }

    setSize (defaultWidth, defaultHeight);

    sizeCheckPending = true;
    startTimer (timerIntervalMs);
}

BrelkEQAudioProcessorEditor::~BrelkEQAudioProcessorEditor()
{
    // First, so the audio thread stops feeding the analysers from its next block on.
    audioProcessor.analysisEnabled.store (false);
    stopTimer();
    setLookAndFeel (nullptr);
}

//==============================================================================
void BrelkEQAudioProcessorEditor::paint (juce::Graphics& g)
{
    // Every panel paints all of its pixels: the backdrop is only drawn around them.
    for (auto* panel : { static_cast<juce::Component*> (&topBar), static_cast<juce::Component*> (&graph),
                         static_cast<juce::Component*> (&meterPanel), static_cast<juce::Component*> (&bandPanel) })
        g.excludeClipRegion (EditorSurfaces::coveredPixels (*panel));

    surfaces.paintBackground (g, getWidth(), getHeight(), noiseTexture);
}

void BrelkEQAudioProcessorEditor::paintOverChildren (juce::Graphics& g)
{
    surfaces.paintFrame (g, getWidth(), getHeight());
}

void BrelkEQAudioProcessorEditor::resized()
{
    const auto width = getWidth();
    const auto height = getHeight();

    if ((! noiseTexture.isValid() || noiseTexture.getWidth() != width || noiseTexture.getHeight() != height)
        && width > 0 && height > 0)
        rebuildNoiseTexture (width, height);

    const auto placement = EditorLayout::compute (width, height);

    for (auto* panel : { static_cast<juce::Component*> (&topBar), static_cast<juce::Component*> (&graph),
                         static_cast<juce::Component*> (&meterPanel), static_cast<juce::Component*> (&bandPanel) })
        panel->setTransform (placement.transform);

    topBar.setBounds (EditorLayout::topBarArea);
    bandPanel.setBounds (EditorLayout::bandPanelArea);
    meterPanel.setBounds (EditorLayout::meterPanelArea);
    graph.setBounds (EditorLayout::graphArea);

    masterCheckPanel.setBounds (placement.masterCheckBounds);
}

void BrelkEQAudioProcessorEditor::rebuildNoiseTexture (int width, int height)
{
    noiseTexture = makeNoiseTexture (width, height);
    surfaces.clear();
}

//==============================================================================
void BrelkEQAudioProcessorEditor::timerCallback()
{
    // Both are throttled to once per InstancePublisher::minIntervalMs, well under the
    // timer's period, so each tick publishes and then scans.
    audioProcessor.instancePublisher.publish();
    audioProcessor.instancePublisher.scanOthers();
    tooltips->dropWhenPointerAway();

    if (graph.hasHover())
        graph.followPointer (juce::Desktop::getMousePosition().toFloat());

    if (sizeCheckPending)
    {
        sizeCheckPending = false;

        // A slow first tick may come after the user has dragged the corner.
        if (! sizeLimits.hasUserResized()
            && (getWidth() != EditorLayout::defaultWidth || getHeight() != EditorLayout::defaultHeight))
            setSize (EditorLayout::defaultWidth, EditorLayout::defaultHeight);
    }
}

void BrelkEQAudioProcessorEditor::onGraphBandSelected (int band)
{
    // Never synchronously: the graph calls this from inside its own mouse handling.
    juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<BrelkEQAudioProcessorEditor> (this), band]
    {
        if (safeThis != nullptr)
            safeThis->bandPanel.selectBand (band);
    });
}

void BrelkEQAudioProcessorEditor::showMasterCheck (bool show)
{
    masterCheckPanel.setVisible (show);

    if (! show)
        return;

    masterCheckPanel.toFront (true);
    resized();
    masterCheckPanel.repaint();
}
