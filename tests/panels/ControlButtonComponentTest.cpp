/*
 * Tests a push, toggle or momentary button control from the outside. A button is built from a
 * string of XML attributes, changed through property rows or direct setters, and then judged by
 * its getters, its saved attributes, its property sheet, its panel image names or its web entry.
 * Each test opens an XScopedShippedDefinitions before it loads its first button and keeps it until
 * the end, and nothing is carried from one test to the next. Kinds and row numbers are written as
 * plain numbers, so renumbering either one shows up as a failure here.
 */
#include "panels/XControlButtonComponent.h"
#include "containers/XProjectContainer.h"
#include "foundation/XTextChecks.h"
#include "model/XDSPTavrinParameterID.h"
#include "model/XObjectPropertyTable.h"

#include "XFakeTextLookup.h"
#include "XLogCapture.h"
#include "XPanelsTestObjects.h"
#include "XScopedShippedDefinitions.h"
#include "XSettingsSandbox.h"
#include "XTemporaryFolder.h"

#include <gtest/gtest.h>

namespace
{
    // The same number selects a property in XsetPropertyValue and finds its entry in the property
    // table, so one name serves for writing a row and for looking at it.
    enum Row
    {
        objectColourRow = 7,
        actionValueTextRow = 26,
        invertRow = 32,
        onLabelRow = 78,
        offLabelRow = 79,
        onImageNameRow = 80,
        offImageNameRow = 81,
        offColourRow = 82,
        kindRow = 88,
        holdTimeRow = 173,
        repeatTimeRow = 174
    };

    // The caller owns the button. Attribute strings start with a blank so that pieces can be
    // joined, as the web entry test does when it puts COMP_ID in front of a case's attributes.
    std::unique_ptr<XControlButtonComponent> loadButton (const juce::String& attributes)
    {
        return loadItem<XControlButtonComponent> (112005, attributes);
    }

    // A failed save marks the test as failed but still returns the text written so far. Every
    // attribute in the text has a blank before it, so the result can be given straight back to
    // loadButton for a round trip.
    juce::String savedAttributes (const XControlButtonComponent& button, bool definitionDetails = false)
    {
        juce::MemoryOutputStream stream;
        EXPECT_TRUE (button.XsaveXMLAttribute (stream, false, definitionDetails));
        return stream.toString();
    }

    // An entry that exists without a value counts as not shown, so both are asked, the null check
    // first. The table is new on each call, which keeps rows of an earlier button or kind out of
    // the answer.
    bool hasRow (XControlButtonComponent& button, int row)
    {
        XObjectPropertyTable table;
        EXPECT_TRUE (button.XfillPropertyList (table, true, true));
        return table.XgetEntry (row) != nullptr && table.XgetEntry (row)->XhasValue();
    }
}

//==============================================================================
TEST (ControlButtonComponent, AFileWithoutAKindTakesItFromItsDefinitionName)
{
    XScopedShippedDefinitions definitions;

    struct Case
    {
        const char* name;
        const char* attributes;
        int kind;
        bool forceSend;
    };

    // The first four cases have the name as their sole source, and a name without a rule gives
    // kind 0. The last has both sources: BUTTON_TYPE 11 wins over ActionButton, and force sending
    // follows the resulting kind, so it is false although the name alone means an action button.
    const Case cases[] =
    {
        { "round action", " DEF_NAME=\"ActionRoundButton\"", 3, true },
        { "toggle", " DEF_NAME=\"ToggleButton\"", 4, false },
        { "colour action, British spelling", " DEF_NAME=\"ActionColourButton\"", 2, true },
        { "unknown name", " DEF_NAME=\"Dial\"", 0, false },
        { "kind given", " BUTTON_TYPE=\"11\" DEF_NAME=\"ActionButton\"", 11, false },
    };

    for (const auto& c : cases)
    {
        auto button = loadButton (c.attributes);
        // Stops here on a failed load, because the next lines dereference the pointer.
        ASSERT_NE (button, nullptr) << c.name;
        EXPECT_EQ (button->getButtonKind(), c.kind) << c.name;
        EXPECT_EQ (button->isForceSend(), c.forceSend) << c.name;
    }
}

