/*
 * Keeps the pins of a block in step with the connection points of its model, lays them out, paints
 * their labels and relays their requests. Pins sit in two arrays, inputs (with the in-out points)
 * and outputs, whose positions match the point indices; an entry may be null. Initialisation
 * builds them, a refresh makes them children and places them, and a model change rebuilds them
 * while reusing pins whose point still exists. Cables reach the block through the connect and
 * disconnect calls, and cable routing asks it for free lanes around its body. Loop checks start in
 * the model and continue through the output pins.
 */
#include "gui/canvas/XGUIConnectivityComponent.h"
#include "gui/widgets/TextFitting.h"

#include "foundation/XLog.h"
#include "gui/canvas/CanvasDragState.h"
#include "gui/canvas/XGUIIO.h"
#include "gui/canvas/XGUILink.h"
#include "model/XConnectivityComponent.h"
#include "model/XIO.h"

namespace
{
    // Bounds each lane search: with steps of 10 it moves at most 320 pixels from its start.
    constexpr int maxLaneTries = 32;
    constexpr int labelRowHeight = 10;
    const juce::Colour bandLabelColour { 0xFF00FF00 };

    // In-out points are kept among the inputs, so both directions select the input array.
    bool isInputDirection (int direction) noexcept    { return direction == XIO::input || direction == XIO::inOut; }

    void logIndexError (const char* text, int index)
    {
        XUtility::XlogMessageString (XUtility::XlogError, juce::String (text) + juce::String (index));
    }
}

XGUIConnectivityComponent::XGUIConnectivityComponent (XComponent* dataModel)
    : XGUINamedComponent (dataModel)
{
}

XGUIConnectivityComponent::~XGUIConnectivityComponent()
{
    // The arrays own their pins through plain pointers. This component stops listening before it
    // deletes a pin, and unlike removePin it does not tell the canvas listeners.
    for (auto* pins : { &inputPins, &outputPins })
    {
        for (auto* pin : *pins)
        {
            if (pin != nullptr)
            {
                pin->XremoveIOListener (this);
                delete pin;
            }
        }

        pins->clear();
    }
}

//==============================================================================
void XGUIConnectivityComponent::XobjectInitialize()
{
    labelledInputs = labelledOutputs = 0;
    inputCount = outputCount = 0;

    // Without a connectivity model, or with a side set to none, the counts stay zero and no pins
    // are built for that side.
    if (auto* connectivity = getConnectivityModel())
    {
        inputCount = inputSide != ConnectivityPinLayout::none ? connectivity->getInputCount() : 0;
        outputCount = outputSide != ConnectivityPinLayout::none ? connectivity->getOutputCount() : 0;
    }

    // The pins and the minimum size depend on the counts read above, so the counts come first.
    buildPins (true);
    buildPins (false);
    computeMinimumSize();
    XGUINamedComponent::XobjectInitialize();
    // Set last, so a subclass that wants another label colour has to set it after calling this
    // method.
    labelColour = juce::Colours::white;
}

void XGUIConnectivityComponent::buildPins (bool inputs)
{
    auto* connectivity = getConnectivityModel();
    auto& pins = inputs ? inputPins : outputPins;
    // The count from the model may exceed maxPins, so code that walks the pins has to respect the
    // array size as well as the count.
    const int count = juce::jmin (inputs ? inputCount : outputCount, maxPins);

    for (int i = 0; i < count; ++i)
    {
        auto* point = connectivity != nullptr ? (inputs ? connectivity->XgetInputPoint (i) : connectivity->XgetOutputPoint (i)) : nullptr;
        // A point that is missing or yields no pin still adds a null entry. Array index and point
        // index stay equal that way, which is why pins are tested for null before use.
        pins.add (point != nullptr ? createPin (*point) : nullptr);
    }
}

XGUIIO* XGUIConnectivityComponent::createPin (XIO& point)
{
    // Releasing the pointer hands the pin to the caller, which stores it in one of the two owning
    // arrays.
    auto* pin = point.xcreateGUIComponentFromTypeID<XGUIIO> (this).release();

    if (pin == nullptr)
        return nullptr;

    pin->XsetPinStyle (pinStyle);
    // Listening to the pin is what lets its selection and cable requests reach this block's own
    // listeners. Each place that deletes a pin takes this registration back first.
    pin->XaddIOListener (this);
    return pin;
}

void XGUIConnectivityComponent::computeMinimumSize()
{
    const auto minimum = ConnectivityPinLayout::getMinimumSize (frame(), inputSide, inputCount, outputSide, outputCount,
                                                                baseMinimum, extraHeight);
    minimumWidth = minimum.x;
    minimumHeight = minimum.y;
}

