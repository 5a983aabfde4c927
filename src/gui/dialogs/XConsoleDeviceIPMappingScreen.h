#pragma once

#include "gui/dialogs/XTypedFieldRows.h"
#include "gui/widgets/XTextEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Edits what a project device needs to be controlled through its control
    protocol: the IP text of its control interface and its device-specific
    parameter values, one row per DEVICE_PARAM_ID descriptor.

    The values are edited in a copy of the device's buffer; only
    XapplyChanges writes the copy back. The IP text is handed back through
    XgetControlIPText for the opener to check and apply. An editor's text is
    taken on Return or when it loses the focus; a refused or emptied IP shows
    the stored text again; Escape puts the stored values back.

    Message thread only.
*/
class XConsoleDeviceIPMappingScreen : public juce::Component,
                                      private juce::TextEditor::Listener
{
public:
    static constexpr int ipTop = 10;
    static constexpr int parameterTop = 75;

    XConsoleDeviceIPMappingScreen();
    ~XConsoleDeviceIPMappingScreen() override;

    /** Shows a device: its control IP text, a copy of its value buffer (null
        keeps the copy) and a row per descriptor (null: none). Neither the
        buffer nor the list is owned; the buffer must outlive the screen's use. */
    void XsetDeviceList (const juce::String& controlIP, XGenericFieldBuffer* values,
                         const juce::OwnedArray<XGenericParameterKeyDefinition>* descriptors);

    /** Copies the edited values into the device's buffer, when there is one. */
    void XapplyChanges();

    const juce::String& XgetControlIPText() const noexcept  { return controlIPText; }
    const XGenericFieldBuffer& XgetWorkingCopy() const noexcept { return working; }
    bool XisShowingParameters() const noexcept               { return showParameters; }

    juce::TextEditor& getIPEditor() noexcept                 { return ipEditor; }
    XTypedFieldRows& getRows() noexcept                      { return rows; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override  { commit (editor); }
    void textEditorFocusLost (juce::TextEditor& editor) override         { commit (editor); }
    void textEditorEscapeKeyPressed (juce::TextEditor&) override         { refreshTexts(); }

    void commit (juce::TextEditor& editor);
    void refreshTexts();

    XGenericFieldBuffer* target = nullptr;
    XGenericFieldBuffer working;
    juce::String controlIPText;
    bool showParameters = false;
    juce::Label ipLabel;
    XTextEditor ipEditor;
    XTypedFieldRows rows { *this, *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XConsoleDeviceIPMappingScreen)
};