TEST (ControlButtonComponent, LoadsLabelsFromTheNameAndImageMarksOnlyWhenTrue)
{
    XScopedShippedDefinitions definitions;
    // Neither label attribute is given, so NAME fills both labels. The two image marks differ in
    // letter case alone, and that decides which of them is set.
    auto button = loadButton (" NAME=\"Mute\" BUTTON_TYPE=\"8\" IMG_SYS=\"true\" ON_IMG_SYS=\"TRUE\"");

    EXPECT_EQ (button->getOffLabel(), "Mute");
    EXPECT_EQ (button->getOnLabel(), "Mute");
    EXPECT_FALSE (button->getOffImage().sysMark) << "only the exact TRUE";
    EXPECT_TRUE (button->getOnImage().sysMark);
    // An absent hold time reads as 50, which is why saving can leave out that value without losing
    // it.
    EXPECT_EQ (button->getMinimumHoldTime(), 50);

    // One label attribute is enough to switch the fallback off for both labels: the off label is
    // empty here and does not become "Mute".
    auto labelled = loadButton (" NAME=\"Mute\" BUTTON_ON_TEXT=\"On air\"");
    EXPECT_EQ (labelled->getOffLabel(), "");
    EXPECT_EQ (labelled->getOnLabel(), "On air");
}

TEST (ControlButtonComponent, SavesItsAttributesAndReadsThemBack)
{
    XScopedShippedDefinitions definitions;
    // The on image gets a name but neither bytes nor a mark, which the two checks for absent
    // attributes rely on. In the image data, the number before the first dot is the byte count of
    // JUCE's own base64 form.
    auto button = loadButton (" BUTTON_TYPE=\"12\" BUTTON_TEXT=\"A &amp; B\" BUTTON_ON_TEXT=\"On\" BUTTON_OFF_COLOR=\"Red\""
                              " BUTTON_IMG_NAME=\"off.png\" BUTTON_ON_IMG_NAME=\"on.png\" BUTTON_IMG_DATA=\"3.AHv.\""
                              " IMG_SYS=\"TRUE\" REVERSE=\"TRUE\" BUTTON_MIN_HOLD_TIME=\"120\" BUTTON_REPEAT_TIME=\"300\""
                              " DEF_NAME=\"ToggleButton\"");
    const auto text = savedAttributes (*button, true);

    // The loaded text has no NAME, yet NAME="On" is expected, equal to the on label. The blank at
    // the start of each piece matters: without it NAME would also be found inside DEF_NAME, and
    // IMG_SYS inside ON_IMG_SYS.
    const juce::StringArray order { " BUTTON_TEXT=\"A &amp; B\"", " BUTTON_ON_TEXT=\"On\"", " BUTTON_OFF_COLOR=\"Red\"",
                                    " BUTTON_IMG_NAME=\"off.png\"", " BUTTON_ON_IMG_NAME=\"on.png\"",
                                    " BUTTON_IMG_DATA=\"3.AHv.\"", " IMG_SYS=\"TRUE\"", " BUTTON_TYPE=\"12\"",
                                    " NAME=\"On\"", " REVERSE=\"TRUE\"", " BUTTON_MIN_HOLD_TIME=\"120\"",
                                    " BUTTON_REPEAT_TIME=\"300\"", " DEF_NAME=\"ToggleButton\"" };
    // indexOf gives -1 for a missing piece, so starting at -1 lets one comparison catch both a
    // missing and a misplaced attribute, while a first piece at position 0 still passes.
    int previous = -1;

    for (const auto& piece : order)
    {
        const int position = text.indexOf (piece);
        EXPECT_GT (position, previous) << piece << " in " << text;
        previous = position;
    }

    EXPECT_FALSE (text.contains ("BUTTON_ON_IMG_DATA")) << "no bytes";
    EXPECT_FALSE (text.contains ("ON_IMG_SYS")) << "not assigned";

    // Comparing saved text with saved text covers escaping as well: "A &amp; B" has to be decoded
    // on loading and encoded again on saving to come out the same.
    auto again = loadButton (savedAttributes (*button));
    EXPECT_EQ (savedAttributes (*again), savedAttributes (*button));
    EXPECT_FALSE (savedAttributes (*button).contains ("NAME=\"On\"")) << "only with the definition details";
}