void XGUIConnectivityComponent::XrefreshFromDataModel()
{
    // Pins become children here and not when they are created, so pins made by a later rebuild
    // enter the canvas by the same path.
    for (auto* pin : allPins())
        addAndMakeVisible (pin);

    // The bounds first: the pins' cables route from the placed pins.
    XGUINamedComponent::XrefreshFromDataModel();

    for (auto* pin : allPins())
        pin->XrefreshFromDataModel();
}

void XGUIConnectivityComponent::XhideThumbs()
{
    for (auto* pin : allPins())
        pin->XhideThumbs();

    XGUINamedComponent::XhideThumbs();
}

void XGUIConnectivityComponent::XrefreshDisplay()
{
    XrefreshFromDataModel();
    XGUINamedComponent::XrefreshDisplay();
}

void XGUIConnectivityComponent::XsetOperatingMode (int mode, int isEditable)
{
    XGUINamedComponent::XsetOperatingMode (mode, isEditable);

    for (auto* pin : allPins())
        pin->XsetOperatingMode (mode, isEditable);
}

void XGUIConnectivityComponent::XsetSelected (bool shouldBeSelected)
{
    // Read before the base overwrites the state. Pins follow only a real change, so a repeated
    // call leaves pins that were selected singly as they are.
    const bool changed = shouldBeSelected != XisSelected();
    XGUINamedComponent::XsetSelected (shouldBeSelected);

    if (changed)
        for (auto* pin : allPins())
            pin->XsetSelected (shouldBeSelected);
}

bool XGUIConnectivityComponent::XselectByRectangle (int left, int topEdge, int right, int bottom, bool fullyInside)
{
    bool any = XGUINamedComponent::XselectByRectangle (left, topEdge, right, bottom, fullyInside);

    // The pin is asked on the left of the "or", so every pin tests the rectangle. Swapping the
    // operands would stop asking after the first hit.
    for (auto* pin : allPins())
        any = pin->XselectByRectangle (left, topEdge, right, bottom, fullyInside) || any;

    return any;
}

void XGUIConnectivityComponent::XbeginMove()
{
    XGUINamedComponent::XbeginMove();

    // Only visibility changes, so the pins and their cables survive the drag; paint() leaves out
    // the pin labels for the same time.
    for (auto* pin : allPins())
        pin->setVisible (false);
}

void XGUIConnectivityComponent::XendMove()
{
    XGUINamedComponent::XendMove();

    for (auto* pin : allPins())
        pin->setVisible (true);
}

void XGUIConnectivityComponent::XobtainDataFromModel()
{
    auto* connectivity = getConnectivityModel();
    bool changed = false;
    juce::Array<XGUIIO*> keptPins;

    if (connectivity != nullptr)
    {
        // Capped here, so the counts stored below agree with the sizes of the rebuilt arrays.
        const int inputs = inputSide != ConnectivityPinLayout::none ? juce::jmin (connectivity->getInputCount(), maxPins) : 0;
        const int outputs = outputSide != ConnectivityPinLayout::none ? juce::jmin (connectivity->getOutputCount(), maxPins) : 0;

        if (inputSide != ConnectivityPinLayout::none
            && ! xreConstructIOPoints (XIO::input, inputs, inputPins, keptPins, changed))
        {
            XUtility::XlogMessage (XUtility::XlogError, "XGUIConnectivityComponent::XobtainDataFromModel: Error reconstructing input array");
            return;
        }

        if (outputSide != ConnectivityPinLayout::none
            && ! xreConstructIOPoints (XIO::output, outputs, outputPins, keptPins, changed))
        {
            XUtility::XlogMessage (XUtility::XlogError, "XGUIConnectivityComponent::XobtainDataFromModel: Error reconstructing output array");
            return;
        }

        // Stored only after both sides were rebuilt without error; the minimum size is then
        // derived from the new counts.
        inputCount = inputs;
        outputCount = outputs;
        computeMinimumSize();
    }

    XGUINamedComponent::XobtainDataFromModel();

    // The base has already taken over the model's other values, so without new pins the costly
    // placing is skipped.
    if (! changed)
        return;

    XrefreshFromDataModel();
    // Called directly because the refresh lays out the pins only if the block's size changes, and
    // new pins need their places even at the same size.
    resized();

    // Reused pins keep their cables but may have moved to another row, so their paths are updated
    // after the layout.
    for (auto* pin : keptPins)
        pin->XupdateLinkPaths();
}

void XGUIConnectivityComponent::XdetachLinks()
{
    for (auto* pin : allPins())
        pin->XdetachLinks();
}

