#include "gui/widgets/MessageBoxWindows.h"

#include "foundation/XTextLookup.h"

namespace
{
    using Icon = XMessageBoxPresenter::Icon;
    using Buttons = XMessageBoxPresenter::Buttons;

    enum GuiRow
    {
        okRow = 79,
        cancelRow = 80,
        yesRow = 81,
        noRow = 82,
        informationTitleRow = 83,
        questionTitleRow = 85,
        warningTitleRow = 341
    };

    constexpr juce::juce_wchar passwordBullet = 0x2022;

    const juce::String& guiText (int row)
    {
        return XTextLookup::XgetInstance().XgetGUIText (row);
    }

    std::unique_ptr<juce::AlertWindow> createWindow (Icon icon, const juce::String& title, const juce::String& message)
    {
        const auto iconType = icon == Icon::information ? juce::MessageBoxIconType::InfoIcon
                            : icon == Icon::question    ? juce::MessageBoxIconType::QuestionIcon
                                                        : juce::MessageBoxIconType::WarningIcon;

        return std::make_unique<juce::AlertWindow> (title, message, iconType, nullptr);
    }

    int titleRowFor (Icon icon)
    {
        switch (icon)
        {
            case Icon::information: return informationTitleRow;
            case Icon::question:    return questionTitleRow;
            case Icon::warning:     break;
        }

        return warningTitleRow;
    }

    /** First button: result 1 and Return; second: result 0 and Escape. */
    void addTwoButtons (juce::AlertWindow& window, int firstRow, int secondRow)
    {
        window.addButton (guiText (firstRow), 1, juce::KeyPress (juce::KeyPress::returnKey));
        window.addButton (guiText (secondRow), 0, juce::KeyPress (juce::KeyPress::escapeKey));
    }
}

std::unique_ptr<juce::AlertWindow> MessageBoxWindows::createMessageBox (Icon icon, Buttons buttons, const juce::String& message)
{
    auto window = createWindow (icon, guiText (titleRowFor (icon)), message);

    switch (buttons)
    {
        case Buttons::ok:
            window->addButton (guiText (okRow), 1, juce::KeyPress (juce::KeyPress::returnKey),
                               juce::KeyPress (juce::KeyPress::escapeKey));
            break;
        case Buttons::okCancel:
            addTwoButtons (*window, okRow, cancelRow);
            break;
        case Buttons::yesNo:
            addTwoButtons (*window, yesRow, noRow);
            break;
    }

    return window;
}

std::unique_ptr<juce::AlertWindow> MessageBoxWindows::createYesNoCancelBox (const juce::String& message)
{
    auto window = createWindow (Icon::question, guiText (questionTitleRow), message);
    window->addButton (guiText (yesRow), XMessageBoxPresenter::yesAnswer);
    window->addButton (guiText (noRow), XMessageBoxPresenter::noAnswer);
    window->addButton (guiText (cancelRow), XMessageBoxPresenter::cancelAnswer, juce::KeyPress (juce::KeyPress::escapeKey));
    return window;
}

std::unique_ptr<juce::AlertWindow> MessageBoxWindows::createTextInputBox (const juce::String& title, const juce::String& message,
                                                                          const juce::String& text, bool isPassword)
{
    auto window = createWindow (Icon::question, title, message);
    window->addTextEditor (userInputName, text, {}, isPassword);

    if (isPassword)
        if (auto* editor = window->getTextEditor (userInputName); editor->getPasswordCharacter() != passwordBullet)
            editor->setPasswordCharacter (passwordBullet);

    addTwoButtons (*window, okRow, cancelRow);
    return window;
}