TEST (ControlButtonComponent, ImageDataIsSavedOnlyForImageKindsAndNonResourceNames)
{
    XScopedShippedDefinitions definitions;
    XSettingsSandbox sandbox;

    juce::MemoryBlock png;
    // The length is given because these are raw bytes without a closing zero. The same 6 comes
    // back as the count at the front of the saved data.
    png.append ("\x89PNG\r\n", 6);

    auto button = loadButton (" BUTTON_TYPE=\"7\" BUTTON_IMG_NAME=\"logo.png\"");
    // The bytes are put in directly, so no image file is needed to test the saving.
    button->getOffImage().data = png;
    EXPECT_TRUE (savedAttributes (*button).contains (" BUTTON_IMG_DATA=\"6.IB")) << savedAttributes (*button);

    // A name that an embedded resource has is found there again.
    ASSERT_TRUE (XUtility::XhasNamedResource ("BrennLogo_png"));
    // The bytes stay where they are and just the name changes, so the missing data attribute below
    // can be due to nothing but the name.
    button->getOffImage().name = "BrennLogo_png";
    EXPECT_FALSE (savedAttributes (*button).contains ("BUTTON_IMG_DATA")) << savedAttributes (*button);
    EXPECT_TRUE (savedAttributes (*button).contains (" BUTTON_IMG_NAME=\"BrennLogo_png\""));

    // Name and bytes are the same as for the first button, and only the kind differs. The search
    // text BUTTON_IMG is the common start of the name and data attributes, so one check covers
    // both.
    auto toggle = loadButton (" BUTTON_TYPE=\"4\" BUTTON_IMG_NAME=\"logo.png\"");
    toggle->getOffImage().data = png;
    EXPECT_FALSE (savedAttributes (*toggle).contains ("BUTTON_IMG")) << "a toggle button has no images";
    EXPECT_FALSE (savedAttributes (*toggle).contains ("IMG_SYS"));
}

TEST (ControlButtonComponent, ChangingIntoAnActionButtonTakesTheMinimumAndDropsTheRange)
{
    XScopedShippedDefinitions definitions;
    auto button = loadButton (" BUTTON_TYPE=\"4\" MIN=\"-5\" MAX=\"9\" STEP=\"2\"");
    // The starting point: without a VALUE attribute the value field is -1, and the range comes
    // from the attributes.
    ASSERT_EQ (button->XgetValueField(), -1);
    ASSERT_EQ (button->XgetMinimumValue(), -5);

    // The order inside this change matters. The minimum -5 has to be read as the new value before
    // the three overrides are reset, or it would be lost.
    EXPECT_TRUE (button->XsetPropertyValue (kindRow, 1));
    EXPECT_EQ (button->XgetValueField(), -5) << "the effective minimum";
    EXPECT_EQ (button->getMaximumOverride(), XControlBaseComponent::unsetMaximum);
    EXPECT_EQ (button->getMinimumOverride(), XControlBaseComponent::unsetMinimum);
    EXPECT_EQ (button->getStepOverride(), XControlBaseComponent::unsetStep);
    EXPECT_TRUE (button->isForceSend());

    // Setting the present kind again reports no change. Going from 1 to 2 must not take the
    // minimum a second time, since the override that held -5 is already gone.
    EXPECT_FALSE (button->XsetPropertyValue (kindRow, 1)) << "the same kind";
    EXPECT_TRUE (button->XsetPropertyValue (kindRow, 2));
    EXPECT_EQ (button->XgetValueField(), -5) << "action to action keeps the value";

    // Leaving the action kinds undoes both effects: the value field goes back to -1 and force
    // sending ends.
    EXPECT_TRUE (button->XsetPropertyValue (kindRow, 11));
    EXPECT_EQ (button->XgetValueField(), -1);
    EXPECT_FALSE (button->isForceSend());
}