bool XGUIConnectivityComponent::xreConstructIOPoints (int direction, int count, juce::Array<XGUIIO*>& pins,
                                                      juce::Array<XGUIIO*>& keptPins, bool& changed)
{
    const bool inputs = isInputDirection (direction);
    // An equal count with no pin whose model has gone is taken as unchanged, and the points are
    // then not compared one by one. Null entries do not force a rebuild.
    bool unchanged = pins.size() == count;

    for (auto* pin : pins)
        unchanged = unchanged && (pin == nullptr || pin->XgetDataModel() != nullptr);

    if (unchanged)
        return true;

    juce::Array<XGUIIO*> oldPins;

    // Null entries are left out, so the walk below can use each old pin without a test.
    for (auto* pin : pins)
        if (pin != nullptr)
            oldPins.add (pin);

    // From here on each old pin belongs either to oldPins or, once matched, to pins again;
    // whatever remains in oldPins is deleted.
    pins.clear();
    changed = true;

    auto* connectivity = getConnectivityModel();
    int nextIndex = 0;

    const auto removeOldPins = [this, &oldPins]
    {
        for (auto* pin : oldPins)
            removePin (pin);

        oldPins.clear();
    };

    // Points are matched with old pins in order, by model pointer. With old pins A, B, C and B's
    // point destroyed, points A and C first match A, then drop B and match C, so both survivors
    // keep their cables.
    for (int i = 0; i < count; ++i)
    {
        auto* point = connectivity != nullptr ? (inputs ? connectivity->XgetInputPoint (i) : connectivity->XgetOutputPoint (i)) : nullptr;

        if (point == nullptr)
        {
            // A missing point ends the rebuild: the unmatched old pins are deleted, and the pins
            // gathered so far stay in the array.
            XUtility::XlogMessage (XUtility::XlogError, "XGUIConnectivityComponent::xreConstructIOPoints: Datamodel array has nullpot");
            removeOldPins();
            return false;
        }

        XGUIIO* match = nullptr;

        // The walk goes on from where it stopped; the first pin of another
        // point ends it (that pin is passed, and goes at the end).
        while (nextIndex < oldPins.size())
        {
            auto* old = oldPins.getUnchecked (nextIndex);

            if (old->XgetDataModel() == nullptr)
            {
                // Taken out of the list before it is deleted, so removeOldPins cannot delete it a
                // second time. The index stays, as the next pin has moved into this place.
                oldPins.remove (nextIndex);
                removePin (old);
                continue;
            }

            if (old->XgetDataModel() == point)
            {
                // The index is not advanced here either, because the removal shifts the following
                // pin down to it.
                oldPins.remove (nextIndex);
                match = old;
            }
            else
            {
                ++nextIndex;
            }

            // At most one live old pin is examined for each point. With old pins A, B and points
            // A, X, B, the look for X passes B, so B gets a new pin and its old one is removed at
            // the end.
            break;
        }

        if (match != nullptr)
        {
            // Reported to the caller, which updates the cable paths of these pins once the layout
            // is done.
            keptPins.add (match);
            pins.add (match);
            continue;
        }

        auto* created = createPin (*point);

        if (created == nullptr)
            XUtility::XlogMessage (XUtility::XlogError, "XGUIConnectivityComponent::xreConstructIOPoints: Error creating GUI IO object");

        // A failed creation is logged but still adds its null entry, so later pins keep the index
        // of their points.
        pins.add (created);
    }

    removeOldPins();
    return true;
}

void XGUIConnectivityComponent::removePin (XGUIIO* pin)
{
    pin->XhideThumbs();
    // Cables go while this component still listens, so whatever the pin reports during the
    // detaching is relayed.
    pin->XdetachLinks();
    pin->XremoveIOListener (this);

    // A pin that has not been added as a child was not shown, so only placed pins are reported.
    // The listeners hear of it before the deletion, while the pointer is still good to drop from
    // their lists.
    if (pin->getParentComponent() == this)
    {
        callListeners ([pin] (XGUIComponentListener& l) { l.XguiIORemovedHandler (pin); });
        removeChildComponent (pin);
    }

    delete pin;
}

//==============================================================================
void XGUIConnectivityComponent::XioSelectionChangeBeginHandler()
{
    // Pins report to the block, and the block repeats each report to its own listeners in their
    // terms. A display registered with the block therefore hears of its pins as well.
    callListeners ([] (XGUIComponentListener& l) { l.XguiSelectionChangeBeginHandler(); });
}

void XGUIConnectivityComponent::XioSelectionChangeEndHandler()
{
    callListeners ([] (XGUIComponentListener& l) { l.XguiSelectionChangeEndHandler(); });
}

void XGUIConnectivityComponent::XioDeSelectRequestHandler (XGUIComponent* pin)
{
    callListeners ([pin] (XGUIComponentListener& l) { l.XguiIODeSelectRequestHandler (pin); });
}

void XGUIConnectivityComponent::XioSelectRequestHandler (XGUIComponent* pin)
{
    callListeners ([pin] (XGUIComponentListener& l) { l.XguiIOSelectRequestHandler (pin); });
}

