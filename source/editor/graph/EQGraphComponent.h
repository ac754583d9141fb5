#pragma once

#include "GraphBandView.h"
#include "GraphGeometry.h"
#include "DynamicsTextPlacement.h"
#include "InfoBoxLayout.h"
#include "NodeHitTest.h"
#include "ProblemZones.h"
#include "ReadoutPlacement.h"
#include "LinkedMarkers.h"
#include "ResponseCurveCache.h"
#include "SpectrumTraces.h"
#include "TraceRepaintPace.h"
#include "GraphLayers.h"
#include "editor/ParameterWake.h"
#include "editor/TickPace.h"
#include "processor/BrelkEQAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class SpectrumAnalyser;


// The response graph: every enabled band as a node on a log-frequency plot, which
// the user creates (double-click), selects (click, Shift/Ctrl-click, lasso), drags
// alone or as a group, re-shapes with the wheel, edits through a menu and deletes.
// Every edit is a parameter write; what is shown comes from the band view.
class EQGraphComponent : public juce::Component,
                         public juce::Timer
{
public:
    static constexpr int numBands = GraphBandView::numBands;

    explicit EQGraphComponent (BrelkEQAudioProcessor& p);
    ~EQGraphComponent() override;

    //==============================================================================
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void parentSizeChanged() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    void timerCallback() override;

    //==============================================================================
    // The mouse handlers' work, by position and modifiers (and the time, where it
    // matters), so it can be driven without real mouse events.
    void pressAt (juce::Point<float> position, juce::ModifierKeys mods);
    void dragTo (juce::Point<float> position, juce::int64 nowMs);
    void release();
    void hoverAt (juce::Point<float> position);
    // A hover shows only while the pointer is over the graph: it follows the pointer at
    // this screen position when the graph is what lies under it there, else it ends.
    // For moments when the graph moves under the pointer (a resize) or the pointer may
    // have left without an exit event.
    void followPointer (juce::Point<float> screenPosition);
    void endHover();
    bool hasHover() const noexcept { return hoverBand != -1 || hoverPosition != juce::Point<float> (-1.0f, -1.0f); }
    void doubleClickAt (juce::Point<float> position, juce::int64 nowMs);
    void wheelAt (juce::Point<float> position, float deltaY, double nowMs);

    //==============================================================================
    // Geometry of the current size.
    GraphGeometry getGeometry() const noexcept;
    juce::Rectangle<float> getPlotArea() const noexcept { return getGeometry().getPlotArea(); }
    juce::Rectangle<float> getZoneStripArea() const noexcept { return getGeometry().getZoneStripArea(); }
    juce::Rectangle<float> getKeyboardArea() const noexcept { return getGeometry().getKeyboardArea(); }
    float frequencyToX (float frequencyHz) const noexcept { return getGeometry().frequencyToX (frequencyHz); }
    float xToFrequency (float x) const noexcept { return getGeometry().xToFrequency (x); }
    float gainToY (float gainDb) const noexcept { return getGeometry().gainToY (gainDb); }
    float yToGain (float y) const noexcept { return getGeometry().yToGain (y); }

    // Where the dynamic bands' threshold labels, live gain badges and gain reduction texts
    // go at a device scale (the labels' font grows on small screens).
    DynamicsTextPlacement::Layout layoutDynamicsTexts (juce::Rectangle<float> plot, float deviceScale) const;

    // Node height: at the band's gain for Bell, shelves and Tilt, else on its own curve at its frequency.
    float getNodeY (int band) const noexcept;
    juce::Point<float> getNodePosition (int band) const noexcept;

    //==============================================================================
    // Bands and selection.
    int findNodeAt (juce::Point<float> point) const noexcept;
    // The Q of a band made by a double-click, which the hover preview's bell shows.
    static constexpr float newBandQ = 1.0f;
    // Makes the lowest free band a fresh Stereo Bell of this Q at the point; -1 when all are in use.
    int createBandAt (juce::Point<float> point, float q = newBandQ);
    void setBandParameter (int band, const char* suffix, float value, bool isPlainValue);
    void selectBand (int index);
    void resetBand (int band);
    int countSelected() const noexcept;
    void clearSelection() noexcept;
    bool isSelected (int band) const noexcept { return band >= 0 && band < numBands && selectedFlags[band]; }

    void showBandMenu (int band, juce::Point<float> position);
    void handleBandMenuResult (int band, int id);
    static juce::PopupMenu buildBandMenu (const BandDesign& band, bool soloOn, bool externalSidechainOn);

    // Re-reads the band view (the engine's copy, or the parameters while no audio runs).
    void refreshBandView();
    const GraphBandView& getBandView() const noexcept { return bandView; }

    // Zone analysis and phase/balance status from the output analyser and correlation meter.
    void evaluateZonesAndStatus();

    // What a timer tick brought that the picture shows: new analyser frames (whose
    // changed areas alone are repainted), news in the zone strip alone (or its halos
    // pulse), news anywhere (or an animation runs there).
    struct TickNews
    {
        bool analyserFrames = false, zoneStrip = false, zoneHalos = false, anywhere = false;
    };
    TickNews collectTickNews();
    const TickPace& getTickPace() const noexcept { return tickPace; }

    //==============================================================================
    // Layers of paint.
    void drawGrid (juce::Graphics& g, juce::Rectangle<float> plot);
    void drawResponseCurves (juce::Graphics& g, juce::Rectangle<float> plot);
    void drawLinkedInstances (juce::Graphics& g, juce::Rectangle<float> plot);
    void drawReadout (juce::Rectangle<float> row, float cellWidth, juce::Graphics& g, float xOffset,
                      const juce::String& caption, const juce::String& value);
    void drawBandNodes (juce::Graphics& g, juce::Rectangle<float> plot);
    void drawNodeHalo (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour colour, bool emphasised);
    void drawDynamicsOverlay (juce::Graphics& g, juce::Rectangle<float> plot);
    void drawHoverReadout (juce::Graphics& g, juce::Rectangle<float> plot);
    void drawProblemZones (juce::Graphics& g, juce::Rectangle<float> strip);
    void drawKeyboardStrip (juce::Graphics& g, juce::Rectangle<float> keyboard);

    // Painting's own pieces: the band colour pulled towards its channel, the layers
    // paint draws itself, and the response curves kept between frames.
    juce::Colour getNodeColour (int band) const;
    void drawBackground (juce::Graphics& g);
    void drawAnalyserTraces (juce::Graphics& g, juce::Rectangle<float> plot);
    void drawLiveDynamicCurves (juce::Graphics& g, juce::Rectangle<float> plot);
    void drawLasso (juce::Graphics& g);
    void drawInfoBox (juce::Graphics& g, juce::Rectangle<float> plot);
    void drawPhaseFixChip (juce::Graphics& g, juce::Rectangle<float> plot);
    void updateResponseCurves();
    const ResponseCurveCache& getCurveCache() const noexcept { return curveCache; }
    GraphLayers& getPaintLayers() noexcept { return layers; }
    // The context a frame is drawn into: an image of the graph's own when layers are
    // kept (presentFrame blits it to g), else g itself.
    juce::Graphics& beginFrame (juce::Graphics& g);
    void presentFrame (juce::Graphics& g);
    // Layers 1 and 2 (background and grid), kept as an image while the size stays.
    void drawBackdrop (juce::Graphics& g, juce::Rectangle<float> plot);
    // Layers 9 and 10 (zone strip, keyboard strip); the keyboard kept while its markers stay.
    void drawStrips (juce::Graphics& g);

    //==============================================================================
    std::function<void (int)> onBandSelected;
    ProblemZoneTable zones = makeProblemZones();
    int statusSeverity = 0;
    juce::String statusText;

    BrelkEQAudioProcessor& processor;
    SpectrumTraces traces;
    juce::TextButton ghostButton { "GHOST" };

    int selectedBand = 0;
    int dragBand = -1;
    int hoverBand = -1;
    juce::Point<float> hoverPosition { -1.0f, -1.0f };
    bool selectedFlags[numBands] {};
    bool lassoActive = false;
    juce::Point<float> lassoStart;
    juce::Point<float> lassoEnd;
    float dragStartFrequencies[numBands] {};
    float dragStartGains[numBands] {};

    // Process-wide: a double-click in any graph debounces the others.
    static juce::int64 lastDoubleClickMs;
    static juce::int64 lastLassoRepaintMs;

    // Per graph, so that graphs whose timers alternate each evaluate their zones.
    int zoneTickCounter = 0;

private:
    float parameterValue (int band, int parameterIndex) const noexcept;
    void collectNodes (NodePosition* nodes) const noexcept;
    void moveBandForDrag (int band, float ratio, float gainOffset);
    void endWheelRun() noexcept { wheelRunBand = -1; }
    PlotCanvas::Grid keptGrid (juce::Graphics& g) const;
    // Marks the squares of the kept band images that the live bands draw into.
    void markLiveSquares (const PlotCanvas::Grid& grid, juce::Rectangle<float> bandArea, const std::function<bool (int)>& isLive);
    void drawBandCurve (juce::Graphics& g, int band, float deviceScale);
    void drawInfoBoxContent (juce::Graphics& g, juce::Rectangle<float> plot, int band);
    InfoBoxLayout layoutInfoBox (int band) const;
    juce::Rectangle<float> getInfoBoxBounds (juce::Rectangle<float> plot, int band) const;
    // The controls and boxes drawn over the plot that readouts keep clear of.
    ReadoutPlacement::Obstacles getControlsOverPlot (juce::Rectangle<float> plot) const;
    void drawNode (juce::Graphics& g, int band, juce::Point<float> centre, float radius, bool emphasised);

    GraphBandView bandView;
    std::vector<float> spectrumBins, peakBins;
    int wheelRunBand = -1;
    double lastWheelMs = 0.0;

    // Painting's buffers, reused from frame to frame.
    ResponseCurveCache curveCache;
    LinkedMarkerSet linkedMarkers;
    juce::Path livePath, guidePath, guideDashed;
    // The hover preview's bell and its two stroke outlines, kept while the pointer, the
    // size and the device scale stay as they were.
    juce::Path hoverBell;
    std::array<juce::Path, 2> hoverOutlines;
    uint64_t hoverKey = 0;
    GraphLayers layers;
    // What the last timer tick saw, and how far off the edges its repaints keep.
    static constexpr int tickRepaintInset = 2;
    LinkedMarkerSet tickMarkers;
    uint64_t lastTickKey = 0, lastStripKey = 0;
    bool tickKeySeen = false;
    std::pair<int, int> lastTickFrames { -1, -1 };
    juce::RectangleList<float> changedTraceAreas;
    TraceRepaintPace traceRepaintPace;
    void repaintChangedTraces();
    void repaintZoneHalos();
    // Every frame while anything moves; a few times a second once all has been still for half a second.
    TickPace tickPace { *this, *this, 16, 200, 30 };
    ParameterWake parameterWake { processor, [this] { tickPace.wake(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQGraphComponent)
};