TEST (ControlButtonComponent, TheHoldTimeNeverGoesBelowFiftyAndFiftyIsNotSaved)
{
    XScopedShippedDefinitions definitions;
    auto button = loadButton (" BUTTON_TYPE=\"11\" BUTTON_MIN_HOLD_TIME=\"80\"");

    // The result tells whether the stored time changed, not whether the request was taken as it
    // stood: 20 is raised to 50, which differs from the loaded 80, so it is true. Asking for 50
    // afterwards changes nothing and gives false.
    EXPECT_TRUE (button->XsetPropertyValue (holdTimeRow, 20));
    EXPECT_EQ (button->getMinimumHoldTime(), 50);
    EXPECT_FALSE (savedAttributes (*button).contains ("BUTTON_MIN_HOLD_TIME"));
    EXPECT_FALSE (button->XsetPropertyValue (holdTimeRow, 50)) << "unchanged";
    EXPECT_TRUE (button->XsetPropertyValue (repeatTimeRow, 250));
    EXPECT_EQ (button->getRepeatTime(), 250);

    // The word DEFAULT is not kept as a colour name; it is stored as an empty string.
    EXPECT_TRUE (button->XsetPropertyValue (offColourRow, "DEFAULT"));
    EXPECT_EQ (button->getOffColour(), "");
    // Each image has its own reload flag, so a new name for the off image leaves the on image's
    // bytes valid.
    EXPECT_TRUE (button->XsetPropertyValue (offImageNameRow, "new.png"));
    EXPECT_TRUE (button->getOffImage().reloadPending) << "the bytes are loaded again";
    EXPECT_FALSE (button->getOnImage().reloadPending);
}

TEST (ControlButtonComponent, TheSheetShowsTheRowsOfTheKind)
{
    XScopedShippedDefinitions definitions;

    struct Case
    {
        const char* name;
        int kind;
        std::vector<int> shown;
        std::vector<int> hidden;
    };

    // The listed action kinds show the action value row and hide the on label or on image, and the
    // image kinds show names in place of labels. A row that is in neither list is not tested: the
    // action value row of kind 8, for example, may change without a failure here.
    const Case cases[] =
    {
        { "plain action", 1, { kindRow, offLabelRow, invertRow, actionValueTextRow },
          { onLabelRow, offColourRow, objectColourRow, holdTimeRow } },
        { "toggle", 4, { onLabelRow, offLabelRow }, { actionValueTextRow, objectColourRow, offColourRow } },
        { "colour toggle", 5, { onLabelRow, offLabelRow, offColourRow, objectColourRow }, { actionValueTextRow } },
        { "image toggle", 8, { onImageNameRow, offImageNameRow }, { onLabelRow, offLabelRow } },
        { "image action", 7, { offImageNameRow, actionValueTextRow }, { onImageNameRow, offLabelRow } },
        { "momentary", 13, { holdTimeRow, repeatTimeRow, offColourRow, onLabelRow }, { actionValueTextRow } },
        { "no kind", 0, { offLabelRow }, { onLabelRow, actionValueTextRow } },
    };

    for (const auto& c : cases)
    {
        // A new button for each case means the rows depend on the loaded kind alone and not on
        // what a change of kind leaves behind.
        auto button = loadButton (" BUTTON_TYPE=\"" + juce::String (c.kind) + "\"");

        for (int row : c.shown)
            EXPECT_TRUE (hasRow (*button, row)) << c.name << " row " << row;

        for (int row : c.hidden)
            EXPECT_FALSE (hasRow (*button, row)) << c.name << " row " << row;
    }
}

TEST (ControlButtonComponent, ANumericActionValueIsStoredOnlyWhenItDiffers)
{
    XScopedShippedDefinitions definitions;
    auto button = loadButton (" BUTTON_TYPE=\"1\" MIN=\"0\" MAX=\"10\"");
    button->XaddGenericParameterID();

    // The row takes text and stores it as a number. The repeated "7" is refused as unchanged,
    // while "seven" is refused as no number; a plain conversion would have turned it into 0, which
    // lies within 0 to 10.
    EXPECT_TRUE (button->XsetPropertyValue (actionValueTextRow, "7"));
    EXPECT_EQ (button->XgetValueField(), 7);
    EXPECT_FALSE (button->XsetPropertyValue (actionValueTextRow, "7"));
    EXPECT_FALSE (button->XsetPropertyValue (actionValueTextRow, "seven"));
    EXPECT_EQ (button->XgetValueField(), 7);
}

