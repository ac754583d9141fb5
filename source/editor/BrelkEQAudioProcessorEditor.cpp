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

    // The graph repaints often and in parts: its pixels are kept, and it blends the frame
    // over them itself, so that each of its repainted pixels reaches the window once.
    graph.setCachedComponentImage (new ComponentSurface (graph, [this] { return graphCover(); }));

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
    const juce::Graphics::ScopedSaveState saved (g);

    if (auto* surface = graphSurface(); surface != nullptr && surface->blendedCover())
        for (const auto& area : graphCoverRegion())
            g.excludeClipRegion (area);

    surfaces.paintFrame (g, getWidth(), getHeight());
}

ComponentSurface::Cover BrelkEQAudioProcessorEditor::graphCover()
{
    // Only where an editor pixel is a device pixel: the frame's image then lines up with
    // the window's pixels, and the editor leaves out of its own drawing exactly the
    // pixels the graph's surface blended it into.
    const auto window = DeviceGrid::inWindow (*this);

    if (! window || window->scale != 1.0f || ! window->fraction.isOrigin())
        return {};

    ComponentSurface::Cover cover;
    cover.image = surfaces.frameImage (getWidth(), getHeight(), 1.0f);
    cover.origin = window->whole;
    cover.region = graphCoverRegion();
    cover.region.offsetAll (window->whole);
    return cover;
}

const ComponentSurface* BrelkEQAudioProcessorEditor::graphSurface() const
{
    return dynamic_cast<const ComponentSurface*> (graph.getCachedComponentImage());
}

juce::RectangleList<int> BrelkEQAudioProcessorEditor::graphCoverRegion() const
{
    juce::RectangleList<int> region (EditorSurfaces::coveredPixels (graph));
    region.subtract (EditorSurfaces::frameClearMiddle (getWidth(), getHeight()));

    // What lies over the graph (the loudness check, a tooltip) gets the frame from the editor.
    for (auto i = getIndexOfChildComponent (&graph) + 1; i < getNumChildComponents(); ++i)
        if (auto* above = getChildComponent (i); above->isVisible())
            region.subtract (above->getBoundsInParent());

    return region;
}

void BrelkEQAudioProcessorEditor::parentHierarchyChanged()
{
    // Inside a host's or the app's window the editor paints every pixel of its own (its
    // backdrop around the panels), so that what lies behind it is never painted under it.
    // As a window of its own it has nothing behind it and stays as it was.
    setOpaque (getParentComponent() != nullptr);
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
