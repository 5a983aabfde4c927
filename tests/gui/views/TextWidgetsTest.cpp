/*
 * Drives the text-entry widgets of a control panel through JUCE and checks what their models hold
 * afterwards. Each bench joins a model, a parameter binding and a placed widget; a test types,
 * clicks or puts in a value, then reads the model's device value, the label or document, the
 * warnings and the journal of messages sent to the panel. Values travel both ways: edits go from
 * widget to model, and a value put into the model reaches the widget through a change call. Label
 * and document edits take effect at once, but button clicks are posted as messages, so the loop
 * has to run before their results are read.
 */
#include "PanelWidgetTestBench.h"
#include "../widgets/WidgetTestHelpers.h"

#include "foundation/XSystemSettings.h"
#include "foundation/XXmlText.h"
#include "gui/views/DetailConfigRow.h"
#include "gui/views/CTLTextConversion.h"
#include "gui/views/LuaScriptFile.h"
#include "gui/views/XGUIControlCTLTextBoxComponent.h"
#include "gui/views/XGUIControlCTLTextEditorComponent.h"
#include "gui/views/XGUIControlTextBoxComponent.h"
#include "model/XObjectPropertyTable.h"
#include "panels/XControlTextBoxComponent.h"
#include "text/XTextTables.h"

namespace
{
    // Runs the message loop for a short while. Button::triggerClick() only posts a message, so a
    // check made directly after it would still see the state before the click.
    void pump (int milliseconds = 30)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    // Puts the kind of the value in front of its content, so that one string comparison checks
    // both: the text "12" gives "text 12" and the number 12 gives "integer 12". Whatever is
    // neither binary, text nor double falls through to "integer".
    juce::String describe (const juce::var& value)
    {
        // toHexString puts a space between the bytes by default, hence "bytes 41 42" in the
        // expected results.
        if (const auto* bytes = value.getBinaryData())
            return "bytes " + juce::String::toHexString (bytes->getData(), (int) bytes->getSize());

        if (value.isString())
            return "text " + value.toString();

        if (value.isDouble())
            return "real " + juce::String ((double) value);

        return "integer " + value.toString();
    }

    /** A control-logic text box over a model bound to a parameter with a
        definition (so that it takes every kind of value). */
    struct CTLTextBoxBench : PanelWidgetBench
    {
        // The options go onto the model before the widget is placed. A test that needs a certain
        // size sets it on the model before calling this, so XobjectInitialize() has to leave the
        // size alone.
        XGUIControlCTLTextBoxComponent& make (int valueType, int hexConversion, bool readOnly = false)
        {
            model.XobjectInitialize();
            model.setTextValueType (valueType);
            model.setHexConversion (hexConversion);
            model.XsetNonControllable (readOnly);
            bindPanelParameter (model, plainParameter);
            return place (widget);
        }

        void type (const juce::String& text)
        {
            // The synchronous notification runs the label's listeners before setText() returns, so
            // the caller can check the model without pumping the message loop.
            widget.getLabel().setText (text, juce::sendNotificationSync);
        }

        // The model has to stay declared above the widget: members are constructed in this order,
        // the widget is given the model's address, and destruction in reverse order ends the
        // widget first.
        XControlCTLTextBoxComponent model;
        XGUIControlCTLTextBoxComponent widget { &model };
    };
}