//==============================================================================
TEST (ControlButtonComponent, WritesItsScriptEntryAndMarkupByFamily)
{
    XScopedShippedDefinitions definitions;

    // Only the start and the end of the script entry are compared, because the fields common to
    // controls stand between them.
    struct Case
    {
        const char* name;
        const char* attributes;
        const char* head;
        const char* ending;
        const char* comment;
    };

    // The family decides the closing fields: action kinds end with actionValue, the others with
    // the on label, off colour and reverse. A line break in a label becomes a blank and a quote
    // gets a backslash, since either would break the script's string if written raw. The colour
    // action case has a script type beginning with Toggle but the Action Button markup comment, so
    // the two are compared separately.
    const Case cases[] =
    {
        { "action", " BUTTON_TYPE=\"1\" VALUE=\"5\" BUTTON_TEXT=\"Go\"", "objType:\"ActionButton\", objName:\"X_9\", \n",
          ",\nobjLabel:\"Go\", actionValue:5\n\n};\n", "   <!-- Action Button -->\n" },
        { "toggle", " BUTTON_TYPE=\"4\" BUTTON_TEXT=\"Off\" BUTTON_ON_TEXT=\"On\"", "objType:\"ToggleButton\", objName:\"X_9\", \n",
          ",\nobjLabel:\"Off\", objOnLabel:\"On\", objOffColor:\"\", reverse:false\n\n};\n", "   <!-- Toggle Button -->\n" },
        { "colour action", " BUTTON_TYPE=\"2\" VALUE=\"0\" BUTTON_TEXT=\"Line one&#10;Line two\"",
          "objType:\"ToggleColorButton\", objName:\"X_9\", \n",
          ",\nobjLabel:\"Line one Line two\", actionValue:0\n\n};\n", "   <!-- Action Button -->\n" },
        { "inverted momentary image", " BUTTON_TYPE=\"12\" REVERSE=\"TRUE\" BUTTON_IMG_NAME=\"PanelImage_1\""
          " BUTTON_ON_IMG_NAME=\"PanelImage_2\" BUTTON_TEXT=\"say &quot;hi&quot;\"",
          "objType:\"ToggleImageButton\", objName:\"X_9\", \n",
          ",\nimage:\"PanelImage_1\", onImage:\"PanelImage_2\",\nobjLabel:\"say \\\"hi\\\"\", objOnLabel:\"\", objOffColor:\"\", reverse:true\n\n};\n",
          "   <!-- Momentary Button -->\n" },
    };

    for (const auto& c : cases)
    {
        // COMP_ID 9 gives the object name X_9. The counter goes in as 4, is used as the list
        // index, and comes back as 5 for the next control.
        auto button = loadButton (" COMP_ID=\"9\"" + juce::String (c.attributes));
        const auto entry = webEntryOf (*button, 4);

        ASSERT_TRUE (entry.result) << c.name;
        EXPECT_EQ (entry.objectCounter, 5) << c.name;
        EXPECT_TRUE (entry.script.startsWith ("G_objectList[4] =\n{\n" + juce::String (c.head))) << c.name << entry.script;
        EXPECT_TRUE (entry.script.contains ("numParam:0,\n")) << c.name << ": the control's own fields follow the head";
        EXPECT_TRUE (entry.script.endsWith (c.ending)) << c.name << entry.script;
        EXPECT_TRUE (entry.page.startsWith (c.comment)) << c.name << entry.page;
        EXPECT_TRUE (entry.page.endsWith ("   <div class=\"XControlOff\" id=\"X_9_Off\"></div>\n   </div>\n")) << c.name;
    }

    // Kind 0 is not an error: the script entry is written with an empty type and the call
    // succeeds, but the page stays empty.
    auto noKind = loadButton (" COMP_ID=\"9\" BUTTON_TYPE=\"0\"");
    const auto entry = webEntryOf (*noKind);
    ASSERT_TRUE (entry.result);
    EXPECT_TRUE (entry.script.contains ("objType:\"\", ")) << entry.script;
    EXPECT_TRUE (entry.page.isEmpty()) << "no markup without a kind";
}