void XGUIConnectivityComponent::XioMultipleSelectRequestHandler (XGUIComponent* pin)
{
    callListeners ([pin] (XGUIComponentListener& l) { l.XguiIOMultipleSelectRequestHandler (pin); });
}

void XGUIConnectivityComponent::XioToggleSelectRequestHandler (XGUIComponent* pin)
{
    callListeners ([pin] (XGUIComponentListener& l) { l.XguiIOToggleSelectRequestHandler (pin); });
}

void XGUIConnectivityComponent::XioLinkRemovedHandler (XGUIComponent* cable)
{
    callListeners ([cable] (XGUIComponentListener& l) { l.XguiLinkRemovedHandler (cable); });
}

void XGUIConnectivityComponent::XioDanteConnectionRequestHandler (XGUIComponent* pin, int positionX, int positionY)
{
    callListeners ([=] (XGUIComponentListener& l) { l.XguiComponentDanteConnectionRequestHandler (pin, positionX, positionY); });
}

void XGUIConnectivityComponent::XioDanteLocateIOObjectRequestHandler (XGUIComponent* pin, int positionX, int positionY,
                                                                      XGUIComponent*& counterpart)
{
    // Captured by reference so that a listener can write the counterpart back to the caller; the
    // listeners run before this call returns.
    callListeners ([&] (XGUIComponentListener& l) { l.XguiComponentDanteLocateIOObjectRequestHandler (pin, positionX, positionY, counterpart); });
}

//==============================================================================
XGUIIO* XGUIConnectivityComponent::XgetInputIO (int index) const     { return inputPins[index]; }
// The JUCE array returns null for an index out of range, so one null test in the callers covers
// both a bad index and a missing pin.
XGUIIO* XGUIConnectivityComponent::XgetOutputIO (int index) const    { return outputPins[index]; }

bool XGUIConnectivityComponent::XgetInputPointContainerStartPosition (int index, int& positionX, int& positionY) const
{
    auto* pin = XgetInputIO (index);

    // On failure the two positions are left unwritten, so the caller has to look at the result
    // before using them.
    if (pin == nullptr)
    {
        logIndexError ("XGUIConnectivityComponent::XgetInputPointContainerStartPosition: Error getting input Point index:", index);
        return false;
    }

    auto& self = const_cast<XGUIConnectivityComponent&> (*this);
    // The pin's place is relative to the block: a block at x 100 with a pin at x 5 gives 105.
    positionX = self.XgetComponentX() + pin->getPinX();
    positionY = self.XgetComponentY() + pin->getPinY();
    return true;
}

bool XGUIConnectivityComponent::XgetOutputPointContainerStartPosition (int index, int& positionX, int& positionY) const
{
    auto* pin = XgetOutputIO (index);

    if (pin == nullptr)
    {
        logIndexError ("XGUIConnectivityComponent::XgetOutputPointContainerStartPosition: Error getting Output Point index:", index);
        return false;
    }

    auto& self = const_cast<XGUIConnectivityComponent&> (*this);
    positionX = self.XgetComponentX() + pin->getPinX();
    positionY = self.XgetComponentY() + pin->getPinY();
    return true;
}

bool XGUIConnectivityComponent::XgetInputPointContainerPosition (int index, int& positionX, int& positionY) const
{
    auto* pin = XgetInputIO (index);

    if (pin == nullptr)
    {
        logIndexError ("XGUIConnectivityComponent::XgetInputPointContainerPosition: Error getting input Point index:", index);
        return false;
    }

    auto& self = const_cast<XGUIConnectivityComponent&> (*this);
    positionX = self.XgetComponentX() + pin->getPinX();
    // Lies 10 below the start position of the same pin, with the same x.
    positionY = self.XgetComponentY() + pin->getPinY() + 10;
    return true;
}

bool XGUIConnectivityComponent::XgetOutputPointContainerPosition (int index, int& positionX, int& positionY) const
{
    auto* pin = XgetOutputIO (index);

    if (pin == nullptr)
    {
        logIndexError ("XGUIConnectivityComponent::XgetOutputPointContainerPosition: Error getting Output Point index:", index);
        return false;
    }

    auto& self = const_cast<XGUIConnectivityComponent&> (*this);
    // Measured from the far edge of the pin: a block at 100 with a pin at 180 that is 15 wide
    // gives 303.
    positionX = self.XgetComponentX() + pin->getPinX() + pin->getPinWidth() + 8;
    positionY = self.XgetComponentY() + pin->getPinY() + 10;
    return true;
}

XGUIIO* XGUIConnectivityComponent::XgetOutputIOAtPosition (int positionX) const
{
    // Outputs are looked up along x and inputs along y, as columns and rows of the matrix. A
    // negative index means that the position hits no pin, and null is returned.
    const int index = ConnectivityPinLayout::getMatrixIndexAt (positionX, horizontalMargin, outputCount);
    return index >= 0 ? XgetOutputIO (index) : nullptr;
}