//==============================================================================
TEST (ControlCTLTextBox, TypedTextIsReadByTheValueType)
{
    struct Case
    {
        const char* name;
        // The rows below use value type 0 for text, 1 integer, 2 real, 3 percentage, 4 binary and
        // 5 address. Hex conversion 0 offers no view switch, 1 starts in the hex view and 2 in the
        // text view.
        int valueType, hexConversion;
        const char* typed;
        const char* sent;       // empty: nothing sent
        int warningRow;         // 0: no warning
    };

    // The two percentages just above 100 fix the order of the steps: 100.05 is first cut to 100.0
    // and then passes the range check, while 100.5 keeps its decimal and is refused. In the hex
    // rows 41 and 42 are the codes of A and B, so the same typed text ends as "AB", as plain text
    // or as two bytes, depending on type and view.
    const Case cases[] = {
        { "integer takes the leading digits",      1, 0, "12abc",       "integer 12",       0 },
        { "real",                                  2, 0, "2.25",        "real 2.25",        0 },
        { "percentage cut to one decimal",         3, 0, "100.05",      "real 100",         0 },
        { "percentage above 100 refused",          3, 0, "100.5",       "",                 393 },
        { "percentage below 0 refused",            3, 0, "-0.5",        "",                 393 },
        { "address",                               5, 0, "10.0.0.30",   "text 10.0.0.30",   0 },
        { "address out of range refused",          5, 0, "10.0.0.300",  "",                 394 },
        { "text in hex view is decoded",           0, 1, "41 42",       "text AB",          0 },
        { "text without hex view stays",           0, 0, "41 42",       "text 41 42",       0 },
        { "binary without hex conversion is hex",  4, 0, "41 42",       "bytes 41 42",       0 },
        { "binary in the text view is the text",   4, 2, "AB",          "bytes 41 42",       0 },
        { "unknown type sends nothing",            9, 0, "12",          "",                 0 },
    };

    for (const auto& c : cases)
    {
        // A new bench for each row keeps the value and the warnings of one row out of the next.
        CTLTextBoxBench bench;
        bench.make (c.valueType, c.hexConversion);
        // Taken after make(), so that the value set up by the binding counts as the starting point
        // and not as something the typing sent.
        const auto before = bench.model.XgetDeviceValue();

        bench.type (c.typed);

        if (juce::String (c.sent).isEmpty())
        {
            // equalsWithSameType() also notices a value that looks the same but has changed its
            // type, which a plain comparison of vars could let through.
            EXPECT_TRUE (bench.model.XgetDeviceValue().equalsWithSameType (before)) << c.name;
        }
        else
        {
            EXPECT_EQ (describe (bench.model.XgetDeviceValue()), juce::String (c.sent)) << c.name;
        }

        if (c.warningRow != 0)
        {
            // Comparing the whole list demands exactly one warning, so a message shown twice fails
            // as well.
            EXPECT_EQ (bench.warnings(), juce::StringArray (XUtility::XgetMessageText (c.warningRow))) << c.name;
        }
        else
        {
            EXPECT_TRUE (bench.warnings().isEmpty()) << c.name;
        }
    }
}

TEST (ControlCTLTextBox, BytesWithACarriageReturnStayInTheHexViewAndRefuseTheSwitch)
{
    CTLTextBoxBench bench;
    auto& widget = bench.make (4, 2);
    ASSERT_FALSE (widget.isHexView()) << "HEX_CONV 2 starts in the text view";
    ASSERT_TRUE (widget.getViewSwitch().isVisible());

    // 0x0D is the carriage return. It alone keeps these bytes out of the text view; the second
    // half of the test sends just the first two bytes and the switch works.
    const juce::uint8 bytes[] = { 0x41, 0x42, 0x0D };
    bench.model.XupdateNetworkDSPValue (juce::MemoryBlock (bytes, sizeof (bytes)));
    // The widget is told of the new value by hand, so it refreshes within this call and the next
    // checks need no pumping.
    widget.XcontrolValueChanged (&bench.model);

    EXPECT_TRUE (widget.isHexView());
    EXPECT_EQ (widget.getLabel().getText(), "41 42 0d");
    // The button names the view that is showing, not the one a click leads to: "Hex" here, "ASCII"
    // once the text is visible.
    EXPECT_EQ (widget.getViewSwitch().getButtonText(), "Hex");

    widget.getViewSwitch().triggerClick();
    pump();

    EXPECT_TRUE (widget.isHexView());
    EXPECT_EQ (bench.warnings(), juce::StringArray (XUtility::XgetMessageText (392)));

    // Plain bytes may leave the hex view.
    bench.model.XupdateNetworkDSPValue (juce::MemoryBlock (bytes, 2));
    // The widget is still in the hex view from the refused click, so the next click asks for the
    // text view again, this time with bytes that can be shown there.
    widget.XcontrolValueChanged (&bench.model);
    widget.getViewSwitch().triggerClick();
    pump();

    EXPECT_FALSE (widget.isHexView());
    EXPECT_EQ (widget.getLabel().getText(), "AB");
    EXPECT_EQ (widget.getViewSwitch().getButtonText(), "ASCII");
}