TEST (ControlButtonComponent, ABoundPushButtonRefusesItsWebEntryWhenItsActionValueIsNoValueOfItsParameter)
{
    XScopedShippedDefinitions definitions;
    XFakeTextLookup texts;

    // A null refusal means that the export is expected to go through.
    struct Case { const char* name; int kind; int actionValue; bool bound; const char* refusal; };
    // The value and the range follow message row 450 directly: -1 gives "450-1 [0, 1]" and 2 gives
    // "4502 [0, 1]", where the split literal shows the end of the row number. Without a parameter
    // there is no range to miss, and a toggle button writes no action value, so -1 passes in both
    // cases.
    const Case cases[] = {
        { "unset push button on Mute", 1, -1, true, "message row 450-1 [0, 1]" },
        { "round push button above Mute", 3, 2, true, "message row 450" "2 [0, 1]" },
        { "push button sending On", 1, 1, true, nullptr },
        { "unset push button without a parameter", 1, -1, false, nullptr },
        { "toggle button on Mute", 4, -1, true, nullptr },
    };

    for (const auto& c : cases)
    {
        auto button = loadButton (" COMP_ID=\"9\" BUTTON_TYPE=\"" + juce::String (c.kind) + "\"");

        if (c.bound)
        {
            auto id = std::make_unique<XDSPTavrinParameterID>();
            id->XsetModuleName ("Trim___0");
            id->XsetParamID (1);
            id->XsetModType (3);
            id->XgetUniqueKey();
            // The call needs a variable of the base pointer type, and a unique_ptr cannot be
            // copied, so ownership moves over first. Whatever held still owns after the call is
            // freed at the end of this block.
            std::unique_ptr<XDSPParameterID> held (id.release());
            ASSERT_TRUE (button->XupdateDSPParameterCache (held)) << c.name;
        }

        // The value is set after the binding, so the case's number stands whatever the binding did
        // to the value field.
        button->XsetValueField (c.actionValue);
        const auto check = button->checkWebExport();
        // The capture starts after the direct check, so the list compared below holds just what
        // the web entry logs.
        XLogCapture log (1);
        const auto entry = webEntryOf (*button);

        if (c.refusal == nullptr)
        {
            EXPECT_TRUE (check.wasOk()) << c.name << ": " << check.getErrorMessage();
            EXPECT_TRUE (entry.result) << c.name;
            continue;
        }

        // The direct check gives the bare message, and the export logs the same text behind the
        // class and object name. The refusal comes before the first write, so script and page are
        // both empty rather than cut short.
        EXPECT_EQ (check.getErrorMessage(), c.refusal) << c.name;
        EXPECT_FALSE (entry.result) << c.name;
        EXPECT_TRUE (entry.script.isEmpty() && entry.page.isEmpty()) << c.name << ": nothing of the button is written";
        EXPECT_EQ (log.getMessages(), juce::StringArray ("XControlButtonComponent::XgenerateWebFiles: X_9: "
                                                         + juce::String (c.refusal))) << c.name;
    }
}

//==============================================================================
TEST (ControlButtonComponent, APushRegistersBothImagesInOrderAndReportsAnEmptyOne)
{
    XScopedShippedDefinitions definitions;
    XHalvoranPanelImageConfig panelImages;
    int errorFlag = 0;
    juce::String errorText;

    auto first = loadButton (" BUTTON_TYPE=\"8\" BUTTON_IMG_NAME=\"off.png\" BUTTON_IMG_DATA=\"3.AHv.\"");
    // The on image now has a name but no bytes, which is the one state that is reported.
    first->getOnImage().name = "missing.png";
    auto second = loadButton (" BUTTON_TYPE=\"8\" BUTTON_IMG_NAME=\"a.png\" BUTTON_IMG_DATA=\"1.A.\"");

    // An empty image is reported through the flag and the text, not through the result, which
    // stays true. The off image takes the first number and loses its file name.
    EXPECT_TRUE (first->XassignPanelImageID (panelImages, errorFlag, errorText));
    EXPECT_EQ (first->getOffImage().name, "PanelImage_1");
    EXPECT_EQ (first->getOnImage().name, "missing.png") << "a name without bytes stays";
    EXPECT_EQ (errorFlag, 1);
    EXPECT_EQ (errorText, "Empty Image detected! Image name:missing.png\n");

    second->getOnImage().sysMark = false;
    // The same configuration and error variables are passed on, so numbering continues with 2, and
    // the unchanged text shows that the second button adds no report.
    EXPECT_TRUE (second->XassignPanelImageID (panelImages, errorFlag, errorText));
    EXPECT_EQ (second->getOffImage().name, "PanelImage_2");
    EXPECT_TRUE (second->getOnImage().name.isEmpty()) << "an image without name or bytes is no picture";
    EXPECT_FALSE (second->getOnImage().sysMark);
    EXPECT_EQ (panelImages.getNumImages(), 2);
    EXPECT_EQ (errorText, "Empty Image detected! Image name:missing.png\n");

    // Pushed again, the button without an on image reports nothing.
    XHalvoranPanelImageConfig again;
    // The flag and the text still hold the first button's report and must be cleared to show that
    // this call adds none. The new configuration counts from 1 again, so PanelImage_2 is replaced
    // by PanelImage_1.
    errorFlag = 0;
    errorText.clear();
    EXPECT_TRUE (second->XassignPanelImageID (again, errorFlag, errorText));
    EXPECT_EQ (errorFlag, 0);
    EXPECT_TRUE (errorText.isEmpty()) << errorText;
    EXPECT_EQ (second->getOffImage().name, "PanelImage_1");
    EXPECT_TRUE (second->getOnImage().name.isEmpty());
}

