/*
 * Edits a control IP text and a set of typed parameter values without touching the device's buffer
 * until XapplyChanges. XsetDeviceList loads the working copy and builds the rows; each finished
 * edit goes through commit, which stores it or drops it and then redraws the editors from the
 * stored state through refreshTexts. Height and frames follow the number of rows.
 */
#include "gui/dialogs/XConsoleDeviceIPMappingScreen.h"
#include "gui/widgets/TextFitting.h"
#include "foundation/XAddressConversions.h"
#include "foundation/XMessageBoxPresenter.h"
#include "foundation/XTextLookup.h"
#include "gui/dialogs/XDialogScreenLook.h"
#include "gui/widgets/XLookAndFeel.h"

namespace
{
    constexpr int deviceIPText = 429;
    constexpr int ipCaptionText = 641;
    constexpr int parameterCaptionText = 656;
    constexpr int invalidIPMessage = 53;

    constexpr int ipSectionHeight = 55;
    constexpr int sectionX = 50;
    constexpr int rowPitch = XDialogScreenLook::rowPitch;

    // The frame leaves 50 pixels free on both sides, so a screen 560 wide gets a frame of 460.
    void paintFrame (juce::Graphics& g, int width, int top, int height, const juce::String& caption, int captionWidth)
    {
        g.setColour (XDialogScreenLook::sectionFrame);
        g.drawRoundedRectangle (juce::Rectangle<int> (sectionX, top, width - 2 * sectionX, height).toFloat(), 5.0f, 1.0f);
        g.setColour (XDialogScreenLook::sectionTitle);
        g.setFont (XLookAndFeel::fontHeightSmall);
        TextFitting::draw (g, caption, { sectionX + 5, top + 2, captionWidth, 15 }, juce::Justification::centredLeft);
    }
}

XConsoleDeviceIPMappingScreen::XConsoleDeviceIPMappingScreen()
{
    XTypedFieldRows::XstyleLabel (ipLabel);
    ipLabel.setText (XTextLookup::XgetInstance().XgetGUIText (deviceIPText), juce::dontSendNotification);
    addAndMakeVisible (ipLabel);

    XTypedFieldRows::XstyleEditor (ipEditor);
    ipEditor.addListener (this);
    addAndMakeVisible (ipEditor);

    setSize (560, 150);
}

XConsoleDeviceIPMappingScreen::~XConsoleDeviceIPMappingScreen()
{
    ipEditor.removeListener (this);
}

void XConsoleDeviceIPMappingScreen::XsetDeviceList (const juce::String& controlIP, XGenericFieldBuffer* values,
                                                    const juce::OwnedArray<XGenericParameterKeyDefinition>* descriptors)
{
    controlIPText = controlIP;
    // A null buffer is stored too: the working copy keeps its earlier values, and XapplyChanges
    // then writes nothing.
    target = values;

    if (values != nullptr)
        working.XcopyFrom (values);

    rows.XsetDefinitions (descriptors);
    // setSize calls resized only when the size really changes, so the new rows are placed here in
    // case the height stays the same.
    resized();
    repaint();
    refreshTexts();

    const int count = rows.getNumRows();
    showParameters = count > 0;
    // Without rows the screen ends below the IP section, at 10 + 55 = 65; with rows it ends 30
    // pixels plus one pitch per row below parameterTop.
    setSize (getWidth(), showParameters ? parameterTop + rowPitch * count + 30 : ipTop + ipSectionHeight);
}

void XConsoleDeviceIPMappingScreen::XapplyChanges()
{
    if (target != nullptr)
        target->XcopyFrom (&working);
}

void XConsoleDeviceIPMappingScreen::commit (juce::TextEditor& editor)
{
    if (&editor == &ipEditor)
    {
        const auto text = ipEditor.getText();

        // A malformed text and 0.0.0.0 both read as 0.
        if (text.isNotEmpty())
        {
            if (XUtility::XgetIPAddressValue (text) != 0)
                controlIPText = text;
            else
                XshowWarningOkCancelBox (XTextLookup::XgetInstance().XgetMessageText (invalidIPMessage));
        }
    }
    else
    {
        // An editor other than the IP editor belongs to the rows, which store its text in the
        // working copy and not in the device's buffer.
        rows.XstoreEditorText (editor, working);
    }

    // Runs after refused input as well: the editors are filled again from the stored values, so a
    // rejected or emptied IP gives way to the last accepted one.
    refreshTexts();
}

void XConsoleDeviceIPMappingScreen::refreshTexts()
{
    ipEditor.setText (controlIPText, false);
    rows.XshowValues (working);
}

void XConsoleDeviceIPMappingScreen::paint (juce::Graphics& g)
{
    g.fillAll (XDialogScreenLook::background);

    const auto& texts = XTextLookup::XgetInstance();
    paintFrame (g, getWidth(), ipTop, ipSectionHeight, texts.XgetGUIText (ipCaptionText), 500);

    if (showParameters)
        paintFrame (g, getWidth(), parameterTop, rowPitch * rows.getNumRows() + 30,
                    texts.XgetGUIText (parameterCaptionText), 400);
}

void XConsoleDeviceIPMappingScreen::resized()
{
    ipLabel.setBounds (XTypedFieldRows::nameX, ipTop + 20, XTypedFieldRows::nameWidth, XDialogScreenLook::rowHeight);
    ipEditor.setBounds (XTypedFieldRows::typeX, ipTop + 20, getWidth() - 245, XDialogScreenLook::rowHeight);
    // The rows start 20 pixels below the top of their frame, at 75 + 20 = 95, which leaves room
    // for the caption.
    rows.XlayOut (parameterTop + 20, getWidth() - 415);
}