TEST (ControlCTLTextBox, TheSwitchTakesTheRightOfTheBoxOnlyWithHexConversion)
{
    for (int hexConversion : { 0, 1 })
    {
        CTLTextBoxBench bench;
        // With a width of 100 the switch takes a strip of 40 and leaves 60 to the label. Inside
        // the strip it keeps one pixel free above, below and on the right: x 60 plus width 39 ends
        // at 99, y 1 plus height 28 ends at 29.
        bench.model.setSize (100, 30);
        auto& widget = bench.make (0, hexConversion);

        if (hexConversion == 0)
        {
            EXPECT_EQ (widget.getLabel().getBounds(), juce::Rectangle<int> (0, 0, 100, 30));
            EXPECT_FALSE (widget.getViewSwitch().isVisible());
        }
        else
        {
            EXPECT_EQ (widget.getLabel().getBounds(), juce::Rectangle<int> (0, 0, 60, 30));
            EXPECT_EQ (widget.getViewSwitch().getBounds(), juce::Rectangle<int> (60, 1, 39, 28));
            EXPECT_TRUE (widget.isHexView()) << "HEX_CONV 1 starts in the hex view";
        }
    }
}

TEST (ControlCTLTextBox, CtrlOnTheLabelPassesThePressAlwaysAndTheReleaseUnlessReadOnly)
{
    for (bool readOnly : { false, true })
    {
        CTLTextBoxBench bench;
        auto& widget = bench.make (0, 0, readOnly);
        ASSERT_EQ (widget.isReadOnly(), readOnly);
        const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);

        widget.getLabel().mouseDown (PanelWidgetBench::mouseEvent (widget.getLabel(), { 5.0f, 5.0f }, ctrl));
        // The comparison covers the whole journal, so both the order of the two entries and the
        // absence of others are checked. It holds for a read-only box too; only the release
        // differs.
        EXPECT_EQ (bench.journal, juce::StringArray ("editor toggle", "editor move begin")) << readOnly;
        // Emptied so that the next check sees the release alone.
        bench.journal.clear();

        widget.getLabel().mouseUp (PanelWidgetBench::mouseEvent (widget.getLabel(), { 5.0f, 5.0f }, ctrl));

        if (readOnly)
        {
            EXPECT_TRUE (bench.journal.isEmpty()) << "the release of a read-only box goes nowhere";
        }
        else
        {
            EXPECT_EQ (bench.journal, juce::StringArray ("editor move end"));
        }
    }
}

//==============================================================================
namespace
{
    struct TextBoxBench : PanelWidgetBench
    {
        // No value type is chosen here: this box sends what is typed as text.
        XGUIControlTextBoxComponent& make (bool readOnly = false)
        {
            model.XobjectInitialize();
            bindPanelParameter (model, plainParameter);
            model.XsetNonControllable (readOnly);
            return place (widget);
        }

        XControlTextBoxComponent model;
        XGUIControlTextBoxComponent widget { &model };
    };
}

TEST (ControlTextBox, TheTextIsEditedOnADoubleClickOnlyAndNeverWhenReadOnly)
{
    for (bool readOnly : { false, true })
    {
        TextBoxBench bench;
        auto& label = bench.make (readOnly).getLabel();

        // A single click has to leave the label closed, and a read-only box must not open on a
        // double click either. Losing the focus keeps what was typed instead of dropping it.
        EXPECT_FALSE (label.isEditableOnSingleClick()) << readOnly;
        EXPECT_EQ (label.isEditableOnDoubleClick(), ! readOnly) << readOnly;
        EXPECT_FALSE (label.doesLossOfFocusDiscardChanges()) << readOnly;
    }
}

