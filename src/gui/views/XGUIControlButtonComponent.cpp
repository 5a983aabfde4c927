/*
 * Draws a panel button and turns mouse presses into parameter values for thirteen button types.
 * XobtainDataFromModel copies type, colours, times and images from the model, and the mouse
 * handlers and paint branch on that copied type. Push buttons write a configured value and toggles
 * swap the ends of the range, both on mouse-up. Momentary buttons write the on value on
 * mouse-down, then share holdDeadline, offTime and nextOnTime with timerCallback to keep it for a
 * minimum time and to repeat it while held. A zero in one of these three means that nothing waits
 * for it.
 */
#include "gui/views/XGUIControlButtonComponent.h"
#include "gui/widgets/TextFitting.h"

#include "containers/XProjectContainer.h"
#include "foundation/XLog.h"
#include "gui/canvas/XGUIStyle.h"
#include "gui/views/DetailConfigRow.h"
#include "gui/views/PanelPicture.h"
#include "panels/XControlButtonComponent.h"

namespace
{
    // The model's button kind is compared with these numbers, and several tests below use them as
    // ranges, such as 11 to 13 for momentary. A renumbered type would change its group without any
    // error.
    enum ButtonType
    {
        pushButton = 1, colourPushButton = 2, roundPushButton = 3, toggleButton = 4, colourToggleButton = 5,
        roundToggleButton = 6, imagePushButton = 7, imageToggleButton = 8, customPushButton = 9,
        customToggleButton = 10, roundMomentaryButton = 11, imageMomentaryButton = 12, customMomentaryButton = 13
    };

    bool isKnownType (int type)         { return type >= pushButton && type <= customMomentaryButton; }
    bool isRoundType (int type)         { return type == roundPushButton || type == roundToggleButton || type == roundMomentaryButton; }
    bool isFlatType (int type)          { return type == customPushButton || type == customToggleButton || type == customMomentaryButton; }
    bool isMomentaryType (int type)     { return type >= roundMomentaryButton && type <= customMomentaryButton; }

    /** The types that switch between two values: toggle and momentary. */
    bool isToggling (int type)
    {
        // Matches 4 to 6, 8 and 10 to 13. It serves the detail row only; the mouse handlers treat
        // momentary types apart from toggles.
        return (type >= toggleButton && type <= roundToggleButton) || type == imageToggleButton
            || (type >= customToggleButton && type <= customMomentaryButton);
    }

    bool isPushType (int type)
    {
        return type == pushButton || type == colourPushButton || type == roundPushButton || type == imagePushButton
            || type == customPushButton;
    }

    const juce::Colour veil = juce::Colours::black.withAlpha (0.5f);
    const juce::Colour pressedTint = juce::Colour (0xFFFFC0CB).withAlpha (0.4f);
    const juce::Colour pushGreen { 0xFF008000 };
    const juce::Colour darkRed { 0xFF630000 };

    juce::int64 systemMilliseconds()
    {
        return (juce::int64) juce::Time::getMillisecondCounterHiRes();
    }

    /** The model's bytes unless they are a system image; else the bytes of
        its name (a project image file or an embedded resource); else the
        blank image. */
    juce::Image imageOf (const PanelImage& image, const juce::File& projectFolder)
    {
        // Bytes that fail to decode fall through to the name as well, just like those marked as a
        // system image.
        if (! image.sysMark)
            if (auto decoded = PanelPicture::decode (image.data); decoded.isValid())
                return decoded;

        // Loading goes into a separate object because image belongs to the model and has to keep
        // its bytes.
        PanelImage named;
        named.name = image.name;
        juce::String ignored;

        if (image.name.isNotEmpty() && named.loadImageData (projectFolder, ignored))
            if (auto decoded = PanelPicture::decode (named.data); decoded.isValid())
                return decoded;

        return PanelPicture::blank();
    }
}

// A null clock selects the system one, so clock can be called without a test. All deadlines are
// read from this clock, while the JUCE timer that wakes the code runs in real time.
XGUIControlButtonComponent::XGUIControlButtonComponent (XComponent* dataModel, Clock clockToUse)
    : XGUIControlComponent (dataModel), clock (clockToUse != nullptr ? std::move (clockToUse) : Clock (systemMilliseconds))
{
}

XGUIControlButtonComponent::~XGUIControlButtonComponent()
{
    stopTimer();
}

XControlButtonComponent* XGUIControlButtonComponent::getButton() const
{
    return dynamic_cast<XControlButtonComponent*> (XgetDataModel());
}

//==============================================================================
void XGUIControlButtonComponent::XobjectInitialize()
{
    XGUIControlComponent::XobjectInitialize();
    pressed = false;
    holdDeadline = nextOnTime = offTime = 0;
    // These two times last only while there is no button model; otherwise XobtainDataFromModel
    // replaces them at once.
    holdTime = 50;
    repeatTime = 0;
    XobtainDataFromModel();
}