XGUIIO* XGUIConnectivityComponent::XgetInputIOAtPosition (int positionY) const
{
    const int index = ConnectivityPinLayout::getMatrixIndexAt (positionY, verticalMargin, inputCount);
    return index >= 0 ? XgetInputIO (index) : nullptr;
}

void XGUIConnectivityComponent::XgetSelectedIOPointInfo (int direction)
{
    if (direction != XIO::input && direction != XIO::output && direction != XIO::inOut)
    {
        XUtility::XlogMessageString (XUtility::XlogError,
                                     "XGUIConnectivityComponent::XgetSelectedIOPointInfo: Error invalid IO Behavior :"
                                         + juce::String (direction));
        return;
    }

    // The list is shared beyond this block, and selected pins are appended to whatever it already
    // holds.
    auto& dragged = CanvasDragState::getDraggedPins();
    int firstIndex = -1;

    for (auto* pin : isInputDirection (direction) ? inputPins : outputPins)
    {
        auto* io = pin != nullptr ? pin->getModelIO() : nullptr;

        if (io == nullptr || ! pin->XisSelected())
            continue;

        // The first selected pin sets the origin of the offsets: selected points 3, 4 and 6 get 0,
        // 1 and 3. A negative value stands for "none found yet".
        if (firstIndex < 0)
            firstIndex = io->getNumber();

        io->setSelectionOffset (io->getNumber() - firstIndex);
        dragged.add (pin);
    }
}

bool XGUIConnectivityComponent::XreConnectGUIComponentLinks()
{
    // A failure is logged and remembered, but the loops go on, so each remaining pin still gets
    // its attempt.
    bool allConnected = true;

    for (int i = 0; i < outputPins.size(); ++i)
    {
        if (auto* pin = outputPins.getUnchecked (i); pin != nullptr && ! pin->XreConnectGUIIOLinks())
        {
            logIndexError ("XGUIConnectivityComponent::XreConnectGUIComponentLinks: Error conencting GUI Output Point index:", i);
            allConnected = false;
        }
    }

    for (int i = 0; i < inputPins.size(); ++i)
    {
        if (auto* pin = inputPins.getUnchecked (i); pin != nullptr && ! pin->XreConnectGUIIOLinks())
        {
            logIndexError ("XGUIConnectivityComponent::XreConnectGUIComponentLinks: Error conencting Input Point index:", i);
            allConnected = false;
        }
    }

    return allConnected;
}

void XGUIConnectivityComponent::XupdateGUIComponentLinkPaths()
{
    for (auto* pins : { &outputPins, &inputPins })
        for (auto* pin : *pins)
            if (pin != nullptr)
                pin->XupdateLinkPaths();
}

//==============================================================================
bool XGUIConnectivityComponent::XconnectInputPoint (int index, XGUILink* cable)
{
    auto* pin = XgetInputIO (index);

    if (pin == nullptr)
    {
        XUtility::XlogMessageString (XUtility::XlogError,
                                     "XGUIConnectivityComponent::XconnectInputPoint: Error conencting Input Point index:"
                                         + juce::String (index) + " Available points:" + juce::String (inputPins.size()));
        return false;
    }

    return pin->XaddInputLink (cable);
}

bool XGUIConnectivityComponent::XconnectInOutDestPoint (int index, XGUILink* cable)
{
    // Both ends of an in-out cable are looked up among the inputs, where in-out points live.
    auto* pin = XgetInputIO (index);

    if (pin == nullptr)
    {
        logIndexError ("XGUIConnectivityComponent::XconnectInOutDestPoint: Error conencting INOUT Point index:", index);
        return false;
    }

    return pin->XaddInOutDestLink (cable);
}

bool XGUIConnectivityComponent::XdisconnectInputPoint (int index, XGUILink* cable)
{
    auto* pin = XgetInputIO (index);

    // A missing pin and a cable the pin refuses to remove are treated alike: logged, and false.
    if (pin == nullptr || ! pin->XremoveInputLink (cable))
    {
        logIndexError ("XGUIConnectivityComponent::XdisconnectInputPoint: Error disconnecting Input Point index:", index);
        return false;
    }

    return true;
}

bool XGUIConnectivityComponent::XdisconnectOutputPoint (int index, XGUILink* cable)
{
    auto* pin = XgetOutputIO (index);

    if (pin == nullptr || ! pin->XremoveOutputLink (cable))
    {
        logIndexError ("XGUIConnectivityComponent::XdisconnectOutputPoint: Error disconnecting Output Point index:", index);
        return false;
    }

    return true;
}