TEST (ControlTextBox, TypedTextGoesOutAsTextAndComesBackInTheLabel)
{
    TextBoxBench bench;
    auto& widget = bench.make();

    // Goes through the label's real editor instead of setText(), so opening, typing and closing
    // are covered as a user would do them. getCurrentTextEditor() returns null while no editor is
    // open, hence the assertion.
    widget.getLabel().showEditor();
    auto* editor = widget.getLabel().getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    editor->setText ("hello", false);
    // The argument false means that the editor's content is kept; true would discard "hello" and
    // nothing would be sent.
    widget.getLabel().hideEditor (false);

    EXPECT_EQ (describe (bench.model.XgetDeviceValue()), "text hello");
    EXPECT_EQ (widget.getLabel().getText(), "hello");

    // The opposite direction: the model changes first and the label follows when the widget is
    // told.
    bench.model.XsetControlValue (juce::var ("from device"));
    widget.XcontrolValueChanged (&bench.model);
    EXPECT_EQ (widget.getLabel().getText(), "from device");
}

TEST (ControlTextBox, ACtrlPressOnTheLabelIsADesignPressUnlessReadOnly)
{
    for (bool readOnly : { false, true })
    {
        TextBoxBench bench;
        auto& widget = bench.make (readOnly);
        const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);

        widget.getLabel().mouseDown (PanelWidgetBench::mouseEvent (widget.getLabel(), { 5.0f, 5.0f }, ctrl));

        // Unlike the control-logic box, which passes a Ctrl press on even when read-only, this one
        // passes neither the press nor the release.
        if (readOnly)
        {
            EXPECT_TRUE (bench.journal.isEmpty());
        }
        else
        {
            EXPECT_EQ (bench.journal, juce::StringArray ("editor toggle", "editor move begin")) << "child event kind 1";
        }

        bench.journal.clear();
        widget.getLabel().mouseUp (PanelWidgetBench::mouseEvent (widget.getLabel(), { 5.0f, 5.0f }, ctrl));
        EXPECT_EQ (bench.journal.contains ("editor move end"), ! readOnly);

        bench.journal.clear();
        widget.getLabel().mouseDown (PanelWidgetBench::mouseEvent (widget.getLabel(), { 5.0f, 5.0f }));
        EXPECT_TRUE (bench.journal.isEmpty()) << "without Ctrl the label is an editor: " << readOnly;
    }
}

//==============================================================================
namespace
{
    struct ScriptEditorBench : PanelWidgetBench
    {
        ScriptEditorBench()
        {
            model.XobjectInitialize();
            model.setSize (420, 300);
            bindPanelParameter (model, plainParameter);
            // Gives the model a text value to start from. A test may replace it before make(), as
            // the one for stored carriage returns does.
            model.XupdateNetworkDSPValue (juce::String());
        }

        // Mode 0 is the offline case, where each edit is stored at once; mode 1 is the online
        // case, where edits wait for Submit.
        XGUIControlCTLTextEditorComponent& make (int dataValueMode, bool loadFile = true)
        {
            model.XsetDataValueMode (dataValueMode);
            model.setLoadFile (loadFile);
            place (widget);
            pump();     // the model's change messages refresh the widget before the test types
            return widget;
        }

        void typeAt (int index, const char* text)
        {
            // The text enters through the document, which tells its listeners synchronously, so no
            // pumping is needed after it. The index counts characters of the document, not bytes:
            // the UTF-8 pair c3 a9 is one character.
            widget.getDocument().insertText (index, juce::String::fromUTF8 (text));
        }

        XControlCTLTextEditorComponent model;
        XGUIControlCTLTextEditorComponent widget { &model };
    };
}

TEST (ControlCTLTextEditor, OfflineEveryKeystrokeStoresTheWholeScriptWithEncodedReturns)
{
    ScriptEditorBench bench;
    auto& widget = bench.make (0);

    bench.typeAt (0, "a");
    EXPECT_EQ (describe (bench.model.XgetDeviceValue()), "text a");

    // One carriage return in the document becomes two characters in the stored value, a backslash
    // and an r. The next insertion is still at index 2, because the document counts "a" and the
    // return as one character each, although the stored text is already three long.
    bench.typeAt (1, "\r");
    EXPECT_EQ (describe (bench.model.XgetDeviceValue()), "text a\\r");

    bench.typeAt (2, "b");
    EXPECT_EQ (describe (bench.model.XgetDeviceValue()), "text a\\rb");
    EXPECT_FALSE (widget.getSubmitButton().isEnabled());
    EXPECT_FALSE (widget.hasUnsentChanges());
}