void XGUIControlButtonComponent::XobtainDataFromModel()
{
    auto* button = getButton();

    if (button == nullptr)
    {
        XGUIControlComponent::XobtainDataFromModel();
        return;
    }

    // Compared before buttonType is overwritten, since the resized() call further down is meant
    // for a new type only.
    const bool typeChanged = button->getButtonKind() != buttonType;
    buttonType = button->getButtonKind();

    XGUIControlComponent::XobtainDataFromModel();
    // The component colour stands in both for an empty name and for a name JUCE does not know. On
    // and off then share one colour in the types that are filled by state.
    offColour = button->getOffColour().isEmpty() ? getComponentColour()
                                                 : juce::Colours::findColourForName (button->getOffColour(), getComponentColour());
    // Only momentary types reach the code that uses these times, so the 50 and 0 given to the
    // others start no timer.
    holdTime = isMomentaryType (buttonType) ? button->getMinimumHoldTime() : 50;
    repeatTime = isMomentaryType (buttonType) ? button->getRepeatTime() : 0;
    readImages (*button);

    auto* stop = XGUIStyle::getStopCursor();
    // A read-only button falls back to the pointing hand when the style has no stop cursor.
    setMouseCursor (isReadOnly() && stop != nullptr ? *stop : juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    setRadialFill (! isFlatType (buttonType), juce::Colours::black);

    if (typeChanged)
        resized();

    repaint();
}

void XGUIControlButtonComponent::readImages (XControlButtonComponent& button)
{
    if (! XControlButtonComponent::isImageKind (buttonType))
        return;

    // Stays an empty File when the button is in no project or the project has no file path; the
    // images are still looked up with it.
    juce::File projectFolder;

    if (auto* project = dynamic_cast<XProjectContainer*> (button.XfindProjectContainer()))
        if (project->XgetProjectFilePath().isNotEmpty())
            projectFolder = juce::File (project->XgetProjectFilePath()).getParentDirectory();

    setPicture (imageOf (button.getOffImage(), projectFolder));
    onImage = XControlButtonComponent::hasOnImage (buttonType) ? imageOf (button.getOnImage(), projectFolder) : juce::Image();
}

//==============================================================================
int XGUIControlButtonComponent::currentValue() const
{
    auto* button = getButton();
    return button != nullptr ? button->XgetValue() : 0;
}

int XGUIControlButtonComponent::onValue() const
{
    // Inversion swaps the end that counts as on: for a range of 0 to 10 it is 10 normally and 0
    // when inverted.
    auto* button = getButton();
    return button != nullptr && button->isInverted() ? getEffectiveMinimum() : getEffectiveMaximum();
}

int XGUIControlButtonComponent::offValue() const
{
    auto* button = getButton();
    return button != nullptr && button->isInverted() ? getEffectiveMaximum() : getEffectiveMinimum();
}

bool XGUIControlButtonComponent::isOn() const
{
    auto* button = getButton();
    // Only the minimum is tested, so a value between the ends counts as on normally and as off
    // when inverted. At 3 in a range of 0 to 10 a normal button is on, while an inverted one is
    // off until the value reaches 0.
    const bool atMinimum = currentValue() == getEffectiveMinimum();
    return button != nullptr && button->isInverted() ? atMinimum : ! atMinimum;
}

void XGUIControlButtonComponent::sendValue (int value)
{
    if (auto* button = getButton())
        button->XupdateNetworkDSPValue (value);
}

void XGUIControlButtonComponent::startTimerUntil (juce::int64 deadline, juce::int64 now)
{
    // A deadline already passed becomes a wait of 1 ms, so the work still runs from the timer and
    // not inside the caller: deadline 1200 at 1215 gives -15, raised to 1. The upper bound keeps
    // the 64-bit difference within int.
    startTimer ((int) juce::jlimit ((juce::int64) 1, (juce::int64) std::numeric_limits<int>::max(), deadline - now));
}

//==============================================================================
void XGUIControlButtonComponent::xcontrolMouseDown (const juce::MouseEvent&)
{
    if (isReadOnly() || getButton() == nullptr)
        return;

    if (! isKnownType (buttonType))
    {
        XUtility::XlogMessageString (XUtility::XlogError,
                                     "XGUIControlButtonComponent->xcontrolMouseDown: Unknown button type :" + juce::String (buttonType));
        return;
    }

    // For push and toggle types this only tints the drawing; their value goes out on mouse-up.
    pressed = true;

    if (isMomentaryType (buttonType))
        pressMomentary();

    repaint();
}

void XGUIControlButtonComponent::xcontrolMouseUp (const juce::MouseEvent&)
{
    if (isReadOnly() || getButton() == nullptr)
        return;

    if (! isKnownType (buttonType))
    {
        XUtility::XlogMessageString (XUtility::XlogError,
                                     "XGUIControlButtonComponent->xcontrolMouseUp: Unknown button type :" + juce::String (buttonType));
        return;
    }

    pressed = false;

    // Push and momentary types are taken out first, which leaves the toggles 4, 5, 6, 8 and 10 for
    // the last branch. It goes to the maximum only from the minimum; from any other value, such as
    // 3 in a range of 0 to 10, it goes to the minimum.
    if (isPushType (buttonType))
    {
        // A value the parameter does not have (an action value left unset, -1) is not written.
        if (getConfiguredValue() >= getEffectiveMinimum() && getConfiguredValue() <= getEffectiveMaximum())
            sendValue (getConfiguredValue());
    }
    else if (isMomentaryType (buttonType))
        releaseMomentary();
    else
        sendValue (currentValue() == getEffectiveMinimum() ? getEffectiveMaximum() : getEffectiveMinimum());

    repaint();
}

// With a press at 1000, holdTime 50 and period() 200, holdDeadline is 1050, offTime 1150 and
// nextOnTime 1200: while held, the value is on for 150 ms and then off for 50. A repeat time below
// 1 starts no timer, and the value stays on until the release.
void XGUIControlButtonComponent::pressMomentary()
{
    const auto now = clock();
    sendValue (onValue());
    // Ends a wait left by an earlier short click, which would otherwise switch this new press off
    // while it is held.
    stopTimer();
    holdDeadline = now + holdTime;

    if (repeatTime >= 1)
    {
        offTime = now + period() - holdTime;
        nextOnTime = now + period();
        startTimerUntil (offTime, now);
    }
}

void XGUIControlButtonComponent::releaseMomentary()
{
    const auto now = clock();
    stopTimer();
    // Clearing both ends the repeat cycle, so after a release only the minimum hold can still be
    // waiting.
    offTime = nextOnTime = 0;

    // A release in the off phase of a repeat has nothing left to write.
    if (currentValue() == offValue())
        return;

    // A click shorter than the hold time leaves the off value to the timer. Pressed at 1000 with a
    // hold of 50 and released at 1030, the button goes off at about 1050; released at 1080, it
    // goes off at once.
    if (now < holdDeadline)
    {
        startTimerUntil (holdDeadline, now);
        return;
    }

    sendValue (offValue());
    holdDeadline = 0;
}

void XGUIControlButtonComponent::timerCallback()
{
    // A JUCE timer keeps firing, so it is stopped first, and each path that still has to wait
    // starts it again with its own interval.
    stopTimer();
    const auto now = clock();
    // Read once, so that the on value sent by the first block cannot make the second block run in
    // the same call.
    const int valueOnEntry = currentValue();

    if (valueOnEntry == offValue() && nextOnTime != 0)
    {
        if (now < nextOnTime)
        {
            startTimerUntil (nextOnTime, now);
        }
        else
        {
            sendValue (onValue());
            // The new cycle counts from the actual time and not from nextOnTime, so a late
            // callback shifts the following phases instead of cutting the on phase short.
            offTime = now + period() - holdTime;
            nextOnTime = now + period();
            holdDeadline = now + holdTime;
            startTimerUntil (offTime, now);
            repaint();
        }
    }

    if (valueOnEntry == onValue() && offTime != 0)
    {
        if (now < offTime)
        {
            startTimerUntil (offTime, now);
            return;
        }

        sendValue (offValue());
        // nextOnTime is kept, since it is what brings the on value back after the off phase.
        holdDeadline = offTime = 0;
        startTimerUntil (nextOnTime, now);
        repaint();
        return;
    }

    // A value that is neither on nor off, set from elsewhere during a press, also gets past this
    // test. Once the hold time is over it is replaced by the off value, and clearing all three
    // times ends the repeat too.
    if (valueOnEntry == offValue() || holdDeadline == 0)
        return;

    if (now < holdDeadline)
    {
        startTimerUntil (holdDeadline, now);
        return;
    }

    sendValue (offValue());
    holdDeadline = nextOnTime = offTime = 0;
    repaint();
}

//==============================================================================
juce::Rectangle<float> XGUIControlButtonComponent::getBorderArea() const
{
    const auto bounds = getLocalBounds().toFloat();
    // A visible border takes one pixel on each side, and the shapes drawn in this area leave it
    // uncovered.
    return getBorderColour().isTransparent() ? bounds : bounds.reduced (1.0f);
}

// Runs on every paint because some fills follow the current value. Round and image types get a
// transparent fill, as paint draws their face itself.
void XGUIControlButtonComponent::applyLookFill()
{
    const bool on = isOn();
    const auto state = on ? getComponentColour() : offColour;

    switch (buttonType)
    {
        case pushButton:           setFillColour (pushGreen); setRadialFill (true, juce::Colours::white); break;
        case colourPushButton:     setFillColour (getComponentColour()); setRadialFill (true, juce::Colours::white); break;
        case toggleButton:         setFillColour (juce::Colours::red); setRadialFill (true, darkRed); break;
        case colourToggleButton:   setFillColour (state); setRadialFill (true, juce::Colours::white); break;
        case customPushButton:     setFillColour (getComponentColour()); break;
        case customToggleButton:
        case customMomentaryButton: setFillColour (state); break;
        default:                   setFillColour (juce::Colours::transparentBlack); break;
    }
}

void XGUIControlButtonComponent::paint (juce::Graphics& g)
{
    auto* button = getButton();

    if (button == nullptr || ! isKnownType (buttonType))
    {
        if (button != nullptr)
            XUtility::XlogMessageString (XUtility::XlogError,
                                         "XGUIControlButtonComponent->paint: Unknown button type :" + juce::String (buttonType));

        XGUIControlComponent::paint (g);
        return;
    }

    applyLookFill();
    XGUIControlComponent::paint (g);

    const auto area = getBorderArea();
    const bool on = isOn();

    if (isRoundType (buttonType))
    {
        // The radius reaches from the centre to the lower left corner. On a 100 x 100 button that
        // is about 71 pixels against an ellipse radius of 50, so the rim is tinted and not pure
        // white.
        g.setGradientFill (juce::ColourGradient (on ? getComponentColour() : offColour, (float) (getWidth() / 2),
                                                 (float) (getHeight() / 2), juce::Colours::white, 0.0f,
                                                 (float) getHeight(), true));
        g.fillEllipse (area);
    }

    // A push button is dark until the parameter holds its configured value: set to 5, it is veiled
    // at 3 and clear at 5. With -1, the unset value, it is not veiled at all.
    const bool pushVeiled = getConfiguredValue() != -1 && getConfiguredValue() != currentValue();
    g.setColour (veil);

    // The plain toggle is filled red in both states, so the veil is what shows it as off; the
    // coloured toggles change their fill instead.
    if ((buttonType == toggleButton && ! on)
        || ((buttonType == pushButton || buttonType == colourPushButton || buttonType == customPushButton) && pushVeiled))
        g.fillRoundedRectangle (area, 5.0f);
    else if (buttonType == roundPushButton && pushVeiled)
        g.fillEllipse (area);

    if (XControlButtonComponent::isImageKind (buttonType))
    {
        // Types with no separate on image show the off picture in both states. The picture covers
        // the whole bounds, including the border pixel.
        const auto& image = XControlButtonComponent::hasOnImage (buttonType) && on ? onImage : getPicture();

        if (image.isValid())
            g.drawImage (image, getLocalBounds().toFloat());
    }
    else
    {
        // Push types show the off label whatever the value is, while the other types change label
        // with their state.
        const bool showsOffText = isPushType (buttonType) || ! on;
        g.setColour (getTextColour());
        g.setFont ((float) button->getFontSize());
        TextFitting::draw (g, showsOffText ? button->getOffLabel() : button->getOnLabel(), area.toNearestInt(), juce::Justification::centred, 10);
    }

    // Comes last so that the tint lies over the text or picture as well.
    if (pressed)
    {
        g.setColour (pressedTint);

        if (isRoundType (buttonType))
            g.fillEllipse (area);
        else
            g.fillRoundedRectangle (area, 5.0f);
    }
}

//==============================================================================
bool XGUIControlButtonComponent::XfillPropertyList (XObjectPropertyTable& table, bool permission1, bool permission2)
{
    const bool filled = XGUIControlComponent::XfillPropertyList (table, permission1, permission2);

    // The detail row is added only to a table the base class has filled, so one result stands for
    // both.
    if (auto* dataModel = getButton(); filled && dataModel != nullptr)
        DetailConfigRow::fill (table, *dataModel);

    return filled;
}

bool XGUIControlButtonComponent::XsetPropertyValue (int propertyNumber, const juce::var& value)
{
    const bool handled = XGUIControlComponent::XsetPropertyValue (propertyNumber, value);

    // The base class is given the property first, even when it is the detail row. Opening the row
    // can turn the result to true but cannot undo a true from the base class.
    if (auto* dataModel = getButton(); propertyNumber == DetailConfigRow::propertyNumber && dataModel != nullptr)
        return DetailConfigRow::open (*dataModel, *this, isToggling (buttonType), true) || handled;

    return handled;
}