bool XGUIConnectivityComponent::XdisconnectInOutSourcePoint (int index, XGUILink* cable)
{
    auto* pin = XgetInputIO (index);

    if (pin == nullptr || ! pin->XremoveInOutSourceLink (cable))
    {
        logIndexError ("XGUIConnectivityComponent::XdisconnectInOutSourcePoint: Error disconnecting Output Point index:", index);
        return false;
    }

    return true;
}

bool XGUIConnectivityComponent::XdisconnectInOutDestPoint (int index, XGUILink* cable)
{
    auto* pin = XgetInputIO (index);

    if (pin == nullptr || ! pin->XremoveInOutDestLink (cable))
    {
        logIndexError ("XGUIConnectivityComponent::XdisconnectInOutDestPoint: Error disconnecting Output Point index:", index);
        return false;
    }

    return true;
}

//==============================================================================
template <typename Test>
int XGUIConnectivityComponent::searchLane (int start, int step, Test isUsed, int limit, bool hasLimit, bool floorAtZero) const
{
    // Steps from the start until a free lane is found. The result may still be a used lane if the
    // limit or the number of tries ends the search first.
    int candidate = start;

    for (int tries = 0; tries < maxLaneTries && isUsed (candidate); ++tries)
    {
        const int next = candidate + step;

        // The limit itself may be returned: with step 10 and limit 210, a search standing at 210
        // stays there because 220 would pass it.
        if (hasLimit && (step > 0 ? next > limit : next < limit))
            break;

        candidate = next;
    }

    return floorAtZero ? juce::jmax (0, candidate) : candidate;
}

int XGUIConnectivityComponent::XnextLaneRightOfOutputs (int a)
{
    // Starts at the first multiple of 10 beyond a + 1, so 42 gives 50 and 49 gives 60, which
    // leaves some distance from the given lane.
    return searchLane (((a + 1) / 10 + 1) * 10, 10, [this] (int v) { return XisOutputLaneUsed (v); }, 0, false, false);
}

int XGUIConnectivityComponent::XfirstLaneRightOfComponent (int a)
{
    const int componentX = XgetComponentX(), componentWidth = XgetComponentWidth();
    // A negative a means "start from the block": at x 103 and width 80 the first lane is 190.
    const int start = a < 0 ? ((componentX + componentWidth + 10) / 10) * 10 : ((a + 1) / 10 + 1) * 10;
    // Leaves one lane for each output: with x 103, width 80 and three outputs the limit is 210, so
    // 190, 200 and 210 are tried.
    const int before = ((componentX + 10 * outputCount + componentWidth + 10) / 10) * 10;
    return searchLane (start, 10, [this] (int v) { return XisOutputLaneUsed (v); }, before - 10, true, false);
}

int XGUIConnectivityComponent::XlaneBelowComponent (int a)
{
    const int componentY = XgetComponentY(), componentHeight = XgetComponentHeight();
    // Works like the lanes on the right, but vertically: y 50 and height 45 give row 100 as the
    // start when a is negative.
    const int start = a < 0 ? ((componentY + componentHeight + 10) / 10) * 10 : ((a + 1) / 10 + 1) * 10;
    return searchLane (start, 10, [this] (int v) { return XisOutputRowUsed (v); }, 0, false, false);
}

int XGUIConnectivityComponent::XlaneAboveComponent (int a)
{
    const int componentY = XgetComponentY();
    const int start = a < 0 ? ((componentY - 10) / 10) * 10 : ((a - 1) / 10) * 10 - 10;
    return searchLane (start, -10, [this] (int v) { return XisOutputRowUsed (v); }, 0, false, false);
}

int XGUIConnectivityComponent::XfirstLaneLeftOfInputs()
{
    const int componentX = XgetComponentX();
    // Begins at the outermost lane and moves towards the block. At x 203 with four inputs it tries
    // 160 to 190, one lane for each input; near the left edge of the canvas the result is held at
    // 0.
    return searchLane (((componentX - 10 * inputCount) / 10) * 10, 10, [this] (int v) { return XisInputLaneUsed (v); },
                       ((componentX - 10) / 10) * 10, true, true);
}

int XGUIConnectivityComponent::XlastLaneLeftOfInputs()
{
    const int componentX = XgetComponentX();
    // Searches the other way, from the lane next to the block outwards: at x 203 with four inputs
    // from 190 down to 150 at most.
    return searchLane (((componentX - 10) / 10) * 10, -10, [this] (int v) { return XisInputLaneUsed (v); },
                       ((componentX - 10 * (inputCount + 1)) / 10) * 10, true, true);
}

int XGUIConnectivityComponent::XnextLaneLeftOfInputs (int a)
{
    const int componentX = XgetComponentX();
    const int start = a < 0 ? ((componentX - 10 * inputCount) / 10) * 10 : ((a - 1) / 10) * 10 - 10;
    return searchLane (start, 10, [this] (int v) { return XisInputLaneUsed (v); }, 0, false, true);
}