TEST (ControlCTLTextEditor, OnlineTheFirstKeystrokeTurnsSubmitPinkAndNothingGoesOutUntilItIsPressed)
{
    ScriptEditorBench bench;
    auto& widget = bench.make (1);
    auto& submit = widget.getSubmitButton();
    // Read after make(), once the change messages have been handled, so a later difference can
    // come only from the typing or from Submit.
    const auto before = bench.model.XgetDeviceValue();
    ASSERT_FALSE (submit.isEnabled());
    ASSERT_EQ (submit.findColour (juce::TextButton::buttonColourId), juce::Colour (0xFFD3D3D3));

    bench.typeAt (0, "x = 1");

    EXPECT_TRUE (bench.model.XgetDeviceValue().equalsWithSameType (before)) << "nothing sent yet";
    EXPECT_TRUE (submit.isEnabled());
    EXPECT_EQ (submit.findColour (juce::TextButton::buttonColourId), juce::Colour (0xFFFFC0CB));

    // Sending clears the pending state: the button goes back to disabled and grey, just as it was
    // before the first edit.
    submit.triggerClick();
    pump();

    EXPECT_EQ (describe (bench.model.XgetDeviceValue()), "text x = 1");
    EXPECT_FALSE (submit.isEnabled());
    EXPECT_EQ (submit.findColour (juce::TextButton::buttonColourId), juce::Colour (0xFFD3D3D3));
}

TEST (ControlCTLTextEditor, AStoredBackslashRComesBackAsACarriageReturn)
{
    ScriptEditorBench bench;
    // The C++ literal holds four characters, a, backslash, r and b; the document is expected to
    // hold three. The value is set before make() so that it is there when the editor is first
    // filled.
    bench.model.XupdateNetworkDSPValue (juce::String ("a\\rb"));
    auto& widget = bench.make (1);

    EXPECT_EQ (widget.getDocument().getAllContent(), "a\rb");
    EXPECT_FALSE (widget.hasUnsentChanges()) << "showing the model's text is no edit";
}

TEST (ControlCTLTextEditor, WithoutLoadFileNoButtonIsLaidOutAndTheEditorStaysBelowTheirRow)
{
    ScriptEditorBench bench;
    auto& widget = bench.make (1, false);

    ASSERT_NE (widget.getEditor(), nullptr);
    // The top edge of 37 is the button row, 2 plus 30, and a gap of 5. It applies even when no
    // button is laid out, so the editor does not move with the load option. Height 261 ends at
    // 298, two pixels above the lower edge.
    EXPECT_EQ (widget.getEditor()->getBounds(), juce::Rectangle<int> (2, 37, 420 - 4, 300 - 39));
    EXPECT_TRUE (widget.getSubmitButton().getBounds().isEmpty());
    EXPECT_FALSE (widget.getLoadButton().isVisible());
    EXPECT_FALSE (widget.getSaveButton().isVisible());

    ScriptEditorBench withFiles;
    auto& other = withFiles.make (1, true);
    // Each button is 130 wide with a gap of 5 before the next, which gives the left edges 5, 140
    // and 275.
    EXPECT_EQ (other.getSubmitButton().getBounds(), juce::Rectangle<int> (5, 2, 130, 30));
    EXPECT_EQ (other.getLoadButton().getBounds(), juce::Rectangle<int> (140, 2, 130, 30));
    EXPECT_EQ (other.getSaveButton().getBounds(), juce::Rectangle<int> (275, 2, 130, 30));
    EXPECT_TRUE (other.getLoadButton().isVisible());
}