TEST (ControlButtonComponent, TheTwoImagesLoadIntoTheirOwnBytes)
{
    XScopedShippedDefinitions definitions;
    XSettingsSandbox sandbox;
    XTemporaryFolder folder;
    const auto file = folder.getFolder().getChildFile ("on.png");
    // The content is plain text on purpose: the loader keeps the bytes as they are and does not
    // check that they form a picture.
    ASSERT_TRUE (file.replaceWithText ("pixels"));

    auto button = loadButton (" BUTTON_TYPE=\"8\"");
    juce::String error;
    EXPECT_TRUE (button->XloadSecondImageFile (file.getFullPathName(), error)) << error;
    EXPECT_EQ (button->getOnImage().data.toString(), "pixels");
    EXPECT_TRUE (button->getOffImage().data.isEmpty());

    // The error string is used again for each call, and every failure replaces the message before
    // it.
    EXPECT_FALSE (button->XloadFirstImage (error));
    EXPECT_EQ (error, "No image name specified! Please retry!");

    EXPECT_FALSE (button->XloadFirstImageFile (folder.getFolder().getFullPathName(), error));
    EXPECT_EQ (error, "Image File Not Found:" + folder.getFolder().getFullPathName()) << "a folder is no image";

    // A name is read in the project's folder only; a chosen file is copied there first.
    auto project = createObjectAs<XProjectContainer> (130001);
    // The project file itself is not created; its path is enough to say which folder image names
    // are read from.
    project->XsetProjectFilePath (folder.getFolder().getChildFile ("project/Site.pjxml").getFullPathName());
    ASSERT_TRUE (folder.getFolder().getChildFile ("project").createDirectory());
    button->XsetParentObject (project.get());

    // Writing the field directly bypasses the property row, so nothing is copied. The load then
    // fails although the file exists at that path.
    button->getOffImage().name = file.getFullPathName();
    button->getOffImage().reloadPending = true;
    EXPECT_FALSE (button->XloadFirstImage (error)) << "a full path is never read as it stands";
    EXPECT_TRUE (button->getOffImage().data.isEmpty());

    // The row does what the direct write left out: it copies the file into the project folder,
    // cuts the name to "on.png" and asks for a reload. The load that follows finds the copy and
    // clears the flag.
    ASSERT_TRUE (button->XsetPropertyValue (offImageNameRow, file.getFullPathName()));
    EXPECT_EQ (button->getOffImage().name, "on.png");
    EXPECT_TRUE (button->getOffImage().reloadPending);
    EXPECT_TRUE (button->XloadFirstImage (error)) << error;
    EXPECT_FALSE (button->getOffImage().reloadPending);
    EXPECT_EQ (button->getOffImage().data.toString(), "pixels");
}

TEST (ControlButtonComponent, ACloneCopiesEverythingButTheDefinitionName)
{
    XScopedShippedDefinitions definitions;
    auto button = loadButton (" BUTTON_TYPE=\"8\" BUTTON_TEXT=\"Off\" BUTTON_ON_TEXT=\"On\" BUTTON_IMG_DATA=\"3.AHv.\""
                              " REVERSE=\"TRUE\" BUTTON_REPEAT_TIME=\"40\" DEF_NAME=\"ToggleButton\"");
    auto copy = createObjectAs<XControlButtonComponent> (112005);
    // The clone fills an object that already exists. Kind 8 must be copied as a number: worked out
    // again from the name ToggleButton it would be 4.
    button->XobjectClone (*copy, true);

    EXPECT_EQ (copy->getButtonKind(), 8);
    EXPECT_EQ (copy->getOnLabel(), "On");
    EXPECT_EQ (copy->getOffImage().data, button->getOffImage().data);
    EXPECT_TRUE (copy->isInverted());
    EXPECT_EQ (copy->getRepeatTime(), 40);
    EXPECT_EQ (copy->getDefinitionName(), "");
}