bool XGUIConnectivityComponent::XisInputLaneUsed (int positionX) const
{
    // A lane counts as used as soon as one pin claims it. The output test does the same with the
    // other array, and the row tests ask about y.
    for (auto* pin : inputPins)
        if (pin != nullptr && pin->usesLane (positionX))
            return true;

    return false;
}

bool XGUIConnectivityComponent::XisInputRowUsed (int positionY) const
{
    for (auto* pin : inputPins)
        if (pin != nullptr && pin->usesRow (positionY))
            return true;

    return false;
}

bool XGUIConnectivityComponent::XisOutputLaneUsed (int positionX) const
{
    for (auto* pin : outputPins)
        if (pin != nullptr && pin->usesLane (positionX))
            return true;

    return false;
}

bool XGUIConnectivityComponent::XisOutputRowUsed (int positionY) const
{
    for (auto* pin : outputPins)
        if (pin != nullptr && pin->usesRow (positionY))
            return true;

    return false;
}

//==============================================================================
bool XGUIConnectivityComponent::XcheckSignalLoop (XGUIConnectivityComponent* other, bool highlight, juce::int64 stamp)
{
    auto* connectivity = getConnectivityModel();

    // Without a connectivity model there is no path to follow, so the block counts as free of
    // loops.
    if (connectivity == nullptr)
        return true;

    auto* otherModel = other != nullptr ? other->getConnectivityModel() : nullptr;

    if (connectivity->XcheckLoopFree (otherModel, 0, stamp))
        return true;

    // The model has already decided that there is a loop. This walk only follows it on the canvas,
    // so its result is not used.
    XwalkSignalPath (other, highlight, stamp);
    return false;
}

bool XGUIConnectivityComponent::XwalkSignalPath (XGUIConnectivityComponent* target, bool highlight, juce::int64 stamp)
{
    // The stamp marks blocks visited in this walk, which ends cycles and avoids walking shared
    // branches twice. Each new walk needs a different stamp, or it would stop here at once.
    if (walkStamp == stamp)
        return true;

    // Set before going deeper, so a path that leads back to this block ends instead of recursing
    // for ever.
    walkStamp = stamp;

    // False means the target was reached. It travels back through the callers, and each stops at
    // its first pin that returns it.
    if (this == target)
        return false;

    for (auto* pin : outputPins)
        if (pin != nullptr && ! pin->XwalkSignalPath (target, highlight, stamp))
            return false;

    return true;
}

XConnectivityComponent* XGUIConnectivityComponent::getConnectivityModel() const
{
    // Null without a model or when the model is of another class, so callers test the result.
    return dynamic_cast<XConnectivityComponent*> (XgetDataModel());
}

juce::Array<XGUIIO*> XGUIConnectivityComponent::allPins() const
{
    // A fresh list with the inputs first and without null entries, so its users need no test of
    // their own.
    juce::Array<XGUIIO*> pins;

    for (auto* list : { &inputPins, &outputPins })
        for (auto* pin : *list)
            if (pin != nullptr)
                pins.add (pin);

    return pins;
}

//==============================================================================
void XGUIConnectivityComponent::resized()
{
    // The layout assumes at least the minimum size, even while the component itself is smaller.
    const int w = juce::jmax (getWidth(), minimumWidth);
    const int h = juce::jmax (getHeight(), minimumHeight);

    juce::Point<int> pinSize;

    // The first input gives the size for both sides. If there is none, or its entry is null, the
    // first output does, and 15 by 10 serves a block without either.
    if (auto* first = inputPins.isEmpty() ? nullptr : inputPins.getFirst())
        pinSize = { first->getPinWidth(), first->getPinHeight() };
    else if (auto* firstOut = outputPins.isEmpty() ? nullptr : outputPins.getFirst())
        pinSize = { firstOut->getPinWidth(), firstOut->getPinHeight() };
    else
        pinSize = { 15, 10 };

    const auto layOut = [&] (juce::Array<XGUIIO*>& pins, int side, bool inputs, int count)
    {
        juce::Array<bool> present;
        // Count and array size can differ for a while, because a rebuild fills the arrays before
        // the counts are stored and the first count is not capped.
        const int visited = juce::jmin (count, pins.size());

        // Tells the layout which places hold a pin. The returned bounds are then read with the
        // same index as the pins, so missing ones have to be listed too.
        for (int i = 0; i < visited; ++i)
            present.add (pins.getUnchecked (i) != nullptr);

        const auto bounds = ConnectivityPinLayout::layOutPins (frame(), side, inputs, { w, h }, pinSize, present);

        for (int i = 0; i < visited; ++i)
        {
            auto* pin = pins.getUnchecked (i);

            if (pin == nullptr)
                continue;

            // Only matrix pins take their size from the layout; on other sides a pin keeps its own
            // and is just moved.
            if (side == ConnectivityPinLayout::matrix)
                pin->XsetSize (bounds[i].getWidth(), bounds[i].getHeight());

            pin->XsetPosition (bounds[i].getX(), bounds[i].getY());
        }
    };

    layOut (inputPins, inputSide, true, inputCount);
    layOut (outputPins, outputSide, false, outputCount);
}