TEST (ControlCTLTextEditor, AScriptIsSavedWholeAndLoadedBack)
{
    ScriptEditorBench bench;
    auto& widget = bench.make (0);
    // TemporaryFile only provides an unused path; createDirectory() turns that path into a folder
    // for the script.
    juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());
    const auto file = folder.getFile().getChildFile ("script.lua");

    bench.typeAt (0, "print(1)\rprint(\"\xc3\xa9\")");
    // The answer to the file dialog has to be queued before the click, since the click's handler
    // asks for it while the loop is pumped.
    bench.boxes.fileAnswers.push_back (file);
    widget.getSaveButton().triggerClick();
    pump();

    juce::MemoryBlock written;
    ASSERT_TRUE (file.loadFileAsData (written));
    // The file gets the real carriage return, not the backslash form used in the model's value,
    // and the accented letter as UTF-8.
    EXPECT_EQ (written.toString(), juce::String::fromUTF8 ("print(1)\rprint(\"\xc3\xa9\")"));
    EXPECT_NE ((juce::uint8) written[0], 0xEF) << "no byte-order mark";

    // Different content makes sure that the script found afterwards was really read from the file.
    widget.getDocument().replaceAllContent ("other");
    bench.boxes.fileAnswers.push_back (file);
    widget.getLoadButton().triggerClick();
    pump();

    EXPECT_EQ (widget.getDocument().getAllContent(), juce::String::fromUTF8 ("print(1)\rprint(\"\xc3\xa9\")"));
    EXPECT_EQ (describe (bench.model.XgetDeviceValue()), juce::String::fromUTF8 ("text print(1)\\rprint(\"\xc3\xa9\")"))
        << "a loaded script is stored as an edit";
    EXPECT_TRUE (bench.warnings().isEmpty());
}

TEST (ControlCTLTextEditor, AScriptThatCannotBeSavedWarnsAndTheOldFileStays)
{
    ScriptEditorBench bench;
    auto& widget = bench.make (0);
    juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());
    const auto file = folder.getFile().getChildFile ("script.lua");
    ASSERT_TRUE (file.replaceWithText ("old"));
    // Makes the write fail while the file can still be read, so the old content can be compared
    // afterwards.
    ASSERT_TRUE (file.setReadOnly (true));

    bench.typeAt (0, "new");
    bench.boxes.fileAnswers.push_back (file);
    widget.getSaveButton().triggerClick();
    pump();

    EXPECT_EQ (file.loadFileAsString(), "old");
    ASSERT_EQ (bench.warnings().size(), 1);
    EXPECT_TRUE (bench.warnings()[0].contains (file.getFullPathName())) << bench.warnings()[0];
    file.setReadOnly (false);
}

TEST (ControlCTLTextEditor, AScriptFileAbove1MiBIsRefusedAndTheTextStays)
{
    ScriptEditorBench bench;
    auto& widget = bench.make (0);
    juce::TemporaryFile large (".lua"), limit (".lua");
    // The letters are ASCII and take one byte each, so the repeat count is also the file size: one
    // byte over the limit here, exactly at the limit in the next file, which has to load.
    ASSERT_TRUE (large.getFile().replaceWithText (juce::String::repeatedString ("x", (int) LuaScriptFile::maxBytes + 1)));
    ASSERT_TRUE (limit.getFile().replaceWithText (juce::String::repeatedString ("y", (int) LuaScriptFile::maxBytes)));

    bench.typeAt (0, "kept");
    bench.boxes.fileAnswers.push_back (large.getFile());
    widget.getLoadButton().triggerClick();
    pump();

    EXPECT_EQ (widget.getDocument().getAllContent(), "kept");
    EXPECT_EQ (bench.warnings().size(), 1);

    juce::String script;
    EXPECT_TRUE (LuaScriptFile::load (limit.getFile(), script).wasOk());
    EXPECT_EQ (script.length(), (int) LuaScriptFile::maxBytes);
    // A device such as /dev/zero yields bytes without end and has no meaningful size, so a limit
    // based on the reported size would not be enough to turn it away.
    EXPECT_TRUE (LuaScriptFile::load (juce::File ("/dev/zero"), script).failed()) << "a device is no script file";
}

