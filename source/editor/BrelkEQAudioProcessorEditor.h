#pragma once

#include "processor/BrelkEQAudioProcessor.h"

#include "EditorSizeLimits.h"
#include "EditorSurfaces.h"
#include "HoverTooltips.h"
#include "graph/EQGraphComponent.h"
#include "look/BrelkLookAndFeel.h"
#include "panels/BandControlPanel.h"
#include "panels/MasterCheckPanel.h"
#include "panels/MeterPanel.h"
#include "render/ComponentSurface.h"
#include "topbar/TopBar.h"

#include <memory>

// The plug-in's window: the panels laid out in a 1200 x 700 design space scaled to the
// window, the backdrop and frame, tooltips, and the timer that shares this instance's
// bands with the other running instances. While it exists the processor feeds its
// meters and analysers.
class BrelkEQAudioProcessorEditor : public juce::AudioProcessorEditor,
                                    public juce::Timer
{
public:
    explicit BrelkEQAudioProcessorEditor (BrelkEQAudioProcessor& p);
    ~BrelkEQAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void parentHierarchyChanged() override;
    void timerCallback() override;

    // The panels, for tests and tools that drive the editor.
    TopBar& getTopBar() noexcept                        { return topBar; }
    EQGraphComponent& getGraph() noexcept               { return graph; }
    MeterPanel& getMeterPanel() noexcept                { return meterPanel; }
    BandControlPanel& getBandPanel() noexcept           { return bandPanel; }
    MasterCheckPanel& getMasterCheckPanel() noexcept    { return masterCheckPanel; }
    const juce::Image& getNoiseTexture() const noexcept { return noiseTexture; }

private:
    void onGraphBandSelected (int band);
    void showMasterCheck (bool show);
    void rebuildNoiseTexture (int width, int height);

    // The frame as the graph's surface blends it over the graph's pixels, and where (editor
    // pixels): the graph's own whole pixels that nothing else of the editor covers and the
    // frame does.
    ComponentSurface::Cover graphCover();
    juce::RectangleList<int> graphCoverRegion() const;
    const ComponentSurface* graphSurface() const;

    // The host may size the editor before it is shown; the first tick restores the
    // default size once, unless the user has already resized it by then.
    bool sizeCheckPending = false;
    EditorSizeLimits sizeLimits;
    juce::Image noiseTexture;
    EditorSurfaces surfaces;

    BrelkEQAudioProcessor& audioProcessor;
    BrelkLookAndFeel lookAndFeel;

    TopBar topBar { audioProcessor };
    EQGraphComponent graph { audioProcessor };
    MeterPanel meterPanel { audioProcessor };
    BandControlPanel bandPanel { audioProcessor };
    MasterCheckPanel masterCheckPanel { audioProcessor };

    std::unique_ptr<HoverTooltips> tooltips;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrelkEQAudioProcessorEditor)
};