void XGUIConnectivityComponent::paint (juce::Graphics& g)
{
    XGUINamedComponent::paint (g);

    if (! isMoving())
        paintPinLabels (g);
}

void XGUIConnectivityComponent::paintPinLabels (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    int pw = 15;

    if (auto* first = inputPins.isEmpty() ? nullptr : inputPins.getFirst())
        pw = first->getPinWidth();
    else if (auto* firstOut = outputPins.isEmpty() ? nullptr : outputPins.getFirst())
        pw = firstOut->getPinWidth();

    // The band appears only for labelled rows on the usual sides, inputs left or outputs right.
    const bool band = (labelledInputs > 0 && inputSide == ConnectivityPinLayout::left)
                      || (labelledOutputs > 0 && outputSide == ConnectivityPinLayout::right);

    if (band)
    {
        g.setColour (juce::Colours::grey.withAlpha (0.5f));
        // Starts one pixel above the first row and covers the longer labelled side: 3 inputs and 5
        // outputs give 52 pixels, unless the height of the block allows less.
        g.fillRoundedRectangle ((float) (horizontalMargin + pw), (float) (verticalMargin - 1),
                                (float) (w - 2 * (horizontalMargin + pw)),
                                (float) juce::jmin (juce::jmax (labelledInputs, labelledOutputs) * 10 + 2, h - verticalMargin - 3),
                                4.0f);
    }

    g.setFont (11.0f);

    const auto drawLabels = [&] (const juce::Array<XGUIIO*>& pins, int count, int labelled, int left, int columnWidth,
                                 juce::Justification justification)
    {
        int rowTop = verticalMargin - 1;

        for (int i = 0; i < juce::jmin (count, pins.size()); ++i)
        {
            auto* pin = pins.getUnchecked (i);

            // A missing pin takes no label row, since the step to the next row is skipped too. Its
            // index still counts towards the labelled rows.
            if (pin == nullptr)
                continue;

            // The labelled colour is used only when the band is painted behind it; otherwise these
            // rows look like the others.
            g.setColour (band && i < labelled ? bandLabelColour : labelColour);
            const auto text = pin->XgetLabel();

            // Drawn through labelTips because getTooltip() later asks the same object for the text
            // under the mouse.
            if (text.isNotEmpty())
                labelTips.draw (g, text, { left, rowTop, columnWidth, labelRowHeight }, justification, 1);

            rowTop += pitch();
        }
    };

    // The label column runs from the pin's inner edge to 3 pixels before the middle: with width
    // 200, margin 5 and pin width 15 it starts at 20 and is 77 wide.
    if (inputSide == ConnectivityPinLayout::left)
        drawLabels (inputPins, inputCount, labelledInputs, horizontalMargin + pw, w / 2 - (horizontalMargin + pw) - 3,
                    juce::Justification::centredLeft);
    else if (inputSide == ConnectivityPinLayout::right)
        drawLabels (inputPins, inputCount, labelledInputs, w / 2, w - w / 2 - pw - 4, juce::Justification::centredLeft);

    if (outputSide == ConnectivityPinLayout::left)
        drawLabels (outputPins, outputCount, labelledOutputs, w / 2, w / 2 - horizontalMargin - pw - 3,
                    juce::Justification::centredRight);
    else if (outputSide == ConnectivityPinLayout::right)
        drawLabels (outputPins, outputCount, labelledOutputs, w / 2, w - w / 2 - pw - 4, juce::Justification::centredRight);

    // Moves the text position below the pin rows, so text placed by it after this point clears
    // them. The longer side counts, with 10 pixels for an input and pitch() for an output.
    if (inputCount > 0 || outputCount > 0)
        textTop += juce::jmax (inputCount * 10, outputCount * pitch()) + verticalMargin;
}

//==============================================================================
void XGUIModuleConnectivityComponent::XobjectInitialize()
{
    XGUIConnectivityComponent::XobjectInitialize();
    setLabelColour (juce::Colours::white);
}

juce::String XGUIConnectivityComponent::getTooltip()
{
    // A pin label under the mouse takes precedence; elsewhere on the block the base's tooltip is
    // shown.
    const auto label = labelTips.getTextAt (getMouseXYRelative());
    return label.isNotEmpty() ? label : XGUINamedComponent::getTooltip();
}
