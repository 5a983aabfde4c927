#pragma once

#include "gui/widgets/XBaseInputTextBox.h"

/**
    A text box for a string property. It takes any text and reports it (a
    string) when Return is pressed or the focus leaves, if it differs from the
    value or the box is undetermined; a text still reading "<-->" is never
    reported.
*/
class XStringInputTextBox : public XBaseInputTextBox
{
public:
    /** Shows the value; an undetermined box shows "<-->" and forgets the value,
        so that the next value is shown whatever it is. */
    void XsetValue (const juce::String& value);

    /** Masks the shown characters (0: shows them); the typed text is still
        what is reported. Owners mask password properties with U+2022. */
    void XsetPasswordCharacter (juce::juce_wchar character);

protected:
    bool XisTextAcceptable (const juce::String&) override  { return true; }
    void XcommitText (juce::TextEditor& editor) override;

private:
    juce::String value;
};

//==============================================================================
/** A string box of several lines: it wraps words and takes Return as a new
    line, so it reports only when the focus leaves it. */
class XMultilineInputTextBox final : public XStringInputTextBox
{
public:
    XMultilineInputTextBox();
};

//==============================================================================
/** A string box showing a date its owner sets; edits in it are never reported. */
class XDateSelectorBox final : public XStringInputTextBox
{
protected:
    void XcommitText (juce::TextEditor&) override {}
};

/** A string box showing a time its owner sets; edits in it are never reported. */
class XTimeSelectorBox final : public XStringInputTextBox
{
protected:
    void XcommitText (juce::TextEditor&) override {}
};
