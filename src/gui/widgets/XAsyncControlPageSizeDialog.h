#pragma once

#include "gui/widgets/XBaseDialog.h"
#include "gui/widgets/XDialogInstance.h"
#include "gui/widgets/XTextEditor.h"

/**
    Chooses the size of a control page: one of the panel's preset sizes, or,
    where allowed, a custom width and height of 200 to 3000 typed into the
    editors (other input is refused and the stored value shown again). The
    caller reads XgetPageWidth and XgetPageHeight when the result arrives:
    0 for "Ok", 1 with 0 x 0 for "Cancel" or the close button.

    Message thread only.
*/
class XAsyncControlPageSizeDialog : public XBaseDialog,
                                    public juce::Component,
                                    public juce::Button::Listener,
                                    public juce::TextEditor::Listener,
                                    public juce::ComboBox::Listener,
                                    public XDialogInstance<XAsyncControlPageSizeDialog, XDialogRank::controlPageSize>
{
public:
    XAsyncControlPageSizeDialog();
    ~XAsyncControlPageSizeDialog() override;

    /** Shows the size and the presets (the first presetCount of the lists;
        empty names are not shown), choosing the preset of that size, else
        the custom item when custom sizes are allowed. */
    void XsetPageSizes (int width, int height, int presetCount, const juce::StringArray& presetNames,
                        const juce::Array<int>& presetWidths, const juce::Array<int>& presetHeights,
                        bool customAllowed);

    int XgetPageWidth() const noexcept  { return pageWidth; }
    int XgetPageHeight() const noexcept { return pageHeight; }

    int getDismissResult() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed (juce::TextEditor& editor) override;
    void textEditorFocusLost (juce::TextEditor& editor) override;

    static constexpr int customItemId = 10000;
    static constexpr int smallestSize = 200;
    static constexpr int largestSize = 3000;
    static constexpr int resultOk = 0;
    static constexpr int resultCancel = 1;

    /** The size typed text gives, or 0 when it is refused. */
    static int XparseSize (const juce::String& text);

private:
    void showSizes (juce::NotificationType notification);
    void acceptEditor (juce::TextEditor& editor);

    juce::Label titleLabel { {}, "Select Panel Size" }, widthLabel { {}, "Width :" }, heightLabel { {}, "Height :" };
    juce::ComboBox sizeBox;
    XTextEditor widthEditor, heightEditor;
    juce::TextButton okButton { "Ok" }, cancelButton { "Cancel" };

    juce::StringArray presetNames;
    juce::Array<int> presetWidths, presetHeights;
    int presetCount = 0;
    int pageWidth = 0, pageHeight = 0;
    bool custom = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XAsyncControlPageSizeDialog)
};