TEST (ControlTextBox, OnlyAGenericBindingForTheSuperUserGetsTheDetailConfigRowAndItsDialog)
{
    struct Case
    {
        const char* name;
        int binding;    // 2 third party, 3 generic
        bool superUser;
        bool shown;
    };

    const Case cases[] {
        { "generic for the super user", 3, true, true },
        { "generic", 3, false, false },
        { "third party", 2, true, false },
    };

    for (const auto& c : cases)
    {
        PanelWidgetBench bench;
        // The setting belongs to the shared system settings. The setter puts the old value back at
        // the end of each round, even when an assertion leaves the test early.
        const juce::ScopedValueSetter<bool> superUser (XSystemSettings::XgetSystemSettings().superUser, c.superUser);
        XControlTextBoxComponent model;
        model.XobjectInitialize();

        if (c.binding == 2)
            model.XaddThirdPartyParameterID();
        else
            model.XaddGenericParameterID();

        XGUIControlTextBoxComponent widget (&model);
        widget.XobjectInitialize();

        XObjectPropertyTable table;
        widget.XfillPropertyList (table, true, true);
        const auto* entry = table.XgetEntry (DetailConfigRow::propertyNumber);
        // A row counts as hidden whether its entry is missing or is there without a value.
        EXPECT_EQ (entry != nullptr && entry->XhasValue(), c.shown) << c.name;

        widget.XsetPropertyValue (DetailConfigRow::propertyNumber, 1);
        // The dialog depends on the binding alone: the second case expects one request although
        // its row is hidden. The size is asserted first because front() on an empty container is
        // undefined.
        ASSERT_EQ (bench.dialogs.requests.size(), c.binding == 3 ? 1u : 0u) << c.name;

        if (c.binding == 3)
        {
            EXPECT_EQ (bench.dialogs.requests.front().dialog, XCanvasDialogLauncher::Dialog::genericControl) << c.name;
            EXPECT_EQ (bench.dialogs.requests.front().resultID, 5) << c.name;
        }
    }
}

//==============================================================================
TEST (ControlTextWidgets, TextEnteredIntoAnyTextWidgetOrAPressOnItTellsTheListeners)
{
    // The display ends a selection of other components when told.
    const auto operated = [] (PanelWidgetBench& bench) { return bench.journal.contains ("editor operate press"); };

    // Sends the click through a real window, so it reaches the target by the ordinary hit test and
    // not by a direct call. The centre of the target is converted to the widget's coordinates, and
    // the journal is emptied only after the window is shown, so that just the click is counted.
    const auto pressedOn = [&] (PanelWidgetBench& bench, XGUIControlComponent& widget, juce::Component& target)
    {
        widget.addToDesktop (0);
        widget.setVisible (true);
        bench.journal.clear();
        clickThroughWindow (widget, widget.getLocalPoint (&target, target.getLocalBounds().getCentre()));
        return operated (bench);
    };

    // Each case builds its own bench inside the function, so nothing is created before the loop at
    // the end calls it.
    struct Case { const char* name; std::function<bool()> operates; };
    const Case cases[] {
        { "text typed into a text box", [&]
          {
              TextBoxBench bench;
              bench.make();
              bench.journal.clear();
              bench.widget.getLabel().setText ("7", juce::sendNotificationSync);
              return operated (bench);
          } },
        { "a press on a text box whose device answers", [&]
          {
              TextBoxBench bench;
              // The status call marks the device as answering, the condition named by this case,
              // before the press is made.
              bench.make().XcontrolStatusChanged (&bench.model, true);
              return pressedOn (bench, bench.widget, bench.widget.getLabel());
          } },
        { "text typed into a control-logic text box", [&]
          {
              CTLTextBoxBench bench;
              bench.make (1, 0);
              bench.journal.clear();
              bench.type ("12");
              return operated (bench);
          } },
        { "a script typed offline", [&]
          {
              ScriptEditorBench bench;
              bench.make (0);
              bench.journal.clear();
              bench.typeAt (0, "a");
              return operated (bench);
          } },
        { "a script typed online", [&]
          {
              ScriptEditorBench bench;
              bench.make (1);
              bench.journal.clear();
              bench.typeAt (0, "a");
              return operated (bench);
          } },
        { "Submit clicked", [&]
          {
              ScriptEditorBench bench;
              auto& widget = bench.make (1);
              // Submit is disabled until there is an unsent edit, and a disabled button ignores
              // triggerClick(). Typing is itself reported to the listeners, so the journal is
              // emptied before the click to count Submit alone.
              bench.typeAt (0, "a");
              bench.journal.clear();
              widget.getSubmitButton().triggerClick();
              pump();
              return operated (bench);
          } },
        { "a press on a script's text", [&]
          {
              ScriptEditorBench bench;
              auto& widget = bench.make (1);
              return pressedOn (bench, widget, *widget.getEditor());
          } },
    };

    for (const auto& c : cases)
        EXPECT_TRUE (c.operates()) << c.name;
}
